/* H.264 residual encoding: forward transforms, quantisation, CAVLC block analysis. */
#ifndef ZORVC_H264_RESIDUAL_ENC_H
#define ZORVC_H264_RESIDUAL_ENC_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* Blocks are raster order (4 x row + column, 8 x row + column). A scan
   position table (pScanPos) holds the scan index of each raster position; a
   scan order table (pScanOrder) the raster position of each scan index.

   Quantisation: level = +-((|y| * s + f) >> qbits). Entries of int16
   quant-scale tables are read as unsigned 16-bit values (valid scales are
   below 32768); int32 tables are signed. The forms with int32 levels or
   int32 tables form the product and sum in 64 bits and store the low 32
   bits of the level (int32 levels) or the level saturated to +-32767
   (int16 levels). The int16 levels of every form, the luma DC ones
   included, saturate to +-32767. */

/* ---- forward 4x4 transforms ---- */
ZORVC_API ZorStatus zoriTransformResidual4x4Fwd_H264_16s_C1(const int16_t* pSrc, int16_t* pDst);
ZORVC_API ZorStatus zoriTransformResidual4x4Fwd_H264_32s_C1(const int32_t* pSrc, int32_t* pDst);
ZORVC_API ZorStatus zoriTransformPrediction_H264_8u16s_C1(const uint8_t* pSrc, int32_t step, int16_t* pDst);

/* ---- 4x4 quantisers and transform-quantisers ---- */
ZORVC_API ZorStatus zoriQuantizeResidual4x4Fwd_H264_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t* pNumLevels,
                                                           int32_t* pLastPos, const int16_t* pQuantScale,
                                                           const int16_t* pScanPos, uint32_t qp, int32_t intra);
ZORVC_API ZorStatus zoriQuantizeResidual4x4Fwd_H264_16s32s_C1(const int16_t* pSrc, int16_t* pDst, int32_t* pNumLevels,
                                                              int32_t* pLastPos, const int32_t* pQuantScale,
                                                              const int16_t* pScanPos, uint32_t qp, int32_t intra);
ZORVC_API ZorStatus zoriQuantizeResidual4x4Fwd_H264_32s_C1(const int32_t* pSrc, int32_t* pDst, int32_t* pNumLevels,
                                                           int32_t* pLastPos, const int32_t* pQuantScale,
                                                           const int16_t* pScanPos, uint32_t qp, int32_t intra);
ZORVC_API ZorStatus zoriTransformQuantFwd4x4_H264_16s_C1(const int16_t* pSrc, int16_t* pDst, uint32_t qp,
                                                         int32_t* pNumLevels, int32_t intra, const int16_t* pScanPos,
                                                         int32_t* pLastPos, const int16_t* pQuantScale);
ZORVC_API ZorStatus zoriTransformQuantFwd4x4_H264_16s32s_C1(const int16_t* pSrc, int32_t* pDst, uint32_t qp,
                                                            int32_t* pNumLevels, int32_t intra,
                                                            const int16_t* pScanPos, int32_t* pLastPos,
                                                            const int16_t* pQuantScale);

/* ---- DC transform-quantisers (levels go to pSrcDst) ---- */
ZORVC_API ZorStatus zoriTransformQuantFwdLumaDC4x4_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTBlock, uint32_t qp,
                                                                int32_t* pNumLevels, int32_t transform,
                                                                const int16_t* pScanPos, int32_t* pLastPos,
                                                                const int16_t* pQuantScale);
ZORVC_API ZorStatus zoriTransformQuantFwdLumaDC4x4_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTBlock, uint32_t qp,
                                                                int32_t* pNumLevels, int32_t transform,
                                                                const int16_t* pScanPos, int32_t* pLastPos,
                                                                const int16_t* pQuantScale);
ZORVC_API ZorStatus zoriTransformQuantFwdChromaDC2x2_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTBlock, uint32_t qp,
                                                                  int32_t* pNumLevels, int32_t intra,
                                                                  int32_t transform, const int16_t* pQuantScale);
ZORVC_API ZorStatus zoriTransformQuantFwdChromaDC2x2_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTBlock, uint32_t qp,
                                                                  int32_t* pNumLevels, int32_t intra,
                                                                  int32_t transform, const int16_t* pQuantScale);
ZORVC_API ZorStatus zoriTransformQuantFwdChromaDC2x4_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTBlock, uint32_t qp,
                                                                  int32_t* pNumLevels, int32_t intra,
                                                                  int32_t transform, const int16_t* pQuantScale);
