// Inverse transforms: the integer transform with its shortened paths.
#include "core/arith.h"
#include "core/checks.h"
#include "vc1/transform.h"
#include "zorvc/vc1.h"

namespace zorvc::vc1 {

namespace {

// Row k holds the weights of coefficient k over the four output samples. Rows 0 and 2 are
// symmetric and rows 1 and 3 antisymmetric; the column pass relies on this to get the mirrored
// outputs by one add and one subtract.
constexpr int16_t kT4[4][4] = {{17, 17, 17, 17}, {22, 10, -10, -22}, {17, -17, -17, 17}, {10, -22, 22, -10}};
// The same symmetry holds here: even rows mirror with equal sign, odd rows with opposite sign. The
// column pass below has these weights written in as literals, so a change to the table must be
// made there too.
constexpr int16_t kT8[8][8] = {{12, 12, 12, 12, 12, 12, 12, 12},     {16, 15, 9, 4, -4, -9, -15, -16},
                               {16, 6, -6, -16, -16, -6, 6, 16},     {15, -4, -16, -9, 9, 16, 4, -15},
                               {12, -12, -12, 12, 12, -12, -12, 12}, {9, -16, 4, 15, -15, -4, 16, -9},
                               {6, -16, 16, -6, -6, 16, -16, 6},     {4, -9, 15, -16, 16, -15, 9, -4}};

// k is the coefficient index and j the output sample. The row pass sums over k, so its pair table
// takes this order directly, whereas the forward transform needs the transposed one.
template <int N>
constexpr int16_t basis(int k, int j) {
  if constexpr (N == 4)
    return kT4[k][j];
  else
    return kT8[k][j];
}

// Both weights sit in one 32-bit lane, a in the low half. The uint16_t step stops a negative a
// from overwriting b with sign bits.
inline __m128i pairs(int16_t a, int16_t b) { return _mm_set1_epi32(int32_t(uint16_t(a)) | (int32_t(b) << 16)); }
// Computes x a + y b in 32 bits for columns 0 to 3; maddHi does the same for columns 4 to 7.
inline __m128i madd(__m128i x, __m128i y, int16_t a, int16_t b) {
  return _mm_madd_epi16(_mm_unpacklo_epi16(x, y), pairs(a, b));
}
inline __m128i maddHi(__m128i x, __m128i y, int16_t a, int16_t b) {
  return _mm_madd_epi16(_mm_unpackhi_epi16(x, y), pairs(a, b));
}

template <int N>
constexpr PairTable<N> kBasisPairs = makePairs<N>([](int k, int j) { return basis<N>(k, j); });

// Row pass of one row: E[j] = sat16((sum_k D[k] T[k][j] + 4) >> 3).
template <int W>
inline __m128i rowPass(__m128i d) {
  // 4 is half of the divisor 8, for rounding. With W = 4 hi keeps just this 4, which shifts to 0,
  // so the unused upper lanes are zero.
  __m128i lo = _mm_set1_epi32(4), hi = lo;
  rowTimesMatrix<W>(d, kBasisPairs<W>, lo, hi);
  return _mm_packs_epi32(_mm_srai_epi32(lo, 3), _mm_srai_epi32(hi, 3));
}

// Column pass on rows e[0..H-1] (8 lanes, columns), lanes lo (Hi = false)
// or hi: output rows as 32-bit lanes before packing.
template <int H, bool Hi>
inline void columnPass(const __m128i* e, __m128i* out) {
  auto m = [](__m128i x, __m128i y, int16_t a, int16_t b) { return Hi ? maddHi(x, y, a, b) : madd(x, y, a, b); };
  const __m128i one = _mm_set1_epi16(1);
  if constexpr (H == 4) {
    // These 16-bit adds wrap instead of saturating: 20000 + 20000 becomes -25536. The reference
    // repeats this with wrap16, so widening the sum on one side alone would make the two differ
    // for large input.
    const __m128i a = _mm_add_epi16(e[0], e[2]), b = _mm_sub_epi16(e[0], e[2]);
    // Pairing the sum with the constant 1 and the weight 64 puts the rounding term for the shift
    // by 7 into the same multiply-add, giving 17 a + 64. Every output built from t0 or t1 is
    // thereby rounded already.
    const __m128i t0 = m(a, one, 17, 64), t1 = m(b, one, 17, 64);
    const __m128i o0 = m(e[1], e[3], 22, 10), o1 = m(e[1], e[3], 10, -22);
    out[0] = _mm_srai_epi32(_mm_add_epi32(t0, o0), 7);
    out[1] = _mm_srai_epi32(_mm_add_epi32(t1, o1), 7);
    out[2] = _mm_srai_epi32(_mm_sub_epi32(t1, o1), 7);
    out[3] = _mm_srai_epi32(_mm_sub_epi32(t0, o0), 7);
  } else {
    const __m128i a = _mm_add_epi16(e[0], e[4]), b = _mm_sub_epi16(e[0], e[4]);
    const __m128i t0 = m(a, one, 12, 64), t1 = m(b, one, 12, 64);
    const __m128i u0 = m(e[2], e[6], 16, 6), u1 = m(e[2], e[6], 6, -16);
    // Even part of output rows 0 to 3, with the 64 included. Rows 4 to 7 reuse it in reverse
    // order, since even basis rows are symmetric.
    const __m128i p[4] = {_mm_add_epi32(t0, u0), _mm_add_epi32(t1, u1), _mm_sub_epi32(t1, u1),
                          _mm_sub_epi32(t0, u0)};
    // o[i] takes column i of the odd basis rows 1, 3, 5 and 7. The mirrored output row 7 - i needs
    // the same value with its sign turned.
    const __m128i o[4] = {_mm_add_epi32(m(e[1], e[3], 16, 15), m(e[5], e[7], 9, 4)),
                          _mm_add_epi32(m(e[1], e[3], 15, -4), m(e[5], e[7], -16, -9)),
                          _mm_add_epi32(m(e[1], e[3], 9, -16), m(e[5], e[7], 4, 15)),
                          _mm_add_epi32(m(e[1], e[3], 4, -9), m(e[5], e[7], 15, -16))};
    // The lower four rows round with 65 instead of 64: where p - o is 127, the result is 1 and not
    // 0. The upper rows must not get this extra 1.
    const __m128i one32 = _mm_set1_epi32(1);
    for (int i = 0; i < 4; ++i) {
      out[i] = _mm_srai_epi32(_mm_add_epi32(p[i], o[i]), 7);
      out[7 - i] = _mm_srai_epi32(_mm_add_epi32(_mm_sub_epi32(p[i], o[i]), one32), 7);
    }
  }
}

}  // namespace

template <int W, int H>
void inverseFull(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep) {
  // Every source row is read into e before anything is stored, so pSrc and pDst may be the same
  // block.
  __m128i e[H];
#pragma GCC unroll 8
  for (int r = 0; r < H; ++r) e[r] = rowPass<W>(loadRow<W>(bytesAt(pSrc, srcStep, r)));
  __m128i lo[H], hi[H];
  columnPass<H, false>(e, lo);
  // With W = 4 hi is neither filled nor read; the store below packs lo twice and writes just the
  // low four samples.
  if constexpr (W == 8) columnPass<H, true>(e, hi);
  for (int r = 0; r < H; ++r) {
    if constexpr (W == 8)
      storeRow<8>(bytesAt(pDst, dstStep, r), _mm_packs_epi32(lo[r], hi[r]));
    else
      storeRow<4>(bytesAt(pDst, dstStep, r), _mm_packs_epi32(lo[r], lo[r]));
  }
}

// Every sample the DC's: (kc ((kr D + 4) >> 3) + 64) >> 7 in 32 bits.
template <int W, int H>
[[gnu::always_inline]] inline void inverseDc(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep) {
  // Only the top left coefficient is read, before any store, so this works in place. For D = 354
  // in a 4x4 block x is 752 and every sample 100. The extra 1 of the 8-high column pass can be
  // left out: 12 x + 65 is odd, so it never lands on a multiple of 128, where the result would
  // change.
  const int32_t kr = W == 4 ? 17 : 12, kc = H == 4 ? 17 : 12;
  const int32_t x = (kr * load16(pSrc, srcStep, 0, 0) + 4) >> 3;
  const __m128i y = _mm_set1_epi16(int16_t((kc * x + 64) >> 7));
#pragma GCC unroll 8
  for (int r = 0; r < H; ++r) storeRow<W>(bytesAt(pDst, dstStep, r), y);
}

// Inverse W x H transform by region (the exported functions' work).
template <int W, int H>
[[gnu::always_inline]] inline void inverseTransform(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                                                   int32_t rw, int32_t rh) {
  // The region chooses how much is read. For 8x8, a 3x2 region takes the 4x4 corner and a 5x1
  // region the full path, which reads the whole block, including coefficients outside the region.
  const InvPath path = invPath<W, H>(rw, rh);
  if (path == InvPath::Dc) return inverseDc<W, H>(pSrc, srcStep, pDst, dstStep);
  if (path == InvPath::Full) return inverseFull<W, H>(pSrc, srcStep, pDst, dstStep);
  // Corner: only the corner is read; the rest is taken as zero.
  const int n = path == InvPath::Corner2 ? 2 : 4;
  // The zeroed copy keeps coefficients outside the corner from entering the sums, whatever the
  // source holds there. It also separates source from destination. Its rows are packed, hence the
  // step of W * 2 bytes.
  alignas(16) int16_t corner[H][W] = {};
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) corner[r][c] = load16(pSrc, srcStep, r, c);
  inverseFull<W, H>(&corner[0][0], W * 2, pDst, dstStep);
}

