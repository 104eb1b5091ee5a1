// Quarter-sample luma interpolation of 16-bit samples: vector kernels in
// 32-bit lanes, their plain forms, and the plain, picture-edge and block
// exports.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "core/arith.h"
#include "core/checks.h"
#include "core/memory.h"
#include "h264/inter/border.h"
#include "h264/inter/inter16_kernels.h"
#include "h264/inter/inter16_simd.h"
#include "h264/inter/luma_plain.h"

namespace zorvc {
namespace {

using simd16::clampPack;
using simd16::load;
using simd16::signedLanes;
using simd16::store;
using simd16::weightPair;

// Six-tap sums in 32-bit lanes come from signed lanes (samples less 32768),
// so they lack 32 * 32768: the taps' sum times that offset.
constexpr int32_t kSumOffset = 32 * 32768;

// Vertical sums of N outputs (lo: outputs 0..3, hi: 4..7) from six rows.
struct Sums {
  __m128i lo, hi;
};

template <int N>
inline Sums sixTap(__m128i s0, __m128i s1, __m128i s2, __m128i s3, __m128i s4, __m128i s5) {
  const __m128i t0 = weightPair(1, -5), t1 = weightPair(20, 20), t2 = weightPair(-5, 1);
  Sums r;
  r.lo = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(s0, s1), t0),
                                     _mm_madd_epi16(_mm_unpacklo_epi16(s2, s3), t1)),
                       _mm_madd_epi16(_mm_unpacklo_epi16(s4, s5), t2));
  if constexpr (N == 8)
    r.hi = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(s0, s1), t0),
                                       _mm_madd_epi16(_mm_unpackhi_epi16(s2, s3), t1)),
                         _mm_madd_epi16(_mm_unpackhi_epi16(s4, s5), t2));
  else
    r.hi = r.lo;
  return r;
}

// Horizontal sums of the N outputs starting at p, even outputs (0, 2, 4, 6)
// apart from odd ones: pmaddwd on the row from column k - 2 pairs the
// samples 2j + k - 2 and 2j + k - 1, taps of output 2j (k even) or 2j + 1
// (k odd). Six loads rather than shifts: the last reaches column N + 2, so
// every load stays in the footprint.
struct RowSums {
  __m128i even, odd;
};
template <int N>
inline RowSums horizontalSums(const uint16_t* p) {
  const __m128i t0 = weightPair(1, -5), t1 = weightPair(20, 20), t2 = weightPair(-5, 1);
  auto at = [&](int k) { return _mm_madd_epi16(signedLanes(load<N>(p + k - 2)), k < 2 ? t0 : k < 4 ? t1 : t2); };
  return {_mm_add_epi32(_mm_add_epi32(at(0), at(2)), at(4)), _mm_add_epi32(_mm_add_epi32(at(1), at(3)), at(5))};
}

// Results packed as even outputs then odd ones, back in column order.
inline __m128i columnOrder(__m128i v) {
  return _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15));
}

// Six source rows (-2 .. 3 of an output row) of N signed lanes.
struct Column {
  __m128i r0, r1, r2, r3, r4, r5;
};
template <int N>
inline Column loadColumn(const uint16_t* p, ptrdiff_t ss) {
  return {signedLanes(load<N>(p - 2 * ss)), signedLanes(load<N>(p - ss)),     signedLanes(load<N>(p)),
          signedLanes(load<N>(p + ss)),     signedLanes(load<N>(p + 2 * ss)), signedLanes(load<N>(p + 3 * ss))};
}
// The window of the next output row, whose row 0 is at p.
template <int N>
inline Column slideColumn(const Column& c, const uint16_t* p, ptrdiff_t ss) {
  return {c.r1, c.r2, c.r3, c.r4, c.r5, signedLanes(load<N>(p + 3 * ss))};
}
template <int N>
inline Sums verticalSums(const Column& c) {
  return sixTap<N>(c.r0, c.r1, c.r2, c.r3, c.r4, c.r5);
}

