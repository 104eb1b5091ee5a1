// Forward quantisation: division by doubleQuant through a shift or a
// multiply-high, never a divide.
#include "vc1/quant_fwd.h"

#include "core/arith.h"
#include "core/checks.h"
#include "zorvc/vc1.h"

namespace zorvc::vc1 {

// Multipliers are 2^(16 + shift) / doubleQuant rounded up; 19, 21, 27, 41 and
// 55 take a larger shift, where rounding up is exact for every 16-bit value.
const QuantMultiplier QuantMultiplierTable_VC1[61] = {
    {2, 1, 0},      {0, 0, 21846},  {2, 2, 0},      {0, 1, 26215},  {0, 0, 10923},  {1, 2, 37450},
    {2, 3, 0},      {0, 1, 14564},  {0, 2, 26215},  {0, 1, 11916},  {0, 1, 10923},  {0, 2, 20165},
    {0, 2, 18725},  {1, 3, 34953},  {2, 4, 0},      {0, 3, 30841},  {0, 0, 3641},   {1, 4, 55189},
    {0, 3, 26215},  {1, 4, 49933},  {0, 0, 2979},   {1, 4, 45591},  {0, 2, 10923},  {0, 3, 20972},
    {0, 3, 20165},  {1, 4, 38837},  {0, 3, 18725},  {1, 4, 36158},  {1, 4, 34953},  {1, 4, 33826},
    {2, 5, 0},      {0, 3, 15888},  {0, 4, 30841},  {1, 5, 59919},  {0, 1, 3641},   {1, 5, 56680},
    {1, 5, 55189},  {1, 5, 53774},  {0, 4, 26215},  {1, 5, 51151},  {1, 5, 49933},  {0, 3, 12193},
    {0, 1, 2979},   {1, 5, 46604},  {1, 5, 45591},  {1, 5, 44621},  {0, 3, 10923},  {0, 4, 21400},
    {0, 2, 5243},   {1, 5, 41121},  {0, 4, 20165},  {0, 4, 19785},  {1, 5, 38837},  {1, 5, 38131},
    {0, 4, 18725},  {1, 5, 36793},  {0, 4, 18079},  {0, 4, 17773},  {1, 5, 34953},  {0, 4, 17190},
    {0, 4, 16913}};

// Divides each coefficient by dq, truncating toward zero, in place. Class must be the cls of the
// table row for dq, because it fixes how the multiplier is read. Nonuniform first moves each value
// toward zero by dq >> 1: with dq 8, 33 becomes 29 and gives 3, where the uniform rule gives 4.
template <int W, int H, bool Intra, bool Nonuniform, int Class>
void Quant<W, H, Intra, Nonuniform, Class>::run(int16_t* pSrcDst, int32_t step, int32_t value) {
  const int32_t dq = Nonuniform ? value : value + 2;
  const QuantMultiplier& q = QuantMultiplierTable_VC1[dq - 2];
  const __m128i half = _mm_set1_epi16(int16_t(dq >> 1));
  const __m128i count = _mm_cvtsi32_si128(q.shift);
  // The high multiply is signed, so a class 1 multiplier of 32768 or more goes in as multiplier -
  // 65536, and the lost 65536 * v is made up by adding v to the high half.
  const __m128i mul = _mm_set1_epi16(wrap16(Class == 1 ? q.multiplier - 65536 : q.multiplier));
  const __m128i bias = _mm_set1_epi16(int16_t(dq - 1));
  // The loop overwrites all of row 0, so an intra block's first value is saved here and put back
  // at the end.
  const int16_t dc = load16(pSrcDst, step, 0, 0);
  for (int y = 0; y < H; ++y) {
    uint8_t* row = bytesAt(pSrcDst, step, y);
    __m128i v = loadRow<W>(row);
    if constexpr (Nonuniform) v = _mm_sub_epi16(v, _mm_sign_epi16(half, v));
    __m128i level;
    if constexpr (Class == 2) {
      // A plain arithmetic shift rounds down, so negative values first get dq - 1. With dq 8, -9
      // becomes -2 and shifts to -1, where -9 >> 3 would give -2.
      level = _mm_sra_epi16(_mm_add_epi16(v, _mm_and_si128(_mm_srai_epi16(v, 15), bias)), count);
    } else {
      __m128i h = _mm_mulhi_epi16(v, mul);
      // For dq 7 the multiplier 37450 is used as -28086: v = 100 gives a high half of -43, then 57
      // after adding v, and 57 >> 2 = 14. The two addends never share a sign unless one is zero,
      // so the sum can't overflow.
      if constexpr (Class == 1) h = _mm_add_epi16(h, v);
      // The shifted product is rounded down; adding the sign bit of v turns that into truncation
      // toward zero. With dq 6, -100 gives -17 and then -16.
      level = _mm_add_epi16(_mm_sra_epi16(h, count), _mm_srli_epi16(v, 15));
    }
    storeRow<W>(row, level);
  }
  if constexpr (Intra) store16(pSrcDst, step, 0, 0, dc);
}

namespace ref {
// Scalar form of the same division, one coefficient at a time. An intra block starts row 0 at
// column 1, so its first value is never touched and needs no saving.
template <int W, int H, bool Intra, bool Nonuniform, int Class>
void Quant<W, H, Intra, Nonuniform, Class>::run(int16_t* pSrcDst, int32_t step, int32_t value) {
  const int32_t dq = Nonuniform ? value : value + 2;
  const QuantMultiplier& q = QuantMultiplierTable_VC1[dq - 2];
  for (int y = 0; y < H; ++y)
    for (int x = Intra && y == 0 ? 1 : 0; x < W; ++x) {
      const int32_t c = load16(pSrcDst, step, y, x);
      // The sign factor is 0 for a zero coefficient, which therefore stays zero. A value smaller
      // than half a step changes sign here but still truncates to level 0.
      const int32_t v = Nonuniform ? c - ((c > 0) - (c < 0)) * (dq >> 1) : c;
      int32_t level;
      if constexpr (Class == 2)
        level = (v + (v < 0 ? dq - 1 : 0)) >> q.shift;
      else if constexpr (Class == 1)
        level = ((((v * (q.multiplier - 65536)) >> 16) + v) >> q.shift) + (v < 0);
      else
        level = (((v * q.multiplier) >> 16) >> q.shift) + (v < 0);
      store16(pSrcDst, step, y, x, int16_t(level));
    }
}
}  // namespace ref

namespace {

// The array position is the cls value of the multiplier table, so the three entries must stay in
// class order.
template <template <int, int, bool, bool, int> class K, int W, int H, bool Intra, bool N>
constexpr QuantKernel kByClass[3] = {&K<W, H, Intra, N, 0>::run, &K<W, H, Intra, N, 1>::run,
                                     &K<W, H, Intra, N, 2>::run};

// Inter kernels at height + 2 x width - 12 + class (slots 3, 7, 11 unused).
template <bool N>
constexpr QuantKernel kInter[15] = {
    kByClass<Quant, 4, 4, false, N>[0], kByClass<Quant, 4, 4, false, N>[1], kByClass<Quant, 4, 4, false, N>[2],
    nullptr,
    kByClass<Quant, 4, 8, false, N>[0], kByClass<Quant, 4, 8, false, N>[1], kByClass<Quant, 4, 8, false, N>[2],
    nullptr,
    kByClass<Quant, 8, 4, false, N>[0], kByClass<Quant, 8, 4, false, N>[1], kByClass<Quant, 8, 4, false, N>[2],
    nullptr,
    kByClass<Quant, 8, 8, false, N>[0], kByClass<Quant, 8, 8, false, N>[1], kByClass<Quant, 8, 8, false, N>[2]};

// The unsigned subtraction tests both ends at once: 1 wraps to a huge number and fails, 62 gives
// 60 and passes, 63 gives 61 and fails.
inline bool outOfRange(int32_t dq) { return uint32_t(dq) - 2u > 60u; }
// Uniform kernels add 2 back to their argument, so this must stay the inverse of the first line of
// run.
inline int32_t kernelValue(bool nonuniform, int32_t dq) { return nonuniform ? dq : dq - 2; }

template <bool N>
ZorStatus intra(int16_t* p, int32_t step, int32_t dq) {
  ZORVC_TRY(checkNotNull(p));
  // This test must come before the table lookup, which uses dq - 2 as an index into 61 rows.
  if (outOfRange(dq)) return StatusOutOfRange;
  kByClass<Quant, 8, 8, true, N>[QuantMultiplierTable_VC1[dq - 2].cls](p, step, kernelValue(N, dq));
  return StatusOk;
}

template <bool N>
ZorStatus inter(int16_t* p, int32_t step, int32_t dq, BlockSize_VC1 size) {
  ZORVC_TRY(checkNotNull(p));
  if (outOfRange(dq)) return StatusOutOfRange;
  // Only sizes 4 and 8 map to filled slots of kInter, so both tests must pass before the index is
  // formed.
  if (size.height != 4 && size.height != 8) return StatusBadSize;
  if (size.width != 4 && size.width != 8) return StatusBadSize;
  // For width 4 and height 8 the base is 8 + 8 - 12 = 4, and for width 8 and height 4 it is 4 + 16
  // - 12 = 8; the class then adds 0 to 2.
  kInter<N>[size.height + 2 * size.width - 12 + QuantMultiplierTable_VC1[dq - 2].cls](p, step, kernelValue(N, dq));
  return StatusOk;
}

}  // namespace

// The template bodies live in this source file, so the scalar kernels are instantiated explicitly
// to be linkable from elsewhere. The vector kernels are instantiated when the tables above take
// their addresses.
#define ZORVC_QUANT_CLASSES(NS, W, H, I)                                                              \
  template struct NS::Quant<W, H, I, false, 0>;                                                       \
  template struct NS::Quant<W, H, I, false, 1>;                                                       \
  template struct NS::Quant<W, H, I, false, 2>;                                                       \
  template struct NS::Quant<W, H, I, true, 0>;                                                        \
  template struct NS::Quant<W, H, I, true, 1>;                                                        \
  template struct NS::Quant<W, H, I, true, 2>;
ZORVC_QUANT_CLASSES(ref, 8, 8, true)
ZORVC_QUANT_CLASSES(ref, 4, 4, false)
ZORVC_QUANT_CLASSES(ref, 4, 8, false)
ZORVC_QUANT_CLASSES(ref, 8, 4, false)
ZORVC_QUANT_CLASSES(ref, 8, 8, false)

}  // namespace zorvc::vc1

using namespace zorvc::vc1;

// The four exports differ only in the rule, fixed by the template flag, and in whether the caller
// picks a block size. All work in place.
ZorStatus zoriQuantIntraUniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, int32_t doubleQuant) {
  return intra<false>(pSrcDst, step, doubleQuant);
}
ZorStatus zoriQuantIntraNonuniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, int32_t doubleQuant) {
  return intra<true>(pSrcDst, step, doubleQuant);
}
ZorStatus zoriQuantInterUniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, int32_t doubleQuant,
                                             BlockSize_VC1 blockSize) {
  return inter<false>(pSrcDst, step, doubleQuant, blockSize);
}
ZorStatus zoriQuantInterNonuniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t step, int32_t doubleQuant,
                                                BlockSize_VC1 blockSize) {
  return inter<true>(pSrcDst, step, doubleQuant, blockSize);
}
