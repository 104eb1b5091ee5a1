/*
 * Subtracts a prediction, built from a reference block at a full or half-sample position, from a
 * block of bytes and stores 16-bit differences, for one channel or two interleaved ones. Apart
 * from 4x4, which subtracts the reference directly, a public function passes the table of its
 * block size to a shared helper, which checks the pointers and picks the kernel. The kernel takes
 * prediction rows from blk::HalfPelRows and subtracts them row by row. The position is a template
 * parameter, so it is chosen once per block and not per sample. Namespace ref holds scalar forms
 * that work one sample at a time.
 */
#include "core/diff.h"

#include <array>
#include <utility>

#include "core/checks.h"
#include "zorvc/core_blocks.h"

namespace zorvc {
namespace {

using blk::HalfPel;
using blk::rowAt;

// cur - pred for W (8 or 16) samples, and the prediction itself when asked.
template <int W, bool Pred>
inline void storeDiffRow(__m128i cur, __m128i p, int16_t* diff, int16_t* pred) {
  // The bytes are widened before subtracting because the result spans -255..255: 10 against a
  // prediction of 250 gives -240. With W = 8, only eight values per row are written.
  blk::store16(diff, _mm_sub_epi16(blk::widenLo(cur), blk::widenLo(p)));
  if constexpr (W == 16) blk::store16(diff + 8, _mm_sub_epi16(blk::widenHi(cur), blk::widenHi(p)));
  if constexpr (Pred) {
    blk::store16(pred, blk::widenLo(p));
    if constexpr (W == 16) blk::store16(pred + 8, blk::widenHi(p));
  }
}

template <int W>
inline __m128i loadCur(const uint8_t* p) {
  if constexpr (W == 16) return blk::load16(p);
  else return blk::load8(p);
}

template <int W, HalfPel P, bool Pred>
inline void getDiffRows(const uint8_t* ref, int32_t refStep, const uint8_t* cur, int32_t curStep, int16_t* diff,
                        int32_t diffStep, int16_t* pred, int32_t predStep, int32_t rc, int rows) {
  blk::HalfPelRows<W, 1, P> p(ref, refStep, rc);
  // One HalfPelRows object serves the whole block and is asked for each row once, in rising order.
  // Without Pred the predictor pointer may be null, so no row address is formed from it.
  for (int y = 0; y < rows; ++y)
    storeDiffRow<W, Pred>(loadCur<W>(rowAt(cur, curStep, y)), p.row(y), rowAt(diff, diffStep, y),
                          Pred ? rowAt(pred, predStep, y) : nullptr);
}

// 16-wide kernels have their height fixed; 8-wide ones take it as a
// parameter and the table entry binds it.
template <int H, HalfPel P, bool Pred>
void getDiff16(const uint8_t* ref, int32_t refStep, const uint8_t* cur, int32_t curStep, int16_t* diff,
               int32_t diffStep, int16_t* pred, int32_t predStep, int32_t rc) {
  getDiffRows<16, P, Pred>(ref, refStep, cur, curStep, diff, diffStep, pred, predStep, rc, H);
}
template <HalfPel P, bool Pred>
void getDiff8(const uint8_t* ref, int32_t refStep, const uint8_t* cur, int32_t curStep, int16_t* diff,
              int32_t diffStep, int16_t* pred, int32_t predStep, int32_t rc, int rows) {
  // The row count is a run-time argument here, so the heights 16, 8 and 4 share one body for each
  // position and predictor choice.
  getDiffRows<8, P, Pred>(ref, refStep, cur, curStep, diff, diffStep, pred, predStep, rc, rows);
}
template <int H, HalfPel P, bool Pred>
void getDiff8Rows(const uint8_t* ref, int32_t refStep, const uint8_t* cur, int32_t curStep, int16_t* diff,
                  int32_t diffStep, int16_t* pred, int32_t predStep, int32_t rc) {
  // The table's function type has no height parameter, so this wrapper supplies H.
  getDiff8<P, Pred>(ref, refStep, cur, curStep, diff, diffStep, pred, predStep, rc, H);
}

// Entries 4k + 2 and 4k + 3 repeat 4k: they cannot be selected.
template <template <int, HalfPel, bool> class Bind, int H>
constexpr std::array<GetDiffKernel, 16> makeTable() {
  return []<size_t... I>(std::index_sequence<I...>) {
    return std::array<GetDiffKernel, 16>{Bind<H, blk::typePositionAt(int(I) / 4), (I % 4) == 1>::fn...};
  }(std::make_index_sequence<16>());
}
// makeTable takes a class template as its Bind parameter, and a function template cannot be passed
// that way, so the kernel is wrapped in a static member.
template <int H, HalfPel P, bool Pred>
struct Bind16 {
  static constexpr GetDiffKernel fn = getDiff16<H, P, Pred>;
};
template <int H, HalfPel P, bool Pred>
struct Bind8 {
  static constexpr GetDiffKernel fn = getDiff8Rows<H, P, Pred>;
};

template <HalfPel P>
void getDiffC2(const uint8_t* ref, int32_t refStep, const uint8_t* cur, int32_t curStep, int16_t* diff1,
               int32_t diff1Step, int16_t* diff2, int32_t diff2Step, int32_t rc, int rows) {
  const __m128i split = blk::load16(blk::kSplitPairs);
  // The channel argument is 2 because neighbours of the same channel lie two bytes apart in an
  // interleaved row; the single-channel kernels pass 1.
  blk::HalfPelRows<16, 2, P> p(ref, refStep, rc);
  for (int y = 0; y < rows; ++y) {
    // Sixteen bytes are eight sample pairs. Current and predicted rows are split with the same
    // mask, so the low halves give the first channel's differences and the high halves the
    // second's.
    const __m128i c = _mm_shuffle_epi8(blk::load16(rowAt(cur, curStep, y)), split);
    const __m128i q = _mm_shuffle_epi8(p.row(y), split);
    blk::store16(rowAt(diff1, diff1Step, y), _mm_sub_epi16(blk::widenLo(c), blk::widenLo(q)));
    blk::store16(rowAt(diff2, diff2Step, y), _mm_sub_epi16(blk::widenHi(c), blk::widenHi(q)));
  }
}
template <int H, HalfPel P>
void getDiffC2Rows(const uint8_t* ref, int32_t refStep, const uint8_t* cur, int32_t curStep, int16_t* diff1,
                   int32_t diff1Step, int16_t* diff2, int32_t diff2Step, int32_t rc) {
  getDiffC2<P>(ref, refStep, cur, curStep, diff1, diff1Step, diff2, diff2Step, rc, H);
}
template <int H>
constexpr std::array<GetDiffC2Kernel, 4> makeC2Table() {
  // Slot i must hold position i as numbered by blk::typeFlagsIndex, which getDiffC2 uses as the
  // index.
  return {getDiffC2Rows<H, blk::typePositionAt(0)>, getDiffC2Rows<H, blk::typePositionAt(1)>,
          getDiffC2Rows<H, blk::typePositionAt(2)>, getDiffC2Rows<H, blk::typePositionAt(3)>};
}

void getDiff4x4(const uint8_t* cur, int32_t curStep, const uint8_t* ref, int32_t refStep, int16_t* diff,
                int32_t diffStep) {
  // Four bytes widen to four 16-bit lanes, so the eight bytes stored are exactly one row of
  // differences. The current block comes first in the parameters here, unlike in the table
  // kernels.
  for (int y = 0; y < 4; ++y)
    blk::store8(rowAt(diff, diffStep, y), _mm_sub_epi16(blk::widenLo(blk::load4(rowAt(cur, curStep, y))),
                                                        blk::widenLo(blk::load4(rowAt(ref, refStep, y)))));
}

}  // namespace

// In the table names the first number is the width, set by the choice of Bind16 or Bind8, and the
// second is the height passed as H.
const std::array<GetDiffKernel, 16> GetDiff16x16KernelTable = makeTable<Bind16, 16>();
const std::array<GetDiffKernel, 16> GetDiff16x8KernelTable = makeTable<Bind16, 8>();
const std::array<GetDiffKernel, 16> GetDiff8x16KernelTable = makeTable<Bind8, 16>();
const std::array<GetDiffKernel, 16> GetDiff8x8KernelTable = makeTable<Bind8, 8>();
const std::array<GetDiffKernel, 16> GetDiff8x4KernelTable = makeTable<Bind8, 4>();
const std::array<GetDiffC2Kernel, 4> GetDiff8x8C2KernelTable = makeC2Table<8>();
const std::array<GetDiffC2Kernel, 4> GetDiff8x4C2KernelTable = makeC2Table<4>();

void ownzoriGetDiff4x4_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep) {
  getDiff4x4(pSrcCur, srcCurStep, pSrcRef, srcRefStep, pDstDiff, dstDiffStep);
}

