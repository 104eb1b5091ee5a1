/*
 * Checks the smoothing filter as a whole and in parts. Whole-filter output is compared with
 * smoothModel, which averages the unmarked pixels of each 3x3 neighbourhood and copies edge
 * pixels. The two row kernels behind a mask-then-average scheme are compared with their plain
 * counterparts in zorvc::ref, and bad arguments or failed allocation must return the right status
 * and write nothing.
 */
#include <gtest/gtest.h>

#include "videoproc/smooth.h"
#include "vp_test_util.h"
#include "zorcore/zorcore.h"
#include "zorvc/videoproc.h"

namespace {

using vpt::Plane;

// The smoothing written from its definition over whole-image coordinates.
void smoothModel(Plane& src, Plane& dst, int W, int H, int x0, int y0, int w, int h, int T) {
  auto low = [&](int x, int y) {  // nearest low-passed value
    // Coordinates on the border use the nearest full 3x3 window. The mean below rounds to nearest:
    // a sum of 697 gives 77, 698 gives 78.
    x = std::clamp(x, 1, W - 2), y = std::clamp(y, 1, H - 2);
    int s = 0;
    for (int v = -1; v <= 1; ++v)
      for (int u = -1; u <= 1; ++u) s += src.at(x + u, y + v);
    return (s + 4) / 9;
  };
  auto edge = [&](int x, int y) {
    // The last column and row have no diagonal neighbour, so they count as marked. A negative T
    // marks everything, because an absolute difference always reaches it, while 256 is out of
    // reach for byte means.
    if (x == W - 1 || y == H - 1 || T == 0) return true;
    return std::abs(low(x, y) - low(x + 1, y + 1)) >= T || std::abs(low(x + 1, y) - low(x, y + 1)) >= T;
  };
  static const uint32_t recip[10] = {1, 65535, 32768, 21845, 16384, 13107, 10923, 9362, 8192, 7282};
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      // The border tests must come before edge(). In images one or two pixels wide they catch
      // every pixel, so low() is never called with W - 2 below 1, where the bounds of std::clamp
      // would cross.
      if (x == 0 || y == 0 || x == W - 1 || y == H - 1 || edge(x, y)) {
        dst.at(x, y) = src.at(x, y);
        continue;
      }
      uint32_t n = 0, s = 0;
      for (int v = -1; v <= 1; ++v)
        for (int u = -1; u <= 1; ++u)
          if (!edge(x + u, y + v)) ++n, s += src.at(x + u, y + v);
      // n is at least 1 here because the centre itself is unmarked. The product is truncated, so
      // results can fall one below the true mean: three pixels summing to 300 give 300 * 21845 >>
      // 16 = 99.
      dst.at(x, y) = uint8_t(std::min<uint32_t>(255, (s * recip[n]) >> 16));
    }
}

TEST(Smooth, RegionsAgainstDefinition) {
  zt::reseed(31);
  struct Geo {
    int W, H, x0, y0, w, h;
  };
  const Geo geos[] = {{20, 16, 0, 0, 20, 16}, {20, 16, 3, 2, 10, 9},  {20, 16, 1, 1, 18, 14}, {20, 16, 5, 4, 13, 10},
                      {24, 12, 2, 3, 20, 7},  {2, 8, 0, 1, 2, 5},     {1, 5, 0, 0, 1, 5},     {33, 9, 7, 0, 26, 9},
                      {40, 30, 9, 7, 20, 21}, {20, 16, 17, 13, 3, 3}};
  for (const Geo& g : geos)
    for (int T : {-1, 0, 1, 4, 12, 256}) {
      Plane src(g.W, g.H, 0, 5, 90, 110), dst(g.W, g.H, 2);
      Plane want = dst;
      smoothModel(src, want, g.W, g.H, g.x0, g.y0, g.w, g.h, T);
      std::vector<uint8_t> buf(size_t(2 * (g.w + 3) * (g.h + 3)));
      // Random contents in the work buffer show that the result does not rely on it being cleared.
      zt::fillRandom(buf.data(), buf.size(), 0, 255);
      ASSERT_EQ(zoriFilterDenoiseSmooth_8u_C1R(src.origin(), src.step, dst.origin(), dst.step, g.W, g.H, g.x0, g.y0,
                                               g.w, g.h, T, buf.data()),
                StatusOk);
      // Whole buffers are compared, so a write outside the region or into the margin also fails.
      ASSERT_EQ(dst.buf, want.buf) << g.W << "x" << g.H << " roi " << g.x0 << "," << g.y0 << " " << g.w << "x" << g.h
                                   << " T " << T;
    }
}

TEST(Smooth, HandWorkedValues) {
  // T = 256 marks nothing: a flat area keeps its value (9 x v x 7282 >> 16).
  Plane src(8, 8, 0), dst(8, 8, 0);
  std::fill(src.buf.begin(), src.buf.end(), uint8_t(77));
  std::vector<uint8_t> buf(2 * 11 * 11);
  ASSERT_EQ(zoriFilterDenoiseSmooth_8u_C1R(src.origin(), src.step, dst.origin(), dst.step, 8, 8, 0, 0, 8, 8, 256,
                                           buf.data()),
            StatusOk);
  EXPECT_EQ(dst.at(3, 3), 77);
}

