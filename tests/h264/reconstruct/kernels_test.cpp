// Vector residual kernels against their plain forms on random and extreme
// inputs (saturation and wrap paths), every alignment and many steps, with
// guard bytes; and the hand-worked arithmetic edge cases of the plain forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "h264/reconstruct/intra8x8_simd.h"
#include "h264/reconstruct/intra_predict.h"
#include "h264/reconstruct/recon_kernels.h"
#include "h264/reconstruct/recon_layout.h"
#include "h264/reconstruct/recon_simd.h"
#include "h264/residual/h264_tables.h"
#include "h264/residual/transform8_inputs.h"
#include "support/test_support.h"
#include "zorvc/h264_reconstruct.h"

namespace {

using namespace zorvc;

// Levels: small, large, or at the 16-bit limits.
int16_t extremeLevel() {
  switch (zt::randInt(0, 4)) {
    case 0: return int16_t(zt::randInt(-8, 8));
    case 1: return int16_t(zt::randInt(-600, 600));
    case 2: return zt::randInt(0, 1) ? int16_t(32767) : int16_t(-32768);
    default: return int16_t(zt::randInt(-32768, 32767));
  }
}

std::vector<int16_t> levels(size_t n) {
  std::vector<int16_t> v(n);
  for (auto& x : v) x = extremeLevel();
  return v;
}

// Runs `vec` and `ref` on identical copies of a random w x h byte area (a
// guarded buffer at every misalignment, random steps) and of the
// coefficients, and compares everything they may write.
void compare(const char* name, int w, int h, size_t nCoeffs,
             const std::function<void(uint8_t*, int32_t, int16_t*, bool)>& run) {
  for (int mis : zt::kMisalignments)
    for (int t = 0; t < 40; ++t) {
      const int32_t step = int32_t(w + zt::randInt(0, 40));
      zt::Guarded<uint8_t> a{size_t(step) * h, size_t(mis)}, b{size_t(step) * h, size_t(mis)};
      for (size_t i = 0; i < a.size(); ++i) a[i] = b[i] = uint8_t(zt::randInt(0, 255));
      // coefficients at every even byte offset
      const size_t cm = size_t(zt::randInt(0, 7));
      std::vector<int16_t> ca(nCoeffs + 8), cb;
      const std::vector<int16_t> l = levels(nCoeffs);
      std::copy(l.begin(), l.end(), ca.begin() + ptrdiff_t(cm));
      cb = ca;
      const std::mt19937_64 params = zt::rng();  // both runs draw the same parameters
      run(a.data(), step, ca.data() + cm, true);
      zt::rng() = params;
      run(b.data(), step, cb.data() + cm, false);
      ASSERT_TRUE(a.guardsIntact()) << name;
      for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << name << " byte " << i << " step " << step;
      ASSERT_EQ(ca, cb) << name << " coefficients";
    }
}

TEST(ReconKernels, VectorFormsEqualPlainForms) {
  zt::reseed(1);
  const auto qpOf = [] { return uint32_t(zt::randInt(0, 51)); };
  compare("Luma4x4", 4, 4, 16, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    const uint32_t q = qpOf();
    (v ? ownzoriDequantTransformAddLuma4x4_H264_16s8u : ref::ownzoriDequantTransformAddLuma4x4_H264_16s8u)(
        p, s, p, s, c, q);
  });
  compare("Luma8x4", 8, 4, 32, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    const uint32_t q = qpOf();
    (v ? ownzoriDequantTransformAddLuma8x4_H264_16s8u : ref::ownzoriDequantTransformAddLuma8x4_H264_16s8u)(
        p, s, p, s, c, q);
  });
  compare("AC4x4", 4, 4, 17, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    const uint32_t q = qpOf();
    (v ? ownzoriDequantTransformAddAC4x4_H264_16s8u : ref::ownzoriDequantTransformAddAC4x4_H264_16s8u)(
        p, s, p, s, c + 16, c, q);
  });
  compare("AC8x4", 8, 4, 34, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    const uint32_t q = qpOf();
    (v ? ownzoriDequantTransformAddAC8x4_H264_16s8u : ref::ownzoriDequantTransformAddAC8x4_H264_16s8u)(
        p, s, p, s, c + 32, c, q);
  });
  compare("AddDC4x4", 4, 4, 1, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    (v ? ownzoriAddDC4x4_H264_16s8u : ref::ownzoriAddDC4x4_H264_16s8u)(p, s, p, s, c);
  });
  compare("AddDC8x4", 8, 4, 2, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    (v ? ownzoriAddDC8x4_H264_16s8u : ref::ownzoriAddDC8x4_H264_16s8u)(p, s, p, s, c);
  });
  compare("MulTransformAdd4x4", 4, 4, 33, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    (v ? ownzoriMulTransformAdd4x4_H264_16s8u : ref::ownzoriMulTransformAdd4x4_H264_16s8u)(c, p, c + 16, s);
  });
  compare("ScaleTransformAdd4x4", 4, 4, 33, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    const ScaleShifts sh = scaleShifts4x4(qpOf());
    const int16_t* dc = zt::randInt(0, 1) ? c + 32 : nullptr;
    const int32_t ac = int32_t(zt::randInt(0, 2));
    (v ? ownzoriScaleTransformAdd4x4_H264_16s8u : ref::ownzoriScaleTransformAdd4x4_H264_16s8u)(
        p, c, c + 16, dc, p, s, s, sh.bias, sh.rightShift, sh.leftShift, ac);
  });
  compare("ScaleTransformAdd8x8", 8, 8, 128, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    const ScaleShifts sh = scaleShifts8x8(qpOf());
    (v ? ownzoriScaleTransformAdd8x8_H264_16s8u : ref::ownzoriScaleTransformAdd8x8_H264_16s8u)(
        p, c, c + 64, s, sh.bias, sh.rightShift, sh.leftShift);
  });
  compare("LumaDcFlat", 1, 1, 16, [&](uint8_t*, int32_t, int16_t* c, bool v) {
    const uint32_t q = qpOf();
    (v ? ownzoriInvHadamardDequantLumaDC4x4_H264_16s : ref::ownzoriInvHadamardDequantLumaDC4x4_H264_16s)(
        c, LumaDCScaleTable[q], lumaDcFlatShift(q));
  });
  compare("LumaDcScaled", 1, 1, 17, [&](uint8_t*, int32_t, int16_t* c, bool v) {
    const ScaleShifts sh = scaleShifts8x8(qpOf());
    (v ? ownzoriInvHadamardScaleLumaDC4x4_H264_16s : ref::ownzoriInvHadamardScaleLumaDC4x4_H264_16s)(
        c, c[16], sh.bias, sh.rightShift, sh.leftShift);
  });
  compare("ChromaDcFlat", 1, 1, 4, [&](uint8_t*, int32_t, int16_t* c, bool v) {
    const int32_t f = FlatDequant4x4Table[zt::randInt(0, 39)][0];
    (v ? ownzoriInvHadamardDequantChromaDC2x2_H264_16s : ref::ownzoriInvHadamardDequantChromaDC2x2_H264_16s)(c, c, f);
  });
  compare("ChromaDcScaled", 1, 1, 5, [&](uint8_t*, int32_t, int16_t* c, bool v) {
    const ChromaDcShifts sh = chromaDcShifts(uint32_t(zt::randInt(0, 39)));
    (v ? ownzoriInvHadamardScaleChromaDC2x2_H264_16s : ref::ownzoriInvHadamardScaleChromaDC2x2_H264_16s)(
        c, c[4], sh.leftShift, sh.rightShift);
  });
  // The inline pair forms of the macroblock walks.
  compare("flatPairInPlace", 8, 4, 32, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    const uint32_t q = qpOf();
    const int16_t* f = FlatDequant4x4Table[q].data();
    if (v)
      recon_simd::flatPairInPlace(p, s, c, recon_simd::load128(f), recon_simd::load128(f + 8));
    else
      ref::ownzoriDequantTransformAddLuma8x4_H264_16s8u(p, s, p, s, c, q);
  });
  compare("flatSingleInPlace", 4, 4, 16, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    const uint32_t q = qpOf();
    const int16_t* f = FlatDequant4x4Table[q].data();
    if (v)
      recon_simd::flatSingleInPlace(p, s, c, recon_simd::load128(f), recon_simd::load128(f + 8));
    else
      ref::ownzoriDequantTransformAddLuma4x4_H264_16s8u(p, s, p, s, c, q);
  });
  compare("flatI16Pair", 8, 4, 34, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    const uint32_t q = qpOf();
    const int16_t* f = FlatDequant4x4Table[q].data();
    const bool left = zt::randInt(0, 1), right = zt::randInt(0, 1);
    const int16_t* dc = c + 32;
    if (v) {
      recon_simd::flatI16Pair(p, s, left ? c : nullptr, right ? c + 16 : nullptr, dc, recon_simd::load128(f),
                              recon_simd::load128(f + 8));
      return;
    }
    if (left && right) return ref::ownzoriDequantTransformAddAC8x4_H264_16s8u(p, s, p, s, dc, c, q);
    if (!left && !right) return ref::ownzoriAddDC8x4_H264_16s8u(p, s, p, s, dc);
    uint8_t* coded = right ? p + 4 : p;
    uint8_t* other = right ? p : p + 4;
    ref::ownzoriDequantTransformAddAC4x4_H264_16s8u(coded, s, coded, s, dc + right, right ? c + 16 : c, q);
    ref::ownzoriAddDC4x4_H264_16s8u(other, s, other, s, dc + left);
  });
  compare("scalePairInPlace", 8, 4, 50, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    const ScaleShifts sh = scaleShifts4x4(qpOf());
    const int16_t* dc = zt::randInt(0, 1) ? c + 48 : nullptr;
    if (v) {
      recon_simd::scalePairInPlace(p, s, c, c + 32, sh, dc);
    } else {
      ref::ownzoriScaleTransformAdd4x4_H264_16s8u(p, c, c + 32, dc, p, s, s, sh.bias, sh.rightShift, sh.leftShift,
                                                  1);
      ref::ownzoriScaleTransformAdd4x4_H264_16s8u(p + 4, c + 16, c + 32, dc ? dc + 1 : nullptr, p + 4, s, s,
                                                  sh.bias, sh.rightShift, sh.leftShift, 1);
    }
  });
  compare("flatUvPosition", 8, 4, 34, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    const uint32_t q = uint32_t(zt::randInt(0, 39));
    const int16_t* f = FlatDequant4x4Table[q].data();
    const int32_t au = int32_t(zt::randInt(0, 1)), av = int32_t(zt::randInt(0, 1));
    if (v)
      recon_simd::flatUvPosition(p, s, au ? c : nullptr, c[32], av ? c + 16 : nullptr, c[33],
                                 recon_simd::load128(f), recon_simd::load128(f + 8));
    else
      ref::ownzoriDequantTransformAddUV4x4_H264_16s8u_C2R(c, c + 16, p, s, au, c[32], av, c[33], q);
  });
  compare("AddDCUV", 8, 4, 2, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    (v ? ownzoriAddDCUV4x4_H264_16s8u_C2R : ref::ownzoriAddDCUV4x4_H264_16s8u_C2R)(p, s, c[0], c[1]);
  });
  compare("DequantTransformAddUV", 8, 4, 34, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    const uint32_t q = uint32_t(zt::randInt(0, 39));
    const int32_t au = int32_t(zt::randInt(0, 1)), av = int32_t(zt::randInt(0, 1));
    (v ? ownzoriDequantTransformAddUV4x4_H264_16s8u_C2R : ref::ownzoriDequantTransformAddUV4x4_H264_16s8u_C2R)(
        c, c + 16, p, s, au, c[32], av, c[33], q);
  });
  compare("ScaleTransformAddUV", 8, 4, 66, [&](uint8_t* p, int32_t s, int16_t* c, bool v) {
    const uint32_t qu = uint32_t(zt::randInt(0, 39)), qv = uint32_t(zt::randInt(0, 39));
    const int32_t au = int32_t(zt::randInt(0, 1)), av = int32_t(zt::randInt(0, 1));
    (v ? ownzoriScaleTransformAddUV4x4_H264_16s8u_C2R : ref::ownzoriScaleTransformAddUV4x4_H264_16s8u_C2R)(
        c, c + 16, p, s, c + 32, c + 48, au, c[64], av, c[65], qu, qv);
  });
}

