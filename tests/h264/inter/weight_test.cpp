/*
 * Checks the H.264 averaging and weighted-prediction exports sample by sample against a plain
 * 64-bit or saturating 32-bit model of each formula. A typical case fills blocks with random or
 * chosen samples, computes the expected buffer before the call, because several exports work in
 * place, then compares whole buffers so that a write beside the block also shows. The random tests
 * reseed the shared generator first, which makes each one repeatable on its own. Separate tests
 * give one bad argument, or two at once to fix which check wins, and require that nothing was
 * written.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "support/test_support.h"
#include "zorvc.h"

namespace {

int64_t clamp255(int64_t v) { return std::clamp<int64_t>(v, 0, 255); }
// Rounds towards minus infinity without right-shifting a negative number: the magnitude is rounded
// up, shifted and negated again. For v = -1 and s = 1 this is -((1 + 1) >> 1) = -1, where a
// division would give 0.
int64_t floorShift(int64_t v, int s) { return v >= 0 ? v >> s : -((-v + (int64_t(1) << s) - 1) >> s); }

// Used for width and height independently, so a nested pair of loops over it covers 16 block
// sizes, including shapes such as 2x16.
constexpr int kSides[] = {2, 4, 8, 16};

// A block inside a larger buffer, with a positive or negative row step.
struct Plane {
  // Holds the block, the padding bytes of each row and 64 spare bytes. Tests compare this whole
  // vector, so a stray write into the padding or the tail fails the same check as a wrong sample.
  std::vector<uint8_t> buf;
  int step;
  // Needed by origin(), which has to find the last stored row when the step is negative.
  int rows;
  Plane(int width, int height, int pad, bool upwards = false) : step(width + pad), rows(height) {
    // The size is computed while step is still positive, so the sign flip must stay below this
    // line; a negative step converted to size_t would ask for an enormous buffer.
    buf.resize(size_t(step) * height + 64);
    zt::fillRandom(buf.data(), buf.size(), 0, 255);
    if (upwards) step = -step;
  }
  // With a negative step, row 0 is the last stored row and later rows move towards the start of
  // buf. For width 4, pad 2 and 3 rows the step is -6, row 0 starts at byte 12 and row 2 at byte
  // 0.
  uint8_t* origin() { return step > 0 ? buf.data() : buf.data() + size_t(-step) * (rows - 1); }
  // The row product is formed as ptrdiff_t so that it stays signed and works for both directions.
  uint8_t& at(int x, int y) { return origin()[ptrdiff_t(y) * step + x]; }
};

// These averaging exports take any width and height from 2 to 16, odd ones included, so the loops
// run over the full range instead of kSides.
TEST(H264Average, EverySizeEveryLayoutMatchesTheFormula) {
  zt::reseed(11);
  for (int w = 2; w <= 16; ++w)
    for (int h = 2; h <= 16; ++h)
      for (int form = 0; form < 2; ++form) {
        // About one case in four runs bottom-up. The three blocks share the direction because the
        // P2P1R form has a single step for them all.
        const bool up = zt::randInt(0, 3) == 0;
        const int pa = int(zt::randInt(0, 9));
        // P2P1R: one step for all three blocks.
        const int pb = form == 0 ? pa : int(zt::randInt(0, 9)), pd = form == 0 ? pa : 5;
        Plane a(w, h, pa, up), b(w, h, pb, up), d(w, h, pd, up);
        // Plane keeps no pointer into its buffer, as origin() derives it afresh, so a plain copy
        // is independent. Copying d also carries over its random padding, which the call must
        // leave alone.
        Plane want = d;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) want.at(x, y) = uint8_t((a.at(x, y) + b.at(x, y) + 1) >> 1);
        // Passing a.step alone is right for form 0 because pa, pb and pd are equal there. The
        // second form gets three steps that usually differ.
        ZorStatus st = form == 0 ? zoriInterpolateBlock_H264_8u_P2P1R(a.origin(), b.origin(), d.origin(), w, h, a.step)
                                 : zoriInterpolateBlock_H264_8u_P3P1R(a.origin(), b.origin(), d.origin(), w, h,
                                                                      a.step, b.step, d.step);
        ASSERT_EQ(st, StatusOk);
        // The rest of the destination buffer (beside and below the block) is untouched.
        ASSERT_EQ(d.buf, want.buf) << w << "x" << h << " form " << form;
      }
}

TEST(H264Average, ChecksInOrderWriteNothing) {
  uint8_t s[64] = {1}, d[64] = {};
  zt::Snapshot snap;
  snap.add(d, sizeof d);
  // The 1x1 size is wrong too, so this call also fixes the order: the null check comes before the
  // size check.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateBlock_H264_8u_P2P1R(nullptr, s, d, 1, 1, 8), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateBlock_H264_8u_P2P1R(s, nullptr, d, 4, 4, 8), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateBlock_H264_8u_P3P1R(s, s, nullptr, 4, 4, 8, 8, 8), StatusNullPointer,
                                snap);
  // The sizes 1 and 17 sit just outside the accepted range 2..16. The INT32_MIN entries check that
  // the range test copes with the most negative value, whose negation does not fit in int32_t.
  for (auto [w, h] : {std::pair{1, 4}, {17, 4}, {4, 1}, {4, 17}, {-3, 4}, {0, 0}, {INT32_MIN, 4}, {4, INT32_MIN}}) {
    EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateBlock_H264_8u_P2P1R(s, s, d, w, h, 8), StatusBadSize, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateBlock_H264_8u_P3P1R(s, s, d, w, h, 8, 8, 8), StatusBadSize, snap);
  }
  uint8_t a = 1, b = 2, r = 0;
  // Halves round up: (1 + 2 + 1) >> 1 = 2. For 255 and 254 the sum is 510, which must be formed in
  // more than 8 bits to give 255.
  uint8_t a2[4] = {1, 255, 1, 255}, b2[4] = {2, 254, 2, 254}, r2[4] = {};
  EXPECT_EQ(zoriInterpolateBlock_H264_8u_P2P1R(a2, b2, r2, 2, 2, 2), StatusOk);
  EXPECT_EQ(r2[0], 2);
  EXPECT_EQ(r2[1], 255);
  (void)a, (void)b, (void)r;
}

// The H.264 explicit bi-directional formula, in 64 bits.
int64_t explicitBi(int64_t a, int64_t b, int logWD, int64_t w1, int64_t o1, int64_t w2, int64_t o2) {
  // The offsets are averaged apart from the samples and added after the shift, and clipping comes
  // last. With a = b = 100, logWD 5, both weights 32 and no offsets, (6400 + 32) >> 6 = 100. Both
  // shifts must floor, since the weighted sum and the offsets may be negative.
  return clamp255(floorShift(w1 * a + w2 * b + (int64_t(1) << logWD), logWD + 1) + floorShift(o1 + o2 + 1, 1));
}

TEST(H264BiWeight, ExplicitAndImplicitMatchTheFormulaAtEverySize) {
  zt::reseed(12);
  for (int w : kSides)
    for (int h : kSides)
      for (int trial = 0; trial < 12; ++trial) {
        // As the form is trial % 3, trials 0..5 and 6..11 each run every form twice, so each one
        // meets both the narrow and the wide ranges at every size.
        const bool wide = trial >= 6;  // beyond the stream ranges: any 16-bit weight, logWD up to 30
        const int logWD = int(zt::randInt(0, wide ? 30 : 7));
        const int32_t w1 = int32_t(wide ? zt::randInt(-32768, 32767) : zt::randInt(-128, 127));
        const int32_t w2 = int32_t(wide ? zt::randInt(-32768, 32767) : zt::randInt(-128, 127));
        // Offsets stay within -128..127 in the wide trials too; larger ones are covered by
        // SixteenBitPathAtItsBounds.
        const int32_t o1 = int32_t(zt::randInt(-128, 127)), o2 = int32_t(zt::randInt(-128, 127));
        const int form = trial % 3;  // 0 P2P1R, 1 P3P1R, 2 implicit P2P1R
        const int pa = int(zt::randInt(0, 7));
        // Forms 0 and 2 pass one step for both sources, so b must be built with the padding of a.
        // The destination has its own step in all three forms.
        Plane a(w, h, pa), b(w, h, form != 1 ? pa : int(zt::randInt(0, 7))), d(w, h, 3);
        Plane want = d;
        // The implicit form takes neither logWD nor offsets: its rounding is fixed at 32 and its
        // shift at 6. The values drawn for them are simply ignored when form is 2.
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            want.at(x, y) = uint8_t(form == 2 ? clamp255(floorShift(int64_t(w1) * a.at(x, y) + int64_t(w2) * b.at(x, y) + 32, 6))
                                              : explicitBi(a.at(x, y), b.at(x, y), logWD, w1, o1, w2, o2));
        ZorStatus st;
        if (form == 0)
          st = zoriBiDirWeightBlock_H264_8u_P2P1R(a.origin(), b.origin(), d.origin(), a.step, d.step, logWD, w1, o1,
                                                  w2, o2, w, h);
        else if (form == 1)
          st = zoriBiDirWeightBlock_H264_8u_P3P1R(a.origin(), b.origin(), d.origin(), a.step, b.step, d.step, logWD,
                                                  w1, o1, w2, o2, w, h);
        else
          st = zoriBiDirWeightBlockImplicit_H264_8u_P2P1R(a.origin(), b.origin(), d.origin(), a.step, d.step, w1, w2,
                                                          w, h);
        ASSERT_EQ(st, StatusOk);
        ASSERT_EQ(d.buf, want.buf) << w << "x" << h << " form " << form << " logWD " << logWD;
      }
}

// Every pair of sample values meets in some 16x16 block, at the bounds of
// the stream weights and offsets and of logWD, in both explicit forms.
TEST(H264BiWeight, SampleValuesAtTheWeightBounds) {
  zt::reseed(16);
  // Each vector is a permutation of 0..255, which exactly fills a 16x16 block, so each source
  // holds every sample value once in every iteration.
  std::vector<uint8_t> va(256), vb(256);
  for (int i = 0; i < 256; ++i) va[size_t(i)] = vb[size_t(i)] = uint8_t(i);
  const int32_t weights[] = {-128, -127, -64, -1, 0, 1, 64, 126, 127};
  for (int logWD = 0; logWD <= 8; ++logWD)
    for (int32_t w1 : weights)
      for (int32_t w2 : weights)
        for (auto [o1, o2] : {std::pair{-128, -128}, {127, 127}, {0, 0}, {-128, 127}, {127, -128}}) {
          // A new shuffle pairs the values differently for each parameter set. There are 9 * 81 *
          // 5 = 3645 sets of 256 pairs, about 14 times the 65536 possible pairs.
          std::shuffle(va.begin(), va.end(), zt::rng());
          std::shuffle(vb.begin(), vb.end(), zt::rng());
          // The step leaves 3 bytes after each 16-byte row. In the destination they hold 0x5A, so
          // the full comparison notices a row written too wide.
          const int step = 19;
          std::vector<uint8_t> a(size_t(step) * 16), b(a.size()), d(a.size(), 0x5A);
          for (int i = 0; i < 256; ++i) {
            // Maps a running index to row and column: i = 17 is row 1, column 1, at byte 19 + 1 =
            // 20.
            a[size_t(i / 16 * step + i % 16)] = va[size_t(i)];
            b[size_t(i / 16 * step + i % 16)] = vb[size_t(i)];
          }
          std::vector<uint8_t> want = d;
          for (int i = 0; i < 256; ++i)
            want[size_t(i / 16 * step + i % 16)] =
                uint8_t(explicitBi(va[size_t(i)], vb[size_t(i)], logWD, w1, o1, w2, o2));
          for (int form = 0; form < 2; ++form) {
            // Each form starts from an untouched copy of d, so the second cannot pass on output
            // left by the first.
            std::vector<uint8_t> got = d;
            const ZorStatus st =
                form == 0 ? zoriBiDirWeightBlock_H264_8u_P2P1R(a.data(), b.data(), got.data(), step, step, logWD, w1,
                                                               o1, w2, o2, 16, 16)
                          : zoriBiDirWeightBlock_H264_8u_P3P1R(a.data(), b.data(), got.data(), step, step, step,
                                                               logWD, w1, o1, w2, o2, 16, 16);
            ASSERT_EQ(st, StatusOk);
            ASSERT_EQ(got, want) << "logWD " << logWD << " w " << w1 << "," << w2 << " o " << o1 << "," << o2;
          }
        }
}

// The 16-bit path's limits: weight sums at and one beyond the largest and
// smallest 16-bit products, logWD up to 14 and beyond, offsets around
// +-16384, and the shorter test's weight and logWD edges, with the extreme
// sample pairs and every value in some pair.
TEST(H264BiWeight, SixteenBitPathAtItsBounds) {
  zt::reseed(17);
  struct Params {
    int logWD;
    // The one offset o is passed for both sources. Since (2 * o + 1) >> 1 floors to o, the net
    // offset is exactly o, also for negative values.
    int32_t w1, w2, o;
  };
  std::vector<Params> cases;
  // These straddle the point where o + o + 1 leaves the 16-bit range: 16383 gives 32767, which
  // fits, and 16384 gives 32769. On the other side -16384 gives -32767 and -16385 gives -32769.
  const int32_t offsets[] = {-16385, -16384, -1, 0, 16383, 16384};
  for (int logWD : {0, 1, 5, 6, 7, 8, 13, 14, 15}) {
    // For logWD 6 this is 32703 / 255 = 128: 255 * 128 + 64 = 32704 fits in 16 bits, while a sum
    // of 129 gives 32959. For logWD 15 the numerator is -1 and the division truncates to 0.
    const int32_t wmax = (32767 - (1 << logWD)) / 255;  // largest w1 + w2 with 255 (w1 + w2) + 2^logWD <= 32767
    // The pairs built from wmax have sums of wmax or wmax + 1. Among the fixed pairs, sums of -128
    // reach -32640, inside the 16-bit range, and sums of -129 reach -32895, outside it.
    for (int32_t o : offsets)
      for (auto [w1, w2] : {std::pair{127, wmax - 127}, {127, wmax - 126}, {wmax, 0}, {wmax + 1, 0}, {-128, 0},
                            {-128, -1}, {-64, -64}, {-65, 63}, {63, 63}, {64, 63}, {127, -128}, {-1, 1}, {-65, -64}})
        cases.push_back({logWD, w1, w2, o});
  }
  const int step = 21;
  std::vector<uint8_t> a(size_t(step) * 16), b(a.size());
  for (const Params& c : cases) {
    // Pass 0 pairs i with 255 - i, a fixed ramp against its mirror; pass 1 uses independent random
    // samples.
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < 256; ++i) {
        const size_t at = size_t(i / 16 * step + i % 16);
        a[at] = uint8_t(pass ? zt::randInt(0, 255) : i);
        b[at] = uint8_t(pass ? zt::randInt(0, 255) : 255 - i);
      }
      // Runs after the fill in both passes, so the four corner pairs of 0 and 255 are present for
      // every parameter set, whatever the random samples were.
      a[0] = b[0] = 255, a[1] = 255, b[1] = 0, a[2] = 0, b[2] = 255, a[3] = b[3] = 0;
      std::vector<uint8_t> want(a.size(), 0x5A), got = want;
      for (int i = 0; i < 256; ++i) {
        const size_t at = size_t(i / 16 * step + i % 16);
        want[at] = uint8_t(explicitBi(a[at], b[at], c.logWD, c.w1, c.o, c.w2, c.o));
      }
      ASSERT_EQ(zoriBiDirWeightBlock_H264_8u_P2P1R(a.data(), b.data(), got.data(), step, step, c.logWD, c.w1, c.o,
                                                   c.w2, c.o, 16, 16),
                StatusOk);
      ASSERT_EQ(got, want) << "logWD " << c.logWD << " w " << c.w1 << "," << c.w2 << " o " << c.o;
      // A weighted sample depends on its own pair alone, so the top-left corner of the 16x16
      // result is also the right answer for a smaller block. These calls use the three-step form,
      // which gives it the same boundary cases.
      for (int wh : {4, 8}) {  // the sizes of the same kernel through the table
        std::vector<uint8_t> small(a.size(), 0x5A), wantSmall = small;
        for (int y = 0; y < wh; ++y)
          for (int x = 0; x < wh; ++x)
            wantSmall[size_t(y * step + x)] = want[size_t(y * step + x)];
        ASSERT_EQ(zoriBiDirWeightBlock_H264_8u_P3P1R(a.data(), b.data(), small.data(), step, step, step, c.logWD, c.w1,
                                                     c.o, c.w2, c.o, wh, wh),
                  StatusOk);
        ASSERT_EQ(small, wantSmall) << wh << " logWD " << c.logWD << " w " << c.w1 << "," << c.w2 << " o " << c.o;
      }
    }
  }
}

// Weights anywhere in int32 act by their low 16 bits; near the int32 limits
// the 16-bit path's range tests must not overflow.
TEST(H264BiWeight, WeightsAtTheInt32Limits) {
  // Their low 16 bits, read as signed, are -1, -9, 0, 63, 5 and -64. An implementation that used
  // the full values would give quite different sums.
  const int32_t weights[] = {INT32_MAX, INT32_MAX - 8, INT32_MIN, INT32_MIN + 63, 65536 + 5, -65536 - 64};
  uint8_t a[16 * 16], b[16 * 16];
  for (int i = 0; i < 256; ++i) a[i] = uint8_t(i), b[i] = uint8_t(255 - i);
  for (int32_t w1 : weights)
    for (int32_t w2 : {int32_t(3), INT32_MAX - 8})
      for (int logWD : {0, 6}) {
        uint8_t want[256], got[256];
        // The casts to int16_t do the reduction in the model. The offsets 1 and 2 add (1 + 2 + 1)
        // >> 1 = 2 to each sample.
        for (int i = 0; i < 256; ++i) want[i] = uint8_t(explicitBi(a[i], b[i], logWD, int16_t(w1), 1, int16_t(w2), 2));
        ASSERT_EQ(zoriBiDirWeightBlock_H264_8u_P2P1R(a, b, got, 16, 16, logWD, w1, 1, w2, 2, 16, 16), StatusOk);
        // Comparing one sample at a time puts the failing index, and so the source pair (i, 255 -
        // i), into the message.
        for (int i = 0; i < 256; ++i) ASSERT_EQ(got[i], want[i]) << w1 << " " << w2 << " " << logWD << " " << i;
      }
}

TEST(H264BiWeight, KnownAnswers) {
  // A 2x2 block at step 2 fills these arrays exactly, and each source is uniform, so any element
  // of d shows the result.
  uint8_t a[4] = {255, 255, 255, 255}, b[4] = {0, 0, 0, 0}, d[4];
  // -128*255 + 64 >> 7 = -255 -> 0
  ASSERT_EQ(zoriBiDirWeightBlock_H264_8u_P2P1R(a, b, d, 2, 2, 6, -128, 0, 127, 0, 2, 2), StatusOk);
  EXPECT_EQ(d[0], 0);
  // offset (-3 + 0 + 1) >> 1 = -1: 32*255+32*255+32 >> 6 = 255, -1 -> 254
  ASSERT_EQ(zoriBiDirWeightBlock_H264_8u_P2P1R(a, a, d, 2, 2, 5, 32, -3, 32, 0, 2, 2), StatusOk);
  EXPECT_EQ(d[0], 254);
  // implicit 96 / -32: 383 -> 255
  ASSERT_EQ(zoriBiDirWeightBlockImplicit_H264_8u_P2P1R(a, b, d, 2, 2, 96, -32, 2, 2), StatusOk);
  EXPECT_EQ(d[3], 255);
}

TEST(H264BiWeight, ChecksInOrderWriteNothing) {
  uint8_t s[512] = {}, d[512] = {};
  zt::Snapshot snap;
  snap.add(d, sizeof d);
  // The step 2 is below the width 3 and the size 3x3 is not allowed either, so the null pointer
  // must win over both.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlock_H264_8u_P2P1R(s, nullptr, d, 2, 16, 0, 1, 0, 1, 0, 3, 3),
                                StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlock_H264_8u_P2P1R(s, s, d, 2, 16, 0, 1, 0, 1, 0, 3, 4),
                                StatusBadStep, snap);  // steps before sizes
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlock_H264_8u_P2P1R(s, s, d, 16, 2, 0, 1, 0, 1, 0, 4, 4),
                                StatusBadStep, snap);
  // Here both steps are large enough, which leaves the width 3 as the one fault. The call two
  // above has the same size but reports its step.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlock_H264_8u_P2P1R(s, s, d, 16, 16, 0, 1, 0, 1, 0, 3, 4),
                                StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlock_H264_8u_P3P1R(s, s, d, 16, 3, 16, 0, 1, 0, 1, 0, 4, 4),
                                StatusBadStep, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlock_H264_8u_P3P1R(s, s, d, 16, 16, 16, 0, 1, 0, 1, 0, 4, 6),
                                StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlockImplicit_H264_8u_P2P1R(nullptr, s, d, 16, 16, 1, 1, 4, 4),
                                StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlockImplicit_H264_8u_P2P1R(s, s, d, 16, 1, 1, 1, 4, 4),
                                StatusBadStep, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlockImplicit_H264_8u_P2P1R(s, s, d, 16, 16, 1, 1, 4, 32),
                                StatusBadSize, snap);
  // The P3P1R implicit form treats a zero or negative dimension as an empty block and returns
  // StatusOk, whereas the fixed-size forms refuse it. The next call shows that steps smaller than
  // the width do not matter for an empty block.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlockImplicit_H264_8u_P3P1R(s, s, d, 1, 1, 1, 32, 32, 0, 4),
                                StatusOk, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlockImplicit_H264_8u_P3P1R(s, s, d, 1, 1, 1, 32, 32, 4, -1),
                                StatusOk, snap);
  // The null check still applies when the dimensions are positive, and it comes before the step
  // check, as the steps of 1 are too small for width 4.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlockImplicit_H264_8u_P3P1R(s, s, nullptr, 1, 1, 1, 32, 32, 4, 4),
                                StatusNullPointer, snap);
  // A negative step passes the unsigned comparison.
  Plane a(4, 4, 0, true), b(4, 4, 0, true), o(4, 4, 0, true);
  // With no padding the step is -4. Read as unsigned it is 4294967292, far above the width, so
  // bottom-up blocks are accepted.
  EXPECT_EQ(zoriBiDirWeightBlock_H264_8u_P2P1R(a.origin(), b.origin(), o.origin(), a.step, o.step, 0, 1, 0, 1, 0, 4,
                                               4),
            StatusOk);
}

TEST(H264BiWeight, ImplicitAnySizeForm) {
  zt::reseed(13);
  for (int trial = 0; trial < 200; ++trial) {
    // Widths are not limited to kSides here. Going up to 40 mixes whole groups of 16 or 8 samples
    // with leftovers of various lengths.
    const int w = int(zt::randInt(1, 40)), h = int(zt::randInt(1, 6));
    // Weights may be negative or exceed 64, so the sum can fall below 0 or above 255 and both ends
    // of the clipping are exercised.
    const int32_t w1 = int32_t(zt::randInt(-64, 128)), w2 = int32_t(zt::randInt(-64, 128));
    Plane a(w, h, int(zt::randInt(0, 5))), b(w, h, int(zt::randInt(0, 5))), d(w, h, int(zt::randInt(0, 5)));
    Plane want = d;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        want.at(x, y) = uint8_t(clamp255(floorShift(int64_t(w1) * a.at(x, y) + int64_t(w2) * b.at(x, y) + 32, 6)));
    ASSERT_EQ(zoriBiDirWeightBlockImplicit_H264_8u_P3P1R(a.origin(), b.origin(), d.origin(), a.step, b.step, d.step,
                                                         w1, w2, w, h),
              StatusOk);
    ASSERT_EQ(d.buf, want.buf) << w << "x" << h;
  }
  // In place on the first source.
  Plane a(16, 4, 0), b(16, 4, 0);
  // The expected block is taken before the call, because a is a source and the destination at
  // once.
  Plane want = a;
  // Equal weights of 32 reduce to the rounded average: (32a + 32b + 32) >> 6 equals (a + b + 1) >>
  // 1.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) want.at(x, y) = uint8_t((a.at(x, y) + b.at(x, y) + 1) >> 1);
  ASSERT_EQ(zoriBiDirWeightBlockImplicit_H264_8u_P3P1R(a.origin(), b.origin(), a.origin(), a.step, b.step, a.step, 32,
                                                       32, 16, 4),
            StatusOk);
  EXPECT_EQ(a.buf, want.buf);
}

// The block weighted by the formula, sample by sample.
Plane uniWeighted(Plane p, int w, int h, uint32_t logWD, int32_t weight, int32_t offset) {
  // At logWD 0 there is nothing to round, and the special case also avoids a shift by -1.
  const int64_t rnd = logWD ? int64_t(1) << (logWD - 1) : 0;
  // p is a by-value copy, so the caller's plane remains the input for the real call. Each sample
  // is read once, before its own result replaces it, and the padding is carried along unchanged.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.at(x, y) = uint8_t(clamp255(offset + floorShift(int64_t(weight) * p.at(x, y) + rnd, int(logWD))));
  return p;
}

TEST(H264UniWeight, OnePlaneMatchesTheFormula) {
  zt::reseed(14);
  for (int w : kSides)
    for (int h : kSides)
      for (int trial = 0; trial < 8; ++trial) {
        const uint32_t logWD = uint32_t(zt::randInt(0, trial < 4 ? 7 : 31));
        // Weights up to 40000 in magnitude do not fit in 16 bits. The expected value uses the full
        // weight, unlike the bi-directional exports, where the low 16 bits count.
        const int32_t weight = int32_t(trial < 4 ? zt::randInt(-128, 127) : zt::randInt(-40000, 40000));
        const int32_t offset = int32_t(zt::randInt(-128, 127));
        // Bit 0 of trial picks the row direction and bit 1 the export, so the four combinations
        // each occur once in the narrow trials and once in the wide ones.
        Plane p(w, h, int(zt::randInt(0, 5)), trial & 1);
        const Plane want = uniWeighted(p, w, h, logWD, weight, offset);
        ASSERT_EQ((trial & 2 ? zoriUniDirWeightBlock_H264_8u_C1IR : zoriUniDirWeightBlock_H264_8u_C1R)(
                      p.origin(), p.step, logWD, weight, offset, w, h),
                  StatusOk);
        ASSERT_EQ(p.buf, want.buf) << w << "x" << h;
      }
  uint8_t b[4] = {200, 0, 10, 255};
  // Weight -1 with offset 255 inverts the samples: 255 - 200 = 55 and 255 - 0 = 255. The product
  // is negative before the offset is added, so clipping too early would lose it.
  ASSERT_EQ(zoriUniDirWeightBlock_H264_8u_C1R(b, 2, 0, -1, 255, 2, 2), StatusOk);
  EXPECT_EQ(b[0], 55);
  EXPECT_EQ(b[1], 255);
  uint8_t s[64] = {};
  zt::Snapshot snap;
  snap.add(s, sizeof s);
  // Step 1 is also too small for width 4, so the null check is shown to come first.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriUniDirWeightBlock_H264_8u_C1R(nullptr, 1, 0, 1, 0, 4, 4), StatusNullPointer,
                                snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriUniDirWeightBlock_H264_8u_C1R(s, 3, 0, 1, 0, 4, 4), StatusBadStep, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriUniDirWeightBlock_H264_8u_C1IR(s, 4, 0, 1, 0, 4, 3), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriUniDirWeightBlock_H264_8u_C1R(s, 8, 0, 1, 0, 6, 4), StatusBadSize, snap);
}

// Every sample value at the bounds of the stream weights (and just outside
// them), through the 16x16 and the 8-wide rows.
TEST(H264UniWeight, EverySampleValueAtTheWeightBounds) {
  zt::reseed(15);
  std::vector<uint8_t> values(256);
  for (int i = 0; i < 256; ++i) values[size_t(i)] = uint8_t(i);
  for (uint32_t logWD = 0; logWD <= 8; ++logWD)
    for (int32_t weight : {-129, -128, -127, -1, 0, 1, 2, 63, 64, 127, 128})
      for (int32_t offset : {-129, -128, -1, 0, 1, 127, 128}) {
        std::shuffle(values.begin(), values.end(), zt::rng());
        // 16x16 holds all 256 values; two 8x16 blocks hold them too.
        for (int pass = 0; pass < 3; ++pass) {
          // Pass 0 takes all 256 values at once. Passes 1 and 2 take values 0..127 and 128..255 of
          // the shuffled vector by position, and together they cover every sample value in 8-wide
          // rows.
          const int w = pass == 0 ? 16 : 8, h = 16, first = pass == 2 ? 128 : 0;
          const int step = 16 + 3;
          std::vector<uint8_t> buf(size_t(step) * 16, 0x5A), want;
          for (int i = 0; i < w * h; ++i) buf[size_t(i / w * step + i % w)] = values[size_t(first + i)];
          want = buf;
          const int64_t rnd = logWD ? int64_t(1) << (logWD - 1) : 0;
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              // The reference reads the input sample and then receives the expected one, which
              // works because want began as a copy of buf.
              uint8_t& v = want[size_t(y * step + x)];
              v = uint8_t(clamp255(offset + floorShift(int64_t(weight) * v + rnd, int(logWD))));
            }
          ASSERT_EQ(zoriUniDirWeightBlock_H264_8u_C1IR(buf.data(), step, logWD, weight, offset, w, h), StatusOk);
          ASSERT_EQ(buf, want) << w << " logWD " << logWD << " weight " << weight << " offset " << offset;
        }
      }
}

// Every stream weight at every logWD 0..8, offsets at and near the stream
// bounds, every sample value, in 16- and 8-wide blocks at a random step
// (either sign) and misalignment; both exports.
TEST(H264UniWeight, EveryStreamWeightAtEveryLogWD) {
  zt::reseed(16);
  std::vector<uint8_t> values(256);
  for (int i = 0; i < 256; ++i) values[size_t(i)] = uint8_t(i);
  for (uint32_t logWD = 0; logWD <= 8; ++logWD)
    for (int32_t weight = -128; weight <= 127; ++weight)
      for (int32_t offset : {-128, -127, -1, 0, 1, 126, 127, int32_t(zt::randInt(-128, 127))}) {
        // Both shapes hold 256 samples. The height 32 belongs to the buffer only: an 8-wide plane
        // is processed as two 8x16 blocks.
        const int w = zt::randInt(0, 3) == 0 ? 8 : 16, h = w == 8 ? 32 : 16;
        Plane p(w, h, int(zt::randInt(0, 7)), zt::randInt(0, 1) == 1);
        std::shuffle(values.begin(), values.end(), zt::rng());
        for (int i = 0; i < w * h; ++i) p.at(i % w, i / w) = values[size_t(i & 255)];
        const Plane want = uniWeighted(p, w, h, logWD, weight, offset);
        // Odd offsets go through one export and even ones through the other; the test also works
        // for negative offsets, as -1 & 1 is 1. The height passed is 16, not h.
        ASSERT_EQ((offset & 1 ? zoriUniDirWeightBlock_H264_8u_C1IR : zoriUniDirWeightBlock_H264_8u_C1R)(
                      p.origin(), p.step, logWD, weight, offset, w, 16),
                  StatusOk);
        // at() follows the sign of the step, so this address is right for bottom-up planes too.
        // The call must come before the comparison, since want has all 32 rows weighted.
        if (w == 8)  // the second 8x16 half holds the other 128 values
          ASSERT_EQ(zoriUniDirWeightBlock_H264_8u_C1IR(&p.at(0, 16), p.step, logWD, weight, offset, 8, 16), StatusOk);
        ASSERT_EQ(p.buf, want.buf) << w << " logWD " << logWD << " weight " << weight << " offset " << offset;
      }
}

// Interleaved uni-directional weighting, with the saturating steps of its
// 16-bit arithmetic written out.
int32_t sat16(int32_t v) { return std::clamp(v, -32768, 32767); }
// Saturation happens before the shift, which changes results: weight 127, x 255 and logWD 10 give
// 32385 + 512 = 32897, held at 32767, and 32767 >> 10 = 31 instead of 32. With weights of
// -128..127 the lower bound is not reached here, as -128 * 255 = -32640.
uint8_t uniC2Sample(int x, int weight, int offset, int logWD) {
  const int32_t rnd = logWD ? 1 << (logWD - 1) : 0;
  const int32_t s = sat16(weight * x + rnd);
  return uint8_t(clamp255(sat16((s >> logWD) + offset)));
}

TEST(H264ChromaWeight, InterleavedUniAndBiMatchTheirFormulas) {
  zt::reseed(15);
  for (int w : kSides)
    for (int h : kSides)
      for (int trial = 0; trial < 6; ++trial) {
        // The record holds logWD, the two weights (Cb, Cr) and then the two offsets (Cb, Cr).
        // logWD is drawn up to 0xFF so that bits above the low four are often set.
        ChromaWeightArgs wa{int32_t(zt::randInt(0, 0xFF)), int8_t(zt::randInt(-128, 127)),
                            int8_t(zt::randInt(-128, 127)), int8_t(zt::randInt(-128, 127)),
                            int8_t(zt::randInt(-128, 127))};
        // The second record gets its own random logWD, yet the model below uses the one from wa
        // for both sources.
        ChromaWeightArgs wb{int32_t(zt::randInt(0, 0xFF)), int8_t(zt::randInt(-128, 127)),
                            int8_t(zt::randInt(-128, 127)), int8_t(zt::randInt(-128, 127)),
                            int8_t(zt::randInt(-128, 127))};
        // One chroma sample pair takes two bytes, so the planes are 2 * w bytes wide while blk
        // carries the width in pairs.
        Plane a(2 * w, h, int(zt::randInt(0, 5))), b(2 * w, h, int(zt::randInt(0, 5)));
        Plane d(2 * w, h, int(zt::randInt(0, 5)));
        const int logWD = wa.logWD & 15;
        // uni, in place on d
        Plane uniWant = d;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < 2 * w; ++x)
            uniWant.at(x, y) = uniC2Sample(d.at(x, y), x & 1 ? wa.weightCr : wa.weightCb,
                                           x & 1 ? wa.offsetCr : wa.offsetCb, logWD);
        BidirBlockArgs blk{a.origin(), a.step, b.origin(), b.step, d.origin(), d.step, w, h};
        Plane biWant = d;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < 2 * w; ++x) {
            // Even bytes are Cb and odd bytes Cr, each with its own weight and offset from both
            // records.
            const bool cr = x & 1;
            biWant.at(x, y) = uint8_t(explicitBi(a.at(x, y), b.at(x, y), logWD, cr ? wa.weightCr : wa.weightCb,
                                                 cr ? wa.offsetCr : wa.offsetCb, cr ? wb.weightCr : wb.weightCb,
                                                 cr ? wb.offsetCr : wb.offsetCb));
          }
        Plane saved = d;
        ASSERT_EQ(zoriBiDirWeightBlock_H264_8u_C2R(&blk, &wa, &wb), StatusOk);
        ASSERT_EQ(d.buf, biWant.buf) << "bi " << w << "x" << h;
        // The bi-directional call overwrote d, which is the input of the uni-directional one.
        // Restoring the contents, rather than making a new plane, keeps d as the object blk.pDst
        // points into.
        d.buf = saved.buf;
        ASSERT_EQ(zoriUniDirWeightBlock_H264_8u_C2R(&blk, &wa), StatusOk);
        ASSERT_EQ(d.buf, uniWant.buf) << "uni " << w << "x" << h;
      }
}

TEST(H264ChromaWeight, KnownAnswersAndComponentsKeptApart) {
  // logWD 7, weight 127, x 255: (127*255 + 64) >> 7 = 253; logWD 10 saturates to 31.
  uint8_t row[4 * 2] = {255, 0, 255, 0, 255, 0, 255, 0};
  // The uni-directional export weights pDst in place, so it is called with null sources and zero
  // source steps.
  BidirBlockArgs blk{nullptr, 0, nullptr, 0, row, 4, 2, 2};
  // Cr has weight 1 and offset 9. Its samples are 0, so (0 + 64) >> 7 = 0 and the offset alone
  // gives 9, which would differ if the Cb values leaked in.
  ChromaWeightArgs w7{7, 127, 1, 0, 9};
  ASSERT_EQ(zoriUniDirWeightBlock_H264_8u_C2R(&blk, &w7), StatusOk);
  EXPECT_EQ(row[0], 253);
  EXPECT_EQ(row[1], 9);
  uint8_t row2[8] = {255, 0, 255, 0, 255, 0, 255, 0};
  blk.pDst = row2;
  ChromaWeightArgs w10{0x10A, 127, 1, 0, 0};  // only the low 4 bits of logWD count
  ASSERT_EQ(zoriUniDirWeightBlock_H264_8u_C2R(&blk, &w10), StatusOk);
  EXPECT_EQ(row2[0], 31);
  // The second record's logWD has no effect; src2Step 0 repeats the first row.
  uint8_t s1[16], s2[4] = {10, 20, 30, 40}, d1[16], d2[16];
  std::memset(s1, 100, sizeof s1);
  ChromaWeightArgs a{5, 32, 32, 0, 0}, b1{5, 32, 32, 0, 0}, b2{13, 32, 32, 0, 0};
  // With src2Step 0 the four bytes of s2 serve all four rows, so s2 needs no more than one row.
  BidirBlockArgs bb{s1, 4, s2, 0, d1, 4, 2, 4};
  ASSERT_EQ(zoriBiDirWeightBlock_H264_8u_C2R(&bb, &a, &b1), StatusOk);
  bb.pDst = d2;
  ASSERT_EQ(zoriBiDirWeightBlock_H264_8u_C2R(&bb, &a, &b2), StatusOk);
  EXPECT_EQ(std::memcmp(d1, d2, 16), 0);
  // Byte 12 is the first Cb sample of row 3. Weights of 32 at logWD 5 make a rounded average, so
  // it is 55 if that row still reads s2[0] = 10.
  EXPECT_EQ(d1[12], (100 + 10 + 1) >> 1);
  EXPECT_EQ(d1[13], (100 + 20 + 1) >> 1);
}

TEST(H264ChromaWeight, StepsMustCoverTheRowOfPairs) {
  uint8_t buf[16 * 2 * 16] = {};
  zt::Snapshot snap;
  snap.add(buf, sizeof buf);
  ChromaWeightArgs w{0, 1, 1, 0, 0};
  // A row of 8 pairs spans 16 bytes: step 8 would overlap rows.
  BidirBlockArgs blk{buf, 16, buf, 16, buf, 8, 8, 4};
  EXPECT_STATUS_NOTHING_WRITTEN(zoriUniDirWeightBlock_H264_8u_C2R(&blk, &w), StatusBadStep, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlock_H264_8u_C2R(&blk, &w, &w), StatusBadStep, snap);
  blk.dstStep = 16;
  blk.src1Step = 15;
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlock_H264_8u_C2R(&blk, &w, &w), StatusBadStep, snap);
  // A negative step is refused here, in contrast to the explicit P2P1R export, which accepts one.
  blk.src1Step = -16;
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlock_H264_8u_C2R(&blk, &w, &w), StatusBadStep, snap);
  blk.src1Step = 16;
  blk.src2Step = -1000;  // not checked, but height 3 fails first
  blk.height = 3;
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlock_H264_8u_C2R(&blk, &w, &w), StatusBadSize, snap);
  // Each change below repairs the previous fault before adding the next. src2Step stays at -1000,
  // and the later calls still report the size or pointer fault.
  blk.height = 4;
  blk.width = 6;
  EXPECT_STATUS_NOTHING_WRITTEN(zoriUniDirWeightBlock_H264_8u_C2R(&blk, &w), StatusBadSize, snap);
  blk.width = 8;
  blk.pDst = nullptr;
  EXPECT_STATUS_NOTHING_WRITTEN(zoriUniDirWeightBlock_H264_8u_C2R(&blk, &w), StatusNullPointer, snap);
  blk.pDst = buf;
  blk.pSrc2 = nullptr;
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlock_H264_8u_C2R(&blk, &w, &w), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriUniDirWeightBlock_H264_8u_C2R(nullptr, &w), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriBiDirWeightBlock_H264_8u_C2R(&blk, nullptr, &w), StatusNullPointer, snap);
}

TEST(H264WeightedAverage, MatchesTheFormulaAndChecks) {
  zt::reseed(16);
  for (int w : kSides)
    for (int h : kSides)
      for (int trial = 0; trial < 6; ++trial) {
        const int shift = int(zt::randInt(0, trial < 3 ? 8 : 31));
        const int32_t w1 = int32_t(zt::randInt(-128, 127)), w2 = int32_t(zt::randInt(-128, 127));
        const int32_t offset = int32_t(zt::randInt(-128, 127));
        Plane a(w, h, int(zt::randInt(0, 4)));
        Plane b(w, h, 0);
        // The export has one step for both blocks, so b takes over the step and buffer size of a.
        // The refill is needed because resize adds zero bytes and the row layout has changed.
        b.buf.resize(a.buf.size());
        b.step = a.step;
        zt::fillRandom(b.buf.data(), b.buf.size(), 0, 255);
        // b is the second source as well as the destination, so the expected block starts from its
        // input values.
        Plane want = b;
        const int64_t rnd = shift > 0 ? int64_t(1) << (shift - 1) : 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            want.at(x, y) = uint8_t(
                clamp255(offset + floorShift(int64_t(w1) * a.at(x, y) + int64_t(w2) * b.at(x, y) + rnd, shift)));
        ASSERT_EQ(zoriWeightedAverage_H264_8u_C1IR(a.origin(), b.origin(), a.step, w1, w2, shift, offset, w, h),
                  StatusOk);
        ASSERT_EQ(b.buf, want.buf) << w << "x" << h;
      }
  uint8_t s[256] = {}, d[256] = {};
  zt::Snapshot snap;
  snap.add(d, sizeof d);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriWeightedAverage_H264_8u_C1IR(nullptr, d, 8, 1, 1, 1, 0, 8, 8), StatusNullPointer,
                                snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriWeightedAverage_H264_8u_C1IR(s, d, 7, 1, 1, 1, 0, 8, 8), StatusBadStep, snap);
  // Negative steps are refused by this export, even when their magnitude exceeds the width.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriWeightedAverage_H264_8u_C1IR(s, d, -16, 1, 1, 1, 0, 8, 8), StatusBadStep, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriWeightedAverage_H264_8u_C1IR(s, d, 16, 1, 1, 1, 0, 8, 5), StatusBadSize, snap);
}

}  // namespace
