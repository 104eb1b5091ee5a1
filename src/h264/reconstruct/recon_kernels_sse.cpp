// Vector residual kernels over the building blocks of recon_simd.h.
#include "core/simd_transpose.h"
#include <cstring>

#include "h264/reconstruct/recon_kernels.h"
#include "h264/reconstruct/recon_simd.h"
#include "h264/residual/h264_tables.h"

namespace zorvc {

using namespace recon_simd;

void ownzoriDequantTransformAddLuma4x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst,
                                                  int32_t dstStep, const int16_t* pCoeffs, uint32_t qp) {
  __m128i l01, l23;
  dequantFlat(pCoeffs, FlatDequant4x4Table[qp].data(), l01, l23);
  // A lone block is passed as both halves of the pair. addRows<4> uses only lanes 0-3, so the
  // duplicate right half is computed but never stored.
  addRows<4>(pPred, predStep, pDst, dstStep, idctPair(l01, l23, l01, l23));
}

void ownzoriDequantTransformAddLuma8x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst,
                                                  int32_t dstStep, const int16_t* pCoeffs, uint32_t qp) {
  // Both blocks use the same factor row, and a single idctPair call then transforms them side by
  // side.
  const int16_t* f = FlatDequant4x4Table[qp].data();
  __m128i l01, l23, r01, r23;
  dequantFlat(pCoeffs, f, l01, l23);
  dequantFlat(pCoeffs + 16, f, r01, r23);
  addRows<8>(pPred, predStep, pDst, dstStep, idctPair(l01, l23, r01, r23));
}

void ownzoriDequantTransformAddAC4x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst,
                                                int32_t dstStep, const int16_t* pDC, const int16_t* pCoeffs,
                                                uint32_t qp) {
  __m128i l01, l23;
  dequantFlat(pCoeffs, FlatDequant4x4Table[qp].data(), l01, l23);
  // Lane 0 of the first half is raster position 0. The insert must follow the dequantisation, or
  // the finished DC would be multiplied by a factor, and must precede the transform.
  l01 = _mm_insert_epi16(l01, pDC[0], 0);
  addRows<4>(pPred, predStep, pDst, dstStep, idctPair(l01, l23, l01, l23));
}

void ownzoriDequantTransformAddAC8x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst,
                                                int32_t dstStep, const int16_t* pDC, const int16_t* pCoeffs,
                                                uint32_t qp) {
  const int16_t* f = FlatDequant4x4Table[qp].data();
  __m128i l01, l23, r01, r23;
  dequantFlat(pCoeffs, f, l01, l23);
  dequantFlat(pCoeffs + 16, f, r01, r23);
  l01 = _mm_insert_epi16(l01, pDC[0], 0);
  // The right block's DC is the second array element, and it goes into r01 because the halves are
  // still in separate registers at this point.
  r01 = _mm_insert_epi16(r01, pDC[1], 0);
  addRows<8>(pPred, predStep, pDst, dstStep, idctPair(l01, l23, r01, r23));
}

void ownzoriAddDC4x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst, int32_t dstStep,
                                const int16_t* pDC) {
  const int16_t r = dcOnlyResidual(pDC[0]);
  // A block with only a DC leaves idctPair with one value in all its lanes, for example (100 + 32)
  // >> 6 = 2 for a DC of 100, so a constant pair replaces the transform.
  addRows<4>(pPred, predStep, pDst, dstStep, constantPair(r, r));
}

void ownzoriAddDC8x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, uint8_t* pDst, int32_t dstStep,
                                const int16_t* pDC) {
  addRows<8>(pPred, predStep, pDst, dstStep, constantPair(dcOnlyResidual(pDC[0]), dcOnlyResidual(pDC[1])));
}

void ownzoriMulTransformAdd4x4_H264_16s8u(const int16_t* pCoeffs, uint8_t* pSrcDst, const int16_t* pFactors,
                                          int32_t step) {
  alignas(16) int16_t f[16];  // the factor row, once per call
  // Copies elements 1 to 16, 32 bytes in all; element 0 is skipped, so pFactors needs 17 readable
  // elements.
  std::memcpy(f, pFactors + 1, sizeof f);
  __m128i l01, l23;
  dequantFlat(pCoeffs, f, l01, l23);
  addRows<4>(pSrcDst, step, pSrcDst, step, idctPair(l01, l23, l01, l23));
}

