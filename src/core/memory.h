// Memory, copy and fill utilities over the core library. The checked
// utilities return a status like an exported function; the kernels behind
// them check nothing.
#pragma once
#include <cstdint>

#include "zorvc/types.h"

namespace zorvc {

// Null for a request below one byte (the core library is not called).
void* ownMalloc(int32_t length);
// Null for a count below 1 or above 0x3FFFFFFF.
void* ownMallocWords16(int32_t count);
void ownFree(void* ptr);

ZorStatus ownCopyBytes(const void* src, void* dst, int32_t len);
ZorStatus ownCopyWords16(const void* src, void* dst, int32_t count);
ZorStatus ownFillBytes(uint8_t value, void* dst, int32_t len);
ZorStatus ownZeroBytes(void* dst, int32_t len);
ZorStatus ownzoriCopy_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t width,
                             int32_t height);

// Kernels.
void ownCopyBytesUnrolled(const void* src, void* dst, int32_t len);
void ownCopyBytesMovs(const void* src, void* dst, int32_t len);
void ownFillBytesUnrolled(uint8_t value, void* dst, int32_t len);
void ownZeroBytesUnrolled(void* dst, int32_t len);
void ownFillBytesStreaming(uint8_t value, void* dst, int32_t len);
void ownZeroBytesStreaming(void* dst, int32_t len);
void ownzoriCopyRows_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t width,
                            int32_t height);
// Row copy with non-temporal stores (large regions).
void ownzoriCopyRowsStreaming_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                     int32_t width, int32_t height);

// Kernel choice, kept apart so tests can see it (the bytes written do not
// show which kernel ran).
enum class FillPath { Unrolled, Streaming };
FillPath chooseFillPath(int32_t len, int32_t cacheStatus, int32_t cacheSize);

enum class RowCopyPath { Short, Ordinary, Streaming };
// areaOverflow: width x height does not fit in 32 bits. cacheSize: largest
// cache from the processor's descriptors, 0 when none was found.
RowCopyPath chooseRowCopyPath(int32_t width, int64_t area, int64_t cacheSize);

// Size of the largest cache from processor identification leaf 2 registers
// (eax, ebx, ecx, edx); 0 when the vendor is not the listed one or no
// descriptor matches.
int64_t cacheSizeFromLeaf2(bool listedVendor, const uint32_t regs[4]);
// The same, read from this processor.
int64_t largestCacheFromDescriptors();

}  // namespace zorvc
