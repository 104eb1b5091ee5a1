// CAVLC residual block decoding: coeff_token, trailing-one signs, levels,
// total_zeros and run_before, for 4x4/AC blocks, coefficient ranges and
// chroma DC blocks.
#include "h264/residual/cavlc_decode.h"

#include <cstring>

#include "core/checks.h"
#include "core/huffman.h"
#include "h264/residual/cavlc_decode_bits.h"
#include "h264/residual/h264_tables.h"
#include "zorvc/h264_residual.h"

namespace zorvc {
namespace {

// Turns one entropy-coded residual block into a cleared coefficient buffer, moving the caller's
// bit position and buffer pointer past what was used. The exported functions check pointers and
// ranges, pack the tables into Inputs and pick a decodeBlock instantiation; Kind selects block
// size, token table and placement at compile time. decodeBlock works on its own BitWindow and runs
// in bitstream order, because the coefficient count steers the level, zero-count and run lookups
// that follow. Tables are walked by one shared routine. The caller's position is written back on
// success, and for Range blocks also when a total_zeros or run_before lookup hits an empty entry.
enum class Kind { Block4x4, Range, ChromaDc420, ChromaDc422 };

// What a block of each kind holds: values cleared and advanced, largest
// TotalCoeff.
template <Kind K>
constexpr int kBlockValues = K == Kind::ChromaDc420 ? 4 : (K == Kind::ChromaDc422 ? 8 : 16);

// Per-call parameters, unified so that one decodeBlock serves each kind. Fields a kind does not
// use may be null or dummy: chroma DC leaves ctByClass and scan null, 4x4 and range blocks leave
// ctSingle null.
struct Inputs {
  int32_t nC;
  int32_t maxNumCoeff;
  const int32_t* ctSingle;         // chroma DC coeff_token table
  const int32_t* const* ctByClass; // 4x4 coeff_token tables
  const int32_t* const* tz;
  const int32_t* const* rb;
  const int32_t* scan;
  // First and last scan position of the block. Only Range blocks read these two; inputs4x4 fills
  // in 0 and 15 and the range entry point overwrites them.
  int32_t startIdx;
  int32_t endIdx;
};

enum class Walk { Ok, Empty };

// One code through a decode table; on an empty entry every bit looked up
// is consumed.
inline Walk walk(const int32_t* table, BitWindow& w, int32_t* value) {
  // t is the offset of the current subtable. Its first word says how many bits to look up, and the
  // entries indexed by those bits follow it.
  int32_t t = 0;
  for (;;) {
    w.refill();
    const int bits = table[t];
    const int32_t entry = table[t + 1 + int32_t(w.peek(bits))];
    // Bit 7 marks a link: the code is longer than this lookup, so all its bits are consumed and
    // the upper bits give the offset of the next subtable.
    if (entry & 0x80) {
      w.skip(bits);
      t = entry >> 8;
      continue;
    }
    const int32_t v = entry >> 8;
    if (v == kHuffmanEmptyValue) {
      w.skip(bits);
      return Walk::Empty;
    }
    // The low seven bits count the looked-up bits that do not belong to the code. With a 6-bit
    // lookup and a count of 4, only 2 bits are consumed and the other 4 stay for the next syntax
    // element.
    w.skip(bits - (entry & 0x7F));
    *value = v;
    return Walk::Ok;
  }
}

// The (TotalCoeff, TrailingOnes) orders of the range decoder's remap, as
// 4 * TotalCoeff + TrailingOnes.
constexpr uint8_t kRemap0to1[62] = {0,  5,  10, 15, 4,  9,  19, 14, 23, 8,  13, 18, 27, 12, 17, 22,
                                    31, 16, 21, 26, 35, 20, 25, 30, 39, 24, 29, 34, 43, 28, 33, 38,
                                    32, 36, 37, 42, 47, 40, 41, 46, 51, 44, 45, 50, 55, 48, 49, 54,
                                    59, 53, 52, 57, 58, 63, 56, 61, 62, 67, 60, 65, 66, 64};
constexpr uint8_t kRemap2to3[62] = {0,  5,  10, 15, 19, 9,  23, 4,  13, 14, 27, 8,  17, 18, 31, 12,
                                    21, 22, 35, 16, 25, 26, 20, 24, 29, 30, 39, 28, 33, 34, 43, 32,
                                    37, 38, 47, 36, 41, 42, 51, 40, 45, 46, 44, 48, 49, 50, 55, 52,
                                    53, 54, 59, 56, 58, 63, 57, 60, 61, 62, 67, 64, 65, 66};
constexpr uint8_t kRemap4to7[62] = {0,  5,  10, 15, 19, 23, 27, 31, 9,  14, 35, 13, 18, 17, 22, 21,
                                    4,  25, 26, 39, 8,  29, 30, 12, 16, 33, 34, 43, 20, 38, 24, 28,
                                    32, 37, 42, 47, 36, 41, 46, 51, 40, 45, 50, 55, 44, 49, 54, 48,
                                    53, 52, 57, 58, 59, 56, 61, 62, 63, 60, 65, 66, 67, 64};

// Replaces the pair by the allowed pair of the same rank; false when the
// rank lies beyond the allowed pairs.
bool remapPair(int32_t nC, int32_t m, int32_t* tc, int32_t* t1) {
  const uint8_t* list = nC < 2 ? kRemap0to1 : (nC < 4 ? kRemap2to3 : kRemap4to7);
  const int32_t code = 4 * *tc + *t1;
  int32_t rank = 0;
  for (int32_t i = 0; i < 62; ++i)
    if (list[i] == code) {
      rank = i;
      break;
    }
  // Fewer than three positions also cap the trailing ones. For m = 0 only (0,0) qualifies, and for
  // a negative m nothing does, so the function returns false.
  const int32_t maxT1 = m < 3 ? m : 3;
  for (int32_t i = 0, seen = 0; i < 62; ++i) {
    const int32_t c = list[i] >> 2, o = list[i] & 3;
    if (c <= m && o <= maxT1) {
      if (seen == rank) {
        *tc = c;
        *t1 = o;
        return true;
      }
      ++seen;
    }
  }
  return false;
}

// Picks the total_zeros table that allows the same largest zero count as a full 16, 8 or 4 value
// block. For maxNumCoeff 12 and tc 5, at most 7 zeros remain; the index is 5 - 12 + 16 = 9, and 9
// of 16 also leaves 7.
constexpr int32_t rangeTotalZerosIndex(int32_t tc, int32_t maxNumCoeff) {
  if (maxNumCoeff >= 15) return tc;
  if (maxNumCoeff >= 9) return tc - maxNumCoeff + 16 < 15 ? tc - maxNumCoeff + 16 : 15;
  if (maxNumCoeff >= 5) return tc - maxNumCoeff + 8 < 7 ? tc - maxNumCoeff + 8 : 7;
  return tc - maxNumCoeff + 4 < 3 ? tc - maxNumCoeff + 4 : 3;
}

// Decodes one block. kModulo: an escape levelCode is taken modulo 65536.
template <class Coef, Kind K, bool kModulo, int kMaxPrefix>
ZorStatus decodeBlock(uint32_t** ppBitStream, int32_t* pBitOffset, int16_t* pNumCoeff, Coef** ppPos,
                      const Inputs& in) {
  // The window is a local copy of the position. A return that skips store() leaves the caller's
  // bit pointer and offset as they were.
  BitWindow w(*ppBitStream, *pBitOffset);
  auto store = [&] {
    *ppBitStream = const_cast<uint32_t*>(w.word());
    *pBitOffset = w.index();
  };

  // coeff_token
  int32_t tc, t1;
  if (K == Kind::ChromaDc420 || K == Kind::ChromaDc422 || in.nC < 8) {
    const int32_t* table =
        (K == Kind::ChromaDc420 || K == Kind::ChromaDc422) ? in.ctSingle
                                                           : in.ctByClass[in.nC < 2 ? 0 : (in.nC < 4 ? 1 : 2)];
    // Tables are tested only when selected, so a null table for another nC class does not fail
    // this block.
    if (table == nullptr) return StatusNullPointer;
    int32_t v;
    if (walk(table, w, &v) != Walk::Ok) return StatusBadVlcCode;
    // The decoded value packs TrailingOnes in its low byte and TotalCoeff in the next: 0x0502
    // means five coefficients, two of them trailing ones.
    t1 = v & 0xFF;
    tc = (v >> 8) & 0xFF;
  } else {
    // For nC of 8 and up the token is a fixed 6-bit field: TotalCoeff - 1 in the upper four bits,
    // TrailingOnes in the lower two. 5 (000101) gives 2 and 1; the value 3, which would mean three
    // ones among one coefficient, is reserved for the empty block.
    const int32_t v = int32_t(w.read(6));
    tc = v == 3 ? 0 : (v >> 2) + 1;
    t1 = v == 3 ? 0 : v & 3;
  }
  // Must come before the levels are filled: t1 entries are written, yet only tc of them belong to
  // the block.
  if (t1 > tc) return StatusBadVlcCode;
  int32_t maxCoeff = kBlockValues<K>;
  if (K == Kind::Block4x4) maxCoeff = in.maxNumCoeff;
  if (K == Kind::Range) {
    // Indexes are not validated: the difference wraps (unsigned) before it is
    // taken as a 16-bit count.
    const int32_t m = int16_t(uint16_t(uint32_t(in.endIdx) - uint32_t(in.startIdx) + 1u));
    // A full range, such as 0 to 15, gives m = 16 and keeps the pair. Remapping has to precede the
    // limit check below, since it changes tc.
    if (m < 16 && !remapPair(in.nC, m, &tc, &t1)) return StatusBadVlcCode;
    if (in.maxNumCoeff < maxCoeff) maxCoeff = in.maxNumCoeff;
  }
  // Besides rejecting bad streams, this bounds the writes to level[16] and keeps the total_zeros
  // index below the block size.
  if (tc > maxCoeff) return StatusBadVlcCode;

  *pNumCoeff = int16_t(tc);
  // An empty block consumes its token only. The buffer is neither cleared nor advanced, so callers
  // must look at the count before reading coefficients.
  if (tc == 0) {
    store();
    return StatusOk;
  }

  // Levels are kept in bitstream order, highest frequency first, because their positions are
  // unknown until total_zeros and the runs are read.
  int32_t level[16];
  {
    // All signs are read at once with the first one in the top bit: t1 = 3 and bits 100 give -1,
    // 1, 1.
    const uint32_t signs = w.read(t1);
    for (int32_t i = 0; i < t1; ++i) level[i] = (signs >> (t1 - 1 - i)) & 1 ? -1 : 1;
  }
  Coef* const blk = *ppPos;
  // The whole block is cleared, even when only 15 coefficients are coded, so that placement need
  // write nonzero positions only. An error after this point leaves the buffer cleared or partly
  // filled, *pNumCoeff already set and *ppPos unmoved.
  std::memset(blk, 0, sizeof(Coef) * kBlockValues<K>);

  // Blocks with many coefficients tend to start with larger levels, so they begin with a one-bit
  // suffix.
  int suffixLength = (tc > 10 && t1 < 3) ? 1 : 0;
  for (int32_t i = t1; i < tc; ++i) {
    const int prefix = w.leadingZeros(kMaxPrefix + 1);
    if (prefix > kMaxPrefix) return StatusBadVlcCode;
    // Skips the zeros and the 1 bit that ends them.
    w.skipLong(prefix + 1);
    int size = suffixLength;
    // The suffix normally has suffixLength bits. Prefix 14 without a suffix length carries 4 bits,
    // and from prefix 15 on the escape size grows with the prefix: 12 bits at 15, 13 at 16.
    if (prefix == 14 && suffixLength == 0) size = 4;
    if (prefix >= 15) size = prefix - 3;
    const uint32_t suffix = w.read(size);
    int64_t code = (int64_t(prefix < 15 ? prefix : 15) << suffixLength) + suffix;
    // Keeps the escape range adjoining the one before it: with suffixLength 0, prefix 14 reaches
    // 14 + 15 = 29, and prefix 15 starts at 15 + 15 = 30.
    if (prefix >= 15 && suffixLength == 0) code += 15;
    // Each longer escape starts where the previous one ends. Prefix 15 covers 4096 values, so
    // prefix 16 adds 8192 - 4096 = 4096.
    if (prefix >= 16) code += (int64_t(1) << (prefix - 3)) - 4096;
    // With fewer than three trailing ones, the next level cannot be +-1, or it would have been
    // counted as one. The code therefore omits those two values: code 0 becomes 2, which is level
    // 2.
    if (i == t1 && t1 < 3) code += 2;
    if (kModulo) code &= 0xFFFF;
    // Even codes are positive and odd ones negative: 0, 1, 2, 3 map to 1, -1, 2, -2.
    const int64_t lv = (code & 1) ? -((code + 1) >> 1) : (code + 2) >> 1;
    level[i] = int32_t(lv);
    // The step from 0 to 1 comes first so that the threshold shift is never negative. A first
    // level above 3 in magnitude thus moves suffixLength from 0 straight to 2. Later thresholds
    // are 6, 12, 24 and 48, and growth stops at 6.
    if (suffixLength == 0) suffixLength = 1;
    if ((lv < 0 ? -lv : lv) > (int64_t(3) << (suffixLength - 1)) && suffixLength < 6) ++suffixLength;
  }

  // total_zeros
  int32_t totalZeros = 0;
  // A full block has no room for zeros, so the stream carries no total_zeros and none may be read.
  if (tc < maxCoeff) {
    const int32_t idx = K == Kind::Range ? rangeTotalZerosIndex(tc, in.maxNumCoeff) : tc;
    const int32_t* table = in.tz[idx];
    if (table == nullptr) return StatusNullPointer;
    if (walk(table, w, &totalZeros) != Walk::Ok) {
      // Range blocks report the position after the failed lookup, including the bits walk
      // consumed; the other kinds keep the caller's old position.
      if (K == Kind::Range) store();
      return StatusBadVlcCode;
    }
  }
  // Together with the range check below, this keeps each scan index used for placement inside the
  // block. The highest one is tc - 1 + totalZeros, offset by startIdx for ranges.
  if (tc + totalZeros > maxCoeff) return StatusBadVlcCode;
  if (K == Kind::Range && (in.startIdx < 0 || in.startIdx > 15 - (tc - 1 + totalZeros))) return StatusBadVlcCode;

  // run_before and placement: each coefficient sits at r + zerosLeft, where
  // r counts the coefficients still to place after it.
  int32_t zerosLeft = totalZeros;
  // With tc 3, totalZeros 2 and runs 1 and 1, the indexes are 4, 2 and 0. Zeros left over after
  // the last coded run lie below the final coefficient and need no code.
  for (int32_t i = 0; i < tc; ++i) {
    const int32_t idx = tc - 1 - i + zerosLeft;
    int32_t pos;
    // A 15-coefficient block is shifted by one scan position, so its first index uses scan[1] and
    // the place named by scan[0] stays zero.
    if (K == Kind::Block4x4) pos = in.scan[idx + 16 - in.maxNumCoeff];
    else if (K == Kind::Range) pos = in.scan[in.startIdx + idx];
    else if (K == Kind::ChromaDc422) pos = kChromaDc422Scan[idx];
    else pos = idx;
    blk[pos] = Coef(level[i]);
    if (i + 1 < tc && zerosLeft > 0) {
      // The table depends on how many zeros remain, since a run cannot exceed them. Nothing is
      // read once they are used up or for the last coefficient.
      const int32_t* table = in.rb[zerosLeft];
      if (table == nullptr) return StatusNullPointer;
      int32_t run;
      if (walk(table, w, &run) != Walk::Ok) {
        if (K == Kind::Range) store();
        return StatusBadVlcCode;
      }
      // An overlong run is clamped instead of rejected. zerosLeft therefore stays at or above 0,
      // and the remaining coefficients fill the lowest positions.
      zerosLeft = run > zerosLeft ? 0 : zerosLeft - run;
    }
  }

  *ppPos = blk + kBlockValues<K>;
  store();
  return StatusOk;
}

template <class Coef>
Inputs inputs4x4(const CavlcDecodeArgsT<Coef>& a) {
  return Inputs{a.nC, a.maxNumCoeff, nullptr, a.pTblCoeffToken, a.ppTblTotalZeros, a.ppTblRunBefore,
                a.pScanMatrix, 0, 15};
}

template <class Coef>
ZorStatus check4x4(const CavlcDecodeArgsT<Coef>& a) {
  // The outer pointers must pass first, because the next check dereferences two of them.
  ZORVC_TRY(checkNotNull(a.ppBitStream, a.pBitOffset, a.ppPosCoefbuf, a.pNumCoeff, a.pTblCoeffToken,
                         a.ppTblTotalZeros, a.ppTblRunBefore, a.pScanMatrix));
  return checkNotNull(*a.ppBitStream, *a.ppPosCoefbuf);
}

template <class Coef>
ZorStatus check4x4Ranges(const CavlcDecodeArgsT<Coef>& a) {
  // 15 is for blocks whose first coefficient is coded elsewhere. decodeBlock relies on this limit
  // for its level array and its scan offset.
  if (a.maxNumCoeff != 16 && a.maxNumCoeff != 15) return StatusOutOfRange;
  return a.nC < 0 ? StatusOutOfRange : StatusOk;
}

ZorStatus decode4x4_32s(const CavlcDecodeArgsT<int32_t>& a) {
  return decodeBlock<int32_t, Kind::Block4x4, true, kMaxLevelPrefixWide>(a.ppBitStream, a.pBitOffset, a.pNumCoeff,
                                                                          a.ppPosCoefbuf, inputs4x4(a));
}

template <class Coef, Kind K>
ZorStatus decodeChroma(uint32_t** ppBitStream, int32_t* pBitOffset, int16_t* pNumCoeff, Coef** ppPos,
                       const int32_t* ct, const int32_t** tz, const int32_t** rb) {
  // The nC, scan and index values are placeholders, as decodeBlock does not use them for chroma
  // DC. The token table goes in ctSingle, and the block size comes from the kind.
  const Inputs in{K == Kind::ChromaDc420 ? -1 : -2, kBlockValues<K>, ct, nullptr, tz, rb, nullptr, 0, 0};
  return decodeBlock<Coef, K, true, kMaxLevelPrefixWide>(ppBitStream, pBitOffset, pNumCoeff, ppPos, in);
}

// The 4:2:2 members: checks, then the block.
template <class Coef>
ZorStatus decode422(uint32_t** ppBitStream, int32_t* pBitOffset, int16_t* pNumCoeff, Coef** ppPos, const int32_t* ct,
                    const int32_t** tz, const int32_t** rb) {
  ZORVC_TRY(checkNotNull(ppBitStream, pBitOffset, ppPos, pNumCoeff, ct, tz, rb));
  ZORVC_TRY(checkNotNull(*ppBitStream, *ppPos));
  ZORVC_TRY(checkBitIndex(pBitOffset));
  return decodeChroma<Coef, Kind::ChromaDc422>(ppBitStream, pBitOffset, pNumCoeff, ppPos, ct, tz, rb);
}

}  // namespace

// Performs no checks of its own: callers must have done the pointer, range and bit-offset checks
// that the exported function below makes. Unlike the other instantiations, this one does not
// reduce levelCode modulo 65536 and takes its prefix limit from kMaxLevelPrefixWindow.
ZorStatus ownzoriDecodeCAVLCCoeffs_H264_1u16s(const CavlcDecodeArgs& a) {
  return decodeBlock<int16_t, Kind::Block4x4, false, kMaxLevelPrefixWindow>(a.ppBitStream, a.pBitOffset,
                                                                            a.pNumCoeff, a.ppPosCoefbuf,
                                                                            inputs4x4(a));
}

}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZORVC_API ZorStatus zoriDecodeCAVLCCoeffs_H264_1u16s(uint32_t** ppBitStream, int32_t* pBitOffset, int16_t* pNumCoeff,
                                                     int16_t** ppPosCoefbuf, int32_t nC, int16_t maxNumCoeff,
                                                     const int32_t** pTblCoeffToken, const int32_t** ppTblTotalZeros,
                                                     const int32_t** ppTblRunBefore, const int32_t* pScanMatrix) {
  const CavlcDecodeArgs a{ppBitStream,    pBitOffset,      pNumCoeff,      ppPosCoefbuf,  nC,
                          maxNumCoeff,    pTblCoeffToken,  ppTblTotalZeros, ppTblRunBefore, pScanMatrix};
  ZORVC_TRY(check4x4(a));
  ZORVC_TRY(check4x4Ranges(a));
  ZORVC_TRY(checkBitIndex(pBitOffset));
  return ownzoriDecodeCAVLCCoeffs_H264_1u16s(a);
}