namespace ref {

// Scalar form of the full transform. The row pass is a plain matrix product; the column pass keeps
// the even and odd split, because the 16-bit wrap and the uneven rounding of the lower rows are
// part of the result.
template <int W, int H>
void inverseFull(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep) {
  int16_t e[H][W];
  for (int r = 0; r < H; ++r)
    for (int j = 0; j < W; ++j) {
      int32_t s = 0;
      for (int k = 0; k < W; ++k) s += load16(pSrc, srcStep, r, k) * basis<W>(k, j);
      e[r][j] = sat16((s + 4) >> 3);
    }
  for (int j = 0; j < W; ++j) {
    int32_t out[H];
    if constexpr (H == 4) {
      // wrap16 stands for the 16-bit lane adds of the vector column pass.
      const int32_t a = wrap16(e[0][j] + e[2][j]), b = wrap16(e[0][j] - e[2][j]);
      const int32_t t0 = 17 * a + 64, t1 = 17 * b + 64;
      const int32_t o0 = 22 * e[1][j] + 10 * e[3][j], o1 = 10 * e[1][j] - 22 * e[3][j];
      out[0] = (t0 + o0) >> 7, out[1] = (t1 + o1) >> 7, out[2] = (t1 - o1) >> 7, out[3] = (t0 - o0) >> 7;
    } else {
      const int32_t a = wrap16(e[0][j] + e[4][j]), b = wrap16(e[0][j] - e[4][j]);
      const int32_t t0 = 12 * a + 64, t1 = 12 * b + 64;
      const int32_t u0 = 16 * e[2][j] + 6 * e[6][j], u1 = 6 * e[2][j] - 16 * e[6][j];
      const int32_t p[4] = {t0 + u0, t1 + u1, t1 - u1, t0 - u0};
      int32_t o[4] = {};
      // Only odd k are summed; the even coefficients are already in p.
      for (int i = 0; i < 4; ++i)
        for (int k = 1; k < 8; k += 2) o[i] += basis<8>(k, i) * e[k][j];
      for (int i = 0; i < 4; ++i) {
        out[i] = (p[i] + o[i]) >> 7;
        out[7 - i] = (p[i] - o[i] + 1) >> 7;
      }
    }
    for (int i = 0; i < H; ++i) store16(pDst, dstStep, i, j, sat16(out[i]));
  }
}

}  // namespace ref

