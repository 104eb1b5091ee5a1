/*
 * Smooths an 8x8 block with a separable 1-2-1 filter, as a plain reference version and an SSE
 * version that the exported call uses. Both first build horizontal sums at four times sample scale
 * for all eight rows, then combine rows and round once. Since the whole source is read before the
 * first write, source and destination may be the same block.
 */
#include "legacy/h261/filter_h261.h"

#include <immintrin.h>

#include <cstddef>

#include "core/checks.h"
#include "zorvc/legacy_h263coef.h"

namespace zorvc::h261 {

namespace ref {

void filter8x8(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
  int32_t h[8][8];
  for (int r = 0; r < 8; ++r) {
    const uint8_t* s = pSrc + std::ptrdiff_t(r) * srcStep;
    // Edge columns are scaled by 4 to match the weight of 1 + 2 + 1, so the vertical pass can
    // treat all columns alike.
    h[r][0] = 4 * s[0];
    h[r][7] = 4 * s[7];
    for (int c = 1; c < 7; ++c) h[r][c] = s[c - 1] + 2 * s[c] + s[c + 1];
  }
  for (int r = 0; r < 8; ++r) {
    uint8_t* d = pDst + std::ptrdiff_t(r) * dstStep;
    for (int c = 0; c < 8; ++c)
      d[c] = uint8_t(r == 0 || r == 7 ? (h[r][c] + 2) >> 2 : (h[r - 1][c] + 2 * h[r][c] + h[r + 1][c] + 8) >> 4);
  }
}

}  // namespace ref

// The corners need no special case: an edge row's (4 s + 2) >> 2 is s.
void ownzoriFilter8x8_H261_8u(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
  const __m128i zero = _mm_setzero_si128();
  __m128i h[8];
  for (int r = 0; r < 8; ++r) {
    const __m128i x = _mm_unpacklo_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pSrc + std::ptrdiff_t(r) * srcStep)), zero);
    // The byte shifts move whole 16-bit lanes, lining up the left and right neighbours. Zeros
    // enter at the ends, so lanes 0 and 7 are wrong here until the blend replaces them with 4 x.
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_slli_si128(x, 2), _mm_srli_si128(x, 2)), _mm_add_epi16(x, x));
    h[r] = _mm_blend_epi16(sum, _mm_slli_epi16(x, 2), 0x81);
  }
  const __m128i two = _mm_set1_epi16(2), eight = _mm_set1_epi16(8);
  auto store = [&](int r, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pDst + std::ptrdiff_t(r) * dstStep), _mm_packus_epi16(v, v));
  };
  store(0, _mm_srli_epi16(_mm_add_epi16(h[0], two), 2));
  for (int r = 1; r < 7; ++r) {
    // The largest sum is 16 * 255 + 8 = 4088, well within a 16-bit lane.
    const __m128i v = _mm_add_epi16(_mm_add_epi16(h[r - 1], h[r + 1]), _mm_add_epi16(_mm_add_epi16(h[r], h[r]), eight));
    store(r, _mm_srli_epi16(v, 4));
  }
  store(7, _mm_srli_epi16(_mm_add_epi16(h[7], two), 2));
}

}  // namespace zorvc::h261

using namespace zorvc;

ZORVC_API ZorStatus zoriFilter8x8_H261_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  h261::ownzoriFilter8x8_H261_8u(pSrc, srcStep, pDst, dstStep);
  return StatusOk;
}
