// Variance, mean and mean absolute deviation exports.
#include "metrics/variance.h"

#include "core/checks.h"
#include "zorvc/metrics.h"

namespace zorvc {
namespace {

// Shared body of the two VarMeanDiff exports; H is the block height. Pointers are checked before
// mcType, so a null pointer is reported even if the code is unknown too.
template <int H>
ZorStatus varMeanDiff(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                      const int32_t* pSrcSum, int32_t* pVar, int32_t* pMean, int32_t mcType) {
  ZORVC_TRY(checkNotNull(pSrc, pRef, pSrcSum, pVar, pMean));
  // Unknown codes write nothing and say so with a warning.
  if (mcType != 0 && mcType != 4 && mcType != 8 && mcType != 12) return StatusUnknownModeWarning;
  // The four accepted codes 0, 4, 8 and 12 map to entries 0 to 3; 8 >> 2 = 2 picks the Horz
  // kernel. The test above keeps the index inside the table.
  kVarMeanDiff<H>[mcType >> 2](pSrc, srcStep, pRef, refStep, pSrcSum, pVar, pMean);
  return StatusOk;
}

// The kernel K is a template argument, so one null check serves both sample types and the kernel
// is fixed at compile time.
template <class T, void (*K)(const T*, int32_t, int32_t*, int32_t*)>
ZorStatus varSum(const T* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum) {
  ZORVC_TRY(checkNotNull(pSrc, pVar, pSum));
  K(pSrc, srcStep, pVar, pSum);
  return StatusOk;
}

// Same pattern as varSum for kernels that return a single value.
template <void (*K)(const uint8_t*, int32_t, int32_t*)>
ZorStatus oneResult(const uint8_t* pSrc, int32_t srcStep, int32_t* pResult) {
  ZORVC_TRY(checkNotNull(pSrc, pResult));
  K(pSrc, srcStep, pResult);
  return StatusOk;
}

}  // namespace
}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZORVC_API ZorStatus zoriVarSum8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum) {
  return varSum<uint8_t, metrics::varSum8x8_8u>(pSrc, srcStep, pVar, pSum);
}
// Forwards to the VarSum export, so pSum receives the undivided sum of the 64 samples.
ZORVC_API ZorStatus zoriVarMean8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum) {
  return zoriVarSum8x8_8u32s_C1R(pSrc, srcStep, pVar, pSum);
}
ZORVC_API ZorStatus zoriVarSum8x8_16s32s_C1R(const int16_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum) {
  return varSum<int16_t, metrics::varSum8x8_16s>(pSrc, srcStep, pVar, pSum);
}
// As with the 8-bit pair, the result at pSum is the sum and not a mean.
ZORVC_API ZorStatus zoriVarMean8x8_16s32s_C1R(const int16_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum) {
  return zoriVarSum8x8_16s32s_C1R(pSrc, srcStep, pVar, pSum);
}
// pSrcSum, pVar and pMean each hold four entries, one per 8x8 quarter: top left, top right, bottom
// left, bottom right. pSrcSum is input and must hold the sample sums of the source quarters.
ZORVC_API ZorStatus zoriVarMeanDiff16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                   int32_t refStep, const int32_t* pSrcSum, int32_t* pVar,
                                                   int32_t* pMean, int32_t mcType) {
  return varMeanDiff<16>(pSrc, srcStep, pRef, refStep, pSrcSum, pVar, pMean, mcType);
}
// Two 8x8 halves here, so two entries per array, left then right.
ZORVC_API ZorStatus zoriVarMeanDiff16x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                  int32_t refStep, const int32_t* pSrcSum, int32_t* pVar,
                                                  int32_t* pMean, int32_t mcType) {
  return varMeanDiff<8>(pSrc, srcStep, pRef, refStep, pSrcSum, pVar, pMean, mcType);
}
// The result is the sum of squared deviations over the 256 samples, not divided by 256.
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriVariance16x16_8u32s(const uint8_t* pSrc, int32_t srcStep, int32_t* pResult) {
  return oneResult<metrics::variance16x16>(pSrc, srcStep, pResult);
}
// The result is the total of the absolute deviations; it is not divided by the sample count.
ZORVC_API ZorStatus zoriMeanAbsDev16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pResult) {
  return oneResult<metrics::meanAbsDev<16>>(pSrc, srcStep, pResult);
}
ZORVC_API ZorStatus zoriMeanAbsDev8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pResult) {
  return oneResult<metrics::meanAbsDev<8>>(pSrc, srcStep, pResult);
}

}  // extern "C"
