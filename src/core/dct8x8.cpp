/*
 * Converts 8x8 blocks of bytes to 64 transform coefficients and back in 16-bit SIMD arithmetic,
 * for one channel or two interleaved ones. The forward path widens the samples, runs a column pass
 * and then a row pass; the inverse path runs rows first, then columns. The row multipliers depend
 * on the row number and include a scale that the column passes leave out, so the two passes only
 * work as a pair. Namespace ref repeats the arithmetic in scalar code with the same rounding and
 * saturation steps, so a numeric change on one side has to be made on the other.
 */
#include "core/dct8x8.h"

#include <immintrin.h>

#include "core/arith.h"
#include "core/block_arith_util.h"
#include "core/checks.h"
#include "zorvc/core_blocks.h"

namespace zorvc {
namespace {

// Row constants (C4, C2, C6, C1, C3, C5, C7) of the four groups, and the
// group of each row.
constexpr int16_t kRowConst[4][7] = {{16384, 21407, 8867, 22725, 19266, 12873, 4520},
                                     {22725, 29692, 12299, 31521, 26722, 17855, 6270},
                                     {21407, 27969, 11585, 29692, 25172, 16819, 5906},
                                     {19266, 25172, 10426, 26722, 22654, 15137, 5315}};
// Rows r and 8 - r share a group, as rows 1 and 7 both use group 1. Up to rounding, a group is
// group 0 times one factor: for group 1 it is 22725 / 16384, or 1.387, and 21407 * 22725 / 16384
// gives its 29692. This factor is the scale the column pass leaves out, so a row cannot borrow
// another group's constants.
constexpr int kRowGroup[8] = {0, 1, 2, 3, 0, 3, 2, 1};
// Added before the >> 11 of the inverse row pass. For row 0, 65536 >> 11 = 32 is half of 64, so it
// also rounds the final >> 6 of the column pass, which adds no rounder of its own. With a DC of
// 800 and zeros elsewhere, row 0 becomes (800 * 16384 + 65536) >> 11 = 6432, and 6432 >> 6 = 100.
constexpr int32_t kInvRounder[8] = {65536, 2901, 2260, 1704, 1024, 455, 512, 373};
// Half of 2^20, so that the forward shift rounds to nearest. A flat block of 100s reaches row 0 as
// eight values of 6400; the mirrored sums are 12800, and (4 * 12800 * 16384 + 524288) >> 20 gives
// a DC of 800, eight times the sample.
constexpr int32_t kFwdRounder = 524288;

// Column positions in kRowConst, in storage order: C4 is 0 and C1 is 3, so the digit is not the
// index. The enum and the columns can only be reordered together.
enum { C4, C2, C6, C1, C3, C5, C7 };

// Pair-multiply constants per group. Forward: [X0 X2 X4 X6] from (s0,s1),
// (s2,s3) and [X1 X3 X5 X7] from (d0,d1), (d2,d3). Inverse: [E0..E3] from
// (x0,x2), (x4,x6) and [O0..O3] from (x1,x3), (x5,x7).
struct alignas(16) PairConsts {
  // Eight 16-bit values fill 16 bytes, so the alignment of the struct carries over to each v[i],
  // as the aligned load in constAt requires.
  int16_t v[8][8];
};
constexpr PairConsts makePairs(int g) {
  // The layout suits _mm_madd_epi16, which multiplies lane by lane and adds neighbouring products.
  // With (s0, s1) repeated four times, row 0 yields C4*s0 + C4*s1, C2*s0 + C6*s1, C4*s0 - C4*s1
  // and C6*s0 - C2*s1. The odd matrix is symmetric, so rows 2 and 3 serve both directions.
  const int16_t* c = kRowConst[g];
  const auto n = [](int16_t x) { return int16_t(-x); };
  PairConsts p{};
  const int16_t rows[8][8] = {
      {c[C4], c[C4], c[C2], c[C6], c[C4], n(c[C4]), c[C6], n(c[C2])},        // fwd even, (s0, s1)
      {c[C4], c[C4], n(c[C6]), n(c[C2]), n(c[C4]), c[C4], c[C2], n(c[C6])},  // fwd even, (s2, s3)
      {c[C1], c[C3], c[C3], n(c[C7]), c[C5], n(c[C1]), c[C7], n(c[C5])},     // odd, first pair
      {c[C5], c[C7], n(c[C1]), n(c[C5]), c[C7], c[C3], c[C3], n(c[C1])},     // odd, second pair
      {c[C4], c[C2], c[C4], c[C6], c[C4], n(c[C6]), c[C4], n(c[C2])},        // inv even, (x0, x2)
      {c[C4], c[C6], n(c[C4]), n(c[C2]), n(c[C4]), c[C2], c[C4], n(c[C6])},  // inv even, (x4, x6)
      {},
      {}};
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) p.v[i][j] = rows[i][j];
  return p;
}
constexpr PairConsts kPairs[4] = {makePairs(0), makePairs(1), makePairs(2), makePairs(3)};

// The inverse row rounders, one vector per row.
struct alignas(16) Rounders {
  int32_t v[8][4];
};
constexpr Rounders makeRounders() {
  Rounders r{};
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j) r.v[i][j] = kInvRounder[i];
  return r;
}
constexpr Rounders kInvRounders = makeRounders();