// The 8x8 scaling-matrix kernel takes exact 16-bit forms (dequantisation by
// a rounded high product, unsaturated transform passes) when a block's levels
// and intermediate values allow them: level magnitudes around every power of
// two, with flat, weighted, tiny and extreme tables and tables at and just
// beyond 10 bits at every QP, against the plain form; the export, whose
// table is prepared once, against the plain form block by block.
TEST(ReconKernels, ScaleTransformAdd8x8ExactPathsAtTheirBounds) {
  zt::reseed(7);
  for (int qp = 0; qp <= 51; ++qp) {
    const ScaleShifts sh = scaleShifts8x8(uint32_t(qp));
    for (int table = 0; table < 7; ++table) {
      int16_t ls[64];
      for (int i = 0; i < 64; ++i) {
        const int16_t flat = int16_t(16 * kNormAdjust8x8[qp % 6][kPosClass8x8[i]]);
        switch (table) {
          case 0: ls[i] = flat; break;
          case 1: ls[i] = int16_t(zt::randInt(1, 255) * kNormAdjust8x8[qp % 6][kPosClass8x8[i]]); break;
          case 2: ls[i] = int16_t(zt::randInt(0, 1)); break;
          case 3: ls[i] = int16_t(zt::randInt(-32768, 32767)); break;
          case 4: ls[i] = i == 9 ? int16_t(16384) : flat; break;
          default: ls[i] = int16_t(zt::randInt(-1024, 1023)); break;  // 10 bits at most, and just beyond
        }
      }
      if (table >= 5) {
        // Tables of 10 bits take parameters that depend on the QP only.
        ls[0] = -1024;
        ls[63] = 1023;
        if (table == 6) ls[zt::randInt(1, 62)] = zt::randInt(0, 1) ? int16_t(1024) : int16_t(-1025);
      }
      // Magnitudes around every power of two, and around the table's own
      // limits (all levels at the limit, one sign per row: the largest sums).
      const recon_simd::Dequant8x8 prepared = recon_simd::prepareDequant8x8(ls, sh.bias, sh.rightShift, sh.leftShift);
      std::vector<int64_t> bounds;
      for (int bits = 0; bits <= 15; ++bits)
        for (int edge = -1; edge <= 1; ++edge) bounds.push_back(std::min<int64_t>(32767, (int64_t(1) << bits) + edge));
      for (int64_t lim : {int64_t(prepared.passLimit), int64_t(prepared.levelLimit)})
        for (int edge = 0; edge <= 2; ++edge)
          if (lim + edge >= 0) bounds.push_back(-(std::min<int64_t>(32767, lim + edge)));  // negative: sign rows
      for (const int64_t bound : bounds) {
          const int64_t a = bound < 0 ? -bound : bound;
          int16_t c[256];
          const uint32_t signs = uint32_t(zt::randInt(0, 0xFFFFFFFF));
          for (int i = 0; i < 256; ++i)
            c[i] = int16_t(bound < 0 ? ((signs >> (i / 8)) & 1 ? a : -a - (a < 32767 ? 1 : 0))
                           : zt::randInt(0, 3) == 0 ? (zt::randInt(0, 1) ? a : -a - (a < 32767 ? 1 : 0))
                                                    : zt::randInt(-a, a));
          const int32_t step = 24;
          std::vector<uint8_t> pa(size_t(step) * 16), pb;
          for (auto& x : pa) x = uint8_t(zt::randInt(0, 255));
          pb = pa;
          for (int b = 0; b < 4; ++b) {
            uint8_t* p = pa.data() + (b & 1) * 8 + (b >> 1) * 8 * step;
            ownzoriScaleTransformAdd8x8_H264_16s8u(p, c + 64 * b, ls, step, sh.bias, sh.rightShift, sh.leftShift);
          }
          std::vector<uint8_t> pr = pb;
          for (int b = 0; b < 4; ++b) {
            uint8_t* p = pr.data() + (b & 1) * 8 + (b >> 1) * 8 * step;
            ref::ownzoriScaleTransformAdd8x8_H264_16s8u(p, c + 64 * b, ls, step, sh.bias, sh.rightShift,
                                                       sh.leftShift);
          }
          ASSERT_EQ(pa, pr) << "kernel qp " << qp << " table " << table << " bound " << bound;
          int16_t* cur = c;
          ASSERT_EQ(zoriReconstructLumaInter8x8MB_H264_16s8u_C1R(&cur, pb.data(), step, 0xF, qp, ls, 0), StatusOk);
          ASSERT_EQ(cur, c + 256);
          ASSERT_EQ(pb, pr) << "export qp " << qp << " table " << table << " bound " << bound;
        }
    }
  }
}

