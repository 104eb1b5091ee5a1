// Dequantisation and inverse transforms: vector kernels against their plain
// forms, the exports against the standard's formulas, edge cases, checks.
#include <algorithm>
#include <cstring>
#include <vector>

#include "h264/residual/dequant_kernels.h"
#include "support/test_support.h"
#include "h264/residual/transform8_inputs.h"
#include "zorvc/h264_residual.h"

namespace {

// ---- the standard's formulas, exact ------------------------------------------
constexpr int kNorm[6][3] = {{10, 16, 13}, {11, 18, 14}, {13, 20, 16}, {14, 23, 18}, {16, 25, 20}, {18, 29, 23}};
int posClass(int i, int j) { return (i % 2 == 0 && j % 2 == 0) ? 0 : ((i % 2 == 1 && j % 2 == 1) ? 1 : 2); }

int64_t scale4x4(int64_t c, int64_t ls, int qp) {
  return qp >= 24 ? (c * ls) << (qp / 6 - 4) : (c * ls + (int64_t(1) << (3 - qp / 6))) >> (4 - qp / 6);
}

// Inverse 4x4 transform of d (rows then columns), residual (h + 32) >> 6.
void inverse4x4(const int64_t* d, int64_t* r) {
  int64_t f[16];
  for (int i = 0; i < 4; ++i) {
    const int64_t* x = d + 4 * i;
    const int64_t e0 = x[0] + x[2], e1 = x[0] - x[2], e2 = (x[1] >> 1) - x[3], e3 = x[1] + (x[3] >> 1);
    f[4 * i] = e0 + e3, f[4 * i + 1] = e1 + e2, f[4 * i + 2] = e1 - e2, f[4 * i + 3] = e0 - e3;
  }
  for (int j = 0; j < 4; ++j) {
    const int64_t g0 = f[j] + f[8 + j], g1 = f[j] - f[8 + j], g2 = (f[4 + j] >> 1) - f[12 + j],
                  g3 = f[4 + j] + (f[12 + j] >> 1);
    r[j] = (g0 + g3 + 32) >> 6, r[4 + j] = (g1 + g2 + 32) >> 6, r[8 + j] = (g1 - g2 + 32) >> 6,
    r[12 + j] = (g0 - g3 + 32) >> 6;
  }
}

void inverse8x8(const int64_t* d, int64_t* r) {
  auto pass = [](const int64_t* x, int s, int64_t* y, int ys) {
    const int64_t a0 = x[0] + x[4 * s], a4 = x[0] - x[4 * s], a2 = (x[2 * s] >> 1) - x[6 * s],
                  a6 = x[2 * s] + (x[6 * s] >> 1);
    const int64_t a1 = -x[3 * s] + x[5 * s] - x[7 * s] - (x[7 * s] >> 1);
    const int64_t a3 = x[1 * s] + x[7 * s] - x[3 * s] - (x[3 * s] >> 1);
    const int64_t a5 = -x[1 * s] + x[7 * s] + x[5 * s] + (x[5 * s] >> 1);
    const int64_t a7 = x[3 * s] + x[5 * s] + x[1 * s] + (x[1 * s] >> 1);
    const int64_t b0 = a0 + a6, b2 = a4 + a2, b4 = a4 - a2, b6 = a0 - a6;
    const int64_t b1 = a1 + (a7 >> 2), b7 = a7 - (a1 >> 2), b3 = a3 + (a5 >> 2), b5 = (a3 >> 2) - a5;
    const int64_t out[8] = {b0 + b7, b2 + b5, b4 + b3, b6 + b1, b6 - b1, b4 - b3, b2 - b5, b0 - b7};
    for (int k = 0; k < 8; ++k) y[k * ys] = out[k];
  };
  int64_t h[64], g[64];
  for (int i = 0; i < 8; ++i) pass(d + 8 * i, 1, h + 8 * i, 1);
  for (int j = 0; j < 8; ++j) pass(h + j, 8, g + j, 8);
  for (int k = 0; k < 64; ++k) r[k] = (g[k] + 32) >> 6;
}

int64_t clip(int64_t v, int64_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

// Hadamard of the luma DC: H c H with H rows (1,1,1,1), (1,1,-1,-1),
// (1,-1,-1,1), (1,-1,1,-1).
constexpr int kH[4][4] = {{1, 1, 1, 1}, {1, 1, -1, -1}, {1, -1, -1, 1}, {1, -1, 1, -1}};
void hadamard(const int64_t* c, int64_t* f) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      int64_t s = 0;
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) s += kH[i][a] * c[4 * a + b] * kH[b][j];
      f[4 * i + j] = s;
    }
}

// ---- vector kernels against the plain forms -------------------------------------

template <class T>
void fillBlock(T* p, int n, int64_t lo, int64_t hi) {
  for (int i = 0; i < n; ++i) p[i] = T(zt::randInt(lo, hi));
}

// The 8-bit 8x8 inverse transform and add of c over a random prediction,
// against the plain form.
void expectInvAdd8x8MatchesPlain(const int16_t* c) {
  uint8_t pred[64], dA[64], dB[64];
  fillBlock(pred, 64, 0, 255);
  zorvc::ownzoriTransformLuma8x8InvAddPred_H264_16s8u(pred, 8, c, dA, 8);
  zorvc::ref::ownzoriTransformLuma8x8InvAddPred_H264_16s8u(pred, 8, c, dB, 8);
  ASSERT_EQ(std::memcmp(dA, dB, 64), 0);
}

// A random level range: full 16 bits, or small values.
int64_t levelBound() { return zt::randInt(0, 2) == 0 ? 32767 : (zt::randInt(0, 1) ? 255 : 2000); }

TEST(DequantKernels, FourByFourMatchPlainFormsOverStepsAndAlignments) {
  zt::reseed(10);
  for (int iter = 0; iter < 6000; ++iter) {
    const int mis = zt::kMisalignments[iter % 16];
    const int32_t predStep = int32_t(zt::randInt(4, 40)), dstStep = int32_t(zt::randInt(4, 40));
    const int kind = iter % 3;
    const uint32_t qp = uint32_t(zt::randInt(0, kind == 2 ? 87 : 51));
    const int32_t acCoded = int32_t(zt::randInt(0, 3));
    const bool withDC = zt::randInt(0, 1);
    const int64_t b = levelBound();
    if (kind < 2) {
      zt::Guarded<uint8_t> pred(4 * size_t(predStep), mis), dstA(4 * size_t(dstStep), (mis + 3) % 16),
          dstB(4 * size_t(dstStep), (mis + 3) % 16);
      zt::Guarded<int16_t> cA(16, mis & 14), cB(16, mis & 14), ls(16, mis & 6);
      fillBlock(pred.data(), int(pred.size()), 0, 255);
      fillBlock(cA.data(), 16, -b, b);
      std::memcpy(cB.data(), cA.data(), 32);
      fillBlock(ls.data(), 16, 1, zt::randInt(0, 1) ? 255 * 58 : 32767);
      std::memcpy(dstB.data(), dstA.data(), dstA.bytes());
      const int16_t dc = int16_t(zt::randInt(-32768, 32767));
      const int16_t* pDC = withDC ? &dc : nullptr;
      const int16_t* pLs = zt::randInt(0, 3) ? ls.data() : nullptr;
      if (kind == 0) {
        zorvc::ownzoriDequantTransformAdd4x4_H264_16s8u(pred.data(), cA.data(), pDC, dstA.data(), predStep, dstStep, qp, acCoded);
        zorvc::ref::ownzoriDequantTransformAdd4x4_H264_16s8u(pred.data(), cB.data(), pDC, dstB.data(), predStep, dstStep, qp, acCoded);
      } else {
        zorvc::ownzoriTransformQuantInvAddPred4x4_H264_16s8u(pred.data(), predStep, cA.data(), pDC, dstA.data(), dstStep, qp, acCoded, pLs);
        zorvc::ref::ownzoriTransformQuantInvAddPred4x4_H264_16s8u(pred.data(), predStep, cB.data(), pDC, dstB.data(), dstStep, qp, acCoded, pLs);
      }
      ASSERT_EQ(std::memcmp(dstA.data(), dstB.data(), dstA.bytes()), 0) << "kind " << kind << " qp " << qp;
      ASSERT_EQ(std::memcmp(cA.data(), cB.data(), 32), 0) << "kind " << kind << " qp " << qp;
      ASSERT_TRUE(dstA.guardsIntact() && cA.guardsIntact());
    } else {
      const uint32_t depth = uint32_t(zt::randInt(9, 14));
      // Steps in bytes: 2 * predStep, 2 * dstStep.
      zt::Guarded<uint16_t> pred(3 * size_t(predStep) + 4, mis & 14), dstA(3 * size_t(dstStep) + 4, mis & 14),
          dstB(3 * size_t(dstStep) + 4, mis & 14);
      zt::Guarded<int32_t> cA(16, mis & 12), cB(16, mis & 12);
      zt::Guarded<int16_t> ls(16, mis & 6);
      fillBlock(pred.data(), int(pred.size()), 0, (1 << depth) - 1);
      const int64_t big = zt::randInt(0, 1) ? (int64_t(1) << 31) - 1 : b;
      fillBlock(cA.data(), 16, -big, big);
      std::memcpy(cB.data(), cA.data(), 64);
      fillBlock(ls.data(), 16, 1, 32767);
      std::memcpy(dstB.data(), dstA.data(), dstA.bytes());
      const int32_t dc = int32_t(zt::randInt(-big, big));
      const int32_t* pDC = withDC ? &dc : nullptr;
      const int32_t step2 = predStep * 2, dstep2 = dstStep * 2;
      zorvc::ownzoriTransformQuantInvAddPred4x4_H264_32s16u(pred.data(), step2, cA.data(), pDC, dstA.data(), dstep2, qp, acCoded, depth, ls.data());
      zorvc::ref::ownzoriTransformQuantInvAddPred4x4_H264_32s16u(pred.data(), step2, cB.data(), pDC, dstB.data(), dstep2, qp, acCoded, depth, ls.data());
      ASSERT_EQ(std::memcmp(dstA.data(), dstB.data(), dstA.bytes()), 0) << "32s qp " << qp;
      ASSERT_EQ(std::memcmp(cA.data(), cB.data(), 64), 0) << "32s qp " << qp;
      ASSERT_TRUE(dstA.guardsIntact() && cA.guardsIntact());
    }
  }
}

