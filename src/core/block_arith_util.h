// Small load/store and addressing helpers shared by the block kernels. Steps
// are in bytes for every element type, so rows of 16-bit elements may sit at
// odd addresses: element access goes through memcpy, vectors through
// unaligned loads and stores.
#pragma once
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zorvc::blk {

template <class T>
inline T* rowAt(T* p, int32_t step, int y) {
  using B = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
  return reinterpret_cast<T*>(reinterpret_cast<B*>(p) + ptrdiff_t(step) * y);
}

template <class T>
inline T getAt(const T* p, int x) {
  T v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(p) + sizeof(T) * x, sizeof(T));
  return v;
}
template <class T>
inline void putAt(T* p, int x, T v) {
  std::memcpy(reinterpret_cast<uint8_t*>(p) + sizeof(T) * x, &v, sizeof(T));
}

inline __m128i load16(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void store16(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline __m128i load8(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
inline void store8(void* p, __m128i v) { _mm_storel_epi64(static_cast<__m128i*>(p), v); }
inline __m128i load4(const void* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}
inline void store4(void* p, __m128i v) {
  const int32_t w = _mm_cvtsi128_si32(v);
  std::memcpy(p, &w, 4);
}

// Bytes to 16-bit lanes, low and high halves.
inline __m128i widenLo(__m128i v) { return _mm_cvtepu8_epi16(v); }
inline __m128i widenHi(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }

}  // namespace zorvc::blk
