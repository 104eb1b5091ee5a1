// High-bit-depth luma macroblocks: inter (4x4 and 8x8 transforms) and intra
// 4x4, 8x8 and 16x16, with their 16x8 half forms, through the plane record.
#include "h264/reconstruct/high_forms.h"
#include "h264/reconstruct/high_frame.h"
#include "h264/reconstruct/high_kernels.h"
#include "h264/reconstruct/recon_walkers.h"
#include "h264/residual/intra_kernels.h"

using namespace zorvc;

namespace {

using LumaPlane = HighPlane<uint16_t, int32_t>;

// Inter-style 4x4 block: lossless add, or scale, transform (residual kept), add.
template <class K>
struct Residual4x4 {
  // Held by reference, so the plane record must outlive the walk that calls this block functor.
  const LumaPlane& pl;
  ScaleShifts s;
  int32_t maxVal;
  void operator()(uint16_t* b, int32_t* c) const {
    // In lossless mode c already is the residual: neither scaling nor transform runs.
    if (pl.lossless)
      highAddBlock(b, pl.step, 4, c, maxVal);
    else
      K::add4x4(b, pl.step, c, pl.levelScale, nullptr, s, maxVal);
  }
};

// 8x8 block; a block whose levels 1..63 are zero gets its DC residual alone
// (the scaled levels stay in the buffer then).
template <class K>
struct Residual8x8 {
  const LumaPlane& pl;
  ScaleShifts s;
  int32_t maxVal;
  // Set for intra blocks only. With it off, a block with a lone DC takes the full transform and
  // its buffer ends as residual, not as scaled levels.
  bool dcShortcut;
  void operator()(uint16_t* b, int32_t* c) const {
    if (pl.lossless) return highAddBlock(b, pl.step, 8, c, maxVal);
    if (dcShortcut) {
      bool ac = false;
      // The DC itself is not tested, so a block of 64 zero levels takes the short path too.
      for (int i = 1; i < 64; ++i) ac |= c[i] != 0;
      if (!ac) {
        // Only c[0] reaches the picture, but all 64 entries are scaled so that the buffer is left
        // in the same state throughout.
        for (int i = 0; i < 64; ++i) c[i] = highScale(c[i], pl.levelScale[i], s);
        return highAddConst(b, pl.step, 8, 8, highDcResidual(c[0]), maxVal);
      }
    }
    K::add8x8(b, pl.step, c, pl.levelScale, s, maxVal);
  }
};

}  // namespace

template <class K>
ZorStatus zorvc::lumaIntra4x4High(const H264HighReconstructPlaneArgs* pArgs, const int32_t* pModes, int32_t edgeFlags,
                   bool half) {
  // Comes first because the lines below dereference pArgs; a failed check returns before any
  // sample is written.
  ZORVC_TRY(checkHighLuma(pArgs, pModes));
  const LumaPlane pl = unpackPlane<uint16_t, int32_t>(*pArgs);
  const HighDepth dep = highDepth(pArgs->bitDepth);
  const ScaleShifts s = highShifts4x4(pl.qp);
  const auto predict = [&](uint32_t m, uint16_t* b, uint32_t a) {
    return predictIntra4x4(b, pl.step, m, a, dep.half);
  };
  // The two forms leave different data in the coefficient buffer: the half form keeps the
  // residual, the whole form the scaled levels. They cannot share one block functor.
  if (half)
    return walkIntra4x4(pl.ppCoeff, pl.p, pl.step, pModes, pl.cbp, 0, 8, uint32_t(edgeFlags), predict,
                        Residual4x4<K>{pl, s, dep.maxVal});
  // The whole-macroblock form keeps the scaled levels, not the residual.
  return walkIntra4x4(pl.ppCoeff, pl.p, pl.step, pModes, pl.cbp, 1, 16, uint32_t(edgeFlags), predict,
                      [&](uint16_t* b, int32_t* c) {
                        if (pl.lossless)
                          highAddBlock(b, pl.step, 4, c, dep.maxVal);
                        else
                          K::keep4x4(b, pl.step, c, pl.levelScale, s, dep.maxVal);
                      });
}