TEST(Smooth, RobertsSimdEqualsPlain) {
  zt::reseed(32);
  for (int cols = 1; cols <= 50; ++cols)
    for (int mis : zt::kMisalignments)
      for (int T : {-2, 0, 1, 3, 128, 255, 256}) {
        const int step = 80;
        std::vector<uint8_t> low(size_t(step) * 4);
        // Low thresholds get values up to 8, so that differences fall on both sides of T. The
        // fourth row is there because the edge rule looks one row down.
        zt::fillRandom(low.data(), low.size(), 0, T > 100 ? 255 : 8);
        std::vector<uint8_t> m1(size_t(step) * 3 + 16, 9), m2 = m1;
        zorvc::ownzoriEdgeMaskRoberts_8u_C1R(low.data() + mis, m1.data() + mis, 3, cols, step, T);
        zorvc::ref::ownzoriEdgeMaskRoberts_8u_C1R(low.data() + mis, m2.data() + mis, 3, cols, step, T);
        ASSERT_EQ(m1, m2) << cols << " " << T;
      }
}

TEST(Smooth, ChecksAndStageFailures) {
  Plane src(16, 16, 0), dst(16, 16, 0);
  std::vector<uint8_t> buf(2 * 19 * 19, 0);
  zt::Snapshot snap;
  snap.add(dst.buf.data(), dst.buf.size()).add(buf.data(), buf.size());
  const uint8_t* s = src.origin();
  uint8_t* d = dst.origin();
  uint8_t* b = buf.data();
  struct Case {
    const uint8_t* s;
    uint8_t* d;
    uint8_t* b;
    int W, H, x0, y0, w, h, step;
    ZorStatus want;
  };
  // Many rows break several rules at once, so the expected status also fixes the order of the
  // checks: null pointers win over bad sizes. A height of 2 is too small, although other tests
  // here accept a width of 1.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 16, StatusNullPointer},
      {s, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 16, StatusNullPointer},
      {s, d, nullptr, 0, 0, 0, 0, 0, 0, 16, StatusNullPointer},
      {s, d, b, 0, 0, 0, 0, 0, 2, 16, StatusBadSize},  // image height before the ROI height
      {s, d, b, 0, 16, 0, 0, 4, 4, 16, StatusBadSize},
      {s, d, b, 16, 16, 0, 0, 4, 2, 16, StatusRegionTooSmall},
      {s, d, b, 16, 16, 13, 0, 4, 4, 16, StatusBadSize},
      {s, d, b, 16, 16, 0, 13, 4, 4, 16, StatusBadSize},
      {s, d, b, 16, 16, -1, 0, 4, 4, 16, StatusBadSize},
      {s, d, b, 16, 16, 0, -1, 4, 4, 16, StatusBadSize},
      {s, d, b, 16, 16, 0, 0, 0, 4, 16, StatusBadSize},
      {s, d, b, 16, 16, 2, 2, 4, 4, 0, StatusBadStep},
      {s, d, b, 16, 16, 2, 2, 4, 4, -16, StatusBadStep},
  };
  for (const Case& c : cases)
    EXPECT_STATUS_NOTHING_WRITTEN(
        zoriFilterDenoiseSmooth_8u_C1R(c.s, c.step, c.d, 16, c.W, c.H, c.x0, c.y0, c.w, c.h, 5, c.b), c.want, snap);
  // The arguments are valid this time, so only the forced failure can stop the call. It must be
  // switched off again before the test ends, or it would carry over into later tests.
  zorcoreTestFailAll(1);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterDenoiseSmooth_8u_C1R(s, 16, d, 16, 16, 16, 2, 2, 4, 4, 5, b), StatusNoMemory,
                                snap);
  zorcoreTestFailAll(0);
}

}  // namespace

namespace {

TEST(SmoothReads, StayInsideTheImage) {
  zt::reseed(33);
  for (int W : {3, 8, 17, 33})
    for (int H : {3, 6}) {
      zt::GuardedPlane<uint8_t> src(W, H, W);
      zt::fillRandom(src.data(), size_t(W) * H, 0, 255);
      std::vector<uint8_t> dst(size_t(W) * H), buf(size_t(2 * (W + 3) * (H + 3)));
      // Each region runs to the right edge of a plane without row padding, narrowing to one or two
      // columns. Only the status is asserted; stray reads are left to the guarded plane.
      for (int x0 = 0; x0 < W; x0 += 2)
        ASSERT_EQ(zoriFilterDenoiseSmooth_8u_C1R(src.data(), W, dst.data(), W, W, H, x0, 0, W - x0, H, 7, buf.data()),
                  StatusOk);
    }
}

}  // namespace

namespace {

TEST(SmoothKernels, MaskedMeanSimdEqualsPlain) {
  zt::reseed(34);
  for (int w = 1; w <= 40; w += 3)
    for (int h : {1, 2, 3, 6})
      for (int flags = 0; flags < 16; ++flags)
        for (int mis : {0, 7}) {
          const int ms = w + 3;
          std::vector<uint8_t> mask(size_t(ms) * (h + 3));
          for (auto& v : mask) v = zt::randInt(0, 2) ? 0 : 255;
          // mis is passed as extra step here, so it widens the source rows rather than shifting
          // their start. d2 copies d1's random bytes, so pixels that neither version writes still
          // match.
          vpt::Plane src(w, h, 2, mis), d1(w, h, 2), d2 = d1;
          zorvc::ownzoriSmoothMasked3x3_8u_C1R(src.origin(), mask.data(), d1.origin(), w, h, src.step, d1.step, flags);
          zorvc::ref::ownzoriSmoothMasked3x3_8u_C1R(src.origin(), mask.data(), d2.origin(), w, h, src.step, d2.step,
                                                    flags);
          ASSERT_EQ(d1.buf, d2.buf) << w << "x" << h << " flags " << flags;
        }
}

}  // namespace
