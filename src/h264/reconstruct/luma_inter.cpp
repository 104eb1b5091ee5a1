// 8-bit luma inter macroblocks: the residual of the coded blocks is added in
// place to the caller's prediction.
#include "h264/reconstruct/recon_kernels.h"
#include "h264/reconstruct/recon_simd.h"
#include "h264/residual/h264_tables.h"
#include "h264/reconstruct/recon_walkers.h"
#include "zorvc/h264_reconstruct.h"

using namespace zorvc;

// Adds the inter residual to luma samples that already hold the prediction, so a block without
// coefficients needs no work. The three entry points share one path: check the arguments, return
// early if cbp has no luma bit of their kind, fix the scaling for the macroblock's qp, then walk
// the coded blocks with a local copy of the coefficient cursor. The caller's cursor is stored back
// only after the walk, so a failed check leaves both cursor and samples as they were.
ZORVC_API ZorStatus zoriReconstructLumaInterMB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst, int32_t step,
                                                             uint32_t cbp, int32_t qp) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDst));
  ZORVC_TRY(checkQp(qp, 51));
  if (!(cbp & kCbpLuma4x4)) return StatusOk;
  // The flat pair kernels inline here, the factor rows loaded once.
  const int16_t* f = FlatDequant4x4Table[uint32_t(qp)].data();
  const __m128i f01 = recon_simd::load128(f), f23 = recon_simd::load128(f + 8);
  int16_t* c = *ppCoeff;
  // The lambda returns how many coefficients the pair used, 16 per coded block, so the next pair
  // starts at its own data: 32 for two blocks, 0 for none.
  walkPairs4x4(c, pSrcDst, step, cbp, [&](uint8_t* p, int, bool left, bool right, const int16_t* k) {
    if (left && right) {
      recon_simd::flatPairInPlace(p, step, k, f01, f23);
      return 32;
    }
    // With one block coded, its coefficients start at k on either side, because an uncoded left
    // block has none in the buffer. Only the destination moves, by 4 samples for the right block.
    if (left || right) {
      recon_simd::flatSingleInPlace(right ? p + 4 : p, step, k, f01, f23);
      return 16;
    }
    return 0;
  });
  *ppCoeff = c;
  return StatusOk;
}

ZORVC_API ZorStatus zoriReconstructLumaInter4x4MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst, int32_t step,
                                                                uint32_t cbp, int32_t qp, const int16_t* pLevelScale,
                                                                uint8_t bypass) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDst, pLevelScale));
  ZORVC_TRY(checkQp(qp, 51));
  if (!(cbp & kCbpLuma4x4)) return StatusOk;
  const bool lossless = losslessBlock(bypass, uint32_t(qp));
  const ScaleShifts s = scaleShifts4x4(uint32_t(qp));
  int16_t* c = *ppCoeff;
  if (lossless) {
    walkCoded4x4(c, pSrcDst, step, cbp, 1, 16,
                 [&](uint8_t* b, const int16_t* k) { ownzoriBypassAdd4x4_H264_16s8u(b, step, b, step, k); });
  } else {  // pairs of coded neighbours in one pass, the same results as block by block
    // The null DC pointer means that coefficient 0 comes from the block itself. The kernel writes
    // the residual over k, so these coefficients cannot be read a second time.
    const auto single = [&](uint8_t* b, int16_t* k) {
      ownzoriScaleTransformAdd4x4_H264_16s8u(b, k, pLevelScale, nullptr, b, step, step, s.bias, s.rightShift,
                                             s.leftShift, 1);
    };
    walkPairs4x4(c, pSrcDst, step, cbp, [&](uint8_t* p, int, bool left, bool right, int16_t* k) {
      if (left && right) {
        recon_simd::scalePairInPlace(p, step, k, pLevelScale, s);
        return 32;
      }
      if (left || right) single(right ? p + 4 : p, k);
      return (left || right) ? 16 : 0;
    });
  }
  *ppCoeff = c;
  return StatusOk;
}

ZORVC_API ZorStatus zoriReconstructLumaInter8x8MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst, int32_t step,
                                                                uint32_t cbp, int32_t qp, const int16_t* pLevelScale,
                                                                uint8_t bypass) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDst, pLevelScale));
  ZORVC_TRY(checkQp(qp, 51));
  if (!(cbp & kCbpLuma8x8)) return StatusOk;
  const bool lossless = losslessBlock(bypass, uint32_t(qp));
  const ScaleShifts s = scaleShifts8x8(uint32_t(qp));
  int16_t* c = *ppCoeff;
  if (lossless) {
    walkCoded8x8(c, pSrcDst, step, cbp, 4,
                 [&](uint8_t* b, const int16_t* k) { ownzoriBypassAdd8x8_H264_16s8u(b, k, step); });
  } else {  // the table is prepared once for the four blocks
    // The prepared table combines the level scale with the 8x8 shifts of this qp, so it must not
    // be reused for another qp.
    const recon_simd::Dequant8x8 d = recon_simd::prepareDequant8x8(pLevelScale, s.bias, s.rightShift, s.leftShift);
    walkCoded8x8(c, pSrcDst, step, cbp, 4,
                 [&](uint8_t* b, const int16_t* k) { recon_simd::scaleTransformAdd8x8(b, step, k, d); });
  }
  *ppCoeff = c;
  return StatusOk;
}
