// Test side of the reversible codes: the code table file read as it
// stands, bit strings placed next to a protected page, and forward and
// backward decoding at a bit position of such a string.
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "zorvc.h"

namespace mt {

struct RvlcRow {
  bool inter;
  int last, run, level;
  std::string code;  // without the sign bit
};

inline std::vector<RvlcRow> readRvlcFile() {
  std::string dir = __FILE__;
  dir = dir.substr(0, dir.rfind('/'));
  std::ifstream f(dir + "/data/mpeg4_rvlc.tsv");
  std::vector<RvlcRow> rows;
  std::string line;
  bool header = true;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::istringstream in(line);
    std::string table;
    int length;
    RvlcRow r;
    in >> table >> r.last >> r.run >> r.level >> length >> r.code;
    r.inter = table == "inter";
    if (int(r.code.size()) == length) rows.push_back(r);
  }
  return rows;
}

inline std::string bitsOf(uint32_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s += char('0' + ((v >> i) & 1));
  return s;
}

// A bit string in memory, `before` filler bytes after a protected page
// (Side::Before) or `after` zero bytes before one (Side::After).
struct Placed {
  zt::GuardPage page;
  size_t before;
  Placed(const std::string& bits, size_t before, size_t after, zt::GuardPage::Side side, uint8_t fill = 0)
      : page(before + (bits.size() + 7) / 8 + after, side), before(before) {
    std::memset(page.data(), fill, before);
    std::memset(page.data() + before, 0, page.size() - before);
    for (size_t i = 0; i < bits.size(); ++i)
      if (bits[i] == '1') page.data()[before + i / 8] |= uint8_t(0x80 >> (i % 8));
  }
  uint8_t* start() { return page.data() + before; }
  void at(int64_t bit, uint8_t** pp, int32_t* pk) {
    *pp = start() + (bit >> 3);
    *pk = int32_t(bit & 7);
  }
  int64_t bitOf(const uint8_t* p, int32_t k) { return (p - start()) * 8 + k; }
};

struct Decoded {
  ZorStatus status;
  int16_t c[64];
  int32_t last;
  int64_t cursor;  // bit position after the call
};

// Decodes with call(pp, pk, coefficients, pLastIndex) at bit `bit`.
template <class Call>
Decoded decodeAt(Placed& s, int64_t bit, int16_t dc, Call call) {
  Decoded d{};
  for (auto& v : d.c) v = 0x5555;
  d.c[0] = dc;
  d.last = 1000;
  uint8_t* p;
  int32_t k;
  s.at(bit, &p, &k);
  d.status = call(&p, &k, d.c, &d.last);
  d.cursor = s.bitOf(p, k);
  return d;
}

inline Decoded forwardAt(Placed& s, int64_t bit, bool inter, int scan, bool dcApart = false, int16_t dc = 0) {
  return decodeAt(s, bit, dc, [&](uint8_t** pp, int32_t* pk, int16_t* c, int32_t* pl) {
    return inter ? zoriDecodeCoeffsInter_MPEG4_1u16s(pp, pk, c, pl, 1, scan)
                 : zoriDecodeCoeffsIntra_MPEG4_1u16s(pp, pk, c, pl, 1, dcApart, scan);
  });
}

// From the bit `bit` (the block's last bit) toward lower addresses.
inline Decoded backwardAt(Placed& s, int64_t bit, bool inter, bool dcApart = false, int16_t dc = 0) {
  return decodeAt(s, bit, dc, [&](uint8_t** pp, int32_t* pk, int16_t* c, int32_t* pl) {
    return inter ? zoriDecodeCoeffsInterRVLCBack_MPEG4_1u16s(pp, pk, c, pl)
                 : zoriDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(pp, pk, c, pl, dcApart);
  });
}

}  // namespace mt
