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

}  // namespace zt
