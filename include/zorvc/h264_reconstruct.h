/* H.264 macroblock reconstruction, 8-bit samples, in place.
 *
 * Coefficients are int16 in raster order, consumed through a coefficient
 * cursor (*ppCoeff): only the blocks whose coded bit is set are present, and
 * *ppCoeff advances past exactly those. Coded-block word (cbp): bit 0 the
 * Intra16x16 DC block, bits 1-16 the sixteen luma 4x4 blocks in decoding
 * order, bits 17/18 the U/V DC blocks, 19-22 the U AC blocks, 23-26 the V AC
 * blocks; the 8x8 forms use bits 0-3 and the 16x8 half forms bits 0-7 (or
 * 0-1). edgeFlags (bit set = neighbour missing): 0x01 left, 0x04 top,
 * 0x10 top-left, 0x20 top-right. Lossless bypass: bypass non-zero and QP 0.
 * Chroma modes: 0 DC, 1 horizontal, 2 vertical, 3 plane; Intra16x16 modes:
 * 0 vertical, 1 horizontal, 2 DC, 3 plane. Intra4x4/8x8 modes 0..8.
 * Predictors read no neighbour that edgeFlags marks missing. */
#ifndef ZORVC_H264_RECONSTRUCT_H
#define ZORVC_H264_RECONSTRUCT_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* Luma inter: the residual of the coded blocks is added to the prediction
 * already in the 16x16 area. */
ZORVC_API ZorStatus zoriReconstructLumaInterMB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst, int32_t step,
                                                             uint32_t cbp, int32_t qp);
ZORVC_API ZorStatus zoriReconstructLumaInter4x4MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst, int32_t step,
                                                                uint32_t cbp, int32_t qp, const int16_t* pLevelScale,
                                                                uint8_t bypass);
ZORVC_API ZorStatus zoriReconstructLumaInter8x8MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst, int32_t step,
                                                                uint32_t cbp, int32_t qp, const int16_t* pLevelScale,
                                                                uint8_t bypass);

/* Luma intra 4x4 (16 blocks, or the 8 blocks of a 16x8 half) and 16x16.
 * The Intra4x4 forms return +11 when a mode needed a missing neighbour (128
 * stood in), and -11 at the first block whose mode is above 8 (earlier
 * blocks stay written, *ppCoeff unchanged). */
ZORVC_API ZorStatus zoriReconstructLumaIntraMB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst, int32_t step,
                                                             const int32_t* pModes, uint32_t cbp, int32_t qp,
                                                             uint32_t edgeFlags);
ZORVC_API ZorStatus zoriReconstructLumaIntra4x4MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst, int32_t step,
                                                                const int32_t* pModes, uint32_t cbp, int32_t qp,
                                                                uint32_t edgeFlags, const int16_t* pLevelScale,
                                                                uint8_t bypass);
ZORVC_API ZorStatus zoriReconstructLumaIntraHalfMB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                 int32_t step, const int32_t* pModes, uint32_t cbp,
                                                                 int32_t qp, uint32_t edgeFlags);
ZORVC_API ZorStatus zoriReconstructLumaIntraHalf4x4MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                    int32_t step, const int32_t* pModes,
                                                                    uint32_t cbp, int32_t qp, uint32_t edgeFlags,
                                                                    const int16_t* pLevelScale, uint8_t bypass);
ZORVC_API ZorStatus zoriReconstructLumaIntra16x16MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                  int32_t step, int32_t mode, uint32_t cbp,
                                                                  int32_t qp, uint32_t edgeFlags);
ZORVC_API ZorStatus zoriReconstructLumaIntra_16x16MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                   int32_t step, int32_t mode, uint32_t cbp,
                                                                   int32_t qp, uint32_t edgeFlags,
                                                                   const int16_t* pLevelScale, uint8_t bypass);

/* Luma intra 8x8 (4 blocks, or the 2 blocks of a 16x8 half). */
ZORVC_API ZorStatus zoriReconstructLumaIntra8x8MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst, int32_t step,
                                                                const int32_t* pModes, uint32_t cbp, int32_t qp,
                                                                uint32_t edgeFlags, const int16_t* pLevelScale,
                                                                uint8_t bypass);
ZORVC_API ZorStatus zoriReconstructLumaIntraHalf8x8MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                    int32_t step, const int32_t* pModes,
                                                                    uint32_t cbp, int32_t qp, uint32_t edgeFlags,
                                                                    const int16_t* pLevelScale, uint8_t bypass);

/* Chroma 4:2:0: P2R two planes sharing one step, C2R one plane of
 * interleaved U/V bytes. Coefficients in the order U DC, V DC, U AC blocks,
 * V AC blocks. */
ZORVC_API ZorStatus zoriReconstructChromaInterMB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                               uint8_t* pSrcDstV, int32_t step, uint32_t cbp,
                                                               int32_t qp);
