/*
 * Computes smoothing thresholds for a 16x16 luma area and its two 8x8 chroma blocks, and smooths
 * single 8x8 blocks so that ripple in flat parts is reduced while edges stay. The threshold kernel
 * writes six values, four for luma and then Cb and Cr; the smoothing kernel takes one threshold
 * per call, and no state is kept between calls. Each vector kernel has a plain counterpart in ref
 * that follows the same rules. The exported functions check their arguments and then run the
 * vector kernels.
 */
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "core/checks.h"
#include "legacy/postproc/postproc.h"
#include "zorvc/legacy_h263.h"
#include "zorvc/mc.h"

namespace zorvc::postproc {

namespace {

inline const uint8_t* rowAt(const uint8_t* p, int32_t step, int32_t y) { return p + intptr_t(step) * y; }
inline uint8_t* rowAt(uint8_t* p, int32_t step, int32_t y) { return p + intptr_t(step) * y; }
inline __m128i loadl(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// Luma thresholds rearranged by the largest luma range.
void rearrangeLuma(int32_t thr[6], const int32_t range[4]) {
  // The largest range picks one of three cases; from 16 to 63 nothing changes. Ranges 70, 20, 40,
  // 10 give R = 70, so blocks 1 and 3 take the threshold of block 0 while block 2 keeps its own.
  const int32_t R = *std::max_element(range, range + 4);
  if (R < 16) {
    // With threshold 0 every sample counts as upper side, so the smoothing kernel filters the
    // whole block.
    std::fill(thr, thr + 4, 0);
  } else if (R >= 64) {
    // On a tie the first block wins. Its own range is at least 64, so the loop below cannot
    // overwrite it.
    const int32_t k = int32_t(std::find(range, range + 4, R) - range);
    const int32_t t = thr[k];
    for (int b = 0; b < 4; ++b)
      if (range[b] < 32) thr[b] = t;
  }
}

// Minimum (Min) or maximum of each 8-byte half, in bytes 0 and 8.
template <bool Min>
inline __m128i reduceHalves(__m128i v) {
  auto op = [](__m128i a, __m128i b) { return Min ? _mm_min_epu8(a, b) : _mm_max_epu8(a, b); };
  // The shifts bring in zeros, which spoil the upper bytes of a minimum, but byte 0 of each half
  // meets only real samples, from 4, 2 and then 1 byte away.
  v = op(v, _mm_srli_epi64(v, 32));
  v = op(v, _mm_srli_epi64(v, 16));
  return op(v, _mm_srli_epi64(v, 8));
}

}  // namespace

void ownzoriDeringingThreshold_MPEG4(const uint8_t* pSrcY, int32_t stepY, const uint8_t* pSrcCb, int32_t stepCb,
                                     const uint8_t* pSrcCr, int32_t stepCr, int32_t* pThresholds) {
  // Four 16-byte groups: luma top, luma bottom (left|right), chroma (Cb|Cr).
  __m128i mn[3], mx[3];
  for (int g = 0; g < 2; ++g) {
    mn[g] = _mm_set1_epi8(-1), mx[g] = _mm_setzero_si128();
    for (int y = 0; y < 8; ++y) {
      const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowAt(pSrcY, stepY, 8 * g + y)));
      mn[g] = _mm_min_epu8(mn[g], r), mx[g] = _mm_max_epu8(mx[g], r);
    }
  }
  mn[2] = _mm_set1_epi8(-1), mx[2] = _mm_setzero_si128();
  for (int y = 0; y < 8; ++y) {
    const __m128i r = _mm_unpacklo_epi64(loadl(rowAt(pSrcCb, stepCb, y)), loadl(rowAt(pSrcCr, stepCr, y)));
    mn[2] = _mm_min_epu8(mn[2], r), mx[2] = _mm_max_epu8(mx[2], r);
  }
  int32_t thr[6], range[4];
  for (int g = 0; g < 3; ++g) {
    const __m128i a = reduceHalves<true>(mn[g]), b = reduceHalves<false>(mx[g]);
    for (int h = 0; h < 2; ++h) {
      // The extract index must be a compile-time constant, so both halves are read and h selects
      // one by multiplication.
      const int32_t lo = _mm_extract_epi8(a, 0) * (1 - h) + _mm_extract_epi8(a, 8) * h;
      const int32_t hi = _mm_extract_epi8(b, 0) * (1 - h) + _mm_extract_epi8(b, 8) * h;
      // Midpoint rounded half up: lo 101 and hi 200 give 151.
      thr[2 * g + h] = (hi + lo + 1) >> 1;
      if (g < 2) range[2 * g + h] = hi - lo;
    }
  }
  rearrangeLuma(thr, range);
  std::copy(thr, thr + 6, pThresholds);
}

