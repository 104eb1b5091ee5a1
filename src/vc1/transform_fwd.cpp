// Forward transforms: the inverse basis scaled to 16-bit integers, with
// wrapping 32-bit sums and saturated 16-bit results.
#include "core/arith.h"
#include "core/checks.h"
#include "vc1/transform.h"
#include "zorvc/vc1.h"

namespace zorvc::vc1 {

namespace {

// Each row is the inverse basis row times 2^20 over that row's sum of squares: 17 x 2^20 / 1156
// gives 15420, and 22 x 2^20 / 1168 gives 19751. Changing the inverse basis means recomputing this
// table.
constexpr int16_t kF4[4][4] = {
    {15420, 15420, 15420, 15420}, {19751, 8978, -8978, -19751}, {15420, -15420, -15420, 15420}, {8978, -19751, 19751, -8978}};
// Same scaling with 2^21 in place of 2^20: 12 x 2^21 / 1152 gives 21845.
constexpr int16_t kF8[8][8] = {
    {21845, 21845, 21845, 21845, 21845, 21845, 21845, 21845},
    {29026, 27212, 16327, 7257, -7257, -16327, -27212, -29026},
    {28728, 10773, -10773, -28728, -28728, -10773, 10773, 28728},
    {27212, -7257, -29026, -16327, 16327, 29026, 7257, -27212},
    {21845, -21845, -21845, 21845, 21845, -21845, -21845, 21845},
    {16327, -29026, 7257, 27212, -27212, -7257, 29026, -16327},
    {10773, -28728, 28728, -10773, -10773, 28728, -28728, 10773},
    {7257, -16327, 27212, -29026, 29026, -27212, 16327, -7257}};

template <int N>
constexpr int16_t fwd(int k, int j) {
  if constexpr (N == 4)
    return kF4[k][j];
  else
    return kF8[k][j];
}
// Rounding and shift of the row pass (by width) and the column pass (by height).
template <int W>
constexpr int kRowShift = W == 4 ? 11 : 12;
// For every size the two passes leave a total factor of 2^10, which the inverse's shifts by 3 and
// 7 take back. A flat 4x4 block of 100 becomes 3012 after the rows and a DC of 354 after the
// columns, and the inverse returns 100.
template <int H>
constexpr int kColShift = H == 4 ? 19 : 20;

// Pairs of the transposed matrix: the row pass sums over a row's samples.
template <int N>
constexpr PairTable<N> kFwdPairs = makePairs<N>([](int j, int k) { return fwd<N>(k, j); });

// The low half goes through uint16_t so that a negative a does not fill b's half with sign bits: a
// = -1, b = 2 gives 0x0002FFFF.
inline __m128i pairs(int16_t a, int16_t b) { return _mm_set1_epi32(int32_t(uint16_t(a)) | (int32_t(b) << 16)); }

}  // namespace

template <int W, int H>
void ownzoriTransformFwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep) {
  // All source rows are reduced into y before the first store, which is what lets the in-place
  // entry points pass one buffer as source and destination.
  __m128i y[H];
  const __m128i r1 = _mm_set1_epi32(1 << (kRowShift<W> - 1));
#pragma GCC unroll 8
  for (int r = 0; r < H; ++r) {
    // For W = 4 hi is never added to; the rounding term alone shifts down to 0, so the upper four
    // lanes of y[r] are zero.
    __m128i lo = r1, hi = r1;
    rowTimesMatrix<W>(loadRow<W>(bytesAt(pSrc, srcStep, r)), kFwdPairs<W>, lo, hi);
    y[r] = _mm_packs_epi32(_mm_srai_epi32(lo, kRowShift<W>), _mm_srai_epi32(hi, kRowShift<W>));
  }
  const __m128i r2 = _mm_set1_epi32(1 << (kColShift<H> - 1));
#pragma GCC unroll 8
  for (int k = 0; k < H; ++k) {
    __m128i lo = r2, hi = r2;
    for (int i = 0; i < H; i += 2) {
      const __m128i f = pairs(fwd<H>(k, i), fwd<H>(k, i + 1));
      // Interleaving two rows puts vertically adjacent samples side by side, so one multiply-add
      // yields two terms of the column sum for four columns at once.
      lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(y[i], y[i + 1]), f));
      if constexpr (W == 8) hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(y[i], y[i + 1]), f));
    }
    storeRow<W>(bytesAt(pDst, dstStep, k),
                _mm_packs_epi32(_mm_srai_epi32(lo, kColShift<H>), _mm_srai_epi32(hi, kColShift<H>)));
  }
}

