/*
 * Checks the H.263 picture resizing functions: doubling, interpolation in one or both directions,
 * halving, and warped resampling of three planes. Public functions are held against formulas
 * written out sample by sample, or against each other where two routes must agree. The internal
 * fast forms are run beside their ref:: counterparts on the same input, with guarded buffers to
 * catch writes outside the output. Tests that use random data reseed the shared generator first,
 * so their inputs do not depend on which tests ran before.
 */
#include <algorithm>
#include <vector>

#include "legacy/h263/resample.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

using namespace zorvc::h263;

using Img = std::vector<uint8_t>;

Img randomImg(int w, int h) { return zt::randomVector<uint8_t>(size_t(w) * h, 0, 255); }

// Doubling with the edge rule written as the standard states it: edges
// interpolated along the edge only, corners copied.
Img upsampleLimitPlain(const Img& p, int w, int h, int roundUp) {
  Img out(size_t(4) * w * h);
  auto P = [&](int y, int x) { return int(p[size_t(y) * w + x]); };
  // An output sample lies a quarter sample from its nearer source and three quarters from the
  // other: output 3 uses sources 1 and 2, output 4 uses 2 and 1.
  auto nearer = [](int o) { return o / 2; };
  auto other = [](int o) { return (o & 1) ? o / 2 + 1 : o / 2 - 1; };
  for (int r = 0; r < 2 * h; ++r)
    for (int c = 0; c < 2 * w; ++c) {
      // At the first and last output positions other() gives -1 or the source size, so these cases
      // must be split off before P is called with it.
      const bool er = r == 0 || r == 2 * h - 1, ec = c == 0 || c == 2 * w - 1;
      int v;
      if (er && ec) v = P(nearer(r), nearer(c));
      else if (er) v = (3 * P(nearer(r), nearer(c)) + P(nearer(r), other(c)) + 1 + roundUp) >> 2;
      else if (ec) v = (3 * P(nearer(r), nearer(c)) + P(other(r), nearer(c)) + 1 + roundUp) >> 2;
      else
        v = (9 * P(nearer(r), nearer(c)) + 3 * P(nearer(r), other(c)) + 3 * P(other(r), nearer(c)) +
             P(other(r), other(c)) + 7 + roundUp) >> 4;
      out[size_t(r) * 2 * w + c] = uint8_t(v);
    }
  return out;
}

// The first call uses fill -1, the edge rule. With fill 0, samples outside the picture count as 0
// instead, so the corner keeps just the 9 * p[0] term and is no longer a copy. Index 9 is row 1,
// column 1 of the 8-wide output.
TEST(H263Upsample, HandWorkedCorners) {
  zt::reseed(1151);
  const Img p = randomImg(4, 4);
  Img d(64);
  ASSERT_EQ(zoriUpsampleFour_H263_8u_C1R(p.data(), 4, 4, 4, d.data(), 8, 1, -1), StatusOk);
  EXPECT_EQ(d[1], (3 * p[0] + p[1] + 2) >> 2);
  EXPECT_EQ(d[9], (9 * p[0] + 3 * p[1] + 3 * p[4] + p[5] + 8) >> 4);
  EXPECT_EQ(d[0], p[0]);
  for (int r = 0; r < 2; ++r) {
    ASSERT_EQ(zoriUpsampleFour_H263_8u_C1R(p.data(), 4, 4, 4, d.data(), 8, r, 0), StatusOk);
    EXPECT_EQ(d[0], (9 * p[0] + 7 + r) >> 4);
    EXPECT_EQ(d[1], (9 * p[0] + 3 * p[1] + 7 + r) >> 4);  // edge: the row above is fill 0
  }
}

// Sweeps the even widths from 4 to 40, with tightly packed rows and both roundings, so that row
// ends fall at many different offsets.
TEST(H263Upsample, LimitRuleIsEdgeInterpolation) {
  zt::reseed(1152);
  for (int w = 4; w <= 40; w += 2)
    for (int h : {4, 6, 10})
      for (int r = 0; r < 2; ++r) {
        const Img p = randomImg(w, h);
        Img d(size_t(4) * w * h);
        ASSERT_EQ(zoriUpsampleFour_H263_8u_C1R(p.data(), w, w, h, d.data(), 2 * w, r, -1), StatusOk);
        ASSERT_EQ(d, upsampleLimitPlain(p, w, h, r)) << w << "x" << h;
      }
}

