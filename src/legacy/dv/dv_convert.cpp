/*
 * Turns DV macroblocks of signed 16-bit samples into packed 4:2:2 bytes with SIMD. The exported
 * functions check their pointers and pass one macroblock, or several in turn, to a converter for
 * the given chroma layout. A converter loads block rows, brings the chroma to one Cb and one Cr
 * per two pixels by interpolating, repeating or reusing samples, and lets putPixels8 or putPixels4
 * clamp and interleave the result. The half-size converters read 4x4 values from the start of
 * blocks that still lie 64 elements apart. No state is kept between calls.
 */
#include <immintrin.h>

#include <cstring>

#include "core/arith.h"
#include "core/checks.h"
#include "legacy/dv/dv_macroblocks.h"
#include "zorvc/legacy.h"

namespace zorvc {
namespace {

// Packed 4:2:2 output: pixel pair j is Y(2j) Cb(j) Y(2j+1) Cr(j). Samples are
// level-shifted: v + 128 clamped to 0..255 (signed saturation to a byte, then
// the top bit flipped).
inline __m128i toBytes(__m128i v16) { return _mm_xor_si128(_mm_packs_epi16(v16, v16), _mm_set1_epi8(char(0x80))); }

// 8 pixels from 8 luma values and 4 chroma pairs (16-bit lanes 0..3 used).
inline void putPixels8(uint8_t* d, __m128i y16, __m128i cb16, __m128i cr16) {
  // Cb comes first in each byte pair, so the next unpack puts Cb behind the even pixels and Cr
  // behind the odd ones.
  const __m128i c = _mm_unpacklo_epi8(toBytes(cb16), toBytes(cr16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(toBytes(y16), c));
}

// 4 pixels from 4 luma values and 2 chroma pairs.
inline void putPixels4(uint8_t* d, __m128i y16, __m128i cb16, __m128i cr16) {
  const __m128i c = _mm_unpacklo_epi8(toBytes(cb16), toBytes(cr16));
  // Stores 8 bytes only, so nothing behind the fourth pixel is touched.
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(toBytes(y16), c));
}

inline __m128i load8(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
// The narrow read matters at the end of a macroblock: the last Cb load of mb411Edge starts at
// element 320 + 56 + 4 = 380 and stops with element 383.
inline __m128i load4(const int16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// Lanes repeated: a b c d -> a a b b c c d d (from the low four lanes).
inline __m128i repeat2(__m128i v) { return _mm_unpacklo_epi16(v, v); }

// Chroma pairs of a 4:1:1 row: c0, (c0+c1)>>1, c1, ..., c(n-1), c(n-1), the
// last sample standing in for its missing right neighbour. Returns the pairs
// of samples 0..3 (lo) and 4..7 (hi) as 16-bit lanes.
struct Pairs411 {
  __m128i lo, hi;
};
// The sum saturates and the shift rounds down: 3 and -4 give -1 >> 1 = -1; 30000 and 10000 give
// 32767 >> 1 = 16383, which still clamps to 255.
inline Pairs411 interpolate411(__m128i v, __m128i next) {
  const __m128i avg = _mm_srai_epi16(_mm_adds_epi16(v, next), 1);
  return {_mm_unpacklo_epi16(v, avg), _mm_unpackhi_epi16(v, avg)};
}
inline Pairs411 interpolate411x8(__m128i v) {
  const __m128i last = _mm_set1_epi16(int16_t(_mm_extract_epi16(v, 7)));
  // Shifts a copy of sample 7 in from the top, so the last average is sample 7 with itself.
  return interpolate411(v, _mm_alignr_epi8(last, v, 2));
}
inline Pairs411 interpolate411x4(__m128i v) {
  // Lanes 0..3 become samples 1, 2, 3, 3. Only the low four lanes are meaningful here, so callers
  // take lo and ignore hi.
  return interpolate411(v, _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 2, 1)));
}

// Offsets in 16-bit elements. Cr is stored before Cb, the reverse of the output order.
constexpr int kY0 = 0, kY1 = 64, kY2 = 128, kY3 = 192, kCr = 256, kCb = 320;

// Writes 32x8 pixels, 64 bytes a row, with the four luma blocks side by side.
void mb411(const int16_t* s, uint8_t* d, int32_t step) {
  for (int i = 0; i < 8; ++i, d += step) {
    const Pairs411 cbp = interpolate411x8(load8(s + kCb + 8 * i)), crp = interpolate411x8(load8(s + kCr + 8 * i));
    const __m128i cbLo = cbp.lo, cbHi = cbp.hi, crLo = crp.lo, crHi = crp.hi;
    // 32 pixels: 16 chroma pairs, four per 8 pixels.
    putPixels8(d, load8(s + kY0 + 8 * i), cbLo, crLo);
    // putPixels8 reads chroma lanes 0..3, so lanes 4..7 are shifted down for the next 8 pixels.
    putPixels8(d + 16, load8(s + kY1 + 8 * i), _mm_srli_si128(cbLo, 8), _mm_srli_si128(crLo, 8));
    putPixels8(d + 32, load8(s + kY2 + 8 * i), cbHi, crHi);
    putPixels8(d + 48, load8(s + kY3 + 8 * i), _mm_srli_si128(cbHi, 8), _mm_srli_si128(crHi, 8));
  }
}

// Writes 16x16 pixels, luma blocks 0 and 1 above 2 and 3. d is not reset between the halves, so
// the second one continues at row 8.
void mb411Edge(const int16_t* s, uint8_t* d, int32_t step) {
  for (int half = 0; half < 2; ++half) {
    const int16_t* yl = s + (half ? kY2 : kY0);
    const int16_t* yr = s + (half ? kY3 : kY1);
    // Interpolation ends at the half's own fourth sample: chroma column 4 belongs to pixels eight
    // rows lower, not to the right of column 3.
    for (int i = 0; i < 8; ++i, d += step) {
      // Four chroma samples d0..d3 of this half become eight pairs.
      const __m128i cbp = interpolate411x4(load4(s + kCb + 8 * i + 4 * half)).lo;
      const __m128i crp = interpolate411x4(load4(s + kCr + 8 * i + 4 * half)).lo;
      putPixels8(d, load8(yl + 8 * i), cbp, crp);
      putPixels8(d + 16, load8(yr + 8 * i), _mm_srli_si128(cbp, 8), _mm_srli_si128(crp, 8));
    }
  }
}

void mb420(const int16_t* s, uint8_t* d, int32_t step) {
  for (int r = 0; r < 16; ++r, d += step) {
    // A chroma row serves two output rows of the same parity, which keeps the fields apart: rows 0
    // and 2 use chroma row 0, rows 1 and 3 use row 1, and row 13 uses 2 * 3 + 1 = 7.
    const int c = 2 * (r / 4) + (r % 2);
    const int16_t* yl = s + (r < 8 ? kY0 : kY2) + 8 * (r & 7);
    const int16_t* yr = s + (r < 8 ? kY1 : kY3) + 8 * (r & 7);
    const __m128i cb = load8(s + kCb + 8 * c), cr = load8(s + kCr + 8 * c);
    putPixels8(d, load8(yl), cb, cr);
    putPixels8(d + 16, load8(yr), _mm_srli_si128(cb, 8), _mm_srli_si128(cr, 8));
  }
}

// One 16x8 area from two luma blocks and a Cb and a Cr block.
void area422(const int16_t* yl, const int16_t* yr, const int16_t* cbBlk, const int16_t* crBlk, uint8_t* d,
             int32_t step) {
  // Eight chroma samples already match the 8 pairs of a row, so they are split in two without
  // resampling.
  for (int i = 0; i < 8; ++i, d += step) {
    const __m128i cb = load8(cbBlk + 8 * i), cr = load8(crBlk + 8 * i);
    putPixels8(d, load8(yl + 8 * i), cb, cr);
    putPixels8(d + 16, load8(yr + 8 * i), _mm_srli_si128(cb, 8), _mm_srli_si128(cr, 8));
  }
}

// Half-size blocks: 4x4 values in elements 0..15.
void half411_16x4(const int16_t* s, uint8_t* d, int32_t step) {
  for (int r = 0; r < 4; ++r, d += step) {
    // Chroma sample k serves pixels 4k..4k+3: two pairs each.
    const __m128i cb = repeat2(load4(s + kCb + 4 * r)), cr = repeat2(load4(s + kCr + 4 * r));
    putPixels4(d, load4(s + kY0 + 4 * r), cb, cr);
    // A shift by 4 bytes drops two lanes, the chroma of 4 pixels: after repeat2, lanes 2 and 3
    // both hold sample 1.
    putPixels4(d + 8, load4(s + kY1 + 4 * r), _mm_srli_si128(cb, 4), _mm_srli_si128(cr, 4));
    putPixels4(d + 16, load4(s + kY2 + 4 * r), _mm_srli_si128(cb, 8), _mm_srli_si128(cr, 8));
    putPixels4(d + 24, load4(s + kY3 + 4 * r), _mm_srli_si128(cb, 12), _mm_srli_si128(cr, 12));
  }
}

void half411_8x8(const int16_t* s, uint8_t* d, int32_t step) {
  for (int r = 0; r < 8; ++r, d += step) {
    const int q = r & 3, top = r < 4;
    const int16_t* yl = s + (top ? kY0 : kY2) + 4 * q;
    const int16_t* yr = s + (top ? kY1 : kY3) + 4 * q;
    // Chroma columns 0 and 1 serve the upper four rows, 2 and 3 the lower four. For r = 5, q is 1
    // and k0 is 2, so the left 4 pixels take Cb element 6 and the right 4 take element 7.
    const int k0 = top ? 0 : 2;
    const __m128i cbl = _mm_set1_epi16(s[kCb + 4 * q + k0]), cbr = _mm_set1_epi16(s[kCb + 4 * q + k0 + 1]);
    const __m128i crl = _mm_set1_epi16(s[kCr + 4 * q + k0]), crr = _mm_set1_epi16(s[kCr + 4 * q + k0 + 1]);
    putPixels4(d, load4(yl), cbl, crl);
    putPixels4(d + 8, load4(yr), cbr, crr);
  }
}

void half420_8x8(const int16_t* s, uint8_t* d, int32_t step) {
  for (int r = 0; r < 8; ++r, d += step) {
    // Chroma row c serves two adjacent output rows, unlike the same-parity rule of mb420.
    const int q = r & 3, top = r < 4, c = r / 2;
    const __m128i cb = load4(s + kCb + 4 * c), cr = load4(s + kCr + 4 * c);
    putPixels4(d, load4(s + (top ? kY0 : kY2) + 4 * q), cb, cr);
    putPixels4(d + 8, load4(s + (top ? kY1 : kY3) + 4 * q), _mm_srli_si128(cb, 4), _mm_srli_si128(cr, 4));
  }
}

// Writes 8x4 pixels from the luma blocks at kY0 and kY2; those at kY1 and kY3 are not read.
void half422_8x4(const int16_t* s, uint8_t* d, int32_t step) {
  for (int r = 0; r < 4; ++r, d += step) {
    const __m128i cb = load4(s + kCb + 4 * r), cr = load4(s + kCr + 4 * r);
    putPixels4(d, load4(s + kY0 + 4 * r), cb, cr);
    putPixels4(d + 8, load4(s + kY2 + 4 * r), _mm_srli_si128(cb, 4), _mm_srli_si128(cr, 4));
  }
}

void mb422(const int16_t* s, uint8_t* d, int32_t step) { area422(s + kY0, s + kY2, s + kCb, s + kCr, d, step); }

}  // namespace
}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZorStatus zoriYCrCb411ToYCbCr422_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst,
                                                   int32_t dstStep) {
  return forFiveMacroblocks(ppSrcMB, ppDst, dstStep, mb411, StatusOk);
}

