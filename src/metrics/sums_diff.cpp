// Sums of differences by 4x4 sub-block.
#include "metrics/sums_diff.h"

#include "core/checks.h"
#include "zorvc/metrics.h"

namespace zorvc {
namespace {

// Shared body of the 8-bit exports. The int16 sums are wide enough because 16 differences of at
// most 255 reach only 4080 in magnitude.
template <int W>
ZorStatus sums8u(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pPred, int32_t predStep, int16_t* pSums,
                 int16_t* pDiff) {
  // pDiff is not checked because null is a valid value: it selects the form that writes sums only.
  ZORVC_TRY(checkNotNull(pSrc, pPred, pSums));
  if (pDiff) metrics::sumsDiff8u<W, true>(pSrc, srcStep, pPred, predStep, pSums, pDiff);
  else metrics::sumsDiff8u<W, false>(pSrc, srcStep, pPred, predStep, pSums, pDiff);
  return StatusOk;
}

// Steps of 16-bit rows lose their lowest bit.
constexpr int32_t evenStep(int32_t step) { return step & ~1; }

// The sums are int32 here, since 16 differences of 16-bit size can go far beyond int16.
template <int W>
ZorStatus sums16u(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pPred, int32_t predStep, int32_t* pSums,
                  int16_t* pDiff) {
  ZORVC_TRY(checkNotNull(pSrc, pPred, pSums));
  // A step of 33 is used as 32. Whether differences are written is decided inside sumsDiff16u, so
  // pDiff may be null here too.
  metrics::sumsDiff16u<W>(pSrc, evenStep(srcStep), pPred, evenStep(predStep), pSums, pDiff);
  return StatusOk;
}

}  // namespace
}  // namespace zorvc

using namespace zorvc;

extern "C" {

// Writes 16 sums in raster order of the 4x4 sub-blocks and, with pDiff set, 256 differences.
ZORVC_API ZorStatus zoriSumsDiff16x16Blocks4x4_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pPred,
                                                        int32_t predStep, int16_t* pSums, int16_t* pDiff) {
  return sums8u<16>(pSrc, srcStep, pPred, predStep, pSums, pDiff);
}
// Writes 4 sums and, with pDiff set, 64 differences.
ZORVC_API ZorStatus zoriSumsDiff8x8Blocks4x4_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pPred,
                                                      int32_t predStep, int16_t* pSums, int16_t* pDiff) {
  return sums8u<8>(pSrc, srcStep, pPred, predStep, pSums, pDiff);
}
ZORVC_API ZorStatus zoriSumsDiff16x16Blocks4x4_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pPred,
                                                          int32_t predStep, int32_t* pSums, int16_t* pDiff) {
  return sums16u<16>(pSrc, srcStep, pPred, predStep, pSums, pDiff);
}
ZORVC_API ZorStatus zoriSumsDiff8x8Blocks4x4_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pPred,
                                                        int32_t predStep, int32_t* pSums, int16_t* pDiff) {
  return sums16u<8>(pSrc, srcStep, pPred, predStep, pSums, pDiff);
}
// pSrc holds two interleaved components while pPred1 and pPred2 hold one each. Each component gets
// its own 4 sums and up to 64 differences.
ZORVC_API ZorStatus zoriSumsDiff8x8Blocks4x4_8u16s_C2P2(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pPred1,
                                                        int32_t predStep1, const uint8_t* pPred2, int32_t predStep2,
                                                        int16_t* pSums1, int16_t* pDiff1, int16_t* pSums2,
                                                        int16_t* pDiff2) {
  ZORVC_TRY(checkNotNull(pSrc, pPred1, pSums1, pPred2, pSums2));
  // Differences are written only when both pointers are given; if one is null, the other buffer is
  // left untouched and just the sums are stored.
  if (pDiff1 && pDiff2)
    metrics::sumsDiffC2<true>(pSrc, srcStep, pPred1, predStep1, pPred2, predStep2, pSums1, pDiff1, pSums2, pDiff2);
  else
    metrics::sumsDiffC2<false>(pSrc, srcStep, pPred1, predStep1, pPred2, predStep2, pSums1, pDiff1, pSums2, pDiff2);
  return StatusOk;
}

}  // extern "C"
