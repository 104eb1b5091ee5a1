/*
 * Weights 8-bit H.264 prediction samples: multiply, round, shift, add an offset and clamp to a
 * byte, for one plane or interleaved Cb/Cr, from one source or two. The extern "C" functions check
 * pointers, steps and block sides, then call kernels that repeat none of those checks. With one
 * plane and one source, weights and offsets in signed-byte range use 16-bit arithmetic on rows of
 * 8 or 16 samples, and the rest takes 32-bit lanes or a scalar loop. The Cb/Cr kernels are
 * templates on bytes per row, twice the block width. The ref functions do the weighting one sample
 * at a time.
 */
#include "core/arith.h"
#include "core/checks.h"
#include "h264/inter/weight_kernels.h"
#include "h264/inter/weight_simd.h"

namespace zorvc {
namespace {

using wsimd::loadN;
using wsimd::storeN;

inline uint8_t clampByte(int32_t v) { return uint8_t(clamp3<int32_t>(v, 0, 255)); }

// Four 32-bit lanes of samples (zero-extended) times weight, then narrowed.
struct Mul32 {
  __m128i w, rnd, off, sh;
  // The offset is added after the shift, so it is not scaled down with the product. Clamping to a
  // byte is left to the caller's packs.
  __m128i apply(__m128i x32) const {
    const __m128i s = _mm_add_epi32(_mm_mullo_epi32(x32, w), rnd);
    return _mm_add_epi32(_mm_sra_epi32(s, sh), off);
  }
};

// 8 samples of one row through Mul32.
inline __m128i mul32Eight(const uint8_t* p, const Mul32& m) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i x = _mm_unpacklo_epi8(loadN<8>(p), zero);
  // Two saturating packs make the byte clamp: the first limits each 32-bit result to
  // -32768..32767, the second to 0..255. A value of 70000 becomes 32767 and then 255, so the step
  // in between does not change the answer.
  const __m128i r = _mm_packs_epi32(m.apply(_mm_unpacklo_epi16(x, zero)), m.apply(_mm_unpackhi_epi16(x, zero)));
  return _mm_packus_epi16(r, r);
}

}  // namespace

