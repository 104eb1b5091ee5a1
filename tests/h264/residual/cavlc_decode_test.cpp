// CAVLC block decoding: the code tables, round trips through the test
// writer for every member, hand cases, corrupt streams and argument checks.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <cmath>
#include <limits>
#include <vector>

#include "cavlc_decode_writer.h"
#include "data/cavlc_built_tables.h"
#include "data/cavlc_tables.h"
#include "support/test_support.h"
#include "zorvc/core.h"
#include "zorvc/h264_residual.h"

namespace {

using namespace cavlc_data;
using cavlc_test::BitWriter;
using cavlc_test::Block;

// One code table and what it must satisfy: codes is its number of distinct values, and complete
// says whether its code lengths fill the whole code space, that is, whether every bit pattern
// starts some code.
struct Facts {
  const char* name;
  const int32_t* src;
  int codes;
  bool complete;
};

// Entry counts of the standard's tables; the coeff_token tables of the
// 4x4 classes and of 4:2:2 chroma DC, total_zeros of TotalCoeff 1 and
// run_before above 6 leave codes unused.
const Facts kFacts[] = {
    {"ct0", kCoeffToken0to1, 62, false},         {"ct2", kCoeffToken2to3, 62, false},
    {"ct4", kCoeffToken4to7, 62, false},         {"ct-1", kCoeffTokenChromaDc420, 14, true},
    {"ct-2", kCoeffTokenChromaDc422, 30, false}, {"tz1", kTotalZeros4x4_1, 16, false},
    {"tz2", kTotalZeros4x4_2, 15, true},         {"tz3", kTotalZeros4x4_3, 14, true},
    {"tz4", kTotalZeros4x4_4, 13, true},         {"tz5", kTotalZeros4x4_5, 12, true},
    {"tz6", kTotalZeros4x4_6, 11, true},         {"tz7", kTotalZeros4x4_7, 10, true},
    {"tz8", kTotalZeros4x4_8, 9, true},          {"tz9", kTotalZeros4x4_9, 8, true},
    {"tz10", kTotalZeros4x4_10, 7, true},        {"tz11", kTotalZeros4x4_11, 6, true},
    {"tz12", kTotalZeros4x4_12, 5, true},        {"tz13", kTotalZeros4x4_13, 4, true},
    {"tz14", kTotalZeros4x4_14, 3, true},        {"tz15", kTotalZeros4x4_15, 2, true},
    {"tzc1", kTotalZerosChromaDc420_1, 4, true}, {"tzc2", kTotalZerosChromaDc420_2, 3, true},
    {"tzc3", kTotalZerosChromaDc420_3, 2, true}, {"tzd1", kTotalZerosChromaDc422_1, 8, true},
    {"tzd2", kTotalZerosChromaDc422_2, 7, true}, {"tzd3", kTotalZerosChromaDc422_3, 6, true},
    {"tzd4", kTotalZerosChromaDc422_4, 5, true}, {"tzd5", kTotalZerosChromaDc422_5, 4, true},
    {"tzd6", kTotalZerosChromaDc422_6, 3, true}, {"tzd7", kTotalZerosChromaDc422_7, 2, true},
    {"rb1", kRunBefore_1, 2, true},              {"rb2", kRunBefore_2, 3, true},
    {"rb3", kRunBefore_3, 4, true},              {"rb4", kRunBefore_4, 5, true},
    {"rb5", kRunBefore_5, 6, true},              {"rb6", kRunBefore_6, 7, true},
    {"rb7", kRunBefore_7, 15, false}};

// Each table is expanded into (code, length) pairs by codeMap, then tested three ways: entry
// count, no code a prefix of another, and Kraft sum. An incomplete table has bit patterns that
// match nothing, which the refusal tests below rely on.
TEST(CavlcTables, PrefixFreeWithTheStandardCountsAndCompleteness) {
  for (const Facts& f : kFacts) {
    std::vector<std::pair<uint32_t, int>> codes;
    std::vector<int32_t> values;
    for (const auto& [value, code] : cavlc_test::codeMap(f.src)) {
      codes.push_back(code);
      values.push_back(value);
    }
    // The map is keyed by value, so a value listed twice would collapse into one entry and make
    // the count fall short.
    EXPECT_EQ(int(codes.size()), f.codes) << f.name;  // also: no value twice
    // A code of n bits takes 2^-n of the code space. These are powers of two, which a double adds
    // exactly at such lengths, so the comparison with 1.0 below needs no tolerance.
    double kraft = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
      kraft += std::ldexp(1.0, -codes[i].second);
      for (size_t j = 0; j < codes.size(); ++j) {
        // Both orders of a pair are visited, so it is enough to look at codes at least as long as
        // code i.
        if (i == j || codes[j].second < codes[i].second) continue;
        // The shift drops the extra low bits of the longer code: 01 against 011 gives 3 >> 1 = 1,
        // a prefix clash. With equal lengths the shift is 0 and the test becomes plain inequality.
        EXPECT_NE(codes[j].first >> (codes[j].second - codes[i].second), codes[i].first) << f.name << " prefix";
      }
    }
    EXPECT_EQ(kraft == 1.0, f.complete) << f.name << " Kraft sum " << kraft;
  }
  // Every (TotalCoeff, TrailingOnes) pair once per coeff_token class.
  for (int c = 0; c < 5; ++c) {
    // Classes 3 and 4 are the chroma DC ones, limited to 4 and 8 coefficients. With TrailingOnes
    // at most min(tc, 3), the pairs number 1 + 2 + 3 + 14 * 4 = 62 for a limit of 16, 14 for 4 and
    // 30 for 8, the counts in kFacts.
    const int maxTc = c == 3 ? 4 : (c == 4 ? 8 : 16);
    const auto& m = cavlc_test::tables().coeffToken[c];
    for (int tc = 0; tc <= maxTc; ++tc)
      for (int t1 = 0; t1 <= std::min(tc, 3); ++t1) EXPECT_EQ(m.count(tok(tc, t1)), 1u) << c << " " << tc << " " << t1;
  }
}

