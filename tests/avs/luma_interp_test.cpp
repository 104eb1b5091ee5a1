/*
 * Checks the AVS luma interpolation kernels and the exported block call against an independent tap
 * formula and against numbers worked out by hand. expectedSample computes one output sample
 * through a reader function R, so the same formula serves raw kernel input and a frame whose
 * coordinates are clamped at its borders. The kernel tests call LumaKernelTable_AVS entries
 * directly, with the fraction coded in the index. The block tests go through
 * zoriInterpolateLumaBlock_AVS_8u_P1R, which also has to split the motion vector, serve positions
 * outside the frame and check its arguments.
 */
#include <gtest/gtest.h>

#include "avs/luma_interp.h"
#include "support/test_support.h"
#include "zorvc/avs.h"

using namespace zorvc;

namespace {

// The filters as separable taps on the reference (R(x, y), x, y relative to
// the output sample), one rounding at the end.
int expectedSample(const std::function<int(int, int)>& R, int dx, int dy) {
  // Both quarter filters sum to 128 and kH sums to 8, which fixes the final shifts: 7 for a
  // quarter pass, 3 for a half pass, 6 for two half passes and 10 for a half pass followed by a
  // quarter pass.
  static const int kQ1[5] = {-1, -2, 96, 42, -7};  // on -2 .. 2
  static const int kQ3[5] = {-7, 42, 96, -2, -1};  // on -1 .. 3
  static const int kH[4] = {-1, 5, 5, -1};          // on -1 .. 2
  // hh, hv and c return unrounded sums with gains of 8, 8 and 64; rounding them here would change
  // the combined positions.
  auto hh = [&](int x, int y) { int s = 0; for (int i = 0; i < 4; ++i) s += kH[i] * R(x - 1 + i, y); return s; };
  auto hv = [&](int x, int y) { int s = 0; for (int i = 0; i < 4; ++i) s += kH[i] * R(x, y - 1 + i); return s; };
  auto c = [&](int x, int y) { int s = 0; for (int i = 0; i < 4; ++i) s += kH[i] * hh(x, y - 1 + i); return s; };
  // The tap 96 has to fall on the nearer whole position: i = 2 reads f(0) for frac 1 and f(1) for
  // frac 3.
  auto quarter = [&](int frac, auto f) {  // taps across positions -2..2 or -1..3 of f
    int s = 0;
    for (int i = 0; i < 5; ++i) s += frac == 1 ? kQ1[i] * f(i - 2) : kQ3[i] * f(i - 1);
    return s;
  };
  // When both fractions are odd, the last branch mixes the centre value c with the nearest whole
  // sample: dx 3 picks the right column, dy 3 the lower row. Both terms have a gain of 64, so
  // their sum is divided by 128.
  int v;
  if (dx == 0 && dy == 0) v = R(0, 0);
  else if (dy == 0 && dx == 2) v = (hh(0, 0) + 4) >> 3;
  else if (dx == 0 && dy == 2) v = (hv(0, 0) + 4) >> 3;
  else if (dx == 2 && dy == 2) v = (c(0, 0) + 32) >> 6;
  else if (dy == 0) v = (quarter(dx, [&](int i) { return R(i, 0); }) + 64) >> 7;
  else if (dx == 0) v = (quarter(dy, [&](int i) { return R(0, i); }) + 64) >> 7;
  else if (dx == 2) v = (quarter(dy, [&](int i) { return hh(0, i); }) + 512) >> 10;
  else if (dy == 2) v = (quarter(dx, [&](int i) { return hv(i, 0); }) + 512) >> 10;
  else v = (64 * R(dx == 3, dy == 3) + c(0, 0) + 64) >> 7;
  return std::clamp(v, 0, 255);
}

struct Footprint {
  int x0, y0, w, h;
};
// A fractional axis gets 2 extra samples before the block and 3 after it, enough for both quarter
// filters. Width 8 with dx = 1 gives x0 = -2 and w = 13, that is columns -2 .. 10.
Footprint footprint(int width, int height, int dx, int dy) {
  return {dx ? -2 : 0, dy ? -2 : 0, width + (dx ? 5 : 0), height + (dy ? 5 : 0)};
}

// Every table entry on guard pages at both ends of its footprint, against
// the plain form and the tap formula; heights 3..36 (odd ones except for
// the copies, which take rows in pairs), misaligned outputs.
TEST(AvsLumaInterp, KernelsAgainstFormulaAndPlain) {
  zt::reseed(81);
  for (int index = 0; index < 32; ++index) {
    // Bits 0..1 of the index hold dx, bits 2..3 dy, and bit 4 selects width 16. Index 22 is
    // therefore width 16, dx 2, dy 1.
    const int width = index & 16 ? 16 : 8, p = index & 15, dx = p & 3, dy = p >> 2;
    for (int height : {3, 4, 7, 8, 12, 16, 20, 36})
      for (int side = 0; side < 2 && (p != 0 || height % 2 == 0); ++side) {
        const Footprint f = footprint(width, height, dx, dy);
        const int step = f.w + (side ? 0 : int(zt::randInt(0, 9)));
        // The buffer ends at the last sample of the last row, without stride padding, so that the
        // protected page touches the footprint itself.
        zt::GuardPage page(size_t(step) * (f.h - 1) + f.w,
                           side ? zt::GuardPage::Side::Before : zt::GuardPage::Side::After);
        // About one run in three uses only 0 and 255, which pushes the filter sums towards their
        // extremes and into the clamps.
        const bool edgy = zt::randInt(0, 2) == 0;
        for (size_t i = 0; i < page.size(); ++i) page.data()[i] = uint8_t(edgy ? 255 * zt::randInt(0, 1) : zt::randInt(0, 255));
        // Steps from the footprint's corner to the sample under output (0, 0).
        const uint8_t* origin = page.data() + (-f.y0) * step - f.x0;
        const int mis = int(zt::randInt(0, 15));
        const int dstStep = width + int(zt::randInt(0, 20));
        zt::Guarded<uint8_t> got{size_t(dstStep * height), size_t(mis)}, plain{size_t(dstStep * height), size_t(mis)};
        InterpolationArgs a{origin, step, got.data(), dstStep, 0, 0, width, height};
        LumaKernelTable_AVS.entry[index](&a);
        InterpolationArgs b{origin, step, plain.data(), dstStep, 0, 0, width, height};
        ref::interpolateLumaAvs(&b, width, dx, dy);
        ASSERT_TRUE(got.guardsIntact());
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x) {
            auto R = [&](int c, int r) { return int(origin[(y + r) * step + x + c]); };
            ASSERT_EQ(got[y * dstStep + x], expectedSample(R, dx, dy)) << index << " h" << height << " " << x << "," << y;
            ASSERT_EQ(plain[y * dstStep + x], got[y * dstStep + x]);
          }
      }
  }
}

