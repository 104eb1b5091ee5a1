/*
 * Turns coefficient blocks into picture samples for AVS macroblocks. The four public functions
 * check their arguments, then walk the 8x8 blocks in order, predicting first in the intra
 * versions, and add a residual to each block whose cbp bit is set. The block function looks up
 * scale and shift by QP and chooses one of three transforms by coefficient count, all adding to
 * what the destination already holds. Coefficients come from one packed stream whose cursor moves
 * by 64 per coded block, and the caller's pointer is updated once the loop ends.
 */
#include "avs/reconstruct.h"

#include "avs/intra_pred.h"
#include "avs/simd.h"
#include "core/arith.h"
#include "core/checks.h"
#include "h264/inter/inter_records.h"
#include "zorvc/avs.h"

namespace zorvc {
namespace {
using namespace avs;

// Dequantises eight coefficients, saturating to 16 bits.
inline __m128i dequantRow(__m128i levels, __m128i scale, __m128i round, __m128i shift) {
  // Levels are widened first because level times scale needs more than 16 bits.
  __m128i lo = _mm_cvtepi16_epi32(levels), hi = _mm_cvtepi16_epi32(_mm_srli_si128(levels, 8));
  lo = _mm_sra_epi32(_mm_add_epi32(_mm_mullo_epi32(lo, scale), round), shift);
  hi = _mm_sra_epi32(_mm_add_epi32(_mm_mullo_epi32(hi, scale), round), shift);
  return _mm_packs_epi32(lo, hi);
}

// One 8-point inverse transform over vectors: out[n] = sum_k in[k] * T8[k][n]
// lane by lane, 32-bit sums of the low (lo) and high (hi) four lanes.
inline void inverse8(const __m128i in[8], __m128i lo[8], __m128i hi[8]) {
  // Each pair holds the weights of two inputs, for one multiply-add over their interleaved lanes.
  const __m128i c88 = pair16(8, 8), c8m8 = pair16(8, -8), c104 = pair16(10, 4), c4m10 = pair16(4, -10);
  const __m128i o0a = pair16(10, 9), o0b = pair16(6, 2), o1a = pair16(9, -2), o1b = pair16(-10, -6);
  const __m128i o2a = pair16(6, -10), o2b = pair16(2, 9), o3a = pair16(2, -6), o3b = pair16(9, -10);
  for (int half = 0; half < 2; ++half) {
    auto unpack = [half](__m128i a, __m128i b) {
      return half ? _mm_unpackhi_epi16(a, b) : _mm_unpacklo_epi16(a, b);
    };
    // Even inputs give sums that are mirrored about the middle of the output, odd inputs give sums
    // that change sign there. That is why four E and four O values are enough for eight outputs.
    const __m128i u04 = unpack(in[0], in[4]), u26 = unpack(in[2], in[6]);
    const __m128i u13 = unpack(in[1], in[3]), u57 = unpack(in[5], in[7]);
    const __m128i e0 = _mm_madd_epi16(u04, c88), e1 = _mm_madd_epi16(u04, c8m8);
    const __m128i f0 = _mm_madd_epi16(u26, c104), f1 = _mm_madd_epi16(u26, c4m10);
    const __m128i E[4] = {_mm_add_epi32(e0, f0), _mm_add_epi32(e1, f1), _mm_sub_epi32(e1, f1),
                          _mm_sub_epi32(e0, f0)};
    const __m128i O[4] = {_mm_add_epi32(_mm_madd_epi16(u13, o0a), _mm_madd_epi16(u57, o0b)),
                          _mm_add_epi32(_mm_madd_epi16(u13, o1a), _mm_madd_epi16(u57, o1b)),
                          _mm_add_epi32(_mm_madd_epi16(u13, o2a), _mm_madd_epi16(u57, o2b)),
                          _mm_add_epi32(_mm_madd_epi16(u13, o3a), _mm_madd_epi16(u57, o3b))};
    // The first turn handles lanes 0..3 and the second lanes 4..7, since the 32-bit sums need two
    // registers per output.
    __m128i* out = half ? hi : lo;
    for (int n = 0; n < 4; ++n) {
      out[n] = _mm_add_epi32(E[n], O[n]);
      // For example, with only in[0] = 1 all outputs are 8, and with only in[1] = 1 they are 10,
      // 9, 6, 2, -2, -6, -9, -10.
      out[7 - n] = _mm_sub_epi32(E[n], O[n]);
    }
  }
}

// w: dequantised rows. Rows pass (+4 >> 3, held in 16 bits), then columns
// (+64 saturated to 16 bits, >> 7), added to the prediction.
inline void transformAdd(uint8_t* pDst, int32_t step, __m128i w[8]) {
  __m128i lo[8], hi[8], h[8];
  transpose8x8Epi16(w);  // w[k]: column k, lanes = rows
  inverse8(w, lo, hi);
  const __m128i four = _mm_set1_epi32(4);
  for (int n = 0; n < 8; ++n)
    h[n] = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(lo[n], four), 3),
                           _mm_srai_epi32(_mm_add_epi32(hi[n], four), 3));
  transpose8x8Epi16(h);  // h[k]: row k of the first pass
  // Lanes are now columns, so output m is already picture row m and no third transpose is needed.
  inverse8(h, lo, hi);
  const __m128i r64 = _mm_set1_epi32(64);
  for (int m = 0; m < 8; ++m) {
    // Saturating before the shift bounds the residual to -256..255, so adding a sample cannot
    // overflow 16 bits; the unsigned pack then clips to 0..255.
    const __m128i res =
        _mm_srai_epi16(_mm_packs_epi32(_mm_add_epi32(lo[m], r64), _mm_add_epi32(hi[m], r64)), 7);
    uint8_t* row = offsetRows(pDst, m, step);
    const __m128i sum = _mm_add_epi16(widen8(row), res);
    store8(row, _mm_packus_epi16(sum, sum));
  }
}

}  // namespace

