// 4x4 dequantisation and inverse transforms: flat, scaling-matrix, SP/SI
// and bare forms.
#include "core/arith.h"
#include "core/checks.h"
#include "core/placement.h"
#include "h264/residual/dequant4x4_flat.h"
#include "h264/residual/dequant_kernels.h"
#include "h264/residual/dequant_shared.h"
#include "h264/residual/dequant_simd.h"
#include "h264/residual/h264_tables.h"
#include "zorvc/h264_residual.h"

namespace zorvc {

using namespace simd;

namespace {

// The single-block kernels are also inline in their exports: a call with
// this many arguments is a visible share of so short a kernel.
[[gnu::always_inline]] inline void dequantTransformAdd4x4(const uint8_t* pPred, int16_t* pCoeffs, const int16_t* pDC,
                                                          uint8_t* pDst, int32_t predStep, int32_t dstStep,
                                                          uint32_t qp, int32_t acCoded) {
  // The table is indexed by qp with no check here. The exports reject QPs above 51 before the
  // call, and any other caller must keep to 0..51 as well.
  const int16_t* factor = FlatDequant4x4Table[qp].data();
  if (acCoded == 0) [[unlikely]] {
    // With a separate DC this branch never touches pCoeffs, which is why it may be null in that
    // one case. A DC given through pDC counts as already dequantised, so no factor is applied to
    // it.
    const int32_t dc = pDC ? *pDC : pCoeffs[0] * factor[0];
    // A lone DC gives every sample the same residual, so one value fills all lanes and no
    // transform runs. The sum wraps at 16 bits before the shift: a DC of 32767 becomes -32737
    // after the rounding term and gives -512, not 512. The coefficients are left as they were on
    // this path.
    const __m128i r = _mm_set1_epi16(int16_t(wrap16(dc + 32) >> 6));
    addPred4x4(pPred, predStep, pDst, dstStep, r, r);
    return;
  }
  // Only the low 16 bits of each product are kept, so large levels wrap: a product of 40000
  // becomes -25536. The quantInvAddPred4x4_16s8u kernel saturates such products instead, so the
  // two are not interchangeable for extreme input.
  __m128i r01 = _mm_mullo_epi16(load128(pCoeffs), load128(factor));
  __m128i r23 = _mm_mullo_epi16(load128(pCoeffs + 8), load128(factor + 8));
  // The separate DC replaces lane 0 after the multiplication. Inserted earlier, it would be scaled
  // a second time.
  if (pDC) [[unlikely]]
    r01 = _mm_insert_epi16(r01, *pDC, 0);
  // rowPass4x4S16EvenOdd works on column pairs, while the products above are still in row order,
  // so this regrouping has to come between them.
  splitEvenOdd4x4(r01, r23);  // even, odd columns
  rowPass4x4S16EvenOdd(r01, r23);
  columnPass4x4S16(r01, r23);  // [z0|z1], [z3|z2]
  // The caller's coefficients are overwritten by the residual, so the same levels cannot be
  // decoded twice from this buffer. The store puts rows 2 and 3 back in raster order, but r23
  // itself keeps row 3 first, which is the order the call below is told to expect.
  storeResidualSwapped(pCoeffs, r01, r23);
  addPred4x4<true>(pPred, predStep, pDst, dstStep, r01, r23);
}

// The export's blocks other than the common one (levels given, AC coded, no
// separate DC), after the first checks: the last check and the kernel, out
// of line so that the common block keeps fewer values live.
[[gnu::noinline]] ZorStatus otherDequantTransformAdd4x4(const uint8_t* pPred, int16_t* pCoeffs, const int16_t* pDC,
                                                        uint8_t* pDst, int32_t predStep, int32_t dstStep, uint32_t qp,
                                                        int32_t acCoded) {
  // Null levels are accepted only when the DC comes from pDC and no AC is coded, the one
  // combination in which the kernel neither reads nor writes pCoeffs.
  if (pCoeffs == nullptr && !(pDC != nullptr && acCoded == 0)) return StatusNullPointer;
  dequantTransformAdd4x4(pPred, pCoeffs, pDC, pDst, predStep, dstStep, qp, acCoded);
  return StatusOk;
}

// Eight scaling-matrix dequantised levels, saturated to 16 bits.
inline __m128i dequantScaled8(__m128i c, __m128i ls, uint32_t qp) {
  // The low and high halves of each signed product are interleaved into full 32-bit values, p0 for
  // lanes 0..3 and p1 for lanes 4..7, so nothing is lost before the saturation.
  const __m128i lo = _mm_mullo_epi16(c, ls), hi = _mm_mulhi_epi16(c, ls);
  __m128i p0 = _mm_unpacklo_epi16(lo, hi), p1 = _mm_unpackhi_epi16(lo, hi);
  const int per = int(qp / 6);
  // The level scale carries a factor of 16, so the net shift is qp/6 - 4: to the left from QP 24
  // on, to the right with rounding below it.
  if (qp >= 24) {
    // sat16(p << k) as k saturating doublings of sat16(p).
    __m128i v = _mm_packs_epi32(p0, p1);
    // At QP 36 this runs twice: a product of 9000 goes to 18000 and then to 32767, just as 36000
    // would saturate. A value already at either limit stays there. For QP 24..29 the loop does not
    // run.
    for (int k = per - 4; k > 0; --k) v = _mm_adds_epi16(v, v);
    return v;
  }
  // The bias is half the divisor. At QP 0 it is 8 with a shift of 4, so a product of 100 gives 108
  // >> 4 = 6. The early return above keeps per at 3 or less, so neither shift count goes negative.
  const __m128i bias = _mm_set1_epi32(1 << (3 - per));
  const __m128i cnt = _mm_cvtsi32_si128(4 - per);
  p0 = _mm_sra_epi32(_mm_add_epi32(p0, bias), cnt);
  p1 = _mm_sra_epi32(_mm_add_epi32(p1, bias), cnt);
  return _mm_packs_epi32(p0, p1);
}

// kFlat: pLevelScale is null, the flat default.
template <bool kFlat>
[[gnu::always_inline]] inline void quantInvAddPred4x4_16s8u(const uint8_t* pPred, int32_t predStep, int16_t* pCoeffs,
                                                            const int16_t* pDC, uint8_t* pDst, int32_t dstStep,
                                                            uint32_t qp, int32_t acCoded, const int16_t* pLevelScale) {
  // Only bit 0 of acCoded counts here, so a value of 2 means no AC. dequantTransformAdd4x4 tests
  // the whole value against zero and would treat 2 as coded.
  if ((acCoded & 1) == 0) [[unlikely]] {
    // The flat factor times the level is the flat rule's exact value.
    const int32_t dc = pDC ? *pDC
                           : kFlat ? pCoeffs[0] * FlatDequant4x4Table[qp][0]
                                   : int32_t(dequant4x4(pCoeffs[0], pLevelScale[0], qp));
    // The shift comes before the narrowing to 16 bits, so a DC of 32767 gives 512 here, where
    // dequantTransformAdd4x4 gives -512.
    const __m128i r = _mm_set1_epi16(wrap16(addw32(dc, 32) >> 6));
    addPred4x4(pPred, predStep, pDst, dstStep, r, r);
    return;
  }
  __m128i r01, r23;
  if constexpr (kFlat) {
    dequantFlatSatEvenOdd4x4(pCoeffs, qp, r01, r23);  // even, odd columns
    // Lane 0 of the even columns is still position 0 of the block, so the DC goes to the same lane
    // as in row order.
    if (pDC) [[unlikely]]
      r01 = _mm_insert_epi16(r01, *pDC, 0);
    rowPass4x4S16EvenOdd(r01, r23);
    columnPass4x4S16(r01, r23);  // [z0|z1], [z3|z2]
  } else {
    // The scaled levels stay in row order, so this branch uses the row-order transform rather than
    // the even and odd passes. Both branches must end with r23 holding row 3 before row 2, because
    // the store and the prediction add below are shared.
    r01 = dequantScaled8(load128(pCoeffs), load128(pLevelScale), qp);
    r23 = dequantScaled8(load128(pCoeffs + 8), load128(pLevelScale + 8), qp);
    if (pDC) [[unlikely]]
      r01 = _mm_insert_epi16(r01, *pDC, 0);
    transform4x4S16<true>(r01, r23);  // [z0|z1], [z3|z2]
  }
  storeResidualSwapped(pCoeffs, r01, r23);
  addPred4x4<true>(pPred, predStep, pDst, dstStep, r01, r23);
}

// The export's checks and kernel; kFlat: pLevelScale is null.
template <bool kFlat>
[[gnu::always_inline]] inline ZorStatus checkedInvAddPred4x4_16s8u(const uint8_t* pPred, int32_t predStep,
                                                                   int16_t* pCoeffs, const int16_t* pDC,
                                                                   uint8_t* pDst, int32_t dstStep, uint32_t qp,
                                                                   int32_t acCoded, const int16_t* pLevelScale) {
  // pCoeffs is required here even when pDC is given and no AC is coded, unlike in the
  // residual-and-add export. pDC may be null, meaning that the DC is taken from the levels.
  ZORVC_TRY(checkNotNull(pPred, pDst, pCoeffs));
  // qp is unsigned, so a negative value passed by a caller turns into a large one and is rejected
  // too.
  if (qp > 51) return StatusOutOfRange;
  quantInvAddPred4x4_16s8u<kFlat>(pPred, predStep, pCoeffs, pDC, pDst, dstStep, qp, acCoded, pLevelScale);
  return StatusOk;
}

// The scaling-matrix form, out of line: the flat default is the one inline
// in the export (and then has fewer values to keep).
[[gnu::noinline]] ZorStatus scaledInvAddPred4x4_16s8u(const uint8_t* pPred, int32_t predStep, int16_t* pCoeffs,
                                                      const int16_t* pDC, uint8_t* pDst, int32_t dstStep, uint32_t qp,
                                                      int32_t acCoded, const int16_t* pLevelScale) {
  return checkedInvAddPred4x4_16s8u<false>(pPred, predStep, pCoeffs, pDC, pDst, dstStep, qp, acCoded, pLevelScale);
}

}  // namespace

// Entry without checks: pointers and the QP range 0..51 are the caller's duty, and pCoeffs may be
// null only with pDC given and acCoded zero.
void ownzoriDequantTransformAdd4x4_H264_16s8u(const uint8_t* pPred, int16_t* pCoeffs, const int16_t* pDC,
                                              uint8_t* pDst, int32_t predStep, int32_t dstStep, uint32_t qp,
                                              int32_t acCoded) {
  dequantTransformAdd4x4(pPred, pCoeffs, pDC, pDst, predStep, dstStep, qp, acCoded);
}

void ownzoriTransformQuantInvAddPred4x4_H264_16s8u(const uint8_t* pPred, int32_t predStep, int16_t* pCoeffs,
                                                   const int16_t* pDC, uint8_t* pDst, int32_t dstStep, uint32_t qp,
                                                   int32_t acCoded, const int16_t* pLevelScale) {
  // The null test picks the kernel once, so the flat version holds no scaling code. No pointer or
  // QP check is made on this route.
  if (pLevelScale)
    quantInvAddPred4x4_16s8u<false>(pPred, predStep, pCoeffs, pDC, pDst, dstStep, qp, acCoded, pLevelScale);
  else
    quantInvAddPred4x4_16s8u<true>(pPred, predStep, pCoeffs, pDC, pDst, dstStep, qp, acCoded, nullptr);
}

namespace {

// Adds residual rows r0..r3 (32-bit) to a 4x4 block of samples: each
// prediction row widened by its load (fewer shuffles than two rows per load
// and unpacks), two rows per sum; the unsigned pack clamps the sums to
// 0..65535, the minimum to the sample maximum.
[[gnu::always_inline]] inline void addPred4x4_16u(const uint16_t* pPred, int32_t predStep, uint16_t* pDst,
                                                  int32_t dstStep, uint32_t bitDepth, __m128i r0, __m128i r1,
                                                  __m128i r2, __m128i r3) {
  // For 10 bits each lane holds 1023. The table has entries for depths 0..16 only, and the depth
  // is not checked here.
  const __m128i maxv = load128(SampleMax16Table[bitDepth].data());
  // Steps are in bytes, not samples. Each load reads exactly four samples, so nothing past the
  // row's end is touched.
  const auto in = [&](int i) {
    return _mm_cvtepu16_epi32(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(byteOffset(pPred, ptrdiff_t(predStep) * i))));
  };
  // The double pointer only serves the intrinsics that store one 64-bit half of a register. The
  // bits pass through unconverted.
  const auto out = [&](int i) { return reinterpret_cast<double*>(byteOffset(pDst, ptrdiff_t(dstStep) * i)); };
  // The sums are formed in 32 bits and packed before the minimum, since the minimum is unsigned
  // and would take a negative sum for a large one. At 10 bits, 1000 + 100 is cut to 1023 and 5 -
  // 20 becomes 0.
  const auto twoRows = [&](int i, __m128i ra, __m128i rb) {
    return _mm_min_epu16(_mm_packus_epi32(_mm_add_epi32(in(i), ra), _mm_add_epi32(in(i + 1), rb)), maxv);
  };
  // All four prediction rows are read before the first store, so pDst may be the same block as
  // pPred. Storing after each pair would break that for overlapping blocks.
  const __m128i s01 = twoRows(0, r0, r1), s23 = twoRows(2, r2, r3);
  _mm_storel_pd(out(0), _mm_castsi128_pd(s01));
  _mm_storeh_pd(out(1), _mm_castsi128_pd(s01));
  _mm_storel_pd(out(2), _mm_castsi128_pd(s23));
  _mm_storeh_pd(out(3), _mm_castsi128_pd(s23));
}

// Inline in its export too: the call of ten arguments is a visible share of
// so short a kernel. kFlat: pLevelScale is null, the flat default.
template <bool kFlat>
[[gnu::always_inline]] inline void quantInvAddPred4x4_32s16u(const uint16_t* pPred, int32_t predStep,
                                                             int32_t* pCoeffs, const int32_t* pDC, uint16_t* pDst,
                                                             int32_t dstStep, uint32_t qp, int32_t acCoded,
                                                             uint32_t bitDepth, const int16_t* pLevelScale) {
  if ((acCoded & 1) == 0) [[unlikely]] {
    // The flat factor times the level: the flat rule's value, its low 32 bits.
    const int32_t dc = pDC ? *pDC
                           : kFlat ? mulw32(pCoeffs[0], FlatFactors4x4Table32[qp].row[0])
                                   : int32_t(dequant4x4(pCoeffs[0], pLevelScale[0], qp));
    // The residual is narrowed to 16 bits before it fills the 32-bit lanes, whereas the full
    // transform below keeps all 32 bits.
    const __m128i r = _mm_set1_epi32(wrap16(addw32(dc, 32) >> 6));
    addPred4x4_16u(pPred, predStep, pDst, dstStep, bitDepth, r, r, r, r);
    return;
  }
  __m128i r0, r1, r2, r3;  // rows, kept in registers
  if constexpr (kFlat) {
    // Two rows of factors are enough, because the position classes of rows 2 and 3 repeat those of
    // rows 0 and 1.
    const FlatFactors32& f = FlatFactors4x4Table32[qp];
    const __m128i even = load128(f.row), odd = load128(f.row + 4);  // rows 0 and 2, rows 1 and 3
    r0 = _mm_mullo_epi32(load128(pCoeffs), even);
    r1 = _mm_mullo_epi32(load128(pCoeffs + 4), odd);
    r2 = _mm_mullo_epi32(load128(pCoeffs + 8), even);
    r3 = _mm_mullo_epi32(load128(pCoeffs + 12), odd);
  } else {
    const int per = int(qp / 6);
    const int16_t* ls = pLevelScale;
    const __m128i s01 = load128(ls), s23 = load128(ls + 8);
    // The widening reads only the low four lanes, so the upper half of each scale vector is first
    // moved down.
    const __m128i l0 = _mm_cvtepi16_epi32(s01), l1 = _mm_cvtepi16_epi32(_mm_unpackhi_epi64(s01, s01));
    const __m128i l2 = _mm_cvtepi16_epi32(s23), l3 = _mm_cvtepi16_epi32(_mm_unpackhi_epi64(s23, s23));
    if (qp >= 24) {
      // With QPs up to 87 this shift reaches 14 - 4 = 10. The result wraps at 32 bits, with no
      // saturation as in dequantScaled8.
      const __m128i up = _mm_cvtsi32_si128(per - 4);
      r0 = _mm_sll_epi32(_mm_mullo_epi32(load128(pCoeffs), l0), up);
      r1 = _mm_sll_epi32(_mm_mullo_epi32(load128(pCoeffs + 4), l1), up);
      r2 = _mm_sll_epi32(_mm_mullo_epi32(load128(pCoeffs + 8), l2), up);
      r3 = _mm_sll_epi32(_mm_mullo_epi32(load128(pCoeffs + 12), l3), up);
    } else {
      // A 32-bit level times its scale can exceed 32 bits, so the bias is 64 bits wide and the
      // rounding is done before narrowing. At QP 20 the bias is 1 and the shift is 1.
      const __m128i bias = _mm_set1_epi64x(int64_t(1) << (3 - per));
      r0 = mulAddShift64(load128(pCoeffs), l0, bias, 4 - per);
      r1 = mulAddShift64(load128(pCoeffs + 4), l1, bias, 4 - per);
      r2 = mulAddShift64(load128(pCoeffs + 8), l2, bias, 4 - per);
      r3 = mulAddShift64(load128(pCoeffs + 12), l3, bias, 4 - per);
    }
  }
  // The rounding term 32 of every sum joins the DC: in wrap-around sums it
  // reaches each output once, as when added to the vertical e0, e1.
  if (pDC) [[unlikely]]
    r0 = _mm_insert_epi32(r0, addw32(*pDC, 32), 0);
  else
    r0 = _mm_add_epi32(r0, _mm_cvtsi32_si128(32));
  transform4x4X32Sums(r0, r1, r2, r3);
  // The rounding term is already in the sums, so a plain arithmetic shift finishes the job. With a
  // DC of 100 and no other coefficient each output is 132 >> 6 = 2.
  r0 = _mm_srai_epi32(r0, 6);
  r1 = _mm_srai_epi32(r1, 6);
  r2 = _mm_srai_epi32(r2, 6);
  r3 = _mm_srai_epi32(r3, 6);
  // As in the 8-bit kernel, the residual replaces the coefficients, but only on this path; the
  // DC-only return above leaves them untouched.
  store128(pCoeffs, r0);
  store128(pCoeffs + 4, r1);
  store128(pCoeffs + 8, r2);
  store128(pCoeffs + 12, r3);
  addPred4x4_16u(pPred, predStep, pDst, dstStep, bitDepth, r0, r1, r2, r3);
}

// The export's checks and kernel; kFlat: pLevelScale is null.
template <bool kFlat>
[[gnu::always_inline]] inline ZorStatus checkedInvAddPred4x4_32s16u(const uint16_t* pPred, int32_t predStep,
                                                                    int32_t* pCoeffs, const int32_t* pDC,
                                                                    uint16_t* pDst, int32_t dstStep, uint32_t qp,
                                                                    int32_t acCoded, uint32_t bitDepth,
                                                                    const int16_t* pLevelScale) {
  ZORVC_TRY(checkNotNull(pPred, pCoeffs, pDst));
  // The limit follows from the deepest format accepted below: 51 + 6 * (14 - 8) = 87, which is
  // also the last row of FlatFactors4x4Table32.
  if (qp > 87) return StatusOutOfRange;
  if (bitDepth < 9 || bitDepth > 14) return StatusOutOfRange;
  quantInvAddPred4x4_32s16u<kFlat>(pPred, predStep, pCoeffs, pDC, pDst, dstStep, qp, acCoded, bitDepth, pLevelScale);
  return StatusOk;
}

// The scaling-matrix form, out of line: the flat default is the one inline
// in the export (and then has fewer values to keep).
[[gnu::noinline]] ZorStatus scaledInvAddPred4x4_32s16u(const uint16_t* pPred, int32_t predStep, int32_t* pCoeffs,
                                                       const int32_t* pDC, uint16_t* pDst, int32_t dstStep,
                                                       uint32_t qp, int32_t acCoded, uint32_t bitDepth,
                                                       const int16_t* pLevelScale) {
  return checkedInvAddPred4x4_32s16u<false>(pPred, predStep, pCoeffs, pDC, pDst, dstStep, qp, acCoded, bitDepth,
                                            pLevelScale);
}

}  // namespace

