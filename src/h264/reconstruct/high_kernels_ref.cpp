// Plain forms of the high-bit-depth residual kernels: the test reference of
// the vector kernels.
#include "h264/reconstruct/high_kernels.h"
#include "h264/reconstruct/recon_arith.h"

namespace zorvc::ref {
namespace {

// kKeep picks which stage of d is copied back to c: the scaled levels before the transform or the
// residual after it. The transform runs on the copy d, so c changes only at the chosen stage.
template <Keep4x4 kKeep>
void scaleTransformAdd4x4(uint16_t* p, int32_t step, int32_t* c, const int16_t* ls, const int32_t* pDC,
                          const ScaleShifts& s, int32_t maxVal) {
  int32_t d[16];
  for (int i = 0; i < 16; ++i) d[i] = highScale(c[i], ls[i], s);
  // Must follow the scaling loop, which would otherwise overwrite it: *pDC is taken as already
  // scaled, and c[0] then has no effect on the picture.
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
  // Works in place, so c ends up holding the residual that was added to the picture.
  for (int i = 0; i < 64; ++i) c[i] = highScale(c[i], ls[i], s);
  idct8x8<Wide32Arith>(c);
  highAddBlock(p, step, 8, c, maxVal);
}

void ownzoriScaleTransformAdd4x4_H264High_16s8u(uint8_t* p, int32_t step, int16_t* c, const int16_t* ls, int16_t dc,
                                                ScaleShifts s) {
  int16_t d[16];
  // Starts at 1 because c[0] is not read: the DC arrives ready scaled in dc. A scaled level that
  // passes 16 bits wraps, so 40000 becomes -25536.
  for (int i = 1; i < 16; ++i) d[i] = wrap16(highScale(c[i], ls[i], s));
  d[0] = dc;
  const auto w = [](int32_t v) { return int32_t(wrap16(v)); };
  for (int r = 0; r < 4; ++r) {  // rows, wrapping at 16 bits
    int16_t* v = d + 4 * r;
    const int32_t e0 = w(v[0] + v[2]), e1 = w(v[0] - v[2]), e2 = w((v[1] >> 1) - v[3]), e3 = w(v[1] + (v[3] >> 1));
    v[0] = wrap16(e0 + e3), v[1] = wrap16(e1 + e2), v[2] = wrap16(e1 - e2), v[3] = wrap16(e0 - e3);
  }
  // The final sums stay in 32 bits until after the shift. With e0 = e3 = 20000, (40000 + 32) >> 6
  // gives 625; wrapping the sum first would give -399.
  for (int k = 0; k < 4; ++k) {  // columns: 16-bit terms, exact final sums
    const int32_t f0 = d[k], f1 = d[4 + k], f2 = d[8 + k], f3 = d[12 + k];
    const int32_t e0 = w(f0 + f2), e1 = w(f0 - f2), e2 = w((f1 >> 1) - f3), e3 = w(f1 + (f3 >> 1));
    c[k] = wrap16((e0 + e3 + 32) >> 6);
    c[4 + k] = wrap16((e1 + e2 + 32) >> 6);
    c[8 + k] = wrap16((e1 - e2 + 32) >> 6);
    c[12 + k] = wrap16((e0 - e3 + 32) >> 6);
  }
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) p[ptrdiff_t(y) * step + x] = narrowAdd(p[ptrdiff_t(y) * step + x], c[4 * y + x]);
}

}  // namespace zorvc::ref
