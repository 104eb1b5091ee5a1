/*
 * Checks a family of block-difference kernels: each subtracts a prediction, read from one or two
 * references at full or half-sample positions, from an 8-bit current block and stores 16-bit
 * differences. Tables of function pointers with block sizes drive the tests, so one loop body
 * serves several kernels. Hand-worked cases pin rounding and code masking, then random inputs go
 * both through a kernel and through the plain functions in zorvc::ref, and the outputs must agree.
 * References sit in a RefArea, whose end touches a protected page, so a read past the needed bytes
 * faults instead of passing unnoticed. The final test passes null pointers and expects untouched
 * outputs.
 */
#include "block_arith_fixture.h"
#include "core/diff.h"
#include "zorvc/core_blocks.h"

namespace {

using namespace cbt;
using zorvc::blk::HalfPel;

// HalfSampleTypeFlags by (code & 12) / 4: 0 full, 4 vertical, 8 horizontal, 12 both.
constexpr HalfPel kTypePos[4] = {{false, false}, {false, true}, {true, false}, {true, true}};
// Only bits 2 and 3 of the code count. 5 gives 1 (vertical), 16 gives 0 (full), and -4 shifted
// right is -1, which masks to 3 (both).
HalfPel typePos(int32_t code) { return kTypePos[(code >> 2) & 3]; }

using FwdC1 = ZorStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int16_t*, int32_t, int16_t*, int32_t,
                            int32_t, int32_t);
using FwdC2 = ZorStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int16_t*, int32_t, int16_t*, int32_t,
                            int32_t, int32_t);
using BidirC1 = ZorStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t,
                              int32_t, int16_t*, int32_t, int32_t);
using BidirC2 = ZorStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t,
                              int32_t, int16_t*, int32_t, int16_t*, int32_t, int32_t);

// Sizes are in samples, which are also bytes on the 8-bit side; the 16-bit outputs need twice that
// per row.
struct FwdC1Case {
  FwdC1 fn;
  int w, h;
};
// ForwardC1MatchesReference picks entries with rep % 6, so that modulus has to follow the number
// of entries here.
const FwdC1Case kFwdC1[] = {{zoriGetDiff16x16_8u16s_C1, 16, 16}, {zoriGetDiff16x8_8u16s_C1, 16, 8},
                            {zoriGetDiff8x16_8u16s_C1, 8, 16},   {zoriGetDiff8x8_8u16s_C1, 8, 8},
                            {zoriGetDiff8x4_8u16s_C1, 8, 4},     {zoriGetDiff4x4_8u16s_C1, 4, 4}};
// No width is stored: a row holds 8 samples of each of two interleaved components, 16 bytes in
// all.
struct FwdC2Case {
  FwdC2 fn;
  int h;
};
// The order matters: CurrentBlockReadsOnlyItsArea indexes this table by 0 and 1 and takes the
// heights as 8 and then 4 without reading h.
const FwdC2Case kFwdC2[] = {{zoriGetDiff8x8_8u16s_C2P2, 8}, {zoriGetDiff8x4_8u16s_C2P2, 4}};
struct BidirC1Case {
  BidirC1 fn;
  int w, h;
};
// BidirectionalMatchesReference uses rep % 7 and sends remainders 0 to 4 here and 5 and 6 to
// kBidirC2, so a new entry means changing that split as well.
const BidirC1Case kBidirC1[] = {{zoriGetDiff16x16B_8u16s_C1, 16, 16}, {zoriGetDiff16x8B_8u16s_C1, 16, 8},
                                {zoriGetDiff8x16B_8u16s_C1, 8, 16},   {zoriGetDiff8x8B_8u16s_C1, 8, 8},
                                {zoriGetDiff8x4B_8u16s_C1, 8, 4}};
struct BidirC2Case {
  BidirC2 fn;
  int h;
};
// Kept in the same order as kFwdC2, because one index selects from both tables in
// CurrentBlockReadsOnlyItsArea.
const BidirC2Case kBidirC2[] = {{zoriGetDiff8x8B_8u16s_C2P2, 8}, {zoriGetDiff8x4B_8u16s_C2P2, 4}};

