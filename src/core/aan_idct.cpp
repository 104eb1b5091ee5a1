/*
 * Turns 8x8 coefficient blocks into samples with a scaled inverse DCT in 16-bit lanes. A block is
 * multiplied by the prescale table, goes through idct1d, a transpose and idct1d again, and is then
 * rounded and clamped. Because the input is already transposed, the rows come out in order with no
 * second transpose. The coefficient count picks the full, reduced or DC-only path, and the Arith
 * value picks shifts and constants. The scalar half repeats the same saturating steps in the same
 * order, and the public entries check their arguments before running the vector half.
 */
#include "core/simd_transpose.h"
#include "core/aan_idct.h"

#include <immintrin.h>

#include "core/arith.h"
#include "core/block_arith_util.h"
#include "core/checks.h"
#include "zorvc/core_blocks.h"

namespace zorvc {

// Entry [k][m] belongs to source row k, column m. The 16-byte alignment is required by the aligned
// load in prescale; since a row is 16 bytes long, it holds for each row.
alignas(16) const int16_t AanPrescaleTable[8][8] = {
    {16384, 22725, 21407, 19266, 16384, 12873, 8867, 4520}, {22725, 31521, 29692, 26722, 22725, 17855, 12299, 6270},
    {21407, 29692, 27969, 25172, 21407, 16819, 11585, 5906}, {19266, 26722, 25172, 22654, 19266, 15137, 10426, 5315},
    {16384, 22725, 21407, 19266, 16384, 12873, 8867, 4520}, {12873, 17855, 16819, 15137, 12873, 10114, 6967, 3552},
    {8867, 12299, 11585, 10426, 8867, 6967, 4799, 2446},     {4520, 6270, 5906, 5315, 4520, 3552, 2446, 1247}};

namespace {

// C1: the one-block arithmetic; P2C2: the two-block one.
enum class Arith { C1, P2C2 };

// Multipliers for fixMul, where the real factor is c * 2^S / 65536. With S = 2, 17734 stands for
// 1.0824, 30274 for 1.8478 and 23170 for 1.4142. The rotation factor -2.613 would need -42813 at S
// = 2, which does not fit 16 bits, so the two forms reach it in different ways.
constexpr int16_t kK17734 = 17734, kK30274 = 30274, kK23170 = 23170, kRotC1 = -26428, kRotP2C2 = -21407;
// Sets the fraction bits carried through both passes, and must agree with the final shift in
// finish. A DC of 80 becomes 320 with shift 4 and 160 with shift 3; the final shifts by 5 and by 4
// both give 10, which is 80 / 8.
constexpr int prescaleShift(Arith a) { return a == Arith::C1 ? 4 : 3; }

// ---- vector form ------------------------------------------------------------------

inline __m128i adds(__m128i a, __m128i b) { return _mm_adds_epi16(a, b); }
// Saturating arithmetic is not associative, so regrouping these sums can change the result for
// large coefficients.
inline __m128i subs(__m128i a, __m128i b) { return _mm_subs_epi16(a, b); }
// Plain sums where the operands' bounds rule out saturation.
template <bool Exact>
inline __m128i addx(__m128i a, __m128i b) { return Exact ? _mm_add_epi16(a, b) : adds(a, b); }
template <bool Exact>
inline __m128i subx(__m128i a, __m128i b) { return Exact ? _mm_sub_epi16(a, b) : subs(a, b); }
// x << s keeping the low 16 bits, times c, upper 16 bits of the product.
template <int S>
[[gnu::always_inline]] inline __m128i fixMul(__m128i x, int16_t c) {
  // The left shift wraps instead of saturating, so the product is meaningful only while x << S
  // fits 16 bits: -8192..8191 for S = 2, -16384..16383 for S = 1.
  return _mm_mulhi_epi16(_mm_slli_epi16(x, S), _mm_set1_epi16(c));
}

template <Arith A, int Pass>
[[gnu::always_inline]] inline __m128i mulv(__m128i x, int16_t c) {
  // Shifting by 1 and doubling afterwards accepts inputs twice as large as a shift by 2 would, at
  // the price of the lowest result bit.
  if constexpr (A == Arith::C1 && Pass == 2) {
    const __m128i h = fixMul<1>(x, c);  // |h| <= 15137: the doubling is exact
    return _mm_add_epi16(h, h);
  } else {
    return fixMul<2>(x, c);
  }
}

// Computes z5 - 2.613 * z10. The two-block form gets the factor directly as -21407 * 8 / 65536.
// The one-block form multiplies by -26428 * 4 / 65536 = -1.613 and takes the remaining -1 from z5
// - z10.
template <Arith A, int Pass>
[[gnu::always_inline]] inline __m128i rotation(__m128i z10, __m128i z5) {
  // Two-block form: products of at most 10704 and 15137, an exact sum.
  if constexpr (A == Arith::P2C2) return _mm_add_epi16(fixMul<3>(z10, kRotP2C2), z5);
  else if constexpr (Pass == 1) return adds(fixMul<2>(z10, kRotC1), subs(z5, z10));
  else return adds(mulv<A, 2>(z10, kRotC1), subs(z5, z10));
}

// One 1-D transform on eight vectors, in place. Reduced: q4..q7 are zero, and
// the additions with them (exact identities) are left out.
template <Arith A, int Pass, bool Reduced>
[[gnu::always_inline]] inline void idct1d(__m128i q[8]) {
  // Odd inputs 1, 3, 5, 7 feed the z values and t4..t7; even inputs feed the e values and t0..t3.
  // All inputs are read before the first output is stored, which is what lets the transform work
  // in place.
  __m128i z13, z10, z11, z12, e10, e11, t13, d26;
  if constexpr (Reduced) {
    z13 = q[3];
    // With q[5] zero, q[5] - q[3] is just the negated q[3].
    z10 = subs(_mm_setzero_si128(), q[3]);
    z11 = z12 = q[1];
    e10 = e11 = q[0];
    t13 = d26 = q[2];
  } else {
    // Prescaled inputs lie in -15761..15760, so these sums never saturate.
    constexpr bool kExact = Pass == 1;
    z13 = addx<kExact>(q[5], q[3]);
    z10 = subx<kExact>(q[5], q[3]);
    z11 = addx<kExact>(q[1], q[7]);
    z12 = subx<kExact>(q[1], q[7]);
    e10 = addx<kExact>(q[0], q[4]);
    e11 = subx<kExact>(q[0], q[4]);
    t13 = addx<kExact>(q[2], q[6]);
    d26 = subx<kExact>(q[2], q[6]);
  }
  const __m128i t7 = adds(z11, z13), d = subs(z11, z13);
  const __m128i z5 = mulv<A, Pass>(adds(z12, z10), kK30274);
  // Both terms are products of at most 8867 and 15137 in magnitude, except
  // the doubled products of the one-block second pass.
  const __m128i t10 = subx<!(A == Arith::C1 && Pass == 2)>(mulv<A, Pass>(z12, kK17734), z5);
  const __m128i t12 = rotation<A, Pass>(z10, z5);
  const __m128i t11 = mulv<A, Pass>(d, kK23170);
  // Each of these uses the one before it, so t6, t5 and t4 must stay in this order.
  const __m128i t6 = subs(t12, t7), t5 = subs(t11, t6), t4 = adds(t10, t5);
  const __m128i e12 = subs(mulv<A, Pass>(d26, kK23170), t13);
  const __m128i t0 = adds(e10, t13), t3 = subs(e10, t13), t1 = adds(e11, e12), t2 = subs(e11, e12);
  // Butterflies mirror around the middle: outputs x and 7 - x are the sum and difference of one
  // pair. The last pair is swapped, with t3 + t4 going to output 4 and t3 - t4 to output 3.
  q[0] = adds(t0, t7);
  q[7] = subs(t0, t7);
  q[1] = adds(t1, t6);
  q[6] = subs(t1, t6);
  q[2] = adds(t2, t5);
  q[5] = subs(t2, t5);
  q[4] = adds(t3, t4);
  q[3] = subs(t3, t4);
}


// The shift keeps the low 16 bits, so coefficients are exact up to -2048..2047 for S = 4 and
// -4096..4095 for S = 3; larger ones wrap.
template <int S>
[[gnu::always_inline]] inline __m128i prescale(__m128i c, int k) {
  return _mm_mulhi_epi16(_mm_slli_epi16(c, S), _mm_load_si128(reinterpret_cast<const __m128i*>(AanPrescaleTable[k])));
}

// Final rounding of a form, then the clamp to -256..255 of the 16-bit forms;
// the 8-bit forms are clamped by the saturating pack that stores them.
// (v + 2^(s-1)) >> s is one rounded multiply by 2^(15-s); it differs from the
// saturated sum only above 32767 - 2^(s-1), where both clamp to 255.
template <Arith A, bool U8>
[[gnu::always_inline]] inline __m128i finish(__m128i v) {
  // One-block forms compute (v + 16) >> 5 and the 16-bit two-block form (v + 8) >> 4. The 8-bit
  // two-block form drops the fraction without rounding: v = 40 gives 2 there and 3 in the 16-bit
  // form.
  if constexpr (A == Arith::C1) v = _mm_mulhrs_epi16(v, _mm_set1_epi16(1 << 10));
  else if constexpr (U8) v = _mm_srai_epi16(v, 4);
  else v = _mm_mulhrs_epi16(v, _mm_set1_epi16(1 << 11));
  if constexpr (U8) return v;
  else return _mm_max_epi16(_mm_min_epi16(v, _mm_set1_epi16(255)), _mm_set1_epi16(-256));
}

// One block to eight finished rows (16-bit lanes, in the form's range).
template <Arith A, bool U8>
[[gnu::always_inline]] inline void blockRows(const int16_t* src, int32_t count, __m128i out[8]) {
  constexpr int s0 = prescaleShift(A);
  // The first pass runs over source rows, that is horizontal frequencies, and leaves one vector
  // per output column. The transpose turns these into one vector per vertical frequency, so the
  // second pass ends with one vector per output row.
  if (count >= 10) {
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) out[k] = prescale<s0>(blk::load16(src + 8 * k), k);
    idct1d<A, 1, false>(out);
    transpose8x8Epi16(out);
    idct1d<A, 2, false>(out);
  } else if (count >= 1) {
#pragma GCC unroll 8
    for (int k = 0; k < 4; ++k) out[k] = prescale<s0>(blk::load8(src + 8 * k), k);
#pragma GCC unroll 8
    for (int k = 4; k < 8; ++k) out[k] = _mm_setzero_si128();
    idct1d<A, 1, true>(out);
    transpose8x4Epi16(out, out);
    idct1d<A, 2, true>(out);
  } else {
    // Division truncates toward zero, so this path is not the same as a transform of a lone DC. A
    // DC of 15 gives 1 here, while a count of 1 in the one-block form gives (60 + 16) >> 5 = 2.
    // Negative counts land here too, so a caller that wants zeros for them has to test first.
    const int32_t dc = clamp3<int32_t>(src[0] / 8, U8 ? 0 : -256, 255);
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) out[k] = _mm_set1_epi16(int16_t(dc));
    // The value is already in sample scale and clamped; going through finish would shift it a
    // second time.
    return;
  }
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) out[k] = finish<A, U8>(out[k]);
}

