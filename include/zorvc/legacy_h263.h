/* H.263 picture tools (edge filters, block scaling, PB-frame backward
   prediction, picture resampling) and the MPEG-4 post-processing filters
   (deblocking, deringing). Steps count bytes, also for 16-bit blocks, and may
   be negative. */
#ifndef ZORVC_LEGACY_H263_H
#define ZORVC_LEGACY_H263_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* Edge filters. pSrcDst is the first sample after the edge: the first sample
   of the row below a horizontal edge, the sample right of a vertical edge in
   its first row. Two samples on each side are read and may change (one on
   each side for the block boundary filter). quant 1..31. */
ZORVC_API ZorStatus zoriFilterDeblocking8x8HorEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t quant);
ZORVC_API ZorStatus zoriFilterDeblocking8x8VerEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t quant);
ZORVC_API ZorStatus zoriFilterDeblocking16x16HorEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t step);
ZORVC_API ZorStatus zoriFilterDeblocking16x16VerEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t step);
ZORVC_API ZorStatus zoriFilterBlockBoundaryHorEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t step);
ZORVC_API ZorStatus zoriFilterBlockBoundaryVerEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t step);

/* Block scaling of 16-bit blocks: 16x16 -> 8x8 by 2x2 averaging (16-bit sums),
   8x8 -> 16x16 with the 9-3-3-1 filter (edges along the edge, corners copied). */
ZORVC_API ZorStatus zoriDownsampleFour16x16_H263_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                         int32_t dstStep);
ZORVC_API ZorStatus zoriUpsampleFour8x8_H263_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                     int32_t dstStep);
/* PB-frame backward prediction at acc (bit 0 horizontal half, bit 1 vertical
   half) averaged into the forward prediction in pDst. acc outside 0..3 writes
   nothing and returns StatusUnknownModeWarning. */
ZORVC_API ZorStatus zoriAddBackPredPB_H263_8u_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t width, int32_t height,
                                                  uint8_t* pDst, int32_t dstStep, int32_t acc);

/* Warping parameters in half samples: top-left corner, top-right and
   bottom-left relative to it, and the second-order term. */
typedef struct WarpParams_H263 {
  int16_t dx00, dy00;
  int16_t dxH0, dyH0;
  int16_t dx0V, dy0V;
  int16_t dxHV, dyHV;
} WarpParams_H263;

/* Reference picture resampling of a 4:2:0 picture (luma sizes even, at least 4).
   fillMode 0: fill values at pFillColour (Y, Cb, Cr); 1 black; 2 grey; other:
   positions outside the source take the nearest sample inside. accuracy
   nonzero: 1/16 sample, 0: half sample. Each plane is read and written only
   within its size (chroma: half the luma width and height). */
ZORVC_API ZorStatus zoriResample_H263_8u_P3R(const uint8_t* pSrcY, int32_t srcStepY, int32_t srcWidth, int32_t srcHeight,
                                             const uint8_t* pSrcCb, int32_t srcStepCb, const uint8_t* pSrcCr,
                                             int32_t srcStepCr, uint8_t* pDstY, int32_t dstStepY, int32_t dstWidth,
                                             int32_t dstHeight, uint8_t* pDstCb, int32_t dstStepCb, uint8_t* pDstCr,
                                             int32_t dstStepCr, const WarpParams_H263* pWarpParams, int32_t accuracy,
                                             int32_t roundUp, int32_t fillMode, const int32_t* pFillColour);
/* Doubling in both directions with the 9-3-3-1 filter; fillValue 0..255 for
   samples outside the plane, negative to repeat the edge samples. */
ZORVC_API ZorStatus zoriUpsampleFour_H263_8u_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t width, int32_t height,
                                                 uint8_t* pDst, int32_t dstStep, int32_t roundUp, int32_t fillValue);
/* type 3: both directions, 2: height only, other: width only. */
ZORVC_API ZorStatus zoriSpatialInterpolation_H263_8u_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t width,
                                                         int32_t height, uint8_t* pDst, int32_t dstStep, int32_t type);
/* Halving by 2x2 averaging: srcWidth / 2 x srcHeight / 2 samples; a last odd
   column or row is not read. */
ZORVC_API ZorStatus zoriDownsampleFour_H263_8u_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t srcWidth,
                                                   int32_t srcHeight, uint8_t* pDst, int32_t dstStep, int32_t roundUp);

/* MPEG-4 post-processing deblocking of one 8-sample piece of a block edge:
   reads rows (columns) -5..4 from pSrcDst, writes -4..3. QP 1..31. */
ZORVC_API ZorStatus zoriFilterDeblocking8x8HorEdge_MPEG4_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t QP,
                                                                 int32_t THR1, int32_t THR2);
ZORVC_API ZorStatus zoriFilterDeblocking8x8VerEdge_MPEG4_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t QP,
                                                                 int32_t THR1, int32_t THR2);
/* MPEG-4 deringing: thresholds of the six blocks of a 4:2:0 macroblock
   (luma TL, TR, BL, BR, Cb, Cr), then the smoothing of one 8x8 block, which
   reads one sample around it. */
ZORVC_API ZorStatus zoriFilterDeringingThreshold_MPEG4_8u_P3R(const uint8_t* pSrcY, int32_t stepY,
                                                              const uint8_t* pSrcCb, int32_t stepCb,
                                                              const uint8_t* pSrcCr, int32_t stepCr,
                                                              int32_t* pThresholds);
ZORVC_API ZorStatus zoriFilterDeringingSmooth8x8_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                              int32_t dstStep, int32_t QP, int32_t threshold);

ZORVC_EXTERN_C_END

#endif