// Decode tables built as a caller builds them.
struct DecodeTables : CavlcDecodeTables {
  // The tables to free, kept apart from the lookup slots of the base struct. A test may therefore
  // null or replace a slot without leaking a table or freeing a borrowed one.
  std::vector<int32_t*> owned;
  DecodeTables() {
    // buildAll hands each source table to this callback and takes the returned pointer as the
    // built table. A failed build is recorded as a test failure, and construction carries on.
    buildAll([this](const int32_t* src) -> const int32_t* {
      int32_t* t = nullptr;
      EXPECT_EQ(zoriHuffmanTableInitAlloc_32s(src, &t), StatusOk);
      owned.push_back(t);
      return t;
    });
  }
  // Frees through owned, not through the slots. Pass this struct by reference: a copy would hold
  // the same pointers and free them a second time.
  ~DecodeTables() {
    for (int32_t* t : owned) zoriHuffmanTableFree_32s(t);
  }
};

// Built once on first use and shared by the tests. It is const because a changed slot would affect
// each later test; a test that alters slots builds its own DecodeTables.
const DecodeTables& decodeTables() {
  static const DecodeTables t;
  return t;
}

// Names the library entry point under test; the number at the end is the width of the output
// coefficients. decode() maps each value to its call.
enum class Member { Luma16, Luma32, Range16, Dc420_16, Dc420_32, Dc422_16, Dc422_32 };
const Member kMembers[] = {Member::Luma16, Member::Luma32, Member::Range16, Member::Dc420_16,
                           Member::Dc420_32, Member::Dc422_16, Member::Dc422_32};

// Values in one output block. This is also how far the coefficient pointer must move after a block
// with at least one nonzero level.
constexpr int blockValues(Member m) {
  return (m == Member::Dc420_16 || m == Member::Dc420_32) ? 4 : ((m == Member::Dc422_16 || m == Member::Dc422_32) ? 8 : 16);
}
// Tells which of the two output buffers in decode() the member writes, and so which one to read
// back.
constexpr bool wide(Member m) { return m == Member::Luma32 || m == Member::Dc420_32 || m == Member::Dc422_32; }

// Inputs of the 4x4 members; the chroma DC calls take none of them. startIdx and endIdx are
// inclusive and reach only Range16. A test of a 4x4 member must set scan, as the default is null.
struct Params {
  int nC = 0;
  int maxNumCoeff = 16;
  int startIdx = 0, endIdx = 15;
  const int32_t* scan = nullptr;
};

// What one call left behind, recorded on success and on failure alike. Bit indexes run from 31,
// the first bit of a word, down to 0, so the bits consumed from the start of the stream are words
// * 32 + 31 - index.
struct Result {
  ZorStatus status;
  int16_t numCoeff;
  std::vector<int32_t> coeffs;  // the 16 values at the coefficient cursor
  ptrdiff_t advanced;           // values
  ptrdiff_t words;              // stream words moved
  int32_t index;
};

// Fill pattern for output that must stay unwritten. It is positive and fits in 16 bits, so it
// reads back the same from both buffers.
constexpr int32_t kUntouched = 0x5A5A;

// One call of the member on a stream starting at bit `index` of words[0].
Result decode(Member m, std::vector<uint32_t>& words, int32_t index, const Params& p,
              const DecodeTables& t = decodeTables()) {
  // The cursor lives in locals, so one vector can be decoded repeatedly from the same start.
  uint32_t* stream = words.data();
  int32_t offset = index;
  // No count can be negative, so a call that leaves the count alone shows up as -99.
  int16_t numCoeff = -99;
  Result r{};
  int16_t buf16[16];
  int32_t buf32[16];
  std::fill(buf16, buf16 + 16, int16_t(kUntouched));
  std::fill(buf32, buf32 + 16, kUntouched);
  int16_t* p16 = buf16;
  int32_t* p32 = buf32;
  // The entry points take a pointer to non-const slots, while t is const, hence the casts here and
  // in the chroma calls.
  const int32_t** ct = const_cast<const int32_t**>(t.ct);
  const int32_t** tz = const_cast<const int32_t**>(t.tz);
  const int32_t** rb = const_cast<const int32_t**>(t.rb);
  switch (m) {
    case Member::Luma16:
      r.status = zoriDecodeCAVLCCoeffs_H264_1u16s(&stream, &offset, &numCoeff, &p16, p.nC, int16_t(p.maxNumCoeff), ct,
                                                  tz, rb, p.scan);
      break;
    case Member::Luma32:
      r.status = zoriDecodeCAVLCCoeffs_H264_1u32s(&stream, &offset, &numCoeff, &p32, p.nC, int16_t(p.maxNumCoeff), ct,
                                                  tz, rb, p.scan);
      break;
    case Member::Range16:
      r.status = zoriDecodeCAVLCCoeffsIdxs_H264_1u16s(&stream, &offset, &numCoeff, &p16, p.nC,
                                                      int16_t(p.maxNumCoeff), ct, tz, rb, p.scan, p.startIdx,
                                                      p.endIdx);
      break;
    case Member::Dc420_16:
      r.status = zoriDecodeCAVLCChromaDcCoeffs_H264_1u16s(&stream, &offset, &numCoeff, &p16, t.ct420,
                                                          const_cast<const int32_t**>(t.tz420), rb);
      break;
    case Member::Dc420_32:
      r.status = zoriDecodeCAVLCChromaDcCoeffs_H264_1u32s(&stream, &offset, &numCoeff, &p32, t.ct420,
                                                          const_cast<const int32_t**>(t.tz420), rb);
      break;
    case Member::Dc422_16:
      r.status = zoriDecodeCAVLCChroma422DcCoeffs_H264_1u16s(&stream, &offset, &numCoeff, &p16, t.ct422,
                                                             const_cast<const int32_t**>(t.tz422), rb);
      break;
    case Member::Dc422_32:
      r.status = zoriDecodeCAVLCChroma422DcCoeffs_H264_1u32s(&stream, &offset, &numCoeff, &p32, t.ct422,
                                                             const_cast<const int32_t**>(t.tz422), rb);
      break;
  }
  r.numCoeff = numCoeff;
  // All 16 values are taken even for blocks of 4 or 8, so a write past the block's end replaces
  // the fill pattern and fails the comparison.
  for (int i = 0; i < 16; ++i) r.coeffs.push_back(wide(m) ? buf32[i] : buf16[i]);
  // Pointer subtraction counts values, not bytes, so both widths are compared with blockValues()
  // directly.
  r.advanced = wide(m) ? p32 - buf32 : p16 - buf16;
  r.words = stream - words.data();
  r.index = offset;
  return r;
}

