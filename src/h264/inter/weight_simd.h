// Loads and stores of 2, 4, 8 or 16 bytes for the weighting kernels.
#pragma once
#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace zorvc::wsimd {

template <int N>
inline __m128i loadN(const uint8_t* p) {
  if constexpr (N == 16) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  } else if constexpr (N == 8) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  } else if constexpr (N == 4) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
  } else {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return _mm_cvtsi32_si128(v);
  }
}

template <int N>
inline void storeN(uint8_t* p, __m128i v) {
  if constexpr (N == 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  } else if constexpr (N == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  } else if constexpr (N == 4) {
    const int32_t x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
  } else {
    const uint16_t x = uint16_t(_mm_cvtsi128_si32(v));
    std::memcpy(p, &x, 2);
  }
}

// 2^k in every 16-bit lane, k = 0..15 (2^15 as the bit pattern 0x8000): a
// rounded multiply's factor read in one load instead of shifted and
// broadcast per call.
struct alignas(16) PowerWords {
  uint16_t lane[8];
};
inline constexpr PowerWords kPowerWords[16] = {
    {{1, 1, 1, 1, 1, 1, 1, 1}},
    {{2, 2, 2, 2, 2, 2, 2, 2}},
    {{4, 4, 4, 4, 4, 4, 4, 4}},
    {{8, 8, 8, 8, 8, 8, 8, 8}},
    {{16, 16, 16, 16, 16, 16, 16, 16}},
    {{32, 32, 32, 32, 32, 32, 32, 32}},
    {{64, 64, 64, 64, 64, 64, 64, 64}},
    {{128, 128, 128, 128, 128, 128, 128, 128}},
    {{256, 256, 256, 256, 256, 256, 256, 256}},
    {{512, 512, 512, 512, 512, 512, 512, 512}},
    {{1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024}},
    {{2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048}},
    {{4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096}},
    {{8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192}},
    {{16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384}},
    {{32768, 32768, 32768, 32768, 32768, 32768, 32768, 32768}},
};
// k must be 0..15.
inline __m128i powerWords(uint32_t k) { return _mm_load_si128(reinterpret_cast<const __m128i*>(kPowerWords[k].lane)); }

}  // namespace zorvc::wsimd
