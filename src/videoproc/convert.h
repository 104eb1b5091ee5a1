// Packed 4:2:2 (Cb, Y0, Cr, Y1) to rotated 4:2:0 planes, without checks:
// vector rows for every rotation, and the plain per-pixel rule in ref.
#pragma once
#include <cstdint>

namespace zorvc {

void to420Packed(const uint8_t* pSrc, int32_t srcStep, int32_t width, int32_t height, uint8_t* const pDst[3],
                 const int32_t dstStep[3], int32_t rotation);
namespace ref {
void to420Packed(const uint8_t* pSrc, int32_t srcStep, int32_t width, int32_t height, uint8_t* const pDst[3],
                 const int32_t dstStep[3], int32_t rotation);
}  // namespace ref

}  // namespace zorvc
