// Inverse quantisation kernels: one per rule and block size.
#pragma once
#include <cstdint>

#include "vc1/vc1_util.h"
#include "zorvc/vc1.h"

namespace zorvc::vc1 {

using QuantInvKernel = void (*)(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                                int32_t doubleQuant, NonzeroRegionSize* pRegion);

// W x H block; Intra keeps the first value and counts row 0 as non-empty.
template <int W, int H, bool Intra, bool Nonuniform>
struct QuantInv {
  static void run(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep, int32_t doubleQuant,
                  NonzeroRegionSize* pRegion);
};

namespace ref {
template <int W, int H, bool Intra, bool Nonuniform>
struct QuantInv {
  static void run(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep, int32_t doubleQuant,
                  NonzeroRegionSize* pRegion);
};
}  // namespace ref

}  // namespace zorvc::vc1
