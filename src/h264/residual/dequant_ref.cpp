// Plain forms of the dequantisation and inverse-transform kernels: the
// reference the vector kernels are tested against.
#include <cstddef>

#include "core/arith.h"
#include "h264/residual/dequant_kernels.h"
#include "h264/residual/dequant_shared.h"
#include "h264/residual/h264_tables.h"

namespace zorvc::ref {
namespace {

// Saturating 16-bit 4x4 transform with rounding, rows then columns.
void transformS16(const int16_t* d, int16_t* r) {
  // Each sum is clamped to 16 bits as it is formed, so with large inputs the result depends on how
  // the terms are grouped, and a vector form must keep this grouping. A lone d[0] of 64 gives
  // h[0..3] = 64 and then (64 + 32) >> 6 = 1 in all 16 places.
  int16_t h[16];
  for (int i = 0; i < 4; ++i) {
    const int16_t* x = d + 4 * i;
    const int16_t e0 = sat16(x[0] + x[2]), e1 = sat16(x[0] - x[2]);
    const int16_t e2 = sat16((x[1] >> 1) - x[3]), e3 = sat16(x[1] + (x[3] >> 1));
    h[4 * i + 0] = sat16(e0 + e3);
    h[4 * i + 1] = sat16(e1 + e2);
    h[4 * i + 2] = sat16(e1 - e2);
    h[4 * i + 3] = sat16(e0 - e3);
  }
  for (int j = 0; j < 4; ++j) {
    const int16_t x0 = h[j], x1 = h[4 + j], x2 = h[8 + j], x3 = h[12 + j];
    // The rounding 32 joins e0 and e1 after their own clamp and before the odd part, so it reaches
    // each output once. The place matters near the limit: a sum of 32767 with e3 = -70 gives 32697
    // >> 6 = 510, while adding 32 last would give 32729 >> 6 = 511.
    const int16_t e0 = sat16(sat16(x0 + x2) + 32), e1 = sat16(sat16(x0 - x2) + 32);
    const int16_t e2 = sat16((x1 >> 1) - x3), e3 = sat16(x1 + (x3 >> 1));
    r[j] = int16_t(sat16(e0 + e3) >> 6);
    r[4 + j] = int16_t(sat16(e1 + e2) >> 6);
    r[8 + j] = int16_t(sat16(e1 - e2) >> 6);
    r[12 + j] = int16_t(sat16(e0 - e3) >> 6);
  }
}

// 32-bit 4x4 transform with rounding (wrap-around).
void transformX32(const int32_t* d, int32_t* r) {
  // Wrapping sums do not depend on their order, so here the 32 can be added last without changing
  // the result, unlike in transformS16.
  int32_t h[16];
  for (int i = 0; i < 4; ++i) {
    const int32_t* x = d + 4 * i;
    const int32_t e0 = addw32(x[0], x[2]), e1 = subw32(x[0], x[2]);
    const int32_t e2 = subw32(x[1] >> 1, x[3]), e3 = addw32(x[1], x[3] >> 1);
    h[4 * i + 0] = addw32(e0, e3);
    h[4 * i + 1] = addw32(e1, e2);
    h[4 * i + 2] = subw32(e1, e2);
    h[4 * i + 3] = subw32(e0, e3);
  }
  for (int j = 0; j < 4; ++j) {
    const int32_t x0 = h[j], x1 = h[4 + j], x2 = h[8 + j], x3 = h[12 + j];
    const int32_t e0 = addw32(x0, x2), e1 = subw32(x0, x2);
    const int32_t e2 = subw32(x1 >> 1, x3), e3 = addw32(x1, x3 >> 1);
    r[j] = addw32(addw32(e0, e3), 32) >> 6;
    r[4 + j] = addw32(addw32(e1, e2), 32) >> 6;
    r[8 + j] = addw32(subw32(e1, e2), 32) >> 6;
    r[12 + j] = addw32(subw32(e0, e3), 32) >> 6;
  }
}

// Steps count bytes for 16-bit samples too, so the pointer moves as uint8_t: step 32 and row 2
// advance 64 bytes, which is 32 uint16_t samples. The step is widened before the multiplication.
template <class T>
const T* rowAt(const T* p, int32_t stepBytes, int i) {
  return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(p) + ptrdiff_t(stepBytes) * i);
}
template <class T>
T* rowAt(T* p, int32_t stepBytes, int i) {
  return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(p) + ptrdiff_t(stepBytes) * i);
}