// count is the number of 8x8 blocks to walk, 4 for a macroblock and 2 for its half form. Blocks
// without coded levels are predicted without the full record being unpacked.
template <class K>
ZorStatus zorvc::lumaIntra8x8High(const H264HighReconstructPlaneArgs* pArgs, const int32_t* pModes,
                                  int32_t edgeFlags, int count) {
  ZORVC_TRY(checkHighLuma(pArgs, pModes));
  // The prediction needs five fields, each read on its own: the record is
  // usually stored just before the call, and a wider copy would wait for
  // its stores. The rest is unpacked by the coded blocks only.
  int32_t** const ppCoeff = static_cast<int32_t**>(pArgs->ppCoeff);
  uint16_t* const p = static_cast<uint16_t*>(pArgs->pSrcDst);
  const int32_t step = pArgs->step;
  const uint32_t cbp = pArgs->cbp;
  const int32_t bitDepth = pArgs->bitDepth;
  return walkIntra8x8(ppCoeff, p, step, pModes, cbp, count, uint32_t(edgeFlags), highDepth(bitDepth).half,
                      [pArgs, bitDepth](uint16_t* b, int32_t* c) {
                        // Unpacked again for each coded block, so the record must not change its
                        // step, qp or scales during the walk. The block's levels come in through
                        // c, not through the record's pointer. The functor refers to this local
                        // and is used up within the same statement.
                        const LumaPlane pl = unpackPlane<uint16_t, int32_t>(*pArgs);
                        Residual8x8<K>{pl, highShifts8x8(pl.qp), highDepth(bitDepth).maxVal, true}(b, c);
                      });
}

namespace {

// Inverse Hadamard of the Intra16x16 DC block (exact, wrapping at 32 bits),
// then the scaling of each value with the table's first entry.
void hadamardScaleDc(int32_t* c, int32_t ls0, const ScaleShifts& s) {
  // All four inputs are read before the first store, so the pass works in place with stride st.
  // Inputs 1, 2, 3, 4 give 10, -4, 0, -2.
  const auto pass = [](int32_t* v, int st) {
    const int32_t a = v[0], b = v[st], d = v[2 * st], e = v[3 * st];
    v[0] = addw32(addw32(a, b), addw32(d, e));
    v[st] = subw32(addw32(a, b), addw32(d, e));
    v[2 * st] = addw32(subw32(a, b), subw32(e, d));
    v[3 * st] = subw32(subw32(a, b), subw32(e, d));
  };
  // Rows, then columns, with no rounding between them; a lone c[0] = 5 spreads to all 16 entries.
  // Scaling comes last so that its rounding happens once per value.
  for (int r = 0; r < 4; ++r) pass(c + 4 * r, 1);
  for (int k = 0; k < 4; ++k) pass(c + k, 4);
  for (int i = 0; i < 16; ++i) c[i] = highScale(c[i], ls0, s);
}

// Intra16x16 mode test and prediction; nothing written on failure.
ZorStatus predict16x16(uint16_t* p, int32_t step, int32_t mode, uint32_t edge, const HighDepth& dep) {
  // The edge flags mark missing neighbours, hence the negation.
  const bool top = !(edge & kEdgeTopMissing), left = !(edge & kEdgeLeftMissing),
             topLeft = !(edge & kEdgeTopLeftMissing);
  // The cast sends negative modes to the default case: -1 becomes 4294967295 and is rejected as
  // out of range. Mode 2 is accepted with any neighbours missing.
  switch (uint32_t(mode)) {
    case 0:
      if (!top) return StatusIntraNeighbourMissing;
      break;
    case 1:
      if (!left) return StatusIntraNeighbourMissing;
      break;
    case 2: break;
    case 3:
      if (!top || !left || !topLeft) return StatusIntraNeighbourMissing;
      break;
    default: return StatusOutOfRange;
  }
  // The top-left flag is not passed on: only mode 3 needs that sample, and it has been tested
  // above.
  predictIntra16x16(p, step, uint32_t(mode), !top, !left, dep.half, dep.maxVal);
  return StatusOk;
}

}  // namespace

