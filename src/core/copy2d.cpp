/*
 * Copies a rectangle of bytes row by row, choosing among three row copiers by width, total area
 * and cache size. ownzoriCopy_8u_C1R validates the arguments, ownzoriCopyRows_8u_C1R merges
 * gapless rows and picks the path, and the copiers do the work. Large copies use non-temporal
 * stores that bypass the cache and need a closing fence. The cache size comes from CPUID
 * descriptors, with 0 meaning unknown, which rules streaming out in that choice.
 */
#include <cpuid.h>
#include <immintrin.h>

#include <cstring>

#include "core/memory.h"

namespace zorvc {
namespace {

// (descriptor code, size code) in lookup order; size = (c >> 4) << ((c & 15) + 18).
constexpr uint8_t kCacheDescriptorTable[] = {
    0xEC, 0xC3, 0xEB, 0x93, 0x4D, 0x16, 0xEA, 0x34, 0x4C, 0x34, 0xE4, 0x15, 0xDE, 0x15, 0x4B, 0x15, 0x47, 0x15,
    0x4E, 0x33, 0x4A, 0x33, 0xE3, 0x14, 0xDD, 0x14, 0xD8, 0x14, 0x49, 0x14, 0x29, 0x14, 0x46, 0x14, 0x48, 0x32,
    0xE2, 0x13, 0xDC, 0x13, 0xD7, 0x13, 0xD2, 0x13, 0x25, 0x13, 0x7D, 0x13, 0x85, 0x13, 0x45, 0x13, 0xD6, 0x12,
    0xD1, 0x12, 0x23, 0x12, 0x87, 0x12, 0x7C, 0x12, 0x78, 0x12, 0x84, 0x12, 0x44, 0x12, 0xD0, 0x11, 0x22, 0x11,
    0x7B, 0x11, 0x80, 0x11, 0x86, 0x11, 0x3E, 0x11, 0x7F, 0x11, 0x83, 0x11, 0x43, 0x11, 0x00,
};
// Pairs plus one terminating zero: the lookup stops at a zero descriptor, so the terminator has to
// stay last.
static_assert(sizeof(kCacheDescriptorTable) == 43 * 2 + 1);

inline __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Spends the set bits of w from 32 down to 4, then copies what is left bytewise. For w = 47 that
// is 32 + 8 + 4, then bytes 46, 45 and 44.
void copyRowShort(const uint8_t* s, uint8_t* d, uint32_t w) {
  uint32_t done = 0;
  if (w & 32) {
    __m128i a = load(s), b = load(s + 16);
    store(d, a);
    store(d + 16, b);
    done += 32;
  }
  if (w & 16) {
    store(d + done, load(s + done));
    done += 16;
  }
  if (w & 8) {
    std::memcpy(d + done, s + done, 8);
    done += 8;
  }
  if (w & 4) {
    std::memcpy(d + done, s + done, 4);
    done += 4;
  }
  for (uint32_t i = w; i > done; --i) d[i - 1] = s[i - 1];
}

// Rows of 64 bytes or more: the short-copy kernel's 64-byte blocks.
inline void copyRowForward(const uint8_t* s, uint8_t* d, uint32_t w) { ownCopyBytesUnrolled(s, d, int32_t(w)); }

// Rows whose pointers alias in the low address bits are copied from the end,
// so stores do not stall the loads that follow them.
void copyRowBackward(const uint8_t* s, uint8_t* d, uint32_t w) {
  uint32_t n = w;
  // Strips the tail smallest piece first until n is a multiple of 64. For w = 77 it copies byte
  // 76, then 72..75, then 64..71, leaving one 64-byte block.
  for (uint32_t piece = 1; piece <= 32; piece <<= 1) {
    if (n & piece) {
      n -= piece;
      if (piece >= 16) {
        for (uint32_t i = 0; i < piece; i += 16) store(d + n + i, load(s + n + i));
      } else {
        std::memcpy(d + n, s + n, piece);
      }
    }
  }
  while (n >= 64) {
    n -= 64;
    __m128i a = load(s + n), b = load(s + n + 16), c = load(s + n + 32), e = load(s + n + 48);
    store(d + n, a);
    store(d + n + 16, b);
    store(d + n + 32, c);
    store(d + n + 48, e);
  }
}

void copyRowOrdinary(const uint8_t* s, uint8_t* d, uint32_t w) {
  const uintptr_t sa = reinterpret_cast<uintptr_t>(s), da = reinterpret_cast<uintptr_t>(d);
  if (((sa | da) & 15) == 0) {
    // Compares offsets within a 4096-byte page. Both ranges mean the source lies up to 160 bytes
    // below the destination modulo 4096: offsets 0x000 and 0x040 give -0x40, while 0xFC0 and 0x000
    // give 0xFC0, the same distance across the page end.
    const int32_t diff = int32_t(sa & 0xFFF) - int32_t(da & 0xFFF);
    if ((diff >= 0xF60 && diff <= 0xFFF) || (diff >= -0xA0 && diff <= -1)) {
      copyRowBackward(s, d, w);
      return;
    }
  }
  copyRowForward(s, d, w);
}

// Makes the compiler treat v as used, so the reads that formed it stay; unlike a
// store to a shared sink, it writes no memory (no data race between threads).
inline void keepReads(uint8_t v) { asm volatile("" : : "r"(v)); }

// Reads one byte per 64-byte line of [s, s + n) to bring it in ahead of the copy.
inline void touchLines(const uint8_t* s, uint32_t n) {
  uint8_t acc = 0;
  for (uint32_t i = 0; i < n; i += 64) acc ^= s[i];
  keepReads(acc);
}

void copyRowStreaming(const uint8_t* s, uint8_t* d, uint64_t w) {
  // The streaming store requires a 16-byte aligned destination, so single bytes are copied up to
  // the boundary; the source may stay unaligned.
  while (w && (reinterpret_cast<uintptr_t>(d) & 15)) {
    *d++ = *s++;
    --w;
  }
  constexpr uint32_t kChunk = 0x40000;
  while (w >= kChunk) {
    // Each 256 KiB chunk is read in first, then streamed out, which keeps the reads and the
    // non-temporal writes in separate phases.
    touchLines(s, kChunk);
    for (uint32_t i = 0; i < kChunk; i += 16) _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), load(s + i));
    s += kChunk;
    d += kChunk;
    w -= kChunk;
  }
  // Less than one chunk remains, so the narrowing loses nothing.
  const uint32_t rest = uint32_t(w);
  if (rest) {
    uint8_t acc = 0;
    // Touches the remainder from its end in 64-byte steps, finishing at offset 0: for 100 bytes it
    // reads offsets 36 and 0.
    for (uint32_t i = rest; i > 0;) {
      i = i > 64 ? i - 64 : 0;
      acc ^= s[i];
    }
    keepReads(acc);
  }
  const uint32_t units = rest & ~15u;
  for (uint32_t i = 0; i < units; i += 16) _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), load(s + i));
  // The last 0 to 15 bytes go through ordinary stores, since a streaming store writes a full 16
  // bytes.
  for (uint32_t i = units; i < rest; ++i) d[i] = s[i];
}

}  // namespace

