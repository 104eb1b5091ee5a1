// Each export reads only its stated area: every plane here ends exactly at a
// protected page (rows packed at their width), so a read past the last row's
// last sample faults.
#include <gtest/gtest.h>

#include <functional>

#include "metrics_test_util.h"
#include "zorvc/metrics.h"

namespace {

// Runs the metric exports on random blocks cut to the area each call may read, so an excess read
// is caught by a fault and not by an assertion. Area owns one plane, fills it at construction and
// hands its pointer and byte step to the call. The test checks only the returned status, and the
// outputs are scratch that later calls overwrite.
template <class T>
struct Area {
  zt::GuardedPlane<T> plane;
  Area(int w, int h) : plane(w, h, w) {
    // The upper bound follows the sample size: 255 for one-byte samples, 65535 for wider ones.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) plane.row(y)[x] = T(zt::randInt(0, sizeof(T) == 1 ? 255 : 65535));
  }
  T* p() { return plane.data(); }
  int32_t step() { return plane.stepBytes(); }
};
using A8 = Area<uint8_t>;
using A16 = Area<uint16_t>;

TEST(ReadAreas, ExactBlocks) {
  zt::reseed(60);
  // Sixteen entries hold one result for each 4x4 block of a 16x16 block; the 256 entries of d hold
  // one difference per sample.
  int32_t o[16];
  uint16_t u16[16];
  uint32_t u32[16];
  int16_t d[256], e[256], s1[16], s2[16];
  uint8_t flag;
  using Sad = ZorStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t*, int32_t);
  struct Full {
    Sad f;
    int w, h;
  };
  for (const Full z : {Full{zoriSAD4x4_8u32s, 4, 4}, {zoriSAD4x8_8u32s_C1R, 4, 8}, {zoriSAD8x16_8u32s_C1R, 8, 16},
                       {zoriSAD8x4_8u32s_C1R, 8, 4}}) {
    A8 s(z.w, z.h), r(z.w, z.h);
    // Code 12 is the four-point position, which elsewhere needs one more column and row. These
    // planes have neither, so the call passes only if the code leaves the area read unchanged.
    EXPECT_EQ(z.f(s.p(), s.step(), r.p(), r.step(), o, 12), StatusOk);
  }
  using Satd = ZorStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t*);
  struct S {
    Satd f;
    int w, h;
  };
  for (const S z : {S{zoriSATD4x4_8u32s_C1R, 4, 4}, {zoriSATD4x8_8u32s_C1R, 4, 8}, {zoriSATD8x4_8u32s_C1R, 8, 4},
                    {zoriSATD8x8_8u32s_C1R, 8, 8}, {zoriSATD8x16_8u32s_C1R, 8, 16}, {zoriSATD16x8_8u32s_C1R, 16, 8},
                    {zoriSATD16x16_8u32s_C1R, 16, 16}, {zoriSAT8x8D_8u32s_C1R, 8, 8}}) {
    A8 s(z.w, z.h), r(z.w, z.h);
    EXPECT_EQ(z.f(s.p(), s.step(), r.p(), r.step(), o), StatusOk);
  }
  {
    A16 s(8, 8), r(8, 8);
    EXPECT_EQ(zoriSAT8x8D_16u32s_C1R(s.p(), s.step(), r.p(), r.step(), o), StatusOk);
  }
  {
    A8 s(16, 8), r(18, 9);  // one more pair and row at the four-point position
    EXPECT_EQ(zoriSAD8x8_8u32s_C2R(s.p(), s.step(), r.p(), r.step(), o, o + 1, 12), StatusOk);
  }
  {
    // The references grow only where the position needs neighbours: 17x17 for code 12, one more
    // row (16x17) for code 4 and one more column (17x16) for code 8.
    A8 s(16, 16), f(17, 17), b(17, 17), f16(16, 17), b16(17, 16);
    EXPECT_EQ(zoriSqrDiff16x16B_8u32s(s.p(), s.step(), f.p(), f.step(), 12, b.p(), b.step(), 12, o), StatusOk);
    EXPECT_EQ(zoriSqrDiff16x16B_8u32s(s.p(), s.step(), f16.p(), f16.step(), 4, b16.p(), b16.step(), 8, o), StatusOk);
    A8 r(16, 16);
    EXPECT_EQ(zoriSAD16x16Blocks8x8_8u16u(s.p(), s.step(), r.p(), r.step(), u16, 0), StatusOk);
    EXPECT_EQ(zoriSAD16x16Blocks4x4_8u16u(s.p(), s.step(), r.p(), r.step(), u16, 0), StatusOk);
    EXPECT_EQ(zoriFrameFieldSAD16x16_8u32s_C1R(s.p(), s.step(), o, o + 1), StatusOk);
    EXPECT_EQ(zoriSumsDiff16x16Blocks4x4_8u16s_C1(s.p(), s.step(), r.p(), r.step(), s1, d), StatusOk);
    EXPECT_EQ(zoriVariance16x16_8u32s(s.p(), s.step(), o), StatusOk);
    EXPECT_EQ(zoriMeanAbsDev16x16_8u32s_C1R(s.p(), s.step(), o), StatusOk);
    EXPECT_EQ(zoriEdgesDetect16x16_8u_C1R(s.p(), s.step(), 3, 4, &flag), StatusOk);
  }
  {
    A16 s(16, 16), r(16, 16);
    EXPECT_EQ(zoriSAD16x16Blocks8x8_16u32u_C1R(s.p(), s.step(), r.p(), r.step(), u32, 0), StatusOk);
    EXPECT_EQ(zoriSAD16x16Blocks4x4_16u32u_C1R(s.p(), s.step(), r.p(), r.step(), u32, 0), StatusOk);
    // The cast reuses the random bits as signed samples; only the addresses read matter here.
    EXPECT_EQ(zoriFrameFieldSAD16x16_16s32s_C1R(reinterpret_cast<const int16_t*>(s.p()), s.step(), o, o + 1),
              StatusOk);
    EXPECT_EQ(zoriSumsDiff16x16Blocks4x4_16u32s_C1R(s.p(), s.step(), r.p(), r.step(), o, d), StatusOk);
    EXPECT_EQ(zoriEdgesDetect16x16_16u_C1R(s.p(), s.step(), 3, 4, o), StatusOk);
  }
  {
    A8 s(8, 8), r(8, 8);
    // Each row of eight int16_t differences takes 16 bytes, the step passed for d.
    EXPECT_EQ(zoriSubSAD8x8_8u16s_C1R(s.p(), s.step(), r.p(), r.step(), d, 16, o), StatusOk);
    EXPECT_EQ(zoriSumsDiff8x8Blocks4x4_8u16s_C1(s.p(), s.step(), r.p(), r.step(), s1, d), StatusOk);
    EXPECT_EQ(zoriVarSum8x8_8u32s_C1R(s.p(), s.step(), o, o + 1), StatusOk);
    EXPECT_EQ(zoriMeanAbsDev8x8_8u32s_C1R(s.p(), s.step(), o), StatusOk);
    A16 a(8, 8), b(8, 8);
    EXPECT_EQ(zoriSumsDiff8x8Blocks4x4_16u32s_C1R(a.p(), a.step(), b.p(), b.step(), o, d), StatusOk);
    EXPECT_EQ(zoriVarSum8x8_16s32s_C1R(reinterpret_cast<const int16_t*>(a.p()), a.step(), o, o + 1), StatusOk);
    // Eight interleaved pairs make a 16-byte row, set against two separate 8x8 planes, hence the
    // two output sets s1, d and s2, e.
    A8 c2(16, 8), p1(8, 8), p2(8, 8);
    EXPECT_EQ(zoriSumsDiff8x8Blocks4x4_8u16s_C2P2(c2.p(), c2.step(), p1.p(), p1.step(), p2.p(), p2.step(), s1, d, s2, e),
              StatusOk);
  }
}

}  // namespace
