// SAD and SSD at full- and half-sample positions: hand-worked values.
#include <gtest/gtest.h>

#include "metrics_test_util.h"
#include "zorvc/metrics.h"

namespace {

using mt::Block;
using mt::flat;

using Sad8 = ZorStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t*, int32_t);
using Sad16 = ZorStatus (*)(const uint16_t*, int32_t, const uint16_t*, int32_t, int32_t*, int32_t);

// Checks block differences against values worked out by hand from flat blocks, ramps and small 0/1
// patterns. The 8-bit functions sit in one table that several tests loop over, with flags that
// turn a per-sample difference into the expected sum. Wrappers check the status and return the
// sum, while the interleaved and SqrDiff functions are called directly. References are mostly one
// column and row larger than the source, because half-sample positions read those neighbours.
struct Sized {
  const char* name;
  Sad8 f;
  int w, h;
  // When false, the position code must not change the result, so the ramp test expects 0 at every
  // code.
  bool halfSample;
  bool squared;
};
// An entry added here joins every loop over the table. Blocks must stay within 16 rows and 24
// columns, the room the buffer in IdenticalBlocksAtAnyStep gives at a negative step.
const Sized k8u[] = {
    {"SAD16x16", zoriSAD16x16_8u32s, 16, 16, true, false},  {"SAD16x8", zoriSAD16x8_8u32s_C1R, 16, 8, true, false},
    {"SAD8x8", zoriSAD8x8_8u32s_C1R, 8, 8, true, false},    {"SAD4x4", zoriSAD4x4_8u32s, 4, 4, false, false},
    {"SAD4x8", zoriSAD4x8_8u32s_C1R, 4, 8, false, false},   {"SAD8x16", zoriSAD8x16_8u32s_C1R, 8, 16, false, false},
    {"SAD8x4", zoriSAD8x4_8u32s_C1R, 8, 4, false, false},   {"SSD4x4", zoriSSD4x4_8u32s_C1R, 4, 4, true, true},
    {"SSD8x8", zoriSSD8x8_8u32s_C1R, 8, 8, true, true},
};

// The sums are never negative, so the initial -1 exposes a call that returns StatusOk without
// writing.
int32_t run(Sad8 f, Block<uint8_t>& s, Block<uint8_t>& r, int32_t mcType) {
  int32_t out = -1;
  EXPECT_EQ(f(s.p(), s.step(), r.p(), r.step(), &out, mcType), StatusOk);
  return out;
}

TEST(Sad, IdenticalBlocksAtAnyStep) {
  zt::reseed(20);
  for (const Sized& z : k8u)
    for (int32_t step : {0, 24, -24}) {
      std::vector<uint8_t> buf(24 * 17);
      zt::fillRandom(buf.data(), buf.size(), 0, 255);
      // A negative step starts at row 16 and walks up, so a 16-row block ends at row 1, still
      // inside the buffer. Step 0 reads row 0 again for each row.
      const uint8_t* p = step < 0 ? buf.data() + 24 * 16 : buf.data();
      int32_t out = -1;
      EXPECT_EQ(z.f(p, step, p, step, &out, 0), StatusOk);
      EXPECT_EQ(out, 0) << z.name << " step " << step;
    }
}

TEST(Sad, FlatBlocksAtEveryCode) {
  for (const Sized& z : k8u) {
    auto s = flat<uint8_t>(z.w, z.h, 255), r = flat<uint8_t>(z.w + 1, z.h + 1, 0);
    // A zero reference predicts 0 at every position, so each sample adds the full 255, or 65025
    // when squared: 65280 for SAD16x16 and 4161600 for SSD8x8.
    const int32_t per = z.squared ? 255 * 255 : 255;
    for (int32_t code = -8; code < 24; ++code) EXPECT_EQ(run(z.f, s, r, code), z.w * z.h * per) << z.name << code;
  }
}

