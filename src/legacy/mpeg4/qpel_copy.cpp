// Quarter-sample block copies: the full-sample position is a plain copy.
#include "core/checks.h"
#include "legacy/mpeg4/qpel_kernels.h"
#include "mc/half_sample.h"
#include "zorvc/legacy_mpeg4mc.h"

using namespace zorvc;

namespace {

// Shared body of the three block sizes, W columns by N rows. Positions between samples go to the
// interpolation kernels, which get rounding reduced to 0 or 1.
template <int W, int N>
ZorStatus copyQuarterPel(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t acc,
                         int32_t rounding) {
  ZORVC_TRY(checkNotNull(pSrc));
  ZORVC_TRY(checkNotNull(pDst));
  // Keeps two 2-bit fractions, horizontal in bits 0-1 and vertical in bits 2-3: acc 6 is half a
  // sample across and a quarter down. Values outside 0..15 wrap.
  acc &= 15;
  // The interpolation kernels require a nonzero acc, so the full-sample case has to be taken out
  // here. Rounding plays no part in it.
  if (acc == 0) {
    constexpr const HalfSampleKernelTable& t = W == 8    ? ownzoriCopyHalfSample8x8_8u_C1R
                                               : N == 16 ? ownzoriCopyHalfSample16x16_8u_C1R
                                                         : ownzoriCopyHalfSample16x8_8u_C1R;
    t[kHalfSampleCopy](pSrc, srcStep, pDst, dstStep);
  } else if constexpr (W == 8) {
    ownzoriInterpolateQuarterPel8x8_MPEG4_8u_C1R(pSrc, srcStep, pDst, dstStep, acc, rounding & 1);
  } else {
    // The 16-wide kernel serves both heights, hence the row count.
    ownzoriInterpolateQuarterPel16xN_MPEG4_8u_C1R(pSrc, srcStep, pDst, dstStep, acc, rounding & 1, N);
  }
  return StatusOk;
}

}  // namespace

ZORVC_API ZorStatus zoriCopy16x16QP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                 int32_t dstStep, int32_t acc, int32_t rounding) {
  return copyQuarterPel<16, 16>(pSrc, srcStep, pDst, dstStep, acc, rounding);
}
ZORVC_API ZorStatus zoriCopy16x8QP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                int32_t dstStep, int32_t acc, int32_t rounding) {
  return copyQuarterPel<16, 8>(pSrc, srcStep, pDst, dstStep, acc, rounding);
}
ZORVC_API ZorStatus zoriCopy8x8QP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                               int32_t dstStep, int32_t acc, int32_t rounding) {
  return copyQuarterPel<8, 8>(pSrc, srcStep, pDst, dstStep, acc, rounding);
}
