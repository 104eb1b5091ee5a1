// Intra prediction: every mode and availability against the standard's
// formulas, missing neighbours never read, vector kernels against their
// plain forms, checks.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "h264/residual/intra_kernels.h"
#include "support/test_support.h"
#include "zorvc/h264_residual.h"

namespace {

// The block under test starts at column 16, row 16 of a plane 40 samples wide and 48 high. That
// leaves room for neighbours at x or y = -1 and for a 16x16 block, which ends at column 31, row
// 31.
constexpr int kStep = 40, kX = 16, kY = 16;

struct Plane {
  // Copying a Plane copies its samples, so the tests can keep an untouched original beside the
  // copies they predict into. A fresh plane is all zeros.
  std::vector<uint8_t> px = std::vector<uint8_t>(kStep * 48);
  uint8_t* block() { return px.data() + kY * kStep + kX; }
  // Coordinates are relative to the block, so neighbours are reached with -1. There is no bounds
  // check: x must stay in -16..23, or the access lands in an adjacent row.
  uint8_t& at(int x, int y) { return block()[y * kStep + x]; }
};

// ---- the standard's 4x4 formulas over neighbours p(x, -1), x = -1..7, and
// p(-1, y), y = 0..3 ----------------------------------------------------------
struct N4 {
  int top[9];  // index x + 1
  int left[4];
  int t(int x) const { return top[x + 1]; }
  // Row -1 of the left column is the corner, held once in top[0], so the formulas can run up the
  // left column into the corner without a special case.
  int l(int y) const { return y < 0 ? top[0] : left[y]; }
};

// Gives one predicted sample. The caller must already have put substitutes for missing neighbours
// into n; the two flags matter only to mode 2, which changes its divisor instead of using
// substitutes.
int pred4x4(const N4& n, int mode, int x, int y, bool topAvail, bool leftAvail) {
  auto P = [&](int px, int py) { return py < 0 ? n.t(px) : n.l(py); };  // px = -1 when py >= 0
  switch (mode) {
    case 0: return P(x, -1);
    case 1: return P(-1, y);
    case 2: {
      int s = 0;
      // A missing side adds nothing, so the sum holds 8, 4 or 0 samples and the shift below must
      // match. With only the top present and all 10, s = 40 and (40 + 2) >> 2 = 10.
      for (int i = 0; i < 4; ++i) s += (topAvail ? P(i, -1) : 0) + (leftAvail ? P(-1, i) : 0);
      if (topAvail && leftAvail) return (s + 4) >> 3;
      if (topAvail || leftAvail) return (s + 2) >> 2;
      return 128;
    }
    case 3:
      // The general formula would need p(8, -1) here, one past the eight top neighbours, so p(7,
      // -1) is counted three times instead.
      if (x == 3 && y == 3) return (P(6, -1) + 3 * P(7, -1) + 2) >> 2;
      return (P(x + y, -1) + 2 * P(x + y + 1, -1) + P(x + y + 2, -1) + 2) >> 2;
    case 4:
      // Above the diagonal the filter runs along the top row and may start at the corner: x = 1, y
      // = 0 reads p(-1), p(0) and p(1) with weights 1, 2, 1. Below the diagonal the left column is
      // used the same way.
      if (x > y) return (P(x - y - 2, -1) + 2 * P(x - y - 1, -1) + P(x - y, -1) + 2) >> 2;
      if (x < y) return (P(-1, y - x - 2) + 2 * P(-1, y - x - 1) + P(-1, y - x) + 2) >> 2;
      return (P(0, -1) + 2 * P(-1, -1) + P(-1, 0) + 2) >> 2;
    case 5: {
      // z picks the filter: even values from 0 average two top samples, odd ones weigh three, and
      // -1 is centred on the corner. Only x = 0 with y = 2 or 3 goes lower, and reads the left
      // column: at y = 2 that is l(1), l(0) and the corner.
      const int z = 2 * x - y;
      if (z >= 0 && z % 2 == 0) return (P(x - (y >> 1) - 1, -1) + P(x - (y >> 1), -1) + 1) >> 1;
      if (z >= 0) return (P(x - (y >> 1) - 2, -1) + 2 * P(x - (y >> 1) - 1, -1) + P(x - (y >> 1), -1) + 2) >> 2;
      if (z == -1) return (P(-1, 0) + 2 * P(-1, -1) + P(0, -1) + 2) >> 2;
      return (P(-1, y - 1) + 2 * P(-1, y - 2) + P(-1, y - 3) + 2) >> 2;
    }
    case 6: {
      // The mirror of mode 5 with x and y, and top and left, exchanged. Values below -1 occur only
      // in row 0 at x = 2 and 3, which filter the top row back towards the corner.
      const int z = 2 * y - x;
      if (z >= 0 && z % 2 == 0) return (P(-1, y - (x >> 1) - 1) + P(-1, y - (x >> 1)) + 1) >> 1;
      if (z >= 0) return (P(-1, y - (x >> 1) - 2) + 2 * P(-1, y - (x >> 1) - 1) + P(-1, y - (x >> 1)) + 2) >> 2;
      if (z == -1) return (P(-1, 0) + 2 * P(-1, -1) + P(0, -1) + 2) >> 2;
      return (P(x - 1, -1) + 2 * P(x - 2, -1) + P(x - 3, -1) + 2) >> 2;
    }
    case 7:
      // Even rows average two samples, odd rows filter three, and each pair of rows moves one
      // sample to the right. The furthest read is at x = y = 3: 3 + 1 + 2 = p(6, -1).
      if (y % 2 == 0) return (P(x + (y >> 1), -1) + P(x + (y >> 1) + 1, -1) + 1) >> 1;
      return (P(x + (y >> 1), -1) + 2 * P(x + (y >> 1) + 1, -1) + P(x + (y >> 1) + 2, -1) + 2) >> 2;
    default: {
      // z counts half-sample steps down the left column. Past its end the last sample repeats: z =
      // 5 would need l(4), so l(3) gets weight 3, and larger z gives l(3) itself. For x = y = 1, z
      // = 3 filters l(1), l(2) and l(3).
      const int z = x + 2 * y;
      if (z > 5) return P(-1, 3);
      if (z == 5) return (P(-1, 2) + 3 * P(-1, 3) + 2) >> 2;
      if (z % 2 == 0) return (P(-1, y + (x >> 1)) + P(-1, y + (x >> 1) + 1) + 1) >> 1;
      return (P(-1, y + (x >> 1)) + 2 * P(-1, y + (x >> 1) + 1) + P(-1, y + (x >> 1) + 2) + 2) >> 2;
    }
  }
}

// Which neighbour groups a mode reads: top, top-right, left, top-left.
struct Needs {
  // needs() fills these by position, so changing the order of the fields changes the meaning of
  // its tables.
  bool top, topRight, left, topLeft;
};
// Mode 2 lists nothing because it adapts to whatever is present and so never counts as a fallback.
// The default covers modes 4, 5 and 6, which read across the corner.
Needs needs(int mode) {
  switch (mode) {
    case 0: return {true, false, false, false};
    case 1: case 8: return {false, false, true, false};
    case 2: return {false, false, false, false};
    case 3: case 7: return {true, true, false, false};
    default: return {true, false, true, true};
  }
}

// Overwrites just those neighbours whose availability bit is clear. Running a prediction after two
// different values of v shows whether a missing neighbour has any effect on the result.
void poison(Plane& pl, uint32_t avail, uint8_t v) {
  if (!(avail & IntraAvailTop))
    for (int x = 0; x < 4; ++x) pl.at(x, -1) = v;
  if (!(avail & IntraAvailTopRight))
    for (int x = 4; x < 8; ++x) pl.at(x, -1) = v;
  if (!(avail & IntraAvailLeft))
    for (int y = 0; y < 4; ++y) pl.at(-1, y) = v;
  if (!(avail & IntraAvailTopLeft)) pl.at(-1, -1) = v;
}

TEST(IntraPredict4x4, EveryModeAndAvailabilityMatchesTheStandard) {
  zt::reseed(30);
  const uint32_t bits[4] = {IntraAvailTop, IntraAvailLeft, IntraAvailTopLeft, IntraAvailTopRight};
  for (int iter = 0; iter < 40; ++iter)
    for (int mode = 0; mode < 9; ++mode)
      for (int combo = 0; combo < 16; ++combo) {
        uint32_t avail = 0x80 | 0x1C;  // bits without a meaning are ignored
        for (int b = 0; b < 4; ++b)
          if (combo & (1 << b)) avail |= bits[b];
        Plane pl;
        zt::fillRandom(pl.px.data(), pl.px.size(), 0, 255);
        // The neighbours the rules give: 128 for a missing group, p(3,-1)
        // for a missing top-right beside a present top.
        N4 n;
        const bool top = avail & IntraAvailTop, left = avail & IntraAvailLeft;
        // The corner has its own bit, so it becomes 128 even when the top row and left column are
        // both present.
        n.top[0] = (avail & IntraAvailTopLeft) ? pl.at(-1, -1) : 128;
        for (int x = 0; x < 4; ++x) n.top[x + 1] = top ? pl.at(x, -1) : 128;
        for (int x = 4; x < 8; ++x)
          n.top[x + 1] = (avail & IntraAvailTopRight) ? pl.at(x, -1) : (top ? pl.at(3, -1) : 128);
        for (int y = 0; y < 4; ++y) n.left[y] = left ? pl.at(-1, y) : 128;
        const Needs nd = needs(mode);
        // A missing top-right beside a present top is not a fallback: p(3, -1) stands in for it
        // and the status stays StatusOk. The warning is expected only where 128 had to replace a
        // group the mode reads.
        const bool fallback = (nd.top && !top) || (nd.left && !left) || (nd.topLeft && !(avail & IntraAvailTopLeft)) ||
                              (nd.topRight && !top && !(avail & IntraAvailTopRight));
        // The copies differ only in the poisoned neighbours. The expected values in n were taken
        // from pl before that, so the poison cannot leak into them.
        Plane a = pl, b = pl;
        poison(a, avail, 0);
        poison(b, avail, 255);
        const ZorStatus sa = zoriPredictIntra_4x4_H264_8u_C1IR(a.block(), kStep, uint32_t(mode), avail);
        const ZorStatus sb = zoriPredictIntra_4x4_H264_8u_C1IR(b.block(), kStep, uint32_t(mode), avail);
        ASSERT_EQ(sa, fallback ? StatusIntraFallbackWarning : StatusOk) << "mode " << mode << " avail " << avail;
        ASSERT_EQ(sb, sa);
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 4; ++x) {
            ASSERT_EQ(a.at(x, y), pred4x4(n, mode, x, y, top, left)) << "mode " << mode << " avail " << avail;
            ASSERT_EQ(b.at(x, y), a.at(x, y));  // missing neighbours are not read
          }
        // Only the block is written.
        for (int y = -1; y < 5; ++y)
          for (int x = -1; x < 9; ++x)
            if (x < 0 || y < 0 || x > 3 || y > 3) {
              // The surroundings are expected to hold the original samples with the same poison of
              // 0 that a received, so the comparison must rebuild that state rather than use pl
              // directly.
              Plane q = pl;
              poison(q, avail, 0);
              ASSERT_EQ(a.at(x, y), q.at(x, y));
            }
      }
}

