/*
 * Checks the functions that build a half-sample prediction and average it into the destination in
 * place. Two roundings follow one another: the prediction obeys the rounding argument, while the
 * average with the old destination always rounds up. The tests pin this with worked numbers,
 * rebuild it from the separate half-sample copy, compare the kernel tables with their `ref::` form
 * and run the kernels against protected pages.
 */
#include <gtest/gtest.h>

#include "core/average.h"
#include "mc/mc_kernels.h"
#include "mc_test_util.h"
#include "zorvc/mc.h"

namespace {

using namespace zorvc;
using mct::Area;

using Fn = ZorStatus (*)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);
using CopyFn = ZorStatus (*)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);

// Pairs each averaging function with the half-sample copy of the same size, which serves as an
// independent source for its prediction.
struct Size {
  int w, h;
  Fn fn;
  CopyFn copy;
  const HalfSampleKernelTable* simd;
  const HalfSampleKernelTable* ref;
};
const Size kSizes[] = {
    {16, 16, zoriInterpolateAverage16x16_8u_C1IR, zoriCopy16x16HP_8u_C1R, &ownzoriInterpolateAverage16x16_8u_C1IR,
     &ref::ownzoriInterpolateAverage16x16_8u_C1IR},
    {16, 8, zoriInterpolateAverage16x8_8u_C1IR, zoriCopy16x8HP_8u_C1R, &ownzoriInterpolateAverage16x8_8u_C1IR,
     &ref::ownzoriInterpolateAverage16x8_8u_C1IR},
    {8, 8, zoriInterpolateAverage8x8_8u_C1IR, zoriCopy8x8HP_8u_C1R, &ownzoriInterpolateAverage8x8_8u_C1IR,
     &ref::ownzoriInterpolateAverage8x8_8u_C1IR},
    {8, 4, zoriInterpolateAverage8x4_8u_C1IR, zoriCopy8x4HP_8u_C1R, &ownzoriInterpolateAverage8x4_8u_C1IR,
     &ref::ownzoriInterpolateAverage8x4_8u_C1IR},
};

// The old destination value takes part in the result. Samples 10 and 13 predict 12, and with 21 in
// place the result is (12 + 21 + 1) / 2 = 17; with rounding set the prediction is 11 and the
// result 33 / 2 = 16. At full-sample position 1 and 0 give 1 under either rounding, which shows
// that the final average ignores the argument.
TEST(InterpolateAverage, HandWorkedValues) {
  struct Case {
    int32_t acc, rounding;
    uint8_t a, b, c, d, dst;
    int expected;
  };
  const Case cases[] = {
      {0, 0, 1, 0, 0, 0, 0, 1},     {0, 1, 1, 0, 0, 0, 0, 1},     {1, 0, 10, 13, 0, 0, 21, 17},
      {1, 1, 10, 13, 0, 0, 21, 16}, {2, 0, 10, 0, 13, 0, 21, 17}, {2, 1, 10, 0, 13, 0, 21, 16},
      {3, 0, 1, 2, 3, 4, 0, 2},     {3, 1, 1, 2, 3, 4, 0, 1},     {3, 1, 255, 255, 255, 255, 255, 255},
      {3, 0, 0, 0, 0, 0, 0, 0},     {4, 0, 1, 0, 0, 0, 0, 1},     {5, 0, 10, 13, 0, 0, 21, 17},
      {-1, 1, 1, 2, 3, 4, 0, 1},    {1, 2, 10, 13, 0, 0, 21, 17}, {1, 3, 10, 13, 0, 0, 21, 16},
  };
  for (const Size& s : kSizes)
    for (const Case& c : cases) {
      std::vector<uint8_t> src(32 * 17, 0), dst(16 * 16, 0);
      src[0] = c.a, src[1] = c.b, src[32] = c.c, src[33] = c.d;
      // Must be set before the call, since the function reads this byte before replacing it.
      dst[0] = c.dst;
      ASSERT_EQ(s.fn(src.data(), 32, dst.data(), 16, c.acc, c.rounding), StatusOk);
      EXPECT_EQ(dst[0], c.expected) << s.w << "x" << s.h << " acc " << c.acc << " rounding " << c.rounding;
    }
}