template <class K>
ZorStatus zorvc::lumaInter4x4High(const H264HighReconstructPlaneArgs* pArgs) {
  ZORVC_TRY(checkHighLuma(pArgs));
  const LumaPlane pl = unpackPlane<uint16_t, int32_t>(*pArgs);
  // With no coded luma block the picture and the caller's coefficient pointer stay as they are.
  if (!(pl.cbp & kCbpLuma4x4)) return StatusOk;
  int32_t* c = *pl.ppCoeff;
  // c is a local cursor; the caller's pointer is updated only after the walk, so that the next
  // call goes on from there.
  walkCoded4x4(c, pl.p, pl.step, pl.cbp, 1, 16,
               Residual4x4<K>{pl, highShifts4x4(pl.qp), highDepth(pArgs->bitDepth).maxVal});
  *pl.ppCoeff = c;
  return StatusOk;
}

template <class K>
ZorStatus zorvc::lumaInter8x8High(const H264HighReconstructPlaneArgs* pArgs) {
  ZORVC_TRY(checkHighLuma(pArgs));
  const LumaPlane pl = unpackPlane<uint16_t, int32_t>(*pArgs);
  if (!(pl.cbp & kCbpLuma8x8)) return StatusOk;
  int32_t* c = *pl.ppCoeff;
  // The false turns the DC shortcut off, so each coded block that is not lossless runs the full
  // 8x8 transform.
  walkCoded8x8(c, pl.p, pl.step, pl.cbp, 4,
               Residual8x8<K>{pl, highShifts8x8(pl.qp), highDepth(pArgs->bitDepth).maxVal, false});
  *pl.ppCoeff = c;
  return StatusOk;
}

// Predicts the whole macroblock first, then adds residuals block by block. The buffer holds the DC
// block, if coded, followed by 16 entries for each coded 4x4 block.
template <class K>
ZorStatus zorvc::lumaIntra16x16High(const H264HighReconstructPlaneArgs* pArgs, int32_t mode, int32_t edgeFlags) {
  ZORVC_TRY(checkHighLuma(pArgs));
  const LumaPlane pl = unpackPlane<uint16_t, int32_t>(*pArgs);
  const HighDepth dep = highDepth(pArgs->bitDepth);
  // A bad mode or a missing neighbour returns here, before the picture or the coefficient pointer
  // changes.
  ZORVC_TRY(predict16x16(pl.p, pl.step, mode, uint32_t(edgeFlags), dep));
  if (!(pl.cbp & kCbpLumaI16)) return StatusOk;
  int32_t* c = *pl.ppCoeff;
  // Stands in for an uncoded DC block, so that the loop below can read dc without a test.
  static constexpr int32_t kZeroDc[16] = {};
  const int32_t* dc = kZeroDc;
  // The DC values are transformed in place and stay readable through dc, because c moves past them
  // before the block loop writes anything.
  if (cbpBit(pl.cbp, 0)) {
    // The Intra16x16 DC takes the shifts of the 8x8 scaling, not those of the 4x4 levels used
    // further down. Lossless DC values are left untouched.
    if (!pl.lossless) hadamardScaleDc(c, pl.levelScale[0], highShifts8x8(pl.qp));
    dc = c;
    c += 16;
  }
  const ScaleShifts s = highShifts4x4(pl.qp);
  // k follows the coding order of the blocks while dc is in raster order, so the DC must be looked
  // up with b.raster. In H.264 order k = 2 is the block at (0, 4), with raster index 4.
  for (int k = 0; k < 16; ++k) {
    const Block4x4Layout& b = Block4x4LayoutTable[k];
    uint16_t* blk = pl.p + blockOffset(b.x, b.y, pl.step);
    const int32_t d = dc[b.raster];
    // Bit 0 belongs to the DC block, so block k has bit 1 + k.
    if (cbpBit(pl.cbp, 1 + k)) {
      if (pl.lossless) {
        // The lossless add reads its residual straight from c, so the separately coded DC has to
        // be put in its place first.
        c[0] = d;
        highAddBlock(blk, pl.step, 4, c, dep.maxVal);
      } else {
        // The address of d is passed even when d is 0: the DC never comes from c[0] here.
        K::add4x4(blk, pl.step, c, pl.levelScale, &d, s, dep.maxVal);
      }
      // Only coded blocks take up buffer space. With the DC block and two 4x4 blocks coded, the
      // pointer ends 48 entries further on.
      c += 16;
    } else if (d != 0) {
      // Without a transform the DC is the residual of the top-left sample alone; otherwise it
      // spreads evenly over the 16 samples.
      if (pl.lossless)
        blk[0] = highAdd(blk[0], d, dep.maxVal);
      else
        highAddConst(blk, pl.step, 4, 4, highDcResidual(d), dep.maxVal);
    }
  }
  *pl.ppCoeff = c;
  return StatusOk;
}