// Range16 must be tested first: its blocks also have 16 values and would otherwise be written as
// Luma.
Block blockOf(Member m) {
  if (m == Member::Range16) return Block::Range;
  if (blockValues(m) == 4) return Block::Dc420;
  if (blockValues(m) == 8) return Block::Dc422;
  return Block::Luma;
}

// Random levels for `n` scan positions: a random count of coefficients,
// trailing ones, small levels and escapes up to `maxLevel`.
std::vector<int32_t> randomBlock(int n, int maxLevel) {
  std::vector<int32_t> s(n, 0);
  // Anything from an empty to a full block, so the zero-coefficient case and the case without
  // total_zeros both occur.
  const int tc = int(zt::randInt(0, n));
  // Positions come from a shuffled index list, not from separate draws, so they are distinct and
  // exactly tc levels end up nonzero.
  std::vector<int> idx(n);
  std::iota(idx.begin(), idx.end(), 0);
  std::shuffle(idx.begin(), idx.end(), zt::rng());
  // One style per block: 0 gives only ones, 1 levels up to 20, 2 levels up to maxLevel, 3 levels
  // up to 4. The last three also turn about a quarter of their levels into ones, so trailing ones
  // appear among larger levels.
  const int shape = int(zt::randInt(0, 3));
  for (int i = 0; i < tc; ++i) {
    int32_t v;
    if (shape == 0 || zt::randInt(0, 3) == 0) v = 1;
    else if (shape == 1) v = int32_t(zt::randInt(1, 20));
    else if (shape == 2) v = int32_t(zt::randInt(1, maxLevel));
    else v = int32_t(zt::randInt(1, 4));
    // v is at least 1, so neither sign can give a zero and upset the count.
    s[idx[i]] = zt::randInt(0, 1) ? v : -v;
  }
  return s;
}

// Expected 16 values at the cursor after decoding `scanLevels`.
std::vector<int32_t> placed(Member m, const std::vector<int32_t>& scanLevels, const Params& p) {
  std::vector<int32_t> out(16, kUntouched);
  // A block with no coefficients leaves the output as it was: it is not cleared and the pointer
  // stays, so the fill pattern is the expected result.
  const bool any = std::any_of(scanLevels.begin(), scanLevels.end(), [](int32_t v) { return v != 0; });
  if (!any) return out;
  // Only the block's own values are cleared; those after it keep the fill pattern.
  for (int i = 0; i < blockValues(m); ++i) out[i] = 0;
  // Output position of each scan index in a 4:2:2 chroma DC block: scan index 3, for example,
  // lands at position 4.
  static constexpr int kOrder422[8] = {0, 2, 1, 4, 6, 3, 5, 7};
  for (size_t k = 0; k < scanLevels.size(); ++k) {
    if (!scanLevels[k]) continue;
    int pos;
    // With maxNumCoeff 15 the levels start at scan index 1, so level k goes to scan[k + 1] and the
    // position scan[0] stays zero. With 16 the offset is 0.
    if (m == Member::Luma16 || m == Member::Luma32) pos = p.scan[k + 16 - p.maxNumCoeff];
    else if (m == Member::Range16) pos = p.scan[p.startIdx + k];
    else if (blockValues(m) == 8) pos = kOrder422[k];
    else pos = int(k);
    out[pos] = wide(m) ? scanLevels[k] : int16_t(scanLevels[k]);
  }
  return out;
}

TEST(CavlcDecode, RoundTripsRandomBlocksOfEveryMemberAndClass) {
  // A fixed seed makes a failing iteration repeatable.
  zt::reseed(1);
  std::vector<int32_t> scan(16);
  for (Member m : kMembers) {
    for (int iter = 0; iter < 3000; ++iter) {
      // A fresh permutation each time, so a member that ignored the caller's scan and assumed some
      // fixed order would fail.
      std::iota(scan.begin(), scan.end(), 0);
      std::shuffle(scan.begin(), scan.end(), zt::rng());
      Params p;
      p.scan = scan.data();
      int n = blockValues(m);
      if (m == Member::Luma16 || m == Member::Luma32 || m == Member::Range16) {
        // Values at the edges of the coeff_token classes: 0 to 1, 2 to 3, 4 to 7, and 8 upwards,
        // with 17 going past the 16 coefficients of a block.
        const int classes[] = {0, 1, 2, 3, 4, 7, 8, 17};
        p.nC = classes[zt::randInt(0, 7)];
      }
      if (m == Member::Luma16 || m == Member::Luma32) p.maxNumCoeff = n = int(zt::randInt(15, 16));
      if (m == Member::Range16) {
        // endIdx is drawn from startIdx upwards, so the range holds 1 to 16 positions and is never
        // empty. Odd ranges have a test of their own below.
        p.startIdx = int(zt::randInt(0, 15));
        p.endIdx = int(zt::randInt(p.startIdx, 15));
        p.maxNumCoeff = n = p.endIdx - p.startIdx + 1;
      }
      // The 16-bit 4x4 member takes level prefixes up to 17.
      const int maxLevel = m == Member::Luma16 ? 8000 : 32767;
      const std::vector<int32_t> levels = randomBlock(n, maxLevel);
      BitWriter w;
      // Up to 40 random bits go first, so blocks start at any bit of a word and sometimes in the
      // second word.
      const int lead = int(zt::randInt(0, 40));
      for (int i = 0; i < lead; ++i) w.putBit(uint32_t(zt::randInt(0, 1)));
      cavlc_test::writeBlock(w, blockOf(m), levels.data(), n, p.nC, p.maxNumCoeff);
      const int64_t end = w.bits();
      // Random bits rather than zeros, so a decoder that reads into what follows, or depends on
      // it, gives a wrong level or end position.
      w.put(uint64_t(zt::randInt(0, 0xFFFF)), 16);  // what follows the block
      std::vector<uint32_t> words = w.words();
      const ptrdiff_t startWord = lead / 32;
      // decode() starts in words[0], so the whole words before the block are cut off and only the
      // bit index is passed. With a lead of 35, startWord is 1 and the index is 31 - 3 = 28.
      std::vector<uint32_t> tail(words.begin() + startWord, words.end());
      const Result r = decode(m, tail, 31 - lead % 32, p);
      ASSERT_EQ(r.status, StatusOk) << int(m) << " iter " << iter;
      const int tc = int(std::count_if(levels.begin(), levels.end(), [](int32_t v) { return v != 0; }));
      EXPECT_EQ(r.numCoeff, tc);
      EXPECT_EQ(r.coeffs, placed(m, levels, p)) << int(m) << " iter " << iter;
      EXPECT_EQ(r.advanced, tc ? blockValues(m) : 0);
      // The cursor must stop exactly where the writer stopped. With a lead of 35 and a block of 10
      // bits, the index goes from 28 to 18, and 32 + 0 + 13 = 45 is the end.
      EXPECT_EQ(startWord * 32 + r.words * 32 + (31 - r.index), end) << int(m) << " iter " << iter;
    }
  }
}

