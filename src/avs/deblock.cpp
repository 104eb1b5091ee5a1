/*
 * Smooths samples across block edges with SSE, eight positions at a time. The exported functions
 * check the pointers and pass the arguments to a kernel, which maps the strength bytes onto two
 * luma edges or one chroma edge. Each edge goes through edge8, which loads the samples into 16-bit
 * lanes, has filterLanes compute the new values and stores them unless no lane passed. Vertical
 * edges are transposed on loading, so both directions share the same arithmetic.
 */
#include "avs/deblock.h"

#include <cstring>

#include "avs/simd.h"
#include "core/checks.h"
#include "h264/inter/inter_records.h"
#include "zorvc/avs.h"

namespace zorvc {
namespace {
using namespace avs;

// p samples lie before the edge and q samples after it, with p0 and q0 touching it. The 16-bit
// lanes leave room for signed differences and for the sums of the filters.
struct Side {
  __m128i p2, p1, p0, q0, q1, q2;  // 16-bit lanes, one position each
};

inline __m128i absDiff(__m128i a, __m128i b) { return _mm_abs_epi16(_mm_sub_epi16(a, b)); }
// The comparison is strict, so an alpha or beta of 0 turns every lane off.
inline __m128i below(__m128i v, __m128i limit) { return _mm_cmpgt_epi16(limit, v); }
// The blend looks at the top bit of each byte, so a mask lane must be all ones or all zeros.
inline __m128i pick(__m128i mask, __m128i yes, __m128i no) { return _mm_blendv_epi8(no, yes, mask); }
inline __m128i clampC(__m128i v, __m128i c) { return _mm_max_epi16(_mm_min_epi16(v, c), _mm_sub_epi16(_mm_setzero_si128(), c)); }
inline __m128i clamp255(__m128i v) {
  return _mm_max_epi16(_mm_min_epi16(v, _mm_set1_epi16(255)), _mm_setzero_si128());
}
// (a + b + c + d + 2) >> 2
inline __m128i avg4(__m128i a, __m128i b, __m128i c, __m128i d) {
  return _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, d)), _mm_set1_epi16(2)), 2);
}
// (3 * a + b + 4) >> 3
inline __m128i delta(__m128i a, __m128i b) {
  // With differences within -255..255 the sum stays within 16 bits, and the arithmetic shift
  // rounds negative values down.
  return _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, _mm_set1_epi16(3)), b), _mm_set1_epi16(4)), 3);
}

// Filters the lanes of s selected by `on` with the strong or the normal
// filter, each lane only where the sample condition holds. False when no
// lane changes.
template <bool Luma>
inline bool filterLanes(Side& s, __m128i on, bool strong, int alpha, int beta, int c) {
  const __m128i va = _mm_set1_epi16(int16_t(alpha)), vb = _mm_set1_epi16(int16_t(beta));
  const __m128i m = _mm_and_si128(
      on, _mm_and_si128(below(absDiff(s.p0, s.q0), va),
                        _mm_and_si128(below(absDiff(s.p1, s.p0), vb), below(absDiff(s.q1, s.q0), vb))));
  if (_mm_testz_si128(m, m)) return false;
  // Taken here because both filters overwrite p0 and q0 later, and these tests need the unfiltered
  // samples.
  const __m128i apBeta = below(absDiff(s.p2, s.p0), vb), aqBeta = below(absDiff(s.q2, s.q0), vb);
  if (strong) {
    // With alpha = 20 the limit is 7, so a step of up to 6 across the edge counts as small.
    const __m128i small = below(absDiff(s.p0, s.q0), _mm_set1_epi16(int16_t((alpha >> 2) + 2)));
    const __m128i ap = _mm_and_si128(small, apBeta), aq = _mm_and_si128(small, aqBeta);
    // With p1 = 80, p0 = 84 and q0 = 90, a lane in ap gets (80 + 168 + 90 + 2) >> 2 = 85, and
    // another gets (160 + 84 + 90 + 2) >> 2 = 84.
    const __m128i sp0 = pick(ap, avg4(s.p1, s.p0, s.p0, s.q0), avg4(s.p1, s.p1, s.p0, s.q0));
    const __m128i sq0 = pick(aq, avg4(s.q1, s.q0, s.q0, s.p0), avg4(s.q1, s.q1, s.q0, s.p0));
    // The order matters: p1 and q1 are averaged from the old p0 and q0, so those are replaced
    // last. sp0 and sq0 were already computed from the old p1 and q1.
    if (Luma) {
      s.p1 = pick(_mm_and_si128(m, ap), avg4(s.p1, s.p1, s.p0, s.q0), s.p1);
      s.q1 = pick(_mm_and_si128(m, aq), avg4(s.q1, s.q1, s.q0, s.p0), s.q1);
    }
    s.p0 = pick(m, sp0, s.p0);
    s.q0 = pick(m, sq0, s.q0);
    return true;
  }
  const __m128i vc = _mm_set1_epi16(int16_t(c));
  // For p1 = p0 = 80 and q0 = q1 = 88 the correction is (24 - 8 + 4) >> 3 = 2, giving 82 and 86 if
  // c is at least 2.
  const __m128i d = clampC(delta(_mm_sub_epi16(s.q0, s.p0), _mm_sub_epi16(s.p1, s.q1)), vc);
  const __m128i np0 = clamp255(_mm_add_epi16(s.p0, d)), nq0 = clamp255(_mm_sub_epi16(s.q0, d));
  if (Luma) {
    // The outer samples are corrected towards the new np0 and nq0, while p1, p2, q1 and q2 are
    // still the old values. d2 is formed with its signs mirrored, hence the subtraction below.
    const __m128i d1 = clampC(delta(_mm_sub_epi16(np0, s.p1), _mm_sub_epi16(s.p2, nq0)), vc);
    const __m128i d2 = clampC(delta(_mm_sub_epi16(s.q1, nq0), _mm_sub_epi16(np0, s.q2)), vc);
    s.p1 = pick(_mm_and_si128(m, apBeta), clamp255(_mm_add_epi16(s.p1, d1)), s.p1);
    s.q1 = pick(_mm_and_si128(m, aqBeta), clamp255(_mm_sub_epi16(s.q1, d2)), s.q1);
  }
  s.p0 = pick(m, np0, s.p0);
  s.q0 = pick(m, nq0, s.q0);
  return true;
}

