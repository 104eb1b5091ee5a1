// 8-bit 4:2:0 chroma macroblocks: two planes sharing one step (P2R) or one
// plane of interleaved U/V bytes (C2R); inter, intra and split-left intra.
#include "h264/reconstruct/recon_kernels.h"
#include "h264/reconstruct/recon_simd.h"
#include "h264/reconstruct/recon_walkers.h"
#include "h264/residual/dequant_kernels.h"
#include "h264/residual/h264_tables.h"
#include "h264/residual/intra_kernels.h"
#include "zorvc/h264_reconstruct.h"

using namespace zorvc;

namespace {

// Used for a plane with no coded DC block, so that walkTwoPlanes can hand block a readable dc
// pointer in every case.
constexpr int16_t kZeroDc[4] = {0, 0, 0, 0};

// Block b of a plane: 4 * (b % 2) samples across, 4 * (b / 2) rows down;
// `lane` bytes per sample (2 in the interleaved plane).
constexpr ptrdiff_t chromaBlockOffset(int b, int32_t step, int lane) {
  // Block 3 with step 64 and lane 2 lies at 4 * 1 * 2 + 4 * 1 * 64 = 264. Working in ptrdiff_t
  // keeps a large step from overflowing int.
  return ptrdiff_t(4 * (b % 2) * lane) + ptrdiff_t(4 * (b / 2)) * step;
}

// Two-plane walk: each plane's DC block (transformed in place by
// dcTransform(plane, values)), then the U blocks and the V blocks, each
// visited once with block(plane, samples, coefficients, dc, acCoded).
template <class DcTransform, class Block>
void walkTwoPlanes(int16_t** ppCoeff, uint8_t* const planes[2], int32_t step, uint32_t cbp, DcTransform dcTransform,
                   Block block) {
  // The coefficients come as U DC, V DC, four U AC blocks and four V AC blocks, with uncoded
  // blocks left out entirely. c has to step over exactly what the cbp bits announce, 4 values per
  // DC block and 16 per AC block; with everything coded it moves by 4 + 4 + 8 * 16 = 136. A wrong
  // step would misread everything after it.
  int16_t* c = *ppCoeff;
  const int16_t* dc[2];
  for (int p = 0; p < 2; ++p) {
    dc[p] = kZeroDc;
    if (cbpBit(cbp, kCbpUDc + p)) {
      // The transform overwrites the caller's coefficients and dc[p] then points at the results,
      // so the same buffer cannot be walked a second time.
      dcTransform(p, c);
      dc[p] = c;
      c += 4;
    }
  }
  for (int p = 0; p < 2; ++p)
    for (int b = 0; b < 4; ++b) {
      const int32_t ac = cbpBit(cbp, (p ? kCbpVAc : kCbpUAc) + b) ? 1 : 0;
      // block is called even when nothing is coded for it. With ac 0, c already points at a later
      // block's coefficients or past the last one, so block has to go by ac before reading them.
      block(p, planes[p] + chromaBlockOffset(b, step, 1), c, &dc[p][b], ac);
      c += 16 * ac;
    }
  *ppCoeff = c;
}

// Interleaved walk: DCs copied and transformed locally (the caller's buffer
// is not written), all coded AC blocks located, then each 4x4 position of
// both planes handed to position(samples, acU, acV, dcU, dcV), null for an
// uncoded AC block.
template <class DcTransform, class Position>
void walkInterleaved(int16_t** ppCoeff, uint8_t* pUV, int32_t step, uint32_t cbp, DcTransform dcTransform,
                     Position position) {
  const int16_t* c = *ppCoeff;
  int16_t dc[2][4] = {};
  for (int p = 0; p < 2; ++p)
    if (cbpBit(cbp, kCbpUDc + p)) {
      for (int i = 0; i < 4; ++i) dc[p][i] = c[i];
      dcTransform(p, dc[p]);
      c += 4;
    }
  // All U blocks are stored ahead of the V blocks, while position wants both planes of one
  // location together, so the AC pointers are collected before anything is reconstructed.
  const int16_t* ac[2][4] = {};
  for (int p = 0; p < 2; ++p)
    for (int b = 0; b < 4; ++b)
      if (cbpBit(cbp, (p ? kCbpVAc : kCbpUAc) + b)) {
        ac[p][b] = c;
        c += 16;
      }
  // All four locations are visited, including those with null AC and zero DC; skipping them is up
  // to the callback.
  for (int b = 0; b < 4; ++b)
    position(pUV + chromaBlockOffset(b, step, 2), ac[0][b], ac[1][b], dc[0][b], dc[1][b]);
  *ppCoeff = const_cast<int16_t*>(c);
}

// qp is used as an index without a test, so checkQp has to run first.
int32_t flatDcFactor(uint32_t qp) { return FlatDequant4x4Table[qp][0]; }

// Both planes' residual at one interleaved position, neither plane lossless;
// `both` and `one` are the kernels for two and for one AC-coded plane.
template <class Both, class One>
void interleavedPosition(uint8_t* pos, int32_t step, const int16_t* acU, const int16_t* acV, int16_t dcU,
                         int16_t dcV, Both both, One one) {
  // The cases run from two AC blocks through one AC block and two DCs to a single DC; a position
  // with none of these keeps its prediction. When one plane has AC the other may still carry a DC,
  // so the callback behind one has to pass both DCs.
  if (acU && acV)
    both(pos);
  else if (acU || acV)
    one(pos);
  else if (dcU && dcV)
    ownzoriAddDCUV4x4_H264_16s8u_C2R(pos, step, dcU, dcV);
  else if (dcU || dcV)  // DC only: no factor is used
    ownzoriDequantTransformAddUV4x4_H264_16s8u_C2R(nullptr, nullptr, pos, step, 0, dcU, 0, dcV, 0);
}

// A lossless plane at one interleaved position.
void losslessUvPlane(uint8_t* pos, int32_t step, const int16_t* ac, int16_t dc, int plane) {
  if (ac) {
    ownzoriBypassAddUV4x4_H264_16s8u_C2R(ac, pos, step, dc, plane);
  } else if (dc != 0) {
    // Without a transform to spread it, a lone DC changes just the first sample of the block. The
    // limit keeps the ByteClip index within -256..511 and does not alter the result: dc 1000 on
    // sample 10 gives 266, past 255 just as 1010 is.
    const int32_t limited = dc < -256 ? -256 : (dc > 256 ? 256 : dc);
    pos[plane] = ByteClip()[pos[plane] + limited];
  }
}

// Chroma intra prediction of `mode` (tested by the caller) through the
// kernel tables; -117 when the mode needs a missing neighbour.
ZorStatus predictP2(uint8_t* pU, uint8_t* pV, int32_t step, uint32_t mode, uint32_t edge) {
  // mode indexes the table directly, so checkChromaMode has to come first. A non-zero return from
  // the kernel is what signals the missing neighbour.
  return ChromaIntraP2KernelTable[mode](pU, pV, step, edge) ? StatusIntraNeighbourMissing : StatusOk;
}
ZorStatus predictC2(uint8_t* pUV, int32_t step, uint32_t mode, uint32_t edge) {
  return ChromaIntraC2KernelTable[mode](pUV, step, edge) ? StatusIntraNeighbourMissing : StatusOk;
}

// Split-left prediction of both planes (lane 1: two planes; lane 2:
// interleaved, V at the odd bytes).
ZorStatus predictSplitLeft(uint8_t* pU, uint8_t* pV, int32_t step, int lane, uint32_t mode, uint32_t edge,
                           uint32_t lowerLeft) {
  // The split-left exports do not call checkChromaMode, so mode is tested here, before either
  // plane is written, and a refusal is reported as a missing neighbour.
  if (!splitLeftModeOk(mode, edge)) return StatusIntraNeighbourMissing;
  // The flags mark what is missing, so each is inverted. The left column is described in two
  // halves: edge covers the upper one and bit 0 of lowerLeft the lower; the other bits of
  // lowerLeft have no effect.
  const bool top = !(edge & kEdgeTopMissing), upper = !(edge & kEdgeLeftMissing), lower = !(lowerLeft & 1);
  predictChromaSplitLeft(pU, step, lane, 8, mode, top, upper, lower, 128);
  predictChromaSplitLeft(pV, step, lane, 8, mode, top, upper, lower, 128);
  return StatusOk;
}

constexpr ZorStatus checkChromaMode(uint32_t mode) { return mode > 3 ? StatusOutOfRange : StatusOk; }

ZorStatus checkTwoQps(int32_t qpU, int32_t qpV) {
  ZORVC_TRY(checkQp(qpU, 39));
  return checkQp(qpV, 39);
}

}  // namespace

