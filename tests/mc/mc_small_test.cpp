/*
 * Tests motion compensation of blocks from 4x8 down to 2x2, with one or two references and a
 * single residual plane. smallPredict is the scalar model of the half-sample filters, and the
 * tests compare the exported functions with it, with hand-worked values and with the top-left
 * corner of the 8-wide forms. The kSmall table drives every test, so a new row is picked up by all
 * of them. Two further tests check how far the functions read and what they do with null pointers.
 */
#include <gtest/gtest.h>

#include "mc_test_util.h"
#include "zorvc/mc.h"

namespace {

using mct::Area;

using OneFn = ZorStatus (*)(const uint8_t*, int32_t, const int16_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);
using TwoFn = ZorStatus (*)(const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t, const int16_t*, int32_t,
                            uint8_t*, int32_t, int32_t);

// One block size with its functions; w and h are in samples, and the residual takes 2 * w bytes
// per row.
struct Small {
  int w, h;
  OneFn one;
  TwoFn two;
  OneFn wideOne;  // the 8-wide form whose top-left corner it is
  TwoFn wideTwo;
};
// The 4x2 and 2x2 rows are paired with the 8x4 forms, which are taller than they are; only the
// shared corner is compared.
const Small kSmall[] = {
    {4, 8, zoriMC4x8_8u_C1, zoriMC4x8B_8u_C1, zoriMC8x8_8u_C1, zoriMC8x8B_8u_C1},
    {4, 4, zoriMC4x4_8u_C1, zoriMC4x4B_8u_C1, zoriMC8x4_8u_C1, zoriMC8x4B_8u_C1},
    {4, 2, zoriMC4x2_8u_C1, zoriMC4x2B_8u_C1, zoriMC8x4_8u_C1, zoriMC8x4B_8u_C1},
    {2, 4, zoriMC2x4_8u_C1, zoriMC2x4B_8u_C1, zoriMC8x4_8u_C1, zoriMC8x4B_8u_C1},
    {2, 2, zoriMC2x2_8u_C1, zoriMC2x2B_8u_C1, zoriMC8x4_8u_C1, zoriMC8x4B_8u_C1},
};

// The whole rounding word enters the numerator; division truncates toward
// zero (C++ integer division).
int64_t smallPredict(const Area& s, int y, int x, int32_t mcType, int32_t R) {
  const int hx = mct::mcX(mcType), hy = mct::mcY(mcType);
  // 64-bit so that subtracting any 32-bit R cannot overflow.
  const int64_t a = s.at(y, x);
  if (!hx && !hy) return a;
  // Truncation shows once R exceeds the sum: zero samples with R = 4 give -3 / 2 = -1, where a
  // right shift would give -2.
  if (hx && !hy) return (a + s.at(y, x + 1) + 1 - R) / 2;
  if (!hx && hy) return (a + s.at(y + 1, x) + 1 - R) / 2;
  return (a + s.at(y, x + 1) + s.at(y + 1, x) + s.at(y + 1, x + 1) + 2 - R) / 4;
}

TEST(SmallBlocks, HandWorkedValues) {
  struct Case {
    bool two;
    int32_t tF, tB, R;
    uint8_t f[4], b[4];  // s(0,0), s(0,1), s(1,0), s(1,1)
    int16_t residual;
    int expected;
  };
  // The predictions are not clamped before the residual is added. Samples 255 and 255 with R = -1
  // give 512 / 2 = 256, and a residual of -1 brings that to 255; samples 1, 2, 3, 4 with R = 20
  // give -8 / 4 = -2, and a residual of 3 makes it 1. With type 3 or 0 no filter runs, so R has no
  // influence.
  const Case cases[] = {
      {false, 4, 0, 0, {10, 0, 13, 0}, {}, 0, 12},
      {false, 4, 0, 1, {10, 0, 13, 0}, {}, 0, 11},
      {false, 4, 0, 2, {10, 0, 13, 0}, {}, 0, 11},
      {false, 4, 0, 3, {10, 0, 13, 0}, {}, 0, 10},
      {false, 4, 0, -1, {10, 0, 13, 0}, {}, 0, 12},
      {false, 4, 0, 0, {255, 0, 255, 0}, {}, -1, 254},
      {false, 4, 0, -1, {255, 0, 255, 0}, {}, -1, 255},
      {false, 4, 0, 4, {0, 0, 0, 0}, {}, 5, 4},
      {false, 12, 0, 0, {1, 2, 3, 4}, {}, 0, 3},
      {false, 12, 0, 1, {1, 2, 3, 4}, {}, 0, 2},
      {false, 12, 0, 5, {1, 2, 3, 4}, {}, 0, 1},
      {false, 12, 0, 20, {1, 2, 3, 4}, {}, 3, 1},
      {false, 12, 0, 0, {1, 2, 3, 5}, {}, 0, 3},
      {false, 12, 0, 1, {1, 2, 3, 5}, {}, 0, 3},
      {false, 5, 0, 1, {10, 0, 13, 0}, {}, 0, 11},
      {false, 0x10C, 0, 1, {1, 2, 3, 4}, {}, 0, 2},
      {false, 3, 0, 7, {77, 1, 2, 3}, {}, 0, 77},
      {false, 8, 0, 0, {10, 13, 0, 0}, {}, 0, 12},
      {false, 0, 0, 0, {200, 0, 0, 0}, {}, -300, 0},
      {false, 0, 0, 0, {200, 0, 0, 0}, {}, 32767, 255},
      {true, 0, 0, 0, {10, 0, 0, 0}, {13, 0, 0, 0}, 0, 12},
      {true, 0, 0, 9, {10, 0, 0, 0}, {13, 0, 0, 0}, -3, 9},
      {true, 4, 8, 1, {10, 0, 13, 0}, {20, 23, 0, 0}, 0, 16},
      {true, 12, 4, 1, {1, 2, 3, 4}, {10, 0, 13, 0}, -3, 4},
      {true, 0, 0, 0, {0, 0, 0, 0}, {1, 0, 0, 0}, -1, 0},
  };
  for (const Small& s : kSmall)
    for (const Case& c : cases) {
      // Sized for the largest block, 4x8, plus a ninth reference row; smaller blocks use the same
      // steps of 16, 8 and 4 bytes.
      std::vector<uint8_t> rf(16 * 9, 0), rb(16 * 9, 0), dst(4 * 8, 0);
      std::vector<int16_t> res(4 * 8, 0);
      rf[0] = c.f[0], rf[1] = c.f[1], rf[16] = c.f[2], rf[17] = c.f[3];
      rb[0] = c.b[0], rb[1] = c.b[1], rb[16] = c.b[2], rb[17] = c.b[3];
      res[0] = c.residual;
      const ZorStatus st = c.two ? s.two(rf.data(), 16, c.tF, rb.data(), 16, c.tB, res.data(), 8, dst.data(), 4, c.R)
                                 : s.one(rf.data(), 16, res.data(), 8, dst.data(), 4, c.tF, c.R);
      ASSERT_EQ(st, StatusOk);
      EXPECT_EQ(dst[0], c.expected) << s.w << "x" << s.h << " two " << c.two << " types " << c.tF << "," << c.tB
                                    << " R " << c.R;
    }
}

TEST(SmallBlocks, ExportsMatchFormula) {
  zt::reseed(31);
  // Large values push the numerator far from the sample range: even two samples of 255 with R =
  // 1000 give -489 / 2 = -244, so negative predictions reach the residual step.
  const int32_t kR[] = {0, 1, 2, 3, -1, 4, 20, -77, 1000, -1000, 511, -511};
  for (const Small& s : kSmall)
    for (int trial = 0; trial < 96; ++trial) {
      const int selF = trial % 4, selB = (trial / 4) % 4;
      const int32_t R = kR[trial % 12];
      Area rf(s.w + 1, s.h + 1, mct::randomStep(s.w + 1), size_t(trial % 16));
      Area rb(s.w + 1, s.h + 1, mct::randomStep(s.w + 1), size_t((trial * 3) % 16));
      Area res(2 * s.w, s.h, mct::randomStep(2 * s.w), size_t((trial * 5) % 16));
      Area dst(s.w, s.h, mct::randomStep(s.w), size_t((trial * 7) % 16));
      mct::stressFill(rf, trial % 2);
      mct::stressFill(rb, trial % 2);
      mct::randomResidual(res, s.w, s.h);
      for (bool two : {false, true}) {
        Area e(s.w, s.h, dst.step());
        e.setBytes(dst.bytes());
        for (int y = 0; y < s.h; ++y)
          for (int x = 0; x < s.w; ++x) {
            const int64_t pf = smallPredict(rf, y, x, 4 * selF, R), v = res.get16(y, x);
            // Doubling the residual inside the shift equals adding it after the rounded average:
            // 10 and 13 with residual -3 give (23 - 6 + 1) >> 1 = 9, the same as 12 - 3. R affects
            // the two predictions only, not this average.
            e.at(y, x) = two ? mct::clamp255((pf + smallPredict(rb, y, x, 4 * selB, R) + 2 * v + 1) >> 1)
                             : mct::clamp255(pf + v);
          }
        const ZorStatus st =
            two ? s.two(rf.origin(), rf.step(), mct::strayMcType(selF), rb.origin(), rb.step(), mct::strayMcType(selB),
                        res.as<int16_t>(), res.step(), dst.origin(), dst.step(), R)
                : s.one(rf.origin(), rf.step(), res.as<int16_t>(), res.step(), dst.origin(), dst.step(),
                        mct::strayMcType(selF), R);
        ASSERT_EQ(st, StatusOk);
        ASSERT_EQ(dst.bytes(), e.bytes())
            << s.w << "x" << s.h << " two " << two << " sel " << selF << "," << selB << " R " << R;
        ASSERT_TRUE(dst.guardsIntact());
      }
    }
}

// For rounding 0 and 1 a small block is the corner of the 8-wide form.
TEST(SmallBlocks, CornerOfEightWideForms) {
  zt::reseed(32);
  for (const Small& s : kSmall)
    for (int trial = 0; trial < 32; ++trial) {
      const int32_t tF = 4 * (trial % 4), tB = 4 * ((trial / 4) % 4), r = trial / 16;
      Area rf(9, 9, 9), rb(9, 9, 9), res(16, 8, 16);
      mct::randomResidual(res, 8, 8);
      std::vector<uint8_t> small(size_t(s.w * s.h)), wide(64);
      // Both calls share the references and the residual step of 16 bytes, so the small block sees
      // exactly the wide block's first columns and rows.
      s.one(rf.origin(), 9, res.as<int16_t>(), 16, small.data(), s.w, tF, r);
      s.wideOne(rf.origin(), 9, res.as<int16_t>(), 16, wide.data(), 8, tF, r);
      // The outputs are packed at different widths, s.w and 8, so they are compared sample by
      // sample.
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) ASSERT_EQ(small[size_t(y * s.w + x)], wide[size_t(y * 8 + x)]);
      s.two(rf.origin(), 9, tF, rb.origin(), 9, tB, res.as<int16_t>(), 16, small.data(), s.w, r);
      s.wideTwo(rf.origin(), 9, tF, rb.origin(), 9, tB, res.as<int16_t>(), 16, wide.data(), 8, r);
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) ASSERT_EQ(small[size_t(y * s.w + x)], wide[size_t(y * 8 + x)]);
    }
}