ZORVC_API ZorStatus zoriDecodeCAVLCCoeffs_H264_1u32s(uint32_t** ppBitStream, int32_t* pBitOffset, int16_t* pNumCoeff,
                                                     int32_t** ppPosCoefbuf, int32_t nC, int16_t maxNumCoeff,
                                                     const int32_t** pTblCoeffToken, const int32_t** ppTblTotalZeros,
                                                     const int32_t** ppTblRunBefore, const int32_t* pScanMatrix) {
  const CavlcDecodeArgsT<int32_t> a{ppBitStream,    pBitOffset,     pNumCoeff,       ppPosCoefbuf,   nC,
                                    maxNumCoeff,    pTblCoeffToken, ppTblTotalZeros, ppTblRunBefore, pScanMatrix};
  ZORVC_TRY(check4x4(a));
  ZORVC_TRY(check4x4Ranges(a));
  ZORVC_TRY(checkBitIndex(pBitOffset));
  return decode4x4_32s(a);
}

ZORVC_API ZorStatus zoriDecodeCAVLCCoeffsIdxs_H264_1u16s(uint32_t** ppBitStream, int32_t* pBitOffset,
                                                         int16_t* pNumCoeff, int16_t** ppPosCoefbuf, int32_t nC,
                                                         int16_t maxNumCoeff, const int32_t** pTblCoeffToken,
                                                         const int32_t** ppTblTotalZeros,
                                                         const int32_t** ppTblRunBefore, const int32_t* pScanMatrix,
                                                         int32_t startIdx, int32_t endIdx) {
  const CavlcDecodeArgs a{ppBitStream,    pBitOffset,      pNumCoeff,      ppPosCoefbuf,  nC,
                          maxNumCoeff,    pTblCoeffToken,  ppTblTotalZeros, ppTblRunBefore, pScanMatrix};
  ZORVC_TRY(check4x4(a));
  // maxNumCoeff is not restricted to 15 or 16 here, because Range blocks use smaller values to
  // choose the total_zeros table and to lower the coefficient limit.
  if (nC < 0) return StatusOutOfRange;
  ZORVC_TRY(checkBitIndex(pBitOffset));
  // Starts from the full 0 to 15 span and then narrows it. decodeBlock checks startIdx once the
  // block's extent is known.
  Inputs in = inputs4x4(a);
  in.startIdx = startIdx;
  in.endIdx = endIdx;
  return decodeBlock<int16_t, Kind::Range, true, kMaxLevelPrefixWide>(ppBitStream, pBitOffset, pNumCoeff,
                                                                      ppPosCoefbuf, in);
}