inline __m128i constAt(int g, int i) { return _mm_load_si128(reinterpret_cast<const __m128i*>(kPairs[g].v[i])); }
// Gives x * k / 65536 rounded down, also for negative products: x = -1 with k = 13036 gives -1,
// not 0. Since k is signed, factors of one half or more cannot be passed directly.
inline __m128i mulhi(__m128i x, int16_t k) { return _mm_mulhi_epi16(x, _mm_set1_epi16(k)); }
// Clamps instead of wrapping, so the order of a chain matters: 30000 + 10000 - 10000 ends at
// 22767. Regrouping such sums can change results and break the match with ref.
inline __m128i adds(__m128i a, __m128i b) { return _mm_adds_epi16(a, b); }
inline __m128i subs(__m128i a, __m128i b) { return _mm_subs_epi16(a, b); }
// Even values rise by one and odd ones stay, which leans against the downward rounding of mulhi.
// The calls must sit at the same places in ref.
inline __m128i or1(__m128i a) { return _mm_or_si128(a, _mm_set1_epi16(1)); }

alignas(16) constexpr uint8_t kReverseWords[16] = {14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1};
alignas(16) constexpr uint8_t kEvenOddToNatural[16] = {0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15};
// Bytes of two rows in the row pass's lane order (z0..z3 z7..z4) back to
// natural order.
alignas(16) constexpr uint8_t kRowPairToNatural[16] = {0, 1, 2, 3, 7, 6, 5, 4, 8, 9, 10, 11, 15, 14, 13, 12};
// Bytes of a U and a V row in the row pass's lane order to U0 V0 U1 V1 ..
alignas(16) constexpr uint8_t kPairToInterleaved[16] = {0, 8, 1, 9, 2, 10, 3, 11, 7, 15, 6, 14, 5, 13, 4, 12};

inline __m128i shuffleBytes(__m128i v, const uint8_t* m) {
  // The mask is read with an aligned load, so m must lie on a 16-byte boundary.
  return _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(m)));
}

