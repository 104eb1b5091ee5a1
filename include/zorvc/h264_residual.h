/* H.264 residual decoding: CAVLC, exp-Golomb, dequantisation, inverse transforms, level scales, intra prediction. */
#ifndef ZORVC_H264_RESIDUAL_H
#define ZORVC_H264_RESIDUAL_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

ZORVC_EXTERN_C_END
#endif