using DoubleFn = void (*)(const DoublingArgs&);
// Pairs a fast form with its reference. dw and dh are the factors by which width and height grow,
// needed to size the output; bias is the rounding term handed to both.
struct DoublingForm {
  DoubleFn simd, plain;
  int dw, dh, bias;
};

TEST(H263Upsample, SimdMatchesReference) {
  zt::reseed(1153);
  // Biases 7 and 8 are the two roundings of the sum with weights 9, 3, 3 and 1. The
  // one-directional forms use 2, half of their divisor 4.
  const DoublingForm forms[] = {{&ownzoriUpsampleFour_8u, &ref::ownzoriUpsampleFour_8u, 2, 2, 7},
                                {&ownzoriUpsampleFour_8u, &ref::ownzoriUpsampleFour_8u, 2, 2, 8},
                                {&ownzoriDoubleHeight_8u, &ref::ownzoriDoubleHeight_8u, 1, 2, 2},
                                {&ownzoriDoubleWidth_8u, &ref::ownzoriDoubleWidth_8u, 2, 1, 2}};
  for (const auto& f : forms)
    for (int w : {4, 6, 8, 10, 16, 18, 30, 254, 256, 258, 600})
      for (int fill : {-1, 0, 200, 255})
        for (int trial = 0; trial < 3; ++trial) {
          const int h = int(zt::randInt(2, 5)) * 2, misalign = int(zt::randInt(0, 15));
          const int sstep = w + int(zt::randInt(0, 9)), dstep = f.dw * w + int(zt::randInt(0, 9));
          zt::GuardedPlane<uint8_t> src(w, h, sstep);
          for (int y = 0; y < h; ++y) zt::fillRandom(src.row(y), size_t(w), 0, 255);
          // The last row ends at its width, not its stride, so an overrun there lands in the
          // guard. For w 4, h 4 doubled both ways with dstep 10, n is 10 * 7 + 8 = 78.
          const size_t n = size_t(dstep) * (f.dh * h - 1) + size_t(f.dw) * w;
          zt::Guarded<uint8_t> a{n, size_t(misalign)}, b{n, size_t(misalign)};
          // Equal starting bytes let the comparison below span the gaps between rows too: a write
          // into a gap by one form shows up as a difference.
          a.fill(1), b.fill(1);
          f.simd({src.data(), sstep, w, h, a.data(), dstep, f.bias, fill});
          f.plain({src.data(), sstep, w, h, b.data(), dstep, f.bias, fill});
          ASSERT_TRUE(std::equal(a.data(), a.data() + n, b.data())) << w << "x" << h << " fill " << fill;
          ASSERT_TRUE(a.guardsIntact());
        }
}

