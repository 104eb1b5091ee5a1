// Intra4x4 prediction, nine modes, from a filtered edge of neighbours.
#include <cstddef>
#include <cstring>

#include "core/checks.h"
#include "h264/residual/intra_kernels.h"
#include "zorvc/h264_residual.h"

namespace zorvc {
namespace {

// Neighbour edge: e[0..3] = left samples bottom to top, e[4] = top-left,
// e[5..12] = top and top-right, e[13] = e[12]. Only the groups a mode needs
// are read; a missing group is `half` (half the sample range) and marks the
// fallback. Written over the sample type so every bit depth shares it.
template <class S>
struct Edge {
  // Left uninitialised, so a mode may use just the entries its own loads filled: loadLeft fills
  // e[0..3], loadTopLeft e[4], loadTop e[5..8] and loadTopRight e[9..13].
  int32_t e[14];
  int32_t half = half;
  // Once a load sets this it stays set, whichever group was missing; the modes built on Edge
  // return it, and the 8-bit export turns it into a warning status.
  int32_t fallback = 0;

  // The left column is stored reversed so that the edge runs unbroken from bottom-left over the
  // corner to top-right: left(0) is e[3], beside the corner e[4]. One step along the edge is then
  // one index, which the diagonal modes rely on.
  int32_t& left(int y) { return e[3 - y]; }
  int32_t& top(int x) { return e[5 + x]; }

  void loadTop(const S* p, int32_t step, uint32_t avail) {
    const S* row = p - step;
    if (avail & kAvailTop) {
      for (int x = 0; x < 4; ++x) top(x) = row[x];
    } else {
      for (int x = 0; x < 4; ++x) top(x) = half;
      fallback = 1;
    }
  }
  // Top-right: read when present, else p[3,-1] when the top is present,
  // else half (a fallback).
  void loadTopRight(const S* p, int32_t step, uint32_t avail) {
    const S* row = p - step;
    if (avail & kAvailTopRight) {
      for (int x = 4; x < 8; ++x) top(x) = row[x];
    } else if (avail & kAvailTop) {
      // Repeating p[3, -1] is an ordinary substitute, so fallback stays as it was.
      for (int x = 4; x < 8; ++x) top(x) = row[3];
    } else {
      for (int x = 4; x < 8; ++x) top(x) = half;
      fallback = 1;
    }
    // Padding for f3(12), the last sample of the down-left mode, which becomes (e[11] + 3 * e[12]
    // + 2) >> 2.
    e[13] = e[12];
  }
  void loadLeft(const S* p, int32_t step, uint32_t avail) {
    if (avail & kAvailLeft) {
      for (int y = 0; y < 4; ++y) left(y) = p[ptrdiff_t(step) * y - 1];
    } else {
      for (int y = 0; y < 4; ++y) left(y) = half;
      fallback = 1;
    }
  }
  // The corner has its own flag, so it can be half while top and left are real samples.
  void loadTopLeft(const S* p, int32_t step, uint32_t avail) {
    if (avail & kAvailTopLeft) {
      e[4] = p[-ptrdiff_t(step) - 1];
    } else {
      e[4] = half;
      fallback = 1;
    }
  }
  // Three-tap filter centred on i, and the two-tap average of i and i+1.
  int32_t f3(int i) const { return (e[i - 1] + 2 * e[i] + e[i + 1] + 2) >> 2; }
  // Valid for i = 0..12, and f3 for i = 1..12; beyond that they would leave e. Halves round up: 10
  // and 13 give (10 + 13 + 1) >> 1 = 12.
  int32_t f2(int i) const { return (e[i] + e[i + 1] + 1) >> 1; }
};

// `value` is called between the writes, so it must take its samples from a copy such as Edge, not
// from p. There is no clamp: a rounded mean of samples never exceeds the largest of them.
template <class S, class F>
void fill4x4(S* p, int32_t step, F value) {
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) p[ptrdiff_t(step) * y + x] = S(value(x, y));
}

}  // namespace

// The nine modes over the sample type; `half` stands in for a missing
// neighbour.
template <class S>
int32_t predictVertical4x4(S* p, int32_t step, uint32_t avail, int32_t half) {
  Edge<S> g;
  // Must precede the loads, which copy half into e for a missing group.
  g.half = half;
  g.loadTop(p, step, avail);
  fill4x4(p, step, [&](int x, int) { return g.top(x); });
  return g.fallback;
}

template <class S>
int32_t predictHorizontal4x4(S* p, int32_t step, uint32_t avail, int32_t half) {
  Edge<S> g;
  g.half = half;
  g.loadLeft(p, step, avail);
  fill4x4(p, step, [&](int, int y) { return g.left(y); });
  return g.fallback;
}

