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

#define ZORVC_VC1_INLINE inline __attribute__((always_inline))

// Eight lines in 16-bit lanes, each lane holding two neighbouring samples of
// its line as bytes (the first in the low byte): P1|P2, P3|P4, P5|P6, P7|P8.
struct Pairs {
  __m128i x12, x34, x56, x78;
};

// (2 (a - b) - 5 (c - d) + 4) >> 3 of each line as 2a - 5c + 5d - 2b from two
// byte pairs: u = a|c with the weights (2, -5), v = d|b with (5, -2).
ZORVC_VC1_INLINE __m128i term(__m128i u, __m128i v) {
  const __m128i w25 = _mm_set1_epi16(int16_t(0xFB02)), w52 = _mm_set1_epi16(int16_t(0xFE05));
  return _mm_srai_epi16(
      _mm_add_epi16(_mm_add_epi16(_mm_maddubs_epi16(u, w25), _mm_maddubs_epi16(v, w52)), _mm_set1_epi16(4)), 3);
}

// Filters 8 lines whose `keep` lanes are not stopped; lanes 0-3 and 4-7 are
// two segments, decided by their third lines. New P4 and P5 as 16-bit lanes;
// with Exit, false (and nothing else done) when no line changes; without,
// no branch on the samples. With a0 != 0 and a3 < |a0|, d is
// -sign(a0) (5 (|a0| - a3) >> 3), so delta is sign(clip) min(|d|, |clip|)
// where clip and a0 differ in sign, else 0.
template <bool Exit>
ZORVC_VC1_INLINE bool filterLines(const Pairs& l, __m128i pq, __m128i keep, __m128i& p4, __m128i& p5) {
  const __m128i a0 = term(l.x34, l.x56);
  const __m128i a3 = _mm_min_epi16(_mm_abs_epi16(term(l.x12, l.x34)), _mm_abs_epi16(term(l.x56, l.x78)));
  p4 = _mm_srli_epi16(l.x34, 8);
  p5 = _mm_and_si128(l.x56, _mm_set1_epi16(0xFF));
  const __m128i diff = _mm_sub_epi16(p4, p5);
  const __m128i absClip = _mm_srli_epi16(_mm_abs_epi16(diff), 1), absA0 = _mm_abs_epi16(a0);
  __m128i q = _mm_andnot_si128(_mm_cmpeq_epi16(absClip, _mm_setzero_si128()), _mm_cmpgt_epi16(pq, absA0));
  q = _mm_and_si128(q, _mm_cmpgt_epi16(absA0, a3));
  const __m128i third = _mm_shufflehi_epi16(_mm_shufflelo_epi16(q, 0xAA), 0xAA);
  q = _mm_and_si128(_mm_and_si128(q, third), _mm_and_si128(keep, _mm_srai_epi16(_mm_xor_si128(diff, a0), 15)));
  if (Exit && _mm_testz_si128(q, q)) return false;
  const __m128i dm = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(absA0, a3), _mm_set1_epi16(5)), 3);
  const __m128i delta = _mm_sign_epi16(_mm_and_si128(_mm_min_epi16(dm, absClip), q), diff);
  p4 = _mm_sub_epi16(p4, delta);
  p5 = _mm_add_epi16(p5, delta);
  return true;
}

// Byte pairs of 8 lines from the low (Hi false) or high halves of the
// sample vectors c[0..7] (P1..P8, one byte lane per line).
template <bool Hi>
ZORVC_VC1_INLINE Pairs pairsOf(const __m128i* c) {
  auto mix = [](__m128i a, __m128i b) { return Hi ? _mm_unpackhi_epi8(a, b) : _mm_unpacklo_epi8(a, b); };
  return {mix(c[0], c[1]), mix(c[2], c[3]), mix(c[4], c[5]), mix(c[6], c[7])};
}

// Lanes of the segments that are not stopped (bit k stops lanes 4k..4k+3).
ZORVC_VC1_INLINE __m128i keepOf(uint32_t stop) { return _mm_set_epi64x((stop & 2) ? 0 : -1, (stop & 1) ? 0 : -1); }

