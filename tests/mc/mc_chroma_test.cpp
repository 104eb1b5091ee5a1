/*
 * Tests motion compensation of 8x8 and 8x4 chroma blocks whose two components are interleaved byte
 * by byte in the references and destination, while their residuals arrive in two separate planes.
 * chromaPredict and Scene::expected form a scalar model, and the exported functions must match it,
 * a table of hand-worked bytes, and the forms that take interleaved residuals. The internal
 * routine tables are run against their ref counterparts on equal buffers. Scene owns the buffers
 * of one trial; its expected() copies the destination's present bytes, so it must run before the
 * tested call writes there.
 */
#include <gtest/gtest.h>

#include "mc/mc_kernels.h"
#include "mc_test_util.h"
#include "zorvc/mc.h"

namespace {

using namespace zorvc;
using mct::Area;

using OneFn = ZorStatus (*)(const uint8_t*, int32_t, const int16_t*, const int16_t*, int32_t, uint8_t*, int32_t,
                            int32_t, int32_t);
using TwoFn = ZorStatus (*)(const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t, const int16_t*,
                            const int16_t*, int32_t, uint8_t*, int32_t, int32_t);

// Index 0 is the 8-row form and index 1 the 4-row form in both tables. Tests take the row count
// from kOne[k] while also calling kTwo[k], so the two orders must stay in step.
const std::pair<OneFn, int> kOne[] = {{zoriMC8x8_16s8u_P2C2R, 8}, {zoriMC8x4_16s8u_P2C2R, 4}};
const std::pair<TwoFn, int> kTwo[] = {{zoriMC8x8B_16s8u_P2C2R, 8}, {zoriMC8x4B_16s8u_P2C2R, 4}};

// Two-sample averages follow bit 0 of the word; four-point ones add 2 only
// for a word of 0.
int chromaPredict(const Area& s, int y, int x, int32_t mcType, int32_t word) {
  const int hx = mct::mcX(mcType), hy = mct::mcY(mcType);
  if (hx && hy) {
    // The test is on the whole word, not on bit 0: samples 1, 2, 3, 4 give (10 + 2) >> 2 = 3 for
    // word 0, but (10 + 1) >> 2 = 2 for word 2 just as for word 1.
    const int k = word == 0 ? 2 : 1;
    // The horizontal neighbour is at x + 2 because byte x + 1 belongs to the other component.
    return (s.at(y, x) + s.at(y, x + 2) + s.at(y + 1, x) + s.at(y + 1, x + 2) + k) >> 2;
  }
  // Masking makes word 2 round like 0 and -1 like 1: samples 10 and 13 average to 12 for the first
  // pair and to 11 for the second.
  return mct::halfSample(s, y, x, hx, hy, 2, word & 1);
}

// Buffers for one trial, 16 bytes wide because a row holds 8 samples of each component.
struct Scene {
  // Must stay declared ahead of the areas: members are initialised in declaration order, and resU
  // and resV are built from it.
  int32_t resStep;  // both residual planes share it
  Area refF, refB, resU, resV, dst;
  // The references get 2 more bytes per row and one more row than the block, which is what the
  // half-sample positions read. The factors applied to m are odd, so while m runs from 0 to 15
  // each buffer meets all 16 values, in an order that differs from the others.
  Scene(int rows, size_t m, bool extremes)
      : resStep(mct::randomStep(16)),
        refF(18, rows + 1, mct::randomStep(18), m),
        refB(18, rows + 1, mct::randomStep(18), (m * 3) % 16),
        resU(16, rows, resStep, (m * 5) % 16),
        resV(16, rows, resStep, (m * 11) % 16),
        dst(16, rows, mct::randomStep(16), (m * 7) % 16) {
    mct::stressFill(refF, extremes);
    mct::stressFill(refB, extremes);
    mct::randomResidual(resU, 8, rows);
    mct::randomResidual(resV, 8, rows);
  }
  // Even bytes take their residual from the first plane and odd bytes from the second, so bytes 6
  // and 7 both use index 3.
  int residual(int y, int x) const { return (x & 1 ? resV : resU).get16(y, x >> 1); }
  // Models a whole call. tB is ignored when two is false.
  std::vector<uint8_t> expected(int rows, bool two, int32_t tF, int32_t tB, int32_t word) const {
    // Starting from the destination's current contents means that whatever bytes() covers outside
    // the block has to compare as unchanged.
    Area e(16, rows, dst.step());
    e.setBytes(dst.bytes());
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < 16; ++x) {
        const int pf = chromaPredict(refF, y, x, tF, word);
        // Each prediction is rounded by the word first, then the average of the two rounds up
        // whatever the word is. With types 12 and 4, samples 1, 2, 3, 4 and 10, 13, word 1 gives 2
        // and 11, and (2 + 11 + 1) >> 1 = 7.
        const int p = two ? (pf + chromaPredict(refB, y, x, tB, word) + 1) >> 1 : pf;
        e.at(y, x) = mct::clamp255(p + residual(y, x));
      }
    return e.bytes();
  }
};

