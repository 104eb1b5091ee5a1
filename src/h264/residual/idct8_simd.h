// 8x8 inverse-transform building blocks shared by the 8-bit kernels.
#pragma once
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "core/simd_transpose.h"
#include "h264/residual/dequant_simd.h"

namespace zorvc::simd {

// Every lane of x[0..N-1] within [-4096, 4095] (kExactPass8Limit): x + 4096
// then lies in [0, 8191], so no bit above the 13th is set in any lane. The
// sums and an OR tree keep the test short (N a power of two).
template <int N>
[[gnu::always_inline]] inline bool allWithinPass8Limit(const __m128i* x) {
  static_assert(kExactPass8Limit == 4095 && (N & (N - 1)) == 0);
  __m128i t[N];
#pragma GCC unroll 8
  for (int i = 0; i < N; ++i) t[i] = _mm_add_epi16(x[i], _mm_set1_epi16(4096));
#pragma GCC unroll 4
  for (int w = N / 2; w > 0; w /= 2)
#pragma GCC unroll 4
    for (int i = 0; i < w; ++i) t[i] = _mm_or_si128(t[2 * i], t[2 * i + 1]);
  return _mm_testz_si128(t[0], _mm_set1_epi16(int16_t(0xE000))) != 0;
}

// The inputs d[0..7] of one 8-point pass, lane by lane: with a_k = |d_k|,
// A = a0 + a2 + a4 + a6 and B = a1 + a3 + a5 + a7, every term of the pass
// (as pass8Grouped forms it) is at most A + 15B/8 + 15/8 in magnitude: the
// odd e terms at most 3B/2 + 1/2, the even f terms A + 1/2, the odd f terms
// |e| + (|e'| + 3) / 4 <= 15B/8 + 11/8. So W = A + 2B <= 32765 keeps the
// pass exact in 16-bit lanes. W is summed with unsigned saturation (|-32768|
// is 32768 there), so larger inputs fail. True when the lanes selected by
// laneMask (all ones per lane) meet the bound.
inline constexpr uint16_t kWeightedPass8Limit = 32765;
// Inputs d[N..7] are zero and not read (N 2, 4 or 8). Limit: a smaller W
// bounds the results too (by W + 15/8).
template <int N = 8, uint16_t Limit = kWeightedPass8Limit>
[[gnu::always_inline]] inline bool weightedWithinPass8(const __m128i* d, __m128i laneMask = _mm_set1_epi16(-1)) {
  __m128i a = _mm_abs_epi16(d[0]), b = _mm_abs_epi16(d[1]);
#pragma GCC unroll 3
  for (int k = 2; k < N; k += 2) {
    a = _mm_adds_epu16(a, _mm_abs_epi16(d[k]));
    b = _mm_adds_epu16(b, _mm_abs_epi16(d[k + 1]));
  }
  const __m128i w = _mm_adds_epu16(a, _mm_adds_epu16(b, b));
  return _mm_testz_si128(_mm_subs_epu16(w, _mm_set1_epi16(int16_t(Limit))), laneMask) != 0;
}

// Coefficients first * 8 .. 63 of c all zero (first 2 or 4), tested in
// general registers: the answer comes sooner than from vector loads.
template <int First>
[[gnu::always_inline]] inline bool coeffRowsZeroFrom(const int16_t* c) {
  uint64_t z = 0;
#pragma GCC unroll 16
  for (int i = First * 2; i < 16; ++i) {
    uint64_t v;
    std::memcpy(&v, c + 4 * i, 8);
    z |= v;
  }
  return z == 0;
}

// Coefficients 2..7 of rows 0 and 1 of c zero.
[[gnu::always_inline]] inline bool coeffColumnsZeroFrom2(const int16_t* c) {
  uint64_t a, b, e, f;
  std::memcpy(&a, c, 8);
  std::memcpy(&b, c + 4, 8);
  std::memcpy(&e, c + 8, 8);
  std::memcpy(&f, c + 12, 8);
  return (((a | e) >> 32) | b | f) == 0;
}

// Coefficients 4..7 of rows 0..R-1 of c zero.
template <int R>
[[gnu::always_inline]] inline bool coeffColumnsZeroFrom4(const int16_t* c) {
  uint64_t z = 0;
#pragma GCC unroll 4
  for (int i = 0; i < R; ++i) {
    uint64_t v;
    std::memcpy(&v, c + 8 * i + 4, 8);
    z |= v;
  }
  return z == 0;
}

// x[first..7] all zero (first 2 or 4).
template <int First>
[[gnu::always_inline]] inline bool rowsZeroFrom(const __m128i* x) {
  __m128i z = x[First];
#pragma GCC unroll 6
  for (int i = First + 1; i < 8; ++i) z = _mm_or_si128(z, x[i]);
  return _mm_testz_si128(z, z) != 0;
}

// Rows 0..R-1 (R 2 or 4) of x to columns: d[k] holds column k of those rows
// in lanes 0..R-1 (the other lanes are not used).
template <int R>
[[gnu::always_inline]] inline void rowsToColumns(const __m128i* x, __m128i* d) {
  if constexpr (R == 4) {
    __m128i t[4];
    transpose4x8Epi16(x, t);
    d[0] = t[0], d[2] = t[1], d[4] = t[2], d[6] = t[3];
    d[1] = _mm_unpackhi_epi64(d[0], d[0]);
    d[3] = _mm_unpackhi_epi64(d[2], d[2]);
    d[5] = _mm_unpackhi_epi64(d[4], d[4]);
    d[7] = _mm_unpackhi_epi64(d[6], d[6]);
  } else {
    d[0] = _mm_unpacklo_epi16(x[0], x[1]);  // column k in 32-bit lane k
    d[4] = _mm_unpackhi_epi16(x[0], x[1]);
    d[1] = _mm_shuffle_epi32(d[0], 1), d[2] = _mm_shuffle_epi32(d[0], 2), d[3] = _mm_shuffle_epi32(d[0], 3);
    d[5] = _mm_shuffle_epi32(d[4], 1), d[6] = _mm_shuffle_epi32(d[4], 2), d[7] = _mm_shuffle_epi32(d[4], 3);
  }
}

// The reverse, after a lane-wise pass over d: rows 0..R-1 into g[0..R-1].
template <int R>
[[gnu::always_inline]] inline void columnsToRows(const __m128i* d, __m128i* g) {
  const __m128i u0 = _mm_unpacklo_epi16(d[0], d[1]), u1 = _mm_unpacklo_epi16(d[2], d[3]);
  const __m128i u2 = _mm_unpacklo_epi16(d[4], d[5]), u3 = _mm_unpacklo_epi16(d[6], d[7]);
  const __m128i v0 = _mm_unpacklo_epi32(u0, u1), v2 = _mm_unpacklo_epi32(u2, u3);
  g[0] = _mm_unpacklo_epi64(v0, v2);
  g[1] = _mm_unpackhi_epi64(v0, v2);
  if constexpr (R == 4) {
    const __m128i v1 = _mm_unpackhi_epi32(u0, u1), v3 = _mm_unpackhi_epi32(u2, u3);
    g[2] = _mm_unpacklo_epi64(v1, v3);
    g[3] = _mm_unpackhi_epi64(v1, v3);
  }
}

// The 8x8 transform of a block whose rows R..7 are zero (R 2 or 4), exact in
// 16-bit lanes: rows 0..R-1 in x[0..R-1] in, the eight rows of sums (before
// the final rounding) in g[0..7] out. The zero rows transform to zero rows,
// so the first pass needs only R rows (an Rx8 transpose each way) and the
// second pass only their terms (the compiler drops those of the zero rows).
// False, with g unset, when a pass's inputs leave the exact bound (the
// caller then takes the general path). g may be x. Weighted: the passes test
// the weighted bound (which lets larger inputs through) rather than the
// magnitude bound (fewer operations).
template <int R, bool Weighted = false>
[[gnu::always_inline]] inline bool transform8x8RowsExact(const __m128i* x, __m128i* g) {
  static_assert(R == 2 || R == 4);
  if (!Weighted && !allWithinPass8Limit<R>(x)) return false;
  __m128i d[8];
  rowsToColumns<R>(x, d);
  if (Weighted && !weightedWithinPass8(d, R == 4 ? _mm_setr_epi32(-1, -1, 0, 0) : _mm_setr_epi32(-1, 0, 0, 0)))
    return false;
  pass8Exact(d);
  __m128i h[R];  // rows 0..R-1 of the first pass (the others are zero)
  columnsToRows<R>(d, h);
  if (!(Weighted ? weightedWithinPass8<R>(h) : allWithinPass8Limit<R>(h))) return false;
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) g[i] = i < R ? h[i] : _mm_setzero_si128();
  pass8Exact(g);
  return true;
}

// The saturating form of the same, with the plain form's 8-point pass
// `pass` (its grouping of the saturating sums): exact for any input, no
// bound to test.
// Cols 2: columns 2..7 of those rows are zero too (their terms fold away).
template <int R, class Pass, int Cols = 8>
[[gnu::always_inline]] inline void transform8x8RowsSat(const __m128i* x, __m128i* g, Pass pass) {
  static_assert(Cols == 8 || Cols == 4 || (Cols == 2 && R == 2));
  __m128i d[8];
  rowsToColumns<R>(x, d);
#pragma GCC unroll 8
  for (int k = Cols; k < 8; ++k) d[k] = _mm_setzero_si128();
  pass(d);
  columnsToRows<R>(d, g);
#pragma GCC unroll 8
  for (int i = R; i < 8; ++i) g[i] = _mm_setzero_si128();
  pass(g);  // the sums with the zero rows fold away
}

}  // namespace zorvc::simd
