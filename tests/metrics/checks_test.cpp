// Argument checks of every export: each required pointer in turn gives
// StatusNullPointer with nothing written, and the checks come in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "metrics_test_util.h"
#include "zorvc/metrics.h"

namespace {

using mt::nz;

// Room for the results of any case in the table. Keeping them in one object lets a single byte
// snapshot prove that a refused call wrote to none of them, including outputs that the call was
// not given.
struct Outputs {
  int32_t i32[16];
  uint16_t u16[32];
  uint32_t u32[16];
  int16_t d1[256], d2[256], s1[16], s2[16];
  uint8_t flag;
};

// Inputs and outputs for one case. The buffer holds 40 rows of 64 bytes, with the source at row 0
// and the reference at row 20. That leaves 20 rows for the reference, enough for the 17 that a
// half-sample position down reads from a 16-row block. The 16-bit pointers view the same bytes,
// where a step of 64 is 32 samples.
struct Fixture {
  std::vector<uint8_t> in = zt::randomVector<uint8_t>(64 * 40, 0, 255);
  const uint8_t* s8 = in.data();
  const uint8_t* r8 = in.data() + 64 * 20;
  const uint16_t* s16 = reinterpret_cast<const uint16_t*>(in.data());
  const uint16_t* r16 = reinterpret_cast<const uint16_t*>(in.data() + 64 * 20);
  const int16_t* q16 = reinterpret_cast<const int16_t*>(in.data());
  int32_t sums[4] = {100, 200, 300, 400};
  Outputs o{};
  // Covers the outputs only; the inputs are reached through const pointers, apart from sums.
  zt::Snapshot snap() const { return zt::Snapshot().add(&o, sizeof o); }
};

// One export under test. The call receives the slot whose pointer is to be null; -1 matches no
// slot and so passes every pointer.
struct Case {
  const char* name;
  int slots;  // required pointers, in check order
  std::function<ZorStatus(Fixture&, int nullAt)> call;
};

// Each pointer goes through nz with its own slot number and the slot to null. The out argument is
// pasted into the lambda, so x in x.o.i32 is the lambda's own parameter, not a variable at the
// place of use.
#define SIX(f, out) {#f, 3, [](Fixture& x, int n) { return f(nz(x.s8, 0, n), 64, nz(x.r8, 1, n), 64, nz(out, 2, n), 0); }}
// As SIX, but with a chosen position code, which is also put into the name so that a failure tells
// the paths of one export apart.
#define SIXAT(f, code) \
  {#f " code " #code, 3, [](Fixture& x, int n) { return f(nz(x.s8, 0, n), 64, nz(x.r8, 1, n), 64, nz(x.o.i32, 2, n), code); }}
// As SIX for 16-bit samples; the step of 64 is still in bytes.
#define SIX16(f, out) {#f, 3, [](Fixture& x, int n) { return f(nz(x.s16, 0, n), 64, nz(x.r16, 1, n), 64, nz(out, 2, n), 0); }}
#define SATD(f, s, r) {#f, 3, [](Fixture& x, int n) { return f(nz(s, 0, n), 64, nz(r, 1, n), 64, nz(x.o.i32, 2, n)); }}
// The count is 8, the smallest that passes the size check, so only the pointers can make the call
// fail.
#define XNI(f) {#f, 4, [](Fixture& x, int n) { return f(nz(x.s8, 0, n), 64, nz(x.r8, 1, n), 64, nz(x.o.u16, 2, n), 8, nz(x.o.i32, 3, n)); }}
// The block sums are an input and take slot 2. Variances and means share one array: up to four
// variances from index 0, and the means from index 4, so that they do not overlap.
#define VMD(f) {#f, 5, [](Fixture& x, int n) { return f(nz(x.s8, 0, n), 64, nz(x.r8, 1, n), 64, nz(x.sums, 2, n), nz(x.o.i32, 3, n), nz(x.o.i32 + 4, 4, n), 0); }}
#define ONE(f) {#f, 2, [](Fixture& x, int n) { return f(nz(x.s8, 0, n), 64, nz(x.o.i32, 1, n)); }}

// Each required pointer needs a slot number of its own below the case's slot count. A pointer
// passed without nz is not covered by the null test.
const Case kCases[] = {
    SIX(zoriSAD16x16_8u32s, x.o.i32), SIX(zoriSAD16x8_8u32s_C1R, x.o.i32), SIX(zoriSAD8x8_8u32s_C1R, x.o.i32),
    // The half-sample codes take a path of their own: the same checks there.
    SIXAT(zoriSAD16x16_8u32s, 4), SIXAT(zoriSAD16x16_8u32s, 8), SIXAT(zoriSAD16x16_8u32s, 12),
    SIXAT(zoriSAD16x8_8u32s_C1R, 4), SIXAT(zoriSAD16x8_8u32s_C1R, 8), SIXAT(zoriSAD16x8_8u32s_C1R, 12),
    SIXAT(zoriSAD8x8_8u32s_C1R, 4), SIXAT(zoriSAD8x8_8u32s_C1R, 8), SIXAT(zoriSAD8x8_8u32s_C1R, 12),
    SIXAT(zoriSSD4x4_8u32s_C1R, 12), SIXAT(zoriSSD8x8_8u32s_C1R, 12),
    SIX(zoriSAD4x4_8u32s, x.o.i32), SIX(zoriSAD4x8_8u32s_C1R, x.o.i32), SIX(zoriSAD8x16_8u32s_C1R, x.o.i32),
    SIX(zoriSAD8x4_8u32s_C1R, x.o.i32), SIX(zoriSSD4x4_8u32s_C1R, x.o.i32), SIX(zoriSSD8x8_8u32s_C1R, x.o.i32),
    SIX16(zoriSAD16x16_16u32s_C1R, x.o.i32), SIX16(zoriSAD8x8_16u32s_C1R, x.o.i32),
    SIX16(zoriSAD4x4_16u32s_C1R, x.o.i32),
    {"zoriSAD8x8_8u32s_C2R", 4,
     [](Fixture& x, int n) {
       // The two components have separate results, so the second one has a slot of its own.
       return zoriSAD8x8_8u32s_C2R(nz(x.s8, 0, n), 64, nz(x.r8, 1, n), 64, nz(x.o.i32, 2, n), nz(x.o.i32 + 1, 3, n), 0);
     }},
    {"zoriSqrDiff16x16_8u32s", 3,
     [](Fixture& x, int n) { return zoriSqrDiff16x16_8u32s(nz(x.s8, 0, n), 64, nz(x.r8, 1, n), 64, 0, nz(x.o.i32, 2, n)); }},
    {"zoriSqrDiff16x16B_8u32s", 4,
     [](Fixture& x, int n) {
       // Both references use the same address but different slots, which lets one be null while
       // the other is valid. Codes 4 and 8 give them different half-sample positions.
       return zoriSqrDiff16x16B_8u32s(nz(x.s8, 0, n), 64, nz(x.r8, 1, n), 64, 4, nz(x.r8, 2, n), 64, 8, nz(x.o.i32, 3, n));
     }},
    SIX(zoriSAD16x16Blocks8x8_8u16u, x.o.u16), SIX(zoriSAD16x16Blocks4x4_8u16u, x.o.u16),
    SIX16(zoriSAD16x16Blocks8x8_16u32u_C1R, x.o.u32), SIX16(zoriSAD16x16Blocks4x4_16u32u_C1R, x.o.u32),
    {"zoriFrameFieldSAD16x16_8u32s_C1R", 3,
     [](Fixture& x, int n) { return zoriFrameFieldSAD16x16_8u32s_C1R(nz(x.s8, 0, n), 64, nz(x.o.i32, 1, n), nz(x.o.i32 + 1, 2, n)); }},
    {"zoriFrameFieldSAD16x16_16s32s_C1R", 3,
     [](Fixture& x, int n) { return zoriFrameFieldSAD16x16_16s32s_C1R(nz(x.q16, 0, n), 64, nz(x.o.i32, 1, n), nz(x.o.i32 + 1, 2, n)); }},
    // The SAD pointer is checked too, last.
    {"zoriSubSAD8x8_8u16s_C1R", 4,
     [](Fixture& x, int n) {
       // The difference step of 16 bytes is 8 samples, so the block fills the first 64 entries of
       // d1.
       return zoriSubSAD8x8_8u16s_C1R(nz(x.s8, 0, n), 64, nz(x.r8, 1, n), 64, nz(x.o.d1, 2, n), 16, nz(x.o.i32, 3, n));
     }},
    {"zoriSAD16x16xN_8u16u_C1R", 3,
     [](Fixture& x, int n) { return zoriSAD16x16xN_8u16u_C1R(nz(x.s8, 0, n), 64, nz(x.r8, 1, n), 64, nz(x.o.u16, 2, n), 8); }},
    {"zoriSAD8x8xN_8u16u_C1R", 3,
     [](Fixture& x, int n) { return zoriSAD8x8xN_8u16u_C1R(nz(x.s8, 0, n), 64, nz(x.r8, 1, n), 64, nz(x.o.u16, 2, n), 8); }},
    {"zoriSAD4x4xN_8u16u_C1R", 3,
     [](Fixture& x, int n) { return zoriSAD4x4xN_8u16u_C1R(nz(x.s8, 0, n), 64, nz(x.r8, 1, n), 64, nz(x.o.u16, 2, n), 8); }},
    {"zoriSAD2x2xN_8u16u_C1R", 3,
     [](Fixture& x, int n) { return zoriSAD2x2xN_8u16u_C1R(nz(x.s8, 0, n), 64, nz(x.r8, 1, n), 64, nz(x.o.u16, 2, n), 8); }},
    XNI(zoriSAD16x16xNI_8u16u_C1R), XNI(zoriSAD8x8xNI_8u16u_C1R), XNI(zoriSAD4x4xNI_8u16u_C1R),
    SATD(zoriSATD4x4_8u32s_C1R, x.s8, x.r8), SATD(zoriSATD4x8_8u32s_C1R, x.s8, x.r8),
    SATD(zoriSATD8x4_8u32s_C1R, x.s8, x.r8), SATD(zoriSATD8x8_8u32s_C1R, x.s8, x.r8),
    SATD(zoriSATD8x16_8u32s_C1R, x.s8, x.r8), SATD(zoriSATD16x8_8u32s_C1R, x.s8, x.r8),
    SATD(zoriSATD16x16_8u32s_C1R, x.s8, x.r8), SATD(zoriSAT8x8D_8u32s_C1R, x.s8, x.r8),
    SATD(zoriSAT8x8D_16u32s_C1R, x.s16, x.r16),
    {"zoriSumsDiff16x16Blocks4x4_8u16s_C1", 3,
     [](Fixture& x, int n) { return zoriSumsDiff16x16Blocks4x4_8u16s_C1(nz(x.s8, 0, n), 64, nz(x.r8, 1, n), 64, nz(x.o.s1, 2, n), x.o.d1); }},
    {"zoriSumsDiff8x8Blocks4x4_8u16s_C1", 3,
     [](Fixture& x, int n) { return zoriSumsDiff8x8Blocks4x4_8u16s_C1(nz(x.s8, 0, n), 64, nz(x.r8, 1, n), 64, nz(x.o.s1, 2, n), x.o.d1); }},
    {"zoriSumsDiff16x16Blocks4x4_16u32s_C1R", 3,
     [](Fixture& x, int n) {
       // The difference buffer is passed directly because it is not counted among the required
       // pointers.
       return zoriSumsDiff16x16Blocks4x4_16u32s_C1R(nz(x.s16, 0, n), 64, nz(x.r16, 1, n), 64, nz(x.o.i32, 2, n), x.o.d1);
     }},
    {"zoriSumsDiff8x8Blocks4x4_16u32s_C1R", 3,
     [](Fixture& x, int n) {
       return zoriSumsDiff8x8Blocks4x4_16u32s_C1R(nz(x.s16, 0, n), 64, nz(x.r16, 1, n), 64, nz(x.o.i32, 2, n), x.o.d1);
     }},
    {"zoriSumsDiff8x8Blocks4x4_8u16s_C2P2", 5,
     [](Fixture& x, int n) {
       // The slot numbers do not follow the argument order here: the second reference is slot 3
       // and the first sums are slot 2. Only one pointer is null per call, so the numbers just
       // decide which round tests which pointer. The two difference buffers are not slots.
       return zoriSumsDiff8x8Blocks4x4_8u16s_C2P2(nz(x.s8, 0, n), 64, nz(x.r8, 1, n), 64, nz(x.r8 + 8, 3, n), 64,
                                                  nz(x.o.s1, 2, n), x.o.d1, nz(x.o.s2, 4, n), x.o.d2);
     }},
    {"zoriVarSum8x8_8u32s_C1R", 3,
     [](Fixture& x, int n) { return zoriVarSum8x8_8u32s_C1R(nz(x.s8, 0, n), 64, nz(x.o.i32, 1, n), nz(x.o.i32 + 1, 2, n)); }},
    {"zoriVarMean8x8_8u32s_C1R", 3,
     [](Fixture& x, int n) { return zoriVarMean8x8_8u32s_C1R(nz(x.s8, 0, n), 64, nz(x.o.i32, 1, n), nz(x.o.i32 + 1, 2, n)); }},
    {"zoriVarSum8x8_16s32s_C1R", 3,
     [](Fixture& x, int n) { return zoriVarSum8x8_16s32s_C1R(nz(x.q16, 0, n), 64, nz(x.o.i32, 1, n), nz(x.o.i32 + 1, 2, n)); }},
    {"zoriVarMean8x8_16s32s_C1R", 3,
     [](Fixture& x, int n) { return zoriVarMean8x8_16s32s_C1R(nz(x.q16, 0, n), 64, nz(x.o.i32, 1, n), nz(x.o.i32 + 1, 2, n)); }},
    VMD(zoriVarMeanDiff16x16_8u32s_C1R), VMD(zoriVarMeanDiff16x8_8u32s_C1R),
    ONE(zoriVariance16x16_8u32s), ONE(zoriMeanAbsDev16x16_8u32s_C1R), ONE(zoriMeanAbsDev8x8_8u32s_C1R),
    {"zoriEdgesDetect16x16_8u_C1R", 2,
     [](Fixture& x, int n) { return zoriEdgesDetect16x16_8u_C1R(nz(x.s8, 0, n), 64, 10, 3, nz(&x.o.flag, 1, n)); }},
    {"zoriEdgesDetect16x16_16u_C1R", 2,
     [](Fixture& x, int n) { return zoriEdgesDetect16x16_16u_C1R(nz(x.s16, 0, n), 64, 10, 3, nz(x.o.i32, 1, n)); }},
};

TEST(Checks, EveryRequiredPointer) {
  zt::reseed(40);
  // Update this count whenever a case is added or removed; it keeps an entry from vanishing from
  // the table unnoticed.
  EXPECT_EQ(std::size(kCases), 65u);
  for (const Case& c : kCases) {
    Fixture x;
    for (int slot = 0; slot < c.slots; ++slot) {
      // Taken again for each slot, before the call, so that the comparison covers this one call
      // alone.
      const zt::Snapshot snap = x.snap();
      EXPECT_STATUS_NOTHING_WRITTEN(c.call(x, slot), StatusNullPointer, snap);
      if (::testing::Test::HasFailure()) ADD_FAILURE() << c.name << " slot " << slot;
    }
    // With every pointer given the call succeeds and writes.
    const zt::Snapshot snap = x.snap();
    EXPECT_EQ(c.call(x, -1), StatusOk) << c.name;
    // The outputs are still zero from the fixture at this point, so a write is noticed only if
    // some result is non-zero. The random input is there to provide that.
    EXPECT_FALSE(snap.unchanged()) << c.name;
  }
}

// Later checks and mode tests: a null pointer still comes first, and a
// failing later check writes nothing either.
TEST(Checks, OrderOfLaterChecks) {
  Fixture x;
  // One snapshot serves all checks below, so no call before the last of them may succeed into x.o.
  // The sweep over codes therefore writes to a local variable, and the successful call that fills
  // s1 comes at the very end.
  const zt::Snapshot snap = x.snap();
  int32_t* o = x.o.i32;
  // Interleaved SAD: pointers, then the source step, then the reference step.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSAD8x8_8u32s_C2R(x.s8, 0, x.r8, 64, o, o + 1, 0), StatusBadStep, snap);
  // This export refuses a negative reference step, although other metrics accept steps that walk
  // upwards.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSAD8x8_8u32s_C2R(x.s8, 64, x.r8, -64, o, o + 1, 0), StatusBadStep, snap);
  // Both steps are bad as well, so the status shows that the second result pointer is checked
  // before them.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSAD8x8_8u32s_C2R(x.s8, -64, x.r8, 0, o, nullptr, 0), StatusNullPointer, snap);
  // SAD over N: pointers (the index one too) before the count.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSAD8x8xNI_8u16u_C1R(x.s8, 64, x.r8, 64, x.o.u16, 0, nullptr), StatusNullPointer,
                                snap);
  // 7 rounds down to no whole group of eight positions.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSAD8x8xNI_8u16u_C1R(x.s8, 64, x.r8, 64, x.o.u16, 7, o), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSAD2x2xN_8u16u_C1R(x.s8, 64, x.r8, 64, x.o.u16, -9), StatusBadSize, snap);
  // Unknown position codes: after the pointers, a warning, nothing written.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSqrDiff16x16_8u32s(x.s8, 64, nullptr, 64, 1, o), StatusNullPointer, snap);
  // The low four bits of 16 are 0, yet it does not count as code 0.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSqrDiff16x16_8u32s(x.s8, 64, x.r8, 64, 16, o), StatusUnknownModeWarning, snap);
  // Code 5 is unknown too, so the null mean pointer must have been found first.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriVarMeanDiff16x8_8u32s_C1R(x.s8, 64, x.r8, 64, x.sums, o, nullptr, 5),
                                StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriVarMeanDiff16x16_8u32s_C1R(x.s8, 64, x.r8, 64, x.sums, o, o + 4, -4),
                                StatusUnknownModeWarning, snap);
  // Every code but 0, 4, 8 and 12 is unknown, whatever its other bits.
  const int32_t unknown[] = {
      -16, -12, -4, -1, 1, 2, 3, 5, 13, 16, 20, 28, 0x100, 0x10c, 0x4000000c, INT32_MIN, INT32_MIN + 12, INT32_MAX};
  // Several of these, such as 28, 0x10c and INT32_MIN + 12, hold 12 in their low four bits. An
  // export that masked the code before testing it would accept them.
  for (int32_t c : unknown)
    EXPECT_STATUS_NOTHING_WRITTEN(zoriSqrDiff16x16_8u32s(x.s8, 64, x.r8, 64, c, o), StatusUnknownModeWarning, snap);
  for (int c = -64; c <= 64; ++c) {
    int32_t v = -1;
    const ZorStatus st = zoriSqrDiff16x16_8u32s(x.s8, 64, x.r8, 64, c, &v);
    const bool known = c == 0 || c == 4 || c == 8 || c == 12;
    EXPECT_EQ(st, known ? StatusOk : StatusUnknownModeWarning) << c;
    // A sum of squares cannot be -1, so v keeps that value exactly when nothing was written.
    EXPECT_EQ(v == -1, !known) << c;
  }
  // 16-bit edges: pointers before the threshold and count ranges.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriEdgesDetect16x16_16u_C1R(x.s16, 64, 70000, 300, nullptr), StatusNullPointer, snap);
  // Sums of differences: a missing difference buffer is no error.
  EXPECT_EQ(zoriSumsDiff16x16Blocks4x4_8u16s_C1(x.s8, 64, x.r8, 64, x.o.s1, nullptr), StatusOk);
}

}  // namespace