// Clip1((sum + 16) >> 5).
inline __m128i roundLanes(__m128i v) { return _mm_srai_epi32(_mm_add_epi32(v, _mm_set1_epi32(16 + kSumOffset)), 5); }
template <int N>
inline __m128i roundHalf(const Sums& s, __m128i maxValue) {
  const __m128i lo = roundLanes(s.lo);
  return clampPack(lo, N == 8 ? roundLanes(s.hi) : lo, maxValue);
}
inline __m128i roundHalf(const RowSums& s, __m128i maxValue) {
  return columnOrder(clampPack(roundLanes(s.even), roundLanes(s.odd), maxValue));
}

// a + f - 5 (b + e) + 20 (c + d) in 32-bit lanes.
inline __m128i sixTap32(__m128i a, __m128i b, __m128i c, __m128i d, __m128i e, __m128i f) {
  const __m128i x = _mm_sub_epi32(_mm_slli_epi32(_mm_add_epi32(c, d), 2), _mm_add_epi32(b, e));
  return _mm_add_epi32(_mm_add_epi32(a, f), _mm_add_epi32(_mm_slli_epi32(x, 2), x));
}

// Centre Clip1((J + 512) >> 10) from six rows of horizontal sums: the
// vertical taps over the exact 32-bit sums, the same J as the horizontal
// taps over vertical sums.
inline __m128i centre(const RowSums& b0, const RowSums& b1, const RowSums& b2, const RowSums& b3, const RowSums& b4,
                      const RowSums& b5, __m128i maxValue) {
  const __m128i k = _mm_set1_epi32(512 + 32 * kSumOffset);
  auto lanes = [&](__m128i RowSums::*half) {
    return _mm_srai_epi32(_mm_add_epi32(sixTap32(b0.*half, b1.*half, b2.*half, b3.*half, b4.*half, b5.*half), k), 10);
  };
  return columnOrder(clampPack(lanes(&RowSums::even), lanes(&RowSums::odd), maxValue));
}

// Signed lanes back to samples.
inline __m128i unsignedLanes(__m128i v) { return signedLanes(v); }

// Position (DX, DY), one strip of N columns top to bottom with its window of
// rows or sums in registers, in 32-bit lanes: exact for every sample.
template <int N, int DX, int DY>
void strip32(const uint16_t* s, ptrdiff_t ss, uint16_t* d, ptrdiff_t ds, int32_t h, __m128i maxValue) {
  constexpr bool kCentre = (DX == 2 && DY != 0) || (DY == 2 && DX != 0);  // f, i, j, k, q
  constexpr bool kSide = DY == 2 && DX != 2;                              // i, k: with a vertical half sample
  if constexpr (DY == 0) {  // a, b, c
    for (int32_t y = 0; y < h; ++y, s += ss, d += ds) {
      __m128i v = roundHalf(horizontalSums<N>(s), maxValue);
      if constexpr (DX != 2) v = _mm_avg_epu16(v, load<N>(s + (DX == 3)));
      store<N>(d, v);
    }
  } else if constexpr (!kCentre) {  // d, h, n; e, g, p, r
    constexpr int kCol = DX == 3 ? 1 : 0;
    Column c = loadColumn<N>(s + kCol, ss);
    for (int32_t y = 0;;) {
      __m128i v = roundHalf<N>(verticalSums<N>(c), maxValue);
      if constexpr (DX == 0) {
        if constexpr (DY == 1) v = _mm_avg_epu16(v, unsignedLanes(c.r2));
        if constexpr (DY == 3) v = _mm_avg_epu16(v, unsignedLanes(c.r3));
      } else {
        v = _mm_avg_epu16(v, roundHalf(horizontalSums<N>(s + (DY == 3 ? ss : 0)), maxValue));
      }
      store<N>(d, v);
      if (++y == h) break;
      s += ss;
      d += ds;
      c = slideColumn<N>(c, s + kCol, ss);
    }
  } else {
    RowSums b0 = horizontalSums<N>(s - 2 * ss), b1 = horizontalSums<N>(s - ss), b2 = horizontalSums<N>(s),
            b3 = horizontalSums<N>(s + ss), b4 = horizontalSums<N>(s + 2 * ss);
    Column c{};
    if constexpr (kSide) c = loadColumn<N>(s + (DX == 3), ss);
    for (int32_t y = 0;;) {
      const RowSums b5 = horizontalSums<N>(s + 3 * ss);
      __m128i v = centre(b0, b1, b2, b3, b4, b5, maxValue);
      if constexpr (DX == 2 && DY == 1) v = _mm_avg_epu16(v, roundHalf(b2, maxValue));
      if constexpr (DX == 2 && DY == 3) v = _mm_avg_epu16(v, roundHalf(b3, maxValue));
      if constexpr (kSide) v = _mm_avg_epu16(v, roundHalf<N>(verticalSums<N>(c), maxValue));
      store<N>(d, v);
      if (++y == h) break;
      s += ss;
      d += ds;
      b0 = b1, b1 = b2, b2 = b3, b3 = b4, b4 = b5;
      if constexpr (kSide) c = slideColumn<N>(c, s + (DX == 3), ss);
    }
  }
}

