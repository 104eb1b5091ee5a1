/*
 * Checks inverse and forward quantisation of coefficient blocks against two small models, dequant
 * and level, which spell out the arithmetic for one value. The exports run on sparse, dense and
 * exhaustive input, and single kernels are compared with plain forms from the ref namespace. The
 * inverse calls also report the region that holds nonzero results, which is recomputed here from
 * the model. Many calls work in place, so the input is saved or copied before the call. The error
 * tests snapshot all buffers and fix the order in which arguments are checked.
 */
#include <gtest/gtest.h>

#include "vc1/quant_fwd.h"
#include "vc1/quant_inv.h"
#include "vc1_test_util.h"
#include "zorvc/vc1.h"

namespace {

using namespace zorvc::vc1;
using vt::Block16;

// ---- inverse quantisation ----------------------------------------------------

using InvIR = ZorStatus (*)(int16_t*, int32_t, int32_t, NonzeroRegionSize*);
using InvR = ZorStatus (*)(const int16_t*, int32_t, int16_t*, int32_t, int32_t, NonzeroRegionSize*);
using InvInterIR = ZorStatus (*)(int16_t*, int32_t, int32_t, BlockSize_VC1, NonzeroRegionSize*);
using InvInterR = ZorStatus (*)(const int16_t*, int32_t, int16_t*, int32_t, int32_t, BlockSize_VC1,
                                NonzeroRegionSize*);

// The reconstruction rules as the standard writes them, 16-bit results.
int16_t dequant(int c, int dq, bool nonuniform) {
  // The step is cut to 16 bits first and the result wraps instead of saturating: 2047 * 62 =
  // 126914 becomes -4158. A zero coefficient has sign 0, so the non-uniform offset never turns it
  // into something else. The shift rounds down, so a step of -9 has an offset of -5, not -4.
  const int16_t d = int16_t(dq);
  const int sign = (c > 0) - (c < 0);
  return int16_t(uint16_t(c * d + (nonuniform ? sign * (d >> 1) : 0)));
}

struct InvCase {
  bool nonuniform, intra;
  int w, h;
};
// Intra appears only as 8x8 because its exports take no size argument.
const InvCase kInvCases[] = {{false, true, 8, 8},  {true, true, 8, 8},  {false, false, 4, 4}, {true, false, 4, 4},
                             {false, false, 4, 8}, {true, false, 4, 8}, {false, false, 8, 4}, {true, false, 8, 4},
                             {false, false, 8, 8}, {true, false, 8, 8}};

// Calls the export of a case, in place or not.
ZorStatus callInv(const InvCase& k, bool inPlace, const int16_t* src, int32_t ss, int16_t* dst, int32_t ds, int32_t dq,
                  NonzeroRegionSize* reg, BlockSize_VC1 size) {
  // The in-place forms ignore src and ss, so the caller must pass the input block as dst. The
  // intra forms ignore size.
  if (k.intra) {
    if (inPlace)
      return (k.nonuniform ? zoriQuantInvIntraNonuniform_VC1_16s_C1IR : zoriQuantInvIntraUniform_VC1_16s_C1IR)(
          dst, ds, dq, reg);
    return (k.nonuniform ? zoriQuantInvIntraNonuniform_VC1_16s_C1R : zoriQuantInvIntraUniform_VC1_16s_C1R)(
        src, ss, dst, ds, dq, reg);
  }
  if (inPlace)
    return (k.nonuniform ? zoriQuantInvInterNonuniform_VC1_16s_C1IR : zoriQuantInvInterUniform_VC1_16s_C1IR)(
        dst, ds, dq, size, reg);
  return (k.nonuniform ? zoriQuantInvInterNonuniform_VC1_16s_C1R : zoriQuantInvInterUniform_VC1_16s_C1R)(
      src, ss, dst, ds, dq, size, reg);
}

TEST(Vc1QuantInv, MatchesRulesAndRegionOnSparseBlocks) {
  zt::reseed(1);
  for (const InvCase& k : kInvCases)
    for (int step : vt::stepsFor(k.w))
      for (int mis : {0, 1, 6, 15})
        for (int iter = 0; iter < 40; ++iter) {
          const bool inPlace = iter & 1;
          // The destination gets another step and another misalignment than the source, so code
          // that mixes up the two strides fails.
          Block16 src(k.h, k.w, step, size_t(mis)), dst(k.h, k.w, step + 2, size_t(15 - mis));
          src.fillRandom(0, 0);
          const int nz = int(zt::randInt(0, 5));
          // Positions may repeat and a drawn value may be 0, so nz is only an upper bound on the
          // nonzero coefficients.
          for (int i = 0; i < nz; ++i)
            src.set(int(zt::randInt(0, k.h - 1)), int(zt::randInt(0, k.w - 1)), int16_t(zt::randInt(-2048, 2047)));
          // The remainder keeps the sign of the drawn number, which gives steps from -62 to 62.
          // Step 0 is forced once per group so that the all-zero result is sure to be tested.
          const int dq = iter == 7 ? 0 : int(zt::randInt(-70000, 70000) % 63);
          // Saved before the call, because the in-place form overwrites its input.
          const auto in = src.values();
          // Impossible start values show whether the region is written even when the block has no
          // nonzero result.
          NonzeroRegionSize reg{-9, -9};
          Block16& out = inPlace ? src : dst;
          ASSERT_EQ(callInv(k, inPlace, src.p(), src.step, out.p(), out.step, dq, &reg, {k.w, k.h}), StatusOk);
          // An intra block reports at least one row, because its DC is kept even when nothing else
          // is nonzero; the width has no such minimum.
          int ew = 0, eh = k.intra ? 1 : 0;
          for (int r = 0; r < k.h; ++r)
            for (int c = 0; c < k.w; ++c) {
              const int16_t v = dequant(in[size_t(r * k.w + c)], dq, k.nonuniform);
              // The region follows the results, not the inputs, so a coefficient that becomes 0
              // does not extend it. Width and height grow independently: nonzero results at row 0,
              // column 3 and row 2, column 0 give 4 by 3. The intra DC counts by its dequantised
              // value although the output keeps the original: DC 100 gives width 1 with step 9 but
              // width 0 with step 0.
              if (v) ew = std::max(ew, c + 1), eh = std::max(eh, r + 1);
              const int16_t expect = (k.intra && r == 0 && c == 0) ? in[0] : v;
              ASSERT_EQ(out.get(r, c), expect) << k.w << "x" << k.h << " r" << r << " c" << c;
            }
          EXPECT_EQ(reg.width, ew);
          EXPECT_EQ(reg.height, eh);
          EXPECT_TRUE(src.mem.guardsIntact() && dst.mem.guardsIntact());
        }
}

TEST(Vc1QuantInv, KernelMatchesPlainFormOnDenseBlocks) {
  zt::reseed(2);
  for (int iter = 0; iter < 300; ++iter) {
    Block16 src(8, 8, 16 + int(zt::randInt(0, 9)), size_t(zt::randInt(0, 15)));
    src.fillRandom(-32768, 32767);
    // Odd rounds clear about three quarters of the coefficients, so that the region varies; a full
    // random block nearly always gives 8 by 8.
    if (iter & 1)
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
          if (zt::randInt(0, 3)) src.set(r, c, 0);
    Block16 a(8, 8, 16, 0), b(8, 8, 16, 0);
    NonzeroRegionSize ra{}, rb{};
    const int dq = int(zt::randInt(-100, 100));
    QuantInv<8, 8, false, true>::run(src.p(), src.step, a.p(), 16, dq, &ra);
    ref::QuantInv<8, 8, false, true>::run(src.p(), src.step, b.p(), 16, dq, &rb);
    EXPECT_EQ(a.values(), b.values());
    EXPECT_EQ(ra.width, rb.width);
    EXPECT_EQ(ra.height, rb.height);
  }
}

TEST(Vc1QuantInv, HandWorkedValues) {
  // Non-uniform 9: 2 -> 22, -2 -> -22; uniform 18/-18; 1000 x 62 wraps to -3536.
  EXPECT_EQ(dequant(2, 9, true), 22);
  int16_t blk[64] = {};
  blk[1] = 2, blk[2] = -2, blk[3] = 1000;
  NonzeroRegionSize reg{};
  ASSERT_EQ(zoriQuantInvInterNonuniform_VC1_16s_C1IR(blk, 16, 9, {8, 8}, &reg), StatusOk);
  EXPECT_EQ(blk[1], 22);
  EXPECT_EQ(blk[2], -22);
  int16_t u[64] = {};
  // Steps are in bytes, so 16 means eight coefficients per row and index 8 * 5 + 2 is row 5,
  // column 2. That lone value stretches the region to 3 by 6.
  u[0] = 1000, u[8 * 5 + 2] = 1;
  ASSERT_EQ(zoriQuantInvInterUniform_VC1_16s_C1IR(u, 16, 62, {8, 8}, &reg), StatusOk);
  EXPECT_EQ(u[0], -3536);
  EXPECT_EQ(reg.width, 3);  // gaps do not shorten the region
  EXPECT_EQ(reg.height, 6);
  int16_t dc[64] = {};
  // With step 0 every product is 0, yet the DC must come through unscaled.
  dc[0] = 100;
  ASSERT_EQ(zoriQuantInvIntraUniform_VC1_16s_C1IR(dc, 16, 0, &reg), StatusOk);
  EXPECT_EQ(dc[0], 100);
  EXPECT_EQ(reg.width, 0);
  EXPECT_EQ(reg.height, 1);
}

TEST(Vc1QuantInv, ChecksInOrderNothingWritten) {
  int16_t blk[64] = {1, 2, 3};
  int16_t out[64] = {};
  NonzeroRegionSize reg{7, 7};
  zt::Snapshot snap;
  // The source and the region are in the snapshot too, so a failing call may not alter them
  // either.
  snap.add(blk, sizeof blk).add(out, sizeof out).addValue(reg);
  for (const InvCase& k : kInvCases) {
    EXPECT_STATUS_NOTHING_WRITTEN(callInv(k, true, nullptr, 16, nullptr, 16, 9, &reg, {8, 8}), StatusNullPointer,
                                  snap);
    EXPECT_STATUS_NOTHING_WRITTEN(callInv(k, false, nullptr, 16, out, 16, 9, &reg, {8, 8}), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(callInv(k, false, blk, 16, nullptr, 16, 9, &reg, {8, 8}), StatusNullPointer, snap);
    // The region pointer is tested before the size.
    EXPECT_STATUS_NOTHING_WRITTEN(callInv(k, false, blk, 16, out, 16, 9, nullptr, {8, 2}), StatusNullPointer, snap);
    // Only the inter exports take a size that can be wrong.
    if (!k.intra)
      for (BlockSize_VC1 bad : {BlockSize_VC1{8, 2}, BlockSize_VC1{16, 16}, BlockSize_VC1{2, 8}, BlockSize_VC1{-4, 4}})
        for (bool ip : {true, false})
          EXPECT_STATUS_NOTHING_WRITTEN(callInv(k, ip, blk, 16, ip ? blk : out, 16, 9, &reg, bad), StatusBadSize,
                                        snap);
  }
}

// ---- forward quantisation ------------------------------------------------------

using QIntra = ZorStatus (*)(int16_t*, int32_t, int32_t);
using QInter = ZorStatus (*)(int16_t*, int32_t, int32_t, BlockSize_VC1);

// The level: v / doubleQuant truncated, with the dead zone for non-uniform.
int16_t level(int c, int dq, bool nonuniform) {
  // The offset moves the value towards zero before the division truncates: with step 10, 24
  // becomes 19 and gives level 1, where the uniform rule gives 2. A small value may cross zero, as
  // -3 with step 9 becomes 1, but it stays below the step and still gives 0.
  const int v = nonuniform ? c - ((c > 0) - (c < 0)) * (dq >> 1) : c;
  return int16_t(v / dq);
}

TEST(Vc1QuantFwd, EveryValueEveryStepIsTruncatingDivision) {
  // All 65536 values in 8x8 blocks, for every doubleQuant and both rules.
  std::vector<int16_t> blk(64);
  for (int nu = 0; nu < 2; ++nu)
    for (int dq = 2; dq <= 62; ++dq)
      for (int base = -32768; base < 32768; base += 64) {
        // Each block holds 64 consecutive values, so 1024 blocks cover the whole 16-bit range for
        // one step and rule.
        for (int i = 0; i < 64; ++i) blk[size_t(i)] = int16_t(base + i);
        ASSERT_EQ((nu ? zoriQuantInterNonuniform_VC1_16s_C1IR : zoriQuantInterUniform_VC1_16s_C1IR)(blk.data(), 16, dq,
                                                                                                    {8, 8}),
                  StatusOk);
        for (int i = 0; i < 64; ++i) ASSERT_EQ(blk[size_t(i)], level(base + i, dq, nu)) << dq << " " << base + i;
      }
}

TEST(Vc1QuantFwd, TableRoundsMultipliersUp) {
  for (int dq = 2; dq <= 62; ++dq) {
    // The table starts at step 2, hence the index dq - 2.
    const QuantMultiplier& q = QuantMultiplierTable_VC1[dq - 2];
    // Powers of two form class 2, where the shift alone stands for the division, so the multiplier
    // is not checked.
    if ((dq & (dq - 1)) == 0) {
      EXPECT_EQ(q.cls, 2);
      EXPECT_EQ(1 << q.shift, dq);
      continue;
    }
    // The multiplier is 2^(16 + shift) / dq rounded up, and 64 bits keep the numerator from
    // overflowing. Class 1 marks multipliers that do not fit a signed 16-bit lane: a shift of 1 at
    // step 3, for instance, would need 43691.
    const int64_t num = int64_t(1) << (16 + q.shift);
    EXPECT_EQ(q.multiplier, (num + dq - 1) / dq) << dq;
    EXPECT_EQ(q.cls, q.multiplier >= 32768 ? 1 : 0) << dq;
  }
}

TEST(Vc1QuantFwd, AllSizesKernelsAndIntraDc) {
  zt::reseed(3);
  struct S { int w, h; };
  for (S s : {S{4, 4}, S{4, 8}, S{8, 4}, S{8, 8}})
    for (int nu = 0; nu < 2; ++nu)
      for (int mis : {0, 3, 8})
        for (int iter = 0; iter < 20; ++iter) {
          const int dq = int(zt::randInt(2, 62));
          // The step is an odd number of bytes, so rows start at changing alignments and the
          // kernels must not assume aligned coefficients.
          Block16 b(s.h, s.w, 2 * s.w + 2 * mis + 1, size_t(mis));
          b.fillRandom(-32768, 32767);
          const auto in = b.values();
          ASSERT_EQ((nu ? zoriQuantInterNonuniform_VC1_16s_C1IR : zoriQuantInterUniform_VC1_16s_C1IR)(b.p(), b.step, dq,
                                                                                                      {s.w, s.h}),
                    StatusOk);
          for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(b.values()[i], level(in[i], dq, nu));
          EXPECT_TRUE(b.mem.guardsIntact());
        }
  for (int nu = 0; nu < 2; ++nu) {
    Block16 b(8, 8, 17, 1);
    b.fillRandom(-3000, 3000);
    // A DC of 1500 would become 24 or 23 at step 62, so finding 1500 afterwards proves that it was
    // skipped.
    b.set(0, 0, 1500);
    const auto in = b.values();
    ASSERT_EQ((nu ? zoriQuantIntraNonuniform_VC1_16s_C1IR : zoriQuantIntraUniform_VC1_16s_C1IR)(b.p(), 17, 62),
              StatusOk);
    EXPECT_EQ(b.get(0, 0), 1500);
    for (size_t i = 1; i < 64; ++i) EXPECT_EQ(b.values()[i], level(in[i], 62, nu));
  }
  // Hand-worked: uniform 4: -7 -> -1, -8 -> -2; non-uniform 9: 13 -> 1, 12 -> 0, -3 -> 0; 7: 10 -> 1, 9 -> 0.
  EXPECT_EQ(level(-7, 4, false), -1);
  int16_t h[16] = {-7, 7, -8, 32767, -32768, 13, 12, -13, 3, -3};
  ASSERT_EQ(zoriQuantInterUniform_VC1_16s_C1IR(h, 8, 4, {4, 4}), StatusOk);
  // Step 4 is a power of two, and a bare arithmetic shift would turn -7 into -2. The expected -1
  // requires a correction for negative values.
  EXPECT_EQ(h[0], -1);
  EXPECT_EQ(h[2], -2);
  EXPECT_EQ(h[3], 8191);
  EXPECT_EQ(h[4], -8192);
  int16_t n[16] = {13, 12, -13, 3, 10, 9, -10, -3};
  ASSERT_EQ(zoriQuantInterNonuniform_VC1_16s_C1IR(n, 8, 9, {4, 4}), StatusOk);
  EXPECT_EQ(n[0], 1);
  EXPECT_EQ(n[1], 0);
  EXPECT_EQ(n[2], -1);
  EXPECT_EQ(n[3], 0);
}

// Every forward kernel against its plain form, with any value of its class.
struct FwdKernel {
  int w, h;
  bool nonuniform;
  // Must equal the class the table gives for a step, because each kernel is instantiated for one
  // class; the test skips steps of other classes.
  int cls;
  QuantKernel simd, plain;
};
#define ZT_FWD(W, H, I, N, C) \
  FwdKernel { W, H, N, C, &Quant<W, H, I, N, C>::run, &ref::Quant<W, H, I, N, C>::run }
// Expands to three comma-separated entries, so it only works inside an initialiser list.
#define ZT_FWD_CLASSES(W, H, I, N) ZT_FWD(W, H, I, N, 0), ZT_FWD(W, H, I, N, 1), ZT_FWD(W, H, I, N, 2)
const FwdKernel kFwdKernels[] = {ZT_FWD_CLASSES(8, 8, true, false),  ZT_FWD_CLASSES(8, 8, true, true),
                                 ZT_FWD_CLASSES(4, 4, false, false), ZT_FWD_CLASSES(4, 4, false, true),
                                 ZT_FWD_CLASSES(4, 8, false, false), ZT_FWD_CLASSES(8, 4, false, true),
                                 ZT_FWD_CLASSES(8, 8, false, false)};

TEST(Vc1QuantFwd, KernelsMatchPlainForms) {
  zt::reseed(4);
  for (const FwdKernel& k : kFwdKernels)
    for (int dq = 2; dq <= 62; ++dq) {
      if (QuantMultiplierTable_VC1[dq - 2].cls != k.cls) continue;
      Block16 a(k.h, k.w, 2 * k.w + 3, size_t(zt::randInt(0, 15)));
      a.fillRandom(-32768, 32767);
      // Both kernels work in place, so the copy has to be taken after the fill and before either
      // of them runs.
      Block16 b = a;
      // Non-uniform kernels take the step itself, uniform ones the table index: step 9 is passed
      // as 9 or as 7.
      const int32_t value = k.nonuniform ? dq : dq - 2;
      k.simd(a.p(), a.step, value);
      k.plain(b.p(), b.step, value);
      ASSERT_EQ(a.values(), b.values()) << k.w << "x" << k.h << " dq " << dq;
      EXPECT_TRUE(a.mem.guardsIntact());
    }
}

TEST(Vc1QuantFwd, ChecksInOrderNothingWritten) {
  int16_t blk[64] = {100, 200};
  zt::Snapshot snap;
  snap.add(blk, sizeof blk);
  for (QIntra f : {zoriQuantIntraUniform_VC1_16s_C1IR, zoriQuantIntraNonuniform_VC1_16s_C1IR}) {
    EXPECT_STATUS_NOTHING_WRITTEN(f(nullptr, 16, 0), StatusNullPointer, snap);
    // Valid steps are 2 to 62; 1 and 63 are the nearest values outside.
    for (int dq : {0, 1, 63, -1, INT32_MIN}) EXPECT_STATUS_NOTHING_WRITTEN(f(blk, 16, dq), StatusOutOfRange, snap);
  }
  for (QInter f : {zoriQuantInterUniform_VC1_16s_C1IR, zoriQuantInterNonuniform_VC1_16s_C1IR}) {
    // Each call removes the fault reported before it: first pointer, step and size are all wrong,
    // then step and size, then only the size. This fixes the order null pointer, range, size.
    EXPECT_STATUS_NOTHING_WRITTEN(f(nullptr, 16, 70, {8, 2}), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f(blk, 16, 70, {8, 2}), StatusOutOfRange, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f(blk, 16, 9, {8, 2}), StatusBadSize, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f(blk, 16, 9, {16, 8}), StatusBadSize, snap);
  }
}

}  // namespace
