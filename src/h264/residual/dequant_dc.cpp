// DC blocks: Intra16x16 luma DC, 4:2:0 and 4:2:2 chroma DC, flat and
// scaling-matrix forms, and the SP/SI chroma DC.
#include <array>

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

// Saturating (or wrap-around) butterflies of four rows held as [x0|x1],
// [x2|x3]; gives [y0|y3], [y1|y2].
template <bool Sat>
inline void hadamard4wPairs(__m128i x01, __m128i x23, __m128i& y03, __m128i& y12) {
  const auto add = [](__m128i a, __m128i b) { return Sat ? _mm_adds_epi16(a, b) : _mm_add_epi16(a, b); };
  const auto sub = [](__m128i a, __m128i b) { return Sat ? _mm_subs_epi16(a, b) : _mm_sub_epi16(a, b); };
  const __m128i s01 = _mm_shuffle_epi32(x01, 0x4E), s23 = _mm_shuffle_epi32(x23, 0x4E);
  const __m128i ab = _mm_unpacklo_epi64(add(x01, s01), sub(x01, s01));
  const __m128i eg = _mm_unpacklo_epi64(add(x23, s23), sub(x23, s23));
  y03 = add(ab, eg);
  y12 = sub(ab, eg);
}

// The 16-bit DC transform of p[0..15], rows first, into rows [f0|f1], [f2|f3]:
// the first butterflies on the rows as loaded (low halves), one transpose to
// columns [c0|c1], [c2|c3] for the second, and one back to rows.
template <bool Sat>
inline void transformDC16(const int16_t* p, __m128i& a, __m128i& b) {
  const auto add = [](__m128i x, __m128i y) { return Sat ? _mm_adds_epi16(x, y) : _mm_add_epi16(x, y); };
  const auto sub = [](__m128i x, __m128i y) { return Sat ? _mm_subs_epi16(x, y) : _mm_sub_epi16(x, y); };
  const __m128i r0 = load64(p), r1 = load64(p + 4), r2 = load64(p + 8), r3 = load64(p + 12);
  const __m128i s01 = add(r0, r1), d01 = sub(r0, r1), s23 = add(r2, r3), d23 = sub(r2, r3);
  const __m128i t0 = add(s01, s23), t1 = sub(s01, s23), t2 = sub(d01, d23), t3 = add(d01, d23);
  const __m128i a01 = _mm_unpacklo_epi16(t0, t1), a23 = _mm_unpacklo_epi16(t2, t3);
  __m128i y03, y12;
  hadamard4wPairs<Sat>(_mm_unpacklo_epi32(a01, a23), _mm_unpackhi_epi32(a01, a23), y03, y12);  // [u0|u3], [u1|u2]
  const __m128i c = _mm_unpacklo_epi16(y03, y12), d = _mm_unpackhi_epi16(y12, y03);
  a = _mm_unpacklo_epi32(c, d);
  b = _mm_unpackhi_epi32(c, d);
}

inline __m128i wrapPack(__m128i lo, __m128i hi) {
  return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 16), 16), _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16));
}

// The flat scale by QP in every lane (one load, no broadcast).
struct alignas(16) LumaDcFlatScale {
  int16_t v[8];
};
constexpr auto kLumaDcFlatScale = [] {
  std::array<LumaDcFlatScale, 52> t{};
  for (int qp = 0; qp < 52; ++qp)
    for (int16_t& v : t[qp].v) v = int16_t(LumaDCScaleTable[qp]);
  return t;
}();

// Row pass on two rows [a b c d | ...] in two swap-and-sign steps:
// [a+c, d-b, a-c, b+d], then each half reversed and added with signs
// + - + -: [a+b+c+d, a+b-c-d, a-b-c+d, a-b+c-d].
[[gnu::always_inline]] inline __m128i lumaDcRows(__m128i x) {
  const __m128i u =
      _mm_add_epi16(_mm_shuffle_epi32(x, 0xB1), _mm_sign_epi16(x, _mm_setr_epi16(1, -1, -1, 1, 1, -1, -1, 1)));
  const __m128i w = _mm_shuffle_epi8(u, _mm_setr_epi8(6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13, 10, 11, 8, 9));
  return _mm_add_epi16(w, _mm_sign_epi16(u, _mm_setr_epi16(1, -1, 1, -1, 1, -1, 1, -1)));
}

