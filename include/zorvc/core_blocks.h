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

ZORVC_EXTERN_C_END
#endif
