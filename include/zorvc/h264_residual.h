/* H.264 residual decoding: CAVLC, exp-Golomb, dequantisation, inverse transforms, level scales, intra prediction. */
#ifndef ZORVC_H264_RESIDUAL_H
#define ZORVC_H264_RESIDUAL_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* ---- CAVLC and exp-Golomb decoding ----------------------------------------
   The stream is read at a word-stream position: *ppBitStream points to the
   current native-order 32-bit word, *pBitOffset (31..0) to its next unread
   bit (in the CAVLC decoders another index gives StatusBadBitOffset after
   the other argument checks, with nothing read or written). Readers load
   whole words ahead of the bits they use: keep at least
   8 readable bytes after the last word of a stream, and 16 zero bytes where
   the stream may be corrupt. A zero run is examined for at most 64 bits: a
   longer one (or a level prefix longer than a decoder takes: 17 in
   zoriDecodeCAVLCCoeffs_H264_1u16s, 35 in the others) gives -74 with the
   position unchanged. After -74 from a CAVLC decoder the coefficient pointer
   has not moved, but *pNumCoeff may hold TotalCoeff and the block at it may
   be cleared and partly written.

   Coefficients are written at *ppPosCoefbuf (a coefficient cursor): a block
   with coefficients clears its 16 (4x4), 4 (2x2 chroma DC) or 8 (4:2:2
   chroma DC) values, writes its levels and advances the pointer by that
   many values; a block without coefficients writes nothing there.

   The code tables are built by the caller with zoriHuffmanTableInitAlloc_32s:
   pTblCoeffToken[3] for 0 <= nC < 2, 2 <= nC < 4 and 4 <= nC < 8 (values
   TrailingOnes + 256 * TotalCoeff), ppTblTotalZeros indexed by TotalCoeff
   and ppTblRunBefore indexed by zerosLeft (entry 0 unused). pScanMatrix
   gives the raster position of each scan index. */
ZORVC_API ZorStatus zoriDecodeCAVLCCoeffs_H264_1u16s(uint32_t** ppBitStream, int32_t* pBitOffset, int16_t* pNumCoeff,
                                                     int16_t** ppPosCoefbuf, int32_t nC, int16_t maxNumCoeff,
                                                     const int32_t** pTblCoeffToken, const int32_t** ppTblTotalZeros,
                                                     const int32_t** ppTblRunBefore, const int32_t* pScanMatrix);
ZORVC_API ZorStatus zoriDecodeCAVLCCoeffs_H264_1u32s(uint32_t** ppBitStream, int32_t* pBitOffset, int16_t* pNumCoeff,
                                                     int32_t** ppPosCoefbuf, int32_t nC, int16_t maxNumCoeff,
                                                     const int32_t** pTblCoeffToken, const int32_t** ppTblTotalZeros,
                                                     const int32_t** ppTblRunBefore, const int32_t* pScanMatrix);
ZORVC_API ZorStatus zoriDecodeCAVLCCoeffsIdxs_H264_1u16s(uint32_t** ppBitStream, int32_t* pBitOffset,
                                                         int16_t* pNumCoeff, int16_t** ppPosCoefbuf, int32_t nC,
                                                         int16_t maxNumCoeff, const int32_t** pTblCoeffToken,
                                                         const int32_t** ppTblTotalZeros,
                                                         const int32_t** ppTblRunBefore, const int32_t* pScanMatrix,
                                                         int32_t startIdx, int32_t endIdx);
ZORVC_API ZorStatus zoriDecodeCAVLCChromaDcCoeffs_H264_1u16s(uint32_t** ppBitStream, int32_t* pBitOffset,
                                                             int16_t* pNumCoeff, int16_t** ppPosCoefbuf,
                                                             const int32_t* pTblCoeffToken,
                                                             const int32_t** ppTblTotalZerosCR,
                                                             const int32_t** ppTblRunBefore);