inline void zeroRows(__m128i out[8]) {
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) out[k] = _mm_setzero_si128();
}

// Two finished blocks written interleaved, row by row; nothing is read back
// from the destination, so any step of 1 and above is safe.
inline void storeInterleaved8u(const __m128i u[8], const __m128i v[8], uint8_t* dst, int32_t step) {
#pragma GCC unroll 8
  for (int y = 0; y < 8; ++y) {
    // The pack leaves u in bytes 0..7 and v in bytes 8..15, clamped to 0..255; the shuffle then
    // alternates them.
    const __m128i pk = _mm_packus_epi16(u[y], v[y]);
    blk::store16(dst + ptrdiff_t(step) * y,
                 _mm_shuffle_epi8(pk, _mm_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15)));
  }
}
inline void storeInterleaved16s(const __m128i u[8], const __m128i v[8], int16_t* dst, int32_t step) {
#pragma GCC unroll 8
  for (int y = 0; y < 8; ++y) {
    // A row is 16 elements: the low lanes of u and v fill the first eight, the high lanes the
    // rest.
    int16_t* row = blk::rowAt(dst, step, y);
    blk::store16(row, _mm_unpacklo_epi16(u[y], v[y]));
    blk::store16(row + 8, _mm_unpackhi_epi16(u[y], v[y]));
  }
}

