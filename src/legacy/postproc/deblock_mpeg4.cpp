/*
 * Smooths the eight lines that cross one edge of a block, in place, changing up to four samples on
 * each side. Each line of ten samples is judged by how many neighbouring differences are small: a
 * busy line gets a correction of the two samples at the edge, a flat one a nine-tap low-pass, and
 * a flat one with too wide a range stays as it is. The vector kernels load the lines into ten
 * registers, one per position, run one shared filter and store the result; for vertical edges they
 * transpose before and after. The ref namespace does the same calculation one line at a time. The
 * public functions check the pointer and quantiser, then call the vector kernels.
 */
#include <immintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/arith.h"
#include "core/checks.h"
#include "legacy/postproc/postproc.h"
#include "zorvc/legacy_h263.h"

namespace zorvc::postproc {

namespace {

// The step is widened before the product, and y may be negative to reach rows above the edge.
inline uint8_t* rowAt(uint8_t* p, int32_t step, int32_t y) { return p + intptr_t(step) * y; }
inline __m128i load8(const uint8_t* p) { return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))); }

// x // 8, halves away from zero.
inline __m128i div8Nearest(__m128i x) {
  // Works on the magnitude and restores the sign afterwards: 12 gives 2, -12 gives -2 and 11 gives
  // 1.
  return _mm_sign_epi16(_mm_srli_epi16(_mm_add_epi16(_mm_abs_epi16(x), _mm_set1_epi16(4)), 3), x);
}
// Takes a where the mask is set and b elsewhere. The blend looks at the top bit of each byte, so
// lanes must be all ones or all zeros.
inline __m128i select(__m128i mask, __m128i a, __m128i b) { return _mm_blendv_epi8(b, a, mask); }

