// Reordering of an 8x8 int16 block between raster and scan order.
#pragma once
#include <cstdint>

namespace zorvc {

// Raster to scan; count (1..64) is the number of non-zero values the caller
// expects; below 20 only the first count non-zero values in scan order are
// kept.
void ownzoriScanFwd_16s(const int16_t* pSrc, int16_t* pDst, int32_t count, int kind);
// Scan to raster; reads pSrc[0..lastIndex] only (lastIndex 0..63).
void ownzoriScanInv_16s(const int16_t* pSrc, int16_t* pDst, int32_t lastIndex, int kind);

namespace ref {
void ownzoriScanFwd_16s(const int16_t* pSrc, int16_t* pDst, int32_t count, int kind);
void ownzoriScanInv_16s(const int16_t* pSrc, int16_t* pDst, int32_t lastIndex, int kind);
}  // namespace ref

}  // namespace zorvc
