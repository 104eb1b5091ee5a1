/*
 * Picks the intra prediction mode with the smallest SAD for luma and chroma blocks, then
 * transforms, quantises and reconstructs them. Trial predictions are written straight into the
 * reconstruction plane and their differences into the caller's coefficient buffer, where the
 * winner is quantised in place. Blocks without a nonzero level take no room in that buffer, and
 * the coded block pattern tells which blocks are present. The forward transform exists as a scalar
 * version in ref and as an SSE version, which the mode decision uses; both share the scale and
 * zig-zag tables.
 */
#include <cstdint>

#include "avs/coeff_decode.h"
#include "avs/forward_quant.h"
#include "avs/intra_pred.h"
#include "avs/reconstruct.h"
#include "avs/simd.h"
#include "core/arith.h"
#include "core/checks.h"
#include "h264/inter/inter_records.h"
#include "metrics/sub_sad.h"
#include "zorvc/avs.h"

namespace zorvc {

namespace {

// Indexed by QP 0..63; the scale roughly halves every 8 steps, as in 16384, 8151, 4096.
inline constexpr uint16_t QuantScaleTable_AVS[64] = {
    16384, 14888, 13777, 12634, 11585, 10624, 9684, 8885, 8151, 7512, 6889, 6317, 5813, 5312, 4871, 4479,
    4096,  3756,  3444,  3152,  2896,  2652,  2439, 2233, 2045, 1878, 1722, 1581, 1447, 1327, 1218, 1117,
    1024,  939,   861,   790,   724,   664,   609,  559,  512,  469,  431,  395,  362,  332,  304,  279,
    256,   235,   215,   197,   181,   166,   152,  140,  128,  117,  108,  99,   91,   83,   76,   70};
inline constexpr uint16_t kPositionScale[4][4] = {{32768, 37958, 36158, 37958},
                                                  {37958, 43969, 41884, 43969},
                                                  {36158, 41884, 39898, 41884},
                                                  {37958, 43969, 41884, 43969}};

// Inverts the zig-zag scan into 1-based positions by raster index: scan entry 2 is raster 8, so
// v[8] = 3. The largest entry under a nonzero level is then the coefficient count.
constexpr auto makeZigzagPosition() {
  struct T {
    uint8_t v[64];
  } t{};
  for (int i = 0; i < 64; ++i) t.v[avs::kZigzagScan[i]] = uint8_t(i + 1);
  return t;
}
inline constexpr auto ZigzagPositionTable_AVS = makeZigzagPosition();

// Multiplied by 10 and added before a shift by 19, these add about 0.16 of a level for intra and
// 0.08 for inter, so most fractions are cut off.
constexpr int32_t kIntraRound = 8456, kInterRound = 4228;
constexpr int32_t kDiffStep = 16;  // bytes: the 64 differences lie consecutively

inline int32_t subSad(const uint8_t* src, int32_t srcStep, const uint8_t* pred, int32_t predStep, int16_t* diff) {
  return ownzoriSubSAD8x8_8u16s(src, srcStep, pred, predStep, diff, kDiffStep);
}

// Forward transform and quantisation in place at `levels`; the count.
inline int32_t codeBlock(int16_t* levels, int32_t qp) {
  int32_t count;
  // Source and destination may be the same because all source rows are loaded before the first
  // store. The last argument selects the intra rounding.
  ownzoriTransformQuant8x8Fwd_AVS_16s_C1(levels, levels, &count, qp, 1);
  return count;
}

}  // namespace

namespace ref {
void transformQuant8x8Fwd(const int16_t* pSrc, int16_t* pDst, int32_t* pNumCoeff, int32_t QP, int32_t isIntra) {
  int16_t y[64];
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 8; ++j) {
      int32_t s = 0;
      for (int r = 0; r < 8; ++r) s += kAvsT8[k][r] * pSrc[r * 8 + j];
      y[k * 8 + j] = sat16(s);
    }
  // The magnitude path is kept at full width: a flat residual of -128 already
  // gives |z| = 65536 at the DC.
  const int64_t offset = 10 * int64_t(isIntra ? kIntraRound : kInterRound);
  const int64_t q = QuantScaleTable_AVS[QP];
  int32_t count = 0;
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 8; ++j) {
      int32_t s = 0;
      for (int c = 0; c < 8; ++c) s += y[k * 8 + c] * kAvsT8[j][c];
      const int32_t z = (s + 4) >> 3;
      const int64_t t = (int64_t(z < 0 ? -z : z) * kPositionScale[k & 3][j & 3]) >> 16;
      // For |z| = 65536 at the DC, t is 32768; at QP 0 the level is (32768 * 16384 + 84560) >> 19
      // = 1024 with intra rounding.
      const int64_t level = (t * q + offset) >> 19;
      // The sign is put back after rounding the magnitude, so positive and negative values
      // quantise alike.
      pDst[k * 8 + j] = sat16(z < 0 ? -level : level);
      if (level != 0 && ZigzagPositionTable_AVS.v[k * 8 + j] > count) count = ZigzagPositionTable_AVS.v[k * 8 + j];
    }
  *pNumCoeff = count;
}
}  // namespace ref