void ownzoriAddInvTransformDC8x8_AVS_16s8u_C1R(uint8_t* pDst, int32_t step, const int16_t* pCoeffs,
                                               int32_t scale, int32_t shift) {
  // shift must be at least 1, as the rounding term is half of the divisor.
  const int32_t w = sat16((int64_t(pCoeffs[0]) * scale + (int64_t(1) << (shift - 1))) >> shift);
  // With only the first coefficient set, the row pass returns w itself, as (8 * w + 4) >> 3 = w,
  // and the column pass leaves (8 * w + 64) >> 7 everywhere. For w = 100 each sample gains 864 >>
  // 7 = 6.
  const __m128i v = _mm_set1_epi16(static_cast<int16_t>((8 * w + 64) >> 7));
  for (int m = 0; m < 8; ++m) {
    uint8_t* row = offsetRows(pDst, m, step);
    const __m128i sum = _mm_add_epi16(widen8(row), v);
    store8(row, _mm_packus_epi16(sum, sum));
  }
}

void ownzoriAddInvTransformCorner8x8_AVS_16s8u_C1R(uint8_t* pDst, int32_t step, const int16_t* pCoeffs,
                                                   int32_t scale, int32_t shift) {
  const __m128i s = _mm_set1_epi32(scale), round = _mm_set1_epi32(1 << (shift - 1));
  const __m128i sh = _mm_cvtsi32_si128(shift);
  __m128i w[8];
  // Reads only the first four coefficients of the first four rows; the upper lanes load as zero,
  // and whatever lies outside that corner is ignored.
  for (int r = 0; r < 4; ++r)
    w[r] = dequantRow(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pCoeffs + 8 * r)), s, round, sh);
  for (int r = 4; r < 8; ++r) w[r] = _mm_setzero_si128();
  transformAdd(pDst, step, w);
}

