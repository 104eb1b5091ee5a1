/*
 * Checks the 3x3 and 5x5 mean filters and the constant region fill. checkEngine is the common
 * path: it builds random images with margins, runs one engine, then compares the interior with
 * directly summed windows and everything else with a copy taken before the call. The tests drive
 * it over sizes, channel counts, thread counts and a changed rounding mode. Others compare the
 * vector row kernels with their plain forms, pin rounding boundaries, and check the order of
 * argument checks. Tests that alter the rounding mode, allocation behaviour or cache size put that
 * shared state back before they end.
 */
#include <gtest/gtest.h>
#include <immintrin.h>

#include <cmath>
#include <cstring>

#include "core/mxcsr.h"
#include "videoproc/fill.h"
#include "videoproc/lowpass.h"
#include "vp_test_util.h"
#include "zorcore/zorcore.h"

namespace {

using namespace zorvc;

// A region with a margin of 2 pixels and rows, of any sample type.
template <class T>
struct Img {
  int w, h, ch, step;  // step in elements
  std::vector<T> buf;
  // The five extra columns and rows split into two before the region and three after it, because
  // origin() skips two of each. Coordinates from -2 to w + 2 and from -2 to h + 2 are therefore
  // valid in at().
  Img(int w_, int h_, int ch_) : w(w_), h(h_), ch(ch_), step((w_ + 5) * ch_), buf(size_t(step) * (h_ + 5)) {}
  T* origin() { return buf.data() + 2 * step + 2 * ch; }
  T& at(int x, int y, int c) { return origin()[ptrdiff_t(y) * step + x * ch + c]; }
  int stepBytes() const { return step * int(sizeof(T)); }
};

template <class T>
void fillImg(Img<T>& im, int64_t lo, int64_t hi) {
  for (auto& v : im.buf) v = T(zt::randInt(lo, hi));
}

template <class T>
void checkEngine(int type, int k, int ch, int w, int h, int threads) {
  Img<T> src(w, h, ch), dst(w, h, ch);
  if constexpr (std::is_same_v<T, uint8_t>) fillImg(src, 0, 255);
  else if constexpr (std::is_same_v<T, int16_t>) fillImg(src, -32768, 32767);
  else for (auto& v : src.buf) v = float(zt::randInt(-100000, 100000)) / 64.0f;
  fillImg(dst, 0, 100);
  const Img<T> before = dst;
  // Only the 5x5 engine takes a thread count; for k = 3 the threads argument has no effect.
  const ZorStatus st = k == 3 ? ownzoriFilterLowpass3x3(src.origin(), src.stepBytes(), dst.origin(), dst.stepBytes(),
                                                        w, h, type, ch)
                              : lowpass5x5Threads(src.origin(), src.stepBytes(), dst.origin(), dst.stepBytes(), w, h,
                                                  type, ch, threads);
  ASSERT_EQ(st, StatusOk);
  const int r = k / 2, n = k * k;
  // These bounds cover the whole buffer, so a stray write into the margin is caught as well.
  for (int y = -2; y < h + 3; ++y)
    for (int x = -2; x < w + 3; ++x)
      for (int c = 0; c < ch; ++c) {
        const T got = dst.at(x, y, c);
        if (x < 0 || y < 0 || x >= w || y >= h || (ch == 4 && c == 3)) {
          // before is const and at() is not, so the same element is found by its offset in the
          // buffer. Comparing bytes makes the test exact for floats too.
          ASSERT_EQ(std::memcmp(&got, &before.buf[&dst.at(x, y, c) - dst.buf.data()], sizeof(T)), 0);
          continue;
        }
        double s = 0;
        for (int v = -r; v <= r; ++v)
          for (int u = -r; u <= r; ++u) s += double(src.at(x + u, y + v, c));
        if constexpr (std::is_same_v<T, float>) {
          ASSERT_NEAR(got, s / n, 1e-4 * (std::fabs(s / n) + 1)) << k << "x" << k << " ch" << ch;
        } else {
          // The divisors 9 and 25 are odd, so no mean lies halfway between integers. floor(s / n +
          // 0.5) is then the nearest integer for negative sums as well, and it does not depend on
          // the rounding mode in force.
          ASSERT_EQ(double(got), std::floor(s / n + 0.5)) << "type " << type << " " << k << "x" << k << " ch" << ch
                                                          << " (" << x << "," << y << ")";
        }
      }
}

TEST(Lowpass, EnginesGiveRoundedMeans) {
  zt::reseed(21);
  for (int k : {3, 5})
    for (int ch : {1, 3, 4})
      for (int w : {1, 2, 7, 16, 33})
        for (int h : {1, 2, 5}) {
          checkEngine<uint8_t>(kLowpass8u, k, ch, w, h, 1);
          checkEngine<int16_t>(kLowpass16s, k, ch, w, h, 1);
          checkEngine<float>(kLowpass32f, k, ch, w, h, 1);
        }
}

TEST(Lowpass, ParallelRowSplitMatches) {
  zt::reseed(22);
  // Fewer rows than threads, uneven splits, and the 400-row 16s case.
  for (int threads : {2, 3, 8})
    for (int h : {1, 2, 7, 13}) {
      // Each output row is checked against the direct mean, so rows next to a split must still use
      // source rows that belong to the neighbouring part.
      checkEngine<uint8_t>(kLowpass8u, 5, 3, 19, h, threads);
      checkEngine<uint8_t>(kLowpass8u, 5, 4, 19, h, threads);
      checkEngine<int16_t>(kLowpass16s, 5, 4, 9, h, threads);
    }
  checkEngine<int16_t>(kLowpass16s, 5, 1, 9, 401, 4);
}

TEST(Lowpass, RowKernelsSimdEqualPlain) {
  zt::reseed(23);
  for (int count = 1; count <= 70; ++count)
    for (int mis : zt::kMisalignments) {
      // Three rows of 96 bytes are read from offset mis. The widest read is 70 + 2 = 72 bytes, so
      // the misalignment may be at most 24.
      std::vector<uint8_t> src(size_t(3 * 96));
      zt::fillRandom(src.data(), src.size(), 0, 255);
      // The horizontal pass needs one column sum on each side of every output, hence count + 2
      // sums for count results.
      std::vector<uint16_t> b1(size_t(count) + 2), b2(size_t(count) + 2);
      lowpassVert3x3_8u(src.data() + mis, b1.data(), count + 2, 96);
      ref::lowpassVert3x3_8u(src.data() + mis, b2.data(), count + 2, 96);
      ASSERT_EQ(b1, b2);
      zt::Guarded<uint8_t> o1{size_t(count), size_t(mis)}, o2{size_t(count), size_t(mis)};
      // Both horizontal forms read b1, so a difference here comes from the horizontal step alone.
      lowpassHorz3x3_8u_C1(b1.data(), o1.data(), count);
      ref::lowpassHorz3x3_8u_C1(b1.data(), o2.data(), count);
      ASSERT_TRUE(o1.guardsIntact());
      ASSERT_EQ(std::memcmp(o1.data(), o2.data(), size_t(count)), 0) << count;
    }
}

TEST(Lowpass, RoundingBoundaries) {
  // 3x3 8u: a window sum of 4 gives 0, 5 gives 1; 16s: -4 gives 0, -5 gives -1.
  for (auto [sum, want] : {std::array<int, 2>{4, 0}, {5, 1}}) {
    uint8_t src[9] = {}, dst = 9;
    // Which cells hold the ones does not matter, because a mean weights all nine equally: 4 / 9 is
    // below one half and 5 / 9 is above it.
    for (int i = 0; i < sum; ++i) src[i] = 1;
    ASSERT_EQ(ownzoriFilterLowpass3x3(src + 4, 3, &dst, 1, 1, 1, kLowpass8u, 1), StatusOk);
    EXPECT_EQ(dst, want);
  }
  for (auto [sum, want] : {std::array<int, 2>{-4, 0}, {-5, -1}}) {
    int16_t src[9] = {}, dst = 9;
    for (int i = 0; i < -sum; ++i) src[i] = -1;
    ASSERT_EQ(ownzoriFilterLowpass3x3(src + 4, 6, &dst, 2, 1, 1, kLowpass16s, 1), StatusOk);
    EXPECT_EQ(dst, want);
  }
}

TEST(Lowpass, RoundingModeKeptAndAllocationFailure) {
  zt::reseed(24);
  const uint32_t saved = ownGetMxcsr();
  // The second argument is the mask of bits to change. The filter has to give nearest-integer
  // means under this mode and leave the mode as it found it.
  ownSetMxcsr(0x4000, 0x6000);  // round toward +infinity
  checkEngine<int16_t>(kLowpass16s, 5, 4, 11, 6, 1);
  checkEngine<int16_t>(kLowpass16s, 5, 4, 11, 6, 3);
  EXPECT_EQ(ownGetMxcsr() & 0x6000, 0x4000u);
  Img<int16_t> src(5, 5, 4), dst(5, 5, 4);
  const auto before = dst.buf;
  // With allocation failing, both filters must report it before writing any output, and must still
  // leave the rounding mode unchanged.
  zorcoreTestFailAll(1);
  EXPECT_EQ(ownzoriFilterLowpass5x5(src.origin(), src.stepBytes(), dst.origin(), dst.stepBytes(), 5, 5, kLowpass16s, 4),
            StatusNoMemory);
  EXPECT_EQ(ownzoriFilterLowpass3x3(src.origin(), src.stepBytes(), dst.origin(), dst.stepBytes(), 5, 5, kLowpass16s, 4),
            StatusNoMemory);
  zorcoreTestFailAll(0);
  EXPECT_EQ(dst.buf, before);
  EXPECT_EQ(ownGetMxcsr() & 0x6000, 0x4000u);
  // This line is reached even when checkEngine fails, since a fatal assertion there returns only
  // from checkEngine. Without it, later tests would run with upward rounding.
  ownSetMxcsr(saved, 0x6000);
}

TEST(Lowpass, EntryChecks) {
  uint8_t src[64] = {}, dst[64] = {};
  zt::Snapshot snap;
  snap.add(dst, sizeof dst);
  // The arguments are wrong in several ways at once to fix the order of checks: null pointers come
  // before sizes, and sizes before steps.
  EXPECT_STATUS_NOTHING_WRITTEN(ownzoriFilterLowpass_8u_C1R(nullptr, 0, nullptr, 0, 0, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownzoriFilterLowpass_8u_C1R(src, 0, nullptr, 0, 0, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownzoriFilterLowpass_8u_C1R(src, 0, dst, 0, 0, 1, 33), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownzoriFilterLowpass_8u_C1R(src, 0, dst, 0, 1, 0, 33), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownzoriFilterLowpass_8u_C1R(src, 0, dst, 0, 1, 1, 33), StatusBadStep, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownzoriFilterLowpass_8u_C1R(src, 8, dst, 0, 1, 1, 33), StatusBadStep, snap);
  // Offset 18 is row 2, column 2 of the 8-byte rows, so the pixel has a full two-pixel margin and
  // only the mask code is wrong.
  EXPECT_STATUS_NOTHING_WRITTEN(ownzoriFilterLowpass_8u_C1R(src + 18, 8, dst, 8, 1, 1, 34), StatusBadMaskCode, snap);
}

TEST(RegionFill, ExactRegionsAndStreamingChoice) {
  for (int w = 1; w <= 70; w += 3)
    for (int mis : {0, 1, 7, 15})
      for (int streaming = 0; streaming < 2; ++streaming) {
        zt::Guarded<uint8_t> row{size_t(w), size_t(mis)};
        row.fill(0);
        uint8_t pattern[16];
        std::memset(pattern, 0x3C, 16);
        // Both the streaming and the ordinary path must fill exactly w bytes from a misaligned
        // start, including widths below one 16-byte pattern.
        ownFillRowPattern16(pattern, row.data(), w, streaming);
        ASSERT_TRUE(row.guardsIntact()) << w;
        for (int i = 0; i < w; ++i) ASSERT_EQ(row[i], 0x3C);
      }
  // A column of a region with a wider step.
  std::vector<uint8_t> plane(10 * 7, 0);
  // The region is the last column of a ten-byte-wide plane, so its final byte is the final byte of
  // the buffer: 9 + 6 * 10 = 69.
  ASSERT_EQ(ownzoriSet_8u_C1R(255, plane.data() + 9, 10, 1, 7), StatusOk);
  for (int i = 0; i < 70; ++i) EXPECT_EQ(plane[i], i % 10 == 9 ? 255 : 0);
  zt::Snapshot snap;
  snap.add(plane.data(), plane.size());
  EXPECT_STATUS_NOTHING_WRITTEN(ownzoriSet_8u_C1R(1, nullptr, 10, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownzoriSet_8u_C1R(1, plane.data(), 10, 0, 1), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownzoriSet_8u_C1R(1, plane.data(), 10, 1, 0), StatusBadSize, snap);
  // With 0x80000 the switch to streaming comes just above twice that size. With 0x200000 it comes
  // at the size itself, so the boundary value is excluded in one case and included in the other.
  zorcoreTestSetCacheSize(1, 0, 0x80000);
  EXPECT_FALSE(setUsesStreaming(0x100000));
  EXPECT_TRUE(setUsesStreaming(0x100001));
  zorcoreTestSetCacheSize(1, 0, 0x200000);
  EXPECT_FALSE(setUsesStreaming(0x1FFFFF));
  EXPECT_TRUE(setUsesStreaming(0x200000));
  zorcoreTestSetCacheSize(1, -1, 0);
  EXPECT_FALSE(setUsesStreaming(0x7FFFFFFF));
  zorcoreTestSetCacheSize(0, 0, 0);
}

}  // namespace
