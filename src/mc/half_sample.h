// Half-sample block copies, shared with the MPEG-4 and VC-1 tools, which call
// the members directly (entry by entry) with the same four arguments.
#pragma once
#include <cstdint>

#include "mc/rows.h"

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

namespace mc {
// K<W, Hgt, P, R>::run has the member signature; entries follow
// HalfSampleKernelTable's order (horizontal before vertical).
template <template <int, int, Pos, int> class K, int W, int Hgt>
constexpr HalfSampleKernelTable halfSampleTable(HalfSampleKernel full = &K<W, Hgt, Pos::Full, 0>::run) {
  return {{full, full, &K<W, Hgt, Pos::Horz, 0>::run, &K<W, Hgt, Pos::Horz, 1>::run, &K<W, Hgt, Pos::Vert, 0>::run,
           &K<W, Hgt, Pos::Vert, 1>::run, &K<W, Hgt, Pos::Quad, 0>::run, &K<W, Hgt, Pos::Quad, 1>::run}};
}

// Members: W x Hgt bytes predicted at P with rounding R.
template <int W, int Hgt, mc::Pos P, int R>
struct CopyHalfSample {
  static void run(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
    mc::simd::Predictor<W, 1, P, R> pr(pSrc, srcStep);
    for (int y = 0; y < Hgt; ++y) mc::simd::store<W>(mc::rowAt(pDst, dstStep, y), pr.row(y));
  }
};

template <int W, int Hgt, mc::Pos P, int R>
struct CopyHalfSampleRef {
  static void run(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
    for (int y = 0; y < Hgt; ++y)
      for (int x = 0; x < W; ++x)
        mc::rowAt(pDst, dstStep, y)[x] = uint8_t(mc::plain::predict<P>(pSrc, srcStep, 1, y, x, R));
  }
};

}  // namespace mc

// Constant so that other tools can build tables of their own from the members.
inline constexpr HalfSampleKernelTable ownzoriCopyHalfSample16x16_8u_C1R =
    mc::halfSampleTable<mc::CopyHalfSample, 16, 16>();
inline constexpr HalfSampleKernelTable ownzoriCopyHalfSample16x8_8u_C1R =
    mc::halfSampleTable<mc::CopyHalfSample, 16, 8>();
inline constexpr HalfSampleKernelTable ownzoriCopyHalfSample8x8_8u_C1R =
    mc::halfSampleTable<mc::CopyHalfSample, 8, 8>();
inline constexpr HalfSampleKernelTable ownzoriCopyHalfSample8x4_8u_C1R =
    mc::halfSampleTable<mc::CopyHalfSample, 8, 4>();

namespace ref {
inline constexpr HalfSampleKernelTable ownzoriCopyHalfSample16x16_8u_C1R =
    mc::halfSampleTable<mc::CopyHalfSampleRef, 16, 16>();
inline constexpr HalfSampleKernelTable ownzoriCopyHalfSample16x8_8u_C1R =
    mc::halfSampleTable<mc::CopyHalfSampleRef, 16, 8>();
inline constexpr HalfSampleKernelTable ownzoriCopyHalfSample8x8_8u_C1R =
    mc::halfSampleTable<mc::CopyHalfSampleRef, 8, 8>();
inline constexpr HalfSampleKernelTable ownzoriCopyHalfSample8x4_8u_C1R =
    mc::halfSampleTable<mc::CopyHalfSampleRef, 8, 4>();
}  // namespace ref

}  // namespace zorvc