void ownzoriScaleTransformAdd4x4_H264_16s8u(const uint8_t* pPred, int16_t* pCoeffs, const int16_t* pLevelScale,
                                            const int16_t* pDC, uint8_t* pDst, int32_t predStep, int32_t dstStep,
                                            int32_t bias, int32_t rightShift, int32_t leftShift, int32_t acCoded) {
  // Taken from pCoeffs[0] before storeResidual overwrites that element further down.
  const int16_t dc = pDC ? *pDC : scaledDc4x4(pCoeffs[0], pLevelScale[0], bias, rightShift, leftShift);
  if (acCoded == 0) {
    const int16_t r = dcOnlyResidual(dc);
    addRows<4>(pPred, predStep, pDst, dstStep, constantPair(r, r));
    // The DC-only path ends before the write-back, so pCoeffs keeps its levels, as in the plain
    // form.
    return;
  }
  // The shift counts are run-time values, so they travel in the low part of a register for the
  // shift instructions that take a register count.
  const __m128i b = _mm_set1_epi32(bias), rs = _mm_cvtsi32_si128(rightShift), lsh = _mm_cvtsi32_si128(leftShift);
  __m128i l01 = scale8(load128(pCoeffs), load128(pLevelScale), b, rs, lsh);
  const __m128i l23 = scale8(load128(pCoeffs + 8), load128(pLevelScale + 8), b, rs, lsh);
  l01 = _mm_insert_epi16(l01, dc, 0);
  const Pair res = idctPair(l01, l23, l01, l23);
  // Half 0 selects lanes 0-3, the real block. The stored rows are the final residual, after the
  // rounding shift by 6, and not the dequantised coefficients.
  storeResidual(pCoeffs, res, 0);
  addRows<4>(pPred, predStep, pDst, dstStep, res);
}

void ownzoriInvHadamardDequantLumaDC4x4_H264_16s(int16_t* pDC, int32_t scale, int32_t shift) {
  __m128i r[2];
  // The whole DC block is loaded and transformed in registers before the loop stores anything, so
  // writing back to pDC is fine.
  hadamard4x4(pDC, r[0], r[1]);
  // The scale is narrowed to 16 bits for widenMul, so it must fit int16_t to match the plain form.
  // The shift is again used as the rounding term.
  const __m128i k = _mm_set1_epi16(int16_t(scale)), round = _mm_set1_epi32(shift), sh = _mm_cvtsi32_si128(shift);
  unroll<2>([&](int i) {
    __m128i p0, p1;
    widenMul(r[i], k, p0, p1);
    p0 = _mm_sra_epi32(_mm_add_epi32(p0, round), sh);
    p1 = _mm_sra_epi32(_mm_add_epi32(p1, round), sh);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pDC + 8 * i), _mm_packs_epi32(p0, p1));
  });
}

void ownzoriInvHadamardScaleLumaDC4x4_H264_16s(int16_t* pDC, int32_t scale, int32_t bias, int32_t rightShift,
                                               int32_t leftShift) {
  __m128i r[2];
  hadamard4x4(pDC, r[0], r[1]);
  const __m128i k = _mm_set1_epi16(int16_t(scale)), b = _mm_set1_epi32(bias), rs = _mm_cvtsi32_si128(rightShift),
                ls = _mm_cvtsi32_si128(leftShift);
  unroll<2>([&](int i) {
    __m128i p0, p1;
    widenMul(r[i], k, p0, p1);
    // The left shift is done in 32-bit lanes and the pack then clamps, so 30000 shifted by 1
    // stores 32767. Shifting after the pack, as scale8 does, would wrap instead.
    p0 = _mm_sll_epi32(_mm_sra_epi32(_mm_add_epi32(p0, b), rs), ls);
    p1 = _mm_sll_epi32(_mm_sra_epi32(_mm_add_epi32(p1, b), rs), ls);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pDC + 8 * i), _mm_packs_epi32(p0, p1));
  });
}

