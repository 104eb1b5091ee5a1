/* H.264 CABAC encoder. */
#ifndef ZORVC_H264_CABAC_H
#define ZORVC_H264_CABAC_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

ZORVC_EXTERN_C_END
#endif
