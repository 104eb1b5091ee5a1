/*
 * Exercises the filters that smooth samples across a block edge: deblocking, which may change two
 * samples on each side, and the block boundary filter, which changes one. Hand-worked lines go
 * through the exported calls; random planes then compare the optimised kernels with their ref::
 * forms. Both directions are covered: a horizontal edge is crossed along a column, a vertical one
 * along a row. The pointer passed names the first sample after the edge, so the filters also reach
 * back to samples before it.
 */
#include <cstdlib>
#include <vector>

#include "legacy/h263/edge_filters.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

using namespace zorvc::h263;

constexpr int kStride = 48;  // plane width; the edge sits at row/column 8

struct Plane {
  zt::Guarded<uint8_t> buf;
  int step;
  Plane(int misalign, int step_) : buf(size_t(step_) * 32, size_t(misalign)), step(step_) {}
  uint8_t* at(int y, int x) { return buf.data() + y * step + x; }
};

// A, B, C, D of one line -> expected A1, B1, C1, D1.
struct LineCase {
  int a, b, c, d, quant;  // quant 0: 16x16 form
  int a1, b1, c1, d1;
};
// The expected values follow from d = (A - 4B + 4C - D) / 8. For 100, 100, 120, 120 at quantiser
// 31, d = 60 / 8 = 7 moves B to 107 and C to 113, and the outer samples move by half of that, 3.
// Quantiser 7 has strength 4, so 7 is cut by 2 * (7 - 4) to 1. For 0, 0, 80, 80, d is 30: too
// large a step even for quantiser 31, while the 16x16 form applies it in full.
constexpr LineCase kLineCases[] = {
    {0, 0, 80, 80, 1, 0, 0, 80, 80},          {0, 0, 80, 80, 31, 0, 0, 80, 80},
    {0, 0, 80, 80, 0, 15, 30, 50, 65},        {100, 100, 120, 120, 31, 103, 107, 113, 117},
    {100, 100, 120, 120, 7, 100, 101, 119, 120}, {100, 100, 120, 120, 9, 100, 101, 119, 120},
    {0, 10, 0, 255, 0, 18, 0, 36, 237},
};

TEST(H263EdgeFilters, HandWorkedLinesBothDirections) {
  for (const auto& lc : kLineCases)
    for (int vertical = 0; vertical < 2; ++vertical) {
      Plane p(3, kStride);
      zt::fillRandom(p.buf.data(), p.buf.size(), 0, 255);
      const int len = lc.quant ? 8 : 16;
      for (int i = 0; i < len; ++i)
        for (int k = 0; k < 4; ++k) {
          // k = 0..3 lands on positions 6 to 9, so the edge lies between B at 7 and C at 8.
          const int v[4] = {lc.a, lc.b, lc.c, lc.d};
          (vertical ? *p.at(8 + i, 6 + k) : *p.at(6 + k, 8 + i)) = uint8_t(v[k]);
        }
      uint8_t* e = p.at(8, 8);
      ZorStatus st;
      if (lc.quant)
        st = vertical ? zoriFilterDeblocking8x8VerEdge_H263_8u_C1IR(e, p.step, lc.quant)
                      : zoriFilterDeblocking8x8HorEdge_H263_8u_C1IR(e, p.step, lc.quant);
      else
        st = vertical ? zoriFilterDeblocking16x16VerEdge_H263_8u_C1IR(e, p.step)
                      : zoriFilterDeblocking16x16HorEdge_H263_8u_C1IR(e, p.step);
      ASSERT_EQ(st, StatusOk);
      const int want[4] = {lc.a1, lc.b1, lc.c1, lc.d1};
      for (int i = 0; i < len; ++i)
        for (int k = 0; k < 4; ++k)
          EXPECT_EQ(vertical ? *p.at(8 + i, 6 + k) : *p.at(6 + k, 8 + i), want[k])
              << "case " << lc.a << "," << lc.b << "," << lc.c << "," << lc.d << " q" << lc.quant << " line " << i;
    }
}

TEST(H263EdgeFilters, BlockBoundaryHandWorked) {
  for (int vertical = 0; vertical < 2; ++vertical) {
    Plane p(0, kStride);
    p.buf.fill(7);
    for (int i = 0; i < 16; ++i) {
      (vertical ? *p.at(8 + i, 7) : *p.at(7, 8 + i)) = 0;
      (vertical ? *p.at(8 + i, 8) : *p.at(8, 8 + i)) = 255;
    }
    ASSERT_EQ(vertical ? zoriFilterBlockBoundaryVerEdge_H263_8u_C1IR(p.at(8, 8), p.step)
                       : zoriFilterBlockBoundaryHorEdge_H263_8u_C1IR(p.at(8, 8), p.step),
              StatusOk);
    // (3 * 0 + 255 + 2) / 4 = 64 and (0 + 3 * 255 + 2) / 4 = 191; the sample one further out must
    // keep its 7.
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(vertical ? *p.at(8 + i, 7) : *p.at(7, 8 + i), 64);
      EXPECT_EQ(vertical ? *p.at(8 + i, 8) : *p.at(8, 8 + i), 191);
      EXPECT_EQ(vertical ? *p.at(8 + i, 6) : *p.at(6, 8 + i), 7);
    }
  }
}

