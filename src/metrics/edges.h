// Edge counts of a 16x16 block: positions x, y in 0..14 whose right or lower
// neighbour differs by more than a threshold. The marks of a column are
// summed over the rows in lanes and counted once at the end: N only grows,
// so the flag is the same as with a test after every row.
#pragma once
#include "metrics/common.h"

namespace zorvc {
namespace metrics {

inline int32_t edgeCount8u(const uint8_t* s, int32_t ss, uint8_t threshold) {
  const __m128i t = _mm_set1_epi8(char(threshold)), zero = _mm_setzero_si128();
  const __m128i firstFifteen = _mm_setr_epi8(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0);
  __m128i marks = zero, cur = load16(s);
  for (int y = 0; y < 15; ++y) {
    const __m128i below = load16(rowAt(s, ss, y + 1));
    const __m128i over = _mm_or_si128(_mm_subs_epu8(absDiffU8(cur, _mm_srli_si128(cur, 1)), t),
                                      _mm_subs_epu8(absDiffU8(cur, below), t));
    marks = _mm_add_epi8(marks, _mm_andnot_si128(_mm_cmpeq_epi8(over, zero), firstFifteen));
    cur = below;
  }
  return sum64(_mm_sad_epu8(marks, zero));
}

inline int32_t edgeCount16u(const uint16_t* s, int32_t ss, uint16_t threshold) {
  const __m128i t = _mm_set1_epi16(int16_t(threshold)), zero = _mm_setzero_si128();
  const __m128i one = ones16(), firstSeven = _mm_setr_epi16(1, 1, 1, 1, 1, 1, 1, 0);
  auto row = [&](int y, __m128i& a, __m128i& b) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(rowAt(s, ss, y));
    a = load16(p), b = load16(p + 16);
  };
  auto mark = [&](__m128i v, __m128i right, __m128i below, __m128i keep) {
    const __m128i over = _mm_or_si128(_mm_subs_epu16(absDiffU16(v, right), t), _mm_subs_epu16(absDiffU16(v, below), t));
    return _mm_andnot_si128(_mm_cmpeq_epi16(over, zero), keep);
  };
  __m128i marks = zero, a, b;
  row(0, a, b);
  for (int y = 0; y < 15; ++y) {
    __m128i na, nb;
    row(y + 1, na, nb);
    marks = _mm_add_epi16(marks, mark(a, _mm_alignr_epi8(b, a, 2), na, one));
    marks = _mm_add_epi16(marks, mark(b, _mm_srli_si128(b, 2), nb, firstSeven));
    a = na, b = nb;
  }
  return sum32(_mm_madd_epi16(marks, one));
}

}  // namespace metrics

namespace ref {
template <class T>
inline int32_t edgeCount(const T* s, int32_t ss, uint32_t threshold) {
  auto at = [&](int x, int y) { return int32_t(blk::getAt(blk::rowAt(s, ss, y), x)); };
  int32_t n = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x)
      if (uint32_t(std::abs(at(x, y) - at(x + 1, y))) > threshold ||
          uint32_t(std::abs(at(x, y) - at(x, y + 1))) > threshold)
        ++n;
  return n;
}
}  // namespace ref

}  // namespace zorvc
