// Vector quantisers and the exported quantisers and transform-quantisers.
#include <immintrin.h>

#include <cstring>

#include "core/checks.h"
#include "core/placement.h"
#include "h264/residual/forward_kernels.h"
#include "h264/residual/quant_kernels.h"
#include "zorvc/h264_residual_enc.h"

namespace zorvc {
namespace {

inline __m128i load64(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
inline __m128i load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// Loads `lanes` (4 or 8) int16 values.
inline __m128i load16(const int16_t* p, int lanes) { return lanes == 4 ? load64(p) : load128(p); }
inline void store16(int16_t* p, __m128i v, int lanes) {
  if (lanes == 4)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  else
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The count, and the last position in the low 32 bits of a vector (stored
// from there: no move to a general register on the way).
struct QuantResultV {
  int32_t count;
  __m128i last;
};

// 32767 minus the minimum a minimum search left in lane 0 (an exclusive
// or, as the minimum is at most 32767), in the low 32 bits (the search's
// index in lane 1 moves to the second 32-bit lane).
inline __m128i lastFromMin(__m128i mn) {
  return _mm_cvtepu16_epi32(_mm_xor_si128(mn, _mm_setr_epi16(0x7FFF, 0, 0, 0, 0, 0, 0, 0)));
}

// Gathers the count of nonzero levels (zero lanes are counted in a vector)
// and the largest scan index over them (indexes below 0 count as 0).
template <int N>
struct CountLast {
  static constexpr int kLanes = N < 8 ? N : 8;
  static constexpr bool kLast = N >= 16;  // the DC blocks of chroma have no scan output
  __m128i last = _mm_setzero_si128();
  __m128i zeros = _mm_setzero_si128();  // minus the zero lanes so far
  // zero: all-ones in the 16-bit lanes whose level is 0 (lanes beyond N
  // hold zero levels).
  __m128i zero16[2];  // N = 16: the two zero masks, counted at the end
  void add(__m128i zero, const int16_t* scanPos, int i) {
    if constexpr (N == 16)
      zero16[i / 8] = zero;
    else
      zeros = _mm_add_epi16(zeros, zero);
    if constexpr (kLast) last = _mm_max_epi16(last, _mm_andnot_si128(zero, load128(scanPos + i)));
  }
  QuantResult result() const {
    int32_t count;
    if constexpr (N == 16) {
      count = 16 - _mm_popcnt_u32(uint32_t(_mm_movemask_epi8(_mm_packs_epi16(zero16[0], zero16[1]))));
    } else {
      __m128i t = _mm_madd_epi16(zeros, _mm_set1_epi16(1));
      t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0x4E));
      t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0xB1));
      count = N + (8 - kLanes) + _mm_cvtsi128_si32(t);
    }
    if constexpr (!kLast) return {count, 0};
    // Largest of eight non-negative values: the complement of the smallest
    // complement.
    const __m128i m = _mm_minpos_epu16(_mm_xor_si128(last, _mm_cmpeq_epi16(last, last)));
    return {count, ~_mm_cvtsi128_si32(m) & 0xFFFF};
  }
};

// Eight int16 levels (m in 32 bits, saturated to +-32767). |y| (32768 for
// -32768) and s are unsigned 16-bit, so the product is below 2^31 and m is
// never negative.
template <bool kLimit>
inline __m128i quant8x16(__m128i y, __m128i s, __m128i f, __m128i qbits) {
  __m128i a = _mm_abs_epi16(y);
  if (kLimit) a = _mm_min_epu16(a, _mm_set1_epi16(0x7FFF));
  const __m128i pl = _mm_mullo_epi16(a, s), ph = _mm_mulhi_epu16(a, s);
  const __m128i lo = _mm_srl_epi32(_mm_add_epi32(_mm_unpacklo_epi16(pl, ph), f), qbits);
  const __m128i hi = _mm_srl_epi32(_mm_add_epi32(_mm_unpackhi_epi16(pl, ph), f), qbits);
  return _mm_sign_epi16(_mm_packs_epi32(lo, hi), y);
}

// 64-bit arithmetic right shift of both lanes.
inline __m128i sra64(__m128i v, __m128i n) {
  const __m128i sg = _mm_cmpgt_epi64(_mm_setzero_si128(), v);
  return _mm_xor_si128(_mm_srl_epi64(_mm_xor_si128(v, sg), n), sg);
}

// (|y| * s + f) >> qbits in 64 bits for the two even (kOdd: odd) lanes;
// |y| is unsigned, s signed.
template <bool kOdd>
inline __m128i mag64(__m128i a, __m128i s, __m128i f, __m128i qbits) {
  if (kOdd) {
    a = _mm_srli_epi64(a, 32);
    s = _mm_srli_epi64(s, 32);
  }
  __m128i p = _mm_mul_epu32(a, s);
  // s negative: the unsigned product is too large by |y| * 2^32.
  const __m128i neg = _mm_shuffle_epi32(_mm_srai_epi32(s, 31), _MM_SHUFFLE(2, 2, 0, 0));
  p = _mm_sub_epi64(p, _mm_and_si128(neg, _mm_slli_epi64(a, 32)));
  return sra64(_mm_add_epi64(p, f), qbits);
}

struct Wide4 {
  __m128i lo;  // low 32 bits of +-m
  __m128i sat; // +-m limited to +-(2^31 - 1)
};

template <bool kSat>
inline Wide4 quant4x32(__m128i y, __m128i s, __m128i f, __m128i qbits) {
  const __m128i a = _mm_abs_epi32(y);
  const __m128i e = mag64<false>(a, s, f, qbits), o = mag64<true>(a, s, f, qbits);
  const __m128i lo = _mm_blend_epi16(e, _mm_slli_epi64(o, 32), 0xCC);
  Wide4 r{_mm_sign_epi32(lo, y), _mm_setzero_si128()};
  if (kSat) {
    const __m128i hi = _mm_blend_epi16(_mm_srli_epi64(e, 32), o, 0xCC);
    const __m128i fits = _mm_cmpeq_epi32(hi, _mm_srai_epi32(lo, 31));
    const __m128i big = _mm_xor_si128(_mm_srai_epi32(hi, 31), _mm_set1_epi32(0x7FFFFFFF));
    const __m128i c = _mm_max_epi32(_mm_blendv_epi8(big, lo, fits), _mm_set1_epi32(-0x7FFFFFFF));
    r.sat = _mm_sign_epi32(c, y);
  }
  return r;
}

template <class T>
inline __m128i load4x32(const T* p) {
  if constexpr (sizeof(T) == 2)
    return _mm_cvtepi16_epi32(load64(p));
  else
    return load128(p);
}

// Scale tables: int16 entries are unsigned 16-bit.
template <class T>
inline __m128i loadScale4x32(const T* p) {
  if constexpr (sizeof(T) == 2)
    return _mm_cvtepu16_epi32(load64(p));
  else
    return load128(p);
}

}  // namespace

