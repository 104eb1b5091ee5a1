#include "core/checks.h"
#include "core/memory.h"
#include "zorvc/legacy.h"

namespace zorvc {
namespace {

// Bits are ORed into the current word from its most significant free bit; a
// word that fills up is left behind without a store, a code that crosses
// into the next word stores that word whole.
struct WordWriter {
  uint32_t* p;
  int32_t free;
  void put(uint32_t v, int32_t n) {
    if (n < 1) return;
    if (n > 32) n = 32;
    if (n < 32) v &= (1u << n) - 1;
    if (n < free) {
      *p |= v << (free - n);
      free -= n;
    } else if (n == free) {
      *p |= v;
      ++p;
      free = 32;
    } else {
      const int32_t rest = n - free;
      *p |= v >> rest;
      ++p;
      *p = v << (32 - rest);
      free = 32 - rest;
    }
  }
};

inline WordWriter loadWriter(uint32_t** ppStream, const int32_t* pFreeBits) {
  const int32_t f = *pFreeBits;
  return {*ppStream, (f < 1 || f > 32) ? 32 : f};
}

inline void storeWriter(const WordWriter& w, uint32_t** ppStream, int32_t* pFreeBits) {
  *ppStream = w.p;
  *pFreeBits = w.free;
}

// The pair (run, level) through the table, or the 24-bit escape.
void putRunLevel(WordWriter& w, const int32_t* table, int32_t run, int32_t level) {
  const int32_t maxRun = int32_t(uint32_t(table[0]) >> 20);
  if (run <= maxRun) {
    const int32_t centre = table[1 + run] / 4;
    const int32_t largest = table[centre];
    const int32_t mag = level < 0 ? -level : level;
    if (mag <= largest) {
      const uint32_t e = uint32_t(table[centre + level]);
      w.put(e >> 16, int32_t(e & 0xFFFF));
      return;
    }
  }
  w.put((1u << 18) | ((uint32_t(run) & 63) << 12) | (uint32_t(level) & 0xFFF), 24);
}

// Coefficients from scan index `from` until `count` nonzero ones are written
// or the scan ends.
void putAcRuns(WordWriter& w, const int16_t* c, const int32_t* table, const int32_t* scan, int from, int32_t count,
               int32_t run) {
  int32_t written = 0;
  for (int i = from; i < 64 && written < count; ++i) {
    const int32_t v = c[scan[i] & 63];
    if (v == 0) {
      ++run;
      continue;
    }
    putRunLevel(w, table, run, v);
    ++written;
    run = 0;
  }
}

constexpr int significantBits(uint32_t v) { return v ? 32 - __builtin_clz(v) : 0; }

}  // namespace
}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZorStatus zoriCreateRLEncodeTable(const int32_t* pSrcTable, int32_t** ppTable) {
  ZORVC_TRY(checkNotNull(pSrcTable, ppTable));
  // Source: [0] unused, [1] n levels, [2..1+n] level widths, then per code
  // length a count and {code, run, level} records.
  const int32_t levels = pSrcTable[1] > 0 ? pSrcTable[1] : 0;
  const int32_t* list = pSrcTable + 2 + levels;
  int64_t total = 0, count[256] = {}, largest[256];
  for (auto& l : largest) l = -1;
  uint32_t descriptors = 0;
  int32_t maxRun = 0;
  auto forEach = [&](auto&& f) {
    const int32_t* p = list;
    for (int32_t length = 1;; ++length) {
      const int32_t n = *p++;
      if (n < 0) return;
      for (int32_t i = 0; i < n; ++i, p += 3) f(length, p[0], p[1], p[2]);
    }
  };
  forEach([&](int32_t length, int32_t code, int32_t run, int32_t level) {
    ++total;
    const uint32_t desc = (uint32_t(length) & 15) | ((uint32_t(code) & 63) << 4);
    if (run == 255) {
      descriptors |= desc;
    } else if (run == 254) {
      descriptors |= desc << 10;
    } else if (run >= 0 && run < 254) {
      ++count[run];
      const int64_t mag = level < 0 ? -int64_t(level) : level;
      if (mag > largest[run]) largest[run] = mag;
      if (run > maxRun) maxRun = run;
    }
  });
  const int64_t words = total + 2 * int64_t(maxRun) + 3;
  if (words * 4 > INT32_MAX) return StatusNoMemory;
  auto* table = static_cast<int32_t*>(ownMalloc(int32_t(words * 4)));
  if (!table) return StatusNoMemory;
  for (int64_t i = 0; i < words; ++i) table[i] = 0;
  table[0] = int32_t(descriptors | (uint32_t(maxRun) << 20));
  int64_t centre = 8 + 4 * (int64_t(maxRun) + count[0] / 2);
  for (int32_t r = 0; r <= maxRun; ++r) {
    if (r > 0) centre += 4 * (count[r - 1] / 2 + count[r] / 2 + 1);
    table[1 + r] = int32_t(centre);
    // A run's block holds levels -L..L (L = half its codes); a list that
    // names a larger level cannot be held, so the largest stays within it.
    const int64_t half = count[r] / 2;
    table[centre / 4] = int32_t(largest[r] < half ? largest[r] : (largest[r] < 0 ? -1 : half));
  }
  forEach([&](int32_t length, int32_t code, int32_t run, int32_t level) {
    if (run < 0 || run > maxRun || level == 0 || length > 32) return;
    const int64_t half = count[run] / 2;
    if (level > half || level < -half) return;
    table[table[1 + run] / 4 + level] = int32_t((uint32_t(code) << 16) | uint32_t(length));
  });
  *ppTable = table;
  return StatusOk;
}

