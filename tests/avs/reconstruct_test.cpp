/*
 * Tests the AVS residual path, which dequantises 8x8 levels, inverse transforms them and adds the
 * result to the prediction already in the destination. The SIMD kernels are held against plain
 * ones and against expectedAdd, then the choice of kernel by coefficient count is tested, then the
 * macroblock calls that draw coefficients through a moving cursor. In the luma macroblock tests
 * the reference rebuilds the same blocks in the same order with a cursor of its own, and both the
 * planes and the cursors must agree. Whole planes are compared, margins included, so a stray write
 * shows up as well.
 */
#include <gtest/gtest.h>

#include "avs/intra_pred.h"
#include "avs/reconstruct.h"
#include "support/test_support.h"
#include "zorvc/avs.h"

using namespace zorvc;

namespace {

// Row k is the basis function of frequency k, column n the sample position. The absolute values in
// each column add up to 57, which bounds how much one pass can enlarge its input.
constexpr int T8[8][8] = {{8, 8, 8, 8, 8, 8, 8, 8},         {10, 9, 6, 2, -2, -6, -9, -10},
                          {10, 4, -4, -10, -10, -4, 4, 10}, {9, -2, -10, -6, 6, 10, 2, -9},
                          {8, -8, -8, 8, 8, -8, -8, 8},     {6, -10, 2, 9, -9, -2, 10, -6},
                          {4, -10, 10, -4, -4, 10, -10, 4}, {2, -6, 9, -10, 10, -9, 6, -2}};
constexpr int kScale[8] = {32768, 36061, 38968, 42495, 46341, 50535, 55437, 60424};  // QP 0..7, shift 14

// The decoder's residual written plainly for values inside the 16-bit range.
void expectedAdd(uint8_t pred[64], const int16_t lv[64], int scale, int shift) {
  int64_t w[64], h[64];
  // Adding half the divisor rounds to nearest and needs a shift of at least 1. With scale 32768
  // and shift 14, level 32 becomes 64.
  for (int i = 0; i < 64; ++i) w[i] = (int64_t(lv[i]) * scale + (1 << (shift - 1))) >> shift;
  // Rows come first, divided by 8, then columns, divided by 128. The rounding between the passes
  // means that swapping them could change the result.
  for (int r = 0; r < 8; ++r)
    for (int n = 0; n < 8; ++n) {
      int64_t s = 0;
      for (int k = 0; k < 8; ++k) s += w[r * 8 + k] * T8[k][n];
      h[r * 8 + n] = (s + 4) >> 3;
    }
  for (int m = 0; m < 8; ++m)
    for (int n = 0; n < 8; ++n) {
      int64_t s = 0;
      for (int k = 0; k < 8; ++k) s += h[k * 8 + n] * T8[k][m];
      pred[m * 8 + n] = uint8_t(std::clamp<int64_t>(pred[m * 8 + n] + ((s + 64) >> 7), 0, 255));
    }
}

using Kernel = AddInvTransformKernel;
struct KernelPair {
  Kernel simd, plain;
  int corner;  // coefficients read: 1, 4 (4x4) or 8 (8x8)
};
// The order matters: ReadsOnlyItsCoefficients takes entry 0 as the DC kernel and entry 1 as the
// corner kernel.
const KernelPair kKernels[] = {
    {ownzoriAddInvTransformDC8x8_AVS_16s8u_C1R, ref::addInvTransformDC8x8, 1},
    {ownzoriAddInvTransformCorner8x8_AVS_16s8u_C1R, ref::addInvTransformCorner8x8, 4},
    {ownzoriAddInvTransform8x8_AVS_16s8u_C1R, ref::addInvTransform8x8, 8},
};

// Random levels (wide and narrow) against the plain kernel, every QP,
// strides and misalignments; guard bytes around the destination.
TEST(AvsInvTransform, SimdMatchesPlain) {
  zt::reseed(31);
  for (int iter = 0; iter < 4000; ++iter) {
    // 3 and 16 have no common factor, so 48 iterations pair every kernel with every misalignment
    // index.
    const KernelPair& k = kKernels[iter % 3];
    const int qp = int(zt::randInt(0, 63));
    const int mis = zt::kMisalignments[iter % 16];
    const int step = int(zt::randInt(8, 40)) * (zt::randInt(0, 3) ? 1 : -1);
    // One run in four draws from the whole 16-bit range, where dequantised values can exceed 16
    // bits; both kernels must then still give identical bytes.
    const int wide = zt::randInt(0, 3) == 0;
    int16_t lv[64];
    zt::fillRandom(lv, 64, wide ? -32768 : -300, wide ? 32767 : 300);
    zt::Guarded<uint8_t> a{size_t(8 * 40), size_t(mis)}, b{size_t(8 * 40), size_t(mis)};
    zt::fillRandom(a.data(), a.size(), 0, 255);
    std::memcpy(b.data(), a.data(), a.size());
    // A negative step starts at row 7 of a 40-byte grid, so that even step -40 ends exactly at the
    // start of the buffer.
    uint8_t* pa = step > 0 ? a.data() : a.data() + 7 * 40;
    uint8_t* pb = step > 0 ? b.data() : b.data() + 7 * 40;
    const DequantEntry d = DequantTable_AVS[qp];
    k.simd(pa, step, lv, d.scale, d.shift);
    k.plain(pb, step, lv, d.scale, d.shift);
    // Compares the whole buffer, so bytes between the rows must also stay untouched.
    ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size()), 0) << iter;
    ASSERT_TRUE(a.guardsIntact());
  }
}