namespace {

template <int N, bool kLimit, bool kBcast>
[[gnu::always_inline]] inline QuantResult quant16v(const int16_t* y, int16_t* lv, const int16_t* s, __m128i f,
                                                   __m128i qbits, const int16_t* scanPos) {
  constexpr int kLanes = N < 8 ? N : 8;
  const __m128i sb = _mm_set1_epi16(s[0]);
  CountLast<N> cl;
#pragma GCC unroll 8
  for (int i = 0; i < N; i += kLanes) {
    const __m128i l = quant8x16<kLimit>(load16(y + i, kLanes), kBcast ? sb : load16(s + i, kLanes), f, qbits);
    store16(lv + i, l, kLanes);
    cl.add(_mm_cmpeq_epi16(l, _mm_setzero_si128()), scanPos, i);
  }
  return cl.result();
}

}  // namespace

template <int N, bool kLimit, bool kBcast>
[[gnu::always_inline]] inline QuantResult quant16(const int16_t* y, int16_t* lv, const int16_t* s, QuantParams q,
                                                  const int16_t* scanPos) {
  return quant16v<N, kLimit, kBcast>(y, lv, s, _mm_set1_epi32(q.f), _mm_cvtsi32_si128(int32_t(q.qbits)), scanPos);
}

template <int N, bool kLimit, bool kBcast>
[[gnu::always_inline]] inline QuantResult quant16(const int16_t* y, int16_t* lv, const int16_t* s,
                                                  const QuantVectors& q, const int16_t* scanPos) {
  return quant16v<N, kLimit, kBcast>(y, lv, s, _mm_load_si128(reinterpret_cast<const __m128i*>(q.f)),
                                     _mm_load_si128(reinterpret_cast<const __m128i*>(q.qbits)), scanPos);
}

// The built-in 4x4 quantisation by the product halves (see QuantHalves4x4);
// the count and last position come from the magnitudes, which are never
// negative.
template <bool kIntra>
[[gnu::always_inline]] inline QuantResult quant4x4HalvesInline(const int16_t* y, int16_t* lv, const QuantHalves4x4& h,
                                                               const int16_t* scanPos) {
  const auto& r = h.r[kIntra];
  const __m128i t = _mm_load_si128(reinterpret_cast<const __m128i*>(r.t));
  const __m128i fh = _mm_load_si128(reinterpret_cast<const __m128i*>(r.fh));
  const __m128i k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(h.k));
  __m128i m[2], sc[2];
