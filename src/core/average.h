// Rounded averages of 8-bit blocks, (a + b + 1) >> 1. The in-place forms are
// also the full-sample entries of the interpolate-average tables.
#pragma once
#include <cstdint>

namespace zorvc {

// The in-place kernels read pSrcDst as the second operand and overwrite it with the result. Steps
// are byte distances between row starts and are separate for each block. Pointers must be
// non-null, as nothing is tested at this level.
void ownzoriAverage16x16_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep);
void ownzoriAverage8x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep);
// The three-operand kernels leave both sources unchanged as long as pDst does not overlap them.
void ownzoriAverage16x16_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                                uint8_t* pDst, int32_t dstStep);
void ownzoriAverage8x8_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                              uint8_t* pDst, int32_t dstStep);

namespace ref {
// Scalar counterparts with identical signatures, so either set can be called with the same
// arguments.
void ownzoriAverage16x16_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep);
void ownzoriAverage8x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep);
void ownzoriAverage16x16_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                                uint8_t* pDst, int32_t dstStep);
void ownzoriAverage8x8_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                              uint8_t* pDst, int32_t dstStep);
}  // namespace ref

}  // namespace zorvc
