// 4:2:2 to rotated 4:2:0 planes, and 4:2:2 to rotated, downscaled 16-bit RGB.
#include <immintrin.h>

#include <cstddef>
#include <cstring>

#include "core/checks.h"
#include "videoproc/convert.h"
#include "zorvc/videoproc.h"

namespace zorvc {

namespace {

// Destination position of source (x, y) in a w x h picture turned by rotation.
inline void rotate(int32_t rotation, int32_t x, int32_t y, int32_t w, int32_t h, int32_t& dx, int32_t& dy) {
  // Cases 1 and 2 swap the axes, so their destination is h wide and w tall: 1 turns
  // counterclockwise, 2 clockwise, and 3 lands in the default as a half turn. With w = 4 and h =
  // 2, source (3, 0) goes to (0, 0) for 1 and to (1, 3) for 2. Sizes must be in the units of x and
  // y, which is why chroma is turned with halved sizes.
  switch (rotation) {
    case 0: dx = x, dy = y; break;
    case 1: dx = y, dy = w - 1 - x; break;
    case 2: dx = h - 1 - y, dy = x; break;
    default: dx = w - 1 - x, dy = h - 1 - y; break;
  }
}

// Packed source: Cb, Y0, Cr, Y1 per pixel pair.
struct PackedSource {
  const uint8_t* p;
  int32_t step;
  // The step is widened before the multiplication so that a large picture cannot overflow 32 bits;
  // a negative step walks upwards from p.
  const uint8_t* row(int32_t y) const { return p + ptrdiff_t(step) * y; }
  int y(int32_t x, int32_t yy) const { return row(yy)[2 * x + 1]; }
  // Chroma is indexed by pixel pair, not by pixel: pixel 6 has its luma at byte 13, and its pair i
  // = 3 has Cb at byte 12 and Cr at byte 14.
  int cb(int32_t i, int32_t yy) const { return row(yy)[4 * i]; }
  int cr(int32_t i, int32_t yy) const { return row(yy)[4 * i + 2]; }
};

// Planar source: Cb, Y, Cr planes with their own steps.
struct PlanarSource {
  // Both members point into the caller's arrays, which must outlive this object. Luma is plane 1
  // here but plane 0 in the destination arrays, so plane indices do not carry over from one to the
  // other.
  const uint8_t* const* p;
  const int32_t* step;
  int y(int32_t x, int32_t yy) const { return p[1][ptrdiff_t(step[1]) * yy + x]; }
  int cb(int32_t i, int32_t yy) const { return p[0][ptrdiff_t(step[0]) * yy + i]; }
  int cr(int32_t i, int32_t yy) const { return p[2][ptrdiff_t(step[2]) * yy + i]; }
};

inline __m128i ld(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i evenBytes(__m128i a, __m128i b) {
  // Clearing the high byte keeps each 16-bit lane within 0..255, so the unsigned saturating pack
  // moves the bytes without changing them.
  const __m128i m = _mm_set1_epi16(0x00FF);
  return _mm_packus_epi16(_mm_and_si128(a, m), _mm_and_si128(b, m));
}
inline __m128i oddBytes(__m128i a, __m128i b) { return _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)); }

// Unrotated rows 2j and 2j + 1: sixteen pixels per step, the rest by the
// plain rule. Returns the first pixel pair left for the plain rule.
// Rows 2j and 2j + 1 unrotated (Turn false) or turned half (Turn true):
// sixteen pixels per step, the rest by the plain rule. Returns the first
// pixel pair left for the plain rule.
template <bool Turn>
int32_t packedRowPair(const PackedSource& s, int32_t j, int32_t W, int32_t H, uint8_t* const dst[3],
                      const int32_t dstStep[3]) {
  const uint8_t* r0 = s.row(2 * j);
  const uint8_t* r1 = s.row(2 * j + 1);
  // A half turn reverses the row order too: with H = 8 and j = 0, source rows 0 and 1 go to rows 7
  // and 6, and their shared chroma row goes to row 3 of 4.
  uint8_t* y0 = dst[0] + ptrdiff_t(dstStep[0]) * (Turn ? H - 1 - 2 * j : 2 * j);
  uint8_t* y1 = dst[0] + ptrdiff_t(dstStep[0]) * (Turn ? H - 2 - 2 * j : 2 * j + 1);
  const int32_t cj = Turn ? H / 2 - 1 - j : j;
  uint8_t* cb = dst[1] + ptrdiff_t(dstStep[1]) * cj;
  uint8_t* cr = dst[2] + ptrdiff_t(dstStep[2]) * cj;
  const __m128i rev = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  // The -1 indices make the shuffle write zeros to the upper half, which put8 does not store.
  const __m128i rev8 = _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, -1, -1, -1, -1, -1, -1, -1, -1);
  auto put16 = [&](uint8_t* row, int32_t x, __m128i v) {
    // Reversing the bytes and storing them W - 16 - x from the row start puts pixel x at W - 1 -
    // x. With W = 32 and x = 0, bytes 16..31 are written and pixel 0 ends at column 31.
    if (Turn) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + W - 16 - x), _mm_shuffle_epi8(v, rev));
    else _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), v);
  };
  auto put8 = [&](uint8_t* row, int32_t x, __m128i v) {
    if (Turn) _mm_storel_epi64(reinterpret_cast<__m128i*>(row + W / 2 - 8 - x), _mm_shuffle_epi8(v, rev8));
    else _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), v);
  };
  int32_t i = 0;
  // i counts pixel pairs, and a step reads 32 bytes of each row, so the bound keeps loads and
  // stores inside W pixels. For W = 38 the loop handles pairs 0..15 and returns 16, leaving pairs
  // 16..18 to the caller.
  for (; 2 * i + 16 <= W; i += 8) {
    const __m128i a0 = ld(r0 + 4 * i), a1 = ld(r0 + 4 * i + 16), b0 = ld(r1 + 4 * i), b1 = ld(r1 + 4 * i + 16);
    put16(y0, 2 * i, oddBytes(a0, a1));
    put16(y1, 2 * i, oddBytes(b0, b1));
    // The byte average computes (a + b + 1) >> 1, exactly the rounding of the plain rule in
    // to420Rotated, so the result does not depend on where the vector part stops.
    const __m128i c = _mm_avg_epu8(evenBytes(a0, a1), evenBytes(b0, b1));  // Cb Cr Cb Cr ...
    const __m128i z = _mm_setzero_si128();
    put8(cb, i, evenBytes(c, z));
    put8(cr, i, oddBytes(c, z));
  }
  return i;
}

