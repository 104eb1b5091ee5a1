// Exp-Golomb codes (ue(v) and se(v)).
#include "h264/residual/expgolomb.h"

#include "core/checks.h"
#include "h264/residual/cavlc_decode_bits.h"
#include "zorvc/h264_residual.h"

namespace zorvc {
namespace {

// Longest zero run a reader examines; a longer one is a stream error.
constexpr int kMaxZeroRun = 64;

// Codes 0, 1, 2, 3, 4 map to 0, 1, -1, 2, -2: odd codes are positive, even ones negative or zero.
constexpr int64_t signedMapping(uint64_t codeNum) {
  return (codeNum & 1) ? int64_t((codeNum + 1) / 2) : -int64_t(codeNum / 2);
}

// Zero run n, the one bit and n information bits. Codes with n above
// maxInfo are consumed and give 0.
template <class Out>
ZorStatus decodeExpGolomb(uint32_t** ppBitStream, int32_t* pBitOffset, Out* pDst, bool isSigned, int maxInfo) {
  // Reading works on a local window, so a bad code returns with the caller's position and *pDst
  // unchanged.
  BitWindow w(*ppBitStream, *pBitOffset);
  // Asking for one zero more than the limit separates a run of 64, which is accepted, from a
  // longer one.
  const int n = w.leadingZeros(kMaxZeroRun + 1);
  if (n > kMaxZeroRun) return StatusBadVlcCode;
  int64_t value = 0;
  if (n <= maxInfo) {
    // For the bits 00101, n is 2; three bits are skipped and 01 is read, so codeNum is 3 + 1 = 4,
    // or -2 when signed.
    w.skipLong(n + 1);
    const uint64_t codeNum = (uint64_t(1) << n) - 1 + w.read(n);
    value = isSigned ? signedMapping(codeNum) : int64_t(codeNum);
  } else {
    // The whole code has 2n + 1 bits, so n = 40 skips 81.
    w.skipLong(2 * int64_t(n) + 1);
  }
  *pDst = Out(value);
  *ppBitStream = const_cast<uint32_t*>(w.word());
  *pBitOffset = w.index();
  return StatusOk;
}

template <class Out>
ZorStatus checkExpGolomb(uint32_t** ppBitStream, int32_t* pBitOffset, Out* pDst) {
  // The outer pointers must be checked before *ppBitStream is read. The unsigned compare below
  // also rejects negative offsets.
  ZORVC_TRY(checkNotNull(ppBitStream, pBitOffset, pDst));
  ZORVC_TRY(checkNotNull(*ppBitStream));
  return uint32_t(*pBitOffset) > 31 ? StatusBadArgument : StatusOk;
}

}  // namespace

ZorStatus ownzoriDecodeExpGolombOne_H264_1u32s(uint32_t** ppBitStream, int32_t* pBitOffset, int32_t* pDst,
                                               int32_t isSigned) {
  return decodeExpGolomb(ppBitStream, pBitOffset, pDst, isSigned != 0, 31);
}

}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZORVC_API ZorStatus zoriDecodeExpGolombOne_H264_1u16s(uint32_t** ppBitStream, int32_t* pBitOffset, int16_t* pDst,
                                                      int32_t isSigned) {
  ZORVC_TRY(checkExpGolomb(ppBitStream, pBitOffset, pDst));
  // Only the low byte of isSigned counts here, so 256 means unsigned, unlike in the 32-bit reader.
  // The value is narrowed to 16 bits: an unsigned 40000 is stored as -25536.
  return decodeExpGolomb(ppBitStream, pBitOffset, pDst, (isSigned & 0xFF) != 0, 16);
}

ZORVC_API ZorStatus zoriDecodeExpGolombOne_H264_1u32s(uint32_t** ppBitStream, int32_t* pBitOffset, int32_t* pDst,
                                                      int32_t isSigned) {
  ZORVC_TRY(checkExpGolomb(ppBitStream, pBitOffset, pDst));
  return ownzoriDecodeExpGolombOne_H264_1u32s(ppBitStream, pBitOffset, pDst, isSigned);
}

}  // extern "C"
