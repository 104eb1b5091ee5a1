// 8-bit luma edge kernels: horizontal edges filter whole 16-sample rows,
// vertical edges work on the transposed macroblock.
#include "core/checks.h"
#include "core/simd_transpose.h"
#include "h264/inter/deblock_kernels.h"
#include "h264/inter/deblock_simd.h"

namespace zorvc {
using namespace dbk;

namespace {

// bS / tc0 byte j of an edge spread over lanes 4j..4j+3.
ZORVC_DBK_INLINE __m128i spread4(uint32_t v) {
  return pick(_mm_cvtsi32_si128(int(v)), _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3));
}

ZORVC_DBK_INLINE LineParams edgeParams(uint32_t bs4, uint32_t tc4, uint8_t alpha, uint8_t beta) {
  const __m128i bs = spread4(bs4);
  return {_mm_set1_epi8(char(alpha)), _mm_set1_epi8(char(beta)), spread4(tc4), nonZero(bs), _mm_setzero_si128()};
}

// Transpose of 16 rows of 16 bytes: four rounds of interleaving row i with
// row i + 8 rotate the (row, column) bit string by four.
ZORVC_DBK_INLINE void transpose16(__m128i* v) {
#pragma GCC unroll 4
  for (int round = 0; round < 4; ++round) {
    __m128i t[16];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
      t[2 * i] = _mm_unpacklo_epi8(v[i], v[i + 8]);
      t[2 * i + 1] = _mm_unpackhi_epi8(v[i], v[i + 8]);
    }
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) v[i] = t[i];
  }
}

// 4x4 transpose of 32-bit lanes.
ZORVC_DBK_INLINE void transpose4x32(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
  const __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpacklo_epi32(c, d);
  const __m128i t2 = _mm_unpackhi_epi32(a, b), t3 = _mm_unpackhi_epi32(c, d);
  a = _mm_unpacklo_epi64(t0, t1);
  b = _mm_unpackhi_epi64(t0, t1);
  c = _mm_unpacklo_epi64(t2, t3);
  d = _mm_unpackhi_epi64(t2, t3);
}

// Byte transpose within each 4x4 block of a vector (self-inverse).
ZORVC_DBK_INLINE __m128i transpose4x4Bytes(__m128i v) {
  return pick(v, _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
}

// Columns x..x+3 of rows 4 From .. 4 To - 1 as four vectors (lane = row;
// the other lanes are 0, their rows not read).
template <int From = 0, int To = 4>
ZORVC_DBK_INLINE void loadColumns4(const uint8_t* p, ptrdiff_t step, __m128i* c) {
  __m128i g[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
  for (int j = From; j < To; ++j) {
    const uint8_t* r = p + ptrdiff_t(4 * j) * step;
    g[j] = transpose4x4Bytes(
        _mm_setr_epi32(int(load32(r)), int(load32(r + step)), int(load32(r + 2 * step)), int(load32(r + 3 * step))));
  }
  transpose4x32(g[0], g[1], g[2], g[3]);
  for (int j = 0; j < 4; ++j) c[j] = g[j];
}

template <int From = 0, int To = 4>
ZORVC_DBK_INLINE void storeColumns4(uint8_t* p, ptrdiff_t step, const __m128i* c) {
  __m128i g[4] = {c[0], c[1], c[2], c[3]};
  transpose4x32(g[0], g[1], g[2], g[3]);
  for (int j = From; j < To; ++j) {
    const __m128i v = transpose4x4Bytes(g[j]);
    uint8_t* r = p + ptrdiff_t(4 * j) * step;
    store32(r, uint32_t(_mm_cvtsi128_si32(v)));
    store32(r + step, uint32_t(_mm_extract_epi32(v, 1)));
    store32(r + 2 * step, uint32_t(_mm_extract_epi32(v, 2)));
    store32(r + 3 * step, uint32_t(_mm_extract_epi32(v, 3)));
  }
}

// One vertical edge before column 0 of Rows rows, columns -4..3 moved to
// lanes; only columns -3..2 are written back.
template <int Rows, bool MayStrong, bool Bytes, bool AllStrong = false>
ZORVC_DBK_INLINE void verEdgeColumns(uint8_t* p, ptrdiff_t s, const LineParams& lp) {
  constexpr int G = Rows / 4;
  __m128i c[8];
  loadColumns4<0, G>(p - 4, s, c);
  loadColumns4<0, G>(p, s, c + 4);
  LumaLines l = {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]};
  if (!lumaFilter<MayStrong, Bytes, AllStrong>(l, lp)) return;
  putBack(c, l);
  if (MayStrong) {
    storeColumns4<0, G>(p - 3, s, c + 1);
    storeColumns4<0, G>(p - 1, s, c + 3);
  } else {  // the normal filter changes columns -2..1 only
    storeColumns4<0, G>(p - 2, s, c + 2);
  }
}

// Left edge of 16 rows with the strong filter: rows read as 16 bytes from
// column -4; columns -4..3 and column 4 gathered into lanes (lane = row);
// columns -3..4 go back as 8 bytes a row, columns 3 and 4 with their own
// values. Rows 2i, 2i+1 interleaved are 8 words, one per column, so one
// 8x8 word transpose turns them into columns and back.
template <bool Bytes, bool AllStrong>
ZORVC_DBK_INLINE void leftEdgeStrong(uint8_t* p, ptrdiff_t s, const LineParams& lp) {
  __m128i r[16], c[8];
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) r[i] = load(p - 4 + i * s);
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) c[i] = _mm_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
  transpose8x8Epi16(c);
  LumaLines l = {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]};
  if (!lumaFilter<true, Bytes, AllStrong>(l, lp)) return;
  // Column 4: byte 8 of every row, the first word of each high interleave.
  __m128i e[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) e[i] = _mm_unpackhi_epi8(r[2 * i], r[2 * i + 1]);
  const __m128i f0 = _mm_unpacklo_epi32(_mm_unpacklo_epi16(e[0], e[1]), _mm_unpacklo_epi16(e[2], e[3]));
  const __m128i f1 = _mm_unpacklo_epi32(_mm_unpacklo_epi16(e[4], e[5]), _mm_unpacklo_epi16(e[6], e[7]));
  // Columns -3..4 (x[k] is column k - 3) as column pairs: rows 0-7, then 8-15.
  const __m128i x[8] = {l.p2, l.p1, l.p0, l.q0, l.q1, l.q2, l.q3, _mm_unpacklo_epi64(f0, f1)};
  __m128i w[8];
