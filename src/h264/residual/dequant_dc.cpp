// DC blocks: Intra16x16 luma DC, 4:2:0 and 4:2:2 chroma DC, flat and
// scaling-matrix forms, and the SP/SI chroma DC.
#include "core/arith.h"
#include "core/checks.h"
#include "h264/residual/dequant_kernels.h"
#include "h264/residual/dequant_simd.h"
#include "h264/residual/h264_tables.h"
#include "zorvc/h264_residual.h"

namespace zorvc {

using namespace simd;

namespace {

// 32-bit butterflies of the DC transform over four vectors, in place:
// (x0+x1)+(x2+x3), (x0+x1)-(x2+x3), (x0-x1)-(x2-x3), (x0-x1)+(x2-x3).
inline void hadamard4d(__m128i& x0, __m128i& x1, __m128i& x2, __m128i& x3) {
  const __m128i a = _mm_add_epi32(x0, x1), b = _mm_sub_epi32(x0, x1);
  const __m128i e = _mm_add_epi32(x2, x3), g = _mm_sub_epi32(x2, x3);
  x0 = _mm_add_epi32(a, e);
  x1 = _mm_sub_epi32(a, e);
  x2 = _mm_sub_epi32(b, g);
  x3 = _mm_add_epi32(b, g);
}

// The 32-bit DC transform of rows r[0..3], in place (wrap-around sums do
// not depend on the order of the passes).
inline void transformDC32(__m128i* r) {
  hadamard4d(r[0], r[1], r[2], r[3]);
  transpose4x4d(r[0], r[1], r[2], r[3]);
  hadamard4d(r[0], r[1], r[2], r[3]);
  transpose4x4d(r[0], r[1], r[2], r[3]);
}

// Saturating butterflies of four rows held as [x0|x1], [x2|x3]; gives
// [y0|y3], [y1|y2].
inline void hadamard4wPairs(__m128i x01, __m128i x23, __m128i& y03, __m128i& y12) {
  const __m128i s01 = _mm_shuffle_epi32(x01, 0x4E), s23 = _mm_shuffle_epi32(x23, 0x4E);
  const __m128i ab = _mm_unpacklo_epi64(_mm_adds_epi16(x01, s01), _mm_subs_epi16(x01, s01));
  const __m128i eg = _mm_unpacklo_epi64(_mm_adds_epi16(x23, s23), _mm_subs_epi16(x23, s23));
  y03 = _mm_adds_epi16(ab, eg);
  y12 = _mm_subs_epi16(ab, eg);
}

inline __m128i wrapPack(__m128i lo, __m128i hi) {
  return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 16), 16), _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16));
}

}  // namespace

void ownzoriTransformDequantLumaDC_H264_16s(int16_t* pSrcDst, uint32_t qp) {
  __m128i r[4];
  for (int i = 0; i < 4; ++i) r[i] = _mm_cvtepi16_epi32(load64(pSrcDst + 4 * i));
  transformDC32(r);
  const int s = qp < 6 ? 2 : (qp < 12 ? 1 : 0);
  const __m128i scale = _mm_set1_epi32(LumaDCScaleTable[qp]), bias = _mm_set1_epi32(s);
  const __m128i cnt = _mm_cvtsi32_si128(s);
  for (int i = 0; i < 4; ++i) r[i] = _mm_sra_epi32(_mm_add_epi32(_mm_mullo_epi32(r[i], scale), bias), cnt);
  store128(pSrcDst, wrapPack(r[0], r[1]));
  store128(pSrcDst + 8, wrapPack(r[2], r[3]));
}

