// Test-side CAVLC writer, written from the residual block syntax: it
// encodes a block's levels (in scan order) with the code tables of
// data/cavlc_tables.h into a stream of native 32-bit words.
#pragma once
#include <cstdint>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "data/cavlc_built_tables.h"

namespace cavlc_test {

// Bits appended MSB first into native words.
class BitWriter {
 public:
  void put(uint64_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) putBit(i < 64 ? (value >> i) & 1 : 0);
  }
  void putBit(uint32_t b) {
    if (count_ % 32 == 0) words_.push_back(0);
    if (b) words_.back() |= 1u << (31 - count_ % 32);
    ++count_;
  }
  int64_t bits() const { return count_; }
  // The words, with `pad` zero words after them.
  std::vector<uint32_t> words(int pad = 4) const {
    std::vector<uint32_t> w = words_;
    w.resize(w.size() + pad, 0);
    return w;
  }

 private:
  std::vector<uint32_t> words_;
  int64_t count_ = 0;
};

// value -> (code, length) of a table in the builder's source format.
using CodeMap = std::map<int32_t, std::pair<uint32_t, int>>;
inline CodeMap codeMap(const int32_t* src) {
  CodeMap m;
  const int32_t* p = src + 2 + src[1];
  for (int len = 1;; ++len) {
    const int32_t n = *p++;
    if (n < 0) break;
    for (int i = 0; i < n; ++i, p += 2) m[p[1]] = {uint32_t(p[0]), len};
  }
  return m;
}

// The code maps of every table, in the decoders' slots.
struct Tables {
  CodeMap coeffToken[5];  // nC 0-1, 2-3, 4-7, chroma DC 4:2:0, 4:2:2
  CodeMap totalZeros4x4[16], totalZeros420[4], totalZeros422[8], runBefore[8];
  Tables() {
    CavlcSlots<CodeMap> s;
    s.buildAll(codeMap);
    for (int i = 0; i < 3; ++i) coeffToken[i] = s.ct[i];
    coeffToken[3] = s.ct420;
    coeffToken[4] = s.ct422;
    std::copy(std::begin(s.tz), std::end(s.tz), totalZeros4x4);
    std::copy(std::begin(s.tz420), std::end(s.tz420), totalZeros420);
    std::copy(std::begin(s.tz422), std::end(s.tz422), totalZeros422);
    std::copy(s.rb, s.rb + 8, runBefore);
  }
};

inline const Tables& tables() {
  static const Tables t;
  return t;
}

inline void putCode(BitWriter& w, const CodeMap& m, int32_t value) {
  const auto& c = m.at(value);
  w.put(c.first, c.second);
}

// One level with the given suffixLength (levelCode already reduced by 2
// where the syntax adds it back).
inline void putLevel(BitWriter& w, int64_t levelCode, int suffixLength) {
  if (suffixLength == 0 && levelCode < 14) {
    w.put(1, int(levelCode) + 1);
    return;
  }
  if (suffixLength == 0 && levelCode < 30) {
    w.put(1, 15);
    w.put(uint64_t(levelCode - 14), 4);
    return;
  }
  if (suffixLength > 0 && levelCode < (int64_t(15) << suffixLength)) {
    w.put(1, int(levelCode >> suffixLength) + 1);
    w.put(uint64_t(levelCode) & ((1u << suffixLength) - 1), suffixLength);
    return;
  }
  // Escape: prefix 15 (12-bit suffix) or 16 and above (prefix - 3 bits).
  const int64_t base = (int64_t(15) << suffixLength) + (suffixLength == 0 ? 15 : 0);
  int64_t rest = levelCode - base;
  int prefix = 15, size = 12;
  if (rest >= 4096) {
    for (prefix = 16;; ++prefix) {
      const int64_t offset = (int64_t(1) << (prefix - 3)) - 4096;
      if (rest - offset < (int64_t(1) << (prefix - 3))) {
        rest -= offset;
        size = prefix - 3;
        break;
      }
    }
  }
  w.put(1, prefix + 1);
  w.put(uint64_t(rest), size);
}

enum class Block { Luma, Range, Dc420, Dc422 };

