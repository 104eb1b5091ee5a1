// DV segment decoding on arbitrary segment bytes, and the table builder on
// well-formed code lists made from the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "zorvc.h"

namespace {

// A code list of width 0..12 with the counts and triples it announces.
std::vector<int32_t> codeList(const uint8_t*& p, size_t& n) {
  auto byte = [&]() -> uint8_t {
    if (!n) return 0;
    --n;
    return *p++;
  };
  const int32_t width = byte() % 13;
  std::vector<int32_t> l = {width, 0, 0};
  for (int32_t len = 1; len <= width; ++len) {
    const int32_t count = byte() % 4;
    l.push_back(count);
    for (int32_t i = 0; i < count; ++i) {
      l.push_back(int32_t(byte()) << 8 | byte());
      l.push_back(int32_t(int8_t(byte())) * 3);
      l.push_back(int32_t(int8_t(byte())) * 300);
    }
  }
  return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly 400 bytes on the heap, so any read outside the segment is caught.
  std::vector<uint8_t> seg(400, 0);
  std::memcpy(seg.data(), data, size < 400 ? size : 400);
  std::vector<int16_t> coeffs(64 * 40);
  std::vector<uint32_t> info(40);
  zoriHuffmanDecodeSegment_DV_8u16s(seg.data(), nullptr, nullptr, coeffs.data(), info.data());
  zoriHuffmanDecodeSegment_DV100_8u16s(seg.data(), nullptr, nullptr, coeffs.data(), info.data());
  const int32_t limit = size > 400 ? int32_t(int8_t(data[400])) * 3 : 64;
  zoriHuffmanDecodeSegmentOnePass_DV_8u16s(seg.data(), nullptr, nullptr, coeffs.data(), info.data(), limit);
  if (size > 401) {
    const uint8_t* p = data + 401;
    size_t n = size - 401;
    const std::vector<int32_t> a = codeList(p, n), b = codeList(p, n);
    uint32_t* t = nullptr;
    if (zoriInitAllocHuffmanTable_DV_32u(a.data(), b.data(), &t) == StatusOk) zoriFreeHuffmanTable_DV_32u(t);
  }
  return 0;
}
