// Blend deinterlacing state construction.
#pragma once
#include <cstddef>

#include "zorvc/videoproc.h"

namespace zorvc {

// Header followed directly by the 512-entry table.
constexpr size_t kBlendStateBytes = sizeof(DeinterlaceBlendState) + 512 * sizeof(uint16_t);

// Sorts and clamps the caller's arrays, then fills slope, intercept, upper,
// lower and the table that st.pTable points at.
void buildBlendState(int32_t thresholds[2], double values[2], DeinterlaceBlendState& st);

}  // namespace zorvc