// Transform inputs around the bound of the unsaturated passes (4095 /
// 4096 and up to 5200), in some rows only or everywhere, from 4000 on with
// only rows 0..n-1 coded (n 1..5: the shorter forms); QP 36 with a table of
// ones passes the levels through unchanged.
TEST(ReconKernels, EightByEightTransformAtTheExactPassBound) {
  zt::reseed(8);
  int16_t ones[64];
  std::fill(ones, ones + 64, int16_t(1));
  const ScaleShifts sh = scaleShifts8x8(36);
  for (int t = 0; t < 8000; ++t) {
    int16_t c[64];
    zt::transformBoundBlockRows(c, t < 4000 ? 8 : int(zt::randInt(1, 5)));
    uint8_t pa[8 * 8], pb[8 * 8];
    for (int i = 0; i < 64; ++i) pa[i] = pb[i] = uint8_t(zt::randInt(0, 255));
    ownzoriScaleTransformAdd8x8_H264_16s8u(pa, c, ones, 8, sh.bias, sh.rightShift, sh.leftShift);
    ref::ownzoriScaleTransformAdd8x8_H264_16s8u(pb, c, ones, 8, sh.bias, sh.rightShift, sh.leftShift);
    ASSERT_EQ(std::memcmp(pa, pb, 64), 0) << "iteration " << t;
  }
}

