// Half-sample block copies.
#include "mc/half_sample.h"

#include "core/checks.h"
#include "mc/rows.h"
#include "zorvc/mc.h"

namespace zorvc {

namespace {

// The members of the size's table, inlined and chosen by the same entry: no
// call where the export fixes the size. Each arm takes its own copy of the
// pointers, or the compiler hoists the loads the arms share above the branch.
template <int W, int H>
[[gnu::flatten]] ZorStatus copyHalfSample(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                          int entry) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  auto arm = [&](auto kernel) {
    const uint8_t* s = pSrc;
    uint8_t* d = pDst;
    int32_t ss = srcStep, ds = dstStep;
    asm("" : "+r"(s), "+r"(d), "+r"(ss), "+r"(ds));
    kernel(s, ss, d, ds);
  };
  using mc::Pos;
  switch (entry & 7) {
    case kHalfSampleHorizontal0: arm(&mc::CopyHalfSample<W, H, Pos::Horz, 0>::run); break;
    case kHalfSampleHorizontal1: arm(&mc::CopyHalfSample<W, H, Pos::Horz, 1>::run); break;
    case kHalfSampleVertical0: arm(&mc::CopyHalfSample<W, H, Pos::Vert, 0>::run); break;
    case kHalfSampleVertical1: arm(&mc::CopyHalfSample<W, H, Pos::Vert, 1>::run); break;
    case kHalfSampleFourPoint0: arm(&mc::CopyHalfSample<W, H, Pos::Quad, 0>::run); break;
    case kHalfSampleFourPoint1: arm(&mc::CopyHalfSample<W, H, Pos::Quad, 1>::run); break;
    default: arm(&mc::CopyHalfSample<W, H, Pos::Full, 0>::run); break;  // entries 0 and 1
  }
  return StatusOk;
}

}  // namespace

}  // namespace zorvc

using namespace zorvc;

ZorStatus zoriCopy16x16HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t acc,
                                 int32_t rounding) {
  return copyHalfSample<16, 16>(pSrc, srcStep, pDst, dstStep, halfSampleEntry(acc, rounding));
}
ZorStatus zoriCopy16x8HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t acc,
                                int32_t rounding) {
  return copyHalfSample<16, 8>(pSrc, srcStep, pDst, dstStep, halfSampleEntry(acc, rounding));
}
ZorStatus zoriCopy8x8HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t acc,
                               int32_t rounding) {
  return copyHalfSample<8, 8>(pSrc, srcStep, pDst, dstStep, halfSampleEntry(acc, rounding));
}
ZorStatus zoriCopy8x4HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t acc,
                               int32_t rounding) {
  return copyHalfSample<8, 4>(pSrc, srcStep, pDst, dstStep, halfSampleEntry(acc, rounding));
}
ZorStatus zoriCopy16x16_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
  return copyHalfSample<16, 16>(pSrc, srcStep, pDst, dstStep, kHalfSampleCopy);
}
ZorStatus zoriCopy8x8_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
  return copyHalfSample<8, 8>(pSrc, srcStep, pDst, dstStep, kHalfSampleCopy);
}