// Rows 2j and 2j + 1 turned a quarter (Rot 1: sample (x, y) to column y,
// row W - 1 - x; Rot 2: to column H - 1 - y, row x): sixteen pixels per
// step, each destination row getting a luma pair and a chroma byte.
template <int Rot>
int32_t packedRowPairQuarter(const PackedSource& s, int32_t j, int32_t W, int32_t H, uint8_t* const dst[3],
                             const int32_t dstStep[3]) {
  const uint8_t* r0 = s.row(2 * j);
  const uint8_t* r1 = s.row(2 * j + 1);
  // Two source rows become two neighbouring columns, and lumaCol is the left one. For Rot 2 the
  // order flips: with H = 8 and j = 0, row 0 belongs in column 7 and row 1 in column 6, so lumaCol
  // is 6.
  const int32_t lumaCol = Rot == 1 ? 2 * j : H - 2 - 2 * j, chromaCol = Rot == 1 ? j : H / 2 - 1 - j;
  auto lumaRow = [&](int32_t x) { return dst[0] + ptrdiff_t(dstStep[0]) * (Rot == 1 ? W - 1 - x : x) + lumaCol; };
  auto chromaRow = [&](int32_t k, int32_t i) {
    return dst[k] + ptrdiff_t(dstStep[k]) * (Rot == 1 ? W / 2 - 1 - i : i) + chromaCol;
  };
  int32_t i = 0;
  for (; 2 * i + 16 <= W; i += 8) {
    const __m128i a0 = ld(r0 + 4 * i), a1 = ld(r0 + 4 * i + 16), b0 = ld(r1 + 4 * i), b1 = ld(r1 + 4 * i + 16);
    const __m128i y0 = oddBytes(a0, a1), y1 = oddBytes(b0, b1);
    // Destination pairs hold the upper source row first (Rot 1) or second.
    const __m128i first = Rot == 1 ? y0 : y1, second = Rot == 1 ? y1 : y0;
    alignas(16) uint16_t pairs[16];
    // Interleaving the two luma rows makes each 16-bit element the two adjacent bytes of one
    // destination row, so sixteen source columns need sixteen two-byte writes instead of
    // thirty-two single ones.
    _mm_store_si128(reinterpret_cast<__m128i*>(pairs), _mm_unpacklo_epi8(first, second));
    _mm_store_si128(reinterpret_cast<__m128i*>(pairs + 8), _mm_unpackhi_epi8(first, second));
    // The copy goes through memcpy because a destination row may start at an odd address.
    for (int k = 0; k < 16; ++k) std::memcpy(lumaRow(2 * i + k), &pairs[k], 2);
    alignas(16) uint8_t c[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(c), _mm_avg_epu8(evenBytes(a0, a1), evenBytes(b0, b1)));
    // c still alternates Cb and Cr, so even bytes go to plane 1 and odd bytes to plane 2.
    for (int k = 0; k < 8; ++k) *chromaRow(1, i + k) = c[2 * k], *chromaRow(2, i + k) = c[2 * k + 1];
  }
  return i;
}

