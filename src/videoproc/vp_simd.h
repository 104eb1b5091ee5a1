// Byte-lane helpers shared by the video-processing kernels.
#pragma once
#include <immintrin.h>

#include <cstdint>

namespace zorvc::vp {

inline __m128i load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i absDiff(__m128i a, __m128i b) { return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)); }
// Unsigned a < b per byte, as a byte mask.
inline __m128i lessU8(__m128i a, __m128i b) {
  const __m128i bias = _mm_set1_epi8(char(0x80));
  return _mm_cmplt_epi8(_mm_xor_si128(a, bias), _mm_xor_si128(b, bias));
}
inline __m128i median3(__m128i a, __m128i b, __m128i c) {
  return _mm_max_epu8(_mm_min_epu8(a, b), _mm_min_epu8(_mm_max_epu8(a, b), c));
}
inline __m128i select(__m128i mask, __m128i ifSet, __m128i ifClear) { return _mm_blendv_epi8(ifClear, ifSet, mask); }

inline int absDiff(int a, int b) { return a > b ? a - b : b - a; }
inline int avg2(int a, int b) { return (a + b + 1) >> 1; }
inline int median3(int a, int b, int c) {
  const int lo = a < b ? a : b, hi = a < b ? b : a;
  return c < lo ? lo : (c > hi ? hi : c);
}

}  // namespace zorvc::vp
