// Forward quantisation tables and kernels.
#pragma once
#include <cstdint>

#include "vc1/vc1_util.h"

namespace zorvc::vc1 {

// Division class per doubleQuant: 2 a power of two (shift), 1 a 16-bit
// multiplier of 32768 or more, 0 a multiplier below 32768.
struct QuantMultiplier {
  int32_t cls;
  int32_t shift;
  int32_t multiplier;
};
// Row doubleQuant - 2, doubleQuant 2..62.
extern const QuantMultiplier QuantMultiplierTable_VC1[61];

using QuantKernel = void (*)(int16_t* pSrcDst, int32_t step, int32_t value);

// value: doubleQuant (non-uniform) or doubleQuant - 2 (uniform).
template <int W, int H, bool Intra, bool Nonuniform, int Class>
struct Quant {
  static void run(int16_t* pSrcDst, int32_t step, int32_t value);
};

namespace ref {
template <int W, int H, bool Intra, bool Nonuniform, int Class>
struct Quant {
  static void run(int16_t* pSrcDst, int32_t step, int32_t value);
};
}  // namespace ref

}  // namespace zorvc::vc1