TEST(IntraPredict4x4, HandCasesAndChecks) {
  Plane pl;
  zt::fillRandom(pl.px.data(), pl.px.size(), 0, 255);
  // Vertical prediction with no neighbours falls back to 128 for the whole block and warns. DC
  // gives the same 128 by its own rule, so the call with mode 2 below reports StatusOk.
  EXPECT_EQ(zoriPredictIntra_4x4_H264_8u_C1IR(pl.block(), kStep, 0, 0), StatusIntraFallbackWarning);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pl.at(x, y), 128);
  EXPECT_EQ(zoriPredictIntra_4x4_H264_8u_C1IR(pl.block(), kStep, 2, 0), StatusOk);
  Plane before = pl;
  zt::Snapshot s;
  s.add(pl.px.data(), pl.px.size());
  // Both the pointer and the mode are bad here, which fixes the order of the checks: the null
  // pointer is reported before the mode range.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriPredictIntra_4x4_H264_8u_C1IR(nullptr, kStep, 9, 0), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriPredictIntra_4x4_H264_8u_C1IR(pl.block(), kStep, 9, 0), StatusOutOfRange, s);
  // At the top of a picture: row -1 lies on a protected page.
  zt::GuardPage page(4 * kStep, zt::GuardPage::Side::Before);
  std::memset(page.data(), 77, page.size());
  // The block starts one byte into the page so that column 0 can serve as its left neighbours. The
  // top row and the corner would lie before the page, so modes that need them must warn without
  // touching them.
  for (uint32_t mode = 0; mode < 9; ++mode)
    EXPECT_EQ(zoriPredictIntra_4x4_H264_8u_C1IR(page.data() + 1, kStep, mode, IntraAvailLeft),
              needs(int(mode)).top || needs(int(mode)).topLeft ? StatusIntraFallbackWarning : StatusOk);
}

