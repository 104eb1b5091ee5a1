// CAST denoiser: per-block still/moving decision, temporal blend of still
// blocks, similarity-masked spatial mean of moving blocks.
#include <cstddef>

#include "core/checks.h"
#include "core/memory.h"
#include "videoproc/vp_simd.h"
#include "zorvc/videoproc.h"

namespace zorvc {

namespace {

constexpr DenoiseCastArgs kCastDefaults = {16, 0, 8, 4, 4, 128, 16, 12, 6, 192};

struct Planes {
  const uint8_t* cur;
  const uint8_t* prev;
  int32_t srcStep;
  const uint8_t* map;
  int32_t mapStep;
  uint8_t* dst;
  int32_t dstStep;
  int32_t height;
};

// One block of one channel: samples at byte offsets o0, o0 + d, ... of the
// block's rows; the channel occupies bytes lo..hi (step d) of a row.
struct Block {
  int32_t o0, d, present, fullWidth;
  int32_t fallback;  // byte whose result stands for an empty block's samples
  int32_t lo, hi;
  int32_t y0, rows, fullRows;
  uint8_t similarity;
};

inline const uint8_t* row(const uint8_t* p, int32_t step, int32_t y) { return p + ptrdiff_t(step) * y; }

int32_t changeCount(const Planes& pl, const Block& b, uint8_t threshold) {
  int32_t count = 0, lastRow = 0;
  for (int32_t r = 0; r < b.rows; ++r) {
    const uint8_t* c = row(pl.cur, pl.srcStep, b.y0 + r);
    const uint8_t* p = row(pl.prev, pl.srcStep, b.y0 + r);
    int32_t n = 0, last = 0;
    for (int32_t k = 0; k < b.present; ++k) {
      const int32_t o = b.o0 + k * b.d;
      last = vp::absDiff(c[o], p[o]) > threshold ? 1 : 0;
      n += last;
    }
    if (b.present == 0) last = vp::absDiff(c[b.fallback], p[b.fallback]) > threshold ? 1 : 0;
    n += (b.fullWidth - b.present) * last;
    count += n;
    lastRow = n;
  }
  return count + (b.fullRows - b.rows) * lastRow;
}

void temporalBlend(const Planes& pl, const Block& b, int32_t s) {
  for (int32_t r = 0; r < b.rows; ++r) {
    const uint8_t* c = row(pl.cur, pl.srcStep, b.y0 + r);
    const uint8_t* p = row(pl.prev, pl.srcStep, b.y0 + r);
    uint8_t* d = pl.dst + ptrdiff_t(pl.dstStep) * (b.y0 + r);
    for (int32_t k = 0; k < b.present; ++k) {
      const int32_t o = b.o0 + k * b.d;
      d[o] = uint8_t(((p[o] - c[o]) * s + c[o] * 256 + 128) >> 8);
    }
  }
}

void spatialFilter(const Planes& pl, const Block& b, const DenoiseCastArgs& a) {
  for (int32_t r = 0; r < b.rows; ++r) {
    const int32_t y = b.y0 + r;
    const uint8_t* rows[3] = {row(pl.cur, pl.srcStep, y > 0 ? y - 1 : 0), row(pl.cur, pl.srcStep, y),
                              row(pl.cur, pl.srcStep, y + 1 < pl.height ? y + 1 : pl.height - 1)};
    const uint8_t* wm = row(pl.map, pl.mapStep, y);
    uint8_t* d = pl.dst + ptrdiff_t(pl.dstStep) * y;
    for (int32_t k = 0; k < b.present; ++k) {
      const int32_t o = b.o0 + k * b.d;
      const int32_t cols[3] = {o - b.d < b.lo ? b.lo : o - b.d, o, o + b.d > b.hi ? b.hi : o + b.d};
      const int c = rows[1][o];
      int32_t n = 0, s = 0;
      for (const uint8_t* rr : rows)
        for (int32_t col : cols) {
          const int v = rr[col];
          if (vp::absDiff(v, c) < b.similarity) ++n, s += v;
        }
      if (n == 0) {
        d[o] = uint8_t(c);
        continue;
      }
      const int32_t avg = (s + n / 2) / n;
      const int32_t w = wm[o] > a.mapThreshold ? a.weightAboveMap : a.weightOtherwise;
      d[o] = uint8_t((c * w + avg * (256 - w) + 128) >> 8);
    }
  }
}

// Decision, map update and filter of one block; entry may be null.
void castBlock(const Planes& pl, const Block& b, const DenoiseCastArgs& a, uint8_t* entry) {
  if (pl.prev == nullptr) return spatialFilter(pl, b, a);
  const bool moving = changeCount(pl, b, a.changeThreshold) > a.movingCount;
  int32_t s = a.initialStrength;
  if (entry != nullptr) {
    const int32_t v = *entry;
    if (moving) *entry = uint8_t(v >= 128 ? v / 2 : 128);
    else *entry = uint8_t(v < 128 ? 128 : (v < 196 ? v + 4 : 200));
    s = *entry;
  }
  if (moving) return spatialFilter(pl, b, a);
  if (s != 0) temporalBlend(pl, b, s);
}

ZorStatus castChecks(const uint8_t* pCur, const uint8_t* pWeightMap, const uint8_t* pDst, int32_t width,
                     int32_t height) {
  ZORVC_TRY(checkNotNull(pCur, pWeightMap, pDst));
  if (width < 1 || height < 1) return StatusBadSize;
  return StatusOk;
}

}  // namespace

}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZORVC_API ZorStatus zoriFilterDenoiseCASTInit(DenoiseCastArgs* pArgs) {
  ZORVC_TRY(checkNotNull(pArgs));
  *pArgs = kCastDefaults;
  return StatusOk;
}

