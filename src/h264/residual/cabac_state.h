// CABAC encoder state, constant tables and the bin engine, shared by the
// slice-level exports and the residual block coder.
#pragma once
#include <cstdint>
#include <cstring>

#include "zorvc/h264_cabac.h"

inline constexpr uint32_t kCabacNumContexts = 460;
inline constexpr uint32_t kCabacEndOfSliceCtx = 276;

struct CabacEncoderState {
  // Word that receives the next bits. With no header byte it starts as a
  // virtual word 4 bytes before the buffer, which is never read or stored.
  uint32_t* wordPtr;
  uint8_t* streamStart;
  // Last word of the buffer: bins stop once wordPtr reaches it; only the
  // flush stores there.
  uint8_t* limit;
  uint32_t low;    // 10 bits
  uint32_t range;  // 9 bits
  // Bit of curWord (31 = most significant) just above the next emitted
  // bit; carries are added at it. 0: the word is full.
  int32_t bitPos;
  uint32_t curWord;  // earliest stream bit in bit 31
  uint32_t initBitOffset;
  uint8_t contexts[kCabacNumContexts];  // pStateIdx | valMPS << 6
  // Set only by the allocating initialisation (tied to the state's address)
  // so that the release can tell its own states from caller memory.
  uint64_t allocMark;
};