TEST(AvsInvTransform, MatchesPlainFormulaInRange) {
  zt::reseed(32);
  for (int iter = 0; iter < 500; ++iter) {
    const int qp = int(zt::randInt(0, 7));
    int16_t lv[64] = {};
    const int n = int(zt::randInt(1, 64));
    // Levels up to 60 keep the plain formula valid: the largest scale gives 221, and a row pass at
    // most (221 * 57 + 4) >> 3 = 1575, both well within 16 bits. Positions may repeat, so n is
    // only an upper limit on the nonzero levels.
    for (int i = 0; i < n; ++i) lv[zt::randInt(0, 63)] = int16_t(zt::randInt(-60, 60));
    uint8_t got[64], want[64];
    zt::fillRandom(got, 64, 0, 255);
    std::memcpy(want, got, 64);
    ownzoriAddInvTransform8x8_AVS_16s8u_C1R(got, 8, lv, kScale[qp], 14);
    expectedAdd(want, lv, kScale[qp], 14);
    ASSERT_EQ(std::memcmp(got, want, 64), 0) << iter;
  }
}

// Counts pick the path; the shortened paths ignore what lies outside their
// region and agree with the full path inside it.
TEST(AvsInvTransform, PathsByCount) {
  zt::reseed(33);
  for (int iter = 0; iter < 2000; ++iter) {
    int16_t lv[64] = {};
    // The count only selects the path and need not equal the number of nonzero levels: the corner
    // case fills up to 16 positions while count stays at 10 or less.
    const int count = int(zt::randInt(1, 10));
    if (count == 1) {
      lv[0] = int16_t(zt::randInt(-32768, 32767));
    } else {
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) lv[r * 8 + c] = int16_t(zt::randInt(-200, 200));
    }
    const int qp = int(zt::randInt(0, 63));
    uint8_t a[64], b[64];
    zt::fillRandom(a, 64, 0, 255);
    std::memcpy(b, a, 64);
    int16_t noisy[64];
    std::memcpy(noisy, lv, sizeof lv);
    // Puts 999 wherever the selected path must not look. If it did read there, its output would
    // differ from that of the clean block.
    for (int i = 0; i < 64; ++i)
      if ((count == 1 && i != 0) || (count > 1 && ((i >> 3) >= 4 || (i & 7) >= 4))) noisy[i] = 999;
    ownzoriReconstructBlock8x8_AVS_16s8u_C1R(noisy, a, 8, count, qp);
    // Count 0 stands for the full transform here, which makes this call the reference for the
    // shortened paths.
    ownzoriReconstructBlock8x8_AVS_16s8u_C1R(lv, b, 8, 0, qp);
    ASSERT_EQ(std::memcmp(a, b, 64), 0) << iter << " count " << count;
  }
}

TEST(AvsInvTransform, DcHandWorked) {
  // At QP 0 level 32 dequantises to 64, the row pass keeps 64, and the column pass gives (64 * 8 +
  // 64) >> 7 = 4. Level 1 becomes 2 and ends as (2 * 8 + 64) >> 7 = 0.
  for (auto [level, add] : {std::pair{1, 0}, std::pair{32, 4}}) {
    int16_t lv[64] = {};
    lv[0] = int16_t(level);
    uint8_t p[64];
    std::memset(p, 100, 64);
    ownzoriReconstructBlock8x8_AVS_16s8u_C1R(lv, p, 8, 1, 0);
    for (uint8_t v : p) ASSERT_EQ(v, 100 + add);
  }
}

