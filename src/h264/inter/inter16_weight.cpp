// Bi-prediction and weighting of 16-bit samples: vector kernels in 16- and
// 32-bit lanes, their plain forms, and the exports.
#include <immintrin.h>

#include "core/arith.h"
#include "core/checks.h"
#include "h264/inter/inter16_kernels.h"
#include "h264/inter/inter16_simd.h"
#include "h264/inter/weight_kernels.h"

namespace zorvc {
namespace {

using simd16::clampPack;
using simd16::load;
using simd16::signedLanes;
using simd16::store;
using simd16::weightPair;

// Computes ((w1 * a + w2 * b + rnd) >> sh) + offset and clips it; the offset joins after the
// shift, so it counts whole sample steps. With w1 = w2 = 32, rnd = 32, sh = 6 and offset 0,
// samples 100 and 201 give 9664 >> 6 = 151. The vector rows must match this sample for sample,
// wrap-around included.
inline int32_t weightSample(int32_t a, int32_t b, const Weight16uParams& p) {
  const int32_t sum = addw32(addw32(mulw32(p.w1, a), mulw32(p.w2, b)), p.rnd);
  return clipPixel(addw32(sum >> p.sh, p.offset), p.maxValue);
}

// Weights within 16 bits: one pmaddwd on (a, b) pairs of signed lanes, the
// lanes' missing 32768 (w1 + w2) folded into the rounding term. Wider
// weights: 32-bit products. Both wrap at 32 bits like the plain form.
template <bool kNarrow>
void weightRows(const uint16_t* s1, int32_t st1, const uint16_t* s2, int32_t st2, uint16_t* d, int32_t dst,
                const Weight16uParams& p, int32_t width, int32_t height) {
  // The narrow path carries both weights in w; the wide path keeps only w1 there and takes w2 from
  // its own vector.
  const __m128i w = kNarrow ? weightPair(p.w1, p.w2) : _mm_set1_epi32(p.w1);
  const __m128i w2 = _mm_set1_epi32(p.w2);
  // With w1 = w2 = 32 and both samples 0, pmaddwd yields -2097152; the 32768 * 64 added here
  // brings the sum back to rnd alone.
  const __m128i rnd = _mm_set1_epi32(kNarrow ? addw32(p.rnd, mulw32(32768, addw32(p.w1, p.w2))) : p.rnd);
  const __m128i off = _mm_set1_epi32(p.offset), sh = _mm_cvtsi32_si128(int32_t(p.sh));
  // A maxValue above 32767 survives the cast as a bit pattern, because clampPack compares
  // unsigned.
  const __m128i maxValue = _mm_set1_epi16(int16_t(p.maxValue));
  auto finish = [&](__m128i sum) { return _mm_add_epi32(_mm_sra_epi32(_mm_add_epi32(sum, rnd), sh), off); };
  // Column strips, each top to bottom.
  simd16::forChunks<2>(width, [&]<int N>(int32_t x) {
    for (int32_t y = 0; y < height; ++y) {
      // Both sources are loaded before the store below, and strips share no columns, so the
      // destination may be the very same rows as a source.
      const __m128i a = load<N>(offsetRows(s1, y, st1, x)), b = load<N>(offsetRows(s2, y, st2, x));
      __m128i lo, hi;
      if constexpr (kNarrow) {
        const __m128i sa = signedLanes(a), sb = signedLanes(b);
        // Interleaving gives a0, b0, a1, b1 and so on, so each 32-bit lane receives w1 * a + w2 *
        // b of one column.
        lo = finish(_mm_madd_epi16(_mm_unpacklo_epi16(sa, sb), w));
        // Below 8 columns the results all lie in lo; hi only fills lanes that store<N> does not
        // write.
        hi = N == 8 ? finish(_mm_madd_epi16(_mm_unpackhi_epi16(sa, sb), w)) : lo;
      } else {
        // Unpacking with zero widens samples unsigned, so 65535 stays positive, and the low 32
        // bits of each product are kept.
        const __m128i zero = _mm_setzero_si128();
        auto half = [&](__m128i (*unpack)(__m128i, __m128i)) {
          return finish(_mm_add_epi32(_mm_mullo_epi32(unpack(a, zero), w), _mm_mullo_epi32(unpack(b, zero), w2)));
        };
        // Lambdas, not the intrinsics themselves: those have no out-of-line definition.
        lo = half([](__m128i x, __m128i y) { return _mm_unpacklo_epi16(x, y); });
        hi = N == 8 ? half([](__m128i x, __m128i y) { return _mm_unpackhi_epi16(x, y); }) : lo;
      }
      store<N>(offsetRows(d, y, dst, x), clampPack(lo, hi, maxValue));
    }
  });
}

// pmaddwd reads weights as signed 16-bit values: 32768 would turn into -32768 in weightPair, so it
// must take the wide path.
constexpr bool fits16(int32_t v) { return v >= -32768 && v <= 32767; }

// Width must be even, since the strips end at 2 columns and an odd last column would stay
// unwritten.
void weightBlock(const uint16_t* s1, int32_t st1, const uint16_t* s2, int32_t st2, uint16_t* d, int32_t dst,
                 const Weight16uParams& p, int32_t width, int32_t height) {
  if (fits16(p.w1) && fits16(p.w2))
    weightRows<true>(s1, st1, s2, st2, d, dst, p, width, height);
  else
    weightRows<false>(s1, st1, s2, st2, d, dst, p, width, height);
}

}  // namespace

void ownzoriBidir_H264_16u(const BidirBlock16uArgs* a) {
  // The record's words in locals: vector stores may alias them.
  const BidirBlock16uArgs r = *a;
  // A width of 15 runs as strips of 8, 4, 2 and 1 columns, each restarting at the top row. No
  // clamp is needed, as a rounded average never exceeds the larger input.
  simd16::forChunks<1>(r.width, [&]<int N>(int32_t x) {
    const uint16_t *s1 = r.pSrc1 + x, *s2 = r.pSrc2 + x;
    uint16_t* d = r.pDst + x;
    for (int32_t y = 0; y < r.height; ++y, s1 += r.src1Step, s2 += r.src2Step, d += r.dstStep)
      store<N>(d, _mm_avg_epu16(load<N>(s1), load<N>(s2)));
  });
}

void ownzoriBidirWeight_H264_16u(const BidirBlock16uArgs* a, const Weight16uParams& p) {
  weightBlock(a->pSrc1, a->src1Step, a->pSrc2, a->src2Step, a->pDst, a->dstStep, p, a->width, a->height);
}

void ownzoriUnidirWeight_H264_16u(uint16_t* p, int32_t step, const Weight16uParams& w, int32_t width,
                                  int32_t height) {
  // The one-source case: the second weight is 0.
  Weight16uParams one = w;
  // The block itself is passed as the second source, so a leftover w2 would add it in twice; zero
  // also keeps that weight out of the rounding correction and the path choice.
  one.w2 = 0;
  weightBlock(p, step, p, step, p, step, one, width, height);
}

namespace ref {
// The sum is formed in int, so two samples of 65535 give 131071 >> 1 = 65535 without overflow.
void bidir16u(const BidirBlock16uArgs* a) {
  for (int32_t y = 0; y < a->height; ++y)
    for (int32_t x = 0; x < a->width; ++x)
      offsetRows(a->pDst, y, a->dstStep)[x] =
          uint16_t((offsetRows(a->pSrc1, y, a->src1Step)[x] + offsetRows(a->pSrc2, y, a->src2Step)[x] + 1) >> 1);
}
void bidirWeight16u(const BidirBlock16uArgs* a, const Weight16uParams& p) {
  for (int32_t y = 0; y < a->height; ++y)
    for (int32_t x = 0; x < a->width; ++x)
      offsetRows(a->pDst, y, a->dstStep)[x] = uint16_t(
          weightSample(offsetRows(a->pSrc1, y, a->src1Step)[x], offsetRows(a->pSrc2, y, a->src2Step)[x], p));
}
void unidirWeight16u(uint16_t* p, int32_t step, const Weight16uParams& w, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint16_t& v = offsetRows(p, y, step)[x];
      v = uint16_t(weightSample(v, 0, w));  // w2 does not count
    }
}
}  // namespace ref

}  // namespace zorvc