// Forward column pass on eight rows of 16-bit samples, in place.
[[gnu::always_inline]] inline void fwdColumns(__m128i x[8]) {
  const __m128i t0 = _mm_slli_epi16(adds(x[0], x[7]), 3), t7 = _mm_slli_epi16(subs(x[0], x[7]), 3);
  // t6 and t5 are shifted one place further than the others because they go on through the 23170
  // multiply: 2 * 23170 / 65536 is 0.7071, and 0.7071 itself would not fit a signed 16-bit
  // multiplier. Byte samples keep them within 255 * 16 = 4080.
  const __m128i t1 = _mm_slli_epi16(adds(x[1], x[6]), 3), t6 = _mm_slli_epi16(subs(x[1], x[6]), 4);
  const __m128i t2 = _mm_slli_epi16(adds(x[2], x[5]), 3), t5 = _mm_slli_epi16(subs(x[2], x[5]), 4);
  const __m128i t3 = _mm_slli_epi16(adds(x[3], x[4]), 3), t4 = _mm_slli_epi16(subs(x[3], x[4]), 3);
  const __m128i tp03 = adds(t0, t3), tm03 = subs(t0, t3), tp12 = adds(t1, t2), tm12 = subs(t1, t2);
  const __m128i k1 = or1(mulhi(adds(t6, t5), 23170)), k2 = mulhi(subs(t6, t5), 23170);
  const __m128i tp765 = adds(t7, k1), tm765 = subs(t7, k1), tp465 = adds(t4, k2), tm465 = subs(t4, k2);
  x[0] = adds(tp03, tp12);
  x[4] = subs(tp03, tp12);
  x[2] = or1(adds(tm03, mulhi(tm12, 27146)));
  x[6] = or1(subs(mulhi(tm03, 27146), tm12));
  x[1] = or1(adds(tp765, mulhi(tp465, 13036)));
  x[7] = subs(mulhi(tp765, 13036), tp465);
  // Adding x to mulhi(x, -21746) gives x * (65536 - 21746) / 65536, or 0.668 x, a factor too large
  // for mulhi alone. For x = 1000 this is 1000 - 332 = 668.
  x[5] = adds(adds(tm765, mulhi(tm765, -21746)), tm465);
  x[3] = subs(tm765, adds(tm465, mulhi(tm465, -21746)));
}

// Forward row pass of row r: 32-bit pair sums, (X + 2^19) >> 20, saturated.
[[gnu::always_inline]] inline __m128i fwdRow(__m128i y, int r) {
  const int g = kRowGroup[r];
  // Lanes 0 to 3 of s and d now hold y0 + y7 .. y3 + y4 and y0 - y7 .. y3 - y4. The upper lanes
  // only mirror them and are not read: shuffle 0x00 repeats the first lane pair across the
  // register and 0x55 the second.
  const __m128i rev = shuffleBytes(y, kReverseWords);
  const __m128i s = adds(y, rev), d = subs(y, rev);
  const __m128i even = _mm_add_epi32(_mm_madd_epi16(_mm_shuffle_epi32(s, 0x00), constAt(g, 0)),
                                     _mm_madd_epi16(_mm_shuffle_epi32(s, 0x55), constAt(g, 1)));
  const __m128i odd = _mm_add_epi32(_mm_madd_epi16(_mm_shuffle_epi32(d, 0x00), constAt(g, 2)),
                                    _mm_madd_epi16(_mm_shuffle_epi32(d, 0x55), constAt(g, 3)));
  const __m128i rnd = _mm_set1_epi32(kFwdRounder);
  // The pack leaves X0 X2 X4 X6 in the low half and X1 X3 X5 X7 in the high half, hence the final
  // shuffle.
  const __m128i packed = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(even, rnd), 20),
                                         _mm_srai_epi32(_mm_add_epi32(odd, rnd), 20));
  return shuffleBytes(packed, kEvenOddToNatural);
}

// Each 32-bit lane repeats one pair of row coefficients: (x0, x2), (x4, x6),
// (x1, x3), (x5, x7), taken straight from the natural order.
alignas(16) constexpr uint8_t kPairLanes[4][16] = {{0, 1, 4, 5, 0, 1, 4, 5, 0, 1, 4, 5, 0, 1, 4, 5},
                                                   {8, 9, 12, 13, 8, 9, 12, 13, 8, 9, 12, 13, 8, 9, 12, 13},
                                                   {2, 3, 6, 7, 2, 3, 6, 7, 2, 3, 6, 7, 2, 3, 6, 7},
                                                   {10, 11, 14, 15, 10, 11, 14, 15, 10, 11, 14, 15, 10, 11, 14, 15}};

