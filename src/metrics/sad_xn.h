// SADs of a W x W block at consecutive horizontal positions, eight per pass:
// 16 wide with one SAD instruction per row and position (the multiple-SAD
// instruction costs four times as much here), the smaller sizes with the
// multiple-SAD instruction. Every load stays inside the reference rows'
// (N & ~7) + W - 1 bytes: the last pass builds its window from loads that end
// at the last byte.
#pragma once
#include "metrics/common.h"

namespace zorvc {

// The kernels' record: the export's arguments in order.
struct SADxNArgs {
  const uint8_t* pSrc;
  int32_t srcStep;
  const uint8_t* pRef;
  int32_t refStep;
  uint16_t* pSAD;
  int32_t N;
  int32_t* pIndex;
};
using SADxNKernel = void (*)(const SADxNArgs* args);

namespace metrics {

// 16 bytes from p, of which only the first n (11 <= n <= 16) may be read.
template <int n>
inline __m128i loadFirst(const uint8_t* p) {
  if constexpr (n == 16) {
    return load16(p);
  } else {
    static_assert(n >= 9 && n < 16);
    return _mm_or_si128(load8(p), _mm_slli_si128(load8(p + n - 8), n - 8));
  }
}

// Pass over positions 8j..8j+7 of one row: `Last` is the final pass.
template <int W, bool Last>
struct RowPass;

template <bool Last>
struct RowPass<8, Last> {  // window of 15 bytes
  static __m128i run(__m128i src, const uint8_t* r) {
    const __m128i a = Last ? loadFirst<15>(r) : load16(r);
    return _mm_add_epi16(_mm_mpsadbw_epu8(a, src, 0), _mm_mpsadbw_epu8(a, src, 5));
  }
};
// 4x4: the source holds the four rows; row y uses group y.
template <bool Last, int Y>
inline __m128i pass4(__m128i src, const uint8_t* r) {
  const __m128i a = Last ? loadFirst<11>(r) : load16(r);
  return _mm_mpsadbw_epu8(a, src, Y);
}

template <int W>
struct SadXN {  // 8
  template <bool Last>
  static __m128i pass(const SADxNArgs& a, const uint8_t* r) {
    __m128i acc = _mm_setzero_si128();
    for (int y = 0; y < W; ++y) {
      const uint8_t* s = rowAt(a.pSrc, a.srcStep, y);
      acc = _mm_add_epi16(acc, RowPass<W, Last>::run(load8(s), rowAt(r, a.refStep, y)));
    }
    return acc;
  }
};
// 16: position k of a row compares the source row with the 16 bytes at k
// (the window's bytes 0..22, so every pass reads inside it). Each psadbw sum
// holds bytes 0-7 in word 0 and bytes 8-15 in word 4 (at most 16 x 2040 =
// 32640 over the rows); the words of eight positions are gathered into two
// registers and their halves added (at most 65280).
template <>
struct SadXN<16> {
  template <bool>
  static __m128i pass(const SADxNArgs& a, const uint8_t* r) {
    const Rows4<const uint8_t> src(a.pSrc, a.srcStep), ref(r, a.refStep);
    const __m128i zero = _mm_setzero_si128();
    __m128i acc[8] = {zero, zero, zero, zero, zero, zero, zero, zero};
#pragma GCC unroll 16
    for (int y = 0; y < 16; ++y) {
      const __m128i s = load16(src.at(y));
      const uint8_t* rr = ref.at(y);
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) {
        acc[k] = _mm_add_epi16(acc[k], _mm_sad_epu8(s, load16(rr + k)));
        asm("" : "+x"(acc[k]));  // running sums: re-associated, the terms of all rows would be live and spill
      }
    }
    auto gather = [](__m128i v0, __m128i v1, __m128i v2, __m128i v3) {  // words 0, 4 of vi to words i, 4 + i
      return _mm_or_si128(_mm_or_si128(v0, _mm_slli_epi64(v1, 16)),
                          _mm_or_si128(_mm_slli_epi64(v2, 32), _mm_slli_epi64(v3, 48)));
    };
    const __m128i lo = gather(acc[0], acc[1], acc[2], acc[3]), hi = gather(acc[4], acc[5], acc[6], acc[7]);
    return _mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
  }
};
template <>
struct SadXN<4> {
  template <bool Last>
  static __m128i pass(const SADxNArgs& a, const uint8_t* r) {
    const uint8_t* s = a.pSrc;
    const int32_t ss = a.srcStep, rs = a.refStep;
    const __m128i sv = _mm_unpacklo_epi64(_mm_unpacklo_epi32(load4(s), load4(rowAt(s, ss, 1))),
                                          _mm_unpacklo_epi32(load4(rowAt(s, ss, 2)), load4(rowAt(s, ss, 3))));
    __m128i acc = _mm_add_epi16(pass4<Last, 0>(sv, r), pass4<Last, 1>(sv, rowAt(r, rs, 1)));
    return _mm_add_epi16(acc, _mm_add_epi16(pass4<Last, 2>(sv, rowAt(r, rs, 2)), pass4<Last, 3>(sv, rowAt(r, rs, 3))));
  }
};
// 2x2: both rows interleaved byte by byte; positions 0-3 at the even offsets
// of one window, 4-7 of a second one starting one position later.
template <>
struct SadXN<2> {
  template <bool>
  static __m128i pass(const SADxNArgs& a, const uint8_t* r) {
    const uint8_t* s0 = a.pSrc;
    const uint8_t* s1 = rowAt(a.pSrc, a.srcStep, 1);
    const uint8_t* r1 = rowAt(r, a.refStep, 1);
    const __m128i src = _mm_cvtsi32_si128(int32_t(s0[0] | uint32_t(s1[0]) << 8 | uint32_t(s0[1]) << 16 | uint32_t(s1[1]) << 24));
    const __m128i w0 = _mm_unpacklo_epi8(load8(r), load8(r1));
    const __m128i w1 = _mm_srli_si128(_mm_unpacklo_epi8(load8(r + 1), load8(r1 + 1)), 2);
    const __m128i even = _mm_set1_epi32(0xFFFF);
    return _mm_packus_epi32(_mm_and_si128(_mm_mpsadbw_epu8(w0, src, 0), even),
                            _mm_and_si128(_mm_mpsadbw_epu8(w1, src, 4), even));
  }
};

template <int W>
void sadXN(const SADxNArgs* args) {
  const SADxNArgs& a = *args;
  const int32_t passes = (a.N & ~7) / 8;
  const uint8_t* r = a.pRef;
  uint16_t* out = a.pSAD;
  for (int32_t j = 0; j + 1 < passes; ++j, r += 8, out += 8)
    blk::store16(out, SadXN<W>::template pass<false>(a, r));
  blk::store16(out, SadXN<W>::template pass<true>(a, r));
}

}  // namespace metrics

