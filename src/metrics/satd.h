// Hadamard SATD: sums of |H D H| over 4x4 sub-blocks, and the 8x8 transform.
// The last butterfly stage is folded: |p + q| + |p - q| = 2 max(|p|, |q|),
// the maxima of two registers' lane pairs gathered in one register (twice
// its lane sum is the total), or for the taller 8-wide blocks each max in
// the even lane of its pair (twice the even lanes' sum is the total).
#pragma once
#include "metrics/common.h"

namespace zorvc {
namespace metrics {

// 8 bytes twice; against +1 x 8 then (+1, -1) x 4: pair sums, pair differences.
inline __m128i rowStage8(const uint8_t* s, const uint8_t* r) {
  const __m128i pat = _mm_setr_epi8(1, 1, 1, 1, 1, 1, 1, 1, 1, -1, 1, -1, 1, -1, 1, -1);
  auto dup = [](const uint8_t* p) { return _mm_castpd_si128(_mm_movedup_pd(_mm_castsi128_pd(load8(p)))); };
  return _mm_sub_epi16(_mm_maddubs_epi16(dup(s), pat), _mm_maddubs_epi16(dup(r), pat));
}
// Two 4-byte rows, each twice; against (+2, +2, +2, +2, +2, -2, +2, -2):
// twice the pair sums and pair differences (the doubling of the SATD done
// here, so that the 4-wide totals need no widening multiply; each lane at
// most 4 x 255). Each row is broadcast straight from memory and the two are
// blended.
inline __m128i rowStage4(const uint8_t* s0, const uint8_t* s1, const uint8_t* r0, const uint8_t* r1) {
  const __m128i pat = _mm_setr_epi8(2, 2, 2, 2, 2, -2, 2, -2, 2, 2, 2, 2, 2, -2, 2, -2);
  auto bcast = [](const uint8_t* p) {  // one broadcast load; the copy keeps it free of alignment rules
    float f;
    std::memcpy(&f, p, 4);
    return _mm_set1_ps(f);
  };
  auto dup = [&](const uint8_t* a, const uint8_t* b) { return _mm_castps_si128(_mm_blend_ps(bcast(a), bcast(b), 0xC)); };
  return _mm_sub_epi16(_mm_maddubs_epi16(dup(s0, s1), pat), _mm_maddubs_epi16(dup(r0, r1), pat));
}

// 16 bytes against +1 x 16 and (+1, -1) x 8: the pair sums and the pair
// differences of a whole 16-wide row (one load per row and side).
inline void rowStage16(const uint8_t* s, const uint8_t* r, __m128i& sums, __m128i& diffs) {
  const __m128i p = _mm_set1_epi8(1), m = _mm_set1_epi16(int16_t(0xFF01));
  const __m128i a = load16(s), b = load16(r);
  sums = _mm_sub_epi16(_mm_maddubs_epi16(a, p), _mm_maddubs_epi16(b, p));
  diffs = _mm_sub_epi16(_mm_maddubs_epi16(a, m), _mm_maddubs_epi16(b, m));
}

// max(|x|, |its pair neighbour|) for the lane pairs of u in the even lanes
// and of v in the odd lanes. Two blends and one swap within each pair
// replace a shift or shuffle per register, and every lane is a term.
inline __m128i foldTwo(__m128i u, __m128i v) {
  const __m128i swap = _mm_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
  const __m128i even = _mm_blend_epi16(u, v, 0xAA);                        // u0 v1 u2 v3 ..
  const __m128i odd = _mm_shuffle_epi8(_mm_blend_epi16(v, u, 0xAA), swap);  // u1 v0 u3 v2 ..
  return _mm_max_epi16(_mm_abs_epi16(even), _mm_abs_epi16(odd));
}

// Twice the sum of the 16-bit lanes, each below 32768, in lane 0.
inline __m128i sumTwice(__m128i v) { return sum32v(_mm_madd_epi16(v, _mm_set1_epi16(2))); }

// The sum of the unsigned 16-bit lanes, the total below 65536, as the
// 32-bit lane 0: three halving folds in 16-bit lanes (no partial sum can
// exceed the total), the last one widening.
inline __m128i sum16Small(__m128i v) {
  v = _mm_add_epi16(v, _mm_unpackhi_epi64(v, v));
  v = _mm_add_epi16(v, _mm_shufflelo_epi16(v, _MM_SHUFFLE(1, 0, 3, 2)));
  return _mm_add_epi32(_mm_blend_epi16(v, _mm_setzero_si128(), 0xFE), _mm_srli_epi32(v, 16));
}

// 8-wide bands of the taller blocks: max(|x|, |its pair neighbour|) in the
// even lane of each pair by a shift, the odd lanes holding leftovers the
// sums never count (twice the even lanes' sum is the total); each even lane
// at most 4 x 2040. For two or more bands this measured faster than foldTwo
// (written out: through a shared helper the compiler re-associates the
// differences into more additions).
inline __m128i band8Even(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs) {
  auto fold = [](__m128i v) {
    const __m128i a = _mm_abs_epi16(v);
    return _mm_max_epi16(a, _mm_srli_epi32(a, 16));
  };
  const __m128i r0 = rowStage8(s, r), r1 = rowStage8(rowAt(s, ss, 1), rowAt(r, rs, 1));
  const __m128i r2 = rowStage8(rowAt(s, ss, 2), rowAt(r, rs, 2)), r3 = rowStage8(rowAt(s, ss, 3), rowAt(r, rs, 3));
  const __m128i b0 = _mm_add_epi16(r0, r2), b1 = _mm_add_epi16(r1, r3);
  const __m128i b2 = _mm_sub_epi16(r2, r0), b3 = _mm_sub_epi16(r3, r1);
  const __m128i c0 = _mm_add_epi16(b0, b1), c1 = _mm_add_epi16(b2, b3);
  const __m128i c2 = _mm_sub_epi16(b1, b0), c3 = _mm_sub_epi16(b3, b2);
  return _mm_add_epi16(_mm_add_epi16(fold(c0), fold(c1)), _mm_add_epi16(fold(c2), fold(c3)));
}

// The two vertical stages of four rows of horizontal-stage values, then the
// folded last stage: each lane at most 2 x (8 x 255) = 4080.
inline __m128i columns4(__m128i r0, __m128i r1, __m128i r2, __m128i r3) {
  const __m128i b0 = _mm_add_epi16(r0, r2), b1 = _mm_add_epi16(r1, r3);
  const __m128i b2 = _mm_sub_epi16(r2, r0), b3 = _mm_sub_epi16(r3, r1);
  const __m128i c0 = _mm_add_epi16(b0, b1), c1 = _mm_add_epi16(b2, b3);
  const __m128i c2 = _mm_sub_epi16(b1, b0), c3 = _mm_sub_epi16(b3, b2);
  return _mm_add_epi16(foldTwo(c0, c1), foldTwo(c2, c3));
}

// 4x4 blocks side by side in one 4-row band, each lane at most 4080 (W 16:
// 8160, the pair-sum and pair-difference halves added). One row at a time
// (the barriers): re-associated, every row's products would be live.
template <int W>
inline __m128i band(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs) {
  if constexpr (W == 16) {
    __m128i sums[4], diffs[4];
#pragma GCC unroll 4
    for (int y = 0; y < 4; ++y) {
      rowStage16(rowAt(s, ss, y), rowAt(r, rs, y), sums[y], diffs[y]);
      asm("" : "+x"(sums[y]), "+x"(diffs[y]));
    }
    return _mm_add_epi16(columns4(sums[0], sums[1], sums[2], sums[3]), columns4(diffs[0], diffs[1], diffs[2], diffs[3]));
  } else if constexpr (W == 8) {
    __m128i x[4];
#pragma GCC unroll 4
    for (int y = 0; y < 4; ++y) {
      x[y] = rowStage8(rowAt(s, ss, y), rowAt(r, rs, y));
      asm("" : "+x"(x[y]));
    }
    return columns4(x[0], x[1], x[2], x[3]);
  } else {
    __m128i x = rowStage4(s, rowAt(s, ss, 1), r, rowAt(r, rs, 1));                        // rows 0 | 1
    __m128i y = rowStage4(rowAt(s, ss, 2), rowAt(s, ss, 3), rowAt(r, rs, 2), rowAt(r, rs, 3));  // 2 | 3
    asm("" : "+x"(x), "+x"(y));  // the differences first, as in band4Pair
    const __m128i p = _mm_add_epi16(x, y), q = _mm_sub_epi16(y, x);  // b0 | b1, b2 | b3
    const __m128i lo = _mm_unpacklo_epi64(p, q), hi = _mm_unpackhi_epi64(p, q);  // b0 | b2, b1 | b3
    return foldTwo(_mm_add_epi16(lo, hi), _mm_sub_epi16(hi, lo));
  }
}

// 4x8: both 4x4 blocks in every register (row y of the upper block low, of
// the lower block high), so the vertical stages run on whole registers with
// no unpacking.
inline __m128i band4Pair(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs) {
  const Rows4<const uint8_t> src(s, ss), ref(r, rs);
  __m128i x[4];
#pragma GCC unroll 4
  for (int y = 0; y < 4; ++y) {
    x[y] = rowStage4(src.at(y), src.at(y + 4), ref.at(y), ref.at(y + 4));
    asm("" : "+x"(x[y]));  // each row's difference first: re-associated with the column sums, the chains grow
  }
  return columns4(x[0], x[1], x[2], x[3]);
}

// Lane 0 holds the total. Fully unrolled; 8-wide bands summed in two
// chains, 16-wide ones in one. Each (counted) lane at most 4 x 8160 (16x16,
// 8x16).
template <int W, int H>
__m128i satdTotal(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs) {
  // 4 wide: the lanes already doubled, each at most 2 x 4080 (4x8) or
  // 2 x 2040 (4x4), eight of them: the total stays below 65536.
  if constexpr (W == 4 && H == 8) return sum16Small(band4Pair(s, ss, r, rs));
  if constexpr (W == 4 && H == 4) return sum16Small(band<4>(s, ss, r, rs));
  constexpr int kChains = W == 16 ? 1 : 2;
  constexpr bool kEven = W == 8 && H >= 8;
  const Rows4<const uint8_t> src(s, ss), ref(r, rs);
  __m128i acc[2] = {_mm_setzero_si128(), _mm_setzero_si128()};
#pragma GCC unroll 4
  for (int y = 0; y < H; y += 4)
#pragma GCC unroll 2
    for (int x = 0; x < W; x += (W == 4 ? 4 : W == 8 ? 8 : 16)) {
      const int i = (y / 4 + x / 8) % kChains;
      const uint8_t* sp = src.at(y) + x;
      const uint8_t* rp = ref.at(y) + x;
      acc[i] = _mm_add_epi16(acc[i], kEven ? band8Even(sp, ss, rp, rs) : band<W>(sp, ss, rp, rs));
      asm("" : "+x"(acc[i]));  // a running sum: one band's values live at a time
    }
  if constexpr (kEven) return sum32v(_mm_madd_epi16(_mm_add_epi16(acc[0], acc[1]), _mm_set1_epi32(2)));
  return sumTwice(kChains == 1 ? acc[0] : _mm_add_epi16(acc[0], acc[1]));
}
template <int W, int H>
int32_t satd(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs) {
  return _mm_cvtsi128_si32(satdTotal<W, H>(s, ss, r, rs));
}

// Butterflies across 8 rows: 1, 2 and 4 apart, written out so that the
// rows stay in registers.
template <class V, class Add, class Sub>
inline void columns8(V* v, Add add, Sub sub) {
  auto bf = [&](int i, int j) {
    const V a = v[i], b = v[j];
    v[i] = add(a, b);
    v[j] = sub(a, b);
  };
  bf(0, 1), bf(2, 3), bf(4, 5), bf(6, 7);
  bf(0, 2), bf(1, 3), bf(4, 6), bf(5, 7);
  bf(0, 4), bf(1, 5), bf(2, 6), bf(3, 7);
}

// Lane 0 holds the total.
inline __m128i sat8x8d8uTotal(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs) {
  const Rows4<const uint8_t> src(s, ss), ref(r, rs);
  __m128i v[8];
#pragma GCC unroll 8
  for (int y = 0; y < 8; ++y) {
    v[y] = rowStage8(src.at(y), ref.at(y));
    asm("" : "+x"(v[y]));  // one row at a time: re-associated, all 16 products would be live
  }
  columns8(v, [](__m128i a, __m128i b) { return _mm_add_epi16(a, b); },
           [](__m128i a, __m128i b) { return _mm_sub_epi16(a, b); });
  // A row holds 32-bit pairs P0 P1 | Q0 Q1 (pair sums, pair differences);
  // values 4 samples apart are P0 with P1 and Q0 with Q1. Two rows at a
  // time, the first pairs of both go to one register and the second pairs
  // to another, so one addition and one subtraction do the stage; then the
  // folded last stage.
  auto stage2 = [](__m128i a, __m128i b) {
    const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
    const __m128i x = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i y = _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1)));
    return foldTwo(_mm_add_epi16(x, y), _mm_sub_epi16(x, y));
  };
  // Each stage2 lane at most 32 x 255 = 8160, so the four sum to 32640.
  const __m128i lo = _mm_add_epi16(stage2(v[0], v[1]), stage2(v[2], v[3]));
  const __m128i hi = _mm_add_epi16(stage2(v[4], v[5]), stage2(v[6], v[7]));
  return sumTwice(_mm_add_epi16(lo, hi));
}
inline int32_t sat8x8d8u(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs) {
  return _mm_cvtsi128_si32(sat8x8d8uTotal(s, ss, r, rs));
}

