/*
 * Checks an integer 8x8 DCT and its inverse, in single-block and two-channel interleaved form,
 * against three yardsticks: hand-worked values, a double-precision transform defined here, and the
 * plain versions in zorvc::ref. The double transform bounds the rounding error, while the
 * comparisons with zorvc::ref demand exact equality. Two-channel samples alternate u and v bytes,
 * and the inverse takes flags that replace a channel by a flat fill made from its DC alone.
 */
#include <cmath>

#include "block_arith_fixture.h"
#include "core/dct8x8.h"
#include "zorvc/core_blocks.h"

namespace {

using namespace cbt;

// Orthonormal 8x8 DCT-II and its inverse in double precision (the DC of a
// block is the sum of its samples / 8).
double basis(int k, int n) {
  // sqrt(1/8) for k = 0 and 1/2 otherwise give each basis row unit length, which is why the
  // transpose is also the inverse.
  const double c = k == 0 ? std::sqrt(0.125) : 0.5;
  return c * std::cos((2 * n + 1) * k * M_PI / 16);
}
// Separable: rows then columns; `inverse` applies the transposed basis.
void transformDouble(const double in[64], double out[64], bool inverse) {
  // Holds the complete row pass, since each column sum below needs a value from all eight rows.
  double tmp[64];
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k) {
      double s = 0;
      // k is the output index in both directions. Swapping the arguments makes n the frequency and
      // k the sample position, which is the transposed matrix.
      for (int n = 0; n < 8; ++n) s += (inverse ? basis(n, k) : basis(k, n)) * in[8 * r + n];
      tmp[8 * r + k] = s;
    }
  for (int c = 0; c < 8; ++c)
    for (int k = 0; k < 8; ++k) {
      double s = 0;
      for (int n = 0; n < 8; ++n) s += (inverse ? basis(n, k) : basis(k, n)) * tmp[8 * n + c];
      out[8 * k + c] = s;
    }
}
void dctDouble(const double in[64], double out[64]) { transformDouble(in, out, false); }
void idctDouble(const double in[64], double out[64]) { transformDouble(in, out, true); }

// Interleaves two 8x8 byte blocks into 8 rows of 16 bytes.
std::vector<uint8_t> interleave(const uint8_t* u, const uint8_t* v) {
  std::vector<uint8_t> out(128);
  // Sample i of u lands at byte 2 * i and that of v just after it, so a row of eight pairs takes
  // 16 bytes, the step passed with these blocks.
  for (int i = 0; i < 64; ++i) out[2 * i] = u[i], out[2 * i + 1] = v[i];
  return out;
}

TEST(Dct8x8, HandCases) {
  uint8_t u[64], v[64];
  std::fill(u, u + 64, 128);
  std::fill(v, v + 64, 0);
  auto blk = interleave(u, v);
  int16_t cu[64], cv[64];
  ASSERT_EQ(zoriDCT8x8Fwd_8u16s_C2P2(blk.data(), 16, cu, cv), StatusOk);
  // 64 samples of 128 summed and divided by 8 give 1024; a flat block has no other component. In
  // the same way 255 gives 255 * 8 = 2040 below.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(cu[i], i == 0 ? 1024 : 0) << i;
  for (int i = 0; i < 64; ++i) EXPECT_EQ(cv[i], 0) << i;
  std::fill(blk.begin(), blk.end(), 255);
  ASSERT_EQ(zoriDCT8x8Fwd_8u16s_C2P2(blk.data(), 16, cu, cv), StatusOk);
  EXPECT_EQ(cu[0], 2040);
  EXPECT_EQ(cv[0], 2040);

  // DC-only inverses, and the DC fill (low 8 bits of DC >> 3, no clamp).
  struct Case {
    // The inverse gives DC / 8 clamped to 0..255, the fill only keeps the low byte. For 4000 that
    // is 500, so 255 against 500 - 256 = 244; for -8 it is -1, so 0 against 255; for 2048 it is
    // 256, so 255 against 0.
    int16_t dc;
    uint8_t idct, fill;
  } const cases[] = {{1024, 128, 128}, {8, 1, 1}, {-8, 0, 255}, {4000, 255, 244}, {2048, 255, 0}};
  uint8_t out[8 * 20];
  for (const Case& c : cases) {
    int16_t a[64] = {}, b[64] = {};
    a[0] = b[0] = c.dc;
    // Bit 1 fills the first channel and bit 0 the second. 4 has neither bit set, so both channels
    // must still go through the inverse.
    for (int flags : {0, 1, 2, 3, 4}) {
      ASSERT_EQ(zoriDCT8x8InvOrSet_16s8u_P2C2(a, b, out, 20, flags), StatusOk);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          EXPECT_EQ(out[20 * y + 2 * x], (flags & 2) ? c.fill : c.idct) << c.dc << " flags " << flags;
          EXPECT_EQ(out[20 * y + 2 * x + 1], (flags & 1) ? c.fill : c.idct) << c.dc << " flags " << flags;
        }
    }
  }
}

