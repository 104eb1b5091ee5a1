// 16-bit 4:2:0 chroma edge kernels: one edge of eight lines per vector in
// 16-bit lanes. Deeper samples go to the plain forms.
#include "h264/inter/deblock_kernels.h"
#include "h264/inter/deblock_simd16.h"

namespace zorvc {
using namespace dbk;

namespace {

struct Chroma16 {
  __m128i alphaOn;  // alpha, 0 where bS is 0
  __m128i beta, tc, strong;
};

// The arrays of both edges, one load each: the 16 bS bytes (edge k reads
// bytes 8k..8k+3), the 8 tc0 values plus 1 (wrapping in 16 bits, as in the
// plain form), and alpha[0..1], beta[0..1] as four words.
struct Arrays16 {
  __m128i bs, tc, alphaBeta;
};
ZORVC_DBK_INLINE Arrays16 arrays16(const DeblockEdge16uArgs& a) {
  return {load(a.pBS), toSigned16(_mm_add_epi16(load16(a.pThresholds), _mm_set1_epi16(1))),
          _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(load32(a.pAlpha))), _mm_cvtsi32_si128(int(load32(a.pBeta))))};
}

// Edge K: segment j (two lines) on lanes 2j, 2j + 1.
template <int K>
ZORVC_DBK_INLINE Chroma16 chromaParams16(const Arrays16& r, bool mayStrong) {
  constexpr char b = 8 * K, t = 8 * K, w = 2 * K;
  const __m128i bs =
      pick(r.bs, _mm_setr_epi8(b, -1, b, -1, b + 1, -1, b + 1, -1, b + 2, -1, b + 2, -1, b + 3, -1, b + 3, -1));
  const __m128i tc = pick(r.tc, _mm_setr_epi8(t, t + 1, t, t + 1, t + 2, t + 3, t + 2, t + 3, t + 4, t + 5, t + 4,
                                              t + 5, t + 6, t + 7, t + 6, t + 7));
  const __m128i alpha = pick(r.alphaBeta, _mm_set1_epi16(int16_t(((w + 1) << 8) | w)));
  const __m128i beta = pick(r.alphaBeta, _mm_set1_epi16(int16_t(((w + 5) << 8) | (w + 4))));
  const __m128i off = _mm_cmpeq_epi16(bs, _mm_setzero_si128());
  return {_mm_andnot_si128(off, alpha), beta, tc,
          mayStrong ? _mm_cmpeq_epi16(bs, _mm_set1_epi16(4)) : _mm_setzero_si128()};
}

// Chroma filter on eight lines. No early exit for lines that all fail: its
// branch would follow the picture, and the stores put back the same values.
template <bool MayStrong = true>
ZORVC_DBK_INLINE void chromaFilter16(__m128i p1, __m128i& p0, __m128i& q0, __m128i q1, const Chroma16& cp,
                                     __m128i maxVal) {
  const __m128i fail = failing16(p1, p0, q0, q1, cp.alphaOn, cp.beta);
  const __m128i zero = _mm_setzero_si128(), P0 = p0, Q0 = q0;
  const __m128i normal =
      MayStrong ? _mm_andnot_si128(_mm_or_si128(fail, cp.strong), ones()) : _mm_xor_si128(fail, ones());
  // ((q0 - p0) + ((p1 - q1 + 4) >> 2)) >> 1 equals (4 (q0 - p0) + (p1 - q1) + 4) >> 3.
  const __m128i tc = _mm_and_si128(cp.tc, normal);
  __m128i d = _mm_srai_epi16(
      _mm_add_epi16(_mm_sub_epi16(Q0, P0), _mm_srai_epi16(_mm_add_epi16(_mm_sub_epi16(p1, q1), _mm_set1_epi16(4)), 2)),
      1);
  // d is 0 where tc is, and samples within the bit depth then keep their values.
  d = clamp16(d, _mm_sub_epi16(zero, tc), tc);
  p0 = clamp16(_mm_add_epi16(P0, d), zero, maxVal);
  q0 = clamp16(_mm_sub_epi16(Q0, d), zero, maxVal);
  if constexpr (!MayStrong) return;  // the internal edge: never strong
  const __m128i ms = _mm_andnot_si128(fail, cp.strong);
  if (_mm_movemask_epi8(ms) != 0) {
    // (2 x1 + x0 + y1 + 2) >> 2 as the rounded average of x1 and
    // (x0 + y1) >> 1 (the dropped bit never carries).
    p0 = blendLanes(p0, _mm_avg_epu16(p1, _mm_srli_epi16(_mm_add_epi16(P0, q1), 1)), ms);
    q0 = blendLanes(q0, _mm_avg_epu16(q1, _mm_srli_epi16(_mm_add_epi16(Q0, p1), 1)), ms);
  }
}

// Vertical edge before q (row 0) from its transposed columns p1, p0, q0, q1;
// only p0 and q0 go back, as one 32-bit pair per row.
ZORVC_DBK_INLINE void verEdge16(uint16_t* q, ptrdiff_t s, const __m128i* c, const Chroma16& cp, __m128i maxVal) {
  __m128i p0 = c[1], q0 = c[2];
  chromaFilter16(c[0], p0, q0, c[3], cp, maxVal);
  const __m128i lo = _mm_unpacklo_epi16(p0, q0), hi = _mm_unpackhi_epi16(p0, q0);
  store32(q - 1, uint32_t(_mm_cvtsi128_si32(lo)));
  store32(q + s - 1, uint32_t(_mm_extract_epi32(lo, 1)));
  store32(q + 2 * s - 1, uint32_t(_mm_extract_epi32(lo, 2)));
  store32(q + 3 * s - 1, uint32_t(_mm_extract_epi32(lo, 3)));
  store32(q + 4 * s - 1, uint32_t(_mm_cvtsi128_si32(hi)));
  store32(q + 5 * s - 1, uint32_t(_mm_extract_epi32(hi, 1)));
  store32(q + 6 * s - 1, uint32_t(_mm_extract_epi32(hi, 2)));
  store32(q + 7 * s - 1, uint32_t(_mm_extract_epi32(hi, 3)));
}

