/*
 * Changes the size of 8-bit picture planes: doubling in one or both directions, halving by 2x2
 * averages, and resampling of a three-plane picture to a new size with corner displacements. The
 * exported functions validate sizes, normalise rounding and fill values and call the vector
 * kernels; the ref forms compute the same samples one by one. Samples outside a plane follow one
 * rule throughout: a fill value of 0 or more is used as the sample, a negative one means the
 * nearest edge sample. The resampler derives a start position and increment for each output row
 * and gives them to a row kernel.
 */
#include "legacy/h263/resample.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/arith.h"
#include "core/checks.h"

namespace zorvc::h263 {

namespace {

// The offset is formed in pointer width, so step times row cannot overflow 32 bits, and a negative
// step works too.
template <class T>
inline T* rowAt(T* p, int32_t step, int64_t y) {
  return p + intptr_t(step) * y;
}
inline __m128i load8(const uint8_t* p) { return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))); }
inline __m128i times3(__m128i v) { return _mm_add_epi16(v, _mm_add_epi16(v, v)); }

// Source columns handled per pass; this keeps the row buffer of doubling at a fixed size on the
// stack.
constexpr int kChunk = 256;

// V(x) of source columns x0..x0+n-1 (inside the plane) into out: 3 P(y) + P(q)
// when Ver (pq null: the fill value), else P(y).
template <bool Ver>
inline void verticalRun(const uint8_t* py, const uint8_t* pq, int32_t fill, int32_t x0, int32_t n, int16_t* out) {
  const __m128i f = _mm_set1_epi16(int16_t(fill));
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i v = load8(py + x0 + i);
    if constexpr (Ver) v = _mm_add_epi16(times3(v), pq ? load8(pq + x0 + i) : f);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
  // The remaining columns go one at a time, so no load reads beyond the requested run.
  for (; i < n; ++i) out[i] = int16_t(Ver ? 3 * py[x0 + i] + (pq ? pq[x0 + i] : fill) : py[x0 + i]);
}

// Works in two stages: verticalRun mixes two rows into 16-bit sums V, then each V is weighted 3:1
// with its left and right neighbours. With both directions on the weights are 9:3:3:1 and the
// largest sum is 16 * 255 plus the bias, well within 16 bits.
template <bool Hor, bool Ver, int Shift>
void doubling(const DoublingArgs& a) {
  const int32_t w = a.width, h = a.height, fill = a.fill;
  const bool limit = fill < 0;
  const __m128i bias = _mm_set1_epi16(int16_t(a.bias));
  // A column outside the plane consists of fill samples in both rows, so its weighted sum is 3 *
  // fill + fill.
  const int16_t outsideV = int16_t(Ver ? 4 * fill : fill);
  alignas(16) int16_t buf[kChunk + 16];
  const int64_t rows = Ver ? 2 * int64_t(h) : h;
  for (int64_t r = 0; r < rows; ++r) {
    const int32_t y = int32_t(Ver ? r >> 1 : r);
    const uint8_t* py = rowAt(a.pSrc, a.srcStep, y);
    const uint8_t* pq = nullptr;
    if (Ver) {
      // Even output rows lie nearer to the row above, odd ones to the row below: output row 4
      // mixes source rows 2 and 1, output row 5 rows 2 and 3.
      int32_t q = (r & 1) ? y + 1 : y - 1;
      // Beyond the top or bottom the edge rule reuses row y itself, giving 4 * P(y); otherwise pq
      // stays null and verticalRun adds the fill value.
      if (q < 0 || q >= h) q = limit ? y : -1;
      if (q >= 0) pq = rowAt(a.pSrc, a.srcStep, q);
    }
    uint8_t* d = rowAt(a.pDst, a.dstStep, r);
    for (int32_t x0 = 0; x0 < w; x0 += kChunk) {
      const int32_t n = std::min(kChunk, w - x0);
      // buf[k] = V(x0 - 1 + k), k = 0..n+1.
      const int32_t lo = x0 > 0 ? x0 - 1 : x0, hi = std::min(w, x0 + n + 1);
      // One extra column is fetched on each side where the plane has one, so chunk borders give
      // the same result as the middle of a row. In the first chunk the data starts at buf[1],
      // leaving buf[0] for the outside column.
      verticalRun<Ver>(py, pq, fill, lo, hi - lo, buf + (lo - (x0 - 1)));
      if (x0 == 0) buf[0] = limit ? buf[1] : outsideV;
      if (x0 + n == w) buf[n + 1] = limit ? buf[n] : outsideV;
      // The last group may load up to buf[n + 8]; zeroing keeps those lanes defined, and their
      // results are not written out.
      std::memset(buf + n + 2, 0, 8 * sizeof(int16_t));
      for (int32_t i = 0; i < n; i += 8) {
        const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 1 + i));
        alignas(16) uint8_t tmp[16];
        int32_t outCount;
        __m128i res;
        if constexpr (Hor) {
          const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + i));
          const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 2 + i));
          const __m128i c3 = _mm_add_epi16(times3(cur), bias);
          const __m128i ev = _mm_srli_epi16(_mm_add_epi16(c3, prev), Shift);
          const __m128i od = _mm_srli_epi16(_mm_add_epi16(c3, next), Shift);
          // Interleaves the even outputs, which lean to the left neighbour, with the odd ones,
          // which lean to the right. For samples 100 and 104 with bias 2 and shift 2, the two
          // outputs between them are 101 and 103.
          res = _mm_unpacklo_epi8(_mm_packus_epi16(ev, ev), _mm_packus_epi16(od, od));
          outCount = 2 * std::min(8, n - i);
        } else {
          const __m128i v = _mm_srli_epi16(_mm_add_epi16(cur, bias), Shift);
          res = _mm_packus_epi16(v, v);
          outCount = std::min(8, n - i);
        }
        uint8_t* o = d + intptr_t(Hor ? 2 : 1) * (x0 + i);
        // Only a full group is stored directly; a shorter one goes through tmp so that no byte
        // past the output row is overwritten.
        if (outCount == (Hor ? 16 : 8)) {
          if constexpr (Hor) _mm_storeu_si128(reinterpret_cast<__m128i*>(o), res);
          else _mm_storel_epi64(reinterpret_cast<__m128i*>(o), res);
        } else {
          _mm_store_si128(reinterpret_cast<__m128i*>(tmp), res);
          std::memcpy(o, tmp, size_t(outCount));
        }
      }
    }
  }
}

}  // namespace

