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

ZORVC_EXTERN_C_END
#endif
