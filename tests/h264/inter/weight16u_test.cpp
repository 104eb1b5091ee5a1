/*
 * Checks the 16-bit weighted prediction and averaging calls from several sides. Small 64-bit
 * scalar formulas supply the expected sample, and a randomly filled holder of two sources and a
 * destination supplies the data. The exports are compared with those formulas, the vector kernels
 * with their plain forms, and the depth-8 results with the 8-bit exports. Hand-worked numbers,
 * protected pages and a table of refused arguments cover the rest. Wherever a destination is
 * predicted, the expected copy is made before the call under test, because the call overwrites the
 * buffer the copy comes from.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "h264/inter/inter16_kernels.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

// Widths and heights for the weighted forms, which refuse others such as 3, 5, 6 or 17. The
// average also takes odd sizes from 2 to 16, so its tests loop over the full range instead.
constexpr int kSides[] = {2, 4, 8, 16};

// Divides by 1 << s and rounds toward minus infinity, shifting only non-negative numbers. For v =
// -3 and s = 1 the negative branch forms (3 + 2 - 1) >> 1 = 2 and returns -2, where plain division
// would give -1.
int64_t floorShift(int64_t v, int s) { return v >= 0 ? v >> s : -((-v + (int64_t(1) << s) - 1) >> s); }
// Limits a value to 0 .. (1 << bitDepth) - 1, so depth 10 gives 0 .. 1023.
int64_t clampTo(int64_t v, int bitDepth) { return std::clamp<int64_t>(v, 0, (int64_t(1) << bitDepth) - 1); }

// The H.264 weighted sample prediction, in 64 bits, clamped to the depth.
int64_t explicitBi(int64_t a, int64_t b, int logWD, int64_t w1, int64_t o1, int64_t w2, int64_t o2, int depth) {
  // The weighted sum and the offsets are rounded separately, and the clamp comes last. With a =
  // 1000, b = 1001, logWD = 5, both weights 32 and offsets -3 and 0: (64032 + 32) >> 6 = 1001, the
  // offset part is -2 >> 1 = -1, and the result is 1000.
  return clampTo(floorShift(w1 * a + w2 * b + (int64_t(1) << logWD), logWD + 1) + floorShift(o1 + o2 + 1, 1), depth);
}
// Equals the explicit formula with logWD 5 and zero offsets: the shift is fixed at 6, so weights
// that add up to 64 keep the overall level. Equal weights of 32 on 1000 and 1001 give 64064 >> 6 =
// 1001.
int64_t implicitBi(int64_t a, int64_t b, int64_t w1, int64_t w2, int depth) {
  return clampTo(floorShift(w1 * a + w2 * b + 32, 6), depth);
}
// Weights one source and adds the offset after the shift, so the offset is in whole sample units
// and is not scaled by logWD.
int64_t uni(int64_t x, int logWD, int64_t w, int64_t o, int depth) {
  // With logWD 0 there is nothing to round, and the shift count logWD - 1 would be negative, which
  // is undefined. For x = 1023, w = 3, logWD = 1: (3069 + 1) >> 1 = 1535, which clamps to 1023 at
  // depth 10.
  const int64_t rnd = logWD ? int64_t(1) << (logWD - 1) : 0;
  return clampTo(floorShift(w * x + rnd, logWD) + o, depth);
}

// Two sources and a destination of one block, each with its own step (any
// sign) and element offset; the destination has a gap after each row.
struct Blocks {
  std::vector<uint16_t> m1, m2, md;
  int s1, s2, sd, w, h;
  // These point into the vectors above. A copied Blocks gets its own vectors, but its pointers
  // still refer to the original's storage until they are rebased.
  uint16_t *p1, *p2, *pd;
  Blocks(int w_, int h_, int maxVal, bool negative) : w(w_), h(h_) {
    auto make = [&](std::vector<uint16_t>& m, int& step, uint16_t*& p, int pad) {
      step = w + pad;
      // The 8 spare elements leave room for the random start offset of 0 to 7, so the last row
      // still ends inside the vector.
      m.resize(size_t(step) * h + 8);
      zt::fillRandom(m.data(), m.size(), 0, maxVal);
      const int off = int(zt::randInt(0, 7));
      p = m.data() + off;
      if (negative) {
        // For a negative step, row 0 is the last row in memory and later rows lie below it. With
        // step 7 and h = 4 the pointer moves up 21 elements and the step becomes -7, so row 3 is
        // back at the offset.
        p += size_t(step) * (h - 1);
        step = -step;
      }
    };
    make(m1, s1, p1, int(zt::randInt(0, 9)));
    make(m2, s2, p2, int(zt::randInt(0, 9)));
    // The fixed pad of 3 leaves elements between destination rows that no call may change;
    // comparing the whole vector reveals a write past the width.
    make(md, sd, pd, 3);
  }
  // The row is widened to a signed type before the multiplication, since the step may be negative.
  int a(int x, int y) const { return p1[ptrdiff_t(y) * s1 + x]; }
  int b(int x, int y) const { return p2[ptrdiff_t(y) * s2 + x]; }
  // The result borrows the block pointers, so it must not outlive this object. The depth is passed
  // on unchecked, which lets a test hand over a meaningless one.
  BidirBlock16uArgs args(int depth) { return {p1, s1, p2, s2, pd, sd, w, h, depth}; }
};

// Destination expected from a per-sample formula; everything outside the
// block keeps its value.
template <class F>
std::vector<uint16_t> expectedDst(const Blocks& b, F f) {
  // Starts from the current destination, so this must run before the call under test; gaps and the
  // elements around the block then carry their old values into the comparison.
  std::vector<uint16_t> want = b.md;
  uint16_t* base = const_cast<uint16_t*>(b.md.data());
  // Indices are distances from the start of md, which places the start offset and either step sign
  // correctly.
  for (int y = 0; y < b.h; ++y)
    for (int x = 0; x < b.w; ++x) want[size_t(b.pd + ptrdiff_t(y) * b.sd + x - base)] = uint16_t(f(x, y));
  return want;
}

TEST(Weight16u, ExportsMatchTheFormulasAtEveryDepthAndSize) {
  zt::reseed(201);
  for (int depth = 8; depth <= 14; ++depth)
    for (int w : kSides)
      for (int h : kSides)
        for (int trial = 0; trial < 6; ++trial) {
          const int maxVal = (1 << depth) - 1;
          const int logWD = int(zt::randInt(0, 7)), w1 = int(zt::randInt(-128, 127)), w2 = int(zt::randInt(-128, 127));
          // The offset range grows with the depth: -128 .. 127 at depth 8, -512 .. 511 at depth
          // 10.
          const int o1 = int(zt::randInt(-(maxVal + 1) / 2, maxVal / 2)), o2 = int(zt::randInt(-(maxVal + 1) / 2, maxVal / 2));
          {
            Blocks b(w, h, maxVal, false);
            const auto want = expectedDst(b, [&](int x, int y) { return explicitBi(b.a(x, y), b.b(x, y), logWD, w1, o1, w2, o2, depth); });
            const BidirBlock16uArgs a = b.args(depth);
            ASSERT_EQ(zoriBidirWeight_H264_16u_P2P1R(&a, logWD, w1, o1, w2, o2), StatusOk);
            ASSERT_EQ(b.md, want) << "explicit " << w << "x" << h << " depth " << depth;
          }
          {
            Blocks b(w, h, maxVal, false);
            // Deriving the second weight keeps the sum at 64, and both weights stay within -64 ..
            // 128.
            const int iw1 = int(zt::randInt(-64, 128)), iw2 = 64 - iw1;
            const auto want = expectedDst(b, [&](int x, int y) { return implicitBi(b.a(x, y), b.b(x, y), iw1, iw2, depth); });
            const BidirBlock16uArgs a = b.args(depth);
            ASSERT_EQ(zoriBidirWeightImplicit_H264_16u_P2P1R(&a, iw1, iw2), StatusOk);
            ASSERT_EQ(b.md, want) << "implicit " << w << "x" << h;
          }
          {
            // Only this form gets negative steps here, because the two-source weighted exports
            // answer them with StatusBadStep.
            Blocks b(w, h, maxVal, trial & 1);
            // In place: the destination block is the source.
            std::vector<uint16_t> want = b.md;
            uint16_t* base = b.md.data();
            for (int y = 0; y < h; ++y)
              for (int x = 0; x < w; ++x) {
                const ptrdiff_t i = b.pd + ptrdiff_t(y) * b.sd + x - base;
                // Reads the samples from b.md while it is still unweighted; the call below
                // replaces them.
                want[size_t(i)] = uint16_t(uni(b.md[size_t(i)], logWD, w1, o1, depth));
              }
            ASSERT_EQ(zoriUnidirWeight_H264_16u_IP2P1R(b.pd, b.sd, logWD, w1, o1, w, h, depth), StatusOk);
            ASSERT_EQ(b.md, want) << "uni " << w << "x" << h;
          }
        }
}

TEST(Weight16u, AverageOfEverySizeAndStepSign) {
  zt::reseed(202);
  for (int w = 2; w <= 16; ++w)
    for (int h = 2; h <= 16; ++h) {
      // Full 16-bit samples, with rows running upward in memory whenever w + h is odd.
      Blocks b(w, h, 65535, (w + h) & 1);
      const auto want = expectedDst(b, [&](int x, int y) { return (b.a(x, y) + b.b(x, y) + 1) >> 1; });
      const BidirBlock16uArgs a = b.args(-99);  // the average reads no bit depth
      ASSERT_EQ(zoriBidir_H264_16u_P2P1R(&a), StatusOk);
      ASSERT_EQ(b.md, want) << w << "x" << h;
    }
}

// Each vector kernel against its plain form: random weights over the whole
// 32-bit range (wrapping arithmetic), every shift, odd offsets and depths.
TEST(Weight16u, KernelsMatchTheirPlainForms) {
  zt::reseed(203);
  for (int trial = 0; trial < 3000; ++trial) {
    const int w = kSides[trial % 4], h = kSides[(trial / 4) % 4], depth = int(zt::randInt(1, 16));
    const bool wide = trial % 3 == 0;
    // The bounds are 64-bit so that both the 16-bit and the full 32-bit range can be drawn the
    // same way.
    const int64_t wl = wide ? INT32_MIN : -32768, wh = wide ? INT32_MAX : 32767;
    const zorvc::Weight16uParams p{int32_t(zt::randInt(wl, wh)), int32_t(zt::randInt(wl, wh)),
                                   int32_t(zt::randInt(INT32_MIN, INT32_MAX)), uint32_t(zt::randInt(0, 31)),
                                   int32_t(zt::randInt(-70000, 70000)), zorvc::maxSampleOf(depth)};
    Blocks b(w, h, 65535, trial & 1);
    Blocks r = b;
    // Rebases the copied pointers onto r's own vectors at the same offsets. Without this the plain
    // forms would work on b's memory and r's vectors would never change.
    r.pd = r.md.data() + (b.pd - b.md.data());
    r.p1 = r.m1.data() + (b.p1 - b.m1.data());
    r.p2 = r.m2.data() + (b.p2 - b.m2.data());
    BidirBlock16uArgs ab = b.args(depth), ar = r.args(depth);
    zorvc::ownzoriBidirWeight_H264_16u(&ab, p);
    zorvc::ref::bidirWeight16u(&ar, p);
    ASSERT_EQ(b.md, r.md) << "bi trial " << trial;
    // Works in place on the first source, so the average further down reads weighted samples. Both
    // sides still start equal, as the assertion after this pair has just shown.
    zorvc::ownzoriUnidirWeight_H264_16u(b.p1, b.s1, p, w, h);
    zorvc::ref::unidirWeight16u(r.p1, r.s1, p, w, h);
    ASSERT_EQ(b.m1, r.m1) << "uni trial " << trial;
    // The average may get a narrower, possibly odd width while the steps stay as they were.
    // Columns beyond it must keep the result of the two-source weighting.
    ab.width = int(zt::randInt(2, w));
    ar.width = ab.width;
    zorvc::ownzoriBidir_H264_16u(&ab);
    zorvc::ref::bidir16u(&ar);
    ASSERT_EQ(b.md, r.md) << "average trial " << trial;
  }
}

// Reads stay in the blocks: each source (and the in-place block) touches a
// protected page on one side.
TEST(Weight16u, KernelsReadOnlyTheirBlocks) {
  zt::reseed(205);
  for (auto side : {zt::GuardPage::Side::After, zt::GuardPage::Side::Before})
    for (int w = 2; w <= 16; ++w) {
      const int h = 4, n = w * h;
      // The pages hold exactly n 16-bit samples and the step equals the width, so there is no
      // slack between the block and the protected side.
      zt::GuardPage g1(size_t(n) * 2, side), g2(size_t(n) * 2, side);
      uint16_t* a = g1.as<uint16_t>();
      uint16_t* b = g2.as<uint16_t>();
      zt::fillRandom(a, size_t(n), 0, 65535);
      zt::fillRandom(b, size_t(n), 0, 65535);
      std::vector<uint16_t> got(static_cast<size_t>(n)), want(static_cast<size_t>(n));
      BidirBlock16uArgs ka{a, w, b, w, got.data(), w, w, h, 12}, ra{a, w, b, w, want.data(), w, w, h, 12};
      zorvc::ownzoriBidir_H264_16u(&ka);
      zorvc::ref::bidir16u(&ra);
      ASSERT_EQ(got, want) << "average w " << w;
      if (w % 2) continue;  // the weighted forms take even widths
      // The third value is half of 1 << 7, the rounding term for a shift of 7, and 4095 is the
      // largest sample at the depth of 12 set above.
      const zorvc::Weight16uParams p{-77, 300, 1 << 6, 7, 11, 4095};
      zorvc::ownzoriBidirWeight_H264_16u(&ka, p);
      zorvc::ref::bidirWeight16u(&ra, p);
      ASSERT_EQ(got, want) << "weighted w " << w;
      // The kernel overwrites the guarded block itself, so the plain form needs a copy taken
      // beforehand. Writes are held to the block's edge here as well as reads.
      std::vector<uint16_t> copy(a, a + n);
      zorvc::ownzoriUnidirWeight_H264_16u(a, w, p, w, h);
      zorvc::ref::unidirWeight16u(copy.data(), w, p, w, h);
      ASSERT_EQ(std::vector<uint16_t>(a, a + n), copy) << "uni w " << w;
    }
}

// Hand-worked values and clamps, large denominators included.
TEST(Weight16u, HandWorkedValuesAndClamps) {
  // All samples of a source are equal, so one element of the smallest block, 2 x 2, stands for the
  // result.
  auto bi = [](uint16_t a, uint16_t b, int logWD, int w1, int o1, int w2, int o2, int depth) {
    uint16_t s1[4] = {a, a, a, a}, s2[4] = {b, b, b, b}, d[4] = {};
    const BidirBlock16uArgs args{s1, 2, s2, 2, d, 2, 2, 2, depth};
    EXPECT_EQ(zoriBidirWeight_H264_16u_P2P1R(&args, logWD, w1, o1, w2, o2), StatusOk);
    return d[0];
  };
  auto implicit = [](uint16_t a, uint16_t b, int w1, int w2, int depth) {
    uint16_t s1[4] = {a, a, a, a}, s2[4] = {b, b, b, b}, d[4] = {};
    const BidirBlock16uArgs args{s1, 2, s2, 2, d, 2, 2, 2, depth};
    EXPECT_EQ(zoriBidirWeightImplicit_H264_16u_P2P1R(&args, w1, w2), StatusOk);
    return d[0];
  };
  auto unidir = [](uint16_t x, int logWD, int w, int o, int depth) {
    uint16_t p[8] = {x, x, x, x, x, x, x, x};
    EXPECT_EQ(zoriUnidirWeight_H264_16u_IP2P1R(p, 4, logWD, w, o, 2, 2, depth), StatusOk);
    return p[0];
  };
  auto average = [](uint16_t a, uint16_t b) {
    uint16_t s1[4] = {a, a, a, a}, s2[4] = {b, b, b, b}, d[4] = {};
    const BidirBlock16uArgs args{s1, 2, s2, 2, d, 2, 2, 2, 0};
    EXPECT_EQ(zoriBidir_H264_16u_P2P1R(&args), StatusOk);
    return d[0];
  };
  EXPECT_EQ(average(1023, 0), 512);
  EXPECT_EQ(average(65535, 65535), 65535);  // the sum is formed in 32 bits
  EXPECT_EQ(implicit(1000, 1001, 32, 32, 10), 1001);
  EXPECT_EQ(implicit(777, 3, 64, 0, 10), 777);
  EXPECT_EQ(implicit(1023, 0, -64, 128, 10), 0);  // clamped from -1023
  EXPECT_EQ(bi(1000, 1001, 5, 32, 0, 32, 0, 10), 1001);
  EXPECT_EQ(bi(1000, 1001, 5, 32, -3, 32, 0, 10), 1000);  // (-3 + 0 + 1) >> 1 = -1
  // The inputs exceed the 10-bit maximum; the weighted mean of 1100 is limited only at the end.
  EXPECT_EQ(bi(1100, 1100, 5, 32, 0, 32, 0, 10), 1023);
  EXPECT_EQ(unidir(700, 0, 1, 0, 10), 700);
  EXPECT_EQ(unidir(700, 6, 64, 0, 10), 700);
  EXPECT_EQ(unidir(1023, 1, 3, 0, 10), 1023);  // clamped from 1535
  // Largest denominators: logWD 30 (explicit) and 31 (uni) stay exact.
  EXPECT_EQ(bi(65535, 65535, 30, 127, 5, 127, 7, 16), 6);
  // Here the rounding term outweighs the product: (-16776960 / 2 * 2 + 1073741824) >> 31 is 0, so
  // the zero does not come from the clamp.
  EXPECT_EQ(bi(65535, 0, 30, -128, 0, -128, 0, 16), 0);
  EXPECT_EQ(unidir(65535, 31, 127, 40000, 16), 40000);
  EXPECT_EQ(unidir(65535, 31, 127, 70000, 16), 65535);
  EXPECT_EQ(unidir(65535, 31, -20000, 2, 16), 1);  // the quotient rounds down to -1
  for (int depth = 8; depth <= 14; ++depth) {
    const int maxVal = (1 << depth) - 1;
    EXPECT_EQ(unidir(uint16_t(maxVal), 0, 127, 0, depth), maxVal);
    // At depth 8 this is (64770 + 1) >> 1 = 32385 plus an offset of 127, far above 255.
    EXPECT_EQ(bi(uint16_t(maxVal), uint16_t(maxVal), 0, 127, 127, 127, 127, depth), maxVal);
    EXPECT_EQ(bi(uint16_t(maxVal), uint16_t(maxVal), 7, -128, 0, -128, 0, depth), 0);
  }
}

// At bit depth 8 on 8-bit data every form equals its 8-bit twin.
TEST(Weight16u, EqualsThe8BitFormsAtDepth8) {
  zt::reseed(204);
  for (int trial = 0; trial < 800; ++trial) {
    const int w = kSides[trial % 4], h = kSides[(trial / 4) % 4], step = 16 + int(zt::randInt(0, 4));
    // The 9s are the starting destination. They show through wherever a call leaves elements
    // alone, and they are the samples the in-place form weights.
    std::vector<uint8_t> a8(size_t(step) * h), b8(size_t(step) * h), d8(size_t(step) * h, 9);
    zt::fillRandom(a8.data(), a8.size(), 0, 255);
    zt::fillRandom(b8.data(), b8.size(), 0, 255);
    std::vector<uint16_t> a16(a8.begin(), a8.end()), b16(b8.begin(), b8.end()), d16(d8.begin(), d8.end());
    const int logWD = int(zt::randInt(0, 7)), w1 = int(zt::randInt(-128, 127)), w2 = int(zt::randInt(-128, 127));
    const int o1 = int(zt::randInt(-128, 127)), o2 = int(zt::randInt(-128, 127));
    const BidirBlock16uArgs args{a16.data(), step, b16.data(), step, d16.data(), step, w, h, 8};
    switch (trial % 4) {
      case 0:
        ASSERT_EQ(zoriBidir_H264_16u_P2P1R(&args), StatusOk);
        ASSERT_EQ(zoriInterpolateBlock_H264_8u_P3P1R(a8.data(), b8.data(), d8.data(), w, h, step, step, step), StatusOk);
        break;
      case 1:
        ASSERT_EQ(zoriBidirWeight_H264_16u_P2P1R(&args, logWD, w1, o1, w2, o2), StatusOk);
        ASSERT_EQ(zoriBiDirWeightBlock_H264_8u_P3P1R(a8.data(), b8.data(), d8.data(), step, step, step, logWD, w1, o1,
                                                     w2, o2, w, h),
                  StatusOk);
        break;
      case 2:
        ASSERT_EQ(zoriBidirWeightImplicit_H264_16u_P2P1R(&args, w1, 64 - w1), StatusOk);
        // This form takes two steps for three buffers, which fits because all buffers share one
        // step here.
        ASSERT_EQ(zoriBiDirWeightBlockImplicit_H264_8u_P2P1R(a8.data(), b8.data(), d8.data(), step, step, w1, 64 - w1,
                                                             w, h),
                  StatusOk);
        break;
      default:
        ASSERT_EQ(zoriUnidirWeight_H264_16u_IP2P1R(d16.data(), step, logWD, w1, o1, w, h, 8), StatusOk);
        ASSERT_EQ(zoriUniDirWeightBlock_H264_8u_C1R(d8.data(), step, uint32_t(logWD), w1, o1, w, h), StatusOk);
        break;
    }
    // Whole buffers are compared after widening, so the gaps between rows count too.
    ASSERT_EQ(d16, std::vector<uint16_t>(d8.begin(), d8.end())) << "trial " << trial;
  }
}

TEST(Weight16u, ChecksInOrderAndWriteNothing) {
  uint16_t s[16 * 16] = {}, d[16 * 16] = {};
  zt::Snapshot snap;
  snap.add(d, sizeof d).add(s, sizeof s);
  struct Case {
    BidirBlock16uArgs a;
    // Expected status of the average and of both weighted forms for the same arguments.
    ZorStatus average, weighted;
  };
  // Some rows break two rules to fix the order: source step 3 with height 5 must report the step.
  // Width 17 against step 16 is a step error for the weighted forms but a size error for the
  // average. Width INT32_MIN passes the signed step comparison and fails on size.
  const Case cases[] = {
      {{nullptr, 16, s, 16, d, 16, 4, 4, 10}, StatusNullPointer, StatusNullPointer},
      {{s, 16, nullptr, 16, d, 16, 4, 4, 10}, StatusNullPointer, StatusNullPointer},
      {{s, 16, s, 16, nullptr, 16, 4, 4, 10}, StatusNullPointer, StatusNullPointer},
      // Steps come before sizes; signed comparisons; the average checks none.
      {{s, 3, s, 16, d, 16, 4, 5, 10}, StatusOk, StatusBadStep},
      {{s, -16, s, 16, d, 16, 4, 4, 10}, StatusOk, StatusBadStep},
      {{s, 16, s, 3, d, 16, 4, 4, 10}, StatusOk, StatusBadStep},
      {{s, 16, s, 16, d, 3, 4, 4, 10}, StatusOk, StatusBadStep},
      {{s, 16, s, 16, d, 16, 4, 3, 10}, StatusOk, StatusBadSize},
      {{s, 16, s, 16, d, 16, 3, 5, 10}, StatusOk, StatusBadSize},
      {{s, 16, s, 16, d, 16, 1, 4, 10}, StatusBadSize, StatusBadSize},
      {{s, 16, s, 16, d, 16, 17, 4, 10}, StatusBadSize, StatusBadStep},
      {{s, 16, s, 16, d, 16, 4, 1, 10}, StatusBadSize, StatusBadSize},
      {{s, 16, s, 16, d, 16, 4, 17, 10}, StatusBadSize, StatusBadSize},
      {{s, 16, s, 16, d, 16, 0, 0, 10}, StatusBadSize, StatusBadSize},
      {{s, 16, s, 16, d, 16, INT32_MIN, 4, 10}, StatusBadSize, StatusBadSize},
      {{s, 16, s, 16, d, 16, 4, INT32_MIN, 10}, StatusBadSize, StatusBadSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.width << "x" << c.a.height << " steps " << c.a.src1Step);
    // StatusOk marks arguments the average accepts; it is not called for them, since this check is
    // for refusals.
    if (c.average != StatusOk)
      EXPECT_STATUS_NOTHING_WRITTEN(zoriBidir_H264_16u_P2P1R(&c.a), c.average, snap);
    // Shift, weights and offsets are valid, so only the block description can cause the refusal.
    EXPECT_STATUS_NOTHING_WRITTEN(zoriBidirWeight_H264_16u_P2P1R(&c.a, 5, 32, 0, 32, 0), c.weighted, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriBidirWeightImplicit_H264_16u_P2P1R(&c.a, 32, 32), c.weighted, snap);
  }
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBidir_H264_16u_P2P1R(nullptr), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBidirWeight_H264_16u_P2P1R(nullptr, 0, 1, 0, 1, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBidirWeightImplicit_H264_16u_P2P1R(nullptr, 32, 32), StatusNullPointer, snap);
  // Uni: the step compares unsigned (a negative step passes), then height, then width.
  struct UniCase {
    bool nullPtr;
    int step, w, h;
    ZorStatus status;
  };
  // Step 4 with width 8 and height 3 shows the step is judged before the size. Step -16 is huge
  // when read as unsigned, so that row gets as far as its bad height.
  const UniCase uniCases[] = {
      {true, 16, 4, 4, StatusNullPointer}, {false, 4, 8, 3, StatusBadStep},  {false, -16, 4, 3, StatusBadSize},
      {false, 16, 4, 6, StatusBadSize},    {false, 16, 6, 4, StatusBadSize}, {false, 16, 0, 4, StatusBadSize},
  };
  for (const UniCase& c : uniCases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " step " << c.step);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriUnidirWeight_H264_16u_IP2P1R(c.nullPtr ? nullptr : d, c.step, 0, 2, 0, c.w, c.h, 10),
                                  c.status, snap);
  }
  // Accepted: the average of a 3 x 5 block with any steps.
  uint16_t row[3] = {1, 3, 5}, out[5 * 3] = {};
  // Source step 0 reads the same three samples for all five rows. Element 14 is row 4, column 2:
  // (5 + 5 + 1) >> 1 = 5.
  const BidirBlock16uArgs odd{row, 0, row, 0, out, 3, 3, 5, 0};
  EXPECT_EQ(zoriBidir_H264_16u_P2P1R(&odd), StatusOk);
  EXPECT_EQ(out[14], 5);
}

}  // namespace
