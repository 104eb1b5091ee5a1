// Motion compensation of interleaved chroma (8 U,V pairs a row) with one
// residual plane per component. Two-sample averages take the rounding of the
// table entry; four-point averages round half up only for a rounding word of
// 0, so their routines read the word and serve both entries.
#include "core/checks.h"
#include "mc/mc_kernels.h"
#include "mc/rows.h"
#include "zorvc/mc.h"

namespace zorvc {
namespace {

using mc::Pos;

constexpr bool roundingFree(Pos p) { return p == Pos::Full || p == Pos::Quad; }
// Rounding of one prediction: the entry's for a two-sample average, the
// word's (0 or not) for a four-point one.
constexpr int sideRounding(Pos p, int entryRounding, int quadRounding) {
  return p == Pos::Quad ? quadRounding : entryRounding;
}
inline int quadRounding(int32_t word) { return word != 0 ? 1 : 0; }

inline mc::simd::PlanarPairResidual residualOf(const auto* a) {
  return {a->pResidualU, a->pResidualV, a->residualStep};
}

template <Pos P, int R>
struct ChromaOne {
  static constexpr bool kRoundingFree = roundingFree(P);
  template <int RQ>
  static void go(int32_t rows, const MCChromaArgs* a) {
    mc::simd::predictAddResidual<16, 2, P, sideRounding(P, R, RQ)>(a->pRef, a->refStep, residualOf(a), a->pDst,
                                                                   a->dstStep, rows);
  }
  static void run(int32_t rows, const MCChromaArgs* a) {
    if constexpr (P == Pos::Quad) {
      if (quadRounding(a->rounding)) return go<1>(rows, a);
    }
    go<0>(rows, a);
  }
};

template <Pos PF, Pos PB, int R>
struct ChromaTwo {
  static constexpr bool kRoundingFree = roundingFree(PF) && roundingFree(PB);
  template <int RQ>
  static void go(int32_t rows, const MCChromaBidirArgs* a) {
    mc::simd::predictBidirAddResidual<16, 2, PF, sideRounding(PF, R, RQ), PB, sideRounding(PB, R, RQ)>(
        a->pRefF, a->stepF, a->pRefB, a->stepB, residualOf(a), a->pDst, a->dstStep, rows);
  }
  static void run(int32_t rows, const MCChromaBidirArgs* a) {
    if constexpr (PF == Pos::Quad || PB == Pos::Quad) {
      if (quadRounding(a->rounding)) return go<1>(rows, a);
    }
    go<0>(rows, a);
  }
};

inline int chromaResidual(const auto* a, int y, int x) {
  return mc::plain::residualAt((x & 1) ? a->pResidualV : a->pResidualU, a->residualStep, y, x >> 1);
}

template <Pos P, int R>
struct ChromaOneRef {
  static constexpr bool kRoundingFree = roundingFree(P);
  static void run(int32_t rows, const MCChromaArgs* a) {
    const int r = sideRounding(P, R, quadRounding(a->rounding));
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < 16; ++x)
        mc::rowAt(a->pDst, a->dstStep, y)[x] =
            mc::plain::clampByte(mc::plain::predict<P>(a->pRef, a->refStep, 2, y, x, r) + chromaResidual(a, y, x));
  }
};

template <Pos PF, Pos PB, int R>
struct ChromaTwoRef {
  static constexpr bool kRoundingFree = roundingFree(PF) && roundingFree(PB);
  static void run(int32_t rows, const MCChromaBidirArgs* a) {
    const int rq = quadRounding(a->rounding);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < 16; ++x) {
        const int pf = mc::plain::predict<PF>(a->pRefF, a->stepF, 2, y, x, sideRounding(PF, R, rq));
        const int pb = mc::plain::predict<PB>(a->pRefB, a->stepB, 2, y, x, sideRounding(PB, R, rq));
        mc::rowAt(a->pDst, a->dstStep, y)[x] = mc::plain::clampByte(((pf + pb + 1) >> 1) + chromaResidual(a, y, x));
      }
  }
};

}  // namespace

constexpr MCKernelTable<MCChromaArgs> ownzoriMC8xN_16s8u_P2C2R = mc::mcTable<ChromaOne, MCChromaArgs>();
constexpr MCBidirKernelTable<MCChromaBidirArgs> ownzoriMC8xNB_16s8u_P2C2R =
    mc::mcBidirTable<ChromaTwo, MCChromaBidirArgs>();

namespace ref {
constexpr MCKernelTable<MCChromaArgs> ownzoriMC8xN_16s8u_P2C2R = mc::mcTable<ChromaOneRef, MCChromaArgs>();
constexpr MCBidirKernelTable<MCChromaBidirArgs> ownzoriMC8xNB_16s8u_P2C2R =
    mc::mcBidirTable<ChromaTwoRef, MCChromaBidirArgs>();
}  // namespace ref

namespace {
inline ZorStatus chromaOneRef(int32_t rows, const MCChromaArgs& a) {
  ZORVC_TRY(checkNotNull(a.pRef, a.pResidualU, a.pResidualV, a.pDst));
  ownzoriMC8xN_16s8u_P2C2R[mcEntry(a.mcType, a.rounding)](rows, &a);
  return StatusOk;
}
inline ZorStatus chromaTwoRef(int32_t rows, const MCChromaBidirArgs& a) {
  ZORVC_TRY(checkNotNull(a.pRefF, a.pRefB, a.pResidualU, a.pResidualV, a.pDst));
  ownzoriMC8xNB_16s8u_P2C2R[mcBidirEntry(a.mcTypeF, a.mcTypeB, a.rounding)](rows, &a);
  return StatusOk;
}
}  // namespace

}  // namespace zorvc

using namespace zorvc;

ZorStatus zoriMC8x8_16s8u_P2C2R(const uint8_t* pRef, int32_t refStep, const int16_t* pResidualU,
                                const int16_t* pResidualV, int32_t residualStep, uint8_t* pDst, int32_t dstStep,
                                int32_t mcType, int32_t rounding) {
  return chromaOneRef(8, {pRef, refStep, pResidualU, pResidualV, residualStep, pDst, dstStep, mcType, rounding});
}
ZorStatus zoriMC8x4_16s8u_P2C2R(const uint8_t* pRef, int32_t refStep, const int16_t* pResidualU,
                                const int16_t* pResidualV, int32_t residualStep, uint8_t* pDst, int32_t dstStep,
                                int32_t mcType, int32_t rounding) {
  return chromaOneRef(4, {pRef, refStep, pResidualU, pResidualV, residualStep, pDst, dstStep, mcType, rounding});
}
ZorStatus zoriMC8x8B_16s8u_P2C2R(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB,
                                 int32_t stepB, int32_t mcTypeB, const int16_t* pResidualU, const int16_t* pResidualV,
                                 int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding) {
  return chromaTwoRef(
      8, {pRefF, stepF, mcTypeF, pRefB, stepB, mcTypeB, pResidualU, pResidualV, residualStep, pDst, dstStep, rounding});
}
ZorStatus zoriMC8x4B_16s8u_P2C2R(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB,
                                 int32_t stepB, int32_t mcTypeB, const int16_t* pResidualU, const int16_t* pResidualV,
                                 int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding) {
  return chromaTwoRef(
      4, {pRefF, stepF, mcTypeF, pRefB, stepB, mcTypeB, pResidualU, pResidualV, residualStep, pDst, dstStep, rounding});
}
