/*
 * Filters noise around edges in an 8-bit plane, block by block, with help from the previous frame.
 * The init call carves state, block records, edge map and scratch buffers out of one allocation,
 * which later calls reuse. A frame call first measures every 8x8 block and fills the edge map,
 * then copies the region to the destination, and finally rewrites samples in the blocks that have
 * edges or lie beside a strong gradient. The passes are separate because choosing a block needs
 * its neighbours' statistics. One state serves one call at a time, since the scratch buffers are
 * shared.
 */
#include "videoproc/mosquito.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/checks.h"
#include "core/memory.h"

namespace zorvc {

namespace {

constexpr int32_t kNb = 12;  // neighbourhood side and step

// Insertion sort in place, then the element of zero-based rank k; the caller's array is left
// sorted.
uint8_t kthOf(uint8_t* v, int n, int k) {
  for (int i = 1; i < n; ++i) {
    const uint8_t x = v[i];
    int j = i - 1;
    for (; j >= 0 && v[j] > x; --j) v[j + 1] = v[j];
    v[j + 1] = x;
  }
  return v[k];
}

// Median of the 3x3 window centred at offset (a, b) from c.
uint8_t windowMedian(const uint8_t* c, int a, int b) {
  uint8_t v[9];
  int k = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) v[k++] = c[(b + dy) * kNb + a + dx];
  return kthOf(v, 9, 4);
}

// Mean of a 3x3 window without its bottom-right sample.
uint8_t windowMean8(const uint8_t* c, int a, int b) {
  // Eight samples remain, so the mean is a shift, rounded down.
  int s = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx != 1 || dy != 1) s += c[(b + dy) * kNb + a + dx];
  return uint8_t(s >> 3);
}

// Window centres as (column, row) offsets: the sample itself and its four diagonal neighbours.
constexpr int kCrossC[5][2] = {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}};

int64_t align16(int64_t v) { return (v + 15) & ~int64_t(15); }

struct Layout {
  int64_t recordBytes, mapBytes, total;
  int32_t mapStep;
};

// Records and edge map are sized from the largest block grid a region of
// this size can have (margins and pad included).
Layout layoutFor(int32_t w, int32_t h) {
  Layout l;
  l.recordBytes = align16(int64_t(sizeof(MosquitoBlockRecord)) * (w / 8 + 3) * (h / 8 + 3));
  const int64_t mapStep = int64_t(w) + 16;  // sizes near INT32_MAX must not wrap
  // Clamping happens only for widths whose map is already too large, so the total is then refused
  // by the init call and the clamped step is never used.
  l.mapStep = int32_t(std::min<int64_t>(mapStep, INT32_MAX));
  l.mapBytes = align16(mapStep * (int64_t(h) + 16));
  // The leading 16 bytes allow for aligning the start, and the final 64 hold the activity block.
  l.total = 16 + align16(sizeof(DenoiseMosquitoState)) + align16(sizeof(DenoiseMosquitoWork)) + l.recordBytes +
            l.mapBytes + 2 * align16(kNb * kNb) + 64;
  return l;
}

// Smooths with (1,2,1) x (1,2,1) / 16, rounded down, writing into the buffer it reads. Going down
// each column in turn, a sample sees its left and upper neighbours already smoothed and the others
// raw, so swapping the loops would change the result. The outermost rows and columns stay raw.
void smooth121(uint8_t* S) {
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 10; ++r) {
      const uint8_t* a = S + r * kNb + c;
      const int s = a[0] + 2 * a[1] + a[2] + 2 * a[kNb] + 4 * a[kNb + 1] + 2 * a[kNb + 2] + a[2 * kNb] +
                    2 * a[2 * kNb + 1] + a[2 * kNb + 2];
      S[(r + 1) * kNb + c + 1] = uint8_t(s >> 4);
    }
}

}  // namespace

