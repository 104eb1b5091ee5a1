// Edge filters of H.263 pictures: the deblocking filter across 8- and
// 16-sample edges and the two-sample block boundary smoothing.
#pragma once
#include <cstdint>

namespace zorvc::h263 {

// Strength by quant (entry 0 unused).
inline constexpr int32_t kDeblockStrength[32] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 7,
                                                 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12};

// Strength below 0 means "no ramp" (the 16x16 forms).
void ownzoriFilterDeblockingHorEdge(uint8_t* pSrcDst, int32_t step, int32_t len, int32_t strength);
void ownzoriFilterDeblockingVerEdge(uint8_t* pSrcDst, int32_t step, int32_t len, int32_t strength);
void ownzoriFilterBlockBoundaryHorEdge(uint8_t* pSrcDst, int32_t step);
void ownzoriFilterBlockBoundaryVerEdge(uint8_t* pSrcDst, int32_t step);

namespace ref {
// One line across the edge: p[-2 * stride] .. p[stride] are A..D.
void deblockLine(uint8_t* p, intptr_t stride, int32_t strength);
void ownzoriFilterDeblockingHorEdge(uint8_t* pSrcDst, int32_t step, int32_t len, int32_t strength);
void ownzoriFilterDeblockingVerEdge(uint8_t* pSrcDst, int32_t step, int32_t len, int32_t strength);
void ownzoriFilterBlockBoundaryHorEdge(uint8_t* pSrcDst, int32_t step);
void ownzoriFilterBlockBoundaryVerEdge(uint8_t* pSrcDst, int32_t step);
}  // namespace ref

}  // namespace zorvc::h263
