// Overlapped block motion compensation: the 4x8 half-sample copies and the
// weighted blends of the three predictions.
#pragma once
#include <cstdint>

#include "mc/half_sample.h"

namespace zorvc {

// Weights of the current, left-right and above-below predictions of an 8x8
// block (they sum to 8 everywhere); a 16x16 block spreads each over 2x2.
struct ObmcWeights {
  int16_t cur[8][8], leftRight[8][8], aboveBelow[8][8];
};
inline constexpr ObmcWeights kObmcWeights8x8 = {
    {{4, 5, 5, 5, 5, 5, 5, 4},
     {5, 5, 5, 5, 5, 5, 5, 5},
     {5, 5, 6, 6, 6, 6, 5, 5},
     {5, 5, 6, 6, 6, 6, 5, 5},
     {5, 5, 6, 6, 6, 6, 5, 5},
     {5, 5, 6, 6, 6, 6, 5, 5},
     {5, 5, 5, 5, 5, 5, 5, 5},
     {4, 5, 5, 5, 5, 5, 5, 4}},
    {{2, 1, 1, 1, 1, 1, 1, 2},
     {2, 2, 1, 1, 1, 1, 2, 2},
     {2, 2, 1, 1, 1, 1, 2, 2},
     {2, 2, 1, 1, 1, 1, 2, 2},
     {2, 2, 1, 1, 1, 1, 2, 2},
     {2, 2, 1, 1, 1, 1, 2, 2},
     {2, 2, 1, 1, 1, 1, 2, 2},
     {2, 1, 1, 1, 1, 1, 1, 2}},
    {{2, 2, 2, 2, 2, 2, 2, 2},
     {1, 1, 2, 2, 2, 2, 1, 1},
     {1, 1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 1, 1},
     {1, 1, 2, 2, 2, 2, 1, 1},
     {2, 2, 2, 2, 2, 2, 2, 2}},
};

// buffer: P0, P1, P2 of W x W bytes each, row step W.
void ownzoriBlendOBMC16x16_MPEG4_8u(const uint8_t* pPred, uint8_t* pDst, int32_t dstStep);
void ownzoriBlendOBMC8x8_MPEG4_8u(const uint8_t* pPred, uint8_t* pDst, int32_t dstStep);

// Four-wide members are small enough to stay in their plain form.
inline constexpr HalfSampleKernelTable ownzoriCopyHalfSample4x8_8u_C1R =
    mc::halfSampleTable<mc::CopyHalfSampleRef, 4, 8>();

namespace ref {
void ownzoriBlendOBMC_MPEG4_8u(const uint8_t* pPred, uint8_t* pDst, int32_t dstStep, int32_t width);
}

}  // namespace zorvc