void ownzoriTransformQuantInvLumaDC4x4_H264_16s(int16_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale) {
  __m128i y03, y12;
  hadamard4wPairs(load128(pSrcDst), load128(pSrcDst + 8), y03, y12);  // rows [t0|t3], [t1|t2]
  __m128i a = _mm_unpacklo_epi64(y03, y12), b = _mm_unpackhi_epi64(y12, y03);
  transpose4x4w(a, b);  // columns [c0|c1], [c2|c3]
  hadamard4wPairs(a, b, y03, y12);
  a = _mm_unpacklo_epi64(y03, y12);
  b = _mm_unpackhi_epi64(y12, y03);
  transpose4x4w(a, b);  // rows of f
  const int16_t ls0 = pLevelScale ? pLevelScale[0] : DefaultLevelScale4x4Table[qp % 6][0];
  const __m128i ls = _mm_set1_epi16(ls0);
  const int per = int(qp / 6);
  __m128i* out[2] = {&a, &b};
  for (__m128i* v : out) {
    if (qp >= 36) {
      *v = _mm_sll_epi16(_mm_mullo_epi16(*v, ls), _mm_cvtsi32_si128(per - 6));
    } else {
      const __m128i lo = _mm_mullo_epi16(*v, ls), hi = _mm_mulhi_epi16(*v, ls);
      const __m128i bias = _mm_set1_epi32(1 << (5 - per)), cnt = _mm_cvtsi32_si128(6 - per);
      *v = _mm_packs_epi32(_mm_sra_epi32(_mm_add_epi32(_mm_unpacklo_epi16(lo, hi), bias), cnt),
                           _mm_sra_epi32(_mm_add_epi32(_mm_unpackhi_epi16(lo, hi), bias), cnt));
    }
  }
  store128(pSrcDst, a);
  store128(pSrcDst + 8, b);
}

void ownzoriTransformQuantInvLumaDC4x4_H264_32s(int32_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale) {
  __m128i r[4];
  for (int i = 0; i < 4; ++i) r[i] = load128(pSrcDst + 4 * i);
  transformDC32(r);
  const int32_t ls0 = pLevelScale ? pLevelScale[0] : DefaultLevelScale4x4Table[qp % 6][0];
  const __m128i ls = _mm_set1_epi32(ls0);
  const int per = int(qp / 6);
  for (int i = 0; i < 4; ++i) {
    if (qp >= 36) r[i] = _mm_sll_epi32(_mm_mullo_epi32(r[i], ls), _mm_cvtsi32_si128(per - 6));
    else r[i] = mulAddShift64(r[i], ls, _mm_set1_epi64x(int64_t(1) << (5 - per)), 6 - per);
    store128(pSrcDst + 4 * i, r[i]);
  }
}

namespace {

// 2x2 chroma DC combination c0+c1+c2+c3, c0-c1+c2-c3, c0+c1-c2-c3,
// c0-c1-c2+c3 (exact).
template <class T>
void chroma2x2(const T* c, int64_t* f) {
  const int64_t c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3];
  f[0] = c0 + c1 + c2 + c3;
  f[1] = c0 - c1 + c2 - c3;
  f[2] = c0 + c1 - c2 - c3;
  f[3] = c0 - c1 - c2 + c3;
}

void transformDequantChromaDC(int16_t* p, uint32_t qp) {
  int64_t f[4];
  chroma2x2(p, f);
  const int32_t scale = FlatDequantClassTable[qp][0];
  for (int k = 0; k < 4; ++k) p[k] = wrap16((int32_t(wrap16(int32_t(f[k]))) * scale) >> 1);
}

template <class T>
void quantInvChromaDC2x2(T* p, uint32_t qp, const int16_t* pLevelScale) {
  int64_t f[4];
  chroma2x2(p, f);
  const int32_t ls0 = pLevelScale ? pLevelScale[0] : DefaultLevelScale4x4Table[qp % 6][0];
  const int per = int(qp / 6);
  for (int k = 0; k < 4; ++k) {
    if (sizeof(T) == 2) {
      const int64_t v = int64_t(int32_t(f[k])) * ls0;
      p[k] = per >= 5 ? sat16(v * (int64_t(1) << (per - 5))) : wrap16(int32_t(v >> (5 - per)));
    } else {
      const int32_t fk = int32_t(f[k]);  // 32-bit sums wrap
      p[k] = per >= 5 ? shlw32(mulw32(fk, ls0), unsigned(per - 5)) : int32_t((int64_t(fk) * ls0) >> (5 - per));
    }
  }
}