// A reference of exactly the area a position reads (n: neighbour distance),
// ending at a protected page, filled from `src`.
struct RefArea {
  // A horizontal half position needs n more bytes per row and a vertical one needs one more row. A
  // 16x8 block at both half positions takes 17x9 bytes with n = 1 and 18x9 with n = 2; at the full
  // position it takes exactly 16x8.
  RefArea(const Block<uint8_t>& src, int wBytes, int h, HalfPel p, int n, int step)
      : w(wBytes + (p.h ? n : 0)), rows(h + (p.v ? 1 : 0)), stepBytes(step), page(w, rows, step) {
    page.copyFrom(src, w, rows);
  }
  // These must stay declared before page: members are initialised in declaration order, and page
  // is built from w and rows.
  int w, rows, stepBytes;
  PageEndBlock<uint8_t> page;
};

// The range goes below 0 and above 15 on purpose, so that bits outside the two position bits are
// often set and have to be ignored by the kernels.
int pickCode() { return int(zt::randInt(-40, 300)); }

// ---- hand-worked cases --------------------------------------------------------------

TEST(GetDiff, ForwardRoundingAndMasking) {
  // Reference columns alternate 1, 2; rows alternate 1, 2 at column 0.
  uint8_t ref[17 * 17];
  // The result is a checkerboard. A horizontal or vertical pair is 1 and 2, averaging to (1 + 2 +
  // 1) >> 1 = 2 with rc 0 and (1 + 2) >> 1 = 1 with rc 1. Four samples sum to 6, and 6 / 4
  // likewise goes up to 2 or down to 1.
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 17; ++x) ref[17 * y + x] = uint8_t(1 + ((x + y) & 1));
  uint8_t cur[16 * 16];
  std::fill(cur, cur + 256, 100);
  int16_t diff[256], pred[256];
  // pred00 is the prediction expected for sample 0. Codes 5 and 7 must act like 4, and 16 like 0,
  // since the other bits are masked off.
  struct Case {
    int32_t mcType, rc, pred00;
  } const cases[] = {{0, 0, 1}, {8, 0, 2}, {8, 1, 1}, {4, 0, 2}, {4, 1, 1}, {5, 1, 1}, {7, 0, 2},
                     {16, 0, 1}, {-4, 0, 2},  // -4 & 12 = 12: samples 1, 2, 2, 1
                     {12, 0, 2}, {12, 1, 1}};
  for (const FwdC1Case& f : kFwdC1)
    for (const Case& c : cases) {
      // The steps are sized for the widest block and shared by the narrower ones; output steps are
      // in bytes, so 32 means 16 values of int16_t.
      ASSERT_EQ(f.fn(cur, 16, ref, 17, diff, 32, pred, 32, c.mcType, c.rc), StatusOk);
      const int expect = f.w == 4 ? 1 : c.pred00;  // 4x4: always the full-sample reference
      EXPECT_EQ(diff[0], 100 - expect) << f.w << "x" << f.h << " mcType " << c.mcType << " rc " << c.rc;
      // The 4x4 kernel leaves the prediction buffer alone, so pred would still hold what a
      // previous kernel stored there.
      if (f.w != 4) {
        EXPECT_EQ(pred[0], expect);
      }
    }
  // Four samples 1, 1, 1, 2 give 1 with either rounding.
  uint8_t r2[9 * 5];
  std::fill(r2, r2 + sizeof r2, 1);
  // Row 1, column 1 is the diagonal neighbour of sample 0, which enters its prediction only when
  // both half positions are set.
  r2[9 + 1] = 2;
  for (int rc : {0, 1}) {
    // For the one-component forward kernels the prediction output is optional: a null pointer with
    // step 0 still returns StatusOk.
    ASSERT_EQ(zoriGetDiff8x4_8u16s_C1(cur, 16, r2, 9, diff, 16, nullptr, 0, 12, rc), StatusOk);
    EXPECT_EQ(diff[0], 99);
  }
}

