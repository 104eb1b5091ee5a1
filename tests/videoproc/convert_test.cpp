/*
 * Checks the 4:2:2 to 4:2:0 conversion with rotation, and the scaled conversion to 16-bit RGB,
 * against slow models worked out pixel by pixel. A model computes a value in source coordinates,
 * turn() gives its place in the rotated output, and the full destination buffer is then compared,
 * so that a write beside the picture shows as well. Random input comes from fixed seeds. Other
 * tests compare the fast conversion with its plain counterpart, and check that a refused call
 * returns the expected status and leaves the destination as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "videoproc/convert.h"
#include "vp_test_util.h"
#include "zorvc/videoproc.h"

namespace {

using vpt::avg;

// (column, row) of source (x, y) in a w x h picture turned by rotation.
std::pair<int, int> turn(int rot, int x, int y, int w, int h) {
  // The quarter turns produce a picture h wide and w high. In a 4 x 2 picture the source pixel (3,
  // 0) goes to (0, 0) with rot 1, to (1, 3) with rot 2 and to (0, 1) with rot 3, the half turn.
  // Other values also end in the half turn, so callers keep rot within 0..3.
  if (rot == 0) return {x, y};
  if (rot == 1) return {y, w - 1 - x};
  if (rot == 2) return {h - 1 - y, x};
  return {w - 1 - x, h - 1 - y};
}

// Destination planes with room to spare: the largest picture put here has 46 luma or 23 chroma
// samples along a side. The 0xEE filler lets a comparison of whole vectors catch bytes written
// outside it.
struct Planes420 {
  std::vector<uint8_t> y, cb, cr;
  int step[3] = {64, 32, 32};
  Planes420() : y(64 * 64, 0xEE), cb(32 * 32, 0xEE), cr(32 * 32, 0xEE) {}
  uint8_t* ptr[3] = {nullptr, nullptr, nullptr};
  uint8_t** ptrs() {
    // Taken afresh at each call: ptr starts out null, and in a copied object it would still point
    // into the vectors of the other one.
    ptr[0] = y.data(), ptr[1] = cb.data(), ptr[2] = cr.data();
    return ptr;
  }
};

TEST(Convert420, PackedAndPlanarAgainstDefinition) {
  zt::reseed(71);
  for (int w : {2, 3, 7, 8, 16, 17, 33, 34, 40, 47})
    for (int h : {2, 5, 6})
      for (int rot = 0; rot < 4; ++rot) {
        // Only whole 2 x 2 blocks are converted, so 7 x 5 becomes 6 x 4. The model must turn with
        // this trimmed size, or the mirrored coordinates would be off by one.
        const int W = w & ~1, H = h & ~1;
        // mis lies in 0..15 and moves the first row off alignment; the 16 spare bytes in buf make
        // room for it.
        const int ps = 2 * w + 4, mis = (3 * w) % 16;
        std::vector<uint8_t> buf(size_t(ps) * h + 16);
        zt::fillRandom(buf.data(), buf.size(), 0, 255);
        const uint8_t* packed = buf.data() + mis;
        // Bytes run Cb, Y, Cr, Y. Pixel 5 has its luma at byte 11 and shares the chroma of pair 2,
        // at bytes 8 and 10, with pixel 4.
        auto Y = [&](int x, int yy) { return packed[size_t(yy * ps + 2 * x + 1)]; };
        auto Cb = [&](int i, int yy) { return packed[size_t(yy * ps + 4 * i)]; };
        auto Cr = [&](int i, int yy) { return packed[size_t(yy * ps + 4 * i + 2)]; };
        Planes420 want;
        for (int yy = 0; yy < H; ++yy)
          for (int x = 0; x < W; ++x) {
            auto [c, r] = turn(rot, x, yy, W, H);
            want.y[size_t(r * 64 + c)] = Y(x, yy);
          }
        // Chroma is halved in height before it is turned, and then turns as a picture of its own.
        // Turning first would make the quarter turns average samples that were neighbours within
        // one line.
        for (int j = 0; j < H / 2; ++j)
          for (int i = 0; i < W / 2; ++i) {
            auto [c, r] = turn(rot, i, j, W / 2, H / 2);
            want.cb[size_t(r * 32 + c)] = uint8_t(avg(Cb(i, 2 * j), Cb(i, 2 * j + 1)));
            want.cr[size_t(r * 32 + c)] = uint8_t(avg(Cr(i, 2 * j), Cr(i, 2 * j + 1)));
          }
        // An odd size gives a warning and not a refusal: the even part must still be converted.
        const ZorStatus expect = ((w | h) & 1) ? StatusOddSizeWarning : StatusOk;
        Planes420 got;
        ASSERT_EQ(zoriCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed, ps, w, h, got.ptrs(), got.step, rot), expect);
        EXPECT_TRUE(got.y == want.y && got.cb == want.cb && got.cr == want.cr) << w << "x" << h << " rot " << rot;
        // The same picture as three planes, Y step twice the chroma step.
        std::vector<uint8_t> py(size_t(64) * h + 8), pcb(size_t(32) * h + 8), pcr(size_t(32) * h + 8);
        for (int yy = 0; yy < h; ++yy) {
          for (int x = 0; x < W; ++x) py[size_t(3 + yy * 64 + x)] = Y(x, yy);
          for (int i = 0; i < W / 2; ++i) pcb[size_t(1 + yy * 32 + i)] = Cb(i, yy), pcr[size_t(5 + yy * 32 + i)] = Cr(i, yy);
        }
        // The source planes go in as Cb, Y, Cr, whereas the destination order is Y, Cb, Cr. The
        // steps follow the order of their own planes. The offsets 1, 3 and 5 give each plane a
        // different misalignment.
        const uint8_t* src[3] = {pcb.data() + 1, py.data() + 3, pcr.data() + 5};
        int32_t sst[3] = {32, 64, 32};
        Planes420 got2;
        ASSERT_EQ(zoriCbYCr422ToYCbCr420_Rotate_8u_P3R(src, sst, w, h, got2.ptrs(), got2.step, rot), expect);
        EXPECT_TRUE(got2.y == want.y && got2.cb == want.cb && got2.cr == want.cr) << "planar " << w << "x" << h;
      }
}

TEST(Convert420, VectorRowsEqualPlainRule) {
  zt::reseed(73);
  // The step of 3 alternates even and odd widths and runs through all remainders modulo 16, so row
  // tails of many lengths occur.
  for (int w = 2; w <= 70; w += 3)
    for (int h : {2, 4, 7})
      for (int rot = 0; rot < 4; ++rot)
        for (int mis : {0, 9}) {
          std::vector<uint8_t> src(size_t(2 * w + 16) * h + 16);
          zt::fillRandom(src.data(), src.size(), 0, 255);
          // Both sets start with the same filler, so a stray write by one version shows up too.
          // The largest width, 68, and its 34 chroma samples fit in either direction.
          std::vector<uint8_t> a[3] = {std::vector<uint8_t>(72 * 72, 1), std::vector<uint8_t>(40 * 40, 1),
                                       std::vector<uint8_t>(40 * 40, 1)};
          std::vector<uint8_t> b[3] = {a[0], a[1], a[2]};
          uint8_t* da[3] = {a[0].data(), a[1].data(), a[2].data()};
          uint8_t* db[3] = {b[0].data(), b[1].data(), b[2].data()};
          const int32_t steps[3] = {72, 40, 40};
          zorvc::to420Packed(src.data() + mis, 2 * w + 16, w, h, da, steps, rot);
          zorvc::ref::to420Packed(src.data() + mis, 2 * w + 16, w, h, db, steps, rot);
          for (int k = 0; k < 3; ++k) ASSERT_EQ(a[k], b[k]) << w << "x" << h << " rot " << rot << " plane " << k;
        }
}

TEST(Convert420, ChecksAndRotationRefused) {
  uint8_t src[64] = {};
  Planes420 d;
  // ptrs() must run before the pointers are used, as they are null until then. The snapshot spans
  // all three planes, so a partial write to one of them is noticed.
  uint8_t** p = d.ptrs();
  zt::Snapshot snap;
  snap.add(d.y.data(), d.y.size()).add(d.cb.data(), d.cb.size()).add(d.cr.data(), d.cr.size());
  auto c2 = zoriCbYCr422ToYCbCr420_Rotate_8u_C2P3R;
  EXPECT_STATUS_NOTHING_WRITTEN(c2(nullptr, 8, 2, 2, p, d.step, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(c2(src, 8, 2, 2, nullptr, d.step, 0), StatusNullPointer, snap);
  // One plane is null at a time, so a check of the first pointer alone would not pass.
  for (int k = 0; k < 3; ++k) {
    uint8_t* q[3] = {p[0], p[1], p[2]};
    q[k] = nullptr;
    EXPECT_STATUS_NOTHING_WRITTEN(c2(src, 8, 2, 2, q, d.step, 0), StatusNullPointer, snap);
  }
  EXPECT_STATUS_NOTHING_WRITTEN(c2(src, 8, 2, 2, p, nullptr, 0), StatusNullPointer, snap);
  // A side of 1 holds no whole 2 x 2 block and is refused, unlike larger odd sizes, which only
  // warn.
  EXPECT_STATUS_NOTHING_WRITTEN(c2(src, 8, 1, 2, p, d.step, 0), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(c2(src, 8, 2, 1, p, d.step, 0), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(c2(src, 8, 2, 2, p, d.step, 4), StatusBadArgument, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(c2(src, 8, 2, 2, p, d.step, -1), StatusBadArgument, snap);
  const uint8_t* s3[3] = {src, src, src};
  int32_t ss[3] = {8, 8, 8};
  auto p3 = zoriCbYCr422ToYCbCr420_Rotate_8u_P3R;
  EXPECT_STATUS_NOTHING_WRITTEN(p3(nullptr, ss, 2, 2, p, d.step, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(p3(s3, ss, 2, 2, nullptr, d.step, 0), StatusNullPointer, snap);
  for (int k = 0; k < 3; ++k) {
    const uint8_t* q[3] = {src, src, src};
    q[k] = nullptr;
    EXPECT_STATUS_NOTHING_WRITTEN(p3(q, ss, 2, 2, p, d.step, 0), StatusNullPointer, snap);
  }
  EXPECT_STATUS_NOTHING_WRITTEN(p3(s3, nullptr, 2, 2, p, d.step, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(p3(s3, ss, 2, 2, p, nullptr, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(p3(s3, ss, 2, 1, p, d.step, 0), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(p3(s3, ss, 2, 2, p, d.step, 7), StatusBadArgument, snap);
}

// Studio-range conversion written from its formulas.
uint16_t rgb(int y, int cb, int cr, bool r555) {
  auto cl = [](int v, int hi) { return std::clamp(v, 0, hi); };
  // For y = 235 and cb = cr = 128 all three sums are 261048, which gives 31 after >> 13 and 63
  // after >> 12: white. For y = 16 they are exactly 0. Other inputs can go below zero or beyond
  // the field, and without the clamp one colour would spill into the bits of the next.
  const int b = cl((1192 * y + 2065 * cb - 283392) >> 13, 31), g = 1192 * y - 833 * cr - 401 * cb + 138880;
  const int r = cl((1192 * y + 1634 * cr - 228224) >> 13, 31);
  return r555 ? uint16_t(r << 10 | cl(g >> 13, 31) << 5 | b) : uint16_t(r << 11 | cl(g >> 12, 63) << 5 | b);
}

TEST(Resize, ColoursOfUniformPictures) {
  EXPECT_EQ(rgb(235, 128, 128, false), 0xFFFF);
  EXPECT_EQ(rgb(235, 128, 128, true), 0x7FFF);
  EXPECT_EQ(rgb(16, 128, 128, false), 0);
  for (int s : {2, 4, 8})
    for (int mode : {1, 2})
      for (int rot = 0; rot < 4; ++rot)
        for (auto [yv, want565, want555] : {std::array<int, 3>{235, 0xFFFF, 0x7FFF}, {16, 0, 0}}) {
          // The extra column makes w odd, hence the warning, but yields no output: the result is 3
          // x 2 before turning.
          const int w = 3 * s + 1, h = 2 * s;
          std::vector<uint8_t> src(size_t(2 * w) * h);
          // A row has an even number of bytes, so the parity of i tells luma from chroma across
          // row ends too.
          for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i % 2 ? yv : 128);
          for (int r555 = 0; r555 < 2; ++r555) {
            std::vector<uint16_t> dst(64, 0x1234);
            ASSERT_EQ(zoriResizeCCRotate_8u_C2R(src.data(), 2 * w, w, h, dst.data(), 16, s, mode, r555, rot),
                      StatusOddSizeWarning);
            // The step of 16 bytes is 8 pixels, so the loops cover all of dst, and what lies
            // outside the turned picture must keep 0x1234.
            const int ow = (rot == 1 || rot == 2) ? 2 : 3, oh = (rot == 1 || rot == 2) ? 3 : 2;
            for (int r = 0; r < 8; ++r)
              for (int c = 0; c < 8; ++c)
                ASSERT_EQ(dst[size_t(r * 8 + c)], (r < oh && c < ow) ? (r555 ? want555 : want565) : 0x1234);
          }
        }
}

// Mode 1 and mode 2 written from their definitions.
uint16_t modelPixel(const std::vector<uint8_t>& src, int ps, int s, int mode, int ow, int c, int r, bool r555) {
  auto Y = [&](int x, int y) { return int(src[size_t(y * ps + 2 * x + 1)]); };
  auto U = [&](int i, int y) { return int(src[size_t(y * ps + 4 * i)]); };
  auto V = [&](int i, int y) { return int(src[size_t(y * ps + 4 * i + 2)]); };
  const int y0 = s * r;
  const bool last = (ow & 1) && c == ow - 1;
  // Output pixels 2k and 2k + 1 share their chroma, so both start from the same column: with s =
  // 4, span is 8 for c = 2 and for c = 3.
  const int x0 = s * c, span = last ? x0 : 2 * s * (c / 2);
  if (mode == 1) return rgb(Y(x0, y0), U(span / 2, y0), V(span / 2, y0), r555);
  // A last column without a partner averages only s / 2 chroma samples. With s = 4 and w = 13 it
  // starts at luma column 8 and uses samples 4 and 5; a full span would need columns up to 15,
  // beyond the row.
  if (last) {
    int ly = 0, lu = 0, lv = 0;
    for (int k = 0; k < s; ++k) {
      int a = 0, b = 0, d = 0;
      for (int m = 0; m < s; ++m) a += Y(x0 + m, y0 + k);
      for (int m = 0; m < s / 2; ++m) b += U(x0 / 2 + m, y0 + k), d += V(x0 / 2 + m, y0 + k);
      // Each row mean is rounded before the rows are averaged. With s = 2, rows 1 2 and 1 1 give 2
      // and 1, then 2, although the mean of all four is 1.25.
      ly += (a + s / 2) / s, lu += (b + s / 4) / (s / 2), lv += (d + s / 4) / (s / 2);
    }
    return rgb((ly + s / 2) / s, (lu + s / 2) / s, (lv + s / 2) / s, r555);
  }
  // Rows are joined in pairs, level by level. Whole-number averages lose their fraction at each
  // level, so one sum over all rows could give another result.
  auto rows = [&](const std::function<int(int)>& rowVal) {
    if (s == 2) return avg(rowVal(0), rowVal(1));
    if (s == 4) return avg(avg(rowVal(0), rowVal(1)), avg(rowVal(2), rowVal(3)));
    return avg(avg(avg(rowVal(0), rowVal(1)), avg(rowVal(2), rowVal(3))),
               avg(avg(rowVal(4), rowVal(5)), avg(rowVal(6), rowVal(7))));
  };
  int luma;
  // At factor 8 each column is reduced over its rows first; at 2 and 4 the columns within a row
  // come first. The order of the pairs is part of the expected rounding.
  if (s == 8) {
    int k[8];
    for (int m = 0; m < 8; ++m) k[m] = rows([&](int v) { return Y(x0 + m, y0 + v); });
    luma = avg(avg(avg(k[0], k[4]), avg(k[2], k[6])), avg(avg(k[1], k[5]), avg(k[3], k[7])));
  } else {
    luma = rows([&](int v) {
      const int y = y0 + v;
      return s == 2 ? avg(Y(x0, y), Y(x0 + 1, y)) : avg(avg(Y(x0, y), Y(x0 + 2, y)), avg(Y(x0 + 1, y), Y(x0 + 3, y)));
    });
  }
  // Chroma averages s samples, which span 2 * s luma columns, so both pixels of a pair get the
  // same chroma with their own luma.
  auto chroma = [&](const std::function<int(int, int)>& Q) {
    const int i0 = span / 2;
    if (s == 8) {
      int k[8];
      for (int m = 0; m < 8; ++m) k[m] = rows([&](int v) { return Q(i0 + m, y0 + v); });
      return avg(avg(avg(k[0], k[2]), avg(k[1], k[3])), avg(avg(k[4], k[6]), avg(k[5], k[7])));
    }
    return rows([&](int v) {
      const int y = y0 + v;
      return s == 2 ? avg(Q(i0, y), Q(i0 + 1, y)) : avg(avg(Q(i0, y), Q(i0 + 1, y)), avg(Q(i0 + 2, y), Q(i0 + 3, y)));
    });
  };
  return rgb(luma, chroma(U), chroma(V), r555);
}

TEST(Resize, RandomPicturesAgainstDefinition) {
  zt::reseed(72);
  for (int s : {2, 4, 8})
    for (int w : {s, 2 * s, 3 * s + 1, 5 * s + 2, 33 * s + 1, 48 * s})
      for (int h : {s, 2 * s + 1})
        for (int mode : {1, 2})
          for (int sel = 0; sel < 8; ++sel) {
            // The low two bits of sel choose the rotation and the upper half of its range the
            // 5-5-5 format.
            const int rot = sel & 3;
            const int ps = 2 * w + 6, ow = w / s, oh = h / s;
            std::vector<uint8_t> buf(size_t(ps) * h + 16);
            zt::fillRandom(buf.data(), buf.size(), 0, 255);
            // The copy starts at the same offset as the tested call, so the model can index from
            // 0.
            const std::vector<uint8_t> src(buf.begin() + w % 16, buf.end());
            const bool r555 = sel >= 4;
            std::vector<uint16_t> dst(size_t(96 * 96), 0x5A5A), want = dst;
            for (int r = 0; r < oh; ++r)
              for (int c = 0; c < ow; ++c) {
                auto [dc, dr] = turn(rot, c, r, ow, oh);
                want[size_t(dr * 96 + dc)] = modelPixel(src, ps, s, mode, ow, c, r, r555);
              }
            const ZorStatus st = zoriResizeCCRotate_8u_C2R(buf.data() + w % 16, ps, w, h, dst.data(), 192, s, mode, r555, rot);
            ASSERT_EQ(st, ((w | h) & 1) ? StatusOddSizeWarning : StatusOk);
            ASSERT_EQ(dst, want) << "s" << s << " " << w << "x" << h << " mode " << mode << " rot " << rot;
          }
}

TEST(Resize, ChecksInOrder) {
  uint8_t src[256] = {};
  uint16_t dst[64] = {};
  zt::Snapshot snap;
  snap.add(dst, sizeof dst);
  auto f = zoriResizeCCRotate_8u_C2R;
  EXPECT_STATUS_NOTHING_WRITTEN(f(nullptr, 16, 8, 8, dst, 16, 2, 1, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(f(src, 16, 8, 8, nullptr, 16, 2, 1, 0, 0), StatusNullPointer, snap);
  // Several arguments are wrong at once, and the status tells which check comes first: size, then
  // scale factor, then mode, then rotation.
  EXPECT_STATUS_NOTHING_WRITTEN(f(src, 16, 2, 8, dst, 16, 3, 0, 0, 9), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(f(src, 16, 8, 2, dst, 16, 3, 0, 0, 9), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(f(src, 16, 100, 8, dst, 16, 3, 0, 0, 9), StatusBadScaleFactor, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(f(src, 16, 8, 8, dst, 16, 2, 0, 0, 9), StatusBadConversionMode, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(f(src, 16, 8, 8, dst, 16, 2, 1, 0, 4), StatusBadArgument, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(f(src, 16, 8, 8, dst, 16, 2, 2, 0, -1), StatusBadArgument, snap);
}

}  // namespace