namespace {
using namespace avs;

// out[k] = sum_r T8[k][r] * in[r], lane by lane, 32-bit sums of the low (lo)
// and high (hi) four lanes.
inline void forward8(const __m128i in[8], __m128i lo[8], __m128i hi[8]) {
  __m128i ul[4], uh[4];
  for (int i = 0; i < 4; ++i) {
    // Interleaving input rows in pairs lets one madd apply two coefficients per lane, so four
    // madds make up the eight-term sum.
    ul[i] = _mm_unpacklo_epi16(in[2 * i], in[2 * i + 1]);
    uh[i] = _mm_unpackhi_epi16(in[2 * i], in[2 * i + 1]);
  }
  for (int k = 0; k < 8; ++k) {
    __m128i sl = _mm_setzero_si128(), sh = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
      const __m128i w = pair16(kAvsT8[k][2 * i], kAvsT8[k][2 * i + 1]);
      sl = _mm_add_epi32(sl, _mm_madd_epi16(ul[i], w));
      sh = _mm_add_epi32(sh, _mm_madd_epi16(uh[i], w));
    }
    lo[k] = sl;
    hi[k] = sh;
  }
}

// Quantised magnitudes of four z values at one position class: the
// product |z| * scale is split at bit 16 so that it never leaves 32 bits.
inline __m128i quantise4(__m128i z, __m128i pos, __m128i q, __m128i offset) {
  const __m128i mag = _mm_abs_epi32(z);
  const __m128i lo = _mm_and_si128(mag, _mm_set1_epi32(0xFFFF)), hi = _mm_srli_epi32(mag, 16);
  // Exact, since hi * pos * 65536 has no bits below bit 16. lo * pos can pass 2^31 but not 2^32,
  // so its shift has to be the logical one. For |z| = 65536, hi is 1, lo is 0 and t equals pos.
  const __m128i t = _mm_add_epi32(_mm_mullo_epi32(hi, pos), _mm_srli_epi32(_mm_mullo_epi32(lo, pos), 16));
  // A flat residual of 511 reaches t = 130816; at QP 0 the sum is 2143373904 with intra rounding,
  // just under 2^31.
  const __m128i level = _mm_srai_epi32(_mm_add_epi32(_mm_mullo_epi32(t, q), offset), 19);
  return _mm_sign_epi32(level, z);
}

}  // namespace