// Eight positions along an edge; q0 is the first sample after the edge at
// position 0.
template <bool Luma, bool Vertical>
inline void edge8(uint8_t* q0, int32_t step, __m128i on, bool strong, int alpha, int beta, int c) {
  if (Vertical) {
    // Eight rows p2..q4 transposed to eight columns of bytes, two per register.
    __m128i r[8];
    // Each row is read from three samples before the edge to four after it; the last two columns
    // only fill up the load.
    for (int i = 0; i < 8; ++i) r[i] = load8(offsetRows(q0, i, step, -3));
    const __m128i a0 = _mm_unpacklo_epi8(r[0], r[1]), a1 = _mm_unpacklo_epi8(r[2], r[3]);
    const __m128i a2 = _mm_unpacklo_epi8(r[4], r[5]), a3 = _mm_unpacklo_epi8(r[6], r[7]);
    const __m128i b0 = _mm_unpacklo_epi16(a0, a1), b1 = _mm_unpackhi_epi16(a0, a1);
    const __m128i b2 = _mm_unpacklo_epi16(a2, a3), b3 = _mm_unpackhi_epi16(a2, a3);
    const __m128i c0 = _mm_unpacklo_epi32(b0, b2), c1 = _mm_unpackhi_epi32(b0, b2);
    // The high halves of b1 and b3 would give columns 6 and 7, which the filter does not use, so
    // the fourth unpack is left out.
    const __m128i c2 = _mm_unpacklo_epi32(b1, b3);
    const __m128i z = _mm_setzero_si128();
    Side s{_mm_cvtepu8_epi16(c0), _mm_unpackhi_epi8(c0, z), _mm_cvtepu8_epi16(c1),
           _mm_unpackhi_epi8(c1, z), _mm_cvtepu8_epi16(c2), _mm_unpackhi_epi8(c2, z)};
    if (!filterLanes<Luma>(s, on, strong, alpha, beta, c)) return;
    // Only the samples the filter may change go back: p1..q1 (luma) or
    // p0, q0 (chroma).
    if (Luma) {
      // Two interleaving steps turn the four columns back into rows, so rows[i] holds p1, p0, q0,
      // q1 of row i in memory order.
      const __m128i p = _mm_packus_epi16(s.p1, s.p0), q = _mm_packus_epi16(s.q0, s.q1);
      const __m128i pp = _mm_unpacklo_epi8(p, _mm_srli_si128(p, 8)), qq = _mm_unpacklo_epi8(q, _mm_srli_si128(q, 8));
      alignas(16) uint32_t rows[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(rows), _mm_unpacklo_epi16(pp, qq));
      _mm_store_si128(reinterpret_cast<__m128i*>(rows + 4), _mm_unpackhi_epi16(pp, qq));
      for (int i = 0; i < 8; ++i) std::memcpy(offsetRows(q0, i, step, -2), rows + i, 4);
    } else {
      const __m128i pq = _mm_packus_epi16(s.p0, s.q0);
      alignas(16) uint16_t rows[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(rows), _mm_unpacklo_epi8(pq, _mm_srli_si128(pq, 8)));
      for (int i = 0; i < 8; ++i) std::memcpy(offsetRows(q0, i, step, -1), rows + i, 2);
    }
  } else {
    Side s{widen8(offsetRows(q0, -3, step)), widen8(offsetRows(q0, -2, step)), widen8(offsetRows(q0, -1, step)),
           widen8(q0), widen8(offsetRows(q0, 1, step)), widen8(offsetRows(q0, 2, step))};
    if (!filterLanes<Luma>(s, on, strong, alpha, beta, c)) return;
    // p1 and q1 change only for luma, so chroma writes one row on each side of the edge.
    if (Luma) store8(offsetRows(q0, -2, step), _mm_packus_epi16(s.p1, s.p1));
    store8(offsetRows(q0, -1, step), _mm_packus_epi16(s.p0, s.p0));
    store8(q0, _mm_packus_epi16(s.q0, s.q0));
    if (Luma) store8(offsetRows(q0, 1, step), _mm_packus_epi16(s.q1, s.q1));
  }
}

