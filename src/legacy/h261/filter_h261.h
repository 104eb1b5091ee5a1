// Loop filter of an 8x8 predicted block: 1/4, 1/2, 1/4 in both directions
// inside the block, along the edges in one direction, corners unchanged.
#pragma once
#include <cstdint>

namespace zorvc::h261 {

void ownzoriFilter8x8_H261_8u(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep);

namespace ref {
void filter8x8(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep);
}  // namespace ref

}  // namespace zorvc::h261
