/* H.264 inter prediction: interpolation, weighting, edge replication, plane expansion. */
#ifndef ZORVC_H264_INTER_H
#define ZORVC_H264_INTER_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* A block at an integer frame position with a motion vector: the record of
   the block-interpolation functions. Columns count samples. The luma form
   reads neither pSrc2 nor pDst2, and reads the frame size only for a
   non-zero motion vector. */
typedef struct MotionBlockArgs {
  const uint8_t* pSrc;  /* frame origin (column 0, row 0) */
  const uint8_t* pSrc2; /* second reference plane (planar chroma) */
  int32_t srcStep;
  uint8_t* pDst;  /* destination block */
  uint8_t* pDst2; /* second destination (chroma) */
  int32_t dstStep;
  int32_t frameWidth;
  int32_t frameHeight;
  int32_t blockWidth;
  int32_t blockHeight;
  int32_t blockX;
  int32_t blockY;
  int32_t mvX; /* quarter samples for luma, signed */
  int32_t mvY;
} MotionBlockArgs;

/* Quarter-sample luma prediction of a width x height block (width 4, 8 or
   16, height a positive multiple of 4, fractions dx, dy in 0..3). pSrc is
   the reference sample at the block's integer position. With dx non-zero the
   filter reads columns -2 .. width + 2 of every row it uses, otherwise
   columns 0 .. width - 1; with dy non-zero rows -2 .. height + 2, otherwise
   rows 0 .. height - 1. Nothing else is read; only the block is written. */
ZORVC_API ZorStatus zoriInterpolateLuma_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                    int32_t dstStep, int32_t dx, int32_t dy, int32_t width,
                                                    int32_t height);

/* Luma prediction of a block whose filter rows reach above the picture's
   first row (Top) or below its last row (Bottom); height 4, 8, 12 or 16.
   Top: outsideRows block rows lie above the first picture row (the first row
   is at pSrc + outsideRows * srcStep; zero or negative when the block starts
   on or below it). Bottom: outsideRows block rows lie below the last picture
   row (at pSrc + (height - 1 - outsideRows) * srcStep).
   Only that one edge is replicated. The rows on the other side are read from
   memory as they lie: Top reads from the first picture row (or block row -2,
   0 when dy is 0, if that lies below it) down to block row height + 2
   (height - 1 when dy is 0), or the first picture row alone when the block
   lies wholly above it; Bottom reads from block row -2 (0 when dy is 0),
   or from the last picture row when that lies above it, down to the last
   picture row. Columns are never replicated:
   every row used is read from column -2 to width + 2 (0 to width - 1 when dx
   is 0), relative to the block. A picture shorter than the filter's rows
   (height + 5, or height when dy is 0), or a block whose columns leave the
   picture, needs zoriInterpolateLumaBlock_H264_8u_P1R, which clamps both
   edges of both axes. */
ZORVC_API ZorStatus zoriInterpolateLumaTop_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                       int32_t dstStep, int32_t dx, int32_t dy, int32_t outsideRows,
                                                       int32_t width, int32_t height);
ZORVC_API ZorStatus zoriInterpolateLumaBottom_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                          int32_t dstStep, int32_t dx, int32_t dy,
                                                          int32_t outsideRows, int32_t width, int32_t height);

/* Luma prediction of a block at (blockX, blockY) moved by (mvX, mvY) quarter
   samples, with every reference sample outside the frame replaced by the
   nearest frame sample; block width 4, 8 or 16, height 4, 8, 12 or 16. Any
   frame of at least 1 x 1 samples is served, also one smaller than the
   filter's area (up to 21 x 21). A zero vector copies the block where it
   lies, without a frame test. A non-zero vector with frameWidth or
   frameHeight below 1 gives StatusBadSize. */
ZORVC_API ZorStatus zoriInterpolateLumaBlock_H264_8u_P1R(const MotionBlockArgs* pArgs);

/* Fills a border of `border` samples around a width x height plane by
   repeating its edge samples (mode 0 frame, 1 top field: even rows,
   2 bottom field: odd rows; height and step describe the frame). The
   buffer must hold the border on every side: rows -border .. height - 1 +
   border and columns -border .. width - 1 + border, so |step| is at least
   width + 2 * border (not checked). Only that border is written. */
ZORVC_API ZorStatus zoriExpandPlane_H264_8u_C1R(uint8_t* pSrcDst, int32_t width, int32_t height, int32_t step,
                                                int32_t border, int32_t mode);

ZORVC_EXTERN_C_END
#endif
