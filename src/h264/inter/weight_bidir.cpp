/*
 * Blends two 8-bit blocks as ((a * w1 + b * w2 + round) >> shift) + offset, clamped to a byte.
 * Most exported calls check their arguments, gather the weights in a BiWeightParams and reach a
 * kernel chosen by block size. That kernel works in 16-bit lanes when the parameters are proved to
 * fit, otherwise in 32-bit lanes, with plain scalar code for width 2 and sizes without a kernel of
 * their own. The implicit call with three steps goes another way, through weighted32Rows, which
 * keeps full 32-bit weights and takes any positive size.
 */
#include "core/arith.h"
#include "core/checks.h"
#include "h264/inter/weight_kernels.h"
#include "h264/inter/weight_simd.h"

namespace zorvc {
namespace {

using wsimd::loadN;
using wsimd::storeN;

// Callers narrow the weights to 16 bits first, so the two products and their sum fit easily in 32
// bits. With a = 100, b = 50, both weights 32 and logWD 5, the sum is 4800 + 32 = 4832, and 4832
// >> 6 gives 75.
inline uint8_t biWeightSample(int32_t a, int32_t b, int32_t w1, int32_t w2, int32_t rnd, uint32_t sh,
                              int32_t offset) {
  const int32_t sum = addw32(a * w1 + b * w2, rnd);
  return uint8_t(clamp3<int32_t>(addw32(sum >> sh, offset), 0, 255));
}

// 32-bit route for parameters that BiVec16 can't hold. Each lane of w has w1 in its low half and
// w2 in its high half, matching the (a, b) order that biRow builds; swapping either one alone
// would exchange the weights.
struct BiVec {
  __m128i w, rnd, off;
  __m128i sh;
  explicit BiVec(const BiWeightParams& p)
      : w(_mm_set1_epi32(int32_t((uint32_t(uint16_t(p.w2)) << 16) | uint16_t(p.w1)))),
        rnd(_mm_set1_epi32(biRound(p.logWD))),
        off(_mm_set1_epi32(p.offset)),
        sh(_mm_cvtsi32_si128(int32_t(biShift(p.logWD)))) {}
  // Four 16-bit (a, b) pairs to four weighted 32-bit results.
  __m128i apply(__m128i pairs) const {
    // The samples are zero-extended bytes, so the pair sum stays within 510 * 32768 = 16711680 in
    // magnitude; only adding the rounding term can wrap.
    __m128i s = _mm_add_epi32(_mm_madd_epi16(pairs, w), rnd);
    return _mm_add_epi32(_mm_sra_epi32(s, sh), off);
  }
};

// N (4 or 8) samples of one row.
template <int N>
inline void biRow(const uint8_t* a, const uint8_t* b, uint8_t* d, const BiVec& v) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ab = _mm_unpacklo_epi8(loadN<N>(a), loadN<N>(b));
  const __m128i lo = v.apply(_mm_unpacklo_epi8(ab, zero));
  // Four samples fill just the low vector; hi then repeats lo and storeN drops the surplus.
  const __m128i hi = N == 8 ? v.apply(_mm_unpackhi_epi8(ab, zero)) : lo;
  // Saturating to int16 and then to unsigned bytes equals one clamp to 0..255, because the first
  // range contains the second.
  const __m128i r = _mm_packs_epi32(lo, hi);
  storeN<N>(d, _mm_packus_epi16(r, r));
}

// Weights and rounding for which pmaddubsw on (a, b) byte pairs and 16-bit
// lanes are exact: every H.264 explicit weight pair qualifies. S = w1 a + w2 b
// then fits int16 (no saturation), and with L = logWD <= 14 the rounded
// high product of S and 2^(14 - L) is ((S 2^(14 - L) >> 14) + 1) >> 1 =
// floor((floor(S / 2^L) + 1) / 2) = (S + 2^L) >> (L + 1), the rounding and
// shift on the multiply pipes. |that| <= 16384 and |offset| <= 16384 (the
// sum is -32768..32767), so the offset is a plain add and the unsigned
// pack clamps exactly.
struct BiVec16 {
  __m128i w, m, off;
  // A shorter sufficient test first: with both weights in -64..63 and logWD
  // <= 6, 255 * 126 + 64 <= 32767 and 255 * -128 >= -32768.
  static bool fitsQuick(const BiWeightParams& p) {
    // Unsigned sums: the weights and offset may be any int32.
    return ((uint32_t(p.w1) + 64u) | (uint32_t(p.w2) + 64u)) < 128 && uint32_t(p.logWD) <= 6 &&
           uint32_t(p.offset) + 16384u < 32768;
  }
  // The exact test, for parameters the quick one turns down. Both weights 64 with logWD 5 give 255
  // * 128 + 32 = 32672 and fit; with logWD 7 the total is 32768, one too many, and the 32-bit
  // route is used.
  static bool fits(const BiWeightParams& p) {
    if (fitsQuick(p)) return true;
    // These limits come first: the weights must fit signed bytes, and the bounded logWD keeps the
    // shift below defined and the multiplier exponent 14 - logWD from going negative.
    if (p.w1 < -128 || p.w1 > 127 || p.w2 < -128 || p.w2 > 127 || uint32_t(p.logWD) > 14) return false;
    if (p.offset < -16384 || p.offset > 16383) return false;
    // The largest possible sum takes 255 for samples with positive weights and 0 for the others,
    // plus the rounding term; neg mirrors it for the smallest sum.
    const int32_t pos = 255 * ((p.w1 > 0 ? p.w1 : 0) + (p.w2 > 0 ? p.w2 : 0)) + (1 << p.logWD);
    const int32_t neg = 255 * ((p.w1 < 0 ? p.w1 : 0) + (p.w2 < 0 ? p.w2 : 0));
    return pos <= 32767 && neg >= -32768;
  }
  explicit BiVec16(const BiWeightParams& p)
      : w(_mm_set1_epi16(int16_t((uint32_t(uint8_t(p.w2)) << 8) | uint8_t(p.w1)))),
        m(wsimd::powerWords(14 - uint32_t(p.logWD))),
        off(_mm_set1_epi16(int16_t(p.offset))) {}
  // The sample bytes must be the first operand of maddubs, which reads that one as unsigned and
  // the weights as signed. For samples 100 and 50, weights 32 and logWD 5, the sum 4800 times 512
  // is shifted by 14 to 150, then (150 + 1) >> 1 = 75, the same as the scalar route.
  __m128i apply(__m128i abBytes) const {
    return _mm_add_epi16(_mm_mulhrs_epi16(_mm_maddubs_epi16(abBytes, w), m), off);
  }
};

template <int N, class V>
inline void biRow16(const uint8_t* a, const uint8_t* b, uint8_t* d, const V& v) {
  __m128i va = loadN<N>(a), vb = loadN<N>(b);
  asm("" : "+x"(va), "+x"(vb));  // each row loaded once, not once per unpack
  const __m128i lo = v.apply(_mm_unpacklo_epi8(va, vb));
  // Up to 8 samples fit in the low unpack, so the high half is computed for 16-wide rows only.
  const __m128i hi = N == 16 ? v.apply(_mm_unpackhi_epi8(va, vb)) : lo;
  storeN<N>(d, _mm_packus_epi16(lo, hi));
}

template <int W, int H>
[[gnu::always_inline]] inline void biRows16(const uint8_t* s1, const uint8_t* s2, uint8_t* d, int32_t st1,
                                            int32_t st2, int32_t dst, const BiVec16& v) {
  if (st1 == st2) {
    // One step for both sources: the second addressed from the first by
    // a fixed byte distance, one pointer step per row fewer.
    const uintptr_t o2 = reinterpret_cast<uintptr_t>(s2) - reinterpret_cast<uintptr_t>(s1);
#pragma GCC unroll 16
    for (int y = 0; y < H; ++y, s1 += st1, d += dst)
      biRow16<W>(s1, reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(s1) + o2), d, v);
    return;
  }
#pragma GCC unroll 16
  for (int y = 0; y < H; ++y, s1 += st1, s2 += st2, d += dst) biRow16<W>(s1, s2, d, v);
}