// Hand-worked rows: output sample at x = 0 of a one-row pattern.
TEST(AvsLumaInterp, HandWorkedRows) {
  struct Case {
    int dx;
    int row[6];  // R(-2 .. 3)
    int out;
  };
  // For the row 0 0 0 255 255 255, dx 1 collects the taps 42 - 7 = 35 and gives (35 * 255 + 64) >>
  // 7 = 70; dx 3 collects 96 - 2 - 1 = 93 and gives 185. The fourth row reaches (10 * 255 + 4) >>
  // 3 = 319 and clamps to 255, the fifth reaches -64 and clamps to 0.
  const Case cases[] = {
      {1, {0, 0, 0, 255, 255, 255}, 70}, {2, {0, 0, 0, 255, 255, 255}, 128}, {3, {0, 0, 0, 255, 255, 255}, 185},
      {2, {0, 0, 255, 255, 0, 0}, 255},  {2, {0, 255, 0, 0, 255, 0}, 0},     {1, {0, 0, 30, 30, 0, 0}, 32},
      {1, {100, 100, 100, 100, 100, 100}, 100},
  };
  for (const Case& c : cases) {
    uint8_t src[8 * 32] = {};
    // The pattern starts at column 2, so src + 4 points at R(0); the clamp repeats the end values
    // on either side.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 32; ++x) src[y * 32 + x] = uint8_t(c.row[std::clamp(x - 2, 0, 5)]);
    uint8_t dst[64];
    InterpolationArgs a{src + 4, 32, dst, 8, 0, 0, 8, 4};
    LumaKernelTable_AVS.entry[c.dx](&a);
    EXPECT_EQ(dst[0], c.out) << c.dx;
    // The same down a column.
    uint8_t col[32 * 8];
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 8; ++x) col[y * 8 + x] = uint8_t(c.row[std::clamp(y - 2, 0, 5)]);
    InterpolationArgs b{col + 4 * 8, 8, dst, 8, 0, 0, 8, 4};
    // The factor 4 moves the fraction from dx to dy.
    LumaKernelTable_AVS.entry[4 * c.dx](&b);
    EXPECT_EQ(dst[0], c.out) << "vertical " << c.dx;
  }
}

