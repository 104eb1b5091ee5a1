// Argument checks and the unpacked plane record of the high-bit-depth
// reconstruction frames.
#pragma once
#include <cstdint>

#include "core/checks.h"
#include "h264/reconstruct/high_kernels.h"
#include "h264/reconstruct/recon_layout.h"
#include "zorvc/h264_reconstruct_high.h"
#include "zorvc/types.h"

namespace zorvc {

// One plane of a call, the record's untyped pointers given their types:
// sample type S, coefficient type C.
template <class S, class C>
struct HighPlane {
  C** ppCoeff;
  S* p;
  int32_t step;
  uint32_t cbp;
  uint32_t qp;  // tested to be at least 0
  const int16_t* levelScale;
  bool lossless;
};

template <class S, class C>
HighPlane<S, C> unpackPlane(const H264HighReconstructPlaneArgs& a) {
  return {static_cast<C**>(a.ppCoeff), static_cast<S*>(a.pSrcDst), a.step, a.cbp, uint32_t(a.qp), a.pLevelScale,
          losslessBlock(uint32_t(a.bypass), uint32_t(a.qp))};
}

// -8 for a null cursor, plane, cursor value or level-scale table (in the
// order: cursor, plane, extra pointers, cursor value, table).
template <class C, class... P>
ZorStatus checkPlanePointers(const H264HighReconstructPlaneArgs& a, const P*... extra) {
  if (a.ppCoeff == nullptr || a.pSrcDst == nullptr || ((extra == nullptr) || ...)) return StatusNullPointer;
  if (*static_cast<C* const*>(a.ppCoeff) == nullptr || a.pLevelScale == nullptr) return StatusNullPointer;
  return StatusOk;
}

// qp in 0..6 * bitDepth + offset, signed and computed wide so that no
// bit depth overflows.
constexpr ZorStatus checkHighQp(int32_t qp, int32_t bitDepth, int32_t offset) {
  return qp < 0 || int64_t(qp) > int64_t(6) * bitDepth + offset ? StatusOutOfRange : StatusOk;
}

// The frame of the luma forms: pointers (with the mode array when given),
// step, qp.
template <class... P>
ZorStatus checkHighLuma(const H264HighReconstructPlaneArgs* a, const P*... extra) {
  if (a == nullptr) return StatusNullPointer;
  ZORVC_TRY(checkPlanePointers<int32_t>(*a, extra...));
  if (a->step < 1) return StatusBadStep;
  return checkHighQp(a->qp, a->bitDepth, 3);
}

}  // namespace zorvc
