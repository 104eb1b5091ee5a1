// libFuzzer target: the H.263 and H.261 coefficient and DC readers and
// one-pass reconstructors on arbitrary bits, and the H.263 writers on
// arbitrary blocks (read back by the readers). Input: byte 0 picks the
// function, byte 1 the flags and scan, byte 2 the bit offset, byte 3 the
// quantiser; the rest is the stream (followed by 4 zero bytes) or the block.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zorvc/legacy_h263coef.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  std::vector<uint8_t> stream(data + 4, data + size);
  stream.resize(stream.size() + 4, 0);
  uint8_t* p = stream.data();
  int32_t k = data[2] & 7, last = 0;
  int16_t c[64];
  std::memset(c, 0x7F, sizeof c);
  const int32_t ai = data[1] & 1, mq = (data[1] >> 1) & 1, scan = int32_t((data[1] >> 2) & 3) - 1;
  const int32_t qp = 1 + data[3] % 31;
  ZorStatus s = StatusOk;
  bool cursorMayMove = false;  // intra forms that pass a DC byte before failing
  switch (data[0] % 10) {
    case 0:
      s = zoriDecodeCoeffsIntra_H263_1u16s(&p, &k, c, &last, ai, mq, scan);
      break;
    case 1:
      s = zoriDecodeCoeffsInter_H263_1u16s(&p, &k, c, &last, mq, scan);
      break;
    case 2: {
      int16_t d = 0;
      s = zoriDecodeDCIntra_H263_1u16s(&p, &k, &d);
      break;
    }
    case 4:
      s = zoriReconstructCoeffsIntra_H263_1u16s(&p, &k, c, &last, data[1] & 0x80, qp, ai, scan, mq);
      cursorMayMove = !ai && p == stream.data() + 1;
      break;
    case 5:
      s = zoriReconstructCoeffsInter_H263_1u16s(&p, &k, c, &last, qp, mq);
      break;
    case 6:
      s = zoriDecodeCoeffsIntra_H261_1u16s(&p, &k, c, &last, scan);
      cursorMayMove = p == stream.data() + 1;
      break;
    case 7:
      s = zoriDecodeCoeffsInter_H261_1u16s(&p, &k, c, &last, scan);
      break;
    case 8:
      s = zoriReconstructCoeffsIntra_H261_1u16s(&p, &k, c, &last, qp);
      break;
    case 9:
      s = zoriReconstructCoeffsInter_H261_1u16s(&p, &k, c, &last, qp);
      break;
    default: {
      int16_t block[64] = {}, back[64];
      int32_t n = 0;
      const int32_t limit = mq ? 1024 : 128;
      for (size_t i = 0; i < 64 && 4 + 2 * i + 1 < size; ++i) {
        int v = int(int16_t(data[4 + 2 * i] | data[5 + 2 * i] << 8)) % limit;
        block[i] = int16_t(v);
      }
      for (int i = 0; i < 64; ++i) n += block[i] != 0;
      const bool inter = data[1] & 0x80;
      if (!inter) n -= ai ? 0 : block[0] != 0;
      if (n == 0) return 0;
      std::vector<uint8_t> out(64 * 5 + 8, 0);
      uint8_t* w = out.data();
      int32_t kw = k;
      const ZorStatus e = inter ? zoriEncodeCoeffsInter_H263_16s1u(block, &w, &kw, n, mq, scan)
                                : zoriEncodeCoeffsIntra_H263_16s1u(block, &w, &kw, n, ai, mq, scan);
      if (e != StatusOk) std::abort();
      uint8_t* r = out.data();
      int32_t kr = k;
      back[0] = block[0];
      const ZorStatus d = inter ? zoriDecodeCoeffsInter_H263_1u16s(&r, &kr, back, &last, mq, scan)
                                : zoriDecodeCoeffsIntra_H263_1u16s(&r, &kr, back, &last, ai, mq, scan);
      if (d != StatusOk || r != w || kr != kw || std::memcmp(block, back, sizeof block) != 0) std::abort();
      return 0;
    }
  }
  if (s == StatusOk) {
    if (last < 0 || last > 63 || k < 0 || k > 7 || p < stream.data() || p > stream.data() + stream.size()) std::abort();
  } else if (s != StatusBitstreamError || (!cursorMayMove && p != stream.data())) {
    std::abort();
  }
  return 0;
}
