/*
 * Fixed-point DV transforms and inverse quantisation, working in place on blocks of 64
 * coefficients. The 2x4x8 transforms split a block into sums and differences of line pairs:
 * coefficient rows 0..3 belong to the sums, rows 4..7 to the differences. The forward transform
 * runs vertically and then horizontally, the inverse runs the other way round, and the reduced
 * inverse uses just the sum rows to make a 4x4 block. The dequantisers are separate steps that do
 * not call the transforms. The exported functions put a null check in front of these routines.
 */
#include <immintrin.h>

#include "core/arith.h"
#include "core/checks.h"
#include "zorvc/legacy.h"

namespace zorvc {
namespace {

// Saturating 16-bit arithmetic and the high half of a 16x16 product.
constexpr int16_t adds(int32_t a, int32_t b) { return sat16(int64_t(a) + b); }
constexpr int16_t subs(int32_t a, int32_t b) { return sat16(int64_t(a) - b); }
// Goes through wrap16, not sat16, so the value needs headroom: 4095 << 3 = 32760 fits in 16 bits,
// 4096 << 3 does not.
constexpr int16_t shl16(int32_t v, unsigned s) { return wrap16(shlw32(v, s)); }
// The shift rounds down, so hi(-1, 1) is -1.
constexpr int16_t hi(int32_t a, int32_t b) { return int16_t((a * b) >> 16); }

// Forward horizontal factors: 2^14 * sqrt(2) * c(u) * cos((2k + 1) u pi / 16),
// times sqrt(2) * cos(pi / 8) for the odd rows of the vertical pass.
constexpr int32_t kFwdEven[8][4] = {
    {16384, 16384, 16384, 16384},   {22725, 19266, 12873, 4520},   {21407, 8867, -8867, -21407},
    {19266, -4520, -22725, -12873}, {16384, -16384, -16384, 16384}, {12873, -22725, 4520, 19266},
    {8867, -21407, 21407, -8867},   {4520, -12873, 19266, -22725}};
// The vertical pass leaves a factor cos(pi / 8) out of its odd rows; these larger factors put it
// back.
constexpr int32_t kFwdOdd[8][4] = {
    {21407, 21407, 21407, 21407},   {29692, 25172, 16819, 5906},   {27969, 11585, -11585, -27969},
    {25172, -5906, -29692, -16819}, {21407, -21407, -21407, 21407}, {16819, -29692, 5906, 25172},
    {11585, -27969, 27969, -11585}, {5906, -16819, 25172, -29692}};

// Half-size inverse bases: 32767 * cos(...) truncated, 23169 for frequency 0.
constexpr int32_t kB8[8][8] = {
    {23169, 23169, 23169, 23169, 23169, 23169, 23169, 23169},
    {32137, 27244, 18204, 6392, -6392, -18204, -27244, -32137},
    {30272, 12539, -12539, -30272, -30272, -12539, 12539, 30272},
    {27244, -6392, -32137, -18204, 18204, 32137, 6392, -27244},
    {23169, -23169, -23169, 23169, 23169, -23169, -23169, 23169},
    {18204, -32137, 6392, 27244, -27244, -6392, 32137, -18204},
    {12539, -30272, 30272, -12539, -12539, 30272, -30272, 12539},
    {6392, -18204, 27244, -32137, 32137, -27244, 18204, -6392}};
constexpr int32_t kB4[4][4] = {
    {23169, 23169, 23169, 23169}, {30272, 12539, -12539, -30272}, {23169, -23169, -23169, 23169},
    {12539, -30272, 30272, -12539}};

}  // namespace

// A flat block of 100 shows the scale: pair sums are 200, a + bb is 800, the vertical output 6400,
// e is 12800, and 4 * 16384 * 12800 >> 20 gives a DC of 800, eight times the sample. A flat 255
// still keeps e within 16 bits at 32640, while 256 saturates.
void ownzoriDCT2x4x8Frw_16s(int16_t* b) {
  int16_t t[64];
  // Vertical: sums and differences of line pairs, then a 4-point stage.
  for (int h = 0; h < 8; ++h) {
    int16_t s[4], d[4];
    for (int z = 0; z < 4; ++z) {
      s[z] = adds(b[(2 * z) * 8 + h], b[(2 * z + 1) * 8 + h]);
      d[z] = subs(b[(2 * z) * 8 + h], b[(2 * z + 1) * 8 + h]);
    }
    // Set 0 puts the transformed sums in rows 0..3 of t, set 1 the differences in rows 4..7.
    for (int set = 0; set < 2; ++set) {
      const int16_t* f = set ? d : s;
      const int16_t a = adds(f[0], f[3]), p = subs(f[0], f[3]), bb = adds(f[1], f[2]), q = subs(f[1], f[2]);
      int16_t* o = t + set * 32 + h;
      o[0] = shl16(adds(a, bb), 3);
      o[16] = shl16(subs(a, bb), 3);
      // 27146 / 65536 is tan(pi / 8), so this is p * cos + q * sin divided by cos(pi / 8), the
      // factor that kFwdOdd supplies.
      o[8] = adds(shl16(p, 3), hi(shl16(q, 3), 27146));
      o[24] = subs(hi(shl16(p, 3), 27146), shl16(q, 3));
    }
  }
  // Horizontal: even and odd halves through the factor tables.
  for (int r = 0; r < 8; ++r) {
    const int16_t* w = t + r * 8;
    int32_t e[4], o[4];
    for (int k = 0; k < 4; ++k) {
      // Even frequencies depend only on the mirrored sums and odd ones on the differences, so four
      // products per output are enough.
      e[k] = adds(w[k], w[7 - k]);
      o[k] = subs(w[k], w[7 - k]);
    }
    const auto& T = (r & 1) ? kFwdOdd : kFwdEven;
    for (int u = 0; u < 8; ++u) {
      const int32_t* src = (u & 1) ? o : e;
      int32_t sum = 0;
      for (int k = 0; k < 4; ++k) sum = addw32(sum, mulw32(T[u][k], src[k]));
      b[r * 8 + u] = sat16(addw32(sum, 1 << 19) >> 20);
    }
  }
}

// Reverses ownzoriDCT2x4x8Frw_16s. A lone DC of 800 becomes 12800 after the shift by 4, 6400 after
// the row pass, and (6400 + 32) >> 6 = 100 in each sample.
void ownzoriDCT2x4x8Inv_16s(int16_t* b) {
  auto r15 = [](int32_t v) { return addw32(v, 1 << 14) >> 15; };
  auto g = [](int32_t v) { return int32_t(wrap16(addw32(v, 8192) >> 14)); };
  int16_t t[64];
  for (int row = 0; row < 8; ++row) {
    int32_t c[8];
    // The four extra bits carry precision through the row pass. Coefficients from -2048 to 2047
    // fit.
    for (int u = 0; u < 8; ++u) c[u] = shl16(b[row * 8 + u], 4);
    const int32_t E0 = 16384 * (c[0] + c[4]), E1 = 16384 * (c[0] - c[4]);
    const int32_t F0 = 21406 * c[2] + 8866 * c[6], F1 = 8866 * c[2] - 21406 * c[6];
    const int32_t P = 22725 * c[1] + 4520 * c[7], Q = 4520 * c[1] - 22725 * c[7];
    const int32_t R = 19265 * c[3] + 12872 * c[5], S = 19265 * c[5] - 12872 * c[3];
    const int16_t ea = sat16(r15(addw32(E0, F0))), eb = sat16(r15(addw32(E1, F1)));
    const int16_t ec = sat16(r15(subw32(E1, F1))), ed = sat16(r15(subw32(E0, F0)));
    const int16_t oa = sat16(r15(addw32(P, R))), ob = sat16(r15(addw32(Q, S)));
    // The shift by 14 in g and 11585 / 2^15 together equal 1 / sqrt(2) at the scale of r15, so the
    // middle odd terms reuse P, Q, R and S.
    const int16_t oc = sat16(r15(mulw32(11585, g(subw32(subw32(addw32(P, Q), R), S)))));
    const int16_t od = sat16(r15(mulw32(11585, g(addw32(subw32(subw32(P, Q), R), S)))));
    int16_t* y = t + row * 8;
    y[0] = adds(ea, oa);
    y[1] = adds(eb, oc);
    y[2] = adds(ec, od);
    y[3] = adds(ed, ob);
    y[4] = subs(ed, ob);
    y[5] = subs(ec, od);
    y[6] = subs(eb, oc);
    y[7] = subs(ea, oa);
  }
  for (int h = 0; h < 8; ++h) {
    int16_t half[2][4];
    for (int set = 0; set < 2; ++set) {
      const int16_t* Y = t + set * 32 + h;
      const int16_t A = adds(Y[0], Y[16]), B = subs(Y[0], Y[16]);
      // After the shift by 2 the factors amount to sqrt(2) * cos(pi / 8) and sqrt(2) * sin(pi /
      // 8).
      const int16_t C = adds(hi(shl16(Y[8], 2), 21406), hi(shl16(Y[24], 2), 8866));
      const int16_t D = subs(hi(shl16(Y[8], 2), 8866), hi(shl16(Y[24], 2), 21406));
      half[set][0] = int16_t(adds(adds(A, C), 32) >> 6);
      half[set][1] = int16_t(adds(adds(B, D), 32) >> 6);
      half[set][2] = int16_t(adds(subs(B, D), 32) >> 6);
      half[set][3] = int16_t(adds(subs(A, C), 32) >> 6);
    }
    for (int z = 0; z < 4; ++z) {
      // Sum plus difference restores the even line of a pair, sum minus difference the odd one.
      // The row pass has finished reading b, so it can be overwritten.
      b[(2 * z) * 8 + h] = adds(half[0][z], half[1][z]);
      b[(2 * z + 1) * 8 + h] = subs(half[0][z], half[1][z]);
    }
  }
}

// A line pair collapses into one output row, so the difference rows 4..7 are not needed. Every
// step rounds down: a lone DC of 800 passes through 4525, 282 and 797 to 797 >> 3 = 99, where the
// full inverse gives 100.
void ownzoriDCT8x4x2To4x4Inv_16s(int16_t* b) {
  int16_t R[4][4];
  for (int v = 0; v < 4; ++v) {
    int32_t c[8];
    for (int u = 0; u < 8; ++u) c[u] = shl16(b[v * 8 + u], 4);
    int16_t t[8];
    for (int h = 0; h < 8; ++h) {
      int16_t p[8];
      for (int u = 0; u < 8; ++u) p[u] = hi(c[u], kB8[u][h]);
      t[h] = adds(adds(adds(p[0], p[1]), adds(p[2], p[3])), adds(adds(p[4], p[5]), adds(p[6], p[7])));
    }
    // Adding two neighbouring columns halves the width from 8 to 4.
    for (int j = 0; j < 4; ++j) R[v][j] = int16_t(adds(t[2 * j], t[2 * j + 1]) >> 5);
  }
  int16_t out[16];
  for (int j = 0; j < 4; ++j)
    for (int z = 0; z < 4; ++z) {
      int16_t p[4];
      for (int v = 0; v < 4; ++v) p[v] = hi(shl16(R[v][j], 3), kB4[v][z]);
      out[z * 4 + j] = int16_t(adds(adds(p[0], p[1]), adds(p[2], p[3])) >> 3);
    }
  // Elements 0..15 now hold the layout that the half-size converters read; 16..63 keep their old
  // coefficients.
  for (int i = 0; i < 16; ++i) b[i] = out[i];
}

namespace {

inline __m128i load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(int16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

}  // namespace

void ownzoriQuantInv_DV_16s(int16_t* c, const int16_t* t) {
  // Results are multiples of 4, because the shift follows the high-half product: 640 * 1024 >> 16
  // = 10 becomes 40.
  for (int k = 0; k < 64; k += 8) store(c + k, _mm_slli_epi16(_mm_mulhi_epi16(load(c + k), load(t + k)), 2));
}

void ownzoriQuantWeightBlockInv_DV_16s(int16_t* c, const int16_t* a, const int16_t* b) {
  for (int k = 0; k < 64; k += 8) {
    // Only the low 16 bits of the product with a are kept. For 640, a = 4 and b = 16384: 80 * 4 =
    // 320, and 320 * 16384 >> 16 = 80.
    const __m128i m = _mm_mullo_epi16(_mm_srai_epi16(load(c + k), 3), load(a + k));
    store(c + k, _mm_mulhi_epi16(m, load(b + k)));
  }
}

void ownzoriQuantWeightBlockInv_DV100_16s(int16_t* c, const int16_t* w, int32_t quantStep) {
  // The DC has its own scale and must be read before the loop overwrites element 0; it is put back
  // at the end.
  const int16_t dc = int16_t(c[0] >> 5);
  const __m128i s = _mm_set1_epi16(wrap16(quantStep));
  for (int k = 0; k < 64; k += 8) {
    // For levels stored as amplitude * 64, as the segment decoder writes them, the shift recovers
    // the amplitude. Level 640, step 4 and weight 20 give 10 * 4 * 20 >> 5 = 25.
    const __m128i m = _mm_mullo_epi16(_mm_srai_epi16(load(c + k), 6), s);
    const __m128i wk = load(w + k);
    // Interleaving the low and high halves forms full 32-bit products, so the shift by 5 loses no
    // upper bits; the pack then saturates and restores the lane order.
    const __m128i lo = _mm_mullo_epi16(m, wk), hiw = _mm_mulhi_epi16(m, wk);
    const __m128i p0 = _mm_srai_epi32(_mm_unpacklo_epi16(lo, hiw), 5);
    const __m128i p1 = _mm_srai_epi32(_mm_unpackhi_epi16(lo, hiw), 5);
    store(c + k, _mm_packs_epi32(p0, p1));
  }
  c[0] = dc;
}

}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZorStatus zoriQuantInv_DV_16s_C1I(int16_t* pCoeffs, const int16_t* pTable) {
  ZORVC_TRY(checkNotNull(pCoeffs, pTable));
  ownzoriQuantInv_DV_16s(pCoeffs, pTable);
  return StatusOk;
}

ZorStatus zoriQuantWeightBlockInv_DV_16s_C1I(int16_t* pCoeffs, const int16_t* pTableA, const int16_t* pTableB) {
  ZORVC_TRY(checkNotNull(pCoeffs, pTableA, pTableB));
  ownzoriQuantWeightBlockInv_DV_16s(pCoeffs, pTableA, pTableB);
  return StatusOk;
}

ZorStatus zoriQuantWeightBlockInv_DV100_16s_C1I(int16_t* pCoeffs, const int16_t* pWeights, int32_t quantStep) {
  ZORVC_TRY(checkNotNull(pCoeffs, pWeights));
  ownzoriQuantWeightBlockInv_DV100_16s(pCoeffs, pWeights, quantStep);
  return StatusOk;
}

ZorStatus zoriDCT2x4x8Frw_16s_C1I(int16_t* pSrcDst) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  ownzoriDCT2x4x8Frw_16s(pSrcDst);
  return StatusOk;
}

ZorStatus zoriDCT2x4x8Inv_16s_C1I(int16_t* pSrcDst) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  ownzoriDCT2x4x8Inv_16s(pSrcDst);
  return StatusOk;
}

// Needs a full block of coefficients on entry, but only the first 16 elements hold samples
// afterwards.
ZorStatus zoriDCT8x4x2To4x4Inv_DV_16s_C1I(int16_t* pSrcDst) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  ownzoriDCT8x4x2To4x4Inv_16s(pSrcDst);
  return StatusOk;
}

}  // extern "C"
