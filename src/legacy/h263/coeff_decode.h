// Decoding and writing of one block's H.263 coefficient codes, shared by the
// plain decoders and the one-pass reconstructors.
#pragma once
#include <cstdint>
#include <cstring>

#include "legacy/byte_cursor.h"
#include "legacy/h263/coeff_tables.h"
#include "zorvc/types.h"

namespace zorvc::h263 {

// Clears the block and decodes events from index `first` on, handing each
// level to store(raster position, level). *pLastIndex receives the index of
// the last coefficient stored (first - 1 when none, also on an error); the
// cursor moves only on success.
template <bool ModQuant, class Store>
ZorStatus decodeTcoef(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs, int32_t* pLastIndex, int32_t first,
                      const uint8_t* scan, const DecodeTable& table, Store&& store) {
  std::memset(pCoeffs, 0, 64 * sizeof(int16_t));
  ByteReader r(*ppStream, *pBitOffset);
  int32_t i = first - 1;
  for (;;) {
    const uint32_t w = r.peek(13);
    uint32_t last, run;
    int32_t level;
    if ((w >> 6) == 3) {
      r.skip(7);
      last = r.read(1);
      run = r.read(6);
      level = int32_t(r.read(8) ^ 0x80) - 0x80;
      if (level == 0) break;
      if (level == -128) {
        if (!ModQuant) break;
        const uint32_t low = r.read(5);
        const int32_t high = int32_t(r.read(6) ^ 0x20) - 0x20;
        level = high * 32 + int32_t(low);
      }
    } else {
      if (w < 16) break;
      const uint32_t e = table.lookup(w);
      const int len = int(e >> 24);
      r.skip(len);
      last = e & 0xFF;
      run = ((e >> 8) & 0xFF) - 1;
      const int32_t mag = int32_t((e >> 16) & 0xFF);
      level = ((w >> (13 - len)) & 1) ? -mag : mag;
    }
    const int32_t next = i + int32_t(run) + 1;
    if (next > 63) break;
    i = next;
    store(pCoeffs, scan[i], level);
    if (last) {
      *pLastIndex = i;
      r.position(ppStream, pBitOffset);
      return StatusOk;
    }
  }
  *pLastIndex = i;
  return StatusBitstreamError;
}

}  // namespace zorvc::h263
