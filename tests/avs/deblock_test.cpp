#include <gtest/gtest.h>

#include "avs/deblock.h"
#include "support/test_support.h"
#include "zorvc/avs.h"

using namespace zorvc;

namespace {

using Fn = ZorStatus (*)(const DeblockEdgeArgs*);
using Kernel = void (*)(const DeblockEdgeArgs*);
struct Filter {
  Fn exported;
  Kernel simd, plain;
  int size;  // 16 luma, 8 chroma
  bool vertical;
};
const Filter kFilters[] = {
    {zoriFilterDeblockingLuma_VerEdge_AVS_8u_C1IR, ownzoriDeblockLumaVerEdges_AVS_8u_C1IR, ref::deblockLumaVerEdges, 16, true},
    {zoriFilterDeblockingLuma_HorEdge_AVS_8u_C1IR, ownzoriDeblockLumaHorEdges_AVS_8u_C1IR, ref::deblockLumaHorEdges, 16, false},
    {zoriFilterDeblockingChroma_VerEdge_AVS_8u_C1IR, ownzoriDeblockChromaVerEdge_AVS_8u_C1IR, ref::deblockChromaVerEdge, 8, true},
    {zoriFilterDeblockingChroma_HorEdge_AVS_8u_C1IR, ownzoriDeblockChromaHorEdge_AVS_8u_C1IR, ref::deblockChromaHorEdge, 8, false},
};

// Block at (8, 8) of a plane with 8 samples of margin on every side.
struct Plane {
  int step;
  zt::Guarded<uint8_t> buf;
  Plane(int size, int step_, int mis) : step(step_), buf{size_t(step_ * (size + 16)), size_t(mis)} {}
  uint8_t* block() { return buf.data() + 8 * step + 8; }
};

TEST(AvsDeblock, SimdMatchesPlain) {
  zt::reseed(51);
  const uint8_t strengths[] = {0, 1, 2, 2, 2, 3, 9, 127};
  for (int iter = 0; iter < 8000; ++iter) {
    const Filter& f = kFilters[iter % 4];
    const int mis = zt::kMisalignments[(iter / 4) % 16];
    const int step = f.size + 16 + int(zt::randInt(0, 20));
    Plane a(f.size, step, mis), b(f.size, step, mis);
    // Smooth data with a step across the edges, so the conditions often hold.
    const int base = int(zt::randInt(0, 255)), spread = int(zt::randInt(0, 12));
    for (size_t i = 0; i < a.buf.size(); ++i)
      a.buf[i] = uint8_t(std::clamp<int64_t>(base + zt::randInt(-spread, spread), 0, 255));
    std::memcpy(b.buf.data(), a.buf.data(), a.buf.size());
    uint8_t alpha[2], beta[2], c[2], bs[4];
    for (int i = 0; i < 2; ++i) {
      alpha[i] = uint8_t(zt::randInt(0, 64));
      beta[i] = uint8_t(zt::randInt(0, 24));
      c[i] = uint8_t(zt::randInt(0, 20));
    }
    for (auto& v : bs) v = strengths[zt::randInt(0, 7)];
    DeblockEdgeArgs ra{a.block(), step, alpha, beta, c, bs}, rb{b.block(), step, alpha, beta, c, bs};
    f.simd(&ra);
    f.plain(&rb);
    ASSERT_EQ(std::memcmp(a.buf.data(), b.buf.data(), a.buf.size()), 0) << iter;
    ASSERT_TRUE(a.buf.guardsIntact());
  }
}

// One position across an edge: p2 p1 p0 | q0 q1 q2, hand-worked.
TEST(AvsDeblock, HandWorkedPositions) {
  struct Case {
    int bs0;  // strength of the whole edge (both halves)
    int alpha, beta, c;
    int in[6];
    int out[6];
    bool luma;
  };
  const Case cases[] = {
      // Normal: d = (30 - 10 + 4) >> 3 = 3; p1/q1 deltas (9 - 7 + 4) >> 3 = 0.
      {1, 20, 5, 10, {10, 10, 10, 20, 20, 20}, {10, 10, 13, 17, 20, 20}, true},
      // Normal with C = 0 changes nothing.
      {1, 20, 5, 0, {10, 10, 10, 20, 20, 20}, {10, 10, 10, 20, 20, 20}, true},
      // |p0 - q0| == alpha: not filtered.
      {1, 10, 5, 10, {10, 10, 10, 20, 20, 20}, {10, 10, 10, 20, 20, 20}, true},
      // Normal: d = (3*16 - 12 + 4) >> 3 = 5; d1 = (3*7 - 13 + 4) >> 3 = 1;
      // d2 = (3*(-1) - 15 + 4) >> 3 = -2.
      {1, 30, 10, 10, {8, 8, 10, 26, 20, 30}, {8, 9, 15, 21, 22, 30}, true},
      // Strong, |p0 - q0| = 10 not below (20 >> 2) + 2: p0 and q0 from the
      // second formulas, p1 and q1 stay.
      {2, 20, 5, 0, {10, 10, 10, 20, 20, 20}, {10, 10, 13, 18, 20, 20}, true},
      // Strong with small: p1 and q1 move too (luma), not for chroma.
      {2, 60, 5, 0, {10, 10, 10, 20, 20, 20}, {10, 13, 13, 18, 18, 20}, true},
      {2, 60, 5, 0, {10, 10, 10, 20, 20, 20}, {10, 10, 13, 18, 20, 20}, false},
  };
  for (const Case& k : cases)
    for (const Filter& f : kFilters) {
      if ((f.size == 16) != k.luma) continue;
      Plane p(f.size, 40, 0);
      std::memset(p.buf.data(), 0, p.buf.size());
      for (int i = 0; i < f.size; ++i)
        for (int j = 0; j < 6; ++j) {
          const int across = j - 3;
          uint8_t* s = f.vertical ? p.block() + i * p.step + across : p.block() + across * p.step + i;
          *s = uint8_t(k.in[j]);
        }
      const uint8_t alpha[2] = {uint8_t(k.alpha), 0}, beta[2] = {uint8_t(k.beta), 0}, c[2] = {uint8_t(k.c), 0};
      // Strength b on the whole outer edge, 0 on the inner one.
      const uint8_t b = uint8_t(k.bs0);
      uint8_t bs[4] = {b, b, b, b};
      if (f.size == 16) {
        bs[f.vertical ? 1 : 2] = 0;
        bs[3] = 0;
      }
      DeblockEdgeArgs a{p.block(), p.step, alpha, beta, c, bs};
      ASSERT_EQ(f.exported(&a), StatusOk);
      for (int i = 0; i < f.size; ++i)
        for (int j = 0; j < 6; ++j) {
          const int across = j - 3;
          const uint8_t* s = f.vertical ? p.block() + i * p.step + across : p.block() + across * p.step + i;
          ASSERT_EQ(*s, k.out[j]) << int(&f - kFilters) << " pos " << i << " sample " << j;
        }
    }
}

// Which stretches each strength pattern filters: a ramp across every edge
// that the normal and strong filters both change.
TEST(AvsDeblock, StrengthSelection) {
  struct Case {
    int filter;
    uint8_t bs[4];
    // per half of each edge: 0 untouched, 1 normal, 2 strong
    int expect[2][2];
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0}, {{0, 0}, {0, 0}}}, {0, {1, 0, 0, 0}, {{1, 0}, {0, 0}}},
      {1, {2, 2, 1, 1}, {{2, 2}, {1, 1}}}, {0, {2, 1, 1, 2}, {{1, 1}, {1, 1}}},
      {1, {2, 0, 0, 3}, {{1, 0}, {0, 1}}}, {2, {2, 9, 2, 9}, {{2, 2}, {0, 0}}},
      {3, {2, 9, 2, 9}, {{1, 1}, {0, 0}}}, {3, {0, 2, 2, 2}, {{0, 1}, {0, 0}}},
  };
  // Samples 40 40 40 | 50 50 50: normal (C 2) gives p0 42 q0 48, strong
  // (alpha 16: not small) gives p0 43 q0 48 -> distinguish by p0.
  for (const Case& k : cases) {
    const Filter& f = kFilters[k.filter];
    Plane p(f.size, 40, 0);
    std::memset(p.buf.data(), 40, p.buf.size());
    const int edges = f.size == 16 ? 2 : 1;
    for (int y = -8; y < f.size + 8; ++y)
      for (int x = -8; x < f.size + 8; ++x) {
        const int across = f.vertical ? x : y;
        *(p.block() + y * p.step + x) = uint8_t(across < 0 ? 40 : (across < 8 || edges == 1 ? 50 : 60));
      }
    const uint8_t alpha[2] = {16, 16}, beta[2] = {4, 4}, c[2] = {2, 2};
    DeblockEdgeArgs a{p.block(), p.step, alpha, beta, c, k.bs};
    ASSERT_EQ(f.exported(&a), StatusOk);
    const int halfLen = f.size / 2;
    for (int e = 0; e < edges; ++e)
      for (int h = 0; h < 2; ++h)
        for (int i = 0; i < halfLen; ++i) {
          const int along = h * halfLen + i;
          const int pAt = 8 * e - 1;
          const uint8_t v = f.vertical ? *(p.block() + along * p.step + pAt) : *(p.block() + pAt * p.step + along);
          const int before = e == 0 ? 40 : 50;
          const int expect = k.expect[e][h] == 0 ? before : (k.expect[e][h] == 1 ? before + 2 : before + 3);
          ASSERT_EQ(v, expect) << "case " << int(&k - cases) << " edge " << e << " half " << h;
        }
  }
}

