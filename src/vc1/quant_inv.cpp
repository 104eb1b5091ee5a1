// Inverse quantisation with the non-zero region of the result.
#include "vc1/quant_inv.h"

#include "core/arith.h"
#include "core/checks.h"
#include "zorvc/vc1.h"

namespace zorvc {

namespace {

// 1 + index of the highest set bit, 0 for none.
inline int32_t extent(uint32_t mask) { return mask ? 32 - __builtin_clz(mask) : 0; }

}  // namespace

namespace vc1 {

// Scales each coefficient by doubleQuant and reports how far the non-zero results reach from the
// top left corner. The region is an extent, not a count: a single non-zero result at row 2, column
// 5 gives width 6 and height 3. The source may be the destination, because each row is loaded
// before it is stored.
template <int W, int H, bool Intra, bool Nonuniform>
void QuantInv<W, H, Intra, Nonuniform>::run(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                                            int32_t doubleQuant, NonzeroRegionSize* pRegion) {
  const __m128i d = _mm_set1_epi16(wrap16(doubleQuant));
  const __m128i half = _mm_srai_epi16(d, 1);
  const __m128i zero = _mm_setzero_si128();
  // Read before the loop, since an in-place call overwrites this value when row 0 is stored.
  const int16_t dc = load16(pSrc, srcStep, 0, 0);
  // Bit x of columns and bit y of rows mark a non-zero result. Intra presets row 0, so its height
  // is at least 1 even when the width is 0.
  uint32_t columns = 0, rows = Intra ? 1u : 0u;
  for (int y = 0; y < H; ++y) {
    const __m128i c = loadRow<W>(bytesAt(pSrc, srcStep, y));
    // Only the low 16 bits of the product are kept, so large products wrap instead of saturating.
    __m128i r = _mm_mullo_epi16(c, d);
    // The half step takes the sign of the coefficient and is 0 for a zero coefficient, so zeros
    // stay zero under this rule too.
    if constexpr (Nonuniform) r = _mm_add_epi16(r, _mm_sign_epi16(half, c));
    // The test looks at the scaled result, not the input: 16384 times 4 wraps to 0 and counts as
    // empty.
    const __m128i nonzero = _mm_andnot_si128(_mm_cmpeq_epi16(r, zero), _mm_set1_epi16(-1));
    // Packing turns each 16-bit lane into one byte, so movemask yields one bit per column, and the
    // final mask drops lanes beyond W. Results in columns 0 and 5 give 0x21, whose extent is 6.
    const uint32_t mask = uint32_t(_mm_movemask_epi8(_mm_packs_epi16(nonzero, zero))) & ((1u << W) - 1);
    columns |= mask;
    if (mask) rows |= 1u << y;
    storeRow<W>(bytesAt(pDst, dstStep, y), r);
    // The intra first value is passed on unscaled, so it must be written after the row store that
    // put its scaled product there.
    if (Intra && y == 0) store16(pDst, dstStep, 0, 0, dc);
  }
  pRegion->width = extent(columns);
  pRegion->height = extent(rows);
}

namespace ref {

// Scalar form of the same rule, which tracks the region as running maxima instead of bit masks.
template <int W, int H, bool Intra, bool Nonuniform>
void QuantInv<W, H, Intra, Nonuniform>::run(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                                            int32_t doubleQuant, NonzeroRegionSize* pRegion) {
  // The factor is narrowed first so that it matches the 16-bit lanes of the vector kernel.
  const int16_t d = wrap16(doubleQuant);
  const int16_t dc = load16(pSrc, srcStep, 0, 0);
  int32_t width = 0, height = Intra ? 1 : 0;
  for (int y = 0; y < H; ++y) {
    int16_t row[W];
    for (int x = 0; x < W; ++x) {
      const int32_t c = load16(pSrc, srcStep, y, x);
      const int32_t sign = (c > 0) - (c < 0);
      // With c = -3 and d = 10 the uniform rule gives -30, and the non-uniform rule gives -30 - 5
      // = -35.
      row[x] = wrap16(c * d + (Nonuniform ? sign * (d >> 1) : 0));
      if (row[x] != 0) {
        // Columns restart on each row, so width needs a maximum. Rows only go up, so the latest
        // non-empty row is already the height.
        width = x + 1 > width ? x + 1 : width;
        height = y + 1;
      }
    }
    for (int x = 0; x < W; ++x) store16(pDst, dstStep, y, x, row[x]);
    if (Intra && y == 0) store16(pDst, dstStep, 0, 0, dc);
  }
  pRegion->width = width;
  pRegion->height = height;
}

}  // namespace ref

// The header only declares run, so each size and rule another source file may link to has to be
// instantiated here, for both the vector and the scalar kernels.
#define ZORVC_QUANT_INV_SIZES(NS)                                                                        \
  template struct NS::QuantInv<8, 8, true, false>;                                                        \
  template struct NS::QuantInv<8, 8, true, true>;                                                         \
  template struct NS::QuantInv<4, 4, false, false>;                                                       \
  template struct NS::QuantInv<4, 4, false, true>;                                                        \
  template struct NS::QuantInv<4, 8, false, false>;                                                       \
  template struct NS::QuantInv<4, 8, false, true>;                                                        \
  template struct NS::QuantInv<8, 4, false, false>;                                                       \
  template struct NS::QuantInv<8, 4, false, true>;                                                        \
  template struct NS::QuantInv<8, 8, false, false>;                                                       \
  template struct NS::QuantInv<8, 8, false, true>;
ZORVC_QUANT_INV_SIZES(vc1)
ZORVC_QUANT_INV_SIZES(vc1::ref)

}  // namespace vc1

namespace {

using vc1::QuantInvKernel;

// Indexed by (width == 8) + 2 x (height == 8): 4x4, 8x4, 4x8, 8x8.
template <bool Nonuniform>
constexpr QuantInvKernel kInterKernels[4] = {
    &vc1::QuantInv<4, 4, false, Nonuniform>::run, &vc1::QuantInv<8, 4, false, Nonuniform>::run,
    &vc1::QuantInv<4, 8, false, Nonuniform>::run, &vc1::QuantInv<8, 8, false, Nonuniform>::run};

// Intra blocks are always 8x8, so no size is taken. Nothing is looked up by doubleQuant in inverse
// quantisation, so only the pointers are tested before the kernel runs.
template <bool Nonuniform>
ZorStatus intra(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep, int32_t doubleQuant,
                NonzeroRegionSize* pRegion) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pRegion));
  vc1::QuantInv<8, 8, true, Nonuniform>::run(pSrc, srcStep, pDst, dstStep, doubleQuant, pRegion);
  return StatusOk;
}

