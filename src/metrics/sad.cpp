// SAD, SSD and squared-difference exports at full- and half-sample positions.
#include "metrics/sad.h"

#include "core/checks.h"
#include "zorvc/metrics.h"

namespace zorvc {
namespace {

// Bits 2-3 select the entry; higher and lower bits never leave the table.
constexpr int entryOf(int32_t mcType) { return (mcType >> 2) & 3; }

// Bits 2-3 of the code pick the table entry: 4 gives entry 1 (vertical), 8 entry 2 (horizontal),
// 12 entry 3 (four-point). Used for the 16-bit exports, which call through a pointer rather than
// inline a kernel.
template <class T, class Table>
ZorStatus tableMetric(const Table& t, const T* pSrc, int32_t srcStep, const T* pRef, int32_t refStep, int32_t* pOut,
                      int32_t mcType) {
  ZORVC_TRY(checkNotNull(pSrc, pRef, pOut));
  // No range check is needed: the mask keeps the index in 0..3. Code 20 gives 5 & 3 = 1, so it
  // runs the vertical kernel just as 4 does.
  t[entryOf(mcType)](pSrc, srcStep, pRef, refStep, pOut);
  return StatusOk;
}

// The members of a metricTable<K, W, H>, inlined and chosen by the same
// entry: no call where the export fixes the size. The half-sample arms take
// their own copies of the pointers, or the compiler hoists the loads they
// share with the full-sample arm above the branch and spills them.
template <template <int, int, mc::Pos> class K, int W, int H, class T>
[[gnu::always_inline]] inline void runAt(int32_t mcType, const T* s, int32_t ss, const T* r, int32_t rs, int32_t* out) {
  if ((mcType & 12) == 0) [[likely]] {  // entry 0 in one test
    K<W, H, mc::Pos::Full>::run(s, ss, r, rs, out);
    return;
  }
  auto arm = [&](auto kernel) {
    const T* s1 = s;
    const T* r1 = r;
    int32_t ss1 = ss, rs1 = rs;
    // Emits no instruction, but tells the compiler the copies may have changed, so loads through
    // them cannot be merged with those of the full-sample arm.
    asm("" : "+r"(s1), "+r"(r1), "+r"(ss1), "+r"(rs1));
    kernel(s1, ss1, r1, rs1, out);
  };
  switch (entryOf(mcType)) {
    case 1: arm(&K<W, H, mc::Pos::Vert>::run); break;
    case 2: arm(&K<W, H, mc::Pos::Horz>::run); break;
    // Only entry 3 arrives here, since entry 0 has returned above.
    default: arm(&K<W, H, mc::Pos::Quad>::run); break;
  }
}

// The half-sample members apart (checks included), reached by a tail jump
// when the code asks for one: the full-sample path keeps the registers.
template <template <int, int, mc::Pos> class K, int W, int H, class T>
[[gnu::noinline, gnu::flatten]] ZorStatus halfSampleAt(const T* s, int32_t ss, const T* r, int32_t rs, int32_t* out,
                                                      int32_t mcType) {
  // inlineMetric jumps here before its own check, so the pointers are tested here, ahead of the
  // first read.
  ZORVC_TRY(checkNotNull(s, r, out));
  switch (entryOf(mcType)) {
    case 1: K<W, H, mc::Pos::Vert>::run(s, ss, r, rs, out); break;
    case 2: K<W, H, mc::Pos::Horz>::run(s, ss, r, rs, out); break;
    // Entry 0 would land here too and be computed as four-point, so callers must come only with
    // mcType & 12 nonzero.
    default: K<W, H, mc::Pos::Quad>::run(s, ss, r, rs, out); break;
  }
  return StatusOk;
}

template <template <int, int, mc::Pos> class K, int W, int H, class T>
[[gnu::flatten]] ZorStatus inlineMetric(const T* pSrc, int32_t srcStep, const T* pRef, int32_t refStep, int32_t* pOut,
                                        int32_t mcType) {
  // Both functions take the same parameters in the same order, so the arguments are already in
  // place for the jump; keep the two lists alike.
  if ((mcType & 12) != 0) [[unlikely]] return halfSampleAt<K, W, H>(pSrc, srcStep, pRef, refStep, pOut, mcType);
  ZORVC_TRY(checkNotNull(pSrc, pRef, pOut));
  K<W, H, mc::Pos::Full>::run(pSrc, srcStep, pRef, refStep, pOut);
  return StatusOk;
}

// For exports that ignore the position code: the reference is read at whole samples, with no extra
// row or column.
template <int W, int H>
[[gnu::flatten]] ZorStatus fullSad(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep, int32_t* pSAD) {
  ZORVC_TRY(checkNotNull(pSrc, pRef, pSAD));
  metrics::Sad8u<W, H, mc::Pos::Full>::run(pSrc, srcStep, pRef, refStep, pSAD);
  return StatusOk;
}

// The general full-sample 16x16 squared differences, apart: reached by a
// tail jump, so the usual path needs no stack frame.
[[gnu::noinline]] ZorStatus sqrDiffWide(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, int32_t* out) {
  // Holds for differences up to 255: 256 squares of 65025 make 16646400, well inside int32_t.
  metrics::Ssd8u<16, 16, mc::Pos::Full>::runWide(s, ss, r, rs, out);
  return StatusOk;
}

// The codes a comparison-dispatched export knows: 0, 4, 8, 12 exactly.
constexpr bool exactCode(int32_t mcType) { return (uint32_t(mcType) & ~12u) == 0; }  // one test

}  // namespace
}  // namespace zorvc

