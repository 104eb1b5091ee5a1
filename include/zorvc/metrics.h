/* Block-matching metrics.

   Blocks are width x height, given by the top-left sample and a row step in
   bytes (also for 16-bit samples); steps may be zero or negative unless a
   function says otherwise. Position codes `mcType`: 4 vertical half sample
   (reads one more row), 8 horizontal (one more column, one more pair in
   interleaved rows), 12 four-point (both); two-point predictions round half
   up, four-point ones add 2 before the shift. */
#ifndef ZORVC_METRICS_H
#define ZORVC_METRICS_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* SAD at a half-sample position: only bits 2-3 of mcType count. */
ZORVC_API ZorStatus zoriSAD16x16_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                       int32_t* pSAD, int32_t mcType);
ZORVC_API ZorStatus zoriSAD16x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                          int32_t* pSAD, int32_t mcType);
ZORVC_API ZorStatus zoriSAD8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                         int32_t* pSAD, int32_t mcType);
/* 16-bit samples: predictions saturate at 65535 and each absolute difference
   adds to the total as a signed 16-bit value. */
ZORVC_API ZorStatus zoriSAD16x16_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef,
                                            int32_t refStep, int32_t* pSAD, int32_t mcType);
ZORVC_API ZorStatus zoriSAD8x8_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef,
                                          int32_t refStep, int32_t* pSAD, int32_t mcType);
ZORVC_API ZorStatus zoriSAD4x4_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef,
                                          int32_t refStep, int32_t* pSAD, int32_t mcType);
/* Two interleaved components, 8 pairs a row: SAD of the even bytes in
   *pSAD1, of the odd bytes in *pSAD2. Steps must be positive. */
ZORVC_API ZorStatus zoriSAD8x8_8u32s_C2R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                         int32_t* pSAD1, int32_t* pSAD2, int32_t mcType);
/* Full-sample SAD only; mcType is ignored. */
ZORVC_API ZorStatus zoriSAD4x4_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                     int32_t* pSAD, int32_t mcType);
ZORVC_API ZorStatus zoriSAD4x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                         int32_t* pSAD, int32_t mcType);
ZORVC_API ZorStatus zoriSAD8x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                          int32_t* pSAD, int32_t mcType);
ZORVC_API ZorStatus zoriSAD8x4_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                         int32_t* pSAD, int32_t mcType);

/* Sums of squared differences. SSD: only bits 2-3 of mcType count.
   SqrDiff16x16: mcType must be 0, 4, 8 or 12, else StatusUnknownModeWarning
   and nothing written. SqrDiff16x16B: against the rounded-up average of two
   predictions, of whose codes only bits 2-3 count. */
ZORVC_API ZorStatus zoriSSD4x4_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                         int32_t* pSSD, int32_t mcType);
ZORVC_API ZorStatus zoriSSD8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                         int32_t* pSSD, int32_t mcType);
ZORVC_API ZorStatus zoriSqrDiff16x16_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                           int32_t mcType, int32_t* pResult);
ZORVC_API ZorStatus zoriSqrDiff16x16B_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRefF, int32_t stepF,
                                            int32_t mcTypeF, const uint8_t* pRefB, int32_t stepB, int32_t mcTypeB,
                                            int32_t* pResult);

/* Full-sample SADs of the four 8x8 quarters or sixteen 4x4 sub-blocks of a
   16x16 block, in raster order; the last argument is ignored. 16-bit samples
   are read as signed 16-bit values. */
ZORVC_API ZorStatus zoriSAD16x16Blocks8x8_8u16u(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                int32_t refStep, uint16_t* pSAD, int32_t unused);
ZORVC_API ZorStatus zoriSAD16x16Blocks4x4_8u16u(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                int32_t refStep, uint16_t* pSAD, int32_t unused);
ZORVC_API ZorStatus zoriSAD16x16Blocks8x8_16u32u_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef,
                                                     int32_t refStep, uint32_t* pSAD, int32_t unused);
ZORVC_API ZorStatus zoriSAD16x16Blocks4x4_16u32u_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef,
                                                     int32_t refStep, uint32_t* pSAD, int32_t unused);
/* Frame value: rows 1 apart within each 8-row half; field value: rows 2
   apart. The 16-bit form sums 16-bit differences modulo 65536. */
ZORVC_API ZorStatus zoriFrameFieldSAD16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pFrameSAD,
                                                     int32_t* pFieldSAD);
ZORVC_API ZorStatus zoriFrameFieldSAD16x16_16s32s_C1R(const int16_t* pSrc, int32_t srcStep, int32_t* pFrameSAD,
                                                      int32_t* pFieldSAD);
/* 8x8 differences src - ref (diffStep in bytes) and their SAD; pSAD is
   required like the other pointers. */
ZORVC_API ZorStatus zoriSubSAD8x8_8u16s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                            int16_t* pDiff, int32_t diffStep, int32_t* pSAD);

/* SADs at N & ~7 consecutive horizontal positions (N >= 8); the reference
   rows hold (N & ~7) + width - 1 bytes. The I forms also give the lowest
   position of the smallest SAD. */