ZorStatus zoriYCrCb411ToYCbCr422_EdgeDV_16s8u_P3C2R(const int16_t* pSrcMB, uint8_t* pDst, int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pSrcMB, pDst));
  mb411Edge(pSrcMB, pDst, dstStep);
  return StatusOk;
}

ZorStatus zoriYCrCb420ToYCbCr422_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst,
                                                   int32_t dstStep) {
  return forFiveMacroblocks(ppSrcMB, ppDst, dstStep, mb420, StatusOk);
}

ZorStatus zoriYCrCb422ToYCbCr422_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst,
                                                   int32_t dstStep) {
  // Here a null entry is reported as an error, unlike in the 4:1:1 and 4:2:0 calls, but the
  // macroblocks before it have already been written.
  return forFiveMacroblocks(ppSrcMB, ppDst, dstStep, mb422, StatusNullPointer);
}

ZorStatus zoriYCrCb422ToYCbCr422_10HalvesMB16x8_DV100_16s8u_P3C2R(const int16_t* pSrc, uint8_t* const* ppDst,
                                                                  int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pSrc, ppDst));
  for (int m = 0; m < 5; ++m) {
    const int16_t* mb = pSrc + 512 * m;
    // Both destinations are tested before either is written, so one missing half also leaves out
    // its partner and the macroblocks after it, and the result is still StatusOk.
    if (!ppDst[2 * m] || !ppDst[2 * m + 1]) break;
    // Each macroblock has eight blocks: luma 0..3, Cr 4 and 5, Cb 6 and 7. The first 16x8 half
    // uses 0, 1, 6 and 4, the second 2, 3, 7 and 5.
    area422(mb, mb + 64, mb + 6 * 64, mb + 4 * 64, ppDst[2 * m], dstStep);
    area422(mb + 128, mb + 192, mb + 7 * 64, mb + 5 * 64, ppDst[2 * m + 1], dstStep);
  }
  return StatusOk;
}

ZorStatus zoriYCrCb411ToYCbCr422_16x4x5MB_DV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst,
                                                         int32_t dstStep) {
  return forFiveMacroblocks(ppSrcMB, ppDst, dstStep, half411_16x4, StatusOk);
}

ZorStatus zoriYCrCb411ToYCbCr422_8x8MB_DV_16s8u_P3C2R(const int16_t* pSrcMB, uint8_t* pDst, int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pSrcMB, pDst));
  half411_8x8(pSrcMB, pDst, dstStep);
  return StatusOk;
}

ZorStatus zoriYCrCb420ToYCbCr422_8x8x5MB_DV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst,
                                                        int32_t dstStep) {
  return forFiveMacroblocks(ppSrcMB, ppDst, dstStep, half420_8x8, StatusOk);
}

ZorStatus zoriYCrCb422ToYCbCr422_8x4x5MB_DV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst,
                                                        int32_t dstStep) {
  return forFiveMacroblocks(ppSrcMB, ppDst, dstStep, half422_8x4, StatusOk);
}

}  // extern "C"
