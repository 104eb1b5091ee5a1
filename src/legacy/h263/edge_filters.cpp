/*
 * Smooths samples across block edges in place, with a four-sample deblocking filter and a simpler
 * two-sample boundary filter. The exported functions check their arguments and call SSE kernels,
 * which widen samples to 16-bit lanes, run the shared lane arithmetic and pack the result back;
 * namespace ref does the same arithmetic one line at a time. The pointer passed in addresses the
 * first sample after the edge, so the samples before it must be accessible too. Where horizontal
 * and vertical edges cross, the later call reads what the earlier one wrote, so the order of calls
 * affects the result.
 */
#include "legacy/h263/edge_filters.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/arith.h"
#include "core/checks.h"
#include "zorvc/legacy_h263.h"

namespace zorvc::h263 {

namespace {

// Widening step before the multiplication keeps the offset from overflowing 32 bits, and negative
// rows reach the samples above the edge.
inline uint8_t* rowAt(uint8_t* p, int32_t step, int32_t y) { return p + intptr_t(step) * y; }

// Signed division by 2^k truncating toward zero, in 16-bit lanes.
template <int K>
inline __m128i divTrunc(__m128i v) {
  // An arithmetic shift alone rounds down, so negative lanes first get 2^K - 1 added. With K = 3,
  // -9 becomes -2 and shifts to -1, as -9 / 8 does in the scalar code; without the bias it would
  // give -2.
  const __m128i bias = _mm_and_si128(_mm_srai_epi16(v, 15), _mm_set1_epi16((1 << K) - 1));
  return _mm_srai_epi16(_mm_add_epi16(v, bias), K);
}

// Eight lines at once: a..d hold A..D of each line in 16-bit lanes.
inline void deblockLanes(__m128i& a, __m128i& b, __m128i& c, __m128i& d, int32_t strength) {
  const __m128i four = _mm_slli_epi16(_mm_sub_epi16(c, b), 2);
  __m128i d0 = divTrunc<3>(_mm_add_epi16(_mm_sub_epi16(a, d), four));
  // Corrections up to strength pass whole, larger ones shrink by twice the excess and vanish from
  // 2 * strength on, which leaves strong edges alone. With strength 4, 3 stays 3, 6 becomes 2 and
  // 8 becomes 0. A negative strength skips this step.
  if (strength >= 0) {
    const __m128i ad = _mm_abs_epi16(d0);
    const __m128i over = _mm_max_epi16(_mm_setzero_si128(), _mm_slli_epi16(_mm_sub_epi16(ad, _mm_set1_epi16(int16_t(strength))), 1));
    d0 = _mm_sign_epi16(_mm_max_epi16(_mm_setzero_si128(), _mm_sub_epi16(ad, over)), d0);
  }
  // The outer samples may move by at most half the inner correction, so they stay put when that is
  // 0 or 1.
  const __m128i lim = _mm_srli_epi16(_mm_abs_epi16(d0), 1);
  const __m128i d2 = _mm_min_epi16(_mm_max_epi16(divTrunc<2>(_mm_sub_epi16(a, d)), _mm_sub_epi16(_mm_setzero_si128(), lim)), lim);
  b = _mm_add_epi16(b, d0);
  c = _mm_sub_epi16(c, d0);
  a = _mm_sub_epi16(a, d2);
  d = _mm_add_epi16(d, d2);
}

inline __m128i load8(const uint8_t* p) { return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))); }
// The saturating pack does the clipping to 0..255 that deblockLanes leaves undone.
inline void store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v)); }

// Horizontal edge, eight columns from p.
inline void deblockRows8(uint8_t* p, int32_t step, int32_t strength) {
  __m128i a = load8(rowAt(p, step, -2)), b = load8(rowAt(p, step, -1)), c = load8(p), d = load8(rowAt(p, step, 1));
  deblockLanes(a, b, c, d, strength);
  store8(rowAt(p, step, -2), a);
  store8(rowAt(p, step, -1), b);
  store8(p, c);
  store8(rowAt(p, step, 1), d);
}

}  // namespace

// Each pass filters eight columns, so len must be a multiple of 8 or samples beyond it are changed
// too.
void ownzoriFilterDeblockingHorEdge(uint8_t* pSrcDst, int32_t step, int32_t len, int32_t strength) {
  for (int32_t x = 0; x < len; x += 8) deblockRows8(pSrcDst + x, step, strength);
}

