/* H.264 deblocking filters. */
#ifndef ZORVC_H264_DEBLOCK_H
#define ZORVC_H264_DEBLOCK_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

ZORVC_EXTERN_C_END
#endif
