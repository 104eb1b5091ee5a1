/*
 * Averages two 8-bit blocks sample by sample, rounding halves up. The two exported calls check
 * pointers and size, pack their arguments into one record, and hand it to the kernel that
 * averageBlockKernel picks for the size. Common sizes get a kernel with fixed loop counts, and
 * every other accepted size goes to one general routine with the same arithmetic.
 */
#include "core/checks.h"
#include "h264/inter/weight_kernels.h"
#include "h264/inter/weight_simd.h"

namespace zorvc {
namespace {

using wsimd::loadN;
using wsimd::storeN;

template <int W, int H>
void averageFixed(const AverageBlockArgs* a) {
  const uint8_t* s1 = a->pSrc1;
  const uint8_t* s2 = a->pSrc2;
  uint8_t* d = a->pDst;
  for (int y = 0; y < H; ++y, s1 += a->src1Step, s2 += a->src2Step, d += a->dstStep)
    storeN<W>(d, _mm_avg_epu8(loadN<W>(s1), loadN<W>(s2)));
}

// Takes each row in steps of 8, then at most one step of 4, then single samples, so nothing past
// the width is touched: width 15 runs as 8 + 4 + 3.
void averageAny(const AverageBlockArgs* a) {
  const uint8_t* s1 = a->pSrc1;
  const uint8_t* s2 = a->pSrc2;
  uint8_t* d = a->pDst;
  for (int32_t y = 0; y < a->height; ++y, s1 += a->src1Step, s2 += a->src2Step, d += a->dstStep) {
    int32_t x = 0;
    for (; x + 8 <= a->width; x += 8) storeN<8>(d + x, _mm_avg_epu8(loadN<8>(s1 + x), loadN<8>(s2 + x)));
    if (x + 4 <= a->width) {
      storeN<4>(d + x, _mm_avg_epu8(loadN<4>(s1 + x), loadN<4>(s2 + x)));
      x += 4;
    }
    // Same rounding as the vector average: 3 and 4 give (3 + 4 + 1) >> 1 = 4.
    for (; x < a->width; ++x) d[x] = uint8_t((s1[x] + s2[x] + 1) >> 1);
  }
}

// Rows by width >> 2 (0..4), columns by height >> 2.
constexpr AverageBlockKernel kAverageBlockKernelTable[25] = {
    averageFixed<2, 2>, averageFixed<2, 4>, averageAny,          averageAny, averageAny,
    averageFixed<4, 2>, averageFixed<4, 4>, averageFixed<4, 8>,  averageAny, averageAny,
    averageAny,         averageFixed<8, 4>, averageFixed<8, 8>,  averageAny, averageFixed<8, 16>,
    averageAny,         averageAny,         averageAny,          averageAny, averageAny,
    averageAny,         averageAny,         averageFixed<16, 8>, averageAny, averageFixed<16, 16>,
};

constexpr bool isSide(int32_t v) { return v == 2 || v == 4 || v == 8 || v == 16; }

}  // namespace

AverageBlockKernel averageBlockKernel(int32_t width, int32_t height) {
  // A slot serves its exact size only: 6x4 shares the slot of 4x4.
  if (!isSide(width) || !isSide(height)) return averageAny;
  // For 8x16 this is 5 * 2 + 4 = 14, the 8x16 kernel. Accepted sides shift to 0, 1, 2 or 4, so row
  // 3 and column 3 are never selected.
  return kAverageBlockKernelTable[5 * (width >> 2) + (height >> 2)];
}

namespace ref {
void averageBlock(const AverageBlockArgs* a) {
  for (int32_t y = 0; y < a->height; ++y)
    for (int32_t x = 0; x < a->width; ++x)
      a->pDst[int64_t(y) * a->dstStep + x] =
          uint8_t((a->pSrc1[int64_t(y) * a->src1Step + x] + a->pSrc2[int64_t(y) * a->src2Step + x] + 1) >> 1);
}
}  // namespace ref

}  // namespace zorvc

using namespace zorvc;

namespace {
// The unsigned subtraction tests both ends at once: 2..16 pass, 17 gives 15 and fails, and 1 wraps
// to a huge value and fails. Odd sizes such as 3 pass and end up in averageAny.
ZorStatus checkAverageSize(int32_t width, int32_t height) {
  if (uint32_t(width) - 2u > 14u) return StatusBadSize;
  if (uint32_t(height) - 2u > 14u) return StatusBadSize;
  return StatusOk;
}
}  // namespace

extern "C" {

ZorStatus zoriInterpolateBlock_H264_8u_P2P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                             int32_t width, int32_t height, int32_t step) {
  ZORVC_TRY(checkNotNull(pSrc1, pSrc2, pDst));
  ZORVC_TRY(checkAverageSize(width, height));
  // The single step serves both sources and the destination.
  const AverageBlockArgs args{pSrc1, pSrc2, pDst, width, height, step, step, step};
  averageBlockKernel(width, height)(&args);
  return StatusOk;
}

ZorStatus zoriInterpolateBlock_H264_8u_P3P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                             int32_t width, int32_t height, int32_t src1Step, int32_t src2Step,
                                             int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pSrc1, pSrc2, pDst));
  ZORVC_TRY(checkAverageSize(width, height));
  const AverageBlockArgs args{pSrc1, pSrc2, pDst, width, height, src1Step, src2Step, dstStep};
  averageBlockKernel(width, height)(&args);
  return StatusOk;
}

}  // extern "C"