TEST(GetDiff, ForwardExtremesAndPredictorOutput) {
  uint8_t cur[256], ref[17 * 17];
  std::fill(cur, cur + 256, 0);
  std::fill(ref, ref + sizeof ref, 255);
  int16_t diff[256], pred[256];
  std::fill(pred, pred + 256, 7);
  // Four samples of 255 sum to 1020, which no longer fits 8 bits before the division, and the
  // result of 0 - 255 needs a signed 16-bit output.
  ASSERT_EQ(zoriGetDiff16x16_8u16s_C1(cur, 16, ref, 17, diff, 32, nullptr, 32, 12, 0), StatusOk);
  for (int16_t d : diff) EXPECT_EQ(d, -255);
  for (int16_t p : pred) EXPECT_EQ(p, 7);  // no prediction without a pointer
  // Using the reference as the current block makes the differences 0, while the prediction output
  // must show the plain reference samples.
  ASSERT_EQ(zoriGetDiff16x16_8u16s_C1(ref, 17, ref, 17, diff, 32, pred, 32, 0, 0), StatusOk);
  for (int16_t d : diff) EXPECT_EQ(d, 0);
  for (int16_t p : pred) EXPECT_EQ(p, 255);
}

TEST(GetDiff, BidirectionalHandCases) {
  uint8_t cur[2 * 16], refF[3 * 17], refB[3 * 17];
  int16_t diff[16 * 2];
  // Full-sample both: 10 - ((3 + 4 + 1) >> 1) = 6 whatever the rounding.
  std::fill(cur, cur + 32, 10);
  std::fill(refF, refF + 51, 3);
  std::fill(refB, refB + 51, 4);
  for (int rc : {0, 1}) {
    ASSERT_EQ(zoriGetDiff8x4B_8u16s_C1(cur, 8, refF, 8, 0, refB, 8, 0, diff, 16, rc), StatusOk);
    EXPECT_EQ(diff[0], 6);
  }
  // Forward horizontal over 10, 13; backward full 21; current 30.
  for (int i = 0; i < 51; ++i) refF[i] = (i % 17) % 2 ? 13 : 10;
  std::fill(refB, refB + 51, 21);
  std::fill(cur, cur + 32, 30);
  // With rc 0 the forward pair gives (10 + 13 + 1) >> 1 = 12, the two references (12 + 21 + 1) >>
  // 1 = 17, and 30 - 17 = 13. With rc 1 the pair gives 11, then (11 + 21 + 1) >> 1 = 16 and 14
  // remains. So rc steers the interpolation but not the final average, and rc 2 acts like 0
  // because only its low bit counts.
  struct Case {
    int32_t f, b, rc, expect;
  } const cases[] = {{8, 0, 0, 13}, {8, 0, 1, 14}, {0x10C & ~4, 3, 0, 13}, {8, 0, 2, 13}};
  for (const Case& c : cases) {
    // Steps of 0 make every row read and write the same bytes, which lets a 16x8 call run on these
    // small buffers.
    ASSERT_EQ(zoriGetDiff16x8B_8u16s_C1(cur, 0, refF, 0, c.f, refB, 0, c.b, diff, 0, c.rc), StatusOk);
    EXPECT_EQ(diff[0], c.expect) << c.f << " " << c.rc;
    // The same with the references swapped.
    ASSERT_EQ(zoriGetDiff16x8B_8u16s_C1(cur, 0, refB, 0, c.b, refF, 0, c.f, diff, 0, c.rc), StatusOk);
    EXPECT_EQ(diff[0], c.expect);
  }
  std::fill(cur, cur + 32, 255);
  std::fill(refF, refF + 51, 0);
  std::fill(refB, refB + 51, 0);
  ASSERT_EQ(zoriGetDiff8x8B_8u16s_C1(cur, 0, refF, 0, 12, refB, 0, 7, diff, 0, 0), StatusOk);
  EXPECT_EQ(diff[7], 255);
  // The roles are exchanged here: the zero buffer is the current block and the 255 buffer serves
  // as both references, giving the negative extreme.
  ASSERT_EQ(zoriGetDiff8x8B_8u16s_C1(refF, 0, cur, 0, 12, cur, 0, 7, diff, 0, 1), StatusOk);
  EXPECT_EQ(diff[7], -255);
}

