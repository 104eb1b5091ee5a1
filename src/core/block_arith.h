// Residual add, add onto a half-sample prediction, constant add, zero count
// and subtraction of small blocks. Steps are in bytes for every element type.
#pragma once
#include <cstdint>

namespace zorvc {

using AddHalfSampleKernel = void (*)(const int16_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                     uint8_t* pDst, int32_t dstStep);
// Indexed by (HalfSamplePositionFlags & 3) * 2 + (roundControl & 1).
extern const AddHalfSampleKernel ownzoriAddHalfSample8x8_16s8u_C1RS[8];

// Overwrites pSrcDst with sample plus residual, clamped to 0..255. The sum is first wrapped to 16
// bits, so residuals near 32767 can end up as 0.
void ownzoriAdd8x8_16s8u_C1IRS(const int16_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep);
// Adds one constant to all 64 samples, with the same wrap and clamp as the residual add.
void ownzoriAddC8x8_16s8u_C1IR(int16_t value, uint8_t* pSrcDst, int32_t step);
// Takes no step: the 64 coefficients must follow each other directly in memory.
int32_t ownzoriCountZeros8x8_16s_C1(const int16_t* pSrc);
// Differences are pSrc1 minus pSrc2. Byte input gives -255..255, which always fits the output.
void ownzoriSub16x16_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                               int16_t* pDst, int32_t dstStep);
void ownzoriSub8x8_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                             int16_t* pDst, int32_t dstStep);
void ownzoriSub4x4_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                             int16_t* pDst, int32_t dstStep);
// With 16-bit samples the difference wraps modulo 2^16, so it is exact only within -32768..32767.
// Steps remain byte counts here, twice the element distance.
void ownzoriSub8x8_16u16s_C1R(const uint16_t* pSrc1, int32_t src1Step, const uint16_t* pSrc2, int32_t src2Step,
                              int16_t* pDst, int32_t dstStep);
void ownzoriSub4x4_16u16s_C1R(const uint16_t* pSrc1, int32_t src1Step, const uint16_t* pSrc2, int32_t src2Step,
                              int16_t* pDst, int32_t dstStep);

namespace ref {
// Same index order as the vector table.
extern const AddHalfSampleKernel ownzoriAddHalfSample8x8_16s8u_C1RS[8];
// The scalar versions from here on take the same arguments and apply the same wrapping and
// clamping.
void ownzoriAdd8x8_16s8u_C1IRS(const int16_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep);
void ownzoriAddC8x8_16s8u_C1IR(int16_t value, uint8_t* pSrcDst, int32_t step);
int32_t ownzoriCountZeros8x8_16s_C1(const int16_t* pSrc);
// As with the vector kernels, pointers are not tested; the exported functions do that.
void ownzoriSub16x16_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                               int16_t* pDst, int32_t dstStep);
void ownzoriSub8x8_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                             int16_t* pDst, int32_t dstStep);
void ownzoriSub4x4_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                             int16_t* pDst, int32_t dstStep);
void ownzoriSub8x8_16u16s_C1R(const uint16_t* pSrc1, int32_t src1Step, const uint16_t* pSrc2, int32_t src2Step,
                              int16_t* pDst, int32_t dstStep);
void ownzoriSub4x4_16u16s_C1R(const uint16_t* pSrc1, int32_t src1Step, const uint16_t* pSrc2, int32_t src2Step,
                              int16_t* pDst, int32_t dstStep);
}  // namespace ref

}  // namespace zorvc
