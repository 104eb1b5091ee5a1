/*
 * Checks the deringing threshold and 8x8 smoothing functions against hand-worked values, compares
 * the directly called kernels with their `ref::` counterparts, and confirms that rejected calls
 * write nothing. Thresholds are derived from a 16x16 luma block and two 8x8 chroma blocks and come
 * back as six integers: four luma, then cb, then cr. Smoothing reads a 10x10 area, the block plus
 * a one-sample border, so source pointers here sit one row and one column inside their buffer.
 */
#include <algorithm>
#include <vector>

#include "legacy/postproc/postproc.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

using namespace zorvc::postproc;

// A macroblock whose luma blocks span the given ranges from a base of 100
// (block k: 100 and 100 + range[k]), chroma 10..30 and 50..90.
struct Macroblock {
  std::vector<uint8_t> y = std::vector<uint8_t>(16 * 16, 100), cb = std::vector<uint8_t>(64, 10),
                       cr = std::vector<uint8_t>(64, 50);
  // Raises one sample in each luma block, at row 3, column 5 of that block. Block 3 gets index
  // 8*16 + 8 + 3*16 + 5 = 189, which is row 11, column 13 of the macroblock. A range above 155
  // would wrap in the cast to uint8_t.
  explicit Macroblock(const int range[4]) {
    for (int k = 0; k < 4; ++k) y[size_t((k / 2) * 8 * 16 + (k % 2) * 8 + 3 * 16 + 5)] = uint8_t(100 + range[k]);
    // One raised sample fixes each chroma maximum, so the midpoints are (10 + 30) / 2 = 20 and (50
    // + 90) / 2 = 70, the last two values of every expected row.
    cb[20] = 30;
    cr[63] = 90;
  }
  ZorStatus thresholds(int32_t* t) const {
    return zoriFilterDeringingThreshold_MPEG4_8u_P3R(y.data(), 16, cb.data(), 8, cr.data(), 8, t);
  }
};

// A block starts from the rounded-up midpoint of its extremes: range 63 gives (100 + 163 + 1) / 2
// = 132. With a largest luma range of 15 the four luma thresholds become 0. With a largest range
// of 64 or more, luma blocks of range 30 or less take the widest block's threshold, while those of
// 32 and 40 keep their own. At 63 nothing is replaced.
TEST(Mpeg4Dering, ThresholdRearrangement) {
  struct Case {
    int range[4];
    int32_t want[6];
  } cases[] = {
      {{15, 0, 3, 15}, {0, 0, 0, 0, 20, 70}},
      {{70, 20, 40, 70}, {135, 135, 120, 135, 20, 70}},
      {{16, 63, 20, 2}, {108, 132, 110, 101, 20, 70}},
      {{10, 64, 30, 32}, {132, 132, 132, 116, 20, 70}},
  };
  for (const auto& c : cases) {
    Macroblock mb(c.range);
    int32_t t[6] = {};
    ASSERT_EQ(mb.thresholds(t), StatusOk);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(t[k], c.want[k]) << "block " << k << " first range " << c.range[0];
  }
}

TEST(Mpeg4Dering, ThresholdSimdMatchesReference) {
  zt::reseed(1111);
  for (int trial = 0; trial < 300; ++trial) {
    const int stepY = 16 + int(zt::randInt(0, 20)), stepC = 8 + int(zt::randInt(0, 20));
    // Two trials in three keep the spread at 80 or less, so that block ranges often fall near the
    // limits where thresholds are zeroed or replaced; the rest may span all byte values.
    const int lo = int(zt::randInt(0, 255)), hi = std::min(255, lo + int(zt::randInt(0, trial % 3 ? 80 : 255)));
    zt::GuardedPlane<uint8_t> y(16, 16, stepY), cb(8, 8, stepC), cr(8, 8, stepC);
    for (int r = 0; r < 16; ++r) zt::fillRandom(y.row(r), 16, lo, hi);
    for (int r = 0; r < 8; ++r) zt::fillRandom(cb.row(r), 8, 0, 255), zt::fillRandom(cr.row(r), 8, lo, hi);
    int32_t a[6], b[6];
    ownzoriDeringingThreshold_MPEG4(y.data(), stepY, cb.data(), stepC, cr.data(), stepC, a);
    ref::ownzoriDeringingThreshold_MPEG4(y.data(), stepY, cb.data(), stepC, cr.data(), stepC, b);
    ASSERT_TRUE(std::equal(a, a + 6, b)) << trial;
  }
}

