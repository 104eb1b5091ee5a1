// Sub-block SADs and the frame/field SAD of a 16x16 block, with plain forms.
#pragma once
#include "metrics/common.h"

namespace zorvc {
namespace metrics {

// Quarter SADs: the two 64-bit lanes of a row's psadbw are its halves.
inline void sadBlocks8x8_8u(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, uint16_t* out) {
  __m128i top = _mm_setzero_si128(), bottom = _mm_setzero_si128();
  for (int y = 0; y < 8; ++y) {
    top = _mm_add_epi64(top, _mm_sad_epu8(load16(rowAt(s, ss, y)), load16(rowAt(r, rs, y))));
    bottom = _mm_add_epi64(bottom, _mm_sad_epu8(load16(rowAt(s, ss, y + 8)), load16(rowAt(r, rs, y + 8))));
  }
  // 16-bit values in lanes 0, 4 (top) and 0, 4 (bottom).
  const __m128i both = _mm_packus_epi32(top, bottom);  // lanes 0, 2, 4, 6
  blk::store8(out, _mm_shuffle_epi8(both, _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1)));
}

// 4x4 SADs: 4-byte pieces of two rows paired into one 8-byte psadbw group.
inline void sadBlocks4x4_8u(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, uint16_t* out) {
  for (int band = 0; band < 4; ++band) {
    __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();  // blocks 0,1 and 2,3 of the band
    for (int y = 4 * band; y < 4 * band + 4; y += 2) {
      const __m128i s0 = load16(rowAt(s, ss, y)), s1 = load16(rowAt(s, ss, y + 1));
      const __m128i r0 = load16(rowAt(r, rs, y)), r1 = load16(rowAt(r, rs, y + 1));
      lo = _mm_add_epi64(lo, _mm_sad_epu8(_mm_unpacklo_epi32(s0, s1), _mm_unpacklo_epi32(r0, r1)));
      hi = _mm_add_epi64(hi, _mm_sad_epu8(_mm_unpackhi_epi32(s0, s1), _mm_unpackhi_epi32(r0, r1)));
    }
    const __m128i both = _mm_packus_epi32(lo, hi);
    blk::store8(out + 4 * band,
                _mm_shuffle_epi8(both, _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1)));
  }
}

