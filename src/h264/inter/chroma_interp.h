// Eighth-sample chroma interpolation kernels of 8-bit samples.
#pragma once
#include "h264/inter/inter_records.h"

namespace zorvc {

using ChromaKernel = void (*)(const InterpolationArgs*);

// (width & 12) | (dy != 0) << 1 | (dx != 0).
constexpr int32_t chromaKernelIndex(int32_t width, int32_t dx, int32_t dy) {
  return (width & 12) | (dy != 0 ? 2 : 0) | (dx != 0 ? 1 : 0);
}

// Planar kernels: width 2, 4 or 8 samples, by index.
ChromaKernel chromaPlanarKernel(int32_t index);
// Interleaved kernels: width 2, 4 or 8 pairs, by index; both components of a
// pair are filtered apart.
ChromaKernel chromaInterleavedKernel(int32_t index);

// Copies the area read by the planar kernel of `index` (width pairs, plus one
// with a horizontal fraction; height rows, plus one with a vertical fraction)
// out of an interleaved plane into two planes at pitch `pitch`.
void ownzoriSplitChromaArea_8u_C2P2R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pCb, uint8_t* pCr,
                                     int32_t pitch, int32_t index, int32_t width, int32_t height);

// Interleaved area (args->pSrc) into two planar blocks (args->pDst, pDst2).
void ownzoriInterpolateChromaSplit_H264_8u_C2P2R(const ReferenceAreaArgs* args);

// Plain form of every kernel: the formula sample by sample. kPer is 1 for a
// plane and 2 for interleaved pairs.
namespace ref {
template <class Sample>
void interpolateChroma(const Sample* src, int32_t srcStep, Sample* dst, int32_t dstStep, int32_t dx, int32_t dy,
                       int32_t width, int32_t height, int kPer) {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width * kPer; ++x) {
      const Sample* r0 = offsetRows(src, y, srcStep);
      const Sample* r1 = offsetRows(src, y + 1, srcStep);
      const int32_t A = r0[x], B = dx ? r0[x + kPer] : 0, C = dy ? r1[x] : 0, D = dx && dy ? r1[x + kPer] : 0;
      offsetRows(dst, y, dstStep)[x] =
          Sample(((8 - dx) * (8 - dy) * A + dx * (8 - dy) * B + (8 - dx) * dy * C + dx * dy * D + 32) >> 6);
    }
}
}  // namespace ref

}  // namespace zorvc