// Clip1((a + f - 5 (b + e) + 20 (c + d) + 16) >> 5) in 16-bit lanes. For
// samples of up to 10 bits the sum lies in -10230..42966; biased by 320 * 32
// it is 26..53222, so the wrapping lanes end with its exact value, whose
// >> 5 less 320 (saturating at 0) is the shifted sum clamped below.
inline __m128i halfSample16(__m128i a, __m128i b, __m128i c, __m128i d, __m128i e, __m128i f, __m128i maxValue) {
  const __m128i t = _mm_sub_epi16(_mm_slli_epi16(_mm_add_epi16(c, d), 2), _mm_add_epi16(b, e));
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(a, f), _mm_add_epi16(_mm_slli_epi16(t, 2), t));
  const __m128i u = _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(16 + 320 * 32)), 5);
  return _mm_min_epu16(_mm_subs_epu16(u, _mm_set1_epi16(320)), maxValue);
}
inline bool tenBits(__m128i v) { return _mm_testz_si128(v, _mm_set1_epi16(int16_t(0xFC00))); }

// Centre of a 16-wide block for samples of up to 10 bits. The vertical
// six-tap sums (-10230..42966) are formed in wrapping 16-bit lanes and kept
// less kMidBias, exact as signed lanes (-26598..26598); every row goes into
// a buffer while the samples read are gathered for one test before any
// store. The horizontal taps then weight the buffer by pmaddwd in 32-bit
// lanes, which lack 32 * kMidBias. False: a sample has more than 10 bits.
constexpr int16_t kMidBias = 16368;
inline __m128i verticalMid16(__m128i a, __m128i b, __m128i c, __m128i d, __m128i e, __m128i f) {
  const __m128i t = _mm_sub_epi16(_mm_slli_epi16(_mm_add_epi16(c, d), 2), _mm_add_epi16(b, e));
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(a, f), _mm_add_epi16(_mm_slli_epi16(t, 2), t));
  return _mm_sub_epi16(sum, _mm_set1_epi16(kMidBias));
}
inline bool centre16Wide(const uint16_t* s, ptrdiff_t ss, uint16_t* d, ptrdiff_t ds, int32_t h, __m128i maxValue) {
  // Row y, column c: the vertical sum at source column c - 2 (columns -2..18).
  alignas(16) int16_t mid[16][24];
  __m128i read = _mm_setzero_si128();
  // Three strips of eight columns from -2, 6 and 11: the last ends at 18.
#pragma GCC unroll 3
  for (int g = 0; g < 3; ++g) {
    const int col = g == 0 ? -2 : g == 1 ? 6 : 11;
    const uint16_t* p = s + col;
    __m128i r0 = load<8>(p - 2 * ss), r1 = load<8>(p - ss), r2 = load<8>(p), r3 = load<8>(p + ss),
            r4 = load<8>(p + 2 * ss);
    read = _mm_or_si128(read, _mm_or_si128(_mm_or_si128(_mm_or_si128(r0, r1), _mm_or_si128(r2, r3)), r4));
#pragma GCC unroll 2
    for (int32_t y = 0; y < h; ++y, p += ss) {
      const __m128i r5 = load<8>(p + 3 * ss);
      read = _mm_or_si128(read, r5);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&mid[y][col + 2]), verticalMid16(r0, r1, r2, r3, r4, r5));
      r0 = r1, r1 = r2, r2 = r3, r3 = r4, r4 = r5;
    }
  }
  if (!tenBits(read)) return false;
  const __m128i t0 = weightPair(1, -5), t1 = weightPair(20, 20), t2 = weightPair(-5, 1);
  const __m128i k = _mm_set1_epi32(512 + 32 * kMidBias);