// Inverse row pass of row r: (E + R +- O) >> 11, saturated, in the lane
// order z0 z1 z2 z3 z7 z6 z5 z4. The column pass works lane by lane, so the
// order is put right only when the rows are stored.
[[gnu::always_inline]] inline __m128i invRow(__m128i x, int r) {
  const int g = kRowGroup[r];
  const __m128i e = _mm_add_epi32(_mm_madd_epi16(shuffleBytes(x, kPairLanes[0]), constAt(g, 4)),
                                  _mm_madd_epi16(shuffleBytes(x, kPairLanes[1]), constAt(g, 5)));
  const __m128i o = _mm_add_epi32(_mm_madd_epi16(shuffleBytes(x, kPairLanes[2]), constAt(g, 2)),
                                  _mm_madd_epi16(shuffleBytes(x, kPairLanes[3]), constAt(g, 3)));
  // The rounder joins the even part once and so reaches both the sum and the difference. Outputs i
  // and 7 - i differ only in the sign of o, so four lanes of er and o are enough for eight
  // results.
  const __m128i er = _mm_add_epi32(e, _mm_load_si128(reinterpret_cast<const __m128i*>(kInvRounders.v[r])));
  const __m128i lo = _mm_srai_epi32(_mm_add_epi32(er, o), 11);  // z0 z1 z2 z3
  const __m128i hi = _mm_srai_epi32(_mm_sub_epi32(er, o), 11);  // z7 z6 z5 z4
  return _mm_packs_epi32(lo, hi);
}

// Inverse column pass on the eight row-pass rows, in place; results >> 6
// (clamped to bytes when packed).
[[gnu::always_inline]] inline void invColumns(__m128i z[8]) {
  const __m128i a = adds(z[2], mulhi(z[6], 27146)), b = subs(mulhi(z[2], 27146), z[6]);
  const __m128i p = adds(z[1], mulhi(z[7], 13036)), q = subs(mulhi(z[1], 13036), z[7]);
  const __m128i u = adds(z[3], adds(z[5], mulhi(z[5], -21746)));
  const __m128i v = subs(z[5], adds(z[3], mulhi(z[3], -21746)));
  const __m128i s0 = adds(p, u), s1 = subs(p, u), s2 = adds(q, v), s3 = subs(q, v);
  // w1 and w2 are m1 and m2 times 0.7071, since (65536 - 19195) / 65536 = 0.7071; 1000 becomes
  // 1000 - 293 = 707.
  const __m128i m1 = subs(s1, s3), m2 = adds(s1, s3);
  const __m128i w1 = adds(m1, mulhi(m1, -19195)), w2 = adds(m2, mulhi(m2, -19195));
  const __m128i e0 = adds(z[0], z[4]), e1 = subs(z[0], z[4]);
  const __m128i f0 = adds(e0, a), f3 = subs(e0, a), f1 = adds(e1, b), f2 = subs(e1, b);
  // Rows r and 7 - r combine the same two terms, once added and once subtracted. Values may still
  // lie outside 0..255 here, so callers have to narrow with an unsigned saturating pack.
  const __m128i out[8] = {adds(f0, s0), adds(f1, w2), adds(f2, w1), adds(f3, s2),
                          subs(f3, s2), subs(f2, w1), subs(f1, w2), subs(f0, s0)};
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) z[r] = _mm_srai_epi16(out[r], 6);
}

// Inverse of one coefficient block to eight rows of 16-bit results, lanes in
// the row pass's order.
[[gnu::always_inline]] inline void invRows(const int16_t* src, __m128i z[8]) {
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) z[r] = invRow(blk::load16(src + 8 * r), r);
  invColumns(z);
}

