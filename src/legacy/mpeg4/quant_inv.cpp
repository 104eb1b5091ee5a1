/*
 * Turns quantised MPEG-4 levels back into coefficients, either for a whole block in place or level
 * by level while an inter block is being decoded. The API functions check pointers, record tag and
 * QP before they hand the aligned record to a kernel. The SSE kernel works on whole rows in 32-bit
 * lanes, and the scalar rule in dequantLevel defines the same results and takes over where those
 * lanes are too narrow. When the record holds a matrix, a parity step on coefficient 63 follows,
 * so it must come after the values it sums are final.
 */
#include <immintrin.h>

#include <cstring>

#include "core/arith.h"
#include "core/checks.h"
#include "legacy/byte_cursor.h"
#include "legacy/mpeg4/quant.h"
#include "legacy/mpeg4/rvlc.h"
#include "legacy/mpeg4/tcoef_decode.h"
#include "legacy/scans.h"
#include "zorvc/legacy_mpeg4.h"

namespace zorvc::mpeg4 {
namespace {

inline __m128i load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// 8 bits give -2048..2047; 12 bits, the most initSpec accepts, give -32768..32767, which just
// fills int16_t.
int32_t rangeMin(int32_t bitDepth) { return -(1 << (bitDepth + 3)); }
int32_t rangeMax(int32_t bitDepth) { return (1 << (bitDepth + 3)) - 1; }

// The first method's products leave 32 bits above this QP.
constexpr int32_t kVectorQpLimit = 128;

void exactPositions(int16_t* c, int32_t first, int32_t last, const QuantInvSpec_MPEG4& s, int32_t qp, bool intra) {
  for (int k = first; k <= last; ++k) c[k] = int16_t(dequantLevel(c[k], k, s, qp, intra));
}

}  // namespace

// Without a matrix, level 3 gives 2*5*3 + 5 = 35 at QP 5, but 2*4*3 + 3 = 27 at QP 4, because an
// even QP adds QP - 1. With a matrix the divisions truncate toward zero: intra level -3, weight
// 17, QP 5 is -255 / 8 = -31. The 64-bit intermediate keeps the products exact at high QP.
int32_t dequantLevel(int32_t level, int32_t pos, const QuantInvSpec_MPEG4& s, int32_t qp, bool intra) {
  if (level == 0) return 0;
  int64_t v;
  if (!s.matrixPresent) {
    const int32_t o = (qp & 1) ? qp : qp - 1;
    v = int64_t(2 * qp) * level + (level < 0 ? -o : o);
  } else if (intra) {
    v = int64_t(level) * s.values[pos] * qp / 8;
  } else {
    v = (int64_t(2) * level + (level < 0 ? -1 : 1)) * s.values[pos] * qp / 16;
  }
  return clamp3<int32_t>(sat16(v), rangeMin(s.bitDepth), rangeMax(s.bitDepth));
}

namespace ref {
void ownzoriQuantInvRows_MPEG4(int16_t* c, int32_t last, const QuantInvSpec_MPEG4& s, int32_t qp, bool intra) {
  if (last < 0) return;
  if (s.matrixPresent && qp > kVectorQpLimit) return exactPositions(c, intra ? 1 : 0, last, s, qp, intra);
  // Rounds up to the end of the row, so last = 10 runs through 15, as the vector loop does.
  exactPositions(c, 0, (last | 7), s, qp, intra);
}
}  // namespace ref

void ownzoriQuantInvRows_MPEG4(int16_t* c, int32_t last, const QuantInvSpec_MPEG4& s, int32_t qp, bool intra) {
  if (last < 0) return;
  // With weight 255 and level -32768, the inter product reaches 65537 * 255 * 128 = 2139127680 in
  // magnitude, which still fits a signed 32-bit lane; QP 129 would exceed it.
  if (s.matrixPresent && qp > kVectorQpLimit) return exactPositions(c, intra ? 1 : 0, last, s, qp, intra);
  const __m128i lo = _mm_set1_epi16(int16_t(rangeMin(s.bitDepth))), hi = _mm_set1_epi16(int16_t(rangeMax(s.bitDepth)));
  const __m128i one = _mm_set1_epi32(1), vqp = _mm_set1_epi32(qp);
  const __m128i twoQp = _mm_set1_epi32(2 * qp), odd = _mm_set1_epi32((qp & 1) ? qp : qp - 1);
  auto four = [&](__m128i x, __m128i w) {
    // _mm_sign_epi32 yields 0 for a zero level, so zeros stay zero without a separate mask.
    if (!s.matrixPresent) return _mm_add_epi32(_mm_mullo_epi32(x, twoQp), _mm_sign_epi32(odd, x));
    const __m128i wq = _mm_mullo_epi32(w, vqp);
    if (intra) {
      const __m128i p = _mm_mullo_epi32(x, wq);
      // An arithmetic shift rounds down, whereas the scalar division truncates. Negative products
      // therefore get 7 added first: -255 + 7 = -248, and -248 >> 3 = -31. The inter branch does
      // the same with 15 and a shift of 4.
      return _mm_srai_epi32(_mm_add_epi32(p, _mm_srli_epi32(_mm_srai_epi32(p, 31), 29)), 3);
    }
    const __m128i t = _mm_add_epi32(_mm_add_epi32(x, x), _mm_sign_epi32(one, x));
    const __m128i p = _mm_mullo_epi32(t, wq);
    return _mm_srai_epi32(_mm_add_epi32(p, _mm_srli_epi32(_mm_srai_epi32(p, 31), 28)), 4);
  };
  for (int k = 0; k <= last; k += 8) {
    const __m128i x = load(c + k), w = load(s.values + k);
    // The pack saturates to 16 bits before the clamp to the bit depth's range, the same order as
    // in dequantLevel.
    const __m128i q = _mm_packs_epi32(four(_mm_cvtepi16_epi32(x), _mm_cvtepi16_epi32(w)),
                                      four(_mm_cvtepi16_epi32(_mm_srli_si128(x, 8)), _mm_cvtepi16_epi32(_mm_srli_si128(w, 8))));
    store(c + k, _mm_min_epi16(_mm_max_epi16(q, lo), hi));
  }
}

ZorStatus ownzoriReconstructCoeffsInter_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                    int32_t* pLastIndex, const uint8_t* scan,
                                                    const QuantInvSpec_MPEG4& s, int32_t qp) {
  // Each level is dequantised as it is decoded, with pos selecting both the coefficient and its
  // weight. Unvisited positions are not written, so the caller must clear the block first or the
  // sum below would include stale values.
  const ZorStatus st = decodeTcoef(ppStream, pBitOffset, pLastIndex, -1, scan, InterTcoefDecodeTable,
                                   InterEscapeLimits, [&](int pos, int32_t v) {
                                     pCoeffs[pos] = int16_t(dequantLevel(v, pos, s, qp, false));
                                   });
  if (st == StatusOk && s.matrixPresent) {
    int32_t sum = 0;
    for (int k = 0; k < 64; ++k) sum += pCoeffs[k];
    mismatchControl(pCoeffs, sum);
  }
  return st;
}

}  // namespace zorvc::mpeg4

