/*
 * Builds sprite-warp setup records from warping points and VOP and sprite rectangles, then checks
 * the stored fields, the warped planes and the global motion vector taken from them. A record must
 * be initialised before a warp or vector call reads it, so the tests fill an Init, run it into a
 * caller buffer and pass that same buffer on. Expected samples come from a plain bilinear model
 * that repeats the sprite's edge, fed with positions worked out independently or from the record's
 * step terms. Rejected calls run against a snapshot of the output, which must stay unchanged. The
 * sprite brightness change is checked on its own, since it needs no record.
 */
#include <cstring>
#include <vector>

#include "legacy/mpeg4/warp_kernels.h"
#include "spec_buffer.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

using zorvc::mpeg4::WarpSpec_MPEG4;
using Buffer = mt::SpecBuffer<WarpSpec_MPEG4, 384>;

// Arguments that init accepts as they stand: one undisplaced point, type 2 (GMC), finest accuracy,
// no rounding. Each test changes just the fields it is about, so a refusal or a changed result can
// be traced to them. Displacements are in half samples.
struct Init {
  int32_t du[4] = {0, 0, 0, 0}, dv[4] = {0, 0, 0, 0};
  int32_t points = 1, type = 2, accuracy = 3, rounding = 0, qpel = 0, fcode = 1;
  WarpRect sprite{0, 0, 64, 48}, vop{0, 0, 48, 32};
  // Takes the displacement arrays separately so that a test can pass null for them while the other
  // arguments stay valid. The rectangles are always the members here, so a null rectangle needs a
  // direct call to the init function.
  ZorStatus run(void* buf, const int32_t* pdu, const int32_t* pdv) const {
    return zoriWarpInit_MPEG4(buf, pdu, pdv, points, type, accuracy, rounding, qpel, fcode, &sprite, &vop);
  }
  ZorStatus run(void* buf) const { return run(buf, du, dv); }
};

// Sprite sample as the weighted sum of the four clamped neighbours.
int bilinear(const std::vector<uint8_t>& p, int step, const WarpRect& r, int u, int v, int R) {
  // Plane index 0 is the sprite's top-left sample, so u and v must already be relative to the
  // sprite and r.x and r.y play no part. Each neighbour is clamped by itself: at the last column
  // both horizontal neighbours become that column, and the fraction no longer matters.
  auto at = [&](int i, int j) {
    i = i < 0 ? 0 : i > r.width - 1 ? r.width - 1 : i;
    j = j < 0 ? 0 : j > r.height - 1 ? r.height - 1 : j;
    return p[size_t(j) * step + size_t(i)];
  };
  // Positions are in sixteenths. The shift rounds down and the mask stays in 0..15 for negative
  // positions too: u = -1 gives ix = -1 and fx = 15, which is one sixteenth left of sample 0.
  const int ix = u >> 4, iy = v >> 4, fx = u & 15, fy = v & 15;
  // The four weights sum to 16 * 16 = 256, hence the shift by 8. R decides ties: 128 rounds a half
  // up, a smaller addend rounds it down.
  return ((16 - fx) * (16 - fy) * at(ix, iy) + fx * (16 - fy) * at(ix + 1, iy) + (16 - fx) * fy * at(ix, iy + 1) +
          fx * fy * at(ix + 1, iy + 1) + R) >>
         8;
}

TEST(Warp, SizeAndPlacement) {
  int32_t n = 0;
  EXPECT_EQ(zoriWarpGetSize_MPEG4(&n), StatusOk);
  EXPECT_EQ(n, 384);
  EXPECT_EQ(zoriWarpGetSize_MPEG4(nullptr), StatusNullPointer);
  // Whatever the caller's alignment, the record inside the buffer must start on a 16-byte boundary
  // and still end within the queried 384 bytes, so the queried size has to include the slack for
  // moving it.
  for (size_t mis : zt::kMisalignments) {
    Buffer b(mis);
    Init in;
    in.points = 3;
    ASSERT_EQ(in.run(b.p), StatusOk);
    const uint8_t* rec = reinterpret_cast<uint8_t*>(&b.rec());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(rec) % 16, 0u);
    EXPECT_LE(rec + sizeof(WarpSpec_MPEG4), b.p + 384);
    int32_t tag;
    // Reading the tag by byte offset 328 rather than through the field fixes its place in the
    // record; a field added or moved ahead of it would fail here.
    std::memcpy(&tag, rec + 82 * 4, 4);
    EXPECT_EQ(tag, 0x434D4151);
  }
}