void ownzoriUpsampleFour_8u(const DoublingArgs& a) { doubling<true, true, 4>(a); }
void ownzoriDoubleHeight_8u(const DoublingArgs& a) { doubling<false, true, 2>(a); }
void ownzoriDoubleWidth_8u(const DoublingArgs& a) { doubling<true, false, 2>(a); }

void ownzoriDownsampleFour_8u(const uint8_t* pSrc, int32_t srcStep, int32_t dstWidth, int32_t dstHeight, uint8_t* pDst,
                              int32_t dstStep, int32_t bias) {
  const __m128i ones = _mm_set1_epi8(1), b = _mm_set1_epi16(int16_t(bias));
  for (int32_t y = 0; y < dstHeight; ++y) {
    const uint8_t* r0 = rowAt(pSrc, srcStep, 2 * y);
    const uint8_t* r1 = rowAt(pSrc, srcStep, 2 * y + 1);
    uint8_t* d = rowAt(pDst, dstStep, y);
    int32_t x = 0;
    for (; x <= dstWidth - 8; x += 8) {
      // Multiplying by ones adds horizontal byte pairs into 16-bit sums of at most 510, so the sum
      // of four samples plus bias cannot overflow.
      const __m128i s0 = _mm_maddubs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 2 * x)), ones);
      const __m128i s1 = _mm_maddubs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 2 * x)), ones);
      // The bias decides how halves round: a sum of 46, or 11.5, gives 11 with bias 1 and 12 with
      // bias 2.
      const __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(s0, s1), b), 2);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(v, v));
    }
    for (; x < dstWidth; ++x) d[x] = uint8_t((r0[2 * x] + r0[2 * x + 1] + r1[2 * x] + r1[2 * x + 1] + bias) >> 2);
  }
}

