// Block SAD and SSD at full- and half-sample positions, 8- and 16-bit
// samples, with their plain forms. Each kernel reads exactly the block plus
// the column and/or row its position needs.
#pragma once
#include <type_traits>

#include "metrics/common.h"

namespace zorvc {

template <class T>
using MetricKernelT = void (*)(const T* pSrc, int32_t srcStep, const T* pRef, int32_t refStep, int32_t* pOut);
using MetricKernel = MetricKernelT<uint8_t>;
using MetricKernel16u = MetricKernelT<uint16_t>;
using MetricKernelC2 = void (*)(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                int32_t* pSAD1, int32_t* pSAD2);

// Entries [full, vertical, horizontal, four-point].
template <class K>
struct MetricKernelTable {
  K entry[4];
  constexpr K operator[](int i) const { return entry[i]; }
};

template <template <int, int, mc::Pos> class K, int W, int H>
constexpr auto metricTable() {
  using Fn = decltype(&K<W, H, mc::Pos::Full>::run);
  return MetricKernelTable<Fn>{{&K<W, H, mc::Pos::Full>::run, &K<W, H, mc::Pos::Vert>::run,
                                &K<W, H, mc::Pos::Horz>::run, &K<W, H, mc::Pos::Quad>::run}};
}

namespace metrics {

// 4-byte rows at a position: four-point from widened sums, carried down.
template <Pos P>
class Predictor4 {
 public:
  Predictor4(const uint8_t* p, int32_t step) : p_(p), step_(step) {
    if constexpr (P == Pos::Vert) prev_ = load4(p);
    if constexpr (P == Pos::Quad) prev_ = hsum(p);
  }
  __m128i row(int y) {  // 4 bytes in the low lane
    const uint8_t* r = rowAt(p_, step_, y);
    if constexpr (P == Pos::Full) {
      return load4(r);
    } else if constexpr (P == Pos::Horz) {
      return _mm_avg_epu8(load4(r), load4(r + 1));
    } else if constexpr (P == Pos::Vert) {
      const __m128i next = load4(rowAt(p_, step_, y + 1));
      const __m128i out = _mm_avg_epu8(prev_, next);
      prev_ = next;
      return out;
    } else {
      const __m128i next = hsum(rowAt(p_, step_, y + 1));
      const __m128i s = _mm_add_epi16(_mm_add_epi16(prev_, next), _mm_set1_epi16(2));
      prev_ = next;
      return _mm_packus_epi16(_mm_srli_epi16(s, 2), s);
    }
  }