// Mixes zero, odd, even non-zero and negative words. The even non-zero ones, such as 2, -2 and
// INT32_MIN, tell the two rounding rules apart: bit 0 is clear, yet the word is not 0.
const int32_t kWords[] = {0, 1, 2, 3, -1, -2, 1000, INT32_MIN, INT32_MAX};

TEST(InterleavedChroma, HandWorkedValues) {
  struct Case {
    bool two;
    int32_t tF, tB, word;
    uint8_t f[4], b[4];  // s(0,0), s(0,2), s(1,0), s(1,2)
    int16_t u, v;
    int expected;  // byte 0
  };
  // Type 4 averages vertically, 8 horizontally and 12 both ways; 0x10C and 5 act as 12 and 4, so
  // other bits must have no effect. The residuals of 32767 and -32768 check that the sum
  // saturates: 200 + 32767 does not fit in 16 bits and must still end as 255.
  const Case cases[] = {
      {false, 8, 0, 0, {10, 21, 0, 0}, {}, 0, 0, 16},
      {false, 8, 0, 1, {10, 21, 0, 0}, {}, 0, 0, 15},
      {false, 12, 0, 0, {1, 2, 3, 4}, {}, 0, 0, 3},
      {false, 12, 0, 1, {1, 2, 3, 4}, {}, 0, 0, 2},
      {false, 12, 0, 2, {1, 2, 3, 4}, {}, 0, 0, 2},
      {false, 12, 0, 3, {1, 2, 3, 4}, {}, 0, 0, 2},
      {false, 12, 0, -1, {1, 2, 3, 4}, {}, 0, 0, 2},
      {false, 4, 0, 0, {10, 0, 13, 0}, {}, 0, 0, 12},
      {false, 4, 0, 2, {10, 0, 13, 0}, {}, 0, 0, 12},
      {false, 4, 0, 3, {10, 0, 13, 0}, {}, 0, 0, 11},
      {false, 4, 0, -1, {10, 0, 13, 0}, {}, 0, 0, 11},
      {false, 0, 0, 0, {200, 0, 0, 0}, {}, -300, 0, 0},
      {false, 0, 0, 0, {200, 0, 0, 0}, {}, 32767, 0, 255},
      {false, 0, 0, 0, {0, 0, 0, 0}, {}, -32768, 0, 0},
      {true, 0, 0, 5, {10, 0, 0, 0}, {13, 0, 0, 0}, 0, 0, 12},
      {true, 0, 0, 0, {10, 0, 0, 0}, {13, 0, 0, 0}, -3, 0, 9},
      {true, 12, 4, 0, {1, 2, 3, 4}, {10, 0, 13, 0}, -3, 0, 5},
      {true, 12, 4, 1, {1, 2, 3, 4}, {10, 0, 13, 0}, -3, 0, 4},
      {true, 12, 4, 2, {1, 2, 3, 4}, {10, 0, 13, 0}, -3, 0, 4},
      {true, 0x10C, 5, 2, {1, 2, 3, 4}, {10, 0, 13, 0}, -3, 0, 4},
      {true, 0, 0, 0, {200, 0, 0, 0}, {200, 0, 0, 0}, -300, 0, 0},
      {true, 0, 0, 0, {200, 0, 0, 0}, {200, 0, 0, 0}, 100, 0, 255},
      {true, 0, 0, 0, {200, 0, 0, 0}, {200, 0, 0, 0}, 32767, 0, 255},
      {true, 0, 0, 0, {200, 0, 0, 0}, {200, 0, 0, 0}, -32768, 0, 0},
  };
  for (const Case& c : cases)
    for (int k = 0; k < 2; ++k) {
      // Reference rows are 32 bytes apart, so indexes 32 and 34 are row 1, columns 0 and 2. The
      // ninth row is there for the vertical neighbour of an 8-row block.
      std::vector<uint8_t> rf(32 * 9, 0), rb(32 * 9, 0), dst(16 * 8, 0);
      std::vector<int16_t> u(8 * 8, 0), v(8 * 8, 0);
      rf[0] = c.f[0], rf[2] = c.f[1], rf[32] = c.f[2], rf[34] = c.f[3];
      rb[0] = c.b[0], rb[2] = c.b[1], rb[32] = c.b[2], rb[34] = c.b[3];
      u[0] = c.u, v[0] = c.v;
      const ZorStatus st = c.two ? kTwo[k].first(rf.data(), 32, c.tF, rb.data(), 32, c.tB, u.data(), v.data(), 16,
                                                 dst.data(), 16, c.word)
                                 : kOne[k].first(rf.data(), 32, u.data(), v.data(), 16, dst.data(), 16, c.tF, c.word);
      ASSERT_EQ(st, StatusOk);
      EXPECT_EQ(dst[0], c.expected) << "two " << c.two << " types " << c.tF << "," << c.tB << " word " << c.word;
    }
}

