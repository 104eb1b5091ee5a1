/* H.264 macroblock reconstruction. */
#ifndef ZORVC_H264_RECONSTRUCT_H
#define ZORVC_H264_RECONSTRUCT_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

ZORVC_EXTERN_C_END
#endif
