/*
 * Checks the half-sample block copies at three levels: exported functions against hand-worked
 * values and a formula, table members against their `ref::` form, and both for reads outside the
 * permitted area. The position word uses bit 0 for a horizontal half step and bit 1 for a vertical
 * one, and the low bit of the rounding word lowers the rounding term. Position and rounding
 * together select one of eight table entries. A single size table drives the tests, with the plain
 * copies wrapped to fit the same signature.
 */
#include "mc/half_sample.h"

#include <gtest/gtest.h>

#include "mc_test_util.h"
#include "zorvc/mc.h"

namespace {

using namespace zorvc;
using mct::Area;

using CopyHP = ZorStatus (*)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);

// Ties one block size to its export and to the two kernel tables that must agree with each other
// entry by entry.
struct CopySize {
  int w, h;
  CopyHP hp;
  const HalfSampleKernelTable* simd;
  const HalfSampleKernelTable* ref;
};
const CopySize kSizes[] = {
    {16, 16, zoriCopy16x16HP_8u_C1R, &ownzoriCopyHalfSample16x16_8u_C1R, &ref::ownzoriCopyHalfSample16x16_8u_C1R},
    {16, 8, zoriCopy16x8HP_8u_C1R, &ownzoriCopyHalfSample16x8_8u_C1R, &ref::ownzoriCopyHalfSample16x8_8u_C1R},
    {8, 8, zoriCopy8x8HP_8u_C1R, &ownzoriCopyHalfSample8x8_8u_C1R, &ref::ownzoriCopyHalfSample8x8_8u_C1R},
    {8, 4, zoriCopy8x4HP_8u_C1R, &ownzoriCopyHalfSample8x4_8u_C1R, &ref::ownzoriCopyHalfSample8x4_8u_C1R},
};

// The plain copies are the full-sample position of the HP forms.
ZorStatus copy16(const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t, int32_t) {
  // Drops the position and rounding arguments, so callers must expect full-sample output whatever
  // they pass there.
  return zoriCopy16x16_8u_C1R(s, ss, d, ds);
}
ZorStatus copy8(const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t, int32_t) {
  return zoriCopy8x8_8u_C1R(s, ss, d, ds);
}

// Entry e of HalfSampleKernelTable: acc = e >> 1, rounding = e & 1.
int entryX(int e) { return mct::accX(e >> 1); }
// The vertical half step adds one row to the source area, just as entryX adds one column. Entry 6
// is position 3 without reduced rounding and needs both.
int entryY(int e) { return mct::accY(e >> 1); }

// Two samples average as (10 + 13 + 1) / 2 = 12, or 23 / 2 = 11 with rounding set. Four give (1 +
// 2 + 3 + 4 + 2) / 4 = 3, or (10 + 1) / 4 = 2. The later rows show that just the low two position
// bits and the low rounding bit count: 5 acts as 1, -1 as 3, and rounding 2 as 0.
TEST(HalfSampleCopy, HandWorkedValues) {
  struct Case {
    int32_t acc, rounding;
    uint8_t a, b, c, d;  // s(0,0), s(0,1), s(1,0), s(1,1)
    int expected;
  };
  const Case cases[] = {
      {1, 0, 10, 13, 0, 0, 12},        {1, 1, 10, 13, 0, 0, 11}, {2, 0, 10, 0, 13, 0, 12},
      {2, 1, 10, 0, 13, 0, 11},        {3, 0, 1, 2, 3, 4, 3},    {3, 1, 1, 2, 3, 4, 2},
      {3, 0, 1, 2, 3, 5, 3},           {3, 1, 1, 2, 3, 5, 3},    {3, 0, 255, 255, 255, 255, 255},
      {3, 1, 255, 255, 255, 255, 255}, {3, 1, 0, 0, 0, 0, 0},    {0, 1, 77, 1, 2, 3, 77},
      {4, 0, 77, 1, 2, 3, 77},         {5, 0, 10, 13, 0, 0, 12}, {7, 1, 1, 2, 3, 4, 2},
      {-1, 0, 1, 2, 3, 4, 3},          {1, 2, 10, 13, 0, 0, 12}, {1, 3, 10, 13, 0, 0, 11},
      {1, -1, 10, 13, 0, 0, 11},
  };
  for (const CopySize& s : kSizes)
    for (const Case& c : cases) {
      // With a step of 32, seventeen rows hold the largest source area, 17x17, and index 32 is the
      // sample below the first.
      std::vector<uint8_t> src(size_t(17 * 32), 0), dst(size_t(16 * 16), 0);
      src[0] = c.a, src[1] = c.b, src[32] = c.c, src[33] = c.d;
      ASSERT_EQ(s.hp(src.data(), 32, dst.data(), 16, c.acc, c.rounding), StatusOk);
      EXPECT_EQ(dst[0], c.expected) << s.w << "x" << s.h << " acc " << c.acc << " rounding " << c.rounding;
    }
}

