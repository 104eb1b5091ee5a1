/* VC-1 coding tools.

   Block sizes read width x height (4x8 is four columns by eight rows).
   Steps count bytes, also for 16-bit blocks, and may be negative. Quantiser
   arguments take the double step (2 x MQUANT + HALFQP). */
#ifndef ZORVC_VC1_H
#define ZORVC_VC1_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* Width then height. */
typedef struct BlockSize_VC1 {
  int32_t width;
  int32_t height;
} BlockSize_VC1;

/* Leading columns and rows of a dequantised block that hold all its non-zero
   values; the inverse transforms take it as a promise that the rest is 0. */
typedef struct NonzeroRegionSize {
  int32_t width;
  int32_t height;
} NonzeroRegionSize;

/* Quarter-sample interpolation of one block. pSrc is the reference sample at
   the block's full-sample position (interleaved: U byte of the pair); dx, dy
   are quarter-sample fractions 0..3; width counts samples (interleaved:
   pairs). The reference must hold the filter's margin: bicubic one row and
   column before and two after the block, bilinear one row and column after. */
typedef struct QPInterpolationArgs_VC1 {
  const uint8_t* pSrc;
  int32_t srcStep;
  uint8_t* pDst;
  int32_t dstStep;
  int32_t dx;
  int32_t dy;
  int32_t width;
  int32_t height;
  int32_t roundControl;
} QPInterpolationArgs_VC1;

/* Bicubic. The block written is chosen by class = (width >> 4) +
   (height >> 4): class 0 writes 8x8, class 1 writes 16x8 (where width is
   below 16 and height at least 16, as for 8x16, two 8x8 blocks one above
   the other instead), class 2 writes 16x16, each at the top left of the
   requested area. A class outside 0..2, or a block larger than the requested
   width x height, gives -6: so 12x12, 9x8 and 15x15 write 8x8, 16x12 writes
   16x8, 24x24 and 31x31 write 16x16, and sizes below 8x8 fail. Then dx and
   dy must be 0..3 (-5 otherwise). roundControl enters the rounding
   unmasked. */
ZORVC_API ZorStatus zoriInterpolateQPBicubic_VC1_8u_C1R(const QPInterpolationArgs_VC1* pArgs);
/* Bilinear, one channel: width 16 serves 16x16 (16 rows or more), or two
   8x8 (8..15 rows) or two 8x4 blocks (4..7 rows); width 8 serves 8x8 (8
   rows) or 8x4; other widths a 4x4 block. A block whose kernel would write
   outside the requested size gives -6. Fractions use bits 0-1,
   roundControl bit 0. */
ZORVC_API ZorStatus zoriInterpolateQPBilinear_VC1_8u_C1R(const QPInterpolationArgs_VC1* pArgs);
/* Bilinear, interleaved U/V: 8x8, 8x4 and 4x4 pairs, chosen as above. */
ZORVC_API ZorStatus zoriInterpolateQPBilinear_VC1_8u_C2R(const QPInterpolationArgs_VC1* pArgs);

/* Interpolation from an intensity-compensated, edge-padded reference. pRef:
   frame row 0, or in field access the field's first row; x is a column
   (interleaved: the byte offset of the block's U byte, even), y a frame or
   field row; both may lie outside. Null tables leave their field's rows as
   they are. Blocks up to 16x16 (interleaved 8x8 pairs), refWidth >= 1 and
   enough rows (two with interlaced padding in frame access), else -6. Only
   reference samples inside refWidth x refHeight are read: in field access the
   field's rows (every other frame row from pRef) and, with interlaced
   padding, the frame's first and last rows (the first one bottomField rows
   above pRef). */
typedef struct ICInterpolationArgs_VC1 {
  const uint8_t* pRef;
  int32_t refStep;
  uint8_t* pDst;
  int32_t dstStep;
  const uint8_t* pLutTop;
  const uint8_t* pLutBottom;
  int32_t refWidth;
  int32_t refHeight;
  int32_t width;
  int32_t height;
  int32_t x;
  int32_t y;
  int32_t dx;
  int32_t dy;
  int32_t interlacedPadding;
  int32_t fieldReference;
  int32_t roundControl;
  int32_t bottomField;
} ICInterpolationArgs_VC1;

ZORVC_API ZorStatus zoriInterpolateICBicubicBlock_VC1_8u_C1R(const ICInterpolationArgs_VC1* pArgs);
ZORVC_API ZorStatus zoriInterpolateICBilinearBlock_VC1_8u_C1R(const ICInterpolationArgs_VC1* pArgs);
ZORVC_API ZorStatus zoriInterpolateICBilinearBlock_VC1_8u_C2R(const ICInterpolationArgs_VC1* pArgs);

