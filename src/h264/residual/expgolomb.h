// Exp-Golomb decoding kernel.
#pragma once
#include <cstdint>

#include "zorvc/types.h"

namespace zorvc {

// One code at the cursor; codes with 32 or more leading zeros are consumed
// and give 0, zero runs above 64 bits give StatusBadVlcCode (cursor kept).
ZorStatus ownzoriDecodeExpGolombOne_H264_1u32s(uint32_t** ppBitStream, int32_t* pBitOffset, int32_t* pDst,
                                               int32_t isSigned);

}  // namespace zorvc
