// The high-bit-depth reconstruction forms written over a kernel set
// (HighVectorKernels for the exports, HighPlainKernels for their plain
// reference), each as its export with the same checks.
#pragma once
#include <cstdint>

#include "h264/reconstruct/high_kernels.h"
#include "h264/reconstruct/high_simd.h"
#include "zorvc/h264_reconstruct_high.h"
#include "zorvc/types.h"

namespace zorvc {

template <class K>
ZorStatus lumaInter4x4High(const H264HighReconstructPlaneArgs* pArgs);
template <class K>
ZorStatus lumaInter8x8High(const H264HighReconstructPlaneArgs* pArgs);
template <class K>
ZorStatus lumaIntra16x16High(const H264HighReconstructPlaneArgs* pArgs, int32_t mode, int32_t edgeFlags);
// `half`: the 16x8 form.
template <class K>
ZorStatus lumaIntra4x4High(const H264HighReconstructPlaneArgs* pArgs, const int32_t* pModes, int32_t edgeFlags,
                           bool half);
// `count`: 4 blocks, or 2 for the 16x8 form.
template <class K>
ZorStatus lumaIntra8x8High(const H264HighReconstructPlaneArgs* pArgs, const int32_t* pModes, int32_t edgeFlags,
                           int count);

// Chroma: 4:2:0 and 4:2:2 with 16-bit samples, 4:2:2 with 8-bit samples.
enum class HighChromaForm { Wide420, Wide422, Narrow422 };
template <HighChromaForm F, class K>
ZorStatus chromaInterHigh(const H264HighReconstructPlaneArgs* const* pp, int32_t dcLsU, int32_t dcLsV);
template <HighChromaForm F, class K>
ZorStatus chromaIntraHigh(const H264HighReconstructPlaneArgs* const* pp, uint32_t mode, uint32_t edge,
                          int32_t dcLsU, int32_t dcLsV);
template <HighChromaForm F, class K>
ZorStatus chromaIntraHalfHigh(const H264HighReconstructPlaneArgs* const* pp, uint32_t mode, uint32_t edge,
                              uint32_t lowerLeft, int32_t dcLsU, int32_t dcLsV);

}  // namespace zorvc
