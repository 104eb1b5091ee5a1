// Transposes of 16-bit lanes held in 128-bit registers.
#pragma once
#include <immintrin.h>

namespace zorvc {

// Eight rows of eight 16-bit lanes, transposed in place.
[[gnu::always_inline]] inline void transpose8x8Epi16(__m128i& r0, __m128i& r1, __m128i& r2, __m128i& r3, __m128i& r4,
                                                     __m128i& r5, __m128i& r6, __m128i& r7) {
  const __m128i a0 = _mm_unpacklo_epi16(r0, r1), a1 = _mm_unpackhi_epi16(r0, r1);
  const __m128i a2 = _mm_unpacklo_epi16(r2, r3), a3 = _mm_unpackhi_epi16(r2, r3);
  const __m128i a4 = _mm_unpacklo_epi16(r4, r5), a5 = _mm_unpackhi_epi16(r4, r5);
  const __m128i a6 = _mm_unpacklo_epi16(r6, r7), a7 = _mm_unpackhi_epi16(r6, r7);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  r0 = _mm_unpacklo_epi64(b0, b4);
  r1 = _mm_unpackhi_epi64(b0, b4);
  r2 = _mm_unpacklo_epi64(b1, b5);
  r3 = _mm_unpackhi_epi64(b1, b5);
  r4 = _mm_unpacklo_epi64(b2, b6);
  r5 = _mm_unpackhi_epi64(b2, b6);
  r6 = _mm_unpacklo_epi64(b3, b7);
  r7 = _mm_unpackhi_epi64(b3, b7);
}

[[gnu::always_inline]] inline void transpose8x8Epi16(__m128i* r) {
  transpose8x8Epi16(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
}

// Columns 0..3 of eight rows (the low half of each) to four registers, one
// column each (lane = row): half the unpacks of the whole 8x8 transpose.
[[gnu::always_inline]] inline void transpose8x4Epi16(const __m128i* r, __m128i* c) {
  const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpacklo_epi16(r[2], r[3]);
  const __m128i a2 = _mm_unpacklo_epi16(r[4], r[5]), a3 = _mm_unpacklo_epi16(r[6], r[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a1), b1 = _mm_unpackhi_epi32(a0, a1);
  const __m128i b2 = _mm_unpacklo_epi32(a2, a3), b3 = _mm_unpackhi_epi32(a2, a3);
  c[0] = _mm_unpacklo_epi64(b0, b2);
  c[1] = _mm_unpackhi_epi64(b0, b2);
  c[2] = _mm_unpacklo_epi64(b1, b3);
  c[3] = _mm_unpackhi_epi64(b1, b3);
}

// Four rows of eight 16-bit lanes transposed: c[j] holds column 2j in its
// low half and column 2j + 1 in its high half (lane = row).
[[gnu::always_inline]] inline void transpose4x8Epi16(const __m128i* r, __m128i* c) {
  const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
  const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
  c[0] = _mm_unpacklo_epi32(a0, a2);
  c[1] = _mm_unpackhi_epi32(a0, a2);
  c[2] = _mm_unpacklo_epi32(a1, a3);
  c[3] = _mm_unpackhi_epi32(a1, a3);
}

}  // namespace zorvc
