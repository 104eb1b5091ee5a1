// CABAC encoder: state set-up, bins, context reads, stream length and the
// slice flush.
#include <cstring>

#include "core/checks.h"
#include "h264/residual/cabac_state.h"
#include "zorcore/zorcore.h"

namespace zorvc {
namespace {

using namespace cabac;

constexpr uint64_t kAllocMagic = 0x7A43414241435354ull;

// Ties the mark to the state's own address, so a state copied elsewhere in memory no longer
// matches it.
uint64_t allocMark(const CabacEncoderState* st) { return kAllocMagic ^ uint64_t(reinterpret_cast<uintptr_t>(st)); }

// Only whole words of the buffer are used.
constexpr uint32_t usableSize(uint32_t streamSize) { return streamSize & ~3u; }

// Bytes holding header bits.
constexpr uint64_t headerBytes(uint32_t bitOffset) { return (uint64_t(bitOffset) + 7) >> 3; }

bool misaligned(const uint8_t* p) { return (reinterpret_cast<uintptr_t>(p) & 3) != 0; }

// Address of the last usable word: a streamSize of 10 gives usable 8 and a limit of pStream + 4.
// Callers rule out usable == 0 first, since the subtraction would otherwise wrap.
uint8_t* limitFor(uint8_t* pStream, uint32_t usable) {
  return static_cast<uint8_t*>(zorAlignPtr(pStream + usable - 4, 4));
}

// Checks shared by the initialisations after their pointer tests.
ZorStatus checkInitArgs(const uint8_t* pStream, uint32_t bitOffset, uint32_t streamSize, int32_t cabacInitIdc) {
  // -1 selects the I-slice contexts, 0 to 2 one of the P/B tables.
  if (cabacInitIdc < -1 || cabacInitIdc > 2) return StatusOutOfRange;
  const uint32_t usable = usableSize(streamSize);
  // A header may fill the usable bytes exactly: with streamSize 7, usable is 4 and bitOffset may
  // reach 32.
  if (usable == 0 || headerBytes(bitOffset) > usable) return StatusBadSize;
  if (misaligned(pStream)) return StatusMisalignedWarning;
  return StatusOk;
}

// Packs the probability state into bits 0-5 and the most probable bin into bit 6. With m = 20, n =
// -15, qp = 26, pre is 32 - 15 = 17, giving state 46 and bin 0; a pre of 100 gives state 36 and
// bin 1, stored as 100. The clip to 1..126 keeps the state at 62 or below.
uint8_t contextByte(int m, int n, int qp) {
  int pre = ((m * qp) >> 4) + n;
  pre = pre < 1 ? 1 : (pre > 126 ? 126 : pre);
  return pre <= 63 ? uint8_t(63 - pre) : uint8_t((pre - 64) | 64);
}

void initContextRange(CabacEncoderState* st, int column, int32_t sliceQp, uint32_t first, uint32_t last) {
  const int qp = sliceQp < 0 ? 0 : (sliceQp > 51 ? 51 : sliceQp);
  for (uint32_t i = first; i <= last; ++i) {
    const int8_t* mn = kCabacContextInit.mn[i][column];
    st->contexts[i] = contextByte(mn[0], mn[1], qp);
  }
  // Written after the loop, so it wins even when the range covers this index. State 63 is the
  // reserved non-adapting one, which contextByte cannot produce.
  st->contexts[kCabacEndOfSliceCtx] = 63;
}

}  // namespace

// Contexts 11 to 59 serve P and B slices only; they are skipped here and keep their previous
// bytes.
void ownzoriCABACInitContextsI_H264(CabacEncoderState* st, int32_t sliceQp) {
  initContextRange(st, 0, sliceQp, 0, 10);
  initContextRange(st, 0, sliceQp, 60, kCabacNumContexts - 1);
}

// Column 0 of the table holds the I-slice values, hence the + 1. Contexts 0 to 10 are left as they
// were.
void ownzoriCABACInitContextsPB_H264(CabacEncoderState* st, int32_t cabacInitIdc, int32_t sliceQp) {
  initContextRange(st, cabacInitIdc + 1, sliceQp, 11, kCabacNumContexts - 1);
}

namespace {

// Set-up after the checks. The header bytes that share the first word are
// preloaded so that the coder's first (always zero) bit lands on the last
// header bit.
void initState(CabacEncoderState* st, uint8_t* pStream, uint32_t bitOffset, uint32_t streamSize, int32_t sliceQp,
               int32_t cabacInitIdc) {
  st->low = 0;
  st->range = 510;
  st->streamStart = pStream;
  st->limit = limitFor(pStream, usableSize(streamSize));
  st->initBitOffset = bitOffset;
  // Fills the rest of a partly used header byte with one bits, the CABAC alignment. For bitOffset
  // 13, byte 1 is ORed with 0x07. This must precede the preload below, which reads that byte back.
  if (bitOffset & 7) pStream[bitOffset >> 3] |= uint8_t(0xFF >> (bitOffset & 7));
  const uint32_t h = uint32_t(headerBytes(bitOffset));
  if (h == 0) {
    // Without a header, the coder's first bit falls on the last bit of an imaginary word before
    // the stream, so real output starts at byte 0.
    st->wordPtr = reinterpret_cast<uint32_t*>(reinterpret_cast<uintptr_t>(pStream) - 4);
    st->curWord = 0;
    st->bitPos = 1;
  } else {
    // A header ending on a word boundary reloads its last full word (k = 4, not 0), because the
    // coder's first bit overlaps that word's last bit.
    const uint32_t k = h % 4 ? h % 4 : 4;
    const uint8_t* w = pStream + h - k;
    uint32_t acc = 0;
    for (uint32_t i = 0; i < k; ++i) acc |= uint32_t(w[i]) << (24 - 8 * i);
    st->wordPtr = reinterpret_cast<uint32_t*>(pStream + h - k);
    st->curWord = acc;
    // bitPos counts the free bits of curWord, plus the one overlapped bit here: two header bytes
    // give 17, not 16.
    st->bitPos = int32_t(33 - 8 * k);
  }
  if (cabacInitIdc < 0)
    ownzoriCABACInitContextsI_H264(st, sliceQp);
  else
    ownzoriCABACInitContextsPB_H264(st, cabacInitIdc, sliceQp);
}

// Flush after end_of_slice_flag: the two bits left in low and the stop bit.
int32_t terminate(uint32_t* pByteCount, CabacEncoderState* st) {
  if (st->streamStart == nullptr) return StatusNoMemory;  // already terminated
  // Three bits go out: two from low, with the stop bit forced into the lowest place.
  const uint32_t v = (st->low >> 7) | 1;
  // Shift that puts v directly below the bits already used; with bitPos 17, v takes bits 16 to 14.
  // A negative p means v straddles two words.
  const int p = st->bitPos - 3;
  if (p >= 0) {
    storeCurrent(st, st->curWord + (v << p));
  } else {
    // With bitPos 1, p is -2: the top bit of v ends this word and its other two bits lead the next
    // one.
    storeCurrent(st, st->curWord + (v >> -p));
    // On this return the state is not cleared and the byte count is not written.
    if (reinterpret_cast<uintptr_t>(st->wordPtr + 1) >= reinterpret_cast<uintptr_t>(st->limit))
      return StatusNoMemory;
    storeWord(wordBytes(st) + 4, v << (32 + p));
  }
  *pByteCount = uint32_t(wordOffset(st) + ((42 - st->bitPos) >> 3));
  // A null streamStart marks the state as terminated, which a second terminate and
  // zoriCABACSetStream_H264 both test. The contexts and the allocation mark survive, so the
  // contexts can still be read and the state freed.
  st->wordPtr = nullptr;
  st->streamStart = nullptr;
  st->limit = nullptr;
  st->low = st->range = st->curWord = 0;
  st->bitPos = 0;
  return StatusOk;
}

}  // namespace
}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZORVC_API ZorStatus zoriCABACGetSize_H264(int32_t* pSize) {
  ZORVC_TRY(checkNotNull(pSize));
  *pSize = int32_t(sizeof(CabacEncoderState));
  return StatusOk;
}

