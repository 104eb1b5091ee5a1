// Quarter-sample luma interpolation kernels and their table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

#include "h264/inter/inter_records.h"

namespace zorvc {

// Full-sample copies of 4-, 8- and 16-byte rows (height a positive multiple
// of 4). The 8- and 16-wide ones also serve the AVS luma table.
void ownzoriCopy4xN_8u_C1R(const InterpolationArgs* args);
void ownzoriCopy8xN_8u_C1R(const InterpolationArgs* args);
void ownzoriCopy16xN_8u_C1R(const InterpolationArgs* args);

// 64 kernels indexed by lumaKernelIndex(width, dx, dy); entry 0 of each row
// is the copy of its width, entries 1..15 the six-tap members for position
// 4 * dy + dx. Row 3 repeats row 2. The kernels read exactly the source
// footprint (columns -2 .. width + 2 with dx non-zero, rows -2 .. height + 2
// with dy non-zero) and write only the block; any height that is a positive
// multiple of 4 is served with fixed working storage.
struct LumaInterpolationKernelTable {
  LumaKernel entry[64];
};
extern const LumaInterpolationKernelTable kLumaInterpolationKernels;

// The vector kernels of the same table with plain arguments (no record):
// the plain export's call, whose status they return (StatusOk) so that it
// ends in a jump.
using LumaRun = ZorStatus (*)(const uint8_t* pSrc, ptrdiff_t srcStep, uint8_t* pDst, ptrdiff_t dstStep, int32_t height);
struct LumaRunTable {
  LumaRun entry[64];
};
extern const LumaRunTable kLumaRuns;

// Runs kernel args->kernelIndex on the area of the record, built with its
// edges replicated in a buffer on the stack (areas up to 21 x 21). On entry
// pSrc is the frame origin and pDst, dstStep the block's destination.
int32_t ownzoriInterpolateLumaReplicated_H264_8u_C1R(int32_t borderFlags, ReferenceAreaArgs* args);

// Builds a table from a family with `template <int W, int P> static
// constexpr LumaKernel kernel()`, P = 4 * dy + dx.
template <class Table, class Family>
constexpr Table makeLumaTable() {
  Table t{};
  [&]<int... P>(std::integer_sequence<int, P...>) {
    ((t.entry[P] = Family::template kernel<4, P>()), ...);
    ((t.entry[16 + P] = Family::template kernel<8, P>()), ...);
    ((t.entry[32 + P] = Family::template kernel<16, P>()), ...);
    ((t.entry[48 + P] = Family::template kernel<16, P>()), ...);
  }(std::make_integer_sequence<int, 16>());
  return t;
}
template <class Family>
constexpr LumaInterpolationKernelTable makeLumaKernelTable() {
  return makeLumaTable<LumaInterpolationKernelTable, Family>();
}

namespace ref {
// The same table of plain forms (test and benchmark reference).
extern const LumaInterpolationKernelTable kLumaInterpolationKernels;
}  // namespace ref

}  // namespace zorvc