#pragma GCC unroll 2
  for (int32_t y = 0; y < h; ++y, d += ds) {
#pragma GCC unroll 2
    for (int x = 0; x < 16; x += 8) {
      auto at = [&](int j) {
        return _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&mid[y][x + j])),
                              j < 2 ? t0 : j < 4 ? t1 : t2);
      };
      const __m128i even = _mm_add_epi32(_mm_add_epi32(at(0), at(2)), at(4));
      const __m128i odd = _mm_add_epi32(_mm_add_epi32(at(1), at(3)), at(5));
      const __m128i v = clampPack(_mm_srai_epi32(_mm_add_epi32(even, k), 10), _mm_srai_epi32(_mm_add_epi32(odd, k), 10),
                                  maxValue);
      store<8>(d + x, columnOrder(v));
    }
  }
  return true;
}

// The strip in 16-bit lanes where the position allows (a, b, c and d, h, n)
// while the samples read have at most 10 bits; from the first row that
// holds a larger one, the rest of the strip goes through the 32-bit lanes.
template <int N, int DX, int DY>
[[gnu::always_inline]] inline void strip(const uint16_t* s, ptrdiff_t ss, uint16_t* d, ptrdiff_t ds, int32_t h,
                                         __m128i maxValue) {
  if constexpr (DY == 0) {
#pragma GCC unroll 2
    for (int32_t y = 0; y < h; ++y, s += ss, d += ds) {
      // Columns -2 .. N + 2: a and f cover them for N = 8, with c for N = 4.
      const __m128i a = load<N>(s - 2), c = load<N>(s), f = load<N>(s + 3);
      const __m128i read = N == 8 ? _mm_or_si128(a, f) : _mm_or_si128(_mm_or_si128(a, f), c);
      if (!tenBits(read)) return strip32<N, DX, DY>(s, ss, d, ds, h - y, maxValue);
      __m128i v = halfSample16(a, load<N>(s - 1), c, load<N>(s + 1), load<N>(s + 2), f, maxValue);
      if constexpr (DX != 2) v = _mm_avg_epu16(v, load<N>(s + (DX == 3)));
      store<N>(d, v);
    }
  } else if constexpr (DX == 0) {
    __m128i r0 = load<N>(s - 2 * ss), r1 = load<N>(s - ss), r2 = load<N>(s), r3 = load<N>(s + ss),
            r4 = load<N>(s + 2 * ss);
    if (!tenBits(_mm_or_si128(_mm_or_si128(_mm_or_si128(r0, r1), _mm_or_si128(r2, r3)), r4)))
      return strip32<N, DX, DY>(s, ss, d, ds, h, maxValue);
#pragma GCC unroll 2
    for (int32_t y = 0; y < h; ++y, s += ss, d += ds) {
      const __m128i r5 = load<N>(s + 3 * ss);
      if (!tenBits(r5)) return strip32<N, DX, DY>(s, ss, d, ds, h - y, maxValue);
      __m128i v = halfSample16(r0, r1, r2, r3, r4, r5, maxValue);
      if constexpr (DY == 1) v = _mm_avg_epu16(v, r2);
      if constexpr (DY == 3) v = _mm_avg_epu16(v, r3);
      store<N>(d, v);
      r0 = r1, r1 = r2, r2 = r3, r3 = r4, r4 = r5;
    }
  } else {
    strip32<N, DX, DY>(s, ss, d, ds, h, maxValue);
  }
}

