// Quarter-sample interpolation: bicubic and bilinear kernels and dispatch.
#include "vc1/interp.h"

#include <type_traits>
#include <utility>

#include "core/arith.h"
#include "core/checks.h"
#include "h264/inter/chroma_interp.h"
#include "vc1/vc1_util.h"

namespace zorvc::vc1 {

namespace {

// Taps at offsets -1, 0, +1, +2 and the one-pass shift, by fraction 1..3.
constexpr int16_t kTaps[4][4] = {{0, 0, 0, 0}, {-4, 53, 18, -3}, {-1, 9, 9, -1}, {-3, 18, 53, -4}};
// Each shift matches the sum of its taps, so flat areas keep their value: -4 + 53 + 18 - 3 is 64
// and takes shift 6, -1 + 9 + 9 - 1 is 16 and takes shift 4. Fraction 0 has no shift and must not
// reach the rounding formulas, where 1 << (s - 1) would be a negative shift count.
constexpr int kShift[4] = {0, 6, 4, 6};
// First-pass shift of the two-pass kernels by (dx, dy).
constexpr int kFirstShift[4][4] = {{0, 0, 0, 0}, {0, 5, 3, 5}, {0, 3, 1, 3}, {0, 5, 3, 5}};


// Four-tap sum of 8 lanes taken at p - d, p, p + d, p + 2d (16-bit, exact):
// the samples paired as bytes, two pmaddubsw against the signed byte taps;
// no pair sum reaches the saturation (57 * 255 at most).
inline __m128i tapPair(int16_t a, int16_t b) { return _mm_set1_epi16(int16_t((uint8_t(b) << 8) | uint8_t(a))); }
inline __m128i bytes8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline __m128i taps8(const uint8_t* p, ptrdiff_t d, const int16_t* t) {
  const __m128i x01 = _mm_unpacklo_epi8(bytes8(p - d), bytes8(p));
  const __m128i x23 = _mm_unpacklo_epi8(bytes8(p + d), bytes8(p + 2 * d));
  return _mm_add_epi16(_mm_maddubs_epi16(x01, tapPair(t[0], t[1])), _mm_maddubs_epi16(x23, tapPair(t[2], t[3])));
}

inline void store8(uint8_t* p, __m128i v16) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v16, v16)); }

// Puts a in the low and b in the high half of each 32-bit lane, the order _mm_madd_epi16 needs
// against lanes unpacked as (v0, v1). Going through uint16_t keeps the sign bits of a negative a
// out of b's half: (-4, 53) becomes 0x0035FFFC.
inline __m128i pairs(int16_t a, int16_t b) { return _mm_set1_epi32(int32_t(uint16_t(a)) | (int32_t(b) << 16)); }

// Output rows 0..H-1 (H even) in pairs from byte pairs of input rows: row y
// reads the pairs (y - 1, y) and (y + 1, y + 2), so the second pair of row y
// is the first of row y + 2 and every input row is loaded once.
template <int H, class Row, class Interleave, class Out>
__attribute__((always_inline)) inline void rowPairWalk(Row row, Interleave interleave, Out out) {
  // Row 0 belongs to both starting pairs, (-1, 0) for output row 0 and (0, 1) for output row 1, so
  // it is held in a variable. The last step, y = H - 2, loads row H + 1, so the walk reads rows
  // -1..H+1.
  const auto r1 = row(0);
  auto r2 = row(1);
  auto even = interleave(row(-1), r1), odd = interleave(r1, r2);
  for (int y = 0; y < H; y += 2) {
    const auto r3 = row(y + 2), r4 = row(y + 3);
    const auto nextEven = interleave(r2, r3), nextOdd = interleave(r3, r4);
    out(even, nextEven, y);
    out(odd, nextOdd, y + 1);
    even = nextEven;
    odd = nextOdd;
    // Row y + 3 is the upper half of the next step's first pair, (y + 3, y + 4). The walk carries
    // only this row and the two finished pairs.
    r2 = r4;
  }
}

}  // namespace