void ownzoriTransformQuantInvAddPred4x4_H264_32s16u(const uint16_t* pPred, int32_t predStep, int32_t* pCoeffs,
                                                    const int32_t* pDC, uint16_t* pDst, int32_t dstStep, uint32_t qp,
                                                    int32_t acCoded, uint32_t bitDepth, const int16_t* pLevelScale) {
  // As in the 8-bit entry, a null scale selects the flat kernel. The ranges of qp and bitDepth are
  // not checked on this route, although both index tables.
  if (pLevelScale)
    quantInvAddPred4x4_32s16u<false>(pPred, predStep, pCoeffs, pDC, pDst, dstStep, qp, acCoded, bitDepth, pLevelScale);
  else
    quantInvAddPred4x4_32s16u<true>(pPred, predStep, pCoeffs, pDC, pDst, dstStep, qp, acCoded, bitDepth, nullptr);
}

void ownzoriTransformResidual4x4Inv_H264_16s(const int16_t* pSrc, int16_t* pDst) {
  // The whole block is loaded before anything is stored, so pSrc and pDst may be the same array.
  __m128i r01 = load128(pSrc), r23 = load128(pSrc + 8);
  transform4x4S16(r01, r23);
  store128(pDst, r01);
  store128(pDst + 8, r23);
}

