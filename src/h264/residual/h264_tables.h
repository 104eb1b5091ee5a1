// Constant tables of H.264 residual coding, shared by the decoder and
// encoder block tools and the macroblock reconstruction.
#pragma once
#include <array>
#include <cstdint>

namespace zorvc {

// Position class of a 4x4 raster position: 0 row and column even, 1 both
// odd, 2 otherwise.
inline constexpr uint8_t kPosClass4x4[16] = {0, 2, 0, 2, 2, 1, 2, 1, 0, 2, 0, 2, 2, 1, 2, 1};

// Dequantisation norm by QP % 6 and position class.
inline constexpr int32_t kNormAdjust4x4[6][3] = {
    {10, 16, 13}, {11, 18, 14}, {13, 20, 16}, {14, 23, 18}, {16, 25, 20}, {18, 29, 23}};

// Quantisation factors by QP % 6 and position class (the SP/SI
// requantisation uses the same values).
inline constexpr int32_t kQuantFactor4x4[6][3] = {{13107, 5243, 8066}, {11916, 4660, 7490}, {10082, 4194, 6554},
                                                  {9362, 3647, 5825},  {8192, 3355, 5243},  {7282, 2893, 4559}};

// 8x8 position class of (row i, column j).
constexpr uint8_t posClass8x8(int i, int j) {
  if (i % 4 == 0 && j % 4 == 0) return 0;
  if ((i & 1) && (j & 1)) return 1;
  if (i % 4 == 2 && j % 4 == 2) return 2;
  if ((i % 4 == 0 && (j & 1)) || ((i & 1) && j % 4 == 0)) return 3;
  if ((i % 4 == 0 && j % 4 == 2) || (i % 4 == 2 && j % 4 == 0)) return 4;
  return 5;
}

inline constexpr auto kPosClass8x8 = [] {
  std::array<uint8_t, 64> t{};
  for (int p = 0; p < 64; ++p) t[p] = posClass8x8(p / 8, p % 8);
  return t;
}();

inline constexpr int32_t kNormAdjust8x8[6][6] = {{20, 18, 32, 19, 25, 24}, {22, 19, 35, 21, 28, 26},
                                                 {26, 23, 42, 24, 33, 31}, {28, 25, 45, 26, 35, 33},
                                                 {32, 28, 51, 30, 40, 38}, {36, 32, 58, 34, 46, 43}};

inline constexpr int32_t kQuantFactor8x8[6][6] = {
    {13107, 11428, 20972, 12222, 16777, 15481}, {11916, 10826, 19174, 11058, 14980, 14290},
    {10082, 8943, 15978, 9675, 12710, 11985},   {9362, 8228, 14913, 8931, 11984, 11259},
    {8192, 7346, 13159, 7740, 10486, 9777},     {7282, 6428, 11570, 6830, 9118, 8640}};

// Flat dequantisation factors by QP (0..51) and position class.
inline constexpr auto FlatDequantClassTable = [] {
  std::array<std::array<int32_t, 3>, 52> t{};
  for (int q = 0; q < 52; ++q)
    for (int k = 0; k < 3; ++k) t[q][k] = kNormAdjust4x4[q % 6][k] << (q / 6);
  return t;
}();

// The same factors spread over the 16 raster positions.
alignas(16) inline constexpr auto FlatDequant4x4Table = [] {
  std::array<std::array<int16_t, 16>, 52> t{};
  for (int q = 0; q < 52; ++q)
    for (int p = 0; p < 16; ++p) t[q][p] = int16_t(kNormAdjust4x4[q % 6][kPosClass4x4[p]] << (q / 6));
  return t;
}();

// Intra16x16 luma DC factors by QP.
inline constexpr auto LumaDCScaleTable = [] {
  std::array<int32_t, 52> t{};
  for (int q = 0; q < 52; ++q) t[q] = kNormAdjust4x4[q % 6][0] << (q / 6 > 2 ? q / 6 - 2 : 0);
  return t;
}();

// Level-scale rows of the flat weight 16, by QP % 6.
alignas(16) inline constexpr auto DefaultLevelScale4x4Table = [] {
  std::array<std::array<int16_t, 16>, 6> t{};
  for (int m = 0; m < 6; ++m)
    for (int p = 0; p < 16; ++p) t[m][p] = int16_t(16 * kNormAdjust4x4[m][kPosClass4x4[p]]);
  return t;
}();

// Clamp of a sample plus residual to 0..255, indexed -272..511 through
// ByteClip().
inline constexpr int32_t kByteClipOffset = 272;
inline constexpr auto ByteClipTable = [] {
  std::array<uint8_t, 272 + 512> t{};
  for (int i = -272; i < 512; ++i) t[i + 272] = uint8_t(i < 0 ? 0 : (i > 255 ? 255 : i));
  return t;
}();
inline constexpr const uint8_t* ByteClip() { return ByteClipTable.data() + kByteClipOffset; }

// Scan orders (raster position by scan index).
inline constexpr int32_t kZigzagScan4x4[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};
inline constexpr int32_t kFieldScan4x4[16] = {0, 4, 1, 8, 12, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
inline constexpr int32_t kZigzagScan8x8[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
inline constexpr int32_t kFieldScan8x8[64] = {
    0,  8,  16, 1,  9,  24, 32, 17, 2,  25, 40, 48, 56, 33, 10, 3,  18, 41, 49, 57, 26, 11,
    4,  19, 34, 42, 50, 58, 27, 12, 5,  20, 35, 43, 51, 59, 28, 13, 6,  21, 36, 44, 52, 60,
    29, 14, 22, 37, 45, 53, 61, 30, 7,  15, 38, 46, 54, 62, 23, 31, 39, 47, 55, 63};

// 4:2:2 chroma DC: raster position (two wide, four tall) by scan index.
inline constexpr int32_t kChromaDc422Scan[8] = {0, 2, 1, 4, 6, 3, 5, 7};

// Quotient and remainder of QP by 6 for QP 0..89.
constexpr int32_t qpDiv6(uint32_t qp) { return int32_t(qp / 6); }
constexpr int32_t qpMod6(uint32_t qp) { return int32_t(qp % 6); }

}  // namespace zorvc
