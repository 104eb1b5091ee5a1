#include <map>
#include <string>
#include <vector>

#include "core/scan_tables.h"
#include "rvlc_support.h"
#include "spec_buffer.h"

namespace {

using mt::Decoded;
using mt::Placed;
using Side = zt::GuardPage::Side;

// Largest run and level with a word, per table and last, from the file.
struct Limits {
  int maxRun[2][2] = {};
  std::map<int, int> maxLevel[2][2];  // by run
  std::map<std::pair<int, int>, std::string> word[2][2];  // (run, level)
  Limits() {
    for (const mt::RvlcRow& r : mt::readRvlcFile()) {
      maxRun[r.inter][r.last] = std::max(maxRun[r.inter][r.last], r.run);
      int& m = maxLevel[r.inter][r.last][r.run];
      m = std::max(m, r.level);
      word[r.inter][r.last][{r.run, r.level}] = r.code;
    }
  }
  int levelLimit(bool inter, int last, int run) const {
    auto it = maxLevel[inter][last].find(run);
    return it == maxLevel[inter][last].end() ? 0 : it->second;
  }
};

const Limits& limits() {
  static const Limits l;
  return l;
}

std::string word(bool inter, int last, int run, int level) { return limits().word[inter][last].at({run, level}); }

const uint8_t* scanTable(int kind) {
  static uint8_t raster[64];
  for (int i = 0; i < 64; ++i) raster[i] = uint8_t(i);
  return kind >= 0 && kind < 3 ? zorvc::ScanTables[kind] : raster;
}

// A level of one of the classes: within the table, just past the table's
// largest level, or anywhere up to 2047; either sign.
int randomLevel(bool inter, int last, int run) {
  const int lim = limits().levelLimit(inter, last, run);
  int level;
  switch (zt::randInt(0, 3)) {
    case 0:
    case 1: level = lim ? int(zt::randInt(1, lim)) : int(zt::randInt(1, 3)); break;
    case 2: level = lim + int(zt::randInt(1, 3)); break;
    default: level = int(zt::randInt(1, 2047));
  }
  return zt::randInt(0, 1) ? -level : level;
}

// A run class: short runs mostly, sometimes any run up to `max`, which
// reaches past the table's largest run.
int randomRun(int max) { return zt::randInt(0, 2) ? int(zt::randInt(0, std::min(max, 3))) : int(zt::randInt(0, max)); }

struct Block {
  bool inter, dcApart;
  int scan;  // -1, 0, 1, 2 (intra) or -1, 0, 1 (inter): the same order for the writer and the readers
  int16_t c[64] = {};
  int32_t n = 0, last = 0;  // nonzero count from the start index, last scan index
  int start() const { return dcApart ? 0 : -1; }
};

// A random block whose last coefficient sits at a random scan index.
Block randomBlock(bool inter, bool dcApart) {
  Block b{inter, dcApart, int(zt::randInt(-1, inter ? 1 : 2))};
  const uint8_t* scan = scanTable(b.scan);
  if (dcApart) b.c[0] = int16_t(zt::randInt(-32768, 32767));
  b.last = int32_t(zt::randInt(b.start() + 1, 63));
  for (int i = b.start();;) {
    const int room = b.last - i - 1;
    const bool final = room == 0 || zt::randInt(0, 5) == 0;
    const int run = final ? room : randomRun(room - 1);
    i += run + 1;
    b.c[scan[i]] = int16_t(randomLevel(inter, final, run));
    ++b.n;
    if (final) break;
  }
  return b;
}

// Writes the block at bit `bit` of buf, returns the bit after it.
int64_t encodeAt(const Block& b, std::vector<uint8_t>& buf, int64_t bit) {
  uint8_t* p = buf.data() + bit / 8;
  int32_t k = int32_t(bit % 8);
  const ZorStatus st = b.inter ? zoriEncodeCoeffsInter_MPEG4_16s1u(b.c, &p, &k, b.n, 1, b.scan)
                               : zoriEncodeCoeffsIntra_MPEG4_16s1u(b.c, &p, &k, b.n, 1, b.dcApart, b.scan);
  EXPECT_EQ(st, StatusOk);
  return (p - buf.data()) * 8 + k;
}

std::string bitString(const std::vector<uint8_t>& buf, int64_t from, int64_t to) {
  std::string s;
  for (int64_t i = from; i < to; ++i) s += char('0' + ((buf[i / 8] >> (7 - i % 8)) & 1));
  return s;
}

// The backward decoders store by scan index.
void expectScanOrder(const Decoded& d, const Block& b, const char* what, int trial) {
  const uint8_t* scan = scanTable(b.scan);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(d.c[i], b.dcApart && i == 0 ? b.c[0] : b.c[scan[i]]) << what << trial << " at " << i;
}

// Random blocks written by the reversible writers after a random preceding
// block read forward from their first bit and backward from their last bit:
// the same coefficients, last index and bit count both ways.
TEST(Rvlc, RoundTripForwardAndBackward) {
  zt::reseed(17);
  for (int trial = 0; trial < 3000; ++trial) {
    const bool inter = trial & 1, dcApart = !inter && (trial & 2);
    const Block prev = randomBlock(zt::randInt(0, 1), false), b = randomBlock(inter, dcApart);
    std::vector<uint8_t> buf(600, 0);
    const int64_t lead = zt::randInt(0, 7);
    const int64_t begin = encodeAt(prev, buf, lead), end = encodeAt(b, buf, begin);
    const std::string bits = bitString(buf, 0, end);

    Placed f(bits, 0, 3, Side::After);
    const Decoded d = mt::forwardAt(f, begin, inter, b.scan, dcApart, b.c[0]);
    ASSERT_EQ(d.status, StatusOk) << trial;
    ASSERT_EQ(d.last, b.last) << trial;
    ASSERT_EQ(d.cursor, end) << trial;
    for (int i = 0; i < 64; ++i) ASSERT_EQ(d.c[i], b.c[i]) << trial << " at " << i;

    Placed r(bits, 3, 0, Side::Before, 0xFF);
    const Decoded e = mt::backwardAt(r, end - 1, inter, dcApart, b.c[0]);
    ASSERT_EQ(e.status, StatusOk) << trial;
    ASSERT_EQ(e.last, b.last) << trial;
    ASSERT_EQ(e.cursor, begin - 1) << trial;
    expectScanOrder(e, b, "", trial);
  }
}

// A packet of blocks back to back, read backward block by block from its
// end, gives the blocks of the forward reading; the first block has no
// preceding code, and the zero bytes before the stream stop the reader.
TEST(Rvlc, BlocksBackToBackBackward) {
  zt::reseed(23);
  for (int trial = 0; trial < 300; ++trial) {
    const int count = int(zt::randInt(1, 8));
    std::vector<Block> blocks;
    std::vector<int64_t> edge{zt::randInt(0, 7)};
    std::vector<uint8_t> buf(600 * 8, 0);
    for (int i = 0; i < count; ++i) {
      const bool inter = zt::randInt(0, 1);
      blocks.push_back(randomBlock(inter, !inter && zt::randInt(0, 1)));
      edge.push_back(encodeAt(blocks.back(), buf, edge.back()));
    }
    const std::string bits = bitString(buf, 0, edge.back());
    Placed f(bits, 0, 3, Side::After), r(bits, 4, 0, Side::Before);
    for (int i = 0; i < count; ++i) {
      const Block& b = blocks[size_t(i)];
      const Decoded d = mt::forwardAt(f, edge[size_t(i)], b.inter, b.scan, b.dcApart, b.c[0]);
      ASSERT_EQ(d.status, StatusOk);
      ASSERT_EQ(d.cursor, edge[size_t(i) + 1]);
    }
    int64_t at = edge.back() - 1;
    for (int i = count - 1; i >= 1; --i) {
      const Block& b = blocks[size_t(i)];
      const Decoded e = mt::backwardAt(r, at, b.inter, b.dcApart, b.c[0]);
      ASSERT_EQ(e.status, StatusOk) << trial << " block " << i;
      ASSERT_EQ(e.last, b.last);
      ASSERT_EQ(e.cursor, edge[size_t(i)] - 1);
      expectScanOrder(e, b, "block ", i);
      at = e.cursor;
    }
    const Decoded e = mt::backwardAt(r, at, blocks[0].inter, blocks[0].dcApart, blocks[0].c[0]);
    ASSERT_EQ(e.status, StatusBitstreamError) << trial;
    ASSERT_EQ(e.cursor, at);
  }
}

struct Case {
  const char* what;
  bool inter;
  std::string block;  // the bits after the stop code
  ZorStatus status;
  std::vector<std::pair<int, int>> coeffs;  // scan index (-1: all), value
  int32_t last;
};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string escape(const std::string& opening, int last, int run, const std::string& marker1, int level,
                   const std::string& marker2, const std::string& closing) {
  return opening + mt::bitsOf(uint32_t(last), 1) + mt::bitsOf(uint32_t(run), 6) + marker1 +
         mt::bitsOf(uint32_t(level), 11) + marker2 + closing;
}

// Hand-worked blocks read backward after the closing word of a preceding
// block: stop rule, store positions, escape fields. On an error the cursor
// stays and the last index is the store position reached.
TEST(Rvlc, BackwardHandWorked) {
  const std::string close1 = word(false, 1, 0, 1) + "0";  // last 1, run 0, +1 (both tables)
  const std::string zero0 = word(false, 0, 0, 1) + "0";   // intra last 0, run 0, +1
  const Case cases[] = {
      {"first code with last 0", false, zero0, StatusBitstreamError, {}, 63},
      {"one code, run 5", true, word(true, 1, 5, 1) + "1", StatusOk, {{5, -1}}, 5},
      {"full block", false, repeat(zero0, 63) + close1, StatusOk, {{-1, 1}}, 63},
      {"one code too many", false, repeat(zero0, 64) + close1, StatusBitstreamError, {{-1, 1}}, -1},
      {"runs past the block", true, escape("00001", 0, 63, "1", 1, "1", "0000") + "0" + close1,
       StatusBitstreamError, {{63, 1}, {62, 1}}, -2},
      {"escape", false, escape("00001", 1, 5, "1", 1000, "1", "0000") + "1", StatusOk, {{5, -1000}}, 5},
      {"escape level 0", false, escape("00001", 1, 5, "1", 0, "1", "0000") + "1", StatusBitstreamError, {}, 63},
      {"escape first marker 0", false, escape("00001", 1, 5, "0", 9, "1", "0000") + "1", StatusBitstreamError, {}, 63},
      {"escape second marker 0", true, escape("00001", 1, 5, "1", 9, "0", "0000") + "1", StatusBitstreamError, {}, 63},
      {"escape opening 00011", true, escape("00011", 1, 5, "1", 9, "1", "0000") + "1", StatusBitstreamError, {}, 63},
  };
  for (const Case& c : cases) {
    const std::string bits = close1 + c.block;
    Placed r(bits, 3, 0, Side::Before, 0xFF);
    const Decoded e = mt::backwardAt(r, int64_t(bits.size()) - 1, c.inter);
    EXPECT_EQ(e.status, c.status) << c.what;
    EXPECT_EQ(e.last, c.last) << c.what;
    EXPECT_EQ(e.cursor, c.status == StatusOk ? int64_t(close1.size()) - 1 : int64_t(bits.size()) - 1) << c.what;
    int16_t want[64] = {};
    for (auto [i, v] : c.coeffs)
      for (int k = i < 0 ? 0 : i; k <= (i < 0 ? 63 : i); ++k) want[k] = int16_t(v);  // -1: every index
    for (int i = 0; i < 64; ++i) ASSERT_EQ(e.c[i], want[i]) << c.what << " at " << i;
  }
}

// Escape fields forward: the same blocks read from their first bit.
TEST(Rvlc, ForwardEscapes) {
  const Case cases[] = {
      {"escape", false, escape("00001", 1, 5, "1", 1000, "1", "0000") + "1", StatusOk, {{5, -1000}}, 5},
      {"escape, largest level", true, escape("00001", 1, 63, "1", 2047, "1", "0000") + "0", StatusOk, {{63, 2047}}, 63},
      {"escape level 0", false, escape("00001", 1, 5, "1", 0, "1", "0000") + "1", StatusBitstreamError, {}, -1},
      {"escape first marker 0", true, escape("00001", 1, 5, "0", 9, "1", "0000") + "1", StatusBitstreamError, {}, -1},
      {"escape second marker 0", false, escape("00001", 1, 5, "1", 9, "0", "0000") + "1", StatusBitstreamError, {}, -1},
      {"escape closing 00010", true, escape("00001", 1, 5, "1", 9, "1", "0001") + "0", StatusBitstreamError, {}, -1},
      {"five zero bits", false, "00000111", StatusBitstreamError, {}, -1},
      {"escape, run 63", true, escape("00001", 1, 63, "1", 1, "1", "0000") + "0", StatusOk, {{63, 1}}, 63},
  };
  for (const Case& c : cases) {
    Placed f(c.block, 0, 3, Side::After);
    const Decoded d = mt::forwardAt(f, 0, c.inter, -1);
    EXPECT_EQ(d.status, c.status) << c.what;
    EXPECT_EQ(d.last, c.last) << c.what;
    EXPECT_EQ(d.cursor, c.status == StatusOk ? int64_t(c.block.size()) : 0) << c.what;
    int16_t want[64] = {};
    for (auto [i, v] : c.coeffs) want[i] = int16_t(v);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(d.c[i], want[i]) << c.what << " at " << i;
  }
  // An index of 64 or more ends decoding with that index.
  const std::string bits = word(false, 0, 0, 1) + "0" + escape("00001", 1, 63, "1", 1, "1", "0000") + "0";
  Placed f(bits, 0, 3, Side::After);
  const Decoded d = mt::forwardAt(f, 0, false, -1);
  EXPECT_EQ(d.status, StatusBitstreamError);
  EXPECT_EQ(d.last, 64);
  EXPECT_EQ(d.cursor, 0);
  EXPECT_EQ(d.c[0], 1);
}

// The writers' escape layout, the table edge, and the level -2048 that the
// escape cannot carry (its LEVEL field reads 0 and is refused).
TEST(Rvlc, WriterEscapes) {
  auto written = [](bool inter, int scanIndex, int level) {
    int16_t c[64] = {};
    c[scanIndex] = int16_t(level);
    std::vector<uint8_t> buf(8, 0);
    uint8_t* p = buf.data();
    int32_t k = 0;
    EXPECT_EQ(inter ? zoriEncodeCoeffsInter_MPEG4_16s1u(c, &p, &k, 1, 1, -1)
                    : zoriEncodeCoeffsIntra_MPEG4_16s1u(c, &p, &k, 1, 1, 0, -1),
              StatusOk);
    return bitString(buf, 0, (p - buf.data()) * 8 + k);
  };
  EXPECT_EQ(written(false, 2, -1000), escape("00001", 1, 2, "1", 1000, "1", "0000") + "1");
  EXPECT_EQ(written(true, 44, 1), word(true, 1, 44, 1) + "0");
  EXPECT_EQ(word(true, 1, 44, 1).size(), 15u);
  EXPECT_EQ(written(true, 45, 1), escape("00001", 1, 45, "1", 1, "1", "0000") + "0");
  const int lim = limits().levelLimit(false, 1, 0);
  EXPECT_EQ(written(false, 0, lim), word(false, 1, 0, lim) + "0");
  EXPECT_EQ(written(false, 0, -(lim + 1)), escape("00001", 1, 0, "1", lim + 1, "1", "0000") + "1");
  const std::string bad = written(false, 0, -2048);
  EXPECT_EQ(bad, escape("00001", 1, 0, "1", 0, "1", "0000") + "1");
  Placed f(bad, 0, 3, Side::After);
  EXPECT_EQ(mt::forwardAt(f, 0, false, -1).status, StatusBitstreamError);
  Placed r(word(false, 1, 0, 1) + "0" + bad, 3, 0, Side::Before);
  EXPECT_EQ(mt::backwardAt(r, int64_t(word(false, 1, 0, 1).size() + 1 + bad.size()) - 1, false).status,
            StatusBitstreamError);
}

// With dcApart, entry 0 keeps its value and a one-code block with run 5
// lands at index s + 6 = 6, in both directions.
TEST(Rvlc, DcApartKeepsEntryZero) {
  const std::string close1 = word(false, 1, 0, 1) + "0", block = word(false, 1, 5, 1) + "1";
  Placed f(block, 0, 3, Side::After), r(close1 + block, 3, 0, Side::Before);
  const Decoded d = mt::forwardAt(f, 0, false, -1, true, -77);
  const Decoded e = mt::backwardAt(r, int64_t(close1.size() + block.size()) - 1, false, true, -77);
  for (const Decoded& x : {d, e}) {
    EXPECT_EQ(x.status, StatusOk);
    EXPECT_EQ(x.last, 6);
    EXPECT_EQ(x.c[0], -77);
    EXPECT_EQ(x.c[6], -1);
  }
}

// The preceding block's final code right at the start of readable memory
// (three bytes after a protected page, as much as the readers may fetch
// before it), every closing word at every bit position.
TEST(Rvlc, BackwardStopsInsideTheReadBehind) {
  const std::string block = word(true, 1, 0, 1) + "1";
  for (const auto& [key, stopWord] : limits().word[1][1])
    for (int lead = 0; lead < 8; ++lead) {
      const std::string bits = std::string(size_t(lead), '1') + stopWord + "0" + block;
      Placed r(bits, 3, 0, Side::Before, 0xFF);
      const Decoded e = mt::backwardAt(r, int64_t(bits.size()) - 1, true);
      ASSERT_EQ(e.status, StatusOk) << stopWord << " " << lead;
      ASSERT_EQ(e.cursor, int64_t(lead + stopWord.size()));
      ASSERT_EQ(e.c[0], -1);
    }
}

// Arbitrary bits: the backward reader after four zero bytes that follow a
// protected page, the forward reader before sixteen zero bytes and a
// protected page, never leave that memory; an error leaves the cursor.
TEST(Rvlc, ArbitraryBitsStayInside) {
  zt::reseed(29);
  for (int trial = 0; trial < 4000; ++trial) {
    const std::string bits = [] {
      std::string s;
      const int n = int(zt::randInt(1, 48));
      for (int i = 0; i < n; ++i) s += zt::randInt(0, 3) ? char('0' + zt::randInt(0, 1)) : '0';
      return s;
    }();
    const bool inter = trial & 1, dcApart = !inter && (trial & 2);
    const int64_t at = zt::randInt(0, int64_t(bits.size()) - 1);
    Placed r(bits, 4, 0, Side::Before), f(bits, 0, 16, Side::After);
    const Decoded e = mt::backwardAt(r, at, inter, dcApart, 5);
    ASSERT_TRUE(e.status == StatusOk || e.status == StatusBitstreamError);
    if (e.status == StatusOk) {
      ASSERT_LT(e.cursor, at);
      ASSERT_TRUE(e.last >= (dcApart ? 0 : -1) && e.last <= 63);
    } else {
      ASSERT_EQ(e.cursor, at);
    }
    const Decoded d = mt::forwardAt(f, at, inter, int(zt::randInt(-1, 2)), dcApart, 5);
    ASSERT_TRUE(d.status == StatusOk || d.status == StatusBitstreamError);
    if (d.status != StatusOk) {
      ASSERT_EQ(d.cursor, at);
    }
    if (dcApart) {
      ASSERT_TRUE(e.c[0] == 5 && d.c[0] == 5);
    }
  }
}

TEST(Rvlc, BackwardChecksInOrderWriteNothing) {
  uint8_t data[4] = {0x00, 0x70};
  int16_t c[64];
  for (int inter = 0; inter < 2; ++inter) {
    uint8_t* p = data + 1;
    uint8_t* none = nullptr;
    int32_t k = 4, bad = 8, neg = -1, last = 7;
    for (auto& v : c) v = 3;
    zt::Snapshot snap;
    snap.add(c, sizeof c).addValue(last).addValue(p).addValue(k).add(data, sizeof data);
    auto call = [&](uint8_t** pp, int32_t* pk, int16_t* pc, int32_t* pl) {
      return inter ? zoriDecodeCoeffsInterRVLCBack_MPEG4_1u16s(pp, pk, pc, pl)
                   : zoriDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(pp, pk, pc, pl, 1);
    };
    EXPECT_STATUS_NOTHING_WRITTEN(call(nullptr, &bad, c, &last), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(call(&p, nullptr, c, &last), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(call(&p, &bad, nullptr, &last), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(call(&p, &bad, c, nullptr), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(call(&none, &bad, c, &last), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(call(&p, &bad, c, &last), StatusBadBitOffset, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(call(&p, &neg, c, &last), StatusBadBitOffset, snap);
  }
}

using InvBuffer = mt::SpecBuffer<zorvc::mpeg4::QuantInvSpec_MPEG4, 156>;

// The one-pass reconstruction with rvlc set equals the forward decoding
// followed by the inverse quantiser at last index 63 (scan 1 alternate-
// vertical, any other value zigzag).
TEST(Rvlc, ReconstructEqualsDecodeThenDequantise) {
  zt::reseed(31);
  for (int trial = 0; trial < 600; ++trial) {
    Block b = randomBlock(true, false);
    const int scan = int(zt::randInt(-1, 5));
    b.scan = scan == 1 ? 1 : 0;
    std::vector<uint8_t> buf(600, 0);
    const int64_t lead = zt::randInt(0, 7), end = encodeAt(b, buf, lead);
    Placed f(bitString(buf, 0, end), 0, 3, Side::After);
    const int32_t depth = int32_t(zt::randInt(4, 12));
    const std::vector<uint8_t> m = zt::randomVector<uint8_t>(64, 1, 255);
    InvBuffer spec;
    ASSERT_EQ(zoriQuantInvInterInit_MPEG4(trial & 1 ? m.data() : nullptr, spec.p, depth), StatusOk);
    const int32_t qp = int32_t(zt::randInt(1, (1 << (depth - 3)) - 1));
    Decoded want = mt::forwardAt(f, lead, true, b.scan);
    ASSERT_EQ(want.status, StatusOk);
    ASSERT_EQ(zoriQuantInvInter_MPEG4_16s_C1I(want.c, 63, spec.p, qp), StatusOk);
    const Decoded got = mt::decodeAt(f, lead, 0, [&](uint8_t** pp, int32_t* pk, int16_t* c, int32_t* pl) {
      return zoriReconstructCoeffsInter_MPEG4_1u16s(pp, pk, c, pl, 1, scan, spec.p, qp);
    });
    ASSERT_EQ(got.status, StatusOk) << trial;
    ASSERT_EQ(got.last, want.last);
    ASSERT_EQ(got.cursor, end);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(got.c[i], want.c[i]) << trial << " at " << i;
  }
}

// With rvlc set the record and QP are checked after decoding: the cursor has
// moved, the last index is written and the levels stay undequantised; a
// decoding error comes first.
TEST(Rvlc, ReconstructChecksAfterDecoding) {
  InvBuffer inter, intra;
  ASSERT_EQ(zoriQuantInvInterInit_MPEG4(nullptr, inter.p, 8), StatusOk);
  ASSERT_EQ(zoriQuantInvIntraInit_MPEG4(nullptr, intra.p, 8), StatusOk);
  const std::string block = word(true, 1, 2, 1) + "1";
  Placed f(block, 0, 3, Side::After);
  struct {
    const void* spec;
    int32_t qp;
    ZorStatus status;
  } const cases[] = {{nullptr, 3, StatusNullPointer}, {intra.p, 3, StatusRecordMismatch},
                     {inter.p, 0, StatusBadQuantiser}, {inter.p, 32, StatusBadQuantiser}, {inter.p, 3, StatusOk}};
  for (const auto& c : cases) {
    const Decoded d = mt::decodeAt(f, 0, 0, [&](uint8_t** pp, int32_t* pk, int16_t* co, int32_t* pl) {
      return zoriReconstructCoeffsInter_MPEG4_1u16s(pp, pk, co, pl, 1, 0, c.spec, c.qp);
    });
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.cursor, int64_t(block.size()));
    EXPECT_EQ(d.last, 2);
    EXPECT_EQ(d.c[zorvc::ZigzagScanTable[2]], c.status == StatusOk ? -9 : -1);  // -(2 * 3 * 1 + 3)
  }
  Placed z("000000000", 0, 3, Side::After);
  const Decoded d = mt::decodeAt(z, 0, 0, [&](uint8_t** pp, int32_t* pk, int16_t* co, int32_t* pl) {
    return zoriReconstructCoeffsInter_MPEG4_1u16s(pp, pk, co, pl, 1, 0, nullptr, 3);
  });
  EXPECT_EQ(d.status, StatusBitstreamError);
  EXPECT_EQ(d.cursor, 0);
  EXPECT_EQ(d.last, -1);
}

}  // namespace
