#include <set>
#include <string>
#include <vector>

#include "bits.h"
#include "legacy/mpeg4/tcoef_tables.h"
#include "support/test_support.h"

namespace {

using namespace zorvc::mpeg4;

struct Table {
  const char* name;
  const TcoefCode (&codes)[102];
  const TcoefDecodeTable& decode;
  const EscapeLimitTable& limits;
  // LMAX by run and largest run by level, per last, as the standard lists them.
  std::vector<int> lmax[2];
  std::vector<int> rmax[2];
};

const Table kTables[] = {
    {"intra", IntraTcoefCodes, IntraTcoefDecodeTable, IntraEscapeLimits,
     {{27, 10, 5, 4, 3, 3, 3, 3, 2, 2, 1, 1, 1, 1, 1}, {8, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
     {{14, 9, 7, 3, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {20, 6, 1, 0, 0, 0, 0, 0}}},
    {"inter", InterTcoefCodes, InterTcoefDecodeTable, InterEscapeLimits,
     {{12, 6, 4, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
      {3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
     {{26, 10, 6, 2, 1, 1, 0, 0, 0, 0, 0, 0}, {40, 1, 0}}},
};

std::vector<std::string> words(const TcoefCode (&codes)[102]) {
  std::vector<std::string> w;
  for (auto& c : codes) w.push_back(c.bits);
  return w;
}

// The code words with the escape form a prefix-free set whose only gap is
// the eight 12-bit windows below 8: every other window starts a code.
TEST(TcoefTables, PrefixFreeAndCompleteAboveTheGap) {
  for (const Table& t : kTables) {
    std::vector<std::string> w = words(t.codes);
    w.push_back("0000011");
    std::set<std::string> distinct(w.begin(), w.end());
    EXPECT_EQ(distinct.size(), 103u) << t.name;
    double kraft = 0;
    int sections[3] = {};  // 2-7 bits not starting 000; 0001/00001; the rest
    for (const std::string& a : w) {
      ASSERT_GE(a.size(), 2u);
      ASSERT_LE(a.size(), 12u);
      kraft += 1.0 / double(1u << a.size());
      for (const std::string& b : w)
        if (&a != &b) {
          ASSERT_NE(b.compare(0, a.size(), a), 0) << t.name << " " << a << " prefixes " << b;
        }
      sections[a.compare(0, 3, "000") != 0 ? 0 : (a.compare(0, 4, "0001") == 0 || a.compare(0, 5, "00001") == 0) ? 1 : 2]++;
    }
    EXPECT_EQ(kraft, 1.0 - 8.0 / 4096.0) << t.name;
    EXPECT_EQ(sections[0], 26) << t.name;
    EXPECT_EQ(sections[1], 36) << t.name;
    EXPECT_EQ(sections[2], 41) << t.name;
  }
  EXPECT_EQ(words(IntraTcoefCodes), words(InterTcoefCodes));
}

// Each (last, run) holds the levels 1..LMAX exactly once, and the limits
// derived from the list equal the standard's and the stored ones.
TEST(TcoefTables, EventsAndEscapeLimits) {
  for (const Table& t : kTables) {
    const mt::CodeBook b = mt::book(t.codes);
    ASSERT_EQ(b.code.size(), 102u) << t.name;
    for (int last = 0; last < 2; ++last) {
      const auto& lmax = t.lmax[last];
      for (int run = 0; run < int(lmax.size()); ++run) {
        EXPECT_EQ(b.lmax(last, run), lmax[size_t(run)]) << t.name << last << " " << run;
        EXPECT_EQ(t.limits.lmax[last][run], lmax[size_t(run)]);
        for (int level = 1; level <= lmax[size_t(run)]; ++level) EXPECT_TRUE(b.has(last, run, level));
      }
      EXPECT_EQ(b.lmax(last, int(lmax.size())), 0) << t.name;
      for (int level = 1; level <= lmax[0]; ++level) {
        EXPECT_EQ(b.rmax(last, level), t.rmax[last][size_t(level - 1)]) << t.name << last << " " << level;
        EXPECT_EQ(t.limits.rmax1[last][level], t.rmax[last][size_t(level - 1)] + 1);
      }
    }
  }
}

// Every window that begins with a code finds that code's entry.
TEST(TcoefTables, DecodeTableFindsEveryCode) {
  for (const Table& t : kTables) {
    std::vector<std::string> w = words(t.codes);
    for (uint32_t win = 8; win < 4096; ++win) {
      std::string bits;
      for (int i = 11; i >= 0; --i) bits += char('0' + ((win >> i) & 1));
      const TcoefEntry& e = t.decode.lookup(win);
      if (bits.compare(0, 7, "0000011") == 0) {
        EXPECT_EQ(e.level, kEscapeLevel);
        EXPECT_EQ(e.length, 7);
        continue;
      }
      const TcoefCode* hit = nullptr;
      for (auto& c : t.codes)
        if (bits.compare(0, std::string(c.bits).size(), c.bits) == 0) hit = &c;
      ASSERT_NE(hit, nullptr) << win;
      EXPECT_EQ(e.length, std::string(hit->bits).size());
      EXPECT_EQ(e.last, hit->last);
      EXPECT_EQ(e.run, hit->run);
      EXPECT_EQ(e.level, hit->level);
    }
  }
}

}  // namespace
