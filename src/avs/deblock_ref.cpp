/*
 * Applies the edge filters one position at a time in plain integer arithmetic. The four exported
 * functions map strength bytes and thresholds onto edges; edge picks the mode and walks along the
 * positions, and filterAt tests the samples and rewrites up to two on each side. Vertical and
 * horizontal edges differ only in which of the two distances is 1 and which is the row step.
 */
#include <cstdlib>

#include "avs/deblock.h"
#include "core/arith.h"
#include "h264/inter/inter_records.h"

namespace zorvc::ref {
namespace {

enum Mode { kNone, kNormal, kStrong };

// Filters one position; s points at q0, d is the distance to the next sample
// across the edge.
void filterAt(uint8_t* s, int64_t d, Mode mode, int alpha, int beta, int c, bool luma) {
  auto px = [&](int i) -> uint8_t& { return *reinterpret_cast<uint8_t*>(reinterpret_cast<intptr_t>(s) + i * d); };
  // All six samples are copied first, so the writes through px below cannot feed into later
  // formulas.
  const int p2 = px(-3), p1 = px(-2), p0 = px(-1), q0 = px(0), q1 = px(1), q2 = px(2);
  if (!(std::abs(p0 - q0) < alpha && std::abs(p1 - p0) < beta && std::abs(q1 - q0) < beta)) return;
  if (mode == kNormal) {
    // For p1 = p0 = 100 and q0 = q1 = 120 this is (60 - 20 + 4) >> 3 = 5; c = 4 limits it to 4,
    // giving 104 and 116.
    const int dl = clamp3((3 * (q0 - p0) + (p1 - q1) + 4) >> 3, -c, c);
    const int np0 = clipU8(p0 + dl), nq0 = clipU8(q0 - dl);
    px(-1) = uint8_t(np0);
    px(0) = uint8_t(nq0);
    if (luma) {
      // Uses the filtered np0 and nq0 but the original p1 and p2.
      if (std::abs(p2 - p0) < beta) px(-2) = clipU8(p1 + clamp3((3 * (np0 - p1) + (p2 - nq0) + 4) >> 3, -c, c));
      if (std::abs(q2 - q0) < beta) px(1) = clipU8(q1 - clamp3((3 * (q1 - nq0) + (np0 - q2) + 4) >> 3, -c, c));
    }
  } else {
    const bool small = std::abs(p0 - q0) < (alpha >> 2) + 2;
    const bool ap = small && std::abs(p2 - p0) < beta, aq = small && std::abs(q2 - q0) < beta;
    if (ap) {
      px(-1) = uint8_t((p1 + 2 * p0 + q0 + 2) >> 2);
      if (luma) px(-2) = uint8_t((2 * p1 + p0 + q0 + 2) >> 2);
    } else {
      px(-1) = uint8_t((2 * p1 + p0 + q0 + 2) >> 2);
    }
    if (aq) {
      px(0) = uint8_t((q1 + 2 * q0 + p0 + 2) >> 2);
      if (luma) px(1) = uint8_t((2 * q1 + q0 + p0 + 2) >> 2);
    } else {
      px(0) = uint8_t((2 * q1 + q0 + p0 + 2) >> 2);
    }
  }
}

// One edge of 2 * half positions; first points at q0 of position 0, along is
// the distance between positions, across the distance across the edge.
void edge(uint8_t* first, int64_t along, int64_t across, int half, uint8_t bs0, uint8_t bs1, int alpha, int beta,
          int c, bool luma) {
  if (bs0 == 0 && bs1 == 0) return;
  // The mode is settled for the whole edge: one half below 2 gives both halves the normal filter.
  const bool strong = bs0 == 2 && bs1 == 2;
  for (int i = 0; i < 2 * half; ++i) {
    const uint8_t bs = i < half ? bs0 : bs1;
    if (bs == 0) continue;
    filterAt(reinterpret_cast<uint8_t*>(reinterpret_cast<intptr_t>(first) + i * along), across,
             strong ? kStrong : kNormal, alpha, beta, c, luma);
  }
}

}  // namespace

void deblockLumaVerEdges(const DeblockEdgeArgs* a) {
  const uint8_t* bs = a->pBS;
  if (!(bs[0] | bs[1] | bs[2] | bs[3])) return;
  // Bytes 0 and 2 are the upper and lower halves of column 0; bytes 1 and 3 are those of column 8.
  edge(a->pSrcDst, a->step, 1, 8, bs[0], bs[2], a->pAlpha[0], a->pBeta[0], a->pThresholds[0], true);
  edge(a->pSrcDst + 8, a->step, 1, 8, bs[1], bs[3], a->pAlpha[1], a->pBeta[1], a->pThresholds[1], true);
}

void deblockLumaHorEdges(const DeblockEdgeArgs* a) {
  const uint8_t* bs = a->pBS;
  if (!(bs[0] | bs[1] | bs[2] | bs[3])) return;
  // Here the halves lie side by side, so bytes 0 and 1 belong to the first edge.
  edge(a->pSrcDst, 1, a->step, 8, bs[0], bs[1], a->pAlpha[0], a->pBeta[0], a->pThresholds[0], true);
  edge(offsetRows(a->pSrcDst, 8, a->step), 1, a->step, 8, bs[2], bs[3], a->pAlpha[1], a->pBeta[1],
       a->pThresholds[1], true);
}

void deblockChromaVerEdge(const DeblockEdgeArgs* a) {
  edge(a->pSrcDst, a->step, 1, 4, a->pBS[0], a->pBS[2], a->pAlpha[0], a->pBeta[0], a->pThresholds[0], false);
}

void deblockChromaHorEdge(const DeblockEdgeArgs* a) {
  edge(a->pSrcDst, 1, a->step, 4, a->pBS[0], a->pBS[1], a->pAlpha[0], a->pBeta[0], a->pThresholds[0], false);
}

}  // namespace zorvc::ref