void ownzoriTransformQuant8x8Fwd_AVS_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t* pNumCoeff, int32_t QP,
                                           int32_t isIntra) {
  __m128i x[8], lo[8], hi[8], y[8];
  for (int r = 0; r < 8; ++r) x[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc + 8 * r));
  forward8(x, lo, hi);  // vertical pass: y[k] is row k, held in 16 bits
  // The pack saturates to 16 bits, as sat16 does in the scalar version.
  for (int k = 0; k < 8; ++k) y[k] = _mm_packs_epi32(lo[k], hi[k]);
  // forward8 works down the rows of its input, so the transpose lets the same routine do the
  // horizontal pass.
  transpose8x8Epi16(y);  // y[c]: column c, lanes = rows k
  forward8(y, lo, hi);  // horizontal pass: lo/hi[j] is column j, lanes = rows k
  const __m128i four = _mm_set1_epi32(4), q = _mm_set1_epi32(QuantScaleTable_AVS[QP]);
  const __m128i offset = _mm_set1_epi32(10 * (isIntra ? kIntraRound : kInterRound));
  __m128i levels[8];
  for (int j = 0; j < 8; ++j) {
    // Lanes are rows here, and the scale repeats every four rows, so one vector serves rows 0..3
    // and rows 4..7.
    const __m128i pos = _mm_setr_epi32(kPositionScale[0][j & 3], kPositionScale[1][j & 3], kPositionScale[2][j & 3],
                                       kPositionScale[3][j & 3]);
    const __m128i zl = _mm_srai_epi32(_mm_add_epi32(lo[j], four), 3), zh = _mm_srai_epi32(_mm_add_epi32(hi[j], four), 3);
    levels[j] = _mm_packs_epi32(quantise4(zl, pos, q, offset), quantise4(zh, pos, q, offset));
  }
  transpose8x8Epi16(levels);  // back to raster rows
  // Collects, lane by lane, the largest zig-zag position with a nonzero level. An all-zero block
  // leaves it at 0, whose complement 0xFFFF gives a count of 0.
  __m128i top = _mm_setzero_si128();
  for (int k = 0; k < 8; ++k) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + 8 * k), levels[k]);
    const __m128i zz = _mm_cvtepu8_epi16(load8(ZigzagPositionTable_AVS.v + 8 * k));
    const __m128i nz = _mm_xor_si128(_mm_cmpeq_epi16(levels[k], _mm_setzero_si128()), _mm_set1_epi32(-1));
    top = _mm_max_epu16(top, _mm_and_si128(zz, nz));
  }
  // Largest lane: minpos of the complement.
  *pNumCoeff = 0xFFFF - (_mm_cvtsi128_si32(_mm_minpos_epu16(_mm_xor_si128(top, _mm_set1_epi32(-1)))) & 0xFFFF);
}

}  // namespace zorvc

ZorStatus zoriTransformQuant8x8Fwd_AVS_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t* pNumCoeff, int32_t QP,
                                              int32_t isIntra) {
  ZORVC_TRY(zorvc::checkNotNull(pSrc, pDst, pNumCoeff));
  // The unsigned cast turns a negative QP into a huge value, so one comparison guards both ends of
  // the scale table.
  if (static_cast<uint32_t>(QP) > 63) return StatusBadArgument;
  zorvc::ownzoriTransformQuant8x8Fwd_AVS_16s_C1(pSrc, pDst, pNumCoeff, QP, isIntra);
  return StatusOk;
}

ZorStatus zoriDisassembleLumaIntra_AVS_16s8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pRecon,
                                                 int32_t reconStep, int16_t** ppDstCoeffs, int32_t* pIntraModes,
                                                 int32_t* pCbp, int32_t QP, int32_t MbEdgeFlags) {
  using namespace zorvc;
  ZORVC_TRY(checkNotNull(pSrc, pRecon, ppDstCoeffs));
  ZORVC_TRY(checkNotNull(*ppDstCoeffs, pIntraModes, pCbp));
  if (static_cast<uint32_t>(QP) > 63) return StatusOutOfRange;
  // Points at the next free slot of 64 values. Even a block that ends up uncoded puts its
  // differences there, so the buffer needs room for all four blocks.
  int16_t* cur = *ppDstCoeffs;
  int32_t cbp = 0;
  for (int b = 0; b < 4; ++b) {
    const uint8_t* src = offsetRows(pSrc, 8 * (b >> 1), srcStep, 8 * (b & 1));
    uint8_t* rec = offsetRows(pRecon, 8 * (b >> 1), reconStep, 8 * (b & 1));
    const int32_t edges = lumaBlockEdges(MbEdgeFlags, b);
    uint32_t best = UINT32_MAX;
    // Mode 2 stands if every predictor declines.
    int32_t mode = 2;
    for (int m = 0; m < 5; ++m) {
      if (!LumaIntraPredTable_AVS[m](rec, reconStep, edges)) continue;
      const uint32_t sad = uint32_t(subSad(src, srcStep, rec, reconStep, cur));
      // The strict comparison keeps the lower mode number on a tie.
      if (sad < best) {
        best = sad;
        mode = m;
      }
    }
    pIntraModes[b] = mode;
    // Later trials have overwritten both the prediction and the differences, so the winner is
    // produced again.
    LumaIntraPredTable_AVS[mode](rec, reconStep, edges);
    subSad(src, srcStep, rec, reconStep, cur);
    const int32_t count = codeBlock(cur, QP);
    // The prediction already in rec stays as the reconstruction, and cur does not move, so the
    // next block reuses the slot.
    if (count == 0) continue;
    ownzoriReconstructBlock8x8_AVS_16s8u_C1R(cur, rec, reconStep, count, QP);
    // With only blocks 0 and 3 coded, the pattern is 9 and the caller's pointer advances by 128
    // values.
    cbp |= 1 << b;
    cur += 64;
  }
  *ppDstCoeffs = cur;
  *pCbp = cbp;
  return StatusOk;
}

