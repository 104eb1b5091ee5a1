// libFuzzer target: every CAVLC block decoder and both exp-Golomb readers
// on arbitrary bits, with the standard code tables. Input: byte 0 picks the
// reader, bytes 1-3 its parameters, the rest is the stream (followed by
// the documented zero padding, then unreadable memory).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cavlc_built_tables.h"
#include "zorvc/core.h"
#include "zorvc/h264_residual.h"

namespace {

using namespace cavlc_data;

using Tables = CavlcBuiltTables;

const int32_t kScan[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};

// Words read past the stream: a zero run is examined for at most 64 bits
// (three words from any start) and one word beyond is loaded.
constexpr size_t kPadWords = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Tables t;
  if (size < 4) return 0;
  const uint8_t pick = data[0], p1 = data[1], p2 = data[2], p3 = data[3];
  data += 4;
  size -= 4;
  const size_t nWords = (size + 3) / 4;
  // The stream exactly fills its buffer with the padding; ASan catches any
  // read beyond.
  uint32_t* words = static_cast<uint32_t*>(std::malloc((nWords + kPadWords) * 4));
  std::memset(words, 0, (nWords + kPadWords) * 4);
  for (size_t i = 0; i < size; ++i) words[i / 4] |= uint32_t(data[i]) << (24 - 8 * (i % 4));
  uint32_t* p = words;
  int32_t offset = p1 & 31;
  int16_t numCoeff = 0;
  int16_t c16[16 * 64];
  int32_t c32[16 * 64];
  int16_t* q16 = c16;
  int32_t* q32 = c32;
  const int32_t** ct = const_cast<const int32_t**>(t.ct);
  const int32_t** tz = const_cast<const int32_t**>(t.tz);
  const int32_t** rb = const_cast<const int32_t**>(t.rb);
  const int32_t nC = p2 % 20;
  const int16_t maxNumCoeff = int16_t(15 + (p2 >> 7));
  // Decode blocks until the stream runs out or a code fails.
  for (int block = 0; block < 64; ++block) {
    if (p >= words + nWords) break;
    ZorStatus st;
    switch (pick % 9) {
      case 0: st = zoriDecodeCAVLCCoeffs_H264_1u16s(&p, &offset, &numCoeff, &q16, nC, maxNumCoeff, ct, tz, rb, kScan); break;
      case 1: st = zoriDecodeCAVLCCoeffs_H264_1u32s(&p, &offset, &numCoeff, &q32, nC, maxNumCoeff, ct, tz, rb, kScan); break;
      case 2:
        st = zoriDecodeCAVLCCoeffsIdxs_H264_1u16s(&p, &offset, &numCoeff, &q16, nC, int16_t(int8_t(p3)), ct, tz, rb, kScan,
                                                  (p3 >> 4) - 2, (p3 & 15) + (p1 >> 5));
        break;
      case 3:
        st = zoriDecodeCAVLCChromaDcCoeffs_H264_1u16s(&p, &offset, &numCoeff, &q16, t.ct420,
                                                      const_cast<const int32_t**>(t.tz420), rb);
        break;
      case 4:
        st = zoriDecodeCAVLCChromaDcCoeffs_H264_1u32s(&p, &offset, &numCoeff, &q32, t.ct420,
                                                      const_cast<const int32_t**>(t.tz420), rb);
        break;
      case 5:
        st = zoriDecodeCAVLCChroma422DcCoeffs_H264_1u16s(&p, &offset, &numCoeff, &q16, t.ct422,
                                                         const_cast<const int32_t**>(t.tz422), rb);
        break;
      case 6:
        st = zoriDecodeCAVLCChroma422DcCoeffs_H264_1u32s(&p, &offset, &numCoeff, &q32, t.ct422,
                                                         const_cast<const int32_t**>(t.tz422), rb);
        break;
      case 7: {
        int16_t v;
        st = zoriDecodeExpGolombOne_H264_1u16s(&p, &offset, &v, p3);
        break;
      }
      default: {
        int32_t v;
        st = zoriDecodeExpGolombOne_H264_1u32s(&p, &offset, &v, p3);
        break;
      }
    }
    if (st != StatusOk) break;
  }
  std::free(words);
  return 0;
}