namespace ref {

namespace {
// Sample (y, x) of the plane, the fill value or the nearest inside sample
// outside it.
inline int32_t get(const DoublingArgs& a, int32_t y, int32_t x) {
  // Only the position is clamped, so at a corner both coordinates move to the corner sample.
  if (y < 0 || y >= a.height || x < 0 || x >= a.width) {
    if (a.fill >= 0) return a.fill;
    y = std::clamp(y, 0, a.height - 1);
    x = std::clamp(x, 0, a.width - 1);
  }
  return rowAt(a.pSrc, a.srcStep, y)[x];
}
// Source index nearer to output position o and its other neighbour.
inline int32_t nearer(int32_t o) { return o >> 1; }
// Position 0 yields -1 and the last odd position yields the plane size; get resolves both by the
// fill rule.
inline int32_t other(int32_t o) { return (o & 1) ? (o >> 1) + 1 : (o >> 1) - 1; }
}  // namespace

void ownzoriUpsampleFour_8u(const DoublingArgs& a) {
  for (int32_t r = 0; r < 2 * a.height; ++r)
    for (int32_t c = 0; c < 2 * a.width; ++c) {
      const int32_t y = nearer(r), yv = other(r), x = nearer(c), xh = other(c);
      rowAt(a.pDst, a.dstStep, r)[c] =
          uint8_t((9 * get(a, y, x) + 3 * get(a, y, xh) + 3 * get(a, yv, x) + get(a, yv, xh) + a.bias) >> 4);
    }
}
void ownzoriDoubleHeight_8u(const DoublingArgs& a) {
  for (int32_t r = 0; r < 2 * a.height; ++r)
    for (int32_t c = 0; c < a.width; ++c)
      rowAt(a.pDst, a.dstStep, r)[c] = uint8_t((3 * get(a, nearer(r), c) + get(a, other(r), c) + a.bias) >> 2);
}
void ownzoriDoubleWidth_8u(const DoublingArgs& a) {
  for (int32_t r = 0; r < a.height; ++r)
    for (int32_t c = 0; c < 2 * a.width; ++c)
      rowAt(a.pDst, a.dstStep, r)[c] = uint8_t((3 * get(a, r, nearer(c)) + get(a, r, other(c)) + a.bias) >> 2);
}
void ownzoriDownsampleFour_8u(const uint8_t* pSrc, int32_t srcStep, int32_t dstWidth, int32_t dstHeight, uint8_t* pDst,
                              int32_t dstStep, int32_t bias) {
  for (int32_t y = 0; y < dstHeight; ++y)
    for (int32_t x = 0; x < dstWidth; ++x) {
      const uint8_t* r0 = rowAt(pSrc, srcStep, 2 * y);
      const uint8_t* r1 = rowAt(pSrc, srcStep, 2 * y + 1);
      rowAt(pDst, dstStep, y)[x] = uint8_t((r0[2 * x] + r0[2 * x + 1] + r1[2 * x] + r1[2 * x + 1] + bias) >> 2);
    }
}

}  // namespace ref