// Places blocks every 8 samples, each needing a 12x12 neighbourhood, and requires at least two
// blocks in each direction. Up to two samples outside the region's left and top are used where the
// image has them.
bool mosquitoGrid(int32_t imgWidth, int32_t imgHeight, int32_t roiX, int32_t roiY, int32_t roiWidth,
                  int32_t roiHeight, MosquitoGrid& g) {
  auto last = [](int32_t pos, int32_t size, int32_t img) {
    // Finds the last allowed neighbourhood start, rounded up to a multiple of 8 if the image
    // extends far enough. For size 64 at position 0, d is 52 and pad 4: an image 80 wide gives 56
    // and 8 columns, one 64 wide keeps 52 and 7 columns.
    const int32_t d = size - 12, r = d % 8, pad = r == 0 ? 0 : 8 - r;
    return int64_t(pos) + size + pad <= img ? d + pad : d;
  };
  g.marginX = roiX < 2 ? roiX : 2;
  g.marginY = roiY < 2 ? roiY : 2;
  const int32_t lx = last(roiX, roiWidth, imgWidth) + g.marginX, ly = last(roiY, roiHeight, imgHeight) + g.marginY;
  if (lx < 8 || ly < 8) return false;
  g.cols = lx / 8 + 1, g.rows = ly / 8 + 1;
  return true;
}

// Takes Sobel gradients at the 64 block samples and sums up the block in its record. It reads only
// rows and columns 1 to 10 of S, exactly those smooth121 has smoothed.
void ownzoriMosquitoEdgeStats8x8_8u(const uint8_t* S, const DenoiseMosquitoState& st, MosquitoBlockRecord& rec,
                                    uint8_t edgeFlags[64]) {
  int32_t E = 0, F = 0, gmax = 0;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      auto s = [&](int r, int c) { return int(S[r * kNb + c]); };
      const int gy = (s(j + 3, i + 1) + 2 * s(j + 3, i + 2) + s(j + 3, i + 3)) -
                     (s(j + 1, i + 1) + 2 * s(j + 1, i + 2) + s(j + 1, i + 3));
      const int gx = (s(j + 1, i + 3) + 2 * s(j + 2, i + 3) + s(j + 3, i + 3)) -
                     (s(j + 1, i + 1) + 2 * s(j + 2, i + 1) + s(j + 3, i + 1));
      const int g = std::abs(gx) + std::abs(gy);
      const bool edge = g > st.edgeGradientThreshold;
      edgeFlags[j * 8 + i] = edge ? 1 : 0;
      E += edge;
      // Gradients between the two thresholds count as neither edge nor flat.
      F += g < st.flatGradientThreshold;
      if (g > gmax) gmax = g;
    }
  rec.edges = E > st.edgeCountThreshold;
  rec.strongGradient = gmax > st.strongGradientThreshold;
  // Flat samples must outnumber the in-between ones by flatRatio and also pass a minimum count.
  // With the initial thresholds, 6 edge and 40 flat samples leave 18 between: 40 > 18 and 40 > 32,
  // so the block is flat, and with 6 > 4 it has edges as well.
  rec.flat = F > st.flatRatio * (64 - E - F) && F > st.flatCountThreshold;
}

// The centre weighs 8 and its eight neighbours 1 each, 16 in all. A centre of 100 among neighbours
// of 84 gives (800 + 672) / 16 = 92.
uint8_t ownzoriMosquitoCentreMean3x3_8u(const uint8_t* c) {
  int s = 7 * c[0];  // 8 x centre, the centre being one of the nine
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) s += c[dy * kNb + dx];
  return uint8_t(s >> 4);
}

// Uses the current frame only: the median of the nine window medians around the sample, covering
// 5x5 samples.
uint8_t ownzoriMosquitoMedianOfMedians_8u(const uint8_t* c) {
  uint8_t m[9];
  int k = 0;
  for (int b = -1; b <= 1; ++b)
    for (int a = -1; a <= 1; ++a) m[k++] = windowMedian(c, a, b);
  return kthOf(m, 9, 4);
}

// Five window medians from the current frame and four from the previous one make nine values,
// whose median is returned.
uint8_t ownzoriMosquitoTemporalMedian_8u(const uint8_t* c, const uint8_t* p) {
  static constexpr int kP[4][2] = {{-1, -1}, {1, -1}, {-1, 0}, {0, 0}};
  uint8_t m[9];
  int k = 0;
  for (auto& o : kCrossC) m[k++] = windowMedian(c, o[0], o[1]);
  for (auto& o : kP) m[k++] = windowMedian(p, o[0], o[1]);
  return kthOf(m, 9, 4);
}

