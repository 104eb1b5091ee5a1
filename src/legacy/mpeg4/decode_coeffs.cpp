/*
 * Decodes the coefficients of one block from a byte stream, with either the regular or the
 * reversible codes, the latter also backwards. The exported functions check the arguments, clear
 * the block and hand it with the matching tables to a decoder, whose status they return. Levels
 * are stored as decoded, without dequantisation. *pLastIndex has two roles, since for the
 * reversible decoders it also carries the start index in.
 */
#include <cstring>

#include "core/checks.h"
#include "legacy/byte_cursor.h"
#include "legacy/mpeg4/rvlc.h"
#include "legacy/mpeg4/tcoef_decode.h"
#include "legacy/scans.h"
#include "zorvc/legacy_mpeg4.h"

namespace zorvc {

// `start` is 0 when coefficient 0 is already in place and -1 when it is still to be decoded. The
// lambda receives final block positions, so the scan is applied before it is called.
ZorStatus ownzoriDecodeTcoefIntra_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                              int32_t* pLastIndex, int32_t start, const uint8_t* scan) {
  return mpeg4::decodeTcoef(ppStream, pBitOffset, pLastIndex, start, scan, mpeg4::IntraTcoefDecodeTable,
                            mpeg4::IntraEscapeLimits,
                            [pCoeffs](int pos, int32_t v) { pCoeffs[pos] = int16_t(v); });
}

// An inter block has no separate DC, so the start is fixed at -1 and nothing needs to be preset in
// *pLastIndex.
ZorStatus ownzoriDecodeTcoefInter_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                              int32_t* pLastIndex, const uint8_t* scan) {
  return mpeg4::decodeTcoef(ppStream, pBitOffset, pLastIndex, -1, scan, mpeg4::InterTcoefDecodeTable,
                            mpeg4::InterEscapeLimits,
                            [pCoeffs](int pos, int32_t v) { pCoeffs[pos] = int16_t(v); });
}

}  // namespace zorvc

using namespace zorvc;

namespace {

// Export steps before the kernel: the start index written through
// pLastIndex, the block cleared but for a DC decoded apart.
int32_t prepareBlock(int16_t* pCoeffs, int32_t* pLastIndex, int32_t dcApart) {
  const int32_t start = dcApart ? 0 : -1;
  // With dcApart set, the caller must have put the DC in pCoeffs[0] beforehand. It is saved here
  // because the memset would wipe it; otherwise position 0 is cleared like the rest.
  const int16_t dc = dcApart ? pCoeffs[0] : int16_t(0);
  *pLastIndex = start;
  std::memset(pCoeffs, 0, 64 * sizeof(int16_t));
  pCoeffs[0] = dc;
  return start;
}

// The flag serves as the index: false picks entry 0 for intra, true entry 1 for inter.
const mpeg4::TcoefEntry* forwardEntries(bool inter) { return mpeg4::RvlcDecodeTable_MPEG4.entries[inter]; }
const mpeg4::TcoefEntry* backwardEntries(bool inter) { return mpeg4::RvlcBackDecodeTable_MPEG4.entries[inter]; }

}  // namespace

ZORVC_API ZorStatus zoriDecodeCoeffsIntra_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                      int32_t* pLastIndex, int32_t rvlc, int32_t dcApart,
                                                      int32_t scan) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset, pCoeffs, pLastIndex));
  ZORVC_TRY(checkByteCursor(ppStream, pBitOffset));
  // The block is cleared only after the checks, so a rejected call leaves it as it was, while a
  // decoding error does not bring back the old contents.
  const int32_t start = prepareBlock(pCoeffs, pLastIndex, dcApart);
  const uint8_t* order = selectScan(scan, true, true, ScanFallback::Raster);
  // The reversible decoder has no start parameter and depends on the value prepareBlock left in
  // *pLastIndex; the regular one gets it as an argument.
  if (rvlc) return ownzoriDecodeRvlc_MPEG4_1u16s(ppStream, pBitOffset, pCoeffs, pLastIndex, order, forwardEntries(false));
  return ownzoriDecodeTcoefIntra_MPEG4_1u16s(ppStream, pBitOffset, pCoeffs, pLastIndex, start, order);
}

ZORVC_API ZorStatus zoriDecodeCoeffsInter_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                      int32_t* pLastIndex, int32_t rvlc, int32_t scan) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset, pCoeffs, pLastIndex));
  ZORVC_TRY(checkByteCursor(ppStream, pBitOffset));
  const uint8_t* order = selectScan(scan, false, true, ScanFallback::Raster);
  if (rvlc) {
    prepareBlock(pCoeffs, pLastIndex, 0);
    return ownzoriDecodeRvlc_MPEG4_1u16s(ppStream, pBitOffset, pCoeffs, pLastIndex, order, forwardEntries(true));
  }
  // Clearing is enough on this path, as the regular inter decoder supplies its own start index.
  // The block is as empty as after prepareBlock with no separate DC.
  std::memset(pCoeffs, 0, 64 * sizeof(int16_t));
  return ownzoriDecodeTcoefInter_MPEG4_1u16s(ppStream, pBitOffset, pCoeffs, pLastIndex, order);
}

ZORVC_API ZorStatus zoriDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset,
                                                              int16_t* pCoeffs, int32_t* pLastIndex,
                                                              int32_t dcApart) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset, pCoeffs, pLastIndex));
  ZORVC_TRY(checkByteCursor(ppStream, pBitOffset));
  // The returned start is not needed, because the backward decoder can get it only through
  // *pLastIndex. This call must therefore come before the decoder.
  prepareBlock(pCoeffs, pLastIndex, dcApart);
  return ownzoriDecodeRvlcBack_MPEG4_1u16s(ppStream, pBitOffset, pCoeffs, pLastIndex, backwardEntries(false));
}

ZORVC_API ZorStatus zoriDecodeCoeffsInterRVLCBack_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset,
                                                              int16_t* pCoeffs, int32_t* pLastIndex) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset, pCoeffs, pLastIndex));
  ZORVC_TRY(checkByteCursor(ppStream, pBitOffset));
  // Passing 0 sets the start to -1 and clears position 0 too, so no value from an earlier block
  // survives.
  prepareBlock(pCoeffs, pLastIndex, 0);
  return ownzoriDecodeRvlcBack_MPEG4_1u16s(ppStream, pBitOffset, pCoeffs, pLastIndex, backwardEntries(true));
}