// Several rows carry more than one bad argument, and the expected status shows which check comes
// first. Five points with accuracy 9, fcode 0 and an empty sprite report the range error, so
// ranges are tested before sizes; an empty sprite with a missing array reports the size, so sizes
// come before the arrays.
TEST(Warp, InitRefusesInOrderNothingWritten) {
  struct Case {
    int points, type, accuracy, fcode, sw, sh, vw, vh;
    bool nullBuf, nullRect, nullDu;
    ZorStatus want;
  };
  // Four points are refused here because the type is 2; the perspective tests below use four
  // points with type 1 and succeed. Accuracy must lie in 0..3 and fcode in 1..7, and the rows step
  // just past both ends of each range.
  const Case cases[] = {
      {1, 2, 3, 1, 64, 48, 48, 32, true, false, false, StatusNullPointer},
      {5, 2, 9, 0, 0, 48, 48, 32, false, false, false, StatusOutOfRange},
      {-1, 2, 3, 1, 64, 48, 48, 32, false, false, false, StatusOutOfRange},
      {4, 2, 3, 1, 64, 48, 48, 32, false, false, false, StatusOutOfRange},
      {1, 2, 4, 1, 0, 48, 48, 32, false, false, false, StatusOutOfRange},
      {1, 2, -1, 1, 64, 48, 48, 32, false, false, false, StatusOutOfRange},
      {1, 2, 3, 0, 0, 48, 48, 32, false, false, false, StatusOutOfRange},
      {1, 2, 3, 8, 64, 48, 48, 32, false, false, false, StatusOutOfRange},
      {1, 2, 3, 1, 0, 48, 48, 32, false, false, true, StatusBadSize},
      {1, 2, 3, 1, 64, 0, 48, 32, false, false, false, StatusBadSize},
      {1, 2, 3, 1, 64, 48, 0, 32, false, false, false, StatusBadSize},
      {1, 2, 3, 1, 64, 48, 48, -3, false, false, false, StatusBadSize},
      {1, 2, 3, 1, 64, 48, 48, 32, false, true, false, StatusNullPointer},
      {2, 2, 3, 1, 64, 48, 48, 32, false, false, true, StatusNullPointer},
  };
  for (const Case& c : cases) {
    Buffer b(8);
    Init in;
    in.points = c.points, in.type = c.type, in.accuracy = c.accuracy, in.fcode = c.fcode;
    in.sprite.width = c.sw, in.sprite.height = c.sh, in.vop.width = c.vw, in.vop.height = c.vh;
    zt::Snapshot snap;
    // The snapshot covers the whole allocation, including the padding around the aligned start, so
    // a stray write before or after the record is noticed as well.
    snap.add(b.raw.data(), b.raw.size());
    void* buf = c.nullBuf ? nullptr : b.p;
    ZorStatus st;
    // A null rectangle has to go through the direct call. In the other branch the nullDu flag
    // withholds the dv array while du stays valid, so one missing array is enough for a refusal
    // when points are given.
    if (c.nullRect)
      st = zoriWarpInit_MPEG4(buf, in.du, in.dv, in.points, in.type, in.accuracy, 0, 0, in.fcode, nullptr, &in.vop);
    else
      st = in.run(buf, in.du, c.nullDu ? nullptr : in.dv);
    EXPECT_EQ(st, c.want) << c.points << " " << c.accuracy << " " << c.fcode;
    EXPECT_EQ(snap.changes(), std::string());
  }
  // Without points the arrays are not needed.
  Buffer b;
  Init in;
  in.points = 0;
  EXPECT_EQ(in.run(b.p, nullptr, nullptr), StatusOk);
  EXPECT_EQ(b.rec().kindTag, 0x434D4151);
}