using namespace zorvc;

extern "C" {

// A half-sample code reads the reference beyond the block: one more row for 4, one more column for
// 8, both for 12. Those samples must be readable.
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD16x16_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                          int32_t refStep, int32_t* pSAD, int32_t mcType) {
  return inlineMetric<metrics::Sad8u, 16, 16>(pSrc, srcStep, pRef, refStep, pSAD, mcType);
}
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD16x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                             int32_t refStep, int32_t* pSAD, int32_t mcType) {
  return inlineMetric<metrics::Sad8u, 16, 8>(pSrc, srcStep, pRef, refStep, pSAD, mcType);
}
// At the full-sample position two rows share a register and both lanes are added at the end;
// half-sample rows go one at a time and use the low lane alone.
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                            int32_t refStep, int32_t* pSAD, int32_t mcType) {
  return inlineMetric<metrics::Sad8u, 8, 8>(pSrc, srcStep, pRef, refStep, pSAD, mcType);
}
// Steps count bytes, not samples. Each absolute difference is added as a signed 16-bit value, so
// 40000 counts as 40000 - 65536 = -25536.
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD16x16_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep,
                                                               const uint16_t* pRef, int32_t refStep, int32_t* pSAD,
                                                               int32_t mcType) {
  return tableMetric(ownzoriSAD16x16_16u32s_C1R, pSrc, srcStep, pRef, refStep, pSAD, mcType);
}
// Half-sample sums stop at 65535 before the shift: two neighbours of 40000 predict 65535 >> 1 =
// 32767.
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD8x8_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep,
                                                             const uint16_t* pRef, int32_t refStep, int32_t* pSAD,
                                                             int32_t mcType) {
  return tableMetric(ownzoriSAD8x8_16u32s_C1R, pSrc, srcStep, pRef, refStep, pSAD, mcType);
}
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD4x4_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep,
                                                             const uint16_t* pRef, int32_t refStep, int32_t* pSAD,
                                                             int32_t mcType) {
  return tableMetric(ownzoriSAD4x4_16u32s_C1R, pSrc, srcStep, pRef, refStep, pSAD, mcType);
}
// Each row holds 8 interleaved pairs, 16 bytes. The kernel gathers even bytes in the low half and
// odd bytes in the high half, so one psadbw yields both sums; the horizontal neighbour is 2 bytes
// away, in the same component.
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD8x8_8u32s_C2R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                            int32_t refStep, int32_t* pSAD1, int32_t* pSAD2,
                                                            int32_t mcType) {
  ZORVC_TRY(checkNotNull(pSrc, pRef, pSAD1, pSAD2));
  // The other exports here do not test the steps. Neither sum is written on this return.
  if (srcStep <= 0 || refStep <= 0) return StatusBadStep;
  ownzoriSAD8x8_8u32s_C2R[entryOf(mcType)](pSrc, srcStep, pRef, refStep, pSAD1, pSAD2);
  return StatusOk;
}