template <bool MayStrong>
ZORVC_DBK_INLINE void horEdge16(uint16_t* q, ptrdiff_t s, const Chroma16& cp, __m128i maxVal) {
  __m128i p0 = load16(q - s), q0 = load16(q);
  chromaFilter16<MayStrong>(load16(q - 2 * s), p0, q0, load16(q + s), cp, maxVal);
  store16x8(q - s, p0);
  store16x8(q, q0);
}

// One edge on, or deeper samples: apart, so that the common shape saves no
// registers.
__attribute__((noinline)) void chromaVerOther16(const DeblockEdge16uArgs& a, uint32_t b0, uint32_t b1) {
  if (unsigned(a.bitDepth) > unsigned(kMaxDepth16Lanes)) return ref::chromaVerEdge16u(a);
  if ((b0 | b1) == 0) return;
  const ptrdiff_t s = a.step;
  uint16_t* p = a.pSrcDst;
  const __m128i maxVal = maxOf16(a.bitDepth);
  __m128i c[8];
  // One edge: its four columns alone are read.
  const int k = b0 != 0 ? 0 : 1;
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) c[r] = load16x4(p + r * s + 4 * k - 2);
  transpose8x8Epi16(c);
  const Arrays16 r = arrays16(a);
  verEdge16(p + 4 * k, s, c, k ? chromaParams16<1>(r, true) : chromaParams16<0>(r, true), maxVal);
}

}  // namespace

// Strong filter wherever bS is 4, on both edges. Both edges on is the
// common shape, inline behind one test.
void ownzoriFilterDeblockingChromaVerEdge_H264_16u_C1IR(const DeblockEdge16uArgs& a) {
  const uint32_t b0 = load32(a.pBS), b1 = load32(a.pBS + 8);
  if (unsigned(a.bitDepth) > unsigned(kMaxDepth16Lanes) || b0 == 0 || b1 == 0) return chromaVerOther16(a, b0, b1);
  const ptrdiff_t s = a.step;
  uint16_t* p = a.pSrcDst;
  const __m128i maxVal = maxOf16(a.bitDepth);
  __m128i c[8];
  // Columns -2..5: p1..q1 of edge 0, then of edge 1. Rows by a pointer
  // moved a row at a time, not by addresses held apart.
  const uint16_t* in = p - 2;
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) {
    if (r != 0) in += s;
    asm("" : "+r"(in));
    c[r] = load16(in);
  }
  transpose8x8Epi16(c);
  const Arrays16 r = arrays16(a);
  chromaFilter16(c[0], c[1], c[2], c[3], chromaParams16<0>(r, true), maxVal);
  chromaFilter16(c[4], c[5], c[6], c[7], chromaParams16<1>(r, true), maxVal);
  // p0, q0 of each edge as one 32-bit pair per row.
  const __m128i e[4] = {_mm_unpacklo_epi16(c[1], c[2]), _mm_unpackhi_epi16(c[1], c[2]), _mm_unpacklo_epi16(c[5], c[6]),
                        _mm_unpackhi_epi16(c[5], c[6])};
  uint16_t* out = p - 1;
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) {
    if (r != 0) out += s;
    asm("" : "+r"(out));
    const __m128i e0 = e[r / 4], e1 = e[2 + r / 4];
    store32(out, uint32_t(r % 4 == 0 ? _mm_cvtsi128_si32(e0) : r % 4 == 1 ? _mm_extract_epi32(e0, 1)
                                   : r % 4 == 2 ? _mm_extract_epi32(e0, 2) : _mm_extract_epi32(e0, 3)));
    store32(out + 4, uint32_t(r % 4 == 0 ? _mm_cvtsi128_si32(e1) : r % 4 == 1 ? _mm_extract_epi32(e1, 1)
                                       : r % 4 == 2 ? _mm_extract_epi32(e1, 2) : _mm_extract_epi32(e1, 3)));
  }
}

// Edge 0 strong wherever bS is 4; the internal edge never.
void ownzoriFilterDeblockingChromaHorEdge_H264_16u_C1IR(const DeblockEdge16uArgs& a) {
  if (unsigned(a.bitDepth) > unsigned(kMaxDepth16Lanes)) return ref::chromaHorEdge16u(a);
  const uint32_t b0 = load32(a.pBS), b1 = load32(a.pBS + 8);
  const ptrdiff_t s = a.step;
  const __m128i maxVal = maxOf16(a.bitDepth);
  if ((b0 | b1) == 0) return;
  const Arrays16 r = arrays16(a);
  if (b0 != 0) horEdge16<true>(a.pSrcDst, s, chromaParams16<0>(r, true), maxVal);
  if (b1 != 0) horEdge16<false>(a.pSrcDst + 4 * s, s, chromaParams16<1>(r, false), maxVal);
}

}  // namespace zorvc
