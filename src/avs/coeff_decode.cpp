/*
 * Decodes the run/level codes of one 8x8 block into 64 coefficients, for intra luma, inter luma
 * and chroma. Packed pair lists are expanded at compile time into tables indexed by code number,
 * and a descriptor per family ties together its tables, code orders and switching rule. The
 * decoder works on a local cursor and buffers the pairs, writing the caller's cursor and outputs
 * only after the block has ended. The exported functions check their pointers and then select the
 * family.
 */
#include "avs/coeff_decode.h"

#include <array>
#include <cstddef>

#include "avs/vlc_pairs.h"
#include "core/bitstream.h"
#include "core/checks.h"
#include "zorvc/avs.h"

namespace zorvc::avs {
namespace {

constexpr int kEscapeBase = 59;
// Larger than any position, so pos + run exceeds 63 and the end-of-block code needs no test of its
// own.
constexpr uint32_t kEobRun = 64;

// One code table, indexed by code number 0..58.
struct RunLevelTable {
  uint8_t run[kEscapeBase];
  int16_t level[kEscapeBase];
  uint8_t refLevel[26];  // 1 + largest magnitude coded for the run
  uint8_t maxRun;
};

constexpr RunLevelTable expand(const RunLevelPairs& p) {
  RunLevelTable t{};
  for (int c = 0; c < kEscapeBase; ++c) {
    if (c == p.eob) {
      t.run[c] = kEobRun;
      t.level[c] = 0;
      continue;
    }
    // Codes come in pairs, the even one positive and the odd one negative, and those after eob
    // move down by one. With eob = 8, code 7 is the negative of pair 3 and code 9 the positive of
    // pair 4.
    const int cc = c < p.eob ? c : c - 1;
    t.run[c] = p.run[cc >> 1];
    t.level[c] = static_cast<int16_t>((cc & 1) ? -p.level[cc >> 1] : p.level[cc >> 1]);
  }
  for (int i = 0; i < 29; ++i) {
    if (p.run[i] > t.maxRun) t.maxRun = p.run[i];
    if (p.level[i] + 1 > t.refLevel[p.run[i]]) t.refLevel[p.run[i]] = static_cast<uint8_t>(p.level[i] + 1);
  }
  return t;
}

template <std::size_t N>
constexpr std::array<RunLevelTable, N> expandAll(const RunLevelPairs (&p)[N]) {
  std::array<RunLevelTable, N> t{};
  for (std::size_t i = 0; i < N; ++i) t[i] = expand(p[i]);
  return t;
}

constexpr auto kIntraTables = expandAll(kIntraPairs);
constexpr auto kInterTables = expandAll(kInterPairs);
constexpr auto kChromaTables = expandAll(kChromaPairs);

constexpr uint32_t kUnbounded = 0xFFFFFFFFu;

// Table switch by level magnitude 1..10 (index 11 = above 10): new table and
// its bound.
struct Switch {
  uint8_t table;
  uint32_t bound;
};
// Entry 0 is never read, since a switch needs a magnitude above bound, which starts at 0. For
// intra, magnitude 3 selects table 3 with bound 4: a following 4 stays there, while a 5 moves on
// to table 4.
constexpr Switch kIntraSwitch[11] = {{0, 0},  {1, 1},  {2, 2},  {3, 4},  {3, 4},         {4, 7},
                                     {4, 7},  {4, 7},  {5, 10}, {5, 10}, {5, 10}};
constexpr Switch kInterSwitch[11] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 6},         {4, 6},
                                     {4, 6}, {5, 9}, {5, 9}, {5, 9}, {6, kUnbounded}};
constexpr Switch kChromaSwitch[11] = {{0, 0},          {1, 1},          {2, 2},          {3, 4},
                                      {3, 4},          {4, kUnbounded}, {4, kUnbounded}, {4, kUnbounded},
                                      {4, kUnbounded}, {4, kUnbounded}, {4, kUnbounded}};

struct FamilyDesc {
  const RunLevelTable* tables;
  const Switch* switches;
  uint8_t lastTable;  // reached by magnitudes above 10
  uint8_t order[7];
  uint8_t escapeOrder;
};

constexpr FamilyDesc kFamilies[3] = {
    {kIntraTables.data(), kIntraSwitch, 6, {2, 2, 2, 2, 2, 2, 2}, 1},
    {kInterTables.data(), kInterSwitch, 6, {3, 2, 2, 2, 2, 2, 2}, 0},
    {kChromaTables.data(), kChromaSwitch, 4, {2, 0, 1, 1, 0, 0, 0}, 0},
};

// Exp-Golomb code number of order k; false for a code word longer than 31
// bits (its zero prefix is not scanned further).
inline bool readExpGolomb(WordCursor& c, int k, uint32_t& value) {
  // Keeps n + k at 30 or less, so the shifts below stay within 32 bits.
  const int maxZeros = 31 - k;
  const int n = countLeadingZeros(c, maxZeros);
  if (n >= maxZeros) return false;
  skipBits(c, n + 1);
  const int len = n + k;
  const uint32_t s = len ? readBits(c, len) : 0;
  // With k = 2, the bits 0 1 101 give n = 1, len = 3 and s = 5, so the value is 8 - 4 + 5 = 9.
  value = (1u << len) - (1u << k) + s;
  return true;
}

}  // namespace