[[gnu::always_inline]] inline void biRows16x16(const uint8_t* s1, const uint8_t* s2, uint8_t* d, int32_t st1,
                                               int32_t st2, int32_t dst, const BiVec16& v) {
  biRows16<16, 16>(s1, s2, d, st1, st2, dst, v);
}

// One kernel per block size. The two unnamed parameters are the width and height, already fixed by
// the template, and are there so that the signature matches BiWeightKernel.
template <int W, int H>
[[gnu::always_inline]] inline void biWeightFixed(const uint8_t* s1, const uint8_t* s2, uint8_t* d, int32_t st1,
                                                 int32_t st2, int32_t dst, const BiWeightParams& p, int32_t,
                                                 int32_t) {
  if constexpr (W == 2) {
    // wrap16 keeps the low 16 bits of each weight, as BiVec does, so all block widths treat
    // oversized weights alike.
    const int32_t w1 = wrap16(p.w1), w2 = wrap16(p.w2), rnd = biRound(p.logWD);
    const uint32_t sh = biShift(p.logWD);
    for (int y = 0; y < H; ++y, s1 += st1, s2 += st2, d += dst)
      for (int x = 0; x < 2; ++x) d[x] = biWeightSample(s1[x], s2[x], w1, w2, rnd, sh, p.offset);
  } else if (BiVec16::fits(p)) {
    // The fit is tested once per block, not per row, since it depends on the parameters alone.
    biRows16<W, H>(s1, s2, d, st1, st2, dst, BiVec16(p));
  } else {
    const BiVec v(p);
    for (int y = 0; y < H; ++y, s1 += st1, s2 += st2, d += dst) {
      if constexpr (W == 4) {
        biRow<4>(s1, s2, d, v);
      } else {
        // One pass for width 8, two for width 16.
        for (int x = 0; x < W; x += 8) biRow<8>(s1 + x, s2 + x, d + x, v);
      }
    }
  }
}

