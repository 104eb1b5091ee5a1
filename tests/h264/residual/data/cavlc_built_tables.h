// The standard CAVLC code lists, each passed through `build` (code list ->
// slot) into the slots a caller hands the decoders; run_before entries
// 8..15 share entry 7.
#pragma once
#include <cstdint>

#include "cavlc_tables.h"

// One slot per table a CAVLC decoder takes, of any kind: built decode
// tables for the decoders, code maps for the test-side writer.
template <class T>
struct CavlcSlots {
  T ct[3] = {};
  T ct420 = {};
  T ct422 = {};
  T tz[16] = {};
  T tz420[4] = {};
  T tz422[8] = {};
  T rb[16] = {};
  template <class Build>
  void buildAll(Build build) {
    using namespace cavlc_data;
    ct[0] = build(kCoeffToken0to1);
    ct[1] = build(kCoeffToken2to3);
    ct[2] = build(kCoeffToken4to7);
    ct420 = build(kCoeffTokenChromaDc420);
    ct422 = build(kCoeffTokenChromaDc422);
    const int32_t* tzs[15] = {kTotalZeros4x4_1,  kTotalZeros4x4_2,  kTotalZeros4x4_3,  kTotalZeros4x4_4,
                              kTotalZeros4x4_5,  kTotalZeros4x4_6,  kTotalZeros4x4_7,  kTotalZeros4x4_8,
                              kTotalZeros4x4_9,  kTotalZeros4x4_10, kTotalZeros4x4_11, kTotalZeros4x4_12,
                              kTotalZeros4x4_13, kTotalZeros4x4_14, kTotalZeros4x4_15};
    for (int i = 0; i < 15; ++i) tz[i + 1] = build(tzs[i]);
    const int32_t* t420[3] = {kTotalZerosChromaDc420_1, kTotalZerosChromaDc420_2, kTotalZerosChromaDc420_3};
    for (int i = 0; i < 3; ++i) tz420[i + 1] = build(t420[i]);
    const int32_t* t422[7] = {kTotalZerosChromaDc422_1, kTotalZerosChromaDc422_2, kTotalZerosChromaDc422_3,
                              kTotalZerosChromaDc422_4, kTotalZerosChromaDc422_5, kTotalZerosChromaDc422_6,
                              kTotalZerosChromaDc422_7};
    for (int i = 0; i < 7; ++i) tz422[i + 1] = build(t422[i]);
    const int32_t* rbs[7] = {kRunBefore_1, kRunBefore_2, kRunBefore_3, kRunBefore_4,
                             kRunBefore_5, kRunBefore_6, kRunBefore_7};
    for (int i = 0; i < 7; ++i) rb[i + 1] = build(rbs[i]);
    for (int i = 8; i < 16; ++i) rb[i] = rb[7];
  }
};

using CavlcDecodeTables = CavlcSlots<const int32_t*>;