TEST(Warp, InitFields) {
  Buffer b;
  Init in;
  // Widths to their powers of two.
  in.points = 2;
  // The width is rounded up to a power of two, and an exact power stays as it is: 64 gives 64,
  // while 65 gives 128. Width 1 is the lower end, with logarithm 0.
  for (auto [w, wp, lg] : {std::tuple{48, 64, 6}, std::tuple{64, 64, 6}, std::tuple{1, 1, 0}, std::tuple{65, 128, 7}}) {
    in.vop.width = w;
    ASSERT_EQ(in.run(b.p), StatusOk);
    EXPECT_EQ(b.rec().widthPow2, wp);
    EXPECT_EQ(b.rec().widthLog2, lg);
  }
  // Rounding addend: GMC with rounding at accuracies 3 and 0, static sprite.
  in.points = 1, in.rounding = 1;
  // With GMC rounding the addend drops by one unit of the accuracy grid: 128 - (1 << (3 - 3)) =
  // 127 and 128 - (1 << (3 - 0)) = 120. A static sprite ignores the rounding argument, so its
  // addend stays 128 and its stored flag 0.
  for (auto [type, acc, R] : {std::tuple{2, 3, 127}, std::tuple{2, 0, 120}, std::tuple{1, 0, 128}, std::tuple{1, 3, 128}}) {
    in.type = type, in.accuracy = acc;
    ASSERT_EQ(in.run(b.p), StatusOk);
    EXPECT_EQ(b.rec().roundingAddend, R);
    EXPECT_EQ(b.rec().roundingFlag, type == 1 ? 0 : 1);
  }
  // Chroma translation at accuracy 0 (units of eighths): 5 -> 3 either way,
  // 7 -> 4 for a static sprite and 3 for GMC.
  in.accuracy = 0;
  // Offsets are stored in sixteenths of a chroma sample and, at accuracy 0, are multiples of 8. A
  // displacement of 5 half luma samples is 20 sixteenths in chroma, midway between 16 and 24, and
  // goes to 24. For 7 it is 28, midway between 24 and 32, and there the two types part.
  for (auto [d, type, q] : {std::tuple{5, 1, 3}, std::tuple{5, 2, 3}, std::tuple{7, 1, 4}, std::tuple{7, 2, 3}}) {
    in.du[0] = d, in.dv[0] = d, in.type = type;
    ASSERT_EQ(in.run(b.p), StatusOk);
    EXPECT_EQ(b.rec().chromaOffset[0], q * 8);
    EXPECT_EQ(b.rec().chromaOffset[1], q * 8);
  }
  // The vector range follows from fcode as -(16 << fcode) to (16 << fcode) - 1, which is -32..31
  // for fcode 1.
  EXPECT_EQ(b.rec().mvMin, -32);
  EXPECT_EQ(b.rec().mvMax, 31);
  // Sprite (-3, 5, 7, 10): chroma rectangle (-1, 2, 4, 5).
  in.sprite = {-3, 5, 7, 10};
  ASSERT_EQ(in.run(b.p), StatusOk);
  // The halved origin drops its fraction towards zero, so -3 gives -1 where a right shift would
  // give -2. The sizes round up instead, so 7 luma columns keep 4 chroma columns.
  EXPECT_EQ(b.rec().chromaSpriteRect.x, -1);
  EXPECT_EQ(b.rec().chromaSpriteRect.y, 2);
  EXPECT_EQ(b.rec().chromaSpriteRect.width, 4);
  EXPECT_EQ(b.rec().chromaSpriteRect.height, 5);

  // Two points on a 48x32 VOP at (0, 0), du = {2, 4}, dv = {0, 2}:
  // I0 = 16, I1 = 768 + 48, J1 = 16; I1'' = 1024 + (2816 // 48 = 59),
  // J1'' = 1024 // 48 = 21.
  in = Init{};
  in.points = 2, in.du[0] = 2, in.du[1] = 4, in.dv[1] = 2;
  ASSERT_EQ(in.run(b.p), StatusOk);
  const WarpSpec_MPEG4& s = b.rec();
  EXPECT_EQ(s.virtualPoint1[0], 1083);
  EXPECT_EQ(s.virtualPoint1[1], 21);
  // The x steps are the virtual point minus point 0: 1083 - 16 = 1067 and 21 - 0 = 21. Two points
  // can only describe a zoom, rotation and shift, so the y steps are the same pair turned by a
  // quarter: (-21, 1067).
  EXPECT_EQ(s.stepXU, 1067);
  EXPECT_EQ(s.stepXV, 21);
  EXPECT_EQ(s.stepYU, -21);
  EXPECT_EQ(s.stepYV, 1067);
  // The shift is the width's logarithm plus 3 minus the accuracy, here 6 + 3 - 3 = 6, and the half
  // step is 1 << (6 - 1) = 32.
  EXPECT_EQ(s.shift, 6);
  EXPECT_EQ(s.halfStep, 32);
  EXPECT_EQ(s.denominator, 64);
  EXPECT_EQ(s.offsetSum, 30720);
  // Lane k starts k steps into the row, and a group step advances by four samples at once. Both
  // must agree with the single steps, or samples within a group would drift from the direct
  // formula.
  EXPECT_EQ(s.laneOffsetU[3], 3 * 1067);
  EXPECT_EQ(s.groupStepV[2], 4 * 21);
  // Negative numerator rounds away from zero: -4352 // 48 = -91.
  in.du[1] = -10;
  ASSERT_EQ(in.run(b.p), StatusOk);
  EXPECT_EQ(b.rec().virtualPoint1[0], 1024 - 91);
  // One sample wide at accuracy 3: no shift, no rounding term.
  in.vop.width = 1;
  // The width's logarithm is 0 and accuracy 3 adds nothing, so the shift is 0. A half step of 1 <<
  // (shift - 1) would then shift by a negative count, which is why zero is a case of its own.
  ASSERT_EQ(in.run(b.p), StatusOk);
  EXPECT_EQ(b.rec().shift, 0);
  EXPECT_EQ(b.rec().halfStep, 0);
}

// The step of 80 is wider than the 64-sample sprite, and the columns beyond hold random data too.
// A warp that reads past the sprite's edge, or takes the width for the step, therefore tends to
// give visibly different samples. Building this draws from the random generator, so a test that
// wants repeatable planes reseeds first.
struct Planes {
  static constexpr int kStep = 80;
  std::vector<uint8_t> y = zt::randomVector<uint8_t>(size_t(kStep) * 64, 0, 255);
  std::vector<uint8_t> cb = zt::randomVector<uint8_t>(size_t(kStep) * 32, 0, 255);
  std::vector<uint8_t> cr = zt::randomVector<uint8_t>(size_t(kStep) * 32, 0, 255);
};

std::vector<uint8_t> warpLuma(const Planes& p, const void* spec, WarpRect r) {
  // Rows are packed, with the step equal to the block width, and one guard byte follows the last
  // row. It must still be 0x5A after the call, which catches a write past the end of the block.
  std::vector<uint8_t> out(size_t(r.width) * r.height + 1, 0x5A);
  EXPECT_EQ(zoriWarpLuma_MPEG4_8u_C1R(p.y.data(), Planes::kStep, out.data(), r.width, &r, spec), StatusOk);
  EXPECT_EQ(out.back(), 0x5A);
  return out;
}
std::vector<uint8_t> warpChroma(const Planes& p, const void* spec, WarpRect r) {
  std::vector<uint8_t> cb(size_t(r.width) * r.height), cr(cb.size());
  EXPECT_EQ(zoriWarpChroma_MPEG4_8u_P2R(p.cb.data(), Planes::kStep, p.cr.data(), Planes::kStep, cb.data(), r.width,
                                        cr.data(), r.width, &r, spec),
            StatusOk);
  // The result is the whole Cb block followed by the whole Cr block, so a caller finds a Cr sample
  // at width * height plus its Cb index.
  cb.insert(cb.end(), cr.begin(), cr.end());
  return cb;
}

