/*
 * Computes current-minus-prediction differences for bidirectionally predicted blocks, either for
 * one component or with interleaved component pairs split into two outputs. An exported function
 * checks its pointers, packs the two position codes into a table index and calls the entry found
 * there. That entry turns the index back into compile-time positions, adds its row count and goes
 * through a width wrapper to bidirRows, where the arithmetic is done. Exports take the current
 * block first but kernels take both references first, so the argument order changes at the table
 * call. The function in ref computes the same differences one sample at a time.
 */
#include <utility>

#include "core/checks.h"
#include "core/diff.h"
#include "zorvc/core_blocks.h"

namespace zorvc {
namespace {

using blk::HalfPel;
using blk::rowAt;

// Each reference predicted (and rounded) at its own position, then the two
// predictions averaged half up whatever roundControl is. W bytes a row;
// N = 2 for two interleaved components.
template <int W, int N, HalfPel F, HalfPel B>
inline void bidirRows(int rows, const uint8_t* refF, int32_t refFStep, const uint8_t* refB, int32_t refBStep,
                      const uint8_t* cur, int32_t curStep, int16_t* diff1, int32_t diff1Step, int16_t* diff2,
                      int32_t diff2Step, int32_t rc) {
  blk::HalfPelRows<W, N, F> pf(refF, refFStep, rc);
  blk::HalfPelRows<W, N, B> pb(refB, refBStep, rc);
  for (int y = 0; y < rows; ++y) {
    // The byte average is (f + b + 1) >> 1 with no overflow in between: predictions 10 and 11 give
    // 11, and a current sample of 9 then leaves -2.
    const __m128i a = _mm_avg_epu8(pf.row(y), pb.row(y));
    const uint8_t* c = rowAt(cur, curStep, y);
    if constexpr (N == 2) {
      // Moves the first component of the eight pairs to the low half and the second to the high
      // half. Current samples and prediction go through the same shuffle, which keeps them lined
      // up for the subtraction.
      const __m128i split = blk::load16(blk::kSplitPairs);
      const __m128i cs = _mm_shuffle_epi8(blk::load16(c), split), as = _mm_shuffle_epi8(a, split);
      // Samples are widened to 16 bits before subtracting because the result runs from -255 to
      // 255, which a byte cannot hold.
      blk::store16(rowAt(diff1, diff1Step, y), _mm_sub_epi16(blk::widenLo(cs), blk::widenLo(as)));
      blk::store16(rowAt(diff2, diff2Step, y), _mm_sub_epi16(blk::widenHi(cs), blk::widenHi(as)));
    } else if constexpr (W == 16) {
      const __m128i cv = blk::load16(c);
      // A row fills sixteen int16_t, 32 bytes, so a difference step of smaller magnitude would
      // make rows overwrite each other.
      int16_t* d = rowAt(diff1, diff1Step, y);
      blk::store16(d, _mm_sub_epi16(blk::widenLo(cv), blk::widenLo(a)));
      blk::store16(d + 8, _mm_sub_epi16(blk::widenHi(cv), blk::widenHi(a)));
    } else {
      // Only the low eight lanes of the average are used here; the row gives eight differences, 16
      // bytes.
      blk::store16(rowAt(diff1, diff1Step, y), _mm_sub_epi16(blk::widenLo(blk::load8(c)), blk::widenLo(a)));
    }
  }
}

// The three kernel sets: 16-wide, 8-wide and two-component, row count first.
template <HalfPel F, HalfPel B>
void bidir16(int rows, const uint8_t* refF, int32_t refFStep, const uint8_t* refB, int32_t refBStep,
             const uint8_t* cur, int32_t curStep, int16_t* diff, int32_t diffStep, int32_t rc) {
  // With N = 1 the second output is never touched, so a null pointer and a zero step can stand in
  // for it.
  bidirRows<16, 1, F, B>(rows, refF, refFStep, refB, refBStep, cur, curStep, diff, diffStep, nullptr, 0, rc);
}
template <HalfPel F, HalfPel B>
void bidir8(int rows, const uint8_t* refF, int32_t refFStep, const uint8_t* refB, int32_t refBStep,
            const uint8_t* cur, int32_t curStep, int16_t* diff, int32_t diffStep, int32_t rc) {
  bidirRows<8, 1, F, B>(rows, refF, refFStep, refB, refBStep, cur, curStep, diff, diffStep, nullptr, 0, rc);
}
template <HalfPel F, HalfPel B>
void bidirC2(int rows, const uint8_t* refF, int32_t refFStep, const uint8_t* refB, int32_t refBStep,
             const uint8_t* cur, int32_t curStep, int16_t* diff1, int32_t diff1Step, int16_t* diff2,
             int32_t diff2Step, int32_t rc) {
  // W counts bytes, not pairs: 16 bytes a row put eight differences in each output.
  bidirRows<16, 2, F, B>(rows, refF, refFStep, refB, refBStep, cur, curStep, diff1, diff1Step, diff2, diff2Step,
                         rc);
}

// Table entries bind a kernel of a set to the export's row count.
template <int H, int I>
void entry16(const uint8_t* f, int32_t fs, const uint8_t* b, int32_t bs, const uint8_t* c, int32_t cs, int16_t* d,
             int32_t ds, int32_t rc) {
  bidir16<blk::typePositionAt(I & 3), blk::typePositionAt(I >> 2)>(H, f, fs, b, bs, c, cs, d, ds, rc);
}
template <int H, int I>
void entry8(const uint8_t* f, int32_t fs, const uint8_t* b, int32_t bs, const uint8_t* c, int32_t cs, int16_t* d,
            int32_t ds, int32_t rc) {
  bidir8<blk::typePositionAt(I & 3), blk::typePositionAt(I >> 2)>(H, f, fs, b, bs, c, cs, d, ds, rc);
}
template <int H, int I>
void entryC2(const uint8_t* f, int32_t fs, const uint8_t* b, int32_t bs, const uint8_t* c, int32_t cs, int16_t* d1,
             int32_t ds1, int16_t* d2, int32_t ds2, int32_t rc) {
  bidirC2<blk::typePositionAt(I & 3), blk::typePositionAt(I >> 2)>(H, f, fs, b, bs, c, cs, d1, ds1, d2, ds2, rc);
}

// The pack expands in order from 0 to 15, so element i is the entry instantiated for index i. Wide
// selects 16 samples a row instead of 8, and H is the number of rows.
template <int H, bool Wide>
constexpr GetDiffBidirKernelTable makeTable() {
  return []<int... I>(std::integer_sequence<int, I...>) {
    if constexpr (Wide) return GetDiffBidirKernelTable{entry16<H, I>...};
    else return GetDiffBidirKernelTable{entry8<H, I>...};
  }(std::make_integer_sequence<int, 16>());
}
// Kept apart from makeTable because these entries take a second output block and so have another
// function type.
template <int H>
constexpr GetDiffBidirC2KernelTable makeC2Table() {
  return []<int... I>(std::integer_sequence<int, I...>) {
    return GetDiffBidirC2KernelTable{entryC2<H, I>...};
  }(std::make_integer_sequence<int, 16>());
}

}  // namespace

// The names give width before height, while the template takes the row count first: 16x8 is
// makeTable<8, true> and 8x16 is makeTable<16, false>. The extern declarations in diff.h give
// these const arrays external linkage, so that header must stay included here.
const GetDiffBidirKernelTable GetDiff16x16BKernelTable = makeTable<16, true>();
const GetDiffBidirKernelTable GetDiff16x8BKernelTable = makeTable<8, true>();
const GetDiffBidirKernelTable GetDiff8x16BKernelTable = makeTable<16, false>();
const GetDiffBidirKernelTable GetDiff8x8BKernelTable = makeTable<8, false>();
const GetDiffBidirKernelTable GetDiff8x4BKernelTable = makeTable<4, false>();
const GetDiffBidirC2KernelTable GetDiff8x8BC2KernelTable = makeC2Table<8>();
const GetDiffBidirC2KernelTable GetDiff8x4BC2KernelTable = makeC2Table<4>();

namespace ref {
// Here w counts bytes of a row, so a two-component block of eight pairs is passed as w = 16.
void getDiffBidir(int w, int h, int n, blk::HalfPel pf, blk::HalfPel pb, const uint8_t* cur, int32_t curStep,
                  const uint8_t* refF, int32_t refFStep, const uint8_t* refB, int32_t refBStep, int16_t* diff1,
                  int32_t diff1Step, int16_t* diff2, int32_t diff2Step, int rc) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int f = blk::predictSample(pf, refF, refFStep, x, y, n, rc);
      const int b = blk::predictSample(pb, refB, refBStep, x, y, n, rc);
      // Both predictions are already rounded under rc; this second rounding is half up in either
      // case, matching the byte average in bidirRows.
      const int16_t d = int16_t(rowAt(cur, curStep, y)[x] - ((f + b + 1) >> 1));
      // With two components, bytes 4 and 5 form one pair: x = 4 goes to diff1[2] and x = 5 to
      // diff2[2].
      if (n == 1) blk::putAt(rowAt(diff1, diff1Step, y), x, d);
      else if (x % 2 == 0) blk::putAt(rowAt(diff1, diff1Step, y), x / 2, d);
      else blk::putAt(rowAt(diff2, diff2Step, y), x / 2, d);
    }
}
}  // namespace ref

}  // namespace zorvc