// The kind is a template argument, so one body is compiled per instance and dx and dy are not
// tested again here. Hor needs dx in 1..3, Ver needs dy in 1..3 and TwoD needs both, which the
// slot chosen in bicubicBlock ensures. The vertical kinds also rely on H being even.
template <int W, int H, Bicubic K>
ZorStatus BicubicKernelT<W, H, K>::run(const QPInterpolationArgs_VC1* a) {
  const uint8_t* src = a->pSrc;
  const ptrdiff_t ss = a->srcStep;
  const int32_t rc = a->roundControl;
  if constexpr (K == Bicubic::Copy) {
    if constexpr (W == 16 && H == 16) {
      ownzoriCopyHalfSample16x16_8u_C1R[kHalfSampleCopy](src, a->srcStep, a->pDst, a->dstStep);
    } else {
      ownzoriCopyHalfSample8x8_8u_C1R[kHalfSampleCopy](src, a->srcStep, a->pDst, a->dstStep);
      // The 16x8 copy is made of two 8x8 copies side by side, the second 8 columns to the right.
      if constexpr (W == 16) ownzoriCopyHalfSample8x8_8u_C1R[kHalfSampleCopy](src + 8, a->srcStep, a->pDst + 8, a->dstStep);
    }
  } else if constexpr (K == Bicubic::Hor || K == Bicubic::Ver) {
    const int f = K == Bicubic::Hor ? a->dx : a->dy;
    // The two directions round in opposite senses: horizontal adds 2^(s-1) - rc, vertical adds
    // 2^(s-1) - 1 + rc. With s = 6 that is 32 and 31 for rc = 0, but 31 and 32 for rc = 1, so the
    // two terms cannot be merged.
    const int s = kShift[f];
    // roundControl enters unmasked: any value, so the sums wrap.
    const __m128i round =
        _mm_set1_epi16(wrap16(K == Bicubic::Hor ? subw32(1 << (s - 1), rc) : addw32((1 << (s - 1)) - 1, rc)));
    const __m128i count = _mm_cvtsi32_si128(s);
    const __m128i t01 = tapPair(kTaps[f][0], kTaps[f][1]), t23 = tapPair(kTaps[f][2], kTaps[f][3]);
    // W samples at once: byte pairs (p - d, p) and (p + d, p + 2d) from
    // whole-row loads, interleaved low and high.
    struct Pairs {
      __m128i lo, hi;
    };
    auto interleave = [](__m128i x, __m128i y) __attribute__((always_inline)) {
      // For W = 8 the low interleave already holds the whole row, so hi is just a filler that out
      // never reads.
      return Pairs{_mm_unpacklo_epi8(x, y), W == 16 ? _mm_unpackhi_epi8(x, y) : x};
    };
    auto out = [&](const Pairs& p01, const Pairs& p23, uint8_t* to) __attribute__((always_inline)) {
      auto one = [&](__m128i x01, __m128i x23) {
        // Taps add up to at most 71 in positive weight and 7 in negative, so for byte samples the
        // sum stays within -1785..18105 and is exact in a signed 16-bit lane.
        const __m128i sum = _mm_add_epi16(_mm_maddubs_epi16(x01, t01), _mm_maddubs_epi16(x23, t23));
        return _mm_sra_epi16(_mm_add_epi16(sum, round), count);
      };
      const __m128i lo = one(p01.lo, p23.lo);
      // The unsigned pack is the clamp to 0..255. For W = 8 the low half is packed with itself,
      // which leaves the eight results in the low bytes.
      storeBytes<W>(to, _mm_packus_epi16(lo, W == 16 ? one(p01.hi, p23.hi) : lo));
    };
    uint8_t* dst = a->pDst;
    const ptrdiff_t ds = a->dstStep;
    if constexpr (K == Bicubic::Hor) {
      for (int y = 0; y < H; ++y) {
        const uint8_t* p = src + y * ss;
        // The horizontal filter takes four loads of the same row at offsets -1, 0, +1 and +2, so a
        // row reads columns -1..W+1. Nothing carries over between rows, unlike in the vertical
        // walk.
        out(interleave(loadBytes<W>(p - 1), loadBytes<W>(p)), interleave(loadBytes<W>(p + 1), loadBytes<W>(p + 2)),
            dst + y * ds);
      }
    } else {
      rowPairWalk<H>([&](int y) __attribute__((always_inline)) { return loadBytes<W>(src + y * ss); }, interleave,
                     [&](const Pairs& p, const Pairs& q, int y) __attribute__((always_inline)) { out(p, q, dst + y * ds); });
    }
  } else {
    // The first pass drops only part of the scale and the second the other 7 bits; together they
    // equal the two one-pass shifts. Two quarter positions give 5 + 7 = 6 + 6, quarter with half
    // gives 3 + 7 = 6 + 4, two halves give 1 + 7 = 4 + 4.
    const int s1 = kFirstShift[a->dx][a->dy];
    const __m128i round1 = _mm_set1_epi16(wrap16(addw32((1 << (s1 - 1)) - 1, rc)));
    const __m128i count1 = _mm_cvtsi32_si128(s1);
    const int16_t* th = kTaps[a->dx];
    // Each 8-output step of both passes: the vertical results V at columns
    // -1..6 (va), 0..7, 1..8 and 2..9 (vb) to the four-tap combination.
    // The vertical pass on byte pairs of whole rows read from columns -1
    // and 2, each pair formed once.
    const __m128i v01 = tapPair(kTaps[a->dy][0], kTaps[a->dy][1]), v23 = tapPair(kTaps[a->dy][2], kTaps[a->dy][3]);
    // Output columns 0..W-1 need vertical results at columns -1..W+1, more than one load of W
    // bytes covers. The two loads overlap and together span exactly that range.
    struct Rows {
      __m128i a, b;  // the row from columns -1 and from columns 2
    };
    struct Pairs {
      __m128i aLo, aHi, bLo, bHi;
    };
    auto row = [&](int y) __attribute__((always_inline)) { return Rows{loadBytes<W>(src + y * ss - 1), loadBytes<W>(src + y * ss + 2)}; };
    auto interleave = [](const Rows& x, const Rows& y) __attribute__((always_inline)) {
      return Pairs{_mm_unpacklo_epi8(x.a, y.a), W == 16 ? _mm_unpackhi_epi8(x.a, y.a) : x.a,
                   _mm_unpacklo_epi8(x.b, y.b), W == 16 ? _mm_unpackhi_epi8(x.b, y.b) : x.b};
    };
    // The second pass comes in as a callable, so the 16-bit and 32-bit variants share one vertical
    // pass and one row walk. It must return eight signed 16-bit lanes, which out then clamps to
    // bytes.
    auto steps = [&](auto second) __attribute__((always_inline)) {
      auto vertical = [&](__m128i x01, __m128i x23) {
        const __m128i sum = _mm_add_epi16(_mm_maddubs_epi16(x01, v01), _mm_maddubs_epi16(x23, v23));
        // The intermediate stays signed and unclamped. Negative results and results above 255
        // still count in the horizontal pass, so clamping here would change the output.
        return _mm_sra_epi16(_mm_add_epi16(sum, round1), count1);
      };
      auto out = [&](const Pairs& p, const Pairs& q, uint8_t* to) __attribute__((always_inline)) {
        auto eight = [&](__m128i va, __m128i vb) {
          // Lanes 5..7 of vb are columns 7, 8 and 9. Moved to the front, they continue va, which
          // ends at column 6, so the two alignr calls give columns 0..7 and 1..8 without filtering
          // them again.
          const __m128i tail = _mm_srli_si128(vb, 10);
          return second(va, _mm_alignr_epi8(tail, va, 2), _mm_alignr_epi8(tail, va, 4), vb);
        };
        const __m128i lo = eight(vertical(p.aLo, q.aLo), vertical(p.bLo, q.bLo));
        storeBytes<W>(to, _mm_packus_epi16(lo, W == 16 ? eight(vertical(p.aHi, q.aHi), vertical(p.bHi, q.bHi)) : lo));
      };
      uint8_t* dst = a->pDst;
      const ptrdiff_t ds = a->dstStep;
      rowPairWalk<H>(row, interleave,
                     [&](const Pairs& p, const Pairs& q, int y) __attribute__((always_inline)) { out(p, q, dst + y * ds); });
    };
    // The unsigned cast also sends negative rounding controls to the 32-bit branch. The 16-bit
    // range worked out below holds only for rc 0 and 1.
    if (uint32_t(rc) <= 1) {
      // Second pass in 16-bit lanes: at every fraction pair its sum plus
      // 64 - rc lies in -9117..41884; biased by 72 * 128 it is 99..51100, so
      // the wrapping lanes end with its exact value, and >> 7 less 72
      // (saturating at 0) is the shifted sum clamped below.
      const __m128i h0 = _mm_set1_epi16(th[0]), h1 = _mm_set1_epi16(th[1]), h2 = _mm_set1_epi16(th[2]),
                    h3 = _mm_set1_epi16(th[3]);
      // For rc = 0 the constant is 9280. A sum of 12800 gives 22080 >> 7 = 172, less 72 is 100,
      // the same as (12800 + 64) >> 7. A sum of -1000 gives 8280 >> 7 = 64, and the saturating
      // subtraction turns that into 0.
      const __m128i k2 = _mm_set1_epi16(int16_t(64 - rc + 72 * 128)), bias = _mm_set1_epi16(72);
      steps([&](__m128i v0, __m128i v1, __m128i v2, __m128i v3) {
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(v0, h0), _mm_mullo_epi16(v1, h1)),
                                          _mm_add_epi16(_mm_mullo_epi16(v2, h2), _mm_mullo_epi16(v3, h3)));
        // The shift has to be logical: biased sums go up to 51100, which an arithmetic shift would
        // take for negative numbers.
        return _mm_subs_epu16(_mm_srli_epi16(_mm_add_epi16(sum, k2), 7), bias);
      });
    } else {
      // Any other rounding control: 32-bit sums.
      const __m128i t01 = pairs(th[0], th[1]), t23 = pairs(th[2], th[3]);
      // The rounding term is computed with wrapping arithmetic because rc may be any 32-bit value
      // here.
      const __m128i round2 = _mm_set1_epi32(subw32(64, rc));
      steps([&](__m128i v0, __m128i v1, __m128i v2, __m128i v3) {
        auto half = [&](auto unpack) {
          return _mm_srai_epi32(
              _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(unpack(v0, v1), t01), _mm_madd_epi16(unpack(v2, v3), t23)),
                            round2),
              7);
        };
        // The low and high unpacks return lanes 0..3 and 4..7, so packing them in this order
        // restores the column order. This pack saturates to signed 16 bits and out then to bytes,
        // which gives the same result as one clamp to 0..255.
        return _mm_packs_epi32(half([](__m128i p, __m128i q) { return _mm_unpacklo_epi16(p, q); }),
                               half([](__m128i p, __m128i q) { return _mm_unpackhi_epi16(p, q); }));
      });
    }
  }
  return StatusOk;
}