// A macroblock plane with 16 samples of margin.
struct MbPlane {
  static constexpr int kStep = 48;
  std::vector<uint8_t> s = std::vector<uint8_t>(48 * 48);
  // Points at row 16, column 16 of the 48 by 48 plane, which leaves neighbours on every side for
  // intra prediction to read.
  uint8_t* mb() { return s.data() + 16 * kStep + 16; }
};

TEST(AvsReconstruct, LumaInterBlocksAndCursor) {
  zt::reseed(34);
  for (int cbp = 0; cbp < 16; ++cbp) {
    MbPlane a, b;
    zt::fillRandom(a.s.data(), a.s.size(), 0, 255);
    b.s = a.s;
    std::vector<int16_t> coeffs(4 * 64);
    zt::fillRandom(coeffs.data(), coeffs.size(), -40, 40);
    // Counts 0, 63 and 64 must all give the full transform's result, as the reference below uses
    // nothing else.
    const int32_t counts[4] = {0, 64, 0, 63};
    int16_t* cur = coeffs.data();
    // The bits in 0x30 lie above the four luma blocks and must have no effect. The reference reads
    // the coefficients after this call, so the comparison also relies on the call leaving them
    // unchanged.
    ASSERT_EQ(zoriReconstructLumaInter_AVS_16s8u_C1R(&cur, a.mb(), MbPlane::kStep, counts, cbp | 0x30, 20),
              StatusOk);
    const int16_t* next = coeffs.data();
    // Coefficients are packed: a block whose bit is clear takes none. With cbp 10, block 1 uses
    // the first 64 values and block 3 the next 64.
    for (int k = 0; k < 4; ++k)
      if (cbp & (1 << k)) {
        ref::addInvTransform8x8(b.mb() + 8 * (k & 1) + 8 * MbPlane::kStep * (k >> 1), MbPlane::kStep, next,
                                DequantTable_AVS[20].scale, DequantTable_AVS[20].shift);
        next += 64;
      }
    EXPECT_EQ(cur, next);
    ASSERT_EQ(a.s, b.s) << cbp;
  }
}

TEST(AvsReconstruct, ChromaInterOrder) {
  // Bits 1 and 2: the first 64 values go to the upper Cr block, the next 64
  // to the lower Cb block.
  MbPlane cb, cr;
  std::vector<int16_t> coeffs(128, 0);
  coeffs[0] = 32;    // QP 0: +4
  // Right shifts round down, so (-32 * 32768 + 8192) >> 14 = -64, and the column pass gives (-512
  // + 64) >> 7 = -4, the mirror of the +4 case.
  coeffs[64] = -32;  // -4
  const int32_t counts[4] = {1, 1, 1, 1};
  std::fill(cb.s.begin(), cb.s.end(), 50);
  std::fill(cr.s.begin(), cr.s.end(), 50);
  int16_t* cur = coeffs.data();
  ASSERT_EQ(zoriReconstructChromaInter_AVS_16s8u_C1R(&cur, cb.mb(), cr.mb(), MbPlane::kStep, counts, 6, 0),
            StatusOk);
  EXPECT_EQ(cur, coeffs.data() + 128);
  // cbp 6 leaves bits 0 and 3 clear, so the upper Cb and the lower Cr block must keep their 50.
  EXPECT_EQ(cr.mb()[0], 54);
  EXPECT_EQ(cb.mb()[0], 50);
  EXPECT_EQ(cb.mb()[8 * MbPlane::kStep], 46);
  EXPECT_EQ(cr.mb()[8 * MbPlane::kStep + 7], 50);
}

