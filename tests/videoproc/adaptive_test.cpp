/*
 * Checks a temporal denoising filter that averages a sample with its neighbourhood in the
 * previous, current and next frames. A slow model works out the wanted plane from the formula, and
 * the library's buffer must match it byte for byte. The 3x3 routine is also set against the
 * general one. The other tests take the state through creation, failed allocation and release, and
 * check which status bad arguments give. A state must be created before filtering and freed
 * afterwards, even when memory for its table ran out.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "videoproc/adaptive.h"
#include "vp_test_util.h"
#include "zorcore/zorcore.h"
#include "zorvc/videoproc.h"

namespace {

using vpt::Plane;

// Frees the state at scope end, also when an ASSERT leaves the test early. Keep it a plain local,
// since a copy would free the same pointer again.
struct StateGuard {
  DenoiseAdaptiveState* st = nullptr;
  StateGuard(int w, int h, int rx, int ry) { EXPECT_EQ(zoriFilterDenoiseAdaptiveInitAlloc_8u_C1(&st, w, h, rx, ry), StatusOk); }
  ~StateGuard() { zoriFilterDenoiseAdaptiveFree_8u_C1(st); }
};

// The filter written from its definition, for radii small enough that the
// quotient stays within a byte.
void adaptiveModel(Plane& p, Plane& c, Plane& n, Plane& dst, int W, int H, int x0, int y0, int w, int h, int rx,
                   int ry, int thr, int mode) {
  // Rounded 16-bit reciprocal, as TableAndLifecycle expects it in pTable: 65535 / 75 = 873.8
  // becomes 874.
  auto recip = [](int k) { return k == 0 ? 1 : int(std::floor(65535.0 / k + 0.5)); };
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const int cc = c.at(x, y);
      // Tested against the frame, not the region, so the edge samples of a region inside the frame
      // are filtered.
      if (x == 0 || y == 0 || x == W - 1 || y == H - 1) {
        dst.at(x, y) = uint8_t(cc);
        continue;
      }
      int S = 0, Sp = 0, Np = 0, Sn = 0, Nn = 0, J = 0;
      // The window is cut at the frame's edge and J counts what is left: in the 5 x 5 frame with
      // radius 3, J is 25 rather than 49.
      for (int v = std::max(y - ry, 0); v <= std::min(y + ry, H - 1); ++v)
        for (int u = std::max(x - rx, 0); u <= std::min(x + rx, W - 1); ++u) {
          ++J, S += c.at(u, v);
          // Strict, so thresholds of 0 and below accept nothing, while 256 accepts everything.
          if (std::abs(cc - p.at(u, v)) < thr) Sp += p.at(u, v), ++Np;
          if (std::abs(cc - n.at(u, v)) < thr) Sn += n.at(u, v), ++Nn;
        }
      const int P = p.at(x, y), N = n.at(x, y);
      // Without an accepted sample in either neighbour frame the result is the current window's
      // mean. Otherwise the mode picks, per neighbour frame, its centre sample or its accepted
      // ones, so in mode 0 the threshold is just a gate. Mode 3 can reach a count of 3 x J, which
      // sets the table's size.
      long long sum = S, cnt = J;
      if (Np + Nn > 0) {
        if (mode == 0) sum = P + N + S, cnt = J + 2;
        if (mode == 1) sum = Sp + N + S, cnt = J + 1 + Np;
        if (mode == 2) sum = P + Sn + S, cnt = J + 1 + Nn;
        if (mode == 3) sum = Sp + Sn + S, cnt = J + Np + Nn;
      }
      // Flat samples of 100 with J = 9 in mode 0 give 1100 x 5958 = 6553800, which shifts down to
      // 100.
      dst.at(x, y) = uint8_t((sum * recip(int(cnt))) >> 16);
    }
}

TEST(Adaptive, RegionsAgainstDefinition) {
  zt::reseed(51);
  struct Geo {
    int W, H, x0, y0, w, h, rx, ry;
  };
  const Geo geos[] = {{24, 18, 0, 0, 24, 18, 1, 1}, {24, 18, 3, 2, 17, 9, 1, 1}, {24, 18, 0, 5, 11, 13, 2, 1},
                      {24, 18, 1, 1, 22, 16, 2, 2}, {30, 9, 4, 0, 20, 9, 1, 3},  {5, 5, 1, 1, 3, 3, 3, 3},
                      {40, 12, 9, 3, 31, 6, 6, 6}};
  for (const Geo& g : geos)
    for (int thr : {-1, 0, 6, 256})
      for (int mode = 0; mode < 4; ++mode) {
        Plane c(g.W, g.H, 0, 3, 90, 120), p = c, n = c;
        for (Plane* f : {&p, &n})
          for (auto& v : f->buf) v = uint8_t(std::clamp<int>(v + int(zt::randInt(-12, 12)), 0, 255));
        // want starts as a copy of dst, so a write outside the region shows up as a difference
        // too.
        Plane dst(g.W, g.H, 2), want = dst;
        adaptiveModel(p, c, n, want, g.W, g.H, g.x0, g.y0, g.w, g.h, g.rx, g.ry, thr, mode);
        StateGuard st(g.w, g.h, g.rx, g.ry);
        const FrameTripleArgs fr{p.origin(), c.origin(), n.origin()};
        ASSERT_EQ(zoriFilterDenoiseAdaptive_8u_C1R(&fr, c.step, dst.origin(), dst.step, g.W, g.H, g.x0, g.y0, g.w, g.h,
                                                   g.rx, g.ry, thr, mode, st.st),
                  StatusOk);
        ASSERT_EQ(dst.buf, want.buf) << g.W << "x" << g.H << " r" << g.rx << g.ry << " t" << thr << " m" << mode;
      }
}

TEST(Adaptive, Kernel3x3EqualsGeneralPath) {
  zt::reseed(52);
  StateGuard st(1, 1, 1, 1);
  for (int w : {1, 2, 7, 8, 9, 16, 31, 1408})
    for (int thr : {0, 1, 9, 255, 300})
      for (int mode = 0; mode < 4; ++mode) {
        // With the region at (1, 1), one column stays free on the left and two on the right, so
        // the 3x3 windows are complete.
        const int W = w + 3, H = 5;
        Plane c(W, H, 0, 1), p(W, H, 0, 1), n(W, H, 0, 1);
        Plane d1(W, H, 0), d2 = d1;
        zorvc::AdaptiveArgs a{p.origin(), c.origin(), n.origin(), c.step, d1.origin(), d1.step, W, H, 1, 1, w, H - 2,
                              1, 1, thr, mode, st.st->pTable};
        ASSERT_EQ(zorvc::ownzoriFilterDenoiseAdaptive3x3_8u_C1R(a), StatusOk);
        a.dst = d2.origin();
        zorvc::adaptiveGeneral(a);
        ASSERT_EQ(d1.buf, d2.buf) << w << " " << thr << " " << mode;
      }
  zorvc::AdaptiveArgs bad{};
  bad.mode = 4;
  EXPECT_EQ(zorvc::ownzoriFilterDenoiseAdaptive3x3_8u_C1R(bad), StatusUnknownModeWarning);
}

TEST(Adaptive, TableAndLifecycle) {
  DenoiseAdaptiveState* st = nullptr;
  ASSERT_EQ(zoriFilterDenoiseAdaptiveInitAlloc_8u_C1(&st, 9, 9, 2, 1), StatusOk);
  EXPECT_EQ(st->radiusX, 2);
  EXPECT_EQ(st->radiusY, 1);
  EXPECT_EQ(st->width, 9);
  EXPECT_EQ(st->height, 9);
  EXPECT_EQ(st->pTable[0], 1);
  EXPECT_EQ(st->pTable[1], 65535);
  EXPECT_EQ(st->pTable[2], 32768);
  EXPECT_EQ(st->pTable[3], 21845);
  EXPECT_EQ(st->pTable[75], 874);  // 3 x 25 + 1 entries for radius 2
  EXPECT_EQ(zoriFilterDenoiseAdaptiveFree_8u_C1(st), StatusOk);
  EXPECT_EQ(zorvc::adaptiveTableEntries(2), 76);
  // 3 x 40001 x 40001 is about 4.8 billion, too large for a 32-bit int, and is answered with 0.
  EXPECT_EQ(zorvc::adaptiveTableEntries(20000), 0);
  EXPECT_EQ(zorvc::adaptiveTableEntries(INT32_MAX), 0);  // no overflow on the way
  ASSERT_EQ(zoriFilterDenoiseAdaptiveInitAlloc_8u_C1(&st, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX), StatusNoMemory);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->pTable, nullptr);
  EXPECT_EQ(zoriFilterDenoiseAdaptiveFree_8u_C1(st), StatusOk);
  zorcoreTestReset();
  // The non-null start value proves that the failing call clears the pointer. The first allocation
  // is the state and the second its table, so the second failure leaves a state that still has to
  // be freed.
  st = reinterpret_cast<DenoiseAdaptiveState*>(&st);
  zorcoreTestFailAllocation(1);
  EXPECT_EQ(zoriFilterDenoiseAdaptiveInitAlloc_8u_C1(&st, 9, 9, 1, 1), StatusNoMemory);
  EXPECT_EQ(st, nullptr);
  zorcoreTestFailAllocation(2);
  EXPECT_EQ(zoriFilterDenoiseAdaptiveInitAlloc_8u_C1(&st, 9, 9, 1, 1), StatusNoMemory);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->pTable, nullptr);
  zorcoreTestFailAllocation(0);
  uint8_t f[64] = {};
  const FrameTripleArgs fr{f, f, f};
  // The 9 x 9 region does not fit the 8 x 8 frame either; the missing table is reported first.
  EXPECT_EQ(zoriFilterDenoiseAdaptive_8u_C1R(&fr, 8, f, 8, 8, 8, 0, 0, 9, 9, 1, 1, 0, 0, st), StatusNullPointer);
  EXPECT_EQ(zoriFilterDenoiseAdaptiveFree_8u_C1(st), StatusOk);
  EXPECT_EQ(zorcoreTestCounters().liveBlocks, 0);
  EXPECT_EQ(zoriFilterDenoiseAdaptiveFree_8u_C1(nullptr), StatusNullPointer);
}

TEST(Adaptive, ChecksInOrder) {
  StateGuard st(4, 4, 1, 1);
  uint8_t f[256] = {}, dst[256] = {};
  zt::Snapshot snap;
  snap.add(dst, sizeof dst);
  DenoiseAdaptiveState* s = nullptr;
  EXPECT_EQ(zoriFilterDenoiseAdaptiveInitAlloc_8u_C1(nullptr, 1, 1, 1, 1), StatusNullPointer);
  for (auto args : {std::array<int, 4>{0, 4, 1, 1}, {4, 0, 1, 1}, {4, 4, 0, 1}, {4, 4, 1, 0}, {1, 4, 2, 1}, {4, 1, 1, 2}}) {
    EXPECT_EQ(zoriFilterDenoiseAdaptiveInitAlloc_8u_C1(&s, args[0], args[1], args[2], args[3]), StatusBadSize);
    EXPECT_EQ(s, nullptr);
  }
  const FrameTripleArgs fr{f, f, f};
  auto call = [&](const FrameTripleArgs* p, uint8_t* d, const DenoiseAdaptiveState* state, std::array<int, 8> g,
                  int mode) {
    return zoriFilterDenoiseAdaptive_8u_C1R(p, 16, d, 16, g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], 5, mode, state);
  };
  const std::array<int, 8> ok{16, 16, 2, 2, 4, 4, 1, 1};
  EXPECT_STATUS_NOTHING_WRITTEN(call(nullptr, dst, st.st, ok, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, nullptr, st.st, ok, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, dst, nullptr, ok, 0), StatusNullPointer, snap);
  for (int k = 0; k < 3; ++k) {
    FrameTripleArgs bad = fr;
    (k == 0 ? bad.pPrev : k == 1 ? bad.pCur : bad.pNext) = nullptr;
    EXPECT_STATUS_NOTHING_WRITTEN(call(&bad, dst, st.st, ok, 0), StatusNullPointer, snap);
  }
  // Entries 2 and 3 are the offsets, where 0 is valid. Mode 9 is invalid as well, so StatusBadSize
  // shows that sizes are tested before the mode.
  for (int i = 0; i < 8; ++i) {
    if (i == 2 || i == 3) continue;
    std::array<int, 8> g = ok;
    g[size_t(i)] = 0;
    EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, dst, st.st, g, 9), StatusBadSize, snap);
  }
  // 13 + 4 overruns 16; the last four exceed the size or radius the state was built with.
  for (auto g : {std::array<int, 8>{16, 16, 13, 2, 4, 4, 1, 1}, {16, 16, 2, 13, 4, 4, 1, 1}, {16, 16, -1, 2, 4, 4, 1, 1},
                 {16, 16, 2, -1, 4, 4, 1, 1}, {16, 16, 2, 2, 5, 4, 1, 1}, {16, 16, 2, 2, 4, 5, 1, 1},
                 {16, 16, 2, 2, 4, 4, 2, 1}, {16, 16, 2, 2, 4, 4, 1, 2}})
    EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, dst, st.st, g, 9), StatusBadSize, snap);
  for (int mode : {-1, 4})
    EXPECT_STATUS_NOTHING_WRITTEN(call(&fr, dst, st.st, ok, mode), StatusUnknownModeWarning, snap);
}

}  // namespace
