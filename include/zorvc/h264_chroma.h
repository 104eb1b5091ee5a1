/* H.264 chroma interpolation of 8-bit samples: planar, interleaved Cb/Cr
   (pairs: Cb at even, Cr at odd bytes; widths and columns count pairs, steps
   count bytes) and block forms with edge replication. */
#ifndef ZORVC_H264_CHROMA_H
#define ZORVC_H264_CHROMA_H
#include "zorvc/h264_inter.h"
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* Eighth-sample chroma prediction of a width x height block (width 2: height
   2, 4 or 8; width 4: even heights; width 8: multiples of 4). pSrc is the
   reference sample at the block's integer position; the filter reads columns
   0..width (0..width-1 when dx is 0) and rows 0..height (0..height-1 when dy
   is 0), nothing else. */
ZORVC_API ZorStatus zoriInterpolateChroma_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                      int32_t dstStep, int32_t dx, int32_t dy, int32_t width,
                                                      int32_t height);

/* As above for blocks whose rows reach above the picture's first row (Top)
   or below its last row (Bottom), which is repeated; height at most 16.
   outsideRows: Top, block rows above the first picture row (that row is at
   pSrc + outsideRows * srcStep); Bottom, block rows below the last picture
   row (at pSrc + (height - 1 - outsideRows) * srcStep). Only that edge is
   replicated; pictures shorter than the filter's rows need the block forms. */
ZORVC_API ZorStatus zoriInterpolateChromaTop_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                         int32_t dstStep, int32_t dx, int32_t dy,
                                                         int32_t outsideRows, int32_t width, int32_t height);
ZORVC_API ZorStatus zoriInterpolateChromaBottom_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                            int32_t dstStep, int32_t dx, int32_t dy,
                                                            int32_t outsideRows, int32_t width, int32_t height);

/* An interleaved reference into two planar blocks (Cb at pDst, Cr at pDst2). */
ZORVC_API ZorStatus zoriInterpolateChroma_H264_8u_C2P2R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                        uint8_t* pDst2, int32_t dstStep, int32_t dx, int32_t dy,
                                                        int32_t width, int32_t height);

/* Block forms: the block at (blockX, blockY) moved by (mvX, mvY) eighth
   samples, every reference sample outside the frame replaced by the nearest
   frame sample. P2R: planes pSrc (Cb) and pSrc2 (Cr) into pDst and pDst2;
   C2P2R: interleaved pSrc into pDst and pDst2; C2C2R: interleaved pSrc into
   interleaved pDst. A non-zero vector with a frame below 1 x 1 gives
   StatusBadSize. */
ZORVC_API ZorStatus zoriInterpolateChromaBlock_H264_8u_P2R(const MotionBlockArgs* pArgs);
ZORVC_API ZorStatus zoriInterpolateChromaBlock_H264_8u_C2P2R(const MotionBlockArgs* pArgs);
ZORVC_API ZorStatus zoriInterpolateChromaBlock_H264_8u_C2C2R(const MotionBlockArgs* pArgs);

ZORVC_EXTERN_C_END
#endif