// Blocks with rows 2..7 or 4..7 zero take shorter exact forms: levels at
// the prepared limits with rows cleared, through the rounded dequantisation
// (whose first pass is known exact), kernel and export against the plain
// form.
TEST(ReconKernels, EightByEightTransformWithOnlyTheFirstRowsCoded) {
  zt::reseed(9);
  for (int qp = 0; qp <= 51; ++qp) {
    const ScaleShifts sh = scaleShifts8x8(uint32_t(qp));
    int16_t ls[64];
    for (int i = 0; i < 64; ++i) ls[i] = int16_t(16 * kNormAdjust8x8[qp % 6][kPosClass8x8[i]]);
    const recon_simd::Dequant8x8 prepared = recon_simd::prepareDequant8x8(ls, sh.bias, sh.rightShift, sh.leftShift);
    for (int rep = 0; rep < 40; ++rep) {
      const int64_t a = std::max<int64_t>(0, prepared.passLimit + zt::randInt(-1, 2));
      int16_t c[256];
      for (int b = 0; b < 4; ++b) {
        const int rows = int(zt::randInt(1, 5));
        const uint32_t signs = uint32_t(zt::randInt(0, 255));
        for (int i = 0; i < 64; ++i)
          c[64 * b + i] = i >= 8 * rows ? 0
                          : zt::randInt(0, 1) ? int16_t((signs >> (i / 8)) & 1 ? a : -a - 1)
                                              : int16_t(zt::randInt(-a, a));
      }
      const int32_t step = 24;
      std::vector<uint8_t> pa(size_t(step) * 16), pr;
      for (auto& x : pa) x = uint8_t(zt::randInt(0, 255));
      pr = pa;
      std::vector<uint8_t> pe = pa;
      for (int b = 0; b < 4; ++b) {
        const size_t at = size_t((b & 1) * 8 + (b >> 1) * 8 * step);
        ownzoriScaleTransformAdd8x8_H264_16s8u(pa.data() + at, c + 64 * b, ls, step, sh.bias, sh.rightShift,
                                               sh.leftShift);
        ref::ownzoriScaleTransformAdd8x8_H264_16s8u(pr.data() + at, c + 64 * b, ls, step, sh.bias, sh.rightShift,
                                                   sh.leftShift);
      }
      ASSERT_EQ(pa, pr) << "kernel qp " << qp << " level " << a;
      int16_t* cur = c;
      ASSERT_EQ(zoriReconstructLumaInter8x8MB_H264_16s8u_C1R(&cur, pe.data(), step, 0xF, qp, ls, 0), StatusOk);
      ASSERT_EQ(pe, pr) << "export qp " << qp << " level " << a;
    }
  }
}

