// Inverse and forward transform kernels.
#pragma once
#include <cstdint>

#include "vc1/vc1_util.h"

namespace zorvc::vc1 {

// Region path of an inverse transform.
enum class InvPath { Dc, Corner2, Corner4, Full };
template <int W, int H>
constexpr InvPath invPath(int32_t rw, int32_t rh) {
  if (rw <= 1 && rh <= 1) return InvPath::Dc;
  if constexpr (W == 4 && H == 4) {
    if (rw <= 2 && rh <= 2) return InvPath::Corner2;
  } else if constexpr (W == 8 && H == 8) {
    if (rw <= 2 && rh <= 2) return InvPath::Corner2;
    if (rw <= 4 && rh <= 4) return InvPath::Corner4;
  } else {
    if (rw <= 4 && rh <= 4) return InvPath::Corner4;
  }
  return InvPath::Full;
}

// Inverse W x H transform by region (the exported functions' work).
template <int W, int H>
void inverseTransform(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep, int32_t rw, int32_t rh);

// The full transform alone, 128-bit and plain.
template <int W, int H>
void inverseFull(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep);

// Forward transform W x H.
template <int W, int H>
void ownzoriTransformFwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep);

namespace ref {
template <int W, int H>
void inverseFull(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep);
template <int W, int H>
void ownzoriTransformFwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep);
}  // namespace ref

}  // namespace zorvc::vc1