ZORVC_API ZorStatus zoriCABACInit_H264(CabacEncoderState* pState, uint8_t* pStream, uint32_t bitOffset,
                                       uint32_t streamSize, int32_t sliceQp, int32_t cabacInitIdc) {
  ZORVC_TRY(checkNotNull(pState, pStream));
  ZORVC_TRY(checkInitArgs(pStream, bitOffset, streamSize, cabacInitIdc));
  initState(pState, pStream, bitOffset, streamSize, sliceQp, cabacInitIdc);
  return StatusOk;
}

ZORVC_API ZorStatus zoriCABACInitAlloc_H264(CabacEncoderState** ppState, uint8_t* pStream, uint32_t bitOffset,
                                            uint32_t streamSize, int32_t sliceQp, int32_t cabacInitIdc) {
  ZORVC_TRY(checkNotNull(ppState, pStream));
  ZORVC_TRY(checkInitArgs(pStream, bitOffset, streamSize, cabacInitIdc));
  auto* st = static_cast<CabacEncoderState*>(zorMalloc(int32_t(sizeof(CabacEncoderState))));
  // *ppState is assigned only at the end, so a failure leaves the caller's pointer unchanged.
  if (!st) return StatusAllocFailure;
  std::memset(st, 0, sizeof(*st));  // no previous context bytes to keep
  initState(st, pStream, bitOffset, streamSize, sliceQp, cabacInitIdc);
  st->allocMark = allocMark(st);
  *ppState = st;
  return StatusOk;
}

