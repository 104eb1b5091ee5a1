/* Block-matching metrics. */
#ifndef ZORVC_METRICS_H
#define ZORVC_METRICS_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

ZORVC_EXTERN_C_END
#endif