void ownzoriTransformResidual4x4Inv_H264_32s(const int32_t* pSrc, int32_t* pDst) {
  // One register holds one row of four 32-bit values. Here too all loads come first, so the
  // transform can run in place.
  __m128i a = load128(pSrc), b = load128(pSrc + 4), c = load128(pSrc + 8), d = load128(pSrc + 12);
  transform4x4X32(a, b, c, d);
  store128(pDst, a);
  store128(pDst + 4, b);
  store128(pDst + 8, c);
  store128(pDst + 12, d);
}

namespace {

// Wrap-around 4x4 transform: the horizontal pass and the vertical e values
// wrap at 16 bits, the final sums are exact before the shift.
void transformW16(const int16_t* d, int16_t* r) {
  int16_t h[16];
  for (int i = 0; i < 4; ++i) {
    const int16_t* x = d + 4 * i;
    // The operands are promoted to int, so each sum is exact until wrap16 cuts it: 30000 + 10000
    // becomes -25536. The cut after every step is part of the result and cannot be put off to the
    // end of the pass, because the halved terms and the later shift would see other values.
    const int16_t e0 = wrap16(x[0] + x[2]), e1 = wrap16(x[0] - x[2]);
    const int16_t e2 = wrap16((x[1] >> 1) - x[3]), e3 = wrap16(x[1] + (x[3] >> 1));
    h[4 * i + 0] = wrap16(e0 + e3);
    h[4 * i + 1] = wrap16(e1 + e2);
    h[4 * i + 2] = wrap16(e1 - e2);
    h[4 * i + 3] = wrap16(e0 - e3);
  }
  for (int j = 0; j < 4; ++j) {
    const int16_t x0 = h[j], x1 = h[4 + j], x2 = h[8 + j], x3 = h[12 + j];
    // The e values are wrapped but held in 32 bits, so the sums below cannot overflow. After the
    // shift they lie within -1024..1024, and the casts to 16 bits lose nothing.
    const int32_t e0 = wrap16(x0 + x2), e1 = wrap16(x0 - x2);
    const int32_t e2 = wrap16((x1 >> 1) - x3), e3 = wrap16(x1 + (x3 >> 1));
    r[j] = int16_t((e0 + e3 + 32) >> 6);
    r[4 + j] = int16_t((e1 + e2 + 32) >> 6);
    r[8 + j] = int16_t((e1 - e2 + 32) >> 6);
    r[12 + j] = int16_t((e0 - e3 + 32) >> 6);
  }
}

void dequantTransformResidual4x4(int16_t* pSrcDst, int32_t step, const int16_t* pDC, int32_t acCoded, uint32_t qp) {
  // Clearing the lowest bit keeps each row on a 16-bit boundary relative to the first: a step of 9
  // bytes is used as 8.
  const int32_t rowStep = step & ~1;
  int16_t* rows[4];
  for (int i = 0; i < 4; ++i) rows[i] = byteOffset(pSrcDst, ptrdiff_t(rowStep) * i);
  const auto& f = FlatDequantClassTable[qp];
  // The DC is fixed before the branch, as both paths need it. When pDC is given, the level stored
  // at position 0 is ignored.
  const int16_t dc = pDC ? *pDC : wrap16(rows[0][0] * f[0]);
  if (acCoded == 0) {
    // The sum is formed in int from a DC already cut to 16 bits, so it cannot wrap: the largest
    // residual is (32767 + 32) >> 6 = 512.
    const int16_t r = int16_t((dc + 32) >> 6);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) rows[i][j] = r;
    return;
  }
  // The transform works on packed copies, so the gaps between rows are neither read nor written
  // when the step is larger than 8.
  int16_t d[16], r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) d[4 * i + j] = wrap16(rows[i][j] * f[kPosClass4x4[4 * i + j]]);
  // This overrides the product formed in the loop. It changes the value only when pDC is given.
  d[0] = dc;
  transformW16(d, r);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) rows[i][j] = r[4 * i + j];
}