#pragma GCC unroll 4
  for (int m = 0; m < 4; ++m) {
    w[m] = _mm_unpacklo_epi8(x[2 * m], x[2 * m + 1]);
    w[4 + m] = _mm_unpackhi_epi8(x[2 * m], x[2 * m + 1]);
  }
  transpose8x8Epi16(w);  // w[k]: row k, then row k + 8
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    storeLo(p - 3 + k * s, w[k]);
    storeHi(p - 3 + (k + 8) * s, w[k]);
  }
}

// A top edge whose four bS are 4: every column strong-filtered; rows p2..q2
// go back whatever the lines gave (the strong path has no normal step).
ZORVC_DBK_INLINE LumaLines strongTopEdge(uint8_t* q, ptrdiff_t s, uint8_t alpha, uint8_t beta) {
  const LineParams lp = {_mm_set1_epi8(char(alpha)), _mm_set1_epi8(char(beta)), _mm_setzero_si128(), ones(), ones()};
  LumaLines l = {load(q - 4 * s), load(q - 3 * s), load(q - 2 * s), load(q - s),
                 load(q),         load(q + s),     load(q + 2 * s), load(q + 3 * s)};
  lumaFilter<true, true, true>(l, lp);
  store(q - 3 * s, l.p2);
  store(q - 2 * s, l.p1);
  store(q - s, l.p0);
  store(q, l.q0);
  store(q + s, l.q1);
  store(q + 2 * s, l.q2);
  return l;
}

