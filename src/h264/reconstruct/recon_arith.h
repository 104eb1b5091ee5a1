// Plain inverse transforms of the macroblock reconstruction, written once
// over an arithmetic policy: Sat16 (every sum saturates to 16 bits, the
// 8-bit forms) or Wide32 (32-bit lanes, the high-bit-depth forms).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/arith.h"

namespace zorvc {

struct Sat16Arith {
  using T = int16_t;
  static constexpr T add(T a, T b) { return sat16(int32_t(a) + b); }
  static constexpr T sub(T a, T b) { return sat16(int32_t(a) - b); }
  static constexpr T shr(T a, int s) { return T(a >> s); }
};

struct Wide32Arith {
  using T = int32_t;
  static constexpr T add(T a, T b) { return addw32(a, b); }
  static constexpr T sub(T a, T b) { return subw32(a, b); }
  static constexpr T shr(T a, int s) { return a >> s; }
};

// One 4-point pass: d0..d3 at stride `s` of `v`, in place.
template <class A>
constexpr void idct4Pass(typename A::T* v, int s, bool lastPass) {
  using T = typename A::T;
  const T d0 = v[0], d1 = v[s], d2 = v[2 * s], d3 = v[3 * s];
  T e0 = A::add(d0, d2), e1 = A::sub(d0, d2);
  const T e2 = A::sub(A::shr(d1, 1), d3), e3 = A::add(d1, A::shr(d3, 1));
  if (lastPass) {  // the rounding constant joins the first two terms
    e0 = A::add(e0, T(32));
    e1 = A::add(e1, T(32));
  }
  v[0] = A::add(e0, e3);
  v[s] = A::add(e1, e2);
  v[2 * s] = A::sub(e1, e2);
  v[3 * s] = A::sub(e0, e3);
}

// 4x4 inverse transform, rows first, then columns; residual = h >> 6.
template <class A>
constexpr void idct4x4(typename A::T* blk) {
  for (int r = 0; r < 4; ++r) idct4Pass<A>(blk + 4 * r, 1, false);
  for (int c = 0; c < 4; ++c) idct4Pass<A>(blk + c, 4, true);
  for (int i = 0; i < 16; ++i) blk[i] = A::shr(blk[i], 6);
}

// One 8-point pass, in place, terms grouped as the 16-bit lanes need.
template <class A>
constexpr void idct8Pass(typename A::T* v, int s) {
  using T = typename A::T;
  T d[8];
  for (int i = 0; i < 8; ++i) d[i] = v[i * s];
  const T e0 = A::add(d[0], d[4]), e2 = A::sub(d[0], d[4]);
  const T e4 = A::sub(A::shr(d[2], 1), d[6]), e6 = A::add(d[2], A::shr(d[6], 1));
  const T e1 = A::sub(A::sub(A::sub(d[5], d[3]), d[7]), A::shr(d[7], 1));
  const T e3 = A::sub(A::sub(A::add(d[1], d[7]), d[3]), A::shr(d[3], 1));
  const T e5 = A::add(A::add(A::sub(d[7], d[1]), d[5]), A::shr(d[5], 1));
  const T e7 = A::add(A::add(A::add(d[5], d[3]), d[1]), A::shr(d[1], 1));
  const T f0 = A::add(e0, e6), f6 = A::sub(e0, e6), f2 = A::add(e2, e4), f4 = A::sub(e2, e4);
  const T f1 = A::add(e1, A::shr(e7, 2)), f7 = A::sub(e7, A::shr(e1, 2));
  const T f3 = A::add(e3, A::shr(e5, 2)), f5 = A::sub(A::shr(e3, 2), e5);
  const T g[8] = {A::add(f0, f7), A::add(f2, f5), A::add(f4, f3), A::add(f6, f1),
                  A::sub(f6, f1), A::sub(f4, f3), A::sub(f2, f5), A::sub(f0, f7)};
  for (int i = 0; i < 8; ++i) v[i * s] = g[i];
}

// 8x8 inverse transform, rows first; 32 joins after the column pass.
template <class A>
constexpr void idct8x8(typename A::T* blk) {
  for (int r = 0; r < 8; ++r) idct8Pass<A>(blk + 8 * r, 1);
  for (int c = 0; c < 8; ++c) idct8Pass<A>(blk + c, 8);
  for (int i = 0; i < 64; ++i) blk[i] = A::shr(A::add(blk[i], 32), 6);
}

// 8-bit sample plus a 16-bit residual: saturating sum, clamped.
constexpr uint8_t addClamp8(uint8_t pred, int16_t r) { return clipU8(sat16(int32_t(pred) + r)); }

// Residual of a DC-only block: (dc + 32) as a 16-bit value, then >> 6.
constexpr int16_t dcOnlyResidual(int16_t dc) { return int16_t(wrap16(int32_t(dc) + 32) >> 6); }

// Scaling-matrix DC of a 4x4 block without a given DC: computed in 32 bits,
// truncated to 16.
constexpr int16_t scaledDc4x4(int16_t c0, int16_t ls0, int32_t bias, int32_t rightShift, int32_t leftShift) {
  return wrap16(shlw32(addw32(int32_t(c0) * ls0, bias) >> rightShift, unsigned(leftShift)));
}

// Adds a 4x4 (or w x h) residual to a prediction; `lane` is the distance
// between samples of one plane (2 in an interleaved chroma row).
inline void addResidual8u(const uint8_t* pred, int32_t predStep, uint8_t* dst, int32_t dstStep, const int16_t* r,
                          int w, int h, int lane = 1) {
  uint8_t out[64];
  for (int y = 0; y < h; ++y)  // every prediction row is read before any write
    for (int x = 0; x < w; ++x) out[y * w + x] = addClamp8(pred[ptrdiff_t(y) * predStep + x * lane], r[y * w + x]);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dst[ptrdiff_t(y) * dstStep + x * lane] = out[y * w + x];
}

}  // namespace zorvc
