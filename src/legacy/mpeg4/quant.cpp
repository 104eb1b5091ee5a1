/*
 * Quantises a block of 64 coefficients in place and reports how many levels are nonzero. An Init
 * call first fills a spec with the matrix weights and their reciprocals; the quantising calls
 * check its tag and the QP, then run ownzoriQuantAc_MPEG4. Depths up to 8 bits use 16-bit
 * reciprocal multiplies and greater ones single-precision floats, each with or without a matrix.
 * Intra blocks have their first coefficient taken out and divided by the DC scaler, while inter
 * blocks treat all 64 alike. The ref form follows the same paths one coefficient at a time.
 */
#include "legacy/mpeg4/quant.h"

#include <immintrin.h>

#include "core/arith.h"
#include "core/checks.h"
#include "zorvc/legacy_mpeg4.h"

namespace zorvc::mpeg4 {
namespace {

inline __m128i load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Single-precision factors of the paths above 8 bits.
float floatFactor(const QuantSpec_MPEG4& s, int32_t qp, bool intra) {
  // The products are truncated later, so the slight excess over 0.5 and 8 keeps an exact multiple
  // from landing just under its level. Intra with a matrix takes a plain 8, since a rounding term
  // is added afterwards.
  if (!s.matrixPresent) return float(0.5000001 / qp);
  return intra ? 8.0f / float(qp) : float(8.00001 / qp);
}

int32_t sign(int32_t x, int32_t magnitude) { return x < 0 ? -magnitude : magnitude; }

}  // namespace

namespace ref {

int32_t ownzoriQuantAc_MPEG4(int16_t* c, const QuantSpec_MPEG4& s, int32_t qp, bool intra) {
  const int32_t h = qp >> 1;
  int32_t count = 0;
  for (int k = 0; k < 64; ++k) {
    const int32_t x = c[k];
    // The cast keeps -32768 as magnitude 32768, as the unsigned lanes of the vector form do.
    const uint32_t a = uint16_t(x < 0 ? -x : x);
    int32_t level;
    if (s.bitDepth <= 8) {
      const uint32_t r = uint32_t(quantReciprocal(qp));
      if (!s.matrixPresent) {
        if (qp == 1) level = x / 2;
        else {
          // Inter first takes qp / 2 off the magnitude, stopping at 0, which widens the range that
          // quantises to 0. With qp 5, magnitudes 1 and 2 vanish here.
          const uint32_t m = intra ? a : (a > uint32_t(h) ? a - uint32_t(h) : 0);
          level = sign(x, int32_t((m * r) >> 16));
        }
      } else {
        // Divides 16 * |x| by the weight, rounded, through the reciprocal. Weight 16 has values 8
        // and fixed 4097, so |x| = 10 gives 168 * 4097 >> 16 = 10. The sum is cut to 16 bits like
        // a vector lane and must stay below 65536 to keep its value.
        uint32_t t = uint16_t(16 * a + uint32_t(s.values[k]));
        t = (t * s.reciprocals.fixed[k]) >> 16;
        if (intra) t = uint16_t(t + uint32_t((3 * qp + 2) >> 2));
        t = (t * r) >> 16;
        level = sign(x, int32_t(t < 2047 ? t : 2047));
      }
    } else {
      const float f = floatFactor(s, qp, intra);
      float v;
      if (!s.matrixPresent) {
        // Inter moves x towards zero by h. For |x| <= h the result may change sign, but its
        // product is at most about a quarter and truncates to 0.
        v = float(intra ? x : (x > 0 ? x - h : x + h)) * f;
      } else {
        v = float(x) * f * s.reciprocals.real[k];
        if (intra) v = v + (x < 0 ? -0.501f : 0.501f);
      }
      // The conversion truncates towards zero. Saturating to 16 bits before the clamp mirrors the
      // pack in the vector form.
      level = clamp3<int32_t>(sat16(int32_t(v)), -2047, 2047);
    }
    c[k] = int16_t(level);
    count += level != 0;
  }
  return count;
}

}  // namespace ref

int32_t ownzoriQuantAc_MPEG4(int16_t* c, const QuantSpec_MPEG4& s, int32_t qp, bool intra) {
  const __m128i zero = _mm_setzero_si128();
  // Counts the zero levels per lane: a match compares as -1, and subtracting it adds 1. The return
  // value is 64 minus their sum.
  __m128i nonzero = zero;
  auto put = [&](int k, __m128i level) {
    store(c + k, level);
    nonzero = _mm_sub_epi16(nonzero, _mm_cmpeq_epi16(level, zero));
  };
  if (s.bitDepth <= 8) {
    const __m128i r = _mm_set1_epi16(int16_t(quantReciprocal(qp)));
    if (!s.matrixPresent && qp == 1) {
      for (int k = 0; k < 64; k += 8) {
        const __m128i x = load(c + k);
        // Adding the sign bit before the arithmetic shift truncates towards zero, as x / 2 does:
        // -3 becomes -2, then -1.
        put(k, _mm_srai_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 15)), 1));
      }
    } else if (!s.matrixPresent) {
      const __m128i h = _mm_set1_epi16(int16_t(intra ? 0 : qp >> 1));
      for (int k = 0; k < 64; k += 8) {
        const __m128i x = load(c + k);
        // The unsigned subtraction saturates at 0. h is 0 for intra, so one loop serves both
        // kinds.
        const __m128i a = _mm_subs_epu16(_mm_abs_epi16(x), h);
        // The sign goes back on last, and a zero x forces a zero level.
        put(k, _mm_sign_epi16(_mm_mulhi_epu16(a, r), x));
      }
    } else {
      const __m128i bias = _mm_set1_epi16(int16_t(intra ? (3 * qp + 2) >> 2 : 0));
      const __m128i cap = _mm_set1_epi16(2047);
      for (int k = 0; k < 64; k += 8) {
        const __m128i x = load(c + k);
        __m128i t = _mm_add_epi16(_mm_slli_epi16(_mm_abs_epi16(x), 4), load(s.values + k));
        t = _mm_mulhi_epu16(t, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.reciprocals.fixed + k)));
        t = _mm_mulhi_epu16(_mm_add_epi16(t, bias), r);
        put(k, _mm_sign_epi16(_mm_min_epu16(t, cap), x));
      }
    }
  } else {
    const __m128 f = _mm_set1_ps(floatFactor(s, qp, intra));
    const __m128i lo = _mm_set1_epi16(-2047), hi = _mm_set1_epi16(2047);
    const int32_t h = qp >> 1;
    // Used to add h everywhere and then take 2h off where x > 0: with h 3, 10 becomes 7 and -10
    // becomes -7.
    const __m128i vh = _mm_set1_epi32(h), vh2 = _mm_set1_epi32(2 * h);
    const __m128 half = _mm_set1_ps(0.501f), signBit = _mm_set1_ps(-0.0f);
    auto four = [&](__m128i x32, int k) {
      __m128 v;
      if (!s.matrixPresent) {
        // c - h for c > 0, c + h otherwise
        const __m128i y = intra ? x32
                                : _mm_sub_epi32(_mm_add_epi32(x32, vh),
                                                _mm_and_si128(_mm_cmpgt_epi32(x32, _mm_setzero_si128()), vh2));
        v = _mm_mul_ps(_mm_cvtepi32_ps(y), f);
      } else {
        const __m128 xf = _mm_cvtepi32_ps(x32);
        v = _mm_mul_ps(_mm_mul_ps(xf, f), _mm_loadu_ps(s.reciprocals.real + k));
        // Gives 0.501 the sign of the coefficient, so the truncation below rounds to nearest: -2.6
        // becomes -3.101, then -3.
        if (intra) v = _mm_add_ps(v, _mm_or_ps(half, _mm_and_ps(xf, signBit)));
      }
      return _mm_cvttps_epi32(v);
    };
    for (int k = 0; k < 64; k += 8) {
      const __m128i x = load(c + k);
      // The low and high four values are widened to 32 bits for the float work, and the pack
      // saturates them back to 16.
      const __m128i q = _mm_packs_epi32(four(_mm_cvtepi16_epi32(x), k), four(_mm_cvtepi16_epi32(_mm_srli_si128(x, 8)), k + 4));
      put(k, _mm_min_epi16(_mm_max_epi16(q, lo), hi));
    }
  }
  alignas(16) int16_t n[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(n), nonzero);
  int32_t zeros = 0;
  for (int i = 0; i < 8; ++i) zeros += n[i];
  return 64 - zeros;
}

}  // namespace zorvc::mpeg4