using namespace zorvc;

namespace {

constexpr bool isSide(int32_t v) { return v == 2 || v == 4 || v == 8 || v == 16; }

// The record is tested for null before its fields are read. Steps are judged before sizes, so a
// block failing both reports StatusBadStep.
ZorStatus checkWeighted(const BidirBlock16uArgs* a) {
  if (a == nullptr) return StatusNullPointer;
  ZORVC_TRY(checkNotNull(a->pSrc1, a->pSrc2, a->pDst));
  // Signed comparisons: a negative step fails.
  if (a->src1Step < a->width || a->src2Step < a->width || a->dstStep < a->width) return StatusBadStep;
  if (!isSide(a->height) || !isSide(a->width)) return StatusBadSize;
  return StatusOk;
}

}  // namespace

extern "C" {

ZorStatus zoriBidir_H264_16u_P2P1R(const BidirBlock16uArgs* pArgs) {
  if (pArgs == nullptr) return StatusNullPointer;
  ZORVC_TRY(checkNotNull(pArgs->pSrc1, pArgs->pSrc2, pArgs->pDst));
  // Accepts 2 to 16, odd sizes included: 17 gives 15 and fails, while 1 or a negative value wraps
  // to a huge number and fails too.
  if (uint32_t(pArgs->width) - 2u > 14u || uint32_t(pArgs->height) - 2u > 14u) return StatusBadSize;
  ownzoriBidir_H264_16u(pArgs);
  return StatusOk;
}

ZorStatus zoriBidirWeight_H264_16u_P2P1R(const BidirBlock16uArgs* pArgs, int32_t logWD, int32_t w1, int32_t o1,
                                         int32_t w2, int32_t o2) {
  ZORVC_TRY(checkWeighted(pArgs));
  // The two offsets merge into their average, halves rounding up: 3 and 4 give 4, -3 and 0 give
  // -1. The result is used as given, with no scaling by bitDepth.
  const Weight16uParams p{w1,  w2, biRound(logWD), biShift(logWD), addw32(o1, addw32(o2, 1)) >> 1,
                          maxSampleOf(pArgs->bitDepth)};
  ownzoriBidirWeight_H264_16u(pArgs, p);
  return StatusOk;
}

ZorStatus zoriBidirWeightImplicit_H264_16u_P2P1R(const BidirBlock16uArgs* pArgs, int32_t w1, int32_t w2) {
  ZORVC_TRY(checkWeighted(pArgs));
  // Fixed rounding 32 and shift 6 treat the weights as 64ths; 32 and 32 reduce to (a + b + 1) >>
  // 1, the unweighted average.
  const Weight16uParams p{w1, w2, 32, 6, 0, maxSampleOf(pArgs->bitDepth)};
  ownzoriBidirWeight_H264_16u(pArgs, p);
  return StatusOk;
}

ZorStatus zoriUnidirWeight_H264_16u_IP2P1R(uint16_t* pSrcDst, int32_t srcDstStep, int32_t logWD, int32_t weight,
                                           int32_t offset, int32_t width, int32_t height, int32_t bitDepth) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  // Unsigned comparison: a negative step passes.
  if (uint32_t(width) > uint32_t(srcDstStep)) return StatusBadStep;
  // This signed test also rejects a negative width that got past the unsigned step comparison,
  // such as width -1 with step -1.
  if (!isSide(height) || !isSide(width)) return StatusBadSize;
  const Weight16uParams p{weight, 0, uniRound(uint32_t(logWD)), uniShift(uint32_t(logWD)), offset,
                          maxSampleOf(bitDepth)};
  ownzoriUnidirWeight_H264_16u(pSrcDst, srcDstStep, p, width, height);
  return StatusOk;
}

}  // extern "C"
