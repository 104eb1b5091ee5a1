// libFuzzer target: the MPEG-4 coefficient and DC decoders and the one-pass
// inter reconstruction on arbitrary bits (ordinary or reversible codes, read
// forward, and reversible codes read backward), and the coefficient writers
// on arbitrary blocks (read back by the decoders, reversible blocks in both
// directions). Input: byte 0 picks the function, byte 1 the scan, DC flag
// (0x80), matrix (0x40), reversible codes (0x20) and intra writer (0x10),
// byte 2 the bit offset, byte 3 the quantiser and the backward entry byte;
// the rest is the stream (after 4 and followed by 16 zero bytes) or the
// block.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/scan_tables.h"
#include "zorvc/legacy_mpeg4.h"

namespace {

constexpr size_t kBefore = 4, kAfter = 16;

// Writes the block (a reversible one after a one-code block, whose final
// code stops the backward reading) and reads it back.
void roundTrip(const int16_t* block, int32_t n, int32_t k, int32_t scan, bool rvlc, bool intra, bool dcApart) {
  std::vector<uint8_t> out(kBefore + 2 * 256 + kAfter, 0);
  uint8_t* w = out.data() + kBefore;
  int32_t kw = k;
  if (rvlc) {
    const int16_t one[64] = {1};
    if (zoriEncodeCoeffsInter_MPEG4_16s1u(one, &w, &kw, 1, 1, -1) != StatusOk) std::abort();
  }
  uint8_t* const start = w;
  const int32_t kStart = kw;
  const ZorStatus s = intra ? zoriEncodeCoeffsIntra_MPEG4_16s1u(block, &w, &kw, n, rvlc, dcApart, scan)
                            : zoriEncodeCoeffsInter_MPEG4_16s1u(block, &w, &kw, n, rvlc, scan);
  if (s != StatusOk) std::abort();
  int16_t back[64];
  int32_t last = 0;
  back[0] = block[0];
  uint8_t* r = start;
  int32_t kr = kStart;
  const int32_t readScan = intra || scan != 2 ? scan : 0;
  const ZorStatus d = intra ? zoriDecodeCoeffsIntra_MPEG4_1u16s(&r, &kr, back, &last, rvlc, dcApart, readScan)
                            : zoriDecodeCoeffsInter_MPEG4_1u16s(&r, &kr, back, &last, rvlc, readScan);
  if (d != StatusOk || r != w || kr != kw || std::memcmp(block, back, sizeof back) != 0) std::abort();
  if (!rvlc) return;
  // Backward from the block's last bit, stored by scan index.
  int16_t rev[64];
  int32_t lastBack = 0;
  rev[0] = block[0];
  r = kw ? w : w - 1;
  kr = kw ? kw - 1 : 7;
  const ZorStatus b = intra ? zoriDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(&r, &kr, rev, &lastBack, dcApart)
                            : zoriDecodeCoeffsInterRVLCBack_MPEG4_1u16s(&r, &kr, rev, &lastBack);
  const int64_t end = (r - start) * 8 + kr;
  if (b != StatusOk || lastBack != last || end != kStart - 1) std::abort();
  for (int i = 0; i < 64; ++i)
    if (rev[i] != block[readScan < 0 ? i : zorvc::ScanTables[readScan][i]]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  std::vector<uint8_t> stream(kBefore, 0);
  stream.insert(stream.end(), data + 4, data + size);
  stream.resize(stream.size() + kAfter, 0);
  uint8_t* const first = stream.data() + kBefore;
  uint8_t* p = first;
  int32_t k = data[2] & 7, last = 0;
  int16_t c[64];
  std::memset(c, 0x7F, sizeof c);
  const int32_t scan = int32_t(data[1] & 3) - 1, dcApart = data[1] >> 7, rvlc = (data[1] >> 5) & 1;
  ZorStatus s = StatusOk;
  switch (data[0] % 7) {
    case 3: {
      int16_t d = 0;
      s = zoriDecodeDCIntra_MPEG4_1u16s(&p, &k, &d, data[1] & 1);
      break;
    }
    case 4: {
      int16_t block[64] = {};
      int32_t n = 0;
      const bool intra = (data[1] & 0x10) != 0, apart = intra && dcApart;
      for (size_t i = 0; i < 64 && 4 + 2 * i + 1 < size; ++i) {
        block[i] = int16_t(int(int16_t(data[4 + 2 * i] | data[5 + 2 * i] << 8)) % 2048);
        n += block[i] != 0 && !(apart && i == 0);
      }
      if (n == 0) return 0;
      roundTrip(block, n, k, scan, rvlc, intra, apart);
      return 0;
    }
    case 0:
      s = zoriDecodeCoeffsIntra_MPEG4_1u16s(&p, &k, c, &last, rvlc, dcApart, scan);
      break;
    case 1:
      s = zoriDecodeCoeffsInter_MPEG4_1u16s(&p, &k, c, &last, rvlc, scan);
      break;
    case 5:
    case 6: {
      if (size == 4) return 0;
      p = first + data[3] % (size - 4);
      s = data[0] % 7 == 5 ? zoriDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(&p, &k, c, &last, dcApart)
                           : zoriDecodeCoeffsInterRVLCBack_MPEG4_1u16s(&p, &k, c, &last);
      if (s == StatusOk) {
        if (p < stream.data() || p > first + (size - 4) || last < -1 || last > 63 || k < 0 || k > 7) std::abort();
      } else if (s != StatusBitstreamError || p != first + data[3] % (size - 4) || k != (data[2] & 7)) {
        std::abort();
      }
      return 0;
    }
    default: {
      alignas(16) uint8_t spec[160];
      uint8_t matrix[64];
      for (int i = 0; i < 64; ++i) matrix[i] = uint8_t(1 + ((data[3] * 31 + i * 7) % 255));
      const int32_t depth = 4 + (data[3] >> 4) % 9;
      if (zoriQuantInvInterInit_MPEG4((data[1] & 0x40) ? matrix : nullptr, spec, depth) != StatusOk) std::abort();
      const int32_t qp = 1 + (data[3] & 0xF) % ((1 << (depth - 3)) - 1 > 0 ? (1 << (depth - 3)) - 1 : 1);
      s = zoriReconstructCoeffsInter_MPEG4_1u16s(&p, &k, c, &last, rvlc, scan, spec, qp);
    }
  }
  if (s == StatusOk) {
    if (last < 0 || last > 63 || k < 0 || k > 7 || p < first || p > stream.data() + stream.size()) std::abort();
  } else if (s != StatusBitstreamError || p != first) {
    std::abort();
  }
  return 0;
}