 private:
  static __m128i hsum(const uint8_t* r) {  // r[x] + r[x + 1], x = 0..3
    return _mm_add_epi16(_mm_cvtepu8_epi16(load4(r)), _mm_cvtepu8_epi16(load4(r + 1)));
  }
  const uint8_t* p_;
  int32_t step_;
  __m128i prev_ = _mm_setzero_si128();
};

// Rows of W bytes (16, 8 or 4) predicted at P; H the horizontal neighbour.
template <int W, int H, Pos P>
struct RowPredictor : mc::simd::Predictor<W, H, P, 0> {
  using mc::simd::Predictor<W, H, P, 0>::Predictor;
};
template <Pos P>
struct RowPredictor<4, 1, P> : Predictor4<P> {
  using Predictor4<P>::Predictor4;
};

template <int W>
inline __m128i loadW(const uint8_t* p) {
  if constexpr (W == 16) return load16(p);
  else if constexpr (W == 8) return load8(p);
  else return load4(p);
}

// Visits the block two rows at a time for W < 16 (packed in one register:
// 8-byte rows low/high, 4-byte rows in the low 8 bytes), one row for W 16;
// f gets the index of the visit, so that callers can spread their sums over
// several accumulators. Fully unrolled: the sizes are fixed.
template <int W, int Hgt, Pos P, class F>
inline void forRowPairs(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, F&& f) {
  RowPredictor<W, 1, P> pr(r, rs);
  if constexpr (W == 16) {
#pragma GCC unroll 16
    for (int y = 0; y < Hgt; ++y) f(y, load16(rowAt(s, ss, y)), pr.row(y));
  } else {
#pragma GCC unroll 8
    for (int y = 0; y < Hgt; y += 2) {
      const __m128i p0 = pr.row(y), p1 = pr.row(y + 1);
      const __m128i s0 = loadW<W>(rowAt(s, ss, y)), s1 = loadW<W>(rowAt(s, ss, y + 1));
      if constexpr (W == 8) f(y / 2, _mm_unpacklo_epi64(s0, s1), _mm_unpacklo_epi64(p0, p1));
      else f(y / 2, _mm_unpacklo_epi32(s0, s1), _mm_unpacklo_epi32(p0, p1));
    }
  }
}

// Four partial sums, added at the end: short dependency chains. The
// barrier keeps each sum a running one: re-associated into one tree, the
// terms of all rows would be live at once and spill.
struct Acc4 {
  __m128i v[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
  template <class Add>
  void add(int i, __m128i x, Add op) {
    v[i & 3] = op(v[i & 3], x);
    asm("" : "+x"(v[i & 3]));
  }
  template <class Add>
  __m128i total(Add op) const { return op(op(v[0], v[1]), op(v[2], v[3])); }
};

// One running sum, for the full-sample 16x8 SAD and 16x16 squared
// differences measured faster than four: their terms arrive about one a
// cycle or slower, so one-cycle additions keep up, and the last term is one
// addition from the total.
struct Acc1 {
  __m128i v = _mm_setzero_si128();
  template <class Add>
  void add(int i, __m128i x, Add op) {
    v = i == 0 ? x : op(v, x);
    asm("" : "+x"(v));
  }
  template <class Add>
  __m128i total(Add) const { return v; }
};

// ---- 8-bit SAD -----------------------------------------------------------------
// One psadbw per row, or per two 8-byte rows at full-sample positions; other
// rows narrower than 16 bytes are loaded zero-extended, so only the low
// 64-bit lane holds a sum.
template <int W, int Hgt, Pos P>
struct Sad8u {
  static __m128i total(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs) {
    auto add = [](__m128i a, __m128i b) { return _mm_add_epi32(a, b); };
    std::conditional_t<P == Pos::Full && W == 16 && Hgt == 8, Acc1, Acc4> acc;
    if constexpr (P == Pos::Full) {
      RowGroups4 sg(s, ss), rg(r, rs);
      if constexpr (W == 8 && Hgt >= 8) {
        // Two 8-byte rows per register: half the psadbw and additions (for
        // four rows the plain form measured faster).
        auto two = [](const RowGroups4& g, int k) {
          const __m128d lo = _mm_castsi128_pd(load8(g.at(k)));
          return _mm_castpd_si128(_mm_loadh_pd(lo, reinterpret_cast<const double*>(g.at(k + 1))));
        };
#pragma GCC unroll 8
        for (int y = 0; y < Hgt; y += 2) {
          if (y % 4 == 0 && y > 0) sg.next(), rg.next();
          acc.add(y / 2, _mm_sad_epu8(two(sg, y % 4), two(rg, y % 4)), add);
        }
      } else {
#pragma GCC unroll 16
        for (int y = 0; y < Hgt; ++y) {
          if (y % 4 == 0 && y > 0) sg.next(), rg.next();
          acc.add(y, _mm_sad_epu8(loadW<W>(sg.at(y % 4)), loadW<W>(rg.at(y % 4))), add);
        }
      }
    } else {
      const Rows4<const uint8_t> src(s, ss);
      RowPredictor<W, 1, P> pr(r, rs);
#pragma GCC unroll 16
      for (int y = 0; y < Hgt; ++y) acc.add(y, _mm_sad_epu8(loadW<W>(src.at(y)), pr.row(y)), add);
    }
    const __m128i t = acc.total(add);
    if constexpr (W == 16 || (W == 8 && Hgt >= 8 && P == Pos::Full)) return sum64v(t);  // both lanes hold sums
    else return t;
  }
  static int32_t sum(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs) {
    return _mm_cvtsi128_si32(total(s, ss, r, rs));
  }
  static void run(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, int32_t* out) {
    storeLane0(out, total(s, ss, r, rs));
  }
};

// ---- 8-bit SSD -----------------------------------------------------------------
// Source and prediction bytes interleaved, then s - p by a multiply-add
// with (+1, -1); the squares pair up in one more multiply-add.
inline __m128i squaredDiffs(__m128i a, __m128i b, bool bothHalves) {
  const __m128i pm = _mm_set1_epi16(int16_t(0xFF01));  // bytes +1, -1
  const __m128i lo = _mm_maddubs_epi16(_mm_unpacklo_epi8(a, b), pm);
  __m128i sq = _mm_madd_epi16(lo, lo);
  if (bothHalves) {
    const __m128i hi = _mm_maddubs_epi16(_mm_unpackhi_epi8(a, b), pm);
    sq = _mm_add_epi32(sq, _mm_madd_epi16(hi, hi));
  }
  return sq;
}

// Full-sample 16-wide rows whose differences are all below 64 (the usual
// case): |s - p| as bytes, the squares of byte pairs by one multiply-add of
// those bytes with themselves (exact below 128), four rows of pair sums
// added in 16-bit lanes (at most 8 x 63^2 = 31752), then widened. False,
// with nothing meant by the total and the groups back at row 0, when a
// difference reaches 64 (tested after the first four rows too, so that
// blocks of large differences soon go to the general form).
template <int Hgt>
inline bool ssdSmall16(RowGroups4& sg, RowGroups4& rg, __m128i& total) {
  static_assert(Hgt % 4 == 0);
  // Some byte at 64 or more: bit 6 moved up by doubling (no constant to form).
  auto large = [](__m128i v) { return _mm_movemask_epi8(_mm_or_si128(v, _mm_add_epi8(v, v))) != 0; };
  __m128i acc = _mm_setzero_si128(), seen = _mm_setzero_si128(), grp = acc;
#pragma GCC unroll 16
  for (int y = 0; y < Hgt; ++y) {
    if (y % 4 == 0 && y > 0) sg.next(), rg.next();
    const __m128i a = load16(sg.at(y % 4)), b = load16(rg.at(y % 4));
    const __m128i d = _mm_sub_epi8(_mm_max_epu8(a, b), _mm_min_epu8(a, b));
    seen = _mm_or_si128(seen, d);
    asm("" : "+x"(seen));  // a running OR: re-associated, the rows' differences would stay live and spill
    const __m128i sq = _mm_maddubs_epi16(d, d);
    grp = y % 4 == 0 ? sq : _mm_add_epi16(grp, sq);
    if (y == 3 && large(seen)) return false;
    if (y % 4 == 3) {
      const __m128i w = _mm_madd_epi16(grp, ones16());
      acc = y == 3 ? w : _mm_add_epi32(acc, w);
      asm("" : "+x"(acc));
    }
  }
  total = sum32v(acc);
  if (!large(seen)) [[likely]]
    return true;
  sg.rewind(Hgt - 4), rg.rewind(Hgt - 4);
  return false;
}

template <int W, int Hgt, Pos P>
struct Ssd8u {
  // The general form of the full-sample 16-wide block, apart.
  [[gnu::noinline]] static void runWide(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, int32_t* out) {
    auto add = [](__m128i a, __m128i b) { return _mm_add_epi32(a, b); };
    Acc1 acc;
    RowGroups4 sg(s, ss), rg(r, rs);
#pragma GCC unroll 16
    for (int y = 0; y < Hgt; ++y) {
      if (y % 4 == 0 && y > 0) sg.next(), rg.next();
      acc.add(y, squaredDiffs(load16(sg.at(y % 4)), load16(rg.at(y % 4)), true), add);
    }
    storeLane0(out, sum32v(acc.total(add)));
  }
  static void run(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, int32_t* out) {
    auto add = [](__m128i a, __m128i b) { return _mm_add_epi32(a, b); };
    std::conditional_t<W == 16 && P == Pos::Full, Acc1, Acc4> acc;
    if constexpr (W == 16 && P == Pos::Full) {
      RowGroups4 sg(s, ss), rg(r, rs);
      __m128i t;
      if (ssdSmall16<Hgt>(sg, rg, t)) [[likely]]
        return storeLane0(out, t);
      // From the groups' bases: the originals need not stay live.
      return runWide(sg.at(0), sg.step(), rg.at(0), rg.step(), out);
    } else {
      forRowPairs<W, Hgt, P>(s, ss, r, rs,
                             [&](int i, __m128i a, __m128i b) { acc.add(i, squaredDiffs(a, b, W != 4), add); });
    }
    storeLane0(out, sum32v(acc.total(add)));
  }
};

// Both predictions of the two-reference form, averaged rounding half up.
template <Pos PF, Pos PB>
struct SqrDiffBidir16x16 {
  static int32_t run(const uint8_t* s, int32_t ss, const uint8_t* f, int32_t fs, const uint8_t* b, int32_t bs) {
    RowPredictor<16, 1, PF> pf(f, fs);
    RowPredictor<16, 1, PB> pb(b, bs);
    __m128i acc = _mm_setzero_si128();
    for (int y = 0; y < 16; ++y) {
      const __m128i a = pf.row(y);
      acc = _mm_add_epi32(acc, squaredDiffs(load16(rowAt(s, ss, y)), _mm_avg_epu8(a, pb.row(y)), true));
    }
    return sum32(acc);
  }
};

// ---- 16-bit SAD ----------------------------------------------------------------
// Eight lanes at a time (four for W 4); sums saturate at 65535 like the
// predictions they model.
template <int W>
inline __m128i load16u(const uint16_t* p, int x) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(p) + 2 * x;
  return W == 4 ? load8(b) : load16(b);
}

template <int W, int Hgt, Pos P>
struct Sad16u {
  static constexpr int kLanes = W == 4 ? 4 : 8;
  static constexpr int kGroups = W / kLanes;