namespace zorvc {

struct CabacContextInitTable {
  int8_t mn[kCabacNumContexts][4][2];  // [ctxIdx][I, idc 0, 1, 2][m, n]
};
extern const CabacContextInitTable kCabacContextInit;

namespace cabac {

// LPS range by pStateIdx and (range >> 6) & 3.
inline constexpr uint8_t kRangeLps64[64][4] = {
    {128, 176, 208, 240}, {128, 167, 197, 227}, {128, 158, 187, 216}, {123, 150, 178, 205}, {116, 142, 169, 195},
    {111, 135, 160, 185}, {105, 128, 152, 175}, {100, 122, 144, 166}, {95, 116, 137, 158},  {90, 110, 130, 150},
    {85, 104, 123, 142},  {81, 99, 117, 135},   {77, 94, 111, 128},   {73, 89, 105, 122},   {69, 85, 100, 116},
    {66, 80, 95, 110},    {62, 76, 90, 104},    {59, 72, 86, 99},     {56, 69, 81, 94},     {53, 65, 77, 89},
    {51, 62, 73, 85},     {48, 59, 69, 80},     {46, 56, 66, 76},     {43, 53, 63, 72},     {41, 50, 59, 69},
    {39, 48, 56, 65},     {37, 45, 54, 62},     {35, 43, 51, 59},     {33, 41, 48, 56},     {32, 39, 46, 53},
    {30, 37, 43, 50},     {29, 35, 41, 48},     {27, 33, 39, 45},     {26, 31, 37, 43},     {24, 30, 35, 41},
    {23, 28, 33, 39},     {22, 27, 32, 37},     {21, 26, 30, 35},     {20, 24, 29, 33},     {19, 23, 27, 31},
    {18, 22, 26, 30},     {17, 21, 25, 28},     {16, 20, 23, 27},     {15, 19, 22, 25},     {14, 18, 21, 24},
    {14, 17, 20, 23},     {13, 16, 19, 22},     {12, 15, 18, 21},     {12, 14, 17, 20},     {11, 14, 16, 19},
    {11, 13, 15, 18},     {10, 12, 15, 17},     {10, 12, 14, 16},     {9, 11, 13, 15},      {9, 11, 12, 14},
    {8, 10, 12, 14},      {8, 9, 11, 13},       {7, 9, 11, 12},       {7, 9, 10, 12},       {7, 8, 10, 11},
    {6, 8, 9, 11},        {6, 7, 9, 10},        {6, 7, 8, 9},         {2, 2, 2, 2},
};

// pStateIdx after a least probable symbol.
inline constexpr uint8_t kNextStateLps[64] = {
    0,  0,  1,  2,  2,  4,  4,  5,  6,  7,  8,  9,  9,  11, 11, 12, 13, 13, 15, 15, 16, 16,
    18, 18, 19, 19, 21, 21, 22, 22, 23, 24, 24, 25, 26, 26, 27, 27, 28, 29, 29, 30, 30, 30,
    31, 32, 32, 33, 33, 33, 34, 34, 35, 35, 35, 36, 36, 36, 37, 37, 37, 38, 38, 63,
};

// The bin tables in one object, so that a bin addresses them from one base
// register. A bin indexes them by its key: the context byte with bit 7 set
// to binVal and bit 6 (valMPS) flipped by it, i.e. pStateIdx | lps << 6 |
// binVal << 7, so that the key alone tells MPS from LPS. The range rows are
// indexed by range >> 6, which is 4..7 for a 9-bit range: entries 0..3
// repeat 4..7, so no mask is needed.
struct BinTables {
  uint8_t rangeLps[256][8];
  // Renormalisation shift after an LPS: 8 minus the highest set bit of the
  // LPS range, read beside it so that no bit scan sits on the range chain.
  uint8_t lpsShift[256][8];
  uint8_t next[256];  // next context byte
};

// The key of a bin on context byte c (bit 7 clear).
constexpr uint32_t binKey(uint32_t c, uint32_t binVal) { return c ^ binVal * 0xC0u; }

constexpr BinTables makeBinTables() {
  BinTables t{};
  for (int key = 0; key < 256; ++key) {
    const int state = key & 63, lps = key >> 6 & 1, bin = key >> 7;
    for (int q = 0; q < 8; ++q) {
      const uint8_t r = kRangeLps64[state][q & 3];
      t.rangeLps[key][q] = r;
      t.lpsShift[key][q] = uint8_t(__builtin_clz(uint32_t(r)) - 23);
    }
    const int mps = bin ^ lps;
    int next, nextMps = mps;
    if (!lps) {
      next = state < 62 ? state + 1 : state;
    } else {
      next = kNextStateLps[state];
      if (state == 0) nextMps = 1 - mps;
    }
    t.next[key] = uint8_t(next | nextMps << 6);
  }
  return t;
}
inline constexpr BinTables kBinTables = makeBinTables();

inline uint8_t* wordBytes(const CabacEncoderState* st) { return reinterpret_cast<uint8_t*>(st->wordPtr); }

// Bytes from the stream start to the word pointer; -4 for the virtual word.
inline intptr_t wordOffset(const CabacEncoderState* st) {
  return intptr_t(reinterpret_cast<uintptr_t>(st->wordPtr) - reinterpret_cast<uintptr_t>(st->streamStart));
}

inline bool outputFull(const CabacEncoderState* st) {
  return reinterpret_cast<uintptr_t>(st->wordPtr) >= reinterpret_cast<uintptr_t>(st->limit);
}

inline void storeWord(uint8_t* p, uint32_t v) {
  const uint32_t be = __builtin_bswap32(v);
  std::memcpy(p, &be, 4);
}

inline uint32_t loadWord(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return __builtin_bswap32(v);
}

// Adds 1 to the stored byte before `offset` and on while bytes wrap; never
// below the stream start. Returns 0 so that bins can end with it.
[[gnu::noinline, gnu::cold]] inline int32_t propagateCarry(uint8_t* start, intptr_t offset) {
  for (intptr_t i = offset - 1; i >= 0; --i)
    if (++start[i] != 0) break;
  return 0;
}

// Compiler barrier (no instruction): the fields each arm of a bin reads are
// loaded below it rather than hoisted above the branch, where they would
// all be live at once and cost saved registers.
inline void keepLoadsBelow() { asm volatile("" ::: "memory"); }

// Stores a word at the word pointer unless it is the virtual word.
inline void storeCurrent(CabacEncoderState* st, uint32_t v) {
  if (wordOffset(st) >= 0) storeWord(wordBytes(st), v);
}

}  // namespace cabac

// The engine registers of a state held in locals, with its context bytes
// where they are: code that runs many bins (a residual block) keeps them in
// registers, as stream stores can no longer alias them.
struct CabacEngineRegs {
  uint32_t* wordPtr;
  uint8_t* streamStart;
  uint8_t* limit;
  uint32_t low, range;
  int32_t bitPos;
  uint32_t curWord;
  uint8_t* contexts;