// Serves the table slots without a fixed kernel and also the reference form, so it has to give the
// same results as the vector routes.
void biWeightAny(const uint8_t* s1, const uint8_t* s2, uint8_t* d, int32_t st1, int32_t st2, int32_t dst,
                 const BiWeightParams& p, int32_t width, int32_t height) {
  const int32_t w1 = wrap16(p.w1), w2 = wrap16(p.w2), rnd = biRound(p.logWD);
  const uint32_t sh = biShift(p.logWD);
  for (int32_t y = 0; y < height; ++y, s1 += st1, s2 += st2, d += dst)
    for (int32_t x = 0; x < width; ++x) d[x] = biWeightSample(s1[x], s2[x], w1, w2, rnd, sh, p.offset);
}

// 4 * class(width) + class(height); class 0..3 for sides 2, 4, 8, 16.
constexpr BiWeightKernel kBiDirWeightKernelTable[16] = {
    biWeightFixed<2, 2>, biWeightFixed<2, 4>,  biWeightAny,          biWeightAny,
    biWeightFixed<4, 2>, biWeightFixed<4, 4>,  biWeightFixed<4, 8>,  biWeightAny,
    biWeightAny,         biWeightFixed<8, 4>,  biWeightFixed<8, 8>,  biWeightFixed<8, 16>,
    biWeightAny,         biWeightAny,          biWeightFixed<16, 8>, biWeightFixed<16, 16>,
};

// Indexed directly by side length, so only 0..16 may be looked up. Lengths that are not a valid
// side read as class 0, the class of side 2.
constexpr int32_t kWeightSizeClassTable[17] = {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 3};