// Position (DX, DY), eight (then four) columns at a time.
template <int DX, int DY>
[[gnu::always_inline]] inline void lumaBlock(const uint16_t* src, ptrdiff_t ss, uint16_t* dst, ptrdiff_t ds,
                                             int32_t width, int32_t h, int32_t bitDepth) {
  const __m128i maxValue = _mm_set1_epi16(int16_t(maxSampleOf(bitDepth)));
  if constexpr (DY == 0) {
    if (width == 16) {
      // Both halves of a row at once: one test of the row's samples.
      const uint16_t* s = src;
      uint16_t* d = dst;
#pragma GCC unroll 2
      for (int32_t y = 0; y < h; ++y, s += ss, d += ds) {
        const __m128i a0 = load<8>(s - 2), f0 = load<8>(s + 3), a1 = load<8>(s + 6), f1 = load<8>(s + 11);
        if (!tenBits(_mm_or_si128(_mm_or_si128(a0, f0), _mm_or_si128(a1, f1)))) {
          strip32<8, DX, DY>(s, ss, d, ds, h - y, maxValue);
          return strip32<8, DX, DY>(s + 8, ss, d + 8, ds, h - y, maxValue);
        }
        __m128i v0 = halfSample16(a0, load<8>(s - 1), load<8>(s), load<8>(s + 1), load<8>(s + 2), f0, maxValue);
        __m128i v1 = halfSample16(a1, load<8>(s + 7), load<8>(s + 8), load<8>(s + 9), load<8>(s + 10), f1, maxValue);
        if constexpr (DX != 2) {
          v0 = _mm_avg_epu16(v0, load<8>(s + (DX == 3)));
          v1 = _mm_avg_epu16(v1, load<8>(s + 8 + (DX == 3)));
        }
        store<8>(d, v0);
        store<8>(d + 8, v1);
      }
      return;
    }
  } else if constexpr (DX == 0) {
    if (width == 16) {
      // Both halves of a row at once, their windows of six rows in registers.
      const uint16_t* s = src;
      uint16_t* d = dst;
      __m128i l0 = load<8>(s - 2 * ss), l1 = load<8>(s - ss), l2 = load<8>(s), l3 = load<8>(s + ss),
              l4 = load<8>(s + 2 * ss);
      __m128i h0 = load<8>(s + 8 - 2 * ss), h1 = load<8>(s + 8 - ss), h2 = load<8>(s + 8), h3 = load<8>(s + 8 + ss),
              h4 = load<8>(s + 8 + 2 * ss);
      const __m128i any = _mm_or_si128(_mm_or_si128(_mm_or_si128(l0, l1), _mm_or_si128(l2, l3)),
                                       _mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3)));
      if (!tenBits(_mm_or_si128(any, _mm_or_si128(l4, h4)))) {
        strip32<8, DX, DY>(s, ss, d, ds, h, maxValue);
        return strip32<8, DX, DY>(s + 8, ss, d + 8, ds, h, maxValue);
      }
#pragma GCC unroll 2
      for (int32_t y = 0; y < h; ++y, s += ss, d += ds) {
        const __m128i l5 = load<8>(s + 3 * ss), h5 = load<8>(s + 8 + 3 * ss);
        if (!tenBits(_mm_or_si128(l5, h5))) {
          strip32<8, DX, DY>(s, ss, d, ds, h - y, maxValue);
          return strip32<8, DX, DY>(s + 8, ss, d + 8, ds, h - y, maxValue);
        }
        __m128i v0 = halfSample16(l0, l1, l2, l3, l4, l5, maxValue);
        __m128i v1 = halfSample16(h0, h1, h2, h3, h4, h5, maxValue);
        if constexpr (DY == 1) v0 = _mm_avg_epu16(v0, l2), v1 = _mm_avg_epu16(v1, h2);
        if constexpr (DY == 3) v0 = _mm_avg_epu16(v0, l3), v1 = _mm_avg_epu16(v1, h3);
        store<8>(d, v0);
        store<8>(d + 8, v1);
        l0 = l1, l1 = l2, l2 = l3, l3 = l4, l4 = l5;
        h0 = h1, h1 = h2, h2 = h3, h3 = h4, h4 = h5;
      }
      return;
    }
  }
  if constexpr (DX == 2 && DY == 2)
    if (width == 16 && centre16Wide(src, ss, dst, ds, h, maxValue)) return;
  simd16::forChunks<4>(width, [&]<int N>(int32_t x) { strip<N, DX, DY>(src + x, ss, dst + x, ds, h, maxValue); });
}

// The position's block from plain arguments (the plain export's call) and
// from a kernel record.
using LumaRun16u = void (*)(const uint16_t* src, ptrdiff_t ss, uint16_t* dst, ptrdiff_t ds, int32_t width, int32_t h,
                            int32_t bitDepth);
