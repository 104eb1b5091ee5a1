// Inputs of an 8x8 inverse transform around the bound of its unsaturated
// 16-bit passes: rows within a bound near 4095 / 4096 (up to 5200) or within
// 600, some rows all +-bound in a random sign pattern (the largest sums of the
// row pass); or only column 0 coded, +-bound in a sign pattern, whose row pass
// gives every column those values (the largest sums of the column pass).
#pragma once
#include <cstdint>

#include "support/test_support.h"

namespace zt {

inline void transformBoundBlock(int16_t* c) {
  const int64_t a = 4000 + randInt(0, 1200);
  const uint32_t rows = uint32_t(randInt(1, 255)), signRows = uint32_t(randInt(0, 255));
  for (int i = 0; i < 64; ++i) {
    const int64_t lim = (rows >> (i / 8)) & 1 ? a : 600;
    const bool pattern = (signRows >> (i / 8)) & 1;
    c[i] = int16_t(pattern || randInt(0, 2) == 0 ? (randInt(0, 1) ? lim : -lim) : randInt(-lim, lim));
  }
  if (randInt(0, 3) == 0)
    for (int i = 0; i < 64; ++i) c[i] = int16_t(i % 8 ? 0 : ((signRows >> (i / 8)) & 1 ? a : -a));
}

// The same with rows `rows`..7 cleared (the blocks of the shorter form for
// rows up to 4; more rows take the general form).
inline void transformBoundBlockRows(int16_t* c, int rows) {
  transformBoundBlock(c);
  for (int i = 8 * rows; i < 64; ++i) c[i] = 0;
}

// Inputs around the weighted bound of the unsaturated 16-bit passes: a pass's
// inputs d0..d7 (in one lane) with A + 2B near 32765, A the sum of |d| at even
// positions, B at odd ones, signed like one row of the inverse transform
// (which gives its largest sums), or at random. Either every row of a block
// (the row pass), or column 0 only, whose row pass gives every column these
// values (the column pass).
// Another bound (a smaller one that also limits the pass's results): the
// same around it, the random targets within [lo, hi].
inline void weightedBoundBlock(int16_t* c, int64_t bound = 32765, int64_t lo = 30000, int64_t hi = 65535) {
  // Signs of the inverse transform's rows (output i from input k).
  static constexpr int kRows[8][8] = {{8, 12, 8, 10, 8, 6, 4, 3},      {8, 10, 4, -3, -8, -12, -8, -6},
                                      {8, 6, -4, -12, -8, 3, 8, 10},   {8, 3, -8, -6, 8, 10, -4, -12},
                                      {8, -3, -8, 6, 8, -10, -4, 12},  {8, -6, -4, 12, -8, -3, 8, -10},
                                      {8, -10, 4, 3, -8, 12, -8, 6},   {8, -12, 8, -10, 8, -6, 4, -3}};
  const auto vector = [=](int16_t* v, int stride) {
    const int64_t target = randInt(0, 3) ? bound + randInt(-6, 6) : randInt(lo, hi);
    int64_t a[8], w = 0;
    for (int k = 0; k < 8; ++k) {
      a[k] = randInt(0, 2) ? randInt(0, 8191) : 0;
      w += (k & 1 ? 2 : 1) * a[k];
    }
    if (w == 0) a[0] = w = 1;
    int64_t rest = 0;  // scaled to the target, a0 taking the remainder
    for (int k = 1; k < 8; ++k) rest += (k & 1 ? 2 : 1) * (a[k] = a[k] * target / w);
    a[0] = target - rest;
    for (int k = 0; k < 8; ++k) a[k] = a[k] > 32767 ? 32767 : a[k];
    const int row = int(randInt(0, 8));  // 8: random signs
    const int64_t flip = randInt(0, 1) ? 1 : -1;
    for (int k = 0; k < 8; ++k) {
      const int64_t sign = row < 8 ? (kRows[row][k] < 0 ? -flip : flip) : (randInt(0, 1) ? 1 : -1);
      v[k * stride] = int16_t(sign * a[k]);
    }
  };
  for (int i = 0; i < 64; ++i) c[i] = 0;
  if (randInt(0, 1))
    for (int i = 0; i < 8; ++i) vector(c + 8 * i, 1);
  else
    vector(c, 8);
}

}  // namespace zt