int32_t planarRowPair(const PlanarSource& s, int32_t j, int32_t W, uint8_t* const dst[3], const int32_t dstStep[3]) {
  // Luma is copied for the full width here, whatever index is returned. The plain rule writes the
  // luma of the leftover pairs again with the same values, since it handles luma and chroma
  // together.
  for (int32_t v = 0; v < 2; ++v)
    std::memcpy(dst[0] + ptrdiff_t(dstStep[0]) * (2 * j + v), s.p[1] + ptrdiff_t(s.step[1]) * (2 * j + v), size_t(W));
  int32_t i = 0;
  for (int32_t k = 0; k < 2; ++k) {
    // Index 2 * k picks source planes 0 and 2, skipping luma in the middle, while the destination
    // has its chroma in planes 1 and 2.
    const uint8_t* a = s.p[2 * k] + ptrdiff_t(s.step[2 * k]) * (2 * j);
    const uint8_t* b = a + s.step[2 * k];
    uint8_t* d = dst[1 + k] + ptrdiff_t(dstStep[1 + k]) * j;
    for (i = 0; i + 16 <= W / 2; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_avg_epu8(ld(a + i), ld(b + i)));
  }
  // Both chroma passes have the same bound, so the last i holds for both planes. Below 32 pixels
  // of width it is 0 and all chroma is left to the plain rule.
  return i;
}

// First pixel pair of row pair j left to the plain rule.
inline int32_t rowPair(const PackedSource& s, int32_t j, int32_t W, int32_t H, uint8_t* const d[3], const int32_t ds[3],
                       int32_t rotation) {
  switch (rotation) {
    case 0: return packedRowPair<false>(s, j, W, H, d, ds);
    case 1: return packedRowPairQuarter<1>(s, j, W, H, d, ds);
    case 2: return packedRowPairQuarter<2>(s, j, W, H, d, ds);
    default: return packedRowPair<true>(s, j, W, H, d, ds);
  }
}
inline int32_t rowPair(const PlanarSource& s, int32_t j, int32_t W, int32_t, uint8_t* const d[3], const int32_t ds[3],
                       int32_t rotation) {
  // Planar input has a vector path for the unrotated case alone; returning 0 hands the whole row
  // pair to the plain rule.
  return rotation == 0 ? planarRowPair(s, j, W, d, ds) : 0;
}

template <class Src>
void to420Rotated(const Src& s, int32_t width, int32_t height, uint8_t* const dst[3], const int32_t dstStep[3],
                  int32_t rotation, bool vectorRows = true) {
  // An odd last column or row has no partner for a 2x2 block and is dropped. The rotation uses the
  // rounded sizes, so the turned picture still starts at row 0 and column 0 of the destination.
  const int32_t W = width & ~1, H = height & ~1;
  for (int32_t j = 0; j < H / 2; ++j)
    for (int32_t i = vectorRows ? rowPair(s, j, W, H, dst, dstStep, rotation) : 0; i < W / 2; ++i) {
      for (int32_t v = 0; v < 2; ++v)
        for (int32_t u = 0; u < 2; ++u) {
          int32_t dx, dy;
          rotate(rotation, 2 * i + u, 2 * j + v, W, H, dx, dy);
          dst[0][ptrdiff_t(dstStep[0]) * dy + dx] = uint8_t(s.y(2 * i + u, 2 * j + v));
        }
      int32_t cx, cy;
      rotate(rotation, i, j, W / 2, H / 2, cx, cy);
      // Chroma is already halved horizontally in 4:2:2, so just the two rows are averaged, with
      // halves rounded up: 10 and 13 give 12.
      dst[1][ptrdiff_t(dstStep[1]) * cy + cx] = uint8_t((s.cb(i, 2 * j) + s.cb(i, 2 * j + 1) + 1) >> 1);
      dst[2][ptrdiff_t(dstStep[2]) * cy + cx] = uint8_t((s.cr(i, 2 * j) + s.cr(i, 2 * j + 1) + 1) >> 1);
    }
}