// The flat single-block kernels saturate each product to 16 bits: levels at,
// just below and just beyond the limit 32767 / factor, the extremes and zero,
// at every QP, with and without a DC, against the plain form.
TEST(DequantKernels, FlatFourByFourAtTheSaturationBound) {
  zt::reseed(16);
  for (int qp = 0; qp <= 51; ++qp) {
    for (int iter = 0; iter < 300; ++iter) {
      int16_t cA[16], cB[16];
      for (int i = 0; i < 16; ++i) {
        const int64_t f = int64_t(kNorm[qp % 6][posClass(i / 4, i % 4)]) << (qp / 6);
        const int64_t lim = 32767 / f;
        const int64_t picks[] = {0,     lim,    lim + 1, lim - 1, -lim, -lim - 1, -lim + 1,
                                 32767, -32768, zt::randInt(-lim, lim)};
        const int64_t v = picks[zt::randInt(0, 9)];
        cA[i] = int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
      }
      if (iter % 3 == 0)  // a single lane beyond its limit
        for (int i = 0; i < 16; ++i) cA[i] = int16_t(cA[i] / 2);
      std::memcpy(cB, cA, sizeof cA);
      uint8_t pred[16], dA[16], dB[16];
      fillBlock(pred, 16, 0, 255);
      const int16_t dc = int16_t(zt::randInt(-32768, 32767));
      const int16_t* pDC = zt::randInt(0, 3) == 0 ? &dc : nullptr;
      const int32_t acCoded = zt::randInt(0, 7) ? 1 : int32_t(zt::randInt(0, 3));
      const uint32_t q = uint32_t(qp);
      zorvc::ownzoriTransformQuantInvAddPred4x4_H264_16s8u(pred, 4, cA, pDC, dA, 4, q, acCoded, nullptr);
      zorvc::ref::ownzoriTransformQuantInvAddPred4x4_H264_16s8u(pred, 4, cB, pDC, dB, 4, q, acCoded, nullptr);
      ASSERT_EQ(std::memcmp(dA, dB, 16), 0) << "qp " << qp << " iteration " << iter;
      ASSERT_EQ(std::memcmp(cA, cB, sizeof cA), 0) << "qp " << qp << " iteration " << iter;
    }
  }
}

// A block whose every level is one of the 16-bit extremes, the products
// limits (at, just inside, just beyond: beyond wraps or saturates), zero or
// +-1, so that the sums and differences of the transform saturate in every
// combination of lanes; both 8-bit single-block kernels against their plain
// forms, with and without a DC. kind 0: the flat level-scale kernel, 1: the
// dequantise-transform-add kernel (wrapped products).
void expectExtremeBlocksMatchPlain(int kind, int qp, int iterations) {
  for (int iter = 0; iter < iterations; ++iter) {
    int16_t cA[16], cB[16];
    for (int i = 0; i < 16; ++i) {
      const int64_t lim = 32767 / (int64_t(kNorm[qp % 6][posClass(i / 4, i % 4)]) << (qp / 6));
      const int64_t picks[] = {32767, -32768, 0, lim, -lim, lim + 1, -lim - 1, 1, -1, lim - 1};
      const int64_t v = picks[zt::randInt(0, kind == 0 ? 8 : 9)];
      cA[i] = int16_t(v > 32767 ? 32767 : v);
    }
    std::memcpy(cB, cA, sizeof cA);
    uint8_t pred[16], dA[16], dB[16];
    fillBlock(pred, 16, 0, 255);
    const int16_t dc = int16_t(zt::randInt(0, 1) ? 32767 : -32768);
    const int16_t* pDC = iter % 5 == 0 ? &dc : nullptr;
    if (kind == 0) {
      zorvc::ownzoriTransformQuantInvAddPred4x4_H264_16s8u(pred, 4, cA, pDC, dA, 4, uint32_t(qp), 1, nullptr);
      zorvc::ref::ownzoriTransformQuantInvAddPred4x4_H264_16s8u(pred, 4, cB, pDC, dB, 4, uint32_t(qp), 1, nullptr);
    } else {
      zorvc::ownzoriDequantTransformAdd4x4_H264_16s8u(pred, cA, pDC, dA, 4, 4, uint32_t(qp), 1);
      zorvc::ref::ownzoriDequantTransformAdd4x4_H264_16s8u(pred, cB, pDC, dB, 4, 4, uint32_t(qp), 1);
    }
    ASSERT_EQ(std::memcmp(dA, dB, 16), 0) << "kind " << kind << " qp " << qp << " iteration " << iter;
    ASSERT_EQ(std::memcmp(cA, cB, sizeof cA), 0) << "kind " << kind << " qp " << qp << " iteration " << iter;
  }
}

// The flat 8-bit single-block kernel's horizontal pass works on the even
// and odd columns of saturated products: extreme blocks at the lowest and
// highest QPs of each factor shift.
TEST(DequantKernels, FlatFourByFourSaturatedSumsInEveryLane) {
  zt::reseed(17);
  for (int qp : {0, 5, 6, 23, 24, 35, 47, 51}) expectExtremeBlocksMatchPlain(0, qp, 2000);
}

// The dequantise-transform-add kernel wraps each product to 16 bits and
// takes the same horizontal pass on the even and odd columns: extreme blocks
// at every QP.
TEST(DequantKernels, DequantTransformAddSaturatedSumsInEveryLane) {
  zt::reseed(18);
  for (int qp = 0; qp <= 51; ++qp) expectExtremeBlocksMatchPlain(1, qp, 400);
}

