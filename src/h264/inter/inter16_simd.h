// Loads, stores and lane helpers of the 16-bit-sample kernels.
#pragma once
#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace zorvc::simd16 {

// N (8, 4, 2 or 1) elements, in the low lanes.
template <int N>
inline __m128i load(const uint16_t* p) {
  if constexpr (N == 8) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  } else if constexpr (N == 4) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  } else if constexpr (N == 2) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
  } else {
    return _mm_cvtsi32_si128(p[0]);
  }
}

template <int N>
inline void store(uint16_t* p, __m128i v) {
  if constexpr (N == 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  } else if constexpr (N == 4) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  } else if constexpr (N == 2) {
    const int32_t x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
  } else {
    p[0] = uint16_t(_mm_cvtsi128_si32(v));
  }
}

// Samples as signed 16-bit lanes, less 32768, so that pmaddwd can weight
// them; a weighted sum then lacks 32768 times the sum of its weights.
inline __m128i signedLanes(__m128i v) { return _mm_xor_si128(v, _mm_set1_epi16(int16_t(0x8000))); }

// A (lo, hi) 32-bit weight pair for pmaddwd.
inline __m128i weightPair(int32_t lo, int32_t hi) {
  return _mm_set1_epi32(int32_t((uint32_t(uint16_t(hi)) << 16) | uint16_t(lo)));
}

// Eight 32-bit results (two vectors) narrowed to 0..maxValue.
inline __m128i clampPack(__m128i lo, __m128i hi, __m128i maxValue) {
  return _mm_min_epu16(_mm_packus_epi32(lo, hi), maxValue);
}

// Runs f.template operator()<N>(x) over the columns of a row: chunks of 8,
// then at most one each of 4, 2 and 1. Widths are multiples of kMin.
template <int kMin, class F>
inline void forChunks(int32_t width, F&& f) {
  int32_t x = 0;
  for (; x + 8 <= width; x += 8) f.template operator()<8>(x);
  if (width & 4) {
    f.template operator()<4>(x);
    x += 4;
  }
  if constexpr (kMin <= 2)
    if (width & 2) {
      f.template operator()<2>(x);
      x += 2;
    }
  if constexpr (kMin == 1)
    if (width & 1) f.template operator()<1>(x);
}

}  // namespace zorvc::simd16