using namespace zorvc;

namespace {
// Bits 0-1 of the index: forward position, bits 2-3: backward position.
constexpr int bidirIndex(int32_t mcTypeF, int32_t mcTypeB) { return ((mcTypeF & 0xC) >> 2) | (mcTypeB & 0xC); }
}  // namespace

// Position bits outside 0xC are masked off, so the index stays within 0 to 15. Forward code 8 and
// backward code 4 give 2 | 4 = 6, which the entry splits into 6 & 3 = 2 and 6 >> 2 = 1. Only the
// low bit of roundControl reaches the kernel, and the steps are passed on unchecked.
#define ZORVC_GETDIFF_B_C1(size)                                                                                \
  ZorStatus zoriGetDiff##size##B_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRefF,     \
                                          int32_t srcRefFStep, int32_t mcTypeF, const uint8_t* pSrcRefB,          \
                                          int32_t srcRefBStep, int32_t mcTypeB, int16_t* pDstDiff,                \
                                          int32_t dstDiffStep, int32_t roundControl) {                            \
    ZORVC_TRY(checkNotNull(pSrcCur, pSrcRefF, pSrcRefB, pDstDiff));                                               \
    GetDiff##size##BKernelTable[bidirIndex(mcTypeF, mcTypeB)](pSrcRefF, srcRefFStep, pSrcRefB, srcRefBStep,       \
                                                              pSrcCur, srcCurStep, pDstDiff, dstDiffStep,         \
                                                              roundControl & 1);                                  \
    return StatusOk;                                                                                              \
  }
