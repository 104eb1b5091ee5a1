// Edge-preserving smoothing of a region: internal routines.
#pragma once
#include <cstdint>

namespace zorvc {

enum SmoothFrameFlags : int32_t { kFrameLeft = 1, kFrameRight = 2, kFrameTop = 4, kFrameBottom = 8 };

// rows x cols mask cells from rows + 1 rows and cols + 1 columns of pLow.
void ownzoriEdgeMaskRoberts_8u_C1R(const uint8_t* pLow, uint8_t* pMask, int32_t rows, int32_t cols, int32_t step,
                                   int32_t threshold);
void ownzoriSmoothMasked3x3_8u_C1R(const uint8_t* pSrcRoi, const uint8_t* pMask, uint8_t* pDstRoi, int32_t w,
                                   int32_t h, int32_t srcStep, int32_t dstStep, int32_t flags);
namespace ref {
void ownzoriEdgeMaskRoberts_8u_C1R(const uint8_t* pLow, uint8_t* pMask, int32_t rows, int32_t cols, int32_t step,
                                   int32_t threshold);
void ownzoriSmoothMasked3x3_8u_C1R(const uint8_t* pSrcRoi, const uint8_t* pMask, uint8_t* pDstRoi, int32_t w,
                                   int32_t h, int32_t srcStep, int32_t dstStep, int32_t flags);
// The frame copies and the pixels from ROI column fromColumn on.
void smoothMaskedColumns(const uint8_t* pSrcRoi, const uint8_t* pMask, uint8_t* pDstRoi, int32_t w, int32_t h,
                         int32_t srcStep, int32_t dstStep, int32_t flags, int32_t fromColumn);
}

}  // namespace zorvc
