// Hadamard SATD and sums of differences: hand-worked values.
#include <gtest/gtest.h>

#include <algorithm>

#include "metrics_test_util.h"
#include "zorvc/metrics.h"

namespace {

using mt::Block;
using mt::flat;

using Satd = ZorStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t*);
struct SatdSize {
  Satd f;
  int w, h;
};
const SatdSize kSatd[] = {{zoriSATD4x4_8u32s_C1R, 4, 4},   {zoriSATD4x8_8u32s_C1R, 4, 8},
                          {zoriSATD8x4_8u32s_C1R, 8, 4},   {zoriSATD8x8_8u32s_C1R, 8, 8},
                          {zoriSATD8x16_8u32s_C1R, 8, 16}, {zoriSATD16x8_8u32s_C1R, 16, 8},
                          {zoriSATD16x16_8u32s_C1R, 16, 16}};

int32_t run(Satd f, Block<uint8_t>& s, Block<uint8_t>& r) {
  int32_t out = -1;
  EXPECT_EQ(f(s.p(), s.step(), r.p(), r.step(), &out), StatusOk);
  return out;
}

// Sylvester sign of (i, j): -1 when i & j has an odd number of bits.
int sign(int i, int j) { return __builtin_popcount(unsigned(i & j)) & 1 ? -1 : 1; }

TEST(Satd, KnownValues) {
  for (const SatdSize& z : kSatd) {
    const int blocks = z.w * z.h / 16;
    Block<uint8_t> s(z.w, z.h, [](int x, int y) { return (x * 37 + y * 11) % 200; });
    Block<uint8_t> plus7(z.w, z.h, [](int x, int y) { return (x * 37 + y * 11) % 200 + 7; });
    EXPECT_EQ(run(z.f, s, s), 0);
    // A constant difference puts 16 x 7 in each sub-block's first coefficient.
    EXPECT_EQ(run(z.f, plus7, s), blocks * 16 * 7);
    EXPECT_EQ(run(z.f, s, plus7), blocks * 16 * 7);
    // The Hadamard pattern of +-255 in every sub-block: 16 x 255 x 4 per block.
    Block<uint8_t> hs(z.w, z.h, [](int x, int y) { return sign(y % 4, x % 4) > 0 ? 255 : 0; });
    Block<uint8_t> hr(z.w, z.h, [](int x, int y) { return sign(y % 4, x % 4) > 0 ? 0 : 255; });
    EXPECT_EQ(run(z.f, hs, hr), blocks * 16320);
    // One difference of 10 at the top-left: all 16 coefficients of one block are +-10.
    Block<uint8_t> one(z.w, z.h, [](int x, int y) { return x == 0 && y == 0 ? 10 : 0; });
    auto zero = flat<uint8_t>(z.w, z.h, 0);
    EXPECT_EQ(run(z.f, one, zero), 160);
  }
}

// Differences of +-255 along one Hadamard basis pattern put the whole block
// into one coefficient of the largest size (16 x 255 for 4x4, 64 x 255 for
// 8x8): every coefficient position at its extreme, of either sign, in every
// sub-block at once (the largest per-position sums the kernels keep).
TEST(Satd, EveryCoefficientAtItsExtreme) {
  for (const SatdSize& z : kSatd)
    for (int u = 0; u < 4; ++u)
      for (int v = 0; v < 4; ++v)
        for (int neg = 0; neg < 2; ++neg) {
          auto hi = [&](int x, int y) { return (sign(u, y % 4) * sign(v, x % 4) > 0) != (neg == 1); };
          Block<uint8_t> s(z.w, z.h, [&](int x, int y) { return hi(x, y) ? 255 : 0; });
          Block<uint8_t> r(z.w, z.h, [&](int x, int y) { return hi(x, y) ? 0 : 255; });
          EXPECT_EQ(run(z.f, s, r), z.w * z.h / 16 * 16 * 255) << z.w << "x" << z.h << " " << u << v << neg;
        }
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v)
      for (int neg = 0; neg < 2; ++neg) {
        auto hi = [&](int x, int y) { return (sign(u, y) * sign(v, x) > 0) != (neg == 1); };
        Block<uint8_t> s(8, 8, [&](int x, int y) { return hi(x, y) ? 255 : 0; });
        Block<uint8_t> r(8, 8, [&](int x, int y) { return hi(x, y) ? 0 : 255; });
        int32_t out = -1;
        ASSERT_EQ(zoriSAT8x8D_8u32s_C1R(s.p(), 8, r.p(), 8, &out), StatusOk);
        EXPECT_EQ(out, 64 * 255) << u << v << neg;
      }
}

