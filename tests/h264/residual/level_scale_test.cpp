// Level-scale generation: exact quotients for every weight, the 8x8 class
// map, checks.
#include <vector>

#include "support/test_support.h"
#include "zorvc/h264_residual.h"

namespace {

// The columns follow the index class4 returns: 0 for even row and even column, 1 for both odd, 2
// for the rest. For m = 0 that gives 10 at position 0, 16 at position 5 and 13 at position 1.
constexpr int kNorm4[6][3] = {{10, 16, 13}, {11, 18, 14}, {13, 20, 16}, {14, 23, 18}, {16, 25, 20}, {18, 29, 23}};
constexpr int kMf4[6][3] = {{13107, 5243, 8066}, {11916, 4660, 7490}, {10082, 4194, 6554},
                            {9362, 3647, 5825},  {8192, 3355, 5243},  {7282, 2893, 4559}};
// The 8x8 factors as full matrices of m = 0 (rows of the standard's
// pattern), scaled to other m by their class.
constexpr int kNorm8[6][6] = {{20, 18, 32, 19, 25, 24}, {22, 19, 35, 21, 28, 26}, {26, 23, 42, 24, 33, 31},
                              {28, 25, 45, 26, 35, 33}, {32, 28, 51, 30, 40, 38}, {36, 32, 58, 34, 46, 43}};
// The columns share their class order with kNorm8, so one kClass8 lookup serves both tables. The
// largest entry, 20972, still fits int16, which matters at weight 1, where the quotient is the
// factor itself.
constexpr int kMf8[6][6] = {{13107, 11428, 20972, 12222, 16777, 15481}, {11916, 10826, 19174, 11058, 14980, 14290},
                            {10082, 8943, 15978, 9675, 12710, 11985},   {9362, 8228, 14913, 8931, 11984, 11259},
                            {8192, 7346, 13159, 7740, 10486, 9777},     {7282, 6428, 11570, 6830, 9118, 8640}};
// Class of each 8x8 position, as laid out in the standard's table.
constexpr int kClass8[8][8] = {{0, 3, 4, 3, 0, 3, 4, 3}, {3, 1, 5, 1, 3, 1, 5, 1}, {4, 5, 2, 5, 4, 5, 2, 5},
                               {3, 1, 5, 1, 3, 1, 5, 1}, {0, 3, 4, 3, 0, 3, 4, 3}, {3, 1, 5, 1, 3, 1, 5, 1},
                               {4, 5, 2, 5, 4, 5, 2, 5}, {3, 1, 5, 1, 3, 1, 5, 1}};

// Takes a raster position and looks only at the parity of row p / 4 and column p % 4. Position 5
// is row 1, column 1, hence class 1; position 4 is row 1, column 0, hence class 2.
int class4(int p) { return (p / 4 % 2 == 0 && p % 2 == 0) ? 0 : ((p / 4 % 2 == 1 && p % 2 == 1) ? 1 : 2); }

// All 16 or 64 weights are equal within a pass, so a wrong value points at the class of a
// position. The largest products are 255 * 29 = 7395 and 255 * 58 = 14790, both inside int16.
TEST(LevelScale, EveryWeightGivesExactScales) {
  for (uint32_t m = 0; m < 6; ++m)
    for (int w = 0; w < 256; ++w) {
      uint8_t w4[16], w8[64];
      std::fill(w4, w4 + 16, uint8_t(w));
      std::fill(w8, w8 + 64, uint8_t(w));
      int16_t ls4[16], qs4[16], ls8[64], qs8[64];
      ASSERT_EQ(zoriGenScaleLevel4x4_H264_8u16s_C1(w4, ls4, qs4, m), StatusOk);
      ASSERT_EQ(zoriGenScaleLevel8x8_H264_8u16s_D2(w8, 8, ls8, qs8, m), StatusOk);
      for (int p = 0; p < 16; ++p) {
        ASSERT_EQ(ls4[p], w * kNorm4[m][class4(p)]);
        // Weight 0 is accepted and has to give quantiser scale 0 instead of a division. Other
        // weights truncate: 13107 / 16 = 819.19 gives 819.
        ASSERT_EQ(qs4[p], w ? kMf4[m][class4(p)] / w : 0) << "w " << w;
      }
      for (int p = 0; p < 64; ++p) {
        const int c = kClass8[p / 8][p % 8];
        ASSERT_EQ(ls8[p], w * kNorm8[m][c]);
        ASSERT_EQ(qs8[p], w ? kMf8[m][c] / w : 0) << "w " << w;
      }
    }
  // Flat weights, m 0: 160, 208, ... and 819, 327, 504.
  uint8_t flat[16];
  std::fill(flat, flat + 16, uint8_t(16));
  int16_t ls[16], qs[16];
  zoriGenScaleLevel4x4_H264_8u16s_C1(flat, ls, qs, 0);
  EXPECT_EQ(ls[0], 160);
  EXPECT_EQ(ls[1], 208);
  EXPECT_EQ(ls[5], 256);
  EXPECT_EQ(qs[0], 819);
  EXPECT_EQ(qs[5], 327);
  EXPECT_EQ(qs[1], 504);
}

TEST(LevelScale, RandomMatricesAndNegativeStep) {
  zt::reseed(20);
  for (int iter = 0; iter < 200; ++iter) {
    const uint32_t m = uint32_t(zt::randInt(0, 5));
    const int32_t step = int32_t(zt::randInt(8, 24)) * (zt::randInt(0, 1) ? 1 : -1);
    std::vector<uint8_t> buf(8 * 24 + 8);
    zt::fillRandom(buf.data(), buf.size(), 1, 255);
    // A negative step starts at the last of eight rows 24 bytes apart, so row 7 begins at 168 - 7
    // * 24 = 0 at the lowest. With either sign the highest byte used is 175, inside the 200
    // allocated.
    const uint8_t* w = buf.data() + (step < 0 ? 7 * 24 : 0);
    zt::Guarded<int16_t> ls(64), qs(64);
    ASSERT_EQ(zoriGenScaleLevel8x8_H264_8u16s_D2(w, step, ls.data(), qs.data(), m), StatusOk);
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) {
        // The cast keeps the row offset signed. The weights follow the step while the outputs are
        // packed eight to a row. Weights start at 1 here, so the divisions below need no zero
        // case.
        const int wt = w[ptrdiff_t(step) * i + j], c = kClass8[i][j];
        ASSERT_EQ(ls[8 * i + j], wt * kNorm8[m][c]);
        ASSERT_EQ(qs[8 * i + j], kMf8[m][c] / wt);
      }
    EXPECT_TRUE(ls.guardsIntact() && qs.guardsIntact());
    uint8_t w4[16];
    zt::fillRandom(w4, 16, 1, 255);
    zt::Guarded<int16_t> l4(16), q4(16);
    ASSERT_EQ(zoriGenScaleLevel4x4_H264_8u16s_C1(w4, l4.data(), q4.data(), m), StatusOk);
    for (int p = 0; p < 16; ++p) {
      ASSERT_EQ(l4[p], w4[p] * kNorm4[m][class4(p)]);
      ASSERT_EQ(q4[p], kMf4[m][class4(p)] / w4[p]);
    }
    EXPECT_TRUE(l4.guardsIntact() && q4.guardsIntact());
  }
}

