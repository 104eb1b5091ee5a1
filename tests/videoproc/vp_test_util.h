// Helpers of the video-processing tests.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "support/test_support.h"

namespace vpt {

inline int ad(int a, int b) { return std::abs(a - b); }
inline int avg(int a, int b) { return (a + b + 1) >> 1; }
inline int med3(int a, int b, int c) {
  int v[3] = {a, b, c};
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      if (v[j] < v[i]) std::swap(v[i], v[j]);
  return v[1];
}

// A plane with margin rows and columns around it, filled with random bytes;
// at(x, y) may address the margin.
struct Plane {
  int w, h, step, margin;
  std::vector<uint8_t> buf;
  Plane(int w_, int h_, int margin_ = 4, int extraStep = 0, int lo = 0, int hi = 255)
      : w(w_), h(h_), step(w_ + 2 * margin_ + extraStep), margin(margin_),
        buf(size_t(step) * (h_ + 2 * margin_) + 16) {
    zt::fillRandom(buf.data(), buf.size(), lo, hi);
  }
  uint8_t* origin() { return buf.data() + size_t(margin) * step + margin; }
  uint8_t& at(int x, int y) { return origin()[ptrdiff_t(y) * step + x]; }
};

}  // namespace vpt
