#include <gtest/gtest.h>

#include <set>

#include "avs_bits.h"
#include "support/test_support.h"
#include "zorvc/avs.h"

using namespace avs_test;

namespace {

using DecodeFn = ZorStatus (*)(uint32_t**, int32_t*, int32_t*, int16_t*, int32_t);
constexpr DecodeFn kDecoders[3] = {zoriDecodeLumaBlockIntra_AVS_1u16s, zoriDecodeLumaBlockInter_AVS_1u16s,
                                   zoriDecodeChromaBlock_AVS_1u16s};

constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
constexpr int kField[64] = {0,  8,  16, 1,  24, 32, 9,  17, 40, 48, 25, 2,  10, 56, 33, 18,
                            3,  41, 49, 26, 11, 19, 4,  57, 34, 12, 42, 27, 20, 50, 35, 28,
                            5,  13, 58, 43, 36, 21, 6,  29, 51, 44, 14, 22, 37, 59, 52, 30,
                            45, 60, 38, 53, 46, 61, 54, 7,  62, 15, 23, 31, 39, 47, 55, 63};

struct Decoded {
  ZorStatus status;
  int32_t count;
  int16_t coeffs[64];
  ptrdiff_t wordsUsed;
  int32_t index;
};

Decoded decode(Family f, std::vector<uint32_t>& words, int startIndex, int scanType) {
  Decoded d{};
  uint32_t* p = words.data();
  int32_t idx = startIndex;
  d.count = -99;
  d.status = kDecoders[f](&p, &idx, &d.count, d.coeffs, scanType);
  d.wordsUsed = p - words.data();
  d.index = idx;
  return d;
}

// Expected coefficients of pairs given in stream order.
std::vector<int16_t> place(const std::vector<Pair>& pairs, int scanType, int* count) {
  std::vector<int16_t> out(64, 0);
  int total = 0;
  for (const Pair& p : pairs) total += p.run + 1;
  *count = scanType == 0 ? total : 63;
  const int* scan = (scanType & 1) ? kField : kZigzag;
  int s = total;
  for (const Pair& p : pairs) {
    s -= 1;
    out[scan[s]] = static_cast<int16_t>(static_cast<uint16_t>(p.level));
    s -= p.run;
  }
  return out;
}

TEST(AvsCoeffTables, ShapeOfEveryTable) {
  for (int f = 0; f < 3; ++f) {
    const FamilyTables& ft = familyTables(Family(f));
    for (int t = 0; t < ft.count; ++t) {
      std::set<std::pair<int, int>> seen;
      int eobs = 0, maxRun = 0;
      for (int c = 0; c < 59; ++c) {
        const CodeEntry& e = ft.codes[t][c];
        if (e.run == 64) {
          ++eobs;
          continue;
        }
        EXPECT_TRUE(seen.insert({e.run, e.level}).second) << f << "/" << t << " code " << c;
        EXPECT_TRUE(seen.count({e.run, e.level}) && e.level != 0);
        maxRun = std::max(maxRun, e.run);
      }
      EXPECT_EQ(eobs, 1);
      EXPECT_EQ(maxRun, ft.maxRun[t]) << f << "/" << t;
      for (int r = 0; r <= maxRun; ++r) EXPECT_TRUE(seen.count({r, 1}) && seen.count({r, -1})) << r;
      for (const auto& [r, l] : seen) EXPECT_TRUE(seen.count({r, -l}));
    }
  }
}

TEST(AvsCoeffDecode, HandWorkedStreams) {
  struct Case {
    Family f;
    const char* bits;
    int scanType;
    int count;
    std::vector<std::pair<int, int>> coeffs;  // raster position, value
  };
  const Case cases[] = {
      // Intra code 58 (order 2: 000 1 11110) is the end of block.
      {kIntra, "000111110", 0, 0, {}},
      {kIntra, "000111110", 2, 63, {}},
      // (0, +1), then Intra 1's end of block, code 8 = 01 100.
      {kIntra, "100" "01100", 0, 1, {{0, 1}}},
      // (0, -1) with the field scan.
      {kIntra, "101" "01100", 1, 63, {{0, -1}}},
      // Escape 66 = run 3 positive (0001 00110), e = 0 (order 1: 10): level 1 + 2.
      // Magnitude 3 moves to Intra 3, whose end of block is code 8.
      {kIntra, "00001000110" "10" "01100", 0, 4, {{16, 3}}},
      // Escape 106 = run 23 positive, past Intra 0's largest run: level 1 + e, e = 1 (order 1: 11).
      {kIntra, "00001101110" "11" "01100", 0, 24, {{kZigzag[23], 2}}},
      // Inter: (0, +1) as order-3 code 0 (1000), then Inter 1's end of block,
      // code 2 in order 2 (110).
      {kInter, "1000" "110", 0, 1, {{0, 1}}},
      // Chroma escape 59 = run 0 negative (order 2: 0001 11111); e = 0
      // (order 0: 1) plus Chroma 0's reference level 5 gives magnitude 5 ->
      // Chroma 4 (order 0), end of block code 0 = "1".
      {kChroma, "000111111" "1" "1", 0, 1, {{0, -5}}},
  };
  for (const Case& c : cases) {
    BitWriter w;
    w.text(c.bits);
    std::vector<uint32_t> words = w.words();
    Decoded d = decode(c.f, words, 31, c.scanType);
    ASSERT_EQ(d.status, StatusOk) << c.bits;
    EXPECT_EQ(d.count, c.count) << c.bits;
    EXPECT_EQ(d.wordsUsed * 32 + (31 - d.index), int64_t(strlen(c.bits))) << c.bits;
    std::vector<int16_t> expect(64, 0);
    for (auto [pos, v] : c.coeffs) expect[pos] = int16_t(v);
    EXPECT_EQ(std::vector<int16_t>(d.coeffs, d.coeffs + 64), expect) << c.bits;
  }
}

// Random blocks written by the test-side encoder, at every start bit.
TEST(AvsCoeffDecode, RoundTripRandomBlocks) {
  zt::reseed(101);
  for (int iter = 0; iter < 3000; ++iter) {
    const Family f = Family(iter % 3);
    std::vector<Pair> pairs;
    int room = 64;
    const int n = int(zt::randInt(0, 20));
    for (int i = 0; i < n && room > 0; ++i) {
      const int run = int(zt::randInt(0, std::min(room - 1, zt::randInt(0, 1) ? 3 : 40)));
      int mag = int(zt::randInt(0, 3) ? zt::randInt(1, 4) : zt::randInt(1, 3000));
      pairs.push_back({run, zt::randInt(0, 1) ? mag : -mag});
      room -= run + 1;
    }
    const int start = int(zt::randInt(0, 31));
    const int scanType = int(zt::randInt(0, 3));
    BitWriter w(start);
    const bool full = room == 0 && zt::randInt(0, 1);
    writeBlock(w, f, pairs, /*eob=*/!full, /*forceEscape=*/zt::randInt(0, 4) == 0);
    if (full) w.bits(0xFFFFFFFFu, 32);  // read with any order: a code below 8 ends it
    std::vector<uint32_t> words = w.words();
    Decoded d = decode(f, words, start, scanType);
    int count;
    std::vector<int16_t> expect = place(pairs, scanType, &count);
    ASSERT_EQ(d.status, StatusOk);
    if (full) {
      EXPECT_EQ(std::vector<int16_t>(d.coeffs, d.coeffs + 64), expect);
      continue;
    }
    EXPECT_EQ(d.count, count);
    EXPECT_EQ(d.wordsUsed * 32 + (31 - d.index), (31 - start) + w.bitCount()) << iter;
    ASSERT_EQ(std::vector<int16_t>(d.coeffs, d.coeffs + 64), expect) << iter;
  }
}

TEST(AvsCoeffDecode, FullBlockEndsOnNextCode) {
  // 64 coefficients of +1 (run 0), then an Intra 1 code word (0, +1) ends it.
  std::vector<Pair> pairs(64, Pair{0, 1});
  BitWriter w;
  writeBlock(w, kIntra, pairs, false);
  const int64_t before = w.bitCount();
  w.text("100");
  std::vector<uint32_t> words = w.words();
  Decoded d = decode(kIntra, words, 31, 0);
  ASSERT_EQ(d.status, StatusOk);
  EXPECT_EQ(d.count, 64);
  EXPECT_EQ(d.wordsUsed * 32 + (31 - d.index), before + 3);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(d.coeffs[i], 1);
}

TEST(AvsCoeffDecode, LargeEscapeKeepsLow16Bits) {
  BitWriter w;
  writeBlock(w, kInter, {{0, 70000}, {2, -65537}});
  std::vector<uint32_t> words = w.words();
  Decoded d = decode(kInter, words, 31, 0);
  ASSERT_EQ(d.status, StatusOk);
  EXPECT_EQ(d.count, 4);
  EXPECT_EQ(d.coeffs[kZigzag[3]], int16_t(70000 - 65536));
  EXPECT_EQ(d.coeffs[kZigzag[2]], -1);
}

TEST(AvsCoeffDecode, OverlongCodeIsRefused) {
  for (int f = 0; f < 3; ++f) {
    BitWriter w(7);
    w.bits(0, 40);
    w.bit(1);
    std::vector<uint32_t> words = w.words();
    uint32_t* p = words.data();
    int32_t idx = 7, count = 5;
    int16_t coeffs[64];
    for (auto& v : coeffs) v = 7;
    zt::Snapshot snap;
    snap.add(coeffs, sizeof coeffs).addValue(count).addValue(idx).addValue(p);
    EXPECT_STATUS_NOTHING_WRITTEN(kDecoders[f](&p, &idx, &count, coeffs, 0), StatusBadVlcCode, snap);
  }
}

TEST(AvsCoeffDecode, NullChecksInOrder) {
  std::vector<uint32_t> words(8, 0xFFFFFFFFu);
  for (DecodeFn fn : kDecoders) {
    uint32_t* p = words.data();
    uint32_t* nullWord = nullptr;
    int32_t idx = 31, count = 5;
    int16_t coeffs[64] = {};
    zt::Snapshot snap;
    snap.add(coeffs, sizeof coeffs).addValue(count).addValue(idx).addValue(p);
    EXPECT_STATUS_NOTHING_WRITTEN(fn(nullptr, &idx, &count, coeffs, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(fn(&nullWord, &idx, &count, coeffs, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(fn(&p, nullptr, &count, coeffs, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(fn(&p, &idx, nullptr, coeffs, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(fn(&p, &idx, &count, nullptr, 0), StatusNullPointer, snap);
  }
}

}  // namespace
