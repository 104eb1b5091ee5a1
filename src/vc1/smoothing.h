// Overlap smoothing kernels.
#pragma once
#include <cstdint>

namespace zorvc::vc1 {

// Vertical-edge rounding: 0 alternating 4, 3 by row; 1 r0 = 3; 2 r0 = 4.
void ownzoriSmoothHorEdge8_VC1_16s8u_C1R(const int16_t* pUpper, int32_t upperStep, const int16_t* pLower,
                                         int32_t lowerStep, uint8_t* pDst, int32_t dstStep);
// Each of the two source planes brings its own upper and lower block with separate steps, but
// there is one pDst with one step, so the results of both planes go to the same destination area.
void ownzoriSmoothHorEdge8_VC1_16s8u_P2C2R(const int16_t* pUpperU, int32_t upperUStep, const int16_t* pLowerU,
                                           int32_t lowerUStep, const int16_t* pUpperV, int32_t upperVStep,
                                           const int16_t* pLowerV, int32_t lowerVStep, uint8_t* pDst,
                                           int32_t dstStep);
// Both coefficient pointers are non-const here, unlike in the horizontal-edge kernels: pass
// writable blocks and do not count on their old values after the call. The rounding argument takes
// one of the codes 0, 1 or 2 listed above.
void ownzoriSmoothVerEdge8_VC1_16s8u_C1R(int16_t* pLeft, int32_t leftStep, int16_t* pRight, int32_t rightStep,
                                         uint8_t* pDst, int32_t dstStep, int32_t rounding);
void ownzoriSmoothVerEdge8_VC1_16s8u_P2C2R(int16_t* pLeftU, int32_t leftUStep, int16_t* pRightU, int32_t rightUStep,
                                           int16_t* pLeftV, int32_t leftVStep, int16_t* pRightV,
                                           int32_t rightVStep, uint8_t* pDst, int32_t dstStep);

namespace ref {
// One line: x[0..3] across the edge, in place; horizontal selects the bracket of e.
void smoothLine(int16_t* x, int r0, bool horizontal);
void ownzoriSmoothHorEdge8_VC1_16s8u_C1R(const int16_t* pUpper, int32_t upperStep, const int16_t* pLower,
                                         int32_t lowerStep, uint8_t* pDst, int32_t dstStep);
// The parameters match those of the kernel with the same name outside ref, so both can run on
// equal input and be compared. Because the blocks are non-const, give each run its own copy.
void ownzoriSmoothVerEdge8_VC1_16s8u_C1R(int16_t* pLeft, int32_t leftStep, int16_t* pRight, int32_t rightStep,
                                         uint8_t* pDst, int32_t dstStep, int32_t rounding);
}  // namespace ref

}  // namespace zorvc::vc1
