// Vector forms of the high-bit-depth residual kernels, inline so that the
// macroblock walks run them without a call: four 32-bit lanes, a row (or,
// after a transpose, a column) of a 4x4 block per register.
#pragma once
#include <immintrin.h>

#include "h264/reconstruct/high_kernels.h"
#include "h264/reconstruct/recon_simd.h"

namespace zorvc::high_simd {

using simd::load128;
using simd::store128;

struct Scaler {
  __m128i bias, right, left;
  explicit Scaler(const ScaleShifts& s)
      : bias(_mm_set1_epi32(s.bias)), right(_mm_cvtsi32_si128(s.rightShift)), left(_mm_cvtsi32_si128(s.leftShift)) {}
  // Four levels with their four scales.
  __m128i operator()(__m128i c, const int16_t* ls) const {
    const __m128i l = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ls)));
    return _mm_sll_epi32(_mm_sra_epi32(_mm_add_epi32(_mm_mullo_epi32(c, l), bias), right), left);
  }
};

// (h + 32) >> 6.
inline __m128i round6(__m128i h) { return _mm_srai_epi32(_mm_add_epi32(h, _mm_set1_epi32(32)), 6); }

// Four samples of a row plus four residuals by the add rule.
inline void addRow4(uint16_t* p, __m128i r, __m128i maxV, __m128i minR) {
  const __m128i pred = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  const __m128i rr = _mm_min_epi32(_mm_max_epi32(r, minR), maxV);
  const __m128i s = _mm_min_epi32(_mm_max_epi32(_mm_add_epi32(pred, rr), _mm_setzero_si128()), maxV);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi32(s, s));
}

template <Keep4x4 kKeep>
inline void scaleTransformAdd4x4(uint16_t* p, int32_t step, int32_t* c, const int16_t* ls, const int32_t* pDC,
                          const ScaleShifts& s, int32_t maxVal) {
  const Scaler scale(s);
  __m128i r0 = scale(load128(c), ls), r1 = scale(load128(c + 4), ls + 4);
  __m128i r2 = scale(load128(c + 8), ls + 8), r3 = scale(load128(c + 12), ls + 12);
  if (pDC) r0 = _mm_insert_epi32(r0, *pDC, 0);
  if (kKeep == Keep4x4::Scaled) {
    store128(c, r0);
    store128(c + 4, r1);
    store128(c + 8, r2);
    store128(c + 12, r3);
  }
  simd::transform4x4X32(r0, r1, r2, r3);
  if (kKeep == Keep4x4::Residual) {
    store128(c, r0);
    store128(c + 4, r1);
    store128(c + 8, r2);
    store128(c + 12, r3);
  }
  const __m128i maxV = _mm_set1_epi32(maxVal), minR = _mm_set1_epi32(-maxVal);
  addRow4(p, r0, maxV, minR);
  addRow4(p + step, r1, maxV, minR);
  addRow4(p + ptrdiff_t(2) * step, r2, maxV, minR);
  addRow4(p + ptrdiff_t(3) * step, r3, maxV, minR);
}

// Low 16 bits of each lane, sign-extended.
inline __m128i w16(__m128i x) { return _mm_srai_epi32(_mm_slli_epi32(x, 16), 16); }

// The 4-point butterfly with every sum wrapped to 16 bits; with `exact`,
// the four outputs keep their exact 32-bit sums and the rounding.
inline void pass4W16(__m128i& x0, __m128i& x1, __m128i& x2, __m128i& x3, bool exact) {
  const __m128i e0 = w16(_mm_add_epi32(x0, x2)), e1 = w16(_mm_sub_epi32(x0, x2));
  const __m128i e2 = w16(_mm_sub_epi32(_mm_srai_epi32(x1, 1), x3));
  const __m128i e3 = w16(_mm_add_epi32(x1, _mm_srai_epi32(x3, 1)));
  x0 = _mm_add_epi32(e0, e3);
  x1 = _mm_add_epi32(e1, e2);
  x2 = _mm_sub_epi32(e1, e2);
  x3 = _mm_sub_epi32(e0, e3);
  if (exact) {
    x0 = w16(round6(x0)), x1 = w16(round6(x1)), x2 = w16(round6(x2)), x3 = w16(round6(x3));
  } else {
    x0 = w16(x0), x1 = w16(x1), x2 = w16(x2), x3 = w16(x3);
  }
}

