// Fixed-point 8x8 forward and inverse DCT of 8-bit blocks (16-bit lanes,
// 32-bit multiply-accumulate row sums that wrap), and the two-channel
// interleaved forms built on them.
#pragma once
#include <cstdint>

#include "zorvc/types.h"

namespace zorvc {

// Cores: an 8x8 byte block (rows srcStep apart) to 64 coefficients in raster
// order, and back with the result clamped to 0..255.
void ownzoriDCT8x8FwdCore_8u16s(const uint8_t* pSrc, int32_t srcStep, int16_t* pDst);
void ownzoriDCT8x8InvCore_16s8u(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep);

// Checked forms: -8 for a null pointer, -14 for a step below 1.
ZorStatus ownzoriDCT8x8Fwd_8u16s_C1R(const uint8_t* pSrc, int32_t srcStep, int16_t* pDst);
ZorStatus ownzoriDCT8x8Inv_16s8u_C1R(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep);

// Row r of an interleaved block: even bytes to pU + 16r, odd bytes to pV + 16r,
// and back.
void ownzoriDeinterleave8x8_8u_C2P2(uint8_t* pU, uint8_t* pV, const uint8_t* pSrc, int32_t srcStep);
void ownzoriInterleave8x8_8u_P2C2(const uint8_t* pU, const uint8_t* pV, uint8_t* pDst, int32_t dstStep);

// The two-channel transforms (no checks): flags bit 1 fills U, bit 0 fills V
// with the low 8 bits of its DC >> 3.
void ownzoriDCT8x8Fwd_8u16s_C2P2(const uint8_t* pSrc, int32_t srcStep, int16_t* pDstU, int16_t* pDstV);
void ownzoriDCT8x8InvOrSet_16s8u_P2C2(const int16_t* pSrcU, const int16_t* pSrcV, uint8_t* pDst, int32_t dstStep,
                                      int32_t flags);

namespace ref {
void ownzoriDCT8x8FwdCore_8u16s(const uint8_t* pSrc, int32_t srcStep, int16_t* pDst);
void ownzoriDCT8x8InvCore_16s8u(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep);
void ownzoriDCT8x8Fwd_8u16s_C2P2(const uint8_t* pSrc, int32_t srcStep, int16_t* pDstU, int16_t* pDstV);
void ownzoriDCT8x8InvOrSet_16s8u_P2C2(const int16_t* pSrcU, const int16_t* pSrcV, uint8_t* pDst, int32_t dstStep,
                                      int32_t flags);
}  // namespace ref

}  // namespace zorvc
