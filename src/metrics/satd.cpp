// Hadamard SATD exports.
#include "metrics/satd.h"

#include "core/checks.h"
#include "zorvc/metrics.h"

namespace zorvc {
namespace {

// Flattening asks the compiler to inline the whole call tree, giving each block size its own
// unrolled body.
template <int W, int H>
[[gnu::flatten]] ZorStatus satdFrame(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep, int32_t* pSATD) {
  ZORVC_TRY(checkNotNull(pSrc, pRef, pSATD));
  // The total is not normalised: a difference of 1 at every pixel leaves one coefficient of 16 per
  // 4x4 block, so 16x16 yields 16 x 16 = 256.
  metrics::storeLane0(pSATD, metrics::satdTotal<W, H>(pSrc, srcStep, pRef, refStep));
  return StatusOk;
}

}  // namespace
}  // namespace zorvc

using namespace zorvc;

extern "C" {

#define ZORVC_SATD(W, H)                                                                            \
  ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSATD##W##x##H##_8u32s_C1R(                             \
      const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep, int32_t* pSATD) { \
    return satdFrame<W, H>(pSrc, srcStep, pRef, refStep, pSATD);                                    \
  }
// Width comes first, and it selects the path: 4x8 puts two blocks in each register, while 8x4 runs
// one 8-wide band.
ZORVC_SATD(4, 4)
ZORVC_SATD(4, 8)
ZORVC_SATD(8, 4)
ZORVC_SATD(8, 8)
ZORVC_SATD(8, 16)
ZORVC_SATD(16, 8)
ZORVC_SATD(16, 16)
#undef ZORVC_SATD

ZORVC_API ZORVC_LINE_ALIGNED __attribute__((flatten)) ZorStatus zoriSAT8x8D_8u32s_C1R(const uint8_t* pSrc,
                                                                                      int32_t srcStep,
                                                                                      const uint8_t* pRef,
                                                                                      int32_t refStep, int32_t* pSATD) {
  // One 8x8 transform, not four 4x4 ones: a single pixel differing by 1 gives 64 here but 16 from
  // the 8x8 SATD.
  ZORVC_TRY(checkNotNull(pSrc, pRef, pSATD));
  metrics::storeLane0(pSATD, metrics::sat8x8d8uTotal(pSrc, srcStep, pRef, refStep));
  return StatusOk;
}
// Differences wrap to signed 16 bits before widening, so 40000 against 0 counts as -25536; results
// are exact only for differences within -32768..32767.
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAT8x8D_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep,
                                                              const uint16_t* pRef, int32_t refStep, int32_t* pSATD) {
  ZORVC_TRY(checkNotNull(pSrc, pRef, pSATD));
  *pSATD = metrics::sat8x8d16u(pSrc, srcStep, pRef, refStep);
  return StatusOk;
}

}  // extern "C"