// The high-bit-depth flat form (no scaling matrix) at every QP: levels over
// the whole 32-bit range or small, any DC, any prediction sample (also above
// the bit depth's maximum), misaligned rows, against the plain form.
TEST(DequantKernels, HighBitDepthFlatFourByFourMatchesPlainForm) {
  zt::reseed(17);
  for (int iter = 0; iter < 8800; ++iter) {
    const uint32_t qp = uint32_t(iter % 88);
    const uint32_t depth = uint32_t(zt::randInt(9, 14));
    const int mis = zt::kMisalignments[iter % 16] & 14;
    const int32_t predStep = int32_t(zt::randInt(4, 12)), dstStep = int32_t(zt::randInt(4, 12));
    zt::Guarded<uint16_t> pred(3 * size_t(predStep) + 4, mis), dA(3 * size_t(dstStep) + 4, mis),
        dB(3 * size_t(dstStep) + 4, mis);
    fillBlock(pred.data(), int(pred.size()), 0, zt::randInt(0, 3) ? (1 << depth) - 1 : 65535);
    std::memcpy(dB.data(), dA.data(), dA.bytes());
    int32_t cA[16], cB[16];
    const int64_t big = zt::randInt(0, 1) ? (int64_t(1) << 31) - 1 : zt::randInt(0, 1) ? 40000 : 300;
    for (int i = 0; i < 16; ++i) cA[i] = int32_t(zt::randInt(-big - (big >> 30), big));
    std::memcpy(cB, cA, sizeof cA);
    const int32_t dc = int32_t(zt::randInt(-big - (big >> 30), big));
    const int32_t* pDC = zt::randInt(0, 3) == 0 ? &dc : nullptr;
    const int32_t acCoded = zt::randInt(0, 7) ? 1 : int32_t(zt::randInt(0, 3));
    zorvc::ownzoriTransformQuantInvAddPred4x4_H264_32s16u(pred.data(), predStep * 2, cA, pDC, dA.data(), dstStep * 2,
                                                          qp, acCoded, depth, nullptr);
    zorvc::ref::ownzoriTransformQuantInvAddPred4x4_H264_32s16u(pred.data(), predStep * 2, cB, pDC, dB.data(),
                                                               dstStep * 2, qp, acCoded, depth, nullptr);
    ASSERT_EQ(std::memcmp(dA.data(), dB.data(), dA.bytes()), 0) << "qp " << qp << " depth " << depth;
    ASSERT_EQ(std::memcmp(cA, cB, sizeof cA), 0) << "qp " << qp;
    ASSERT_TRUE(dA.guardsIntact());
  }
}

TEST(DequantKernels, BareAndDcTransformsMatchPlainForms) {
  zt::reseed(11);
  for (int iter = 0; iter < 4000; ++iter) {
    const int mis = zt::kMisalignments[iter % 16] & 14;
    const int64_t b = levelBound();
    zt::Guarded<int16_t> s16(16, mis), a16(16, mis), r16(16, mis), ls(16, mis);
    zt::Guarded<int32_t> s32(16, mis & 12), a32(16, mis & 12), r32(16, mis & 12);
    fillBlock(s16.data(), 16, -b, b);
    const int64_t big = zt::randInt(0, 1) ? (int64_t(1) << 31) - 1 : b;
    fillBlock(s32.data(), 16, -big, big);
    fillBlock(ls.data(), 16, 1, 32767);
    zorvc::ownzoriTransformResidual4x4Inv_H264_16s(s16.data(), a16.data());
    zorvc::ref::ownzoriTransformResidual4x4Inv_H264_16s(s16.data(), r16.data());
    ASSERT_EQ(std::memcmp(a16.data(), r16.data(), 32), 0);
    zorvc::ownzoriTransformResidual4x4Inv_H264_32s(s32.data(), a32.data());
    zorvc::ref::ownzoriTransformResidual4x4Inv_H264_32s(s32.data(), r32.data());
    ASSERT_EQ(std::memcmp(a32.data(), r32.data(), 64), 0);
    // In place equals out of place.
    std::memcpy(a16.data(), s16.data(), 32);
    zorvc::ownzoriTransformResidual4x4Inv_H264_16s(a16.data(), a16.data());
    ASSERT_EQ(std::memcmp(a16.data(), r16.data(), 32), 0);

    const uint32_t qp = uint32_t(zt::randInt(0, 51)), qp32 = uint32_t(zt::randInt(0, 87));
    const int16_t* pLs = zt::randInt(0, 1) ? ls.data() : nullptr;
    std::memcpy(a16.data(), s16.data(), 32), std::memcpy(r16.data(), s16.data(), 32);
    zorvc::ownzoriTransformDequantLumaDC_H264_16s(a16.data(), qp);
    zorvc::ref::ownzoriTransformDequantLumaDC_H264_16s(r16.data(), qp);
    ASSERT_EQ(std::memcmp(a16.data(), r16.data(), 32), 0) << "flat DC qp " << qp;
    std::memcpy(a16.data(), s16.data(), 32), std::memcpy(r16.data(), s16.data(), 32);
    zorvc::ownzoriTransformQuantInvLumaDC4x4_H264_16s(a16.data(), qp, pLs);
    zorvc::ref::ownzoriTransformQuantInvLumaDC4x4_H264_16s(r16.data(), qp, pLs);
    ASSERT_EQ(std::memcmp(a16.data(), r16.data(), 32), 0) << "DC qp " << qp;
    std::memcpy(a32.data(), s32.data(), 64), std::memcpy(r32.data(), s32.data(), 64);
    zorvc::ownzoriTransformQuantInvLumaDC4x4_H264_32s(a32.data(), qp32, pLs);
    zorvc::ref::ownzoriTransformQuantInvLumaDC4x4_H264_32s(r32.data(), qp32, pLs);
    ASSERT_EQ(std::memcmp(a32.data(), r32.data(), 64), 0) << "DC32 qp " << qp32;
    // Chroma DC (the first 4 or 8 values of the blocks).
    const uint32_t qpc = uint32_t(zt::randInt(0, 39)), qpc32 = uint32_t(zt::randInt(0, 75));
    for (int form = 0; form < 5; ++form) {
      std::memcpy(a16.data(), s16.data(), 32), std::memcpy(r16.data(), s16.data(), 32);
      std::memcpy(a32.data(), s32.data(), 64), std::memcpy(r32.data(), s32.data(), 64);
      switch (form) {
        case 0:
          zorvc::ownzoriTransformDequantChromaDC_H264_16s(a16.data(), qp);
          zorvc::ref::ownzoriTransformDequantChromaDC_H264_16s(r16.data(), qp);
          break;
        case 1:
          zorvc::ownzoriTransformQuantInvChromaDC2x2_H264_16s(a16.data(), qpc, pLs);
          zorvc::ref::ownzoriTransformQuantInvChromaDC2x2_H264_16s(r16.data(), qpc, pLs);
          break;
        case 2:
          zorvc::ownzoriTransformQuantInvChromaDC2x4_H264_16s(a16.data(), qpc, pLs);
          zorvc::ref::ownzoriTransformQuantInvChromaDC2x4_H264_16s(r16.data(), qpc, pLs);
          break;
        case 3:
          zorvc::ownzoriTransformQuantInvChromaDC2x2_H264_32s(a32.data(), qpc32, pLs);
          zorvc::ref::ownzoriTransformQuantInvChromaDC2x2_H264_32s(r32.data(), qpc32, pLs);
          break;
        default:
          zorvc::ownzoriTransformQuantInvChromaDC2x4_H264_32s(a32.data(), qpc32, pLs);
          zorvc::ref::ownzoriTransformQuantInvChromaDC2x4_H264_32s(r32.data(), qpc32, pLs);
          break;
      }
      ASSERT_EQ(std::memcmp(a16.data(), r16.data(), 32), 0) << "chroma form " << form << " qp " << qpc;
      ASSERT_EQ(std::memcmp(a32.data(), r32.data(), 64), 0) << "chroma form " << form << " qp " << qpc32;
    }
    ASSERT_TRUE(a16.guardsIntact() && a32.guardsIntact());
  }
}