// From QP 12 (no shift) the low 16 bits of f * scale follow from the low 16
// bits of f, so wrap-around 16-bit sums and products give the same result,
// and the butterflies may run in any order: the row pass on the sums and
// differences of rows (0, 2) and (1, 3) as loaded, then the column pass
// across the register halves.
[[gnu::always_inline]] inline void lumaDcFlat16(int16_t* p, uint32_t qp) {
  const __m128i r01 = load128(p), r23 = load128(p + 8);
  const __m128i s = lumaDcRows(_mm_add_epi16(r01, r23)), d = lumaDcRows(_mm_sub_epi16(r01, r23));
  const __m128i lo = _mm_unpacklo_epi64(s, d), hi = _mm_unpackhi_epi64(s, d);  // rows 0+2, 0-2 | 1+3, 1-3
  const __m128i scale = _mm_load_si128(reinterpret_cast<const __m128i*>(kLumaDcFlatScale[qp].v));
  store128(p, _mm_mullo_epi16(_mm_add_epi16(lo, hi), scale));                               // rows 0, 1
  store128(p + 8, _mm_mullo_epi16(_mm_shuffle_epi32(_mm_sub_epi16(lo, hi), 0x4E), scale));  // rows 2, 3
}

// Below QP 12: 32-bit lanes, rounding and shift.
[[gnu::noinline]] ZorStatus lumaDcLowQp(int16_t* pSrcDst, uint32_t qp) {
  __m128i r[4];
  for (int i = 0; i < 4; ++i) r[i] = _mm_cvtepi16_epi32(load64(pSrcDst + 4 * i));
  transformDC32(r);
  const int s = qp < 6 ? 2 : 1;
  const __m128i scale = _mm_set1_epi32(LumaDCScaleTable[qp]), bias = _mm_set1_epi32(s);
  const __m128i cnt = _mm_cvtsi32_si128(s);
  for (int i = 0; i < 4; ++i) r[i] = _mm_sra_epi32(_mm_add_epi32(_mm_mullo_epi32(r[i], scale), bias), cnt);
  store128(pSrcDst, wrapPack(r[0], r[1]));
  store128(pSrcDst + 8, wrapPack(r[2], r[3]));
  return StatusOk;
}

}  // namespace

void ownzoriTransformDequantLumaDC_H264_16s(int16_t* pSrcDst, uint32_t qp) {
  if (qp >= 12) lumaDcFlat16(pSrcDst, qp);
  else lumaDcLowQp(pSrcDst, qp);
}

namespace {

// Per-qp set-up of the 16-bit luma DC dequantisation, read by one load each:
// the rounding term 2^(5 - qp/6) in every lane and the shift 6 - qp/6 below
// qp 36, the left shift qp/6 - 6 from there; and the default scale.
struct alignas(16) LumaDcRound {
  int32_t bias[4];
  int64_t shift, pad;
};
constexpr auto kLumaDcRound = [] {
  std::array<LumaDcRound, 52> t{};
  for (int qp = 0; qp < 52; ++qp) {
    const int per = qp / 6;
    for (int32_t& b : t[qp].bias) b = per < 6 ? 1 << (5 - per) : 0;
    t[qp].shift = per < 6 ? 6 - per : per - 6;
  }
  return t;
}();
constexpr auto kLumaDcDefaultScale = [] {
  std::array<int16_t, 52> t{};
  for (int qp = 0; qp < 52; ++qp) t[qp] = int16_t(DefaultLevelScale4x4Table[qp % 6][0]);
  return t;
}();

// Inlined into its export too.
[[gnu::always_inline]] inline void lumaDcScaled16(int16_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale) {
  __m128i a, b;
  transformDC16<true>(pSrcDst, a, b);
  const __m128i ls = _mm_set1_epi16(pLevelScale ? pLevelScale[0] : kLumaDcDefaultScale[qp]);
  const LumaDcRound& rd = kLumaDcRound[qp];
  const __m128i cnt = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&rd.shift));
  // Both halves in registers, one branch on the shift direction.
  if (qp >= 36) {
    store128(pSrcDst, _mm_sll_epi16(_mm_mullo_epi16(a, ls), cnt));
    store128(pSrcDst + 8, _mm_sll_epi16(_mm_mullo_epi16(b, ls), cnt));
    return;
  }
  const __m128i bias = _mm_load_si128(reinterpret_cast<const __m128i*>(rd.bias));
  const auto scaled = [&](__m128i v) {
    const __m128i lo = _mm_mullo_epi16(v, ls), hi = _mm_mulhi_epi16(v, ls);
    return _mm_packs_epi32(_mm_sra_epi32(_mm_add_epi32(_mm_unpacklo_epi16(lo, hi), bias), cnt),
                           _mm_sra_epi32(_mm_add_epi32(_mm_unpackhi_epi16(lo, hi), bias), cnt));
  };
  store128(pSrcDst, scaled(a));
  store128(pSrcDst + 8, scaled(b));
}
}  // namespace