// Works without Edge, since it needs sums rather than single neighbours. The count n picks the
// divisor: 8 samples, 4 samples, or none, where half is the value.
template <class S>
int32_t predictDC4x4(S* p, int32_t step, uint32_t avail, int32_t half) {
  int32_t sum = 0, n = 0;
  if (avail & kAvailTop) {
    for (int x = 0; x < 4; ++x) sum += p[x - ptrdiff_t(step)];
    n += 4;
  }
  if (avail & kAvailLeft) {
    for (int y = 0; y < 4; ++y) sum += p[ptrdiff_t(step) * y - 1];
    n += 4;
  }
  // With top all 10 and left all 21 this is (40 + 84 + 4) >> 3 = 16; with the left alone, (84 + 2)
  // >> 2 = 21.
  const int32_t dc = n == 8 ? (sum + 4) >> 3 : (n == 4 ? (sum + 2) >> 2 : half);
  fill4x4(p, step, [&](int, int) { return dc; });
  // Zero even when half was used, so a DC block without neighbours does not raise the fallback
  // warning.
  return 0;
}

template <class S>
int32_t predictDiagDownLeft4x4(S* p, int32_t step, uint32_t avail, int32_t half) {
  Edge<S> g;
  g.half = half;
  g.loadTop(p, step, avail);
  g.loadTopRight(p, step, avail);
  // Samples with equal x + y share a value. The centre runs from 6 (top 0, 1, 2) to 12, which
  // needs the padding in e[13].
  fill4x4(p, step, [&](int x, int y) { return g.f3(6 + x + y); });
  return g.fallback;
}

template <class S>
int32_t predictDiagDownRight4x4(S* p, int32_t step, uint32_t avail, int32_t half) {
  Edge<S> g;
  g.half = half;
  g.loadTop(p, step, avail);
  g.loadLeft(p, step, avail);
  g.loadTopLeft(p, step, avail);
  // Samples with equal x - y share a value: the main diagonal is centred on the corner e[4], and x
  // = 0, y = 3 on e[1], that is left(2). Indices stay within e[0..8], so no top-right is loaded.
  fill4x4(p, step, [&](int x, int y) { return g.f3(4 + x - y); });
  return g.fallback;
}

template <class S>
int32_t predictVerticalRight4x4(S* p, int32_t step, uint32_t avail, int32_t half) {
  Edge<S> g;
  g.half = half;
  g.loadTop(p, step, avail);
  g.loadLeft(p, step, avail);
  g.loadTopLeft(p, step, avail);
  fill4x4(p, step, [&](int x, int y) {
    // z tells which part of the edge the sample's direction meets: z >= 0 the top row, at a half
    // position (f2) when even and a full one (f3) when odd; -1 the corner; below that the left
    // column, which happens just for x = 0. So x = 1, y = 1 gives z = 1 and f3(5), centred on
    // top(0).
    const int z = 2 * x - y;
    if (z >= 0) return (z & 1) ? g.f3(4 + x - (y >> 1)) : g.f2(4 + x - (y >> 1));
    // The corner case cannot be folded into f3(5 - y): x = 1, y = 3 also has z = -1, where 5 - y
    // would be 2 instead of 4.
    return z == -1 ? g.f3(4) : g.f3(5 - y);
  });
  return g.fallback;
}

template <class S>
int32_t predictHorizontalDown4x4(S* p, int32_t step, uint32_t avail, int32_t half) {
  Edge<S> g;
  g.half = half;
  g.loadTop(p, step, avail);
  g.loadLeft(p, step, avail);
  g.loadTopLeft(p, step, avail);
  fill4x4(p, step, [&](int x, int y) {
    // The vertical-right scheme with x and y exchanged: z >= 0 meets the left column, -1 the
    // corner, and less than -1 the top row, in row 0 alone. For x = 2, y = 0, z is -2 and f3(5) is
    // centred on top(0).
    const int z = 2 * y - x;
    if (z >= 0) return (z & 1) ? g.f3(4 - y + (x >> 1)) : g.f2(3 - y + (x >> 1));
    return z == -1 ? g.f3(4) : g.f3(3 + x);
  });
  return g.fallback;
}

template <class S>
int32_t predictVerticalLeft4x4(S* p, int32_t step, uint32_t avail, int32_t half) {
  Edge<S> g;
  g.half = half;
  g.loadTop(p, step, avail);
  g.loadTopRight(p, step, avail);
  // Even rows take two-tap and odd rows three-tap values, moving one sample right every two rows.
  // The furthest is x = 3, y = 3: f3(10), which reads up to top(6).
  fill4x4(p, step, [&](int x, int y) { return (y & 1) ? g.f3(6 + x + (y >> 1)) : g.f2(5 + x + (y >> 1)); });
  return g.fallback;
}