TEST(AvsLumaInterp, ImpulseHandWorked) {
  // 255 at the integer position of output (1, 1), all else 0.
  uint8_t src[24 * 24] = {};
  const int step = 24;
  uint8_t* origin = src + 4 * step + 4;
  origin[1 * step + 1] = 255;
  auto run = [&](int dx, int dy, uint8_t out[64]) {
    InterpolationArgs a{origin, step, out, 8, 0, 0, 8, 8};
    LumaKernelTable_AVS.entry[dx + 4 * dy](&a);
  };
  uint8_t o[64];
  // o[9] is output (1, 1), where the impulse is R(0, 0): (64 * 255 + 25 * 255 + 64) >> 7 = 177,
  // with 25 = 5 * 5 from the two half passes. The other three outputs get only the share from c,
  // (25 * 255 + 64) >> 7 = 50.
  run(1, 1, o);
  EXPECT_EQ(o[9], 177);
  EXPECT_EQ(o[8], 50);
  EXPECT_EQ(o[1], 50);
  EXPECT_EQ(o[0], 50);
  run(2, 2, o);
  for (int i : {0, 1, 8, 9}) EXPECT_EQ(o[i], 100);
  // Row 1 has the impulse under tap 96: (96 * 5 * 255 + 512) >> 10 = 120. Row 0 has it one row
  // below, under tap 42, which gives 52.
  run(2, 1, o);
  EXPECT_EQ(o[9], 120);
  EXPECT_EQ(o[8], 120);
  EXPECT_EQ(o[1], 52);
  EXPECT_EQ(o[0], 52);
}

// The block export against the clamped-coordinate definition.
TEST(AvsLumaBlock, MatchesClampedDefinition) {
  zt::reseed(82);
  for (int iter = 0; iter < 3000; ++iter) {
    const int bw = zt::randInt(0, 1) ? 16 : 8, bh = zt::randInt(0, 1) ? 16 : 8;
    const int fw = int(zt::randInt(1, 3)) * 16 + (iter % 7 == 0 ? 0 : 16), fh = int(zt::randInt(1, 3)) * 16;
    const int step = fw + int(zt::randInt(0, 16));
    std::vector<uint8_t> frame(size_t(step) * fh);
    zt::fillRandom(frame.data(), frame.size(), 0, 255);
    const int bx = int(zt::randInt(0, (fw - bw) / 8)) * 8, by = int(zt::randInt(0, std::max(0, (fh - bh) / 8))) * 8;
    if (by + bh > fh) continue;
    // 2000 quarter samples are 500 whole ones, far beyond the largest frame used here, 64 by 48.
    const int range = iter % 5 == 0 ? 2000 : 80;
    const int mvx = int(zt::randInt(-range, range)), mvy = int(zt::randInt(-range, range));
    const int dstStep = bw + int(zt::randInt(0, 8));
    zt::Guarded<uint8_t> dst{size_t(dstStep * bh), size_t(iter % 16)};
    std::vector<uint8_t> before(dst.data(), dst.data() + dst.size());
    MotionBlockArgs m{frame.data(), nullptr, step, dst.data(), nullptr, dstStep, fw, fh, bw, bh, bx, by, mvx, mvy};
    ASSERT_EQ(zoriInterpolateLumaBlock_AVS_8u_P1R(&m), StatusOk);
    ASSERT_TRUE(dst.guardsIntact());
    // The shift rounds down and & 3 gives the matching non-negative fraction: mvx = -1 is one
    // sample left plus fraction 3, as -4 + 3 = -1.
    const int ix = bx + (mvx >> 2), iy = by + (mvy >> 2);
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < dstStep; ++x) {
        if (x >= bw) {
          ASSERT_EQ(dst[y * dstStep + x], before[y * dstStep + x]);
          continue;
        }
        auto R = [&](int c, int r) {
          return int(frame[size_t(std::clamp(iy + y + r, 0, fh - 1)) * step + std::clamp(ix + x + c, 0, fw - 1)]);
        };
        ASSERT_EQ(dst[y * dstStep + x], expectedSample(R, mvx & 3, mvy & 3))
            << iter << " mv " << mvx << "," << mvy << " at " << x << "," << y;
      }
  }
}