void ownzoriInvHadamardDequantChromaDC2x2_H264_16s(const int16_t* pSrc, int16_t* pDst, int32_t dcFactor) {
  const __m128i f = chromaDcButterfly(pSrc);
  // The butterfly sums can need more than 16 bits, so the product is formed in 32-bit lanes. The
  // halving rounds down, so -15 becomes -8.
  const __m128i d = _mm_srai_epi32(_mm_mullo_epi32(f, _mm_set1_epi32(dcFactor)), 1);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(pDst), _mm_packs_epi32(d, d));
}

void ownzoriInvHadamardScaleChromaDC2x2_H264_16s(int16_t* pSrcDst, int32_t levelScale0, int32_t leftShift,
                                                 int32_t rightShift) {
  const __m128i f = chromaDcButterfly(pSrcDst);
  // Packing and widening again clamps the four sums before they are scaled, a step the flat form
  // above doesn't have.
  const __m128i f16 = _mm_cvtepi16_epi32(_mm_packs_epi32(f, f));  // saturated to 16 bits
  const __m128i p = _mm_sra_epi32(_mm_mullo_epi32(f16, _mm_set1_epi32(levelScale0)), _mm_cvtsi32_si128(rightShift));
  // The pack clamps first, then the shift drops bits above 16: 20000 shifted by 1 ends as -25536.
  // Only the low four lanes are stored, so the duplicate half is harmless.
  const __m128i d = _mm_sll_epi16(_mm_packs_epi32(p, p), _mm_cvtsi32_si128(leftShift));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(pSrcDst), d);
}

void ownzoriAddDCUV4x4_H264_16s8u_C2R(uint8_t* pDst, int32_t dstStep, int16_t dcU, int16_t dcV) {
  // All four rows are loaded and stored even if one DC is zero; that plane's samples are then
  // written back with nothing added.
  addRowsUV(pDst, dstStep, constantPair(dcOnlyResidual(dcU), dcOnlyResidual(dcV)));
}

void ownzoriDequantTransformAddUV4x4_H264_16s8u_C2R(const int16_t* pCoeffsU, const int16_t* pCoeffsV,
                                                    uint8_t* pDst, int32_t dstStep, int32_t acCodedU, int16_t dcU,
                                                    int32_t acCodedV, int16_t dcV, uint32_t qp) {
  const int16_t* f = FlatDequant4x4Table[qp].data();
  // mixedPair runs this callback only for a coded plane and inserts the DC afterwards. The
  // coefficients of an uncoded plane are therefore not read.
  uvPair(pDst, dstStep, acCodedU != 0, dcU, acCodedV != 0, dcV, [&](int plane, __m128i& h01, __m128i& h23) {
    dequantFlat(plane == 0 ? pCoeffsU : pCoeffsV, f, h01, h23);
  });
}

void ownzoriScaleTransformAddUV4x4_H264_16s8u_C2R(const int16_t* pCoeffsU, const int16_t* pCoeffsV, uint8_t* pDst,
                                                  int32_t dstStep, const int16_t* pLevelScaleU,
                                                  const int16_t* pLevelScaleV, int32_t acCodedU, int16_t dcU,
                                                  int32_t acCodedV, int16_t dcV, uint32_t qpU, uint32_t qpV) {
  // Each plane is dequantised with its own table and qp before the halves meet in one transform,
  // so differing qps do not prevent the pairing.
  uvPair(pDst, dstStep, acCodedU != 0, dcU, acCodedV != 0, dcV, [&](int plane, __m128i& h01, __m128i& h23) {
    if (plane == 0)
      dequantScale(pCoeffsU, pLevelScaleU, qpU, h01, h23);
    else
      dequantScale(pCoeffsV, pLevelScaleV, qpV, h01, h23);
  });
}

void ownzoriScaleTransformAdd8x8_H264_16s8u(uint8_t* pSrcDst, const int16_t* pCoeffs, const int16_t* pLevelScale,
                                            int32_t step, int32_t bias, int32_t rightShift, int32_t leftShift) {
  // The table is analysed anew on each call; code with several blocks sharing a table and shifts
  // can prepare once and call scaleTransformAdd8x8 directly. At qp 20, bias 4 equals 2^(3 - 1), so
  // the rounded high multiply is available. From qp 36 the bias is zero and the plain product with
  // a left shift is used.
  scaleTransformAdd8x8(pSrcDst, step, pCoeffs, prepareDequant8x8(pLevelScale, bias, rightShift, leftShift));
}

}  // namespace zorvc
