// 8-bit luma intra 4x4 and 16x16 macroblocks: prediction written in place,
// then the residual added (block by block for Intra4x4).
#include "h264/reconstruct/recon_kernels.h"
#include "h264/reconstruct/recon_simd.h"
#include "h264/reconstruct/recon_walkers.h"
#include "h264/residual/h264_tables.h"
#include "h264/residual/intra_kernels.h"
#include "zorvc/h264_reconstruct.h"

using namespace zorvc;

namespace {

// Rebuilds luma intra macroblocks by predicting from neighbouring samples and adding the residual
// to the same buffer. The 4x4 entry points give walkIntra4x4 a prediction callback and a residual
// callback, because a block may predict from samples that an earlier block has just finished. The
// 16x16 entry points predict the whole macroblock first, then undo the transform of the separate
// DC block if it is coded, and walk pairs of blocks that each combine their own DC with optional
// AC coefficients. Both kinds take the neighbour information from the low 8 bits of edgeFlags.
int32_t predict4x4(uint32_t mode, uint8_t* blk, int32_t step, uint32_t avail) {
  return Intra4x4KernelTable[mode](blk, step, avail);
}

// Scaling-matrix Intra4x4 residual of one block (lossless: the coefficients
// as they are).
struct ScaledIntra4x4 {
  // Borrowed from the caller and read only in the scaled case; the lossless case leaves it unused.
  const int16_t* levelScale;
  bool lossless;
  ScaleShifts s;
  // The coefficients are not const here because the scaling kernel uses them as its work area and
  // leaves the residual in them.
  void operator()(uint8_t* blk, int32_t step, int16_t* c) const {
    // The bypass kernel takes coefficient 0 from its DC argument and would use 0 for a null
    // pointer. Passing c twice therefore keeps the block's own first coefficient.
    if (lossless)
      ownzoriBypassAddDC4x4_H264_16s8u(blk, c, c, blk, step, step, 1);
    else
      ownzoriScaleTransformAdd4x4_H264_16s8u(blk, c, levelScale, nullptr, blk, step, step, s.bias, s.rightShift,
                                             s.leftShift, 1);
  }
};

// Shared by the full and the half macroblock forms, which differ only in firstBit and count: 1 and
// 16 for the full form, 0 and 8 for the half. The cbp layout of the caller must match that choice.
ZorStatus intra4x4Scaled(int16_t** ppCoeff, uint8_t* pSrcDst, int32_t step, const int32_t* pModes, uint32_t cbp,
                         int32_t qp, uint32_t edgeFlags, const int16_t* pLevelScale, uint8_t bypass, int firstBit,
                         int count) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDst, pModes, pLevelScale));
  ZORVC_TRY(checkQp(qp, 51));
  const ScaledIntra4x4 res{pLevelScale, losslessBlock(bypass, uint32_t(qp)), scaleShifts4x4(uint32_t(qp))};
  return walkIntra4x4(
      ppCoeff, pSrcDst, step, pModes, cbp, firstBit, count, edgeFlags & 0xFF,
      [step](uint32_t m, uint8_t* b, uint32_t a) { return predict4x4(m, b, step, a); },
      [&](uint8_t* b, int16_t* c) { res(b, step, c); });
}

// Intra16x16 prediction; -117 when the mode needs a missing neighbour, -11
// for a mode above 3. Nothing is written on failure.
ZorStatus predict16x16(uint8_t* p, int32_t step, int32_t mode, uint32_t edge) {
  // The cast sends negative modes to the default case as well: -1 becomes 4294967295, which is
  // above 3.
  switch (uint32_t(mode)) {
    case 0:
      if (edge & kEdgeTopMissing) return StatusIntraNeighbourMissing;
      ownzoriPredictIntraVertical16x16_H264_8u_C1IR(p, step);
      return StatusOk;
    case 1:
      if (edge & kEdgeLeftMissing) return StatusIntraNeighbourMissing;
      ownzoriPredictIntraHorizontal16x16_H264_8u_C1IR(p, step);
      return StatusOk;
    case 2:
      // DC is the one mode that accepts missing neighbours; the kernel is told which sides are
      // absent instead of the call failing.
      ownzoriPredictIntraDC16x16_H264_8u_C1IR(p, step, (edge & kEdgeTopMissing) != 0, (edge & kEdgeLeftMissing) != 0);
      return StatusOk;
    case 3:
      // Plane prediction also reads the corner sample, so all three neighbours must be present.
      if (edge & (kEdgeTopMissing | kEdgeLeftMissing | kEdgeTopLeftMissing)) return StatusIntraNeighbourMissing;
      ownzoriPredictIntraPlane16x16_H264_8u_C1IR(p, step);
      return StatusOk;
    default: return StatusOutOfRange;
  }
}

}  // namespace

