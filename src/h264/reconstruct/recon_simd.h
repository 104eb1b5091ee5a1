// Vector building blocks of the residual kernels. Two 4x4 blocks travel
// side by side in the eight 16-bit lanes of a register (left block in lanes
// 0-3, right block or V plane in lanes 4-7), so a pair costs the same as one
// block. Inline, so that the macroblock walks can use them directly.
#pragma once
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/simd_transpose.h"
#include "h264/reconstruct/recon_arith.h"
#include "h264/reconstruct/recon_layout.h"
#include "h264/residual/dequant_simd.h"
#include "h264/residual/idct8_simd.h"

// Forced: the compiler otherwise keeps some of these out of line.
#define ZORVC_RECON_INLINE inline __attribute__((always_inline))

namespace zorvc::recon_simd {

// f(0) .. f(N - 1) written out, so that small row loops stay in registers.
template <int N, class F>
ZORVC_RECON_INLINE void unroll(F f) {
  [&]<int... I>(std::integer_sequence<int, I...>) { (f(I), ...); }(std::make_integer_sequence<int, N>{});
}

// Lane policies of the 8-point pass: saturating 16-bit or wrapping 32-bit.
struct Sat16Lanes {
  static __m128i add(__m128i a, __m128i b) { return _mm_adds_epi16(a, b); }
  static __m128i sub(__m128i a, __m128i b) { return _mm_subs_epi16(a, b); }
  static __m128i sr(__m128i a, int s) { return _mm_srai_epi16(a, s); }
};
struct Wrap32Lanes {
  static __m128i add(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
  static __m128i sub(__m128i a, __m128i b) { return _mm_sub_epi32(a, b); }
  static __m128i sr(__m128i a, int s) { return _mm_srai_epi32(a, s); }
};

// One 8-point pass across eight registers, lane by lane.
template <class L>
inline void pass8(__m128i* d) {
  const auto add = L::add;
  const auto sub = L::sub;
  const auto sr = L::sr;
  const __m128i e0 = add(d[0], d[4]), e2 = sub(d[0], d[4]);
  const __m128i e4 = sub(sr(d[2], 1), d[6]), e6 = add(d[2], sr(d[6], 1));
  const __m128i e1 = sub(sub(sub(d[5], d[3]), d[7]), sr(d[7], 1));
  const __m128i e3 = sub(sub(add(d[1], d[7]), d[3]), sr(d[3], 1));
  const __m128i e5 = add(add(sub(d[7], d[1]), d[5]), sr(d[5], 1));
  const __m128i e7 = add(add(add(d[5], d[3]), d[1]), sr(d[1], 1));
  const __m128i f0 = add(e0, e6), f6 = sub(e0, e6), f2 = add(e2, e4), f4 = sub(e2, e4);
  const __m128i f1 = add(e1, sr(e7, 2)), f7 = sub(e7, sr(e1, 2));
  const __m128i f3 = add(e3, sr(e5, 2)), f5 = sub(sr(e3, 2), e5);
  d[0] = add(f0, f7);
  d[1] = add(f2, f5);
  d[2] = add(f4, f3);
  d[3] = add(f6, f1);
  d[4] = sub(f6, f1);
  d[5] = sub(f4, f3);
  d[6] = sub(f2, f5);
  d[7] = sub(f0, f7);
}

struct Pair {
  __m128i r[4];  // rows 0..3: [left block row | right block row]
};

using simd::load128;
using simd::load32;
using simd::load64;
using simd::store32;
using simd::store64;

// One 4-point pass across four registers (lane-wise), saturating.
ZORVC_RECON_INLINE void pass4(__m128i& x0, __m128i& x1, __m128i& x2, __m128i& x3, bool round) {
  __m128i e0 = _mm_adds_epi16(x0, x2), e1 = _mm_subs_epi16(x0, x2);
  const __m128i e2 = _mm_subs_epi16(_mm_srai_epi16(x1, 1), x3);
  const __m128i e3 = _mm_adds_epi16(x1, _mm_srai_epi16(x3, 1));
  if (round) {
    const __m128i k32 = _mm_set1_epi16(32);
    e0 = _mm_adds_epi16(e0, k32);
    e1 = _mm_adds_epi16(e1, k32);
  }
  x0 = _mm_adds_epi16(e0, e3);
  x1 = _mm_adds_epi16(e1, e2);
  x2 = _mm_subs_epi16(e1, e2);
  x3 = _mm_subs_epi16(e0, e3);
}

// Rows (l01 = left rows 0-1, l23, r01, r23 likewise) to columns
// [left column j | right column j].
ZORVC_RECON_INLINE void rowsToColumns(__m128i l01, __m128i l23, __m128i r01, __m128i r23, __m128i c[4]) {
  const __m128i lt0 = _mm_unpacklo_epi16(l01, l23), lt1 = _mm_unpackhi_epi16(l01, l23);
  const __m128i rt0 = _mm_unpacklo_epi16(r01, r23), rt1 = _mm_unpackhi_epi16(r01, r23);
  const __m128i lu0 = _mm_unpacklo_epi16(lt0, lt1), lu1 = _mm_unpackhi_epi16(lt0, lt1);
  const __m128i ru0 = _mm_unpacklo_epi16(rt0, rt1), ru1 = _mm_unpackhi_epi16(rt0, rt1);
  c[0] = _mm_unpacklo_epi64(lu0, ru0);
  c[1] = _mm_unpackhi_epi64(lu0, ru0);
  c[2] = _mm_unpacklo_epi64(lu1, ru1);
  c[3] = _mm_unpackhi_epi64(lu1, ru1);
}

// Transpose of each half: registers indexed by column back to rows.
ZORVC_RECON_INLINE void columnsToRows(const __m128i f[4], __m128i r[4]) {
  const __m128i t0 = _mm_unpacklo_epi16(f[0], f[1]), t1 = _mm_unpackhi_epi16(f[0], f[1]);
  const __m128i t2 = _mm_unpacklo_epi16(f[2], f[3]), t3 = _mm_unpackhi_epi16(f[2], f[3]);
  const __m128i l01 = _mm_unpacklo_epi32(t0, t2), l23 = _mm_unpackhi_epi32(t0, t2);
  const __m128i r01 = _mm_unpacklo_epi32(t1, t3), r23 = _mm_unpackhi_epi32(t1, t3);
  r[0] = _mm_unpacklo_epi64(l01, r01);
  r[1] = _mm_unpackhi_epi64(l01, r01);
  r[2] = _mm_unpacklo_epi64(l23, r23);
  r[3] = _mm_unpackhi_epi64(l23, r23);
}

// Inverse transform of a pair of dequantised blocks given as raster halves;
// the result is the residual rows.
ZORVC_RECON_INLINE Pair idctPair(__m128i l01, __m128i l23, __m128i r01, __m128i r23) {
  __m128i c[4];
  rowsToColumns(l01, l23, r01, r23, c);
  pass4(c[0], c[1], c[2], c[3], false);
  Pair p;
  columnsToRows(c, p.r);
  pass4(p.r[0], p.r[1], p.r[2], p.r[3], true);
  // x >> 6 as the upper half of x * 1024: off the shift pipes.
  unroll<4>([&](int i) { p.r[i] = _mm_mulhi_epi16(p.r[i], _mm_set1_epi16(1024)); });
  return p;
}

// Flat dequantisation of a block's raster halves by a factor row.
ZORVC_RECON_INLINE void dequantFlat(const int16_t* c, const int16_t* f, __m128i& h01, __m128i& h23) {
  h01 = _mm_mullo_epi16(load128(c), load128(f));
  h23 = _mm_mullo_epi16(load128(c + 8), load128(f + 8));
}

// Adds residual rows to 4 (lanes 0-3) or 8 samples per row; all prediction
// rows are loaded before the first store. Every residual here is a 16-bit
// value shifted right by 6 (-512..511), so the plain sum with a sample is
// exact.
template <int W>
ZORVC_RECON_INLINE void addRows(const uint8_t* pred, int32_t predStep, uint8_t* dst, int32_t dstStep, const Pair& res) {
  __m128i s[4];
  unroll<4>([&](int y) {
    const uint8_t* p = pred + ptrdiff_t(y) * predStep;
    s[y] = _mm_cvtepu8_epi16(W == 4 ? load32(p) : load64(p));
  });
  unroll<4>([&](int y) {
    const __m128i v = _mm_packus_epi16(_mm_add_epi16(s[y], res.r[y]), _mm_setzero_si128());
    uint8_t* d = dst + ptrdiff_t(y) * dstStep;
    if (W == 4)
      store32(d, v);
    else
      store64(d, v);
  });
}

// Interleaved chroma: lanes [U row | V row] become U0 V0 U1 V1 ... and are
// added to the 8 bytes of the row.
ZORVC_RECON_INLINE void addRowsUV(uint8_t* dst, int32_t dstStep, const Pair& res) {
  __m128i s[4];
  unroll<4>([&](int y) { s[y] = _mm_cvtepu8_epi16(load64(dst + ptrdiff_t(y) * dstStep)); });
  unroll<4>([&](int y) {
    const __m128i r = _mm_unpacklo_epi16(res.r[y], _mm_unpackhi_epi64(res.r[y], res.r[y]));
    store64(dst + ptrdiff_t(y) * dstStep, _mm_packus_epi16(_mm_adds_epi16(s[y], r), _mm_setzero_si128()));
  });
}

ZORVC_RECON_INLINE Pair constantPair(int16_t left, int16_t right) {
  Pair p;
  const __m128i v = _mm_set_epi16(right, right, right, right, left, left, left, left);
  unroll<4>([&](int i) { p.r[i] = v; });
  return p;
}

// Replaces lanes 0-3 (plane 0) or 4-7 (plane 1) of every row by v.
ZORVC_RECON_INLINE void setHalf(Pair& p, int plane, int16_t v) {
  const __m128i k = _mm_set1_epi16(v);
  unroll<4>([&](int i) { p.r[i] = plane == 0 ? _mm_blend_epi16(p.r[i], k, 0x0F) : _mm_blend_epi16(p.r[i], k, 0xF0); });
}

// Scaling-matrix dequantisation of 8 levels: 32-bit product plus bias,
// arithmetic shift, saturation to 16 bits, left shift inside 16 bits.
ZORVC_RECON_INLINE __m128i scale8(__m128i c, __m128i ls, __m128i bias, __m128i rs, __m128i lsh) {
  const __m128i lo = _mm_mullo_epi16(c, ls), hi = _mm_mulhi_epi16(c, ls);
  const __m128i p0 = _mm_sra_epi32(_mm_add_epi32(_mm_unpacklo_epi16(lo, hi), bias), rs);
  const __m128i p1 = _mm_sra_epi32(_mm_add_epi32(_mm_unpackhi_epi16(lo, hi), bias), rs);
  return _mm_sll_epi16(_mm_packs_epi32(p0, p1), lsh);
}

ZORVC_RECON_INLINE void dequantScale(const int16_t* c, const int16_t* ls, uint32_t qp, __m128i& h01, __m128i& h23) {
  const ScaleShifts s = scaleShifts4x4(qp);
  const __m128i bias = _mm_set1_epi32(s.bias), rs = _mm_cvtsi32_si128(s.rightShift),
                lsh = _mm_cvtsi32_si128(s.leftShift);
  h01 = scale8(load128(c), load128(ls), bias, rs, lsh);
  h23 = scale8(load128(c + 8), load128(ls + 8), bias, rs, lsh);
}

ZORVC_RECON_INLINE void storeResidual(int16_t* c, const Pair& p, int half) {
  unroll<4>([&](int y) {
    const __m128i v = half == 0 ? p.r[y] : _mm_unpackhi_epi64(p.r[y], p.r[y]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(c + 4 * y), v);
  });
}

// A pair whose halves are each AC-coded (dequant(half, h01, h23) fills the
// raster halves; position 0 becomes the half's DC) or DC-only (the DC's
// constant residual; 0 adds nothing).
template <class Dequant>
ZORVC_RECON_INLINE Pair mixedPair(bool acL, int16_t dcL, bool acR, int16_t dcR, Dequant dequant) {
  if (!acL && !acR) return constantPair(dcOnlyResidual(dcL), dcOnlyResidual(dcR));
  __m128i l01 = _mm_setzero_si128(), l23 = l01, r01 = l01, r23 = l01;
  if (acL) {
    dequant(0, l01, l23);
    l01 = _mm_insert_epi16(l01, dcL, 0);
  }
  if (acR) {
    dequant(1, r01, r23);
    r01 = _mm_insert_epi16(r01, dcR, 0);
  }
  Pair res = idctPair(l01, l23, r01, r23);
  if (!acL) setHalf(res, 0, dcOnlyResidual(dcL));
  if (!acR) setHalf(res, 1, dcOnlyResidual(dcR));
  return res;
}

// Per-plane choice of the interleaved kernels: AC-coded planes are
// transformed, DC-only planes get their constant, others add nothing.
template <class Dequant>
ZORVC_RECON_INLINE void uvPair(uint8_t* pDst, int32_t dstStep, bool acU, int16_t dcU, bool acV, int16_t dcV,
                               Dequant dequant) {
  addRowsUV(pDst, dstStep, mixedPair(acU, dcU, acV, dcV, dequant));
}

// Flat Intra16x16 pair in place: each block AC-coded (cL / cR non-null) with
// its DC in position 0, or DC-only.
ZORVC_RECON_INLINE void flatI16Pair(uint8_t* p, int32_t step, const int16_t* cL, const int16_t* cR,
                                    const int16_t* dc, __m128i f01, __m128i f23) {
  addRows<8>(p, step, p, step, mixedPair(cL != nullptr, dc[0], cR != nullptr, dc[1], [&](int half, __m128i& h01, __m128i& h23) {
               const int16_t* c = half == 0 ? cL : cR;
               h01 = _mm_mullo_epi16(load128(c), f01);
               h23 = _mm_mullo_epi16(load128(c + 8), f23);
             }));
}

// A flat interleaved position (null coefficients: that plane's AC block is
// not coded), factor rows preloaded.
ZORVC_RECON_INLINE void flatUvPosition(uint8_t* pDst, int32_t dstStep, const int16_t* cU, int16_t dcU,
                                       const int16_t* cV, int16_t dcV, __m128i f01, __m128i f23) {
  uvPair(pDst, dstStep, cU != nullptr, dcU, cV != nullptr, dcV, [&](int plane, __m128i& h01, __m128i& h23) {
    const int16_t* c = plane == 0 ? cU : cV;
    h01 = _mm_mullo_epi16(load128(c), f01);
    h23 = _mm_mullo_epi16(load128(c + 8), f23);
  });
}

// Flat 8x4 pair in place: dequantise both blocks by the factor rows f01, f23,
// transform and add.
ZORVC_RECON_INLINE void flatPairInPlace(uint8_t* p, int32_t step, const int16_t* c, __m128i f01, __m128i f23) {
  const __m128i l01 = _mm_mullo_epi16(load128(c), f01), l23 = _mm_mullo_epi16(load128(c + 8), f23);
  const __m128i r01 = _mm_mullo_epi16(load128(c + 16), f01), r23 = _mm_mullo_epi16(load128(c + 24), f23);
  addRows<8>(p, step, p, step, idctPair(l01, l23, r01, r23));
}

// One flat 4x4 block in place.
ZORVC_RECON_INLINE void flatSingleInPlace(uint8_t* p, int32_t step, const int16_t* c, __m128i f01, __m128i f23) {
  const __m128i l01 = _mm_mullo_epi16(load128(c), f01), l23 = _mm_mullo_epi16(load128(c + 8), f23);
  addRows<4>(p, step, p, step, idctPair(l01, l23, l01, l23));
}

// Hadamard butterfly of the Intra16x16 DC block over [x0|x1], [x2|x3]
// (lane-wise, saturating): outputs [x0+x1+x2+x3 | x0+x1-x2-x3] and
// [x0-x1-x2+x3 | x0-x1+x2-x3].
ZORVC_RECON_INLINE void hadamardPass(__m128i& a, __m128i& b) {
  const __m128i aSw = _mm_shuffle_epi32(a, 0x4E), bSw = _mm_shuffle_epi32(b, 0x4E);
  const __m128i st = _mm_unpacklo_epi64(_mm_adds_epi16(a, aSw), _mm_subs_epi16(a, aSw));  // [s | t]
  const __m128i uw = _mm_unpacklo_epi64(_mm_adds_epi16(b, bSw), _mm_subs_epi16(b, bSw));  // [u | w]
  const __m128i x = _mm_adds_epi16(st, uw), y = _mm_subs_epi16(st, uw);  // [s+u | t+w], [s-u | t-w]
  a = _mm_unpacklo_epi64(x, y);
  b = _mm_unpackhi_epi64(y, x);
}

// Inverse Hadamard of the 16 DC values (raster), rows first.
ZORVC_RECON_INLINE void hadamard4x4(const int16_t* v, __m128i& r01, __m128i& r23) {
  __m128i a = load128(v), b = load128(v + 8);
  simd::transpose4x4w(a, b);  // columns
  hadamardPass(a, b);         // each row's butterfly
  simd::transpose4x4w(a, b);  // rows
  hadamardPass(a, b);         // each column's butterfly
  r01 = a;
  r23 = b;
}

// Second stage of the 4:2:0 chroma DC: from c0..c3 (low 64 bits), the
// saturated a0 = c0 + c2, a1 = c1 + c3, b0 = c0 - c2, b1 = c1 - c3, then the
// exact 32-bit a0 + a1, a0 - a1, b0 + b1, b0 - b1.
ZORVC_RECON_INLINE __m128i chromaDcButterfly(const int16_t* c) {
  const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c));
  const __m128i xs = _mm_shufflelo_epi16(x, 0x4E);  // c2 c3 c0 c1
  const __m128i v = _mm_cvtepi16_epi32(_mm_unpacklo_epi32(_mm_adds_epi16(x, xs), _mm_subs_epi16(x, xs)));
  const __m128i vs = _mm_shuffle_epi32(v, 0xB1);  // a1 a0 b1 b0
  const __m128i sum = _mm_add_epi32(v, vs), diff = _mm_sub_epi32(v, vs);
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(sum, diff), _mm_unpackhi_epi32(sum, diff));
}

