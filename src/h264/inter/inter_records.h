// Records shared by the H.264 interpolation families (luma, chroma, 16-bit
// samples) and the AVS luma forms: the kernel record, the reference-area
// record of the block forms and the border flags.
#pragma once
#include <cstddef>
#include <cstdint>

#include "zorvc/h264_inter.h"

namespace zorvc {

// Record of every interpolation kernel. Steps count samples of the record's
// type. The luma kernels read pSrc, srcStep, pDst, dstStep and height only:
// their width and fractions are fixed by the kernel chosen.
template <class Sample>
struct BasicInterpolationArgs {
  const Sample* pSrc;  // reference sample at the block's integer position
  int32_t srcStep;
  Sample* pDst;
  int32_t dstStep;
  int32_t dx;  // fractions: quarter samples for luma, eighth samples for chroma
  int32_t dy;
  int32_t width;
  int32_t height;
};
using InterpolationArgs = BasicInterpolationArgs<uint8_t>;

// The area a block form reads, built on its stack. Begins with the kernel
// record, so a kernel takes it directly. For an interleaved Cb/Cr plane a
// column is one pair: areaX, areaWidth and frameWidth count pairs, the steps
// count bytes.
template <class Sample>
struct BasicReferenceAreaArgs : BasicInterpolationArgs<Sample> {
  int32_t kernelIndex;
  int32_t areaX;  // first column and row relative to the frame origin
  int32_t areaY;
  int32_t areaWidth;
  int32_t areaHeight;
  int32_t frameWidth;
  int32_t frameHeight;
  const Sample* pSrc2;  // second chroma plane (planar chroma forms)
  Sample* pDst2;
  int32_t bitDepth;  // 16-bit forms
};
using ReferenceAreaArgs = BasicReferenceAreaArgs<uint8_t>;
using ReferenceArea16uArgs = BasicReferenceAreaArgs<uint16_t>;

// Sides of the frame that a reference area crosses.
enum BorderFlags : int32_t {
  BorderLeft = 1,    // areaX < 0
  BorderRight = 2,   // areaX + areaWidth > frameWidth
  BorderTop = 4,     // areaY < 0
  BorderBottom = 8,  // areaY + areaHeight > frameHeight
};

// Signed comparisons on the record's words; computed in 64 bits so that no
// sum can overflow.
inline int32_t borderFlagsOf(int64_t areaX, int64_t areaY, int64_t areaWidth, int64_t areaHeight,
                             int64_t frameWidth, int64_t frameHeight) {
  return (areaX < 0 ? BorderLeft : 0) | (areaX + areaWidth > frameWidth ? BorderRight : 0) |
         (areaY < 0 ? BorderTop : 0) | (areaY + areaHeight > frameHeight ? BorderBottom : 0);
}

using LumaKernel = void (*)(const InterpolationArgs*);

// Index into the luma kernel table: 16 * widthClass + 4 * dy + dx, with
// widthClass 0, 1, 2 for widths 4, 8, 16.
constexpr int32_t lumaKernelIndex(int32_t width, int32_t dx, int32_t dy) {
  return 16 * (((2 * width) & 0x30) >> 4) + 4 * dy + dx;
}

// Row step arithmetic on addresses without forming out-of-array pointers in
// the caller's sense: offsets are computed in 64 bits.
template <class T>
inline T* offsetRows(T* p, int64_t rows, int32_t step, int64_t columns = 0) {
  return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(p) +
                              static_cast<uintptr_t>((rows * step + columns) * int64_t(sizeof(*p))));
}

}  // namespace zorvc
