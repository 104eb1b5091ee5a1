#include <cstring>
#include <vector>

#include "legacy/mpeg4/qpel_kernels.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

using CopyFn = ZorStatus (*)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);
struct Shape {
  CopyFn fn;
  int w, n;
};
const Shape kShapes[] = {{zoriCopy16x16QP_MPEG4_8u_C1R, 16, 16},
                         {zoriCopy16x8QP_MPEG4_8u_C1R, 16, 8},
                         {zoriCopy8x8QP_MPEG4_8u_C1R, 8, 8}};

// Area of (w+1) x (n+1) samples at step `step`, every sample c.
std::vector<uint8_t> area(int step, int n, uint8_t c) { return std::vector<uint8_t>(size_t(step) * (n + 1), c); }

TEST(QuarterPelCopy, NullPointersFirstNothingWritten) {
  for (const Shape& s : kShapes) {
    std::vector<uint8_t> src = area(32, s.n, 7), dst(32 * 16, 0x55);
    zt::Snapshot snap;
    snap.add(dst.data(), dst.size());
    EXPECT_STATUS_NOTHING_WRITTEN(s.fn(nullptr, 32, dst.data(), 32, 5, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(s.fn(src.data(), 32, nullptr, 32, 5, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(s.fn(nullptr, 32, nullptr, 32, 0, 0), StatusNullPointer, snap);
  }
}

TEST(QuarterPelCopy, FullSampleCodesCopyAndEqualAreasStayEqual) {
  zt::reseed(11);
  for (const Shape& s : kShapes) {
    std::vector<uint8_t> src = zt::randomVector<uint8_t>(32 * 17, 0, 255), dst(32 * 16, 0);
    for (int acc : {0, 16, 0x30, -16})
      for (int r : {0, 1, 2, 3}) {
        ASSERT_EQ(s.fn(src.data(), 32, dst.data(), 32, acc, r), StatusOk);
        for (int i = 0; i < s.n; ++i)
          EXPECT_EQ(std::memcmp(&dst[size_t(i) * 32], &src[size_t(i) * 32], size_t(s.w)), 0);
      }
    // Taps sum to 32, so a flat area is flat at every position.
    for (int c : {0, 1, 128, 254, 255}) {
      std::vector<uint8_t> flat = area(32, s.n, uint8_t(c));
      for (int acc = 1; acc < 16; ++acc)
        for (int r : {0, 1}) {
          ASSERT_EQ(s.fn(flat.data(), 32, dst.data(), 32, acc, r), StatusOk);
          for (int i = 0; i < s.n; ++i)
            for (int j = 0; j < s.w; ++j) ASSERT_EQ(dst[size_t(i) * 32 + size_t(j)], c) << acc;
        }
    }
  }
}

// Hand-worked filter values.
TEST(QuarterPelCopy, WorkedSamples) {
  // Row 13 13 13 13 8 13 13 13 (+ column 8 = 13): the half sample at column 3
  // is (20*21 - 6*26 + 3*26 - 26 + 16 - r) >> 5 = 10; at a quarter to the
  // right it is averaged with 13: 12 for rounding 0, 11 for rounding 1.
  std::vector<uint8_t> src = area(16, 8, 13), dst(8 * 8, 0);
  for (int i = 0; i < 9; ++i) src[size_t(i) * 16 + 4] = 8;
  ASSERT_EQ(zoriCopy8x8QP_MPEG4_8u_C1R(src.data(), 16, dst.data(), 8, 2, 0), StatusOk);
  EXPECT_EQ(dst[3], 10);
  ASSERT_EQ(zoriCopy8x8QP_MPEG4_8u_C1R(src.data(), 16, dst.data(), 8, 1, 0), StatusOk);
  EXPECT_EQ(dst[3], 12);
  ASSERT_EQ(zoriCopy8x8QP_MPEG4_8u_C1R(src.data(), 16, dst.data(), 8, 0x11, 3), StatusOk);  // acc 1, r 1
  EXPECT_EQ(dst[3], 11);

  // Columns 2 and 5 at 255: at column 3 only a(-1) and a(2) are set, the sum is
  // negative and the sample 0; at column 2: (20*255 + 3*255 + 16) >> 5 = 183.
  std::vector<uint8_t> peaks = area(16, 8, 0);
  for (int i = 0; i < 9; ++i) peaks[size_t(i) * 16 + 2] = peaks[size_t(i) * 16 + 5] = 255;
  ASSERT_EQ(zoriCopy8x8QP_MPEG4_8u_C1R(peaks.data(), 16, dst.data(), 8, 2, 0), StatusOk);
  EXPECT_EQ(dst[3], 0);
  EXPECT_EQ(dst[2], 183);

  // 16x8, vertical half, only row 8 at 255: the bottom mirror repeats rows 8,
  // 7, 6. Row 7: (20*255 - 6*255 + 16) >> 5 = 112; row 6 negative: 0; row 5:
  // (3*255 - 255 + 16) >> 5 = 16.
  std::vector<uint8_t> bottom = area(16, 8, 0), out(16 * 8, 0xEE);
  std::memset(&bottom[8 * 16], 255, 16);
  ASSERT_EQ(zoriCopy16x8QP_MPEG4_8u_C1R(bottom.data(), 16, out.data(), 16, 8, 0), StatusOk);
  for (int j = 0; j < 16; ++j) {
    EXPECT_EQ(out[7 * 16 + size_t(j)], 112);
    EXPECT_EQ(out[6 * 16 + size_t(j)], 0);
    EXPECT_EQ(out[5 * 16 + size_t(j)], 16);
    EXPECT_EQ(out[size_t(j)], 0);
  }
}

// Reads stay inside the block plus column W (horizontal fraction) and row N
// (vertical fraction): the area's last sample touches a protected page.
TEST(QuarterPelCopy, ReadArea) {
  zt::reseed(12);
  for (const Shape& s : kShapes)
    for (int acc = 0; acc < 16; ++acc) {
      const int w = s.w + ((acc & 3) ? 1 : 0), n = s.n + ((acc >> 2) ? 1 : 0);
      zt::GuardedPlane<uint8_t> plane(w, n, w);
      for (int i = 0; i < n; ++i) zt::fillRandom(plane.row(i), size_t(w), 0, 255);
      std::vector<uint8_t> dst(size_t(s.w) * s.n), want(dst.size());
      ASSERT_EQ(s.fn(plane.data(), w, dst.data(), s.w, acc, 1), StatusOk);
      // Copy into a roomy area and compare with the plain form.
      std::vector<uint8_t> roomy(size_t(32) * 18, 0);
      for (int i = 0; i < n; ++i) std::memcpy(&roomy[size_t(i) * 32], plane.row(i), size_t(w));
      if (acc)
        zorvc::ref::ownzoriInterpolateQuarterPel_MPEG4_8u_C1R(roomy.data(), 32, want.data(), s.w, acc, 1, s.w,
                                                              s.n);
      else
        for (int i = 0; i < s.n; ++i) std::memcpy(&want[size_t(i) * s.w], &roomy[size_t(i) * 32], size_t(s.w));
      EXPECT_EQ(dst, want) << acc;
    }
}

// Vector kernels against the plain form: every position and rounding, source
// and destination misalignments 0..15, several steps including negative ones.
TEST(QuarterPelCopy, VectorMatchesPlain) {
  zt::reseed(13);
  for (const Shape& s : kShapes)
    for (int step : {24, 33, 64, -40})
      for (int mis : zt::kMisalignments) {
        const int a = step < 0 ? -step : step;
        zt::Guarded<uint8_t> src(size_t(a) * 18, size_t(mis));
        zt::fillRandom(src.data(), src.size(), 0, 255);
        const uint8_t* origin = step < 0 ? src.data() + size_t(a) * 17 : src.data();
        zt::Guarded<uint8_t> dst(size_t(a) * 16, size_t(15 - mis)), want(size_t(a) * 16);
        uint8_t* dOrigin = step < 0 ? dst.data() + size_t(a) * 15 : dst.data();
        uint8_t* wOrigin = step < 0 ? want.data() + size_t(a) * 15 : want.data();
        for (int acc = 1; acc < 16; ++acc)
          for (int r : {0, 1}) {
            if (mis % 4 == 0) {  // also saturate the extremes
              zt::fillRandom(src.data(), src.size(), 0, 1);
              for (size_t k = 0; k < src.size(); ++k) src[k] = src[k] ? 255 : 0;
            }
            ASSERT_EQ(s.fn(origin, step, dOrigin, step, acc, r), StatusOk);
            zorvc::ref::ownzoriInterpolateQuarterPel_MPEG4_8u_C1R(origin, step, wOrigin, step, acc, r, s.w, s.n);
            for (int i = 0; i < s.n; ++i)
              ASSERT_EQ(std::memcmp(dOrigin + ptrdiff_t(i) * step, wOrigin + ptrdiff_t(i) * step, size_t(s.w)), 0)
                  << s.w << "x" << s.n << " acc " << acc << " r " << r << " step " << step << " mis " << mis;
            ASSERT_TRUE(dst.guardsIntact());
          }
      }
}

}  // namespace