TEST(Warp, NoPointsAndTranslation) {
  zt::reseed(31);
  Planes p;
  Buffer b;
  Init in;
  in.sprite = {0, 0, 64, 48};
  in.points = 0;
  ASSERT_EQ(in.run(b.p), StatusOk);
  // One sample left of the sprite: the first column repeats column 0.
  std::vector<uint8_t> o = warpLuma(p, b.p, {-1, 3, 16, 16});
  // Column -1 lies outside the sprite and repeats column 0. From the second output column on, the
  // source is one column to the left of the output index.
  for (int j = 0; j < 16; ++j) {
    EXPECT_EQ(o[size_t(j) * 16], p.y[size_t(j + 3) * Planes::kStep]);
    for (int i = 1; i < 16; ++i) EXPECT_EQ(o[size_t(j) * 16 + i], p.y[size_t(j + 3) * Planes::kStep + i - 1]);
  }
  // One point, du 1: average of (x, y) and (x + 1, y), rounding up for a
  // static sprite, down for GMC with rounding.
  in.points = 1, in.du[0] = 1;
  // At half a sample the weights are 128 and 128. Samples 10 and 11 give 2688; adding 128 and
  // shifting by 8 gives 11, while the GMC addend 127 gives 2815 >> 8 = 10. The 5x3 rectangle
  // covers a size that is not a whole 8 or 16 block.
  for (auto [type, r] : {std::pair{1, 0}, std::pair{2, 1}}) {
    in.type = type, in.rounding = 1;
    ASSERT_EQ(in.run(b.p), StatusOk);
    for (WarpRect rect : {WarpRect{16, 16, 16, 16}, WarpRect{4, 8, 5, 3}}) {
      o = warpLuma(p, b.p, rect);
      for (int j = 0; j < rect.height; ++j)
        for (int i = 0; i < rect.width; ++i) {
          const uint8_t* s = &p.y[size_t(rect.y + j) * Planes::kStep + size_t(rect.x + i)];
          ASSERT_EQ(o[size_t(j) * rect.width + i], (s[0] + s[1] + 1 - r) >> 1);
        }
    }
  }
}

// Pure translations given as one, two, three or four points agree, for
// blocks inside and across the sprite's edges.
TEST(Warp, TranslationAsAnyPointCount) {
  zt::reseed(32);
  Planes p;
  for (int trial = 0; trial < 40; ++trial) {
    Init in;
    // Type 1 is needed because the same settings are later run with four points, which type 2 does
    // not accept.
    in.type = 1;
    in.accuracy = 3;
    in.vop = {int32_t(2 * zt::randInt(-4, 4)), int32_t(2 * zt::randInt(-4, 4)), 48, 32};  // even: chroma origin exact
    in.sprite = {int32_t(zt::randInt(-4, 4)), int32_t(zt::randInt(-4, 4)), 64, 48};
    // Only point 0 is displaced. The later points are given relative to it, so their zeros mean
    // that they move along with it and the warp remains a pure shift for any count.
    in.du[0] = int32_t(zt::randInt(-20, 20)), in.dv[0] = int32_t(zt::randInt(-20, 20));
    const WarpRect rl{int32_t(zt::randInt(-8, 56)), int32_t(zt::randInt(-8, 40)), 16, 16};
    const WarpRect rc{int32_t(zt::randInt(-4, 28)), int32_t(zt::randInt(-4, 20)), 8, 8};
    std::vector<uint8_t> luma[4], chroma[4];
    for (int n = 1; n <= 4; ++n) {
      Buffer b;
      in.points = n;
      ASSERT_EQ(in.run(b.p), StatusOk);
      luma[n - 1] = warpLuma(p, b.p, rl);
      chroma[n - 1] = warpChroma(p, b.p, rc);
    }
    for (int n = 2; n <= 4; ++n) {
      EXPECT_EQ(luma[n - 1], luma[0]) << n << " points, trial " << trial;
      EXPECT_EQ(chroma[n - 1], chroma[0]) << n << " points, trial " << trial;
    }
  }
}

