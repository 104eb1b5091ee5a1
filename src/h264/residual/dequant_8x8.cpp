// 8x8 dequantisation and inverse transform with add.
#include "core/simd_transpose.h"
#include "core/arith.h"
#include "core/checks.h"
#include "h264/residual/dequant_kernels.h"
#include "h264/residual/dequant_simd.h"
#include "h264/residual/idct8_simd.h"
#include "zorvc/h264_residual.h"

namespace zorvc {

using namespace simd;

void ownzoriQuantLuma8x8Inv_H264_16s(int16_t* pSrcDst, uint32_t qpPer, const int16_t* pLevelScale) {
  const __m128i cntUp = _mm_cvtsi32_si128(int(qpPer) - 6);
  const __m128i bias = _mm_set1_epi32(qpPer < 6 ? 1 << (5 - qpPer) : 0);
  const __m128i cntDown = _mm_cvtsi32_si128(6 - int(qpPer));
  for (int i = 0; i < 64; i += 8) {
    const __m128i c = load128(pSrcDst + i), ls = load128(pLevelScale + i);
    const __m128i lo = _mm_mullo_epi16(c, ls);
    __m128i v;
    if (qpPer >= 6) {
      v = _mm_sll_epi16(lo, cntUp);
    } else {
      const __m128i hi = _mm_mulhi_epi16(c, ls);
      v = _mm_packs_epi32(_mm_sra_epi32(_mm_add_epi32(_mm_unpacklo_epi16(lo, hi), bias), cntDown),
                          _mm_sra_epi32(_mm_add_epi32(_mm_unpackhi_epi16(lo, hi), bias), cntDown));
    }
    store128(pSrcDst + i, v);
  }
}

void ownzoriQuantInvLuma8x8_H264_32s(int32_t* pSrcDst, uint32_t qpPer, const int16_t* pLevelScale) {
  const __m128i cntUp = _mm_cvtsi32_si128(int(qpPer) - 6);
  const __m128i bias = _mm_set1_epi32(qpPer < 6 ? 1 << (5 - qpPer) : 0);
  const __m128i cntDown = _mm_cvtsi32_si128(6 - int(qpPer));
  for (int i = 0; i < 64; i += 4) {
    // Levels saturate to 16 bits first; the product then fits 32 bits.
    const __m128i c = load128(pSrcDst + i);
    const __m128i c16 = _mm_cvtepi16_epi32(_mm_packs_epi32(c, c));
    const __m128i p = _mm_mullo_epi32(c16, _mm_cvtepi16_epi32(load64(pLevelScale + i)));
    store128(pSrcDst + i, qpPer >= 6 ? _mm_sll_epi32(p, cntUp) : _mm_sra_epi32(_mm_add_epi32(p, bias), cntDown));
  }
}

namespace {

struct WrapOps32 {
  static __m128i add(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
  static __m128i sub(__m128i a, __m128i b) { return _mm_sub_epi32(a, b); }
  static __m128i half(__m128i a) { return _mm_srai_epi32(a, 1); }
  static __m128i quarter(__m128i a) { return _mm_srai_epi32(a, 2); }
};

// Rows whose weighted sum W is at most this have row-pass results of at
// most W + 15/8 <= 4095 in magnitude (see weightedWithinPass8), inside the
// column pass's exact bound: one test then serves both passes.
inline constexpr uint16_t kBothPassesLimit = 4093;

// Adds the rows of sums r (before the final rounding) to the prediction.
[[gnu::always_inline]] inline void addSums8x8(const uint8_t* pPred, int32_t predStep, const __m128i* r, uint8_t* pDst,
                                              int32_t dstStep) {
  __m128i out[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i)
    out[i] = _mm_add_epi16(_mm_cvtepu8_epi16(load64(pPred + ptrdiff_t(predStep) * i)), round6Exact(r[i]));
#pragma GCC unroll 4
  for (int i = 0; i < 8; i += 2) {
    const __m128i s = _mm_packus_epi16(out[i], out[i + 1]);
    store64(pDst + ptrdiff_t(dstStep) * i, s);
    _mm_storeh_pd(reinterpret_cast<double*>(pDst + ptrdiff_t(dstStep) * (i + 1)), _mm_castsi128_pd(s));
  }
}

// The general form of a fully coded block: each pass takes the plain 16-bit
// sums when its inputs keep every sum inside 16 bits (saturation cannot act
// then), else the saturating ones.
[[gnu::noinline]] void transformGeneralAdd8x8(const uint8_t* pPred, int32_t predStep, const int16_t* pCoeffs,
                                              uint8_t* pDst, int32_t dstStep) {
  __m128i r[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) r[i] = load128(pCoeffs + 8 * i);
  transpose8x8Epi16(r);
  if (allWithinPass8Limit<8>(r))
    pass8Exact(r);
  else
    pass8Grouped<Sat16Ops>(r);
  transpose8x8Epi16(r);
  if (allWithinPass8Limit<8>(r))
    pass8Exact(r);
  else
    pass8Grouped<Sat16Ops>(r);
  addSums8x8(pPred, predStep, r, pDst, dstStep);
}

// The kernel, inline in the export too (no call within the call).
[[gnu::always_inline]] inline void transformLuma8x8InvAddPred(const uint8_t* pPred, int32_t predStep,
                                                              const int16_t* pCoeffs, uint8_t* pDst, int32_t dstStep) {
  __m128i r[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) r[i] = load128(pCoeffs + 8 * i);
  // Many blocks have only their first two or four rows coded: those take
  // shorter forms, with the plain form's saturating sums (no bound tests,
  // which cost more there than they save).
  const auto satPass = [](__m128i* v) { pass8Grouped<Sat16Ops>(v); };
  if (coeffRowsZeroFrom<4>(pCoeffs)) {
    if (coeffRowsZeroFrom<2>(pCoeffs)) {
      if (coeffColumnsZeroFrom2(pCoeffs))
        transform8x8RowsSat<2, decltype(satPass), 2>(r, r, satPass);
      else
        transform8x8RowsSat<2>(r, r, satPass);
    } else if (coeffColumnsZeroFrom4<4>(pCoeffs)) {
      transform8x8RowsSat<4, decltype(satPass), 4>(r, r, satPass);
    } else {
      transform8x8RowsSat<4>(r, r, satPass);
    }
  } else {
    // Both passes in plain 16-bit sums under one bound test of the row
    // pass's inputs, read only before the stores (nothing waits for it); a
    // block beyond the bound is done again by the general form.
    transpose8x8Epi16(r);
    const bool both = weightedWithinPass8<8, kBothPassesLimit>(r);
    pass8Exact(r);
    transpose8x8Epi16(r);
    pass8Exact(r);
    if (!both) [[unlikely]] {
      transformGeneralAdd8x8(pPred, predStep, pCoeffs, pDst, dstStep);
      return;
    }
  }
  addSums8x8(pPred, predStep, r, pDst, dstStep);
}

}  // namespace

void ownzoriTransformLuma8x8InvAddPred_H264_16s8u(const uint8_t* pPred, int32_t predStep, const int16_t* pCoeffs,
                                                  uint8_t* pDst, int32_t dstStep) {
  transformLuma8x8InvAddPred(pPred, predStep, pCoeffs, pDst, dstStep);
}

namespace {

// The 16-bit form of the high-bit-depth 8x8 transform: pass inputs within
// the weighted bound (a large DC with small other levels passes it) give the
// 32-bit results in 16-bit lanes. Returns false, having written nothing,
// when a bound fails.
bool transformInvAddPred8x8Exact16(const uint16_t* pPred, int32_t predStep, int32_t* pCoeffs, uint16_t* pDst,
                                   int32_t dstStep, int32_t maxSample) {
  __m128i r[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i)  // values beyond 16 bits saturate, and fail the bound
    r[i] = _mm_packs_epi32(load128(pCoeffs + 8 * i), load128(pCoeffs + 8 * i + 4));
  // Blocks with only their first two or four rows coded take shorter forms
  // (a bound they miss is missed by the full form too).
  if (rowsZeroFrom<4>(r)) {
    if (!(rowsZeroFrom<2>(r) ? transform8x8RowsExact<2, true>(r, r) : transform8x8RowsExact<4, true>(r, r)))
      return false;
  } else {
    transpose8x8Epi16(r);
    if (!weightedWithinPass8(r)) return false;
    pass8Exact(r);
    transpose8x8Epi16(r);
    if (!weightedWithinPass8(r)) return false;
    pass8Exact(r);
  }
  const __m128i flip = _mm_set1_epi16(int16_t(0x8000)), maxv = _mm_set1_epi16(int16_t(maxSample));
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) {
    const __m128i sign = _mm_srai_epi16(r[i], 15);
    store128(pCoeffs + 8 * i, _mm_unpacklo_epi16(r[i], sign));
    store128(pCoeffs + 8 * i + 4, _mm_unpackhi_epi16(r[i], sign));
    // Prediction + residual clamped to 0..65535 as a signed sum around
    // 32768, then to the sample maximum.
    const __m128i p = _mm_xor_si128(load128(byteOffset(pPred, ptrdiff_t(predStep) * i)), flip);
    const __m128i sum = _mm_xor_si128(_mm_adds_epi16(p, round6Exact(r[i])), flip);
    store128(byteOffset(pDst, ptrdiff_t(dstStep) * i), _mm_min_epu16(sum, maxv));
  }
  return true;
}

}  // namespace

void ownzoriTransformInvAddPredLuma8x8_H264_32s16u(const uint16_t* pPred, int32_t predStep, int32_t* pCoeffs,
                                                   uint16_t* pDst, int32_t dstStep, int32_t maxSample) {
  if (transformInvAddPred8x8Exact16(pPred, predStep, pCoeffs, pDst, dstStep, maxSample)) return;
  // Horizontal pass on two halves of four rows; the columns it gives go to
  // t (t[8k + i]: value k of row i) so that no more than one half is live.
  alignas(16) int32_t t[64];
#pragma GCC unroll 2
  for (int half = 0; half < 2; ++half) {
    __m128i d[8];
#pragma GCC unroll 2
    for (int q = 0; q < 2; ++q) {
      __m128i* c = d + 4 * q;
#pragma GCC unroll 4
      for (int i = 0; i < 4; ++i) c[i] = load128(pCoeffs + 8 * (4 * half + i) + 4 * q);
      transpose4x4d(c[0], c[1], c[2], c[3]);
    }
    pass8Grouped<WrapOps32>(d);
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) store128(t + 8 * k + 4 * half, d[k]);
  }
  const __m128i k32 = _mm_set1_epi32(32), maxv = _mm_set1_epi16(int16_t(maxSample));
  __m128i left[8];  // the sums of columns 0-3, packed with 4-7
#pragma GCC unroll 2
  for (int q = 0; q < 2; ++q) {  // columns 4q..4q+3
    __m128i d[8];
#pragma GCC unroll 2
    for (int half = 0; half < 2; ++half) {
      __m128i* c = d + 4 * half;
#pragma GCC unroll 4
      for (int m = 0; m < 4; ++m) c[m] = load128(t + 8 * (4 * q + m) + 4 * half);
      transpose4x4d(c[0], c[1], c[2], c[3]);  // rows 4 * half .. + 3
    }
    pass8Grouped<WrapOps32>(d);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
      store128(pCoeffs + 8 * i + 4 * q, d[i]);
      const __m128i res = _mm_srai_epi32(_mm_add_epi32(d[i], k32), 6);
      const __m128i p = _mm_cvtepu16_epi32(load64(byteOffset(pPred, ptrdiff_t(predStep) * i) + 4 * q));
      // The unsigned pack clamps the sums to 0..65535, the minimum to the
      // sample maximum.
      const __m128i sum = _mm_add_epi32(p, res);
      if (q == 0)
        left[i] = sum;
      else
        store128(byteOffset(pDst, ptrdiff_t(dstStep) * i), _mm_min_epu16(_mm_packus_epi32(left[i], sum), maxv));
    }
  }
}

}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZORVC_API ZorStatus zoriQuantLuma8x8Inv_H264_16s_C1I(int16_t* pSrcDst, uint32_t qpPer, const int16_t* pLevelScale) {
  ZORVC_TRY(checkNotNull(pSrcDst, pLevelScale));
  if (qpPer > 8) return StatusBadQuantiser;
  ownzoriQuantLuma8x8Inv_H264_16s(pSrcDst, qpPer, pLevelScale);
  return StatusOk;
}

