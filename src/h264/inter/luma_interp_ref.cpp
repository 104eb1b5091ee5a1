// Table of the plain luma kernels.
#include "h264/inter/luma_interp.h"
#include "h264/inter/luma_plain.h"

namespace zorvc::ref {
namespace {

// P packs 4 * dy + dx, so P = 6 gives DX 2 and DY 1. P = 0 must take copy, because interpolate
// would still filter it horizontally.
struct Plain {
  template <int W, int P>
  static constexpr LumaKernel kernel() {
    if constexpr (P == 0)
      return copy<W, InterpolationArgs>;
    else
      return interpolate<W, P & 3, (P >> 2), InterpolationArgs>;
  }
};

}  // namespace

constexpr LumaInterpolationKernelTable kLumaInterpolationKernels = makeLumaKernelTable<Plain>();

}  // namespace zorvc::ref