void ownzoriCopyRowsStreaming_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                     int32_t width, int32_t height) {
  for (int32_t r = 0; r < height; ++r)
    copyRowStreaming(pSrc + int64_t(r) * srcStep, pDst + int64_t(r) * dstStep, uint32_t(width));
  // Non-temporal stores are weakly ordered; one fence after the last row orders them before any
  // later store, such as a flag telling another thread the data is ready.
  _mm_sfence();
}

int64_t cacheSizeFromLeaf2(bool listedVendor, const uint32_t regs[4]) {
  if (!listedVendor) return 0;
  // The low byte of the first register is a count, not a descriptor; only a count of 1 is handled,
  // and the byte is skipped below.
  if ((regs[0] & 0xFF) != 1) return 0;
  uint8_t bytes[16];
  int n = 0;
  for (int r = 0; r < 4; ++r) {
    uint32_t v = regs[r];
    // A set top bit marks a register without valid descriptors.
    if (v & 0x80000000u) continue;
    if (v == 0) continue;
    for (int b = (r == 0 ? 1 : 0); b < 4; ++b) bytes[n++] = uint8_t(v >> (8 * b));
  }
  // The table drives the outer loop, so its order, not the register order, decides which match
  // wins. Reordering entries can change the result.
  for (const uint8_t* p = kCacheDescriptorTable; *p; p += 2) {
    for (int i = 0; i < n; ++i) {
      if (bytes[i] == p[0]) {
        const uint8_t c = p[1];
        // A size code of 0x21, for example, would give 2 << 19, or 1 MiB.
        return int64_t(c >> 4) << ((c & 15) + 18);
      }
    }
  }
  return 0;
}

