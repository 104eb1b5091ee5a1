/*
 * Checks the H.264 luma block predictor, which takes a frame, a block position and a
 * quarter-sample vector, against two independent references. One is the plain interpolation call
 * run on a copy of the frame with expanded borders; the other is a direct formula whose sample
 * reads are clamped to the frame. Random frames sit in guarded planes, so a result can match and
 * the test still fail on a stray read. The remaining tests cover the zero-vector copy and the
 * argument checks, including that a rejected call leaves its output alone.
 */
#include <algorithm>
#include <climits>

#include "luma_formula.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

using lumatest::lumaBlock;
using lumatest::readBlock;

// The tests pick from these tables with literal index ranges, 0 to 2 and 0 to 3, so a change in
// length must be carried there too. Width and height are drawn independently, so pairs such as
// 4x16 and 16x4 occur.
constexpr int kWidths[] = {4, 8, 16};
constexpr int kHeights[] = {4, 8, 12, 16};

// The frame alone, tight against a protected page, so any read past its
// last sample faults.
struct Frame {
  int w, h;
  zt::GuardedPlane<uint8_t> plane;
  Frame(int w_, int h_) : w(w_), h(h_), plane(w_, h_, w_) {
    for (int r = 0; r < h; ++r) zt::fillRandom(plane.row(r), size_t(w), 0, 255);
  }
  // Coordinates outside the frame give the nearest edge sample. They are 64-bit and clamped before
  // narrowing, so positions from extreme vectors don't wrap.
  int at(int64_t c, int64_t r) { return plane.row(int(std::clamp<int64_t>(r, 0, h - 1)))[std::clamp<int64_t>(c, 0, w - 1)]; }
};

// The source step equals the frame width, so rows are contiguous with no padding to hide an
// overread.
MotionBlockArgs blockArgs(Frame& f, uint8_t* dst, int dstStep, int bw, int bh, int bx, int by, int mvx, int mvy) {
  return MotionBlockArgs{f.plane.data(), nullptr, f.w, dst, nullptr, dstStep, f.w, f.h, bw, bh, bx, by, mvx, mvy};
}

// Equals the plain form on the frame padded by the plane expansion.
TEST(LumaBlock, EqualsPlainFormOnExpandedPlane) {
  zt::reseed(20);
  // The border must cover the farthest read: 96 quarter samples move a block 24 samples, and the
  // six-tap filter reaches up to 3 more, so 27 of the 48 are needed.
  const int fw = 40, fh = 36, border = 48, step = fw + 2 * border + 3;
  Frame frame(fw, fh);
  std::vector<uint8_t> padded(size_t(step) * (fh + 2 * border));
  uint8_t* origin = padded.data() + size_t(border) * step + border;
  for (int r = 0; r < fh; ++r) std::memcpy(origin + r * step, frame.plane.row(r), fw);
  ASSERT_EQ(zoriExpandPlane_H264_8u_C1R(origin, fw, fh, step, border, 0), StatusOk);
  for (int iter = 0; iter < 4000; ++iter) {
    const int bw = kWidths[zt::randInt(0, 2)], bh = kHeights[zt::randInt(0, 3)];
    const int bx = int(zt::randInt(0, fw - bw)), by = int(zt::randInt(0, fh - bh));
    const int mvx = int(zt::randInt(-4 * 24, 4 * 24)), mvy = int(zt::randInt(-4 * 24, 4 * 24));
    zt::Guarded<uint8_t> got{size_t(24) * bh, size_t(iter & 15)}, want{size_t(24) * bh};
    const MotionBlockArgs args = blockArgs(frame, got.data(), 24, bw, bh, bx, by, mvx, mvy);
    ASSERT_EQ(zoriInterpolateLumaBlock_H264_8u_P1R(&args), StatusOk);
    // The shift rounds down and the mask keeps a non-negative fraction: -5 gives -2 whole samples
    // and 3 quarters, which is -1.25.
    const uint8_t* src = origin + ptrdiff_t(by + (mvy >> 2)) * step + bx + (mvx >> 2);
    ASSERT_EQ(zoriInterpolateLuma_H264_8u_C1R(src, step, want.data(), 24, mvx & 3, mvy & 3, bw, bh), StatusOk);
    ASSERT_EQ(readBlock(got.data(), 24, bw, bh), readBlock(want.data(), 24, bw, bh))
        << bw << "x" << bh << " at " << bx << "," << by << " mv " << mvx << "," << mvy;
    ASSERT_TRUE(got.guardsIntact());
  }
}

