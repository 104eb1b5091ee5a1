/*
 * Turns the variable-length codes of one 8x8 block into dequantised coefficients in a single pass,
 * so no array of raw levels exists in between. The exported functions check their arguments and
 * pick a Kind of mpeg1Block or mpeg2Block. Both read an intra DC differential or a first inter
 * code, then run/level pairs until end of block, and place each value through the scan. They
 * differ in rounding, in error codes and in when the caller's stream position moves: MPEG-1 stores
 * it as it goes, MPEG-2 only on success.
 */
#include "core/arith.h"
#include "core/bitstream.h"
#include "core/checks.h"
#include "core/huffman.h"
#include "zorvc/core.h"
#include "zorvc/legacy.h"

namespace zorvc {
namespace {

// Both markers lie above 63, the largest run a block or a 6-bit escape field can hold, so a real
// run cannot be mistaken for one.
constexpr int32_t kRunEndOfBlock = 254;
constexpr int32_t kRunEscape = 255;

// One run/level code through a table: the run (entry bits 8-15) and the
// whole entry, with the looked-up bits beyond the code given back.
struct RunLevel {
  int32_t run;
  int32_t entry;
};
inline RunLevel readRunLevel(const int32_t* table, WordCursor& c) {
  const int32_t entry = huffmanLookup(table, c);
  giveBackBits(c, huffmanGiveBack(entry));
  return {(entry >> 8) & 0xFF, entry};
}

// dct_dc_size s and its differential; false for a pattern that is no code of
// the size table or a size the reader cannot take.
inline bool readDcDifferential(const int32_t* sizeTable, WordCursor& c, int32_t* diff) {
  int32_t s = 0;
  // The size is bounded before use because it becomes both a read length and a shift count below.
  if (!huffmanDecode(sizeTable, c, &s) || s < 0 || s > 31) return false;
  if (s == 0) {
    *diff = 0;
    return true;
  }
  // A leading 0 bit marks a negative differential. With s = 3, bits 101 give 5, while 010 give 2 +
  // 1 - 8 = -5. The 64-bit form is needed for s = 31, where 1 << 31 does not fit in an int32_t.
  const int32_t b = int32_t(readBits(c, s));
  *diff = (b >> (s - 1)) & 1 ? b : int32_t(int64_t(b) + 1 - (int64_t(1) << s));
  return true;
}

constexpr int32_t sign(int32_t v) { return (v > 0) - (v < 0); }

// MPEG-1 reconstruction: odd values, clamped.
inline int16_t mpeg1Value(int32_t v) {
  // Even values move one step towards zero: 6 becomes 5, -6 becomes -5 and 0 stays 0. The clamp
  // follows, so a large negative value still ends at the even -2048.
  if ((v & 1) == 0) v -= sign(v);
  return int16_t(clamp3<int32_t>(v, -2048, 2047));
}

// MPEG-1 escape: 6-bit run, then an 8-bit level with the two long forms.
inline int32_t mpeg1EscapeLevel(WordCursor& c, int32_t* run) {
  *run = int32_t(readBits(c, 6));
  const int32_t l = int8_t(readBits(c, 8));
  // A first byte of 0 or -128 cannot stand for itself and announces a second byte. 0 then 200
  // gives 200; -128 then 56 gives 56 - 256 = -200.
  if (l == 0) return int32_t(readBits(c, 8));
  if (l == -128) return int32_t(readBits(c, 8)) - 256;
  return l;
}

// MPEG-2 escape: 18 bits, run in the high 6, a 12-bit two's-complement level.
inline int32_t mpeg2EscapeLevel(WordCursor& c, int32_t* run) {
  const uint32_t v = readBits(c, 18);
  *run = int32_t(v >> 12);
  // The left shift drops the run and brings the level's sign bit to bit 31; the arithmetic shift
  // back extends it, so 0xFFF becomes -1.
  return int32_t(v << 20) >> 20;
}

void clearBlock(int16_t* p) {
  for (int k = 0; k < 64; ++k) p[k] = 0;
}

inline int16_t saturateCoeff(int64_t v) { return int16_t(clamp3<int64_t>(v, -2048, 2047)); }

// Flips the lowest bit of position 63 when the stored values sum to an even number.
inline void mismatchControl(int16_t* p, int32_t sum) {
  // Changing one low bit changes the parity of the whole sum, so the result is always odd. `sum`
  // must cover the values as stored, after saturation.
  if ((sum & 1) == 0) p[63] = int16_t(p[63] ^ 1);
}

enum class Kind { Intra, Inter };

// MPEG-1: the cursor is stored after every field, so an error leaves it after
// the offending code.
template <Kind kKind>
ZorStatus mpeg1Block(uint32_t** ppStream, int32_t* pBitOffset, const int32_t* pFirstOrDc, const int32_t* pAcTable,
                     const int32_t* pScan, int32_t QP, const int16_t* pMatrix, int16_t* pDcPred, int16_t* pDst,
                     int32_t* pLastIndex) {
  // `i` is the scan index of the latest coefficient. On an error pDst keeps what was decoded so
  // far and *pLastIndex is not written.
  WordCursor c = loadCursor(ppStream, pBitOffset);
  clearBlock(pDst);
  int32_t i = 0;
  auto store = [&](int32_t level) {
    const int32_t p = pScan[i] & 63;  // a position outside the block cannot be written
    const int32_t w = pMatrix[p];
    // Products wrap at 32 bits and the division truncates towards zero. For level 3, weight 16 and
    // QP 5, intra gives 480 / 16 = 30, stored as 29; inter gives 7 * 16 * 5 / 16 = 35, already
    // odd.
    const int32_t v = kKind == Kind::Intra ? mulw32(mulw32(level, w), mulw32(2, QP)) / 16
                                           : mulw32(mulw32(addw32(2 * level, sign(level)), w), QP) / 16;
    pDst[p] = mpeg1Value(v);
  };
  if constexpr (kKind == Kind::Intra) {
    int32_t d = 0;
    const bool ok = readDcDifferential(pFirstOrDc, c, &d);
    storeCursor(c, ppStream, pBitOffset);
    if (!ok) return StatusBadVlcCode;
    // The MPEG-1 predictor is kept at coefficient scale, so the differential is multiplied by 8:
    // 1024 with -5 gives 984. The DC bypasses both the weights and the odd rounding.
    const int16_t dc = wrap16(*pDcPred + 8 * d);
    pDst[0] = dc;
    *pDcPred = dc;
  } else {
    int32_t run = 0, level = 0;
    // A first inter code that starts with 1 is two bits long, run 0 and level 1 or -1 by the
    // second bit: 10 is +1 and 11 is -1. It has to be tested before the table lookup.
    if (peekBits(c, 1)) {
      level = readBits(c, 2) & 1 ? -1 : 1;
    } else {
      const RunLevel rl = readRunLevel(pFirstOrDc, c);
      run = rl.run;
      level = run == kRunEscape ? mpeg1EscapeLevel(c, &run) : int8_t(uint32_t(rl.entry) >> 16);
    }
    storeCursor(c, ppStream, pBitOffset);
    // This also rejects an end of block as the first code, since its marker is 254; an inter block
    // holds at least one coefficient. An escape has already replaced `run` by its 6-bit field.
    if (run > 63) return StatusBadVlcCode;
    i = run;
    store(level);
  }
  for (;;) {
    const RunLevel rl = readRunLevel(pAcTable, c);
    if (rl.run == kRunEndOfBlock) {
      storeCursor(c, ppStream, pBitOffset);
      *pLastIndex = i;
      return StatusOk;
    }
    int32_t run = rl.run;
    const int32_t level = run == kRunEscape ? mpeg1EscapeLevel(c, &run) : int8_t(uint32_t(rl.entry) >> 16);
    storeCursor(c, ppStream, pBitOffset);
    // The run counts the zeros skipped, hence the extra 1: from index 0, a run of 2 leads to index
    // 3.
    i += run + 1;
    if (i > 63) return StatusBadVlcCode;
    store(level);
  }
}

// MPEG-2: the cursor is stored only at the end of the block; 0 or -1.
template <Kind kKind>
int32_t mpeg2Block(uint32_t** ppStream, int32_t* pBitOffset, const int32_t* pFirstOrDc, const int32_t* pAcTable,
                   const int32_t* pScan, int32_t QP, const int16_t* pMatrix, int16_t* pDcPred, int32_t dcShift,
                   int16_t* pDst, int32_t* pLastIndex) {
  // Work is done on a local cursor, so a return of -1 leaves the caller's stream position at the
  // start of the block.
  WordCursor c = loadCursor(ppStream, pBitOffset);
  const int32_t q = wrap16(QP);
  int32_t sum = 0, i = 0;
  // Exact products (levels are at most 16 bits, so 64 bits hold them),
  // saturated to -2048..2047 before the mismatch sum: a legal escape level
  // must not wrap.
  auto store = [&](int32_t level) {
    const int32_t p = pScan[i] & 63;
    int64_t v;
    if constexpr (kKind == Kind::Intra) {
      // Twice the level over 32 equals level * QP * W / 16, as in the intra inverse quantiser:
      // level 3, QP 5 and weight 16 give 480 / 32 = 15.
      v = int64_t(2 * level) * q * pMatrix[p] / 32;
    } else {
      const int64_t t = int64_t(2 * level + sign(level)) * q;
      // Without a matrix the result is that of a weight of 16 everywhere, because t * 16 / 32 is t
      // / 2. Level 3 with QP 5 gives 35 / 2 = 17.
      v = pMatrix ? t * pMatrix[p] / 32 : t / 2;
    }
    pDst[p] = saturateCoeff(v);
    // Summing here saves a second pass over the block, but is right only while the scan names no
    // position twice.
    sum += pDst[p];
  };
  auto readLevel = [&](int32_t* run) {
    const RunLevel rl = readRunLevel(pAcTable, c);
    *run = rl.run;
    if (rl.run == kRunEscape) return mpeg2EscapeLevel(c, run);
    return int32_t(int16_t(uint32_t(rl.entry) >> 16));
  };
  if constexpr (kKind == Kind::Intra) {
    int32_t d = 0;
    if (!readDcDifferential(pFirstOrDc, c, &d)) return -1;
    // Unlike MPEG-1, the predictor stays unscaled and dcShift applies to the output alone. It is
    // updated before the AC codes are read, so a later error leaves it changed although the stream
    // position is not.
    const int16_t pred = wrap16(*pDcPred + d);
    *pDcPred = pred;
    clearBlock(pDst);
    // Multiplying in 64 bits keeps negative predictors and large shifts defined before saturation;
    // 128 with a shift of 3 gives 1024.
    pDst[0] = saturateCoeff(int64_t(pred) * (int64_t(1) << (uint32_t(dcShift) & 31)));
    sum = pDst[0];
  } else {
    int32_t run = 0, level = 0;
    if (peekBits(c, 1)) {
      level = readBits(c, 2) & 1 ? -1 : 1;
    } else {
      const RunLevel rl = readRunLevel(pFirstOrDc, c);
      run = rl.run;
      level = run == kRunEscape ? mpeg2EscapeLevel(c, &run) : int32_t(int16_t(uint32_t(rl.entry) >> 16));
    }
    clearBlock(pDst);
    i = run & 63;
    store(level);
  }
  for (;;) {
    int32_t run = 0;
    const int32_t level = readLevel(&run);
    // An escape cannot trigger this test, because its run was replaced by a value of at most 63.
    // The level read along with the marker is ignored.
    if (run == kRunEndOfBlock) {
      // An inter block whose only coefficient is at scan index 0 reports 1 here, where the MPEG-1
      // version reports 0.
      storeCursor(c, ppStream, pBitOffset);
      *pLastIndex = (kKind == Kind::Inter && i == 0) ? 1 : i;
      // This may make position 63 nonzero without *pLastIndex showing it, since that index covers
      // decoded codes only.
      mismatchControl(pDst, sum);
      return 0;
    }
    i += run + 1;
    if (i > 63) return -1;
    store(level);
  }
}

}  // namespace
}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZorStatus zoriReconstructDCTBlockIntra_MPEG1_32s(uint32_t** ppStream, int32_t* pBitOffset, const int32_t* pDcSizeTable,
                                                 const int32_t* pAcTable, const int32_t* pScan, int32_t QP,
                                                 const int16_t* pMatrix, int16_t* pDcPred, int16_t* pDst,
                                                 int32_t* pLastIndex) {
  // The checks are split because *ppStream is evaluated as an argument and may be read only once
  // ppStream is known not to be null.
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset, pDcSizeTable));
  ZORVC_TRY(checkNotNull(*ppStream, pAcTable, pMatrix, pDcPred, pLastIndex, pDst, pScan));
  ZORVC_TRY(checkBitIndex(pBitOffset));
  return mpeg1Block<Kind::Intra>(ppStream, pBitOffset, pDcSizeTable, pAcTable, pScan, QP, pMatrix, pDcPred, pDst,
                                 pLastIndex);
}