using namespace zorvc;
using namespace zorvc::mpeg4;

namespace {

ZorStatus quantInit(const uint8_t* pMatrix, void* pSpecBuffer, int32_t bitDepth, int32_t tag) {
  return initSpec<QuantSpec_MPEG4>(pMatrix, pSpecBuffer, bitDepth, tag, [bitDepth](QuantSpec_MPEG4& s, int k, int32_t w) {
    if (bitDepth <= 8) {
      s.values[k] = int16_t(w >> 1);
      // The + 1 makes up for the truncated division: weight 3 gives 21846. For weight 1 the
      // formula would give 65537, which does not fit 16 bits, so the largest value stands in.
      s.reciprocals.fixed[k] = uint16_t(w == 1 ? 65535 : 65536 / w + 1);
    } else {
      // Above 8 bits values holds the whole weight instead of its half, and the quantiser reads
      // only reciprocals.real.
      s.values[k] = int16_t(w);
      s.reciprocals.real[k] = float(1.0 / w);
    }
  });
}

ZorStatus quantChecks(const int16_t* pCoeffs, const void* pSpec, const int32_t* pCount, int32_t qp, int32_t tag) {
  ZORVC_TRY(checkNotNull(pCoeffs, pSpec, pCount));
  const QuantSpec_MPEG4* s = alignedRecord<QuantSpec_MPEG4>(pSpec);
  // A spec set up for the other kind is refused before its bitDepth is used to bound qp.
  if (s->kindTag != tag) return StatusRecordMismatch;
  if (qp < 1 || qp > maxQp(s->bitDepth)) return StatusBadQuantiser;
  return StatusOk;
}

}  // namespace