namespace zorvc {
// The template bodies live in this file, so other files can link only to the instances listed
// here. A new walk, or a changed signature, needs its line in this list.
#define ZORVC_HIGH_LUMA_INSTANCES(K)                                                                         \
  template ZorStatus lumaInter4x4High<K>(const H264HighReconstructPlaneArgs*);                                \
  template ZorStatus lumaInter8x8High<K>(const H264HighReconstructPlaneArgs*);                                \
  template ZorStatus lumaIntra16x16High<K>(const H264HighReconstructPlaneArgs*, int32_t, int32_t);             \
  template ZorStatus lumaIntra4x4High<K>(const H264HighReconstructPlaneArgs*, const int32_t*, int32_t, bool);  \
  template ZorStatus lumaIntra8x8High<K>(const H264HighReconstructPlaneArgs*, const int32_t*, int32_t, int);
// The vector set serves the exports below; the plain set gives the same walks over the other
// kernels.
ZORVC_HIGH_LUMA_INSTANCES(HighVectorKernels)
ZORVC_HIGH_LUMA_INSTANCES(HighPlainKernels)
#undef ZORVC_HIGH_LUMA_INSTANCES
}  // namespace zorvc

ZORVC_API ZorStatus zoriReconstructLumaInter4x4_H264High_32s16u_IP1R(const H264HighReconstructPlaneArgs* pArgs) {
  return lumaInter4x4High<HighVectorKernels>(pArgs);
}

ZORVC_API ZorStatus zoriReconstructLumaInter8x8_H264High_32s16u_IP1R(const H264HighReconstructPlaneArgs* pArgs) {
  return lumaInter8x8High<HighVectorKernels>(pArgs);
}

ZORVC_API ZorStatus zoriReconstructLumaIntra16x16_H264High_32s16u_IP1R(const H264HighReconstructPlaneArgs* pArgs,
                                                                      int32_t mode, int32_t edgeFlags) {
  return lumaIntra16x16High<HighVectorKernels>(pArgs, mode, edgeFlags);
}

ZORVC_API ZorStatus zoriReconstructLumaIntra4x4_H264High_32s16u_IP1R(const H264HighReconstructPlaneArgs* pArgs,
                                                                    const int32_t* pModes, int32_t edgeFlags) {
  return lumaIntra4x4High<HighVectorKernels>(pArgs, pModes, edgeFlags, false);
}

// Stops after the half macroblock and, unlike the whole form above, leaves residuals in the
// buffer.
ZORVC_API ZorStatus zoriReconstructLumaIntraHalf4x4_H264High_32s16u_IP1R(const H264HighReconstructPlaneArgs* pArgs,
                                                                        const int32_t* pModes, int32_t edgeFlags) {
  return lumaIntra4x4High<HighVectorKernels>(pArgs, pModes, edgeFlags, true);
}

ZORVC_API ZorStatus zoriReconstructLumaIntra8x8_H264High_32s16u_IP1R(const H264HighReconstructPlaneArgs* pArgs,
                                                                    const int32_t* pModes, int32_t edgeFlags) {
  return lumaIntra8x8High<HighVectorKernels>(pArgs, pModes, edgeFlags, 4);
}

// Differs from the whole form only in the block count, 2 instead of 4.
ZORVC_API ZorStatus zoriReconstructLumaIntraHalf8x8_H264High_32s16u_IP1R(const H264HighReconstructPlaneArgs* pArgs,
                                                                        const int32_t* pModes, int32_t edgeFlags) {
  return lumaIntra8x8High<HighVectorKernels>(pArgs, pModes, edgeFlags, 2);
}
