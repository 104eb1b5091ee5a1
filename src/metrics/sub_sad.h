// Subtract-with-SAD of an 8x8 block, shared with the AVS intra decision.
#pragma once
#include "metrics/common.h"

namespace zorvc {

// pDiff rows (int16, diffStep bytes apart) = src - ref; returns the SAD.
inline int32_t ownzoriSubSAD8x8_8u16s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                      int16_t* pDiff, int32_t diffStep) {
  __m128i acc = _mm_setzero_si128();
  for (int y = 0; y < 8; y += 2) {
    // Row y sits in the low half of each register and row y + 1 in the high half, so unpacklo
    // feeds row y and unpackhi row y + 1.
    const __m128i s = metrics::loadTwo8(pSrc, srcStep, y), r = metrics::loadTwo8(pRef, refStep, y);
    const __m128i zero = _mm_setzero_si128();
    // Widening with zero before subtracting keeps the sign: 10 - 13 gives -3, and the whole range
    // -255..255 fits an int16.
    blk::store16(blk::rowAt(pDiff, diffStep, y),
                 _mm_sub_epi16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(r, zero)));
    blk::store16(blk::rowAt(pDiff, diffStep, y + 1),
                 _mm_sub_epi16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(r, zero)));
    // Works on the raw bytes, not on the stored differences, and leaves one 64-bit partial sum per
    // register half for sum64 to join.
    acc = _mm_add_epi64(acc, _mm_sad_epu8(s, r));
  }
  return metrics::sum64(acc);
}

namespace ref {
inline int32_t ownzoriSubSAD8x8_8u16s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                      int16_t* pDiff, int32_t diffStep) {
  int32_t sad = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Bytes promote to int, so d is exact and the total cannot pass 64 * 255 = 16320.
      const int d = blk::rowAt(pSrc, srcStep, y)[x] - blk::rowAt(pRef, refStep, y)[x];
      blk::putAt(blk::rowAt(pDiff, diffStep, y), x, int16_t(d));
      sad += d < 0 ? -d : d;
    }
  return sad;
}
}  // namespace ref

}  // namespace zorvc
