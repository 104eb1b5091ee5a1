/*
 * Converts the coefficient levels of one 8x8 block to and from H.263 (last, run, level) codes, and
 * codes the intra DC byte on its own. The exported functions pick a code table and a first scan
 * index, then go through decode or encode, which check the arguments and choose the kernel for
 * plain or modified quantisation. The stream pointer and bit offset carry the position from one
 * call to the next. In plain intra blocks index 0 stays out of the events, so its level travels
 * through the DC functions instead.
 */
#include "core/checks.h"
#include "legacy/byte_cursor.h"
#include "legacy/h263/coeff_decode.h"
#include "legacy/h263/coeff_tables.h"
#include "legacy/scans.h"
#include "zorvc/legacy_h263coef.h"

namespace zorvc::h263 {

namespace {

constexpr uint32_t kEscape = 0b0000011;

// Writes one event, as a table code when the table has one and otherwise as an escape: 7-bit
// prefix, last flag, 6-bit run, then the level.
template <bool ModQuant>
void putEvent(ByteWriter& w, const EncodeTable& t, uint32_t last, uint32_t run, int32_t v) {
  const uint32_t level = uint32_t(v < 0 ? -v : v);
  const int32_t* offsets = last ? t.pOffsetsLast1 : t.pOffsetsLast0;
  const uint32_t maxRun = uint32_t(last ? t.maxRunLast1 : t.maxRunLast0);
  // The run test comes first because the offsets are filled only up to maxRun + 1, which the read
  // of offsets[run + 1] relies on.
  if (run <= maxRun && level >= 1) {
    const uint32_t index = uint32_t(offsets[run]) + level - 1;
    // Codes of one run lie side by side by level, so reaching the next run's offset means the
    // level has no code. In the advanced-intra table, run 0 with last 0 owns indices 0 to 24:
    // level 25 gives 24 and is coded, level 26 gives 25 and escapes.
    if (index < uint32_t(offsets[run + 1])) {
      const Code& c = t.pCodes[index];
      w.put(c.code | uint32_t(v < 0), c.length);
      return;
    }
  }
  w.put(kEscape << 7 | last << 6 | run, 14);
  // The byte 0x80 announces an 11-bit level, low five bits first, so a magnitude of 128 must take
  // this path too. For 200 the fields are 8 and 6, which the decoder joins as 6 * 32 + 8.
  if (ModQuant && level > 127) {
    w.put(0x80, 8);
    w.put((uint32_t(v) & 0x1F) << 6 | ((uint32_t(v) >> 5) & 0x3F), 11);
  } else {
    w.put(uint32_t(v) & 0xFF, 8);
  }
}

// Keeps levels as decoded, with no dequantisation.
struct PlainStore {
  void operator()(int16_t* c, int pos, int32_t level) const { c[pos] = int16_t(level); }
};

}  // namespace

template <bool ModQuant>
ZorStatus decodeTcoefLevels(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs, int32_t* pLastIndex,
                            int32_t first, const uint8_t* scan, const DecodeTable& table) {
  return decodeTcoef<ModQuant>(ppStream, pBitOffset, pCoeffs, pLastIndex, first, scan, table, PlainStore{});
}

ZorStatus ownzoriDecodeTcoef_H263_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                        int32_t* pLastIndex, int32_t first, const uint8_t* scan,
                                        const DecodeTable& table) {
  return decodeTcoefLevels<false>(ppStream, pBitOffset, pCoeffs, pLastIndex, first, scan, table);
}
ZorStatus ownzoriDecodeTcoefModQuant_H263_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                int32_t* pLastIndex, int32_t first, const uint8_t* scan,
                                                const DecodeTable& table) {
  return decodeTcoefLevels<true>(ppStream, pBitOffset, pCoeffs, pLastIndex, first, scan, table);
}

template <bool ModQuant>
void encodeTcoef(const int16_t* pCoeffs, uint8_t** ppStream, int32_t* pBitOffset, int32_t nonzeroCount,
                 int32_t first, const uint8_t* scan, const EncodeTable& t) {
  ByteWriter w(*ppStream, *pBitOffset);
  uint32_t run = 0;
  int32_t written = 0;
  for (int i = first; i < 64 && written < nonzeroCount; ++i) {
    const int32_t v = pCoeffs[scan[i]];
    if (v == 0) {
      ++run;
      continue;
    }
    ++written;
    // The event that brings written up to nonzeroCount carries the last flag and ends the loop, so
    // nonzero levels after it are not coded.
    putEvent<ModQuant>(w, t, written == nonzeroCount, run, v);
    run = 0;
  }
  w.finish(ppStream, pBitOffset);
}

void ownzoriEncodeTcoef_H263_16s1u(const int16_t* pCoeffs, uint8_t** ppStream, int32_t* pBitOffset,
                                   int32_t nonzeroCount, int32_t first, const uint8_t* scan, const EncodeTable& t) {
  encodeTcoef<false>(pCoeffs, ppStream, pBitOffset, nonzeroCount, first, scan, t);
}
void ownzoriEncodeTcoefModQuant_H263_16s1u(const int16_t* pCoeffs, uint8_t** ppStream, int32_t* pBitOffset,
                                           int32_t nonzeroCount, int32_t first, const uint8_t* scan,
                                           const EncodeTable& t) {
  encodeTcoef<true>(pCoeffs, ppStream, pBitOffset, nonzeroCount, first, scan, t);
}

}  // namespace zorvc::h263

using namespace zorvc;
using namespace zorvc::h263;

