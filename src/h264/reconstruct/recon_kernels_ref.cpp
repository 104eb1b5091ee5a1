// Plain residual kernels: the reference of the vector kernels, and the only
// form of the lossless and DC-block kernels.
#include "core/arith.h"
#include "h264/reconstruct/recon_arith.h"
#include "h264/reconstruct/recon_kernels.h"
#include "h264/reconstruct/recon_layout.h"
#include "h264/residual/h264_tables.h"

namespace zorvc {
namespace {

// Flat dequantisation: low 16 bits of each product.
void dequantFlat(const int16_t* c, const int16_t* factors, int16_t* d) {
  // Keeping the low bits means an oversized product wraps instead of clamping: 300 * 256 = 76800
  // becomes 76800 - 65536 = 11264. The vector form's 16-bit low multiply gives the same value, so
  // a saturation here would make the two disagree.
  for (int i = 0; i < 16; ++i) d[i] = wrap16(int32_t(c[i]) * factors[i]);
}

// Scaling-matrix 4x4 level: 32-bit product and bias, shift, saturate, then
// the left shift inside 16 bits.
int16_t scaleLevel4x4(int16_t c, int16_t ls, int32_t bias, int32_t rs, int32_t lsh) {
  // With the shifts scaleShifts4x4 gives for qp 0 (bias 8, right 4), level 3 and scale 160 give
  // (480 + 8) >> 4 = 30. The clamp must follow the right shift, because the raw product can exceed
  // 16 bits and still fit after it.
  const int32_t t = sat16(addw32(int32_t(c) * ls, bias) >> rs);
  // This shift does not clamp: 20000 shifted left by 1 is 40000, which is kept as -25536.
  return wrap16(shlw32(t, unsigned(lsh)));
}

// Scaling-matrix residual of one 4x4 block with position 0 = dc.
void scaleResidual4x4(const int16_t* c, const int16_t* ls, int16_t dc, int32_t bias, int32_t rs, int32_t lsh,
                      int16_t* r) {
  // Position 0 is scaled along with the rest and then discarded, since dc arrives already
  // dequantised. The replacement has to come before the transform, which spreads position 0 over
  // the whole block.
  for (int i = 0; i < 16; ++i) r[i] = scaleLevel4x4(c[i], ls[i], bias, rs, lsh);
  r[0] = dc;
  idct4x4<Sat16Arith>(r);
}

// Dequantises into r and transforms there, leaving the coefficients unchanged. A null pDC keeps
// the block's own product in position 0; otherwise *pDC replaces it and must already be
// dequantised, because no factor is applied to it.
void flatResidual4x4(const int16_t* c, const int16_t* factors, const int16_t* pDC, int16_t* r) {
  dequantFlat(c, factors, r);
  if (pDC) r[0] = *pDC;
  idct4x4<Sat16Arith>(r);
}

// Serves blocks whose only coefficient is the DC: their residual is the same at all 16 positions,
// so no transform is needed.
void fill16(int16_t* r, int16_t v) {
  for (int i = 0; i < 16; ++i) r[i] = v;
}

// One plane of an interleaved position: AC-coded (residual of `acResidual`),
// DC-only when dc is non-zero, else untouched.
template <class AcResidual>
void uvPlane(uint8_t* pDst, int32_t dstStep, int plane, bool acCoded, int16_t dc, AcResidual acResidual) {
  // r is filled only in the first two branches, so the early return must stay ahead of the add.
  // When acCoded is set, dc is not used here: the callback has to place it in position 0 itself,
  // and it runs even if dc is zero.
  int16_t r[16];
  if (acCoded)
    acResidual(r);
  else if (dc != 0)
    fill16(r, dcOnlyResidual(dc));
  else
    return;
  // The plane number is a byte offset, 0 for U and 1 for V, and the final 2 steps over the other
  // plane's samples. The destination is also the prediction, so it must hold the predicted samples
  // on entry.
  addResidual8u(pDst + plane, dstStep, pDst + plane, dstStep, r, 4, 4, 2);
}

}  // namespace

namespace ref {

// qp picks the factor row directly and is not range-checked, so it must be a valid index of the
// table.
void ownzoriDequantTransformAddLuma4x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst,
                                                  int32_t dstStep, const int16_t* pCoeffs, uint32_t qp) {
  int16_t r[16];
  flatResidual4x4(pCoeffs, FlatDequant4x4Table[qp].data(), nullptr, r);
  addResidual8u(pPred, predStep, pDst, dstStep, r, 4, 4);
}

void ownzoriDequantTransformAddLuma8x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst,
                                                  int32_t dstStep, const int16_t* pCoeffs, uint32_t qp) {
  ownzoriDequantTransformAddLuma4x4_H264_16s8u(pPred, predStep, pDst, dstStep, pCoeffs, qp);
  // The second block's 16 coefficients follow the first's. The left block is already stored when
  // the right prediction is read, which does no harm in place because the two cover different
  // columns.
  ownzoriDequantTransformAddLuma4x4_H264_16s8u(pPred + 4, predStep, pDst + 4, dstStep, pCoeffs + 16, qp);
}

