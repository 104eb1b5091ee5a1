// H.263 block scaling of 16-bit blocks and the PB-frame backward prediction.
#pragma once
#include <cstdint>

namespace zorvc::h263 {

void ownzoriDownsampleFour16x16_16s(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep);
void ownzoriUpsampleFour8x8_16s(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep);
using AddBackPredKernel = void (*)(const uint8_t* pSrc, int32_t srcStep, int32_t width, int32_t height, uint8_t* pDst,
                                   int32_t dstStep);
// Indexed by acc 0..3.
extern const AddBackPredKernel kAddBackPredPB[4];

namespace ref {
void ownzoriDownsampleFour16x16_16s(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep);
void ownzoriUpsampleFour8x8_16s(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep);
extern const AddBackPredKernel kAddBackPredPB[4];
}  // namespace ref

}  // namespace zorvc::h263
