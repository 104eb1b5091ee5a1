// Sub-block SADs, frame/field SAD and subtract-with-SAD exports.
#include "metrics/blocks.h"

#include "core/checks.h"
#include "metrics/sub_sad.h"
#include "zorvc/metrics.h"

using namespace zorvc;

extern "C" {

ZORVC_API ZorStatus zoriSAD16x16Blocks8x8_8u16u(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                int32_t refStep, uint16_t* pSAD, int32_t /*unused*/) {
  ZORVC_TRY(checkNotNull(pSrc, pRef, pSAD));
  metrics::sadBlocks8x8_8u(pSrc, srcStep, pRef, refStep, pSAD);
  return StatusOk;
}
ZORVC_API ZorStatus zoriSAD16x16Blocks4x4_8u16u(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                int32_t refStep, uint16_t* pSAD, int32_t /*unused*/) {
  ZORVC_TRY(checkNotNull(pSrc, pRef, pSAD));
  metrics::sadBlocks4x4_8u(pSrc, srcStep, pRef, refStep, pSAD);
  return StatusOk;
}
ZORVC_API ZorStatus zoriSAD16x16Blocks8x8_16u32u_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef,
                                                     int32_t refStep, uint32_t* pSAD, int32_t /*unused*/) {
  ZORVC_TRY(checkNotNull(pSrc, pRef, pSAD));
  metrics::sadBlocks_16u<8>(pSrc, srcStep, pRef, refStep, pSAD);
  return StatusOk;
}
ZORVC_API ZorStatus zoriSAD16x16Blocks4x4_16u32u_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef,
                                                     int32_t refStep, uint32_t* pSAD, int32_t /*unused*/) {
  ZORVC_TRY(checkNotNull(pSrc, pRef, pSAD));
  metrics::sadBlocks_16u<4>(pSrc, srcStep, pRef, refStep, pSAD);
  return StatusOk;
}

ZORVC_API ZorStatus zoriFrameFieldSAD16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pFrameSAD,
                                                     int32_t* pFieldSAD) {
  ZORVC_TRY(checkNotNull(pSrc, pFrameSAD, pFieldSAD));
  metrics::frameField8u(pSrc, srcStep, pFrameSAD, pFieldSAD);
  return StatusOk;
}
ZORVC_API ZorStatus zoriFrameFieldSAD16x16_16s32s_C1R(const int16_t* pSrc, int32_t srcStep, int32_t* pFrameSAD,
                                                      int32_t* pFieldSAD) {
  ZORVC_TRY(checkNotNull(pSrc, pFrameSAD, pFieldSAD));
  metrics::frameField16s(pSrc, srcStep, pFrameSAD, pFieldSAD);
  return StatusOk;
}

// pSAD is tested too (after the others): the SAD is always stored.
ZORVC_API ZorStatus zoriSubSAD8x8_8u16s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                            int16_t* pDiff, int32_t diffStep, int32_t* pSAD) {
  ZORVC_TRY(checkNotNull(pSrc, pRef, pDiff, pSAD));
  *pSAD = ownzoriSubSAD8x8_8u16s(pSrc, srcStep, pRef, refStep, pDiff, diffStep);
  return StatusOk;
}

}  // extern "C"