// The first plane goes to the even bytes, the second to the odd ones.
TEST(InterleavedChroma, ResidualPlanesByComponent) {
  std::vector<uint8_t> ref(32 * 9, 100), dst(16 * 8, 0);
  std::vector<int16_t> u(8 * 8, 0), v(8 * 8, 0);
  // Different values for the two planes make a swap visible: 100 + 5 in byte 0 and 100 + 7 in byte
  // 1.
  u[0] = 5, v[0] = 7;
  for (const auto& f : kOne) {
    ASSERT_EQ(f.first(ref.data(), 32, u.data(), v.data(), 16, dst.data(), 16, 0, 0), StatusOk);
    EXPECT_EQ(dst[0], 105);
    EXPECT_EQ(dst[1], 107);
    // Passing the planes the other way round must swap the results, which ties the byte order to
    // the argument order.
    ASSERT_EQ(f.first(ref.data(), 32, v.data(), u.data(), 16, dst.data(), 16, 0, 0), StatusOk);
    EXPECT_EQ(dst[0], 107);
    EXPECT_EQ(dst[1], 105);
  }
}

TEST(InterleavedChroma, ExportsMatchFormula) {
  zt::reseed(21);
  for (int k = 0; k < 2; ++k)
    for (int trial = 0; trial < 160; ++trial) {
      const int rows = kOne[k].second;
      // The selectors run through all 16 pairs before the word changes, so 144 trials cover each
      // pair with each of the nine words; the last 16 trials start again at word 0.
      const int selF = trial % 4, selB = (trial / 4) % 4;
      const int32_t word = kWords[(trial / 16) % 9];
      Scene s(rows, size_t(trial % 16), trial % 3 == 0);
      for (bool two : {false, true}) {
        // The model gets the plain types 0, 4, 8 and 12 while the call gets strayMcType of the
        // same selector, and both must agree. It is recomputed for each value of two because the
        // previous pass has already written to the destination.
        const auto expected = s.expected(rows, two, 4 * selF, 4 * selB, word);
        const ZorStatus st =
            two ? kTwo[k].first(s.refF.origin(), s.refF.step(), mct::strayMcType(selF), s.refB.origin(), s.refB.step(),
                                mct::strayMcType(selB), s.resU.as<int16_t>(), s.resV.as<int16_t>(), s.resStep,
                                s.dst.origin(), s.dst.step(), word)
                : kOne[k].first(s.refF.origin(), s.refF.step(), s.resU.as<int16_t>(), s.resV.as<int16_t>(), s.resStep,
                                s.dst.origin(), s.dst.step(), mct::strayMcType(selF), word);
        ASSERT_EQ(st, StatusOk);
        ASSERT_EQ(s.dst.bytes(), expected)
            << "rows " << rows << " two " << two << " sel " << selF << "," << selB << " word " << word;
        ASSERT_TRUE(s.dst.guardsIntact());
      }
    }
}

