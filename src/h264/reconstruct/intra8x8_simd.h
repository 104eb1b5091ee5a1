// Vector form of the Intra8x8 reference filter and of the vertical,
// horizontal and DC modes, for 8-bit and 16-bit samples held in 16-bit
// lanes; the other modes take the plain predictors of intra_predict.h from
// the same filtered samples. The three-tap filter is a rounded-down average
// of the outer samples followed by a rounded-up average with the centre one,
// which equals (a + 2b + c + 2) >> 2 for any 16-bit samples.
#pragma once
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "h264/reconstruct/intra_predict.h"
#include "h264/reconstruct/recon_layout.h"

namespace zorvc::intra8x8_simd {

// Filtered references: top[0] = x 0..7, top[1] = x 8..15, left = y 0..7.
struct Refs {
  __m128i top[2];
  __m128i left;
  int32_t topLeft;
};

// Eight samples of a row in 16-bit lanes, and back.
inline __m128i loadRow(const uint8_t* p) { return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))); }
inline __m128i loadRow(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void storeRow(uint8_t* p, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
}
inline void storeRow(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// p[-1, y] of rows 0..7 in lane y, read one sample at a time: the left
// column is often the previous block's just written right column, and a
// load that covers only part of a pending store would wait for it. Two
// chains of inserts, joined at the end.
template <class S>
[[gnu::always_inline]] inline __m128i loadLeft(const S* blk, int32_t step) {
  const S* q = blk - 1;
  const RowSteps o = rowSteps(step);
  const S* q4 = q + 4 * o.s;
  __m128i lo = _mm_cvtsi32_si128(q[0]), hi = _mm_cvtsi32_si128(q4[0]);
  lo = _mm_insert_epi16(lo, q[o.s], 1);
  hi = _mm_insert_epi16(hi, q4[o.s], 1);
  lo = _mm_insert_epi16(lo, q[o.s2], 2);
  hi = _mm_insert_epi16(hi, q4[o.s2], 2);
  lo = _mm_insert_epi16(lo, q[o.s3], 3);
  hi = _mm_insert_epi16(hi, q4[o.s3], 3);
  return _mm_unpacklo_epi64(lo, hi);
}

// (a + 2b + c + 2) >> 2, exact for 16-bit samples.
inline __m128i avg3(__m128i a, __m128i b, __m128i c) {
  const __m128i down = _mm_sub_epi16(_mm_avg_epu16(a, c), _mm_and_si128(_mm_xor_si128(a, c), _mm_set1_epi16(1)));
  return _mm_avg_epu16(down, b);
}

// Lanes 0..7 of [prev | v] shifted up by one lane: lane 0 = `first`.
inline __m128i shiftInFirst(__m128i v, __m128i prev) { return _mm_alignr_epi8(v, prev, 14); }
// v shifted down by one lane, the top lane taken from `next` lane 0.
inline __m128i shiftInNext(__m128i v, __m128i next) { return _mm_alignr_epi8(next, v, 2); }
// v shifted down by one lane, the top lane repeated.
inline __m128i shiftDownRepeat(__m128i v) { return _mm_blend_epi16(_mm_srli_si128(v, 2), v, 0x80); }

// A block of the same macroblock left as its prediction, with its bottom
// row and right column in registers: the blocks after it take their
// neighbours from here instead of reloading what was just stored.
struct Known {
  bool valid = false;
  __m128i row7, col7;
};
inline const Known* usable(const Known* k) { return k && k->valid ? k : nullptr; }

// The neighbours within the macroblock that are known come from above,
// aboveRight, leftOf (its right column) and aboveLeft (its sample (7, 7)).
template <class S>
[[gnu::always_inline]] inline Refs filter(const S* blk, int32_t step, uint32_t avail, int32_t fallback,
                                          const Known* above = nullptr, const Known* aboveRight = nullptr,
                                          const Known* leftOf = nullptr, const Known* aboveLeft = nullptr) {
  const bool top = avail & kAvailTop, left = avail & kAvailLeft, tl = avail & kAvailTopLeft,
             tr = avail & kAvailTopRight;
  const S* up = blk - step;
  const __m128i fb = _mm_set1_epi16(int16_t(fallback));
  const Known *a = usable(above), *ar = usable(aboveRight), *lo = usable(leftOf), *al = usable(aboveLeft);
  const __m128i t0 = top ? (a ? a->row7 : loadRow(up)) : fb;
  const __m128i t1 = tr ? (ar ? ar->row7 : loadRow(up + 8))
                        : _mm_shuffle_epi32(_mm_shufflehi_epi16(t0, 0xFF), 0xFF);  // p[7, -1]
  const int32_t rawTl = tl ? (al ? int32_t(uint16_t(_mm_extract_epi16(al->row7, 7))) : int32_t(up[-1])) : fallback;
  const __m128i l = left ? (lo ? lo->col7 : loadLeft(blk, step)) : fb;
  const int32_t t0s = _mm_extract_epi16(t0, 0), l0s = _mm_extract_epi16(l, 0);
  Refs r{{t0, t1}, l, rawTl};
  if (top) {
    const __m128i first = _mm_set1_epi16(int16_t(tl ? rawTl : t0s));
    r.top[0] = avg3(shiftInFirst(t0, first), t0, shiftInNext(t0, t1));
    r.top[1] = avg3(shiftInFirst(t1, t0), t1, shiftDownRepeat(t1));
  }
  if (tl) {
    if (top && left)
      r.topLeft = (t0s + 2 * rawTl + l0s + 2) >> 2;
    else if (top)
      r.topLeft = (3 * rawTl + t0s + 2) >> 2;
    else if (left)
      r.topLeft = (3 * rawTl + l0s + 2) >> 2;
  }
  if (left) r.left = avg3(shiftInFirst(l, _mm_set1_epi16(int16_t(tl ? rawTl : l0s))), l, shiftDownRepeat(l));
  return r;
}

// The filtered samples in the plain record.
inline Intra8x8Refs toPlain(const Refs& r) {
  alignas(16) uint16_t t[16], l[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(t), r.top[0]);
  _mm_store_si128(reinterpret_cast<__m128i*>(t + 8), r.top[1]);
  _mm_store_si128(reinterpret_cast<__m128i*>(l), r.left);
  Intra8x8Refs p{};
  p.topLeft = r.topLeft;
  for (int i = 0; i < 16; ++i) p.top[i] = t[i];
  for (int i = 0; i < 8; ++i) p.left[i] = l[i];
  return p;
}

// The 32-bit lanes of v widened from eight 16-bit lanes, pairwise summed.
inline __m128i widenSum(__m128i v) {
  return _mm_add_epi32(_mm_cvtepu16_epi32(v), _mm_unpackhi_epi16(v, _mm_setzero_si128()));
}

// (sum of the 32-bit lanes of s + kRound) >> kShift in every 16-bit lane,
// kept in vector registers (the DC is on the path to the next block).
template <int kRound, int kShift>
inline __m128i dcFill(__m128i s) {
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
  s = _mm_srli_epi32(_mm_add_epi32(s, _mm_set1_epi32(kRound)), kShift);
  return _mm_packus_epi32(s, s);
}

template <class S>
[[gnu::always_inline]] inline void fill(S* blk, int32_t step, __m128i v) {
  const RowSteps o = rowSteps(step);
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h, blk += 4 * o.s) {
    storeRow(blk, v);
    storeRow(blk + o.s, v);
    storeRow(blk + o.s2, v);
    storeRow(blk + o.s3, v);
  }
}

// Writes the prediction of `mode`; returns the block's bottom row and right
// column for the modes that form them in registers (vertical, horizontal,
// DC), nothing valid for the others. kVectorModes: the caller has tested
// that the mode is one of those three (then no plain predictor is called).
template <bool kVectorModes = false, class S>
[[gnu::always_inline]] inline Known predict(const Refs& r, uint32_t mode, uint32_t avail, int32_t fallback, S* blk,
                                            int32_t step) {
  const auto same = [](__m128i v) { return Known{true, v, v}; };
  const auto lane7 = [](__m128i v) { return _mm_shuffle_epi32(_mm_shufflehi_epi16(v, 0xFF), 0xFF); };
  // Modes above 1 are DC there, so the plain path folds away.
  switch (kVectorModes ? (mode < 2 ? mode : 2u) : mode) {
    case 0:
      fill(blk, step, r.top[0]);
      return Known{true, r.top[0], lane7(r.top[0])};
    case 1: {
      const __m128i lo = _mm_unpacklo_epi16(r.left, r.left), hi = _mm_unpackhi_epi16(r.left, r.left);
      storeRow(blk, _mm_shuffle_epi32(lo, 0x00));
      storeRow(blk + step, _mm_shuffle_epi32(lo, 0x55));
      storeRow(blk + ptrdiff_t(2) * step, _mm_shuffle_epi32(lo, 0xAA));
      storeRow(blk + ptrdiff_t(3) * step, _mm_shuffle_epi32(lo, 0xFF));
      storeRow(blk + ptrdiff_t(4) * step, _mm_shuffle_epi32(hi, 0x00));
      storeRow(blk + ptrdiff_t(5) * step, _mm_shuffle_epi32(hi, 0x55));
      storeRow(blk + ptrdiff_t(6) * step, _mm_shuffle_epi32(hi, 0xAA));
      const __m128i last = _mm_shuffle_epi32(hi, 0xFF);
      storeRow(blk + ptrdiff_t(7) * step, last);
      return Known{true, last, r.left};
    }
    case 2: {
      const bool top = avail & kAvailTop, left = avail & kAvailLeft;
      __m128i v = _mm_set1_epi16(int16_t(fallback));
      if (top && left)
        v = dcFill<8, 4>(_mm_add_epi32(widenSum(r.top[0]), widenSum(r.left)));
      else if (top)
        v = dcFill<4, 3>(widenSum(r.top[0]));
      else if (left)
        v = dcFill<4, 3>(widenSum(r.left));
      fill(blk, step, v);
      return same(v);
    }
    default:
      predictIntra8x8(toPlain(r), mode, avail, fallback, blk, step);
      return Known{};
  }
}

}  // namespace zorvc::intra8x8_simd
