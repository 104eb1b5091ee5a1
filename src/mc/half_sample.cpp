// Half-sample block copies.
#include "mc/half_sample.h"

#include "core/checks.h"
#include "mc/rows.h"
#include "zorvc/mc.h"

namespace zorvc {
namespace {

using mc::Pos;

template <int W, int Hgt, Pos P, int R>
struct CopyHalfSample {
  static void run(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
    mc::simd::Predictor<W, 1, P, R> pr(pSrc, srcStep);
    for (int y = 0; y < Hgt; ++y) mc::simd::store<W>(mc::rowAt(pDst, dstStep, y), pr.row(y));
  }
};

template <int W, int Hgt, Pos P, int R>
struct CopyHalfSampleRef {
  static void run(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
    for (int y = 0; y < Hgt; ++y)
      for (int x = 0; x < W; ++x) mc::rowAt(pDst, dstStep, y)[x] = uint8_t(mc::plain::predict<P>(pSrc, srcStep, 1, y, x, R));
  }
};

}  // namespace

constexpr HalfSampleKernelTable ownzoriCopyHalfSample16x16_8u_C1R = mc::halfSampleTable<CopyHalfSample, 16, 16>();
constexpr HalfSampleKernelTable ownzoriCopyHalfSample16x8_8u_C1R = mc::halfSampleTable<CopyHalfSample, 16, 8>();
constexpr HalfSampleKernelTable ownzoriCopyHalfSample8x8_8u_C1R = mc::halfSampleTable<CopyHalfSample, 8, 8>();
constexpr HalfSampleKernelTable ownzoriCopyHalfSample8x4_8u_C1R = mc::halfSampleTable<CopyHalfSample, 8, 4>();

namespace ref {
constexpr HalfSampleKernelTable ownzoriCopyHalfSample16x16_8u_C1R = mc::halfSampleTable<CopyHalfSampleRef, 16, 16>();
constexpr HalfSampleKernelTable ownzoriCopyHalfSample16x8_8u_C1R = mc::halfSampleTable<CopyHalfSampleRef, 16, 8>();
constexpr HalfSampleKernelTable ownzoriCopyHalfSample8x8_8u_C1R = mc::halfSampleTable<CopyHalfSampleRef, 8, 8>();
constexpr HalfSampleKernelTable ownzoriCopyHalfSample8x4_8u_C1R = mc::halfSampleTable<CopyHalfSampleRef, 8, 4>();
}  // namespace ref

namespace {
inline ZorStatus copyHalfSample(const HalfSampleKernelTable& table, const uint8_t* pSrc, int32_t srcStep,
                                uint8_t* pDst, int32_t dstStep, int entry) {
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
  return copyHalfSample(ownzoriCopyHalfSample16x8_8u_C1R, pSrc, srcStep, pDst, dstStep,
                        halfSampleEntry(acc, rounding));
}
ZorStatus zoriCopy8x8HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t acc,
                               int32_t rounding) {
  return copyHalfSample(ownzoriCopyHalfSample8x8_8u_C1R, pSrc, srcStep, pDst, dstStep,
                        halfSampleEntry(acc, rounding));
}
ZorStatus zoriCopy8x4HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t acc,
                               int32_t rounding) {
  return copyHalfSample(ownzoriCopyHalfSample8x4_8u_C1R, pSrc, srcStep, pDst, dstStep,
                        halfSampleEntry(acc, rounding));
}
ZorStatus zoriCopy16x16_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
  return copyHalfSample(ownzoriCopyHalfSample16x16_8u_C1R, pSrc, srcStep, pDst, dstStep, kHalfSampleCopy);
}
ZorStatus zoriCopy8x8_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
  return copyHalfSample(ownzoriCopyHalfSample8x8_8u_C1R, pSrc, srcStep, pDst, dstStep, kHalfSampleCopy);
}