// Packs a string of 0 and 1 into stream words, first character first. Other characters are
// skipped, so spaces can separate the syntax elements.
std::vector<uint32_t> streamOf(const char* bits) {
  BitWriter w;
  for (const char* c = bits; *c; ++c)
    if (*c == '0' || *c == '1') w.putBit(*c == '1');
  return w.words();
}

// A 20-bit block with three coefficients, traced in HandCases. The later tests depend on its first
// bit being 0, its TotalCoeff of 3 and its total_zeros of 3.
const char kThreeCoeffs[] = "0000101 01 00001 101 10 1";
// The identity scan: a scan index is also the output position, so expected positions can be worked
// out by hand.
const int32_t kRaster[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

TEST(CavlcDecode, HandCases) {
  Params p;
  p.scan = kRaster;
  {  // nC >= 8, 000011: no coefficients; 6 bits consumed, nothing written.
    auto s = streamOf("000011 1");
    p.nC = 8;
    const Result r = decode(Member::Luma16, s, 31, p);
    EXPECT_EQ(r.status, StatusOk);
    EXPECT_EQ(r.numCoeff, 0);
    EXPECT_EQ(r.coeffs, std::vector<int32_t>(16, kUntouched));
    EXPECT_EQ(r.advanced, 0);
    // 31 - 6 = 25: the cursor moves past the token although no coefficient follows.
    EXPECT_EQ(r.index, 25);
  }
  {  // nC 0: token 0000101 (TotalCoeff 3, T1 2), signs +-, level 4 (prefix
     // 4 plus 2: levelCode 6), total_zeros 3 (TC 3: 101), runs: zerosLeft 3
     // run 1 (10), zerosLeft 2 run 0 (1).
    auto s = streamOf(kThreeCoeffs);
    p.nC = 0;
    const Result r = decode(Member::Luma16, s, 31, p);
    ASSERT_EQ(r.status, StatusOk);
    EXPECT_EQ(r.numCoeff, 3);
    // Scan indexes: first (+1) at 2 + 3 = 5, then (-1) at 1 + 2 = 3, then 4 at 0 + 2 = 2.
    std::vector<int32_t> want(16, 0);
    want[5] = 1;
    want[3] = -1;
    // levelCode 6 is even, so the level is (6 + 2) / 2 = 4. This last coefficient has no run of
    // its own: it sits above the 2 zeros still left.
    want[2] = 4;
    EXPECT_EQ(r.coeffs, want);
    EXPECT_EQ(r.index, 31 - 20);
  }
  {  // Chroma DC 4:2:2: one coefficient (token 01 = TC 1, T1 1), sign -,
     // total_zeros 3 (TC 1: 0010): scan index 3 lands at position 4.
    auto s = streamOf("01 1 0010");
    const Result r = decode(Member::Dc422_16, s, 31, p);
    ASSERT_EQ(r.status, StatusOk);
    std::vector<int32_t> want(16, kUntouched);
    // Eight values are cleared, and the other eight keep the fill pattern.
    std::fill(want.begin(), want.begin() + 8, 0);
    want[4] = -1;
    EXPECT_EQ(r.coeffs, want);
  }
  {  // Range member, nC 0, indexes 0..3: the pair (5, 3) of code 0000100 has
     // rank 8 and turns into (2, 0); levels +2 (010 -> levelCode 2+... ) read
     // with those counts.
    auto s = streamOf("0000100 1 1 1 111");
    p.nC = 0;
    p.startIdx = 0;
    p.endIdx = 3;
    p.maxNumCoeff = 4;
    const Result r = decode(Member::Range16, s, 31, p);
    // Only the count is checked: 2 after the replacement, not the 5 of the code that was read.
    EXPECT_EQ(r.numCoeff, 2);
  }
  {  // Bit index 0 on entry: the token 1 (nC 0, no coefficients) is bit 0.
    std::vector<uint32_t> s = {0x00000001u, 0, 0, 0};
    // Drops the index range and count limit set by the case before.
    p = Params{};
    p.scan = kRaster;
    const Result r = decode(Member::Luma16, s, 0, p);
    EXPECT_EQ(r.status, StatusOk);
    // Taking bit 0 must move on to the next word with the index back at 31, not leave the index
    // below zero.
    EXPECT_EQ(r.words, 1);
    EXPECT_EQ(r.index, 31);
  }
}

// The range member's indexes are not validated: the count endIdx - startIdx
// + 1 wraps to 16 bits, and a start far beyond the block is refused, at the
// int32 limits as below them.
TEST(CavlcDecode, RangeIndexesAtTheInt32Limits) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  // nC stays 0 and maxNumCoeff 16 in these calls, so only the two indexes vary.
  auto run = [](const char* bits, int32_t start, int32_t end) {
    auto s = streamOf(bits);
    Params p;
    p.scan = kRaster;
    p.startIdx = start;
    p.endIdx = end;
    return decode(Member::Range16, s, 31, p);
  };
  // Compares status, count, output and bit index, so an extreme range is held to the outcome of a
  // small one.
  auto same = [](const Result& a, const Result& b) {
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.numCoeff, b.numCoeff);
    EXPECT_EQ(a.coeffs, b.coeffs);
    EXPECT_EQ(a.index, b.index);
  };
  // Pair (5, 3) of rank 8 under a count of 0 (every one of these wraps to
  // it) has no replacement.
  const char* fiveThree = "0000100 1 1 1 111";
  const Result zero = run(fiveThree, 0, -1);
  EXPECT_EQ(zero.status, StatusBadVlcCode);
  // kMax + 1 is 2^31 and 65535 + 1 is 65536; the low 16 bits of both are 0, the count that the
  // range 0 to -1 gives directly.
  same(run(fiveThree, 0, kMax), zero);
  same(run(fiveThree, 0, 65535), zero);
  // The spans are 2^32 and 65536, again 0 in 16 bits. Both starts are negative, so the two are
  // compared with each other rather than with zero.
  same(run(fiveThree, kMin, kMax), run(fiveThree, -65536, -1));
  // One coefficient (token 01, sign +) and total_zeros 1 (011): a start of
  // 15 or beyond leaves no room for it.
  const char* one = "01 0 011";
  // From start 0 the coefficient lands at scan index 0 + 1 = 1, inside the block.
  EXPECT_EQ(run(one, 0, 15).status, StatusOk);
  // 16 + 1 = 17 lies past the last scan index, 15.
  const Result past = run(one, 16, 16);
  EXPECT_EQ(past.status, StatusBadVlcCode);
  // Here start plus position no longer fits in int32. A wrapped sum would turn negative and slip
  // under an upper limit, so the result must match the plain refusal at 16.
  same(run(one, kMax, kMax), past);
  // From this start, adding up to 15 still fits in int32, so the refusal is also checked just
  // below the point of overflow.
  same(run(one, kMax - 15, kMax - 15), past);
}

