// 16-bit luma edge kernels: eight lines per vector in 16-bit lanes, for bit
// depths up to 14; deeper samples go to the plain forms. The normal step is
// formed as ((q0 - p0) + ((p1 - q1 + 4) >> 2)) >> 1. The strong-filter sums
// reach 8 x 16383 + 4 at 14 bits: they are split into halves there, and
// formed directly up to 13 bits.
#include "h264/inter/deblock_kernels.h"
#include "h264/inter/deblock_simd16.h"

namespace zorvc {
using namespace dbk;

namespace {

struct Params16 {
  __m128i alpha;   // for the line tests, at most 32767
  __m128i alpha4;  // (alpha >> 2) + 2
  __m128i beta, tc0, on, strong, maxVal;
};

ZORVC_DBK_INLINE __m128i below16(__m128i d, __m128i t) { return _mm_cmplt_epi16(d, t); }

// alpha, (alpha >> 2) + 2 and beta of one edge set, formed once per call.
struct Limits16 {
  __m128i alpha, alpha4, beta;
};
ZORVC_DBK_INLINE Limits16 limits16(uint16_t alpha, uint16_t beta) {
  const __m128i a = _mm_set1_epi16(int16_t(alpha));
  return {toSigned16(a), _mm_add_epi16(_mm_srli_epi16(a, 2), _mm_set1_epi16(2)),
          toSigned16(_mm_set1_epi16(int16_t(beta)))};
}

// Lines i = 0..7 of two segments: i / 4 picks segment 0 or 1 of bs / thr.
ZORVC_DBK_INLINE Params16 params16(const uint8_t* bs, const uint16_t* thr, const Limits16& lim, __m128i maxVal) {
  uint16_t b2;
  std::memcpy(&b2, bs, 2);
  const __m128i b = pick(_mm_cvtsi32_si128(b2), _mm_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1));
  const __m128i on = _mm_xor_si128(_mm_cmpeq_epi16(b, _mm_setzero_si128()), ones());
  const __m128i tc0 =
      pick(_mm_cvtsi32_si128(int(load32(thr))), _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3));
  return {lim.alpha, lim.alpha4, lim.beta,
          // tc0 + 2 must not pass 32767; larger limits act alike on 14-bit steps.
          _mm_min_epu16(tc0, _mm_set1_epi16(0x7FFD)), on, _mm_cmpeq_epi16(b, _mm_set1_epi16(4)), maxVal};
}

using Lines16 = LumaLines;

// Strong results of one side: x3..x1 on it, y1 across, mid = x1 + p0 + q0 + 2,
// so that s1 = x2 + mid and s2 = mid + y1 carry their rounding (at most
// 65534). Split: the sums of 14-bit samples are halved before they pass it.
template <bool Split>
ZORVC_DBK_INLINE void strongSide16(__m128i x3, __m128i x2, __m128i y1, __m128i mid, __m128i& n0, __m128i& n1,
                                   __m128i& n2) {
  const __m128i s1 = _mm_add_epi16(x2, mid), s2 = _mm_add_epi16(mid, y1);
  n1 = _mm_srli_epi16(s1, 2);
  if constexpr (Split)  // (s1 + s2) >> 3 from the halves, the lost bits back
    n0 = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_srli_epi16(s1, 1), _mm_srli_epi16(s2, 1)),
                                      _mm_and_si128(_mm_and_si128(s1, s2), _mm_set1_epi16(1))),
                        2);
  else
    n0 = _mm_srli_epi16(_mm_add_epi16(s1, s2), 3);
  // (2 (x3 + x2) + s1 + 2) >> 3 == (x3 + x2 + (s1 >> 1) + 1) >> 2, the
  // rounded halving by an unsigned average.
  n2 = _mm_srli_epi16(_mm_avg_epu16(_mm_add_epi16(x3, x2), _mm_srli_epi16(s1, 1)), 1);
}

// Which filters a half edge needs: its two segments' bS both below 4, one of
// them 4, or both 4.
enum Kind { kNormal, kMixed, kStrong };

