#include <immintrin.h>

#include "core/arith.h"
#include "core/checks.h"
#include "zorvc/legacy.h"

namespace zorvc {
namespace {

// Reciprocals of the default intra weights, each the decimal value of 1/W
// rounded to six places, in raster order.
alignas(16) constexpr float kDefaultIntraReciprocals[64] = {
    0.125f, 0.0625f, 0.052632f, 0.045455f, 0.038462f, 0.037037f, 0.034483f, 0.029412f,
    0.0625f, 0.0625f, 0.045455f, 0.041667f, 0.037037f, 0.034483f, 0.029412f, 0.027027f,
    0.052632f, 0.045455f, 0.038462f, 0.037037f, 0.034483f, 0.029412f, 0.029412f, 0.026316f,
    0.045455f, 0.045455f, 0.038462f, 0.037037f, 0.034483f, 0.029412f, 0.027027f, 0.025f,
    0.045455f, 0.038462f, 0.037037f, 0.034483f, 0.03125f, 0.028571f, 0.025f, 0.020833f,
    0.038462f, 0.037037f, 0.034483f, 0.03125f, 0.028571f, 0.025f, 0.020833f, 0.017241f,
    0.038462f, 0.037037f, 0.034483f, 0.029412f, 0.026316f, 0.021739f, 0.017857f, 0.014493f,
    0.037037f, 0.034483f, 0.028571f, 0.026316f, 0.021739f, 0.017857f, 0.014493f, 0.012048f,
};

inline __m128i load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// trunc((x * s) * r) clamped to -2047..2047, four values; every product is
// rounded to single precision. The clamp comes before the conversion, so any
// table value gives a defined level.
inline __m128i quantFour(__m128i x32, __m128 s, const float* r) {
  __m128 v = _mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(x32), s), _mm_loadu_ps(r));
  v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-2047.0f)), _mm_set1_ps(2047.0f));
  return _mm_cvttps_epi32(v);
}

// Levels for positions [first, 64) through the reciprocal table; returns the
// number of nonzero levels among them.
int32_t quantFloat(int16_t* c, int32_t qp, const float* r, int first) {
  const __m128 s = _mm_set1_ps(16.0f / float(qp));
  const int16_t dc = c[0];
  __m128i nonzero = _mm_setzero_si128();
  for (int k = 0; k < 64; k += 8) {
    const __m128i x = load(c + k);
    const __m128i lo = quantFour(_mm_cvtepi16_epi32(x), s, r + k);
    const __m128i hi = quantFour(_mm_cvtepi16_epi32(_mm_srli_si128(x, 8)), s, r + k + 4);
    const __m128i q = _mm_packs_epi32(lo, hi);
    store(c + k, q);
    nonzero = _mm_sub_epi16(nonzero, _mm_xor_si128(_mm_cmpeq_epi16(q, _mm_setzero_si128()), _mm_set1_epi16(-1)));
  }
  int32_t count = 0;
  alignas(16) int16_t n[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(n), nonzero);
  for (int i = 0; i < 8; ++i) count += n[i];
  if (first == 1) {
    count -= c[0] != 0;
    c[0] = dc;
  }
  return count;
}

int32_t countNonzero(const int16_t* c) {
  int32_t n = 0;
  for (int k = 0; k < 64; ++k) n += c[k] != 0;
  return n;
}

// Flat non-intra quantiser: ((|x| * r) >> 16) with r = (65536 + QP/2) / QP,
// at most 2047, with the sign of x.
int32_t quantFlat(int16_t* c, int32_t qp) {
  const int32_t r = (65536 + qp / 2) / qp;
  const __m128i vr = _mm_set1_epi32(r), cap = _mm_set1_epi32(2047), zero = _mm_setzero_si128();
  __m128i nonzero = zero;
  for (int k = 0; k < 64; k += 8) {
    const __m128i x = load(c + k);
    const __m128i a = _mm_min_epu16(_mm_abs_epi16(x), _mm_set1_epi16(32767));  // |-32768| counts as 32767
    auto half = [&](__m128i a32) { return _mm_min_epi32(_mm_srli_epi32(_mm_mullo_epi32(a32, vr), 16), cap); };
    const __m128i q = _mm_packs_epi32(half(_mm_unpacklo_epi16(a, zero)), half(_mm_unpackhi_epi16(a, zero)));
    const __m128i level = _mm_sign_epi16(q, x);
    store(c + k, level);
    nonzero = _mm_sub_epi16(nonzero, _mm_xor_si128(_mm_cmpeq_epi16(level, zero), _mm_set1_epi16(-1)));
  }
  alignas(16) int16_t n[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(n), nonzero);
  int32_t count = 0;
  for (int i = 0; i < 8; ++i) count += n[i];
  return count;
}