ZORVC_API ZorStatus zoriReconstructLumaIntraMB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst, int32_t step,
                                                             const int32_t* pModes, uint32_t cbp, int32_t qp,
                                                             uint32_t edgeFlags) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDst, pModes));
  ZORVC_TRY(checkQp(qp, 51));
  const int16_t* f = FlatDequant4x4Table[uint32_t(qp)].data();
  const __m128i f01 = recon_simd::load128(f), f23 = recon_simd::load128(f + 8);
  // Block bits start at bit 1 of cbp here, while the half form below starts at bit 0.
  return walkIntra4x4(
      ppCoeff, pSrcDst, step, pModes, cbp, 1, 16, edgeFlags & 0xFF,
      [step](uint32_t m, uint8_t* b, uint32_t a) { return predict4x4(m, b, step, a); },
      [&](uint8_t* b, const int16_t* c) { recon_simd::flatSingleInPlace(b, step, c, f01, f23); });
}

ZORVC_API ZorStatus zoriReconstructLumaIntra4x4MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst, int32_t step,
                                                                const int32_t* pModes, uint32_t cbp, int32_t qp,
                                                                uint32_t edgeFlags, const int16_t* pLevelScale,
                                                                uint8_t bypass) {
  return intra4x4Scaled(ppCoeff, pSrcDst, step, pModes, cbp, qp, edgeFlags, pLevelScale, bypass, 1, 16);
}

ZORVC_API ZorStatus zoriReconstructLumaIntraHalf4x4MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                    int32_t step, const int32_t* pModes,
                                                                    uint32_t cbp, int32_t qp, uint32_t edgeFlags,
                                                                    const int16_t* pLevelScale, uint8_t bypass) {
  return intra4x4Scaled(ppCoeff, pSrcDst, step, pModes, cbp, qp, edgeFlags, pLevelScale, bypass, 0, 8);
}

ZORVC_API ZorStatus zoriReconstructLumaIntraHalfMB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                 int32_t step, const int32_t* pModes, uint32_t cbp,
                                                                 int32_t qp, uint32_t edgeFlags) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDst, pModes));
  // A zero or negative step is refused before qp is looked at, so a call with both wrong reports
  // the step.
  if (step < 1) return StatusBadStep;
  ZORVC_TRY(checkQp(qp, 51));
  int16_t factors[17];  // the rounding constant, then the factor row
  // This 32 rounds the final shift by 6 to nearest: a sum of 31 gives (31 + 32) >> 6 = 0, and 32
  // gives 64 >> 6 = 1.
  factors[0] = 32;
  for (int i = 0; i < 16; ++i) factors[1 + i] = FlatDequant4x4Table[uint32_t(qp)][i];
  return walkIntra4x4(
      ppCoeff, pSrcDst, step, pModes, cbp, 0, 8, edgeFlags & 0xFF,
      [step](uint32_t m, uint8_t* b, uint32_t a) { return predict4x4(m, b, step, a); },
      [&](uint8_t* b, const int16_t* c) { ownzoriMulTransformAdd4x4_H264_16s8u(c, b, factors, step); });
}