// Forward transform of eight rows of 16-bit samples into 64 coefficients.
[[gnu::always_inline]] inline void fwdBlock(__m128i x[8], int16_t* dst) {
  // The samples are already in registers, so dst is first written after the last of them has been
  // read. Each row must then go to fwdRow with its own number, which selects its constants.
  fwdColumns(x);
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) blk::store16(dst + 8 * r, fwdRow(x[r], r));
}

}  // namespace

void ownzoriDCT8x8FwdCore_8u16s(const uint8_t* pSrc, int32_t srcStep, int16_t* pDst) {
  __m128i x[8];
#pragma GCC unroll 8
  // The step is widened before the multiply, so the offset is computed in pointer width and not in
  // 32 bits.
  for (int r = 0; r < 8; ++r) x[r] = blk::widenLo(blk::load8(pSrc + ptrdiff_t(srcStep) * r));
  fwdBlock(x, pDst);
}

void ownzoriDCT8x8InvCore_16s8u(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep) {
  __m128i z[8];
  invRows(pSrc, z);
#pragma GCC unroll 8
  for (int r = 0; r < 8; r += 2) {
    // The pack clamps to 0..255 and places row r in the low eight bytes and row r + 1 in the high
    // eight. One shuffle then undoes the lane order of both.
    const __m128i pk = shuffleBytes(_mm_packus_epi16(z[r], z[r + 1]), kRowPairToNatural);
    blk::store8(pDst + ptrdiff_t(dstStep) * r, pk);
    blk::store8hi(pDst + ptrdiff_t(dstStep) * (r + 1), pk);
  }
}

// The two-channel forms keep both channels in registers: deinterleaving and
// interleaving happen on the rows as they are loaded and stored, with the same
// results as separate byte blocks.
void ownzoriDCT8x8Fwd_8u16s_C2P2(const uint8_t* pSrc, int32_t srcStep, int16_t* pDstU, int16_t* pDstV) {
  __m128i u[8], v[8];
  const __m128i split = blk::load16(blk::kSplitPairs);
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) {
    // Even bytes go to the low half and odd bytes to the high half, so a single load supplies one
    // row of each channel.
    const __m128i row = _mm_shuffle_epi8(blk::load16(pSrc + ptrdiff_t(srcStep) * r), split);
    u[r] = blk::widenLo(row);
    v[r] = blk::widenHi(row);
  }
  fwdBlock(u, pDstU);
  fwdBlock(v, pDstV);
}

void ownzoriDCT8x8InvOrSet_16s8u_P2C2(const int16_t* pSrcU, const int16_t* pSrcV, uint8_t* pDst, int32_t dstStep,
                                      int32_t flags) {
  __m128i u[8], v[8];
  // Bit 1 fills U, bit 0 fills V: the low 8 bits of DC >> 3, unclamped.
  if (flags & 2) {
    // The cast drops the high bits before the later pack could clamp them: a DC of 2056 gives 257
    // and fills with 1, where clamping would give 255. All lanes are equal, so the row pass order
    // does not matter, and only the first coefficient is read.
    for (__m128i& r : u) r = _mm_set1_epi16(int16_t(uint8_t(pSrcU[0] >> 3)));
  } else {
    invRows(pSrcU, u);
  }
  if (flags & 1) {
    for (__m128i& r : v) r = _mm_set1_epi16(int16_t(uint8_t(pSrcV[0] >> 3)));
  } else {
    invRows(pSrcV, v);
  }
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) {
    // Both channels are complete before the first store. Output byte 8 is taken from index 7,
    // because z4 of U sits in the last of its eight lanes.
    blk::store16(pDst + ptrdiff_t(dstStep) * r, shuffleBytes(_mm_packus_epi16(u[r], v[r]), kPairToInterleaved));
  }
}