// Horizontal edge of Lines (8 or 16) columns: rows -4..3 are the sample
// vectors. Stop bits per segment of four columns.
template <int Lines>
ZORVC_VC1_INLINE void horEdge(uint8_t* p, int32_t pquant, ptrdiff_t step, uint32_t stop) {
  __m128i c[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) c[i] = loadBytes<Lines>(p + (i - 4) * step);
  const __m128i pq = _mm_set1_epi16(int16_t(pquant));
  __m128i p4lo, p5lo, p4hi = _mm_setzero_si128(), p5hi = _mm_setzero_si128();
  filterLines<false>(pairsOf<false>(c), pq, keepOf(stop), p4lo, p5lo);
  if constexpr (Lines == 16) filterLines<false>(pairsOf<true>(c), pq, keepOf(stop >> 2), p4hi, p5hi);
  const __m128i n4 = _mm_packus_epi16(p4lo, p4hi), n5 = _mm_packus_epi16(p5lo, p5hi);
  storeBytes<Lines>(p - step, n4);
  storeBytes<Lines>(p, n5);
}

// New P4 | P5 byte pairs of 8 rows back to columns -1 and 0.
ZORVC_VC1_INLINE void storePairs(uint8_t* p, ptrdiff_t step, __m128i p4, __m128i p5, uint32_t stop) {
  const __m128i w = _mm_or_si128(p4, _mm_slli_epi16(p5, 8));
  auto put = [&](int r, int v) {
    const uint16_t u = uint16_t(v);
    std::memcpy(p + r * step - 1, &u, 2);
  };
  if (!(stop & 1)) {
    put(0, _mm_extract_epi16(w, 0));
    put(1, _mm_extract_epi16(w, 1));
    put(2, _mm_extract_epi16(w, 2));
    put(3, _mm_extract_epi16(w, 3));
  }
  if (!(stop & 2)) {
    put(4, _mm_extract_epi16(w, 4));
    put(5, _mm_extract_epi16(w, 5));
    put(6, _mm_extract_epi16(w, 6));
    put(7, _mm_extract_epi16(w, 7));
  }
}

// Vertical edge of Rows (8 or 16) rows, columns -4..3 of each row gathered
// into byte pairs. Rows of stopped segments are neither read nor written.
template <int Rows, uint32_t Stop>
ZORVC_VC1_INLINE void verEdge(uint8_t* p, int32_t pquant, ptrdiff_t step) {
  // a: rows 2i, 2i+1 interleaved; b: four rows, columns 0-3 or 4-7;
  // d: eight rows, two columns (one per 64-bit half).
  __m128i r[Rows], a[Rows / 2], b[Rows / 2], d[Rows / 2];
#pragma GCC unroll 16
  for (int i = 0; i < Rows; ++i) r[i] = (Stop >> (i / 4)) & 1 ? _mm_setzero_si128() : loadBytes<8>(p + i * step - 4);
#pragma GCC unroll 8
  for (int i = 0; i < Rows / 2; ++i) a[i] = _mm_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
#pragma GCC unroll 8
  for (int i = 0; i < Rows / 4; ++i) {
    b[2 * i] = _mm_unpacklo_epi16(a[2 * i], a[2 * i + 1]);
    b[2 * i + 1] = _mm_unpackhi_epi16(a[2 * i], a[2 * i + 1]);
  }
#pragma GCC unroll 4
  for (int h = 0; h < Rows / 8; ++h) {
    const __m128i* bh = b + 4 * h;
    d[4 * h + 0] = _mm_unpacklo_epi32(bh[0], bh[2]);  // columns 0, 1
    d[4 * h + 1] = _mm_unpackhi_epi32(bh[0], bh[2]);  // columns 2, 3
    d[4 * h + 2] = _mm_unpacklo_epi32(bh[1], bh[3]);  // columns 4, 5
    d[4 * h + 3] = _mm_unpackhi_epi32(bh[1], bh[3]);  // columns 6, 7
  }
  // The two columns of a d vector interleaved are the byte pairs.
  const __m128i mix = _mm_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
  const __m128i pq = _mm_set1_epi16(int16_t(pquant));
#pragma GCC unroll 2
  for (int h = 0; h < Rows / 8; ++h) {
    const uint32_t stop = (Stop >> (2 * h)) & 3;
    if (stop == 3) continue;
    const __m128i* dh = d + 4 * h;
    const Pairs l = {_mm_shuffle_epi8(dh[0], mix), _mm_shuffle_epi8(dh[1], mix), _mm_shuffle_epi8(dh[2], mix),
                     _mm_shuffle_epi8(dh[3], mix)};
    __m128i p4, p5;
    if (filterLines<true>(l, pq, keepOf(stop), p4, p5)) storePairs(p + 8 * h * step, step, p4, p5, stop);
  }
}

