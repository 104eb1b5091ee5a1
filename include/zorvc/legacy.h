/* MPEG-4, H.263, H.261, MPEG-1/2 and DV coding tools. */
#ifndef ZORVC_LEGACY_H
#define ZORVC_LEGACY_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

ZORVC_EXTERN_C_END
#endif
