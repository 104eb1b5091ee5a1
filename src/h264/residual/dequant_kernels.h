// Dequantisation and inverse-transform kernels of 4x4, DC and 8x8 blocks.
// The macroblock reconstruction calls ownzoriDequantTransformAdd4x4_H264_16s8u
// directly. Kernels check nothing; namespace ref holds the plain forms that
// the vector kernels must equal.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zorvc {

// Flat 4x4: dequantise with FlatDequant4x4Table[qp], DC from *pDC when given,
// saturating transform, add to the prediction and clamp. With acCoded 0 only
// the DC is used and pCoeffs is not written.
void ownzoriDequantTransformAdd4x4_H264_16s8u(const uint8_t* pPred, int16_t* pCoeffs, const int16_t* pDC,
                                              uint8_t* pDst, int32_t predStep, int32_t dstStep, uint32_t qp,
                                              int32_t acCoded);
// Scaling-matrix 4x4 (pLevelScale null: the flat default of qp % 6).
void ownzoriTransformQuantInvAddPred4x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, int16_t* pCoeffs,
                                                   const int16_t* pDC, uint8_t* pDst, int32_t dstStep, uint32_t qp,
                                                   int32_t acCoded, const int16_t* pLevelScale);
void ownzoriTransformQuantInvAddPred4x4_H264_32s16u(const uint16_t* pPred, int32_t predStep, int32_t* pCoeffs,
                                                    const int32_t* pDC, uint16_t* pDst, int32_t dstStep, uint32_t qp,
                                                    int32_t acCoded, uint32_t bitDepth, const int16_t* pLevelScale);
// Inverse 4x4 transform with rounding: saturating 16-bit, and 32-bit.
void ownzoriTransformResidual4x4Inv_H264_16s(const int16_t* pSrc, int16_t* pDst);
void ownzoriTransformResidual4x4Inv_H264_32s(const int32_t* pSrc, int32_t* pDst);

// Intra16x16 luma DC, in place: flat factors, and scaling-matrix forms.
void ownzoriTransformDequantLumaDC_H264_16s(int16_t* pSrcDst, uint32_t qp);
void ownzoriTransformQuantInvLumaDC4x4_H264_16s(int16_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale);
void ownzoriTransformQuantInvLumaDC4x4_H264_32s(int32_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale);

// 4:2:0 (2x2) and 4:2:2 (2x4) chroma DC, in place.
void ownzoriTransformDequantChromaDC_H264_16s(int16_t* pSrcDst, uint32_t qp);
void ownzoriTransformQuantInvChromaDC2x2_H264_16s(int16_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale);
void ownzoriTransformQuantInvChromaDC2x2_H264_32s(int32_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale);
void ownzoriTransformQuantInvChromaDC2x4_H264_16s(int16_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale);
void ownzoriTransformQuantInvChromaDC2x4_H264_32s(int32_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale);

// 2x2 chroma DC of SP/SI slices.
void dequantTransformChromaDcSISP(int16_t* pSrcDst, const int16_t* pPredDC, int32_t qp, int32_t qs,
                                  int32_t switchFlag);

// 8x8 blocks.
void ownzoriQuantLuma8x8Inv_H264_16s(int16_t* pSrcDst, uint32_t qpPer, const int16_t* pLevelScale);
void ownzoriQuantInvLuma8x8_H264_32s(int32_t* pSrcDst, uint32_t qpPer, const int16_t* pLevelScale);
void ownzoriTransformLuma8x8InvAddPred_H264_16s8u(const uint8_t* pPred, int32_t predStep, const int16_t* pCoeffs,
                                                  uint8_t* pDst, int32_t dstStep);
void ownzoriTransformInvAddPredLuma8x8_H264_32s16u(const uint16_t* pPred, int32_t predStep, int32_t* pCoeffs,
                                                   uint16_t* pDst, int32_t dstStep, int32_t maxSample);

namespace ref {
void ownzoriDequantTransformAdd4x4_H264_16s8u(const uint8_t* pPred, int16_t* pCoeffs, const int16_t* pDC,
                                              uint8_t* pDst, int32_t predStep, int32_t dstStep, uint32_t qp,
                                              int32_t acCoded);
void ownzoriTransformQuantInvAddPred4x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, int16_t* pCoeffs,
                                                   const int16_t* pDC, uint8_t* pDst, int32_t dstStep, uint32_t qp,
                                                   int32_t acCoded, const int16_t* pLevelScale);
void ownzoriTransformQuantInvAddPred4x4_H264_32s16u(const uint16_t* pPred, int32_t predStep, int32_t* pCoeffs,
                                                    const int32_t* pDC, uint16_t* pDst, int32_t dstStep, uint32_t qp,
                                                    int32_t acCoded, uint32_t bitDepth, const int16_t* pLevelScale);
void ownzoriTransformResidual4x4Inv_H264_16s(const int16_t* pSrc, int16_t* pDst);
void ownzoriTransformResidual4x4Inv_H264_32s(const int32_t* pSrc, int32_t* pDst);
void ownzoriTransformDequantLumaDC_H264_16s(int16_t* pSrcDst, uint32_t qp);
void ownzoriTransformQuantInvLumaDC4x4_H264_16s(int16_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale);
void ownzoriTransformQuantInvLumaDC4x4_H264_32s(int32_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale);
void ownzoriQuantLuma8x8Inv_H264_16s(int16_t* pSrcDst, uint32_t qpPer, const int16_t* pLevelScale);
void ownzoriQuantInvLuma8x8_H264_32s(int32_t* pSrcDst, uint32_t qpPer, const int16_t* pLevelScale);
void ownzoriTransformLuma8x8InvAddPred_H264_16s8u(const uint8_t* pPred, int32_t predStep, const int16_t* pCoeffs,
                                                  uint8_t* pDst, int32_t dstStep);
void ownzoriTransformInvAddPredLuma8x8_H264_32s16u(const uint16_t* pPred, int32_t predStep, int32_t* pCoeffs,
                                                   uint16_t* pDst, int32_t dstStep, int32_t maxSample);
// 4:2:0 (2x2) and 4:2:2 (2x4) chroma DC, in place.
void ownzoriTransformDequantChromaDC_H264_16s(int16_t* pSrcDst, uint32_t qp);
void ownzoriTransformQuantInvChromaDC2x2_H264_16s(int16_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale);
void ownzoriTransformQuantInvChromaDC2x2_H264_32s(int32_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale);
void ownzoriTransformQuantInvChromaDC2x4_H264_16s(int16_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale);
void ownzoriTransformQuantInvChromaDC2x4_H264_32s(int32_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale);
}  // namespace ref

}  // namespace zorvc
