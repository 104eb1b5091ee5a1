/*
 * Adds residuals to 8-bit predictions, subtracts blocks into 16-bit differences and counts zero
 * coefficients. Exported functions check pointers, then call a vector kernel; the half-sample add
 * picks its kernel from a table by position and rounding. Each kernel has a scalar counterpart
 * under ref that follows the same 16-bit wrapping, so results also agree for extreme residuals.
 * Rows are addressed through byte steps, and elements may be unaligned.
 */
#include "core/block_arith.h"

#include "core/arith.h"
#include "core/block_arith_util.h"
#include "core/checks.h"
#include "zorvc/core_blocks.h"

namespace zorvc {
namespace {

using blk::getAt;
using blk::HalfPel;
using blk::putAt;
using blk::rowAt;

// Samples plus residual, formed in 16 bits (wrapping), then clamped to bytes.
inline __m128i addResidual8(__m128i samples8, const int16_t* res) {
  // The add wraps instead of saturating, so a huge residual can flip the result: 200 + 32767
  // becomes -32569, which the pack then clamps to 0, not 255.
  const __m128i sum = _mm_add_epi16(blk::widenLo(samples8), blk::load16(res));
  // Both halves of the packed vector hold the same eight bytes; callers store the low half.
  return _mm_packus_epi16(sum, sum);
}

// Position and rounding are template parameters, so each table entry is compiled without a per-row
// branch on them.
template <HalfPel P, int Rc>
void addHalfSample(const int16_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep, uint8_t* pDst,
                   int32_t dstStep) {
  // The row predictor carries the previous row in its vertical forms, so row() has to be called
  // for y = 0 to 7 in order. A ninth reference column is read only for horizontal positions, a
  // ninth row only for vertical ones.
  blk::HalfPelRows<8, 1, P> pred(pRef, refStep, Rc);
#pragma GCC unroll 8
  for (int y = 0; y < 8; ++y)
    blk::store8(rowAt(pDst, dstStep, y), addResidual8(pred.row(y), rowAt(pSrc, srcStep, y)));
}

template <HalfPel P, int Rc>
void addHalfSampleRef(const int16_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep, uint8_t* pDst,
                      int32_t dstStep) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The neighbour distance 1 and Rc match the template arguments of the vector version.
      const int p = blk::predictSample(P, pRef, refStep, x, y, 1, Rc);
      // wrap16 before the clamp reproduces the 16-bit add of the vector kernel; clamping the plain
      // int sum would differ once it passes 32767.
      rowAt(pDst, dstStep, y)[x] = clipU8(wrap16(p + getAt(rowAt(pSrc, srcStep, y), x)));
    }
}

// Table order: position (HalfSamplePositionFlags & 3), then rounding.
#define ZORVC_ADDHS_TABLE(fn)                                                                        \
  {fn<blk::fromPositionFlags(0), 0>, fn<blk::fromPositionFlags(0), 0>, fn<blk::fromPositionFlags(1), 0>, \
   fn<blk::fromPositionFlags(1), 1>, fn<blk::fromPositionFlags(2), 0>, fn<blk::fromPositionFlags(2), 1>, \
   fn<blk::fromPositionFlags(3), 0>, fn<blk::fromPositionFlags(3), 1>}

// W is the row width in samples and S the sample type, uint8_t or uint16_t. Each row is loaded
// before it is stored. The difference is kept modulo 2^16.
template <int W, class S>
void subtract(const S* a, int32_t aStep, const S* b, int32_t bStep, int16_t* d, int32_t dStep, int rows) {
  // Unrolled by eight: the 4- and 8-row forms become straight-line code (with
  // the forward transform inlined into its export, the 8-row form followed by
  // it measured as fast on a quiet machine and faster on a loaded one); the
  // 16-row forms run two passes.
#pragma GCC unroll 8
  for (int y = 0; y < rows; ++y) {
    const auto* ra = rowAt(a, aStep, y);
    const auto* rb = rowAt(b, bStep, y);
    int16_t* rd = rowAt(d, dStep, y);
    // For 16-bit samples eight fill a whole vector and four fill its low half, so the 4-wide form
    // loads and stores just 8 bytes. Differences wrap: 65535 - 0 is stored as -1.
    if constexpr (sizeof(S) == 2) {
      if constexpr (W == 8) blk::store16(rd, _mm_sub_epi16(blk::load16(ra), blk::load16(rb)));
      else blk::store8(rd, _mm_sub_epi16(blk::load8(ra), blk::load8(rb)));
    } else if constexpr (W == 4) {
      // Byte pairs (a, b) times (1, -1): one interleave instead of two
      // widenings; |a - b| <= 255, so no pair sum saturates. (The 8-wide
      // rows keep the widenings: the multiply's latency measured slower
      // ahead of the 8x8 transform.)
      blk::store8(rd, _mm_maddubs_epi16(_mm_unpacklo_epi8(blk::load4(ra), blk::load4(rb)),
                                        _mm_set1_epi16(int16_t(0xFF01))));
    } else if constexpr (W == 8) {
      blk::store16(rd, _mm_sub_epi16(blk::widenLo(blk::load8(ra)), blk::widenLo(blk::load8(rb))));
    } else {
      // Sixteen differences take 32 bytes, so the row is written as two vectors; rd + 8 counts
      // int16_t elements, not bytes.
      const __m128i va = blk::load16(ra), vb = blk::load16(rb);
      blk::store16(rd, _mm_sub_epi16(blk::widenLo(va), blk::widenLo(vb)));
      blk::store16(rd + 8, _mm_sub_epi16(blk::widenHi(va), blk::widenHi(vb)));
    }
  }
}