// Instantiates the full transform for use from other units. The region selection is not included;
// it is reached through the functions below.
#define ZORVC_INV_SIZE(W, H)                                                                   \
  template void inverseFull<W, H>(const int16_t*, int32_t, int16_t*, int32_t);                 \
  template void ref::inverseFull<W, H>(const int16_t*, int32_t, int16_t*, int32_t);
ZORVC_INV_SIZE(4, 4)
ZORVC_INV_SIZE(4, 8)
ZORVC_INV_SIZE(8, 4)
ZORVC_INV_SIZE(8, 8)

// The 8-wide sizes have named kernels.
void ownzoriTransform8x4Inv_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                                        int32_t rw, int32_t rh) {
  inverseTransform<8, 4>(pSrc, srcStep, pDst, dstStep, rw, rh);
}
// Picks the path from rw and rh itself, including the DC one, so it can be called directly without
// the wrapper's test. It does not check pointers.
void ownzoriTransform8x8Inv_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                                        int32_t rw, int32_t rh) {
  inverseTransform<8, 8>(pSrc, srcStep, pDst, dstStep, rw, rh);
}

namespace {
// Region values are not range-checked. A width and height of 0 or less count as DC only, so even
// an empty region reads the first coefficient and writes the whole block. Anything larger than the
// corner limits ends in the full path.
template <int W, int H>
[[gnu::always_inline]] inline ZorStatus inverse(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                                                NonzeroRegionSize region) {
  if (pSrc == nullptr || pDst == nullptr) return StatusNullPointer;
  // The DC-only path, the most frequent one, without a call.
  if (invPath<W, H>(region.width, region.height) == InvPath::Dc) {
    inverseDc<W, H>(pSrc, srcStep, pDst, dstStep);
    return StatusOk;
  }
  if constexpr (W == 8 && H == 4)
    ownzoriTransform8x4Inv_VC1_16s_C1R(pSrc, srcStep, pDst, dstStep, region.width, region.height);
  else if constexpr (W == 8 && H == 8)
    ownzoriTransform8x8Inv_VC1_16s_C1R(pSrc, srcStep, pDst, dstStep, region.width, region.height);
  else
    inverseTransform<W, H>(pSrc, srcStep, pDst, dstStep, region.width, region.height);
  return StatusOk;
}
}  // namespace

}  // namespace zorvc::vc1