namespace {
// With fewer than 16 bytes hi is left untouched, so callers must initialise it themselves before
// using it in arithmetic.
template <int Bytes>
inline void widenBytes(const uint8_t* p, __m128i& lo, __m128i& hi) {
  const __m128i v = loadBytes<Bytes>(p);
  lo = _mm_cvtepu8_epi16(v);
  if constexpr (Bytes == 16) hi = _mm_unpackhi_epi8(v, _mm_setzero_si128());
}
template <int Bytes>
inline void storeWords(uint8_t* p, __m128i lo, __m128i hi) {
  storeBytes<Bytes>(p, _mm_packus_epi16(lo, Bytes == 16 ? hi : lo));
}
}  // namespace

// The four weights always sum to 16: FX = 1, FY = 2 gives 6, 2, 6 and 2. With r of 0 or 1 the
// largest sum is 16 * 255 + 8 = 4088, which fits a 16-bit lane and shifts down to 255, so the pack
// never has to clamp.
template <int Bytes, int H, int FX, int FY, int Nb>
void BilinearQuarter<Bytes, H, FX, FY, Nb>::run(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                int32_t dstStep, int32_t r) {
  constexpr int wa = (4 - FX) * (4 - FY), wb = FX * (4 - FY), wc = (4 - FX) * FY, wd = FX * FY;
  const __m128i round = _mm_set1_epi16(int16_t(8 - r));
  // The upper halves run through the same sums even when Bytes is below 16, where widenBytes does
  // not set them. The zero start keeps those unused lanes defined.
  __m128i alo{}, ahi{}, blo{}, bhi{}, clo{}, chi{}, dlo{}, dhi{};
  auto acc = [](__m128i s, __m128i v, int w) { return _mm_add_epi16(s, _mm_mullo_epi16(v, _mm_set1_epi16(int16_t(w)))); };
  for (int y = 0; y < H; ++y) {
    const uint8_t* p = pSrc + ptrdiff_t(y) * srcStep;
    widenBytes<Bytes>(p, alo, ahi);
    // A neighbour with weight zero is not even loaded, so a position on a full column or row does
    // not touch the column to the right or the row below.
    if constexpr (FX != 0) widenBytes<Bytes>(p + Nb, blo, bhi);
    if constexpr (FY != 0) widenBytes<Bytes>(p + srcStep, clo, chi);
    if constexpr (FX != 0 && FY != 0) widenBytes<Bytes>(p + srcStep + Nb, dlo, dhi);
    __m128i lo = acc(round, alo, wa), hi = acc(round, ahi, wa);
    if constexpr (wb) lo = acc(lo, blo, wb), hi = acc(hi, bhi, wb);
    if constexpr (wc) lo = acc(lo, clo, wc), hi = acc(hi, chi, wc);
    if constexpr (wd) lo = acc(lo, dlo, wd), hi = acc(hi, dhi, wd);
    storeWords<Bytes>(pDst + ptrdiff_t(y) * dstStep, _mm_srai_epi16(lo, 4), _mm_srai_epi16(hi, 4));
  }
}

