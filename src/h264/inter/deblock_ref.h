// Plain forms of the deblocking kernels: the kernels of the 16-bit, MBAFF
// and record forms, and the test reference of the vector kernels.
#pragma once
#include <cstddef>
#include <cstdint>

#include "zorvc/h264_deblock.h"

namespace zorvc::ref {

// One line across an edge; q0 points at the first sample after the edge and
// inc steps across it. bS is not zero here.
template <class T>
inline int absd(T a, T b) {
  // The larger value comes first, so the result is never negative and an unsigned T cannot wrap.
  return a > b ? int(a) - int(b) : int(b) - int(a);
}

// inc counts samples of T, not bytes. All samples are read before the first write, so both sides
// are filtered from unfiltered values. tc0 and maxVal matter only when strong is false.
template <class T>
void lumaLine(T* q0, ptrdiff_t inc, int tc0, int alpha, int beta, bool strong, int maxVal) {
  T* p = q0;
  const int P2 = p[-3 * inc], P1 = p[-2 * inc], P0 = p[-inc];
  const int Q0 = p[0], Q1 = p[inc], Q2 = p[2 * inc];
  // The compares are strict, so an alpha or beta of 0 leaves the line untouched.
  if (!(absd(P0, Q0) < alpha && absd(P1, P0) < beta && absd(Q1, Q0) < beta)) return;
  // Each flag tells whether its side is flat near the edge. It selects the long strong filter, or
  // widens tc and lets the second sample change.
  const bool ap = absd(P2, P0) < beta, aq = absd(Q2, Q0) < beta;
  if (strong) {
    // p3 and q3 are read by the strong filter only.
    const int P3 = p[-4 * inc], Q3 = p[3 * inc];
    // With alpha 40 the limit is 12: a step of 11 across the edge still gets the long filter, a
    // step of 12 does not.
    const bool s = absd(P0, Q0) < (alpha >> 2) + 2;
    if (ap && s) {
      // The weights sum to the divisor here and in the other strong formulas, so results stay
      // within the range of their inputs and need no clip to maxVal.
      p[-inc] = T((P2 + 2 * P1 + 2 * P0 + 2 * Q0 + Q1 + 4) >> 3);
      p[-2 * inc] = T((P2 + P1 + P0 + Q0 + 2) >> 2);
      p[-3 * inc] = T((2 * P3 + 3 * P2 + P1 + P0 + Q0 + 4) >> 3);
    } else {
      p[-inc] = T((2 * P1 + P0 + Q1 + 2) >> 2);
    }
    if (aq && s) {
      p[0] = T((P1 + 2 * P0 + 2 * Q0 + 2 * Q1 + Q2 + 4) >> 3);
      p[inc] = T((P0 + Q0 + Q1 + Q2 + 2) >> 2);
      p[2 * inc] = T((2 * Q3 + 3 * Q2 + Q1 + Q0 + P0 + 4) >> 3);
    } else {
      p[0] = T((2 * Q1 + Q0 + P1 + 2) >> 2);
    }
    return;
  }
  // The flags add as 0 or 1: tc0 2 with both sides flat gives tc 4.
  const int tc = tc0 + ap + aq;
  // P1 = P0 = 60 and Q0 = Q1 = 70 give (40 - 10 + 4) >> 3 = 4; with tc 2 delta becomes 2, and the
  // edge samples become 62 and 68.
  int delta = (4 * (Q0 - P0) + (P1 - Q1) + 4) >> 3;
  delta = delta < -tc ? -tc : (delta > tc ? tc : delta);
  auto clip = [maxVal](int v) { return T(v < 0 ? 0 : (v > maxVal ? maxVal : v)); };
  auto clipTc = [tc0](int v) { return v < -tc0 ? -tc0 : (v > tc0 ? tc0 : v); };
  const int avg = (P0 + Q0 + 1) >> 1;
  p[-inc] = clip(P0 + delta);
  p[0] = clip(Q0 - delta);
  // The limit is tc0, not the widened tc, so tc0 0 keeps P1. The result lies between P1 and the
  // average of P2 and avg, hence no clip to maxVal.
  if (ap) p[-2 * inc] = T(P1 + clipTc((P2 + avg - 2 * P1) >> 1));
  if (aq) p[inc] = T(Q1 + clipTc((Q2 + avg - 2 * Q1) >> 1));
}

// Chroma line: only p0 and q0 change. tc0 + 1 wraps in the sample type.
template <class T>
void chromaLine(T* q0, ptrdiff_t inc, int tc0, int alpha, int beta, bool strong, int maxVal) {
  T* p = q0;
  const int P1 = p[-2 * inc], P0 = p[-inc], Q0 = p[0], Q1 = p[inc];
  if (!(absd(P0, Q0) < alpha && absd(P1, P0) < beta && absd(Q1, Q0) < beta)) return;
  if (strong) {
    p[-inc] = T((2 * P1 + P0 + Q1 + 2) >> 2);
    p[0] = T((2 * Q1 + Q0 + P1 + 2) >> 2);
    return;
  }
  // With 8-bit samples tc0 255 gives tc 0, so delta is 0 and the line keeps its samples. The byte
  // add in chromaFilter wraps the same way.
  const int tc = T(tc0 + 1);
  int delta = (4 * (Q0 - P0) + (P1 - Q1) + 4) >> 3;
  delta = delta < -tc ? -tc : (delta > tc ? tc : delta);
  auto clip = [maxVal](int v) { return T(v < 0 ? 0 : (v > maxVal ? maxVal : v)); };
  p[-inc] = clip(P0 + delta);
  p[0] = clip(Q0 - delta);
}

// 8-bit kernels with the exported argument lists.
void lumaVerEdge8u(uint8_t* p, int32_t step, const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr,
                   const uint8_t* bs);
void lumaHorEdge8u(uint8_t* p, int32_t step, const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr,
                   const uint8_t* bs);
// alpha and beta come by value here, one of each for the whole call, not through pointers.
void lumaVerEdgeMBAFF8u(uint8_t* p, int32_t step, uint32_t alpha, uint32_t beta, const uint8_t* thr, const uint8_t* bs);
void chromaVerEdge8u(uint8_t* p, int32_t step, const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr,
                     const uint8_t* bs);
void chromaHorEdge8u(uint8_t* p, int32_t step, const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr,
                     const uint8_t* bs);
void chromaVerEdgeC2(uint8_t* p, int32_t step, const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr,
                     const uint8_t* bs);
void chromaHorEdgeC2(uint8_t* p, int32_t step, const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr,
                     const uint8_t* bs);
void chromaVerEdgeC2Rec(const DeblockEdgeArgs& a);
void chromaHorEdgeC2Rec(const DeblockEdgeArgs& a);
void chromaVerEdgeMBAFF8u(uint8_t* p, int32_t step, uint32_t alpha, uint32_t beta, const uint8_t* thr,
                          const uint8_t* bs);
void chroma422VerEdge8u(const DeblockEdgeArgs& a);
void chroma422HorEdge8u(const DeblockEdgeArgs& a);

// 16-bit kernels.
void lumaVerEdge16u(const DeblockEdge16uArgs& a);
void lumaHorEdge16u(const DeblockEdge16uArgs& a);
void lumaVerEdgeMBAFF16u(const DeblockEdge16uArgs& a);
void chromaVerEdge16u(const DeblockEdge16uArgs& a);
void chromaHorEdge16u(const DeblockEdge16uArgs& a);
void chromaVerEdgeMBAFF16u(const DeblockEdge16uArgs& a);
void chroma422VerEdge16u(const DeblockEdge16uArgs& a);
void chroma422HorEdge16u(const DeblockEdge16uArgs& a);

}  // namespace zorvc::ref
