/*
 * Checks the H.263 coefficient event tables and the readers and writers that code blocks with
 * them. The tables are first held against the two code books kept by the tests; random blocks are
 * then written, compared with the stream from expectedBits(), and read back with the matching
 * decoder. Fixed bit strings cover escapes and malformed streams, and guard pages bound how far
 * the readers look ahead. A byte pointer and a bit offset of 0..7 travel together: success moves
 * the pair past the code, and the error cases expect it unchanged.
 */
#include <cstring>
#include <set>
#include <vector>

#include "coeff_bits.h"
#include "core/scan_tables.h"
#include "legacy/h263/coeff_tables.h"
#include "support/test_support.h"
#include "zorvc/legacy_h263coef.h"

namespace {

using namespace zorvc::h263;
using ht::Bits;

// Maps a scan argument to its order of raster positions; a value other than 0, 1 or 2, such as the
// -1 and 7 used below, means plain raster order. The static table is refilled with the same values
// on each call, so a pointer returned earlier stays usable.
const uint8_t* scanOf(int32_t scan) {
  static uint8_t raster[64];
  for (int i = 0; i < 64; ++i) raster[i] = uint8_t(i);
  if (scan == 0) return zorvc::ZigzagScanTable;
  if (scan == 1) return zorvc::AlternateVerticalScanTable;
  if (scan == 2) return zorvc::AlternateHorizontalScanTable;
  return raster;
}

// ---- tables ------------------------------------------------------------------

TEST(H263CoeffTables, AdvancedIntraMeaningsUseEveryWordOnce) {
  // Both sizes matter: a repeated (last, run, level) key would shrink the map, and a word used
  // twice would shrink the set.
  const auto& ai = ht::advancedIntraBook();
  EXPECT_EQ(ai.size(), 102u);
  std::set<std::string> words;
  for (auto& [k, w] : ai) words.insert(w);
  EXPECT_EQ(words.size(), 102u);
  EXPECT_EQ(ai.at({0, 0, 2}), "110");  // the plain word of (0, 1, 1)
  // The built table holds the same meanings in (last, run, level) order.
  for (int i = 0; i < 102; ++i) {
    const Event& e = AdvancedEvents.e[i];
    EXPECT_EQ(ai.at({e.last, e.run, e.level}), e.bits) << i;
    if (i) {
      const Event& p = AdvancedEvents.e[i - 1];
      EXPECT_LT(std::make_tuple(p.last, p.run, p.level), std::make_tuple(e.last, e.run, e.level));
    }
  }
}

// Entry r of an offset table counts the events ahead of run r, so the difference to entry r + 1 is
// the number of levels that have a table code. Plain events with last 0 have 12 levels at run 0
// and 18 - 12 = 6 at run 1; those with last 1 start at 58 and have 61 - 58 = 3 at run 0.
TEST(H263CoeffTables, EncodeOffsetsAreRunningCounts) {
  EXPECT_EQ(PlainEncodeTable.maxRunLast0, 26);
  EXPECT_EQ(PlainEncodeTable.maxRunLast1, 40);
  EXPECT_EQ(AdvancedIntraEncodeTable.maxRunLast0, 13);
  EXPECT_EQ(AdvancedIntraEncodeTable.maxRunLast1, 23);
  const int32_t head0[] = {0, 12, 18, 22, 25}, head1[] = {58, 61, 63, 64};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(PlainEncodeTable.pOffsetsLast0[i], head0[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PlainEncodeTable.pOffsetsLast1[i], head1[i]);
  // One entry past the largest run closes each table: last 0 ends at 58, where last 1 begins, and
  // last 1 ends at 102, the total number of events.
  EXPECT_EQ(PlainEncodeTable.pOffsetsLast0[27], 58);
  EXPECT_EQ(PlainEncodeTable.pOffsetsLast1[41], 102);
  EXPECT_EQ(AdvancedIntraEncodeTable.pOffsetsLast0[1], 25);
  EXPECT_EQ(AdvancedIntraEncodeTable.pOffsetsLast1[24], 102);
}

TEST(H263CoeffTables, DecodeTablesFindEveryCodeAndLeaveOnlyTheLowWindows) {
  zt::reseed(1);
  struct Case {
    const ht::Book& book;
    const DecodeTable& table;
  } cases[] = {{ht::plainBook(), PlainDecodeTable}, {ht::advancedIntraBook(), AdvancedIntraDecodeTable}};
  for (auto& c : cases) {
    for (auto& [k, word] : c.book) {
      const int len = int(word.size()) + 1;
      for (int sign = 0; sign < 2; ++sign) {
        uint32_t w = 0;
        for (char ch : word) w = w << 1 | uint32_t(ch - '0');
        // Left-aligns code and sign in a 13-bit window; the bits below are filled at random and
        // the lookup must ignore them. Word "10" with sign 0 has len 3 and gives 100 << 10 = 4096,
        // plus up to 1023.
        w = (w << 1 | uint32_t(sign)) << (13 - len);
        w |= uint32_t(zt::randInt(0, (1 << (13 - len)) - 1));
        const uint32_t e = c.table.lookup(w);
        // An entry packs last in bits 0-7, run + 1 in 8-15, the level magnitude in 16-23 and the
        // length including the sign in 24-31. The sign itself is not stored, so both sign values
        // expect the same fields.
        EXPECT_EQ(e & 0xFF, uint32_t(std::get<0>(k))) << word;
        EXPECT_EQ((e >> 8) & 0xFF, uint32_t(std::get<1>(k) + 1)) << word;
        EXPECT_EQ((e >> 16) & 0xFF, uint32_t(std::get<2>(k))) << word;
        EXPECT_EQ(e >> 24, uint32_t(len)) << word;
      }
    }
    // Windows under 16 begin with nine zero bits, and w >> 6 == 3 means the escape prefix 0000011.
    // Both groups are skipped; any other window must give an entry.
    for (uint32_t w = 16; w < 8192; ++w)
      if ((w >> 6) != 3) {
        EXPECT_NE(c.table.lookup(w), 0u) << w;
      }
  }
}

// ---- round trips against the test-side writer ------------------------------------

struct Options {
  bool intra, advancedIntra, modQuant;
  int32_t scan;
};

// Builds the expected stream by walking the scan from first and coding the first count nonzero
// levels; first is 1 when the DC is coded elsewhere. Levels 5, 0, 0, -1 in scan order with count 2
// give the events (0, 0, 5) and (1, 2, -1).
Bits expectedBits(const int16_t* block, int32_t count, int first, const uint8_t* order, const ht::Book& book,
                  bool modQuant) {
  Bits b;
  int run = 0, k = 0;
  for (int i = first; i < 64 && k < count; ++i) {
    const int v = block[order[i]];
    if (!v) {
      ++run;
      continue;
    }
    ++k;
    // k was raised before this call, so the last flag falls on event number count even if more
    // nonzero levels remain in the block.
    ht::putEvent(b, book, k == count, run, v, modQuant);
    run = 0;
  }
  return b;
}

TEST(H263CoeffCoding, WritersMatchTheCodingRulesAndReadBack) {
  zt::reseed(2);
  const int32_t scans[] = {0, 1, 2, -1, 7};
  for (int iter = 0; iter < 3000; ++iter) {
    const Options o{zt::randInt(0, 1) == 1, zt::randInt(0, 1) == 1, zt::randInt(0, 1) == 1,
                    scans[zt::randInt(0, 4)]};
    const bool ai = o.intra && o.advancedIntra;
    const int first = o.intra && !o.advancedIntra ? 1 : 0;
    // An ordinary escape holds 8 bits of level and the extended one 5 + 6 = 11 bits, which bounds
    // the magnitudes to 127 and 1023.
    const int maxLevel = o.modQuant ? 1023 : 127;
    int16_t block[64] = {};
    const int density = int(zt::randInt(1, 64));
    for (int i = 0; i < 64; ++i)
      if (zt::randInt(1, 64) <= density) {
        int v = int(zt::randInt(0, 3) ? zt::randInt(-4, 4) : zt::randInt(-maxLevel, maxLevel));
        if (!o.modQuant && v == -128) v = -127;
        block[i] = int16_t(v);
      }
    // Plain intra does not code scan index 0, so there the level goes to index 63; otherwise
    // present could be 0 and leave no valid count to draw.
    block[scanOf(o.scan)[first == 1 ? 63 : 0]] = 1;  // at least one level to code
    const uint8_t* order = scanOf(o.scan);
    int present = 0;
    for (int i = first; i < 64; ++i) present += block[order[i]] != 0;
    // The count may be below the number of levels present; the writer must then stop early and
    // mark the last one it codes.
    const int32_t count = int32_t(zt::randInt(1, present));
    const int lead = int(zt::randInt(0, 7));
    const uint8_t leadByte = uint8_t(zt::randInt(0, 255));
    const Bits want = expectedBits(block, count, first, order, ai ? ht::advancedIntraBook() : ht::plainBook(),
                                   o.modQuant);
    const std::vector<uint8_t> wantBytes = want.bytes(lead, leadByte);

    std::vector<uint8_t> out(wantBytes.size() + 8, 0xCC);
    // The top lead bits of this byte belong to earlier data, which the writer has to keep.
    out[0] = leadByte;
    uint8_t* p = out.data();
    int32_t k = lead;
    const ZorStatus s = o.intra ? zoriEncodeCoeffsIntra_H263_16s1u(block, &p, &k, count, o.advancedIntra,
                                                                    o.modQuant, o.scan)
                                : zoriEncodeCoeffsInter_H263_16s1u(block, &p, &k, count, o.modQuant, o.scan);
    ASSERT_EQ(s, StatusOk);
    const size_t total = want.totalBits(lead);
    // With lead 5 and 13 coded bits, total is 18, so the pointer advances 2 bytes and the offset
    // becomes 2.
    ASSERT_EQ(p - out.data(), ptrdiff_t(total / 8));
    ASSERT_EQ(k, int32_t(total % 8));
    ASSERT_TRUE(std::equal(wantBytes.begin(), wantBytes.end(), out.begin())) << iter;
    EXPECT_EQ(out[wantBytes.size()], 0xCC);  // nothing past the last byte

    // Read back: the levels up to the count, entry 0 kept for the INTRADC.
    int16_t expect[64] = {};
    // The decoder reports a scan index, not a raster position; first - 1 is the value before a
    // level is placed.
    int lastIndex = first - 1;
    for (int i = first, n = 0; i < 64 && n < count; ++i)
      if (block[order[i]]) expect[order[i]] = block[order[i]], ++n, lastIndex = i;
    int16_t back[64];
    // The nonzero pattern shows whether the decoder clears the entries that have no coded level.
    for (int i = 0; i < 64; ++i) back[i] = int16_t(0x5A5A);
    if (first == 1) expect[0] = int16_t(0x5A5A);
    std::vector<uint8_t> in = out;
    in.resize(in.size() + 4, 0);
    uint8_t* r = in.data();
    int32_t kr = lead, last = -9;
    const ZorStatus d = o.intra ? zoriDecodeCoeffsIntra_H263_1u16s(&r, &kr, back, &last, o.advancedIntra,
                                                                    o.modQuant, o.scan)
                                : zoriDecodeCoeffsInter_H263_1u16s(&r, &kr, back, &last, o.modQuant, o.scan);
    ASSERT_EQ(d, StatusOk);
    EXPECT_EQ(r - in.data(), p - out.data());
    EXPECT_EQ(kr, k);
    EXPECT_EQ(last, lastIndex);
    EXPECT_EQ(std::memcmp(back, expect, sizeof back), 0) << iter;
  }
}

// ---- fixtures --------------------------------------------------------------------

struct DecodeCase {
  const char* name;
  std::string bits;
  bool intra, advancedIntra, modQuant;
  ZorStatus status;
  int32_t lastIndex;
  // Also filled in for a failed decode, since levels placed before the error stay in the block.
  std::vector<std::pair<int, int>> levels;  // raster position, level
  size_t consumed;                          // bits, on success
};

TEST(H263CoeffCoding, DecodeFixtures) {
  const std::string esc = "0000011";
  // An escape is 7 prefix bits, last 1, run 6 and level 8, together 22 bits; the extended form
  // adds 11 and makes 33. Its level is split low part first: -31 has the low five bits 00001 and
  // the next six 111111. In the run-past-63 case the first level is kept and lastIndex stays 0,
  // its index.
  const DecodeCase cases[] = {
      {"escape last 1 run 0 level 1", esc + "1" + "000000" + "00000001", false, false, false, StatusOk, 0, {{0, 1}}, 22},
      {"escape level -128 plain", esc + "1" + "000000" + "10000000", false, false, false, StatusBitstreamError, -1, {}, 0},
      {"extended level -31", esc + "1" + "000000" + "10000000" + "00001" + "111111", false, false, true, StatusOk, 0,
       {{0, -31}}, 33},
      {"escape level 0", esc + "1" + "000000" + "00000000", false, false, true, StatusBitstreamError, -1, {}, 0},
      {"no code", "0000000000001111", false, false, false, StatusBitstreamError, -1, {}, 0},
      // (0, 0, 1) "10" then an escape with run 63: past the block.
      {"run past 63", "100" + esc + "1" + "111111" + "00000001", false, false, false, StatusBitstreamError, 0,
       {{0, 1}}, 0},
      // intra: first index 1; (1, 0, 1) "0111" + sign 1 lands at zigzag 1.
      {"intra from index 1", "01111", true, false, false, StatusOk, 1, {{1, -1}}, 5},
      // advanced intra: "110" + 0 is (0, 0, 2); then "0111" + 0 is (1, 0, 1).
      {"advanced intra", "1100" + std::string("01110"), true, true, false, StatusOk, 1, {{0, 2}, {1, 1}}, 9},
  };
  for (const DecodeCase& c : cases) {
    Bits b;
    b.put(c.bits);
    std::vector<uint8_t> in = b.bytes(0, 0, 4);
    int16_t block[64];
    for (auto& v : block) v = 77;
    uint8_t* p = in.data();
    int32_t k = 0, last = -9;
    const ZorStatus s = c.intra ? zoriDecodeCoeffsIntra_H263_1u16s(&p, &k, block, &last, c.advancedIntra,
                                                                    c.modQuant, 0)
                                : zoriDecodeCoeffsInter_H263_1u16s(&p, &k, block, &last, c.modQuant, 0);
    EXPECT_EQ(s, c.status) << c.name;
    EXPECT_EQ(last, c.lastIndex) << c.name;
    int16_t expect[64] = {};
    if (c.intra && !c.advancedIntra) expect[0] = 77;
    for (auto [pos, v] : c.levels) expect[pos] = int16_t(v);
    EXPECT_EQ(std::memcmp(block, expect, sizeof block), 0) << c.name;
    // On an error the read position must not move, even when a valid event came before the bad
    // one.
    const size_t used = s == StatusOk ? c.consumed : 0;
    EXPECT_EQ(p - in.data(), ptrdiff_t(used / 8)) << c.name;
    EXPECT_EQ(k, int32_t(used % 8)) << c.name;
  }
}

// A run of zero bits matches no code. Entry 1 is cleared although decoding fails, entry 0
// survives, and last becomes 0, the index before the first one coded.
TEST(H263CoeffCoding, IntraKeepsEntryZeroOnError) {
  const uint8_t in[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int16_t block[64];
  for (auto& v : block) v = 9;
  uint8_t* p = const_cast<uint8_t*>(in);
  int32_t k = 0, last = 5;
  EXPECT_EQ(zoriDecodeCoeffsIntra_H263_1u16s(&p, &k, block, &last, 0, 0, 0), StatusBitstreamError);
  EXPECT_EQ(block[0], 9);
  EXPECT_EQ(block[1], 0);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(p, in);
}

TEST(H263CoeffCoding, ReadsStayWithinFourBytesPastTheLastBit) {
  // One event (1, 0, 1) "0111" + 0 in byte 0; the page ends 4 bytes later.
  zt::GuardPage page(5);
  std::memset(page.data(), 0, 5);
  // 0x70 is 0111 0000: the word, sign 0 and three unused bits, so the offset ends at 5.
  page.data()[0] = 0x70;
  uint8_t* p = page.data();
  int32_t k = 0, last = 0;
  int16_t block[64];
  EXPECT_EQ(zoriDecodeCoeffsInter_H263_1u16s(&p, &k, block, &last, 0, 0), StatusOk);
  EXPECT_EQ(k, 5);
  // At offset 0 the DC code fills exactly one byte, so this page allows the DC reader no
  // look-ahead at all.
  zt::GuardPage dc(1);
  dc.data()[0] = 0xFF;
  p = dc.data();
  k = 0;
  int16_t v = 0;
  EXPECT_EQ(zoriDecodeDCIntra_H263_1u16s(&p, &k, &v), StatusOk);
  EXPECT_EQ(v, 128);
}

// The DC code equals its value except for 0xFF, which stands for 128; 0x80 and 0x00 are refused,
// and v then keeps its initial -1. Since the code is 8 bits long, success moves the pointer by one
// byte and leaves the offset as it was.
TEST(H263CoeffCoding, IntraDc) {
  struct {
    uint8_t code;
    ZorStatus status;
    int16_t value;
  } cases[] = {{0xFF, StatusOk, 128}, {0x80, StatusBitstreamError, -1}, {0x00, StatusBitstreamError, -1},
               {0x01, StatusOk, 1}, {0xFE, StatusOk, 254}, {0x7F, StatusOk, 127}};
  for (auto& c : cases)
    for (int lead = 0; lead < 8; ++lead) {
      Bits b;
      b.put(c.code, 8);
      std::vector<uint8_t> in = b.bytes(lead, 0xA5, 1);
      uint8_t* p = in.data();
      int32_t k = lead;
      int16_t v = -1;
      EXPECT_EQ(zoriDecodeDCIntra_H263_1u16s(&p, &k, &v), c.status);
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(p, in.data() + (c.status == StatusOk));
      EXPECT_EQ(k, lead);
    }
  // Writer: 128 as 1111 1111; at offset 3 the high three bits stay and the
  // next byte holds the low three bits of the code, then zeros.
  uint8_t out[3] = {0xFF, 0xFF, 0xEE};
  uint8_t* p = out;
  int32_t k = 3;
  EXPECT_EQ(zoriEncodeDCIntra_H263_16s1u(127, &p, &k), StatusOk);
  // 127 is 0111 1111: the kept bits 111 and the top five code bits 01111 give 1110 1111, and the
  // remaining 111 gives 1110 0000 in the next byte.
  EXPECT_EQ(out[0], 0xE0 | 0x0F);
  EXPECT_EQ(out[1], 0xE0);
  EXPECT_EQ(out[2], 0xEE);
  EXPECT_EQ(p, out + 1);
  EXPECT_EQ(k, 3);
  // p already stands at out[1], so the next call replaces that byte with the code for 128.
  k = 0;
  EXPECT_EQ(zoriEncodeDCIntra_H263_16s1u(128, &p, &k), StatusOk);
  EXPECT_EQ(out[1], 0xFF);
}

// With count 1 each event has last set. For those the table covers levels up to 3 at run 0 and
// runs up to 40, so level 4 and run 41 escape in 22 bits, while level 200 takes the extended
// 33-bit form.
TEST(H263CoeffCoding, WriterEscapesEventsOutsideTheTable) {
  struct {
    int run, level;
    bool modQuant;
    size_t bits;
  } cases[] = {{0, 200, true, 33}, {41, 1, false, 22}, {0, 4, false, 22}, {0, 3, false, 12}, {40, 1, false, 13}};
  for (auto& c : cases) {
    int16_t block[64] = {};
    block[zorvc::ZigzagScanTable[c.run]] = int16_t(c.level);
    uint8_t out[8] = {};
    uint8_t* p = out;
    int32_t k = 0;
    ASSERT_EQ(zoriEncodeCoeffsInter_H263_16s1u(block, &p, &k, 1, c.modQuant, 0), StatusOk);
    EXPECT_EQ(size_t(p - out) * 8 + size_t(k), c.bits) << c.run << " " << c.level;
  }
}

// ---- argument checks ----------------------------------------------------------------

TEST(H263CoeffCoding, ChecksInOrderWriteNothing) {
  uint8_t buf[16] = {0x70, 1, 2, 3, 4, 5, 6, 7};
  int16_t block[64] = {1};
  int32_t last = 3;
  // Calls with its own copies of pointer and offset and puts them in the snapshot, so a refused
  // call that advances either one fails too.
  auto run = [&](auto call, int32_t offset, uint8_t* bytePtr, ZorStatus want) {
    uint8_t* p = bytePtr;
    int32_t k = offset;
    zt::Snapshot snap;
    snap.add(buf, sizeof buf).add(block, sizeof block).addValue(last).addValue(p).addValue(k);
    EXPECT_STATUS_NOTHING_WRITTEN(call(&p, &k), want, snap);
  };
  int16_t dc = 5;
  auto decIntra = [&](uint8_t** pp, int32_t* pk) { return zoriDecodeCoeffsIntra_H263_1u16s(pp, pk, block, &last, 0, 0, 0); };
  auto decInter = [&](uint8_t** pp, int32_t* pk) { return zoriDecodeCoeffsInter_H263_1u16s(pp, pk, block, &last, 0, 0); };
  auto decDc = [&](uint8_t** pp, int32_t* pk) { return zoriDecodeDCIntra_H263_1u16s(pp, pk, &dc); };
  auto encDc = [&](uint8_t** pp, int32_t* pk) { return zoriEncodeDCIntra_H263_16s1u(5, pp, pk); };
  // Advanced intra is on because the only level of block sits at entry 0, which plain intra does
  // not code; otherwise the count would be a second bad argument.
  auto encIntra = [&](uint8_t** pp, int32_t* pk) { return zoriEncodeCoeffsIntra_H263_16s1u(block, pp, pk, 1, 1, 0, 0); };
  auto encInter = [&](uint8_t** pp, int32_t* pk) { return zoriEncodeCoeffsInter_H263_16s1u(block, pp, pk, 1, 0, 0); };
  for (int32_t bad : {8, -1}) {
    run(decIntra, bad, buf, StatusBadBitOffset);
    run(decInter, bad, buf, StatusBadBitOffset);
    run(decDc, bad, buf, StatusBadBitOffset);
    run(encDc, bad, buf, StatusBadBitOffset);
    run(encIntra, bad, buf, StatusBadBitOffset);
    run(encInter, bad, buf, StatusBadBitOffset);
    // The null byte pointer comes before the offset.
    run(decIntra, bad, nullptr, StatusNullPointer);
    run(encInter, bad, nullptr, StatusNullPointer);
    run(decDc, bad, nullptr, StatusNullPointer);
  }
  uint8_t* p = buf;
  int32_t k = 0;
  EXPECT_EQ(zoriDecodeCoeffsIntra_H263_1u16s(nullptr, &k, block, &last, 0, 0, 0), StatusNullPointer);
  EXPECT_EQ(zoriDecodeCoeffsIntra_H263_1u16s(&p, nullptr, block, &last, 0, 0, 0), StatusNullPointer);
  EXPECT_EQ(zoriDecodeCoeffsIntra_H263_1u16s(&p, &k, nullptr, &last, 0, 0, 0), StatusNullPointer);
  EXPECT_EQ(zoriDecodeCoeffsInter_H263_1u16s(&p, &k, block, nullptr, 0, 0), StatusNullPointer);
  EXPECT_EQ(zoriDecodeDCIntra_H263_1u16s(&p, &k, nullptr), StatusNullPointer);
  EXPECT_EQ(zoriEncodeDCIntra_H263_16s1u(1, nullptr, &k), StatusNullPointer);
  EXPECT_EQ(zoriEncodeDCIntra_H263_16s1u(1, &p, nullptr), StatusNullPointer);
  EXPECT_EQ(zoriEncodeCoeffsInter_H263_16s1u(nullptr, &p, &k, 1, 0, 0), StatusNullPointer);
  EXPECT_EQ(zoriEncodeCoeffsIntra_H263_16s1u(block, nullptr, &k, 1, 0, 0, 0), StatusNullPointer);
  // Counts: outside 1..64, or above the levels the writer would code (an
  // intra block without advanced intra codes only positions 1..63).
  int16_t full[64];
  for (auto& v : full) v = 1;
  struct {
    const int16_t* block;
    int32_t count;
    bool intra, ai;
  } counts[] = {{full, 0, false, false}, {full, 65, false, false}, {full, 64, true, false},
                {block, 2, false, false}, {block, 1, true, false}};
  for (auto& c : counts) {
    auto enc = [&](uint8_t** pp, int32_t* pk) {
      return c.intra ? zoriEncodeCoeffsIntra_H263_16s1u(c.block, pp, pk, c.count, c.ai, 0, 0)
                     : zoriEncodeCoeffsInter_H263_16s1u(c.block, pp, pk, c.count, 0, 0);
    };
    run(enc, 2, buf, StatusOutOfRange);
  }
  // Valid counts at the edges.
  uint8_t big[64];
  // The inter call codes 63 events (0, 0, 1) of 3 bits and a last one of 5, 194 bits in all, well
  // within the 64 bytes.
  p = big, k = 0;
  EXPECT_EQ(zoriEncodeCoeffsInter_H263_16s1u(full, &p, &k, 64, 0, 0), StatusOk);
  p = big, k = 0;
  EXPECT_EQ(zoriEncodeCoeffsIntra_H263_16s1u(full, &p, &k, 63, 0, 0, 0), StatusOk);
  EXPECT_LE(p, big + 64);
}

}  // namespace
