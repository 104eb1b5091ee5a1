/* H.264 weighted prediction of 8-bit blocks: averages, explicit and implicit
   bi-directional weighting, uni-directional weighting, interleaved chroma. */
#ifndef ZORVC_H264_WEIGHT_H
#define ZORVC_H264_WEIGHT_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* Interleaved chroma block (Cb at even, Cr at odd bytes); width counts pairs,
   steps count bytes. The uni-directional form reads pDst, dstStep, width and
   height only. */
typedef struct BidirBlockArgs {
  const uint8_t* pSrc1;
  int32_t src1Step;
  const uint8_t* pSrc2;
  int32_t src2Step;
  uint8_t* pDst;
  int32_t dstStep;
  int32_t width;
  int32_t height;
} BidirBlockArgs;

/* Weights of one interleaved prediction; only the low 4 bits of logWD count. */
typedef struct ChromaWeightArgs {
  int32_t logWD;
  int8_t weightCb;
  int8_t weightCr;
  int8_t offsetCb;
  int8_t offsetCr;
} ChromaWeightArgs;

/* d = (a + b + 1) >> 1 over width x height (2..16 each). */
ZORVC_API ZorStatus zoriInterpolateBlock_H264_8u_P2P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                                       int32_t width, int32_t height, int32_t step);
ZORVC_API ZorStatus zoriInterpolateBlock_H264_8u_P3P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                                       int32_t width, int32_t height, int32_t src1Step,
                                                       int32_t src2Step, int32_t dstStep);

/* Explicit weighting: d = clamp(((w1*a + w2*b + 2^logWD) >> (logWD + 1)) + ((o1 + o2 + 1) >> 1)),
   width and height 2, 4, 8 or 16. */
ZORVC_API ZorStatus zoriBiDirWeightBlock_H264_8u_P2P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                                       int32_t srcStep, int32_t dstStep, int32_t logWD, int32_t w1,
                                                       int32_t o1, int32_t w2, int32_t o2, int32_t width,
                                                       int32_t height);
ZORVC_API ZorStatus zoriBiDirWeightBlock_H264_8u_P3P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                                       int32_t src1Step, int32_t src2Step, int32_t dstStep,
                                                       int32_t logWD, int32_t w1, int32_t o1, int32_t w2, int32_t o2,
                                                       int32_t width, int32_t height);

/* Implicit weighting: d = clamp((w1*a + w2*b + 32) >> 6). The P3P1R form
   takes any positive size (0 or below: nothing is done). */
ZORVC_API ZorStatus zoriBiDirWeightBlockImplicit_H264_8u_P2P1R(const uint8_t* pSrc1, const uint8_t* pSrc2,
                                                               uint8_t* pDst, int32_t srcStep, int32_t dstStep,
                                                               int32_t w1, int32_t w2, int32_t width, int32_t height);
ZORVC_API ZorStatus zoriBiDirWeightBlockImplicit_H264_8u_P3P1R(const uint8_t* pSrc1, const uint8_t* pSrc2,
                                                               uint8_t* pDst, int32_t src1Step, int32_t src2Step,
                                                               int32_t dstStep, int32_t w1, int32_t w2,
                                                               int32_t width, int32_t height);

/* In place: x = clamp(offset + ((weight*x + round) >> logWD)). */
ZORVC_API ZorStatus zoriUniDirWeightBlock_H264_8u_C1R(uint8_t* pSrcDst, int32_t step, uint32_t logWD, int32_t weight,
                                                      int32_t offset, int32_t width, int32_t height);
ZORVC_API ZorStatus zoriUniDirWeightBlock_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t logWD,
                                                       int32_t weight, int32_t offset, int32_t width, int32_t height);

/* Interleaved chroma weighting, in place (uni) or from two predictions (bi).
   Steps must cover the 2 * width bytes of a row. */
ZORVC_API ZorStatus zoriUniDirWeightBlock_H264_8u_C2R(const BidirBlockArgs* pBlock, const ChromaWeightArgs* pWeights);
ZORVC_API ZorStatus zoriBiDirWeightBlock_H264_8u_C2R(const BidirBlockArgs* pBlock, const ChromaWeightArgs* pWeights1,
                                                     const ChromaWeightArgs* pWeights2);

/* b = clamp(offset + ((w1*a + w2*b + round) >> shift)), written over the second block. */
ZORVC_API ZorStatus zoriWeightedAverage_H264_8u_C1IR(const uint8_t* pSrc1, uint8_t* pSrc2Dst, int32_t step,
                                                     int32_t w1, int32_t w2, int32_t shift, int32_t offset,
                                                     int32_t width, int32_t height);

ZORVC_EXTERN_C_END
#endif
