// Test-side DV segment writer: blocks of codes from the standard's table are
// laid out in their areas, with overflow placed first in the spare bits of
// the same macroblock, then anywhere in the segment. It also gives what a
// decoder must produce for the segment it wrote.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "data/dv_ac_codes.h"

namespace dvw {

struct Code {
  std::string bits;
  int advance;
  int level;  // times 64
  bool eob;
};

struct Block {
  int dc = 0;  // -256..255
  int mode = 0;
  int cls = 0;
  std::vector<Code> codes;
};

struct Format {
  int blocksPerMb;
  const int* start;
  const int* bytes;
  bool alwaysZigzag;
};

inline constexpr int kDvStart[6] = {4, 18, 32, 46, 60, 70}, kDvBytes[6] = {14, 14, 14, 14, 10, 10};
inline constexpr int kHdStart[8] = {4, 14, 24, 34, 44, 54, 64, 72}, kHdBytes[8] = {10, 10, 10, 10, 10, 10, 8, 8};
inline constexpr Format kDv{6, kDvStart, kDvBytes, false};
inline constexpr Format kDv100{8, kHdStart, kHdBytes, true};

inline std::string binary(uint32_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s += char('0' + ((v >> i) & 1));
  return s;
}

// Raster index of each zigzag position: walk the anti-diagonals.
inline std::vector<int> zigzag() {
  std::vector<int> z;
  for (int d = 0; d < 15; ++d)
    for (int i = 0; i <= d; ++i) {
      const int row = (d & 1) ? i : d - i, col = d - row;
      if (row < 8 && col < 8) z.push_back(8 * row + col);
    }
  return z;
}

inline const std::vector<int> kScan248 = {0,  32, 1,  33, 8,  40, 2,  34, 9,  41, 16, 48, 24, 56, 17, 49,
                                          10, 42, 3,  35, 4,  36, 11, 43, 18, 50, 25, 57, 26, 58, 19, 51,
                                          12, 44, 5,  37, 6,  38, 13, 45, 20, 52, 27, 59, 28, 60, 21, 53,
                                          14, 46, 7,  39, 15, 47, 22, 54, 29, 61, 30, 62, 23, 55, 31, 63};

inline Code eob() { return {dvdata::kEob, 64, 0, false} /* eob set below */; }
inline Code endOfBlock() {
  Code c = eob();
  c.eob = true;
  return c;
}
inline Code tableCode(const dvdata::AcCode& a, bool negative) {
  if (a.amp == 0) return {a.bits, a.run + 1, 0, false};
  return {std::string(a.bits) + (negative ? "1" : "0"), a.run + 1, (negative ? -a.amp : a.amp) * 64, false};
}
inline Code runCode(int f) { return {std::string(dvdata::kRunPrefix) + binary(uint32_t(f), 6), f + 1, 0, false}; }
inline Code escape(int amp, bool negative) {
  return {std::string(dvdata::kEscapePrefix) + binary(uint32_t(amp), 8) + (negative ? "1" : "0"), 1,
          (negative ? -amp : amp) * 64, false};
}

inline std::string stream(const Block& b) {
  std::string s = binary(uint32_t(b.dc) & 0x1FF, 9) + char('0' + b.mode) + binary(uint32_t(b.cls), 2);
  for (const Code& c : b.codes) s += c.bits;
  return s;
}

// Random block: codes up to about `count`, ended by the end-of-block code or
// (sometimes) by a code that passes the last position.
inline Block randomBlock(std::mt19937_64& g, int count) {
  auto pick = [&](int n) { return int(g() % uint64_t(n)); };
  Block b;
  b.dc = pick(512) - 256;
  b.mode = pick(2);
  b.cls = pick(4);
  int p = 0;
  const int n = count ? pick(count + 1) : 0;
  constexpr int kTable = int(sizeof(dvdata::kAcCodes) / sizeof(dvdata::kAcCodes[0]));
  for (int i = 0; i < n; ++i) {
    Code c;
    const int kind = pick(10);
    if (kind < 7)
      c = tableCode(dvdata::kAcCodes[pick(kTable)], pick(2));
    else if (kind < 8)
      c = runCode(pick(64));
    else
      c = escape(pick(256), pick(2));
    if (p + c.advance > 63) break;
    p += c.advance;
    b.codes.push_back(c);
  }
  if (pick(5) == 0)
    b.codes.push_back(runCode(63 - pick(p + 1)));  // lands beyond 63
  else
    b.codes.push_back(endOfBlock());
  return b;
}

struct Written {
  std::vector<uint8_t> segment;  // 400 bytes
  std::vector<int> placed;       // bits of each block's stream placed
  int macroblockBits = 0, segmentBits = 0;  // overflow bits placed by each pass
};

// Lays out 5 macroblocks of blocks; unused bits keep the random fill.
inline Written write(const Format& f, const std::vector<Block>& blocks, const int quant[5], std::mt19937_64& g) {
  Written w;
  w.segment.resize(400);
  for (auto& x : w.segment) x = uint8_t(g());
  const int nb = 5 * f.blocksPerMb;
  std::vector<std::string> s(static_cast<size_t>(nb));
  std::vector<int> areaBit(static_cast<size_t>(nb)), areaLen(static_cast<size_t>(nb));
  w.placed.assign(size_t(nb), 0);
  auto put = [&](int bitAddr, char v) {
    uint8_t& byte = w.segment[size_t(bitAddr >> 3)];
    const uint8_t m = uint8_t(0x80 >> (bitAddr & 7));
    byte = uint8_t(v == '1' ? byte | m : byte & ~m);
  };
  struct Spare {
    int at, end;
  };
  std::vector<int> segU;
  std::vector<Spare> segS;
  // Places the overflow of blocks U into spare areas S, in order; leaves in
  // U and S what remains.
  auto place = [&](std::vector<int>& U, std::vector<Spare>& S, int& count) {
    size_t ui = 0, si = 0;
    while (ui < U.size()) {
      const int k = U[ui];
      if (w.placed[size_t(k)] == int(s[size_t(k)].size())) {
        ++ui;
        continue;
      }
      if (si == S.size()) break;
      put(S[si].at++, s[size_t(k)][size_t(w.placed[size_t(k)]++)]);
      ++count;
      if (S[si].at == S[si].end) ++si;
    }
    U.erase(U.begin(), U.begin() + long(ui));
    S.erase(S.begin(), S.begin() + long(si));
  };
  for (int mb = 0; mb < 5; ++mb) {
    w.segment[size_t(80 * mb + 3)] = uint8_t((w.segment[size_t(80 * mb + 3)] & 0xF0) | quant[mb]);
    std::vector<int> U;
    std::vector<Spare> S;
    for (int b = 0; b < f.blocksPerMb; ++b) {
      const int k = mb * f.blocksPerMb + b;
      s[size_t(k)] = stream(blocks[size_t(k)]);
      areaBit[size_t(k)] = 8 * (80 * mb + f.start[b]);
      areaLen[size_t(k)] = 8 * f.bytes[b];
      const int n = std::min<int>(int(s[size_t(k)].size()), areaLen[size_t(k)]);
      for (int i = 0; i < n; ++i) put(areaBit[size_t(k)] + i, s[size_t(k)][size_t(i)]);
      w.placed[size_t(k)] = n;
      if (n < int(s[size_t(k)].size())) U.push_back(k);
      if (n < areaLen[size_t(k)]) S.push_back({areaBit[size_t(k)] + n, areaBit[size_t(k)] + areaLen[size_t(k)]});
    }
    if (!U.empty() && !S.empty()) place(U, S, w.macroblockBits);
    segU.insert(segU.end(), U.begin(), U.end());
    segS.insert(segS.end(), S.begin(), S.end());
  }
  if (!segU.empty() && !segS.empty()) place(segU, segS, w.segmentBits);
  return w;
}

struct Expected {
  std::vector<int16_t> coeffs;
  std::vector<uint32_t> info;
};

// What decoding must give: each block's codes as far as its placed bits
// reach, up to the position limit; other values keep `fill`.
inline Expected expect(const Format& f, const std::vector<Block>& blocks, const std::vector<int>& available,
                       const int quant[5], int limit, int16_t fill) {
  const int nb = 5 * f.blocksPerMb;
  Expected e{std::vector<int16_t>(size_t(64 * nb), fill), std::vector<uint32_t>(size_t(nb))};
  const std::vector<int> zz = zigzag();
  for (int k = 0; k < nb; ++k) {
    const Block& b = blocks[size_t(k)];
    const std::vector<int>& scan = (b.mode && !f.alwaysZigzag) ? kScan248 : zz;
    int16_t* c = &e.coeffs[size_t(64 * k)];
    c[0] = int16_t(b.dc * 128);
    int p = 0, used = 12;
    bool ended = false;
    for (const Code& code : b.codes) {
      if (used + int(code.bits.size()) > available[size_t(k)]) break;
      used += int(code.bits.size());
      if (p + code.advance >= limit) {
        ended = code.eob;
        break;
      }
      p += code.advance;
      c[scan[size_t(p)]] = int16_t(code.level);
    }
    e.info[size_t(k)] = uint32_t(b.mode << 6 | b.cls << 4 | p << 8 | quant[k / f.blocksPerMb] << 16) | (ended ? 1u : 0u);
  }
  return e;
}

}  // namespace dvw