// ---- plain form ---------------------------------------------------------------------

int16_t addS(int16_t a, int16_t b) { return sat16(int32_t(a) + b); }
int16_t subS(int16_t a, int16_t b) { return sat16(int32_t(a) - b); }
// Scalar twin of fixMul. The unsigned casts make the shift wrap as the vector shift does, and the
// final shift rounds down: x = -3, c = 23170, s = 2 gives -278040 >> 16 = -5.
int16_t fixMulS(int16_t x, int16_t c, int s) {
  const int16_t shifted = wrap16(int32_t(uint32_t(uint16_t(x)) << s));
  return int16_t((int32_t(shifted) * c) >> 16);
}

// One scalar 1-D transform. The arithmetic and pass number are run-time fields here, where the
// vector form takes them as template arguments.
struct PlainPass {
  Arith a;
  int pass;
  int16_t mul(int16_t x, int16_t c) const {
    if (a == Arith::C1 && pass == 2) {
      const int16_t h = fixMulS(x, c, 1);
      return addS(h, h);
    }
    return fixMulS(x, c, 2);
  }
  int16_t rotation(int16_t z10, int16_t z5) const {
    if (a == Arith::P2C2) return addS(fixMulS(z10, kRotP2C2, 3), z5);
    if (pass == 1) return addS(fixMulS(z10, kRotC1, 2), subS(z5, z10));
    return addS(mul(z10, kRotC1), subS(z5, z10));
  }
  // Saturates on each sum, including those the vector form computes with plain additions; the
  // operand bounds make both agree. q and o must not overlap, because o is written while q's
  // results are still being combined only from locals.
  void run(const int16_t q[8], int16_t o[8]) const {
    const int16_t z13 = addS(q[5], q[3]), z10 = subS(q[5], q[3]), z11 = addS(q[1], q[7]), z12 = subS(q[1], q[7]);
    const int16_t t7 = addS(z11, z13), d = subS(z11, z13);
    const int16_t z5 = mul(addS(z12, z10), kK30274);
    const int16_t t10 = subS(mul(z12, kK17734), z5);
    const int16_t t12 = rotation(z10, z5);
    const int16_t t11 = mul(d, kK23170);
    const int16_t t6 = subS(t12, t7), t5 = subS(t11, t6), t4 = addS(t10, t5);
    const int16_t e10 = addS(q[0], q[4]), e11 = subS(q[0], q[4]), t13 = addS(q[2], q[6]);
    const int16_t e12 = subS(mul(subS(q[2], q[6]), kK23170), t13);
    const int16_t t0 = addS(e10, t13), t3 = subS(e10, t13), t1 = addS(e11, e12), t2 = subS(e11, e12);
    o[0] = addS(t0, t7);
    o[7] = subS(t0, t7);
    o[1] = addS(t1, t6);
    o[6] = subS(t1, t6);
    o[2] = addS(t2, t5);
    o[5] = subS(t2, t5);
    o[4] = addS(t3, t4);
    o[3] = subS(t3, t4);
  }
};