// The four coded blocks of c (256 levels) through the macroblock export
// over a random picture, against the plain form block by block.
void expectMacroblock8x8MatchesPlain(int16_t* c, const int16_t* ls, int qp) {
  const ScaleShifts sh = scaleShifts8x8(uint32_t(qp));
  const int32_t step = 24;
  std::vector<uint8_t> pe(size_t(step) * 16), pr;
  for (auto& x : pe) x = uint8_t(zt::randInt(0, 255));
  pr = pe;
  for (int k = 0; k < 4; ++k)
    ref::ownzoriScaleTransformAdd8x8_H264_16s8u(pr.data() + (k & 1) * 8 + (k >> 1) * 8 * step, c + 64 * k, ls, step,
                                               sh.bias, sh.rightShift, sh.leftShift);
  int16_t* cur = c;
  ASSERT_EQ(zoriReconstructLumaInter8x8MB_H264_16s8u_C1R(&cur, pe.data(), step, 0xF, qp, ls, 0), StatusOk);
  ASSERT_EQ(pe, pr) << "qp " << qp;
}

// The macroblock export reads each block's shape from its levels: one
// nonzero level at every position of one block (the others random), at
// every QP, against the plain form block by block.
TEST(ReconKernels, EightByEightMacroblockOneLevelAtEveryPosition) {
  zt::reseed(11);
  for (int qp = 0; qp <= 51; ++qp) {
    int16_t ls[64];
    for (int i = 0; i < 64; ++i) ls[i] = int16_t(16 * kNormAdjust8x8[qp % 6][kPosClass8x8[i]]);
    for (int at = 0; at < 64; ++at) {
      int16_t c[256];
      for (int i = 0; i < 256; ++i) c[i] = int16_t(zt::randInt(-40, 40));
      const int b = int(zt::randInt(0, 3));
      for (int i = 0; i < 64; ++i) c[64 * b + i] = i == at ? int16_t(zt::randInt(0, 1) ? -1 : 1000) : 0;
      ASSERT_NO_FATAL_FAILURE(expectMacroblock8x8MatchesPlain(c, ls, qp)) << "block " << b << " position " << at;
    }
  }
}

