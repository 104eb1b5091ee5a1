// MPEG-1/2 block decoding with code tables built from the input (any code
// list) and the rest of the input as the stream.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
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

// A code list in the builder's format; run/level records when runLevel.
std::vector<int32_t> codeList(Reader& in, bool runLevel) {
  const int levels = 1 + in.byte() % 3;
  std::vector<int32_t> s = {0, levels};
  for (int j = 0; j < levels; ++j) s.push_back(1 + in.byte() % 10);
  const int lengths = 1 + in.byte() % 16;
  for (int len = 1; len <= lengths; ++len) {
    const int count = in.byte() % 5;
    s.push_back(count);
    for (int i = 0; i < count; ++i) {
      uint32_t code = uint32_t(in.byte()) | uint32_t(in.byte()) << 8;
      if (len < 32) code &= (1u << len) - 1;
      s.push_back(int32_t(code));
      if (runLevel) {
        const uint8_t r = in.byte();
        s.push_back(r % 3 == 0 ? 254 : r % 3 == 1 ? 255 : r % 70);
        s.push_back(int32_t(int8_t(in.byte())) * 9);
      } else {
        s.push_back(in.byte() % 14);
      }
    }
  }
  s.push_back(-1);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  auto acList = codeList(in, true);
  auto dcList = codeList(in, false);
  const int32_t qp = 1 + in.byte() % 112;
  int32_t* ac = nullptr;
  int32_t* dc = nullptr;
  if (zoriHuffmanRunLevelTableInitAlloc_32s(acList.data(), &ac) != StatusOk) return 0;
  if (zoriHuffmanTableInitAlloc_32s(dcList.data(), &dc) != StatusOk) {
    zoriHuffmanTableFree_32s(ac);
    return 0;
  }
  // A block reads at most 64 codes, each of at most 30 table bits plus a
  // 22-bit escape: the stream is padded to cover that.
  std::vector<uint32_t> words(std::max<size_t>((in.n + 3) / 4, 64 * 52 / 32 + 4) + 2, 0);
  std::memcpy(words.data(), in.p, in.n);
  std::vector<int32_t> scan(64);
  std::iota(scan.begin(), scan.end(), 0);
  std::vector<int16_t> w(64, 16), out(64);
  for (int form = 0; form < 4; ++form) {
    uint32_t* p = words.data();
    int32_t bit = 31, last = 0;
    int16_t pred = 1024;
    switch (form) {
      case 0:
        zoriReconstructDCTBlockIntra_MPEG1_32s(&p, &bit, dc, ac, scan.data(), qp, w.data(), &pred, out.data(), &last);
        break;
      case 1:
        zoriReconstructDCTBlock_MPEG1_32s(&p, &bit, ac, ac, scan.data(), qp, w.data(), out.data(), &last);
        break;
      case 2:
        zoriReconstructDCTBlockIntra_MPEG2_32s(&p, &bit, dc, ac, scan.data(), qp, w.data(), &pred, 1, out.data(),
                                               &last);
        break;
      default:
        zoriReconstructDCTBlock_MPEG2_32s(&p, &bit, ac, ac, scan.data(), qp, nullptr, out.data(), &last);
        break;
    }
  }
  zoriHuffmanTableFree_32s(ac);
  zoriHuffmanTableFree_32s(dc);
  return 0;
}