// Milder variant with window means: five from the current frame and two from the previous one, of
// which the middle value is taken.
uint8_t ownzoriMosquitoTemporalMeanMedian_8u(const uint8_t* c, const uint8_t* p) {
  static constexpr int kP[2][2] = {{-1, 0}, {0, 0}};
  uint8_t m[7];
  int k = 0;
  for (auto& o : kCrossC) m[k++] = windowMean8(c, o[0], o[1]);
  for (auto& o : kP) m[k++] = windowMean8(p, o[0], o[1]);
  return kthOf(m, 7, 3);
}

// First grades how much each sample differs from the previous frame, then picks a filter by grade.
// C and P are private copies, so results written to dst never feed into neighbouring samples.
void ownzoriFilterDenoiseMosquitoBlocks_8u(const uint8_t* C, const uint8_t* P, int32_t x0, int32_t y0,
                                           int32_t roiWidth, int32_t roiHeight, const MosquitoBlockRecord& rec,
                                           const uint8_t* edges, int32_t edgeStep, int32_t strongActivity,
                                           int32_t weakActivity, uint8_t* activity, uint8_t* dst, int32_t dstStep) {
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) {
      int act = 0;
      // Only flat blocks are graded; elsewhere the grade stays 0 and the spatial mean is used.
      if (rec.flat) {
        const uint8_t* c = C + (j + 2) * kNb + i + 2;
        const uint8_t* p = P + (j + 2) * kNb + i + 2;
        const int d = std::abs(c[0] - p[0]) + std::abs(c[-1] - p[-1]) + std::abs(c[1] - p[1]) +
                      std::abs(c[-kNb] - p[-kNb]) + std::abs(c[kNb] - p[kNb]);
        // With the initial thresholds of 20 and 6, a summed difference of 21 gives 2, 7 to 20
        // gives 1, and 6 or less gives 0.
        act = d > strongActivity ? 2 : (d > weakActivity ? 1 : 0);
      }
      activity[j * 8 + i] = uint8_t(act);
    }
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) {
      // Leaves the region's last two columns and rows, and samples on or next to an edge, as the
      // caller copied them.
      if (x0 + i + 2 >= roiWidth || y0 + j + 2 >= roiHeight || edges[j * edgeStep + i] != 0) continue;
      const int act = activity[j * 8 + i];
      // A strong change from the previous frame is kept unfiltered.
      if (act == 2) continue;
      const uint8_t* c = C + (j + 2) * kNb + i + 2;
      const uint8_t* p = P + (j + 2) * kNb + i + 2;
      uint8_t v;
      if (act == 0) v = ownzoriMosquitoCentreMean3x3_8u(c);
      else if (!rec.edges) v = ownzoriMosquitoTemporalMeanMedian_8u(c, p);
      else if (rec.changed) v = ownzoriMosquitoMedianOfMedians_8u(c);
      else v = ownzoriMosquitoTemporalMedian_8u(c, p);
      dst[ptrdiff_t(j) * dstStep + i] = v;
    }
}

}  // namespace zorvc

using namespace zorvc;

