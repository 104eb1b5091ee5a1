/* MPEG-4 motion tools: quarter-sample block copies, overlapped block motion
   compensation, sprite warping and global motion. */
#ifndef ZORVC_LEGACY_MPEG4MC_H
#define ZORVC_LEGACY_MPEG4MC_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* A motion vector, x then y (half or quarter samples as each function says). */
typedef struct MotionVector16s {
  int16_t x;
  int16_t y;
} MotionVector16s;

/* Quarter-sample copies. pSrc is the reference sample at the integer part of
   the vector; acc & 15 holds the fractions (bits 0-1 horizontal, bits 2-3
   vertical, in quarter samples); rounding & 1 is the rounding control. The
   reference area read is the block plus one column when the horizontal
   fraction is not 0 and one row when the vertical one is not 0. */
ZORVC_API ZorStatus zoriCopy16x16QP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                 int32_t dstStep, int32_t acc, int32_t rounding);
ZORVC_API ZorStatus zoriCopy16x8QP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                int32_t dstStep, int32_t acc, int32_t rounding);
ZORVC_API ZorStatus zoriCopy8x8QP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                               int32_t dstStep, int32_t acc, int32_t rounding);

/* Overlapped block motion compensation of the block at pSrc (vector 0):
   three predictions (own vector; left/right vectors for the left/right
   halves; above/below vectors for the upper/lower halves) blended with the
   fixed weights. Half-sample forms: vectors in half samples; quarter-sample
   form: in quarter samples. Only rounding & 1 is used. The vector pointers
   are not checked. */
ZORVC_API ZorStatus zoriOBMC16x16HP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                 int32_t dstStep, const MotionVector16s* pMVCur,
                                                 const MotionVector16s* pMVLeft, const MotionVector16s* pMVRight,
                                                 const MotionVector16s* pMVAbove, const MotionVector16s* pMVBelow,
                                                 int32_t rounding);
ZORVC_API ZorStatus zoriOBMC8x8HP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                               int32_t dstStep, const MotionVector16s* pMVCur,
                                               const MotionVector16s* pMVLeft, const MotionVector16s* pMVRight,
                                               const MotionVector16s* pMVAbove, const MotionVector16s* pMVBelow,
                                               int32_t rounding);
ZORVC_API ZorStatus zoriOBMC8x8QP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                               int32_t dstStep, const MotionVector16s* pMVCur,
                                               const MotionVector16s* pMVLeft, const MotionVector16s* pMVRight,
                                               const MotionVector16s* pMVAbove, const MotionVector16s* pMVBelow,
                                               int32_t rounding);

ZORVC_EXTERN_C_END
#endif