// One block to out[y][x], in the form's range.
void blockPlain(Arith a, bool u8, const int16_t* src, int32_t count, int16_t out[8][8]) {
  const int lo = u8 ? 0 : -256;
  if (count < 1) {
    const int16_t dc = int16_t(clamp3<int32_t>(src[0] / 8, lo, 255));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) out[y][x] = dc;
    return;
  }
  // The reduced path reads only the 4x4 corner; the rest counts as zero.
  int16_t p[8][8] = {};
  // Counts of 1..9 promise that nonzero coefficients lie in the 4x4 corner; values outside it are
  // ignored.
  const int n = count >= 10 ? 8 : 4;
  for (int k = 0; k < n; ++k)
    for (int m = 0; m < n; ++m) p[k][m] = fixMulS(src[8 * k + m], AanPrescaleTable[k][m], prescaleShift(a));
  int16_t P[8][8];
  for (int m = 0; m < 8; ++m) {
    int16_t q[8], o[8];
    // Pass 1 gathers one vertical frequency m across the horizontal ones. Its results go to
    // P[x][m], so pass 2 can take P[x] directly as its input.
    for (int k = 0; k < 8; ++k) q[k] = p[k][m];
    PlainPass{a, 1}.run(q, o);
    for (int x = 0; x < 8; ++x) P[x][m] = o[x];
  }
  for (int x = 0; x < 8; ++x) {
    int16_t o[8];
    PlainPass{a, 2}.run(P[x], o);
    for (int y = 0; y < 8; ++y) {
      int32_t v;
      if (a == Arith::C1) v = addS(o[y], 16) >> 5;
      else if (u8) v = o[y] >> 4;
      else v = addS(o[y], 8) >> 4;
      out[y][x] = int16_t(clamp3<int32_t>(v, lo, 255));
    }
  }
}

