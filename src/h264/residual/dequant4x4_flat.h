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

// Per QP 0..51: the 16-bit factors of rows 0 and 1 (rows 2 and 3 repeat
// them), then the largest |level| whose product with each stays within
// -32767..32767.
struct FlatFactorsLimits {
  alignas(16) int16_t factor[8];
  uint16_t limit[8];
};
alignas(32) inline constexpr auto FlatFactorsLimits4x4Table = [] {
  std::array<FlatFactorsLimits, 52> t{};
  for (int q = 0; q < 52; ++q)
    for (int p = 0; p < 8; ++p) {
      t[q].factor[p] = int16_t(flatFactor4x4(q, p));
      t[q].limit[p] = uint16_t(32767 / flatFactor4x4(q, p));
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

// Flat dequantisation of a block's rows [r0|r1], [r2|r3] at QP qp (0..51),
// each product saturated to 16 bits. The low product is the saturated one
// whenever every |level| is within the position's limit (one test for both
// halves); otherwise the products are packed with saturation.
inline void dequantFlatSat4x4(const int16_t* c, uint32_t qp, __m128i& d01, __m128i& d23) {
  const FlatFactorsLimits& t = FlatFactorsLimits4x4Table[qp];
  const __m128i f = load128(t.factor);
  const __m128i c01 = load128(c), c23 = load128(c + 8);
  const __m128i over = _mm_subs_epu16(_mm_max_epu16(_mm_abs_epi16(c01), _mm_abs_epi16(c23)), load128(t.limit));
  d01 = _mm_mullo_epi16(c01, f);
  d23 = _mm_mullo_epi16(c23, f);
  if (!_mm_testz_si128(over, over)) [[unlikely]] {
    const __m128i h01 = _mm_mulhi_epi16(c01, f), h23 = _mm_mulhi_epi16(c23, f);
    d01 = _mm_packs_epi32(_mm_unpacklo_epi16(d01, h01), _mm_unpackhi_epi16(d01, h01));
    d23 = _mm_packs_epi32(_mm_unpacklo_epi16(d23, h23), _mm_unpackhi_epi16(d23, h23));
  }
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