#pragma GCC unroll 2
  for (int i = 0; i < 2; ++i) {
    const __m128i v = load128(y + 8 * i);
    __m128i s = _mm_load_si128(reinterpret_cast<const __m128i*>(h.s + 8 * i));
    asm("" : "+x"(s));  // read once, not folded into both products
    const __m128i a = _mm_abs_epi16(v);
    const __m128i lo = _mm_mullo_epi16(a, s), hi = _mm_mulhi_epu16(a, s);
    const __m128i carry = _mm_cmpeq_epi16(_mm_max_epu16(lo, t), lo);  // all ones where L >= 2^16 - G
    m[i] = _mm_srl_epi16(_mm_sub_epi16(_mm_add_epi16(hi, fh), carry), k);
    store16(lv + 8 * i, _mm_sign_epi16(m[i], v), 8);
    sc[i] = _mm_sign_epi16(load128(scanPos + 8 * i), m[i]);  // the scan index where m > 0, else 0
  }
  // Count: m <= 13107 packs to bytes 0..127, and adding 127 with unsigned
  // saturation sets the top bit exactly where m != 0.
  const __m128i nz = _mm_adds_epu8(_mm_packs_epi16(m[0], m[1]), _mm_set1_epi8(127));
  const int32_t count = _mm_popcnt_u32(uint32_t(_mm_movemask_epi8(nz)));
  // Last: 32767 minus the smallest 32767 - x (an exclusive or below 2^15);
  // negative x saturate to 32767 and so count as 0.
  const __m128i mn = _mm_minpos_epu16(_mm_subs_epi16(_mm_set1_epi16(0x7FFF), _mm_max_epi16(sc[0], sc[1])));
  return {count, int32_t(uint16_t(_mm_cvtsi128_si32(mn))) ^ 0x7FFF};
}

template <int N, bool kBcast, class Y, class S, class L>
[[gnu::always_inline]] inline QuantResult quantWide(const Y* y, L* lv, const S* s, QuantParams q, const int16_t* scanPos) {
  constexpr int kLanes = N < 8 ? N : 8;
  const __m128i f = _mm_set1_epi64x(q.f), qbits = _mm_cvtsi32_si128(int32_t(q.qbits));
  const __m128i sb = _mm_set1_epi32(int32_t(scaleValue(s[0])));
  CountLast<N> cl;
#pragma GCC unroll 8
  for (int i = 0; i < N; i += kLanes) {
    const Wide4 a = quant4x32<sizeof(L) == 2>(load4x32(y + i), kBcast ? sb : loadScale4x32(s + i), f, qbits);
    Wide4 b{_mm_setzero_si128(), _mm_setzero_si128()};
    if (kLanes == 8) b = quant4x32<sizeof(L) == 2>(load4x32(y + i + 4), kBcast ? sb : loadScale4x32(s + i + 4), f, qbits);
    __m128i zero;
    if constexpr (sizeof(L) == 2) {
      const __m128i l = _mm_max_epi16(_mm_packs_epi32(a.sat, b.sat), _mm_set1_epi16(-32767));
      store16(lv + i, l, kLanes);
      zero = _mm_cmpeq_epi16(l, _mm_setzero_si128());
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lv + i), a.lo);
      if (kLanes == 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(lv + i + 4), b.lo);
      zero = _mm_packs_epi32(_mm_cmpeq_epi32(a.lo, _mm_setzero_si128()), _mm_cmpeq_epi32(b.lo, _mm_setzero_si128()));
    }
    cl.add(zero, scanPos, i);
  }
  return cl.result();
}

// Intra and inter blocks take copies of their own, so that the rounding
// terms' address need not wait for the flag.
[[gnu::always_inline]] inline QuantResult quant4x4HalvesByFlag(const int16_t* y, int16_t* lv, uint32_t qp, bool intra,
                                                               const int16_t* scanPos) {
  const QuantHalves4x4& h = kQuantHalves4x4[qp];
  return intra ? quant4x4HalvesInline<true>(y, lv, h, scanPos) : quant4x4HalvesInline<false>(y, lv, h, scanPos);
}

QuantResult quant4x4Halves(const int16_t* y, int16_t* lv, uint32_t qp, bool intra, const int16_t* scanPos) {
  return quant4x4HalvesByFlag(y, lv, qp, intra, scanPos);
}

template QuantResult quant16<16, false, false>(const int16_t*, int16_t*, const int16_t*, QuantParams, const int16_t*);
template QuantResult quant16<16, false, false>(const int16_t*, int16_t*, const int16_t*, const QuantVectors&,
                                              const int16_t*);