ZORVC_API ZorStatus zoriDecodeCAVLCChromaDcCoeffs_H264_1u32s(uint32_t** ppBitStream, int32_t* pBitOffset,
                                                             int16_t* pNumCoeff, int32_t** ppPosCoefbuf,
                                                             const int32_t* pTblCoeffToken,
                                                             const int32_t** ppTblTotalZerosCR,
                                                             const int32_t** ppTblRunBefore);
ZORVC_API ZorStatus zoriDecodeCAVLCChroma422DcCoeffs_H264_1u16s(uint32_t** ppBitStream, int32_t* pBitOffset,
                                                                int16_t* pNumCoeff, int16_t** ppPosCoefbuf,
                                                                const int32_t* pTblCoeffToken,
                                                                const int32_t** ppTblTotalZerosCR,
                                                                const int32_t** ppTblRunBefore);
ZORVC_API ZorStatus zoriDecodeCAVLCChroma422DcCoeffs_H264_1u32s(uint32_t** ppBitStream, int32_t* pBitOffset,
                                                                int16_t* pNumCoeff, int32_t** ppPosCoefbuf,
                                                                const int32_t* pTblCoeffToken,
                                                                const int32_t** ppTblTotalZerosCR,
                                                                const int32_t** ppTblRunBefore);

/* One ue(v) code, or se(v) when isSigned is set (the 16-bit form tests its
   low 8 bits). Codes longer than the form decodes are consumed and give 0. */
ZORVC_API ZorStatus zoriDecodeExpGolombOne_H264_1u16s(uint32_t** ppBitStream, int32_t* pBitOffset, int16_t* pDst,
                                                      int32_t isSigned);
ZORVC_API ZorStatus zoriDecodeExpGolombOne_H264_1u32s(uint32_t** ppBitStream, int32_t* pBitOffset, int32_t* pDst,
                                                      int32_t isSigned);

/* ---- Dequantisation and inverse transforms, 4x4 and DC blocks --------------
   Blocks are in raster order. pLevelScale, where taken, is the
   LevelScale4x4Table of the call's QP % 6, or null for the flat default.
   Steps are in bytes. */
ZORVC_API ZorStatus zoriDequantTransformResidualAndAdd_H264_16s_C1I(const uint8_t* pPred, int16_t* pCoeffs,
                                                                    const int16_t* pDC, uint8_t* pDst,
                                                                    int32_t predStep, int32_t dstStep, uint32_t qp,
                                                                    int32_t acCoded);
ZORVC_API ZorStatus zoriDequantTransformResidual_H264_16s_C1I(int16_t* pSrcDst, int32_t step, const int16_t* pDC,
                                                              int32_t acCoded, uint32_t qp);
ZORVC_API ZorStatus zoriDequantTransformResidual_SISP_H264_16s_C1I(int16_t* pSrcDst, const int16_t* pPredCoeffs,
                                                                   const int16_t* pDC, int32_t acCoded, int32_t qp,
                                                                   int32_t qs, int32_t switchFlag);
ZORVC_API ZorStatus zoriTransformDequantLumaDC_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp);
ZORVC_API ZorStatus zoriTransformDequantChromaDC_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp);
ZORVC_API ZorStatus zoriTransformDequantChromaDC_SISP_H264_16s_C1I(int16_t* pSrcDst, const int16_t* pPredDC,
                                                                   int32_t qp, int32_t qs, int32_t switchFlag);
ZORVC_API ZorStatus zoriTransformQuantInvAddPred4x4_H264_16s_C1IR(const uint8_t* pPred, int32_t predStep,
                                                                  int16_t* pCoeffs, const int16_t* pDC,
                                                                  uint8_t* pDst, int32_t dstStep, uint32_t qp,
                                                                  int32_t acCoded, const int16_t* pLevelScale);
ZORVC_API ZorStatus zoriTransformQuantInvAddPred4x4_H264_32s_C1IR(const uint16_t* pPred, int32_t predStep,
                                                                  int32_t* pCoeffs, const int32_t* pDC,
                                                                  uint16_t* pDst, int32_t dstStep, uint32_t qp,
                                                                  int32_t acCoded, uint32_t bitDepth,
                                                                  const int16_t* pLevelScale);