TEST(Dct8x8, FilledChannelReadsOnlyItsDc) {
  // Each page holds just one int16_t, the DC, so reading a second coefficient of a filled channel
  // would touch protected memory.
  zt::GuardPage pu(2), pv(2);
  pu.as<int16_t>()[0] = 1024;
  pv.as<int16_t>()[0] = -8;
  uint8_t out[128];
  ASSERT_EQ(zoriDCT8x8InvOrSet_16s8u_P2C2(pu.as<int16_t>(), pv.as<int16_t>(), out, 16, 3), StatusOk);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(out[i], i % 2 ? 255 : 128);
}

// Accuracy of the inverse against the double-precision transform, in the
// manner of the classic IDCT accuracy procedure adapted to 8-bit output:
// random sample blocks, double forward DCT rounded and clipped to
// -2048..2047, then both inverses (the reference rounded and clamped).
TEST(Dct8x8, InverseAccuracy) {
  zt::reseed(40);
  struct Range {
    // Negative samples go in although the output is 8-bit; they exercise the clamp at 0, and the
    // narrow ranges give small coefficients.
    int lo, hi;
  } const ranges[] = {{-256, 255}, {0, 255}, {123, 133}, {-5, 5}};
  for (const Range& rg : ranges) {
    const int blocks = 10000;
    double errSum[64] = {}, errSq[64] = {};
    int peak = 0;
    for (int b = 0; b < blocks; ++b) {
      double in[64], co[64], back[64];
      for (double& s : in) s = double(zt::randInt(rg.lo, rg.hi));
      dctDouble(in, co);
      int16_t coef[64];
      double coefD[64];
      for (int i = 0; i < 64; ++i) {
        // The bounds carry the suffix l because std::clamp needs one common type and lround
        // returns long.
        coef[i] = int16_t(std::clamp(std::lround(co[i]), -2048l, 2047l));
        // The double inverse starts from the same rounded coefficients as the integer one, so the
        // error of rounding them is not charged to the inverse under test.
        coefD[i] = coef[i];
      }
      idctDouble(coefD, back);
      uint8_t out[64];
      zorvc::ownzoriDCT8x8InvCore_16s8u(coef, out, 8);
      for (int i = 0; i < 64; ++i) {
        const int expect = int(std::clamp(std::lround(back[i]), 0l, 255l));
        const int e = out[i] - expect;
        peak = std::max(peak, std::abs(e));
        errSum[i] += e;
        errSq[i] += e * e;
      }
    }
    double omse = 0, ome = 0;
    for (int i = 0; i < 64; ++i) {
      // Limits for one sample position over 10000 blocks: the signed errors may add up to at most
      // 150 and the squared ones to 600. When no error exceeds 1, the squared sum is simply the
      // number of wrong samples.
      EXPECT_LE(std::fabs(errSum[i] / blocks), 0.015) << "pme at " << i << ", range " << rg.lo;
      EXPECT_LE(errSq[i] / blocks, 0.06) << "pmse at " << i << ", range " << rg.lo;
      omse += errSq[i];
      ome += errSum[i];
    }
    EXPECT_LE(peak, 1) << "range " << rg.lo;
    // Over all 640000 samples this allows a squared sum of 12800, and the next limit a signed sum
    // of 960. The signed limit is the tighter one because it looks for bias, where errors do not
    // cancel.
    EXPECT_LE(omse / (64.0 * blocks), 0.02) << "range " << rg.lo;
    EXPECT_LE(std::fabs(ome / (64.0 * blocks)), 0.0015) << "range " << rg.lo;
  }
}

