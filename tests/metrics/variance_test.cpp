// Variance, mean, mean absolute deviation and edge detection: hand-worked
// values.
#include <gtest/gtest.h>

#include "metrics_test_util.h"
#include "zorvc/metrics.h"

namespace {

using mt::Block;
using mt::flat;

// The expected variances are integer parts: alternating columns have variance 0.25, which becomes
// 0, and the two halves give 16256.25, which becomes 16256. The sums are exact, such as 64 x 77 =
// 4928 for the flat block.
TEST(VarSum, EightBit) {
  struct Case {
    Block<uint8_t> b;
    int32_t var, sum;
  };
  Case cases[] = {
      {flat<uint8_t>(8, 8, 77), 0, 4928},
      {Block<uint8_t>(8, 8, [](int x, int) { return x & 1; }), 0, 32},  // variance 0.25
      {Block<uint8_t>(8, 8, [](int, int y) { return y < 4 ? 0 : 255; }), 16256, 32 * 255},  // 127.5^2
      {Block<uint8_t>(8, 8, [](int x, int y) { return x + 8 * y; }), 341, 2016},  // (64^2 - 1) / 12 = 341.25
  };
  // Both exports have to agree on each case. The second output is the plain sum of the 64 samples
  // for zoriVarMean8x8_8u32s_C1R as well, not a mean.
  for (auto& c : cases)
    for (auto f : {zoriVarSum8x8_8u32s_C1R, zoriVarMean8x8_8u32s_C1R}) {
      int32_t var = -1, sum = -1;
      ASSERT_EQ(f(c.b.p(), 8, &var, &sum), StatusOk);
      EXPECT_EQ(var, c.var);
      EXPECT_EQ(sum, c.sum);
    }
}

TEST(VarSum, SixteenBitSaturatingColumns) {
  struct Case {
    int16_t v;
    int32_t var, sum;
  };
  // Flat 5000: columns saturate at 32767, S = 8 x 32767, m = 4095.875,
  // m^2 = 16776192.015625 rounds to 16776192, Q / 64 = 25000000.
  for (const Case c : {Case{100, 0, 6400}, {5000, 25000000 - 16776192, 8 * 32767}, {-5000, 25000000 - 16777216, 8 * -32768}}) {
    // The eight samples of a column are added and then clamped to 16 bits: 8 x 100 = 800 passes
    // unchanged, while 8 x -5000 = -40000 becomes -32768, so m = -4096 and m^2 = 16777216.
    auto b = flat<int16_t>(8, 8, c.v);
    for (auto f : {zoriVarSum8x8_16s32s_C1R, zoriVarMean8x8_16s32s_C1R}) {
      int32_t var = -1, sum = -1;
      ASSERT_EQ(f(b.p(), 16, &var, &sum), StatusOk);
      EXPECT_EQ(var, c.var) << c.v;
      EXPECT_EQ(sum, c.sum) << c.v;
    }
  }
  auto big = flat<int16_t>(8, 8, -32768);
  int32_t var = -1, sum = -1;
  ASSERT_EQ(zoriVarSum8x8_16s32s_C1R(big.p(), 16, &var, &sum), StatusOk);
  EXPECT_EQ(sum, 8 * -32768);
  // Squares wrap at 32 bits: Q = 64 x 2^30 = 2^36 reads as 0, v = 0 - 4096^2.
  EXPECT_EQ(var, -16777216);
}

// The result is not divided by 256: it is the sum of squares minus floor(S^2 / 256). With half the
// samples at 255, S = 128 x 255, so 128 x 255^2 - 64 x 255^2 leaves 64 x 255^2.
TEST(Variance16x16, KnownValues) {
  struct Case {
    Block<uint8_t> b;
    int32_t want;
  };
  Case cases[] = {
      {flat<uint8_t>(16, 16, 200), 0},
      {Block<uint8_t>(16, 16, [](int, int y) { return y < 8 ? 0 : 255; }), 64 * 255 * 255},
      {Block<uint8_t>(16, 16, [](int x, int) { return x & 1; }), 64},
      {Block<uint8_t>(16, 16, [](int x, int y) { return x == 0 && y == 0 ? 1 : 0; }), 1},  // 1 - floor(1 / 256)
  };
  for (auto& c : cases) {
    int32_t out = -1;
    ASSERT_EQ(zoriVariance16x16_8u32s(c.b.p(), 16, &out), StatusOk);
    EXPECT_EQ(out, c.want);
  }
}

// The result is the undivided sum of |sample - m|, where m is the mean rounded to the nearest
// integer. In the ramp 0..63 with m = 32, the samples below m add 528 and those above add 496,
// which makes 1024.
TEST(MeanAbsDev, KnownValues) {
  int32_t out = -1;
  Block<uint8_t> halves(16, 16, [](int, int y) { return y < 8 ? 0 : 255; });
  ASSERT_EQ(zoriMeanAbsDev16x16_8u32s_C1R(halves.p(), 16, &out), StatusOk);
  EXPECT_EQ(out, 32640);  // m = 128: 128 x 128 + 128 x 127
  Block<uint8_t> h8(8, 8, [](int, int y) { return y < 4 ? 0 : 255; });
  ASSERT_EQ(zoriMeanAbsDev8x8_8u32s_C1R(h8.p(), 8, &out), StatusOk);
  EXPECT_EQ(out, 8160);
  Block<uint8_t> ramp(8, 8, [](int x, int y) { return x + 8 * y; });
  ASSERT_EQ(zoriMeanAbsDev8x8_8u32s_C1R(ramp.p(), 8, &out), StatusOk);
  EXPECT_EQ(out, 1024);  // m = (2016 + 32) >> 6 = 32
}

// ---- prediction-error variance -----------------------------------------------------
using VMD = ZorStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, const int32_t*, int32_t*, int32_t*,
                          int32_t);