// The largest totals: f(x, y) = x . pi(y) xor g(y) is bent for every
// permutation pi of 0..3 and every g, so +-255 along it puts +-4 x 255 in
// each of a 4x4 block's 16 coefficients: 16320, the most any 4x4 block can
// reach (the sum of |c| is at most sqrt(16 x the sum of c^2) = 64 x 255).
// Every sub-block takes its own variant and sign; the 4-wide totals run in
// 16-bit lanes up to twice that.
TEST(Satd, LargestTotals) {
  int pi[4] = {0, 1, 2, 3};
  do {
    for (int g = 0; g < 16; ++g)
      for (const SatdSize& z : kSatd) {
        auto hi = [&](int x, int y) {
          const int b = y / 4 * (z.w / 4) + x / 4, gb = (g + 5 * b) & 15;
          return ((__builtin_popcount(unsigned((x % 4) & pi[y % 4])) + (gb >> (y % 4)) + b) & 1) == 0;
        };
        Block<uint8_t> s(z.w, z.h, [&](int x, int y) { return hi(x, y) ? 255 : 0; });
        Block<uint8_t> r(z.w, z.h, [&](int x, int y) { return hi(x, y) ? 0 : 255; });
        ASSERT_EQ(run(z.f, s, r), z.w * z.h / 16 * 16320) << z.w << "x" << z.h << " g " << g;
      }
  } while (std::next_permutation(pi, pi + 4));
}

TEST(Sat8x8D, KnownValues) {
  auto zero = flat<uint8_t>(8, 8, 0);
  Block<uint8_t> one(8, 8, [](int x, int y) { return x == 0 && y == 0 ? 10 : 0; });
  int32_t out = -1;
  ASSERT_EQ(zoriSAT8x8D_8u32s_C1R(one.p(), 8, zero.p(), 8, &out), StatusOk);
  EXPECT_EQ(out, 640);
  Block<uint8_t> hs(8, 8, [](int x, int y) { return sign(y, x) > 0 ? 255 : 0; });
  Block<uint8_t> hr(8, 8, [](int x, int y) { return sign(y, x) > 0 ? 0 : 255; });
  ASSERT_EQ(zoriSAT8x8D_8u32s_C1R(hs.p(), 8, hr.p(), 8, &out), StatusOk);
  EXPECT_EQ(out, 64 * 255 * 8);  // H8 D H8 = 8 x 255 x H8
  ASSERT_EQ(zoriSAT8x8D_8u32s_C1R(hs.p(), 8, hs.p(), 8, &out), StatusOk);
  EXPECT_EQ(out, 0);
}

TEST(Sat8x8D, SixteenBitDifferencesWrap) {
  auto zero = flat<uint16_t>(8, 8, 0);
  Block<uint16_t> a(8, 8, [](int x, int y) { return x == 3 && y == 5 ? 65535 : 0; });
  int32_t out = -1;
  ASSERT_EQ(zoriSAT8x8D_16u32s_C1R(a.p(), 16, zero.p(), 16, &out), StatusOk);
  EXPECT_EQ(out, 64);  // the difference reads as -1
  Block<uint16_t> b(8, 8, [](int x, int y) { return x == 0 && y == 0 ? 40000 : 0; });
  Block<uint16_t> c(8, 8, [](int x, int y) { return x == 0 && y == 0 ? 1000 : 0; });
  ASSERT_EQ(zoriSAT8x8D_16u32s_C1R(b.p(), 16, c.p(), 16, &out), StatusOk);
  EXPECT_EQ(out, 64 * 26536);
  // Below 32768 the exact sum: the H8 pattern of +-32767 gives 64 x 8 x 32767.
  Block<uint16_t> hs(8, 8, [](int x, int y) { return sign(y, x) > 0 ? 32767 : 0; });
  Block<uint16_t> hr(8, 8, [](int x, int y) { return sign(y, x) > 0 ? 0 : 32767; });
  ASSERT_EQ(zoriSAT8x8D_16u32s_C1R(hs.p(), 16, hr.p(), 16, &out), StatusOk);
  EXPECT_EQ(out, 64 * 32767 * 8);
}

