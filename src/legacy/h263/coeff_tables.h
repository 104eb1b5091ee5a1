// Coefficient code tables of the H.263 texture coders: the 13-bit decode
// tables and the run-indexed encode tables of the plain code set (the MPEG-4
// inter code list) and of the advanced-intra meanings of the same words.
#pragma once
#include <cstdint>

#include "legacy/mpeg4/tcoef_tables.h"

namespace zorvc::h263 {

// Advanced-intra meaning of each code word: (last, run, level) and the plain
// event (last, run, level) that owns the same word. In (last, run, level)
// order.
struct AdvancedIntraEvent {
  uint8_t last, run, level, plainLast, plainRun, plainLevel;
};
inline constexpr AdvancedIntraEvent AdvancedIntraEvents[102] = {
{0,0,1,0,0,1}, {0,0,2,0,1,1}, {0,0,3,0,2,1}, {0,0,4,0,4,1}, {0,0,5,0,3,1}, {0,0,6,0,9,1}, {0,0,7,0,8,1}, {0,0,8,0,7,1},
{0,0,9,0,10,1}, {0,0,10,0,14,1}, {0,0,11,0,16,1}, {0,0,12,0,15,1}, {0,0,13,0,22,1}, {0,0,14,0,21,1}, {0,0,15,0,20,1}, {0,0,16,0,19,1},
{0,0,17,0,18,1}, {0,0,18,0,17,1}, {0,0,19,0,24,1}, {0,0,20,0,23,1}, {0,0,21,0,26,1}, {0,0,22,0,25,1}, {0,0,23,0,10,2}, {0,0,24,0,6,3},
{0,0,25,0,5,3}, {0,1,1,0,0,2}, {0,1,2,0,1,2}, {0,1,3,0,12,1}, {0,1,4,0,1,3}, {0,1,5,0,1,4}, {0,1,6,0,1,5}, {0,1,7,0,1,6},
{0,2,1,0,5,1}, {0,2,2,0,11,1}, {0,2,3,0,2,3}, {0,2,4,0,8,2}, {0,3,1,0,0,3}, {0,3,2,0,2,2}, {0,3,3,0,3,3}, {0,3,4,0,2,4},
{0,4,1,0,6,1}, {0,4,2,0,3,2}, {0,4,3,0,0,10}, {0,5,1,0,0,4}, {0,5,2,0,4,2}, {0,5,3,0,4,3}, {0,6,1,0,13,1}, {0,6,2,0,5,2},
{0,7,1,0,0,5}, {0,7,2,0,6,2}, {0,8,1,0,0,6}, {0,8,2,0,7,2}, {0,9,1,0,0,7}, {0,9,2,0,0,11}, {0,10,1,0,0,8}, {0,11,1,0,0,9},
{0,12,1,0,9,2}, {0,13,1,0,0,12}, {1,0,1,1,0,1}, {1,0,2,1,4,1}, {1,0,3,1,8,1}, {1,0,4,1,16,1}, {1,0,5,1,24,1}, {1,0,6,1,23,1},
{1,0,7,1,28,1}, {1,0,8,1,32,1}, {1,0,9,1,31,1}, {1,0,10,1,40,1}, {1,1,1,1,1,1}, {1,1,2,1,22,1}, {1,1,3,1,27,1}, {1,1,4,1,30,1},
{1,2,1,1,2,1}, {1,2,2,1,21,1}, {1,2,3,1,29,1}, {1,3,1,1,3,1}, {1,3,2,1,26,1}, {1,3,3,1,39,1}, {1,4,1,1,7,1}, {1,4,2,1,25,1},
{1,5,1,1,5,1}, {1,5,2,1,38,1}, {1,6,1,1,6,1}, {1,6,2,1,37,1}, {1,7,1,1,15,1}, {1,7,2,1,36,1}, {1,8,1,1,14,1}, {1,9,1,1,9,1},
{1,10,1,1,10,1}, {1,11,1,1,11,1}, {1,12,1,1,12,1}, {1,13,1,1,13,1}, {1,14,1,1,0,2}, {1,15,1,1,20,1}, {1,16,1,1,19,1}, {1,17,1,1,17,1},
{1,18,1,1,18,1}, {1,19,1,1,1,2}, {1,20,1,1,0,3}, {1,21,1,1,33,1}, {1,22,1,1,34,1}, {1,23,1,1,35,1}, };

// A code as the writers take it: the word with a zero sign bit appended, its
// length counting that bit.
struct Code {
  uint32_t code;
  int32_t length;
};

struct Event {
  uint8_t last, run, level;
  const char* bits;  // word without its sign bit
};

constexpr const char* plainWord(int last, int run, int level) {
  for (const mpeg4::TcoefCode& c : mpeg4::InterTcoefCodes)
    if (c.last == last && c.run == run && c.level == level) return c.bits;
  return nullptr;
}

struct EventList {
  Event e[102];
};

constexpr EventList plainEvents() {
  EventList l{};
  for (int i = 0; i < 102; ++i) {
    const mpeg4::TcoefCode& c = mpeg4::InterTcoefCodes[i];
    l.e[i] = {c.last, c.run, c.level, c.bits};
  }
  return l;
}

constexpr EventList advancedIntraEvents() {
  EventList l{};
  for (int i = 0; i < 102; ++i) {
    const AdvancedIntraEvent& a = AdvancedIntraEvents[i];
    l.e[i] = {a.last, a.run, a.level, plainWord(a.plainLast, a.plainRun, a.plainLevel)};
  }
  return l;
}

// One-step lookup by the next 13 bits w. Entry: last in bits 0-7, run + 1 in
// 8-15, |level| in 16-23, length with the sign bit in 24-31; 0 for no code.
struct DecodeTable {
  uint32_t c[112];  // w >= 1024: (w >> 6) - 16
  uint32_t b[96];   // 256..1023: (w >> 3) - 32
  uint32_t a[120];  // 16..255: (w >> 1) - 8

