// MPEG-4 post-processing: deblocking of block edges and deringing.
#pragma once
#include <cstdint>

// Declared twice: the vector kernels and, in ref, their plain forms.
#define ZORVC_POSTPROC_KERNELS                                                                                       \
  void ownzoriFilterDeblockingHorEdge_MPEG4(uint8_t* pSrcDst, int32_t step, int32_t QP, int32_t THR1, int32_t THR2); \
  void ownzoriFilterDeblockingVerEdge_MPEG4(uint8_t* pSrcDst, int32_t step, int32_t QP, int32_t THR1, int32_t THR2); \
  void ownzoriDeringingThreshold_MPEG4(const uint8_t* pSrcY, int32_t stepY, const uint8_t* pSrcCb, int32_t stepCb,   \
                                       const uint8_t* pSrcCr, int32_t stepCr, int32_t* pThresholds);                 \
  void ownzoriDeringingSmooth8x8_MPEG4(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,         \
                                       int32_t QP, int32_t threshold);

namespace zorvc::postproc {

// Eight lines across an edge, each filtered from its ten samples as they were
// on entry.
ZORVC_POSTPROC_KERNELS

namespace ref {
ZORVC_POSTPROC_KERNELS
}  // namespace ref

}  // namespace zorvc::postproc

#undef ZORVC_POSTPROC_KERNELS
