// Planes of random samples at any step and misalignment for the metric tests.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "support/test_support.h"

namespace mt {

// Random value of T's range (or lo..hi), biased toward both ends.
inline int64_t sample(int64_t lo, int64_t hi) {
  const int64_t pick = zt::randInt(0, 9);
  return pick == 0 ? lo : pick == 1 ? hi : zt::randInt(lo, hi);
}

// w x h samples of T at a row step of `step` bytes (any sign, zero too); the
// top-left sample sits `mis` bytes past a 64-byte boundary.
template <class T>
struct Plane {
  std::vector<uint8_t> buf;
  T* p = nullptr;
  int32_t step;
  int w, h;
  Plane(int w_, int h_, int32_t step_, int mis, int64_t lo = 0, int64_t hi = (int64_t(1) << (8 * sizeof(T))) - 1)
      : step(step_), w(w_), h(h_) {
    const size_t a = size_t(std::abs(step_));
    const size_t bytes = a * size_t(h - 1) + size_t(w) * sizeof(T);
    buf.assign(bytes + 128, 0);
    uint8_t* base = buf.data() + ((64 - (reinterpret_cast<uintptr_t>(buf.data()) & 63)) & 63) + mis;
    p = reinterpret_cast<T*>(base + (step_ < 0 ? a * size_t(h - 1) : 0));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) set(x, y, T(sample(lo, hi)));
  }
  uint8_t* rowBytes(int y) { return reinterpret_cast<uint8_t*>(p) + ptrdiff_t(step) * y; }
  void set(int x, int y, T v) { std::memcpy(rowBytes(y) + sizeof(T) * x, &v, sizeof(T)); }
  T get(int x, int y) { T v; std::memcpy(&v, rowBytes(y) + sizeof(T) * x, sizeof(T)); return v; }
  void fill(T v) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) set(x, y, v);
  }
};

// A step for rows of `bytes` bytes: exact, padded, negative, or (when
// allowed) zero; 16-bit rows may get odd steps.
inline int32_t randomStep(int bytes, bool allowZero = true, bool allowNegative = true) {
  const int pick = int(zt::randInt(0, 9));
  int32_t s = pick < 3 ? bytes : bytes + int32_t(zt::randInt(1, 40));
  if (allowNegative && pick >= 6) s = -s;
  if (allowZero && pick == 9) s = 0;
  return s;
}

}  // namespace mt

namespace mt {

// A block of T filled by f(x, y), rows `stride` elements apart.
template <class T>
struct Block {
  std::vector<T> v;
  int stride;
  template <class F>
  Block(int w, int h, F f, int stride_ = 0) : v(size_t(stride_ ? stride_ : w) * h), stride(stride_ ? stride_ : w) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) v[size_t(y) * stride + x] = T(f(x, y));
  }
  T* p() { return v.data(); }
  int32_t step() const { return int32_t(stride * sizeof(T)); }
};

template <class T>
Block<T> flat(int w, int h, int64_t value) {
  return Block<T>(w, h, [=](int, int) { return value; });
}

// The pointer, or null in slot `nullAt`.
template <class T>
T* nz(T* p, int slot, int nullAt) {
  return slot == nullAt ? nullptr : p;
}

}  // namespace mt