// With equal weights the common factor drops out, leaving plain averages: two points use (a + b +
// 1 - R) >> 1, four use (a + b + c + d + 2 - R) >> 2. For samples 10 and 11, R = 0 gives 11 and R
// = 1 gives 10, as the sixteenths formula with 8 - r does.
template <int Bytes, int H, Even E, int R, int Nb>
void BilinearEven<Bytes, H, E, R, Nb>::run(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep) {
  constexpr bool needB = E == Even::Hor || E == Even::Quad, needC = E == Even::Ver || E == Even::Quad;
  constexpr int shift = E == Even::Copy ? 0 : E == Even::Quad ? 2 : 1;
  const __m128i round = _mm_set1_epi16(int16_t(E == Even::Copy ? 0 : E == Even::Quad ? 2 - R : 1 - R));
  __m128i lo{}, hi{}, blo{}, bhi{}, clo{}, chi{}, dlo{}, dhi{};
  for (int y = 0; y < H; ++y) {
    const uint8_t* p = pSrc + ptrdiff_t(y) * srcStep;
    widenBytes<Bytes>(p, lo, hi);
    // The rounding term goes in first, so the optional neighbours can be added in any combination
    // and the shift stays last.
    lo = _mm_add_epi16(lo, round), hi = _mm_add_epi16(hi, round);
    if constexpr (needB) widenBytes<Bytes>(p + Nb, blo, bhi), lo = _mm_add_epi16(lo, blo), hi = _mm_add_epi16(hi, bhi);
    if constexpr (needC)
      widenBytes<Bytes>(p + srcStep, clo, chi), lo = _mm_add_epi16(lo, clo), hi = _mm_add_epi16(hi, chi);
    if constexpr (needB && needC)
      widenBytes<Bytes>(p + srcStep + Nb, dlo, dhi), lo = _mm_add_epi16(lo, dlo), hi = _mm_add_epi16(hi, dhi);
    storeWords<Bytes>(pDst + ptrdiff_t(y) * dstStep, _mm_srli_epi16(lo, shift), _mm_srli_epi16(hi, shift));
  }
}

