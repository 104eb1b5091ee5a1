// Records and routine tables of motion compensation with residual and of
// interpolate-and-average.
#pragma once
#include <cstdint>
#include <utility>

#include "mc/half_sample.h"

namespace zorvc {

struct MCBlockArgs {
  const uint8_t* pRef;
  int32_t refStep;
  const int16_t* pResidual;
  int32_t residualStep;
  uint8_t* pDst;
  int32_t dstStep;
  int32_t mcType;
  int32_t rounding;
};

struct MCBlockBidirArgs {
  const uint8_t* pRefF;
  int32_t stepF;
  int32_t mcTypeF;
  const uint8_t* pRefB;
  int32_t stepB;
  int32_t mcTypeB;
  const int16_t* pResidual;
  int32_t residualStep;
  uint8_t* pDst;
  int32_t dstStep;
  int32_t rounding;
};

struct MCChromaArgs {
  const uint8_t* pRef;
  int32_t refStep;
  const int16_t* pResidualU;
  const int16_t* pResidualV;
  int32_t residualStep;
  uint8_t* pDst;
  int32_t dstStep;
  int32_t mcType;
  int32_t rounding;
};

struct MCChromaBidirArgs {
  const uint8_t* pRefF;
  int32_t stepF;
  int32_t mcTypeF;
  const uint8_t* pRefB;
  int32_t stepB;
  int32_t mcTypeB;
  const int16_t* pResidualU;
  const int16_t* pResidualV;
  int32_t residualStep;
  uint8_t* pDst;
  int32_t dstStep;
  int32_t rounding;
};

// Position selector of a motion-compensation position word: 0 full,
// 1 vertical, 2 horizontal, 3 four-point.
constexpr int mcSelector(int32_t mcType) { return (mcType >> 2) & 3; }
constexpr int mcEntry(int32_t mcType, int32_t rounding) { return 2 * mcSelector(mcType) + (rounding & 1); }
constexpr int mcBidirEntry(int32_t mcTypeF, int32_t mcTypeB, int32_t rounding) {
  return 8 * mcSelector(mcTypeB) + 2 * mcSelector(mcTypeF) + (rounding & 1);
}

// Routines take the row count (a positive even number) and the call's record.
template <class Rec>
struct MCKernelTable {
  void (*entry[8])(int32_t rows, const Rec* pArgs);
  constexpr auto operator[](int e) const { return entry[e]; }
};
template <class Rec>
struct MCBidirKernelTable {
  void (*entry[32])(int32_t rows, const Rec* pArgs);
  constexpr auto operator[](int e) const { return entry[e]; }
};

using MCSmallKernel = void (*)(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep,
                               uint8_t* pDst, int32_t dstStep, int32_t rounding);
using MCSmallBidirKernel = void (*)(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB,
                                    int32_t stepB, int32_t mcTypeB, const int16_t* pResidual, int32_t residualStep,
                                    uint8_t* pDst, int32_t dstStep, int32_t rounding);

// Entries 0-15 one reference, indexed by mcType & 12 (each routine fills four
// entries); entries 16-31 two references, 16 + selF + 4 * selB.
struct MCSmallKernelTable {
  MCSmallKernel one[16];
  MCSmallBidirKernel two[16];
};

#define ZORVC_MC_TABLES()                                                       \
  extern const MCKernelTable<MCBlockArgs> ownzoriMC16xN_8u_C1;                  \
  extern const MCKernelTable<MCBlockArgs> ownzoriMC16xNUV_8u_C1;                \
  extern const MCKernelTable<MCBlockArgs> ownzoriMC8xN_8u_C1;                   \
  extern const MCBidirKernelTable<MCBlockBidirArgs> ownzoriMC16xNB_8u_C1;       \
  extern const MCBidirKernelTable<MCBlockBidirArgs> ownzoriMC16xNBUV_8u_C1;     \
  extern const MCBidirKernelTable<MCBlockBidirArgs> ownzoriMC8xNB_8u_C1;        \
  extern const MCKernelTable<MCChromaArgs> ownzoriMC8xN_16s8u_P2C2R;            \
  extern const MCBidirKernelTable<MCChromaBidirArgs> ownzoriMC8xNB_16s8u_P2C2R; \
  extern const HalfSampleKernelTable ownzoriInterpolateAverage16x16_8u_C1IR;    \
  extern const HalfSampleKernelTable ownzoriInterpolateAverage16x8_8u_C1IR;     \
  extern const HalfSampleKernelTable ownzoriInterpolateAverage8x8_8u_C1IR;      \
  extern const HalfSampleKernelTable ownzoriInterpolateAverage8x4_8u_C1IR;

ZORVC_MC_TABLES()
namespace ref {
ZORVC_MC_TABLES()
}  // namespace ref
#undef ZORVC_MC_TABLES

namespace mc {
// K<P, R> has run(rows, record) and kRoundingFree (one routine for both
// entries of its pair); entry 2 * sel + r.
template <template <Pos, int> class K, class Rec, size_t... E>
constexpr MCKernelTable<Rec> mcTableOf(std::index_sequence<E...>) {
  return {{(K<posOfSelector(int(E) >> 1), 0>::kRoundingFree ? &K<posOfSelector(int(E) >> 1), 0>::run
                                                            : &K<posOfSelector(int(E) >> 1), int(E) & 1>::run)...}};
}
template <template <Pos, int> class K, class Rec>
constexpr MCKernelTable<Rec> mcTable() {
  return mcTableOf<K, Rec>(std::make_index_sequence<8>());
}

// K<PF, PB, R>; entry 8 * selB + 2 * selF + r.
template <template <Pos, Pos, int> class K, class Rec, size_t... E>
constexpr MCBidirKernelTable<Rec> mcBidirTableOf(std::index_sequence<E...>) {
  return {{(K<posOfSelector((int(E) >> 1) & 3), posOfSelector(int(E) >> 3), 0>::kRoundingFree
                ? &K<posOfSelector((int(E) >> 1) & 3), posOfSelector(int(E) >> 3), 0>::run
                : &K<posOfSelector((int(E) >> 1) & 3), posOfSelector(int(E) >> 3), int(E) & 1>::run)...}};
}
template <template <Pos, Pos, int> class K, class Rec>
constexpr MCBidirKernelTable<Rec> mcBidirTable() {
  return mcBidirTableOf<K, Rec>(std::make_index_sequence<32>());
}

}  // namespace mc

// Small blocks are scalar; they have no separate reference form.
extern const MCSmallKernelTable ownzoriMCSmallBlock4x8_8u_C1;
extern const MCSmallKernelTable ownzoriMCSmallBlock4x4_8u_C1;
extern const MCSmallKernelTable ownzoriMCSmallBlock4x2_8u_C1;
extern const MCSmallKernelTable ownzoriMCSmallBlock2x4_8u_C1;
extern const MCSmallKernelTable ownzoriMCSmallBlock2x2_8u_C1;

}  // namespace zorvc