ZORVC_API ZorStatus zoriReconstructLumaIntra16x16MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                  int32_t step, int32_t mode, uint32_t cbp,
                                                                  int32_t qp, uint32_t edgeFlags) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDst));
  ZORVC_TRY(checkQp(qp, 51));
  // Prediction comes before the cbp test because a macroblock without residual still needs its
  // samples written. If it fails, the cursor has not moved.
  ZORVC_TRY(predict16x16(pSrcDst, step, mode, edgeFlags & 0xFF));
  if (!(cbp & kCbpLumaI16)) return StatusOk;
  const uint32_t q = uint32_t(qp);
  int16_t* c = *ppCoeff;
  // Stands in for the DC block when bit 0 of cbp is clear: each block then gets DC 0 and no
  // coefficients are consumed for it.
  int16_t zeroDc[16] = {};
  const int16_t* dc = zeroDc;
  // The DC block comes first in the buffer and is transformed in place, so dc points into the
  // caller's coefficients and must stay intact until the walk ends. The AC blocks follow 16
  // entries later.
  if (cbpBit(cbp, 0)) {
    ownzoriInvHadamardDequantLumaDC4x4_H264_16s(c, LumaDCScaleTable[q], lumaDcFlatShift(q));
    dc = c;
    c += 16;
  }
  const int16_t* f = FlatDequant4x4Table[q].data();
  const __m128i f01 = recon_simd::load128(f), f23 = recon_simd::load128(f + 8);
  walkPairs4x4(c, pSrcDst, step, cbp, [&](uint8_t* p, int k, bool left, bool right, const int16_t* co) {
    // The DCs lie in raster order while k counts in another order, hence the table. The right
    // block's DC is the next entry, since both blocks share a row.
    const int16_t* d = dc + Block4x4LayoutTable[k].raster;  // the pair's two DCs
    // Pairs without AC still go through the kernel, as their DCs may be nonzero. The right block's
    // data starts at co + 16 if the left is coded, otherwise at co.
    recon_simd::flatI16Pair(p, step, left ? co : nullptr, right ? co + 16 * left : nullptr, d, f01, f23);
    return 16 * (int(left) + int(right));
  });
  *ppCoeff = c;
  return StatusOk;
}

ZORVC_API ZorStatus zoriReconstructLumaIntra_16x16MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                   int32_t step, int32_t mode, uint32_t cbp,
                                                                   int32_t qp, uint32_t edgeFlags,
                                                                   const int16_t* pLevelScale, uint8_t bypass) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDst, pLevelScale));
  ZORVC_TRY(checkQp(qp, 51));
  ZORVC_TRY(predict16x16(pSrcDst, step, mode, edgeFlags & 0xFF));
  if (!(cbp & kCbpLumaI16)) return StatusOk;
  const uint32_t q = uint32_t(qp);
  const bool lossless = losslessBlock(bypass, q);
  int16_t* c = *ppCoeff;
  int16_t zeroDc[16] = {};
  const int16_t* dc = zeroDc;
  if (cbpBit(cbp, 0)) {
    // In lossless mode the DC values are used exactly as they arrive, with neither Hadamard nor
    // scaling.
    if (!lossless) {
      // The DC block takes the 8x8 shifts, unlike the AC blocks below, which take the 4x4 ones.
      // The first level scale entry serves all 16 DCs.
      const ScaleShifts d = scaleShifts8x8(q);
      ownzoriInvHadamardScaleLumaDC4x4_H264_16s(c, pLevelScale[0], d.bias, d.rightShift, d.leftShift);
    }
    dc = c;
    c += 16;
  }
  const ScaleShifts s = scaleShifts4x4(q);
  // With coded 0 only the DC counts. In lossless mode that changes just the top-left sample, while
  // the scaled transform spreads it over the block.
  const auto single = [&](uint8_t* blk, int16_t* co, const int16_t* d, int32_t coded) {
    if (lossless)
      ownzoriBypassAddDC4x4_H264_16s8u(blk, co, d, blk, step, step, coded);
    else
      ownzoriScaleTransformAdd4x4_H264_16s8u(blk, co, pLevelScale, d, blk, step, step, s.bias, s.rightShift,
                                             s.leftShift, coded);
  };
  // Blocks in decoding order, two AC-coded neighbours in one pass (the
  // same results as block by block).
  walkPairs4x4(c, pSrcDst, step, cbp, [&](uint8_t* p, int k, bool left, bool right, int16_t* co) {
    const int16_t* d = dc + Block4x4LayoutTable[k].raster;
    if (left && right && !lossless) {
      recon_simd::scalePairInPlace(p, step, co, pLevelScale, s, d);
      return 32;
    }
    // If only the right block is coded, co already points at its coefficients. The zero flag in
    // the first call keeps them from being treated as the left block's and overwritten.
    single(p, co, d, left);
    single(p + 4, co + 16 * left, d + 1, right);
    return 16 * (int(left) + int(right));
  });
  *ppCoeff = c;
  return StatusOk;
}
