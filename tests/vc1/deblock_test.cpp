#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/test_support.h"
#include "vc1/deblock.h"
#include "zorvc/vc1.h"

namespace {

using namespace zorvc::vc1;

// How one export lays its lines out: plane k's lines start at base + k,
// line l at + l * along (x step for `alongRows`), samples across the edge
// `across` bytes apart (x step for `acrossRows`).
struct Form {
  const char* name;
  int lines, planes;
  bool alongRows;  // vertical edge: lines are rows
  int nb;          // byte distance of neighbouring samples of one plane
  ZorStatus (*one)(uint8_t*, int32_t, int32_t, int32_t);
  ZorStatus (*two)(uint8_t*, int32_t, int32_t, int32_t, int32_t);
  bool chroma;
};
const Form kForms[] = {
    {"luma hor", 16, 1, false, 1, zoriFilterDeblockingLuma_HorEdge_VC1_8u_C1IR, nullptr, false},
    {"luma ver", 16, 1, true, 1, zoriFilterDeblockingLuma_VerEdge_VC1_8u_C1IR, nullptr, false},
    {"chroma hor", 8, 1, false, 1, zoriFilterDeblockingChroma_HorEdge_VC1_8u_C1IR, nullptr, true},
    {"chroma ver", 8, 1, true, 1, zoriFilterDeblockingChroma_VerEdge_VC1_8u_C1IR, nullptr, true},
    {"chroma hor C2", 8, 2, false, 2, nullptr, zoriFilterDeblockingChroma_HorEdge_VC1_8u_C2IR, true},
    {"chroma ver C2", 8, 2, true, 2, nullptr, zoriFilterDeblockingChroma_VerEdge_VC1_8u_C2IR, true},
};

constexpr int kStep = 48;
// Plane of 24 rows; the edge sample at row 8, column 8.
struct Plane {
  std::vector<uint8_t> px = std::vector<uint8_t>(size_t(kStep * 24));
  uint8_t* edge() { return px.data() + 8 * kStep + 8; }
};

ZorStatus call(const Form& f, uint8_t* p, int32_t pq, int32_t step, int32_t fu, int32_t fv) {
  return f.one ? f.one(p, pq, step, fu) : f.two(p, pq, step, fu, fv);
}

void reference(const Form& f, uint8_t* p, int32_t pq, int32_t step, int32_t fu, int32_t fv) {
  for (int k = 0; k < f.planes; ++k) {
    const int32_t flags = k ? fv : fu;
    const uint32_t stop = f.chroma ? (uint32_t(flags) >> 1) & 3 : uint32_t(flags) & 15;
    const ptrdiff_t along = f.alongRows ? step : f.nb, across = f.alongRows ? f.nb : step;
    ref::deblockLines(p + k, along, across, f.lines, pq, stop);
  }
}

// Sets line l of plane k to P1..P8.
void setLine(const Form& f, uint8_t* edge, int k, int l, const int (&v)[8]) {
  const ptrdiff_t along = f.alongRows ? kStep : f.nb, across = f.alongRows ? f.nb : kStep;
  for (int i = 0; i < 8; ++i) edge[k + l * along + (i - 4) * across] = uint8_t(v[i]);
}
int sampleAt(const Form& f, uint8_t* edge, int k, int l, int i) {
  const ptrdiff_t along = f.alongRows ? kStep : f.nb, across = f.alongRows ? f.nb : kStep;
  return edge[k + l * along + (i - 4) * across];
}

TEST(Vc1Deblock, HandWorkedSegments) {
  struct Case {
    int line[8];
    int32_t pquant;
    int p4, p5;
  };
  const Case cases[] = {{{100, 100, 100, 100, 110, 110, 110, 110}, 5, 102, 108},
                        {{100, 100, 100, 100, 110, 110, 110, 110}, 4, 100, 110},
                        {{90, 90, 90, 90, 120, 120, 120, 120}, 12, 96, 114},
                        {{100, 120, 120, 100, 120, 100, 120, 120}, 19, 110, 110},
                        {{100, 100, 100, 100, 110, 110, 110, 110}, 65541, 102, 108},
                        {{100, 100, 100, 100, 110, 110, 110, 110}, 0, 100, 110},
                        {{100, 100, 100, 100, 110, 110, 110, 110}, -5, 100, 110}};
  for (const Form& f : kForms)
    for (const Case& c : cases) {
      Plane pl;
      for (int k = 0; k < f.planes; ++k)
        for (int l = 0; l < f.lines; ++l) setLine(f, pl.edge(), k, l, c.line);
      ASSERT_EQ(call(f, pl.edge(), c.pquant, kStep, 0, 0), StatusOk);
      for (int k = 0; k < f.planes; ++k)
        for (int l = 0; l < f.lines; ++l) {
          EXPECT_EQ(sampleAt(f, pl.edge(), k, l, 3), c.p4) << f.name << " pq " << c.pquant;
          EXPECT_EQ(sampleAt(f, pl.edge(), k, l, 4), c.p5) << f.name;
        }
    }
}

TEST(Vc1Deblock, ThirdLineDecidesItsSegment) {
  const int good[8] = {100, 100, 100, 100, 110, 110, 110, 110};
  const int flat[8] = {100, 100, 100, 100, 101, 110, 110, 110};  // clip 0
  for (const Form& f : kForms) {
    Plane pl;
    for (int l = 0; l < f.lines; ++l) setLine(f, pl.edge(), 0, l, good);
    setLine(f, pl.edge(), 0, 2, flat);  // segment 0 stays as it is
    setLine(f, pl.edge(), 0, 4, flat);  // a non-qualifying line of segment 1
    ASSERT_EQ(call(f, pl.edge(), 5, kStep, 0, 0), StatusOk);
    for (int l = 0; l < 4; ++l) EXPECT_EQ(sampleAt(f, pl.edge(), 0, l, 3), 100) << f.name << " line " << l;
    EXPECT_EQ(sampleAt(f, pl.edge(), 0, 4, 4), 101) << f.name;
    for (int l = 5; l < 8; ++l) EXPECT_EQ(sampleAt(f, pl.edge(), 0, l, 3), 102) << f.name << " line " << l;
  }
}

TEST(Vc1Deblock, MatchesPlainFilterOnRandomEdges) {
  zt::reseed(30);
  for (const Form& f : kForms)
    for (int iter = 0; iter < 400; ++iter) {
      Plane pl;
      const int base = int(zt::randInt(0, 200)), jump = int(zt::randInt(-40, 40)), noise = int(zt::randInt(0, 12));
      for (int r = 0; r < 24; ++r)
        for (int c = 0; c < kStep; ++c) {
          const bool after = f.alongRows ? (c >= 8) : r >= 8;
          pl.px[size_t(r * kStep + c)] = uint8_t(std::clamp(base + (after ? jump : 0) + int(zt::randInt(0, noise)), 0, 255));
        }
      if (iter % 50 == 0) zt::fillRandom(pl.px.data(), pl.px.size(), 0, 255);
      const int32_t pq = int32_t(zt::randInt(-3, 40)) + (iter % 7 == 0 ? 65536 : 0);
      const int32_t fu = int32_t(zt::randInt(0, 31)), fv = int32_t(zt::randInt(0, 31));
      Plane want = pl;
      ASSERT_EQ(call(f, pl.edge(), pq, kStep, fu, fv), StatusOk);
      reference(f, want.edge(), pq, kStep, fu, fv);
      ASSERT_EQ(pl.px, want.px) << f.name << " flags " << fu << "," << fv << " pq " << pq;
    }
}

// Exactly the read area of a form (rows and columns around the edge) in a
// guarded buffer: every row step, sign and start alignment, every flag
// word, pquant over its whole 16-bit range; the vector paths (all lines, one
// half, one segment) against the plain filter.
TEST(Vc1Deblock, MatchesPlainFilterOverStepsAndAlignments) {
  zt::reseed(31);
  for (const Form& f : kForms) {
    const int width = f.alongRows ? 8 * f.nb : f.lines * f.nb, height = f.alongRows ? f.lines : 8;
    for (int iter = 0; iter < 1200; ++iter) {
      const int mis = iter % 16, absStep = width + int(zt::randInt(0, 40)), step = iter % 3 == 2 ? -absStep : absStep;
      zt::Guarded<uint8_t> got{size_t(absStep) * (height - 1) + width, size_t(mis)};
      // Row 0 of the area at the lowest address for a positive step.
      uint8_t* top = got.data() + (step < 0 ? ptrdiff_t(absStep) * (height - 1) : 0);
      uint8_t* edge = top + (f.alongRows ? 4 * f.nb : 4 * step);
      const int base = int(zt::randInt(0, 255)), jump = int(zt::randInt(-60, 60)), noise = int(zt::randInt(0, 16));
      for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
          const bool after = f.alongRows ? c >= 4 * f.nb : r >= 4;
          top[ptrdiff_t(r) * step + c] =
              uint8_t(std::clamp(base + (after ? jump : 0) + int(zt::randInt(0, noise)), 0, 255));
        }
      if (iter % 40 == 0) zt::fillRandom(got.data(), got.size(), 0, 255);
      const int32_t pq = iter % 5 == 0 ? int32_t(zt::randInt(INT32_MIN, INT32_MAX)) : int32_t(zt::randInt(-3, 60));
      const int32_t fu = iter % 4 == 0 ? 0 : int32_t(zt::randInt(0, 15)), fv = int32_t(zt::randInt(0, 15));
      std::vector<uint8_t> want(got.data(), got.data() + got.size());
      ASSERT_EQ(call(f, edge, pq, step, fu, fv), StatusOk);
      reference(f, want.data() + (edge - got.data()), pq, step, fu, fv);
      ASSERT_TRUE(got.guardsIntact()) << f.name;
      ASSERT_TRUE(std::equal(want.begin(), want.end(), got.data()))
          << f.name << " flags " << fu << "," << fv << " pq " << pq << " step " << step << " mis " << mis;
    }
  }
}