// The four samples of each row (32-bit loads) are transposed into lanes and
// back, eight rows at a time.
void ownzoriFilterDeblockingVerEdge(uint8_t* pSrcDst, int32_t step, int32_t len, int32_t strength) {
  // Gathers four rows of ABCD bytes into AAAA BBBB CCCC DDDD; the 32-bit unpacks below then join
  // two such groups into eight A, B, C and D samples.
  const __m128i toLanes = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  for (int32_t y0 = 0; y0 < len; y0 += 8) {
    __m128i m[8];
    for (int y = 0; y < 8; ++y) {
      int32_t v;
      std::memcpy(&v, rowAt(pSrcDst, step, y0 + y) - 2, 4);
      m[y] = _mm_cvtsi32_si128(v);
    }
    auto four = [&](int y) {
      return _mm_unpacklo_epi64(_mm_unpacklo_epi32(m[y], m[y + 1]), _mm_unpacklo_epi32(m[y + 2], m[y + 3]));
    };
    const __m128i x0 = _mm_shuffle_epi8(four(0), toLanes), x1 = _mm_shuffle_epi8(four(4), toLanes);
    const __m128i ab = _mm_unpacklo_epi32(x0, x1), cd = _mm_unpackhi_epi32(x0, x1);
    __m128i a = _mm_cvtepu8_epi16(ab), b = _mm_cvtepu8_epi16(_mm_srli_si128(ab, 8));
    __m128i c = _mm_cvtepu8_epi16(cd), d = _mm_cvtepu8_epi16(_mm_srli_si128(cd, 8));
    deblockLanes(a, b, c, d, strength);
    const __m128i pab = _mm_packus_epi16(a, b), pcd = _mm_packus_epi16(c, d);
    // Interleaving A with C and B with D, then those two results, restores the ABCD byte order of
    // each row.
    const __m128i t0 = _mm_unpacklo_epi8(pab, pcd), t1 = _mm_unpackhi_epi8(pab, pcd);
    const __m128i rows[2] = {_mm_unpacklo_epi8(t0, t1), _mm_unpackhi_epi8(t0, t1)};
    // Writes just the four filtered bytes of a row. The calls are written out because
    // _mm_extract_epi32 needs a constant index.
    auto put = [&](int y, int32_t v) { std::memcpy(rowAt(pSrcDst, step, y0 + y) - 2, &v, 4); };
    put(0, _mm_extract_epi32(rows[0], 0)), put(1, _mm_extract_epi32(rows[0], 1));
    put(2, _mm_extract_epi32(rows[0], 2)), put(3, _mm_extract_epi32(rows[0], 3));
    put(4, _mm_extract_epi32(rows[1], 0)), put(5, _mm_extract_epi32(rows[1], 1));
    put(6, _mm_extract_epi32(rows[1], 2)), put(7, _mm_extract_epi32(rows[1], 3));
  }
}

namespace {
// Computes (3a + b + 2) >> 2 and its mirror, both from the sum of the old values. The largest
// intermediate is 1022 and results stay within 0..255, so the packs that follow never clip.
inline void boundaryLanes(__m128i& a, __m128i& b) {
  const __m128i two = _mm_set1_epi16(2), s = _mm_add_epi16(a, b);
  const __m128i na = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(s, _mm_add_epi16(a, a)), two), 2);
  b = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(s, _mm_add_epi16(b, b)), two), 2);
  a = na;
}
inline void boundaryRows16(uint8_t* pa, uint8_t* pb) {
  const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa));
  const __m128i rb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb));
  __m128i aLo = _mm_cvtepu8_epi16(ra), aHi = _mm_unpackhi_epi8(ra, _mm_setzero_si128());
  __m128i bLo = _mm_cvtepu8_epi16(rb), bHi = _mm_unpackhi_epi8(rb, _mm_setzero_si128());
  boundaryLanes(aLo, bLo);
  boundaryLanes(aHi, bHi);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pa), _mm_packus_epi16(aLo, aHi));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pb), _mm_packus_epi16(bLo, bHi));
}
}  // namespace

void ownzoriFilterBlockBoundaryHorEdge(uint8_t* pSrcDst, int32_t step) {
  boundaryRows16(rowAt(pSrcDst, step, -1), pSrcDst);
}

// The two samples of each row as one 16-bit lane: low byte before the edge.
void ownzoriFilterBlockBoundaryVerEdge(uint8_t* pSrcDst, int32_t step) {
  // The aligned loads and stores below need the 16-byte alignment.
  alignas(16) uint16_t pairs[16];
  for (int y = 0; y < 16; ++y) std::memcpy(&pairs[y], rowAt(pSrcDst, step, y) - 1, 2);
  const __m128i lowByte = _mm_set1_epi16(0xFF);
  for (int h = 0; h < 2; ++h) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(pairs + 8 * h));
    __m128i a = _mm_and_si128(v, lowByte), b = _mm_srli_epi16(v, 8);
    boundaryLanes(a, b);
    // The halves can be joined without masking because a never exceeds 255 and so can't spill into
    // b's byte.
    _mm_store_si128(reinterpret_cast<__m128i*>(pairs + 8 * h), _mm_or_si128(a, _mm_slli_epi16(b, 8)));
  }
  for (int y = 0; y < 16; ++y) std::memcpy(rowAt(pSrcDst, step, y) - 1, &pairs[y], 2);
}