namespace {

// Stream weights (weight and offset -128..127, logWD 0..7; the pairs form
// below takes logWD 1..7): the offset goes
// into the rounding term, (w x + rnd + (offset << logWD)) >> logWD, in 16-bit
// lanes with a saturating add. w x is exact; the term fits; a sum that
// saturates would give a result outside 0..255 either way (32767 >> 7 is
// still 255, and a negative sum stays negative), so the clamp makes every
// sample exact.
struct UniFold {
  __m128i w, k, sh;
  static bool fits(uint32_t logWD, int32_t weight, int32_t offset) {
    return weight >= -128 && weight <= 127 && offset >= -128 && offset <= 127 && logWD <= 7;
  }
  // Multiplying by 1 << logWD scales negative offsets too: offset -128 at logWD 7 adds -16384,
  // which still fits int16_t.
  UniFold(uint32_t logWD, int32_t weight, int32_t offset)
      : w(_mm_set1_epi16(int16_t(weight))),
        k(_mm_set1_epi16(int16_t(uniRound(logWD) + offset * (1 << logWD)))),
        sh(_mm_cvtsi32_si128(int32_t(logWD))) {}
  // A multiple of 2^logWD added before an arithmetic shift comes out as the plain offset. For
  // weight 40, sample 100, logWD 5, offset 3 and rounding 16, (4000 + 16 + 96) >> 5 = 128, the
  // same as 125 + 3.
  __m128i lane(__m128i x) const { return _mm_sra_epi16(_mm_adds_epi16(_mm_mullo_epi16(x, w), k), sh); }
  template <int N>
  void row(uint8_t* p) const {
    const __m128i v = loadN<N>(p);
    const __m128i lo = lane(_mm_cvtepu8_epi16(v));
    // With N = 8 the upper half of the pack merely repeats lo; storeN writes N bytes, so the copy
    // does not reach memory.
    storeN<N>(p, _mm_packus_epi16(lo, N == 16 ? lane(_mm_unpackhi_epi8(v, _mm_setzero_si128())) : lo));
  }
};

// Stream weights with logWD 1..7, no unpacking: w x of the even and of the
// odd bytes by one byte-pair multiply-add each (against (w, 0) and (0, w):
// one nonzero term, exact, |w x| <= 32640); the rounding and shift by one
// rounded multiply by 2^(15 - logWD), since (s 2^(15 - L) + 2^14) >> 15 =
// (s + 2^(L - 1)) >> L; then the offset by a plain add (|sum| <= 16320 +
// 128). The unsigned pack clamps exactly and one byte shuffle puts the even
// and odd results back in order.
struct UniPairs {
  // we must stay declared before wo: members are initialised in declaration order, and wo is
  // computed from we.
  __m128i we, wo, m, off;
  static bool fits(uint32_t logWD, int32_t weight, int32_t offset) {
    // The unsigned subtraction rejects 0 and everything above 7 in one comparison, since logWD 0
    // wraps to 4294967295. Zero has to stay out because its factor 2^15 would read as -32768 in
    // the signed multiply and flip the sign.
    return weight >= -128 && weight <= 127 && offset >= -128 && offset <= 127 && logWD - 1u < 7u;
  }
  // The cast through uint8_t leaves the upper byte of each lane zero. Weight -2 becomes 0x00FE, so
  // the odd sample of a pair counts for nothing; a sign-extended 0xFFFE would add it with weight
  // -1.
  UniPairs(uint32_t logWD, int32_t weight, int32_t offset)
      : we(_mm_set1_epi16(int16_t(uint8_t(weight)))),
        wo(_mm_slli_epi16(we, 8)),
        m(wsimd::powerWords(15 - logWD)),
        off(_mm_set1_epi16(int16_t(offset))) {}
  // The multiply-add takes its first operand as unsigned and its second as signed, so v and w
  // cannot be swapped. For weight 40, sample 100 and logWD 5 the factor is 2^10: (4000 * 1024 +
  // 16384) >> 15 = 125, and offset 3 makes 128.
  __m128i lane(__m128i v, __m128i w) const { return _mm_add_epi16(_mm_mulhrs_epi16(_mm_maddubs_epi16(v, w), m), off); }
  template <int N>
  void row(uint8_t* p) const {
    const __m128i v = loadN<N>(p);
    const __m128i r = _mm_packus_epi16(lane(v, we), lane(v, wo));
    // The pack left the even samples' results in bytes 0..7 and the odd ones' in 8..15. With N = 8
    // the first 8 shuffled bytes already form the whole row.
    storeN<N>(p, _mm_shuffle_epi8(r, _mm_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15)));
  }
};

template <int N, class F>
[[gnu::always_inline]] inline void uniFoldRows(uint8_t* p, int32_t step, int32_t height, const F& f) {
#pragma GCC unroll 16
  for (int32_t y = 0; y < height; ++y, p += step) f.template row<N>(p);
}

// Rows of 8 or 16 samples.
template <class F>
void uniWideRows(uint8_t* p, int32_t step, int32_t width, int32_t height, const F& f) {
  // Every width other than 16 is handled as 8, so the caller must have ruled out anything but
  // these two.
  if (width == 16)
    uniFoldRows<16>(p, step, height, f);
  else
    uniFoldRows<8>(p, step, height, f);
}

// The 16x16 block, unrolled; false when the weights need another path.
[[gnu::always_inline]] inline bool uniWeight16x16(uint8_t* p, int32_t step, uint32_t logWD, int32_t weight,
                                                  int32_t offset) {
  // Nothing has been written when this returns false, so the caller can still send the untouched
  // block down the general path.
  if (!UniPairs::fits(logWD, weight, offset)) return false;
  uniFoldRows<16>(p, step, 16, UniPairs(logWD, weight, offset));
  return true;
}

}  // namespace

void ownzoriUniDirWeightBlock_H264_8u_C1R(uint8_t* p, int32_t step, uint32_t logWD, int32_t weight, int32_t offset,
                                          int32_t width, int32_t height) {
  const uint32_t sh = uniShift(logWD);
  const int32_t rnd = uniRound(logWD);
  if (width >= 8) {
    if (UniPairs::fits(logWD, weight, offset)) return uniWideRows(p, step, width, height, UniPairs(logWD, weight, offset));
    // UniPairs has already taken logWD 1..7, so with weight and offset in byte range this catches
    // exactly logWD 0.
    if (UniFold::fits(logWD, weight, offset)) return uniWideRows(p, step, width, height, UniFold(logWD, weight, offset));
  }
  const Mul32 m{_mm_set1_epi32(weight), _mm_set1_epi32(rnd), _mm_set1_epi32(offset),
                _mm_cvtsi32_si128(int32_t(sh))};
  for (int32_t y = 0; y < height; ++y, p += step) {
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) storeN<8>(p + x, mul32Eight(p + x, m));
    // The tail follows Mul32's order of operations. Blocks 2 or 4 samples wide are done entirely
    // here.
    for (; x < width; ++x) p[x] = clampByte(addw32(addw32(mulw32(weight, p[x]), rnd) >> sh, offset));
  }
}

