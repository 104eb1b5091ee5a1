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

// Positions d, h, n (DX 0) and e, g, p, r (DX 1, 3 with DY 1, 3).
template <int W, int DX, int DY>
ZorStatus verticalKernel(const uint8_t* s, ptrdiff_t ss, uint8_t* d, ptrdiff_t ds, int32_t height) {
  constexpr int kCol = DX == 3 ? 1 : 0;  // column of the vertical half sample
  Column r = loadColumn<W>(s + kCol, ss);
  for (int32_t y = height;;) {
    __m128i v = roundHalf<W>(verticalSums<W>(r));
    if constexpr (DX == 0) {
      if constexpr (DY == 1) v = _mm_avg_epu8(v, r.r2);
      if constexpr (DY == 3) v = _mm_avg_epu8(v, r.r3);
    } else {
      v = _mm_avg_epu8(v, roundHalf<W>(horizontalSums<W>(s + (DY == 3 ? ss : 0))));
    }
    storeRow<W>(d, v);
    if (--y == 0) break;
    s += ss;
    d += ds;
    r = slideColumn<W>(r, s + kCol, ss);
  }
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
    for (int32_t y = height;;) {
      const __m128i b5 = sums(s + 3 * ss);
      __m128i v = centreLanes(b0, b1, b2, b3, b4, b5);
      v = _mm_packus_epi16(v, v);
      if constexpr (DY == 1) v = _mm_avg_epu8(v, _mm_packus_epi16(roundLanes(b2), roundLanes(b2)));
      if constexpr (DY == 3) v = _mm_avg_epu8(v, _mm_packus_epi16(roundLanes(b3), roundLanes(b3)));
      if constexpr (kSide) v = _mm_avg_epu8(v, roundHalf<kCols>(verticalSums<kCols>(r)));
      storeRow<kCols>(d, v);
      if (--y == 0) break;
      s += ss;
      d += ds;
      b0 = b1, b1 = b2, b2 = b3, b3 = b4, b4 = b5;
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
