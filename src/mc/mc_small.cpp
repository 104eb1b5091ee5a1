// Motion compensation of 4- and 2-wide blocks. The rounding word is used
// whole (not masked) and the averages divide with truncation toward zero, so
// these routines are scalar and take it as an argument.
#include <cstdint>

#include "core/arith.h"
#include "core/checks.h"
#include "mc/mc_kernels.h"
#include "mc/rows.h"
#include "zorvc/mc.h"

namespace zorvc {
namespace {

using mc::Pos;

// The numerator wraps instead of overflowing for rounding words of 2^30 and
// more, whose bytes are left open.
template <Pos P>
inline int32_t predictSmall(const uint8_t* s, int32_t step, int y, int x, int32_t rounding) {
  const uint8_t* r0 = mc::rowAt(s, step, y);
  if constexpr (P == Pos::Full) {
    (void)rounding;
    return r0[x];
  } else if constexpr (P == Pos::Horz) {
    return subw32(r0[x] + r0[x + 1] + 1, rounding) / 2;
  } else {
    const uint8_t* r1 = mc::rowAt(s, step, y + 1);
    if constexpr (P == Pos::Vert)
      return subw32(r0[x] + r1[x] + 1, rounding) / 2;
    else
      return subw32(r0[x] + r0[x + 1] + r1[x] + r1[x + 1] + 2, rounding) / 4;
  }
}

inline uint8_t clampByte64(int64_t v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

template <int W, int Hgt, Pos P>
void smallOne(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep, uint8_t* pDst,
              int32_t dstStep, int32_t rounding) {
  for (int y = 0; y < Hgt; ++y)
    for (int x = 0; x < W; ++x)
      mc::rowAt(pDst, dstStep, y)[x] = clampByte64(int64_t(predictSmall<P>(pRef, refStep, y, x, rounding)) +
                                                   mc::plain::residualAt(pResidual, residualStep, y, x));
}

template <int W, int Hgt, Pos PF, Pos PB>
void smallTwo(const uint8_t* pRefF, int32_t stepF, int32_t, const uint8_t* pRefB, int32_t stepB, int32_t,
              const int16_t* pResidual, int32_t residualStep, uint8_t* pDst, int32_t dstStep, int32_t rounding) {
  for (int y = 0; y < Hgt; ++y)
    for (int x = 0; x < W; ++x) {
      const int64_t sum = int64_t(predictSmall<PF>(pRefF, stepF, y, x, rounding)) +
                          predictSmall<PB>(pRefB, stepB, y, x, rounding) +
                          2 * int64_t(mc::plain::residualAt(pResidual, residualStep, y, x)) + 1;
      mc::rowAt(pDst, dstStep, y)[x] = clampByte64(sum >> 1);
    }
}

template <int W, int Hgt, size_t... E>
constexpr MCSmallKernelTable smallTableOf(std::index_sequence<E...>) {
  // One-reference routine of position word e (e & 12 = 4 * sel); two
  // references at 16 + selF + 4 * selB.
  return {{&smallOne<W, Hgt, mc::posOfSelector(int(E) >> 2)>...},
          {&smallTwo<W, Hgt, mc::posOfSelector(int(E) & 3), mc::posOfSelector(int(E) >> 2)>...}};
}
template <int W, int Hgt>
constexpr MCSmallKernelTable smallTable() {
  return smallTableOf<W, Hgt>(std::make_index_sequence<16>());
}

}  // namespace

constexpr MCSmallKernelTable ownzoriMCSmallBlock4x8_8u_C1 = smallTable<4, 8>();
constexpr MCSmallKernelTable ownzoriMCSmallBlock4x4_8u_C1 = smallTable<4, 4>();
constexpr MCSmallKernelTable ownzoriMCSmallBlock4x2_8u_C1 = smallTable<4, 2>();
constexpr MCSmallKernelTable ownzoriMCSmallBlock2x4_8u_C1 = smallTable<2, 4>();
constexpr MCSmallKernelTable ownzoriMCSmallBlock2x2_8u_C1 = smallTable<2, 2>();

}  // namespace zorvc

using namespace zorvc;

#define MC_SMALL(size)                                                                                                 \
  ZorStatus zoriMC##size##_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep, \
                                 uint8_t* pDst, int32_t dstStep, int32_t mcType, int32_t rounding) {                   \
    ZORVC_TRY(checkNotNull(pRef, pResidual, pDst));                                                                    \
    ownzoriMCSmallBlock##size##_8u_C1.one[mcType & 12](pRef, refStep, pResidual, residualStep, pDst, dstStep,          \
                                                       rounding);                                                      \
    return StatusOk;                                                                                                   \
  }                                                                                                                    \
  ZorStatus zoriMC##size##B_8u_C1(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB,          \
                                  int32_t stepB, int32_t mcTypeB, const int16_t* pResidual, int32_t residualStep,      \
                                  uint8_t* pDst, int32_t dstStep, int32_t rounding) {                                  \
    ZORVC_TRY(checkNotNull(pRefF, pRefB, pResidual, pDst));                                                            \
    ownzoriMCSmallBlock##size##_8u_C1.two[((mcTypeF & 12) >> 2) + (mcTypeB & 12)](                                     \
        pRefF, stepF, mcTypeF, pRefB, stepB, mcTypeB, pResidual, residualStep, pDst, dstStep, rounding);               \
    return StatusOk;                                                                                                   \
  }

MC_SMALL(4x8)
MC_SMALL(4x4)
MC_SMALL(4x2)
MC_SMALL(2x4)
MC_SMALL(2x2)
