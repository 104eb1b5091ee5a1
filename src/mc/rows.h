// Row machinery of the half-sample predictions: a 128-bit form and the plain
// form it is tested against.
#pragma once
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zorvc::mc {

enum class Pos { Full, Vert, Horz, Quad };

// Position of selector 0..3 (the motion-compensation bit order).
constexpr Pos posOfSelector(int sel) {
  return sel == 0 ? Pos::Full : sel == 1 ? Pos::Vert : sel == 2 ? Pos::Horz : Pos::Quad;
}

// Rows are addressed from the block's origin, so no pointer is ever formed
// outside the rows a routine actually reads.
inline const uint8_t* rowAt(const uint8_t* p, int32_t step, int y) { return p + ptrdiff_t(y) * step; }
inline uint8_t* rowAt(uint8_t* p, int32_t step, int y) { return p + ptrdiff_t(y) * step; }
inline const uint8_t* rowAt(const int16_t* p, int32_t step, int y) {
  return reinterpret_cast<const uint8_t*>(p) + ptrdiff_t(y) * step;
}

namespace simd {

template <int W>
inline __m128i load(const uint8_t* p) {
  if constexpr (W == 16)
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  else
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
template <int W>
inline void store(uint8_t* p, __m128i v) {
  if constexpr (W == 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  else
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}

inline __m128i lowBits() { return _mm_set1_epi8(1); }

// (a + b + 1 - R) >> 1 on bytes: the rounded average, less the parity of the
// sum when rounding down.
template <int R>
inline __m128i avg2(__m128i a, __m128i b) {
  const __m128i up = _mm_avg_epu8(a, b);
  if constexpr (R == 0)
    return up;
  else
    return _mm_sub_epi8(up, _mm_and_si128(_mm_xor_si128(a, b), lowBits()));
}

inline __m128i notBytes(__m128i v) { return _mm_xor_si128(v, _mm_set1_epi8(-1)); }

// Prediction of W-byte rows (W 16 or 8) at position P with rounding R; H is
// the distance of the horizontal neighbour. row(y) must be called for
// y = 0, 1, 2, ... in turn: vertical and four-point positions carry what they
// need of the lower row, so every reference row is loaded once.
//
// Rounding down uses floor((x + y) / 2) = ~avg(~x, ~y). Four-point: with
// A = avg(a, b) and p = (a + b) & 1 of each row pair, and L = A - p,
//   (sum + 2) >> 2 = avg(L0, L1 + (p0 & p1)),
//   (sum + 1) >> 2 = floor((A0 + A1 - (p0 & p1)) / 2),
// neither of which leaves the byte range.
template <int W, int H, Pos P, int R>
class Predictor {
 public:
  Predictor(const uint8_t* p, int32_t step) : p_(p), step_(step) {
    if constexpr (P == Pos::Vert) prev_ = R ? notBytes(load<W>(p)) : load<W>(p);
    if constexpr (P == Pos::Quad) pair(p, prev_, par_);
  }

  __m128i row(int y) {
    if constexpr (P == Pos::Full) {
      return load<W>(rowAt(p_, step_, y));
    } else if constexpr (P == Pos::Horz) {
      const uint8_t* r = rowAt(p_, step_, y);
      return avg2<R>(load<W>(r), load<W>(r + H));
    } else if constexpr (P == Pos::Vert) {
      const __m128i raw = load<W>(rowAt(p_, step_, y + 1));
      if constexpr (R == 0) {
        const __m128i out = _mm_avg_epu8(prev_, raw);
        prev_ = raw;
        return out;
      } else {
        const __m128i cur = notBytes(raw);  // the complemented row is carried
        const __m128i out = notBytes(_mm_avg_epu8(prev_, cur));
        prev_ = cur;
        return out;
      }
    } else {
      __m128i next, p1;
      pair(rowAt(p_, step_, y + 1), next, p1);
      const __m128i both = _mm_and_si128(par_, p1);
      // R 0 carries L; R 1 carries ~A, and ~A1 + both = ~(A1 - both).
      const __m128i out = R == 0 ? _mm_avg_epu8(prev_, _mm_add_epi8(next, both))
                                 : notBytes(_mm_avg_epu8(prev_, _mm_add_epi8(next, both)));
      prev_ = next;
      par_ = p1;
      return out;
    }
  }

 private:
  static void pair(const uint8_t* r, __m128i& carried, __m128i& par) {
    __m128i a = load<W>(r), b = load<W>(r + H);
    asm("" : "+x"(a), "+x"(b));  // each row loaded once, not once per use
    const __m128i avg = _mm_avg_epu8(a, b);
    par = _mm_and_si128(_mm_xor_si128(a, b), lowBits());
    carried = R == 0 ? _mm_sub_epi8(avg, par) : notBytes(avg);
  }

  const uint8_t* p_;
  int32_t step_;
  __m128i prev_ = _mm_setzero_si128();
  __m128i par_ = _mm_setzero_si128();
};

// Residual rows as 16-bit lanes in destination byte order.
struct PlainResidual {
  const int16_t* p;
  int32_t step;
  template <int W>
  void get(int y, __m128i& r0, __m128i& r1) const {
    const uint8_t* r = rowAt(p, step, y);
    r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
    if constexpr (W == 16) r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 16));
  }
};
// Two planes merged into U,V order.
struct PlanarPairResidual {
  const int16_t* u;
  const int16_t* v;
  int32_t step;
  template <int W>
  void get(int y, __m128i& r0, __m128i& r1) const {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowAt(u, step, y)));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowAt(v, step, y)));
    r0 = _mm_unpacklo_epi16(a, b);
    r1 = _mm_unpackhi_epi16(a, b);
  }
};

