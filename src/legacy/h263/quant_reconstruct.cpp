/*
 * Decodes the coefficients of one H.263 block from the bitstream and dequantises each level as it
 * is stored, so no second pass over the block is needed. The exported functions check their
 * arguments, choose scan, code table and reconstruction parameters, and share one wrapper around
 * the decoder. Plain intra blocks first take an 8-bit DC code from the stream; advanced intra and
 * inter blocks decode from position 0.
 */
#include "core/arith.h"
#include "core/checks.h"
#include "legacy/byte_cursor.h"
#include "legacy/h263/coeff_decode.h"
#include "legacy/h263/quant.h"
#include "legacy/scans.h"
#include "zorvc/legacy_h263coef.h"

namespace zorvc::h263 {

namespace {

// Each level is stored dequantised as it is decoded.
struct DequantStore {
  InvQuantParams p;
  void operator()(int16_t* c, int pos, int32_t level) const { c[pos] = dequantLevel(level, p); }
};

}  // namespace

ZorStatus ownzoriReconstructTcoef_H263_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                             int32_t* pLastIndex, int32_t first, const uint8_t* scan,
                                             const DecodeTable& table, bool modQuant, const InvQuantParams& p) {
  // The runtime flag selects one of two template instances, so the decoder has it as a
  // compile-time constant.
  return modQuant ? decodeTcoef<true>(ppStream, pBitOffset, pCoeffs, pLastIndex, first, scan, table, DequantStore{p})
                  : decodeTcoef<false>(ppStream, pBitOffset, pCoeffs, pLastIndex, first, scan, table, DequantStore{p});
}

}  // namespace zorvc::h263

using namespace zorvc;
using namespace zorvc::h263;

namespace {

ZorStatus checkReconstruct(uint8_t** ppStream, int32_t* pBitOffset, const int16_t* pCoeffs,
                           const int32_t* pLastIndex, int32_t QP) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset, pCoeffs, pLastIndex));
  ZORVC_TRY(checkByteCursor(ppStream, pBitOffset));
  // The lower bound also keeps the step 2 QP positive; at QP 6 the parameters are step 12 and
  // offset 5, so level 3 becomes 41.
  if (QP < 1 || QP > 31) return StatusBadQuantiser;
  return StatusOk;
}

// Levels of the plain code set: 2 QP |L| + q, limited to -2048..2047 unless
// the quantisation is modified (then saturated to int16).
InvQuantParams tcoefParams(int32_t QP, int32_t modifiedQuant) {
  return {2 * QP, reconOffset(QP), modifiedQuant ? -32768 : -2048, modifiedQuant ? 32767 : 2047};
}

}  // namespace

ZORVC_API ZorStatus zoriReconstructCoeffsIntra_H263_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                          int32_t* pLastIndex, int32_t coded, int32_t QP,
                                                          int32_t advancedIntra, int32_t scan,
                                                          int32_t modifiedQuant) {
  ZORVC_TRY(checkReconstruct(ppStream, pBitOffset, pCoeffs, pLastIndex, QP));
  if (advancedIntra)
    return ownzoriReconstructTcoef_H263_1u16s(ppStream, pBitOffset, pCoeffs, pLastIndex, 0,
                                              selectScan(scan, true, false, ScanFallback::Zigzag),
                                              AdvancedIntraDecodeTable, modifiedQuant != 0,
                                              InvQuantParams{2 * QP, 0, -32768, 32767});
  const uint32_t code = ByteReader(*ppStream, *pBitOffset).peek(8);
  // Codes 0 and 128 are rejected. The stream position has not moved yet, and the last index is set
  // to -1.
  if ((code & 0x7F) == 0) {
    *pLastIndex = -1;
    return StatusBitstreamError;
  }
  // Eight bits were taken, so the byte pointer moves by one and the bit offset stays as it is.
  ++*ppStream;
  ZorStatus s = StatusOk;
  if (coded)
    s = ownzoriReconstructTcoef_H263_1u16s(ppStream, pBitOffset, pCoeffs, pLastIndex, 1, ZigzagScanTable,
                                           PlainDecodeTable, modifiedQuant != 0, tcoefParams(QP, modifiedQuant));
  else
    *pLastIndex = 0;
  // Code 255 stands for 1024 instead of 2040. The DC is stored whatever status the AC decode
  // returned, and that status is passed on.
  pCoeffs[0] = int16_t(code == 0xFF ? 1024 : 8 * code);
  return s;
}

ZORVC_API ZorStatus zoriReconstructCoeffsInter_H263_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                          int32_t* pLastIndex, int32_t QP, int32_t modifiedQuant) {
  ZORVC_TRY(checkReconstruct(ppStream, pBitOffset, pCoeffs, pLastIndex, QP));
  return ownzoriReconstructTcoef_H263_1u16s(ppStream, pBitOffset, pCoeffs, pLastIndex, 0, ZigzagScanTable,
                                            PlainDecodeTable, modifiedQuant != 0, tcoefParams(QP, modifiedQuant));
}
