// Addressing of 16-bit blocks whose row steps count bytes (and may be odd or
// negative), shared by the VC-1 tools.
#pragma once
#include "core/simd_transpose.h"
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zorvc::vc1 {

inline const uint8_t* bytesAt(const void* p, int32_t step, int row) {
  return static_cast<const uint8_t*>(p) + ptrdiff_t(row) * step;
}
inline uint8_t* bytesAt(void* p, int32_t step, int row) { return static_cast<uint8_t*>(p) + ptrdiff_t(row) * step; }

inline int16_t load16(const void* p, int32_t step, int row, int col) {
  int16_t v;
  std::memcpy(&v, bytesAt(p, step, row) + 2 * col, 2);
  return v;
}
inline void store16(void* p, int32_t step, int row, int col, int16_t v) {
  std::memcpy(bytesAt(p, step, row) + 2 * col, &v, 2);
}

// N (4 or 8) 16-bit values of one row.
template <int N>
inline __m128i loadRow(const void* p) {
  if constexpr (N == 8)
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
  else
    return _mm_loadl_epi64(static_cast<const __m128i*>(p));
}
template <int N>
inline void storeRow(void* p, __m128i v) {
  if constexpr (N == 8)
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
  else
    _mm_storel_epi64(static_cast<__m128i*>(p), v);
}

// N bytes (4, 8 or 16) widened or stored as bytes.
template <int N>
inline __m128i loadBytes(const uint8_t* p) {
  if constexpr (N == 16) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  } else if constexpr (N == 8) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  } else {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
  }
}
template <int N>
inline void storeBytes(uint8_t* p, __m128i v) {
  if constexpr (N == 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  } else if constexpr (N == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  } else {
    const int32_t w = _mm_cvtsi128_si32(v);
    std::memcpy(p, &w, 4);
  }
}


}  // namespace zorvc::vc1