// Interleaved chroma: byte pairs of one plane (the even bytes, or the odd
// ones) from vectors whose 16-bit lanes hold one sample of each plane.
template <bool Odd>
ZORVC_VC1_INLINE __m128i planePair(__m128i a, __m128i b) {
  const __m128i low = _mm_set1_epi16(0xFF);
  return Odd ? _mm_or_si128(_mm_srli_epi16(a, 8), _mm_andnot_si128(low, b))
             : _mm_or_si128(_mm_and_si128(a, low), _mm_slli_epi16(b, 8));
}
template <bool Odd>
ZORVC_VC1_INLINE Pairs planePairs(const __m128i* c) {
  return {planePair<Odd>(c[0], c[1]), planePair<Odd>(c[2], c[3]), planePair<Odd>(c[4], c[5]),
          planePair<Odd>(c[6], c[7])};
}
// New P4 (or P5) of both planes as interleaved bytes.
ZORVC_VC1_INLINE __m128i joinPlanes(__m128i u, __m128i v) { return _mm_or_si128(u, _mm_slli_epi16(v, 8)); }

// Horizontal C2 edge of Bytes (16: both groups of four samples, 8: one)
// bytes; keepU / keepV the lanes (samples) of each plane not stopped.
template <int Bytes>
void horEdgeC2(uint8_t* p, int32_t pquant, ptrdiff_t step, __m128i keepU, __m128i keepV) {
  __m128i c[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) c[i] = loadBytes<Bytes>(p + (i - 4) * step);
  const __m128i pq = _mm_set1_epi16(int16_t(pquant));
  __m128i u4, u5, v4, v5;
  filterLines<false>(planePairs<false>(c), pq, keepU, u4, u5);
  filterLines<false>(planePairs<true>(c), pq, keepV, v4, v5);
  const __m128i n4 = joinPlanes(u4, v4), n5 = joinPlanes(u5, v5);
  storeBytes<Bytes>(p - step, n4);
  storeBytes<Bytes>(p, n5);
}

// Vertical C2 edge of 8 rows: bytes -8..7 of a row are 8 sample pairs, one
// 16-bit lane each, transposed to one vector per sample position. A group
// of four rows stopped in both planes is neither read nor written.
void verEdgeC2(uint8_t* p, int32_t pquant, ptrdiff_t step, uint32_t stopU, uint32_t stopV) {
  const uint32_t skip = stopU & stopV;
  if (skip == 3) return;
  __m128i c[8];
  for (int r = 0; r < 8; ++r) c[r] = (skip >> (r / 4)) & 1 ? _mm_setzero_si128() : loadBytes<16>(p + r * step - 8);
  transpose8x8Epi16(c);
  const __m128i pq = _mm_set1_epi16(int16_t(pquant));
  __m128i u4, u5, v4, v5;
  const bool hitU = filterLines<true>(planePairs<false>(c), pq, keepOf(stopU), u4, u5);
  if (!(filterLines<true>(planePairs<true>(c), pq, keepOf(stopV), v4, v5) || hitU)) return;
  const __m128i n4 = joinPlanes(u4, v4), n5 = joinPlanes(u5, v5);
  const __m128i lo = _mm_unpacklo_epi16(n4, n5), hi = _mm_unpackhi_epi16(n4, n5);
  auto put = [&](int r, int v) { std::memcpy(p + r * step - 2, &v, 4); };
  if (!(skip & 1)) {
    put(0, _mm_cvtsi128_si32(lo));
    put(1, _mm_extract_epi32(lo, 1));
    put(2, _mm_extract_epi32(lo, 2));
    put(3, _mm_extract_epi32(lo, 3));
  }
  if (!(skip & 2)) {
    put(4, _mm_cvtsi128_si32(hi));
    put(5, _mm_extract_epi32(hi, 1));
    put(6, _mm_extract_epi32(hi, 2));
    put(7, _mm_extract_epi32(hi, 3));
  }
}