// ---- 16x16 and chroma ----------------------------------------------------------------

int clip255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The standard's Intra16x16 and chroma predictions of an n x n block with
// neighbours top(x), left(y), corner, of plane samples `stride` apart.
struct Square {
  int n;
  std::vector<int> top, left;
  int corner;
};

// Each side has 16 samples, so one side divides by 16 and both by 32, with half the divisor added
// for rounding. A top of all 10 and a left of all 20 give (160 + 320 + 16) >> 5 = 15.
int dc16(const Square& s, bool top, bool left) {
  int t = 0, l = 0;
  for (int i = 0; i < 16; ++i) t += s.top[i], l += s.left[i];
  if (top && left) return (t + l + 16) >> 5;
  if (top) return (t + 8) >> 4;
  if (left) return (l + 8) >> 4;
  return 128;
}

// Fits a sloping surface to the border: h and v are weighted differences about the middle of the
// top row and left column, b and c the slopes in 1/32 of a sample. All neighbours, corner
// included, must be present.
int plane(const Square& s, int x, int y) {
  const int half = s.n / 2;  // 8 or 4
  auto T = [&](int i) { return i < 0 ? s.corner : s.top[i]; };
  auto L = [&](int i) { return i < 0 ? s.corner : s.left[i]; };
  int h = 0, v = 0;
  for (int i = 0; i < half; ++i) {
    // The last step, i = half - 1, subtracts index -1, the corner, with the largest weight. The
    // sample at half - 1 is the centre and is not read.
    h += (i + 1) * (T(half + i) - T(half - 2 - i));
    v += (i + 1) * (L(half + i) - L(half - 2 - i));
  }
  const int a = 16 * (L(s.n - 1) + T(s.n - 1));
  // The factors bring both sizes to the same scale. A top row rising by 1 per sample gives h = 408
  // for n = 16 and 60 for n = 8; 5 * 408 and 34 * 60 are both 2040, so b = 32 either way.
  const int b = s.n == 16 ? (5 * h + 32) >> 6 : (34 * h + 32) >> 6;
  const int c = s.n == 16 ? (5 * v + 32) >> 6 : (34 * v + 32) >> 6;
  // Extrapolating to the block's corners can leave 0..255, hence the clip. Slopes may be negative,
  // so the shifts have to round down, as an arithmetic shift does.
  return clip255((a + b * (x - (half - 1)) + c * (y - (half - 1)) + 16) >> 5);
}

