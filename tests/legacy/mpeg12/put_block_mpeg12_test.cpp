#include <algorithm>
#include <climits>
#include <numeric>
#include <vector>

#include "support/test_support.h"
#include "zorcore/zorcore.h"
#include "zorvc.h"

namespace {

// The code set of the decoder tests: "10" end of block, "000001" escape and
// sign-bit codes for a few (run, |level|) pairs, as {code, run, level}
// records grouped by length.
std::vector<int32_t> runLevelSource() {
  struct C {
    uint32_t bits;
    int len, run, level;
  };
  const C base[] = {{0b11, 2, 0, 1},     {0b011, 3, 1, 1},    {0b0100, 4, 0, 2},   {0b0101, 4, 2, 1},
                    {0b00101, 5, 0, 3},  {0b00111, 5, 3, 1},  {0b00110, 5, 4, 1},  {0b000110, 6, 1, 2},
                    {0b000111, 6, 5, 1}};
  std::vector<std::vector<int32_t>> byLen(10);
  byLen[2].insert(byLen[2].end(), {0b10, 254, 0});
  byLen[6].insert(byLen[6].end(), {0b000001, 255, 0});
  for (const C& c : base) {
    byLen[size_t(c.len + 1)].insert(byLen[size_t(c.len + 1)].end(), {int32_t(c.bits << 1), c.run, c.level});
    byLen[size_t(c.len + 1)].insert(byLen[size_t(c.len + 1)].end(), {int32_t(c.bits << 1 | 1), c.run, -c.level});
  }
  std::vector<int32_t> s = {0, 2, 9, 8};
  for (int len = 1; len < 10; ++len) {
    s.push_back(int32_t(byLen[size_t(len)].size() / 3));
    s.insert(s.end(), byLen[size_t(len)].begin(), byLen[size_t(len)].end());
  }
  s.push_back(-1);
  return s;
}

// DC size s: canonical codes of lengths 2,2,3,3,4,...; {code, length} pairs
// for the writer and a code list for the decoder's table.
struct DcSizes {
  std::vector<int32_t> pairs, source;
  DcSizes() {
    const int lens[12] = {2, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 10};
    uint32_t next = 0;
    int prev = 2;
    std::vector<std::vector<int32_t>> byLen(11);
    for (int s = 0; s < 12; ++s) {
      next <<= (lens[s] - prev);
      prev = lens[s];
      pairs.insert(pairs.end(), {int32_t(next), lens[s]});
      byLen[size_t(lens[s])].insert(byLen[size_t(lens[s])].end(), {int32_t(next), s});
      ++next;
    }
    source = {0, 2, 4, 6};
    for (int len = 1; len <= 10; ++len) {
      source.push_back(int32_t(byLen[size_t(len)].size() / 2));
      source.insert(source.end(), byLen[size_t(len)].begin(), byLen[size_t(len)].end());
    }
    source.push_back(-1);
  }
};

struct Tables {
  DcSizes dc;
  std::vector<int32_t> src = runLevelSource();
  int32_t *enc = nullptr, *dec = nullptr, *dcDec = nullptr;
  Tables() {
    EXPECT_EQ(zoriCreateRLEncodeTable(src.data(), &enc), StatusOk);
    EXPECT_EQ(zoriHuffmanRunLevelTableInitAlloc_32s(src.data(), &dec), StatusOk);
    EXPECT_EQ(zoriHuffmanTableInitAlloc_32s(dc.source.data(), &dcDec), StatusOk);
  }
  ~Tables() {
    zoriHuffmanTableFree_32s(enc);
    zoriHuffmanTableFree_32s(dec);
    zoriHuffmanTableFree_32s(dcDec);
  }
};

TEST(Mpeg12PutBlock, TableLayout) {
  Tables t;
  // Runs 0..5; counts: run 0: 6 codes (levels +-1..3), run 1: 4, runs 2..5: 2.
  const int32_t* tab = t.enc;
  EXPECT_EQ(uint32_t(tab[0]) >> 20, 5u);
  EXPECT_EQ(tab[0] & 0x3FF, int32_t(6 | (1 << 4)));          // escape: length 6, code 1
  EXPECT_EQ((tab[0] >> 10) & 0x3FF, int32_t(2 | (2 << 4)));  // end of block: length 2, code 2
  EXPECT_EQ(tab[1], 8 + 4 * (5 + 3));                         // centre of run 0 in bytes
  EXPECT_EQ(tab[2], tab[1] + 4 * (3 + 2 + 1));
  EXPECT_EQ(tab[tab[1] / 4], 3);                              // largest level of run 0
  EXPECT_EQ(tab[tab[1] / 4 + 1], int32_t((0b110u << 16) | 3u));  // run 0, +1: "110"
  EXPECT_EQ(tab[tab[1] / 4 - 2], int32_t((0b01001u << 16) | 5u));  // run 0, -2: "01001"
  // An empty source: a 12-byte table, every pair escaped.
  const int32_t empty[] = {0, 1, 4, -1};
  int32_t* e = nullptr;
  zorcoreTestReset();
  ASSERT_EQ(zoriCreateRLEncodeTable(empty, &e), StatusOk);
  EXPECT_EQ(e[0], 0);
  EXPECT_EQ(e[1], 8);
  EXPECT_EQ(e[2], -1);
  zoriHuffmanTableFree_32s(e);
  zorcoreTestFailAllocation(1);
  int32_t* f = reinterpret_cast<int32_t*>(0x10);
  EXPECT_EQ(zoriCreateRLEncodeTable(empty, &f), StatusNoMemory);
  EXPECT_EQ(f, reinterpret_cast<int32_t*>(0x10));
  zorcoreTestReset();
  EXPECT_EQ(zoriCreateRLEncodeTable(nullptr, &f), StatusNullPointer);
  EXPECT_EQ(zoriCreateRLEncodeTable(empty, nullptr), StatusNullPointer);
}

int bitsWritten(const std::vector<uint32_t>& words, const uint32_t* p, int32_t free) {
  return int(p - words.data()) * 32 + (32 - free);
}

TEST(Mpeg12PutBlock, KnownBits) {
  Tables t;
  std::vector<int32_t> scan(64);
  std::iota(scan.begin(), scan.end(), 0);
  // DC differentials: 0 -> size 0 only; -1 -> size 1, bit 0; +1 -> size 1, bit 1; -3 -> size 2, bits 00.
  const std::pair<int, std::pair<uint32_t, int>> cases[] = {
      {0, {0b00, 2}}, {-1, {0b010, 3}}, {1, {0b011, 3}}, {-3, {0b10000, 5}}};
  for (auto& [d, want] : cases) {
    std::vector<uint32_t> words(4, 0);
    uint32_t* p = words.data();
    int32_t free = 32, pred = 100;
    std::vector<int16_t> c(64, 0);
    c[0] = int16_t(100 + d);
    ASSERT_EQ(zoriPutIntraBlock(&p, &free, c.data(), &pred, t.dc.pairs.data(), t.enc, scan.data(), 2, 2, 0),
              StatusOk);
    EXPECT_EQ(pred, 100 + d);
    const int n = want.second + 2;
    EXPECT_EQ(bitsWritten(words, p, free), n);
    EXPECT_EQ(words[0] >> (32 - n), (want.first << 2) | 2u) << d;
  }
  // Non-intra +1 alone: "10" then end of block "10".
  std::vector<uint32_t> words(4, 0);
  uint32_t* p = words.data();
  int32_t free = 32;
  std::vector<int16_t> c(64, 0);
  c[0] = 1;
  ASSERT_EQ(zoriPutNonIntraBlock(&p, &free, c.data(), t.enc, scan.data(), 2, 2, 1), StatusOk);
  EXPECT_EQ(words[0] >> 28, 0b1010u);
  // Count 0 with a zero at position 0: only the end of block.
  c[0] = 0;
  p = words.data();
  free = 32;
  words.assign(4, 0);
  ASSERT_EQ(zoriPutNonIntraBlock(&p, &free, c.data(), t.enc, scan.data(), 2, 2, 0), StatusOk);
  EXPECT_EQ(free, 30);
  // Counts below the first coefficient write it and the end of block: "11" "10".
  c[0] = -1;
  for (const int32_t count : {0, -5, INT32_MIN}) {
    words.assign(4, 0);
    p = words.data();
    free = 32;
    ASSERT_EQ(zoriPutNonIntraBlock(&p, &free, c.data(), t.enc, scan.data(), 2, 2, count), StatusOk);
    EXPECT_EQ(free, 28) << count;
    EXPECT_EQ(words[0] >> 28, 0b1110u) << count;
  }
  c[0] = 0;
  // A code that ends on the last bit of a word leaves the next word unstored.
  words.assign(4, 0xFFFFFFFFu);
  words[0] = 0;
  p = words.data();
  free = 2;
  ASSERT_EQ(zoriPutNonIntraBlock(&p, &free, c.data(), t.enc, scan.data(), 2, 2, 0), StatusOk);
  EXPECT_EQ(p, words.data() + 1);
  EXPECT_EQ(free, 32);
  EXPECT_EQ(words[1], 0xFFFFFFFFu);
  EXPECT_EQ(words[0], 2u);
}

// Blocks written by the writers decode back through the decoders.
TEST(Mpeg12PutBlock, RoundTripThroughTheDecoders) {
  Tables t;
  zt::reseed(61);
  for (int trial = 0; trial < 1000; ++trial) {
    const bool intra = trial % 2 == 0;
    std::vector<int32_t> scan(64);
    std::iota(scan.begin(), scan.end(), 0);
    std::shuffle(scan.begin() + 1, scan.end(), zt::rng());
    std::vector<int16_t> c(64, 0);
    int nonzero = 0, ac = 0;
    for (int k = 0; k < 64; ++k) {
      if (zt::randInt(0, 5) == 0) {
        int v = int(zt::randInt(1, k % 4 == 0 ? 2047 : 3)) * (zt::randInt(0, 1) ? 1 : -1);
        c[size_t(scan[size_t(k)])] = int16_t(v);
        ++nonzero;
        ac += k > 0;
      }
    }
    if (intra) c[0] = int16_t(zt::randInt(0, 2047));
    // A non-intra block is coded only with a coefficient: a leading "10"
    // reads back as the first coefficient +1, not as an empty block.
    if (!intra && nonzero == 0) {
      c[size_t(scan[63])] = 1;
      nonzero = ac = 1;
    }
    std::vector<uint32_t> words(200, 0);
    const int pre = int(zt::randInt(0, 31));
    uint32_t* p = words.data();
    int32_t free = 32 - pre, pred = int32_t(zt::randInt(0, 2047));
    const int32_t predIn = pred;
    ZorStatus st = intra ? zoriPutIntraBlock(&p, &free, c.data(), &pred, t.dc.pairs.data(), t.enc, scan.data(), 2, 2,
                                             ac)
                         : zoriPutNonIntraBlock(&p, &free, c.data(), t.enc, scan.data(), 2, 2, nonzero);
    ASSERT_EQ(st, StatusOk);
    const int end = bitsWritten(words, p, free);
    // MPEG-2 decoding with QP 1 and weight 16 gives the levels back (plus
    // mismatch control on position 63).
    std::vector<int16_t> w(64, 16), out(64);
    uint32_t* r = words.data();
    int32_t bit = 31 - pre, last = 0;
    int16_t dcPred = int16_t(predIn);
    st = intra ? zoriReconstructDCTBlockIntra_MPEG2_32s(&r, &bit, t.dcDec, t.dec, scan.data(), 1, w.data(), &dcPred, 0,
                                                        out.data(), &last)
               : zoriReconstructDCTBlock_MPEG2_32s(&r, &bit, t.dec, t.dec, scan.data(), 1, nullptr, out.data(), &last);
    ASSERT_EQ(st, StatusOk) << trial;
    std::vector<int64_t> want(c.begin(), c.end());
    int64_t sum = 0;
    for (int64_t v : want) sum += v;
    if (sum % 2 == 0) want[63] += (want[63] % 2 == 0) ? 1 : -1;
    for (int k = 0; k < 64; ++k) ASSERT_EQ(out[size_t(k)], want[size_t(k)]) << trial << " " << k;
    EXPECT_EQ(int(r - words.data()) * 32 + (31 - bit), end);
    if (intra) {
      EXPECT_EQ(pred, c[0]);
    }
  }
}

TEST(Mpeg12PutBlock, ChecksWriteNothing) {
  Tables t;
  std::vector<int32_t> scan(64, 0);
  std::vector<int16_t> c(64, 1);
  uint32_t words[4] = {};
  uint32_t* p = words;
  uint32_t* none = nullptr;
  int32_t free = 32, pred = 3;
  zt::Snapshot snap;
  snap.add(words, sizeof words).addValue(p).addValue(free).addValue(pred);
  EXPECT_STATUS_NOTHING_WRITTEN(
      zoriPutIntraBlock(&none, &free, c.data(), &pred, t.dc.pairs.data(), t.enc, scan.data(), 2, 2, 5),
      StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(
      zoriPutIntraBlock(&p, &free, c.data(), &pred, t.dc.pairs.data(), t.enc, nullptr, 2, 2, 5), StatusNullPointer,
      snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriPutNonIntraBlock(&p, nullptr, c.data(), t.enc, scan.data(), 2, 2, 5),
                                StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriPutNonIntraBlock(&none, &free, c.data(), t.enc, scan.data(), 2, 2, 5),
                                StatusNullPointer, snap);
}

}  // namespace