ZorStatus zoriReconstructDCTBlock_MPEG1_32s(uint32_t** ppStream, int32_t* pBitOffset, const int32_t* pFirstTable,
                                            const int32_t* pAcTable, const int32_t* pScan, int32_t QP,
                                            const int16_t* pMatrix, int16_t* pDst, int32_t* pLastIndex) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset, pFirstTable, pAcTable, pDst, pMatrix));
  ZORVC_TRY(checkNotNull(*ppStream, pLastIndex, pScan));
  ZORVC_TRY(checkBitIndex(pBitOffset));
  // The inter path never touches the DC predictor, so null is passed for it.
  return mpeg1Block<Kind::Inter>(ppStream, pBitOffset, pFirstTable, pAcTable, pScan, QP, pMatrix, nullptr, pDst,
                                 pLastIndex);
}

ZorStatus zoriReconstructDCTBlockIntra_MPEG2_32s(uint32_t** ppStream, int32_t* pBitOffset, const int32_t* pDcSizeTable,
                                                 const int32_t* pAcTable, const int32_t* pScan, int32_t QP,
                                                 const int16_t* pMatrix, int16_t* pDcPred, int32_t dcShift,
                                                 int16_t* pDst, int32_t* pLastIndex) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset, pDcSizeTable));
  ZORVC_TRY(checkNotNull(*ppStream, pAcTable, pScan, pMatrix, pDcPred, pDst, pLastIndex));
  ZORVC_TRY(checkBitIndex(pBitOffset));
  return mpeg2Block<Kind::Intra>(ppStream, pBitOffset, pDcSizeTable, pAcTable, pScan, QP, pMatrix, pDcPred, dcShift,
                                 pDst, pLastIndex) == 0
             ? StatusOk
             : StatusBitstreamError;
}

ZorStatus zoriReconstructDCTBlock_MPEG2_32s(uint32_t** ppStream, int32_t* pBitOffset, const int32_t* pFirstTable,
                                            const int32_t* pAcTable, const int32_t* pScan, int32_t QP,
                                            const int16_t* pMatrix, int16_t* pDst, int32_t* pLastIndex) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset, pFirstTable));
  // pMatrix is left out of the checks on purpose: null selects the unweighted reconstruction.
  ZORVC_TRY(checkNotNull(*ppStream, pAcTable, pScan, pDst, pLastIndex));
  ZORVC_TRY(checkBitIndex(pBitOffset));
  return mpeg2Block<Kind::Inter>(ppStream, pBitOffset, pFirstTable, pAcTable, pScan, QP, pMatrix, nullptr, 0, pDst,
                                 pLastIndex) == 0
             ? StatusOk
             : StatusBitstreamError;
}

}  // extern "C"
