#include "videoproc/row_routines.h"

#include <immintrin.h>

#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace zorvc {

namespace {
inline __m128i ld(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void st(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
}  // namespace

template <int PixelBytes>
void ownFillRowPattern(const uint8_t* pPattern, uint8_t* pDst, int32_t length, int32_t streaming) {
  // Blocks of whole patterns (the pattern holds whole pixels back to back).
  constexpr int32_t kBlock = PixelBytes % 3 == 0 ? 48 : 64;
  constexpr int32_t kPattern = PixelBytes % 3 == 0 ? 48 : 16;
  int32_t i = 0;
  if (length >= kBlock) {
    // Unaligned head; the pattern advances with the destination, so the body
    // stays in phase.
    const int32_t head = int32_t((16 - (reinterpret_cast<uintptr_t>(pDst) & 15)) & 15);
    st(pDst, ld(pPattern));
    i = head;
    for (; i + kBlock <= length; i += kBlock)
      for (int32_t k = 0; k < kBlock; k += 16) {
        const __m128i v = ld(pPattern + (i + k) % kPattern);
        if (streaming) _mm_stream_si128(reinterpret_cast<__m128i*>(pDst + i + k), v);
        else _mm_store_si128(reinterpret_cast<__m128i*>(pDst + i + k), v);
      }
    if (streaming) _mm_sfence();
  }
  // Tail: whole pixels aligned to the row's end, written backwards.
  for (int32_t e = length; e - PixelBytes >= i - (i % PixelBytes) && e >= PixelBytes; e -= PixelBytes)
    std::memcpy(pDst + e - PixelBytes, pPattern, PixelBytes);
}

template <int PixelBytes>
void ownFillRowMasked(const uint8_t* pPattern, uint8_t* pDst, int32_t count, const uint8_t* pMask) {
  int32_t i = 0;
  if constexpr (PixelBytes == 1) {
    const __m128i v = _mm_set1_epi8(char(pPattern[0]));
    for (; i + 16 <= count; i += 16) {
      const __m128i set = _mm_xor_si128(_mm_cmpeq_epi8(ld(pMask + i), _mm_setzero_si128()), _mm_set1_epi8(char(0xFF)));
      st(pDst + i, _mm_blendv_epi8(ld(pDst + i), v, set));
    }
  }
  for (; i < count; ++i)
    if (pMask[i] != 0) std::memcpy(pDst + ptrdiff_t(i) * PixelBytes, pPattern, PixelBytes);
}

void ownCopyRowKeepAlpha16(const uint16_t* pSrc, uint16_t* pDst, int32_t count) {
  int32_t i = 0;
  const __m128i keep = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
  for (; i + 8 <= count; i += 8) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pDst + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + i), _mm_blendv_epi8(s, d, keep));
  }
  for (; i < count; ++i)
    if ((i & 3) != 3) pDst[i] = pSrc[i];
}

void ownCopyRowKeepAlpha8(const uint8_t* pSrc, uint8_t* pDst, int32_t length) {
  int32_t i = 0;
  const __m128i keep = _mm_set1_epi32(int32_t(0xFF000000u));
  for (; i + 16 <= length; i += 16) st(pDst + i, _mm_blendv_epi8(ld(pSrc + i), ld(pDst + i), keep));
  for (; i < length; ++i)
    if ((i & 3) != 3) pDst[i] = pSrc[i];
}

void ownSpreadPlaneToChannel(const uint8_t* pPlane, uint8_t* pDst, int32_t count) {
  for (int32_t i = 0; i < count; ++i) pDst[4 * ptrdiff_t(i)] = pPlane[i];
}

void ownGatherChannelToPlane(const uint8_t* pSrc, uint8_t* pPlane, int32_t count) {
  int32_t i = 0;
  const __m128i pick = _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  for (; i + 4 <= count; i += 4) {
    const int32_t v = _mm_cvtsi128_si32(_mm_shuffle_epi8(ld(pSrc + 4 * ptrdiff_t(i)), pick));
    std::memcpy(pPlane + i, &v, 4);
  }
  for (; i < count; ++i) pPlane[i] = pSrc[4 * ptrdiff_t(i)];
}

void ownCopyRowBytes(const uint8_t* pSrc, uint8_t* pDst, int32_t length, int32_t streaming) {
  int32_t i = 0;
  if (length >= 64) {
    st(pDst, ld(pSrc));
    i = int32_t((16 - (reinterpret_cast<uintptr_t>(pDst) & 15)) & 15);
    for (; i + 64 <= length; i += 64)
      for (int32_t k = 0; k < 64; k += 16) {
        const __m128i v = ld(pSrc + i + k);
        if (streaming) _mm_stream_si128(reinterpret_cast<__m128i*>(pDst + i + k), v);
        else _mm_store_si128(reinterpret_cast<__m128i*>(pDst + i + k), v);
      }
    if (streaming) _mm_sfence();
  }
  for (int32_t piece : {8, 4, 2, 1})
    for (; i + piece <= length; i += piece) std::memcpy(pDst + i, pSrc + i, size_t(piece));
}

template <int PixelBytes>
void ownCopyRowMasked(const uint8_t* pSrc, uint8_t* pDst, int32_t count, const uint8_t* pMask) {
  int32_t i = 0;
  if constexpr (PixelBytes == 1) {
    for (; i + 16 <= count; i += 16) {
      const __m128i set = _mm_xor_si128(_mm_cmpeq_epi8(ld(pMask + i), _mm_setzero_si128()), _mm_set1_epi8(char(0xFF)));
      st(pDst + i, _mm_blendv_epi8(ld(pDst + i), ld(pSrc + i), set));
    }
  }
  for (; i < count; ++i)
    if (pMask[i] != 0) std::memcpy(pDst + ptrdiff_t(i) * PixelBytes, pSrc + ptrdiff_t(i) * PixelBytes, PixelBytes);
}

template void ownFillRowPattern<2>(const uint8_t*, uint8_t*, int32_t, int32_t);
template void ownFillRowPattern<3>(const uint8_t*, uint8_t*, int32_t, int32_t);
template void ownFillRowPattern<4>(const uint8_t*, uint8_t*, int32_t, int32_t);
template void ownFillRowPattern<6>(const uint8_t*, uint8_t*, int32_t, int32_t);
template void ownFillRowPattern<8>(const uint8_t*, uint8_t*, int32_t, int32_t);
template void ownFillRowPattern<12>(const uint8_t*, uint8_t*, int32_t, int32_t);
template void ownFillRowPattern<16>(const uint8_t*, uint8_t*, int32_t, int32_t);
template void ownFillRowMasked<1>(const uint8_t*, uint8_t*, int32_t, const uint8_t*);
template void ownFillRowMasked<3>(const uint8_t*, uint8_t*, int32_t, const uint8_t*);
template void ownCopyRowMasked<1>(const uint8_t*, uint8_t*, int32_t, const uint8_t*);
template void ownCopyRowMasked<3>(const uint8_t*, uint8_t*, int32_t, const uint8_t*);

}  // namespace zorvc