using namespace zorvc;
using namespace zorvc::mpeg4;

namespace {

ZorStatus quantInvInit(const uint8_t* pMatrix, void* pSpecBuffer, int32_t bitDepth, int32_t tag) {
  return initSpec<QuantInvSpec_MPEG4>(pMatrix, pSpecBuffer, bitDepth, tag,
                                      [](QuantInvSpec_MPEG4& s, int k, int32_t w) { s.values[k] = int16_t(w); });
}

// Record and QP checks of the inverse quantisers.
ZorStatus specChecks(const void* pSpec, int32_t qp, int32_t tag) {
  const QuantInvSpec_MPEG4* s = alignedRecord<QuantInvSpec_MPEG4>(pSpec);
  // Rejects an intra record passed to an inter function and the reverse, before the record's bit
  // depth is used for the QP limit (31 at 8 bits, 511 at 12).
  if (s->kindTag != tag) return StatusRecordMismatch;
  if (qp < 1 || qp > maxQp(s->bitDepth)) return StatusBadQuantiser;
  return StatusOk;
}

// Positions beyond the block count as its last one.
int32_t boundLast(int32_t lastIndex) { return lastIndex > 63 ? 63 : lastIndex; }

int32_t sumOf(const int16_t* c, int first) {
  int32_t sum = 0;
  for (int k = first; k < 64; ++k) sum += c[k];
  return sum;
}

}  // namespace

ZORVC_API ZorStatus zoriQuantInvIntraGetSize_MPEG4(int32_t* pSize) { return specSize<QuantInvSpec_MPEG4>(pSize); }
ZORVC_API ZorStatus zoriQuantInvInterGetSize_MPEG4(int32_t* pSize) { return specSize<QuantInvSpec_MPEG4>(pSize); }