TEST(InterleavedChroma, RoutinesMatchPlainForm) {
  zt::reseed(22);
  for (int rows : {8, 4})
    for (int e = 0; e < 32; ++e)
      for (int m : zt::kMisalignments) {
        Scene s(rows, size_t(m), m % 2 == 1);
        const int32_t word = kWords[m % 9];
        // The second destination has the same step and starting bytes, so whole buffers can be
        // compared and not just the block.
        Area other(16, rows, s.dst.step());
        other.setBytes(s.dst.bytes());
        MCChromaBidirArgs b{
            s.refF.origin(),      s.refF.step(),        0,         s.refB.origin(), s.refB.step(), 0,
            s.resU.as<int16_t>(), s.resV.as<int16_t>(), s.resStep, s.dst.origin(),  s.dst.step(),  word};
        // Both versions receive the same argument block with only pDst changed in between. The
        // type fields stay 0, so the index e is what varies between entries.
        ownzoriMC8xNB_16s8u_P2C2R[e](rows, &b);
        b.pDst = other.origin();
        ref::ownzoriMC8xNB_16s8u_P2C2R[e](rows, &b);
        ASSERT_EQ(s.dst.bytes(), other.bytes()) << "two refs entry " << e << " word " << word;
        // The one-reference table is indexed only up to 7, since there is no second selector to
        // encode.
        if (e < 8) {
          MCChromaArgs a{s.refF.origin(),
                         s.refF.step(),
                         s.resU.as<int16_t>(),
                         s.resV.as<int16_t>(),
                         s.resStep,
                         s.dst.origin(),
                         s.dst.step(),
                         0,
                         word};
          ownzoriMC8xN_16s8u_P2C2R[e](rows, &a);
          a.pDst = other.origin();
          ref::ownzoriMC8xN_16s8u_P2C2R[e](rows, &a);
          ASSERT_EQ(s.dst.bytes(), other.bytes()) << "one ref entry " << e << " word " << word;
        }
        ASSERT_TRUE(s.dst.guardsIntact());
      }
}

// With a rounding word of 0 or 1 these are the interleaved 16-wide forms with
// the residual planes interleaved.
TEST(InterleavedChroma, SameAsInterleavedResidualForms) {
  zt::reseed(23);
  for (int k = 0; k < 2; ++k)
    for (int trial = 0; trial < 32; ++trial) {
      const int rows = kOne[k].second, selF = trial % 4, selB = (trial / 4) % 4, r = (trial / 16) % 2;
      Scene s(rows, size_t(trial % 16), false);
      // Residuals are laid out 16 to a row, alternating between the planes, hence the step of 32
      // bytes passed along with them below.
      std::vector<int16_t> res(16 * size_t(rows));
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 16; ++x) res[size_t(16 * y + x)] = int16_t(s.residual(y, x));
      std::vector<uint8_t> a(16 * size_t(rows)), b(16 * size_t(rows));
      kOne[k].first(s.refF.origin(), s.refF.step(), s.resU.as<int16_t>(), s.resV.as<int16_t>(), s.resStep, a.data(), 16,
                    4 * selF, r);
      (k == 0 ? zoriMC16x8UV_8u_C1 : zoriMC16x4_8u_C1)(s.refF.origin(), s.refF.step(), res.data(), 32, b.data(), 16,
                                                       4 * selF, r);
      EXPECT_EQ(a, b) << "one ref sel " << selF << " r " << r;
      kTwo[k].first(s.refF.origin(), s.refF.step(), 4 * selF, s.refB.origin(), s.refB.step(), 4 * selB,
                    s.resU.as<int16_t>(), s.resV.as<int16_t>(), s.resStep, a.data(), 16, r);
      (k == 0 ? zoriMC16x8BUV_8u_C1 : zoriMC16x4B_8u_C1)(s.refF.origin(), s.refF.step(), 4 * selF, s.refB.origin(),
                                                         s.refB.step(), 4 * selB, res.data(), 32, b.data(), 16, r);
      EXPECT_EQ(a, b) << "two refs sel " << selF << "," << selB << " r " << r;
    }
}

