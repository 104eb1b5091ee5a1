/*
 * Reads and writes the bit codes of one 64-coefficient H.261 block; the reconstruct calls also
 * dequantise levels as they are decoded. The exported calls check their arguments and hand over to
 * decodeBlock or the encoder. decodeBlock deals with the DC or first coefficient, then decodeCodes
 * runs the shared run/level loop, and the store functor decides what lands in the block. The byte
 * pointer and bit offset carry the stream position between calls. A successful decode moves them
 * past the end-of-block code; a failed one leaves them, except that a plain intra decode with a
 * valid DC steps over that byte.
 */
#include <cstring>

#include "core/checks.h"
#include "legacy/byte_cursor.h"
#include "legacy/h261/coeff_tables.h"
#include "legacy/h263/quant.h"
#include "legacy/scans.h"
#include "zorvc/legacy_h263coef.h"

namespace zorvc::h261 {

namespace {

// Reads codes until end of block, storing each level through store(raster
// position, level) at scan index i + run + 1. On an error *pLastIndex keeps
// the index of the last coefficient stored; the reader's position is the
// caller's to drop.
template <class Store>
ZorStatus decodeCodes(ByteReader& r, int16_t* pCoeffs, int32_t* pLastIndex, int32_t i, const uint8_t* scan,
                      const Store& store) {
  for (;;) {
    // The longest table word is 13 bits plus its sign, so 14 bits hold any table code whole;
    // nothing is consumed until the length is known.
    const uint32_t v = r.peek(14);
    int32_t run, level;
    // These values are the prefix 000001 followed by any eight bits: a 20-bit escape with a 6-bit
    // run and an 8-bit level.
    if (v >= 0x100 && v < 0x200) {
      r.skip(6);
      run = int32_t(r.read(6));
      // Flipping the top bit and subtracting 0x80 sign-extends the byte: 0xFD becomes 0x7D, and
      // 125 - 128 gives -3.
      level = int32_t(r.read(8) ^ 0x80) - 0x80;
      if (level == 0 || level == -128) break;
    } else {
      if (v < 0x20) break;
      const Entry& e = TcoefDecodeTable.lookup(v);
      if (e.length == 0) break;
      r.skip(e.length);
      if (e.run1 == kEndOfBlockRun1) {
        *pLastIndex = i;
        return StatusOk;
      }
      run = e.run1 - 1;
      // The sign is the last bit of the code. For run 1, level 1 (011 plus sign, length 4), v >>
      // 10 leaves 0111, whose low bit makes the level -1.
      level = ((v >> (14 - e.length)) & 1) ? -int32_t(e.level) : int32_t(e.level);
    }
    // Tested before i changes, so scan is never read past entry 63 and the error exit still
    // reports the last stored index: i = 60 with run 3 would reach 64 and is refused.
    if (i + run + 1 > 63) break;
    i += run + 1;
    store(pCoeffs, scan[i], level);
  }
  *pLastIndex = i;
  return StatusBitstreamError;
}

struct LevelStore {
  void operator()(int16_t* c, int pos, int32_t level) const { c[pos] = int16_t(level); }
};
// Dequantises each level on its way into the block, so no second pass over the coefficients is
// needed.
struct DequantStore {
  h263::InvQuantParams p;
  void operator()(int16_t* c, int pos, int32_t level) const { c[pos] = h263::dequantLevel(level, p); }
};

// The 8-bit INTRADC: 0x00 and 0x80 are forbidden, 0xFF stands for 128.
bool readIntraDc(ByteReader& r, int32_t* value) {
  const uint32_t b = r.read(8);
  *value = b == 0xFF ? 128 : int32_t(b);
  return (b & 0x7F) != 0;
}

// Writes one nonzero level v after run zeros. The bounds on run and level keep the lookup inside
// the 27 by 16 table. Run 0, level -2 has the stored word 01000, and OR-ing in the sign gives
// 01001 in 5 bits.
void put(ByteWriter& w, int32_t run, int32_t v) {
  const int32_t level = v < 0 ? -v : v;
  if (run <= 26 && level <= 15 && TcoefEncodeTable.e[run][level].length) {
    const EncodeEntry& e = TcoefEncodeTable.e[run][level];
    w.put(e.code | uint32_t(v < 0), e.length);
  } else {
    w.put(0b000001u << 14 | uint32_t(run) << 8 | (uint32_t(v) & 0xFF), 20);
  }
}

}  // namespace

// The stream position lives in a local reader and is copied back only on success. With dcFirst the
// DC passes through store before the other coefficients; without it the raw DC is written after
// them. A forbidden DC returns before this function clears the block. dcFirst has no effect when
// Intra is false.
template <bool Intra, class Store>
ZorStatus decodeBlock(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs, int32_t* pLastIndex,
                      const uint8_t* scan, const Store& store, bool dcFirst) {
  ByteReader r(*ppStream, *pBitOffset);
  int32_t i = -1;
  if (Intra) {
    int32_t dc;
    if (!readIntraDc(r, &dc)) {
      *pLastIndex = -1;
      return StatusBitstreamError;
    }
    std::memset(pCoeffs, 0, 64 * sizeof(int16_t));
    i = 0;
    if (dcFirst) store(pCoeffs, 0, dc);
    const ZorStatus s = decodeCodes(r, pCoeffs, pLastIndex, i, scan, store);
    if (!dcFirst) {
      pCoeffs[0] = int16_t(dc);
      // Adding one byte and keeping the bit offset equals the eight DC bits, whatever the
      // alignment.
      if (s != StatusOk) ++*ppStream;  // the DC byte stays read
    }
    if (s == StatusOk) r.position(ppStream, pBitOffset);
    return s;
  }
  std::memset(pCoeffs, 0, 64 * sizeof(int16_t));
  // An inter block cannot open with end of block, so a leading 1 is free to mean a two-bit
  // coefficient: 10 is +1 and 11 is -1. With a leading 0, i stays -1 and the first run counts from
  // position 0.
  if (r.peek(1)) {  // first coefficient 1s: level +-1 at position 0
    store(pCoeffs, 0, r.read(2) & 1 ? -1 : 1);
    i = 0;
  }
  const ZorStatus s = decodeCodes(r, pCoeffs, pLastIndex, i, scan, store);
  if (s == StatusOk) r.position(ppStream, pBitOffset);
  return s;
}

ZorStatus ownzoriDecodeCoeffsIntra_H261_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                              int32_t* pLastIndex, const uint8_t* scan) {
  return decodeBlock<true>(ppStream, pBitOffset, pCoeffs, pLastIndex, scan, LevelStore{}, false);
}
ZorStatus ownzoriDecodeCoeffsInter_H261_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                              int32_t* pLastIndex, const uint8_t* scan) {
  return decodeBlock<false>(ppStream, pBitOffset, pCoeffs, pLastIndex, scan, LevelStore{}, false);
}