void ownzoriDequantTransformAddAC4x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst,
                                                int32_t dstStep, const int16_t* pDC, const int16_t* pCoeffs,
                                                uint32_t qp) {
  int16_t r[16];
  // The DC comes from a separate array, so whatever pCoeffs[0] holds has no effect on the result.
  flatResidual4x4(pCoeffs, FlatDequant4x4Table[qp].data(), pDC, r);
  addResidual8u(pPred, predStep, pDst, dstStep, r, 4, 4);
}

void ownzoriDequantTransformAddAC8x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst,
                                                int32_t dstStep, const int16_t* pDC, const int16_t* pCoeffs,
                                                uint32_t qp) {
  ownzoriDequantTransformAddAC4x4_H264_16s8u(pPred, predStep, pDst, dstStep, pDC, pCoeffs, qp);
  // DC values are packed one per block while coefficients are packed sixteen per block, hence the
  // steps of 1 and 16.
  ownzoriDequantTransformAddAC4x4_H264_16s8u(pPred + 4, predStep, pDst + 4, dstStep, pDC + 1, pCoeffs + 16, qp);
}

void ownzoriAddDC4x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst, int32_t dstStep,
                                const int16_t* pDC) {
  int16_t r[16];
  fill16(r, dcOnlyResidual(*pDC));
  addResidual8u(pPred, predStep, pDst, dstStep, r, 4, 4);
}

void ownzoriAddDC8x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst, int32_t dstStep,
                                const int16_t* pDC) {
  ownzoriAddDC4x4_H264_16s8u(pPred, predStep, pDst, dstStep, pDC);
  ownzoriAddDC4x4_H264_16s8u(pPred + 4, predStep, pDst + 4, dstStep, pDC + 1);
}

void ownzoriMulTransformAdd4x4_H264_16s8u(const int16_t* pCoeffs, uint8_t* pSrcDst, const int16_t* pFactors,
                                          int32_t step) {
  int16_t r[16];
  // The sixteen factors start at element 1, so pFactors must have at least 17 elements; element 0
  // is not read.
  flatResidual4x4(pCoeffs, pFactors + 1, nullptr, r);
  addResidual8u(pSrcDst, step, pSrcDst, step, r, 4, 4);
}

// Adds one scaling-matrix block. With acCoded zero, only the DC counts and pCoeffs stays as it
// was; otherwise pCoeffs is overwritten, so the caller can't use it as levels afterwards.
void ownzoriScaleTransformAdd4x4_H264_16s8u(const uint8_t* pPred, int16_t* pCoeffs, const int16_t* pLevelScale,
                                            const int16_t* pDC, uint8_t* pDst, int32_t predStep, int32_t dstStep,
                                            int32_t bias, int32_t rightShift, int32_t leftShift, int32_t acCoded) {
  // A supplied DC is taken as already scaled. Without one, coefficient 0 is scaled here with the
  // same bias and shifts as the other positions.
  const int16_t dc = pDC ? *pDC : scaledDc4x4(pCoeffs[0], pLevelScale[0], bias, rightShift, leftShift);
  int16_t r[16];
  if (acCoded == 0) {
    fill16(r, dcOnlyResidual(dc));
  } else {
    scaleResidual4x4(pCoeffs, pLevelScale, dc, bias, rightShift, leftShift, r);
    // Hands the residual back through the coefficient array. The vector form does this too, so it
    // is part of the kernel's result and not scratch use.
    for (int i = 0; i < 16; ++i) pCoeffs[i] = r[i];
  }
  addResidual8u(pPred, predStep, pDst, dstStep, r, 4, 4);
}

