// Edge-preserving smoothing: box low-pass, Roberts edge mask, masked mean.
#include "videoproc/smooth.h"

#include <immintrin.h>

#include <cstddef>

#include "core/checks.h"
#include "core/memory.h"
#include "videoproc/fill.h"
#include "videoproc/lowpass.h"
#include "videoproc/vp_simd.h"
#include "zorvc/videoproc.h"

namespace zorvc {

namespace {
// 65536 / n rounded, except n = 1 (65535); entry 0 is never used.
constexpr uint16_t kReciprocalTable9[10] = {1, 65535, 32768, 21845, 16384, 13107, 10923, 9362, 8192, 7282};
}  // namespace

namespace ref {
void ownzoriEdgeMaskRoberts_8u_C1R(const uint8_t* pLow, uint8_t* pMask, int32_t rows, int32_t cols, int32_t step,
                                   int32_t threshold) {
  for (int32_t i = 0; i < rows; ++i) {
    const uint8_t* a = pLow + ptrdiff_t(i) * step;
    const uint8_t* b = a + step;
    uint8_t* m = pMask + ptrdiff_t(i) * step;
    for (int32_t j = 0; j < cols; ++j)
      m[j] = (vp::absDiff(a[j], b[j + 1]) >= threshold || vp::absDiff(a[j + 1], b[j]) >= threshold) ? 255 : 0;
  }
}
}  // namespace ref

void ownzoriEdgeMaskRoberts_8u_C1R(const uint8_t* pLow, uint8_t* pMask, int32_t rows, int32_t cols, int32_t step,
                                   int32_t threshold) {
  // Differences lie in 0..255: thresholds outside 1..255 mark all or none.
  const int32_t t = threshold <= 0 ? 0 : (threshold > 255 ? 256 : threshold);
  const __m128i thr1 = _mm_set1_epi8(char(t - 1));
  for (int32_t i = 0; i < rows; ++i) {
    const uint8_t* a = pLow + ptrdiff_t(i) * step;
    const uint8_t* b = a + step;
    uint8_t* m = pMask + ptrdiff_t(i) * step;
    int32_t j = 0;
    if (t >= 1 && t <= 255) {
      for (; j + 16 <= cols; j += 16) {
        const __m128i d1 = vp::absDiff(vp::load16(a + j), vp::load16(b + j + 1));
        const __m128i d2 = vp::absDiff(vp::load16(a + j + 1), vp::load16(b + j));
        // d >= t  <=>  t - 1 < d
        vp::store16(m + j, _mm_or_si128(vp::lessU8(thr1, d1), vp::lessU8(thr1, d2)));
      }
    }
    ref::ownzoriEdgeMaskRoberts_8u_C1R(a + j, m + j, 1, cols - j, step, threshold);
  }
}

namespace ref {

void smoothMaskedColumns(const uint8_t* pSrcRoi, const uint8_t* pMask, uint8_t* pDstRoi, int32_t w, int32_t h,
                         int32_t srcStep, int32_t dstStep, int32_t flags, int32_t fromColumn) {
  const int32_t ms = w + 3;
  auto src = [&](int32_t y) { return pSrcRoi + ptrdiff_t(y) * srcStep; };
  auto dst = [&](int32_t y) { return pDstRoi + ptrdiff_t(y) * dstStep; };
  if (flags & kFrameTop) ownCopyBytes(src(0), dst(0), w);
  if (flags & kFrameLeft) ownzoriCopy_8u_C1R(src(0), srcStep, dst(0), dstStep, 1, h);
  if (flags & kFrameRight) ownzoriCopy_8u_C1R(src(0) + w - 1, srcStep, dst(0) + w - 1, dstStep, 1, h);
  if (flags & kFrameBottom) ownCopyBytes(src(h - 1), dst(h - 1), w);
  const int32_t y0 = (flags & kFrameTop) ? 1 : 0, y1 = (flags & kFrameBottom) ? h - 2 : h - 1;
  const int32_t x0 = fromColumn > ((flags & kFrameLeft) ? 1 : 0) ? fromColumn : ((flags & kFrameLeft) ? 1 : 0), x1 = (flags & kFrameRight) ? w - 2 : w - 1;
  const int32_t di = (flags & kFrameTop) ? 0 : 1, dj = (flags & kFrameLeft) ? 0 : 1;
  for (int32_t y = y0; y <= y1; ++y) {
    const uint8_t* m = pMask + ptrdiff_t(y + di) * ms + dj;
    const uint8_t* s = src(y);
    uint8_t* d = dst(y);
    for (int32_t x = x0; x <= x1; ++x) {
      if (m[x] == 255) {
        d[x] = s[x];
      } else {
        uint32_t n = 0, sum = 0;
        for (int32_t v = -1; v <= 1; ++v)
          for (int32_t u = -1; u <= 1; ++u)
            if (m[ptrdiff_t(v) * ms + x + u] == 0) ++n, sum += s[ptrdiff_t(v) * srcStep + x + u];
        const uint32_t q = (sum * kReciprocalTable9[n]) >> 16;
        d[x] = uint8_t(q > 255 ? 255 : q);
      }
    }
  }
}

void ownzoriSmoothMasked3x3_8u_C1R(const uint8_t* pSrcRoi, const uint8_t* pMask, uint8_t* pDstRoi, int32_t w,
                                   int32_t h, int32_t srcStep, int32_t dstStep, int32_t flags) {
  smoothMaskedColumns(pSrcRoi, pMask, pDstRoi, w, h, srcStep, dstStep, flags, 0);
}

}  // namespace ref

void ownzoriSmoothMasked3x3_8u_C1R(const uint8_t* pSrcRoi, const uint8_t* pMask, uint8_t* pDstRoi, int32_t w,
                                   int32_t h, int32_t srcStep, int32_t dstStep, int32_t flags) {
  // The frame copies and the pixels after the last group of eight come from
  // the plain form; it rewrites nothing the vector loop wrote differently.
  const int32_t ms = w + 3;
  const int32_t y0 = (flags & kFrameTop) ? 1 : 0, y1 = (flags & kFrameBottom) ? h - 2 : h - 1;
  const int32_t x0 = (flags & kFrameLeft) ? 1 : 0, x1 = (flags & kFrameRight) ? w - 2 : w - 1;
  const int32_t di = (flags & kFrameTop) ? 0 : 1, dj = (flags & kFrameLeft) ? 0 : 1;
  const int32_t groups = x1 >= x0 ? (x1 - x0 + 1) / 8 : 0;
  // Reciprocal entries split into low and high bytes for a byte shuffle.
  __m128i recLo = _mm_setzero_si128(), recHi = _mm_setzero_si128();
  {
    alignas(16) uint8_t lo[16] = {}, hi[16] = {};
    for (int k = 0; k < 10; ++k) lo[k] = uint8_t(kReciprocalTable9[k]), hi[k] = uint8_t(kReciprocalTable9[k] >> 8);
    recLo = _mm_load_si128(reinterpret_cast<const __m128i*>(lo));
    recHi = _mm_load_si128(reinterpret_cast<const __m128i*>(hi));
  }
  const __m128i z = _mm_setzero_si128(), one = _mm_set1_epi16(1), edge = _mm_set1_epi16(255);
  auto load8 = [&](const uint8_t* p) { return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), z); };
  for (int32_t y = y0; y <= y1 && groups > 0; ++y) {
    const uint8_t* m = pMask + ptrdiff_t(y + di) * ms + dj;
    const uint8_t* s = pSrcRoi + ptrdiff_t(y) * srcStep;
    uint8_t* d = pDstRoi + ptrdiff_t(y) * dstStep;
    for (int32_t g = 0; g < groups; ++g) {
      const int32_t x = x0 + 8 * g;
      const __m128i own = load8(m + x), src = load8(s + x);
      __m128i n = z, sum = z;
      for (int32_t v = -1; v <= 1; ++v)
        for (int32_t u = -1; u <= 1; ++u) {
          const __m128i free = _mm_cmpeq_epi16(load8(m + ptrdiff_t(v) * ms + x + u), z);
          n = _mm_add_epi16(n, _mm_and_si128(free, one));
          sum = _mm_add_epi16(sum, _mm_and_si128(free, load8(s + ptrdiff_t(v) * srcStep + x + u)));
        }
      const __m128i n8 = _mm_packus_epi16(n, z);
      const __m128i rec = _mm_unpacklo_epi8(_mm_shuffle_epi8(recLo, n8), _mm_shuffle_epi8(recHi, n8));
      const __m128i mean = _mm_mulhi_epu16(sum, rec);
      const __m128i out = _mm_blendv_epi8(mean, src, _mm_cmpeq_epi16(own, edge));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(out, z));
    }
  }
  // Frame copies and the remaining columns.
  const int32_t done = groups * 8;
  if (done == 0) return ref::ownzoriSmoothMasked3x3_8u_C1R(pSrcRoi, pMask, pDstRoi, w, h, srcStep, dstStep, flags);
  ref::smoothMaskedColumns(pSrcRoi, pMask, pDstRoi, w, h, srcStep, dstStep, flags, x0 + done);
}

}  // namespace zorvc