// Chroma DC by quadrant.
int dcChroma(const Square& s, int x, int y, bool top, bool left) {
  auto sum = [](const std::vector<int>& v, int from) { return v[from] + v[from + 1] + v[from + 2] + v[from + 3]; };
  const int qx = x / 4, qy = y / 4;
  const int t = sum(s.top, 4 * qx), l = sum(s.left, 4 * qy);
  if (!top && !left) return 128;
  // Quadrants on the diagonal average both sides when both exist. Off the diagonal, the top-right
  // takes the top alone and the bottom-left the left alone; if only one side exists, all four
  // quadrants use it.
  const bool corner = qx == qy;
  if (top && left && corner) return (t + l + 4) >> 3;
  if (top && left) return qx == 1 ? (t + 2) >> 2 : (l + 2) >> 2;
  return top ? (t + 2) >> 2 : (l + 2) >> 2;
}

// Copies the neighbours out as integers, so the formulas keep working on the original values
// whatever is later written to the plane.
Square square(Plane& pl, int n) {
  Square s{n, std::vector<int>(n), std::vector<int>(n), pl.at(-1, -1)};
  for (int i = 0; i < n; ++i) s.top[i] = pl.at(i, -1), s.left[i] = pl.at(-1, i);
  return s;
}

// Unlike the 4x4 modes, these have no substitutes: a mode whose neighbours are missing is refused.
// Mode 4 is included to exercise the range check.
TEST(IntraPredict16x16AndChroma, ExportsMatchTheStandard) {
  zt::reseed(31);
  for (int iter = 0; iter < 300; ++iter)
    for (uint32_t mode = 0; mode < 5; ++mode)
      for (uint32_t combo = 0; combo < 8; ++combo) {
        const uint32_t avail = (combo & 1 ? IntraAvailTop : 0) | (combo & 2 ? IntraAvailLeft : 0) |
                               (combo & 4 ? IntraAvailTopLeft : 0);
        const bool top = combo & 1, left = combo & 2, tl = combo & 4;
        for (int n : {16, 8}) {
          Plane pl;
          // Steep neighbourhoods now and then, to reach the clamps.
          if (iter % 4 == 0)
            for (int i = -1; i < 16; ++i) pl.at(i, -1) = uint8_t(i < 8 ? 0 : 255), pl.at(-1, i) = uint8_t(i < 8 ? 255 : 0);
          else
            zt::fillRandom(pl.px.data(), pl.px.size(), 0, 255);
          // On the steep iterations the corner is written twice, by the top row and then by the
          // left column, so it ends up as 255.
          const Square sq = square(pl, n);
          Plane a = pl;
          const ZorStatus st = n == 16 ? zoriPredictIntra_16x16_H264_8u_C1IR(a.block(), kStep, mode, avail)
                                       : zoriPredictIntraChroma8x8_H264_8u_C1IR(a.block(), kStep, mode, avail);
          // Mode numbers: 16x16 0 V, 1 H, 2 DC, 3 plane; chroma 0 DC, 1 H, 2 V, 3 plane.
          const int kind = n == 16 ? int(mode) : (mode == 0 ? 2 : (mode == 2 ? 0 : int(mode)));
          // DC is possible with any neighbours, while plane needs the top, the left and the corner
          // together.
          const bool possible = mode < 4 && (kind == 0 ? top : kind == 1 ? left : kind == 2 ? true : top && left && tl);
          // The range is tested first because a mode above 3 must give StatusOutOfRange whatever
          // neighbours are available.
          if (mode > 3) {
            ASSERT_EQ(st, StatusOutOfRange);
          } else if (!possible) {
            ASSERT_EQ(st, StatusIntraNeighbourMissing);
          } else {
            ASSERT_EQ(st, StatusOk);
          }
          // A refused call must leave the whole plane as it was, not only the block.
          if (st != StatusOk) {
            ASSERT_EQ(a.px, pl.px);
            continue;
          }
          for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
              int want;
              if (kind == 0) want = sq.top[x];
              else if (kind == 1) want = sq.left[y];
              else if (kind == 2) want = n == 16 ? dc16(sq, top, left) : dcChroma(sq, x, y, top, left);
              else want = plane(sq, x, y);
              ASSERT_EQ(a.at(x, y), want) << "n " << n << " mode " << mode << " avail " << avail;
            }
        }
      }
}

