// Quarter-sample interpolation of 16x16, 16x8 and 8x8 blocks: an 8-tap
// half-sample filter with mirrored edges, quarter positions averaged with the
// nearer sample, horizontal stage first.
#pragma once
#include <cstdint>

namespace zorvc {

// acc: bits 0-1 horizontal fraction, bits 2-3 vertical (0..15, not 0);
// rounding 0 or 1. rows is 16 or 8.
void ownzoriInterpolateQuarterPel16xN_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                   int32_t dstStep, int32_t acc, int32_t rounding, int32_t rows);
void ownzoriInterpolateQuarterPel8x8_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                  int32_t dstStep, int32_t acc, int32_t rounding);

namespace ref {
// Sample by sample, any W x N block with the same rules.
void ownzoriInterpolateQuarterPel_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                               int32_t dstStep, int32_t acc, int32_t rounding, int32_t width,
                                               int32_t rows);
}  // namespace ref

}  // namespace zorvc
