// Helpers of the 16-bit deblocking kernels: eight lines per vector, one
// 16-bit lane per line. The kernels take this path for bit depths up to 14
// (samples within the bit depth), where every difference and sum they form
// stays within 16-bit lanes.
#pragma once
#include "core/simd_transpose.h"
#include "h264/inter/deblock_simd.h"

namespace zorvc::dbk {

constexpr int kMaxDepth16Lanes = 14;

// Samples of at most 14 bits: their difference fits a signed lane.
ZORVC_DBK_INLINE __m128i absDiff16(__m128i a, __m128i b) { return _mm_abs_epi16(_mm_sub_epi16(a, b)); }
ZORVC_DBK_INLINE __m128i clamp16(__m128i v, __m128i lo, __m128i hi) { return _mm_min_epi16(_mm_max_epi16(v, lo), hi); }
// Thresholds above 32767 act as 32767 on differences of 14-bit samples, and
// the signed lane compares then stay exact.
ZORVC_DBK_INLINE __m128i toSigned16(__m128i t) { return _mm_min_epu16(t, _mm_set1_epi16(0x7FFF)); }

ZORVC_DBK_INLINE __m128i load16(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
ZORVC_DBK_INLINE __m128i load16x4(const uint16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
ZORVC_DBK_INLINE void store16x8(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// b where the lane mask m is set, else a. Written out: the compiler turns
// the intrinsic into a select on the sign of each byte and, for a mask read
// by more than one blend, tests those signs again first.
ZORVC_DBK_INLINE __m128i blendLanes(__m128i a, __m128i b, __m128i m) {
  __m128i r;
  asm("vpblendvb %3, %2, %1, %0" : "=x"(r) : "x"(a), "xm"(b), "x"(m));
  return r;
}

ZORVC_DBK_INLINE __m128i maxOf16(int32_t bitDepth) {
  return _mm_set1_epi16(int16_t((1u << (unsigned(bitDepth) & 31)) - 1u));
}

// 0xFFFF on the lanes that fail the alpha or beta test or are off: a - d
// saturates to 0 exactly where d >= a (unsigned, any threshold).
ZORVC_DBK_INLINE __m128i failing16(__m128i p1, __m128i p0, __m128i q0, __m128i q1, __m128i alphaOn, __m128i beta) {
  const __m128i a = _mm_subs_epu16(alphaOn, absDiff16(p0, q0));
  const __m128i b = _mm_subs_epu16(beta, _mm_max_epu16(absDiff16(p1, p0), absDiff16(q1, q0)));
  return _mm_cmpeq_epi16(_mm_min_epu16(a, b), _mm_setzero_si128());
}

}  // namespace zorvc::dbk
