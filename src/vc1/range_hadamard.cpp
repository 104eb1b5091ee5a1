// Range mapping and 8x8 Hadamard sums.
#include "vc1/range_hadamard.h"

#include <immintrin.h>

#include <cstdlib>

#include "core/arith.h"
#include "core/checks.h"
#include "vc1/vc1_util.h"
#include "zorvc/vc1.h"

namespace zorvc::vc1 {

namespace {
// Stretches the distance from 128 by factor / 8, rounded, and clips to a byte. With factor 9, 100
// gives (-252 + 4) >> 3 = -31 and so 97; with factor 16, 200 gives 272, clipped to 255.
inline int32_t mapSample(int32_t s, int32_t factor) { return clipU8((((s - 128) * factor + 4) >> 3) + 128); }
}  // namespace

// Handles eight samples per step with no tail loop, so width must be a multiple of 8 or the last
// store would run past the row.
void ownzoriRangeMapping_VC1_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                    int32_t width, int32_t height, int32_t parameter) {
  // The parameter 0 to 7 becomes a factor of 9 to 16. The largest product is 128 * 16 = 2048 in
  // size, so 16-bit lanes can't overflow.
  const __m128i factor = _mm_set1_epi16(int16_t(parameter + 9));
  const __m128i c128 = _mm_set1_epi16(128), four = _mm_set1_epi16(4);
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = pSrc + ptrdiff_t(y) * srcStep;
    uint8_t* d = pDst + ptrdiff_t(y) * dstStep;
    for (int x = 0; x < width; x += 8) {
      const __m128i v = _mm_sub_epi16(_mm_cvtepu8_epi16(loadBytes<8>(s + x)), c128);
      const __m128i m = _mm_add_epi16(_mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(v, factor), four), 3), c128);
      // The unsigned saturating pack does the clipping to 0..255 that mapSample does with clipU8.
      storeBytes<8>(d + x, _mm_packus_epi16(m, m));
    }
  }
}

void rangeMappingRows(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t width,
                      int32_t height, int32_t parameter) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = pSrc + ptrdiff_t(y) * srcStep;
    uint8_t* d = pDst + ptrdiff_t(y) * dstStep;
    int x = 0;
    for (; x + 1 < width; x += 2) {
      // Both samples are read before either is written, which matters if the buffers overlap.
      const int32_t a = s[x], b = s[x + 1];
      d[x] = uint8_t(mapSample(a, parameter + 9));
      d[x + 1] = uint8_t(mapSample(b, parameter + 9));
    }
    // An odd width leaves one sample for this line.
    if (x < width) d[x] = uint8_t(mapSample(s[x], parameter + 9));
  }
}

namespace {

// Sum and difference are both formed from the old values before either operand is replaced.
inline void butterfly(__m128i& a, __m128i& b) {
  const __m128i s = _mm_adds_epi16(a, b), d = _mm_subs_epi16(a, b);
  a = s, b = d;
}
// Butterflies between vectors at distance 1, 2, 4.
[[gnu::always_inline]] inline void stages(__m128i* v) {
#pragma GCC unroll 3
  for (int dist = 1; dist < 8; dist <<= 1)
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
      if (!(i & dist)) butterfly(v[i], v[i + dist]);
}
// Takes eight rows of 16-bit values, writes the 64 transform values to pDst without gaps, and sets
// pSum to the sum of their magnitudes. Rows must go before columns: the butterflies saturate, so
// the other order could give different values.
[[gnu::always_inline]] inline void hadamard(__m128i* v, int16_t* pDst, int32_t* pSum) {
  transpose8x8Epi16(v);  // across each row first
  stages(v);
  transpose8x8Epi16(v);
  stages(v);        // then down each column
  __m128i a[8];
#pragma GCC unroll 8
  for (int u = 0; u < 8; ++u) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + 8 * u), v[u]);
    a[u] = _mm_max_epi16(v[u], _mm_subs_epi16(_mm_setzero_si128(), v[u]));  // |x|, -32768 counts 32767
  }
  // Adds the magnitudes down each column, so a column's total stops at 32767.
  const __m128i s = _mm_adds_epi16(_mm_adds_epi16(_mm_adds_epi16(a[0], a[1]), _mm_adds_epi16(a[2], a[3])),
                                   _mm_adds_epi16(_mm_adds_epi16(a[4], a[5]), _mm_adds_epi16(a[6], a[7])));
  // Multiplying by 1 adds neighbouring lanes into 32 bits. The eight column totals come to at most
  // 262136, so the rest of the sum can't overflow.
  __m128i t = _mm_madd_epi16(s, _mm_set1_epi16(1));
  // The two shuffles swap the 64-bit halves and then neighbouring lanes, which leaves the full
  // total in lane 0.
  t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0x4E));
  t = _mm_add_epi32(t, _mm_shuffle_epi32(t, 0xB1));
  *pSum = _mm_cvtsi128_si32(t);
}

}  // namespace