ZorStatus ownzoriDCT8x8Fwd_8u16s_C1R(const uint8_t* pSrc, int32_t srcStep, int16_t* pDst) {
  // The pointers are tested first, so a call with a null pointer and a bad step reports the null
  // pointer.
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  if (srcStep < 1) return StatusBadStep;
  ownzoriDCT8x8FwdCore_8u16s(pSrc, srcStep, pDst);
  return StatusOk;
}

ZorStatus ownzoriDCT8x8Inv_16s8u_C1R(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  if (dstStep < 1) return StatusBadStep;
  ownzoriDCT8x8InvCore_16s8u(pSrc, pDst, dstStep);
  return StatusOk;
}

void ownzoriDeinterleave8x8_8u_C2P2(uint8_t* pU, uint8_t* pV, const uint8_t* pSrc, int32_t srcStep) {
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) {
    const __m128i v = _mm_shuffle_epi8(blk::load16(pSrc + ptrdiff_t(srcStep) * r), blk::load16(blk::kSplitPairs));
    blk::store8(pU + 16 * r, v);
    // V is in the upper half and store8 takes the lower one, so the half is moved down first. Rows
    // lie 16 bytes apart, which is why the ref forms pass 16 as the step of these buffers.
    blk::store8(pV + 16 * r, _mm_unpackhi_epi64(v, v));
  }
}

void ownzoriInterleave8x8_8u_P2C2(const uint8_t* pU, const uint8_t* pV, uint8_t* pDst, int32_t dstStep) {
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r)
    blk::store16(pDst + ptrdiff_t(dstStep) * r, _mm_unpacklo_epi8(blk::load8(pU + 16 * r), blk::load8(pV + 16 * r)));
}