ZorStatus zoriDisassembleChroma420Intra_AVS_16s8u_C1R(const uint8_t* const pSrc[2], int32_t srcStep,
                                                      uint8_t* const pRecon[2], int32_t reconStep,
                                                      int16_t** ppDstCoeffs, int32_t* pChromaMode, int32_t* pCbp,
                                                      int32_t QP, int32_t MbEdgeFlags) {
  using namespace zorvc;
  ZORVC_TRY(checkNotNull(pSrc, pRecon));
  ZORVC_TRY(checkNotNull(pSrc[0], pSrc[1], pRecon[0], pRecon[1], ppDstCoeffs));
  ZORVC_TRY(checkNotNull(*ppDstCoeffs, pChromaMode, pCbp));
  if (static_cast<uint32_t>(QP) > 51) return StatusOutOfRange;
  int16_t* cur = *ppDstCoeffs;
  const int32_t edges = MbEdgeFlags | 0x40;
  uint32_t best = UINT32_MAX;
  int32_t mode = 0;
  for (int m = 0; m < 4; ++m) {
    ChromaIntraPredTable_AVS[m](pRecon[0], reconStep, edges);
    // Both planes get the same mode and edge flags, and the result for the second plane decides
    // whether the mode is compared.
    if (!ChromaIntraPredTable_AVS[m](pRecon[1], reconStep, edges)) continue;
    // The two planes are judged by their summed SAD. Their differences take 128 values from cur,
    // whether or not either is coded later.
    const uint32_t sad = uint32_t(subSad(pSrc[0], srcStep, pRecon[0], reconStep, cur)) +
                         uint32_t(subSad(pSrc[1], srcStep, pRecon[1], reconStep, cur + 64));
    if (sad < best) {
      best = sad;
      mode = m;
    }
  }
  *pChromaMode = mode;
  for (int k = 0; k < 2; ++k) {
    ChromaIntraPredTable_AVS[mode](pRecon[k], reconStep, edges);
    subSad(pSrc[k], srcStep, pRecon[k], reconStep, cur + 64 * k);
  }
  int32_t counts[2];
  // Cb has to be quantised first, because its count decides where the levels of Cr go. Cr's
  // differences at cur + 64 are not touched by this call.
  ownzoriTransformQuant8x8Fwd_AVS_16s_C1(cur, cur, &counts[0], QP, 1);
  // Cr's levels follow Cb's only when Cb is coded, so coded blocks stay
  // consecutive.
  int16_t* crLevels = counts[0] ? cur + 64 : cur;
  ownzoriTransformQuant8x8Fwd_AVS_16s_C1(cur + 64, crLevels, &counts[1], QP, 1);
  int32_t cbp = 0;
  for (int k = 0; k < 2; ++k) {
    if (!counts[k]) continue;
    // cur follows the same packing: with only Cr coded, its levels are read at the original cur,
    // the pattern is 2 and the pointer advances by 64.
    ownzoriReconstructBlock8x8_AVS_16s8u_C1R(cur, pRecon[k], reconStep, counts[k], QP);
    cbp |= 1 << k;
    cur += 64;
  }
  *ppDstCoeffs = cur;
  *pCbp = cbp;
  return StatusOk;
}
