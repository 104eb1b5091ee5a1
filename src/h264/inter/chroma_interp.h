// Eighth-sample chroma interpolation kernels of 8-bit samples.
#pragma once
#include <immintrin.h>

#include <cstddef>

#include "h264/inter/inter_records.h"
#include "h264/inter/weight_simd.h"

namespace zorvc {

using ChromaKernel = void (*)(const InterpolationArgs*);

// (width & 12) | (dy != 0) << 1 | (dx != 0).
constexpr int32_t chromaKernelIndex(int32_t width, int32_t dx, int32_t dy) {
  return (width & 12) | (dy != 0 ? 2 : 0) | (dx != 0 ? 1 : 0);
}

// Planar kernels: width 2, 4 or 8 samples, by index.
ChromaKernel chromaPlanarKernel(int32_t index);
// Interleaved kernels: width 2, 4 or 8 pairs, by index; both components of a
// pair are filtered apart.
ChromaKernel chromaInterleavedKernel(int32_t index);

// Copies the area read by the planar kernel of `index` (width pairs, plus one
// with a horizontal fraction; height rows, plus one with a vertical fraction)
// out of an interleaved plane into two planes at pitch `pitch`.
void ownzoriSplitChromaArea_8u_C2P2R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pCb, uint8_t* pCr,
                                     int32_t pitch, int32_t index, int32_t width, int32_t height);

// Interleaved area (args->pSrc) into two planar blocks (args->pDst, pDst2).
void ownzoriInterpolateChromaSplit_H264_8u_C2P2R(const ReferenceAreaArgs* args);

