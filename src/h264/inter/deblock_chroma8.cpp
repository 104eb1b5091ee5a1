// 8-bit chroma edge kernels. Only p0 and q0 change and the two edges of a
// block are four samples apart, so lanes 0..7 of a vector carry one edge and
// lanes 8..15 the other (planar forms), or one vector carries the 8 Cb and 8
// Cr lines of one edge (interleaved forms).
#include <type_traits>

#include "h264/inter/deblock_kernels.h"
#include "h264/inter/deblock_simd.h"

namespace zorvc {
using namespace dbk;

namespace {

ZORVC_DBK_INLINE __m128i idx8(int a, int b, int c, int d) {
  return _mm_setr_epi8(char(a), char(a), char(a), char(a), char(b), char(b), char(b), char(b), char(c), char(c),
                       char(c), char(c), char(d), char(d), char(d), char(d));
}
ZORVC_DBK_INLINE __m128i dup2() { return _mm_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7); }
// Bytes 0..7 and 8..11 of a bS array (bytes 12..15 are not read).
ZORVC_DBK_INLINE __m128i loadBs12(const uint8_t* bs) { return _mm_insert_epi32(loadLo(bs), int(load32(bs + 8)), 2); }
// t[0] in lanes 0..7 and t[1] in lanes 8..15.
ZORVC_DBK_INLINE __m128i halves(const uint8_t* t) {
  uint16_t v;
  std::memcpy(&v, t, 2);
  return pick(_mm_cvtsi32_si128(v), idx8(0, 0, 1, 1));
}

// Runs f with the byte form of the normal step when the thresholds allow it.
template <class F>
ZORVC_DBK_INLINE void withBytes(const uint8_t* thr, int n, F f) {
  if (bytesServe(thr, n))
    f(std::true_type{});
  else
    f(std::false_type{});
}
ZORVC_DBK_INLINE bool any(const uint8_t* bs, int n) {
  for (int i = 0; i < n; ++i)
    if (bs[i]) return true;
  return false;
}

// Horizontal edges e0 (lanes 0..7) and e1 (lanes 8..15), 8 columns each.
template <bool Bytes>
ZORVC_DBK_INLINE void horPair(uint8_t* e0, uint8_t* e1, ptrdiff_t s, const LineParams& lp) {
  const __m128i p1 = loadPair(e0 - 2 * s, e1 - 2 * s), q1 = loadPair(e0 + s, e1 + s);
  __m128i p0 = loadPair(e0 - s, e1 - s), q0 = loadPair(e0, e1);
  if (!chromaFilter<Bytes>(p1, p0, q0, q1, lp)) return;
  storeLo(e0 - s, p0);
  storeHi(e1 - s, p0);
  storeLo(e0, q0);
  storeHi(e1, q0);
}

// Vertical edges before columns 0 (lanes 0..7) and 4 (lanes 8..15) of 8 rows.
// Without Edge0 (its bS all 0) nothing left of column 0 is read or written:
// rows are read from column 0 and lanes 0..7 carry no edge.
template <bool Bytes, bool Edge0 = true>
ZORVC_DBK_INLINE void verRows8(uint8_t* p, ptrdiff_t s, const LineParams& lp) {
  const uint8_t* from = Edge0 ? p - 2 : p;
  __m128i a[4];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) a[i] = _mm_unpacklo_epi8(loadLo(from + 2 * i * s), loadLo(from + (2 * i + 1) * s));
  const __m128i b0 = _mm_unpacklo_epi16(a[0], a[1]), b1 = _mm_unpackhi_epi16(a[0], a[1]);
  const __m128i b2 = _mm_unpacklo_epi16(a[2], a[3]), b3 = _mm_unpackhi_epi16(a[2], a[3]);
  // cXY: column X in the low half, column Y in the high half (columns from -2).
  const __m128i c01 = _mm_unpacklo_epi32(b0, b2), c23 = _mm_unpackhi_epi32(b0, b2);
  const __m128i c45 = _mm_unpacklo_epi32(b1, b3), c67 = _mm_unpackhi_epi32(b1, b3);
  // From column 0, columns 2..5 of edge 1 are c23 and c45.
  const __m128i p1 = Edge0 ? _mm_unpacklo_epi64(c01, c45) : _mm_unpacklo_epi64(c01, c23);
  const __m128i q1 = Edge0 ? _mm_unpackhi_epi64(c23, c67) : _mm_unpackhi_epi64(c01, c45);
  __m128i p0 = Edge0 ? _mm_unpackhi_epi64(c01, c45) : _mm_unpackhi_epi64(c01, c23);
  __m128i q0 = Edge0 ? _mm_unpacklo_epi64(c23, c67) : _mm_unpacklo_epi64(c01, c45);
  if (!chromaFilter<Bytes>(p1, p0, q0, q1, lp)) return;
  const __m128i e0 = _mm_unpacklo_epi8(p0, q0), e1 = _mm_unpackhi_epi8(p0, q0);
  alignas(16) uint16_t w0[8], w1[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(w0), e0);
  _mm_store_si128(reinterpret_cast<__m128i*>(w1), e1);
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) {
    if (Edge0) store16(p - 1 + r * s, w0[r]);
    store16(p + 3 + r * s, w1[r]);
  }
}

