// Test support: seeded random data, guarded buffers, guard pages, sweeps and
// "nothing written" snapshots.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace zt {

// ---- random data -------------------------------------------------------------
// One generator per test binary. The seed is printed once; ZORVC_TEST_SEED
// gives it back.
uint64_t seed();
std::mt19937_64& rng();
// Re-seeds from the base seed mixed with a salt (call at the start of a test
// so that its data does not depend on test order).
void reseed(uint64_t salt);

int64_t randInt(int64_t lo, int64_t hi);  // inclusive
template <class T>
void fillRandom(T* p, size_t n, int64_t lo, int64_t hi) {
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<T>(randInt(lo, hi));
}
template <class T>
std::vector<T> randomVector(size_t n, int64_t lo, int64_t hi) {
  std::vector<T> v(n);
  fillRandom(v.data(), n, lo, hi);
  return v;
}

// ---- guarded buffers -------------------------------------------------------------
// n elements with guard bytes on both sides; data() is misaligned by
// `misalign` bytes from a 64-byte boundary.
template <class T>
class Guarded {
 public:
  static constexpr size_t kGuard = 64;
  static constexpr uint8_t kPattern = 0xA5;
  explicit Guarded(size_t n, size_t misalign = 0)
      : n_(n), misalign_(misalign), raw_(kGuard * 2 + misalign + n * sizeof(T) + kGuard + 64) {
    base_ = raw_.data() + ((64 - (reinterpret_cast<uintptr_t>(raw_.data()) & 63)) & 63);
    std::memset(base_, kPattern, raw_.size() - (base_ - raw_.data()));
    data_ = reinterpret_cast<T*>(base_ + kGuard * 2 + misalign_);
  }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](size_t i) { return data_[i]; }
  size_t size() const { return n_; }
  size_t bytes() const { return n_ * sizeof(T); }
  // Guards intact on both sides.
  bool guardsIntact() const {
    const uint8_t* d = reinterpret_cast<const uint8_t*>(data_);
    for (size_t i = 1; i <= kGuard; ++i)
      if (d[-ptrdiff_t(i)] != kPattern) return false;
    for (size_t i = 0; i < kGuard; ++i)
      if (d[bytes() + i] != kPattern) return false;
    return true;
  }
  void fill(T v) {
    for (size_t i = 0; i < n_; ++i) data_[i] = v;
  }

 private:
  size_t n_, misalign_;
  std::vector<uint8_t> raw_;
  uint8_t* base_;
  T* data_;
};

// ---- guard pages -----------------------------------------------------------------
// `bytes` of read/write memory that touch a protected page: with After, the
// last byte is the last before the page (over-reads fault); with Before, the
// first byte is the first after the page (under-reads fault).
class GuardPage {
 public:
  enum class Side { After, Before };
  explicit GuardPage(size_t bytes, Side side = Side::After);
  ~GuardPage();
  GuardPage(const GuardPage&) = delete;
  GuardPage& operator=(const GuardPage&) = delete;
  uint8_t* data() { return data_; }
  size_t size() const { return bytes_; }
  template <class T>
  T* as() {
    return reinterpret_cast<T*>(data_);
  }

 private:
  size_t bytes_;
  uint8_t* map_ = nullptr;
  size_t mapLen_ = 0;
  uint8_t* data_ = nullptr;
};

// A 2-D plane of w x h samples with row step `step` (elements) placed so that
// its last byte touches a protected page (and, with both, its first byte
// follows one): reads outside the plane fault.
template <class T>
class GuardedPlane {
 public:
  GuardedPlane(int w, int h, int step) : w_(w), h_(h), step_(step),
      page_(size_t(step) * (h - 1) * sizeof(T) + size_t(w) * sizeof(T)) {}
  T* data() { return page_.as<T>(); }
  T* row(int y) { return data() + ptrdiff_t(y) * step_; }
  int step() const { return step_; }
  int stepBytes() const { return step_ * int(sizeof(T)); }

 private:
  int w_, h_, step_;
  GuardPage page_;
};

// ---- sweeps ------------------------------------------------------------------------
inline constexpr int kMisalignments[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// ---- "nothing written" -------------------------------------------------------------
// Copies regions now; unchanged() tells whether they still hold the same bytes.
class Snapshot {
 public:
  Snapshot& add(const void* p, size_t bytes) {
    regions_.push_back({static_cast<const uint8_t*>(p), std::vector<uint8_t>(static_cast<const uint8_t*>(p),
                                                                                 static_cast<const uint8_t*>(p) + bytes)});
    return *this;
  }
  template <class T>
  Snapshot& addValue(const T& v) {
    return add(&v, sizeof(T));
  }
  // First changed offset of the first changed region as text, or empty.
  std::string changes() const;
  bool unchanged() const { return changes().empty(); }

 private:
  struct Region {
    const uint8_t* p;
    std::vector<uint8_t> copy;
  };
  std::vector<Region> regions_;
};

}  // namespace zt

// Asserts that `call` returns `status` and that `snap` saw no change.
#define EXPECT_STATUS_NOTHING_WRITTEN(call, status, snap) \
  do {                                                    \
    const auto zt_status_ = (call);                       \
    EXPECT_EQ(zt_status_, (status)) << #call;             \
    EXPECT_EQ((snap).changes(), std::string()) << #call;  \
  } while (0)