// Encodes `scan` (levels by scan index, `count` of them). For Luma and
// Range, nC selects the coeff_token class (>= 8: the 6-bit code);
// maxNumCoeff decides the total_zeros tables as the decoder does.
inline void writeBlock(BitWriter& w, Block kind, const int32_t* scan, int count, int nC, int maxNumCoeff) {
  const Tables& t = tables();
  // Levels from the highest scan index down, with the runs between them.
  std::vector<int32_t> level;
  std::vector<int> pos;
  for (int k = count - 1; k >= 0; --k)
    if (scan[k]) {
      level.push_back(scan[k]);
      pos.push_back(k);
    }
  const int tc = int(level.size());
  int t1 = 0;
  while (t1 < tc && t1 < 3 && (level[t1] == 1 || level[t1] == -1)) ++t1;

  int codedTc = tc, codedT1 = t1;
  if (kind == Block::Range && count < 16) {
    // The coded pair is the list entry whose rank is this pair's position
    // among the pairs allowed in `count` coefficients.
    static const int kLists[3][62] = {
        {0,  5,  10, 15, 4,  9,  19, 14, 23, 8,  13, 18, 27, 12, 17, 22, 31, 16, 21, 26, 35,
         20, 25, 30, 39, 24, 29, 34, 43, 28, 33, 38, 32, 36, 37, 42, 47, 40, 41, 46, 51, 44,
         45, 50, 55, 48, 49, 54, 59, 53, 52, 57, 58, 63, 56, 61, 62, 67, 60, 65, 66, 64},
        {0,  5,  10, 15, 19, 9,  23, 4,  13, 14, 27, 8,  17, 18, 31, 12, 21, 22, 35, 16, 25,
         26, 20, 24, 29, 30, 39, 28, 33, 34, 43, 32, 37, 38, 47, 36, 41, 42, 51, 40, 45, 46,
         44, 48, 49, 50, 55, 52, 53, 54, 59, 56, 58, 63, 57, 60, 61, 62, 67, 64, 65, 66},
        {0,  5,  10, 15, 19, 23, 27, 31, 9,  14, 35, 13, 18, 17, 22, 21, 4,  25, 26, 39, 8,
         29, 30, 12, 16, 33, 34, 43, 20, 38, 24, 28, 32, 37, 42, 47, 36, 41, 46, 51, 40, 45,
         50, 55, 44, 49, 54, 48, 53, 52, 57, 58, 59, 56, 61, 62, 63, 60, 65, 66, 67, 64}};
    const int* list = kLists[nC < 2 ? 0 : (nC < 4 ? 1 : 2)];
    int rank = 0;
    for (int i = 0; i < 62; ++i) {
      const int c = list[i] >> 2, o = list[i] & 3;
      if (c <= count && o <= (count < 3 ? count : 3)) {
        if (c == tc && o == t1) break;
        ++rank;
      }
    }
    codedTc = list[rank] >> 2;
    codedT1 = list[rank] & 3;
  }
  if (kind == Block::Dc420) putCode(w, t.coeffToken[3], cavlc_data::tok(tc, t1));
  else if (kind == Block::Dc422) putCode(w, t.coeffToken[4], cavlc_data::tok(tc, t1));
  else if (nC >= 8) w.put(codedTc == 0 ? 3 : ((codedTc - 1) << 2) | codedT1, 6);
  else putCode(w, t.coeffToken[nC < 2 ? 0 : (nC < 4 ? 1 : 2)], cavlc_data::tok(codedTc, codedT1));
  if (tc == 0) return;

  for (int i = 0; i < t1; ++i) w.putBit(level[i] < 0);
  int suffixLength = (tc > 10 && t1 < 3) ? 1 : 0;
  for (int i = t1; i < tc; ++i) {
    const int64_t lv = level[i];
    int64_t code = lv > 0 ? 2 * lv - 2 : -2 * lv - 1;
    if (i == t1 && t1 < 3) code -= 2;
    putLevel(w, code, suffixLength);
    if (suffixLength == 0) suffixLength = 1;
    if ((lv < 0 ? -lv : lv) > (int64_t(3) << (suffixLength - 1)) && suffixLength < 6) ++suffixLength;
  }

  const int maxCoeff = kind == Block::Dc420 ? 4 : (kind == Block::Dc422 ? 8 : maxNumCoeff);
  const int totalZeros = pos[0] + 1 - tc;
  if (tc < maxCoeff) {
    if (kind == Block::Dc420) putCode(w, t.totalZeros420[tc], totalZeros);
    else if (kind == Block::Dc422) putCode(w, t.totalZeros422[tc], totalZeros);
    else {
      int idx = tc;
      if (kind == Block::Range && maxNumCoeff < 15) {
        if (maxNumCoeff >= 9) idx = std::min(tc - maxNumCoeff + 16, 15);
        else if (maxNumCoeff >= 5) idx = std::min(tc - maxNumCoeff + 8, 7);
        else idx = std::min(tc - maxNumCoeff + 4, 3);
      }
      putCode(w, t.totalZeros4x4[idx], totalZeros);
    }
  }
  int zerosLeft = totalZeros;
  for (int i = 0; i + 1 < tc && zerosLeft > 0; ++i) {
    const int run = pos[i] - pos[i + 1] - 1;
    putCode(w, t.runBefore[zerosLeft < 7 ? zerosLeft : 7], run);
    zerosLeft -= run;
  }
}

}  // namespace cavlc_test
