/*
 * Checks bit reading from a byte stream and the tables that order the 64 coefficients of a block.
 * The reader is compared with a bit-by-bit model over random reads from each start offset, and the
 * position it reports is checked after every read. The scan tables are first shown to be
 * permutations, then used by address as the expected results of the selection rules.
 */
#include <algorithm>
#include <vector>

#include "legacy/byte_cursor.h"
#include "legacy/scans.h"
#include "support/test_support.h"

namespace {

using namespace zorvc;

// Reading from (p, k) returns the stream bits from bit k of byte p on and
// leaves the cursor after them, whatever pieces the reads come in.
TEST(ByteReader, BitsAndPositionFromEveryOffset) {
  zt::reseed(1);
  std::vector<uint8_t> data = zt::randomVector<uint8_t>(16, 0, 255);
  auto bit = [&](size_t i) { return (data[i / 8] >> (7 - i % 8)) & 1u; };
  for (int k = 0; k < 8; ++k) {
    for (int trial = 0; trial < 50; ++trial) {
      ByteReader r(data.data(), k);
      size_t pos = size_t(k);
      // Stopping at bit 64 keeps the reads inside the 16 bytes: the last one starts at bit 63 at
      // the latest and ends by bit 87.
      while (pos < 8 * 8) {
        const int n = int(zt::randInt(1, 24));
        uint32_t want = 0;
        for (int i = 0; i < n; ++i) want = (want << 1) | bit(pos + size_t(i));
        ASSERT_EQ(r.read(n), want);
        pos += size_t(n);
        uint8_t* p = nullptr;
        int32_t off = -1;
        r.position(&p, &off);
        EXPECT_EQ(p, data.data() + pos / 8);
        EXPECT_EQ(off, int32_t(pos % 8));
      }
    }
  }
}

TEST(ByteReader, CursorChecks) {
  uint8_t byte = 0;
  uint8_t* p = &byte;
  uint8_t* none = nullptr;
  for (int32_t k : {0, 7}) EXPECT_EQ(checkByteCursor(&p, &k), StatusOk);
  for (int32_t k : {8, -1, 1000}) EXPECT_EQ(checkByteCursor(&p, &k), StatusBadBitOffset);
  // Offset 9 is bad as well, so the expected null status shows that the pointer is tested before
  // the offset.
  int32_t k = 9;
  EXPECT_EQ(checkByteCursor(&none, &k), StatusNullPointer);
}

TEST(Scans, TablesArePermutationsWithKnownStarts) {
  const std::vector<std::vector<int>> starts = {{0, 1, 8, 16, 9, 2, 3, 10}, {0, 8, 16, 24, 1, 9, 2, 10},
                                                {0, 1, 2, 3, 8, 9, 16, 17}};
  const uint8_t* tables[] = {ZigzagScanTable, AlternateVerticalScanTable, AlternateHorizontalScanTable,
                             RasterScanTable};
  for (int t = 0; t < 4; ++t) {
    std::vector<int> v(tables[t], tables[t] + 64);
    if (t < 3) {
      EXPECT_TRUE(std::equal(starts[size_t(t)].begin(), starts[size_t(t)].end(), v.begin())) << t;
    }
    // Once sorted, a permutation of 0..63 equals its own index, so a repeated or lost entry shows
    // up.
    std::sort(v.begin(), v.end());
    for (int i = 0; i < 64; ++i) ASSERT_EQ(v[size_t(i)], i) << t;
  }
  for (int i = 0; i < 64; ++i) EXPECT_EQ(RasterScanTable[i], i);
}

TEST(Scans, SelectionRules) {
  const uint8_t *zz = ZigzagScanTable, *av = AlternateVerticalScanTable, *ah = AlternateHorizontalScanTable,
                *ra = RasterScanTable;
  struct Case {
    bool horizontal, raster;
    ScanFallback other;
    const uint8_t* want[5];  // scan 0, 1, 2, -1, 5
  } cases[] = {
      {true, true, ScanFallback::Raster, {zz, av, ah, ra, ra}},    // intra decoder
      {false, true, ScanFallback::Raster, {zz, av, ra, ra, ra}},   // inter decoder
      {false, false, ScanFallback::Zigzag, {zz, av, zz, zz, zz}},  // one-pass inter reconstruction
      {true, true, ScanFallback::Zigzag, {zz, av, ah, ra, zz}},    // intra encoder
  };
  // The order matches the columns of want. The last row separates -1 from 5: the raster flag
  // answers the first, the fallback the second.
  const int32_t scans[5] = {0, 1, 2, -1, 5};
  for (const Case& c : cases)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(selectScan(scans[i], c.horizontal, c.raster, c.other), c.want[i]) << i;
}

}  // namespace
