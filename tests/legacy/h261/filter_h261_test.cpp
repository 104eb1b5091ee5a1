/*
 * Checks the H.261 8x8 smoothing filter against a direct weighted sum that is slow but easy to
 * verify. The exported function and the reference routine must both agree with it over several
 * strides and misalignments, and the bytes between rows must stay as they were. A second test
 * covers filtering in place, flat input and null pointers.
 */
#include <cstring>
#include <vector>

#include "legacy/h261/filter_h261.h"
#include "support/test_support.h"
#include "zorvc/legacy_h263coef.h"

namespace {

// The separable filter written as the standard gives it: 1/4, 1/2, 1/4 taps,
// the taps outside the block dropped and the centre weight taking their
// share, each direction rounded once at the end.
uint8_t expected(const uint8_t* s, int step, int r, int c) {
  auto w = [](int i, int j) { return i == j ? 2 : (i - j == 1 || j - i == 1) ? 1 : 0; };
  auto weights = [&](int centre, int* out) {
    for (int i = 0; i < 8; ++i) out[i] = 0;
    // The weights in each direction add up to 4, so an edge position puts all 4 on itself and is
    // not smoothed that way.
    if (centre == 0 || centre == 7) out[centre] = 4;
    else
      for (int i = 0; i < 8; ++i) out[i] = w(i, centre);
  };
  int wr[8], wc[8];
  weights(r, wr);
  weights(c, wc);
  int sum = 0;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) sum += wr[i] * wc[j] * s[i * step + j];
  // The two directions multiply to a total weight of 16, so adding 8 before the shift rounds to
  // nearest. All 255 gives 4088 >> 4 = 255, with no overflow.
  return uint8_t((sum + 8) >> 4);
}

TEST(H261Filter, ExportFollowsTheFilterAtEveryStrideAndAlignment) {
  zt::reseed(40);
  for (int misalign : zt::kMisalignments)
    for (int step : {8, 9, 16, 33}) {
      zt::Guarded<uint8_t> src{size_t(step * 8), size_t(misalign)}, dst{size_t(step * 8), size_t(15 - misalign)},
          refDst{size_t(step * 8)};
      zt::fillRandom(src.data(), src.size(), 0, 255);
      if (misalign == 3) std::memset(src.data(), 255, src.size());
      // Starting the output as a copy of the source lets the check between rows compare against
      // src.
      std::memcpy(dst.data(), src.data(), src.size());
      std::memcpy(refDst.data(), src.data(), src.size());
      ASSERT_EQ(zoriFilter8x8_H261_8u_C1R(src.data(), step, dst.data(), step), StatusOk);
      zorvc::h261::ref::filter8x8(src.data(), step, refDst.data(), step);
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
          ASSERT_EQ(dst[r * step + c], expected(src.data(), step, r, c)) << r << " " << c;
          ASSERT_EQ(refDst[r * step + c], dst[r * step + c]);
        }
      for (int r = 0; r < 8; ++r)  // bytes between the rows stay
        for (int c = 8; c < step; ++c) ASSERT_EQ(dst[r * step + c], src[r * step + c]);
      EXPECT_TRUE(dst.guardsIntact());
    }
}

TEST(H261Filter, InPlaceConstantAndChecks) {
  uint8_t b[64];
  std::memset(b, 77, sizeof b);
  EXPECT_EQ(zoriFilter8x8_H261_8u_C1R(b, 8, b, 8), StatusOk);
  for (uint8_t v : b) EXPECT_EQ(v, 77);
  zt::reseed(41);
  uint8_t s[64], copy[64], out[64];
  zt::fillRandom(s, 64, 0, 255);
  std::memcpy(copy, s, 64);
  EXPECT_EQ(zoriFilter8x8_H261_8u_C1R(s, 8, out, 8), StatusOk);
  // Source and destination are the same here, so rows already written must not feed into later
  // ones.
  EXPECT_EQ(zoriFilter8x8_H261_8u_C1R(copy, 8, copy, 8), StatusOk);
  EXPECT_EQ(std::memcmp(copy, out, 64), 0);
  // A corner is an edge both ways, with weight 4 * 4 = 16 on itself, so it comes through
  // unchanged.
  EXPECT_EQ(out[0], s[0]);
  EXPECT_EQ(out[63], s[63]);
  zt::Snapshot snap;
  snap.add(out, 64);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilter8x8_H261_8u_C1R(nullptr, 8, out, 8), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilter8x8_H261_8u_C1R(s, 8, nullptr, 8), StatusNullPointer, snap);
}

}  // namespace