TEST(CavlcDecode, LevelPrefixEscapes) {
  // TC 1, T1 0 (nC 0: 000101), then a level prefix of 15 with suffixLength
  // 0: 12-bit suffix, levelCode = 15 + suffix + 15 + 2.
  Params p;
  p.scan = kRaster;
  p.maxNumCoeff = 16;
  {
    auto s = streamOf("000101 0000000000000001 000000000101 1");
    const Result r = decode(Member::Luma16, s, 31, p);
    ASSERT_EQ(r.status, StatusOk);
    // levelCode 15 + 5 + 15 + 2 = 37 (odd): level -19; total_zeros 0 (1).
    EXPECT_EQ(r.coeffs[0], -19);
  }
  {  // Prefix 16: 13-bit suffix, + 4096.
    auto s = streamOf("000101 00000000000000001 0000000000000 1");
    const Result r = decode(Member::Luma16, s, 31, p);
    ASSERT_EQ(r.status, StatusOk);
    // levelCode 15 + 0 + 15 + 4096 + 2 = 4128: level 2065.
    EXPECT_EQ(r.coeffs[0], 2065);
  }
  // Prefix 18: beyond the 16-bit 4x4 member (-74, cursor and outputs as on
  // entry but the count), within the others.
  BitWriter w;
  w.put(0b000101, 6);
  // With suffixLength 0, prefix 18 covers 15 + 15 + 28672 = 28702 up to 61469, so 40000 needs
  // exactly this prefix.
  cavlc_test::putLevel(w, 40000, 0);
  w.putBit(1);
  auto s = w.words();
  const Result r16 = decode(Member::Luma16, s, 31, p);
  EXPECT_EQ(r16.status, StatusBadVlcCode);
  EXPECT_EQ(r16.words, 0);
  EXPECT_EQ(r16.index, 31);
  EXPECT_EQ(r16.advanced, 0);
  // The same words are valid for the 32-bit member, which shows that the refusal above comes from
  // the prefix limit of Luma16 and not from a damaged stream.
  const Result r32 = decode(Member::Luma32, s, 31, p);
  ASSERT_EQ(r32.status, StatusOk);
  // levelCode 40002 modulo 65536, even: level 20002... less the +2 the writer took off.
  EXPECT_EQ(r32.coeffs[0], (40000 + 2 + 2) / 2);
}