// ---- reference picture resampling ----------------------------------------------
// Everything in 64 bits: the size change and the wide positions leave 32 bits.
namespace {

struct Vec2 {
  int64_t x, y;
};
inline int64_t tdiv(int64_t a, int64_t b) { return a / b; }
// Rounds to nearest with halves away from zero, for positive b: 3 / 2 gives 2 and -3 / 2 gives -2.
inline int64_t rdiv(int64_t a, int64_t b) { return a >= 0 ? tdiv(a + b / 2, b) : tdiv(a - b / 2, b); }
// Division by 2^k with the same rounding as rdiv; the extra -1 for negative input sends -2 / 4 to
// -1 instead of 0. k must be at least 1.
inline int64_t shr(int64_t a, int k) { return (a + (int64_t(1) << (k - 1)) - (a < 0 ? 1 : 0)) >> k; }
// Finds the smallest power of two not below v and returns its exponent: 352 gives 512 and 9.
inline int log2Ceil(int32_t v, int64_t& pow) {
  int k = 0;
  pow = 1;
  while (pow < v) pow <<= 1, ++k;
  return k;
}

// One source plane with its outside rule. Reads through at() accept positions of whatever distance
// from the plane, which the displaced corners can produce.
struct Plane {
  const uint8_t* p;
  int32_t step, w, h, fill;  // fill < 0: limit rule
  int32_t at(int64_t y, int64_t x) const {
    if (y < 0 || y >= h || x < 0 || x >= w) {
      if (fill >= 0) return fill;
      y = std::clamp<int64_t>(y, 0, h - 1);
      x = std::clamp<int64_t>(x, 0, w - 1);
    }
    return p[intptr_t(step) * y + x];
  }
};

// One output row: X and Y at pixel 0 and their per-pixel increments.
void plainRow(const Plane& src, uint8_t* d, int32_t count, int64_t X, int64_t Y, int64_t dX, int64_t dY, int S,
                 int s, int32_t roundUp) {
  // Positions carry S more fractional bits than the interpolation uses. Rounding them off leaves
  // units of 1 / 2^s sample, of which the low s bits are the weights and the rest the sample
  // index; the arithmetic shifts keep this split right for negative positions.
  const int64_t half = int64_t(1) << (S - 1), one = 1 << s, mask = one - 1;
  // The four weights add up to 2^(2s), so this is half of the divisor, less one unless roundUp is
  // set: 127 or 128 for s = 4, 1 or 2 for s = 1.
  const int32_t offset = (1 << (2 * s - 1)) - 1 + roundUp;
  for (int32_t j = 0; j < count; ++j, X += dX, Y += dY) {
    const int64_t qx = (X + half) >> S, qy = (Y + half) >> S;
    const int64_t x0 = qx >> s, y0 = qy >> s;
    const int32_t fx = int32_t(qx & mask), fy = int32_t(qy & mask);
    const int32_t A = src.at(y0, x0), B = src.at(y0, x0 + 1), C = src.at(y0 + 1, x0), D = src.at(y0 + 1, x0 + 1);
    const int32_t v = (int32_t(one) - fy) * ((int32_t(one) - fx) * A + fx * B) + fy * ((int32_t(one) - fx) * C + fx * D);
    d[j] = uint8_t((v + offset) >> (2 * s));
  }
}


// Four pixels at a time in 32-bit lanes where the row's positions fit and
// all four sample pairs lie inside the plane; other groups go sample by sample.
void vectorRow(const Plane& src, uint8_t* d, int32_t count, int64_t X, int64_t Y, int64_t dX, int64_t dY, int S, int s,
               int32_t roundUp) {
  constexpr int64_t kFits = int64_t(1) << 30;
  const int64_t endX = X + dX * count, endY = Y + dY * count;
  // Positions change linearly along the row, so checking both ends covers everything between. The
  // limit of 2^30 leaves room for the lanes, which run up to three increments past the end after
  // the last step.
  if (std::max({std::abs(X), std::abs(Y), std::abs(endX), std::abs(endY), std::abs(4 * dX), std::abs(4 * dY)}) >= kFits) {
    plainRow(src, d, count, X, Y, dX, dY, S, s, roundUp);
    return;
  }
  const __m128i half = _mm_set1_epi32(1 << (S - 1)), one = _mm_set1_epi32(1 << s), mask = _mm_set1_epi32((1 << s) - 1);
  const __m128i offset = _mm_set1_epi32((1 << (2 * s - 1)) - 1 + roundUp);
  const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
  __m128i vx = _mm_add_epi32(_mm_set1_epi32(int32_t(X)), _mm_mullo_epi32(lanes, _mm_set1_epi32(int32_t(dX))));
  __m128i vy = _mm_add_epi32(_mm_set1_epi32(int32_t(Y)), _mm_mullo_epi32(lanes, _mm_set1_epi32(int32_t(dY))));
  const __m128i stepX = _mm_set1_epi32(int32_t(4 * dX)), stepY = _mm_set1_epi32(int32_t(4 * dY));
  const __m128i sx = _mm_cvtsi32_si128(S), ss = _mm_cvtsi32_si128(s), s2 = _mm_cvtsi32_si128(2 * s);
  // The right and lower neighbours are read as well, so the last usable index is size - 2.
  const __m128i maxX = _mm_set1_epi32(src.w - 2), maxY = _mm_set1_epi32(src.h - 2);
  int32_t j = 0;
  for (; j <= count - 4; j += 4, vx = _mm_add_epi32(vx, stepX), vy = _mm_add_epi32(vy, stepY)) {
    const __m128i qx = _mm_sra_epi32(_mm_add_epi32(vx, half), sx), qy = _mm_sra_epi32(_mm_add_epi32(vy, half), sx);
    const __m128i x0 = _mm_sra_epi32(qx, ss), y0 = _mm_sra_epi32(qy, ss);
    const __m128i outside = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi32(x0, _mm_setzero_si128()), _mm_cmpgt_epi32(x0, maxX)),
                                         _mm_or_si128(_mm_cmplt_epi32(y0, _mm_setzero_si128()), _mm_cmpgt_epi32(y0, maxY)));
    // One lane outside is enough to send the whole group to plainRow, which applies the fill rule.
    // Its start is recomputed from j in 64 bits.
    if (!_mm_testz_si128(outside, outside)) {
      plainRow(src, d + j, 4, X + dX * j, Y + dY * j, dX, dY, S, s, roundUp);
      continue;
    }
    alignas(16) int32_t xs[4], ys[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(xs), x0);
    _mm_store_si128(reinterpret_cast<__m128i*>(ys), y0);
    // Each pair of horizontal neighbours as one 16-bit load.
    uint16_t top2[4], bot2[4];
    for (int k = 0; k < 4; ++k) {
      const uint8_t* p = src.p + intptr_t(src.step) * ys[k] + xs[k];
      std::memcpy(&top2[k], p, 2);
      std::memcpy(&bot2[k], p + src.step, 2);
    }
    const __m128i t2 = _mm_setr_epi32(top2[0], top2[1], top2[2], top2[3]);
    const __m128i b2 = _mm_setr_epi32(bot2[0], bot2[1], bot2[2], bot2[3]);
    const __m128i low = _mm_set1_epi32(0xFF);
    // In little-endian order the low byte of each pair is the left sample and the high byte the
    // right one.
    const __m128i A = _mm_and_si128(t2, low), B = _mm_srli_epi32(t2, 8);
    const __m128i C = _mm_and_si128(b2, low), D = _mm_srli_epi32(b2, 8);
    const __m128i fx = _mm_and_si128(qx, mask), fy = _mm_and_si128(qy, mask);
    const __m128i gx = _mm_sub_epi32(one, fx), gy = _mm_sub_epi32(one, fy);
    const __m128i top = _mm_add_epi32(_mm_mullo_epi32(gx, A), _mm_mullo_epi32(fx, B));
    const __m128i bot = _mm_add_epi32(_mm_mullo_epi32(gx, C), _mm_mullo_epi32(fx, D));
    const __m128i v = _mm_sra_epi32(_mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(gy, top), _mm_mullo_epi32(fy, bot)), offset), s2);
    // The weighted mean is already within 0..255, so both packs only narrow the lanes.
    const int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, v), _mm_setzero_si128()));
    std::memcpy(d + j, &packed, 4);
  }
  if (j < count) plainRow(src, d + j, count - j, X + dX * j, Y + dY * j, dX, dY, S, s, roundUp);
}