// Parameters shared by the planar 4:2:0 forms.
ZORVC_DBK_INLINE LineParams planar420(const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr,
                                      const uint8_t* bs) {
  const __m128i b = pick(loadBs12(bs), _mm_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, 8, 8, 9, 9, 10, 10, 11, 11));
  const bool strong = load32(bs) == 0x04040404u;
  return {halves(alpha), halves(beta), pick(loadLo(thr), dup2()), nonZero(b), _mm_set_epi64x(0, strong ? -1 : 0)};
}

// Interleaved lanes: byte 2c is Cb, 2c+1 Cr. Edge k's parameters; `rec`
// takes the Cr alpha, beta and tc0 from the record layout.
ZORVC_DBK_INLINE LineParams interleaved(const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr,
                                        const uint8_t* bs, int k, bool rec) {
  const __m128i spread = idx8(0, 1, 2, 3);
  LineParams lp;
  lp.on = nonZero(pick(_mm_cvtsi32_si128(int(load32(bs + 8 * k))), spread));
  if (rec) {
    const uint64_t t = uint64_t(load32(thr + 4 * k)) | uint64_t(load32(thr + 8 + 4 * k)) << 32;
    lp.tc0 = pick(_mm_cvtsi64_si128(int64_t(t)), _mm_setr_epi8(0, 4, 0, 4, 1, 5, 1, 5, 2, 6, 2, 6, 3, 7, 3, 7));
    lp.alpha = _mm_set1_epi16(int16_t(alpha[k] | alpha[2 + k] << 8));
    lp.beta = _mm_set1_epi16(int16_t(beta[k] | beta[2 + k] << 8));
  } else {
    lp.tc0 = pick(_mm_cvtsi32_si128(int(load32(thr + 4 * k))), spread);
    lp.alpha = _mm_set1_epi8(char(alpha[k]));
    lp.beta = _mm_set1_epi8(char(beta[k]));
  }
  lp.strong = _mm_setzero_si128();
  return lp;
}

// One interleaved horizontal edge: 16 bytes of rows -2..1.
template <bool Bytes>
ZORVC_DBK_INLINE void horC2(uint8_t* q, ptrdiff_t s, const LineParams& lp) {
  const __m128i p1 = load(q - 2 * s), q1 = load(q + s);
  __m128i p0 = load(q - s), q0 = load(q);
  if (!chromaFilter<Bytes>(p1, p0, q0, q1, lp)) return;
  store(q - s, p0);
  store(q, q0);
}

// The top edge, whose halves (bytes 0..7, 8..15) are passed over by
// themselves: a half with both bS 0 takes row 0 for rows -2 and -1, leaves
// it unchanged and writes it back before row 0 goes back, so nothing above
// row 0 is touched there.
template <bool Bytes>
ZORVC_DBK_INLINE void horC2Top(uint8_t* q, ptrdiff_t s, const LineParams& lp, uint32_t bs) {
  const ptrdiff_t up0 = (bs & 0xFFFFu) != 0 ? s : 0, up1 = (bs >> 16) != 0 ? s : 0;
  const __m128i p1 = loadPair(q - 2 * up0, q + 8 - 2 * up1), q1 = load(q + s);
  __m128i p0 = loadPair(q - up0, q + 8 - up1), q0 = load(q);
  if (!chromaFilter<Bytes>(p1, p0, q0, q1, lp)) return;
  storeLo(q - up0, p0);
  storeHi(q + 8 - up1, p0);
  store(q, q0);
}

