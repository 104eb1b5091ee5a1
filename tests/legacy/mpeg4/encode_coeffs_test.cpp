/*
 * Encodes coefficient blocks and compares the written bits with strings worked by hand or produced
 * by mt::putEvent. The encode() helper runs the intra or inter writer on a prefilled buffer and
 * returns the status, the bits as text and the cursor advance. The count argument is the number of
 * nonzero coefficients to code, and the last of them carries the last flag. Random blocks are also
 * decoded again, which needs the scan number translated because writer and reader fall back to
 * different orders.
 */
#include <cstring>
#include <string>
#include <vector>

#include "bits.h"
#include "core/scan_tables.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

using zorvc::mpeg4::InterTcoefCodes;
using zorvc::mpeg4::IntraTcoefCodes;

// Bits written from (buf, lead), as text, and the cursor's advance.
struct Written {
  ZorStatus status;
  std::string bits;
  int64_t advance;
  std::vector<uint8_t> buf;
};

std::string bitsOf(const std::vector<uint8_t>& b, size_t from, size_t n) {
  std::string s;
  for (size_t i = from; i < from + n; ++i) s += char('0' + ((b[i / 8] >> (7 - i % 8)) & 1));
  return s;
}

Written encode(const int16_t* c, int count, bool intra, int scan, bool dcApart = false, int lead = 0,
               uint8_t fill = 0xFF) {
  Written w;
  // A fixed-length escape takes 7 + 2 + 1 + 6 + 1 + 12 + 1 = 30 bits, so 64 of them make 1920 bits
  // or 240 bytes.
  w.buf.assign(512, fill);  // 64 escaped coefficients need 240 bytes
  uint8_t* p = w.buf.data();
  int32_t k = lead;
  w.status = intra ? zoriEncodeCoeffsIntra_MPEG4_16s1u(c, &p, &k, count, 0, dcApart, scan)
                   : zoriEncodeCoeffsInter_MPEG4_16s1u(c, &p, &k, count, 0, scan);
  w.advance = (p - w.buf.data()) * 8 + k - lead;
  // A call that leaves the cursor in place yields an empty string, and the clamp keeps a backward
  // move from becoming a huge length.
  w.bits = bitsOf(w.buf, size_t(lead), size_t(std::max<int64_t>(w.advance, 0)));
  return w;
}

struct Case {
  const char* what;
  bool intra;
  std::vector<std::pair<int, int>> coeffs;  // zigzag index, value
  int count;
  std::string bits;
};

TEST(EncodeCoeffs, HandWorkedBlocks) {
  // In the fixed-length case 20 zeros precede the level, so the run field is 010100 and 100
  // becomes 000001100100. In the final case count is 2, so the second coefficient gets the last
  // flag and the third is never coded.
  const Case cases[] = {
      {"one level", true, {{0, 1}}, 1, "01110"},
      {"intra level escape", true, {{0, 28}, {1, 1}}, 2, "0000011" "0" "10" "0" "01110"},
      {"intra run escape", true, {{15, -1}, {16, 1}}, 2, "0000011" "10" "10" "1" "01110"},
      {"inter level escape", false, {{0, 13}, {1, 1}}, 2, "0000011" "0" "10" "0" "01110"},
      {"fixed-length escape", true, {{20, 100}, {21, 1}}, 2,
       "0000011" "11" "0" "010100" "1" "000001100100" "1" "01110"},
      {"count ends the block early", false, {{0, 1}, {1, 1}, {2, 1}}, 2, "100" "01110"},
  };
  for (const Case& c : cases) {
    int16_t block[64] = {};
    // Cases give zigzag indices, so each value has to be placed at its raster position before the
    // writer sees the block.
    for (auto [i, v] : c.coeffs) block[zorvc::ZigzagScanTable[i]] = int16_t(v);
    const Written w = encode(block, c.count, c.intra, 0);
    EXPECT_EQ(w.status, StatusOk) << c.what;
    EXPECT_EQ(w.bits, c.bits) << c.what;
    EXPECT_EQ(w.advance, int64_t(c.bits.size())) << c.what;
  }
}

