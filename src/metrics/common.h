// Helpers shared by the metric kernels: byte-step row addressing, loads that
// stay inside a row, horizontal sums, and the position of a code.
#pragma once
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/arith.h"
#include "core/block_arith_util.h"
#include "core/placement.h"
#include "mc/half_sample.h"
#include "mc/rows.h"


namespace zorvc::metrics {

using mc::Pos;
using mc::Rows4;
using blk::getAt;
using blk::load16;
using blk::load4;
using blk::load8;
using blk::rowAt;

// Rows of a block four at a time from a base that moves on in place: row k
// of the group by base + k * step (3 * step kept), the next group by one
// addition to the base, which the barrier keeps as it is (no row is
// re-derived from the one before, and the start needs no copy).
class RowGroups4 {
 public:
  RowGroups4(const uint8_t* p, int32_t step) : b_(p), step_(step), step3_(3 * ptrdiff_t(step)) {}
  const uint8_t* at(int k) const { return k == 0 ? b_ : k == 1 ? b_ + step_ : k == 2 ? b_ + 2 * step_ : b_ + step3_; }
  // Back by n rows (rare paths), and the step.
  void rewind(int n) { b_ -= n * step_; }
  int32_t step() const {  // from the widened copy: the caller's own step need not stay live
    ptrdiff_t s = step_;
    asm("" : "+r"(s));
    return int32_t(s);
  }
  void next() {  // one lea: 4 * step kept in a register of its own would cost a saved register
    asm("lea (%0,%1,4), %0" : "+r"(b_) : "r"(step_));
  }

 private:
  const uint8_t* b_;
  ptrdiff_t step_, step3_;
};

// Bits 2-3 of a position code: 4 vertical, 8 horizontal, 12 both.
constexpr Pos posOfCode(int32_t code) { return mc::posOfSelector((code >> 2) & 3); }

// Sum of the two 64-bit lanes of a psadbw total (or any small 64-bit sums),
// in lane 0.
inline __m128i sum64v(__m128i v) { return _mm_add_epi64(v, _mm_unpackhi_epi64(v, v)); }
inline int32_t sum64(__m128i v) { return _mm_cvtsi128_si32(sum64v(v)); }

// Sum of four 32-bit lanes, wrapping, in lane 0.
inline __m128i sum32v(__m128i v) {
  v = _mm_add_epi32(v, _mm_unpackhi_epi64(v, v));
  return _mm_add_epi32(v, _mm_shuffle_epi32(v, 1));
}
inline int32_t sum32(__m128i v) { return _mm_cvtsi128_si32(sum32v(v)); }

// Lane 0 stored straight from the vector register (no trip through a
// general register on the way to the caller's word).
inline void storeLane0(int32_t* p, __m128i v) { _mm_storeu_si32(p, v); }

inline __m128i ones16() { return _mm_set1_epi16(1); }

// |a - b| of unsigned bytes and unsigned 16-bit lanes.
inline __m128i absDiffU8(__m128i a, __m128i b) { return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)); }
inline __m128i absDiffU16(__m128i a, __m128i b) { return _mm_or_si128(_mm_subs_epu16(a, b), _mm_subs_epu16(b, a)); }

// 8 rows of 8 bytes: two rows per register (row y low, y + 1 high).
inline __m128i loadTwo8(const uint8_t* p, int32_t step, int y) {
  return _mm_unpacklo_epi64(load8(rowAt(p, step, y)), load8(rowAt(p, step, y + 1)));
}

}  // namespace zorvc::metrics