// 32-bit lanes: v = [a0 a1 a2 a3] -> sums and differences of lanes `Mask` apart.
template <int Shuf, int Blend>
inline __m128i butterfly32(__m128i v) {
  const __m128i sh = _mm_shuffle_epi32(v, Shuf);
  return _mm_blend_epi16(_mm_add_epi32(v, sh), _mm_sub_epi32(sh, v), Blend);
}

inline int32_t sat8x8d16u(const uint16_t* s, int32_t ss, const uint16_t* r, int32_t rs) {
  __m128i lo[8], hi[8];
#pragma GCC unroll 8
  for (int y = 0; y < 8; ++y) {
    const __m128i d = _mm_sub_epi16(load16(rowAt(s, ss, y)), load16(rowAt(r, rs, y)));
    const __m128i a = _mm_cvtepi16_epi32(d), b = _mm_cvtepi16_epi32(_mm_unpackhi_epi64(d, d));
    lo[y] = butterfly32<_MM_SHUFFLE(2, 3, 0, 1), 0xCC>(butterfly32<_MM_SHUFFLE(1, 0, 3, 2), 0xF0>(_mm_add_epi32(a, b)));
    hi[y] = butterfly32<_MM_SHUFFLE(2, 3, 0, 1), 0xCC>(butterfly32<_MM_SHUFFLE(1, 0, 3, 2), 0xF0>(_mm_sub_epi32(a, b)));
  }
  auto add = [](__m128i a, __m128i b) { return _mm_add_epi32(a, b); };
  auto sub = [](__m128i a, __m128i b) { return _mm_sub_epi32(a, b); };
  columns8(lo, add, sub);
  columns8(hi, add, sub);
  __m128i acc = _mm_setzero_si128();
#pragma GCC unroll 8
  for (int y = 0; y < 8; ++y) acc = _mm_add_epi32(acc, _mm_add_epi32(_mm_abs_epi32(lo[y]), _mm_abs_epi32(hi[y])));
  return sum32(acc);
}

}  // namespace metrics

