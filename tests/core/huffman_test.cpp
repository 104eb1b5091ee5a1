/*
 * Tests the building of Huffman decoding tables, the two decoders that walk them, and the word
 * cursor used for reading bits. sourceList turns a set of codes into the list the builders expect,
 * BitWriter packs codes into a stream, and TableHolder frees the finished table. Small hand-made
 * code sets fix the exact table words, the handling of empty entries and the error paths, with the
 * counters of the test core showing what was allocated or left behind. A final random test encodes
 * messages and decodes them with both decoders in step.
 */
#include <algorithm>
#include <map>
#include <vector>

#include "core/bitstream.h"
#include "support/test_support.h"
#include "zorcore/zorcore.h"
#include "zorvc.h"

namespace {

// bits holds the code right-aligned, so "01" is bits 1 with len 2; leading zeros exist only
// through len. run matters only for run-level lists.
struct Code {
  uint32_t bits;
  int len;
  int32_t value;
  int32_t run = 0;
};

// Source list in the builder's format; codes must be grouped by length.
std::vector<int32_t> sourceList(const std::vector<int>& levels, std::vector<Code> codes, bool runLevel = false) {
  std::stable_sort(codes.begin(), codes.end(), [](const Code& a, const Code& b) { return a.len < b.len; });
  // The list is 0, the number of levels, their widths, then for each code length a count followed
  // by its codes, and -1 at the end. Levels {4} with "1" -> 7 and "01" -> 9 become 0, 1, 4, 1, 1,
  // 7, 1, 1, 9, -1.
  std::vector<int32_t> s = {0, int32_t(levels.size())};
  for (int b : levels) s.push_back(b);
  int maxLen = codes.empty() ? 0 : codes.back().len;
  // A length without codes still needs its count of 0, because the length is given only by the
  // position in the list.
  for (int len = 1; len <= maxLen; ++len) {
    std::vector<Code> these;
    for (auto& c : codes)
      if (c.len == len) these.push_back(c);
    s.push_back(int32_t(these.size()));
    for (auto& c : these) {
      s.push_back(int32_t(c.bits));
      if (runLevel) s.push_back(c.run);
      s.push_back(c.value);
    }
  }
  s.push_back(-1);
  return s;
}

// Bit writer producing native-order words, most significant bit first.
struct BitWriter {
  // There is always a last word to write into, and used counts the bits already taken in it.
  std::vector<uint32_t> words{0};
  int used = 0;
  void put(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      // A new word is added only when another bit needs it. Growing the vector can move the words,
      // so take pointers into it after the last put.
      if (used == 32) {
        words.push_back(0);
        used = 0;
      }
      // The first bit goes to bit 31: writing value 1 with 2 bits sets bit 30 and gives
      // 0x40000000.
      words.back() |= ((v >> i) & 1u) << (31 - used);
      ++used;
    }
  }
};

// Frees the table when the test leaves its scope, also when a failed ASSERT returns early. Copies
// would free the same table twice, so holders are used in place only.
struct TableHolder {
  int32_t* p = nullptr;
  ~TableHolder() {
    if (p) zoriHuffmanTableFree_32s(p);
  }
};

TEST(HuffmanBuild, TwoCodeTableHasTheDocumentedWords) {
  // levels {4}; "1" -> 7, "01" -> 9
  auto src = sourceList({4}, {{1, 1, 7}, {1, 2, 9}});
  TableHolder t;
  ASSERT_EQ(zoriHuffmanTableInitAlloc_32s(src.data(), &t.p), StatusOk);
  // Word 0 holds the width of the first lookup; its 2^4 = 16 entries follow.
  EXPECT_EQ(t.p[0], 4);
  for (int e = 0; e < 16; ++e) {
    // An entry keeps the value above bit 8 and, in the low byte, the looked-up bits the code did
    // not use: "1" fills entries 8 to 15 with 4 - 1 = 3 to give back, "01" fills 4 to 7 with 2.
    // The remaining word marks an entry without a code.
    int32_t want = e >= 8 ? (7 << 8 | 3) : e >= 4 ? (9 << 8 | 2) : 0x00F0F101;
    EXPECT_EQ(t.p[1 + e], want) << e;
  }
  uint32_t stream[2] = {0x40000000u, 0};  // 01...
  uint32_t* p = stream;
  int32_t bit = 31, v = 0;
  EXPECT_EQ(zoriDecodeHuffmanOne_1u32s(&p, &bit, &v, t.p), StatusOk);
  EXPECT_EQ(v, 9);
  EXPECT_EQ(bit, 29);
  EXPECT_EQ(p, stream);
}