// ---- sums of differences ------------------------------------------------------------
TEST(SumsDiff, FlatBlocks) {
  struct Case {
    int a, b, sum, diff;
  };
  for (const Case c : {Case{9, 9, 0, 0}, {255, 0, 4080, 255}, {0, 255, -4080, -255}})
    for (int w : {16, 8}) {
      auto s = flat<uint8_t>(w, w, c.a), p = flat<uint8_t>(w, w, c.b);
      zt::Guarded<int16_t> sums{size_t(w * w / 16)}, diff{size_t(w * w)};
      auto f = w == 16 ? zoriSumsDiff16x16Blocks4x4_8u16s_C1 : zoriSumsDiff8x8Blocks4x4_8u16s_C1;
      ASSERT_EQ(f(s.p(), w, p.p(), w, sums.data(), diff.data()), StatusOk);
      for (size_t k = 0; k < sums.size(); ++k) EXPECT_EQ(sums[k], c.sum);
      for (size_t k = 0; k < diff.size(); ++k) EXPECT_EQ(diff[k], c.diff);
      EXPECT_TRUE(sums.guardsIntact() && diff.guardsIntact());
    }
  struct Case16 {
    int a, b, sum, diff;
  };
  for (const Case16 c : {Case16{30000, 0, 480000, 30000}, {40000, 0, 16 * (40000 - 65536), 40000 - 65536}})
    for (int w : {16, 8}) {
      auto s = flat<uint16_t>(w, w, c.a), p = flat<uint16_t>(w, w, c.b);
      zt::Guarded<int32_t> sums{size_t(w * w / 16)};
      zt::Guarded<int16_t> diff{size_t(w * w)};
      auto f = w == 16 ? zoriSumsDiff16x16Blocks4x4_16u32s_C1R : zoriSumsDiff8x8Blocks4x4_16u32s_C1R;
      ASSERT_EQ(f(s.p(), 2 * w, p.p(), 2 * w, sums.data(), diff.data()), StatusOk);
      for (size_t k = 0; k < sums.size(); ++k) EXPECT_EQ(sums[k], c.sum);
      for (size_t k = 0; k < diff.size(); ++k) EXPECT_EQ(diff[k], c.diff);
      EXPECT_TRUE(sums.guardsIntact() && diff.guardsIntact());
    }
}

TEST(SumsDiff, BlockOrderOfColumnRamp) {
  Block<uint8_t> s(16, 16, [](int x, int) { return x; });
  auto p = flat<uint8_t>(16, 16, 0);
  int16_t sums[16], diff[256];
  ASSERT_EQ(zoriSumsDiff16x16Blocks4x4_8u16s_C1(s.p(), 16, p.p(), 16, sums, diff), StatusOk);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(sums[k], 64 * (k % 4) + 24);
  for (int i = 16; i < 32; ++i) EXPECT_EQ(diff[i], 4 + i % 4);
  // Element 16 (4 (y / 4) + x / 4) + 4 (y % 4) + x % 4 holds d(x, y).
  Block<uint8_t> u(16, 16, [](int x, int y) { return x + 16 * (y % 8); });
  ASSERT_EQ(zoriSumsDiff16x16Blocks4x4_8u16s_C1(u.p(), 16, p.p(), 16, sums, diff), StatusOk);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(diff[16 * (4 * (y / 4) + x / 4) + 4 * (y % 4) + x % 4], x + 16 * (y % 8)) << x << "," << y;
  // Sums only: the same sums.
  int16_t only[16];
  ASSERT_EQ(zoriSumsDiff16x16Blocks4x4_8u16s_C1(u.p(), 16, p.p(), 16, only, nullptr), StatusOk);
  EXPECT_EQ(std::vector<int16_t>(only, only + 16), std::vector<int16_t>(sums, sums + 16));
}

