/* AVS coding tools. */
#ifndef ZORVC_AVS_H
#define ZORVC_AVS_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

ZORVC_EXTERN_C_END
#endif