// The size token is pasted into both the export name and the table name, so another size also
// needs a kernel table named to match.
ZORVC_GETDIFF_B_C1(16x16)
ZORVC_GETDIFF_B_C1(16x8)
ZORVC_GETDIFF_B_C1(8x16)
ZORVC_GETDIFF_B_C1(8x8)
ZORVC_GETDIFF_B_C1(8x4)

#define ZORVC_GETDIFF_B_C2(size)                                                                                 \
  ZorStatus zoriGetDiff##size##B_8u16s_C2P2(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRefF,   \
                                            int32_t srcRefFStep, int32_t mcTypeF, const uint8_t* pSrcRefB,        \
                                            int32_t srcRefBStep, int32_t mcTypeB, int16_t* pDstDiff1,             \
                                            int32_t dstDiff1Step, int16_t* pDstDiff2, int32_t dstDiff2Step,       \
                                            int32_t roundControl) {                                               \
    ZORVC_TRY(checkNotNull(pSrcCur, pSrcRefF, pSrcRefB, pDstDiff1, pDstDiff2));                                   \
    GetDiff##size##BC2KernelTable[bidirIndex(mcTypeF, mcTypeB)](pSrcRefF, srcRefFStep, pSrcRefB, srcRefBStep,     \
                                                                pSrcCur, srcCurStep, pDstDiff1, dstDiff1Step,     \
                                                                pDstDiff2, dstDiff2Step, roundControl & 1);       \
    return StatusOk;                                                                                              \
  }
ZORVC_GETDIFF_B_C2(8x8)
ZORVC_GETDIFF_B_C2(8x4)