// Takes the size at run time. The subtraction is done in int32_t and then wrapped, matching the
// 16-bit vector subtraction for uint16_t input.
template <class S>
void subtractRef(const S* a, int32_t aStep, const S* b, int32_t bStep, int16_t* d, int32_t dStep, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      putAt(rowAt(d, dStep, y), x, wrap16(int32_t(getAt(rowAt(a, aStep, y), x)) - getAt(rowAt(b, bStep, y), x)));
}

}  // namespace

// Entries 0 and 1 are the same function, because a full-sample position averages nothing and so
// has no rounding to choose.
const AddHalfSampleKernel ownzoriAddHalfSample8x8_16s8u_C1RS[8] = ZORVC_ADDHS_TABLE(addHalfSample);

void ownzoriAdd8x8_16s8u_C1IRS(const int16_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep) {
#pragma GCC unroll 8
  for (int y = 0; y < 8; ++y) {
    uint8_t* d = rowAt(pSrcDst, srcDstStep, y);
    // The eight samples are loaded before the same eight bytes are overwritten.
    blk::store8(d, addResidual8(blk::load8(d), rowAt(pSrc, srcStep, y)));
  }
}

void ownzoriAddC8x8_16s8u_C1IR(int16_t value, uint8_t* pSrcDst, int32_t step) {
  // One vector holds the constant in all eight lanes and serves every row.
  const __m128i v = _mm_set1_epi16(value);
#pragma GCC unroll 8
  for (int y = 0; y < 8; y += 2) {
    uint8_t* d0 = rowAt(pSrcDst, step, y);
    uint8_t* d1 = rowAt(pSrcDst, step, y + 1);
    const __m128i s0 = _mm_add_epi16(blk::widenLo(blk::load8(d0)), v);
    const __m128i s1 = _mm_add_epi16(blk::widenLo(blk::load8(d1)), v);
    // Packing clamps two rows at once, row y into the low eight bytes and row y + 1 into the high
    // eight. With value -5, a sample of 3 becomes 0 and one of 20 becomes 15.
    const __m128i packed = _mm_packus_epi16(s0, s1);
    blk::store8(d0, packed);
    blk::store8(d1, _mm_unpackhi_epi64(packed, packed));
  }
}

// Expects 64 consecutive values with no row step and returns 0 to 64.
int32_t ownzoriCountZeros8x8_16s_C1(const int16_t* pSrc) {
  const __m128i z = _mm_setzero_si128();
  int32_t n = 0;
#pragma GCC unroll 8
  for (int i = 0; i < 64; i += 16) {
    // Equal lanes become all ones. The signed pack keeps them as 0xFF bytes, so the byte mask has
    // exactly one bit per coefficient and the popcount adds up to 16 per pass.
    const __m128i a = _mm_cmpeq_epi16(blk::load16(pSrc + i), z);
    const __m128i b = _mm_cmpeq_epi16(blk::load16(pSrc + i + 8), z);
    n += __builtin_popcount(uint32_t(_mm_movemask_epi8(_mm_packs_epi16(a, b))));
  }
  return n;
}

// Subtraction kernels and their references, one pair per size and type.
#define ZORVC_SUB_KERNELS(name, S, W)                                                                   \
  void name(const S* pSrc1, int32_t src1Step, const S* pSrc2, int32_t src2Step, int16_t* pDst, int32_t dstStep) { \
    subtract<W>(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, W);                                    \
  }                                                                                                     \
  namespace ref {                                                                                       \
  void name(const S* pSrc1, int32_t src1Step, const S* pSrc2, int32_t src2Step, int16_t* pDst, int32_t dstStep) { \
    subtractRef(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, W, W);                                 \
  }                                                                                                     \
  }
