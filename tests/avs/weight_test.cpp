/*
 * Tests AVS weighted prediction, which scales each sample, rounds, adds an offset and clamps to 8
 * bits. The function weighted is the reference for random sizes, strides and alignments and for a
 * source that ends at a protected page; hand-worked cases cover rounding, clamping and in-place
 * use. The last test requires refused calls to leave the destination alone.
 */
#include <gtest/gtest.h>

#include "avs/weight.h"
#include "support/test_support.h"
#include "zorvc/avs.h"

using namespace zorvc;

namespace {

// Scale 32 leaves a sample unchanged. The offset is added after the shift, so it is in whole
// sample units, and the clamp comes last: 200 with scale 32 and offset -128 gives 72.
int weighted(int s, int scale, int offset) { return std::clamp(((s * scale + 16) >> 5) + offset, 0, 255); }

TEST(AvsWeight, FormulaOverSizesStridesAlignments) {
  zt::reseed(71);
  // Width 8 appears with multiples of 8 rows, width 16 with multiples of 4; 8 by 4 and 8 by 12 are
  // refused below.
  const std::pair<int, int> sizes[] = {{8, 8}, {8, 16}, {8, 24}, {16, 4}, {16, 8}, {16, 12}, {16, 16}};
  for (int iter = 0; iter < 2000; ++iter) {
    const auto [w, h] = sizes[iter % 7];
    const int mis = zt::kMisalignments[iter % 16];
    const int step = w + int(zt::randInt(0, 17));
    const int scale = int(zt::randInt(0, 4) ? zt::randInt(0, 255) : zt::randInt(-256, 255));
    const int offset = int(zt::randInt(0, 4) ? zt::randInt(-128, 127) : zt::randInt(-32768, 32767));
    // mis and 15 - mis can't be equal, so source and destination are misaligned differently.
    zt::Guarded<uint8_t> src{size_t(step * h), size_t(mis)}, dst{size_t(step * h), size_t(15 - mis)};
    zt::fillRandom(src.data(), src.size(), 0, 255);
    std::vector<uint8_t> before(dst.data(), dst.data() + dst.size());
    ASSERT_EQ(zoriWeightPrediction_AVS_8u_C1R(src.data(), step, dst.data(), step, scale, offset, w, h), StatusOk);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < step; ++x) {
        const int i = y * step + x;
        ASSERT_EQ(dst[i], x < w ? weighted(src[i], scale, offset) : before[i]) << iter;
      }
    ASSERT_TRUE(dst.guardsIntact());
  }
}

// The source ends at a protected page after its last sample.
TEST(AvsWeight, ReadsOnlyTheBlock) {
  for (auto [w, h] : {std::pair{8, 8}, std::pair{16, 4}, std::pair{16, 16}}) {
    zt::GuardPage page(size_t(w) * h);
    zt::fillRandom(page.data(), page.size(), 0, 255);
    std::vector<uint8_t> dst(size_t(w) * h);
    ASSERT_EQ(zoriWeightPrediction_AVS_8u_C1R(page.data(), w, dst.data(), w, 40, 3, w, h), StatusOk);
    for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(dst[i], weighted(page.data()[i], 40, 3));
  }
}

TEST(AvsWeight, HandWorkedAndWideValues) {
  struct Case {
    int s, scale, offset, out;
  };
  const Case cases[] = {{77, 32, 0, 77},  {9, 0, 100, 100}, {9, 0, -5, 0},     {255, 255, 0, 255},
                        {1, 16, 0, 1},    {1, 15, 0, 0},    {200, 32, -128, 72}, {100, 32, -128, 0},
                        // beyond the exact range: scale 512 + 32 counts as 32, offset 65536 + 3 as 3
                        {50, 544, 65539, 53}};
  for (const Case& c : cases) {
    uint8_t src[16 * 4], dst[16 * 4];
    std::memset(src, c.s, sizeof src);
    ASSERT_EQ(zoriWeightPrediction_AVS_8u_C1R(src, 16, dst, 16, c.scale, c.offset, 16, 4), StatusOk);
    EXPECT_EQ(dst[37], c.out) << c.s << " " << c.scale << " " << c.offset;
    // In place gives the same.
    ASSERT_EQ(zoriWeightPrediction_AVS_8u_C1R(src, 16, src, 16, c.scale, c.offset, 16, 4), StatusOk);
    EXPECT_EQ(std::memcmp(src, dst, sizeof src), 0);
  }
}

TEST(AvsWeight, ChecksInOrderWriteNothing) {
  uint8_t src[16 * 24] = {}, dst[16 * 24] = {};
  zt::Snapshot snap;
  snap.add(dst, sizeof dst);
  // The size 3 by 3 is wrong too, which shows that pointers are checked first.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriWeightPrediction_AVS_8u_C1R(nullptr, 16, nullptr, 16, 32, 0, 3, 3), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriWeightPrediction_AVS_8u_C1R(src, 16, nullptr, 16, 32, 0, 3, 3), StatusNullPointer, snap);
  const std::pair<int, int> bad[] = {{8, 4}, {8, 12}, {4, 8}, {12, 8}, {0, 8}, {24, 8}, {16, 0}, {16, -4}, {8, -8}};
  for (auto [w, h] : bad)
    EXPECT_STATUS_NOTHING_WRITTEN(zoriWeightPrediction_AVS_8u_C1R(src, 16, dst, 16, 32, 0, w, h), StatusBadSize, snap);
}

}  // namespace
