/*
 * Provides allocation, copy and fill helpers on top of the core library and SSE2. The checked
 * functions validate pointers and length, then pick a kernel by size; the kernels rely on that and
 * take the length as unsigned. Fills above 2 MB may go to non-temporal stores, depending on the
 * cache size reported by the core library. Sizes that are not a multiple of the block are finished
 * with stores that overlap bytes already written, instead of byte loops.
 */
#include "core/memory.h"

#include <immintrin.h>

#include <cstring>

#include "zorcore/zorcore.h"

namespace zorvc {

void* ownMalloc(int32_t length) { return length < 1 ? nullptr : zorMalloc(length); }

// The upper bound keeps count * 2 within int32_t: 0x3FFFFFFF words are 0x7FFFFFFE bytes.
void* ownMallocWords16(int32_t count) {
  if (count < 1 || count > 0x3FFFFFFF) return nullptr;
  return zorMalloc(count * 2);
}

void ownFree(void* ptr) { zorFree(ptr); }

namespace {

inline __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline void storeA(uint8_t* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
inline void stream(uint8_t* p, __m128i v) { _mm_stream_si128(reinterpret_cast<__m128i*>(p), v); }

// Below 64 bytes: two overlapping pieces of the largest power of two that fits.
inline void copySmall(const uint8_t* s, uint8_t* d, uint32_t n) {
  // For n = 40 the pieces start at 0, 16, 8 and 24, the last ending exactly at byte 40. All loads
  // come before the first store in each branch.
  if (n >= 32) {
    __m128i a = load(s), b = load(s + 16), c = load(s + n - 32), e = load(s + n - 16);
    store(d, a);
    store(d + 16, b);
    store(d + n - 32, c);
    store(d + n - 16, e);
  } else if (n >= 16) {
    __m128i a = load(s), b = load(s + n - 16);
    store(d, a);
    store(d + n - 16, b);
  } else if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + n - 4, 4);
    std::memcpy(d, &a, 4);
    std::memcpy(d + n - 4, &b, 4);
  } else if (n >= 2) {
    uint16_t a, b;
    std::memcpy(&a, s, 2);
    std::memcpy(&b, s + n - 2, 2);
    std::memcpy(d, &a, 2);
    std::memcpy(d + n - 2, &b, 2);
  } else if (n) {
    *d = *s;
  }
}

// Below 256 bytes, by overlapping stores.
inline void fillSmall(uint8_t* d, __m128i v, uint32_t n) {
  if (n >= 16) {
    // The loop stops short of the last piece, which the store after it places flush with the end:
    // n = 17 stores at 0 and at 1. Overlap is harmless because all bytes of v are equal.
    for (uint32_t i = 0; i + 16 < n; i += 16) store(d + i, v);
    store(d + n - 16, v);
    return;
  }
  const uint64_t v8 = uint64_t(_mm_cvtsi128_si64(v));
  if (n >= 8) {
    std::memcpy(d, &v8, 8);
    std::memcpy(d + n - 8, &v8, 8);
  } else if (n >= 4) {
    std::memcpy(d, &v8, 4);
    std::memcpy(d + n - 4, &v8, 4);
  } else if (n >= 2) {
    std::memcpy(d, &v8, 2);
    std::memcpy(d + n - 2, &v8, 2);
  } else if (n) {
    *d = uint8_t(v8);
  }
}

inline void storeString(uint8_t* d, uint8_t value, size_t n) {
  __asm__ volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
}

void fillUnrolled(__m128i v, uint8_t* d, uint32_t len) {
  if (len < 256) {
    fillSmall(d, v, len);
    return;
  }
  // One unaligned 32-byte store covers the stretch up to the next 32-byte boundary. With mis = 5
  // the pointer moves 27 bytes and the next store rewrites the other 5. The aligned stores below
  // need this, and len is at least 256 here, so the head fits.
  const uint32_t mis = uint32_t(reinterpret_cast<uintptr_t>(d) & 31);
  if (mis) {
    store(d, v);
    store(d + 16, v);
    d += 32 - mis;
    len -= 32 - mis;
  }
  if (len >= 8192) {
    // Long aligned runs: the string store is the fastest 16-byte-free form here.
    storeString(d, uint8_t(_mm_cvtsi128_si32(v)), len);
    return;
  }
  for (; len >= 256; len -= 256, d += 256)
    for (int i = 0; i < 256; i += 16) storeA(d + i, v);
  if (len) fillSmall(d, v, len);
}

// Needs at least 64 bytes, because an unaligned head is written as a full 64-byte block; the
// callers come here only above 2 MB.
void fillStreaming(__m128i v, uint8_t* d, uint32_t len) {
  const uint32_t mis = uint32_t(reinterpret_cast<uintptr_t>(d) & 63);
  if (mis) {
    for (int i = 0; i < 64; i += 16) store(d + i, v);
    d += 64 - mis;
    len -= 64 - mis;
  }
  for (; len >= 64; len -= 64, d += 64) {
    stream(d, v);
    stream(d + 16, v);
    stream(d + 32, v);
    stream(d + 48, v);
  }
  // Fewer than 64 bytes remain, so bits 5 and 4 of len say which aligned pieces to stream, and
  // fillSmall takes the last 0 to 15.
  if (len & 32) {
    stream(d, v);
    stream(d + 16, v);
    d += 32;
  }
  if (len & 16) {
    stream(d, v);
    d += 16;
  }
  fillSmall(d, v, len & 15);
  // Non-temporal stores are weakly ordered; the fence makes them visible before any later store.
  _mm_sfence();
}

}  // namespace

