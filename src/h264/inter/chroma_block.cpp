/*
 * Predicts one H.264 chroma block from a reference frame, given its position and a motion vector
 * in eighths of a sample. A shared template checks the record, splits the vector into whole and
 * fractional parts and picks a kernel by width and fractions. An area inside the frame is filtered
 * straight from it; one that crosses an edge is first built in a stack buffer with the edge
 * samples repeated. The three exports differ in whether source and destination are planar or
 * interleaved.
 */
#include "core/arith.h"
#include "core/checks.h"
#include "h264/inter/border.h"
#include "h264/inter/chroma_interp.h"
#include "zorvc/h264_chroma.h"

namespace zorvc {
namespace {

enum class Layout { P2R, C2P2R, C2C2R };

// The limit of 16 rows is what the 17-row stack buffers rely on. At width 4 the layouts differ:
// height 6 passes for planar output but not for interleaved output.
bool blockHeightOk(Layout layout, int32_t width, int32_t height) {
  if (height < 2 || height > 16) return false;
  if (layout == Layout::C2C2R) {
    switch (width) {
      case 2: return (height & 1) == 0;
      case 4: return height == 2 || (height & 3) == 0;
      case 8: return (height & 3) == 0;
      default: return false;
    }
  }
  switch (width) {
    case 2: return height == 2 || height == 4 || height == 8;
    case 4: return (height & 1) == 0;
    case 8: return (height & 3) == 0;
    default: return false;
  }
}

// Runs the form's kernels on an area that starts at a->pSrc (a->pSrc2 for
// the planar Cr plane).
template <Layout kLayout>
void interpolateArea(const ReferenceAreaArgs& a) {
  if constexpr (kLayout == Layout::P2R) {
    const ChromaKernel k = chromaPlanarKernel(a.kernelIndex);
    InterpolationArgs r{a.pSrc, a.srcStep, a.pDst, a.dstStep, a.dx, a.dy, a.width, a.height};
    k(&r);
    r.pSrc = a.pSrc2;
    r.pDst = a.pDst2;
    k(&r);
  } else if constexpr (kLayout == Layout::C2P2R) {
    ownzoriInterpolateChromaSplit_H264_8u_C2P2R(&a);
  } else {
    const InterpolationArgs r{a.pSrc, a.srcStep, a.pDst, a.dstStep, a.dx, a.dy, a.width, a.height};
    chromaInterleavedKernel(a.kernelIndex)(&r);
  }
}

// Area outside the frame: build it with its edges repeated, then filter.
template <Layout kLayout>
void interpolateReplicated(int32_t flags, ReferenceAreaArgs& a) {
  if constexpr (kLayout == Layout::P2R) {
    // Holds 16 rows plus one for a vertical fraction; a row needs at most 9 samples.
    alignas(16) uint8_t buf[17 * 16];
    // A copy, because replication may store a clamped areaX or areaY back and the caller's pDst is
    // still needed for the filter.
    ReferenceAreaArgs cb = a;
    cb.pDst = buf;
    cb.dstStep = 16;
    ownzoriReplicateBorder_8u_C1R(flags, &cb);
    InterpolationArgs r{buf, 16, a.pDst, a.dstStep, a.dx, a.dy, a.width, a.height};
    const ChromaKernel k = chromaPlanarKernel(a.kernelIndex);
    k(&r);
    ReferenceAreaArgs cr = a;
    cr.pSrc = a.pSrc2;
    // The buffer is refilled for Cr, so the Cb kernel must have run by now.
    cr.pDst = buf;
    cr.dstStep = 16;
    ownzoriReplicateBorder_8u_C1R(flags, &cr);
    r.pDst = a.pDst2;
    k(&r);
  } else {
    // 32 bytes hold 16 pairs, and the widest area is 9 pairs.
    alignas(16) uint8_t buf[17 * 32];
    ReferenceAreaArgs c = a;
    c.pDst = buf;
    c.dstStep = 32;
    ownzoriReplicateBorder_8u_C2R(flags, &c);
    // Taken from a rather than c, so that pDst is the real destination and not the buffer.
    ReferenceAreaArgs k = a;
    k.pSrc = buf;
    k.srcStep = 32;
    interpolateArea<kLayout>(k);
  }
}

template <Layout kLayout>
ZorStatus interpolateBlock(const MotionBlockArgs* m) {
  ZORVC_TRY(checkNotNull(m));
  if constexpr (kLayout == Layout::P2R) {
    ZORVC_TRY(checkNotNull(m->pSrc, m->pSrc2, m->pDst, m->pDst2));
  } else if constexpr (kLayout == Layout::C2P2R) {
    ZORVC_TRY(checkNotNull(m->pSrc, m->pDst, m->pDst2));
  } else {
    ZORVC_TRY(checkNotNull(m->pSrc, m->pDst));
  }
  if (!blockHeightOk(kLayout, m->blockWidth, m->blockHeight)) return StatusBadSize;
  // Bytes per column: an interleaved column is a Cb/Cr pair, so horizontal offsets double.
  constexpr int kPer = kLayout == Layout::P2R ? 1 : 2;

  ReferenceAreaArgs a{};
  a.srcStep = m->srcStep;
  a.pDst = m->pDst;
  a.dstStep = m->dstStep;
  a.width = m->blockWidth;
  a.height = m->blockHeight;
  a.pDst2 = kLayout == Layout::C2C2R ? nullptr : m->pDst2;
  if (m->mvX == 0 && m->mvY == 0) {
    // Read where the block lies; the frame is not consulted.
    a.pSrc = offsetRows(m->pSrc, m->blockY, m->srcStep, int64_t(kPer) * m->blockX);
    a.pSrc2 = kLayout == Layout::P2R ? offsetRows(m->pSrc2, m->blockY, m->srcStep, m->blockX) : nullptr;
    a.kernelIndex = chromaKernelIndex(m->blockWidth, 0, 0);
    interpolateArea<kLayout>(a);
    return StatusOk;
  }
  // Clamping to the nearest frame sample needs at least one sample to exist.
  if (m->frameWidth < 1 || m->frameHeight < 1) return StatusBadSize;
  // The mask and the arithmetic shift below round down together: mvX = -3 gives fx = 5 and a whole
  // part of -1, and -1 + 5/8 is -3/8.
  const int32_t fx = m->mvX & 7, fy = m->mvY & 7;
  // 64-bit positions; an area far outside the frame is pulled in to a
  // position with the same clamped samples.
  const int64_t limit = int64_t(1) << 30;
  const int64_t ax = clamp3<int64_t>(int64_t(m->blockX) + (m->mvX >> 3), -limit, limit);
  const int64_t ay = clamp3<int64_t>(int64_t(m->blockY) + (m->mvY >> 3), -limit, limit);
  a.dx = fx;
  a.dy = fy;
  a.kernelIndex = chromaKernelIndex(m->blockWidth, fx, fy);
  a.areaX = int32_t(ax);
  a.areaY = int32_t(ay);
  // A fraction blends each sample with its right or lower neighbour, so the area gains one column
  // or row.
  a.areaWidth = m->blockWidth + (fx ? 1 : 0);
  a.areaHeight = m->blockHeight + (fy ? 1 : 0);
  a.frameWidth = m->frameWidth;
  a.frameHeight = m->frameHeight;
  const int32_t flags = borderFlagsOf(ax, ay, a.areaWidth, a.areaHeight, m->frameWidth, m->frameHeight);
  if (flags == 0) {
    a.pSrc = offsetRows(m->pSrc, ay, m->srcStep, kPer * ax);
    a.pSrc2 = kLayout == Layout::P2R ? offsetRows(m->pSrc2, ay, m->srcStep, ax) : nullptr;
    interpolateArea<kLayout>(a);
    return StatusOk;
  }
  // pSrc stays the frame origin here, since replication finds its samples through areaX and areaY.
  a.pSrc = m->pSrc;
  a.pSrc2 = kLayout == Layout::P2R ? m->pSrc2 : nullptr;
  interpolateReplicated<kLayout>(flags, a);
  return StatusOk;
}

}  // namespace
}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZorStatus zoriInterpolateChromaBlock_H264_8u_P2R(const MotionBlockArgs* pArgs) {
  return interpolateBlock<Layout::P2R>(pArgs);
}

ZorStatus zoriInterpolateChromaBlock_H264_8u_C2P2R(const MotionBlockArgs* pArgs) {
  return interpolateBlock<Layout::C2P2R>(pArgs);
}

ZorStatus zoriInterpolateChromaBlock_H264_8u_C2C2R(const MotionBlockArgs* pArgs) {
  return interpolateBlock<Layout::C2C2R>(pArgs);
}

}  // extern "C"