TEST(Vc1Deblock, StoppedHalvesAreNotRead) {
  // Lines beyond the page: a luma vertical edge with rows 8-15 stopped and a
  // chroma vertical edge with lines 4-7 stopped touch only their other rows.
  for (const Form& f : kForms) {
    if (!f.alongRows) continue;
    const int rows = f.lines == 16 ? 8 : 4;
    zt::GuardPage page(size_t(kStep * (rows - 1) + 16));
    uint8_t* edge = page.data() + 8;
    const int32_t flags = f.lines == 16 ? 12 : 4;
    EXPECT_EQ(call(f, edge, 10, kStep, flags, flags), StatusOk) << f.name;
  }
  // Horizontal edges with every segment stopped read nothing at all.
  zt::GuardPage page(64);
  uint8_t* past = page.data() + page.size();
  EXPECT_EQ(zoriFilterDeblockingLuma_HorEdge_VC1_8u_C1IR(past, 10, 64, 15), StatusOk);
  EXPECT_EQ(zoriFilterDeblockingChroma_HorEdge_VC1_8u_C1IR(past, 10, 64, 6), StatusOk);
  EXPECT_EQ(zoriFilterDeblockingChroma_HorEdge_VC1_8u_C2IR(past, 10, 64, 6, 0xFE), StatusOk);
  EXPECT_EQ(zoriFilterDeblockingLuma_VerEdge_VC1_8u_C1IR(past, 10, 64, 15), StatusOk);
}

TEST(Vc1Deblock, NullPointerNothingElseChecked) {
  for (const Form& f : kForms) EXPECT_EQ(call(f, nullptr, 5, kStep, 0, 0), StatusNullPointer) << f.name;
}

}  // namespace
