// Builds both kinds of Huffman table from a code list taken from the input
// (any list, prefix-free or not) and decodes the rest of the input with them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "zorvc.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int levels = 1 + in.byte() % 4;
  std::vector<int32_t> value = {0, levels}, runLevel = {0, levels};
  int totalBits = 0;
  for (int j = 0; j < levels; ++j) {
    // Level widths are kept small so a table stays within the fuzzer's memory.
    const int b = 1 + in.byte() % 12;
    totalBits += b;
    value.push_back(b);
    runLevel.push_back(b);
  }
  const int lengths = 1 + in.byte() % 24;
  for (int len = 1; len <= lengths; ++len) {
    const int count = in.byte() % 6;
    value.push_back(count);
    runLevel.push_back(count);
    for (int i = 0; i < count; ++i) {
      uint32_t code = uint32_t(in.byte()) | uint32_t(in.byte()) << 8 | uint32_t(in.byte()) << 16;
      if (len < 32) code &= (1u << len) - 1;
      const int32_t v = int32_t(int8_t(in.byte())) * 37;
      value.push_back(int32_t(code));
      value.push_back(v);
      runLevel.push_back(int32_t(code));
      runLevel.push_back(in.byte());
      runLevel.push_back(v);
    }
  }
  value.push_back(-1);
  runLevel.push_back(-1);
  (void)totalBits;

  // The stream: the rest of the input plus two words of padding.
  std::vector<uint32_t> words((in.n + 3) / 4 + 2, 0);
  std::memcpy(words.data(), in.p, in.n);
  const size_t streamBits = in.n * 8;

  int32_t* t1 = nullptr;
  int32_t* t2 = nullptr;
  if (zoriHuffmanTableInitAlloc_32s(value.data(), &t1) == StatusOk) {
    uint32_t* p = words.data();
    int32_t bit = 31, v = 0;
    while (size_t(p - words.data()) * 32 + size_t(31 - bit) < streamBits) {
      if (zoriDecodeHuffmanOne_1u32s(&p, &bit, &v, t1) != StatusOk) break;
    }
    zoriHuffmanTableFree_32s(t1);
  }
  if (zoriHuffmanRunLevelTableInitAlloc_32s(runLevel.data(), &t2) == StatusOk) {
    uint32_t* p = words.data();
    int32_t bit = 31;
    int8_t run = 0;
    int16_t level = 0;
    while (size_t(p - words.data()) * 32 + size_t(31 - bit) < streamBits) {
      if (zoriDecodeHuffmanPair_1u16s(&p, &bit, t2, &run, &level) != StatusOk) break;
    }
    zoriFreeHuffmanTable_DV_32u(t2);
  }
  return 0;
}
