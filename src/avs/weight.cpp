/*
 * Scales 8-bit samples, adds an offset and clamps to 0..255. The public entry checks pointers and
 * size, then picks a kernel by width; both kernels are instances of weightRows, which works in
 * fixed groups of rows. A scalar form computes the same formula one sample at a time.
 */
#include "avs/weight.h"

#include "avs/simd.h"
#include "core/arith.h"
#include "core/checks.h"
#include "h264/inter/inter_records.h"
#include "zorvc/avs.h"

namespace zorvc {
namespace {
using namespace avs;

// Sign-extends the low 9 bits: 255 stays 255, 256 becomes -256 and 511 becomes -1.
constexpr int32_t scale9(int32_t s) { return int32_t(uint32_t(s) << 23) >> 23; }

// Eight samples: (8 s * 128 scale + 2^14) >> 15 is (s * scale + 16) >> 5.
inline __m128i weigh(__m128i s16, __m128i scale, __m128i offset) {
  // For s = 100 and scale = 40 the product 800 * 5120 rounds to 125, as (4000 + 16) >> 5 does. The
  // saturating add cuts only sums that the 8-bit clamp would cut anyway.
  return _mm_adds_epi16(_mm_mulhrs_epi16(_mm_slli_epi16(s16, 3), scale), offset);
}

template <int Width, int RowsPerPass>
void weightRows(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t height,
                int32_t scale, int32_t offset) {
  // The 9-bit range is what makes this fit: 128 * -256 is exactly -32768.
  const __m128i vs = _mm_set1_epi16(int16_t(128 * scale9(scale))), vo = _mm_set1_epi16(wrap16(offset));
  const __m128i zero = _mm_setzero_si128();
  // Whole passes only: a height of 10 with 8 rows per pass would write 16 rows, so height must be
  // a multiple of RowsPerPass.
  for (int32_t left = height; left > 0; left -= RowsPerPass)
    for (int r = 0; r < RowsPerPass; ++r) {
      const uint8_t* s = offsetRows(pSrc, r, srcStep);
      uint8_t* d = offsetRows(pDst, r, dstStep);
      if (Width == 8) {
        const __m128i w = weigh(widen8(s), vs, vo);
        store8(d, _mm_packus_epi16(w, w));
      } else {
        const __m128i v = load16(s);
        store16(d, _mm_packus_epi16(weigh(_mm_unpacklo_epi8(v, zero), vs, vo),
                                    weigh(_mm_unpackhi_epi8(v, zero), vs, vo)));
      }
      if (r == RowsPerPass - 1) {
        pSrc = offsetRows(pSrc, RowsPerPass, srcStep);
        pDst = offsetRows(pDst, RowsPerPass, dstStep);
      }
    }
}

}  // namespace

void ownzoriWeightPrediction8xN_AVS_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                           int32_t height, int32_t scale, int32_t offset) {
  weightRows<8, 8>(pSrc, srcStep, pDst, dstStep, height, scale, offset);
}

void ownzoriWeightPrediction16xN_AVS_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                            int32_t height, int32_t scale, int32_t offset) {
  weightRows<16, 4>(pSrc, srcStep, pDst, dstStep, height, scale, offset);
}

void ref::weightPrediction(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t width,
                           int32_t height, int32_t scale, int32_t offset) {
  const int32_t sc = scale9(scale), off = wrap16(offset);
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = offsetRows(pSrc, y, srcStep);
    uint8_t* d = offsetRows(pDst, y, dstStep);
    for (int x = 0; x < width; ++x) d[x] = clipU8(((s[x] * sc + 16) >> 5) + off);
  }
}

}  // namespace zorvc

ZorStatus zoriWeightPrediction_AVS_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                          int32_t scale, int32_t offset, int32_t width, int32_t height) {
  ZORVC_TRY(zorvc::checkNotNull(pSrc, pDst));
  // The divisors 8 and 4 are the rows per pass of the two kernels.
  const bool ok = height > 0 && ((width == 8 && height % 8 == 0) || (width == 16 && height % 4 == 0));
  if (!ok) return StatusBadSize;
  (width == 8 ? zorvc::ownzoriWeightPrediction8xN_AVS_8u_C1R : zorvc::ownzoriWeightPrediction16xN_AVS_8u_C1R)(
      pSrc, srcStep, pDst, dstStep, height, scale, offset);
  return StatusOk;
}