// ---- downscaling to 16-bit RGB ----

inline int avg(int a, int b) { return (a + b + 1) >> 1; }
inline int clampTo(int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

uint16_t toRgb(int y, int cb, int cr, bool rgb555) {
  // The constant folds in the offsets of 16 for luma and 128 for chroma: 1192 * 16 + 2065 * 128 =
  // 283392. Shifting by 13 scales straight to 5 bits without rounding. For y = 235 and neutral
  // chroma, 261048 >> 13 is 31; for y = 16 the result is 0.
  const int b = clampTo((1192 * y + 2065 * cb - 283392) >> 13, 31);
  // Green stays unshifted because its width depends on the format: a shift by 13 leaves 5 bits for
  // 555, a shift by 12 leaves 6 bits for 565.
  const int g = 1192 * y - 833 * cr - 401 * cb + 138880;
  const int r = clampTo((1192 * y + 1634 * cr - 228224) >> 13, 31);
  if (rgb555) return uint16_t((r << 10) | (clampTo(g >> 13, 31) << 5) | b);
  return uint16_t((r << 11) | (clampTo(g >> 12, 63) << 5) | b);
}

struct ResizeArgs {
  PackedSource src;
  // Held as bytes because dstStep is a byte distance; width and height below are those of the
  // source, before scaling and rotation.
  uint8_t* dst;
  int32_t dstStep, width, height, mode;
  bool rgb555;
  int32_t rotation;
};

// Cascaded averages of a pair (luma of each pixel, shared chroma).
template <int S>
struct Cascade {
  // luma of the S x S block at pixel x0, rows y0..y0 + S - 1
  static int luma(const PackedSource& s, int32_t x0, int32_t y0) {
    auto col = [&](int32_t x) {
      if constexpr (S == 8) {
        int r[8];
        for (int k = 0; k < 8; ++k) r[k] = s.y(x, y0 + k);
        // For S = 8 each column is averaged downwards first and the columns are combined
        // afterwards. The order of the averages is part of the result, because each level rounds
        // up.
        return avg(avg(avg(r[0], r[1]), avg(r[2], r[3])), avg(avg(r[4], r[5]), avg(r[6], r[7])));
      } else {
        return 0;
      }
    };
    if constexpr (S == 2) {
      return avg(avg(s.y(x0, y0), s.y(x0 + 1, y0)), avg(s.y(x0, y0 + 1), s.y(x0 + 1, y0 + 1)));
    } else if constexpr (S == 4) {
      int r[4];
      for (int k = 0; k < 4; ++k)
        r[k] = avg(avg(s.y(x0, y0 + k), s.y(x0 + 2, y0 + k)), avg(s.y(x0 + 1, y0 + k), s.y(x0 + 3, y0 + k)));
      return avg(avg(r[0], r[1]), avg(r[2], r[3]));
    } else {
      int k[8];
      for (int c = 0; c < 8; ++c) k[c] = col(x0 + c);
      return avg(avg(avg(k[0], k[4]), avg(k[2], k[6])), avg(avg(k[1], k[5]), avg(k[3], k[7])));
    }
  }
  // chroma of the 2S-pixel span starting at chroma index i0
  template <class Get>
  static int chroma(Get q, int32_t i0, int32_t y0) {
    if constexpr (S == 2) {
      // S chroma samples across cover 2S pixels, which are the two neighbouring output pixels;
      // both of them share the value returned here.
      return avg(avg(q(i0, y0), q(i0 + 1, y0)), avg(q(i0, y0 + 1), q(i0 + 1, y0 + 1)));
    } else if constexpr (S == 4) {
      int r[4];
      for (int k = 0; k < 4; ++k) r[k] = avg(avg(q(i0, y0 + k), q(i0 + 1, y0 + k)), avg(q(i0 + 2, y0 + k), q(i0 + 3, y0 + k)));
      return avg(avg(r[0], r[1]), avg(r[2], r[3]));
    } else {
      int k[8];
      for (int c = 0; c < 8; ++c) {
        int r[8];
        for (int m = 0; m < 8; ++m) r[m] = q(i0 + c, y0 + m);
        k[c] = avg(avg(avg(r[0], r[1]), avg(r[2], r[3])), avg(avg(r[4], r[5]), avg(r[6], r[7])));
      }
      return avg(avg(avg(k[0], k[2]), avg(k[1], k[3])), avg(avg(k[4], k[6]), avg(k[5], k[7])));
    }
  }
};

void storePixel(const ResizeArgs& a, int32_t c, int32_t r, int32_t ow, int32_t oh, uint16_t v) {
  int32_t dx, dy;
  // Takes the position in the unrotated output of ow x oh pixels; for a quarter turn the picture
  // in memory is oh wide and ow tall.
  rotate(a.rotation, c, r, ow, oh, dx, dy);
  std::memcpy(a.dst + ptrdiff_t(a.dstStep) * dy + 2 * ptrdiff_t(dx), &v, 2);
}

// Colour conversion of eight results (16-bit lanes in), the scalar formula
// with pairwise multiply-adds into 32-bit lanes.
__m128i toRgb8(__m128i y16, __m128i cb16, __m128i cr16, bool rgb555) {
  const __m128i z = _mm_setzero_si128();
  auto conv = [&](__m128i ycb, __m128i ycr, __m128i cb0) {
    // Each 32-bit lane holds luma in its low half and chroma in its high half, so one multiply-add
    // with a packed coefficient pair gives 1192 * y + 2065 * cb.
    const __m128i b = _mm_srai_epi32(_mm_sub_epi32(_mm_madd_epi16(ycb, _mm_set1_epi32(2065 << 16 | 1192)),
                                                   _mm_set1_epi32(283392)), 13);
    // Green has three products but a multiply-add takes two, so Cb comes in a second one, paired
    // with zero. The negative coefficient is shifted as unsigned to avoid shifting a negative
    // value left.
    const __m128i g = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(ycr, _mm_set1_epi32(int32_t(uint32_t(-833) << 16 | 1192))),
                                                  _mm_madd_epi16(cb0, _mm_set1_epi32(-401 & 0xFFFF))),
                                    _mm_set1_epi32(138880));
    const __m128i r = _mm_srai_epi32(_mm_sub_epi32(_mm_madd_epi16(ycr, _mm_set1_epi32(1634 << 16 | 1192)),
                                                   _mm_set1_epi32(228224)), 13);
    auto cl = [&](__m128i x, int hi) { return _mm_min_epi32(_mm_max_epi32(x, z), _mm_set1_epi32(hi)); };
    const __m128i gg = rgb555 ? cl(_mm_srai_epi32(g, 13), 31) : cl(_mm_srai_epi32(g, 12), 63);
    const __m128i rr = _mm_slli_epi32(cl(r, 31), rgb555 ? 10 : 11);
    return _mm_or_si128(_mm_or_si128(rr, _mm_slli_epi32(gg, 5)), cl(b, 31));
  };
  const __m128i lo = conv(_mm_unpacklo_epi16(y16, cb16), _mm_unpacklo_epi16(y16, cr16), _mm_unpacklo_epi16(cb16, z));
  const __m128i hi = conv(_mm_unpackhi_epi16(y16, cb16), _mm_unpackhi_epi16(y16, cr16), _mm_unpackhi_epi16(cb16, z));
  // The lanes hold finished 16-bit pixels of at most 65535, so the unsigned pack does not
  // saturate; a signed pack would clip pixels with the top bit set.
  return _mm_packus_epi32(lo, hi);
}

