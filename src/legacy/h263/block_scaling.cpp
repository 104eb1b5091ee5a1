/*
 * Halves a 16x16 block of 16-bit values, doubles an 8x8 one, and averages a backward prediction
 * into 8-bit samples already in the destination. The exported calls check their arguments and run
 * the SSE kernels; namespace ref holds scalar counterparts with the same rounding. The averaging
 * kernels are templates on the half-sample position, reached through a four-entry table indexed by
 * acc.
 */
#include "legacy/h263/block_scaling.h"

#include <immintrin.h>

#include <type_traits>

#include "core/arith.h"
#include "core/checks.h"
#include "zorvc/legacy_h263.h"

namespace zorvc::h263 {

namespace {

// Steps are in bytes even for 16-bit samples, so the pointer goes through a byte type that keeps
// its constness. The product is formed in pointer width.
template <class T>
inline T* rowAt(T* p, int32_t stepBytes, int32_t y) {
  using B = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
  return reinterpret_cast<T*>(reinterpret_cast<B*>(p) + intptr_t(stepBytes) * y);
}
inline __m128i loadu(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void storeu(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// Truncating division of 32-bit lanes by 16.
inline __m128i div16Trunc(__m128i v) {
  // An arithmetic shift alone rounds down, so negative lanes get 15 added first: -1 becomes 14 >>
  // 4 = 0, and -17 becomes -2 >> 4 = -1, as the C++ / operator gives.
  return _mm_srai_epi32(_mm_add_epi32(v, _mm_and_si128(_mm_srai_epi32(v, 31), _mm_set1_epi32(15))), 4);
}
inline __m128i times3(__m128i v) { return _mm_add_epi32(v, _mm_add_epi32(v, v)); }

}  // namespace

// Each output is the sum of a 2x2 group plus 2, shifted right by 2: 1, 2, 3, 4 give 12 >> 2 = 3.
// Sums stay in 16-bit lanes and wrap on overflow.
void ownzoriDownsampleFour16x16_16s(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep) {
  const __m128i two = _mm_set1_epi16(2);
  for (int y = 0; y < 8; ++y) {
    const int16_t* r0 = rowAt(pSrc, srcStep, 2 * y);
    const int16_t* r1 = rowAt(pSrc, srcStep, 2 * y + 1);
    const __m128i lo = _mm_add_epi16(loadu(r0), loadu(r1));
    const __m128i hi = _mm_add_epi16(loadu(r0 + 8), loadu(r1 + 8));
    // The horizontal add puts the four pair sums of lo below those of hi, which is already output
    // order.
    storeu(rowAt(pDst, dstStep, y), _mm_srai_epi16(_mm_add_epi16(_mm_hadd_epi16(lo, hi), two), 2));
  }
}

// Vertical pass into 32-bit sums 3 P(near) + P(far) (4 P at the top and
// bottom), then the same horizontally; corners are copied afterwards.
void ownzoriUpsampleFour8x8_16s(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep) {
  // All rows are widened up front: the weights add up to 16, so sums can exceed 16 bits.
  __m128i lo[8], hi[8];
  for (int y = 0; y < 8; ++y) {
    const __m128i r = loadu(rowAt(pSrc, srcStep, y));
    lo[y] = _mm_cvtepi16_epi32(r);
    hi[y] = _mm_cvtepi16_epi32(_mm_srli_si128(r, 8));
  }
  const __m128i eight = _mm_set1_epi32(8);
  for (int r = 0; r < 16; ++r) {
    // Output row r lies nearest source row r / 2; the farther one is below for odd r and above for
    // even r. Row 4 uses 2 and 1, row 5 uses 2 and 3. At the top and bottom f is clamped to n,
    // which yields the 4 P weight.
    const int n = r >> 1, f = (r & 1) ? (n < 7 ? n + 1 : 7) : (n > 0 ? n - 1 : 0);
    const __m128i vLo = _mm_add_epi32(times3(lo[n]), lo[f]), vHi = _mm_add_epi32(times3(hi[n]), hi[f]);
    // Shifts the columns by one lane to get each left neighbour, repeating column 0 at the edge;
    // nextHi repeats column 7 the same way.
    const __m128i prevLo = _mm_alignr_epi8(vLo, _mm_shuffle_epi32(vLo, 0x00), 12);
    const __m128i prevHi = _mm_alignr_epi8(vHi, vLo, 12);
    const __m128i nextLo = _mm_alignr_epi8(vHi, vLo, 4);
    const __m128i nextHi = _mm_alignr_epi8(_mm_shuffle_epi32(vHi, 0xFF), vHi, 4);
    const __m128i evLo = _mm_add_epi32(times3(vLo), prevLo), odLo = _mm_add_epi32(times3(vLo), nextLo);
    const __m128i evHi = _mm_add_epi32(times3(vHi), prevHi), odHi = _mm_add_epi32(times3(vHi), nextHi);
    auto fin = [&](__m128i v) { return div16Trunc(_mm_add_epi32(v, eight)); };
    int16_t* d = rowAt(pDst, dstStep, r);
    // Even outputs lean on the left neighbour and odd ones on the right, so interleaving the two
    // sets restores column order.
    storeu(d, _mm_packs_epi32(fin(_mm_unpacklo_epi32(evLo, odLo)), fin(_mm_unpackhi_epi32(evLo, odLo))));
    storeu(d + 8, _mm_packs_epi32(fin(_mm_unpacklo_epi32(evHi, odHi)), fin(_mm_unpackhi_epi32(evHi, odHi))));
  }
  // The general formula would give (16 P + 8) / 16 at a corner, which turns P = -1 into 0, hence
  // the copy. pSrc is read again here after the output is written, so the two blocks must not
  // overlap.
  rowAt(pDst, dstStep, 0)[0] = pSrc[0];
  rowAt(pDst, dstStep, 0)[15] = pSrc[7];
  rowAt(pDst, dstStep, 15)[0] = rowAt(pSrc, srcStep, 7)[0];
  rowAt(pDst, dstStep, 15)[15] = rowAt(pSrc, srcStep, 7)[7];
}

namespace {

// Backward prediction of one sample at position x of rows r0 (and r1 below).
template <int Acc>
inline int32_t backPred(const uint8_t* r0, const uint8_t* r1, int32_t x) {
  // Acc 1 and 3 also read the sample to the right, and Acc 2 and 3 the row below, so the source
  // must extend one column or row past the block in those cases.
  if constexpr (Acc == 0) return r0[x];
  if constexpr (Acc == 1) return (r0[x] + r0[x + 1] + 1) >> 1;
  if constexpr (Acc == 2) return (r0[x] + r1[x] + 1) >> 1;
  return (r0[x] + r0[x + 1] + r1[x] + r1[x + 1] + 2) >> 2;
}

template <int N>
inline __m128i loadN(const uint8_t* p) {
  if constexpr (N == 8) return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  int32_t v;
  // Copies exactly four bytes, so a narrow run does not read a full eight.
  __builtin_memcpy(&v, p, 4);
  return _mm_cvtepu8_epi16(_mm_cvtsi32_si128(v));
}
template <int N>
inline void storeN(uint8_t* p, __m128i v) {
  const __m128i b = _mm_packus_epi16(v, v);
  if constexpr (N == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), b);
  } else {
    const int32_t w = _mm_cvtsi128_si32(b);
    __builtin_memcpy(p, &w, 4);
  }
}

// N samples (8 or 4) in 16-bit lanes.
template <int Acc, int N>
inline void addBackRun(const uint8_t* r0, const uint8_t* r1, uint8_t* d, int32_t x) {
  const __m128i one = _mm_set1_epi16(1);
  __m128i b = loadN<N>(r0 + x);
  if constexpr (Acc == 1) b = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(b, loadN<N>(r0 + x + 1)), one), 1);
  if constexpr (Acc == 2) b = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(b, loadN<N>(r1 + x)), one), 1);
  if constexpr (Acc == 3) {
    const __m128i s = _mm_add_epi16(_mm_add_epi16(b, loadN<N>(r0 + x + 1)), _mm_add_epi16(loadN<N>(r1 + x), loadN<N>(r1 + x + 1)));
    b = _mm_srli_epi16(_mm_add_epi16(s, _mm_set1_epi16(2)), 2);
  }
  // This last average rounds down, unlike the half-sample averages above: 10 and 13 give 11. That
  // is why it is an add and a shift rather than the rounding-up byte average instruction.
  storeN<N>(d + x, _mm_srli_epi16(_mm_add_epi16(loadN<N>(d + x), b), 1));
}

