/* Stand-in for the platform core library. */
#ifndef ZORCORE_H
#define ZORCORE_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* At least length bytes, 64-byte aligned; null when length < 1 or on exhaustion. */
void* zorMalloc(int32_t length);
/* Releases a block from zorMalloc; null is accepted. */
void zorFree(void* ptr);
/* ptr rounded up to the next multiple of align (a power of two). */
void* zorAlignPtr(void* ptr, int32_t align);
/* 0 and the size in bytes of the largest cache, or a non-zero status. */
int32_t zorGetMaxCacheSizeB(int32_t* pSize);
/* Threads an OpenMP parallel region would use. */
int32_t ownGetNumThreads(void);

#ifdef ZORCORE_TEST_HOOKS
/* Test hooks: compiled only into the test build of the substitute. */
typedef struct ZorcoreCounters {
  int64_t mallocCalls;
  int64_t freeCalls;      /* non-null releases */
  int64_t liveBlocks;
} ZorcoreCounters;
void zorcoreTestReset(void);
ZorcoreCounters zorcoreTestCounters(void);
/* The nth zorMalloc call from now (1 = next) returns null; 0 disables. */
void zorcoreTestFailAllocation(int64_t nth);
/* Every zorMalloc call fails while on. */
void zorcoreTestFailAll(int on);
/* Override zorGetMaxCacheSizeB: status and size; clear with enable = 0. */
void zorcoreTestSetCacheSize(int enable, int32_t status, int32_t size);
#endif

#ifdef __cplusplus
}
#endif
#endif