// Values beyond the coefficient range are saturated to -2048..2047 before the
// mismatch control; every in-range reconstruction is exact.
inline __m128i saturateCoeff(__m128i v32) {
  return _mm_min_epi32(_mm_max_epi32(v32, _mm_set1_epi32(-2048)), _mm_set1_epi32(2047));
}

// Truncating division by 2^s of wrapping 32-bit products.
template <int S>
inline __m128i divTrunc(__m128i p) {
  const __m128i bias = _mm_and_si128(_mm_srai_epi32(p, 31), _mm_set1_epi32((1 << S) - 1));
  return _mm_srai_epi32(_mm_add_epi32(p, bias), S);
}

// Flips the lowest bit of position 63 when the sum of all 64 values is even.
void mismatchControl(int16_t* c) {
  int32_t sum = 0;
  for (int k = 0; k < 64; ++k) sum += c[k];
  if ((sum & 1) == 0) c[63] = int16_t(c[63] ^ 1);
}

enum class InvKind { Intra, Weighted, Flat };

template <InvKind kKind>
void quantInv(int16_t* c, int32_t qp, const int16_t* w) {
  const int32_t q = wrap16(qp);
  const int16_t dc = c[0];
  for (int k = 0; k < 64; k += 8) {
    const __m128i x = load(c + k);
    auto four = [&](__m128i x32, int at) {
      if constexpr (kKind == InvKind::Flat) {
        // ((2x + sign(x)) * QP) / 2, clamped.
        const __m128i t = _mm_add_epi32(_mm_add_epi32(x32, x32), _mm_sign_epi32(_mm_set1_epi32(1), x32));
        return saturateCoeff(divTrunc<1>(_mm_mullo_epi32(t, _mm_set1_epi32(q))));
      } else {
        const __m128i wq = _mm_mullo_epi32(_mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + at))),
                                           _mm_set1_epi32(q));
        if constexpr (kKind == InvKind::Intra) {
          return saturateCoeff(divTrunc<4>(_mm_mullo_epi32(x32, wq)));
        } else {
          // ((2x + sign(x)) * W * QP) / 32.
          const __m128i t = _mm_add_epi32(_mm_add_epi32(x32, x32), _mm_sign_epi32(_mm_set1_epi32(1), x32));
          return saturateCoeff(divTrunc<5>(_mm_mullo_epi32(t, wq)));
        }
      }
    };
    const __m128i lo = four(_mm_cvtepi16_epi32(x), k);
    const __m128i hi = four(_mm_cvtepi16_epi32(_mm_srli_si128(x, 8)), k + 4);
    store(c + k, _mm_packs_epi32(lo, hi));
  }
  if constexpr (kKind == InvKind::Intra) c[0] = dc;
  mismatchControl(c);
}

}  // namespace
}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZorStatus zoriQuantIntra_MPEG2_16s_C1I(int16_t* pCoeffs, int32_t QP, const float* pMatrix, int32_t* pNonzeroCount) {
  ZORVC_TRY(checkNotNull(pCoeffs, pNonzeroCount));
  if (QP == 0) return StatusDivisorZero;
  *pNonzeroCount = quantFloat(pCoeffs, QP, pMatrix ? pMatrix : kDefaultIntraReciprocals, 1);
  return StatusOk;
}

ZorStatus zoriQuant_MPEG2_16s_C1I(int16_t* pCoeffs, int32_t QP, const float* pMatrix, int32_t* pNonzeroCount) {
  ZORVC_TRY(checkNotNull(pCoeffs, pNonzeroCount));
  if (QP == 0) return StatusDivisorZero;
  if (pMatrix)
    *pNonzeroCount = quantFloat(pCoeffs, QP, pMatrix, 0);
  else if (QP > 1)
    *pNonzeroCount = quantFlat(pCoeffs, QP);
  else
    *pNonzeroCount = countNonzero(pCoeffs);
  return StatusOk;
}

ZorStatus zoriQuantInvIntra_MPEG2_16s_C1I(int16_t* pCoeffs, int32_t QP, const int16_t* pMatrix) {
  ZORVC_TRY(checkNotNull(pCoeffs, pMatrix));
  quantInv<InvKind::Intra>(pCoeffs, QP, pMatrix);
  return StatusOk;
}

ZorStatus zoriQuantInv_MPEG2_16s_C1I(int16_t* pCoeffs, int32_t QP, const int16_t* pMatrix) {
  ZORVC_TRY(checkNotNull(pCoeffs));
  if (pMatrix)
    quantInv<InvKind::Weighted>(pCoeffs, QP, pMatrix);
  else
    quantInv<InvKind::Flat>(pCoeffs, QP, nullptr);
  return StatusOk;
}

}  // extern "C"
