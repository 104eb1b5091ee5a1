// Overlapped block motion compensation: fetch three predictions into a local
// buffer, then blend them.
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "core/checks.h"
#include "legacy/mpeg4/obmc_kernels.h"
#include "zorvc/legacy_mpeg4mc.h"

using namespace zorvc;

namespace {

// Compares by value, so two pointers to equal vectors count as the same.
inline bool same(const MotionVector16s* a, const MotionVector16s* b) { return a->x == b->x && a->y == b->y; }

// Copies rows r0..r1-1, columns c0..c1-1 of one W x W block to another.
template <int W>
void copyPart(const uint8_t* from, uint8_t* to, int r0, int r1, int c0, int c1) {
  for (int i = r0; i < r1; ++i) std::memcpy(to + i * W + c0, from + i * W + c0, size_t(c1 - c0));
}

// Half-sample fetch of the sub-block at (r0, c0) into a W-step buffer.
template <int W>
void fetchHalf(const HalfSampleKernelTable& t, const uint8_t* pSrc, int32_t srcStep, const MotionVector16s* v,
               int r0, int c0, int rounding, uint8_t* buf) {
  // The shift floors and the low bit is the half: y = -3 gives row -2 plus a half, that is -1.5.
  // The row is widened first so that the product with srcStep is formed at pointer width.
  const uint8_t* s = pSrc + ptrdiff_t(r0 + (v->y >> 1)) * srcStep + c0 + (v->x >> 1);
  // Kernel index: bit 0 rounding, bit 1 horizontal half, bit 2 vertical half. Vector (3, -1) with
  // rounding 1 picks kernel 7.
  t[rounding + 2 * (v->x & 1) + 4 * (v->y & 1)](s, srcStep, buf + r0 * W + c0, W);
}

// Borrowed pointers, used for the length of one call. The entry points fill them by position, so
// reordering the members would silently swap neighbours.
struct Vectors {
  const MotionVector16s *cur, *left, *right, *above, *below;
};

// Half-sample form: W x W current prediction, left/right halves fetched as
// 8-wide (W 16: two per half) or 4x8 blocks, upper/lower halves as W x W/2.
template <int W>
void obmcHalf(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, const Vectors& v, int r) {
  constexpr int H = W / 2;
  constexpr const HalfSampleKernelTable& whole = W == 16 ? ownzoriCopyHalfSample16x16_8u_C1R
                                                         : ownzoriCopyHalfSample8x8_8u_C1R;
  constexpr const HalfSampleKernelTable& column = W == 16 ? ownzoriCopyHalfSample8x8_8u_C1R
                                                          : ownzoriCopyHalfSample4x8_8u_C1R;
  constexpr const HalfSampleKernelTable& band = W == 16 ? ownzoriCopyHalfSample16x8_8u_C1R
                                                        : ownzoriCopyHalfSample8x4_8u_C1R;
  // Three W x W predictions back to back: current, left/right, above/below. The blend finds the
  // second and third at offsets W * W and 2 * W * W, so they must stay adjacent and in this order.
  alignas(16) uint8_t pred[3 * W * W];
  uint8_t *p0 = pred, *p1 = pred + W * W, *p2 = pred + 2 * W * W;
  fetchHalf<W>(whole, pSrc, srcStep, v.cur, 0, 0, r, p0);
  for (int c0 : {0, H}) {
    const MotionVector16s* side = c0 ? v.right : v.left;
    // A half-sample value depends only on the reference samples beside it, so the half already
    // present in p0 equals a separate fetch with the same vector, and a copy saves the
    // interpolation.
    if (same(side, v.cur)) {
      copyPart<W>(p0, p1, 0, W, c0, c0 + H);
    } else {
      // The column kernels are 8 rows high: W 16 needs r0 = 0 and 8, W 8 only r0 = 0.
      for (int r0 = 0; r0 < W; r0 += 8) fetchHalf<W>(column, pSrc, srcStep, side, r0, c0, r, p1);
    }
  }
  // The bands span the full width, so one fetch per half is enough for either W.
  for (int r0 : {0, H}) {
    const MotionVector16s* side = r0 ? v.below : v.above;
    if (same(side, v.cur))
      copyPart<W>(p0, p2, r0, r0 + H, 0, W);
    else
      fetchHalf<W>(band, pSrc, srcStep, side, r0, 0, r, p2);
  }
  // pDst is first written here, after every fetch has gone into pred.
  if constexpr (W == 16)
    ownzoriBlendOBMC16x16_MPEG4_8u(pred, pDst, dstStep);
  else
    ownzoriBlendOBMC8x8_MPEG4_8u(pred, pDst, dstStep);
}

void predictQuarter(const uint8_t* pSrc, int32_t srcStep, const MotionVector16s* v, int r, uint8_t* out) {
  // Vectors count quarter samples: x = -5 gives column -2 and fraction 3, that is -1.25. The
  // fractions are packed as the copy expects them, horizontal in bits 0-1 and vertical in bits
  // 2-3.
  zoriCopy8x8QP_MPEG4_8u_C1R(pSrc + ptrdiff_t(v->y >> 2) * srcStep + (v->x >> 2), srcStep, out, 8,
                             (v->x & 3) + 4 * (v->y & 3), r);
}

void obmc8x8Quarter(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, const Vectors& v,
                    int r) {
  alignas(16) uint8_t pred[3 * 64];
  alignas(16) uint8_t scratch[64];
  uint8_t* p0 = pred;
  predictQuarter(pSrc, srcStep, v.cur, r, p0);
  // Each neighbour's whole block is predicted: the edge mirroring makes a
  // half-block prediction differ.
  struct Part {
    const MotionVector16s* mv;
    uint8_t* to;
    int r0, r1, c0, c1;
  };
  // Left and right fill complementary column halves of the second block, above and below
  // complementary row halves of the third, so together the four parts write each byte of both
  // blocks once.
  const Part parts[] = {{v.left, pred + 64, 0, 8, 0, 4},
                        {v.above, pred + 128, 0, 4, 0, 8},
                        {v.right, pred + 64, 0, 8, 4, 8},
                        {v.below, pred + 128, 4, 8, 0, 8}};
  for (const Part& p : parts) {
    const uint8_t* from = p0;
    if (!same(p.mv, v.cur)) {
      // One scratch block serves all neighbours because the wanted half is copied out before the
      // next prediction overwrites it.
      predictQuarter(pSrc, srcStep, p.mv, r, scratch);
      from = scratch;
    }
    copyPart<8>(from, p.to, p.r0, p.r1, p.c0, p.c1);
  }
  ownzoriBlendOBMC8x8_MPEG4_8u(pred, pDst, dstStep);
}

using ObmcFn = void (*)(const uint8_t*, int32_t, uint8_t*, int32_t, const Vectors&, int);

// Common path of the three exported forms. Vectors are passed on unclipped, so the reference must
// be readable wherever they lead, including the extra row and column that interpolation uses.
ZorStatus runObmc(ObmcFn fn, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                  const Vectors& v, int32_t rounding) {
  ZORVC_TRY(checkNotNull(pSrc));
  ZORVC_TRY(checkNotNull(pDst));
  ZORVC_TRY(checkNotNull(v.cur, v.left, v.right, v.above, v.below));
  // Masked, so that a rounding outside 0/1 never leaves the kernel tables.
  fn(pSrc, srcStep, pDst, dstStep, v, rounding & 1);
  return StatusOk;
}

}  // namespace