// The shorter forms saturate as the plain form does: blocks with only their
// first one to four rows coded (all columns or the first two), levels over
// the whole range and at both 16-bit extremes, with flat, extreme and
// all-ones tables at every QP.
TEST(ReconKernels, EightByEightFirstRowsAtTheSixteenBitExtremes) {
  zt::reseed(12);
  const int16_t edges[] = {-32768, -32767, -1, 0, 1, 32766, 32767};
  for (int qp = 0; qp <= 51; ++qp) {
    for (int table = 0; table < 3; ++table) {
      int16_t ls[64];
      for (int i = 0; i < 64; ++i)
        ls[i] = table == 0   ? int16_t(16 * kNormAdjust8x8[qp % 6][kPosClass8x8[i]])
                : table == 1 ? int16_t(zt::randInt(-32768, 32767))
                             : int16_t(1);
      for (int rep = 0; rep < 10; ++rep) {
        int16_t c[256];
        for (int b = 0; b < 4; ++b) {
          const int rows = int(zt::randInt(1, 4)), cols = zt::randInt(0, 1) ? 2 : 8;
          for (int i = 0; i < 64; ++i)
            c[64 * b + i] = i >= 8 * rows || i % 8 >= cols ? 0
                            : rep % 2                      ? edges[zt::randInt(0, 6)]
                                                           : int16_t(zt::randInt(-32768, 32767));
        }
        ASSERT_NO_FATAL_FAILURE(expectMacroblock8x8MatchesPlain(c, ls, qp)) << "table " << table << " rep " << rep;
      }
    }
  }
}

// A negative scale reaches 2^used in magnitude (used counting the bits of
// its complement): levels at the prepared pass limit with scales of -2^j
// (alone or among smaller ones) at every QP, kernel against the plain form.
TEST(ReconKernels, ScaleTransformAdd8x8NegativeScalesAtThePassLimit) {
  zt::reseed(10);
  for (int qp = 0; qp <= 51; ++qp) {
    const ScaleShifts sh = scaleShifts8x8(uint32_t(qp));
    for (int j = 1; j <= 15; ++j) {
      int16_t ls[64];
      for (int i = 0; i < 64; ++i)
        ls[i] = int16_t(i % 3 == 0 || zt::randInt(0, 1) ? -(int32_t(1) << j) : zt::randInt(0, (1 << j) - 1));
      const recon_simd::Dequant8x8 prepared = recon_simd::prepareDequant8x8(ls, sh.bias, sh.rightShift, sh.leftShift);
      for (int rep = 0; rep < 8; ++rep) {
        const int64_t a = std::max<int64_t>(0, prepared.passLimit);
        int16_t c[64];
        for (int i = 0; i < 64; ++i) {
          const int64_t v = rep < 4 ? -a - 1 : (zt::randInt(0, 1) ? a : -a - 1);
          c[i] = int16_t(ls[i] < 0 ? v : -v - 1 > 32767 ? 32767 : -v - 1);
        }
        uint8_t pa[64], pb[64];
        for (int i = 0; i < 64; ++i) pa[i] = pb[i] = uint8_t(zt::randInt(0, 255));
        ownzoriScaleTransformAdd8x8_H264_16s8u(pa, c, ls, 8, sh.bias, sh.rightShift, sh.leftShift);
        ref::ownzoriScaleTransformAdd8x8_H264_16s8u(pb, c, ls, 8, sh.bias, sh.rightShift, sh.leftShift);
        ASSERT_EQ(std::memcmp(pa, pb, 64), 0) << "qp " << qp << " scale -2^" << j << " level " << a;
      }
    }
  }
}

// Blocks coded only in rows 0-1, columns 0-1 (the shortest form) with
// their four levels at the prepared pass limit and just beyond it (same
// signs, and matched to the scales' signs for the largest values), at every
// QP with flat, random, alternating and extreme tables, through the export
// against the plain form.
TEST(ReconKernels, EightByEightCornerBlockAtThePassLimit) {
  zt::reseed(11);
  for (int qp = 0; qp <= 51; ++qp) {
    const ScaleShifts sh = scaleShifts8x8(uint32_t(qp));
    for (int table = 0; table < 4; ++table) {
      int16_t ls[64];
      for (int i = 0; i < 64; ++i) {
        const int16_t flat = int16_t(16 * kNormAdjust8x8[qp % 6][kPosClass8x8[i]]);
        ls[i] = table == 0   ? flat
                : table == 1 ? int16_t(zt::randInt(-1024, 1023))
                : table == 2 ? int16_t(i % 2 ? -1024 : 1023)
                             : int16_t(zt::randInt(-32768, 32767));
      }
      const recon_simd::Dequant8x8 prepared = recon_simd::prepareDequant8x8(ls, sh.bias, sh.rightShift, sh.leftShift);
      for (int rep = 0; rep < 24; ++rep) {
        const int64_t a = std::min<int64_t>(32767, std::max<int64_t>(0, prepared.passLimit) + rep % 3);
        int16_t c[256] = {};
        for (int b = 0; b < 4; ++b)
          for (const int at : {0, 1, 8, 9}) {
            const bool up = rep < 12 ? (rep & 1) : (ls[at] >= 0) == (b % 2 == 0);
            c[64 * b + at] = int16_t(up ? a : -a - (a < 32767 ? 1 : 0));
          }
        ASSERT_NO_FATAL_FAILURE(expectMacroblock8x8MatchesPlain(c, ls, qp)) << "table " << table << " level " << a;
      }
    }
  }
}

