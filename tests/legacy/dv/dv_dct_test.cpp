/*
 * Checks the DV dequantisers and the 2-4-8 transforms, in which rows are paired into sums and
 * differences before a 4x8 transform of each set. The dequantisers are compared bit for bit with
 * formulas written out in wider integers, including their 16-bit wraps. The transforms first meet
 * hand-computed flat blocks, then random ones, where the double-precision models forwardExact and
 * inverseExact set the reference. Forward output is fed to both inverses, so these see
 * coefficients that real pictures can produce.
 */
#include <cmath>
#include <vector>

#include "support/test_support.h"
#include "zorvc.h"

namespace {

using Block = std::vector<int16_t>;

TEST(DvQuant, DequantisersMatchTheirFormulas) {
  zt::reseed(41);
  for (int trial = 0; trial < 300; ++trial) {
    Block x = zt::randomVector<int16_t>(64, -32768, 32767);
    Block t = zt::randomVector<int16_t>(64, -32768, 32767), u = zt::randomVector<int16_t>(64, -32768, 32767);
    // The step range exceeds 16 bits on purpose, because only the low half counts: 100000 acts as
    // -31072.
    const int32_t step = int32_t(zt::randInt(-100000, 100000));
    Block a = x, b = x, c = x;
    ASSERT_EQ(zoriQuantInv_DV_16s_C1I(a.data(), t.data()), StatusOk);
    ASSERT_EQ(zoriQuantWeightBlockInv_DV_16s_C1I(b.data(), t.data(), u.data()), StatusOk);
    ASSERT_EQ(zoriQuantWeightBlockInv_DV100_16s_C1I(c.data(), u.data(), step), StatusOk);
    const int32_t s = int16_t(uint16_t(uint32_t(step)));
    for (int k = 0; k < 64; ++k) {
      const int32_t xv = x[size_t(k)];
      // The high half of the product is multiplied by four and then cut to 16 bits without
      // saturation.
      EXPECT_EQ(a[size_t(k)], int16_t(uint16_t(uint32_t(4 * ((xv * t[size_t(k)]) >> 16)))));
      // This intermediate product also keeps just its low 16 bits, and those are read as signed
      // before the second weight is applied.
      const int32_t m = int16_t(uint16_t(uint32_t((xv >> 3) * t[size_t(k)])));
      EXPECT_EQ(b[size_t(k)], (m * u[size_t(k)]) >> 16);
      // The first coefficient depends on neither weight nor step; it is merely shifted down by
      // five.
      if (k == 0) {
        EXPECT_EQ(c[0], xv >> 5);
      } else {
        const int32_t m100 = int16_t(uint16_t(uint32_t((xv >> 6) * s)));
        // Unlike the other two forms, the final result here saturates. The 64-bit product keeps
        // the model itself from overflowing.
        EXPECT_EQ(c[size_t(k)], std::clamp<int64_t>((int64_t(m100) * u[size_t(k)]) >> 5, -32768, 32767));
      }
    }
  }
  // A product whose high half exceeds 8191 wraps after the shift by two.
  Block w(64, 0), tab(64, 32767);
  w[1] = 32767;
  ASSERT_EQ(zoriQuantInv_DV_16s_C1I(w.data(), tab.data()), StatusOk);
  // 32767 * 32767 has the high half 16383. Four times that is 65532, which is stored as -4.
  EXPECT_EQ(w[1], int16_t(4 * ((32767 * 32767) >> 16)));
  Block dc(64, 0), wt(64, 100);
  // An arithmetic shift leaves -1 at -1, where a division by 32 would give 0.
  dc[0] = -1;
  ASSERT_EQ(zoriQuantWeightBlockInv_DV100_16s_C1I(dc.data(), wt.data(), 7), StatusOk);
  EXPECT_EQ(dc[0], -1);
}

// The 2-4-8 transform with double-precision orthonormal bases.
double a4(int k, int n) { return std::sqrt(0.5) * (k ? 1.0 : std::sqrt(0.5)) * std::cos((2 * n + 1) * k * M_PI / 8); }
double a8(int k, int n) { return std::sqrt(0.25) * (k ? 1.0 : std::sqrt(0.5)) * std::cos((2 * n + 1) * k * M_PI / 16); }

std::vector<double> forwardExact(const Block& x) {
  std::vector<double> X(64);
  for (int set = 0; set < 2; ++set)
    for (int v = 0; v < 4; ++v)
      for (int u = 0; u < 8; ++u) {
        double sum = 0;
        for (int z = 0; z < 4; ++z)
          for (int h = 0; h < 8; ++h) {
            // Rows 2z and 2z + 1 are added for set 0 and subtracted for set 1.
            const double f = set == 0 ? x[size_t(16 * z + h)] + x[size_t(16 * z + 8 + h)]
                                      : x[size_t(16 * z + h)] - x[size_t(16 * z + 8 + h)];
            sum += f * a4(v, z) * a8(u, h);
          }
        // Sums fill coefficient rows 0-3 and differences rows 4-7. Dividing by the root of two
        // keeps the whole transform orthonormal, so a flat block of 100 gives 800.
        X[size_t((4 * set + v) * 8 + u)] = sum / std::sqrt(2.0);
      }
  return X;
}

std::vector<double> inverseExact(const Block& X) {
  std::vector<double> x(64);
  for (int z = 0; z < 4; ++z)
    for (int h = 0; h < 8; ++h) {
      double S = 0, D = 0;
      for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 8; ++u) {
          S += X[size_t(v * 8 + u)] * a4(v, z) * a8(u, h);
          D += X[size_t((4 + v) * 8 + u)] * a4(v, z) * a8(u, h);
        }
      // Sum and difference of the two halves restore the even and the odd row of pair z.
      x[size_t(16 * z + h)] = (S + D) / std::sqrt(2.0);
      x[size_t(16 * z + 8 + h)] = (S - D) / std::sqrt(2.0);
    }
  return x;
}