TEST(GetDiff, TwoComponentFormsSplitEvenAndOddBytes) {
  uint8_t cur[16 * 8], ref[18 * 9];
  // Even bytes belong to component 1 and odd bytes to component 2, so a kernel that mixes them up
  // shows 200 where 100 belongs.
  for (int i = 0; i < 128; ++i) cur[i] = uint8_t(i % 2 ? 200 : 100);
  std::fill(ref, ref + sizeof ref, 0);
  for (int y = 0; y < 9; ++y) ref[18 * y + 2] = 10;  // component 1, sample 1
  int16_t d1[64], d2[64];
  ASSERT_EQ(zoriGetDiff8x8_8u16s_C2P2(cur, 16, ref, 18, d1, 16, d2, 16, 8, 0), StatusOk);
  EXPECT_EQ(d1[0], 100 - 5);  // (0 + 10 + 1) >> 1: the neighbour two bytes on
  EXPECT_EQ(d1[1], 100 - 5);  // 10 and 0
  EXPECT_EQ(d1[2], 100);
  EXPECT_EQ(d2[0], 200);
  ASSERT_EQ(zoriGetDiff8x4B_8u16s_C2P2(cur, 16, ref, 18, 8, ref, 18, 0, d1, 16, d2, 16, 1), StatusOk);
  EXPECT_EQ(d1[0], 100 - ((5 + 0 + 1) >> 1));  // (0 + 10) >> 1 = 5, then averaged half up with 0
  EXPECT_EQ(d2[3], 200);
}

// ---- kernels against the plain reference ------------------------------------------------

TEST(GetDiff, ForwardC1MatchesReference) {
  zt::reseed(30);
  Block<uint8_t> src(17, 17, 17);
  for (int rep = 0; rep < 400; ++rep) {
    const FwdC1Case& f = kFwdC1[rep % 6];
    const int32_t code = pickCode(), rc = int32_t(zt::randInt(0, 3));
    // The 4x4 kernel ignores the code, so its reference area gets no extra column or row, and
    // touching a neighbour would reach the protected page.
    const HalfPel p = f.w == 4 ? HalfPel{false, false} : typePos(code);
    // Every fifth run uses only 254 and 255, where sums of samples are largest and narrow
    // intermediate arithmetic would show.
    src.randomize(rep % 5 == 0 ? 254 : 0, 255);
    const int rs = pickStep(f.w + 1);
    RefArea ref(src, f.w, f.h, p, 1, rs);
    // Multiplying by 3 or 5 modulo 16 still visits all sixteen values, so the blocks below are
    // built with varied combinations of their last argument.
    const int m = rep % 16, cs = pickStep(f.w), ds = pickStep(2 * f.w), ps = pickStep(2 * f.w);
    Block<uint8_t> cur(f.w, f.h, cs, m);
    cur.randomize(0, 255);
    const bool withPred = rep % 3 != 0;
    Block<int16_t> d(f.w, f.h, ds, (m * 3) & 15), dRef(f.w, f.h, ds, (m * 3) & 15);
    // Both blocks of a pair are built with equal arguments and must start out equal: when no
    // prediction is written, the comparison is between two untouched blocks.
    Block<int16_t> pr(f.w, f.h, ps, (m * 5) & 15), prRef(f.w, f.h, ps, (m * 5) & 15);
    ASSERT_EQ(f.fn(cur.data(), cs, ref.page.data(), rs, d.data(), ds, withPred ? pr.data() : nullptr, ps, code, rc),
              StatusOk);
    // The reference receives the decoded position and rc & 1, whereas the kernel got the raw code
    // and an rc of 0 to 3, so the masking is tested too.
    zorvc::ref::getDiffC1(f.w, f.h, p, cur.data(), cs, ref.page.data(), rs, dRef.data(), ds,
                          withPred && f.w != 4 ? prRef.data() : nullptr, ps, rc & 1);
    ASSERT_EQ(d.bytes(), dRef.bytes()) << f.w << "x" << f.h << " code " << code << " rc " << rc;
    ASSERT_EQ(pr.bytes(), prRef.bytes());
    ASSERT_TRUE(d.guardsIntact() && pr.guardsIntact());
  }
}