// ---- inter -------------------------------------------------------------------

ZORVC_API ZorStatus zoriReconstructChromaInterMB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                               uint8_t* pSrcDstV, int32_t step, uint32_t cbp,
                                                               int32_t qp) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDstU, pSrcDstV));
  ZORVC_TRY(checkQp(qp, 39));
  // qp is checked ahead of this test, so a bad qp is reported even for a macroblock without chroma
  // residual. With a good qp and no chroma bits, samples and cursor stay as they were.
  if (!(cbp & kCbpChroma)) return StatusOk;
  const uint32_t q = uint32_t(qp);
  uint8_t* const planes[2] = {pSrcDstU, pSrcDstV};
  // One qp serves both planes, so the callbacks ignore the plane number. blk is source and
  // destination at once: the residual is added to the prediction already in the planes.
  walkTwoPlanes(
      ppCoeff, planes, step, cbp,
      [q](int, int16_t* d) { ownzoriInvHadamardDequantChromaDC2x2_H264_16s(d, d, flatDcFactor(q)); },
      [&](int, uint8_t* blk, int16_t* c, const int16_t* dc, int32_t ac) {
        ownzoriDequantTransformAdd4x4_H264_16s8u(blk, c, dc, blk, step, step, q, ac);
      });
  return StatusOk;
}