template <bool Nonuniform>
ZorStatus inter(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep, int32_t doubleQuant,
                BlockSize_VC1 size, NonzeroRegionSize* pRegion) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pRegion));
  // The kernel index treats any size other than 8 as 4, so other sizes have to be turned away
  // before it is computed.
  if (size.height != 4 && size.height != 8) return StatusBadSize;
  if (size.width != 4 && size.width != 8) return StatusBadSize;
  // Width is the low bit: width 8 with height 4 selects entry 1, and width 4 with height 8 selects
  // entry 2.
  kInterKernels<Nonuniform>[(size.width == 8) + 2 * (size.height == 8)](pSrc, srcStep, pDst, dstStep, doubleQuant,
                                                                       pRegion);
  return StatusOk;
}

}  // namespace
}  // namespace zorvc

using namespace zorvc;

// The in-place exports pass one pointer and one step as both source and destination.
ZorStatus zoriQuantInvIntraUniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, int32_t doubleQuant,
                                                NonzeroRegionSize* pRegion) {
  return intra<false>(pSrcDst, step, pSrcDst, step, doubleQuant, pRegion);
}
ZorStatus zoriQuantInvIntraNonuniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, int32_t doubleQuant,
                                                   NonzeroRegionSize* pRegion) {
  return intra<true>(pSrcDst, step, pSrcDst, step, doubleQuant, pRegion);
}
// The two-buffer exports leave the source unchanged when the buffers do not overlap, and each side
// has its own step in bytes.
ZorStatus zoriQuantInvIntraUniform_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                                               int32_t doubleQuant, NonzeroRegionSize* pRegion) {
  return intra<false>(pSrc, srcStep, pDst, dstStep, doubleQuant, pRegion);
}
ZorStatus zoriQuantInvIntraNonuniform_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                  int32_t dstStep, int32_t doubleQuant, NonzeroRegionSize* pRegion) {
  return intra<true>(pSrc, srcStep, pDst, dstStep, doubleQuant, pRegion);
}
// For inter blocks the first value is scaled like the others, and an all-zero result reports width
// 0 and height 0.
ZorStatus zoriQuantInvInterUniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, int32_t doubleQuant,
                                                BlockSize_VC1 blockSize, NonzeroRegionSize* pRegion) {
  return inter<false>(pSrcDst, step, pSrcDst, step, doubleQuant, blockSize, pRegion);
}
ZorStatus zoriQuantInvInterNonuniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, int32_t doubleQuant,
                                                   BlockSize_VC1 blockSize, NonzeroRegionSize* pRegion) {
  return inter<true>(pSrcDst, step, pSrcDst, step, doubleQuant, blockSize, pRegion);
}
ZorStatus zoriQuantInvInterUniform_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                                               int32_t doubleQuant, BlockSize_VC1 blockSize,
                                               NonzeroRegionSize* pRegion) {
  return inter<false>(pSrc, srcStep, pDst, dstStep, doubleQuant, blockSize, pRegion);
}
ZorStatus zoriQuantInvInterNonuniform_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                  int32_t dstStep, int32_t doubleQuant, BlockSize_VC1 blockSize,
                                                  NonzeroRegionSize* pRegion) {
  return inter<true>(pSrc, srcStep, pDst, dstStep, doubleQuant, blockSize, pRegion);
}