// The merge rule: the used high bits of the first byte stay, the bits after
// the block are zero and the byte after the last one is untouched.
TEST(EncodeCoeffs, MergesIntoTheStream) {
  int16_t block[64] = {};
  block[0] = 1;  // 01110: five bits
  for (int lead = 0; lead < 8; ++lead) {
    const Written w = encode(block, 1, true, 0, false, lead, 0xA5);
    ASSERT_EQ(w.status, StatusOk);
    EXPECT_EQ(bitsOf(w.buf, 0, size_t(lead)), bitsOf(std::vector<uint8_t>{0xA5}, 0, size_t(lead)));
    // Rounds the end up to a whole byte, in bits. Offset 3 ends at bit 8, so byte 1 must be
    // untouched; offset 4 ends at bit 9, so bits 9 to 15 must be zero and byte 2 untouched.
    const size_t end = size_t(lead) + 5, stop = (end + 7) / 8 * 8;
    EXPECT_EQ(bitsOf(w.buf, end, stop - end), std::string(stop - end, '0'));
    EXPECT_EQ(w.buf[stop / 8], 0xA5) << lead;
    EXPECT_EQ(w.advance, 5);
  }
  block[1] = 1;  // 100 01110 ends at a byte boundary from offset 0
  uint8_t buf[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  uint8_t* p = buf;
  int32_t k = 0;
  // The eight bits 10001110 are 0x8E. Having filled its byte, the cursor must move to the next one
  // with offset 0 and leave that byte alone.
  ASSERT_EQ(zoriEncodeCoeffsInter_MPEG4_16s1u(block, &p, &k, 2, 0, 0), StatusOk);
  EXPECT_EQ(p, buf + 1);
  EXPECT_EQ(k, 0);
  EXPECT_EQ(buf[0], 0x8E);
  EXPECT_EQ(buf[1], 0xEE);
}

// Random blocks: the writer emits what the coding rules give, and the
// decoder reads the block back.
TEST(EncodeCoeffs, RoundTripRandomBlocks) {
  zt::reseed(12);
  for (int trial = 0; trial < 3000; ++trial) {
    const bool intra = trial & 1, dcApart = intra && (trial & 2);
    const int scan = int(zt::randInt(-1, 3));
    // A null table stands for raster order, used for scan -1 only. Scan 3, and scan 2 for inter,
    // fall back to zigzag in the writer.
    const uint8_t* table = scan == 1 ? zorvc::AlternateVerticalScanTable
                           : scan == 2 && intra ? zorvc::AlternateHorizontalScanTable
                           : scan == -1 ? nullptr
                                        : zorvc::ZigzagScanTable;
    auto raster = [&](int i) { return table ? table[i] : i; };
    // Here start is the first coded index, which skips the DC when it is kept apart.
    const int start = dcApart ? 1 : 0;
    int16_t block[64] = {};
    // A position is filled with chance 1 / (density + 1), from one in two down to one in eleven,
    // so both short and long runs occur.
    const int density = int(zt::randInt(1, 10));
    for (int i = start; i < 64; ++i)
      if (zt::randInt(0, density) == 0)
        block[raster(i)] = int16_t(zt::randInt(1, zt::randInt(0, 3) ? 40 : 2047) * (zt::randInt(0, 1) ? -1 : 1));
    // The value 55 must not appear in the bits, and it has to survive in entry 0 after decoding.
    if (dcApart) block[0] = 55;
    int present = 0;
    for (int i = start; i < 64; ++i) present += block[raster(i)] != 0;
    // The writer refuses a count of zero, so an empty block gets one coefficient at the far end,
    // which also tests the longest run.
    if (present == 0) block[raster(63)] = 1, present = 1;
    // Often smaller than the number present, so the writer must stop early and set the last flag
    // on the coefficient numbered count.
    const int count = int(zt::randInt(1, present));
    // expected bits from the rules
    mt::Bits want;
    const mt::CodeBook b = mt::book(intra ? IntraTcoefCodes : InterTcoefCodes);
    int run = 0, n = 0, lastIndex = 0;
    int16_t expect[64] = {};
    expect[0] = dcApart ? block[0] : 0;
    // Replays the scan by hand: zeros lengthen the run, a nonzero value emits an event and resets
    // it. Coefficients after the count stay out of expect, since the decoder cannot see them.
    for (int i = start; i < 64 && n < count; ++i) {
      const int v = block[raster(i)];
      if (!v) {
        ++run;
        continue;
      }
      ++n;
      mt::putEvent(want, b, n == count, run, v);
      expect[raster(i)] = int16_t(v);
      lastIndex = i;
      run = 0;
    }
    const int lead = int(zt::randInt(0, 7));
    const Written w = encode(block, count, intra, scan, dcApart, lead);
    ASSERT_EQ(w.status, StatusOk);
    ASSERT_EQ(w.bits, want.s) << trial;
    uint8_t* p = const_cast<uint8_t*>(w.buf.data());
    int32_t k = lead, last = 0;
    int16_t back[64];
    // Only entry 0 is set beforehand; the decoder has to fill or clear the rest.
    back[0] = expect[0];
    // The decoder reads unknown scans as raster while the writer used zigzag, so those cases must
    // be decoded with scan 0.
    const int dscan = (scan == 1 || scan == -1 || (scan == 2 && intra)) ? scan : 0;
    ASSERT_EQ(intra ? zoriDecodeCoeffsIntra_MPEG4_1u16s(&p, &k, back, &last, 0, dcApart, dscan)
                    : zoriDecodeCoeffsInter_MPEG4_1u16s(&p, &k, back, &last, 0, dscan),
              StatusOk);
    EXPECT_EQ(last, lastIndex);
    EXPECT_EQ((p - w.buf.data()) * 8 + k - lead, w.advance);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(back[i], expect[i]) << trial << " at " << i;
  }
}

TEST(EncodeCoeffs, ChecksInOrderWriteNothing) {
  int16_t c[64] = {};
  c[0] = 3;
  c[1] = 1;
  uint8_t buf[16] = {};
  uint8_t* p = buf;
  uint8_t* none = nullptr;
  int32_t k = 0, bad = 8, neg = -1;
  zt::Snapshot snap;
  snap.add(buf, sizeof buf).addValue(p).addValue(k);
  // Count 0 and offset 8 are wrong here as well, so the null pointer must be reported first; later
  // calls show the offset winning over the count.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeCoeffsIntra_MPEG4_16s1u(nullptr, &p, &bad, 0, 0, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeCoeffsIntra_MPEG4_16s1u(c, nullptr, &bad, 0, 0, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeCoeffsIntra_MPEG4_16s1u(c, &p, nullptr, 0, 0, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeCoeffsInter_MPEG4_16s1u(c, &none, &bad, 0, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeCoeffsInter_MPEG4_16s1u(c, &p, &bad, 0, 0, 0), StatusBadBitOffset, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeCoeffsInter_MPEG4_16s1u(c, &p, &neg, 0, 0, 0), StatusBadBitOffset, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeCoeffsInter_MPEG4_16s1u(c, &p, &k, 0, 0, 0), StatusOutOfRange, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeCoeffsInter_MPEG4_16s1u(c, &p, &k, 65, 0, 0), StatusOutOfRange, snap);
  // With the DC apart 63 positions remain, so 64 is too many. The next two calls ask for more
  // coefficients than exist: the block has two nonzero values, or one once the DC is left out.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeCoeffsIntra_MPEG4_16s1u(c, &p, &k, 64, 0, 1, 0), StatusOutOfRange, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeCoeffsIntra_MPEG4_16s1u(c, &p, &k, 3, 0, 0, 0), StatusOutOfRange, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeCoeffsIntra_MPEG4_16s1u(c, &p, &k, 2, 0, 1, 0), StatusOutOfRange, snap);
  EXPECT_EQ(zoriEncodeCoeffsInter_MPEG4_16s1u(c, &p, &k, 2, 0, 0), StatusOk);
}

// Scan 5 is zigzag in both writers; 2 is zigzag in the inter writer.
TEST(EncodeCoeffs, ScanFallbacks) {
  int16_t c[64] = {};
  // Raster order would give run 8 for this position, so the run 2 code proves that zigzag was
  // used.
  c[8] = 1;  // zigzag index 2, raster 8
  for (int scan : {5, 2}) {
    const Written w = encode(c, 1, false, scan);
    EXPECT_EQ(w.bits, "0011100") << scan;  // inter last 1, run 2, level +1
  }
}

}  // namespace