inline constexpr SADxNKernel ownzoriSAD16x16xN_8u16u_C1R = &metrics::sadXN<16>;
inline constexpr SADxNKernel ownzoriSAD8x8xN_8u16u_C1R = &metrics::sadXN<8>;
inline constexpr SADxNKernel ownzoriSAD4x4xN_8u16u_C1R = &metrics::sadXN<4>;
inline constexpr SADxNKernel ownzoriSAD2x2xN_8u16u_C1R = &metrics::sadXN<2>;

// Lowest position of the smallest of n values (n a positive multiple of 8).
inline int32_t ownzoriIndexOfMin_16u(const uint16_t* v, int32_t n) {
  uint32_t best = 0x10000, at = 0;
  for (int32_t g = 0; g < n; g += 8) {
    const uint32_t m = uint32_t(_mm_cvtsi128_si32(_mm_minpos_epu16(blk::load16(v + g))));
    if ((m & 0xFFFF) < best) best = m & 0xFFFF, at = uint32_t(g) + (m >> 16);
  }
  return int32_t(at);
}

namespace ref {
template <int W>
void sadXN(const SADxNArgs* args) {
  const SADxNArgs& a = *args;
  for (int32_t k = 0; k < (a.N & ~7); ++k) {
    int sum = 0;
    for (int y = 0; y < W; ++y)
      for (int x = 0; x < W; ++x) {
        const int d = blk::rowAt(a.pSrc, a.srcStep, y)[x] - blk::rowAt(a.pRef, a.refStep, y)[x + k];
        sum += d < 0 ? -d : d;
      }
    a.pSAD[k] = uint16_t(sum);
  }
}
inline int32_t indexOfMin(const uint16_t* v, int32_t n) {
  int32_t at = 0;
  for (int32_t k = 1; k < n; ++k)
    if (v[k] < v[at]) at = k;
  return at;
}
}  // namespace ref

}  // namespace zorvc
