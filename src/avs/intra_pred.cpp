/*
 * Builds the 8x8 prediction of a block straight into the picture from the samples around it. The
 * directional and plane predictors test the edge word first and return before writing if a side
 * they need is missing, while DC falls back to the side it has, or to 128. DC and down-left gather
 * their neighbours into a RefLine, which fills missing ends with repeats, and smooth them with
 * filtered(). fill() then writes the block from a per-sample formula; it touches only the 8x8
 * area, so a formula may still read neighbours from the picture while it runs.
 */
#include "avs/intra_pred.h"

#include "core/arith.h"
#include "h264/inter/inter_records.h"

namespace zorvc {
namespace {

constexpr int32_t kLeft = 0x01, kTop = 0x04, kTopRight = 0x20, kBottomLeft = 0x40;

inline uint8_t* at(uint8_t* p, int64_t row, int32_t step, int64_t col = 0) { return offsetRows(p, row, step, col); }

// T[0..17] (along the top) or L[0..17] (down the left): index 0 the corner
// or the first sample, 1..8 the block's own neighbours, 9..16 the extension
// or a repeat of index 8, 17 a repeat of 16.
struct RefLine {
  int v[18];
};

RefLine topLine(uint8_t* p, int32_t step, int32_t edges) {
  RefLine t;
  const uint8_t* above = at(p, -1, step);
  for (int i = 0; i < 8; ++i) t.v[1 + i] = above[i];
  // The corner lies in the column to the left, so without a left neighbour the first top sample
  // stands in for it.
  t.v[0] = (edges & kLeft) ? t.v[1] : above[-1];
  for (int i = 8; i < 16; ++i) t.v[1 + i] = (edges & kTopRight) ? t.v[8] : above[i];
  // Down-left calls filtered() with indices up to 15, which reads entries 15..17.
  t.v[17] = t.v[16];
  return t;
}

RefLine leftLine(uint8_t* p, int32_t step, int32_t edges) {
  RefLine l;
  for (int i = 0; i < 8; ++i) l.v[1 + i] = *at(p, i, step, -1);
  l.v[0] = (edges & kTop) ? l.v[1] : *at(p, -1, step, -1);
  for (int i = 8; i < 16; ++i) l.v[1 + i] = (edges & kBottomLeft) ? l.v[8] : *at(p, i, step, -1);
  l.v[17] = l.v[16];
  return l;
}

// Centred on entry i + 1, so index x smooths the neighbour of column x: entries 10, 20, 30 give
// (10 + 40 + 30 + 2) >> 2 = 20.
inline int filtered(const RefLine& r, int i) { return (r.v[i] + 2 * r.v[i + 1] + r.v[i + 2] + 2) >> 2; }

// The cast keeps only the low eight bits, so value must itself return 0..255.
template <class F>
void fill(uint8_t* p, int32_t step, F value) {
  for (int y = 0; y < 8; ++y) {
    uint8_t* row = at(p, y, step);
    for (int x = 0; x < 8; ++x) row[x] = static_cast<uint8_t>(value(x, y));
  }
}

}  // namespace

int32_t ownzoriPredictIntraVertical8x8_AVS_8u_C1R(uint8_t* p, int32_t step, int32_t edges) {
  if (edges & kTop) return 0;
  const uint8_t* above = at(p, -1, step);
  fill(p, step, [&](int x, int) { return above[x]; });
  return 1;
}

int32_t ownzoriPredictIntraHorizontal8x8_AVS_8u_C1R(uint8_t* p, int32_t step, int32_t edges) {
  if (edges & kLeft) return 0;
  for (int y = 0; y < 8; ++y) {
    uint8_t* row = at(p, y, step);
    const uint8_t v = row[-1];
    for (int x = 0; x < 8; ++x) row[x] = v;
  }
  return 1;
}

int32_t ownzoriPredictIntraDC8x8_AVS_8u_C1R(uint8_t* p, int32_t step, int32_t edges) {
  const bool top = !(edges & kTop), left = !(edges & kLeft);
  if (top && left) {
    const RefLine t = topLine(p, step, edges), l = leftLine(p, step, edges);
    // This average truncates: 20 and 23 give 21.
    fill(p, step, [&](int x, int y) { return (filtered(t, x) + filtered(l, y)) >> 1; });
  } else if (top) {
    const RefLine t = topLine(p, step, edges);
    fill(p, step, [&](int x, int) { return filtered(t, x); });
  } else if (left) {
    const RefLine l = leftLine(p, step, edges);
    fill(p, step, [&](int, int y) { return filtered(l, y); });
  } else {
    fill(p, step, [](int, int) { return 128; });
  }
  return 1;
}

int32_t ownzoriPredictIntraDownLeft8x8_AVS_8u_C1R(uint8_t* p, int32_t step, int32_t edges) {
  if (edges & (kTop | kLeft)) return 0;
  const RefLine t = topLine(p, step, edges), l = leftLine(p, step, edges);
  fill(p, step, [&](int x, int y) { return (filtered(t, x + y + 1) + filtered(l, x + y + 1)) >> 1; });
  return 1;
}

int32_t ownzoriPredictIntraDownRight8x8_AVS_8u_C1R(uint8_t* p, int32_t step, int32_t edges) {
  if (edges & (kTop | kLeft)) return 0;
  // a[-1..7] and l[-1..7] with the corner at index 0.
  int a[9], l[9];
  const uint8_t* above = at(p, -1, step);
  for (int i = 0; i < 9; ++i) a[i] = above[i - 1];
  l[0] = a[0];
  for (int i = 0; i < 8; ++i) l[1 + i] = *at(p, i, step, -1);
  fill(p, step, [&](int x, int y) {
    if (x > y) {
      // k is x - y, the distance from the main diagonal, 1..7, so the filter reads a[8] at most.
      const int k = x - y - 1 + 1;
      return (a[k - 1] + 2 * a[k] + a[k + 1] + 2) >> 2;
    }
    if (x == y) return (l[1] + 2 * a[0] + a[1] + 2) >> 2;
    const int k = y - x - 1 + 1;
    return (l[k - 1] + 2 * l[k] + l[k + 1] + 2) >> 2;
  });
  return 1;
}

int32_t ownzoriPredictIntraPlane8x8_AVS_8u_C1R(uint8_t* p, int32_t step, int32_t edges) {
  if (edges & (kTop | kLeft)) return 0;
  const uint8_t* above = at(p, -1, step);
  const int c = above[-1];
  auto a = [&](int i) { return i < 0 ? c : int(above[i]); };
  auto l = [&](int i) { return i < 0 ? c : int(*at(p, i, step, -1)); };
  int h = 0, v = 0;
  for (int i = 1; i <= 4; ++i) {
    h += i * (a(3 + i) - a(3 - i));
    v += i * (l(3 + i) - l(3 - i));
  }
  // Slopes are in 1/32 sample. A top row of 100 + 2i with corner 98 has differences 4i, so h = 4 *
  // (1 + 4 + 9 + 16) = 120 and b = 2056 >> 5 = 64, which is 2 per column.
  const int b = (17 * h + 16) >> 5, cv = (17 * v + 16) >> 5;
  const int base = 16 * (a(7) + l(7));
  // At (3, 3) the result is the mean of the two end samples; away from it the plane can leave
  // 0..255, hence the clip.
  fill(p, step, [&](int x, int y) { return clipU8((base + b * (x - 3) + cv * (y - 3) + 16) >> 5); });
  return 1;
}

int32_t ownzoriPredictIntraFill128_8x8_AVS_8u_C1R(uint8_t* p, int32_t step, int32_t) {
  fill(p, step, [](int, int) { return 128; });
  return 1;
}

}  // namespace zorvc