// 32-bit products of 8 values by a 16-bit scale, in two halves.
ZORVC_RECON_INLINE void widenMul(__m128i h, __m128i scale, __m128i& p0, __m128i& p1) {
  const __m128i lo = _mm_mullo_epi16(h, scale), hi = _mm_mulhi_epi16(h, scale);
  p0 = _mm_unpacklo_epi16(lo, hi);
  p1 = _mm_unpackhi_epi16(lo, hi);
}

// Scaling-matrix pair in place, both blocks AC-coded: each DC is dc[0] /
// dc[1] when given, else scaled from the block's own coefficient 0; the
// residuals are written back over both blocks' coefficients.
ZORVC_RECON_INLINE void scalePairInPlace(uint8_t* p, int32_t step, int16_t* c, const int16_t* ls, ScaleShifts s,
                                         const int16_t* dc = nullptr) {
  const __m128i b = _mm_set1_epi32(s.bias), rs = _mm_cvtsi32_si128(s.rightShift);
  const __m128i lsh = _mm_cvtsi32_si128(s.leftShift);
  const __m128i ls01 = load128(ls), ls23 = load128(ls + 8);
  const int16_t dcL = dc ? dc[0] : scaledDc4x4(c[0], ls[0], s.bias, s.rightShift, s.leftShift);
  const int16_t dcR = dc ? dc[1] : scaledDc4x4(c[16], ls[0], s.bias, s.rightShift, s.leftShift);
  const __m128i l01 = _mm_insert_epi16(scale8(load128(c), ls01, b, rs, lsh), dcL, 0);
  const __m128i r01 = _mm_insert_epi16(scale8(load128(c + 16), ls01, b, rs, lsh), dcR, 0);
  const Pair res =
      idctPair(l01, scale8(load128(c + 8), ls23, b, rs, lsh), r01, scale8(load128(c + 24), ls23, b, rs, lsh));
  storeResidual(c, res, 0);
  storeResidual(c + 16, res, 1);
  addRows<8>(p, step, p, step, res);
}

