/*
 * Fills a rectangle of bytes with one value by spreading it over a 16-byte pattern and storing
 * that in blocks. Whether the stores bypass the cache is decided once from the whole area, then
 * applied to each row. A region without gaps between rows is written as a single long row.
 */
#include "videoproc/fill.h"

#include <immintrin.h>

#include <cstddef>
#include <cstring>

#include "zorcore/zorcore.h"

namespace zorvc {

namespace {

void fillShort(const uint8_t* pattern, uint8_t* dst, int32_t length) {
  const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
  int32_t i = 0;
  // Leftover bytes all take pattern[0], which suits only a pattern of one repeated byte.
  for (; length - i >= 16; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), p);
  for (; i < length; ++i) dst[i] = pattern[0];
}

}  // namespace

void ownFillRowPattern16(const uint8_t* pPattern, uint8_t* pDst, int32_t length, int32_t streaming) {
  if (length < 64) return fillShort(pPattern, pDst, length);
  const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pPattern));
  const uintptr_t mis = reinterpret_cast<uintptr_t>(pDst) & 15;
  int32_t i = 0;
  // One unaligned store covers the head, then i moves to the next 16-byte boundary. With mis=5, i
  // becomes 11 and bytes 11..15 are written twice.
  if (mis != 0) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst), p);
    i = int32_t(16 - mis);
  }
  if (streaming) {
    for (; length - i >= 64; i += 64)
      for (int k = 0; k < 4; ++k) _mm_stream_si128(reinterpret_cast<__m128i*>(pDst + i + 16 * k), p);
    // Non-temporal stores are weakly ordered; the fence orders them before later stores.
    _mm_sfence();
  } else {
    for (; length - i >= 64; i += 64)
      for (int k = 0; k < 4; ++k) _mm_store_si128(reinterpret_cast<__m128i*>(pDst + i + 16 * k), p);
  }
  fillShort(pPattern, pDst + i, length - i);
}

bool setUsesStreaming(int64_t area) {
  if (area <= 0x100000) return false;
  int32_t cache = 0;
  // If the cache size is unavailable, ordinary stores are used.
  if (zorGetMaxCacheSizeB(&cache) != 0) return false;
  return area >= int64_t(cache);
}

ZorStatus ownzoriSet_8u_C1R(uint8_t value, uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height) {
  if (pDst == nullptr) return StatusNullPointer;
  if (width <= 0 || height <= 0) return StatusBadSize;
  const int64_t area = int64_t(width) * height;
  uint8_t pattern[16];
  std::memset(pattern, value, sizeof pattern);
  const int32_t streaming = setUsesStreaming(area) ? 1 : 0;
  // The row writer takes a 32-bit length, so larger areas go row by row.
  if (width == dstStep && area <= INT32_MAX) {
    ownFillRowPattern16(pattern, pDst, int32_t(area), streaming);
  } else {
    for (int32_t y = 0; y < height; ++y) ownFillRowPattern16(pattern, pDst + ptrdiff_t(y) * dstStep, width, streaming);
  }
  return StatusOk;
}

}  // namespace zorvc
