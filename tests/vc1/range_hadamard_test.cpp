/*
 * Checks the VC-1 range mapping and the 8x8 Hadamard transform with its sum against hand-worked
 * numbers, against a formula or matrix product written out here, and against plain
 * implementations. The randomized tests reseed the shared generator first, so the same inputs come
 * back on the next run. They place guarded buffers at varying offsets and steps, which lets them
 * catch stray writes as well as wrong values. The error tests take a snapshot of the buffers
 * before the calls and expect it to be unchanged afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/test_support.h"
#include "vc1/range_hadamard.h"
#include "vc1_test_util.h"
#include "zorvc/vc1.h"

namespace {

using namespace zorvc::vc1;

// Scales the distance from 128 by (p + 9) / 8, rounds and clamps to a byte. The shift rounds down
// for negative values: s = 100 with p = 3 gives -336 + 4 = -332, then -42 and not -41, so the
// result is 86.
int mapped(int s, int p) { return std::clamp((((s - 128) * (p + 9) + 4) >> 3) + 128, 0, 255); }

TEST(Vc1RangeMapping, HandWorkedValues) {
  struct Case {
    int p, s, d;
  };
  // The pair 191 and 192 at p = 7 straddles the clamp: 63 * 16 / 8 + 128 is 254, while 64 * 16 / 8
  // + 128 is 256 and becomes 255.
  const Case cases[] = {{0, 100, 97}, {0, 0, 0},     {0, 255, 255}, {0, 128, 128}, {0, 191, 199}, {0, 1, 0},
                        {7, 100, 72}, {7, 140, 152}, {7, 191, 254}, {7, 192, 255}, {3, 100, 86},  {3, 191, 223}};
  for (const Case& c : cases)
    for (int w : {1, 8}) {
      std::vector<uint8_t> src(8, uint8_t(c.s)), dst(8, 0);
      ASSERT_EQ(zoriRangeMapping_VC1_8u_C1R(src.data(), 8, dst.data(), 8, {w, 1}, c.p), StatusOk);
      EXPECT_EQ(dst[0], c.d) << c.p << " " << c.s;
    }
}

TEST(Vc1RangeMapping, VectorAndScalarPathsAgree) {
  zt::reseed(60);
  for (int iter = 0; iter < 200; ++iter) {
    const int w = int(zt::randInt(1, 40)), h = int(zt::randInt(1, 6)), p = int(zt::randInt(0, 7));
    const int step = w + int(zt::randInt(0, 9));
    zt::Guarded<uint8_t> src{size_t(step * h), size_t(zt::randInt(0, 15))}, dst{size_t(step * h), size_t(zt::randInt(0, 15))};
    zt::fillRandom(src.data(), src.size(), 0, 255);
    const bool negative = iter % 5 == 0;
    // With a negative step the start pointer is the last row in memory and the image runs upwards.
    // Both images are flipped together, so one index i still addresses matching pixels below.
    const int32_t ss = negative ? -step : step;
    const uint8_t* s0 = negative ? src.data() + step * (h - 1) : src.data();
    uint8_t* d0 = negative ? dst.data() + step * (h - 1) : dst.data();
    std::vector<uint8_t> before(dst.data(), dst.data() + dst.size());
    ASSERT_EQ(zoriRangeMapping_VC1_8u_C1R(s0, ss, d0, ss, {w, h}, p), StatusOk);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < step; ++x) {
        const size_t i = size_t((negative ? h - 1 - y : y) * step + x);
        // Bytes between the width and the step are padding and must keep their earlier content.
        ASSERT_EQ(dst[i], x < w ? mapped(src[i], p) : before[i]);
      }
    EXPECT_TRUE(dst.guardsIntact());
    // In place, and the vector kernel alone.
    std::vector<uint8_t> copy(src.data(), src.data() + src.size());
    ASSERT_EQ(zoriRangeMapping_VC1_8u_C1R(src.data(), step, src.data(), step, {w, h}, p), StatusOk);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(src[size_t(y * step + x)], mapped(copy[size_t(y * step + x)], p));
    if (w >= 8) {
      std::vector<uint8_t> a(size_t(step * h)), b(size_t(step * h));
      // The kernel is called directly with the width rounded down to a multiple of 8; for w = 21
      // it handles 16 columns.
      ownzoriRangeMapping_VC1_8u_C1R(copy.data(), step, a.data(), step, w & ~7, h, p);
      rangeMappingRows(copy.data(), step, b.data(), step, w & ~7, h, p);
      ASSERT_EQ(a, b);
    }
  }
}

TEST(Vc1RangeMapping, ChecksInOrder) {
  uint8_t buf[64] = {5};
  zt::Snapshot snap;
  snap.add(buf, sizeof buf);
  // The parameter 9 is out of range as well, so this also fixes that null pointers are reported
  // first. The loop below pairs a bad p with an empty size to show that the range check comes
  // before the early return for empty sizes.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriRangeMapping_VC1_8u_C1R(nullptr, 8, buf, 8, {8, 8}, 9), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriRangeMapping_VC1_8u_C1R(buf, 8, nullptr, 8, {8, 8}, 9), StatusNullPointer, snap);
  for (int p : {8, -1, INT32_MIN})
    EXPECT_STATUS_NOTHING_WRITTEN(zoriRangeMapping_VC1_8u_C1R(buf, 8, buf, 8, {0, 0}, p), StatusOutOfRange, snap);
  for (BlockSize_VC1 s : {BlockSize_VC1{0, 8}, BlockSize_VC1{8, 0}, BlockSize_VC1{-1, -1}})
    EXPECT_STATUS_NOTHING_WRITTEN(zoriRangeMapping_VC1_8u_C1R(buf, 8, buf, 8, s, 3), StatusOk, snap);
}

// The transform as a matrix product with the natural-order matrix.
int sylvester(int a, int b) { return __builtin_popcount(unsigned(a & b)) & 1 ? -1 : 1; }

TEST(Vc1Hadamard, MatrixProductAndSumOn8BitBlocks) {
  zt::reseed(61);
  for (int iter = 0; iter < 200; ++iter) {
    const int step = 8 + int(zt::randInt(0, 9));
    zt::Guarded<uint8_t> src{size_t(step * 8), size_t(zt::randInt(0, 15))};
    zt::fillRandom(src.data(), src.size(), 0, iter & 1 ? 255 : 3);
    zt::Guarded<int16_t> out{64, size_t(2 * zt::randInt(0, 7))};
    int32_t sum = -1;
    ASSERT_EQ(zoriHadamard8x8Sum_VC1_8u16s(src.data(), step, out.data(), &sum), StatusOk);
    int64_t total = 0;
    for (int u = 0; u < 8; ++u)
      for (int v = 0; v < 8; ++v) {
        int64_t t = 0;
        for (int r = 0; r < 8; ++r)
          for (int c = 0; c < 8; ++c) t += sylvester(u, r) * src[size_t(r * step + c)] * sylvester(c, v);
        // The largest possible value is 64 * 255 = 16320, so 8-bit input cannot overflow the
        // 16-bit output.
        ASSERT_EQ(out[size_t(8 * u + v)], t);
        total += std::abs(t);
      }
    EXPECT_EQ(sum, total);
    EXPECT_TRUE(out.guardsIntact());
  }
}

TEST(Vc1Hadamard, KernelMatchesPlainFormWithSaturation) {
  zt::reseed(62);
  for (int iter = 0; iter < 300; ++iter) {
    vt::Block16 b(8, 8, 16 + int(zt::randInt(0, 9)), size_t(zt::randInt(0, 15)));
    const int lim = iter % 3 == 0 ? 32767 : iter % 3 == 1 ? 4000 : 300;
    // Widens the lower bound to -32768 when lim is 32767, so the extreme negative sample is
    // covered too.
    b.fillRandom(-lim - (lim == 32767), lim);
    int16_t x[8][8];
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) x[r][c] = b.get(r, c);
    int16_t o1[64], o2[64];
    int32_t s1 = 0, s2 = 0;
    ASSERT_EQ(zoriHadamard8x8Sum_VC1_16s(b.p(), b.step, o1, &s1), StatusOk);
    ref::hadamard8x8Sum(x, o2, &s2);
    ASSERT_EQ(0, std::memcmp(o1, o2, sizeof o1));
    ASSERT_EQ(s1, s2);
  }
}

TEST(Vc1Hadamard, HandWorkedBlocks) {
  int16_t src[64] = {}, out[64];
  int32_t sum = 0;
  // A single nonzero sample reaches all 64 outputs with weight 1 or -1, hence 64 * 3 = 192 for the
  // sum.
  src[19] = -3;
  ASSERT_EQ(zoriHadamard8x8Sum_VC1_16s(src, 16, out, &sum), StatusOk);
  for (int16_t v : out) EXPECT_EQ(std::abs(v), 3);
  EXPECT_EQ(sum, 192);
  for (int16_t fill : {int16_t(32767), int16_t(-32768)}) {
    for (auto& v : src) v = fill;
    ASSERT_EQ(zoriHadamard8x8Sum_VC1_16s(src, 16, out, &sum), StatusOk);
    EXPECT_EQ(out[0], fill);
    for (int i = 1; i < 64; ++i) EXPECT_EQ(out[i], 0);
    // For the -32768 fill the magnitude of out[0] would be 32768, yet 32767 is expected: the
    // magnitude saturates too.
    EXPECT_EQ(sum, 32767);
  }
  uint8_t px[64];
  // The checkerboard has 32 pixels of 255, so out[0] is 32 * 255 = 8160. Output 9 is row 1, column
  // 1, whose signs alternate in step with the board and put -1 on the bright pixels.
  for (int i = 0; i < 64; ++i) px[i] = ((i / 8 + i % 8) & 1) ? 255 : 0;
  ASSERT_EQ(zoriHadamard8x8Sum_VC1_8u16s(px, 8, out, &sum), StatusOk);
  EXPECT_EQ(out[0], 8160);
  EXPECT_EQ(out[9], -8160);
  EXPECT_EQ(sum, 16320);
}

TEST(Vc1Hadamard, NullPointersInOrder) {
  int16_t s[64] = {}, d[64] = {};
  int32_t sum = 77;
  zt::Snapshot snap;
  snap.add(d, sizeof d).addValue(sum);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriHadamard8x8Sum_VC1_16s(nullptr, 16, d, &sum), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriHadamard8x8Sum_VC1_16s(s, 16, nullptr, &sum), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriHadamard8x8Sum_VC1_16s(s, 16, d, nullptr), StatusNullPointer, snap);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriHadamard8x8Sum_VC1_8u16s(nullptr, 8, d, &sum), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriHadamard8x8Sum_VC1_8u16s(b, 8, nullptr, &sum), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriHadamard8x8Sum_VC1_8u16s(b, 8, d, nullptr), StatusNullPointer, snap);
}

}  // namespace
