// Inverse and forward transform kernels.
#pragma once
#include <cstdint>

#include "vc1/vc1_util.h"

namespace zorvc::vc1 {

// Region path of an inverse transform.
enum class InvPath { Dc, Corner2, Corner4, Full };
template <int W, int H>
constexpr InvPath invPath(int32_t rw, int32_t rh) {
  if (rw <= 1 && rh <= 1) return InvPath::Dc;
  if constexpr (W == 4 && H == 4) {
    if (rw <= 2 && rh <= 2) return InvPath::Corner2;
  } else if constexpr (W == 8 && H == 8) {
    if (rw <= 2 && rh <= 2) return InvPath::Corner2;
    if (rw <= 4 && rh <= 4) return InvPath::Corner4;
  } else {
    if (rw <= 4 && rh <= 4) return InvPath::Corner4;
  }
  return InvPath::Full;
}

// The full transform alone, 128-bit and plain.
template <int W, int H>
void inverseFull(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep);

// Forward transform W x H.
template <int W, int H>
void ownzoriTransformFwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep);

// Row times matrix on 16-bit lanes: out[o] = sum_s row[s] x M[s][o], as
// 32-bit sums for o = 0..3 (lo) and 4..7 (hi). The table holds the pairs
// (M[s][o], M[s + 1][o]) that one multiply-add takes.
template <int N>
struct PairTable {
  alignas(16) int16_t v[N / 2][2][8];
};
template <int N, class F>
constexpr PairTable<N> makePairs(F m) {
  PairTable<N> t{};
  for (int s = 0; s < N; s += 2)
    for (int half = 0; half < 2; ++half)
      for (int o = 0; o < 4; ++o) {
        const int col = 4 * half + o;
        t.v[s / 2][half][2 * o] = col < N ? m(s, col) : 0;
        t.v[s / 2][half][2 * o + 1] = col < N ? m(s + 1, col) : 0;
      }
  return t;
}
template <int N>
inline void rowTimesMatrix(__m128i row, const PairTable<N>& t, __m128i& lo, __m128i& hi) {
  // Fixed shuffles, one per pair of the row (no branch per step).
  const __m128i pair[4] = {_mm_shuffle_epi32(row, 0x00), _mm_shuffle_epi32(row, 0x55), _mm_shuffle_epi32(row, 0xAA),
                           _mm_shuffle_epi32(row, 0xFF)};
#pragma GCC unroll 4
  for (int s = 0; s < N / 2; ++s) {
    lo = _mm_add_epi32(lo, _mm_madd_epi16(pair[s], _mm_load_si128(reinterpret_cast<const __m128i*>(t.v[s][0]))));
    if constexpr (N == 8)
      hi = _mm_add_epi32(hi, _mm_madd_epi16(pair[s], _mm_load_si128(reinterpret_cast<const __m128i*>(t.v[s][1]))));
  }
}

namespace ref {
template <int W, int H>
void inverseFull(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep);
template <int W, int H>
void ownzoriTransformFwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep);
}  // namespace ref

}  // namespace zorvc::vc1
