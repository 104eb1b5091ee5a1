// CAVLC block decoding kernels.
#pragma once
#include <cstdint>

#include "zorvc/types.h"

namespace zorvc {

// The arguments of the 4x4 decoders, in their order.
template <class Coef>
struct CavlcDecodeArgsT {
  uint32_t** ppBitStream;
  int32_t* pBitOffset;
  int16_t* pNumCoeff;
  Coef** ppPosCoefbuf;
  int32_t nC;
  int16_t maxNumCoeff;
  const int32_t** pTblCoeffToken;
  const int32_t** ppTblTotalZeros;
  const int32_t** ppTblRunBefore;
  const int32_t* pScanMatrix;
};
using CavlcDecodeArgs = CavlcDecodeArgsT<int16_t>;

// Longest level_prefix the 16-bit 4x4 decoder takes (its code and suffix
// fit one window); the other members take suffixes of up to 32 bits.
inline constexpr int kMaxLevelPrefixWindow = 17;
inline constexpr int kMaxLevelPrefixWide = 35;

// Decodes one 4x4 or AC block; returns StatusOk, StatusBadVlcCode or
// StatusNullPointer (a table entry).
ZorStatus ownzoriDecodeCAVLCCoeffs_H264_1u16s(const CavlcDecodeArgs& args);

}  // namespace zorvc
