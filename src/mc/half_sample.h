// Half-sample block copies, shared with the MPEG-4 and VC-1 tools, which call
// the members directly (entry by entry) with the same four arguments.
#pragma once
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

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

// Row addresses for fully unrolled loops: a base that moves four rows at a
// time, rows 1-3 of each group at step, 2 step and 3 step from it, so that
// the addressing modes do most of the arithmetic.
// T may be const-qualified.
template <class T>
class Rows4 {
  using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;

 public:
  Rows4(T* p, int32_t step) : p_(p), step_(step), step3_(3 * ptrdiff_t(step)) {}
  T* at(int y) const {
    Byte* b = reinterpret_cast<Byte*>(p_) + ptrdiff_t(y & ~3) * step_;
    asm("" : "+r"(b));  // keeps the compiler from re-deriving each row from the one before
    switch (y & 3) {
      case 0: return reinterpret_cast<T*>(b);
      case 1: return reinterpret_cast<T*>(b + step_);
      case 2: return reinterpret_cast<T*>(b + 2 * step_);
      default: return reinterpret_cast<T*>(b + step3_);
    }
  }

 private:
  T* p_;
  ptrdiff_t step_, step3_;
};

// K<W, Hgt, P, R>::run has the member signature; entries follow
// HalfSampleKernelTable's order (horizontal before vertical).
template <template <int, int, Pos, int> class K, int W, int Hgt>
constexpr HalfSampleKernelTable halfSampleTable(HalfSampleKernel full = &K<W, Hgt, Pos::Full, 0>::run) {
  return {{full, full, &K<W, Hgt, Pos::Horz, 0>::run, &K<W, Hgt, Pos::Horz, 1>::run, &K<W, Hgt, Pos::Vert, 0>::run,
           &K<W, Hgt, Pos::Vert, 1>::run, &K<W, Hgt, Pos::Quad, 0>::run, &K<W, Hgt, Pos::Quad, 1>::run}};
}

// Members: W x Hgt bytes predicted at P with rounding R, fully unrolled;
// Average: averaged, half up, into the bytes already in pDst. Four rows are
// loaded before they are stored: a store between the loads of neighbouring
// rows would make each load wait until the processor knows the two do not
// overlap.
template <int W, int Hgt, mc::Pos P, int R, bool Average>
struct HalfSampleRows {
  static_assert(Hgt % 4 == 0);
  static void run(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
    const Rows4<const uint8_t> src(pSrc, srcStep);
    const Rows4<uint8_t> dst(pDst, dstStep);
    simd::Predictor<W, 1, P, R> pr(pSrc, srcStep);  // carries rows down for the vertical positions
    auto row = [&](int y) {
      if constexpr (P == Pos::Full) return simd::load<W>(src.at(y));
      else if constexpr (P == Pos::Horz) return simd::avg2<R>(simd::load<W>(src.at(y)), simd::load<W>(src.at(y) + 1));
      else return pr.row(y);
    };
#pragma GCC unroll 4
    for (int y = 0; y < Hgt; y += 4) {
      __m128i v[4];
#pragma GCC unroll 4
      for (int i = 0; i < 4; ++i) {
        v[i] = row(y + i);
        if constexpr (Average) v[i] = _mm_avg_epu8(simd::load<W>(dst.at(y + i)), v[i]);
      }
#pragma GCC unroll 4
      for (int i = 0; i < 4; ++i) simd::store<W>(dst.at(y + i), v[i]);
    }
  }
};

// Runs K<W, Hgt, P, R>::run for the position and rounding of a table entry,
// inlined, chosen by bit tests of the entry (2: horizontal, 4: vertical, 1:
// rounding down; 0 and 1 the copy) rather than through a jump table. Each arm
// takes its own copy of the pointers, or the compiler hoists the loads the
// arms share above the branch.
template <template <int, int, mc::Pos, int> class K, int W, int Hgt>
[[gnu::always_inline]] inline void runHalfSampleEntry(int entry, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                      int32_t dstStep) {
  auto arm = [&]<Pos P, int R>() {
    const uint8_t* s = pSrc;
    uint8_t* d = pDst;
    int32_t ss = srcStep, ds = dstStep;
    asm("" : "+r"(s), "+r"(d), "+r"(ss), "+r"(ds));
    K<W, Hgt, P, R>::run(s, ss, d, ds);
  };
  auto rounded = [&]<Pos P>() {
    if (entry & 1)
      arm.template operator()<P, 1>();
    else
      arm.template operator()<P, 0>();
  };
  static_assert(kHalfSampleHorizontal0 == 2 && kHalfSampleVertical0 == 4 && kHalfSampleFourPoint0 == 6);
  if (entry & 2) {
    if (entry & 4)
      rounded.template operator()<Pos::Quad>();
    else
      rounded.template operator()<Pos::Horz>();
  } else if (entry & 4) {
    rounded.template operator()<Pos::Vert>();
  } else {
    arm.template operator()<Pos::Full, 0>();
  }
}

template <int W, int Hgt, mc::Pos P, int R>
struct CopyHalfSample : HalfSampleRows<W, Hgt, P, R, false> {};
template <int W, int Hgt, mc::Pos P, int R>
struct AverageHalfSample : HalfSampleRows<W, Hgt, P, R, true> {};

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