template <bool Vertical>
void lumaEdges(const DeblockEdgeArgs* a) {
  const uint8_t* bs = a->pBS;
  if (!(bs[0] | bs[1] | bs[2] | bs[3])) return;
  // Vertical: column 0 takes bytes 0 (rows 0..7) and 2 (rows 8..15), column 8
  // bytes 1 and 3. Horizontal: row 0 bytes 0, 1; row 8 bytes 2, 3.
  const uint8_t pairs[2][2] = {{bs[0], uint8_t(Vertical ? bs[2] : bs[1])},
                               {uint8_t(Vertical ? bs[1] : bs[2]), bs[3]}};
  const __m128i all = _mm_set1_epi32(-1);
  for (int e = 0; e < 2; ++e) {
    // Strong filtering needs strength 2 in both halves; with 2 and 1, both halves get the normal
    // filter.
    const bool strong = pairs[e][0] == 2 && pairs[e][1] == 2;
    // The two edges do not disturb each other: the first writes no further than sample 1, and the
    // second reads from sample 5 on.
    uint8_t* edge = Vertical ? a->pSrcDst + 8 * e : offsetRows(a->pSrcDst, 8 * e, a->step);
    for (int h = 0; h < 2; ++h) {
      // A half with strength 0 is left untouched, even if the other half is filtered.
      if (!pairs[e][h]) continue;
      uint8_t* q0 = Vertical ? offsetRows(edge, 8 * h, a->step) : edge + 8 * h;
      edge8<true, Vertical>(q0, a->step, all, strong, a->pAlpha[e], a->pBeta[e], a->pThresholds[e]);
    }
  }
}

template <bool Vertical>
void chromaEdge(const DeblockEdgeArgs* a) {
  const uint8_t b0 = a->pBS[0], b1 = Vertical ? a->pBS[2] : a->pBS[1];
  if (!(b0 | b1)) return;
  // Lanes 0..3 take the first byte, lanes 4..7 the second.
  const __m128i on = _mm_set_epi64x(b1 ? -1 : 0, b0 ? -1 : 0);
  // One call covers the whole edge of eight positions, so a half with strength 0 is switched off
  // through the lane mask instead of being skipped.
  edge8<false, Vertical>(a->pSrcDst, a->step, on, b0 == 2 && b1 == 2, a->pAlpha[0], a->pBeta[0], a->pThresholds[0]);
}

using DeblockKernel = void (*)(const DeblockEdgeArgs*);

ZorStatus deblockFrame(const DeblockEdgeArgs* a, DeblockKernel k) {
  // The structure itself has to be tested before its members are read.
  ZORVC_TRY(checkNotNull(a));
  ZORVC_TRY(checkNotNull(a->pSrcDst, a->pAlpha, a->pBeta, a->pThresholds, a->pBS));
  k(a);
  return StatusOk;
}

}  // namespace

// These kernels read their arguments without testing them; the exported functions below reach them
// through deblockFrame, which does the null checks.
void ownzoriDeblockLumaVerEdges_AVS_8u_C1IR(const DeblockEdgeArgs* a) { lumaEdges<true>(a); }
void ownzoriDeblockLumaHorEdges_AVS_8u_C1IR(const DeblockEdgeArgs* a) { lumaEdges<false>(a); }
void ownzoriDeblockChromaVerEdge_AVS_8u_C1IR(const DeblockEdgeArgs* a) { chromaEdge<true>(a); }
void ownzoriDeblockChromaHorEdge_AVS_8u_C1IR(const DeblockEdgeArgs* a) { chromaEdge<false>(a); }

}  // namespace zorvc

ZorStatus zoriFilterDeblockingLuma_VerEdge_AVS_8u_C1IR(const DeblockEdgeArgs* pArgs) {
  return zorvc::deblockFrame(pArgs, zorvc::ownzoriDeblockLumaVerEdges_AVS_8u_C1IR);
}
ZorStatus zoriFilterDeblockingLuma_HorEdge_AVS_8u_C1IR(const DeblockEdgeArgs* pArgs) {
  return zorvc::deblockFrame(pArgs, zorvc::ownzoriDeblockLumaHorEdges_AVS_8u_C1IR);
}
ZorStatus zoriFilterDeblockingChroma_VerEdge_AVS_8u_C1IR(const DeblockEdgeArgs* pArgs) {
  return zorvc::deblockFrame(pArgs, zorvc::ownzoriDeblockChromaVerEdge_AVS_8u_C1IR);
}
ZorStatus zoriFilterDeblockingChroma_HorEdge_AVS_8u_C1IR(const DeblockEdgeArgs* pArgs) {
  return zorvc::deblockFrame(pArgs, zorvc::ownzoriDeblockChromaHorEdge_AVS_8u_C1IR);
}
