/*
 * Decodes hand-written and random coefficient streams and checks the block, the last index, the
 * status and the bits consumed. A test builds a bit string, decode() copies it into a guarded
 * Stream and calls the intra or inter decoder, and the resulting Decoded is compared with a block
 * laid out through scanTable(). Scan numbers mean different things by block type: 2 is a real scan
 * for intra but raster for inter. On an error the cursor must return to its start, while
 * coefficients already decoded stay in the block.
 */
#include <cstring>
#include <vector>

#include "bits.h"
#include "core/scan_tables.h"
#include "legacy/mpeg4/tcoef_tables.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

using zorvc::mpeg4::InterTcoefCodes;
using zorvc::mpeg4::IntraTcoefCodes;

// Kinds 0 to 2 pick a shared scan table; anything else, -1 included, gives the identity order,
// where scan index equals raster position.
const uint8_t* scanTable(int kind) {
  static uint8_t raster[64];
  for (int i = 0; i < 64; ++i) raster[i] = uint8_t(i);
  return kind >= 0 && kind < 3 ? zorvc::ScanTables[kind] : raster;
}

// A stream in memory that ends at a protected page `pad` bytes after its
// data, entered at bit `lead` of its first byte.
struct Stream {
  // The page has to be declared before p, because members are initialised in declaration order and
  // p takes its address from the page.
  zt::GuardPage page;
  uint8_t* p;
  int32_t k;
  Stream(const mt::Bits& b, int lead = 0, uint8_t leadByte = 0, size_t pad = 3)
      : page(b.bytes(lead, leadByte, pad).size()), p(page.data()), k(lead) {
    const std::vector<uint8_t> v = b.bytes(lead, leadByte, pad);
    std::memcpy(page.data(), v.data(), v.size());
  }
  // Counts from the start of the page, so the lead bits are included; decode() subtracts them.
  int64_t bitsUsed() { return (p - page.data()) * 8 + k; }
};

struct Decoded {
  ZorStatus status;
  int16_t c[64];
  int32_t last;
  int64_t bits;
};

Decoded decode(const mt::Bits& b, bool intra, int scan, bool dcApart = false, int16_t dc = 0, int lead = 0) {
  Stream s(b, lead);
  Decoded d{};
  // The fill value makes a coefficient the decoder fails to clear show up as 0x5555. Entry 0 gets
  // the caller's DC instead, since with dcApart the decoder must leave it as it is.
  for (auto& v : d.c) v = 0x5555;
  d.c[0] = dc;
  // 1000 is no valid scan index, so a last index that was never written is noticed.
  d.last = 1000;
  d.status = intra ? zoriDecodeCoeffsIntra_MPEG4_1u16s(&s.p, &s.k, d.c, &d.last, 0, dcApart, scan)
                   : zoriDecodeCoeffsInter_MPEG4_1u16s(&s.p, &s.k, d.c, &d.last, 0, scan);
  d.bits = s.bitsUsed() - lead;
  return d;
}

struct Fixture {
  const char* what;
  bool intra;
  int scan;
  mt::Bits bits;
  ZorStatus status;
  std::vector<std::pair<int, int>> coeffs;  // raster position, value
  int32_t last;
};

