/*
 * Mixes three predictions of a block, stored back to back, into the destination with weights that
 * depend on the position. The 16x16 and 8x8 forms take eight samples at a time through blend8 in
 * 16-bit SIMD lanes, and the form in ref computes the same sum sample by sample. All draw on
 * kObmcWeights8x8, which is stretched to twice its size for 16x16 blocks.
 */
#include <immintrin.h>

#include <cstddef>

#include "legacy/mpeg4/obmc_kernels.h"

namespace zorvc {


namespace {

struct Weights16 {
  int16_t w[3][16][16];
};
constexpr Weights16 spread(const ObmcWeights& s) {
  Weights16 r{};
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j) {
      // Halving the indices repeats each weight over 2x2 samples: row 5, column 9 takes entry
      // [2][4].
      r.w[0][i][j] = s.cur[i >> 1][j >> 1];
      r.w[1][i][j] = s.leftRight[i >> 1][j >> 1];
      r.w[2][i][j] = s.aboveBelow[i >> 1][j >> 1];
    }
  return r;
}

inline __m128i load8(const uint8_t* p) {
  return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
inline __m128i loadW(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Eight samples: (wc*p0 + wlr*p1 + wab*p2 + 4) >> 3.
inline __m128i blend8(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const int16_t* wc,
                      const int16_t* wlr, const int16_t* wab) {
  // The weights sum to 8, so the total is at most 8 * 255 + 4 = 2044 and fits a lane. Weights 4,
  // 2, 2 on samples 100, 60, 80 give 684 >> 3 = 85.
  __m128i s = _mm_mullo_epi16(load8(p0), loadW(wc));
  s = _mm_add_epi16(s, _mm_mullo_epi16(load8(p1), loadW(wlr)));
  s = _mm_add_epi16(s, _mm_mullo_epi16(load8(p2), loadW(wab)));
  return _mm_srli_epi16(_mm_add_epi16(s, _mm_set1_epi16(4)), 3);
}

}  // namespace

void ownzoriBlendOBMC16x16_MPEG4_8u(const uint8_t* pPred, uint8_t* pDst, int32_t dstStep) {
  static constexpr Weights16 w = spread(kObmcWeights8x8);
  for (int i = 0; i < 16; ++i) {
    const uint8_t* p0 = pPred + i * 16;
    const __m128i lo = blend8(p0, p0 + 256, p0 + 512, w.w[0][i], w.w[1][i], w.w[2][i]);
    // Offsets 264 and 520 are the same row of the second and third predictions, eight columns on.
    const __m128i hi = blend8(p0 + 8, p0 + 264, p0 + 520, w.w[0][i] + 8, w.w[1][i] + 8, w.w[2][i] + 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + ptrdiff_t(i) * dstStep), _mm_packus_epi16(lo, hi));
  }
}

void ownzoriBlendOBMC8x8_MPEG4_8u(const uint8_t* pPred, uint8_t* pDst, int32_t dstStep) {
  const ObmcWeights& w = kObmcWeights8x8;
  for (int i = 0; i < 8; ++i) {
    const uint8_t* p0 = pPred + i * 8;
    const __m128i v = blend8(p0, p0 + 64, p0 + 128, w.cur[i], w.leftRight[i], w.aboveBelow[i]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pDst + ptrdiff_t(i) * dstStep), _mm_packus_epi16(v, v));
  }
}

namespace ref {
void ownzoriBlendOBMC_MPEG4_8u(const uint8_t* pPred, uint8_t* pDst, int32_t dstStep, int32_t width) {
  // width must be 8 or 16; only 16 halves the weight indices.
  const int n = width, sh = n == 16 ? 1 : 0;
  const ObmcWeights& w = kObmcWeights8x8;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int k = i * n + j, a = i >> sh, b = j >> sh;
      pDst[ptrdiff_t(i) * dstStep + j] = uint8_t((w.cur[a][b] * pPred[k] + w.leftRight[a][b] * pPred[n * n + k] +
                                                  w.aboveBelow[a][b] * pPred[2 * n * n + k] + 4) >> 3);
    }
}
}  // namespace ref

}  // namespace zorvc