template QuantResult quant16<16, false, true>(const int16_t*, int16_t*, const int16_t*, QuantParams, const int16_t*);
template QuantResult quant16<4, false, true>(const int16_t*, int16_t*, const int16_t*, QuantParams, const int16_t*);
template QuantResult quant16<8, false, true>(const int16_t*, int16_t*, const int16_t*, QuantParams, const int16_t*);
template QuantResult quant16<64, true, false>(const int16_t*, int16_t*, const int16_t*, QuantParams, const int16_t*);

template QuantResult quantWide<16, false>(const int16_t*, int16_t*, const int32_t*, QuantParams, const int16_t*);
template QuantResult quantWide<16, false>(const int32_t*, int32_t*, const int32_t*, QuantParams, const int16_t*);
template QuantResult quantWide<16, false>(const int32_t*, int32_t*, const int16_t*, QuantParams, const int16_t*);
template QuantResult quantWide<16, true>(const int32_t*, int32_t*, const int16_t*, QuantParams, const int16_t*);
template QuantResult quantWide<4, true>(const int32_t*, int32_t*, const int16_t*, QuantParams, const int16_t*);
template QuantResult quantWide<8, true>(const int32_t*, int32_t*, const int16_t*, QuantParams, const int16_t*);
template QuantResult quantWide<64, false>(const int32_t*, int32_t*, const int16_t*, QuantParams, const int16_t*);

}  // namespace zorvc

namespace zorvc {
namespace {

constexpr ZorStatus checkQp(uint32_t qp, uint32_t max) { return qp > max ? StatusOutOfRange : StatusOk; }

// The count is negated as a flag when `flag` (a level or value at position
// 0) is nonzero.
template <class T>
constexpr int32_t flagged(int32_t count, T flag) { return flag != 0 ? -count : count; }

// Largest level the older forms accept.
constexpr int kOlderLevelLimit = 2063;

constexpr bool overLimit(int16_t l) { return l > kOlderLevelLimit || l < -kOlderLevelLimit; }

// Older 4x4 and luma DC forms: levels are stored a row of four at a time;
// the first row holding a level over the limit stops the work.
ZorStatus storeOlderRows(const int16_t* lv, int16_t* dst, QuantResult r, int8_t* pNumLevels, int8_t* pLastPos) {
  for (int row = 0; row < 4; ++row) {
    const int16_t* l = lv + 4 * row;
    if (overLimit(l[0]) || overLimit(l[1]) || overLimit(l[2]) || overLimit(l[3])) return StatusLevelOverflow;
    std::memcpy(dst + 4 * row, l, 4 * sizeof(int16_t));
  }
  *pNumLevels = int8_t(flagged(r.count, lv[0]));
  *pLastPos = int8_t(r.last);
  return StatusOk;
}

const int16_t* defaultScale(uint32_t m) { return kQuantScale4x4Default[m].data(); }

// 8x8 levels for qbits 16..20 in 16-bit lanes: with |y| limited to 32767
// and s below 2^16, (|y| * s + f) >> 16 is the high half of the product
// plus the high half of f plus the carry of the low halves, and stays
// below 32768 (so no level saturates); the carry is one unsigned compare
// against 2^16 - (f & 0xFFFF). The count comes back negated when the
// level at position 0 is nonzero, as the export stores it.
constexpr bool halvesFit(bool intra) {
  for (uint32_t qbits = 16; qbits <= 20; ++qbits) {
    const int64_t f = quantScaled(qbits, intra).f;
    if ((f & 0xFFFF) == 0 || ((int64_t(32767) * 65535 + f) >> 16) >> (qbits - 16) > 32767) return false;
    if (qbits <= 17 && (f >> 16) != 0) return false;  // qbits 16 and 17 need no high half of f
  }
  return true;
}
static_assert(halvesFit(false) && halvesFit(true));

// 2^16 - (f & 0xFFFF) of the halves form in four 16-bit lanes, by
// [intra][qpPer - 4]: one broadcast load per call.
alignas(64) inline constexpr auto kQuant8x8Carry = [] {
  std::array<std::array<uint64_t, 5>, 2> t{};
  for (int intra = 0; intra < 2; ++intra)
    for (uint32_t per = 4; per <= 8; ++per) {
      const uint64_t g = uint16_t(0x10000 - (quantScaled(per + 12, intra != 0).f & 0xFFFF));
      t[intra][per - 4] = g * 0x0001000100010001u;
    }
  return t;
}();

// kHigh: f may reach 2^16 (qbits 18 and above); kShift: qbits above 16.
template <bool kHigh, bool kShift>
[[gnu::always_inline]] inline QuantResultV quant8x8Halves(const int16_t* y, int16_t* lv, const int16_t* s,
                                                         QuantParams q, bool intra, const int16_t* scanPos) {
  const __m128i lim = _mm_set1_epi16(0x7FFF);
  // The row from the flag without a branch (the compiler would otherwise
  // split the kernel in an intra and an inter copy at a fixed qpPer).
  size_t back = intra ? 0 : sizeof(kQuant8x8Carry[0]);
  asm("" : "+r"(back));
  const char* row = reinterpret_cast<const char*>(kQuant8x8Carry[1].data()) - back;
  const __m128i t = _mm_castpd_si128(_mm_loaddup_pd(reinterpret_cast<const double*>(row + 8 * (q.qbits - 16))));
  const __m128i fh = _mm_set1_epi16(int16_t(q.f >> 16));
  const __m128i k = _mm_cvtsi32_si128(int32_t(q.qbits - 16));
  __m128i m[8], mx[2];
  uint64_t zeroBits = 0;
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) {
    __m128i v = load128(y + 8 * i), sv = load128(s + 8 * i);
    // Each read once: folded into both of its uses, the reads are the
    // limit of this loop (two vector reads per cycle).
    asm("" : "+x"(v), "+x"(sv));
    const __m128i a = _mm_min_epu16(_mm_abs_epi16(v), lim);
    const __m128i lo = _mm_mullo_epi16(a, sv), hi = _mm_mulhi_epu16(a, sv);
    const __m128i carry = _mm_cmpeq_epi16(_mm_max_epu16(lo, t), lo);
    __m128i x = _mm_sub_epi16(kHigh ? _mm_add_epi16(hi, fh) : hi, carry);
    if (kShift) x = _mm_srl_epi16(x, k);
    m[i] = x;
    store16(lv + 8 * i, _mm_sign_epi16(x, v), 8);
    // The scan index where m > 0, else 0; two chains.
    const __m128i sc = _mm_sign_epi16(load128(scanPos + 8 * i), x);
    mx[i & 1] = i < 2 ? sc : _mm_max_epi16(mx[i & 1], sc);
    if (i & 1) {
      // m <= 32767 packs to a nonzero byte exactly where it is nonzero.
      const __m128i z = _mm_cmpeq_epi8(_mm_packs_epi16(m[i - 1], x), _mm_setzero_si128());
      zeroBits |= uint64_t(uint32_t(_mm_movemask_epi8(z))) << (8 * (i - 1));
    }
  }
  const int32_t count = 64 - int32_t(_mm_popcnt_u64(zeroBits));
  const __m128i x = _mm_max_epi16(mx[0], mx[1]);
  // Last: 32767 minus the smallest 32767 - x; negative x saturate to 32767
  // and so count as 0.
  const __m128i mn = _mm_minpos_epu16(_mm_subs_epi16(lim, x));
  // The count is negated when the level at position 0 is nonzero.
  return {uint16_t(_mm_cvtsi128_si32(m[0])) != 0 ? -count : count, lastFromMin(mn)};
}

}  // namespace
}  // namespace zorvc

