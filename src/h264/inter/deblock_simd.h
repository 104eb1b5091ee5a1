// Vector line filters of the 8-bit deblocking kernels: 16 lines at once, one
// byte lane per line, with per-lane thresholds and masks.
#pragma once
#include <immintrin.h>

#include <cstdint>
#include <cstring>

// The helpers must inline: passed by memory they cost more than they do.
#define ZORVC_DBK_INLINE inline __attribute__((always_inline))

namespace zorvc::dbk {

ZORVC_DBK_INLINE __m128i ones() { return _mm_set1_epi8(-1); }
ZORVC_DBK_INLINE __m128i absDiff(__m128i a, __m128i b) {
  return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}
// 0xFF where d >= t (unsigned).
ZORVC_DBK_INLINE __m128i notBelow(__m128i d, __m128i t) {
  return _mm_cmpeq_epi8(_mm_subs_epu8(t, d), _mm_setzero_si128());
}
// (a + b) >> 1 rounded down.
ZORVC_DBK_INLINE __m128i floorAvg(__m128i a, __m128i b) {
  return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}
// (2a + b + c + 2) >> 2.
ZORVC_DBK_INLINE __m128i avg3(__m128i a, __m128i b, __m128i c) { return _mm_avg_epu8(a, floorAvg(b, c)); }

ZORVC_DBK_INLINE uint32_t load32(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
ZORVC_DBK_INLINE void store32(void* p, uint32_t v) { std::memcpy(p, &v, 4); }
ZORVC_DBK_INLINE void store16(void* p, uint16_t v) { std::memcpy(p, &v, 2); }
ZORVC_DBK_INLINE __m128i loadLo(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
ZORVC_DBK_INLINE __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
ZORVC_DBK_INLINE void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
ZORVC_DBK_INLINE void storeLo(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
ZORVC_DBK_INLINE void storeHi(uint8_t* p, __m128i v) {
  _mm_storeh_pd(reinterpret_cast<double*>(p), _mm_castsi128_pd(v));
}
// Two 8-byte rows as the low and high half of one vector.
ZORVC_DBK_INLINE __m128i loadPair(const uint8_t* lo, const uint8_t* hi) {
  return _mm_unpacklo_epi64(loadLo(lo), loadLo(hi));
}
// Bytes b of v picked by a constant index list.
ZORVC_DBK_INLINE __m128i pick(__m128i v, __m128i idx) { return _mm_shuffle_epi8(v, idx); }

// Samples widened to 16-bit lanes, low and high halves.
struct Wide {
  __m128i lo, hi;
};
ZORVC_DBK_INLINE Wide widen(__m128i v) {
  const __m128i z = _mm_setzero_si128();
  return {_mm_unpacklo_epi8(v, z), _mm_unpackhi_epi8(v, z)};
}
ZORVC_DBK_INLINE __m128i narrow(Wide w) { return _mm_packus_epi16(w.lo, w.hi); }
ZORVC_DBK_INLINE Wide operator+(Wide a, Wide b) { return {_mm_add_epi16(a.lo, b.lo), _mm_add_epi16(a.hi, b.hi)}; }
ZORVC_DBK_INLINE Wide operator-(Wide a, Wide b) { return {_mm_sub_epi16(a.lo, b.lo), _mm_sub_epi16(a.hi, b.hi)}; }
ZORVC_DBK_INLINE Wide operator+(Wide a, int k) {
  const __m128i c = _mm_set1_epi16(int16_t(k));
  return {_mm_add_epi16(a.lo, c), _mm_add_epi16(a.hi, c)};
}
ZORVC_DBK_INLINE Wide shl(Wide a, int s) { return {_mm_slli_epi16(a.lo, s), _mm_slli_epi16(a.hi, s)}; }
ZORVC_DBK_INLINE Wide sar(Wide a, int s) { return {_mm_srai_epi16(a.lo, s), _mm_srai_epi16(a.hi, s)}; }
ZORVC_DBK_INLINE Wide clampTo(Wide v, Wide t) {
  const __m128i z = _mm_setzero_si128();
  return {_mm_min_epi16(_mm_max_epi16(v.lo, _mm_sub_epi16(z, t.lo)), t.lo),
          _mm_min_epi16(_mm_max_epi16(v.hi, _mm_sub_epi16(z, t.hi)), t.hi)};
}

// Normal-filter step of p0 and q0: delta = (4(q0-p0) + (p1-q1) + 4) >> 3
// limited to -tc..tc, p0 + delta and q0 - delta clamped to 0..255. A lane
// whose tc is 0 keeps its samples. Bytes: exact while every tc is at most 63
// (the tables give at most 27): with x = q0 - p0 = 2a + b and
// u = (p1 - q1 + 4) >> 2, delta = a + ((b + u) >> 1), both terms formed by
// rounding averages biased so that their sum is delta + 192. Otherwise in
// 16-bit lanes, out of line so that the compiler does not compute it ahead.
template <bool Bytes>
ZORVC_DBK_INLINE void normalStep(__m128i p1, __m128i p0, __m128i q0, __m128i q1, __m128i tc, __m128i& np0,
                                 __m128i& nq0);

template <>
__attribute__((noinline)) inline void normalStep<false>(__m128i p1, __m128i p0, __m128i q0, __m128i q1, __m128i tc,
                                                        __m128i& np0, __m128i& nq0) {
  const Wide P0 = widen(p0), Q0 = widen(q0);
  const Wide d = clampTo(sar(shl(Q0 - P0, 2) + (widen(p1) - widen(q1)) + 4, 3), widen(tc));
  np0 = narrow(P0 + d);
  nq0 = narrow(Q0 - d);
}

template <>
ZORVC_DBK_INLINE void normalStep<true>(__m128i p1, __m128i p0, __m128i q0, __m128i q1, __m128i tc, __m128i& np0,
                                       __m128i& nq0) {
  const __m128i half = _mm_avg_epu8(p1, _mm_xor_si128(q1, ones()));  // floor((p1 - q1) / 2) + 128
  const __m128i u = _mm_avg_epu8(half, _mm_set1_epi8(127));          // u + 127
  const __m128i b = _mm_and_si128(_mm_xor_si128(p0, q0), _mm_set1_epi8(1));
  const __m128i a = _mm_avg_epu8(q0, _mm_xor_si128(p0, ones()));  // a + 128
  const __m128i d = _mm_adds_epu8(a, _mm_avg_epu8(u, b));         // delta + 192, saturating above 63
  const __m128i c192 = _mm_set1_epi8(char(192));
  const __m128i up = _mm_min_epu8(_mm_subs_epu8(d, c192), tc), down = _mm_min_epu8(_mm_subs_epu8(c192, d), tc);
  np0 = _mm_subs_epu8(_mm_adds_epu8(p0, up), down);
  nq0 = _mm_subs_epu8(_mm_adds_epu8(q0, down), up);
}

// Whether the byte step serves every tc0 of n bytes (luma adds up to 2).
ZORVC_DBK_INLINE bool bytesServe(const uint8_t* thr, int n) {
  const __m128i t = n == 16 ? load(thr) : (n == 8 ? loadLo(thr) : _mm_cvtsi32_si128(int(load32(thr))));
  return _mm_testz_si128(_mm_subs_epu8(t, _mm_set1_epi8(61)), ones());
}

// Per-lane parameters of 16 lines.
struct LineParams {
  __m128i alpha, beta, tc0;
  __m128i on;      // 0xFF where bS is not 0
  __m128i strong;  // 0xFF where the strong filter is chosen (within `on`)
};

// 0xFF on the lanes that fail the alpha or beta test or whose bS is 0:
// t - |x - y| saturates to 0 exactly where |x - y| >= t.
ZORVC_DBK_INLINE __m128i failing(__m128i p1, __m128i p0, __m128i q0, __m128i q1, const LineParams& lp) {
  const __m128i a = _mm_subs_epu8(_mm_and_si128(lp.alpha, lp.on), absDiff(p0, q0));
  const __m128i b = _mm_subs_epu8(lp.beta, _mm_max_epu8(absDiff(p1, p0), absDiff(q1, q0)));
  return _mm_cmpeq_epi8(_mm_min_epu8(a, b), _mm_setzero_si128());
}
ZORVC_DBK_INLINE bool allSet(__m128i m) { return _mm_movemask_epi8(m) == 0xFFFF; }

struct LumaLines {
  __m128i p3, p2, p1, p0, q0, q1, q2, q3;
};

// Filtered p2..q2 back into transposed columns c[1..6] (c[0] holds p3).
ZORVC_DBK_INLINE void putBack(__m128i* c, const LumaLines& l) {
  c[1] = l.p2;
  c[2] = l.p1;
  c[3] = l.p0;
  c[4] = l.q0;
  c[5] = l.q1;
  c[6] = l.q2;
}

// (a + b + c + d + 2) >> 2 as the rounding average of two rounding
// averages, less the carry the second one adds: 1 where (a ^ b) | (c ^ d)
// and x ^ y both have their lowest bit set.
ZORVC_DBK_INLINE __m128i avg4(__m128i a, __m128i b, __m128i c, __m128i d) {
  const __m128i x = _mm_avg_epu8(a, b), y = _mm_avg_epu8(c, d);
  const __m128i odd = _mm_and_si128(_mm_or_si128(_mm_xor_si128(a, b), _mm_xor_si128(c, d)), _mm_xor_si128(x, y));
  return _mm_sub_epi8(_mm_avg_epu8(x, y), _mm_and_si128(odd, _mm_set1_epi8(1)));
}

// Strong-filter results of one side in bytes: x3..x0 on it, y0, y1 across.
// n1 = (x2 + x1 + x0 + y0 + 2) >> 2 = s >> 2, n0 = (floor((x2 + y1) / 2) +
// x1 + x0 + y0 + 2) >> 2, which equals (x2 + 2 (x1 + x0 + y0) + y1 + 4) >> 3,
// and n2 = (2 x3 + 3 x2 + x1 + x0 + y0 + 4) >> 3 = (v + n1 + c) >> 1 with
// v = floor((x3 + x2) / 2) and c = 1 where x3 + x2 is odd or s & 3 >= 2.
ZORVC_DBK_INLINE void strongSide(__m128i x3, __m128i x2, __m128i x1, __m128i x0, __m128i y0, __m128i y1, __m128i& n0,
                                 __m128i& n1, __m128i& n2) {
  const __m128i one = _mm_set1_epi8(1);
  n1 = avg4(x2, x1, x0, y0);
  n0 = avg4(floorAvg(x2, y1), x1, x0, y0);
  const __m128i low = _mm_add_epi8(_mm_add_epi8(_mm_add_epi8(x2, x1), _mm_add_epi8(x0, y0)), _mm_set1_epi8(2));
  const __m128i c = _mm_or_si128(_mm_xor_si128(x3, x2), _mm_srli_epi16(low, 1));
  const __m128i v = floorAvg(x3, x2);
  n2 = _mm_sub_epi8(_mm_avg_epu8(v, n1), _mm_andnot_si128(c, _mm_and_si128(_mm_xor_si128(v, n1), one)));
}

// Luma filter on 16 lines; p3 and q3 are read only when MayStrong. Returns
// false when no line passes (nothing changed). AllStrong: every line takes
// the strong filter, and there is no early exit, whose branch would follow
// the picture (the caller stores the unchanged lines back).
template <bool MayStrong, bool Bytes, bool AllStrong = false>
ZORVC_DBK_INLINE bool lumaFilter(LumaLines& l, const LineParams& lp) {
  static_assert(MayStrong || !AllStrong);
  const __m128i fail = failing(l.p1, l.p0, l.q0, l.q1, lp);
  if (!AllStrong && allSet(fail)) return false;
  const __m128i p2 = l.p2, p1 = l.p1, p0 = l.p0, q0 = l.q0, q1 = l.q1, q2 = l.q2;
  // 0xFF where ap (aq) is 0.
  const __m128i apNot = notBelow(absDiff(p2, p0), lp.beta), aqNot = notBelow(absDiff(q2, q0), lp.beta);
  // Lanes that the normal filter leaves alone.
  const __m128i off = MayStrong ? _mm_or_si128(fail, lp.strong) : fail;
  if (!MayStrong || (!AllStrong && !allSet(off))) {
    // tc = tc0 + ap + aq = tc0 + 2 - !ap - !aq; tc and tc0 are 0 on the lanes off. tc0 + 2
    // saturates: from tc0 254 on, tc >= 253 passes every delta (|delta| <= 159) as tc would.
    const __m128i tc =
        _mm_andnot_si128(off, _mm_add_epi8(_mm_add_epi8(_mm_adds_epu8(lp.tc0, _mm_set1_epi8(2)), apNot), aqNot));
    const __m128i tcOn = _mm_andnot_si128(off, lp.tc0);
    normalStep<Bytes>(p1, p0, q0, q1, tc, l.p0, l.q0);
    // p1 + clamp((p2 + avg - 2 p1) >> 1, -tc0, tc0) == clamp((p2 + avg) >> 1, p1 - tc0, p1 + tc0).
    const __m128i av = _mm_avg_epu8(p0, q0);
    const __m128i tp = _mm_andnot_si128(apNot, tcOn), tq = _mm_andnot_si128(aqNot, tcOn);
    l.p1 = _mm_min_epu8(_mm_max_epu8(floorAvg(p2, av), _mm_subs_epu8(p1, tp)), _mm_adds_epu8(p1, tp));
    l.q1 = _mm_min_epu8(_mm_max_epu8(floorAvg(q2, av), _mm_subs_epu8(q1, tq)), _mm_adds_epu8(q1, tq));
  }
  if constexpr (MayStrong) {
    const __m128i ms = _mm_andnot_si128(fail, lp.strong);
    if (AllStrong || _mm_movemask_epi8(ms) != 0) {
      const __m128i alpha4 =
          _mm_add_epi8(_mm_and_si128(_mm_srli_epi16(lp.alpha, 2), _mm_set1_epi8(0x3F)), _mm_set1_epi8(2));
      const __m128i near = notBelow(absDiff(p0, q0), alpha4);  // 0xFF where not near
      const __m128i sp = _mm_andnot_si128(_mm_or_si128(apNot, near), ms);
      const __m128i sq = _mm_andnot_si128(_mm_or_si128(aqNot, near), ms);
      __m128i p0s, p1s, p2s, q0s, q1s, q2s;
      strongSide(l.p3, p2, p1, p0, q0, q1, p0s, p1s, p2s);
      strongSide(l.q3, q2, q1, q0, p0, p1, q0s, q1s, q2s);
      l.p0 = _mm_blendv_epi8(l.p0, _mm_blendv_epi8(avg3(p1, p0, q1), p0s, sp), ms);
      l.q0 = _mm_blendv_epi8(l.q0, _mm_blendv_epi8(avg3(q1, q0, p1), q0s, sq), ms);
      l.p1 = _mm_blendv_epi8(l.p1, p1s, sp);
      l.q1 = _mm_blendv_epi8(l.q1, q1s, sq);
      l.p2 = _mm_blendv_epi8(l.p2, p2s, sp);
      l.q2 = _mm_blendv_epi8(l.q2, q2s, sq);
    }
  }
  return true;
}

// Chroma filter on 16 lines: only p0 and q0 change; tc = tc0 + 1 in bytes.
template <bool Bytes>
ZORVC_DBK_INLINE bool chromaFilter(__m128i p1, __m128i& p0, __m128i& q0, __m128i q1, const LineParams& lp) {
  const __m128i fail = failing(p1, p0, q0, q1, lp);
  if (allSet(fail)) return false;
  const __m128i P0 = p0, Q0 = q0;
  const __m128i tc = _mm_andnot_si128(_mm_or_si128(fail, lp.strong), _mm_add_epi8(lp.tc0, _mm_set1_epi8(1)));
  normalStep<Bytes>(p1, P0, Q0, q1, tc, p0, q0);
  const __m128i ms = _mm_andnot_si128(fail, lp.strong);
  if (_mm_movemask_epi8(ms) != 0) {
    p0 = _mm_blendv_epi8(p0, avg3(p1, P0, q1), ms);
    q0 = _mm_blendv_epi8(q0, avg3(q1, Q0, p1), ms);
  }
  return true;
}

// Lanes where v is not 0, and where v is 4.
ZORVC_DBK_INLINE __m128i nonZero(__m128i v) { return _mm_xor_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), ones()); }
ZORVC_DBK_INLINE __m128i isFour(__m128i v) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(4)); }

}  // namespace zorvc::dbk
