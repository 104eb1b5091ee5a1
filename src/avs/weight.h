// Weighted prediction kernels: clamp(((s * scale + 16) >> 5) + offset) with
// scale read as its low 9 bits and offset as its low 16 bits, both signed
// (exact for scale -256..255 and offset -32768..32767).
#pragma once
#include <cstdint>

namespace zorvc {

void ownzoriWeightPrediction8xN_AVS_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                           int32_t height, int32_t scale, int32_t offset);
void ownzoriWeightPrediction16xN_AVS_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                            int32_t height, int32_t scale, int32_t offset);

namespace ref {
void weightPrediction(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t width,
                      int32_t height, int32_t scale, int32_t offset);
}

}  // namespace zorvc
