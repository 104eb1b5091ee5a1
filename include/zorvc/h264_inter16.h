/* H.264 inter prediction of 16-bit samples (bit depths above 8): quarter-
   sample luma and eighth-sample chroma interpolation in plain, picture-edge
   and block forms, bi-prediction and weighting. Every row step counts
   16-bit elements. bitDepth is not checked: results a filter or weight can
   push out of range are clamped to 0..(1 << bitDepth) - 1, bitDepth taken
   as 1 below 1 and as 16 above 16. */
#ifndef ZORVC_H264_INTER16_H
#define ZORVC_H264_INTER16_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* Luma block at its integer position: dx, dy quarter samples 0..3. */
typedef struct Interpolation16uArgs {
  const uint16_t* pSrc; /* reference sample at the block's integer position */
  int32_t srcStep;
  uint16_t* pDst;
  int32_t dstStep;
  int32_t dx;
  int32_t dy;
  int32_t width;
  int32_t height;
  int32_t bitDepth;
} Interpolation16uArgs;

/* Chroma block at its integer position: the fields of Interpolation16uArgs
   without the bit depth (chroma results never leave the input range); dx,
   dy eighth samples 0..7. */
typedef struct ChromaInterpolation16uArgs {
  const uint16_t* pSrc;
  int32_t srcStep;
  uint16_t* pDst;
  int32_t dstStep;
  int32_t dx;
  int32_t dy;
  int32_t width;
  int32_t height;
} ChromaInterpolation16uArgs;

/* A block at an integer frame position with a motion vector (quarter
   samples for luma, eighth samples for chroma). The luma form reads neither
   pSrc2 nor pDst2, and the frame size only for a non-zero vector. */
typedef struct MotionBlock16uArgs {
  const uint16_t* pSrc;  /* frame origin: luma or Cb */
  const uint16_t* pSrc2; /* Cr frame origin */
  int32_t srcStep;
  uint16_t* pDst;  /* luma or Cb destination */
  uint16_t* pDst2; /* Cr destination */
  int32_t dstStep;
  int32_t frameWidth;
  int32_t frameHeight;
  int32_t blockWidth;
  int32_t blockHeight;
  int32_t blockX;
  int32_t blockY;
  int32_t mvX;
  int32_t mvY;
  int32_t bitDepth;
} MotionBlock16uArgs;

/* Two predictions and a destination, one plane. */
typedef struct BidirBlock16uArgs {
  const uint16_t* pSrc1;
  int32_t src1Step;
  const uint16_t* pSrc2;
  int32_t src2Step;
  uint16_t* pDst;
  int32_t dstStep;
  int32_t width;
  int32_t height;
  int32_t bitDepth; /* read by the weighted forms only */
} BidirBlock16uArgs;

/* Luma prediction, width and height 4, 8 or 16 (not 4x16 or 16x4); steps at
   least the width. With dx non-zero the filter reads columns -2 .. width + 2
   of every row it uses, otherwise 0 .. width - 1; with dy non-zero rows
   -2 .. height + 2, otherwise 0 .. height - 1. Only the block is written. */
ZORVC_API ZorStatus zoriInterpolateLuma_H264_16u_C1R(const Interpolation16uArgs* pArgs);

/* As above for blocks whose filter rows reach above the picture's first row
   (Top: outsideRows block rows lie above it, that row is at pSrc +
   outsideRows * srcStep) or below its last row (Bottom: outsideRows block
   rows lie below it, that row is at pSrc + (height - 1 - outsideRows) *
   srcStep); that edge row is repeated. Rows on the other side and all
   columns are read from the picture as they lie. */
ZORVC_API ZorStatus zoriInterpolateLumaTop_H264_16u_C1R(const Interpolation16uArgs* pArgs, int32_t outsideRows);
ZORVC_API ZorStatus zoriInterpolateLumaBottom_H264_16u_C1R(const Interpolation16uArgs* pArgs, int32_t outsideRows);

/* Luma block (width 4, 8, 12 or 16, height 4, 8, 12 or 16) at (blockX,
   blockY) moved by (mvX, mvY), every reference sample outside the frame
   replaced by the nearest frame sample. A zero vector copies the block where
   it lies, without a frame test; a non-zero vector with a frame below 1 x 1
   gives StatusBadSize. The record is only read. */
ZORVC_API ZorStatus zoriInterpolateLumaBlock_H264_16u_P1R(const MotionBlock16uArgs* pArgs);

/* Chroma prediction, width 2, 4 or 8, height 2, 4, 8 or 16, steps at least
   8. The filter reads columns 0 .. width (0 .. width - 1 when dx is 0) and
   rows 0 .. height (0 .. height - 1 when dy is 0). */
ZORVC_API ZorStatus zoriInterpolateChroma_H264_16u_C1R(const ChromaInterpolation16uArgs* pArgs);
/* Picture-edge forms, outsideRows as for the luma forms. */
ZORVC_API ZorStatus zoriInterpolateChromaTop_H264_16u_C1R(const ChromaInterpolation16uArgs* pArgs,
                                                          int32_t outsideRows);
ZORVC_API ZorStatus zoriInterpolateChromaBottom_H264_16u_C1R(const ChromaInterpolation16uArgs* pArgs,
                                                             int32_t outsideRows);

/* Block form for both chroma planes (pSrc into pDst, pSrc2 into pDst2):
   even width 2..14, even height 2..16; edges replicated as for luma. */
ZORVC_API ZorStatus zoriInterpolateChromaBlock_H264_16u_P2R(const MotionBlock16uArgs* pArgs);

/* d = (a + b + 1) >> 1, width and height 2..16, any steps. */
ZORVC_API ZorStatus zoriBidir_H264_16u_P2P1R(const BidirBlock16uArgs* pArgs);
/* d = clamp(((w1*a + 2^logWD + w2*b) >> (logWD + 1)) + ((o1 + o2 + 1) >> 1));
   steps at least the width, width and height 2, 4, 8 or 16. */
ZORVC_API ZorStatus zoriBidirWeight_H264_16u_P2P1R(const BidirBlock16uArgs* pArgs, int32_t logWD, int32_t w1,
                                                   int32_t o1, int32_t w2, int32_t o2);
/* d = clamp((w1*a + w2*b + 32) >> 6); checks as above. */
ZORVC_API ZorStatus zoriBidirWeightImplicit_H264_16u_P2P1R(const BidirBlock16uArgs* pArgs, int32_t w1, int32_t w2);
/* In place: x = clamp(((weight*x + round) >> logWD) + offset), round 0 for
   logWD 0, else 1 << (logWD - 1); width at most the step (compared
   unsigned), width and height 2, 4, 8 or 16. */
ZORVC_API ZorStatus zoriUnidirWeight_H264_16u_IP2P1R(uint16_t* pSrcDst, int32_t srcDstStep, int32_t logWD,
                                                     int32_t weight, int32_t offset, int32_t width, int32_t height,
                                                     int32_t bitDepth);

ZORVC_EXTERN_C_END
#endif
