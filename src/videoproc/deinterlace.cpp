// Single-frame deinterlacers (edge-directed, triangle filter, median
// threshold) and the four-frame motion-adaptive deinterlacer.
#include <cstddef>

#include "core/checks.h"
#include "core/memory.h"
#include "videoproc/deinterlace_kernels.h"
#include "videoproc/videoproc_internal.h"
#include "zorvc/videoproc.h"

namespace zorvc {

namespace {

inline const uint8_t* rowAt(const uint8_t* p, int32_t step, int32_t y) { return p + ptrdiff_t(step) * y; }
inline uint8_t* rowAt(uint8_t* p, int32_t step, int32_t y) { return p + ptrdiff_t(step) * y; }

void copyRow(const uint8_t* s, uint8_t* d, int32_t len) { ownCopyBytes(s, d, len); }

// Rows first, first + 2, ... below height: one copy with doubled steps, or
// row by row where a doubled step does not fit 32 bits.
void copyParityRows(const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t width, int32_t first,
                    int32_t height) {
  // Rounds so that a last row of the right parity counts: height 5 gives 3 rows from first = 0 and
  // 2 rows from first = 1. Height 1 with first = 1 gives none.
  const int32_t rows = (height - first + 1) / 2;
  if (rows < 1) return;
  const int64_t s2 = 2 * int64_t(ss), d2 = 2 * int64_t(ds);
  // The doubled steps are computed in 64 bits and compared with their 32-bit value, because the
  // copy routine takes 32-bit steps.
  if (s2 == int32_t(s2) && d2 == int32_t(d2)) {
    ownzoriCopy_8u_C1R(rowAt(s, ss, first), int32_t(s2), rowAt(d, ds, first), int32_t(d2), width, rows);
    return;
  }
  for (int32_t y = first; y < height; y += 2) copyRow(rowAt(s, ss, y), rowAt(d, ds, y), width);
}

// The four slice members; Mode 0 stands for the whole frame.
template <int Mode>
void triangleMember(const uint8_t* pSrc, int32_t ss, uint8_t* pDst, int32_t ds, int32_t width, int32_t height,
                    int32_t c) {
  const bool copyFirst = Mode == 1 || Mode == 0, copyLast = Mode == 16 || Mode == 0;
  // A slice stops at height - 2, since its last row needs the first row of the next slice. The
  // next slice therefore starts at its row -1 to finish that row. With slices of 8 rows, the first
  // writes frame rows 0..6 and the second 7..14. Modes 4 and 16 thus need two readable source rows
  // and one writable destination row before their pointers.
  const int32_t first = copyFirst ? 1 : -1;
  if (copyFirst) ownzoriCopy_8u_C1R(pSrc, ss, pDst, ds, width, 1);
  for (int32_t k = first; k <= height - 2; ++k)
    triangleRow(rowAt(pSrc, ss, k - 1), rowAt(pSrc, ss, k), rowAt(pSrc, ss, k + 1), rowAt(pDst, ds, k), width, c);
  if (copyLast) ownzoriCopy_8u_C1R(rowAt(pSrc, ss, height - 1), ss, rowAt(pDst, ds, height - 1), ds, width, 1);
}

using TriangleMember = void (*)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t);
constexpr TriangleMember kTriangleMembers[4] = {triangleMember<1>, triangleMember<4>, triangleMember<16>,
                                                triangleMember<0>};

ZorStatus triangle(const uint8_t* pSrc, int32_t ss, uint8_t* pDst, int32_t ds, int32_t bytes, int32_t height,
                   int32_t weight, int32_t mode) {
  // The unsigned comparison also catches negative weights, so -1 becomes 256 just as 300 does.
  const int32_t c = uint32_t(weight) > 256u ? 256 : weight;
  // A mode other than 1, 4 or 16 selects the whole-frame member, so no mode is rejected.
  const int member = mode == 1 ? 0 : (mode == 4 ? 1 : (mode == 16 ? 2 : 3));
  kTriangleMembers[member](pSrc, ss, pDst, ds, bytes, height, c);
  return StatusOk;
}

}  // namespace

void edgeDetectLines(const uint8_t* pSrc, int32_t ss, uint8_t* pDst, int32_t ds, int32_t width, int32_t height,
                     bool missingBelow, bool copyBorder) {
  for (int32_t k = 0; k < height; ++k) {
    const uint8_t* s = rowAt(pSrc, ss, k);
    uint8_t* d = rowAt(pDst, ds, k);
    // The row copied is the one whose second neighbour would lie outside the picture: the last
    // when the missing line is below, the first otherwise. Without copyBorder that outside row is
    // used, so the caller must provide it.
    if (copyBorder && (missingBelow ? k == height - 1 : k == 0)) {
      copyRow(s, d, width);
      continue;
    }
    // The end pixels are taken from the source row unchanged, and the edge search gets columns 1
    // to width - 1. With width 1 both assignments write the same pixel, and up to width 2 there is
    // nothing left to interpolate.
    d[0] = s[0];
    d[width - 1] = s[width - 1];
    if (width > 2) {
      // The output row lies between upper and the row after it: source rows k and k + 1 when the
      // missing line is below, k - 1 and k otherwise.
      const uint8_t* upper = missingBelow ? s : s - ss;
      spatialRow(upper, upper + ss, d, 1, width - 1, 1);
    }
  }
}

}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZORVC_API ZorStatus zoriDeinterlaceEdgeDetect_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                     int32_t dstStep, int32_t width, int32_t height, int32_t field,
                                                     int32_t copyBorder) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  if (width < 1 || height < 1) return StatusBadSize;
  edgeDetectLines(pSrc, srcStep, pDst, dstStep, width, height, field != 0, copyBorder != 0);
  return StatusOk;
}

