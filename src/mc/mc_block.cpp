// Motion compensation with residual of 16- and 8-wide blocks, one and two
// references, plain and interleaved-chroma rows.
#include "core/checks.h"
#include "core/placement.h"
#include "mc/mc_kernels.h"
#include "mc/rows.h"
#include "zorvc/mc.h"

namespace zorvc {
namespace {

using mc::Pos;

// H is the distance of the horizontal neighbour: 1, or 2 in U,V rows.
template <int W, int H, Pos P, int R>
struct McOne {
  // At the full-sample position nothing is interpolated, so R cannot change the result.
  static constexpr bool kRoundingFree = P == Pos::Full;
  // The row count is a run-time argument, so one member serves every height of its width; the
  // 8-wide table is used for 16, 8 and 4 rows.
  ZORVC_LINE_ALIGNED static void run(int32_t rows, const MCBlockArgs* a) {
    mc::simd::predictAddResidual<W, H, P, R>(
        a->pRef, a->refStep, mc::simd::PlainResidual{a->pResidual, a->residualStep}, a->pDst, a->dstStep, rows);
  }
};

// Each reference has its own position, but both interpolations share the single rounding R.
template <int W, int H, Pos PF, Pos PB, int R>
struct McTwo {
  // Both positions must be full-sample; one interpolated reference is enough to make R matter. The
  // average of the two predictions does not depend on R.
  static constexpr bool kRoundingFree = PF == Pos::Full && PB == Pos::Full;
  ZORVC_LINE_ALIGNED static void run(int32_t rows, const MCBlockBidirArgs* a) {
    mc::simd::predictBidirAddResidual<W, H, PF, R, PB, R>(a->pRefF, a->stepF, a->pRefB, a->stepB,
                                                          mc::simd::PlainResidual{a->pResidual, a->residualStep},
                                                          a->pDst, a->dstStep, rows);
  }
};

// Plain counterpart of McOne: the prediction is formed as a whole number first, then the residual
// is added and the sum is clamped to a byte. A prediction of 250 with residual 10 gives 255 rather
// than wrapping to 4.
template <int W, int H, Pos P, int R>
struct McOneRef {
  static constexpr bool kRoundingFree = P == Pos::Full;
  static void run(int32_t rows, const MCBlockArgs* a) {
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < W; ++x)
        mc::rowAt(a->pDst, a->dstStep, y)[x] =
            mc::plain::clampByte(mc::plain::predict<P>(a->pRef, a->refStep, H, y, x, R) +
                                 mc::plain::residualAt(a->pResidual, a->residualStep, y, x));
  }
};

template <int W, int H, Pos PF, Pos PB, int R>
struct McTwoRef {
  static constexpr bool kRoundingFree = PF == Pos::Full && PB == Pos::Full;
  static void run(int32_t rows, const MCBlockBidirArgs* a) {
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < W; ++x) {
        const int pf = mc::plain::predict<PF>(a->pRefF, a->stepF, H, y, x, R);
        const int pb = mc::plain::predict<PB>(a->pRefB, a->stepB, H, y, x, R);
        // The predictions are averaged half up before the residual is added, and clamping comes
        // last. With pf 100, pb 103 and residual -110, the average is 102 and the sum -8, which is
        // stored as 0. Clamping earlier or adding the residual before the average would give other
        // results.
        mc::rowAt(a->pDst, a->dstStep, y)[x] =
            mc::plain::clampByte(((pf + pb + 1) >> 1) + mc::plain::residualAt(a->pResidual, a->residualStep, y, x));
      }
  }
};

// The aliases fix the width and neighbour distance and leave only position and rounding open, the
// form in which mcTable and mcBidirTable take their members.
template <Pos P, int R>
using One16 = McOne<16, 1, P, R>;
// Sixteen bytes here are eight U,V pairs. The horizontal neighbour is two bytes away, so U is
// interpolated with U and V with V.
template <Pos P, int R>
using One16UV = McOne<16, 2, P, R>;
template <Pos P, int R>
using One8 = McOne<8, 1, P, R>;
template <Pos PF, Pos PB, int R>
using Two16 = McTwo<16, 1, PF, PB, R>;
template <Pos PF, Pos PB, int R>
using Two16UV = McTwo<16, 2, PF, PB, R>;
template <Pos PF, Pos PB, int R>
using Two8 = McTwo<8, 1, PF, PB, R>;
template <Pos P, int R>
using One16Ref = McOneRef<16, 1, P, R>;
template <Pos P, int R>
using One16UVRef = McOneRef<16, 2, P, R>;
template <Pos P, int R>
using One8Ref = McOneRef<8, 1, P, R>;
template <Pos PF, Pos PB, int R>
using Two16Ref = McTwoRef<16, 1, PF, PB, R>;
template <Pos PF, Pos PB, int R>
using Two16UVRef = McTwoRef<16, 2, PF, PB, R>;
template <Pos PF, Pos PB, int R>
using Two8Ref = McTwoRef<8, 1, PF, PB, R>;

}  // namespace

