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
   form: in quarter samples. Only rounding & 1 is used. pSrc, pDst, then the
   five vector pointers are checked for null. */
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

/* A rectangle: top-left corner, width and height. */
typedef struct WarpRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
} WarpRect;

/* Sprite warping. The setup record lives in a caller buffer of the queried
   size (384 bytes), used from its first 16-byte boundary. du and dv hold
   pointCount (0..4) displacements in half samples; accuracy 0..3 selects
   1/2 .. 1/16 sample warping; fcode 1..7 bounds the global vectors. Samples
   outside the sprite rectangle are taken from its nearest edge. The source
   pointers are the sprite's top-left sample: the warps read only its width x
   height samples (chroma: (width + 1) >> 1 x (height + 1) >> 1) and write the
   destination rectangle's width x height samples from pDst. */
ZORVC_API ZorStatus zoriWarpGetSize_MPEG4(int32_t* pSize);
ZORVC_API ZorStatus zoriWarpInit_MPEG4(void* pSpecBuffer, const int32_t* du, const int32_t* dv, int32_t pointCount,
                                       int32_t spriteType, int32_t accuracy, int32_t rounding, int32_t quarterPel,
                                       int32_t fcode, const WarpRect* pSpriteRect, const WarpRect* pVopRect);
ZORVC_API ZorStatus zoriWarpLuma_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                              const WarpRect* pDstRect, const void* pSpec);
ZORVC_API ZorStatus zoriWarpChroma_MPEG4_8u_P2R(const uint8_t* pSrcCb, int32_t srcStepCb, const uint8_t* pSrcCr,
                                                int32_t srcStepCr, uint8_t* pDstCb, int32_t dstStepCb,
                                                uint8_t* pDstCr, int32_t dstStepCr, const WarpRect* pDstRect,
                                                const void* pSpec);
/* Global vector of the 16x16 macroblock at (x, y) from the VOP origin. */
ZORVC_API ZorStatus zoriCalcGlobalMV_MPEG4(int32_t x, int32_t y, MotionVector16s* pMV, const void* pSpec);
/* Scales a region's samples by 1 + brightnessChange / 100 (-112..1648). */
ZORVC_API ZorStatus zoriChangeSpriteBrightness_MPEG4_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t width,
                                                             int32_t height, int32_t brightnessChange);

ZORVC_EXTERN_C_END
#endif
