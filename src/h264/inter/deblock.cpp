// Exported frames of the H.264 deblocking filters: null checks in order,
// then one kernel.
#include <cstring>

#include "core/checks.h"
#include "h264/inter/deblock_kernels.h"
#include "zorvc/h264_deblock.h"

using namespace zorvc;

namespace {

// The record, then its pointer fields in order.
template <class Rec>
ZorStatus checkRecord(const Rec* a) {
  // The record is tested by itself first, since the next line already reads its fields; a null
  // record ends here with StatusNullPointer.
  if (a == nullptr) return StatusNullPointer;
  // The template serves both the 8-bit and the 16-bit edge records, so both must keep these five
  // field names. Only pointers are tested: step, and the bit depth of the 16-bit record, go to the
  // kernel as the caller gave them.
  return checkNotNull(a->pSrcDst, a->pAlpha, a->pBeta, a->pThresholds, a->pBS);
}

// True when the four bS values of an edge are all 0, so that the MBAFF exports can return before
// calling a kernel. Exactly bytes 0..3 are read, so the array must hold at least four. With {0, 0,
// 1, 0} the word is nonzero and the edge still goes to the kernel.
bool allZero4(const uint8_t* bs) {
  uint32_t v;
  // Copied rather than read through a cast pointer: bs is a byte array with no promised alignment,
  // and memcpy also keeps clear of the aliasing rules.
  std::memcpy(&v, bs, 4);
  // Byte order does not matter here, as the word is compared with 0 alone.
  return v == 0;
}

}  // namespace

// These two are the interleaved forms whose Cb and Cr share one set of alpha, beta and thresholds;
// the C2I record exports further down give Cr its own. No bS test is needed in the frame, because
// the kernels skip an edge whose four bS are 0.
ZORVC_DEBLOCK_EDGE_EXPORT(FilterDeblockingChroma_VerEdge_H264_8u_C2IR,
                          ownzoriFilterDeblockingChromaVerEdge_H264_8u_C2IR)
ZORVC_DEBLOCK_EDGE_EXPORT(FilterDeblockingChroma_HorEdge_H264_8u_C2IR,
                          ownzoriFilterDeblockingChromaHorEdge_H264_8u_C2IR)
#undef ZORVC_DEBLOCK_EDGE_EXPORT

// MBAFF left edges: alpha 0 or four zero bS touch no sample.
#define ZORVC_DEBLOCK_MBAFF_EXPORT(name, kernel)                                                           \
  extern "C" ZORVC_API ZorStatus zori##name(uint8_t* pSrcDst, int32_t step, uint32_t alpha, uint32_t beta, \
                                            const uint8_t* pThresholds, const uint8_t* pBS) {              \
    ZORVC_TRY(checkNotNull(pSrcDst, pThresholds, pBS));                                                    \
    if (alpha == 0 || allZero4(pBS)) return StatusOk;                                                      \
    kernel(pSrcDst, step, alpha, beta, pThresholds, pBS);                                                  \
    return StatusOk;                                                                                       \
  }

ZORVC_DEBLOCK_MBAFF_EXPORT(FilterDeblockingLuma_VerEdge_MBAFF_H264_8u_C1IR,
                           ownzoriFilterDeblockingLumaVerEdgeMBAFF_H264_8u_C1IR)
ZORVC_DEBLOCK_MBAFF_EXPORT(FilterDeblockingChroma_VerEdge_MBAFF_H264_8u_C1IR,
                           ownzoriFilterDeblockingChromaVerEdgeMBAFF_H264_8u_C1IR)
#undef ZORVC_DEBLOCK_MBAFF_EXPORT

#define ZORVC_DEBLOCK_RECORD_EXPORT(name, Rec, kernel)          \
  extern "C" ZORVC_API ZorStatus zori##name(const Rec* pArgs) { \
    ZORVC_TRY(checkRecord(pArgs));                              \
    kernel(*pArgs);                                             \
    return StatusOk;                                            \
  }

ZORVC_DEBLOCK_RECORD_EXPORT(FilterDeblockingChroma_VerEdge_H264_8u_C2I, DeblockEdgeArgs,
                            ownzoriFilterDeblockingChromaVerEdge_H264_8u_C2I)
