// The flat (no scaling matrix) dequantisation of the single-block 4x4
// kernels, indexed by QP directly. With the flat weight 16 the scaled rule
// (c * 16 v + 2^(3 - qp/6)) >> (4 - qp/6), or (c * 16 v) << (qp/6 - 4), is
// exactly c * (v << qp/6) at every QP, so one factor per position serves:
// 16-bit up to QP 51, 32-bit for the high-bit-depth QPs.
#pragma once
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "h264/residual/dequant_simd.h"
#include "h264/residual/h264_tables.h"

namespace zorvc {

// Flat factor of QP q (0..87) at raster position p.
constexpr int32_t flatFactor4x4(int q, int p) { return kNormAdjust4x4[q % 6][kPosClass4x4[p]] << (q / 6); }

// Per QP 0..51: the factors of rows 0 and 1 (rows 2 and 3 repeat them) in
// the lanes of a pairwise multiply-add, the even columns with zeros between
// them, then the odd columns: each 32-bit lane is one exact product.
struct FlatMaddFactors {
  alignas(16) int16_t even[8];
  int16_t odd[8];
};
alignas(32) inline constexpr auto FlatMaddFactors4x4Table = [] {
  std::array<FlatMaddFactors, 52> t{};
  for (int q = 0; q < 52; ++q)
    for (int p = 0; p < 8; ++p) {
      t[q].even[p] = p % 2 == 0 ? int16_t(flatFactor4x4(q, p)) : int16_t(0);
      t[q].odd[p] = p % 2 == 1 ? int16_t(flatFactor4x4(q, p)) : int16_t(0);
    }
  return t;
}();

// High bit depths: the 32-bit factors of rows 0 and 1 for QP 0..87.
struct alignas(16) FlatFactors32 {
  int32_t row[8];
};
inline constexpr auto FlatFactors4x4Table32 = [] {
  std::array<FlatFactors32, 88> t{};
  for (int q = 0; q < 88; ++q)
    for (int p = 0; p < 8; ++p) t[q].row[p] = flatFactor4x4(q, p);
  return t;
}();

// (1 << bitDepth) - 1 in eight 16-bit lanes, by bit depth 0..16.
alignas(16) inline constexpr auto SampleMax16Table = [] {
  std::array<std::array<uint16_t, 8>, 17> t{};
  for (int b = 0; b <= 16; ++b)
    for (int j = 0; j < 8; ++j) t[b][j] = uint16_t((1u << b) - 1);
  return t;
}();

namespace simd {

// Flat dequantisation of a block at QP qp (0..51), each product saturated to
// 16 bits, the even and odd columns apart: [x00 x02 x10 x12 x20 x22 x30
// x32], [x01 x03 x11 x13 x21 x23 x31 x33] (exact products in 32-bit lanes,
// packed with saturation).
inline void dequantFlatSatEvenOdd4x4(const int16_t* c, uint32_t qp, __m128i& e, __m128i& o) {
  const FlatMaddFactors& t = FlatMaddFactors4x4Table[qp];
  const __m128i even = load128(t.even), odd = load128(t.odd);
  const __m128i c01 = load128(c), c23 = load128(c + 8);
  e = _mm_packs_epi32(_mm_madd_epi16(c01, even), _mm_madd_epi16(c23, even));
  o = _mm_packs_epi32(_mm_madd_epi16(c01, odd), _mm_madd_epi16(c23, odd));
}

// Rows [r0|r1], [r2|r3] of a block as its even and odd columns, laid out
// as dequantFlatSatEvenOdd4x4 gives them.
inline void splitEvenOdd4x4(__m128i& a, __m128i& b) {
  const __m128i split = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
  const __m128i s01 = _mm_shuffle_epi8(a, split), s23 = _mm_shuffle_epi8(b, split);
  a = _mm_unpacklo_epi64(s01, s23);
  b = _mm_unpackhi_epi64(s01, s23);
}

// Saturating horizontal pass of the even and odd columns as the
// dequantisation gives them; returns the rows of its output as [h0|h1],
// [h2|h3]. Each row's pair of columns sits in two neighbouring lanes, so the
// first butterflies need only a swap of the pair, and the second ones meet
// the even and odd halves lane by lane. Its sums are those of the row-order
// form, term for term.
inline void rowPass4x4S16EvenOdd(__m128i& e, __m128i& o) {
  const __m128i swap = _mm_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
  const __m128i es = _mm_shuffle_epi8(e, swap);                          // [x2 x0] in each row
  const __m128i osHalf = _mm_srai_epi16(_mm_shuffle_epi8(o, swap), 1);   // [x3>>1 x1>>1]
  const __m128i p = _mm_blend_epi16(_mm_adds_epi16(e, es), _mm_subs_epi16(es, e), 0xAA);            // [e0 e1]
  const __m128i q = _mm_blend_epi16(_mm_adds_epi16(o, osHalf), _mm_subs_epi16(osHalf, o), 0xAA);    // [e3 e2]
  const __m128i h01 = _mm_adds_epi16(p, q);                              // [h0 h1]
  const __m128i h23 = _mm_shuffle_epi8(_mm_subs_epi16(p, q), swap);      // [h2 h3]
  e = _mm_unpacklo_epi32(h01, h23);                                      // rows 0, 1
  o = _mm_unpackhi_epi32(h01, h23);                                      // rows 2, 3
}

// Saturating vertical pass with rounding of the rows [h0|h1], [h2|h3];
// returns the residual rows as [r0|r1], [r3|r2].
inline void columnPass4x4S16(__m128i& a, __m128i& b) {
  __m128i y01, y32;
  pass4W16<Sat16Ops>(a, b, _mm_set1_epi16(32), y01, y32);
  a = _mm_srai_epi16(y01, 6);
  b = _mm_srai_epi16(y32, 6);
}

// 32-bit 4x4 transform of rows a..d, in place, before the final shift
// (wrap-around sums).
inline void transform4x4X32Sums(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
  transpose4x4d(a, b, c, d);
  pass4X32(a, b, c, d);
  transpose4x4d(a, b, c, d);
  pass4X32(a, b, c, d);
}

// Residual rows [z0|z1], [z3|z2] stored in raster order (the swap is off
// the path to the prediction).
inline void storeResidualSwapped(int16_t* c, __m128i z01, __m128i z32) {
  store128(c, z01);
  store128(c + 8, _mm_shuffle_epi32(z32, 0x4E));
}

}  // namespace simd
}  // namespace zorvc