namespace ref {

// Filters the samples A, B | C, D lying stride apart across the edge. For 100, 100, 110, 110 and
// strength 4, d is 30 / 8 = 3 and passes whole, lim is 1, and (A - D) / 4 = -2 is clamped to -1,
// giving 101, 103, 107, 109.
void deblockLine(uint8_t* p, intptr_t stride, int32_t strength) {
  const int32_t A = p[-2 * stride], B = p[-stride], C = p[0], D = p[stride];
  const int32_t d = (A - 4 * B + 4 * C - D) / 8;
  int32_t d1 = d;
  if (strength >= 0) {
    const int32_t ad = std::abs(d);
    const int32_t m = std::max(0, ad - std::max(0, 2 * (ad - strength)));
    d1 = d < 0 ? -m : m;
  }
  const int32_t lim = std::abs(d1) >> 1;
  const int32_t d2 = clamp3((A - D) / 4, -lim, lim);
  p[-2 * stride] = clipU8(A - d2);
  p[-stride] = clipU8(B + d1);
  p[0] = clipU8(C - d1);
  p[stride] = clipU8(D + d2);
}

void ownzoriFilterDeblockingHorEdge(uint8_t* pSrcDst, int32_t step, int32_t len, int32_t strength) {
  for (int32_t x = 0; x < len; ++x) deblockLine(pSrcDst + x, step, strength);
}
void ownzoriFilterDeblockingVerEdge(uint8_t* pSrcDst, int32_t step, int32_t len, int32_t strength) {
  // Stride 1 runs along the row, across a vertical edge; the horizontal case passes step instead.
  for (int32_t y = 0; y < len; ++y) deblockLine(rowAt(pSrcDst, step, y), 1, strength);
}

namespace {
// Each sample moves a quarter of the way to the other, rounded: 100 and 120 become 105 and 115.
inline void boundaryPair(uint8_t* pa, uint8_t* pb) {
  const int32_t a = *pa, b = *pb;
  *pa = uint8_t((3 * a + b + 2) >> 2);
  *pb = uint8_t((a + 3 * b + 2) >> 2);
}
}  // namespace

void ownzoriFilterBlockBoundaryHorEdge(uint8_t* pSrcDst, int32_t step) {
  for (int x = 0; x < 16; ++x) boundaryPair(rowAt(pSrcDst, step, -1) + x, pSrcDst + x);
}
void ownzoriFilterBlockBoundaryVerEdge(uint8_t* pSrcDst, int32_t step) {
  for (int y = 0; y < 16; ++y) boundaryPair(rowAt(pSrcDst, step, y) - 1, rowAt(pSrcDst, step, y));
}

}  // namespace ref

namespace {
// Must run before quant is used as an index into kDeblockStrength.
inline ZorStatus checkQuant(int32_t quant) { return quant < 1 || quant > 31 ? StatusBadQuantiser : StatusOk; }
}  // namespace

}  // namespace zorvc::h263

using namespace zorvc;
using namespace zorvc::h263;

ZorStatus zoriFilterDeblocking8x8HorEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t quant) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  ZORVC_TRY(checkQuant(quant));
  ownzoriFilterDeblockingHorEdge(pSrcDst, step, 8, kDeblockStrength[quant]);
  return StatusOk;
}
ZorStatus zoriFilterDeblocking8x8VerEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t quant) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  ZORVC_TRY(checkQuant(quant));
  ownzoriFilterDeblockingVerEdge(pSrcDst, step, 8, kDeblockStrength[quant]);
  return StatusOk;
}
// Takes no quantiser: strength -1 turns the ramp off, so large steps across the edge are smoothed
// in full.
ZorStatus zoriFilterDeblocking16x16HorEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t step) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  ownzoriFilterDeblockingHorEdge(pSrcDst, step, 16, -1);
  return StatusOk;
}
ZorStatus zoriFilterDeblocking16x16VerEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t step) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  ownzoriFilterDeblockingVerEdge(pSrcDst, step, 16, -1);
  return StatusOk;
}
// Changes one row on each side of the edge, 16 samples wide.
ZorStatus zoriFilterBlockBoundaryHorEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t step) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  ownzoriFilterBlockBoundaryHorEdge(pSrcDst, step);
  return StatusOk;
}
ZorStatus zoriFilterBlockBoundaryVerEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t step) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  ownzoriFilterBlockBoundaryVerEdge(pSrcDst, step);
  return StatusOk;
}
