// Region fill with a 16-byte pattern row writer.
#pragma once
#include <cstdint>

#include "zorvc/types.h"

namespace zorvc {

ZorStatus ownzoriSet_8u_C1R(uint8_t value, uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height);
// A row of length bytes; the pattern is assumed to repeat one byte when the
// start is unaligned (it is not re-phased).
void ownFillRowPattern16(const uint8_t* pPattern, uint8_t* pDst, int32_t length, int32_t streaming);
// Non-temporal stores for a region of area bytes.
bool setUsesStreaming(int64_t area);

}  // namespace zorvc