template <bool Bytes>
void lumaHor(uint8_t* pSrcDst, ptrdiff_t s, const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds,
             const uint8_t* pBS) {
  // Rows q1, q2 of a filtered edge are rows p2, p1 of the next: kept in
  // registers while `held`.
  __m128i r1 = _mm_setzero_si128(), r2 = _mm_setzero_si128();
  bool held = false;
  const uint32_t bs0 = load32(pBS);
  if (bs0 != 0) {
    uint8_t* q = pSrcDst;
    // Top edge: the strong filter on all 16 columns only when all four bS are 4.
    LumaLines l;
    if (bs0 == 0x04040404u) {
      l = strongTopEdge(q, s, pAlpha[0], pBeta[0]);
    } else {
      const LineParams lp = edgeParams(bs0, load32(pThresholds), pAlpha[0], pBeta[0]);
      l = {_mm_setzero_si128(), load(q - 3 * s), load(q - 2 * s),    load(q - s), load(q),
           load(q + s),         load(q + 2 * s), _mm_setzero_si128()};
      if (lumaFilter<false, Bytes>(l, lp)) {
        store(q - 2 * s, l.p1);
        store(q - s, l.p0);
        store(q, l.q0);
        store(q + s, l.q1);
      }
    }
    r1 = l.q1;
    r2 = l.q2;
    held = true;
  }
  uint64_t inner;
  std::memcpy(&inner, pBS + 8, 8);
  if ((inner | load32(pBS + 4)) == 0) return;
  const __m128i alpha = _mm_set1_epi8(char(pAlpha[1])), beta = _mm_set1_epi8(char(pBeta[1]));
  for (int k = 1; k < 4; ++k) {
    const uint32_t bs4 = load32(pBS + 4 * k);
    if (bs4 == 0) {
      held = false;
      continue;
    }
    uint8_t* q = pSrcDst + 4 * k * s;
    if (!held) {
      r1 = load(q - 3 * s);
      r2 = load(q - 2 * s);
    }
    LumaLines l = {r1, r1, r2, load(q - s), load(q), load(q + s), load(q + 2 * s), r1};
    const LineParams lp = {alpha, beta, spread4(load32(pThresholds + 4 * k)), nonZero(spread4(bs4)),
                           _mm_setzero_si128()};
    if (lumaFilter<false, Bytes>(l, lp)) {
      store(q - 2 * s, l.p1);
      store(q - s, l.p0);
      store(q, l.q0);
      store(q + s, l.q1);
    }
    r1 = l.q1;
    r2 = l.q2;
    held = true;
  }
}

// All four edges. Left: bit 0 (1) set when rows 0..7 (8..15) of the left
// edge have a bS that is not 0; the rows of a half passed over read and write
// nothing left of column 0, where the left neighbour may not exist. Taken
// for a strong half of the left edge; apart, so that the usual paths do not
// pay its stack frame.
template <bool Bytes, int Left>
__attribute__((noinline)) void lumaVerEdges(uint8_t* pSrcDst, ptrdiff_t s, const uint8_t* pAlpha,
                                            const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS) {
  constexpr bool top0 = (Left & 1) != 0, bottom0 = (Left & 2) != 0;
  constexpr int from = top0 ? 0 : 2, to = bottom0 ? 4 : 2;
  // col[0..3]: columns -4..-1; col[4 + x]: column x (lane = row).
  __m128i col[20];
  if constexpr (Left != 0)
    loadColumns4<from, to>(pSrcDst - 4, s, col);
  else
    col[0] = col[1] = col[2] = col[3] = _mm_setzero_si128();
#pragma GCC unroll 16
  for (int r = 0; r < 16; ++r) col[4 + r] = load(pSrcDst + r * s);
  transpose16(col + 4);
  bool changed = false, strongLeft = false;
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    const uint32_t bs4 = load32(pBS + 4 * k);
    if (bs4 == 0) continue;
    LineParams lp = edgeParams(bs4, load32(pThresholds + 4 * k), pAlpha[k ? 1 : 0], pBeta[k ? 1 : 0]);
    __m128i* c = col + 4 * k;
    LumaLines l = {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]};
    bool hit;
    if (k == 0) {
      // Left edge: the strong filter on each half of 8 rows whose two bS are 4.
      const bool top = (bs4 & 0xFFFFu) == 0x0404u, bottom = (bs4 >> 16) == 0x0404u;
      lp.strong = _mm_set_epi64x(bottom ? -1 : 0, top ? -1 : 0);
      hit = (top || bottom) ? lumaFilter<true, Bytes>(l, lp) : lumaFilter<false, Bytes>(l, lp);
      strongLeft = hit && (top || bottom);
    } else {
      hit = lumaFilter<false, Bytes>(l, lp);
    }
    if (!hit) continue;
    changed = true;
    putBack(c, l);
  }
  if (!changed) return;
  // Rows go back as columns -2..13, the most that can change but column -3,
  // which only the strong filter changes (stored with columns -2..0 again;
  // a strong half is never one passed over).
  if constexpr (Left != 0)
    if (strongLeft) storeColumns4<from, to>(pSrcDst - 3, s, col + 1);
  transpose16(col + 2);
  if constexpr (Left == 3) {
#pragma GCC unroll 16
    for (int r = 0; r < 16; ++r) store(pSrcDst - 2 + r * s, col[2 + r]);
  } else {
#pragma GCC unroll 16
    for (int r = 0; r < 16; ++r) {
      uint8_t* row = pSrcDst + r * s;
      if ((r < 8 && top0) || (r >= 8 && bottom0)) {
        store(row - 2, col[2 + r]);
      } else {  // columns 0..7 and 6..13
        storeLo(row, _mm_srli_si128(col[2 + r], 2));
        storeHi(row + 6, col[2 + r]);
      }
    }
  }
}