template <class T>
void quantInvChromaDC2x4(T* p, uint32_t qp, const int16_t* pLevelScale) {
  const uint32_t qpDc = qp + 3;
  const int32_t ls0 = pLevelScale ? pLevelScale[0] : DefaultLevelScale4x4Table[qpDc % 6][0];
  const int per = int(qpDc / 6);
  // Signs of a_r (first output of each pair) and b_r by output row.
  static constexpr int8_t kSign[4][4] = {{1, 1, 1, 1}, {1, 1, -1, -1}, {1, -1, -1, 1}, {1, -1, 1, -1}};
  int64_t a[4], b[4];
  for (int r = 0; r < 4; ++r) {
    a[r] = int64_t(p[2 * r]) + p[2 * r + 1];
    b[r] = int64_t(p[2 * r]) - p[2 * r + 1];
  }
  T out[8];
  for (int o = 0; o < 8; ++o) {
    const int64_t* x = (o & 1) ? b : a;
    const int8_t* sg = kSign[o >> 1];
    if (sizeof(T) == 2) {
      int32_t f = 0;
      for (int r = 0; r < 4; ++r) f = wrap16(f + sat16(sg[r] * x[r]));
      if (per >= 6) out[o] = wrap16(shlw32(wrap16(f * ls0), unsigned(per - 6)));
      else out[o] = sat16((int64_t(f) * ls0 + (int64_t(1) << (5 - per))) >> (6 - per));
    } else {
      int32_t f = 0;
      for (int r = 0; r < 4; ++r) f = addw32(f, int32_t(sg[r] * x[r]));
      if (per >= 6) out[o] = shlw32(mulw32(f, ls0), unsigned(per - 6));
      else out[o] = int32_t((int64_t(f) * ls0 + (int64_t(1) << (5 - per))) >> (6 - per));
    }
  }
  for (int o = 0; o < 8; ++o) p[o] = out[o];
}

}  // namespace

}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZORVC_API ZorStatus zoriTransformDequantLumaDC_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  if (qp > 51) return StatusOutOfRange;
  ownzoriTransformDequantLumaDC_H264_16s(pSrcDst, qp);
  return StatusOk;
}

ZORVC_API ZorStatus zoriTransformDequantChromaDC_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  if (qp > 51) return StatusOutOfRange;
  transformDequantChromaDC(pSrcDst, qp);
  return StatusOk;
}

ZORVC_API ZorStatus zoriTransformDequantChromaDC_SISP_H264_16s_C1I(int16_t* pSrcDst, const int16_t* pPredDC,
                                                                   int32_t qp, int32_t qs, int32_t switchFlag) {
  ZORVC_TRY(checkNotNull(pSrcDst, pPredDC));
  if (uint32_t(qp) > 51 || uint32_t(qs) > 51) return StatusOutOfRange;
  dequantTransformChromaDcSISP(pSrcDst, pPredDC, qp, qs, switchFlag);
  return StatusOk;
}

ZORVC_API ZorStatus zoriTransformQuantInvLumaDC4x4_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp,
                                                                const int16_t* pLevelScale) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  if (qp > 51) return StatusOutOfRange;
  ownzoriTransformQuantInvLumaDC4x4_H264_16s(pSrcDst, qp, pLevelScale);
  return StatusOk;
}

ZORVC_API ZorStatus zoriTransformQuantInvLumaDC4x4_H264_32s_C1I(int32_t* pSrcDst, uint32_t qp,
                                                                const int16_t* pLevelScale) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  if (qp > 87) return StatusOutOfRange;
  ownzoriTransformQuantInvLumaDC4x4_H264_32s(pSrcDst, qp, pLevelScale);
  return StatusOk;
}

ZORVC_API ZorStatus zoriTransformQuantInvChromaDC2x2_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp,
                                                                  const int16_t* pLevelScale) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  if (qp > 39) return StatusOutOfRange;
  quantInvChromaDC2x2(pSrcDst, qp, pLevelScale);
  return StatusOk;
}

ZORVC_API ZorStatus zoriTransformQuantInvChromaDC2x2_H264_32s_C1I(int32_t* pSrcDst, uint32_t qp,
                                                                  const int16_t* pLevelScale) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  if (qp > 75) return StatusOutOfRange;
  quantInvChromaDC2x2(pSrcDst, qp, pLevelScale);
  return StatusOk;
}

ZORVC_API ZorStatus zoriTransformQuantInvChromaDC2x4_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp,
                                                                  const int16_t* pLevelScale) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  if (qp > 39) return StatusOutOfRange;
  quantInvChromaDC2x4(pSrcDst, qp, pLevelScale);
  return StatusOk;
}

ZORVC_API ZorStatus zoriTransformQuantInvChromaDC2x4_H264_32s_C1I(int32_t* pSrcDst, uint32_t qp,
                                                                  const int16_t* pLevelScale) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  if (qp > 75) return StatusOutOfRange;
  quantInvChromaDC2x4(pSrcDst, qp, pLevelScale);
  return StatusOk;
}

}  // extern "C"