template <class S>
int32_t predictHorizontalUp4x4(S* p, int32_t step, uint32_t avail, int32_t half) {
  Edge<S> g;
  g.half = half;
  g.loadLeft(p, step, avail);
  // l0..l3, then l3 repeated.
  int32_t l[7];
  for (int y = 0; y < 4; ++y) l[y] = g.left(y);
  // The repeats replace a separate case for samples past the column's end: x = 1, y = 2 becomes
  // (l2 + 3 * l3 + 2) >> 2, and from x + 2y = 6 on the result is l3 itself.
  l[4] = l[5] = l[6] = l[3];
  fill4x4(p, step, [&](int x, int y) {
    // At most 3 + 1 = 4, so l[i + 2] ends at l[6].
    const int i = y + (x >> 1);
    return (x & 1) ? (l[i] + 2 * l[i + 1] + l[i + 2] + 2) >> 2 : (l[i] + l[i + 1] + 1) >> 1;
  });
  return g.fallback;
}

// The 8-bit kernels of Intra4x4KernelTable fix half at 128, the middle of the 8-bit range.
int32_t ownzoriPredictIntraVertical4x4_H264_8u_C1IR(uint8_t* p, int32_t step, uint32_t avail) {
  return predictVertical4x4(p, step, avail, 128);
}
int32_t ownzoriPredictIntraHorizontal4x4_H264_8u_C1IR(uint8_t* p, int32_t step, uint32_t avail) {
  return predictHorizontal4x4(p, step, avail, 128);
}
int32_t ownzoriPredictIntraDC4x4_H264_8u_C1IR(uint8_t* p, int32_t step, uint32_t avail) {
  return predictDC4x4(p, step, avail, 128);
}
int32_t ownzoriPredictIntraDiagDownLeft4x4_H264_8u_C1IR(uint8_t* p, int32_t step, uint32_t avail) {
  return predictDiagDownLeft4x4(p, step, avail, 128);
}
int32_t ownzoriPredictIntraDiagDownRight4x4_H264_8u_C1IR(uint8_t* p, int32_t step, uint32_t avail) {
  return predictDiagDownRight4x4(p, step, avail, 128);
}
int32_t ownzoriPredictIntraVerticalRight4x4_H264_8u_C1IR(uint8_t* p, int32_t step, uint32_t avail) {
  return predictVerticalRight4x4(p, step, avail, 128);
}
int32_t ownzoriPredictIntraHorizontalDown4x4_H264_8u_C1IR(uint8_t* p, int32_t step, uint32_t avail) {
  return predictHorizontalDown4x4(p, step, avail, 128);
}
int32_t ownzoriPredictIntraVerticalLeft4x4_H264_8u_C1IR(uint8_t* p, int32_t step, uint32_t avail) {
  return predictVerticalLeft4x4(p, step, avail, 128);
}
int32_t ownzoriPredictIntraHorizontalUp4x4_H264_8u_C1IR(uint8_t* p, int32_t step, uint32_t avail) {
  return predictHorizontalUp4x4(p, step, avail, 128);
}

// Does not check mode: any value above 7 lands in the horizontal-up default, so callers must keep
// it within 0..8.
template <class S>
int32_t predictIntra4x4(S* p, int32_t step, uint32_t mode, uint32_t avail, int32_t half) {
  switch (mode) {
    case 0: return predictVertical4x4(p, step, avail, half);
    case 1: return predictHorizontal4x4(p, step, avail, half);
    case 2: return predictDC4x4(p, step, avail, half);
    case 3: return predictDiagDownLeft4x4(p, step, avail, half);
    case 4: return predictDiagDownRight4x4(p, step, avail, half);
    case 5: return predictVerticalRight4x4(p, step, avail, half);
    case 6: return predictHorizontalDown4x4(p, step, avail, half);
    case 7: return predictVerticalLeft4x4(p, step, avail, half);
    default: return predictHorizontalUp4x4(p, step, avail, half);
  }
}
// The template body is visible in this source file alone, so a further sample type needs its own
// instantiation here.
template int32_t predictIntra4x4<uint16_t>(uint16_t*, int32_t, uint32_t, uint32_t, int32_t);

}  // namespace zorvc

using namespace zorvc;

extern "C" ZORVC_API ZorStatus zoriPredictIntra_4x4_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t mode,
                                                                 IntraAvailFlags availFlags) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  // Must come before the lookup, as the table has nine entries.
  if (mode > 8) return StatusOutOfRange;
  // 0x63 keeps the four kAvail bits (0x01, 0x02, 0x20, 0x40). The warning still means a fully
  // written block, predicted with 128 for what was missing.
  return Intra4x4KernelTable[mode](pSrcDst, step, availFlags & 0x63) ? StatusIntraFallbackWarning : StatusOk;
}