// The luma DC transforms at every QP (the flat one's 16-bit path from QP 12
// on, the 32-bit one below): full-range and extreme inputs whose 16-bit sums
// wrap or saturate, and small ones, against the plain forms.
TEST(DequantKernels, LumaDcAtEveryQpOverTheWholeRange) {
  zt::reseed(17);
  for (int rep = 0; rep < 52 * 60; ++rep) {
    const uint32_t qp = uint32_t(rep % 52);
    const int kind = (rep / 52) % 3;
    zt::Guarded<int16_t> a(16, size_t(2 * (rep % 8))), r(16);
    for (int i = 0; i < 16; ++i) {
      if (kind == 0) a[i] = int16_t(zt::randInt(-32768, 32767));
      else if (kind == 1) a[i] = zt::randInt(0, 1) ? -32768 : 32767;
      else a[i] = int16_t(zt::randInt(-40, 40));
      r[i] = a[i];
    }
    zt::Guarded<int16_t> b(16), rb(16), e(16, size_t(2 * (rep % 5)));
    std::memcpy(b.data(), a.data(), 32), std::memcpy(rb.data(), a.data(), 32), std::memcpy(e.data(), a.data(), 32);
    zorvc::ownzoriTransformDequantLumaDC_H264_16s(a.data(), qp);
    zorvc::ref::ownzoriTransformDequantLumaDC_H264_16s(r.data(), qp);
    ASSERT_EQ(std::memcmp(a.data(), r.data(), 32), 0) << "qp " << qp << " kind " << kind;
    ASSERT_TRUE(a.guardsIntact());
    // The exports carry their own inline copies of both forms.
    ASSERT_EQ(zoriTransformDequantLumaDC_H264_16s_C1I(e.data(), qp), StatusOk);
    ASSERT_EQ(std::memcmp(e.data(), r.data(), 32), 0) << "export, qp " << qp << " kind " << kind;
    ASSERT_TRUE(e.guardsIntact());
    std::memcpy(e.data(), b.data(), 32);
    // The level-scale form with a scale anywhere in the 16-bit range, the
    // ends and 0 included.
    const int16_t lsEnds[] = {-32768, 32767, -1, 0, 1};
    const int16_t ls = zt::randInt(0, 2) ? int16_t(zt::randInt(-32768, 32767)) : lsEnds[zt::randInt(0, 4)];
    zorvc::ownzoriTransformQuantInvLumaDC4x4_H264_16s(b.data(), qp, &ls);
    zorvc::ref::ownzoriTransformQuantInvLumaDC4x4_H264_16s(rb.data(), qp, &ls);
    ASSERT_EQ(std::memcmp(b.data(), rb.data(), 32), 0) << "qp " << qp << " kind " << kind << " scale " << ls;
    ASSERT_EQ(zoriTransformQuantInvLumaDC4x4_H264_16s_C1I(e.data(), qp, &ls), StatusOk);
    ASSERT_EQ(std::memcmp(e.data(), rb.data(), 32), 0) << "export, qp " << qp << " kind " << kind << " scale " << ls;
    // And the default scale of every qp.
    std::memcpy(b.data(), r.data(), 32), std::memcpy(rb.data(), r.data(), 32);
    zorvc::ownzoriTransformQuantInvLumaDC4x4_H264_16s(b.data(), qp, nullptr);
    zorvc::ref::ownzoriTransformQuantInvLumaDC4x4_H264_16s(rb.data(), qp, nullptr);
    ASSERT_EQ(std::memcmp(b.data(), rb.data(), 32), 0) << "qp " << qp << " kind " << kind << " default scale";
  }
}

TEST(DequantKernels, EightByEightMatchPlainFormsOverStepsAndAlignments) {
  zt::reseed(12);
  for (int iter = 0; iter < 3000; ++iter) {
    const int mis = zt::kMisalignments[iter % 16];
    const int32_t predStep = int32_t(zt::randInt(8, 48)), dstStep = int32_t(zt::randInt(8, 48));
    const int64_t b = levelBound();
    zt::Guarded<int16_t> c16(64, mis & 14), a16(64, mis & 14), r16(64, mis & 14), ls(64, (mis + 2) & 14);
    fillBlock(c16.data(), 64, -b, b);
    fillBlock(ls.data(), 64, 1, zt::randInt(0, 1) ? 255 * 58 : 32767);
    const uint32_t per = uint32_t(zt::randInt(0, 8));
    std::memcpy(a16.data(), c16.data(), 128), std::memcpy(r16.data(), c16.data(), 128);
    zorvc::ownzoriQuantLuma8x8Inv_H264_16s(a16.data(), per, ls.data());
    zorvc::ref::ownzoriQuantLuma8x8Inv_H264_16s(r16.data(), per, ls.data());
    ASSERT_EQ(std::memcmp(a16.data(), r16.data(), 128), 0) << "per " << per;

    zt::Guarded<int32_t> c32(64, mis & 12), a32(64, mis & 12), r32(64, mis & 12);
    const int64_t big = zt::randInt(0, 1) ? (int64_t(1) << 31) - 1 : b;
    fillBlock(c32.data(), 64, -big, big);
    const uint32_t per32 = uint32_t(zt::randInt(0, 14));
    std::memcpy(a32.data(), c32.data(), 256), std::memcpy(r32.data(), c32.data(), 256);
    zorvc::ownzoriQuantInvLuma8x8_H264_32s(a32.data(), per32, ls.data());
    zorvc::ref::ownzoriQuantInvLuma8x8_H264_32s(r32.data(), per32, ls.data());
    ASSERT_EQ(std::memcmp(a32.data(), r32.data(), 256), 0) << "per32 " << per32;

    zt::Guarded<uint8_t> pred(8 * size_t(predStep), mis), dA(8 * size_t(dstStep), (mis + 5) % 16),
        dB(8 * size_t(dstStep), (mis + 5) % 16);
    fillBlock(pred.data(), int(pred.size()), 0, 255);
    std::memcpy(dB.data(), dA.data(), dA.bytes());
    zorvc::ownzoriTransformLuma8x8InvAddPred_H264_16s8u(pred.data(), predStep, c16.data(), dA.data(), dstStep);
    zorvc::ref::ownzoriTransformLuma8x8InvAddPred_H264_16s8u(pred.data(), predStep, c16.data(), dB.data(), dstStep);
    ASSERT_EQ(std::memcmp(dA.data(), dB.data(), dA.bytes()), 0);
    ASSERT_TRUE(dA.guardsIntact());

    const int depth = int(zt::randInt(8, 14));
    zt::Guarded<uint16_t> p16(8 * size_t(predStep), mis & 14), eA(8 * size_t(dstStep), mis & 14),
        eB(8 * size_t(dstStep), mis & 14);
    fillBlock(p16.data(), int(p16.size()), 0, (1 << depth) - 1);
    std::memcpy(eB.data(), eA.data(), eA.bytes());
    std::memcpy(a32.data(), c32.data(), 256), std::memcpy(r32.data(), c32.data(), 256);
    zorvc::ownzoriTransformInvAddPredLuma8x8_H264_32s16u(p16.data(), predStep * 2 & ~3, a32.data(), eA.data(), dstStep * 2 & ~3, (1 << depth) - 1);
    zorvc::ref::ownzoriTransformInvAddPredLuma8x8_H264_32s16u(p16.data(), predStep * 2 & ~3, r32.data(), eB.data(), dstStep * 2 & ~3, (1 << depth) - 1);
    ASSERT_EQ(std::memcmp(eA.data(), eB.data(), eA.bytes()), 0);
    ASSERT_EQ(std::memcmp(a32.data(), r32.data(), 256), 0);
    ASSERT_TRUE(eA.guardsIntact() && a32.guardsIntact());
  }
}

// The 8-bit 8x8 transform takes unsaturated passes when a pass's inputs stay
// within its exact bound: inputs around that bound (4095 / 4096, up to 5200,
// with rows of a sign pattern reaching the largest sums), in some rows only
// or everywhere, against the plain form.
TEST(DequantKernels, EightByEightTransformAtTheExactPassBound) {
  zt::reseed(14);
  for (int t = 0; t < 4000; ++t) {
    int16_t c[64];
    zt::transformBoundBlock(c);
    ASSERT_NO_FATAL_FAILURE(expectInvAdd8x8MatchesPlain(c)) << "iteration " << t;
  }
}