// v[0..9]: the ten samples of eight lines in 16-bit lanes; v[1..8] are
// replaced by the filtered values.
void deblockLanes(__m128i v[10], int32_t QP, int32_t THR1, int32_t THR2) {
  // Byte samples differ by at most 255, so the clamp changes no outcome and lets the threshold fit
  // a 16-bit lane. At -1 no difference counts as small.
  const __m128i t = _mm_set1_epi16(int16_t(std::clamp(THR1, -1, 255)));
  // Starts at 9, and each difference above the threshold adds -1, which leaves the number of small
  // differences.
  __m128i eq = _mm_set1_epi16(9);
  for (int k = 0; k < 9; ++k) {
    const __m128i ad = _mm_abs_epi16(_mm_sub_epi16(v[k], v[k + 1]));
    eq = _mm_add_epi16(eq, _mm_cmpgt_epi16(ad, t));
  }
  const __m128i qp = _mm_set1_epi16(int16_t(QP));
  // The count lies in 0..9, so limiting THR2 to 10 keeps the meaning of larger values: every line
  // is then in default mode.
  const __m128i defaultMode = _mm_cmpgt_epi16(_mm_set1_epi16(int16_t(std::clamp(THR2, -1, 10))), eq);
  __m128i mx = v[1], mn = v[1];
  for (int k = 2; k <= 8; ++k) mx = _mm_max_epi16(mx, v[k]), mn = _mm_min_epi16(mn, v[k]);
  // Lanes in neither mode must come through unchanged.
  const __m128i dcMode = _mm_andnot_si128(defaultMode, _mm_cmpgt_epi16(_mm_add_epi16(qp, qp), _mm_sub_epi16(mx, mn)));

  // Default mode: v(4) and v(5) only.
  auto term = [&](int i) {  // (2 v(i) - 5 v(i+1) + 5 v(i+2) - 2 v(i+3)) // 8
    const __m128i inner = _mm_sub_epi16(v[i + 1], v[i + 2]), outer = _mm_sub_epi16(v[i], v[i + 3]);
    return div8Nearest(_mm_sub_epi16(_mm_add_epi16(outer, outer), _mm_add_epi16(_mm_slli_epi16(inner, 2), inner)));
  };
  const __m128i a30 = term(3), a31 = term(1), a32 = term(5);
  // The smallest of the three magnitudes with the sign of a30, so activity that is also present
  // beside the edge is not smoothed away.
  const __m128i a30p = _mm_sign_epi16(_mm_min_epi16(_mm_abs_epi16(a30), _mm_min_epi16(_mm_abs_epi16(a31), _mm_abs_epi16(a32))), a30);
  const __m128i da = _mm_sub_epi16(a30p, a30);
  __m128i d = div8Nearest(_mm_add_epi16(_mm_slli_epi16(da, 2), da));
  const __m128i diff = _mm_sub_epi16(v[4], v[5]);
  // Adding the sign bit before the shift makes the halving truncate towards zero, as C++ division
  // does: -3 gives -1.
  const __m128i half = _mm_srai_epi16(_mm_add_epi16(diff, _mm_srli_epi16(diff, 15)), 1);
  // Keeps d between 0 and half the step at the edge, so the two samples can meet but not cross.
  d = _mm_min_epi16(_mm_max_epi16(d, _mm_min_epi16(half, _mm_setzero_si128())), _mm_max_epi16(half, _mm_setzero_si128()));
  // Zeroes d in lanes outside default mode or with a30 too large, so it can be applied to all
  // lanes below.
  d = _mm_and_si128(d, _mm_and_si128(defaultMode, _mm_cmpgt_epi16(qp, _mm_abs_epi16(a30))));

  // DC-offset mode over the padded sequence e(-3..12).
  const __m128i p0 = select(_mm_cmpgt_epi16(qp, _mm_abs_epi16(_mm_sub_epi16(v[1], v[0]))), v[0], v[1]);
  const __m128i p9 = select(_mm_cmpgt_epi16(qp, _mm_abs_epi16(_mm_sub_epi16(v[8], v[9]))), v[9], v[8]);
  __m128i e[16];
  // A copy of the input, so each output is computed from unfiltered samples.
  for (int k = 0; k < 16; ++k) e[k] = k <= 3 ? p0 : k >= 12 ? p9 : v[k - 3];  // e[k] = sequence(k - 3)
  // Weights 1 1 2 2 4 2 2 1 1 as (pairs of ones) + 2 (pairs of twos) + 4 centre.
  __m128i out[9];
  for (int k = 1; k <= 8; ++k) {
    const __m128i* c = e + k + 3;  // centre
    const __m128i ones = _mm_add_epi16(_mm_add_epi16(c[-4], c[-3]), _mm_add_epi16(c[3], c[4]));
    const __m128i twos = _mm_add_epi16(_mm_add_epi16(c[-2], c[-1]), _mm_add_epi16(c[1], c[2]));
    // The weights sum to 16, so the largest total is 16 * 255 + 8 = 4088, well within a 16-bit
    // lane.
    const __m128i s = _mm_add_epi16(_mm_add_epi16(ones, _mm_set1_epi16(8)), _mm_slli_epi16(_mm_add_epi16(twos, _mm_add_epi16(c[0], c[0])), 1));
    out[k] = _mm_srli_epi16(s, 4);
  }
  for (int k = 1; k <= 8; ++k) {
    __m128i r = select(dcMode, out[k], v[k]);
    if (k == 4) r = _mm_sub_epi16(r, d);
    if (k == 5) r = _mm_add_epi16(r, d);
    v[k] = r;
  }
}

// Ten rows from p - 5 rows, eight columns.
void deblockRows(uint8_t* p, int32_t step, int32_t QP, int32_t THR1, int32_t THR2) {
  __m128i v[10];
  // p is the first row below the edge. Rows -5 and 4 are read for the decision but not written
  // back.
  for (int k = 0; k < 10; ++k) v[k] = load8(rowAt(p, step, k - 5));
  deblockLanes(v, QP, THR1, THR2);
  for (int k = 1; k <= 8; ++k)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rowAt(p, step, k - 5)), _mm_packus_epi16(v[k], v[k]));
}

}  // namespace