// Streams the standard's tables can produce but no conforming encoder
// writes: -74 with the cursor on entry, the pointer not advanced.
TEST(CavlcDecode, OutOfRangeSyntaxIsRefused) {
  Params p;
  p.scan = kRaster;
  // bits is a std::string because one stream is put together from a run of 36 zeros.
  struct Case {
    const char* what;
    Member m;
    int nC, maxNumCoeff, start, end;
    std::string bits;
  };
  // With nC 8 the token is six fixed bits: 111100 is TotalCoeff 16 with no trailing ones, 000010
  // is TotalCoeff 1 with two. The code 000000001 is total_zeros 15, so 1 + 15 = 16 exceeds an AC
  // block's 15, and from start 8 the coefficient would land at 8 + 15 = 23. The two bad codes are
  // patterns left unused by the tables marked incomplete in kFacts.
  const Case cases[] = {
      {"TotalCoeff 16 in an AC block", Member::Luma16, 8, 15, 0, 15, "111100 111 1111111111111111111111111"},
      {"TotalCoeff 16 in an AC block (32)", Member::Luma32, 8, 15, 0, 15, "111100 111 1111111111111111111111111"},
      {"TrailingOnes above TotalCoeff", Member::Luma16, 8, 16, 0, 15, "000010 11 1"},
      {"TotalCoeff + total_zeros above 15", Member::Luma16, 0, 15, 0, 15, "01 0 000000001"},
      {"TotalCoeff + total_zeros above 15 (32)", Member::Luma32, 0, 15, 0, 15, "01 0 000000001"},
      {"range: positions past 15", Member::Range16, 0, 16, 8, 15, "01 0 000000001"},
      {"level prefix of 36 zeros", Member::Luma32, 0, 16, 0, 15, "000101" + std::string(36, '0') + "1"},
      {"bad coeff_token", Member::Luma16, 0, 16, 0, 15, "0000000000000001"},
      {"bad total_zeros", Member::Luma16, 0, 16, 0, 15, "01 0 000000000"},
  };
  for (const Case& c : cases) {
    auto s = streamOf(c.bits.c_str());
    // p is reused from case to case, so each of these fields is set every time.
    p.nC = c.nC;
    p.maxNumCoeff = c.maxNumCoeff;
    p.startIdx = c.start;
    p.endIdx = c.end;
    const Result r = decode(c.m, s, 31, p);
    EXPECT_EQ(r.status, StatusBadVlcCode) << c.what;
    EXPECT_EQ(r.words, 0) << c.what;
    EXPECT_EQ(r.index, 31) << c.what;
    EXPECT_EQ(r.advanced, 0) << c.what;
  }
  // A bad total_zeros code: the count stays written and the block cleared.
  auto s = streamOf("01 0 000000000");
  p = Params{};
  p.scan = kRaster;
  const Result r = decode(Member::Luma16, s, 31, p);
  // Only the cursor is as on entry after this failure. A caller can't take the count or the
  // block's old contents as preserved.
  EXPECT_EQ(r.numCoeff, 1);
  EXPECT_EQ(r.coeffs, std::vector<int32_t>(16, 0));
  // The range member leaves the cursor after the bits it looked up.
  p.startIdx = 0;
  p.endIdx = 15;
  const Result rr = decode(Member::Range16, s, 31, p);
  EXPECT_EQ(rr.status, StatusBadVlcCode);
  // Token and sign take 3 bits, which alone would leave the index at 28. A lower index shows that
  // bits of the failed total_zeros lookup were consumed too; how many is left open.
  EXPECT_LT(rr.index, 31 - 3);
}

TEST(CavlcDecode, ChromaDcShortcutsOf16BitMember) {
  Params p;
  // pos is the expected output position, or -1 for an empty block that must leave the output
  // untouched; consumed is in bits.
  struct Case {
    const char* bits;
    int numCoeff, pos, value, consumed;
  };
  // With a single coefficient its position equals total_zeros. "1 1 01" is the token, a minus sign
  // and total_zeros 1: -1 at position 1 after 4 bits. The codes 1, 01, 001 and 000 reach all four
  // positions.
  const Case cases[] = {{"1 0 1", 1, 0, 1, 3},  {"1 1 01", 1, 1, -1, 4}, {"1 0 001", 1, 2, 1, 5},
                        {"1 1 000", 1, 3, -1, 5}, {"01", 0, -1, 0, 2}};
  for (const Case& c : cases) {
    auto s = streamOf(c.bits);
    const Result r = decode(Member::Dc420_16, s, 31, p);
    EXPECT_EQ(r.status, StatusOk);
    EXPECT_EQ(r.numCoeff, c.numCoeff);
    EXPECT_EQ(r.index, 31 - c.consumed);
    std::vector<int32_t> want(16, kUntouched);
    // Just the four values of the block are cleared.
    if (c.pos >= 0) {
      std::fill(want.begin(), want.begin() + 4, 0);
      want[c.pos] = c.value;
    }
    EXPECT_EQ(r.coeffs, want) << c.bits;
    // The general member agrees.
    EXPECT_EQ(decode(Member::Dc420_32, s, 31, p).coeffs, want) << c.bits;
  }
}