using zorvc::vc1::inverse;

// Source and destination are the same block with the same step; each path finishes reading before
// its first store.
ZorStatus zoriTransform4x4Inv_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, NonzeroRegionSize region) {
  return inverse<4, 4>(pSrcDst, step, pSrcDst, step, region);
}
ZorStatus zoriTransform4x4Inv_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                                          NonzeroRegionSize region) {
  return inverse<4, 4>(pSrc, srcStep, pDst, dstStep, region);
}
ZorStatus zoriTransform4x8Inv_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, NonzeroRegionSize region) {
  return inverse<4, 8>(pSrcDst, step, pSrcDst, step, region);
}
ZorStatus zoriTransform4x8Inv_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                                          NonzeroRegionSize region) {
  return inverse<4, 8>(pSrc, srcStep, pDst, dstStep, region);
}
ZorStatus zoriTransform8x4Inv_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, NonzeroRegionSize region) {
  return inverse<8, 4>(pSrcDst, step, pSrcDst, step, region);
}
ZorStatus zoriTransform8x4Inv_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                                          NonzeroRegionSize region) {
  return inverse<8, 4>(pSrc, srcStep, pDst, dstStep, region);
}
ZorStatus zoriTransform8x8Inv_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, NonzeroRegionSize region) {
  return inverse<8, 8>(pSrcDst, step, pSrcDst, step, region);
}
ZorStatus zoriTransform8x8Inv_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                                          NonzeroRegionSize region) {
  return inverse<8, 8>(pSrc, srcStep, pDst, dstStep, region);
}