void ownzoriScaleTransformAdd8x8_H264_16s8u(uint8_t* pSrcDst, const int16_t* pCoeffs, const int16_t* pLevelScale,
                                            int32_t step, int32_t bias, int32_t rightShift, int32_t leftShift) {
  int16_t r[64];
  for (int i = 0; i < 64; ++i) {
    const int32_t p = int32_t(pCoeffs[i]) * pLevelScale[i];
    // The bias selects the form: non-zero uses only the right shift, zero only the left shift.
    // scaleShifts8x8 fits this, as its bias is zero exactly from qp 36. At qp 20 it gives bias 4
    // and right shift 3, so level 5 with scale 20 becomes (100 + 4) >> 3 = 13. Unlike the 4x4
    // form, a result beyond 16 bits wraps instead of clamping.
    r[i] = bias != 0 ? wrap16(addw32(p, bias) >> rightShift) : wrap16(shlw32(wrap16(p), unsigned(leftShift)));
  }
  idct8x8<Sat16Arith>(r);
  addResidual8u(pSrcDst, step, pSrcDst, step, r, 8, 8);
}

void ownzoriAddDCUV4x4_H264_16s8u_C2R(uint8_t* pDst, int32_t dstStep, int16_t dcU, int16_t dcV) {
  // uvPlane needs a callable, but with acCoded false it never runs it, so an empty one is enough.
  const auto none = [](int16_t*) {};
  uvPlane(pDst, dstStep, 0, false, dcU, none);
  uvPlane(pDst, dstStep, 1, false, dcV, none);
}

void ownzoriDequantTransformAddUV4x4_H264_16s8u_C2R(const int16_t* pCoeffsU, const int16_t* pCoeffsV,
                                                    uint8_t* pDst, int32_t dstStep, int32_t acCodedU, int16_t dcU,
                                                    int32_t acCodedV, int16_t dcV, uint32_t qp) {
  const int16_t* f = FlatDequant4x4Table[qp].data();
  // The lambda captures dcU and the factor row by reference, which is valid because uvPlane calls
  // it before returning. Both planes share one qp here, while their coded flags and DCs are
  // independent.
  uvPlane(pDst, dstStep, 0, acCodedU != 0, dcU, [&](int16_t* r) { flatResidual4x4(pCoeffsU, f, &dcU, r); });
  uvPlane(pDst, dstStep, 1, acCodedV != 0, dcV, [&](int16_t* r) { flatResidual4x4(pCoeffsV, f, &dcV, r); });
}

void ownzoriScaleTransformAddUV4x4_H264_16s8u_C2R(const int16_t* pCoeffsU, const int16_t* pCoeffsV, uint8_t* pDst,
                                                  int32_t dstStep, const int16_t* pLevelScaleU,
                                                  const int16_t* pLevelScaleV, int32_t acCodedU, int16_t dcU,
                                                  int32_t acCodedV, int16_t dcV, uint32_t qpU, uint32_t qpV) {
  const auto plane = [&](int p, const int16_t* c, const int16_t* ls, bool ac, int16_t dc, uint32_t qp) {
    // The shifts are derived per plane because U and V may have different qps. For example, qp 20
    // gives bias 1 and right shift 1, while qp 30 gives no bias and left shift 1.
    const ScaleShifts s = scaleShifts4x4(qp);
    uvPlane(pDst, dstStep, p, ac, dc,
            [&](int16_t* r) { scaleResidual4x4(c, ls, dc, s.bias, s.rightShift, s.leftShift, r); });
  };
  plane(0, pCoeffsU, pLevelScaleU, acCodedU != 0, dcU, qpU);
  plane(1, pCoeffsV, pLevelScaleV, acCodedV != 0, dcV, qpV);
}

}  // namespace ref

void ownzoriScaleTransformAddUVBoth4x4_H264_16s8u_C2R(const int16_t* pCoeffsU, const int16_t* pCoeffsV,
                                                      uint8_t* pDst, int32_t dstStep, const int16_t* pLevelScaleU,
                                                      const int16_t* pLevelScaleV, int16_t dcU, int16_t dcV,
                                                      uint32_t qpU, uint32_t qpV) {
  // This function sits outside ref, so the call reaches the vector kernel of that name, not the
  // plain one above. Both flags are 1, so each plane is transformed even when its DC is zero.
  ownzoriScaleTransformAddUV4x4_H264_16s8u_C2R(pCoeffsU, pCoeffsV, pDst, dstStep, pLevelScaleU, pLevelScaleV, 1, dcU,
                                               1, dcV, qpU, qpV);
}

