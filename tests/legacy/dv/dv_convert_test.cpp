/*
 * Checks the conversions from decoded DV blocks to packed 4:2:2 pixels against plain per-pixel
 * models. Each test fills macroblocks with random samples, builds the wanted picture through
 * Picture::pixel, runs the library call on a second picture of the same shape and compares the
 * whole buffers, margins included. The last test works with fixed numbers instead and covers null
 * entries in the pointer lists and negative steps. Blocks hold Cr before Cb, while the pixels
 * carry Cb before Cr.
 */
#include <algorithm>
#include <functional>
#include <vector>

#include "support/test_support.h"
#include "zorvc.h"

namespace {

// Samples are centred on zero, so 128 is added before clamping: -300 gives 0 and 200 gives 255.
uint8_t out8(int v) { return uint8_t(std::clamp(v + 128, 0, 255)); }

// A picture of packed 4:2:2 pixels with room around the written areas.
struct Picture {
  int step, rows;
  std::vector<uint8_t> buf;
  // Each row has 8 spare bytes and everything starts as 0xEE, so a write past the right edge of a
  // row makes the buffer comparison fail.
  Picture(int widthPixels, int rows_) : step(2 * widthPixels + 8), rows(rows_), buf(size_t(step) * rows_, 0xEE) {}
  uint8_t* at(int x, int y) { return buf.data() + size_t(y) * step + 2 * x; }
  void pixel(int x, int y, int Y, int cb, int cr) {
    // Two pixels share four bytes, Y Cb Y Cr. Rounding x down to even finds the pair, and x & 1
    // picks luma byte 0 or 2. Both pixels of a pair write the chroma, so the second call wins and
    // callers must pass the same values for both.
    uint8_t* p = at(x & ~1, y);
    p[(x & 1) * 2] = out8(Y);
    p[1] = out8(cb);
    p[3] = out8(cr);
  }
};

// Block k of a macroblock, element (row, col) of a full (8-wide) or half
// (4-wide) block.
struct Mb {
  std::vector<int16_t> v;
  // 384 samples are six blocks of 64. The default range goes well beyond -128..127 so that
  // clamping is exercised at both ends.
  explicit Mb(int lo = -400, int hi = 400) : v(zt::randomVector<int16_t>(384, lo, hi)) {}
  int full(int k, int r, int c) const { return v[size_t(64 * k + 8 * r + c)]; }
  // Half-size blocks still start 64 elements apart; only their first 16 elements are used, four to
  // a row.
  int half(int k, int r, int c) const { return v[size_t(64 * k + 4 * r + c)]; }
};
constexpr int Y0 = 0, Y1 = 1, Y2 = 2, Y3 = 3, CR = 4, CB = 5;

// The shift rounds down, also for negative sums: -3 and -4 give -4, where a division would give
// -3.
int avg(int a, int b) { return (a + b) >> 1; }

using Expect = std::function<void(const Mb&, Picture&, int x0)>;

// Runs a five-macroblock form and compares the whole picture with the
// expected one.
void checkFive(ZorStatus (*f)(const int16_t* const*, uint8_t* const*, int32_t), int mbWidth, int mbRows,
               const Expect& expect) {
  std::vector<Mb> mbs(5);
  Picture got(5 * mbWidth, mbRows), want(5 * mbWidth, mbRows);
  const int16_t* src[5];
  uint8_t* dst[5];
  for (int m = 0; m < 5; ++m) {
    src[m] = mbs[size_t(m)].v.data();
    // The five macroblocks lie side by side in one picture and share its step, so a write that
    // strays into a neighbour is seen too.
    dst[m] = got.at(m * mbWidth, 0);
    expect(mbs[size_t(m)], want, m * mbWidth);
  }
  ASSERT_EQ(f(src, dst, got.step), StatusOk);
  ASSERT_EQ(got.buf, want.buf);
}

TEST(DvConvert, FullSizeForms) {
  zt::reseed(71);
  checkFive(zoriYCrCb411ToYCbCr422_5MBDV_16s8u_P3C2R, 32, 8, [](const Mb& mb, Picture& p, int x0) {
    for (int i = 0; i < 8; ++i)
      for (int x = 0; x < 32; ++x) {
        // Sixteen pixel pairs share eight chroma samples. Even pairs take a sample as it is, odd
        // pairs average it with the next: pair 3 uses samples 1 and 2. Pair 15 has no next sample,
        // so the index stops at 7 and sample 7 is repeated.
        const int k = x / 2, c = k / 2;
        auto chroma = [&](int blk) {
          return k % 2 == 0 ? mb.full(blk, i, c) : avg(mb.full(blk, i, c), mb.full(blk, i, std::min(c + 1, 7)));
        };
        p.pixel(x0 + x, i, mb.full(x / 8, i, x % 8), chroma(CB), chroma(CR));
      }
  });
  checkFive(zoriYCrCb420ToYCbCr422_5MBDV_16s8u_P3C2R, 16, 16, [](const Mb& mb, Picture& p, int x0) {
    for (int r = 0; r < 16; ++r)
      for (int x = 0; x < 16; ++x) {
        const int blk = (r < 8 ? 0 : 2) + (x < 8 ? 0 : 1), c = 2 * (r / 4) + r % 2;
        p.pixel(x0 + x, r, mb.full(blk, r % 8, x % 8), mb.full(CB, c, x / 2), mb.full(CR, c, x / 2));
      }
  });
  // Luma comes from blocks 0 and 2 only. Blocks 1 and 3 hold random samples as well, so reading
  // them by mistake would show.
  checkFive(zoriYCrCb422ToYCbCr422_5MBDV_16s8u_P3C2R, 16, 8, [](const Mb& mb, Picture& p, int x0) {
    for (int i = 0; i < 8; ++i)
      for (int x = 0; x < 16; ++x)
        p.pixel(x0 + x, i, mb.full(x < 8 ? Y0 : Y2, i, x % 8), mb.full(CB, i, x / 2), mb.full(CR, i, x / 2));
  });
  // Right-edge 4:1:1 macroblock.
  Mb mb;
  Picture got(16, 16), want(16, 16);
  for (int r = 0; r < 16; ++r)
    for (int x = 0; x < 16; ++x) {
      // The upper eight lines use chroma columns 0-3 and the lower eight columns 4-7. The
      // neighbour for averaging stops at the third column after base, so the upper half never
      // blends in column 4.
      const int blk = (r < 8 ? 0 : 2) + (x < 8 ? 0 : 1), i = r % 8, base = r < 8 ? 0 : 4, k = x / 2, c = k / 2;
      auto chroma = [&](int b) {
        return k % 2 == 0 ? mb.full(b, i, base + c) : avg(mb.full(b, i, base + c), mb.full(b, i, base + std::min(c + 1, 3)));
      };
      want.pixel(x, r, mb.full(blk, i, x % 8), chroma(CB), chroma(CR));
    }
  ASSERT_EQ(zoriYCrCb411ToYCbCr422_EdgeDV_16s8u_P3C2R(mb.v.data(), got.at(0, 0), got.step), StatusOk);
  ASSERT_EQ(got.buf, want.buf);
}

TEST(DvConvert, Dv100Halves) {
  zt::reseed(72);
  // A macroblock has eight blocks here, hence 512 samples: four luma, then two Cr and two Cb, one
  // of each for every half.
  std::vector<int16_t> src = zt::randomVector<int16_t>(5 * 512, -400, 400);
  Picture got(16, 80), want(16, 80);
  uint8_t* dst[10];
  for (int h = 0; h < 10; ++h) dst[h] = got.at(0, 8 * h);
  for (int m = 0; m < 5; ++m)
    for (int half = 0; half < 2; ++half)
      for (int i = 0; i < 8; ++i)
        for (int x = 0; x < 16; ++x) {
          auto blk = [&](int b, int r, int c) { return src[size_t(512 * m + 64 * b + 8 * r + c)]; };
          const int yb = (half ? 2 : 0) + (x < 8 ? 0 : 1);
          want.pixel(x, 8 * (2 * m + half) + i, blk(yb, i, x % 8), blk(half ? 7 : 6, i, x / 2),
                     blk(half ? 5 : 4, i, x / 2));
        }
  ASSERT_EQ(zoriYCrCb422ToYCbCr422_10HalvesMB16x8_DV100_16s8u_P3C2R(src.data(), dst, got.step), StatusOk);
  ASSERT_EQ(got.buf, want.buf);
}

TEST(DvConvert, HalfSizeForms) {
  zt::reseed(73);
  checkFive(zoriYCrCb411ToYCbCr422_16x4x5MB_DV_16s8u_P3C2R, 16, 4, [](const Mb& mb, Picture& p, int x0) {
    for (int r = 0; r < 4; ++r)
      for (int x = 0; x < 16; ++x)
        p.pixel(x0 + x, r, mb.half(x / 4, r, x % 4), mb.half(CB, r, x / 4), mb.half(CR, r, x / 4));
  });
  // Unlike the full-size 4:2:0 form, each chroma row here serves two neighbouring lines.
  checkFive(zoriYCrCb420ToYCbCr422_8x8x5MB_DV_16s8u_P3C2R, 8, 8, [](const Mb& mb, Picture& p, int x0) {
    for (int r = 0; r < 8; ++r)
      for (int x = 0; x < 8; ++x) {
        const int blk = (r < 4 ? 0 : 2) + (x < 4 ? 0 : 1);
        p.pixel(x0 + x, r, mb.half(blk, r % 4, x % 4), mb.half(CB, r / 2, x / 2), mb.half(CR, r / 2, x / 2));
      }
  });
  checkFive(zoriYCrCb422ToYCbCr422_8x4x5MB_DV_16s8u_P3C2R, 8, 4, [](const Mb& mb, Picture& p, int x0) {
    for (int r = 0; r < 4; ++r)
      for (int x = 0; x < 8; ++x)
        p.pixel(x0 + x, r, mb.half(x < 4 ? Y0 : Y2, r, x % 4), mb.half(CB, r, x / 2), mb.half(CR, r, x / 2));
  });
  Mb mb;
  Picture got(8, 8), want(8, 8);
  for (int r = 0; r < 8; ++r)
    for (int x = 0; x < 8; ++x) {
      // Each chroma sample covers four pixels. The upper half takes columns 0 and 1, the lower
      // half columns 2 and 3, both from rows 0-3.
      const int blk = (r < 4 ? 0 : 2) + (x < 4 ? 0 : 1), q = r % 4, s = (r < 4 ? 0 : 2) + (x < 4 ? 0 : 1);
      want.pixel(x, r, mb.half(blk, q, x % 4), mb.half(CB, q, s), mb.half(CR, q, s));
    }
  ASSERT_EQ(zoriYCrCb411ToYCbCr422_8x8MB_DV_16s8u_P3C2R(mb.v.data(), got.at(0, 0), got.step), StatusOk);
  ASSERT_EQ(got.buf, want.buf);
}

TEST(DvConvert, KnownValuesNullEntriesAndUpwardRows) {
  Mb mb(0, 0);
  mb.v[0] = 200;
  mb.v[1] = -300;
  const int16_t chroma[8] = {10, 20, 30, 40, 50, 60, 70, 80};
  for (int c = 0; c < 8; ++c) mb.v[size_t(64 * CB + c)] = chroma[c];
  mb.v[size_t(64 * CR)] = -3;
  mb.v[size_t(64 * CR + 1)] = -4;
  Picture p(32 * 5, 8);
  // The null third source ends the call early, yet this form still returns StatusOk.
  const int16_t* src[5] = {mb.v.data(), mb.v.data(), nullptr, mb.v.data(), mb.v.data()};
  uint8_t* dst[5] = {p.at(0, 0), p.at(32, 0), p.at(64, 0), p.at(96, 0), p.at(128, 0)};
  ASSERT_EQ(zoriYCrCb411ToYCbCr422_5MBDV_16s8u_P3C2R(src, dst, p.step), StatusOk);
  EXPECT_EQ(p.at(0, 0)[0], 255);
  EXPECT_EQ(p.at(0, 0)[2], 0);
  EXPECT_EQ(p.at(2, 0)[0], 128);
  const int cbWant[16] = {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 80};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(p.at(2 * k, 0)[1], cbWant[k] + 128) << k;
  EXPECT_EQ(p.at(2, 0)[3], -4 + 128);  // (-3 + -4) >> 1
  EXPECT_EQ(p.at(64, 0)[0], 0xEE);     // the null entry ended the call
  // 4:2:2 five macroblocks: a null destination entry gives -8 after the ones before it.
  Picture q(16 * 5, 8);
  uint8_t* dq[5] = {q.at(0, 0), q.at(16, 0), nullptr, q.at(48, 0), q.at(64, 0)};
  const int16_t* sq[5] = {mb.v.data(), mb.v.data(), mb.v.data(), mb.v.data(), mb.v.data()};
  EXPECT_EQ(zoriYCrCb422ToYCbCr422_5MBDV_16s8u_P3C2R(sq, dq, q.step), StatusNullPointer);
  // The second macroblock was written before the null entry was met, the fourth was not reached.
  EXPECT_EQ(q.at(16, 0)[0], 255);
  EXPECT_EQ(q.at(48, 0)[0], 0xEE);
  EXPECT_EQ(zoriYCrCb422ToYCbCr422_5MBDV_16s8u_P3C2R(nullptr, dq, q.step), StatusNullPointer);
  EXPECT_EQ(zoriYCrCb411ToYCbCr422_EdgeDV_16s8u_P3C2R(mb.v.data(), nullptr, 32), StatusNullPointer);
  // A negative step writes rows upwards.
  Picture up(16, 8), down(16, 8);
  ASSERT_EQ(zoriYCrCb411ToYCbCr422_8x8MB_DV_16s8u_P3C2R(mb.v.data(), down.at(0, 0), down.step), StatusOk);
  // The start pointer must name the last line when the step is negative, or the writes would leave
  // the buffer.
  ASSERT_EQ(zoriYCrCb411ToYCbCr422_8x8MB_DV_16s8u_P3C2R(mb.v.data(), up.at(0, 7), -up.step), StatusOk);
  for (int r = 0; r < 8; ++r)
    EXPECT_TRUE(std::equal(down.at(0, r), down.at(0, r) + 16, up.at(0, 7 - r))) << r;
}

}  // namespace