  explicit CabacEngineRegs(CabacEncoderState* st)
      : wordPtr(st->wordPtr), streamStart(st->streamStart), limit(st->limit), low(st->low), range(st->range),
        bitPos(st->bitPos), curWord(st->curWord), contexts(st->contexts) {}
  void storeTo(CabacEncoderState* st) const {
    st->wordPtr = wordPtr;
    st->low = low;
    st->range = range;
    st->bitPos = bitPos;
    st->curWord = curWord;
  }
};

// The bins below take a CabacEncoderState or CabacEngineRegs.

// One regular bin: 0, or -1 (nothing changed) when the output is full.
// Each field is read once, where it is needed: few values are live at a
// time, so the bin saves no registers.
template <class State>
inline int32_t ownzoriCABACEncodeBin_H264(uint32_t ctxIdx, uint32_t binVal, State* st) {
  using namespace cabac;
  uint32_t* const wp = st->wordPtr;
  if (reinterpret_cast<uintptr_t>(wp) >= reinterpret_cast<uintptr_t>(st->limit)) return -1;
  // Bytes that no initialisation set may hold anything: bit 7 is dropped.
  const uint32_t key = binKey(st->contexts[ctxIdx] & 0x7Fu, binVal);
  const uint32_t range = st->range;
  const uint32_t q = range >> 6;
  const uint32_t rLps = kBinTables.rangeLps[key][q];
  const uint32_t rMps = range - rLps;
  st->contexts[ctxIdx] = kBinTables.next[key];
  keepLoadsBelow();
  // The choice between the two subintervals as a branch that follows the
  // MPS: faster than a chain of masks even with the LPS bins mispredicted.
  if (!(key & 64)) {
    // The MPS range is at least 128: a shift of 0 or 1 and at most one
    // emitted bit, which lands below the bit position and cannot carry.
    const uint32_t shift = (rMps >> 8) ^ 1;
    const uint32_t t = st->low << shift;
    st->low = t & 1023;
    st->range = rMps << shift;
    const int32_t p = st->bitPos - int32_t(shift);
    const uint32_t cur = st->curWord;
    const bool real = reinterpret_cast<uintptr_t>(wp) >= reinterpret_cast<uintptr_t>(st->streamStart);
    if (p >= 0) [[likely]] {
      const uint32_t word = cur | (t >> 10) << p;
      st->curWord = word;
      st->bitPos = p;
      if (real) storeWord(reinterpret_cast<uint8_t*>(wp), word);
    } else {
      // A full word gains nothing; the bit starts the next one.
      st->wordPtr = wp + 1;
      st->curWord = (t >> 10) << 31;
      st->bitPos = 31;
      if (real) storeWord(reinterpret_cast<uint8_t*>(wp), cur);
    }
    return 0;
  }
  const int shift = kBinTables.lpsShift[key][q];
  const uint32_t t = (st->low + rMps) << shift;
  st->low = t & 1023;
  st->range = rLps << shift;
  const uint32_t emitted = t >> 10;  // the shifted-out bits, carry above them
  const int32_t p = st->bitPos - shift;
  const uint32_t cur = st->curWord;
  uint8_t* const start = st->streamStart;
  uint64_t sum;
  if (p >= 0) {
    sum = uint64_t(cur) + (uint64_t(emitted) << p);
    st->curWord = uint32_t(sum);
    st->bitPos = p;
  } else {
    sum = uint64_t(cur) + (emitted >> -p);
    st->wordPtr = wp + 1;
    st->curWord = emitted << (32 + p);
    st->bitPos = p + 32;
  }
  if (reinterpret_cast<uintptr_t>(wp) >= reinterpret_cast<uintptr_t>(start))
    storeWord(reinterpret_cast<uint8_t*>(wp), uint32_t(sum));
  if (sum >> 32) [[unlikely]]
    return propagateCarry(start, reinterpret_cast<uint8_t*>(wp) - start);
  return 0;
}

// One bypass bin: 0, or -1 (nothing changed) when the output is full.
template <class State>
inline int32_t ownzoriCABACEncodeBinBypass_H264(uint32_t binVal, State* st) {
  using namespace cabac;
  uint32_t* const wp = st->wordPtr;
  if (reinterpret_cast<uintptr_t>(wp) >= reinterpret_cast<uintptr_t>(st->limit)) return -1;
  uint8_t* const start = st->streamStart;
  const uint32_t t = 2 * st->low + (st->range & (0u - binVal));
  const int32_t bitPos = st->bitPos;
  const uint32_t cur = st->curWord;
  st->low = t & 1023;
  const uint32_t emitted = t >> 10;  // bit 0: the emitted bit, bit 1: carry
  uint64_t sum;
  if (bitPos >= 1) [[likely]] {
    sum = uint64_t(cur) + (uint64_t(emitted) << (bitPos - 1));
    st->curWord = uint32_t(sum);
    st->bitPos = bitPos - 1;
  } else {
    sum = uint64_t(cur) + (emitted >> 1);
    st->wordPtr = wp + 1;
    st->curWord = (emitted & 1) << 31;
    st->bitPos = 31;
    if (reinterpret_cast<uintptr_t>(wp) >= reinterpret_cast<uintptr_t>(start))
      storeWord(reinterpret_cast<uint8_t*>(wp), uint32_t(sum));
  }
  if (sum >> 32) [[unlikely]]
    return propagateCarry(start, reinterpret_cast<uint8_t*>(wp) - start);
  return 0;
}

}  // namespace zorvc
