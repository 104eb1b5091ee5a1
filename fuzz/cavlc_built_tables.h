// The standard CAVLC decode tables, built once per fuzz target (never
// released).
#pragma once
#include <cstdlib>

#include "../tests/h264/residual/data/cavlc_built_tables.h"
#include "zorvc/core.h"

struct CavlcBuiltTables : CavlcDecodeTables {
  CavlcBuiltTables() {
    buildAll([](const int32_t* src) -> const int32_t* {
      int32_t* t = nullptr;
      if (zoriHuffmanTableInitAlloc_32s(src, &t) != StatusOk) std::abort();
      return t;
    });
  }
};
