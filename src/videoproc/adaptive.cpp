/*
 * Denoises a region of the current frame by averaging each pixel's window with pixels from the
 * previous and next frames, chosen by mode and by their closeness to the centre pixel. A state is
 * created first for fixed radii and region size; it holds a table of reciprocals that turns the
 * division by the pixel count into a multiply and shift. The filter call checks its arguments
 * against that state, then runs either the eight-pixel 3x3 loop or the general one. Both skip the
 * outermost image rows and columns, which are finally copied from the current frame.
 */
#include "videoproc/adaptive.h"

#include <immintrin.h>

#include <cmath>
#include <cstddef>

#include "core/checks.h"
#include "core/memory.h"
#include "zorvc/videoproc.h"

namespace zorvc {

namespace {

constexpr int32_t kMax3x3Width = 1408;

inline const uint8_t* rowAt(const uint8_t* p, int32_t step, int32_t y) { return p + ptrdiff_t(step) * y; }

// Sums are 32-bit and the quotient is capped at 255, so large windows give
// the mean rather than a wrapped value.
inline uint8_t finish(uint32_t s, uint32_t sp, uint32_t np, uint32_t sn, uint32_t nn, uint32_t j, uint32_t p,
                      uint32_t n, int32_t mode, const uint16_t* table) {
  // s covers the current window of j pixels, sp and sn the np and nn temporal pixels that passed
  // the threshold, p and n the temporal pixels at the centre position. If none passed in either
  // frame, all modes fall back to the spatial mean. Modes 1 and 2 use the matched pixels of one
  // frame and just the centre pixel of the other.
  uint32_t sum, count;
  if (np + nn == 0) sum = s, count = j;
  else if (mode == 0) sum = p + n + s, count = j + 2;
  else if (mode == 1) sum = sp + n + s, count = j + 1 + np;
  else if (mode == 2) sum = p + sn + s, count = j + 1 + nn;
  else sum = sp + sn + s, count = j + np + nn;
  // With nine pixels summing to 900 the table entry is 7282, and 900 x 7282 >> 16 gives 100.
  const uint32_t q = uint32_t((uint64_t(sum) * table[count]) >> 16);
  return uint8_t(q > 255 ? 255 : q);
}

// Interior columns [xb, xe) of image row y.
void interiorRange(const AdaptiveArgs& a, int32_t& xb, int32_t& xe) {
  // The first and last image columns are left to copyBorders: a full region in a 10-wide image
  // gives [1, 9). For images up to two pixels wide the range is empty.
  xb = a.regionX > 1 ? a.regionX : 1;
  xe = a.regionX + a.regionWidth < a.imageWidth - 1 ? a.regionX + a.regionWidth : a.imageWidth - 1;
}

// Copies just those image edges that the region touches; a region inside the image copies nothing.
// Corners may be written twice, with the same value.
void copyBorders(const AdaptiveArgs& a) {
  const int32_t x0 = a.regionX, y0 = a.regionY, w = a.regionWidth, h = a.regionHeight;
  auto copyRow = [&](int32_t y) { ownCopyBytes(rowAt(a.cur, a.srcStep, y) + x0, a.dst + ptrdiff_t(a.dstStep) * y + x0, w); };
  auto copyCol = [&](int32_t x) {
    ownzoriCopy_8u_C1R(rowAt(a.cur, a.srcStep, y0) + x, a.srcStep, a.dst + ptrdiff_t(a.dstStep) * y0 + x, a.dstStep, 1, h);
  };
  if (y0 == 0) copyRow(0);
  if (y0 + h == a.imageHeight) copyRow(a.imageHeight - 1);
  if (x0 == 0) copyCol(0);
  if (x0 + w == a.imageWidth) copyCol(a.imageWidth - 1);
}

}  // namespace

// The largest count is the full window taken from all three frames, plus one slot for index 0:
// radius 1 gives 3 x 9 + 1 = 28. A return of 0 means too large. The upper limit also keeps the
// count, and its size in bytes, within int32_t.
int64_t adaptiveTableEntries(int32_t radius) {
  const int64_t side = 2 * int64_t(radius) + 1;
  if (side > 0x8000) return 0;  // far beyond the limit below; the product would overflow
  const int64_t n = 3 * side * side;
  return n + 1 > 0x3FFFFFFF ? 0 : n + 1;
}

void adaptiveGeneral(const AdaptiveArgs& a) {
  const int32_t W = a.imageWidth, H = a.imageHeight;
  int32_t xb, xe;
  interiorRange(a, xb, xe);
  for (int32_t y = a.regionY; y < a.regionY + a.regionHeight; ++y) {
    if (y == 0 || y == H - 1) continue;
    // The window is cut at the image edge rather than padded: with y = 1 and radiusY = 3 it covers
    // rows 0 to 4, five instead of seven.
    const int32_t wy0 = y - a.radiusY > 0 ? y - a.radiusY : 0;
    const int32_t wy1 = y + a.radiusY < H - 1 ? y + a.radiusY : H - 1;
    for (int32_t x = xb; x < xe; ++x) {
      const int32_t wx0 = x - a.radiusX > 0 ? x - a.radiusX : 0;
      const int32_t wx1 = x + a.radiusX < W - 1 ? x + a.radiusX : W - 1;
      const int c = rowAt(a.cur, a.srcStep, y)[x];
      uint32_t s = 0, sp = 0, np = 0, sn = 0, nn = 0;
      for (int32_t v = wy0; v <= wy1; ++v) {
        const uint8_t* rc = rowAt(a.cur, a.srcStep, v);
        const uint8_t* rp = rowAt(a.prev, a.srcStep, v);
        const uint8_t* rn = rowAt(a.next, a.srcStep, v);
        for (int32_t u = wx0; u <= wx1; ++u) {
          s += rc[u];
          // Temporal pixels are compared with the centre pixel c, not with the current pixel at
          // their own position. The test is strict, so a threshold of 0 accepts none.
          if (std::abs(c - rp[u]) < a.threshold) sp += rp[u], ++np;
          if (std::abs(c - rn[u]) < a.threshold) sn += rn[u], ++nn;
        }
      }
      // Uses the clipped window, so the mean stays right near the edges.
      const uint32_t j = uint32_t(wy1 - wy0 + 1) * uint32_t(wx1 - wx0 + 1);
      a.dst[ptrdiff_t(a.dstStep) * y + x] = finish(s, sp, np, sn, nn, j, rowAt(a.prev, a.srcStep, y)[x],
                                                  rowAt(a.next, a.srcStep, y)[x], a.mode, a.table);
    }
  }
}

ZorStatus ownzoriFilterDenoiseAdaptive3x3_8u_C1R(const AdaptiveArgs& a) {
  if (a.mode < 0 || a.mode > 3) return StatusUnknownModeWarning;
  const int32_t H = a.imageHeight;
  int32_t xb, xe;
  interiorRange(a, xb, xe);
  // Differences are at most 255: thresholds outside 1..255 count no or every
  // temporal pixel.
  const int32_t t = a.threshold <= 0 ? 0 : (a.threshold > 255 ? 256 : a.threshold);
  // The clamp above must come before this narrowing: a threshold of 65536 would otherwise turn
  // into 0 and reject every pixel.
  const __m128i thr = _mm_set1_epi16(short(t)), z = _mm_setzero_si128();
  alignas(16) uint16_t vs[8], vsp[8], vnp[8], vsn[8], vnn[8];
  auto load8 = [&](const uint8_t* p) { return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), z); };
  for (int32_t y = a.regionY; y < a.regionY + a.regionHeight; ++y) {
    if (y == 0 || y == H - 1) continue;
    const uint8_t* rc = rowAt(a.cur, a.srcStep, y);
    const uint8_t* rp = rowAt(a.prev, a.srcStep, y);
    const uint8_t* rn = rowAt(a.next, a.srcStep, y);
    uint8_t* d = a.dst + ptrdiff_t(a.dstStep) * y;
    int32_t x = xb;
    // The rightmost load ends at column x + 8, which is at most xe and so still inside the image
    // row.
    for (; x + 8 <= xe; x += 8) {
      const __m128i c = load8(rc + x);
      __m128i s = z, sp = z, np = z, sn = z, nn = z;
      for (int32_t v = -1; v <= 1; ++v)
        for (int32_t u = -1; u <= 1; ++u) {
          const ptrdiff_t off = ptrdiff_t(v) * a.srcStep + x + u;
          const __m128i q = load8(rc + off), p = load8(rp + off), n = load8(rn + off);
          s = _mm_add_epi16(s, q);
          const __m128i mp = _mm_cmpgt_epi16(thr, _mm_abs_epi16(_mm_sub_epi16(c, p)));
          const __m128i mn = _mm_cmpgt_epi16(thr, _mm_abs_epi16(_mm_sub_epi16(c, n)));
          sp = _mm_add_epi16(sp, _mm_and_si128(mp, p));
          // A passing lane of the mask is -1, so subtracting it counts up by one. Nine pixels sum
          // to at most 2295, well within 16 bits.
          np = _mm_sub_epi16(np, mp);
          sn = _mm_add_epi16(sn, _mm_and_si128(mn, n));
          nn = _mm_sub_epi16(nn, mn);
        }
      _mm_store_si128(reinterpret_cast<__m128i*>(vs), s);
      _mm_store_si128(reinterpret_cast<__m128i*>(vsp), sp);
      _mm_store_si128(reinterpret_cast<__m128i*>(vnp), np);
      _mm_store_si128(reinterpret_cast<__m128i*>(vsn), sn);
      _mm_store_si128(reinterpret_cast<__m128i*>(vnn), nn);
      // Each lane has its own count and thus its own table entry, so the last step is done pixel
      // by pixel. The window size is always 9, as interior pixels with radius 1 are never clipped.
      for (int k = 0; k < 8; ++k)
        d[x + k] = finish(vs[k], vsp[k], vnp[k], vsn[k], vnn[k], 9, rp[x + k], rn[x + k], a.mode, a.table);
    }
    if (x < xe) {
      // The fewer than eight remaining columns go through the general loop as a one-row region,
      // which gives the same results.
      AdaptiveArgs tail = a;
      tail.regionX = x, tail.regionWidth = xe - x, tail.regionY = y, tail.regionHeight = 1;
      adaptiveGeneral(tail);
    }
  }
  return StatusOk;
}

}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZORVC_API ZorStatus zoriFilterDenoiseAdaptiveInitAlloc_8u_C1(DenoiseAdaptiveState** ppState, int32_t regionWidth,
                                                             int32_t regionHeight, int32_t radiusX,
                                                             int32_t radiusY) {
  ZORVC_TRY(checkNotNull(ppState));
  if (regionWidth < 1 || regionHeight < 1 || radiusX < 1 || radiusY < 1) return StatusBadSize;
  if (regionWidth < radiusX || regionHeight < radiusY) return StatusBadSize;
  auto* st = static_cast<DenoiseAdaptiveState*>(ownMalloc(int32_t(sizeof(DenoiseAdaptiveState))));
  *ppState = st;
  if (st == nullptr) return StatusNoMemory;
  st->radiusX = radiusX, st->radiusY = radiusY, st->width = regionWidth, st->height = regionHeight;
  // A square of the larger radius covers every count that a window with unequal radii can reach.
  const int64_t entries = adaptiveTableEntries(radiusX > radiusY ? radiusX : radiusY);
  st->pTable = entries > 0 ? static_cast<uint16_t*>(ownMallocWords16(int32_t(entries))) : nullptr;
  // The caller still has to free the state in this case. The filter refuses it because its table
  // pointer is null.
  if (st->pTable == nullptr) return StatusNoMemory;  // the state stays, without a table
  st->pTable[0] = 1;
  // 65535 rather than 65536 lets the entry for k = 1 fit 16 bits. Index 0 is set apart to avoid
  // dividing by zero.
  for (int64_t k = 1; k < entries; ++k) st->pTable[k] = uint16_t(std::floor(65535.0 / double(k) + 0.5));
  return StatusOk;
}

