// CABAC residual block: significance map, then levels and signs in reverse
// order. A block is coded whole or not at all.
#include <immintrin.h>

#include <cstring>

#include "core/checks.h"
#include "h264/residual/cabac_state.h"

namespace zorvc {
namespace {

using namespace cabac;

struct BlockCategory {
  uint32_t numCoeff;
  uint32_t mapOffset;    // significance and last flags
  uint32_t levelOffset;  // coeff_abs_level_minus1
};

constexpr BlockCategory kCategories[6] = {
    {16, 0, 0}, {15, 15, 10}, {16, 29, 20}, {4, 44, 30}, {15, 47, 39}, {64, 0, 0},
};

// Context increments of the 8x8 map flags by coefficient index.
constexpr uint8_t kSig8x8Frame[63] = {
    0,  1,  2,  3,  4,  5,  5,  4,  4,  3,  3,  4,  4,  4,  5,  5,  4, 4, 4, 4, 3,  3,
    6,  7,  7,  7,  8,  9,  10, 9,  8,  7,  7,  6,  11, 12, 13, 11, 6, 7, 8, 9, 14, 10,
    9,  8,  6,  11, 12, 13, 11, 6,  9,  14, 10, 9,  11, 12, 13, 11, 14, 10, 12,
};
constexpr uint8_t kSig8x8Field[63] = {
    0, 1,  1,  2,  2,  3,  3,  4,  5, 6,  7,  7,  7,  8,  4,  5,  6,  9,  10, 10, 8, 11,
    12, 11, 9,  9,  10, 10, 8,  11, 12, 11, 9, 9,  10, 10, 8,  11, 12, 11, 9,  9, 10, 10,
    8, 13, 13, 9,  9,  10, 10, 8,  13, 13, 9, 9,  10, 10, 14, 14, 14, 14, 14,
};
constexpr uint8_t kLast8x8[63] = {
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8,
};

struct BlockArgs {
  uint32_t lastIdx;
  uint32_t ctxBlockCat;
  int32_t chromaDcShift;
  uint32_t frameCoded;
  CabacEngineRegs* state;
};

uint32_t numCoeffOf(uint32_t cat, int32_t chromaDcShift) {
  return cat == 3 ? 4u << chromaDcShift : kCategories[cat].numCoeff;
}

// Bins of one block; false as soon as one is refused. Every bin inline, so
// that the engine registers stay in registers.
template <class T>
[[gnu::flatten]] bool codeBlock(const T* coeffs, const BlockArgs& a) {
  CabacEngineRegs* st = a.state;
  const uint32_t cat = a.ctxBlockCat;
  const uint32_t numCoeff = numCoeffOf(cat, a.chromaDcShift);
  uint32_t sigBase, lastBase, levelBase;
  const uint8_t* sigInc = nullptr;
  if (cat == 5) {
    sigBase = a.frameCoded ? 402 : 436;
    lastBase = a.frameCoded ? 417 : 451;
    levelBase = 426;
    sigInc = a.frameCoded ? kSig8x8Frame : kSig8x8Field;
  } else {
    sigBase = (a.frameCoded ? 105 : 277) + kCategories[cat].mapOffset;
    lastBase = (a.frameCoded ? 166 : 338) + kCategories[cat].mapOffset;
    levelBase = 227 + kCategories[cat].levelOffset;
  }
  auto bin = [st](uint32_t ctx, uint32_t v) { return ownzoriCABACEncodeBin_H264(ctx, v, st) == 0; };
  auto bypass = [st](uint32_t v) { return ownzoriCABACEncodeBinBypass_H264(v, st) == 0; };

  const uint32_t numSig = a.lastIdx == numCoeff - 1 ? numCoeff - 1 : numCoeff;
  for (uint32_t i = 0; i < numSig; ++i) {
    uint32_t incSig = i, incLast = i;
    if (cat == 3) {
      incSig = incLast = i >> a.chromaDcShift < 2 ? i >> a.chromaDcShift : 2;
    } else if (cat == 5) {
      incSig = sigInc[i];
      incLast = kLast8x8[i];
    }
    const uint32_t sig = coeffs[i] != 0;
    if (!bin(sigBase + incSig, sig)) return false;
    if (sig) {
      const uint32_t last = i == a.lastIdx;
      if (!bin(lastBase + incLast, last)) return false;
      if (last) break;
    }
  }

  const uint32_t maxGt1Inc = cat == 3 ? 3 : 4;
  uint32_t numEq1 = 0, numGt1 = 0;
  for (uint32_t i = a.lastIdx + 1; i-- > 0;) {
    const int64_t c = coeffs[i];
    if (c == 0) continue;
    const uint64_t u = uint64_t(c < 0 ? -c : c) - 1;  // |INT32_MIN| is 2^31
    const uint32_t firstInc = numGt1 ? 0 : (numEq1 < 3 ? 1 + numEq1 : 4);
    if (!bin(levelBase + firstInc, u > 0)) return false;
    if (u == 0) {
      ++numEq1;
    } else {
      const uint32_t ctx = levelBase + 5 + (numGt1 < maxGt1Inc ? numGt1 : maxGt1Inc);
      const uint64_t ones = u < 14 ? u - 1 : 13;
      for (uint64_t j = 0; j < ones; ++j)
        if (!bin(ctx, 1)) return false;
      if (u < 14) {
        if (!bin(ctx, 0)) return false;
      } else {
        // Exp-Golomb suffix of order 0 in bypass bins.
        uint64_t suffix = u - 14;
        uint32_t k = 0;
        while (suffix >= (uint64_t(1) << k)) {
          if (!bypass(1)) return false;
          suffix -= uint64_t(1) << k;
          ++k;
        }
        if (!bypass(0)) return false;
        while (k-- > 0)
          if (!bypass(uint32_t(suffix >> k) & 1)) return false;
      }
      ++numGt1;
    }
    if (!bypass(c < 0)) return false;
  }
  return true;
}

// Takes back a carry that the refused block sent into the bytes before its
// first word W0: the word at W0 (stored, or still current) wrapped below its
// value at the start of the block.
void undoCarry(CabacEncoderState* st, const CabacEncoderState& saved) {
  const intptr_t w0 = wordOffset(&saved);
  if (w0 < 0) return;  // the virtual word never carries
  const uint32_t now = st->wordPtr == saved.wordPtr ? st->curWord : loadWord(st->streamStart + w0);
  if (now >= saved.curWord) return;
  uint8_t* s = st->streamStart;
  for (intptr_t i = w0 - 1; i >= 0; --i)
    if (s[i]-- != 0) return;
}

// The state saved before each block: 16-byte moves, which start faster than
// the string move the compiler picks for a copy of this size.
void saveState(CabacEncoderState* dst, const CabacEncoderState* src) {
  static_assert(sizeof(CabacEncoderState) % 16 == 0);
  auto* d = reinterpret_cast<uint8_t*>(dst);
  const auto* s = reinterpret_cast<const uint8_t*>(src);
#pragma GCC unroll 32
  for (size_t i = 0; i < sizeof(CabacEncoderState); i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
}

template <class T>
ZorStatus encodeResidualBlock(const T* pCoeffs, uint32_t lastIdx, uint32_t ctxBlockCat, int32_t chromaDcShift,
                              uint32_t frameCoded, CabacEncoderState* pState) {
  ZORVC_TRY(checkNotNull(pCoeffs, pState));
  if (ctxBlockCat > 5 || frameCoded > 1) return StatusOutOfRange;
  if (chromaDcShift != 0 && (ctxBlockCat != 3 || chromaDcShift != 1)) return StatusBadArgument;
  if (lastIdx >= numCoeffOf(ctxBlockCat, chromaDcShift)) return StatusOutOfRange;
  if (pCoeffs[lastIdx] == 0) return StatusBadArgument;

  CabacEncoderState saved;
  saveState(&saved, pState);
  CabacEngineRegs regs(pState);
  const bool coded = codeBlock(pCoeffs, BlockArgs{lastIdx, ctxBlockCat, chromaDcShift, frameCoded, &regs});
  regs.storeTo(pState);
  if (coded) return StatusOk;
  undoCarry(pState, saved);
  std::memcpy(pState, &saved, sizeof(saved));
  return StatusOutputOverflow;
}

}  // namespace
}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZORVC_API ZorStatus zoriCABACEncodeResidualBlock_H264_16s(const int16_t* pCoeffs, uint32_t lastIdx,
                                                          uint32_t ctxBlockCat, int32_t chromaDcShift,
                                                          uint32_t frameCoded, CabacEncoderState* pState) {
  return encodeResidualBlock(pCoeffs, lastIdx, ctxBlockCat, chromaDcShift, frameCoded, pState);
}

ZORVC_API ZorStatus zoriCABACEncodeResidualBlock_H264_32s(const int32_t* pCoeffs, uint32_t lastIdx,
                                                          uint32_t ctxBlockCat, int32_t chromaDcShift,
                                                          uint32_t frameCoded, CabacEncoderState* pState) {
  return encodeResidualBlock(pCoeffs, lastIdx, ctxBlockCat, chromaDcShift, frameCoded, pState);
}

}  // extern "C"
