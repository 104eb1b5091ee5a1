// Interpolate-and-average: a half-sample prediction averaged, half up, into
// the block already in the destination.
#include "core/average.h"
#include "core/checks.h"
#include "mc/mc_kernels.h"
#include "mc/rows.h"
#include "zorvc/mc.h"

namespace zorvc {
namespace {

using mc::Pos;

template <int W, int Hgt, Pos P, int R>
struct InterpolateAverage {
  static void run(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep) {
    mc::simd::Predictor<W, 1, P, R> pr(pSrc, srcStep);
    for (int y = 0; y < Hgt; ++y) {
      uint8_t* d = mc::rowAt(pSrcDst, srcDstStep, y);
      mc::simd::store<W>(d, _mm_avg_epu8(mc::simd::load<W>(d), pr.row(y)));
    }
  }
};

template <int W, int Hgt, Pos P, int R>
struct InterpolateAverageRef {
  static void run(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep) {
    for (int y = 0; y < Hgt; ++y) {
      uint8_t* d = mc::rowAt(pSrcDst, srcDstStep, y);
      for (int x = 0; x < W; ++x) d[x] = uint8_t((d[x] + mc::plain::predict<P>(pSrc, srcStep, 1, y, x, R) + 1) >> 1);
    }
  }
};

}  // namespace

constexpr HalfSampleKernelTable ownzoriInterpolateAverage16x16_8u_C1IR =
    mc::halfSampleTable<InterpolateAverage, 16, 16>(&ownzoriAverage16x16_8u_C1IR);
constexpr HalfSampleKernelTable ownzoriInterpolateAverage16x8_8u_C1IR =
    mc::halfSampleTable<InterpolateAverage, 16, 8>();
constexpr HalfSampleKernelTable ownzoriInterpolateAverage8x8_8u_C1IR =
    mc::halfSampleTable<InterpolateAverage, 8, 8>(&ownzoriAverage8x8_8u_C1IR);
constexpr HalfSampleKernelTable ownzoriInterpolateAverage8x4_8u_C1IR = mc::halfSampleTable<InterpolateAverage, 8, 4>();

namespace ref {
constexpr HalfSampleKernelTable ownzoriInterpolateAverage16x16_8u_C1IR =
    mc::halfSampleTable<InterpolateAverageRef, 16, 16>(&ref::ownzoriAverage16x16_8u_C1IR);
constexpr HalfSampleKernelTable ownzoriInterpolateAverage16x8_8u_C1IR =
    mc::halfSampleTable<InterpolateAverageRef, 16, 8>();
constexpr HalfSampleKernelTable ownzoriInterpolateAverage8x8_8u_C1IR =
    mc::halfSampleTable<InterpolateAverageRef, 8, 8>(&ref::ownzoriAverage8x8_8u_C1IR);
constexpr HalfSampleKernelTable ownzoriInterpolateAverage8x4_8u_C1IR =
    mc::halfSampleTable<InterpolateAverageRef, 8, 4>();
}  // namespace ref

namespace {
inline ZorStatus interpolateAverage(const HalfSampleKernelTable& table, const uint8_t* pSrc, int32_t srcStep,
                                    uint8_t* pSrcDst, int32_t srcDstStep, int32_t acc, int32_t rounding) {
  ZORVC_TRY(checkNotNull(pSrc, pSrcDst));
  table[halfSampleEntry(acc, rounding)](pSrc, srcStep, pSrcDst, srcDstStep);
  return StatusOk;
}
}  // namespace

}  // namespace zorvc

using namespace zorvc;

ZorStatus zoriInterpolateAverage16x16_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                              int32_t srcDstStep, int32_t acc, int32_t rounding) {
  return interpolateAverage(ownzoriInterpolateAverage16x16_8u_C1IR, pSrc, srcStep, pSrcDst, srcDstStep, acc, rounding);
}
ZorStatus zoriInterpolateAverage16x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep,
                                             int32_t acc, int32_t rounding) {
  return interpolateAverage(ownzoriInterpolateAverage16x8_8u_C1IR, pSrc, srcStep, pSrcDst, srcDstStep, acc, rounding);
}
ZorStatus zoriInterpolateAverage8x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep,
                                            int32_t acc, int32_t rounding) {
  return interpolateAverage(ownzoriInterpolateAverage8x8_8u_C1IR, pSrc, srcStep, pSrcDst, srcDstStep, acc, rounding);
}
ZorStatus zoriInterpolateAverage8x4_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep,
                                            int32_t acc, int32_t rounding) {
  return interpolateAverage(ownzoriInterpolateAverage8x4_8u_C1IR, pSrc, srcStep, pSrcDst, srcDstStep, acc, rounding);
}
