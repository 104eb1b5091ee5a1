// Forward decoding of the MPEG-4 coefficient codes with their three escapes.
#pragma once
#include <cstdint>

#include "legacy/byte_cursor.h"
#include "legacy/mpeg4/tcoef_tables.h"
#include "zorvc/types.h"

namespace zorvc::mpeg4 {

// Decodes one block's events from index `start` + 1 on, handing each level
// to store(raster position, level). On every exit the index reached is
// written through pLastIndex (on an error: the last stored index, or the
// index of 64 or more that ended decoding); the cursor moves only on
// success.
template <class Store>
ZorStatus decodeTcoef(uint8_t** ppStream, int32_t* pBitOffset, int32_t* pLastIndex, int32_t start,
                      const uint8_t* scan, const TcoefDecodeTable& table, const EscapeLimitTable& limits,
                      Store&& store) {
  ByteReader r(*ppStream, *pBitOffset);
  int32_t i = start;
  // A table code other than the escape, with its sign; false when none.
  auto tableCode = [&](const TcoefEntry*& e) {
    const uint32_t w = r.peek(12);
    if (w < 8) return false;
    e = &table.lookup(w);
    if (e->level == kEscapeLevel) return false;
    r.skip(e->length);
    return true;
  };
  for (;;) {
    uint32_t last, run, level, negative;
    const uint32_t w = r.peek(12);
    if (w < 8) break;
    const TcoefEntry* e = &table.lookup(w);
    r.skip(e->length);
    if (e->level != kEscapeLevel) {
      last = e->last, run = e->run, level = e->level;
      negative = r.read(1);
    } else if (r.read(1) == 0) {  // type 1: level beyond the table's largest
      if (!tableCode(e)) break;
      last = e->last, run = e->run;
      level = e->level + limits.lmax[last][run];
      negative = r.read(1);
    } else if (r.read(1) == 0) {  // type 2: run beyond the table's largest
      if (!tableCode(e)) break;
      last = e->last, level = e->level;
      run = e->run + limits.rmax1[last][level];
      negative = r.read(1);
    } else {  // type 3: fixed-length last, run and two's-complement level
      last = r.read(1);
      run = r.read(6);
      if (r.read(1) == 0) break;
      const int32_t v = int32_t(r.read(12) ^ 0x800) - 0x800;
      if (r.read(1) == 0 || v == 0 || v == -2048) break;
      negative = v < 0;
      level = uint32_t(v < 0 ? -v : v);
    }
    i += int32_t(run) + 1;
    if (i >= 64) {
      *pLastIndex = i;
      return StatusBitstreamError;
    }
    store(scan[i], negative ? -int32_t(level) : int32_t(level));
    if (last) {
      *pLastIndex = i;
      r.position(ppStream, pBitOffset);
      return StatusOk;
    }
  }
  *pLastIndex = i;
  return StatusBitstreamError;
}

}  // namespace zorvc::mpeg4
