// Prediction-error blocks: current block minus a half-sample prediction from
// one reference (forward forms) or the rounded mean of two (bidirectional
// forms). Position codes are HalfSampleTypeFlags (bit 2 vertical, bit 3
// horizontal); steps are in bytes.
#pragma once
#include <array>
#include <cstdint>

#include "core/block_arith_util.h"

namespace zorvc {

// Forward C1 kernels: (ref, refStep, cur, curStep, diff, diffStep, pred,
// predStep, roundControl); tables of 16 indexed by (mcType & 12) + (pred != 0).
using GetDiffKernel = void (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int16_t*, int32_t, int16_t*,
                               int32_t, int32_t);
extern const std::array<GetDiffKernel, 16> GetDiff16x16KernelTable;
extern const std::array<GetDiffKernel, 16> GetDiff16x8KernelTable;
extern const std::array<GetDiffKernel, 16> GetDiff8x16KernelTable;
extern const std::array<GetDiffKernel, 16> GetDiff8x8KernelTable;
extern const std::array<GetDiffKernel, 16> GetDiff8x4KernelTable;
void ownzoriGetDiff4x4_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep);

// Forward C2P2 kernels: (ref, refStep, cur, curStep, diff1, diff1Step, diff2,
// diff2Step, roundControl); tables of 4 indexed by (mcType & 12) / 4.
using GetDiffC2Kernel = void (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int16_t*, int32_t, int16_t*,
                                 int32_t, int32_t);
extern const std::array<GetDiffC2Kernel, 4> GetDiff8x8C2KernelTable;
extern const std::array<GetDiffC2Kernel, 4> GetDiff8x4C2KernelTable;

// Bidirectional kernels: (refF, refFStep, refB, refBStep, cur, curStep, diff,
// diffStep, roundControl), two-component ones with both difference blocks;
// tables of 16: entry i serves forward position i & 3, backward i >> 2.
using GetDiffBidirKernel = void (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, const uint8_t*, int32_t,
                                    int16_t*, int32_t, int32_t);
using GetDiffBidirC2Kernel = void (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, const uint8_t*, int32_t,
                                      int16_t*, int32_t, int16_t*, int32_t, int32_t);
using GetDiffBidirKernelTable = std::array<GetDiffBidirKernel, 16>;
using GetDiffBidirC2KernelTable = std::array<GetDiffBidirC2Kernel, 16>;
extern const GetDiffBidirKernelTable GetDiff16x16BKernelTable, GetDiff16x8BKernelTable, GetDiff8x16BKernelTable,
    GetDiff8x8BKernelTable, GetDiff8x4BKernelTable;
extern const GetDiffBidirC2KernelTable GetDiff8x8BC2KernelTable, GetDiff8x4BC2KernelTable;

namespace ref {
// w x h one-component block; pred may be null.
void getDiffC1(int w, int h, blk::HalfPel p, const uint8_t* cur, int32_t curStep, const uint8_t* ref,
               int32_t refStep, int16_t* diff, int32_t diffStep, int16_t* pred, int32_t predStep, int rc);
// 8 sample pairs a row, h rows.
void getDiffC2P2(int h, blk::HalfPel p, const uint8_t* cur, int32_t curStep, const uint8_t* ref, int32_t refStep,
                 int16_t* diff1, int32_t diff1Step, int16_t* diff2, int32_t diff2Step, int rc);
// n: 1 one component (diff2 unused), 2 two interleaved components (w = 16 bytes).
void getDiffBidir(int w, int h, int n, blk::HalfPel pf, blk::HalfPel pb, const uint8_t* cur, int32_t curStep,
                  const uint8_t* refF, int32_t refFStep, const uint8_t* refB, int32_t refBStep, int16_t* diff1,
                  int32_t diff1Step, int16_t* diff2, int32_t diff2Step, int rc);
}  // namespace ref

}  // namespace zorvc
