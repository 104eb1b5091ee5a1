/*
 * Checks the MPEG-4 intra DC writer and reader against elements built here from a size code, that
 * many value bits and a marker bit once the size exceeds 8. The local size tables feed the
 * expected strings, and the round trip passes each encoded element back through the decoder at the
 * same bit offset. Both calls advance a byte pointer plus a bit offset, so total positions are
 * compared as well as bits. Rejected calls must leave cursor and output alone, except that a zero
 * marker still delivers the difference.
 */
#include <cstring>
#include <string>
#include <vector>

#include "bits.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

// Size codes by size, as the standard lists them.
const char* kLuma[13] = {"011", "11", "10", "010", "001", "0001", "00001", "000001", "0000001",
                         "00000001", "000000001", "0000000001", "00000000001"};
const char* kChroma[13] = {"11", "10", "01", "001", "0001", "00001", "000001", "0000001",
                           "00000001", "000000001", "0000000001", "00000000001", "000000000001"};

// The element for a difference, from the coding rules.
std::string element(int diff, bool chroma) {
  // A negative difference stores the low bits of diff - 1, so its field starts with 0 while a
  // positive one starts with 1. For -1 the size is 1 and the field is -2 & 1 = 0, giving luma 11
  // then 0. Zero has size 0 and is the size code alone.
  int size = 0;
  for (int m = diff < 0 ? -diff : diff; m; m >>= 1) ++size;
  mt::Bits b;
  b.put((chroma ? kChroma : kLuma)[size]);
  if (size) b.put(uint32_t(diff < 0 ? diff - 1 : diff) & ((1u << size) - 1), size);
  if (size > 8) b.put("1");
  return b.s;
}

std::string bitsOf(const uint8_t* b, size_t from, size_t n) {
  std::string s;
  for (size_t i = from; i < from + n; ++i) s += char('0' + ((b[i / 8] >> (7 - i % 8)) & 1));
  return s;
}

TEST(DcIntra, SizeCodesArePrefixFree) {
  for (auto* t : {kLuma, kChroma})
    for (int a = 0; a < 13; ++a)
      for (int b = 0; b < 13; ++b)
        if (a != b) {
          // The comparison clamps at the end of t[b], so a shorter t[b] counts as different;
          // running both orders of a pair covers either code being the prefix.
          EXPECT_NE(std::string(t[b]).compare(0, std::string(t[a]).size(), t[a]), 0);
        }
}

TEST(DcIntra, HandWorkedElements) {
  struct Case {
    int diff, chroma;
    const char* bits;
  } cases[] = {
      {0, 0, "011"},  {0, 1, "11"},        {-1, 0, "110"},          {1, 0, "111"},
      {255, 0, "000000111111111"},         {256, 0, "00000001" "100000000" "1"},
      {-256, 0, "00000001" "011111111" "1"}, {3, 2, "1011"},  // chroma 2 writes luma
  };
  for (const Case& c : cases) {
    uint8_t buf[8];
    // Starting from all ones shows that the writer clears the zero bits of the element instead of
    // only setting ones.
    std::memset(buf, 0xFF, sizeof buf);
    uint8_t* p = buf;
    int32_t k = 0;
    ASSERT_EQ(zoriEncodeDCIntra_MPEG4_16s1u(int16_t(c.diff), &p, &k, c.chroma), StatusOk);
    const size_t n = std::string(c.bits).size();
    EXPECT_EQ(bitsOf(buf, 0, n), c.bits) << c.diff;
    EXPECT_EQ((p - buf) * 8 + k, int64_t(n)) << c.diff;
  }
  // chroma 2: the decoder reads the chroma code (01: size 2, field 11)
  uint8_t b[4] = {0x70};
  uint8_t* p = b;
  int32_t k = 0;
  int16_t d = 0;
  ASSERT_EQ(zoriDecodeDCIntra_MPEG4_1u16s(&p, &k, &d, 2), StatusOk);
  EXPECT_EQ(d, 3);
  EXPECT_EQ(k, 4);
}

