/*
 * Verifies overlapped motion compensation, where each sample blends three predictions: the block's
 * own vector, a left or right neighbour's and one from above or below. An independent model
 * rebuilds the result sample by sample from the weighting matrices and plain half- or
 * quarter-sample prediction, and the public functions must match it for random vectors. The blend
 * kernels are also tested alone, against worked values and a plain reference version. Guarded
 * buffers and snapshots catch writes outside the block or on a refused call.
 */
#include <cstring>
#include <vector>

#include "legacy/mpeg4/obmc_kernels.h"
#include "legacy/mpeg4/qpel_kernels.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

// The three 8x8 weighting matrices of overlapped motion compensation:
// current vector, vectors above/below, vectors left/right.
const int kCur[8][8] = {{4, 5, 5, 5, 5, 5, 5, 4}, {5, 5, 5, 5, 5, 5, 5, 5}, {5, 5, 6, 6, 6, 6, 5, 5},
                        {5, 5, 6, 6, 6, 6, 5, 5}, {5, 5, 6, 6, 6, 6, 5, 5}, {5, 5, 6, 6, 6, 6, 5, 5},
                        {5, 5, 5, 5, 5, 5, 5, 5}, {4, 5, 5, 5, 5, 5, 5, 4}};
const int kAboveBelow[8][8] = {{2, 2, 2, 2, 2, 2, 2, 2}, {1, 1, 2, 2, 2, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1},
                               {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1},
                               {1, 1, 2, 2, 2, 2, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 2}};
const int kLeftRight[8][8] = {{2, 1, 1, 1, 1, 1, 1, 2}, {2, 2, 1, 1, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2},
                              {2, 2, 1, 1, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2},
                              {2, 2, 1, 1, 1, 1, 2, 2}, {2, 1, 1, 1, 1, 1, 1, 2}};

using ObmcFn = ZorStatus (*)(const uint8_t*, int32_t, uint8_t*, int32_t, const MotionVector16s*,
                             const MotionVector16s*, const MotionVector16s*, const MotionVector16s*,
                             const MotionVector16s*, int32_t);
// The blend is the same in all three forms; w selects the block size and quarter the vector unit.
// Vectors are passed in the order current, left, right, above, below.
struct Form {
  ObmcFn fn;
  int w;
  bool quarter;
};
const Form kForms[] = {{zoriOBMC16x16HP_MPEG4_8u_C1R, 16, false},
                       {zoriOBMC8x8HP_MPEG4_8u_C1R, 8, false},
                       {zoriOBMC8x8QP_MPEG4_8u_C1R, 8, true}};

// Leaves 20 samples before the block on both axes. Random vectors move it by at most 6, so a 16x16
// block with its extra half-sample row stays within rows 14 to 42 of 56.
constexpr int kStep = 64, kOrigin = 20 * kStep + 20;  // block position inside a 64x56 reference

// Half-sample prediction of one sample: floor integer part, average by the
// half flags.
int halfSample(const uint8_t* ref, MotionVector16s v, int i, int j, int r) {
  // The shift rounds toward minus infinity and the low bit is the half flag, so -1 means one whole
  // sample back plus a half. With r = 1 ties round down: samples 10 and 11 average to 11 for r = 0
  // and to 10 for r = 1.
  const uint8_t* p = ref + kOrigin + (i + (v.y >> 1)) * kStep + j + (v.x >> 1);
  const int hx = v.x & 1, hy = v.y & 1;
  if (hx && hy) return (p[0] + p[1] + p[kStep] + p[kStep + 1] + 2 - r) >> 2;
  if (hx) return (p[0] + p[1] + 1 - r) >> 1;
  if (hy) return (p[0] + p[kStep] + 1 - r) >> 1;
  return p[0];
}

// Whole-block quarter-sample prediction through the plain interpolation.
std::vector<uint8_t> quarterBlock(const uint8_t* ref, MotionVector16s v, int r) {
  std::vector<uint8_t> out(64);
  // The same split in quarter units: -5 gives a whole part of -2 and a fraction of 3, that is -2 +
  // 0.75 = -1.25 samples.
  const uint8_t* p = ref + kOrigin + (v.y >> 2) * kStep + (v.x >> 2);
  // The low two bits of acc hold the horizontal fraction and the next two the vertical one; 0
  // means a whole-sample position, which is copied without interpolation.
  const int acc = (v.x & 3) + 4 * (v.y & 3);
  if (acc == 0)
    for (int i = 0; i < 8; ++i) std::memcpy(&out[size_t(i) * 8], p + i * kStep, 8);
  else
    zorvc::ref::ownzoriInterpolateQuarterPel_MPEG4_8u_C1R(p, kStep, out.data(), 8, acc, r, 8, 8);
  return out;
}