void ownzoriFilterDeblockingHorEdge_MPEG4(uint8_t* pSrcDst, int32_t step, int32_t QP, int32_t THR1, int32_t THR2) {
  deblockRows(pSrcDst, step, QP, THR1, THR2);
}

namespace {
// 8x8 byte transpose: in[i] holds row i in its low 8 bytes; out[j] holds
// columns 2j and 2j + 1.
inline void transpose8x8(const __m128i in[8], __m128i out[4]) {
  // Three rounds of interleaving bytes, pairs and fours turn rows into columns, two to a register.
  const __m128i t0 = _mm_unpacklo_epi8(in[0], in[1]), t1 = _mm_unpacklo_epi8(in[2], in[3]);
  const __m128i t2 = _mm_unpacklo_epi8(in[4], in[5]), t3 = _mm_unpacklo_epi8(in[6], in[7]);
  const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
  const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
  out[0] = _mm_unpacklo_epi32(u0, u2), out[1] = _mm_unpackhi_epi32(u0, u2);
  out[2] = _mm_unpacklo_epi32(u1, u3), out[3] = _mm_unpackhi_epi32(u1, u3);
}
}  // namespace

// Columns -5..2 by an 8x8 transpose, columns 3 and 4 as 16-bit pairs; only
// the columns that may change (-4..3) are written back.
void ownzoriFilterDeblockingVerEdge_MPEG4(uint8_t* pSrcDst, int32_t step, int32_t QP, int32_t THR1, int32_t THR2) {
  __m128i rows[8], cols[4];
  alignas(16) uint16_t tail[8];
  for (int y = 0; y < 8; ++y) {
    uint8_t* r = rowAt(pSrcDst, step, y);
    rows[y] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r - 5));
    // Copies just two bytes, so nothing beyond column 4 is read. Column 3 lands in the low byte
    // and column 4 in the high byte, which the mask and shift below separate.
    std::memcpy(&tail[y], r + 3, 2);
  }
  transpose8x8(rows, cols);
  __m128i v[10];
  for (int k = 0; k < 8; ++k) v[k] = _mm_cvtepu8_epi16(k & 1 ? _mm_srli_si128(cols[k >> 1], 8) : cols[k >> 1]);
  const __m128i t = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
  v[8] = _mm_and_si128(t, _mm_set1_epi16(0xFF));
  v[9] = _mm_srli_epi16(t, 8);
  deblockLanes(v, QP, THR1, THR2);
  __m128i back[8];
  for (int k = 0; k < 8; ++k) back[k] = _mm_packus_epi16(v[k + 1], v[k + 1]);
  transpose8x8(back, cols);
  // Transposing the eight filtered columns gives rows again, and the store starts at column -4 to
  // match v[1].
  for (int y = 0; y < 8; ++y)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rowAt(pSrcDst, step, y) - 4), y & 1 ? _mm_srli_si128(cols[y >> 1], 8) : cols[y >> 1]);
}

