// The standard CAVLC code lists built into the decode tables a caller
// passes: every table through `build` (code list -> table), run_before
// entries 8..15 sharing entry 7.
#pragma once
#include <cstdint>

#include "cavlc_tables.h"

struct CavlcDecodeTables {
  const int32_t* ct[3];
  const int32_t* ct420;
  const int32_t* ct422;
  const int32_t* tz[16] = {};
  const int32_t* tz420[4] = {};
  const int32_t* tz422[8] = {};
  const int32_t* rb[16] = {};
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