// Argument checks in each member's order; each failure writes nothing.
TEST(CavlcDecode, ChecksInOrderAndNothingWritten) {
  const DecodeTables& t = decodeTables();
  std::vector<uint32_t> words = streamOf(kThreeCoeffs);
  uint32_t* stream = words.data();
  int32_t offset = 31;
  int16_t numCoeff = 7;
  int16_t buf16[16] = {};
  int32_t buf32[16] = {};
  int16_t* p16 = buf16;
  int32_t* p32 = buf32;
  // For the checks of *ppBitStream and *ppPosCoefbuf: the outer pointer is valid and the one it
  // points to is null.
  uint32_t* nullStream = nullptr;
  int16_t* null16 = nullptr;
  int32_t* null32 = nullptr;
  const int32_t** ct = const_cast<const int32_t**>(t.ct);
  const int32_t** tz = const_cast<const int32_t**>(t.tz);
  const int32_t** rb = const_cast<const int32_t**>(t.rb);
  // Records the cursor, count, both coefficient pointers and both buffers, which the checks below
  // compare after each refused call.
  auto snap = [&] {
    zt::Snapshot s;
    s.addValue(stream).addValue(offset).addValue(numCoeff).addValue(p16).addValue(p32).add(buf16, sizeof buf16).add(
        buf32, sizeof buf32);
    return s;
  };
  const auto s = snap();
  // 4x4 members: ppBitStream, pBitOffset, ppPosCoefbuf, pNumCoeff, tables,
  // scan, *ppBitStream, *ppPosCoefbuf; then maxNumCoeff and nC.
  auto luma = [&](uint32_t** a, int32_t* b, int16_t* c, int16_t** d, int nC, int mx, const int32_t** e,
                  const int32_t** f, const int32_t** g, const int32_t* h) {
    // Narrows maxNumCoeff in one place so the calls below can pass plain ints.
    return zoriDecodeCAVLCCoeffs_H264_1u16s(a, b, c, d, nC, int16_t(mx), e, f, g, h);
  };
  // nC -1 and maxNumCoeff 3 are out of range as well, so this status shows that pointers are
  // tested before ranges. Order can be seen only between checks that return different statuses.
  EXPECT_STATUS_NOTHING_WRITTEN(luma(nullptr, nullptr, nullptr, nullptr, -1, 3, ct, tz, rb, kRaster), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(luma(&stream, nullptr, &numCoeff, &p16, 0, 16, ct, tz, rb, kRaster), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(luma(&stream, &offset, &numCoeff, nullptr, 0, 16, ct, tz, rb, kRaster), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(luma(&stream, &offset, nullptr, &p16, 0, 16, ct, tz, rb, kRaster), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(luma(&stream, &offset, &numCoeff, &p16, 0, 16, nullptr, tz, rb, kRaster), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(luma(&stream, &offset, &numCoeff, &p16, 0, 16, ct, nullptr, rb, kRaster), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(luma(&stream, &offset, &numCoeff, &p16, 0, 16, ct, tz, nullptr, kRaster), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(luma(&stream, &offset, &numCoeff, &p16, 0, 16, ct, tz, rb, nullptr), StatusNullPointer, s);
  // The inner pointers too come before the ranges: nC and maxNumCoeff are both bad here and in the
  // next call.
  EXPECT_STATUS_NOTHING_WRITTEN(luma(&nullStream, &offset, &numCoeff, &p16, -1, 3, ct, tz, rb, kRaster), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(luma(&stream, &offset, &numCoeff, &null16, -1, 3, ct, tz, rb, kRaster), StatusNullPointer, s);
  // First both range arguments are bad, then nC alone.
  EXPECT_STATUS_NOTHING_WRITTEN(luma(&stream, &offset, &numCoeff, &p16, -1, 14, ct, tz, rb, kRaster), StatusOutOfRange, s);
  EXPECT_STATUS_NOTHING_WRITTEN(luma(&stream, &offset, &numCoeff, &p16, -1, 16, ct, tz, rb, kRaster), StatusOutOfRange, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeCAVLCCoeffs_H264_1u32s(&stream, &offset, &numCoeff, &null32, 0, 16, ct, tz, rb, kRaster),
                                StatusNullPointer, s);
  // 17 is one above the largest block, 16.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeCAVLCCoeffs_H264_1u32s(&stream, &offset, &numCoeff, &p32, 0, 17, ct, tz, rb, kRaster),
                                StatusOutOfRange, s);
  // The range member checks nC but not maxNumCoeff.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeCAVLCCoeffsIdxs_H264_1u16s(&stream, &offset, &numCoeff, &p16, -1, 99, ct, tz, rb, kRaster, 0, 15),
                                StatusOutOfRange, s);
  // nC is bad here as well, so the inner pointer is tested before it.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeCAVLCCoeffsIdxs_H264_1u16s(&stream, &offset, &numCoeff, &null16, -1, 99, ct, tz, rb, kRaster, 0, 15),
                                StatusNullPointer, s);
  // 2x2, 16-bit: ppBitStream, pBitOffset, pNumCoeff, *ppBitStream, then
  // the pointers of the path taken.
  const int32_t** tz420 = const_cast<const int32_t**>(t.tz420);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeCAVLCChromaDcCoeffs_H264_1u16s(nullptr, &offset, &numCoeff, &p16, t.ct420, tz420, rb),
                                StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeCAVLCChromaDcCoeffs_H264_1u16s(&stream, nullptr, &numCoeff, &p16, t.ct420, tz420, rb),
                                StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeCAVLCChromaDcCoeffs_H264_1u16s(&stream, &offset, nullptr, nullptr, nullptr, nullptr, nullptr),
                                StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeCAVLCChromaDcCoeffs_H264_1u16s(&nullStream, &offset, &numCoeff, &p16, t.ct420, tz420, rb),
                                StatusNullPointer, s);
  // The stream starts 0000 1..: the general path needs the tables.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeCAVLCChromaDcCoeffs_H264_1u16s(&stream, &offset, &numCoeff, &p16, nullptr, tz420, rb),
                                StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeCAVLCChromaDcCoeffs_H264_1u16s(&stream, &offset, &numCoeff, &null16, t.ct420, tz420, rb),
                                StatusNullPointer, s);
  // The shortcut of a single coefficient (first bit 1) needs the pointer.
  std::vector<uint32_t> one = streamOf("1 0 1");
  uint32_t* oneStream = one.data();
  // The earlier snapshot does not watch oneStream, so these two calls need one that does.
  zt::Snapshot so = snap();
  so.addValue(oneStream);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeCAVLCChromaDcCoeffs_H264_1u16s(&oneStream, &offset, &numCoeff, nullptr, nullptr, nullptr, nullptr),
                                StatusNullPointer, so);
  // Now the outer pointer is valid and the one it points to is null, the other way the coefficient
  // pointer can be missing.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeCAVLCChromaDcCoeffs_H264_1u16s(&oneStream, &offset, &numCoeff, &null16, nullptr, nullptr, nullptr),
                                StatusNullPointer, so);
  // 2x2, 32-bit: *ppPosCoefbuf before *ppBitStream.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeCAVLCChromaDcCoeffs_H264_1u32s(&nullStream, &offset, &numCoeff, &null32, t.ct420, tz420, nullptr),
                                StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeCAVLCChromaDcCoeffs_H264_1u32s(&nullStream, &offset, &numCoeff, &null32, t.ct420, tz420, rb),
                                StatusNullPointer, s);
  const int32_t** tz422 = const_cast<const int32_t**>(t.tz422);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeCAVLCChroma422DcCoeffs_H264_1u16s(&stream, &offset, &numCoeff, &p16, t.ct422, nullptr, rb),
                                StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeCAVLCChroma422DcCoeffs_H264_1u32s(&stream, &offset, &numCoeff, &null32, t.ct422, tz422, rb),
                                StatusNullPointer, s);
}