namespace ref {

// Works out each sample on its own in 32-bit integers with the same taps, shifts and rounding
// terms as the vector kernels. The source must be readable around the block wherever the taps
// reach, up to one row or column before it and two after.
void bicubic(const QPInterpolationArgs_VC1& a, int w, int h) {
  auto P = [&](int r, int c) { return int32_t(a.pSrc[ptrdiff_t(r) * a.srcStep + c]); };
  const int32_t rc = a.roundControl;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      int32_t out;
      // Zero fractions are sorted out first because kShift and kFirstShift are 0 for them, and the
      // rounding terms need a shift of at least 1.
      if (a.dx == 0 && a.dy == 0) {
        out = P(r, c);
      } else if (a.dy == 0) {
        const int16_t* t = kTaps[a.dx];
        const int s = kShift[a.dx];
        out = (t[0] * P(r, c - 1) + t[1] * P(r, c) + t[2] * P(r, c + 1) + t[3] * P(r, c + 2) + (1 << (s - 1)) - rc) >> s;
      } else if (a.dx == 0) {
        const int16_t* t = kTaps[a.dy];
        const int s = kShift[a.dy];
        out = (t[0] * P(r - 1, c) + t[1] * P(r, c) + t[2] * P(r + 1, c) + t[3] * P(r + 2, c) + (1 << (s - 1)) - 1 + rc) >>
              s;
      } else {
        const int16_t* tv = kTaps[a.dy];
        const int16_t* th = kTaps[a.dx];
        const int s1 = kFirstShift[a.dx][a.dy];
        int32_t v[4];
        // The four vertical results at columns c - 1..c + 2 are the input of the horizontal taps.
        // They are recomputed for every sample and left unclamped.
        for (int k = 0; k < 4; ++k) {
          const int cc = c - 1 + k;
          v[k] = (tv[0] * P(r - 1, cc) + tv[1] * P(r, cc) + tv[2] * P(r + 1, cc) + tv[3] * P(r + 2, cc) +
                  (1 << (s1 - 1)) - 1 + rc) >>
                 s1;
        }
        // A flat area of 100 at dx = dy = 1 shows the scale: each v is (6400 + 15) >> 5 = 200, and
        // (64 * 200 + 64) >> 7 is 100 again.
        out = (th[0] * v[0] + th[1] * v[1] + th[2] * v[2] + th[3] * v[3] + 64 - rc) >> 7;
      }
      a.pDst[ptrdiff_t(r) * a.dstStep + c] = clipU8(out);
    }
}

// Walks over bytes, not samples: with nb = 2 the neighbour is two bytes on, so U mixes only with U
// and V with V.
void bilinear(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int w, int h, int fx, int fy,
              int r, int nb) {
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w * nb; ++j) {
      auto P = [&](int di, int dj) {
        // Only the samples the weights use are read.
        return int32_t(pSrc[ptrdiff_t(i + di) * srcStep + j + dj * nb]);
      };
      // Samples 10 and 20 at fx = 1, fy = 0, r = 0 give 12 * 10 + 4 * 20 + 8 = 208, and 208 >> 4
      // is 13. For r of 0 or 1 the result cannot exceed 255, so the byte cast loses nothing.
      int32_t s = (4 - fx) * (4 - fy) * P(0, 0) + 8 - r;
      if (fx) s += fx * (4 - fy) * P(0, 1);
      if (fy) s += (4 - fx) * fy * P(1, 0);
      if (fx && fy) s += fx * fy * P(1, 1);
      pDst[ptrdiff_t(i) * dstStep + j] = uint8_t(s >> 4);
    }
}

}  // namespace ref