template <bool Bytes>
void horC2Edges(const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr, const uint8_t* bs, uint8_t* p,
                ptrdiff_t s, bool rec) {
  for (int k = 0; k < 2; ++k) {
    if (load32(bs + 8 * k) == 0) continue;
    LineParams lp = interleaved(alpha, beta, thr, bs, k, rec);
    // Top edge: each half of 4 chroma columns is strong when its two bS are 4.
    if (k == 0) {
      const uint32_t b = load32(bs);
      lp.strong = _mm_set_epi64x((b >> 16) == 0x0404u ? -1 : 0, (b & 0xFFFFu) == 0x0404u ? -1 : 0);
      if ((b & 0xFFFFu) != 0 && (b >> 16) != 0)
        horC2<Bytes>(p, s, lp);
      else
        horC2Top<Bytes>(p, s, lp, b);
      continue;
    }
    horC2<Bytes>(p + 4 * k * s, s, lp);
  }
}

// Interleaved vertical edges: 8 rows of bytes -4..11, transposed in 16-bit
// units (one Cb, Cr pair per unit).
// Without Edge0 (its bS all 0) rows are read from byte 0: nothing of the
// left neighbour is touched.
template <bool Bytes, bool Edge0>
void verC2Rows(const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr, const uint8_t* bs, uint8_t* p,
               ptrdiff_t s, bool rec) {
  const uint8_t* from = Edge0 ? p - 4 : p;
  __m128i a[8];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    const __m128i r0 = load(from + 2 * i * s), r1 = load(from + (2 * i + 1) * s);
    a[2 * i] = _mm_unpacklo_epi16(r0, r1);
    a[2 * i + 1] = _mm_unpackhi_epi16(r0, r1);
  }
  __m128i b[8];
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {  // rows 0..3, then 4..7
    b[4 * h + 0] = _mm_unpacklo_epi32(a[4 * h + 0], a[4 * h + 2]);
    b[4 * h + 1] = _mm_unpackhi_epi32(a[4 * h + 0], a[4 * h + 2]);
    b[4 * h + 2] = _mm_unpacklo_epi32(a[4 * h + 1], a[4 * h + 3]);
    b[4 * h + 3] = _mm_unpackhi_epi32(a[4 * h + 1], a[4 * h + 3]);
  }
  __m128i w[8];  // w[j]: sample pair j (from pair -2, or 0 without Edge0) of rows 0..7
#pragma GCC unroll 4
  for (int j = 0; j < 4; ++j) {
    w[2 * j] = _mm_unpacklo_epi64(b[j], b[4 + j]);
    w[2 * j + 1] = _mm_unpackhi_epi64(b[j], b[4 + j]);
  }
#pragma GCC unroll 2
  for (int k = Edge0 ? 0 : 1; k < 2; ++k) {
    if (load32(bs + 8 * k) == 0) continue;
    LineParams lp = interleaved(alpha, beta, thr, bs, k, rec);
    if (k == 0 && load32(bs) == 0x04040404u) lp.strong = ones();
    __m128i* e = w + 4 * k - (Edge0 ? 0 : 2);
    if (!chromaFilter<Bytes>(e[0], e[1], e[2], e[3], lp)) continue;
    alignas(16) uint32_t rows[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(rows), _mm_unpacklo_epi16(e[1], e[2]));
    _mm_store_si128(reinterpret_cast<__m128i*>(rows + 4), _mm_unpackhi_epi16(e[1], e[2]));
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) store32(p - 2 + 8 * k + r * s, rows[r]);
  }
}

template <bool Bytes>
void verC2Edges(const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr, const uint8_t* bs, uint8_t* p,
                ptrdiff_t s, bool rec) {
  if (load32(bs) != 0)
    verC2Rows<Bytes, true>(alpha, beta, thr, bs, p, s, rec);
  else if (load32(bs + 8) != 0)
    verC2Rows<Bytes, false>(alpha, beta, thr, bs, p, s, rec);
}

// Planar vertical edges with edge 0's bS all 0: apart from the usual path,
// which it would slow.
__attribute__((noinline)) void verEdge1Only(uint8_t* pSrcDst, ptrdiff_t step, const uint8_t* pAlpha,
                                            const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS) {
  const LineParams lp = planar420(pAlpha, pBeta, pThresholds, pBS);
  withBytes(pThresholds, 8, [&](auto b) { verRows8<b.value, false>(pSrcDst, step, lp); });
}

}  // namespace