// Flat factor of QP at position class k.
constexpr int64_t flatFactor(int32_t q, int k) { return int64_t(kNormAdjust4x4[q % 6][k]) << (q / 6); }
// Weights by position class, indexed like the factor tables. Together with the shift by 6 they
// bring a dequantised level to the scale of the prediction coefficients it is added to.
constexpr int32_t kTransformNorm[3] = {16, 25, 20};

// SP/SI requantisation of a transform-domain value s at class k.
inline int64_t requantise(int64_t s, int k, int32_t qs) {
  // Rounding works on the magnitude, so s and -s give results of equal size; a right shift of a
  // negative value would round towards minus infinity instead.
  const int64_t mag = s < 0 ? -s : s;
  // Quantises with rounding to nearest, then scales back by the factor of the same qs. The added
  // term is half the divisor: at qs 28 it is 1 << 18 before a shift by 19. The 64-bit type leaves
  // room for the products.
  const int64_t q = ((mag * kQuantFactor4x4[qs % 6][k] + (int64_t(1) << (14 + qs / 6))) >> (15 + qs / 6)) *
                    flatFactor(qs, k);
  return s <= 0 ? -q : q;
}

void dequantTransformSISP4x4(int16_t* pSrcDst, const int16_t* pPredCoeffs, const int16_t* pDC, int32_t acCoded,
                             int32_t qp, int32_t qs, int32_t switchFlag) {
  // A nonzero switchFlag makes the levels use qs as well. The requantisation uses qs either way.
  const int32_t qx = switchFlag ? qs : qp;
  int16_t d[16], r[16];
  for (int pos = 0; pos < 16; ++pos) {
    // A DC from pDC goes straight to the transform: neither the prediction's DC nor the
    // requantisation is applied to it.
    if (pos == 0 && pDC) {
      d[0] = *pDC;
      continue;
    }
    const int k = kPosClass4x4[pos];
    // Without coded AC the levels count as zero, but each position still has a prediction
    // coefficient to requantise. That is why this function has no DC-only shortcut.
    const int32_t level = (acCoded == 0 && pos != 0) ? 0 : pSrcDst[pos];
    const int64_t s = ((kTransformNorm[k] * level * flatFactor(qx, k)) >> 6) + pPredCoeffs[pos];
    d[pos] = wrap16(int32_t(requantise(s, k, qs)));
  }
  transformW16(d, r);
  // The prediction joined in the transform domain, so the output is already the finished samples,
  // clipped to 0..255 and stored in 16 bits. No prediction must be added afterwards.
  for (int i = 0; i < 16; ++i) pSrcDst[i] = int16_t(clipU8(r[i]));
}

}  // namespace