namespace {

// The order must match the slot formula of bicubicBlock: dx = 0 with dy = 2 gives slot 1, the
// vertical kernel, and dx = dy = 0 gives slot 3, the copy.
template <int W, int H>
constexpr BicubicKernel kBicubicSet[4] = {&BicubicKernelT<W, H, Bicubic::TwoD>::run,
                                          &BicubicKernelT<W, H, Bicubic::Ver>::run,
                                          &BicubicKernelT<W, H, Bicubic::Hor>::run,
                                          &BicubicKernelT<W, H, Bicubic::Copy>::run};
// Slot 4 x class + 2 x (dy = 0) + (dx = 0).
constexpr BicubicKernel BicubicKernelTable_VC1[12] = {
    kBicubicSet<8, 8>[0],   kBicubicSet<8, 8>[1],   kBicubicSet<8, 8>[2],   kBicubicSet<8, 8>[3],
    kBicubicSet<16, 8>[0],  kBicubicSet<16, 8>[1],  kBicubicSet<16, 8>[2],  kBicubicSet<16, 8>[3],
    kBicubicSet<16, 16>[0], kBicubicSet<16, 16>[1], kBicubicSet<16, 16>[2], kBicubicSet<16, 16>[3]};

// S is 4 * fx + fy, so S = 6 stands for fx = 1, fy = 2. Slots 0, 2, 8 and 10, where both fractions
// are even, stay null because runBilinear sends those positions to the even table.
template <int Bytes, int H, int Nb, int S>
constexpr BilinearQuarterKernel quarterSlot() {
  constexpr int fx = S >> 2, fy = S & 3;
  if constexpr ((fx & 1) || (fy & 1))
    return &BilinearQuarter<Bytes, H, fx, fy, Nb>::run;
  else
    return nullptr;
}
template <int Bytes, int H, int Nb, size_t... S>
constexpr BilinearTables quarterTable(std::index_sequence<S...>, const BilinearEvenKernel (&even)[8]) {
  // A built-in array cannot be initialised from another array, so the eight even kernels are
  // copied one by one.
  return {{quarterSlot<Bytes, H, Nb, int(S)>()...},
          {even[0], even[1], even[2], even[3], even[4], even[5], even[6], even[7]}};
}
template <int Bytes, int H, int Nb>
constexpr BilinearTables tables(const BilinearEvenKernel (&even)[8]) {
  return quarterTable<Bytes, H, Nb>(std::make_index_sequence<16>(), even);
}

// Even slots: copy, copy, vertical r0, r1, horizontal r0, r1, four-point r0, r1.
template <int Bytes, int H, int Nb>
constexpr BilinearEvenKernel kOwnEven[8] = {
    &BilinearEven<Bytes, H, Even::Copy, 0, Nb>::run, &BilinearEven<Bytes, H, Even::Copy, 0, Nb>::run,
    &BilinearEven<Bytes, H, Even::Ver, 0, Nb>::run,  &BilinearEven<Bytes, H, Even::Ver, 1, Nb>::run,
    &BilinearEven<Bytes, H, Even::Hor, 0, Nb>::run,  &BilinearEven<Bytes, H, Even::Hor, 1, Nb>::run,
    &BilinearEven<Bytes, H, Even::Quad, 0, Nb>::run, &BilinearEven<Bytes, H, Even::Quad, 1, Nb>::run};
// A plain half-sample family in the even order.
constexpr BilinearEvenKernel kPlain[3][8] = {
#define ZORVC_EVEN_FROM(T)                                                                                   \
  {T[kHalfSampleCopy], T[kHalfSampleCopy], T[kHalfSampleVertical0], T[kHalfSampleVertical1],                 \
   T[kHalfSampleHorizontal0], T[kHalfSampleHorizontal1], T[kHalfSampleFourPoint0], T[kHalfSampleFourPoint1]}
    ZORVC_EVEN_FROM(ownzoriCopyHalfSample8x4_8u_C1R), ZORVC_EVEN_FROM(ownzoriCopyHalfSample8x8_8u_C1R),
    ZORVC_EVEN_FROM(ownzoriCopyHalfSample16x16_8u_C1R)};
#undef ZORVC_EVEN_FROM
// Interleaved 4x4 and 8x8 pairs: copy and vertical from the plain families
// of the same byte size, horizontal and four-point of their own.
constexpr BilinearEvenKernel kPairEven4x4[8] = {
    ownzoriCopyHalfSample8x4_8u_C1R[kHalfSampleCopy],      ownzoriCopyHalfSample8x4_8u_C1R[kHalfSampleCopy],
    ownzoriCopyHalfSample8x4_8u_C1R[kHalfSampleVertical0], ownzoriCopyHalfSample8x4_8u_C1R[kHalfSampleVertical1],
    kOwnEven<8, 4, 2>[4], kOwnEven<8, 4, 2>[5], kOwnEven<8, 4, 2>[6], kOwnEven<8, 4, 2>[7]};
// Copy and vertical averaging never combine different columns, so eight U/V pairs can be handled
// as 16 plain bytes. Horizontal and four-point averaging need the neighbour two bytes on, hence
// the kernels built with Nb = 2.
constexpr BilinearEvenKernel kPairEven8x8[8] = {
    ownzoriCopyHalfSample16x8_8u_C1R[kHalfSampleCopy],      ownzoriCopyHalfSample16x8_8u_C1R[kHalfSampleCopy],
    ownzoriCopyHalfSample16x8_8u_C1R[kHalfSampleVertical0], ownzoriCopyHalfSample16x8_8u_C1R[kHalfSampleVertical1],
    kOwnEven<16, 8, 2>[4], kOwnEven<16, 8, 2>[5], kOwnEven<16, 8, 2>[6], kOwnEven<16, 8, 2>[7]};

// One channel: 4x4, 8x4, 8x8, 16x16.
constexpr BilinearTables kC1[4] = {tables<4, 4, 1>(kOwnEven<4, 4, 1>), tables<8, 4, 1>(kPlain[0]),
                                   tables<8, 8, 1>(kPlain[1]), tables<16, 16, 1>(kPlain[2])};
// Interleaved: 4x4, 8x4, 8x8 pairs.
constexpr BilinearTables kC2[3] = {tables<8, 4, 2>(kPairEven4x4), tables<16, 4, 2>(kOwnEven<16, 4, 2>),
                                   tables<16, 8, 2>(kPairEven8x8)};

// Expects fx and fy in 0..3 and r in 0..1, already masked. With both fractions 0 or 2, fy + 2 * fx
// + r gives 0 for copy, 2 for vertical, 4 for horizontal and 6 for four-point, plus r. Copy fills
// two slots because r is added there as well.
void runBilinear(const BilinearTables& t, const uint8_t* src, int32_t ss, uint8_t* dst, int32_t ds, int fx, int fy,
                 int r) {
  if ((fx & 1) || (fy & 1))
    t.quarter[4 * fx + fy](src, ss, dst, ds, r);
  else
    t.even[fy + 2 * fx + r](src, ss, dst, ds);
}

// One channel at any quarter position through the shared bilinear rows:
// weights (4 - f, f) per axis, the two-axis ones their products (sum 16,
// shift 4), one axis sum 4 and shift 2. The rounding term 8 - r (2 - r on one
// axis) is a constant of each body.
template <int kBytes>
[[gnu::always_inline]] inline void bilinearRows(const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int fx, int fy,
                                                int r, int32_t h) {
  using chroma8::filterRows;
  // The rounding bit arrives as a type, so R is a compile-time constant in each of the two
  // instances.
  auto body = [&](auto rc) __attribute__((always_inline)) {
    constexpr int R = decltype(rc)::value;
    // Two weights share one integer, 4 - fx in the low byte and fx in the next. Multiplying by a
    // row weight scales both at once: fx = 1, fy = 2 gives 259 * 2 = 518, that is 6 and 2.
    // Products stay small, so nothing carries between the bytes.
    const int32_t across = (4 - fx) | (fx << 8);
    if (fx != 0 && fy != 0)
      filterRows<kBytes, 1, true, true, 4>(s, ss, d, ds, h, (4 - fy) * across, fy * across, 8 - R);
    else if (fx != 0)
      filterRows<kBytes, 1, true, false, 2>(s, ss, d, ds, h, across, 0, 2 - R);
    else if (fy != 0)
      filterRows<kBytes, 1, false, true, 2>(s, ss, d, ds, h, (4 - fy) | (fy << 8), 0, 2 - R);
    else
      filterRows<kBytes, 1, false, false, 0>(s, ss, d, ds, h, 0, 0, 0);
  };
  if (r)
    body(std::integral_constant<int, 1>());
  else
    body(std::integral_constant<int, 0>());
}

}  // namespace