// The one-block and two-block forms, inlined into their exports too (no stack
// frame on the export's path).
[[gnu::always_inline]] inline void aan8uC1(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep, int32_t count) {
  __m128i r[8];
  blockRows<Arith::C1, true>(pSrc, count, r);
#pragma GCC unroll 4
  // Each register holds two rows, and the saturating pack does the 0..255 clamp that finish leaves
  // out for 8-bit output.
  for (int y = 0; y < 8; y += 2) {
    const __m128i pk = _mm_packus_epi16(r[y], r[y + 1]);
    blk::store8(pDst + ptrdiff_t(dstStep) * y, pk);
    blk::store8hi(pDst + ptrdiff_t(dstStep) * (y + 1), pk);
  }
}

[[gnu::always_inline]] inline void aan16sC1(const int16_t* pSrc, int16_t* pDst, int32_t dstStep, int32_t count) {
  __m128i r[8];
  // A negative count means an absent block: zeros are written and pSrc is not read.
  if (count < 0) zeroRows(r);
  else blockRows<Arith::C1, false>(pSrc, count, r);
#pragma GCC unroll 8
  for (int y = 0; y < 8; ++y) blk::store16(blk::rowAt(pDst, dstStep, y), r[y]);
}

[[gnu::always_inline]] inline void aan8uP2C2(const int16_t* pSrcU, const int16_t* pSrcV, uint8_t* pDst,
                                              int32_t dstStep, int32_t countU, int32_t countV) {
  __m128i u[8], v[8];
  blockRows<Arith::P2C2, true>(pSrcU, countU, u);
  blockRows<Arith::P2C2, true>(pSrcV, countV, v);
  storeInterleaved8u(u, v, pDst, dstStep);
}

}  // namespace

void ownzoriDCT8x8InvAAN_16s8u_C1R(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep, int32_t count) {
  aan8uC1(pSrc, pDst, dstStep, count);
}
void ownzoriDCT8x8InvAAN_16s_C1R(const int16_t* pSrc, int16_t* pDst, int32_t dstStep, int32_t count) {
  aan16sC1(pSrc, pDst, dstStep, count);
}
void ownzoriDCT8x8InvAAN_16s8u_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV, uint8_t* pDst, int32_t dstStep,
                                     int32_t countU, int32_t countV) {
  aan8uP2C2(pSrcU, pSrcV, pDst, dstStep, countU, countV);
}

// Counts must not be negative, because blockRows would treat such a block as DC only; the public
// entry sends those cases to the First and Second forms.
void ownzoriDCT8x8InvAAN_16s_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV, int16_t* pDst, int32_t dstStep,
                                   int32_t countU, int32_t countV) {
  __m128i u[8], v[8];
  blockRows<Arith::P2C2, false>(pSrcU, countU, u);
  blockRows<Arith::P2C2, false>(pSrcV, countV, v);
  storeInterleaved16s(u, v, pDst, dstStep);
}

void ownzoriDCT8x8InvAANFirst_16s_P2C2R(const int16_t* pSrcU, int16_t* pDst, int32_t dstStep, int32_t countU) {
  __m128i u[8], z[8];
  blockRows<Arith::P2C2, false>(pSrcU, countU, u);
  zeroRows(z);
  storeInterleaved16s(u, z, pDst, dstStep);
}

void ownzoriDCT8x8InvAANSecond_16s_P2C2R(const int16_t* pSrcV, int16_t* pDst, int32_t dstStep, int32_t countV) {
  __m128i z[8], v[8];
  zeroRows(z);
  // The public entry comes here whenever countU is negative, so countV may be negative as well;
  // the output is then all zeros.
  if (countV < 0) zeroRows(v);
  else blockRows<Arith::P2C2, false>(pSrcV, countV, v);
  storeInterleaved16s(z, v, pDst, dstStep);
}