// ---- scaling-matrix 8x8: dequantisation prepared once per table ---------------
// With bias 2^(rs - 1), (c * ls + bias) >> rs equals the rounded high product
// (c << k) * (ls << m) >> 15 (pmulhrsw) for k + m = 15 - rs, whenever both
// shifted factors fit 16 bits; its low 16 bits are then what the 32-bit form
// keeps. m is as large as the table allows, k what remains, and a block
// takes that path when its levels keep c << k inside 16 bits.
struct Dequant8x8 {
  const int16_t* ls;
  int32_t bias, rightShift, leftShift;
  bool rounded16;       // the pmulhrsw form applies to this table
  int16_t levelLimit;   // largest magnitude of a level for it
  int16_t passLimit;    // levels up to this keep the first pass exact too
  __m128i levelShift;   // k
  __m128i levelLimits;  // levelLimit in lanes 0..3, passLimit in 4..7
  __m128i lsUp[8];      // ls << m
};

// The parameters below for tables of 10 bits (used = 10), by right shift rs
// (1..6): m = 5, k = 10 - rs, levelLimit = 2^(5 + rs) - 1 and the pass
// limit ((4096 * 2^rs - 2^(rs - 1) - 1) >> 10) - 1, in the lanes of
// levelLimits.
inline constexpr int kTenBitM = 5;
struct TenBitParams {
  alignas(16) int16_t limits[8];
  int32_t k;
};
constexpr TenBitParams tenBitParams(int rs) {
  TenBitParams t{};
  const int16_t level = int16_t((1 << (5 + rs)) - 1);
  const int32_t fit = (((int32_t(4096) << rs) - (int32_t(1) << (rs - 1)) - 1) >> 10) - 1;
  const int16_t pass = int16_t(fit < level ? fit : level);
  for (int i = 0; i < 8; ++i) t.limits[i] = i < 4 ? level : pass;
  t.k = 10 - rs;
  return t;
}
inline constexpr TenBitParams kTenBitParams[7] = {{},
                                                  tenBitParams(1),
                                                  tenBitParams(2),
                                                  tenBitParams(3),
                                                  tenBitParams(4),
                                                  tenBitParams(5),
                                                  tenBitParams(6)};

