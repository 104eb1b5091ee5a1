// Exported quantisers and transform-quantisers.
#include <cstring>

#include "core/checks.h"
#include "h264/residual/forward_kernels.h"
#include "h264/residual/quant_kernels.h"
#include "zorvc/h264_residual_enc.h"

namespace zorvc {
namespace {

// qp is unsigned, so a negative value from a caller arrives as a huge one and fails too. The
// maximum depends on the form: 51 or 87 for luma, 39 or 75 for chroma DC.
constexpr ZorStatus checkQp(uint32_t qp, uint32_t max) { return qp > max ? StatusOutOfRange : StatusOk; }

// The count is negated as a flag when `flag` (a level or value at position
// 0) is nonzero.
template <class T>
constexpr int32_t flagged(int32_t count, T flag) { return flag != 0 ? -count : count; }

// Largest level the older forms accept.
constexpr int kOlderLevelLimit = 2063;

// The range is symmetric: 2063 and -2063 pass, 2064 and -2064 do not.
constexpr bool overLimit(int16_t l) { return l > kOlderLevelLimit || l < -kOlderLevelLimit; }

// Older 4x4 and luma DC forms: levels are stored a row of four at a time;
// the first row holding a level over the limit stops the work.
ZorStatus storeOlderRows(const int16_t* lv, int16_t* dst, QuantResult r, int8_t* pNumLevels, int8_t* pLastPos) {
  // On overflow the rows before the failing one are already in dst, while that row and the later
  // ones keep their old contents. With 2064 in row 2, rows 0 and 1 hold levels, and neither the
  // count nor the last position is written.
  for (int row = 0; row < 4; ++row) {
    const int16_t* l = lv + 4 * row;
    if (overLimit(l[0]) || overLimit(l[1]) || overLimit(l[2]) || overLimit(l[3])) return StatusLevelOverflow;
    std::memcpy(dst + 4 * row, l, 4 * sizeof(int16_t));
  }
  *pNumLevels = int8_t(flagged(r.count, lv[0]));
  *pLastPos = int8_t(r.last);
  return StatusOk;
}

// m must be 0..5, which callers ensure by passing a remainder of 6.
const int16_t* defaultScale(uint32_t m) { return kQuantScale4x4Default[m].data(); }

}  // namespace
}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZorStatus zoriQuantizeResidual4x4Fwd_H264_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t* pNumLevels,
                                                 int32_t* pLastPos, const int16_t* pQuantScale,
                                                 const int16_t* pScanPos, uint32_t qp, int32_t intra) {
  // pQuantScale is left out of the check because null is a valid choice here: it selects the
  // built-in table.
  ZORVC_TRY(checkNotNull(pSrc, pDst, pNumLevels, pLastPos, pScanPos));
  ZORVC_TRY(checkQp(qp, 51));
  // A caller's table has the weight divided out, and the neutral weight 16 accounts for four bits,
  // hence 11 against 15. At qp 0, a value of 100 gives 100 * 13107 / 2^15 or 100 * 819 / 2^11,
  // both just under 40 before rounding. The caller's table must already belong to qp % 6, since
  // only qp / 6 is applied to it.
  const QuantParams q = quantExact(qp / 6 + (pQuantScale ? 11 : 15), intra != 0);
  const QuantResult r =
      quant16<16, false, false>(pSrc, pDst, pQuantScale ? pQuantScale : defaultScale(qp % 6), q, pScanPos);
  *pNumLevels = r.count;
  *pLastPos = r.last;
  // The count goes out unsigned in meaning here: the plain quantisers do not negate it for a
  // nonzero first level, as the transform forms do.
  return StatusOk;
}

