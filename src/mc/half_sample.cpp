// Half-sample block copies.
#include "mc/half_sample.h"

#include "core/checks.h"
#include "mc/rows.h"
#include "zorvc/mc.h"

namespace zorvc {

namespace {
inline ZorStatus copyHalfSample(const HalfSampleKernelTable& table, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                int32_t dstStep, int entry) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  table[entry](pSrc, srcStep, pDst, dstStep);
  return StatusOk;
}
}  // namespace

}  // namespace zorvc

using namespace zorvc;

ZorStatus zoriCopy16x16HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t acc,
                                 int32_t rounding) {
  return copyHalfSample(ownzoriCopyHalfSample16x16_8u_C1R, pSrc, srcStep, pDst, dstStep,
                        halfSampleEntry(acc, rounding));
}
ZorStatus zoriCopy16x8HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t acc,
                                int32_t rounding) {
  return copyHalfSample(ownzoriCopyHalfSample16x8_8u_C1R, pSrc, srcStep, pDst, dstStep, halfSampleEntry(acc, rounding));
}
ZorStatus zoriCopy8x8HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t acc,
                               int32_t rounding) {
  return copyHalfSample(ownzoriCopyHalfSample8x8_8u_C1R, pSrc, srcStep, pDst, dstStep, halfSampleEntry(acc, rounding));
}
ZorStatus zoriCopy8x4HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t acc,
                               int32_t rounding) {
  return copyHalfSample(ownzoriCopyHalfSample8x4_8u_C1R, pSrc, srcStep, pDst, dstStep, halfSampleEntry(acc, rounding));
}
ZorStatus zoriCopy16x16_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
  return copyHalfSample(ownzoriCopyHalfSample16x16_8u_C1R, pSrc, srcStep, pDst, dstStep, kHalfSampleCopy);
}
ZorStatus zoriCopy8x8_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
  return copyHalfSample(ownzoriCopyHalfSample8x8_8u_C1R, pSrc, srcStep, pDst, dstStep, kHalfSampleCopy);
}