struct VmdSize {
  VMD f;
  int h;
};
const VmdSize kVmd[] = {{zoriVarMeanDiff16x16_8u32s_C1R, 16}, {zoriVarMeanDiff16x8_8u32s_C1R, 8}};

TEST(VarMeanDiff, KnownValues) {
  for (const VmdSize& z : kVmd) {
    // There is one result per 8x8 quarter: four for 16 rows, two for 8. Only the first q entries
    // of var and mean are compared.
    const int q = z.h / 4;
    // The extra column and row supply the neighbours for half-sample prediction. The largest
    // value, 3 x 16 + 5 x 16 = 128, fits in 8 bits, so the ramp never wraps and the predictions
    // stay linear.
    Block<uint8_t> r(17, z.h + 1, [](int x, int y) { return 3 * x + 5 * y; });
    int32_t var[4], mean[4];
    // Source = reference + 1 at the full-sample position, true sums.
    Block<uint8_t> s(16, z.h, [](int x, int y) { return 3 * x + 5 * y + 1; });
    // The caller supplies the source sums, one per quarter in raster order. The mean output is
    // (source sum - prediction sum) / 8, eight times the average error: an error of 1 in all 64
    // samples gives 64 / 8 = 8.
    int32_t sums[4] = {0, 0, 0, 0};
    for (int y = 0; y < z.h; ++y)
      for (int x = 0; x < 16; ++x) sums[2 * (y / 8) + x / 8] += 3 * x + 5 * y + 1;
    ASSERT_EQ(z.f(s.p(), 16, r.p(), 17, sums, var, mean, 0), StatusOk);
    for (int k = 0; k < q; ++k) { EXPECT_EQ(mean[k], 8); EXPECT_EQ(var[k], 0); }
    // Against the horizontal prediction (6x + 3 + 10y + 1) >> 1 = 3x + 5y + 2,
    // the same source is 1 below: mean -8.
    ASSERT_EQ(z.f(s.p(), 16, r.p(), 17, sums, var, mean, 8), StatusOk);
    for (int k = 0; k < q; ++k) { EXPECT_EQ(mean[k], -8); EXPECT_EQ(var[k], 0); }
    // Vertical: (2 (3x + 5y) + 5 + 1) >> 1 = 3x + 5y + 3; four-point: + 4.
    ASSERT_EQ(z.f(s.p(), 16, r.p(), 17, sums, var, mean, 4), StatusOk);
    for (int k = 0; k < q; ++k) { EXPECT_EQ(mean[k], -16); EXPECT_EQ(var[k], 0); }
    // With b = 3x + 5y the four samples are b, b + 3, b + 5 and b + 8, whose average is exactly b
    // + 4. The source b + 1 is 3 below it, so the mean is 64 x -3 / 8 = -24.
    ASSERT_EQ(z.f(s.p(), 16, r.p(), 17, sums, var, mean, 12), StatusOk);
    for (int k = 0; k < q; ++k) { EXPECT_EQ(mean[k], -24); EXPECT_EQ(var[k], 0); }

    // Errors +3 in the top four rows of each quarter, -3 in the bottom four.
    auto flatRef = flat<uint8_t>(17, z.h + 1, 100);
    // Each quarter still sums to 32 x 103 + 32 x 97 = 6400, so its mean error is 0 and the
    // variance is the average square, 9.
    Block<uint8_t> pm(16, z.h, [](int, int y) { return y % 8 < 4 ? 103 : 97; });
    int32_t sums2[4] = {6400, 6400, 6400, 6400};
    ASSERT_EQ(z.f(pm.p(), 16, flatRef.p(), 17, sums2, var, mean, 0), StatusOk);
    for (int k = 0; k < q; ++k) { EXPECT_EQ(mean[k], 0); EXPECT_EQ(var[k], 9); }

    // Source = reference, sums off by -7, -8, 15, -9: truncation toward zero.
    auto same = flat<uint8_t>(16, z.h, 100);
    // These sums deliberately disagree with the samples, to isolate the division by 8. Rounding
    // down instead would turn -7 into -1 and -9 into -2.
    int32_t off[4] = {6400 - 7, 6400 - 8, 6400 + 15, 6400 - 9};
    const int32_t wantMean[4] = {0, -1, 1, -1};
    ASSERT_EQ(z.f(same.p(), 16, flatRef.p(), 17, off, var, mean, 0), StatusOk);
    for (int k = 0; k < q; ++k) { EXPECT_EQ(mean[k], wantMean[k]); EXPECT_EQ(var[k], 0); }
  }
}

