#include <functional>

#include "h264/inter/luma_interp.h"
#include "h264/inter/luma_plain.h"
#include "luma_formula.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

using lumatest::lumaBlock;
using lumatest::readBlock;

// A reference plane of rows -3 .. h + 4 and columns -8 .. w + 8 around a
// block at origin(); the origin lies `offset` bytes after a 64-byte
// boundary. |step| >= w + 17 keeps the rows apart.
struct Plane {
  std::vector<uint8_t> mem;
  int step;
  ptrdiff_t originOffset;
  Plane(int w, int h, int step_, int offset, const std::function<int(int, int)>& value) : step(step_) {
    const int rows = h + 8, absStep = std::abs(step);
    mem.resize(size_t(absStep) * rows + 256);
    const ptrdiff_t firstRow = step > 0 ? 0 : ptrdiff_t(absStep) * (rows - 1);
    const ptrdiff_t base = (64 - (reinterpret_cast<uintptr_t>(mem.data()) & 63)) & 63;
    originOffset = base + firstRow + 3 * ptrdiff_t(step) + 64 + offset;
    for (int r = -3; r < h + 5; ++r)
      for (int c = -8; c <= w + 8; ++c) at(c, r) = uint8_t(value(c, r));
  }
  uint8_t& at(int c, int r) { return mem[size_t(originOffset + ptrdiff_t(r) * step + c)]; }
  uint8_t* origin() { return mem.data() + originOffset; }
  int operator()(int c, int r) const { return mem[size_t(originOffset + ptrdiff_t(r) * step + c)]; }
};

std::function<int(int, int)> pattern(int kind) {
  switch (kind) {
    case 0: return [](int, int) { return int(zt::randInt(0, 255)); };
    case 1: return [](int, int) { return 0; };
    case 2: return [](int, int) { return 255; };
    case 3: return [](int c, int r) { return ((c + r) & 1) ? 255 : 0; };
    case 4: return [](int c, int) { return (c & 1) ? 0 : 255; };
    case 5: return [](int, int r) { return (r & 1) ? 255 : 0; };
    case 6: return [](int c, int r) { return ((c / 2 + r) & 1) ? 255 : 0; };  // 255 255 0 0 runs
    default:
      // Rows of the largest six-tap sum twice, then one of the smallest:
      // the centre's 16-bit route saturates here and must still clamp right.
      return [](int c, int r) {
        static constexpr int kHigh[6] = {255, 0, 255, 255, 0, 255};
        const int v = kHigh[((c % 6) + 6) % 6];
        return ((r % 3) + 3) % 3 == 2 ? 255 - v : v;
      };
  }
}

// Runs one kernel table entry and the export on the plane, checks both
// against the formula and that only the block changed.
void checkBlock(Plane& ref, int dx, int dy, int w, int h, int dstMisalign, const char* what) {
  const int dstStep = w + 5;
  const auto expected = lumaBlock(ref, dx, dy, w, h);
  const std::pair<const char*, const zorvc::LumaInterpolationKernelTable*> forms[] = {
      {"vector", &zorvc::kLumaInterpolationKernels}, {"plain", &zorvc::ref::kLumaInterpolationKernels}};
  for (auto [name, table] : forms) {
    zt::Guarded<uint8_t> dst{size_t(dstStep) * h, size_t(dstMisalign)};
    const zorvc::InterpolationArgs args{ref.origin(), ref.step, dst.data(), dstStep, -1, -1, -1, h};
    table->entry[zorvc::lumaKernelIndex(w, dx, dy)](&args);
    ASSERT_EQ(readBlock(dst.data(), dstStep, w, h), expected)
        << name << " " << what << " dx " << dx << " dy " << dy << " w " << w << " h " << h;
    for (int y = 0; y < h; ++y)
      for (int x = w; x < dstStep; ++x) ASSERT_EQ(dst[size_t(y) * dstStep + x], 0xA5) << name;
    ASSERT_TRUE(dst.guardsIntact()) << name;
  }
  zt::Guarded<uint8_t> dst{size_t(dstStep) * h, size_t(dstMisalign)};
  ASSERT_EQ(zoriInterpolateLuma_H264_8u_C1R(ref.origin(), ref.step, dst.data(), dstStep, dx, dy, w, h), StatusOk);
  ASSERT_EQ(readBlock(dst.data(), dstStep, w, h), expected) << "export " << what;
}

TEST(LumaInterpolation, AllPositionsWidthsHeightsAndPatterns) {
  zt::reseed(1);
  for (int kind = 0; kind < 8; ++kind)
    for (int w : {4, 8, 16})
      for (int h = 4; h <= 36; h += 4) {
        const int step = kind == 0 ? (h % 8 ? -(w + 45) : w + 51) : 96;  // negative, odd and plain steps
        Plane ref(w, h, step, int(zt::randInt(0, 63)), pattern(kind));
        for (int p = 0; p < 16; ++p) checkBlock(ref, p & 3, p >> 2, w, h, size_t(zt::randInt(0, 15)), "sweep");
      }
}