namespace {

// Thresholds above the byte step's reach: apart, so that the usual path
// saves no registers for the 16-bit step's call.
template <class Edges>
__attribute__((noinline)) void wideEdges(uint8_t* pSrcDst, ptrdiff_t step, const uint8_t* pAlpha,
                                         const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS) {
  Edges::template run<false>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
}

struct HorEdges {
  template <bool Bytes>
  ZORVC_DBK_INLINE static void run(uint8_t* pSrcDst, ptrdiff_t step, const uint8_t* pAlpha, const uint8_t* pBeta,
                                   const uint8_t* pThresholds, const uint8_t* pBS) {
    const LineParams lp = planar420(pAlpha, pBeta, pThresholds, pBS);
    // With edge 0's bS all 0 its lanes take edge 1's rows and change nothing
    // (their stores go first): no row above row 0 is read.
    uint8_t* e1 = pSrcDst + 4 * step;
    uint8_t* e0 = load32(pBS) != 0 ? pSrcDst : e1;
    horPair<Bytes>(e0, e1, step, lp);
  }
};

struct VerEdges {
  template <bool Bytes>
  ZORVC_DBK_INLINE static void run(uint8_t* pSrcDst, ptrdiff_t step, const uint8_t* pAlpha, const uint8_t* pBeta,
                                   const uint8_t* pThresholds, const uint8_t* pBS) {
    verRows8<Bytes>(pSrcDst, step, planar420(pAlpha, pBeta, pThresholds, pBS));
  }
};

template <class Edges>
ZORVC_DBK_INLINE void planarEdges(uint8_t* pSrcDst, ptrdiff_t step, const uint8_t* pAlpha, const uint8_t* pBeta,
                                  const uint8_t* pThresholds, const uint8_t* pBS) {
  if (bytesServe(pThresholds, 8))
    Edges::template run<true>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
  else
    wideEdges<Edges>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
}

ZORVC_DBK_INLINE void chromaHorEdge8(uint8_t* pSrcDst, int32_t step, const uint8_t* pAlpha, const uint8_t* pBeta,
                                     const uint8_t* pThresholds, const uint8_t* pBS) {
  if ((load32(pBS) | load32(pBS + 8)) == 0) return;
  planarEdges<HorEdges>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
}

ZORVC_DBK_INLINE void chromaVerEdge8(uint8_t* pSrcDst, int32_t step, const uint8_t* pAlpha, const uint8_t* pBeta,
                                     const uint8_t* pThresholds, const uint8_t* pBS) {
  if ((load32(pBS) | load32(pBS + 8)) == 0) return;
  if (load32(pBS) == 0) {
    verEdge1Only(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
    return;
  }
  planarEdges<VerEdges>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
}

}  // namespace

ZORVC_DEBLOCK_EDGE_KERNEL_AS(ownzoriFilterDeblockingChromaHorEdge_H264_8u_C1IR, chromaHorEdge8)

ZORVC_DEBLOCK_EDGE_KERNEL_AS(ownzoriFilterDeblockingChromaVerEdge_H264_8u_C1IR, chromaVerEdge8)

void ownzoriFilterDeblockingChromaHorEdge_H264_8u_C2IR(uint8_t* pSrcDst, int32_t step, const uint8_t* pAlpha,
                                                       const uint8_t* pBeta, const uint8_t* pThresholds,
                                                       const uint8_t* pBS) {
  withBytes(pThresholds, 8,
            [&](auto b) { horC2Edges<b.value>(pAlpha, pBeta, pThresholds, pBS, pSrcDst, step, false); });
}

void ownzoriFilterDeblockingChromaVerEdge_H264_8u_C2IR(uint8_t* pSrcDst, int32_t step, const uint8_t* pAlpha,
                                                       const uint8_t* pBeta, const uint8_t* pThresholds,
                                                       const uint8_t* pBS) {
  withBytes(pThresholds, 8,
            [&](auto b) { verC2Edges<b.value>(pAlpha, pBeta, pThresholds, pBS, pSrcDst, step, false); });
}

void ownzoriFilterDeblockingChromaHorEdge_H264_8u_C2I(const DeblockEdgeArgs& a) {
  withBytes(a.pThresholds, 16,
            [&](auto b) { horC2Edges<b.value>(a.pAlpha, a.pBeta, a.pThresholds, a.pBS, a.pSrcDst, a.step, true); });
}

void ownzoriFilterDeblockingChromaVerEdge_H264_8u_C2I(const DeblockEdgeArgs& a) {
  withBytes(a.pThresholds, 16,
            [&](auto b) { verC2Edges<b.value>(a.pAlpha, a.pBeta, a.pThresholds, a.pBS, a.pSrcDst, a.step, true); });
}

void ownzoriFilterDeblockingChroma422VerEdge_H264_8u_C1IR(const DeblockEdgeArgs& a) {
  const __m128i bs = loadBs12(a.pBS);
  const __m128i tc = loadLo(a.pThresholds);
  for (int h = 0; h < 2; ++h) {  // rows 0..7, then 8..15
    const int j = 2 * h;
    if (!a.pBS[j] && !a.pBS[j + 1] && !a.pBS[8 + j] && !a.pBS[9 + j]) continue;
    const __m128i b = pick(bs, idx8(j, j + 1, 8 + j, 9 + j));
    const __m128i on = nonZero(b);
    const LineParams lp = {halves(a.pAlpha), halves(a.pBeta), pick(tc, idx8(j, j + 1, 4 + j, 5 + j)), on,
                           _mm_and_si128(isFour(b), on)};
    uint8_t* p = a.pSrcDst + 8 * h * ptrdiff_t(a.step);
    // Edge 0 off on these rows: nothing left of column 0 is read.
    if (a.pBS[j] | a.pBS[j + 1])
      withBytes(a.pThresholds, 8, [&](auto b) { verRows8<b.value>(p, a.step, lp); });
    else
      withBytes(a.pThresholds, 8, [&](auto b) { verRows8<b.value, false>(p, a.step, lp); });
  }
}

void ownzoriFilterDeblockingChroma422HorEdge_H264_8u_C1IR(const DeblockEdgeArgs& a) {
  const ptrdiff_t s = a.step;
  for (int m = 0; m < 2; ++m) {  // edges 0 and 1, then 2 and 3
    if (!any(a.pBS + 8 * m, 8)) continue;
    const __m128i b = pick(loadLo(a.pBS + 8 * m), dup2());
    const LineParams lp = {m ? _mm_set1_epi8(char(a.pAlpha[1])) : halves(a.pAlpha),
                           m ? _mm_set1_epi8(char(a.pBeta[1])) : halves(a.pBeta),
                           pick(loadLo(a.pThresholds + 8 * m), dup2()), nonZero(b), isFour(b)};
    // With edge 0's bS all 0 its lanes take edge 1's rows and change nothing
    // (their stores go first): no row above row 0 is read.
    uint8_t* e1 = a.pSrcDst + (8 * m + 4) * s;
    uint8_t* e0 = m != 0 || load32(a.pBS) != 0 ? a.pSrcDst + 8 * m * s : e1;
    withBytes(a.pThresholds, 16, [&](auto b) { horPair<b.value>(e0, e1, s, lp); });
  }
}

void ownzoriFilterDeblockingChromaVerEdgeMBAFF_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t alpha,
                                                            uint32_t beta, const uint8_t* pThresholds,
                                                            const uint8_t* pBS) {
  // Four rows of columns -2..1, transposed: lanes 0..3 of each vector.
  const ptrdiff_t s = step;
  uint8_t* p = pSrcDst - 2;
  const __m128i t =
      pick(_mm_setr_epi32(int(load32(p)), int(load32(p + s)), int(load32(p + 2 * s)), int(load32(p + 3 * s))),
           _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
  const __m128i first4 = _mm_setr_epi8(0, 1, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i bs = pick(_mm_cvtsi32_si128(int(load32(pBS))), first4);
  const __m128i on = nonZero(bs);
  const LineParams lp = {_mm_set1_epi8(char(alpha)), _mm_set1_epi8(char(beta)),
                         pick(_mm_cvtsi32_si128(int(load32(pThresholds))), first4), on, _mm_and_si128(isFour(bs), on)};
  const __m128i p1 = t, q1 = _mm_srli_si128(t, 12);
  __m128i p0 = _mm_srli_si128(t, 4), q0 = _mm_srli_si128(t, 8);
  bool hit;
  if (bytesServe(pThresholds, 4))
    hit = chromaFilter<true>(p1, p0, q0, q1, lp);
  else
    hit = chromaFilter<false>(p1, p0, q0, q1, lp);
  if (!hit) return;
  const uint64_t rows = uint64_t(_mm_cvtsi128_si64(_mm_unpacklo_epi8(p0, q0)));
#pragma GCC unroll 4
  for (int r = 0; r < 4; ++r) store16(p + 1 + r * s, uint16_t(rows >> (16 * r)));
}

}  // namespace zorvc

// The exports hold the planar kernels: no call between frame and kernel.
ZORVC_DEBLOCK_EDGE_EXPORT(FilterDeblockingChroma_VerEdge_H264_8u_C1IR, zorvc::chromaVerEdge8)
ZORVC_DEBLOCK_EDGE_EXPORT(FilterDeblockingChroma_HorEdge_H264_8u_C1IR, zorvc::chromaHorEdge8)
