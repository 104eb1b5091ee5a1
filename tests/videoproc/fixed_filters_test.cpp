/*
 * Checks the fixed-kernel row filter against a direct sum over each pixel's window, computed in
 * double from kernel matrices built here. matrix supplies the weights, checkKind fills a random
 * source with a two-pixel margin, runs the filter and recomputes the samples, and expected turns
 * an integer window sum into the final value by the kind's own scaling, rounding and clamping.
 * Float output bypasses expected and is compared within a tolerance. A second test pins single
 * pixels worked out by hand, so the rounding rules do not rest on the model alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "videoproc/fixed_filters.h"
#include "vp_test_util.h"

namespace {

using zorvc::FixedFilter;

// Kernel matrices (row by row, top first) of the separable kinds.
std::vector<int> matrix(FixedFilter k, int& n) {
  // Entry (y, x) of the result is v[y] * h[x], and n is set to the side length as a side effect.
  // {1, 2, 1} with {1, 0, -1} gives the rows 1 0 -1, 2 0 -2 and 1 0 -1.
  auto outer = [&](std::vector<int> v, std::vector<int> h) {
    n = int(v.size());
    std::vector<int> m;
    for (int a : v)
      for (int b : h) m.push_back(a * b);
    return m;
  };
  switch (k) {
    case FixedFilter::kPrewittVert: return outer({1, 1, 1}, {1, 0, -1});
    case FixedFilter::kSobelVert: return outer({1, 2, 1}, {1, 0, -1});
    case FixedFilter::kPrewittHorz: return outer({-1, 0, 1}, {1, 1, 1});
    case FixedFilter::kSobelHorz: return outer({-1, 0, 1}, {1, 2, 1});
    case FixedFilter::kGauss3x3: return outer({1, 2, 1}, {1, 2, 1});
    case FixedFilter::kScharrVert: return outer({3, 10, 3}, {-1, 0, 1});
    case FixedFilter::kScharrHorz: return outer({-1, 0, 1}, {3, 10, 3});
    case FixedFilter::kSecondDerivX: return outer({1, 2, 1}, {1, -2, 1});
    case FixedFilter::kSecondDerivY: return outer({1, -2, 1}, {1, 2, 1});
    case FixedFilter::kDeriv5x5X: return outer({1, 4, 6, 4, 1}, {1, 2, 0, -2, -1});
    case FixedFilter::kDeriv5x5Y: return outer({-1, -2, 0, 2, 1}, {1, 4, 6, 4, 1});
    case FixedFilter::kSecond5x5X: return outer({1, 4, 6, 4, 1}, {1, 0, -2, 0, 1});
    case FixedFilter::kSecond5x5Y: return outer({1, 0, -2, 0, 1}, {1, 4, 6, 4, 1});
    // These kinds are described by the plain window sum s, which is later combined with the centre
    // sample c. For the 3x3 high pass, 9 * c - s equals eight times the centre minus its eight
    // neighbours.
    case FixedFilter::kHipass3x3: case FixedFilter::kSharpen3x3: case FixedFilter::kBox3x3: return outer({1, 1, 1}, {1, 1, 1});
    case FixedFilter::kHipass5x5: case FixedFilter::kBox5x5: return outer({1, 1, 1, 1, 1}, {1, 1, 1, 1, 1});
    default:
      // This kernel is not an outer product, so its weights are listed in full. The rows add up to
      // 30, 128, 255, 128 and 30, which gives the divisor 571.
      n = 5;
      return {2, 7, 12, 7, 2, 7, 31, 52, 31, 7, 12, 52, 127, 52, 12, 7, 31, 52, 31, 7, 2, 7, 12, 7, 2};
  }
}

// Rounding to nearest with halves to even, of a / b (b > 0).
int64_t halfEven(int64_t a, int64_t b) { return int64_t(std::nearbyint(double(a) / double(b))); }

// The derivative kinds take the default branch and are only clamped, so a negative gradient
// becomes 0 in 8u output but survives in 16s output.
int64_t expected(FixedFilter k, int64_t s, int64_t c, bool is8u, bool is16u) {
  int64_t r = s;
  switch (k) {
    case FixedFilter::kHipass3x3: r = 9 * c - s; break;
    case FixedFilter::kHipass5x5: r = 25 * c - s; break;
    // halfEven relies on nearbyint, which follows the current rounding mode, so the default mode
    // must be in force. A sum of 72 is 4.5 and gives 4.
    case FixedFilter::kGauss3x3: r = halfEven(s, 16); break;
    case FixedFilter::kSharpen3x3: r = halfEven(is8u ? std::max<int64_t>(17 * c - s, 0) : 17 * c - s, 8); break;
    case FixedFilter::kGauss5x5: r = halfEven(s, 571); break;  // 571 is odd: no halves
    // Adding half the odd divisor before the integer division rounds to nearest, with no ties, as
    // long as s is not negative: 13 gives 17 / 9 = 1 and 14 gives 18 / 9 = 2.
    case FixedFilter::kBox3x3: r = (s + 4) / 9; break;
    case FixedFilter::kBox5x5: r = (s + 12) / 25; break;
    default: break;
  }
  const int64_t lo = is8u || is16u ? 0 : -32768, hi = is8u ? 255 : (is16u ? 65535 : 32767);
  return std::clamp(r, lo, hi);
}

template <class T, class D = T>
void checkKind(FixedFilter k, int type, int ch, bool keep, int64_t lo, int64_t hi) {
  // The margin m = 2 is the radius of the 5x5 kernels, so windows at the region's border still
  // read inside src. step counts elements; the filter call converts it to bytes.
  const int w = 13, h = 4, m = 2, step = (w + 2 * m) * ch;
  std::vector<T> src(size_t(step) * (h + 2 * m));
  // The value 77 marks samples the filter has not written, which the check of the kept fourth
  // channel depends on.
  std::vector<D> dst(size_t(w * ch) * h + 8, D(77));
  for (auto& v : src) v = T(zt::randInt(lo, hi));
  const T* origin = src.data() + m * step + m * ch;
  zorvc::ownzoriFilterFixedRows(k, origin, step * int(sizeof(T)), dst.data(), w * ch * int(sizeof(D)), w, h, type, ch,
                                keep);
  int n = 0;
  const std::vector<int> mat = matrix(k, n);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < ch; ++c) {
        const D got = dst[size_t((y * w + x) * ch + c)];
        // keep matters only for four-channel data, where channel 3 must stay unwritten. With one
        // or three channels the flag must not change the result.
        if (keep && ch == 4 && c == 3) {
          ASSERT_EQ(got, D(77));
          continue;
        }
        // The matrix is laid over the window without flipping: entry (v, u) weights the pixel at
        // row y + v - n / 2 and column x + u - n / 2. The weights {1, 0, -1} therefore mean left
        // minus right.
        double s = 0;
        for (int v = 0; v < n; ++v)
          for (int u = 0; u < n; ++u)
            s += mat[size_t(v * n + u)] * double(origin[(y + v - n / 2) * step + (x + u - n / 2) * ch + c]);
        const double centre = double(origin[y * step + x * ch + c]);
        // Float results are neither rounded nor clamped, so the scaling is repeated here as plain
        // division.
        if constexpr (std::is_same_v<D, float>) {
          double want = s;
          if (k == FixedFilter::kHipass3x3) want = 9 * centre - s;
          if (k == FixedFilter::kHipass5x5) want = 25 * centre - s;
          if (k == FixedFilter::kSharpen3x3) want = (17 * centre - s) / 8;
          if (k == FixedFilter::kGauss3x3) want = s / 16;
          if (k == FixedFilter::kGauss5x5) want = s / 571;
          ASSERT_NEAR(got, want, 1e-3 * (std::fabs(want) + 1)) << int(k);
        } else {
          ASSERT_EQ(int64_t(got), expected(k, int64_t(s), int64_t(centre), std::is_same_v<D, uint8_t>, std::is_same_v<D, uint16_t>))
              << "kind " << int(k) << " type " << type << " ch " << ch;
        }
      }
}

TEST(FixedFilters, RowsEqualDirectConvolution) {
  zt::reseed(81);
  const FixedFilter integerKinds[] = {FixedFilter::kPrewittVert, FixedFilter::kSobelVert,   FixedFilter::kPrewittHorz,
                                      FixedFilter::kSobelHorz,   FixedFilter::kHipass3x3,   FixedFilter::kGauss3x3,
                                      FixedFilter::kSharpen3x3,  FixedFilter::kScharrVert,  FixedFilter::kScharrHorz,
                                      FixedFilter::kSecondDerivX, FixedFilter::kSecondDerivY, FixedFilter::kDeriv5x5X,
                                      FixedFilter::kDeriv5x5Y,   FixedFilter::kSecond5x5X,  FixedFilter::kSecond5x5Y,
                                      FixedFilter::kHipass5x5,   FixedFilter::kGauss5x5};
  for (int ch : {1, 3, 4})
    for (bool keep : {false, true}) {
      for (FixedFilter k : integerKinds) {
        checkKind<uint8_t>(k, 0, ch, keep, 0, 255);
        // With samples up to 2000 in magnitude, the 3x3 Sobel sums stay within 16000, while the
        // 5x5 derivatives can reach 96 * 2000 = 192000 and so also exercise saturation.
        checkKind<int16_t>(k, 1, ch, keep, -2000, 2000);
        checkKind<float>(k, 2, ch, keep, -500, 500);
        // The output type sets the clamping range in the widening kinds, so 8-bit input keeps its
        // negative gradients here.
        checkKind<uint8_t, int16_t>(k, 4, ch, keep, 0, 255);
        checkKind<int8_t, int16_t>(k, 5, ch, keep, -128, 127);
      }
      for (FixedFilter k : {FixedFilter::kBox3x3, FixedFilter::kBox5x5, FixedFilter::kGauss5x5})
        checkKind<uint16_t>(k, 3, ch, keep, 0, 65535);
    }
}

TEST(FixedFilters, HandWorkedRounding) {
  // One 3x3 window of 8u samples: centre c, top-left neighbour n.
  auto one = [](FixedFilter k, int c, int n) {
    // The array is exactly one 3x3 window with its centre at index 4, so this helper must not be
    // used with a 5x5 kind.
    uint8_t src[9] = {uint8_t(n), 0, 0, 0, uint8_t(c), 0, 0, 0, 0}, dst = 0;
    zorvc::ownzoriFilterFixedRows(k, src + 4, 3, &dst, 1, 1, 1, 0, 1, false);
    return int(dst);
  };
  // Sharpen: m = 16 c - n of 4, 12, 20 gives 0, 2, 2.
  EXPECT_EQ(one(FixedFilter::kSharpen3x3, 1, 12), 0);
  EXPECT_EQ(one(FixedFilter::kSharpen3x3, 1, 4), 2);
  EXPECT_EQ(one(FixedFilter::kSharpen3x3, 2, 12), 2);
  // Gaussian: sums 8, 24, 40 (centre weight 4) give 0, 2, 2.
  EXPECT_EQ(one(FixedFilter::kGauss3x3, 2, 0), 0);
  EXPECT_EQ(one(FixedFilter::kGauss3x3, 6, 0), 2);
  EXPECT_EQ(one(FixedFilter::kGauss3x3, 10, 0), 2);
  // Flat windows.
  for (FixedFilter k : {FixedFilter::kHipass3x3, FixedFilter::kGauss3x3, FixedFilter::kSharpen3x3, FixedFilter::kBox3x3,
                        FixedFilter::kHipass5x5, FixedFilter::kGauss5x5}) {
    // dst starts at 1, which is neither expected result, so a call that writes nothing fails the
    // check.
    uint8_t src[25], dst = 1;
    std::memset(src, 93, sizeof src);
    zorvc::ownzoriFilterFixedRows(k, src + 12, 5, &dst, 1, 1, 1, 0, 1, false);
    const bool hipass = k == FixedFilter::kHipass3x3 || k == FixedFilter::kHipass5x5;
    // A flat window cancels in the high-pass kinds, and the others have unit gain: sharpening
    // gives (17 - 9) * 93 / 8 = 93.
    EXPECT_EQ(dst, hipass ? 0 : 93) << int(k);
  }
}

}  // namespace
