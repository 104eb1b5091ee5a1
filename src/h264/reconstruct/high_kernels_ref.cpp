// Plain forms of the high-bit-depth residual kernels: the test reference of
// the vector kernels.
#include "h264/reconstruct/high_kernels.h"
#include "h264/reconstruct/recon_arith.h"

namespace zorvc::ref {
namespace {

template <Keep4x4 kKeep>
void scaleTransformAdd4x4(uint16_t* p, int32_t step, int32_t* c, const int16_t* ls, const int32_t* pDC,
                          const ScaleShifts& s, int32_t maxVal) {
  int32_t d[16];
  for (int i = 0; i < 16; ++i) d[i] = highScale(c[i], ls[i], s);
  if (pDC) d[0] = *pDC;
  if (kKeep == Keep4x4::Scaled)
    for (int i = 0; i < 16; ++i) c[i] = d[i];
  idct4x4<Wide32Arith>(d);
  if (kKeep == Keep4x4::Residual)
    for (int i = 0; i < 16; ++i) c[i] = d[i];
  highAddBlock(p, step, 4, d, maxVal);
}

}  // namespace

void ownzoriScaleTransformAdd4x4_H264High_32s16u(uint16_t* p, int32_t step, int32_t* c, const int16_t* ls,
                                                 const int32_t* pDC, ScaleShifts s, int32_t maxVal) {
  scaleTransformAdd4x4<Keep4x4::Residual>(p, step, c, ls, pDC, s, maxVal);
}

void ownzoriScaleKeepTransformAdd4x4_H264High_32s16u(uint16_t* p, int32_t step, int32_t* c, const int16_t* ls,
                                                     ScaleShifts s, int32_t maxVal) {
  scaleTransformAdd4x4<Keep4x4::Scaled>(p, step, c, ls, nullptr, s, maxVal);
}

void ownzoriScaleTransformAdd8x8_H264High_32s16u(uint16_t* p, int32_t step, int32_t* c, const int16_t* ls,
                                                 ScaleShifts s, int32_t maxVal) {
  for (int i = 0; i < 64; ++i) c[i] = highScale(c[i], ls[i], s);
  idct8x8<Wide32Arith>(c);
  highAddBlock(p, step, 8, c, maxVal);
}

}  // namespace zorvc::ref