// Affine warps against the direct position formula and the four-neighbour
// weighting, every accuracy, both roundings.
TEST(Warp, AffineMatchesDirectFormula) {
  zt::reseed(33);
  Planes p;
  for (int trial = 0; trial < 60; ++trial) {
    Init in;
    in.points = int32_t(zt::randInt(2, 3));
    in.accuracy = int32_t(trial % 4);
    in.rounding = int32_t(zt::randInt(0, 1));
    in.vop = {int32_t(zt::randInt(-3, 3)), int32_t(zt::randInt(-3, 3)), int32_t(zt::randInt(20, 64)),
              int32_t(zt::randInt(10, 48))};
    in.sprite = {int32_t(zt::randInt(-6, 6)), int32_t(zt::randInt(-6, 6)), 64, 48};
    for (int k = 0; k < 3; ++k) in.du[k] = int32_t(zt::randInt(-24, 24)), in.dv[k] = int32_t(zt::randInt(-24, 24));
    Buffer b;
    ASSERT_EQ(in.run(b.p), StatusOk);
    const WarpSpec_MPEG4& s = b.rec();
    // Positions carry m fraction bits below a sixteenth, and m is the logarithm of the widened VOP
    // width. With width 64 at accuracy 0 the shift is 9, so m = 9 - 3 + 0 = 6, and the half step
    // 256 is 4 sixteenths, half of the 8-sixteenth grid unit.
    const int a = in.accuracy, m = s.shift - 3 + a, R = s.roundingAddend;
    const int64_t I0 = s.point0[0], J0 = s.point0[1];
    const WarpRect rl{int32_t(zt::randInt(-8, 60)), int32_t(zt::randInt(-8, 44)), int32_t(zt::randInt(1, 16)),
                      int32_t(zt::randInt(1, 16))};
    const std::vector<uint8_t> o = warpLuma(p, b.p, rl);
    // Clears the position bits finer than the accuracy: at accuracy 0 the low three bits go,
    // leaving multiples of 8 (half samples), and at accuracy 3 nothing is cleared.
    const int64_t grid = ~int64_t((1 << (3 - a)) - 1);
    for (int j = 0; j < rl.height; ++j)
      for (int i = 0; i < rl.width; ++i) {
        const int64_t x = rl.x + i, y = rl.y + j;
        // Steps count from the VOP origin, while the sprite origin is subtracted so that the
        // result is relative to the sprite's first sample. That subtraction is a multiple of 16,
        // so it does not disturb the later rounding to the grid. 64-bit terms keep the scaled
        // products from overflowing.
        const int64_t U = (I0 - 16 * in.sprite.x) * (int64_t(1) << m) + s.stepXU * (x - in.vop.x) +
                          s.stepYU * (y - in.vop.y) + s.halfStep;
        const int64_t V = (J0 - 16 * in.sprite.y) * (int64_t(1) << m) + s.stepXV * (x - in.vop.x) +
                          s.stepYV * (y - in.vop.y) + s.halfStep;
        ASSERT_EQ(o[size_t(j) * rl.width + i],
                  bilinear(p.y, Planes::kStep, in.sprite, int((U >> m) & grid), int((V >> m) & grid), R))
            << trial << " " << i << "," << j;
      }
    const WarpRect cs = s.chromaSpriteRect;
    const WarpRect rc{int32_t(zt::randInt(-4, 30)), int32_t(zt::randInt(-4, 22)), int32_t(zt::randInt(1, 8)),
                      int32_t(zt::randInt(1, 8))};
    const std::vector<uint8_t> c = warpChroma(p, b.p, rc);
    for (int j = 0; j < rc.height; ++j)
      for (int i = 0; i < rc.width; ++i) {
        // A chroma sample's centre lies at luma 2 * xc + 0.5. Xc is twice its distance from the
        // VOP origin, which keeps the half as a whole number.
        const int64_t Xc = 4 * (rc.x + i) - 2 * in.vop.x + 1, Yc = 4 * (rc.y + j) - 2 * in.vop.y + 1;
        // For a luma position L in sixteenths, the chroma position is (L - 8) / 2. The sum holds
        // four times that, 2 * L - 16, so the shift grows from m to m + 2 and the half step is
        // taken four times. L = 8, midway between luma samples 0 and 1, gives chroma position 0.
        const int64_t U = Xc * s.stepXU + Yc * s.stepYU + (2 * I0 - 16) * (int64_t(1) << m) + 4 * s.halfStep -
                          16 * cs.x * (int64_t(1) << (m + 2));
        const int64_t V = Xc * s.stepXV + Yc * s.stepYV + (2 * J0 - 16) * (int64_t(1) << m) + 4 * s.halfStep -
                          16 * cs.y * (int64_t(1) << (m + 2));
        const int u = int((U >> (m + 2)) & grid), v = int((V >> (m + 2)) & grid);
        ASSERT_EQ(c[size_t(j) * rc.width + i], bilinear(p.cb, Planes::kStep, cs, u, v, R)) << trial;
        ASSERT_EQ(c[size_t(rc.width * rc.height) + size_t(j) * rc.width + i], bilinear(p.cr, Planes::kStep, cs, u, v, R));
      }
  }
}

// A perspective warp takes the VOP's four corners to the four displaced
// warping points.
TEST(Warp, PerspectiveMapsCornersToPoints) {
  zt::reseed(35);
  Planes p;
  for (int trial = 0; trial < 40; ++trial) {
    Init in;
    in.points = 4, in.type = 1, in.accuracy = int32_t(trial % 4);
    in.vop = {int32_t(zt::randInt(0, 8)), int32_t(zt::randInt(0, 8)), int32_t(zt::randInt(16, 48)),
              int32_t(zt::randInt(16, 32))};
    in.sprite = {int32_t(zt::randInt(-4, 4)), int32_t(zt::randInt(-4, 4)), 64, 48};
    for (int k = 0; k < 4; ++k) in.du[k] = int32_t(zt::randInt(-6, 6)), in.dv[k] = int32_t(zt::randInt(-6, 6));
    Buffer b;
    ASSERT_EQ(in.run(b.p), StatusOk);
    const int X0 = in.vop.x, Y0 = in.vop.y, W = in.vop.width, H = in.vop.height;
    // Corner k in half samples: 2 * corner + du[0] + the point's own terms.
    const int cx[4] = {2 * X0 + in.du[0], 2 * (X0 + W) + in.du[0] + in.du[1], 2 * X0 + in.du[0] + in.du[2],
                       2 * (X0 + W) + in.du[0] + in.du[1] + in.du[2] + in.du[3]};
    const int cy[4] = {2 * Y0 + in.dv[0], 2 * Y0 + in.dv[0] + in.dv[1], 2 * (Y0 + H) + in.dv[0] + in.dv[2],
                       2 * (Y0 + H) + in.dv[0] + in.dv[1] + in.dv[2] + in.dv[3]};
    // The right and bottom corners are at X0 + W and Y0 + H, one past the last VOP sample, because
    // those are the places where the warping points are defined.
    const int px[4] = {X0, X0 + W, X0, X0 + W}, py[4] = {Y0, Y0, Y0 + H, Y0 + H};
    for (int k = 0; k < 4; ++k) {
      const std::vector<uint8_t> o = warpLuma(p, b.p, {px[k], py[k], 1, 1});
      // Corners are in half samples, so a factor of 8 turns them into sixteenths. Multiples of 8
      // lie on the grid of every accuracy, so the expected position needs no rounding.
      EXPECT_EQ(o[0], bilinear(p.y, Planes::kStep, in.sprite, 8 * cx[k] - 16 * in.sprite.x,
                               8 * cy[k] - 16 * in.sprite.y, 128))
          << trial << " corner " << k;
    }
  }
}