// The forward transform is the orthonormal DCT to within one step; forward
// then inverse gives back each sample to within 1, but for the rare sample
// (a few in a million blocks) where both roundings fall the same way.
TEST(Dct8x8, ForwardIsTheOrthonormalDctAndRoundTrips) {
  zt::reseed(41);
  double peakFwd = 0;
  int offByTwo = 0, worst = 0;
  for (int b = 0; b < 3000; ++b) {
    uint8_t u[64], v[64];
    zt::fillRandom(u, 64, 0, 255);
    // The second channel alternates between the full range and a narrow band around 128, while the
    // first always uses the full range.
    zt::fillRandom(v, 64, b % 2 ? 0 : 120, b % 2 ? 255 : 136);
    auto blk = interleave(u, v);
    int16_t cu[64], cv[64];
    ASSERT_EQ(zoriDCT8x8Fwd_8u16s_C2P2(blk.data(), 16, cu, cv), StatusOk);
    double in[64], co[64];
    for (int i = 0; i < 64; ++i) in[i] = u[i];
    dctDouble(in, co);
    // Compares with the unrounded double result, so correct rounding alone already accounts for up
    // to 0.5. Only the first channel is measured here; the round trip below covers both.
    for (int i = 0; i < 64; ++i) peakFwd = std::max(peakFwd, std::fabs(cu[i] - co[i]));
    uint8_t back[128];
    ASSERT_EQ(zoriDCT8x8InvOrSet_16s8u_P2C2(cu, cv, back, 16, 0), StatusOk);
    for (int i = 0; i < 64; ++i)
      for (int e : {std::abs(back[2 * i] - u[i]), std::abs(back[2 * i + 1] - v[i])}) {
        worst = std::max(worst, e);
        offByTwo += e == 2;
      }
  }
  EXPECT_LT(peakFwd, 1.0);
  // An error of 2 is tolerated, but in no more than 2 of the 3000 * 128 = 384000 samples.
  EXPECT_LE(worst, 2);
  EXPECT_LE(offByTwo, 2);
}

TEST(Dct8x8, KernelsMatchReference) {
  zt::reseed(42);
  for (int rep = 0; rep < 3000; ++rep) {
    const int m = rep % 16, step = pickStep(8);
    Block<uint8_t> src(8, 8, step, m);
    // One round in four uses only 250..255, one only 0..5, and the other two the full range.
    src.randomize(rep % 4 == 0 ? 250 : 0, rep % 4 == 1 ? 5 : 255);
    zt::Guarded<int16_t> c(64, size_t(2 * (rep % 8))), cRef(64);
    zorvc::ownzoriDCT8x8FwdCore_8u16s(src.data(), step, c.data());
    zorvc::ref::ownzoriDCT8x8FwdCore_8u16s(src.data(), step, cRef.data());
    ASSERT_TRUE(std::equal(c.data(), c.data() + 64, cRef.data())) << rep;
    ASSERT_TRUE(c.guardsIntact());

    // The input alignment changes every eight rounds and the output's every round, so one output
    // alignment meets several input alignments.
    zt::Guarded<int16_t> coef(64, size_t(2 * ((rep / 8) % 8)));
    const int kind = rep % 4;  // full range, sparse, extremes, one saturated row
    for (int i = 0; i < 64; ++i) {
      if (kind == 0) coef[i] = int16_t(zt::randInt(-32768, 32767));
      else if (kind == 1) coef[i] = zt::randInt(0, 5) ? 0 : int16_t(zt::randInt(-2048, 2047));
      else if (kind == 2) coef[i] = zt::randInt(0, 1) ? -32768 : 32767;
      else coef[i] = (i / 8 == rep % 8) ? 32767 : int16_t(zt::randInt(-300, 300));
    }
    // Same step and misalignment on both sides, so whole spans can be compared, gaps included.
    Block<uint8_t> d(8, 8, step, m), dRef(8, 8, step, m);
    zorvc::ownzoriDCT8x8InvCore_16s8u(coef.data(), d.data(), step);
    zorvc::ref::ownzoriDCT8x8InvCore_16s8u(coef.data(), dRef.data(), step);
    ASSERT_EQ(d.bytes(), dRef.bytes()) << rep;
    ASSERT_TRUE(d.guardsIntact());
  }
}