// Scale 2, box average, unrotated: sixteen output pixels from 64 bytes of
// each of the two rows. Returns the number of output pixels written.
int32_t resizeRow2(const ResizeArgs& a, int32_t r, int32_t ow) {
  const uint8_t* r0 = a.src.row(2 * r);
  const uint8_t* r1 = a.src.row(2 * r + 1);
  uint8_t* d = a.dst + ptrdiff_t(a.dstStep) * r;
  const __m128i z = _mm_setzero_si128();
  // Block averages of luma (16) and pair averages of Cb and Cr (8 each) of one row.
  auto rowValues = [&](const uint8_t* p, __m128i& l, __m128i& u, __m128i& v) {
    const __m128i q0 = ld(p), q1 = ld(p + 16), q2 = ld(p + 32), q3 = ld(p + 48);
    const __m128i y0 = oddBytes(q0, q1), y1 = oddBytes(q2, q3);
    // Neighbouring pixels are averaged within the row first and the two rows afterwards, the same
    // order as Cascade<2>::luma, so vector and scalar pixels agree exactly.
    l = _mm_avg_epu8(evenBytes(y0, y1), oddBytes(y0, y1));
    const __m128i c0 = evenBytes(q0, q1), c1 = evenBytes(q2, q3);  // Cb Cr Cb Cr ...
    const __m128i cb = evenBytes(c0, c1), cr = oddBytes(c0, c1);
    u = _mm_avg_epu8(evenBytes(cb, z), oddBytes(cb, z));
    v = _mm_avg_epu8(evenBytes(cr, z), oddBytes(cr, z));
  };
  int32_t c = 0;
  // An output pixel takes two source pixels, or 4 bytes, so sixteen need the 64 bytes loaded per
  // row. The returned count is a multiple of 16, and an odd last pixel stays with the caller,
  // which treats it differently.
  for (; c + 16 <= (ow & ~1); c += 16) {
    __m128i l0, u0, v0, l1, u1, v1;
    rowValues(r0 + 4 * ptrdiff_t(c), l0, u0, v0);
    rowValues(r1 + 4 * ptrdiff_t(c), l1, u1, v1);
    const __m128i l = _mm_avg_epu8(l0, l1);
    const __m128i u = _mm_avg_epu8(u0, u1), v = _mm_avg_epu8(v0, v1);
    const __m128i uu = _mm_unpacklo_epi8(u, u), vv = _mm_unpacklo_epi8(v, v);  // each pair's chroma twice
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * ptrdiff_t(c)),
                     toRgb8(_mm_unpacklo_epi8(l, z), _mm_unpacklo_epi8(uu, z), _mm_unpacklo_epi8(vv, z), a.rgb555));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * ptrdiff_t(c) + 16),
                     toRgb8(_mm_unpackhi_epi8(l, z), _mm_unpackhi_epi8(uu, z), _mm_unpackhi_epi8(vv, z), a.rgb555));
  }
  return c;
}