ZORVC_API ZorStatus zoriFilterDenoiseCAST_8u_C1R(const uint8_t* pCur, const uint8_t* pPrev, int32_t srcStep,
                                                 const uint8_t* pWeightMap, int32_t weightMapStep, int32_t width,
                                                 int32_t height, uint8_t* pDst, int32_t dstStep,
                                                 uint8_t* pBlockMap, const DenoiseCastArgs* pArgs) {
  ZORVC_TRY(castChecks(pCur, pWeightMap, pDst, width, height));
  const DenoiseCastArgs a = pArgs != nullptr ? *pArgs : kCastDefaults;
  // Empty blocks would divide by zero.
  if (a.blockWidth == 0 || a.blockHeight == 0) return StatusBadArgument;
  const int32_t bw = a.blockWidth, bh = a.blockHeight;
  const int32_t cols = (width + bw - 1) / bw, bands = (height + bh - 1) / bh;
  if (pPrev == nullptr && pBlockMap != nullptr) ownFillBytes(a.initialStrength, pBlockMap, cols * bands);
  const Planes pl{pCur, pPrev, srcStep, pWeightMap, weightMapStep, pDst, dstStep, height};
  for (int32_t by = 0; by < bands; ++by)
    for (int32_t bx = 0; bx < cols; ++bx) {
      Block b;
      b.o0 = bx * bw, b.d = 1, b.fullWidth = bw, b.lo = 0, b.hi = width - 1;
      b.present = (b.o0 + bw < width ? bw : width - b.o0);
      b.fallback = 0;
      b.y0 = by * bh, b.fullRows = bh, b.rows = b.y0 + bh < height ? bh : height - b.y0;
      b.similarity = a.lumaSimilarity;
      castBlock(pl, b, a, pBlockMap != nullptr && pPrev != nullptr ? pBlockMap + by * cols + bx : nullptr);
    }
  return StatusOk;
}

ZORVC_API ZorStatus zoriFilterDenoiseCASTYUV422_8u_C2R(const uint8_t* pCur, const uint8_t* pPrev, int32_t srcStep,
                                                       const uint8_t* pWeightMap, int32_t weightMapStep,
                                                       int32_t width, int32_t height, uint8_t* pDst,
                                                       int32_t dstStep, uint8_t* pBlockMap,
                                                       const DenoiseCastArgs* pArgs) {
  ZORVC_TRY(castChecks(pCur, pWeightMap, pDst, width, height));
  if ((width & 1) != 0 || width > INT32_MAX / 2) return StatusBadSize;
  const DenoiseCastArgs a = pArgs != nullptr ? *pArgs : kCastDefaults;
  // Empty blocks would divide by zero; an odd block width splits pixel pairs.
  if (a.blockWidth == 0 || a.blockHeight == 0 || (a.blockWidth & 1) != 0) return StatusBadArgument;
  const int32_t bw = a.blockWidth, bh = a.blockHeight, rowBytes = 2 * width, groupBytes = 4 * bw;
  const int32_t groups = (rowBytes + groupBytes - 1) / groupBytes, bands = (height + bh - 1) / bh;
  if (pPrev == nullptr && pBlockMap != nullptr) ownFillBytes(a.initialStrength, pBlockMap, 4 * groups * bands);
  const Planes pl{pCur, pPrev, srcStep, pWeightMap, weightMapStep, pDst, dstStep, height};
  for (int32_t by = 0; by < bands; ++by)
    for (int32_t g = 0; g < groups; ++g) {
      const int32_t start = g * groupBytes;
      const int32_t len = start + groupBytes <= rowBytes ? groupBytes : rowBytes - start;
      const int32_t pairs = len / 4;  // whole pixel pairs in this group
      Block b;
      b.fullWidth = bw;
      b.y0 = by * bh, b.fullRows = bh, b.rows = b.y0 + bh < height ? bh : height - b.y0;
      uint8_t* entries = pBlockMap != nullptr && pPrev != nullptr ? pBlockMap + 4 * (by * groups + g) : nullptr;
      // Luma left, luma right, Cb, Cr; map entries 0, 2, 1, 3.
      const int32_t lumaLeft = pairs * 2 < bw ? pairs * 2 : bw;
      struct Spec {
        int32_t o0, d, present, lo, hi, entry;
        uint8_t sim;
      };
      const Spec specs[4] = {
          {start, 2, lumaLeft, 0, rowBytes - 2, 0, a.lumaSimilarity},
          {start + 2 * bw, 2, pairs * 2 - lumaLeft, 0, rowBytes - 2, 2, a.lumaSimilarity},
          {start + 1, 4, pairs, 1, rowBytes - 3, 1, a.chromaSimilarity},
          {start + 3, 4, pairs, 3, rowBytes - 1, 3, a.chromaSimilarity},
      };
      for (const Spec& s : specs) {
        b.o0 = s.o0, b.d = s.d, b.present = s.present, b.lo = s.lo, b.hi = s.hi, b.similarity = s.sim;
        b.fallback = start + 2 * (lumaLeft - 1);
        castBlock(pl, b, a, entries != nullptr ? entries + s.entry : nullptr);
      }
    }
  return StatusOk;
}

}  // extern "C"
