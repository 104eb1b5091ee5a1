// Test helpers of the motion-compensation tests: blocks at any byte step
// (negative too) and misalignment inside guarded buffers, reference areas
// against protected pages, and the half-sample formulas written out plainly.
#pragma once
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "mc/half_sample.h"
#include "support/test_support.h"

namespace mct {

// Rows of `rowBytes` bytes, `step` bytes apart (negative: rows run upwards),
// filled with random bytes.
class Area {
 public:
  Area(int rowBytes, int rows, int32_t step, size_t misalign = 0)
      : step_(step), span_(size_t(std::abs(step)) * size_t(rows - 1) + size_t(rowBytes)), buf_(span_, misalign) {
    zt::fillRandom(buf_.data(), span_, 0, 255);
    origin_ = buf_.data() + (step < 0 ? size_t(-step) * size_t(rows - 1) : 0);
  }
  uint8_t* origin() { return origin_; }
  const uint8_t* origin() const { return origin_; }
  template <class T>
  T* as() {
    return reinterpret_cast<T*>(origin_);
  }
  int32_t step() const { return step_; }
  uint8_t& at(int y, int x) { return origin_[ptrdiff_t(y) * step_ + x]; }
  int at(int y, int x) const { return origin_[ptrdiff_t(y) * step_ + x]; }
  int16_t get16(int y, int x) const {
    int16_t v;
    std::memcpy(&v, origin_ + ptrdiff_t(y) * step_ + 2 * x, 2);
    return v;
  }
  void set16(int y, int x, int16_t v) { std::memcpy(origin_ + ptrdiff_t(y) * step_ + 2 * x, &v, 2); }
  std::vector<uint8_t> bytes() const { return {buf_.data(), buf_.data() + span_}; }
  void setBytes(const std::vector<uint8_t>& b) { std::memcpy(buf_.data(), b.data(), span_); }
  bool guardsIntact() const { return buf_.guardsIntact(); }
  size_t span() const { return span_; }

 private:
  int32_t step_;
  size_t span_;
  zt::Guarded<uint8_t> buf_;
  uint8_t* origin_;
};

// Residual values: mostly small, sometimes anywhere in the int16 range.
inline void randomResidual(Area& a, int cols, int rows) {
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x)
      a.set16(y, x, int16_t(zt::randInt(0, 9) == 0 ? zt::randInt(-32768, 32767) : zt::randInt(-300, 300)));
}

// A random step of at least minBytes in magnitude, either sign.
inline int32_t randomStep(int minBytes) {
  static const int extra[] = {0, 0, 1, 3, 7, 16, 33};
  const int32_t s = minBytes + extra[zt::randInt(0, 6)];
  return zt::randInt(0, 2) == 0 ? -s : s;
}

// An area of cols x rows bytes touching a protected page: After, its last
// byte in memory is the last before the page; Before, its first byte follows
// the page.
class PagedArea {
 public:
  PagedArea(int cols, int rows, int32_t step, zt::GuardPage::Side side)
      : page_(size_t(std::abs(step)) * size_t(rows - 1) + size_t(cols), side) {
    zt::fillRandom(page_.data(), page_.size(), 0, 255);
    origin_ = page_.data() + (step < 0 ? size_t(-step) * size_t(rows - 1) : 0);
  }
  uint8_t* origin() { return origin_; }

 private:
  zt::GuardPage page_;
  uint8_t* origin_;
};

// ---- the half-sample formulas ----------------------------------------------------
// hx, hy: half-sample offsets (0 or 1) across and down; h: distance of the
// horizontal neighbour; r: 0 rounds half up, 1 rounds down.
inline int halfSample(const Area& s, int y, int x, int hx, int hy, int h, int r) {
  const int a = s.at(y, x);
  if (!hx && !hy) return a;
  if (hx && !hy) return (a + s.at(y, x + h) + 1 - r) >> 1;
  if (!hx && hy) return (a + s.at(y + 1, x) + 1 - r) >> 1;
  return (a + s.at(y, x + h) + s.at(y + 1, x) + s.at(y + 1, x + h) + 2 - r) >> 2;
}
inline uint8_t clamp255(long v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Offsets of a copy / interpolate-average position word (bit 0 across).
inline int accX(int32_t acc) { return acc & 1; }
inline int accY(int32_t acc) { return (acc >> 1) & 1; }
// Offsets of a motion-compensation position word (4 down, 8 across).
inline int mcX(int32_t t) { return (t >> 3) & 1; }
inline int mcY(int32_t t) { return (t >> 2) & 1; }

// Position and rounding words with stray bits, as callers may pass them.
inline int32_t strayAcc(int acc) { return acc + 4 * int32_t(zt::randInt(-3, 3)); }
inline int32_t strayMcType(int sel) { return 4 * sel + int32_t(zt::randInt(0, 3)) + 16 * int32_t(zt::randInt(-2, 2)); }
inline int32_t strayRounding(int r) { return r + 2 * int32_t(zt::randInt(-2, 2)); }

}  // namespace mct

namespace mct {
// Random bytes, or (every other call) only 0, 1, 254 and 255, where the
// rounding and clamping edges lie.
inline void stressFill(Area& a, bool extremes) {
  std::vector<uint8_t> b = a.bytes();
  static const uint8_t kEdge[] = {0, 1, 254, 255};
  for (auto& v : b) v = extremes ? kEdge[zt::randInt(0, 3)] : uint8_t(zt::randInt(0, 255));
  a.setBytes(b);
}
}  // namespace mct

namespace mct {
// Every member of a half-sample table against its plain form: each entry,
// every misalignment 0..15, random steps of either sign, edge-value inputs on
// every other run. The destination starts with random bytes (the in-place
// members read it).
inline void compareMembers(int w, int h, const zorvc::HalfSampleKernelTable& simd,
                           const zorvc::HalfSampleKernelTable& ref) {
  for (int e = 0; e < 8; ++e)
    for (int m : zt::kMisalignments) {
      Area src(w + 1, h + 1, randomStep(w + 1), size_t(m));
      stressFill(src, m % 2 == 1);
      Area a(w, h, randomStep(w), size_t((m * 5) % 16));
      Area b(w, h, a.step());
      b.setBytes(a.bytes());
      simd[e](src.origin(), src.step(), a.origin(), a.step());
      ref[e](src.origin(), src.step(), b.origin(), b.step());
      ASSERT_EQ(a.bytes(), b.bytes()) << w << "x" << h << " entry " << e << " misalign " << m;
      ASSERT_TRUE(a.guardsIntact());
    }
}
}  // namespace mct