// The position code is accepted but has no effect: 12 gives the same full-sample result as 0.
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD4x4_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                        int32_t refStep, int32_t* pSAD, int32_t /*mcType*/) {
  ZORVC_TRY(checkNotNull(pSrc, pRef, pSAD));
  *pSAD = ownzoriSAD4x4_8u32s(pSrc, srcStep, pRef, refStep);
  return StatusOk;
}
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD4x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                            int32_t refStep, int32_t* pSAD, int32_t /*mcType*/) {
  return fullSad<4, 8>(pSrc, srcStep, pRef, refStep, pSAD);
}
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD8x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                             int32_t refStep, int32_t* pSAD, int32_t /*mcType*/) {
  return fullSad<8, 16>(pSrc, srcStep, pRef, refStep, pSAD);
}
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSAD8x4_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                            int32_t refStep, int32_t* pSAD, int32_t /*mcType*/) {
  return fullSad<8, 4>(pSrc, srcStep, pRef, refStep, pSAD);
}

// Two 4-byte rows fill the low 8 bytes of a register, so only that half is squared. For s = 10 and
// p = 13 the multiply-add gives 10 - 13 = -3, then 9.
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSSD4x4_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                            int32_t refStep, int32_t* pSSD, int32_t mcType) {
  return inlineMetric<metrics::Ssd8u, 4, 4>(pSrc, srcStep, pRef, refStep, pSSD, mcType);
}
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSSD8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                            int32_t refStep, int32_t* pSSD, int32_t mcType) {
  return inlineMetric<metrics::Ssd8u, 8, 8>(pSrc, srcStep, pRef, refStep, pSSD, mcType);
}

// Unknown codes write nothing and say so with a warning.
ZORVC_API ZORVC_LINE_ALIGNED __attribute__((flatten)) ZorStatus zoriSqrDiff16x16_8u32s(
    const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep, int32_t mcType, int32_t* pResult) {
  ZORVC_TRY(checkNotNull(pSrc, pRef, pResult));
  // Compared whole, not masked: 16 is not full-sample here and ends in the warning below, while
  // the masking exports take it as entry 0.
  if (mcType == 0) [[likely]] {
    metrics::RowGroups4 sg(pSrc, srcStep), rg(pRef, refStep);
    __m128i t;
    // Succeeds only if all differences are below 64; a single 64 rejects the block, and t must
    // then not be used.
    if (metrics::ssdSmall16<16>(sg, rg, t)) [[likely]] {
      metrics::storeLane0(pResult, t);
      return StatusOk;
    }
    // at(0) is row 0 again: a failure after four rows comes before the groups have moved, and a
    // later one rewinds them by 12 rows.
    return sqrDiffWide(sg.at(0), sg.step(), rg.at(0), rg.step(), pResult);
  }
  if (!exactCode(mcType)) return StatusUnknownModeWarning;
  // Rests on the two tests above. If a change let 0 through to this line, the behaviour would be
  // undefined.
  if ((mcType & 12) == 0) __builtin_unreachable();  // 4, 8 or 12 here: no second full-sample copy
  runAt<metrics::Ssd8u, 16, 16>(mcType, pSrc, srcStep, pRef, refStep, pResult);
  return StatusOk;
}

// Both codes are masked, so the index stays in 0..15: forward 8 and backward 4 give 4 * 2 + 1 = 9,
// horizontal with vertical. The two predictions are averaged before the difference is squared: 10
// and 13 give 12.
ZORVC_API ZORVC_LINE_ALIGNED ZorStatus zoriSqrDiff16x16B_8u32s(const uint8_t* pSrc, int32_t srcStep,
                                                               const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF,
                                                               const uint8_t* pRefB, int32_t stepB, int32_t mcTypeB,
                                                               int32_t* pResult) {
  ZORVC_TRY(checkNotNull(pSrc, pRefF, pRefB, pResult));
  *pResult = ownzoriSqrDiff16x16B_8u32s[4 * entryOf(mcTypeF) + entryOf(mcTypeB)](pSrc, srcStep, pRefF, stepF, pRefB,
                                                                                  stepB);
  return StatusOk;
}

}  // extern "C"