namespace ref {

namespace {
inline int32_t sign(int32_t x) { return (x > 0) - (x < 0); }
inline int32_t div8Nearest(int32_t x) { return sign(x) * ((std::abs(x) + 4) >> 3); }
}  // namespace

namespace {
// One line; its samples v(0)..v(9) lie at p + (k - 5) * across.
void deblockLine(uint8_t* p, intptr_t across, int32_t QP, int32_t THR1, int32_t THR2) {
  int32_t v[10];
  for (int k = 0; k < 10; ++k) v[k] = p[(k - 5) * across];
  const int32_t T = std::clamp(THR1, -1, 255);
  int32_t eq = 0;
  for (int k = 0; k < 9; ++k) eq += std::abs(v[k] - v[k + 1]) <= T;
  int32_t out[10];
  // Starting from the input means that a line no mode changes is written back with its own values.
  std::copy(v, v + 10, out);
  if (eq < THR2) {
    const int32_t a30 = div8Nearest(2 * v[3] - 5 * v[4] + 5 * v[5] - 2 * v[6]);
    const int32_t a31 = div8Nearest(2 * v[1] - 5 * v[2] + 5 * v[3] - 2 * v[4]);
    const int32_t a32 = div8Nearest(2 * v[5] - 5 * v[6] + 5 * v[7] - 2 * v[8]);
    if (std::abs(a30) < QP) {
      const int32_t a30p = sign(a30) * std::min({std::abs(a30), std::abs(a31), std::abs(a32)});
      const int32_t bound = (v[4] - v[5]) / 2;
      // Example for a default-mode line with five samples of 10, five of 18 and QP = 10: a30 = 3,
      // a31 = a32 = 0, so -15 rounds to -2, within the bound of -4. The edge samples become 12 and
      // 16.
      const int32_t d = std::clamp(div8Nearest(5 * (a30p - a30)), std::min(0, bound), std::max(0, bound));
      out[4] = v[4] - d;
      out[5] = v[5] + d;
    }
  } else if (*std::max_element(v + 1, v + 9) - *std::min_element(v + 1, v + 9) < 2 * QP) {
    const int32_t p0 = std::abs(v[1] - v[0]) < QP ? v[0] : v[1];
    const int32_t p9 = std::abs(v[8] - v[9]) < QP ? v[9] : v[8];
    // Positions outside 1..8 read the padding values, so the nine taps never index outside v.
    auto e = [&](int k) { return k < 1 ? p0 : k > 8 ? p9 : v[k]; };
    const int32_t w[9] = {1, 1, 2, 2, 4, 2, 2, 1, 1};
    for (int k = 1; k <= 8; ++k) {
      int32_t s = 8;
      for (int j = -4; j <= 4; ++j) s += w[j + 4] * e(k + j);
      out[k] = s >> 4;
    }
  }
  for (int k = 1; k <= 8; ++k) p[(k - 5) * across] = uint8_t(out[k]);
}
}  // namespace

// Neighbouring samples of a line are one row apart here and one byte apart for the vertical edge.
void ownzoriFilterDeblockingHorEdge_MPEG4(uint8_t* pSrcDst, int32_t step, int32_t QP, int32_t THR1, int32_t THR2) {
  for (int x = 0; x < 8; ++x) deblockLine(pSrcDst + x, step, QP, THR1, THR2);
}
void ownzoriFilterDeblockingVerEdge_MPEG4(uint8_t* pSrcDst, int32_t step, int32_t QP, int32_t THR1, int32_t THR2) {
  for (int y = 0; y < 8; ++y) deblockLine(rowAt(pSrcDst, step, y), 1, QP, THR1, THR2);
}

}  // namespace ref

}  // namespace zorvc::postproc

using namespace zorvc;
using namespace zorvc::postproc;

namespace {
using DeblockKernel = void (*)(uint8_t*, int32_t, int32_t, int32_t, int32_t);
// QP must be 1..31. The thresholds need no check, because the kernels accept any value.
inline ZorStatus deblock(DeblockKernel kernel, uint8_t* pSrcDst, int32_t step, int32_t QP, int32_t THR1, int32_t THR2) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  if (QP < 1 || QP > 31) return StatusBadQuantiser;
  kernel(pSrcDst, step, QP, THR1, THR2);
  return StatusOk;
}
}  // namespace

// pSrcDst is the first sample below the edge. Five rows on each side of it must be readable.
ZorStatus zoriFilterDeblocking8x8HorEdge_MPEG4_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t QP, int32_t THR1,
                                                       int32_t THR2) {
  return deblock(&ownzoriFilterDeblockingHorEdge_MPEG4, pSrcDst, step, QP, THR1, THR2);
}
// pSrcDst is the first sample to the right of the edge, and five columns on each side must be
// readable. The unqualified name picks the vector kernel, not the one in ref.
ZorStatus zoriFilterDeblocking8x8VerEdge_MPEG4_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t QP, int32_t THR1,
                                                       int32_t THR2) {
  return deblock(&ownzoriFilterDeblockingVerEdge_MPEG4, pSrcDst, step, QP, THR1, THR2);
}