// The two-channel inverse keeps the row pass's lanes out of order until the
// store: every lane and both channels against the plain form, over the whole
// coefficient range, every flag, steps and alignments.
TEST(Dct8x8, TwoChannelInverseMatchesThePlainFormOnAnyCoefficients) {
  zt::reseed(44);
  // Kind 3 saturates one whole row and one whole column with random signs and leaves small values
  // elsewhere, which loads single lanes of either pass.
  const auto fill = [](int16_t* c, int kind, int rep) {
    for (int i = 0; i < 64; ++i) {
      if (kind == 0) c[i] = int16_t(zt::randInt(-32768, 32767));
      else if (kind == 1) c[i] = zt::randInt(0, 5) ? 0 : int16_t(zt::randInt(-2048, 2047));
      else if (kind == 2) c[i] = zt::randInt(0, 1) ? -32768 : 32767;
      else c[i] = (i % 8 == rep % 8 || i / 8 == rep % 8) ? int16_t(zt::randInt(0, 1) ? 32767 : -32768)
                                                         : int16_t(zt::randInt(-300, 300));
    }
  };
  for (int rep = 0; rep < 2000; ++rep) {
    const int m = rep % 16, step = pickStep(16);
    int16_t cu[64], cv[64];
    fill(cu, rep % 4, rep);
    // The kind for v changes every four rounds and the flags every sixteen, so 64 rounds go
    // through all 4 * 4 * 4 combinations of the two kinds and the flags.
    fill(cv, (rep / 4) % 4, rep / 16);
    const int flags = (rep / 16) % 4;
    // The reference output is misaligned differently on purpose; the samples are therefore
    // compared one by one, without the gaps.
    Block<uint8_t> d(16, 8, step, m), dRef(16, 8, step, 15 - m);
    ASSERT_EQ(zoriDCT8x8InvOrSet_16s8u_P2C2(cu, cv, d.data(), step, flags), StatusOk);
    zorvc::ref::ownzoriDCT8x8InvOrSet_16s8u_P2C2(cu, cv, dRef.data(), step, flags);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(d.get(x, y), dRef.get(x, y)) << rep << " " << x << "," << y;
    ASSERT_TRUE(d.guardsIntact());
  }
}
TEST(Dct8x8, ExportsOverStepsAndAlignments) {
  zt::reseed(43);
  for (int m : zt::kMisalignments)
    for (int rep = 0; rep < 4; ++rep) {
      const int step = pickStep(16);
      Block<uint8_t> src(16, 8, step, m);
      src.randomize(0, 255);
      int16_t cu[64], cv[64];
      ASSERT_EQ(zoriDCT8x8Fwd_8u16s_C2P2(src.data(), step, cu, cv), StatusOk);
      uint8_t u[64], v[64];
      // Splits the interleaved source into two packed blocks, even columns to u and odd ones to v,
      // because the reference core takes a single channel.
      for (int i = 0; i < 64; ++i) u[i] = src.get(2 * (i % 8), i / 8), v[i] = src.get(2 * (i % 8) + 1, i / 8);
      int16_t eu[64], ev[64];
      zorvc::ref::ownzoriDCT8x8FwdCore_8u16s(u, 8, eu);
      zorvc::ref::ownzoriDCT8x8FwdCore_8u16s(v, 8, ev);
      ASSERT_TRUE(std::equal(cu, cu + 64, eu) && std::equal(cv, cv + 64, ev));

      Block<uint8_t> dst(16, 8, step, 15 - m);
      // rep runs from 0 to 3 and doubles as the flags, so each alignment sees every choice of
      // filled channels.
      ASSERT_EQ(zoriDCT8x8InvOrSet_16s8u_P2C2(cu, cv, dst.data(), step, rep), StatusOk);
      uint8_t bu[64], bv[64];
      zorvc::ref::ownzoriDCT8x8InvCore_16s8u(cu, bu, 8);
      zorvc::ref::ownzoriDCT8x8InvCore_16s8u(cv, bv, 8);
      for (int i = 0; i < 64; ++i) {
        // The fill is expected to follow the DC alone. Coefficients of real samples have a DC of
        // about 2040 at most, and 2040 >> 3 = 255 still fits a byte.
        ASSERT_EQ(dst.get(2 * (i % 8), i / 8), (rep & 2) ? uint8_t(cu[0] >> 3) : bu[i]);
        ASSERT_EQ(dst.get(2 * (i % 8) + 1, i / 8), (rep & 1) ? uint8_t(cv[0] >> 3) : bv[i]);
      }
      ASSERT_TRUE(dst.guardsIntact());
    }
  // Inputs ending at a protected page: 8 rows of 16 bytes.
  PageEndBlock<uint8_t> in(16, 8, 19);
  int16_t cu[64], cv[64];
  // The pixel values do not matter here; the call has to succeed without reading past byte 19 * 7
  // + 16 = 149.
  EXPECT_EQ(zoriDCT8x8Fwd_8u16s_C2P2(in.data(), 19, cu, cv), StatusOk);
}

