/*
 * Checks the DV conversions that shrink the picture to a half, a quarter or an eighth. For the
 * first two sizes a full-size conversion of the same macroblock is averaged and compared with the
 * zoomed output, so these tests rely on the full-size forms being right. Rounding is part of the
 * contract: the 4:1:1 and 4:2:0 forms round down, the 4:2:2 form rounds towards zero. Fixed
 * numbers then cover clamping, the eighth size and null entries, and the edge forms are checked
 * directly against the block samples.
 */
#include <algorithm>
#include <vector>

#include "support/test_support.h"
#include "zorvc.h"

namespace {

// Full-size pictures from the full-size conversions serve as the oracle:
// with samples in -128..127 nothing is clamped, so a full-size pixel minus
// 128 is the sample the zoomed forms average.
struct Full {
  int w, h;
  std::vector<uint8_t> px;  // packed 4:2:2
  int luma(int x, int y) const { return px[size_t(y) * 2 * w + 2 * x] - 128; }
  // k counts pixel pairs, not pixels, because each four-byte group holds one Cb and one Cr.
  int chroma(int k, int y, bool cr) const { return px[size_t(y) * 2 * w + 4 * k + (cr ? 3 : 1)] - 128; }
};

enum Kind { K411, K420, K422 };

Full fullPicture(Kind kind, const std::vector<int16_t>& mb) {
  Full f;
  f.w = kind == K411 ? 32 : 16;
  f.h = kind == K420 ? 16 : 8;
  // Rows are packed without padding, so the step passed below has to be exactly 2 * w.
  f.px.assign(size_t(f.w) * 2 * f.h, 0);
  const int16_t* src[5] = {mb.data(), mb.data(), mb.data(), mb.data(), mb.data()};
  uint8_t* dst[5] = {f.px.data(), nullptr, nullptr, nullptr, nullptr};
  std::vector<uint8_t> spare(5 * 64 * 64);
  // The conversion wants five destinations, but only the first picture matters. The other four go
  // to spare areas of 4096 bytes each, while a macroblock spans at most 512 bytes at these steps.
  for (int m = 1; m < 5; ++m) dst[m] = spare.data() + 64 * 64 * (m - 1);
  ZorStatus st = kind == K411   ? zoriYCrCb411ToYCbCr422_5MBDV_16s8u_P3C2R(src, dst, 2 * f.w)
                 : kind == K420 ? zoriYCrCb420ToYCbCr422_5MBDV_16s8u_P3C2R(src, dst, 2 * f.w)
                                : zoriYCrCb422ToYCbCr422_5MBDV_16s8u_P3C2R(src, dst, 2 * f.w);
  EXPECT_EQ(st, StatusOk);
  return f;
}

// C++ division rounds towards zero, so negative sums are turned around and rounded up first: -5
// over 4 becomes -((5 + 3) / 4) = -2.
int floorDiv(int sum, int n) { return sum >= 0 ? sum / n : -((-sum + n - 1) / n); }
uint8_t out8(int v) { return uint8_t(std::clamp(v + 128, 0, 255)); }

// Luma of the full picture averaged over f x f areas (floor or truncation).
int lumaAverage(const Full& p, int x, int y, int f, bool trunc) {
  int sum = 0;
  for (int j = 0; j < f; ++j)
    for (int i = 0; i < f; ++i) sum += p.luma(f * x + i, f * y + j);
  return trunc ? sum / (f * f) : floorDiv(sum, f * f);
}

TEST(DvZoom, HalfAndQuarterSizeLumaAverageTheFullPicture) {
  zt::reseed(81);
  for (int trial = 0; trial < 50; ++trial) {
    // This range must stay within -128..127. A clamped full-size pixel would no longer give back
    // its sample and the averages would be wrong.
    auto mb = zt::randomVector<int16_t>(384, -128, 127);
    for (Kind kind : {K411, K420, K422}) {
      const Full full = fullPicture(kind, mb);
      for (int f : {2, 4}) {
        const int ow = full.w / f, oh = full.h / f;
        std::vector<uint8_t> out(size_t(ow) * 2 * oh + 64, 0xEE);
        // Only the first macroblock is given. It has to be written in full before the null second
        // entry is looked at.
        const int16_t* src[5] = {mb.data(), nullptr, nullptr, nullptr, nullptr};
        uint8_t* dst[5] = {out.data(), nullptr, nullptr, nullptr, nullptr};
        ZorStatus st = StatusOk;
        // One macroblock: the later null entries end the call (or report it).
        if (kind == K411) {
          st = (f == 2 ? zoriYCrCb411ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R
                       : zoriYCrCb411ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R)(src, dst, 2 * ow);
          // The two layouts treat a null entry differently: 4:1:1 stops and reports success, while
          // 4:2:2 returns the null status after writing the first macroblock.
          EXPECT_EQ(st, StatusOk);
        } else if (kind == K420) {
          st = (f == 2 ? zoriYCrCb420ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R
                       : zoriYCrCb420ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R)(src, dst, 2 * ow);
        } else {
          st = (f == 2 ? zoriYCrCb422ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R
                       : zoriYCrCb422ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R)(src, dst, 2 * ow);
          EXPECT_EQ(st, StatusNullPointer);
        }
        for (int y = 0; y < oh; ++y)
          for (int x = 0; x < ow; ++x)
            ASSERT_EQ(out[size_t(y) * 2 * ow + 2 * x], out8(lumaAverage(full, x, y, f, kind == K422)))
                << kind << " zoom " << f << " at " << x << "," << y;
        // 4:2:2 chroma: f x f averages of the chroma plane (pairs at full size).
        if (kind == K422) {
          // Chroma columns are stepped in pairs, and the average takes f samples in each
          // direction, rounded towards zero like the luma of this form.
          for (int y = 0; y < oh; ++y)
            for (int k = 0; k < ow / 2; ++k)
              for (int cr = 0; cr < 2; ++cr) {
                int sum = 0;
                for (int j = 0; j < f; ++j)
                  for (int i = 0; i < f; ++i) sum += full.chroma(f * k + i, f * y + j, cr);
                ASSERT_EQ(out[size_t(y) * 2 * ow + 4 * k + (cr ? 3 : 1)], out8(sum / (f * f)));
              }
        }
        // 4:1:1 half size: chroma averaged vertically only.
        if (kind == K411 && f == 2) {
          // At full size, even pairs carry chroma samples unchanged and odd pairs carry averages.
          // Pair 2k is therefore sample k itself, and two rows of it are averaged with rounding
          // down.
          for (int y = 0; y < oh; ++y)
            for (int k = 0; k < 8; ++k)
              ASSERT_EQ(out[size_t(y) * 2 * ow + 4 * k + 1],
                        out8(floorDiv(full.chroma(2 * k, 2 * y, false) + full.chroma(2 * k, 2 * y + 1, false), 2)));
        }
      }
    }
  }
}

TEST(DvZoom, KnownAnswers) {
  std::vector<int16_t> mb(384, 0);
  // The sum -1 over 4 tells the two roundings apart: rounded down it is -1 and the pixel 127,
  // rounded towards zero it is 0 and the pixel 128.
  mb[0] = -1;  // 2x2 area -1, 0, 0, 0
  uint8_t a[256], b[256], c[256];
  const int16_t* src[5] = {mb.data(), nullptr, nullptr, nullptr, nullptr};
  uint8_t* da[5] = {a, nullptr, nullptr, nullptr, nullptr};
  uint8_t* db[5] = {b, nullptr, nullptr, nullptr, nullptr};
  uint8_t* dc[5] = {c, nullptr, nullptr, nullptr, nullptr};
  ASSERT_EQ(zoriYCrCb411ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(src, da, 32), StatusOk);
  ASSERT_EQ(zoriYCrCb420ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(src, db, 16), StatusOk);
  EXPECT_EQ(zoriYCrCb422ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(src, dc, 16), StatusNullPointer);
  EXPECT_EQ(a[0], 127);
  EXPECT_EQ(b[0], 127);
  EXPECT_EQ(c[0], 128);
  // Flat areas average to their own value, so 200 becomes 328 and clamps to 255, and -129 becomes
  // -1 and clamps to 0.
  for (int v : {200, -129}) {
    std::fill(mb.begin(), mb.end(), int16_t(v));
    ASSERT_EQ(zoriYCrCb411ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(src, da, 32), StatusOk);
    EXPECT_EQ(a[0], v > 0 ? 255 : 0);
  }
  // Chroma rows holding 10 and 21 give 15.
  std::fill(mb.begin(), mb.end(), int16_t(0));
  // Block 5 is Cb, and elements 0 and 8 are the first column of its rows 0 and 1. Their sum 31
  // halves to 15.
  mb[5 * 64] = 10;
  mb[5 * 64 + 8] = 21;
  ASSERT_EQ(zoriYCrCb411ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(src, da, 32), StatusOk);
  EXPECT_EQ(a[1], 15 + 128);
  // Eighth size: element 0 only; a null destination is passed over in the
  // 4:1:1 form, a null source ends the 4:2:2 form with -8.
  std::vector<int16_t> m8 = zt::randomVector<int16_t>(384, -100, 100);
  // A 32x8 macroblock shrinks to four pixels in one row, which take 8 bytes.
  uint8_t e[5][8];
  std::fill(&e[0][0], &e[0][0] + 40, uint8_t(0xEE));
  const int16_t* s5[5] = {m8.data(), m8.data(), m8.data(), m8.data(), m8.data()};
  uint8_t* d5[5] = {e[0], e[1], e[2], nullptr, e[4]};
  ASSERT_EQ(zoriYCrCb411ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(s5, d5), StatusOk);
  // Byte order is Y Cb Y Cr twice over. The four luma values come from blocks 0-3, and both pixel
  // pairs reuse the single Cb and Cr values.
  const int idx[8] = {0, 5 * 64, 64, 4 * 64, 128, 5 * 64, 192, 4 * 64};
  for (int m : {0, 1, 2, 4})
    for (int i = 0; i < 8; ++i) EXPECT_EQ(e[m][i], out8(m8[size_t(idx[i])]));
  EXPECT_EQ(e[3][0], 0xEE);
  const int16_t* s4[5] = {m8.data(), m8.data(), m8.data(), nullptr, m8.data()};
  // A 16x8 macroblock leaves two pixels, hence 4 bytes.
  uint8_t f[5][4];
  uint8_t* d4[5] = {f[0], f[1], f[2], f[3], f[4]};
  EXPECT_EQ(zoriYCrCb422ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(s4, d4), StatusNullPointer);
  // Byte 2 is the second luma, taken from block 2. Finding it in the third macroblock shows that
  // the entries before the null source were finished.
  EXPECT_EQ(f[2][2], out8(m8[128]));
  EXPECT_EQ(zoriYCrCb420ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(nullptr, d4, 4), StatusNullPointer);
  EXPECT_EQ(zoriYCrCb411ToYCbCr422_ZoomOut8_EdgeDV_16s8u_P3C2R(m8.data(), nullptr, 4), StatusNullPointer);
}

TEST(DvZoom, RightEdgeFormsMatchTheirHalves) {
  // The 16x16 edge macroblock at 1/2: rows 0-3 from Y0/Y1 with chroma columns
  // 0-3, rows 4-7 from Y2/Y3 with columns 4-7; each as the 2x2 floor average.
  zt::reseed(82);
  auto mb = zt::randomVector<int16_t>(384, -128, 127);
  uint8_t out[8 * 16];
  ASSERT_EQ(zoriYCrCb411ToYCbCr422_ZoomOut2_EdgeDV_16s8u_P3C2R(mb.data(), out, 16), StatusOk);
  auto Y = [&](int b, int r, int c) { return int(mb[size_t(64 * b + 8 * r + c)]); };
  for (int R = 0; R < 8; ++R)
    for (int x = 0; x < 8; ++x) {
      const int b = (R < 4 ? 0 : 2) + x / 4, r = 2 * (R % 4), c = 2 * (x % 4);
      EXPECT_EQ(out[16 * R + 2 * x], out8(floorDiv(Y(b, r, c) + Y(b, r, c + 1) + Y(b, r + 1, c) + Y(b, r + 1, c + 1), 4)));
      // Even pixels hold the Cb byte of a pair and odd ones the Cr byte, so x & 1 selects the
      // block. Chroma is averaged over two rows but not across columns, since 4:1:1 has few enough
      // columns already.
      const int k = x / 2, col = (R < 4 ? 0 : 4) + k, blk = x & 1 ? 4 : 5;
      EXPECT_EQ(out[16 * R + 2 * x + 1], out8(floorDiv(Y(blk, r, col) + Y(blk, r + 1, col), 2)));
    }
  uint8_t q[4 * 8];
  ASSERT_EQ(zoriYCrCb411ToYCbCr422_ZoomOut4_EdgeDV_16s8u_P3C2R(mb.data(), q, 8), StatusOk);
  // The last pixel of the quarter-size picture covers the lower right 4x4 area of luma block 3.
  int sum = 0;
  for (int r = 4; r < 8; ++r)
    for (int c = 4; c < 8; ++c) sum += Y(3, r, c);
  EXPECT_EQ(q[8 * 3 + 2 * 3], out8(floorDiv(sum, 16)));
}

}  // namespace
