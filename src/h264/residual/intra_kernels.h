// 8-bit intra predictor kernels and their kernel tables, shared with the
// macroblock reconstruction. Kernels check nothing and read only the
// neighbours their flags let them read.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zorvc {

// Offsets of rows 1..3 of a group of four, `step` elements apart. 2s and 3s
// are kept opaque to the compiler, so that rows are reached as base + index
// addressing rather than by bases stepped with adds (fewer instructions per
// row).
struct RowSteps {
  ptrdiff_t s, s2, s3;
};
inline RowSteps rowSteps(int32_t step) {
  ptrdiff_t s = step, s2 = 2 * s, s3 = 3 * s;
  asm("" : "+r"(s2), "+r"(s3));
  return {s, s2, s3};
}

// IntraAvailFlags bits (set = available).
inline constexpr uint32_t kAvailTop = 0x01, kAvailLeft = 0x02, kAvailTopLeft = 0x20, kAvailTopRight = 0x40;
// MbEdgeFlags bits (set = the neighbouring macroblock is missing).
inline constexpr uint32_t kEdgeLeftMissing = 0x01, kEdgeTopMissing = 0x04, kEdgeTopLeftMissing = 0x10,
                          kEdgeTopRightMissing = 0x20;

// 4x4: non-zero when 128 stood in for a missing neighbour.
using Intra4x4Kernel = int32_t (*)(uint8_t* pSrcDst, int32_t step, uint32_t availFlags);
int32_t ownzoriPredictIntraVertical4x4_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t availFlags);
int32_t ownzoriPredictIntraHorizontal4x4_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t availFlags);
int32_t ownzoriPredictIntraDC4x4_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t availFlags);
int32_t ownzoriPredictIntraDiagDownLeft4x4_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t availFlags);
int32_t ownzoriPredictIntraDiagDownRight4x4_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t availFlags);
int32_t ownzoriPredictIntraVerticalRight4x4_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t availFlags);
int32_t ownzoriPredictIntraHorizontalDown4x4_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t availFlags);
int32_t ownzoriPredictIntraVerticalLeft4x4_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t availFlags);
int32_t ownzoriPredictIntraHorizontalUp4x4_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t availFlags);

// Intra4x4 modes 0..8.
inline constexpr Intra4x4Kernel Intra4x4KernelTable[9] = {
    ownzoriPredictIntraVertical4x4_H264_8u_C1IR,       ownzoriPredictIntraHorizontal4x4_H264_8u_C1IR,
    ownzoriPredictIntraDC4x4_H264_8u_C1IR,             ownzoriPredictIntraDiagDownLeft4x4_H264_8u_C1IR,
    ownzoriPredictIntraDiagDownRight4x4_H264_8u_C1IR,  ownzoriPredictIntraVerticalRight4x4_H264_8u_C1IR,
    ownzoriPredictIntraHorizontalDown4x4_H264_8u_C1IR, ownzoriPredictIntraVerticalLeft4x4_H264_8u_C1IR,
    ownzoriPredictIntraHorizontalUp4x4_H264_8u_C1IR};

// Any sample type: mode 0..8, `half` in place of a missing neighbour;
// non-zero when it stood in (instantiated for 16-bit samples).
template <class S>
int32_t predictIntra4x4(S* pSrcDst, int32_t step, uint32_t mode, uint32_t availFlags, int32_t half);

// 16x16: the caller has tested the neighbours the mode needs.
void ownzoriPredictIntraVertical16x16_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step);
void ownzoriPredictIntraHorizontal16x16_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step);
void ownzoriPredictIntraPlane16x16_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step);
void ownzoriPredictIntraDC16x16_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t topMissing, int32_t leftMissing);

// Chroma 8x8 pairs (two planes with one step, or interleaved U/V), by
// MbEdgeFlags; non-zero (nothing written) when a needed neighbour is missing.
using ChromaIntraP2Kernel = int32_t (*)(uint8_t* pU, uint8_t* pV, int32_t step, uint32_t edgeFlags);
using ChromaIntraC2Kernel = int32_t (*)(uint8_t* pUV, int32_t step, uint32_t edgeFlags);
int32_t ownzoriPredictIntraChromaDC8x8_H264_8u_P2R(uint8_t* pU, uint8_t* pV, int32_t step, uint32_t edgeFlags);
int32_t ownzoriPredictIntraChromaHorizontal8x8_H264_8u_P2R(uint8_t* pU, uint8_t* pV, int32_t step,
                                                           uint32_t edgeFlags);
int32_t ownzoriPredictIntraChromaVertical8x8_H264_8u_P2R(uint8_t* pU, uint8_t* pV, int32_t step, uint32_t edgeFlags);
int32_t ownzoriPredictIntraChromaPlane8x8_H264_8u_P2R(uint8_t* pU, uint8_t* pV, int32_t step, uint32_t edgeFlags);
int32_t ownzoriPredictIntraChromaDC8x8_H264_8u_C2R(uint8_t* pUV, int32_t step, uint32_t edgeFlags);
int32_t ownzoriPredictIntraChromaHorizontal8x8_H264_8u_C2R(uint8_t* pUV, int32_t step, uint32_t edgeFlags);
int32_t ownzoriPredictIntraChromaVertical8x8_H264_8u_C2R(uint8_t* pUV, int32_t step, uint32_t edgeFlags);
int32_t ownzoriPredictIntraChromaPlane8x8_H264_8u_C2R(uint8_t* pUV, int32_t step, uint32_t edgeFlags);

// Chroma modes 0 DC, 1 horizontal, 2 vertical, 3 plane.
inline constexpr ChromaIntraP2Kernel ChromaIntraP2KernelTable[4] = {
    ownzoriPredictIntraChromaDC8x8_H264_8u_P2R, ownzoriPredictIntraChromaHorizontal8x8_H264_8u_P2R,
    ownzoriPredictIntraChromaVertical8x8_H264_8u_P2R, ownzoriPredictIntraChromaPlane8x8_H264_8u_P2R};
inline constexpr ChromaIntraC2Kernel ChromaIntraC2KernelTable[4] = {
    ownzoriPredictIntraChromaDC8x8_H264_8u_C2R, ownzoriPredictIntraChromaHorizontal8x8_H264_8u_C2R,
    ownzoriPredictIntraChromaVertical8x8_H264_8u_C2R, ownzoriPredictIntraChromaPlane8x8_H264_8u_C2R};

// One 8x8 chroma block of one plane (top/left present as booleans).
void predictChroma8x8Plane1(uint8_t* p, int32_t step, uint32_t mode, bool top, bool left);

// Plain 16x16 predictor over the sample type (mode 0 vertical, 1 horizontal,
// 2 DC, 3 plane; `half` for a DC without neighbours, plane clamped to
// 0..maxVal); instantiated for 8- and 16-bit samples.
template <class S>
void predictIntra16x16(S* pSrcDst, int32_t step, uint32_t mode, bool topMissing, bool leftMissing, int32_t half,
                       int32_t maxVal);

namespace ref {
void ownzoriPredictIntraVertical16x16_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step);
void ownzoriPredictIntraHorizontal16x16_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step);
void ownzoriPredictIntraPlane16x16_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step);
void ownzoriPredictIntraDC16x16_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t topMissing, int32_t leftMissing);
// Chroma modes 0..3 on one plane of `stride` bytes between samples (1, or 2
// for interleaved U/V).
void predictChroma8x8(uint8_t* p, int32_t step, int32_t stride, uint32_t mode, bool top, bool left);
}  // namespace ref

}  // namespace zorvc
