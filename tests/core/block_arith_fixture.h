// Block buffers with byte steps for the block-tool tests: guarded outputs,
// inputs ending at a protected page, element access at any byte step.
#pragma once
#include <cstring>
#include <vector>

#include "support/test_support.h"

namespace cbt {

inline size_t spanBytes(int w, int h, int stepBytes, size_t elem) {
  return size_t(stepBytes) * size_t(h - 1) + size_t(w) * elem;
}

// A w x h block of T, rows stepBytes apart, inside a guarded buffer.
template <class T>
class Block {
 public:
  Block(int w, int h, int stepBytes, size_t misalign = 0)
      : w_(w), h_(h), step_(stepBytes), buf_(spanBytes(w, h, stepBytes, sizeof(T)), misalign) {}
  T* data() { return reinterpret_cast<T*>(buf_.data()); }
  int step() const { return step_; }
  T get(int x, int y) const {
    T v;
    std::memcpy(&v, buf_.data() + size_t(step_) * y + sizeof(T) * x, sizeof(T));
    return v;
  }
  void set(int x, int y, T v) { std::memcpy(buf_.data() + size_t(step_) * y + sizeof(T) * x, &v, sizeof(T)); }
  void randomize(int64_t lo, int64_t hi) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) set(x, y, T(zt::randInt(lo, hi)));
  }
  void fill(T v) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) set(x, y, v);
  }
  // Whole span, gaps between rows included.
  std::vector<uint8_t> bytes() const { return {buf_.data(), buf_.data() + buf_.size()}; }
  void setBytes(const std::vector<uint8_t>& b) { std::memcpy(buf_.data(), b.data(), b.size()); }
  bool guardsIntact() const { return buf_.guardsIntact(); }
  size_t spanSize() const { return buf_.size(); }

 private:
  int w_, h_, step_;
  zt::Guarded<uint8_t> buf_;
};

// A w x h input block whose last byte is the last before a protected page.
template <class T>
class PageEndBlock {
 public:
  PageEndBlock(int w, int h, int stepBytes) : step_(stepBytes), page_(spanBytes(w, h, stepBytes, sizeof(T))) {}
  T* data() { return page_.as<T>(); }
  void set(int x, int y, T v) { std::memcpy(page_.data() + size_t(step_) * y + sizeof(T) * x, &v, sizeof(T)); }
  void copyFrom(const Block<T>& b, int w, int h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) set(x, y, b.get(x, y));
  }

 private:
  int step_;
  zt::GuardPage page_;
};

// A row step at or above `minBytes`: the minimum, a few odd ones and a wide one.
inline int pickStep(int minBytes) {
  static const int extra[] = {0, 0, 1, 3, 7, 16, 33, 64};
  return minBytes + extra[zt::randInt(0, 7)];
}

}  // namespace cbt
