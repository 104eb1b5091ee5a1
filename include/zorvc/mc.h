/* Motion compensation with residual and half-sample copies.

   Position words: the copies and interpolate-average functions take `acc`
   (bit 0 horizontal half sample, bit 1 vertical); the motion-compensation
   functions take `mcType` (4 vertical, 8 horizontal, 12 both; only bits 2-3
   count). `rounding` 0 rounds averages half up, 1 rounds them down (see each
   family for the bits it reads). Steps count bytes, the residual's too, and
   may be negative. A horizontal half-sample position reads one more column of
   the reference (one more pair in interleaved rows), a vertical one one more
   row, four-point both. */
#ifndef ZORVC_MC_H
#define ZORVC_MC_H
#include "zorvc/types.h"

/* Predicts small blocks from one or two reference pictures at full- or half-sample positions. The
   copies store the prediction, the MC functions add a 16-bit residual and clamp, and the
   interpolate-average functions blend it into what the destination already holds. Two calls can
   therefore build a two-reference prediction without a residual: a half-sample copy first, then an
   interpolate-average on the same destination. The position codes do not convert by a shift: acc 1
   (horizontal) corresponds to mcType 8, acc 2 (vertical) to mcType 4, and acc 3 to 12. */
ZORVC_EXTERN_C_BEGIN

/* Half-sample block copies: only bits 0-1 of acc and bit 0 of rounding count. */
ZORVC_API ZorStatus zoriCopy16x16HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                           int32_t acc, int32_t rounding);
/* The name gives width x height: acc 1 reads 8 rows of 17 samples, acc 2 reads 9 rows of 16, acc 3
   reads 9 rows of 17. */
ZORVC_API ZorStatus zoriCopy16x8HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                          int32_t acc, int32_t rounding);
/* Neighbours 10 and 11 sum to 21, so the half-sample value is 11 with rounding 0 and 10 with
   rounding 1. */
ZORVC_API ZorStatus zoriCopy8x8HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                         int32_t acc, int32_t rounding);
/* An mcType must not be passed as acc: 4, 8 and 12 have bits 0-1 clear and would select the
   full-sample copy. */
ZORVC_API ZorStatus zoriCopy8x4HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                         int32_t acc, int32_t rounding);
/* Full-sample only, so there is nothing to round and no extra row or column is read. */
ZORVC_API ZorStatus zoriCopy16x16_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep);
/* Row r starts at pSrc + r * srcStep. With a negative step the pointer names the row at the
   highest address: at step -720, row 7 lies 5040 bytes below pSrc. */
ZORVC_API ZorStatus zoriCopy8x8_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep);

/* One reference: dst = clamp(prediction + residual, 0, 255). The 16x8UV and
   16x4 forms take rows of 8 interleaved U,V pairs (and an interleaved
   residual); their horizontal neighbour is 2 bytes away. */
ZORVC_API ZorStatus zoriMC16x16_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                      int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t mcType,
                                      int32_t rounding);
/* A packed residual of 16 int16 values a row needs residualStep 32, not 16. The clamp comes after
   the addition: prediction 250 with residual 10 gives 255. */
ZORVC_API ZorStatus zoriMC16x8_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                     int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t mcType,
                                     int32_t rounding);
/* The two-byte neighbour distance keeps U averaged with U and V with V. A horizontal half-sample
   position therefore reads 18 bytes a row, not 17. */
ZORVC_API ZorStatus zoriMC16x8UV_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                       int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t mcType,
                                       int32_t rounding);
/* Interleaved although the name carries no UV. On a single-component plane, a horizontal position
   would average samples two apart instead of adjacent ones. */
ZORVC_API ZorStatus zoriMC16x4_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                     int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t mcType,
                                     int32_t rounding);

/* Two references: each predicted with the shared rounding, averaged half up,
   then the residual added with a clamp. */
ZORVC_API ZorStatus zoriMC16x16B_8u_C1(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB,
                                       int32_t stepB, int32_t mcTypeB, const int16_t* pResidual,
                                       int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding);
