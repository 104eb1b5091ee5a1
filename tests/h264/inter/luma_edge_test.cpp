#include <algorithm>

#include "luma_formula.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

using EdgeForm = ZorStatus (*)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

constexpr int kPicRows = 40, kStep = 32;

// Address arithmetic on integers: the block may start outside the buffer.
const uint8_t* at(const uint8_t* row0, int64_t row, int64_t col) {
  return reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(row0) + uintptr_t(row * kStep + col));
}

// The picture in memory that ends (Bottom) or starts (Top) at a protected
// page, and a copy padded with 40 repeated rows above and below.
struct Picture {
  zt::GuardPage page;
  std::vector<uint8_t> padded;
  explicit Picture(zt::GuardPage::Side side) : page(size_t(kPicRows) * kStep, side), padded(size_t(kStep) * (kPicRows + 80)) {
    zt::fillRandom(page.data(), page.size(), 0, 255);
    for (int r = -40; r < kPicRows + 40; ++r)
      std::memcpy(padded.data() + size_t(r + 40) * kStep, page.data() + size_t(std::clamp(r, 0, kPicRows - 1)) * kStep,
                  kStep);
  }
  const uint8_t* paddedRow(int r) const { return padded.data() + size_t(r + 40) * kStep; }
};

// Top and Bottom equal the plain form on the vertically padded copy, for
// blocks from well inside to wholly outside the picture.
void checkEdge(EdgeForm form, bool top) {
  Picture pic(top ? zt::GuardPage::Side::Before : zt::GuardPage::Side::After);
  for (int w : {4, 8, 16})
    for (int h : {4, 8, 12, 16})
      for (int p = 0; p < 16; ++p)
        for (int outside = -10; outside <= h + 8; ++outside) {
          const int dx = p & 3, dy = p >> 2;
          // Columns at the picture's first byte (Top) or last byte (Bottom).
          const int x0 = top ? (dx ? 2 : 0) : (dx ? 29 - w : 32 - w);
          const int blockRow = top ? -outside : kPicRows - h + outside;  // picture row of block row 0
          zt::Guarded<uint8_t> got{size_t(20) * h, size_t(p)};
          uint8_t want[20 * 16];
          ASSERT_EQ(form(at(pic.page.data(), blockRow, x0), kStep, got.data(), 20, dx, dy, outside, w, h), StatusOk);
          ASSERT_EQ(zoriInterpolateLuma_H264_8u_C1R(pic.paddedRow(blockRow) + x0, kStep, want, 20, dx, dy, w, h),
                    StatusOk);
          for (int y = 0; y < h; ++y)
            ASSERT_EQ(std::memcmp(got.data() + y * 20, want + y * 20, size_t(w)), 0)
                << (top ? "top" : "bottom") << " w " << w << " h " << h << " p " << p << " outside " << outside;
          ASSERT_TRUE(got.guardsIntact());
        }
}

TEST(LumaEdge, TopEqualsPlainFormOnPaddedPicture) { checkEdge(zoriInterpolateLumaTop_H264_8u_C1R, true); }
TEST(LumaEdge, BottomEqualsPlainFormOnPaddedPicture) { checkEdge(zoriInterpolateLumaBottom_H264_8u_C1R, false); }

TEST(LumaEdge, ChecksInOrderAndWriteNothing) {
  for (EdgeForm form : {zoriInterpolateLumaTop_H264_8u_C1R, zoriInterpolateLumaBottom_H264_8u_C1R})
    lumatest::expectChecks(
        {
            {true, false, 4, 0, 4, 4, StatusNullPointer},  {false, true, 0, 0, 4, 4, StatusNullPointer},
            {false, false, -1, 0, 5, 4, StatusBadArgument}, {false, false, 0, 4, 4, 4, StatusBadArgument},
            {false, false, 0, 0, 12, 4, StatusBadSize},     {false, false, 0, 0, 4, 20, StatusBadSize},
            {false, false, 1, 1, 16, 0, StatusBadSize},     {false, false, 1, 1, 16, 24, StatusBadSize},
        },
        [form](const uint8_t* s, uint8_t* d, int dx, int dy, int w, int h) {
          return form(s, 64, d, 16, dx, dy, 0, w, h);
        });
}

}  // namespace