// Table of the 8-line vertical kernels by stop bits (bit 0 first segment).
template <uint32_t Stop>
void verEdgeMember(uint8_t* pSrcDst, int32_t pquant, int32_t step, int32_t) {
  if constexpr (Stop != 3) verEdge<8, Stop>(pSrcDst, pquant, step);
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

ZORVC_VC1_INLINE void ownzoriDeblockHorEdge16_VC1_8u_C1IR(uint8_t* pSrcDst, int32_t pquant, int32_t step,
                                                          int32_t flags) {
  // A half of 8 columns whose two segments are stopped is not read.
  const uint32_t stop = uint32_t(flags) & 15;
  if ((stop & 3) == 3) {
    if ((stop >> 2) != 3) horEdge<8>(pSrcDst + 8, pquant, step, stop >> 2);
  } else if ((stop >> 2) == 3) {
    horEdge<8>(pSrcDst, pquant, step, stop & 3);
  } else if (stop == 0) {
    horEdge<16>(pSrcDst, pquant, step, 0);
  } else {
    horEdge<16>(pSrcDst, pquant, step, stop);
  }
}
ZORVC_VC1_INLINE void ownzoriDeblockHorEdge8_VC1_8u_C1IR(uint8_t* pSrcDst, int32_t pquant, int32_t step,
                                                         int32_t flags) {
  const uint32_t stop = chromaStop(flags);
  if (stop == 0)
    horEdge<8>(pSrcDst, pquant, step, 0);
  else if (stop != 3)
    horEdge<8>(pSrcDst, pquant, step, stop);
}
ZORVC_VC1_INLINE void ownzoriDeblockHorEdge8_VC1_8u_C2IR(uint8_t* pSrcDst, int32_t pquant, int32_t step, int32_t flagsU,
                                                         int32_t flagsV) {
  // Group g: samples 4g..4g+3 of both planes, bytes 8g..8g+7.
  const uint32_t stopU = chromaStop(flagsU), stopV = chromaStop(flagsV), skip = stopU & stopV;
  if (skip == 0)
    horEdgeC2<16>(pSrcDst, pquant, step, keepOf(stopU), keepOf(stopV));
  else if (skip != 3) {
    const uint32_t g = skip == 1 ? 1 : 0;  // the group still filtered; lanes 4-7 unused
    horEdgeC2<8>(pSrcDst + 8 * g, pquant, step, keepOf(((stopU >> g) & 1) | 2), keepOf(((stopV >> g) & 1) | 2));
  }
}
ZORVC_VC1_INLINE void ownzoriDeblockVerEdge8_VC1_8u_C2IR(uint8_t* pSrcDst, int32_t pquant, int32_t step, int32_t flagsU,
                                                         int32_t flagsV) {
  verEdgeC2(pSrcDst, pquant, step, chromaStop(flagsU), chromaStop(flagsV));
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
  // No segment stopped: all 16 rows in one pass.
  if ((edgeFlags & 15) == 0) {
    verEdge<16, 0>(pSrcDst, pquant, step);
    return StatusOk;
  }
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
  if (i == 0)
    verEdge<8, 0>(pSrcDst, pquant, step);
  else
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