TEST(Dv248Dct, KnownAnswers) {
  for (auto [v, want] : {std::pair{100, 800}, {255, 2040}, {-256, -2048}}) {
    Block b(64, int16_t(v));
    ASSERT_EQ(zoriDCT2x4x8Frw_16s_C1I(b.data()), StatusOk);
    EXPECT_EQ(b[0], want);
    for (int k = 1; k < 64; ++k) ASSERT_EQ(b[size_t(k)], 0) << k;
  }
  // A lone first coefficient spreads as one eighth of its value, with halves rounded upwards: 12
  // gives 1.5 and then 2, while -12 gives -1.5 and then -1.
  for (auto [dc, want] : {std::pair{1024, 128}, {4, 1}, {-4, 0}, {12, 2}, {-12, -1}}) {
    Block b(64, 0);
    b[0] = int16_t(dc);
    ASSERT_EQ(zoriDCT2x4x8Inv_16s_C1I(b.data()), StatusOk);
    for (int k = 0; k < 64; ++k) ASSERT_EQ(b[size_t(k)], want) << dc << " at " << k;
  }
  Block diff(64, 0);
  // Element 32 is the flat term of the difference rows, so 64 adds 8 to even rows and takes 8 from
  // odd ones.
  diff[32] = 64;
  ASSERT_EQ(zoriDCT2x4x8Inv_16s_C1I(diff.data()), StatusOk);
  for (int k = 0; k < 64; ++k) ASSERT_EQ(diff[size_t(k)], (k / 8) % 2 == 0 ? 8 : -8) << k;
  // The half-size inverse rounds lower than the full one: 1024 gives 127 instead of 128, and 8
  // gives 0.
  for (auto [dc, want] : {std::pair{1024, 127}, {2040, 254}, {8, 0}, {-4, -1}}) {
    Block b(64, 0);
    b[0] = int16_t(dc);
    for (int k = 32; k < 64; ++k) b[size_t(k)] = int16_t(k * 37 - 900);  // the difference rows do not count
    const Block before = b;
    ASSERT_EQ(zoriDCT8x4x2To4x4Inv_DV_16s_C1I(b.data()), StatusOk);
    for (int k = 0; k < 16; ++k) ASSERT_EQ(b[size_t(k)], want) << dc;
    // Only the first 16 elements are output, packed four to a row; the rest must keep their input.
    for (int k = 16; k < 64; ++k) ASSERT_EQ(b[size_t(k)], before[size_t(k)]);
  }
  EXPECT_EQ(zoriDCT2x4x8Frw_16s_C1I(nullptr), StatusNullPointer);
  EXPECT_EQ(zoriDCT2x4x8Inv_16s_C1I(nullptr), StatusNullPointer);
  EXPECT_EQ(zoriDCT8x4x2To4x4Inv_DV_16s_C1I(nullptr), StatusNullPointer);
  Block t(64, 1);
  EXPECT_EQ(zoriQuantInv_DV_16s_C1I(t.data(), nullptr), StatusNullPointer);
  EXPECT_EQ(zoriQuantWeightBlockInv_DV_16s_C1I(t.data(), t.data(), nullptr), StatusNullPointer);
  EXPECT_EQ(zoriQuantWeightBlockInv_DV100_16s_C1I(nullptr, t.data(), 1), StatusNullPointer);
}