// The blend written per sample: own vector, left/right by column half,
// above/below by row half.
std::vector<uint8_t> model(const Form& f, const uint8_t* ref, const MotionVector16s* mv, int r) {
  // The matrices are 8x8, so for a 16x16 block sh = 1 makes each weight cover a 2x2 group of
  // samples.
  const int w = f.w, h = w / 2, sh = w == 16 ? 1 : 0;
  std::vector<uint8_t> out(size_t(w) * w);
  std::vector<uint8_t> q[5];
  // Quarter-sample blocks are interpolated whole, once per vector, and then indexed with a stride
  // of 8, which fits because the quarter form is 8x8 only.
  if (f.quarter)
    for (int k = 0; k < 5; ++k) q[k] = quarterBlock(ref, mv[k], r);
  for (int i = 0; i < w; ++i)
    for (int j = 0; j < w; ++j) {
      // The nearer neighbour contributes: left for the first half of the columns and right for the
      // rest, above for the first half of the rows and below for the rest.
      const int lr = j < h ? 1 : 2, ab = i < h ? 3 : 4;
      auto pred = [&](int k) { return f.quarter ? int(q[k][size_t(i) * 8 + size_t(j)]) : halfSample(ref, mv[k], i, j, r); };
      const int a = i >> sh, b = j >> sh;
      out[size_t(i) * w + size_t(j)] =
          uint8_t((kCur[a][b] * pred(0) + kLeftRight[a][b] * pred(lr) + kAboveBelow[a][b] * pred(ab) + 4) >> 3);
    }
  return out;
}

TEST(Obmc, WeightsSumToEight) {
  // A sum of 8 is what lets equal predictions pass through unchanged: (8 * p + 4) >> 3 = p.
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) EXPECT_EQ(kCur[i][j] + kAboveBelow[i][j] + kLeftRight[i][j], 8);
}

TEST(Obmc, NullPointersFirstNothingWritten) {
  std::vector<uint8_t> ref(kStep * 56, 9), dst(256, 0x33);
  const MotionVector16s v{0, 0};
  zt::Snapshot snap;
  snap.add(dst.data(), dst.size());
  for (const Form& f : kForms) {
    // The vectors are null as well here. The loop below then clears one vector pointer at a time,
    // so all five are shown to be checked.
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(nullptr, kStep, dst.data(), 16, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
                                  StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(ref.data(), kStep, nullptr, 16, &v, &v, &v, &v, &v, 0), StatusNullPointer,
                                  snap);
    for (int k = 0; k < 5; ++k) {
      const MotionVector16s* mv[5] = {&v, &v, &v, &v, &v};
      mv[k] = nullptr;
      EXPECT_STATUS_NOTHING_WRITTEN(f.fn(ref.data() + kOrigin, kStep, dst.data(), 16, mv[0], mv[1], mv[2], mv[3],
                                         mv[4], 0),
                                    StatusNullPointer, snap);
    }
  }
}

TEST(Obmc, BlendWorkedSamples) {
  alignas(16) uint8_t pred[3 * 256] = {};
  // Only the first 64 samples, the current vector's prediction, are nonzero, so each output shows
  // that matrix's weight alone.
  std::memset(pred, 200, 64);
  uint8_t out[64];
  zorvc::ownzoriBlendOBMC8x8_MPEG4_8u(pred, out, 8);
  EXPECT_EQ(out[0], 100);       // (4 * 200 + 4) >> 3
  EXPECT_EQ(out[3 * 8 + 3], 150);  // (6 * 200 + 4) >> 3
  EXPECT_EQ(out[1], 125);       // (5 * 200 + 4) >> 3
}

TEST(Obmc, BlendVectorMatchesPlain) {
  zt::reseed(21);
  for (int w : {8, 16})
    for (int mis : zt::kMisalignments) {
      std::vector<uint8_t> pred = zt::randomVector<uint8_t>(size_t(3 * w * w), 0, 255);
      // Odd misalignments use only 0 and 255, which drives the weighted sum up to 8 * 255 + 4 =
      // 2044 and would expose an overflow in narrow arithmetic.
      if (mis & 1)
        for (auto& p : pred) p = p & 1 ? 255 : 0;
      zt::Guarded<uint8_t> got(size_t(w) * 40, size_t(mis)), want(size_t(w) * 40);
      if (w == 16)
        zorvc::ownzoriBlendOBMC16x16_MPEG4_8u(pred.data(), got.data(), 40);
      else
        zorvc::ownzoriBlendOBMC8x8_MPEG4_8u(pred.data(), got.data(), 40);
      zorvc::ref::ownzoriBlendOBMC_MPEG4_8u(pred.data(), want.data(), 40, w);
      // Only the first w bytes of a 40-byte row belong to the block; the guards watch the memory
      // around the buffer.
      for (int i = 0; i < w; ++i) EXPECT_EQ(std::memcmp(got.data() + i * 40, want.data() + i * 40, size_t(w)), 0);
      EXPECT_TRUE(got.guardsIntact());
    }
}