// This form has no built-in table to fall back on, so a null pQuantScale is an error and the shift
// base is always 11. The 32-bit scales need the wide kernel, which saturates its products to fit
// 16-bit levels.
ZorStatus zoriQuantizeResidual4x4Fwd_H264_16s32s_C1(const int16_t* pSrc, int16_t* pDst, int32_t* pNumLevels,
                                                    int32_t* pLastPos, const int32_t* pQuantScale,
                                                    const int16_t* pScanPos, uint32_t qp, int32_t intra) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pNumLevels, pLastPos, pScanPos, pQuantScale));
  ZORVC_TRY(checkQp(qp, 51));
  const QuantResult r = quantWide<16, false>(pSrc, pDst, pQuantScale, quantExact(qp / 6 + 11, intra != 0), pScanPos);
  *pNumLevels = r.count;
  *pLastPos = r.last;
  return StatusOk;
}

ZorStatus zoriQuantizeResidual4x4Fwd_H264_32s_C1(const int32_t* pSrc, int32_t* pDst, int32_t* pNumLevels,
                                                 int32_t* pLastPos, const int32_t* pQuantScale,
                                                 const int16_t* pScanPos, uint32_t qp, int32_t intra) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pNumLevels, pLastPos, pScanPos));
  ZORVC_TRY(checkQp(qp, 87));
  const QuantParams q = quantExact(qp / 6 + (pQuantScale ? 11 : 15), intra != 0);
  // The default comes from a 32-bit copy of the table because the kernel takes one scale type for
  // both choices.
  const int32_t* s = pQuantScale ? pQuantScale : kQuantScale4x4Default32[qp % 6].data();
  const QuantResult r = quantWide<16, false>(pSrc, pDst, s, q, pScanPos);
  *pNumLevels = r.count;
  *pLastPos = r.last;
  return StatusOk;
}

ZorStatus zoriTransformQuantFwd4x4_H264_16s_C1(const int16_t* pSrc, int16_t* pDst, uint32_t qp, int32_t* pNumLevels,
                                               int32_t intra, const int16_t* pScanPos, int32_t* pLastPos,
                                               const int16_t* pQuantScale) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pNumLevels, pScanPos, pLastPos));
  ZORVC_TRY(checkQp(qp, 51));
  // Coefficients go to a local block, so pSrc is left alone and is no longer needed once
  // quantisation starts writing pDst.
  alignas(16) int16_t t[16];
  fwd4x4Wrap16(pSrc, t);
  const QuantParams q = quantExact(qp / 6 + (pQuantScale ? 11 : 15), intra != 0);
  // The flag below tests the quantised level, not the coefficient: five nonzero levels give -5 if
  // the first is among them and 5 if it is not. Readers take the absolute value for the count.
  const QuantResult r =
      quant16<16, false, false>(t, pDst, pQuantScale ? pQuantScale : defaultScale(qp % 6), q, pScanPos);
  *pNumLevels = flagged(r.count, pDst[0]);
  *pLastPos = r.last;
  return StatusOk;
}

ZorStatus zoriTransformQuantFwd4x4_H264_16s32s_C1(const int16_t* pSrc, int32_t* pDst, uint32_t qp,
                                                  int32_t* pNumLevels, int32_t intra, const int16_t* pScanPos,
                                                  int32_t* pLastPos, const int16_t* pQuantScale) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pNumLevels, pScanPos, pLastPos));
  // The limit is 36 above that of the 16-bit form, six more shift steps: 87 / 6 = 14, so the
  // built-in shift reaches 29. Coefficients and levels are therefore kept in 32 bits.
  ZORVC_TRY(checkQp(qp, 87));
  alignas(16) int32_t t[16];
  fwd4x4Wrap32(pSrc, t);
  const QuantParams q = quantExact(qp / 6 + (pQuantScale ? 11 : 15), intra != 0);
  const QuantResult r =
      quantWide<16, false>(t, pDst, pQuantScale ? pQuantScale : defaultScale(qp % 6), q, pScanPos);
  *pNumLevels = flagged(r.count, pDst[0]);
  *pLastPos = r.last;
  return StatusOk;
}