// Type 3 doubles both directions and must equal the edge-rule doubling with rounding 1. Type 2
// doubles the height alone, and the other types tried, 0 and 7 as well as 1, double the width
// alone.
TEST(H263SpatialInterpolation, FormsWrittenPlainly) {
  zt::reseed(1154);
  for (int w : {4, 8, 22})
    for (int h : {4, 6}) {
      const Img p = randomImg(w, h);
      auto P = [&](int y, int x) { return int(p[size_t(y) * w + x]); };
      Img d(size_t(4) * w * h);
      ASSERT_EQ(zoriSpatialInterpolation_H263_8u_C1R(p.data(), w, w, h, d.data(), 2 * w, 3), StatusOk);
      EXPECT_EQ(d, upsampleLimitPlain(p, w, h, 1));
      // The width does not change here, so the output step is w and only the first half of d is
      // filled.
      ASSERT_EQ(zoriSpatialInterpolation_H263_8u_C1R(p.data(), w, w, h, d.data(), w, 2), StatusOk);
      for (int x = 0; x < w; ++x) {
        EXPECT_EQ(d[size_t(x)], P(0, x));
        EXPECT_EQ(d[size_t(2 * h - 1) * w + x], P(h - 1, x));
        for (int y = 0; y + 1 < h; ++y) {
          // The source pair y, y + 1 yields output rows 2y + 1 and 2y + 2, weighted 3 to 1 and 1
          // to 3. The first and last output rows have no such pair and are copies.
          EXPECT_EQ(d[size_t(2 * y + 1) * w + x], (3 * P(y, x) + P(y + 1, x) + 2) >> 2);
          EXPECT_EQ(d[size_t(2 * y + 2) * w + x], (P(y, x) + 3 * P(y + 1, x) + 2) >> 2);
        }
      }
      for (int type : {0, 1, 7}) {
        ASSERT_EQ(zoriSpatialInterpolation_H263_8u_C1R(p.data(), w, w, h, d.data(), 2 * w, type), StatusOk);
        for (int y = 0; y < h; ++y) {
          const uint8_t* o = &d[size_t(y) * 2 * w];
          EXPECT_EQ(o[0], P(y, 0));
          EXPECT_EQ(o[2 * w - 1], P(y, w - 1));
          for (int x = 0; x + 1 < w; ++x) {
            EXPECT_EQ(o[2 * x + 1], (3 * P(y, x) + P(y, x + 1) + 2) >> 2);
            EXPECT_EQ(o[2 * x + 2], (P(y, x) + 3 * P(y, x + 1) + 2) >> 2);
          }
        }
      }
    }
}

// The four samples sum to 10, so rounding 0 gives (10 + 1) >> 2 = 2 and rounding 1 gives (10 + 2)
// >> 2 = 3. The random part then repeats this formula over odd and even sizes.
TEST(H263Downsample, HandWorkedAndReference) {
  const uint8_t g[4] = {1, 2, 3, 4};
  uint8_t d = 0;
  ASSERT_EQ(zoriDownsampleFour_H263_8u_C1R(g, 2, 2, 2, &d, 1, 0), StatusOk);
  EXPECT_EQ(d, 2);
  ASSERT_EQ(zoriDownsampleFour_H263_8u_C1R(g, 2, 2, 2, &d, 1, 1), StatusOk);
  EXPECT_EQ(d, 3);
  zt::reseed(1155);
  for (int w : {1, 2, 3, 15, 16, 17, 31, 32, 33, 70})
    for (int h : {1, 2, 3, 7})
      for (int r = 0; r < 2; ++r) {
        // Halving rounds down, so an odd last column or row is dropped. A size of 1 leaves no
        // output at all, yet the call must still succeed.
        const int sstep = w + int(zt::randInt(0, 5)), dw = w / 2, dh = h / 2, dstep = dw + int(zt::randInt(0, 5));
        zt::GuardedPlane<uint8_t> src(w, h, sstep);  // odd sizes: nothing past the plane is read
        for (int y = 0; y < h; ++y) zt::fillRandom(src.row(y), size_t(w), 0, 255);
        const size_t n = dh ? size_t(dstep) * (dh - 1) + dw : 0;
        // The extra element keeps the buffer non-empty when n is 0, and serves as a marker just
        // past the output that must stay 9.
        zt::Guarded<uint8_t> a{n + 1, size_t(zt::randInt(0, 15))};
        a.fill(9);
        ASSERT_EQ(zoriDownsampleFour_H263_8u_C1R(src.data(), sstep, w, h, a.data(), dstep, r), StatusOk);
        for (int y = 0; y < dh; ++y)
          for (int x = 0; x < dw; ++x) {
            const int s = src.row(2 * y)[2 * x] + src.row(2 * y)[2 * x + 1] + src.row(2 * y + 1)[2 * x] +
                          src.row(2 * y + 1)[2 * x + 1];
            ASSERT_EQ(a[size_t(y) * dstep + x], (s + 1 + r) >> 2) << w << "x" << h;
          }
        EXPECT_EQ(a[n], 9);
        ASSERT_TRUE(a.guardsIntact());
      }
}

// Three tightly packed planes, with chroma halved in both directions. The constructor sizes cr
// from cb, so cb must stay declared before cr.
struct Picture {
  int w, h;
  Img y, cb, cr;
  Picture(int w_, int h_) : w(w_), h(h_), y(size_t(w_) * h_), cb(size_t(w_ / 2) * (h_ / 2)), cr(cb.size()) {}
  void randomise() {
    y = randomImg(w, h);
    cb = randomImg(w / 2, h / 2);
    cr = randomImg(w / 2, h / 2);
  }
};