// Also accepts a state whose table was never allocated. The caller's pointer is not cleared and
// must not be used again.
ZORVC_API ZorStatus zoriFilterDenoiseAdaptiveFree_8u_C1(DenoiseAdaptiveState* pState) {
  ZORVC_TRY(checkNotNull(pState));
  if (pState->pTable != nullptr) {
    ownFree(pState->pTable);
    pState->pTable = nullptr;
  }
  ownFree(pState);
  return StatusOk;
}

// The frame pointers and pDst address pixel (0, 0) of the image, not the region's corner, and all
// three frames share srcStep. pDst must not overlap the current frame, since later windows read
// rows that would already be filtered.
ZORVC_API ZorStatus zoriFilterDenoiseAdaptive_8u_C1R(const FrameTripleArgs* pFrames, int32_t srcStep, uint8_t* pDst,
                                                     int32_t dstStep, int32_t imageWidth, int32_t imageHeight,
                                                     int32_t regionX, int32_t regionY, int32_t regionWidth,
                                                     int32_t regionHeight, int32_t radiusX, int32_t radiusY,
                                                     int32_t threshold, int32_t mode,
                                                     const DenoiseAdaptiveState* pState) {
  ZORVC_TRY(checkNotNull(pFrames, pDst, pState));
  ZORVC_TRY(checkNotNull(pFrames->pPrev, pFrames->pCur, pFrames->pNext));
  // A state whose table allocation failed cannot filter.
  ZORVC_TRY(checkNotNull(pState->pTable));
  if (imageWidth < 1 || imageHeight < 1 || regionWidth < 1 || regionHeight < 1 || radiusX < 1 || radiusY < 1)
    return StatusBadSize;
  // The region must lie inside the image.
  if (regionX < 0 || int64_t(regionX) + regionWidth > imageWidth) return StatusBadSize;
  // The sum is formed in 64 bits so that a large offset cannot overflow and pass the test.
  if (regionY < 0 || int64_t(regionY) + regionHeight > imageHeight) return StatusBadSize;
  if (radiusY != pState->radiusY || radiusX != pState->radiusX || regionHeight != pState->height ||
      regionWidth != pState->width)
    return StatusBadSize;
  if (mode < 0 || mode > 3) return StatusUnknownModeWarning;
  const AdaptiveArgs a{pFrames->pPrev, pFrames->pCur, pFrames->pNext, srcStep, pDst, dstStep, imageWidth,
                       imageHeight, regionX, regionY, regionWidth, regionHeight, radiusX, radiusY, threshold, mode,
                       pState->pTable};
  // Both paths compute the same pixels; the choice affects only speed.
  if (radiusX == 1 && radiusY == 1 && regionWidth <= kMax3x3Width) {
    ZORVC_TRY(ownzoriFilterDenoiseAdaptive3x3_8u_C1R(a));
  } else {
    adaptiveGeneral(a);
  }
  copyBorders(a);
  return StatusOk;
}

}  // extern "C"
