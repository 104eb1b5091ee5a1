// Forward transforms of H.264 residual blocks: the plain forms (namespace
// ref, also the test references) and the vector kernels.
#pragma once
#include <cstdint>

#include "core/arith.h"

namespace zorvc {

// Arithmetic of one butterfly step: saturating or wrapping 16-bit, or
// wrapping 32-bit.
struct OpSat16 {
  using T = int16_t;
  static constexpr T add(T a, T b) { return sat16(int32_t(a) + b); }
  static constexpr T sub(T a, T b) { return sat16(int32_t(a) - b); }
  static constexpr T sar(T a, int s) { return T(a >> s); }
};
struct OpWrap16 {
  using T = int16_t;
  static constexpr T add(T a, T b) { return wrap16(int32_t(a) + b); }
  static constexpr T sub(T a, T b) { return wrap16(int32_t(a) - b); }
  static constexpr T sar(T a, int s) { return T(a >> s); }
};
struct OpWrap32 {
  using T = int32_t;
  static constexpr T add(T a, T b) { return addw32(a, b); }
  static constexpr T sub(T a, T b) { return subw32(a, b); }
  static constexpr T sar(T a, int s) { return a >> s; }
};

namespace ref {

// One 4-point core transform pass.
template <class Op, class T = typename Op::T>
constexpr void fwd4(T a0, T a1, T a2, T a3, T* y) {
  const T s03 = Op::add(a0, a3), d03 = Op::sub(a0, a3), s12 = Op::add(a1, a2), d12 = Op::sub(a1, a2);
  y[0] = Op::add(s03, s12);
  y[1] = Op::add(Op::add(d03, d03), d12);
  y[2] = Op::sub(s03, s12);
  y[3] = Op::sub(Op::sub(d03, d12), d12);
}

// 4x4 core transform, rows then columns.
template <class Op, class S, class T = typename Op::T>
constexpr void fwd4x4(const S* src, T* dst) {
  T t[16];
  for (int r = 0; r < 4; ++r)
    fwd4<Op>(T(src[4 * r]), T(src[4 * r + 1]), T(src[4 * r + 2]), T(src[4 * r + 3]), t + 4 * r);
  for (int c = 0; c < 4; ++c) {
    T y[4];
    fwd4<Op>(t[c], t[4 + c], t[8 + c], t[12 + c], y);
    for (int r = 0; r < 4; ++r) dst[4 * r + c] = y[r];
  }
}

inline void fwd4x4Pred(const uint8_t* src, int32_t step, int16_t* dst) {
  int16_t x[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) x[4 * r + c] = src[intptr_t(r) * step + c];
  fwd4x4<OpWrap16>(x, dst);
}

// 4-point Hadamard butterfly (rows of H = ++++, ++--, +--+, +-+-).
template <class Op, class T = typename Op::T>
constexpr void hadamard4(T a0, T a1, T a2, T a3, T* y) {
  const T s01 = Op::add(a0, a1), s23 = Op::add(a2, a3), d01 = Op::sub(a0, a1), d23 = Op::sub(a2, a3);
  y[0] = Op::add(s01, s23);
  y[1] = Op::sub(s01, s23);
  y[2] = Op::sub(d01, d23);
  y[3] = Op::add(d01, d23);
}

// Luma DC: columns in ColOp, rows in 32 bits with the halving; dst gets
// the result in its own type (low bits).
template <class ColOp, class S, class D>
constexpr void lumaDc(const S* src, D* dst) {
  using T = typename ColOp::T;
  T t[16];
  for (int c = 0; c < 4; ++c) {
    T y[4];
    hadamard4<ColOp>(T(src[c]), T(src[4 + c]), T(src[8 + c]), T(src[12 + c]), y);
    for (int r = 0; r < 4; ++r) t[4 * r + c] = y[r];
  }
  for (int r = 0; r < 4; ++r) {
    int32_t y[4];
    hadamard4<OpWrap32>(int32_t(t[4 * r]), int32_t(t[4 * r + 1]), int32_t(t[4 * r + 2]), int32_t(t[4 * r + 3]), y);
    for (int c = 0; c < 4; ++c) dst[4 * r + c] = D(uint32_t(y[c] >> 1));
  }
}

// floor((p + q) / 2) and floor((p - q) / 2) in saturating steps.
constexpr int16_t halfSumSat(int16_t p, int16_t q) {
  return sat16(int32_t(sat16(int32_t(p) + (q & 1)) >> 1) + (q >> 1));
}
constexpr int16_t halfDiffSat(int16_t p, int16_t q) {
  return sat16(int32_t(sat16(int32_t(p) - (q & 1)) >> 1) - (q >> 1));
}

// Luma DC of the older form: saturating, the halving folded into the rows.
inline void lumaDcSatFold(const int16_t* src, int16_t* dst) {
  int16_t t[16];
  for (int c = 0; c < 4; ++c) {
    int16_t y[4];
    hadamard4<OpSat16>(src[c], src[4 + c], src[8 + c], src[12 + c], y);
    for (int r = 0; r < 4; ++r) t[4 * r + c] = y[r];
  }
  for (int r = 0; r < 4; ++r) {
    const int16_t* a = t + 4 * r;
    const int16_t s01 = OpSat16::add(a[0], a[1]), s23 = OpSat16::add(a[2], a[3]);
    const int16_t d01 = OpSat16::sub(a[0], a[1]), d23 = OpSat16::sub(a[2], a[3]);
    dst[4 * r] = halfSumSat(s01, s23);
    dst[4 * r + 1] = halfDiffSat(s01, s23);
    dst[4 * r + 2] = halfDiffSat(d01, d23);
    dst[4 * r + 3] = halfSumSat(d01, d23);
  }
}

// Chroma DC 2x2: pair values in PairOp, results in OutOp.
template <class PairOp, class OutOp, class T = typename OutOp::T>
constexpr void chromaDc2x2(const T* c, T* f) {
  const T p01 = PairOp::add(c[0], c[1]), p23 = PairOp::add(c[2], c[3]);
  const T m01 = PairOp::sub(c[0], c[1]), m23 = PairOp::sub(c[2], c[3]);
  f[0] = OutOp::add(p01, p23);
  f[1] = OutOp::add(m01, m23);
  f[2] = OutOp::sub(p01, p23);
  f[3] = OutOp::sub(m01, m23);
}

// Chroma DC 2x4: row sums and differences in PairOp, the 4-point
// Hadamard over the rows in SumOp.
template <class PairOp, class SumOp, class T = typename SumOp::T>
constexpr void chromaDc2x4(const T* c, T* out) {
  T p[4], m[4];
  for (int r = 0; r < 4; ++r) {
    p[r] = PairOp::add(c[2 * r], c[2 * r + 1]);
    m[r] = PairOp::sub(c[2 * r], c[2 * r + 1]);
  }
  T hp[4], hm[4];
  hadamard4<SumOp>(p[0], p[1], p[2], p[3], hp);
  hadamard4<SumOp>(m[0], m[1], m[2], m[3], hm);
  for (int i = 0; i < 4; ++i) {
    out[2 * i] = hp[i];
    out[2 * i + 1] = hm[i];
  }
}

// One 8-point pass of the 8x8 integer transform.
template <class Op, class T = typename Op::T>
constexpr void fwd8(const T* x, T* y) {
  const T s07 = Op::add(x[0], x[7]), s16 = Op::add(x[1], x[6]), s25 = Op::add(x[2], x[5]),
          s34 = Op::add(x[3], x[4]);
  const T d07 = Op::sub(x[0], x[7]), d16 = Op::sub(x[1], x[6]), d25 = Op::sub(x[2], x[5]),
          d34 = Op::sub(x[3], x[4]);
  const T a0 = Op::add(s07, s34), a1 = Op::add(s16, s25), a2 = Op::sub(s07, s34), a3 = Op::sub(s16, s25);
  const T a4 = Op::add(Op::add(d16, d25), Op::add(d07, Op::sar(d07, 1)));
  const T a5 = Op::sub(Op::sub(d07, d34), Op::add(d25, Op::sar(d25, 1)));
  const T a6 = Op::sub(Op::add(d07, d34), Op::add(d16, Op::sar(d16, 1)));
  const T a7 = Op::add(Op::sub(d16, d25), Op::add(d34, Op::sar(d34, 1)));
  y[0] = Op::add(a0, a1);
  y[1] = Op::add(a4, Op::sar(a7, 2));
  y[2] = Op::add(a2, Op::sar(a3, 1));
  y[3] = Op::add(a5, Op::sar(a6, 2));
  y[4] = Op::sub(a0, a1);
  y[5] = Op::sub(a6, Op::sar(a5, 2));
  y[6] = Op::sub(Op::sar(a2, 1), a3);
  y[7] = Op::sub(Op::sar(a4, 2), a7);
}

template <class Op, class S, class T = typename Op::T>
constexpr void fwd8x8(const S* src, T* dst) {
  T t[64];
  for (int r = 0; r < 8; ++r) {
    T x[8];
    for (int c = 0; c < 8; ++c) x[c] = T(src[8 * r + c]);
    fwd8<Op>(x, t + 8 * r);
  }
  for (int c = 0; c < 8; ++c) {
    T x[8], y[8];
    for (int r = 0; r < 8; ++r) x[r] = t[8 * r + c];
    fwd8<Op>(x, y);
    for (int r = 0; r < 8; ++r) dst[8 * r + c] = y[r];
  }
}

}  // namespace ref

// Vector kernels (same results as the plain forms above). Sources and
// destinations of one call may be the same block.
void fwd4x4Sat16(const int16_t* src, int16_t* dst);
void fwd4x4Wrap16(const int16_t* src, int16_t* dst);
void fwd4x4Wrap32(const int32_t* src, int32_t* dst);
void fwd4x4Wrap32(const int16_t* src, int32_t* dst);
void fwd4x4Pred(const uint8_t* src, int32_t step, int16_t* dst);
void lumaDcWrap16(const int16_t* src, int16_t* dst);
void lumaDcWrap32(const int32_t* src, int32_t* dst);
void lumaDcSatFold(const int16_t* src, int16_t* dst);
void chromaDc2x2Sat16(const int16_t* src, int16_t* dst);
void chromaDc2x2Wrap16(const int16_t* src, int16_t* dst);
void chromaDc2x2Wrap32(const int32_t* src, int32_t* dst);
void chromaDc2x4Mixed16(const int16_t* src, int16_t* dst);  // saturated pairs, wrapping sums
void chromaDc2x4Wrap32(const int32_t* src, int32_t* dst);
void fwd8x8Sat16(const int16_t* src, int16_t* dst);
void fwd8x8Wrap32(const int16_t* src, int32_t* dst);

}  // namespace zorvc