TEST(InterleavedChroma, ReadsExactlyItsAreas) {
  zt::reseed(24);
  for (int rows : {8, 4})
    for (int e = 0; e < 32; ++e)
      for (auto side : {zt::GuardPage::Side::After, zt::GuardPage::Side::Before}) {
        // Bits 1 and 2 of the entry index select the first reference's filter and bits 3 and 4 the
        // second's. Entry 13 gives selF = 2 and selB = 1: two more bytes per row for the first,
        // one more row for the second.
        const int selF = (e >> 1) & 3, selB = e >> 3;
        // One reference is walked with a positive step and the other with a negative one; the
        // residual step changes sign with the guarded side.
        const int32_t stepF = 21, stepB = -19, resStep = side == zt::GuardPage::Side::After ? 16 : -16;
        mct::PagedArea rf(16 + 2 * (selF >> 1), rows + (selF & 1), stepF, side);
        mct::PagedArea rb(16 + 2 * (selB >> 1), rows + (selB & 1), stepB, side);
        mct::PagedArea u(16, rows, resStep, side), v(16, rows, resStep, side);
        Area a(16, rows, 16), b(16, rows, 16);
        const auto* pu = reinterpret_cast<const int16_t*>(u.origin());
        const auto* pv = reinterpret_cast<const int16_t*>(v.origin());
        MCChromaBidirArgs args{rf.origin(), stepF, 0, rb.origin(), stepB, 0, pu, pv, resStep, a.origin(), 16, 0};
        ownzoriMC8xNB_16s8u_P2C2R[e](rows, &args);
        args.pDst = b.origin();
        ref::ownzoriMC8xNB_16s8u_P2C2R[e](rows, &args);
        ASSERT_EQ(a.bytes(), b.bytes());
        if (e < 8) {
          MCChromaArgs one{rf.origin(), stepF, pu, pv, resStep, a.origin(), 16, 0, 1};
          ownzoriMC8xN_16s8u_P2C2R[e](rows, &one);
          one.pDst = b.origin();
          ref::ownzoriMC8xN_16s8u_P2C2R[e](rows, &one);
          ASSERT_EQ(a.bytes(), b.bytes());
        }
      }
}

TEST(InterleavedChroma, NullPointers) {
  std::vector<uint8_t> r1(32 * 9, 1), r2(32 * 9, 2), dst(16 * 8, 9);
  std::vector<int16_t> u(64, 3), v(64, 4);
  zt::Snapshot snap;
  snap.add(dst.data(), dst.size());
  for (int k = 0; k < 2; ++k) {
    // One pointer is null in each pass, and the destination snapshot must stay as it was.
    for (int n = 0; n < 4; ++n)
      EXPECT_STATUS_NOTHING_WRITTEN(
          kOne[k].first(n == 0 ? nullptr : r1.data(), 32, n == 1 ? nullptr : u.data(), n == 2 ? nullptr : v.data(), 16,
                        n == 3 ? nullptr : dst.data(), 16, 12, 0),
          StatusNullPointer, snap);
    for (int n = 0; n < 5; ++n)
      EXPECT_STATUS_NOTHING_WRITTEN(kTwo[k].first(n == 0 ? nullptr : r1.data(), 32, 12, n == 1 ? nullptr : r2.data(),
                                                  32, 8, n == 2 ? nullptr : u.data(), n == 3 ? nullptr : v.data(), 16,
                                                  n == 4 ? nullptr : dst.data(), 16, 0),
                                    StatusNullPointer, snap);
  }
}

}  // namespace
