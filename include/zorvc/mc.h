/* Motion compensation with residual and half-sample copies. */
#ifndef ZORVC_MC_H
#define ZORVC_MC_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

ZORVC_EXTERN_C_END
#endif