ZorStatus zoriTransformQuantFwdLumaDC4x4_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTBlock, uint32_t qp,
                                                      int32_t* pNumLevels, int32_t transform,
                                                      const int16_t* pScanPos, int32_t* pLastPos,
                                                      const int16_t* pQuantScale) {
  ZORVC_TRY(checkNotNull(pSrcDst, pTBlock, pNumLevels, pScanPos, pLastPos));
  ZORVC_TRY(checkQp(qp, 51));
  // With transform zero, the caller must have put the coefficients in pTBlock beforehand; the
  // quantiser reads only that block. pSrcDst then serves purely as output.
  if (transform) lumaDcWrap16(pSrcDst, pTBlock);
  // The sign flag follows this coefficient before quantisation, unlike the 4x4 form. A small dc
  // that quantises to 0 still negates the count of the other levels, but if no level survives the
  // count is 0 and the flag is lost.
  const int16_t dc = pTBlock[0];
  // One bit more than the 4x4 forms, 12 and 16 instead of 11 and 15. The rounding function changes
  // along with the table, so both must be switched together. Intra rounding is fixed because H.264
  // has a separate luma DC block only in Intra 16x16 macroblocks.
  const QuantParams q = pQuantScale ? quantScaled(qp / 6 + 12, true) : quantExact(qp / 6 + 16, true);
  // The last template argument broadcasts entry 0 of the scale table to all 16 coefficients; the
  // other entries do not matter.
  const QuantResult r =
      quant16<16, false, true>(pTBlock, pSrcDst, pQuantScale ? pQuantScale : defaultScale(qp % 6), q, pScanPos);
  *pNumLevels = flagged(r.count, dc);
  *pLastPos = r.last;
  return StatusOk;
}

ZorStatus zoriTransformQuantFwdLumaDC4x4_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTBlock, uint32_t qp,
                                                      int32_t* pNumLevels, int32_t transform,
                                                      const int16_t* pScanPos, int32_t* pLastPos,
                                                      const int16_t* pQuantScale) {
  ZORVC_TRY(checkNotNull(pSrcDst, pTBlock, pNumLevels, pScanPos, pLastPos));
  ZORVC_TRY(checkQp(qp, 87));
  if (transform) lumaDcWrap32(pSrcDst, pTBlock);
  // Kept at full width: cut to 16 bits, a coefficient of 65536 would look like zero and lose the
  // flag.
  const int32_t dc = pTBlock[0];
  const QuantParams q = pQuantScale ? quantScaled(qp / 6 + 12, true) : quantExact(qp / 6 + 16, true);
  const QuantResult r =
      quantWide<16, true>(pTBlock, pSrcDst, pQuantScale ? pQuantScale : defaultScale(qp % 6), q, pScanPos);
  *pNumLevels = flagged(r.count, dc);
  *pLastPos = r.last;
  return StatusOk;
}

ZorStatus zoriTransformQuantFwdChromaDC2x2_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTBlock, uint32_t qp,
                                                        int32_t* pNumLevels, int32_t intra, int32_t transform,
                                                        const int16_t* pQuantScale) {
  ZORVC_TRY(checkNotNull(pSrcDst, pTBlock, pNumLevels));
  // Chroma QP in H.264 stops at 39 for 8-bit video, below the luma limit of 51.
  ZORVC_TRY(checkQp(qp, 39));
  if (transform) chromaDc2x2Sat16(pSrcDst, pTBlock);
  const QuantParams q = quantExact(qp / 6 + (pQuantScale ? 12 : 16), intra != 0);
  // Four coefficients need no scan table, so the scan argument is null and the last position in r
  // is not reported. The kernel writes levels to pSrcDst, which is why the flag read from it
  // afterwards describes a level and not an input value.
  const QuantResult r =
      quant16<4, false, true>(pTBlock, pSrcDst, pQuantScale ? pQuantScale : defaultScale(qp % 6), q, nullptr);
  *pNumLevels = flagged(r.count, pSrcDst[0]);
  return StatusOk;
}