/* With rounding 1, forward neighbours 10 and 11 predict 10. A backward full sample of 13 then
   gives (10 + 13 + 1) >> 1 = 12, since this second average ignores rounding. A residual of -20
   clamps the result to 0. */
ZORVC_API ZorStatus zoriMC16x8B_8u_C1(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB,
                                      int32_t stepB, int32_t mcTypeB, const int16_t* pResidual,
                                      int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding);
/* Each reference has its own step and position, so one may be full-sample while the other is
   half-sample. The readable margin has to be worked out for each separately. */
ZORVC_API ZorStatus zoriMC16x8BUV_8u_C1(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB,
                                        int32_t stepB, int32_t mcTypeB, const int16_t* pResidual,
                                        int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding);
/* Each reference's step and position code directly follow its pointer, unlike the one-reference
   forms, where mcType comes after the destination step. These are all int32_t, so swapped
   arguments still compile. */
ZORVC_API ZorStatus zoriMC16x4B_8u_C1(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB,
                                      int32_t stepB, int32_t mcTypeB, const int16_t* pResidual,
                                      int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding);

/* 8-wide blocks. */
ZORVC_API ZorStatus zoriMC8x16_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                     int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t mcType,
                                     int32_t rounding);
/* Samples here are not interleaved: the horizontal neighbour is the next byte. A packed 8-wide
   residual has residualStep 16. */
ZORVC_API ZorStatus zoriMC8x8_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                    int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t mcType,
                                    int32_t rounding);
/* The three steps are independent, so doubling each one processes four alternate rows of an 8x8
   area. */
ZORVC_API ZorStatus zoriMC8x4_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                    int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t mcType,
                                    int32_t rounding);
ZORVC_API ZorStatus zoriMC8x16B_8u_C1(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB,
                                      int32_t stepB, int32_t mcTypeB, const int16_t* pResidual,
                                      int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding);
/* The single rounding argument governs both predictions; it cannot differ between the references. */
ZORVC_API ZorStatus zoriMC8x8B_8u_C1(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB,
                                     int32_t stepB, int32_t mcTypeB, const int16_t* pResidual,
                                     int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding);
ZORVC_API ZorStatus zoriMC8x4B_8u_C1(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB,
                                     int32_t stepB, int32_t mcTypeB, const int16_t* pResidual,
                                     int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding);

/* Interleaved chroma (8 U,V pairs a row) with one residual plane per
   component. Two-sample averages follow bit 0 of rounding; four-point
   averages round half up only when rounding is 0. */
ZORVC_API ZorStatus zoriMC8x8_16s8u_P2C2R(const uint8_t* pRef, int32_t refStep, const int16_t* pResidualU,
                                          const int16_t* pResidualV, int32_t residualStep, uint8_t* pDst,
                                          int32_t dstStep, int32_t mcType, int32_t rounding);
/* Bit 0 and the whole value of rounding can disagree: with rounding 2, two-sample averages still
   round half up but four-point ones do not. Pass 0 or 1 to keep them consistent. */
ZORVC_API ZorStatus zoriMC8x4_16s8u_P2C2R(const uint8_t* pRef, int32_t refStep, const int16_t* pResidualU,
                                          const int16_t* pResidualV, int32_t residualStep, uint8_t* pDst,
                                          int32_t dstStep, int32_t mcType, int32_t rounding);
/* The U residual goes to the even destination bytes and the V residual to the odd ones. Both
   planes share residualStep, so they must have the same row spacing. */
ZORVC_API ZorStatus zoriMC8x8B_16s8u_P2C2R(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF,
                                           const uint8_t* pRefB, int32_t stepB, int32_t mcTypeB,
                                           const int16_t* pResidualU, const int16_t* pResidualV,
                                           int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding);
/* With mcTypeF 12 and mcTypeB 0, the forward reference supplies 5 rows of 9 pairs (18 bytes) and
   the backward one 4 rows of 8 pairs. */