namespace zorvc {
namespace {

// The 8x8 quantiser at qpPer 0..3 and 6..8 (checks passed).
[[gnu::noinline]] ZorStatus quant8x8Other(const int16_t* pSrc, int16_t* pDst, uint32_t qpPer, bool intra,
                                          const int16_t* pScanPos, const int16_t* pQuantScale, int32_t* pNumLevels,
                                          int32_t* pLastPos) {
  const QuantParams q = quantScaled(qpPer + 12, intra);
  if (qpPer >= 6) {
    const QuantResultV r = quant8x8Halves<true, true>(pSrc, pDst, pQuantScale, q, intra, pScanPos);
    *pNumLevels = r.count;
    _mm_storeu_si32(pLastPos, r.last);
    return StatusOk;
  }
  const QuantResult r = quant16<64, true, false>(pSrc, pDst, pQuantScale, q, pScanPos);
  *pNumLevels = flagged(r.count, pDst[0]);
  *pLastPos = r.last;
  return StatusOk;
}

}  // namespace
}  // namespace zorvc

using namespace zorvc;

// The intra and inter copies each end in their own return: merged, the
// intra copy took a second taken jump back into the shared tail.
#if defined(__GNUC__) && !defined(__clang__)
#define ZORVC_OWN_TAILS __attribute__((optimize("no-crossjumping")))
#else
#define ZORVC_OWN_TAILS
#endif

extern "C" {

ZORVC_OWN_TAILS ZORVC_LINE_ALIGNED ZorStatus zoriQuantizeResidual4x4Fwd_H264_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t* pNumLevels,
                                                 int32_t* pLastPos, const int16_t* pQuantScale,
                                                 const int16_t* pScanPos, uint32_t qp, int32_t intra) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pNumLevels, pLastPos, pScanPos));
  // qp read from its stack slot once (the compiler would compare it in
  // memory and then read it again).
  size_t q = qp;
  asm("" : "+r"(q));
  if (q > 51) return StatusOutOfRange;
  QuantResult r;
  if (__builtin_expect(pQuantScale == nullptr, 1)) {  // flat matrices are the common case
    r = quant4x4HalvesByFlag(pSrc, pDst, uint32_t(q), intra != 0, pScanPos);
  } else {
    r = quant16<16, false, false>(pSrc, pDst, pQuantScale, kQuantVectors4x4[q][1][intra != 0], pScanPos);
  }
  *pNumLevels = r.count;
  *pLastPos = r.last;
  return StatusOk;
}

