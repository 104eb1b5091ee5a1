// libFuzzer target: the MPEG-4 coefficient and DC decoders and the one-pass
// inter reconstruction on arbitrary bits, and the coefficient writer on
// arbitrary blocks (read back by the decoder). Input: byte 0 picks the
// function, byte 1 the scan and DC flag, byte 2 the bit offset, byte 3 the
// quantiser; the rest is the stream (followed by the documented 16 zero
// bytes) or the block.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zorvc/legacy_mpeg4.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  std::vector<uint8_t> stream(data + 4, data + size);
  stream.resize(stream.size() + 16, 0);
  uint8_t* p = stream.data();
  int32_t k = data[2] & 7, last = 0;
  int16_t c[64];
  std::memset(c, 0x7F, sizeof c);
  const int32_t scan = int32_t(data[1] & 3) - 1, dcApart = data[1] >> 7;
  ZorStatus s = StatusOk;
  switch (data[0] % 5) {
    case 3: {
      int16_t d = 0;
      s = zoriDecodeDCIntra_MPEG4_1u16s(&p, &k, &d, data[1] & 1);
      break;
    }
    case 4: {
      int16_t block[64] = {}, back[64];
      int32_t n = 0;
      for (size_t i = 0; i < 64 && 4 + 2 * i + 1 < size; ++i) {
        block[i] = int16_t(int(int16_t(data[4 + 2 * i] | data[5 + 2 * i] << 8)) % 2048);
        n += block[i] != 0;
      }
      if (n == 0) return 0;
      std::vector<uint8_t> out(256 + 16, 0);
      uint8_t* w = out.data();
      int32_t kw = k;
      if (zoriEncodeCoeffsInter_MPEG4_16s1u(block, &w, &kw, n, 0, scan) != StatusOk) std::abort();
      uint8_t* r = out.data();
      int32_t kr = k;
      if (zoriDecodeCoeffsInter_MPEG4_1u16s(&r, &kr, back, &last, 0, scan == 2 ? 0 : scan) != StatusOk) std::abort();
      if (r != w || kr != kw || std::memcmp(block, back, sizeof block) != 0) std::abort();
      return 0;
    }
    case 0:
      s = zoriDecodeCoeffsIntra_MPEG4_1u16s(&p, &k, c, &last, 0, dcApart, scan);
      break;
    case 1:
      s = zoriDecodeCoeffsInter_MPEG4_1u16s(&p, &k, c, &last, 0, scan);
      break;
    default: {
      alignas(16) uint8_t spec[160];
      uint8_t matrix[64];
      for (int i = 0; i < 64; ++i) matrix[i] = uint8_t(1 + ((data[3] * 31 + i * 7) % 255));
      const int32_t depth = 4 + (data[3] >> 4) % 9;
      if (zoriQuantInvInterInit_MPEG4((data[1] & 0x40) ? matrix : nullptr, spec, depth) != StatusOk) std::abort();
      const int32_t qp = 1 + (data[3] & 0xF) % ((1 << (depth - 3)) - 1 > 0 ? (1 << (depth - 3)) - 1 : 1);
      s = zoriReconstructCoeffsInter_MPEG4_1u16s(&p, &k, c, &last, 0, scan, spec, qp);
    }
  }
  if (s == StatusOk) {
    if (last < 0 || last > 63 || k < 0 || k > 7 || p < stream.data() || p > stream.data() + stream.size()) std::abort();
  } else if (s != StatusBitstreamError || p != stream.data()) {
    std::abort();
  }
  return 0;
}