ZORVC_API ZorStatus zoriReconstructChromaInterMB_H264_16s8u_C2R(int16_t** ppCoeff, uint8_t* pSrcDstUV, int32_t step,
                                                               uint32_t cbp, int32_t qp) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDstUV));
  ZORVC_TRY(checkQp(qp, 39));
  if (step < 1) return StatusBadStep;
  if (!(cbp & kCbpChroma)) return StatusOk;
  const uint32_t q = uint32_t(qp);
  // The flat interleaved kernels inline here, the factor rows loaded once;
  // positions with nothing to add are skipped.
  const int16_t* f = FlatDequant4x4Table[q].data();
  // The 16 factors of a 4x4 block fill two 128-bit vectors, passed to each position of either
  // plane.
  const __m128i f01 = recon_simd::load128(f), f23 = recon_simd::load128(f + 8);
  walkInterleaved(
      ppCoeff, pSrcDstUV, step, cbp,
      [q](int, int16_t* d) { ownzoriInvHadamardDequantChromaDC2x2_H264_16s(d, d, flatDcFactor(q)); },
      [&](uint8_t* pos, const int16_t* acU, const int16_t* acV, int16_t dcU, int16_t dcV) {
        // dcU and dcV are values after the DC transform, so even a coded DC block can leave a
        // position with nothing to add.
        if (acU || acV || dcU || dcV) recon_simd::flatUvPosition(pos, step, acU, dcU, acV, dcV, f01, f23);
      });
  return StatusOk;
}

namespace {

// Per-plane parameters of the scaling-matrix forms.
struct ScaledPlane {
  // Borrowed from the caller, so the matrix must outlive the ScaledPlane.
  const int16_t* levelScale;
  uint32_t qp;
  // Settled per plane from the bypass argument and that plane's own qp, so U and V of one
  // macroblock can differ.
  bool lossless;
  ScaleShifts ac;
  ChromaDcShifts dc;
};

ScaledPlane scaledPlane(const int16_t* levelScale, int32_t qp, uint32_t bypass) {
  const uint32_t q = uint32_t(qp);
  // The braces fill ScaledPlane by position, so this order must follow the field declarations.
  return {levelScale, q, losslessBlock(bypass, q), scaleShifts4x4(q), chromaDcShifts(q)};
}

void scaledDc(const ScaledPlane& s, int16_t* d) {
  // A lossless plane keeps its DCs as they were coded, with neither transform nor scaling.
  // Otherwise the first entry of the scaling matrix serves all four DCs.
  if (!s.lossless) ownzoriInvHadamardScaleChromaDC2x2_H264_16s(d, s.levelScale[0], s.dc.leftShift, s.dc.rightShift);
}

}  // namespace