TEST(IntraPredict16x16AndChroma, ChecksAndHandCases) {
  Plane pl;
  zt::Snapshot s;
  s.add(pl.px.data(), pl.px.size());
  EXPECT_STATUS_NOTHING_WRITTEN(zoriPredictIntra_16x16_H264_8u_C1IR(nullptr, kStep, 0, 0), StatusNullPointer, s);
  // Plane prediction is refused with 0x03, while the same mode is accepted with 0x23 in the plane
  // tests below.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriPredictIntra_16x16_H264_8u_C1IR(pl.block(), kStep, 3, 0x03), StatusIntraNeighbourMissing, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriPredictIntra_16x16_H264_8u_C1IR(pl.block(), kStep, 4, 0x63), StatusOutOfRange, s);
  // This call has a null pointer, a bad step and a bad mode. Together with the next two it fixes
  // the order of the checks: pointer, then step, then mode.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriPredictIntraChroma8x8_H264_8u_C1IR(nullptr, 7, 9, 0), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriPredictIntraChroma8x8_H264_8u_C1IR(pl.block(), 7, 9, 0), StatusBadStep, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriPredictIntraChroma8x8_H264_8u_C1IR(pl.block(), kStep, 4, 0x63), StatusOutOfRange, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriPredictIntraChroma8x8_H264_8u_C1IR(pl.block(), kStep, 1, 0x61), StatusIntraNeighbourMissing, s);
  // DC with nothing available: 128, with the top row on a protected page.
  zt::GuardPage page(16 * kStep, zt::GuardPage::Side::Before);
  // Offset 1 leaves column 0 for the left neighbours, while the missing top row would lie before
  // the page. The next call has no left either, so it can start at the first byte.
  EXPECT_EQ(zoriPredictIntra_16x16_H264_8u_C1IR(page.data() + 1, kStep, 2, IntraAvailLeft), StatusOk);
  EXPECT_EQ(zoriPredictIntra_16x16_H264_8u_C1IR(page.data(), kStep, 2, 0), StatusOk);
  EXPECT_EQ(page.data()[5 * kStep + 5], 128);
  EXPECT_EQ(zoriPredictIntraChroma8x8_H264_8u_C1IR(page.data() + 1, kStep, 0, IntraAvailLeft), StatusOk);
  // Horizontal and DC with top and left, the corner as the first readable
  // byte: nothing left of the column or above the row is read.
  zt::GuardPage page17(17 * kStep, zt::GuardPage::Side::Before);
  // The block starts at row 1, column 1, which makes the corner the first byte of the page.
  // Comparing the whole page also catches writes outside the block.
  for (uint32_t mode : {1u, 2u}) {
    zt::fillRandom(page17.data(), page17.size(), 0, 255);
    std::vector<uint8_t> want(page17.data(), page17.data() + page17.size());
    zorvc::predictIntra16x16(want.data() + 1 + kStep, kStep, mode, false, false, 128, 255);
    ASSERT_EQ(zoriPredictIntra_16x16_H264_8u_C1IR(page17.data() + 1 + kStep, kStep, mode, 0x23), StatusOk);
    EXPECT_EQ(std::vector<uint8_t>(page17.data(), page17.data() + page17.size()), want) << "mode " << mode;
  }
  // DC at the ends of its sum.
  for (int level : {0, 255}) {
    Plane dc;
    std::memset(dc.px.data(), level, dc.px.size());
    // The first sample is set to the opposite level, so the check on it passes only if the
    // prediction really wrote it. At level 255 the sum is 32 * 255 = 8160, and (8160 + 16) >> 5 =
    // 255.
    dc.at(0, 0) = uint8_t(255 - level);
    ASSERT_EQ(zoriPredictIntra_16x16_H264_8u_C1IR(dc.block(), kStep, 2, 0x03), StatusOk);
    EXPECT_EQ(dc.at(0, 0), level);
    EXPECT_EQ(dc.at(15, 15), level);
  }
  // Chroma DC with only the top: the bottom-left quadrant from T0.
  for (int x = 0; x < 8; ++x) pl.at(x, -1) = uint8_t(x < 4 ? 10 : 200);
  // With the left missing, each lower quadrant repeats the value above it: (4 * 10 + 2) >> 2 = 10
  // and (4 * 200 + 2) >> 2 = 200.
  ASSERT_EQ(zoriPredictIntraChroma8x8_H264_8u_C1IR(pl.block(), kStep, 0, IntraAvailTop), StatusOk);
  EXPECT_EQ(pl.at(1, 6), 10);
  EXPECT_EQ(pl.at(6, 6), 200);
}

