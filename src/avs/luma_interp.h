// Quarter-sample luma interpolation kernels and their table.
#pragma once
#include <cstdint>

#include "h264/inter/inter_records.h"

namespace zorvc {

// 32 kernels indexed by dx + 4 dy + (width & 16): entries 0 and 16 are the
// full-sample copies, the others the filters of position (dx, dy) for
// width 8 (1..15) and 16 (17..31). Each reads pSrc, srcStep, pDst, dstStep
// and height (a positive multiple of 4) of the record, reads only the
// position's footprint (two columns or rows before and three after the
// block in each direction with a fraction, at most) and writes the block.
struct AvsLumaKernelTable {
  LumaKernel entry[32];
};
extern const AvsLumaKernelTable LumaKernelTable_AVS;

namespace ref {
// Plain form of entry dx + 4 dy for a width x height block.
void interpolateLumaAvs(const InterpolationArgs* args, int32_t width, int32_t dx, int32_t dy);
}

}  // namespace zorvc
