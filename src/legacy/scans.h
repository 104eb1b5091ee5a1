// Scan selection of the legacy coefficient coders. Each function maps the
// caller's scan kind to one of the built-in tables or to raster order; values
// it does not support fall back to raster or zigzag as its rule says.
#pragma once
#include <cstdint>

#include "core/scan_tables.h"

namespace zorvc {

// Raster order: scan index equals raster index.
alignas(16) inline constexpr uint8_t RasterScanTable[64] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};

enum class ScanFallback { Raster, Zigzag };

// Table for `scan`: 0 zigzag, 1 alternate-vertical, 2 alternate-horizontal
// when `horizontal` is allowed, -1 raster when `raster` is allowed; any other
// value takes the fallback.
constexpr const uint8_t* selectScan(int32_t scan, bool horizontal, bool raster, ScanFallback other) {
  if (scan == 0) return ZigzagScanTable;
  if (scan == 1) return AlternateVerticalScanTable;
  if (scan == 2 && horizontal) return AlternateHorizontalScanTable;
  if (scan == -1 && raster) return RasterScanTable;
  return other == ScanFallback::Raster ? RasterScanTable : ZigzagScanTable;
}

}  // namespace zorvc