// Reference ramp r = x + 2y against the same source s: vertical
// (2s + 2 + 1) >> 1 = s + 1, horizontal (2s + 1 + 1) >> 1 = s + 1,
// four-point (4s + 6 + 2) >> 2 = s + 2.
TEST(Sad, RampPredictions) {
  for (const Sized& z : k8u) {
    Block<uint8_t> s(z.w, z.h, [](int x, int y) { return x + 2 * y; });
    Block<uint8_t> r(z.w + 1, z.h + 1, [](int x, int y) { return x + 2 * y; });
    const int n = z.w * z.h;
    struct Case {
      int32_t code;
      int diff;
    };
    // Codes such as 3, 5, 11 and 15 set bits 0-1 as well, which must not move the position: 5 acts
    // as 4, and 11 as 8.
    for (const Case c : {Case{0, 0}, {1, 0}, {3, 0}, {4, 1}, {5, 1}, {8, 1}, {11, 1}, {12, 2}, {13, 2}, {15, 2}}) {
      const int d = z.halfSample ? c.diff : 0;
      EXPECT_EQ(run(z.f, s, r, c.code), n * (z.squared ? d * d : d)) << z.name << " code " << c.code;
    }
  }
}

// Codes beyond 0..15 use bits 2-3 only.
TEST(Sad, CodesOutsideTheTableAreMasked) {
  for (const Sized& z : k8u) {
    Block<uint8_t> s(z.w, z.h, [](int x, int y) { return x + 2 * y; });
    Block<uint8_t> r(z.w + 1, z.h + 1, [](int x, int y) { return x + 2 * y; });
    // Bits 2-3 of the four odd codes are those of 0, 12, 4 and 8 in turn, so each position is
    // reached once. For example, -4 ends in binary 1100, which is 12.
    EXPECT_EQ(run(z.f, s, r, 16), run(z.f, s, r, 0)) << z.name;
    EXPECT_EQ(run(z.f, s, r, -4), run(z.f, s, r, 12)) << z.name;
    EXPECT_EQ(run(z.f, s, r, 0x7FFFFFF4), run(z.f, s, r, 4)) << z.name;
    EXPECT_EQ(run(z.f, s, r, INT32_MIN + 8), run(z.f, s, r, 8)) << z.name;
  }
}

TEST(Sad, RoundingOfHalfSamplePredictions) {
  // Columns alternating 0, 1: the horizontal prediction is (0 + 1 + 1) >> 1 = 1.
  Block<uint8_t> cols(17, 17, [](int x, int) { return x & 1; });
  // One 1 in every 2x2 window: (1 + 2) >> 2 = 0; three 1s: (3 + 2) >> 2 = 1.
  Block<uint8_t> one(17, 17, [](int x, int y) { return (x & y & 1); });
  // Each 2x2 window holds exactly one 0, wherever it starts.
  Block<uint8_t> three(17, 17, [](int x, int y) { return 1 - (x & y & 1); });
  auto zeros = flat<uint8_t>(16, 16, 0), ones = flat<uint8_t>(16, 16, 1);
  EXPECT_EQ(run(zoriSAD16x16_8u32s, ones, cols, 8), 0);
  EXPECT_EQ(run(zoriSAD16x16_8u32s, zeros, one, 12), 0);
  EXPECT_EQ(run(zoriSAD16x16_8u32s, ones, three, 12), 0);
  EXPECT_EQ(run(zoriSSD8x8_8u32s_C1R, ones, cols, 8), 0);
  EXPECT_EQ(run(zoriSSD4x4_8u32s_C1R, zeros, one, 12), 0);
  // The four-point sum is exact: 0, 0 / 0, 1 gives 0, where an average of
  // the two row averages would give 1.
  auto one16 = flat<uint8_t>(16, 16, 1);
  // Averaging by rows would predict 1 and give a sum of 0; the exact sum predicts 0, so each of
  // the 256 samples adds 1.
  EXPECT_EQ(run(zoriSAD16x16_8u32s, one16, one, 12), 256);
}