// The strength table typed from the standard.
TEST(H263EdgeFilters, StrengthTable) {
  const int table[31] = {1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12};
  // Quantisers start at 1, so the typed table is read at q - 1 while kDeblockStrength is indexed
  // by q itself.
  for (int q = 1; q <= 31; ++q) EXPECT_EQ(kDeblockStrength[q], table[q - 1]);
}

using EdgeFn = void (*)(uint8_t*, int32_t, int32_t, int32_t);
using BoundaryFn = void (*)(uint8_t*, int32_t);

TEST(H263EdgeFilters, SimdMatchesReference) {
  zt::reseed(114);
  const EdgeFn simd[2] = {&ownzoriFilterDeblockingHorEdge, &ownzoriFilterDeblockingVerEdge};
  const EdgeFn plain[2] = {&ref::ownzoriFilterDeblockingHorEdge, &ref::ownzoriFilterDeblockingVerEdge};
  const BoundaryFn bsimd[2] = {&ownzoriFilterBlockBoundaryHorEdge, &ownzoriFilterBlockBoundaryVerEdge};
  const BoundaryFn bplain[2] = {&ref::ownzoriFilterBlockBoundaryHorEdge, &ref::ownzoriFilterBlockBoundaryVerEdge};
  for (int misalign : zt::kMisalignments)
    for (int step : {kStride, kStride + 5, -kStride})
      for (int trial = 0; trial < 40; ++trial) {
        // The low four bits of trial pick direction, length, strength and filter, so 40 trials
        // pass through all 16 combinations.
        const int dir = trial & 1, len = (trial & 2) ? 16 : 8;
        const int strength = (trial & 4) ? -1 : int(zt::randInt(0, 12));
        // A narrow spread keeps the steps across the edge small, where deblocking acts; with the
        // full range many lines would come out unchanged.
        const int spread = trial % 5 == 0 ? 255 : int(zt::randInt(2, 40));
        Plane a(misalign, std::abs(step)), b(misalign, std::abs(step));
        const int base = int(zt::randInt(0, 255 - std::min(spread, 255)));
        zt::fillRandom(a.buf.data(), a.buf.size(), base, base + std::min(spread, 255 - base));
        std::copy(a.buf.data(), a.buf.data() + a.buf.size(), b.buf.data());
        // With a negative step the rows run upwards in memory, so the edge starts at row 24 to
        // keep 16 of them inside the 32-row plane.
        const int row = step < 0 ? 24 : 8;
        if (trial & 8) {
          bsimd[dir](a.at(row, 8), step);
          bplain[dir](b.at(row, 8), step);
        } else {
          simd[dir](a.at(row, 8), step, len, strength);
          plain[dir](b.at(row, 8), step, len, strength);
        }
        ASSERT_TRUE(std::equal(a.buf.data(), a.buf.data() + a.buf.size(), b.buf.data()))
            << "misalign " << misalign << " step " << step << " trial " << trial;
        ASSERT_TRUE(a.buf.guardsIntact());
      }
}

TEST(H263EdgeFilters, ChecksInOrderNothingWritten) {
  Plane p(0, kStride);
  zt::fillRandom(p.buf.data(), p.buf.size(), 0, 255);
  zt::Snapshot snap;
  snap.add(p.buf.data(), p.buf.bytes());
  uint8_t* e = p.at(8, 8);
  // Quantisers 0 and 40 are bad as well, so these two calls show that null is checked first.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterDeblocking8x8HorEdge_H263_8u_C1IR(nullptr, kStride, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterDeblocking8x8VerEdge_H263_8u_C1IR(nullptr, kStride, 40), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterDeblocking16x16HorEdge_H263_8u_C1IR(nullptr, kStride), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterDeblocking16x16VerEdge_H263_8u_C1IR(nullptr, kStride), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterBlockBoundaryHorEdge_H263_8u_C1IR(nullptr, kStride), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterBlockBoundaryVerEdge_H263_8u_C1IR(nullptr, kStride), StatusNullPointer, snap);
  for (int q : {0, -1, 32, 1000}) {
    EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterDeblocking8x8HorEdge_H263_8u_C1IR(e, kStride, q), StatusBadQuantiser, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterDeblocking8x8VerEdge_H263_8u_C1IR(e, kStride, q), StatusBadQuantiser, snap);
  }
  EXPECT_EQ(zoriFilterDeblocking8x8HorEdge_H263_8u_C1IR(e, kStride, 31), StatusOk);
}

}  // namespace