// Extreme displacements and rectangles: defined arithmetic and reads that
// stay inside the sprite (run under the sanitizers).
TEST(Warp, ExtremeInputsStayInsideTheSprite) {
  zt::reseed(36);
  const int32_t big[] = {INT32_MIN, INT32_MIN + 1, -(1 << 30), -1, 0, 1, 1 << 30, INT32_MAX};
  // The plane is exactly the 8x8 sprite with no padding, so a read outside it leaves the
  // allocation and the sanitizers can report it.
  std::vector<uint8_t> sprite = zt::randomVector<uint8_t>(8 * 8, 0, 255);
  uint8_t out[4 * 4], cb[4 * 4], cr[4 * 4];
  for (int trial = 0; trial < 400; ++trial) {
    Init in;
    // Four points force type 1, as init refuses them with type 2; every trial must reach the warp
    // calls.
    in.points = int32_t(trial % 5), in.type = in.points == 4 ? 1 : int32_t(zt::randInt(1, 2));
    in.accuracy = int32_t(zt::randInt(0, 3)), in.rounding = 1, in.qpel = int32_t(zt::randInt(0, 1));
    in.fcode = int32_t(zt::randInt(1, 7));
    // Half of the picks are extremes and half small values, so huge and ordinary terms meet in the
    // same sum and intermediate results can cancel or pile up.
    auto pick = [&] { return zt::randInt(0, 1) ? big[zt::randInt(0, 7)] : int32_t(zt::randInt(-40, 40)); };
    for (int k = 0; k < 4; ++k) in.du[k] = pick(), in.dv[k] = pick();
    in.sprite = {pick(), pick(), 8, 8};
    in.vop = {pick(), pick(), zt::randInt(0, 1) ? INT32_MAX : int32_t(zt::randInt(1, 64)),
              zt::randInt(0, 1) ? INT32_MAX : int32_t(zt::randInt(1, 64))};
    Buffer b;
    ASSERT_EQ(in.run(b.p), StatusOk);
    const WarpRect r{pick(), pick(), 4, 4};
    EXPECT_EQ(zoriWarpLuma_MPEG4_8u_C1R(sprite.data(), 8, out, 4, &r, b.p), StatusOk);
    EXPECT_EQ(zoriWarpChroma_MPEG4_8u_P2R(sprite.data(), 8, sprite.data(), 8, cb, 4, cr, 4, &r, b.p), StatusOk);
    MotionVector16s mv;
    EXPECT_EQ(zoriCalcGlobalMV_MPEG4(pick(), pick(), &mv, b.p), StatusOk);
    // However far the warp moves the block, the vector must be clamped to the fcode range before
    // it is narrowed to 16 bits.
    EXPECT_GE(mv.x, -(16 << in.fcode));
    EXPECT_LE(mv.x, (16 << in.fcode) - 1);
  }
}

// The block-copy shortcuts give what the sample-by-sample path gives.
TEST(Warp, BlockCopiesMatchGeneralPath) {
  zt::reseed(34);
  Planes p;
  for (int trial = 0; trial < 200; ++trial) {
    Init in;
    // With at most one point the warp is a pure translation. Small displacements and all
    // accuracies give both whole-sample and fractional positions.
    in.points = int32_t(zt::randInt(0, 1));
    in.type = int32_t(zt::randInt(1, 2));
    in.rounding = 1;
    in.accuracy = int32_t(zt::randInt(0, 3));
    in.du[0] = int32_t(zt::randInt(-9, 9)), in.dv[0] = int32_t(zt::randInt(-9, 9));
    in.vop = {int32_t(zt::randInt(-2, 2)), int32_t(zt::randInt(-2, 2)), 48, 32};
    Buffer b;
    ASSERT_EQ(in.run(b.p), StatusOk);
    const bool chroma = trial & 1;
    const int n = chroma ? 8 : 16;
    // Blocks start up to two samples before the sprite and can run past its far edges. Every fifth
    // trial is 5 wide instead of 8 or 16, so an irregular width is compared too.
    const WarpRect r{int32_t(zt::randInt(-2, 50)), int32_t(zt::randInt(-2, 34)), trial % 5 ? n : 5, n};
    const std::vector<uint8_t>& src = chroma ? p.cb : p.y;
    uint8_t fast[256], slow[256];
    // The last argument is the only difference between the two calls: true permits the shortcuts
    // and false forces the general path on the same record and rectangle.
    zorvc::mpeg4::ownzoriWarpPlane_MPEG4_8u(b.rec(), src.data(), Planes::kStep, fast, 16, r, chroma, true);
    zorvc::mpeg4::ownzoriWarpPlane_MPEG4_8u(b.rec(), src.data(), Planes::kStep, slow, 16, r, chroma, false);
    // Only the block's width is compared in each row, because the rest of the 16-byte row is never
    // initialised when the block is narrower.
    for (int j = 0; j < r.height; ++j) ASSERT_EQ(std::memcmp(fast + 16 * j, slow + 16 * j, size_t(r.width)), 0) << trial;
  }
}