namespace ref {
namespace {
// The operands arrive as int, so the sum is exact before it is clamped, as in the saturating
// vector add.
int16_t add(int a, int b) { return sat16(a + b); }
int16_t sub(int a, int b) { return sat16(a - b); }
int16_t mh(int16_t a, int16_t k) { return mulhi16(a, k); }
int16_t or1(int16_t a) { return int16_t(a | 1); }
// 32-bit pair sum c1 * a + c2 * b + ..., wrapping.
int32_t dot(const int16_t* c, const int16_t* v, int n) {
  // Unsigned addition wraps like _mm_add_epi32, whereas signed overflow would be undefined. A
  // single product always fits: the largest constant gives at most 31521 * 32768 = 1032880128.
  uint32_t s = 0;
  for (int i = 0; i < n; ++i) s += uint32_t(int32_t(c[i]) * v[i]);
  return int32_t(s);
}
}  // namespace

void ownzoriDCT8x8FwdCore_8u16s(const uint8_t* pSrc, int32_t srcStep, int16_t* pDst) {
  int16_t y[8][8];
  for (int c = 0; c < 8; ++c) {
    int16_t x[8];
    for (int r = 0; r < 8; ++r) x[r] = pSrc[ptrdiff_t(srcStep) * r + c];
    // Sums of bytes are never negative and can be shifted; differences can be negative and are
    // multiplied by 8 or 16 instead.
    const int16_t t0 = int16_t((x[0] + x[7]) << 3), t7 = int16_t((x[0] - x[7]) * 8);
    const int16_t t1 = int16_t((x[1] + x[6]) << 3), t6 = int16_t((x[1] - x[6]) * 16);
    const int16_t t2 = int16_t((x[2] + x[5]) << 3), t5 = int16_t((x[2] - x[5]) * 16);
    const int16_t t3 = int16_t((x[3] + x[4]) << 3), t4 = int16_t((x[3] - x[4]) * 8);
    const int16_t tp03 = add(t0, t3), tm03 = sub(t0, t3), tp12 = add(t1, t2), tm12 = sub(t1, t2);
    const int16_t k1 = or1(mh(add(t6, t5), 23170)), k2 = mh(sub(t6, t5), 23170);
    const int16_t tp765 = add(t7, k1), tm765 = sub(t7, k1), tp465 = add(t4, k2), tm465 = sub(t4, k2);
    y[0][c] = add(tp03, tp12);
    y[4][c] = sub(tp03, tp12);
    y[2][c] = or1(add(tm03, mh(tm12, 27146)));
    y[6][c] = or1(sub(mh(tm03, 27146), tm12));
    y[1][c] = or1(add(tp765, mh(tp465, 13036)));
    y[7][c] = sub(mh(tp765, 13036), tp465);
    y[5][c] = add(add(tm765, mh(tm765, -21746)), tm465);
    y[3][c] = sub(tm765, add(tm465, mh(tm465, -21746)));
  }
  for (int r = 0; r < 8; ++r) {
    const int16_t* k = kRowConst[kRowGroup[r]];
    int16_t s[4], d[4];
    for (int i = 0; i < 4; ++i) s[i] = add(y[r][i], y[r][7 - i]), d[i] = sub(y[r][i], y[r][7 - i]);
    const int16_t cs[4][4] = {{k[C4], k[C4], k[C4], k[C4]},
                              {k[C2], k[C6], int16_t(-k[C6]), int16_t(-k[C2])},
                              {k[C4], int16_t(-k[C4]), int16_t(-k[C4]), k[C4]},
                              {k[C6], int16_t(-k[C2]), k[C2], int16_t(-k[C6])}};
    const int16_t cd[4][4] = {{k[C1], k[C3], k[C5], k[C7]},
                              {k[C3], int16_t(-k[C7]), int16_t(-k[C1]), int16_t(-k[C5])},
                              {k[C5], int16_t(-k[C1]), k[C7], k[C3]},
                              {k[C7], int16_t(-k[C5]), k[C3], int16_t(-k[C1])}};
    // Row v of cs produces coefficient 2v and row v of cd coefficient 2v + 1, so the output is in
    // natural order without a shuffle.
    for (int v = 0; v < 4; ++v) {
      pDst[8 * r + 2 * v] = sat16(addw32(dot(cs[v], s, 4), kFwdRounder) >> 20);
      pDst[8 * r + 2 * v + 1] = sat16(addw32(dot(cd[v], d, 4), kFwdRounder) >> 20);
    }
  }
}

void ownzoriDCT8x8InvCore_16s8u(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep) {
  int16_t z[8][8];
  for (int r = 0; r < 8; ++r) {
    const int16_t* k = kRowConst[kRowGroup[r]];
    const int16_t* x = pSrc + 8 * r;
    const int16_t xe[4] = {x[0], x[2], x[4], x[6]}, xo[4] = {x[1], x[3], x[5], x[7]};
    const int16_t ce[4][4] = {{k[C4], k[C2], k[C4], k[C6]},
                              {k[C4], k[C6], int16_t(-k[C4]), int16_t(-k[C2])},
                              {k[C4], int16_t(-k[C6]), int16_t(-k[C4]), k[C2]},
                              {k[C4], int16_t(-k[C2]), k[C4], int16_t(-k[C6])}};
    const int16_t co[4][4] = {{k[C1], k[C3], k[C5], k[C7]},
                              {k[C3], int16_t(-k[C7]), int16_t(-k[C1]), int16_t(-k[C5])},
                              {k[C5], int16_t(-k[C1]), k[C7], k[C3]},
                              {k[C7], int16_t(-k[C5]), k[C3], int16_t(-k[C1])}};
    for (int i = 0; i < 4; ++i) {
      const int32_t er = addw32(dot(ce[i], xe, 4), kInvRounder[r]), o = dot(co[i], xo, 4);
      // Results go straight to their natural places here, while invRow keeps the second half
      // reversed until the rows are stored.
      z[r][i] = sat16(addw32(er, o) >> 11);
      z[r][7 - i] = sat16(subw32(er, o) >> 11);
    }
  }
  for (int c = 0; c < 8; ++c) {
    int16_t v[8];
    for (int r = 0; r < 8; ++r) v[r] = z[r][c];
    const int16_t a = add(v[2], mh(v[6], 27146)), b = sub(mh(v[2], 27146), v[6]);
    const int16_t p = add(v[1], mh(v[7], 13036)), q = sub(mh(v[1], 13036), v[7]);
    const int16_t u = add(v[3], add(v[5], mh(v[5], -21746)));
    const int16_t w = sub(v[5], add(v[3], mh(v[3], -21746)));
    const int16_t s0 = add(p, u), s1 = sub(p, u), s2 = add(q, w), s3 = sub(q, w);
    const int16_t m1 = sub(s1, s3), m2 = add(s1, s3);
    const int16_t w1 = add(m1, mh(m1, -19195)), w2 = add(m2, mh(m2, -19195));
    const int16_t e0 = add(v[0], v[4]), e1 = sub(v[0], v[4]);
    const int16_t f0 = add(e0, a), f3 = sub(e0, a), f1 = add(e1, b), f2 = sub(e1, b);
    const int16_t out[8] = {add(f0, s0), add(f1, w2), add(f2, w1), add(f3, s2),
                            sub(f3, s2), sub(f2, w1), sub(f1, w2), sub(f0, s0)};
    for (int r = 0; r < 8; ++r) pDst[ptrdiff_t(dstStep) * r + c] = clipU8(out[r] >> 6);
  }
}

void ownzoriDCT8x8Fwd_8u16s_C2P2(const uint8_t* pSrc, int32_t srcStep, int16_t* pDstU, int16_t* pDstV) {
  uint8_t u[8 * 16], v[8 * 16];
  zorvc::ownzoriDeinterleave8x8_8u_C2P2(u, v, pSrc, srcStep);
  // Inside ref the unqualified name finds the scalar core, which hides the outer one. The
  // deinterleaving above is shared with the vector code through its zorvc:: qualifier.
  ownzoriDCT8x8FwdCore_8u16s(u, 16, pDstU);
  ownzoriDCT8x8FwdCore_8u16s(v, 16, pDstV);
}

void ownzoriDCT8x8InvOrSet_16s8u_P2C2(const int16_t* pSrcU, const int16_t* pSrcV, uint8_t* pDst, int32_t dstStep,
                                      int32_t flags) {
  uint8_t u[8 * 16], v[8 * 16];
  // Both blocks are filled first, and a channel whose flag is clear is then overwritten by its
  // inverse. The cast keeps the low 8 bits, as in the vector form.
  for (int i = 0; i < 128; ++i) u[i] = uint8_t(pSrcU[0] >> 3), v[i] = uint8_t(pSrcV[0] >> 3);
  if (!(flags & 2)) ownzoriDCT8x8InvCore_16s8u(pSrcU, u, 16);
  if (!(flags & 1)) ownzoriDCT8x8InvCore_16s8u(pSrcV, v, 16);
  zorvc::ownzoriInterleave8x8_8u_P2C2(u, v, pDst, dstStep);
}
}  // namespace ref

}  // namespace zorvc

using namespace zorvc;

ZorStatus zoriDCT8x8Fwd_8u16s_C2P2(const uint8_t* pSrc, int32_t srcStep, int16_t* pDstU, int16_t* pDstV) {
  ZORVC_TRY(checkNotNull(pSrc, pDstU, pDstV));
  ownzoriDCT8x8Fwd_8u16s_C2P2(pSrc, srcStep, pDstU, pDstV);
  return StatusOk;
}

ZorStatus zoriDCT8x8InvOrSet_16s8u_P2C2(const int16_t* pSrcU, const int16_t* pSrcV, uint8_t* pDst, int32_t dstStep,
                                        int32_t flags) {
  // Both sources are required whatever the flags, since a filled channel still reads its DC.
  ZORVC_TRY(checkNotNull(pSrcU, pSrcV, pDst));
  ownzoriDCT8x8InvOrSet_16s8u_P2C2(pSrcU, pSrcV, pDst, dstStep, flags);
  return StatusOk;
}