// nonzeroCount ends the scan early, so trailing zeros cost no codes. In intra blocks the DC counts
// as one of them even when it is zero.
void ownzoriEncodeCoeffs_H261_16s1u(const int16_t* pCoeffs, uint8_t** ppStream, int32_t* pBitOffset,
                                    int32_t nonzeroCount, const uint8_t* scan, bool intra) {
  ByteWriter w(*ppStream, *pBitOffset);
  int32_t written = 1, run = 0;
  const int32_t first = pCoeffs[0];
  if (intra) {
    w.put(first == 128 ? 0xFFu : uint32_t(first) & 0xFF, 8);
  } else if (first == 1 || first == -1) {
    w.put(first < 0 ? 0b11 : 0b10, 2);
  } else if (first != 0) {
    put(w, 0, first);
  } else {
    // Position 0 is itself a zero, so it already belongs to the run before the next level.
    written = 0, run = 1;
  }
  for (int i = 1; i < 64 && written < nonzeroCount; ++i) {
    const int32_t v = pCoeffs[scan[i]];
    if (v == 0) {
      ++run;
      continue;
    }
    put(w, run, v);
    ++written, run = 0;
  }
  w.put(0b10, 2);
  w.finish(ppStream, pBitOffset);
}

}  // namespace zorvc::h261

using namespace zorvc;
using namespace zorvc::h261;

namespace {

// Only -1 selects the raster table; any other value means zigzag and none is rejected.
const uint8_t* codingScan(int32_t scan) { return scan == -1 ? RasterScanTable : ZigzagScanTable; }

// ppStream has to be checked before it is dereferenced, and the cursor is examined only once all
// pointers have passed.
ZorStatus checkDecode(uint8_t** ppStream, int32_t* pBitOffset, const int16_t* pCoeffs, const int32_t* pLastIndex) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset));
  if (*ppStream == nullptr) return StatusNullPointer;
  ZORVC_TRY(checkNotNull(pCoeffs, pLastIndex));
  return checkByteCursor(ppStream, pBitOffset);
}

