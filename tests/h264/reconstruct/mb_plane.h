// A macroblock plane in which only the macroblock and the neighbours the
// caller allows are readable: each row lives in its own pages, and page
// protection fences the row's left end (layout LeftTight: column -1 starts
// its own page) or its right end (RightTight: the first column past the
// macroblock starts one). A read of a neighbour marked missing faults.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace mbtest {

enum class Layout { LeftTight, RightTight };

struct RowAccess {
  bool left = true;       // the bytes left of the macroblock (one sample)
  bool body = true;       // the macroblock's columns
  bool right = false;     // the bytes right of the macroblock
};

class MbPlane {
 public:
  // `width` bytes per macroblock row, `rows` rows (plus the row above),
  // `lanes` planes sharing the step (two-plane chroma).
  MbPlane(int width, int rows, int lanes = 1)
      : width_(width), rows_(rows), lanes_(lanes), page_(size_t(sysconf(_SC_PAGESIZE))) {
    laneBytes_ = 4 * page_;
    step_ = int32_t(laneBytes_ * lanes_);
    len_ = size_t(step_) * (rows_ + 1);
    void* m = mmap(nullptr, len_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) std::abort();
    base_ = static_cast<uint8_t*>(m);
  }
  ~MbPlane() { munmap(base_, len_); }
  MbPlane(const MbPlane&) = delete;
  MbPlane& operator=(const MbPlane&) = delete;

  // access[0] is the row above the macroblock, access[1 + y] row y.
  void configure(Layout layout, const std::vector<RowAccess>& access) {
    layout_ = layout;
    mprotect(base_, len_, PROT_NONE);
    for (int r = 0; r <= rows_; ++r)
      for (int l = 0; l < lanes_; ++l) {
        uint8_t* block = base_ + size_t(r) * step_ + l * laneBytes_;
        const RowAccess& a = access[r];
        // Pages: 0 left of the body start, 1 the body (LeftTight) or the body
        // end (RightTight), 2 right of it.
        if (layout == Layout::LeftTight) {
          open(block, a.left);
          open(block + page_, a.body || a.right);
        } else {
          open(block + page_, a.body || a.left);
          open(block + 2 * page_, a.right);
        }
      }
  }

  int32_t step() const { return step_; }
  // Top-left byte of the macroblock in lane l.
  uint8_t* origin(int l = 0) {
    uint8_t* block = base_ + size_t(step_) + l * laneBytes_;
    return layout_ == Layout::LeftTight ? block + page_ : block + 2 * page_ - width_;
  }

 private:
  void open(uint8_t* p, bool on) {
    if (on) mprotect(p, page_, PROT_READ | PROT_WRITE);
  }
  int width_, rows_, lanes_;
  size_t page_, laneBytes_, len_;
  int32_t step_;
  uint8_t* base_;
  Layout layout_ = Layout::LeftTight;
};

}  // namespace mbtest
