// libFuzzer target: the three 2D-VLC block decoders on arbitrary bits. Byte
// 0 picks the decoder (bits 0-1) and the scan type (bits 2-3), byte 1 the
// start bit; the rest is the stream, followed by the documented 16 zero
// bytes and then unreadable memory. Blocks are decoded one after another
// until the stream is used up or a decoder refuses a code.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zorvc/avs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  using Fn = ZorStatus (*)(uint32_t**, int32_t*, int32_t*, int16_t*, int32_t);
  const Fn fns[3] = {zoriDecodeLumaBlockIntra_AVS_1u16s, zoriDecodeLumaBlockInter_AVS_1u16s,
                     zoriDecodeChromaBlock_AVS_1u16s};
  const Fn fn = fns[(data[0] & 3) % 3];
  const int32_t scanType = (data[0] >> 2) & 3;
  const size_t streamBytes = size - 2;
  const size_t words = (streamBytes + 3) / 4 + 4;  // 16 zero bytes of read-ahead
  std::vector<uint32_t> stream(words, 0);
  std::memcpy(stream.data(), data + 2, streamBytes);
  uint32_t* p = stream.data();
  int32_t index = data[1] & 31;
  const uint32_t* end = stream.data() + (streamBytes + 3) / 4;
  while (p < end) {
    int32_t count = -1;
    int16_t coeffs[64];
    if (fn(&p, &index, &count, coeffs, scanType) != StatusOk) break;
    const int32_t limit = scanType == 0 ? 64 : 63;
    if (count < 0 || count > limit) std::abort();
    if (scanType == 0)
      for (int i = 0; i < 64; ++i)
        if (coeffs[i] != 0 && count == 0) std::abort();
    if (index < 0 || index > 31) std::abort();
  }
  return 0;
}
