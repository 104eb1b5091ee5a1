#include "legacy/mpeg4/qpel_kernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "mc/rows.h"

namespace zorvc {
namespace {

// Index into the (last+1)-sample area of position k in -3..last+3: the edge
// samples repeat mirrored inside it.
constexpr int mirror(int k, int last) { return k < 0 ? -k - 1 : k > last ? 2 * last + 1 - k : k; }

inline int halfFilter(const int* a, int r) {  // a points at a(0)
  const int s = 20 * (a[0] + a[1]) - 6 * (a[-1] + a[2]) + 3 * (a[-2] + a[3]) - (a[-3] + a[4]) + 16 - r;
  return std::clamp(s >> 5, 0, 255);
}

// ---- 128-bit form ----
// HF of 8 outputs from eight tap inputs at(0) .. at(7) (16-bit lanes).
template <class At>
inline __m128i filter8(At at, __m128i addend) {
  const __m128i s20 = _mm_add_epi16(at(3), at(4));
  const __m128i s6 = _mm_add_epi16(at(2), at(5));
  const __m128i s3 = _mm_add_epi16(at(1), at(6));
  const __m128i s1 = _mm_add_epi16(at(0), at(7));
  __m128i v = _mm_mullo_epi16(s20, _mm_set1_epi16(20));
  v = _mm_sub_epi16(v, _mm_mullo_epi16(s6, _mm_set1_epi16(6)));
  v = _mm_add_epi16(v, _mm_mullo_epi16(s3, _mm_set1_epi16(3)));
  v = _mm_sub_epi16(v, _mm_add_epi16(s1, addend));
  return _mm_srai_epi16(v, 5);
}

inline __m128i widen8(const uint8_t* p) {
  return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// Horizontal: outputs from e[0..14] (e[3] is a(0) of the first output).
inline __m128i filterRow8(const uint8_t* e, __m128i addend) {
  return filter8([e](int k) { return widen8(e + k); }, addend);
}
// Vertical: rows[k] points at row i-3+k.
inline __m128i filterRows8(const uint8_t* const* rows, int col, __m128i addend) {
  return filter8([rows, col](int k) { return widen8(rows[k] + col); }, addend);
}

// (p + q + 1 - r) >> 1 on bytes.
inline __m128i average(__m128i p, __m128i q, int r) {
  const __m128i up = _mm_avg_epu8(p, q);
  return r ? _mm_sub_epi8(up, _mm_and_si128(_mm_xor_si128(p, q), _mm_set1_epi8(1))) : up;
}

using mc::simd::load;
using mc::simd::store;

// One horizontal-stage row of W values from a source row (reads W + 1
// samples when fx is not 0, W otherwise).
template <int W>
inline __m128i horizontalRow(const uint8_t* s, int fx, int r) {
  if (fx == 0) {
    alignas(16) uint8_t t[16];
    std::memcpy(t, s, W);
    return load<W>(t);
  }
  alignas(16) uint8_t e[W + 8 + 8] = {};
  std::memcpy(e + 3, s, W + 1);
  for (int k = 1; k <= 3; ++k) {
    e[3 - k] = s[k - 1];
    e[3 + W + k] = s[W - k + 1];
  }
  const __m128i addend = _mm_set1_epi16(int16_t(r - 16));
  __m128i hf;
  if constexpr (W == 16)
    hf = _mm_packus_epi16(filterRow8(e, addend), filterRow8(e + 8, addend));
  else
    hf = _mm_packus_epi16(filterRow8(e, addend), _mm_setzero_si128());
  if (fx == 2) return hf;
  return average(hf, load<W>(e + 3 + (fx == 3 ? 1 : 0)), r);
}

template <int W>
void quarterPel(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int acc, int r, int rows) {
  const int fx = acc & 3, fy = acc >> 2;
  if (fy == 0) {
    for (int i = 0; i < rows; ++i)
      store<W>(pDst + ptrdiff_t(i) * dstStep, horizontalRow<W>(pSrc + ptrdiff_t(i) * srcStep, fx, r));
    return;
  }
  alignas(16) uint8_t h[17][16];
  for (int i = 0; i <= rows; ++i) {
    const __m128i v = horizontalRow<W>(pSrc + ptrdiff_t(i) * srcStep, fx, r);
    _mm_store_si128(reinterpret_cast<__m128i*>(h[i]), v);
  }
  const uint8_t* rp[8];
  const __m128i addend = _mm_set1_epi16(int16_t(r - 16));
  for (int i = 0; i < rows; ++i) {
    for (int k = 0; k < 8; ++k) rp[k] = h[mirror(i - 3 + k, rows)];
    __m128i v;
    if constexpr (W == 16)
      v = _mm_packus_epi16(filterRows8(rp, 0, addend), filterRows8(rp, 8, addend));
    else
      v = _mm_packus_epi16(filterRows8(rp, 0, addend), _mm_setzero_si128());
    if (fy == 1) v = average(v, load<W>(h[i]), r);
    if (fy == 3) v = average(v, load<W>(h[i + 1]), r);
    store<W>(pDst + ptrdiff_t(i) * dstStep, v);
  }
}

}  // namespace

void ownzoriInterpolateQuarterPel16xN_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                   int32_t dstStep, int32_t acc, int32_t rounding, int32_t rows) {
  quarterPel<16>(pSrc, srcStep, pDst, dstStep, acc, rounding, rows);
}

void ownzoriInterpolateQuarterPel8x8_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                  int32_t dstStep, int32_t acc, int32_t rounding) {
  quarterPel<8>(pSrc, srcStep, pDst, dstStep, acc, rounding, 8);
}

namespace ref {

void ownzoriInterpolateQuarterPel_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                               int32_t dstStep, int32_t acc, int32_t rounding, int32_t width,
                                               int32_t rows) {
  const int fx = acc & 3, fy = acc >> 2, r = rounding;
  const int w = width, n = rows;
  auto src = [&](int i, int j) { return int(pSrc[ptrdiff_t(i) * srcStep + j]); };
  int hv[17][16];
  for (int i = 0; i < (fy ? n + 1 : n); ++i)
    for (int j = 0; j < w; ++j) {
      if (fx == 0) {
        hv[i][j] = src(i, j);
        continue;
      }
      int a[8];
      for (int k = 0; k < 8; ++k) a[k] = src(i, mirror(j - 3 + k, w));
      const int half = halfFilter(a + 3, r);
      hv[i][j] = fx == 2 ? half : (half + src(i, fx == 1 ? j : j + 1) + 1 - r) >> 1;
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < w; ++j) {
      int out = hv[i][j];
      if (fy) {
        int a[8];
        for (int k = 0; k < 8; ++k) a[k] = hv[mirror(i - 3 + k, n)][j];
        const int half = halfFilter(a + 3, r);
        out = fy == 2 ? half : (half + hv[fy == 1 ? i : i + 1][j] + 1 - r) >> 1;
      }
      pDst[ptrdiff_t(i) * dstStep + j] = uint8_t(out);
    }
}

}  // namespace ref
}  // namespace zorvc