ZORVC_API ZorStatus zoriQuantInvIntraInit_MPEG4(const uint8_t* pMatrix, void* pSpecBuffer, int32_t bitDepth) {
  return quantInvInit(pMatrix, pSpecBuffer, bitDepth, kTagQuantInvIntra);
}
ZORVC_API ZorStatus zoriQuantInvInterInit_MPEG4(const uint8_t* pMatrix, void* pSpecBuffer, int32_t bitDepth) {
  return quantInvInit(pMatrix, pSpecBuffer, bitDepth, kTagQuantInvInter);
}

ZORVC_API ZorStatus zoriQuantInvIntra_MPEG4_16s_C1I(int16_t* pCoeffs, int32_t lastIndex, const void* pSpec,
                                                    int32_t QP, int32_t chroma) {
  ZORVC_TRY(checkNotNull(pCoeffs, pSpec));
  ZORVC_TRY(specChecks(pSpec, QP, kTagQuantInvIntra));
  const QuantInvSpec_MPEG4& s = *alignedRecord<QuantInvSpec_MPEG4>(pSpec);
  // Taken before the kernel runs, since the kernel may overwrite position 0 with the AC rule. For
  // luma at QP 10 the scaler is 18, so level 100 becomes 1800, and at 8 bits level 120 is clamped
  // from 2160 to 2047.
  const int32_t dc = clamp3<int32_t>(pCoeffs[0] * dcScaler(QP, chroma != 0), -(1 << (s.bitDepth + 3)),
                                     (1 << (s.bitDepth + 3)) - 1);
  const int32_t last = boundLast(lastIndex);
  if (last > 0) {
    ownzoriQuantInvRows_MPEG4(pCoeffs, last, s, QP, true);
    // Position 0 does not hold the final DC yet, so dc is added separately and the sum starts at
    // 1.
    if (s.matrixPresent) mismatchControl(pCoeffs, dc + sumOf(pCoeffs, 1));
  } else if (s.matrixPresent && (dc & 1) == 0) {
    // With no AC levels the sum is dc alone; position 63 is taken to be 0, so 1 is what
    // mismatchControl would store.
    pCoeffs[63] = 1;
  }
  pCoeffs[0] = int16_t(dc);
  return StatusOk;
}

ZORVC_API ZorStatus zoriQuantInvInter_MPEG4_16s_C1I(int16_t* pCoeffs, int32_t lastIndex, const void* pSpec,
                                                    int32_t QP) {
  ZORVC_TRY(checkNotNull(pCoeffs, pSpec));
  ZORVC_TRY(specChecks(pSpec, QP, kTagQuantInvInter));
  const QuantInvSpec_MPEG4& s = *alignedRecord<QuantInvSpec_MPEG4>(pSpec);
  ownzoriQuantInvRows_MPEG4(pCoeffs, boundLast(lastIndex), s, QP, false);
  // Runs for a negative lastIndex too: an all-zero block has the even sum 0, so coefficient 63
  // becomes 1.
  if (s.matrixPresent) mismatchControl(pCoeffs, sumOf(pCoeffs, 0));
  return StatusOk;
}

ZORVC_API ZorStatus zoriReconstructCoeffsInter_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset,
                                                           int16_t* pCoeffs, int32_t* pLastIndex, int32_t rvlc,
                                                           int32_t scan, const void* pSpec, int32_t QP) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset, pCoeffs, pLastIndex));
  ZORVC_TRY(checkByteCursor(ppStream, pBitOffset));
  const uint8_t* order = selectScan(scan, false, false, ScanFallback::Zigzag);
  if (rvlc) {  // decode, then dequantise: the record and QP are checked only then
    *pLastIndex = -1;
    std::memset(pCoeffs, 0, 64 * sizeof(int16_t));
    ZORVC_TRY(ownzoriDecodeRvlc_MPEG4_1u16s(ppStream, pBitOffset, pCoeffs, pLastIndex, order,
                                            RvlcDecodeTable_MPEG4.entries[1]));
    // The decoded last index counts in scan order while the kernel's bound is a raster position,
    // so all 64 positions are processed. An error from this call comes after the cursor has
    // already moved.
    return zoriQuantInvInter_MPEG4_16s_C1I(pCoeffs, 63, pSpec, QP);
  }
  ZORVC_TRY(checkNotNull(pSpec));
  // Checked before the block is cleared, so a rejected record or QP leaves coefficients and cursor
  // untouched on this path.
  ZORVC_TRY(specChecks(pSpec, QP, kTagQuantInvInter));
  std::memset(pCoeffs, 0, 64 * sizeof(int16_t));
  return ownzoriReconstructCoeffsInter_MPEG4_1u16s(ppStream, pBitOffset, pCoeffs, pLastIndex, order,
                                                   *alignedRecord<QuantInvSpec_MPEG4>(pSpec), QP);
}
