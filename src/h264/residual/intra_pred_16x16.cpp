// Intra16x16 prediction: vertical, horizontal, DC and plane.
#include <immintrin.h>

#include <cstddef>

#include "core/checks.h"
#include "core/placement.h"
#include "h264/residual/intra_kernels.h"
#include "zorvc/h264_residual.h"

namespace zorvc {
namespace {

inline void storeRow(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i loadRow(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

inline void fill16x16(uint8_t* p, int32_t step, __m128i v) {
#pragma GCC unroll 16
  for (int y = 0; y < 16; ++y) storeRow(p + ptrdiff_t(step) * y, v);
}

// p[-1, 0..3] of rows r, r + s, r + 2s, r + s3 into byte lanes L..L+3.
template <int L>
inline __m128i insertLeft4(__m128i v, const uint8_t* r, ptrdiff_t s, ptrdiff_t s3) {
  v = _mm_insert_epi8(v, r[-1], L);
  v = _mm_insert_epi8(v, r[s - 1], L + 1);
  v = _mm_insert_epi8(v, r[2 * s - 1], L + 2);
  return _mm_insert_epi8(v, r[s3 - 1], L + 3);
}

// Both neighbours present: straight-line code, the left column gathered
// into one vector (one byte load per row, nothing left of it) and summed
// with the top row by two byte sums; the mean stays in vector lanes.
[[gnu::always_inline]] inline void dcBoth16x16(uint8_t* p, int32_t step) {
  const ptrdiff_t s = step, s3 = 3 * s;
  uint8_t* r4 = p + 4 * s;
  uint8_t* r8 = r4 + 4 * s;
  uint8_t* r12 = r8 + 4 * s;
  const __m128i z = _mm_setzero_si128();
  const __m128i lo = insertLeft4<4>(insertLeft4<0>(z, p, s, s3), r4, s, s3);
  const __m128i hi = insertLeft4<12>(insertLeft4<8>(z, r8, s, s3), r12, s, s3);
  __m128i sum = _mm_add_epi64(_mm_sad_epu8(loadRow(p - s), z), _mm_sad_epu8(_mm_or_si128(lo, hi), z));
  sum = _mm_add_epi64(sum, _mm_unpackhi_epi64(sum, sum));
  // At most 8160 + 16: the mean fits byte 0.
  const __m128i dc = _mm_shuffle_epi8(_mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(16)), 5), z);
  const RowSteps o = rowSteps(step);
  auto four = [&](uint8_t* r) {
    storeRow(r, dc);
    storeRow(r + o.s, dc);
    storeRow(r + o.s2, dc);
    storeRow(r + o.s3, dc);
  };
  four(p);
  four(r4);
  four(r8);
  four(r12);
}

// Each row is broadcast from lane 0 of the 16 bytes from its left neighbour
// on: one load and one shuffle, and the load reads only the neighbour and
// the row it replaces (rows in program order, so overlapping rows of a
// small step still see the rows written before them).
[[gnu::always_inline]] inline void horizontal16x16(uint8_t* p, int32_t step) {
  const RowSteps o = rowSteps(step);
  const ptrdiff_t s = step;
  const __m128i z = _mm_setzero_si128();
  auto four = [&](uint8_t* r) {
    storeRow(r, _mm_shuffle_epi8(loadRow(r - 1), z));
    storeRow(r + o.s, _mm_shuffle_epi8(loadRow(r + o.s - 1), z));
    storeRow(r + o.s2, _mm_shuffle_epi8(loadRow(r + o.s2 - 1), z));
    storeRow(r + o.s3, _mm_shuffle_epi8(loadRow(r + o.s3 - 1), z));
  };
  four(p);
  four(p + 4 * s);
  four(p + 8 * s);
  four(p + 12 * s);
}

}  // namespace

void ownzoriPredictIntraVertical16x16_H264_8u_C1IR(uint8_t* p, int32_t step) {
  fill16x16(p, step, loadRow(p - step));
}

void ownzoriPredictIntraHorizontal16x16_H264_8u_C1IR(uint8_t* p, int32_t step) { horizontal16x16(p, step); }

void ownzoriPredictIntraDC16x16_H264_8u_C1IR(uint8_t* p, int32_t step, int32_t topMissing, int32_t leftMissing) {
  if (!topMissing && !leftMissing) return dcBoth16x16(p, step);
  int32_t sum = 0;
  if (!topMissing) {
    const __m128i s = _mm_sad_epu8(loadRow(p - step), _mm_setzero_si128());
    sum += _mm_cvtsi128_si32(s) + _mm_extract_epi16(s, 4);
  }
  if (!leftMissing) {
#pragma GCC unroll 16
    for (int y = 0; y < 16; ++y) sum += p[ptrdiff_t(step) * y - 1];
  }
  int32_t dc = 128;
  if (!topMissing && !leftMissing) dc = (sum + 16) >> 5;
  else if (!topMissing || !leftMissing) dc = (sum + 8) >> 4;
  fill16x16(p, step, _mm_set1_epi8(char(dc)));
}

namespace {

// Returns the export's status, so that both the export and the kernel reach
// it by a jump (no call, no stack frame of their own). It starts a 64-byte
// line, which also keeps the export's entry where its DC and horizontal
// paths measured fastest (an entry at a line start cost DC about 4%).
[[gnu::noinline]] ZORVC_LINE_ALIGNED ZorStatus planeOk(uint8_t* p, int32_t step) {
  const uint8_t* top = p - step;
  // H: weights -8..-1, 0, 1..7 on p[-1..14, -1] and 8 on p[15, -1], as byte
  // dot products of the two loads summed in 32-bit lanes (no lane leaves 16
  // bits before the word pairs are added: at most 13 * 255 + 8 * 255).
  const __m128i w0 = _mm_setr_epi8(-8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7);
  const __m128i w1 = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8);
  __m128i hv = _mm_add_epi16(_mm_maddubs_epi16(loadRow(top - 1), w0), _mm_maddubs_epi16(loadRow(top), w1));
  hv = _mm_madd_epi16(hv, _mm_set1_epi16(1));
  hv = _mm_add_epi32(hv, _mm_shuffle_epi32(hv, 0x4E));
  hv = _mm_add_epi32(hv, _mm_shuffle_epi32(hv, 0xB1));  // H in every lane
  // V in general registers from the column's bytes (gathering them into a
  // vector costs a byte insert each), joined to H by one dword insert.
  const uint8_t* l = p - 1;
  const ptrdiff_t st = step;
  int32_t v = 0;
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) v += (i + 1) * (l[st * (8 + i)] - l[st * (6 - i)]);
  hv = _mm_insert_epi32(hv, v, 2);  // H, H, V, H (|H|, |V| <= 9180)
  // (5 x + 32) >> 6 as a rounded high product: (x * 5 * 512 + 2^14) >> 15,
  // exact for every 16-bit x; b in word 0, c in word 4.
  hv = _mm_mulhrs_epi16(hv, _mm_set1_epi16(5 * 512));
  const __m128i bv = _mm_shuffle_epi8(hv, _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1));
  const __m128i cv = _mm_shuffle_epi8(hv, _mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9));
  // Row y, x = 0..15: (a + b (x - 7) + c (y - 7) + 16) >> 5; no lane leaves
  // 16 bits for 8-bit samples.
  const __m128i a = _mm_set1_epi16(int16_t(16 * (l[st * 15] + top[15] + 1)));
  const __m128i base = _mm_sub_epi16(a, _mm_mullo_epi16(cv, _mm_set1_epi16(7)));
  __m128i lo = _mm_add_epi16(base, _mm_mullo_epi16(bv, _mm_setr_epi16(-7, -6, -5, -4, -3, -2, -1, 0)));
  __m128i hi = _mm_add_epi16(base, _mm_mullo_epi16(bv, _mm_setr_epi16(1, 2, 3, 4, 5, 6, 7, 8)));