namespace {

const uint8_t* codingScan(int32_t scan) { return selectScan(scan, true, true, ScanFallback::Raster); }

ZorStatus decode(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs, int32_t* pLastIndex, int32_t first,
                 int32_t modifiedQuant, int32_t scan, const DecodeTable& table) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset, pCoeffs, pLastIndex));
  ZORVC_TRY(checkByteCursor(ppStream, pBitOffset));
  const auto kernel = modifiedQuant ? ownzoriDecodeTcoefModQuant_H263_1u16s : ownzoriDecodeTcoef_H263_1u16s;
  if (first == 0) return kernel(ppStream, pBitOffset, pCoeffs, pLastIndex, 0, codingScan(scan), table);
  // The kernel clears all 64 entries, so the DC level already in pCoeffs[0] is saved and put back,
  // after a failed decode as well.
  const int16_t dc = pCoeffs[0];
  const ZorStatus s = kernel(ppStream, pBitOffset, pCoeffs, pLastIndex, first, codingScan(scan), table);
  pCoeffs[0] = dc;
  return s;
}

ZorStatus encode(const int16_t* pCoeffs, uint8_t** ppStream, int32_t* pBitOffset, int32_t nonzeroCount,
                 int32_t first, int32_t modifiedQuant, int32_t scan, const EncodeTable& t) {
  ZORVC_TRY(checkNotNull(pCoeffs, ppStream, pBitOffset));
  ZORVC_TRY(checkByteCursor(ppStream, pBitOffset));
  // A block with no levels is refused, since the event list needs a last event to end it.
  if (nonzeroCount < 1 || nonzeroCount > 64) return StatusOutOfRange;
  const uint8_t* order = codingScan(scan);
  // Fewer nonzero levels than the count could never end with a last code.
  int32_t present = 0;
  // Counting starts at first, so in plain intra blocks nonzeroCount must leave out the DC level.
  for (int i = first; i < 64; ++i) present += pCoeffs[order[i]] != 0;
  if (present < nonzeroCount) return StatusOutOfRange;
  (modifiedQuant ? ownzoriEncodeTcoefModQuant_H263_16s1u : ownzoriEncodeTcoef_H263_16s1u)(
      pCoeffs, ppStream, pBitOffset, nonzeroCount, first, order, t);
  return StatusOk;
}

}  // namespace

// Bytes 0 and 128 are errors and 255 stands for 128; other bytes are the level itself. Exactly
// eight bits are used, so the pointer moves one byte and the bit offset stays as it is.
ZORVC_API ZorStatus zoriDecodeDCIntra_H263_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pDC) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset, pDC));
  ZORVC_TRY(checkByteCursor(ppStream, pBitOffset));
  ByteReader r(*ppStream, *pBitOffset);
  const uint32_t code = r.peek(8);
  if ((code & 0x7F) == 0) return StatusBitstreamError;
  *pDC = int16_t(code == 0xFF ? 128 : code);
  ++*ppStream;
  return StatusOk;
}

// Levels 1 to 254 read back unchanged through the DC decoder: 128 is sent as 255, the others as
// their own byte.
ZORVC_API ZorStatus zoriEncodeDCIntra_H263_16s1u(int16_t dc, uint8_t** ppStream, int32_t* pBitOffset) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset));
  ZORVC_TRY(checkByteCursor(ppStream, pBitOffset));
  ByteWriter w(*ppStream, *pBitOffset);
  w.put(dc == 128 ? 0xFFu : uint32_t(dc) & 0xFF, 8);
  w.finish(ppStream, pBitOffset);
  return StatusOk;
}

// With advancedIntra the events cover index 0 too and use the remapped table; otherwise they start
// at index 1 and pCoeffs[0] is kept, so the DC level can be decoded into it beforehand.
ZORVC_API ZorStatus zoriDecodeCoeffsIntra_H263_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                     int32_t* pLastIndex, int32_t advancedIntra,
                                                     int32_t modifiedQuant, int32_t scan) {
  return advancedIntra ? decode(ppStream, pBitOffset, pCoeffs, pLastIndex, 0, modifiedQuant, scan,
                                AdvancedIntraDecodeTable)
                       : decode(ppStream, pBitOffset, pCoeffs, pLastIndex, 1, modifiedQuant, scan, PlainDecodeTable);
}

ZORVC_API ZorStatus zoriDecodeCoeffsInter_H263_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                     int32_t* pLastIndex, int32_t modifiedQuant, int32_t scan) {
  return decode(ppStream, pBitOffset, pCoeffs, pLastIndex, 0, modifiedQuant, scan, PlainDecodeTable);
}

ZORVC_API ZorStatus zoriEncodeCoeffsIntra_H263_16s1u(const int16_t* pCoeffs, uint8_t** ppStream,
                                                     int32_t* pBitOffset, int32_t nonzeroCount,
                                                     int32_t advancedIntra, int32_t modifiedQuant, int32_t scan) {
  return advancedIntra
             ? encode(pCoeffs, ppStream, pBitOffset, nonzeroCount, 0, modifiedQuant, scan, AdvancedIntraEncodeTable)
             : encode(pCoeffs, ppStream, pBitOffset, nonzeroCount, 1, modifiedQuant, scan, PlainEncodeTable);
}

ZORVC_API ZorStatus zoriEncodeCoeffsInter_H263_16s1u(const int16_t* pCoeffs, uint8_t** ppStream,
                                                     int32_t* pBitOffset, int32_t nonzeroCount,
                                                     int32_t modifiedQuant, int32_t scan) {
  return encode(pCoeffs, ppStream, pBitOffset, nonzeroCount, 0, modifiedQuant, scan, PlainEncodeTable);
}