void ownzoriAddInvTransform8x8_AVS_16s8u_C1R(uint8_t* pDst, int32_t step, const int16_t* pCoeffs,
                                             int32_t scale, int32_t shift) {
  const __m128i s = _mm_set1_epi32(scale), round = _mm_set1_epi32(1 << (shift - 1));
  const __m128i sh = _mm_cvtsi32_si128(shift);
  __m128i w[8];
  for (int r = 0; r < 8; ++r)
    w[r] = dequantRow(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pCoeffs + 8 * r)), s, round, sh);
  transformAdd(pDst, step, w);
}

int32_t ownzoriReconstructBlock8x8_AVS_16s8u_C1R(const int16_t* pCoeffs, uint8_t* pDst, int32_t step,
                                                 int32_t numCoeff, int32_t QP) {
  // QP indexes the table directly, so its range has to be checked by the caller, as the public
  // functions do.
  const DequantEntry d = DequantTable_AVS[QP];
  // As unsigned, a negative count becomes a large one and, like 0, selects the full transform.
  const uint32_t n = static_cast<uint32_t>(numCoeff);
  // The count is a promise about position: 1 means only pCoeffs[0] is nonzero, and 2..10 means the
  // nonzero values stay in the top left 4x4. The shorter kernels never look at the rest.
  AddInvTransformKernel k = n == 1                ? ownzoriAddInvTransformDC8x8_AVS_16s8u_C1R
                            : (n >= 2 && n <= 10) ? ownzoriAddInvTransformCorner8x8_AVS_16s8u_C1R
                                                  : ownzoriAddInvTransform8x8_AVS_16s8u_C1R;
  k(pDst, step, pCoeffs, d.scale, d.shift);
  return 0;
}

}  // namespace zorvc

namespace {
using zorvc::offsetRows;

// Residual of one coded block at the cursor.
inline void residual(const int16_t*& cur, uint8_t* p, int32_t step, int32_t count, int32_t qp) {
  zorvc::ownzoriReconstructBlock8x8_AVS_16s8u_C1R(cur, p, step, count, qp);
  // The reference parameter moves the caller's cursor. Blocks without a cbp bit take no space in
  // the stream, so this must run for coded blocks only.
  cur += 64;
}

// Raster order: block 2 starts at row 8, column 0, and block 3 at row 8, column 8.
inline uint8_t* lumaBlock(uint8_t* p, int32_t step, int k) { return offsetRows(p, 8 * (k >> 1), step, 8 * (k & 1)); }
}  // namespace

ZorStatus zoriReconstructLumaInter_AVS_16s8u_C1R(int16_t** ppSrcCoeffs, uint8_t* pDst, int32_t step,
                                                 const int32_t* pNumCoeffs, int32_t cbp, int32_t QP) {
  ZORVC_TRY(zorvc::checkNotNull(ppSrcCoeffs, pDst));
  ZORVC_TRY(zorvc::checkNotNull(*ppSrcCoeffs));
  ZORVC_TRY(zorvc::checkNotNull(pNumCoeffs));
  // The unsigned comparison rejects negative values as well. An error return leaves *ppSrcCoeffs
  // where it was.
  if (static_cast<uint32_t>(QP) > 63) return StatusOutOfRange;
  const int16_t* cur = *ppSrcCoeffs;
  for (int k = 0; k < 4; ++k)
    if (cbp & (1 << k)) residual(cur, lumaBlock(pDst, step, k), step, pNumCoeffs[k], QP);
  *ppSrcCoeffs = const_cast<int16_t*>(cur);
  return StatusOk;
}

