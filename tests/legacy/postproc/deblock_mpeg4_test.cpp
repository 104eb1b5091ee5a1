#include <algorithm>
#include <vector>

#include "legacy/postproc/postproc.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

using namespace zorvc::postproc;

constexpr int kStep = 32;

// Plane with eight identical lines across an edge at row/column 8.
struct EdgePlane {
  zt::Guarded<uint8_t> buf{size_t(kStep) * 24, 5};
  uint8_t* edge() { return buf.data() + 8 * kStep + 8; }
  uint8_t& at(bool vertical, int line, int k) {  // sample v(k) of a line
    return vertical ? edge()[line * kStep + k - 5] : edge()[(k - 5) * kStep + line];
  }
};

ZorStatus filter(bool vertical, uint8_t* p, int step, int QP, int THR1, int THR2) {
  return vertical ? zoriFilterDeblocking8x8VerEdge_MPEG4_8u_C1IR(p, step, QP, THR1, THR2)
                  : zoriFilterDeblocking8x8HorEdge_MPEG4_8u_C1IR(p, step, QP, THR1, THR2);
}

struct LineCase {
  int v[10];
  int QP, THR1, THR2;
  int want[10];
};
constexpr LineCase kCases[] = {
    // Step edge: eq_cnt 8, DC-offset mode (range 10 < 20).
    {{10, 10, 10, 10, 10, 20, 20, 20, 20, 20}, 10, 2, 6, {10, 11, 11, 13, 14, 16, 18, 19, 19, 20}},
    // Range 10 not below 2 QP: unchanged.
    {{10, 10, 10, 10, 10, 20, 20, 20, 20, 20}, 5, 2, 6, {10, 10, 10, 10, 10, 20, 20, 20, 20, 20}},
    // Flat line: unchanged in either mode.
    {{77, 77, 77, 77, 77, 77, 77, 77, 77, 77}, 4, 2, 6, {77, 77, 77, 77, 77, 77, 77, 77, 77, 77}},
    {{77, 77, 77, 77, 77, 77, 77, 77, 77, 77}, 4, 2, 60, {77, 77, 77, 77, 77, 77, 77, 77, 77, 77}},
    // Default mode by hand: a30 = (2*20 - 5*20 + 5*30 - 2*30) // 8 = 30 // 8 = 4, a31 = a32 = 0,
    // d = (5 * (0 - 4)) // 8 = -20 // 8 = -3 (half away from zero), limited to (20 - 30) / 2 = -5..0.
    {{20, 20, 20, 20, 20, 30, 30, 30, 30, 30}, 10, 2, 60, {20, 20, 20, 20, 23, 27, 30, 30, 30, 30}},
    // The same line with QP 4: |a30| = 4 is not below QP, unchanged.
    {{20, 20, 20, 20, 20, 30, 30, 30, 30, 30}, 4, 2, 60, {20, 20, 20, 20, 20, 30, 30, 30, 30, 30}},
    // THR1 -1: no flat steps; THR2 0 lets the range decide: DC mode, p0 = 0, p9 = v(9) = 5.
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 5}, 10, -1, 0, {0, 0, 0, 0, 0, 0, 1, 1, 2, 5}},
    // THR1 -1 with THR2 1: default mode on every line.
    {{20, 20, 20, 20, 20, 30, 30, 30, 30, 30}, 10, -1, 1, {20, 20, 20, 20, 23, 27, 30, 30, 30, 30}},
    // THR1 300 acts as 255: every step flat, DC mode, range 200 too large: unchanged.
    {{0, 0, 0, 0, 0, 200, 200, 200, 200, 200}, 31, 300, 9, {0, 0, 0, 0, 0, 200, 200, 200, 200, 200}},
};

TEST(Mpeg4Deblocking, HandWorkedLines) {
  for (const auto& c : kCases)
    for (bool vertical : {false, true}) {
      EdgePlane p;
      zt::fillRandom(p.buf.data(), p.buf.size(), 0, 255);
      for (int l = 0; l < 8; ++l)
        for (int k = 0; k < 10; ++k) p.at(vertical, l, k) = uint8_t(c.v[k]);
      ASSERT_EQ(filter(vertical, p.edge(), kStep, c.QP, c.THR1, c.THR2), StatusOk);
      for (int l = 0; l < 8; ++l)
        for (int k = 0; k < 10; ++k)
          EXPECT_EQ(p.at(vertical, l, k), c.want[k]) << "QP " << c.QP << " THR2 " << c.THR2 << " k " << k;
      ASSERT_TRUE(p.buf.guardsIntact());
    }
}

TEST(Mpeg4Deblocking, SimdMatchesReference) {
  zt::reseed(110);
  for (int misalign : zt::kMisalignments)
    for (int trial = 0; trial < 150; ++trial) {
      const bool vertical = trial & 1;
      const int step = (trial & 2) ? -kStep - 3 : kStep + 3;
      const int QP = int(zt::randInt(1, 31)), THR1 = int(zt::randInt(-3, 300)), THR2 = int(zt::randInt(-2, 12));
      const int spread = trial % 4 == 0 ? 255 : int(zt::randInt(1, 2 * QP + 4));
      zt::Guarded<uint8_t> a{size_t(std::abs(step)) * 24, size_t(misalign)}, b{a.size(), size_t(misalign)};
      const int base = int(zt::randInt(0, 255 - std::min(spread, 255)));
      zt::fillRandom(a.data(), a.size(), base, std::min(255, base + spread));
      std::copy(a.data(), a.data() + a.size(), b.data());
      const int row = step < 0 ? 16 : 8;
      uint8_t* ea = a.data() + row * std::abs(step) + 8;
      uint8_t* eb = b.data() + row * std::abs(step) + 8;
      if (vertical) {
        ownzoriFilterDeblockingVerEdge_MPEG4(ea, step, QP, THR1, THR2);
        ref::ownzoriFilterDeblockingVerEdge_MPEG4(eb, step, QP, THR1, THR2);
      } else {
        ownzoriFilterDeblockingHorEdge_MPEG4(ea, step, QP, THR1, THR2);
        ref::ownzoriFilterDeblockingHorEdge_MPEG4(eb, step, QP, THR1, THR2);
      }
      ASSERT_TRUE(std::equal(a.data(), a.data() + a.size(), b.data()))
          << "trial " << trial << " QP " << QP << " THR1 " << THR1 << " THR2 " << THR2;
      ASSERT_TRUE(a.guardsIntact());
    }
}

TEST(Mpeg4Deblocking, ChecksInOrderNothingWritten) {
  EdgePlane p;
  zt::fillRandom(p.buf.data(), p.buf.size(), 0, 255);
  zt::Snapshot snap;
  snap.add(p.buf.data(), p.buf.bytes());
  for (bool vertical : {false, true}) {
    EXPECT_STATUS_NOTHING_WRITTEN(filter(vertical, nullptr, kStep, 0, 0, 0), StatusNullPointer, snap);
    for (int QP : {0, 32, -5})
      EXPECT_STATUS_NOTHING_WRITTEN(filter(vertical, p.edge(), kStep, QP, 2, 6), StatusBadQuantiser, snap);
  }
  EXPECT_EQ(filter(false, p.edge(), kStep, 31, 2, 6), StatusOk);
}

}  // namespace
