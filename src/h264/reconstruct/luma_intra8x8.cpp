// 8-bit luma Intra8x8 macroblocks (and 16x8 halves).
#include "h264/reconstruct/recon_kernels.h"
#include "h264/reconstruct/recon_walkers.h"
#include "zorvc/h264_reconstruct.h"

using namespace zorvc;

namespace {

// Rebuilds Intra8x8 luma by handing walkIntra8x8 a callback that adds one block's residual in
// place, and returns the walker's status unchanged. The two entry points pass the same arguments
// through and differ only in the number of 8x8 blocks. Arguments are checked before the walk, so a
// bad pointer or qp leaves the samples and the cursor alone.
ZorStatus intra8x8(int16_t** ppCoeff, uint8_t* pSrcDst, int32_t step, const int32_t* pModes, uint32_t cbp,
                   int32_t qp, uint32_t edgeFlags, const int16_t* pLevelScale, uint8_t bypass, int count) {
  ZORVC_TRY(checkCursorAndPointers(ppCoeff, pSrcDst, pModes, pLevelScale));
  ZORVC_TRY(checkQp(qp, 51));
  const bool lossless = losslessBlock(bypass, uint32_t(qp));
  const ScaleShifts s = scaleShifts8x8(uint32_t(qp));
  return walkIntra8x8(ppCoeff, pSrcDst, step, pModes, cbp, count, edgeFlags & 0xFF, 128,
                      [&](uint8_t* b, const int16_t* c) {
                        // The choice depends on bypass and qp alone, so it is the same for each
                        // block of the macroblock. The bypass kernel needs neither the level scale
                        // nor the shifts.
                        if (lossless)
                          ownzoriBypassAdd8x8_H264_16s8u(b, c, step);
                        else
                          ownzoriScaleTransformAdd8x8_H264_16s8u(b, c, pLevelScale, step, s.bias, s.rightShift,
                                                                 s.leftShift);
                      });
}

}  // namespace

ZORVC_API ZorStatus zoriReconstructLumaIntra8x8MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst, int32_t step,
                                                                const int32_t* pModes, uint32_t cbp, int32_t qp,
                                                                uint32_t edgeFlags, const int16_t* pLevelScale,
                                                                uint8_t bypass) {
  // Four 8x8 blocks cover the 16x16 luma area.
  return intra8x8(ppCoeff, pSrcDst, step, pModes, cbp, qp, edgeFlags, pLevelScale, bypass, 4);
}

ZORVC_API ZorStatus zoriReconstructLumaIntraHalf8x8MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                    int32_t step, const int32_t* pModes,
                                                                    uint32_t cbp, int32_t qp, uint32_t edgeFlags,
                                                                    const int16_t* pLevelScale, uint8_t bypass) {
  // Two 8x8 blocks make one 16x8 half, so the walk stops after the first row of blocks.
  return intra8x8(ppCoeff, pSrcDst, step, pModes, cbp, qp, edgeFlags, pLevelScale, bypass, 2);
}