// Blocks with rows 2..7 or 4..7 zero take shorter exact forms (and leave
// them for the general one when a pass's inputs leave the bound): the bound
// inputs with only rows 0..n-1 coded, n 1..5, and rows of +-a (a up to
// 32767) in sign patterns whose sums overflow 16 bits, against the plain form.
TEST(DequantKernels, EightByEightTransformWithOnlyTheFirstRowsCoded) {
  zt::reseed(16);
  for (int t = 0; t < 6000; ++t) {
    int16_t c[64];
    const int rows = int(zt::randInt(1, 5));
    zt::transformBoundBlockRows(c, rows);
    if (t % 3 == 0) {
      const int64_t a = t % 2 ? zt::randInt(3000, 9000) : zt::randInt(9000, 32767);
      const uint64_t signs = uint64_t(zt::randInt(0, 0xFFFFFFFF)) << 32 | uint64_t(zt::randInt(0, 0xFFFFFFFF));
      for (int i = 0; i < 8 * rows; ++i) c[i] = int16_t((signs >> i) & 1 ? a : -a);
    }
    ASSERT_NO_FATAL_FAILURE(expectInvAdd8x8MatchesPlain(c)) << "iteration " << t;
  }
}

// The shape of a block (rows 2..7 or 4..7 zero, or neither) is read from
// the coefficients themselves: one nonzero coefficient at every position,
// at both 16-bit extremes and small, against the plain form.
TEST(DequantKernels, EightByEightOneCoefficientAtEveryPosition) {
  zt::reseed(18);
  for (int at = 0; at < 64; ++at)
    for (const int16_t v : {int16_t(-32768), int16_t(-1), int16_t(1), int16_t(300), int16_t(32767)}) {
      int16_t c[64] = {};
      c[at] = v;
      ASSERT_NO_FATAL_FAILURE(expectInvAdd8x8MatchesPlain(c)) << "position " << at << " value " << v;
    }
}

// The shorter forms of blocks with only their first rows coded saturate as
// the plain form does: levels at and next to both 16-bit extremes (where
// 0 - x saturates), and over the whole range, in rows 0..n-1 only, n 1..4,
// in all columns or in the first two or four only.
TEST(DequantKernels, EightByEightFirstRowsAtTheSixteenBitExtremes) {
  zt::reseed(17);
  const int16_t edges[] = {-32768, -32767, -32766, -1, 0, 1, 32766, 32767};
  for (int t = 0; t < 6000; ++t) {
    int16_t c[64] = {};
    const int rows = 1 + t % 4;
    const int cols = t % 5 < 2 ? 2 : t % 5 == 2 ? 4 : 8;  // or only the first two or four columns
    for (int i = 0; i < 8 * rows; ++i)
      if (i % 8 < cols) c[i] = t % 3 == 0 ? int16_t(zt::randInt(-32768, 32767)) : edges[zt::randInt(0, 7)];
    ASSERT_NO_FATAL_FAILURE(expectInvAdd8x8MatchesPlain(c)) << "iteration " << t << " rows " << rows;
  }
}

// Blocks coded only in rows 0-1, columns 0-1 (the shortest form), whose
// sums stay inside 16 bits while the four coefficients lie within
// [-4096, 4095]: each of them at, next to and well beyond both ends of that
// range (same signs give the largest sums), or random within and just
// beyond it, against the plain form.
TEST(DequantKernels, EightByEightCornerBlockAtItsPlainBound) {
  zt::reseed(20);
  const int16_t edges[] = {-32768, -8193, -8192, -4097, -4096, -4095, -1, 0, 1, 4094, 4095, 4096, 8191, 32767};
  for (int t = 0; t < 20000; ++t) {
    int16_t c[64] = {};
    const int kind = t % 4;
    const int16_t same = edges[zt::randInt(0, 13)];
    for (const int at : {0, 1, 8, 9})
      c[at] = kind == 0   ? same
              : kind == 1 ? (zt::randInt(0, 1) ? same : int16_t(-same - (same == -32768 ? 0 : 1)))
              : kind == 2 ? edges[zt::randInt(0, 13)]
                          : int16_t(zt::randInt(-4096 - t % 2 * 4096, 4095 + t % 2 * 4096));
    ASSERT_NO_FATAL_FAILURE(expectInvAdd8x8MatchesPlain(c)) << "iteration " << t;
  }
}

// The high-bit-depth 8x8 transform takes 16-bit lanes when the levels and
// the intermediate values stay within the exact bound: the same inputs around
// that bound as 32-bit levels, some values beyond 16 bits (which must not pass
// for small ones after the saturating pack), any prediction sample.
TEST(DequantKernels, HighBitDepthEightByEightAtTheExactPassBound) {
  zt::reseed(15);
  for (int t = 0; t < 10000; ++t) {
    // From 4000 on only rows 0..n-1 coded (n 1..5): the shorter forms.
    const int rows = t < 4000 ? 8 : int(zt::randInt(1, 5));
    int16_t c16[64];
    zt::transformBoundBlockRows(c16, rows);
    int32_t cA[64], cB[64];
    for (int i = 0; i < 64; ++i) cA[i] = c16[i];
    if (zt::randInt(0, 3) == 0) {
      const int64_t big = zt::randInt(0, 1) ? zt::randInt(32768, 70000) : (int64_t(1) << 31) - 1;
      cA[zt::randInt(0, 8 * rows - 1)] = int32_t(zt::randInt(0, 1) ? big : -big);
    }
    std::memcpy(cB, cA, sizeof cA);
    const int depth = int(zt::randInt(8, 16));
    uint16_t pred[64], dA[64], dB[64];
    fillBlock(pred, 64, 0, zt::randInt(0, 3) ? (1 << depth) - 1 : 65535);
    zorvc::ownzoriTransformInvAddPredLuma8x8_H264_32s16u(pred, 16, cA, dA, 16, (1 << depth) - 1);
    zorvc::ref::ownzoriTransformInvAddPredLuma8x8_H264_32s16u(pred, 16, cB, dB, 16, (1 << depth) - 1);
    ASSERT_EQ(std::memcmp(dA, dB, sizeof dA), 0) << "iteration " << t;
    ASSERT_EQ(std::memcmp(cA, cB, sizeof cA), 0) << "iteration " << t;
  }
}

// The high-bit-depth 8x8 transform takes its 16-bit passes under a weighted
// bound of the pass inputs: inputs around it (in every row, or in column 0 for
// the column pass, signed for the largest sums), also with only rows 0..n-1
// kept, against the plain form; the 8-bit form on the same inputs.
TEST(DequantKernels, EightByEightTransformsAtTheWeightedPassBound) {
  zt::reseed(18);
  for (int t = 0; t < 20000; ++t) {
    int16_t c[64];
    zt::weightedBoundBlock(c);
    if (t % 4 == 3)
      for (int i = 8 * int(zt::randInt(1, 4)); i < 64; ++i) c[i] = 0;
    ASSERT_NO_FATAL_FAILURE(expectInvAdd8x8MatchesPlain(c)) << "iteration " << t;
    int32_t cA[64], cB[64];
    for (int i = 0; i < 64; ++i) cA[i] = cB[i] = c[i];
    uint16_t p16[64], eA[64], eB[64];
    fillBlock(p16, 64, 0, 1023);
    zorvc::ownzoriTransformInvAddPredLuma8x8_H264_32s16u(p16, 16, cA, eA, 16, 1023);
    zorvc::ref::ownzoriTransformInvAddPredLuma8x8_H264_32s16u(p16, 16, cB, eB, 16, 1023);
    ASSERT_EQ(std::memcmp(eA, eB, sizeof eA), 0) << "iteration " << t;
    ASSERT_EQ(std::memcmp(cA, cB, sizeof cA), 0) << "iteration " << t;
  }
}

// The 8-bit 8x8 transform takes both unsaturated passes when every row's
// weighted sum is at most 4093 (the row pass then stays within the column
// pass's exact bound): rows around that sum, signed for the largest sums,
// in every row (rows 4..7 coded: the general form), against the plain form.
TEST(DequantKernels, EightByEightTransformAtTheBothPassesBound) {
  zt::reseed(19);
  for (int t = 0; t < 20000; ++t) {
    int16_t c[64];
    zt::weightedBoundBlock(c, 4093, 3600, 8200);
    if (c[32] == 0) c[32] = int16_t(zt::randInt(0, 1) ? 1 : -1);  // not the shorter forms
    ASSERT_NO_FATAL_FAILURE(expectInvAdd8x8MatchesPlain(c)) << "iteration " << t;
  }
}

// ---- the exports against the standard's formulas (conforming ranges) -------------

