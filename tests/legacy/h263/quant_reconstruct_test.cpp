/*
 * Checks the functions that read H.263 coefficient codes and dequantise them in one step. Random
 * levels are laid out in scan order, turned into bits by the test-side coder, and read back, while
 * the expected block is worked out separately from the inverse quantiser formulas. The block, the
 * last index and the bit cursor are then compared. Two further tests pin down hand-written bit
 * strings, including broken ones, and the order in which bad arguments are reported.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "coeff_bits.h"
#include "core/scan_tables.h"
#include "support/test_support.h"
#include "zorvc/legacy_h263coef.h"

namespace {

// The magnitude is qp * (2|L| + 1), less one when qp is even, and zero stays zero. With qp 4 and L
// -3 this gives 2 * 4 * 3 + 3 = 27, so -27. No limit is applied here because the caller's limit
// depends on the mode.
int64_t plainRecon(int64_t L, int qp) {
  if (!L) return 0;
  const int64_t m = 2 * qp * std::abs(L) + ((qp & 1) ? qp : qp - 1);
  return L < 0 ? -m : m;
}
// Limits before narrowing: level 1023 at qp 31 reconstructs to 63457, which would wrap in 16 bits.
int16_t sat(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }

// Random levels written by the test-side coder, read back dequantised.
TEST(H263Reconstruct, EqualsDecodingThenTheInverseRules) {
  zt::reseed(20);
  for (int iter = 0; iter < 2000; ++iter) {
    const bool intra = zt::randInt(0, 1), ai = intra && zt::randInt(0, 1), mq = zt::randInt(0, 1);
    // Just the intra block without advanced intra can go uncoded, since its DC still stands alone
    // in the stream; this happens in about one such block in four.
    const bool coded = !intra || ai || zt::randInt(0, 3);
    const int qp = int(zt::randInt(1, 31));
    const int32_t scan = int32_t(zt::randInt(-1, 3));
    // The scan choice counts only with advanced intra and values 1 or 2. With -1, 0 or 3, or in
    // the other modes, zigzag is expected.
    const uint8_t* order = ai && (scan == 1 || scan == 2) ? zorvc::ScanTables[scan] : zorvc::ZigzagScanTable;
    const int first = intra && !ai ? 1 : 0;
    const int maxLevel = mq ? 1023 : 127;
    // Events by scan index.
    int16_t levels[64] = {};
    int lastIndex = -1;
    for (int i = first; i < 64; ++i)
      if (zt::randInt(0, 5) == 0) {
        // The small range includes 0, so a chosen position may still hold no level; lastIndex
        // moves only for a real one.
        levels[i] = int16_t(zt::randInt(0, 3) ? zt::randInt(-5, 5) : zt::randInt(-maxLevel, maxLevel));
        if (levels[i]) lastIndex = i;
      }
    // A coded block needs a final event, so an empty draw gets a single level at index 63, which
    // also exercises the longest run.
    if (lastIndex < 0) levels[lastIndex = 63] = 1;
    uint8_t dcCode = uint8_t(zt::randInt(0, 1) ? 0xFF : zt::randInt(1, 254));
    if (dcCode == 0x80) dcCode = 0x81;  // forbidden
    ht::Bits b;
    if (intra && !ai) b.put(dcCode, 8);
    if (coded) {
      // The run counts zeros since the previous level. Stopping at lastIndex keeps trailing zeros
      // out of the stream; the last flag implies them.
      for (int i = first, run = 0; i <= lastIndex; ++i) {
        if (!levels[i]) {
          ++run;
          continue;
        }
        ht::putEvent(b, ai ? ht::advancedIntraBook() : ht::plainBook(), i == lastIndex, run, levels[i], mq);
        run = 0;
      }
    }
    const int lead = int(zt::randInt(0, 7));
    std::vector<uint8_t> in = b.bytes(lead, 0x3C, 4);
    int16_t want[64], got[64];
    // Distinct starting values reveal stray writes: in an uncoded block, positions 1 to 63 must
    // keep them.
    for (int i = 0; i < 64; ++i) want[i] = got[i] = int16_t(1000 + i);
    if (coded) std::fill(want, want + 64, 0);
    for (int i = first; coded && i < 64; ++i) {
      const int64_t L = levels[i];
      // Advanced intra has no odd offset, just 2 * qp * L. Modified quantisation widens the limit
      // from 12 to 16 bits for the other modes.
      want[order[i]] = ai ? sat(2 * qp * L) : mq ? sat(plainRecon(L, qp)) : int16_t(std::clamp<int64_t>(plainRecon(L, qp), -2048, 2047));
    }
    if (intra && !ai) want[0] = int16_t(dcCode == 0xFF ? 1024 : 8 * dcCode);
    uint8_t* p = in.data();
    int32_t k = lead, last = -9;
    const ZorStatus s = intra ? zoriReconstructCoeffsIntra_H263_1u16s(&p, &k, got, &last, coded, qp, ai, scan, mq)
                              : zoriReconstructCoeffsInter_H263_1u16s(&p, &k, got, &last, qp, mq);
    ASSERT_EQ(s, StatusOk) << intra << ai << mq << coded << " scan " << scan << " qp " << qp << " last " << last << " " << b.s;
    ASSERT_EQ(std::memcmp(got, want, sizeof got), 0) << iter;
    // The reported index is in scan order, not raster order, and is 0 for a block with DC alone.
    EXPECT_EQ(last, coded ? lastIndex : 0);
    // The total includes the lead bits, so 13 bits mean one whole byte and bit offset 5.
    const size_t total = b.totalBits(lead);
    EXPECT_EQ(p - in.data(), ptrdiff_t(total / 8));
    EXPECT_EQ(k, int32_t(total % 8));
  }
}

// Covers exact limits and what remains after an error. The first two cases reconstruct 2 * 31 *
// 127 + 31 = 7905, cut to 2047 unless modified quantisation is on. On an error, last names the
// final position stored, or -1 if there is none, and the cursor stays before the code that failed.
TEST(H263Reconstruct, Fixtures) {
  const std::string esc = "0000011";
  struct Case {
    const char* name;
    std::string bits;
    bool intra;
    int32_t coded, qp, ai, mq;
    ZorStatus status;
    int32_t last;
    std::vector<std::pair<int, int>> values;  // raster position, value; others 0 unless noted
    size_t cursorBits;
    bool untouched;  // block as it was (1000 + i) but for the listed values
  } cases[] = {
      {"level 127 limited", esc + "1000000" + "01111111", false, 0, 31, 0, 0, StatusOk, 0, {{0, 2047}}, 22, false},
      {"level 127 modified", esc + "1000000" + "01111111", false, 0, 31, 0, 1, StatusOk, 0, {{0, 7905}}, 22, false},
      {"intra DC only", "11111111", true, 0, 3, 0, 0, StatusOk, 0, {{0, 1024}}, 8, true},
      {"forbidden DC", "10000000", true, 1, 3, 0, 0, StatusBitstreamError, -1, {}, 0, true},
      // DC 2 then a code with no meaning: the DC is stored, the cursor stays
      // after it.
      {"TCOEF error after DC", "00000010" + std::string("0000000000000"), true, 1, 3, 0, 0, StatusBitstreamError, 0,
       {{0, 16}}, 8, false},
      {"inter error", "0000000000000", false, 0, 3, 0, 0, StatusBitstreamError, -1, {}, 0, false},
  };
  for (const Case& c : cases) {
    ht::Bits b;
    b.put(c.bits);
    std::vector<uint8_t> in = b.bytes(0, 0, 4);
    int16_t got[64], want[64];
    for (int i = 0; i < 64; ++i) got[i] = want[i] = int16_t(1000 + i);
    if (!c.untouched) std::fill(want, want + 64, 0);
    for (auto [pos, v] : c.values) want[pos] = int16_t(v);
    uint8_t* p = in.data();
    int32_t k = 0, last = -9;
    const ZorStatus s = c.intra ? zoriReconstructCoeffsIntra_H263_1u16s(&p, &k, got, &last, c.coded, c.qp, c.ai, 0, c.mq)
                                : zoriReconstructCoeffsInter_H263_1u16s(&p, &k, got, &last, c.qp, c.mq);
    EXPECT_EQ(s, c.status) << c.name;
    EXPECT_EQ(last, c.last) << c.name;
    EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << c.name;
    EXPECT_EQ(p - in.data(), ptrdiff_t(c.cursorBits / 8)) << c.name;
    EXPECT_EQ(k, int32_t(c.cursorBits % 8)) << c.name;
  }
}

// Several calls carry more than one bad argument, so the status shows which check comes first:
// null pointers, then the bit offset, then the quantiser. The snapshot includes the cursor and
// last, which must not move either.
TEST(H263Reconstruct, ChecksInOrderWriteNothing) {
  uint8_t buf[8] = {0xFF, 0x70, 0, 0, 0, 0, 0, 0};
  int16_t block[64] = {4};
  int32_t last = 3;
  auto check = [&](int32_t offset, uint8_t* bytePtr, int32_t qp, ZorStatus want) {
    for (int intra = 0; intra < 2; ++intra) {
      uint8_t* p = bytePtr;
      int32_t k = offset;
      zt::Snapshot snap;
      snap.add(buf, sizeof buf).add(block, sizeof block).addValue(last).addValue(p).addValue(k);
      EXPECT_STATUS_NOTHING_WRITTEN(intra ? zoriReconstructCoeffsIntra_H263_1u16s(&p, &k, block, &last, 1, qp, 0, 0, 0)
                                          : zoriReconstructCoeffsInter_H263_1u16s(&p, &k, block, &last, qp, 0),
                                    want, snap);
    }
  };
  check(0, buf, 0, StatusBadQuantiser);
  check(0, buf, 32, StatusBadQuantiser);
  check(8, buf, 0, StatusBadBitOffset);
  check(-1, buf, 5, StatusBadBitOffset);
  check(8, nullptr, 0, StatusNullPointer);
  uint8_t* p = buf;
  int32_t k = 0;
  EXPECT_EQ(zoriReconstructCoeffsIntra_H263_1u16s(nullptr, &k, block, &last, 1, 0, 0, 0, 0), StatusNullPointer);
  EXPECT_EQ(zoriReconstructCoeffsIntra_H263_1u16s(&p, nullptr, block, &last, 1, 0, 0, 0, 0), StatusNullPointer);
  EXPECT_EQ(zoriReconstructCoeffsInter_H263_1u16s(&p, &k, nullptr, &last, 0, 0), StatusNullPointer);
  EXPECT_EQ(zoriReconstructCoeffsInter_H263_1u16s(&p, &k, block, nullptr, 0, 0), StatusNullPointer);
}

}  // namespace
