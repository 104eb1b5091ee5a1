// The five macroblocks of a DV segment, converted in array order.
#pragma once
#include <cstdint>

#include "core/checks.h"

namespace zorvc {

using DvMacroblockConvert = void (*)(const int16_t* src, uint8_t* dst, int32_t step);

// A null entry ends the call with `nullStatus` (a missing entry is never
// dereferenced, also where the arrays are expected to be full).
inline ZorStatus forFiveMacroblocks(const int16_t* const* src, uint8_t* const* dst, int32_t step,
                                    DvMacroblockConvert f, ZorStatus nullStatus) {
  ZORVC_TRY(checkNotNull(src, dst));
  for (int m = 0; m < 5; ++m) {
    if (!src[m] || !dst[m]) return nullStatus;
    f(src[m], dst[m], step);
  }
  return StatusOk;
}

}  // namespace zorvc
