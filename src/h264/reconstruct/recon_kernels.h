// Residual kernels of the 8-bit macroblock reconstruction. No argument
// checks. Prediction and destination may be the same block (in place): every
// kernel reads all of its prediction before it writes. Coefficients are
// int16 in raster order. Namespace ref holds the plain forms that the vector
// kernels must equal.
#pragma once
#include <cstdint>

namespace zorvc {

#define ZORVC_RECON_VECTOR_KERNELS                                                                               \
  /* Flat dequantisation (row qp of FlatDequant4x4Table), transform, add. */                                     \
  void ownzoriDequantTransformAddLuma4x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst,        \
                                                    int32_t dstStep, const int16_t* pCoeffs, uint32_t qp);        \
  /* Two horizontally adjacent blocks, 32 coefficients (left, then right). */                                    \
  void ownzoriDequantTransformAddLuma8x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst,        \
                                                    int32_t dstStep, const int16_t* pCoeffs, uint32_t qp);        \
  /* As the flat kernel, coefficient 0 replaced by *pDC (already dequantised). */                                \
  void ownzoriDequantTransformAddAC4x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst,          \
                                                  int32_t dstStep, const int16_t* pDC, const int16_t* pCoeffs,    \
                                                  uint32_t qp);                                                   \
  void ownzoriDequantTransformAddAC8x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst,          \
                                                  int32_t dstStep, const int16_t* pDC, const int16_t* pCoeffs,    \
                                                  uint32_t qp);                                                   \
  /* DC-only blocks: one residual per block. */                                                                  \
  void ownzoriAddDC4x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst, int32_t dstStep,         \
                                  const int16_t* pDC);                                                            \
  void ownzoriAddDC8x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst, int32_t dstStep,         \
                                  const int16_t* pDC);                                                            \
  /* Flat 4x4 in place; pFactors: 32, then the 16 factors of one row. */                                         \
  void ownzoriMulTransformAdd4x4_H264_16s8u(const int16_t* pCoeffs, uint8_t* pSrcDst, const int16_t* pFactors,    \
                                            int32_t step);                                                        \
  /* Scaling matrix 4x4; writes the residual over the coefficients when AC-coded. */                             \
  void ownzoriScaleTransformAdd4x4_H264_16s8u(const uint8_t* pPred, int16_t* pCoeffs, const int16_t* pLevelScale, \
                                              const int16_t* pDC, uint8_t* pDst, int32_t predStep,                \
                                              int32_t dstStep, int32_t bias, int32_t rightShift,                  \
                                              int32_t leftShift, int32_t acCoded);                                \
  /* Scaling matrix 8x8, in place. */                                                                            \
  void ownzoriScaleTransformAdd8x8_H264_16s8u(uint8_t* pSrcDst, const int16_t* pCoeffs,                           \
                                              const int16_t* pLevelScale, int32_t step, int32_t bias,             \
                                              int32_t rightShift, int32_t leftShift);                             \
  /* Intra16x16 DC block, in place: inverse Hadamard, flat or scaling-matrix scale. */                         \
  void ownzoriInvHadamardDequantLumaDC4x4_H264_16s(int16_t* pDC, int32_t scale, int32_t shift);                    \
  void ownzoriInvHadamardScaleLumaDC4x4_H264_16s(int16_t* pDC, int32_t scale, int32_t bias, int32_t rightShift,     \
                                                 int32_t leftShift);                                              \
  /* 4:2:0 chroma DC blocks. */                                                                                 \
  void ownzoriInvHadamardDequantChromaDC2x2_H264_16s(const int16_t* pSrc, int16_t* pDst, int32_t dcFactor);        \
  void ownzoriInvHadamardScaleChromaDC2x2_H264_16s(int16_t* pSrcDst, int32_t levelScale0, int32_t leftShift,       \
                                                   int32_t rightShift);                                           \
  /* Interleaved chroma, one 4x4 position of both planes (8 bytes x 4 rows). */                                  \
  void ownzoriAddDCUV4x4_H264_16s8u_C2R(uint8_t* pDst, int32_t dstStep, int16_t dcU, int16_t dcV);                \
  void ownzoriDequantTransformAddUV4x4_H264_16s8u_C2R(const int16_t* pCoeffsU, const int16_t* pCoeffsV,           \
                                                      uint8_t* pDst, int32_t dstStep, int32_t acCodedU,           \
                                                      int16_t dcU, int32_t acCodedV, int16_t dcV, uint32_t qp);   \
  void ownzoriScaleTransformAddUV4x4_H264_16s8u_C2R(                                                             \
      const int16_t* pCoeffsU, const int16_t* pCoeffsV, uint8_t* pDst, int32_t dstStep,                           \
      const int16_t* pLevelScaleU, const int16_t* pLevelScaleV, int32_t acCodedU, int16_t dcU, int32_t acCodedV,  \
      int16_t dcV, uint32_t qpU, uint32_t qpV);

ZORVC_RECON_VECTOR_KERNELS
namespace ref {
ZORVC_RECON_VECTOR_KERNELS
}  // namespace ref
#undef ZORVC_RECON_VECTOR_KERNELS

// Plain-only kernels.

// Lossless 4x4 with coefficient 0 from pDC (or 0 when null); with acCoded 0
// only the top-left sample is written.
void ownzoriBypassAddDC4x4_H264_16s8u(const uint8_t* pPred, const int16_t* pCoeffs, const int16_t* pDC,
                                      uint8_t* pDst, int32_t predStep, int32_t dstStep, int32_t acCoded);
void ownzoriBypassAdd4x4_H264_16s8u(uint8_t* pDst, int32_t dstStep, const uint8_t* pPred, int32_t predStep,
                                    const int16_t* pCoeffs);
void ownzoriBypassAdd8x8_H264_16s8u(uint8_t* pSrcDst, const int16_t* pCoeffs, int32_t step);

// Both planes AC-coded (the per-plane kernels with both flags set).
void ownzoriDequantTransformAddUVBoth4x4_H264_16s8u_C2R(const int16_t* pCoeffsU, const int16_t* pCoeffsV,
                                                        uint8_t* pDst, int32_t dstStep, uint32_t qp, int16_t dcU,
                                                        int16_t dcV);
void ownzoriScaleTransformAddUVBoth4x4_H264_16s8u_C2R(const int16_t* pCoeffsU, const int16_t* pCoeffsV,
                                                      uint8_t* pDst, int32_t dstStep, const int16_t* pLevelScaleU,
                                                      const int16_t* pLevelScaleV, int16_t dcU, int16_t dcV,
                                                      uint32_t qpU, uint32_t qpV);

// Lossless interleaved chroma; `plane` 0 = U bytes, 1 = V bytes.
void ownzoriBypassAddUVBoth4x4_H264_16s8u_C2R(uint8_t* pDst, int32_t dstStep, const int16_t* pCoeffsU,
                                              const int16_t* pCoeffsV, int16_t dcU, int16_t dcV);
void ownzoriBypassAddUV4x4_H264_16s8u_C2R(const int16_t* pCoeffs, uint8_t* pDst, int32_t dstStep, int16_t dc,
                                          int32_t plane);

}  // namespace zorvc
