// Interpolation and weighting kernels of 16-bit samples.
#pragma once
#include <algorithm>
#include <cstdint>

#include "core/memory.h"
#include "h264/inter/inter_records.h"
#include "zorvc/h264_inter16.h"

namespace zorvc {

// Largest sample value of a bit depth; depths outside 1..16 are taken as the
// nearest of the two, so every shift stays defined.
constexpr int32_t maxSampleOf(int32_t bitDepth) {
  return bitDepth < 1 ? 1 : bitDepth > 16 ? 65535 : int32_t((1u << bitDepth) - 1);
}

// The plain luma forms find the clamp bound of a record through this.
constexpr int32_t lumaMaxValue(const ReferenceArea16uArgs& a) { return maxSampleOf(a.bitDepth); }

// Kernels read pSrc, srcStep, pDst, dstStep, width and height of the
// record; the luma kernels also bitDepth, the chroma kernels dx and dy.
using Kernel16u = void (*)(const ReferenceArea16uArgs*);

// Full-sample copy of the record's width x height block (entry 0 of both
// tables).
void ownzoriCopy_16u_C1R(const ReferenceArea16uArgs* a);

// Sixteen luma kernels by 4 * dy + dx (entry 0 the copy). Any width 4, 8, 12
// or 16 and any height up to 16; they read exactly the source footprint
// (columns -2 .. width + 2 with dx non-zero, rows -2 .. height + 2 with dy
// non-zero) and write only the block.
struct LumaInterpolation16uKernelTable {
  Kernel16u entry[16];
};
extern const LumaInterpolation16uKernelTable kLumaInterpolation16uKernels;

// Four chroma kernels by 2 * (dy != 0) + (dx != 0): copy, horizontal,
// vertical, two-dimensional. Any even width up to 16, any height; column
// width is read only with dx non-zero, row height only with dy non-zero.
struct ChromaInterpolation16uKernelTable {
  Kernel16u entry[4];
};
extern const ChromaInterpolation16uKernelTable kChromaInterpolation16uKernels;

// Block forms on an area that leaves the frame: the area is built with its
// edges repeated in a stack buffer and the kernel of args->kernelIndex runs
// on it. On entry pSrc (and pSrc2) is the frame origin, pDst (and pDst2)
// the destination.
int32_t ownzoriInterpolateLumaReplicated_H264_16u_C1R(int32_t borderFlags, ReferenceArea16uArgs* args);
int32_t ownzoriInterpolateChromaReplicated_H264_16u_P2R(int32_t borderFlags, ReferenceArea16uArgs* args);

// Kernel record of a plain or picture-edge form: the caller's block and
// fractions (and bit depth, where the record has one), source at src.
template <class A>
ReferenceArea16uArgs kernelRecordOf(const A& a, const uint16_t* src, int32_t srcStep) {
  ReferenceArea16uArgs k{};
  k.pSrc = src;
  k.srcStep = srcStep;
  k.pDst = a.pDst;
  k.dstStep = a.dstStep;
  k.dx = a.dx;
  k.dy = a.dy;
  k.width = a.width;
  k.height = a.height;
  if constexpr (requires { a.bitDepth; }) k.bitDepth = a.bitDepth;
  return k;
}

// Picture-edge forms: buffer row i (pitch `pitch`) receives `cols` samples,
// from column firstCol on, of the picture row that holds area row
// r = firstRow + i (block-relative). Top: rows above the picture's first
// row (block row outsideRows) repeat it; Bottom: rows below its last row
// (block row height - 1 - outsideRows) repeat that one.
enum class PictureEdge { Top, Bottom };
template <PictureEdge kEdge>
void copyAreaRows(const uint16_t* pSrc, int32_t srcStep, int32_t height, int32_t outsideRows, int32_t firstRow,
                  int32_t rows, int32_t firstCol, int32_t cols, uint16_t* buf, int32_t pitch) {
  const int64_t edgeRow = kEdge == PictureEdge::Top ? outsideRows : int64_t(height) - 1 - outsideRows;
  for (int32_t i = 0; i < rows; ++i) {
    const int64_t r = int64_t(firstRow) + i;
    const int64_t row = kEdge == PictureEdge::Top ? std::max(r, edgeRow) : std::min(r, edgeRow);
    ownCopyWords16(offsetRows(pSrc, row, srcStep, firstCol), buf + i * pitch, cols);
  }
}

// Weighting: clamp(((w1*a + w2*b + rnd) >> sh) + offset) to 0..maxValue in
// wrapping 32-bit arithmetic; the uni-directional form is the one-source
// case, in place (w2 is not read).
struct Weight16uParams {
  int32_t w1;
  int32_t w2;
  int32_t rnd;
  uint32_t sh;  // 0..31
  int32_t offset;
  int32_t maxValue;
};
void ownzoriBidir_H264_16u(const BidirBlock16uArgs* a);
void ownzoriBidirWeight_H264_16u(const BidirBlock16uArgs* a, const Weight16uParams& p);
void ownzoriUnidirWeight_H264_16u(uint16_t* p, int32_t step, const Weight16uParams& w, int32_t width,
                                  int32_t height);

// Plain forms: the references of the kernels above.
namespace ref {
extern const LumaInterpolation16uKernelTable kLumaInterpolation16uKernels;
extern const ChromaInterpolation16uKernelTable kChromaInterpolation16uKernels;
void bidir16u(const BidirBlock16uArgs* a);
void bidirWeight16u(const BidirBlock16uArgs* a, const Weight16uParams& p);
void unidirWeight16u(uint16_t* p, int32_t step, const Weight16uParams& w, int32_t width, int32_t height);
}  // namespace ref

}  // namespace zorvc
