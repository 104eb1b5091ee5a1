// Helpers for the VC-1 tests: 16-bit blocks with byte steps at any offset.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/test_support.h"

namespace vt {

// A block of `rows` rows at `stepBytes` apart, placed `misalign` bytes into a
// guarded buffer (steps and offsets may be odd).
struct Block16 {
  int rows, cols, step;
  size_t misalign;
  zt::Guarded<uint8_t> mem;
  Block16(int r, int c, int stepBytes, size_t mis)
      : rows(r), cols(c), step(stepBytes), misalign(mis), mem(size_t(stepBytes) * (r - 1) + 2 * c, mis) {}
  // A copy owns its own memory (with the same geometry and bytes).
  Block16(const Block16& o) : Block16(o.rows, o.cols, o.step, o.misalign) {
    std::memcpy(mem.data(), o.mem.data(), mem.bytes());
  }
  Block16& operator=(const Block16&) = delete;
  int16_t* p() { return reinterpret_cast<int16_t*>(mem.data()); }
  int16_t get(int r, int c) const {
    int16_t v;
    std::memcpy(&v, mem.data() + ptrdiff_t(r) * step + 2 * c, 2);
    return v;
  }
  void set(int r, int c, int16_t v) { std::memcpy(mem.data() + ptrdiff_t(r) * step + 2 * c, &v, 2); }
  void fillRandom(int lo, int hi) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) set(r, c, int16_t(zt::randInt(lo, hi)));
  }
  std::vector<int16_t> values() const {
    std::vector<int16_t> v;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) v.push_back(get(r, c));
    return v;
  }
  void setValues(const std::vector<int16_t>& v) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) set(r, c, v[size_t(r * cols + c)]);
  }
};

// Byte steps to try for a row of `cols` 16-bit values: tight, odd, wide.
inline std::vector<int> stepsFor(int cols) { return {2 * cols, 2 * cols + 1, 2 * cols + 6, 64}; }

}  // namespace vt
