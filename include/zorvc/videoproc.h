/* Video pre- and post-processing: deinterlacing, 4:2:2 conversions with
   rotation, denoising. 8-bit planes addressed by pointer and signed row step
   in bytes. */
#ifndef ZORVC_VIDEOPROC_H
#define ZORVC_VIDEOPROC_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* Previous, current and next frame, sharing one row step. */
typedef struct FrameTripleArgs {
  const uint8_t* pPrev;
  const uint8_t* pCur;
  const uint8_t* pNext;
} FrameTripleArgs;

/* Four frames in time order, sharing one row step. */
typedef struct FrameQuadArgs {
  const uint8_t* pFrame0;
  const uint8_t* pFrame1;
  const uint8_t* pFrame2;
  const uint8_t* pFrame3;
} FrameQuadArgs;

/* Blend deinterlacing state. A caller buffer for Init must be at least the
   size that GetSize reports and 8-byte aligned. */
typedef struct DeinterlaceBlendState {
  uint16_t* pTable;  /* 512 entries: w(i) for i = 0..255, then 256 - w(i) */
  int32_t slope;
  int32_t intercept;
  int32_t upper;     /* every motion index above has weight 256 */
  int32_t lower;     /* every motion index below has weight 0 */
  int32_t marker;    /* 1 built in a caller buffer, 2 allocated */
} DeinterlaceBlendState;

ZORVC_API ZorStatus zoriDeinterlaceBlendGetSize_8u_C1(int32_t* pSize);
ZORVC_API ZorStatus zoriDeinterlaceBlendGetSize_8u_C2(int32_t* pSize);
ZORVC_API ZorStatus zoriDeinterlaceBlendInit_8u_C1(int32_t width, int32_t height, int32_t thresholds[2],
                                                   double values[2], DeinterlaceBlendState** ppState,
                                                   uint8_t* pBuffer);
ZORVC_API ZorStatus zoriDeinterlaceBlendInit_8u_C2(int32_t width, int32_t height, int32_t thresholds[2],
                                                   double values[2], DeinterlaceBlendState** ppState,
                                                   uint8_t* pBuffer);
ZORVC_API ZorStatus zoriDeinterlaceBlendInitAlloc_8u_C1(int32_t width, int32_t height, int32_t thresholds[2],
                                                        double values[2], DeinterlaceBlendState** ppState);
ZORVC_API ZorStatus zoriDeinterlaceBlendInitAlloc_8u_C2(int32_t width, int32_t height, int32_t thresholds[2],
                                                        double values[2], DeinterlaceBlendState** ppState);
ZORVC_API ZorStatus zoriDeinterlaceBlendFree_8u_C1(DeinterlaceBlendState* pState);
ZORVC_API ZorStatus zoriDeinterlaceBlendFree_8u_C2(DeinterlaceBlendState* pState);
/* field: 0 keeps the even rows, 1 the odd rows. */
ZORVC_API ZorStatus zoriDeinterlaceBlend_8u_C1(const FrameTripleArgs* pFrames, int32_t srcStep, uint8_t* pDst,
                                               int32_t dstStep, int32_t width, int32_t height,
                                               int32_t compareField, int32_t field, int32_t copyFlag,
                                               const DeinterlaceBlendState* pState);
ZORVC_API ZorStatus zoriDeinterlaceBlend_8u_C2(const uint8_t* pPrev, int32_t prevStep, const uint8_t* pCur,
                                               int32_t curStep, const uint8_t* pNext, int32_t nextStep,
                                               uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height,
                                               int32_t compareField, int32_t field, int32_t copyFlag,
                                               const DeinterlaceBlendState* pState);

/* pSrc holds the lines of the present field one after another, pDst receives
   the missing field's lines. Without the border flag one line outside pSrc is
   read (line -1 for field 0, line height for field 1). */
ZORVC_API ZorStatus zoriDeinterlaceEdgeDetect_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                     int32_t dstStep, int32_t width, int32_t height, int32_t field,
                                                     int32_t copyBorder);
