/* Block arithmetic, prediction-error blocks, scans and 8x8 DCTs. */
#ifndef ZORVC_CORE_BLOCKS_H
#define ZORVC_CORE_BLOCKS_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

ZORVC_EXTERN_C_END
#endif