ZorStatus zoriQuantizeResidual4x4Fwd_H264_16s32s_C1(const int16_t* pSrc, int16_t* pDst, int32_t* pNumLevels,
                                                    int32_t* pLastPos, const int32_t* pQuantScale,
                                                    const int16_t* pScanPos, uint32_t qp, int32_t intra) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pNumLevels, pLastPos, pScanPos, pQuantScale));
  ZORVC_TRY(checkQp(qp, 51));
  const QuantResult r = quantWide<16, false>(pSrc, pDst, pQuantScale, quantExact(kQpDiv6[qp] + 11, intra != 0), pScanPos);
  *pNumLevels = r.count;
  *pLastPos = r.last;
  return StatusOk;
}

ZorStatus zoriQuantizeResidual4x4Fwd_H264_32s_C1(const int32_t* pSrc, int32_t* pDst, int32_t* pNumLevels,
                                                 int32_t* pLastPos, const int32_t* pQuantScale,
                                                 const int16_t* pScanPos, uint32_t qp, int32_t intra) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pNumLevels, pLastPos, pScanPos));
  ZORVC_TRY(checkQp(qp, 87));
  const QuantParams q = quantExact(kQpDiv6[qp] + (pQuantScale ? 11 : 15), intra != 0);
  const int32_t* s = pQuantScale ? pQuantScale : kQuantScale4x4Default32[kQpMod6[qp]].data();
  const QuantResult r = quantWide<16, false>(pSrc, pDst, s, q, pScanPos);
  *pNumLevels = r.count;
  *pLastPos = r.last;
  return StatusOk;
}

ZorStatus zoriTransformQuantFwd4x4_H264_16s_C1(const int16_t* pSrc, int16_t* pDst, uint32_t qp, int32_t* pNumLevels,
                                               int32_t intra, const int16_t* pScanPos, int32_t* pLastPos,
                                               const int16_t* pQuantScale) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pNumLevels, pScanPos, pLastPos));
  ZORVC_TRY(checkQp(qp, 51));
  alignas(16) int16_t t[16];
  fwd4x4Wrap16(pSrc, t);
  const QuantParams q = quantExact(kQpDiv6[qp] + (pQuantScale ? 11 : 15), intra != 0);
  const QuantResult r =
      quant16<16, false, false>(t, pDst, pQuantScale ? pQuantScale : defaultScale(kQpMod6[qp]), q, pScanPos);
  *pNumLevels = flagged(r.count, pDst[0]);
  *pLastPos = r.last;
  return StatusOk;
}

ZorStatus zoriTransformQuantFwd4x4_H264_16s32s_C1(const int16_t* pSrc, int32_t* pDst, uint32_t qp,
                                                  int32_t* pNumLevels, int32_t intra, const int16_t* pScanPos,
                                                  int32_t* pLastPos, const int16_t* pQuantScale) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pNumLevels, pScanPos, pLastPos));
  ZORVC_TRY(checkQp(qp, 87));
  alignas(16) int32_t t[16];
  fwd4x4Wrap32(pSrc, t);
  const QuantParams q = quantExact(kQpDiv6[qp] + (pQuantScale ? 11 : 15), intra != 0);
  const QuantResult r =
      quantWide<16, false>(t, pDst, pQuantScale ? pQuantScale : defaultScale(kQpMod6[qp]), q, pScanPos);
  *pNumLevels = flagged(r.count, pDst[0]);
  *pLastPos = r.last;
  return StatusOk;
}

ZorStatus zoriTransformQuantFwdLumaDC4x4_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTBlock, uint32_t qp,
                                                      int32_t* pNumLevels, int32_t transform,
                                                      const int16_t* pScanPos, int32_t* pLastPos,
                                                      const int16_t* pQuantScale) {
  ZORVC_TRY(checkNotNull(pSrcDst, pTBlock, pNumLevels, pScanPos, pLastPos));
  ZORVC_TRY(checkQp(qp, 51));
  if (transform) lumaDcWrap16(pSrcDst, pTBlock);
  const int16_t dc = pTBlock[0];
  const QuantParams q = pQuantScale ? quantScaled(kQpDiv6[qp] + 12, true) : quantExact(kQpDiv6[qp] + 16, true);
  const QuantResult r =
      quant16<16, false, true>(pTBlock, pSrcDst, pQuantScale ? pQuantScale : defaultScale(kQpMod6[qp]), q, pScanPos);
  *pNumLevels = flagged(r.count, dc);
  *pLastPos = r.last;
  return StatusOk;
}

