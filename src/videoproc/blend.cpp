// Motion-adaptive field blending with a caller-held weight table.
#include <cmath>
#include <cstddef>

#include "core/checks.h"
#include "core/memory.h"
#include "videoproc/blend_state.h"
#include "videoproc/deinterlace_kernels.h"
#include "videoproc/videoproc_internal.h"
#include "zorvc/videoproc.h"

namespace zorvc {

namespace {

// Rebuilds the missing rows of an interlaced 8-bit picture, where a weight of 256 stands for the
// spatial estimate and 0 for the vertical median. buildBlendState turns two thresholds and two
// values into a table of 256 weights and their complements, held either in the caller's buffer or
// on the heap. blendPicture only reads that state: it copies the kept rows on request, then picks
// one method for the whole picture or blends row by row. A state has to be built before a blend
// uses it, and the marker set at creation decides whether release may free it.
constexpr int32_t kMarkerBuffer = 1, kMarkerAllocated = 2;
constexpr int32_t kTableEntries = 512;

// The step is widened first, so the product is formed in ptrdiff_t rather than in 32 bits.
inline const uint8_t* rowAt(const uint8_t* p, int32_t step, int32_t y) { return p + ptrdiff_t(step) * y; }
inline uint8_t* rowAt(uint8_t* p, int32_t step, int32_t y) { return p + ptrdiff_t(step) * y; }

// Double to int32 toward zero, saturated (NaN gives 0).
int32_t truncSat(double v) {
  if (!(v == v)) return 0;
  // Converting an out-of-range double to int32 is undefined in C++, so both limits are caught
  // before the cast.
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

// The range includes 256, the full share, so the complement 256 - w stays in 0..256 as well.
int32_t clampWeight(int64_t v) { return v < 0 ? 0 : (v > 256 ? 256 : int32_t(v)); }

// The size is checked but not stored. Three is the least size that leaves an interior row and
// column.
ZorStatus initChecks(int32_t width, int32_t height) {
  if (width < 3 || height < 3) return StatusBadSize;
  return StatusOk;
}

// Each frame has its own step because the two-channel entry point accepts three; the one-channel
// one repeats a single step.
struct Frames {
  const uint8_t* prev;
  int32_t prevStep;
  const uint8_t* cur;
  int32_t curStep;
  const uint8_t* next;
  int32_t nextStep;
};

// Rows of both blends; channels is 1 or 2, field 0 or 1.
void blendPicture(const Frames& fr, uint8_t* pDst, int32_t ds, int32_t width, int32_t height, bool sameField,
                  int32_t field, bool copyFlag, const DeinterlaceBlendState& st, int32_t channels) {
  const int32_t bytes = width * channels;
  if (copyFlag) {
    // Field 0 keeps the even rows and field 1 the odd ones: for height 7 that is (7 + 1) / 2 = 4
    // rows or 7 / 2 = 3.
    if (field == 0)
      ownzoriCopy_8u_C1R(fr.cur, 2 * fr.curStep, pDst, 2 * ds, bytes, (height + 1) / 2);
    else
      ownzoriCopy_8u_C1R(fr.cur + fr.curStep, 2 * fr.curStep, pDst + ds, 2 * ds, bytes, height / 2);
  }
  // With field 1, row 0 is missing and has no row above it, so the current frame's own row is
  // used.
  if (field == 1) ownCopyBytes(fr.cur, pDst, bytes);
  // Counts the missing rows that have a row on both sides. Height 8 gives three for either field:
  // 1, 3, 5 or 2, 4, 6. Height 3 with field 1 gives none, since 2 is past height - 2.
  const int32_t first = 1 + field, rows = first <= height - 2 ? (height - 2 - first) / 2 + 1 : 0;
  // upper is negative only for equal thresholds of 0 or less. Two-channel pictures in that state
  // go to spatialRow in the loop below.
  if (rows > 0 && st.upper < 0 && channels == 1) {
    // Every weight is 256: the edge-directed estimate from the kept rows.
    if (field == 0)
      edgeDetectLines(fr.cur, 2 * fr.curStep, pDst + ds, 2 * ds, width, rows, true, false);
    else
      edgeDetectLines(rowAt(fr.cur, fr.curStep, 3), 2 * fr.curStep, pDst + 2 * ds, 2 * ds, width, rows, false,
                      false);
  } else if (rows > 0 && st.upper >= 0 && st.lower > 255) {
    // Every weight is 0: the vertical median.
    const FrameTripleArgs three{rowAt(fr.cur, fr.curStep, first - 1), rowAt(fr.cur, fr.curStep, first),
                                rowAt(fr.cur, fr.curStep, first + 1)};
    // The three-image median serves vertically here: its inputs are the rows above, at and below
    // the first missing row, and the doubled steps move on to the next missing row.
    ownzoriMedianOf3_8u_C1R(&three, 2 * fr.curStep, rowAt(pDst, ds, first), 2 * ds, bytes, rows);
  } else {
    const bool line = tableFollowsLine(st.pTable, st.slope, st.intercept);
    for (int32_t y = first; y <= height - 2; y += 2) {
      BlendRowArgs r;
      r.lineWeights = line, r.slope = st.slope, r.intercept = st.intercept;
      r.a = rowAt(fr.cur, fr.curStep, y - 1);
      r.c = rowAt(fr.cur, fr.curStep, y);
      r.b = rowAt(fr.cur, fr.curStep, y + 1);
      r.prevA = rowAt(fr.prev, fr.prevStep, y - 1);
      r.prevB = rowAt(fr.prev, fr.prevStep, y + 1);
      r.nextA = rowAt(fr.next, fr.nextStep, y - 1);
      r.nextB = rowAt(fr.next, fr.nextStep, y + 1);
      // The temporal sample comes from the previous frame when the compared fields match,
      // otherwise from the next one.
      r.t = sameField ? rowAt(fr.prev, fr.prevStep, y) : rowAt(fr.next, fr.nextStep, y);
      r.table = st.pTable;
      uint8_t* d = rowAt(pDst, ds, y);
      // The first and last pixels have no neighbour on one side, so their spatial value is the row
      // above for field 0 and the row below for field 1.
      const uint8_t* edge = field == 0 ? r.a : r.b;
      // One sample per channel is set at each end: bytes 0, 1, 8 and 9 for two channels and width
      // 5.
      for (int32_t k = 0; k < channels; ++k) d[k] = edge[k], d[bytes - channels + k] = edge[bytes - channels + k];
      if (st.upper < 0) {
        spatialRow(r.a, r.b, d, channels, bytes - channels, channels);
      } else {
        // Edge pixels take the table's weights too, with the edge rule's X.
        blendRow(r, d, channels, bytes - channels, channels);
        for (int32_t k = 0; k < channels; ++k) {
          d[k] = ref::blendWith(r, k, edge[k]);
          const int32_t x = bytes - channels + k;
          d[x] = ref::blendWith(r, x, edge[x]);
        }
      }
    }
  }
  // With equal parity the last row is a missing one with nothing below it: row 7 of height 8 for
  // field 0, row 6 of height 7 for field 1.
  if ((height & 1) == field)
    ownCopyBytes(rowAt(fr.cur, fr.curStep, height - 1), rowAt(pDst, ds, height - 1), bytes);
}

}  // namespace

// The table follows intercept + i * slope in units of 1/256, clamped to 0..256. Thresholds 4 and
// 12 with values 0 and 1 give slope 32 and intercept -128, so table[4] is 0, table[8] is 128 and
// table[12] is 256. st.pTable must already point at 512 entries.
void buildBlendState(int32_t thresholds[2], double values[2], DeinterlaceBlendState& st) {
  if (thresholds[0] > thresholds[1]) {
    const int32_t t = thresholds[0];
    thresholds[0] = thresholds[1], thresholds[1] = t;
  }
  const int32_t t0 = thresholds[0], t1 = thresholds[1];
  const double lo = std::fmax(-32768.0, std::fmin(values[0], values[1]));
  const double hi = std::fmin(32767.0, std::fmax(values[0], values[1]));
  // Both pairs are sorted separately and written back, so the smaller value belongs to the smaller
  // threshold whatever order the caller used.
  values[0] = lo, values[1] = hi;
  uint16_t* table = st.pTable;
  if (t0 == t1) {
    // Equal thresholds would divide by zero below, so they form a step instead. With both at 10,
    // entries 0..9 are 0 and the rest 256. Slope and intercept of 0 do not describe this step;
    // only the table does.
    st.slope = 0, st.intercept = 0, st.upper = t0 - 1, st.lower = t0;
    for (int32_t i = 0; i < 256; ++i) table[i] = uint16_t(i >= t0 ? 256 : 0);
  } else {
    const double s = std::fabs((hi - lo) / (double(t1) - double(t0)));
    int32_t slope = truncSat(s * 256.0 + 0.5);
    const double b = hi - double(t1) * s;
    // b is the line's value at index 0, set so that the line meets hi at the larger threshold. The
    // half is added or subtracted by sign, which rounds to nearest on both sides of zero.
    int32_t intercept = b > 0 ? truncSat(256.0 * b + 0.5) : truncSat(256.0 * b - 0.5);
    int32_t upper, lower;
    // The line starts above full weight and never falls, so it is flattened to 256.
    if (intercept > 256) {
      slope = 0, intercept = 256, upper = 255, lower = 0;
    } else if (slope == 0) {
      upper = 255;
      if (intercept >= 0) lower = 0;
      else intercept = 0, lower = 256;
    } else {
      // This is the weight at the last index, taken in 64 bits because slope may be saturated. If
      // it is still negative, the whole table is 0, which lower = 256 signals.
      int64_t a = 255 * int64_t(slope) + intercept;
      if (a > 256) a = 256;
      if (a < 0) {
        slope = 0, intercept = 0, upper = 255, lower = 256;
      } else {
        // Limits the rise from index 0 to the capped end to 32767. Intercept is raised first, then
        // slope is refitted so that the line still meets hi at t1.
        if (a - intercept > 32767) {
          intercept = int32_t(a - 32767);
          // The threshold can be 0 only outside the supported domain.
          if (t1 != 0) slope = truncSat((256.0 * hi - intercept) / double(t1));
        }
        if (slope <= 0) {
          // Outside the supported domain: a flat line at the intercept.
          slope = 0, upper = 255, lower = intercept >= 0 ? 0 : 256;
          if (intercept < 0) intercept = 0;
        } else {
          // upper is the last index whose unclamped weight is at most 256, lower the first whose
          // weight is above 0. Slope 32 and intercept -128 give 384 / 32 = 12 and 128 / 32 + 1 =
          // 5.
          const int64_t up = (256 - int64_t(intercept)) / slope;
          upper = up > 255 ? 255 : int32_t(up);
          const int64_t low = (-int64_t(intercept)) / slope + (intercept < 0 ? 1 : 0);
          lower = low < 0 ? 0 : int32_t(low > INT32_MAX ? INT32_MAX : low);
        }
      }
    }
    st.slope = slope, st.intercept = intercept, st.upper = upper, st.lower = lower;
    for (int32_t i = 0; i < 256; ++i) table[i] = uint16_t(clampWeight(int64_t(intercept) + int64_t(i) * slope));
  }
  for (int32_t i = 0; i < 256; ++i) table[256 + i] = uint16_t(256 - table[i]);
}

// One step serves all three inputs, which lets blendPicture pass three rows of a single frame.
// pImages itself has to point at a valid triple.
ZorStatus ownzoriMedianOf3_8u_C1R(const FrameTripleArgs* pImages, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                  int32_t width, int32_t height) {
  ZORVC_TRY(checkNotNull(pDst));
  ZORVC_TRY(checkNotNull(pImages->pPrev, pImages->pCur, pImages->pNext));
  if (width < 1 || height < 1) return StatusBadSize;
  for (int32_t y = 0; y < height; ++y)
    median3Row(rowAt(pImages->pPrev, srcStep, y), rowAt(pImages->pCur, srcStep, y),
               rowAt(pImages->pNext, srcStep, y), rowAt(pDst, dstStep, y), width);
  return StatusOk;
}

}  // namespace zorvc

using namespace zorvc;

namespace {

ZorStatus getSize(int32_t* pSize) {
  ZORVC_TRY(checkNotNull(pSize));
  *pSize = int32_t(kBlendStateBytes);
  return StatusOk;
}

// State and table share pBuffer, which needs the size getSize reports. pTable points into it, so
// the buffer must stay in place while the state is used. The caller's thresholds and values are
// rewritten.
ZorStatus init(int32_t width, int32_t height, int32_t thresholds[2], double values[2],
               DeinterlaceBlendState** ppState, uint8_t* pBuffer) {
  ZORVC_TRY(checkNotNull(ppState, pBuffer));
  ZORVC_TRY(checkNotNull(thresholds, values));
  ZORVC_TRY(initChecks(width, height));
  auto* st = reinterpret_cast<DeinterlaceBlendState*>(pBuffer);
  *ppState = st;
  st->pTable = reinterpret_cast<uint16_t*>(pBuffer + sizeof(DeinterlaceBlendState));
  // release answers this marker with StatusRecordMismatch, so the buffer stays with its owner.
  st->marker = kMarkerBuffer;
  buildBlendState(thresholds, values, *st);
  return StatusOk;
}

ZorStatus initAlloc(int32_t width, int32_t height, int32_t thresholds[2], double values[2],
                    DeinterlaceBlendState** ppState) {
  ZORVC_TRY(checkNotNull(ppState));
  ZORVC_TRY(checkNotNull(thresholds, values));
  ZORVC_TRY(initChecks(width, height));
  auto* st = static_cast<DeinterlaceBlendState*>(ownMalloc(int32_t(sizeof(DeinterlaceBlendState))));
  *ppState = st;
  if (st == nullptr) return StatusNoMemory;
  // Unlike in init, the table is an allocation of its own, so release has two blocks to free.
  st->pTable = static_cast<uint16_t*>(ownMallocWords16(kTableEntries));
  if (st->pTable == nullptr) {
    // Nothing half-built is left to the caller.
    ownFree(st);
    *ppState = nullptr;
    return StatusNoMemory;
  }
  st->marker = kMarkerAllocated;
  buildBlendState(thresholds, values, *st);
  return StatusOk;
}

ZorStatus release(DeinterlaceBlendState* pState) {
  ZORVC_TRY(checkNotNull(pState));
  if (pState->marker != kMarkerAllocated) return StatusRecordMismatch;
  if (pState->pTable != nullptr) {
    // The table goes first because its pointer is stored in the state freed below.
    ownFree(pState->pTable);
    pState->pTable = nullptr;
  }
  ownFree(pState);
  return StatusOk;
}

}  // namespace

extern "C" {

// Both channel forms need the same size, as the table depends on neither channel count nor picture
// size.
ZORVC_API ZorStatus zoriDeinterlaceBlendGetSize_8u_C1(int32_t* pSize) { return getSize(pSize); }
ZORVC_API ZorStatus zoriDeinterlaceBlendGetSize_8u_C2(int32_t* pSize) { return getSize(pSize); }
ZORVC_API ZorStatus zoriDeinterlaceBlendInit_8u_C1(int32_t width, int32_t height, int32_t thresholds[2],
                                                   double values[2], DeinterlaceBlendState** ppState,
                                                   uint8_t* pBuffer) {
  return init(width, height, thresholds, values, ppState, pBuffer);
}
ZORVC_API ZorStatus zoriDeinterlaceBlendInit_8u_C2(int32_t width, int32_t height, int32_t thresholds[2],
                                                   double values[2], DeinterlaceBlendState** ppState,
                                                   uint8_t* pBuffer) {
  return init(width, height, thresholds, values, ppState, pBuffer);
}
ZORVC_API ZorStatus zoriDeinterlaceBlendInitAlloc_8u_C1(int32_t width, int32_t height, int32_t thresholds[2],
                                                        double values[2], DeinterlaceBlendState** ppState) {
  return initAlloc(width, height, thresholds, values, ppState);
}
ZORVC_API ZorStatus zoriDeinterlaceBlendInitAlloc_8u_C2(int32_t width, int32_t height, int32_t thresholds[2],
                                                        double values[2], DeinterlaceBlendState** ppState) {
  return initAlloc(width, height, thresholds, values, ppState);
}
ZORVC_API ZorStatus zoriDeinterlaceBlendFree_8u_C1(DeinterlaceBlendState* pState) { return release(pState); }
ZORVC_API ZorStatus zoriDeinterlaceBlendFree_8u_C2(DeinterlaceBlendState* pState) { return release(pState); }

ZORVC_API ZorStatus zoriDeinterlaceBlend_8u_C1(const FrameTripleArgs* pFrames, int32_t srcStep, uint8_t* pDst,
                                               int32_t dstStep, int32_t width, int32_t height,
                                               int32_t compareField, int32_t field, int32_t copyFlag,
                                               const DeinterlaceBlendState* pState) {
  ZORVC_TRY(checkNotNull(pFrames, pDst));
  ZORVC_TRY(checkNotNull(pFrames->pPrev, pFrames->pCur, pFrames->pNext));
  ZORVC_TRY(checkNotNull(pState));
  ZORVC_TRY(checkNotNull(pState->pTable));
  if (width < 3 || height < 3) return StatusBadSize;
  const Frames fr{pFrames->pPrev, srcStep, pFrames->pCur, srcStep, pFrames->pNext, srcStep};
  blendPicture(fr, pDst, dstStep, width, height, compareField == field, field & 1, copyFlag != 0, *pState, 1);
  return StatusOk;
}

ZORVC_API ZorStatus zoriDeinterlaceBlend_8u_C2(const uint8_t* pPrev, int32_t prevStep, const uint8_t* pCur,
                                               int32_t curStep, const uint8_t* pNext, int32_t nextStep,
                                               uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height,
                                               int32_t compareField, int32_t field, int32_t copyFlag,
                                               const DeinterlaceBlendState* pState) {
  ZORVC_TRY(checkNotNull(pState));
  ZORVC_TRY(checkNotNull(pState->pTable, pDst, pPrev, pCur, pNext));
  // A row is 2 * width bytes, hence the upper bound on width.
  if (width < 3 || height < 3 || width > INT32_MAX / 2) return StatusBadSize;
  const Frames fr{pPrev, prevStep, pCur, curStep, pNext, nextStep};
  // Only the low bits are compared, so compareField 2 matches field 0; the one-channel form
  // compares the full values.
  blendPicture(fr, pDst, dstStep, width, height, (compareField & 1) == (field & 1), field & 1, copyFlag != 0,
               *pState, 2);
  return StatusOk;
}

}  // extern "C"