TEST(GetDiff, ForwardC2P2MatchesReference) {
  zt::reseed(31);
  Block<uint8_t> src(18, 9, 18);
  for (int rep = 0; rep < 200; ++rep) {
    const FwdC2Case& f = kFwdC2[rep % 2];
    const int32_t code = pickCode(), rc = int32_t(zt::randInt(0, 3));
    src.randomize(0, 255);
    const int rs = pickStep(18);
    // The neighbour distance is 2 because the next sample of the same component lies two bytes on.
    RefArea ref(src, 16, f.h, typePos(code), 2, rs);
    const int m = rep % 16, cs = pickStep(16), s1 = pickStep(16), s2 = pickStep(16);
    Block<uint8_t> cur(16, f.h, cs, m);
    cur.randomize(0, 255);
    // m and 15 - m are never equal, so the two outputs are always built with different last
    // arguments.
    Block<int16_t> d1(8, f.h, s1, m), d2(8, f.h, s2, 15 - m), d1Ref(8, f.h, s1, m), d2Ref(8, f.h, s2, 15 - m);
    ASSERT_EQ(f.fn(cur.data(), cs, ref.page.data(), rs, d1.data(), s1, d2.data(), s2, code, rc), StatusOk);
    zorvc::ref::getDiffC2P2(f.h, typePos(code), cur.data(), cs, ref.page.data(), rs, d1Ref.data(), s1, d2Ref.data(),
                            s2, rc & 1);
    ASSERT_EQ(d1.bytes(), d1Ref.bytes()) << code;
    ASSERT_EQ(d2.bytes(), d2Ref.bytes()) << code;
    ASSERT_TRUE(d1.guardsIntact() && d2.guardsIntact());
  }
}

TEST(GetDiff, BidirectionalMatchesReference) {
  zt::reseed(32);
  Block<uint8_t> srcF(18, 17, 18), srcB(18, 17, 18);
  for (int rep = 0; rep < 700; ++rep) {
    const bool two = rep % 7 >= 5;
    const int h = two ? kBidirC2[rep % 2].h : kBidirC1[rep % 7].h;
    // w counts bytes of a current row, so it is 16 for two components. The one-component table is
    // read only when two is false, which keeps rep % 7 within its five entries.
    const int w = two ? 16 : kBidirC1[rep % 7].w, n = two ? 2 : 1;
    const int32_t cf = pickCode(), cb = pickCode(), rc = int32_t(zt::randInt(0, 3));
    srcF.randomize(0, 255);
    // Every ninth backward reference is entirely 255, the upper limit of the averaging.
    srcB.randomize(rep % 9 == 0 ? 255 : 0, 255);
    const int fs = pickStep(w + n), bs = pickStep(w + n);
    RefArea rf(srcF, w, h, typePos(cf), n, fs), rb(srcB, w, h, typePos(cb), n, bs);
    const int m = rep % 16, cs = pickStep(w), s1 = pickStep(2 * w), s2 = pickStep(16);
    Block<uint8_t> cur(w, h, cs, m);
    cur.randomize(0, 255);
    const int ow = two ? 8 : w;
    Block<int16_t> d1(ow, h, s1, 15 - m), d2(8, h, s2, m), d1Ref(ow, h, s1, 15 - m), d2Ref(8, h, s2, m);
    if (two)
      ASSERT_EQ(kBidirC2[rep % 2].fn(cur.data(), cs, rf.page.data(), fs, cf, rb.page.data(), bs, cb, d1.data(), s1,
                                     d2.data(), s2, rc),
                StatusOk);
    else
      ASSERT_EQ(kBidirC1[rep % 7].fn(cur.data(), cs, rf.page.data(), fs, cf, rb.page.data(), bs, cb, d1.data(), s1,
                                     rc),
                StatusOk);
    // One reference function covers both forms. With n = 1 it must leave d2Ref alone, because d2
    // was never handed to a kernel and the two are compared below in either case.
    zorvc::ref::getDiffBidir(w, h, n, typePos(cf), typePos(cb), cur.data(), cs, rf.page.data(), fs, rb.page.data(),
                             bs, d1Ref.data(), s1, d2Ref.data(), s2, rc & 1);
    ASSERT_EQ(d1.bytes(), d1Ref.bytes()) << w << "x" << h << " codes " << cf << " " << cb << " rc " << rc;
    ASSERT_EQ(d2.bytes(), d2Ref.bytes());
    ASSERT_TRUE(d1.guardsIntact() && d2.guardsIntact());
  }
}

