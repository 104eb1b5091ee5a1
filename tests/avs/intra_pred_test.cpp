/*
 * Checks the AVS 8x8 intra predictors one at a time on a small plane, with neighbours chosen so
 * that the expected samples can be worked out by hand. A predictor reads the row above and the
 * column left of the block, guided by an edge word whose bits mark missing neighbours, and writes
 * the block in place. It returns 1 after predicting, or 0 with the plane untouched when a
 * neighbour it needs is missing. The last test covers lumaBlockEdges, which turns a macroblock's
 * edge word into the word for one of its four blocks.
 */
#include <gtest/gtest.h>

#include "avs/intra_pred.h"
#include "support/test_support.h"

using namespace zorvc;

namespace {

// A 32x32 plane with the block at (8, 8).
struct Plane {
  // The block has 8 samples of margin to the left and above, and 16 to the right and below, enough
  // for the 16 neighbours that the down-left mode reads on each side.
  static constexpr int kStep = 32;
  uint8_t s[32 * 32];
  Plane(uint8_t v = 0) { std::memset(s, v, sizeof s); }
  uint8_t* block() { return s + 8 * kStep + 8; }
  // Coordinates may be negative: at(-1, -1) is the corner, row -1 lies above the block and column
  // -1 to its left.
  uint8_t& at(int x, int y) { return s[(8 + y) * kStep + 8 + x]; }  // relative to the block
};

TEST(AvsIntraPred, DcWithTopOnly) {
  for (int edges : {0x01, 0x01 | 0x20}) {
    Plane p(0);
    for (int x = -1; x < 16; ++x) p.at(x, -1) = uint8_t(20 + 4 * x);
    p.at(-1, 0) = 250;  // left not used
    ASSERT_EQ(ownzoriPredictIntraDC8x8_AVS_8u_C1R(p.block(), Plane::kStep, edges), 1);
    const int a0 = 20, a1 = 24, a6 = 44, a7 = 48, a8 = 52;
    // With 0x20 set the sample above-right is missing and a7 is repeated: (44 + 144 + 2) >> 2 =
    // 47. Otherwise a8 takes part: (44 + 96 + 52 + 2) >> 2 = 48.
    const int last = (edges & 0x20) ? (a6 + 3 * a7 + 2) >> 2 : (a6 + 2 * a7 + a8 + 2) >> 2;
    for (int y = 0; y < 8; ++y) {
      // At the left end a0 stands in for the corner: (60 + 24 + 2) >> 2 = 21, where using the
      // corner value 16 would give 20.
      EXPECT_EQ(p.at(0, y), (3 * a0 + a1 + 2) >> 2);
      EXPECT_EQ(p.at(7, y), last);
    }
  }
}

TEST(AvsIntraPred, DcBothHalvesWithoutRounding) {
  Plane p(10);
  for (int x = -1; x < 16; ++x) p.at(x, -1) = 11;
  ASSERT_EQ(ownzoriPredictIntraDC8x8_AVS_8u_C1R(p.block(), Plane::kStep, 0), 1);
  // Tf = 11 except column 0 ((10 + 22 + 11 + 2) >> 2 = 11), Lf = 10: (21) >> 1 = 10.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(p.at(x, y), 10) << x << "," << y;
}

TEST(AvsIntraPred, DcNeitherAndFill) {
  Plane p(7);
  EXPECT_EQ(ownzoriPredictIntraDC8x8_AVS_8u_C1R(p.block(), Plane::kStep, 0x05), 1);
  EXPECT_EQ(p.at(3, 4), 128);
  for (int mode = 5; mode < 8; ++mode) {
    Plane q(7);
    // Modes 5 to 7 need no neighbours, so they succeed even with all of these edge bits set.
    EXPECT_EQ(LumaIntraPredTable_AVS[mode](q.block(), Plane::kStep, 0x7F), 1);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(q.at(x, y), 128);
  }
}

TEST(AvsIntraPred, MissingNeighbourWritesNothing) {
  struct Case {
    IntraPredictor fn;
    int edges;
  };
  // 0x04 means nothing above and 0x01 nothing to the left. Vertical and horizontal each depend on
  // one side, while the diagonal and plane modes fail when either is missing.
  const Case cases[] = {
      {ownzoriPredictIntraVertical8x8_AVS_8u_C1R, 0x04},  {ownzoriPredictIntraHorizontal8x8_AVS_8u_C1R, 0x01},
      {ownzoriPredictIntraDownLeft8x8_AVS_8u_C1R, 0x01},  {ownzoriPredictIntraDownLeft8x8_AVS_8u_C1R, 0x04},
      {ownzoriPredictIntraDownRight8x8_AVS_8u_C1R, 0x01}, {ownzoriPredictIntraDownRight8x8_AVS_8u_C1R, 0x04},
      {ownzoriPredictIntraPlane8x8_AVS_8u_C1R, 0x01},     {ownzoriPredictIntraPlane8x8_AVS_8u_C1R, 0x04},
  };
  zt::reseed(21);
  for (const Case& c : cases) {
    Plane p;
    zt::fillRandom(p.s, sizeof p.s, 0, 255);
    zt::Snapshot snap;
    snap.add(p.s, sizeof p.s);
    EXPECT_EQ(c.fn(p.block(), Plane::kStep, c.edges), 0);
    EXPECT_TRUE(snap.unchanged());
  }
}

TEST(AvsIntraPred, DirectionalHandWorked) {
  // Above: 0, 8, 16, ... (a[i] = 8 i), corner 4, left rows l[i] = 100 + 4 i.
  Plane p;
  p.at(-1, -1) = 4;
  for (int i = 0; i < 16; ++i) {
    p.at(i, -1) = uint8_t(8 * i);
    p.at(-1, i) = uint8_t(100 + 4 * i);
  }
  // The copies are taken after the neighbours are set, so each predictor starts from the same
  // edges and writes to its own plane.
  Plane v = p, h = p, dl = p, dr = p;
  ASSERT_EQ(ownzoriPredictIntraVertical8x8_AVS_8u_C1R(v.block(), Plane::kStep, 0), 1);
  ASSERT_EQ(ownzoriPredictIntraHorizontal8x8_AVS_8u_C1R(h.block(), Plane::kStep, 0), 1);
  EXPECT_EQ(v.at(5, 7), 40);
  EXPECT_EQ(h.at(5, 7), 128);
  ASSERT_EQ(ownzoriPredictIntraDownLeft8x8_AVS_8u_C1R(dl.block(), Plane::kStep, 0), 1);
  // (0,0): Tf(1) = (a0 + 2 a1 + a2 + 2) >> 2 = 8, Lf(1) = 104 -> 56.
  EXPECT_EQ(dl.at(0, 0), (8 + 104) >> 1);
  // (7,7): Tf(15) = (a14 + 2 a15 + a15 + 2) >> 2 = 118, Lf(15) = (156 + 3*160 + 2) >> 2 = 159.
  EXPECT_EQ(dl.at(7, 7), (118 + 159) >> 1);
  // Down-left depends on x + y alone, so mirrored positions are equal.
  EXPECT_EQ(dl.at(3, 4), dl.at(4, 3));
  ASSERT_EQ(ownzoriPredictIntraDownRight8x8_AVS_8u_C1R(dr.block(), Plane::kStep, 0), 1);
  EXPECT_EQ(dr.at(3, 3), (100 + 2 * 4 + 0 + 2) >> 2);   // diagonal
  EXPECT_EQ(dr.at(1, 0), (4 + 0 + 8 + 2) >> 2);         // k = 0: (c + 2 a0 + a1)
  EXPECT_EQ(dr.at(7, 0), (40 + 96 + 56 + 2) >> 2);      // k = 6
  EXPECT_EQ(dr.at(0, 1), (4 + 200 + 104 + 2) >> 2);     // k = 0: (c + 2 l0 + l1)
  // Block 3 word: above-right and below-left repeat a7 and l7.
  Plane b3 = p;
  ASSERT_EQ(ownzoriPredictIntraDownLeft8x8_AVS_8u_C1R(b3.block(), Plane::kStep, lumaBlockEdges(0, 3)), 1);
  EXPECT_EQ(b3.at(7, 7), (56 + 128) >> 1);
}

TEST(AvsIntraPred, Plane) {
  Plane flat(77);
  // 0x40 marks the below-left samples as missing. The plane mode does not read them, so it still
  // predicts.
  ASSERT_EQ(ownzoriPredictIntraPlane8x8_AVS_8u_C1R(flat.block(), Plane::kStep, 0x40), 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(flat.at(x, y), 77);
  Plane ramp;
  ramp.at(-1, -1) = 0;
  for (int i = 0; i < 8; ++i) {
    ramp.at(i, -1) = uint8_t(std::min(255, 36 * (i + 1)));
    ramp.at(-1, i) = uint8_t(std::min(255, 36 * (i + 1)));
  }
  ASSERT_EQ(ownzoriPredictIntraPlane8x8_AVS_8u_C1R(ramp.block(), Plane::kStep, 0x40), 1);
  // a = 36, 72, ..., 252, 255 and c = 0: H = V = 72 + 2*144 + 3*216 + 4*255 = 2028,
  // b = (17*2028 + 16) >> 5 = 1077, base = 16 * (255 + 255).
  const int base = 16 * (255 + 255), b = 1077;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // At (7, 7) this is (8160 + 8 * 1077 + 16) >> 5 = 524, so the clamp to 255 is really
      // exercised.
      const int v = (base + b * (x - 3) + b * (y - 3) + 16) >> 5;
      ASSERT_EQ(ramp.at(x, y), std::clamp(v, 0, 255));
    }
  EXPECT_EQ(ramp.at(7, 7), 255);
  Plane down;
  down.at(-1, -1) = 255;
  // The falling ramp drives the other clamp: a7 and l7 are 0, so the base is 0, and both slopes
  // are -1077, which puts (7, 7) far below zero.
  for (int i = 0; i < 8; ++i) down.at(i, -1) = down.at(-1, i) = uint8_t(std::max(0, 255 - 36 * (i + 1)));
  ASSERT_EQ(ownzoriPredictIntraPlane8x8_AVS_8u_C1R(down.block(), Plane::kStep, 0), 1);
  EXPECT_EQ(down.at(7, 7), 0);
}

TEST(AvsIntraPred, LumaBlockWords) {
  // Block 0 drops 0x20 because its above-right samples lie over block 1, still in the row above
  // the macroblock. Blocks 1 and 2 lose the bit for the side they share with block 0, and block 3
  // gets 0x60 even when the macroblock has no neighbours.
  EXPECT_EQ(lumaBlockEdges(0x25, 0), 0x05);
  EXPECT_EQ(lumaBlockEdges(0x05, 1), 0x44);
  EXPECT_EQ(lumaBlockEdges(0x25, 2), 0x41);
  EXPECT_EQ(lumaBlockEdges(0x7F, 3), 0x60);
}

}  // namespace