TEST(VarMeanDiff, UnknownCodesWriteNothing) {
  for (const VmdSize& z : kVmd) {
    auto s = flat<uint8_t>(16, z.h, 1), r = flat<uint8_t>(17, z.h + 1, 2);
    // The outputs start at 5 and 6 so that a write shows up. All four entries are checked, even
    // for the size that has only two quarters.
    int32_t sums[4] = {64, 64, 64, 64}, var[4] = {5, 5, 5, 5}, mean[4] = {6, 6, 6, 6};
    for (int32_t code : {1, 5, 16, -4, 13}) {
      EXPECT_EQ(z.f(s.p(), 16, r.p(), 17, sums, var, mean, code), StatusUnknownModeWarning);
      for (int k = 0; k < 4; ++k) { EXPECT_EQ(var[k], 5); EXPECT_EQ(mean[k], 6); }
    }
  }
}

// The reference area read is 16 or 17 wide and h or h + 1 high by code.
TEST(VarMeanDiff, ReadsOnlyTheReferenceArea) {
  for (const VmdSize& z : kVmd)
    for (int32_t code : {0, 4, 8, 12}) {
      // Bit 8 of the code adds a column and bit 4 adds a row. The plane is cut to exactly that
      // size with no padding, so a read past its last sample faults.
      const int w = code & 8 ? 17 : 16, h = z.h + (code & 4 ? 1 : 0);
      zt::GuardedPlane<uint8_t> r(w, h, w);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) r.row(y)[x] = uint8_t(x * y);
      auto s = flat<uint8_t>(16, z.h, 50);
      int32_t sums[4] = {3200, 3200, 3200, 3200}, var[4], mean[4];
      EXPECT_EQ(z.f(s.p(), 16, r.data(), w, sums, var, mean, code), StatusOk);
    }
}

// ---- edges -----------------------------------------------------------------------------
template <class T>
Block<T> spot(T base, int x0, int y0, T v) {
  return Block<T>(16, 16, [=](int x, int y) { return x == x0 && y == y0 ? v : base; });
}

uint8_t edges8(Block<uint8_t>& b, uint8_t th, uint8_t count) {
  // The flag starts at 7, a value no test expects, so a call that leaves it unwritten fails the
  // comparison.
  uint8_t flag = 7;
  EXPECT_EQ(zoriEdgesDetect16x16_8u_C1R(b.p(), 16, th, count, &flag), StatusOk);
  return flag;
}
int32_t edges16(Block<uint16_t>& b, int32_t th, int32_t count) {
  int32_t flag = 7;
  // The step is in bytes: 16 samples of two bytes make 32.
  EXPECT_EQ(zoriEdgesDetect16x16_16u_C1R(b.p(), 32, th, count, &flag), StatusOk);
  return flag;
}

