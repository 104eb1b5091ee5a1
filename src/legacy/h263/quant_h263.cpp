/*
 * Quantises and dequantises one 8x8 block of int16 coefficients in place. The exported functions
 * check pointers and ranges, choose the form, level cap and clamp from the flags, then pass the
 * block to an SSE kernel that handles eight coefficients at a time. In plain intra mode position 0
 * is treated apart: it is saved before the kernel runs and written back afterwards with a fixed
 * step of 8. The forms in ref compute the same values one coefficient at a time.
 */
#include <immintrin.h>

#include <algorithm>

#include "core/arith.h"
#include "core/checks.h"
#include "legacy/h263/quant.h"
#include "zorvc/legacy_h263coef.h"

namespace zorvc::h263 {

namespace ref {

template <QuantForm F>
int32_t quant(int16_t* c, int32_t qp, int32_t limit) {
  // The reciprocal is rounded up so that exact multiples of 2 QP are not lost: at QP 5, 10 * 6554
  // >> 16 is 1, while 10 * 6553 >> 16 would be 0. At QP 8 the smallest magnitude giving level 1 is
  // 16 for intra AC, 20 for inter and 10 for advanced intra.
  const int64_t r = quantReciprocal(qp);
  int32_t count = 0;
  for (int i = 0; i < 64; ++i) {
    const int32_t v = c[i], a = v < 0 ? -v : v;
    int32_t m;
    if (F == QuantForm::Inter) m = int32_t((std::max(a - qp / 2, 0) * r) >> 16);
    else if (F == QuantForm::IntraAc) m = int32_t((a * r) >> 16);
    else m = int32_t((std::min(a + 3 * qp / 4, 32767) * r) >> 16);
    // The cap acts on the magnitude before the sign returns, so the level range is symmetric.
    m = std::min(m, limit);
    c[i] = int16_t(v < 0 ? -m : m);
    count += m != 0;
  }
  return count;
}
template int32_t quant<QuantForm::Inter>(int16_t*, int32_t, int32_t);
template int32_t quant<QuantForm::IntraAc>(int16_t*, int32_t, int32_t);
template int32_t quant<QuantForm::AdvancedIntra>(int16_t*, int32_t, int32_t);

void quantInv(int16_t* c, int32_t lastIndex, const InvQuantParams& p) {
  for (int i = 0; i < (lastIndex / 8 + 1) * 8; ++i) c[i] = dequantLevel(c[i], p);
}

}  // namespace ref

template <QuantForm F>
int32_t ownzoriQuant_H263_16s(int16_t* c, int32_t qp, int32_t limit) {
  // At QP 1 the reciprocal is 32769, which is negative as int16; only the bit pattern counts,
  // because the multiply below is unsigned.
  const __m128i r = _mm_set1_epi16(int16_t(quantReciprocal(qp)));
  const __m128i sub = _mm_set1_epi16(int16_t(qp / 2)), add = _mm_set1_epi16(int16_t(3 * qp / 4));
  const __m128i top = _mm_set1_epi16(32767), lim = _mm_set1_epi16(int16_t(uint16_t(limit)));
  const __m128i zero = _mm_setzero_si128();
  int32_t zeros = 0;
  for (int i = 0; i < 64; i += 8) {
    __m128i* p = reinterpret_cast<__m128i*>(c + i);
    const __m128i v = _mm_loadu_si128(p);
    __m128i a = _mm_abs_epi16(v);  // -32768 reads as 32768 unsigned
    if (F == QuantForm::Inter) a = _mm_subs_epu16(a, sub);
    if (F == QuantForm::AdvancedIntra) a = _mm_min_epu16(_mm_adds_epu16(a, add), top);
    const __m128i m = _mm_min_epu16(_mm_mulhi_epu16(a, r), lim);
    // Gives the level the sign of the input and forces 0 where the input was 0.
    const __m128i out = _mm_sign_epi16(m, v);
    _mm_storeu_si128(p, out);
    // The byte mask holds two bits for each zero level, hence the halving at the end.
    zeros += __builtin_popcount(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(out, zero))));
  }
  return 64 - zeros / 2;
}
template int32_t ownzoriQuant_H263_16s<QuantForm::Inter>(int16_t*, int32_t, int32_t);
template int32_t ownzoriQuant_H263_16s<QuantForm::IntraAc>(int16_t*, int32_t, int32_t);
template int32_t ownzoriQuant_H263_16s<QuantForm::AdvancedIntra>(int16_t*, int32_t, int32_t);

void ownzoriQuantInv_H263_16s(int16_t* c, int32_t lastIndex, const InvQuantParams& p) {
  const __m128i mul = _mm_set1_epi16(int16_t(p.mul)), off = _mm_set1_epi32(p.offset);
  const __m128i lo = _mm_set1_epi16(int16_t(p.lo)), hi = _mm_set1_epi16(int16_t(p.hi));
  for (int i = 0; i <= lastIndex; i += 8) {
    __m128i* q = reinterpret_cast<__m128i*>(c + i);
    const __m128i v = _mm_loadu_si128(q);
    // Low and high halves of the signed product are interleaved into full 32-bit values, so
    // nothing overflows before the saturating pack.
    const __m128i l = _mm_mullo_epi16(v, mul), h = _mm_mulhi_epi16(v, mul);
    __m128i p0 = _mm_unpacklo_epi16(l, h), p1 = _mm_unpackhi_epi16(l, h);
    // The offset takes the sign of the product and vanishes where it is 0, so level 0 stays 0. At
    // QP 4 level -3 gives -24, then -27.
    p0 = _mm_add_epi32(p0, _mm_sign_epi32(off, p0));
    p1 = _mm_add_epi32(p1, _mm_sign_epi32(off, p1));
    _mm_storeu_si128(q, _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(p0, p1), lo), hi));
  }
}

}  // namespace zorvc::h263