ZORVC_API ZorStatus zoriTransformQuantInvLumaDC4x4_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp,
                                                                const int16_t* pLevelScale);
ZORVC_API ZorStatus zoriTransformQuantInvLumaDC4x4_H264_32s_C1I(int32_t* pSrcDst, uint32_t qp,
                                                                const int16_t* pLevelScale);
ZORVC_API ZorStatus zoriTransformQuantInvChromaDC2x2_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp,
                                                                  const int16_t* pLevelScale);
ZORVC_API ZorStatus zoriTransformQuantInvChromaDC2x2_H264_32s_C1I(int32_t* pSrcDst, uint32_t qp,
                                                                  const int16_t* pLevelScale);
ZORVC_API ZorStatus zoriTransformQuantInvChromaDC2x4_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp,
                                                                  const int16_t* pLevelScale);
ZORVC_API ZorStatus zoriTransformQuantInvChromaDC2x4_H264_32s_C1I(int32_t* pSrcDst, uint32_t qp,
                                                                  const int16_t* pLevelScale);
ZORVC_API ZorStatus zoriTransformResidual4x4Inv_H264_16s_C1(const int16_t* pSrc, int16_t* pDst);
ZORVC_API ZorStatus zoriTransformResidual4x4Inv_H264_32s_C1(const int32_t* pSrc, int32_t* pDst);

/* ---- Dequantisation and inverse transform, 8x8 blocks ---------------------- */
ZORVC_API ZorStatus zoriQuantLuma8x8Inv_H264_16s_C1I(int16_t* pSrcDst, uint32_t qpPer, const int16_t* pLevelScale);
ZORVC_API ZorStatus zoriQuantInvLuma8x8_H264_32s_C1I(int32_t* pSrcDst, uint32_t qpPer, const int16_t* pLevelScale);
ZORVC_API ZorStatus zoriTransformLuma8x8InvAddPred_H264_16s8u_C1R(const uint8_t* pPred, int32_t predStep,
                                                                  const int16_t* pCoeffs, uint8_t* pDst,
                                                                  int32_t dstStep);
/* bitDepth 8..14; other depths give unspecified samples. */
ZORVC_API ZorStatus zoriTransformInvAddPredLuma8x8_H264_32s16u_C1R(const uint16_t* pPred, int32_t predStep,
                                                                   int32_t* pCoeffs, uint16_t* pDst, int32_t dstStep,
                                                                   int32_t bitDepth);

/* ---- Level-scale tables ------------------------------------------------------
   One LevelScale and one QuantScale table for m = qpRem from a weight
   matrix (raster order). A weight of 0 gives level scale 0 and quant
   scale 0. */
ZORVC_API ZorStatus zoriGenScaleLevel4x4_H264_8u16s_C1(const uint8_t* pWeights, int16_t* pLevelScale,
                                                       int16_t* pQuantScale, uint32_t qpRem);
ZORVC_API ZorStatus zoriGenScaleLevel8x8_H264_8u16s_D2(const uint8_t* pWeights, int32_t weightStep,
                                                       int16_t* pLevelScale, int16_t* pQuantScale, uint32_t qpRem);

/* ---- Intra prediction, 8-bit ---------------------------------------------------
   IntraAvailFlags: bit set = neighbour available. Only available neighbours
   are read. */
typedef uint32_t IntraAvailFlags;
enum {
  IntraAvailTop = 0x01,
  IntraAvailLeft = 0x02,
  IntraAvailTopLeft = 0x20,
  IntraAvailTopRight = 0x40
};

ZORVC_API ZorStatus zoriPredictIntra_4x4_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t mode,
                                                      IntraAvailFlags availFlags);
ZORVC_API ZorStatus zoriPredictIntra_16x16_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t mode,
                                                        IntraAvailFlags availFlags);
ZORVC_API ZorStatus zoriPredictIntraChroma8x8_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t mode,
                                                           IntraAvailFlags availFlags);

ZORVC_EXTERN_C_END
#endif