void ownzoriTransformQuantInvLumaDC4x4_H264_16s(int16_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale) {
  lumaDcScaled16(pSrcDst, qp, pLevelScale);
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

// 2x2 butterflies of lanes x0..x3 (32-bit, wrap-around): x0+x1+x2+x3,
// x0-x1+x2-x3, x0+x1-x2-x3, x0-x1-x2+x3.
inline __m128i chroma2x2d(__m128i c) {
  const __m128i s = _mm_add_epi32(_mm_sign_epi32(c, _mm_setr_epi32(1, -1, 1, -1)), _mm_shuffle_epi32(c, 0xB1));
  return _mm_add_epi32(_mm_sign_epi32(s, _mm_setr_epi32(1, 1, -1, -1)), _mm_shuffle_epi32(s, 0x4E));
}

// Lanes of the 4-point DC pattern (1,1,1,1), (1,1,-1,-1), (1,-1,-1,1),
// (1,-1,1,-1) over x0..x3.
inline __m128i hadamard4Lanes(__m128i x) {
  const __m128i t = chroma2x2d(x);  // y0, y3, y1, y2 of the pattern
  return _mm_shuffle_epi32(t, _MM_SHUFFLE(1, 3, 2, 0));
}

inline __m128i ls0Of(const int16_t* pLevelScale, uint32_t qp) {
  return _mm_set1_epi32(pLevelScale ? pLevelScale[0] : DefaultLevelScale4x4Table[qp % 6][0]);
}

// Low 16 bits of each 32-bit lane, packed into the low 64 bits.
inline __m128i low16(__m128i v) { return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(v, 16), 16), _mm_setzero_si128()); }

}  // namespace

void ownzoriTransformDequantChromaDC_H264_16s(int16_t* p, uint32_t qp) {
  const __m128i f = _mm_srai_epi32(_mm_slli_epi32(chroma2x2d(_mm_cvtepi16_epi32(load64(p))), 16), 16);
  const __m128i r = _mm_srai_epi32(_mm_mullo_epi32(f, _mm_set1_epi32(FlatDequantClassTable[qp][0])), 1);
  store64(p, low16(r));
}

void ownzoriTransformQuantInvChromaDC2x2_H264_16s(int16_t* p, uint32_t qp, const int16_t* pLevelScale) {
  const __m128i f = chroma2x2d(_mm_cvtepi16_epi32(load64(p)));
  const __m128i ls = ls0Of(pLevelScale, qp);
  const int per = int(qp / 6);
  // 64-bit products of the even and odd lanes.
  const __m128i even = _mm_mul_epi32(f, ls), odd = _mm_mul_epi32(_mm_srli_epi64(f, 32), ls);
  __m128i r;
  if (per >= 5) {
    const __m128i lo = _mm_set1_epi64x(-32768), hi = _mm_set1_epi64x(32767);
    auto clamp = [&](__m128i v) {
      v = _mm_blendv_epi8(v, hi, _mm_cmpgt_epi64(v, hi));
      return _mm_blendv_epi8(v, lo, _mm_cmpgt_epi64(lo, v));
    };
    r = _mm_blend_epi16(clamp(even), _mm_slli_epi64(clamp(odd), 32), 0xCC);
    r = _mm_packs_epi32(r, r);
    for (int k = per - 5; k > 0; --k) r = _mm_adds_epi16(r, r);
    store64(p, r);
    return;
  }
  const __m128i cnt = _mm_cvtsi32_si128(5 - per);
  r = _mm_blend_epi16(_mm_srl_epi64(even, cnt), _mm_slli_epi64(_mm_srl_epi64(odd, cnt), 32), 0xCC);
  store64(p, low16(r));
}

void ownzoriTransformQuantInvChromaDC2x2_H264_32s(int32_t* p, uint32_t qp, const int16_t* pLevelScale) {
  const __m128i f = chroma2x2d(load128(p));
  const __m128i ls = ls0Of(pLevelScale, qp);
  const int per = int(qp / 6);
  if (per >= 5) store128(p, _mm_sll_epi32(_mm_mullo_epi32(f, ls), _mm_cvtsi32_si128(per - 5)));
  else store128(p, mulAddShift64(f, ls, _mm_setzero_si128(), 5 - per));
}