void ownzoriDeringingSmooth8x8_MPEG4(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t QP,
                                     int32_t threshold) {
  // The 10x10 area, one row of 16 bytes per row (only 10 read from the source).
  alignas(16) uint8_t area[10][16] = {};
  // Copies rows and columns -1 to 8, so the source needs one readable sample on every side of the
  // block.
  for (int r = 0; r < 10; ++r) std::memcpy(area[r], rowAt(pSrc, srcStep, r - 1) - 1, 10);
  // A sample at or above the threshold is tested as greater than threshold - 1. The clamp keeps
  // the value within 16 bits and changes no decision, since 0 already admits every sample and 256
  // none.
  const __m128i tm1 = _mm_set1_epi16(int16_t(std::clamp(threshold, 0, 256) - 1));
  __m128i h[10], b[10], centre[10];
  for (int r = 0; r < 10; ++r) {
    const __m128i l = _mm_cvtepu8_epi16(loadl(area[r])), c = _mm_cvtepu8_epi16(loadl(area[r] + 1)),
                  rr = _mm_cvtepu8_epi16(loadl(area[r] + 2));
    centre[r] = c;
    h[r] = _mm_add_epi16(_mm_add_epi16(l, rr), _mm_add_epi16(c, c));
    // A true compare is -1, so b holds minus the number of upper samples among three neighbours.
    b[r] = _mm_add_epi16(_mm_add_epi16(_mm_cmpgt_epi16(l, tm1), _mm_cmpgt_epi16(c, tm1)), _mm_cmpgt_epi16(rr, tm1));
  }
  const __m128i lim = _mm_set1_epi16(int16_t(QP >> 1)), eight = _mm_set1_epi16(8), nine = _mm_set1_epi16(-9);
  alignas(16) uint8_t out[8][8];
  for (int i = 0; i < 8; ++i) {
    const int r = i + 1;
    const __m128i bs = _mm_add_epi16(_mm_add_epi16(b[r - 1], b[r]), b[r + 1]);
    // A sum of 0 means all nine samples lie below the threshold, -9 that all reach it. A mix marks
    // an edge, and the sample is kept.
    const __m128i ok = _mm_or_si128(_mm_cmpeq_epi16(bs, _mm_setzero_si128()), _mm_cmpeq_epi16(bs, nine));
    __m128i f = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(h[r - 1], h[r + 1]), _mm_add_epi16(_mm_add_epi16(h[r], h[r]), eight)), 4);
    // Limits the change to QP / 2 either way: with QP 5, a sample of 100 filtered to 106 becomes
    // 102.
    f = _mm_min_epi16(_mm_max_epi16(f, _mm_sub_epi16(centre[r], lim)), _mm_add_epi16(centre[r], lim));
    const __m128i v = _mm_blendv_epi8(centre[r], f, ok);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out[i]), _mm_packus_epi16(v, v));
  }
  // Written only now, so a destination over the source area is harmless.
  for (int i = 0; i < 8; ++i) std::memcpy(rowAt(pDst, dstStep, i), out[i], 8);
}

namespace ref {

void ownzoriDeringingThreshold_MPEG4(const uint8_t* pSrcY, int32_t stepY, const uint8_t* pSrcCb, int32_t stepCb,
                                     const uint8_t* pSrcCr, int32_t stepCr, int32_t* pThresholds) {
  const uint8_t* base[6] = {pSrcY, pSrcY + 8, rowAt(pSrcY, stepY, 8), rowAt(pSrcY, stepY, 8) + 8, pSrcCb, pSrcCr};
  const int32_t step[6] = {stepY, stepY, stepY, stepY, stepCb, stepCr};
  int32_t thr[6], range[4];
  for (int k = 0; k < 6; ++k) {
    int32_t lo = 255, hi = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) lo = std::min<int32_t>(lo, rowAt(base[k], step[k], y)[x]), hi = std::max<int32_t>(hi, rowAt(base[k], step[k], y)[x]);
    thr[k] = (hi + lo + 1) >> 1;
    if (k < 4) range[k] = hi - lo;
  }
  rearrangeLuma(thr, range);
  std::copy(thr, thr + 6, pThresholds);
}

void ownzoriDeringingSmooth8x8_MPEG4(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t QP,
                                     int32_t threshold) {
  auto x = [&](int i, int j) { return int32_t(rowAt(pSrc, srcStep, i)[j]); };
  auto bin = [&](int i, int j) { return x(i, j) >= threshold ? 1 : 0; };
  const int32_t w[3] = {1, 2, 1};
  uint8_t out[8][8];
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      int32_t ones = 0, s = 8;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) ones += bin(i + dy, j + dx), s += w[dy + 1] * w[dx + 1] * x(i + dy, j + dx);
      const int32_t f = std::clamp(s >> 4, x(i, j) - (QP >> 1), x(i, j) + (QP >> 1));
      out[i][j] = uint8_t(ones == 0 || ones == 9 ? f : x(i, j));
    }
  for (int i = 0; i < 8; ++i) std::memcpy(rowAt(pDst, dstStep, i), out[i], 8);
}

}  // namespace ref

}  // namespace zorvc::postproc

using namespace zorvc;
using namespace zorvc::postproc;

ZorStatus zoriFilterDeringingThreshold_MPEG4_8u_P3R(const uint8_t* pSrcY, int32_t stepY, const uint8_t* pSrcCb,
                                                    int32_t stepCb, const uint8_t* pSrcCr, int32_t stepCr,
                                                    int32_t* pThresholds) {
  ZORVC_TRY(checkNotNull(pSrcY, pSrcCb, pSrcCr, pThresholds));
  ownzoriDeringingThreshold_MPEG4(pSrcY, stepY, pSrcCb, stepCb, pSrcCr, stepCr, pThresholds);
  return StatusOk;
}

ZorStatus zoriFilterDeringingSmooth8x8_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                    int32_t dstStep, int32_t QP, int32_t threshold) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  if (QP < 1 || QP > 31) return StatusBadQuantiser;
  // The limit QP >> 1 would be 0 here, so filtering would return the source unchanged. The copy's
  // status can be dropped because it reports only null pointers, already checked above.
  if (QP == 1) {
    zoriCopy8x8_8u_C1R(pSrc, srcStep, pDst, dstStep);
    return StatusOk;
  }
  ownzoriDeringingSmooth8x8_MPEG4(pSrc, srcStep, pDst, dstStep, QP, threshold);
  return StatusOk;
}
