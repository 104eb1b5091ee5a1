/*
 * Supplies 64-byte aligned memory, pointer rounding, a largest-cache query and an OpenMP thread
 * count, with C linkage. The cache query runs two CPUID probes, keeps the larger result and turns
 * to sysconf only when both give nothing. With ZORCORE_TEST_HOOKS defined, the allocator and the
 * cache query also consult shared atomics, which the zorcoreTest functions set to force failures
 * or a chosen cache size.
 */
#include "zorcore/zorcore.h"

#include <omp.h>
#include <unistd.h>
#include <cpuid.h>

#include <atomic>
#include <cstdlib>

namespace {

#ifdef ZORCORE_TEST_HOOKS
std::atomic<int64_t> gMallocCalls{0};
std::atomic<int64_t> gFreeCalls{0};
std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gFailAt{0};
std::atomic<int> gFailAll{0};
std::atomic<int> gCacheOverride{0};
std::atomic<int32_t> gCacheStatus{0};
std::atomic<int32_t> gCacheSize{0};
#endif

// Largest cache from CPUID leaf 4 (deterministic cache parameters); 0 if absent.
int64_t cacheFromLeaf4() {
  unsigned a, b, c, d;
  if (__get_cpuid_max(0, nullptr) < 4) return 0;
  int64_t best = 0;
  for (unsigned i = 0; i < 16; ++i) {
    __cpuid_count(4, i, a, b, c, d);
    // Type 0 marks the end of the list of caches.
    if ((a & 0x1F) == 0) break;
    // The fields hold each value minus one: 16 ways, 1 partition, 64-byte lines and 8192 sets give
    // 8 MiB.
    int64_t ways = ((b >> 22) & 0x3FF) + 1;
    int64_t parts = ((b >> 12) & 0x3FF) + 1;
    int64_t line = (b & 0xFFF) + 1;
    int64_t sets = int64_t(c) + 1;
    int64_t size = ways * parts * line * sets;
    if (size > best) best = size;
  }
  return best;
}

// AMD processors report caches in extended leaves instead.
int64_t cacheFromExtended() {
  unsigned a, b, c, d;
  if (__get_cpuid_max(0x80000000u, nullptr) < 0x80000006u) return 0;
  __cpuid(0x80000006u, a, b, c, d);
  // L3 is counted in units of 512 KiB, so a field of 64 means 32 MiB; L2 is counted in KiB.
  int64_t l3 = int64_t((d >> 18) & 0x3FFF) * 512 * 1024;
  int64_t l2 = int64_t((c >> 16) & 0xFFFF) * 1024;
  return l3 > l2 ? l3 : l2;
}

}  // namespace

extern "C" {

void* zorMalloc(int32_t length) {
#ifdef ZORCORE_TEST_HOOKS
  int64_t n = ++gMallocCalls;
  (void)n;
  if (gFailAll.load()) return nullptr;
  int64_t at = gFailAt.load();
  // Countdown: from 3, two calls lower it to 2 and 1, and the third clears it and returns null.
  if (at > 0) {
    if (at == 1) {
      gFailAt = 0;
      return nullptr;
    }
    gFailAt = at - 1;
  }
#endif
  if (length < 1) return nullptr;
  // aligned_alloc wants a size that is a multiple of the alignment: 1 becomes 64 and 65 becomes
  // 128.
  size_t size = (size_t(length) + 63) & ~size_t(63);
  void* p = std::aligned_alloc(64, size);
#ifdef ZORCORE_TEST_HOOKS
  if (p) ++gLive;
#endif
  return p;
}

void zorFree(void* ptr) {
#ifdef ZORCORE_TEST_HOOKS
  if (ptr) {
    ++gFreeCalls;
    --gLive;
  }
#endif
  std::free(ptr);
}

void* zorAlignPtr(void* ptr, int32_t align) {
  uintptr_t a = uintptr_t(align > 0 ? align : 1);
  uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
  return reinterpret_cast<void*>((p + a - 1) & ~(a - 1));
}

int32_t zorGetMaxCacheSizeB(int32_t* pSize) {
  if (!pSize) return -8;
#ifdef ZORCORE_TEST_HOOKS
  if (gCacheOverride.load()) {
    if (gCacheStatus.load() == 0) *pSize = gCacheSize.load();
    return gCacheStatus.load();
  }
#endif
  int64_t size = cacheFromLeaf4();
  int64_t ext = cacheFromExtended();
  if (ext > size) size = ext;
  if (size <= 0) {
    long s = sysconf(_SC_LEVEL3_CACHE_SIZE);
    if (s <= 0) s = sysconf(_SC_LEVEL2_CACHE_SIZE);
    size = s;
  }
  if (size <= 0) return -1;
  // The result is 32 bits wide, so larger sizes are capped.
  if (size > INT32_MAX) size = INT32_MAX;
  *pSize = int32_t(size);
  return 0;
}

int32_t ownGetNumThreads(void) {
  int n = omp_get_max_threads();
  return n > 0 ? n : 1;
}

#ifdef ZORCORE_TEST_HOOKS
void zorcoreTestReset(void) {
  gMallocCalls = 0;
  gFreeCalls = 0;
  gLive = 0;
  gFailAt = 0;
  gFailAll = 0;
  gCacheOverride = 0;
}
ZorcoreCounters zorcoreTestCounters(void) {
  ZorcoreCounters c;
  c.mallocCalls = gMallocCalls.load();
  c.freeCalls = gFreeCalls.load();
  c.liveBlocks = gLive.load();
  return c;
}
void zorcoreTestFailAllocation(int64_t nth) { gFailAt = nth; }
void zorcoreTestFailAll(int on) { gFailAll = on; }
void zorcoreTestSetCacheSize(int enable, int32_t status, int32_t size) {
  gCacheStatus = status;
  gCacheSize = size;
  // Stored last, so a reader that sees the override on also sees the new status and size.
  gCacheOverride = enable;
}
#endif

}  // extern "C"
