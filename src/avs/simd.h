// 128-bit helpers shared by the AVS kernels.
#pragma once
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "core/simd_transpose.h"

namespace zorvc::avs {

// Touches exactly 8 bytes and zeroes the upper half, so it can be used at the end of a row; no
// alignment is needed.
inline __m128i load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline __m128i load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
inline void store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// Eight bytes widened to 16-bit lanes.
inline __m128i widen8(const uint8_t* p) { return _mm_cvtepu8_epi16(load8(p)); }

// Repeats a (low half) and b (high half) in each 32-bit lane. The uint16_t casts keep the sign
// bits of a negative a out of b.
inline __m128i pair16(int16_t a, int16_t b) {
  return _mm_set1_epi32(int32_t(uint32_t(uint16_t(a)) | (uint32_t(uint16_t(b)) << 16)));
}

}  // namespace zorvc::avs
