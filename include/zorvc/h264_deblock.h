/* H.264 deblocking filters, in place. bS, alpha, beta and tc0 come from the
   caller. A call reads up to 4 samples and writes up to 3 into the left and
   upper neighbours (luma; chroma reads 2 and writes 1), so vertical edges of
   a macroblock go before its horizontal edges, macroblocks in decoding order. */
#ifndef ZORVC_H264_DEBLOCK_H
#define ZORVC_H264_DEBLOCK_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* Parameters of the record-form 8-bit edge filters. Array layouts are set by
   each function; the functions only read the record and its arrays. */
typedef struct DeblockEdgeArgs {
  uint8_t* pSrcDst;           /* first sample right of / below the first edge */
  int32_t step;               /* bytes from one row to the next */
  const uint8_t* pAlpha;
  const uint8_t* pBeta;
  const uint8_t* pThresholds; /* tc0 values */
  const uint8_t* pBS;         /* boundary strengths 0..4 */
} DeblockEdgeArgs;

/* 16-bit samples; alpha, beta and tc0 are already scaled to the bit depth. */
typedef struct DeblockEdge16uArgs {
  uint16_t* pSrcDst;
  int32_t step;               /* elements from one row to the next */
  const uint16_t* pAlpha;
  const uint16_t* pBeta;
  const uint16_t* pThresholds;
  const uint8_t* pBS;
  int32_t bitDepth;           /* normal-filter results clamp to 0..2^bitDepth-1 */
} DeblockEdge16uArgs;

/* 8-bit luma, one 16x16 macroblock: pAlpha/pBeta [0] macroblock edge, [1]
   internal edges; pThresholds/pBS 16 values, edge k segment j at 4k + j. */
ZORVC_API ZorStatus zoriFilterDeblockingLuma_VerEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step,
    const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS);
ZORVC_API ZorStatus zoriFilterDeblockingLuma_HorEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step,
    const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS);
/* Left edge of eight rows; pBS[j] and pThresholds[j] serve rows 2j, 2j+1. */
ZORVC_API ZorStatus zoriFilterDeblockingLuma_VerEdge_MBAFF_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step,
    uint32_t alpha, uint32_t beta, const uint8_t* pThresholds, const uint8_t* pBS);

/* 8-bit 4:2:0 chroma, one 8x8 block: pBS is the luma macroblock's 16-byte
   array (bytes 0..3 edge 0, 8..11 edge 1); pThresholds bytes 0..3 edge 0,
   4..7 edge 1. C2 forms: Cb and Cr interleaved, both filtered. */
ZORVC_API ZorStatus zoriFilterDeblockingChroma_VerEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step,
    const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS);
ZORVC_API ZorStatus zoriFilterDeblockingChroma_HorEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step,
    const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS);
ZORVC_API ZorStatus zoriFilterDeblockingChroma_VerEdge_H264_8u_C2IR(uint8_t* pSrcDst, int32_t step,
    const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS);
ZORVC_API ZorStatus zoriFilterDeblockingChroma_HorEdge_H264_8u_C2IR(uint8_t* pSrcDst, int32_t step,
    const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS);
/* Record forms: pAlpha/pBeta Cb edge 0, Cb edge 1, Cr edge 0, Cr edge 1;
   pThresholds 8 Cb values then 8 Cr values. */
ZORVC_API ZorStatus zoriFilterDeblockingChroma_VerEdge_H264_8u_C2I(const DeblockEdgeArgs* pArgs);
ZORVC_API ZorStatus zoriFilterDeblockingChroma_HorEdge_H264_8u_C2I(const DeblockEdgeArgs* pArgs);
/* Left edge of four rows; byte r of pBS and pThresholds for row r. */
ZORVC_API ZorStatus zoriFilterDeblockingChroma_VerEdge_MBAFF_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step,
    uint32_t alpha, uint32_t beta, const uint8_t* pThresholds, const uint8_t* pBS);

/* 16-bit samples and 4:2:2 chroma: one record per call. */
ZORVC_API ZorStatus zoriFilterDeblockingLumaVerEdge_H264_16u_C1IR(const DeblockEdge16uArgs* pArgs);
ZORVC_API ZorStatus zoriFilterDeblockingLumaHorEdge_H264_16u_C1IR(const DeblockEdge16uArgs* pArgs);
ZORVC_API ZorStatus zoriFilterDeblockingLumaVerEdgeMBAFF_H264_16u_C1IR(const DeblockEdge16uArgs* pArgs);
ZORVC_API ZorStatus zoriFilterDeblockingChromaVerEdge_H264_16u_C1IR(const DeblockEdge16uArgs* pArgs);
ZORVC_API ZorStatus zoriFilterDeblockingChromaHorEdge_H264_16u_C1IR(const DeblockEdge16uArgs* pArgs);
ZORVC_API ZorStatus zoriFilterDeblockingChromaVerEdgeMBAFF_H264_16u_C1IR(const DeblockEdge16uArgs* pArgs);
ZORVC_API ZorStatus zoriFilterDeblockingChroma422VerEdge_H264_16u_C1IR(const DeblockEdge16uArgs* pArgs);
ZORVC_API ZorStatus zoriFilterDeblockingChroma422HorEdge_H264_16u_C1IR(const DeblockEdge16uArgs* pArgs);
ZORVC_API ZorStatus zoriFilterDeblockingChroma422VerEdge_H264_8u_C1IR(const DeblockEdgeArgs* pArgs);
ZORVC_API ZorStatus zoriFilterDeblockingChroma422HorEdge_H264_8u_C1IR(const DeblockEdgeArgs* pArgs);

ZORVC_EXTERN_C_END
#endif