ZorStatus zoriTransformQuantFwdLumaDC4x4_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTBlock, uint32_t qp,
                                                      int32_t* pNumLevels, int32_t transform,
                                                      const int16_t* pScanPos, int32_t* pLastPos,
                                                      const int16_t* pQuantScale) {
  ZORVC_TRY(checkNotNull(pSrcDst, pTBlock, pNumLevels, pScanPos, pLastPos));
  ZORVC_TRY(checkQp(qp, 87));
  if (transform) lumaDcWrap32(pSrcDst, pTBlock);
  const int32_t dc = pTBlock[0];
  const QuantParams q = pQuantScale ? quantScaled(kQpDiv6[qp] + 12, true) : quantExact(kQpDiv6[qp] + 16, true);
  const QuantResult r =
      quantWide<16, true>(pTBlock, pSrcDst, pQuantScale ? pQuantScale : defaultScale(kQpMod6[qp]), q, pScanPos);
  *pNumLevels = flagged(r.count, dc);
  *pLastPos = r.last;
  return StatusOk;
}

ZorStatus zoriTransformQuantFwdChromaDC2x2_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTBlock, uint32_t qp,
                                                        int32_t* pNumLevels, int32_t intra, int32_t transform,
                                                        const int16_t* pQuantScale) {
  ZORVC_TRY(checkNotNull(pSrcDst, pTBlock, pNumLevels));
  ZORVC_TRY(checkQp(qp, 39));
  if (transform) chromaDc2x2Sat16(pSrcDst, pTBlock);
  const QuantParams q = quantExact(kQpDiv6[qp] + (pQuantScale ? 12 : 16), intra != 0);
  const QuantResult r =
      quant16<4, false, true>(pTBlock, pSrcDst, pQuantScale ? pQuantScale : defaultScale(kQpMod6[qp]), q, nullptr);
  *pNumLevels = flagged(r.count, pSrcDst[0]);
  return StatusOk;
}

ZorStatus zoriTransformQuantFwdChromaDC2x2_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTBlock, uint32_t qp,
                                                        int32_t* pNumLevels, int32_t intra, int32_t transform,
                                                        const int16_t* pQuantScale) {
  ZORVC_TRY(checkNotNull(pSrcDst, pTBlock, pNumLevels));
  ZORVC_TRY(checkQp(qp, 75));
  if (transform) chromaDc2x2Wrap32(pSrcDst, pTBlock);
  const QuantParams q = quantExact(kQpDiv6[qp] + (pQuantScale ? 12 : 16), intra != 0);
  const QuantResult r =
      quantWide<4, true>(pTBlock, pSrcDst, pQuantScale ? pQuantScale : defaultScale(kQpMod6[qp]), q, nullptr);
  *pNumLevels = flagged(r.count, pSrcDst[0]);
  return StatusOk;
}

ZorStatus zoriTransformQuantFwdChromaDC2x4_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTBlock, uint32_t qp,
                                                        int32_t* pNumLevels, int32_t intra, int32_t transform,
                                                        const int16_t* pQuantScale) {
  ZORVC_TRY(checkNotNull(pSrcDst, pTBlock, pNumLevels));
  ZORVC_TRY(checkQp(qp, 39));
  if (transform) chromaDc2x4Mixed16(pSrcDst, pTBlock);
  const uint32_t qp3 = qp + 3;
  const QuantParams q = quantScaled(kQpDiv6[qp3] + (pQuantScale ? 12 : 16), intra != 0);
  const QuantResult r =
      quant16<8, false, true>(pTBlock, pSrcDst, pQuantScale ? pQuantScale : defaultScale(kQpMod6[qp3]), q, nullptr);
  *pNumLevels = flagged(r.count, pSrcDst[0]);
  return StatusOk;
}

ZorStatus zoriTransformQuantFwdChromaDC2x4_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTBlock, uint32_t qp,
                                                        int32_t* pNumLevels, int32_t intra, int32_t transform,
                                                        const int16_t* pQuantScale) {
  ZORVC_TRY(checkNotNull(pSrcDst, pTBlock, pNumLevels));
  ZORVC_TRY(checkQp(qp, 75));
  if (transform) chromaDc2x4Wrap32(pSrcDst, pTBlock);
  const uint32_t qp3 = qp + 3;
  const QuantParams q = quantScaled(kQpDiv6[qp3] + (pQuantScale ? 12 : 16), intra != 0);
  const QuantResult r =
      quantWide<8, true>(pTBlock, pSrcDst, pQuantScale ? pQuantScale : defaultScale(kQpMod6[qp3]), q, nullptr);
  *pNumLevels = flagged(r.count, pSrcDst[0]);
  return StatusOk;
}

