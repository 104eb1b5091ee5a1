#include <algorithm>

#include "support/test_support.h"
#include "zorvc.h"

namespace {

// A plane inside a buffer with `border` samples on each side (and 3 spare
// bytes per row), filled with random data everywhere.
struct Buffer {
  int w, h, b, step;
  std::vector<uint8_t> mem;
  Buffer(int w_, int h_, int b_) : w(w_), h(h_), b(b_), step(w_ + 2 * b_ + 3), mem(size_t(step) * (h_ + 2 * b_)) {
    zt::fillRandom(mem.data(), mem.size(), 0, 255);
  }
  uint8_t& at(int c, int r) { return mem[size_t(r + b) * step + c + b]; }
  uint8_t* origin() { return &at(0, 0); }
};

// Every border sample of the rows of the mode's parity equals the nearest
// plane sample of that parity; everything else keeps its value.
TEST(ExpandPlane, FrameAndFieldsFillTheirBorderOnly) {
  zt::reseed(30);
  for (int iter = 0; iter < 300; ++iter) {
    const int w = int(zt::randInt(1, 40)), h = 2 * int(zt::randInt(1, 20)), b = int(zt::randInt(1, 9));
    const int mode = iter % 3;
    Buffer buf(w, h, b);
    const Buffer before = buf;
    ASSERT_EQ(zoriExpandPlane_H264_8u_C1R(buf.origin(), w, h, buf.step, b, mode), StatusOk);
    Buffer orig = before;
    for (int r = -b; r < h + b; ++r)
      for (int c = -b; c < w + b + 3; ++c) {
        const bool inside = r >= 0 && r < h && c >= 0 && c < w;
        const bool ours = mode == 0 || ((r & 1) == (mode == 2));
        uint8_t want = orig.at(c, r);
        if (!inside && ours && c < w + b) {
          // Nearest plane row of the same parity.
          int pr = std::clamp(r, 0, h - 1);
          if (mode != 0 && (pr & 1) != (mode == 2)) pr += r < 0 ? 1 : -1;
          want = orig.at(std::clamp(c, 0, w - 1), pr);
        }
        ASSERT_EQ(buf.at(c, r), want) << w << "x" << h << " border " << b << " mode " << mode << " at " << c << ","
                                      << r;
      }
  }
}

TEST(ExpandPlane, HandWorkedPlanes) {
  // 2x2 plane, border 1: [a a b b; a a b b; c c d d; c c d d].
  Buffer buf(2, 2, 1);
  buf.at(0, 0) = 1, buf.at(1, 0) = 2, buf.at(0, 1) = 3, buf.at(1, 1) = 4;
  ASSERT_EQ(zoriExpandPlane_H264_8u_C1R(buf.origin(), 2, 2, buf.step, 1, 0), StatusOk);
  const uint8_t want[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(buf.at(c - 1, r - 1), want[r][c]);
  // A negative step (bottom-up rows) expands the same picture.
  Buffer up(3, 4, 2), down(3, 4, 2);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) down.at(c, r) = up.at(c, 3 - r) = uint8_t(10 * r + c);
  ASSERT_EQ(zoriExpandPlane_H264_8u_C1R(down.origin(), 3, 4, down.step, 2, 0), StatusOk);
  ASSERT_EQ(zoriExpandPlane_H264_8u_C1R(&up.at(0, 3), 3, 4, -up.step, 2, 0), StatusOk);
  for (int r = -2; r < 6; ++r)
    for (int c = -2; c < 5; ++c) EXPECT_EQ(down.at(c, r), up.at(c, 3 - r));
}

TEST(ExpandPlane, ChecksInOrderAndWriteNothing) {
  Buffer buf(8, 8, 4);
  struct Case {
    bool null;
    int w, h, b, mode;
    ZorStatus status;
  } cases[] = {
      {true, 0, 3, -1, 7, StatusNullPointer}, {false, 0, 3, -1, 7, StatusBadSize}, {false, 0, 0, -1, 7, StatusBadSize},
      {false, 0, 8, -1, 7, StatusBadSize},     {false, 8, 8, -1, 7, StatusBadSize}, {false, 8, 8, 0, 7, StatusOk},
      {false, 8, 8, 0, 0, StatusOk},           {false, 8, 8, 4, 3, StatusBadArgument},
      {false, 8, 8, 4, -1, StatusBadArgument},
  };
  for (const Case& c : cases) {
    zt::Snapshot snap;
    snap.add(buf.mem.data(), buf.mem.size());
    EXPECT_STATUS_NOTHING_WRITTEN(
        zoriExpandPlane_H264_8u_C1R(c.null ? nullptr : buf.origin(), c.w, c.h, buf.step, c.b, c.mode), c.status, snap);
  }
}

}  // namespace