// Computes ((w1 a + w2 b + rnd) >> sh) + offset, clamped to a byte. d may be the same buffer as a
// or b when their steps agree, because each group of 8 is read from both sources before it is
// written. sh must be 0..31 for the scalar shift to be defined.
void weighted32Rows(const uint8_t* a, int32_t sa, const uint8_t* b, int32_t sb, uint8_t* d, int32_t sd, int32_t w1,
                    int32_t w2, int32_t rnd, uint32_t sh, int32_t offset, int32_t width, int32_t height) {
  const __m128i vw1 = _mm_set1_epi32(w1), vw2 = _mm_set1_epi32(w2), vr = _mm_set1_epi32(rnd);
  const __m128i vo = _mm_set1_epi32(offset), vs = _mm_cvtsi32_si128(int32_t(sh)), zero = _mm_setzero_si128();
  for (int32_t y = 0; y < height; ++y, a += sa, b += sb, d += sd) {
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
      const __m128i va = _mm_unpacklo_epi8(loadN<8>(a + x), zero);
      const __m128i vb = _mm_unpacklo_epi8(loadN<8>(b + x), zero);
      __m128i lo = _mm_add_epi32(_mm_mullo_epi32(_mm_unpacklo_epi16(va, zero), vw1),
                                 _mm_mullo_epi32(_mm_unpacklo_epi16(vb, zero), vw2));
      __m128i hi = _mm_add_epi32(_mm_mullo_epi32(_mm_unpackhi_epi16(va, zero), vw1),
                                 _mm_mullo_epi32(_mm_unpackhi_epi16(vb, zero), vw2));
      lo = _mm_add_epi32(_mm_sra_epi32(_mm_add_epi32(lo, vr), vs), vo);
      hi = _mm_add_epi32(_mm_sra_epi32(_mm_add_epi32(hi, vr), vs), vo);
      const __m128i r = _mm_packs_epi32(lo, hi);
      storeN<8>(d + x, _mm_packus_epi16(r, r));
    }
    for (; x < width; ++x)
      d[x] = clampByte(addw32(addw32(addw32(mulw32(w1, a[x]), mulw32(w2, b[x])), rnd) >> sh, offset));
  }
}

void ownzoriWeightedAverage_H264_8u_C1IR(const uint8_t* a, uint8_t* b, int32_t step, int32_t w1, int32_t w2,
                                         int32_t shift, int32_t offset, int32_t width, int32_t height) {
  // Shift 5 gives rounding 16; zero or a negative shift gives no rounding and a shift count of 0.
  // The mask keeps the count of 1u << below 32 whatever is passed, and the clamp does the same for
  // the final shift.
  const int32_t rnd = shift > 0 ? int32_t(1u << ((shift - 1) & 31)) : 0;
  const uint32_t sh = uint32_t(clamp3<int32_t>(shift, 0, 31));
  weighted32Rows(a, step, b, step, b, step, w1, w2, rnd, sh, offset, width, height);
}

namespace {

// Interleaved uni-directional weighting in saturating 16-bit lanes.
template <int N>
inline void uniC2Row(uint8_t* p, __m128i w, __m128i rnd, __m128i sh, __m128i off) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i x = loadN<N>(p);
  auto lane = [&](__m128i v) {
    // The product is exact for signed-byte weights, but rounding reaches 16384 at logWD 15, so the
    // addition can saturate: 127 * 255 + 16384 = 48769 is held at 32767 before the shift.
    const __m128i s = _mm_adds_epi16(_mm_mullo_epi16(v, w), rnd);
    return _mm_adds_epi16(_mm_sra_epi16(s, sh), off);
  };
  // Each half starts at an even byte, so its lanes run Cb, Cr, Cb, Cr and line up with the weights
  // and offsets from pairs16.
  const __m128i lo = lane(_mm_unpacklo_epi8(x, zero));
  const __m128i hi = N == 16 ? lane(_mm_unpackhi_epi8(x, zero)) : lo;
  storeN<N>(p, _mm_packus_epi16(lo, hi));
}

