// Test-side bit strings: a writer that appends bits most significant first
// and an event coder for the coefficient codes, written from the coding rules
// (table code, level escape, run escape, fixed-length escape).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "legacy/mpeg4/tcoef_tables.h"

namespace mt {

struct Bits {
  std::string s;  // '0'/'1'
  Bits& put(const std::string& b) {
    s += b;
    return *this;
  }
  Bits& put(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) s += char('0' + ((v >> i) & 1));
    return *this;
  }
  // Bytes of the string after `lead` bits of `leadByte`, zero padded plus
  // `pad` bytes.
  std::vector<uint8_t> bytes(int lead = 0, uint8_t leadByte = 0, size_t pad = 0) const {
    std::string all;
    for (int i = 0; i < lead; ++i) all += char('0' + ((leadByte >> (7 - i)) & 1));
    all += s;
    std::vector<uint8_t> out((all.size() + 7) / 8 + pad, 0);
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == '1') out[i / 8] |= uint8_t(0x80 >> (i % 8));
    return out;
  }
};

using Key = std::tuple<int, int, int>;  // last, run, level

struct CodeBook {
  std::map<Key, std::string> code;
  int lmax(int last, int run) const {
    int m = 0;
    for (auto& [k, c] : code)
      if (std::get<0>(k) == last && std::get<1>(k) == run) m = std::max(m, std::get<2>(k));
    return m;
  }
  int rmax(int last, int level) const {  // -1 when the level has no code
    int m = -1;
    for (auto& [k, c] : code)
      if (std::get<0>(k) == last && std::get<2>(k) == level) m = std::max(m, std::get<1>(k));
    return m;
  }
  bool has(int last, int run, int level) const { return code.count({last, run, level}) != 0; }
};

inline CodeBook book(const zorvc::mpeg4::TcoefCode (&codes)[102]) {
  CodeBook b;
  for (auto& c : codes) b.code[{c.last, c.run, c.level}] = c.bits;
  return b;
}

inline const char* kEscape = "0000011";

// Appends one event by the coding rules; level is signed and nonzero.
inline void putEvent(Bits& out, const CodeBook& b, int last, int run, int level) {
  const int mag = level < 0 ? -level : level, s = level < 0;
  if (b.has(last, run, mag)) {
    out.put(b.code.at({last, run, mag})).put(s, 1);
    return;
  }
  const int lm = b.lmax(last, run);
  if (lm > 0 && b.has(last, run, mag - lm)) {
    out.put(kEscape).put("0").put(b.code.at({last, run, mag - lm})).put(s, 1);
    return;
  }
  const int rm = b.rmax(last, mag);
  if (rm >= 0 && run - rm - 1 >= 0 && b.has(last, run - rm - 1, mag)) {
    out.put(kEscape).put("10").put(b.code.at({last, run - rm - 1, mag})).put(s, 1);
    return;
  }
  out.put(kEscape).put("11").put(last, 1).put(run, 6).put("1").put(uint32_t(level) & 0xFFF, 12).put("1");
}

}  // namespace mt