// The tables name width and row layout but no height; the exported functions supply the number of
// rows with each call.
constexpr MCKernelTable<MCBlockArgs> ownzoriMC16xN_8u_C1 = mc::mcTable<One16, MCBlockArgs>();
constexpr MCKernelTable<MCBlockArgs> ownzoriMC16xNUV_8u_C1 = mc::mcTable<One16UV, MCBlockArgs>();
constexpr MCKernelTable<MCBlockArgs> ownzoriMC8xN_8u_C1 = mc::mcTable<One8, MCBlockArgs>();
constexpr MCBidirKernelTable<MCBlockBidirArgs> ownzoriMC16xNB_8u_C1 = mc::mcBidirTable<Two16, MCBlockBidirArgs>();
constexpr MCBidirKernelTable<MCBlockBidirArgs> ownzoriMC16xNBUV_8u_C1 = mc::mcBidirTable<Two16UV, MCBlockBidirArgs>();
constexpr MCBidirKernelTable<MCBlockBidirArgs> ownzoriMC8xNB_8u_C1 = mc::mcBidirTable<Two8, MCBlockBidirArgs>();

namespace ref {
// The ref tables carry the same names and types as the vector ones, so either set can be driven
// with the same argument record and entry.
constexpr MCKernelTable<MCBlockArgs> ownzoriMC16xN_8u_C1 = mc::mcTable<One16Ref, MCBlockArgs>();
constexpr MCKernelTable<MCBlockArgs> ownzoriMC16xNUV_8u_C1 = mc::mcTable<One16UVRef, MCBlockArgs>();
constexpr MCKernelTable<MCBlockArgs> ownzoriMC8xN_8u_C1 = mc::mcTable<One8Ref, MCBlockArgs>();
constexpr MCBidirKernelTable<MCBlockBidirArgs> ownzoriMC16xNB_8u_C1 = mc::mcBidirTable<Two16Ref, MCBlockBidirArgs>();
constexpr MCBidirKernelTable<MCBlockBidirArgs> ownzoriMC16xNBUV_8u_C1 =
    mc::mcBidirTable<Two16UVRef, MCBlockBidirArgs>();
constexpr MCBidirKernelTable<MCBlockBidirArgs> ownzoriMC8xNB_8u_C1 = mc::mcBidirTable<Two8Ref, MCBlockBidirArgs>();
}  // namespace ref

namespace {

// The 16x16 one-reference routines with plain arguments, for the export's
// tail jump: no record stored and read back, no frame.
using Mc16x16Kernel = ZorStatus (*)(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                    int32_t residualStep, uint8_t* pDst, int32_t dstStep);
template <Pos P, int R>
ZORVC_LINE_ALIGNED ZorStatus mc16x16(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual,
                                     int32_t residualStep, uint8_t* pDst, int32_t dstStep) {
  // The predictor carries rows down for the vertical positions, so the loop must ask for rows in
  // rising order from 0, once each.
  mc::simd::Predictor<16, 1, P, R> pr(pRef, refStep);
  const mc::simd::PlainResidual res{pResidual, residualStep};
  // Fully unrolled: the rows carried down then need no register copies and
  // the loop no counter (a quarter fewer instructions than the loop).
#pragma GCC unroll 16
  for (int y = 0; y < 16; ++y) {
    // Sixteen 16-bit residuals fill two registers, so each row's residual comes as a pair.
    __m128i r0, r1;
    res.get<16>(y, r0, r1);
    mc::simd::storeWithResidual<16>(mc::rowAt(pDst, dstStep, y), pr.row(y), r0, r1);
  }
  // Returning the status from the kernel itself lets the export end in a jump to it, with nothing
  // left to do afterwards.
  return StatusOk;
}
// Entry mcEntry(mcType, rounding).
constexpr Mc16x16Kernel kMc16x16[8] = {mc16x16<Pos::Full, 0>, mc16x16<Pos::Full, 0>, mc16x16<Pos::Vert, 0>,
                                       mc16x16<Pos::Vert, 1>, mc16x16<Pos::Horz, 0>, mc16x16<Pos::Horz, 1>,
                                       mc16x16<Pos::Quad, 0>, mc16x16<Pos::Quad, 1>};
// Pins the order that kMc16x16 relies on: mcType 4 is vertical, 8 horizontal and 12 both. Vertical
// comes before horizontal here, the reverse of the half-sample tables, so members cannot be moved
// between the two kinds by index.
static_assert(mcEntry(4, 1) == 3 && mcEntry(8, 0) == 4 && mcEntry(12, 1) == 7);

// Shared body of the one-reference exports other than 16x16. The record is passed by address and
// lives only for the call, so a kernel must not keep the pointer. The residual is required even
// when the caller has nothing to add.
inline ZorStatus mcOneRef(const MCKernelTable<MCBlockArgs>& table, int32_t rows, const MCBlockArgs& a) {
  ZORVC_TRY(checkNotNull(a.pRef, a.pResidual, a.pDst));
  table[mcEntry(a.mcType, a.rounding)](rows, &a);
  return StatusOk;
}
inline ZorStatus mcTwoRef(const MCBidirKernelTable<MCBlockBidirArgs>& table, int32_t rows, const MCBlockBidirArgs& a) {
  ZORVC_TRY(checkNotNull(a.pRefF, a.pRefB, a.pResidual, a.pDst));
  // The entry combines both positions with the one rounding value, so the two references cannot be
  // rounded differently.
  table[mcBidirEntry(a.mcTypeF, a.mcTypeB, a.rounding)](rows, &a);
  return StatusOk;
}
}  // namespace

}  // namespace zorvc