template <Kind K, bool Split>
ZORVC_DBK_INLINE bool lumaFilter16(Lines16& l, const Params16& lp) {
  const __m128i p2 = l.p2, p1 = l.p1, p0 = l.p0, q0 = l.q0, q1 = l.q1, q2 = l.q2;
  const __m128i ad = absDiff16(p0, q0);
  const __m128i m = _mm_and_si128(_mm_and_si128(below16(ad, lp.alpha), lp.on),
                                  below16(_mm_max_epi16(absDiff16(p1, p0), absDiff16(q1, q0)), lp.beta));
  // Both segments strong: no early exit, whose branch would follow the data.
  if (K != kStrong && _mm_movemask_epi8(m) == 0) return false;
  const __m128i ap = below16(absDiff16(p2, p0), lp.beta), aq = below16(absDiff16(q2, q0), lp.beta);
  const __m128i mn = K == kMixed ? _mm_andnot_si128(lp.strong, m) : m;
  const __m128i zero = _mm_setzero_si128();
  if (K == kNormal || (K == kMixed && _mm_movemask_epi8(mn) != 0)) {
    const __m128i tc = _mm_sub_epi16(_mm_sub_epi16(lp.tc0, ap), aq);
    __m128i d =
        _mm_srai_epi16(_mm_add_epi16(_mm_sub_epi16(q0, p0),
                                     _mm_srai_epi16(_mm_add_epi16(_mm_sub_epi16(p1, q1), _mm_set1_epi16(4)), 2)),
                       1);
    d = clamp16(d, _mm_sub_epi16(zero, tc), tc);
    const __m128i np0 = clamp16(_mm_add_epi16(p0, d), zero, lp.maxVal);
    const __m128i nq0 = clamp16(_mm_sub_epi16(q0, d), zero, lp.maxVal);
    // x1 + clip(-tc0, tc0, (x2 + av - 2 x1) >> 1) as (x2 + av) >> 1 clamped
    // to x1 -+ tc0 (the upper bound saturating: tc0 may reach 32765).
    const __m128i av = _mm_avg_epu16(p0, q0);
    const __m128i np1 = clamp16(_mm_srli_epi16(_mm_add_epi16(p2, av), 1), _mm_sub_epi16(p1, lp.tc0),
                                _mm_adds_epi16(p1, lp.tc0));
    const __m128i nq1 = clamp16(_mm_srli_epi16(_mm_add_epi16(q2, av), 1), _mm_sub_epi16(q1, lp.tc0),
                                _mm_adds_epi16(q1, lp.tc0));
    l.p0 = blendLanes(l.p0, np0, mn);
    l.q0 = blendLanes(l.q0, nq0, mn);
    l.p1 = blendLanes(l.p1, np1, _mm_and_si128(mn, ap));
    l.q1 = blendLanes(l.q1, nq1, _mm_and_si128(mn, aq));
  }
  if constexpr (K != kNormal) {
    const __m128i ms = K == kStrong ? m : _mm_and_si128(lp.strong, m);
    if (K == kStrong || _mm_movemask_epi8(ms) != 0) {
      const __m128i near = below16(ad, lp.alpha4);
      const __m128i msNear = _mm_and_si128(ms, near);
      const __m128i sp = _mm_and_si128(msNear, ap), sq = _mm_and_si128(msNear, aq);
      const __m128i two = _mm_set1_epi16(2), pq = _mm_add_epi16(_mm_add_epi16(p0, q0), two);
      __m128i p0s, p1s, p2s, q0s, q1s, q2s;
      strongSide16<Split>(l.p3, p2, q1, _mm_add_epi16(p1, pq), p0s, p1s, p2s);
      strongSide16<Split>(l.q3, q2, p1, _mm_add_epi16(q1, pq), q0s, q1s, q2s);
      // (2 x1 + x0 + y1 + 2) >> 2 where only x0 changes, as the rounded
      // average of x1 and (x0 + y1) >> 1 (the dropped bit never carries).
      const __m128i p0w = _mm_avg_epu16(p1, _mm_srli_epi16(_mm_add_epi16(p0, q1), 1));
      const __m128i q0w = _mm_avg_epu16(q1, _mm_srli_epi16(_mm_add_epi16(q0, p1), 1));
      l.p0 = blendLanes(l.p0, blendLanes(p0w, p0s, sp), ms);
      l.q0 = blendLanes(l.q0, blendLanes(q0w, q0s, sq), ms);
      l.p1 = blendLanes(l.p1, p1s, sp);
      l.q1 = blendLanes(l.q1, q1s, sq);
      l.p2 = blendLanes(l.p2, p2s, sp);
      l.q2 = blendLanes(l.q2, q2s, sq);
    }
  }
  return true;
}