// clamp(pred + residual, 0, 255): a saturating 16-bit add is exact here
// because pred >= 0, and the unsigned pack does the clamp.
template <int W>
inline void storeWithResidual(uint8_t* d, __m128i pred, __m128i r0, __m128i r1) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_adds_epi16(_mm_unpacklo_epi8(pred, zero), r0);
  if constexpr (W == 16) {
    const __m128i hi = _mm_adds_epi16(_mm_unpackhi_epi8(pred, zero), r1);
    store<16>(d, _mm_packus_epi16(lo, hi));
  } else {
    (void)r1;
    store<8>(d, _mm_packus_epi16(lo, lo));
  }
}

template <int W, int H, Pos P, int R, class Res>
inline void predictAddResidual(const uint8_t* pRef, int32_t refStep, const Res& res, uint8_t* pDst, int32_t dstStep,
                               int32_t rows) {
  Predictor<W, H, P, R> pr(pRef, refStep);
  for (int y = 0; y < rows; ++y) {
    __m128i r0, r1 = _mm_setzero_si128();
    res.template get<W>(y, r0, r1);
    storeWithResidual<W>(rowAt(pDst, dstStep, y), pr.row(y), r0, r1);
  }
}

template <int W, int H, Pos PF, int RF, Pos PB, int RB, class Res>
inline void predictBidirAddResidual(const uint8_t* pRefF, int32_t stepF, const uint8_t* pRefB, int32_t stepB,
                                    const Res& res, uint8_t* pDst, int32_t dstStep, int32_t rows) {
  Predictor<W, H, PF, RF> f(pRefF, stepF);
  Predictor<W, H, PB, RB> b(pRefB, stepB);
  for (int y = 0; y < rows; ++y) {
    __m128i r0, r1 = _mm_setzero_si128();
    res.template get<W>(y, r0, r1);
    const __m128i pf = f.row(y);
    storeWithResidual<W>(rowAt(pDst, dstStep, y), _mm_avg_epu8(pf, b.row(y)), r0, r1);
  }
}

}  // namespace simd

namespace plain {

// (a + b + 1 - r) >> 1 and (a + b + c + d + 2 - r) >> 2 at (y, x), r 0 or 1.
template <Pos P>
inline int predict(const uint8_t* s, int32_t step, int h, int y, int x, int r) {
  const uint8_t* r0 = rowAt(s, step, y);
  if constexpr (P == Pos::Full) {
    (void)h, (void)r;
    return r0[x];
  } else if constexpr (P == Pos::Horz) {
    return (r0[x] + r0[x + h] + 1 - r) >> 1;
  } else {
    const uint8_t* r1 = rowAt(s, step, y + 1);
    if constexpr (P == Pos::Vert)
      return (r0[x] + r1[x] + 1 - r) >> 1;
    else
      return (r0[x] + r0[x + h] + r1[x] + r1[x + h] + 2 - r) >> 2;
  }
}

inline int residualAt(const int16_t* p, int32_t step, int y, int x) {
  int16_t v;
  std::memcpy(&v, rowAt(p, step, y) + 2 * x, 2);
  return v;
}

inline uint8_t clampByte(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace plain

}  // namespace zorvc::mc