// Levels whose scaled values keep every transform stage inside 16 bits:
// random levels, then the largest dropped until the sum of the scaled
// magnitudes is within `budget`.
template <class F>
void conformingLevels(int16_t* c, int64_t* d, int n, int64_t budget, F scaleOf) {
  for (int i = 0; i < n; ++i) {
    const int64_t s = scaleOf(i, 1) + 1;
    c[i] = int16_t(zt::randInt(-2000 / s - 1, 2000 / s + 1));
    d[i] = scaleOf(i, c[i]);
  }
  for (;;) {
    int64_t sum = 0;
    int big = 0;
    for (int i = 0; i < n; ++i) {
      sum += d[i] < 0 ? -d[i] : d[i];
      if ((d[i] < 0 ? -d[i] : d[i]) > (d[big] < 0 ? -d[big] : d[big])) big = i;
    }
    if (sum <= budget) return;
    c[big] = 0;
    d[big] = 0;
  }
}

const int16_t kOneScale[16] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};

// Largest level magnitude keeping a DC result of f * scale / divisor within
// 16 bits, with |f| <= terms * level.
int64_t dcLevelBound(int64_t scale, int64_t divisor, int64_t terms) { return 30000 * divisor / terms / scale; }

TEST(DequantExports, FourByFourEqualTheStandardFormulas) {
  zt::reseed(13);
  for (int iter = 0; iter < 3000; ++iter) {
    const int qp = int(zt::randInt(0, 51));
    const int m = qp % 6;
    uint8_t pred[16], dst[16];
    fillBlock(pred, 16, 0, 255);
    int16_t c[16], weights[16];
    for (int i = 0; i < 16; ++i) weights[i] = int16_t(zt::randInt(4, 64));
    const bool custom = zt::randInt(0, 1);
    int16_t ls[16];
    for (int i = 0; i < 16; ++i) ls[i] = int16_t((custom ? weights[i] : 16) * kNorm[m][posClass(i / 4, i % 4)]);
    int64_t d[16], r[16];
    conformingLevels(c, d, 16, 12000, [&](int i, int64_t v) { return scale4x4(v, ls[i], qp); });
    inverse4x4(d, r);
    // Scaling-matrix form (flat table when not custom and passed as null).
    int16_t work[16];
    std::memcpy(work, c, sizeof c);
    ASSERT_EQ(zoriTransformQuantInvAddPred4x4_H264_16s_C1IR(pred, 4, work, nullptr, dst, 4, uint32_t(qp), 1,
                                                            custom ? ls : nullptr),
              StatusOk);
    for (int i = 0; i < 16; ++i) {
      ASSERT_EQ(dst[i], clip(pred[i] + r[i], 255)) << "qp " << qp << " pos " << i;
      ASSERT_EQ(work[i], r[i]);
    }
    if (custom) continue;
    // Flat forms: add, and the residual in place.
    std::memcpy(work, c, sizeof c);
    ASSERT_EQ(zoriDequantTransformResidualAndAdd_H264_16s_C1I(pred, work, nullptr, dst, 4, 4, uint32_t(qp), 1), StatusOk);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(dst[i], clip(pred[i] + r[i], 255)) << "flat qp " << qp;
    int16_t strided[4 * 6];
    for (int i = 0; i < 16; ++i) strided[6 * (i / 4) + i % 4] = c[i];
    ASSERT_EQ(zoriDequantTransformResidual_H264_16s_C1I(strided, 13, nullptr, 1, uint32_t(qp)), StatusOk);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(strided[6 * (i / 4) + i % 4], r[i]) << "in place qp " << qp;
    // 32-bit form at a high bit depth.
    int32_t c32[16];
    uint16_t pred16[16], dst16[16];
    for (int i = 0; i < 16; ++i) c32[i] = c[i], pred16[i] = uint16_t(pred[i] * 4);
    ASSERT_EQ(zoriTransformQuantInvAddPred4x4_H264_32s_C1IR(pred16, 8, c32, nullptr, dst16, 8, uint32_t(qp), 1, 10, nullptr), StatusOk);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(dst16[i], clip(pred16[i] + r[i], 1023));
    // Bare transforms of the dequantised block.
    int16_t d16[16], o16[16];
    int32_t d32[16], o32[16];
    for (int i = 0; i < 16; ++i) d16[i] = int16_t(d[i]), d32[i] = int32_t(d[i]);
    ASSERT_EQ(zoriTransformResidual4x4Inv_H264_16s_C1(d16, o16), StatusOk);
    ASSERT_EQ(zoriTransformResidual4x4Inv_H264_32s_C1(d32, o32), StatusOk);
    for (int i = 0; i < 16; ++i) {
      ASSERT_EQ(o16[i], r[i]);
      ASSERT_EQ(o32[i], r[i]);
    }
  }
}

TEST(DequantExports, DcBlocksEqualTheStandardFormulas) {
  zt::reseed(14);
  for (int iter = 0; iter < 3000; ++iter) {
    const int qp = int(zt::randInt(0, 51));
    const bool custom = zt::randInt(0, 1);
    int16_t ls[16];
    const int w = custom ? int(zt::randInt(4, 64)) : 16;
    for (int i = 0; i < 16; ++i) ls[i] = int16_t(w * kNorm[qp % 6][0]);
    // Luma DC: (f LS) << (qp/6 - 6) from qp 36, else rounded right shift.
    int16_t c[16];
    int64_t c64[16], f[16];
    const int64_t cmax = dcLevelBound(int64_t(ls[0]) << (qp / 6), 64, 16);
    for (int i = 0; i < 16; ++i) c64[i] = c[i] = int16_t(zt::randInt(-cmax, cmax));
    hadamard(c64, f);
    auto lumaDc = [&](int64_t v, int64_t s) {
      return qp >= 36 ? (v * s) << (qp / 6 - 6) : (v * s + (int64_t(1) << (5 - qp / 6))) >> (6 - qp / 6);
    };
    int16_t a[16];
    std::memcpy(a, c, sizeof c);
    ASSERT_EQ(zoriTransformQuantInvLumaDC4x4_H264_16s_C1I(a, uint32_t(qp), custom ? ls : nullptr), StatusOk);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(a[i], lumaDc(f[i], ls[0])) << "qp " << qp;
    int32_t a32[16];
    for (int i = 0; i < 16; ++i) a32[i] = c[i];
    ASSERT_EQ(zoriTransformQuantInvLumaDC4x4_H264_32s_C1I(a32, uint32_t(qp), custom ? ls : nullptr), StatusOk);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(a32[i], lumaDc(f[i], ls[0]));
    if (!custom) {
      std::memcpy(a, c, sizeof c);
      ASSERT_EQ(zoriTransformDequantLumaDC_H264_16s_C1I(a, uint32_t(qp)), StatusOk);
      for (int i = 0; i < 16; ++i) ASSERT_EQ(a[i], lumaDc(f[i], ls[0])) << "flat qp " << qp;
    }
    // 4:2:0 chroma DC: ((f LS) << (qp/6)) >> 5.
    const int qpc = int(zt::randInt(0, 39));
    int16_t lsc[16];
    for (int i = 0; i < 16; ++i) lsc[i] = int16_t(w * kNorm[qpc % 6][0]);
    int16_t cc[4];
    int32_t cc32[4];
    const int64_t ccmax = dcLevelBound(int64_t(lsc[0]) << (qpc / 6), 32, 4);
    for (int i = 0; i < 4; ++i) cc32[i] = cc[i] = int16_t(zt::randInt(-ccmax, ccmax));
    const int64_t fc[4] = {int64_t(cc[0]) + cc[1] + cc[2] + cc[3], int64_t(cc[0]) - cc[1] + cc[2] - cc[3],
                           int64_t(cc[0]) + cc[1] - cc[2] - cc[3], int64_t(cc[0]) - cc[1] - cc[2] + cc[3]};
    int16_t out[4];
    std::memcpy(out, cc, sizeof cc);
    ASSERT_EQ(zoriTransformQuantInvChromaDC2x2_H264_16s_C1I(out, uint32_t(qpc), custom ? lsc : nullptr), StatusOk);
    for (int k = 0; k < 4; ++k) ASSERT_EQ(out[k], ((fc[k] * lsc[0]) << (qpc / 6)) >> 5);
    ASSERT_EQ(zoriTransformQuantInvChromaDC2x2_H264_32s_C1I(cc32, uint32_t(qpc), custom ? lsc : nullptr), StatusOk);
    for (int k = 0; k < 4; ++k) ASSERT_EQ(cc32[k], ((fc[k] * lsc[0]) << (qpc / 6)) >> 5);
    if (!custom) {
      std::memcpy(out, cc, sizeof cc);
      ASSERT_EQ(zoriTransformDequantChromaDC_H264_16s_C1I(out, uint32_t(qpc)), StatusOk);
      for (int k = 0; k < 4; ++k) ASSERT_EQ(out[k], ((fc[k] * lsc[0]) << (qpc / 6)) >> 5);
    }
    // 4:2:2 chroma DC: f = A c B on QPdc = qp + 3.
    const int qpd = qpc + 3;
    int16_t lsd[16];
    for (int i = 0; i < 16; ++i) lsd[i] = int16_t(w * kNorm[qpd % 6][0]);
    int16_t c8[8];
    int32_t c8w[8];
    const int64_t c8max = dcLevelBound(int64_t(lsd[0]) << (qpd / 6), 64, 8);
    for (int i = 0; i < 8; ++i) c8w[i] = c8[i] = int16_t(zt::randInt(-c8max, c8max));
    ASSERT_EQ(zoriTransformQuantInvChromaDC2x4_H264_16s_C1I(c8, uint32_t(qpc), custom ? lsd : nullptr), StatusOk);
    int32_t c8in[8];
    std::memcpy(c8in, c8w, sizeof c8w);
    ASSERT_EQ(zoriTransformQuantInvChromaDC2x4_H264_32s_C1I(c8w, uint32_t(qpc), custom ? lsd : nullptr), StatusOk);
    for (int r = 0; r < 4; ++r)
      for (int col = 0; col < 2; ++col) {
        int64_t v = 0;
        for (int k = 0; k < 4; ++k) v += kH[r][k] * (int64_t(c8in[2 * k]) + (col ? -c8in[2 * k + 1] : c8in[2 * k + 1]));
        const int64_t want = qpd >= 36 ? (v * lsd[0]) << (qpd / 6 - 6)
                                       : (v * lsd[0] + (int64_t(1) << (5 - qpd / 6))) >> (6 - qpd / 6);
        ASSERT_EQ(c8[2 * r + col], want) << "qp " << qpc;
        ASSERT_EQ(c8w[2 * r + col], want);
      }
  }
}