// The areas must not overlap, since the tail is read from the source again after the loop has
// stored. A length of 0 copies nothing.
void ownCopyBytesUnrolled(const void* src, void* dst, int32_t len) {
  auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  uint32_t n = uint32_t(len);
  if (n < 64) {
    copySmall(s, d, n);
    return;
  }
  const uint8_t* const sEnd = s + n;
  uint8_t* const dEnd = d + n;
  for (; n >= 64; n -= 64, s += 64, d += 64) {
    __m128i a = load(s), b = load(s + 16), c = load(s + 32), e = load(s + 48);
    store(d, a);
    store(d + 16, b);
    store(d + 32, c);
    store(d + 48, e);
  }
  // For 100 bytes the loop copies 0 to 63 and this block copies 36 to 99. At least one full block
  // has been copied by now, so stepping back 64 bytes stays inside both areas.
  if (n) {
    // The last 64 bytes again, ending at the end of the area.
    __m128i a = load(sEnd - 64), b = load(sEnd - 48), c = load(sEnd - 32), e = load(sEnd - 16);
    store(dEnd - 64, a);
    store(dEnd - 48, b);
    store(dEnd - 32, c);
    store(dEnd - 16, e);
  }
}

void ownCopyBytesMovs(const void* src, void* dst, int32_t len) {
  // Forward string move; the ABI keeps the direction flag clear.
  const void* s = src;
  void* d = dst;
  size_t n = size_t(uint32_t(len));
  __asm__ volatile("rep movsb" : "+S"(s), "+D"(d), "+c"(n) : : "memory");
}

void ownFillBytesUnrolled(uint8_t value, void* dst, int32_t len) {
  fillUnrolled(_mm_set1_epi8(char(value)), static_cast<uint8_t*>(dst), uint32_t(len));
}

void ownZeroBytesUnrolled(void* dst, int32_t len) {
  fillUnrolled(_mm_setzero_si128(), static_cast<uint8_t*>(dst), uint32_t(len));
}

// Streaming is chosen only when the cache query succeeded and the fill is larger than the cache.
// With an 8 MB cache, 4 MB stays unrolled and 16 MB streams; a failed query falls back to
// unrolled.
FillPath chooseFillPath(int32_t len, int32_t cacheStatus, int32_t cacheSize) {
  if (len <= 0x200000) return FillPath::Unrolled;
  if (cacheStatus != 0 || cacheSize < 1 || len <= cacheSize) return FillPath::Unrolled;
  return FillPath::Streaming;
}

namespace {
FillPath askFillPath(int32_t len) {
  // Tested here as well so that short fills skip the cache query.
  if (len <= 0x200000) return FillPath::Unrolled;
  int32_t size = 0;
  int32_t status = zorGetMaxCacheSizeB(&size);
  return chooseFillPath(len, status, size);
}
}  // namespace

void ownFillBytesStreaming(uint8_t value, void* dst, int32_t len) {
  __m128i v = _mm_set1_epi8(char(value));
  if (askFillPath(len) == FillPath::Streaming)
    fillStreaming(v, static_cast<uint8_t*>(dst), uint32_t(len));
  else
    fillUnrolled(v, static_cast<uint8_t*>(dst), uint32_t(len));
}

void ownZeroBytesStreaming(void* dst, int32_t len) {
  __m128i v = _mm_setzero_si128();
  if (askFillPath(len) == FillPath::Streaming)
    fillStreaming(v, static_cast<uint8_t*>(dst), uint32_t(len));
  else
    fillUnrolled(v, static_cast<uint8_t*>(dst), uint32_t(len));
}

ZorStatus ownCopyBytes(const void* src, void* dst, int32_t len) {
  if (!src || !dst) return StatusNullPointer;
  if (len < 1) return StatusBadSize;
  if (len < 32768)
    ownCopyBytesUnrolled(src, dst, len);
  else
    ownCopyBytesMovs(src, dst, len);
  return StatusOk;
}

ZorStatus ownCopyWords16(const void* src, void* dst, int32_t count) {
  if (!src || !dst) return StatusNullPointer;
  if (count < 1) return StatusBadSize;
  auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  // Each round copies 0x7FFFFFE0 bytes, which is 0x3FFFFFF0 words, because a byte length must fit
  // in int32_t. At least 16 words are left afterwards, so the final copy is never empty:
  // 0x40000000 words make one round and a rest of 32 bytes.
  while (count > 0x3FFFFFFF) {
    ownCopyBytes(s, d, 0x7FFFFFE0);
    s += 0x7FFFFFE0;
    d += 0x7FFFFFE0;
    count -= 0x3FFFFFF0;
  }
  ownCopyBytes(s, d, count * 2);
  return StatusOk;
}

ZorStatus ownFillBytes(uint8_t value, void* dst, int32_t len) {
  if (!dst) return StatusNullPointer;
  if (len < 1) return StatusBadSize;
  // Above this size the streaming function still decides by cache size and may run the unrolled
  // kernel after all.
  if (len <= 0x200000)
    ownFillBytesUnrolled(value, dst, len);
  else
    ownFillBytesStreaming(value, dst, len);
  return StatusOk;
}

ZorStatus ownZeroBytes(void* dst, int32_t len) {
  if (!dst) return StatusNullPointer;
  if (len < 1) return StatusBadSize;
  if (len <= 0x200000)
    ownZeroBytesUnrolled(dst, len);
  else
    ownZeroBytesStreaming(dst, len);
  return StatusOk;
}

}  // namespace zorvc
