/*
 * Shrinks DV macroblocks by 2, 4 or 8 while packing them as 4:2:2 bytes. For factors 2 and 4 a
 * zoom function states in two lambdas which source rectangle feeds each luma pixel and chroma
 * sample, and putRow walks the row and writes the bytes. The 4:1:1 and 4:2:0 layouts average with
 * floorAverage and 4:2:2 with truncAverage, so negative averages can differ by one. Factor 8 does
 * no averaging: dcPair takes element 0 of each block. The exported functions differ in how they
 * treat null entries.
 */
#include "core/arith.h"
#include "core/checks.h"
#include "legacy/dv/dv_macroblocks.h"
#include "zorvc/legacy.h"

namespace zorvc {
namespace {

// Block numbers, not the element offsets that the full-size converters use under the same names;
// at() multiplies them by 64.
constexpr int kY0 = 0, kY1 = 1, kY2 = 2, kY3 = 3, kCr = 4, kCb = 5;

// Recentres signed samples on 128: -200 gives 0, 0 gives 128 and 200 gives 255.
inline uint8_t outByte(int32_t v) { return uint8_t(clamp3<int32_t>(v + 128, 0, 255)); }

inline int32_t at(const int16_t* mb, int block, int row, int col) { return mb[64 * block + 8 * row + col]; }

// Floor rule: 16-bit sums saturating at each addition, rows first, then an
// arithmetic shift.
int32_t floorAverage(const int16_t* mb, int block, int r0, int rows, int c0, int cols, int shift) {
  int16_t total = 0;
  for (int r = 0; r < rows; ++r) {
    int16_t row = 0;
    // Saturating at each step makes the order matter: 20000, 20000, -20000, -20000 runs through
    // 32767 and 12767 to -7233, not 0.
    for (int c = 0; c < cols; ++c) row = sat16(int32_t(row) + at(mb, block, r0 + r, c0 + c));
    total = sat16(int32_t(total) + row);
  }
  // shift must be the base-2 logarithm of rows * cols. A sum of -3 over four values gives -1.
  return int32_t(total) >> shift;
}

// Truncation rule: 32-bit sum divided by the count, rounding toward zero.
int32_t truncAverage(const int16_t* mb, int block, int r0, int rows, int c0, int cols) {
  int32_t sum = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) sum += at(mb, block, r0 + r, c0 + c);
  // Here a sum of -3 over four values gives 0. The callers average at most 16 values, far from
  // overflowing 32 bits.
  return sum / (rows * cols);
}

// One output row of `pixels` pixels: luma(x) and chroma(k, isCr).
template <class Luma, class Chroma>
void putRow(uint8_t* d, int pixels, Luma luma, Chroma chroma) {
  // pixels must be even, or the last chroma pair would lack its Cr.
  for (int x = 0; x < pixels; ++x) {
    d[2 * x] = outByte(luma(x));
    // Even x writes Cb and odd x writes Cr, both from chroma position x / 2 of that pixel pair.
    d[2 * x + 1] = outByte(chroma(x / 2, x & 1));
  }
}

// The 64-bit product keeps r * step from overflowing, and a negative step moves up in memory.
inline uint8_t* rowAt(uint8_t* d, int r, int32_t step) { return d + int64_t(r) * step; }

// Writes 16x4 pixels. Chroma is already a quarter of the source width, so it is averaged over two
// rows but not across columns. For r = 1 and x = 5, luma comes from block 1, rows 2..3, columns
// 2..3, and the chroma byte is Cr from column 2.
void zoom2_411(const int16_t* mb, uint8_t* d, int32_t step) {
  for (int r = 0; r < 4; ++r)
    putRow(
        rowAt(d, r, step), 16, [&](int x) { return floorAverage(mb, x / 4, 2 * r, 2, 2 * (x % 4), 2, 2); },
        [&](int k, bool cr) { return floorAverage(mb, cr ? kCr : kCb, 2 * r, 2, k, 1, 1); });
}

// Writes 8x8 pixels. The lower half takes luma blocks 2 and 3 and chroma columns 4..7, the same
// split as in mb411Edge.
void zoom2_411Edge(const int16_t* mb, uint8_t* d, int32_t step) {
  for (int half = 0; half < 2; ++half)
    for (int r = 0; r < 4; ++r)
      putRow(
          rowAt(d, 4 * half + r, step), 8,
          [&](int x) { return floorAverage(mb, (half ? kY2 : kY0) + x / 4, 2 * r, 2, 2 * (x % 4), 2, 2); },
          [&](int k, bool cr) { return floorAverage(mb, cr ? kCr : kCb, 2 * r, 2, 4 * half + k, 1, 1); });
}

// Writes 8x2 pixels. Luma areas are 4x4 (shift 4), chroma areas four rows by two columns (shift
// 3).
void zoom4_411(const int16_t* mb, uint8_t* d, int32_t step) {
  for (int r = 0; r < 2; ++r)
    putRow(
        rowAt(d, r, step), 8, [&](int x) { return floorAverage(mb, x / 2, 4 * r, 4, 4 * (x % 2), 4, 4); },
        [&](int k, bool cr) { return floorAverage(mb, cr ? kCr : kCb, 4 * r, 4, 2 * k, 2, 3); });
}

// Writes 4x4 pixels, two rows for each half; chroma columns 4..7 again go with luma blocks 2 and
// 3.
void zoom4_411Edge(const int16_t* mb, uint8_t* d, int32_t step) {
  for (int half = 0; half < 2; ++half)
    for (int r = 0; r < 2; ++r)
      putRow(
          rowAt(d, 2 * half + r, step), 4,
          [&](int x) { return floorAverage(mb, (half ? kY2 : kY0) + x / 2, 4 * r, 4, 4 * (x % 2), 4, 4); },
          [&](int k, bool cr) { return floorAverage(mb, cr ? kCr : kCb, 4 * r, 4, 4 * half + 2 * k, 2, 3); });
}

// Element 0 of each block: Y0 Cb Y1 Cr [Y2 Cb Y3 Cr].
void dcPair(const int16_t* mb, uint8_t* d, int yl, int yr) {
  // The other 63 values of a block play no part, so element 0 must already be at sample scale.
  d[0] = outByte(mb[64 * yl]);
  d[1] = outByte(mb[64 * kCb]);
  d[2] = outByte(mb[64 * yr]);
  d[3] = outByte(mb[64 * kCr]);
}

void zoom2_420(const int16_t* mb, uint8_t* d, int32_t step) {
  for (int R = 0; R < 8; ++R) {
    // Two output rows share one chroma average: R = 4 and 5 both give q = 2 and chroma rows 4..5,
    // while luma for R = 5 comes from rows 2..3 of block 2 or 3.
    const int top = R < 4 ? kY0 : kY2, q = R / 2;
    putRow(
        rowAt(d, R, step), 8, [&](int x) { return floorAverage(mb, top + x / 4, 2 * (R % 4), 2, 2 * (x % 4), 2, 2); },
        [&](int k, bool cr) { return floorAverage(mb, cr ? kCr : kCb, 2 * q, 2, 2 * k, 2, 2); });
  }
}

// Writes 4x4 pixels. Each output row has its own two chroma rows, 2R and 2R + 1, unlike zoom2_420.
void zoom4_420(const int16_t* mb, uint8_t* d, int32_t step) {
  for (int R = 0; R < 4; ++R) {
    const int top = R < 2 ? kY0 : kY2;
    putRow(
        rowAt(d, R, step), 4, [&](int x) { return floorAverage(mb, top + x / 2, 4 * (R % 2), 4, 4 * (x % 2), 4, 4); },
        [&](int k, bool cr) { return floorAverage(mb, cr ? kCr : kCb, 2 * R, 2, 4 * k, 4, 3); });
  }
}

// Writes 2x2 pixels. Both rows carry the same Cb and Cr, as there is one block of each.
void zoom8_420(const int16_t* mb, uint8_t* d, int32_t step) {
  dcPair(mb, d, kY0, kY1);
  dcPair(mb, rowAt(d, 1, step), kY2, kY3);
}

// Writes 8x4 pixels from luma blocks 0 and 2; blocks 1 and 3 are not read. Chroma rows match luma
// rows, so both are averaged 2x2.
void zoom2_422(const int16_t* mb, uint8_t* d, int32_t step) {
  for (int r = 0; r < 4; ++r)
    putRow(
        rowAt(d, r, step), 8, [&](int x) { return truncAverage(mb, x < 4 ? kY0 : kY2, 2 * r, 2, 2 * (x % 4), 2); },
        [&](int k, bool cr) { return truncAverage(mb, cr ? kCr : kCb, 2 * r, 2, 2 * k, 2); });
}

// Writes 4x2 pixels from 4x4 areas, with the same choice of luma blocks as zoom2_422.
void zoom4_422(const int16_t* mb, uint8_t* d, int32_t step) {
  for (int r = 0; r < 2; ++r)
    putRow(
        rowAt(d, r, step), 4, [&](int x) { return truncAverage(mb, x < 2 ? kY0 : kY2, 4 * r, 4, 4 * (x % 2), 4); },
        [&](int k, bool cr) { return truncAverage(mb, cr ? kCr : kCb, 4 * r, 4, 4 * k, 4); });
}

}  // namespace
}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZorStatus zoriYCrCb411ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst,
                                                            int32_t dstStep) {
  return forFiveMacroblocks(ppSrcMB, ppDst, dstStep, zoom2_411, StatusOk);
}