inline void narrowTransformAdd4x4(uint8_t* p, int32_t step, int16_t* c, const int16_t* ls, int16_t dc,
                                  ScaleShifts s) {
  const Scaler scale(s);
  const auto levels = [&](int i) {
    return w16(scale(_mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + 4 * i))), ls + 4 * i));
  };
  __m128i r0 = _mm_insert_epi32(levels(0), dc, 0), r1 = levels(1), r2 = levels(2), r3 = levels(3);
  simd::transpose4x4d(r0, r1, r2, r3);
  pass4W16(r0, r1, r2, r3, false);  // rows
  simd::transpose4x4d(r0, r1, r2, r3);
  pass4W16(r0, r1, r2, r3, true);  // columns
  const __m128i r01 = _mm_packs_epi32(r0, r1), r23 = _mm_packs_epi32(r2, r3);  // exact: 16-bit values
  store128(c, r01);
  store128(c + 8, r23);
  const __m128i lim = _mm_set1_epi16(256), nlim = _mm_set1_epi16(-256);
  const __m128i q01 = _mm_min_epi16(_mm_max_epi16(r01, nlim), lim), q23 = _mm_min_epi16(_mm_max_epi16(r23, nlim), lim);
  const __m128i p01 = _mm_unpacklo_epi32(simd::load32(p), simd::load32(p + step));
  const __m128i p23 = _mm_unpacklo_epi32(simd::load32(p + ptrdiff_t(2) * step), simd::load32(p + ptrdiff_t(3) * step));
  const __m128i sum = _mm_packus_epi16(_mm_add_epi16(_mm_cvtepu8_epi16(p01), q01),
                                       _mm_add_epi16(_mm_cvtepu8_epi16(p23), q23));
  simd::store32(p, sum);
  simd::store32(p + step, _mm_srli_si128(sum, 4));
  simd::store32(p + ptrdiff_t(2) * step, _mm_srli_si128(sum, 8));
  simd::store32(p + ptrdiff_t(3) * step, _mm_srli_si128(sum, 12));
}

inline void scaleTransformAdd8x8(uint16_t* p, int32_t step, int32_t* c, const int16_t* ls, ScaleShifts s,
                                 int32_t maxVal) {
  const Scaler scale(s);
  // v[2 r] = row r, columns 0-3; v[2 r + 1] = columns 4-7.
  __m128i v[16];
  for (int i = 0; i < 16; ++i) v[i] = scale(load128(c + 4 * i), ls + 4 * i);
  // Rows: transpose each 4x4 quarter so that register i holds position i of
  // four rows, run the butterfly, transpose back.
  for (int half = 0; half < 2; ++half) {
    __m128i* q = v + 8 * half;  // rows 4 half .. 4 half + 3
    __m128i d[8] = {q[0], q[2], q[4], q[6], q[1], q[3], q[5], q[7]};
    simd::transpose4x4d(d[0], d[1], d[2], d[3]);
    simd::transpose4x4d(d[4], d[5], d[6], d[7]);
    recon_simd::pass8<recon_simd::Wrap32Lanes>(d);
    simd::transpose4x4d(d[0], d[1], d[2], d[3]);
    simd::transpose4x4d(d[4], d[5], d[6], d[7]);
    q[0] = d[0], q[2] = d[1], q[4] = d[2], q[6] = d[3];
    q[1] = d[4], q[3] = d[5], q[5] = d[6], q[7] = d[7];
  }
  // Columns: register r is row r already.
  for (int half = 0; half < 2; ++half) {
    __m128i d[8];
    for (int r = 0; r < 8; ++r) d[r] = v[2 * r + half];
    recon_simd::pass8<recon_simd::Wrap32Lanes>(d);
    for (int r = 0; r < 8; ++r) v[2 * r + half] = round6(d[r]);
  }
  const __m128i maxV = _mm_set1_epi32(maxVal), minR = _mm_set1_epi32(-maxVal);
  for (int r = 0; r < 8; ++r) {
    store128(c + 8 * r, v[2 * r]);
    store128(c + 8 * r + 4, v[2 * r + 1]);
    uint16_t* row = p + ptrdiff_t(r) * step;
    addRow4(row, v[2 * r], maxV, minR);
    addRow4(row + 4, v[2 * r + 1], maxV, minR);
  }
}

}  // namespace zorvc::high_simd

namespace zorvc {

// The vector kernel set of the exports.
struct HighVectorKernels {
  static void add4x4(uint16_t* p, int32_t step, int32_t* c, const int16_t* ls, const int32_t* pDC, ScaleShifts s,
                     int32_t maxVal) {
    high_simd::scaleTransformAdd4x4<Keep4x4::Residual>(p, step, c, ls, pDC, s, maxVal);
  }
  static void keep4x4(uint16_t* p, int32_t step, int32_t* c, const int16_t* ls, ScaleShifts s, int32_t maxVal) {
    high_simd::scaleTransformAdd4x4<Keep4x4::Scaled>(p, step, c, ls, nullptr, s, maxVal);
  }
  static void add8x8(uint16_t* p, int32_t step, int32_t* c, const int16_t* ls, ScaleShifts s, int32_t maxVal) {
    high_simd::scaleTransformAdd8x8(p, step, c, ls, s, maxVal);
  }
  static void add4x4Narrow(uint8_t* p, int32_t step, int16_t* c, const int16_t* ls, int16_t dc, ScaleShifts s) {
    high_simd::narrowTransformAdd4x4(p, step, c, ls, dc, s);
  }
};

}  // namespace zorvc
