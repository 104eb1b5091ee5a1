/*
 * Averages two 8-bit blocks, 16x16 or 8x8, either into a separate destination or back over the
 * second operand. The exported functions at the end test the pointers and pass everything on to
 * the ownzori kernels, which are instances of one vector row template. The ref namespace offers
 * the same four kernels over a scalar loop with the same rounding. No state is kept between calls.
 */
#include "core/average.h"

#include "core/block_arith_util.h"
#include "core/checks.h"
#include "zorvc/core_blocks.h"

namespace zorvc {
namespace {

// N is both width and height. Each vector is loaded in full before its store, so d may be the same
// block as b with the same step, which is how the in-place kernels call it.
template <int N>
inline void averageRows(const uint8_t* a, int32_t aStep, const uint8_t* b, int32_t bStep, uint8_t* d,
                        int32_t dStep) {
  if constexpr (N == 16) {
#pragma GCC unroll 16
    for (int y = 0; y < N; ++y)
      blk::store16(d + ptrdiff_t(dStep) * y,
                   _mm_avg_epu8(blk::load16(a + ptrdiff_t(aStep) * y), blk::load16(b + ptrdiff_t(bStep) * y)));
  } else {
    // Two 8-byte rows to a vector.
#pragma GCC unroll 8
    for (int y = 0; y < N; y += 2) {
      // Widening the step to ptrdiff_t before multiplying keeps the row offset out of 32-bit
      // arithmetic; negative steps work as well.
      const uint8_t* ra = a + ptrdiff_t(aStep) * y;
      const uint8_t* rb = b + ptrdiff_t(bStep) * y;
      uint8_t* rd = d + ptrdiff_t(dStep) * y;
      // Rows y and y + 1 of each operand share one vector, and both are read before either result
      // row is written. The byte average rounds halves up: 10 and 13 give 12.
      const __m128i v = _mm_avg_epu8(blk::load8x2(ra, ra + aStep), blk::load8x2(rb, rb + bStep));
      blk::store8(rd, v);
      // The high half of v holds row y + 1, so it goes one destination step further down.
      blk::store8hi(rd + dStep, v);
    }
  }
}

template <int N>
void averageRowsRef(const uint8_t* a, int32_t aStep, const uint8_t* b, int32_t bStep, uint8_t* d, int32_t dStep) {
  for (int y = 0; y < N; ++y) {
    const uint8_t* ra = a + ptrdiff_t(aStep) * y;
    const uint8_t* rb = b + ptrdiff_t(bStep) * y;
    uint8_t* rd = d + ptrdiff_t(dStep) * y;
    // The sum is formed in int, so it cannot overflow a byte: 255 and 255 give 511 >> 1 = 255.
    for (int x = 0; x < N; ++x) rd[x] = uint8_t((ra[x] + rb[x] + 1) >> 1);
  }
}

}  // namespace

void ownzoriAverage16x16_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep) {
  // pSrcDst is passed as second operand and as destination, with the same step for both.
  averageRows<16>(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep);
}
void ownzoriAverage8x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep) {
  averageRows<8>(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep);
}
void ownzoriAverage16x16_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                                uint8_t* pDst, int32_t dstStep) {
  averageRows<16>(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep);
}
void ownzoriAverage8x8_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                              uint8_t* pDst, int32_t dstStep) {
  averageRows<8>(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep);
}

namespace ref {
void ownzoriAverage16x16_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep) {
  // Same operand order as the vector kernel, with pSrcDst read and then overwritten sample by
  // sample.
  averageRowsRef<16>(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep);
}
void ownzoriAverage8x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep) {
  averageRowsRef<8>(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep);
}
void ownzoriAverage16x16_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                                uint8_t* pDst, int32_t dstStep) {
  averageRowsRef<16>(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep);
}
void ownzoriAverage8x8_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2, int32_t src2Step,
                              uint8_t* pDst, int32_t dstStep) {
  averageRowsRef<8>(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep);
}
}  // namespace ref

}  // namespace zorvc

using namespace zorvc;

// The in-place forms test the destination before the source.
ZorStatus zoriAverage16x16_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                             int32_t srcDstStep) {
  // A null pointer returns StatusNullPointer here, before any sample is touched; the kernels below
  // do no such test.
  ZORVC_TRY(checkNotNull(pSrcDst, pSrc));
  ownzoriAverage16x16_8u_C1IR(pSrc, srcStep, pSrcDst, srcDstStep);
  return StatusOk;
}
ZorStatus zoriAverage8x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                           int32_t srcDstStep) {
  ZORVC_TRY(checkNotNull(pSrcDst, pSrc));
  ownzoriAverage8x8_8u_C1IR(pSrc, srcStep, pSrcDst, srcDstStep);
  return StatusOk;
}
ZorStatus zoriAverage16x16_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                            int32_t src2Step, uint8_t* pDst, int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pSrc1, pSrc2, pDst));
  ownzoriAverage16x16_8u_C1R(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep);
  return StatusOk;
}
ZorStatus zoriAverage8x8_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                          int32_t src2Step, uint8_t* pDst, int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pSrc1, pSrc2, pDst));
  ownzoriAverage8x8_8u_C1R(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep);
  return StatusOk;
}
