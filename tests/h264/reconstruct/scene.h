// Random conforming macroblock inputs, their expected reconstruction by the
// model, and the transfer between a model area and a guarded plane.
#pragma once
#include <cstring>
#include <functional>
#include <vector>

#include "mb_plane.h"
#include "std_model.h"
#include "support/test_support.h"

namespace mbtest {

// Neighbour macroblocks present (MbEdgeFlags: bit set = missing).
struct Edge {
  bool left, top, topLeft, topRight;
  static Edge from(uint32_t f) { return {!(f & 1), !(f & 4), !(f & 0x10), !(f & 0x20)}; }
};

// The i-th of the 16 combinations of missing neighbours.
inline uint32_t edgeFlagsCombination(int i) {
  static constexpr uint32_t bits[4] = {0x01, 0x04, 0x10, 0x20};
  uint32_t f = 0;
  for (int b = 0; b < 4; ++b)
    if ((i >> b) & 1) f |= bits[b];
  return f;
}

// Decoding index of the 4x4 block at (x, y) of a macroblock.
inline int blkIdx4(int x, int y) { return 8 * (y / 8) + 4 * (x / 8) + 2 * ((y % 8) / 4) + (x % 8) / 4; }

// Availability of a block's neighbours from the position of each neighbour
// sample: in this macroblock (decoded earlier) or in a neighbour macroblock.
// `n` is the block size, `mbH` the height of the area (16, or 8 for a half).
inline model::Neighbours blockNeighbours(int bx, int by, int n, int mbH, Edge e) {
  const auto idx = [n](int x, int y) { return n == 4 ? blkIdx4(x, y) : 2 * (y / 8) + x / 8; };
  const auto inside = [&](int x, int y) {  // sample (x, y) with x, y >= 0
    return x < 16 && y < mbH && idx(x - x % n, y - y % n) < idx(bx, by);
  };
  const auto sample = [&](int x, int y) {
    if (y < 0 && x < 0) return e.topLeft;
    if (y < 0) return x < 16 ? e.top : e.topRight;
    if (x < 0) return e.left;
    return inside(x, y);
  };
  model::Neighbours nb;
  nb.top = sample(bx, by - 1);
  nb.left = sample(bx - 1, by);
  nb.topLeft = sample(bx - 1, by - 1);
  nb.topRight = (bx + n >= 16 && by > 0) ? false : sample(bx + n, by - 1);
  return nb;
}

// Row access of a luma area: the row above by top / top-left / top-right,
// the left column by left (per row).
inline std::vector<RowAccess> lumaAccess(int rows, Edge e, bool neighbours) {
  std::vector<RowAccess> a(size_t(rows) + 1);
  a[0] = {neighbours && e.topLeft, neighbours && e.top, neighbours && e.topRight};
  for (int y = 1; y <= rows; ++y) a[y] = {neighbours && e.left, true, false};
  return a;
}

// Copies the allowed samples of an area into a plane (lane stride `lane`,
// offset `off`), and back.
template <class S>
inline void toPlane(const model::Area& a, S* o, int32_t step, const std::vector<RowAccess>& acc, int lane = 1,
                    int extra = 8) {
  for (int y = -1; y < a.h; ++y) {
    const RowAccess& r = acc[size_t(y + 1)];
    S* row = o + ptrdiff_t(y) * step;
    if (r.left) row[-lane] = S(a(-1, y));
    if (r.body)
      for (int x = 0; x < a.w; ++x) row[x * lane] = S(a(x, y));
    if (r.right)
      for (int x = a.w; x < a.w + extra; ++x) row[x * lane] = S(a(x, y));
  }
}

template <class S>
inline model::Area fromPlane(const model::Area& like, const S* o, int32_t step,
                             const std::vector<RowAccess>& acc, int lane = 1, int extra = 8) {
  model::Area a = like;
  for (int y = -1; y < a.h; ++y) {
    const RowAccess& r = acc[size_t(y + 1)];
    const S* row = o + ptrdiff_t(y) * step;
    if (r.left) a(-1, y) = row[-lane];
    if (r.body)
      for (int x = 0; x < a.w; ++x) a(x, y) = row[x * lane];
    if (r.right)
      for (int x = a.w; x < a.w + extra; ++x) a(x, y) = row[x * lane];
  }
  return a;
}

inline model::Area randomArea(int w, int h) {
  model::Area a(w, h);
  for (auto& v : a.v) v = int(zt::randInt(0, 255));
  return a;
}

// Random levels of one block: mostly small, sometimes large, scaled down
// by `shrink` until the model finds the macroblock conforming.
inline void randomLevels(int16_t* c, int n, int shrink) {
  static constexpr int kMax[] = {1, 3, 10, 40, 200, 2000, 30000};
  const int mag = std::max(1, kMax[zt::randInt(0, 6)] >> shrink);
  const int count = int(zt::randInt(1, n));
  for (int i = 0; i < n; ++i) c[i] = 0;
  for (int i = 0; i < count; ++i) c[zt::randInt(0, n - 1)] = int16_t(zt::randInt(-mag, mag));
}

// Coefficient buffer whose last value touches a protected page, so that a
// read past the consumed blocks faults.
template <class T>
class CoeffBufferOf {
 public:
  explicit CoeffBufferOf(const std::vector<T>& v)
      : page_(std::max<size_t>(v.size(), 1) * sizeof(T)), n_(v.size()) {
    data_ = page_.as<T>() + (v.empty() ? 1 : 0);
    if (!v.empty()) std::memcpy(data_, v.data(), v.size() * sizeof(T));
  }
  T* data() { return data_; }
  std::vector<T> values() const { return std::vector<T>(data_, data_ + n_); }

 private:
  zt::GuardPage page_;
  size_t n_;
  T* data_;
};
using CoeffBuffer = CoeffBufferOf<int16_t>;

// Weights of a scaling matrix: flat 16 or random 4..64.
inline std::vector<int> randomWeights(int n) {
  std::vector<int> w(size_t(n), 16);
  if (zt::randInt(0, 2))
    for (auto& x : w) x = int(zt::randInt(4, 64));
  return w;
}

}  // namespace mbtest
