// 2D-VLC coefficient decoding of one 8x8 block: tables and scans shared with
// the reconstruction and the intra decision.
#pragma once
#include <cstdint>

#include "zorvc/types.h"

namespace zorvc::avs {

inline constexpr uint8_t kZigzagScan[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
inline constexpr uint8_t kFieldScan[64] = {
    0,  8,  16, 1,  24, 32, 9,  17, 40, 48, 25, 2,  10, 56, 33, 18, 3,  41, 49, 26, 11, 19,
    4,  57, 34, 12, 42, 27, 20, 50, 35, 28, 5,  13, 58, 43, 36, 21, 6,  29, 51, 44, 14, 22,
    37, 59, 52, 30, 45, 60, 38, 53, 46, 61, 54, 7,  62, 15, 23, 31, 39, 47, 55, 63};

enum class CoeffFamily { Intra, Inter, Chroma };

// Decodes one block; StatusBadVlcCode (cursor and outputs untouched) for a
// code word longer than the supported 31 bits.
ZorStatus decodeBlock(CoeffFamily family, uint32_t** ppBitStream, int32_t* pBitOffset, int32_t* pNumCoeff,
                      int16_t* pDstCoeffs, int32_t scanType);

}  // namespace zorvc::avs