ZORVC_API ZorStatus zoriSAD16x16xN_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                             int32_t refStep, uint16_t* pSAD, int32_t N);
ZORVC_API ZorStatus zoriSAD8x8xN_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                           uint16_t* pSAD, int32_t N);
ZORVC_API ZorStatus zoriSAD4x4xN_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                           uint16_t* pSAD, int32_t N);
ZORVC_API ZorStatus zoriSAD2x2xN_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                           uint16_t* pSAD, int32_t N);
ZORVC_API ZorStatus zoriSAD16x16xNI_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                              int32_t refStep, uint16_t* pSAD, int32_t N, int32_t* pIndex);
ZORVC_API ZorStatus zoriSAD8x8xNI_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                            int32_t refStep, uint16_t* pSAD, int32_t N, int32_t* pIndex);
ZORVC_API ZorStatus zoriSAD4x4xNI_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                            int32_t refStep, uint16_t* pSAD, int32_t N, int32_t* pIndex);

/* Sums of absolute 4x4 Hadamard coefficients of src - ref (larger blocks:
   the sum over their 4x4 sub-blocks); SAT8x8D: of the 8x8 transform. */
ZORVC_API ZorStatus zoriSATD4x4_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                          int32_t* pSATD);
ZORVC_API ZorStatus zoriSATD4x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                          int32_t* pSATD);
ZORVC_API ZorStatus zoriSATD8x4_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                          int32_t* pSATD);
ZORVC_API ZorStatus zoriSATD8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                          int32_t* pSATD);
ZORVC_API ZorStatus zoriSATD8x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                           int32_t* pSATD);
ZORVC_API ZorStatus zoriSATD16x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                           int32_t* pSATD);
ZORVC_API ZorStatus zoriSATD16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                            int32_t refStep, int32_t* pSATD);
ZORVC_API ZorStatus zoriSAT8x8D_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                          int32_t* pSATD);
/* Differences modulo 65536, read as signed 16-bit values. */
ZORVC_API ZorStatus zoriSAT8x8D_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef,
                                           int32_t refStep, int32_t* pSATD);

/* Sums of src - pred per 4x4 sub-block (raster order) and, when pDiff is not
   null, the differences grouped 16 per sub-block (4 rows of 4). 16-bit forms:
   differences wrap to 16 bits; the lowest bit of each step is ignored.
   C2P2: the even and odd bytes of the source against two planes; the
   differences are written only when both pDiff1 and pDiff2 are given. */
ZORVC_API ZorStatus zoriSumsDiff16x16Blocks4x4_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pPred,
                                                        int32_t predStep, int16_t* pSums, int16_t* pDiff);
ZORVC_API ZorStatus zoriSumsDiff8x8Blocks4x4_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pPred,
                                                      int32_t predStep, int16_t* pSums, int16_t* pDiff);
ZORVC_API ZorStatus zoriSumsDiff16x16Blocks4x4_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pPred,
                                                          int32_t predStep, int32_t* pSums, int16_t* pDiff);
ZORVC_API ZorStatus zoriSumsDiff8x8Blocks4x4_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pPred,
                                                        int32_t predStep, int32_t* pSums, int16_t* pDiff);
ZORVC_API ZorStatus zoriSumsDiff8x8Blocks4x4_8u16s_C2P2(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pPred1,
                                                        int32_t predStep1, const uint8_t* pPred2, int32_t predStep2,
                                                        int16_t* pSums1, int16_t* pDiff1, int16_t* pSums2,
                                                        int16_t* pDiff2);

/* 8x8 variance (single precision, truncated) and the sum (not the mean) of
   the samples; the two names of each are one function. The 16-bit form sums
   columns with 16-bit saturation and squares with 32-bit wrap. */
ZORVC_API ZorStatus zoriVarSum8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum);
ZORVC_API ZorStatus zoriVarMean8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum);
ZORVC_API ZorStatus zoriVarSum8x8_16s32s_C1R(const int16_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum);
ZORVC_API ZorStatus zoriVarMean8x8_16s32s_C1R(const int16_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum);
/* Per 8x8 quarter k: pMean[k] = (pSrcSum[k] - prediction sum) / 8 toward
   zero, pVar[k] = (squared error sum - pMean[k]^2) >> 6, or 0. mcType must be
   0, 4, 8 or 12, else StatusUnknownModeWarning and nothing written. */
ZORVC_API ZorStatus zoriVarMeanDiff16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                   int32_t refStep, const int32_t* pSrcSum, int32_t* pVar,
                                                   int32_t* pMean, int32_t mcType);
ZORVC_API ZorStatus zoriVarMeanDiff16x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                  int32_t refStep, const int32_t* pSrcSum, int32_t* pVar,
                                                  int32_t* pMean, int32_t mcType);
/* 256 times the variance: sum of squares - floor(sum^2 / 256). */
ZORVC_API ZorStatus zoriVariance16x16_8u32s(const uint8_t* pSrc, int32_t srcStep, int32_t* pResult);
/* Sum of |sample - mean|, the mean rounded half up. */
ZORVC_API ZorStatus zoriMeanAbsDev16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pResult);
ZORVC_API ZorStatus zoriMeanAbsDev8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pResult);

/* Flag 1 when more than `count` of the 15x15 positions differ from their
   right or lower neighbour by more than `threshold`. 16-bit form: the low 16
   bits of threshold count, except that a threshold above 65535 qualifies no
   position; count is signed. */
ZORVC_API ZorStatus zoriEdgesDetect16x16_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t threshold, uint8_t count,
                                                uint8_t* pFlag);
ZORVC_API ZorStatus zoriEdgesDetect16x16_16u_C1R(const uint16_t* pSrc, int32_t srcStep, int32_t threshold,
                                                 int32_t count, int32_t* pFlag);

ZORVC_EXTERN_C_END
#endif
