// Half-sample block copies.
#include "mc/half_sample.h"

#include "core/checks.h"
#include "mc/rows.h"
#include "zorvc/mc.h"

namespace zorvc {

namespace {

// The members of the size's table, inlined and chosen by the same entry: no
// call where the export fixes the size.
template <int W, int H>
[[gnu::always_inline]] inline ZorStatus copyHalfSample(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                       int32_t dstStep, int entry) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  // The entry is resolved by bit tests rather than by a table lookup. When the caller passes a
  // constant entry, the tests can fold away and leave a single copy loop.
  mc::runHalfSampleEntry<mc::CopyHalfSample, W, H>(entry, pSrc, srcStep, pDst, dstStep);
  return StatusOk;
}

}  // namespace

}  // namespace zorvc

using namespace zorvc;

// Only the low two bits of acc and the low bit of rounding count, so no value is rejected. For
// example, acc 2 with rounding 1 gives entry 5, vertical with halves rounded down, which also
// reads row 16 of the source.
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
// The fixed copy entry reads just the 16x16 block, with no extra row or column, unlike the
// half-sample positions.
ZorStatus zoriCopy16x16_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
  return copyHalfSample<16, 16>(pSrc, srcStep, pDst, dstStep, kHalfSampleCopy);
}
ZorStatus zoriCopy8x8_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
  return copyHalfSample<8, 8>(pSrc, srcStep, pDst, dstStep, kHalfSampleCopy);
}