TEST(HuffmanBuild, SubTablesAreCreatedOnceAndInOrder) {
  // levels {2, 3}: "0000" and "00010" share the first-level prefix 00.
  auto src = sourceList({2, 3}, {{1, 1, 1}, {0, 4, 2}, {2, 5, 3}});
  TableHolder t;
  ASSERT_EQ(zoriHuffmanTableInitAlloc_32s(src.data(), &t.p), StatusOk);
  // 1 + 4 first-level words, then one sub-table of 1 + 8 words.
  EXPECT_EQ(t.p[1], int32_t((5 << 8) | 0x80));
  // The link above carries word offset 5 next to the 0x80 mark, and the word at that offset is the
  // sub-table's own width.
  EXPECT_EQ(t.p[5], 3);
  const std::pair<Code, int> cases[] = {{{1, 1, 1}, 1}, {{0, 4, 2}, 4}, {{2, 5, 3}, 5}};
  for (auto& [c, len] : cases) {
    BitWriter w;
    w.put(c.bits, c.len);
    // Ones after the code make sure that bits looked up but not used are really given back: "0000"
    // reads 2 + 3 bits and must return one.
    w.put(0xFFFFFFFFu, 16);
    uint32_t* p = w.words.data();
    int32_t bit = 31, v = -1;
    ASSERT_EQ(zoriDecodeHuffmanOne_1u32s(&p, &bit, &v, t.p), StatusOk);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(31 - bit, len);
  }
}

TEST(HuffmanBuild, NoCodesAndBadLevelsGiveNoMemoryWithoutAllocating) {
  const std::vector<int32_t> lists[] = {
      {0, 1, 4, -1},                 // no codes
      {0, 1, 0, 1, 1, 5, -1},        // level of 0 bits
      {0, 1, 33, 1, 1, 5, -1},       // level of 33 bits
      {0, 2, 4, 31, 0, 0, 0, 0, 1, 0, 5, -1},  // a 35-bit code: sub-table of 2^31 words
      {0, 1, 30, 1, 1, 5, -1},       // first level too large for the link format
      {0, 0, 1, 1, 5, -1},           // no levels
  };
  for (const auto& src : lists) {
    zorcoreTestReset();
    // A recognisable pointer that is never dereferenced: on failure the builder must leave the
    // caller's variable as it was.
    int32_t* table = reinterpret_cast<int32_t*>(0x1234);
    EXPECT_EQ(zoriHuffmanTableInitAlloc_32s(src.data(), &table), StatusNoMemory);
    EXPECT_EQ(table, reinterpret_cast<int32_t*>(0x1234));
    EXPECT_EQ(zorcoreTestCounters().liveBlocks, 0);
  }
  zorcoreTestReset();
  int32_t* table = nullptr;
  // A level of 0 bits has to be rejected before the first allocation, so not even a matching free
  // is involved.
  EXPECT_EQ(zoriHuffmanTableInitAlloc_32s(lists[1].data(), &table), StatusNoMemory);
  EXPECT_EQ(zorcoreTestCounters().mallocCalls, 0);
}

TEST(HuffmanBuild, AllocationFailuresLeaveNothing) {
  auto src = sourceList({2, 2}, {{1, 1, 1}, {1, 3, 2}, {0, 4, 3}});
  // Codes "001" and "0000" share the prefix 00 and need a sub-table. Failing the first and then
  // the second allocation checks that whatever was obtained earlier is released.
  for (int nth = 1; nth <= 2; ++nth) {
    zorcoreTestReset();
    zorcoreTestFailAllocation(nth);
    int32_t* table = nullptr;
    EXPECT_EQ(zoriHuffmanTableInitAlloc_32s(src.data(), &table), StatusNoMemory) << nth;
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(zorcoreTestCounters().liveBlocks, 0);
  }
  zorcoreTestReset();
}