/* mode 1 first slice, 4 middle slice, 16 last slice, other: whole frame.
   Rows 0..height - 1 of pSrc are read; modes 4 and 16 also read the two
   rows above pSrc and write the row above pDst (the previous slice's last
   row); mode 1 leaves destination row height - 1 unwritten, mode 4 leaves
   it to the next slice. Only columns 0..width - 1 are touched. */
ZORVC_API ZorStatus zoriDeinterlaceFilterTriangle_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                         int32_t dstStep, int32_t width, int32_t height,
                                                         int32_t centreWeight, int32_t mode);
/* Two interleaved channels: width counts pixels of two bytes. */
ZORVC_API ZorStatus zoriDeinterlaceFilterTriangle_8u_C2R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                         int32_t dstStep, int32_t width, int32_t height,
                                                         int32_t centreWeight, int32_t mode);
/* field: 1 keeps the even rows, 0 the odd rows. Without copyBorder the
   rows next to the region are read: row -1 (field 0) and row height (when
   height - 1 is rebuilt); with it only rows 0..height - 1. pDst gets rows
   0..height - 1. */
ZORVC_API ZorStatus zoriDeinterlaceMedianThreshold_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                          int32_t dstStep, int32_t width, int32_t height,
                                                          int32_t threshold, int32_t field, int32_t copyBorder);
/* field: 0 keeps the even rows, 1 the odd rows. */
ZORVC_API ZorStatus zoriDeinterlaceMotionAdaptive_8u_C1(const FrameQuadArgs* pFrames, int32_t srcStep,
                                                        uint8_t* pDst, int32_t dstStep, int32_t width,
                                                        int32_t height, int32_t threshold, int32_t compareField,
                                                        int32_t field, int32_t copyFlag, int32_t stillCheck);

/* Packed source bytes Cb, Y0, Cr, Y1; planar source Cb, Y, Cr; destination
   Y, Cb, Cr. rotation 0..3 (other values write nothing). The even part
   W = width & ~1, H = height & ~1 is read (planar Cb and Cr W / 2 a row);
   the luma result is W x H (rotations 0, 3) or H x W (1, 2) columns x rows,
   each chroma plane half of it both ways. */
ZORVC_API ZorStatus zoriCbYCr422ToYCbCr420_Rotate_8u_C2P3R(const uint8_t* pSrc, int32_t srcStep, int32_t width,
                                                           int32_t height, uint8_t* pDst[3], int32_t dstStep[3],
                                                           int32_t rotation);
ZORVC_API ZorStatus zoriCbYCr422ToYCbCr420_Rotate_8u_P3R(const uint8_t* pSrc[3], int32_t srcStep[3], int32_t width,
                                                         int32_t height, uint8_t* pDst[3], int32_t dstStep[3],
                                                         int32_t rotation);
/* scale 2, 4 or 8; mode 1 point sampling, 2 box average; dstStep in bytes.
   The result has ow = width / scale by oh = height / scale pixels, written
   as ow x oh (rotations 0, 3) or oh x ow (1, 2) columns x rows; the source
   is read over scale * oh rows of 2 * scale * ow bytes. */
ZORVC_API ZorStatus zoriResizeCCRotate_8u_C2R(const uint8_t* pSrc, int32_t srcStep, int32_t width, int32_t height,
                                              uint16_t* pDst, int32_t dstStep, int32_t scale, int32_t mode,
                                              int32_t rgb555, int32_t rotation);

typedef struct DenoiseAdaptiveState {
  int32_t radiusX;
  int32_t radiusY;
  int32_t width;
  int32_t height;
  uint16_t* pTable;
} DenoiseAdaptiveState;

/* Frames and destination are whole images of imageWidth x imageHeight
   (pointers at their top-left samples); nothing outside the image is read
   and only the region of the destination is written. */
ZORVC_API ZorStatus zoriFilterDenoiseAdaptiveInitAlloc_8u_C1(DenoiseAdaptiveState** ppState, int32_t regionWidth,
                                                             int32_t regionHeight, int32_t radiusX,
                                                             int32_t radiusY);