// Intra and inter share one record type, so both sizes agree.
ZORVC_API ZorStatus zoriQuantIntraGetSize_MPEG4(int32_t* pSize) { return specSize<QuantSpec_MPEG4>(pSize); }
ZORVC_API ZorStatus zoriQuantInterGetSize_MPEG4(int32_t* pSize) { return specSize<QuantSpec_MPEG4>(pSize); }

ZORVC_API ZorStatus zoriQuantIntraInit_MPEG4(const uint8_t* pMatrix, void* pSpecBuffer, int32_t bitDepth) {
  return quantInit(pMatrix, pSpecBuffer, bitDepth, kTagQuantIntra);
}
ZORVC_API ZorStatus zoriQuantInterInit_MPEG4(const uint8_t* pMatrix, void* pSpecBuffer, int32_t bitDepth) {
  return quantInit(pMatrix, pSpecBuffer, bitDepth, kTagQuantInter);
}

ZORVC_API ZorStatus zoriQuantIntra_MPEG4_16s_C1I(int16_t* pCoeffs, const void* pSpec, int32_t QP,
                                                 int32_t* pNonzeroCount, int32_t chroma) {
  ZORVC_TRY(quantChecks(pCoeffs, pSpec, pNonzeroCount, QP, kTagQuantIntra));
  const int32_t dc = pCoeffs[0];
  // Cleared so that the AC pass yields 0 here and leaves this position out of its count; the DC
  // level is added to the count separately.
  pCoeffs[0] = 0;
  int32_t count = ownzoriQuantAc_MPEG4(pCoeffs, *alignedRecord<QuantSpec_MPEG4>(pSpec), QP, true);
  const int32_t d = dcScaler(QP, chroma != 0);
  // Rounds to nearest on the magnitude, so both signs behave alike: dc -100 with scaler 8 gives
  // 104 / 8 = 13, then -13.
  const int32_t mag = ((dc < 0 ? -dc : dc) + (d >> 1)) / d;
  const int32_t level = clamp3<int32_t>(dc < 0 ? -mag : mag, -2047, 2047);
  pCoeffs[0] = int16_t(level);
  *pNonzeroCount = count + (level != 0);
  return StatusOk;
}

ZORVC_API ZorStatus zoriQuantInter_MPEG4_16s_C1I(int16_t* pCoeffs, const void* pSpec, int32_t QP,
                                                 int32_t* pNonzeroCount) {
  // There is no DC step for inter: position 0 is quantised and counted with the rest.
  ZORVC_TRY(quantChecks(pCoeffs, pSpec, pNonzeroCount, QP, kTagQuantInter));
  *pNonzeroCount = ownzoriQuantAc_MPEG4(pCoeffs, *alignedRecord<QuantSpec_MPEG4>(pSpec), QP, false);
  return StatusOk;
}