#pragma GCC unroll 16
  for (int y = 0; y < 16; ++y) {
    storeRow(p + ptrdiff_t(step) * y, _mm_packus_epi16(_mm_srai_epi16(lo, 5), _mm_srai_epi16(hi, 5)));
    lo = _mm_add_epi16(lo, cv);
    hi = _mm_add_epi16(hi, cv);
  }
  return StatusOk;
}

}  // namespace

void ownzoriPredictIntraPlane16x16_H264_8u_C1IR(uint8_t* p, int32_t step) { planeOk(p, step); }

// Plain forms over the sample type: `half` for the DC without neighbours,
// plane samples clamped to 0..maxVal. Mode 0 vertical, 1 horizontal, 2 DC,
// 3 plane; the caller has tested the neighbours.
template <class S>
void predictIntra16x16(S* p, int32_t step, uint32_t mode, bool topMissing, bool leftMissing, int32_t half,
                       int32_t maxVal) {
  auto at = [&](int x, int y) { return int32_t(p[ptrdiff_t(step) * y + x]); };
  auto fill = [&](auto value) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) p[ptrdiff_t(step) * y + x] = S(value(x, y));
  };
  if (mode == 0) return fill([&](int x, int) { return at(x, -1); });
  if (mode == 1) return fill([&](int, int y) { return at(-1, y); });
  if (mode == 2) {
    int32_t top = 0, left = 0;
    for (int i = 0; i < 16; ++i) {
      if (!topMissing) top += at(i, -1);
      if (!leftMissing) left += at(-1, i);
    }
    int32_t dc = half;
    if (!topMissing && !leftMissing) dc = (top + left + 16) >> 5;
    else if (!topMissing) dc = (top + 8) >> 4;
    else if (!leftMissing) dc = (left + 8) >> 4;
    return fill([&](int, int) { return dc; });
  }
  int32_t h = 0, v = 0;
  for (int i = 0; i < 8; ++i) {
    h += (i + 1) * (at(8 + i, -1) - at(6 - i, -1));
    v += (i + 1) * (at(-1, 8 + i) - at(-1, 6 - i));
  }
  const int32_t a = 16 * (at(-1, 15) + at(15, -1));
  const int32_t b = (5 * h + 32) >> 6, c = (5 * v + 32) >> 6;
  fill([&](int x, int y) {
    const int32_t s = (a + b * (x - 7) + c * (y - 7) + 16) >> 5;
    return s < 0 ? 0 : (s > maxVal ? maxVal : s);
  });
}
template void predictIntra16x16<uint8_t>(uint8_t*, int32_t, uint32_t, bool, bool, int32_t, int32_t);
template void predictIntra16x16<uint16_t>(uint16_t*, int32_t, uint32_t, bool, bool, int32_t, int32_t);