// Random vectors (many equal to the current one, so both the copy-from-P0
// and the fetch paths run) against the per-sample model.
TEST(Obmc, MatchesModel) {
  zt::reseed(22);
  std::vector<uint8_t> ref = zt::randomVector<uint8_t>(kStep * 56, 0, 255);
  for (const Form& f : kForms)
    for (int trial = 0; trial < 300; ++trial) {
      MotionVector16s mv[5];
      // Doubling the range for quarter units keeps the reach at 6 samples in both cases: 12 / 2
      // and 24 / 4.
      const int range = f.quarter ? 24 : 12;
      mv[0] = {int16_t(zt::randInt(-range, range)), int16_t(zt::randInt(-range, range))};
      for (int k = 1; k < 5; ++k)
        mv[k] = zt::randInt(0, 2) == 0 ? mv[0]
                                       : MotionVector16s{int16_t(zt::randInt(-range, range)),
                                                         int16_t(zt::randInt(-range, range))};
      // Values above 1 check that only the low bit of the rounding argument counts, as the model
      // receives rounding & 1.
      const int rounding = int(zt::randInt(0, 3));
      const size_t mis = size_t(trial % 16);
      // The stride of 24 differs from both block widths, so a kernel that confuses the two writes
      // rows in the wrong place.
      zt::Guarded<uint8_t> dst(size_t(f.w) * 24, mis);
      ASSERT_EQ(f.fn(ref.data() + kOrigin, kStep, dst.data(), 24, &mv[0], &mv[1], &mv[2], &mv[3], &mv[4], rounding),
                StatusOk);
      const std::vector<uint8_t> want = model(f, ref.data(), mv, rounding & 1);
      for (int i = 0; i < f.w; ++i)
        ASSERT_EQ(std::memcmp(dst.data() + i * 24, &want[size_t(i) * f.w], size_t(f.w)), 0)
            << f.w << (f.quarter ? "QP" : "HP") << " trial " << trial << " row " << i;
      ASSERT_TRUE(dst.guardsIntact());
    }
}

// All five vectors equal: the plain prediction with that vector.
TEST(Obmc, EqualVectorsGiveThePlainPrediction) {
  zt::reseed(23);
  std::vector<uint8_t> ref = zt::randomVector<uint8_t>(kStep * 56, 0, 255);
  for (MotionVector16s v : {MotionVector16s{-1, -1}, MotionVector16s{3, 0}, MotionVector16s{0, 5},
                            MotionVector16s{-7, 6}})
    for (int r : {0, 1}) {
      const MotionVector16s mv[5] = {v, v, v, v, v};
      uint8_t got[256], want[256];
      // Integer part and half flags are split here because the plain copy functions take a moved
      // source pointer and a fraction index, not a vector.
      const uint8_t* p = ref.data() + kOrigin + (v.y >> 1) * kStep + (v.x >> 1);
      const int acc = (v.x & 1) + 2 * (v.y & 1);
      ASSERT_EQ(zoriOBMC16x16HP_MPEG4_8u_C1R(ref.data() + kOrigin, kStep, got, 16, &mv[0], &mv[1], &mv[2], &mv[3],
                                             &mv[4], r),
                StatusOk);
      ASSERT_EQ(zoriCopy16x16HP_8u_C1R(p, kStep, want, 16, acc, r), StatusOk);
      EXPECT_EQ(std::memcmp(got, want, 256), 0);
      ASSERT_EQ(zoriOBMC8x8HP_MPEG4_8u_C1R(ref.data() + kOrigin, kStep, got, 8, &mv[0], &mv[1], &mv[2], &mv[3],
                                           &mv[4], r),
                StatusOk);
      ASSERT_EQ(zoriCopy8x8HP_8u_C1R(p, kStep, want, 8, acc, r), StatusOk);
      EXPECT_EQ(std::memcmp(got, want, 64), 0);
      // The same vector is now read in quarter units: -7 was -3.5 samples above and becomes -2 +
      // 0.25 = -1.75 here. The overlapped call gets r + 2 and must still match the plain one with
      // r.
      const uint8_t* q = ref.data() + kOrigin + (v.y >> 2) * kStep + (v.x >> 2);
      ASSERT_EQ(zoriOBMC8x8QP_MPEG4_8u_C1R(ref.data() + kOrigin, kStep, got, 8, &mv[0], &mv[1], &mv[2], &mv[3],
                                           &mv[4], r + 2),
                StatusOk);
      ASSERT_EQ(zoriCopy8x8QP_MPEG4_8u_C1R(q, kStep, want, 8, (v.x & 3) + 4 * (v.y & 3), r), StatusOk);
      EXPECT_EQ(std::memcmp(got, want, 64), 0);
    }
}

}  // namespace