ZorStatus encode(const int16_t* pCoeffs, uint8_t** ppStream, int32_t* pBitOffset, int32_t nonzeroCount,
                 int32_t scan, bool intra) {
  ZORVC_TRY(checkNotNull(pCoeffs, ppStream, pBitOffset));
  ZORVC_TRY(checkByteCursor(ppStream, pBitOffset));
  if (nonzeroCount < 1 || nonzeroCount > 64) return StatusOutOfRange;
  ownzoriEncodeCoeffs_H261_16s1u(pCoeffs, ppStream, pBitOffset, nonzeroCount, codingScan(scan), intra);
  return StatusOk;
}

// Callers check that QP is 1 to 31 before building these parameters.
h263::InvQuantParams reconParams(int32_t QP) { return {2 * QP, h263::reconOffset(QP), -2048, 2047}; }

}  // namespace

ZORVC_API ZorStatus zoriDecodeCoeffsIntra_H261_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                     int32_t* pLastIndex, int32_t scan) {
  ZORVC_TRY(checkDecode(ppStream, pBitOffset, pCoeffs, pLastIndex));
  return ownzoriDecodeCoeffsIntra_H261_1u16s(ppStream, pBitOffset, pCoeffs, pLastIndex, codingScan(scan));
}

ZORVC_API ZorStatus zoriDecodeCoeffsInter_H261_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                     int32_t* pLastIndex, int32_t scan) {
  ZORVC_TRY(checkDecode(ppStream, pBitOffset, pCoeffs, pLastIndex));
  return ownzoriDecodeCoeffsInter_H261_1u16s(ppStream, pBitOffset, pCoeffs, pLastIndex, codingScan(scan));
}

ZORVC_API ZorStatus zoriReconstructCoeffsIntra_H261_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                          int32_t* pLastIndex, int32_t QP) {
  ZORVC_TRY(checkDecode(ppStream, pBitOffset, pCoeffs, pLastIndex));
  if (QP < 1 || QP > 31) return StatusBadQuantiser;
  // The block is cleared before the DC is checked.
  std::memset(pCoeffs, 0, 64 * sizeof(int16_t));
  const h263::InvQuantParams p = reconParams(QP);
  // The DC is scaled by 8 instead of going through the quantiser: 50 becomes 400, and the byte
  // 0xFF, read as 128, becomes 1024. This relies on decodeBlock being called with dcFirst set.
  auto store = [&p](int16_t* c, int pos, int32_t level) {
    c[pos] = pos == 0 ? int16_t(level == 128 ? 1024 : 8 * level) : h263::dequantLevel(level, p);
  };
  return decodeBlock<true>(ppStream, pBitOffset, pCoeffs, pLastIndex, ZigzagScanTable, store, true);
}

ZORVC_API ZorStatus zoriReconstructCoeffsInter_H261_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                          int32_t* pLastIndex, int32_t QP) {
  ZORVC_TRY(checkDecode(ppStream, pBitOffset, pCoeffs, pLastIndex));
  if (QP < 1 || QP > 31) return StatusBadQuantiser;
  // Position 0 gets no special treatment here: the short first coefficient is dequantised like the
  // rest.
  return decodeBlock<false>(ppStream, pBitOffset, pCoeffs, pLastIndex, ZigzagScanTable, DequantStore{reconParams(QP)},
                            false);
}

ZORVC_API ZorStatus zoriEncodeCoeffsIntra_H261_16s1u(const int16_t* pCoeffs, uint8_t** ppStream, int32_t* pBitOffset,
                                                     int32_t nonzeroCount, int32_t scan) {
  return encode(pCoeffs, ppStream, pBitOffset, nonzeroCount, scan, true);
}

ZORVC_API ZorStatus zoriEncodeCoeffsInter_H261_16s1u(const int16_t* pCoeffs, uint8_t** ppStream, int32_t* pBitOffset,
                                                     int32_t nonzeroCount, int32_t scan) {
  return encode(pCoeffs, ppStream, pBitOffset, nonzeroCount, scan, false);
}