ZORVC_API ZorStatus zoriReconstructChromaInter4x4MB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                                  uint8_t* pSrcDstV, int32_t step, uint32_t cbp,
                                                                  int32_t qpU, int32_t qpV,
                                                                  const int16_t* pLevelScaleU,
                                                                  const int16_t* pLevelScaleV, uint8_t bypass) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDstU, pSrcDstV, pLevelScaleU, pLevelScaleV));
  ZORVC_TRY(checkTwoQps(qpU, qpV));
  if (!(cbp & kCbpChroma)) return StatusOk;
  const ScaledPlane sp[2] = {scaledPlane(pLevelScaleU, qpU, bypass), scaledPlane(pLevelScaleV, qpV, bypass)};
  uint8_t* const planes[2] = {pSrcDstU, pSrcDstV};
  // Both callbacks choose their parameters by plane number, so a lossless U can sit beside a
  // scaled V. The DC pass and the block pass must agree on lossless, and they do so by reading the
  // same flag; otherwise untransformed DCs would reach the scaling kernel.
  walkTwoPlanes(
      ppCoeff, planes, step, cbp, [&](int p, int16_t* d) { scaledDc(sp[p], d); },
      [&](int p, uint8_t* blk, int16_t* c, const int16_t* dc, int32_t ac) {
        const ScaledPlane& s = sp[p];
        if (s.lossless)
          ownzoriBypassAddDC4x4_H264_16s8u(blk, c, dc, blk, step, step, ac);
        else
          ownzoriScaleTransformAdd4x4_H264_16s8u(blk, c, s.levelScale, dc, blk, step, step, s.ac.bias,
                                                 s.ac.rightShift, s.ac.leftShift, ac);
      });
  return StatusOk;
}

ZORVC_API ZorStatus zoriReconstructChromaInter4x4MB_H264_16s8u_C2R(int16_t** ppCoeff, uint8_t* pSrcDstUV,
                                                                  int32_t step, uint32_t cbp, int32_t qpU,
                                                                  int32_t qpV, const int16_t* pLevelScaleU,
                                                                  const int16_t* pLevelScaleV, int32_t bypass) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDstUV, pLevelScaleU, pLevelScaleV));
  ZORVC_TRY(checkTwoQps(qpU, qpV));
  if (!(cbp & kCbpChroma)) return StatusOk;
  const ScaledPlane sp[2] = {scaledPlane(pLevelScaleU, qpU, uint32_t(bypass)),
                             scaledPlane(pLevelScaleV, qpV, uint32_t(bypass))};
  walkInterleaved(
      ppCoeff, pSrcDstUV, step, cbp, [&](int p, int16_t* d) { scaledDc(sp[p], d); },
      [&](uint8_t* pos, const int16_t* acU, const int16_t* acV, int16_t dcU, int16_t dcV) {
        // Serves positions where a scaled plane is involved but the two-AC kernel does not apply.
        // Null AC with DC 0 means no residual for that plane, which is how the mixed cases below
        // keep the lossless plane out of this call.
        const auto scaled = [&](uint8_t* d, const int16_t* u, int16_t du, const int16_t* v, int16_t dv) {
          ownzoriScaleTransformAddUV4x4_H264_16s8u_C2R(u, v, d, step, sp[0].levelScale, sp[1].levelScale,
                                                       u != nullptr, du, v != nullptr, dv, sp[0].qp, sp[1].qp);
        };
        // Since lossless is a per-plane flag, four combinations arise: both scaled, both lossless,
        // and two mixed ones in which the planes are handled one after the other at the same pos.
        if (!sp[0].lossless && !sp[1].lossless) {
          interleavedPosition(
              pos, step, acU, acV, dcU, dcV,
              [&](uint8_t* d) {
                ownzoriScaleTransformAddUVBoth4x4_H264_16s8u_C2R(acU, acV, d, step, sp[0].levelScale,
                                                                 sp[1].levelScale, dcU, dcV, sp[0].qp, sp[1].qp);
              },
              [&](uint8_t* d) { scaled(d, acU, dcU, acV, dcV); });
        } else if (sp[0].lossless && sp[1].lossless) {
          // The combined kernel is kept for AC in both planes. Otherwise each plane goes alone,
          // and losslessUvPlane does nothing for null AC with zero DC.
          if (acU && acV) {
            ownzoriBypassAddUVBoth4x4_H264_16s8u_C2R(pos, step, acU, acV, dcU, dcV);
          } else {
            losslessUvPlane(pos, step, acU, dcU, 0);
            losslessUvPlane(pos, step, acV, dcV, 1);
          }
        } else if (sp[0].lossless) {
          // U's DC is used up here and given as 0 in the scaled call that follows, or it would be
          // added twice.
          losslessUvPlane(pos, step, acU, dcU, 0);
          scaled(pos, nullptr, 0, acV, dcV);
        } else {
          losslessUvPlane(pos, step, acV, dcV, 1);
          scaled(pos, acU, dcU, nullptr, 0);
        }
      });
  return StatusOk;
}