template <bool Split>
ZORVC_DBK_INLINE bool filterHalf(Lines16& l, const uint8_t* bs, const Params16& lp) {
  if (bs[0] == 4 && bs[1] == 4) return lumaFilter16<kStrong, Split>(l, lp);
  if (bs[0] == 4 || bs[1] == 4) return lumaFilter16<kMixed, Split>(l, lp);
  return lumaFilter16<kNormal, Split>(l, lp);
}

// Eight columns of a horizontal edge at row q; p3 and q3 are read and p2,
// q2 written only where a strong filter may run.
template <Kind K, bool Split>
ZORVC_DBK_INLINE void horHalf(uint16_t* q, ptrdiff_t s, const Params16& lp) {
  const bool strong = K != kNormal;
  Lines16 l = {strong ? load16(q - 4 * s) : _mm_setzero_si128(),
               load16(q - 3 * s),
               load16(q - 2 * s),
               load16(q - s),
               load16(q),
               load16(q + s),
               load16(q + 2 * s),
               strong ? load16(q + 3 * s) : _mm_setzero_si128()};
  if (!lumaFilter16<K, Split>(l, lp)) return;
  if (strong) {
    store16x8(q - 3 * s, l.p2);
    store16x8(q + 2 * s, l.q2);
  }
  store16x8(q - 2 * s, l.p1);
  store16x8(q - s, l.p0);
  store16x8(q, l.q0);
  store16x8(q + s, l.q1);
}

// Parameters of a half edge whose bS are all 4.
ZORVC_DBK_INLINE Params16 strongParams16(uint16_t alpha, uint16_t beta, __m128i maxVal) {
  const __m128i a = _mm_set1_epi16(int16_t(alpha));
  return {toSigned16(a),
          _mm_add_epi16(_mm_srli_epi16(a, 2), _mm_set1_epi16(2)),
          toSigned16(_mm_set1_epi16(int16_t(beta))),
          _mm_setzero_si128(),
          ones(),
          ones(),
          maxVal};
}

// A horizontal edge whose four bS are 4: both halves strong, one parameter set.
template <bool Split>
ZORVC_DBK_INLINE void strongEdgeHor16(uint16_t* q, ptrdiff_t s, uint16_t alpha, uint16_t beta, __m128i maxVal) {
  const Params16 lp = strongParams16(alpha, beta, maxVal);
  horHalf<kStrong, Split>(q, s, lp);
  horHalf<kStrong, Split>(q + 8, s, lp);
}

