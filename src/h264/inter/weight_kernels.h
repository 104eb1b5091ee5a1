// Averages and weighted prediction of 8-bit blocks.
#pragma once
#include <cstdint>

#include "zorvc/h264_weight.h"

namespace zorvc {

struct AverageBlockArgs {
  const uint8_t* pSrc1;
  const uint8_t* pSrc2;
  uint8_t* pDst;
  int32_t width;
  int32_t height;
  int32_t src1Step;
  int32_t src2Step;
  int32_t dstStep;
};

using AverageBlockKernel = void (*)(const AverageBlockArgs*);
// Entry 5 * (width >> 2) + (height >> 2) for the sizes with a member of
// their own; every other size goes to the any-size member.
AverageBlockKernel averageBlockKernel(int32_t width, int32_t height);

// Explicit bi-directional weighting with three steps; the P2P1R form passes
// one source step twice. Weights count as signed 16-bit values.
struct BiWeightParams {
  int32_t logWD;
  int32_t w1;
  int32_t w2;
  int32_t offset;
};
using BiWeightKernel = void (*)(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int32_t src1Step,
                                int32_t src2Step, int32_t dstStep, const BiWeightParams& p, int32_t width,
                                int32_t height);
// Entry 4 * class(width) + class(height), class 0..3 for sides 2, 4, 8, 16.
BiWeightKernel biWeightKernel(int32_t width, int32_t height);

// Implicit weighting of any positive size with full 32-bit weights.
void ownzoriBiDirWeightBlockImplicit_H264_8u_P3P1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                                   int32_t src2Step, uint8_t* pDst, int32_t dstStep, int32_t w1,
                                                   int32_t w2, int32_t width, int32_t height);

void ownzoriUniDirWeightBlock_H264_8u_C1R(uint8_t* pSrcDst, int32_t step, uint32_t logWD, int32_t weight,
                                          int32_t offset, int32_t width, int32_t height);
void ownzoriUniDirWeightBlock_H264_8u_C2R(const BidirBlockArgs* pBlock, const ChromaWeightArgs* pWeights);
void ownzoriBiDirWeightBlock_H264_8u_C2R(const BidirBlockArgs* pBlock, const ChromaWeightArgs* pWeights1,
                                         const ChromaWeightArgs* pWeights2);
void ownzoriWeightedAverage_H264_8u_C1IR(const uint8_t* pSrc1, uint8_t* pSrc2Dst, int32_t step, int32_t w1,
                                         int32_t w2, int32_t shift, int32_t offset, int32_t width, int32_t height);

// clamp(offset + ((w1*a + w2*b + rnd) >> sh)) in wrapping 32-bit arithmetic,
// row by row; d may be b (in place).
void weighted32Rows(const uint8_t* a, int32_t sa, const uint8_t* b, int32_t sb, uint8_t* d, int32_t sd, int32_t w1,
                    int32_t w2, int32_t rnd, uint32_t sh, int32_t offset, int32_t width, int32_t height);

// Plain forms, one sample at a time: the references of the kernels above.
namespace ref {
void averageBlock(const AverageBlockArgs* a);
void biWeight(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int32_t src1Step, int32_t src2Step,
              int32_t dstStep, const BiWeightParams& p, int32_t width, int32_t height);
void implicitWeight32(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step, uint8_t* pDst,
                      int32_t dstStep, int32_t w1, int32_t w2, int32_t width, int32_t height);
void uniWeight(uint8_t* pSrcDst, int32_t step, uint32_t logWD, int32_t weight, int32_t offset, int32_t width,
               int32_t height);
void uniWeightC2(const BidirBlockArgs* pBlock, const ChromaWeightArgs* pWeights);
void biWeightC2(const BidirBlockArgs* pBlock, const ChromaWeightArgs* pWeights1, const ChromaWeightArgs* pWeights2);
}  // namespace ref

// Shift and rounding terms, kept defined for every argument value.
constexpr uint32_t biShift(int32_t logWD) { return uint32_t(logWD) >= 30 ? 31 : uint32_t(logWD) + 1; }
constexpr int32_t biRound(int32_t logWD) {
  return uint32_t(logWD) >= 31 ? int32_t(0x80000000u) : int32_t(1u << uint32_t(logWD));
}
constexpr uint32_t uniShift(uint32_t logWD) { return logWD > 31 ? 31 : logWD; }
constexpr int32_t uniRound(uint32_t logWD) { return logWD == 0 ? 0 : int32_t(1u << (uniShift(logWD) - 1)); }

}  // namespace zorvc