ZORVC_RECON_INLINE Dequant8x8 prepareDequant8x8(const int16_t* ls, int32_t bias, int32_t rightShift,
                                                int32_t leftShift) {
  Dequant8x8 d;  // lsUp is written only where it is read
  d.ls = ls;
  d.bias = bias;
  d.rightShift = rightShift;
  d.leftShift = leftShift;
  d.rounded16 = false;
  d.levelLimit = 0;
  d.passLimit = -1;
  d.levelShift = _mm_setzero_si128();
  if (bias == 0 || rightShift < 1 || rightShift > 15 || bias != int32_t(1) << (rightShift - 1)) return d;
  __m128i v[8], c[8];  // c: ~v for negative scales
  unroll<8>([&](int i) {
    v[i] = load128(ls + 8 * i);
    c[i] = _mm_xor_si128(v[i], _mm_srai_epi16(v[i], 15));
  });
  unroll<4>([&](int i) { c[i] = _mm_or_si128(c[2 * i], c[2 * i + 1]); });
  __m128i bits = _mm_or_si128(_mm_or_si128(c[0], c[1]), _mm_or_si128(c[2], c[3]));
  // Tables of up to 10 bits (the flat ones among them) take the parameters
  // of 10 bits from a table by QP (any scales of fewer bits keep the same
  // bounds), so that the blocks need not wait for the table's exact width.
  if (_mm_testz_si128(bits, _mm_set1_epi16(int16_t(0x7C00))) && rightShift <= 6) {
    const TenBitParams& t = kTenBitParams[rightShift];
    d.rounded16 = true;
    d.levelLimit = t.limits[0];
    d.passLimit = t.limits[4];
    d.levelShift = _mm_cvtsi32_si128(t.k);
    d.levelLimits = load128(t.limits);
    unroll<8>([&](int i) { d.lsUp[i] = _mm_slli_epi16(v[i], kTenBitM); });
    return d;
  }
  bits = _mm_or_si128(bits, _mm_shuffle_epi32(bits, 0x4E));
  bits = _mm_or_si128(bits, _mm_shuffle_epi32(bits, 0xB1));
  bits = _mm_or_si128(bits, _mm_srli_epi32(bits, 16));
  const uint32_t magnitudeBits = uint32_t(_mm_cvtsi128_si32(bits)) & 0x7FFF;
  const int used = magnitudeBits == 0 ? 0 : 32 - __builtin_clz(magnitudeBits);
  const int total = 15 - rightShift;
  const int m = 15 - used < total ? 15 - used : total;
  const int k = total - m;
  d.rounded16 = true;
  d.levelLimit = int16_t((1 << (15 - k)) - 1);
  // Levels in [-(L + 1), L] and scales of at most 2^used in magnitude (a
  // negative scale reaches 2^used: used counts the bits of its complement)
  // give dequantised values within [-4096, 4095] when (L + 1) 2^used is at
  // most 4096 * 2^rs - bias - 1.
  if (used > 0) {
    const int32_t l = (((int32_t(4096) << rightShift) - bias - 1) >> used) - 1;
    d.passLimit = int16_t(l < d.levelLimit ? l : d.levelLimit);
  } else {
    d.passLimit = d.levelLimit;
  }
  d.levelShift = _mm_cvtsi32_si128(k);
  d.levelLimits = _mm_setr_epi16(d.levelLimit, d.levelLimit, d.levelLimit, d.levelLimit, d.passLimit, d.passLimit,
                                 d.passLimit, d.passLimit);
  const __m128i mShift = _mm_cvtsi32_si128(m);
  unroll<8>([&](int i) { d.lsUp[i] = _mm_sll_epi16(v[i], mShift); });
  return d;
}