namespace ref {

// Sylvester Hadamard entry of order n (a power of two).
constexpr int hadamard(int i, int j) { return __builtin_popcount(unsigned(i & j)) & 1 ? -1 : 1; }

// Sum of |H D H| over the n x n block of differences d (row-major).
inline int64_t hadamardAbsSum(const int32_t* d, int n) {
  int64_t total = 0;
  for (int u = 0; u < n; ++u)
    for (int v = 0; v < n; ++v) {
      int64_t c = 0;
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) c += int64_t(hadamard(u, y)) * d[y * n + x] * hadamard(x, v);
      total += c < 0 ? -c : c;
    }
  return total;
}

inline int32_t satd(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, int w, int h) {
  int64_t total = 0;
  for (int by = 0; by < h; by += 4)
    for (int bx = 0; bx < w; bx += 4) {
      int32_t d[16];
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
          d[4 * y + x] = blk::rowAt(s, ss, by + y)[bx + x] - blk::rowAt(r, rs, by + y)[bx + x];
      total += hadamardAbsSum(d, 4);
    }
  return int32_t(total);
}

template <class T>
inline int32_t sat8x8d(const T* s, int32_t ss, const T* r, int32_t rs) {
  int32_t d[64];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int32_t v = int32_t(blk::getAt(blk::rowAt(s, ss, y), x)) - int32_t(blk::getAt(blk::rowAt(r, rs, y), x));
      d[8 * y + x] = sizeof(T) == 2 ? int16_t(uint16_t(v)) : v;
    }
  return int32_t(hadamardAbsSum(d, 8));
}

}  // namespace ref
}  // namespace zorvc