void add4x4(const uint8_t* pPred, int32_t predStep, uint8_t* pDst, int32_t dstStep, const int16_t* r) {
  // All sums are collected here before the first write, so pDst may overlap pPred.
  uint8_t out[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out[4 * i + j] = clipU8(pPred[ptrdiff_t(predStep) * i + j] + r[4 * i + j]);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) pDst[ptrdiff_t(dstStep) * i + j] = out[4 * i + j];
}

// Vertical then horizontal combination by (1,1,1,1), (1,1,-1,-1),
// (1,-1,-1,1), (1,-1,1,-1), as butterflies with the sum function `add`.
template <class T, class Add, class Sub>
void hadamard4x4(const T* c, T* f, Add add, Sub sub) {
  // For a column 1, 2, 3, 4 the sums are a = 3, b = -1, e = 7, g = -1 and the outputs 10, -4, 0,
  // -2. With a saturating `add` the pairing of the terms is part of the result.
  T t[16];
  for (int j = 0; j < 4; ++j) {
    const T a = add(c[j], c[4 + j]), b = sub(c[j], c[4 + j]);
    const T e = add(c[8 + j], c[12 + j]), g = sub(c[8 + j], c[12 + j]);
    t[j] = add(a, e);
    t[4 + j] = sub(a, e);
    t[8 + j] = sub(b, g);
    t[12 + j] = add(b, g);
  }
  for (int i = 0; i < 4; ++i) {
    const T* x = t + 4 * i;
    const T a = add(x[0], x[1]), b = sub(x[0], x[1]);
    const T e = add(x[2], x[3]), g = sub(x[2], x[3]);
    f[4 * i + 0] = add(a, e);
    f[4 * i + 1] = sub(a, e);
    f[4 * i + 2] = sub(b, g);
    f[4 * i + 3] = add(b, g);
  }
}

}  // namespace

void ownzoriTransformResidual4x4Inv_H264_16s(const int16_t* pSrc, int16_t* pDst) {
  // The local block lets pSrc and pDst be the same array.
  int16_t r[16];
  transformS16(pSrc, r);
  for (int i = 0; i < 16; ++i) pDst[i] = r[i];
}

void ownzoriTransformResidual4x4Inv_H264_32s(const int32_t* pSrc, int32_t* pDst) {
  int32_t r[16];
  transformX32(pSrc, r);
  for (int i = 0; i < 16; ++i) pDst[i] = r[i];
}

void ownzoriDequantTransformAdd4x4_H264_16s8u(const uint8_t* pPred, int16_t* pCoeffs, const int16_t* pDC,
                                              uint8_t* pDst, int32_t predStep, int32_t dstStep, uint32_t qp,
                                              int32_t acCoded) {
  const int16_t* factor = FlatDequant4x4Table[qp].data();
  // A DC passed through pDC is already scaled: it is taken as it is and pCoeffs[0] is ignored.
  const int32_t dc = pDC ? *pDC : pCoeffs[0] * factor[0];
  int16_t r[16];
  if (acCoded != 0) {
    int16_t d[16];
    // Products wrap to 16 bits here, while the scaling-matrix form clamps them: 2000 * 20 = 40000
    // becomes -25536 here and would become 32767 there.
    for (int i = 0; i < 16; ++i) d[i] = wrap16(pCoeffs[i] * factor[i]);
    d[0] = wrap16(dc);
    transformS16(d, r);
    // The caller's coefficients are replaced by the residual, after rounding and shift.
    for (int i = 0; i < 16; ++i) pCoeffs[i] = r[i];
  } else {
    // A lone DC spreads evenly over the block, so no transform is run. The rounding sum wraps here
    // but saturates in transformS16, so the two paths agree only for a DC up to 32735.
    for (int i = 0; i < 16; ++i) r[i] = int16_t(wrap16(dc + 32) >> 6);
  }
  add4x4(pPred, predStep, pDst, dstStep, r);
}

