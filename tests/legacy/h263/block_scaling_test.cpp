/*
 * Tests the H.263 2:1 halving and doubling of coefficient blocks and the step that averages a
 * backward prediction into an existing block. Small cases fix the rounding by hand; random blocks
 * then go through an optimised routine and its ref:: counterpart, and the whole buffers are
 * compared. For the backward prediction there is one more link, as the ref:: routines are
 * themselves held to the formula in backward(). The last test passes several bad arguments at once
 * to show which check answers first.
 */
#include <vector>

#include "legacy/h263/block_scaling.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

using namespace zorvc::h263;

TEST(H263BlockScaling, HalvingHandWorked) {
  // Steps are in bytes while the buffers hold int16_t, so step 32 is a row of 16 entries and
  // src[16] lies just below src[0]. The four samples give (10 + 2) / 4 = 3 and (-10 + 2) / 4 = -2:
  // the rounding term stays +2 for negative sums and the division truncates toward zero.
  std::vector<int16_t> src(256, 0), dst(64, 99);
  const int16_t g[2][4] = {{1, 2, 3, 4}, {-1, -2, -3, -4}};
  for (int k = 0; k < 2; ++k) {
    src[0] = g[k][0], src[1] = g[k][1], src[16] = g[k][2], src[17] = g[k][3];
    ASSERT_EQ(zoriDownsampleFour16x16_H263_16s_C1R(src.data(), 32, dst.data(), 16), StatusOk);
    EXPECT_EQ(dst[0], k == 0 ? 3 : -2);
    EXPECT_EQ(dst[1], 0);
  }
}

TEST(H263BlockScaling, DoublingHandWorked) {
  std::vector<int16_t> src(64, 100), dst(256, 0);
  ASSERT_EQ(zoriUpsampleFour8x8_H263_16s_C1R(src.data(), 16, dst.data(), 32), StatusOk);
  for (int16_t v : dst) ASSERT_EQ(v, 100);
  for (int sign : {1, -1}) {
    std::fill(src.begin(), src.end(), 0);
    // A single nonzero corner isolates the weights: the corner itself is copied, its neighbours
    // along the edges take 3/4 of it and the diagonal one 9/16.
    src[0] = int16_t(16 * sign);
    ASSERT_EQ(zoriUpsampleFour8x8_H263_16s_C1R(src.data(), 16, dst.data(), 32), StatusOk);
    EXPECT_EQ(dst[0], 16 * sign);
    EXPECT_EQ(dst[1], sign > 0 ? 12 : -11);   // (3 * 16 + 2) / 4, (-48 + 2) / 4
    EXPECT_EQ(dst[16], sign > 0 ? 12 : -11);
    EXPECT_EQ(dst[17], sign > 0 ? 9 : -8);    // (144 + 8) / 16, (-144 + 8) / 16
  }
  // Negative corners are copied, not rounded.
  std::fill(src.begin(), src.end(), -1);
  ASSERT_EQ(zoriUpsampleFour8x8_H263_16s_C1R(src.data(), 16, dst.data(), 32), StatusOk);
  EXPECT_EQ(dst[0], -1);
  EXPECT_EQ(dst[255], -1);
  EXPECT_EQ(dst[17], 0);  // (-16 + 8) / 16 truncates to 0
  // Saturation of extreme values.
  std::fill(src.begin(), src.end(), 32767);
  // The weighted sum behind dst[17] reaches 16 * 32767, far outside 16 bits, so a narrow
  // intermediate would wrap here.
  ASSERT_EQ(zoriUpsampleFour8x8_H263_16s_C1R(src.data(), 16, dst.data(), 32), StatusOk);
  EXPECT_EQ(dst[17], 32767);
}

TEST(H263BlockScaling, SimdMatchesReference) {
  zt::reseed(116);
  for (int misalign : {0, 2, 4, 6, 8, 10, 14})
    for (int extra : {0, 2, 6, 32})
      for (int trial = 0; trial < 20; ++trial) {
        // Every third trial spans the full int16_t range; the subtraction in the fill below then
        // lowers the bound by one more, to -32768.
        const int64_t lim = trial % 3 == 0 ? 32767 : 3000;
        const int stepS = 32 + extra, stepD = 32 + extra;
        zt::Guarded<int16_t> src{size_t(stepS / 2) * 16, size_t(misalign)};
        zt::fillRandom(src.data(), src.size(), -lim - (lim == 32767), lim);
        zt::Guarded<int16_t> a{size_t(stepD / 2) * 16, size_t(misalign)}, b{size_t(stepD / 2) * 16, size_t(misalign)};
        // Equal fills make the gaps between rows comparable: with extra > 0, a write into the
        // padding by only one of the routines shows up as a difference.
        a.fill(7), b.fill(7);
        ownzoriDownsampleFour16x16_16s(src.data(), stepS, a.data(), stepD);
        ref::ownzoriDownsampleFour16x16_16s(src.data(), stepS, b.data(), stepD);
        ASSERT_TRUE(std::equal(a.data(), a.data() + a.size(), b.data()));
        ownzoriUpsampleFour8x8_16s(src.data(), stepS, a.data(), stepD);
        ref::ownzoriUpsampleFour8x8_16s(src.data(), stepS, b.data(), stepD);
        ASSERT_TRUE(std::equal(a.data(), a.data() + a.size(), b.data())) << misalign << " " << extra;
        ASSERT_TRUE(a.guardsIntact());
      }
}