template <bool Split>
void lumaHor16(const DeblockEdge16uArgs& a) {
  const ptrdiff_t s = a.step;
  const __m128i maxVal = maxOf16(a.bitDepth);
  uint64_t inner;
  std::memcpy(&inner, a.pBS + 8, 8);
  if (load32(a.pBS) == 0x04040404u && (inner | load32(a.pBS + 4)) == 0)
    return strongEdgeHor16<Split>(a.pSrcDst, s, a.pAlpha[0], a.pBeta[0], maxVal);
  // The inputs copied before the first store, which the compiler must
  // otherwise take to change them (and the record) and read them again.
  uint8_t bsv[16];
  uint16_t thr[16];
  std::memcpy(bsv, a.pBS, sizeof(bsv));
  std::memcpy(thr, a.pThresholds, sizeof(thr));
  const uint16_t alpha[2] = {a.pAlpha[0], a.pAlpha[1]}, beta[2] = {a.pBeta[0], a.pBeta[1]};
  const Limits16 lim[2] = {limits16(alpha[0], beta[0]), limits16(alpha[1], beta[1])};
  uint16_t* const p = a.pSrcDst;
#pragma GCC unroll 1
  for (int k = 0; k < 4; ++k) {
    const uint32_t bs4 = load32(bsv + 4 * k);
    if (bs4 == 0) continue;
    uint16_t* q = p + 4 * k * s;
    if (bs4 == 0x04040404u) {
      strongEdgeHor16<Split>(q, s, alpha[k ? 1 : 0], beta[k ? 1 : 0], maxVal);
      continue;
    }
#pragma GCC unroll 1
    for (int h = 0; h < 2; ++h) {  // columns 8h..8h+7: segments 2h, 2h+1
      const uint8_t* bs = bsv + 4 * k + 2 * h;
      if ((bs[0] | bs[1]) == 0) continue;
      const Params16 lp = params16(bs, thr + 4 * k + 2 * h, lim[k ? 1 : 0], maxVal);
      if (bs[0] == 4 && bs[1] == 4)
        horHalf<kStrong, Split>(q + 8 * h, s, lp);
      else if (bs[0] == 4 || bs[1] == 4)
        horHalf<kMixed, Split>(q + 8 * h, s, lp);
      else
        horHalf<kNormal, Split>(q + 8 * h, s, lp);
    }
  }
}

// One edge of 8 rows from its transposed columns c[0..7] (p3..q3).
template <bool Split>
ZORVC_DBK_INLINE bool verEdge16(__m128i* c, const uint8_t* bs, const uint16_t* thr, const Limits16& lim,
                                __m128i maxVal) {
  const Params16 lp = params16(bs, thr, lim, maxVal);
  Lines16 l = {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]};
  const bool hit = filterHalf<Split>(l, bs, lp);
  if (hit) putBack(c, l);
  return hit;
}

// The left edge alone: rows of a segment whose bS is 0 touch nothing left of
// column 0, where the left neighbour may not exist. They are read and written
// from column 0 (columns 0..7), and the transposed columns are moved into
// place by lane blends, without a branch on the bS.
struct LeftOff {
  __m128i lanes;  // lanes (rows) of the segments passed over
  int shift[2];   // per segment: 4 where it is passed over, else 0
};
ZORVC_DBK_INLINE LeftOff leftOff(const uint8_t* bs) {
  const __m128i z = _mm_cmpeq_epi16(
      pick(_mm_cvtsi32_si128(bs[0] | (bs[1] << 8)), _mm_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1)),
      _mm_setzero_si128());
  return {z, {bs[0] == 0 ? 4 : 0, bs[1] == 0 ? 4 : 0}};
}

// Columns -4..3 of 8 rows from row p, transposed into c[0..7]; on rows
// passed over, c[4..7] get columns 0..3 and `hi` keeps columns 4..7.
template <bool Guard>
ZORVC_DBK_INLINE void loadLeft(const uint16_t* p, ptrdiff_t s, const LeftOff& lo, __m128i* c, __m128i* hi) {
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) c[r] = load16(p + r * s - 4 + (Guard ? lo.shift[r / 4] : 0));
  transpose8x8Epi16(c);
  if constexpr (Guard) {
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
      hi[j] = c[4 + j];
      c[4 + j] = _mm_blendv_epi8(c[4 + j], c[j], lo.lanes);
    }
  }
}

// The inverse of loadLeft.
template <bool Guard>
ZORVC_DBK_INLINE void storeLeft(uint16_t* p, ptrdiff_t s, const LeftOff& lo, __m128i* c, const __m128i* hi) {
  if constexpr (Guard) {
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
      c[j] = _mm_blendv_epi8(c[j], c[4 + j], lo.lanes);
      c[4 + j] = _mm_blendv_epi8(c[4 + j], hi[j], lo.lanes);
    }
  }
  transpose8x8Epi16(c);
#pragma GCC unroll 8
  for (int r = 0; r < 8; ++r) store16x8(p + r * s - 4 + (Guard ? lo.shift[r / 4] : 0), c[r]);
}