int64_t largestCacheFromDescriptors() {
  unsigned a, b, c, d;
  __cpuid(0, a, b, c, d);
  char vendor[12];
  // CPUID leaf 0 returns the vendor text in the order ebx, edx, ecx, and the highest supported
  // leaf in eax.
  std::memcpy(vendor, &b, 4);
  std::memcpy(vendor + 4, &d, 4);
  std::memcpy(vendor + 8, &c, 4);
  const bool listed = std::memcmp(vendor, "GenuineIntel", 12) == 0;
  if (!listed || a < 2) return 0;
  __cpuid(2, a, b, c, d);
  const uint32_t regs[4] = {a, b, c, d};
  return cacheSizeFromLeaf2(true, regs);
}

// Width is tested first, so narrow rows never stream here. With an 8 MiB cache, streaming starts
// at an area of 4 MiB.
RowCopyPath chooseRowCopyPath(int32_t width, int64_t area, int64_t cacheSize) {
  if (width < 64) return RowCopyPath::Short;
  if (area < 0x100000) return RowCopyPath::Ordinary;
  if (cacheSize <= 0 || area < (cacheSize >> 1)) return RowCopyPath::Ordinary;
  return RowCopyPath::Streaming;
}

void ownzoriCopyRows_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t width,
                            int32_t height) {
  const int64_t area = int64_t(width) * height;
  // Leaves before the merge below, whose cast to int32_t needs an area that fits.
  if (area > INT32_MAX) {
    ownzoriCopyRowsStreaming_8u_C1R(pSrc, srcStep, pDst, dstStep, width, height);
    return;
  }
  // Gapless rows become one long row: 1920x1080 with both steps 1920 turns into a single row of
  // 2073600 bytes. The path is then chosen by this merged width.
  if (srcStep == width && dstStep == width) {
    width = int32_t(area);
    height = 1;
  }
  // CPUID is slow, so it is queried only when the answer can affect the choice; the conditions
  // mirror the first two tests of chooseRowCopyPath.
  const int64_t cache = (width >= 64 && area >= 0x100000) ? largestCacheFromDescriptors() : 0;
  switch (chooseRowCopyPath(width, area, cache)) {
    case RowCopyPath::Short:
      for (int32_t r = 0; r < height; ++r)
        copyRowShort(pSrc + int64_t(r) * srcStep, pDst + int64_t(r) * dstStep, uint32_t(width));
      break;
    case RowCopyPath::Ordinary:
      for (int32_t r = 0; r < height; ++r)
        copyRowOrdinary(pSrc + int64_t(r) * srcStep, pDst + int64_t(r) * dstStep, uint32_t(width));
      break;
    case RowCopyPath::Streaming:
      ownzoriCopyRowsStreaming_8u_C1R(pSrc, srcStep, pDst, dstStep, width, height);
      break;
  }
}

// Null pointers are reported before a bad size, and an empty rectangle is an error, not a no-op.
ZorStatus ownzoriCopy_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t width,
                             int32_t height) {
  if (!pSrc || !pDst) return StatusNullPointer;
  if (width < 1 || height < 1) return StatusBadSize;
  ownzoriCopyRows_8u_C1R(pSrc, srcStep, pDst, dstStep, width, height);
  return StatusOk;
}

}  // namespace zorvc
