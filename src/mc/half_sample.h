// Half-sample block copies, shared with the MPEG-4 and VC-1 tools, which call
// the members directly (entry by entry) with the same four arguments.
#pragma once
#include <cstdint>

namespace zorvc {

// A member reads the block at pSrc (plus column W for a horizontal position,
// row H for a vertical one, both for four-point) and writes W x H bytes.
using HalfSampleKernel = void (*)(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep);

// Entry 2 * (acc & 3) + (rounding & 1). Rounding 0 rounds half up, 1 down.
enum HalfSampleEntry : int {
  kHalfSampleCopy = 0,
  kHalfSampleHorizontal0 = 2,
  kHalfSampleHorizontal1 = 3,
  kHalfSampleVertical0 = 4,
  kHalfSampleVertical1 = 5,
  kHalfSampleFourPoint0 = 6,
  kHalfSampleFourPoint1 = 7,
};

struct HalfSampleKernelTable {
  HalfSampleKernel entry[8];
  constexpr HalfSampleKernel operator[](int e) const { return entry[e]; }
};

constexpr int halfSampleEntry(int32_t acc, int32_t rounding) { return 2 * (acc & 3) + (rounding & 1); }

extern const HalfSampleKernelTable ownzoriCopyHalfSample16x16_8u_C1R;
extern const HalfSampleKernelTable ownzoriCopyHalfSample16x8_8u_C1R;
extern const HalfSampleKernelTable ownzoriCopyHalfSample8x8_8u_C1R;
extern const HalfSampleKernelTable ownzoriCopyHalfSample8x4_8u_C1R;

namespace ref {
extern const HalfSampleKernelTable ownzoriCopyHalfSample16x16_8u_C1R;
extern const HalfSampleKernelTable ownzoriCopyHalfSample16x8_8u_C1R;
extern const HalfSampleKernelTable ownzoriCopyHalfSample8x8_8u_C1R;
extern const HalfSampleKernelTable ownzoriCopyHalfSample8x4_8u_C1R;
}  // namespace ref

}  // namespace zorvc