// ---- intra ---------------------------------------------------------------------

ZORVC_API ZorStatus zoriReconstructChromaIntraMB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                               uint8_t* pSrcDstV, int32_t step, uint32_t mode,
                                                               uint32_t cbp, int32_t qp, uint8_t edgeFlags) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDstU, pSrcDstV));
  ZORVC_TRY(checkQp(qp, 39));
  ZORVC_TRY(checkChromaMode(mode));
  // Prediction overwrites the planes, so the arguments are checked ahead of it. The inter function
  // then adds the residual on top; when cbp has no chroma bits, the prediction is the final
  // result.
  ZORVC_TRY(predictP2(pSrcDstU, pSrcDstV, step, mode, edgeFlags));
  return zoriReconstructChromaInterMB_H264_16s8u_P2R(ppCoeff, pSrcDstU, pSrcDstV, step, cbp, qp);
}

ZORVC_API ZorStatus zoriReconstructChromaIntraMB_H264_16s8u_C2R(int16_t** ppCoeff, uint8_t* pSrcDstUV, int32_t step,
                                                               uint32_t mode, uint32_t cbp, int32_t qp,
                                                               uint32_t edgeFlags) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDstUV));
  ZORVC_TRY(checkQp(qp, 39));
  // The inter function tests step as well, but by then the prediction would already have been
  // written with it.
  if (step < 1) return StatusBadStep;
  ZORVC_TRY(checkChromaMode(mode));
  ZORVC_TRY(predictC2(pSrcDstUV, step, mode, edgeFlags));
  return zoriReconstructChromaInterMB_H264_16s8u_C2R(ppCoeff, pSrcDstUV, step, cbp, qp);
}

ZORVC_API ZorStatus zoriReconstructChromaIntra4x4MB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                                  uint8_t* pSrcDstV, int32_t step, uint32_t mode,
                                                                  uint32_t cbp, int32_t qpU, int32_t qpV,
                                                                  uint8_t edgeFlags, const int16_t* pLevelScaleU,
                                                                  const int16_t* pLevelScaleV, uint8_t bypass) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDstU, pSrcDstV, pLevelScaleU, pLevelScaleV));
  ZORVC_TRY(checkTwoQps(qpU, qpV));
  ZORVC_TRY(checkChromaMode(mode));
  // The pointers and both qps have passed by now, so the inter call repeats checks that cannot
  // fail any more, and a prediction once written gets its residual.
  ZORVC_TRY(predictP2(pSrcDstU, pSrcDstV, step, mode, edgeFlags));
  return zoriReconstructChromaInter4x4MB_H264_16s8u_P2R(ppCoeff, pSrcDstU, pSrcDstV, step, cbp, qpU, qpV,
                                                        pLevelScaleU, pLevelScaleV, bypass);
}

ZORVC_API ZorStatus zoriReconstructChromaIntra4x4MB_H264_16s8u_C2R(int16_t** ppCoeff, uint8_t* pSrcDstUV,
                                                                  int32_t step, uint32_t mode, uint32_t cbp,
                                                                  int32_t qpU, int32_t qpV, uint32_t edgeFlags,
                                                                  const int16_t* pLevelScaleU,
                                                                  const int16_t* pLevelScaleV, int32_t bypass) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDstUV, pLevelScaleU, pLevelScaleV));
  ZORVC_TRY(checkTwoQps(qpU, qpV));
  ZORVC_TRY(checkChromaMode(mode));
  // A missing neighbour ends the call here, before any coefficient is read, so the cursor still
  // points at this macroblock's data.
  ZORVC_TRY(predictC2(pSrcDstUV, step, mode, edgeFlags));
  return zoriReconstructChromaInter4x4MB_H264_16s8u_C2R(ppCoeff, pSrcDstUV, step, cbp, qpU, qpV, pLevelScaleU,
                                                        pLevelScaleV, bypass);
}

// ---- split-left intra ------------------------------------------------------------