namespace ref {
// Scalar form of the same two passes. The wrapping helpers mirror the modulo 2^32 vector adds: a
// flat 8-wide row of 12289 already sums past the 32-bit range, which would be undefined in plain
// int arithmetic.
template <int W, int H>
void ownzoriTransformFwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep) {
  int16_t y[H][W];
  for (int r = 0; r < H; ++r)
    for (int k = 0; k < W; ++k) {
      int32_t s = 1 << (kRowShift<W> - 1);
      for (int j = 0; j < W; ++j) s = addw32(s, mulw32(load16(pSrc, srcStep, r, j), fwd<W>(k, j)));
      y[r][k] = sat16(s >> kRowShift<W>);
    }
  for (int c = 0; c < W; ++c)
    for (int k = 0; k < H; ++k) {
      int32_t z = 1 << (kColShift<H> - 1);
      for (int i = 0; i < H; ++i) z = addw32(z, mulw32(y[i][c], fwd<H>(k, i)));
      store16(pDst, dstStep, k, c, sat16(z >> kColShift<H>));
    }
}
}  // namespace ref

// The header only declares the templates, so other units can link to just the sizes instantiated
// here.
#define ZORVC_FWD_SIZE(W, H)                                                                          \
  template void ownzoriTransformFwd_VC1_16s_C1R<W, H>(const int16_t*, int32_t, int16_t*, int32_t);   \
  template void ref::ownzoriTransformFwd_VC1_16s_C1R<W, H>(const int16_t*, int32_t, int16_t*, int32_t);
ZORVC_FWD_SIZE(4, 4)
ZORVC_FWD_SIZE(4, 8)
ZORVC_FWD_SIZE(8, 4)
ZORVC_FWD_SIZE(8, 8)

namespace {
template <int W, int H>
ZorStatus forward(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep) {
  // Only null pointers are rejected; steps are used as given, and saturation is not reported.
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  ownzoriTransformFwd_VC1_16s_C1R<W, H>(pSrc, srcStep, pDst, dstStep);
  return StatusOk;
}
}  // namespace

}  // namespace zorvc::vc1

using zorvc::vc1::forward;

ZorStatus zoriTransform4x4Fwd_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step) {
  return forward<4, 4>(pSrcDst, step, pSrcDst, step);
}
ZorStatus zoriTransform4x4Fwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep) {
  return forward<4, 4>(pSrc, srcStep, pDst, dstStep);
}
// The first number in the name is the width: four columns, eight rows.
ZorStatus zoriTransform4x8Fwd_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step) {
  return forward<4, 8>(pSrcDst, step, pSrcDst, step);
}
ZorStatus zoriTransform4x8Fwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep) {
  return forward<4, 8>(pSrc, srcStep, pDst, dstStep);
}
ZorStatus zoriTransform8x4Fwd_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step) {
  return forward<8, 4>(pSrcDst, step, pSrcDst, step);
}
ZorStatus zoriTransform8x4Fwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep) {
  return forward<8, 4>(pSrc, srcStep, pDst, dstStep);
}
ZorStatus zoriTransform8x8Fwd_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step) {
  return forward<8, 8>(pSrcDst, step, pSrcDst, step);
}
ZorStatus zoriTransform8x8Fwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep) {
  return forward<8, 8>(pSrc, srcStep, pDst, dstStep);
}