TEST(Warp, WarpChecksInOrderNothingWritten) {
  Planes p;
  Buffer b;
  Init in;
  ASSERT_EQ(in.run(b.p), StatusOk);
  Buffer other;
  // A properly initialised record of another kind, so the mismatch status comes from the kind
  // check and not from a damaged buffer.
  ASSERT_EQ(zoriQuantInvInterInit_MPEG4(nullptr, other.p, 8), StatusOk);
  std::vector<uint8_t> d1(256, 1), d2(256, 2);
  const WarpRect r{0, 0, 16, 16};
  zt::Snapshot snap;
  snap.add(d1.data(), d1.size()).add(d2.data(), d2.size());
  const uint8_t* y = p.y.data();
  const int S = Planes::kStep;
  EXPECT_STATUS_NOTHING_WRITTEN(zoriWarpLuma_MPEG4_8u_C1R(nullptr, S, nullptr, 16, &r, nullptr), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriWarpLuma_MPEG4_8u_C1R(nullptr, S, d1.data(), 16, &r, b.p), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriWarpLuma_MPEG4_8u_C1R(y, S, nullptr, 16, &r, b.p), StatusNullPointer, snap);
  // The rectangle is null as well, yet the mismatch is reported: the record's kind is checked
  // before the rectangle, but after the record and plane pointers.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriWarpLuma_MPEG4_8u_C1R(y, S, d1.data(), 16, nullptr, other.p), StatusRecordMismatch, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriWarpLuma_MPEG4_8u_C1R(y, S, d1.data(), 16, nullptr, b.p), StatusNullPointer, snap);
  const uint8_t* c = p.cb.data();
  auto chroma = [&](const void* spec, const uint8_t* sCb, uint8_t* dCb, const uint8_t* sCr, uint8_t* dCr,
                    const WarpRect* rr) {
    return zoriWarpChroma_MPEG4_8u_P2R(sCb, S, sCr, S, dCb, 16, dCr, 16, rr, spec);
  };
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(nullptr, c, d1.data(), c, d2.data(), &r), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(b.p, nullptr, d1.data(), c, d2.data(), &r), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(b.p, c, nullptr, c, d2.data(), &r), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(b.p, c, d1.data(), nullptr, d2.data(), &r), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(b.p, c, d1.data(), c, nullptr, &r), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(other.p, c, d1.data(), c, d2.data(), nullptr), StatusRecordMismatch, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(b.p, c, d1.data(), c, d2.data(), nullptr), StatusNullPointer, snap);
  // A record whose point count is out of range writes nothing and succeeds.
  b.rec().pointCount = 7;
  EXPECT_STATUS_NOTHING_WRITTEN(zoriWarpLuma_MPEG4_8u_C1R(y, S, d1.data(), 16, &r, b.p), StatusOk, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(b.p, c, d1.data(), c, d2.data(), &r), StatusOk, snap);
}