using RowKernel = void (*)(const Plane&, uint8_t*, int32_t, int64_t, int64_t, int64_t, int64_t, int, int, int32_t);

// Turns the corner displacements into row start positions and increments for all three planes. The
// row kernel is a template argument, so the vector and plain forms share all of this position
// arithmetic and can differ only in how a row is sampled.
template <RowKernel resampleRow>
void resample(const ResampleArgs& a) {
  const int64_t W = a.srcWidth, Hs = a.srcHeight, H = a.dstWidth, V = a.dstHeight;
  int64_t Hp, Vp;
  const int m = log2Ceil(a.dstWidth, Hp), n = log2Ceil(a.dstHeight, Vp);
  // One source sample is 64 * Hp = 2^(m + 6) position units. Shifting by S leaves 2^s steps per
  // sample: sixteenths with accuracy set, halves without.
  const int s = a.accuracy ? 4 : 1, S = m + 6 - s;
  const WarpParams_H263& w = a.warp;
  // Corner displacements are held in 1/32 sample, so one unit of the warp parameters is half a
  // sample. The size change enters as a displacement of the far corners: going from width 176 to
  // 352 adds 32 * -176 on the right.
  const Vec2 D00{16 * int64_t(w.dx00), 16 * int64_t(w.dy00)};
  const Vec2 DH0{16 * (int64_t(w.dx00) + w.dxH0) + 32 * (W - H), 16 * (int64_t(w.dy00) + w.dyH0)};
  const Vec2 D0V{16 * (int64_t(w.dx00) + w.dx0V), 16 * (int64_t(w.dy00) + w.dy0V) + 32 * (Hs - V)};
  const Vec2 DHV{16 * (int64_t(w.dx00) + w.dxH0 + w.dx0V + w.dxHV) + 32 * (W - H),
                 16 * (int64_t(w.dy00) + w.dyH0 + w.dy0V + w.dyHV) + 32 * (Hs - V)};
  auto corner = [&](auto f) { return Vec2{f(D00.x, DH0.x, D0V.x, DHV.x), f(D00.y, DH0.y, D0V.y, DHV.y)}; };
  // The displacements are extended linearly from the real size H x V to the power-of-two size Hp x
  // Vp. Interpolating between these outer corners then needs shifts instead of a division for each
  // row.
  const Vec2 DHp0 = corner([&](int64_t d00, int64_t dh0, int64_t, int64_t) { return rdiv((H - Hp) * d00 + Hp * dh0, H); });
  const Vec2 D0Vp = corner([&](int64_t d00, int64_t, int64_t d0v, int64_t) { return rdiv((V - Vp) * d00 + Vp * d0v, V); });
  const Vec2 DHpVp = corner([&](int64_t d00, int64_t dh0, int64_t d0v, int64_t dhv) {
    return rdiv((V - Vp) * ((H - Hp) * d00 + Hp * dh0) + Vp * ((H - Hp) * d0v + Hp * dhv), H * V);
  });
  const Plane luma{a.pSrc[0], a.srcStep[0], a.srcWidth, a.srcHeight, a.fill[0]};
  for (int64_t i = 0; i < V; ++i) {
    // Weights of the top and bottom corners at the centre of row i. They add up to 2 * Vp = 2^(n +
    // 1), which is the shift used for L and R.
    const int64_t t = 2 * Vp - 2 * i - 1, b = 2 * i + 1;
    const Vec2 L{shr(t * D00.x + b * D0Vp.x, n + 1), shr(t * D00.y + b * D0Vp.y, n + 1)};
    const Vec2 R{shr(t * DHp0.x + b * DHpVp.x, n + 1), shr(t * DHp0.y + b * DHpVp.y, n + 1)};
    // The single (R - L) term places pixel 0 at its centre, half a pixel in; each further pixel
    // adds twice that plus one whole sample of 64 * Hp.
    resampleRow(luma, rowAt(a.pDst[0], a.dstStep[0], i), a.dstWidth, 2 * Hp * L.x + (R.x - L.x),
                64 * Hp * i + 2 * Hp * L.y + (R.y - L.y), 64 * Hp + 2 * (R.x - L.x), 2 * (R.y - L.y), S, s, a.roundUp);
    // Chroma has half the rows, so it is finished during the first half of the luma loop.
    if (i < V / 2) {
      // A chroma row centre lies at luma height 2 * i + 1, so the weights add up to Vp and the
      // shift is n. The displacement is halved for chroma by using Hp * Lc where luma uses 2 * Hp
      // * L.
      const int64_t tc = Vp - 2 * i - 1;
      const Vec2 Lc{shr(tc * D00.x + b * D0Vp.x, n), shr(tc * D00.y + b * D0Vp.y, n)};
      const Vec2 Rc{shr(tc * DHp0.x + b * DHpVp.x, n), shr(tc * DHp0.y + b * DHpVp.y, n)};
      for (int k = 1; k < 3; ++k) {
        const Plane chroma{a.pSrc[k], a.srcStep[k], a.srcWidth / 2, a.srcHeight / 2, a.fill[k]};
        resampleRow(chroma, rowAt(a.pDst[k], a.dstStep[k], i), a.dstWidth / 2, Hp * Lc.x + (Rc.x - Lc.x),
                    64 * Hp * i + Hp * Lc.y + (Rc.y - Lc.y), 64 * Hp + 2 * (Rc.x - Lc.x), 2 * (Rc.y - Lc.y), S, s,
                    a.roundUp);
      }
    }
  }
}

}  // namespace