ZORVC_API ZorStatus zoriQuantInvLuma8x8_H264_32s_C1I(int32_t* pSrcDst, uint32_t qpPer, const int16_t* pLevelScale) {
  ZORVC_TRY(checkNotNull(pSrcDst, pLevelScale));
  if (qpPer > 14) return StatusBadQuantiser;
  ownzoriQuantInvLuma8x8_H264_32s(pSrcDst, qpPer, pLevelScale);
  return StatusOk;
}

ZORVC_API ZorStatus zoriTransformLuma8x8InvAddPred_H264_16s8u_C1R(const uint8_t* pPred, int32_t predStep,
                                                                  const int16_t* pCoeffs, uint8_t* pDst,
                                                                  int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pPred, pCoeffs, pDst));
  transformLuma8x8InvAddPred(pPred, predStep, pCoeffs, pDst, dstStep);
  return StatusOk;
}

ZORVC_API ZorStatus zoriTransformInvAddPredLuma8x8_H264_32s16u_C1R(const uint16_t* pPred, int32_t predStep,
                                                                   int32_t* pCoeffs, uint16_t* pDst, int32_t dstStep,
                                                                   int32_t bitDepth) {
  ZORVC_TRY(checkNotNull(pPred, pCoeffs, pDst));
  // The depth is not checked; clamping the exponent keeps the shift defined.
  const int32_t depth = bitDepth < 1 ? 1 : (bitDepth > 16 ? 16 : bitDepth);
  ownzoriTransformInvAddPredLuma8x8_H264_32s16u(pPred, predStep, pCoeffs, pDst, dstStep, (1 << depth) - 1);
  return StatusOk;
}

}  // extern "C"