// Bilinear rows of 8-bit samples, shared with the VC-1 bilinear kernels.
// Each output byte weights the byte pair (A, next) by wTop, next being its
// right neighbour kStride bytes on (kH) or the byte below (kV only); the
// two-axis form adds the pair of the row below weighted by wBottom. A weight
// word holds the weight of A in its low byte and that of next in its high
// byte. The result is (sum + rnd) >> kShift; the caller keeps every sum
// within 16 bits (weights summing to at most 64), so pmaddubsw never
// saturates. Only the footprint is loaded: kBytes of each row, plus kStride
// with kH, and row h with kV. Rows narrower than 8 bytes go two to a
// register, so h is even for them.
namespace chroma8 {

using wsimd::loadN;
using wsimd::storeN;

// Bytes of p interleaved with those of q (bytes 0..7 in lo, 8..15 in hi).
template <int kBytes>
struct BytePairs {
  __m128i lo, hi;
  BytePairs(const uint8_t* p, const uint8_t* q) {
    const __m128i a = loadN<kBytes>(p), b = loadN<kBytes>(q);
    lo = _mm_unpacklo_epi8(a, b);
    hi = kBytes == 16 ? _mm_unpackhi_epi8(a, b) : lo;
  }
};

inline __m128i wordsOf(int32_t w) { return _mm_set1_epi32(int32_t(uint32_t(uint16_t(w)) * 0x10001u)); }

// The same with the weight words already in every 16-bit lane.
template <int kBytes, int kStride, bool kH, bool kV, int kShift>
[[gnu::always_inline]] inline void filterRowsBy(const uint8_t* s, ptrdiff_t ss, uint8_t* d, ptrdiff_t ds, int32_t h,
                                                __m128i wT, __m128i wB, int32_t rnd) {
  if constexpr (!kH && !kV) {
    for (int32_t y = 0; y < h; ++y, s += ss, d += ds) storeN<kBytes>(d, loadN<kBytes>(s));
  } else {
    const ptrdiff_t next = kH ? kStride : ss;
    const __m128i r = _mm_set1_epi16(int16_t(rnd));
    // With the half as rounding term, (v + rnd) >> kShift is one pmulhrsw by
    // 2^(15 - kShift) (v >= 0).
    const __m128i m = _mm_set1_epi16(int16_t(1 << (15 - kShift)));
    const bool half = rnd == 1 << (kShift - 1);
    auto finish = [&](__m128i v) {
      return half ? _mm_mulhrs_epi16(v, m) : _mm_srli_epi16(_mm_add_epi16(v, r), kShift);
    };
    auto two = [&](const BytePairs<kBytes>& p, const BytePairs<kBytes>& q) {
      __m128i v = _mm_maddubs_epi16(p.lo, wT);
      if constexpr (kH && kV) v = _mm_add_epi16(v, _mm_maddubs_epi16(q.lo, wB));
      return finish(v);
    };
    if constexpr (kBytes <= 4) {
      // Two rows in the two 64-bit halves of one register.
      auto store2 = [&](uint8_t* o, __m128i v) {
        const __m128i b = _mm_packus_epi16(v, v);
        storeN<kBytes>(o, b);
        storeN<kBytes>(o + ds, _mm_srli_si128(b, 4));
      };
      auto rows = [](const BytePairs<kBytes>& p, const BytePairs<kBytes>& q) {
        BytePairs<kBytes> t = p;
        t.lo = _mm_unpacklo_epi64(p.lo, q.lo);
        return t;
      };
      if constexpr (kH && kV) {
        BytePairs<kBytes> top(s, s + next);
        for (int32_t y = 0; y < h; y += 2, s += 2 * ss, d += 2 * ds) {
          const BytePairs<kBytes> r1(s + ss, s + ss + next), r2(s + 2 * ss, s + 2 * ss + next);
          store2(d, two(rows(top, r1), rows(r1, r2)));
          top = r2;
        }
      } else {
        for (int32_t y = 0; y < h; y += 2, s += 2 * ss, d += 2 * ds) {
          const BytePairs<kBytes> r0(s, s + next), r1(s + ss, s + ss + next);
          store2(d, two(rows(r0, r1), r0));
        }
      }
    } else if constexpr (kBytes == 8) {
      // Two output rows per pass, packed together.
      auto store2 = [&](uint8_t* o, __m128i v0, __m128i v1) {
        const __m128i b = _mm_packus_epi16(v0, v1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), b);
        _mm_storeh_pd(reinterpret_cast<double*>(o + ds), _mm_castsi128_pd(b));
      };
      int32_t y = 0;
      if constexpr (kH && kV) {
        BytePairs<8> top(s, s + next);
#pragma GCC unroll 4
        for (; y + 2 <= h; y += 2, s += 2 * ss, d += 2 * ds) {
          const BytePairs<8> r1(s + ss, s + ss + next), r2(s + 2 * ss, s + 2 * ss + next);
          store2(d, two(top, r1), two(r1, r2));
          top = r2;
        }
        if (y < h) {
          const BytePairs<8> r1(s + ss, s + ss + next);
          storeN<8>(d, _mm_packus_epi16(two(top, r1), two(top, r1)));
        }
      } else if constexpr (kV) {
        // Pairs of a row with the row below: every row is loaded once.
        __m128i above = loadN<8>(s);
#pragma GCC unroll 4
        for (; y + 2 <= h; y += 2, s += 2 * ss, d += 2 * ds) {
          const __m128i r1 = loadN<8>(s + ss), r2 = loadN<8>(s + 2 * ss);
          const __m128i v0 = finish(_mm_maddubs_epi16(_mm_unpacklo_epi8(above, r1), wT));
          const __m128i v1 = finish(_mm_maddubs_epi16(_mm_unpacklo_epi8(r1, r2), wT));
          store2(d, v0, v1);
          above = r2;
        }
        if (y < h) {
          const __m128i v = finish(_mm_maddubs_epi16(_mm_unpacklo_epi8(above, loadN<8>(s + ss)), wT));
          storeN<8>(d, _mm_packus_epi16(v, v));
        }
      } else {
#pragma GCC unroll 4
        for (; y + 2 <= h; y += 2, s += 2 * ss, d += 2 * ds) {
          const BytePairs<8> r0(s, s + next), r1(s + ss, s + ss + next);
          store2(d, two(r0, r0), two(r1, r1));
        }
        if (y < h) {
          const BytePairs<8> r0(s, s + next);
          storeN<8>(d, _mm_packus_epi16(two(r0, r0), two(r0, r0)));
        }
      }
    } else {
      // 16 bytes: one row per pass, in two halves.
      auto full = [&](const BytePairs<16>& p, const BytePairs<16>& q) {
        __m128i lo = _mm_maddubs_epi16(p.lo, wT), hi = _mm_maddubs_epi16(p.hi, wT);
        if constexpr (kH && kV) {
          lo = _mm_add_epi16(lo, _mm_maddubs_epi16(q.lo, wB));
          hi = _mm_add_epi16(hi, _mm_maddubs_epi16(q.hi, wB));
        }
        return _mm_packus_epi16(finish(lo), finish(hi));
      };
      if constexpr (kH && kV) {
        BytePairs<16> top(s, s + next);
        for (int32_t y = 0; y < h; ++y, s += ss, d += ds) {
          const BytePairs<16> bot(s + ss, s + ss + next);
          storeN<16>(d, full(top, bot));
          top = bot;
        }
      } else {
        for (int32_t y = 0; y < h; ++y, s += ss, d += ds) {
          const BytePairs<16> p(s, s + next);
          storeN<16>(d, full(p, p));
        }
      }
    }
  }
}

