// SAD over N horizontal positions, with and without the index of the minimum.
#include "metrics/sad_xn.h"

#include "core/checks.h"
#include "zorvc/metrics.h"

namespace zorvc {
namespace {

// One kernel per size: unaligned loads cost nothing here, so the alignment
// of the reference and of the output does not choose among kernels.
ZorStatus sadXN(SADxNKernel k, const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                uint16_t* pSAD, int32_t N, int32_t* pIndex, bool withIndex) {
  // The kernels read and write through these pointers without testing them, so the null checks
  // have to come before the call.
  ZORVC_TRY(checkNotNull(pSrc, pRef, pSAD));
  // The plain exports pass nullptr for pIndex, so it is tested only when an index is wanted.
  if (withIndex) ZORVC_TRY(checkNotNull(pIndex));
  // Rounds N down to whole passes of eight: N = 21 gives 16, and pSAD[16] to pSAD[20] are left
  // unwritten. A negative N stays negative (-1 becomes -8) and fails the next test.
  const int32_t positions = N & ~7;
  // N from 0 to 7 must stop here, because the kernel runs its last pass outside the loop and would
  // store eight SADs even with no full pass to do.
  if (positions <= 0) return StatusBadSize;
  // N goes in unrounded; the kernel applies the same mask itself. The two must stay in step, or
  // the index search would read entries the kernel never wrote.
  const SADxNArgs args{pSrc, srcStep, pRef, refStep, pSAD, N, pIndex};
  k(&args);
  // Runs after the kernel because it searches the finished SADs. A tie goes to the lowest
  // position: 9, 4, 7, 4 followed by larger values gives 1.
  if (withIndex) *pIndex = ownzoriIndexOfMin_16u(pSAD, positions);
  return StatusOk;
}

}  // namespace
}  // namespace zorvc

using namespace zorvc;

extern "C" {

// The largest possible SAD, 256 x 255 = 65280, still fits the 16-bit output.
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD16x16xN_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep,
                                                                const uint8_t* pRef, int32_t refStep, uint16_t* pSAD,
                                                                int32_t N) {
  return sadXN(ownzoriSAD16x16xN_8u16u_C1R, pSrc, srcStep, pRef, refStep, pSAD, N, nullptr, false);
}
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD8x8xN_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                              int32_t refStep, uint16_t* pSAD, int32_t N) {
  return sadXN(ownzoriSAD8x8xN_8u16u_C1R, pSrc, srcStep, pRef, refStep, pSAD, N, nullptr, false);
}
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD4x4xN_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                              int32_t refStep, uint16_t* pSAD, int32_t N) {
  return sadXN(ownzoriSAD4x4xN_8u16u_C1R, pSrc, srcStep, pRef, refStep, pSAD, N, nullptr, false);
}
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD2x2xN_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                              int32_t refStep, uint16_t* pSAD, int32_t N) {
  return sadXN(ownzoriSAD2x2xN_8u16u_C1R, pSrc, srcStep, pRef, refStep, pSAD, N, nullptr, false);
}
// Shares the kernel of the plain variant; pSAD is still required, since the index is found from
// it.
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD16x16xNI_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep,
                                                                 const uint8_t* pRef, int32_t refStep, uint16_t* pSAD,
                                                                 int32_t N, int32_t* pIndex) {
  return sadXN(ownzoriSAD16x16xN_8u16u_C1R, pSrc, srcStep, pRef, refStep, pSAD, N, pIndex, true);
}
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD8x8xNI_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep,
                                                               const uint8_t* pRef, int32_t refStep, uint16_t* pSAD,
                                                               int32_t N, int32_t* pIndex) {
  return sadXN(ownzoriSAD8x8xN_8u16u_C1R, pSrc, srcStep, pRef, refStep, pSAD, N, pIndex, true);
}
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD4x4xNI_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep,
                                                               const uint8_t* pRef, int32_t refStep, uint16_t* pSAD,
                                                               int32_t N, int32_t* pIndex) {
  return sadXN(ownzoriSAD4x4xN_8u16u_C1R, pSrc, srcStep, pRef, refStep, pSAD, N, pIndex, true);
}

}  // extern "C"
