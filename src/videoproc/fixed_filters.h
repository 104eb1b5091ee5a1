// Row kernels of further fixed 3x3 and 5x5 filters (first and second
// derivatives, high-pass, Gaussian, sharpen, 16-bit box). A vertical pass
// weights source rows into a row buffer of column values; a horizontal pass
// weights buffer columns (and, where the filter needs it, the centre source
// row) into one destination row. Counts are in elements, steps in bytes; a
// row buffer holds (width + taps - 1) x channels elements, element i of the
// buffer standing for image column i - taps / 2.
#pragma once
#include <cstdint>

namespace zorvc {

// Integer buffers hold 32-bit column values, float buffers floats.
enum class FixedFilter {
  kPrewittVert,    // (1,1,1) down, then left minus right
  kSobelVert,      // (1,2,1) down, then left minus right
  kPrewittHorz,    // lower minus upper row, then (1,1,1) along
  kSobelHorz,      // lower minus upper row, then (1,2,1) along
  kHipass3x3,      // 9 c - S9
  kGauss3x3,       // (1,2,1) x (1,2,1) / 16, halves to even
  kSharpen3x3,     // (17 c - S9) / 8, halves to even
  kScharrVert,     // (3,10,3) down, then right minus left
  kScharrHorz,     // lower minus upper row, then (3,10,3) along
  kSecondDerivX,   // (1,2,1) down, then (1,-2,1) along
  kSecondDerivY,   // (1,-2,1) down, then (1,2,1) along
  kDeriv5x5X,      // (1,4,6,4,1) down, then (1,2,0,-2,-1) along
  kDeriv5x5Y,      // (-1,-2,0,2,1) down, then (1,4,6,4,1) along
  kSecond5x5X,     // (1,4,6,4,1) down, then (1,0,-2,0,1) along
  kSecond5x5Y,     // (1,0,-2,0,1) down, then (1,4,6,4,1) along
  kHipass5x5,      // 25 c - S25
  kGauss5x5,       // the 571-weight kernel
  kBox3x3,         // 16-bit box mean
  kBox5x5,
};

// Filters a region of 8u, 16s or 32f samples (dataType 0, 1, 2; 3 is
// unsigned 16-bit for the box and Gaussian kinds; 4 and 5 are 8u and signed
// 8-bit sources with 16s results) with 1, 3 or 4 channels
// (keepFourth: the destination's fourth channel is not written), row by row
// through the vertical and horizontal passes. The window's margin must be
// readable.
void ownzoriFilterFixedRows(FixedFilter kind, const void* pSrc, int32_t srcStep, void* pDst, int32_t dstStep,
                            int32_t width, int32_t height, int32_t dataType, int32_t channels, bool keepFourth);

}  // namespace zorvc