void ownzoriTransformQuantInvChromaDC2x4_H264_16s(int16_t* p, uint32_t qp, const int16_t* pLevelScale) {
  const __m128i c = load128(p);
  const __m128i ev = _mm_cvtepi16_epi32(_mm_shuffle_epi8(c, _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1)));
  const __m128i od = _mm_cvtepi16_epi32(_mm_shuffle_epi8(c, _mm_setr_epi8(2, 3, 6, 7, 10, 11, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1)));
  const __m128i a = _mm_add_epi32(ev, od), b = _mm_sub_epi32(ev, od);
  // Saturated terms +a_r, +b_r and -a_r, -b_r; each output sums its four
  // signed terms with wrap-around.
  const __m128i pos = _mm_packs_epi32(a, b);
  const __m128i neg = _mm_packs_epi32(_mm_sub_epi32(_mm_setzero_si128(), a), _mm_sub_epi32(_mm_setzero_si128(), b));
  const __m128i t0 = pos;
  const __m128i t1 = _mm_blend_epi16(pos, neg, 0xCC);  // (1, 1, -1, -1)
  const __m128i t2 = _mm_blend_epi16(pos, neg, 0x66);  // (1, -1, -1, 1)
  const __m128i t3 = _mm_blend_epi16(pos, neg, 0xAA);  // (1, -1, 1, -1)
  const __m128i f = _mm_hadd_epi16(_mm_hadd_epi16(t0, t1), _mm_hadd_epi16(t2, t3));
  const uint32_t qpDc = qp + 3;
  const int per = int(qpDc / 6);
  const __m128i ls = _mm_set1_epi16(pLevelScale ? pLevelScale[0] : DefaultLevelScale4x4Table[qpDc % 6][0]);
  if (per >= 6) {
    store128(p, _mm_sll_epi16(_mm_mullo_epi16(f, ls), _mm_cvtsi32_si128(per - 6)));
    return;
  }
  const __m128i lo = _mm_mullo_epi16(f, ls), hi = _mm_mulhi_epi16(f, ls);
  const __m128i bias = _mm_set1_epi32(1 << (5 - per)), cnt = _mm_cvtsi32_si128(6 - per);
  store128(p, _mm_packs_epi32(_mm_sra_epi32(_mm_add_epi32(_mm_unpacklo_epi16(lo, hi), bias), cnt),
                              _mm_sra_epi32(_mm_add_epi32(_mm_unpackhi_epi16(lo, hi), bias), cnt)));
}