ZORVC_API ZorStatus zoriTransformQuantFwdChromaDC2x4_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTBlock, uint32_t qp,
                                                                  int32_t* pNumLevels, int32_t intra,
                                                                  int32_t transform, const int16_t* pQuantScale);

/* ---- older forms: 8-bit counts, StatusLevelOverflow above level 2063 ----
   StatusLevelOverflow comes after partial output: the chroma DC form writes
   all levels and the count first; the other two stop at the first row of
   four raster positions holding such a level (earlier rows hold their
   levels, pTBlock and the transformed coefficients stay written, the counts
   are not written). */
ZORVC_API ZorStatus zoriTransformQuantResidual_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp, int8_t* pNumLevels,
                                                            uint8_t intra, const int16_t* pScanPos,
                                                            int8_t* pLastPos);
ZORVC_API ZorStatus zoriTransformQuantLumaDC_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTBlock, uint32_t qp,
                                                          int8_t* pNumLevels, uint8_t transform,
                                                          const int16_t* pScanPos, int8_t* pLastPos);
ZORVC_API ZorStatus zoriTransformQuantChromaDC_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTBlock, uint32_t qp,
                                                            int8_t* pNumLevels, uint8_t intra, uint8_t transform);

/* ---- 8x8 ---- */
ZORVC_API ZorStatus zoriTransformFwdLuma8x8_H264_16s32s_C1(const int16_t* pSrc, int32_t* pDst);
ZORVC_API ZorStatus zoriTransformFwdLuma8x8_H264_16s_C1(const int16_t* pSrc, int16_t* pDst);
ZORVC_API ZorStatus zoriTransformLuma8x8Fwd_H264_16s_C1I(int16_t* pSrcDst);
ZORVC_API ZorStatus zoriQuantLuma8x8_H264_16s_C1(const int16_t* pSrc, int16_t* pDst, uint32_t qpPer, int32_t intra,
                                                 const int16_t* pScanPos, const int16_t* pQuantScale,
                                                 int32_t* pNumLevels, int32_t* pLastPos);
ZORVC_API ZorStatus zoriQuantLuma8x8_H264_32s_C1(const int32_t* pSrc, int32_t* pDst, uint32_t qpPer, int32_t intra,
                                                 const int16_t* pScanPos, const int16_t* pQuantScale,
                                                 int32_t* pNumLevels, int32_t* pLastPos);

/* ---- CAVLC block analysis: the syntax elements of one block, no bits ----
   Outputs: trailing ones (0..3), their signs (1 = negative, first found in
   the highest used bit), total coefficients, total zeros, the levels that
   are not trailing ones and the run_before values, both highest frequency
   first. Scan order entries are taken modulo 16; a negative firstIdx of the
   32-bit form gives StatusOutOfRange. */
ZORVC_API ZorStatus zoriEncodeCoeffsCAVLC_H264_16s(const int16_t* pSrc, uint8_t firstIdx, const int32_t* pScanOrder,
                                                   uint8_t lastIdx, uint8_t* pTrailingOnes,
                                                   uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                   uint8_t* pTotalZeros, int16_t* pLevels, uint8_t* pRuns);
ZORVC_API ZorStatus zoriEncodeCoeffsCAVLC_H264_32s(const int32_t* pSrc, int32_t firstIdx, const int32_t* pScanOrder,
                                                   int32_t lastIdx, uint8_t* pTrailingOnes,
                                                   uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                   uint8_t* pTotalZeros, int32_t* pLevels, uint8_t* pRuns);
ZORVC_API ZorStatus zoriEncodeChromaDcCoeffsCAVLC_H264_16s(const int16_t* pSrc, uint8_t* pTrailingOnes,
                                                           uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                           uint8_t* pTotalZeros, int16_t* pLevels, uint8_t* pRuns);
ZORVC_API ZorStatus zoriEncodeCoeffsCAVLCChromaDC2x2_H264_32s(const int32_t* pSrc, uint8_t* pTrailingOnes,
                                                              uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                              uint8_t* pTotalZeros, int32_t* pLevels,
                                                              uint8_t* pRuns);
ZORVC_API ZorStatus zoriEncodeCoeffsCAVLCChromaDC2x4_H264_16s(const int16_t* pSrc, uint8_t* pTrailingOnes,
                                                              uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                              uint8_t* pTotalZeros, int16_t* pLevels,
                                                              uint8_t* pRuns);
ZORVC_API ZorStatus zoriEncodeCoeffsCAVLCChromaDC2x4_H264_32s(const int32_t* pSrc, uint8_t* pTrailingOnes,
                                                              uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                              uint8_t* pTotalZeros, int32_t* pLevels,
                                                              uint8_t* pRuns);

ZORVC_EXTERN_C_END
#endif