TEST(SumsDiff, NegativeAndOddSteps) {
  Block<uint8_t> s(8, 8, [](int x, int y) { return 17 * x + 3 * y * y; });
  Block<uint8_t> p(8, 8, [](int x, int y) { return 200 - 9 * x - y; });
  Block<uint8_t> sUp(8, 8, [&](int x, int y) { return s.v[size_t(7 - y) * 8 + x]; });
  Block<uint8_t> pUp(8, 8, [&](int x, int y) { return p.v[size_t(7 - y) * 8 + x]; });
  int16_t a[4], b[4], da[64], db[64];
  ASSERT_EQ(zoriSumsDiff8x8Blocks4x4_8u16s_C1(s.p(), 8, p.p(), 8, a, da), StatusOk);
  ASSERT_EQ(zoriSumsDiff8x8Blocks4x4_8u16s_C1(sUp.p() + 56, -8, pUp.p() + 56, -8, b, db), StatusOk);
  EXPECT_EQ(std::vector<int16_t>(a, a + 4), std::vector<int16_t>(b, b + 4));
  EXPECT_EQ(std::vector<int16_t>(da, da + 64), std::vector<int16_t>(db, db + 64));
  // 16-bit: a step of 33 acts as 32, -33 as -34.
  Block<uint16_t> w(16, 16, [](int x, int y) { return 1000 * x + 7 * y; }, 16);
  auto z = flat<uint16_t>(16, 16, 0);
  int32_t s32[4], t32[4];
  int16_t d1[64], d2[64];
  ASSERT_EQ(zoriSumsDiff8x8Blocks4x4_16u32s_C1R(w.p(), 32, z.p(), 32, s32, d1), StatusOk);
  ASSERT_EQ(zoriSumsDiff8x8Blocks4x4_16u32s_C1R(w.p(), 33, z.p(), 33, t32, d2), StatusOk);
  EXPECT_EQ(std::vector<int32_t>(s32, s32 + 4), std::vector<int32_t>(t32, t32 + 4));
  EXPECT_EQ(std::vector<int16_t>(d1, d1 + 64), std::vector<int16_t>(d2, d2 + 64));
  Block<uint16_t> tall(8, 16, [](int x, int y) { return 1000 * x + 7 * y; }, 17);  // rows 34 bytes apart
  ASSERT_EQ(zoriSumsDiff8x8Blocks4x4_16u32s_C1R(tall.p() + 15 * 17, -33, z.p(), 32, t32, d2), StatusOk);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(d2[16 * (2 * (y / 4) + x / 4) + 4 * (y % 4) + x % 4], 1000 * x + 7 * (15 - y));
}

TEST(SumsDiff, InterleavedComponents) {
  Block<uint8_t> s(16, 8, [](int x, int y) { return x % 2 ? 200 - y : 10 + x / 2 + y; });
  auto p1 = flat<uint8_t>(8, 8, 10), p2 = flat<uint8_t>(8, 8, 100);
  int16_t s1[4], s2[4], d1[64], d2[64];
  ASSERT_EQ(zoriSumsDiff8x8Blocks4x4_8u16s_C2P2(s.p(), 16, p1.p(), 8, p2.p(), 8, s1, d1, s2, d2), StatusOk);
  for (int k = 0; k < 4; ++k) {
    const int x0 = 4 * (k % 2), y0 = 4 * (k / 2);
    int e1 = 0, e2 = 0;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        e1 += x0 + c + y0 + r;
        e2 += 100 - (y0 + r);
        EXPECT_EQ(d1[16 * k + 4 * r + c], x0 + c + y0 + r);
        EXPECT_EQ(d2[16 * k + 4 * r + c], 100 - (y0 + r));
      }
    EXPECT_EQ(s1[k], e1);
    EXPECT_EQ(s2[k], e2);
  }
  // One difference buffer missing: sums only, neither buffer written.
  std::vector<int16_t> keep(64, 4242);
  int16_t t1[4], t2[4];
  ASSERT_EQ(zoriSumsDiff8x8Blocks4x4_8u16s_C2P2(s.p(), 16, p1.p(), 8, p2.p(), 8, t1, keep.data(), t2, nullptr),
            StatusOk);
  EXPECT_EQ(keep, std::vector<int16_t>(64, 4242));
  EXPECT_EQ(std::vector<int16_t>(t1, t1 + 4), std::vector<int16_t>(s1, s1 + 4));
  EXPECT_EQ(std::vector<int16_t>(t2, t2 + 4), std::vector<int16_t>(s2, s2 + 4));
  ASSERT_EQ(zoriSumsDiff8x8Blocks4x4_8u16s_C2P2(s.p(), 16, p1.p(), 8, p2.p(), 8, t1, nullptr, t2, keep.data()),
            StatusOk);
  EXPECT_EQ(keep, std::vector<int16_t>(64, 4242));
}

}  // namespace
