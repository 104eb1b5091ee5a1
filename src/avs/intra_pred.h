// Intra predictors of one 8x8 block, in place. Each returns 1 when the block
// was predicted, 0 (nothing written) when a neighbour its mode needs is
// missing. Edge word bits (set = missing): 0x01 left, 0x04 top, 0x20
// top-right, 0x40 bottom-left.
#pragma once
#include <cstdint>

namespace zorvc {

using IntraPredictor = int32_t (*)(uint8_t* pDst, int32_t step, int32_t edges);

int32_t ownzoriPredictIntraVertical8x8_AVS_8u_C1R(uint8_t* pDst, int32_t step, int32_t edges);
int32_t ownzoriPredictIntraHorizontal8x8_AVS_8u_C1R(uint8_t* pDst, int32_t step, int32_t edges);
int32_t ownzoriPredictIntraDC8x8_AVS_8u_C1R(uint8_t* pDst, int32_t step, int32_t edges);
int32_t ownzoriPredictIntraDownLeft8x8_AVS_8u_C1R(uint8_t* pDst, int32_t step, int32_t edges);
int32_t ownzoriPredictIntraDownRight8x8_AVS_8u_C1R(uint8_t* pDst, int32_t step, int32_t edges);
int32_t ownzoriPredictIntraPlane8x8_AVS_8u_C1R(uint8_t* pDst, int32_t step, int32_t edges);
int32_t ownzoriPredictIntraFill128_8x8_AVS_8u_C1R(uint8_t* pDst, int32_t step, int32_t edges);

// Indexed by the luma mode's low three bits / the chroma mode's low two bits.
inline constexpr IntraPredictor LumaIntraPredTable_AVS[8] = {
    ownzoriPredictIntraVertical8x8_AVS_8u_C1R,  ownzoriPredictIntraHorizontal8x8_AVS_8u_C1R,
    ownzoriPredictIntraDC8x8_AVS_8u_C1R,        ownzoriPredictIntraDownLeft8x8_AVS_8u_C1R,
    ownzoriPredictIntraDownRight8x8_AVS_8u_C1R, ownzoriPredictIntraFill128_8x8_AVS_8u_C1R,
    ownzoriPredictIntraFill128_8x8_AVS_8u_C1R,  ownzoriPredictIntraFill128_8x8_AVS_8u_C1R};
inline constexpr IntraPredictor ChromaIntraPredTable_AVS[4] = {
    ownzoriPredictIntraDC8x8_AVS_8u_C1R, ownzoriPredictIntraHorizontal8x8_AVS_8u_C1R,
    ownzoriPredictIntraVertical8x8_AVS_8u_C1R, ownzoriPredictIntraPlane8x8_AVS_8u_C1R};

// Edge word of 8x8 block b (raster order) of a luma macroblock.
constexpr int32_t lumaBlockEdges(int32_t mbEdges, int b) {
  switch (b) {
    case 0: return mbEdges & ~0x20;
    case 1: return (mbEdges | 0x40) & ~0x01;
    case 2: return (mbEdges & 0x01) | 0x40;
    default: return 0x60;
  }
}

}  // namespace zorvc
