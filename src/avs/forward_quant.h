// Forward 8x8 transform and quantisation of residuals (exact for residuals
// -511..511): levels in raster order and the coefficient count.
#pragma once
#include <cstdint>

namespace zorvc {

void ownzoriTransformQuant8x8Fwd_AVS_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t* pNumCoeff, int32_t QP,
                                           int32_t isIntra);

namespace ref {
void transformQuant8x8Fwd(const int16_t* pSrc, int16_t* pDst, int32_t* pNumCoeff, int32_t QP, int32_t isIntra);
}

}  // namespace zorvc
