/*
 * Checks the VC-1 inverse and forward transforms for the block sizes 4x4, 4x8, 8x4 and 8x8. One
 * table lists the functions for each size, and the tests loop over it or pick entries by index.
 * Kernels are compared with plain versions, public functions with hand-worked blocks, and the
 * forward result is passed through the inverse to bound the error. The inverse also takes the size
 * of the region that may hold nonzero coefficients, which lets it choose a shorter path, and the
 * tests fix when that path must equal the full one.
 */
#include <gtest/gtest.h>

#include "vc1/transform.h"
#include "vc1_test_util.h"
#include "zorvc/vc1.h"

namespace {

using namespace zorvc::vc1;
using vt::Block16;

using InvIR = ZorStatus (*)(int16_t*, int32_t, NonzeroRegionSize);
using InvR = ZorStatus (*)(const int16_t*, int32_t, int16_t*, int32_t, NonzeroRegionSize);
using FwdIR = ZorStatus (*)(int16_t*, int32_t);
using FwdR = ZorStatus (*)(const int16_t*, int32_t, int16_t*, int32_t);
using Full = void (*)(const int16_t*, int32_t, int16_t*, int32_t);

// The IR entries work in place and the R entries from source to destination. The last four pair
// each directly called kernel with its plain counterpart.
struct Size {
  int w, h;
  InvIR invIR;
  InvR invR;
  FwdIR fwdIR;
  FwdR fwdR;
  Full full, fullRef, fwd, fwdRef;
};
// Sizes are width first, so index 1 is 4 wide and 8 high. Hand-worked cases below refer to entries
// by position, so the order must stay.
const Size kSizes[] = {
    {4, 4, zoriTransform4x4Inv_VC1_16s_C1IR, zoriTransform4x4Inv_VC1_16s_C1R, zoriTransform4x4Fwd_VC1_16s_C1IR,
     zoriTransform4x4Fwd_VC1_16s_C1R, inverseFull<4, 4>, ref::inverseFull<4, 4>, ownzoriTransformFwd_VC1_16s_C1R<4, 4>,
     ref::ownzoriTransformFwd_VC1_16s_C1R<4, 4>},
    {4, 8, zoriTransform4x8Inv_VC1_16s_C1IR, zoriTransform4x8Inv_VC1_16s_C1R, zoriTransform4x8Fwd_VC1_16s_C1IR,
     zoriTransform4x8Fwd_VC1_16s_C1R, inverseFull<4, 8>, ref::inverseFull<4, 8>, ownzoriTransformFwd_VC1_16s_C1R<4, 8>,
     ref::ownzoriTransformFwd_VC1_16s_C1R<4, 8>},
    {8, 4, zoriTransform8x4Inv_VC1_16s_C1IR, zoriTransform8x4Inv_VC1_16s_C1R, zoriTransform8x4Fwd_VC1_16s_C1IR,
     zoriTransform8x4Fwd_VC1_16s_C1R, inverseFull<8, 4>, ref::inverseFull<8, 4>, ownzoriTransformFwd_VC1_16s_C1R<8, 4>,
     ref::ownzoriTransformFwd_VC1_16s_C1R<8, 4>},
    {8, 8, zoriTransform8x8Inv_VC1_16s_C1IR, zoriTransform8x8Inv_VC1_16s_C1R, zoriTransform8x8Fwd_VC1_16s_C1IR,
     zoriTransform8x8Fwd_VC1_16s_C1R, inverseFull<8, 8>, ref::inverseFull<8, 8>, ownzoriTransformFwd_VC1_16s_C1R<8, 8>,
     ref::ownzoriTransformFwd_VC1_16s_C1R<8, 8>},
};

// Runs one inverse transform on tightly packed rows and returns the block; steps are in bytes,
// hence 2 * w.
std::vector<int16_t> invBlock(const Size& s, std::vector<int16_t> in, NonzeroRegionSize reg, bool inPlace = false) {
  Block16 b(s.h, s.w, 2 * s.w, 0), d(s.h, s.w, 2 * s.w, 0);
  b.setValues(in);
  if (inPlace) {
    EXPECT_EQ(s.invIR(b.p(), b.step, reg), StatusOk);
    return b.values();
  }
  EXPECT_EQ(s.invR(b.p(), b.step, d.p(), d.step, reg), StatusOk);
  EXPECT_EQ(b.values(), in);  // the source is only read
  return d.values();
}

TEST(Vc1TransformInv, HandWorkedBlocks) {
  struct Case {
    int size;  // index into kSizes
    int16_t dc;
    NonzeroRegionSize reg;
    int16_t expect;
  };
  // The same DC gives different results by region once it is large. For 4x4 and 32767, the first
  // pass gives (17 * 32767 + 4) >> 3 = 69630. Region {1, 1} keeps that and ends at (17 * 69630 +
  // 64) >> 7 = 9248, while the full path saturates it to 32767 and ends at 4352. The last case
  // shows that a negative region is accepted.
  const Case cases[] = {{0, 100, {1, 1}, 28},       {0, -100, {1, 1}, -28},     {3, 100, {1, 1}, 14},
                        {1, 100, {1, 1}, 20},       {2, 100, {1, 1}, 20},       {0, 32767, {1, 1}, 9248},
                        {0, 32767, {4, 4}, 4352},   {3, 32767, {1, 1}, 4608},   {3, 32767, {8, 8}, 3072},
                        {3, -32768, {1, 1}, -4608}, {3, -32768, {8, 8}, -3072}, {0, 0, {-3, -7}, 0}};
  for (const Case& c : cases) {
    const Size& s = kSizes[c.size];
    std::vector<int16_t> in(size_t(s.w * s.h), 0);
    in[0] = c.dc;
    for (bool ip : {false, true})
      for (int16_t v : invBlock(s, in, c.reg, ip)) ASSERT_EQ(v, c.expect) << s.w << "x" << s.h << " dc " << c.dc;
  }
  // 4x8 with 57 at row 1: the rounding of the lower rows shows in row 5.
  std::vector<int16_t> in(32, 0);
  in[4] = 57;
  // The row pass turns 57 into (17 * 57 + 4) >> 3 = 121. Row 5 is then (-9 * 121 + 64 + 1) >> 7 =
  // -1024 >> 7 = -8; without the extra 1 that the lower four rows add, it would be -9.
  const int16_t rows[8] = {15, 14, 9, 4, -4, -8, -14, -15};
  const auto out = invBlock(kSizes[1], in, {1, 2});
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(out[size_t(r * 4 + c)], rows[r]);
}

TEST(Vc1TransformInv, KernelMatchesPlainForm) {
  zt::reseed(10);
  for (const Size& s : kSizes)
    for (int step : vt::stepsFor(s.w))
      for (int mis : zt::kMisalignments)
        for (int iter = 0; iter < 4; ++iter) {
          // Source and destination differ in step and offset, and step + 1 puts rows at odd byte
          // distances when step is even.
          Block16 src(s.h, s.w, step, size_t(mis)), a(s.h, s.w, step + 1, size_t(15 - mis)), b(s.h, s.w, 16, 0);
          src.fillRandom(iter & 1 ? -32768 : -2048, iter & 1 ? 32767 : 2047);
          s.full(src.p(), src.step, a.p(), a.step);
          s.fullRef(src.p(), src.step, b.p(), b.step);
          ASSERT_EQ(a.values(), b.values()) << s.w << "x" << s.h;
          EXPECT_TRUE(a.mem.guardsIntact());
          // In place gives the same.
          s.full(src.p(), src.step, src.p(), src.step);
          ASSERT_EQ(src.values(), b.values());
        }
}

// Side of the corner a shortened path reads, 0 for the full path.
int cornerOf(const Size& s, int rw, int rh) {
  InvPath p = s.w == 4 ? (s.h == 4 ? invPath<4, 4>(rw, rh) : invPath<4, 8>(rw, rh))
                       : (s.h == 4 ? invPath<8, 4>(rw, rh) : invPath<8, 8>(rw, rh));
  // Paths other than these three count as full and yield 0, which makes the caller skip the noise
  // check.
  return p == InvPath::Dc ? 1 : p == InvPath::Corner2 ? 2 : p == InvPath::Corner4 ? 4 : 0;
}

TEST(Vc1TransformInv, ShortPathsEqualFullWhenThePromiseHolds) {
  zt::reseed(11);
  for (const Size& s : kSizes)
    for (int iter = 0; iter < 400; ++iter) {
      // A region side may be 0. The fill below still sets the DC coefficient then, so an empty
      // region is treated like one of side 1.
      const int rw = int(zt::randInt(0, s.w)), rh = int(zt::randInt(0, s.h));
      std::vector<int16_t> in(size_t(s.w * s.h), 0);
      const int lim = iter & 1 ? 32767 : 15000;
      for (int r = 0; r < std::max(rh, 1); ++r)
        for (int c = 0; c < std::max(rw, 1); ++c)
          in[size_t(r * s.w + c)] = int16_t(zt::randInt(-lim, lim) / (rw <= 1 && rh <= 1 ? 3 : 1));
      const auto full = invBlock(s, in, {s.w, s.h});
      ASSERT_EQ(invBlock(s, in, {rw, rh}), full) << s.w << "x" << s.h << " region " << rw << "," << rh;
      // A shortened path reads only its corner: values beyond it change nothing.
      const int n = cornerOf(s, rw, rh);
      if (n == 0) continue;
      auto noisy = in;
      for (int r = 0; r < s.h; ++r)
        for (int c = 0; c < s.w; ++c)
          if (r >= n || c >= n) noisy[size_t(r * s.w + c)] = int16_t(zt::randInt(-32768, 32767));
      ASSERT_EQ(invBlock(s, noisy, {rw, rh}), full) << s.w << "x" << s.h << " region " << rw << "," << rh;
    }
  // The 8x4 corner path does not depend on alignment: a broken promise reads
  // only the corner, aligned or not.
  std::vector<int16_t> in(32, 0);
  // Index 7 is row 0, column 7, outside the 4x4 corner. The result for region {4, 4} must equal a
  // full transform with that coefficient set to zero.
  in[0] = 50, in[7] = 300;
  const auto base = invBlock(kSizes[2], in, {4, 4});
  in[7] = 0;
  EXPECT_EQ(base, invBlock(kSizes[2], in, {8, 4}));
  // A step of 17 bytes and an offset of 1 leave the rows misaligned for 16-bit samples.
  Block16 odd(4, 8, 17, 1);
  in[7] = 300;
  odd.setValues(in);
  Block16 out(4, 8, 16, 0);
  ASSERT_EQ(zoriTransform8x4Inv_VC1_16s_C1R(odd.p(), 17, out.p(), 16, {4, 4}), StatusOk);
  EXPECT_EQ(out.values(), base);
}

TEST(Vc1TransformFwd, HandWorkedBlocks) {
  struct Case {
    int size;
    int16_t constant;
    int16_t dc;
  };
  // A constant of 10 grows about 3.5 times in 4x4, but 32767 gives 3855 there. The product would
  // not fit in 16 bits, so these cases pin down how large intermediates are limited.
  for (Case c : {Case{0, 10, 35}, Case{1, 10, 50}, Case{2, 10, 50}, Case{3, 10, 71}, Case{0, 32767, 3855},
                 Case{2, 32767, 3855}, Case{1, 32767, 1365}, Case{3, 32767, 1365}}) {
    const Size& s = kSizes[c.size];
    Block16 b(s.h, s.w, 2 * s.w, 0);
    b.setValues(std::vector<int16_t>(size_t(s.w * s.h), c.constant));
    ASSERT_EQ(s.fwdIR(b.p(), b.step), StatusOk);
    auto v = b.values();
    EXPECT_EQ(v[0], c.dc) << s.w << "x" << s.h;
    for (size_t i = 1; i < v.size(); ++i) EXPECT_EQ(v[i], 0);
  }
  struct Impulse {
    int size;
    std::vector<int16_t> row0, col0;
  };
  // For an impulse of 255 at the origin, row0 follows the horizontal basis and col0 the vertical
  // one. The 8x4 and 4x8 entries are therefore each other's transpose.
  const Impulse imps[] = {{0, {56, 72, 56, 33}, {56, 72, 56, 33}},
                          {3, {28, 38, 37, 35, 28, 21, 14, 9}, {28, 38, 37, 35, 28, 21, 14, 9}},
                          {2, {40, 53, 53, 50, 40, 30, 20, 13}, {40, 51, 40, 23}},
                          {1, {40, 51, 40, 23}, {40, 53, 53, 50, 40, 30, 20, 13}}};
  for (const Impulse& m : imps) {
    const Size& s = kSizes[m.size];
    Block16 b(s.h, s.w, 2 * s.w, 0), d(s.h, s.w, 2 * s.w, 0);
    b.fillRandom(0, 0);
    b.set(0, 0, 255);
    ASSERT_EQ(s.fwdR(b.p(), b.step, d.p(), d.step), StatusOk);
    for (int c = 0; c < s.w; ++c) EXPECT_EQ(d.get(0, c), m.row0[size_t(c)]);
    for (int r = 0; r < s.h; ++r) EXPECT_EQ(d.get(r, 0), m.col0[size_t(r)]);
  }
}

TEST(Vc1TransformFwd, KernelMatchesPlainFormAndRoundTrips) {
  zt::reseed(12);
  for (const Size& s : kSizes)
    for (int step : vt::stepsFor(s.w))
      for (int mis : zt::kMisalignments)
        for (int iter = 0; iter < 4; ++iter) {
          Block16 src(s.h, s.w, step, size_t(mis)), a(s.h, s.w, step + 3, size_t(15 - mis)), b(s.h, s.w, 16, 0);
          const bool wide = iter == 3;
          src.fillRandom(wide ? -32768 : -255, wide ? 32767 : 255);
          // Saved because the in-place call below overwrites src, and the round trip needs the
          // original samples.
          const auto in = src.values();
          s.fwd(src.p(), src.step, a.p(), a.step);
          s.fwdRef(src.p(), src.step, b.p(), b.step);
          ASSERT_EQ(a.values(), b.values()) << s.w << "x" << s.h;
          EXPECT_TRUE(a.mem.guardsIntact());
          ASSERT_EQ(s.fwdIR(src.p(), src.step), StatusOk);
          ASSERT_EQ(src.values(), b.values());
          // Full-range input can saturate, so the error bound of 2 is checked just for samples
          // from -255 to 255.
          if (wide) continue;
          const auto back = invBlock(s, b.values(), {s.w, s.h});
          for (size_t i = 0; i < in.size(); ++i) ASSERT_LE(std::abs(back[i] - in[i]), 2);
        }
}

TEST(Vc1Transform, NullPointersNothingWritten) {
  int16_t blk[64] = {5, 6, 7};
  zt::Snapshot snap;
  snap.add(blk, sizeof blk);
  for (const Size& s : kSizes) {
    EXPECT_STATUS_NOTHING_WRITTEN(s.invIR(nullptr, 16, {8, 8}), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(s.invR(nullptr, 16, blk, 16, {8, 8}), StatusNullPointer, snap);
    // Region {1, 1} makes sure the null check also holds for a region that selects a short path.
    EXPECT_STATUS_NOTHING_WRITTEN(s.invR(blk, 16, nullptr, 16, {1, 1}), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(s.fwdIR(nullptr, 16), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(s.fwdR(nullptr, 16, blk, 16), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(s.fwdR(blk, 16, nullptr, 16), StatusNullPointer, snap);
  }
}

}  // namespace