// Chroma DC of SP/SI slices, shared with the DC file.
void dequantTransformChromaDcSISP(int16_t* pSrcDst, const int16_t* pPredDC, int32_t qp, int32_t qs,
                                  int32_t switchFlag) {
  const int32_t qx = switchFlag ? qs : qp;
  const int16_t* c = pPredDC;
  // A 2x2 transform takes the four predicted DCs to the domain of the chroma DC levels, so that
  // the two can be added below.
  const int32_t pr[4] = {wrap16(c[0] + c[1] + c[2] + c[3]), wrap16(c[0] - c[1] + c[2] - c[3]),
                         wrap16(c[0] + c[1] - c[2] - c[3]), wrap16(c[0] - c[1] - c[2] + c[3])};
  int32_t d[4];
  for (int k = 0; k < 4; ++k) {
    // The shift is 5, where the luma path has 6, to match the doubled gain that the extra 2x2
    // transform gives the prediction.
    const int64_t s = ((int64_t(pSrcDst[k]) * 16 * flatFactor(qx, 0)) >> 5) + pr[k];
    const int64_t mag = s < 0 ? -s : s;
    // Rounding and shift are one bit larger than in requantise: at qs 28, 1 << 19 and 20. The
    // magnitude is cut to 16 bits before the sign is put back.
    const int32_t m = wrap16(int32_t(((mag * kQuantFactor4x4[qs % 6][0] + (int64_t(1) << (15 + qs / 6))) >>
                                      (16 + qs / 6)) * flatFactor(qs, 0)));
    d[k] = s <= 0 ? -m : m;
  }
  // Applying the 2x2 transform twice multiplies by 4. The extra quantiser bit above removes one
  // factor of 2 and this halving the other, so all four values of d must be ready first.
  pSrcDst[0] = wrap16((d[0] + d[1] + d[2] + d[3]) >> 1);
  pSrcDst[1] = wrap16((d[0] - d[1] + d[2] - d[3]) >> 1);
  pSrcDst[2] = wrap16((d[0] + d[1] - d[2] - d[3]) >> 1);
  pSrcDst[3] = wrap16((d[0] - d[1] - d[2] + d[3]) >> 1);
}

}  // namespace zorvc

