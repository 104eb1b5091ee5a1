// Internal routines shared between the video-processing sources.
#pragma once
#include <cstdint>

#include "zorvc/videoproc.h"

namespace zorvc {

// Edge-directed lines of a missing field (see the edge-detect export):
// missingBelow is the export's field 1.
void edgeDetectLines(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t width,
                     int32_t height, bool missingBelow, bool copyBorder);

// Median of three images, byte by byte.
ZorStatus ownzoriMedianOf3_8u_C1R(const FrameTripleArgs* pImages, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                  int32_t width, int32_t height);

}  // namespace zorvc