// The fixed-point steps stay within one unit of the exactly rounded
// transforms for 8-bit material, and the half-size inverse within three units
// below the exact 2x2 average.
TEST(Dv248Dct, AccuracyAgainstTheExactTransforms) {
  zt::reseed(42);
  int fwdOff = 0, invOff = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    // Forward accuracy holds for samples in -256..255; the inverse ones for
    // coefficients of 8-bit pictures (0..255, or centred -128..127).
    const int lo = trial % 3 == 0 ? -256 : trial % 3 == 1 ? 0 : -128, hi = lo == -128 ? 127 : 255;
    Block x = zt::randomVector<int16_t>(64, lo, hi);
    Block X = x;
    ASSERT_EQ(zoriDCT2x4x8Frw_16s_C1I(X.data()), StatusOk);
    const auto fe = forwardExact(x);
    for (int k = 0; k < 64; ++k) {
      const double d = std::fabs(X[size_t(k)] - std::round(fe[size_t(k)]));
      ASSERT_LE(d, 1.0) << k;
      fwdOff += d > 0;
    }
    // Samples from the widest range are used for the forward check alone.
    if (lo == -256) continue;
    Block y = X;
    ASSERT_EQ(zoriDCT2x4x8Inv_16s_C1I(y.data()), StatusOk);
    const auto ie = inverseExact(X);
    for (int k = 0; k < 64; ++k) {
      const double d = std::fabs(y[size_t(k)] - std::round(ie[size_t(k)]));
      ASSERT_LE(d, 1.0) << k;
      invOff += d > 0;
    }
    Block half = X;
    ASSERT_EQ(zoriDCT8x4x2To4x4Inv_DV_16s_C1I(half.data()), StatusOk);
    for (int z = 0; z < 4; ++z)
      for (int j = 0; j < 4; ++j) {
        // The exact picture is averaged over columns 2j and 2j + 1 of rows 2z and 2z + 1.
        const double avg = (ie[size_t(16 * z + 2 * j)] + ie[size_t(16 * z + 2 * j + 1)] +
                            ie[size_t(16 * z + 8 + 2 * j)] + ie[size_t(16 * z + 8 + 2 * j + 1)]) / 4;
        const double want = std::round(avg), got = half[size_t(z * 4 + j)];
        ASSERT_GE(got, want - 3) << z << "," << j;
        ASSERT_LE(got, want + 1) << z << "," << j;
      }
  }
  // Off by one only now and then.
  EXPECT_LT(fwdOff, 2000 * 64 / 20);
  // Two thirds of the trials reach the inverse, and at most half of their samples may be off.
  EXPECT_LT(invOff, 2000 * 64 * 2 / 3 / 2);
}

}  // namespace
