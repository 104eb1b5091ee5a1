// H.263 picture doubling, halving and reference picture resampling.
#pragma once
#include <cstdint>

#include "zorvc/legacy_h263.h"

namespace zorvc::h263 {

// Doubling of a plane: each doubled direction weighs the nearer source
// sample 3 and the other 1, then `bias` is added and the sum shifted down.
// fill >= 0 is the value of samples outside the plane; negative repeats the
// edge samples.
struct DoublingArgs {
  const uint8_t* pSrc;
  int32_t srcStep;
  int32_t width;
  int32_t height;
  uint8_t* pDst;
  int32_t dstStep;
  int32_t bias;  // added before the final shift
  int32_t fill;
};
void ownzoriUpsampleFour_8u(const DoublingArgs& a);   // both directions, >> 4
void ownzoriDoubleHeight_8u(const DoublingArgs& a);   // >> 2, edge rule only
void ownzoriDoubleWidth_8u(const DoublingArgs& a);    // >> 2, edge rule only
void ownzoriDownsampleFour_8u(const uint8_t* pSrc, int32_t srcStep, int32_t dstWidth, int32_t dstHeight, uint8_t* pDst,
                              int32_t dstStep, int32_t bias);

struct ResampleArgs {
  const uint8_t* pSrc[3];
  int32_t srcStep[3];
  int32_t srcWidth;
  int32_t srcHeight;
  uint8_t* pDst[3];
  int32_t dstStep[3];
  int32_t dstWidth;
  int32_t dstHeight;
  WarpParams_H263 warp;
  int32_t accuracy;
  int32_t roundUp;
  int32_t fill[3];
};
void ownzoriResample_8u_P3R(const ResampleArgs& a);

namespace ref {
void ownzoriUpsampleFour_8u(const DoublingArgs& a);
void ownzoriDoubleHeight_8u(const DoublingArgs& a);
void ownzoriDoubleWidth_8u(const DoublingArgs& a);
void ownzoriDownsampleFour_8u(const uint8_t* pSrc, int32_t srcStep, int32_t dstWidth, int32_t dstHeight, uint8_t* pDst,
                              int32_t dstStep, int32_t bias);
void ownzoriResample_8u_P3R(const ResampleArgs& a);
}  // namespace ref

}  // namespace zorvc::h263