using namespace zorvc;

extern "C" ZORVC_API ZorStatus zoriFilterDenoiseSmooth_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                              int32_t dstStep, int32_t imgWidth, int32_t imgHeight,
                                                              int32_t roiX, int32_t roiY, int32_t roiWidth,
                                                              int32_t roiHeight, int32_t threshold,
                                                              uint8_t* pBuffer) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pBuffer));
  const int32_t W = imgWidth, H = imgHeight, x0 = roiX, y0 = roiY, w = roiWidth, h = roiHeight;
  if (H <= 0 || W <= 0) return StatusBadSize;
  if (h < 3) return StatusRegionTooSmall;
  // A region outside the image on the left or top, or empty, is refused too.
  if (x0 < 0 || w < 1 || int64_t(x0) + w > W) return StatusBadSize;
  if (y0 < 0 || int64_t(y0) + h > H) return StatusBadSize;

  const int32_t flags = (x0 == 0 ? kFrameLeft : 0) | (x0 + w == W ? kFrameRight : 0) | (y0 == 0 ? kFrameTop : 0) |
                        (y0 + h == H ? kFrameBottom : 0);
  const uint8_t* srcRoi = pSrc + ptrdiff_t(y0) * srcStep + x0;
  uint8_t* dstRoi = pDst + ptrdiff_t(y0) * dstStep + x0;
  const int32_t r0 = y0 > 0 ? y0 - 1 : 0, c0 = x0 > 0 ? x0 - 1 : 0;
  const int32_t r1 = y0 + h + 1 < H - 1 ? y0 + h + 1 : H - 1, c1 = x0 + w + 1 < W - 1 ? x0 + w + 1 : W - 1;
  const int32_t R = r1 - r0 + 1, C = c1 - c0 + 1, S = w + 3;
  uint8_t* M = pBuffer;
  uint8_t* L = pBuffer + ptrdiff_t(S) * (h + 3);

  // Low-pass of the cells whose eight neighbours lie in the image.
  const int32_t lr0 = r0 > 1 ? r0 : 1, lr1 = r1 < H - 2 ? r1 : H - 2;
  const int32_t lc0 = c0 > 1 ? c0 : 1, lc1 = c1 < W - 2 ? c1 : W - 2;
  const int32_t lw = lc1 - lc0 + 1, lh = lr1 - lr0 + 1;
  if (lw > 0 && lh > 0) {
    const ZorStatus st = ownzoriFilterLowpass_8u_C1R(pSrc + ptrdiff_t(lr0) * srcStep + lc0, srcStep,
                                                     L + ptrdiff_t(lr0 - r0) * S + (lc0 - c0), S, lw, lh, 33);
    if (st == StatusNoMemory || st == StatusBadStep) return st;
    // Replicate into the cells on the image's outer frame.
    uint8_t* lcol = L + (lc0 - c0);
    if (y0 <= 1) ownCopyBytes(lcol + S, lcol, lw);
    if (y0 + h >= H - 2) ownCopyBytes(lcol + ptrdiff_t(R - 2) * S, lcol + ptrdiff_t(R - 1) * S, lw);
    if (x0 <= 1) ownzoriCopy_8u_C1R(L + 1, S, L, S, 1, R);
    if (x0 + w >= W - 2) ownzoriCopy_8u_C1R(L + C - 2, S, L + C - 1, S, 1, R);
  }

  if (threshold != 0) {
    if (R > 1 && C > 1) ownzoriEdgeMaskRoberts_8u_C1R(L, M, R - 1, C - 1, S, threshold);
  } else {
    for (int32_t i = 0; i < R; ++i) ownFillBytes(255, M + ptrdiff_t(i) * S, C);
  }
  if (y0 + h >= H - 1) ownFillBytes(255, M + ptrdiff_t(R - 1) * S, C);
  if (x0 + w >= W - 1) ownzoriSet_8u_C1R(255, M + C - 1, S, 1, R);

  ownzoriSmoothMasked3x3_8u_C1R(srcRoi, M, dstRoi, w, h, srcStep, dstStep, flags);
  return StatusOk;
}
