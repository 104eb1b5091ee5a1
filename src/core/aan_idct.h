// Inverse 8x8 DCT on transposed coefficient blocks (source row k holds
// horizontal frequency k) with the AAN factorisation in 16-bit fixed point.
// Two arithmetics: one for the one-block forms, one for the two-block
// (interleaved output) forms. count per block: 10 and above full transform,
// 1..9 only the 4x4 low-frequency corner is read, 0 DC only; below 0 DC only
// in the 8-bit forms and an absent (zero) block in the 16-bit forms.
#pragma once
#include <cstdint>

namespace zorvc {

// Q14 factors round(16384 * a(k) * a(m)), a(0) = 1, a(n) = sqrt(2) cos(n pi / 16).
extern const int16_t AanPrescaleTable[8][8];

void ownzoriDCT8x8InvAAN_16s8u_C1R(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep, int32_t count);
void ownzoriDCT8x8InvAAN_16s_C1R(const int16_t* pSrc, int16_t* pDst, int32_t dstStep, int32_t count);
void ownzoriDCT8x8InvAAN_16s8u_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV, uint8_t* pDst, int32_t dstStep,
                                     int32_t countU, int32_t countV);
void ownzoriDCT8x8InvAAN_16s_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV, int16_t* pDst, int32_t dstStep,
                                   int32_t countU, int32_t countV);
// The first block on even elements, zeros on odd ones.
void ownzoriDCT8x8InvAANFirst_16s_P2C2R(const int16_t* pSrcU, int16_t* pDst, int32_t dstStep, int32_t countU);
// Zeros on even elements, the second block (or zeros, for a negative count) on odd ones.
void ownzoriDCT8x8InvAANSecond_16s_P2C2R(const int16_t* pSrcV, int16_t* pDst, int32_t dstStep, int32_t countV);

namespace ref {
void ownzoriDCT8x8InvAAN_16s8u_C1R(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep, int32_t count);
void ownzoriDCT8x8InvAAN_16s_C1R(const int16_t* pSrc, int16_t* pDst, int32_t dstStep, int32_t count);
void ownzoriDCT8x8InvAAN_16s8u_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV, uint8_t* pDst, int32_t dstStep,
                                     int32_t countU, int32_t countV);
void ownzoriDCT8x8InvAAN_16s_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV, int16_t* pDst, int32_t dstStep,
                                   int32_t countU, int32_t countV);
}  // namespace ref

}  // namespace zorvc