ZORVC_API ZorStatus zoriMC8x4B_16s8u_P2C2R(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF,
                                           const uint8_t* pRefB, int32_t stepB, int32_t mcTypeB,
                                           const int16_t* pResidualU, const int16_t* pResidualV,
                                           int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding);

/* Small blocks: rounding is used as a whole value, p = (sum + 1 - rounding) / 2
   (four-point: (sum + 2 - rounding) / 4), truncating toward zero. */
ZORVC_API ZorStatus zoriMC4x8_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                    int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t mcType,
                                    int32_t rounding);
/* Division and an arithmetic shift differ once the numerator is negative: samples 0 and 1 with
   rounding 3 give -1 / 2 = 0, where a shift would give -1. */
ZORVC_API ZorStatus zoriMC4x4_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                    int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t mcType,
                                    int32_t rounding);
/* Rounding 0 and 1 match the larger blocks, but other values do not: a sum of 20 with rounding 2
   gives 19 / 2 = 9, while using bit 0 alone would give 10. */
ZORVC_API ZorStatus zoriMC4x2_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                    int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t mcType,
                                    int32_t rounding);
/* Four-point example: samples 1, 2, 3 and 4 sum to 10, giving 12 / 4 = 3 with rounding 0 and 11 /
   4 = 2 with rounding 1. */
ZORVC_API ZorStatus zoriMC2x4_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                    int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t mcType,
                                    int32_t rounding);
/* At mcType 12 this reads a 3x3 area, more than twice the block's own four samples. */
ZORVC_API ZorStatus zoriMC2x2_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                    int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t mcType,
                                    int32_t rounding);
ZORVC_API ZorStatus zoriMC4x8B_8u_C1(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB,
                                     int32_t stepB, int32_t mcTypeB, const int16_t* pResidual,
                                     int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding);
/* A packed residual of four int16 values a row has residualStep 8. */
ZORVC_API ZorStatus zoriMC4x4B_8u_C1(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB,
                                     int32_t stepB, int32_t mcTypeB, const int16_t* pResidual,
                                     int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding);
ZORVC_API ZorStatus zoriMC4x2B_8u_C1(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB,
                                     int32_t stepB, int32_t mcTypeB, const int16_t* pResidual,
                                     int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding);
ZORVC_API ZorStatus zoriMC2x4B_8u_C1(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB,
                                     int32_t stepB, int32_t mcTypeB, const int16_t* pResidual,
                                     int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding);
ZORVC_API ZorStatus zoriMC2x2B_8u_C1(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB,
                                     int32_t stepB, int32_t mcTypeB, const int16_t* pResidual,
                                     int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding);

/* Interpolate-and-average: the destination becomes (d + p + 1) >> 1, p being
   the half-sample copy's prediction. */
ZORVC_API ZorStatus zoriInterpolateAverage16x16_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                                        int32_t srcDstStep, int32_t acc, int32_t rounding);
/* The destination is also an input and must hold the first prediction before the call. With d =
   100 and p = 103 it becomes 102. */
ZORVC_API ZorStatus zoriInterpolateAverage16x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                                       int32_t srcDstStep, int32_t acc, int32_t rounding);
/* Repeated calls do not form an equal mean: 40 then 80 gives 60, and a further 100 gives 80 rather
   than 73, because the latest prediction carries half the weight. */
ZORVC_API ZorStatus zoriInterpolateAverage8x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                                      int32_t srcDstStep, int32_t acc, int32_t rounding);
/* Rounding affects only p, not the blend with the destination: neighbours 10 and 11 with rounding
   1 give p = 10, and d = 11 then yields (11 + 10 + 1) >> 1 = 11. */
ZORVC_API ZorStatus zoriInterpolateAverage8x4_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                                      int32_t srcDstStep, int32_t acc, int32_t rounding);

ZORVC_EXTERN_C_END
#endif