// pSrc is the block's own position in the reference, before any vector is added. The vectors count
// half samples.
ZORVC_API ZorStatus zoriOBMC16x16HP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                 int32_t dstStep, const MotionVector16s* pMVCur,
                                                 const MotionVector16s* pMVLeft, const MotionVector16s* pMVRight,
                                                 const MotionVector16s* pMVAbove, const MotionVector16s* pMVBelow,
                                                 int32_t rounding) {
  return runObmc(obmcHalf<16>, pSrc, srcStep, pDst, dstStep, {pMVCur, pMVLeft, pMVRight, pMVAbove, pMVBelow},
                 rounding);
}
// Same scheme at half the size: the sides are fetched as 4x8 blocks and the bands as 8x4.
ZORVC_API ZorStatus zoriOBMC8x8HP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                               int32_t dstStep, const MotionVector16s* pMVCur,
                                               const MotionVector16s* pMVLeft, const MotionVector16s* pMVRight,
                                               const MotionVector16s* pMVAbove, const MotionVector16s* pMVBelow,
                                               int32_t rounding) {
  return runObmc(obmcHalf<8>, pSrc, srcStep, pDst, dstStep, {pMVCur, pMVLeft, pMVRight, pMVAbove, pMVBelow}, rounding);
}
// Vectors count quarter samples here. Each neighbour whose vector differs from the current one
// costs a full 8x8 prediction, so a call makes between one and five.
ZORVC_API ZorStatus zoriOBMC8x8QP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                               int32_t dstStep, const MotionVector16s* pMVCur,
                                               const MotionVector16s* pMVLeft, const MotionVector16s* pMVRight,
                                               const MotionVector16s* pMVAbove, const MotionVector16s* pMVBelow,
                                               int32_t rounding) {
  return runObmc(obmc8x8Quarter, pSrc, srcStep, pDst, dstStep, {pMVCur, pMVLeft, pMVRight, pMVAbove, pMVBelow},
                 rounding);
}