  static __m128i rowSum(const uint16_t* r, int x) {  // r[x] + r[x + 1], saturated
    return _mm_adds_epu16(load16u<W>(r, x), load16u<W>(r, x + 1));
  }
  static void run(const uint16_t* s, int32_t ss, const uint16_t* r, int32_t rs, int32_t* out) {
    const __m128i one = ones16(), two = _mm_set1_epi16(2);
    __m128i acc = _mm_setzero_si128();
    __m128i carry[kGroups];
    for (int g = 0; g < kGroups; ++g) {
      if constexpr (P == Pos::Vert) carry[g] = load16u<W>(r, g * kLanes);
      if constexpr (P == Pos::Quad) carry[g] = rowSum(r, g * kLanes);
    }
    for (int y = 0; y < Hgt; ++y) {
      const uint16_t* sr = rowAt(s, ss, y);
      const uint16_t* rr = rowAt(r, rs, y);
      const uint16_t* rn = rowAt(r, rs, y + (P == Pos::Vert || P == Pos::Quad ? 1 : 0));
      for (int g = 0; g < kGroups; ++g) {
        const int x = g * kLanes;
        __m128i p;
        if constexpr (P == Pos::Full) {
          p = load16u<W>(rr, x);
        } else if constexpr (P == Pos::Horz) {
          p = _mm_srli_epi16(_mm_adds_epu16(rowSum(rr, x), one), 1);
        } else if constexpr (P == Pos::Vert) {
          const __m128i next = load16u<W>(rn, x);
          p = _mm_srli_epi16(_mm_adds_epu16(_mm_adds_epu16(carry[g], next), one), 1);
          carry[g] = next;
        } else {
          const __m128i next = rowSum(rn, x);
          p = _mm_srli_epi16(_mm_adds_epu16(_mm_adds_epu16(carry[g], next), two), 2);
          carry[g] = next;
        }
        acc = _mm_add_epi32(acc, _mm_madd_epi16(absDiffU16(load16u<W>(sr, x), p), one));
      }
    }
    *out = sum32(acc);
  }
};

// ---- interleaved two components ---------------------------------------------------
template <int W, int Hgt, Pos P>
struct Sad8uC2 {
  static void run(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, int32_t* out1, int32_t* out2) {
    const __m128i split = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    RowPredictor<16, 2, P> pr(r, rs);
    __m128i acc = _mm_setzero_si128();
    for (int y = 0; y < Hgt; ++y) {
      const __m128i a = _mm_shuffle_epi8(load16(rowAt(s, ss, y)), split);
      acc = _mm_add_epi64(acc, _mm_sad_epu8(a, _mm_shuffle_epi8(pr.row(y), split)));
    }
    *out1 = _mm_cvtsi128_si32(acc);
    *out2 = _mm_extract_epi32(acc, 2);
  }
};

}  // namespace metrics

// Tables of the exports.
inline constexpr auto ownzoriSAD16x16_8u32s = metricTable<metrics::Sad8u, 16, 16>();
inline constexpr auto ownzoriSAD16x8_8u32s_C1R = metricTable<metrics::Sad8u, 16, 8>();
inline constexpr auto ownzoriSAD8x8_8u32s_C1R = metricTable<metrics::Sad8u, 8, 8>();
inline constexpr auto ownzoriSAD16x16_16u32s_C1R = metricTable<metrics::Sad16u, 16, 16>();
inline constexpr auto ownzoriSAD8x8_16u32s_C1R = metricTable<metrics::Sad16u, 8, 8>();
inline constexpr auto ownzoriSAD4x4_16u32s_C1R = metricTable<metrics::Sad16u, 4, 4>();
inline constexpr auto ownzoriSAD8x8_8u32s_C2R = metricTable<metrics::Sad8uC2, 8, 8>();
inline constexpr auto ownzoriSSD4x4_8u32s_C1R = metricTable<metrics::Ssd8u, 4, 4>();
inline constexpr auto ownzoriSSD8x8_8u32s_C1R = metricTable<metrics::Ssd8u, 8, 8>();
inline constexpr auto ownzoriSqrDiff16x16_8u32s = metricTable<metrics::Ssd8u, 16, 16>();

inline int32_t ownzoriSAD4x4_8u32s(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs) {
  return metrics::Sad8u<4, 4, mc::Pos::Full>::sum(s, ss, r, rs);
}

using SqrDiffBidirKernel = int32_t (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, const uint8_t*, int32_t);
// Entry 4 * forward position + backward position.
inline constexpr SqrDiffBidirKernel ownzoriSqrDiff16x16B_8u32s[16] = {
#define ZORVC_BIDIR_ROW(F)                                                                          \
  &metrics::SqrDiffBidir16x16<F, mc::Pos::Full>::run, &metrics::SqrDiffBidir16x16<F, mc::Pos::Vert>::run, \
      &metrics::SqrDiffBidir16x16<F, mc::Pos::Horz>::run, &metrics::SqrDiffBidir16x16<F, mc::Pos::Quad>::run
    ZORVC_BIDIR_ROW(mc::Pos::Full), ZORVC_BIDIR_ROW(mc::Pos::Vert), ZORVC_BIDIR_ROW(mc::Pos::Horz),
    ZORVC_BIDIR_ROW(mc::Pos::Quad)
#undef ZORVC_BIDIR_ROW
};

// ---- plain forms -------------------------------------------------------------------
namespace ref {

// Prediction at P of a sample with horizontal neighbour h elements away;
// T 16-bit saturates the sums at 65535.
template <class T>
inline int32_t predictAt(const T* r, int32_t rs, int h, int y, int x, mc::Pos P) {
  auto at = [&](int yy, int xx) { return int32_t(blk::getAt(blk::rowAt(r, rs, yy), xx)); };
  auto sat = [](int32_t v) { return sizeof(T) == 2 && v > 65535 ? 65535 : v; };
  switch (P) {
    case mc::Pos::Full: return at(y, x);
    case mc::Pos::Vert: return sat(at(y, x) + at(y + 1, x) + 1) >> 1;
    case mc::Pos::Horz: return sat(at(y, x) + at(y, x + h) + 1) >> 1;
    default: return sat(at(y, x) + at(y, x + h) + at(y + 1, x) + at(y + 1, x + h) + 2) >> 2;
  }
}

// Sum over a W x H block of f(s, p), the samples h elements apart in a row
// (c of them, the component chosen by the first column).
template <class T, class F>
inline int32_t blockSum(const T* s, int32_t ss, const T* r, int32_t rs, int w, int hgt, mc::Pos P, int h, int c0,
                        F f) {
  uint32_t acc = 0;
  for (int y = 0; y < hgt; ++y)
    for (int x = 0; x < w; ++x) {
      const int xs = c0 + h * x;
      acc += uint32_t(f(int32_t(blk::getAt(blk::rowAt(s, ss, y), xs)), predictAt(r, rs, h, y, xs, P)));
    }
  return int32_t(acc);
}

inline int32_t absDiff(int32_t a, int32_t b) { return a > b ? a - b : b - a; }
inline int32_t sqrDiff(int32_t a, int32_t b) { return (a - b) * (a - b); }
// The 16-bit rule: |d| added as a signed 16-bit value.
inline int32_t absDiff16(int32_t a, int32_t b) { return int16_t(uint16_t(absDiff(a, b))); }

template <int W, int H, mc::Pos P>
struct Sad8u {
  static void run(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, int32_t* out) {
    *out = blockSum(s, ss, r, rs, W, H, P, 1, 0, absDiff);
  }
};
template <int W, int H, mc::Pos P>
struct Ssd8u {
  static void run(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, int32_t* out) {
    *out = blockSum(s, ss, r, rs, W, H, P, 1, 0, sqrDiff);
  }
};
template <int W, int H, mc::Pos P>
struct Sad16u {
  static void run(const uint16_t* s, int32_t ss, const uint16_t* r, int32_t rs, int32_t* out) {
    *out = blockSum(s, ss, r, rs, W, H, P, 1, 0, absDiff16);
  }
};
template <int W, int H, mc::Pos P>
struct Sad8uC2 {
  static void run(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, int32_t* o1, int32_t* o2) {
    *o1 = blockSum(s, ss, r, rs, W, H, P, 2, 0, absDiff);
    *o2 = blockSum(s, ss, r, rs, W, H, P, 2, 1, absDiff);
  }
};

inline constexpr auto ownzoriSAD16x16_8u32s = metricTable<Sad8u, 16, 16>();
inline constexpr auto ownzoriSAD16x8_8u32s_C1R = metricTable<Sad8u, 16, 8>();
inline constexpr auto ownzoriSAD8x8_8u32s_C1R = metricTable<Sad8u, 8, 8>();
inline constexpr auto ownzoriSAD16x16_16u32s_C1R = metricTable<Sad16u, 16, 16>();
inline constexpr auto ownzoriSAD8x8_16u32s_C1R = metricTable<Sad16u, 8, 8>();
inline constexpr auto ownzoriSAD4x4_16u32s_C1R = metricTable<Sad16u, 4, 4>();
inline constexpr auto ownzoriSAD8x8_8u32s_C2R = metricTable<Sad8uC2, 8, 8>();
inline constexpr auto ownzoriSSD4x4_8u32s_C1R = metricTable<Ssd8u, 4, 4>();
inline constexpr auto ownzoriSSD8x8_8u32s_C1R = metricTable<Ssd8u, 8, 8>();
inline constexpr auto ownzoriSqrDiff16x16_8u32s = metricTable<Ssd8u, 16, 16>();

inline int32_t sadFull(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, int w, int h) {
  return blockSum(s, ss, r, rs, w, h, mc::Pos::Full, 1, 0, absDiff);
}

// Two references: the general corner rule of each code, then the average.
inline int32_t sqrDiff16x16B(const uint8_t* s, int32_t ss, const uint8_t* f, int32_t fs, int32_t codeF,
                             const uint8_t* b, int32_t bs, int32_t codeB) {
  auto pred = [](const uint8_t* r, int32_t rs, int32_t code, int y, int x) {
    const int h = (code >> 3) & 1, v = (code >> 2) & 1, k = code ? 2 : 0;
    const uint8_t* r0 = blk::rowAt(r, rs, y);
    const uint8_t* r1 = blk::rowAt(r, rs, y + v);
    return (r0[x] + r0[x + h] + r1[x] + r1[x + h] + k) >> 2;
  };
  int32_t acc = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int a = (pred(f, fs, codeF, y, x) + pred(b, bs, codeB, y, x) + 1) >> 1;
      acc += sqrDiff(a, blk::rowAt(s, ss, y)[x]);
    }
  return acc;
}

}  // namespace ref
}  // namespace zorvc
