// Vector luma kernels: six-tap sums as multiply-adds of byte pairs in 16-bit
// lanes, eight outputs per vector. Every load stays inside the source
// footprint, so a block at the very end of a buffer is safe.
#include "h264/inter/luma_interp.h"

#include <immintrin.h>

#include <cstring>

namespace zorvc {
namespace {

inline __m128i load32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}
inline __m128i load64(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline __m128i load128(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// W bytes of a row, in the low bytes.
template <int W>
inline __m128i loadRow(const uint8_t* p) {
  if constexpr (W == 16)
    return load128(p);
  else if constexpr (W == 8)
    return load64(p);
  else
    return load32(p);
}

template <int W>
inline void storeRow(uint8_t* p, __m128i v) {
  if constexpr (W == 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  } else if constexpr (W == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  } else {
    const int32_t x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
  }
}

// Vectors of eight 16-bit lanes per row of W outputs.
template <int W>
constexpr int kHalves = W == 16 ? 2 : 1;

template <int W>
struct Lanes {
  __m128i v[kHalves<W>];
};

inline __m128i pairs(__m128i r, int first) {
  // Bytes (first + i, first + i + 1) for i = 0..7.
  const __m128i base = _mm_setr_epi8(0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8);
  return _mm_shuffle_epi8(r, _mm_add_epi8(base, _mm_set1_epi8(static_cast<char>(first))));
}

inline __m128i taps(int8_t a, int8_t b) { return _mm_set1_epi16(static_cast<int16_t>((uint8_t(b) << 8) | uint8_t(a))); }

// Six-tap sums of eight outputs from a row whose byte kFirst + i is the
// sample at column i - 2 relative to the first output.
template <int kFirst = 0>
inline __m128i sixTapBytes(__m128i r) {
  const __m128i s0 = _mm_maddubs_epi16(pairs(r, kFirst), taps(1, -5));
  const __m128i s1 = _mm_maddubs_epi16(pairs(r, kFirst + 2), taps(20, 20));
  const __m128i s2 = _mm_maddubs_epi16(pairs(r, kFirst + 4), taps(-5, 1));
  return _mm_add_epi16(_mm_add_epi16(s0, s1), s2);
}

// Unrounded horizontal sums B of the W outputs starting at p. Reads columns
// -2 .. W + 2 and nothing else.
template <int W>
inline Lanes<W> horizontalSums(const uint8_t* p) {
  Lanes<W> out;
  if constexpr (W == 16) {
    out.v[0] = sixTapBytes(load128(p - 2));
    out.v[1] = sixTapBytes<3>(load128(p + 3));
  } else if constexpr (W == 8) {
    out.v[0] = sixTapBytes(_mm_or_si128(load64(p - 2), _mm_slli_si128(load64(p + 3), 5)));
  } else {
    out.v[0] = sixTapBytes(_mm_or_si128(load64(p - 2), _mm_slli_si128(load32(p + 3), 5)));
  }
  return out;
}

// Six source rows, rows -2 .. 3 of an output row, W bytes each. Named
// members so that sliding the window stays in registers.
struct Column {
  __m128i r0, r1, r2, r3, r4, r5;
};

template <int W>
inline Column loadColumn(const uint8_t* p, ptrdiff_t step) {
  return {loadRow<W>(p - 2 * step), loadRow<W>(p - step), loadRow<W>(p),
          loadRow<W>(p + step),     loadRow<W>(p + 2 * step), loadRow<W>(p + 3 * step)};
}
// The window of the next output row, whose row 0 is at p.
template <int W>
inline Column slideColumn(const Column& c, const uint8_t* p, ptrdiff_t step) {
  return {c.r1, c.r2, c.r3, c.r4, c.r5, loadRow<W>(p + 3 * step)};
}

inline __m128i verticalLanes(__m128i (*unpack)(__m128i, __m128i), const Column& c) {
  return _mm_add_epi16(_mm_add_epi16(_mm_maddubs_epi16(unpack(c.r0, c.r1), taps(1, -5)),
                                     _mm_maddubs_epi16(unpack(c.r2, c.r3), taps(20, 20))),
                       _mm_maddubs_epi16(unpack(c.r4, c.r5), taps(-5, 1)));
}

// Unrounded vertical sums V of the window.
template <int W>
inline Lanes<W> verticalSums(const Column& c) {
  Lanes<W> out;
  // Lambdas, not the intrinsics themselves: those have no out-of-line definition.
  out.v[0] = verticalLanes([](__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }, c);
  if constexpr (W == 16) out.v[1] = verticalLanes([](__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }, c);
  return out;
}

// (v + 16) >> 5 in one step: the rounding multiply by 1024 is exact.
inline __m128i roundLanes(__m128i v) { return _mm_mulhrs_epi16(v, _mm_set1_epi16(1024)); }

// Clip1((v + 16) >> 5), packed to bytes.
template <int W>
inline __m128i roundHalf(const Lanes<W>& s) {
  const __m128i lo = roundLanes(s.v[0]);
  if constexpr (W == 16)
    return _mm_packus_epi16(lo, roundLanes(s.v[1]));
  else
    return _mm_packus_epi16(lo, lo);
}

// Centre sample Clip1((J + 512) >> 10) from six rows of unrounded sums; the
// one subtraction that can leave 16 bits saturates only where the result
// clamps to 0 or 255 either way.
inline __m128i centreLanes(__m128i b0, __m128i b1, __m128i b2, __m128i b3, __m128i b4, __m128i b5) {
  const __m128i a = _mm_add_epi16(b0, b5), b = _mm_add_epi16(b1, b4), c = _mm_add_epi16(b2, b3);
  __m128i t = _mm_subs_epi16(_mm_srai_epi16(_mm_sub_epi16(a, b), 2), _mm_sub_epi16(b, c));
  // (u + 32) >> 6 as one rounded multiply by 512 (|u| < 2^15).
  return _mm_mulhrs_epi16(_mm_add_epi16(_mm_srai_epi16(t, 2), c), _mm_set1_epi16(512));
}

// Clip1((B + 16) >> 5) of the W outputs at p, in the low W bytes. A 16-wide
// row takes its sums straight from six unaligned loads: a multiply-add of
// the bytes as they lie gives the even outputs from loads at p - 2, p, p + 2
// and the odd ones from p - 1, p + 1, p + 3 (columns -2 .. 18 in all), so
// no byte pairs need shuffling; one shuffle puts the outputs back in order.
template <int W>
inline __m128i halfSampleRow(const uint8_t* p) {
  if constexpr (W == 16) {
    auto sums = [](const uint8_t* q) {
      return _mm_add_epi16(_mm_add_epi16(_mm_maddubs_epi16(load128(q - 2), taps(1, -5)),
                                         _mm_maddubs_epi16(load128(q), taps(20, 20))),
                           _mm_maddubs_epi16(load128(q + 2), taps(-5, 1)));
    };
    const __m128i evenOdd = _mm_packus_epi16(roundLanes(sums(p)), roundLanes(sums(p + 1)));
    return _mm_shuffle_epi8(evenOdd, _mm_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15));
  } else {
    return roundHalf<W>(horizontalSums<W>(p));
  }
}

// Positions a, b, c: one row at a time, no working storage.
template <int W, int DX>
ZorStatus horizontalKernel(const uint8_t* s, ptrdiff_t ss, uint8_t* d, ptrdiff_t ds, int32_t height) {
  for (int32_t y = height; y != 0; --y, s += ss, d += ds) {
    __m128i v = roundHalf<W>(horizontalSums<W>(s));
    if constexpr (DX != 2) v = _mm_avg_epu8(v, loadRow<W>(s + (DX == 3)));
    storeRow<W>(d, v);
  }
  return StatusOk;
}

// Vertical half samples of a W-wide block, averaged as Avg asks. Output
// row y is A(y - 2) + B(y) + C(y + 2), the multiply-adds of the byte pairs
// of rows (k, k + 1) by (1, -5), (20, 20) and (-5, 1). Each pair is formed
// once, when its second row is loaded, and taken by all three at once, so a
// row costs one load and one interleave per eight lanes; what is handed on
// is A of the two newest pairs and the partial sums A(y - 2) + B(y) of the
// next two rows. Two rows per step keep them in fixed registers.
enum class VerticalAverage { None, SameRow, NextRow, HalfSame, HalfNext };

template <int W>
struct VerticalState {
  Lanes<W> a[2], partial[2];  // slot k & 1 for pair / row k
  __m128i last;               // the newest row loaded
};

// Takes pair k = (last, next): A and B of it, C completes row k - 2 whose
// sum is returned. The first pairs of a block take only what later rows
// use: kUses 1 for pairs -2 and -1 (A), 2 for pairs 0 and 1 (A and B).
template <int W, int K, int kUses = 3>
[[gnu::always_inline]] inline Lanes<W> takePair(VerticalState<W>& st, __m128i next) {
  Lanes<W> done{};
  for (int h = 0; h < kHalves<W>; ++h) {
    const __m128i pair = h ? _mm_unpackhi_epi8(st.last, next) : _mm_unpacklo_epi8(st.last, next);
    if constexpr (kUses == 3) done.v[h] = _mm_add_epi16(st.partial[K].v[h], _mm_maddubs_epi16(pair, taps(-5, 1)));
    if constexpr (kUses >= 2)
      st.partial[K].v[h] = _mm_add_epi16(st.a[K].v[h], _mm_maddubs_epi16(pair, taps(20, 20)));
    st.a[K].v[h] = _mm_maddubs_epi16(pair, taps(1, -5));
  }
  st.last = next;
  return done;
}

// kBack: columns from the vertical half sample back to the block's column 0.
template <int W, VerticalAverage Avg, int kBack, int K>
[[gnu::always_inline]] inline void verticalRow(VerticalState<W>& st, const uint8_t* s, ptrdiff_t ss, uint8_t* d) {
  __m128i v = roundHalf<W>(takePair<W, K>(st, loadRow<W>(s + 3 * ss)));
  if constexpr (Avg == VerticalAverage::SameRow) v = _mm_avg_epu8(v, loadRow<W>(s));
  if constexpr (Avg == VerticalAverage::NextRow) v = _mm_avg_epu8(v, loadRow<W>(s + ss));
  if constexpr (Avg == VerticalAverage::HalfSame) v = _mm_avg_epu8(v, halfSampleRow<W>(s - kBack));
  if constexpr (Avg == VerticalAverage::HalfNext) v = _mm_avg_epu8(v, halfSampleRow<W>(s + ss - kBack));
  storeRow<W>(d, v);
}

template <int W, VerticalAverage Avg, int kBack>
[[gnu::always_inline]] inline void verticalRows(const uint8_t* s, ptrdiff_t ss, uint8_t* d, ptrdiff_t ds,
                                                int32_t height) {
  VerticalState<W> st;
  st.last = loadRow<W>(s - 2 * ss);
  takePair<W, 0, 1>(st, loadRow<W>(s - ss));
  takePair<W, 1, 1>(st, loadRow<W>(s));
  takePair<W, 0, 2>(st, loadRow<W>(s + ss));
  takePair<W, 1, 2>(st, loadRow<W>(s + 2 * ss));
  for (int32_t y = height; y != 0; y -= 2, s += 2 * ss, d += 2 * ds) {
    verticalRow<W, Avg, kBack, 0>(st, s, ss, d);
    verticalRow<W, Avg, kBack, 1>(st, s + ss, ss, d + ds);
  }
}

// Positions d, h, n (DX 0) and e, g, p, r (DX 1, 3 with DY 1, 3: the
// horizontal half sample is formed in the same step).
template <int W, int DX, int DY>
ZorStatus verticalKernel(const uint8_t* s, ptrdiff_t ss, uint8_t* d, ptrdiff_t ds, int32_t height) {
  constexpr int kCol = DX == 3 ? 1 : 0;  // column of the vertical half sample
  constexpr VerticalAverage kAvg = DX != 0    ? (DY == 3 ? VerticalAverage::HalfNext : VerticalAverage::HalfSame)
                                   : DY == 1 ? VerticalAverage::SameRow
                                   : DY == 3 ? VerticalAverage::NextRow
                                             : VerticalAverage::None;
  verticalRows<W, kAvg, kCol>(s + kCol, ss, d, ds, height);
  return StatusOk;
}

// Positions f, i, j, k, q: a window of six rows of unrounded horizontal
// sums in registers, eight (or four) columns at a time, so no working
// storage is needed at any height.
template <int W, int DX, int DY, int kHalf>
[[gnu::always_inline]] inline void centrePass(const uint8_t* src, ptrdiff_t ss, uint8_t* dst, ptrdiff_t ds,
                                              int32_t height) {
  constexpr int kCols = W == 4 ? 4 : 8;       // columns per pass
  constexpr bool kSide = DY == 2 && DX != 2;  // i, k: average with a vertical half sample
  {
    const uint8_t* s = src + kHalf * kCols;
    uint8_t* d = dst + kHalf * kCols;
    // Sums of the kCols outputs at p; the high half of a 16-wide row loads
    // from column 3 so as not to read past column 18.
    auto sums = [](const uint8_t* p) {
      if constexpr (W == 16)
        return kHalf ? sixTapBytes<3>(load128(p - 5)) : sixTapBytes(load128(p - 2));
      else
        return horizontalSums<W>(p).v[0];
    };
    __m128i b0 = sums(s - 2 * ss), b1 = sums(s - ss), b2 = sums(s), b3 = sums(s + ss), b4 = sums(s + 2 * ss);
    Column r{};
    if constexpr (kSide) r = loadColumn<kCols>(s + (DX == 3), ss);
    // Output row k of a step from the sums of rows k - 2 .. k + 3.
    auto row = [&](int k, __m128i c0, __m128i c1, __m128i c2, __m128i c3, __m128i c4, __m128i c5) {
      __m128i v = centreLanes(c0, c1, c2, c3, c4, c5);
      v = _mm_packus_epi16(v, v);
      if constexpr (DY == 1) v = _mm_avg_epu8(v, _mm_packus_epi16(roundLanes(c2), roundLanes(c2)));
      if constexpr (DY == 3) v = _mm_avg_epu8(v, _mm_packus_epi16(roundLanes(c3), roundLanes(c3)));
      if constexpr (kSide) {
        if (k) r = slideColumn<kCols>(r, s + k * ss + (DX == 3), ss);
        v = _mm_avg_epu8(v, roundHalf<kCols>(verticalSums<kCols>(r)));
      }
      storeRow<kCols>(d + k * ds, v);
    };
    // Four rows a step (heights are multiples of four), so the window moves
    // once per four rows.
    for (int32_t y = height;;) {
      const __m128i b5 = sums(s + 3 * ss);
      row(0, b0, b1, b2, b3, b4, b5);
      const __m128i b6 = sums(s + 4 * ss);
      row(1, b1, b2, b3, b4, b5, b6);
      const __m128i b7 = sums(s + 5 * ss);
      row(2, b2, b3, b4, b5, b6, b7);
      const __m128i b8 = sums(s + 6 * ss);
      row(3, b3, b4, b5, b6, b7, b8);
      if ((y -= 4) == 0) break;
      s += 4 * ss;
      d += 4 * ds;
      b0 = b4, b1 = b5, b2 = b6, b3 = b7, b4 = b8;
      if constexpr (kSide) r = slideColumn<kCols>(r, s + (DX == 3), ss);
    }
  }
}

template <int W, int DX, int DY>
ZorStatus centreKernel(const uint8_t* s, ptrdiff_t ss, uint8_t* d, ptrdiff_t ds, int32_t height) {
  centrePass<W, DX, DY, 0>(s, ss, d, ds, height);
  if constexpr (W == 16) centrePass<W, DX, DY, 1>(s, ss, d, ds, height);
  return StatusOk;
}

template <int W>
ZorStatus copyRows(const uint8_t* s, ptrdiff_t ss, uint8_t* d, ptrdiff_t ds, int32_t height) {
  for (int32_t n = height; n != 0; n -= 4, s += 4 * ss, d += 4 * ds) {
    const __m128i r0 = loadRow<W>(s), r1 = loadRow<W>(s + ss), r2 = loadRow<W>(s + 2 * ss),
                  r3 = loadRow<W>(s + 3 * ss);
    storeRow<W>(d, r0);
    storeRow<W>(d + ds, r1);
    storeRow<W>(d + 2 * ds, r2);
    storeRow<W>(d + 3 * ds, r3);
  }
  return StatusOk;
}

}  // namespace

void ownzoriCopy4xN_8u_C1R(const InterpolationArgs* a) {
  copyRows<4>(a->pSrc, a->srcStep, a->pDst, a->dstStep, a->height);
}
void ownzoriCopy8xN_8u_C1R(const InterpolationArgs* a) {
  copyRows<8>(a->pSrc, a->srcStep, a->pDst, a->dstStep, a->height);
}
void ownzoriCopy16xN_8u_C1R(const InterpolationArgs* a) {
  copyRows<16>(a->pSrc, a->srcStep, a->pDst, a->dstStep, a->height);
}

namespace {

template <int W, int P>
constexpr LumaRun lumaRun() {
  constexpr int dx = P & 3, dy = P >> 2;
  if constexpr (P == 0)
    return copyRows<W>;
  else if constexpr (dy == 0)
    return horizontalKernel<W, dx>;
  else if constexpr (dx == 2 || (dy == 2 && dx != 0))
    return centreKernel<W, dx, dy>;
  else
    return verticalKernel<W, dx, dy>;
}

// The record form of a run.
template <int W, int P>
void fromRecord(const InterpolationArgs* a) {
  lumaRun<W, P>()(a->pSrc, a->srcStep, a->pDst, a->dstStep, a->height);
}

struct Vector {
  template <int W, int P>
  static constexpr LumaKernel kernel() {
    if constexpr (P == 0)
      return W == 4 ? ownzoriCopy4xN_8u_C1R : W == 8 ? ownzoriCopy8xN_8u_C1R : ownzoriCopy16xN_8u_C1R;
    else
      return fromRecord<W, P>;
  }
};

struct Runs {
  template <int W, int P>
  static constexpr LumaRun kernel() {
    return lumaRun<W, P>();
  }
};

}  // namespace

constexpr LumaInterpolationKernelTable kLumaInterpolationKernels = makeLumaKernelTable<Vector>();
constexpr LumaRunTable kLumaRuns = makeLumaTable<LumaRunTable, Runs>();

}  // namespace zorvc