// Horizontal rows are broadcast from 16-byte loads starting at their left
// neighbour: over steps that make rows overlap (each row then starts from
// what the row before wrote), negative steps and misalignments, the export
// and the kernel equal the plain form.
TEST(IntraPredict16x16AndChroma, HorizontalOverAnyStepEqualsThePlainForm) {
  zt::reseed(33);
  // At step 1 the left neighbour of row 1 is the first sample of row 0, already overwritten, so
  // the rows must be produced strictly in order. Loading all the left neighbours up front would
  // give other results.
  for (int32_t step : {1, 2, 3, 7, 15, 16, 17, 31, 33, -1, -16, -17, -40}) {
    for (int mis = 0; mis < 16; ++mis) {
      // The block starts in the middle of two spans, so its 16 rows fit whether the step leads
      // forwards or backwards.
      const size_t span = size_t(std::abs(step)) * 17 + 34;
      zt::Guarded<uint8_t> buf(2 * span, mis);
      zt::fillRandom(buf.data(), buf.size(), 0, 255);
      // All three buffers start from the same samples and are compared whole, so a stray write
      // anywhere shows up.
      std::vector<uint8_t> want(buf.data(), buf.data() + buf.size()), kern = want;
      const size_t at = span;  // room for the rows either way and the column left of them
      zorvc::predictIntra16x16(want.data() + at, step, 1, false, false, 128, 255);
      zorvc::ownzoriPredictIntraHorizontal16x16_H264_8u_C1IR(kern.data() + at, step);
      ASSERT_EQ(zoriPredictIntra_16x16_H264_8u_C1IR(buf.data() + at, step, 1, IntraAvailLeft), StatusOk);
      ASSERT_EQ(std::vector<uint8_t>(buf.data(), buf.data() + buf.size()), want) << "step " << step;
      ASSERT_EQ(kern, want) << "step " << step;
    }
  }
}

