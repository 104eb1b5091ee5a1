/*
 * Scalar reconstruction of an 8x8 block. Levels are scaled back and saturated, then transformAdd
 * runs a row pass and a column pass and adds the result to the prediction already in pDst. The DC
 * form skips both passes, since a lone DC shifts the whole block by one value.
 */
#include "avs/reconstruct.h"
#include "core/arith.h"
#include "h264/inter/inter_records.h"

namespace zorvc::ref {
namespace {

// The rounding term needs shift to be at least 1. Level 3 with scale 32768 and shift 14 gives
// (98304 + 8192) >> 14 = 6.
inline int16_t dequant(int16_t level, int32_t scale, int32_t shift) {
  return sat16((int64_t(level) * scale + (int64_t(1) << (shift - 1))) >> shift);
}

void transformAdd(uint8_t* pDst, int32_t step, const int16_t w[64]) {
  int16_t h[64];
  for (int r = 0; r < 8; ++r)
    for (int n = 0; n < 8; ++n) {
      int32_t s = 0;
      for (int k = 0; k < 8; ++k) s += w[r * 8 + k] * kAvsT8[k][n];
      h[r * 8 + n] = sat16((s + 4) >> 3);
    }
  for (int m = 0; m < 8; ++m) {
    uint8_t* row = offsetRows(pDst, m, step);
    for (int n = 0; n < 8; ++n) {
      int32_t s = 0;
      for (int k = 0; k < 8; ++k) s += h[k * 8 + n] * kAvsT8[k][m];
      // Saturating before the shift bounds the residue to -256..255.
      row[n] = clipU8(row[n] + (sat16(int64_t(s) + 64) >> 7));
    }
  }
}

}  // namespace

void addInvTransformDC8x8(uint8_t* pDst, int32_t step, const int16_t* pCoeffs, int32_t scale, int32_t shift) {
  // The row pass would return a lone DC unchanged, so only the column rounding is left: 100 gives
  // (800 + 64) >> 7 = 6.
  const int32_t v = (8 * dequant(pCoeffs[0], scale, shift) + 64) >> 7;
  for (int m = 0; m < 8; ++m) {
    uint8_t* row = offsetRows(pDst, m, step);
    for (int n = 0; n < 8; ++n) row[n] = clipU8(row[n] + v);
  }
}

void addInvTransformCorner8x8(uint8_t* pDst, int32_t step, const int16_t* pCoeffs, int32_t scale,
                              int32_t shift) {
  int16_t w[64] = {};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) w[r * 8 + c] = dequant(pCoeffs[r * 8 + c], scale, shift);
  transformAdd(pDst, step, w);
}

void addInvTransform8x8(uint8_t* pDst, int32_t step, const int16_t* pCoeffs, int32_t scale, int32_t shift) {
  int16_t w[64];
  for (int i = 0; i < 64; ++i) w[i] = dequant(pCoeffs[i], scale, shift);
  transformAdd(pDst, step, w);
}

}  // namespace zorvc::ref
