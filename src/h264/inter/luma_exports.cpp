// Exported luma interpolation: the plain form, the picture-edge forms and
// the block form with edge replication.
#include <algorithm>

#include "core/arith.h"
#include "core/checks.h"
#include "core/memory.h"
#include "h264/inter/border.h"
#include "h264/inter/luma_interp.h"
#include "zorvc/h264_inter.h"

namespace zorvc {

namespace {

// Fractions compared as unsigned, so a negative one fails too.
constexpr bool validFractions(int32_t dx, int32_t dy) { return uint32_t(dx) <= 3 && uint32_t(dy) <= 3; }
constexpr bool validWidth(int32_t w) { return w == 4 || w == 8 || w == 16; }
constexpr bool validPartHeight(int32_t h) { return h == 4 || h == 8 || h == 12 || h == 16; }

// Working buffer of the edge forms: the rows of a 16 x 16 block with both
// fractions (21 x 21 samples) at a 32-byte pitch.
constexpr int32_t kAreaPitch = 32;
constexpr int32_t kAreaRows = 21;
struct alignas(32) AreaBuffer {
  uint8_t bytes[kAreaRows * kAreaPitch];
};

// Top and Bottom: buffer row i holds block row rowOf(i - topMargin), copied
// one row per call; then the kernel runs on the buffer.
template <class RowOf>
ZorStatus interpolateEdge(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t dx, int32_t dy,
                          int32_t width, int32_t height, RowOf rowOf) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  if (!validFractions(dx, dy)) return StatusBadArgument;
  if (!validWidth(width) || !validPartHeight(height)) return StatusBadSize;
  const int32_t topMargin = dy ? 2 : 0, leftMargin = dx ? 2 : 0;
  const int32_t rowsNeeded = height + (dy ? 5 : 0), rowBytes = width + (dx ? 5 : 0);
  AreaBuffer buf;
  for (int32_t i = 0; i < rowsNeeded; ++i)
    ownCopyBytes(offsetRows(pSrc, rowOf(i - topMargin), srcStep, -leftMargin), buf.bytes + i * kAreaPitch, rowBytes);
  const InterpolationArgs args{buf.bytes + topMargin * kAreaPitch + leftMargin, kAreaPitch, pDst, dstStep, 0, 0, width,
                               height};
  kLumaInterpolationKernels.entry[lumaKernelIndex(width, dx, dy)](&args);
  return StatusOk;
}

}  // namespace

// Runs the kernel on the area built in a buffer with its edges replicated.
int32_t ownzoriInterpolateLumaReplicated_H264_8u_C1R(int32_t borderFlags, ReferenceAreaArgs* args) {
  AreaBuffer buf;
  return interpolateOnReplicatedArea(borderFlags, args, buf.bytes, kLumaInterpolationKernels);
}

}  // namespace zorvc

using namespace zorvc;

ZORVC_API ZorStatus zoriInterpolateLuma_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                    int32_t dstStep, int32_t dx, int32_t dy, int32_t width,
                                                    int32_t height) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  if (!validFractions(dx, dy)) return StatusBadArgument;
  if (!validWidth(width) || height < 1 || (height & 3) != 0) return StatusBadSize;
  return kLumaRuns.entry[lumaKernelIndex(width, dx, dy)](pSrc, srcStep, pDst, dstStep, height);
}

ZORVC_API ZorStatus zoriInterpolateLumaTop_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                       int32_t dstStep, int32_t dx, int32_t dy, int32_t outsideRows,
                                                       int32_t width, int32_t height) {
  // Rows above the picture's first row (block row outsideRows) repeat it.
  return interpolateEdge(pSrc, srcStep, pDst, dstStep, dx, dy, width, height,
                         [=](int32_t row) { return std::max<int64_t>(row, outsideRows); });
}

ZORVC_API ZorStatus zoriInterpolateLumaBottom_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                          int32_t dstStep, int32_t dx, int32_t dy,
                                                          int32_t outsideRows, int32_t width, int32_t height) {
  // Rows below the picture's last row (block row height - 1 - outsideRows)
  // repeat it.
  const int64_t last = int64_t(height) - 1 - outsideRows;
  return interpolateEdge(pSrc, srcStep, pDst, dstStep, dx, dy, width, height,
                         [=](int32_t row) { return std::min<int64_t>(row, last); });
}

ZORVC_API ZorStatus zoriInterpolateLumaBlock_H264_8u_P1R(const MotionBlockArgs* pArgs) {
  if (pArgs == nullptr) return StatusNullPointer;
  const MotionBlockArgs& m = *pArgs;
  ZORVC_TRY(checkNotNull(m.pSrc, m.pDst));
  if (!validWidth(m.blockWidth) || !validPartHeight(m.blockHeight)) return StatusBadSize;
  const int32_t widthClass = lumaKernelIndex(m.blockWidth, 0, 0);
  if (m.mvX == 0 && m.mvY == 0) {
    const InterpolationArgs args{offsetRows(m.pSrc, m.blockY, m.srcStep, m.blockX), m.srcStep, m.pDst, m.dstStep, 0, 0,
                                 m.blockWidth, m.blockHeight};
    kLumaInterpolationKernels.entry[widthClass](&args);
    return StatusOk;
  }
  // Replication needs at least one frame sample.
  if (m.frameWidth < 1 || m.frameHeight < 1) return StatusBadSize;
  const BlockArea b =
      blockAreaOf(m.blockX, m.blockY, m.mvX, m.mvY, m.blockWidth, m.blockHeight, m.frameWidth, m.frameHeight, 2, 2, 5);
  const int32_t kernelIndex = lumaKernelIndex(m.blockWidth, b.fx, b.fy);
  if (b.flags == 0) {
    const InterpolationArgs args{offsetRows(m.pSrc, b.y, m.srcStep, b.x), m.srcStep, m.pDst, m.dstStep, 0, 0,
                                 m.blockWidth, m.blockHeight};
    kLumaInterpolationKernels.entry[kernelIndex](&args);
    return StatusOk;
  }
  ReferenceAreaArgs area{};
  area.srcStep = m.srcStep;
  area.pDst = m.pDst;
  area.dstStep = m.dstStep;
  area.width = m.blockWidth;
  area.height = m.blockHeight;
  area.kernelIndex = kernelIndex;
  setReferenceArea(area, b, m.pSrc, m.frameWidth, m.frameHeight);
  return ownzoriInterpolateLumaReplicated_H264_8u_C1R(b.flags, &area);
}
