// 8x8 inverse-transform building blocks shared by the 8-bit kernels.
#pragma once
#include <immintrin.h>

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

// x[4..7] all zero.
[[gnu::always_inline]] inline bool upperRowsZero(const __m128i* x) {
  const __m128i z = _mm_or_si128(_mm_or_si128(x[4], x[5]), _mm_or_si128(x[6], x[7]));
  return _mm_testz_si128(z, z) != 0;
}

// The 8x8 transform of a block whose rows 4..7 are zero, exact in 16-bit
// lanes: rows 0..3 in x[0..3] in, the eight rows of sums (before the final
// rounding) in g[0..7] out. The rows transform to zero rows, so the first
// pass needs only the four rows (a 4x8 transpose each way) and the second
// pass only the terms of rows 0..3. False, with g unset, when a pass's
// inputs leave the exact bound (the caller then takes the general path).
[[gnu::always_inline]] inline bool transform8x8Rows4Exact(const __m128i* x, bool firstPassKnownExact, __m128i* g) {
  if (!firstPassKnownExact && !allWithinPass8Limit<4>(x)) return false;
  const __m128i a0 = _mm_unpacklo_epi16(x[0], x[1]), a1 = _mm_unpackhi_epi16(x[0], x[1]);
  const __m128i a2 = _mm_unpacklo_epi16(x[2], x[3]), a3 = _mm_unpackhi_epi16(x[2], x[3]);
  __m128i d[8];  // column k of rows 0..3 in lanes 0..3 (lanes 4..7 are not used)
  d[0] = _mm_unpacklo_epi32(a0, a2);
  d[2] = _mm_unpackhi_epi32(a0, a2);
  d[4] = _mm_unpacklo_epi32(a1, a3);
  d[6] = _mm_unpackhi_epi32(a1, a3);
  d[1] = _mm_unpackhi_epi64(d[0], d[0]);
  d[3] = _mm_unpackhi_epi64(d[2], d[2]);
  d[5] = _mm_unpackhi_epi64(d[4], d[4]);
  d[7] = _mm_unpackhi_epi64(d[6], d[6]);
  pass8Exact(d);
  const __m128i u0 = _mm_unpacklo_epi16(d[0], d[1]), u1 = _mm_unpacklo_epi16(d[2], d[3]);
  const __m128i u2 = _mm_unpacklo_epi16(d[4], d[5]), u3 = _mm_unpacklo_epi16(d[6], d[7]);
  const __m128i v0 = _mm_unpacklo_epi32(u0, u1), v1 = _mm_unpackhi_epi32(u0, u1);
  const __m128i v2 = _mm_unpacklo_epi32(u2, u3), v3 = _mm_unpackhi_epi32(u2, u3);
  __m128i h[4];  // rows 0..3 of the first pass (rows 4..7 are zero)
  h[0] = _mm_unpacklo_epi64(v0, v2);
  h[1] = _mm_unpackhi_epi64(v0, v2);
  h[2] = _mm_unpacklo_epi64(v1, v3);
  h[3] = _mm_unpackhi_epi64(v1, v3);
  if (!allWithinPass8Limit<4>(h)) return false;
  // The second pass with its inputs 4..7 zero (the compiler drops the terms
  // of the zero rows).
  const __m128i zero = _mm_setzero_si128();
  g[0] = h[0], g[1] = h[1], g[2] = h[2], g[3] = h[3];
  g[4] = g[5] = g[6] = g[7] = zero;
  pass8Exact(g);
  return true;
}

}  // namespace zorvc::simd