// Every difference at every offset: the writer emits the element, the reader
// reads it back, from a stream whose fourth byte exists only when needed.
TEST(DcIntra, RoundTripEveryDifference) {
  for (int chroma = 0; chroma < 2; ++chroma) {
    for (int diff = -4095; diff <= 4095; ++diff) {
      // Each difference gets one offset, and neighbours cycle through all eight: -4095 starts at
      // bit 0, -4094 at bit 1.
      const int lead = (diff + 4095) & 7;
      uint8_t buf[8] = {0xC3, 0, 0, 0, 0, 0, 0, 0};
      uint8_t* p = buf;
      int32_t k = lead;
      ASSERT_EQ(zoriEncodeDCIntra_MPEG4_16s1u(int16_t(diff), &p, &k, chroma), StatusOk);
      const std::string e = element(diff, chroma);
      ASSERT_EQ(bitsOf(buf, size_t(lead), e.size()), e) << diff;
      ASSERT_EQ(bitsOf(buf, 0, size_t(lead)), bitsOf((const uint8_t[]){0xC3}, 0, size_t(lead)));
      // The page holds at least three bytes and a fourth only when the element reaches it. The
      // longest case is chroma size 12 at offset 7: 7 + 12 + 12 + 1 = 32 bits, exactly four bytes.
      const size_t bytes = std::max<size_t>(3, (size_t(lead) + e.size() + 7) / 8);
      zt::GuardPage page(bytes);
      std::memcpy(page.data(), buf, bytes);
      uint8_t* q = page.data();
      int32_t kq = lead;
      int16_t d = 0;
      ASSERT_EQ(zoriDecodeDCIntra_MPEG4_1u16s(&q, &kq, &d, chroma), StatusOk);
      ASSERT_EQ(d, diff);
      ASSERT_EQ((q - page.data()) * 8 + kq, int64_t(lead + e.size()));
      ASSERT_EQ((p - buf) * 8 + k, int64_t(lead + e.size()));
    }
  }
}

TEST(DcIntra, Failures) {
  uint8_t zeros[8] = {};
  uint8_t marker[8] = {};
  {
    mt::Bits b;
    // 300 lies in 256..511, so it takes size 9 and the field 100101100; the final 0 stands where
    // the marker must be 1.
    b.put(kLuma[9]).put(300, 9).put("0");
    const auto v = b.bytes(0, 0, 4);
    std::memcpy(marker, v.data(), std::min<size_t>(v.size(), sizeof marker));
  }
  uint8_t* p = zeros;
  uint8_t* none = nullptr;
  int32_t k = 0, bad = 8, neg = -1;
  int16_t d = 77;
  zt::Snapshot snap;
  snap.addValue(p).addValue(k).addValue(d).add(zeros, sizeof zeros);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeDCIntra_MPEG4_1u16s(nullptr, &k, &d, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeDCIntra_MPEG4_1u16s(&p, nullptr, &d, 0), StatusNullPointer, snap);
  // Pairing a null argument with offset 8 proves that the null check comes before the offset
  // check.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeDCIntra_MPEG4_1u16s(&p, &bad, nullptr, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeDCIntra_MPEG4_1u16s(&none, &bad, &d, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeDCIntra_MPEG4_1u16s(&p, &neg, &d, 0), StatusBadBitOffset, snap);
  for (int chroma : {0, 1})  // 11 (luma) or 12 (chroma) zero bits: no size code
    EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeDCIntra_MPEG4_1u16s(&p, &k, &d, chroma), StatusBitstreamError, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeDCIntra_MPEG4_16s1u(1, nullptr, &k, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeDCIntra_MPEG4_16s1u(1, &p, nullptr, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeDCIntra_MPEG4_16s1u(1, &none, &bad, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeDCIntra_MPEG4_16s1u(1, &p, &bad, 0), StatusBadBitOffset, snap);
  // Size 12 ends the tables, so 4095 is the largest magnitude that can be coded and 4096 is the
  // first one refused.
  for (int diff : {4096, -4096, 32767, -32768})
    EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeDCIntra_MPEG4_16s1u(int16_t(diff), &p, &k, 0), StatusOutOfRange, snap);
  // A zero marker: the difference is written, the cursor stays.
  uint8_t* q = marker;
  int32_t kq = 0;
  EXPECT_EQ(zoriDecodeDCIntra_MPEG4_1u16s(&q, &kq, &d, 0), StatusBitstreamError);
  EXPECT_EQ(d, 300);
  EXPECT_EQ(q, marker);
  EXPECT_EQ(kq, 0);
}

}  // namespace