// Sums can be negative here, so the starting value is one that none of the expected results
// equals.
int32_t run16(Sad16 f, Block<uint16_t>& s, Block<uint16_t>& r, int32_t mcType) {
  int32_t out = 0x5A5A;
  EXPECT_EQ(f(s.p(), s.step(), r.p(), r.step(), &out, mcType), StatusOk);
  return out;
}

TEST(Sad16, SignedAccumulationAndSaturatedPredictions) {
  struct Z {
    Sad16 f;
    int n;
  };
  for (const Z z : {Z{zoriSAD16x16_16u32s_C1R, 16}, {zoriSAD8x8_16u32s_C1R, 8}, {zoriSAD4x4_16u32s_C1R, 4}}) {
    const int n = z.n * z.n;
    auto s = flat<uint16_t>(z.n, z.n, 40000), r = flat<uint16_t>(z.n + 1, z.n + 1, 0);
    // The difference of 40000 is accumulated as a signed 16-bit value, -25536, so a 4x4 block
    // gives -408576.
    EXPECT_EQ(run16(z.f, s, r, 0), n * (40000 - 65536));
    // Flat 20000: four-point min(80002, 65535) >> 2 = 16383.
    auto s2 = flat<uint16_t>(z.n, z.n, 20000), r2 = flat<uint16_t>(z.n + 1, z.n + 1, 20000);
    EXPECT_EQ(run16(z.f, s2, r2, 12), n * (20000 - 16383));
    // Two samples sum to 40001, below the 65535 limit, so the same data is predicted exactly at
    // this position.
    EXPECT_EQ(run16(z.f, s2, r2, 4), 0);
    // Flat 40000: two-point min(80001, 65535) >> 1 = 32767.
    auto s3 = flat<uint16_t>(z.n, z.n, 32767), r3 = flat<uint16_t>(z.n + 1, z.n + 1, 40000);
    EXPECT_EQ(run16(z.f, s3, r3, 4), 0);
    EXPECT_EQ(run16(z.f, s3, r3, 8), 0);
    EXPECT_EQ(run16(z.f, s3, r3, 0), n * (40000 - 32767));
    // Below 16384 the results are exact: ramp r = 100x + 300y, s = r.
    Block<uint16_t> sr(z.n, z.n, [](int x, int y) { return 100 * x + 300 * y; });
    // The largest sample is 100 * 16 + 300 * 16 = 6400, so even the four-point sum stays at or
    // below 25602 and never saturates.
    Block<uint16_t> rr(z.n + 1, z.n + 1, [](int x, int y) { return 100 * x + 300 * y; });
    EXPECT_EQ(run16(z.f, sr, rr, 8), n * 50);    // (2s + 101) >> 1 = s + 50
    EXPECT_EQ(run16(z.f, sr, rr, 4), n * 150);   // (2s + 301) >> 1 = s + 150
    EXPECT_EQ(run16(z.f, sr, rr, 12), n * 200);  // (4s + 802) >> 2 = s + 200
  }
}

TEST(SadInterleaved, ComponentsApart) {
  // Odd bytes equal the source, even bytes differ by 1.
  Block<uint8_t> s(16, 8, [](int x, int y) { return 10 + x + y; });
  Block<uint8_t> r(18, 9, [](int x, int y) { return 10 + x + y + (x % 2 == 0 ? 1 : 0); });
  int32_t a = -1, b = -1;
  // The first output takes the even bytes, 8 per row over 8 rows, each off by 1; the second takes
  // the odd bytes.
  EXPECT_EQ(zoriSAD8x8_8u32s_C2R(s.p(), s.step(), r.p(), r.step(), &a, &b, 0), StatusOk);
  EXPECT_EQ(a, 64);
  EXPECT_EQ(b, 0);
  // Horizontal neighbour of a component: the same component, 2 bytes on.
  Block<uint8_t> ramp(18, 9, [](int x, int y) { return x / 2 * 2 + 4 * y; });  // per component 2k + 4y
  Block<uint8_t> src(16, 8, [](int x, int y) { return x / 2 * 2 + 4 * y; });
  // Both bytes of a pair are equal, so using the next byte as the neighbour would predict v for
  // the even bytes and leave a at 0.
  EXPECT_EQ(zoriSAD8x8_8u32s_C2R(src.p(), src.step(), ramp.p(), ramp.step(), &a, &b, 8), StatusOk);
  EXPECT_EQ(a, 64);  // (2 * v + 2 + 1) >> 1 = v + 1
  EXPECT_EQ(b, 64);
  EXPECT_EQ(zoriSAD8x8_8u32s_C2R(src.p(), src.step(), ramp.p(), ramp.step(), &a, &b, 12), StatusOk);
  EXPECT_EQ(a, 3 * 64);  // (4v + 2 + 2 * 4 + 2) >> 2 = v + 3
  EXPECT_EQ(b, 3 * 64);
}

