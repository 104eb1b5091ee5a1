// Sums of differences per 4x4 sub-block, with the differences optionally
// regrouped 16 per sub-block (4 rows of 4) in raster order of sub-blocks.
#pragma once
#include "metrics/common.h"

namespace zorvc {
namespace metrics {

// Differences of a 16- or 8-wide block, 8 int16 lanes per vector: vector g
// of a row holds sub-block columns 2g and 2g + 1.
template <int G, bool WithDiff, class Row, class SumT>
inline void sumsDiff(Row row, int bands, SumT* sums, int16_t* diff) {
  // Multiplying by one in madd adds neighbouring int16 lanes into int32 lanes, so the running sums
  // cannot overflow 16 bits.
  const __m128i one = ones16();
  for (int b = 0; b < bands; ++b) {
    __m128i acc[G];
    for (auto& a : acc) a = _mm_setzero_si128();
    for (int r = 0; r < 4; ++r) {
      __m128i d[G];
      row(4 * b + r, d);
      for (int g = 0; g < G; ++g) {
        if constexpr (WithDiff) {
          // Sub-block index times 16, plus 4 per row. With G = 2, b = 1, g = 1, r = 2 this is 16 *
          // 6 + 8 = 104: row 2 of sub-block 6.
          int16_t* at = diff + 16 * (2 * G * b + 2 * g) + 4 * r;
          blk::store8(at, d[g]);
          // The upper four lanes belong to the sub-block on the right, whose 16 differences start
          // 16 entries later.
          blk::store8(at + 16, _mm_unpackhi_epi64(d[g], d[g]));
        }
        // Lanes 0 and 1 collect the left sub-block of the pair, lanes 2 and 3 the right one.
        acc[g] = _mm_add_epi32(acc[g], _mm_madd_epi16(d[g], one));
      }
    }
    // For G = 2 this yields the band's four sums from left to right. For G = 1 both operands are
    // acc[0], so the two sums appear twice and only the low half is stored.
    const __m128i s = _mm_hadd_epi32(acc[0], acc[G - 1]);  // sub-blocks 2G b ..
    if constexpr (sizeof(SumT) == 2) {
      // The pack saturates, but sums of 8-bit differences stay within 4080 and pass unchanged.
      const __m128i p = _mm_packs_epi32(s, s);
      if constexpr (G == 2) blk::store8(sums + 4 * b, p);
      else blk::store4(sums + 2 * b, p);
    } else {
      if constexpr (G == 2) blk::store16(sums + 4 * b, s);
      else blk::store8(sums + 2 * b, s);
    }
  }
}

template <int W>
struct Rows8u {
  const uint8_t* s;
  int32_t ss;
  const uint8_t* p;
  int32_t ps;
  void operator()(int y, __m128i* d) const {
    // The 8-wide form loads 8 bytes per row, so nothing to the right of the block is touched.
    const __m128i a = W == 16 ? load16(rowAt(s, ss, y)) : load8(rowAt(s, ss, y));
    const __m128i b = W == 16 ? load16(rowAt(p, ps, y)) : load8(rowAt(p, ps, y));
    d[0] = _mm_sub_epi16(_mm_cvtepu8_epi16(a), _mm_cvtepu8_epi16(b));
    if constexpr (W == 16) {
      const __m128i zero = _mm_setzero_si128();
      d[1] = _mm_sub_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    }
  }
};
template <int W>
struct Rows16u {
  const uint16_t* s;
  int32_t ss;
  const uint16_t* p;
  int32_t ps;
  void operator()(int y, __m128i* d) const {
    const uint8_t* a = reinterpret_cast<const uint8_t*>(rowAt(s, ss, y));
    const uint8_t* b = reinterpret_cast<const uint8_t*>(rowAt(p, ps, y));
    // The subtraction wraps at 16 bits: 65535 - 0 becomes -1, and the wrapped value is what enters
    // both the sums and the stored differences. Offsets are in bytes, 16 for each 8 samples.
    for (int g = 0; g < W / 8; ++g) d[g] = _mm_sub_epi16(load16(a + 16 * g), load16(b + 16 * g));
  }
};
// Component C (0 even bytes, 1 odd bytes) of interleaved rows.
template <int C>
struct RowsC2 {
  const uint8_t* s;
  int32_t ss;
  const uint8_t* p;
  int32_t ps;
  void operator()(int y, __m128i* d) const {
    // Gathers the eight bytes of component C in the low half; an index of -1 makes the byte zero.
    const __m128i pick = _mm_setr_epi8(C, C + 2, C + 4, C + 6, C + 8, C + 10, C + 12, C + 14, -1, -1, -1, -1, -1, -1,
                                       -1, -1);
    const __m128i a = _mm_shuffle_epi8(load16(rowAt(s, ss, y)), pick);
    // The prediction is not interleaved, so 8 bytes of it match 16 bytes of source.
    d[0] = _mm_sub_epi16(_mm_cvtepu8_epi16(a), _mm_cvtepu8_epi16(load8(rowAt(p, ps, y))));
  }
};

template <int W, bool WithDiff>
void sumsDiff8u(const uint8_t* s, int32_t ss, const uint8_t* p, int32_t ps, int16_t* sums, int16_t* diff) {
  // W = 16 gives 2 vectors per row and 4 bands, W = 8 gives 1 vector and 2 bands.
  sumsDiff<W / 8, WithDiff>(Rows8u<W>{s, ss, p, ps}, W / 4, sums, diff);
}
template <int W>
void sumsDiff16u(const uint16_t* s, int32_t ss, const uint16_t* p, int32_t ps, int32_t* sums, int16_t* diff) {
  const Rows16u<W> rows{s, ss, p, ps};
  if (diff) sumsDiff<W / 8, true>(rows, W / 4, sums, diff);
  else sumsDiff<W / 8, false>(rows, W / 4, sums, diff);
}
template <bool WithDiff>
void sumsDiffC2(const uint8_t* s, int32_t ss, const uint8_t* p1, int32_t ps1, const uint8_t* p2, int32_t ps2,
                int16_t* sums1, int16_t* diff1, int16_t* sums2, int16_t* diff2) {
  // The source is walked twice, once per component, each time against its own prediction and into
  // its own outputs.
  sumsDiff<1, WithDiff>(RowsC2<0>{s, ss, p1, ps1}, 2, sums1, diff1);
  sumsDiff<1, WithDiff>(RowsC2<1>{s, ss, p2, ps2}, 2, sums2, diff2);
}

}  // namespace metrics

namespace ref {

// d(x, y) = sample(x, y) - pred(x, y) as given by `at`; w x w block.
template <class SumT, class At>
inline void sumsDiff(At at, int w, SumT* sums, int16_t* diff) {
  const int n = w / 4;
  for (int k = 0; k < n * n; ++k) {
    int32_t sum = 0;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        // k % n is the sub-block column and k / n its row: with n = 4, k = 6 starts at x = 8, y =
        // 4.
        const int16_t d = at((k % n) * 4 + c, (k / n) * 4 + r);
        if (diff) diff[16 * k + 4 * r + c] = d;
        sum += d;
      }
    sums[k] = SumT(sum);
  }
}
template <class T>
inline auto diffAt(const T* s, int32_t ss, const T* p, int32_t ps) {
  return [=](int x, int y) {
    // Narrowing through uint16_t gives the same wrap at 16 bits as the vector subtraction in
    // Rows16u; 8-bit samples never reach it.
    return int16_t(uint16_t(int32_t(blk::getAt(blk::rowAt(s, ss, y), x)) - int32_t(blk::getAt(blk::rowAt(p, ps, y), x))));
  };
}

}  // namespace ref
}  // namespace zorvc