TEST(LevelScale, ChecksInOrderAndNothingWritten) {
  uint8_t w[64] = {};
  int16_t ls[64] = {}, qs[64] = {};
  zt::Snapshot s;
  s.add(ls, sizeof ls).add(qs, sizeof qs);
  // m = 6 is also out of range in the calls with null pointers, so the status shows that pointers
  // are tested before m.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriGenScaleLevel4x4_H264_8u16s_C1(nullptr, nullptr, nullptr, 6), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriGenScaleLevel4x4_H264_8u16s_C1(w, nullptr, qs, 6), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriGenScaleLevel4x4_H264_8u16s_C1(w, ls, nullptr, 6), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriGenScaleLevel4x4_H264_8u16s_C1(w, ls, qs, 6), StatusOutOfRange, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriGenScaleLevel8x8_H264_8u16s_D2(nullptr, 8, ls, qs, 6), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriGenScaleLevel8x8_H264_8u16s_D2(w, 8, ls, nullptr, 6), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriGenScaleLevel8x8_H264_8u16s_D2(w, 8, ls, qs, 6), StatusBadQuantiser, s);
  // The largest unsigned value would pass a signed upper-bound test as -1. Note that the 8x8
  // export reports a bad m with a different status than the 4x4 one.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriGenScaleLevel8x8_H264_8u16s_D2(w, 8, ls, qs, uint32_t(-1)), StatusBadQuantiser, s);
}

}  // namespace