ZorStatus zoriTransformQuantResidual_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp, int8_t* pNumLevels, uint8_t intra,
                                                  const int16_t* pScanPos, int8_t* pLastPos) {
  ZORVC_TRY(checkNotNull(pSrcDst, pNumLevels, pScanPos, pLastPos));
  ZORVC_TRY(checkQp(qp, 51));
  fwd4x4Wrap16(pSrcDst, pSrcDst);
  alignas(16) int16_t lv[16];
  const QuantResult r =
      quant16<16, false, false>(pSrcDst, lv, defaultScale(kQpMod6[qp]), quantExact(kQpDiv6[qp] + 15, intra != 0), pScanPos);
  return storeOlderRows(lv, pSrcDst, r, pNumLevels, pLastPos);
}

ZorStatus zoriTransformQuantLumaDC_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTBlock, uint32_t qp, int8_t* pNumLevels,
                                                uint8_t transform, const int16_t* pScanPos, int8_t* pLastPos) {
  ZORVC_TRY(checkNotNull(pSrcDst, pTBlock, pNumLevels, pScanPos, pLastPos));
  ZORVC_TRY(checkQp(qp, 51));
  if (transform) lumaDcSatFold(pSrcDst, pTBlock);
  alignas(16) int16_t lv[16];
  const QuantResult r =
      quant16<16, false, true>(pTBlock, lv, defaultScale(kQpMod6[qp]), quantExact(kQpDiv6[qp] + 16, true), pScanPos);
  return storeOlderRows(lv, pSrcDst, r, pNumLevels, pLastPos);
}

ZorStatus zoriTransformQuantChromaDC_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTBlock, uint32_t qp,
                                                  int8_t* pNumLevels, uint8_t intra, uint8_t transform) {
  ZORVC_TRY(checkNotNull(pSrcDst, pTBlock, pNumLevels));
  ZORVC_TRY(checkQp(qp, 39));
  if (transform) chromaDc2x2Wrap16(pSrcDst, pTBlock);
  const QuantResult r =
      quant16<4, false, true>(pTBlock, pSrcDst, defaultScale(kQpMod6[qp]), quantExact(kQpDiv6[qp] + 16, intra != 0), nullptr);
  *pNumLevels = int8_t(flagged(r.count, pSrcDst[0]));
  for (int i = 0; i < 4; ++i)
    if (overLimit(pSrcDst[i])) return StatusLevelOverflow;
  return StatusOk;
}

ZorStatus zoriQuantLuma8x8_H264_16s_C1(const int16_t* pSrc, int16_t* pDst, uint32_t qpPer, int32_t intra,
                                       const int16_t* pScanPos, const int16_t* pQuantScale, int32_t* pNumLevels,
                                       int32_t* pLastPos) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pScanPos, pQuantScale, pNumLevels, pLastPos));
  auto done = [&](QuantResultV r) {
    *pNumLevels = r.count;
    _mm_storeu_si32(pLastPos, r.last);
    return StatusOk;
  };
  // qpPer 4 (QP 24..29) tested first: one compare on the usual path (a valid
  // value, so the range check below keeps its outcome for every other).
  if (qpPer == 4) [[likely]] return done(quant8x8Halves<false, false>(pSrc, pDst, pQuantScale, {16, 0}, intra != 0, pScanPos));
  if (qpPer > 8) return StatusBadQuantiser;
  // qpPer 5 (no high rounding half) inline; the others apart, so that these
  // paths save no registers.
  if (qpPer != 5) [[unlikely]]
    return quant8x8Other(pSrc, pDst, qpPer, intra != 0, pScanPos, pQuantScale, pNumLevels, pLastPos);
  return done(quant8x8Halves<false, true>(pSrc, pDst, pQuantScale, {17, 0}, intra != 0, pScanPos));
}

ZorStatus zoriQuantLuma8x8_H264_32s_C1(const int32_t* pSrc, int32_t* pDst, uint32_t qpPer, int32_t intra,
                                       const int16_t* pScanPos, const int16_t* pQuantScale, int32_t* pNumLevels,
                                       int32_t* pLastPos) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pScanPos, pQuantScale, pNumLevels, pLastPos));
  if (qpPer > 14) return StatusBadQuantiser;
  const QuantResult r = quantWide<64, false>(pSrc, pDst, pQuantScale, quantScaled(qpPer + 12, intra != 0), pScanPos);
  *pNumLevels = flagged(r.count, pDst[0]);
  *pLastPos = r.last;
  return StatusOk;
}

}  // extern "C"