// A position qualifies when its sample differs from the right or the lower neighbour by more than
// the threshold, and the flag is 1 when the number of such positions exceeds count. Both
// comparisons are strict, and positions cover columns and rows 0 to 14.
TEST(Edges, CountsOfPositions) {
  auto f8 = flat<uint8_t>(16, 16, 100);
  auto f16 = flat<uint16_t>(16, 16, 1000);
  EXPECT_EQ(edges8(f8, 0, 0), 0);
  EXPECT_EQ(edges16(f16, 0, 0), 0);
  EXPECT_EQ(edges16(f16, 0, -1), 1);
  // One sample of 150 at (5, 5): positions (5, 5), (4, 5), (5, 4) qualify.
  auto s8 = spot<uint8_t>(100, 5, 5, 150);
  auto s16 = spot<uint16_t>(1000, 5, 5, 1050);
  EXPECT_EQ(edges8(s8, 20, 2), 1);
  EXPECT_EQ(edges8(s8, 20, 3), 0);
  EXPECT_EQ(edges16(s16, 20, 2), 1);
  EXPECT_EQ(edges16(s16, 20, 3), 0);
  // Column and row 15 are neighbours only.
  auto c15 = spot<uint8_t>(0, 15, 15, 200);
  EXPECT_EQ(edges8(c15, 10, 0), 0);
  // A sample in column 15 is compared only as the right neighbour of (14, 7), and one in row 15
  // only as the lower neighbour of (7, 14), so each yields a single position.
  auto e1 = spot<uint8_t>(0, 15, 7, 200), e2 = spot<uint8_t>(0, 7, 15, 200);
  EXPECT_EQ(edges8(e1, 10, 0), 1);
  EXPECT_EQ(edges8(e1, 10, 1), 0);
  EXPECT_EQ(edges8(e2, 10, 0), 1);
  EXPECT_EQ(edges8(e2, 10, 1), 0);
  // Unsigned comparisons: 255 beside 0.
  auto big = spot<uint8_t>(0, 8, 8, 255);
  EXPECT_EQ(edges8(big, 254, 2), 1);
  EXPECT_EQ(edges8(big, 255, 0), 0);
  // A checkerboard qualifies all 225 positions.
  Block<uint8_t> check(16, 16, [](int x, int y) { return (x + y) & 1 ? 255 : 0; });
  EXPECT_EQ(edges8(check, 200, 224), 1);
  EXPECT_EQ(edges8(check, 200, 225), 0);
  EXPECT_EQ(edges8(check, 255, 0), 0);
  Block<uint16_t> check16(16, 16, [](int x, int y) { return (x + y) & 1 ? 65535 : 0; });
  EXPECT_EQ(edges16(check16, 65534, 224), 1);
  EXPECT_EQ(edges16(check16, 65534, 225), 0);
  EXPECT_EQ(edges16(check16, 65535, -1), 1);
  EXPECT_EQ(edges16(check16, 65535, 0), 0);
  // Both arguments have zero low bytes. If they were cut to 8 bits, 225 > 0 would set the flag.
  EXPECT_EQ(edges16(check16, 256, 256), 0);
  // A negative threshold acts as its low 16 bits: -1 as 65535.
  EXPECT_EQ(edges16(check16, -1, 0), 0);
  EXPECT_EQ(edges16(check16, -65536 + 100, 224), 1);
}

// Thresholds above 65535 qualify nothing; counts above 256 exceed every N:
// the flag that follows is written.
TEST(Edges, SixteenBitOutOfRangeArguments) {
  Block<uint16_t> check16(16, 16, [](int x, int y) { return (x + y) & 1 ? 65535 : 0; });
  // Unlike a negative threshold, 65536 is not reduced to its low 16 bits: as 0 it would qualify
  // all 225 positions and give 1.
  EXPECT_EQ(edges16(check16, 65536, 0), 0);
  EXPECT_EQ(edges16(check16, 65536, -1), 1);
  EXPECT_EQ(edges16(check16, INT32_MAX, -5), 1);
  EXPECT_EQ(edges16(check16, 0, 257), 0);
  EXPECT_EQ(edges16(check16, 0, INT32_MAX), 0);
}

}  // namespace