namespace ref {

void ownzoriPredictIntraVertical16x16_H264_8u_C1IR(uint8_t* p, int32_t step) {
  predictIntra16x16(p, step, 0, false, false, 128, 255);
}

void ownzoriPredictIntraHorizontal16x16_H264_8u_C1IR(uint8_t* p, int32_t step) {
  predictIntra16x16(p, step, 1, false, false, 128, 255);
}

void ownzoriPredictIntraDC16x16_H264_8u_C1IR(uint8_t* p, int32_t step, int32_t topMissing, int32_t leftMissing) {
  predictIntra16x16(p, step, 2, topMissing != 0, leftMissing != 0, 128, 255);
}

void ownzoriPredictIntraPlane16x16_H264_8u_C1IR(uint8_t* p, int32_t step) {
  predictIntra16x16(p, step, 3, false, false, 128, 255);
}

}  // namespace ref
}  // namespace zorvc

using namespace zorvc;

namespace {

// The paths the export leaves to out-of-line code return its status, so
// that they are reached by a jump and the export keeps no stack frame
// (the plane path likewise, planeOk above).
[[gnu::noinline]] ZorStatus dcPartialOk(uint8_t* p, int32_t step, bool top, bool left) {
  ownzoriPredictIntraDC16x16_H264_8u_C1IR(p, step, !top, !left);
  return StatusOk;
}

}  // namespace

extern "C" ZORVC_API ZorStatus zoriPredictIntra_16x16_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t mode,
                                                                   IntraAvailFlags availFlags) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  const bool top = availFlags & kAvailTop, left = availFlags & kAvailLeft, topLeft = availFlags & kAvailTopLeft;
  switch (mode) {
    case 0:
      if (!top) return StatusIntraNeighbourMissing;
      ownzoriPredictIntraVertical16x16_H264_8u_C1IR(pSrcDst, step);
      return StatusOk;
    case 1:
      if (!left) return StatusIntraNeighbourMissing;
      horizontal16x16(pSrcDst, step);
      return StatusOk;
    case 2:
      if (!top || !left) [[unlikely]]
        return dcPartialOk(pSrcDst, step, top, left);
      dcBoth16x16(pSrcDst, step);
      return StatusOk;
    case 3:
      if (!top || !left || !topLeft) return StatusIntraNeighbourMissing;
      return planeOk(pSrcDst, step);
    default:
      return StatusOutOfRange;
  }
}