// 16-bit samples read as signed: |s - r| in 32-bit lanes, four columns
// each, summed per band of B rows.
template <int B>
inline void sadBlocks_16u(const uint16_t* s, int32_t ss, const uint16_t* r, int32_t rs, uint32_t* out) {
  for (int band = 0; band < 16; band += B) {
    __m128i acc[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    for (int y = band; y < band + B; ++y) {
      const uint8_t* sr = reinterpret_cast<const uint8_t*>(rowAt(s, ss, y));
      const uint8_t* rr = reinterpret_cast<const uint8_t*>(rowAt(r, rs, y));
      for (int h = 0; h < 2; ++h) {
        const __m128i a = load16(sr + 16 * h), b = load16(rr + 16 * h);
        const __m128i lo = _mm_sub_epi32(_mm_cvtepi16_epi32(a), _mm_cvtepi16_epi32(b));
        const __m128i hi = _mm_sub_epi32(_mm_srai_epi32(_mm_unpackhi_epi16(a, a), 16),
                                         _mm_srai_epi32(_mm_unpackhi_epi16(b, b), 16));
        acc[2 * h] = _mm_add_epi32(acc[2 * h], _mm_abs_epi32(lo));
        acc[2 * h + 1] = _mm_add_epi32(acc[2 * h + 1], _mm_abs_epi32(hi));
      }
    }
    // Four columns of four lanes: the 4x4 sums in order, or two per quarter.
    const __m128i sums = _mm_hadd_epi32(_mm_hadd_epi32(acc[0], acc[1]), _mm_hadd_epi32(acc[2], acc[3]));
    if constexpr (B == 4) {
      blk::store16(out + band, sums);
    } else {
      const __m128i q = _mm_hadd_epi32(sums, sums);
      blk::store8(out + band / 4, q);
    }
  }
}

// Frame: rows 1 apart inside each 8-row half; field: rows 2 apart.
inline void frameField8u(const uint8_t* s, int32_t ss, int32_t* frame, int32_t* field) {
  __m128i fr = _mm_setzero_si128(), fi = _mm_setzero_si128();
  __m128i r0 = load16(s), r1 = load16(rowAt(s, ss, 1));
  fr = _mm_sad_epu8(r0, r1);
  for (int y = 2; y < 16; ++y) {
    const __m128i r2 = load16(rowAt(s, ss, y));
    if (y != 8) fr = _mm_add_epi64(fr, _mm_sad_epu8(r1, r2));
    fi = _mm_add_epi64(fi, _mm_sad_epu8(r0, r2));
    r0 = r1;
    r1 = r2;
  }
  *frame = sum64(fr);
  *field = sum64(fi);
}

// 16-bit: wrapped differences, their 16-bit magnitudes summed modulo 65536.
inline void frameField16s(const int16_t* s, int32_t ss, int32_t* frame, int32_t* field) {
  struct Row {
    __m128i a, b;
  };
  auto load = [&](int y) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(rowAt(s, ss, y));
    return Row{load16(p), load16(p + 16)};
  };
  auto term = [](const Row& x, const Row& y) {
    return _mm_add_epi16(_mm_abs_epi16(_mm_sub_epi16(x.a, y.a)), _mm_abs_epi16(_mm_sub_epi16(x.b, y.b)));
  };
  __m128i fr, fi = _mm_setzero_si128();
  Row r0 = load(0), r1 = load(1);
  fr = term(r0, r1);
  for (int y = 2; y < 16; ++y) {
    const Row r2 = load(y);
    if (y != 8) fr = _mm_add_epi16(fr, term(r1, r2));
    fi = _mm_add_epi16(fi, term(r0, r2));
    r0 = r1;
    r1 = r2;
  }
  // Lane sums, then the low 16 bits: reading 32768 as -32768 in the
  // multiply-add changes nothing modulo 65536.
  const __m128i one = ones16();
  *frame = sum32(_mm_madd_epi16(fr, one)) & 0xFFFF;
  *field = sum32(_mm_madd_epi16(fi, one)) & 0xFFFF;
}

}  // namespace metrics

namespace ref {

// Samples of 16-bit forms read as signed 16-bit values.
template <class T, class Out>
inline void sadBlocks(const T* s, int32_t ss, const T* r, int32_t rs, Out* out, int b) {
  auto at = [](const T* p, int32_t step, int y, int x) {
    const T v = blk::getAt(blk::rowAt(p, step, y), x);
    return sizeof(T) == 2 ? int32_t(int16_t(v)) : int32_t(v);
  };
  const int n = 16 / b;
  for (int k = 0; k < n * n; ++k) {
    uint32_t sum = 0;
    for (int y = 0; y < b; ++y)
      for (int x = 0; x < b; ++x) {
        const int yy = (k / n) * b + y, xx = (k % n) * b + x;
        sum += uint32_t(std::abs(at(s, ss, yy, xx) - at(r, rs, yy, xx)));
      }
    out[k] = Out(sum);
  }
}
template <class T>
inline void frameField(const T* s, int32_t ss, int32_t* frame, int32_t* field) {
  auto rowSad = [&](int y0, int y1) {
    uint32_t sum = 0;
    for (int x = 0; x < 16; ++x) {
      int32_t d = int32_t(blk::getAt(blk::rowAt(s, ss, y0), x)) - int32_t(blk::getAt(blk::rowAt(s, ss, y1), x));
      if constexpr (sizeof(T) == 2) d = int16_t(uint16_t(d));  // 16-bit wrap, |-32768| = 32768
      sum += uint32_t(d < 0 ? -d : d);
    }
    return sum;
  };
  uint32_t fr = 0, fi = 0;
  for (int y = 0; y < 15; ++y)
    if (y != 7) fr += rowSad(y, y + 1);
  for (int y = 0; y < 14; ++y) fi += rowSad(y, y + 2);
  if constexpr (sizeof(T) == 2) fr &= 0xFFFF, fi &= 0xFFFF;
  *frame = int32_t(fr);
  *field = int32_t(fi);
}

}  // namespace ref
}  // namespace zorvc
