// Residual kernels of the high-bit-depth reconstruction: 32-bit coefficients
// in raster order, 16-bit samples, in place. No argument checks. Namespace
// ref holds the plain forms that the vector kernels must equal.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/arith.h"
#include "h264/reconstruct/recon_layout.h"

namespace zorvc {

// Sample range of a bit depth, kept inside 1..16 bits so that no shift is
// undefined whatever the caller's value (results outside 8..14 are not
// specified anyway).
struct HighDepth {
  int32_t maxVal, half;
};
constexpr HighDepth highDepth(int32_t bitDepth) {
  const int32_t b = bitDepth < 1 ? 1 : (bitDepth > 16 ? 16 : bitDepth);
  return {(1 << b) - 1, 1 << (b - 1)};
}

// Prediction plus residual: the residual limited to +-maxVal first, so the
// sum stays small, then the sum clamped to the sample range.
constexpr uint16_t highAdd(uint16_t pred, int32_t r, int32_t maxVal) {
  const int32_t rr = r < -maxVal ? -maxVal : (r > maxVal ? maxVal : r);
  return uint16_t(clipPixel(int32_t(pred) + rr, maxVal));
}

// Dequantisation of one level, 32-bit wrapping: ((c * ls + bias) >> right) << left.
constexpr int32_t highScale(int32_t c, int32_t ls, const ScaleShifts& s) {
  return shlw32(addw32(mulw32(c, ls), s.bias) >> s.rightShift, unsigned(s.leftShift));
}

// Shifts of a QP with the left shift kept below 32 (any larger QP only
// arises from an out-of-range bit depth).
constexpr ScaleShifts highShifts4x4(uint32_t qp) {
  ScaleShifts s = scaleShifts4x4(qp);
  s.leftShift &= 31;
  return s;
}
constexpr ScaleShifts highShifts8x8(uint32_t qp) {
  ScaleShifts s = scaleShifts8x8(qp);
  s.leftShift &= 31;
  return s;
}

// What a transformed 4x4 block leaves in the coefficient buffer.
enum class Keep4x4 { Residual, Scaled };

#define ZORVC_HIGH_VECTOR_KERNELS                                                                                \
  /* Scales the 16 levels (position 0 replaced by *pDC when given), inverse */                                   \
  /* transform, adds; the residual is written back over the levels. */                                           \
  void ownzoriScaleTransformAdd4x4_H264High_32s16u(uint16_t* pSrcDst, int32_t step, int32_t* pCoeffs,             \
                                                   const int16_t* pLevelScale, const int32_t* pDC,                \
                                                   ScaleShifts shifts, int32_t maxVal);                           \
  /* As above without a given DC; the scaled levels are written back instead. */                                \
  void ownzoriScaleKeepTransformAdd4x4_H264High_32s16u(uint16_t* pSrcDst, int32_t step, int32_t* pCoeffs,         \
                                                       const int16_t* pLevelScale, ScaleShifts shifts,            \
                                                       int32_t maxVal);                                           \
  /* 8x8: scale all 64, transform, residual written back, add. */                                                \
  void ownzoriScaleTransformAdd8x8_H264High_32s16u(uint16_t* pSrcDst, int32_t step, int32_t* pCoeffs,             \
                                                   const int16_t* pLevelScale, ScaleShifts shifts, int32_t maxVal); \
  /* 8-bit samples, 16-bit levels: levels 1..15 scaled to their low 16 bits, */                                  \
  /* position 0 = dc, rows with 16-bit wrapping, columns with 16-bit terms */                                    \
  /* and exact final sums, the residual written back, limited to +-256 and */                                    \
  /* added with a clamp to 0..255. */                                                                            \
  void ownzoriScaleTransformAdd4x4_H264High_16s8u(uint8_t* pSrcDst, int32_t step, int16_t* pCoeffs,               \
                                                  const int16_t* pLevelScale, int16_t dc, ScaleShifts shifts);

ZORVC_HIGH_VECTOR_KERNELS
namespace ref {
ZORVC_HIGH_VECTOR_KERNELS
}  // namespace ref
#undef ZORVC_HIGH_VECTOR_KERNELS

// The plain kernel set (the vector set is in high_simd.h).
struct HighPlainKernels {
  static constexpr auto add4x4 = ref::ownzoriScaleTransformAdd4x4_H264High_32s16u;
  static constexpr auto keep4x4 = ref::ownzoriScaleKeepTransformAdd4x4_H264High_32s16u;
  static constexpr auto add8x8 = ref::ownzoriScaleTransformAdd8x8_H264High_32s16u;
  static constexpr auto add4x4Narrow = ref::ownzoriScaleTransformAdd4x4_H264High_16s8u;
};

// Plain-only kernels, sample by sample.

// One residual value at every sample of a w x h block.
inline void highAddConst(uint16_t* p, int32_t step, int w, int h, int32_t r, int32_t maxVal) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[ptrdiff_t(y) * step + x] = highAdd(p[ptrdiff_t(y) * step + x], r, maxVal);
}

// Lossless block: the values are the residual.
inline void highAddBlock(uint16_t* p, int32_t step, int n, const int32_t* r, int32_t maxVal) {
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) p[ptrdiff_t(y) * step + x] = highAdd(p[ptrdiff_t(y) * step + x], r[n * y + x], maxVal);
}

// 8-bit sample plus a residual limited to +-256, clamped.
constexpr uint8_t narrowAdd(uint8_t pred, int32_t r) { return clipU8(int32_t(pred) + clamp3<int32_t>(r, -256, 256)); }

// Residual of a DC-only block.
constexpr int32_t highDcResidual(int32_t d) { return addw32(d, 32) >> 6; }

}  // namespace zorvc