TEST(HuffmanBuild, CodesLongerThanAllLevelsAreLeftOut) {
  // levels {2}; "1" -> 1 and a 3-bit code "001" that no level reaches.
  auto src = sourceList({2}, {{1, 1, 1}, {1, 3, 2}});
  TableHolder t;
  ASSERT_EQ(zoriHuffmanTableInitAlloc_32s(src.data(), &t.p), StatusOk);
  EXPECT_EQ(t.p[1], 0x00F0F101);  // "00": still empty
  EXPECT_EQ(t.p[2], 0x00F0F101);  // "01"
  // Entries "10" and "11" both begin with the code "1": value 1, with one looked-up bit to give
  // back.
  EXPECT_EQ(t.p[3], (1 << 8) | 1);
  EXPECT_EQ(t.p[4], (1 << 8) | 1);
}

TEST(HuffmanBuild, NegativeValuesAndRunLevelEntries) {
  auto src = sourceList({3}, {{1, 1, -5}, {1, 2, 300}});
  TableHolder t;
  ASSERT_EQ(zoriHuffmanTableInitAlloc_32s(src.data(), &t.p), StatusOk);
  uint32_t stream[2] = {0x80000000u, 0};
  uint32_t* p = stream;
  int32_t bit = 31, v = 0;
  EXPECT_EQ(zoriDecodeHuffmanOne_1u32s(&p, &bit, &v, t.p), StatusOk);
  EXPECT_EQ(v, -5);

  Code a{1, 1, -3, 200};  // run 200 reads back as int8 -56
  Code b{1, 2, 1000, 7};
  auto rl = sourceList({3}, {a, b}, true);
  TableHolder r;
  ASSERT_EQ(zoriHuffmanRunLevelTableInitAlloc_32s(rl.data(), &r.p), StatusOk);
  // Entry 4 is "100", the first one starting with "1". The level takes the upper 16 bits, the run
  // the next byte and the 2 unused bits the lowest byte, which makes 0xFFFDC802.
  EXPECT_EQ(r.p[1 + 4], int32_t((uint32_t(-3) << 16) | (200u << 8) | 2u));
  p = stream;
  bit = 31;
  int8_t run = 0;
  int16_t level = 0;
  EXPECT_EQ(zoriDecodeHuffmanPair_1u16s(&p, &bit, r.p, &run, &level), StatusOk);
  EXPECT_EQ(run, int8_t(-56));
  EXPECT_EQ(level, -3);
  EXPECT_EQ(bit, 30);
}

TEST(HuffmanDecode, EmptyEntryBehaviourDiffersBetweenTheTwoDecoders) {
  auto src = sourceList({4}, {{1, 1, 7}, {1, 2, 9}});
  TableHolder t;
  ASSERT_EQ(zoriHuffmanTableInitAlloc_32s(src.data(), &t.p), StatusOk);
  // The set bits are at the low end; the four bits looked up first are zeros.
  uint32_t stream[2] = {0x0000000Fu, 0};  // "0000": no code
  uint32_t* p = stream;
  int32_t bit = 31, v = 0;
  EXPECT_EQ(zoriDecodeHuffmanOne_1u32s(&p, &bit, &v, t.p), StatusBadVlcCode);
  EXPECT_EQ(v, 0xF0F1);
  EXPECT_EQ(bit, 27);  // advanced by the 4 bits looked up

  auto rl = sourceList({4}, {{1, 1, 7, 1}, {1, 2, 9, 2}}, true);
  TableHolder r;
  ASSERT_EQ(zoriHuffmanRunLevelTableInitAlloc_32s(rl.data(), &r.p), StatusOk);
  p = stream;
  bit = 31;
  // Start values that differ from any table content, because the pair decoder must leave the
  // position and both outputs unchanged on a bad code, whereas the first decoder advances and
  // stores.
  int8_t run = 11;
  int16_t level = 22;
  EXPECT_EQ(zoriDecodeHuffmanPair_1u16s(&p, &bit, r.p, &run, &level), StatusBadVlcCode);
  EXPECT_EQ(p, stream);
  EXPECT_EQ(bit, 31);
  EXPECT_EQ(run, 11);
  EXPECT_EQ(level, 22);
}

