// Plain deblocking kernels: each edge is filtered line by line, edges in
// order, with the filter chosen per line by each form's own rule.
#include "h264/inter/deblock_ref.h"

namespace zorvc::ref {
namespace {

// One edge of `lines` lines; line i starts `along` elements after line i-1
// and its samples are `across` apart. Lines of one segment share bs[i / seg]
// and thr[i / seg]; strongOf(i, bS) picks the filter of a line.
template <bool Luma, class T, class Thr, class Strong>
void edge(T* q0, ptrdiff_t along, ptrdiff_t across, int lines, int seg, const uint8_t* bs, const Thr* thr, int alpha,
          int beta, int maxVal, Strong strongOf) {
  for (int i = 0; i < lines; ++i) {
    const int b = bs[i / seg];
    // A bS of 0 skips the line before its threshold or samples are touched, so strongOf is not
    // called with 0.
    if (b == 0) continue;
    T* line = q0 + ptrdiff_t(i) * along;
    if constexpr (Luma)
      lumaLine(line, across, thr[i / seg], alpha, beta, strongOf(i, b), maxVal);
    else
      chromaLine(line, across, thr[i / seg], alpha, beta, strongOf(i, b), maxVal);
  }
}

// Decides from bS alone, so two segments of the same edge can take different filters.
constexpr auto kPerSegment = [](int, int b) { return b == 4; };
// Keeps the normal filter even on a line whose bS is 4.
constexpr auto kNever = [](int, int) { return false; };

bool all4(const uint8_t* bs, int n) {
  for (int i = 0; i < n; ++i)
    if (bs[i] != 4) return false;
  return true;
}

// 4:2:2 chroma, 8- and 16-bit: strong wherever bS is 4.
template <class T, class Thr>
void chroma422Ver(T* p, ptrdiff_t step, const Thr* alpha, const Thr* beta, const Thr* thr, const uint8_t* bs,
                  int maxVal) {
  // The two edges lie 4 columns apart, but their bS lie 8 bytes apart and their thresholds 4: edge
  // 1 reads bs[8..11] with thr[4..7], and bs[4..7] stays unread.
  for (int k = 0; k < 2; ++k)
    edge<false>(p + 4 * k, step, 1, 16, 4, bs + 8 * k, thr + 4 * k, alpha[k], beta[k], maxVal, kPerSegment);
}

template <class T, class Thr>
void chroma422Hor(T* p, ptrdiff_t step, const Thr* alpha, const Thr* beta, const Thr* thr, const uint8_t* bs,
                  int maxVal) {
  // Four edges, 4 rows apart, with bS and thresholds both packed 4 per edge. Edge 2 starts at row
  // 8 and reads bs[8..11], thr[8..11] and alpha[1], which the three internal edges share.
  for (int k = 0; k < 4; ++k)
    edge<false>(p + 4 * k * step, 1, step, 8, 2, bs + 4 * k, thr + 4 * k, alpha[k ? 1 : 0], beta[k ? 1 : 0], maxVal,
                kPerSegment);
}

// 8-bit 4:2:0 chroma; `pair` is 2 for interleaved planes (plane = byte
// parity), crAlpha / crThr the offsets of the Cr parameters.
void chroma420(uint8_t* p, ptrdiff_t along, ptrdiff_t across, ptrdiff_t edgeStep, int planes, const uint8_t* alpha,
               const uint8_t* beta, const uint8_t* thr, const uint8_t* bs, int crAlpha, int crThr, bool strongPerHalf) {
  // Plane c starts at byte c, and both planes use the same bS.
  for (int c = 0; c < planes; ++c)
    for (int k = 0; k < 2; ++k) {
      const uint8_t* b = bs + 8 * k;
      auto strong = [&](int i, int) {
        if (k != 0) return false;
        return strongPerHalf ? all4(bs + 2 * (i / 4), 2) : all4(bs, 4);
      };
      // With crAlpha 2 and crThr 8, edge 1 of plane 1 reads alpha[3] and thr[12..15]. With both 0
      // the planes read the same parameters.
      edge<false>(p + c + k * edgeStep, along, across, 8, 2, b, thr + c * crThr + 4 * k, alpha[c * crAlpha + k],
                  beta[c * crAlpha + k], 255, strong);
    }
}

}  // namespace

void lumaVerEdge8u(uint8_t* p, int32_t step, const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr,
                   const uint8_t* bs) {
  // Edges must go left to right, since the q samples one edge changes are p samples of the next.
  for (int k = 0; k < 4; ++k) {
    // Edge 0: strong on a half of 8 rows whose two bS are both 4.
    auto strong = [&](int r, int) { return k == 0 && all4(bs + 2 * (r / 8), 2); };
    edge<true>(p + 4 * k, step, 1, 16, 4, bs + 4 * k, thr + 4 * k, alpha[k ? 1 : 0], beta[k ? 1 : 0], 255, strong);
  }
}

void lumaHorEdge8u(uint8_t* p, int32_t step, const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr,
                   const uint8_t* bs) {
  for (int k = 0; k < 4; ++k) {
    // One decision for all 16 columns: bS 4, 4, 4, 3 gives the normal filter everywhere, where the
    // vertical edge would still filter rows 0..7 strongly.
    const bool s = k == 0 && all4(bs, 4);
    edge<true>(p + ptrdiff_t(4 * k) * step, 1, step, 16, 4, bs + 4 * k, thr + 4 * k, alpha[k ? 1 : 0], beta[k ? 1 : 0],
               255, [s](int, int) { return s; });
  }
}

void lumaVerEdgeMBAFF8u(uint8_t* p, int32_t step, uint32_t alpha, uint32_t beta, const uint8_t* thr,
                        const uint8_t* bs) {
  // A single edge of 8 rows, two per bS: row 5 uses bs[2], and is strong if that byte is 4
  // whatever its neighbours hold.
  edge<true>(p, step, 1, 8, 2, bs, thr, int(alpha), int(beta), 255, kPerSegment);
}

void chromaVerEdge8u(uint8_t* p, int32_t step, const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr,
                     const uint8_t* bs) {
  chroma420(p, step, 1, 4, 1, alpha, beta, thr, bs, 0, 0, false);
}

void chromaHorEdge8u(uint8_t* p, int32_t step, const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr,
                     const uint8_t* bs) {
  chroma420(p, 1, step, ptrdiff_t(4) * step, 1, alpha, beta, thr, bs, 0, 0, false);
}

void chromaVerEdgeC2(uint8_t* p, int32_t step, const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr,
                     const uint8_t* bs) {
  // Samples of one plane are 2 bytes apart, so the internal edge, 4 samples in, is 8 bytes away.
  chroma420(p, step, 2, 8, 2, alpha, beta, thr, bs, 0, 0, false);
}

void chromaHorEdgeC2(uint8_t* p, int32_t step, const uint8_t* alpha, const uint8_t* beta, const uint8_t* thr,
                     const uint8_t* bs) {
  // Unlike the vertical form, strength is decided per half of the edge, hence the final true.
  chroma420(p, 2, step, ptrdiff_t(4) * step, 2, alpha, beta, thr, bs, 0, 0, true);
}

void chromaVerEdgeC2Rec(const DeblockEdgeArgs& a) {
  // Plane 1 has its own alpha and beta from index 2 and thresholds from index 8.
  chroma420(a.pSrcDst, a.step, 2, 8, 2, a.pAlpha, a.pBeta, a.pThresholds, a.pBS, 2, 8, false);
}

void chromaHorEdgeC2Rec(const DeblockEdgeArgs& a) {
  chroma420(a.pSrcDst, 2, a.step, ptrdiff_t(4) * a.step, 2, a.pAlpha, a.pBeta, a.pThresholds, a.pBS, 2, 8, true);
}

void chromaVerEdgeMBAFF8u(uint8_t* p, int32_t step, uint32_t alpha, uint32_t beta, const uint8_t* thr,
                          const uint8_t* bs) {
  // Four rows with one bS and one threshold each.
  edge<false>(p, step, 1, 4, 1, bs, thr, int(alpha), int(beta), 255, kPerSegment);
}

void chroma422VerEdge8u(const DeblockEdgeArgs& a) {
  chroma422Ver(a.pSrcDst, a.step, a.pAlpha, a.pBeta, a.pThresholds, a.pBS, 255);
}

void chroma422HorEdge8u(const DeblockEdgeArgs& a) {
  chroma422Hor(a.pSrcDst, a.step, a.pAlpha, a.pBeta, a.pThresholds, a.pBS, 255);
}

namespace {
// Largest sample value: a bitDepth of 10 gives 1023. The mask keeps the shift count below 32,
// where the shift is defined.
int maxOf(const DeblockEdge16uArgs& a) { return int((1u << (unsigned(a.bitDepth) & 31)) - 1u); }
}  // namespace

void lumaVerEdge16u(const DeblockEdge16uArgs& a) {
  // Unlike the 8-bit form, strength goes by each segment's own bS, on internal edges too.
  for (int k = 0; k < 4; ++k)
    edge<true>(a.pSrcDst + 4 * k, a.step, 1, 16, 4, a.pBS + 4 * k, a.pThresholds + 4 * k, a.pAlpha[k ? 1 : 0],
               a.pBeta[k ? 1 : 0], maxOf(a), kPerSegment);
}

void lumaHorEdge16u(const DeblockEdge16uArgs& a) {
  for (int k = 0; k < 4; ++k)
    edge<true>(a.pSrcDst + ptrdiff_t(4 * k) * a.step, 1, a.step, 16, 4, a.pBS + 4 * k, a.pThresholds + 4 * k,
               a.pAlpha[k ? 1 : 0], a.pBeta[k ? 1 : 0], maxOf(a), kPerSegment);
}

void lumaVerEdgeMBAFF16u(const DeblockEdge16uArgs& a) {
  edge<true>(a.pSrcDst, a.step, 1, 8, 2, a.pBS, a.pThresholds, a.pAlpha[0], a.pBeta[0], maxOf(a), kPerSegment);
}

void chromaVerEdge16u(const DeblockEdge16uArgs& a) {
  // Both edges may be strong here, while the horizontal form keeps its internal edge normal.
  for (int k = 0; k < 2; ++k)
    edge<false>(a.pSrcDst + 4 * k, a.step, 1, 8, 2, a.pBS + 8 * k, a.pThresholds + 4 * k, a.pAlpha[k], a.pBeta[k],
                maxOf(a), kPerSegment);
}

void chromaHorEdge16u(const DeblockEdge16uArgs& a) {
  // Edge 0 strong per segment whose bS is 4; the internal edge never.
  edge<false>(a.pSrcDst, 1, a.step, 8, 2, a.pBS, a.pThresholds, a.pAlpha[0], a.pBeta[0], maxOf(a), kPerSegment);
  // A bS of 4 here still filters the line, but with the normal filter and its threshold.
  edge<false>(a.pSrcDst + ptrdiff_t(4) * a.step, 1, a.step, 8, 2, a.pBS + 8, a.pThresholds + 4, a.pAlpha[1], a.pBeta[1],
              maxOf(a), kNever);
}

void chromaVerEdgeMBAFF16u(const DeblockEdge16uArgs& a) {
  edge<false>(a.pSrcDst, a.step, 1, 4, 1, a.pBS, a.pThresholds, a.pAlpha[0], a.pBeta[0], maxOf(a), kPerSegment);
}

void chroma422VerEdge16u(const DeblockEdge16uArgs& a) {
  chroma422Ver(a.pSrcDst, a.step, a.pAlpha, a.pBeta, a.pThresholds, a.pBS, maxOf(a));
}

void chroma422HorEdge16u(const DeblockEdge16uArgs& a) {
  chroma422Hor(a.pSrcDst, a.step, a.pAlpha, a.pBeta, a.pThresholds, a.pBS, maxOf(a));
}

}  // namespace zorvc::ref
