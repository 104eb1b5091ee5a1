// In-loop deblocking: eight lines at a time as 16-bit lanes, the third line
// of each four deciding for its segment.
#include "vc1/deblock.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include "core/arith.h"
#include "core/checks.h"
#include "vc1/vc1_util.h"
#include "zorvc/vc1.h"

namespace zorvc::vc1 {

namespace {

// Signed division by 2^k truncating toward zero, 16-bit lanes.
template <int K>
inline __m128i divTrunc(__m128i v) {
  const __m128i bias = _mm_srli_epi16(_mm_srai_epi16(v, 15), 16 - K);
  return _mm_srai_epi16(_mm_add_epi16(v, bias), K);
}

inline __m128i term(__m128i a, __m128i b, __m128i c, __m128i d) {
  // (2 (a - b) - 5 (c - d) + 4) >> 3
  const __m128i x = _mm_slli_epi16(_mm_sub_epi16(a, b), 1);
  const __m128i y = _mm_mullo_epi16(_mm_sub_epi16(c, d), _mm_set1_epi16(5));
  return _mm_srai_epi16(_mm_add_epi16(_mm_sub_epi16(x, y), _mm_set1_epi16(4)), 3);
}

// Filters 8 lines (lanes) in p[0..7] = P1..P8; lanes 0-3 and 4-7 are the two
// segments, stop bit 0 and 1 leave them alone. Changes p[3] and p[4].
void filter8(__m128i* p, int16_t pquant, uint32_t stop) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a0 = term(p[2], p[5], p[3], p[4]);
  const __m128i clip = divTrunc<1>(_mm_sub_epi16(p[3], p[4]));
  const __m128i a1 = term(p[0], p[3], p[1], p[2]);
  const __m128i a2 = term(p[4], p[7], p[5], p[6]);
  const __m128i absA0 = _mm_abs_epi16(a0);
  const __m128i a3 = _mm_min_epi16(_mm_abs_epi16(a1), _mm_abs_epi16(a2));
  __m128i q = _mm_andnot_si128(_mm_cmpeq_epi16(clip, zero), _mm_cmpgt_epi16(_mm_set1_epi16(pquant), absA0));
  q = _mm_and_si128(q, _mm_cmpgt_epi16(absA0, a3));
  // The third line of each segment decides for its segment.
  const __m128i third = _mm_shufflehi_epi16(_mm_shufflelo_epi16(q, 0xAA), 0xAA);
  const __m128i keep = _mm_set_epi64x((stop & 2) ? 0 : -1, (stop & 1) ? 0 : -1);
  q = _mm_and_si128(_mm_and_si128(q, third), keep);
  if (_mm_testz_si128(q, q)) return;
  const __m128i d = divTrunc<3>(_mm_mullo_epi16(_mm_sub_epi16(_mm_sign_epi16(a3, a0), a0), _mm_set1_epi16(5)));
  // delta: 0 unless d and clip share a sign (both non-zero); then the smaller in magnitude.
  const __m128i same = _mm_cmpgt_epi16(_mm_mullo_epi16(_mm_sign_epi16(_mm_set1_epi16(1), d),
                                                       _mm_sign_epi16(_mm_set1_epi16(1), clip)),
                                       zero);
  const __m128i useClip = _mm_cmpgt_epi16(_mm_abs_epi16(d), _mm_abs_epi16(clip));
  __m128i delta = _mm_blendv_epi8(d, clip, useClip);
  delta = _mm_and_si128(delta, _mm_and_si128(same, q));
  p[3] = _mm_sub_epi16(p[3], delta);
  p[4] = _mm_add_epi16(p[4], delta);
}

inline __m128i widen(const uint8_t* p) { return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))); }
inline void narrowStore(uint8_t* p, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
}

// Horizontal edge, 8 lines contiguous (nb 1) or every other byte (nb 2, the
// plane at byte offset `plane`).
template <int Nb>
void horEdge8(uint8_t* pSrcDst, int32_t pquant, int32_t step, uint32_t stop, int plane = 0) {
  if ((stop & 3) == 3) return;
  __m128i p[8];
  const __m128i evenMask = _mm_set1_epi16(0xFF);
  for (int i = 0; i < 8; ++i) {
    const uint8_t* row = pSrcDst + ptrdiff_t(i - 4) * step;
    if constexpr (Nb == 1) {
      p[i] = widen(row);
    } else {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
      p[i] = plane ? _mm_srli_epi16(v, 8) : _mm_and_si128(v, evenMask);
    }
  }
  const __m128i p4 = p[3], p5 = p[4];
  filter8(p, int16_t(pquant), stop);
  if constexpr (Nb == 1) {
    narrowStore(pSrcDst - step, p[3]);
    narrowStore(pSrcDst, p[4]);
  } else {
    // Only the filtered plane's bytes change.
    alignas(16) int16_t a[8], b[8], oa[8], ob[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(a), p[3]);
    _mm_store_si128(reinterpret_cast<__m128i*>(b), p[4]);
    _mm_store_si128(reinterpret_cast<__m128i*>(oa), p4);
    _mm_store_si128(reinterpret_cast<__m128i*>(ob), p5);
    for (int l = 0; l < 8; ++l) {
      if (a[l] != oa[l]) pSrcDst[-step + 2 * l + plane] = uint8_t(a[l]);
      if (b[l] != ob[l]) pSrcDst[2 * l + plane] = uint8_t(b[l]);
    }
  }
}