TEST(DequantExports, EightByEightEqualsTheStandardFormulas) {
  zt::reseed(15);
  for (int iter = 0; iter < 1500; ++iter) {
    const int qp = int(zt::randInt(0, 51));
    int16_t ls[64], c[64];
    for (int i = 0; i < 64; ++i) ls[i] = int16_t(zt::randInt(16, 16 * 58));
    int64_t d[64], r[64];
    conformingLevels(c, d, 64, 3000, [&](int i, int64_t v) {
      return qp >= 36 ? (v * ls[i]) << (qp / 6 - 6) : (v * ls[i] + (int64_t(1) << (5 - qp / 6))) >> (6 - qp / 6);
    });
    inverse8x8(d, r);
    uint8_t pred[64], dst[64];
    fillBlock(pred, 64, 0, 255);
    ASSERT_EQ(zoriQuantLuma8x8Inv_H264_16s_C1I(c, uint32_t(qp / 6), ls), StatusOk);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(c[i], d[i]);
    const std::vector<int16_t> before(c, c + 64);
    ASSERT_EQ(zoriTransformLuma8x8InvAddPred_H264_16s8u_C1R(pred, 8, c, dst, 8), StatusOk);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(dst[i], clip(pred[i] + r[i], 255));
    EXPECT_EQ(std::vector<int16_t>(c, c + 64), before);  // coefficients only read
    int32_t c32[64];
    uint16_t p16[64], d16[64];
    for (int i = 0; i < 64; ++i) c32[i] = int32_t(d[i]), p16[i] = uint16_t(pred[i] * 4);
    ASSERT_EQ(zoriTransformInvAddPredLuma8x8_H264_32s16u_C1R(p16, 16, c32, d16, 16, 10), StatusOk);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(d16[i], clip(p16[i] + r[i], 1023));
    for (int i = 0; i < 64; ++i) ASSERT_EQ((int64_t(c32[i]) + 32) >> 6, r[i]);  // unrounded output kept
  }
}

// ---- edge cases ------------------------------------------------------------------------

TEST(DequantExports, EdgeCases) {
  uint8_t pred[16], dst[16];
  std::fill(pred, pred + 16, 100);
  // AndAdd without coefficients: pDC given and acCoded 0 adds (DC + 32) >> 6.
  const int16_t dc = -97;
  ASSERT_EQ(zoriDequantTransformResidualAndAdd_H264_16s_C1I(pred, nullptr, &dc, dst, 4, 4, 30, 0), StatusOk);
  for (uint8_t v : dst) EXPECT_EQ(v, 98);
  EXPECT_EQ(zoriDequantTransformResidualAndAdd_H264_16s_C1I(pred, nullptr, &dc, dst, 4, 4, 30, 1), StatusNullPointer);
  // The scaling-matrix form tests bit 0 of acCoded: 2 is DC only, from the
  // dequantised coefficient 0; the coefficients stay.
  int16_t c[16] = {64, 5, 5, 5};
  const std::vector<int16_t> before(c, c + 16);
  ASSERT_EQ(zoriTransformQuantInvAddPred4x4_H264_16s_C1IR(pred, 4, c, nullptr, dst, 4, 24, 2, nullptr), StatusOk);
  // qp 24: 64 * 160 << 0 = 10240; (10240 + 32) >> 6 = 160.
  for (uint8_t v : dst) EXPECT_EQ(v, 255);
  EXPECT_EQ(std::vector<int16_t>(c, c + 16), before);
  // The in-place flat form: step 9 behaves as 8; acCoded 0 sets all to
  // (DC + 32) >> 6 from coefficient 0 x factor.
  int16_t blk[16] = {7};
  ASSERT_EQ(zoriDequantTransformResidual_H264_16s_C1I(blk, 9, nullptr, 0, 12), StatusOk);
  for (int16_t v : blk) EXPECT_EQ(v, (7 * 40 + 32) >> 6);
  // Flat dequantisation keeps the low 16 bits: qp 51, 6 x 5888 at (1, 1).
  int16_t w1[16] = {};
  w1[5] = 6;
  int16_t w2[16] = {};
  w2[5] = int16_t(6 * 5888 - 65536);
  uint8_t d1[16], d2[16];
  zoriDequantTransformResidualAndAdd_H264_16s_C1I(pred, w1, nullptr, d1, 4, 4, 51, 1);
  zoriTransformQuantInvAddPred4x4_H264_16s_C1IR(pred, 4, w2, nullptr, d2, 4, 0, 1, kOneScale);
  EXPECT_EQ(std::memcmp(d1, d2, 16), 0);
  // 8x8 32-bit dequantisation saturates the level first: 40000 as 32767.
  int32_t big[64] = {40000};
  int16_t ls[64];
  std::fill(ls, ls + 64, int16_t(16));
  ASSERT_EQ(zoriQuantInvLuma8x8_H264_32s_C1I(big, 6, ls), StatusOk);
  EXPECT_EQ(big[0], 32767 * 16);
  // SP: prediction DC 1600 alone at qp = qs = 28 requantises to 25 x 256.
  int16_t sp[16] = {};
  int16_t predCoeffs[16] = {1600};
  ASSERT_EQ(zoriDequantTransformResidual_SISP_H264_16s_C1I(sp, predCoeffs, nullptr, 0, 28, 28, 0), StatusOk);
  for (int16_t v : sp) EXPECT_EQ(v, 100);
  // A lone level 1 at DC: scaled with QPx (qs when switching), requantised
  // with qs = 28: QPx 28 gives 1 x 256, all samples (256 + 32) >> 6 = 4;
  // QPx 0 gives 0.
  const int16_t zero[16] = {};
  struct SpCase {
    int32_t qp, switchFlag, want;
  };
  for (const SpCase& c : {SpCase{28, 0, 4}, SpCase{0, 1, 4}, SpCase{0, 0, 0}}) {
    int16_t blk[16] = {1};
    ASSERT_EQ(zoriDequantTransformResidual_SISP_H264_16s_C1I(blk, zero, nullptr, 1, c.qp, 28, c.switchFlag), StatusOk);
    for (int16_t v : blk) EXPECT_EQ(v, c.want) << c.qp << " " << c.switchFlag;
  }
  // Chroma DC: level 1 at DC, qp = qs = 28: s = 4096 >> 5 = 128, requantised
  // to 1 x 256; the outputs are 256 >> 1.
  int16_t dc4[4] = {1, 0, 0, 0};
  ASSERT_EQ(zoriTransformDequantChromaDC_SISP_H264_16s_C1I(dc4, zero, 28, 28, 0), StatusOk);
  for (int16_t v : dc4) EXPECT_EQ(v, 128);
}

