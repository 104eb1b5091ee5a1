// Sprite warping: the setup record and the per-plane warps.
#pragma once
#include <cstddef>
#include <cstdint>

#include "zorvc/legacy_mpeg4mc.h"

namespace zorvc::mpeg4 {

inline constexpr int32_t kTagWarp = 0x434D4151;
inline constexpr int32_t kWarpSpecBufferSize = 384;

struct WarpSpec_MPEG4 {
  int32_t rowStepU[4], rowStepV[4];        // dIy, dJy
  int32_t groupStepU[4], groupStepV[4];    // 4 dIx, 4 dJx
  int32_t laneOffsetU[4], laneOffsetV[4];  // 0, d, 2d, 3d of dIx, dJx
  int32_t roundingFlag, quarterPel, pointCount, accuracy, spriteType, mvMin, mvMax;
  WarpRect spriteRect, chromaSpriteRect;
  int32_t vopOrigin[2];
  int32_t point0[2], point1[2], point2[2];
  int32_t unused47[2];
  int32_t virtualPoint1[2], virtualPoint2[2];
  int32_t chromaOffset[2];
  int32_t widthPow2, heightPow2, widthLog2, heightLog2, roundingAddend, denominator;
  int32_t unused61;
  double perspective[10];  // pa, pb, pc, pd, pe, pf, pg, ph, pD, pDWH
  int32_t kindTag;
  int32_t offsetSum, halfStep, stepYU, stepYV, stepXU, stepXV, shift;
};
static_assert(sizeof(WarpSpec_MPEG4) == 360);
static_assert(offsetof(WarpSpec_MPEG4, perspective) == 62 * 4);
static_assert(offsetof(WarpSpec_MPEG4, kindTag) == 82 * 4);

// Bilinear sprite sample at (u, v) sixteenths from the plane's top-left,
// clamped to the w x h plane, rounding addend r.
inline int spriteSample(const uint8_t* p, int32_t step, int32_t w, int32_t h, int32_t u, int32_t v, int32_t r) {
  const int32_t ix = u >> 4, fx = u & 15, iy = v >> 4, fy = v & 15;
  const int32_t r0 = iy < 0 ? 0 : iy >= h - 1 ? h - 1 : iy;
  const int32_t r1 = iy < 0 ? 0 : iy >= h - 1 ? h - 1 : iy + 1;
  auto col = [&](int32_t row) {
    const uint8_t* s = p + ptrdiff_t(row) * step;
    if (ix < 0) return 16 * s[0];
    if (ix >= w - 1) return 16 * s[w - 1];
    return 16 * s[ix] + fx * (s[ix + 1] - s[ix]);
  };
  const int P = col(r0), Q = col(r1);
  return (16 * P + fy * (Q - P) + r) >> 8;
}

// Warps one plane over the destination rectangle. chroma selects the chroma
// positions and sprite rectangle. blockCopies lets blocks wholly inside the
// sprite go to the block copies (same results).
void ownzoriWarpPlane_MPEG4_8u(const WarpSpec_MPEG4& s, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                               int32_t dstStep, const WarpRect& rect, bool chroma, bool blockCopies);

}  // namespace zorvc::mpeg4