// Scale 4, box average, unrotated: eight output pixels from 64 bytes of
// each of the four rows. Returns the number of output pixels written.
int32_t resizeRow4(const ResizeArgs& a, int32_t r, int32_t ow) {
  uint8_t* d = a.dst + ptrdiff_t(a.dstStep) * r;
  const __m128i z = _mm_setzero_si128();
  auto pairAvg = [&](__m128i v) { return _mm_avg_epu8(evenBytes(v, z), oddBytes(v, z)); };
  // Per row: luma avg(avg(p0, p2), avg(p1, p3)) of each block (8), chroma
  // avg(avg(q0, q1), avg(q2, q3)) of each pair's span (4 of each).
  auto rowValues = [&](const uint8_t* p, __m128i& l, __m128i& u, __m128i& v) {
    const __m128i q0 = ld(p), q1 = ld(p + 16), q2 = ld(p + 32), q3 = ld(p + 48);
    const __m128i ya = oddBytes(q0, q1), yb = oddBytes(q2, q3);
    l = _mm_avg_epu8(pairAvg(evenBytes(ya, yb)), pairAvg(oddBytes(ya, yb)));
    const __m128i c0 = evenBytes(q0, q1), c1 = evenBytes(q2, q3);
    // Sixteen Cb samples shrink to eight and then to four, one for each pair of output pixels; the
    // zeros filling the upper half stay zero through both averages.
    u = pairAvg(pairAvg(evenBytes(c0, c1)));
    v = pairAvg(pairAvg(oddBytes(c0, c1)));
  };
  auto rows4 = [](const __m128i* x) { return _mm_avg_epu8(_mm_avg_epu8(x[0], x[1]), _mm_avg_epu8(x[2], x[3])); };
  int32_t c = 0;
  for (; c + 8 <= (ow & ~1); c += 8) {
    __m128i l[4], u[4], v[4];
    // One output pixel spans four source pixels, or 8 bytes, hence the offset 8 * c.
    for (int k = 0; k < 4; ++k) rowValues(a.src.row(4 * r + k) + 8 * ptrdiff_t(c), l[k], u[k], v[k]);
    const __m128i lum = rows4(l), cu = rows4(u), cv = rows4(v);
    const __m128i uu = _mm_unpacklo_epi8(cu, cu), vv = _mm_unpacklo_epi8(cv, cv);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * ptrdiff_t(c)),
                     toRgb8(_mm_unpacklo_epi8(lum, z), _mm_unpacklo_epi8(uu, z), _mm_unpacklo_epi8(vv, z), a.rgb555));
  }
  return c;
}