// Dword j of v in all four (j known when inlined; the shuffle takes an
// immediate).
ZORVC_DBK_INLINE __m128i dwordOf(__m128i v, int j) {
  switch (j) {
    case 0:
      return _mm_shuffle_epi32(v, 0x00);
    case 1:
      return _mm_shuffle_epi32(v, 0x55);
    case 2:
      return _mm_shuffle_epi32(v, 0xAA);
    default:
      return _mm_shuffle_epi32(v, 0xFF);
  }
}

// Vertical edges with the normal filter on every line, four rows at a time:
// lane 4r + k holds row r's line across edge k, so the four edges are
// filtered side by side. Edge k's p2 is edge k-1's filtered q1, which
// depends on unfiltered samples only (the normal filter changes neither the
// p1, p0 nor q2 that decide it); every other input of an edge is
// unfiltered. Rows go back as columns -2..13. Left: bit 0 (1) set when
// rows 0..7 (8..15) have edge 0 on; the rows of a half passed over read and
// write nothing left of column 0 (their edge-0 lanes have bS 0 and change
// nothing).
template <bool Bytes, int Left>
ZORVC_DBK_INLINE void lumaVerNormal(uint8_t* p, ptrdiff_t s, const uint8_t* pAlpha, const uint8_t* pBeta,
                                    const uint8_t* pThresholds, const uint8_t* pBS) {
  // Byte 4i + j to 4j + i: dword j of bS / tc0 is segment j of edges 0..3.
  const __m128i t4 = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  const __m128i onT = nonZero(pick(load(pBS), t4)), thrT = pick(load(pThresholds), t4);
  // Edge 0 takes alpha / beta 0, the internal edges 1.
  const __m128i first = _mm_setr_epi8(0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1);
  uint16_t a2, b2;
  std::memcpy(&a2, pAlpha, 2);
  std::memcpy(&b2, pBeta, 2);
  const __m128i alpha = pick(_mm_cvtsi32_si128(a2), first), beta = pick(_mm_cvtsi32_si128(b2), first);
  // Lanes of edges 1..3, whose p2 is the previous edge's q1.
  const __m128i inner = _mm_setr_epi8(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
  // Row bytes to dwords of one sample each: p0, p1, p2 of edges 0..3 from
  // columns -4..11, q0, q1, q2 from columns 0..15.
  // From column 0 (edge 0 passed over): edges 1..3 alone.
  const __m128i toP = _mm_setr_epi8(3, 7, 11, 15, 2, 6, 10, 14, 1, 5, 9, 13, 0, 4, 8, 12);
  const __m128i toPFrom0 = _mm_setr_epi8(-1, 3, 7, 11, -1, 2, 6, 10, -1, 1, 5, 9, -1, 0, 4, 8);
#pragma GCC unroll 4
  for (int j = 0; j < 4; ++j) {
    const bool edge0 = ((Left >> (j >> 1)) & 1) != 0;
    uint8_t* q = p + 4 * j * s;
    __m128i a[4], b[4];
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r) {
      a[r] = edge0 ? pick(load(q - 4 + r * s), toP) : pick(load(q + r * s), toPFrom0);
      b[r] = pick(load(q + r * s), t4);
    }
    const __m128i a01 = _mm_unpacklo_epi32(a[0], a[1]), a23 = _mm_unpacklo_epi32(a[2], a[3]);
    const __m128i b01 = _mm_unpacklo_epi32(b[0], b[1]), b23 = _mm_unpacklo_epi32(b[2], b[3]);
    const __m128i p0 = _mm_unpacklo_epi64(a01, a23), p1 = _mm_unpackhi_epi64(a01, a23);
    const __m128i q0 = _mm_unpacklo_epi64(b01, b23), q1 = _mm_unpackhi_epi64(b01, b23);
    const __m128i p2 = _mm_unpacklo_epi64(_mm_unpackhi_epi32(a[0], a[1]), _mm_unpackhi_epi32(a[2], a[3]));
    const __m128i q2 = _mm_unpacklo_epi64(_mm_unpackhi_epi32(b[0], b[1]), _mm_unpackhi_epi32(b[2], b[3]));
    const __m128i tc0 = dwordOf(thrT, j);
    const LineParams lp = {alpha, beta, tc0, dwordOf(onT, j), _mm_setzero_si128()};
    const __m128i fail = failing(p1, p0, q0, q1, lp);
    const __m128i tcOn = _mm_andnot_si128(fail, tc0);
    const __m128i av = _mm_avg_epu8(p0, q0);
    const __m128i aqNot = notBelow(absDiff(q2, q0), beta);
    const __m128i tq = _mm_andnot_si128(aqNot, tcOn);
    const __m128i nq1 = _mm_min_epu8(_mm_max_epu8(floorAvg(q2, av), _mm_subs_epu8(q1, tq)), _mm_adds_epu8(q1, tq));
    // p2 after the previous edge: its q1, one lane to the left.
    const __m128i p2f = _mm_blendv_epi8(p2, _mm_slli_si128(nq1, 1), inner);
    const __m128i apNot = notBelow(absDiff(p2f, p0), beta);
    const __m128i tp = _mm_andnot_si128(apNot, tcOn);
    const __m128i np1 = _mm_min_epu8(_mm_max_epu8(floorAvg(p2f, av), _mm_subs_epu8(p1, tp)), _mm_adds_epu8(p1, tp));
    // tc0 + ap + aq, saturating as in lumaFilter.
    const __m128i tc =
        _mm_andnot_si128(fail, _mm_add_epi8(_mm_add_epi8(_mm_adds_epu8(tc0, _mm_set1_epi8(2)), apNot), aqNot));
    __m128i np0, nq0;
    normalStep<Bytes>(p1, p0, q0, q1, tc, np0, nq0);
    // Rows: bytes p1, p0, q0, q1 of edges 0..3 = columns -2..13.
    const __m128i lo = _mm_unpacklo_epi8(np1, np0), hi = _mm_unpackhi_epi8(np1, np0);
    const __m128i qlo = _mm_unpacklo_epi8(nq0, nq1), qhi = _mm_unpackhi_epi8(nq0, nq1);
    const __m128i rows[4] = {_mm_unpacklo_epi16(lo, qlo), _mm_unpackhi_epi16(lo, qlo), _mm_unpacklo_epi16(hi, qhi),
                             _mm_unpackhi_epi16(hi, qhi)};
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r) {
      if (edge0) {
        store(q - 2 + r * s, rows[r]);
      } else {  // columns 0..7 and 6..13
        storeLo(q + r * s, _mm_srli_si128(rows[r], 2));
        storeHi(q + 6 + r * s, rows[r]);
      }
    }
  }
}