ZORVC_API ZorStatus zoriFilterDenoiseAdaptiveFree_8u_C1(DenoiseAdaptiveState* pState);
ZORVC_API ZorStatus zoriFilterDenoiseAdaptive_8u_C1R(const FrameTripleArgs* pFrames, int32_t srcStep, uint8_t* pDst,
                                                     int32_t dstStep, int32_t imageWidth, int32_t imageHeight,
                                                     int32_t regionX, int32_t regionY, int32_t regionWidth,
                                                     int32_t regionHeight, int32_t radiusX, int32_t radiusY,
                                                     int32_t threshold, int32_t mode,
                                                     const DenoiseAdaptiveState* pState);

typedef struct DenoiseCastArgs {
  uint8_t changeThreshold;
  uint8_t movingCount;
  uint8_t mapThreshold;
  uint8_t blockWidth;
  uint8_t blockHeight;
  uint8_t weightAboveMap;
  uint8_t weightOtherwise;
  uint8_t lumaSimilarity;
  uint8_t chromaSimilarity;
  uint8_t initialStrength;
} DenoiseCastArgs;

ZORVC_API ZorStatus zoriFilterDenoiseCASTInit(DenoiseCastArgs* pArgs);
/* pPrev null: first frame. pBlockMap: one byte per block, or null:
   ceil(width / blockWidth) x ceil(height / blockHeight) bytes; the packed
   form takes four per group of 2 x blockWidth pixels, 4 x ceil(2 x width /
   (4 x blockWidth)) x ceil(height / blockHeight) bytes. The current,
   previous and weight-map planes are read over width x height samples
   (packed: 2 x width bytes a row), the destination written there. */
ZORVC_API ZorStatus zoriFilterDenoiseCAST_8u_C1R(const uint8_t* pCur, const uint8_t* pPrev, int32_t srcStep,
                                                 const uint8_t* pWeightMap, int32_t weightMapStep, int32_t width,
                                                 int32_t height, uint8_t* pDst, int32_t dstStep,
                                                 uint8_t* pBlockMap, const DenoiseCastArgs* pArgs);
/* Packed bytes Y0, Cb, Y1, Cr; width in pixels (even). */
ZORVC_API ZorStatus zoriFilterDenoiseCASTYUV422_8u_C2R(const uint8_t* pCur, const uint8_t* pPrev, int32_t srcStep,
                                                       const uint8_t* pWeightMap, int32_t weightMapStep,
                                                       int32_t width, int32_t height, uint8_t* pDst,
                                                       int32_t dstStep, uint8_t* pBlockMap,
                                                       const DenoiseCastArgs* pArgs);

typedef struct DenoiseMosquitoFrameArgs {
  const uint8_t* pPrev;
  const uint8_t* pCur;
} DenoiseMosquitoFrameArgs;
typedef struct DenoiseMosquitoState DenoiseMosquitoState;

/* The frames and pDst address the image's top-left sample; the frames are
   read only inside the image (around the ROI: up to two samples before it
   and up to its block grid's end after it) and only the ROI of pDst is
   written. */
ZORVC_API ZorStatus zoriFilterDenoiseMosquitoInitAlloc_8u_C1(DenoiseMosquitoState** ppState, int32_t width,
                                                             int32_t height);
ZORVC_API ZorStatus zoriFilterDenoiseMosquitoFree_8u_C1(DenoiseMosquitoState* pState);
ZORVC_API ZorStatus zoriFilterDenoiseMosquito_8u_C1R(const DenoiseMosquitoFrameArgs* pFrames, int32_t srcStep,
                                                     uint8_t* pDst, int32_t dstStep, int32_t imgWidth,
                                                     int32_t imgHeight, int32_t roiX, int32_t roiY,
                                                     int32_t roiWidth, int32_t roiHeight,
                                                     DenoiseMosquitoState* pState);

/* pBuffer: work area of at least 2 x (roiWidth + 3) x (roiHeight + 3) bytes. */
ZORVC_API ZorStatus zoriFilterDenoiseSmooth_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                   int32_t dstStep, int32_t imgWidth, int32_t imgHeight,
                                                   int32_t roiX, int32_t roiY, int32_t roiWidth, int32_t roiHeight,
                                                   int32_t threshold, uint8_t* pBuffer);

ZORVC_EXTERN_C_END
#endif