ZorStatus zoriReconstructLumaIntra_AVS_16s8u_C1R(int16_t** ppSrcCoeffs, uint8_t* pDst, int32_t step,
                                                 const int32_t* pIntraModes, const int32_t* pNumCoeffs,
                                                 int32_t cbp, int32_t QP, int32_t MbEdgeFlags) {
  ZORVC_TRY(zorvc::checkNotNull(ppSrcCoeffs, pDst));
  ZORVC_TRY(zorvc::checkNotNull(*ppSrcCoeffs));
  ZORVC_TRY(zorvc::checkNotNull(pIntraModes, pNumCoeffs));
  if (static_cast<uint32_t>(QP) > 63) return StatusOutOfRange;
  const int16_t* cur = *ppSrcCoeffs;
  bool missing = false;
  // Prediction and residual must alternate block by block, because later blocks predict from the
  // finished samples of earlier ones: block 1 uses block 0 as its left neighbour.
  for (int k = 0; k < 4; ++k) {
    uint8_t* b = lumaBlock(pDst, step, k);
    // A missing neighbour does not end the loop. The residual is still added and the cursor still
    // advances, so the stream position stays right for what follows, and the status reports it at
    // the end.
    missing |= zorvc::LumaIntraPredTable_AVS[pIntraModes[k] & 7](b, step, zorvc::lumaBlockEdges(MbEdgeFlags, k)) == 0;
    if (cbp & (1 << k)) residual(cur, b, step, pNumCoeffs[k], QP);
  }
  *ppSrcCoeffs = const_cast<int16_t*>(cur);
  return missing ? StatusIntraNeighbourMissing : StatusOk;
}

ZorStatus zoriReconstructChromaInter_AVS_16s8u_C1R(int16_t** ppSrcCoeffs, uint8_t* pDstCb, uint8_t* pDstCr,
                                                   int32_t step, const int32_t* pNumCoeffs, int32_t cbp,
                                                   int32_t QP) {
  ZORVC_TRY(zorvc::checkNotNull(ppSrcCoeffs, pDstCb, pDstCr));
  ZORVC_TRY(zorvc::checkNotNull(*ppSrcCoeffs));
  ZORVC_TRY(zorvc::checkNotNull(pNumCoeffs));
  if (static_cast<uint32_t>(QP) > 51) return StatusOutOfRange;
  const int16_t* cur = *ppSrcCoeffs;
  // Bits 0 and 1 of cbp are the upper Cb and Cr blocks, bits 2 and 3 the ones eight rows below
  // them.
  uint8_t* const blocks[4] = {pDstCb, pDstCr, offsetRows(pDstCb, 8, step), offsetRows(pDstCr, 8, step)};
  for (int k = 0; k < 4; ++k)
    if (cbp & (1 << k)) residual(cur, blocks[k], step, pNumCoeffs[k], QP);
  *ppSrcCoeffs = const_cast<int16_t*>(cur);
  return StatusOk;
}

ZorStatus zoriReconstructChromaIntra_AVS_16s8u_C1R(int16_t** ppSrcCoeffs, uint8_t* pDstCb, uint8_t* pDstCr,
                                                   int32_t step, int32_t chromaMode, const int32_t* pNumCoeffs,
                                                   int32_t cbp, int32_t QP, int32_t MbEdgeFlags) {
  ZORVC_TRY(zorvc::checkNotNull(ppSrcCoeffs, pDstCb, pDstCr));
  ZORVC_TRY(zorvc::checkNotNull(*ppSrcCoeffs));
  ZORVC_TRY(zorvc::checkNotNull(pNumCoeffs));
  if (static_cast<uint32_t>(QP) > 51) return StatusOutOfRange;
  const int16_t* cur = *ppSrcCoeffs;
  const zorvc::IntraPredictor pred = zorvc::ChromaIntraPredTable_AVS[chromaMode & 3];
  bool missing = false;
  uint8_t* const blocks[2] = {pDstCb, pDstCr};
  for (int k = 0; k < 2; ++k) {
    // Forcing the bottom-left bit makes DC repeat the last left sample when it filters row 7,
    // instead of reading below the block.
    missing |= pred(blocks[k], step, MbEdgeFlags | 0x40) == 0;
    if (cbp & (1 << k)) residual(cur, blocks[k], step, pNumCoeffs[k], QP);
  }
  *ppSrcCoeffs = const_cast<int16_t*>(cur);
  return missing ? StatusIntraNeighbourMissing : StatusOk;
}
