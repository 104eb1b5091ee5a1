// CAST denoiser, one plane: the export's body with a switch for the
// default 4x4 blocks' vector path (off: every block takes the general path).
#pragma once
#include <cstdint>

#include "zorvc/videoproc.h"

namespace zorvc {

ZorStatus castPlane(const uint8_t* pCur, const uint8_t* pPrev, int32_t srcStep, const uint8_t* pWeightMap,
                    int32_t weightMapStep, int32_t width, int32_t height, uint8_t* pDst, int32_t dstStep,
                    uint8_t* pBlockMap, const DenoiseCastArgs* pArgs, bool specialised);

// The packed 4:2:2 form, likewise.
ZorStatus castPacked(const uint8_t* pCur, const uint8_t* pPrev, int32_t srcStep, const uint8_t* pWeightMap,
                     int32_t weightMapStep, int32_t width, int32_t height, uint8_t* pDst, int32_t dstStep,
                     uint8_t* pBlockMap, const DenoiseCastArgs* pArgs, bool specialised);

}  // namespace zorvc