// Each line defines the vector kernel and, in ref, its scalar counterpart under the same name; W
// is passed as the row count too, so the blocks are square.
ZORVC_SUB_KERNELS(ownzoriSub16x16_8u16s_C1R, uint8_t, 16)
ZORVC_SUB_KERNELS(ownzoriSub8x8_8u16s_C1R, uint8_t, 8)
ZORVC_SUB_KERNELS(ownzoriSub4x4_8u16s_C1R, uint8_t, 4)
ZORVC_SUB_KERNELS(ownzoriSub8x8_16u16s_C1R, uint16_t, 8)
ZORVC_SUB_KERNELS(ownzoriSub4x4_16u16s_C1R, uint16_t, 4)

namespace ref {
// Built by the same macro as the vector table, so one index selects matching functions in both.
const AddHalfSampleKernel ownzoriAddHalfSample8x8_16s8u_C1RS[8] = ZORVC_ADDHS_TABLE(addHalfSampleRef);

void ownzoriAdd8x8_16s8u_C1IRS(const int16_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t& s = rowAt(pSrcDst, srcDstStep, y)[x];
      // The sum is wrapped to 16 bits before the clamp, as in addResidual8.
      s = clipU8(wrap16(s + getAt(rowAt(pSrc, srcStep, y), x)));
    }
}
void ownzoriAddC8x8_16s8u_C1IR(int16_t value, uint8_t* pSrcDst, int32_t step) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t& s = rowAt(pSrcDst, step, y)[x];
      s = clipU8(wrap16(s + value));
    }
}
int32_t ownzoriCountZeros8x8_16s_C1(const int16_t* pSrc) {
  int32_t n = 0;
  for (int i = 0; i < 64; ++i) n += getAt(pSrc, i) == 0;
  return n;
}
}  // namespace ref

}  // namespace zorvc

using namespace zorvc;

ZorStatus zoriAdd8x8HP_16s8u_C1RS(const int16_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                  uint8_t* pDst, int32_t dstStep, int32_t acc, int32_t roundControl) {
  ZORVC_TRY(checkNotNull(pSrc, pRef, pDst));
  // Masking keeps the index in 0..7 whatever other bits the caller sets. acc = 3 with roundControl
  // = 1 gives 3 * 2 + 1 = 7, the diagonal position with halves rounded down.
  ownzoriAddHalfSample8x8_16s8u_C1RS[(acc & 3) * 2 + (roundControl & 1)](pSrc, srcStep, pRef, refStep, pDst,
                                                                           dstStep);
  return StatusOk;
}

ZorStatus zoriAdd8x8_16s8u_C1IRS(const int16_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep) {
  ZORVC_TRY(checkNotNull(pSrc, pSrcDst));
  ownzoriAdd8x8_16s8u_C1IRS(pSrc, srcStep, pSrcDst, srcDstStep);
  return StatusOk;
}

ZorStatus zoriAddC8x8_16s8u_C1IR(int16_t value, uint8_t* pSrcDst, int32_t step) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  ownzoriAddC8x8_16s8u_C1IR(value, pSrcDst, step);
  return StatusOk;
}

ZorStatus zoriCountZeros8x8_16s_C1(const int16_t* pSrc, int32_t* pCount) {
  // The count is written only once both pointers have passed, so a failed call leaves no result.
  ZORVC_TRY(checkNotNull(pCount, pSrc));
  *pCount = ownzoriCountZeros8x8_16s_C1(pSrc);
  return StatusOk;
}

// Pastes the suffix onto both the exported name and its kernel, so the two must keep matching
// suffixes. The unqualified call finds the vector kernel; the one in ref would need its namespace
// named.
#define ZORVC_SUB_EXPORT(name, S)                                                                    \
  ZorStatus zori##name(const S* pSrc1, int32_t src1Step, const S* pSrc2, int32_t src2Step, int16_t* pDst, \
                       int32_t dstStep) {                                                            \
    ZORVC_TRY(checkNotNull(pSrc1, pSrc2, pDst));                                                     \
    ownzori##name(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep);                                  \
    return StatusOk;                                                                                 \
  }
ZORVC_SUB_EXPORT(Sub16x16_8u16s_C1R, uint8_t)
ZORVC_SUB_EXPORT(Sub8x8_8u16s_C1R, uint8_t)
ZORVC_SUB_EXPORT(Sub4x4_8u16s_C1R, uint8_t)
ZORVC_SUB_EXPORT(Sub8x8_16u16s_C1R, uint16_t)
ZORVC_SUB_EXPORT(Sub4x4_16u16s_C1R, uint16_t)