ZorStatus zoriYCrCb411ToYCbCr422_ZoomOut2_EdgeDV_16s8u_P3C2R(const int16_t* pSrcMB, uint8_t* pDst, int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pSrcMB, pDst));
  zoom2_411Edge(pSrcMB, pDst, dstStep);
  return StatusOk;
}

ZorStatus zoriYCrCb411ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst,
                                                            int32_t dstStep) {
  return forFiveMacroblocks(ppSrcMB, ppDst, dstStep, zoom4_411, StatusOk);
}

ZorStatus zoriYCrCb411ToYCbCr422_ZoomOut4_EdgeDV_16s8u_P3C2R(const int16_t* pSrcMB, uint8_t* pDst, int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pSrcMB, pDst));
  zoom4_411Edge(pSrcMB, pDst, dstStep);
  return StatusOk;
}

// Takes no step because each macroblock fills a single row of four pixels, 8 bytes.
ZorStatus zoriYCrCb411ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst) {
  ZORVC_TRY(checkNotNull(ppSrcMB, ppDst));
  // A macroblock with no destination is passed over.
  for (int m = 0; m < 5; ++m) {
    // Unlike in forFiveMacroblocks, a null entry does not end the loop, so later macroblocks are
    // still converted.
    if (!ppDst[m] || !ppSrcMB[m]) continue;
    dcPair(ppSrcMB[m], ppDst[m], kY0, kY1);
    dcPair(ppSrcMB[m], ppDst[m] + 4, kY2, kY3);
  }
  return StatusOk;
}