ZORVC_API ZorStatus zoriReconstructChromaIntraHalfsMB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                                    uint8_t* pSrcDstV, int32_t step, uint32_t mode,
                                                                    uint32_t cbp, int32_t qp, uint8_t edgeFlags,
                                                                    uint8_t lowerLeftFlags) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDstU, pSrcDstV));
  // The limit is higher than the inter function's 39. With qp 45 the planes are predicted and then
  // the inter call returns the qp error, even when cbp has no chroma bits, and the cursor does not
  // move.
  ZORVC_TRY(checkQp(qp, 51));
  ZORVC_TRY(predictSplitLeft(pSrcDstU, pSrcDstV, step, 1, mode, edgeFlags, lowerLeftFlags));
  // qp 40..51 fails here, after the prediction has been written.
  return zoriReconstructChromaInterMB_H264_16s8u_P2R(ppCoeff, pSrcDstU, pSrcDstV, step, cbp, qp);
}

// Forwards everything unchanged, so the treatment of qp 40..51 is the same as in the Halfs
// function.
ZORVC_API ZorStatus zoriReconstructChromaIntraHalvesMB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                                     uint8_t* pSrcDstV, int32_t step, uint32_t mode,
                                                                     uint32_t cbp, int32_t qp, uint8_t edgeFlags,
                                                                     uint8_t lowerLeftFlags) {
  return zoriReconstructChromaIntraHalfsMB_H264_16s8u_P2R(ppCoeff, pSrcDstU, pSrcDstV, step, mode, cbp, qp, edgeFlags,
                                                          lowerLeftFlags);
}

ZORVC_API ZorStatus zoriReconstructChromaIntraHalvesMB_H264_16s8u_C2R(int16_t** ppCoeff, uint8_t* pSrcDstUV,
                                                                     int32_t step, uint32_t mode, uint32_t cbp,
                                                                     int32_t qp, uint32_t edgeFlags,
                                                                     uint32_t lowerLeftFlags) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDstUV));
  ZORVC_TRY(checkQp(qp, 51));
  if (step < 1) return StatusBadStep;
  // V starts one byte after U, and lane 2 makes each prediction step over the other plane's bytes,
  // so the two-plane routine serves this layout too.
  ZORVC_TRY(predictSplitLeft(pSrcDstUV, pSrcDstUV + 1, step, 2, mode, edgeFlags, lowerLeftFlags));
  // qp 40..51 fails here, after the prediction has been written.
  return zoriReconstructChromaInterMB_H264_16s8u_C2R(ppCoeff, pSrcDstUV, step, cbp, qp);
}

ZORVC_API ZorStatus zoriReconstructChromaIntraHalfs4x4MB_H264_16s8u_P2R(
    int16_t** ppCoeff, uint8_t* pSrcDstU, uint8_t* pSrcDstV, int32_t step, uint32_t mode, uint32_t cbp, int32_t qpU,
    int32_t qpV, uint8_t edgeFlags, uint8_t lowerLeftFlags, const int16_t* pLevelScaleU,
    const int16_t* pLevelScaleV, uint8_t bypass) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDstU, pSrcDstV, pLevelScaleU, pLevelScaleV));
  // Both qps are held to 39 from the start, so unlike the single-qp form this one has no check
  // left to fail once the prediction is written.
  ZORVC_TRY(checkTwoQps(qpU, qpV));
  ZORVC_TRY(predictSplitLeft(pSrcDstU, pSrcDstV, step, 1, mode, edgeFlags, lowerLeftFlags));
  return zoriReconstructChromaInter4x4MB_H264_16s8u_P2R(ppCoeff, pSrcDstU, pSrcDstV, step, cbp, qpU, qpV,
                                                        pLevelScaleU, pLevelScaleV, bypass);
}

ZORVC_API ZorStatus zoriReconstructChromaIntraHalves4x4MB_H264_16s8u_P2R(
    int16_t** ppCoeff, uint8_t* pSrcDstU, uint8_t* pSrcDstV, int32_t step, uint32_t mode, uint32_t cbp, int32_t qpU,
    int32_t qpV, uint8_t edgeFlags, uint8_t lowerLeftFlags, const int16_t* pLevelScaleU,
    const int16_t* pLevelScaleV, uint8_t bypass) {
  // A second name for the same operation; a change to the Halfs function takes effect here too.
  return zoriReconstructChromaIntraHalfs4x4MB_H264_16s8u_P2R(ppCoeff, pSrcDstU, pSrcDstV, step, mode, cbp, qpU, qpV,
                                                             edgeFlags, lowerLeftFlags, pLevelScaleU, pLevelScaleV,
                                                             bypass);
}