// Takes strides and sizes from the pictures themselves, so the planes and the arguments cannot
// disagree. The colour may be left null unless fill mode 0 is used.
ZorStatus resample(const Picture& s, Picture& d, const WarpParams_H263& wp, int acc, int roundUp, int fillMode,
                   const int32_t* colour = nullptr) {
  return zoriResample_H263_8u_P3R(s.y.data(), s.w, s.w, s.h, s.cb.data(), s.w / 2, s.cr.data(), s.w / 2, d.y.data(),
                                  d.w, d.w, d.h, d.cb.data(), d.w / 2, d.cr.data(), d.w / 2, &wp, acc, roundUp,
                                  fillMode, colour);
}

// With no warp and no size change each output falls exactly on its source sample, so neither
// accuracy nor rounding may alter a value.
TEST(H263Resample, ZeroParametersEqualSizesCopy) {
  zt::reseed(1156);
  for (int acc = 0; acc < 2; ++acc)
    for (int r = 0; r < 2; ++r)
      for (int fm : {1, 3}) {
        Picture s(22, 14), d(22, 14);
        s.randomise();
        ASSERT_EQ(resample(s, d, WarpParams_H263{}, acc, r, fm), StatusOk);
        EXPECT_EQ(d.y, s.y);
        EXPECT_EQ(d.cb, s.cb);
        EXPECT_EQ(d.cr, s.cr);
      }
}

// A dx00 of 8 moves the luma by 4 samples, so the unit is half a sample, and the chroma by 2.
// Output columns 12 to 15 of the luma then look past the right edge: fill mode 3 repeats the last
// sample, mode 1 gives 16 for luma and 128 for chroma, and mode 0 takes the caller's colour.
TEST(H263Resample, ShiftRightFourSamples) {
  zt::reseed(1157);
  for (int fm : {1, 3, 0}) {
    Picture s(16, 8), d(16, 8);
    s.randomise();
    const int32_t colour[3] = {50, 60, 70};
    WarpParams_H263 wp{};
    wp.dx00 = 8;
    ASSERT_EQ(resample(s, d, wp, 1, 1, fm, colour), StatusOk);
    const int fy = fm == 1 ? 16 : 50, fc[2] = {fm == 1 ? 128 : 60, fm == 1 ? 128 : 70};
    // fy also gets a value when fm is 3, but the inner choice repeats the row's last sample before
    // fy is reached.
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 16; ++j)
        EXPECT_EQ(d.y[size_t(i) * 16 + j], j + 4 < 16 ? s.y[size_t(i) * 16 + j + 4] : fm == 3 ? s.y[size_t(i) * 16 + 15] : fy);
    for (int k = 0; k < 2; ++k) {
      const Img& sc = k ? s.cr : s.cb;
      const Img& dc = k ? d.cr : d.cb;
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j)
          EXPECT_EQ(dc[size_t(i) * 8 + j], j + 2 < 8 ? sc[size_t(i) * 8 + j + 2] : fm == 3 ? sc[size_t(i) * 8 + 7] : fc[k]);
    }
  }
}

// Doubling by resampling (1/16 sample, powers of two, edge rule) places every
// output a quarter sample from its nearer source sample: the 9-3-3-1 doubling.
TEST(H263Resample, DoublingMatchesFactorFourFilter) {
  zt::reseed(1158);
  for (int r = 0; r < 2; ++r) {
    Picture s(16, 8), d(32, 16);
    s.randomise();
    ASSERT_EQ(resample(s, d, WarpParams_H263{}, 1, r, 3), StatusOk);
    Img u(d.y.size()), uc(d.cb.size());
    ASSERT_EQ(zoriUpsampleFour_H263_8u_C1R(s.y.data(), 16, 16, 8, u.data(), 32, r, -1), StatusOk);
    EXPECT_EQ(d.y, u);
    ASSERT_EQ(zoriUpsampleFour_H263_8u_C1R(s.cb.data(), 8, 8, 4, uc.data(), 16, r, -1), StatusOk);
    EXPECT_EQ(d.cb, uc);
    EXPECT_EQ(d.y[0], s.y[0]);
  }
}

