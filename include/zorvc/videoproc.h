/* Video pre- and post-processing. */
#ifndef ZORVC_VIDEOPROC_H
#define ZORVC_VIDEOPROC_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

ZORVC_EXTERN_C_END
#endif