ZorStatus bicubicBlock(const QPInterpolationArgs_VC1& a) {
  // The class counts the dimensions that reach 16: 8x8 is 0, 16x8 and 8x16 are 1, 16x16 is 2. The
  // sum alone cannot tell 16x8 from 8x16, which is why the kernel size is compared with width and
  // height below.
  const int32_t cls = (a.width >> 4) + (a.height >> 4);
  if (cls < 0 || cls > 2) return StatusBadSize;
  const int kw = cls == 0 ? 8 : 16, kh = cls == 2 ? 16 : 8;
  // 8x16 is served as two 8x8 blocks; any other size that the kernel would
  // overrun is refused.
  const bool stacked = (kw > a.width || kh > a.height) && cls == 1 && a.width >= 8 && a.height >= 16;
  if (!stacked && (kw > a.width || kh > a.height)) return StatusBadSize;
  // The fractions index four-entry tables unmasked, so they are refused outside 0..3; the unsigned
  // cast catches negative values too. The size is checked first, so a call with both errors
  // returns the size error.
  if (uint32_t(a.dx) > 3 || uint32_t(a.dy) > 3) return StatusBadArgument;
  const int slot = 2 * (a.dy == 0) + (a.dx == 0);
  if (!stacked) return BicubicKernelTable_VC1[4 * cls + slot](&a);
  // The copy differs only in its two pointers, moved down 8 rows. Width and height can keep the
  // full block's values because the kernels take their size from the template arguments.
  QPInterpolationArgs_VC1 lower = a;
  lower.pSrc = a.pSrc + ptrdiff_t(8) * a.srcStep;
  lower.pDst = a.pDst + ptrdiff_t(8) * a.dstStep;
  // The slot without a class offset picks the 8x8 kernels. The first status can be dropped since
  // these kernels return StatusOk on every path.
  BicubicKernelTable_VC1[slot](&a);
  return BicubicKernelTable_VC1[slot](&lower);
}