ZORVC_DEBLOCK_RECORD_EXPORT(FilterDeblockingChroma_HorEdge_H264_8u_C2I, DeblockEdgeArgs,
                            ownzoriFilterDeblockingChromaHorEdge_H264_8u_C2I)
ZORVC_DEBLOCK_RECORD_EXPORT(FilterDeblockingChroma422VerEdge_H264_8u_C1IR, DeblockEdgeArgs,
                            ownzoriFilterDeblockingChroma422VerEdge_H264_8u_C1IR)
ZORVC_DEBLOCK_RECORD_EXPORT(FilterDeblockingChroma422HorEdge_H264_8u_C1IR, DeblockEdgeArgs,
                            ownzoriFilterDeblockingChroma422HorEdge_H264_8u_C1IR)
ZORVC_DEBLOCK_RECORD_EXPORT(FilterDeblockingLumaVerEdge_H264_16u_C1IR, DeblockEdge16uArgs,
                            ownzoriFilterDeblockingLumaVerEdge_H264_16u_C1IR)
ZORVC_DEBLOCK_RECORD_EXPORT(FilterDeblockingLumaHorEdge_H264_16u_C1IR, DeblockEdge16uArgs,
                            ownzoriFilterDeblockingLumaHorEdge_H264_16u_C1IR)
ZORVC_DEBLOCK_RECORD_EXPORT(FilterDeblockingChromaVerEdge_H264_16u_C1IR, DeblockEdge16uArgs,
                            ownzoriFilterDeblockingChromaVerEdge_H264_16u_C1IR)
ZORVC_DEBLOCK_RECORD_EXPORT(FilterDeblockingChromaHorEdge_H264_16u_C1IR, DeblockEdge16uArgs,
                            ownzoriFilterDeblockingChromaHorEdge_H264_16u_C1IR)
ZORVC_DEBLOCK_RECORD_EXPORT(FilterDeblockingChroma422VerEdge_H264_16u_C1IR, DeblockEdge16uArgs,
                            ref::chroma422VerEdge16u)
ZORVC_DEBLOCK_RECORD_EXPORT(FilterDeblockingChroma422HorEdge_H264_16u_C1IR, DeblockEdge16uArgs,
                            ref::chroma422HorEdge16u)
#undef ZORVC_DEBLOCK_RECORD_EXPORT

extern "C" ZORVC_API ZorStatus zoriFilterDeblockingLumaVerEdgeMBAFF_H264_16u_C1IR(const DeblockEdge16uArgs* pArgs) {
  // This has to come before the early return below, which reads through pAlpha and pBS.
  ZORVC_TRY(checkRecord(pArgs));
  // One edge is filtered, so alpha[0] and the first four bS decide. H.264 filters a line only
  // where |p0 - q0| < alpha, which alpha 0 can never meet, even with bS 4. Having nothing to
  // filter counts as success.
  if (pArgs->pAlpha[0] == 0 || allZero4(pArgs->pBS)) return StatusOk;
  ref::lumaVerEdgeMBAFF16u(*pArgs);
  return StatusOk;
}

// This form tests the threshold and bS arrays before alpha and beta.
extern "C" ZORVC_API ZorStatus zoriFilterDeblockingChromaVerEdgeMBAFF_H264_16u_C1IR(const DeblockEdge16uArgs* pArgs) {
  // checkRecord tests the fields in another order, so this function makes its own test of the
  // record before touching a field.
  if (pArgs == nullptr) return StatusNullPointer;
  // All five pointers must be set even for a call that then returns early, where beta and the
  // thresholds would not be used.
  ZORVC_TRY(checkNotNull(pArgs->pSrcDst, pArgs->pThresholds, pArgs->pBS, pArgs->pAlpha, pArgs->pBeta));
  // One nonzero bS is enough to go on: {0, 0, 0, 3} reaches the filter with its three zero
  // entries.
  if (pArgs->pAlpha[0] == 0 || allZero4(pArgs->pBS)) return StatusOk;
  ref::chromaVerEdgeMBAFF16u(*pArgs);
  return StatusOk;
}
