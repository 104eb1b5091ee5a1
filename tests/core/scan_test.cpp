/*
 * Checks the 8x8 coefficient scan in both directions against hand-built orders, a reference kernel
 * and guarded memory. The tables are first shown to be permutations, and later tests use them to
 * work out expected positions. The forward call takes a count of non-zero values to carry over,
 * while the inverse takes the index of the last scanned value, so a full block is 64 for one and
 * 63 for the other. The random tests reseed the generator at their start, so their data does not
 * depend on which tests ran before.
 */
#include <algorithm>

#include "block_arith_fixture.h"
#include "core/scan.h"
#include "core/scan_tables.h"
#include "zorvc/core_blocks.h"

namespace {

TEST(Scan, TablesArePermutationsAndZigzagIsTheDiagonalWalk) {
  // Zigzag built by walking the anti-diagonals, alternating direction.
  std::vector<int> zz;
  // Fifteen diagonals cover the block; from d = 8 on, some pairs fall outside it and the range
  // test below drops them.
  for (int d = 0; d < 15; ++d)
    for (int i = 0; i <= d; ++i) {
      // Even diagonals run upwards and odd ones downwards: d = 1 gives rasters 1, 8 and d = 2
      // gives 16, 9, 2.
      const int r = (d % 2 == 0) ? d - i : i, c = d - r;
      if (r < 8 && c < 8) zz.push_back(8 * r + c);
    }
  EXPECT_TRUE(std::equal(zz.begin(), zz.end(), zorvc::ZigzagScanTable));
  for (const uint8_t* t : zorvc::ScanTables) {
    std::vector<int> v(t, t + 64);
    std::sort(v.begin(), v.end());
    for (int i = 0; i < 64; ++i) EXPECT_EQ(v[i], i);
  }
  const int altV[8] = {0, 8, 16, 24, 1, 9, 2, 10}, altH[8] = {0, 1, 2, 3, 8, 9, 16, 17};
  EXPECT_TRUE(std::equal(altV, altV + 8, zorvc::ScanTables[1]));
  EXPECT_TRUE(std::equal(altH, altH + 8, zorvc::ScanTables[2]));
}

TEST(Scan, HandCases) {
  int16_t src[64] = {}, dst[64];
  // Zigzag starts 0, 1, 8, so the 3 has scan position 1 and the 5 position 2. A count of 1 stops
  // after the 3, and zeros must replace the 99 fill behind it.
  src[8] = 5;
  src[1] = 3;
  std::fill(dst, dst + 64, 99);
  ASSERT_EQ(zoriScanFwd_16s_C1(src, dst, 1, 0), StatusOk);
  for (int k = 0; k < 64; ++k) EXPECT_EQ(dst[k], k == 1 ? 3 : 0) << k;  // raster 8 is the second non-zero
  ASSERT_EQ(zoriScanFwd_16s_C1(src, dst, 2, 0), StatusOk);
  EXPECT_EQ(dst[2], 5);

  // Raster 30 becomes 0, which leaves 63 non-zeros: a count of 64 is never reached and the whole
  // block is carried over.
  for (int i = 0; i < 64; ++i) src[i] = int16_t(i * 3 - 90);
  ASSERT_EQ(zoriScanFwd_16s_C1(src, dst, 64, 7), StatusOk);  // any other selector: zigzag
  for (int k = 0; k < 64; ++k) EXPECT_EQ(dst[k], src[zorvc::ZigzagScanTable[k]]);
  ASSERT_EQ(zoriScanFwd_16s_C1(src, dst, 64, 1), StatusOk);
  EXPECT_EQ(dst[1], src[8]);  // alternate-vertical goes down first
  ASSERT_EQ(zoriScanFwd_16s_C1(src, dst, 64, 2), StatusOk);
  EXPECT_EQ(dst[4], src[8]);

  std::fill(dst, dst + 64, 99);
  ASSERT_EQ(zoriScanInv_16s_C1(src, dst, 0, 0), StatusOk);
  EXPECT_EQ(dst[0], src[0]);
  for (int k = 1; k < 64; ++k) EXPECT_EQ(dst[k], 0);
}

TEST(Scan, ForwardThenInverseIsIdentity) {
  zt::reseed(10);
  int16_t src[64], mid[64], back[64];
  for (int kind : {0, 1, 2}) {
    zt::fillRandom(src, 64, -32768, 32767);
    ASSERT_EQ(zoriScanFwd_16s_C1(src, mid, 64, kind), StatusOk);
    ASSERT_EQ(zoriScanInv_16s_C1(mid, back, 63, kind), StatusOk);
    EXPECT_TRUE(std::equal(src, src + 64, back));
  }
}

TEST(Scan, KernelsMatchReference) {
  zt::reseed(11);
  for (int rep = 0; rep < 3000; ++rep) {
    const int kind = int(zt::randInt(0, 2));
    const size_t ms = size_t(zt::randInt(0, 7)) * 2, md = size_t(zt::randInt(0, 7)) * 2;
    zt::Guarded<int16_t> src(64, ms);
    // Sparse blocks with a few extreme values.
    for (int i = 0; i < 64; ++i)
      src[i] = zt::randInt(0, 3) == 0 ? int16_t(zt::randInt(-32768, 32767)) : int16_t(0);
    if (rep % 7 == 0) src[int(zt::randInt(0, 63))] = (rep & 8) ? -32768 : 32767;
    // The count may exceed the non-zeros in a sparse block, so runs end either at the count or at
    // the end of the block.
    const int32_t count = int32_t(zt::randInt(1, 64));
    zt::Guarded<int16_t> dst(64, md), dstRef(64, md);
    zorvc::ownzoriScanFwd_16s(src.data(), dst.data(), count, kind);
    zorvc::ref::ownzoriScanFwd_16s(src.data(), dstRef.data(), count, kind);
    ASSERT_TRUE(std::equal(dst.data(), dst.data() + 64, dstRef.data())) << "fwd count " << count;
    EXPECT_TRUE(dst.guardsIntact());
    const int32_t last = int32_t(zt::randInt(0, 63));
    zorvc::ownzoriScanInv_16s(src.data(), dst.data(), last, kind);
    zorvc::ref::ownzoriScanInv_16s(src.data(), dstRef.data(), last, kind);
    ASSERT_TRUE(std::equal(dst.data(), dst.data() + 64, dstRef.data())) << "inv last " << last;
    EXPECT_TRUE(dst.guardsIntact());
  }
}

TEST(Scan, InverseReadsNothingBeyondLastIndex) {
  for (int last : {0, 1, 6, 7, 8, 15, 16, 30, 62, 63}) {
    zt::GuardPage page(sizeof(int16_t) * (last + 1));
    int16_t* src = page.as<int16_t>();
    // Values start at 1, so a transferred value cannot be mistaken for a cleared one.
    for (int k = 0; k <= last; ++k) src[k] = int16_t(k + 1);
    int16_t dst[64];
    ASSERT_EQ(zoriScanInv_16s_C1(src, dst, last, 2), StatusOk);
    for (int k = 0; k < 64; ++k) {
      // Inverts the table: raster 8 sits at position 4 of table 2, so dst[8] must be 5 once last
      // reaches 4, and 0 before.
      const int pos = int(std::find(zorvc::ScanTables[2], zorvc::ScanTables[2] + 64, k) - zorvc::ScanTables[2]);
      EXPECT_EQ(dst[k], pos <= last ? pos + 1 : 0);
    }
  }
}

TEST(Scan, ChecksInOrderAndNothingWritten) {
  int16_t src[64] = {}, dst[64];
  std::fill(dst, dst + 64, 5);
  zt::Snapshot snap;
  snap.add(dst, sizeof dst);
  // The count of 0 is wrong too; the null pointer must win.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriScanFwd_16s_C1(nullptr, dst, 0, 0), StatusNullPointer, snap);
  EXPECT_EQ(zoriScanFwd_16s_C1(src, nullptr, 0, 0), StatusNullPointer);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriScanFwd_16s_C1(src, dst, 0, 0), StatusOutOfRange, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriScanFwd_16s_C1(src, dst, 65, 0), StatusOutOfRange, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriScanInv_16s_C1(nullptr, dst, -1, 0), StatusNullPointer, snap);
  EXPECT_EQ(zoriScanInv_16s_C1(src, nullptr, 64, 0), StatusNullPointer);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriScanInv_16s_C1(src, dst, 64, 0), StatusOutOfRange, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriScanInv_16s_C1(src, dst, -1, 0), StatusOutOfRange, snap);
  EXPECT_EQ(zoriScanFwd_16s_C1(src, dst, 1, 0), StatusOk);
  EXPECT_EQ(zoriScanInv_16s_C1(src, dst, 63, 0), StatusOk);
}

}  // namespace