extern "C" {

// On failure *ppState is left untouched.
ZORVC_API ZorStatus zoriFilterDenoiseMosquitoInitAlloc_8u_C1(DenoiseMosquitoState** ppState, int32_t width,
                                                             int32_t height) {
  ZORVC_TRY(checkNotNull(ppState));
  if (width < 1 || height < 1) return StatusBadSize;
  const Layout l = layoutFor(width, height);
  if (l.total > INT32_MAX) return StatusNoMemory;
  auto* raw = static_cast<uint8_t*>(ownMalloc(int32_t(l.total)));
  if (raw == nullptr) return StatusNoMemory;
  ownZeroBytes(raw, int32_t(l.total));
  // Moves up to the next multiple of 16, by 0 to 15 bytes. Each part before the scratch buffers
  // has a size rounded to 16, so the parts after it stay aligned too.
  uint8_t* p = raw + ((16 - (reinterpret_cast<uintptr_t>(raw) & 15)) & 15);
  auto* st = reinterpret_cast<DenoiseMosquitoState*>(p);
  p += align16(sizeof(DenoiseMosquitoState));
  auto* work = reinterpret_cast<DenoiseMosquitoWork*>(p);
  p += align16(sizeof(DenoiseMosquitoWork));
  work->records = reinterpret_cast<MosquitoBlockRecord*>(p);
  p += l.recordBytes;
  work->edgeMap = p;
  p += l.mapBytes;
  work->prevNeighbourhood = p;
  work->curNeighbourhood = p + align16(kNb * kNb);
  work->activity = p + 2 * align16(kNb * kNb);
  work->edgeMapStep = l.mapStep;
  work->neighbourhoodStep = kNb;
  *st = DenoiseMosquitoState{width, height, 8, 8, 4, 12, 16, 4, 1, 32, 20, 2, 16, 6, work, raw};
  *ppState = st;
  return StatusOk;
}

// The state lies inside the raw block, so this one free releases everything, and pState is invalid
// afterwards.
ZORVC_API ZorStatus zoriFilterDenoiseMosquitoFree_8u_C1(DenoiseMosquitoState* pState) {
  ZORVC_TRY(checkNotNull(pState));
  ZORVC_TRY(checkNotNull(pState->raw));
  ownFree(pState->raw);
  return StatusOk;
}

ZORVC_API ZorStatus zoriFilterDenoiseMosquito_8u_C1R(const DenoiseMosquitoFrameArgs* pFrames, int32_t srcStep,
                                                     uint8_t* pDst, int32_t dstStep, int32_t imgWidth,
                                                     int32_t imgHeight, int32_t roiX, int32_t roiY,
                                                     int32_t roiWidth, int32_t roiHeight,
                                                     DenoiseMosquitoState* pState) {
  ZORVC_TRY(checkNotNull(pState));
  ZORVC_TRY(checkNotNull(pState->work));
  ZORVC_TRY(checkNotNull(pFrames, pDst));
  ZORVC_TRY(checkNotNull(pFrames->pPrev, pFrames->pCur));
  const DenoiseMosquitoState& st = *pState;
  if (st.width < 1 || st.height < 1) return StatusBadSize;
  if (imgWidth < 1 || imgHeight < 1 || roiX < 0 || roiY < 0) return StatusBadSize;
  // The region must have the size given at init, because records and edge map were sized for it.
  // The sums are 64-bit so that large positions can't wrap.
  if (int64_t(roiX) + roiWidth > imgWidth || int64_t(roiY) + roiHeight > imgHeight || roiHeight != st.height ||
      roiWidth != st.width)
    return StatusBadSize;
  MosquitoGrid g;
  if (!mosquitoGrid(imgWidth, imgHeight, roiX, roiY, roiWidth, roiHeight, g)) return StatusRegionTooSmall;

  DenoiseMosquitoWork& wk = *st.work;
  const uint8_t* prev = pFrames->pPrev + ptrdiff_t(roiY) * srcStep + roiX;  // ROI origin
  const uint8_t* cur = pFrames->pCur + ptrdiff_t(roiY) * srcStep + roiX;
  uint8_t* dst = pDst + ptrdiff_t(roiY) * dstStep + roiX;
  const int32_t es = wk.edgeMapStep;
  uint8_t* emap = wk.edgeMap + 2 * es + 2;  // entry of ROI sample (0, 0)
  // i is the block row and j the block column. The result is the neighbourhood's corner, two
  // samples up and left of the block itself.
  auto nbOrigin = [&](const uint8_t* base, int32_t i, int32_t j) {
    return base + ptrdiff_t(8 * i - g.marginY) * srcStep + (8 * j - g.marginX);
  };

  // Entries outside this call's grid must read as "no edge".
  ownZeroBytes(wk.edgeMap, int32_t(layoutFor(st.width, st.height).mapBytes));
  // First pass: block statistics and edge samples (2) of every block.
  for (int32_t i = 0; i < g.rows; ++i)
    for (int32_t j = 0; j < g.cols; ++j) {
      MosquitoBlockRecord& rec = wk.records[i * g.cols + j];
      ownzoriCopy_8u_C1R(nbOrigin(prev, i, j), srcStep, wk.prevNeighbourhood, kNb, kNb, kNb);
      ownzoriCopy_8u_C1R(nbOrigin(cur, i, j), srcStep, wk.curNeighbourhood, kNb, kNb, kNb);
      // Counts clearly changed samples in the inner 8x8. This has to come before the smoothing,
      // which overwrites the current neighbourhood.
      int32_t changedCount = 0;
      for (int r = 2; r < 10; ++r)
        for (int c = 2; c < 10; ++c)
          changedCount += std::abs(wk.curNeighbourhood[r * kNb + c] - wk.prevNeighbourhood[r * kNb + c]) >
                          st.pixelChangeThreshold;
      rec.changed = changedCount > st.changedCountThreshold;
      smooth121(wk.curNeighbourhood);
      uint8_t flags[64];
      ownzoriMosquitoEdgeStats8x8_8u(wk.curNeighbourhood, st, rec, flags);
      // Cleared for each call, since the second pass only increments it.
      rec.neighbourCount = 0;
      uint8_t* e = emap + ptrdiff_t(8 * i - g.marginY + 2) * es + (8 * j - g.marginX + 2);
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) e[r * es + c] = flags[r * 8 + c] ? 2 : 0;
    }
  // Samples left of or above an edge sample are next to an edge.
  for (int32_t i = 0; i < g.rows; ++i)
    for (int32_t j = 0; j < g.cols; ++j) {
      uint8_t* e = emap + ptrdiff_t(8 * i - g.marginY + 2) * es + (8 * j - g.marginX + 2);
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
          uint8_t* q = e + r * es + c;
          // Needs its own pass, because the right or lower neighbour may belong to a block
          // measured later. Only the value 2 is tested, so marks of 1 don't spread further.
          if (*q != 2) *q = (q[1] == 2 || q[es] == 2) ? 1 : 0;
        }
    }
  // Gives every sample the filter skips its source value, and so must precede the second pass.
  // That pass reads cur again after dst has been written, so the two must not overlap.
  ownzoriCopy_8u_C1R(cur, srcStep, dst, dstStep, roiWidth, roiHeight);
  // Second pass: the chosen blocks.
  for (int32_t i = 0; i < g.rows; ++i)
    for (int32_t j = 0; j < g.cols; ++j) {
      MosquitoBlockRecord& rec = wk.records[i * g.cols + j];
      // A block without edges is filtered only if its left or right neighbour, or one of the three
      // above, has a strong gradient. The row below is not consulted.
      if (!rec.edges) {
        const int32_t nb[5][2] = {{i, j - 1}, {i, j + 1}, {i - 1, j - 1}, {i - 1, j}, {i - 1, j + 1}};
        for (auto& n : nb)
          if (n[0] >= 0 && n[1] >= 0 && n[1] < g.cols && wk.records[n[0] * g.cols + n[1]].strongGradient)
            ++rec.neighbourCount;
        if (rec.neighbourCount == 0) continue;
      }
      // Copied again because the buffers now hold the last block measured, with its current
      // samples smoothed.
      ownzoriCopy_8u_C1R(nbOrigin(prev, i, j), srcStep, wk.prevNeighbourhood, kNb, kNb, kNb);
      ownzoriCopy_8u_C1R(nbOrigin(cur, i, j), srcStep, wk.curNeighbourhood, kNb, kNb, kNb);
      // The block's first sample in region coordinates: column 0 starts at 0 with a margin of 2,
      // but at 2 without one, so the first two columns then keep their copied values.
      const int32_t x0 = 8 * j - g.marginX + 2, y0 = 8 * i - g.marginY + 2;
      ownzoriFilterDenoiseMosquitoBlocks_8u(wk.curNeighbourhood, wk.prevNeighbourhood, x0, y0, roiWidth, roiHeight,
                                            rec, emap + ptrdiff_t(y0) * es + x0, es, st.strongActivityThreshold,
                                            st.weakActivityThreshold, wk.activity,
                                            dst + ptrdiff_t(y0) * dstStep + x0, dstStep);
    }
  return StatusOk;
}

}  // extern "C"
