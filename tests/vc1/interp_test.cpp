/*
 * Runs the bicubic and bilinear block interpolation exports and compares their output with plain
 * formulas from the ref namespace and with samples worked by hand. The usual path is a random
 * source area, one call of the export into a guarded block, one call of the formula into a second
 * block, and expectBlock, which wants equal samples inside the block and the fill pattern around
 * it. The reach tests take their source from RefArea, so a read past its end faults instead of
 * passing unnoticed. Other tests pin which block is written for odd sizes, how out-of-range
 * fractions are treated, and that failing calls leave the destination alone. Tests with random
 * data reseed the generator first.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "support/test_support.h"
#include "vc1/interp.h"
#include "zorvc/vc1.h"

namespace {

using namespace zorvc::vc1;

// A reference area of (wBytes + before + after) x (h + before + after) bytes
// whose last byte touches a protected page; origin() is the block's top-left.
struct RefArea {
  // Bytes to the left of the block and also rows above it; the same margin serves both directions.
  int before, step;
  zt::GuardPage page;
  // The last row is allocated without its extraStep bytes, otherwise the padding would sit between
  // the last sample and the protected page and hide an over-read. An 8x8 block with margins 1 and
  // 2 and extraStep 5 has step 16 and 11 rows, so 16 * 10 + 11 = 171 bytes.
  RefArea(int wBytes, int h, int bef, int after, int extraStep)
      : before(bef), step(wBytes + bef + after + extraStep),
        page(size_t(step) * (h + bef + after - 1) + size_t(wBytes + bef + after)) {
    zt::fillRandom(page.data(), page.size(), 0, 255);
  }
  uint8_t* origin() { return page.data() + ptrdiff_t(before) * step + before; }
};

constexpr int kDstStep = 40;
// Callers do not fill their blocks before the call, so expectBlock relies on a new Guarded buffer
// already holding this pattern.
constexpr uint8_t kUntouched = zt::Guarded<uint8_t>::kPattern;

// Output of w x h (bytes) at `got` equals `want` there, untouched elsewhere.
void expectBlock(zt::Guarded<uint8_t>& got, zt::Guarded<uint8_t>& want, int wBytes, int h, int rows) {
  // The loop runs over the full step, not just the block width, so a store that spills to the
  // right of a row is caught as well as one below the block. The callers' 17 rows are one more
  // than the tallest block. A failed ASSERT leaves only this helper, and the calling test goes on.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < kDstStep; ++c)
      ASSERT_EQ(got[size_t(r * kDstStep + c)], (c < wBytes && r < h) ? want[size_t(r * kDstStep + c)] : kUntouched)
          << "row " << r << " col " << c;
  EXPECT_TRUE(got.guardsIntact());
}

struct Sz {
  int w, h;
};

// The bicubic export on `a` (w x h from the record) into a guarded block,
// compared with the formula; returns the sample at column `probe` of the
// first row.
int expectBicubic(QPInterpolationArgs_VC1 a, size_t misalign, int probe = 0) {
  // Only the tested output is misaligned; the formula's output stays at the default alignment. The
  // helper returns a value, so it has to use EXPECT, because ASSERT needs a void function.
  zt::Guarded<uint8_t> got{size_t(kDstStep * 17), misalign}, want{size_t(kDstStep * 17)};
  a.pDst = got.data();
  EXPECT_EQ(zoriInterpolateQPBicubic_VC1_8u_C1R(&a), StatusOk);
  // The record is copied after the call and only its destination changes, so the formula sees the
  // same source, fractions and rounding as the export.
  auto b = a;
  b.pDst = want.data();
  ref::bicubic(b, a.width, a.height);
  expectBlock(got, want, a.width, a.height, 17);
  return got[size_t(probe)];
}

TEST(Vc1Bicubic, KernelsMatchFormulaWithinTheirReach) {
  zt::reseed(20);
  for (Sz s : {Sz{8, 8}, Sz{16, 8}, Sz{16, 16}})
    for (int dx = 0; dx < 4; ++dx)
      for (int dy = 0; dy < 4; ++dy)
        for (int rc : {0, 1, 2})
          for (int mis : {0, 5, 15}) {
            // The four taps cover offsets -1 to 2, hence one row and column before the block and
            // two after it. The same number serves as extra step and as destination misalignment,
            // which varies both together.
            RefArea area(s.w, s.h, 1, 2, mis);
            SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " dx" << dx << " dy" << dy << " rc" << rc);
            expectBicubic({area.origin(), area.step, nullptr, kDstStep, dx, dy, s.w, s.h, rc}, size_t(mis));
          }
}

TEST(Vc1Bicubic, AnyRoundControlIsSafe) {
  // roundControl enters the rounding constants unmasked; the extremes must
  // not overflow and the block stays the only thing written.
  zt::reseed(21);
  for (int rc : {INT32_MAX, INT32_MIN, INT32_MAX - 1})
    for (int dx = 0; dx < 4; ++dx)
      for (int dy = 0; dy < 4; ++dy) {
        RefArea area(8, 8, 1, 2, 0);
        zt::Guarded<uint8_t> got{size_t(kDstStep * 17)};
        got.fill(kUntouched);
        QPInterpolationArgs_VC1 a{area.origin(), area.step, got.data(), kDstStep, dx, dy, 8, 8, rc};
        ASSERT_EQ(zoriInterpolateQPBicubic_VC1_8u_C1R(&a), StatusOk);
        for (int r = 8; r < 17; ++r)
          for (int c = 0; c < kDstStep; ++c) ASSERT_EQ(got[size_t(r * kDstStep + c)], kUntouched);
        EXPECT_TRUE(got.guardsIntact());
      }
}

// One sample computed by the formula for a hand-set neighbourhood.
int bicubicAt(int dx, int dy, int rc, const std::vector<std::pair<std::pair<int, int>, uint8_t>>& set,
              uint8_t fill = 0) {
  std::vector<uint8_t> src(size_t(20 * 40), fill), dst(size_t(16 * 16), 0);
  const int step = 40;
  // The origin sits two rows and two columns in, so offsets of -1 in the set stay inside the
  // buffer. Each key is a (row, column) pair relative to the returned top-left sample, and
  // positions not listed keep the fill value.
  uint8_t* o = src.data() + 2 * step + 2;
  for (auto& [rc2, v] : set) o[rc2.first * step + rc2.second] = v;
  QPInterpolationArgs_VC1 a{o, step, dst.data(), 16, dx, dy, 8, 8, rc};
  EXPECT_EQ(zoriInterpolateQPBicubic_VC1_8u_C1R(&a), StatusOk);
  return dst[0];
}

TEST(Vc1Bicubic, HandWorkedSamples) {
  // Neighbours 0, 4, 4, 0 at fraction 2: horizontal 5/4, vertical 4/5.
  const std::vector<std::pair<std::pair<int, int>, uint8_t>> h = {{{0, 0}, 4}, {{0, 1}, 4}};
  const std::vector<std::pair<std::pair<int, int>, uint8_t>> v = {{{0, 0}, 4}, {{1, 0}, 4}};
  // With taps -1, 9, 9, -1 the sum is 9 * 4 + 9 * 4 = 72, and 72 / 16 = 4.5 is an exact tie. Round
  // control 0 sends the tie up horizontally and down vertically, and 1 swaps the two, so these
  // four lines catch a kernel that uses one rounding constant for both directions.
  EXPECT_EQ(bicubicAt(2, 0, 0, h), 5);
  EXPECT_EQ(bicubicAt(2, 0, 1, h), 4);
  EXPECT_EQ(bicubicAt(0, 2, 0, v), 4);
  EXPECT_EQ(bicubicAt(0, 2, 1, v), 5);
  // 255, 0, 0, 255 around the sample clamps to 0.
  EXPECT_EQ(bicubicAt(2, 0, 0, {{{0, -1}, 255}, {{0, 2}, 255}}), 0);
  // Fractions (2, 2): columns -1 and 2 hold 255, 0, 0, 255 down, columns 0 and
  // 1 hold 0, 255, 255, 0: the second pass reaches 41,820 and gives 255.
  std::vector<std::pair<std::pair<int, int>, uint8_t>> p;
  // The first pass gives -2 * 255 = -510 for these outer columns and 18 * 255 = 4590 for the inner
  // ones. Halved, they are -255 and 2295, and the second pass makes 2 * 255 + 18 * 2295 = 41820.
  // That is above 32767, so a signed 16-bit sum would turn negative and clamp to 0 instead of 255.
  for (int c : {-1, 2}) p.push_back({{-1, c}, 255}), p.push_back({{2, c}, 255});
  for (int c : {0, 1}) p.push_back({{0, c}, 255}), p.push_back({{1, c}, 255});
  EXPECT_EQ(bicubicAt(2, 2, 0, p), 255);
  // A flat reference stays flat at every fraction and rounding.
  for (int dx = 0; dx < 4; ++dx)
    for (int dy = 0; dy < 4; ++dy)
      for (int rc = 0; rc < 2; ++rc) EXPECT_EQ(bicubicAt(dx, dy, rc, {}, 77), 77);
}

// The largest and smallest two-pass sums at every fraction pair: columns
// c - 1 .. c + 2 of the first output row hold the vertical pattern that
// drives their first-pass value to its top (positive horizontal tap) or
// bottom (negative tap), or the reverse.
TEST(Vc1Bicubic, TwoPassExtremesAtEveryFractionPair) {
  zt::reseed(23);
  // Taps by fraction; rows 1 and 3 add up to 64 and row 2 to 16. Only the signs matter below, and
  // row 0 is not used because both fractions start at 1.
  constexpr int kT[4][4] = {{0, 0, 0, 0}, {-4, 53, 18, -3}, {-1, 9, 9, -1}, {-3, 18, 53, -4}};
  for (Sz s : {Sz{8, 8}, Sz{16, 16}})
    for (int dx = 1; dx < 4; ++dx)
      for (int dy = 1; dy < 4; ++dy)
        for (int rc = 0; rc < 2; ++rc)
          for (int top = 0; top < 2; ++top) {
            // The range keeps columns c - 1 to c + 2 inside the block's width, so the pattern can
            // land at different positions of a vector kernel.
            const int step = 40, c = int(zt::randInt(1, s.w - 3));
            std::vector<uint8_t> src(size_t(step) * (s.h + 4));
            zt::fillRandom(src.data(), src.size(), 0, 255);
            uint8_t* o = src.data() + step + 1;
            for (int k = 0; k < 4; ++k) {
              // A column is driven high when its horizontal tap pulls the sum the wanted way. For
              // fractions (2, 2) and top 1, the outer taps are negative, so their columns hold
              // 255, 0, 0, 255 and the inner ones 0, 255, 255, 0. With top 0 each column takes the
              // opposite pattern.
              const bool high = (kT[dx][k] > 0) == (top == 1);
              for (int r = 0; r < 4; ++r) o[(r - 1) * step + c - 1 + k] = (kT[dy][r] > 0) == high ? 255 : 0;
            }
            SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " dx" << dx << " dy" << dy << " rc" << rc);
            // The probed sample must saturate, while the random samples around it are still
            // compared with the formula.
            EXPECT_EQ(expectBicubic({o, step, nullptr, kDstStep, dx, dy, s.w, s.h, rc}, 0, c), top ? 255 : 0);
          }
}

TEST(Vc1Bilinear, KernelsMatchFormulaWithinTheirReach) {
  zt::reseed(21);
  struct Case {
    int w, h, nb;
  };
  for (Case s : {Case{4, 4, 1}, Case{8, 4, 1}, Case{8, 8, 1}, Case{16, 16, 1}, Case{4, 4, 2}, Case{8, 4, 2},
                 Case{8, 8, 2}})
    for (int dx = 0; dx < 4; ++dx)
      for (int dy = 0; dy < 4; ++dy)
        for (int rc = 0; rc < 2; ++rc)
          for (int mis : {0, 3, 15}) {
            // Reads one more sample (pair) only where the fraction needs it.
            RefArea area(s.w * s.nb, s.h, 0, 0, mis);
            // One more sample and one more row than the block. Positions with both fractions zero
            // use the exact area instead, so a kernel that loads the neighbour needlessly there
            // runs into the protected page.
            RefArea bigger(s.w * s.nb + s.nb, s.h + 1, 0, 0, mis);
            RefArea& use = (dx || dy) ? bigger : area;
            if (dx == 0 && dy != 0) continue;  // covered below with an exact area
            zt::Guarded<uint8_t> got{size_t(kDstStep * 17), size_t(mis)}, want{size_t(kDstStep * 17)};
            QPInterpolationArgs_VC1 a{use.origin(), use.step, got.data(), kDstStep, dx, dy, s.w, s.h, rc};
            ASSERT_EQ((s.nb == 1 ? zoriInterpolateQPBilinear_VC1_8u_C1R : zoriInterpolateQPBilinear_VC1_8u_C2R)(&a),
                      StatusOk);
            ref::bilinear(a.pSrc, a.srcStep, want.data(), kDstStep, s.w, s.h, dx, dy, rc, s.nb);
            SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << "/" << s.nb << " dx" << dx << " dy" << dy);
            expectBlock(got, want, s.w * s.nb, s.h, 17);
          }
}

TEST(Vc1Bilinear, VerticalPositionsReadNoColumnBeyond) {
  zt::reseed(22);
  for (int nb = 1; nb <= 2; ++nb)
    for (int dy = 1; dy < 4; ++dy)
      for (int rc = 0; rc < 2; ++rc) {
        // With no extra step, a stray read to the right of an ordinary row lands in the next row
        // and goes unnoticed; only in the last row does it hit the protected page. For two
        // channels the area is 16 bytes by 9 rows.
        const int w = 8, h = 8;
        // Exactly w samples wide, h + 1 rows: the last row's end touches the page.
        RefArea area(w * nb, h + 1, 0, 0, 0);
        zt::Guarded<uint8_t> got{size_t(kDstStep * 17)}, want{size_t(kDstStep * 17)};
        QPInterpolationArgs_VC1 a{area.origin(), area.step, got.data(), kDstStep, 0, dy, w, h, rc};
        ASSERT_EQ((nb == 1 ? zoriInterpolateQPBilinear_VC1_8u_C1R : zoriInterpolateQPBilinear_VC1_8u_C2R)(&a),
                  StatusOk);
        ref::bilinear(a.pSrc, a.srcStep, want.data(), kDstStep, w, h, 0, dy, rc, nb);
        expectBlock(got, want, w * nb, h, 17);
      }
}

TEST(Vc1Bilinear, HandWorkedSamples) {
  // Every block size of the one-channel form.
  for (int size : {4, 8, 16}) {
    auto one = [size](int fx, int fy, int r, uint8_t a, uint8_t b, uint8_t c, uint8_t d, int nb = 1) {
      std::vector<uint8_t> src(size_t(20 * 40), 0), dst(size_t(40 * 16), 0);
      // The four values form the 2x2 neighbourhood of the first sample: a, b to its right, c
      // below, d diagonal. In the two-channel form the right neighbour is two bytes away, because
      // the byte between belongs to the other channel.
      src[0] = a, src[size_t(nb)] = b, src[40] = c, src[size_t(40 + nb)] = d;
      const int side = nb == 1 ? size : 4;
      QPInterpolationArgs_VC1 q{src.data(), 40, dst.data(), 40, fx, fy, side, side, r};
      EXPECT_EQ((nb == 1 ? zoriInterpolateQPBilinear_VC1_8u_C1R : zoriInterpolateQPBilinear_VC1_8u_C2R)(&q), StatusOk);
      return int(dst[0]);
    };
    EXPECT_EQ(one(1, 0, 0, 1, 2, 0, 0), 1);
    EXPECT_EQ(one(1, 0, 1, 1, 2, 0, 0), 1);
    // Weights 12 and 4 give 12 * 2 = 24 sixteenths, a tie at 1.5: round control 0 rounds it up to
    // 2, and 1 rounds it down to 1.
    EXPECT_EQ(one(1, 0, 0, 2, 0, 0, 0), 2);
    EXPECT_EQ(one(1, 0, 1, 2, 0, 0, 0), 1);
    EXPECT_EQ(one(1, 1, 0, 255, 255, 255, 255), 255);
    EXPECT_EQ(one(3, 2, 0, 0, 255, 0, 255), 191);
    EXPECT_EQ(one(3, 2, 1, 0, 255, 0, 255), 191);
    EXPECT_EQ(one(2, 2, 0, 0, 0, 0, 2), 1);
    EXPECT_EQ(one(2, 2, 1, 0, 0, 0, 2), 0);
    EXPECT_EQ(one(2, 0, 1, 1, 2, 0, 0, 2), 1);
    EXPECT_EQ(one(2, 0, 0, 1, 2, 0, 0, 2), 2);
    // Masked fraction and rounding: dx 5 acts as 1, roundControl 2 as 0.
    EXPECT_EQ(one(5, 0, 2, 2, 0, 0, 0), 2);
  }
  // Channels never mix: U all 0, V all 255.
  std::vector<uint8_t> src(size_t(20 * 40)), dst(size_t(40 * 16), 9);
  // Even bytes are one channel and odd bytes the other in every row, since the step of 40 is even.
  // A kernel that used the adjacent byte as neighbour would blend 0 with 255 and show at once.
  for (size_t i = 0; i < src.size(); ++i) src[i] = (i & 1) ? 255 : 0;
  for (int fx = 0; fx < 4; ++fx)
    for (int fy = 0; fy < 4; ++fy)
      for (int r = 0; r < 2; ++r) {
        QPInterpolationArgs_VC1 q{src.data(), 40, dst.data(), 40, fx, fy, 8, 8, r};
        ASSERT_EQ(zoriInterpolateQPBilinear_VC1_8u_C2R(&q), StatusOk);
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 16; ++x) ASSERT_EQ(dst[size_t(y * 40 + x)], (x & 1) ? 255 : 0);
      }
}

TEST(Vc1Interpolation, SizeDispatch) {
  zt::reseed(23);
  struct Case {
    int kind;  // 0 bicubic, 1 bilinear C1, 2 bilinear C2
    int w, h;
    ZorStatus status;
    int outW, outH;  // samples written (pairs for C2)
  };
  // Bicubic sizes round each side down to 8 or 16, so 24x24 writes 16x16, while sides below 8 and
  // 32x32 are refused. Bilinear sizes do not round down to the nearest block: 8x16 writes 8x4 and
  // 12x12 writes 4x4. Callers asking for such sizes get a partly written block with StatusOk.
  const Case cases[] = {
      {0, 8, 16, StatusOk, 8, 16},  {0, 16, 8, StatusOk, 16, 8},   {0, 12, 12, StatusOk, 8, 8},
      {0, 4, 4, StatusBadSize, 0, 0}, {0, 32, 32, StatusBadSize, 0, 0}, {0, -8, 8, StatusBadSize, 0, 0},
      {1, 16, 8, StatusOk, 16, 8},  {1, 16, 4, StatusOk, 16, 4},   {1, 8, 16, StatusOk, 8, 4},
      {1, 12, 12, StatusOk, 4, 4},  {1, 16, 2, StatusBadSize, 0, 0}, {1, 8, 2, StatusBadSize, 0, 0},
      {1, 2, 2, StatusBadSize, 0, 0}, {2, 8, 16, StatusOk, 8, 4},  {2, 8, 5, StatusOk, 8, 4},
      {2, 3, 8, StatusBadSize, 0, 0},
      // Bicubic sizes between the kernels' blocks write the block the class picks.
      {0, 16, 12, StatusOk, 16, 8}, {0, 24, 24, StatusOk, 16, 16}, {0, 9, 8, StatusOk, 8, 8},
      {0, 15, 15, StatusOk, 8, 8},  {0, 31, 31, StatusOk, 16, 16}, {0, 12, 16, StatusOk, 8, 16},
      {0, 8, 7, StatusBadSize, 0, 0}, {0, 16, 7, StatusBadSize, 0, 0},
  };
  for (const Case& c : cases)
    for (int dx : {0, 1, 2})
      for (int dy : {0, 3}) {
        const int nb = c.kind == 2 ? 2 : 1;
        std::vector<uint8_t> src(size_t(40 * 40));
        zt::fillRandom(src.data(), src.size(), 0, 255);
        zt::Guarded<uint8_t> got{size_t(kDstStep * 17)}, want{size_t(kDstStep * 17)};
        // Two rows and two bytes of margin cover the bicubic taps at offset -1.
        const uint8_t* o = src.data() + 2 * 40 + 2;
        QPInterpolationArgs_VC1 a{o, 40, got.data(), kDstStep, dx, dy, c.w, c.h, 1};
        auto f = c.kind == 0 ? zoriInterpolateQPBicubic_VC1_8u_C1R
                             : c.kind == 1 ? zoriInterpolateQPBilinear_VC1_8u_C1R : zoriInterpolateQPBilinear_VC1_8u_C2R;
        ASSERT_EQ(f(&a), c.status) << c.kind << " " << c.w << "x" << c.h;
        // A refused size must leave the whole buffer as it was, not just the area of the requested
        // block.
        if (c.status != StatusOk) {
          for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], kUntouched);
          continue;
        }
        auto b = a;
        b.pDst = want.data();
        if (c.kind == 0)
          ref::bicubic(b, c.outW, c.outH);
        else
          ref::bilinear(o, 40, want.data(), kDstStep, c.outW, c.outH, dx, dy, 1, nb);
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.w << "x" << c.h << " dx" << dx << " dy" << dy);
        expectBlock(got, want, c.outW * nb, c.outH, 17);
      }
  uint8_t buf[64] = {};
  // The bicubic export refuses fractions outside 0 to 3, whereas the bilinear one masks them to
  // two bits.
  QPInterpolationArgs_VC1 bad{buf, 8, buf, 8, 4, 0, 8, 8, 0};
  EXPECT_EQ(zoriInterpolateQPBicubic_VC1_8u_C1R(&bad), StatusBadArgument);
  bad.dx = 0, bad.dy = -1;
  EXPECT_EQ(zoriInterpolateQPBicubic_VC1_8u_C1R(&bad), StatusBadArgument);
}

// The one-channel export's inline 8x8 block keeps the masking of fractions
// and rounding control and the size dispatch of every other shape.
TEST(Vc1Bilinear, CommonBlockKeepsMaskingAndSizes) {
  zt::reseed(24);
  // Masked with 3, the negative and extreme values still reach every fraction: -1 and INT32_MAX
  // act as 3, -4 and INT32_MIN as 0, INT32_MIN + 1 as 1 and INT32_MAX - 1 as 2.
  const int32_t vals[] = {1, 2, 3, 0, 4, 5, -1, -4, INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1};
  const int32_t rcs[] = {0, 1, 2, -1, -2, INT32_MIN, INT32_MAX};
  const Sz sizes[] = {{8, 8}, {7, 8}, {8, 7}, {9, 8}, {8, 9}, {8, 16}, {16, 8}, {9, 9}};
  // Entry k is the block really written for sizes[k], so the two arrays must stay in step. Only an
  // exact 8 counts as 8: width 7 or 9 falls to 4, and so does height 7 or 9.
  const Sz written[] = {{8, 8}, {4, 4}, {8, 4}, {4, 4}, {8, 4}, {8, 4}, {16, 8}, {4, 4}};
  for (size_t k = 0; k < std::size(sizes); ++k)
    for (int32_t dx : vals)
      for (int32_t dy : vals)
        for (int32_t rc : rcs) {
          std::vector<uint8_t> src(size_t(40 * 40));
          zt::fillRandom(src.data(), src.size(), 0, 255);
          zt::Guarded<uint8_t> got{size_t(kDstStep * 17), size_t(dx & 7)}, want{size_t(kDstStep * 17)};
          const uint8_t* o = src.data() + 2 * 40 + 2;
          QPInterpolationArgs_VC1 a{o, 40, got.data(), kDstStep, dx, dy, sizes[k].w, sizes[k].h, rc};
          ASSERT_EQ(zoriInterpolateQPBilinear_VC1_8u_C1R(&a), StatusOk);
          // The formula gets the fractions and rounding already masked, while the export received
          // the raw values, so equality proves that the export masks them itself.
          ref::bilinear(o, 40, want.data(), kDstStep, written[k].w, written[k].h, dx & 3, dy & 3, rc & 1, 1);
          SCOPED_TRACE(testing::Message() << sizes[k].w << "x" << sizes[k].h << " dx" << dx << " dy" << dy << " rc"
                                          << rc);
          expectBlock(got, want, written[k].w, written[k].h, 17);
        }
}

TEST(Vc1Interpolation, NullPointersNothingWritten) {
  uint8_t src[400] = {}, dst[400] = {};
  zt::Snapshot snap;
  snap.add(dst, sizeof dst);
  for (auto f : {zoriInterpolateQPBicubic_VC1_8u_C1R, zoriInterpolateQPBilinear_VC1_8u_C1R,
                 zoriInterpolateQPBilinear_VC1_8u_C2R}) {
    EXPECT_STATUS_NOTHING_WRITTEN(f(nullptr), StatusNullPointer, snap);
    QPInterpolationArgs_VC1 a{nullptr, 20, dst, 20, 1, 1, 8, 8, 0};
    EXPECT_STATUS_NOTHING_WRITTEN(f(&a), StatusNullPointer, snap);
    // One pointer is null at a time, so each check is exercised on its own and cannot be hidden by
    // the other.
    a.pSrc = src + 40, a.pDst = nullptr;
    EXPECT_STATUS_NOTHING_WRITTEN(f(&a), StatusNullPointer, snap);
  }
}

}  // namespace