TEST(LumaInterpolation, SourceOffsetsAndDestinationAlignments) {
  zt::reseed(2);
  for (int w : {4, 8, 16})
    for (int offset = 0; offset < 64; ++offset) {
      Plane ref(w, 8, 128, offset, pattern(0));
      for (int p = 0; p < 16; ++p) checkBlock(ref, p & 3, p >> 2, w, 8, offset & 15, "offset");
    }
}

TEST(LumaInterpolation, TallBlocksAcrossStrips) {
  zt::reseed(3);
  for (int h : {64, 100})
    for (int w : {4, 16}) {
      Plane ref(w, h, -80, 5, pattern(0));
      for (int p : {6, 9, 10, 11, 14, 8, 5, 4, 7, 12, 13, 15}) checkBlock(ref, p & 3, p >> 2, w, h, 3, "tall");
    }
}

// Hand-worked values: a row 10 20 30 40 50 60 at columns -2..3 gives the
// half sample 35; clamping comes before the quarter-sample average.
TEST(LumaInterpolation, HandWorkedRows) {
  struct Case {
    int row[6], dx, expected;
  } cases[] = {
      {{10, 20, 30, 40, 50, 60}, 2, 35}, {{10, 20, 30, 40, 50, 60}, 1, 33}, {{10, 20, 30, 40, 50, 60}, 3, 38},
      {{255, 0, 255, 255, 0, 255}, 2, 255}, {{255, 0, 255, 255, 0, 255}, 1, 255}, {{0, 255, 0, 0, 255, 0}, 1, 0},
  };
  for (const Case& c : cases) {
    // Every row equal; columns beyond the six repeat the pattern's ends.
    std::vector<uint8_t> src(32 * 9);
    for (int r = 0; r < 9; ++r)
      for (int x = 0; x < 32; ++x) src[size_t(r) * 32 + x] = uint8_t(c.row[std::clamp(x - 2, 0, 5)]);
    uint8_t dst[16];
    ASSERT_EQ(zoriInterpolateLuma_H264_8u_C1R(src.data() + 2 * 32 + 4, 32, dst, 4, c.dx, 0, 4, 4), StatusOk);
    EXPECT_EQ(dst[0], c.expected);
  }
}

// The centre comes from the unrounded sums: six sums whose rounded and
// clipped half samples would give 44 give 38.
TEST(LumaInterpolation, CentreFromUnroundedSums) {
  const int32_t sums[6] = {2673, 1140, 3111, -299, 3904, 5213};
  EXPECT_EQ(zorvc::ref::centre<uint8_t>(sums, 255), 38);
  EXPECT_EQ(zorvc::ref::centre<uint16_t>(sums, 255), 38);
}

// Reads stay inside the footprint: the block's last (first) footprint byte
// touches a protected page.
TEST(LumaInterpolation, NoReadOutsideFootprint) {
  zt::reseed(4);
  for (int w : {4, 8, 16})
    for (int p = 0; p < 16; ++p) {
      const int dx = p & 3, dy = p >> 2, h = 8;
      const int left = dx ? 2 : 0, cols = w + (dx ? 5 : 0), top = dy ? 2 : 0, rows = h + (dy ? 5 : 0);
      for (auto side : {zt::GuardPage::Side::After, zt::GuardPage::Side::Before}) {
        const int step = cols;
        zt::GuardPage page(size_t(step) * rows, side);
        zt::fillRandom(page.data(), page.size(), 0, 255);
        const uint8_t* origin = page.data() + top * step + left;
        auto ref = [&](int c, int r) { return int(origin[r * step + c]); };
        uint8_t dst[16 * 8];
        ASSERT_EQ(zoriInterpolateLuma_H264_8u_C1R(origin, step, dst, w, dx, dy, w, h), StatusOk);
        ASSERT_EQ(readBlock(dst, w, w, h), lumaBlock(ref, dx, dy, w, h)) << "w " << w << " p " << p;
      }
    }
}

TEST(LumaInterpolation, ChecksInOrderAndWriteNothing) {
  lumatest::expectChecks(
      {
          {true, false, 4, 0, 4, 4, StatusNullPointer}, {false, true, 0, 0, 4, 4, StatusNullPointer},
          {false, false, 4, 0, 5, 4, StatusBadArgument}, {false, false, 0, -1, 4, 4, StatusBadArgument},
          {false, false, 0, 0, 0, 4, StatusBadSize},     {false, false, 1, 1, 12, 4, StatusBadSize},
          {false, false, 0, 0, 20, 4, StatusBadSize},    {false, false, 0, 0, 24, 4, StatusBadSize},
          {false, false, 0, 0, 28, 4, StatusBadSize},    {false, false, 2, 2, 16, 0, StatusBadSize},
          {false, false, 2, 2, 16, 2, StatusBadSize},    {false, false, 2, 2, 16, -4, StatusBadSize},
          {false, false, 2, 2, 16, 6, StatusBadSize},
      },
      [](const uint8_t* s, uint8_t* d, int dx, int dy, int w, int h) {
        return zoriInterpolateLuma_H264_8u_C1R(s, 64, d, 16, dx, dy, w, h);
      });
}

}  // namespace
