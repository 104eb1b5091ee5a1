/* MPEG-4, H.263, H.261, MPEG-1/2 and DV coding tools. */
#ifndef ZORVC_LEGACY_H
#define ZORVC_LEGACY_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* MPEG-2 quantisation of one 8x8 block in place (raster order). Forward
   weights are reciprocals 1/W (null: the default intra matrix, or the flat
   weight 16 for non-intra blocks); the intra forms leave the DC alone.
   Inverse weights are W (null allowed for non-intra blocks: flat 16);
   reconstructions are saturated to -2048..2047 before mismatch control. */
ZORVC_API ZorStatus zoriQuantIntra_MPEG2_16s_C1I(int16_t* pCoeffs, int32_t QP, const float* pMatrix,
                                                 int32_t* pNonzeroCount);
ZORVC_API ZorStatus zoriQuant_MPEG2_16s_C1I(int16_t* pCoeffs, int32_t QP, const float* pMatrix,
                                            int32_t* pNonzeroCount);
ZORVC_API ZorStatus zoriQuantInvIntra_MPEG2_16s_C1I(int16_t* pCoeffs, int32_t QP, const int16_t* pMatrix);
ZORVC_API ZorStatus zoriQuantInv_MPEG2_16s_C1I(int16_t* pCoeffs, int32_t QP, const int16_t* pMatrix);

ZORVC_EXTERN_C_END
#endif
