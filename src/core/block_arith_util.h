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
// Two 8-byte rows in the low and high halves.
inline __m128i load8x2(const void* lo, const void* hi) {
  return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(load8(lo)), static_cast<const double*>(hi)));
}
inline void store8hi(void* p, __m128i v) { _mm_storeh_pd(static_cast<double*>(p), _mm_castsi128_pd(v)); }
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

namespace zorvc::blk {

// A half-sample position as the two averaging directions. The two flag words
// encode it differently, so each has its own decoder.
struct HalfPel {
  bool h, v;
};
inline constexpr HalfPel kFullPel{false, false};
// HalfSamplePositionFlags: bit 0 horizontal, bit 1 vertical.
constexpr HalfPel fromPositionFlags(int32_t acc) { return {(acc & 1) != 0, (acc & 2) != 0}; }
// HalfSampleTypeFlags: bit 2 vertical, bit 3 horizontal.
constexpr HalfPel fromTypeFlags(int32_t mcType) { return {(mcType & 8) != 0, (mcType & 4) != 0}; }
// Index 0..3 of a type-flags word (full, vertical, horizontal, both), and back.
constexpr int typeFlagsIndex(int32_t mcType) { return (mcType & 12) >> 2; }
constexpr HalfPel typePositionAt(int k) { return fromTypeFlags(4 * k); }

// Byte shuffle of an interleaved two-component row: even bytes, then odd.
alignas(16) inline constexpr uint8_t kSplitPairs[16] = {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15};

// Plain half-sample prediction of sample x of row y (n: distance of the
// horizontal neighbour in bytes; rc: 0 rounds half up, 1 down).
inline int predictSample(HalfPel p, const uint8_t* ref, int32_t step, int x, int y, int n, int rc) {
  const uint8_t* r0 = ref + ptrdiff_t(step) * y;
  const uint8_t* r1 = r0 + step;
  if (p.h && p.v) return (r0[x] + r0[x + n] + r1[x] + r1[x + n] + 2 - rc) >> 2;
  if (p.h) return (r0[x] + r0[x + n] + 1 - rc) >> 1;
  if (p.v) return (r0[x] + r1[x] + 1 - rc) >> 1;
  return r0[x];
}

// Row-by-row vector prediction of a block from a reference at a half-sample
// position: W bytes a row (8 or 16), horizontal neighbour N bytes away. Reads
// exactly W (+N) bytes of each needed row. Call row() for y = 0, 1, 2, ...
template <int W, int N, HalfPel P>
class HalfPelRows {
 public:
  HalfPelRows(const uint8_t* ref, int32_t step, int rc)
      : ref_(ref), step_(step), rc8_(_mm_set1_epi8(char(rc))), rnd4_(_mm_set1_epi16(int16_t(2 - rc))) {
    if constexpr (P.v && !P.h) prev_ = load(ref_);
    if constexpr (P.h && P.v) pairSums(ref_, prevLo_, prevHi_);
  }
  __m128i row(int y) {
    const uint8_t* r = ref_ + ptrdiff_t(step_) * y;
    if constexpr (P.h && P.v) {
      __m128i lo, hi;
      pairSums(r + step_, lo, hi);
      const __m128i outLo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(prevLo_, lo), rnd4_), 2);
      __m128i outHi = _mm_setzero_si128();
      if constexpr (W == 16) outHi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(prevHi_, hi), rnd4_), 2);
      prevLo_ = lo;
      prevHi_ = hi;
      return _mm_packus_epi16(outLo, outHi);
    } else if constexpr (P.h) {
      return avg2(load(r), load(r + N));
    } else if constexpr (P.v) {
      const __m128i next = load(r + step_);
      const __m128i out = avg2(prev_, next);
      prev_ = next;
      return out;
    } else {
      return load(r);
    }
  }

 private:
  static __m128i load(const uint8_t* p) {
    if constexpr (W == 16) return load16(p);
    else return load8(p);
  }
  __m128i avg2(__m128i a, __m128i b) const {
    return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), rc8_));
  }
  static void pairSums(const uint8_t* r, __m128i& lo, __m128i& hi) {
    const __m128i a = load(r), b = load(r + N);
    lo = _mm_add_epi16(widenLo(a), widenLo(b));
    if constexpr (W == 16) hi = _mm_add_epi16(widenHi(a), widenHi(b));
    else hi = _mm_setzero_si128();
  }

  const uint8_t* ref_;
  int32_t step_;
  __m128i rc8_, rnd4_;
  __m128i prev_{}, prevLo_{}, prevHi_{};
};

}  // namespace zorvc::blk