// Trial 0 is fixed at 352x288 to 704x576 without warp, so its values can be held against the
// doubling filter. Later trials draw even sizes from 4 up and, two times in three, strong warps;
// for these the status is what is asserted.
TEST(H263Resample, LargeChangesAndWarpsStayInsidePlanes) {
  zt::reseed(1159);
  for (int trial = 0; trial < 12; ++trial) {
    const int sw = 2 * int(zt::randInt(2, 180)), sh = 2 * int(zt::randInt(2, 150));
    const int dw = trial == 0 ? 704 : 2 * int(zt::randInt(2, 360)), dh = trial == 0 ? 576 : 2 * int(zt::randInt(2, 300));
    Picture s(trial == 0 ? 352 : sw, trial == 0 ? 288 : sh), d(dw, dh);
    s.randomise();
    WarpParams_H263 wp{};
    // The loop fills the warp through a pointer to its first field, so it depends on dx00 being
    // followed directly by the seven other int16_t fields.
    int16_t* f = &wp.dx00;
    for (int k = 0; k < 8; ++k) f[k] = int16_t(trial % 3 ? zt::randInt(-3000, 3000) : 0);
    const int32_t colour[3] = {10, 20, 30};
    // The fill mode cycles through 0 to 3, and the colour is passed in every trial because mode 0
    // needs it.
    ASSERT_EQ(resample(s, d, wp, trial == 0 || (trial & 1), 0, trial == 0 ? 3 : trial % 4, colour), StatusOk);
    if (trial == 0) {
      // A size change whose set-up leaves 32 bits still doubles: mostly the
      // 9-3-3-1 values, off by the rounding of non-power-of-two sizes.
      Img u(d.y.size());
      ASSERT_EQ(zoriUpsampleFour_H263_8u_C1R(s.y.data(), s.w, s.w, s.h, u.data(), dw, 0, -1), StatusOk);
      size_t diff = 0;
      // Counts samples that differ by more than 1. Of the 405504 luma samples, fewer than 4055 may
      // do so.
      for (size_t i = 0; i < u.size(); ++i) diff += std::abs(u[i] - d.y[i]) > 1;
      EXPECT_LT(diff, u.size() / 100);
    }
  }
}