// Exports against the formulas, with stray bits in the position and rounding
// words, any steps and misalignments; only the block may change.
TEST(HalfSampleCopy, ExportsMatchFormula) {
  zt::reseed(1);
  struct Fn {
    int w, h;
    CopyHP fn;
    // Set for copies that take no position; their expected values always use position 0, where
    // rounding has no effect.
    bool plain;
  };
  std::vector<Fn> fns;
  for (const CopySize& s : kSizes) fns.push_back({s.w, s.h, s.hp, false});
  fns.push_back({16, 16, copy16, true});
  fns.push_back({8, 8, copy8, true});
  for (const Fn& f : fns)
    for (int trial = 0; trial < 48; ++trial) {
      // Position and rounding cycle with period 8, so 48 trials visit each pair six times while
      // steps and alignments vary.
      const int acc = f.plain ? 0 : trial % 4, r = (trial / 4) % 2;
      // Every eleventh trial uses step 0, which makes each source row the same memory; the formula
      // reads through the same step and so stays valid.
      const int32_t srcStep = trial % 11 == 0 ? 0 : mct::randomStep(f.w + 1);
      Area src(f.w + 1, f.h + 1, srcStep, size_t(trial % 16));
      Area dst(f.w, f.h, mct::randomStep(f.w), size_t((trial * 7) % 16));
      // The expectation starts from the destination's full contents and replaces just the block.
      // Comparing all bytes afterwards therefore also catches writes into the gaps between rows.
      // It must be taken before the call.
      std::vector<uint8_t> expected = dst.bytes();
      {
        Area exp(f.w, f.h, dst.step());
        exp.setBytes(expected);
        for (int y = 0; y < f.h; ++y)
          for (int x = 0; x < f.w; ++x)
            exp.at(y, x) = uint8_t(mct::halfSample(src, y, x, mct::accX(acc), mct::accY(acc), 1, r));
        expected = exp.bytes();
      }
      ASSERT_EQ(f.fn(src.origin(), src.step(), dst.origin(), dst.step(), mct::strayAcc(acc), mct::strayRounding(r)),
                StatusOk);
      EXPECT_EQ(dst.bytes(), expected) << f.w << "x" << f.h << " acc " << acc << " r " << r << " steps " << srcStep
                                       << "," << dst.step();
      EXPECT_TRUE(dst.guardsIntact());
    }
}

TEST(HalfSampleCopy, MembersMatchPlainForm) {
  zt::reseed(2);
  for (const auto& s : kSizes) mct::compareMembers(s.w, s.h, *s.simd, *s.ref);
}

// Each member reads exactly its area: column W only across, row H only down.
TEST(HalfSampleCopy, ReadsExactlyItsArea) {
  zt::reseed(3);
  for (const CopySize& s : kSizes)
    for (int e = 0; e < 8; ++e)
      for (int32_t sign : {1, -1})
        for (auto side : {zt::GuardPage::Side::After, zt::GuardPage::Side::Before}) {
          // The area has an extra column or row only if the entry interpolates that way: for
          // 16x16, entry 2 gets 17x16 and entry 4 gets 16x17.
          const int cols = s.w + entryX(e), rows = s.h + entryY(e);
          const int32_t step = sign * (cols + 3);
          // The area lies against a protected page on the chosen side, so a read beyond it faults
          // instead of passing unnoticed. Both step signs are used, since a negative step puts the
          // last row at the lowest address.
          mct::PagedArea src(cols, rows, step, side);
          Area a(s.w, s.h, s.w), b(s.w, s.h, s.w), c(s.w, s.h, s.w);
          (*s.simd)[e](src.origin(), step, a.origin(), a.step());
          (*s.ref)[e](src.origin(), step, b.origin(), b.step());
          ASSERT_EQ(a.bytes(), b.bytes()) << s.w << "x" << s.h << " entry " << e;
          // The export inlines the member of its entry.
          ASSERT_EQ(s.hp(src.origin(), step, c.origin(), c.step(), e / 2, e % 2), StatusOk);
          ASSERT_EQ(c.bytes(), b.bytes()) << s.w << "x" << s.h << " export, entry " << e;
        }
}

TEST(HalfSampleCopy, NullPointersInOrder) {
  std::vector<uint8_t> src(17 * 17, 1), dst(16 * 16, 9);
  zt::Snapshot snap;
  snap.add(dst.data(), dst.size());
  for (const CopySize& s : kSizes) {
    EXPECT_STATUS_NOTHING_WRITTEN(s.hp(nullptr, 17, nullptr, 16, 3, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(s.hp(nullptr, 17, dst.data(), 16, 3, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(s.hp(src.data(), 17, nullptr, 16, 3, 0), StatusNullPointer, snap);
  }
  // The wrapped plain copies need their own calls, as they are not in the size table.
  for (CopyHP f : {copy16, copy8}) {
    EXPECT_STATUS_NOTHING_WRITTEN(f(nullptr, 17, dst.data(), 16, 0, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f(src.data(), 17, nullptr, 16, 0, 0), StatusNullPointer, snap);
  }
}

}  // namespace