// Plane prediction of an n x n block where H and V reach their ends (0/255
// steps against every weight, either sign, either corner, the far ends
// p[n - 1, -1] and p[-1, n - 1] at 0 or 255) and at flat levels: `predict`
// fills a and b by the export and a kernel, both checked against the formula.
template <class Predict>
void planeOverTheRangeOfItsSums(int n, Predict predict) {
  // Shape 0 is flat at level; 1 steps from 0 up to 255 at the middle and -1 steps down. A full
  // step gives the largest sum: for n = 16, h = 255 * 36 = 9180 and b = (5 * 9180 + 32) >> 6 =
  // 717.
  auto side = [n](int shape, int level, int i) {  // i = -1..n-1
    if (shape == 0) return level;
    return (i >= n / 2) == (shape > 0) ? 255 : 0;
  };
  for (int hs = -1; hs <= 1; ++hs)
    for (int vs = -1; vs <= 1; ++vs)
      for (int level : {0, 1, 127, 254, 255})
        for (int corner : {-1, 0, 255})
          for (int far = -1; far < 4; ++far) {
            Plane pl;
            for (int i = -1; i < n; ++i)
              pl.at(i, -1) = uint8_t(side(hs, level, i)), pl.at(-1, i) = uint8_t(side(vs, level, i));
            // A corner of -1 keeps the value the left side wrote at i = -1, which replaces the one
            // from the top row.
            if (corner >= 0) pl.at(-1, -1) = uint8_t(corner);
            // Bit 0 of far sets the end of the top row and bit 1 the end of the left column: far =
            // 2 gives 0 and 255. At -1 both keep their shape. These ends feed the base level a as
            // well as the slopes.
            if (far >= 0) pl.at(n - 1, -1) = uint8_t(far & 1 ? 255 : 0), pl.at(-1, n - 1) = uint8_t(far & 2 ? 255 : 0);
            // Has to follow all the edits to the border and precede the predictions, since the
            // formula is evaluated on this copy.
            const Square sq = square(pl, n);
            Plane a = pl, b = pl;
            predict(a, b);
            for (int y = 0; y < n; ++y)
              for (int x = 0; x < n; ++x) {
                ASSERT_EQ(a.at(x, y), plane(sq, x, y)) << n << ": " << hs << " " << vs << " " << level << " " << corner << " " << far;
                ASSERT_EQ(b.at(x, y), plane(sq, x, y)) << n << ": " << hs << " " << vs << " " << level << " " << corner << " " << far;
              }
          }
}

// Chroma plane over the range of its sums: the export and the one-plane
// kernel the reconstruction uses. Then with the corner as the first readable
// byte: nothing left of or above it is read.
TEST(IntraPredict16x16AndChroma, ChromaPlaneOverTheRangeOfItsSums) {
  planeOverTheRangeOfItsSums(8, [](Plane& a, Plane& b) {
    ASSERT_EQ(zoriPredictIntraChroma8x8_H264_8u_C1IR(a.block(), kStep, 3, 0x23), StatusOk);
    zorvc::predictChroma8x8Plane1(b.block(), kStep, 3, true, true);
  });
  zt::GuardPage page(16 * kStep, zt::GuardPage::Side::Before);
  zt::fillRandom(page.data(), page.size(), 0, 255);
  // One row down and one column in, so the corner is the very first byte of the page.
  uint8_t* p = page.data() + 1 + kStep;
  std::vector<uint8_t> ref(page.data(), page.data() + page.size());
  zorvc::ref::predictChroma8x8(ref.data() + 1 + kStep, kStep, 1, 3, true, true);
  ASSERT_EQ(zoriPredictIntraChroma8x8_H264_8u_C1IR(p, kStep, 3, 0x23), StatusOk);
  EXPECT_EQ(std::vector<uint8_t>(page.data(), page.data() + page.size()), ref);
}

// 16x16 plane over the range of its sums: the export and the kernel.
TEST(IntraPredict16x16AndChroma, PlaneOverTheRangeOfItsSums) {
  planeOverTheRangeOfItsSums(16, [](Plane& a, Plane& b) {
    ASSERT_EQ(zoriPredictIntra_16x16_H264_8u_C1IR(a.block(), kStep, 3, 0x23), StatusOk);
    zorvc::ownzoriPredictIntraPlane16x16_H264_8u_C1IR(b.block(), kStep);
  });
}

// ---- vector kernels against the plain forms ----------------------------------------------

