/*
 * Reads and writes the difference of an intra DC value as a size code, that many value bits and,
 * for sizes above 8, a marker bit of 1. The encoder takes its codes from the tables, while the
 * decoder works out the same codes from the position of their first 1 bit, so a change to one side
 * needs the same change in the other. Decoding moves the caller's position only on success.
 */
#include "core/checks.h"
#include "legacy/byte_cursor.h"
#include "zorvc/legacy_mpeg4.h"

namespace zorvc::mpeg4 {
namespace {

// The code is right-aligned in `code`, so {1, 5} stands for 00001.
struct DcSizeCode {
  int32_t code, length;
};

// Size codes by size 0..12, luma and chroma.
constexpr DcSizeCode kDcSizeLuma[13] = {{3, 3}, {3, 2}, {2, 2}, {2, 3}, {1, 3}, {1, 4}, {1, 5},
                                        {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}};
constexpr DcSizeCode kDcSizeChroma[13] = {{3, 2}, {2, 2}, {1, 2}, {1, 3}, {1, 4},  {1, 5},  {1, 6},
                                          {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}, {1, 12}};

// Size from the size code, or -1 when none is found.
int32_t readDcSize(ByteReader& r, bool chroma) {
  if (!chroma) {
    const uint32_t head = r.peek(3);
    // A leading 1 means a two-bit luma code: 11 is size 1 and 10 is size 2.
    if (head >= 4) return r.read(2) == 3 ? 1 : 2;
    if (head != 0) {
      r.skip(3);
      return head == 3 ? 0 : head == 2 ? 3 : 4;
    }
    const uint32_t w = r.peek(11);  // 000 and up to eight more bits
    if (w == 0) return -1;
    // From size 5 up, a luma code is zeros closed by a 1 and is one bit shorter than its size. For
    // 00001 the first 1 leaves len = 7, so 5 bits are skipped and the size is 6.
    const int len = 32 - __builtin_clz(w);  // bits from the first 1 to the window's end
    r.skip(12 - len);
    return 12 - len + 1;
  }
  const uint32_t head = r.peek(2);
  if (head != 0) {
    r.skip(2);
    return 3 - int32_t(head);
  }
  const uint32_t w = r.peek(12);
  if (w == 0) return -1;
  // Long chroma codes are as many bits long as their size: 0001 gives len = 9, so 4 bits are
  // skipped and the size is 4.
  const int len = 32 - __builtin_clz(w);
  r.skip(13 - len);
  return 13 - len;
}

}  // namespace

ZorStatus ownzoriDecodeDCIntra_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pDcDiff, bool chroma) {
  ByteReader r(*ppStream, *pBitOffset);
  const int32_t size = readDcSize(r, chroma);
  if (size < 0) return StatusBitstreamError;
  int32_t diff = 0;
  if (size > 0) {
    const int32_t v = int32_t(r.read(size));
    // A clear top bit means negative: for size 3, bits 010 give 2 - 8 + 1 = -5.
    diff = (v >> (size - 1)) ? v : v - (1 << size) + 1;
  }
  *pDcDiff = int16_t(diff);
  // *pDcDiff is already written here, so a zero marker returns an error with the difference stored
  // but the position unmoved.
  if (size > 8 && r.read(1) == 0) return StatusBitstreamError;
  r.position(ppStream, pBitOffset);
  return StatusOk;
}

// The magnitude must not exceed 4095, or the size would index past entry 12; the exported wrapper
// checks this.
void ownzoriEncodeDCIntra_MPEG4_16s1u(int32_t dcDiff, uint8_t** ppStream, int32_t* pBitOffset, bool chroma) {
  const int32_t mag = dcDiff < 0 ? -dcDiff : dcDiff;
  const int32_t size = mag ? 32 - __builtin_clz(uint32_t(mag)) : 0;
  const DcSizeCode& c = (chroma ? kDcSizeChroma : kDcSizeLuma)[size];
  ByteWriter w(*ppStream, *pBitOffset);
  w.put(uint32_t(c.code), c.length);
  // Subtracting 1 yields the form the decoder expects: -5 becomes -6, whose low three bits are
  // 010.
  if (size > 0) w.put(uint32_t(dcDiff < 0 ? dcDiff - 1 : dcDiff), size);
  if (size > 8) w.put(1, 1);
  w.finish(ppStream, pBitOffset);
}

}  // namespace zorvc::mpeg4

using namespace zorvc;

ZORVC_API ZorStatus zoriDecodeDCIntra_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pDcDiff,
                                                  int32_t chroma) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset, pDcDiff));
  ZORVC_TRY(checkByteCursor(ppStream, pBitOffset));
  return mpeg4::ownzoriDecodeDCIntra_MPEG4_1u16s(ppStream, pBitOffset, pDcDiff, chroma != 0);
}

ZORVC_API ZorStatus zoriEncodeDCIntra_MPEG4_16s1u(int16_t dcDiff, uint8_t** ppStream, int32_t* pBitOffset,
                                                  int32_t chroma) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset));
  ZORVC_TRY(checkByteCursor(ppStream, pBitOffset));
  if (dcDiff < -4095 || dcDiff > 4095) return StatusOutOfRange;  // no size code above 12
  // Only the value 1 selects the chroma codes here, while the decoder takes any nonzero value.
  mpeg4::ownzoriEncodeDCIntra_MPEG4_16s1u(dcDiff, ppStream, pBitOffset, chroma == 1);
  return StatusOk;
}