// Ten rows of source with the 8x8 block at row 1, column 1. The step must be at least 10, or the
// right-hand border column would fall into the next row.
struct Area {
  zt::Guarded<uint8_t> buf;
  int step;
  Area(int step_, int misalign) : buf(size_t(step_) * 10, size_t(misalign)), step(step_) {}
  uint8_t* block() { return buf.data() + step + 1; }
};

TEST(Mpeg4Dering, SmoothingEdgeCases) {
  zt::reseed(1112);
  std::vector<uint8_t> dst(64);
  Area flat(10, 0);
  flat.buf.fill(90);
  // On a flat area the filter returns its input, (16 * 90 + 8) >> 4 = 90, so the result must not
  // depend on which side of the threshold the samples lie.
  for (int T : {-5, 0, 90, 91, 300}) {
    ASSERT_EQ(zoriFilterDeringingSmooth8x8_MPEG4_8u_C1R(flat.block(), 10, dst.data(), 8, 31, T), StatusOk);
    for (uint8_t v : dst) ASSERT_EQ(v, 90);
  }
  // A threshold at or below 0 (or above 255) makes every sample eligible: every
  // output is the clamped 3x3 filter.
  Area noisy(10, 3);
  zt::fillRandom(noisy.buf.data(), noisy.buf.size(), 0, 255);
  for (int QP : {2, 9, 31})
    for (int T : {0, -100, 256}) {
      ASSERT_EQ(zoriFilterDeringingSmooth8x8_MPEG4_8u_C1R(noisy.block(), 10, dst.data(), 8, QP, T), StatusOk);
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
          // Offsets a and b run from -1 to 1, so at the block's edges this reads the border of the
          // area.
          auto x = [&](int a, int b) { return int(noisy.block()[(i + a) * 10 + j + b]); };
          // The weights add up to 16, and the 8 rounds to nearest before the shift. The clamp
          // below then limits the change to QP / 2 in integer division, for example 4 for QP 9.
          const int f = (x(-1, -1) + 2 * x(-1, 0) + x(-1, 1) + 2 * x(0, -1) + 4 * x(0, 0) + 2 * x(0, 1) + x(1, -1) +
                         2 * x(1, 0) + x(1, 1) + 8) >> 4;
          ASSERT_EQ(dst[size_t(i * 8 + j)], std::clamp(f, x(0, 0) - QP / 2, x(0, 0) + QP / 2));
        }
    }
  // QP 1 copies the block.
  ASSERT_EQ(zoriFilterDeringingSmooth8x8_MPEG4_8u_C1R(noisy.block(), 10, dst.data(), 8, 1, 0), StatusOk);
  // QP / 2 is 0 here, so the clamp leaves no room for any change.
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) ASSERT_EQ(dst[size_t(i * 8 + j)], noisy.block()[i * 10 + j]);
  // One dark sample among bright ones: the samples whose 3x3 holds it keep their values.
  Area spot(10, 0);
  spot.buf.fill(200);
  // With threshold 100 the dark sample and its neighbours fall on different sides. If the mixed
  // neighbourhoods were filtered, the sample left of the spot would give (14 * 200 + 8) >> 4 =
  // 175, clamped to 200 - 15 = 185, and the spot itself would rise to 15.
  spot.block()[3 * 10 + 3] = 0;
  ASSERT_EQ(zoriFilterDeringingSmooth8x8_MPEG4_8u_C1R(spot.block(), 10, dst.data(), 8, 31, 100), StatusOk);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) EXPECT_EQ(dst[size_t(i * 8 + j)], i == 3 && j == 3 ? 0 : 200);
}

