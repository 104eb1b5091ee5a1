// Variance, sums, mean absolute deviation and the prediction-error variance
// of quarters, with plain forms.
#pragma once
#include "metrics/sad.h"

namespace zorvc {
namespace metrics {

// Single precision, each step rounded: m = S / 64, v = Q / 64 - m * m.
inline int32_t variance64(int32_t sum, int32_t sumSq) {
  // For 8-bit input both conversions are exact, as the sum is at most 16320 and the squares at
  // most 4161600, below 2^24. Sum 640 with squares 7040 gives m = 10 and v = 110 - 100 = 10.
  const float m = float(sum) / 64.0f;
  const float mm = m * m;
  const float v = float(sumSq) / 64.0f - mm;
  // The cast drops the fraction: sum 32 with squares 32 gives 0.5 - 0.25 = 0.25, returned as 0.
  return int32_t(v);
}

inline void varSum8x8_8u(const uint8_t* s, int32_t ss, int32_t* var, int32_t* sum) {
  const __m128i zero = _mm_setzero_si128();
  __m128i sa = zero, qa = zero;
  for (int y = 0; y < 8; y += 2) {
    const __m128i v = loadTwo8(s, ss, y);
    // SAD against zero is a plain byte sum, one 64-bit total per register half.
    sa = _mm_add_epi64(sa, _mm_sad_epu8(v, zero));
    const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
    // Each madd lane adds two squares, at most 2 * 65025 = 130050, so the 32-bit lanes have ample
    // room for the whole block.
    qa = _mm_add_epi32(qa, _mm_add_epi32(_mm_madd_epi16(lo, lo), _mm_madd_epi16(hi, hi)));
  }
  const int32_t S = sum64(sa);
  *sum = S;
  *var = variance64(S, sum32(qa));
}

// Columns summed with 16-bit saturation from row 0 down; squares wrap at 32 bits.
inline void varSum8x8_16s(const int16_t* s, int32_t ss, int32_t* var, int32_t* sum) {
  __m128i col = _mm_setzero_si128(), qa = _mm_setzero_si128();
  for (int y = 0; y < 8; ++y) {
    const __m128i v = load16(rowAt(s, ss, y));
    // Saturation makes the row order matter: 30000, 10000, -10000 goes to 32767 and then 22767,
    // not 30000. The plain form must add in the same order to agree.
    col = _mm_adds_epi16(col, v);
    qa = _mm_add_epi32(qa, _mm_madd_epi16(v, v));
  }
  // madd with ones widens the eight column totals to 32 bits before they are added together.
  const int32_t S = sum32(_mm_madd_epi16(col, ones16()));
  *sum = S;
  *var = variance64(S, sum32(qa));
}

// Fully unrolled, rows alternating between two pairs of sums: short chains.
inline void variance16x16(const uint8_t* s, int32_t ss, int32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const Rows4<const uint8_t> src(s, ss);
  __m128i sa[2] = {zero, zero}, qa[2] = {zero, zero};
#pragma GCC unroll 16
  for (int y = 0; y < 16; ++y) {
    const __m128i v = load16(src.at(y));
    sa[y & 1] = _mm_add_epi64(sa[y & 1], _mm_sad_epu8(v, zero));
    const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
    qa[y & 1] = _mm_add_epi32(qa[y & 1], _mm_add_epi32(_mm_madd_epi16(lo, lo), _mm_madd_epi16(hi, hi)));
    asm("" : "+x"(sa[y & 1]), "+x"(qa[y & 1]));  // running sums: one row's terms live at a time
  }
  // S can reach 65280, whose square 4261478400 fits uint32_t but not int32_t. With all samples at
  // 255, S * S >> 8 is 16646400, equal to the sum of squares, so the result is 0.
  const uint32_t S = uint32_t(sum64(_mm_add_epi64(sa[0], sa[1])));
  *out = sum32(_mm_add_epi32(qa[0], qa[1])) - int32_t((S * S) >> 8);
}

// Sum of |x - m|, m the mean rounded half up.
template <int W>
inline void meanAbsDev(const uint8_t* s, int32_t ss, int32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  __m128i sa = zero;
  // The block is kept loaded because it is needed twice: first for the mean, then for the
  // deviations. W = 16 takes one row per vector, W = 8 two.
  __m128i rows[W / (W == 16 ? 1 : 2)];
  constexpr int kRegs = W == 16 ? 16 : 4;
  for (int i = 0; i < kRegs; ++i) {
    rows[i] = W == 16 ? load16(rowAt(s, ss, i)) : loadTwo8(s, ss, 2 * i);
    sa = _mm_add_epi64(sa, _mm_sad_epu8(rows[i], zero));
  }
  constexpr int kShift = W == 16 ? 8 : 6;
  // Adding half the sample count rounds the mean half up: an 8x8 sum of 160 is a mean of 2.5, and
  // (160 + 32) >> 6 = 3.
  const int32_t m = (sum64(sa) + (1 << (kShift - 1))) >> kShift;
  // m lies in 0..255; the cast to char keeps its bit pattern, and the SAD below reads the bytes as
  // unsigned.
  const __m128i mv = _mm_set1_epi8(char(m));
  __m128i acc = zero;
  for (int i = 0; i < kRegs; ++i) acc = _mm_add_epi64(acc, _mm_sad_epu8(rows[i], mv));
  *out = sum64(acc);
}

// Per 8x8 quarter of a 16 x H block against the prediction at P.
template <int H, Pos P>
struct VarMeanDiff {
  static void run(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, const int32_t* srcSum, int32_t* var,
                  int32_t* mean) {
    RowPredictor<16, 1, P> pr(r, rs);
    const __m128i zero = _mm_setzero_si128();
    for (int band = 0; band < H / 8; ++band) {
      __m128i psum = zero, eL = zero, eR = zero;
      for (int y = 8 * band; y < 8 * band + 8; ++y) {
        const __m128i p = pr.row(y);
        // The low 64-bit half sums the prediction of the left quarter, the high half that of the
        // right one.
        psum = _mm_add_epi64(psum, _mm_sad_epu8(p, zero));
        // Squaring makes the sign irrelevant, and the absolute difference still fits a byte.
        const __m128i d = absDiffU8(load16(rowAt(s, ss, y)), p);
        const __m128i lo = _mm_unpacklo_epi8(d, zero), hi = _mm_unpackhi_epi8(d, zero);
        eL = _mm_add_epi32(eL, _mm_madd_epi16(lo, lo));
        eR = _mm_add_epi32(eR, _mm_madd_epi16(hi, hi));
      }
      // 32-bit lanes 0 and 2 are the low words of the two 64-bit sums; at most 16320 each, they
      // lose nothing.
      const int32_t P0 = _mm_cvtsi128_si32(psum), P1 = _mm_extract_epi32(psum, 2);
      finish(2 * band, P0, sum32(eL), srcSum, var, mean);
      finish(2 * band + 1, P1, sum32(eR), srcSum, var, mean);
    }
  }
  static void finish(int k, int32_t predSum, int32_t e, const int32_t* srcSum, int32_t* var, int32_t* mean) {
    // Dividing the difference of sums D by 8 makes the square below D * D / 64, the term to
    // subtract from the squared error. Hence mean[k] holds eight times the average difference,
    // truncated toward zero.
    const int32_t mk = subw32(srcSum[k], predSum) / 8;
    // Only the low 16 bits enter the square, which keeps w * w within int32_t; mean[k] still gets
    // the unwrapped mk.
    const int32_t w = wrap16(mk);
    const int32_t M = w * w;
    mean[k] = mk;
    // D = 640 gives mk = 80 and M = 6400: e = 7040 yields 640 >> 6 = 10, and e = 6400, a uniform
    // offset of 10, yields 0. As srcSum comes from the caller, M may exceed e, and the result is
    // then 0.
    var[k] = e > M ? (e - M) >> 6 : 0;
  }
};

}  // namespace metrics

using VarMeanDiffKernel = void (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, const int32_t*, int32_t*,
                                   int32_t*);
// The order must match mcType >> 2, which varMeanDiff uses as the index: Full, Vert, Horz, Quad
// for codes 0, 4, 8, 12.
template <int H>
inline constexpr VarMeanDiffKernel kVarMeanDiff[4] = {
    &metrics::VarMeanDiff<H, mc::Pos::Full>::run, &metrics::VarMeanDiff<H, mc::Pos::Vert>::run,
    &metrics::VarMeanDiff<H, mc::Pos::Horz>::run, &metrics::VarMeanDiff<H, mc::Pos::Quad>::run};

namespace ref {

// Resets S and Q itself, so callers may pass them uninitialised; 64-bit totals avoid any wrap
// here.
template <class T>
inline void sumAndSquares(const T* s, int32_t ss, int w, int h, int64_t& S, int64_t& Q) {
  S = Q = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int64_t v = blk::getAt(blk::rowAt(s, ss, y), x);
      S += v;
      Q += v * v;
    }
}
inline void varSum8x8_8u(const uint8_t* s, int32_t ss, int32_t* var, int32_t* sum) {
  int64_t S, Q;
  sumAndSquares(s, ss, 8, 8, S, Q);
  *sum = int32_t(S);
  *var = metrics::variance64(int32_t(S), int32_t(Q));
}
inline void varSum8x8_16s(const int16_t* s, int32_t ss, int32_t* var, int32_t* sum) {
  int32_t S = 0;
  uint32_t Q = 0;
  // Goes column by column so that each column saturates from row 0 down, as the vector lanes do.
  for (int x = 0; x < 8; ++x) {
    int32_t col = 0;
    for (int y = 0; y < 8; ++y) {
      const int32_t v = blk::getAt(blk::rowAt(s, ss, y), x);
      col = sat16(col + v);
      // Q is unsigned so that going past 32 bits wraps in a defined way, like the vector addition.
      Q += uint32_t(v * v);
    }
    S += col;
  }
  *sum = S;
  *var = metrics::variance64(S, int32_t(Q));
}
inline void variance16x16(const uint8_t* s, int32_t ss, int32_t* out) {
  int64_t S, Q;
  sumAndSquares(s, ss, 16, 16, S, Q);
  *out = int32_t(Q - (S * S) / 256);
}
inline void meanAbsDev(const uint8_t* s, int32_t ss, int w, int32_t* out) {
  int64_t S, Q;
  sumAndSquares(s, ss, w, w, S, Q);
  // Same half-up rounding as the shift in the vector form, since n is 64 or 256 there.
  const int64_t n = w * w, m = (S + n / 2) / n;
  int32_t acc = 0;
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < w; ++x) acc += int32_t(std::abs(blk::rowAt(s, ss, y)[x] - m));
  *out = acc;
}
inline void varMeanDiff(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, const int32_t* srcSum, int32_t* var,
                        int32_t* mean, int h, mc::Pos P) {
  for (int k = 0; k < 2 * (h / 8); ++k) {
    // Quarter k = 3 starts at x0 = 8, y0 = 8; k = 1 at x0 = 8, y0 = 0.
    const int x0 = 8 * (k & 1), y0 = 8 * (k >> 1);
    int32_t predSum = 0, e = 0;
    for (int y = y0; y < y0 + 8; ++y)
      for (int x = x0; x < x0 + 8; ++x) {
        const int32_t p = predictAt(r, rs, 1, y, x, P);
        predSum += p;
        e += sqrDiff(blk::rowAt(s, ss, y)[x], p);
      }
    // Must follow VarMeanDiff::finish step by step, including the truncating division and the
    // 16-bit wrap before squaring, for both forms to agree.
    const int32_t mk = subw32(srcSum[k], predSum) / 8;
    const int32_t M = int32_t(wrap16(mk)) * wrap16(mk);
    mean[k] = mk;
    var[k] = e > M ? (e - M) >> 6 : 0;
  }
}

}  // namespace ref
}  // namespace zorvc
