// Range mapping and Hadamard-sum kernels.
#pragma once
#include <cstdint>

namespace zorvc::vc1 {

void ownzoriRangeMapping_VC1_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                    int32_t width, int32_t height, int32_t parameter);
// The scalar loop of the export (widths that are not a multiple of 8).
void rangeMappingRows(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t width,
                      int32_t height, int32_t parameter);

// The kernels' record: the exports' four arguments.
struct HadamardSumArgs_VC1 {
  const void* pSrc;
  int32_t srcStep;
  int16_t* pDst;
  int32_t* pSum;
};
void ownzoriHadamard8x8Sum_VC1_16s(const HadamardSumArgs_VC1* a);
void ownzoriHadamard8x8Sum_VC1_8u16s(const HadamardSumArgs_VC1* a);

namespace ref {
// 16-bit rows already loaded: the saturating butterflies and the sum.
void hadamard8x8Sum(const int16_t (&x)[8][8], int16_t* pDst, int32_t* pSum);
}  // namespace ref

}  // namespace zorvc::vc1
