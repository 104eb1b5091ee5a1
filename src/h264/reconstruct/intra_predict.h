// Intra predictors owned by the macroblock reconstruction: the Intra8x8
// reference filter and modes, and the split-left chroma predictor. Written
// over the sample type and the fallback value (half the sample range) so
// that every bit depth shares them. A neighbour marked missing is never read.
#pragma once
#include <cstddef>
#include <cstdint>

#include "h264/reconstruct/recon_layout.h"

namespace zorvc {

// The 25 reference samples of an 8x8 block: top-left, 16 above (x = 0..15)
// and 8 to the left (y = 0..7).
struct Intra8x8Refs {
  int32_t topLeft;
  int32_t top[16];
  int32_t left[8];
  // p[x, y] with x = -1 or y = -1.
  constexpr int32_t at(int x, int y) const { return y < 0 ? (x < 0 ? topLeft : top[x]) : left[y]; }
};

// Reads the neighbours that `avail` (IntraAvailFlags) allows, puts
// `fallback` (or the last top sample, for the top-right) in place of the
// others, and filters them from the unfiltered values.
template <class S>
Intra8x8Refs filterIntra8x8Refs(const S* blk, int32_t step, uint32_t avail, int32_t fallback) {
  const bool top = avail & kAvailTop, left = avail & kAvailLeft, tl = avail & kAvailTopLeft,
             tr = avail & kAvailTopRight;
  Intra8x8Refs p{};
  const S* above = blk - step;
  for (int x = 0; x < 8; ++x) p.top[x] = top ? above[x] : fallback;
  for (int x = 8; x < 16; ++x) p.top[x] = tr ? above[x] : p.top[7];
  p.topLeft = tl ? above[-1] : fallback;
  for (int y = 0; y < 8; ++y) p.left[y] = left ? blk[ptrdiff_t(y) * step - 1] : fallback;

  Intra8x8Refs f = p;
  if (top) {
    f.top[0] = tl ? (p.topLeft + 2 * p.top[0] + p.top[1] + 2) >> 2 : (3 * p.top[0] + p.top[1] + 2) >> 2;
    for (int x = 1; x < 15; ++x) f.top[x] = (p.top[x - 1] + 2 * p.top[x] + p.top[x + 1] + 2) >> 2;
    f.top[15] = (p.top[14] + 3 * p.top[15] + 2) >> 2;
  }
  if (tl) {
    if (top && left)
      f.topLeft = (p.top[0] + 2 * p.topLeft + p.left[0] + 2) >> 2;
    else if (top)
      f.topLeft = (3 * p.topLeft + p.top[0] + 2) >> 2;
    else if (left)
      f.topLeft = (3 * p.topLeft + p.left[0] + 2) >> 2;
  }
  if (left) {
    f.left[0] = tl ? (p.topLeft + 2 * p.left[0] + p.left[1] + 2) >> 2 : (3 * p.left[0] + p.left[1] + 2) >> 2;
    for (int y = 1; y < 7; ++y) f.left[y] = (p.left[y - 1] + 2 * p.left[y] + p.left[y + 1] + 2) >> 2;
    f.left[7] = (p.left[6] + 3 * p.left[7] + 2) >> 2;
  }
  return f;
}

namespace intra_detail {
constexpr int32_t avg2(int32_t a, int32_t b) { return (a + b + 1) >> 1; }
constexpr int32_t avg3(int32_t a, int32_t b, int32_t c) { return (a + 2 * b + c + 2) >> 2; }
}  // namespace intra_detail

// One Intra8x8 prediction sample of mode 0..8 from the filtered references.
constexpr int32_t intra8x8Sample(const Intra8x8Refs& r, uint32_t mode, uint32_t avail, int32_t fallback, int x,
                                 int y) {
  using intra_detail::avg2;
  using intra_detail::avg3;
  const auto P = [&r](int px, int py) { return r.at(px, py); };
  switch (mode) {
    case 0: return r.top[x];
    case 1: return r.left[y];
    case 2: {
      int32_t st = 0, sl = 0;
      for (int i = 0; i < 8; ++i) st += r.top[i], sl += r.left[i];
      const bool top = avail & kAvailTop, left = avail & kAvailLeft;
      if (top && left) return (st + sl + 8) >> 4;
      if (top) return (st + 4) >> 3;
      if (left) return (sl + 4) >> 3;
      return fallback;
    }
    case 3:
      if (x == 7 && y == 7) return (r.top[14] + 3 * r.top[15] + 2) >> 2;
      return avg3(r.top[x + y], r.top[x + y + 1], r.top[x + y + 2]);
    case 4:
      if (x > y) return avg3(P(x - y - 2, -1), P(x - y - 1, -1), P(x - y, -1));
      if (x < y) return avg3(P(-1, y - x - 2), P(-1, y - x - 1), P(-1, y - x));
      return avg3(P(0, -1), P(-1, -1), P(-1, 0));
    case 5: {
      const int z = 2 * x - y;
      if (z >= 0 && !(z & 1)) return avg2(P(x - (y >> 1) - 1, -1), P(x - (y >> 1), -1));
      if (z >= 0) return avg3(P(x - (y >> 1) - 2, -1), P(x - (y >> 1) - 1, -1), P(x - (y >> 1), -1));
      if (z == -1) return avg3(P(-1, 0), P(-1, -1), P(0, -1));
      return avg3(P(-1, y - 2 * x - 1), P(-1, y - 2 * x - 2), P(-1, y - 2 * x - 3));
    }
    case 6: {
      const int z = 2 * y - x;
      if (z >= 0 && !(z & 1)) return avg2(P(-1, y - (x >> 1) - 1), P(-1, y - (x >> 1)));
      if (z >= 0) return avg3(P(-1, y - (x >> 1) - 2), P(-1, y - (x >> 1) - 1), P(-1, y - (x >> 1)));
      if (z == -1) return avg3(P(-1, 0), P(-1, -1), P(0, -1));
      return avg3(P(x - 2 * y - 1, -1), P(x - 2 * y - 2, -1), P(x - 2 * y - 3, -1));
    }
    case 7:
      if (!(y & 1)) return avg2(r.top[x + (y >> 1)], r.top[x + (y >> 1) + 1]);
      return avg3(r.top[x + (y >> 1)], r.top[x + (y >> 1) + 1], r.top[x + (y >> 1) + 2]);
    default: {
      const int z = x + 2 * y;
      if (z > 13) return r.left[7];
      if (z == 13) return (r.left[6] + 3 * r.left[7] + 2) >> 2;
      if (!(z & 1)) return avg2(r.left[y + (x >> 1)], r.left[y + (x >> 1) + 1]);
      return avg3(r.left[y + (x >> 1)], r.left[y + (x >> 1) + 1], r.left[y + (x >> 1) + 2]);
    }
  }
}

namespace intra_detail {
// One mode's block, the mode a constant so that its case is chosen once.
template <uint32_t M, class S>
void predictIntra8x8Mode(const Intra8x8Refs& r, uint32_t avail, int32_t fallback, S* blk, int32_t step) {
  if constexpr (M == 2) {  // one value for the block
    const S v = S(intra8x8Sample(r, 2, avail, fallback, 0, 0));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) blk[ptrdiff_t(y) * step + x] = v;
  } else {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) blk[ptrdiff_t(y) * step + x] = S(intra8x8Sample(r, M, avail, fallback, x, y));
  }
}
}  // namespace intra_detail

