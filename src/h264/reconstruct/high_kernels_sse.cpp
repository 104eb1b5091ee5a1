// The vector residual kernels of the high-bit-depth reconstruction as
// functions (their bodies are inline in high_simd.h).
#include "h264/reconstruct/high_simd.h"

namespace zorvc {

// The DC is passed by value and replaces c[0] in every call, unlike the pointer of the 16-bit
// form. On return c holds the residual.
void ownzoriScaleTransformAdd4x4_H264High_16s8u(uint8_t* p, int32_t step, int16_t* c, const int16_t* ls, int16_t dc,
                                                ScaleShifts s) {
  HighVectorKernels::add4x4Narrow(p, step, c, ls, dc, s);
}

// A null pDC means that the DC is scaled from c[0] like the other levels. On return c holds the
// residual.
void ownzoriScaleTransformAdd4x4_H264High_32s16u(uint16_t* p, int32_t step, int32_t* c, const int16_t* ls,
                                                 const int32_t* pDC, ScaleShifts s, int32_t maxVal) {
  HighVectorKernels::add4x4(p, step, c, ls, pDC, s, maxVal);
}

// On return c holds the scaled levels from before the transform, with c[0] scaled like the rest.
void ownzoriScaleKeepTransformAdd4x4_H264High_32s16u(uint16_t* p, int32_t step, int32_t* c, const int16_t* ls,
                                                     ScaleShifts s, int32_t maxVal) {
  HighVectorKernels::keep4x4(p, step, c, ls, s, maxVal);
}

void ownzoriScaleTransformAdd8x8_H264High_32s16u(uint16_t* p, int32_t step, int32_t* c, const int16_t* ls,
                                                 ScaleShifts s, int32_t maxVal) {
  HighVectorKernels::add8x8(p, step, c, ls, s, maxVal);
}

}  // namespace zorvc