// max(x, ~x) lane by lane over x[0..N-1] (N 2, 4 or 8), as trees (short
// chains ahead of the tests).
template <int N>
ZORVC_RECON_INLINE __m128i magnitudeTree(const __m128i* x) {
  const auto mx = [](__m128i a, __m128i b) { return _mm_max_epi16(a, b); };
  const auto mn = [](__m128i a, __m128i b) { return _mm_min_epi16(a, b); };
  __m128i hi = mx(x[0], x[1]), lo = mn(x[0], x[1]);
  if constexpr (N >= 4) {
    hi = mx(hi, mx(x[2], x[3]));
    lo = mn(lo, mn(x[2], x[3]));
  }
  if constexpr (N == 8) {
    hi = mx(hi, mx(mx(x[4], x[5]), mx(x[6], x[7])));
    lo = mn(lo, mn(mn(x[4], x[5]), mn(x[6], x[7])));
  }
  return mx(hi, _mm_xor_si128(lo, _mm_set1_epi16(-1)));
}

// The levels of rows 0..N-1 in x, dequantised in place (rows N..7 are zero
// and stay so: a zero level dequantises to zero); true when the values are
// known to lie within the exact bound of the first transform pass.
template <int N>
ZORVC_RECON_INLINE bool dequantRows8x8(const Dequant8x8& d, __m128i* x) {
  __m128i mag = magnitudeTree<N>(x);
  mag = _mm_max_epi16(mag, _mm_shuffle_epi32(mag, 0x4E));  // both halves: the largest of all
  // Lanes 0..3 above levelLimit, lanes 4..7 above passLimit.
  const int over = _mm_movemask_epi8(_mm_cmpgt_epi16(mag, d.levelLimits));
  if (d.rounded16 && (over & 0xFF) == 0) {
    unroll<N>([&](int i) { x[i] = _mm_mulhrs_epi16(_mm_sll_epi16(x[i], d.levelShift), d.lsUp[i]); });
    return (over & 0xFF00) == 0;
  }
  if (d.bias != 0) {
    // Low 16 bits of the shifted 32-bit value: shift the full product and
    // keep the low halves (pack without saturation).
    const __m128i b = _mm_set1_epi32(d.bias), rs = _mm_cvtsi32_si128(d.rightShift);
    const __m128i lowHalf = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    unroll<N>([&](int i) {
      const __m128i ls = load128(d.ls + 8 * i);
      const __m128i lo = _mm_mullo_epi16(x[i], ls), hi = _mm_mulhi_epi16(x[i], ls);
      const __m128i p0 = _mm_sra_epi32(_mm_add_epi32(_mm_unpacklo_epi16(lo, hi), b), rs);
      const __m128i p1 = _mm_sra_epi32(_mm_add_epi32(_mm_unpackhi_epi16(lo, hi), b), rs);
      x[i] = _mm_unpacklo_epi64(_mm_shuffle_epi8(p0, lowHalf), _mm_shuffle_epi8(p1, lowHalf));
    });
  } else {
    const __m128i lsh = _mm_cvtsi32_si128(d.leftShift);
    unroll<N>([&](int i) { x[i] = _mm_sll_epi16(_mm_mullo_epi16(x[i], load128(d.ls + 8 * i)), lsh); });
  }
  return false;
}