TEST(IntraKernels, VectorKernelsMatchPlainFormsOverStepsAndAlignments) {
  zt::reseed(32);
  for (int iter = 0; iter < 2000; ++iter) {
    const int mis = zt::kMisalignments[iter % 16];
    // A step of at least 34 keeps the rows apart: the widest layout used below, two chroma planes
    // 12 bytes apart, ends at column 2 + 12 + 8 = 22.
    const int32_t step = int32_t(zt::randInt(34, 64));
    // Eighteen rows give one above the 16x16 block and one below it.
    zt::Guarded<uint8_t> base(size_t(step) * 18, mis);
    zt::fillRandom(base.data(), base.size(), 0, 255);
    // The pattern puts 0 at every third byte and 255 elsewhere. As 5 and 4 have no common factor,
    // all four 16x16 kinds meet these extremes.
    if (iter % 5 == 0)  // extremes
      for (size_t i = 0; i < base.size(); ++i) base[i] = (i * 7919 % 3) ? 255 : 0;
    std::vector<uint8_t> a(base.data(), base.data() + base.size()), b = a;
    // Column 2 leaves two bytes to the left, which the interleaved chroma case needs, as it has
    // one left neighbour for each of its two components.
    uint8_t* pa = a.data() + step + 2;
    uint8_t* pb = b.data() + step + 2;
    const int kind = iter % 4;
    const int32_t tm = int32_t(zt::randInt(0, 1)), lm = int32_t(zt::randInt(0, 1));
    switch (kind) {
      case 0:
        zorvc::ownzoriPredictIntraVertical16x16_H264_8u_C1IR(pa, step);
        zorvc::ref::ownzoriPredictIntraVertical16x16_H264_8u_C1IR(pb, step);
        break;
      case 1:
        zorvc::ownzoriPredictIntraHorizontal16x16_H264_8u_C1IR(pa, step);
        zorvc::ref::ownzoriPredictIntraHorizontal16x16_H264_8u_C1IR(pb, step);
        break;
      case 2:
        zorvc::ownzoriPredictIntraDC16x16_H264_8u_C1IR(pa, step, tm, lm);
        zorvc::ref::ownzoriPredictIntraDC16x16_H264_8u_C1IR(pb, step, tm, lm);
        break;
      default:
        zorvc::ownzoriPredictIntraPlane16x16_H264_8u_C1IR(pa, step);
        zorvc::ref::ownzoriPredictIntraPlane16x16_H264_8u_C1IR(pb, step);
        break;
    }
    ASSERT_EQ(a, b) << "16x16 kind " << kind;
    // Chroma, two planes and interleaved, by MbEdgeFlags.
    const uint32_t mode = uint32_t(zt::randInt(0, 3));
    // These flags work the other way round from the availability bits above: a set bit means that
    // the neighbour is missing.
    const uint32_t edge = uint32_t(zt::randInt(0, 0x3F));
    const bool top = !(edge & zorvc::kEdgeTopMissing), left = !(edge & zorvc::kEdgeLeftMissing);
    const bool ok = mode == 0 || (mode == 1 && left) || (mode == 2 && top) ||
                    (mode == 3 && top && left && !(edge & zorvc::kEdgeTopLeftMissing));
    a.assign(base.data(), base.data() + base.size());
    b = a;
    uint8_t* ua = a.data() + step + 2;
    uint8_t* ub = b.data() + step + 2;
    // The kernel returns 0 when it predicts and 1 when a needed neighbour is missing. In the
    // second case b stays untouched, so the comparison below also proves that nothing was written.
    ASSERT_EQ(zorvc::ChromaIntraP2KernelTable[mode](ua, ua + 12, step, edge), ok ? 0 : 1);
    if (ok) {
      zorvc::ref::predictChroma8x8(ub, step, 1, mode, top, left);
      zorvc::ref::predictChroma8x8(ub + 12, step, 1, mode, top, left);
    }
    ASSERT_EQ(a, b) << "P2 mode " << mode;
    // Both buffers are restored from base, since the two-plane case has changed them.
    a.assign(base.data(), base.data() + base.size());
    b = a;
    ASSERT_EQ(zorvc::ChromaIntraC2KernelTable[mode](ua, step, edge), ok ? 0 : 1);
    if (ok) {
      // The third argument is the spacing of the samples: 2 here, with the second component one
      // byte on, against 1 for separate planes.
      zorvc::ref::predictChroma8x8(ub, step, 2, mode, top, left);
      zorvc::ref::predictChroma8x8(ub + 1, step, 2, mode, top, left);
    }
    ASSERT_EQ(a, b) << "C2 mode " << mode;
  }
}

}  // namespace