ZORVC_API ZorStatus zoriDecodeCAVLCChromaDcCoeffs_H264_1u16s(uint32_t** ppBitStream, int32_t* pBitOffset,
                                                             int16_t* pNumCoeff, int16_t** ppPosCoefbuf,
                                                             const int32_t* pTblCoeffToken,
                                                             const int32_t** ppTblTotalZerosCR,
                                                             const int32_t** ppTblRunBefore) {
  // Only what each path needs is checked. The coefficient pointer is tested once a coefficient is
  // to be written, and the tables only when the general decoder runs, so an empty block succeeds
  // without either.
  ZORVC_TRY(checkNotNull(ppBitStream, pBitOffset, pNumCoeff));
  ZORVC_TRY(checkNotNull(*ppBitStream));  // only once ppBitStream is known
  ZORVC_TRY(checkBitIndex(pBitOffset));
  const WordCursor c = loadCursor(ppBitStream, pBitOffset);
  const uint32_t head = peekBits(c, 2);
  if (head >= 2) {
    // 1: one coefficient of +-1; the sign and total_zeros follow by rule.
    ZORVC_TRY(checkNotNull(ppPosCoefbuf));
    ZORVC_TRY(checkNotNull(*ppPosCoefbuf));
    // Five bits hold the longest case: the token 1, a sign, then total_zeros as 1, 01, 001 or 000
    // for 0 to 3. For 11010 the sign is negative and tz is 1, so blk[1] becomes -1 and 4 bits are
    // consumed.
    const uint32_t bits = peekBits(c, 5);
    const int32_t sign = (bits >> 3) & 1;
    const int32_t tz = (bits & 4) ? 0 : ((bits & 2) ? 1 : ((bits & 1) ? 2 : 3));
    int16_t* blk = *ppPosCoefbuf;
    std::memset(blk, 0, 4 * sizeof(int16_t));
    blk[tz] = int16_t(sign ? -1 : 1);
    *ppPosCoefbuf = blk + 4;
    *pNumCoeff = 1;
    WordCursor d = c;
    // The code for three zeros is no longer than that for two, hence 5 bits for both.
    skipBits(d, tz < 3 ? 3 + tz : 5);
    storeCursor(d, ppBitStream, pBitOffset);
    return StatusOk;
  }
  if (head == 1) {  // 01: no coefficient
    *pNumCoeff = 0;
    WordCursor d = c;
    skipBits(d, 2);
    storeCursor(d, ppBitStream, pBitOffset);
    return StatusOk;
  }
  // The stream starts with 00. Nothing has been stored yet, so the general decoder rereads the
  // token from the original position.
  ZORVC_TRY(checkNotNull(ppPosCoefbuf));
  ZORVC_TRY(checkNotNull(*ppPosCoefbuf, pTblCoeffToken, ppTblTotalZerosCR, ppTblRunBefore));
  return decodeChroma<int16_t, Kind::ChromaDc420>(ppBitStream, pBitOffset, pNumCoeff, ppPosCoefbuf, pTblCoeffToken,
                                                  ppTblTotalZerosCR, ppTblRunBefore);
}

