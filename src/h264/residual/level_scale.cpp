// Level-scale and quant-scale tables from a weight matrix.
#include <cstddef>

#include "core/checks.h"
#include "h264/residual/h264_tables.h"
#include "zorvc/h264_residual.h"

namespace zorvc {
namespace {

// floor(mf / w); a weight of 0 gives 0.
constexpr int16_t quantScale(int32_t mf, int32_t w) { return int16_t(w ? mf / w : 0); }

// kPosClass4x4 maps each position to a class, so one short row of factors per m serves all 16
// entries. m indexes the tables unchecked here and must already be in 0..5.
void genScaleLevel4x4(const uint8_t* pWeights, int16_t* pLevelScale, int16_t* pQuantScale, uint32_t m) {
  for (int p = 0; p < 16; ++p) {
    const int k = kPosClass4x4[p];
    // The weight multiplies this scale and divides the next one, so the two move in opposite
    // directions: a factor of 13107 with weight 16 gives a quant scale of 819, with weight 32 only
    // 409.
    pLevelScale[p] = int16_t(pWeights[p] * kNormAdjust4x4[m][k]);
    pQuantScale[p] = quantScale(kQuantFactor4x4[m][k], pWeights[p]);
  }
}

void genScaleLevel8x8(const uint8_t* pWeights, int32_t weightStep, int16_t* pLevelScale, int16_t* pQuantScale,
                      uint32_t m) {
  for (int i = 0; i < 8; ++i) {
    // weightStep counts bytes between weight rows; widening it first keeps the product out of
    // 32-bit overflow. The output tables are packed, eight entries a row, whatever the step.
    const uint8_t* row = pWeights + ptrdiff_t(weightStep) * i;
    for (int j = 0; j < 8; ++j) {
      const int c = kPosClass8x8[8 * i + j];
      pLevelScale[8 * i + j] = int16_t(row[j] * kNormAdjust8x8[m][c]);
      pQuantScale[8 * i + j] = quantScale(kQuantFactor8x8[m][c], row[j]);
    }
  }
}

}  // namespace
}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZORVC_API ZorStatus zoriGenScaleLevel4x4_H264_8u16s_C1(const uint8_t* pWeights, int16_t* pLevelScale,
                                                       int16_t* pQuantScale, uint32_t qpRem) {
  ZORVC_TRY(checkNotNull(pWeights, pLevelScale, pQuantScale));
  if (qpRem > 5) return StatusOutOfRange;
  genScaleLevel4x4(pWeights, pLevelScale, pQuantScale, qpRem);
  return StatusOk;
}

ZORVC_API ZorStatus zoriGenScaleLevel8x8_H264_8u16s_D2(const uint8_t* pWeights, int32_t weightStep,
                                                       int16_t* pLevelScale, int16_t* pQuantScale, uint32_t qpRem) {
  ZORVC_TRY(checkNotNull(pWeights, pLevelScale, pQuantScale));
  // Same range as the 4x4 form, but reported with a different status.
  if (qpRem > 5) return StatusBadQuantiser;
  genScaleLevel8x8(pWeights, weightStep, pLevelScale, pQuantScale, qpRem);
  return StatusOk;
}

}  // extern "C"
