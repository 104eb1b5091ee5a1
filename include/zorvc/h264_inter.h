/* H.264 inter prediction: interpolation, weighting, edge replication, plane expansion. */
#ifndef ZORVC_H264_INTER_H
#define ZORVC_H264_INTER_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

ZORVC_EXTERN_C_END
#endif