template <int S>
void ownzoriResizeCCRotate(const ResizeArgs& a) {
  // Source columns and rows beyond a whole multiple of S are not used: width 18 at scale 4 gives 4
  // output pixels and leaves the last two columns unread.
  const int32_t ow = a.width / S, oh = a.height / S;
  const PackedSource& s = a.src;
  auto cb = [&](int32_t i, int32_t y) { return s.cb(i, y); };
  auto cr = [&](int32_t i, int32_t y) { return s.cr(i, y); };
  for (int32_t r = 0; r < oh; ++r) {
    const int32_t y0 = S * r;
    int32_t first = 0;
    // The row kernels write left to right into one row and compute box averages, so they fit
    // neither a rotation nor mode 1. Otherwise first stays 0 and the scalar loop covers the row.
    if (a.mode == 2 && a.rotation == 0) {
      if constexpr (S == 2) first = resizeRow2(a, r, ow);
      if constexpr (S == 4) first = resizeRow4(a, r, ow);
    }
    for (int32_t p = first / 2; 2 * p + 1 < ow; ++p) {
      // Pixels are made in pairs because two of them share chroma. With S = 4 and p = 1, luma
      // comes from pixels 8..11 and 12..15, and chroma from samples 4..7.
      const int32_t x0 = 2 * S * p;
      int l0, l1, u, v;
      if (a.mode == 1) {
        // Mode 1 averages nothing: it takes the top left luma sample of each block and the first
        // chroma sample of the pair.
        l0 = s.y(x0, y0), l1 = s.y(x0 + S, y0), u = s.cb(x0 / 2, y0), v = s.cr(x0 / 2, y0);
      } else {
        l0 = Cascade<S>::luma(s, x0, y0), l1 = Cascade<S>::luma(s, x0 + S, y0);
        u = Cascade<S>::chroma(cb, x0 / 2, y0), v = Cascade<S>::chroma(cr, x0 / 2, y0);
      }
      storePixel(a, 2 * p, r, ow, oh, toRgb(l0, u, v, a.rgb555));
      storePixel(a, 2 * p + 1, r, ow, oh, toRgb(l1, u, v, a.rgb555));
    }
    // An odd last pixel has no partner, and the 2S-pixel chroma span of a pair would run past the
    // last whole block, so it is computed from its own S columns.
    if (ow & 1) {
      const int32_t c = ow - 1, x0 = S * c;
      int l, u, v;
      if (a.mode == 1) {
        l = s.y(x0, y0), u = s.cb(x0 / 2, y0), v = s.cr(x0 / 2, y0);
      } else {
        // Plain rounded means of the block alone.
        int ly = 0, lu = 0, lv = 0;
        for (int32_t k = 0; k < S; ++k) {
          int sy = 0, su = 0, sv = 0;
          for (int32_t m = 0; m < S; ++m) sy += s.y(x0 + m, y0 + k);
          for (int32_t m = 0; m < S / 2; ++m) su += s.cb(x0 / 2 + m, y0 + k), sv += s.cr(x0 / 2 + m, y0 + k);
          // The row is summed and rounded once, unlike in the cascade: for S = 4, luma 0, 0, 0, 1
          // gives (1 + 2) / 4 = 0 here, where nested averages could give 1.
          ly += (sy + S / 2) / S;
          // A block holds S / 2 chroma samples per row, so S / 4 is the rounding half; for S = 2
          // that is one sample and nothing is added.
          lu += (su + S / 4) / (S / 2);
          lv += (sv + S / 4) / (S / 2);
        }
        l = (ly + S / 2) / S, u = (lu + S / 2) / S, v = (lv + S / 2) / S;
      }
      storePixel(a, c, r, ow, oh, toRgb(l, u, v, a.rgb555));
    }
  }
}