void ownzoriTransformQuantInvChromaDC2x4_H264_32s(int32_t* p, uint32_t qp, const int16_t* pLevelScale) {
  const __m128 r01 = _mm_castsi128_ps(load128(p)), r23 = _mm_castsi128_ps(load128(p + 4));
  const __m128i ev = _mm_castps_si128(_mm_shuffle_ps(r01, r23, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i od = _mm_castps_si128(_mm_shuffle_ps(r01, r23, _MM_SHUFFLE(3, 1, 3, 1)));
  const __m128i ya = hadamard4Lanes(_mm_add_epi32(ev, od)), yb = hadamard4Lanes(_mm_sub_epi32(ev, od));
  __m128i o0 = _mm_unpacklo_epi32(ya, yb), o1 = _mm_unpackhi_epi32(ya, yb);
  const uint32_t qpDc = qp + 3;
  const int per = int(qpDc / 6);
  const __m128i ls = _mm_set1_epi32(pLevelScale ? pLevelScale[0] : DefaultLevelScale4x4Table[qpDc % 6][0]);
  if (per >= 6) {
    const __m128i cnt = _mm_cvtsi32_si128(per - 6);
    o0 = _mm_sll_epi32(_mm_mullo_epi32(o0, ls), cnt);
    o1 = _mm_sll_epi32(_mm_mullo_epi32(o1, ls), cnt);
  } else {
    const __m128i bias = _mm_set1_epi64x(int64_t(1) << (5 - per));
    o0 = mulAddShift64(o0, ls, bias, 6 - per);
    o1 = mulAddShift64(o1, ls, bias, 6 - per);
  }
  store128(p, o0);
  store128(p + 4, o1);
}

namespace ref {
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

}  // namespace

void ownzoriTransformDequantChromaDC_H264_16s(int16_t* p, uint32_t qp) {
  int64_t f[4];
  chroma2x2(p, f);
  const int32_t scale = FlatDequantClassTable[qp][0];
  for (int k = 0; k < 4; ++k) p[k] = wrap16((int32_t(wrap16(int32_t(f[k]))) * scale) >> 1);
}

template <class T>
static void quantInvChromaDC2x2(T* p, uint32_t qp, const int16_t* pLevelScale) {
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
static void quantInvChromaDC2x4(T* p, uint32_t qp, const int16_t* pLevelScale) {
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

void ownzoriTransformQuantInvChromaDC2x2_H264_16s(int16_t* p, uint32_t qp, const int16_t* ls) { quantInvChromaDC2x2(p, qp, ls); }
void ownzoriTransformQuantInvChromaDC2x2_H264_32s(int32_t* p, uint32_t qp, const int16_t* ls) { quantInvChromaDC2x2(p, qp, ls); }
void ownzoriTransformQuantInvChromaDC2x4_H264_16s(int16_t* p, uint32_t qp, const int16_t* ls) { quantInvChromaDC2x4(p, qp, ls); }
void ownzoriTransformQuantInvChromaDC2x4_H264_32s(int32_t* p, uint32_t qp, const int16_t* ls) { quantInvChromaDC2x4(p, qp, ls); }

}  // namespace ref
}  // namespace zorvc

using namespace zorvc;

namespace {

// The DC dequantise-transform frames: pointer, then the qp bound, then the kernel.
template <uint32_t kMaxQp, class T>
ZorStatus dcFrame(T* p, uint32_t qp, const int16_t* scale, void (*kernel)(T*, uint32_t, const int16_t*)) {
  ZORVC_TRY(checkNotNull(p));
  if (qp > kMaxQp) return StatusOutOfRange;
  kernel(p, qp, scale);
  return StatusOk;
}

}  // namespace

extern "C" {

ZORVC_API ZorStatus zoriTransformDequantLumaDC_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  if (qp > 51) return StatusOutOfRange;
  // The usual QPs inline, without a stack frame.
  if (qp < 12) return lumaDcLowQp(pSrcDst, qp);
  lumaDcFlat16(pSrcDst, qp);
  return StatusOk;
}

ZORVC_API ZorStatus zoriTransformDequantChromaDC_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  if (qp > 51) return StatusOutOfRange;
  ownzoriTransformDequantChromaDC_H264_16s(pSrcDst, qp);
  return StatusOk;
}

ZORVC_API ZorStatus zoriTransformDequantChromaDC_SISP_H264_16s_C1I(int16_t* pSrcDst, const int16_t* pPredDC,
                                                                   int32_t qp, int32_t qs, int32_t switchFlag) {
  ZORVC_TRY(checkNotNull(pSrcDst, pPredDC));
  if (uint32_t(qp) > 51 || uint32_t(qs) > 51) return StatusOutOfRange;
  dequantTransformChromaDcSISP(pSrcDst, pPredDC, qp, qs, switchFlag);
  return StatusOk;
}

ZORVC_API ZorStatus zoriTransformQuantInvLumaDC4x4_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  if (qp > 51) return StatusOutOfRange;
  lumaDcScaled16(pSrcDst, qp, pLevelScale);
  return StatusOk;
}

ZORVC_API ZorStatus zoriTransformQuantInvLumaDC4x4_H264_32s_C1I(int32_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale) {
  return dcFrame<87>(pSrcDst, qp, pLevelScale, ownzoriTransformQuantInvLumaDC4x4_H264_32s);
}

ZORVC_API ZorStatus zoriTransformQuantInvChromaDC2x2_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale) {
  return dcFrame<39>(pSrcDst, qp, pLevelScale, ownzoriTransformQuantInvChromaDC2x2_H264_16s);
}

ZORVC_API ZorStatus zoriTransformQuantInvChromaDC2x2_H264_32s_C1I(int32_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale) {
  return dcFrame<75>(pSrcDst, qp, pLevelScale, ownzoriTransformQuantInvChromaDC2x2_H264_32s);
}

ZORVC_API ZorStatus zoriTransformQuantInvChromaDC2x4_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale) {
  return dcFrame<39>(pSrcDst, qp, pLevelScale, ownzoriTransformQuantInvChromaDC2x4_H264_16s);
}

ZORVC_API ZorStatus zoriTransformQuantInvChromaDC2x4_H264_32s_C1I(int32_t* pSrcDst, uint32_t qp, const int16_t* pLevelScale) {
  return dcFrame<75>(pSrcDst, qp, pLevelScale, ownzoriTransformQuantInvChromaDC2x4_H264_32s);
}

}  // extern "C"