namespace ref {
void getDiffC1(int w, int h, blk::HalfPel p, const uint8_t* cur, int32_t curStep, const uint8_t* ref,
               int32_t refStep, int16_t* diff, int32_t diffStep, int16_t* pred, int32_t predStep, int rc) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int q = blk::predictSample(p, ref, refStep, x, y, 1, rc);
      blk::putAt(rowAt(diff, diffStep, y), x, int16_t(rowAt(cur, curStep, y)[x] - q));
      // A null pred means that the prediction is not wanted, which matches the kernels built
      // without Pred.
      if (pred) blk::putAt(rowAt(pred, predStep, y), x, int16_t(q));
    }
}
void getDiffC2P2(int h, blk::HalfPel p, const uint8_t* cur, int32_t curStep, const uint8_t* ref, int32_t refStep,
                 int16_t* diff1, int32_t diff1Step, int16_t* diff2, int32_t diff2Step, int rc) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 16; ++x) {
      const int d = rowAt(cur, curStep, y)[x] - blk::predictSample(p, ref, refStep, x, y, 2, rc);
      // x counts bytes, not pairs: x = 4 goes to diff1[2] and x = 5 to diff2[2].
      if (x % 2 == 0) blk::putAt(rowAt(diff1, diff1Step, y), x / 2, int16_t(d));
      else blk::putAt(rowAt(diff2, diff2Step, y), x / 2, int16_t(d));
    }
}
}  // namespace ref

}  // namespace zorvc