ZorStatus zoriTransformQuantFwdChromaDC2x2_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTBlock, uint32_t qp,
                                                        int32_t* pNumLevels, int32_t intra, int32_t transform,
                                                        const int16_t* pQuantScale) {
  ZORVC_TRY(checkNotNull(pSrcDst, pTBlock, pNumLevels));
  // 75 is the 16-bit limit of 39 plus the same 36 that separates the two luma limits.
  ZORVC_TRY(checkQp(qp, 75));
  if (transform) chromaDc2x2Wrap32(pSrcDst, pTBlock);
  const QuantParams q = quantExact(qp / 6 + (pQuantScale ? 12 : 16), intra != 0);
  const QuantResult r =
      quantWide<4, true>(pTBlock, pSrcDst, pQuantScale ? pQuantScale : defaultScale(qp % 6), q, nullptr);
  *pNumLevels = flagged(r.count, pSrcDst[0]);
  return StatusOk;
}

ZorStatus zoriTransformQuantFwdChromaDC2x4_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTBlock, uint32_t qp,
                                                        int32_t* pNumLevels, int32_t intra, int32_t transform,
                                                        const int16_t* pQuantScale) {
  ZORVC_TRY(checkNotNull(pSrcDst, pTBlock, pNumLevels));
  ZORVC_TRY(checkQp(qp, 39));
  if (transform) chromaDc2x4Mixed16(pSrcDst, pTBlock);
  // H.264 quantises the 2x4 chroma DC block at a QP three higher. Shift and table row must both
  // come from the raised value: qp 4 becomes 7, giving quotient 1 and row 1 instead of 0 and 4. A
  // caller's table must likewise be made for (qp + 3) % 6.
  const uint32_t qp3 = qp + 3;
  const QuantParams q = quantScaled(qp3 / 6 + (pQuantScale ? 12 : 16), intra != 0);
  const QuantResult r =
      quant16<8, false, true>(pTBlock, pSrcDst, pQuantScale ? pQuantScale : defaultScale(qp3 % 6), q, nullptr);
  *pNumLevels = flagged(r.count, pSrcDst[0]);
  return StatusOk;
}

ZorStatus zoriTransformQuantFwdChromaDC2x4_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTBlock, uint32_t qp,
                                                        int32_t* pNumLevels, int32_t intra, int32_t transform,
                                                        const int16_t* pQuantScale) {
  ZORVC_TRY(checkNotNull(pSrcDst, pTBlock, pNumLevels));
  ZORVC_TRY(checkQp(qp, 75));
  if (transform) chromaDc2x4Wrap32(pSrcDst, pTBlock);
  const uint32_t qp3 = qp + 3;
  // The range check is on qp before the addition, so the quotient reaches (75 + 3) / 6 = 13 and
  // the shift 25 with a caller's table or 29 with the built-in one.
  const QuantParams q = quantScaled(qp3 / 6 + (pQuantScale ? 12 : 16), intra != 0);
  const QuantResult r =
      quantWide<8, true>(pTBlock, pSrcDst, pQuantScale ? pQuantScale : defaultScale(qp3 % 6), q, nullptr);
  *pNumLevels = flagged(r.count, pSrcDst[0]);
  return StatusOk;
}

ZorStatus zoriTransformQuantResidual_H264_16s_C1I(int16_t* pSrcDst, uint32_t qp, int8_t* pNumLevels, uint8_t intra,
                                                  const int16_t* pScanPos, int8_t* pLastPos) {
  ZORVC_TRY(checkNotNull(pSrcDst, pNumLevels, pScanPos, pLastPos));
  ZORVC_TRY(checkQp(qp, 51));
  // The transform works in place, so the samples are gone even when the call later fails: after an
  // overflow, rows that were not stored still hold coefficients.
  fwd4x4Wrap16(pSrcDst, pSrcDst);
  alignas(16) int16_t lv[16];
  const QuantResult r =
      quant16<16, false, false>(pSrcDst, lv, defaultScale(qp % 6), quantExact(qp / 6 + 15, intra != 0), pScanPos);
  return storeOlderRows(lv, pSrcDst, r, pNumLevels, pLastPos);
}

