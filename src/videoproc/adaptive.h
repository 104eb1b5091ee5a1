// Adaptive temporal denoiser: internal paths.
#pragma once
#include <cstdint>

#include "zorvc/types.h"

namespace zorvc {

struct AdaptiveArgs {
  const uint8_t* prev;
  const uint8_t* cur;
  const uint8_t* next;
  int32_t srcStep;
  uint8_t* dst;
  int32_t dstStep;
  int32_t imageWidth, imageHeight;
  int32_t regionX, regionY, regionWidth, regionHeight;
  int32_t radiusX, radiusY;
  int32_t threshold, mode;
  const uint16_t* table;
};

// Filters the region pixels off the image border (any radii).
void adaptiveGeneral(const AdaptiveArgs& a);
// Radius 1 x 1, region width at most 1408; refuses modes outside 0..3.
ZorStatus ownzoriFilterDenoiseAdaptive3x3_8u_C1R(const AdaptiveArgs& a);
// Table of n + 1 reciprocals for the larger radius r, n = 3 (2r + 1)^2;
// 0 when n + 1 does not fit an allocation.
int64_t adaptiveTableEntries(int32_t radius);

}  // namespace zorvc
