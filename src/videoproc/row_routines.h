// Row routines for multi-byte pixels: pattern and masked fills, channel
// copies. Counts are pixels, lengths bytes.
#pragma once
#include <cstdint>

namespace zorvc {

// Fills length bytes with pixels of PixelBytes (2, 3, 4, 6, 8, 12, 16) taken
// from pPattern, which holds the pixel repeated for the pattern size (16, or
// 48 for 3, 6 and 12 bytes) plus 15 bytes; length is a multiple of the pixel.
template <int PixelBytes>
void ownFillRowPattern(const uint8_t* pPattern, uint8_t* pDst, int32_t length, int32_t streaming);
// Writes the pattern's first pixel into every pixel whose mask byte is set.
template <int PixelBytes>
void ownFillRowMasked(const uint8_t* pPattern, uint8_t* pDst, int32_t count, const uint8_t* pMask);
// Four 16-bit channels per pixel (count in elements): channels 0..2 copied,
// channel 3 kept.
void ownCopyRowKeepAlpha16(const uint16_t* pSrc, uint16_t* pDst, int32_t count);
// Bytes 0..2 of every 4-byte pixel copied, byte 3 kept (length in bytes).
void ownCopyRowKeepAlpha8(const uint8_t* pSrc, uint8_t* pDst, int32_t length);
// pDst[4i] = pPlane[i]; other bytes kept.
void ownSpreadPlaneToChannel(const uint8_t* pPlane, uint8_t* pDst, int32_t count);
// pPlane[i] = pSrc[4i].
void ownGatherChannelToPlane(const uint8_t* pSrc, uint8_t* pPlane, int32_t count);
// Byte copy; non-temporal stores for the aligned body when streaming.
void ownCopyRowBytes(const uint8_t* pSrc, uint8_t* pDst, int32_t length, int32_t streaming);
// pDst pixel i = pSrc pixel i where pMask[i] is not 0 (1- or 3-byte pixels).
template <int PixelBytes>
void ownCopyRowMasked(const uint8_t* pSrc, uint8_t* pDst, int32_t count, const uint8_t* pMask);

}  // namespace zorvc