// Only the left edge: columns -4..3 of each half of 8 rows. Guard: some
// segment of it is passed over.
template <bool Split, bool Guard>
void lumaVerLeft16(const DeblockEdge16uArgs& a, __m128i maxVal) {
  const ptrdiff_t s = a.step;
  const Limits16 lim = limits16(a.pAlpha[0], a.pBeta[0]);
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {
    const uint8_t* bs = a.pBS + 2 * h;
    if ((bs[0] | bs[1]) == 0) continue;
    uint16_t* p = a.pSrcDst + 8 * h * s;
    const LeftOff lo = Guard ? leftOff(bs) : LeftOff{};
    __m128i c[8], hi[4];
    loadLeft<Guard>(p, s, lo, c, hi);
    if (!verEdge16<Split>(c, bs, a.pThresholds + 2 * h, lim, maxVal)) continue;
    storeLeft<Guard>(p, s, lo, c, hi);
  }
}

// Four columns (lane = row) back to rows, the inverse of transpose8x4Epi16:
// r[j] holds rows 2j (low half) and 2j + 1 (high half).
ZORVC_DBK_INLINE void columnsToRows4(const __m128i* c, __m128i* r) { transpose4x8Epi16(c, r); }

// All four edges. Columns -4..-1 are read and written apart, four to a row,
// from column 0 instead on the rows of a left-edge segment passed over (their
// lines change nothing, and columns 0..7 are stored after them): only those
// loads wait for the bS.
template <bool Split>
void lumaVerAll16(const DeblockEdge16uArgs& a, __m128i maxVal) {
  const ptrdiff_t s = a.step;
  uint64_t bsLo, bsHi;
  std::memcpy(&bsLo, a.pBS, 8);
  std::memcpy(&bsHi, a.pBS + 8, 8);
  const Limits16 lim[2] = {limits16(a.pAlpha[0], a.pBeta[0]), limits16(a.pAlpha[1], a.pBeta[1])};
#pragma GCC unroll 1
  for (int h = 0; h < 2; ++h) {  // rows 8h..8h+7: bytes 2h, 2h + 1 of each edge's four
    uint16_t* p = a.pSrcDst + 8 * h * s;
    if (((bsLo | bsHi) & (0x0000FFFF0000FFFFull << (16 * h))) == 0) continue;
    // Offsets as data, not branches: the bS follow the picture.
    ptrdiff_t left[2];
#pragma GCC unroll 2
    for (int i = 0; i < 2; ++i) {
      left[i] = -4 * ptrdiff_t(((bsLo >> (16 * h + 8 * i)) & 0xFF) != 0);
      asm("" : "+r"(left[i]));
    }
    // col[j]: column j - 4 (lane = row).
    __m128i col[20], l[8];
    // Rows by a pointer moved a row at a time: precomputed row addresses
    // would not stay in registers until the stores.
    const uint16_t* row = p;
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) {
      if (r != 0) row += s;  // no address formed past the last row
      asm("" : "+r"(row));
      l[r] = load16x4(row + left[r / 4]);
      col[4 + r] = load16(row);
      col[12 + r] = load16(row + 8);
    }
    transpose8x4Epi16(l, col);
    transpose8x8Epi16(col + 4);
    transpose8x8Epi16(col + 12);
    // One copy of the edge filter (with its three kinds) for the four edges:
    // unrolled, this function was 17 KB of code and ran slower, most of all
    // while the core was shared.
#pragma GCC unroll 1
    for (int k = 0; k < 4; ++k) {
      const uint8_t* bs = a.pBS + 4 * k + 2 * h;
      if ((bs[0] | bs[1]) == 0) continue;
      verEdge16<Split>(col + 4 * k, bs, a.pThresholds + 4 * k + 2 * h, lim[k ? 1 : 0], maxVal);
    }
    // Rows go back whole, unchanged samples with their own values.
    columnsToRows4(col, l);
    transpose8x8Epi16(col + 4);
    transpose8x8Epi16(col + 12);
    uint16_t* out = p;
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) {
      if (r != 0) out += s;
      asm("" : "+r"(out));
      if (r % 2 == 0)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + left[r / 4]), l[r / 2]);
      else
        _mm_storeh_pd(reinterpret_cast<double*>(out + left[r / 4]), _mm_castsi128_pd(l[r / 2]));
      store16x8(out, col[4 + r]);
      store16x8(out + 8, col[12 + r]);
    }
  }
}