using namespace zorvc;
using namespace zorvc::h263;

namespace {

// As 16 bits this is 0xFFFF, which leaves an unsigned minimum unchanged.
constexpr int32_t kNoLimit = 65535;

ZorStatus checkQuant(const int16_t* pSrcDst, const int32_t* pNonzeroCount, int32_t QP) {
  ZORVC_TRY(checkNotNull(pSrcDst, pNonzeroCount));
  if (QP < 1 || QP > 31) return StatusBadQuantiser;
  return StatusOk;
}

ZorStatus checkQuantInv(const int16_t* pSrcDst, int32_t QP, int32_t lastIndex) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  if (QP < 1 || QP > 31) return StatusBadQuantiser;
  if (lastIndex < 0) return StatusOutOfRange;
  return StatusOk;
}

InvQuantParams plainParams(int32_t QP, int32_t modifiedQuant) {
  return modifiedQuant ? InvQuantParams{2 * QP, reconOffset(QP), -32768, 32767}
                       : InvQuantParams{2 * QP, reconOffset(QP), -2048, 2047};
}

}  // namespace

ZORVC_API ZorStatus zoriQuantIntra_H263_16s_C1I(int16_t* pSrcDst, int32_t QP, int32_t* pNonzeroCount,
                                                int32_t advancedIntra, int32_t modifiedQuant) {
  ZORVC_TRY(checkQuant(pSrcDst, pNonzeroCount, QP));
  if (advancedIntra) {
    *pNonzeroCount = ownzoriQuant_H263_16s<QuantForm::AdvancedIntra>(pSrcDst, QP, modifiedQuant ? kNoLimit : 127);
    return StatusOk;
  }
  // The kernel also quantises position 0, so the DC must be read first.
  const int32_t dc = pSrcDst[0];
  // The cap of 127 applies below QP 8 only. At QP 8 a magnitude of 2047 gives 2047 * 4097 >> 16 =
  // 127 without it.
  const int32_t count =
      ownzoriQuant_H263_16s<QuantForm::IntraAc>(pSrcDst, QP, QP < 8 && !modifiedQuant ? 127 : kNoLimit);
  // The DC is divided by 8 with rounding; results 0 and 255 are moved to 1 and 254.
  int32_t level = (dc + 4) >> 3;
  if (level == 0) level = 1;
  if (level == 255) level = 254;
  *pNonzeroCount = count - (pSrcDst[0] != 0) + 1;
  // Stored after the count is corrected, since that step still needs the kernel's own value at
  // position 0. The DC level is never 0, so it adds exactly one.
  pSrcDst[0] = int16_t(level);
  return StatusOk;
}

ZORVC_API ZorStatus zoriQuantInter_H263_16s_C1I(int16_t* pSrcDst, int32_t QP, int32_t* pNonzeroCount,
                                                int32_t modifiedQuant) {
  ZORVC_TRY(checkQuant(pSrcDst, pNonzeroCount, QP));
  *pNonzeroCount = ownzoriQuant_H263_16s<QuantForm::Inter>(pSrcDst, QP, QP < 8 && !modifiedQuant ? 127 : kNoLimit);
  return StatusOk;
}

ZORVC_API ZorStatus zoriQuantInvIntra_H263_16s_C1I(int16_t* pSrcDst, int32_t lastIndex, int32_t QP,
                                                   int32_t advancedIntra, int32_t modifiedQuant) {
  ZORVC_TRY(checkQuantInv(pSrcDst, QP, lastIndex));
  // Positions past the block are never touched.
  lastIndex = lastIndex > 63 ? 63 : lastIndex;
  if (advancedIntra) {
    ownzoriQuantInv_H263_16s(pSrcDst, lastIndex, InvQuantParams{2 * QP, 0, -32768, 32767});
    return StatusOk;
  }
  const int32_t dc = pSrcDst[0];
  // The kernel works on whole groups and would scale the DC too; its result at position 0 is
  // replaced below. With lastIndex 0 there is no AC to restore and it is skipped.
  if (lastIndex > 0) ownzoriQuantInv_H263_16s(pSrcDst, lastIndex, plainParams(QP, modifiedQuant));
  pSrcDst[0] = sat16(int64_t(dc) * 8);
  return StatusOk;
}

ZORVC_API ZorStatus zoriQuantInvInter_H263_16s_C1I(int16_t* pSrcDst, int32_t lastIndex, int32_t QP,
                                                   int32_t modifiedQuant) {
  ZORVC_TRY(checkQuantInv(pSrcDst, QP, lastIndex));
  ownzoriQuantInv_H263_16s(pSrcDst, lastIndex > 63 ? 63 : lastIndex, plainParams(QP, modifiedQuant));
  return StatusOk;
}