void ownzoriTransformQuantInvAddPred4x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, int16_t* pCoeffs,
                                                   const int16_t* pDC, uint8_t* pDst, int32_t dstStep, uint32_t qp,
                                                   int32_t acCoded, const int16_t* pLevelScale) {
  const int16_t* ls = pLevelScale ? pLevelScale : DefaultLevelScale4x4Table[qp % 6].data();
  int16_t r[16];
  // Only bit 0 decides here, while the flat form takes any nonzero acCoded: a value of 2 selects
  // the DC path here and the full transform there.
  if (acCoded & 1) {
    int16_t d[16];
    // With level 3 and scale 160, QP 10 gives (480 + 4) >> 3 = 60 and QP 30 gives 480 << 1 = 960.
    // The exact value is then clamped to 16 bits.
    for (int i = 0; i < 16; ++i) d[i] = sat16(dequant4x4(pCoeffs[i], ls[i], qp));
    // This must follow the loop, which would otherwise overwrite the given DC with the scaled
    // pCoeffs[0].
    if (pDC) d[0] = *pDC;
    transformS16(d, r);
    for (int i = 0; i < 16; ++i) pCoeffs[i] = r[i];
  } else {
    // A DC dequantised on this path is not clamped to 16 bits first: 40000 gives 40032 >> 6 = 625,
    // where the transform path would clamp it to 32767 and reach 511.
    const int32_t dc = pDC ? *pDC : int32_t(dequant4x4(pCoeffs[0], ls[0], qp));
    for (int i = 0; i < 16; ++i) r[i] = wrap16(addw32(dc, 32) >> 6);
  }
  add4x4(pPred, predStep, pDst, dstStep, r);
}

void ownzoriTransformQuantInvAddPred4x4_H264_32s16u(const uint16_t* pPred, int32_t predStep, int32_t* pCoeffs,
                                                    const int32_t* pDC, uint16_t* pDst, int32_t dstStep, uint32_t qp,
                                                    int32_t acCoded, uint32_t bitDepth, const int16_t* pLevelScale) {
  const int16_t* ls = pLevelScale ? pLevelScale : DefaultLevelScale4x4Table[qp % 6].data();
  // The largest sample value, for example 1023 at a bitDepth of 10.
  const int32_t maxSample = int32_t((1u << bitDepth) - 1);
  int32_t r[16];
  if (acCoded & 1) {
    int32_t d[16];
    // The 64-bit result is cut to 32 bits and not clamped, unlike in the 8-bit form.
    for (int i = 0; i < 16; ++i) d[i] = int32_t(dequant4x4(pCoeffs[i], ls[i], qp));
    if (pDC) d[0] = *pDC;
    transformX32(d, r);
    for (int i = 0; i < 16; ++i) pCoeffs[i] = r[i];
  } else {
    const int32_t dc = pDC ? *pDC : int32_t(dequant4x4(pCoeffs[0], ls[0], qp));
    // The DC-only residual is reduced to 16 bits even in this 32-bit form: a dc of 2^22 leaves
    // 65536, which wraps to 0. The transform path keeps all 32 bits.
    for (int i = 0; i < 16; ++i) r[i] = wrap16(addw32(dc, 32) >> 6);
  }
  uint16_t out[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out[4 * i + j] = uint16_t(clipPixel(rowAt(pPred, predStep, i)[j] + r[4 * i + j], maxSample));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) rowAt(pDst, dstStep, i)[j] = out[4 * i + j];
}

void ownzoriTransformDequantLumaDC_H264_16s(int16_t* pSrcDst, uint32_t qp) {
  // Sixteen 16-bit inputs sum to at most 2^19 in magnitude, so the 32-bit butterflies are exact
  // and need neither clamp nor wrap. Only the scaled result is reduced to 16 bits.
  int32_t c[16], f[16];
  for (int i = 0; i < 16; ++i) c[i] = pSrcDst[i];
  hadamard4x4(c, f, [](int32_t a, int32_t b) { return a + b; }, [](int32_t a, int32_t b) { return a - b; });
  const int32_t scale = LumaDCScaleTable[qp];
  // The shift and its rounding term shrink as qp grows: a product of 130 becomes 132 >> 2 = 33 at
  // qp 3, 131 >> 1 = 65 at qp 8, and stays 130 from qp 12 on.
  const int s = qp < 6 ? 2 : (qp < 12 ? 1 : 0);
  const int32_t a = qp < 6 ? 2 : (qp < 12 ? 1 : 0);
  for (int i = 0; i < 16; ++i) pSrcDst[i] = wrap16((f[i] * scale + a) >> s);
}