  // w >> 6 == 3 (the escape) is tested by the caller first; w below 16 holds
  // no code.
  constexpr uint32_t lookup(uint32_t w) const {
    return w >= 1024 ? c[(w >> 6) - 16] : w >= 256 ? b[(w >> 3) - 32] : a[(w >> 1) - 8];
  }
};

constexpr DecodeTable buildDecodeTable(const EventList& l) {
  DecodeTable t{};
  for (const Event& e : l.e) {
    const int len = mpeg4::codeLength(e.bits) + 1;
    const uint32_t v = mpeg4::codeValue(e.bits) << 1;
    const uint32_t entry = uint32_t(e.last) | uint32_t(e.run + 1) << 8 | uint32_t(e.level) << 16 | uint32_t(len) << 24;
    for (uint32_t w = v << (13 - len); w < (v + 2) << (13 - len); ++w) {
      if (w >= 1024) t.c[(w >> 6) - 16] = entry;
      else if (w >= 256) t.b[(w >> 3) - 32] = entry;
      else t.a[(w >> 1) - 8] = entry;
    }
  }
  return t;
}

// Writers' view: the code of (last, run, |level|) is codes[offsets[last][run]
// + |level| - 1] while run <= maxRun[last] and the index stays below
// offsets[last][run + 1].
struct EncodeTable {
  int32_t maxRunLast0;
  int32_t maxRunLast1;
  const int32_t* pOffsetsLast0;
  const int32_t* pOffsetsLast1;
  const Code* pCodes;
};

struct EncodeData {
  int32_t maxRun[2];
  int32_t offsets[2][42];
  Code codes[102];
};

constexpr EncodeData buildEncodeData(const EventList& l) {
  EncodeData d{};
  for (int last = 0; last < 2; ++last) {
    int maxRun = 0;
    for (const Event& e : l.e)
      if (e.last == last && e.run > maxRun) maxRun = e.run;
    d.maxRun[last] = maxRun;
  }
  // Events are in (last, run, level) order: offsets are running counts.
  for (int last = 0; last < 2; ++last)
    for (int run = 0; run <= d.maxRun[last] + 1; ++run) {
      int n = 0;
      for (const Event& e : l.e)
        if (e.last < last || (e.last == last && e.run < run)) ++n;
      d.offsets[last][run] = n;
    }
  for (int i = 0; i < 102; ++i)
    d.codes[i] = {mpeg4::codeValue(l.e[i].bits) << 1, mpeg4::codeLength(l.e[i].bits) + 1};
  return d;
}

inline constexpr EventList PlainEvents = plainEvents();
inline constexpr EventList AdvancedEvents = advancedIntraEvents();
inline constexpr DecodeTable PlainDecodeTable = buildDecodeTable(PlainEvents);
inline constexpr DecodeTable AdvancedIntraDecodeTable = buildDecodeTable(AdvancedEvents);
inline constexpr EncodeData PlainEncodeData = buildEncodeData(PlainEvents);
inline constexpr EncodeData AdvancedIntraEncodeData = buildEncodeData(AdvancedEvents);

constexpr EncodeTable encodeTable(const EncodeData& d) {
  return {d.maxRun[0], d.maxRun[1], d.offsets[0], d.offsets[1], d.codes};
}
inline constexpr EncodeTable PlainEncodeTable = encodeTable(PlainEncodeData);
inline constexpr EncodeTable AdvancedIntraEncodeTable = encodeTable(AdvancedIntraEncodeData);

}  // namespace zorvc::h263