template <int DX, int DY>
void lumaRun(const uint16_t* src, ptrdiff_t ss, uint16_t* dst, ptrdiff_t ds, int32_t width, int32_t h,
             int32_t bitDepth) {
  lumaBlock<DX, DY>(src, ss, dst, ds, width, h, bitDepth);
}
template <int DX, int DY>
void lumaKernel(const ReferenceArea16uArgs* a) {
  lumaBlock<DX, DY>(a->pSrc, a->srcStep, a->pDst, a->dstStep, a->width, a->height, a->bitDepth);
}
template <int... P>
constexpr std::array<LumaRun16u, 16> makeRunTable(std::integer_sequence<int, P...>) {
  return {{lumaRun<P & 3, (P >> 2)>...}};
}
// Entry 0 is never called: the export copies a full-sample block itself.
constexpr std::array<LumaRun16u, 16> kLumaRuns = makeRunTable(std::make_integer_sequence<int, 16>());

template <int... P>
constexpr LumaInterpolation16uKernelTable makeVectorTable(std::integer_sequence<int, P...>) {
  return {{(P == 0 ? ownzoriCopy_16u_C1R : lumaKernel<P & 3, (P >> 2)>)...}};
}

// Plain forms: the shared templated luma members at the record's width.
template <int P>
void plainKernel(const ReferenceArea16uArgs* a) {
  auto run = [&]<int W>() {
    if constexpr (P == 0)
      ref::copy<W>(a);
    else
      ref::interpolate<W, P & 3, (P >> 2)>(a);
  };
  switch (a->width) {
    case 4: run.template operator()<4>(); break;
    case 8: run.template operator()<8>(); break;
    case 12: run.template operator()<12>(); break;
    default: run.template operator()<16>(); break;
  }
}

template <int... P>
constexpr LumaInterpolation16uKernelTable makePlainTable(std::integer_sequence<int, P...>) {
  return {{plainKernel<P>...}};
}

}  // namespace

void ownzoriCopy_16u_C1R(const ReferenceArea16uArgs* a) {
  // Column strips, each top to bottom; the record's words in locals, since
  // vector stores may alias them.
  const ptrdiff_t ss = a->srcStep, ds = a->dstStep;
  const int32_t h = a->height;
  const uint16_t* const src = a->pSrc;
  uint16_t* const dst = a->pDst;
  simd16::forChunks<2>(a->width, [&]<int N>(int32_t x) {
    const uint16_t* s = src + x;
    uint16_t* d = dst + x;
    for (int32_t y = 0; y < h; ++y, s += ss, d += ds) store<N>(d, load<N>(s));
  });
}

constexpr LumaInterpolation16uKernelTable kLumaInterpolation16uKernels =
    makeVectorTable(std::make_integer_sequence<int, 16>());
namespace ref {
constexpr LumaInterpolation16uKernelTable kLumaInterpolation16uKernels =
    makePlainTable(std::make_integer_sequence<int, 16>());
}  // namespace ref

namespace {

// Area buffer of the edge and replicated forms: 21 rows of 32 elements.
constexpr int32_t kAreaPitch = 32;
struct alignas(64) AreaBuffer {
  uint16_t e[21 * kAreaPitch];
};

inline ZorStatus checkLuma(const Interpolation16uArgs* a) {
  if (a == nullptr) return StatusNullPointer;
  ZORVC_TRY(checkNotNull(a->pSrc, a->pDst));
  if (a->srcStep < a->width || a->dstStep < a->width) return StatusBadStep;
  if (uint32_t(a->dx) > 3 || uint32_t(a->dy) > 3) return StatusBadArgument;
  auto side = [](int32_t v) { return v == 4 || v == 8 || v == 16; };
  if (!side(a->height) || !side(a->width) || a->width + a->height == 20) return StatusBadSize;
  return StatusOk;
}

// Top and Bottom: the area in a buffer, then the kernel on it.
template <PictureEdge kEdge>
ZorStatus interpolateLumaEdge(const Interpolation16uArgs* pArgs, int32_t outsideRows) {
  ZORVC_TRY(checkLuma(pArgs));
  const Interpolation16uArgs& a = *pArgs;
  const int32_t top = a.dy ? 2 : 0, left = a.dx ? 2 : 0;
  AreaBuffer buf;
  copyAreaRows<kEdge>(a.pSrc, a.srcStep, a.height, outsideRows, -top, a.height + (a.dy ? 5 : 0), -left,
                      a.width + (a.dx ? 5 : 0), buf.e, kAreaPitch);
  const ReferenceArea16uArgs k = kernelRecordOf(a, buf.e + top * kAreaPitch + left, kAreaPitch);
  kLumaInterpolation16uKernels.entry[4 * a.dy + a.dx](&k);
  return StatusOk;
}

}  // namespace