// A left edge alone with some segment passed over: apart, not to slow the
// others.
template <bool Split>
__attribute__((noinline)) void lumaVerLeftGuarded16(const DeblockEdge16uArgs& a, __m128i maxVal) {
  lumaVerLeft16<Split, true>(a, maxVal);
}

template <bool Split>
void lumaVer16(const DeblockEdge16uArgs& a) {
  const __m128i maxVal = maxOf16(a.bitDepth);
  uint64_t inner;
  std::memcpy(&inner, a.pBS + 8, 8);
  if ((inner | load32(a.pBS + 4)) == 0) {
    const uint32_t left = load32(a.pBS);
    if (((left - 0x01010101u) & ~left & 0x80808080u) != 0)  // a byte 0
      return lumaVerLeftGuarded16<Split>(a, maxVal);
    return lumaVerLeft16<Split, false>(a, maxVal);
  }
  lumaVerAll16<Split>(a, maxVal);
}

using Kernel16 = void (*)(const DeblockEdge16uArgs&);

// The lane form for the sample depth, the plain form beyond 14 bits.
template <Kernel16 Split, Kernel16 Direct, Kernel16 Plain>
ZORVC_DBK_INLINE void byDepth(const DeblockEdge16uArgs& a) {
  if (unsigned(a.bitDepth) > unsigned(kMaxDepth16Lanes))
    Plain(a);
  else if (a.bitDepth == kMaxDepth16Lanes)
    Split(a);
  else
    Direct(a);
}

// A left edge whose four bS are 4, columns -4..3 of 16 rows, sums direct.
ZORVC_DBK_INLINE void strongEdgeVer16(uint16_t* p, ptrdiff_t s, uint16_t alpha, uint16_t beta, __m128i maxVal) {
  const Params16 lp = strongParams16(alpha, beta, maxVal);
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {
    uint16_t* q = p + 8 * h * s;
    __m128i c[8];
    loadLeft<false>(q, s, LeftOff{}, c, nullptr);
    Lines16 l = {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]};
    lumaFilter16<kStrong, false>(l, lp);
    putBack(c, l);
    storeLeft<false>(q, s, LeftOff{}, c, nullptr);
  }
}

template <Kernel16 Any>
__attribute__((noinline)) void anyShape16(const DeblockEdge16uArgs& a) {
  Any(a);
}

using StrongEdge16 = void (*)(uint16_t*, ptrdiff_t, uint16_t, uint16_t, __m128i);

// The common intra shape, the macroblock edge strong and the internal edges
// off at depths whose strong sums need no split, inline behind one test;
// every other shape apart, so that this path saves no registers (at those
// depths straight to the direct-sum form).
template <StrongEdge16 Strong, Kernel16 Direct, Kernel16 Any>
ZORVC_DBK_INLINE void strongAloneOrAny16(const DeblockEdge16uArgs& a) {
  if (unsigned(a.bitDepth) >= unsigned(kMaxDepth16Lanes)) return anyShape16<Any>(a);
  uint64_t inner;
  std::memcpy(&inner, a.pBS + 8, 8);
  if (load32(a.pBS) == 0x04040404u && (inner | load32(a.pBS + 4)) == 0)
    return Strong(a.pSrcDst, a.step, a.pAlpha[0], a.pBeta[0], maxOf16(a.bitDepth));
  anyShape16<Direct>(a);
}

}  // namespace

void ownzoriFilterDeblockingLumaHorEdge_H264_16u_C1IR(const DeblockEdge16uArgs& a) {
  strongAloneOrAny16<strongEdgeHor16<false>, lumaHor16<false>,
                     byDepth<lumaHor16<true>, lumaHor16<false>, ref::lumaHorEdge16u>>(a);
}

void ownzoriFilterDeblockingLumaVerEdge_H264_16u_C1IR(const DeblockEdge16uArgs& a) {
  strongAloneOrAny16<strongEdgeVer16, lumaVer16<false>,
                     byDepth<lumaVer16<true>, lumaVer16<false>, ref::lumaVerEdge16u>>(a);
}

}  // namespace zorvc