template <int Acc>
void addBackPred(const uint8_t* pSrc, int32_t srcStep, int32_t width, int32_t height, uint8_t* pDst, int32_t dstStep) {
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* r0 = rowAt(pSrc, srcStep, y);
    const uint8_t* r1 = rowAt(pSrc, srcStep, y + 1);
    uint8_t* d = rowAt(pDst, dstStep, y);
    int32_t x = 0;
    // Width is used up in runs of 8, then at most one run of 4, then single samples: 15 splits
    // into 8, 4 and 3. No destination byte beyond width is touched.
    for (; x <= width - 8; x += 8) addBackRun<Acc, 8>(r0, r1, d, x);
    if (x <= width - 4) {
      addBackRun<Acc, 4>(r0, r1, d, x);
      x += 4;
    }
    for (; x < width; ++x) d[x] = uint8_t((d[x] + backPred<Acc>(r0, r1, x)) >> 1);
  }
}

}  // namespace

// The index is the Acc value, so the order of entries must follow the cases in backPred.
const AddBackPredKernel kAddBackPredPB[4] = {&addBackPred<0>, &addBackPred<1>, &addBackPred<2>, &addBackPred<3>};

namespace ref {

void ownzoriDownsampleFour16x16_16s(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int16_t* r0 = rowAt(pSrc, srcStep, 2 * y);
      const int16_t* r1 = rowAt(pSrc, srcStep, 2 * y + 1);
      // Wraps the sum to 16 bits before the shift, to agree with the SSE lanes on overflow.
      const int16_t s = wrap16(r0[2 * x] + r0[2 * x + 1] + r1[2 * x] + r1[2 * x + 1] + 2);
      rowAt(pDst, dstStep, y)[x] = int16_t(s >> 2);
    }
}

