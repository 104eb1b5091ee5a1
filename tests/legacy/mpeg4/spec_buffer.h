// A caller buffer for a setup record, of the queried size, at a chosen
// misalignment from a 64-byte boundary, filled with 0xCD.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "legacy/mpeg4/quant.h"

namespace mt {

template <class R, size_t Size>
struct SpecBuffer {
  std::vector<uint8_t> raw = std::vector<uint8_t>(Size + 64, 0xCD);
  uint8_t* p;
  explicit SpecBuffer(size_t misalign = 0) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(raw.data());
    p = raw.data() + ((64 - (a & 63)) & 63) + misalign;
  }
  R& rec() { return *zorvc::mpeg4::alignedRecord<R>(p); }
};

}  // namespace mt