// The vector Intra8x8 reference filter and predictors against the plain
// forms: every availability word and mode, 8-bit samples and 16-bit samples
// of any value (beyond 14 bits too), fallbacks of every depth.
template <class S>
void intra8x8VectorEqualsPlain(int64_t maxSample, int32_t fallback) {
  const int32_t step = 40;
  for (uint32_t avail = 0; avail < 16; ++avail)
    for (uint32_t mode = 0; mode <= 8; ++mode) {
      const uint32_t a = (avail & 1 ? kAvailTop : 0) | (avail & 2 ? kAvailLeft : 0) |
                         (avail & 4 ? kAvailTopLeft : 0) | (avail & 8 ? kAvailTopRight : 0);
      std::vector<S> pa(size_t(step) * 10), pb;
      for (auto& x : pa) x = S(zt::randInt(0, 3) == 0 ? maxSample : zt::randInt(0, maxSample));
      pb = pa;
      S* ba = pa.data() + step + 8;
      S* bb = pb.data() + step + 8;
      predictIntra8x8(filterIntra8x8Refs(ba, step, a, fallback), mode, a, fallback, ba, step);
      intra8x8_simd::predict(intra8x8_simd::filter(bb, step, a, fallback), mode, a, fallback, bb, step);
      ASSERT_EQ(pa, pb) << "avail " << a << " mode " << mode << " max " << maxSample;
    }
}

TEST(ReconKernels, Intra8x8VectorFormsEqualPlainForms) {
  zt::reseed(9);
  for (int t = 0; t < 20; ++t) {
    intra8x8VectorEqualsPlain<uint8_t>(255, 128);
    for (int depth = 8; depth <= 16; ++depth) {
      intra8x8VectorEqualsPlain<uint16_t>((int64_t(1) << depth) - 1, 1 << (depth - 1));
      intra8x8VectorEqualsPlain<uint16_t>(65535, 1 << (depth - 1));
    }
  }
}

// Separate prediction and destination blocks.
TEST(ReconKernels, PredictionAndDestinationApart) {
  zt::reseed(2);
  for (int t = 0; t < 200; ++t) {
    std::vector<uint8_t> pred(8 * 12), a(8 * 16, 1), b(8 * 16, 1);
    for (auto& x : pred) x = uint8_t(zt::randInt(0, 255));
    const std::vector<int16_t> c = levels(34);
    const uint32_t q = uint32_t(zt::randInt(0, 51));
    ownzoriDequantTransformAddAC8x4_H264_16s8u(pred.data(), 12, a.data(), 16, c.data() + 32, c.data(), q);
    ref::ownzoriDequantTransformAddAC8x4_H264_16s8u(pred.data(), 12, b.data(), 16, c.data() + 32, c.data(), q);
    ASSERT_EQ(a, b);
    ownzoriDequantTransformAddLuma8x4_H264_16s8u(pred.data(), 12, a.data(), 16, c.data(), q);
    ref::ownzoriDequantTransformAddLuma8x4_H264_16s8u(pred.data(), 12, b.data(), 16, c.data(), q);
    ASSERT_EQ(a, b);
  }
}

// Hand-worked arithmetic of the plain forms (the vector forms equal them).
TEST(ReconKernels, DcOnlyRoundsDownAndWraps) {
  struct Row {
    int16_t dc;
    int add;
  };
  for (const Row& r : {Row{31, 0}, Row{32, 1}, Row{-32, 0}, Row{-33, -1}, Row{-97, -2}, Row{32767, -512}}) {
    uint8_t blk[16];
    for (auto& x : blk) x = 128;
    ownzoriAddDC4x4_H264_16s8u(blk, 4, blk, 4, &r.dc);
    for (uint8_t x : blk) EXPECT_EQ(int(x), 128 + r.add < 0 ? 0 : 128 + r.add) << r.dc;
  }
}

