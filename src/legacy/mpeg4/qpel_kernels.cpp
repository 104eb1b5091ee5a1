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
// Byte pairs times the tap pairs (-1, 3), (-6, 20), (20, -6), (3, -1), summed
// in 16-bit lanes; p[k] holds, per lane, the input pair starting at tap 2k.
inline __m128i tapPairs(const __m128i* p, __m128i addend) {
  const __m128i t0 = _mm_maddubs_epi16(p[0], _mm_set1_epi16(int16_t(0x03FF)));  // (-1, 3)
  const __m128i t1 = _mm_maddubs_epi16(p[1], _mm_set1_epi16(int16_t(0x14FA)));  // (-6, 20)
  const __m128i t2 = _mm_maddubs_epi16(p[2], _mm_set1_epi16(int16_t(0xFA14)));  // (20, -6)
  const __m128i t3 = _mm_maddubs_epi16(p[3], _mm_set1_epi16(int16_t(0xFF03)));  // (3, -1)
  const __m128i s = _mm_add_epi16(_mm_add_epi16(t0, t1), _mm_add_epi16(t2, t3));
  return _mm_srai_epi16(_mm_add_epi16(s, addend), 5);
}

// Eight horizontal outputs from a window whose byte k is a(-3) of output 0
// plus k.
inline __m128i filterWindow(__m128i win, __m128i addend) {
  const __m128i pairs[4] = {
      _mm_shuffle_epi8(win, _mm_setr_epi8(0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8)),
      _mm_shuffle_epi8(win, _mm_setr_epi8(2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10)),
      _mm_shuffle_epi8(win, _mm_setr_epi8(4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12)),
      _mm_shuffle_epi8(win, _mm_setr_epi8(6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14))};
  return tapPairs(pairs, addend);
}

// (p + q + 1 - r) >> 1 on bytes.
inline __m128i average(__m128i p, __m128i q, int r) {
  const __m128i up = _mm_avg_epu8(p, q);
  return r ? _mm_sub_epi8(up, _mm_and_si128(_mm_xor_si128(p, q), _mm_set1_epi8(1))) : up;
}

using mc::simd::load;
using mc::simd::store;

// One horizontal-stage row of W values from a source row (reads W + 1
// samples when fx is not 0, W otherwise). The mirrored edge samples come
// from byte shuffles of the loaded row.
template <int W>
inline __m128i horizontalRow(const uint8_t* s, int fx, int r) {
  const __m128i a = load<W>(s);  // columns 0..W-1
  if (fx == 0) return a;
  const int last = s[W];
  const __m128i addend = _mm_set1_epi16(int16_t(16 - r));
  __m128i hf, right;
  if constexpr (W == 16) {
    // Columns -3..12, and 5..19 with 16, 17 = column 16, 18 = 15, 19 = 14.
    const __m128i lo = _mm_shuffle_epi8(a, _mm_setr_epi8(2, 1, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
    __m128i hi = _mm_shuffle_epi8(a, _mm_setr_epi8(5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1, -1, 15, 14, -1));
    hi = _mm_insert_epi8(_mm_insert_epi8(hi, last, 11), last, 12);
    hf = _mm_packus_epi16(filterWindow(lo, addend), filterWindow(hi, addend));
    right = _mm_insert_epi8(_mm_srli_si128(a, 1), last, 15);
  } else {
    // Columns -3..11: 8, 9 = column 8, 10 = 7, 11 = 6.
    __m128i e = _mm_shuffle_epi8(a, _mm_setr_epi8(2, 1, 0, 0, 1, 2, 3, 4, 5, 6, 7, -1, -1, 7, 6, -1));
    e = _mm_insert_epi8(_mm_insert_epi8(e, last, 11), last, 12);
    hf = _mm_packus_epi16(filterWindow(e, addend), _mm_setzero_si128());
    right = _mm_insert_epi8(_mm_srli_si128(a, 1), last, 7);
  }
  if (fx == 2) return hf;
  return average(hf, fx == 1 ? a : right, r);
}

// Interleaved pairs of consecutive rows of the horizontal stage: pr[j][0]
// (and pr[j][1] for the high columns) holds rows j and j + 1 byte by byte,
// so each vertical output row reads four pairs and needs no unpacking.
template <int W>
inline void rowPairs(const uint8_t (*h)[16], __m128i (*pr)[2], int count) {
  for (int j = 0; j < count; ++j) {
    const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(h[j]));
    const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(h[j + 1]));
    pr[j][0] = _mm_unpacklo_epi8(a, b);
    if constexpr (W == 16) pr[j][1] = _mm_unpackhi_epi8(a, b);
  }
}

// Vertical filter of W columns of output row i from the pairs starting at
// pr[i] (rows i-3..i+4).
template <int W>
inline __m128i verticalRow(const __m128i (*pr)[2], __m128i addend) {
  const __m128i lo[4] = {pr[0][0], pr[2][0], pr[4][0], pr[6][0]};
  const __m128i l = tapPairs(lo, addend);
  if constexpr (W == 8) {
    return _mm_packus_epi16(l, l);
  } else {
    const __m128i hi[4] = {pr[0][1], pr[2][1], pr[4][1], pr[6][1]};
    return _mm_packus_epi16(l, tapPairs(hi, addend));
  }
}

inline void copyRow(uint8_t* to, const uint8_t* from) {
  _mm_store_si128(reinterpret_cast<__m128i*>(to), _mm_load_si128(reinterpret_cast<const __m128i*>(from)));
}

template <int W>
void quarterPel(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int acc, int r, int rows) {
  const int fx = acc & 3, fy = acc >> 2;
  if (fy == 0) {
    for (int i = 0; i < rows; ++i)
      store<W>(pDst + ptrdiff_t(i) * dstStep, horizontalRow<W>(pSrc + ptrdiff_t(i) * srcStep, fx, r));
    return;
  }
  // Rows -3..rows+3 of the horizontal stage (row k at h[k + 3]), the outer
  // three on each side mirrored.
  alignas(16) uint8_t h[16 + 8][16];
  for (int i = 0; i <= rows; ++i)
    _mm_store_si128(reinterpret_cast<__m128i*>(h[i + 3]), horizontalRow<W>(pSrc + ptrdiff_t(i) * srcStep, fx, r));
  for (int k = 0; k < 3; ++k) {
    copyRow(h[2 - k], h[3 + k]);
    copyRow(h[rows + 4 + k], h[rows + 3 - k]);
  }
  __m128i pr[16 + 6][2];
  rowPairs<W>(h, pr, rows + 6);
  const __m128i addend = _mm_set1_epi16(int16_t(16 - r));
  for (int i = 0; i < rows; ++i) {
    __m128i v = verticalRow<W>(pr + i, addend);
    if (fy == 1) v = average(v, load<W>(h[i + 3]), r);
    if (fy == 3) v = average(v, load<W>(h[i + 4]), r);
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