void ownzoriDequantTransformAddUVBoth4x4_H264_16s8u_C2R(const int16_t* pCoeffsU, const int16_t* pCoeffsV,
                                                        uint8_t* pDst, int32_t dstStep, uint32_t qp, int16_t dcU,
                                                        int16_t dcV) {
  // The qp moves from the middle of this parameter list to the end of the callee's, and each DC
  // follows its own flag.
  ownzoriDequantTransformAddUV4x4_H264_16s8u_C2R(pCoeffsU, pCoeffsV, pDst, dstStep, 1, dcU, 1, dcV, qp);
}

namespace ref {
namespace {
// Inverse Hadamard of the 16 Intra16x16 DC values, rows first, saturating.
void hadamard4x4(int16_t* v) {
  const auto pass = [](int16_t* a, int s) {
    // All four inputs are read into p, t, u and w before a is written, which lets the pass work in
    // place. Inputs 1, 2, 3, 4 give 3, -1, 7, -1 and then the outputs 10, -4, 0, -2. Each sum
    // clamps on its own, so regrouping them would change results near the 16-bit limits.
    const int16_t p = sat16(int32_t(a[0]) + a[s]), t = sat16(int32_t(a[0]) - a[s]);
    const int16_t u = sat16(int32_t(a[2 * s]) + a[3 * s]), w = sat16(int32_t(a[2 * s]) - a[3 * s]);
    a[0] = sat16(int32_t(p) + u);
    a[s] = sat16(int32_t(p) - u);
    a[2 * s] = sat16(int32_t(t) - w);
    a[3 * s] = sat16(int32_t(t) + w);
  };
  // Step 1 walks along a row and step 4 down a column. Intermediate values can clamp, so swapping
  // the two loops is not neutral for large inputs.
  for (int r = 0; r < 4; ++r) pass(v + 4 * r, 1);
  for (int c = 0; c < 4; ++c) pass(v + c, 4);
}
}  // namespace

void ownzoriInvHadamardDequantLumaDC4x4_H264_16s(int16_t* pDC, int32_t scale, int32_t shift) {
  hadamard4x4(pDC);
  // The shift doubles as its own rounding term, which is half the divisor for shifts 1 and 2 and
  // nothing for 0, the values lumaDcFlatShift returns. DC 7 with scale 10 and shift 2 gives (70 +
  // 2) >> 2 = 18. A shift of 3 would add 3 instead of 4.
  for (int i = 0; i < 16; ++i) pDC[i] = sat16((int32_t(pDC[i]) * scale + shift) >> shift);
}

void ownzoriInvHadamardScaleLumaDC4x4_H264_16s(int16_t* pDC, int32_t scale, int32_t bias, int32_t rightShift,
                                               int32_t leftShift) {
  hadamard4x4(pDC);
  // The clamp comes after the left shift, the reverse of scaleLevel4x4: DC 300 with scale 100 and
  // left shift 1 reaches 60000 and is stored as 32767, not wrapped.
  for (int i = 0; i < 16; ++i)
    pDC[i] = sat16(shlw32(addw32(mulw32(pDC[i], scale), bias) >> rightShift, unsigned(leftShift)));
}

}  // namespace ref