ZorStatus decodeBlock(CoeffFamily family, uint32_t** ppBitStream, int32_t* pBitOffset, int32_t* pNumCoeff,
                      int16_t* pDstCoeffs, int32_t scanType) {
  const FamilyDesc& f = kFamilies[static_cast<int>(family)];
  WordCursor cur = loadCursor(ppBitStream, pBitOffset);
  uint8_t runs[64];
  int16_t levels[64];
  int recorded = 0;
  uint32_t pos = 0;  // position count c
  int table = 0;
  uint32_t bound = 0;
  for (;;) {
    uint32_t code;
    if (!readExpGolomb(cur, f.order[table], code)) return StatusBadVlcCode;
    const RunLevelTable& t = f.tables[table];
    uint32_t run;
    uint32_t magnitude;
    bool negative;
    if (code < kEscapeBase) {
      run = t.run[code];
      // Tested before anything is recorded. Each recorded pair advances pos by at least 1, so the
      // 64-entry arrays cannot overflow; after 64 coefficients the next code ends the block
      // whatever its run.
      if (pos + run > 63) break;
      const int32_t level = t.level[code];
      negative = level < 0;
      magnitude = static_cast<uint32_t>(negative ? -level : level);
    } else {
      // Code 59 is run 0 negative, 60 is run 0 positive and 61 is run 1 negative.
      run = (code - kEscapeBase) >> 1;
      negative = (code & 1) != 0;
      uint32_t e;
      // The magnitude word is read before the position test, so the cursor has passed both words
      // even when the run ends the block.
      if (!readExpGolomb(cur, f.escapeOrder, e)) return StatusBadVlcCode;
      if (pos + run > 63) break;
      // An escape starts just above what the table codes: if the largest magnitude for this run is
      // 3, e = 0 means 4. Runs beyond maxRun start at 1.
      magnitude = e + (run > t.maxRun ? 1u : t.refLevel[run]);
    }
    runs[recorded] = static_cast<uint8_t>(run);
    levels[recorded] = static_cast<int16_t>(static_cast<uint16_t>(negative ? 0u - magnitude : magnitude));
    ++recorded;
    pos += run + 1;
    // bound is the largest magnitude that keeps the current table; kUnbounded rules out further
    // switches.
    if (magnitude > bound) {
      const Switch s = magnitude <= 10 ? f.switches[magnitude] : Switch{f.lastTable, kUnbounded};
      table = s.table;
      bound = s.bound;
    }
  }
  storeCursor(cur, ppBitStream, pBitOffset);
  // Cleared first because only coded levels are written below. pos includes the zero runs, so it
  // is one more than the last scan position used.
  for (int i = 0; i < 64; ++i) pDstCoeffs[i] = 0;
  *pNumCoeff = scanType == 0 ? static_cast<int32_t>(pos) : 63;
  const uint8_t* scan = (scanType & 1) ? kFieldScan : kZigzagScan;
  int s = -1;
  // Pairs arrive with the highest scan position first, so they are replayed backwards. For (run 0,
  // level 1) then (run 2, level 5), pos is 4; level 5 lands at scan position 2 and level 1 at
  // position 3.
  for (int i = recorded - 1; i >= 0; --i) {
    s += runs[i] + 1;
    pDstCoeffs[scan[s]] = levels[i];
  }
  return StatusOk;
}

}  // namespace zorvc::avs

namespace {
ZorStatus decodeFrame(zorvc::avs::CoeffFamily family, uint32_t** ppBitStream, int32_t* pBitOffset,
                      int32_t* pNumCoeff, int16_t* pDstCoeffs, int32_t scanType) {
  // The outer pointer has to be tested before it is dereferenced.
  if (ppBitStream == nullptr || *ppBitStream == nullptr) return StatusNullPointer;
  ZORVC_TRY(zorvc::checkNotNull(pBitOffset, pNumCoeff, pDstCoeffs));
  ZORVC_TRY(zorvc::checkBitIndex(pBitOffset));
  return zorvc::avs::decodeBlock(family, ppBitStream, pBitOffset, pNumCoeff, pDstCoeffs, scanType);
}
}  // namespace

ZorStatus zoriDecodeLumaBlockIntra_AVS_1u16s(uint32_t** ppBitStream, int32_t* pBitOffset, int32_t* pNumCoeff,
                                             int16_t* pDstCoeffs, int32_t scanType) {
  return decodeFrame(zorvc::avs::CoeffFamily::Intra, ppBitStream, pBitOffset, pNumCoeff, pDstCoeffs, scanType);
}
ZorStatus zoriDecodeLumaBlockInter_AVS_1u16s(uint32_t** ppBitStream, int32_t* pBitOffset, int32_t* pNumCoeff,
                                             int16_t* pDstCoeffs, int32_t scanType) {
  return decodeFrame(zorvc::avs::CoeffFamily::Inter, ppBitStream, pBitOffset, pNumCoeff, pDstCoeffs, scanType);
}
ZorStatus zoriDecodeChromaBlock_AVS_1u16s(uint32_t** ppBitStream, int32_t* pBitOffset, int32_t* pNumCoeff,
                                          int16_t* pDstCoeffs, int32_t scanType) {
  return decodeFrame(zorvc::avs::CoeffFamily::Chroma, ppBitStream, pBitOffset, pNumCoeff, pDstCoeffs,
                     scanType);
}