// The current block is read over exactly its own area too.
TEST(GetDiff, CurrentBlockReadsOnlyItsArea) {
  Block<uint8_t> src(18, 17, 18);
  // A flat picture predicts 77 at any position, so the differences must be 0; the real check is
  // that no read crosses the page end.
  src.fill(77);
  int16_t d1[256], d2[256];
  for (const FwdC1Case& f : kFwdC1) {
    PageEndBlock<uint8_t> cur(f.w, f.h, f.w + 3);
    cur.copyFrom(src, f.w, f.h);
    RefArea ref(src, f.w, f.h, {true, true}, 1, f.w + 1);
    ASSERT_EQ(f.fn(cur.data(), f.w + 3, ref.page.data(), f.w + 1, d1, 32, d2, 32, 12, 0), StatusOk);
    EXPECT_EQ(d1[0], 0);
  }
  for (const BidirC1Case& f : kBidirC1) {
    PageEndBlock<uint8_t> cur(f.w, f.h, f.w);
    cur.copyFrom(src, f.w, f.h);
    RefArea ref(src, f.w, f.h, {true, true}, 1, f.w + 1);
    ASSERT_EQ(f.fn(cur.data(), f.w, ref.page.data(), f.w + 1, 12, ref.page.data(), f.w + 1, 12, d1, 32, 1),
              StatusOk);
    EXPECT_EQ(d1[0], 0);
  }
  for (int two = 0; two < 2; ++two) {
    const int h = two ? 4 : 8;
    PageEndBlock<uint8_t> cur(16, h, 17);
    cur.copyFrom(src, 16, h);
    RefArea ref(src, 16, h, {true, true}, 2, 18);
    ASSERT_EQ(kFwdC2[two].fn(cur.data(), 17, ref.page.data(), 18, d1, 16, d2, 16, 12, 0), StatusOk);
    // The backward code 0 needs only the first 16 bytes of each row, although the shared area has
    // room for both half positions.
    ASSERT_EQ(kBidirC2[two].fn(cur.data(), 17, ref.page.data(), 18, 12, ref.page.data(), 18, 0, d1, 16, d2, 16, 0),
              StatusOk);
    EXPECT_EQ(d2[0], 0);
  }
}

// ---- argument checks ----------------------------------------------------------------

TEST(GetDiff, ChecksInOrderAndNothingWritten) {
  uint8_t u8[18 * 17] = {};
  int16_t a[256], b[256];
  std::fill(a, a + 256, 9);
  std::fill(b, b + 256, 9);
  zt::Snapshot snap;
  snap.add(a, sizeof a).add(b, sizeof b);
  for (const FwdC1Case& f : kFwdC1) {
    // b is the optional prediction buffer here; it is valid, yet it must keep its 9s when another
    // pointer is null.
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(nullptr, 16, nullptr, 17, nullptr, 32, b, 32, 0, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(u8, 16, nullptr, 17, a, 32, b, 32, 0, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(u8, 16, u8, 17, nullptr, 32, b, 32, 0, 0), StatusNullPointer, snap);
  }
  for (const FwdC2Case& f : kFwdC2) {
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(nullptr, 16, u8, 18, a, 16, b, 16, 0, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(u8, 16, nullptr, 18, a, 16, b, 16, 0, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(u8, 16, u8, 18, nullptr, 16, b, 16, 0, 0), StatusNullPointer, snap);
    // In the two-component form the second output is a required difference block, so null is an
    // error here, unlike the prediction pointer above.
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(u8, 16, u8, 18, a, 16, nullptr, 16, 0, 0), StatusNullPointer, snap);
  }
  for (const BidirC1Case& f : kBidirC1) {
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(nullptr, 16, u8, 17, 0, u8, 17, 0, a, 32, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(u8, 16, nullptr, 17, 0, u8, 17, 0, a, 32, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(u8, 16, u8, 17, 0, nullptr, 17, 0, a, 32, 0), StatusNullPointer, snap);
    EXPECT_EQ(f.fn(u8, 16, u8, 17, 0, u8, 17, 0, nullptr, 32, 0), StatusNullPointer);
  }
  for (const BidirC2Case& f : kBidirC2) {
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(nullptr, 16, u8, 18, 0, u8, 18, 0, a, 16, b, 16, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(u8, 16, nullptr, 18, 0, u8, 18, 0, a, 16, b, 16, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(u8, 16, u8, 18, 0, nullptr, 18, 0, a, 16, b, 16, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(u8, 16, u8, 18, 0, u8, 18, 0, nullptr, 16, b, 16, 0), StatusNullPointer,
                                  snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(u8, 16, u8, 18, 0, u8, 18, 0, a, 16, nullptr, 16, 0), StatusNullPointer,
                                  snap);
  }
}

}  // namespace
