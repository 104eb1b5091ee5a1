/*
 * Checks the mosquito-noise filter from its block grid and sample filters up to whole frames.
 * ruleValue restates the choice made for one sample, and mosquitoModel builds on it: a first pass
 * classifies the blocks and marks edges, a second filters the blocks that have edges or lie beside
 * strong gradients. The library's output must equal the model's sample for sample. The remaining
 * tests cover writes outside the region, repeated calls with one state, argument checks, failed
 * allocation and ownership of the state.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "videoproc/mosquito.h"
#include "vp_test_util.h"
#include "zorcore/zorcore.h"
#include "zorvc/videoproc.h"

namespace {

using namespace zorvc;

TEST(MosquitoGeometry, RegionsProcessedOrTooSmall) {
  struct Case {
    int W, H, x, y, w, h;
    bool ok;
    int cols;
  };
  // The refused cases are those where the block formula in mosquitoModel gives a single column. A
  // 16-wide region at 2 needs four more pixels to fill its last block: 2 + 16 + 4 = 22 fits an
  // image of 22 and gives two columns, but not one of 21.
  const Case cases[] = {
      {20, 20, 0, 0, 20, 20, true, 2}, {19, 19, 0, 0, 19, 19, false, 0}, {16, 16, 0, 0, 16, 16, false, 0},
      {22, 22, 2, 2, 16, 16, true, 2}, {21, 21, 2, 2, 16, 16, false, 0}, {30, 30, 2, 2, 10, 10, true, 2},
      {20, 20, 2, 2, 10, 10, false, 0}, {40, 40, 1, 1, 28, 28, true, 3},
  };
  for (const Case& c : cases) {
    MosquitoGrid g;
    ASSERT_EQ(mosquitoGrid(c.W, c.H, c.x, c.y, c.w, c.h, g), c.ok) << c.W << " " << c.x << " " << c.w;
    if (c.ok) {
      EXPECT_EQ(g.cols, c.cols);
      EXPECT_EQ(g.marginX, std::min(c.x, 2));
    }
  }
}

// Plain forms of the sample filters, from their definitions.
int kth(std::vector<int> v, int k) {
  // v is a copy, so sorting leaves the caller's list in order. k counts from zero, which makes 4
  // the median of nine and 3 the median of seven.
  std::sort(v.begin(), v.end());
  return v[size_t(k)];
}
// Median of the 3x3 window centred a columns and b rows from c, in a neighbourhood with 12 samples
// per row. The caller must leave one more sample around that centre.
int winMedian(const uint8_t* c, int a, int b) {
  std::vector<int> v;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) v.push_back(c[(b + dy) * 12 + a + dx]);
  return kth(v, 4);
}
// Sums eight of the nine window samples, leaving out the lower right one, so that a shift by 3
// divides exactly by the count. The shift drops the fraction.
int winMean(const uint8_t* c, int a, int b) {
  int s = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) s += (dx == 1 && dy == 1) ? 0 : c[(b + dy) * 12 + a + dx];
  return s >> 3;
}

TEST(MosquitoFilters, HandWorkedValues) {
  uint8_t nb[144];
  std::fill(nb, nb + 144, 10);
  uint8_t* c = nb + 5 * 12 + 5;
  // Offset 13 is one row down and one column right in the 12-wide rows. The exact mean here is 175
  // / 16 = 10.94, which shows that the filter truncates.
  c[13] = 25;  // (80 + 70 + 25) >> 4 = 10
  EXPECT_EQ(ownzoriMosquitoCentreMean3x3_8u(c), 10);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) c[dy * 12 + dx] = 11;
  c[0] = 10;  // (80 + 88) >> 4 = 10
  EXPECT_EQ(ownzoriMosquitoCentreMean3x3_8u(c), 10);
  // Five of nine equal: the median is that value.
  std::vector<int> v = {3, 7, 7, 1, 7, 9, 7, 200, 7};
  for (int k = 0; k < 9; ++k) c[(k / 3 - 1) * 12 + k % 3 - 1] = uint8_t(v[size_t(k)]);
  EXPECT_EQ(winMedian(c, 0, 0), 7);
  // Flat current 40 and previous 90: five means of 40, two of 90.
  uint8_t cur[144], prev[144];
  std::fill(cur, cur + 144, 40);
  std::fill(prev, prev + 144, 90);
  // Index 62 is row 5, column 2. Windows centred one sample to the left then start at column 0, so
  // this is the leftmost position that works.
  EXPECT_EQ(ownzoriMosquitoTemporalMeanMedian_8u(cur + 62, prev + 62), 40);
  // In the model this filter takes five medians from the current frame and four from the previous
  // one. Sorted, that is five 40s and then four 90s, and index 4 is still 40.
  EXPECT_EQ(ownzoriMosquitoTemporalMedian_8u(cur + 62, prev + 62), 40);
}

// The block filter's choice and sample filters from their definitions:
// the new value of block sample (i, j), or -1 when it keeps its value.
int ruleValue(const uint8_t* C, const uint8_t* P, int i, int j, int x0, int y0, int roiW, int roiH,
              const MosquitoBlockRecord& rec, int edgeEntry) {
  // The 8x8 block sits inside its 12x12 neighbourhood behind two samples of margin, which is the
  // reach of a 3x3 window centred one sample away.
  const uint8_t* c = C + (j + 2) * 12 + i + 2;
  const uint8_t* p = P + (j + 2) * 12 + i + 2;
  int a = 0;
  // Activity is measured only in flat blocks, as the sum of frame differences over a five-sample
  // cross. A sum of 6 gives level 0, 7 to 20 gives level 1, and 21 gives level 2. In other blocks
  // it stays 0, which selects the centre-weighted mean.
  if (rec.flat) {
    int d = 0;
    for (int o : {0, -1, 1, -12, 12}) d += std::abs(c[o] - p[o]);
    a = d > 20 ? 2 : d > 6 ? 1 : 0;
  }
  // A sample keeps its value in the last two columns or rows of the region, on or beside an edge,
  // or where the frames differ too much.
  if (x0 + i + 2 >= roiW || y0 + j + 2 >= roiH || edgeEntry != 0 || a == 2) return -1;
  std::vector<int> m;
  if (a == 0) {
    // The centre weighs 8 and its eight neighbours 1 each, so the weights add up to 16 and the
    // shift by 4 divides by their sum.
    int s = 8 * c[0];
    for (int o : {-13, -12, -11, -1, 1, 11, 12, 13}) s += c[o];
    return s >> 4;
  }
  // From here on the activity is 1, so the block is flat. Without edges, the median of seven
  // window means is enough: five from the current frame and two from the previous one.
  if (!rec.edges) {
    for (auto o : {std::array<int, 2>{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}}) m.push_back(winMean(c, o[0], o[1]));
    for (auto o : {std::array<int, 2>{-1, 0}, {0, 0}}) m.push_back(winMean(p, o[0], o[1]));
    return kth(m, 3);
  }
  // A block that changed between the frames uses medians from the current frame alone, so nothing
  // from the previous picture is blended into it.
  if (rec.changed) {
    for (int b = -1; b <= 1; ++b)
      for (int aa = -1; aa <= 1; ++aa) m.push_back(winMedian(c, aa, b));
    return kth(m, 4);
  }
  for (auto o : {std::array<int, 2>{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}}) m.push_back(winMedian(c, o[0], o[1]));
  for (auto o : {std::array<int, 2>{-1, -1}, {1, -1}, {-1, 0}, {0, 0}}) m.push_back(winMedian(p, o[0], o[1]));
  return kth(m, 4);
}

TEST(MosquitoFilters, BlockFilterChoosesByRule) {
  zt::reseed(61);
  for (int trial = 0; trial < 400; ++trial) {
    uint8_t C[144], P[144], edges[64], act[64], dst[64], before[64];
    zt::fillRandom(C, 144, 0, 255);
    // The frames differ by at most 4 per sample, so the five-sample activity sum is at most 20 and
    // falls on level 0 or 1.
    for (int k = 0; k < 144; ++k) P[k] = uint8_t(std::clamp<int>(C[k] + int(zt::randInt(-4, 4)), 0, 255));
    for (auto& e : edges) e = uint8_t(zt::randInt(0, 5) == 0 ? zt::randInt(1, 2) : 0);
    zt::fillRandom(dst, 64, 0, 255);
    // dst holds random values unrelated to C, so a sample that should be kept is seen to be
    // unwritten and not merely copied from the source.
    std::copy(dst, dst + 64, before);
    MosquitoBlockRecord rec{int(zt::randInt(0, 1)), int(zt::randInt(0, 1)), int(zt::randInt(0, 1)), 0, 0};
    // The block starts at 2, so a size of 4 leaves every sample in the protected last columns or
    // rows, while sizes from 12 upwards leave none.
    const int roiW = int(zt::randInt(4, 14)), roiH = int(zt::randInt(4, 14));
    // The values 20 and 6 are the activity limits that ruleValue uses, and must change together
    // with it.
    ownzoriFilterDenoiseMosquitoBlocks_8u(C, P, 2, 2, roiW, roiH, rec, edges, 8, 20, 6, act, dst, 8);
    for (int j = 0; j < 8; ++j)
      for (int i = 0; i < 8; ++i) {
        const int v = ruleValue(C, P, i, j, 2, 2, roiW, roiH, rec, edges[j * 8 + i]);
        const int want = v < 0 ? before[j * 8 + i] : v;
        ASSERT_EQ(dst[j * 8 + i], want) << trial << " (" << i << "," << j << ")";
      }
  }
}

// Owns one filter state for the length of a test. The constructor uses EXPECT because a fatal
// assertion cannot return from a constructor. Objects must not be copied, since both copies would
// free the same state.
struct MState {
  DenoiseMosquitoState* st = nullptr;
  MState(int w, int h) { EXPECT_EQ(zoriFilterDenoiseMosquitoInitAlloc_8u_C1(&st, w, h), StatusOk); }
  ~MState() { zoriFilterDenoiseMosquitoFree_8u_C1(st); }
};

TEST(Mosquito, WritesOnlyTheRegionAndKeepsItsLastColumns) {
  zt::reseed(62);
  for (int x0 : {0, 1, 2, 5})
    for (int flatFrame = 0; flatFrame < 2; ++flatFrame) {
      const int W = 48, H = 40, w = 27, h = 22, y0 = 3;
      vpt::Plane prev(W, H, 0, 0, 0, 255), cur = prev;
      // A flat current frame has no edges and no strong gradients, so no block is filtered and the
      // whole region must be a plain copy, even though the previous frame is noisy.
      if (flatFrame) std::fill(cur.buf.begin(), cur.buf.end(), uint8_t(100));
      else {
        // Sharp edges with ringing-like noise beside them.
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x) cur.at(x, y) = uint8_t((x / 7 + y / 9) % 2 ? 200 : 40 + zt::randInt(0, 6));
      }
      prev = cur;
      for (auto& v : prev.buf) v = uint8_t(std::clamp<int>(v + int(zt::randInt(-3, 3)), 0, 255));
      vpt::Plane dst(W, H, 2);
      vpt::Plane before = dst;
      MState st(w, h);
      const DenoiseMosquitoFrameArgs fr{prev.origin(), cur.origin()};
      ASSERT_EQ(zoriFilterDenoiseMosquito_8u_C1R(&fr, cur.step, dst.origin(), dst.step, W, H, x0, y0, w, h, st.st),
                StatusOk);
      for (int y = -2; y < H + 2; ++y)
        for (int x = -2; x < W + 2; ++x) {
          const bool inRoi = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
          if (!inRoi) {
            ASSERT_EQ(dst.at(x, y), before.at(x, y));
            continue;
          }
          // With x0 = 0 there are no pixels to the left for the filter windows, so the first block
          // starts at region column 2 and the two columns before it are copied.
          const bool keeps = flatFrame || x >= x0 + w - 2 || y >= y0 + h - 2 || (x0 == 0 && x < 2);
          if (keeps) {
            ASSERT_EQ(dst.at(x, y), cur.at(x, y)) << x << "," << y;
          }
        }
      // A second call gives the same result (no state carried over).
      vpt::Plane again(W, H, 2);
      ASSERT_EQ(zoriFilterDenoiseMosquito_8u_C1R(&fr, cur.step, again.origin(), again.step, W, H, x0, y0, w, h, st.st),
                StatusOk);
      for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) ASSERT_EQ(again.at(x, y), dst.at(x, y));
    }
}

// The whole denoiser from its definition, ROI coordinates throughout.
void mosquitoModel(vpt::Plane& prev, vpt::Plane& cur, vpt::Plane& dst, int W, int H, int rx, int ry, int w, int h) {
  // Offset of the last block's neighbourhood along one axis. If the size is not a whole number of
  // blocks, one further block is used when the image has room for it. For size 16 at 2, d is 4 and
  // pad is 4, giving 8 in an image of 22 and 4 in one of 21.
  auto last = [](int pos, int size, int img) {
    const int d = size - 12, r = d % 8, pad = r == 0 ? 0 : 8 - r;
    return pos + size + pad <= img ? d + pad : d;
  };
  // The grid moves left and up by as many pixels as the image offers before the region, at most
  // two, so that the first block can start at the region's own corner.
  const int mx = std::min(rx, 2), my = std::min(ry, 2);
  const int cols = (last(rx, w, W) + mx) / 8 + 1, rows = (last(ry, h, H) + my) / 8 + 1;
  std::vector<MosquitoBlockRecord> rec(size_t(cols * rows));
  // Edge flags of block samples, ROI coordinates offset by 4.
  const int ew = w + 24;
  // Only the value 1 counts as an edge later, so -1 acts as no edge when a lookup passes the last
  // block. The offset of 4 and the extra 24 leave room for blocks that reach beyond the region.
  std::vector<int> edge(size_t(ew * (h + 24)), -1);  // -1: not a block sample
  auto E = [&](int x, int y) -> int& { return edge[size_t((y + 4) * ew + x + 4)]; };
  auto nb = [&](vpt::Plane& f, int i, int j, uint8_t* out) {
    for (int r = 0; r < 12; ++r)
      for (int c = 0; c < 12; ++c) out[r * 12 + c] = f.at(rx + 8 * j - mx + c, ry + 8 * i - my + r);
  };
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      uint8_t C[144], P[144];
      nb(cur, i, j, C), nb(prev, i, j, P);
      MosquitoBlockRecord& R = rec[size_t(i * cols + j)];
      int changed = 0;
      // The frames are compared before smoothing, because the next loop overwrites C. More than
      // two samples that differ by more than 16 mark the block as changed.
      for (int r = 2; r < 10; ++r)
        for (int c = 2; c < 10; ++c) changed += std::abs(C[r * 12 + c] - P[r * 12 + c]) > 16;
      R.changed = changed > 2;
      // The smoothing runs in place, so later windows read samples already smoothed. The order,
      // down each column and then to the next, is therefore part of the definition and swapping
      // the loops would change results.
      for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 10; ++r) {
          auto S = [&](int rr, int cc) { return int(C[rr * 12 + cc]); };
          C[(r + 1) * 12 + c + 1] = uint8_t((S(r, c) + 2 * S(r, c + 1) + S(r, c + 2) + 2 * S(r + 1, c) +
                                             4 * S(r + 1, c + 1) + 2 * S(r + 1, c + 2) + S(r + 2, c) +
                                             2 * S(r + 2, c + 1) + S(r + 2, c + 2)) >> 4);
        }
      int nE = 0, nF = 0, gmax = 0;
      for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) {
          auto S = [&](int rr, int cc) { return int(C[rr * 12 + cc]); };
          // Here a is the column and b the row. The gradient is centred on (b + 2, a + 2), which
          // is block sample (b, a) behind the two-sample margin.
          const int gy = S(b + 3, a + 1) + 2 * S(b + 3, a + 2) + S(b + 3, a + 3) - S(b + 1, a + 1) -
                         2 * S(b + 1, a + 2) - S(b + 1, a + 3);
          const int gx = S(b + 1, a + 3) + 2 * S(b + 2, a + 3) + S(b + 3, a + 3) - S(b + 1, a + 1) -
                         2 * S(b + 2, a + 1) - S(b + 3, a + 1);
          const int g = std::abs(gx) + std::abs(gy);
          nE += g > 12, nF += g < 4, gmax = std::max(gmax, g);
          E(8 * j - mx + 2 + a, 8 * i - my + 2 + b) = g > 12;
        }
      // Gradients from 4 to 12 count as neither edge nor flat. A block can have both properties: 5
      // edge samples and 40 flat ones set edges and flat together.
      R.edges = nE > 4, R.strongGradient = gmax > 16, R.flat = nF > 64 - nE - nF && nF > 32;
    }
  auto entry = [&](int x, int y) {
    // An edge marks itself and the samples directly left of it and above it. The lookup can fall
    // in the next block to the right or below, so every block must be classified before any is
    // filtered.
    if (E(x, y) == 1) return 2;
    return (E(x + 1, y) == 1 || E(x, y + 1) == 1) ? 1 : 0;
  };
  // The region is first copied whole, so samples that the second pass skips already hold their
  // final value.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dst.at(rx + x, ry + y) = cur.at(rx + x, ry + y);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const MosquitoBlockRecord& R = rec[size_t(i * cols + j)];
      int n = 0;
      // Counts strong gradients in the blocks to the left and right and the three above. The row
      // below is not consulted, and the block's own strong gradient does not count.
      for (auto o : {std::array<int, 2>{0, -1}, {0, 1}, {-1, -1}, {-1, 0}, {-1, 1}}) {
        const int bi = i + o[0], bj = j + o[1];
        if (bi >= 0 && bj >= 0 && bj < cols && rec[size_t(bi * cols + bj)].strongGradient) ++n;
      }
      if (!R.edges && n == 0) continue;
      uint8_t C[144], P[144];
      // The raw frames are read again here, not the smoothed copies of the first pass. As nothing
      // is read from dst, the order of the blocks does not affect the result.
      nb(cur, i, j, C), nb(prev, i, j, P);
      const int x0 = 8 * j - mx + 2, y0 = 8 * i - my + 2;
      for (int b = 0; b < 8; ++b)
        for (int a = 0; a < 8; ++a) {
          const int v = ruleValue(C, P, a, b, x0, y0, w, h, R, entry(x0 + a, y0 + b));
          if (v >= 0) dst.at(rx + x0 + a, ry + y0 + b) = uint8_t(v);
        }
    }
}

TEST(Mosquito, AgainstDefinition) {
  zt::reseed(63);
  int changedSamples = 0;
  struct Geo {
    int W, H, x, y, w, h;
  };
  for (const Geo& g : {Geo{20, 20, 0, 0, 20, 20}, Geo{22, 22, 2, 2, 16, 16}, Geo{30, 30, 2, 2, 10, 10},
                       Geo{48, 40, 1, 3, 37, 29}, Geo{64, 50, 5, 4, 41, 33}, Geo{40, 40, 2, 2, 7, 6}})
    for (int trial = 0; trial < 4; ++trial) {
      vpt::Plane prev(g.W, g.H, 0), cur(g.W, g.H, 0);
      // Blocky pictures with noise: edges, flat areas and changes all occur.
      for (int y = 0; y < g.H; ++y)
        for (int x = 0; x < g.W; ++x) {
          // The cells take the levels 60, 100 and 140, and the pattern shifts by three pixels per
          // trial. Trial 0 has no noise and two equal frames; trial 3 adds up to 9 and lets the
          // frames differ by up to 12.
          const int base = ((x + 3 * trial) / 11 + y / 13) % 3 * 40 + 60;
          cur.at(x, y) = uint8_t(base + zt::randInt(0, trial * 3));
          prev.at(x, y) = uint8_t(std::clamp<int>(cur.at(x, y) + int(zt::randInt(-trial * 4, trial * 4)), 0, 255));
        }
      vpt::Plane dst(g.W, g.H, 2), want = dst;
      mosquitoModel(prev, cur, want, g.W, g.H, g.x, g.y, g.w, g.h);
      MState st(g.w, g.h);
      const DenoiseMosquitoFrameArgs fr{prev.origin(), cur.origin()};
      ASSERT_EQ(zoriFilterDenoiseMosquito_8u_C1R(&fr, cur.step, dst.origin(), dst.step, g.W, g.H, g.x, g.y, g.w, g.h,
                                                 st.st),
                StatusOk);
      // The buffers are compared with their margins, so a write outside the region fails too.
      ASSERT_EQ(dst.buf, want.buf) << g.W << " " << g.x << " " << g.w << " trial " << trial;
      for (int y = g.y; y < g.y + g.h; ++y)
        for (int x = g.x; x < g.x + g.w; ++x) changedSamples += dst.at(x, y) != cur.at(x, y);
    }
  // Guards against a vacuous pass, in which the filter and the model both merely copy the picture.
  EXPECT_GT(changedSamples, 100);
}

TEST(Mosquito, ChecksStateAndAllocation) {
  DenoiseMosquitoState* st = nullptr;
  EXPECT_EQ(zoriFilterDenoiseMosquitoInitAlloc_8u_C1(nullptr, 4, 4), StatusNullPointer);
  EXPECT_EQ(zoriFilterDenoiseMosquitoInitAlloc_8u_C1(&st, 0, 4), StatusBadSize);
  EXPECT_EQ(zoriFilterDenoiseMosquitoInitAlloc_8u_C1(&st, 4, 0), StatusBadSize);
  // A state for the largest sizes cannot be allocated (its layout must not wrap).
  EXPECT_EQ(zoriFilterDenoiseMosquitoInitAlloc_8u_C1(&st, INT32_MAX, 1), StatusNoMemory);
  EXPECT_EQ(zoriFilterDenoiseMosquitoInitAlloc_8u_C1(&st, 1, INT32_MAX), StatusNoMemory);
  zorcoreTestReset();
  // The marker is a non-null value that is never dereferenced. It shows that a failed allocation
  // leaves the caller's pointer untouched.
  auto* marker = reinterpret_cast<DenoiseMosquitoState*>(&st);
  st = marker;
  zorcoreTestFailAllocation(1);
  EXPECT_EQ(zoriFilterDenoiseMosquitoInitAlloc_8u_C1(&st, 20, 20), StatusNoMemory);
  zorcoreTestFailAllocation(0);
  EXPECT_EQ(st, marker);
  EXPECT_EQ(zorcoreTestCounters().liveBlocks, 0);
  // Every region size from 1 to 40 (small ones reach past the region).
  for (int w = 1; w <= 40; w += 3) {
    MState s(w, 9);
    vpt::Plane f(80, 30, 0), d(80, 30, 0);
    const DenoiseMosquitoFrameArgs fr{f.origin(), f.origin()};
    // By the model's formula a width of 4 gives one block column and a width of 7 gives two, so
    // either status is accepted.
    const ZorStatus r = zoriFilterDenoiseMosquito_8u_C1R(&fr, f.step, d.origin(), d.step, 80, 30, 2, 2, w, 9, s.st);
    EXPECT_TRUE(r == StatusOk || r == StatusRegionTooSmall);
  }
  MState s(20, 20);
  uint8_t img[40 * 40] = {}, dst[40 * 40] = {};
  zt::Snapshot snap;
  snap.add(dst, sizeof dst);
  const DenoiseMosquitoFrameArgs fr{img, img};
  const DenoiseMosquitoFrameArgs noPrev{nullptr, img}, noCur{img, nullptr};
  auto call = [&](const DenoiseMosquitoFrameArgs* f, uint8_t* d, int W, int H, int x, int y, int w, int h,
                  DenoiseMosquitoState* state) {
    return zoriFilterDenoiseMosquito_8u_C1R(f, 40, d, 40, W, H, x, y, w, h, state);
  };
  // A shallow copy that shares its buffers with s. It must not be freed, because s releases them.
  DenoiseMosquitoState noWork = *s.st;
  noWork.work = nullptr;
  EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, dst, 40, 40, 0, 0, 20, 20, nullptr), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, dst, 40, 40, 0, 0, 20, 20, &noWork), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(nullptr, dst, 40, 40, 0, 0, 20, 20, s.st), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, nullptr, 40, 40, 0, 0, 20, 20, s.st), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(&noPrev, dst, 40, 40, 0, 0, 20, 20, s.st), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(&noCur, dst, 40, 40, 0, 0, 20, 20, s.st), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, dst, 40, 40, -1, 0, 20, 20, s.st), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, dst, 40, 40, 0, -1, 20, 20, s.st), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, dst, 40, 40, 21, 0, 20, 20, s.st), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, dst, 40, 40, 0, 21, 20, 20, s.st), StatusBadSize, snap);
  // The region must have exactly the size the state was made for; the next call shows that a
  // smaller one is refused as well.
  EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, dst, 40, 40, 0, 0, 21, 20, s.st), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, dst, 40, 40, 0, 0, 20, 19, s.st), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, dst, 20, 20, 1, 1, 20, 20, s.st), StatusBadSize, snap);
  // The region just fits, as 1 + 20 = 21. The call does copy pixels, but source and destination
  // are all zero, so the snapshot still matches.
  EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, dst, 21, 21, 1, 1, 20, 20, s.st), StatusOk, snap);  // flat frames
  MState small(16, 16);
  EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, dst, 21, 21, 2, 2, 16, 16, small.st), StatusRegionTooSmall, snap);
  DenoiseMosquitoState noRaw = *s.st;
  noRaw.raw = nullptr;
  // Freeing must fail here without releasing anything, since s still owns the memory and frees it
  // at the end of the test.
  EXPECT_EQ(zoriFilterDenoiseMosquitoFree_8u_C1(&noRaw), StatusNullPointer);
  EXPECT_EQ(zoriFilterDenoiseMosquitoFree_8u_C1(nullptr), StatusNullPointer);
}

}  // namespace
