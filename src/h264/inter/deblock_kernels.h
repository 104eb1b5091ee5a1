// Deblocking kernels behind the exported frames. They check nothing.
#pragma once
#include <cstdint>

#include "core/checks.h"
#include "h264/inter/deblock_ref.h"
#include "zorvc/h264_deblock.h"

namespace zorvc {

// Same arguments as the exported function; vector kernels.
#define ZORVC_DEBLOCK_EDGE_KERNEL(name)                                                                              \
  void name(uint8_t* pSrcDst, int32_t step, const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds, \
            const uint8_t* pBS)
// Each name declared here has the parameter list that ZORVC_DEBLOCK_EDGE_EXPORT calls with, so it
// can be passed there as the kernel. That frame tests the five pointers for null but hands step on
// untested.
ZORVC_DEBLOCK_EDGE_KERNEL(ownzoriFilterDeblockingLumaVerEdge_H264_8u_C1IR);
ZORVC_DEBLOCK_EDGE_KERNEL(ownzoriFilterDeblockingLumaHorEdge_H264_8u_C1IR);
ZORVC_DEBLOCK_EDGE_KERNEL(ownzoriFilterDeblockingChromaVerEdge_H264_8u_C1IR);
ZORVC_DEBLOCK_EDGE_KERNEL(ownzoriFilterDeblockingChromaHorEdge_H264_8u_C1IR);
ZORVC_DEBLOCK_EDGE_KERNEL(ownzoriFilterDeblockingChromaVerEdge_H264_8u_C2IR);
ZORVC_DEBLOCK_EDGE_KERNEL(ownzoriFilterDeblockingChromaHorEdge_H264_8u_C2IR);
#undef ZORVC_DEBLOCK_EDGE_KERNEL

// Alpha and beta come by value, one pair for the whole call, so the edge macros below, which pass
// pointers, do not fit this signature.
void ownzoriFilterDeblockingLumaVerEdgeMBAFF_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t alpha, uint32_t beta,
                                                          const uint8_t* pThresholds, const uint8_t* pBS);
void ownzoriFilterDeblockingChromaVerEdgeMBAFF_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t alpha,
                                                            uint32_t beta, const uint8_t* pThresholds,
                                                            const uint8_t* pBS);
// From here on the arguments travel in one record by reference, so a caller fills it first and the
// edge macros below do not apply.
void ownzoriFilterDeblockingChromaVerEdge_H264_8u_C2I(const DeblockEdgeArgs& a);
void ownzoriFilterDeblockingChromaHorEdge_H264_8u_C2I(const DeblockEdgeArgs& a);
void ownzoriFilterDeblockingChroma422VerEdge_H264_8u_C1IR(const DeblockEdgeArgs& a);
void ownzoriFilterDeblockingChroma422HorEdge_H264_8u_C1IR(const DeblockEdgeArgs& a);
// The record's step counts 16-bit samples, not bytes. Edge k lies at column 4k and takes bS and
// thresholds from index 4k on, one per four rows; edge 0 uses pAlpha[0] and pBeta[0], edges 1 to 3
// use entry 1. Where a left-edge bS is 0, its rows are not touched left of column 0.
void ownzoriFilterDeblockingLumaVerEdge_H264_16u_C1IR(const DeblockEdge16uArgs& a);
void ownzoriFilterDeblockingLumaHorEdge_H264_16u_C1IR(const DeblockEdge16uArgs& a);
void ownzoriFilterDeblockingChromaVerEdge_H264_16u_C1IR(const DeblockEdge16uArgs& a);
void ownzoriFilterDeblockingChromaHorEdge_H264_16u_C1IR(const DeblockEdge16uArgs& a);

}  // namespace zorvc

// An edge kernel defined by an inline form (which the file's export also holds).
#define ZORVC_DEBLOCK_EDGE_KERNEL_AS(name, inlined)                                                       \
  void name(uint8_t* pSrcDst, int32_t step, const uint8_t* pAlpha, const uint8_t* pBeta,                 \
            const uint8_t* pThresholds, const uint8_t* pBS) {                                            \
    inlined(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);                                             \
  }

// An exported frame of an edge kernel: the null checks in order, then the kernel.
#define ZORVC_DEBLOCK_EDGE_EXPORT(name, kernel)                                                                     \
  extern "C" ZORVC_API ZorStatus zori##name(uint8_t* pSrcDst, int32_t step, const uint8_t* pAlpha,                  \
                                            const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS) { \
    ZORVC_TRY(::zorvc::checkNotNull(pSrcDst, pAlpha, pBeta, pThresholds, pBS));                                     \
    kernel(pSrcDst, step, pAlpha, pBeta, pThresholds, pBS);                                                         \
    return StatusOk;                                                                                                \
  }