TEST(AvsLumaBlock, EdgeCasesHandWorked) {
  // One whole sample right at the right frame edge: the last two output
  // columns both repeat the frame's last column.
  std::vector<uint8_t> frame(32 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) frame[y * 32 + x] = uint8_t(x * 7 + y);
  uint8_t out[16 * 16];
  MotionBlockArgs m{frame.data(), nullptr, 32, out, nullptr, 16, 32, 16, 16, 16, 16, 0, 4, 0};
  ASSERT_EQ(zoriInterpolateLumaBlock_AVS_8u_P1R(&m), StatusOk);
  for (int y = 0; y < 16; ++y) {
    for (int u = 0; u < 15; ++u) EXPECT_EQ(out[y * 16 + u], frame[y * 32 + 17 + u]);
    EXPECT_EQ(out[y * 16 + 15], frame[y * 32 + 31]);
  }
  // Far above and left: every sample equals the frame's top-left sample.
  for (int frac = 0; frac < 16; ++frac) {
    // -400 is 100 whole samples, and the added 0..3 changes only the fraction. Even the furthest
    // tap reads column -100 + 15 + 3 = -82, which clamps to 0.
    MotionBlockArgs far{frame.data(), nullptr, 32, out, nullptr, 16, 32, 16, 16, 16, 0, 0, -400 + (frac & 3), -400 + (frac >> 2)};
    ASSERT_EQ(zoriInterpolateLumaBlock_AVS_8u_P1R(&far), StatusOk);
    for (uint8_t v : out) ASSERT_EQ(v, frame[0]) << frac;
  }
  // Extreme vectors stay defined.
  MotionBlockArgs huge{frame.data(), nullptr, 32, out, nullptr, 16, 32, 16, 8, 8, 8, 8, INT32_MAX, INT32_MIN + 1};
  ASSERT_EQ(zoriInterpolateLumaBlock_AVS_8u_P1R(&huge), StatusOk);
}

TEST(AvsLumaBlock, ChecksInOrderWriteNothing) {
  uint8_t frame[32 * 32] = {}, out[16 * 16];
  std::memset(out, 3, sizeof out);
  zt::Snapshot snap;
  snap.add(out, sizeof out);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateLumaBlock_AVS_8u_P1R(nullptr), StatusNullPointer, snap);
  // The 3 by 3 block is wrong too, so the null-pointer status shows that pointers are checked
  // before sizes.
  MotionBlockArgs m{nullptr, nullptr, 32, nullptr, nullptr, 16, 32, 32, 3, 3, 0, 0, 1, 1};
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateLumaBlock_AVS_8u_P1R(&m), StatusNullPointer, snap);
  m.pSrc = frame;
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateLumaBlock_AVS_8u_P1R(&m), StatusNullPointer, snap);
  m.pDst = out;
  const std::pair<int, int> bad[] = {{24, 8}, {0, 8}, {8, 24}, {8, 4}, {16, 0}, {16, -8}, {3, 3}};
  for (auto [w, h] : bad) {
    m.blockWidth = w;
    m.blockHeight = h;
    EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateLumaBlock_AVS_8u_P1R(&m), StatusBadSize, snap);
  }
}

}  // namespace
