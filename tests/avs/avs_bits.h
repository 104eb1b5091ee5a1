// Test-side writer of 2D-VLC blocks: exp-Golomb codes into native-order
// 32-bit words, most significant bit first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/vlc_codes.h"

namespace avs_test {

class BitWriter {
 public:
  explicit BitWriter(int startIndex = 31) : index_(startIndex) { words_.push_back(0); }
  void bit(int b) {
    if (b) words_.back() |= 1u << index_;
    if (--index_ < 0) {
      index_ = 31;
      words_.push_back(0);
    }
    ++bits_;
  }
  void bits(uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bit(int((v >> i) & 1));
  }
  void text(const std::string& s) {
    for (char ch : s) bit(ch == '1');
  }
  // Exp-Golomb code of order k for code number v.
  void expGolomb(uint64_t v, int k) {
    int n = 0;
    while (v >= (uint64_t(1) << (n + k + 1)) - (uint64_t(1) << k)) ++n;
    for (int i = 0; i < n; ++i) bit(0);
    bit(1);
    bits(v - ((uint64_t(1) << (n + k)) - (uint64_t(1) << k)), n + k);
  }
  // Words with read-ahead padding.
  std::vector<uint32_t> words() const {
    std::vector<uint32_t> w = words_;
    w.resize(w.size() + 4, 0);
    return w;
  }
  int index() const { return index_; }
  size_t wordCount() const { return words_.size() - 1; }  // complete words before the index
  int64_t bitCount() const { return bits_; }

 private:
  std::vector<uint32_t> words_;
  int index_;
  int64_t bits_ = 0;
};

enum Family { kIntra, kInter, kChroma };

struct FamilyTables {
  const CodeEntry (*codes)[59];
  int count;
  int maxRun[7];
  int order[7];
  int escapeOrder;
  // (table, bound) after a magnitude m: index m for 1..10, 11 for above;
  // bound -1 = unbounded.
  int switchTable[12];
  int switchBound[12];
};

inline const FamilyTables& familyTables(Family f) {
  static const FamilyTables t[3] = {
      {kIntraCodes, 7, {22, 14, 9, 6, 4, 2, 1}, {2, 2, 2, 2, 2, 2, 2}, 1,
       {0, 1, 2, 3, 3, 4, 4, 4, 5, 5, 5, 6}, {0, 1, 2, 4, 4, 7, 7, 7, 10, 10, 10, -1}},
      {kInterCodes, 7, {25, 18, 13, 9, 6, 4, 3}, {3, 2, 2, 2, 2, 2, 2}, 0,
       {0, 1, 2, 3, 4, 4, 4, 5, 5, 5, 6, 6}, {0, 1, 2, 3, 6, 6, 6, 9, 9, 9, -1, -1}},
      {kChromaCodes, 5, {24, 19, 10, 7, 4}, {2, 0, 1, 1, 0}, 0,
       {0, 1, 2, 3, 3, 4, 4, 4, 4, 4, 4, 4}, {0, 1, 2, 4, 4, -1, -1, -1, -1, -1, -1, -1}},
  };
  return t[f];
}

// Reference level: 1 + the largest magnitude coded for the run, 1 beyond
// the table's largest run.
inline int refLevel(Family f, int table, int run) {
  const FamilyTables& ft = familyTables(f);
  if (run > ft.maxRun[table]) return 1;
  int best = 0;
  for (const CodeEntry& e : ft.codes[table])
    if (e.run == run && e.level > best) best = e.level;
  return best + 1;
}

struct Pair {
  int run;
  int level;
};

// Writes pairs (stream order, highest scan index first) and, when eob is
// set, the end-of-block code of the table then in use. forceEscape codes
// every pair as an escape where its magnitude allows.
inline void writeBlock(BitWriter& w, Family f, const std::vector<Pair>& pairs, bool eob = true,
                       bool forceEscape = false) {
  const FamilyTables& ft = familyTables(f);
  int table = 0;
  long bound = 0;
  for (const Pair& p : pairs) {
    int code = -1;
    const int mag = p.level < 0 ? -p.level : p.level;
    const int ref = refLevel(f, table, p.run);
    if (!(forceEscape && mag >= ref))
      for (int c = 0; c < 59; ++c)
        if (ft.codes[table][c].run == p.run && ft.codes[table][c].level == p.level) code = c;
    if (code >= 0) {
      w.expGolomb(code, ft.order[table]);
    } else {
      w.expGolomb(59 + 2 * p.run + (p.level < 0 ? 0 : 1), ft.order[table]);
      w.expGolomb(mag - ref, ft.escapeOrder);
    }
    if (bound >= 0 && mag > bound) {
      const int idx = mag > 10 ? 11 : mag;
      table = ft.switchTable[idx];
      bound = ft.switchBound[idx];
    }
  }
  if (eob) {
    int c = 0;
    while (ft.codes[table][c].run != 64) ++c;
    w.expGolomb(c, ft.order[table]);
  }
}

}  // namespace avs_test