void ownzoriUpsampleFour8x8_16s(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep) {
  auto P = [&](int y, int x) { return int32_t(rowAt(pSrc, srcStep, y)[x]); };
  // Nearer and farther source index of output position o (1..14).
  auto near = [](int o) { return (o & 1) ? (o - 1) / 2 : o / 2; };
  // Valid for inner positions only: at 0 it would give -1 and at 15 it would give 8, so the edge
  // branches below avoid calling it there.
  auto far = [](int o) { return (o & 1) ? (o - 1) / 2 + 1 : o / 2 - 1; };
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) {
      const bool edgeR = r == 0 || r == 15, edgeC = c == 0 || c == 15;
      const int sr = r == 0 ? 0 : 7, sc = c == 0 ? 0 : 7;
      int32_t v;
      // Along an edge only one direction is interpolated. The SSE kernel's (4 (3 a + b) + 8) / 16
      // truncates to the same value as (3 a + b + 2) / 4 here.
      if (edgeR && edgeC) v = P(sr, sc);
      else if (edgeR) v = (3 * P(sr, near(c)) + P(sr, far(c)) + 2) / 4;
      else if (edgeC) v = (3 * P(near(r), sc) + P(far(r), sc) + 2) / 4;
      else v = (9 * P(near(r), near(c)) + 3 * P(near(r), far(c)) + 3 * P(far(r), near(c)) + P(far(r), far(c)) + 8) / 16;
      rowAt(pDst, dstStep, r)[c] = sat16(v);
    }
}

namespace {
template <int Acc>
void addBackPred(const uint8_t* pSrc, int32_t srcStep, int32_t width, int32_t height, uint8_t* pDst, int32_t dstStep) {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* d = rowAt(pDst, dstStep, y) + x;
      *d = uint8_t((*d + backPred<Acc>(rowAt(pSrc, srcStep, y), rowAt(pSrc, srcStep, y + 1), x)) >> 1);
    }
}
}  // namespace

const AddBackPredKernel kAddBackPredPB[4] = {&addBackPred<0>, &addBackPred<1>, &addBackPred<2>, &addBackPred<3>};

}  // namespace ref

}  // namespace zorvc::h263

using namespace zorvc;
using namespace zorvc::h263;

ZorStatus zoriDownsampleFour16x16_H263_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  ownzoriDownsampleFour16x16_16s(pSrc, srcStep, pDst, dstStep);
  return StatusOk;
}
// Only the pointers are checked; the caller must provide 8x8 readable values and room for 16x16
// results at the given byte steps.
ZorStatus zoriUpsampleFour8x8_H263_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  ownzoriUpsampleFour8x8_16s(pSrc, srcStep, pDst, dstStep);
  return StatusOk;
}
ZorStatus zoriAddBackPredPB_H263_8u_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t width, int32_t height,
                                        uint8_t* pDst, int32_t dstStep, int32_t acc) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  if (width < 1 || height < 1) return StatusBadSize;
  // An unknown position predicts nothing; say so rather than report success.
  if (acc < 0 || acc > 3) return StatusUnknownModeWarning;
  // acc has been limited to 0..3 by now, which keeps the table lookup in bounds.
  kAddBackPredPB[acc](pSrc, srcStep, width, height, pDst, dstStep);
  return StatusOk;
}