TEST(AvsReconstruct, LumaIntraPredictsThenAdds) {
  zt::reseed(35);
  MbPlane a, b;
  zt::fillRandom(a.s.data(), a.s.size(), 0, 255);
  b.s = a.s;
  std::vector<int16_t> coeffs(256);
  zt::fillRandom(coeffs.data(), coeffs.size(), -20, 20);
  const int32_t modes[4] = {8 + 3, 1, 4, 6};  // mode 11 reads as 3
  const int32_t counts[4] = {64, 64, 64, 64};
  int16_t* cur = coeffs.data();
  // 0xB codes blocks 0, 1 and 3; block 2 is predicted but gets no residual and takes no
  // coefficients. The final 0 marks no neighbour as missing.
  ASSERT_EQ(zoriReconstructLumaIntra_AVS_16s8u_C1R(&cur, a.mb(), MbPlane::kStep, modes, counts, 0xB, 10, 0),
            StatusOk);
  const int16_t* next = coeffs.data();
  // Each block must be finished, residual included, before the next is predicted, because later
  // blocks predict from the reconstructed samples of earlier ones.
  for (int k = 0; k < 4; ++k) {
    uint8_t* blk = b.mb() + 8 * (k & 1) + 8 * MbPlane::kStep * (k >> 1);
    LumaIntraPredTable_AVS[modes[k] & 7](blk, MbPlane::kStep, lumaBlockEdges(0, k));
    if (0xB & (1 << k)) {
      ref::addInvTransform8x8(blk, MbPlane::kStep, next, DequantTable_AVS[10].scale, DequantTable_AVS[10].shift);
      next += 64;
    }
  }
  EXPECT_EQ(cur, next);
  EXPECT_EQ(a.s, b.s);
}

TEST(AvsReconstruct, IntraMissingNeighbourIsReported) {
  // Vertical with the top missing: the block keeps its samples, the residual
  // is still added, the call finishes and reports the missing neighbour.
  MbPlane a;
  std::fill(a.s.begin(), a.s.end(), 60);
  std::vector<int16_t> coeffs(256, 0);
  // At QP 0 this adds 4, hence the 64 expected from a plane filled with 60.
  coeffs[0] = 32;
  const int32_t modes[4] = {0, 0, 0, 0}, counts[4] = {1, 1, 1, 1};
  int16_t* cur = coeffs.data();
  EXPECT_EQ(zoriReconstructLumaIntra_AVS_16s8u_C1R(&cur, a.mb(), MbPlane::kStep, modes, counts, 1, 0, 0x04),
            StatusIntraNeighbourMissing);
  EXPECT_EQ(cur, coeffs.data() + 64);
  EXPECT_EQ(a.mb()[0], 64);
  MbPlane c, r;
  std::fill(c.s.begin(), c.s.end(), 60);
  std::fill(r.s.begin(), r.s.end(), 60);
  // Rewinds the cursor so that the chroma call meets the same DC level. Its cbp 2 codes the upper
  // Cr block only, so Cr rises to 64 while Cb stays at 60.
  cur = coeffs.data();
  EXPECT_EQ(zoriReconstructChromaIntra_AVS_16s8u_C1R(&cur, c.mb(), r.mb(), MbPlane::kStep, 3, counts, 2, 0, 0x01),
            StatusIntraNeighbourMissing);
  EXPECT_EQ(r.mb()[0], 64);
  EXPECT_EQ(c.mb()[0], 60);
  cur = coeffs.data();
  EXPECT_EQ(zoriReconstructChromaIntra_AVS_16s8u_C1R(&cur, c.mb(), r.mb(), MbPlane::kStep, 4, counts, 0, 0, 0),
            StatusOk);  // mode 4 reads as DC
  // With cbp 0 no block is coded, so the cursor must not move.
  EXPECT_EQ(cur, coeffs.data());
}