template <int kBytes, int kStride, bool kH, bool kV, int kShift>
[[gnu::always_inline]] inline void filterRows(const uint8_t* s, ptrdiff_t ss, uint8_t* d, ptrdiff_t ds, int32_t h,
                                              int32_t wTop, int32_t wBottom, int32_t rnd) {
  filterRowsBy<kBytes, kStride, kH, kV, kShift>(s, ss, d, ds, h, wordsOf(wTop), wordsOf(wBottom), rnd);
}

// H.264 weights of eighth-sample fractions dx, dy (0..7): the two-axis
// weights are the products of the axes' weights, sum 64, shift 6; one axis
// sums to 8, shift 3.
template <int kBytes, int kStride, bool kH, bool kV>
[[gnu::always_inline]] inline void h264Rows(const uint8_t* s, ptrdiff_t ss, uint8_t* d, ptrdiff_t ds, int32_t dx,
                                            int32_t dy, int32_t h) {
  const int32_t fx = dx & 7, fy = dy & 7;
  const int32_t across = (8 - fx) | (fx << 8);
  if constexpr (kH && kV)
    filterRows<kBytes, kStride, true, true, 6>(s, ss, d, ds, h, (8 - fy) * across, fy * across, 32);
  else if constexpr (kH)
    filterRows<kBytes, kStride, true, false, 3>(s, ss, d, ds, h, across, 0, 4);
  else if constexpr (kV)
    filterRows<kBytes, kStride, false, true, 3>(s, ss, d, ds, h, (8 - fy) | (fy << 8), 0, 4);
  else
    filterRows<kBytes, kStride, false, false, 0>(s, ss, d, ds, h, 0, 0, 0);
}

}  // namespace chroma8

// Plain form of every kernel: the formula sample by sample. kPer is 1 for a
// plane and 2 for interleaved pairs.
namespace ref {
template <class Sample>
void interpolateChroma(const Sample* src, int32_t srcStep, Sample* dst, int32_t dstStep, int32_t dx, int32_t dy,
                       int32_t width, int32_t height, int kPer) {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width * kPer; ++x) {
      const Sample* r0 = offsetRows(src, y, srcStep);
      const Sample* r1 = offsetRows(src, y + 1, srcStep);
      const int32_t A = r0[x], B = dx ? r0[x + kPer] : 0, C = dy ? r1[x] : 0, D = dx && dy ? r1[x + kPer] : 0;
      offsetRows(dst, y, dstStep)[x] =
          Sample(((8 - dx) * (8 - dy) * A + dx * (8 - dy) * B + (8 - dx) * dy * C + dx * dy * D + 32) >> 6);
    }
}
}  // namespace ref

}  // namespace zorvc