namespace ref {
namespace {
// 2x2 butterfly of the chroma DC: a = c0 +- c2, b = c1 +- c3 (saturated),
// then the sums and differences of the two halves.
void chromaDcFirstStage(const int16_t* c, int16_t& a0, int16_t& a1, int16_t& b0, int16_t& b1) {
  a0 = sat16(int32_t(c[0]) + c[2]);
  a1 = sat16(int32_t(c[1]) + c[3]);
  b0 = sat16(int32_t(c[0]) - c[2]);
  b1 = sat16(int32_t(c[1]) - c[3]);
}
}  // namespace

void ownzoriInvHadamardDequantChromaDC2x2_H264_16s(const int16_t* pSrc, int16_t* pDst, int32_t dcFactor) {
  int16_t a0, a1, b0, b1;
  chromaDcFirstStage(pSrc, a0, a1, b0, b1);
  // The second-stage sums stay in 32 bits, so only the final value clamps. Input 10, 2, 4, 0 gives
  // a = 14, 2 and b = 6, 2, so f = 16, 12, 8, 4, and a dcFactor of 5 yields 40, 30, 20, 10.
  const int32_t f[4] = {int32_t(a0) + a1, int32_t(a0) - a1, int32_t(b0) + b1, int32_t(b0) - b1};
  for (int i = 0; i < 4; ++i) pDst[i] = sat16((dcFactor * f[i]) >> 1);
}

// The left shift comes before the right shift in this parameter list, the opposite of the luma DC
// and block kernels; swapped arguments would compile silently.
void ownzoriInvHadamardScaleChromaDC2x2_H264_16s(int16_t* pSrcDst, int32_t levelScale0, int32_t leftShift,
                                                 int32_t rightShift) {
  int16_t a0, a1, b0, b1;
  chromaDcFirstStage(pSrcDst, a0, a1, b0, b1);
  // Here the second-stage sums clamp to 16 bits before scaling, unlike the flat form. The right
  // shift then has no rounding term, and the last left shift wraps.
  const int16_t f[4] = {sat16(int32_t(a0) + a1), sat16(int32_t(a0) - a1), sat16(int32_t(b0) + b1),
                        sat16(int32_t(b0) - b1)};
  for (int i = 0; i < 4; ++i)
    pSrcDst[i] = wrap16(shlw32(sat16((int32_t(f[i]) * levelScale0) >> rightShift), unsigned(leftShift)));
}

}  // namespace ref

void ownzoriBypassAddDC4x4_H264_16s8u(const uint8_t* pPred, const int16_t* pCoeffs, const int16_t* pDC,
                                      uint8_t* pDst, int32_t predStep, int32_t dstStep, int32_t acCoded) {
  // Without a transform the DC is just the residual of the top-left sample, so only that sample is
  // written. The other fifteen samples of pDst keep what they held.
  if (acCoded == 0) {
    pDst[0] = pDC ? addClamp8(pPred[0], *pDC) : pPred[0];
    return;
  }
  int16_t r[16];
  for (int i = 0; i < 16; ++i) r[i] = pCoeffs[i];
  // A null pDC means a zero residual at position 0, not pCoeffs[0], which differs from the null
  // case of the scaling kernel. The copy in r leaves the caller's coefficients unchanged.
  r[0] = pDC ? *pDC : 0;
  addResidual8u(pPred, predStep, pDst, dstStep, r, 4, 4);
}

void ownzoriBypassAdd4x4_H264_16s8u(uint8_t* pDst, int32_t dstStep, const uint8_t* pPred, int32_t predStep,
                                    const int16_t* pCoeffs) {
  // The coefficients are the residual itself, so position 0 is added like the rest and no DC is
  // substituted.
  addResidual8u(pPred, predStep, pDst, dstStep, pCoeffs, 4, 4);
}

void ownzoriBypassAdd8x8_H264_16s8u(uint8_t* pSrcDst, const int16_t* pCoeffs, int32_t step) {
  addResidual8u(pSrcDst, step, pSrcDst, step, pCoeffs, 8, 8);
}

namespace {
// Unlike uvPlane, this has no shortcut for a zero DC: the block is always added, with c[0]
// replaced by dc.
void bypassUvPlane(const int16_t* c, uint8_t* pDst, int32_t dstStep, int16_t dc, int plane) {
  int16_t r[16];
  for (int i = 0; i < 16; ++i) r[i] = c[i];
  r[0] = dc;
  addResidual8u(pDst + plane, dstStep, pDst + plane, dstStep, r, 4, 4, 2);
}
}  // namespace

void ownzoriBypassAddUVBoth4x4_H264_16s8u_C2R(uint8_t* pDst, int32_t dstStep, const int16_t* pCoeffsU,
                                              const int16_t* pCoeffsV, int16_t dcU, int16_t dcV) {
  bypassUvPlane(pCoeffsU, pDst, dstStep, dcU, 0);
  bypassUvPlane(pCoeffsV, pDst, dstStep, dcV, 1);
}

void ownzoriBypassAddUV4x4_H264_16s8u_C2R(const int16_t* pCoeffs, uint8_t* pDst, int32_t dstStep, int16_t dc,
                                          int32_t plane) {
  // Only the low bit of plane counts, which keeps the byte offset at 0 or 1 within the U V pair.
  bypassUvPlane(pCoeffs, pDst, dstStep, dc, plane & 1);
}

}  // namespace zorvc
