// Box low-pass engine: 3x3 and 5x5 rounded window means of 8u, 16s and 32f
// regions with 1, 3 or 4 interleaved channels (a fourth channel is kept).
#pragma once
#include <cstdint>

#include "zorvc/types.h"

namespace zorvc {

constexpr ZorStatus StatusBadMaskCode = -33;
enum LowpassType : int32_t { kLowpass8u = 0, kLowpass16s = 1, kLowpass32f = 2 };

// Checked entry: mask code 33 (3x3) or 55 (5x5), 8u one channel.
ZorStatus ownzoriFilterLowpass_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                      int32_t width, int32_t height, int32_t maskCode);
// pSrc addresses the source pixel of the first output pixel; the window's
// margin (1 or 2 pixels and rows) must be readable.
ZorStatus ownzoriFilterLowpass3x3(const void* pSrc, int32_t srcStep, void* pDst, int32_t dstStep, int32_t width,
                                  int32_t height, int32_t dataType, int32_t channels);
ZorStatus ownzoriFilterLowpass5x5(const void* pSrc, int32_t srcStep, void* pDst, int32_t dstStep, int32_t width,
                                  int32_t height, int32_t dataType, int32_t channels);
// The 5x5 engine with an explicit thread count (the engine asks the core
// library for it).
ZorStatus lowpass5x5Threads(const void* pSrc, int32_t srcStep, void* pDst, int32_t dstStep, int32_t width,
                            int32_t height, int32_t dataType, int32_t channels, int32_t threads);

using LowpassVertKernel = void (*)(const void* pTopRow, void* pBuf, int32_t count, int32_t srcStep);
using LowpassHorzKernel = void (*)(const void* pBuf, void* pDstRow, int32_t count);

// 8u one-channel 3x3 row kernels (vector forms; the plain forms in ref).
void lowpassVert3x3_8u(const void* pTopRow, void* pBuf, int32_t count, int32_t srcStep);
void lowpassHorz3x3_8u_C1(const void* pBuf, void* pDstRow, int32_t count);
namespace ref {
void lowpassVert3x3_8u(const void* pTopRow, void* pBuf, int32_t count, int32_t srcStep);
void lowpassHorz3x3_8u_C1(const void* pBuf, void* pDstRow, int32_t count);
}  // namespace ref

}  // namespace zorvc