// Wrong arguments are combined to fix the order of checks: null planes or warp first, then sizes,
// and last the colour, which is required in mode 0 but not in mode 1. The calls expected to
// succeed come after the last use of their snapshot, because they do write.
TEST(H263Resample, ChecksInOrderNothingWritten) {
  Picture s(8, 8), d(8, 8);
  const WarpParams_H263 wp{};
  const int32_t colour[3] = {1, 2, 3};
  zt::Snapshot snap;
  snap.add(d.y.data(), d.y.size()).add(d.cb.data(), d.cb.size()).add(d.cr.data(), d.cr.size());
  const uint8_t* sp[3] = {s.y.data(), s.cb.data(), s.cr.data()};
  uint8_t* dp[3] = {d.y.data(), d.cb.data(), d.cr.data()};
  // nullAt picks the pointer to drop: 0 to 2 a source plane, 3 to 5 a destination plane, 6 the
  // warp, and -1 none. Strides stay at 8 and 4, which fits the sizes used in the successful calls.
  auto call = [&](int nullAt, int sw, int sh, int dw, int dh, int fm, const int32_t* c) {
    const uint8_t* a[3] = {sp[0], sp[1], sp[2]};
    uint8_t* b[3] = {dp[0], dp[1], dp[2]};
    if (nullAt >= 0 && nullAt < 3) a[nullAt] = nullptr;
    if (nullAt >= 3 && nullAt < 6) b[nullAt - 3] = nullptr;
    return zoriResample_H263_8u_P3R(a[0], 8, sw, sh, a[1], 4, a[2], 4, b[0], 8, dw, dh, b[1], 4, b[2], 4,
                                    nullAt == 6 ? nullptr : &wp, 0, 0, fm, c);
  };
  // The sizes of 3 and the missing colour are wrong as well, so the null pointer must be reported
  // ahead of them.
  for (int k = 0; k < 7; ++k) EXPECT_STATUS_NOTHING_WRITTEN(call(k, 3, 3, 3, 3, 0, nullptr), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(-1, 2, 8, 8, 8, 0, nullptr), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(-1, 8, 7, 8, 8, 0, nullptr), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(-1, 8, 8, 5, 8, 0, nullptr), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(-1, 8, 8, 6, 2, 0, nullptr), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(call(-1, 8, 8, 6, 8, 0, nullptr), StatusNullPointer, snap);
  EXPECT_EQ(call(-1, 8, 8, 6, 8, 0, colour), StatusOk);
  EXPECT_EQ(call(-1, 8, 8, 6, 8, 1, nullptr), StatusOk);

  Img a(64), o(256, 3);
  zt::Snapshot so;
  so.add(o.data(), o.size());
  EXPECT_STATUS_NOTHING_WRITTEN(zoriUpsampleFour_H263_8u_C1R(nullptr, 8, 8, 8, o.data(), 16, 0, 0), StatusNullPointer, so);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriUpsampleFour_H263_8u_C1R(a.data(), 8, 8, 8, nullptr, 16, 0, 0), StatusNullPointer, so);
  // Sizes are refused when odd or below 4, in either direction.
  for (auto wh : {std::pair{2, 8}, {5, 8}, {8, 3}, {8, 0}}) {
    EXPECT_STATUS_NOTHING_WRITTEN(zoriUpsampleFour_H263_8u_C1R(a.data(), 8, wh.first, wh.second, o.data(), 16, 0, 0),
                                  StatusBadSize, so);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriSpatialInterpolation_H263_8u_C1R(a.data(), 8, wh.first, wh.second, o.data(), 16, 1),
                                  StatusBadSize, so);
  }
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSpatialInterpolation_H263_8u_C1R(nullptr, 8, 8, 8, o.data(), 16, 3), StatusNullPointer, so);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSpatialInterpolation_H263_8u_C1R(a.data(), 8, 8, 8, nullptr, 16, 3), StatusNullPointer, so);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDownsampleFour_H263_8u_C1R(nullptr, 8, 8, 8, o.data(), 4, 0), StatusNullPointer, so);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDownsampleFour_H263_8u_C1R(a.data(), 8, 8, 8, nullptr, 4, 0), StatusNullPointer, so);
  // Halving is less strict than doubling: odd sizes and 1 are accepted, and what is refused here
  // is zero or a negative size.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDownsampleFour_H263_8u_C1R(a.data(), 8, 0, 8, o.data(), 4, 0), StatusBadSize, so);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDownsampleFour_H263_8u_C1R(a.data(), 8, 8, -2, o.data(), 4, 0), StatusBadSize, so);
  // 4x4 is the smallest size the doubling functions accept, so this marks the boundary of the
  // refusals above.
  EXPECT_EQ(zoriSpatialInterpolation_H263_8u_C1R(a.data(), 4, 4, 4, o.data(), 8, 1), StatusOk);
}

}  // namespace