// The half-sample copy of the same position, then the plain rounded average.
TEST(InterpolateAverage, IsCopyThenAverage) {
  zt::reseed(41);
  for (const Size& s : kSizes)
    for (int trial = 0; trial < 64; ++trial) {
      // Eight consecutive trials cover the four positions under both roundings, so 64 trials
      // repeat the set eight times.
      const int acc = trial % 4, r = (trial / 4) % 2;
      Area src(s.w + 1, s.h + 1, mct::randomStep(s.w + 1), size_t(trial % 16));
      Area dst(s.w, s.h, mct::randomStep(s.w), size_t((trial * 7) % 16));
      mct::stressFill(src, trial % 3 == 0);
      Area e(s.w, s.h, dst.step());
      // The copy carries the old destination, both as input to the average and as the expected
      // value of bytes outside the block. It has to be made before the tested call changes them.
      e.setBytes(dst.bytes());
      std::vector<uint8_t> pred(size_t(s.w * s.h));
      // The copy gets the plain position and rounding, while the tested call below gets words with
      // stray bits, so the two agree only if those bits are ignored.
      ASSERT_EQ(s.copy(src.origin(), src.step(), pred.data(), s.w, acc, r), StatusOk);
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) e.at(y, x) = uint8_t((e.at(y, x) + pred[size_t(y * s.w + x)] + 1) >> 1);
      ASSERT_EQ(s.fn(src.origin(), src.step(), dst.origin(), dst.step(), mct::strayAcc(acc), mct::strayRounding(r)),
                StatusOk);
      ASSERT_EQ(dst.bytes(), e.bytes()) << s.w << "x" << s.h << " acc " << acc << " r " << r;
      ASSERT_TRUE(dst.guardsIntact());
    }
}

TEST(InterpolateAverage, MembersMatchPlainForm) {
  zt::reseed(42);
  for (const Size& s : kSizes) mct::compareMembers(s.w, s.h, *s.simd, *s.ref);
  // The full-sample entries of 16x16 and 8x8 are the shared block averages.
  EXPECT_EQ(ownzoriInterpolateAverage16x16_8u_C1IR[0], &ownzoriAverage16x16_8u_C1IR);
  // Entries 0 and 1 are both full-sample and differ just in rounding, which has nothing to act on
  // there. Comparing addresses, not results, means that a separate but equivalent routine in these
  // places would fail the test.
  EXPECT_EQ(ownzoriInterpolateAverage8x8_8u_C1IR[1], &ownzoriAverage8x8_8u_C1IR);
}

// Nothing is compared here: an access outside either area hits a protected page and ends the test.
// The destination is paged too, because these kernels both read and write it.
TEST(InterpolateAverage, ReadsExactlyItsArea) {
  zt::reseed(43);
  for (const Size& s : kSizes)
    for (int e = 0; e < 8; ++e)
      for (auto side : {zt::GuardPage::Side::After, zt::GuardPage::Side::Before}) {
        const int cols = s.w + mct::accX(e >> 1), rows = s.h + mct::accY(e >> 1);
        // The destination uses the negated step, so source and destination run through memory in
        // opposite directions.
        const int32_t step = side == zt::GuardPage::Side::After ? cols + 2 : -(cols + 9);
        mct::PagedArea src(cols, rows, step, side);
        mct::PagedArea dst(s.w, s.h, -step, side);
        (*s.simd)[e](src.origin(), step, dst.origin(), -step);
      }
}

TEST(InterpolateAverage, NullPointers) {
  std::vector<uint8_t> src(17 * 17, 1), dst(16 * 16, 9);
  zt::Snapshot snap;
  // The source is part of the snapshot as well, so a rejected call must leave both buffers as they
  // were.
  snap.add(dst.data(), dst.size()).add(src.data(), src.size());
  for (const Size& s : kSizes) {
    EXPECT_STATUS_NOTHING_WRITTEN(s.fn(nullptr, 17, nullptr, 16, 1, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(s.fn(nullptr, 17, dst.data(), 16, 1, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(s.fn(src.data(), 17, nullptr, 16, 1, 0), StatusNullPointer, snap);
  }
}

}  // namespace