// The backward prediction and the averaging written plainly.
int backward(const uint8_t* s, int step, int y, int x, int acc) {
  // All four samples are read before the switch, so the source needs one more column and row than
  // the block even for acc 0. Bit 0 of acc selects the horizontal half-sample position and bit 1
  // the vertical one; halves round up.
  const int p = s[y * step + x], h = s[y * step + x + 1], v = s[(y + 1) * step + x], d = s[(y + 1) * step + x + 1];
  switch (acc) {
    case 0: return p;
    case 1: return (p + h + 1) / 2;
    case 2: return (p + v + 1) / 2;
    default: return (p + h + v + d + 2) / 4;
  }
}

TEST(H263BackPredPB, HandWorkedAndFormula) {
  // For acc 0, (101 + 100) / 2 drops its half and gives 100. For acc 1 the prediction is first
  // rounded up, (100 + 101 + 1) / 2 = 101, so the average stays 101.
  uint8_t s[4] = {100, 101, 0, 0}, d[1] = {101};
  ASSERT_EQ(zoriAddBackPredPB_H263_8u_C1R(s, 2, 1, 1, d, 1, 0), StatusOk);
  EXPECT_EQ(d[0], 100);
  d[0] = 101;
  ASSERT_EQ(zoriAddBackPredPB_H263_8u_C1R(s, 2, 1, 1, d, 1, 1), StatusOk);
  EXPECT_EQ(d[0], 101);

  zt::reseed(1161);
  for (int acc = 0; acc < 4; ++acc)
    for (int w = 1; w <= 21; ++w)
      for (int h : {1, 3, 8}) {
        const int misalign = int(zt::randInt(0, 15));
        // A source row is at least w + 1 samples wide, and the plane has h + 1 rows, because
        // half-sample positions use the next column and row.
        const int sstep = w + 1 + int(zt::randInt(0, 3)), dstep = w + int(zt::randInt(0, 3));
        zt::GuardedPlane<uint8_t> src(sstep, h + 1, sstep);  // over-reads fault
        zt::fillRandom(src.data(), size_t(sstep) * (h + 1), 0, 255);
        zt::Guarded<uint8_t> dst{size_t(dstep) * h, size_t(misalign)}, plain{size_t(dstep) * h, size_t(misalign)};
        zt::fillRandom(dst.data(), dst.size(), 0, 255);
        // The destination is an input as well as the output, so both routines must start from the
        // same bytes.
        std::copy(dst.data(), dst.data() + dst.size(), plain.data());
        ASSERT_EQ(zoriAddBackPredPB_H263_8u_C1R(src.data(), sstep, w, h, dst.data(), dstep, acc), StatusOk);
        ref::kAddBackPredPB[acc](src.data(), sstep, w, h, plain.data(), dstep);
        ASSERT_TRUE(std::equal(dst.data(), dst.data() + dst.size(), plain.data()));
        ASSERT_TRUE(dst.guardsIntact());
      }
}

TEST(H263BackPredPB, ReferenceIsTheFormula) {
  zt::reseed(1162);
  std::vector<uint8_t> s = zt::randomVector<uint8_t>(11 * 6, 0, 255);
  for (int acc = 0; acc < 4; ++acc) {
    std::vector<uint8_t> d = zt::randomVector<uint8_t>(10 * 5, 0, 255), d0 = d;
    ref::kAddBackPredPB[acc](s.data(), 11, 10, 5, d.data(), 10);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(d[size_t(y * 10 + x)], (d0[size_t(y * 10 + x)] + backward(s.data(), 11, y, x, acc)) / 2);
  }
}

TEST(H263BlockScaling, ChecksInOrderNothingWritten) {
  std::vector<int16_t> s(256, 1), d(256, 5);
  std::vector<uint8_t> s8(64, 1), d8(64, 5);
  zt::Snapshot snap;
  snap.add(d.data(), d.size() * 2).add(d8.data(), d8.size());
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDownsampleFour16x16_H263_16s_C1R(nullptr, 32, d.data(), 16), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDownsampleFour16x16_H263_16s_C1R(s.data(), 32, nullptr, 16), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriUpsampleFour8x8_H263_16s_C1R(nullptr, 16, d.data(), 32), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriUpsampleFour8x8_H263_16s_C1R(s.data(), 16, nullptr, 32), StatusNullPointer, snap);
  // Pointer, size and acc 9 are all bad here and null is reported; in the next pair the size is
  // reported ahead of acc, and a bad acc shows only when the rest is valid.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriAddBackPredPB_H263_8u_C1R(nullptr, 8, 0, 0, d8.data(), 8, 9), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriAddBackPredPB_H263_8u_C1R(s8.data(), 8, 0, 0, nullptr, 8, 9), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriAddBackPredPB_H263_8u_C1R(s8.data(), 8, 0, 4, d8.data(), 8, 9), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriAddBackPredPB_H263_8u_C1R(s8.data(), 8, 4, -1, d8.data(), 8, 9), StatusBadSize, snap);
  for (int acc : {4, -1, 100})
    EXPECT_STATUS_NOTHING_WRITTEN(zoriAddBackPredPB_H263_8u_C1R(s8.data(), 8, 4, 4, d8.data(), 8, acc),
                                  StatusUnknownModeWarning, snap);
}

}  // namespace
