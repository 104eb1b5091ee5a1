// 128-bit helpers of the inverse-transform kernels.
#pragma once
#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace zorvc::simd {

inline __m128i load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void store128(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline __m128i load32(const void* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}
inline void store32(void* p, __m128i v) {
  const int32_t x = _mm_cvtsi128_si32(v);
  std::memcpy(p, &x, 4);
}
inline __m128i load64(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
inline void store64(void* p, __m128i v) { _mm_storel_epi64(static_cast<__m128i*>(p), v); }

template <class T>
inline const T* byteOffset(const T* p, ptrdiff_t bytes) {
  return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(p) + bytes);
}
template <class T>
inline T* byteOffset(T* p, ptrdiff_t bytes) {
  return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(p) + bytes);
}

// 4x4 of int16 held as [m0|m1], [m2|m3] (rows in 64-bit halves): transposed
// in place.
inline void transpose4x4w(__m128i& a, __m128i& b) {
  const __m128i t0 = _mm_unpacklo_epi16(a, b);  // m0, m2 interleaved
  const __m128i t1 = _mm_unpackhi_epi16(a, b);  // m1, m3 interleaved
  a = _mm_unpacklo_epi16(t0, t1);
  b = _mm_unpackhi_epi16(t0, t1);
}

// Sums of 16-bit lanes: saturating, or wrapping (exact where nothing
// overflows); x >> 1 and x >> 2 arithmetic.
struct Sat16Ops {
  static __m128i add(__m128i a, __m128i b) { return _mm_adds_epi16(a, b); }
  static __m128i sub(__m128i a, __m128i b) { return _mm_subs_epi16(a, b); }
  static __m128i half(__m128i a) { return _mm_srai_epi16(a, 1); }
  static __m128i quarter(__m128i a) { return _mm_srai_epi16(a, 2); }
};
struct Wrap16Ops {
  static __m128i add(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
  static __m128i sub(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
  static __m128i half(__m128i a) { return _mm_srai_epi16(a, 1); }
  static __m128i quarter(__m128i a) { return _mm_srai_epi16(a, 2); }
};

// One 4-point pass over [x0|x1], [x2|x3] (each a 4-lane vector), giving
// [y0|y1] and [y3|y2]; `round` is added to e0, e1 (saturating in Sat16Ops).
template <class S>
inline void pass4W16(__m128i a, __m128i b, __m128i round, __m128i& y01, __m128i& y32) {
  const __m128i aHalf = _mm_blend_epi16(a, _mm_srai_epi16(a, 1), 0xF0);  // [x0 | x1>>1]
  const __m128i bHalf = _mm_blend_epi16(b, _mm_srai_epi16(b, 1), 0xF0);  // [x2 | x3>>1]
  const __m128i e03 = S::add(a, bHalf);                                  // [e0 | e3]
  const __m128i e12 = S::sub(aHalf, b);                                  // [e1 | e2]
  const __m128i p = S::add(_mm_unpacklo_epi64(e03, e12), round);         // [e0 | e1]
  const __m128i q = _mm_unpackhi_epi64(e03, e12);                        // [e3 | e2]
  y01 = S::add(p, q);
  y32 = S::sub(p, q);
}

// 4x4 transform of rows [r0|r1], [r2|r3] before the final shift (the
// vertical e0, e1 get `round`); returns the rows the same way, or with
// kSwapped as [r0|r1], [r3|r2].
template <class S, bool kSwapped = false>
inline void transform4x4Sums(__m128i& r01, __m128i& r23, __m128i round) {
  __m128i a = r01, b = r23;
  transpose4x4w(a, b);  // columns
  __m128i y01, y32;
  pass4W16<S>(a, b, _mm_setzero_si128(), y01, y32);
  a = y01;
  b = _mm_shuffle_epi32(y32, 0x4E);  // [y2 | y3]
  transpose4x4w(a, b);               // rows of the horizontal pass
  pass4W16<S>(a, b, round, y01, y32);
  r01 = y01;
  r23 = kSwapped ? y32 : _mm_shuffle_epi32(y32, 0x4E);
}

// Saturating 4x4 transform with rounding of rows [r0|r1], [r2|r3]; returns
// the residual rows the same way, or with kSwapped as [r0|r1], [r3|r2].
template <bool kSwapped = false>
inline void transform4x4S16(__m128i& r01, __m128i& r23) {
  transform4x4Sums<Sat16Ops, kSwapped>(r01, r23, _mm_set1_epi16(32));
  r01 = _mm_srai_epi16(r01, 6);
  r23 = _mm_srai_epi16(r23, 6);
}

// Adds residual rows [r0|r1], [r2|r3] to a 4x4 8-bit prediction and clamps.
// Reads all prediction rows before writing.
inline int32_t loadInt(const void* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void storeInt(void* p, int32_t v) { std::memcpy(p, &v, 4); }

// kSwapped: r23 holds [r3|r2], a transform's output >> 6 (-512..511), whose
// 16-bit sums with the samples are exact without saturation.
template <bool kSwapped = false>
inline void addPred4x4(const uint8_t* pPred, int32_t predStep, uint8_t* pDst, int32_t dstStep, __m128i r01,
                       __m128i r23) {
  const ptrdiff_t ps = predStep, ds = dstStep;
  const ptrdiff_t row2 = kSwapped ? 3 : 2, row3 = kSwapped ? 2 : 3;
  // Two rows per register, each pair widened by one instruction.
  const auto rows = [&](ptrdiff_t i, ptrdiff_t j) {
    return _mm_cvtepu8_epi16(_mm_insert_epi32(_mm_cvtsi32_si128(loadInt(pPred + i * ps)), loadInt(pPred + j * ps), 1));
  };
  const __m128i p01 = rows(0, 1), p23 = rows(row2, row3);
  const auto add = [](__m128i a, __m128i b) { return kSwapped ? _mm_add_epi16(a, b) : _mm_adds_epi16(a, b); };
  const __m128i s = _mm_packus_epi16(add(p01, r01), add(p23, r23));
  storeInt(pDst, _mm_cvtsi128_si32(s));
  storeInt(pDst + ds, _mm_extract_epi32(s, 1));
  storeInt(pDst + row2 * ds, _mm_extract_epi32(s, 2));
  storeInt(pDst + row3 * ds, _mm_extract_epi32(s, 3));
}

// 4x4 of int32 rows a..d, transposed in place.
inline void transpose4x4d(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
  const __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpackhi_epi32(a, b);
  const __m128i t2 = _mm_unpacklo_epi32(c, d), t3 = _mm_unpackhi_epi32(c, d);
  a = _mm_unpacklo_epi64(t0, t2);
  b = _mm_unpackhi_epi64(t0, t2);
  c = _mm_unpacklo_epi64(t1, t3);
  d = _mm_unpackhi_epi64(t1, t3);
}

// 32-bit 4-point pass (wrap-around).
inline void pass4X32(__m128i& x0, __m128i& x1, __m128i& x2, __m128i& x3) {
  const __m128i e0 = _mm_add_epi32(x0, x2), e1 = _mm_sub_epi32(x0, x2);
  const __m128i e2 = _mm_sub_epi32(_mm_srai_epi32(x1, 1), x3), e3 = _mm_add_epi32(x1, _mm_srai_epi32(x3, 1));
  x0 = _mm_add_epi32(e0, e3);
  x1 = _mm_add_epi32(e1, e2);
  x2 = _mm_sub_epi32(e1, e2);
  x3 = _mm_sub_epi32(e0, e3);
}

// 32-bit 4x4 transform with rounding of rows a..d, in place.
inline void transform4x4X32(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
  transpose4x4d(a, b, c, d);
  pass4X32(a, b, c, d);
  transpose4x4d(a, b, c, d);
  pass4X32(a, b, c, d);
  const __m128i k32 = _mm_set1_epi32(32);
  a = _mm_srai_epi32(_mm_add_epi32(a, k32), 6);
  b = _mm_srai_epi32(_mm_add_epi32(b, k32), 6);
  c = _mm_srai_epi32(_mm_add_epi32(c, k32), 6);
  d = _mm_srai_epi32(_mm_add_epi32(d, k32), 6);
}

// Low 32 bits of (x * s + bias) >> shift per lane, the product and sum
// exact in 64 bits (shift 0..31).
inline __m128i mulAddShift64(__m128i x, __m128i s, __m128i bias64, int shift) {
  const __m128i cnt = _mm_cvtsi32_si128(shift);
  const __m128i even = _mm_srl_epi64(_mm_add_epi64(_mm_mul_epi32(x, s), bias64), cnt);
  const __m128i odd = _mm_srl_epi64(_mm_add_epi64(_mm_mul_epi32(_mm_srli_epi64(x, 32), _mm_srli_epi64(s, 32)), bias64), cnt);
  return _mm_blend_epi16(even, _mm_slli_epi64(odd, 32), 0xCC);
}

// ---- exact 16-bit paths ------------------------------------------------------
// Inputs whose every intermediate provably fits 16 bits give the same
// results with or without saturation, and in 16-bit lanes the same results as
// in 32-bit lanes; the kernels test the bound per block and take the plain
// 16-bit sums then.

// Per lane, max(x, ~x) over n registers: x lies in [-2^b, 2^b - 1] for every
// lane exactly when the result is at most 2^b - 1 in every lane.
template <int N>
[[gnu::always_inline]] inline __m128i magnitude16(const __m128i* x) {
  __m128i hi = x[0], lo = x[0];
#pragma GCC unroll 16
  for (int i = 1; i < N; ++i) {
    hi = _mm_max_epi16(hi, x[i]);
    lo = _mm_min_epi16(lo, x[i]);
  }
  return _mm_max_epi16(hi, _mm_xor_si128(lo, _mm_set1_epi16(-1)));
}
// Every lane of a magnitude16 result at most `limit`.
inline bool magnitudeAtMost(__m128i m, int16_t limit) {
  return _mm_testz_si128(_mm_cmpgt_epi16(m, _mm_set1_epi16(limit)), _mm_set1_epi16(-1)) != 0;
}
template <int N>
inline bool allWithin(const __m128i* x, int16_t limit) {
  return magnitudeAtMost(magnitude16<N>(x), limit);
}

// Inputs of one 8-point pass within [-4096, 4095]: every sum, difference and
// shifted term of the pass stays inside 16 bits (bounded by interval
// arithmetic up to 4160), so the wrapping lanes give the exact values.
inline constexpr int16_t kExactPass8Limit = 4095;
// 4x4 block within [-2048, 2047]: both passes, the rounding included, stay
// inside 16 bits (exact up to 2672).
inline constexpr int16_t kExact4x4Limit = 2047;

// One 8-point pass over vectors d[0..7] with the vector sums of Ops, the
// x + (x >> 1) terms formed on their own.
template <class Ops>
inline void pass8Grouped(__m128i* d) {
  const __m128i e0 = Ops::add(d[0], d[4]), e2 = Ops::sub(d[0], d[4]);
  const __m128i e4 = Ops::sub(Ops::half(d[2]), d[6]), e6 = Ops::add(d[2], Ops::half(d[6]));
  const __m128i e1 = Ops::sub(Ops::sub(d[5], d[3]), Ops::add(d[7], Ops::half(d[7])));
  const __m128i e3 = Ops::sub(Ops::add(d[7], d[1]), Ops::add(d[3], Ops::half(d[3])));
  const __m128i e5 = Ops::add(Ops::sub(d[7], d[1]), Ops::add(d[5], Ops::half(d[5])));
  const __m128i e7 = Ops::add(Ops::add(d[5], d[3]), Ops::add(d[1], Ops::half(d[1])));
  const __m128i f0 = Ops::add(e0, e6), f2 = Ops::add(e2, e4), f4 = Ops::sub(e2, e4), f6 = Ops::sub(e0, e6);
  const __m128i f1 = Ops::add(e1, Ops::quarter(e7)), f3 = Ops::add(e3, Ops::quarter(e5));
  const __m128i f5 = Ops::sub(Ops::quarter(e3), e5), f7 = Ops::sub(e7, Ops::quarter(e1));
  d[0] = Ops::add(f0, f7);
  d[1] = Ops::add(f2, f5);
  d[2] = Ops::add(f4, f3);
  d[3] = Ops::add(f6, f1);
  d[4] = Ops::sub(f6, f1);
  d[5] = Ops::sub(f4, f3);
  d[6] = Ops::sub(f2, f5);
  d[7] = Ops::sub(f0, f7);
}

// One exact 8-point pass (lane-wise), for inputs within kExactPass8Limit;
// with no overflow the grouping of the terms does not matter.
inline void pass8Exact(__m128i* d) { pass8Grouped<Wrap16Ops>(d); }

// (g + 32) >> 6 formed exactly from 16-bit g: (g * 512 + 2^14) >> 15.
inline __m128i round6Exact(__m128i g) { return _mm_mulhrs_epi16(g, _mm_set1_epi16(512)); }

}  // namespace zorvc::simd