// Pair weights laid out per byte of an interleaved row: Cb, Cr, Cb, Cr, ...
inline __m128i pairs16(int8_t cb, int8_t cr) {
  // Going through uint16_t stops a negative cb from spreading sign bits into cr's half: cb = -1
  // and cr = 2 give 0x0002FFFF.
  return _mm_set1_epi32(int32_t((uint32_t(uint16_t(int16_t(cr))) << 16) | uint16_t(int16_t(cb))));
}

template <int N>
void uniC2Rows(uint8_t* p, int32_t step, int32_t height, const ChromaWeightArgs* wt) {
  const uint32_t logWD = uint32_t(wt->logWD) & 15;
  const __m128i w = pairs16(wt->weightCb, wt->weightCr);
  const __m128i off = pairs16(wt->offsetCb, wt->offsetCr);
  // logWD 0 needs its own case, since logWD - 1 would wrap to a huge shift count.
  const __m128i rnd = _mm_set1_epi16(int16_t(logWD ? 1 << (logWD - 1) : 0));
  const __m128i sh = _mm_cvtsi32_si128(int32_t(logWD));
  for (int32_t y = 0; y < height; ++y, p += step) {
    // loadN and storeN go up to 16 bytes, so a 32-byte row is done as two halves with the same
    // constants.
    if constexpr (N == 32) {
      uniC2Row<16>(p, w, rnd, sh, off);
      uniC2Row<16>(p + 16, w, rnd, sh, off);
    } else {
      uniC2Row<N>(p, w, rnd, sh, off);
    }
  }
}

// Interleaved bi-directional weighting, exact in 32-bit lanes.
struct BiC2 {
  __m128i w, rnd, off, sh;
  BiC2(const ChromaWeightArgs* a, const ChromaWeightArgs* b) {
    // The shift comes from a alone; b's logWD is not read.
    const uint32_t logWD = uint32_t(a->logWD) & 15;
    auto pair = [](int32_t lo, int32_t hi) { return (uint32_t(uint16_t(hi)) << 16) | uint16_t(lo); };
    // Each 32-bit lane holds both sources' weights for one component, so the multiply-add in apply
    // yields wa * a + wb * b for one sample.
    w = _mm_setr_epi32(int32_t(pair(a->weightCb, b->weightCb)), int32_t(pair(a->weightCr, b->weightCr)),
                       int32_t(pair(a->weightCb, b->weightCb)), int32_t(pair(a->weightCr, b->weightCr)));
    // The offsets are averaged with halves rounded up: 3 and 4 give 4, -3 and -4 give -3.
    const int32_t oCb = (a->offsetCb + b->offsetCb + 1) >> 1, oCr = (a->offsetCr + b->offsetCr + 1) >> 1;
    off = _mm_setr_epi32(oCb, oCr, oCb, oCr);
    rnd = _mm_set1_epi32(1 << logWD);
    sh = _mm_cvtsi32_si128(int32_t(logWD + 1));
  }
  // With logWD 5, both weights 32 and samples 100 and 103, (3200 + 3296 + 32) >> 6 = 102, and then
  // the averaged offset is added.
  __m128i apply(__m128i pairs) const {
    return _mm_add_epi32(_mm_sra_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, w), rnd), sh), off);
  }
};

// N bytes (4, 8 or 16) of one interleaved row.
template <int N>
inline void biC2Row(const uint8_t* a, const uint8_t* b, uint8_t* d, const BiC2& k) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i va = loadN<N>(a), vb = loadN<N>(b);
  auto half = [&](__m128i ab) {
    const __m128i r = _mm_packs_epi32(k.apply(_mm_unpacklo_epi8(ab, zero)), k.apply(_mm_unpackhi_epi8(ab, zero)));
    return r;
  };
  // Zipping the sources gives a0 b0 a1 b1 ..., which half widens to the 16-bit (a, b) pairs that
  // apply expects. The low 8 bytes of each source fill lo, so a second half is needed for N = 16
  // only.
  const __m128i lo = half(_mm_unpacklo_epi8(va, vb));
  const __m128i hi = N == 16 ? half(_mm_unpackhi_epi8(va, vb)) : lo;
  storeN<N>(d, _mm_packus_epi16(lo, hi));
}