/* Inverse transforms; the region is the inverse quantiser's report. */
ZORVC_API ZorStatus zoriTransform4x4Inv_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, NonzeroRegionSize region);
ZORVC_API ZorStatus zoriTransform4x4Inv_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                    int32_t dstStep, NonzeroRegionSize region);
ZORVC_API ZorStatus zoriTransform4x8Inv_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, NonzeroRegionSize region);
ZORVC_API ZorStatus zoriTransform4x8Inv_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                    int32_t dstStep, NonzeroRegionSize region);
ZORVC_API ZorStatus zoriTransform8x4Inv_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, NonzeroRegionSize region);
ZORVC_API ZorStatus zoriTransform8x4Inv_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                    int32_t dstStep, NonzeroRegionSize region);
ZORVC_API ZorStatus zoriTransform8x8Inv_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, NonzeroRegionSize region);
ZORVC_API ZorStatus zoriTransform8x8Inv_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                    int32_t dstStep, NonzeroRegionSize region);

/* Forward transforms (the encoder's counterpart of the above). */
ZORVC_API ZorStatus zoriTransform4x4Fwd_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step);
ZORVC_API ZorStatus zoriTransform4x4Fwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                    int32_t dstStep);
ZORVC_API ZorStatus zoriTransform4x8Fwd_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step);
ZORVC_API ZorStatus zoriTransform4x8Fwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                    int32_t dstStep);
ZORVC_API ZorStatus zoriTransform8x4Fwd_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step);
ZORVC_API ZorStatus zoriTransform8x4Fwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                    int32_t dstStep);
ZORVC_API ZorStatus zoriTransform8x8Fwd_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step);
ZORVC_API ZorStatus zoriTransform8x8Fwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                    int32_t dstStep);

/* Overlap smoothing of one edge: 16-bit samples in, 8-bit samples written
   two before and two after pDst along every line. Sources: for a horizontal
   edge two rows of 8 (luma 16) values each side (upper: the row two above
   the edge, then the adjacent one; lower: the adjacent row first); for a
   vertical edge two columns each side over 8 (luma 16) rows. The vertical
   forms also store their 16-bit results back into the sources. Luma flags: bit 0 or 1
   smooths the first 8 samples of the edge, bit 2 or 3 the second 8. Field
   mode (vertical luma): 0 frame, 1 right source in field order, 2 left
   source in field order, 3 both. */
ZORVC_API ZorStatus zoriSmoothingChroma_HorEdge_VC1_16s8u_C1R(const int16_t* pSrcUpper, int32_t srcUpperStep,
                                                              const int16_t* pSrcLower, int32_t srcLowerStep,
                                                              uint8_t* pDst, int32_t dstStep);
ZORVC_API ZorStatus zoriSmoothingChroma_HorEdge_VC1_16s8u_P2C2R(
    const int16_t* pSrcUpperU, int32_t srcUpperUStep, const int16_t* pSrcLowerU, int32_t srcLowerUStep,
    const int16_t* pSrcUpperV, int32_t srcUpperVStep, const int16_t* pSrcLowerV, int32_t srcLowerVStep,
    uint8_t* pDst, int32_t dstStep);
ZORVC_API ZorStatus zoriSmoothingChroma_VerEdge_VC1_16s8u_C1R(int16_t* pSrcLeft, int32_t srcLeftStep,
                                                              int16_t* pSrcRight, int32_t srcRightStep,
                                                              uint8_t* pDst, int32_t dstStep);
ZORVC_API ZorStatus zoriSmoothingChroma_VerEdge_VC1_16s8u_P2C2R(
    int16_t* pSrcLeftU, int32_t srcLeftUStep, int16_t* pSrcRightU, int32_t srcRightUStep, int16_t* pSrcLeftV,
    int32_t srcLeftVStep, int16_t* pSrcRightV, int32_t srcRightVStep, uint8_t* pDst, int32_t dstStep);
ZORVC_API ZorStatus zoriSmoothingLuma_HorEdge_VC1_16s8u_C1R(const int16_t* pSrcUpper, int32_t srcUpperStep,
                                                            const int16_t* pSrcLower, int32_t srcLowerStep,
                                                            uint8_t* pDst, int32_t dstStep, int32_t edgeFlags);
ZORVC_API ZorStatus zoriSmoothingLuma_VerEdge_VC1_16s8u_C1R(int16_t* pSrcLeft, int32_t srcLeftStep,
                                                            int16_t* pSrcRight, int32_t srcRightStep,
                                                            uint8_t* pDst, int32_t dstStep, int32_t fieldMode,
                                                            int32_t edgeFlags);