using namespace zorvc;

namespace {
ZorStatus getDiffC1(const std::array<GetDiffKernel, 16>& table, const uint8_t* pSrcCur, int32_t srcCurStep,
                    const uint8_t* pSrcRef, int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep,
                    int16_t* pDstPredictor, int32_t dstPredictorStep, int32_t mcType, int32_t roundControl) {
  // The predictor is left out of the check because null is a valid choice there: it selects a
  // kernel that writes differences only.
  ZORVC_TRY(checkNotNull(pSrcCur, pSrcRef, pDstDiff));
  // The kernels take the reference before the current block, the reverse of this function. Both
  // have the same pointer type, so the compiler would not notice a swap that flips the sign of the
  // differences. The mask keeps bits 2 and 3 of mcType, so the index is at most 12 + 1 = 13, and
  // only bit 0 of roundControl counts.
  table[(mcType & 12) + (pDstPredictor != nullptr)](pSrcRef, srcRefStep, pSrcCur, srcCurStep, pDstDiff,
                                                    dstDiffStep, pDstPredictor, dstPredictorStep, roundControl & 1);
  return StatusOk;
}
ZorStatus getDiffC2(const std::array<GetDiffC2Kernel, 4>& table, const uint8_t* pSrcCur, int32_t srcCurStep,
                    const uint8_t* pSrcRef, int32_t srcRefStep, int16_t* pDstDiff1, int32_t dstDiff1Step,
                    int16_t* pDstDiff2, int32_t dstDiff2Step, int32_t mcType, int32_t roundControl) {
  ZORVC_TRY(checkNotNull(pSrcCur, pSrcRef, pDstDiff1, pDstDiff2));
  // The reference goes first here too. There is no predictor output, so the position alone is the
  // index and four entries suffice.
  table[blk::typeFlagsIndex(mcType)](pSrcRef, srcRefStep, pSrcCur, srcCurStep, pDstDiff1, dstDiff1Step, pDstDiff2,
                                     dstDiff2Step, roundControl & 1);
  return StatusOk;
}
}  // namespace

// The size is pasted into both the function name and the table name, so a new size first needs a
// table named in the same pattern, such as GetDiff16x16KernelTable.
#define ZORVC_GETDIFF_C1(size)                                                                            \
  ZorStatus zoriGetDiff##size##_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef, \
                                         int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep,        \
                                         int16_t* pDstPredictor, int32_t dstPredictorStep, int32_t mcType,  \
                                         int32_t roundControl) {                                            \
    return getDiffC1(GetDiff##size##KernelTable, pSrcCur, srcCurStep, pSrcRef, srcRefStep, pDstDiff,       \
                     dstDiffStep, pDstPredictor, dstPredictorStep, mcType, roundControl);                   \
  }
ZORVC_GETDIFF_C1(16x16)
ZORVC_GETDIFF_C1(16x8)
ZORVC_GETDIFF_C1(8x16)
ZORVC_GETDIFF_C1(8x8)
ZORVC_GETDIFF_C1(8x4)

// Always the full-sample difference; the last four arguments are unused.
ZorStatus zoriGetDiff4x4_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                  int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep, int16_t*, int32_t,
                                  int32_t, int32_t) {
  // Only the three pointers in use are checked, so a null predictor is accepted here as well.
  ZORVC_TRY(checkNotNull(pSrcCur, pSrcRef, pDstDiff));
  ownzoriGetDiff4x4_8u16s_C1(pSrcCur, srcCurStep, pSrcRef, srcRefStep, pDstDiff, dstDiffStep);
  return StatusOk;
}

// Pastes the size in front of C2KernelTable, so these functions use the interleaved tables and not
// the single-channel ones of the same size.
#define ZORVC_GETDIFF_C2(size)                                                                              \
  ZorStatus zoriGetDiff##size##_8u16s_C2P2(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef, \
                                           int32_t srcRefStep, int16_t* pDstDiff1, int32_t dstDiff1Step,      \
                                           int16_t* pDstDiff2, int32_t dstDiff2Step, int32_t mcType,          \
                                           int32_t roundControl) {                                            \
    return getDiffC2(GetDiff##size##C2KernelTable, pSrcCur, srcCurStep, pSrcRef, srcRefStep, pDstDiff1,      \
                     dstDiff1Step, pDstDiff2, dstDiff2Step, mcType, roundControl);                            \
  }
ZORVC_GETDIFF_C2(8x8)
ZORVC_GETDIFF_C2(8x4)