TEST(HuffmanDecode, NullChecksInOrderWriteNothing) {
  auto src = sourceList({4}, {{1, 1, 7}});
  TableHolder t;
  ASSERT_EQ(zoriHuffmanTableInitAlloc_32s(src.data(), &t.p), StatusOk);
  uint32_t stream[2] = {0x80000000u, 0};
  uint32_t* p = stream;
  uint32_t* nullWord = nullptr;
  int32_t bit = 31, v = 123;
  int8_t run = 1;
  int16_t level = 2;
  zt::Snapshot snap;
  snap.addValue(p).addValue(bit).addValue(v).addValue(run).addValue(level).addValue(nullWord);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeHuffmanOne_1u32s(nullptr, nullptr, nullptr, nullptr), StatusNullPointer,
                                snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeHuffmanOne_1u32s(&p, nullptr, &v, t.p), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeHuffmanOne_1u32s(&p, &bit, &v, nullptr), StatusNullPointer, snap);
  // The outer pointer is valid here but the word pointer it refers to is null, which must be
  // caught before any read.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeHuffmanOne_1u32s(&nullWord, &bit, &v, t.p), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeHuffmanOne_1u32s(&p, &bit, nullptr, t.p), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeHuffmanPair_1u16s(&p, &bit, t.p, nullptr, &level), StatusNullPointer,
                                snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeHuffmanPair_1u16s(&p, &bit, t.p, &run, nullptr), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeHuffmanPair_1u16s(&nullWord, &bit, t.p, &run, &level), StatusNullPointer,
                                snap);
  int32_t* table = nullptr;
  EXPECT_EQ(zoriHuffmanTableInitAlloc_32s(nullptr, &table), StatusNullPointer);
  EXPECT_EQ(zoriHuffmanTableInitAlloc_32s(src.data(), nullptr), StatusNullPointer);
  EXPECT_EQ(zoriHuffmanRunLevelTableInitAlloc_32s(nullptr, &table), StatusNullPointer);
  EXPECT_EQ(zoriHuffmanTableFree_32s(nullptr), StatusNullPointer);
  EXPECT_EQ(zoriFreeHuffmanTable_DV_32u(nullptr), StatusNullPointer);
}

TEST(HuffmanDecode, FreeUnderTheSecondNameReleasesTheTable) {
  zorcoreTestReset();
  auto src = sourceList({4}, {{1, 1, 7}});
  // A plain pointer instead of a TableHolder, as the test frees the table itself and a holder
  // would free it again.
  int32_t* table = nullptr;
  ASSERT_EQ(zoriHuffmanTableInitAlloc_32s(src.data(), &table), StatusOk);
  EXPECT_EQ(zorcoreTestCounters().liveBlocks, 1);
  EXPECT_EQ(zoriFreeHuffmanTable_DV_32u(table), StatusOk);
  EXPECT_EQ(zorcoreTestCounters().liveBlocks, 0);
}

TEST(WordCursor, ReadsAcrossWordsAndGivesBack) {
  // index names the next unread bit, 31 being the first of a word. Starting at 3, the cursor takes
  // 1010 from word 0 and 1100 from word 1 and ends at 31 - 4 = 27.
  uint32_t words[2] = {0x0000000Au, 0xC0000000u};
  zorvc::WordCursor c{words, 3};
  EXPECT_EQ(zorvc::readBits(c, 8), 0xACu);  // low 4 bits of word 0, high 4 of word 1
  EXPECT_EQ(c.word, words + 1);
  EXPECT_EQ(c.index, 27);
  zorvc::WordCursor g{words + 1, 29};
  // At index 29 two bits of word 1 have been read, so giving back 5 returns those two and three
  // more from word 0, ending at index 2.
  zorvc::giveBackBits(g, 5);
  EXPECT_EQ(g.word, words);
  EXPECT_EQ(g.index, 2);
  zorvc::WordCursor w{words, 31};
  EXPECT_EQ(zorvc::readBits(w, 32), 0x0000000Au);
  EXPECT_EQ(w.word, words + 1);
  EXPECT_EQ(w.index, 31);
}