TEST(SmallBlocks, ReadsExactlyItsAreas) {
  zt::reseed(33);
  for (const Small& s : kSmall)
    for (int selF = 0; selF < 4; ++selF)
      for (int selB = 0; selB < 4; ++selB)
        for (auto side : {zt::GuardPage::Side::After, zt::GuardPage::Side::Before}) {
          const int32_t sign = side == zt::GuardPage::Side::After ? 1 : -1;
          // Each area is just as large as its filter needs: one more column when the selector's
          // high bit is set, one more row when its low bit is. The steps of 7 and 6 leave room for
          // the widest row, 5 bytes.
          mct::PagedArea rf(s.w + (selF >> 1), s.h + (selF & 1), sign * 7, side);
          // This step has the opposite sign to the first reference's, so over the two sides each
          // reference is walked in both directions.
          mct::PagedArea rb(s.w + (selB >> 1), s.h + (selB & 1), -sign * 6, side);
          mct::PagedArea res(2 * s.w, s.h, sign * 2 * s.w, side);
          const auto* pr = reinterpret_cast<const int16_t*>(res.origin());
          std::vector<uint8_t> dst(size_t(s.w * s.h));
          EXPECT_EQ(s.two(rf.origin(), sign * 7, 4 * selF, rb.origin(), -sign * 6, 4 * selB, pr, sign * 2 * s.w,
                          dst.data(), s.w, 0),
                    StatusOk);
          // The output is not compared here; what matters is that the calls complete within the
          // sized areas. This one uses the second reference, with rounding 1 instead of 0.
          EXPECT_EQ(s.one(rb.origin(), -sign * 6, pr, sign * 2 * s.w, dst.data(), s.w, 4 * selB, 1), StatusOk);
        }
}

TEST(SmallBlocks, NullPointers) {
  std::vector<uint8_t> r1(16 * 9, 1), r2(16 * 9, 2), dst(32, 9);
  std::vector<int16_t> res(32, 3);
  zt::Snapshot snap;
  snap.add(dst.data(), dst.size());
  // Type 12 is used for the first reference, and each pass nulls one pointer: three positions for
  // one reference, four for two.
  for (const Small& s : kSmall) {
    for (int n = 0; n < 3; ++n)
      EXPECT_STATUS_NOTHING_WRITTEN(s.one(n == 0 ? nullptr : r1.data(), 16, n == 1 ? nullptr : res.data(), 8,
                                          n == 2 ? nullptr : dst.data(), 4, 12, 0),
                                    StatusNullPointer, snap);
    for (int n = 0; n < 4; ++n)
      EXPECT_STATUS_NOTHING_WRITTEN(s.two(n == 0 ? nullptr : r1.data(), 16, 12, n == 1 ? nullptr : r2.data(), 16, 4,
                                          n == 2 ? nullptr : res.data(), 8, n == 3 ? nullptr : dst.data(), 4, 0),
                                    StatusNullPointer, snap);
  }
}

}  // namespace