template <int N>
void biC2Rows(const BidirBlockArgs* blk, const BiC2& k) {
  const uint8_t* a = blk->pSrc1;
  const uint8_t* b = blk->pSrc2;
  uint8_t* d = blk->pDst;
  for (int32_t y = 0; y < blk->height; ++y, a += blk->src1Step, b += blk->src2Step, d += blk->dstStep) {
    if constexpr (N == 32) {
      biC2Row<16>(a, b, d, k);
      biC2Row<16>(a + 16, b + 16, d + 16, k);
    } else {
      biC2Row<N>(a, b, d, k);
    }
  }
}

}  // namespace

void ownzoriUniDirWeightBlock_H264_8u_C2R(const BidirBlockArgs* blk, const ChromaWeightArgs* wt) {
  // The templates count bytes, so width 2 selects 4. Width 16 lands in default, as would any width
  // the exports refuse, with 32 bytes rewritten per row.
  switch (blk->width) {
    case 2: uniC2Rows<4>(blk->pDst, blk->dstStep, blk->height, wt); break;
    case 4: uniC2Rows<8>(blk->pDst, blk->dstStep, blk->height, wt); break;
    case 8: uniC2Rows<16>(blk->pDst, blk->dstStep, blk->height, wt); break;
    default: uniC2Rows<32>(blk->pDst, blk->dstStep, blk->height, wt); break;
  }
}

void ownzoriBiDirWeightBlock_H264_8u_C2R(const BidirBlockArgs* blk, const ChromaWeightArgs* w1,
                                         const ChromaWeightArgs* w2) {
  const BiC2 k(w1, w2);
  switch (blk->width) {
    case 2: biC2Rows<4>(blk, k); break;
    case 4: biC2Rows<8>(blk, k); break;
    case 8: biC2Rows<16>(blk, k); break;
    default: biC2Rows<32>(blk, k); break;
  }
}

namespace ref {

void uniWeight(uint8_t* p, int32_t step, uint32_t logWD, int32_t weight, int32_t offset, int32_t width,
               int32_t height) {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t& s = p[int64_t(y) * step + x];
      s = clampByte(addw32(addw32(mulw32(weight, s), uniRound(logWD)) >> uniShift(logWD), offset));
    }
}

void uniWeightC2(const BidirBlockArgs* blk, const ChromaWeightArgs* wt) {
  const uint32_t logWD = uint32_t(wt->logWD) & 15;
  const int32_t rnd = logWD ? 1 << (logWD - 1) : 0;
  for (int32_t y = 0; y < blk->height; ++y)
    for (int32_t x = 0; x < 2 * blk->width; ++x) {
      uint8_t& s = blk->pDst[int64_t(y) * blk->dstStep + x];
      const int32_t w = (x & 1) ? wt->weightCr : wt->weightCb;
      const int32_t o = (x & 1) ? wt->offsetCr : wt->offsetCb;
      // sat16 is applied wherever uniC2Row has a saturating addition, so both clip at the same
      // points.
      const int32_t sum = sat16(int32_t(sat16(w * s + rnd)) >> logWD) + o;
      s = clampByte(sat16(sum));
    }
}

void biWeightC2(const BidirBlockArgs* blk, const ChromaWeightArgs* w1, const ChromaWeightArgs* w2) {
  const uint32_t logWD = uint32_t(w1->logWD) & 15;
  for (int32_t y = 0; y < blk->height; ++y)
    for (int32_t x = 0; x < 2 * blk->width; ++x) {
      const bool cr = x & 1;
      const int32_t a = blk->pSrc1[int64_t(y) * blk->src1Step + x];
      const int32_t b = blk->pSrc2[int64_t(y) * blk->src2Step + x];
      const int32_t wa = cr ? w1->weightCr : w1->weightCb, wb = cr ? w2->weightCr : w2->weightCb;
      const int32_t oa = cr ? w1->offsetCr : w1->offsetCb, ob = cr ? w2->offsetCr : w2->offsetCb;
      blk->pDst[int64_t(y) * blk->dstStep + x] =
          clampByte(((wa * a + wb * b + (1 << logWD)) >> (logWD + 1)) + ((oa + ob + 1) >> 1));
    }
}

}  // namespace ref
}  // namespace zorvc

using namespace zorvc;