void ownzoriResample_8u_P3R(const ResampleArgs& a) { resample<&vectorRow>(a); }
void ref::ownzoriResample_8u_P3R(const ResampleArgs& a) { resample<&plainRow>(a); }

}  // namespace zorvc::h263

using namespace zorvc;
using namespace zorvc::h263;

namespace {
// Even sizes make the halved chroma planes exact, and the minimum of 4 keeps the shift counts in
// resample positive.
inline bool badDoublingSize(int32_t v) { return v < 4 || (v & 1); }
// Rounding and fill values outside their ranges have no defined result; they
// are brought into range so that no sum can overflow.
inline int32_t roundBit(int32_t roundUp) { return roundUp != 0; }
inline int32_t fillSample(int32_t fill) { return fill < 0 ? -1 : std::min(fill, 255); }
}  // namespace

ZorStatus zoriResample_H263_8u_P3R(const uint8_t* pSrcY, int32_t srcStepY, int32_t srcWidth, int32_t srcHeight,
                                   const uint8_t* pSrcCb, int32_t srcStepCb, const uint8_t* pSrcCr, int32_t srcStepCr,
                                   uint8_t* pDstY, int32_t dstStepY, int32_t dstWidth, int32_t dstHeight,
                                   uint8_t* pDstCb, int32_t dstStepCb, uint8_t* pDstCr, int32_t dstStepCr,
                                   const WarpParams_H263* pWarpParams, int32_t accuracy, int32_t roundUp,
                                   int32_t fillMode, const int32_t* pFillColour) {
  ZORVC_TRY(checkNotNull(pSrcY, pSrcCb, pSrcCr, pDstY, pDstCb, pDstCr, pWarpParams));
  for (int32_t v : {srcWidth, srcHeight, dstWidth, dstHeight})
    if (badDoublingSize(v)) return StatusBadSize;
  // The colour pointer is read in mode 0 only, so it may be null in the others.
  if (fillMode == 0 && pFillColour == nullptr) return StatusNullPointer;
  ResampleArgs a{{pSrcY, pSrcCb, pSrcCr}, {srcStepY, srcStepCb, srcStepCr}, srcWidth, srcHeight,
                 {pDstY, pDstCb, pDstCr}, {dstStepY, dstStepCb, dstStepCr}, dstWidth, dstHeight,
                 *pWarpParams, accuracy, roundBit(roundUp), {-1, -1, -1}};
  if (fillMode == 0)
    for (int k = 0; k < 3; ++k) a.fill[k] = fillSample(pFillColour[k]);
  // Modes 1 and 2 use fixed colours. Any mode other than 0, 1 and 2 keeps the initial -1 and so
  // repeats the edge samples.
  if (fillMode == 1) a.fill[0] = 16, a.fill[1] = a.fill[2] = 128;
  if (fillMode == 2) a.fill[0] = a.fill[1] = a.fill[2] = 128;
  // The luma value decides the rule for all three planes.
  if (a.fill[0] < 0) a.fill[1] = a.fill[2] = -1;
  ownzoriResample_8u_P3R(a);
  return StatusOk;
}

