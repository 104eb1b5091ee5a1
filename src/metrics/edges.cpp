// Edge detection exports.
#include "metrics/edges.h"

#include "core/checks.h"
#include "zorvc/metrics.h"

using namespace zorvc;

extern "C" {

ZORVC_API ZorStatus zoriEdgesDetect16x16_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t threshold, uint8_t count,
                                                uint8_t* pFlag) {
  ZORVC_TRY(checkNotNull(pSrc, pFlag));
  *pFlag = metrics::edgeCount8u(pSrc, srcStep, threshold) > count ? 1 : 0;
  return StatusOk;
}

// A threshold above 65535 qualifies no position and a count above 256 is
// above every count of positions: both have a flag, which is written.
ZORVC_API ZorStatus zoriEdgesDetect16x16_16u_C1R(const uint16_t* pSrc, int32_t srcStep, int32_t threshold,
                                                 int32_t count, int32_t* pFlag) {
  ZORVC_TRY(checkNotNull(pSrc, pFlag));
  const int32_t n = threshold > 65535 || count > 256 ? 0 : metrics::edgeCount16u(pSrc, srcStep, uint16_t(threshold));
  *pFlag = n > count ? 1 : 0;
  return StatusOk;
}

}  // extern "C"