// Random canonical prefix codes from Kraft-valid lengths, random level
// splits; every symbol of a random message decodes back, with one decoder
// and the other, against a bit-by-bit search of the code list.
TEST(HuffmanDecode, RandomCodeSetsRoundTrip) {
  zt::reseed(1);
  for (int trial = 0; trial < 200; ++trial) {
    const int maxLen = int(zt::randInt(1, 20));
    // A code of depth maxLen has at most 2^maxLen leaves; limiting the exponent to 10 keeps the
    // shift small while still exceeding 200.
    const int nCodes = int(zt::randInt(1, std::min(200, 1 << std::min(maxLen, 10))));
    // Lengths: start from a complete code of depth maxLen and merge at random.
    std::vector<int> lens;
    {
      // The pool holds leaf depths, starting from the root alone. Replacing a leaf of depth d by
      // two of depth d + 1 keeps the code complete, so the lengths always allow a prefix code.
      std::vector<int> pool = {0};
      while (int(pool.size()) < nCodes) {
        std::vector<size_t> leaves;
        for (size_t i = 0; i < pool.size(); ++i)
          if (pool[i] < maxLen) leaves.push_back(i);
        if (leaves.empty()) break;
        size_t pick = leaves[size_t(zt::randInt(0, int64_t(leaves.size()) - 1))];
        int d = pool[pick] + 1;
        pool[pick] = d;
        pool.push_back(d);
      }
      lens = pool;
      // A single symbol would otherwise have a code of 0 bits, which cannot be written to the
      // stream.
      if (lens.size() == 1 && lens[0] == 0) lens[0] = 1;
      // Leave some codes out so tables get empty entries.
      if (lens.size() > 2 && zt::randInt(0, 1)) lens.pop_back();
    }
    // Code assignment below shifts by the difference to the previous length, which must not be
    // negative.
    std::sort(lens.begin(), lens.end());
    std::vector<Code> codes;
    uint32_t next = 0;
    int prevLen = lens[0];
    for (size_t i = 0; i < lens.size(); ++i) {
      // Lengths 1, 2, 2 give "0", then 1 shifted to 2 is "10", then "11".
      next <<= (lens[i] - prevLen);
      prevLen = lens[i];
      // Values stay within 16 signed bits so that the same set fits the level field of the
      // run-level table.
      codes.push_back({next, lens[i], int32_t(zt::randInt(-(1 << 15), (1 << 15) - 1)), int32_t(i & 0xFF)});
      ++next;
    }
    std::vector<int> levels;
    int total = 0;
    // The widths add up to at least maxLen, because codes longer than all levels would be left out
    // of the table.
    while (total < maxLen) {
      int b = int(zt::randInt(1, 8));
      levels.push_back(b);
      total += b;
    }
    auto src = sourceList(levels, codes);
    auto rl = sourceList(levels, codes, true);
    TableHolder t, r;
    ASSERT_EQ(zoriHuffmanTableInitAlloc_32s(src.data(), &t.p), StatusOk);
    ASSERT_EQ(zoriHuffmanRunLevelTableInitAlloc_32s(rl.data(), &r.p), StatusOk);

    BitWriter w;
    std::vector<size_t> msg;
    for (int i = 0; i < 64; ++i) {
      size_t k = size_t(zt::randInt(0, int64_t(codes.size()) - 1));
      msg.push_back(k);
      w.put(codes[k].bits, codes[k].len);
    }
    // Zero words after the message, since a lookup near the end can reach past the last code.
    w.put(0, 32);
    w.put(0, 32);
    uint32_t* p1 = w.words.data();
    int32_t b1 = 31;
    uint32_t* p2 = w.words.data();
    int32_t b2 = 31;
    int consumed = 0;
    for (size_t k : msg) {
      int32_t v = 0;
      ASSERT_EQ(zoriDecodeHuffmanOne_1u32s(&p1, &b1, &v, t.p), StatusOk);
      EXPECT_EQ(v, codes[k].value);
      int8_t run = 0;
      int16_t level = 0;
      ASSERT_EQ(zoriDecodeHuffmanPair_1u16s(&p2, &b2, r.p, &run, &level), StatusOk);
      EXPECT_EQ(run, int8_t(codes[k].run));
      EXPECT_EQ(level, int16_t(codes[k].value));
      consumed += codes[k].len;
      // Turns word pointer and bit index into a count of consumed bits; it must equal the sum of
      // code lengths, so surplus lookup bits were returned exactly.
      EXPECT_EQ((p1 - w.words.data()) * 32 + (31 - b1), consumed);
      ASSERT_EQ(p1, p2);
      ASSERT_EQ(b1, b2);
    }
  }
}

}  // namespace