// Frames smaller than the filter's area (down to one sample), vectors far
// outside and at the extremes of 32 bits: the clamped-reference formula.
TEST(LumaBlock, SmallFramesAndFarVectors) {
  zt::reseed(21);
  const int sizes[][2] = {{1, 1}, {1, 7}, {5, 3}, {16, 16}, {16, 40}, {40, 16}, {20, 20}};
  for (auto [fw, fh] : sizes) {
    Frame frame(fw, fh);
    for (int iter = 0; iter < 300; ++iter) {
      const int bw = kWidths[zt::randInt(0, 2)], bh = kHeights[zt::randInt(0, 3)];
      int mvx = int(zt::randInt(-120, 120)), mvy = int(zt::randInt(-120, 120));
      // This moves the block 100 samples left and up, past even the 40-sample frames, so each read
      // clamps to the top-left corner.
      if (iter % 50 == 0) mvx = mvy = -400;
      if (iter % 50 == 1) mvx = INT32_MIN, mvy = INT32_MAX;
      if (iter % 50 == 2) mvx = INT32_MAX, mvy = INT32_MIN + 1;
      // When the block is larger than the frame, the upper limit becomes 0 and the block overhangs
      // the frame edge.
      const int bx = int(zt::randInt(0, std::max(0, fw - bw))), by = int(zt::randInt(0, std::max(0, fh - bh)));
      // A zero vector copies without clamping, so a block overhanging a small frame would be read
      // past its end.
      if (mvx == 0 && mvy == 0) mvx = 1;
      uint8_t dst[16 * 16];
      const MotionBlockArgs args = blockArgs(frame, dst, 16, bw, bh, bx, by, mvx, mvy);
      ASSERT_EQ(zoriInterpolateLumaBlock_H264_8u_P1R(&args), StatusOk);
      const int64_t x0 = int64_t(bx) + (mvx >> 2), y0 = int64_t(by) + (mvy >> 2);
      auto ref = [&](int c, int r) { return frame.at(x0 + c, y0 + r); };
      ASSERT_EQ(readBlock(dst, 16, bw, bh), lumaBlock(ref, mvx & 3, mvy & 3, bw, bh))
          << fw << "x" << fh << " block " << bw << "x" << bh << " mv " << mvx << "," << mvy;
    }
  }
}

// A zero vector copies the block where it lies and reads nothing else.
TEST(LumaBlock, ZeroVectorCopiesInPlace) {
  zt::reseed(22);
  for (int bw : kWidths) {
    // The block covers rows 4 to 15 at full frame width, so its last sample is the frame's last.
    Frame frame(bw, 16);
    uint8_t dst[16 * 16];
    const MotionBlockArgs args = blockArgs(frame, dst, 16, bw, 12, 0, 4, 0, 0);
    ASSERT_EQ(zoriInterpolateLumaBlock_H264_8u_P1R(&args), StatusOk);
    for (int r = 0; r < 12; ++r) ASSERT_EQ(std::memcmp(dst + r * 16, frame.plane.row(4 + r), size_t(bw)), 0);
  }
}

TEST(LumaBlock, ChecksInOrderAndWriteNothing) {
  uint8_t frame[64 * 64] = {}, dst[16 * 16];
  std::memset(dst, 0x5A, sizeof dst);
  // The vector is nonzero on purpose, since the frame size cases below would not be rejected with
  // a zero one.
  const MotionBlockArgs ok{frame, nullptr, 64, dst, nullptr, 16, 64, 64, 16, 16, 8, 8, 3, 5};
  // The second case breaks two rules at once, a null source and width 5; expecting the null status
  // pins that check as the earlier one.
  struct Case {
    MotionBlockArgs args;
    bool nullRecord;
    ZorStatus status;
  } cases[] = {
      {ok, true, StatusNullPointer},
      {[&] { auto a = ok; a.pSrc = nullptr; a.blockWidth = 5; return a; }(), false, StatusNullPointer},
      {[&] { auto a = ok; a.pDst = nullptr; return a; }(), false, StatusNullPointer},
      {[&] { auto a = ok; a.blockWidth = 12; return a; }(), false, StatusBadSize},
      {[&] { auto a = ok; a.blockWidth = 20; return a; }(), false, StatusBadSize},
      {[&] { auto a = ok; a.blockWidth = 28; return a; }(), false, StatusBadSize},
      {[&] { auto a = ok; a.blockHeight = 20; return a; }(), false, StatusBadSize},
      {[&] { auto a = ok; a.blockHeight = 32; return a; }(), false, StatusBadSize},
      {[&] { auto a = ok; a.blockHeight = 0; return a; }(), false, StatusBadSize},
      {[&] { auto a = ok; a.frameWidth = 0; return a; }(), false, StatusBadSize},
      {[&] { auto a = ok; a.frameHeight = -3; return a; }(), false, StatusBadSize},
  };
  for (const Case& c : cases) {
    zt::Snapshot snap;
    snap.add(dst, sizeof dst).add(&c.args, sizeof c.args);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateLumaBlock_H264_8u_P1R(c.nullRecord ? nullptr : &c.args), c.status,
                                  snap);
  }
  // A zero vector needs no frame; height 12 is served.
  auto a = ok;
  a.frameWidth = 0;
  a.mvX = a.mvY = 0;
  a.blockHeight = 12;
  // This address can't be read, so the call must succeed without touching the second source plane.
  a.pSrc2 = reinterpret_cast<const uint8_t*>(1);
  EXPECT_EQ(zoriInterpolateLumaBlock_H264_8u_P1R(&a), StatusOk);
}

}  // namespace
