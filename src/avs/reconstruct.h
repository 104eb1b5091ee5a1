// Dequantisation, 8x8 inverse transform and addition to the prediction.
#pragma once
#include <cstdint>

namespace zorvc {

struct DequantEntry {
  uint16_t scale;
  uint8_t shift;
};

inline constexpr DequantEntry DequantTable_AVS[64] = {
    {32768, 14}, {36061, 14}, {38968, 14}, {42495, 14}, {46341, 14}, {50535, 14}, {55437, 14}, {60424, 14},
    {32932, 13}, {35734, 13}, {38968, 13}, {42495, 13}, {46177, 13}, {50535, 13}, {55109, 13}, {59933, 13},
    {65535, 13}, {35734, 12}, {38968, 12}, {42577, 12}, {46341, 12}, {50617, 12}, {55027, 12}, {60097, 12},
    {32809, 11}, {35734, 11}, {38968, 11}, {42454, 11}, {46382, 11}, {50576, 11}, {55109, 11}, {60056, 11},
    {65535, 11}, {35734, 10}, {38968, 10}, {42495, 10}, {46320, 10}, {50515, 10}, {55109, 10}, {60076, 10},
    {65535, 10}, {35744, 9},  {38968, 9},  {42495, 9},  {46341, 9},  {50535, 9},  {55099, 9},  {60087, 9},
    {65535, 9},  {35734, 8},  {38973, 8},  {42500, 8},  {46341, 8},  {50535, 8},  {55109, 8},  {60097, 8},
    {32771, 7},  {35734, 7},  {38965, 7},  {42497, 7},  {46341, 7},  {50535, 7},  {55109, 7},  {60099, 7}};

// Basis functions: row k, sample position n.
inline constexpr int8_t kAvsT8[8][8] = {
    {8, 8, 8, 8, 8, 8, 8, 8},         {10, 9, 6, 2, -2, -6, -9, -10}, {10, 4, -4, -10, -10, -4, 4, 10},
    {9, -2, -10, -6, 6, 10, 2, -9},   {8, -8, -8, 8, 8, -8, -8, 8},   {6, -10, 2, 9, -9, -2, 10, -6},
    {4, -10, 10, -4, -4, 10, -10, 4}, {2, -6, 9, -10, 10, -9, 6, -2}};

using AddInvTransformKernel = void (*)(uint8_t* pDst, int32_t step, const int16_t* pCoeffs, int32_t scale,
                                       int32_t shift);

// DC only (coefficient 0); top-left 4x4 corner (16 coefficients); all 64.
void ownzoriAddInvTransformDC8x8_AVS_16s8u_C1R(uint8_t* pDst, int32_t step, const int16_t* pCoeffs,
                                               int32_t scale, int32_t shift);
void ownzoriAddInvTransformCorner8x8_AVS_16s8u_C1R(uint8_t* pDst, int32_t step, const int16_t* pCoeffs,
                                                   int32_t scale, int32_t shift);
void ownzoriAddInvTransform8x8_AVS_16s8u_C1R(uint8_t* pDst, int32_t step, const int16_t* pCoeffs,
                                             int32_t scale, int32_t shift);

// Picks the kernel by the coefficient count: 1 DC, 2..10 corner, else full.
int32_t ownzoriReconstructBlock8x8_AVS_16s8u_C1R(const int16_t* pCoeffs, uint8_t* pDst, int32_t step,
                                                 int32_t numCoeff, int32_t QP);

namespace ref {
// Plain forms of the three kernels: dequantised values saturate to 16 bits,
// each pass is summed in 32 bits and held (first pass) or shifted (second
// pass) after a saturation to 16 bits.
void addInvTransformDC8x8(uint8_t* pDst, int32_t step, const int16_t* pCoeffs, int32_t scale, int32_t shift);
void addInvTransformCorner8x8(uint8_t* pDst, int32_t step, const int16_t* pCoeffs, int32_t scale,
                              int32_t shift);
void addInvTransform8x8(uint8_t* pDst, int32_t step, const int16_t* pCoeffs, int32_t scale, int32_t shift);
}  // namespace ref

}  // namespace zorvc
