/* H.263 picture tools (edge filters, block scaling, PB-frame backward
   prediction). Steps count bytes, also for 16-bit blocks, and may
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

ZORVC_EXTERN_C_END

#endif