ZORVC_API ZorStatus zoriDeinterlaceFilterTriangle_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                         int32_t dstStep, int32_t width, int32_t height,
                                                         int32_t centreWeight, int32_t mode) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  if (height < 3 || width < 1) return StatusBadSize;
  return triangle(pSrc, srcStep, pDst, dstStep, width, height, centreWeight, mode);
}

// A vertical filter treats interleaved channels alike: the one-channel filter
// over two bytes per pixel.
ZORVC_API ZorStatus zoriDeinterlaceFilterTriangle_8u_C2R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                         int32_t dstStep, int32_t width, int32_t height,
                                                         int32_t centreWeight, int32_t mode) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  // The width is doubled into bytes below, so a larger one would overflow 32 bits.
  if (height < 3 || width < 1 || width > INT32_MAX / 2) return StatusBadSize;
  return triangle(pSrc, srcStep, pDst, dstStep, 2 * width, height, centreWeight, mode);
}

ZORVC_API ZorStatus zoriDeinterlaceMedianThreshold_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                          int32_t dstStep, int32_t width, int32_t height,
                                                          int32_t threshold, int32_t field, int32_t copyBorder) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  if (width < 1 || height < 2) return StatusBadSize;
  const int32_t f = field == 1 ? 1 : 0;  // 1 keeps the even rows
  copyParityRows(pSrc, srcStep, pDst, dstStep, width, f == 1 ? 0 : 1, height);
  const int32_t b = copyBorder != 0 ? 1 : 0;
  if (b) {
    copyRow(pSrc, pDst, width);
    copyRow(rowAt(pSrc, srcStep, height - 1), rowAt(pDst, dstStep, height - 1), width);
  }
  // Filtering starts at the first row of the parity not kept. With copied borders, row 0 is
  // already done, so field 0 starts at 2 instead of 0; field 1 starts at 1 either way. Without
  // copied borders the neighbour pointers can lie one row outside the frame, and those rows must
  // be readable.
  const int32_t e = b ? 2 - f : f;
  for (int32_t y = e; y < height - b; y += 2)
    medianThresholdRow(rowAt(pSrc, srcStep, y - 1), rowAt(pSrc, srcStep, y), rowAt(pSrc, srcStep, y + 1),
                       rowAt(pDst, dstStep, y), width, threshold);
  return StatusOk;
}

ZORVC_API ZorStatus zoriDeinterlaceMotionAdaptive_8u_C1(const FrameQuadArgs* pFrames, int32_t srcStep,
                                                        uint8_t* pDst, int32_t dstStep, int32_t width,
                                                        int32_t height, int32_t threshold, int32_t compareField,
                                                        int32_t field, int32_t copyFlag, int32_t stillCheck) {
  ZORVC_TRY(checkNotNull(pFrames, pDst));
  ZORVC_TRY(checkNotNull(pFrames->pFrame0, pFrames->pFrame1, pFrames->pFrame2, pFrames->pFrame3));
  if (width < 1 || height < 1) return StatusBadSize;
  const uint8_t* frames[4] = {pFrames->pFrame0, pFrames->pFrame1, pFrames->pFrame2, pFrames->pFrame3};
  const bool sameField = compareField == field;
  // The frame to complete is frame 1 with frame 0 before it when the two field arguments match,
  // otherwise frame 2 with frame 1 before it.
  const uint8_t* cur = sameField ? frames[1] : frames[2];
  const uint8_t* prev = sameField ? frames[0] : frames[1];
  const int32_t f = field == 1 ? 1 : 0;  // 0 keeps the even rows
  // With copyFlag 0 the kept rows of the destination are left as they are; the border rows below
  // are still written.
  if (copyFlag != 0) copyParityRows(cur, srcStep, pDst, dstStep, width, f, height);
  // Missing rows at the frame edge lack a neighbour above or below and are copied from the current
  // frame. For height 6, f = 0 copies row 5 and interpolates 1 and 3, while f = 1 copies row 0 and
  // interpolates 2 and 4.
  if (f == 1) {
    copyRow(cur, pDst, width);
    if (height & 1) copyRow(rowAt(cur, srcStep, height - 1), rowAt(pDst, dstStep, height - 1), width);
  } else if (!(height & 1)) {
    copyRow(rowAt(cur, srcStep, height - 1), rowAt(pDst, dstStep, height - 1), width);
  }
  MotionRowArgs r{};
  r.threshold = threshold;
  r.stillCheck = stillCheck != 0;
  // Starts at the first missing row that has a row above it and stops at height - 2, so y - 1 and
  // y + 1 stay inside all four frames. Below height 3 the loop does not run.
  for (int32_t y = 1 + f; y <= height - 2; y += 2) {
    // The rows above and below belong to the kept field and are gathered from all four frames,
    // while cur and prev point at the missing row itself.
    for (int k = 0; k < 4; ++k) r.f[k][0] = rowAt(frames[k], srcStep, y - 1), r.f[k][1] = rowAt(frames[k], srcStep, y + 1);
    r.cur = rowAt(cur, srcStep, y);
    r.prev = rowAt(prev, srcStep, y);
    r.a = rowAt(cur, srcStep, y - 1);
    r.b = rowAt(cur, srcStep, y + 1);
    motionRow(r, rowAt(pDst, dstStep, y), width);
  }
  return StatusOk;
}

}  // extern "C"