TEST(CavlcDecode, NullTableEntriesAreTestedBeforeUse) {
  // A private set, since the slots are changed below.
  DecodeTables t;
  Params p;
  p.scan = kRaster;
  auto s = streamOf(kThreeCoeffs);
  // The stream has TotalCoeff 3, so entry 3 is the one total_zeros table it uses.
  t.tz[3] = nullptr;
  for (Member m : {Member::Luma16, Member::Luma32, Member::Range16}) {
    const Result r = decode(m, s, 31, p, t);
    EXPECT_EQ(r.status, StatusNullPointer);
    // The missing table is found only after the token is read, yet the cursor must be back at its
    // entry position.
    EXPECT_EQ(r.index, 31);
    EXPECT_EQ(r.advanced, 0);
  }
  // Borrowed from the shared set to undo the change. It is not in owned, so the destructor of t
  // leaves it alone.
  t.tz[3] = decodeTables().tz[3];
  // total_zeros is 3, so the first run_before is looked up with zerosLeft 3, in entry 3.
  t.rb[3] = nullptr;
  EXPECT_EQ(decode(Member::Luma16, s, 31, p, t).status, StatusNullPointer);
  // nC 0 selects coeff_token entry 0.
  t.ct[0] = nullptr;
  EXPECT_EQ(decode(Member::Luma16, s, 31, p, t).status, StatusNullPointer);
  // Chroma DC 4:2:0: TotalCoeff 2 (000110, T1 1) needs total_zeros[2].
  auto d = streamOf("000110 0 1 1 1");
  // Both widths must refuse: the 16-bit member takes its general path here because the first bit
  // is 0.
  t.tz420[2] = nullptr;
  EXPECT_EQ(decode(Member::Dc420_16, d, 31, p, t).status, StatusNullPointer);
  EXPECT_EQ(decode(Member::Dc420_32, d, 31, p, t).status, StatusNullPointer);
  // Chroma DC: a 4:2:2 block with TotalCoeff 2 (0001101) needs total_zeros[2].
  auto c = streamOf("0001101 00 011 1");
  t.tz422[2] = nullptr;
  EXPECT_EQ(decode(Member::Dc422_16, c, 31, p, t).status, StatusNullPointer);
  EXPECT_EQ(decode(Member::Dc422_32, c, 31, p, t).status, StatusNullPointer);
}

// Well-formed blocks whose stream ends 8 bytes before a protected page.
TEST(CavlcDecode, ReadsNoFurtherThanTheDocumentedPadding) {
  // Its own seed, so the blocks don't depend on which tests ran before.
  zt::reseed(2);
  for (Member m : kMembers) {
    for (int iter = 0; iter < 200; ++iter) {
      Params p;
      p.scan = kRaster;
      const int n = (m == Member::Luma16 || m == Member::Luma32 || m == Member::Range16) ? 16 : blockValues(m);
      // 2000 stays well inside the 8000 used for Luma16 above, so each member can decode every
      // block.
      const std::vector<int32_t> levels = randomBlock(n, 2000);
      BitWriter w;
      cavlc_test::writeBlock(w, blockOf(m), levels.data(), n, 0, 16);
      // The argument adds two padding words, the 8 bytes that the members may read beyond the
      // block.
      std::vector<uint32_t> words = w.words(2);
      // The page holds exactly these bytes and its data ends at the protected page, so reading
      // even one word too far crashes the test instead of failing an expectation.
      zt::GuardPage page(words.size() * 4);
      std::memcpy(page.data(), words.data(), words.size() * 4);
      std::vector<uint32_t> dummy;  // decode() needs a vector; run the call by hand
      uint32_t* stream = page.as<uint32_t>();
      int32_t offset = 31;
      // The outputs are left uninitialised because only the status is checked here; decoded values
      // are covered by the round-trip test.
      int16_t numCoeff;
      int16_t buf16[16];
      int32_t buf32[16];
      int16_t* p16 = buf16;
      int32_t* p32 = buf32;
      const DecodeTables& t = decodeTables();
      const int32_t** ct = const_cast<const int32_t**>(t.ct);
      const int32_t** tz = const_cast<const int32_t**>(t.tz);
      const int32_t** rb = const_cast<const int32_t**>(t.rb);
      ZorStatus st = StatusOk;
      // These calls mirror those in decode() with nC 0 and the full range 0 to 15, matching the
      // arguments given to writeBlock. A new Member needs a case in both switches.
      switch (m) {
        case Member::Luma16: st = zoriDecodeCAVLCCoeffs_H264_1u16s(&stream, &offset, &numCoeff, &p16, 0, 16, ct, tz, rb, kRaster); break;
        case Member::Luma32: st = zoriDecodeCAVLCCoeffs_H264_1u32s(&stream, &offset, &numCoeff, &p32, 0, 16, ct, tz, rb, kRaster); break;
        case Member::Range16: st = zoriDecodeCAVLCCoeffsIdxs_H264_1u16s(&stream, &offset, &numCoeff, &p16, 0, 16, ct, tz, rb, kRaster, 0, 15); break;
        case Member::Dc420_16: st = zoriDecodeCAVLCChromaDcCoeffs_H264_1u16s(&stream, &offset, &numCoeff, &p16, t.ct420, const_cast<const int32_t**>(t.tz420), rb); break;
        case Member::Dc420_32: st = zoriDecodeCAVLCChromaDcCoeffs_H264_1u32s(&stream, &offset, &numCoeff, &p32, t.ct420, const_cast<const int32_t**>(t.tz420), rb); break;
        case Member::Dc422_16: st = zoriDecodeCAVLCChroma422DcCoeffs_H264_1u16s(&stream, &offset, &numCoeff, &p16, t.ct422, const_cast<const int32_t**>(t.tz422), rb); break;
        case Member::Dc422_32: st = zoriDecodeCAVLCChroma422DcCoeffs_H264_1u32s(&stream, &offset, &numCoeff, &p32, t.ct422, const_cast<const int32_t**>(t.tz422), rb); break;
      }
      EXPECT_EQ(st, StatusOk);
    }
  }
}

}  // namespace