ZorStatus zoriTransformQuantLumaDC_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTBlock, uint32_t qp, int8_t* pNumLevels,
                                                uint8_t transform, const int16_t* pScanPos, int8_t* pLastPos) {
  ZORVC_TRY(checkNotNull(pSrcDst, pTBlock, pNumLevels, pScanPos, pLastPos));
  ZORVC_TRY(checkQp(qp, 51));
  if (transform) lumaDcSatFold(pSrcDst, pTBlock);
  // Levels are collected aside so that storeOlderRows can test each row before it reaches pSrcDst.
  // It takes the flag from the first level, whereas the newer luma DC forms take it from the
  // coefficient.
  alignas(16) int16_t lv[16];
  const QuantResult r =
      quant16<16, false, true>(pTBlock, lv, defaultScale(qp % 6), quantExact(qp / 6 + 16, true), pScanPos);
  return storeOlderRows(lv, pSrcDst, r, pNumLevels, pLastPos);
}

ZorStatus zoriTransformQuantChromaDC_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTBlock, uint32_t qp,
                                                  int8_t* pNumLevels, uint8_t intra, uint8_t transform) {
  ZORVC_TRY(checkNotNull(pSrcDst, pTBlock, pNumLevels));
  ZORVC_TRY(checkQp(qp, 39));
  if (transform) chromaDc2x2Wrap16(pSrcDst, pTBlock);
  const QuantResult r =
      quant16<4, false, true>(pTBlock, pSrcDst, defaultScale(qp % 6), quantExact(qp / 6 + 16, intra != 0), nullptr);
  *pNumLevels = int8_t(flagged(r.count, pSrcDst[0]));
  // The check comes after the levels and the count are stored, so on overflow all four levels and
  // the count are still delivered, unlike in the row-wise older forms.
  for (int i = 0; i < 4; ++i)
    if (overLimit(pSrcDst[i])) return StatusLevelOverflow;
  return StatusOk;
}

ZorStatus zoriQuantLuma8x8_H264_16s_C1(const int16_t* pSrc, int16_t* pDst, uint32_t qpPer, int32_t intra,
                                       const int16_t* pScanPos, const int16_t* pQuantScale, int32_t* pNumLevels,
                                       int32_t* pLastPos) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pScanPos, pQuantScale, pNumLevels, pLastPos));
  // qpPer is QP already divided by 6, and 51 / 6 = 8 is the largest. The remainder is not passed:
  // pQuantScale must have been built for it, and there is no built-in 8x8 table, so null is
  // refused.
  if (qpPer > 8) return StatusBadQuantiser;
  // The second template argument limits magnitudes to 32767, so -32768 quantises like -32767. The
  // shift runs from 12 to 20.
  const QuantResult r = quant16<64, true, false>(pSrc, pDst, pQuantScale, quantScaled(qpPer + 12, intra != 0), pScanPos);
  *pNumLevels = flagged(r.count, pDst[0]);
  *pLastPos = r.last;
  return StatusOk;
}

ZorStatus zoriQuantLuma8x8_H264_32s_C1(const int32_t* pSrc, int32_t* pDst, uint32_t qpPer, int32_t intra,
                                       const int16_t* pScanPos, const int16_t* pQuantScale, int32_t* pNumLevels,
                                       int32_t* pLastPos) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pScanPos, pQuantScale, pNumLevels, pLastPos));
  // 87 / 6 = 14, matching the QP limit of the other 32-bit luma forms; the shift then reaches 26.
  if (qpPer > 14) return StatusBadQuantiser;
  const QuantResult r = quantWide<64, false>(pSrc, pDst, pQuantScale, quantScaled(qpPer + 12, intra != 0), pScanPos);
  *pNumLevels = flagged(r.count, pDst[0]);
  *pLastPos = r.last;
  return StatusOk;
}

}  // extern "C"