TEST(Mpeg4Dering, SmoothingSimdMatchesReference) {
  zt::reseed(1113);
  for (int misalign : zt::kMisalignments)
    for (int trial = 0; trial < 60; ++trial) {
      const int step = 10 + int(zt::randInt(0, 8));
      const int QP = int(zt::randInt(2, 31));
      const int lo = int(zt::randInt(0, 200)), hi = std::min(255, lo + int(zt::randInt(0, 120)));
      // Most thresholds lie within the sample range, which yields blocks with both eligible and
      // ineligible samples; every seventh trial goes far outside the byte range.
      const int T = trial % 7 == 0 ? int(zt::randInt(-1000, 1000)) : int(zt::randInt(lo, hi + 1));
      zt::GuardedPlane<uint8_t> src(10, 10, step);  // the 10x10 area and nothing more
      for (int r = 0; r < 10; ++r) zt::fillRandom(src.row(r), 10, lo, hi);
      const int dstep = 8 + int(zt::randInt(0, 8));
      // The buffer ends with the eighth byte of the last row, so a write past the block there
      // lands in the guard. The equal fill below makes a stray write between rows show up in the
      // comparison.
      zt::Guarded<uint8_t> a{size_t(dstep) * 7 + 8, size_t(misalign)}, b{a.size(), size_t(misalign)};
      a.fill(3), b.fill(3);
      ownzoriDeringingSmooth8x8_MPEG4(src.row(1) + 1, step, a.data(), dstep, QP, T);
      ref::ownzoriDeringingSmooth8x8_MPEG4(src.row(1) + 1, step, b.data(), dstep, QP, T);
      ASSERT_TRUE(std::equal(a.data(), a.data() + a.size(), b.data())) << trial << " T " << T;
      ASSERT_TRUE(a.guardsIntact());
    }
}

TEST(Mpeg4Dering, DestinationOverTheSourceArea) {
  zt::reseed(1114);
  Area a(12, 0);
  zt::fillRandom(a.buf.data(), a.buf.size(), 60, 90);
  // The expected block must be computed from a copy made before the call, because the call
  // overwrites its own source. A result written before a neighbouring sample had been read would
  // feed into that neighbour's filter and differ from this.
  std::vector<uint8_t> copy(a.buf.data(), a.buf.data() + a.buf.size()), want(64);
  ref::ownzoriDeringingSmooth8x8_MPEG4(copy.data() + 13, 12, want.data(), 8, 20, 75);
  ASSERT_EQ(zoriFilterDeringingSmooth8x8_MPEG4_8u_C1R(a.block(), 12, a.block(), 12, 20, 75), StatusOk);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) EXPECT_EQ(a.block()[i * 12 + j], want[size_t(i * 8 + j)]);
}

TEST(Mpeg4Dering, ChecksInOrderNothingWritten) {
  std::vector<uint8_t> y(256, 1), c(64, 2), dst(64, 7);
  int32_t t[6] = {9, 9, 9, 9, 9, 9};
  zt::Snapshot snap;
  snap.add(t, sizeof t).add(dst.data(), dst.size());
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterDeringingThreshold_MPEG4_8u_P3R(nullptr, 16, c.data(), 8, c.data(), 8, t), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterDeringingThreshold_MPEG4_8u_P3R(y.data(), 16, nullptr, 8, c.data(), 8, t), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterDeringingThreshold_MPEG4_8u_P3R(y.data(), 16, c.data(), 8, nullptr, 8, t), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterDeringingThreshold_MPEG4_8u_P3R(y.data(), 16, c.data(), 8, c.data(), 8, nullptr), StatusNullPointer, snap);
  // QP 0 is itself invalid, yet the null pointer status is expected, so the pointer checks must
  // come before the quantiser check.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterDeringingSmooth8x8_MPEG4_8u_C1R(nullptr, 16, dst.data(), 8, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterDeringingSmooth8x8_MPEG4_8u_C1R(y.data() + 17, 16, nullptr, 8, 0, 0), StatusNullPointer, snap);
  for (int QP : {0, 32})
    EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterDeringingSmooth8x8_MPEG4_8u_C1R(y.data() + 17, 16, dst.data(), 8, QP, 0), StatusBadQuantiser, snap);
}

}  // namespace