// Unlike the table functions, this one compares the whole code: 16 and -4 are rejected, not masked
// to 0 and 12.
TEST(SqrDiff, ExactCodesOnly) {
  auto s = flat<uint8_t>(16, 16, 255), r = flat<uint8_t>(17, 17, 0);
  for (int32_t code : {0, 4, 8, 12}) {
    int32_t out = -1;
    EXPECT_EQ(zoriSqrDiff16x16_8u32s(s.p(), 16, r.p(), 17, code, &out), StatusOk);
    EXPECT_EQ(out, 256 * 255 * 255);
  }
  Block<uint8_t> src(16, 16, [](int x, int y) { return x + 2 * y; });
  Block<uint8_t> ramp(17, 17, [](int x, int y) { return x + 2 * y; });
  int32_t out = -1;
  EXPECT_EQ(zoriSqrDiff16x16_8u32s(src.p(), 16, ramp.p(), 17, 12, &out), StatusOk);
  EXPECT_EQ(out, 256 * 4);
  // Any other code writes nothing and warns.
  for (int32_t code : {1, 2, 3, 5, 13, 16, -4, -1}) {
    int32_t keep = 12345;
    EXPECT_EQ(zoriSqrDiff16x16_8u32s(s.p(), 16, r.p(), 17, code, &keep), StatusUnknownModeWarning) << code;
    EXPECT_EQ(keep, 12345);
  }
}

TEST(SqrDiff, TwoReferences) {
  auto cur0 = flat<uint8_t>(16, 16, 0), cur1 = flat<uint8_t>(16, 16, 1);
  auto f0 = flat<uint8_t>(17, 17, 0), b1 = flat<uint8_t>(17, 17, 1), b2 = flat<uint8_t>(17, 17, 2);
  auto two = [](Block<uint8_t>& s, Block<uint8_t>& f, int32_t cf, Block<uint8_t>& b, int32_t cb) {
    int32_t out = -1;
    EXPECT_EQ(zoriSqrDiff16x16B_8u32s(s.p(), s.step(), f.p(), f.step(), cf, b.p(), b.step(), cb, &out), StatusOk);
    return out;
  };
  EXPECT_EQ(two(cur0, f0, 0, b1, 0), 256);  // (0 + 1 + 1) >> 1 = 1
  EXPECT_EQ(two(cur1, f0, 0, b2, 0), 0);
  // Ramps: forward at four-point predicts s + 2, backward at full predicts s;
  // their average rounds up to s + 1.
  Block<uint8_t> src(16, 16, [](int x, int y) { return x + 2 * y; });
  Block<uint8_t> ramp(17, 17, [](int x, int y) { return x + 2 * y; });
  EXPECT_EQ(two(src, ramp, 12, ramp, 0), 256);
  EXPECT_EQ(two(src, ramp, 12, ramp, 12), 256 * 4);
  // Both predictions are s + 1, and (2s + 2 + 1) >> 1 keeps s + 1, so each sample adds 1.
  EXPECT_EQ(two(src, ramp, 8, ramp, 4), 256);
  // Only bits 2-3 count: 3 is the full-sample position, 0x1C four-point.
  EXPECT_EQ(two(src, ramp, 3, ramp, 0), 0);
  EXPECT_EQ(two(src, ramp, 0x1C, ramp, 12), 256 * 4);
}

}  // namespace
