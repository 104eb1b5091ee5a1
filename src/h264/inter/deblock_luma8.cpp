// 8-bit luma edge kernels: horizontal edges filter whole 16-sample rows,
// vertical edges work on the transposed macroblock.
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
  return {_mm_set1_epi8(char(alpha)), _mm_set1_epi8(char(beta)), spread4(tc4), nonZero(bs),
          _mm_setzero_si128()};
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

// Columns x..x+3 of 16 rows as four vectors (lane = row).
ZORVC_DBK_INLINE void loadColumns4(const uint8_t* p, ptrdiff_t step, __m128i* c) {
  __m128i g[4];
  for (int j = 0; j < 4; ++j) {
    const uint8_t* r = p + ptrdiff_t(4 * j) * step;
    g[j] = transpose4x4Bytes(_mm_setr_epi32(int(load32(r)), int(load32(r + step)), int(load32(r + 2 * step)),
                                            int(load32(r + 3 * step))));
  }
  transpose4x32(g[0], g[1], g[2], g[3]);
  for (int j = 0; j < 4; ++j) c[j] = g[j];
}

ZORVC_DBK_INLINE void storeColumns4(uint8_t* p, ptrdiff_t step, const __m128i* c) {
  __m128i g[4] = {c[0], c[1], c[2], c[3]};
  transpose4x32(g[0], g[1], g[2], g[3]);
  for (int j = 0; j < 4; ++j) {
    const __m128i v = transpose4x4Bytes(g[j]);
    uint8_t* r = p + ptrdiff_t(4 * j) * step;
    store32(r, uint32_t(_mm_cvtsi128_si32(v)));
    store32(r + step, uint32_t(_mm_extract_epi32(v, 1)));
    store32(r + 2 * step, uint32_t(_mm_extract_epi32(v, 2)));
    store32(r + 3 * step, uint32_t(_mm_extract_epi32(v, 3)));
  }
}

template <bool Bytes>
void lumaHor(uint8_t* pSrcDst, ptrdiff_t s, const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds,
             const uint8_t* pBS) {
  // Rows p2..q2 of edge k+1 start at row q1 of edge k: they stay in registers.
  __m128i r1 = load(pSrcDst + s), r2 = load(pSrcDst + 2 * s);
  {
    const uint32_t bs4 = load32(pBS);
    uint8_t* q = pSrcDst;
    if (bs4 != 0) {
      LineParams lp = edgeParams(bs4, load32(pThresholds), pAlpha[0], pBeta[0]);
      LumaLines l = {_mm_setzero_si128(), load(q - 3 * s), load(q - 2 * s), load(q - s), load(q), r1, r2,
                     _mm_setzero_si128()};
      // Top edge: the strong filter on all 16 columns only when all four bS are 4.
      bool hit;
      if (bs4 == 0x04040404u) {
        l.p3 = load(q - 4 * s);
        l.q3 = load(q + 3 * s);
        lp.strong = ones();
        hit = lumaFilter<true, Bytes>(l, lp);
        if (hit) {
          store(q - 3 * s, l.p2);
          store(q + 2 * s, l.q2);
        }
      } else {
        hit = lumaFilter<false, Bytes>(l, lp);
      }
      if (hit) {
        store(q - 2 * s, l.p1);
        store(q - s, l.p0);
        store(q, l.q0);
        store(q + s, l.q1);
        r1 = l.q1;
        r2 = l.q2;
      }
    }
  }
  const __m128i alpha = _mm_set1_epi8(char(pAlpha[1])), beta = _mm_set1_epi8(char(pBeta[1]));
  for (int k = 1; k < 4; ++k) {
    uint8_t* q = pSrcDst + 4 * k * s;
    const __m128i r3 = load(q - s);
    const uint32_t bs4 = load32(pBS + 4 * k);
    LumaLines l = {r1, r1, r2, r3, load(q), load(q + s), load(q + 2 * s), r1};
    r1 = l.q1;
    r2 = l.q2;
    if (bs4 == 0) continue;
    const LineParams lp = {alpha, beta, spread4(load32(pThresholds + 4 * k)), nonZero(spread4(bs4)),
                           _mm_setzero_si128()};
    if (!lumaFilter<false, Bytes>(l, lp)) continue;
    store(q - 2 * s, l.p1);
    store(q - s, l.p0);
    store(q, l.q0);
    store(q + s, l.q1);
    r1 = l.q1;
  }
}

template <bool Bytes>
void lumaVer(uint8_t* pSrcDst, ptrdiff_t s, const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds,
             const uint8_t* pBS) {
  // col[0..3]: columns -4..-1; col[4 + x]: column x (lane = row).
  __m128i col[20];
  loadColumns4(pSrcDst - 4, s, col);
#pragma GCC unroll 16
  for (int r = 0; r < 16; ++r) col[4 + r] = load(pSrcDst + r * s);
  transpose16(col + 4);
  bool changed = false, changedLeft = false;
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
      changedLeft = hit;
    } else {
      hit = lumaFilter<false, Bytes>(l, lp);
    }
    if (!hit) continue;
    changed = true;
    c[1] = l.p2;
    c[2] = l.p1;
    c[3] = l.p0;
    c[4] = l.q0;
    c[5] = l.q1;
    c[6] = l.q2;
  }
  if (!changed) return;
  // Columns -3..0 are stored as one group so that column -4 is never written.
  if (changedLeft) storeColumns4(pSrcDst - 3, s, col + 1);
  transpose16(col + 4);
#pragma GCC unroll 16
  for (int r = 0; r < 16; ++r) store(pSrcDst + r * s, col[4 + r]);
}

}  // namespace

void ownzoriFilterDeblockingLumaHorEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, const uint8_t* pAlpha,
                                                     const uint8_t* pBeta, const uint8_t* pThresholds,
                                                     const uint8_t* pBS) {
  uint64_t bsLo, bsHi;
  std::memcpy(&bsLo, pBS, 8);
  std::memcpy(&bsHi, pBS + 8, 8);
  if ((bsLo | bsHi) == 0) return;
  if (bytesServe(pThresholds, 16))
    lumaHor<true>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
  else
    lumaHor<false>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
}

void ownzoriFilterDeblockingLumaVerEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, const uint8_t* pAlpha,
                                                     const uint8_t* pBeta, const uint8_t* pThresholds,
                                                     const uint8_t* pBS) {
  uint64_t bsLo, bsHi;
  std::memcpy(&bsLo, pBS, 8);
  std::memcpy(&bsHi, pBS + 8, 8);
  if ((bsLo | bsHi) == 0) return;
  if (bytesServe(pThresholds, 16))
    lumaVer<true>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
  else
    lumaVer<false>(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);
}

void ownzoriFilterDeblockingLumaVerEdgeMBAFF_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t alpha,
                                                          uint32_t beta, const uint8_t* pThresholds,
                                                          const uint8_t* pBS) {
  ref::lumaVerEdgeMBAFF8u(pSrcDst, step, alpha, beta, pThresholds, pBS);
}

}  // namespace zorvc
