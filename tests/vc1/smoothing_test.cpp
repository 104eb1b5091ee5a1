/*
 * Checks the VC-1 overlap smoothing, which filters two samples on either side of a block edge and
 * writes the clamped result to an 8-bit picture. The tests build upwards: the plain line filter is
 * compared with its written-out matrix form, the kernels with the plain versions, and the public
 * functions with hand-worked numbers and those same plain pieces. Destination pointers name the
 * first pixel after the edge, so buffers need two rows or two pixels in front of it. Vertical-edge
 * functions also write the smoothed samples back into their sources, which is why tests keep
 * copies of the input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "vc1/smoothing.h"
#include "vc1_test_util.h"
#include "zorvc/vc1.h"

namespace {

using namespace zorvc::vc1;
using vt::Block16;

TEST(Vc1Smoothing, LineIsTheMatrixFormWithoutSaturation) {
  zt::reseed(50);
  for (int iter = 0; iter < 20000; ++iter) {
    int16_t x[4];
    // The heaviest row has weights adding up to 10, so 8190 leads to at most (81900 + 4) / 8 =
    // 10238 in magnitude. That stays well inside 16 bits, and both settings of hor must then give
    // the same answer.
    for (auto& v : x) v = int16_t(zt::randInt(-8190, 8190));
    // The two rounding terms are 4 and 3 in either order, and they alternate along the line: r0
    // for samples 0 and 2, r1 for samples 1 and 3.
    const int r0 = (iter & 1) ? 3 : 4, r1 = 7 - r0;
    const int want[4] = {(7 * x[0] + x[3] + r0) >> 3, (-x[0] + 7 * x[1] + x[2] + x[3] + r1) >> 3,
                         (x[0] + x[1] + 7 * x[2] - x[3] + r0) >> 3, (x[0] + 7 * x[3] + r1) >> 3};
    for (bool hor : {true, false}) {
      int16_t y[4] = {x[0], x[1], x[2], x[3]};
      ref::smoothLine(y, r0, hor);
      for (int i = 0; i < 4; ++i) ASSERT_EQ(y[i], want[i]);
    }
  }
}

TEST(Vc1Smoothing, KernelsMatchPlainForm) {
  zt::reseed(51);
  for (int iter = 0; iter < 300; ++iter) {
    // Odd iterations use nearly the full 16-bit range to provoke saturation, even ones stay close
    // to ordinary pixel values.
    const int lim = iter & 1 ? 32767 : 300;
    const int sa = 16 + int(zt::randInt(0, 9)), sb = 4 + int(zt::randInt(0, 30));
    // The two sources get different steps and offsets, so a kernel that used one step for both
    // would fail.
    Block16 up(2, 8, sa, size_t(zt::randInt(0, 15))), lo(2, 8, sa + 3, size_t(zt::randInt(0, 15)));
    up.fillRandom(-lim, lim);
    lo.fillRandom(-lim, lim);
    zt::Guarded<uint8_t> d1{size_t(4 * 24)}, d2{size_t(4 * 24)};
    ownzoriSmoothHorEdge8_VC1_16s8u_C1R(up.p(), up.step, lo.p(), lo.step, d1.data() + 2 * 24, 24);
    ref::ownzoriSmoothHorEdge8_VC1_16s8u_C1R(up.p(), up.step, lo.p(), lo.step, d2.data() + 2 * 24, 24);
    // Compares the whole buffer, including the 16 bytes that follow the eight pixels in each
    // 24-byte row.
    for (size_t i = 0; i < d1.size(); ++i) ASSERT_EQ(d1[i], d2[i]);
    EXPECT_TRUE(d1.guardsIntact());
    // Vertical: sources two samples wide, steps down to 4 bytes.
    Block16 l1(8, 2, sb, size_t(zt::randInt(0, 15))), r1(8, 2, sb + 1, size_t(zt::randInt(0, 15)));
    l1.fillRandom(-lim, lim);
    r1.fillRandom(-lim, lim);
    // The kernels overwrite the sources, so the plain version must start from its own copies taken
    // before the first call.
    Block16 l2 = l1, r2 = r1;
    const int rounding = int(iter % 3);
    zt::Guarded<uint8_t> v1{size_t(8 * 8)}, v2{size_t(8 * 8)};
    ownzoriSmoothVerEdge8_VC1_16s8u_C1R(l1.p(), l1.step, r1.p(), r1.step, v1.data() + 2, 8, rounding);
    ref::ownzoriSmoothVerEdge8_VC1_16s8u_C1R(l2.p(), l2.step, r2.p(), r2.step, v2.data() + 2, 8, rounding);
    for (size_t i = 0; i < v1.size(); ++i) ASSERT_EQ(v1[i], v2[i]);
    EXPECT_EQ(l1.values(), l2.values());
    EXPECT_EQ(r1.values(), r2.values());
    EXPECT_TRUE(v1.guardsIntact() && l1.mem.guardsIntact() && r1.mem.guardsIntact());
  }
}

TEST(Vc1Smoothing, HandWorkedEdges) {
  // 100, 110 | 150, 160: 108 122 138 152 at even positions, 107 123 137 153 odd.
  const int even[4] = {108, 122, 138, 152}, odd[4] = {107, 123, 137, 153};
  int16_t up[2][16], lo[2][16];
  for (int c = 0; c < 16; ++c) up[0][c] = 100, up[1][c] = 110, lo[0][c] = 150, lo[1][c] = 160;
  uint8_t dst[4][16] = {};
  // Flag 4 alone selects columns 8 to 15, so columns 0 to 7 must keep their zeros. In an even
  // column the first sample is (700 + 160 + 4) >> 3 = 108; in an odd one, with 3 as the rounding
  // term, it is 863 >> 3 = 107.
  ASSERT_EQ(zoriSmoothingLuma_HorEdge_VC1_16s8u_C1R(&up[0][0], 32, &lo[0][0], 32, &dst[2][0], 16, 4), StatusOk);
  for (int c = 0; c < 16; ++c)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dst[i][c], c < 8 ? 0 : (c & 1 ? odd : even)[i]) << c;
  // Vertical: -100, -80 | 50, 60 gives 0 0 14 40 and leaves -80 -44 | 14 40.
  int16_t l[8][2], r[8][2];
  // The numbers are chosen so that both roundings agree, which lets all eight rows share one
  // expectation: the first sample is -636 >> 3 or -637 >> 3, and both are -80.
  for (int i = 0; i < 8; ++i) l[i][0] = -100, l[i][1] = -80, r[i][0] = 50, r[i][1] = 60;
  uint8_t v[8][4] = {};
  ASSERT_EQ(zoriSmoothingChroma_VerEdge_VC1_16s8u_C1R(&l[0][0], 4, &r[0][0], 4, &v[0][2], 4), StatusOk);
  for (int i = 0; i < 8; ++i) {
    // The picture holds values clamped to a byte, whereas the sources keep the signed results -80
    // and -44.
    EXPECT_EQ(v[i][0], 0); EXPECT_EQ(v[i][1], 0); EXPECT_EQ(v[i][2], 14); EXPECT_EQ(v[i][3], 40);
    EXPECT_EQ(l[i][0], -80); EXPECT_EQ(l[i][1], -44); EXPECT_EQ(r[i][0], 14); EXPECT_EQ(r[i][1], 40);
  }
}

TEST(Vc1Smoothing, TwoPlaneFormsInterleaveIndependentPlanes) {
  zt::reseed(52);
  Block16 uu(2, 8, 16, 0), ul(2, 8, 16, 0), vu(2, 8, 18, 1), vl(2, 8, 16, 0);
  for (Block16* b : {&uu, &ul, &vu, &vl}) b->fillRandom(-50, 300);
  uint8_t got[4][16], u[4][8], v[4][8];
  ASSERT_EQ(zoriSmoothingChroma_HorEdge_VC1_16s8u_P2C2R(uu.p(), 16, ul.p(), 16, vu.p(), 18, vl.p(), 16, &got[2][0], 16),
            StatusOk);
  ref::ownzoriSmoothHorEdge8_VC1_16s8u_C1R(uu.p(), 16, ul.p(), 16, &u[2][0], 8);
  ref::ownzoriSmoothHorEdge8_VC1_16s8u_C1R(vu.p(), 18, vl.p(), 16, &v[2][0], 8);
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 8; ++c) {
      // U goes to the even bytes and V to the odd ones, each equal to what smoothing that plane
      // alone gives.
      EXPECT_EQ(got[i][c * 2], u[i][c]);
      EXPECT_EQ(got[i][c * 2 + 1], v[i][c]);
    }
  Block16 lu(8, 2, 4, 0), ru(8, 2, 6, 0), lv(8, 2, 8, 3), rv(8, 2, 4, 0);
  for (Block16* b : {&lu, &ru, &lv, &rv}) b->fillRandom(-50, 300);
  Block16 lu2 = lu, ru2 = ru, lv2 = lv, rv2 = rv;
  uint8_t g[8][8], pu[8][4], pv[8][4];
  // The destination starts at byte 4 because two pixels before the edge take two bytes each when U
  // and V are interleaved.
  ASSERT_EQ(zoriSmoothingChroma_VerEdge_VC1_16s8u_P2C2R(lu.p(), 4, ru.p(), 6, lv.p(), 8, rv.p(), 4, &g[0][4], 8),
            StatusOk);
  ref::ownzoriSmoothVerEdge8_VC1_16s8u_C1R(lu2.p(), 4, ru2.p(), 6, &pu[0][2], 4, 0);
  ref::ownzoriSmoothVerEdge8_VC1_16s8u_C1R(lv2.p(), 8, rv2.p(), 4, &pv[0][2], 4, 0);
  for (int r = 0; r < 8; ++r)
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(g[r][2 * i], pu[r][i]);
      EXPECT_EQ(g[r][2 * i + 1], pv[r][i]);
    }
  EXPECT_EQ(lu.values(), lu2.values());
  EXPECT_EQ(rv.values(), rv2.values());
}

// Luma vertical edge: which source rows pair up into which destination row,
// with which rounding, for each mode and flag word.
TEST(Vc1Smoothing, LumaVerticalModesAndFlags) {
  // The first two booleans say which half of the rows is expected to change in mode 0. The last
  // one says that all 16 rows are smoothed with field pairing.
  struct Case {
    int32_t mode, flags;
    bool rows0to7, rows8to15;  // frame-mode halves
    bool fields;
  };
  // In mode 0, flag 1 enables rows 0 to 7 and flag 8 rows 8 to 15. Modes 1 to 3 are tried with one
  // flag set, and mode 3 also with none. Modes outside 0 to 3 return StatusOk and change nothing,
  // even with several flags set.
  const Case cases[] = {{0, 1, true, false, false},  {0, 8, false, true, false}, {0, 16, false, false, false},
                        {0, 0, false, false, false}, {1, 16, false, false, true}, {2, 4, false, false, true},
                        {3, 1, false, false, true},  {3, 0, false, false, false}, {4, 15, false, false, false},
                        {-1, 15, false, false, false}};
  for (const Case& c : cases) {
    // Row r of the left source holds r * 10 - 50, of the right source r * 7 + 20.
    int16_t l[16][2], r[16][2];
    for (int i = 0; i < 16; ++i) l[i][0] = int16_t(i * 10 - 50), l[i][1] = int16_t(i * 3), r[i][0] = int16_t(i * 7 + 20),
                                 r[i][1] = int16_t(200 - i);
    int16_t l0[16][2], r0[16][2];
    std::memcpy(l0, l, sizeof l), std::memcpy(r0, r, sizeof r);
    uint8_t dst[16][4];
    // A fill value that makes skipped rows recognizable.
    std::memset(dst, 0xEE, sizeof dst);
    ASSERT_EQ(zoriSmoothingLuma_VerEdge_VC1_16s8u_C1R(&l[0][0], 4, &r[0][0], 4, &dst[0][2], 4, c.mode, c.flags),
              StatusOk);
    for (int row = 0; row < 16; ++row) {
      int lr = row, rr = row, rnd = (row & 1) ? 3 : 4;
      bool done = row < 8 ? c.rows0to7 : c.rows8to15;
      if (c.fields) {
        done = true;
        const int k = row >> 1, bottom = row & 1;
        const bool lf = c.mode >= 2, rf = c.mode & 1;
        // Sources are stored either in frame order or with the eight top-field rows before the
        // eight bottom-field rows. For destination row 5, k is 2 and bottom is 1: frame order
        // reads row 5, field order row 2 + 8 = 10. In mode 1 the left side therefore uses row 5
        // and the right side row 10.
        lr = lf ? k + 8 * bottom : 2 * k + bottom;
        rr = rf ? k + 8 * bottom : 2 * k + bottom;
        rnd = bottom ? 3 : 4;
      }
      if (!done) {
        for (int i = 0; i < 4; ++i) EXPECT_EQ(dst[row][i], 0xEE) << c.mode << " " << c.flags << " row " << row;
        continue;
      }
      // Expected values come from the saved input, since l and r already hold smoothed samples.
      int16_t x[4] = {l0[lr][0], l0[lr][1], r0[rr][0], r0[rr][1]};
      ref::smoothLine(x, rnd, false);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(dst[row][i], std::clamp<int>(x[i], 0, 255)) << c.mode << " row " << row;
      EXPECT_EQ(l[lr][0], x[0]); EXPECT_EQ(l[lr][1], x[1]); EXPECT_EQ(r[rr][0], x[2]); EXPECT_EQ(r[rr][1], x[3]);
    }
  }
}

TEST(Vc1Smoothing, NullPointersInOrderNothingWritten) {
  int16_t a[64] = {1}, b[64] = {2};
  uint8_t d[256] = {};
  zt::Snapshot snap;
  snap.add(a, sizeof a).add(b, sizeof b).add(d, sizeof d);
  uint8_t* dp = d + 64;
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSmoothingChroma_HorEdge_VC1_16s8u_C1R(nullptr, 16, b, 16, dp, 16), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSmoothingChroma_HorEdge_VC1_16s8u_C1R(a, 16, nullptr, 16, dp, 16), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSmoothingChroma_HorEdge_VC1_16s8u_C1R(a, 16, b, 16, nullptr, 16), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSmoothingChroma_VerEdge_VC1_16s8u_C1R(nullptr, 4, b, 4, dp, 16), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSmoothingChroma_VerEdge_VC1_16s8u_C1R(a, 4, nullptr, 4, dp, 16), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSmoothingChroma_VerEdge_VC1_16s8u_C1R(a, 4, b, 4, nullptr, 16), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSmoothingLuma_HorEdge_VC1_16s8u_C1R(a, 16, b, 16, nullptr, 16, 0), StatusNullPointer, snap);
  // Mode 0 with no flags has nothing to smooth, yet a null pointer is still reported.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSmoothingLuma_VerEdge_VC1_16s8u_C1R(a, 4, nullptr, 4, dp, 16, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSmoothingLuma_VerEdge_VC1_16s8u_C1R(a, 4, b, 4, nullptr, 16, 0, 0), StatusNullPointer, snap);
  // Two-plane order: U upper/left, U lower/right, destination, V upper/left, V lower/right.
  const int16_t* ok = a;
  // Slot 2 of p stands for the destination, so it is never passed on; when miss is 2, dd becomes
  // null instead. One pointer is null in each round.
  for (int miss = 0; miss < 5; ++miss) {
    const int16_t* p[5] = {ok, ok, ok, ok, ok};
    uint8_t* dd = dp;
    if (miss == 2) dd = nullptr; else p[miss] = nullptr;
    EXPECT_STATUS_NOTHING_WRITTEN(zoriSmoothingChroma_HorEdge_VC1_16s8u_P2C2R(p[0], 16, p[1], 16, p[3], 16, p[4], 16, dd, 16),
                                  StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(
        zoriSmoothingChroma_VerEdge_VC1_16s8u_P2C2R(const_cast<int16_t*>(p[0]), 4, const_cast<int16_t*>(p[1]), 4,
                                                    const_cast<int16_t*>(p[3]), 4, const_cast<int16_t*>(p[4]), 4, dd, 16),
        StatusNullPointer, snap);
  }
}

}  // namespace
