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

void ownzoriSmoothMasked3x3_8u_C1R(const uint8_t* pSrcRoi, const uint8_t* pMask, uint8_t* pDstRoi, int32_t w,
                                   int32_t h, int32_t srcStep, int32_t dstStep, int32_t flags) {
  const int32_t ms = w + 3;
  auto src = [&](int32_t y) { return pSrcRoi + ptrdiff_t(y) * srcStep; };
  auto dst = [&](int32_t y) { return pDstRoi + ptrdiff_t(y) * dstStep; };
  if (flags & kFrameTop) ownCopyBytes(src(0), dst(0), w);
  if (flags & kFrameLeft) ownzoriCopy_8u_C1R(src(0), srcStep, dst(0), dstStep, 1, h);
  if (flags & kFrameRight) ownzoriCopy_8u_C1R(src(0) + w - 1, srcStep, dst(0) + w - 1, dstStep, 1, h);
  if (flags & kFrameBottom) ownCopyBytes(src(h - 1), dst(h - 1), w);
  const int32_t y0 = (flags & kFrameTop) ? 1 : 0, y1 = (flags & kFrameBottom) ? h - 2 : h - 1;
  const int32_t x0 = (flags & kFrameLeft) ? 1 : 0, x1 = (flags & kFrameRight) ? w - 2 : w - 1;
  const int32_t di = (flags & kFrameTop) ? 0 : 1, dj = (flags & kFrameLeft) ? 0 : 1;
  for (int32_t y = y0; y <= y1; ++y) {
    const uint8_t* m = pMask + ptrdiff_t(y + di) * ms + dj;
    const uint8_t* s = src(y);
    uint8_t* d = dst(y);
    int32_t x = x0;
    while (x <= x1) {
      // Runs of edge pixels are copied as they stand.
      if (x + 16 <= x1 + 1 &&
          _mm_movemask_epi8(_mm_cmpeq_epi8(vp::load16(m + x), _mm_set1_epi8(char(0xFF)))) == 0xFFFF) {
        vp::store16(d + x, vp::load16(s + x));
        x += 16;
        continue;
      }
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
      ++x;
    }
  }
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