// Vertical edge, 8 rows: gathered into a transposed block, filtered, the two
// middle columns written back. Nb 2: the plane at byte offset `plane`.
template <int Nb>
void verEdge8(uint8_t* pSrcDst, int32_t pquant, int32_t step, uint32_t stop, int plane = 0) {
  if ((stop & 3) == 3) return;
  // Rows as 16-bit lanes of the eight samples around the edge, transposed
  // so that p[i] holds sample P(i+1) of every row; stopped rows stay 0.
  __m128i p[8];
  const __m128i evenMask = _mm_set1_epi16(0xFF);
  for (int r = 0; r < 8; ++r) {
    if (stop & (r < 4 ? 1u : 2u)) {
      p[r] = _mm_setzero_si128();
      continue;
    }
    const uint8_t* row = pSrcDst + ptrdiff_t(r) * step - 4 * Nb;
    if constexpr (Nb == 1) {
      p[r] = widen(row);
    } else {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
      p[r] = plane ? _mm_srli_epi16(v, 8) : _mm_and_si128(v, evenMask);
    }
  }
  transpose8x8Epi16(p);
  filter8(p, int16_t(pquant), stop);
  alignas(16) int16_t a[8], b[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(a), p[3]);
  _mm_store_si128(reinterpret_cast<__m128i*>(b), p[4]);
  for (int r = 0; r < 8; ++r) {
    if (stop & (r < 4 ? 1u : 2u)) continue;
    uint8_t* row = pSrcDst + ptrdiff_t(r) * step;
    row[-Nb + plane] = uint8_t(a[r]);
    row[plane] = uint8_t(b[r]);
  }
}

// Table of the 8-line vertical kernels by stop bits (bit 0 first segment).
template <uint32_t Stop>
void verEdgeMember(uint8_t* pSrcDst, int32_t pquant, int32_t step, int32_t) {
  verEdge8<1>(pSrcDst, pquant, step, Stop);
}
constexpr DeblockVerKernel DeblockVerEdgeTable_VC1[4] = {&verEdgeMember<0>, &verEdgeMember<1>, &verEdgeMember<2>,
                                                         &verEdgeMember<3>};

// Chroma flags: bit 1 stops lines 0-3, bit 2 lines 4-7.
inline uint32_t chromaStop(int32_t flags) { return (uint32_t(flags) >> 1) & 3; }

}  // namespace

bool lineQualifies(const int* p, int16_t pquant) {
  const int a0 = (2 * (p[2] - p[5]) - 5 * (p[3] - p[4]) + 4) >> 3;
  const int clip = (p[3] - p[4]) / 2;
  const int a1 = (2 * (p[0] - p[3]) - 5 * (p[1] - p[2]) + 4) >> 3;
  const int a2 = (2 * (p[4] - p[7]) - 5 * (p[5] - p[6]) + 4) >> 3;
  const int a3 = std::min(std::abs(a1), std::abs(a2));
  return clip != 0 && std::abs(a0) < pquant && a3 < std::abs(a0);
}

void filterLine(int* p) {
  const int a0 = (2 * (p[2] - p[5]) - 5 * (p[3] - p[4]) + 4) >> 3;
  const int clip = (p[3] - p[4]) / 2;
  const int a1 = (2 * (p[0] - p[3]) - 5 * (p[1] - p[2]) + 4) >> 3;
  const int a2 = (2 * (p[4] - p[7]) - 5 * (p[5] - p[6]) + 4) >> 3;
  const int a3 = std::min(std::abs(a1), std::abs(a2));
  const int sign = (a0 > 0) - (a0 < 0);
  const int d = 5 * (sign * a3 - a0) / 8;
  int delta = 0;
  if (d != 0 && clip != 0 && ((d > 0) == (clip > 0))) delta = std::abs(d) > std::abs(clip) ? clip : d;
  p[3] -= delta;
  p[4] += delta;
}

