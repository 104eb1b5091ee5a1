// Shared pieces of the encoder residual tests.
#pragma once
#include <cstdint>

#include "support/test_support.h"
#include "zorvc.h"

namespace enc_test {

// A byte misalignment 0..15 rounded down to what an element of T allows.
template <class T>
constexpr size_t misalignFor(int m) {
  return size_t(m) - size_t(m) % sizeof(T);
}

// p, or null when this is the pointer a check case makes null.
template <class P>
P* nullAt(int which, int index, P* p) {
  return which == index ? nullptr : p;
}

// call(k) passes null for the k-th checked pointer (and may pass a bad
// range argument as well: pointers are tested first); each must return
// StatusNullPointer with nothing written.
template <class F>
void expectNullChecks(int count, const zt::Snapshot& snap, F call) {
  for (int k = 0; k < count; ++k) {
    SCOPED_TRACE(k);
    EXPECT_STATUS_NOTHING_WRITTEN(call(k), StatusNullPointer, snap);
  }
}

// C = A * B for n x n matrices of int64.
inline void matMul(const int64_t* a, const int64_t* b, int64_t* c, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      int64_t s = 0;
      for (int k = 0; k < n; ++k) s += a[i * n + k] * b[k * n + j];
      c[i * n + j] = s;
    }
}

// M * X * M^T.
inline void sandwich(const int64_t* m, const int64_t* x, int64_t* y, int n) {
  int64_t t[64], mt[64];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) mt[i * n + j] = m[j * n + i];
  matMul(m, x, t, n);
  matMul(t, mt, y, n);
}

// The 4x4 forward core transform matrix and the 4x4 Hadamard matrix.
inline constexpr int64_t kCf[16] = {1, 1, 1, 1, 2, 1, -1, -2, 1, -1, -1, 1, 1, -2, 2, -1};
inline constexpr int64_t kH4[16] = {1, 1, 1, 1, 1, 1, -1, -1, 1, -1, -1, 1, 1, -1, 1, -1};

// The 8x8 forward transform matrix, times 8.
inline constexpr int64_t kT8[64] = {
    8,  8,   8,   8,  8,  8,   8,   8,   12, 10, 6,  3,  -3, -6,  -10, -12, 8,  4,   -4, -8, -8,  -4,
    4,  8,   10,  -3, -12, -6, 6,   12,  3,  -10, 8,  -8, -8, 8,   8,   -8,  -8, 8,   6,  -12, 3,   10,
    -10, -3, 12,  -6, 4,  -8,  8,   -4,  -4, 8,   -8, 4,  3,  -6,  10,  -12, 12, -10, 6,  -3};

}  // namespace enc_test