TEST(Dct8x8, ChecksInOrderAndNothingWritten) {
  uint8_t blk[128] = {};
  int16_t cu[64], cv[64];
  std::fill(cu, cu + 64, 5);
  std::fill(cv, cv + 64, 5);
  uint8_t out[128];
  std::fill(out, out + 128, 5);
  zt::Snapshot snap;
  // Covers both coefficient blocks and the pixel output, so one snapshot serves the forward and
  // the inverse calls; all were filled with 5 so that a stray zero shows.
  snap.add(cu, sizeof cu).add(cv, sizeof cv).add(out, sizeof out);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDCT8x8Fwd_8u16s_C2P2(nullptr, 16, cu, cv), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDCT8x8Fwd_8u16s_C2P2(blk, 16, nullptr, cv), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDCT8x8Fwd_8u16s_C2P2(blk, 16, cu, nullptr), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDCT8x8InvOrSet_16s8u_P2C2(nullptr, cv, out, 16, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDCT8x8InvOrSet_16s8u_P2C2(cu, nullptr, out, 16, 0), StatusNullPointer, snap);
  EXPECT_EQ(zoriDCT8x8InvOrSet_16s8u_P2C2(cu, cv, nullptr, 16, 0), StatusNullPointer);
  // The checked single-block transforms: pointers, then a step below 1.
  EXPECT_STATUS_NOTHING_WRITTEN(zorvc::ownzoriDCT8x8Fwd_8u16s_C1R(nullptr, 0, cu), StatusNullPointer, snap);
  // The call above passes a null source together with step 0 and must report the pointer; with
  // valid pointers the same step is reported itself.
  EXPECT_STATUS_NOTHING_WRITTEN(zorvc::ownzoriDCT8x8Fwd_8u16s_C1R(blk, 0, cu), StatusBadStep, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zorvc::ownzoriDCT8x8Inv_16s8u_C1R(cu, nullptr, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zorvc::ownzoriDCT8x8Inv_16s8u_C1R(cu, out, -16), StatusBadStep, snap);
  // A step of 1 passes even though the 8-byte rows then overlap: the check refuses only values
  // below 1. The call writes to out, so it has to follow the snapshot checks.
  EXPECT_EQ(zorvc::ownzoriDCT8x8Inv_16s8u_C1R(cu, out, 1), StatusOk);
}

}  // namespace
