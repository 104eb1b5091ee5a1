#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "legacy/mpeg4/rvlc.h"
#include "rvlc_support.h"

namespace {

using mt::Placed;
using mt::RvlcRow;
using Side = zt::GuardPage::Side;

const std::vector<RvlcRow>& rows() {
  static const std::vector<RvlcRow> r = mt::readRvlcFile();
  return r;
}

std::vector<RvlcRow> tableRows(bool inter) {
  std::vector<RvlcRow> out;
  for (const RvlcRow& r : rows())
    if (r.inter == inter) out.push_back(r);
  return out;
}

// The word of (last 1, run 0, level 1): ends a block right after a code.
std::string closing(bool inter) {
  for (const RvlcRow& r : tableRows(inter))
    if (r.last == 1 && r.run == 0 && r.level == 1) return r.code;
  return "";
}

// The file as the tables must see it: 169 words per table (103 last 0),
// every event once, the same words in both, prefix- and suffix-free with
// the escape's 0000.
TEST(RvlcTables, FileAsStated) {
  ASSERT_EQ(rows().size(), 338u);
  for (bool inter : {false, true}) {
    const std::vector<RvlcRow> t = tableRows(inter);
    ASSERT_EQ(t.size(), 169u);
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const RvlcRow& r) { return r.last == 0; }), 103);
    std::set<std::tuple<int, int, int>> events;
    std::vector<std::string> words{"0000"};
    for (const RvlcRow& r : t) {
      events.insert({r.last, r.run, r.level});
      words.push_back(r.code);
    }
    EXPECT_EQ(events.size(), 169u);
    for (const std::string& a : words)
      for (const std::string& b : words) {
        if (&a == &b) continue;
        EXPECT_FALSE(b.compare(0, a.size(), a) == 0) << a << " starts " << b;
        EXPECT_FALSE(b.size() >= a.size() && b.compare(b.size() - a.size(), a.size(), a) == 0) << a << " ends " << b;
      }
  }
}

// Every word, with both signs, decodes forward and backward to its event
// with its length: a last-1 word alone, a last-0 word followed by the
// closing word; backward, the closing word of a preceding block stops.
TEST(RvlcTables, EveryWordBothDirections) {
  for (const RvlcRow& r : rows())
    for (int sign = 0; sign < 2; ++sign) {
      const std::string close = closing(r.inter);
      const std::string block = r.code + char('0' + sign) + (r.last ? "" : close + "0");
      int16_t want[64] = {};
      want[r.run] = int16_t(sign ? -r.level : r.level);
      if (!r.last) want[r.run + 1] = 1;
      const int32_t wantLast = r.last ? r.run : r.run + 1;
      const std::string what = r.code + (r.inter ? " inter" : " intra") + (sign ? " -" : " +");

      Placed f(block, 0, 3, Side::After);
      const mt::Decoded d = mt::forwardAt(f, 0, r.inter, -1);
      ASSERT_EQ(d.status, StatusOk) << what;
      EXPECT_EQ(d.last, wantLast) << what;
      EXPECT_EQ(d.cursor, int64_t(block.size())) << what;
      for (int i = 0; i < 64; ++i) ASSERT_EQ(d.c[i], want[i]) << what << " at " << i;

      const std::string stop = close + "1";
      Placed b(stop + block, 3, 0, Side::Before, 0xFF);
      const mt::Decoded e = mt::backwardAt(b, int64_t(stop.size() + block.size()) - 1, r.inter);
      ASSERT_EQ(e.status, StatusOk) << what;
      EXPECT_EQ(e.last, wantLast) << what;
      EXPECT_EQ(e.cursor, int64_t(stop.size()) - 1) << what;
      for (int i = 0; i < 64; ++i) ASSERT_EQ(e.c[i], want[i]) << what << " at " << i;
    }
}

