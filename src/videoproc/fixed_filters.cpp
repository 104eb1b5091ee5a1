/*
 * Applies a fixed 3x3 or 5x5 filter to an image with interleaved channels. Most kinds run as two
 * passes per output row: a vertical one into a temporary buffer, then a horizontal one that also
 * scales, rounds and clamps the result. The 5x5 Gaussian is not a product of two weight vectors,
 * so it combines three differently weighted row sums. A data type code selects the source,
 * destination and accumulator types. Source pixels up to half a kernel outside the region are read
 * on all sides, so that border must exist.
 */
#include "videoproc/fixed_filters.h"

#include <immintrin.h>

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace zorvc {

namespace {

// The kernel entry at row r, column m is v[r] * h[m], applied without flipping. {1, 2, 1} with {1,
// 0, -1} thus stands for the rows 1 0 -1, 2 0 -2, 1 0 -1.
struct Weights {
  int taps;
  int v[5];  // vertical weights, top row first
  int h[5];  // horizontal weights, left column first
  int centre;  // result = centre * c - sum (0: result = sum)
};

constexpr Weights weightsOf(FixedFilter k) {
  switch (k) {
    case FixedFilter::kPrewittVert: return {3, {1, 1, 1}, {1, 0, -1}, 0};
    case FixedFilter::kSobelVert: return {3, {1, 2, 1}, {1, 0, -1}, 0};
    case FixedFilter::kPrewittHorz: return {3, {-1, 0, 1}, {1, 1, 1}, 0};
    case FixedFilter::kSobelHorz: return {3, {-1, 0, 1}, {1, 2, 1}, 0};
    // The box sum includes the centre pixel, so 9 * c - sum leaves 8 * c minus the eight
    // neighbours, and a flat area gives 0.
    case FixedFilter::kHipass3x3: return {3, {1, 1, 1}, {1, 1, 1}, 9};
    case FixedFilter::kGauss3x3: return {3, {1, 2, 1}, {1, 2, 1}, 0};
    // 17 * c - sum leaves 16 * c minus the eight neighbours. These weights total 8, which the
    // later division by 8 brings back to unity.
    case FixedFilter::kSharpen3x3: return {3, {1, 1, 1}, {1, 1, 1}, 17};
    case FixedFilter::kScharrVert: return {3, {3, 10, 3}, {-1, 0, 1}, 0};
    case FixedFilter::kScharrHorz: return {3, {-1, 0, 1}, {3, 10, 3}, 0};
    case FixedFilter::kSecondDerivX: return {3, {1, 2, 1}, {1, -2, 1}, 0};
    case FixedFilter::kSecondDerivY: return {3, {1, -2, 1}, {1, 2, 1}, 0};
    case FixedFilter::kDeriv5x5X: return {5, {1, 4, 6, 4, 1}, {1, 2, 0, -2, -1}, 0};
    case FixedFilter::kDeriv5x5Y: return {5, {-1, -2, 0, 2, 1}, {1, 4, 6, 4, 1}, 0};
    case FixedFilter::kSecond5x5X: return {5, {1, 4, 6, 4, 1}, {1, 0, -2, 0, 1}, 0};
    case FixedFilter::kSecond5x5Y: return {5, {1, 0, -2, 0, 1}, {1, 4, 6, 4, 1}, 0};
    case FixedFilter::kHipass5x5: return {5, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, 25};
    case FixedFilter::kBox3x3: return {3, {1, 1, 1}, {1, 1, 1}, 0};
    case FixedFilter::kBox5x5: return {5, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, 0};
    default: return {5, {}, {}, 0};  // the 5x5 Gaussian has passes of its own
  }
}

// The 5x5 Gaussian's three row weightings; rows y -2 / +2 use the first,
// y -1 / +1 the second, y the third.
constexpr int kGaussRow[3][5] = {{2, 7, 12, 7, 2}, {7, 31, 52, 31, 7}, {12, 52, 127, 52, 12}};

// Copying through memcpy permits row steps that are not a multiple of the element size.
template <class T>
T loadAt(const void* p, ptrdiff_t bytes) {
  T v;
  std::memcpy(&v, static_cast<const uint8_t*>(p) + bytes, sizeof(T));
  return v;
}
template <class T>
void storeAt(void* p, ptrdiff_t bytes, T v) {
  std::memcpy(static_cast<uint8_t*>(p) + bytes, &v, sizeof(T));
}

// Rounds by the thread's current SSE rounding mode, which is nearest-even by default, so a caller
// that changes the mode changes these results.
inline int32_t cvtCurrentMode(float f) { return _mm_cvtss_si32(_mm_set_ss(f)); }
inline int32_t cvtCurrentMode(double d) { return _mm_cvtsd_si32(_mm_set_sd(d)); }
inline int64_t clampI(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Integer result of one kind to the destination type's range.
template <class D>
D finishInt(FixedFilter k, int64_t r) {
  constexpr bool is8u = sizeof(D) == 1;
  constexpr bool is16u = std::is_same_v<D, uint16_t>;
  const int64_t lo = is8u || is16u ? 0 : -32768, hi = is8u ? 255 : (is16u ? 65535 : 32767);
  switch (k) {
    case FixedFilter::kGauss3x3:
      // The added bit is the parity of the quotient: 24 (1.5) becomes 32 >> 4 = 2, and 40 (2.5)
      // becomes 47 >> 4 = 2.
      r = (r + 7 + ((r >> 4) & 1)) >> 4;  // halves to even
      break;
    case FixedFilter::kSharpen3x3:
      if (is8u) {
        if (r < 0) r = 0;
        // Adding 4 rounds halves up, and the correction pulls them back when the quotient would be
        // odd: 4 (0.5) gives 0, while 12 (1.5) stays 2.
        r = ((r + 4) >> 3) - ((r & 15) == 4 ? 1 : 0);
      } else {
        r = (r + 3 + ((r >> 3) & 1)) >> 3;
      }
      break;
    case FixedFilter::kGauss5x5:
      if (is8u) r = cvtCurrentMode(float(r) * (1.0f / 571.0f));
      else if (is16u) r = int64_t(((uint64_t(r) + 286) * 7521834ull) >> 32);
      else r = cvtCurrentMode(double(r) / 571.0);
      break;
    case FixedFilter::kBox3x3: r = cvtCurrentMode(float(r) * 0.11111111f); break;
    case FixedFilter::kBox5x5: r = cvtCurrentMode(float(r) * 0.04f); break;
    default: break;
  }
  // Negative responses become 0 for unsigned destinations; only the 16-bit signed one keeps them.
  return D(clampI(r, lo, hi));
}

// Float results are scaled only, with no rounding or clamping.
float finishFloat(FixedFilter k, float r) {
  switch (k) {
    case FixedFilter::kGauss3x3: return r * 0.0625f;
    case FixedFilter::kSharpen3x3: return r * 0.125f;
    case FixedFilter::kGauss5x5: return r * (1.0f / 571.0f);
    case FixedFilter::kBox3x3: return r * 0.11111111f;
    case FixedFilter::kBox5x5: return r * 0.04f;
    default: return r;
  }
}

// Vertical pass: buf[i] = sum of weight r x element i of row r.
template <class S, class B>
void vertRows(const void* pTop, B* buf, int32_t count, int32_t srcStep, const int* w, int taps) {
  for (int32_t i = 0; i < count; ++i) {
    B s = 0;
    for (int r = 0; r < taps; ++r) s += B(w[r]) * B(loadAt<S>(pTop, ptrdiff_t(r) * srcStep + ptrdiff_t(i) * ptrdiff_t(sizeof(S))));
    buf[i] = s;
  }
}

// Horizontal pass over count elements with channel distance ch.
template <class S, class D, class B>
void horzRow(FixedFilter k, const B* buf, const void* pCentre, void* pDst, int32_t count, int ch, bool keepFourth,
             const int* w, int taps, int centre) {
  for (int32_t i = 0; i < count; ++i) {
    // Skipping the store leaves the destination's fourth channel as it was, rather than copying it
    // from the source.
    if (keepFourth && ch == 4 && (i & 3) == 3) continue;
    B s = 0;
    // buf starts half a kernel left of the output, so buf[i] is the leftmost tap and steps of ch
    // stay within one channel.
    for (int m = 0; m < taps; ++m) s += B(w[m]) * buf[i + m * ch];
    // The centre pixel comes from the source row because buf holds only column sums.
    if (centre != 0) s = B(centre) * B(loadAt<S>(pCentre, ptrdiff_t(i) * ptrdiff_t(sizeof(S)))) - s;
    if constexpr (std::is_same_v<B, float>) storeAt<D>(pDst, ptrdiff_t(i) * ptrdiff_t(sizeof(D)), finishFloat(k, s));
    else storeAt<D>(pDst, ptrdiff_t(i) * ptrdiff_t(sizeof(D)), finishInt<D>(k, int64_t(s)));
  }
}

template <class S, class D, class B>
void filterRows(FixedFilter k, const void* pSrc, int32_t srcStep, void* pDst, int32_t dstStep, int32_t width,
                int32_t height, int32_t ch, bool keepFourth) {
  const auto* src = static_cast<const uint8_t*>(pSrc);
  auto* dst = static_cast<uint8_t*>(pDst);
  const int32_t pix = int32_t(sizeof(S)) * ch;
  if (k == FixedFilter::kGauss5x5) {
    // Three row-weighted buffers per source row, combined over five rows.
    const int32_t n = width * ch;
    std::vector<B> rows(size_t(5) * 3 * size_t(n));
    for (int32_t y = 0; y < height; ++y) {
      for (int r = 0; r < 5; ++r) {
        // Starts two rows up and two pixels left, so r=2 is the output row and m=2 its own column.
        const uint8_t* row = src + ptrdiff_t(y - 2 + r) * srcStep - 2 * pix;
        for (int g = 0; g < 3; ++g) {
          B* out = rows.data() + (size_t(r) * 3 + size_t(g)) * size_t(n);
          for (int32_t i = 0; i < n; ++i) {
            B s = 0;
            for (int m = 0; m < 5; ++m) s += B(kGaussRow[g][m]) * B(loadAt<S>(row, ptrdiff_t(i + m * ch) * ptrdiff_t(sizeof(S))));
            out[i] = s;
          }
        }
      }
      auto at = [&](int r, int g, int32_t i) { return rows[(size_t(r) * 3 + size_t(g)) * size_t(n) + size_t(i)]; };
      uint8_t* d = dst + ptrdiff_t(y) * dstStep;
      for (int32_t i = 0; i < n; ++i) {
        if (keepFourth && ch == 4 && (i & 3) == 3) continue;
        // Rows at equal distance from the centre share a weighting. A flat area of 10 sums to 300
        // + 300 + 1280 + 1280 + 2550 = 5710, which scales back to 10.
        const B s = at(0, 0, i) + at(4, 0, i) + at(1, 1, i) + at(3, 1, i) + at(2, 2, i);
        if constexpr (std::is_same_v<B, float>) storeAt<D>(d, ptrdiff_t(i) * ptrdiff_t(sizeof(D)), finishFloat(k, s));
        else storeAt<D>(d, ptrdiff_t(i) * ptrdiff_t(sizeof(D)), finishInt<D>(k, int64_t(s)));
      }
    }
    return;
  }
  const Weights w = weightsOf(k);
  const int half = w.taps / 2;
  // The extra taps - 1 pixels give the horizontal pass its side columns: width 4 with 3 taps and 3
  // channels needs 18 elements.
  std::vector<B> buf(size_t(width + w.taps - 1) * size_t(ch));
  for (int32_t y = 0; y < height; ++y) {
    vertRows<S, B>(src + ptrdiff_t(y - half) * srcStep - half * pix, buf.data(), (width + w.taps - 1) * ch, srcStep,
                   w.v, w.taps);
    horzRow<S, D, B>(k, buf.data(), src + ptrdiff_t(y) * srcStep, dst + ptrdiff_t(y) * dstStep, width * ch, ch,
                     keepFourth, w.h, w.taps, w.centre);
  }
}

}  // namespace

// Source and destination must not overlap, because each output row is written before later rows
// read the source rows around it.
void ownzoriFilterFixedRows(FixedFilter kind, const void* pSrc, int32_t srcStep, void* pDst, int32_t dstStep,
                            int32_t width, int32_t height, int32_t dataType, int32_t channels, bool keepFourth) {
  switch (dataType) {
    case 0: return filterRows<uint8_t, uint8_t, int32_t>(kind, pSrc, srcStep, pDst, dstStep, width, height, channels, keepFourth);
    case 1: return filterRows<int16_t, int16_t, int32_t>(kind, pSrc, srcStep, pDst, dstStep, width, height, channels, keepFourth);
    case 2: return filterRows<float, float, float>(kind, pSrc, srcStep, pDst, dstStep, width, height, channels, keepFourth);
    case 3: return filterRows<uint16_t, uint16_t, int64_t>(kind, pSrc, srcStep, pDst, dstStep, width, height, channels, keepFourth);
    // Widening byte sources to 16 bits keeps the sign of derivatives, such as the -1020..1020
    // range of a 3x3 Sobel. Any code outside 0..4 is handled as signed bytes.
    case 4: return filterRows<uint8_t, int16_t, int32_t>(kind, pSrc, srcStep, pDst, dstStep, width, height, channels, keepFourth);
    default: return filterRows<int8_t, int16_t, int32_t>(kind, pSrc, srcStep, pDst, dstStep, width, height, channels, keepFourth);
  }
}

}  // namespace zorvc