// The left edge with both halves on.
template <bool Bytes>
void lumaVer(uint8_t* pSrcDst, ptrdiff_t s, const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds,
             const uint8_t* pBS) {
  uint64_t inner;
  std::memcpy(&inner, pBS + 8, 8);
  if ((inner | load32(pBS + 4)) == 0) {
    // Only the left edge: its 8 columns alone are transposed.
    const uint32_t bs4 = load32(pBS);
    LineParams lp = edgeParams(bs4, load32(pThresholds), pAlpha[0], pBeta[0]);
    const bool top = (bs4 & 0xFFFFu) == 0x0404u, bottom = (bs4 >> 16) == 0x0404u;
    lp.strong = _mm_set_epi64x(bottom ? -1 : 0, top ? -1 : 0);
    if (top && bottom)
      leftEdgeStrong<Bytes, true>(pSrcDst, s, lp);
    else if (top || bottom)
      leftEdgeStrong<Bytes, false>(pSrcDst, s, lp);
    else
      verEdgeColumns<16, false, Bytes>(pSrcDst, s, lp);
    return;
  }
  const uint32_t bs0 = load32(pBS);
  if ((bs0 & 0xFFFFu) == 0x0404u || (bs0 >> 16) == 0x0404u)
    lumaVerEdges<Bytes, 3>(pSrcDst, s, pAlpha, pBeta, pThresholds, pBS);
  else
    lumaVerNormal<Bytes, 3>(pSrcDst, s, pAlpha, pBeta, pThresholds, pBS);
}