namespace {

constexpr bool isSide(int32_t v) { return v == 2 || v == 4 || v == 8 || v == 16; }

inline ZorStatus checkSides(int32_t width, int32_t height) {
  if (!isSide(height)) return StatusBadSize;
  if (!isSide(width)) return StatusBadSize;
  return StatusOk;
}

// Interleaved rows span 2 * width bytes; a shorter step would overlap rows.
ZorStatus checkPairStep(int32_t step, int32_t width) {
  // Runs before checkSides, so width can be any int32_t here; 64-bit arithmetic keeps 2 * width
  // from overflowing.
  return int64_t(step) < 2 * int64_t(width) ? StatusBadStep : StatusOk;
}

// The size checks and every other block; with the exports' arguments, so
// that they reach it by a tail jump and need no stack frame.
[[gnu::noinline]] ZorStatus uniDirWeightOther(uint8_t* pSrcDst, int32_t step, uint32_t logWD, int32_t weight,
                                              int32_t offset, int32_t width, int32_t height) {
  ZORVC_TRY(checkSides(width, height));
  ownzoriUniDirWeightBlock_H264_8u_C1R(pSrcDst, step, logWD, weight, offset, width, height);
  return StatusOk;
}

// Both one-plane exports.
[[gnu::always_inline]] inline ZorStatus uniDirWeight(uint8_t* pSrcDst, int32_t step, uint32_t logWD, int32_t weight,
                                                     int32_t offset, int32_t width, int32_t height) {
  if (pSrcDst == nullptr) return StatusNullPointer;
  // Compared as unsigned, a negative step counts as a huge value and passes, so rows may run
  // upwards in memory.
  if (uint32_t(step) < uint32_t(width)) return StatusBadStep;
  // 16x16 passes the size checks: the common block is tested for first.
  if (width == 16 && height == 16 && uniWeight16x16(pSrcDst, step, logWD, weight, offset)) return StatusOk;
  return uniDirWeightOther(pSrcDst, step, logWD, weight, offset, width, height);
}

}  // namespace

extern "C" {

ZorStatus zoriUniDirWeightBlock_H264_8u_C1R(uint8_t* pSrcDst, int32_t step, uint32_t logWD, int32_t weight,
                                            int32_t offset, int32_t width, int32_t height) {
  return uniDirWeight(pSrcDst, step, logWD, weight, offset, width, height);
}

ZorStatus zoriUniDirWeightBlock_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t logWD, int32_t weight,
                                             int32_t offset, int32_t width, int32_t height) {
  return uniDirWeight(pSrcDst, step, logWD, weight, offset, width, height);
}

ZorStatus zoriUniDirWeightBlock_H264_8u_C2R(const BidirBlockArgs* pBlock, const ChromaWeightArgs* pWeights) {
  // These two are tested first because the next checks read through pBlock. Of the block's
  // pointers just pDst is needed, as the weighting is done in place.
  ZORVC_TRY(checkNotNull(pBlock, pWeights));
  ZORVC_TRY(checkNotNull(pBlock->pDst));
  ZORVC_TRY(checkPairStep(pBlock->dstStep, pBlock->width));
  ZORVC_TRY(checkSides(pBlock->width, pBlock->height));
  ownzoriUniDirWeightBlock_H264_8u_C2R(pBlock, pWeights);
  return StatusOk;
}

ZorStatus zoriBiDirWeightBlock_H264_8u_C2R(const BidirBlockArgs* pBlock, const ChromaWeightArgs* pWeights1,
                                           const ChromaWeightArgs* pWeights2) {
  ZORVC_TRY(checkNotNull(pBlock, pWeights1, pWeights2));
  ZORVC_TRY(checkNotNull(pBlock->pSrc1, pBlock->pSrc2, pBlock->pDst));
  ZORVC_TRY(checkPairStep(pBlock->src1Step, pBlock->width));
  ZORVC_TRY(checkPairStep(pBlock->dstStep, pBlock->width));
  ZORVC_TRY(checkSides(pBlock->width, pBlock->height));
  ownzoriBiDirWeightBlock_H264_8u_C2R(pBlock, pWeights1, pWeights2);
  return StatusOk;
}

ZorStatus zoriWeightedAverage_H264_8u_C1IR(const uint8_t* pSrc1, uint8_t* pSrc2Dst, int32_t step, int32_t w1,
                                           int32_t w2, int32_t shift, int32_t offset, int32_t width, int32_t height) {
  ZORVC_TRY(checkNotNull(pSrc1, pSrc2Dst));
  // The comparison is signed, so with a valid width a negative step is refused, unlike in
  // uniDirWeight.
  if (width > step) return StatusBadStep;
  ZORVC_TRY(checkSides(width, height));
  ownzoriWeightedAverage_H264_8u_C1IR(pSrc1, pSrc2Dst, step, w1, w2, shift, offset, width, height);
  return StatusOk;
}

}  // extern "C"
