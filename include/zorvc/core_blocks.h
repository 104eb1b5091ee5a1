/* Block arithmetic, prediction-error blocks, scans and 8x8 DCTs. */
#ifndef ZORVC_CORE_BLOCKS_H
#define ZORVC_CORE_BLOCKS_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* Block averages (a + b + 1) >> 1; the in-place forms average pSrc into
   pSrcDst. Steps are in bytes. */
ZORVC_API ZorStatus zoriAverage16x16_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                             int32_t srcDstStep);
ZORVC_API ZorStatus zoriAverage8x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep);
ZORVC_API ZorStatus zoriAverage16x16_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                            int32_t src2Step, uint8_t* pDst, int32_t dstStep);
ZORVC_API ZorStatus zoriAverage8x8_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                          int32_t src2Step, uint8_t* pDst, int32_t dstStep);

/* Coefficient scans of an 8x8 int16 block. scan: 1 alternate-vertical,
   2 alternate-horizontal, any other value zigzag. Forward: count (1..64) is
   the number of non-zero values expected; below 20 only the first count
   non-zero values in scan order are kept. Inverse: reads pSrc[0..lastIndex]. */
ZORVC_API ZorStatus zoriScanFwd_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t count, int32_t scan);
ZORVC_API ZorStatus zoriScanInv_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t lastIndex, int32_t scan);

/* Residual add: each sample becomes clamp(wrap16(sample + residual), 0, 255).
   zoriAdd8x8HP adds onto a prediction from pRef at the half-sample position
   acc (bit 0 horizontal, bit 1 vertical; it reads 9 columns and/or 9 rows
   where the position needs them), rounding half up when roundControl bit 0
   is 0 and down when it is 1. Steps are in bytes. */
ZORVC_API ZorStatus zoriAdd8x8HP_16s8u_C1RS(const int16_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                            int32_t refStep, uint8_t* pDst, int32_t dstStep, int32_t acc,
                                            int32_t roundControl);
ZORVC_API ZorStatus zoriAdd8x8_16s8u_C1IRS(const int16_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                           int32_t srcDstStep);
ZORVC_API ZorStatus zoriAddC8x8_16s8u_C1IR(int16_t value, uint8_t* pSrcDst, int32_t step);
/* Number of zero values among 64. */
ZORVC_API ZorStatus zoriCountZeros8x8_16s_C1(const int16_t* pSrc, int32_t* pCount);
/* Differences pSrc1 - pSrc2 as int16 (16-bit inputs wrap). Steps in bytes. */
ZORVC_API ZorStatus zoriSub16x16_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                           int32_t src2Step, int16_t* pDst, int32_t dstStep);
ZORVC_API ZorStatus zoriSub8x8_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                         int32_t src2Step, int16_t* pDst, int32_t dstStep);
ZORVC_API ZorStatus zoriSub4x4_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                         int32_t src2Step, int16_t* pDst, int32_t dstStep);
ZORVC_API ZorStatus zoriSub8x8_16u16s_C1R(const uint16_t* pSrc1, int32_t src1Step, const uint16_t* pSrc2,
                                          int32_t src2Step, int16_t* pDst, int32_t dstStep);
ZORVC_API ZorStatus zoriSub4x4_16u16s_C1R(const uint16_t* pSrc1, int32_t src1Step, const uint16_t* pSrc2,
                                          int32_t src2Step, int16_t* pDst, int32_t dstStep);

/* Prediction-error blocks: pDstDiff = current - prediction (int16), the
   prediction taken from pSrcRef at the half-sample position mcType (only
   bits 2-3 count: 0 full, 4 vertical, 8 horizontal, 12 both; the reference
   is read over one more column and/or row where the position needs them),
   rounding half up with roundControl 0 and down with 1 (bit 0 only). The C1
   forms also write the prediction (int16) when pDstPredictor is not null.
   zoriGetDiff4x4 always takes the full-sample difference and uses only its
   first six arguments. C2P2: two interleaved components in, one difference
   block per component out. Steps are in bytes. */
ZORVC_API ZorStatus zoriGetDiff16x16_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                              int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep,
                                              int16_t* pDstPredictor, int32_t dstPredictorStep, int32_t mcType,
                                              int32_t roundControl);
ZORVC_API ZorStatus zoriGetDiff16x8_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                             int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep,
                                             int16_t* pDstPredictor, int32_t dstPredictorStep, int32_t mcType,
                                             int32_t roundControl);
ZORVC_API ZorStatus zoriGetDiff8x16_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                             int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep,
                                             int16_t* pDstPredictor, int32_t dstPredictorStep, int32_t mcType,
                                             int32_t roundControl);
ZORVC_API ZorStatus zoriGetDiff8x8_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                            int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep,
                                            int16_t* pDstPredictor, int32_t dstPredictorStep, int32_t mcType,
                                            int32_t roundControl);
ZORVC_API ZorStatus zoriGetDiff8x4_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                            int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep,
                                            int16_t* pDstPredictor, int32_t dstPredictorStep, int32_t mcType,
                                            int32_t roundControl);
ZORVC_API ZorStatus zoriGetDiff4x4_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                            int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep,
                                            int16_t* pDstPredictor, int32_t dstPredictorStep, int32_t mcType,
                                            int32_t roundControl);
ZORVC_API ZorStatus zoriGetDiff8x8_8u16s_C2P2(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                              int32_t srcRefStep, int16_t* pDstDiff1, int32_t dstDiff1Step,
                                              int16_t* pDstDiff2, int32_t dstDiff2Step, int32_t mcType,
                                              int32_t roundControl);
