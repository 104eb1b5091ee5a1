// Edge replication of a reference area into a buffer, and the full-sample
// copies shared with the AVS forms.
#pragma once
#include "h264/inter/inter_records.h"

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

}  // namespace zorvc