using ResizeKernel = void (*)(const ResizeArgs&);
// The order is scale 4, 8, 2, and the index expression in zoriResizeCCRotate_8u_C2R depends on it;
// change both together.
constexpr ResizeKernel kResizeKernels[3] = {ownzoriResizeCCRotate<4>, ownzoriResizeCCRotate<8>,
                                            ownzoriResizeCCRotate<2>};

ZorStatus sizeCheck(int32_t width, int32_t height) {
  return (width < 2 || height < 2) ? StatusBadSize : StatusOk;
}
ZorStatus rotationCheck(int32_t rotation) { return (rotation < 0 || rotation > 3) ? StatusBadArgument : StatusOk; }
// Returned after the conversion has run, so this status comes with a written destination, not a
// refused call.
ZorStatus oddWarning(int32_t width, int32_t height) { return ((width | height) & 1) ? StatusOddSizeWarning : StatusOk; }

}  // namespace

void to420Packed(const uint8_t* pSrc, int32_t srcStep, int32_t width, int32_t height, uint8_t* const pDst[3],
                 const int32_t dstStep[3], int32_t rotation) {
  to420Rotated(PackedSource{pSrc, srcStep}, width, height, pDst, dstStep, rotation);
}

namespace ref {
void to420Packed(const uint8_t* pSrc, int32_t srcStep, int32_t width, int32_t height, uint8_t* const pDst[3],
                 const int32_t dstStep[3], int32_t rotation) {
  to420Rotated(PackedSource{pSrc, srcStep}, width, height, pDst, dstStep, rotation, false);
}
}  // namespace ref

}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZORVC_API ZorStatus zoriCbYCr422ToYCbCr420_Rotate_8u_C2P3R(const uint8_t* pSrc, int32_t srcStep, int32_t width,
                                                           int32_t height, uint8_t* pDst[3], int32_t dstStep[3],
                                                           int32_t rotation) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  // The entries of pDst are read here, so the array pointer itself has to be tested in the check
  // before.
  ZORVC_TRY(checkNotNull(pDst[0], pDst[1], pDst[2], dstStep));
  ZORVC_TRY(sizeCheck(width, height));
  // An unknown rotation would write nothing yet report success.
  ZORVC_TRY(rotationCheck(rotation));
  to420Rotated(PackedSource{pSrc, srcStep}, width, height, pDst, dstStep, rotation);
  return oddWarning(width, height);
}

ZORVC_API ZorStatus zoriCbYCr422ToYCbCr420_Rotate_8u_P3R(const uint8_t* pSrc[3], int32_t srcStep[3], int32_t width,
                                                         int32_t height, uint8_t* pDst[3], int32_t dstStep[3],
                                                         int32_t rotation) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  ZORVC_TRY(checkNotNull(pDst[0], pDst[1], pDst[2]));
  ZORVC_TRY(checkNotNull(pSrc[0], pSrc[1], pSrc[2]));
  ZORVC_TRY(checkNotNull(srcStep, dstStep));
  ZORVC_TRY(sizeCheck(width, height));
  ZORVC_TRY(rotationCheck(rotation));
  to420Rotated(PlanarSource{pSrc, srcStep}, width, height, pDst, dstStep, rotation);
  return oddWarning(width, height);
}

ZORVC_API ZorStatus zoriResizeCCRotate_8u_C2R(const uint8_t* pSrc, int32_t srcStep, int32_t width, int32_t height,
                                              uint16_t* pDst, int32_t dstStep, int32_t scale, int32_t mode,
                                              int32_t rgb555, int32_t rotation) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  // This comes before the scale is validated, so a scale of 100 for a 64 x 64 picture reports
  // StatusBadSize while 3 reports StatusBadScaleFactor. For the valid scales it guarantees at
  // least one whole block each way.
  if (width < scale || height < scale) return StatusBadSize;
  if (scale != 2 && scale != 4 && scale != 8) return StatusBadScaleFactor;
  if (mode != 1 && mode != 2) return StatusBadConversionMode;
  ZORVC_TRY(rotationCheck(rotation));
  const ResizeArgs a{PackedSource{pSrc, srcStep}, reinterpret_cast<uint8_t*>(pDst), dstStep, width, height, mode,
                     rgb555 != 0, rotation};
  kResizeKernels[scale == 4 ? 0 : (scale == 8 ? 1 : 2)](a);
  return oddWarning(width, height);
}

}  // extern "C"