namespace ref {
void ownzoriDCT8x8InvAAN_16s8u_C1R(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep, int32_t count) {
  int16_t b[8][8];
  blockPlain(Arith::C1, true, pSrc, count, b);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pDst[ptrdiff_t(dstStep) * y + x] = uint8_t(b[y][x]);
}
void ownzoriDCT8x8InvAAN_16s_C1R(const int16_t* pSrc, int16_t* pDst, int32_t dstStep, int32_t count) {
  // The zero preset is the result for a negative count, when blockPlain is skipped.
  int16_t b[8][8] = {};
  if (count >= 0) blockPlain(Arith::C1, false, pSrc, count, b);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) blk::putAt(blk::rowAt(pDst, dstStep, y), x, b[y][x]);
}
void ownzoriDCT8x8InvAAN_16s8u_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV, uint8_t* pDst, int32_t dstStep,
                                     int32_t countU, int32_t countV) {
  int16_t u[8][8], v[8][8];
  blockPlain(Arith::P2C2, true, pSrcU, countU, u);
  blockPlain(Arith::P2C2, true, pSrcV, countV, v);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      pDst[ptrdiff_t(dstStep) * y + 2 * x] = uint8_t(u[y][x]);
      pDst[ptrdiff_t(dstStep) * y + 2 * x + 1] = uint8_t(v[y][x]);
    }
}
void ownzoriDCT8x8InvAAN_16s_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV, int16_t* pDst, int32_t dstStep,
                                   int32_t countU, int32_t countV) {
  int16_t u[8][8] = {}, v[8][8] = {};
  if (countU >= 0) blockPlain(Arith::P2C2, false, pSrcU, countU, u);
  if (countV >= 0) blockPlain(Arith::P2C2, false, pSrcV, countV, v);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      blk::putAt(blk::rowAt(pDst, dstStep, y), 2 * x, u[y][x]);
      blk::putAt(blk::rowAt(pDst, dstStep, y), 2 * x + 1, v[y][x]);
    }
}
}  // namespace ref

}  // namespace zorvc

using namespace zorvc;

namespace {
// Any step from 1 up is accepted, even one shorter than a row; rows then overlap and the later
// ones overwrite the earlier.
template <class... P>
ZorStatus checkAan(int32_t dstStep, const P*... ptrs) {
  ZORVC_TRY(checkNotNull(ptrs...));
  return dstStep < 1 ? StatusBadStep : StatusOk;
}
}  // namespace

ZorStatus zoriDCT8x8Inv_AANTransposed_16s8u_C1R(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep, int32_t count) {
  ZORVC_TRY(checkAan(dstStep, pSrc, pDst));
  aan8uC1(pSrc, pDst, dstStep, count);
  return StatusOk;
}

ZorStatus zoriDCT8x8Inv_AANTransposed_16s_C1R(const int16_t* pSrc, int16_t* pDst, int32_t dstStep, int32_t count) {
  ZORVC_TRY(checkAan(dstStep, pSrc, pDst));
  aan16sC1(pSrc, pDst, dstStep, count);
  return StatusOk;
}

ZorStatus zoriDCT8x8Inv_AANTransposed_16s8u_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV, uint8_t* pDst,
                                                  int32_t dstStep, int32_t countU, int32_t countV) {
  ZORVC_TRY(checkAan(dstStep, pSrcU, pSrcV, pDst));
  aan8uP2C2(pSrcU, pSrcV, pDst, dstStep, countU, countV);
  return StatusOk;
}

ZorStatus zoriDCT8x8Inv_AANTransposed_16s_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV, int16_t* pDst,
                                                int32_t dstStep, int32_t countU, int32_t countV) {
  // Both source pointers are checked before the counts are looked at, so even an absent block
  // needs a non-null pointer.
  ZORVC_TRY(checkAan(dstStep, pSrcU, pSrcV, pDst));
  // The order matters: testing countU first leaves First with a countU known to be non-negative,
  // while Second handles a negative countV itself.
  if (countU < 0) ownzoriDCT8x8InvAANSecond_16s_P2C2R(pSrcV, pDst, dstStep, countV);
  else if (countV < 0) ownzoriDCT8x8InvAANFirst_16s_P2C2R(pSrcU, pDst, dstStep, countU);
  else ownzoriDCT8x8InvAAN_16s_P2C2R(pSrcU, pSrcV, pDst, dstStep, countU, countV);
  return StatusOk;
}