namespace ref {
void deblockLines(uint8_t* p, ptrdiff_t along, ptrdiff_t across, int lines, int32_t pquant, uint32_t stopBits) {
  const int16_t pq = wrap16(pquant);
  for (int seg = 0; seg < lines / 4; ++seg) {
    if (stopBits & (1u << seg)) continue;
    int v[4][8];
    for (int l = 0; l < 4; ++l)
      for (int i = 0; i < 8; ++i) v[l][i] = p[(seg * 4 + l) * along + (i - 4) * across];
    if (!lineQualifies(v[2], pq)) continue;
    for (int l = 0; l < 4; ++l) {
      if (!lineQualifies(v[l], pq)) continue;
      filterLine(v[l]);
      p[(seg * 4 + l) * along - across] = uint8_t(v[l][3]);
      p[(seg * 4 + l) * along] = uint8_t(v[l][4]);
    }
  }
}
}  // namespace ref

void ownzoriDeblockHorEdge16_VC1_8u_C1IR(uint8_t* pSrcDst, int32_t pquant, int32_t step, int32_t flags) {
  horEdge8<1>(pSrcDst, pquant, step, uint32_t(flags) & 3);
  horEdge8<1>(pSrcDst + 8, pquant, step, (uint32_t(flags) >> 2) & 3);
}
void ownzoriDeblockHorEdge8_VC1_8u_C1IR(uint8_t* pSrcDst, int32_t pquant, int32_t step, int32_t flags) {
  horEdge8<1>(pSrcDst, pquant, step, chromaStop(flags));
}
void ownzoriDeblockHorEdge8_VC1_8u_C2IR(uint8_t* pSrcDst, int32_t pquant, int32_t step, int32_t flagsU,
                                        int32_t flagsV) {
  horEdge8<2>(pSrcDst, pquant, step, chromaStop(flagsU), 0);
  horEdge8<2>(pSrcDst, pquant, step, chromaStop(flagsV), 1);
}
void ownzoriDeblockVerEdge8_VC1_8u_C2IR(uint8_t* pSrcDst, int32_t pquant, int32_t step, int32_t flagsU,
                                        int32_t flagsV) {
  verEdge8<2>(pSrcDst, pquant, step, chromaStop(flagsU), 0);
  verEdge8<2>(pSrcDst, pquant, step, chromaStop(flagsV), 1);
}

}  // namespace zorvc::vc1

using namespace zorvc;
using namespace zorvc::vc1;

ZorStatus zoriFilterDeblockingLuma_HorEdge_VC1_8u_C1IR(uint8_t* pSrcDst, int32_t pquant, int32_t step,
                                                       int32_t edgeFlags) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  ownzoriDeblockHorEdge16_VC1_8u_C1IR(pSrcDst, pquant, step, edgeFlags);
  return StatusOk;
}
ZorStatus zoriFilterDeblockingLuma_VerEdge_VC1_8u_C1IR(uint8_t* pSrcDst, int32_t pquant, int32_t step,
                                                       int32_t edgeFlags) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  const int i0 = edgeFlags & 3, i1 = (edgeFlags >> 2) & 3;
  DeblockVerEdgeTable_VC1[i0](pSrcDst, pquant, step, 16 * i0);
  DeblockVerEdgeTable_VC1[i1](pSrcDst + ptrdiff_t(8) * step, pquant, step, 16 * i1);
  return StatusOk;
}
ZorStatus zoriFilterDeblockingChroma_HorEdge_VC1_8u_C1IR(uint8_t* pSrcDst, int32_t pquant, int32_t step,
                                                         int32_t edgeFlags) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  ownzoriDeblockHorEdge8_VC1_8u_C1IR(pSrcDst, pquant, step, edgeFlags);
  return StatusOk;
}
ZorStatus zoriFilterDeblockingChroma_VerEdge_VC1_8u_C1IR(uint8_t* pSrcDst, int32_t pquant, int32_t step,
                                                         int32_t edgeFlags) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  const int i = (edgeFlags >> 1) & 3;
  DeblockVerEdgeTable_VC1[i](pSrcDst, pquant, step, 16 * i);
  return StatusOk;
}
ZorStatus zoriFilterDeblockingChroma_HorEdge_VC1_8u_C2IR(uint8_t* pSrcDst, int32_t pquant, int32_t step,
                                                         int32_t edgeFlagsU, int32_t edgeFlagsV) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  ownzoriDeblockHorEdge8_VC1_8u_C2IR(pSrcDst, pquant, step, edgeFlagsU, edgeFlagsV);
  return StatusOk;
}
ZorStatus zoriFilterDeblockingChroma_VerEdge_VC1_8u_C2IR(uint8_t* pSrcDst, int32_t pquant, int32_t step,
                                                         int32_t edgeFlagsU, int32_t edgeFlagsV) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  ownzoriDeblockVerEdge8_VC1_8u_C2IR(pSrcDst, pquant, step, edgeFlagsU, edgeFlagsV);
  return StatusOk;
}
