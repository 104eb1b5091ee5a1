// Reversible coefficient codes of MPEG-4 texture data: the two-step lookup
// tables by code start (forward) and by code end (backward), the encode
// table, and the decoding kernels. All tables are built at compile time
// from the code lists of rvlc_tables.h; intra and inter blocks use the same
// words with other meanings, so the lookup steps are shared and only the
// entry tables differ.
#pragma once
#include <cstdint>

#include "legacy/mpeg4/rvlc_tables.h"
#include "legacy/mpeg4/tcoef_tables.h"
#include "zorvc/types.h"

namespace zorvc::mpeg4 {

inline constexpr uint8_t kRvlcGroup = 0x80;    // first-step byte: group number in the low 4 bits
inline constexpr uint8_t kRvlcNoCode = 255;    // second-step byte: the window begins no code
inline constexpr int kRvlcShortCodes = 41;     // codes of up to 8 bits, entries 1..41
inline constexpr int kRvlcEscapeBits = 30;

// First step by 8 bits: 0 no code, 1..41 the entry of a short code, or
// kRvlcGroup | group for the 8-bit prefix (forward) or ending (backward) of
// longer codes. Second step by the 7 further bits in one of four shared
// tables: kRvlcNoCode, or the offset from the group's base entry. Entries:
// index 0 unused, `length` the full length for short codes and the length
// beyond the first 8 bits for longer ones; [0] intra, [1] inter.
struct RvlcDecodeTable {
  uint8_t first[256];
  uint8_t second[4][128];
  uint8_t groupBase[16];
  uint8_t groupTable[16];
  TcoefEntry entries[2][170];
};

// The 169 codes of a table: its last-0 codes, then the shared last-1 codes.
struct RvlcCodeList {
  TcoefCode codes[169];
};

constexpr RvlcCodeList joinCodes(const TcoefCode (&last0)[103], const TcoefCode (&last1)[66]) {
  RvlcCodeList l{};
  for (int i = 0; i < 103; ++i) l.codes[i] = last0[i];
  for (int i = 0; i < 66; ++i) l.codes[103 + i] = last1[i];
  return l;
}

inline constexpr RvlcCodeList IntraRvlcCodes = joinCodes(IntraRvlcLast0Codes, RvlcLast1Codes);
inline constexpr RvlcCodeList InterRvlcCodes = joinCodes(InterRvlcLast0Codes, RvlcLast1Codes);

namespace rvlc_build {

struct Word {
  uint32_t value;
  int length;
};

constexpr Word word(const TcoefCode& c) { return Word{codeValue(c.bits), codeLength(c.bits)}; }

// Lookup keys of a word: its group (8-bit prefix or ending; 0 for short
// words) and the smallest window that finds it in its step.
struct Key {
  bool isLong;
  uint32_t group, window;
  constexpr bool operator<(const Key& o) const {
    if (isLong != o.isLong) return !isLong;
    if (group != o.group) return group < o.group;
    return window < o.window;
  }
};

constexpr Key key(Word w, bool backward) {
  if (w.length <= 8) return Key{false, 0, backward ? w.value : w.value << (8 - w.length)};
  const int rest = w.length - 8;
  if (backward) return Key{true, w.value & 0xFF, w.value >> 8};
  return Key{true, w.value >> rest, (w.value & ((1u << rest) - 1)) << (7 - rest)};
}

// Windows of `bits` bits that hold a code of `length` bits whose value in the
// window is `value`: forward codes fill the high bits, backward codes the low.
template <class F>
constexpr void forWindows(uint32_t value, int length, int bits, bool backward, F f) {
  for (uint32_t x = 0; x < (1u << (bits - length)); ++x) f(backward ? (x << length) | value : (value << (bits - length)) | x);
}

// Entry indexes follow the lookup order, so both code lists (the same words)
// give the same index for the same word.
constexpr RvlcDecodeTable build(const TcoefCode (&intra)[169], const TcoefCode (&inter)[169], bool backward) {
  RvlcDecodeTable t{};
  Word words[169]{};
  Key keys[169]{};
  int index[169]{};
  for (int i = 0; i < 169; ++i) {
    words[i] = word(intra[i]);
    keys[i] = key(words[i], backward);
  }
  for (int i = 0; i < 169; ++i) {
    index[i] = 1;
    for (int k = 0; k < 169; ++k) index[i] += keys[k] < keys[i];
  }
  int byIndex[170]{};
  for (int i = 0; i < 169; ++i) byIndex[index[i]] = i;
  // Groups in ascending order of their prefix or ending.
  int groups = 0;
  uint32_t groupOf[16]{};
  for (int e = kRvlcShortCodes + 1; e <= 169; ++e) {
    const Key& k = keys[byIndex[e]];
    if (groups == 0 || groupOf[groups - 1] != k.group) {
      groupOf[groups] = k.group;
      t.groupBase[groups] = uint8_t(e);
      t.first[k.group] = uint8_t(kRvlcGroup | groups);
      ++groups;
    }
  }
  int tables = 0;
  for (int g = 0; g < groups; ++g) {
    uint8_t step[128];
    for (auto& b : step) b = kRvlcNoCode;
    for (int i = 0; i < 169; ++i) {
      const Word w = words[i];
      if (w.length <= 8 || keys[i].group != groupOf[g]) continue;
      const uint32_t lead = backward ? w.value >> 8 : w.value & ((1u << (w.length - 8)) - 1);
      forWindows(lead, w.length - 8, 7, backward, [&](uint32_t x) { step[x] = uint8_t(index[i] - t.groupBase[g]); });
    }
    int same = 0;
    while (same < tables) {
      bool equal = true;
      for (int x = 0; x < 128; ++x) equal = equal && t.second[same][x] == step[x];
      if (equal) break;
      ++same;
    }
    if (same == tables) {
      for (int x = 0; x < 128; ++x) t.second[same][x] = step[x];  // a fifth table fails the build here
      ++tables;
    }
    t.groupTable[g] = uint8_t(same);
  }
  for (int i = 0; i < 169; ++i) {
    const Word w = words[i];
    if (w.length <= 8) forWindows(w.value, w.length, 8, backward, [&](uint32_t x) { t.first[x] = uint8_t(index[i]); });
  }
  for (int m = 0; m < 2; ++m) {
    const TcoefCode(&list)[169] = m ? inter : intra;
    for (const TcoefCode& c : list) {
      const Word w = word(c);
      const Key k = key(w, backward);
      int e = 1;
      for (int i = 0; i < 169; ++i) e += keys[i] < k;
      t.entries[m][e] = TcoefEntry{c.last, c.run, c.level, uint8_t(w.length <= 8 ? w.length : w.length - 8)};
    }
  }
  return t;
}

}  // namespace rvlc_build

inline constexpr RvlcDecodeTable RvlcDecodeTable_MPEG4 = rvlc_build::build(IntraRvlcCodes.codes, InterRvlcCodes.codes, false);
inline constexpr RvlcDecodeTable RvlcBackDecodeTable_MPEG4 = rvlc_build::build(IntraRvlcCodes.codes, InterRvlcCodes.codes, true);

// Encode table: per last the largest run with a code, the largest level
// with a code by run and the base index by run; code of (last, run, level)
// at base + level - 1, with its sign position (0) appended.
struct RvlcEncodeTable_MPEG4 {
  struct Code {
    int32_t code, length;  // length with the sign bit
  };
  int32_t maxRun[2];
  uint8_t maxLevel[2][64];
  uint8_t base[2][64];
  Code codes[169];
};

constexpr RvlcEncodeTable_MPEG4 buildRvlcEncodeTable(const TcoefCode (&list)[169]) {
  RvlcEncodeTable_MPEG4 t{};
  for (const TcoefCode& c : list) {
    if (c.level > t.maxLevel[c.last][c.run]) t.maxLevel[c.last][c.run] = c.level;
    if (c.run > t.maxRun[c.last]) t.maxRun[c.last] = c.run;
  }
  int next = 0;
  for (int last = 0; last < 2; ++last)
    for (int run = 0; run <= t.maxRun[last]; ++run) {
      t.base[last][run] = uint8_t(next);
      next += t.maxLevel[last][run];
    }
  for (const TcoefCode& c : list)
    t.codes[t.base[c.last][c.run] + c.level - 1] =
        RvlcEncodeTable_MPEG4::Code{int32_t(codeValue(c.bits) << 1), codeLength(c.bits) + 1};
  return t;
}

inline constexpr RvlcEncodeTable_MPEG4 IntraRvlcEncodeTable = buildRvlcEncodeTable(IntraRvlcCodes.codes);
inline constexpr RvlcEncodeTable_MPEG4 InterRvlcEncodeTable = buildRvlcEncodeTable(InterRvlcCodes.codes);

}  // namespace zorvc::mpeg4

namespace zorvc {

// Forward reversible decoding from the index written through pLastIndex,
// storing at scan[i]; the cursor moves only on success.
ZorStatus ownzoriDecodeRvlc_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                        int32_t* pLastIndex, const uint8_t* scan, const mpeg4::TcoefEntry* entries);

// Backward reversible decoding from the block's last bit (the cursor) toward
// lower addresses, storing by scan index; on success the cursor names the
// last bit of the preceding block.
ZorStatus ownzoriDecodeRvlcBack_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                            int32_t* pLastIndex, const mpeg4::TcoefEntry* entries);

}  // namespace zorvc