using namespace zorvc;

// The record is filled by position, so the order of the values must match the field order of
// MCBlockArgs. Neighbouring fields share types, and a swap of two steps would still compile.
#define MC_ONE_REF(name, table, rows)                                                                                 \
  ZorStatus name(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep, uint8_t* pDst, \
                 int32_t dstStep, int32_t mcType, int32_t rounding) {                                                 \
    return mcOneRef(table, rows,                                                                                      \
                    MCBlockArgs{pRef, refStep, pResidual, residualStep, pDst, dstStep, mcType, rounding});            \
  }
// The values follow the parameter order, with each reference's pointer, step and type together,
// and must match MCBlockBidirArgs in the same way.
#define MC_TWO_REF(name, table, rows)                                                                             \
  ZorStatus name(const uint8_t* pRefF, int32_t stepF, int32_t mcTypeF, const uint8_t* pRefB, int32_t stepB,       \
                 int32_t mcTypeB, const int16_t* pResidual, int32_t residualStep, uint8_t* pDst, int32_t dstStep, \
                 int32_t rounding) {                                                                              \
    return mcTwoRef(table, rows,                                                                                  \
                    MCBlockBidirArgs{pRefF, stepF, mcTypeF, pRefB, stepB, mcTypeB, pResidual, residualStep, pDst, \
                                     dstStep, rounding});                                                         \
  }

// Does not go through mcOneRef: the arguments are passed on directly and the height is fixed at 16
// in the kernel. The two-reference 16x16 form has no such path and uses its table with 16 rows.
ZorStatus zoriMC16x16_8u_C1(const uint8_t* pRef, int32_t refStep, const int16_t* pResidual, int32_t residualStep,
                            uint8_t* pDst, int32_t dstStep, int32_t mcType, int32_t rounding) {
  ZORVC_TRY(checkNotNull(pRef, pResidual, pDst));
  // The pointers must be checked before this, since the kernels do not test them.
  return kMc16x16[mcEntry(mcType, rounding)](pRef, refStep, pResidual, residualStep, pDst, dstStep);
}

// The 16x4 forms are interleaved rows, like 16x8UV.
MC_ONE_REF(zoriMC16x8_8u_C1, ownzoriMC16xN_8u_C1, 8)
MC_ONE_REF(zoriMC16x8UV_8u_C1, ownzoriMC16xNUV_8u_C1, 8)
MC_ONE_REF(zoriMC16x4_8u_C1, ownzoriMC16xNUV_8u_C1, 4)
MC_ONE_REF(zoriMC8x16_8u_C1, ownzoriMC8xN_8u_C1, 16)
MC_ONE_REF(zoriMC8x8_8u_C1, ownzoriMC8xN_8u_C1, 8)
MC_ONE_REF(zoriMC8x4_8u_C1, ownzoriMC8xN_8u_C1, 4)

MC_TWO_REF(zoriMC16x16B_8u_C1, ownzoriMC16xNB_8u_C1, 16)
MC_TWO_REF(zoriMC16x8B_8u_C1, ownzoriMC16xNB_8u_C1, 8)
MC_TWO_REF(zoriMC16x8BUV_8u_C1, ownzoriMC16xNBUV_8u_C1, 8)
MC_TWO_REF(zoriMC16x4B_8u_C1, ownzoriMC16xNBUV_8u_C1, 4)
MC_TWO_REF(zoriMC8x16B_8u_C1, ownzoriMC8xNB_8u_C1, 16)
MC_TWO_REF(zoriMC8x8B_8u_C1, ownzoriMC8xNB_8u_C1, 8)
MC_TWO_REF(zoriMC8x4B_8u_C1, ownzoriMC8xNB_8u_C1, 4)