ZorStatus zoriYCrCb411ToYCbCr422_ZoomOut8_EdgeDV_16s8u_P3C2R(const int16_t* pSrcMB, uint8_t* pDst, int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pSrcMB, pDst));
  dcPair(pSrcMB, pDst, kY0, kY1);
  // The second luma pair goes one row down here, not to the right as in the five-macroblock call.
  dcPair(pSrcMB, pDst + dstStep, kY2, kY3);
  return StatusOk;
}

ZorStatus zoriYCrCb420ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst,
                                                            int32_t dstStep) {
  return forFiveMacroblocks(ppSrcMB, ppDst, dstStep, zoom2_420, StatusOk);
}

ZorStatus zoriYCrCb420ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst,
                                                            int32_t dstStep) {
  return forFiveMacroblocks(ppSrcMB, ppDst, dstStep, zoom4_420, StatusOk);
}

ZorStatus zoriYCrCb420ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst,
                                                            int32_t dstStep) {
  return forFiveMacroblocks(ppSrcMB, ppDst, dstStep, zoom8_420, StatusOk);
}

ZorStatus zoriYCrCb422ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst,
                                                            int32_t dstStep) {
  return forFiveMacroblocks(ppSrcMB, ppDst, dstStep, zoom2_422, StatusNullPointer);
}

ZorStatus zoriYCrCb422ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst,
                                                            int32_t dstStep) {
  return forFiveMacroblocks(ppSrcMB, ppDst, dstStep, zoom4_422, StatusNullPointer);
}

ZorStatus zoriYCrCb422ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst) {
  ZORVC_TRY(checkNotNull(ppSrcMB, ppDst));
  for (int m = 0; m < 5; ++m) {
    // Reported only when reached: macroblocks before the null entry have already been written.
    if (!ppSrcMB[m] || !ppDst[m]) return StatusNullPointer;
    dcPair(ppSrcMB[m], ppDst[m], kY0, kY2);
  }
  return StatusOk;
}

}  // extern "C"