void ownzoriTransformQuantInvLumaDC4x4_H264_16s(int16_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale) {
  // Unlike the flat form, the butterflies saturate at each step, so large DC values can clamp
  // before they are scaled.
  int16_t f[16];
  hadamard4x4(pSrcDst, f, [](int16_t a, int16_t b) { return sat16(a + b); },
              [](int16_t a, int16_t b) { return sat16(a - b); });
  const int32_t ls0 = pLevelScale ? pLevelScale[0] : DefaultLevelScale4x4Table[qp % 6][0];
  const int per = int(qp / 6);
  for (int i = 0; i < 16; ++i) {
    // At qp 20, per is 3 and a product of 800 gives (800 + 4) >> 3 = 100. From qp 36 on, 5 - per
    // would be negative, so the other branch shifts left instead; it wraps rather than clamps, and
    // a product of 48000 turns into -17536.
    if (qp < 36) pSrcDst[i] = sat16((int64_t(f[i]) * ls0 + (int64_t(1) << (5 - per))) >> (6 - per));
    else pSrcDst[i] = wrap16(shlw32(wrap16(f[i] * ls0), unsigned(per - 6)));
  }
}

void ownzoriTransformQuantInvLumaDC4x4_H264_32s(int32_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale) {
  int32_t f[16];
  hadamard4x4(pSrcDst, f, addw32, subw32);
  const int32_t ls0 = pLevelScale ? pLevelScale[0] : DefaultLevelScale4x4Table[qp % 6][0];
  const int per = int(qp / 6);
  for (int i = 0; i < 16; ++i) {
    // The product is formed in 64 bits so that the rounding shift sees its exact value; the result
    // is then cut to 32 bits without a clamp.
    if (qp < 36) pSrcDst[i] = int32_t((int64_t(f[i]) * ls0 + (int64_t(1) << (5 - per))) >> (6 - per));
    else pSrcDst[i] = shlw32(mulw32(f[i], ls0), unsigned(per - 6));
  }
}

void ownzoriQuantLuma8x8Inv_H264_16s(int16_t* pSrcDst, uint32_t qpPer, const int16_t* pLevelScale) {
  for (int i = 0; i < 64; ++i) {
    // qpPer is the already divided QP, and pLevelScale must point to 64 entries, as there is no
    // default table here. For p = 100 and qpPer 2 the result is (100 + 8) >> 4 = 6.
    const int32_t p = pSrcDst[i] * pLevelScale[i];
    if (qpPer < 6) pSrcDst[i] = sat16((p + (1 << (5 - qpPer))) >> (6 - qpPer));
    else pSrcDst[i] = wrap16(shlw32(wrap16(p), qpPer - 6));
  }
}

void ownzoriQuantInvLuma8x8_H264_32s(int32_t* pSrcDst, uint32_t qpPer, const int16_t* pLevelScale) {
  for (int i = 0; i < 64; ++i) {
    // Clamping the level first keeps the product within 32 bits; a level of 70000 acts as 32767.
    // The scaled result itself is not clamped.
    const int32_t p = sat16(pSrcDst[i]) * pLevelScale[i];
    if (qpPer < 6) pSrcDst[i] = (p + (1 << (5 - qpPer))) >> (6 - qpPer);
    else pSrcDst[i] = shlw32(p, qpPer - 6);
  }
}