TEST(Warp, GlobalVector) {
  Buffer b, other;
  ASSERT_EQ(zoriQuantInvIntraInit_MPEG4(nullptr, other.p, 8), StatusOk);
  // The value 77 lies outside the fcode 1 range, so the snapshot would show even a clamped or zero
  // vector written by a refused call.
  MotionVector16s mv{77, 77};
  zt::Snapshot snap;
  snap.addValue(mv);
  Init in;
  ASSERT_EQ(in.run(b.p), StatusOk);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriCalcGlobalMV_MPEG4(0, 0, &mv, nullptr), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriCalcGlobalMV_MPEG4(0, 0, nullptr, b.p), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriCalcGlobalMV_MPEG4(0, 0, &mv, other.p), StatusRecordMismatch, snap);

  in.points = 0;
  ASSERT_EQ(in.run(b.p), StatusOk);
  ASSERT_EQ(zoriCalcGlobalMV_MPEG4(16, 16, &mv, b.p), StatusOk);
  EXPECT_EQ(mv.x, 0);
  EXPECT_EQ(mv.y, 0);
  // One point, quarter samples: I0 >> 2 clamped to -32..31 (fcode 1).
  in.points = 1, in.qpel = 1;
  // A displacement of 3 half samples is I0 = 24 sixteenths, and 24 >> 2 = 6 quarter samples. With
  // 100 the vector would be 200 and is cut to 31. As dv has the opposite sign, each large case
  // reaches both ends of the uneven range at once.
  for (auto [d, want] : {std::pair{3, 6}, std::pair{-5, -10}, std::pair{100, 31}, std::pair{-100, -32}}) {
    in.du[0] = d, in.dv[0] = -d;
    ASSERT_EQ(in.run(b.p), StatusOk);
    ASSERT_EQ(zoriCalcGlobalMV_MPEG4(32, 0, &mv, b.p), StatusOk);
    EXPECT_EQ(mv.x, want);
    EXPECT_EQ(mv.y, d == 100 ? -32 : d == -100 ? 31 : -want);
  }
  // Two and three points describing a translation give its displacement, in
  // half or quarter samples, at every accuracy.
  for (int points : {2, 3})
    for (int acc = 0; acc < 4; ++acc)
      for (int qpel : {0, 1}) {
        // With fcode 3 the range is -128..127, so clamping cannot hide a wrong result. The largest
        // expected value is -7 * 2 = -14 in quarter samples.
        Init t;
        t.points = points, t.accuracy = acc, t.qpel = qpel, t.fcode = 3;
        t.du[0] = -7, t.dv[0] = 5;
        ASSERT_EQ(t.run(b.p), StatusOk);
        ASSERT_EQ(zoriCalcGlobalMV_MPEG4(16, 32, &mv, b.p), StatusOk);
        EXPECT_EQ(mv.x, -7 << qpel) << points << " " << acc;
        EXPECT_EQ(mv.y, 5 << qpel) << points << " " << acc;
      }
  // Zoom by 2 around the origin (two points, du[1] = 2 * 48 = 96 half
  // samples): the macroblock at (16, 0) moves by its centre 16 + 7.5 = 23.5
  // samples, 47 half samples, clamped by fcode 2 to 63.
  Init z;
  z.points = 2, z.accuracy = 3, z.fcode = 2, z.vop = {0, 0, 64, 32};
  // Over a VOP 64 wide, 128 half samples move the right corner by 64 samples, which doubles the
  // distance from the origin.
  z.du[1] = 128;
  ASSERT_EQ(z.run(b.p), StatusOk);
  ASSERT_EQ(zoriCalcGlobalMV_MPEG4(16, 0, &mv, b.p), StatusOk);
  EXPECT_EQ(mv.x, 47);
  // The two-point warp zooms vertically as well: the block's centre is 7.5 samples down, giving 15
  // half samples.
  EXPECT_EQ(mv.y, 15);
  // A four-point record has no affine terms: (0, 0).
  Init f;
  f.points = 4, f.type = 1;
  f.du[0] = 6;
  ASSERT_EQ(f.run(b.p), StatusOk);
  ASSERT_EQ(zoriCalcGlobalMV_MPEG4(0, 0, &mv, b.p), StatusOk);
  EXPECT_EQ(mv.x, 0);
  EXPECT_EQ(mv.y, 0);
}

TEST(Warp, Brightness) {
  std::vector<uint8_t> img(40 * 4);
  for (size_t k = 0; k < img.size(); ++k) img[k] = uint8_t(k);
  zt::Snapshot snap;
  snap.add(img.data(), img.size());
  EXPECT_STATUS_NOTHING_WRITTEN(zoriChangeSpriteBrightness_MPEG4_8u_C1IR(nullptr, 40, 40, 4, 500), StatusNullPointer, snap);
  // Accepted changes run from -112 to 1648; these two calls sit one step outside each end. Zero
  // change and an empty or negative size are not errors: they succeed and leave the image alone.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriChangeSpriteBrightness_MPEG4_8u_C1IR(img.data(), 40, 40, 4, -113), StatusOutOfRange, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriChangeSpriteBrightness_MPEG4_8u_C1IR(img.data(), 40, 40, 4, 1649), StatusOutOfRange, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriChangeSpriteBrightness_MPEG4_8u_C1IR(img.data(), 40, 40, 4, 0), StatusOk, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriChangeSpriteBrightness_MPEG4_8u_C1IR(img.data(), 40, 0, 4, 50), StatusOk, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriChangeSpriteBrightness_MPEG4_8u_C1IR(img.data(), 40, 40, -1, 50), StatusOk, snap);
  // F = 1024 + (1024 c +- 50) / 100; sample (p F + 520) >> 10, clamped.
  for (auto [c, p, want] : {std::tuple{100, 100, 200}, std::tuple{100, 128, 255}, std::tuple{-100, 255, 0},
                            std::tuple{10, 100, 110}, std::tuple{-10, 100, 90}, std::tuple{1648, 3, 52},
                            std::tuple{-112, 255, 0}}) {
    // Two rows of two samples in a plane with step 20. Index 2 is just right of the region and
    // index 40 starts the row below it, so both must keep the fill value.
    std::vector<uint8_t> px(3 * 20, 0xEE);
    px[0] = px[1] = px[20] = uint8_t(p);
    // For c = 10 the factor is 1024 + 10290 / 100 = 1126, and (100 * 1126 + 520) >> 10 = 110. For
    // c = -112 the factor is 1024 - 1147 = -123, so the product is negative and the sample clamps
    // to 0.
    ASSERT_EQ(zoriChangeSpriteBrightness_MPEG4_8u_C1IR(px.data(), 20, 2, 2, c), StatusOk);
    EXPECT_EQ(px[0], want) << c << " " << p;
    EXPECT_EQ(px[20], want);
    EXPECT_EQ(px[2], 0xEE);  // outside the region
    EXPECT_EQ(px[40], 0xEE);
  }
}

}  // namespace