ZorStatus zoriPutIntraBlock(uint32_t** ppStream, int32_t* pFreeBits, const int16_t* pCoeffs, int32_t* pDcPred,
                            const int32_t* pDcSizeCodes, const int32_t* pRunLevelTable, const int32_t* pScan,
                            int32_t eobLength, int32_t eobCode, int32_t acCount) {
  ZORVC_TRY(checkNotNull(ppStream, pFreeBits, pCoeffs));
  ZORVC_TRY(checkNotNull(*ppStream, pDcPred, pDcSizeCodes, pRunLevelTable, pScan));
  WordWriter w = loadWriter(ppStream, pFreeBits);
  const int32_t d = int32_t(uint32_t(pCoeffs[0]) - uint32_t(*pDcPred));
  *pDcPred = pCoeffs[0];
  const int s = significantBits(d < 0 ? 0u - uint32_t(d) : uint32_t(d));
  w.put(uint32_t(pDcSizeCodes[2 * s]), pDcSizeCodes[2 * s + 1]);
  if (s > 0) w.put(d > 0 ? uint32_t(d) : uint32_t(d) + (s < 32 ? (1u << s) : 0u) - 1u, s);
  putAcRuns(w, pCoeffs, pRunLevelTable, pScan, 1, acCount, 0);
  w.put(uint32_t(eobCode), eobLength);
  storeWriter(w, ppStream, pFreeBits);
  return StatusOk;
}

ZorStatus zoriPutNonIntraBlock(uint32_t** ppStream, int32_t* pFreeBits, const int16_t* pCoeffs,
                               const int32_t* pRunLevelTable, const int32_t* pScan, int32_t eobLength,
                               int32_t eobCode, int32_t nonzeroCount) {
  ZORVC_TRY(checkNotNull(ppStream, pFreeBits, pCoeffs, pRunLevelTable, pScan));
  ZORVC_TRY(checkNotNull(*ppStream));
  WordWriter w = loadWriter(ppStream, pFreeBits);
  const int32_t first = pCoeffs[0];
  int32_t written = 0, run = 1;
  if (first != 0) {
    if (first == 1 || first == -1)
      w.put(first == 1 ? 2u : 3u, 2);
    else
      putRunLevel(w, pRunLevelTable, 0, first);
    written = 1;
    run = 0;
  }
  // The count is not validated: a negative one must not overflow.
  putAcRuns(w, pCoeffs, pRunLevelTable, pScan, 1, nonzeroCount > written ? nonzeroCount - written : 0, run);
  w.put(uint32_t(eobCode), eobLength);
  storeWriter(w, ppStream, pFreeBits);
  return StatusOk;
}

}  // extern "C"