// A half of the left edge passed over (`left` 0, 1 or 2, as above); apart from
// the path with both halves on, which it would slow.
template <bool Bytes>
__attribute__((noinline)) void lumaVerPassed(uint8_t* pSrcDst, ptrdiff_t s, const uint8_t* pAlpha, const uint8_t* pBeta,
                                             const uint8_t* pThresholds, const uint8_t* pBS, int left) {
  uint64_t inner;
  std::memcpy(&inner, pBS + 8, 8);
  if ((inner | load32(pBS + 4)) == 0) {
    // Only one half of the left edge: its 8 rows alone.
    const int h = left >> 1;
    const uint32_t bs2 = load32(pBS) >> (16 * h);
    LineParams lp = edgeParams(bs2, load32(pThresholds) >> (16 * h), pAlpha[0], pBeta[0]);
    uint8_t* p = pSrcDst + 8 * h * s;
    if (bs2 == 0x0404u) {
      lp.strong = _mm_set_epi64x(0, -1);
      verEdgeColumns<8, true, Bytes>(p, s, lp);
    } else {
      verEdgeColumns<8, false, Bytes>(p, s, lp);
    }
    return;
  }
  // The half on (if any) strong: the transposed form.
  const uint32_t bs0 = load32(pBS);
  const bool strong = (bs0 & 0xFFFFu) == 0x0404u || (bs0 >> 16) == 0x0404u;
  if (left == 2)
    strong ? lumaVerEdges<Bytes, 2>(pSrcDst, s, pAlpha, pBeta, pThresholds, pBS)
           : lumaVerNormal<Bytes, 2>(pSrcDst, s, pAlpha, pBeta, pThresholds, pBS);
  else if (left == 1)
    strong ? lumaVerEdges<Bytes, 1>(pSrcDst, s, pAlpha, pBeta, pThresholds, pBS)
           : lumaVerNormal<Bytes, 1>(pSrcDst, s, pAlpha, pBeta, pThresholds, pBS);
  else
    lumaVerNormal<Bytes, 0>(pSrcDst, s, pAlpha, pBeta, pThresholds, pBS);
}

// Every horizontal edge set but a lone strong top edge; apart, so that the
// lone edge pays none of its register saves.
__attribute__((noinline)) ZorStatus lumaHorEdges(uint8_t* pSrcDst, int32_t step, const uint8_t* pAlpha,
                                                 const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS) {
  // Edges whose bS are all 0 read nothing (lumaHor tests them first).
  if (bytesServe(pThresholds, 16))
    lumaHor<true>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
  else
    lumaHor<false>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
  return StatusOk;
}

}  // namespace

namespace {

// Every vertical edge set but a lone strong left edge; apart, so that the
// lone edge pays none of its register saves.
__attribute__((noinline)) ZorStatus lumaVerAny(uint8_t* pSrcDst, int32_t step, const uint8_t* pAlpha,
                                               const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS) {
  uint64_t bsLo, bsHi;
  std::memcpy(&bsLo, pBS, 8);
  std::memcpy(&bsHi, pBS + 8, 8);
  if ((bsLo | bsHi) == 0) return StatusOk;
  // A half of the left edge with bS 0 reads nothing left of column 0.
  if ((bsLo & 0xFFFFu) == 0 || (bsLo & 0xFFFF0000u) == 0) {
    const int left = (bsLo & 0xFFFFu) != 0 ? 1 : ((bsLo & 0xFFFF0000u) != 0 ? 2 : 0);
    if (bytesServe(pThresholds, 16))
      lumaVerPassed<true>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS, left);
    else
      lumaVerPassed<false>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS, left);
    return StatusOk;
  }
  if (bytesServe(pThresholds, 16))
    lumaVer<true>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
  else
    lumaVer<false>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
  return StatusOk;
}

ZORVC_DBK_INLINE void strongTop(uint8_t* p, ptrdiff_t s, uint8_t alpha, uint8_t beta) {
  strongTopEdge(p, s, alpha, beta);
}