namespace {

// Runs the fast resampler and its reference on the same arguments with changing sizes, strides,
// alignments, warps and fills, and expects identical planes.
TEST(H263Resample, VectorRowsMatchReference) {
  zt::reseed(1160);
  for (int trial = 0; trial < 60; ++trial) {
    const int sw = 2 * int(zt::randInt(2, 60)), sh = 2 * int(zt::randInt(2, 40));
    const int dw = 2 * int(zt::randInt(2, 70)), dh = 2 * int(zt::randInt(2, 50));
    const int steps[2] = {sw + int(zt::randInt(0, 7)), dw + int(zt::randInt(0, 7))};
    // Chroma planes reuse the luma stride, so their rows are followed by wide gaps and a mixed-up
    // stride or width would show.
    zt::GuardedPlane<uint8_t> sy(sw, sh, steps[0]), scb(sw / 2, sh / 2, steps[0]), scr(sw / 2, sh / 2, steps[0]);
    for (int r = 0; r < sh; ++r) zt::fillRandom(sy.row(r), size_t(sw), 0, 255);
    for (int r = 0; r < sh / 2; ++r) zt::fillRandom(scb.row(r), size_t(sw / 2), 0, 255), zt::fillRandom(scr.row(r), size_t(sw / 2), 0, 255);
    const size_t ny = size_t(steps[1]) * dh, nc = size_t(steps[1]) * (dh / 2);
    std::vector<zt::Guarded<uint8_t>> out;
    // Buffers 0 to 2 go to the fast form and 3 to 5 to the reference; within each three, the first
    // is luma.
    for (int k = 0; k < 6; ++k) out.emplace_back(k % 3 ? nc : ny, size_t(zt::randInt(0, 15)));
    for (auto& o : out) o.fill(5);
    WarpParams_H263 wp{};
    int16_t* f = &wp.dx00;
    for (int k = 0; k < 8; ++k) f[k] = int16_t(trial % 4 ? zt::randInt(-60, 60) : 0);
    // A fill of -1 asks for the edge rule and is then set for the three planes together; otherwise
    // luma gets a random value and chroma fixed ones that differ, so swapped planes are noticed.
    const int32_t fillY = trial % 3 == 0 ? -1 : int32_t(zt::randInt(0, 255));
    ResampleArgs a{{sy.data(), scb.data(), scr.data()}, {steps[0], steps[0], steps[0]}, sw, sh,
                   {out[0].data(), out[1].data(), out[2].data()}, {steps[1], steps[1], steps[1]}, dw, dh, wp,
                   int32_t(trial & 1), int32_t((trial >> 1) & 1), {fillY, fillY < 0 ? -1 : 100, fillY < 0 ? -1 : 30}};
    ownzoriResample_8u_P3R(a);
    // Just the destinations change between the two runs, leaving source, warp and flags the same.
    for (int k = 0; k < 3; ++k) a.pDst[k] = out[size_t(k + 3)].data();
    ref::ownzoriResample_8u_P3R(a);
    for (int k = 0; k < 3; ++k) {
      // The comparison covers whole strides. Both sets began as 5, so the gaps after the rows must
      // match too.
      ASSERT_TRUE(std::equal(out[size_t(k)].data(), out[size_t(k)].data() + out[size_t(k)].size(), out[size_t(k + 3)].data()))
          << "trial " << trial << " plane " << k;
      ASSERT_TRUE(out[size_t(k)].guardsIntact());
    }
  }
}

}  // namespace

namespace {

// Rounding and fill values outside their ranges act as 1 and 255.
TEST(H263Resample, OutOfRangeRoundingAndFill) {
  zt::reseed(1165);
  const Img p = randomImg(8, 6);
  Img a(192), b(192);
  ASSERT_EQ(zoriUpsampleFour_H263_8u_C1R(p.data(), 8, 8, 6, a.data(), 16, 0x7FFFFFFF, 0x7FFFFFFF), StatusOk);
  ASSERT_EQ(zoriUpsampleFour_H263_8u_C1R(p.data(), 8, 8, 6, b.data(), 16, 1, 255), StatusOk);
  EXPECT_EQ(a, b);
  Img h(12), g(12);
  ASSERT_EQ(zoriDownsampleFour_H263_8u_C1R(p.data(), 8, 8, 6, h.data(), 4, 0x7FFFFFFF), StatusOk);
  ASSERT_EQ(zoriDownsampleFour_H263_8u_C1R(p.data(), 8, 8, 6, g.data(), 4, 1), StatusOk);
  EXPECT_EQ(h, g);
  Picture s(8, 8), d1(8, 8), d2(8, 8);
  s.randomise();
  WarpParams_H263 wp{};
  // An odd shift of 7, or 3.5 luma samples, puts positions between samples and past the right
  // edge, so that both the rounding and the fill affect the result.
  wp.dx00 = 7;
  const int32_t huge[3] = {0x7FFFFFFF, 1000, 256}, top[3] = {255, 255, 255};
  ASSERT_EQ(resample(s, d1, wp, 1, 0x7FFFFFFF, 0, huge), StatusOk);
  ASSERT_EQ(resample(s, d2, wp, 1, 1, 0, top), StatusOk);
  EXPECT_EQ(d1.y, d2.y);
  EXPECT_EQ(d1.cb, d2.cb);
}

}  // namespace