/* Range mapping about 128 by (parameter + 9) / 8; parameter 0..7. */
ZORVC_API ZorStatus zoriRangeMapping_VC1_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                int32_t dstStep, BlockSize_VC1 roiSize, int32_t parameter);

/* 8x8 Hadamard transform (64 contiguous coefficients) and the sum of their
   absolute values. */
ZORVC_API ZorStatus zoriHadamard8x8Sum_VC1_16s(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t* pSum);
ZORVC_API ZorStatus zoriHadamard8x8Sum_VC1_8u16s(const uint8_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                 int32_t* pSum);

/* Inverse quantisation; doubleQuant is used by its low 16 bits. The region
   of the result is written through pRegion. Inter sizes: 4 or 8 each. */
ZORVC_API ZorStatus zoriQuantInvIntraUniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, int32_t doubleQuant,
                                                          NonzeroRegionSize* pRegion);
ZORVC_API ZorStatus zoriQuantInvIntraNonuniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, int32_t doubleQuant,
                                                             NonzeroRegionSize* pRegion);
ZORVC_API ZorStatus zoriQuantInvIntraUniform_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                         int32_t dstStep, int32_t doubleQuant,
                                                         NonzeroRegionSize* pRegion);
ZORVC_API ZorStatus zoriQuantInvIntraNonuniform_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                            int32_t dstStep, int32_t doubleQuant,
                                                            NonzeroRegionSize* pRegion);
ZORVC_API ZorStatus zoriQuantInvInterUniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, int32_t doubleQuant,
                                                          BlockSize_VC1 blockSize, NonzeroRegionSize* pRegion);
ZORVC_API ZorStatus zoriQuantInvInterNonuniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, int32_t doubleQuant,
                                                             BlockSize_VC1 blockSize, NonzeroRegionSize* pRegion);
ZORVC_API ZorStatus zoriQuantInvInterUniform_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                         int32_t dstStep, int32_t doubleQuant,
                                                         BlockSize_VC1 blockSize, NonzeroRegionSize* pRegion);
ZORVC_API ZorStatus zoriQuantInvInterNonuniform_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                            int32_t dstStep, int32_t doubleQuant,
                                                            BlockSize_VC1 blockSize, NonzeroRegionSize* pRegion);

/* Forward quantisation in place; doubleQuant 2..62 (else -11, tested before
   the size). Levels are the value divided by doubleQuant, truncated. */
ZORVC_API ZorStatus zoriQuantIntraUniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, int32_t doubleQuant);
ZORVC_API ZorStatus zoriQuantIntraNonuniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, int32_t doubleQuant);
ZORVC_API ZorStatus zoriQuantInterUniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, int32_t doubleQuant,
                                                       BlockSize_VC1 blockSize);
ZORVC_API ZorStatus zoriQuantInterNonuniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, int32_t doubleQuant,
                                                          BlockSize_VC1 blockSize);

/* In-loop deblocking of one edge in place. pSrcDst: the first sample after
   the edge; every line across the edge reads four samples on each side
   (C2 vertical forms: eight bytes) and writes at most the one next to the
   edge on each side. Luma flags: bit k stops 4-line segment k; chroma
   flags: bit 1 stops lines 0-3, bit 2 lines 4-7. A half of 8 lines whose segments are all
   stopped is neither read nor written. */
ZORVC_API ZorStatus zoriFilterDeblockingLuma_HorEdge_VC1_8u_C1IR(uint8_t* pSrcDst, int32_t pquant, int32_t step,
                                                                 int32_t edgeFlags);
ZORVC_API ZorStatus zoriFilterDeblockingLuma_VerEdge_VC1_8u_C1IR(uint8_t* pSrcDst, int32_t pquant, int32_t step,
                                                                 int32_t edgeFlags);
ZORVC_API ZorStatus zoriFilterDeblockingChroma_HorEdge_VC1_8u_C1IR(uint8_t* pSrcDst, int32_t pquant, int32_t step,
                                                                   int32_t edgeFlags);
ZORVC_API ZorStatus zoriFilterDeblockingChroma_VerEdge_VC1_8u_C1IR(uint8_t* pSrcDst, int32_t pquant, int32_t step,
                                                                   int32_t edgeFlags);
ZORVC_API ZorStatus zoriFilterDeblockingChroma_HorEdge_VC1_8u_C2IR(uint8_t* pSrcDst, int32_t pquant, int32_t step,
                                                                   int32_t edgeFlagsU, int32_t edgeFlagsV);
ZORVC_API ZorStatus zoriFilterDeblockingChroma_VerEdge_VC1_8u_C2IR(uint8_t* pSrcDst, int32_t pquant, int32_t step,
                                                                   int32_t edgeFlagsU, int32_t edgeFlagsV);

ZORVC_EXTERN_C_END
#endif