// Hand-worked blocks; on an error the cursor stays and the last index is
// where decoding stopped.
TEST(DecodeCoeffs, HandWorkedBlocks) {
  // Escapes extend the table limits. Intra run 0 has levels up to 27, so a level escape with the
  // level 1 code means 27 + 1 = 28; inter stops at 12, giving 13. A run escape adds the longest
  // run plus one: 14 + 1 + 0 = 15 for intra, 26 + 1 + 0 = 27 for inter. In the fixed-length form
  // 0xF9C is 3996 - 4096 = -100 in 12-bit two's complement, and levels 0 and -2048 are refused.
  const mt::Bits lastOne = mt::Bits().put("01110");  // last 1, run 0, level +1 (both tables)
  const Fixture cases[] = {
      {"two codes", true, 0, mt::Bits().put("101").put(lastOne.s), StatusOk, {{0, -1}, {1, 1}}, 1},
      {"intra level escape", true, 0, mt::Bits().put("0000011").put("0").put("100").put(lastOne.s), StatusOk,
       {{0, 28}, {1, 1}}, 1},
      {"inter level escape", false, 0, mt::Bits().put("0000011").put("0").put("101").put(lastOne.s), StatusOk,
       {{0, -13}, {1, 1}}, 1},
      {"intra run escape", true, -1, mt::Bits().put("0000011").put("10").put("101").put(lastOne.s), StatusOk,
       {{15, -1}, {16, 1}}, 16},
      {"inter run escape", false, -1, mt::Bits().put("0000011").put("10").put("100").put(lastOne.s), StatusOk,
       {{27, 1}, {28, 1}}, 28},
      {"fixed-length escape", false, 0, mt::Bits().put("000001111").put("1").put(3, 6).put("1").put(0xF9C, 12).put("1"),
       StatusOk, {{16, -100}}, 3},
      {"fixed-length level 2047", true, 1, mt::Bits().put("000001111").put("1").put(0, 6).put("1").put(2047, 12).put("1"),
       StatusOk, {{0, 2047}}, 0},
      {"fixed-length level 0", true, 0, mt::Bits().put("000001111").put("1").put(0, 6).put("1").put(0, 12).put("1"),
       StatusBitstreamError, {}, -1},
      {"fixed-length level -2048", false, 0, mt::Bits().put("0000011").put("11").put("1").put(0, 6).put("1").put(0x800, 12).put("1"),
       StatusBitstreamError, {}, -1},
      {"marker 0", false, 0, mt::Bits().put("0000011").put("11").put("1").put(0, 6).put("0").put(5, 12).put("1"),
       StatusBitstreamError, {}, -1},
      {"closing marker 0", false, 0, mt::Bits().put("0000011").put("11").put("1").put(0, 6).put("1").put(5, 12).put("0"),
       StatusBitstreamError, {}, -1},
      {"no code", true, 0, mt::Bits().put("101").put("000000000000"), StatusBitstreamError, {{0, -1}}, 0},
      {"escape after escape", false, 0, mt::Bits().put("0000011").put("0").put("0000011").put("0000"),
       StatusBitstreamError, {}, -1},
      {"run past the block", false, -1,
       mt::Bits().put("0000011").put("11").put("0").put(63, 6).put("1").put(7, 12).put("1").put("100"),
       StatusBitstreamError, {{63, 7}}, 64},
      {"scan 2 is raster for inter", false, 2, mt::Bits().put("0000011").put("11").put("1").put(4, 6).put("1").put(9, 12).put("1"),
       StatusOk, {{4, 9}}, 4},
      {"scan 2 is alternate-horizontal for intra", true, 2,
       mt::Bits().put("0000011").put("11").put("1").put(4, 6).put("1").put(9, 12).put("1"), StatusOk, {{8, 9}}, 4},
      {"scan 5 is raster", true, 5, mt::Bits().put("0000011").put("11").put("1").put(4, 6).put("1").put(9, 12).put("1"),
       StatusOk, {{4, 9}}, 4},
  };
  for (const Fixture& f : cases) {
    const Decoded d = decode(f.bits, f.intra, f.scan);
    EXPECT_EQ(d.status, f.status) << f.what;
    EXPECT_EQ(d.last, f.last) << f.what;
    // A failed block reports zero bits used, even when a valid code came before the error.
    EXPECT_EQ(d.bits, f.status == StatusOk ? int64_t(f.bits.s.size()) : 0) << f.what;
    // Positions not listed must be zero on failure too, so the block is cleared whatever the
    // status.
    int16_t want[64] = {};
    for (auto [pos, v] : f.coeffs) want[pos] = int16_t(v);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(d.c[i], want[i]) << f.what << " at " << i;
  }
}

TEST(DecodeCoeffs, DcApartKeepsEntryZero) {
  // With the DC apart, counting starts after index 0, so run 2 lands on index 0 + 2 + 1 = 3.
  const Decoded d = decode(mt::Bits().put("001110").put("1"), true, 0, true, -77);  // last 1, run 2, level -1
  EXPECT_EQ(d.status, StatusOk);
  EXPECT_EQ(d.c[0], -77);
  EXPECT_EQ(d.c[zorvc::ZigzagScanTable[3]], -1);
  EXPECT_EQ(d.last, 3);
}