ZORVC_API ZorStatus zoriDecodeCAVLCChromaDcCoeffs_H264_1u32s(uint32_t** ppBitStream, int32_t* pBitOffset,
                                                             int16_t* pNumCoeff, int32_t** ppPosCoefbuf,
                                                             const int32_t* pTblCoeffToken,
                                                             const int32_t** ppTblTotalZerosCR,
                                                             const int32_t** ppTblRunBefore) {
  // This variant has no shortcut for short tokens: all pointers are required up front, even for a
  // block that turns out empty.
  ZORVC_TRY(checkNotNull(ppBitStream, pBitOffset, pNumCoeff, ppPosCoefbuf, pTblCoeffToken, ppTblTotalZerosCR,
                         ppTblRunBefore));
  ZORVC_TRY(checkNotNull(*ppPosCoefbuf, *ppBitStream));
  ZORVC_TRY(checkBitIndex(pBitOffset));
  return decodeChroma<int32_t, Kind::ChromaDc420>(ppBitStream, pBitOffset, pNumCoeff, ppPosCoefbuf, pTblCoeffToken,
                                                  ppTblTotalZerosCR, ppTblRunBefore);
}

ZORVC_API ZorStatus zoriDecodeCAVLCChroma422DcCoeffs_H264_1u16s(uint32_t** ppBitStream, int32_t* pBitOffset,
                                                                int16_t* pNumCoeff, int16_t** ppPosCoefbuf,
                                                                const int32_t* pTblCoeffToken,
                                                                const int32_t** ppTblTotalZerosCR,
                                                                const int32_t** ppTblRunBefore) {
  // decode422 deduces the coefficient type from ppPosCoefbuf, so the 16-bit and 32-bit entry
  // points share its checks and decoding.
  return decode422(ppBitStream, pBitOffset, pNumCoeff, ppPosCoefbuf, pTblCoeffToken, ppTblTotalZerosCR, ppTblRunBefore);
}

ZORVC_API ZorStatus zoriDecodeCAVLCChroma422DcCoeffs_H264_1u32s(uint32_t** ppBitStream, int32_t* pBitOffset,
                                                                int16_t* pNumCoeff, int32_t** ppPosCoefbuf,
                                                                const int32_t* pTblCoeffToken,
                                                                const int32_t** ppTblTotalZerosCR,
                                                                const int32_t** ppTblRunBefore) {
  return decode422(ppBitStream, pBitOffset, pNumCoeff, ppPosCoefbuf, pTblCoeffToken, ppTblTotalZerosCR, ppTblRunBefore);
}

}  // extern "C"