// Every 15-bit window that begins no word (and is no escape) is refused
// forward, every one that ends no word backward: status, cursor unmoved,
// the start index.
TEST(RvlcTables, WordsOutsideTheCode) {
  std::vector<std::string> words;
  for (const RvlcRow& r : tableRows(false)) words.push_back(r.code);
  int refusedForward = 0, refusedBackward = 0;
  for (uint32_t x = 0; x < (1u << 15); ++x) {
    const std::string w = mt::bitsOf(x, 15);
    bool starts = w.compare(0, 5, "00001") == 0, ends = w.compare(11, 4, "0000") == 0 && w[10] == '1';
    for (const std::string& c : words) {
      starts = starts || w.compare(0, c.size(), c) == 0;
      ends = ends || w.compare(15 - c.size(), c.size(), c) == 0;
    }
    for (bool inter : {false, true}) {
      uint8_t buf[12] = {};
      for (int i = 0; i < 15; ++i) buf[4 + i / 8] |= uint8_t((w[i] - '0') << (7 - i % 8));
      int16_t c[64];
      int32_t last = 7, k = 0;
      uint8_t* p = buf + 4;
      if (!starts) {
        const ZorStatus st = inter ? zoriDecodeCoeffsInter_MPEG4_1u16s(&p, &k, c, &last, 1, 0)
                                   : zoriDecodeCoeffsIntra_MPEG4_1u16s(&p, &k, c, &last, 1, 0, 0);
        ASSERT_EQ(st, StatusBitstreamError) << w;
        ASSERT_TRUE(p == buf + 4 && k == 0 && last == -1) << w;
        refusedForward += inter;
      }
      if (!ends) {
        k = 7;  // the sign bit 0 after the window
        p = buf + 5;
        const ZorStatus st = inter ? zoriDecodeCoeffsInterRVLCBack_MPEG4_1u16s(&p, &k, c, &last)
                                   : zoriDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(&p, &k, c, &last, 0);
        ASSERT_EQ(st, StatusBitstreamError) << w;
        ASSERT_TRUE(p == buf + 5 && k == 7 && last == 63) << w;
        refusedBackward += inter;
      }
    }
  }
  EXPECT_GT(refusedForward, 0);
  EXPECT_GT(refusedBackward, 0);
}

// The shape of the lookups: 41 short codes and 16 groups in each direction;
// every window that the decoders look up holds an entry or a group
// (forward: 16 and above, below is the escape or no code; backward: low 4
// bits not all zero); the groups use the four second steps.
TEST(RvlcTables, LookupShape) {
  using zorvc::mpeg4::kRvlcGroup;
  for (const auto* t : {&zorvc::mpeg4::RvlcDecodeTable_MPEG4, &zorvc::mpeg4::RvlcBackDecodeTable_MPEG4}) {
    const bool backward = t == &zorvc::mpeg4::RvlcBackDecodeTable_MPEG4;
    std::set<int> shortEntries, groups, steps;
    for (int b = 0; b < 256; ++b) {
      const int f = t->first[b];
      const bool looked = backward ? (b & 15) != 0 : b >= 16;
      EXPECT_EQ(f != 0, looked) << backward << " " << b;
      if (f & kRvlcGroup) groups.insert(f & 15);
      else if (f) shortEntries.insert(f);
    }
    EXPECT_EQ(shortEntries.size(), 41u);
    EXPECT_EQ(*shortEntries.rbegin(), 41);
    EXPECT_EQ(groups.size(), 16u);
    for (int g = 0; g < 16; ++g) steps.insert(t->groupTable[g]);
    EXPECT_EQ(steps, (std::set<int>{0, 1, 2, 3}));
  }
}

// The reversible encoders write every word of the file with its sign.
TEST(RvlcTables, EncodersWriteTheFileWords) {
  for (const RvlcRow& r : rows())
    for (int sign = 0; sign < 2; ++sign) {
      int16_t block[64] = {};
      block[r.run] = int16_t(sign ? -r.level : r.level);
      if (!r.last) block[r.run + 1] = 1;
      uint8_t buf[8] = {};
      uint8_t* p = buf;
      int32_t k = 0;
      const int32_t n = r.last ? 1 : 2;
      ASSERT_EQ(r.inter ? zoriEncodeCoeffsInter_MPEG4_16s1u(block, &p, &k, n, 1, -1)
                        : zoriEncodeCoeffsIntra_MPEG4_16s1u(block, &p, &k, n, 1, 0, -1),
                StatusOk);
      const std::string want = r.code + char('0' + sign) + (r.last ? "" : closing(r.inter) + "0");
      std::string got;
      for (int64_t i = 0; i < (p - buf) * 8 + k; ++i) got += char('0' + ((buf[i / 8] >> (7 - i % 8)) & 1));
      ASSERT_EQ(got, want) << r.code;
    }
}

}  // namespace
