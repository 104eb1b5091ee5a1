// Block walk order and neighbour availability of an H.264 macroblock, and
// the QP-derived dequantisation parameters shared by every reconstruction
// form (8-bit and high bit depth).
#pragma once
#include <cstddef>
#include <cstdint>

#include "h264/residual/intra_kernels.h"  // the MbEdgeFlags and IntraAvailFlags bits

namespace zorvc {

// Where a block's top-right neighbour lies.
enum class TopRight : uint8_t { None, TopMb, TopRightMb, Inside };

struct Block4x4Layout {
  int8_t x, y;          // top-left sample in the macroblock
  int8_t raster;        // raster index of the block
  int8_t nextX, nextY;  // step to the next block in decoding order
  uint8_t left, top;    // on the macroblock's left column / top row
  TopRight topRight;
};

// The sixteen 4x4 blocks in decoding order (quadrants in raster order, the
// blocks of each quadrant in raster order).
inline constexpr Block4x4Layout Block4x4LayoutTable[16] = {
    {0, 0, 0, 4, 0, 1, 1, TopRight::TopMb},     {4, 0, 1, -4, 4, 0, 1, TopRight::TopMb},
    {0, 4, 4, 4, 0, 1, 0, TopRight::Inside},    {4, 4, 5, 4, -4, 0, 0, TopRight::None},
    {8, 0, 2, 4, 0, 0, 1, TopRight::TopMb},     {12, 0, 3, -4, 4, 0, 1, TopRight::TopRightMb},
    {8, 4, 6, 4, 0, 0, 0, TopRight::Inside},    {12, 4, 7, -12, 4, 0, 0, TopRight::None},
    {0, 8, 8, 4, 0, 1, 0, TopRight::Inside},    {4, 8, 9, -4, 4, 0, 0, TopRight::Inside},
    {0, 12, 12, 4, 0, 1, 0, TopRight::Inside},  {4, 12, 13, 4, -4, 0, 0, TopRight::None},
    {8, 8, 10, 4, 0, 0, 0, TopRight::Inside},   {12, 8, 11, -4, 4, 0, 0, TopRight::None},
    {8, 12, 14, 4, 0, 0, 0, TopRight::Inside},  {12, 12, 15, -12, 4, 0, 0, TopRight::None},
};

struct Block8x8Layout {
  int8_t x, y, nextX, nextY;
  uint8_t left, top;
  TopRight topRight;
};

inline constexpr Block8x8Layout Block8x8LayoutTable[4] = {
    {0, 0, 8, 0, 1, 1, TopRight::TopMb},
    {8, 0, -8, 8, 0, 1, TopRight::TopRightMb},
    {0, 8, 8, 0, 1, 0, TopRight::Inside},
    {8, 8, 0, 0, 0, 0, TopRight::None},
};

// IntraAvailFlags of a block from the macroblock's MbEdgeFlags. The first
// block's top-left lies in the top-left macroblock; any other block's
// top-left exists when its top and left do.
constexpr uint32_t blockAvail(bool onLeft, bool onTop, bool first, TopRight tr, uint32_t edge) {
  const bool top = !(onTop && (edge & kEdgeTopMissing));
  const bool left = !(onLeft && (edge & kEdgeLeftMissing));
  const bool topLeft = first ? !(edge & kEdgeTopLeftMissing) : (top && left);
  bool topRight = false;
  switch (tr) {
    case TopRight::None: topRight = false; break;
    case TopRight::TopMb: topRight = top; break;
    case TopRight::TopRightMb: topRight = !(edge & kEdgeTopRightMissing); break;
    case TopRight::Inside: topRight = true; break;
  }
  return (top ? kAvailTop : 0) | (left ? kAvailLeft : 0) | (topLeft ? kAvailTopLeft : 0) |
         (topRight ? kAvailTopRight : 0);
}

constexpr uint32_t intra4x4Avail(int k, uint32_t edge) {
  const Block4x4Layout& b = Block4x4LayoutTable[k];
  return blockAvail(b.left, b.top, k == 0, b.topRight, edge);
}

constexpr uint32_t intra8x8Avail(int k, uint32_t edge) {
  const Block8x8Layout& b = Block8x8LayoutTable[k];
  return blockAvail(b.left, b.top, k == 0, b.topRight, edge);
}

// Offset of a block's top-left sample for a row step in elements.
constexpr ptrdiff_t blockOffset(int x, int y, int32_t step) { return ptrdiff_t(x) + ptrdiff_t(y) * step; }

// Scaling-matrix dequantisation of a level: ((c * scale + bias) >> right)
// << left, the parameters following from the QP.
struct ScaleShifts {
  int32_t bias, rightShift, leftShift;
};

// 4x4 blocks: rounded right shift below qp 24, left shift from 24.
constexpr ScaleShifts scaleShifts4x4(uint32_t qp) {
  const int32_t per = int32_t(qp / 6);
  return qp < 24 ? ScaleShifts{1 << (3 - per), 4 - per, 0} : ScaleShifts{0, 0, per - 4};
}

// 8x8 blocks and the Intra16x16 DC: the threshold is qp 36.
constexpr ScaleShifts scaleShifts8x8(uint32_t qp) {
  const int32_t per = int32_t(qp / 6);
  return qp < 36 ? ScaleShifts{1 << (5 - per), 6 - per, 0} : ScaleShifts{0, 0, per - 6};
}

// 4:2:0 chroma DC: plain right shift up to qp/6 = 5, one left shift above.
struct ChromaDcShifts {
  int32_t rightShift, leftShift;
};
constexpr ChromaDcShifts chromaDcShifts(uint32_t qp) {
  const int32_t per = int32_t(qp / 6);
  return per <= 5 ? ChromaDcShifts{5 - per, 0} : ChromaDcShifts{0, per - 5};
}

// Flat Intra16x16 DC shift (its own rounding term).
constexpr int32_t lumaDcFlatShift(uint32_t qp) { return qp < 6 ? 2 : (qp < 12 ? 1 : 0); }

// Lossless transform bypass.
constexpr bool losslessBlock(uint32_t bypass, uint32_t qp) { return bypass != 0 && qp == 0; }

// Coded-block bits.
inline constexpr uint32_t kCbpLuma4x4 = 0x1FFFE;   // bits 1..16
inline constexpr uint32_t kCbpLumaI16 = 0x1FFFF;   // with the DC block
inline constexpr uint32_t kCbpLuma8x8 = 0xF;       // bits 0..3
inline constexpr uint32_t kCbpChroma = 0x7FE0000;  // bits 17..26
inline constexpr int kCbpUDc = 17, kCbpVDc = 18, kCbpUAc = 19, kCbpVAc = 23;

constexpr bool cbpBit(uint32_t cbp, int bit) { return (cbp >> bit) & 1u; }

}  // namespace zorvc
