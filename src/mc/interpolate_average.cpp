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

// The half-sample rows averaged into the destination four rows at a time.
template <int W, int Hgt, Pos P, int R>
using InterpolateAverage = mc::AverageHalfSample<W, Hgt, P, R>;

// Plain counterpart of the averaging rows, one sample at a time. It has the same template
// parameters and run signature, so halfSampleTable can build its table from either.
template <int W, int Hgt, Pos P, int R>
struct InterpolateAverageRef {
  static void run(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep) {
    for (int y = 0; y < Hgt; ++y) {
      uint8_t* d = mc::rowAt(pSrcDst, srcDstStep, y);
      // Rounding happens twice: R governs only the interpolation, while the average with the
      // destination rounds half up whatever R is. Neighbours 10 and 11 with R = 1 predict 10, and
      // a destination of 13 then becomes (13 + 10 + 1) >> 1 = 12.
      for (int x = 0; x < W; ++x) d[x] = uint8_t((d[x] + mc::plain::predict<P>(pSrc, srcStep, 1, y, x, R) + 1) >> 1);
    }
  }
};

}  // namespace

// The argument replaces the full-sample member, which fills entries 0 and 1 alike because rounding
// has no effect without interpolation. The 8x8 table does the same; the 16x8 and 8x4 tables keep
// the default member at Pos::Full.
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
// The members of the table inlined (the copy position averages the block
// itself, as the table's plain average does).
template <int W, int Hgt>
[[gnu::always_inline]] inline ZorStatus interpolateAverage(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                                           int32_t srcDstStep, int32_t acc, int32_t rounding) {
  ZORVC_TRY(checkNotNull(pSrc, pSrcDst));
  // Bypasses the tables above and expands the averaging members in place, so a change to a table
  // entry does not reach the exported functions.
  mc::runHalfSampleEntry<mc::AverageHalfSample, W, Hgt>(halfSampleEntry(acc, rounding), pSrc, srcStep, pSrcDst,
                                                        srcDstStep);
  return StatusOk;
}
}  // namespace

}  // namespace zorvc

using namespace zorvc;

// The destination is both input and output: it must already hold the first prediction, and calling
// twice averages twice.
ZorStatus zoriInterpolateAverage16x16_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                              int32_t srcDstStep, int32_t acc, int32_t rounding) {
  return interpolateAverage<16, 16>(pSrc, srcStep, pSrcDst, srcDstStep, acc, rounding);
}
ZorStatus zoriInterpolateAverage16x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep,
                                             int32_t acc, int32_t rounding) {
  return interpolateAverage<16, 8>(pSrc, srcStep, pSrcDst, srcDstStep, acc, rounding);
}
ZorStatus zoriInterpolateAverage8x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep,
                                            int32_t acc, int32_t rounding) {
  return interpolateAverage<8, 8>(pSrc, srcStep, pSrcDst, srcDstStep, acc, rounding);
}
// With acc 3 and rounding 1 the entry is 7: a 9x5 source area is read to form the 8x4 prediction,
// which is then averaged into the destination.
ZorStatus zoriInterpolateAverage8x4_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep,
                                            int32_t acc, int32_t rounding) {
  return interpolateAverage<8, 4>(pSrc, srcStep, pSrcDst, srcDstStep, acc, rounding);
}