ZorStatus zoriUpsampleFour_H263_8u_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t width, int32_t height,
                                       uint8_t* pDst, int32_t dstStep, int32_t roundUp, int32_t fillValue) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  if (badDoublingSize(width) || badDoublingSize(height)) return StatusBadSize;
  // Bias 7 or 8 out of 16: roundUp decides only whether exact halves go up.
  ownzoriUpsampleFour_8u({pSrc, srcStep, width, height, pDst, dstStep, 7 + roundBit(roundUp), fillSample(fillValue)});
  return StatusOk;
}

ZorStatus zoriSpatialInterpolation_H263_8u_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t width, int32_t height,
                                               uint8_t* pDst, int32_t dstStep, int32_t type) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  if (badDoublingSize(width) || badDoublingSize(height)) return StatusBadSize;
  // Type 3 doubles both directions and type 2 the height; every other value doubles the width.
  // Bias is half the divisor, so halves round up, and the outside rule is always the nearest edge
  // sample.
  if (type == 3) ownzoriUpsampleFour_8u({pSrc, srcStep, width, height, pDst, dstStep, 8, -1});
  else if (type == 2) ownzoriDoubleHeight_8u({pSrc, srcStep, width, height, pDst, dstStep, 2, -1});
  else ownzoriDoubleWidth_8u({pSrc, srcStep, width, height, pDst, dstStep, 2, -1});
  return StatusOk;
}

ZorStatus zoriDownsampleFour_H263_8u_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t srcWidth, int32_t srcHeight,
                                         uint8_t* pDst, int32_t dstStep, int32_t roundUp) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  if (srcWidth < 1 || srcHeight < 1) return StatusBadSize;
  // For an odd source size the last column or row is ignored. A width or height of 1 gives an
  // empty output and still returns StatusOk.
  ownzoriDownsampleFour_8u(pSrc, srcStep, srcWidth / 2, srcHeight / 2, pDst, dstStep, 1 + roundBit(roundUp));
  return StatusOk;
}