namespace {

// One 8x8 pass over d[0], d[s], ..., d[7s] with the sums of `add`/`sub`.
template <class T, class Add, class Sub>
void pass8(const T* d, int s, T* g, int gs, Add add, Sub sub) {
  // All eight inputs are read before g is written, so a pass may run in place. Stride 1 handles a
  // row, stride 8 a column.
  const T d0 = d[0], d1 = d[s], d2 = d[2 * s], d3 = d[3 * s], d4 = d[4 * s], d5 = d[5 * s], d6 = d[6 * s],
          d7 = d[7 * s];
  const T e0 = add(d0, d4), e2 = sub(d0, d4), e4 = sub(T(d2 >> 1), d6), e6 = add(d2, T(d6 >> 1));
  // The grouping counts when sums saturate. With d5 = 30000, d3 = -10000 and d7 = 10000, d5 - d3
  // clamps to 32767 and e1 is 17767, while the exact value is 25000. The vector pass8Grouped pairs
  // the terms the same way.
  const T e1 = sub(sub(d5, d3), add(d7, T(d7 >> 1)));
  const T e3 = sub(add(d7, d1), add(d3, T(d3 >> 1)));
  const T e5 = add(sub(d7, d1), add(d5, T(d5 >> 1)));
  const T e7 = add(add(d5, d3), add(d1, T(d1 >> 1)));
  const T f0 = add(e0, e6), f2 = add(e2, e4), f4 = sub(e2, e4), f6 = sub(e0, e6);
  const T f1 = add(e1, T(e7 >> 2)), f3 = add(e3, T(e5 >> 2)), f5 = sub(T(e3 >> 2), e5), f7 = sub(e7, T(e1 >> 2));
  g[0] = add(f0, f7);
  g[gs] = add(f2, f5);
  g[2 * gs] = add(f4, f3);
  g[3 * gs] = add(f6, f1);
  g[4 * gs] = sub(f6, f1);
  g[5 * gs] = sub(f4, f3);
  g[6 * gs] = sub(f2, f5);
  g[7 * gs] = sub(f0, f7);
}

template <class T, class Add, class Sub>
void transform8x8(const T* c, T* g, Add add, Sub sub) {
  // Rows go first and columns second; the order must stay, because the shifts inside pass8 drop
  // low bits. A lone c[0] of 64 yields 64 in all 64 places.
  T h[64];
  for (int i = 0; i < 8; ++i) pass8(c + 8 * i, 1, h + 8 * i, 1, add, sub);
  for (int j = 0; j < 8; ++j) pass8(h + j, 8, g + j, 8, add, sub);
}

}  // namespace

void ownzoriTransformLuma8x8InvAddPred_H264_16s8u(const uint8_t* pPred, int32_t predStep, const int16_t* pCoeffs,
                                                  uint8_t* pDst, int32_t dstStep) {
  int16_t g[64];
  transform8x8(pCoeffs, g, [](int16_t a, int16_t b) { return sat16(a + b); },
               [](int16_t a, int16_t b) { return sat16(a - b); });
  // The rounding below is done in int and cannot clamp, unlike in the 4x4 transform: g = 32767
  // gives 32799 >> 6 = 512, not 511.
  uint8_t out[64];
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      out[8 * i + j] = clipU8(pPred[ptrdiff_t(predStep) * i + j] + ((g[8 * i + j] + 32) >> 6));
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) pDst[ptrdiff_t(dstStep) * i + j] = out[8 * i + j];
}

void ownzoriTransformInvAddPredLuma8x8_H264_32s16u(const uint16_t* pPred, int32_t predStep, int32_t* pCoeffs,
                                                   uint16_t* pDst, int32_t dstStep, int32_t maxSample) {
  int32_t g[64];
  transform8x8(pCoeffs, g, addw32, subw32);
  uint16_t out[64];
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      const int64_t r = addw32(g[8 * i + j], 32) >> 6;
      const int64_t v = rowAt(pPred, predStep, i)[j] + r;
      out[8 * i + j] = uint16_t(v < 0 ? 0 : (v > maxSample ? maxSample : v));
    }
  // pCoeffs receives the transform output before rounding and shift, whereas the 4x4 forms store
  // the finished residual.
  for (int i = 0; i < 64; ++i) pCoeffs[i] = g[i];
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) rowAt(pDst, dstStep, i)[j] = out[8 * i + j];
}

}  // namespace zorvc::ref