ZORVC_API ZorStatus zoriCABACFree_H264(CabacEncoderState* pState) {
  ZORVC_TRY(checkNotNull(pState));
  // Only zoriCABACInitAlloc_H264 sets the mark; a state set up in the caller's own memory is not
  // given one.
  if (pState->allocMark != allocMark(pState)) return StatusRecordMismatch;
  pState->allocMark = 0;
  zorFree(pState);
  return StatusOk;
}

ZORVC_API ZorStatus zoriCABACSetStream_H264(uint8_t* pStream, uint32_t streamSize, CabacEncoderState* pState) {
  ZORVC_TRY(checkNotNull(pState, pStream));
  const uint32_t usable = usableSize(streamSize);
  if (usable == 0) return StatusBadSize;
  if (misaligned(pStream)) return StatusMisalignedWarning;
  // A terminated state has no stream to move.
  if (pState->streamStart == nullptr) return StatusBadSize;
  uint8_t* newLimit = limitFor(pStream, usable);
  // The position carries over as a byte offset from the stream start. It is -4 while the coder is
  // still on the imaginary word before an empty stream. Bytes already written are not copied here.
  const intptr_t offset = wordOffset(pState);
  const uintptr_t newWord = reinterpret_cast<uintptr_t>(pStream) + uintptr_t(offset);
  if (reinterpret_cast<uintptr_t>(newLimit) <= newWord) return StatusBadSize;
  // The new buffer must be larger in whole words: from 16 bytes, a size of 19 is refused and 20
  // accepted.
  if (newLimit - pStream <= pState->limit - pState->streamStart) return StatusBadSize;
  pState->wordPtr = reinterpret_cast<uint32_t*>(newWord);
  pState->limit = newLimit;
  pState->streamStart = pStream;
  return StatusOk;
}

ZORVC_API ZorStatus zoriCABACEncodeBin_H264(uint32_t ctxIdx, uint32_t binVal, CabacEncoderState* pState) {
  ZORVC_TRY(checkNotNull(pState));
  // Tested before the coder runs, so a rejected bin leaves the state unchanged.
  if (binVal > 1 || ctxIdx >= kCabacNumContexts) return StatusOutOfRange;
  return ownzoriCABACEncodeBin_H264(ctxIdx, binVal, pState) ? StatusOutputOverflow : StatusOk;
}

ZORVC_API ZorStatus zoriCABACEncodeBinBypass_H264(uint32_t binVal, CabacEncoderState* pState) {
  ZORVC_TRY(checkNotNull(pState));
  if (binVal > 1) return StatusOutOfRange;
  return ownzoriCABACEncodeBinBypass_H264(binVal, pState) ? StatusOutputOverflow : StatusOk;
}

ZORVC_API ZorStatus zoriCABACGetContexts_H264(const CabacEncoderState* pState, uint32_t firstCtxIdx, uint8_t* pDst,
                                              uint32_t count) {
  ZORVC_TRY(checkNotNull(pState, pDst));
  // Comparing count with what remains avoids overflow in firstCtxIdx + count. Starting at
  // kCabacNumContexts is accepted with a count of 0.
  if (firstCtxIdx > kCabacNumContexts || count > kCabacNumContexts - firstCtxIdx) return StatusOutOfRange;
  if (count) std::memcpy(pDst, pState->contexts + firstCtxIdx, count);
  return StatusOk;
}

ZORVC_API ZorStatus zoriCABACGetStreamSize_H264(uint32_t* pBitCount, const CabacEncoderState* pState) {
  ZORVC_TRY(checkNotNull(pBitCount, pState));
  // Bits up to the current position. A fresh state without a header gives -32 + 32 - 1, which
  // wraps to 0xFFFFFFFF and is reported as 0.
  const uint32_t b = 8u * uint32_t(wordOffset(pState)) + 32u - uint32_t(pState->bitPos);
  // Lower bound for the result: after a one-byte header the position is 7, since the first coder
  // bit overlaps, yet 8 is reported.
  const uint32_t header = 8u * uint32_t(headerBytes(pState->initBitOffset));
  *pBitCount = b == 0xFFFFFFFFu ? 0 : (b > header ? b : header);
  return StatusOk;
}

// The byte count runs from the stream start, so it includes the header.
ZORVC_API ZorStatus zoriCABACTerminateSlice_H264(uint32_t* pByteCount, CabacEncoderState* pState) {
  ZORVC_TRY(checkNotNull(pState, pByteCount));
  return terminate(pByteCount, pState);
}

}  // extern "C"