// Random blocks written by the coding rules decode to themselves, from every
// entry offset, in every scan, with the stream ending three bytes after the
// block's last byte.
TEST(DecodeCoeffs, RoundTripRandomBlocks) {
  zt::reseed(2);
  for (int trial = 0; trial < 3000; ++trial) {
    // Even trials are inter; the odd ones alternate between intra with and without a separate DC.
    const bool intra = trial & 1, dcApart = intra && (trial & 2);
    const int scan = int(zt::randInt(-1, 3));
    const mt::CodeBook b = mt::book(intra ? IntraTcoefCodes : InterTcoefCodes);
    // This is the index before the first coded one, so the first event lands on start + run + 1.
    const int start = dcApart ? 0 : -1;
    int16_t want[64] = {};
    want[0] = dcApart ? int16_t(zt::randInt(-2047, 2047)) : 0;
    mt::Bits bits;
    int i = start, lastIndex = start;
    const int events = int(zt::randInt(1, 20));
    for (int e = 0; e < events && i < 63; ++e) {
      // A run of 62 - i lands on index 63, the end of the block; a longer one would leave it.
      const int maxRun = 62 - i;
      // Short runs and small levels dominate to exercise the table codes, while the occasional
      // wide draw reaches the escapes.
      int run = zt::randInt(0, 3) == 0 ? int(zt::randInt(0, maxRun)) : int(zt::randInt(0, std::min(maxRun, 3)));
      int level = zt::randInt(0, 4) == 0 ? int(zt::randInt(1, 2047)) : int(zt::randInt(1, 30));
      if (zt::randInt(0, 1)) level = -level;
      i += run + 1;
      // Reaching index 63 forces the last flag even when more events were planned, because nothing
      // can follow it.
      const bool last = e == events - 1 || i == 63;
      mt::putEvent(bits, b, last, run, level);
      // The inter decoder treats scan 2 as raster, so the expected position has to be mapped to -1
      // here.
      want[scanTable(scan == 2 && !intra ? -1 : scan)[i]] = int16_t(level);
      lastIndex = i;
      if (last) break;
    }
    const int lead = int(zt::randInt(0, 7));
    const Decoded d = decode(bits, intra, scan, dcApart, want[0], lead);
    ASSERT_EQ(d.status, StatusOk) << trial;
    ASSERT_EQ(d.last, lastIndex) << trial;
    ASSERT_EQ(d.bits, int64_t(bits.s.size())) << trial;
    for (int k = 0; k < 64; ++k) ASSERT_EQ(d.c[k], want[k]) << trial << " at " << k;
  }
}

TEST(DecodeCoeffs, ChecksInOrderWriteNothing) {
  uint8_t data[8] = {0x70};  // one code: last 1, run 0, level +1
  int16_t c[64];
  for (int intra = 0; intra < 2; ++intra) {
    uint8_t* p = data;
    uint8_t* none = nullptr;
    int32_t k = 0, bad = 8, neg = -1, last = 7;
    for (auto& v : c) v = 3;
    zt::Snapshot snap;
    snap.add(c, sizeof c).addValue(last).addValue(p).addValue(k).add(data, sizeof data);
    // Gives both decoders one signature, so a single list of checks serves intra and inter; only
    // intra takes the extra dcApart argument.
    auto call = [&](uint8_t** pp, int32_t* pk, int16_t* pc, int32_t* pl, int32_t rvlc) {
      return intra ? zoriDecodeCoeffsIntra_MPEG4_1u16s(pp, pk, pc, pl, rvlc, 0, 0)
                   : zoriDecodeCoeffsInter_MPEG4_1u16s(pp, pk, pc, pl, rvlc, 0);
    };
    // Each failing call also passes a nonzero rvlc and a bad offset, so a null pointer has to win
    // over both; further down, the offset has to win over rvlc.
    EXPECT_STATUS_NOTHING_WRITTEN(call(nullptr, &bad, c, &last, 1), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(call(&p, nullptr, c, &last, 1), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(call(&p, &bad, nullptr, &last, 1), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(call(&p, &bad, c, nullptr, 1), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(call(&none, &bad, c, &last, 1), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(call(&p, &bad, c, &last, 1), StatusBadBitOffset, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(call(&p, &neg, c, &last, 1), StatusBadBitOffset, snap);
    // The good call comes last because it moves the cursor and rewrites the block, after which the
    // snapshot would no longer match.
    EXPECT_EQ(call(&p, &k, c, &last, 0), StatusOk);
  }
}

}  // namespace