constexpr bool isSide(int32_t v) { return v == 2 || v == 4 || v == 8 || v == 16; }

}  // namespace

// Both sides must already have passed the side check, as nothing is tested here: a width of 6
// would select a 2-wide kernel. For 16x8 the index is 4 * 3 + 2 = 14.
BiWeightKernel biWeightKernel(int32_t width, int32_t height) {
  return kBiDirWeightKernelTable[4 * kWeightSizeClassTable[width] + kWeightSizeClassTable[height]];
}

void ownzoriBiDirWeightBlockImplicit_H264_8u_P3P1R(const uint8_t* s1, int32_t st1, const uint8_t* s2, int32_t st2,
                                                   uint8_t* d, int32_t dst, int32_t w1, int32_t w2, int32_t width,
                                                   int32_t height) {
  // Rounding 32, shift 6 and offset 0; the weights are passed on in full rather than cut to 16
  // bits.
  weighted32Rows(s1, st1, s2, st2, d, dst, w1, w2, 32, 6, 0, width, height);
}

namespace ref {
void biWeight(const uint8_t* s1, const uint8_t* s2, uint8_t* d, int32_t st1, int32_t st2, int32_t dst,
              const BiWeightParams& p, int32_t width, int32_t height) {
  biWeightAny(s1, s2, d, st1, st2, dst, p, width, height);
}
// Multiplies and adds in wrapping 32-bit steps, so very large weights still have a defined result
// to compare against.
void implicitWeight32(const uint8_t* s1, int32_t st1, const uint8_t* s2, int32_t st2, uint8_t* d, int32_t dst,
                      int32_t w1, int32_t w2, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const int32_t s =
          addw32(addw32(mulw32(s1[int64_t(y) * st1 + x], w1), mulw32(s2[int64_t(y) * st2 + x], w2)), 32);
      d[int64_t(y) * dst + x] = uint8_t(clamp3<int32_t>(s >> 6, 0, 255));
    }
}
}  // namespace ref

}  // namespace zorvc

using namespace zorvc;

namespace {

// Every block but the 16x16 one with quick-test weights. Out of line, so the
// usual path builds no parameter record in memory and saves no registers.
[[gnu::noinline]] void biWeightOther(const uint8_t* s1, const uint8_t* s2, uint8_t* d, int32_t st1, int32_t st2,
                                     int32_t dst, int32_t logWD, int32_t w1, int32_t w2, int32_t offset,
                                     int32_t width, int32_t height) {
  // Rebuilt from plain values because the caller passes no record across this call.
  const BiWeightParams p{logWD, w1, w2, offset};
  // 16x16 blocks that failed only the quick test arrive here; the full fit test inside the kernel
  // may still give them the 16-bit route.
  if (width == 16 && height == 16)
    biWeightFixed<16, 16>(s1, s2, d, st1, st2, dst, p, 16, 16);
  else
    biWeightKernel(width, height)(s1, s2, d, st1, st2, dst, p, width, height);
}

// The checked block, the common 16x16 case inline.
[[gnu::always_inline]] inline void biWeightBlock(const uint8_t* s1, const uint8_t* s2, uint8_t* d, int32_t st1,
                                                 int32_t st2, int32_t dst, int32_t logWD, int32_t w1, int32_t w2,
                                                 int32_t offset, int32_t width, int32_t height) {
  const BiWeightParams p{logWD, w1, w2, offset};
  // fitsQuick implies fits, so the 16-bit rows can run without the longer test.
  if (width == 16 && height == 16 && BiVec16::fitsQuick(p))
    biRows16x16(s1, s2, d, st1, st2, dst, BiVec16(p));
  else
    biWeightOther(s1, s2, d, st1, st2, dst, logWD, w1, w2, offset, width, height);
}

// Steps below the width compare as unsigned numbers, so negative steps pass.
inline ZorStatus checkStep(int32_t step, int32_t width) {
  // For width 16, step 15 is refused, while 16 and -16 pass. A negative width becomes a huge
  // number, so an ordinary step is refused here before the sides are looked at.
  return uint32_t(step) < uint32_t(width) ? StatusBadStep : StatusOk;
}

inline ZorStatus checkSides(int32_t width, int32_t height) {
  if (!isSide(height)) return StatusBadSize;
  if (!isSide(width)) return StatusBadSize;
  return StatusOk;
}

}  // namespace