// One saturating 8-point pass, or the exact 16-bit pass when the inputs
// keep every sum inside 16 bits (the same values then).
ZORVC_RECON_INLINE void pass8Checked(__m128i* x) {
  if (simd::allWithin<8>(x, simd::kExactPass8Limit))
    simd::pass8Exact(x);
  else
    pass8<Sat16Lanes>(x);
}

// Inverse 8x8 transform of the dequantised rows x, added in place and
// clamped. (g + 32) >> 6 is formed exactly; it differs from the saturated
// sum only where the sample clamps to 255 anyway.
ZORVC_RECON_INLINE void addSums8x8InPlace(uint8_t* p, int32_t step, const __m128i* x) {
  unroll<4>([&](int j) {
    uint8_t* p0 = p + ptrdiff_t(2 * j) * step;
    uint8_t* p1 = p0 + step;
    const __m128i s0 = _mm_add_epi16(_mm_cvtepu8_epi16(load64(p0)), simd::round6Exact(x[2 * j]));
    const __m128i s1 = _mm_add_epi16(_mm_cvtepu8_epi16(load64(p1)), simd::round6Exact(x[2 * j + 1]));
    const __m128i v = _mm_packus_epi16(s0, s1);
    store64(p0, v);
    _mm_storeh_pd(reinterpret_cast<double*>(p1), _mm_castsi128_pd(v));
  });
}

