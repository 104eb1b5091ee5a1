/*
 * Checks the deinterlacing filters at two levels: vector row kernels against their plain ref
 * versions, and the public functions against models or values worked by hand. Most models compute
 * a pixel from the rows above and below it, so the planes have margins that hold readable rows
 * outside the picture and reveal stray writes. Which rows are kept and which are rebuilt depends
 * on the field argument, and its meaning differs between the filters. The last test places the
 * source against a protected page to catch reads past its end.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "videoproc/deinterlace_kernels.h"
#include "vp_test_util.h"
#include "zorvc/videoproc.h"

namespace {

using namespace zorvc;
using vpt::ad;
using vpt::avg;
using vpt::med3;
using vpt::Plane;

// Edge-directed estimate between lines a and b at x, written from its
// definition.
int spatial(const uint8_t* a, const uint8_t* b, int x, int n) {
  // n is the distance in bytes to the neighbouring pixel, so x must stay at least n away from both
  // ends. A diagonal wins only if it differs less than the vertical pair, and equal diagonals go
  // to the second one: a = 10 0 20 over b = 15 50 15 has d1 = d2 = 5 and dv = 50, so 20 and 15 are
  // averaged.
  const int d1 = ad(a[x - n], b[x + n]), d2 = ad(a[x + n], b[x - n]), dv = ad(a[x], b[x]);
  if (d1 < d2) return d1 < dv ? avg(a[x - n], b[x + n]) : avg(a[x], b[x]);
  return d2 < dv ? avg(a[x + n], b[x - n]) : avg(a[x], b[x]);
}

TEST(DeinterlaceKernels, SimdRowsEqualPlainRows) {
  zt::reseed(1);
  for (int len = 1; len <= 70; ++len)
    for (int mis : zt::kMisalignments) {
      std::vector<uint8_t> src(size_t(8 * 96));
      // Narrow value ranges make ties and equal differences common.
      const int hi = len % 3 == 0 ? 3 : 255;
      zt::fillRandom(src.data(), src.size(), 0, hi);
      const uint8_t* r[8];
      // Rows lie 96 bytes apart with at least 8 bytes before each start, so the eight inputs do
      // not overlap at the lengths used here.
      for (int k = 0; k < 8; ++k) r[k] = src.data() + 96 * k + 8 + mis;
      zt::Guarded<uint8_t> o1{size_t(len), size_t(mis)}, o2{size_t(len), size_t(mis)};
      // An ASSERT inside a lambda leaves only the lambda, so the loops go on to the next case
      // after a mismatch.
      auto same = [&](const char* what) {
        ASSERT_TRUE(o1.guardsIntact() && o2.guardsIntact()) << what << " len " << len;
        for (int x = 0; x < len; ++x) ASSERT_EQ(o1[x], o2[x]) << what << " len " << len << " x " << x;
      };
      for (int n = 1; n <= 2; ++n)
        if (len > 2 * n) {
          // The kernel covers n up to len - n, and the condition above keeps that range from being
          // empty. The bytes at both ends are not part of it, so they need equal contents before
          // the rows are compared.
          o1.fill(7), o2.fill(7);
          spatialRow(r[0], r[1], o1.data(), n, len - n, n);
          ref::spatialRow(r[0], r[1], o2.data(), n, len - n, n);
          same("spatial");
        }
      // Byte differences lie in 0..255, so the values beyond both ends check thresholds that no
      // difference, or every difference, reaches.
      for (int thr : {-3, 0, 1, 2, 17, 255, 256, 1000}) {
        medianThresholdRow(r[0], r[1], r[2], o1.data(), len, thr);
        ref::medianThresholdRow(r[0], r[1], r[2], o2.data(), len, thr);
        same("median threshold");
      }
      for (int c : {0, 1, 128, 255, 256}) {
        triangleRow(r[0], r[1], r[2], o1.data(), len, c);
        ref::triangleRow(r[0], r[1], r[2], o2.data(), len, c);
        same("triangle");
      }
      uint16_t table[512];
      // The second half of the table holds the complement of the first, so the two weights for an
      // index add up to 256. That value does not fit in a byte, hence the 16-bit entries.
      for (int i = 0; i < 256; ++i) table[i] = uint16_t(zt::randInt(0, 256)), table[256 + i] = uint16_t(256 - table[i]);
      BlendRowArgs br{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], table};
      for (int n = 1; n <= 2; ++n)
        if (len > 2 * n) {
          o1.fill(7), o2.fill(7);
          blendRow(br, o1.data(), n, len - n, n);
          ref::blendRow(br, o2.data(), n, len - n, n);
          same("blend");
          // Weights on a line, computed rather than looked up.
          uint16_t line[512];
          const int32_t slope = int32_t(zt::randInt(-600, 600)), icpt = int32_t(zt::randInt(-3000, 300));
          for (int i = 0; i < 256; ++i) {
            // The clamp gives the line flat ends: slope 2 and intercept -100 yield 0 up to index
            // 50, 100 at index 100 and 256 from index 178.
            line[i] = uint16_t(std::clamp(icpt + i * slope, 0, 256));
            line[256 + i] = uint16_t(256 - line[i]);
          }
          BlendRowArgs lr = br;
          lr.table = line;
          // The flag may be set only for a table that really follows slope and intercept, so it
          // comes from the check itself. The table stays filled, and both versions must agree on
          // it.
          lr.lineWeights = tableFollowsLine(line, slope, icpt);
          ASSERT_TRUE(lr.lineWeights);
          lr.slope = slope, lr.intercept = icpt;
          blendRow(lr, o1.data(), n, len - n, n);
          ref::blendRow(lr, o2.data(), n, len - n, n);
          same("blend line");
        }
      for (int thr : {-1, 0, 1, 3, 200, 255, 256}) {
        for (int still = 0; still < 2; ++still) {
          MotionRowArgs mr{};
          // The rows are only inputs, so some of them serve twice, as frame rows and as cur, prev,
          // a or b. The two versions just have to agree on whatever they get.
          for (int k = 0; k < 4; ++k) mr.f[k][0] = r[k], mr.f[k][1] = r[k + 4];
          mr.cur = r[1], mr.prev = r[2], mr.a = r[5], mr.b = r[6];
          mr.threshold = thr, mr.stillCheck = still != 0;
          motionRow(mr, o1.data(), len);
          ref::motionRow(mr, o2.data(), len);
          same("motion");
        }
      }
    }
}

TEST(EdgeDetect, HandWorkedEstimates) {
  // Upper line 10 50 80, lower 90 60 12: d1 = 2 < d2 = 10 and d1 < dV = 10,
  // so the middle pixel is avg(10, 12) = 11. The ends copy the lower line
  // (field 0) or the upper line (field 1).
  uint8_t src[2][3] = {{10, 50, 80}, {90, 60, 12}};
  uint8_t dst[3] = {};
  // Field 0 takes the pointer as the lower line and reads the one above it, so the call passes
  // src[1]. Field 1 takes it as the upper line and reads the one below, so the calls that follow
  // pass src[0].
  ASSERT_EQ(zoriDeinterlaceEdgeDetect_8u_C1R(src[1], 3, dst, 3, 3, 1, 0, 0), StatusOk);
  EXPECT_EQ(dst[0], 90);
  EXPECT_EQ(dst[1], 11);
  EXPECT_EQ(dst[2], 12);
  ASSERT_EQ(zoriDeinterlaceEdgeDetect_8u_C1R(src[0], 3, dst, 3, 3, 1, 1, 0), StatusOk);
  EXPECT_EQ(dst[0], 10);
  EXPECT_EQ(dst[1], 11);
  EXPECT_EQ(dst[2], 80);
  // Upper 10 50 90, lower 90 60 12: d2 = 0 < dV, the other diagonal: 90.
  src[0][2] = 90;
  ASSERT_EQ(zoriDeinterlaceEdgeDetect_8u_C1R(src[0], 3, dst, 3, 3, 1, 1, 0), StatusOk);
  EXPECT_EQ(dst[1], 90);
  // Field 1, one line, border flag: a copy of source line 0, line 1 unread.
  ASSERT_EQ(zoriDeinterlaceEdgeDetect_8u_C1R(src[0], 3, dst, 3, 3, 1, 1, 1), StatusOk);
  EXPECT_EQ(dst[1], 50);
}

TEST(EdgeDetect, WholeFieldsAgainstDefinition) {
  zt::reseed(2);
  for (int w : {1, 2, 3, 17, 40})
    for (int h : {1, 2, 5})
      for (int field = 0; field < 2; ++field)
        for (int border = 0; border < 2; ++border) {
          Plane src(w, h), dst(w, h);
          Plane before = dst;
          ASSERT_EQ(zoriDeinterlaceEdgeDetect_8u_C1R(src.origin(), src.step, dst.origin(), dst.step, w, h, field,
                                                     border),
                    StatusOk);
          for (int k = 0; k < h; ++k) {
            // The row itself is one of the two lines: the lower one for field 0, the upper one for
            // field 1. Without the border flag the other line may lie outside the picture, at row
            // -1 or row h, where the plane's margin supplies it.
            const uint8_t* up = &src.at(0, field ? k : k - 1);
            const uint8_t* lo = &src.at(0, field ? k + 1 : k);
            // The border flag replaces just the row whose partner would lie outside: the first for
            // field 0, the last for field 1.
            const bool copy = border && k == (field ? h - 1 : 0);
            for (int x = 0; x < w; ++x) {
              // The first and last columns lack a diagonal neighbour and are copied, so widths 1
              // and 2 are copies throughout.
              const int want = copy || x == 0 || x == w - 1 ? src.at(x, k) : spatial(up, lo, x, 1);
              ASSERT_EQ(dst.at(x, k), want) << w << "x" << h << " f" << field << " b" << border;
            }
            for (int x = -4; x < 0; ++x) ASSERT_EQ(dst.at(x, k), before.at(x, k));
            ASSERT_EQ(dst.at(w, k), before.at(w, k));
          }
        }
}

TEST(Triangle, WeightsAndSlicesJoin) {
  zt::reseed(3);
  const int w = 37, h = 12;
  for (int weight : {0, 1, 77, 128, 255, 256, 300, -5}) {
    Plane src(w, h, 4);
    // The unsigned comparison sends both 300 and -5 to 256, which makes the filter a copy. An odd
    // c loses one unit in the halving: 77 gives f = 89, and 89 + 89 + 77 is 255, not 256.
    const int c = (unsigned(weight) > 256u) ? 256 : weight, f = (256 - c) >> 1;
    Plane whole(w, h);
    ASSERT_EQ(zoriDeinterlaceFilterTriangle_8u_C1R(src.origin(), src.step, whole.origin(), whole.step, w, h, weight, 0),
              StatusOk);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int want = (y == 0 || y == h - 1)
                             ? src.at(x, y)
                             : ((src.at(x, y - 1) + src.at(x, y + 1)) * f + src.at(x, y) * c) >> 8;
        ASSERT_EQ(whole.at(x, y), want) << weight;
      }
    // Slices 4 + 5 + 3 in modes 1, 4, 16 give the whole frame.
    Plane sl(w, h);
    // A slice with a successor leaves its last row to that one, because the row below is needed to
    // filter it. Mode 1 on rows 0..3 writes 0..2, mode 4 on rows 4..8 writes 3..7, and mode 16 on
    // rows 9..11 writes 8..11, so each row is written once.
    const int cuts[4] = {0, 4, 9, 12};
    const int modes[3] = {1, 4, 16};
    for (int s = 0; s < 3; ++s)
      ASSERT_EQ(zoriDeinterlaceFilterTriangle_8u_C1R(&src.at(0, cuts[s]), src.step, &sl.at(0, cuts[s]), sl.step, w,
                                                     cuts[s + 1] - cuts[s], weight, modes[s]),
                StatusOk);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(sl.at(x, y), whole.at(x, y));
  }
  // A 255 sample between 255s with weight 255: f = 0, 255 * 255 >> 8 = 254.
  uint8_t col[3] = {255, 255, 255}, out[3] = {1, 1, 1};
  ASSERT_EQ(zoriDeinterlaceFilterTriangle_8u_C1R(col, 1, out, 1, 1, 3, 255, 0), StatusOk);
  EXPECT_EQ(out[1], 254);
}

TEST(Triangle, RowsWrittenPerMode) {
  // A negative firstWritten means that the call also finishes the last row of the slice above.
  // Modes 0 and 7 both treat the input as a whole frame.
  struct Case {
    int mode;
    int firstWritten, lastWritten;  // rows relative to pDst, height 3
  };
  for (const Case& c : {Case{1, 0, 1}, Case{4, -1, 1}, Case{16, -1, 2}, Case{0, 0, 2}, Case{7, 0, 2}}) {
    Plane src(20, 3, 4), dst(20, 3, 4);
    Plane before = dst;
    ASSERT_EQ(zoriDeinterlaceFilterTriangle_8u_C1R(src.origin(), src.step, dst.origin(), dst.step, 20, 3, 128, c.mode),
              StatusOk);
    // The scan includes the margin above and below, since a wrong mode would show there. Columns
    // outside 0..19 must stay as they were in every row, written or not.
    for (int y = -4; y < 7; ++y) {
      bool changedRow = false;
      for (int x = -4; x < 24; ++x) {
        if (x < 0 || x >= 20) {
          ASSERT_EQ(dst.at(x, y), before.at(x, y));
        }
        changedRow = changedRow || dst.at(x, y) != before.at(x, y);
      }
      if (y < c.firstWritten || y > c.lastWritten) {
        EXPECT_FALSE(changedRow) << c.mode << " row " << y;
      }
    }
  }
}

TEST(Triangle, TwoChannelsFilterEachByte) {
  zt::reseed(4);
  Plane src(2 * 9, 6), a(2 * 9, 6), b(2 * 9, 6);
  ASSERT_EQ(zoriDeinterlaceFilterTriangle_8u_C2R(src.origin(), src.step, a.origin(), a.step, 9, 6, 100, 0), StatusOk);
  // The filter works only vertically, so channels do not mix: 9 pixels of two channels must equal
  // 18 pixels of one.
  ASSERT_EQ(zoriDeinterlaceFilterTriangle_8u_C1R(src.origin(), src.step, b.origin(), b.step, 18, 6, 100, 0), StatusOk);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 18; ++x) ASSERT_EQ(a.at(x, y), b.at(x, y));
}

TEST(MedianThreshold, RowsAgainstDefinition) {
  zt::reseed(5);
  for (int h : {2, 3, 4, 5, 8})
    for (int field = 0; field < 2; ++field)
      for (int border = 0; border < 2; ++border)
        for (int thr : {0, 1, 9, 300}) {
          const int w = 21;
          Plane src(w, h, 4, 0, 0, 40), dst(w, h);
          Plane before = dst;
          ASSERT_EQ(zoriDeinterlaceMedianThreshold_8u_C1R(src.origin(), src.step, dst.origin(), dst.step, w, h, thr,
                                                          field, border),
                    StatusOk);
          for (int y = -1; y <= h; ++y)
            for (int x = 0; x < w; ++x) {
              // Field 1 keeps the even rows and field 0 the odd ones, which is the reverse of the
              // motion-adaptive filter below.
              const bool kept = (y & 1) == (field == 1 ? 0 : 1);
              const bool borderRow = border && (y == 0 || y == h - 1);
              int want;
              if (y < 0 || y >= h) want = before.at(x, y);
              else if (kept || borderRow) want = src.at(x, y);
              else {
                const int m = med3(src.at(x, y - 1), src.at(x, y), src.at(x, y + 1));
                // The source value survives if it is close to the median. With threshold 9 and
                // neighbours 10 and 20, a sample of 28 differs from the median 20 by 8 and stays,
                // while 30 differs by 10 and becomes 20. Threshold 0 always gives the median, 300
                // always the source.
                want = ad(m, src.at(x, y)) < thr ? src.at(x, y) : m;
              }
              ASSERT_EQ(dst.at(x, y), want) << "h" << h << " f" << field << " b" << border << " t" << thr;
            }
        }
}

// The motion-adaptive rule written from its definition.
void motionModel(Plane* fr[4], Plane& dst, int w, int h, int thr, int cf, int field, int copy, int still) {
  // C supplies the current rows and P is the frame just before it: frames 1 and 0 if the compare
  // field equals field, otherwise frames 2 and 1.
  Plane& C = cf == field ? *fr[1] : *fr[2];
  Plane& P = cf == field ? *fr[0] : *fr[1];
  for (int y = 0; y < h; ++y) {
    const bool kept = (y & 1) == field;
    for (int x = 0; x < w; ++x) {
      if (kept) {
        // Without the copy flag a kept row is left alone in the destination, so the caller's
        // earlier contents remain.
        if (copy) dst.at(x, y) = C.at(x, y);
        continue;
      }
      // The outer rows lack a neighbour on one side and are taken from C without any motion test.
      // This must come before the reads at y - 1 and y + 1.
      if (y == 0 || y == h - 1) {
        dst.at(x, y) = C.at(x, y);
        continue;
      }
      const int J = P.at(x, y), a = C.at(x, y - 1), b = C.at(x, y + 1);
      bool moving = ad(C.at(x, y), J) >= thr;
      for (int r : {y - 1, y + 1}) {
        const int f0 = fr[0]->at(x, r), f1 = fr[1]->at(x, r), f2 = fr[2]->at(x, r), f3 = fr[3]->at(x, r);
        // Five of the six frame pairs are compared; frames 0 and 3 are not. One difference that
        // reaches the threshold, in the row above or below or at the pixel itself, is enough to
        // count as motion.
        for (int d : {ad(f1, f0), ad(f1, f2), ad(f1, f3), ad(f0, f2), ad(f2, f3)}) moving = moving || d >= thr;
      }
      if (!moving && !still) {
        dst.at(x, y) = uint8_t(J);
        continue;
      }
      // J is kept unless both neighbours lie outside the band on the same side. With J = 100 and a
      // = b = 80, a moving pixel has the band 94..106 and becomes 80, while a still one that is
      // checked has 70..130 and stays 100.
      const int t = moving ? 6 : 30;
      const int lo = std::max(J - t, 0), hi = std::min(J + t, 235);
      dst.at(x, y) = uint8_t(((a < lo && b < lo) || (a > hi && b > hi)) ? avg(a, b) : J);
    }
  }
}

TEST(MotionAdaptive, AgainstDefinition) {
  zt::reseed(6);
  for (int h : {1, 2, 3, 5, 8})
    for (int thr : {0, 8, 255})
      for (int sel = 0; sel < 16; ++sel) {
        // The four bits of sel run through all 16 combinations of the flags.
        const int w = 35, cf = sel & 1, field = (sel >> 1) & 1, copy = (sel >> 2) & 1, still = sel >> 3;
        Plane f0(w, h), f1(w, h), f2(w, h), f3(w, h);
        // Frames close to each other so that both moving and still pixels occur.
        for (Plane* p : {&f1, &f2, &f3})
          for (size_t i = 0; i < p->buf.size(); ++i)
            p->buf[i] = uint8_t(std::clamp<int>(f0.buf[i] + int(zt::randInt(-10, 10)), 0, 255));
        Plane* fr[4] = {&f0, &f1, &f2, &f3};
        // Both planes must start with equal contents, because rows skipped without the copy flag
        // and the margins are compared as well.
        Plane dst(w, h), want = dst;
        motionModel(fr, want, w, h, thr, cf, field, copy, still);
        const FrameQuadArgs q{f0.origin(), f1.origin(), f2.origin(), f3.origin()};
        ASSERT_EQ(zoriDeinterlaceMotionAdaptive_8u_C1(&q, f0.step, dst.origin(), dst.step, w, h, thr, cf, field, copy,
                                                      still),
                  StatusOk);
        ASSERT_EQ(dst.buf, want.buf) << "h" << h << " thr " << thr << " sel " << sel;
      }
}

TEST(MotionAdaptive, HandWorkedBand) {
  // Threshold 0: every pixel moves (t = 6). J = 250, a = b = 240: hi = 235,
  // so the average 240. J = 3, a = b = 0: lo = 0 and 0 < 0 fails: J.
  for (auto [j, a, want] : {std::array<int, 3>{250, 240, 240}, {3, 0, 3}, {100, 80, 80}, {100, 95, 100}}) {
    uint8_t f[4][3];
    // Each frame is one pixel wide and three rows high, with a above and below the middle. Field 0
    // keeps the even rows, so only the middle one is rebuilt.
    for (auto& fr : f) fr[0] = uint8_t(a), fr[1] = 0, fr[2] = uint8_t(a);
    f[0][1] = uint8_t(j);  // P = frame 0 with compare field == field
    uint8_t dst[3] = {9, 9, 9};
    const FrameQuadArgs q{f[0], f[1], f[2], f[3]};
    // With J = 100 the band is 94..106: neighbours of 80 fall below it and replace J, neighbours
    // of 95 do not.
    ASSERT_EQ(zoriDeinterlaceMotionAdaptive_8u_C1(&q, 1, dst, 1, 1, 3, 0, 0, 0, 0, 0), StatusOk);
    EXPECT_EQ(dst[1], want) << j << " " << a;
  }
}

TEST(Deinterlace, OneRowWithTheLargestStepsCopiesThatRow) {
  // The kept rows are copied with doubled steps; a doubled step beyond 32
  // bits must not wrap (a single row never uses it).
  const uint8_t row[4] = {1, 2, 3, 4};
  const FrameQuadArgs q{row, row, row, row};
  for (int32_t step : {INT32_MAX, INT32_MIN}) {
    uint8_t dst[4] = {};
    // Field 0 keeps row 0 and the copy flag is 1, so the row goes through the copying path; with
    // the flag at 0 it would not be written.
    ASSERT_EQ(zoriDeinterlaceMotionAdaptive_8u_C1(&q, step, dst, step, 4, 1, 0, 0, 0, 1, 0), StatusOk);
    EXPECT_EQ(std::memcmp(dst, row, 4), 0);
  }
}

TEST(DeinterlaceChecks, OrderAndNothingWritten) {
  uint8_t src[64] = {}, dst[64];
  const uint8_t* s = src;
  // Distinct values make it visible if a refused call writes or moves anything.
  for (int i = 0; i < 64; ++i) dst[i] = uint8_t(i);
  zt::Snapshot snap;
  snap.add(dst, sizeof dst);
  // Null pointers are combined with a zero size here, and the pointer status must win. The same
  // pattern repeats for the other filters.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceEdgeDetect_8u_C1R(nullptr, 4, nullptr, 4, 0, 0, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceEdgeDetect_8u_C1R(s, 4, nullptr, 4, 0, 0, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceEdgeDetect_8u_C1R(s, 4, dst, 4, 0, 0, 0, 0), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceEdgeDetect_8u_C1R(s, 4, dst, 4, 1, 0, 0, 0), StatusBadSize, snap);
  for (auto fn : {zoriDeinterlaceFilterTriangle_8u_C1R, zoriDeinterlaceFilterTriangle_8u_C2R}) {
    EXPECT_STATUS_NOTHING_WRITTEN(fn(nullptr, 4, nullptr, 4, 0, 0, 0, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(fn(s, 4, nullptr, 4, 0, 0, 0, 0), StatusNullPointer, snap);
    // Height before width.
    EXPECT_STATUS_NOTHING_WRITTEN(fn(s, 4, dst, 4, 4, 2, 0, 0), StatusBadSize, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(fn(s, 4, dst, 4, 0, 3, 0, 0), StatusBadSize, snap);
  }
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceMedianThreshold_8u_C1R(nullptr, 4, nullptr, 4, 0, 0, 0, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceMedianThreshold_8u_C1R(s, 4, nullptr, 4, 0, 0, 0, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceMedianThreshold_8u_C1R(s, 4, dst, 4, 0, 1, 0, 0, 0), StatusBadSize, snap);
  // The median filter refuses a height of 1 but takes 2; edge detection above refuses only an
  // empty size, and the triangle filter needs 3 rows.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceMedianThreshold_8u_C1R(s, 4, dst, 4, 1, 1, 0, 0, 0), StatusBadSize, snap);
  const FrameQuadArgs q{src, src, src, src};
  for (int k = 0; k < 4; ++k) {
    FrameQuadArgs bad = q;
    // bad is a fresh copy in each round, so exactly one frame pointer is null at a time.
    const uint8_t** p[4] = {&bad.pFrame0, &bad.pFrame1, &bad.pFrame2, &bad.pFrame3};
    *p[k] = nullptr;
    EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceMotionAdaptive_8u_C1(&bad, 4, dst, 4, 0, 0, 0, 0, 0, 0, 0), StatusNullPointer, snap);
  }
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceMotionAdaptive_8u_C1(nullptr, 4, nullptr, 4, 0, 0, 0, 0, 0, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceMotionAdaptive_8u_C1(&q, 4, nullptr, 4, 0, 0, 0, 0, 0, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceMotionAdaptive_8u_C1(&q, 4, dst, 4, 0, 0, 0, 0, 0, 0, 0), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceMotionAdaptive_8u_C1(&q, 4, dst, 4, 1, 0, 0, 0, 0, 0, 0), StatusBadSize, snap);
}

}  // namespace

namespace {

// Where no row outside the region is to be read, a plane whose last byte
// touches a protected page catches any over-read of the vector paths.
TEST(DeinterlaceReads, StayInsideTheRegion) {
  zt::reseed(7);
  for (int w = 1; w <= 40; ++w) {
    const int h = 5;
    // The step equals the width, so there is no padding and the last pixel of the last row is the
    // last byte before the page.
    zt::GuardedPlane<uint8_t> src(w, h, w);
    zt::fillRandom(src.data(), size_t(w) * h, 0, 255);
    std::vector<uint8_t> dst(size_t(w) * h);
    // Field 1 with the border flag copies the last row, so row h is not needed. Without the flag
    // the filter would rightly read it and hit the page.
    ASSERT_EQ(zoriDeinterlaceEdgeDetect_8u_C1R(src.data(), w, dst.data(), w, w, h, 1, 1), StatusOk);
    ASSERT_EQ(zoriDeinterlaceFilterTriangle_8u_C1R(src.data(), w, dst.data(), w, w, h, 100, 0), StatusOk);
    ASSERT_EQ(zoriDeinterlaceMedianThreshold_8u_C1R(src.data(), w, dst.data(), w, w, h, 3, 1, 1), StatusOk);
    const FrameQuadArgs q{src.data(), src.data(), src.data(), src.data()};
    ASSERT_EQ(zoriDeinterlaceMotionAdaptive_8u_C1(&q, w, dst.data(), w, w, h, 5, 0, 1, 1, 1), StatusOk);
    // A narrower row has no pixel with neighbours on both sides, so the blend is run from 3 pixels
    // on.
    if (w >= 3) {
      std::vector<uint8_t> buf(1048 + 64);
      int32_t t[2] = {5, 40};
      double v[2] = {0.0, 1.0};
      DeinterlaceBlendState* st = nullptr;
      // The init call has to succeed before the blends, since it supplies the state that both of
      // them use.
      ASSERT_EQ(zoriDeinterlaceBlendInit_8u_C1(3, 3, t, v, &st, buf.data()), StatusOk);
      const FrameTripleArgs fr{src.data(), src.data(), src.data()};
      ASSERT_EQ(zoriDeinterlaceBlend_8u_C1(&fr, w, dst.data(), w, w, h, 0, 0, 1, st), StatusOk);
      // Two channels take two bytes per pixel, so the width is halved. With an even w the rows
      // still end at the page; with an odd w one byte per row is left over.
      if (w / 2 >= 3) {
        ASSERT_EQ(zoriDeinterlaceBlend_8u_C2(src.data(), w, src.data(), w, src.data(), w, dst.data(), w, w / 2, h, 0, 0,
                                             1, st),
                  StatusOk);
      }
    }
  }
}

}  // namespace
