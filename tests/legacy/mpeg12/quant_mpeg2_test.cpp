/*
 * Checks the MPEG-2 forward and inverse quantisers against the same arithmetic written out in
 * plain C++. The functions work in place, so each test keeps the input block, runs the call on a
 * copy and computes every expected value from the input. Random blocks, QPs and weights cover the
 * general case; small fixed blocks pin the edges, such as QP 1, the most negative sample and a
 * DC-only block. The last test checks that rejected arguments leave the block and the count as
 * they were.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "support/test_support.h"
#include "zorvc.h"

namespace {

// The default intra quantiser matrix of MPEG-2, raster order.
constexpr int kDefaultIntra[64] = {8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37,
                                   19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
                                   22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
                                   26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

// Rounds each reciprocal to six decimals before the conversion to float: weight 19 gives 0.052632,
// not 1.0f / 19. The difference can move a product across an integer, and the truncation in
// forwardLevel would then give another level.
std::vector<float> defaultReciprocals() {
  std::vector<float> r(64);
  for (int k = 0; k < 64; ++k) r[size_t(k)] = float(std::round(1e6 / kDefaultIntra[k]) / 1e6);
  return r;
}

// Keeps each step in single precision and in this order, since another order may round differently
// just before the truncation. With x 100, QP 4 and weight 16: 16 / 4 = 4, 400 * 0.0625 = 25. The
// clamp is symmetric, so -2048 is not a possible level.
int16_t forwardLevel(int16_t x, int32_t qp, float recip) {
  const float s = 16.0f / float(qp);
  const float xs = float(x) * s;
  const float v = xs * recip;
  const float t = std::trunc(v);
  return int16_t(t > 2047 ? 2047 : t < -2047 ? -2047 : t);
}

// Takes the block as it was before the call in `in`. For intra blocks the DC must come through
// unchanged and stays out of the count, even when it is not zero.
void expectForward(const std::vector<int16_t>& in, const std::vector<int16_t>& out, int32_t count, int32_t qp,
                   const std::vector<float>& r, bool intra) {
  int32_t n = 0;
  for (int k = 0; k < 64; ++k) {
    const int16_t want = intra && k == 0 ? in[0] : forwardLevel(in[size_t(k)], qp, r[size_t(k)]);
    ASSERT_EQ(out[size_t(k)], want) << k << " x=" << in[size_t(k)] << " qp=" << qp;
    n += (!intra || k > 0) && want != 0;
  }
  EXPECT_EQ(count, n);
}

TEST(Mpeg2Quant, ForwardWithReciprocalTablesAndTheDefault) {
  zt::reseed(31);
  const auto dflt = defaultReciprocals();
  for (int trial = 0; trial < 600; ++trial) {
    // The negative QPs fall on multiples of 50, which are even trials, so they reach just the
    // intra form. The sign goes into the scale and flips the levels.
    const int32_t qp = int32_t(zt::randInt(1, 112)) * (trial % 50 == 0 ? -1 : 1);
    // Every seventh trial uses the full 16-bit range, which drives large samples into the clamp at
    // 2047.
    auto block = zt::randomVector<int16_t>(64, trial % 7 == 0 ? -32768 : -2048, trial % 7 == 0 ? 32767 : 2047);
    std::vector<float> r(64);
    for (auto& v : r) v = 1.0f / float(zt::randInt(1, 255));
    const bool useDefault = trial % 3 == 0, intra = trial % 2 == 0;
    std::vector<int16_t> out = block;
    int32_t count = -1;
    const float* table = useDefault ? nullptr : r.data();
    // Odd trials that drew the default table run neither branch: for the non-intra form a null
    // table selects the flat integer arithmetic, which the next test covers.
    if (intra) {
      ASSERT_EQ(zoriQuantIntra_MPEG2_16s_C1I(out.data(), qp, table, &count), StatusOk);
      expectForward(block, out, count, qp, useDefault ? dflt : r, true);
    } else if (!useDefault) {
      ASSERT_EQ(zoriQuant_MPEG2_16s_C1I(out.data(), qp, table, &count), StatusOk);
      expectForward(block, out, count, qp, r, false);
    }
  }
}

TEST(Mpeg2Quant, FlatNonIntraAndItsEdges) {
  zt::reseed(32);
  for (int trial = 0; trial < 300; ++trial) {
    // Starts at 2 because QP 1 leaves the block unchanged and has its own check below.
    const int32_t qp = int32_t(zt::randInt(2, 112));
    auto block = zt::randomVector<int16_t>(64, -32768, 32767);
    std::vector<int16_t> out = block;
    int32_t count = 0;
    ASSERT_EQ(zoriQuant_MPEG2_16s_C1I(out.data(), qp, nullptr, &count), StatusOk);
    // A rounded 16-bit fixed-point reciprocal, which must not be replaced by a division. QP 5
    // gives 13107, and 100 becomes (100 * 13107) >> 16 = 19, where 100 / 5 would be 20.
    const int64_t r = (65536 + qp / 2) / qp;
    int32_t n = 0;
    for (int k = 0; k < 64; ++k) {
      const int64_t x = block[size_t(k)];
      const int64_t a = x == -32768 ? 32767 : std::llabs(x);
      // The shift works on the magnitude and the sign is put back afterwards, so levels truncate
      // toward zero. The cap matters for QPs up to 15; at QP 16 the largest magnitude gives
      // exactly 2047.
      const int64_t q = std::min<int64_t>((a * r) >> 16, 2047);
      ASSERT_EQ(out[size_t(k)], x < 0 ? -q : q);
      n += q != 0;
    }
    EXPECT_EQ(count, n);
  }
  int16_t m[64] = {-32768, 32767};
  int32_t count = 0;
  ASSERT_EQ(zoriQuant_MPEG2_16s_C1I(m, 70, nullptr, &count), StatusOk);
  EXPECT_EQ(m[0], -467);  // |-32768| counts as 32767: (32767 * 936) >> 16
  EXPECT_EQ(m[1], 467);
  int16_t b[64] = {3};
  ASSERT_EQ(zoriQuant_MPEG2_16s_C1I(b, 3, nullptr, &count), StatusOk);
  EXPECT_EQ(b[0], 0);  // (3 * 21845) >> 16 = 0
  int16_t c[64] = {5000, -7000, 0, 1};
  ASSERT_EQ(zoriQuant_MPEG2_16s_C1I(c, 1, nullptr, &count), StatusOk);
  EXPECT_EQ(c[0], 5000);  // QP 1 leaves the block alone and counts
  EXPECT_EQ(c[1], -7000);
  EXPECT_EQ(count, 3);
  // Unlike the flat form, the intra form still clamps at QP 1: 30000 * 16 * 0.0625 is 30000, which
  // is cut to 2047.
  int16_t d[64] = {9, 30000};
  ASSERT_EQ(zoriQuantIntra_MPEG2_16s_C1I(d, 1, nullptr, &count), StatusOk);
  EXPECT_EQ(d[0], 9);  // the DC stays and is not counted
  EXPECT_EQ(d[1], 2047);
  EXPECT_EQ(count, 1);
  int16_t e[64] = {77};
  ASSERT_EQ(zoriQuantIntra_MPEG2_16s_C1I(e, 4, nullptr, &count), StatusOk);
  EXPECT_EQ(count, 0);
}

// Reconstruction as the MPEG-2 standard writes it, with mismatch control.
void mismatch(std::vector<int64_t>& v) {
  // An even sum is made odd by toggling the lowest bit of the last coefficient: 40 becomes 41 and
  // 7 becomes 6. An odd sum changes nothing.
  int64_t sum = 0;
  for (int64_t x : v) sum += x;
  if (sum % 2 == 0) v[63] += (v[63] % 2 == 0) ? 1 : -1;
}

TEST(Mpeg2Quant, InverseFormsMatchTheStandardsArithmetic) {
  zt::reseed(33);
  for (int trial = 0; trial < 900; ++trial) {
    const int kind = trial % 3;  // intra, weighted non-intra, flat non-intra
    const int32_t qp = int32_t(zt::randInt(1, 112));
    std::vector<int16_t> w(64);
    for (auto& x : w) x = int16_t(zt::randInt(1, 255));
    std::vector<int16_t> block(64);
    std::vector<int64_t> want(64);
    for (int k = 0; k < 64; ++k) {
      // Levels whose reconstruction stays in -2048..2047.
      const int64_t scale = kind == 0 ? int64_t(qp) * w[size_t(k)] : kind == 1 ? 2 * int64_t(qp) * w[size_t(k)] : qp;
      // The largest level that stays in range, less one to leave room for the extra half step of
      // the non-intra forms. Weighted non-intra with QP 2 and weight 16: 65504 / 64 - 1 = 1022,
      // which gives 2045 * 32 / 32 = 2045.
      const int64_t limit = std::max<int64_t>(0, (kind == 0 ? 2047 * 16 : kind == 1 ? 2047 * 32 : 2047 * 2) / scale - 1);
      const int64_t x = zt::randInt(-std::min<int64_t>(limit, 2047), std::min<int64_t>(limit, 2047)) *
                        (zt::randInt(0, 3) == 0 ? 1 : 0);
      block[size_t(k)] = int16_t(x);
      // The sign term is 0 for level 0, so a zero coefficient gets no half step and stays zero.
      const int64_t s = (x > 0) - (x < 0);
      if (kind == 0) want[size_t(k)] = k == 0 ? x : (x * qp * w[size_t(k)]) / 16;
      if (kind == 1) want[size_t(k)] = ((2 * x + s) * w[size_t(k)] * qp) / 32;
      if (kind == 2) want[size_t(k)] = std::clamp<int64_t>(((2 * x + s) * qp) / 2, -2048, 2047);
    }
    // The DC is replaced before the mismatch step because it is part of the sum.
    if (kind == 0) block[0] = int16_t(zt::randInt(0, 2047)), want[0] = block[0];
    mismatch(want);
    std::vector<int16_t> out = block;
    ZorStatus st = kind == 0   ? zoriQuantInvIntra_MPEG2_16s_C1I(out.data(), qp, w.data())
                   : kind == 1 ? zoriQuantInv_MPEG2_16s_C1I(out.data(), qp, w.data())
                               : zoriQuantInv_MPEG2_16s_C1I(out.data(), qp, nullptr);
    ASSERT_EQ(st, StatusOk);
    for (int k = 0; k < 64; ++k) ASSERT_EQ(out[size_t(k)], want[size_t(k)]) << "kind " << kind << " k " << k;
  }
  std::vector<int16_t> w(64, 16);
  // A lone DC of 8 has an even sum, so position 63 becomes 1; the 7 below is already odd and
  // leaves it at 0.
  int16_t even[64] = {8};
  ASSERT_EQ(zoriQuantInvIntra_MPEG2_16s_C1I(even, 5, w.data()), StatusOk);
  EXPECT_EQ(even[63], 1);
  int16_t odd[64] = {7};
  ASSERT_EQ(zoriQuantInvIntra_MPEG2_16s_C1I(odd, 5, w.data()), StatusOk);
  EXPECT_EQ(odd[63], 0);
  int16_t one[64] = {1};
  ASSERT_EQ(zoriQuantInv_MPEG2_16s_C1I(one, 2, nullptr), StatusOk);
  EXPECT_EQ(one[0], 3);  // (3 * 2) / 2; sum 3 is odd
}

TEST(Mpeg2Quant, ChecksWriteNothing) {
  int16_t b[64] = {100, 200};
  int32_t count = 55;
  zt::Snapshot snap;
  snap.add(b, sizeof b).addValue(count);
  // Both the null block and the zero QP are wrong here; the expected status fixes that the pointer
  // check comes first.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantIntra_MPEG2_16s_C1I(nullptr, 0, nullptr, &count), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantIntra_MPEG2_16s_C1I(b, 4, nullptr, nullptr), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantIntra_MPEG2_16s_C1I(b, 0, nullptr, &count), StatusDivisorZero, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuant_MPEG2_16s_C1I(b, 0, nullptr, &count), StatusDivisorZero, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuant_MPEG2_16s_C1I(b, 3, nullptr, nullptr), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInvIntra_MPEG2_16s_C1I(b, 3, nullptr), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInvIntra_MPEG2_16s_C1I(nullptr, 3, nullptr), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInv_MPEG2_16s_C1I(nullptr, 3, nullptr), StatusNullPointer, snap);
}

}  // namespace