// Dequantisation, inverse transform and add of one block. Blocks with only
// their first two or four rows coded dequantise those rows and take shorter
// forms with the plain form's saturating sums (no bound tests).
ZORVC_RECON_INLINE void scaleTransformAdd8x8(uint8_t* p, int32_t step, const int16_t* c, const Dequant8x8& d) {
  __m128i x[8];
  unroll<8>([&](int i) { x[i] = load128(c + 8 * i); });
  const auto satPass = [](__m128i* v) { pass8<Sat16Lanes>(v); };
  // Fully coded blocks, the most common shape, run straight on from the test.
  if (simd::coeffRowsZeroFrom<4>(c)) [[unlikely]] {
    if (simd::coeffRowsZeroFrom<2>(c)) {
      dequantRows8x8<2>(d, x);
      if (simd::coeffColumnsZeroFrom2(c))
        simd::transform8x8RowsSat<2, decltype(satPass), 2>(x, x, satPass);
      else
        simd::transform8x8RowsSat<2>(x, x, satPass);
    } else {
      dequantRows8x8<4>(d, x);
      simd::transform8x8RowsSat<4>(x, x, satPass);
    }
  } else {
    const bool exact = dequantRows8x8<8>(d, x);
    transpose8x8Epi16(x);
    if (exact)
      simd::pass8Exact(x);
    else
      pass8Checked(x);
    transpose8x8Epi16(x);
    pass8Checked(x);
  }
  addSums8x8InPlace(p, step, x);
}

}  // namespace zorvc::recon_simd
