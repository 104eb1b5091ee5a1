/* H.264 residual encoding: forward transforms, quantisation, CAVLC block analysis. */
#ifndef ZORVC_H264_RESIDUAL_ENC_H
#define ZORVC_H264_RESIDUAL_ENC_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

ZORVC_EXTERN_C_END
#endif