TEST(AvsDeblock, NullChecksInOrder) {
  uint8_t plane[40 * 40] = {};
  const uint8_t t[4] = {1, 1, 1, 1};
  for (const Filter& f : kFilters) {
    zt::Snapshot snap;
    snap.add(plane, sizeof plane);
    EXPECT_STATUS_NOTHING_WRITTEN(f.exported(nullptr), StatusNullPointer, snap);
    for (int field = 0; field < 5; ++field) {
      DeblockEdgeArgs a{plane + 8 * 40 + 8, 40, t, t, t, t};
      if (field == 0) a.pSrcDst = nullptr;
      if (field == 1) a.pAlpha = nullptr;
      if (field == 2) a.pBeta = nullptr;
      if (field == 3) a.pThresholds = nullptr;
      if (field == 4) a.pBS = nullptr;
      EXPECT_STATUS_NOTHING_WRITTEN(f.exported(&a), StatusNullPointer, snap);
    }
  }
}

}  // namespace

namespace {

// Each filter reads only the block and three samples before its outer edge:
// the plane ends at a protected page on either side of that area.
TEST(AvsDeblock, ReadsOnlyItsArea) {
  zt::reseed(52);
  for (const Filter& f : kFilters)
    for (auto side : {zt::GuardPage::Side::Before, zt::GuardPage::Side::After}) {
      const int w = f.size + (f.vertical ? 3 : 0), h = f.size + (f.vertical ? 0 : 3);
      zt::GuardPage page(size_t(w) * h, side);
      for (size_t i = 0; i < page.size(); ++i) page.data()[i] = uint8_t(100 + zt::randInt(-3, 3) + (i % 7 == 0 ? 6 : 0));
      std::vector<uint8_t> copy(page.data(), page.data() + page.size());
      uint8_t* block = page.data() + (f.vertical ? 3 : 3 * w);
      const uint8_t alpha[2] = {40, 40}, beta[2] = {10, 10}, c[2] = {3, 3}, bs[4] = {2, 2, 2, 2};
      DeblockEdgeArgs a{block, w, alpha, beta, c, bs};
      ASSERT_EQ(f.exported(&a), StatusOk);
      DeblockEdgeArgs b{copy.data() + (block - page.data()), w, alpha, beta, c, bs};
      f.plain(&b);
      ASSERT_EQ(std::memcmp(page.data(), copy.data(), copy.size()), 0);
    }
}

}  // namespace