int32_t ownzoriInterpolateLumaReplicated_H264_16u_C1R(int32_t borderFlags, ReferenceArea16uArgs* args) {
  AreaBuffer buf;
  return interpolateOnReplicatedArea(borderFlags, args, buf.e, kLumaInterpolation16uKernels);
}

}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZorStatus zoriInterpolateLuma_H264_16u_C1R(const Interpolation16uArgs* pArgs) {
  ZORVC_TRY(checkLuma(pArgs));
  const Interpolation16uArgs& a = *pArgs;
  const int32_t p = 4 * a.dy + a.dx;
  if (p == 0) {
    const ReferenceArea16uArgs k = kernelRecordOf(a, a.pSrc, a.srcStep);
    ownzoriCopy_16u_C1R(&k);
  } else {
    kLumaRuns[size_t(p)](a.pSrc, a.srcStep, a.pDst, a.dstStep, a.width, a.height, a.bitDepth);
  }
  return StatusOk;
}

ZorStatus zoriInterpolateLumaTop_H264_16u_C1R(const Interpolation16uArgs* pArgs, int32_t outsideRows) {
  return interpolateLumaEdge<PictureEdge::Top>(pArgs, outsideRows);
}

ZorStatus zoriInterpolateLumaBottom_H264_16u_C1R(const Interpolation16uArgs* pArgs, int32_t outsideRows) {
  return interpolateLumaEdge<PictureEdge::Bottom>(pArgs, outsideRows);
}

ZorStatus zoriInterpolateLumaBlock_H264_16u_P1R(const MotionBlock16uArgs* pArgs) {
  if (pArgs == nullptr) return StatusNullPointer;
  const MotionBlock16uArgs& m = *pArgs;
  ZORVC_TRY(checkNotNull(m.pSrc, m.pDst));
  // Sizes below 1 would predict nothing and hand the replication an empty
  // area: refused like the other faults of size.
  if ((m.blockHeight & 3) != 0 || (m.blockWidth & ~28) != 0 || m.blockWidth > 16 || m.blockHeight > 16 ||
      m.blockWidth < 1 || m.blockHeight < 1)
    return StatusBadSize;
  ReferenceArea16uArgs area{};
  area.dstStep = m.dstStep;
  area.pDst = m.pDst;
  area.width = m.blockWidth;
  area.height = m.blockHeight;
  area.bitDepth = m.bitDepth;
  if (m.mvX == 0 && m.mvY == 0) {
    area.pSrc = offsetRows(m.pSrc, m.blockY, m.srcStep, m.blockX);
    area.srcStep = m.srcStep;
    kLumaInterpolation16uKernels.entry[0](&area);
    return StatusOk;
  }
  // Replication needs at least one frame sample.
  if (m.frameWidth < 1 || m.frameHeight < 1) return StatusBadSize;
  const BlockArea b =
      blockAreaOf(m.blockX, m.blockY, m.mvX, m.mvY, m.blockWidth, m.blockHeight, m.frameWidth, m.frameHeight, 2, 2, 5);
  area.kernelIndex = 4 * b.fy + b.fx;
  area.srcStep = m.srcStep;
  if (b.flags == 0) {
    area.pSrc = offsetRows(m.pSrc, b.y, m.srcStep, b.x);
    kLumaInterpolation16uKernels.entry[area.kernelIndex](&area);
    return StatusOk;
  }
  setReferenceArea(area, b, m.pSrc, m.frameWidth, m.frameHeight);
  return ownzoriInterpolateLumaReplicated_H264_16u_C1R(b.flags, &area);
}

}  // extern "C"