TEST(DequantExports, ChecksInOrderAndNothingWritten) {
  uint8_t pred[64] = {}, dst[64] = {};
  int16_t c[64] = {};
  int32_t c32[64] = {};
  uint16_t p16[64] = {}, d16[64] = {};
  int16_t ls[64] = {};
  zt::Snapshot s;
  s.add(dst, sizeof dst).add(c, sizeof c).add(c32, sizeof c32).add(d16, sizeof d16).add(ls, sizeof ls);
  const ZorStatus N = StatusNullPointer, R = StatusOutOfRange;
  struct Case {
    ZorStatus got, want;
  };
  const Case cases[] = {
      {zoriDequantTransformResidualAndAdd_H264_16s_C1I(nullptr, c, nullptr, nullptr, 4, 4, 99, 1), N},
      {zoriDequantTransformResidualAndAdd_H264_16s_C1I(pred, c, nullptr, nullptr, 4, 4, 99, 1), N},
      {zoriDequantTransformResidualAndAdd_H264_16s_C1I(pred, nullptr, nullptr, dst, 4, 4, 52, 1), R},
      {zoriDequantTransformResidualAndAdd_H264_16s_C1I(pred, nullptr, nullptr, dst, 4, 4, 51, 0), N},
      {zoriDequantTransformResidual_H264_16s_C1I(nullptr, 8, nullptr, 1, 99), N},
      {zoriDequantTransformResidual_H264_16s_C1I(c, 7, nullptr, 1, 52), R},
      {zoriDequantTransformResidual_H264_16s_C1I(c, 7, nullptr, 1, 51), StatusBadStep},
      {zoriDequantTransformResidual_SISP_H264_16s_C1I(nullptr, c, nullptr, 1, 0, 0, 0), N},
      {zoriDequantTransformResidual_SISP_H264_16s_C1I(c, nullptr, nullptr, 1, 0, 0, 0), N},
      {zoriDequantTransformResidual_SISP_H264_16s_C1I(c, c, nullptr, 1, 52, 0, 0), R},
      {zoriDequantTransformResidual_SISP_H264_16s_C1I(c, c, nullptr, 1, 0, -1, 0), R},
      {zoriTransformDequantLumaDC_H264_16s_C1I(nullptr, 0), N},
      {zoriTransformDequantLumaDC_H264_16s_C1I(c, 52), R},
      {zoriTransformDequantChromaDC_H264_16s_C1I(nullptr, 0), N},
      {zoriTransformDequantChromaDC_H264_16s_C1I(c, uint32_t(-1)), R},
      {zoriTransformDequantChromaDC_SISP_H264_16s_C1I(nullptr, c, 0, 0, 0), N},
      {zoriTransformDequantChromaDC_SISP_H264_16s_C1I(c, nullptr, 0, 0, 0), N},
      {zoriTransformDequantChromaDC_SISP_H264_16s_C1I(c, c, 0, 52, 0), R},
      {zoriTransformQuantInvAddPred4x4_H264_16s_C1IR(nullptr, 4, nullptr, nullptr, nullptr, 4, 99, 1, nullptr), N},
      {zoriTransformQuantInvAddPred4x4_H264_16s_C1IR(pred, 4, nullptr, nullptr, nullptr, 4, 99, 1, nullptr), N},
      {zoriTransformQuantInvAddPred4x4_H264_16s_C1IR(pred, 4, nullptr, nullptr, dst, 4, 99, 1, nullptr), N},
      {zoriTransformQuantInvAddPred4x4_H264_16s_C1IR(pred, 4, c, nullptr, dst, 4, 52, 1, nullptr), R},
      {zoriTransformQuantInvAddPred4x4_H264_32s_C1IR(p16, 8, nullptr, nullptr, nullptr, 8, 99, 1, 8, nullptr), N},
      {zoriTransformQuantInvAddPred4x4_H264_32s_C1IR(p16, 8, c32, nullptr, nullptr, 8, 99, 1, 8, nullptr), N},
      {zoriTransformQuantInvAddPred4x4_H264_32s_C1IR(p16, 8, c32, nullptr, d16, 8, 88, 1, 8, nullptr), R},
      {zoriTransformQuantInvAddPred4x4_H264_32s_C1IR(p16, 8, c32, nullptr, d16, 8, 87, 1, 8, nullptr), R},
      {zoriTransformQuantInvAddPred4x4_H264_32s_C1IR(p16, 8, c32, nullptr, d16, 8, 87, 1, 15, nullptr), R},
      {zoriTransformQuantInvLumaDC4x4_H264_16s_C1I(nullptr, 0, nullptr), N},
      {zoriTransformQuantInvLumaDC4x4_H264_16s_C1I(c, 52, nullptr), R},
      {zoriTransformQuantInvLumaDC4x4_H264_32s_C1I(c32, 88, nullptr), R},
      {zoriTransformQuantInvChromaDC2x2_H264_16s_C1I(c, 40, nullptr), R},
      {zoriTransformQuantInvChromaDC2x2_H264_32s_C1I(c32, 76, nullptr), R},
      {zoriTransformQuantInvChromaDC2x4_H264_16s_C1I(c, 40, nullptr), R},
      {zoriTransformQuantInvChromaDC2x4_H264_32s_C1I(nullptr, 0, nullptr), N},
      {zoriTransformQuantInvChromaDC2x4_H264_32s_C1I(c32, 76, nullptr), R},
      {zoriTransformResidual4x4Inv_H264_16s_C1(nullptr, c), N},
      {zoriTransformResidual4x4Inv_H264_32s_C1(c32, nullptr), N},
      {zoriQuantLuma8x8Inv_H264_16s_C1I(nullptr, 9, ls), N},
      {zoriQuantLuma8x8Inv_H264_16s_C1I(c, 9, nullptr), N},
      {zoriQuantLuma8x8Inv_H264_16s_C1I(c, 9, ls), StatusBadQuantiser},
      {zoriQuantInvLuma8x8_H264_32s_C1I(c32, 15, ls), StatusBadQuantiser},
      {zoriTransformLuma8x8InvAddPred_H264_16s8u_C1R(pred, 8, nullptr, dst, 8), N},
      {zoriTransformLuma8x8InvAddPred_H264_16s8u_C1R(pred, 8, c, nullptr, 8), N},
      {zoriTransformInvAddPredLuma8x8_H264_32s16u_C1R(nullptr, 16, c32, d16, 16, 10), N},
      {zoriTransformInvAddPredLuma8x8_H264_32s16u_C1R(p16, 16, c32, nullptr, 16, 10), N},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
  EXPECT_TRUE(s.unchanged()) << s.changes();
  // Accepted bounds.
  EXPECT_EQ(zoriTransformQuantInvChromaDC2x2_H264_16s_C1I(c, 39, nullptr), StatusOk);
  EXPECT_EQ(zoriTransformQuantInvChromaDC2x2_H264_32s_C1I(c32, 75, nullptr), StatusOk);
  EXPECT_EQ(zoriQuantLuma8x8Inv_H264_16s_C1I(c, 8, ls), StatusOk);
  EXPECT_EQ(zoriQuantInvLuma8x8_H264_32s_C1I(c32, 14, ls), StatusOk);
  // Out-of-range bit depths of the 8x8 form are defined (no bad shift).
  EXPECT_EQ(zoriTransformInvAddPredLuma8x8_H264_32s16u_C1R(p16, 16, c32, d16, 16, 99), StatusOk);
  EXPECT_EQ(zoriTransformInvAddPredLuma8x8_H264_32s16u_C1R(p16, 16, c32, d16, 16, -5), StatusOk);
}

}  // namespace