// Writes the Intra8x8 prediction of `mode` (0..8) into the block.
template <class S>
void predictIntra8x8(const Intra8x8Refs& r, uint32_t mode, uint32_t avail, int32_t fallback, S* blk,
                     int32_t step) {
  using intra_detail::predictIntra8x8Mode;
  switch (mode) {
    case 0: return predictIntra8x8Mode<0>(r, avail, fallback, blk, step);
    case 1: return predictIntra8x8Mode<1>(r, avail, fallback, blk, step);
    case 2: return predictIntra8x8Mode<2>(r, avail, fallback, blk, step);
    case 3: return predictIntra8x8Mode<3>(r, avail, fallback, blk, step);
    case 4: return predictIntra8x8Mode<4>(r, avail, fallback, blk, step);
    case 5: return predictIntra8x8Mode<5>(r, avail, fallback, blk, step);
    case 6: return predictIntra8x8Mode<6>(r, avail, fallback, blk, step);
    case 7: return predictIntra8x8Mode<7>(r, avail, fallback, blk, step);
    default: return predictIntra8x8Mode<8>(r, avail, fallback, blk, step);
  }
}

// Chroma DC of one 4x4 block at (xO, yO) from the sums of its four top and
// four left neighbours.
constexpr int32_t chromaDcValue(int xO, int yO, int32_t sumTop, int32_t sumLeft, bool top, bool left,
                                int32_t fallback) {
  if ((xO == 0 && yO == 0) || (xO > 0 && yO > 0)) {
    if (top && left) return (sumTop + sumLeft + 4) >> 3;
    if (left) return (sumLeft + 2) >> 2;
    if (top) return (sumTop + 2) >> 2;
  } else if (yO == 0) {
    if (top) return (sumTop + 2) >> 2;
    if (left) return (sumLeft + 2) >> 2;
  } else {
    if (left) return (sumLeft + 2) >> 2;
    if (top) return (sumTop + 2) >> 2;
  }
  return fallback;
}

// Split-left chroma prediction of one 8-wide plane of `height` rows whose
// samples lie `lane` elements apart: `mode` 0 DC (the left column's
// availability taken per half), 2 vertical. The caller has checked the mode.
template <class S>
void predictChromaSplitLeft(S* p, int32_t step, int lane, int height, uint32_t mode, bool top, bool leftUpper,
                            bool leftLower, int32_t fallback) {
  const S* above = p - step;
  if (mode == 2) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 8; ++x) p[ptrdiff_t(y) * step + x * lane] = above[x * lane];
    return;
  }
  for (int yO = 0; yO < height; yO += 4) {
    const bool left = yO < height / 2 ? leftUpper : leftLower;
    int32_t sumLeft = 0;
    if (left)
      for (int y = 0; y < 4; ++y) sumLeft += p[ptrdiff_t(yO + y) * step - lane];
    for (int xO = 0; xO < 8; xO += 4) {
      int32_t sumTop = 0;
      if (top)
        for (int x = 0; x < 4; ++x) sumTop += above[(xO + x) * lane];
      const S v = S(chromaDcValue(xO, yO, sumTop, sumLeft, top, left, fallback));
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) p[ptrdiff_t(yO + y) * step + (xO + x) * lane] = v;
    }
  }
}

}  // namespace zorvc