ZorStatus bilinearBlockC1(const QPInterpolationArgs_VC1& a) {
  // Unlike the bicubic path, fractions and rounding control are masked here, not refused, so the
  // table indexes below stay in range for any input.
  const int fx = a.dx & 3, fy = a.dy & 3, r = a.roundControl & 1;
  if (a.width == 16 && a.height < 16) {
    // 16 columns by fewer than 16 rows: two 8-wide blocks side by side.
    if (a.height < 4) return StatusBadSize;
    // Heights from 8 up use the 8x8 kernels, heights 4..7 the 8x4 ones.
    const BilinearTables& t = kC1[a.height >= 8 ? 2 : 1];
    runBilinear(t, a.pSrc, a.srcStep, a.pDst, a.dstStep, fx, fy, r);
    runBilinear(t, a.pSrc + 8, a.srcStep, a.pDst + 8, a.dstStep, fx, fy, r);
    return StatusOk;
  }
  // Width 16 gets here only with at least 16 rows, as the branch above returns for the rest. A
  // width other than 8 or 16 falls to the 4x4 kernel.
  const int size = a.width == 16 ? 3 : a.width == 8 ? (a.height == 8 ? 2 : 1) : 0;
  const int kw = size == 3 ? 16 : size ? 8 : 4, kh = size == 3 ? 16 : size == 2 ? 8 : 4;
  // Refuses a block smaller than its kernel, which would write past it: 8x2 selects 8x4 and fails
  // on the height.
  if (kw > a.width || kh > a.height) return StatusBadSize;
  if (size == 2)
    bilinearRows<8>(a.pSrc, a.srcStep, a.pDst, a.dstStep, fx, fy, r, 8);
  else if (size == 3)
    bilinearRows<16>(a.pSrc, a.srcStep, a.pDst, a.dstStep, fx, fy, r, 16);
  else
    runBilinear(kC1[size], a.pSrc, a.srcStep, a.pDst, a.dstStep, fx, fy, r);
  return StatusOk;
}

ZorStatus bilinearBlockC2(const QPInterpolationArgs_VC1& a) {
  const int fx = a.dx & 3, fy = a.dy & 3, r = a.roundControl & 1;
  // Width counts U/V pairs, so width 8 means 16 bytes per row. The index follows kC2: 4x4, 8x4,
  // then 8x8 pairs.
  const int size = a.width == 8 ? (a.height == 8 ? 2 : 1) : 0;
  const int kw = size ? 8 : 4, kh = size == 2 ? 8 : 4;
  if (kw > a.width || kh > a.height) return StatusBadSize;
  runBilinear(kC2[size], a.pSrc, a.srcStep, a.pDst, a.dstStep, fx, fy, r);
  return StatusOk;
}

}  // namespace zorvc::vc1

using namespace zorvc;

namespace {
ZorStatus checkArgs(const QPInterpolationArgs_VC1* a) {
  // The struct pointer comes first because the next check reads fields through it.
  ZORVC_TRY(checkNotNull(a));
  return checkNotNull(a->pSrc, a->pDst);
}
}  // namespace

ZorStatus zoriInterpolateQPBicubic_VC1_8u_C1R(const QPInterpolationArgs_VC1* pArgs) {
  ZORVC_TRY(checkArgs(pArgs));
  return vc1::bicubicBlock(*pArgs);
}
ZorStatus zoriInterpolateQPBilinear_VC1_8u_C1R(const QPInterpolationArgs_VC1* pArgs) {
  ZORVC_TRY(checkArgs(pArgs));
  const QPInterpolationArgs_VC1& a = *pArgs;
  const int fx = a.dx & 3, fy = a.dy & 3;
  // This shortcut makes the same filterRows call that bilinearRows<8> would make for these
  // arguments with R = 0, so a change to weights or rounding must be made in both places. The
  // exact 8x8 test replaces the size checks.
  if (a.width == 8 && a.height == 8 && fx != 0 && fy != 0 && (a.roundControl & 1) == 0) {
    // Chroma of a macroblock at a two-axis position, called directly.
    const int32_t across = (4 - fx) | (fx << 8);
    // For fx = 3, fy = 1 the upper row gets weights 3 and 9 and the lower row 1 and 3, which sum
    // to 16 and match the shift of 4 and the rounding term 8.
    zorvc::chroma8::filterRows<8, 1, true, true, 4>(a.pSrc, a.srcStep, a.pDst, a.dstStep, 8, (4 - fy) * across,
                                                    fy * across, 8);
    return StatusOk;
  }
  return vc1::bilinearBlockC1(a);
}
ZorStatus zoriInterpolateQPBilinear_VC1_8u_C2R(const QPInterpolationArgs_VC1* pArgs) {
  ZORVC_TRY(checkArgs(pArgs));
  return vc1::bilinearBlockC2(*pArgs);
}