TEST(ReconKernels, FlatDequantisationKeepsLow16Bits) {
  // qp 51, coefficient 6 at an odd-odd position (factor 5888): 35328 wraps to
  // -30208, the transform of which is compared with the 16-bit rule.
  int16_t c[16] = {};
  c[5] = 6;
  int16_t d[16] = {};
  d[5] = int16_t(35328 - 65536);
  uint8_t a[16], b[16];
  for (int i = 0; i < 16; ++i) a[i] = b[i] = 128;
  ownzoriDequantTransformAddLuma4x4_H264_16s8u(a, 4, a, 4, c, 51);
  // The same block with the wrapped value given directly at qp 0 scale 1 is
  // not expressible; check instead against the lossless add of the
  // transformed value computed by the kernel with factor 1.
  int16_t fac[17];
  fac[0] = 32;
  for (int i = 0; i < 16; ++i) fac[1 + i] = 1;
  ownzoriMulTransformAdd4x4_H264_16s8u(d, b, fac, 4);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a[i], b[i]) << i;
}

TEST(ReconKernels, ScaledDequantisationSaturatesBeforeTheLeftShift) {
  // qp 36 (left shift 2): 20000 * 16 saturates to 32767, << 2 keeps the low
  // 16 bits (-4); a lone coefficient at position 5 of value -4 then gives
  // the residual of the bare transform.
  int16_t c[16] = {}, ls[16];
  for (auto& x : ls) x = 16;
  c[5] = 20000;
  int16_t d[16] = {};
  d[5] = -4;
  uint8_t a[16], b[16];
  for (int i = 0; i < 16; ++i) a[i] = b[i] = 100;
  const ScaleShifts s = scaleShifts4x4(36);
  ASSERT_EQ(s.leftShift, 2);
  ownzoriScaleTransformAdd4x4_H264_16s8u(a, c, ls, nullptr, a, 4, 4, s.bias, s.rightShift, s.leftShift, 1);
  int16_t fac[17];
  fac[0] = 32;
  for (int i = 0; i < 16; ++i) fac[1 + i] = 1;
  ownzoriMulTransformAdd4x4_H264_16s8u(d, b, fac, 4);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a[i], b[i]) << i;
}

TEST(ReconKernels, ParametersFollowTheQp) {
  struct Row {
    uint32_t qp;
    ScaleShifts s4, s8;
  };
  for (const Row& r : {Row{0, {8, 4, 0}, {32, 6, 0}}, Row{23, {1, 1, 0}, {4, 3, 0}}, Row{24, {0, 0, 0}, {2, 2, 0}},
                       Row{35, {0, 0, 1}, {1, 1, 0}}, Row{36, {0, 0, 2}, {0, 0, 0}}, Row{51, {0, 0, 4}, {0, 0, 2}}}) {
    const ScaleShifts a = scaleShifts4x4(r.qp), b = scaleShifts8x8(r.qp);
    EXPECT_EQ(a.bias, r.s4.bias) << r.qp;
    EXPECT_EQ(a.rightShift, r.s4.rightShift) << r.qp;
    EXPECT_EQ(a.leftShift, r.s4.leftShift) << r.qp;
    EXPECT_EQ(b.bias, r.s8.bias) << r.qp;
    EXPECT_EQ(b.rightShift, r.s8.rightShift) << r.qp;
    EXPECT_EQ(b.leftShift, r.s8.leftShift) << r.qp;
  }
  EXPECT_EQ(chromaDcShifts(29).rightShift, 1);
  EXPECT_EQ(chromaDcShifts(35).rightShift, 0);
  EXPECT_EQ(chromaDcShifts(35).leftShift, 0);
  EXPECT_EQ(chromaDcShifts(36).leftShift, 1);
  EXPECT_EQ(lumaDcFlatShift(5), 2);
  EXPECT_EQ(lumaDcFlatShift(6), 1);
  EXPECT_EQ(lumaDcFlatShift(12), 0);
}

// The neighbour words of the 4x4 blocks, typed from the availability table.
TEST(ReconKernels, Intra4x4AvailabilityWords) {
  for (uint32_t edge = 0; edge < 64; ++edge) {
    const bool T = !(edge & 4), L = !(edge & 1), TL = !(edge & 0x10), TR = !(edge & 0x20);
    const uint32_t b0 = (T ? 0x41u : 0) | (L ? 0x02u : 0) | (TL ? 0x20u : 0);
    const uint32_t b1 = T ? 0x63u : 0x02u, b2 = L ? 0x63u : 0x41u, b5 = (T ? 0x21u : 0) | (TR ? 0x40u : 0) | 0x02u;
    const uint32_t want[16] = {b0, b1, b2, 0x23, b1, b5, 0x63, 0x23, b2, 0x63, b2, 0x23, 0x63, 0x23, 0x63, 0x23};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(intra4x4Avail(k, edge), want[k]) << "edge " << edge << " block " << k;
    const uint32_t want8[4] = {b0, b5, b2, 0x23};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(intra8x8Avail(k, edge), want8[k]) << "edge " << edge << " block " << k;
  }
}

}  // namespace