extern "C" {

ZorStatus zoriBiDirWeightBlock_H264_8u_P2P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                             int32_t srcStep, int32_t dstStep, int32_t logWD, int32_t w1, int32_t o1,
                                             int32_t w2, int32_t o2, int32_t width, int32_t height) {
  ZORVC_TRY(checkNotNull(pSrc1, pSrc2, pDst));
  ZORVC_TRY(checkStep(srcStep, width));
  ZORVC_TRY(checkStep(dstStep, width));
  if (!(width == 16 && height == 16)) ZORVC_TRY(checkSides(width, height));  // 16x16 passes them
  // Both offsets merge into one, their mean with halves rounded up: 3 and 4 give 8 >> 1 = 4, and
  // -3 and 0 give -2 >> 1 = -1.
  biWeightBlock(pSrc1, pSrc2, pDst, srcStep, srcStep, dstStep, logWD, w1, w2, addw32(o1, addw32(o2, 1)) >> 1, width,
                height);
  return StatusOk;
}

ZorStatus zoriBiDirWeightBlock_H264_8u_P3P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                             int32_t src1Step, int32_t src2Step, int32_t dstStep, int32_t logWD,
                                             int32_t w1, int32_t o1, int32_t w2, int32_t o2, int32_t width,
                                             int32_t height) {
  ZORVC_TRY(checkNotNull(pSrc1, pSrc2, pDst));
  ZORVC_TRY(checkStep(src1Step, width));
  ZORVC_TRY(checkStep(src2Step, width));
  ZORVC_TRY(checkStep(dstStep, width));
  // Must precede biWeightBlock, whose table lookup relies on valid sides.
  ZORVC_TRY(checkSides(width, height));
  biWeightBlock(pSrc1, pSrc2, pDst, src1Step, src2Step, dstStep, logWD, w1, w2, addw32(o1, addw32(o2, 1)) >> 1,
                width, height);
  return StatusOk;
}

ZorStatus zoriBiDirWeightBlockImplicit_H264_8u_P2P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                                     int32_t srcStep, int32_t dstStep, int32_t w1, int32_t w2,
                                                     int32_t width, int32_t height) {
  ZORVC_TRY(checkNotNull(pSrc1, pSrc2, pDst));
  ZORVC_TRY(checkStep(srcStep, width));
  ZORVC_TRY(checkStep(dstStep, width));
  ZORVC_TRY(checkSides(width, height));
  // (w1*a + w2*b + 32) >> 6 is the explicit form with logWD 5 and no offset.
  const BiWeightParams p{5, w1, w2, 0};
  // This form goes through the explicit kernels, so only the low 16 bits of each weight count,
  // unlike the implicit form with three steps.
  biWeightKernel(width, height)(pSrc1, pSrc2, pDst, srcStep, srcStep, dstStep, p, width, height);
  return StatusOk;
}

ZorStatus zoriBiDirWeightBlockImplicit_H264_8u_P3P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                                     int32_t src1Step, int32_t src2Step, int32_t dstStep, int32_t w1,
                                                     int32_t w2, int32_t width, int32_t height) {
  ZORVC_TRY(checkNotNull(pSrc1, pSrc2, pDst));
  // An empty block succeeds and writes nothing. Other sizes are not limited to 2, 4, 8 and 16,
  // since this route uses no size table.
  if (height <= 0 || width <= 0) return StatusOk;
  ownzoriBiDirWeightBlockImplicit_H264_8u_P3P1R(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, w1, w2, width,
                                                height);
  return StatusOk;
}

}  // extern "C"