using namespace zorvc;

extern "C" {

// The short single-block exports start a 64-byte line (their cost moved with
// the entry's offset in it).
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriDequantTransformResidualAndAdd_H264_16s_C1I(
    const uint8_t* pPred, int16_t* pCoeffs, const int16_t* pDC, uint8_t* pDst, int32_t predStep, int32_t dstStep,
    uint32_t qp, int32_t acCoded) {
  // pCoeffs is left out of this check because it may be null in one case, which
  // otherDequantTransformAdd4x4 sorts out.
  ZORVC_TRY(checkNotNull(pPred, pDst));
  if (qp > 51) return StatusOutOfRange;
  // Three tests of their own: joined, they compile to flag arithmetic.
  if (pCoeffs == nullptr) [[unlikely]]
    return otherDequantTransformAdd4x4(pPred, pCoeffs, pDC, pDst, predStep, dstStep, qp, acCoded);
  if (acCoded == 0) [[unlikely]]
    return otherDequantTransformAdd4x4(pPred, pCoeffs, pDC, pDst, predStep, dstStep, qp, acCoded);
  if (pDC != nullptr) [[unlikely]]
    return otherDequantTransformAdd4x4(pPred, pCoeffs, pDC, pDst, predStep, dstStep, qp, acCoded);
  // The constant arguments let the inlined kernel drop its DC-only and separate-DC branches,
  // leaving straight-line code for the common block.
  dequantTransformAdd4x4(pPred, pCoeffs, nullptr, pDst, predStep, dstStep, qp, 1);
  return StatusOk;
}

ZORVC_API ZorStatus zoriDequantTransformResidual_H264_16s_C1I(int16_t* pSrcDst, int32_t step, const int16_t* pDC,
                                                              int32_t acCoded, uint32_t qp) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  if (qp > 51) return StatusOutOfRange;
  // A row of four 16-bit values takes 8 bytes, so a smaller step would make rows overlap. The
  // signed test also turns away negative steps, that is, bottom-up layouts.
  if (step < 8) return StatusBadStep;
  dequantTransformResidual4x4(pSrcDst, step, pDC, acCoded, qp);
  return StatusOk;
}

