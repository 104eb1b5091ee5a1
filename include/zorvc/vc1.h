/* VC-1 coding tools. */
#ifndef ZORVC_VC1_H
#define ZORVC_VC1_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

ZORVC_EXTERN_C_END
#endif
