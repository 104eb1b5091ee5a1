// Plain forms of the luma kernels: the same 16-bit centre arithmetic as the
// vector kernels, one sample at a time, templated over the kernel record so
// that deeper samples can reuse them.
#pragma once
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "core/arith.h"
#include "h264/inter/inter_records.h"

namespace zorvc::ref {

template <class Sample>
inline int32_t sixTap(const Sample* p, ptrdiff_t d) {
  return p[-2 * d] - 5 * p[-d] + 20 * p[0] + 20 * p[d] - 5 * p[2 * d] + p[3 * d];
}

inline int32_t round5(int32_t v, int32_t maxVal) { return clipPixel((v + 16) >> 5, maxVal); }
inline int32_t avg(int32_t a, int32_t b) { return (a + b + 1) >> 1; }

// Centre sample from six unrounded horizontal sums. Bytes take the vector
// kernels' 16-bit route, where the one subtraction that can leave 16 bits
// saturates only where the result clamps anyway; deeper samples form the
// sum directly in 32 bits.
template <class Sample>
inline int32_t centre(const int32_t* t, int32_t maxVal) {
  const int32_t a = t[0] + t[5], b = t[1] + t[4], c = t[2] + t[3];
  if constexpr (sizeof(Sample) == 1) {
    const int32_t u = sat16(((a - b) >> 2) - (b - c));
    return clipPixel(((u >> 2) + c + 32) >> 6, maxVal);
  } else {
    return clipPixel((a - 5 * b + 20 * c + 512) >> 10, maxVal);
  }
}

// Largest sample value of a record's samples; records of deeper samples add
// their own overload.
constexpr int32_t lumaMaxValue(const InterpolationArgs&) { return 255; }

// The member for position (DX, DY) and width W over any kernel record with
// the fields of BasicInterpolationArgs: 16-row strips, fixed storage.
template <int W, int DX, int DY, class Args>
void interpolate(const Args* args) {
  using Sample = std::remove_cv_t<std::remove_pointer_t<decltype(args->pSrc)>>;
  const int32_t kMax = lumaMaxValue(*args);
  constexpr int kStrip = 16;
  const ptrdiff_t ss = args->srcStep, ds = args->dstStep;
  for (int32_t y0 = 0; y0 < args->height; y0 += kStrip) {
    const int32_t rows = std::min<int32_t>(kStrip, args->height - y0);
    const Sample* src = args->pSrc + y0 * ss;
    Sample* dst = args->pDst + y0 * ds;
    int32_t sums[kStrip + 5][W];  // horizontal sums of rows -2 .. rows + 2
    if constexpr (DX == 2 && DY != 0)
      for (int32_t r = 0; r < rows + 5; ++r)
        for (int x = 0; x < W; ++x) sums[r][x] = sixTap(src + (r - 2) * ss + x, 1);
    for (int32_t y = 0; y < rows; ++y) {
      const Sample* s = src + y * ss;
      for (int x = 0; x < W; ++x) {
        int32_t v;
        if constexpr (DX == 2 && DY != 0) {  // f, j, q
          int32_t col[6];
          for (int k = 0; k < 6; ++k) col[k] = sums[y + k][x];
          const int32_t j = centre<Sample>(col, kMax);
          v = DY == 1 ? avg(j, round5(col[2], kMax)) : DY == 3 ? avg(j, round5(col[3], kMax)) : j;
        } else if constexpr (DY == 2 && DX != 0) {  // i, k
          int32_t col[6];
          for (int k = 0; k < 6; ++k) col[k] = sixTap(s + (k - 2) * ss + x, 1);
          v = avg(centre<Sample>(col, kMax), round5(sixTap(s + x + (DX == 3), ss), kMax));
        } else if constexpr (DY == 0) {  // a, b, c
          const int32_t b = round5(sixTap(s + x, 1), kMax);
          v = DX == 2 ? b : avg(b, s[x + (DX == 3)]);
        } else if constexpr (DX == 0) {  // d, h, n
          const int32_t h = round5(sixTap(s + x, ss), kMax);
          v = DY == 2 ? h : avg(h, s[x + (DY == 3) * ss]);
        } else {  // e, g, p, r
          v = avg(round5(sixTap(s + x + (DY == 3) * ss, 1), kMax), round5(sixTap(s + x + (DX == 3), ss), kMax));
        }
        dst[y * ds + x] = static_cast<Sample>(v);
      }
    }
  }
}

template <int W, class Args>
void copy(const Args* args) {
  for (int32_t y = 0; y < args->height; ++y)
    std::memcpy(args->pDst + y * ptrdiff_t(args->dstStep), args->pSrc + y * ptrdiff_t(args->srcStep),
                W * sizeof(*args->pSrc));
}

}  // namespace zorvc::ref
