// Block walkers of the macroblock reconstruction, shared by every form: they
// own the walk order, the coded-block bits, the cursor and the per-block
// availability; the form supplies its predictor and residual step
// (the arithmetic policy) as callables. Sample type S, coefficient type C.
#pragma once
#include <cstdint>
#include <type_traits>

#include "core/checks.h"
#include "h264/reconstruct/intra8x8_simd.h"
#include "h264/reconstruct/intra_predict.h"
#include "h264/reconstruct/recon_layout.h"
#include "zorvc/types.h"

namespace zorvc {

// -8 when the cursor, any of the pointers or the pointer the cursor holds is
// null (all give the same status, so their order is not visible).
template <class C, class... P>
constexpr ZorStatus checkCursorAndPointers(C* const* ppCoeff, const P*... ptrs) {
  if (ppCoeff == nullptr) return StatusNullPointer;
  ZORVC_TRY(checkNotNull(ptrs...));
  return *ppCoeff == nullptr ? StatusNullPointer : StatusOk;
}

// QPs are compared as unsigned, so a negative value fails too.
constexpr ZorStatus checkQp(int32_t qp, uint32_t max) { return uint32_t(qp) > max ? StatusOutOfRange : StatusOk; }

// The 4x4 blocks with coded bits firstBit + k, k = 0..count-1, in decoding
// order: residual(block, coefficients) for each coded block, cursor + 16.
template <class S, class C, class Residual>
void walkCoded4x4(C*& c, S* p, int32_t step, uint32_t cbp, int firstBit, int count, Residual residual) {
  for (int k = 0; k < count; ++k) {
    if (!cbpBit(cbp, firstBit + k)) continue;
    const Block4x4Layout& b = Block4x4LayoutTable[k];
    residual(p + blockOffset(b.x, b.y, step), c);
    c += 16;
  }
}

// The same for the 8x8 blocks (bit k), 64 coefficients each.
template <class S, class C, class Residual>
void walkCoded8x8(C*& c, S* p, int32_t step, uint32_t cbp, int count, Residual residual) {
  for (int k = 0; k < count; ++k) {
    if (!cbpBit(cbp, k)) continue;
    const Block8x8Layout& b = Block8x8LayoutTable[k];
    residual(p + blockOffset(b.x, b.y, step), c);
    c += 64;
  }
}

// The eight horizontal pairs (k, k + 1), k even, with coded bits 1 + k and
// 2 + k. pair(block, k, coded left, coded right, coefficients) returns the
// number of coefficients it consumed.
// Unrolled, so that each pair's position and coded bits are constants.
template <class S, class C, class Pair>
void walkPairs4x4(C*& c, S* p, int32_t step, uint32_t cbp, Pair pair) {
#pragma GCC unroll 8
  for (int k = 0; k < 16; k += 2) {
    const Block4x4Layout& b = Block4x4LayoutTable[k];
    c += pair(p + blockOffset(b.x, b.y, step), k, cbpBit(cbp, 1 + k), cbpBit(cbp, 2 + k), c);
  }
}

// Intra4x4 over `count` blocks (16, or 8 for a 16x8 half): each block is
// predicted with its mode, then its residual is added, before the next block
// is predicted. A mode above 8 returns -11 at its block: earlier blocks stay
// written and the cursor keeps its entry value. predict(mode, block, avail)
// returns non-zero when it fell back for a missing neighbour.
template <class S, class C, class Predict, class Residual>
ZorStatus walkIntra4x4(C** ppCoeff, S* p, int32_t step, const int32_t* pModes, uint32_t cbp, int firstBit,
                       int count, uint32_t edge, Predict predict, Residual residual) {
  C* c = *ppCoeff;
  bool fellBack = false;
  for (int k = 0; k < count; ++k) {
    const uint32_t mode = uint32_t(pModes[k]);
    if (mode > 8) return StatusOutOfRange;
    const Block4x4Layout& b = Block4x4LayoutTable[k];
    S* blk = p + blockOffset(b.x, b.y, step);
    fellBack |= predict(mode, blk, intra4x4Avail(k, edge)) != 0;
    if (cbpBit(cbp, firstBit + k)) {
      residual(blk, c);
      c += 16;
    }
  }
  *ppCoeff = c;
  return fellBack ? StatusIntraFallbackWarning : StatusOk;
}

// Intra8x8 over `count` blocks (4, or 2 for a half): references built and
// filtered, mode tested (above 8: -11 with the cursor at its entry value),
// predicted, residual added when bit k is set. The block count is made a
// constant so that each block's position and availability fold.
template <int kCount, bool kVectorModes = false, class S, class C, class Residual, class Edge, class Cbp>
ZorStatus walkIntra8x8Blocks(C** ppCoeff, S* p, int32_t step, const int32_t* pModes, Cbp cbp, Edge edge,
                             int32_t fallback, Residual& residual) {
  C* c = *ppCoeff;
  intra8x8_simd::Known known[4];  // blocks left as their prediction
#pragma GCC unroll 4
  for (int k = 0; k < kCount; ++k) {
    const Block8x8Layout& b = Block8x8LayoutTable[k];
    S* blk = p + blockOffset(b.x, b.y, step);
    const uint32_t avail = intra8x8Avail(k, edge);
    // Neighbours inside the macroblock: above (blocks 2, 3), above right
    // (block 2), to the left (blocks 1, 3), above left (block 3).
    const intra8x8_simd::Refs refs = intra8x8_simd::filter(
        blk, step, avail, fallback, k >= 2 ? &known[k - 2] : nullptr, k == 2 ? &known[1] : nullptr,
        (k & 1) ? &known[k - 1] : nullptr, k == 3 ? &known[0] : nullptr);
    const uint32_t mode = uint32_t(pModes[k]);
    if (!kVectorModes && mode > 8) return StatusOutOfRange;
    known[k] = intra8x8_simd::predict<kVectorModes>(refs, mode, avail, fallback, blk, step);
    if (cbpBit(cbp, k)) {
      known[k].valid = false;
      residual(blk, c);
      c += 64;
    }
  }
  *ppCoeff = c;
  return StatusOk;
}

template <class S, class C, class Residual>
ZorStatus walkIntra8x8(C** ppCoeff, S* p, int32_t step, const int32_t* pModes, uint32_t cbp, int count,
                       uint32_t edge, int32_t fallback, Residual residual) {
  // With every neighbouring macroblock present (most macroblocks of a
  // picture) each block's availability is a constant and its reference
  // filter folds to straight-line code.
  constexpr uint32_t kNeighbourBits = kEdgeLeftMissing | kEdgeTopMissing | kEdgeTopLeftMissing | kEdgeTopRightMissing;
  using AllPresent = std::integral_constant<uint32_t, 0>;
  using NoneCoded = std::integral_constant<uint32_t, 0>;
  if (count == 4) {
    if (!(edge & kNeighbourBits)) {
      // A macroblock left as its prediction keeps every block's bottom row
      // and right column in registers.
      // With vertical, horizontal and DC modes only (the vector predictors)
      // the walk is free of calls.
      if (!(cbp & 0xF)) {
        const auto vectorMode = [](int32_t m) { return uint32_t(m) <= 2; };
        if (vectorMode(pModes[0]) && vectorMode(pModes[1]) && vectorMode(pModes[2]) && vectorMode(pModes[3]))
          return walkIntra8x8Blocks<4, true>(ppCoeff, p, step, pModes, NoneCoded{}, AllPresent{}, fallback, residual);
        return walkIntra8x8Blocks<4>(ppCoeff, p, step, pModes, NoneCoded{}, AllPresent{}, fallback, residual);
      }
      return walkIntra8x8Blocks<4>(ppCoeff, p, step, pModes, cbp, AllPresent{}, fallback, residual);
    }
    return walkIntra8x8Blocks<4>(ppCoeff, p, step, pModes, cbp, edge, fallback, residual);
  }
  return walkIntra8x8Blocks<2>(ppCoeff, p, step, pModes, cbp, edge, fallback, residual);
}

// Split-left chroma modes: 0 DC always, 2 vertical with the top; anything
// else cannot be predicted.
constexpr bool splitLeftModeOk(uint32_t mode, uint32_t edge) {
  return mode == 0 || (mode == 2 && !(edge & kEdgeTopMissing));
}

}  // namespace zorvc