void ownzoriHadamard8x8Sum_VC1_16s(const HadamardSumArgs_VC1* a) {
  __m128i v[8];
  for (int r = 0; r < 8; ++r) v[r] = loadRow<8>(bytesAt(a->pSrc, a->srcStep, r));
  hadamard(v, a->pDst, a->pSum);
}
// Differs from the 16-bit kernel only in widening bytes while loading. No transform value can
// exceed 64 * 255 = 16320, so its butterflies never saturate.
void ownzoriHadamard8x8Sum_VC1_8u16s(const HadamardSumArgs_VC1* a) {
  __m128i v[8];
  for (int r = 0; r < 8; ++r) v[r] = _mm_cvtepu8_epi16(loadBytes<8>(bytesAt(a->pSrc, a->srcStep, r)));
  hadamard(v, a->pDst, a->pSum);
}

namespace ref {
// Scalar model of the transform: butterflies across each row, then down each column, saturating
// after each step as the vector code does.
void hadamard8x8Sum(const int16_t (&x)[8][8], int16_t* pDst, int32_t* pSum) {
  int16_t m[8][8];
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) m[r][c] = x[r][c];
  for (int dist = 1; dist < 8; dist <<= 1)
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (!(c & dist)) {
          const int16_t p = m[r][c], q = m[r][c + dist];
          m[r][c] = sat16(p + q), m[r][c + dist] = sat16(p - q);
        }
  for (int dist = 1; dist < 8; dist <<= 1)
    for (int r = 0; r < 8; ++r)
      if (!(r & dist))
        for (int c = 0; c < 8; ++c) {
          const int16_t p = m[r][c], q = m[r + dist][c];
          m[r][c] = sat16(p + q), m[r + dist][c] = sat16(p - q);
        }
  int32_t total = 0;
  for (int c = 0; c < 8; ++c) {
    int16_t a[8];
    // The magnitude is taken in 32 bits, so -32768 becomes 32768 and is then limited to 32767, as
    // in the vector kernel.
    for (int u = 0; u < 8; ++u) a[u] = sat16(std::abs(int32_t(m[u][c])));
    auto add = [](int16_t p, int16_t q) { return sat16(int32_t(p) + q); };
    total += add(add(add(a[0], a[1]), add(a[2], a[3])), add(add(a[4], a[5]), add(a[6], a[7])));
  }
  for (int u = 0; u < 8; ++u)
    for (int c = 0; c < 8; ++c) pDst[8 * u + c] = m[u][c];
  *pSum = total;
}
}  // namespace ref

}  // namespace zorvc::vc1

using namespace zorvc;
using namespace zorvc::vc1;

ZorStatus zoriRangeMapping_VC1_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                      BlockSize_VC1 roiSize, int32_t parameter) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  // The unsigned compare also rejects negative values. A bad parameter is reported even for an
  // empty area, because the size is tested later.
  if (uint32_t(parameter) > 7) return StatusOutOfRange;
  if (roiSize.height <= 0 || roiSize.width <= 0) return StatusOk;
  // The vector kernel is used only for whole groups of eight that fit in both steps. A negative
  // step fails this test, so bottom-up images take the scalar loop.
  if (roiSize.width % 8 == 0 && roiSize.width <= srcStep && roiSize.width <= dstStep)
    ownzoriRangeMapping_VC1_8u_C1R(pSrc, srcStep, pDst, dstStep, roiSize.width, roiSize.height, parameter);
  else
    rangeMappingRows(pSrc, srcStep, pDst, dstStep, roiSize.width, roiSize.height, parameter);
  return StatusOk;
}

ZorStatus zoriHadamard8x8Sum_VC1_16s(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t* pSum) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pSum));
  const HadamardSumArgs_VC1 args{pSrc, srcStep, pDst, pSum};
  ownzoriHadamard8x8Sum_VC1_16s(&args);
  return StatusOk;
}
ZorStatus zoriHadamard8x8Sum_VC1_8u16s(const uint8_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t* pSum) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pSum));
  const HadamardSumArgs_VC1 args{pSrc, srcStep, pDst, pSum};
  ownzoriHadamard8x8Sum_VC1_8u16s(&args);
  return StatusOk;
}
