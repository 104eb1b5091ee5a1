// Edge replication of a reference area into a buffer, and the full-sample
// copies shared with the AVS forms.
#pragma once
#include "core/arith.h"
#include "h264/inter/inter_records.h"
#include "zorvc/types.h"

namespace zorvc {

// Fills args->pDst (pitch args->dstStep) with the areaWidth x areaHeight
// area at (areaX, areaY) of the frame at args->pSrc, every sample outside
// the frame replaced by the nearest frame sample: buffer row r, column c
// holds frame row clamp(areaY + r, 0, frameHeight - 1), column
// clamp(areaX + c, 0, frameWidth - 1). borderFlags must be the value
// computed from the record (borderFlagsOf). Both sides of an axis are
// treated when the frame is narrower or shorter than the area; the frame
// must be at least 1 x 1. A start wholly outside the frame is clamped and
// stored back into areaX or areaY (the result is the same). Returns
// StatusOk; flags 0 touch nothing.
int32_t ownzoriReplicateBorder_8u_C1R(int32_t borderFlags, ReferenceAreaArgs* args);
// The same over 16-bit samples, steps in elements.
int32_t ownzoriReplicateBorder_16u_C1R(int32_t borderFlags, ReferenceArea16uArgs* args);
// The same over interleaved Cb/Cr pairs: columns count pairs, steps bytes.
int32_t ownzoriReplicateBorder_8u_C2R(int32_t borderFlags, ReferenceAreaArgs* args);

inline int32_t replicateBorder(int32_t flags, ReferenceAreaArgs* a) { return ownzoriReplicateBorder_8u_C1R(flags, a); }
inline int32_t replicateBorder(int32_t flags, ReferenceArea16uArgs* a) {
  return ownzoriReplicateBorder_16u_C1R(flags, a);
}

// The reference area of a block form: the block at (blockX, blockY) moved
// by (mvX, mvY) units of 1 / 2^shift sample. An axis with a fraction reaches
// `before` samples before the block and `extra` more in all. The start is
// held within reach of the frame, since an area far outside replicates the
// same edge samples as one just outside.
struct BlockArea {
  int64_t x, y;  // the block's integer position
  int32_t fx, fy;
  int64_t areaX, areaY;
  int32_t areaWidth, areaHeight;
  int32_t flags;  // borderFlagsOf the area
};
inline BlockArea blockAreaOf(int32_t blockX, int32_t blockY, int32_t mvX, int32_t mvY, int32_t blockWidth,
                             int32_t blockHeight, int32_t frameWidth, int32_t frameHeight, int shift, int before,
                             int extra) {
  BlockArea a;
  a.fx = mvX & ((1 << shift) - 1);
  a.fy = mvY & ((1 << shift) - 1);
  a.x = int64_t(blockX) + (mvX >> shift);
  a.y = int64_t(blockY) + (mvY >> shift);
  a.areaWidth = blockWidth + (a.fx ? extra : 0);
  a.areaHeight = blockHeight + (a.fy ? extra : 0);
  a.areaX = clamp3<int64_t>(a.x - (a.fx ? before : 0), -int64_t(a.areaWidth), frameWidth);
  a.areaY = clamp3<int64_t>(a.y - (a.fy ? before : 0), -int64_t(a.areaHeight), frameHeight);
  a.flags = borderFlagsOf(a.areaX, a.areaY, a.areaWidth, a.areaHeight, frameWidth, frameHeight);
  return a;
}

// Stores the area and the frame (origin pSrc) in a replication record.
template <class Sample>
void setReferenceArea(BasicReferenceAreaArgs<Sample>& r, const BlockArea& a, const Sample* frame, int32_t frameWidth,
                      int32_t frameHeight) {
  r.pSrc = frame;
  r.areaX = int32_t(a.areaX);
  r.areaY = int32_t(a.areaY);
  r.areaWidth = a.areaWidth;
  r.areaHeight = a.areaHeight;
  r.frameWidth = frameWidth;
  r.frameHeight = frameHeight;
}

// Luma block forms on an area that leaves the frame: builds the area in buf
// (pitch areaWidth rounded up to 16 samples) with its edges replicated, then
// runs kernel args->kernelIndex of `table` from the block's position in it
// (2 rows and columns in on an axis with a fraction) into args->pDst.
template <class Sample, class Table>
int32_t interpolateOnReplicatedArea(int32_t flags, BasicReferenceAreaArgs<Sample>* args, Sample* buf,
                                    const Table& table) {
  Sample* const dst = args->pDst;
  const int32_t dstStep = args->dstStep;
  const int32_t pitch = (args->areaWidth + 15) & ~15;
  args->pDst = buf;
  args->dstStep = pitch;
  replicateBorder(flags, args);
  args->pSrc = buf + ((args->kernelIndex & 12) ? 2 * pitch : 0) + ((args->kernelIndex & 3) ? 2 : 0);
  args->srcStep = pitch;
  args->pDst = dst;
  args->dstStep = dstStep;
  table.entry[args->kernelIndex](args);
  return StatusOk;
}

}  // namespace zorvc