TEST(AvsReconstruct, ChecksInOrderWriteNothing) {
  MbPlane p, q;
  std::vector<int16_t> coeffs(256, 1);
  int16_t* cur = coeffs.data();
  // A valid cursor address that holds a null coefficient pointer, which must be refused just like
  // a null address.
  int16_t* nul = nullptr;
  const int32_t counts[4] = {1, 1, 1, 1}, modes[4] = {};
  const int S = MbPlane::kStep;
  zt::Snapshot snap;
  // The snapshot includes the cursor itself, so a refused call may neither write samples nor move
  // it.
  snap.add(p.s.data(), p.s.size()).add(q.s.data(), q.s.size()).addValue(cur);
  // Luma inter
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructLumaInter_AVS_16s8u_C1R(nullptr, nullptr, S, counts, 15, 99), StatusNullPointer, snap);
  // QP 99 is out of range as well, so the null-pointer status shows that pointers are checked
  // before the QP.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructLumaInter_AVS_16s8u_C1R(&cur, nullptr, S, nullptr, 15, 99), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructLumaInter_AVS_16s8u_C1R(&nul, p.mb(), S, nullptr, 15, 99), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructLumaInter_AVS_16s8u_C1R(&cur, p.mb(), S, nullptr, 15, 99), StatusNullPointer, snap);
  // 64 and -1 are the nearest values outside the accepted range 0..63.
  for (int qp : {64, -1})
    EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructLumaInter_AVS_16s8u_C1R(&cur, p.mb(), S, counts, 15, qp), StatusOutOfRange, snap);
  // Luma intra
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructLumaIntra_AVS_16s8u_C1R(nullptr, p.mb(), S, modes, counts, 15, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructLumaIntra_AVS_16s8u_C1R(&cur, nullptr, S, modes, counts, 15, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructLumaIntra_AVS_16s8u_C1R(&nul, p.mb(), S, modes, counts, 15, 99, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructLumaIntra_AVS_16s8u_C1R(&cur, p.mb(), S, nullptr, counts, 15, 99, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructLumaIntra_AVS_16s8u_C1R(&cur, p.mb(), S, modes, nullptr, 15, 99, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructLumaIntra_AVS_16s8u_C1R(&cur, p.mb(), S, modes, counts, 15, 64, 0), StatusOutOfRange, snap);
  // Chroma
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructChromaInter_AVS_16s8u_C1R(nullptr, p.mb(), q.mb(), S, counts, 15, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructChromaInter_AVS_16s8u_C1R(&cur, nullptr, q.mb(), S, counts, 15, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructChromaInter_AVS_16s8u_C1R(&cur, p.mb(), nullptr, S, counts, 15, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructChromaInter_AVS_16s8u_C1R(&nul, p.mb(), q.mb(), S, counts, 15, 99), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructChromaInter_AVS_16s8u_C1R(&cur, p.mb(), q.mb(), S, nullptr, 15, 99), StatusNullPointer, snap);
  // For chroma 52 is already out of range, although the block kernel tests above use QPs up to 63.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructChromaInter_AVS_16s8u_C1R(&cur, p.mb(), q.mb(), S, counts, 15, 52), StatusOutOfRange, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructChromaIntra_AVS_16s8u_C1R(nullptr, p.mb(), q.mb(), S, 0, counts, 3, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructChromaIntra_AVS_16s8u_C1R(&cur, p.mb(), nullptr, S, 0, counts, 3, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructChromaIntra_AVS_16s8u_C1R(&nul, p.mb(), q.mb(), S, 0, counts, 3, 99, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructChromaIntra_AVS_16s8u_C1R(&cur, p.mb(), q.mb(), S, 0, nullptr, 3, 99, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructChromaIntra_AVS_16s8u_C1R(&cur, p.mb(), q.mb(), S, 0, counts, 3, -1, 0), StatusOutOfRange, snap);
}

}  // namespace

namespace {

// The DC path reads coefficient 0 only, the corner path rows 0..3 of
// columns 0..3 only: the coefficients end at a protected page there.
TEST(AvsInvTransform, ReadsOnlyItsCoefficients) {
  for (int kind = 0; kind < 2; ++kind) {
    // The corner path's last coefficient is row 3, column 3, index 27. The buffer stops right
    // after it, so loading all of row 3 would run into the protected page.
    const int lastRead = kind == 0 ? 0 : 3 * 8 + 3;
    zt::GuardPage page(size_t(lastRead + 1) * 2);
    int16_t* c = page.as<int16_t>();
    // Columns 4..7 stay zero so that the full transform, which does read them, can serve as the
    // reference.
    for (int i = 0; i <= lastRead; ++i) c[i] = int16_t(i % 8 < 4 ? 5 * (i + 1) : 0);
    uint8_t p[64], q[64];
    std::memset(p, 90, 64);
    std::memset(q, 90, 64);
    kKernels[kind].simd(p, 8, c, DequantTable_AVS[12].scale, DequantTable_AVS[12].shift);
    // The plain kernel reads all 64 values, so it gets a copy padded with zeros instead of the
    // guarded buffer.
    int16_t full[64] = {};
    std::memcpy(full, c, size_t(lastRead + 1) * 2);
    ref::addInvTransform8x8(q, 8, full, DequantTable_AVS[12].scale, DequantTable_AVS[12].shift);
    EXPECT_EQ(std::memcmp(p, q, 64), 0) << kind;
  }
}

}  // namespace
