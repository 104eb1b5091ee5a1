// Quarter-sample interpolation kernels: bicubic (one channel) and bilinear
// (one channel and interleaved U/V), with their constant tables.
#pragma once
#include <cstdint>

#include "mc/half_sample.h"
#include "zorvc/vc1.h"

namespace zorvc::vc1 {

using BicubicKernel = ZorStatus (*)(const QPInterpolationArgs_VC1* pArgs);
using BilinearQuarterKernel = void (*)(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                       int32_t r);
using BilinearEvenKernel = HalfSampleKernel;

enum class Bicubic { Hor, Ver, TwoD, Copy };

// W x H samples; reads rows -1..H+1 and columns -1..W+1 as the kind needs.
template <int W, int H, Bicubic K>
struct BicubicKernelT {
  static ZorStatus run(const QPInterpolationArgs_VC1* pArgs);
};

// Bytes x H bytes of output; the horizontal neighbour lies Nb bytes on (1 one
// channel, 2 interleaved). Weights (4 - FX)(4 - FY), FX(4 - FY), ...
template <int Bytes, int H, int FX, int FY, int Nb>
struct BilinearQuarter {
  static void run(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t r);
};

enum class Even { Copy, Ver, Hor, Quad };
template <int Bytes, int H, Even E, int R, int Nb>
struct BilinearEven {
  static void run(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep);
};

namespace ref {
// The plain formulas (whole block given by size); rc unmasked for bicubic.
void bicubic(const QPInterpolationArgs_VC1& a, int w, int h);
// Bilinear on Nb-interleaved bytes: w counts samples per channel, fx, fy, r as given.
void bilinear(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int w, int h, int fx, int fy,
              int r, int nb);
}  // namespace ref

struct BilinearTables {
  BilinearQuarterKernel quarter[16];
  BilinearEvenKernel even[8];
};

// Dispatch behind the exports (also used by the padded front ends). Size
// checks come after the pointer checks of the caller.
ZorStatus bicubicBlock(const QPInterpolationArgs_VC1& a);
ZorStatus bilinearBlockC1(const QPInterpolationArgs_VC1& a);
ZorStatus bilinearBlockC2(const QPInterpolationArgs_VC1& a);

}  // namespace zorvc::vc1