ZORVC_API ZorStatus zoriGetDiff8x4_8u16s_C2P2(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                              int32_t srcRefStep, int16_t* pDstDiff1, int32_t dstDiff1Step,
                                              int16_t* pDstDiff2, int32_t dstDiff2Step, int32_t mcType,
                                              int32_t roundControl);

/* Bidirectional prediction-error blocks: each reference is predicted at its
   own position (mcTypeF, mcTypeB, coded as above) with roundControl, the two
   predictions are averaged half up, and current - average is written. */
ZORVC_API ZorStatus zoriGetDiff16x16B_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRefF,
    int32_t srcRefFStep, int32_t mcTypeF, const uint8_t* pSrcRefB, int32_t srcRefBStep, int32_t mcTypeB,
    int16_t* pDstDiff, int32_t dstDiffStep, int32_t roundControl);
ZORVC_API ZorStatus zoriGetDiff16x8B_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRefF,
    int32_t srcRefFStep, int32_t mcTypeF, const uint8_t* pSrcRefB, int32_t srcRefBStep, int32_t mcTypeB,
    int16_t* pDstDiff, int32_t dstDiffStep, int32_t roundControl);
ZORVC_API ZorStatus zoriGetDiff8x16B_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRefF,
    int32_t srcRefFStep, int32_t mcTypeF, const uint8_t* pSrcRefB, int32_t srcRefBStep, int32_t mcTypeB,
    int16_t* pDstDiff, int32_t dstDiffStep, int32_t roundControl);
ZORVC_API ZorStatus zoriGetDiff8x8B_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRefF,
    int32_t srcRefFStep, int32_t mcTypeF, const uint8_t* pSrcRefB, int32_t srcRefBStep, int32_t mcTypeB,
    int16_t* pDstDiff, int32_t dstDiffStep, int32_t roundControl);
ZORVC_API ZorStatus zoriGetDiff8x4B_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRefF,
    int32_t srcRefFStep, int32_t mcTypeF, const uint8_t* pSrcRefB, int32_t srcRefBStep, int32_t mcTypeB,
    int16_t* pDstDiff, int32_t dstDiffStep, int32_t roundControl);
ZORVC_API ZorStatus zoriGetDiff8x8B_8u16s_C2P2(const uint8_t* pSrcCur, int32_t srcCurStep,
    const uint8_t* pSrcRefF, int32_t srcRefFStep, int32_t mcTypeF, const uint8_t* pSrcRefB, int32_t srcRefBStep,
    int32_t mcTypeB, int16_t* pDstDiff1, int32_t dstDiff1Step, int16_t* pDstDiff2, int32_t dstDiff2Step,
    int32_t roundControl);
ZORVC_API ZorStatus zoriGetDiff8x4B_8u16s_C2P2(const uint8_t* pSrcCur, int32_t srcCurStep,
    const uint8_t* pSrcRefF, int32_t srcRefFStep, int32_t mcTypeF, const uint8_t* pSrcRefB, int32_t srcRefBStep,
    int32_t mcTypeB, int16_t* pDstDiff1, int32_t dstDiff1Step, int16_t* pDstDiff2, int32_t dstDiff2Step,
    int32_t roundControl);

/* 8x8 DCT of two interleaved 8-bit channels (8 rows of 16 bytes: U at even,
   V at odd bytes) into two 64-coefficient blocks (raster order, DC = (sum +
   4) >> 3), and back. flags bit 1 fills U, bit 0 fills V with the low 8 bits
   of its DC >> 3 instead of transforming it. Steps are in bytes, not
   checked, and must leave room for 16 bytes a row. */
ZORVC_API ZorStatus zoriDCT8x8Fwd_8u16s_C2P2(const uint8_t* pSrc, int32_t srcStep, int16_t* pDstU, int16_t* pDstV);
ZORVC_API ZorStatus zoriDCT8x8InvOrSet_16s8u_P2C2(const int16_t* pSrcU, const int16_t* pSrcV, uint8_t* pDst,
                                                  int32_t dstStep, int32_t flags);

/* Inverse 8x8 DCT of a transposed coefficient block (element 8k+m: horizontal
   frequency k, vertical frequency m) into 8-bit samples (0..255) or 16-bit
   residuals (-256..255), in AAN fixed-point arithmetic (bit-exact, not an
   accuracy-certified transform). count: 10 and above full transform; 1..9
   reads only the 4x4 corner (elements 0-3, 8-11, 16-19, 24-27); 0 writes
   coefficient 0 / 8 everywhere; below 0 the same in the 8-bit forms and zeros
   in the 16-bit forms. The P2C2 forms write the first block to even and the
   second to odd elements. dstStep is in bytes, 1 or more. */
ZORVC_API ZorStatus zoriDCT8x8Inv_AANTransposed_16s8u_C1R(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep,
                                                          int32_t count);
ZORVC_API ZorStatus zoriDCT8x8Inv_AANTransposed_16s_C1R(const int16_t* pSrc, int16_t* pDst, int32_t dstStep,
                                                        int32_t count);
ZORVC_API ZorStatus zoriDCT8x8Inv_AANTransposed_16s8u_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV,
                                                            uint8_t* pDst, int32_t dstStep, int32_t countU,
                                                            int32_t countV);
ZORVC_API ZorStatus zoriDCT8x8Inv_AANTransposed_16s_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV, int16_t* pDst,
                                                          int32_t dstStep, int32_t countU, int32_t countV);

ZORVC_EXTERN_C_END
#endif
