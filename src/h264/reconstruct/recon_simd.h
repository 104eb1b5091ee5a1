// Vector building blocks of the residual kernels. Two 4x4 blocks travel
// side by side in the eight 16-bit lanes of a register (left block in lanes
// 0-3, right block or V plane in lanes 4-7), so a pair costs the same as one
// block. Inline, so that the macroblock walks can use them directly.
#pragma once
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "h264/reconstruct/recon_arith.h"
#include "h264/reconstruct/recon_layout.h"
#include "h264/residual/dequant_simd.h"

namespace zorvc::recon_simd {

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
inline void pass4(__m128i& x0, __m128i& x1, __m128i& x2, __m128i& x3, bool round) {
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
inline void rowsToColumns(__m128i l01, __m128i l23, __m128i r01, __m128i r23, __m128i c[4]) {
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
inline void columnsToRows(const __m128i f[4], __m128i r[4]) {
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
inline Pair idctPair(__m128i l01, __m128i l23, __m128i r01, __m128i r23) {
  __m128i c[4];
  rowsToColumns(l01, l23, r01, r23, c);
  pass4(c[0], c[1], c[2], c[3], false);
  Pair p;
  columnsToRows(c, p.r);
  pass4(p.r[0], p.r[1], p.r[2], p.r[3], true);
  for (auto& x : p.r) x = _mm_srai_epi16(x, 6);
  return p;
}

// Flat dequantisation of a block's raster halves by a factor row.
inline void dequantFlat(const int16_t* c, const int16_t* f, __m128i& h01, __m128i& h23) {
  h01 = _mm_mullo_epi16(load128(c), load128(f));
  h23 = _mm_mullo_epi16(load128(c + 8), load128(f + 8));
}

// Adds residual rows to 4 (lanes 0-3) or 8 samples per row; all prediction
// rows are loaded before the first store.
template <int W>
inline void addRows(const uint8_t* pred, int32_t predStep, uint8_t* dst, int32_t dstStep, const Pair& res) {
  __m128i s[4];
  for (int y = 0; y < 4; ++y) {
    const uint8_t* p = pred + ptrdiff_t(y) * predStep;
    s[y] = _mm_cvtepu8_epi16(W == 4 ? load32(p) : load64(p));
  }
  for (int y = 0; y < 4; ++y) {
    const __m128i v = _mm_packus_epi16(_mm_adds_epi16(s[y], res.r[y]), _mm_setzero_si128());
    uint8_t* d = dst + ptrdiff_t(y) * dstStep;
    if (W == 4)
      store32(d, v);
    else
      store64(d, v);
  }
}

// Interleaved chroma: lanes [U row | V row] become U0 V0 U1 V1 ... and are
// added to the 8 bytes of the row.
inline void addRowsUV(uint8_t* dst, int32_t dstStep, const Pair& res) {
  __m128i s[4];
  for (int y = 0; y < 4; ++y) s[y] = _mm_cvtepu8_epi16(load64(dst + ptrdiff_t(y) * dstStep));
  for (int y = 0; y < 4; ++y) {
    const __m128i r = _mm_unpacklo_epi16(res.r[y], _mm_unpackhi_epi64(res.r[y], res.r[y]));
    store64(dst + ptrdiff_t(y) * dstStep, _mm_packus_epi16(_mm_adds_epi16(s[y], r), _mm_setzero_si128()));
  }
}

inline Pair constantPair(int16_t left, int16_t right) {
  Pair p;
  const __m128i v = _mm_set_epi16(right, right, right, right, left, left, left, left);
  for (auto& x : p.r) x = v;
  return p;
}

// Replaces lanes 0-3 (plane 0) or 4-7 (plane 1) of every row by v.
inline void setHalf(Pair& p, int plane, int16_t v) {
  const __m128i k = _mm_set1_epi16(v);
  for (auto& x : p.r) x = plane == 0 ? _mm_blend_epi16(x, k, 0x0F) : _mm_blend_epi16(x, k, 0xF0);
}

// Scaling-matrix dequantisation of 8 levels: 32-bit product plus bias,
// arithmetic shift, saturation to 16 bits, left shift inside 16 bits.
inline __m128i scale8(__m128i c, __m128i ls, __m128i bias, __m128i rs, __m128i lsh) {
  const __m128i lo = _mm_mullo_epi16(c, ls), hi = _mm_mulhi_epi16(c, ls);
  const __m128i p0 = _mm_sra_epi32(_mm_add_epi32(_mm_unpacklo_epi16(lo, hi), bias), rs);
  const __m128i p1 = _mm_sra_epi32(_mm_add_epi32(_mm_unpackhi_epi16(lo, hi), bias), rs);
  return _mm_sll_epi16(_mm_packs_epi32(p0, p1), lsh);
}

inline void dequantScale(const int16_t* c, const int16_t* ls, uint32_t qp, __m128i& h01, __m128i& h23) {
  const ScaleShifts s = scaleShifts4x4(qp);
  const __m128i bias = _mm_set1_epi32(s.bias), rs = _mm_cvtsi32_si128(s.rightShift),
                lsh = _mm_cvtsi32_si128(s.leftShift);
  h01 = scale8(load128(c), load128(ls), bias, rs, lsh);
  h23 = scale8(load128(c + 8), load128(ls + 8), bias, rs, lsh);
}

inline void storeResidual(int16_t* c, const Pair& p, int half) {
  for (int y = 0; y < 4; ++y) {
    const __m128i v = half == 0 ? p.r[y] : _mm_unpackhi_epi64(p.r[y], p.r[y]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(c + 4 * y), v);
  }
}

// Per-plane choice of the interleaved kernels: AC-coded planes are
// transformed, DC-only planes get their constant, others add nothing.
template <class Dequant>
void uvPair(uint8_t* pDst, int32_t dstStep, bool acU, int16_t dcU, bool acV, int16_t dcV, Dequant dequant) {
  __m128i u01 = _mm_setzero_si128(), u23 = u01, v01 = u01, v23 = u01;
  if (acU) {
    dequant(0, u01, u23);
    u01 = _mm_insert_epi16(u01, dcU, 0);
  }
  if (acV) {
    dequant(1, v01, v23);
    v01 = _mm_insert_epi16(v01, dcV, 0);
  }
  Pair res = (acU || acV) ? idctPair(u01, u23, v01, v23) : constantPair(0, 0);
  if (!acU) setHalf(res, 0, dcOnlyResidual(dcU));
  if (!acV) setHalf(res, 1, dcOnlyResidual(dcV));
  addRowsUV(pDst, dstStep, res);
}


// Flat 8x4 pair in place: dequantise both blocks by the factor rows f01, f23,
// transform and add.
inline void flatPairInPlace(uint8_t* p, int32_t step, const int16_t* c, __m128i f01, __m128i f23) {
  const __m128i l01 = _mm_mullo_epi16(load128(c), f01), l23 = _mm_mullo_epi16(load128(c + 8), f23);
  const __m128i r01 = _mm_mullo_epi16(load128(c + 16), f01), r23 = _mm_mullo_epi16(load128(c + 24), f23);
  addRows<8>(p, step, p, step, idctPair(l01, l23, r01, r23));
}

// One flat 4x4 block in place.
inline void flatSingleInPlace(uint8_t* p, int32_t step, const int16_t* c, __m128i f01, __m128i f23) {
  const __m128i l01 = _mm_mullo_epi16(load128(c), f01), l23 = _mm_mullo_epi16(load128(c + 8), f23);
  addRows<4>(p, step, p, step, idctPair(l01, l23, l01, l23));
}

}  // namespace zorvc::recon_simd