ZORVC_API ZorStatus zoriDequantTransformResidual_SISP_H264_16s_C1I(int16_t* pSrcDst, const int16_t* pPredCoeffs,
                                                                   const int16_t* pDC, int32_t acCoded, int32_t qp,
                                                                   int32_t qs, int32_t switchFlag) {
  ZORVC_TRY(checkNotNull(pSrcDst, pPredCoeffs));
  // The casts turn negative QPs into large numbers, so one comparison covers both ends of 0..51.
  // Both values index tables later.
  if (uint32_t(qp) > 51 || uint32_t(qs) > 51) return StatusOutOfRange;
  dequantTransformSISP4x4(pSrcDst, pPredCoeffs, pDC, acCoded, qp, qs, switchFlag);
  return StatusOk;
}

ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriTransformQuantInvAddPred4x4_H264_16s_C1IR(
    const uint8_t* pPred, int32_t predStep, int16_t* pCoeffs, const int16_t* pDC, uint8_t* pDst, int32_t dstStep,
    uint32_t qp, int32_t acCoded, const int16_t* pLevelScale) {
  // The choice comes before any check. Each side then runs the same checks through
  // checkedInvAddPred4x4_16s8u, so the status does not depend on the scaling form.
  if (pLevelScale)
    return scaledInvAddPred4x4_16s8u(pPred, predStep, pCoeffs, pDC, pDst, dstStep, qp, acCoded, pLevelScale);
  return checkedInvAddPred4x4_16s8u<true>(pPred, predStep, pCoeffs, pDC, pDst, dstStep, qp, acCoded, nullptr);
}

