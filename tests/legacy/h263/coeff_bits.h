// Test-side coding of H.263 coefficient events: the two code
// books (plain words and their advanced-intra meanings) and the event rules
// (table code with its sign, else the fixed-length escape).
#pragma once
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../mpeg4/bits.h"
#include "data/coeff_advanced_intra.h"
#include "legacy/mpeg4/tcoef_tables.h"

namespace ht {

// Bit strings as the MPEG-4 tests write them.
struct Bits : mt::Bits {
  using mt::Bits::put;
  size_t totalBits(int lead) const { return s.size() + size_t(lead); }
};

using Key = std::tuple<int, int, int>;  // last, run, |level|
using Book = std::map<Key, std::string>;

inline const Book& plainBook() {
  static const Book b = [] {
    Book m;
    for (auto& c : zorvc::mpeg4::InterTcoefCodes) m[{c.last, c.run, c.level}] = c.bits;
    return m;
  }();
  return b;
}

inline const Book& advancedIntraBook() {
  static const Book b = [] {
    Book m;
    for (auto& row : h263data::kAdvancedIntraRows) {
      std::stringstream ss(row.plainEvents);
      std::string item;
      int level = 1;
      while (std::getline(ss, item, ';')) {
        std::stringstream is(item);
        int l, r, v;
        is >> l >> r >> v;
        m[{row.last, row.run, level++}] = plainBook().at({l, r, v});
      }
    }
    return m;
  }();
  return b;
}

// One event: table code plus sign, else 0000011 LAST RUN(6) LEVEL(8), with
// the extended form for |level| > 127 under modified quantisation.
inline void putEvent(Bits& out, const Book& b, int last, int run, int level, bool modQuant) {
  const int mag = level < 0 ? -level : level;
  auto it = b.find({last, run, mag});
  if (it != b.end()) {
    out.put(it->second).put(level < 0, 1);
    return;
  }
  out.put("0000011").put(uint32_t(last), 1).put(uint32_t(run), 6);
  if (modQuant && mag > 127)
    out.put("10000000").put(uint32_t(level) & 0x1F, 5).put((uint32_t(level) >> 5) & 0x3F, 6);
  else
    out.put(uint32_t(level) & 0xFF, 8);
}

}  // namespace ht
