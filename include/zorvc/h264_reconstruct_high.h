/* H.264 macroblock reconstruction at high bit depth (and 8-bit 4:2:2 chroma),
 * in place, through one record per sample plane.
 *
 * H264HighReconstructPlaneArgs: ppCoeff is the address of the plane's
 * coefficient cursor (int32_t** in the 32s16u forms, int16_t** in the 16s8u
 * forms); *ppCoeff advances past every consumed block. pSrcDst is the
 * plane's top-left sample (uint16_t* in the 32s16u forms, uint8_t* in the
 * 16s8u forms), step its row step in samples. qp includes the bit-depth
 * offset. pLevelScale is the level-scale table of qp % 6 (16 entries for the
 * 4x4 forms, 64 for the 8x8 forms), required even when nothing is coded.
 * A plane is lossless when bypass is non-zero and qp is 0. Samples are
 * clamped to 0..2^bitDepth - 1; bitDepth is not checked (results outside
 * 8..14 are unspecified but always safe). The functions never write the
 * record. Consumed coefficients are working storage.
 *
 * cbp (bit set = coefficients present): luma 4x4 forms bits 1-16 (decoding
 * order), Intra16x16 bit 0 the DC block and bits 1-16, 8x8 forms bits 0-3,
 * half forms bits 0-7 or 0-1; chroma bit 0 the plane's DC block and bits
 * 1-4 (4:2:0) or 1-8 (4:2:2) its AC blocks in raster order.
 * edgeFlags (bit set = neighbour missing): 0x01 left, 0x04 top, 0x10
 * top-left, 0x20 top-right. */
#ifndef ZORVC_H264_RECONSTRUCT_HIGH_H
#define ZORVC_H264_RECONSTRUCT_HIGH_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

typedef struct H264HighReconstructPlaneArgs {
  void* ppCoeff;
  void* pSrcDst;
  int32_t step;
  uint32_t cbp;
  int32_t qp;
  const int16_t* pLevelScale;
  int32_t bypass;
  int32_t bitDepth;
} H264HighReconstructPlaneArgs;

/* Luma, one record; qp 0..6 * bitDepth + 3. Inter forms add the residual to
 * the prediction in the 16x16 area. */
ZORVC_API ZorStatus zoriReconstructLumaInter4x4_H264High_32s16u_IP1R(const H264HighReconstructPlaneArgs* pArgs);
ZORVC_API ZorStatus zoriReconstructLumaInter8x8_H264High_32s16u_IP1R(const H264HighReconstructPlaneArgs* pArgs);

/* Intra16x16 modes 0 vertical, 1 horizontal, 2 DC, 3 plane. Intra4x4 and
 * Intra8x8 modes 0..8 per block: -11 at the first block whose mode is above
 * 8 (earlier blocks stay written, *ppCoeff unchanged); the 4x4 forms return
 * +11 when half the sample range stood in for a missing neighbour. */
ZORVC_API ZorStatus zoriReconstructLumaIntra16x16_H264High_32s16u_IP1R(const H264HighReconstructPlaneArgs* pArgs,
                                                                      int32_t mode, int32_t edgeFlags);
ZORVC_API ZorStatus zoriReconstructLumaIntra4x4_H264High_32s16u_IP1R(const H264HighReconstructPlaneArgs* pArgs,
                                                                    const int32_t* pModes, int32_t edgeFlags);
ZORVC_API ZorStatus zoriReconstructLumaIntraHalf4x4_H264High_32s16u_IP1R(const H264HighReconstructPlaneArgs* pArgs,
                                                                        const int32_t* pModes, int32_t edgeFlags);
ZORVC_API ZorStatus zoriReconstructLumaIntra8x8_H264High_32s16u_IP1R(const H264HighReconstructPlaneArgs* pArgs,
                                                                    const int32_t* pModes, int32_t edgeFlags);
ZORVC_API ZorStatus zoriReconstructLumaIntraHalf8x8_H264High_32s16u_IP1R(const H264HighReconstructPlaneArgs* pArgs,
                                                                        const int32_t* pModes, int32_t edgeFlags);

/* Chroma: ppPlaneArgs holds the U and V records. Coefficients are consumed
 * U DC, V DC, U AC blocks, V AC blocks (the two records may share one
 * cursor). qp: 32s16u forms 0..6 * bitDepth - 9 with U's bitDepth for both
 * planes; 16s8u forms 0..39. The 4:2:2 forms take the DC level scale of
 * (qp + 3) % 6 of each plane. Intra modes 0 DC, 1 horizontal, 2 vertical,
 * 3 plane; the split-left forms take the left column's availability per
 * half (edgeFlags bit 0x01 the upper half, lowerLeftFlags bit 0 the lower);
 * 4:2:0 split-left allows modes 0 and 2, 4:2:2 mode 0 only. */
ZORVC_API ZorStatus zoriReconstructChromaInter4x4_H264High_32s16u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs);
ZORVC_API ZorStatus zoriReconstructChromaIntra4x4_H264High_32s16u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs, uint32_t mode, uint32_t edgeFlags);
ZORVC_API ZorStatus zoriReconstructChromaIntraHalf4x4_H264High_32s16u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs, uint32_t mode, uint32_t edgeFlags,
    uint32_t lowerLeftFlags);
ZORVC_API ZorStatus zoriReconstructChroma422Inter4x4_H264High_32s16u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs, int32_t dcLevelScaleU, int32_t dcLevelScaleV);
ZORVC_API ZorStatus zoriReconstructChroma422Intra4x4_H264High_32s16u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs, uint32_t mode, uint32_t edgeFlags,
    int32_t dcLevelScaleU, int32_t dcLevelScaleV);
ZORVC_API ZorStatus zoriReconstructChroma422IntraHalf4x4_H264High_32s16u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs, uint32_t mode, uint32_t edgeFlags,
    uint32_t lowerLeftFlags, int32_t dcLevelScaleU, int32_t dcLevelScaleV);
ZORVC_API ZorStatus zoriReconstructChroma422Inter4x4_H264High_16s8u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs, int32_t dcLevelScaleU, int32_t dcLevelScaleV);
ZORVC_API ZorStatus zoriReconstructChroma422Intra4x4_H264High_16s8u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs, uint32_t mode, uint32_t edgeFlags,
    int32_t dcLevelScaleU, int32_t dcLevelScaleV);
ZORVC_API ZorStatus zoriReconstructChroma422IntraHalf4x4_H264High_16s8u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs, uint32_t mode, uint32_t edgeFlags,
    uint32_t lowerLeftFlags, int32_t dcLevelScaleU, int32_t dcLevelScaleV);

ZORVC_EXTERN_C_END
#endif