ZORVC_API ZorStatus zoriTransformQuantInvAddPred4x4_H264_32s_C1IR(const uint16_t* pPred, int32_t predStep,
                                                                  int32_t* pCoeffs, const int32_t* pDC,
                                                                  uint16_t* pDst, int32_t dstStep, uint32_t qp,
                                                                  int32_t acCoded, uint32_t bitDepth,
                                                                  const int16_t* pLevelScale) {
  // Both forms share the checks on pointers, QP and bit depth, so a new limit belongs in
  // checkedInvAddPred4x4_32s16u and not here.
  if (pLevelScale)
    return scaledInvAddPred4x4_32s16u(pPred, predStep, pCoeffs, pDC, pDst, dstStep, qp, acCoded, bitDepth, pLevelScale);
  return checkedInvAddPred4x4_32s16u<true>(pPred, predStep, pCoeffs, pDC, pDst, dstStep, qp, acCoded, bitDepth,
                                           nullptr);
}

ZORVC_API ZorStatus zoriTransformResidual4x4Inv_H264_16s_C1(const int16_t* pSrc, int16_t* pDst) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  ownzoriTransformResidual4x4Inv_H264_16s(pSrc, pDst);
  return StatusOk;
}

ZORVC_API ZorStatus zoriTransformResidual4x4Inv_H264_32s_C1(const int32_t* pSrc, int32_t* pDst) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  ownzoriTransformResidual4x4Inv_H264_32s(pSrc, pDst);
  return StatusOk;
}

}  // extern "C"