ZORVC_DBK_INLINE void strongLeft(uint8_t* p, ptrdiff_t s, uint8_t alpha, uint8_t beta) {
  const LineParams lp = {_mm_set1_epi8(char(alpha)), _mm_set1_epi8(char(beta)), _mm_setzero_si128(), ones(), ones()};
  leftEdgeStrong<true, true>(p, s, lp);
}

using EdgeKernel8 = ZorStatus (*)(uint8_t*, int32_t, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*);

// Only a strong macroblock edge (its four bS 4, the internal edges 0)
// inline: the strong filter reads no threshold; every other shape apart, by
// a tail call (the inline edge's register saves stay on its own path).
template <void (*Strong)(uint8_t*, ptrdiff_t, uint8_t, uint8_t), EdgeKernel8 Any>
ZORVC_DBK_INLINE ZorStatus strongAloneOr8(uint8_t* pSrcDst, int32_t step, const uint8_t* pAlpha,
                                          const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS) {
  uint64_t inner;
  std::memcpy(&inner, pBS + 8, 8);
  if (load32(pBS) != 0x04040404u || (inner | load32(pBS + 4)) != 0)
    return Any(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
  Strong(pSrcDst, step, pAlpha[0], pBeta[0]);
  return StatusOk;
}

ZORVC_DBK_INLINE ZorStatus lumaHorEdge8(uint8_t* pSrcDst, int32_t step, const uint8_t* pAlpha, const uint8_t* pBeta,
                                        const uint8_t* pThresholds, const uint8_t* pBS) {
  return strongAloneOr8<strongTop, lumaHorEdges>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
}

ZORVC_DBK_INLINE ZorStatus lumaVerEdge8(uint8_t* pSrcDst, int32_t step, const uint8_t* pAlpha, const uint8_t* pBeta,
                                        const uint8_t* pThresholds, const uint8_t* pBS) {
  return strongAloneOr8<strongLeft, lumaVerAny>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
}

}  // namespace

ZORVC_DEBLOCK_EDGE_KERNEL_AS(ownzoriFilterDeblockingLumaHorEdge_H264_8u_C1IR, lumaHorEdge8)

ZORVC_DEBLOCK_EDGE_KERNEL_AS(ownzoriFilterDeblockingLumaVerEdge_H264_8u_C1IR, lumaVerEdge8)

void ownzoriFilterDeblockingLumaVerEdgeMBAFF_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t alpha, uint32_t beta,
                                                          const uint8_t* pThresholds, const uint8_t* pBS) {
  // Rows 2j and 2j+1 share bS and tc0 j; every row with bS 4 is strong.
  const __m128i pairs = _mm_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i bs = pick(_mm_cvtsi32_si128(int(load32(pBS))), pairs);
  const __m128i on = nonZero(bs);
  const LineParams lp = {_mm_set1_epi8(char(alpha)), _mm_set1_epi8(char(beta)),
                         pick(_mm_cvtsi32_si128(int(load32(pThresholds))), pairs), on, _mm_and_si128(isFour(bs), on)};
  const bool strong = _mm_movemask_epi8(lp.strong) != 0, bytes = bytesServe(pThresholds, 4);
  if (strong)
    bytes ? verEdgeColumns<8, true, true>(pSrcDst, step, lp) : verEdgeColumns<8, true, false>(pSrcDst, step, lp);
  else
    bytes ? verEdgeColumns<8, false, true>(pSrcDst, step, lp) : verEdgeColumns<8, false, false>(pSrcDst, step, lp);
}

}  // namespace zorvc

// The exports hold the kernels: the lone strong edge runs without a call,
// the other shapes by a tail call.
#define ZORVC_DEBLOCK_LUMA_EXPORT(name, kernel)                                                                     \
  extern "C" ZORVC_API ZorStatus zori##name(uint8_t* pSrcDst, int32_t step, const uint8_t* pAlpha,                  \
                                            const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS) { \
    ZORVC_TRY(::zorvc::checkNotNull(pSrcDst, pAlpha, pBeta, pThresholds, pBS));                                     \
    return kernel(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);                                                  \
  }
ZORVC_DEBLOCK_LUMA_EXPORT(FilterDeblockingLuma_VerEdge_H264_8u_C1IR, zorvc::lumaVerEdge8)
ZORVC_DEBLOCK_LUMA_EXPORT(FilterDeblockingLuma_HorEdge_H264_8u_C1IR, zorvc::lumaHorEdge8)
#undef ZORVC_DEBLOCK_LUMA_EXPORT