ZORVC_API ZorStatus zoriReconstructChromaInterMB_H264_16s8u_C2R(int16_t** ppCoeff, uint8_t* pSrcDstUV, int32_t step,
                                                               uint32_t cbp, int32_t qp);
ZORVC_API ZorStatus zoriReconstructChromaInter4x4MB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                                  uint8_t* pSrcDstV, int32_t step, uint32_t cbp,
                                                                  int32_t qpU, int32_t qpV,
                                                                  const int16_t* pLevelScaleU,
                                                                  const int16_t* pLevelScaleV, uint8_t bypass);
ZORVC_API ZorStatus zoriReconstructChromaInter4x4MB_H264_16s8u_C2R(int16_t** ppCoeff, uint8_t* pSrcDstUV,
                                                                  int32_t step, uint32_t cbp, int32_t qpU,
                                                                  int32_t qpV, const int16_t* pLevelScaleU,
                                                                  const int16_t* pLevelScaleV, int32_t bypass);
ZORVC_API ZorStatus zoriReconstructChromaIntraMB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                               uint8_t* pSrcDstV, int32_t step, uint32_t mode,
                                                               uint32_t cbp, int32_t qp, uint8_t edgeFlags);
ZORVC_API ZorStatus zoriReconstructChromaIntraMB_H264_16s8u_C2R(int16_t** ppCoeff, uint8_t* pSrcDstUV, int32_t step,
                                                               uint32_t mode, uint32_t cbp, int32_t qp,
                                                               uint32_t edgeFlags);
ZORVC_API ZorStatus zoriReconstructChromaIntra4x4MB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                                  uint8_t* pSrcDstV, int32_t step, uint32_t mode,
                                                                  uint32_t cbp, int32_t qpU, int32_t qpV,
                                                                  uint8_t edgeFlags, const int16_t* pLevelScaleU,
                                                                  const int16_t* pLevelScaleV, uint8_t bypass);
ZORVC_API ZorStatus zoriReconstructChromaIntra4x4MB_H264_16s8u_C2R(int16_t** ppCoeff, uint8_t* pSrcDstUV,
                                                                  int32_t step, uint32_t mode, uint32_t cbp,
                                                                  int32_t qpU, int32_t qpV, uint32_t edgeFlags,
                                                                  const int16_t* pLevelScaleU,
                                                                  const int16_t* pLevelScaleV, int32_t bypass);
/* Split-left: the left column's availability is given per half (edgeFlags
 * bit 0x01 rows 0-3, lowerLeftFlags bit 0 rows 4-7); modes 0 DC and
 * 2 vertical. The flat forms take qp up to 51 but add a residual only up to
 * 39: for 40..51 they return -11 with the prediction written. */
ZORVC_API ZorStatus zoriReconstructChromaIntraHalfsMB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                                    uint8_t* pSrcDstV, int32_t step, uint32_t mode,
                                                                    uint32_t cbp, int32_t qp, uint8_t edgeFlags,
                                                                    uint8_t lowerLeftFlags);
ZORVC_API ZorStatus zoriReconstructChromaIntraHalvesMB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                                     uint8_t* pSrcDstV, int32_t step, uint32_t mode,
                                                                     uint32_t cbp, int32_t qp, uint8_t edgeFlags,
                                                                     uint8_t lowerLeftFlags);
ZORVC_API ZorStatus zoriReconstructChromaIntraHalvesMB_H264_16s8u_C2R(int16_t** ppCoeff, uint8_t* pSrcDstUV,
                                                                     int32_t step, uint32_t mode, uint32_t cbp,
                                                                     int32_t qp, uint32_t edgeFlags,
                                                                     uint32_t lowerLeftFlags);
ZORVC_API ZorStatus zoriReconstructChromaIntraHalfs4x4MB_H264_16s8u_P2R(
    int16_t** ppCoeff, uint8_t* pSrcDstU, uint8_t* pSrcDstV, int32_t step, uint32_t mode, uint32_t cbp, int32_t qpU,
    int32_t qpV, uint8_t edgeFlags, uint8_t lowerLeftFlags, const int16_t* pLevelScaleU,
    const int16_t* pLevelScaleV, uint8_t bypass);
ZORVC_API ZorStatus zoriReconstructChromaIntraHalves4x4MB_H264_16s8u_P2R(
    int16_t** ppCoeff, uint8_t* pSrcDstU, uint8_t* pSrcDstV, int32_t step, uint32_t mode, uint32_t cbp, int32_t qpU,
    int32_t qpV, uint8_t edgeFlags, uint8_t lowerLeftFlags, const int16_t* pLevelScaleU,
    const int16_t* pLevelScaleV, uint8_t bypass);

ZORVC_EXTERN_C_END
#endif
