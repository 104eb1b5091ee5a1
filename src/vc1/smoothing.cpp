// Overlap smoothing: 16-bit saturating arithmetic on eight lines at once.
#include "vc1/smoothing.h"

#include <immintrin.h>

#include "core/arith.h"
#include "core/checks.h"
#include "vc1/vc1_util.h"
#include "zorvc/vc1.h"

namespace zorvc::vc1 {

namespace {

// r0 by position along the edge: 4 even, 3 odd; or one value throughout.
inline __m128i roundPattern(int32_t rounding) {
  if (rounding == 1) return _mm_set1_epi16(3);
  if (rounding == 2) return _mm_set1_epi16(4);
  return _mm_setr_epi16(4, 3, 4, 3, 4, 3, 4, 3);
}

// x[0..3] -> y[0..3] for 8 lines.
template <bool Horizontal>
inline void smooth8(__m128i* x, __m128i r0) {
  // The two roundings of a line add up to 7, so a line with r0 = 4 has r1 = 3 and the reverse.
  const __m128i r1 = _mm_sub_epi16(_mm_set1_epi16(7), r0);
  // The differences d and e are taken from the unsmoothed values, so both must be ready before any
  // x is replaced.
  const __m128i d = _mm_subs_epi16(x[3], x[0]);
  // The order of the saturating steps differs by edge direction and must be kept. With x[2] =
  // 30000, d = 10000 and x[1] = 20000, the horizontal form gives 32767 - 20000 = 12767, while the
  // vertical form gives 20000.
  const __m128i e = Horizontal ? _mm_subs_epi16(_mm_adds_epi16(x[2], d), x[1])
                               : _mm_adds_epi16(_mm_subs_epi16(x[2], x[1]), d);
  // A step of 0, 0, 80, 80 on an even line has d = 80 and e = 160. The four corrections are 84 >>
  // 3 = 10, 163 >> 3 = 20, -156 >> 3 = -20 and -77 >> 3 = -10, so the line becomes 10, 20, 60, 70.
  x[0] = _mm_adds_epi16(x[0], _mm_srai_epi16(_mm_adds_epi16(d, r0), 3));
  x[1] = _mm_adds_epi16(x[1], _mm_srai_epi16(_mm_adds_epi16(e, r1), 3));
  x[2] = _mm_adds_epi16(x[2], _mm_srai_epi16(_mm_subs_epi16(r0, e), 3));
  x[3] = _mm_adds_epi16(x[3], _mm_srai_epi16(_mm_subs_epi16(r1, d), 3));
}

// Clips eight lanes to 0..255; the low eight bytes of the result hold them in order.
inline __m128i bytes8(__m128i v) { return _mm_packus_epi16(v, v); }

// Loads the two rows on each side of the edge, so pUpper must point at the second row above it and
// pLower at the first row below. Each lane is one column, so the rounding alternates by column.
// The sources are only read.
void horRows(const int16_t* pUpper, int32_t upperStep, const int16_t* pLower, int32_t lowerStep, __m128i* x) {
  x[0] = loadRow<8>(bytesAt(pUpper, upperStep, 0));
  x[1] = loadRow<8>(bytesAt(pUpper, upperStep, 1));
  x[2] = loadRow<8>(bytesAt(pLower, lowerStep, 0));
  x[3] = loadRow<8>(bytesAt(pLower, lowerStep, 1));
  smooth8<true>(x, roundPattern(0));
}

// Gathers the two columns of each side into x[0..3] (lanes = rows); built
// from scalars in registers, not through memory.
inline __m128i column(const int16_t* p, int32_t step, int c) {
  // Lane r holds row r, which lets smooth8 treat a vertical edge just like a horizontal one.
  return _mm_setr_epi16(load16(p, step, 0, c), load16(p, step, 1, c), load16(p, step, 2, c), load16(p, step, 3, c),
                        load16(p, step, 4, c), load16(p, step, 5, c), load16(p, step, 6, c), load16(p, step, 7, c));
}
// Columns 0 and 1 are read on both sides, so pLeft must point two values before the edge and
// pRight at the first value after it.
void verGather(const int16_t* pLeft, int32_t leftStep, const int16_t* pRight, int32_t rightStep, __m128i* x) {
  x[0] = column(pLeft, leftStep, 0);
  x[1] = column(pLeft, leftStep, 1);
  x[2] = column(pRight, rightStep, 0);
  x[3] = column(pRight, rightStep, 1);
}
// Writes the smoothed values back into both source blocks at 16 bits, before any clipping to
// bytes, so later passes over those blocks see them unclipped. The array c also stays with the
// caller, which builds its output bytes from it.
void verScatter(int16_t* pLeft, int32_t leftStep, int16_t* pRight, int32_t rightStep, const __m128i* x,
                int16_t (&c)[4][8]) {
  for (int i = 0; i < 4; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(c[i]), x[i]);
  for (int r = 0; r < 8; ++r) {
    store16(pLeft, leftStep, r, 0, c[0][r]), store16(pLeft, leftStep, r, 1, c[1][r]);
    store16(pRight, rightStep, r, 0, c[2][r]), store16(pRight, rightStep, r, 1, c[3][r]);
  }
}
inline uint8_t clampByte(int16_t v) { return clipU8(v); }

}  // namespace

void ownzoriSmoothHorEdge8_VC1_16s8u_C1R(const int16_t* pUpper, int32_t upperStep, const int16_t* pLower,
                                         int32_t lowerStep, uint8_t* pDst, int32_t dstStep) {
  __m128i x[4];
  horRows(pUpper, upperStep, pLower, lowerStep, x);
  // pDst points at the first row below the edge, so rows -2 to 1 are written and two valid rows
  // must exist above it.
  for (int i = 0; i < 4; ++i) storeBytes<8>(pDst + ptrdiff_t(i - 2) * dstStep, bytes8(x[i]));
}

void ownzoriSmoothHorEdge8_VC1_16s8u_P2C2R(const int16_t* pUpperU, int32_t upperUStep, const int16_t* pLowerU,
                                           int32_t lowerUStep, const int16_t* pUpperV, int32_t upperVStep,
                                           const int16_t* pLowerV, int32_t lowerVStep, uint8_t* pDst,
                                           int32_t dstStep) {
  __m128i u[4], v[4];
  horRows(pUpperU, upperUStep, pLowerU, lowerUStep, u);
  horRows(pUpperV, upperVStep, pLowerV, lowerVStep, v);
  for (int i = 0; i < 4; ++i)
    storeBytes<16>(pDst + ptrdiff_t(i - 2) * dstStep, _mm_unpacklo_epi8(bytes8(u[i]), bytes8(v[i])));
}

// Smooths eight rows across a vertical edge with two results: 16-bit values written back to the
// sources and clipped bytes written to pDst. The rounding argument goes straight to roundPattern.
void ownzoriSmoothVerEdge8_VC1_16s8u_C1R(int16_t* pLeft, int32_t leftStep, int16_t* pRight, int32_t rightStep,
                                         uint8_t* pDst, int32_t dstStep, int32_t rounding) {
  __m128i x[4];
  verGather(pLeft, leftStep, pRight, rightStep, x);
  smooth8<false>(x, roundPattern(rounding));
  alignas(16) int16_t c[4][8];
  verScatter(pLeft, leftStep, pRight, rightStep, x, c);
  for (int r = 0; r < 8; ++r) {
    uint8_t* d = pDst + ptrdiff_t(r) * dstStep;
    // pDst points at the first pixel right of the edge, so each row writes bytes -2 to 1.
    for (int i = 0; i < 4; ++i) d[i - 2] = clampByte(c[i][r]);
  }
}

// U and V are smoothed on their own with the same alternating rounding and meet only in the output
// bytes.
void ownzoriSmoothVerEdge8_VC1_16s8u_P2C2R(int16_t* pLeftU, int32_t leftUStep, int16_t* pRightU, int32_t rightUStep,
                                           int16_t* pLeftV, int32_t leftVStep, int16_t* pRightV,
                                           int32_t rightVStep, uint8_t* pDst, int32_t dstStep) {
  __m128i u[4], v[4];
  verGather(pLeftU, leftUStep, pRightU, rightUStep, u);
  verGather(pLeftV, leftVStep, pRightV, rightVStep, v);
  smooth8<false>(u, roundPattern(0));
  smooth8<false>(v, roundPattern(0));
  alignas(16) int16_t cu[4][8], cv[4][8];
  verScatter(pLeftU, leftUStep, pRightU, rightUStep, u, cu);
  verScatter(pLeftV, leftVStep, pRightV, rightVStep, v, cv);
  for (int r = 0; r < 8; ++r) {
    uint8_t* d = pDst + ptrdiff_t(r) * dstStep;
    // Each pair takes two bytes: i = 0 writes U at -4 and V at -3, and i = 3 writes U at 2 and V
    // at 3.
    for (int i = 0; i < 4; ++i) d[2 * i - 4] = clampByte(cu[i][r]), d[2 * i - 3] = clampByte(cv[i][r]);
  }
}

namespace ref {

// Scalar form of smooth8 for one line. Each sat16 stands where the vector code saturates, so the
// nesting in e must change together with smooth8.
void smoothLine(int16_t* x, int r0, bool horizontal) {
  const int r1 = 7 - r0;
  const int16_t d = sat16(x[3] - x[0]);
  const int16_t e = horizontal ? sat16(sat16(x[2] + d) - x[1]) : sat16(sat16(x[2] - x[1]) + d);
  x[0] = sat16(x[0] + (sat16(d + r0) >> 3));
  x[1] = sat16(x[1] + (sat16(e + r1) >> 3));
  x[2] = sat16(x[2] + (sat16(r0 - e) >> 3));
  x[3] = sat16(x[3] + (sat16(r1 - d) >> 3));
}

void ownzoriSmoothHorEdge8_VC1_16s8u_C1R(const int16_t* pUpper, int32_t upperStep, const int16_t* pLower,
                                         int32_t lowerStep, uint8_t* pDst, int32_t dstStep) {
  for (int c = 0; c < 8; ++c) {
    int16_t x[4] = {load16(pUpper, upperStep, 0, c), load16(pUpper, upperStep, 1, c), load16(pLower, lowerStep, 0, c),
                    load16(pLower, lowerStep, 1, c)};
    // Rounding follows the column here, 4 on even and 3 on odd columns, as roundPattern(0) does by
    // lane.
    smoothLine(x, (c & 1) ? 3 : 4, true);
    for (int i = 0; i < 4; ++i) pDst[ptrdiff_t(i - 2) * dstStep + c] = clipU8(x[i]);
  }
}

void ownzoriSmoothVerEdge8_VC1_16s8u_C1R(int16_t* pLeft, int32_t leftStep, int16_t* pRight, int32_t rightStep,
                                         uint8_t* pDst, int32_t dstStep, int32_t rounding) {
  for (int r = 0; r < 8; ++r) {
    int16_t x[4] = {load16(pLeft, leftStep, r, 0), load16(pLeft, leftStep, r, 1), load16(pRight, rightStep, r, 0),
                    load16(pRight, rightStep, r, 1)};
    // The same three rounding choices as roundPattern, with the row number deciding in the
    // alternating case.
    smoothLine(x, rounding == 1 ? 3 : rounding == 2 ? 4 : (r & 1) ? 3 : 4, false);
    // The write-back keeps the 16-bit values; only the bytes for pDst are clipped.
    store16(pLeft, leftStep, r, 0, x[0]), store16(pLeft, leftStep, r, 1, x[1]);
    store16(pRight, rightStep, r, 0, x[2]), store16(pRight, rightStep, r, 1, x[3]);
    for (int i = 0; i < 4; ++i) pDst[ptrdiff_t(r) * dstStep + i - 2] = clipU8(x[i]);
  }
}

}  // namespace ref

namespace {

// A field pass's view of a source: the rows of one field.
struct FieldRows {
  // Points at the first row of the chosen field; step is the distance in bytes between rows of
  // that same field.
  int16_t* p;
  int32_t step;
};
FieldRows fieldRows(int16_t* p, int32_t step, bool fieldOrder, bool bottom) {
  // In field order the block holds the eight top rows first and the eight bottom rows after them,
  // so the step stays as it is and the bottom field starts at row 8.
  if (fieldOrder) return {bottom ? reinterpret_cast<int16_t*>(bytesAt(p, step, 8)) : p, step};
  // Frame order: every other row; the bottom field starts one row down
  // (the step rounded toward zero to an even byte count).
  const int32_t evenStep = step >= 0 ? (step & ~1) : -((-step) & ~1);
  return {bottom ? reinterpret_cast<int16_t*>(reinterpret_cast<uint8_t*>(p) + evenStep) : p,
          int32_t(uint32_t(step) * 2u)};
}

}  // namespace

}  // namespace zorvc::vc1

using namespace zorvc;
using namespace zorvc::vc1;

ZorStatus zoriSmoothingChroma_HorEdge_VC1_16s8u_C1R(const int16_t* pSrcUpper, int32_t srcUpperStep,
                                                    const int16_t* pSrcLower, int32_t srcLowerStep, uint8_t* pDst,
                                                    int32_t dstStep) {
  // The pointers are tested before any row is read; the steps go to the kernel unchecked.
  ZORVC_TRY(checkNotNull(pSrcUpper, pSrcLower, pDst));
  ownzoriSmoothHorEdge8_VC1_16s8u_C1R(pSrcUpper, srcUpperStep, pSrcLower, srcLowerStep, pDst, dstStep);
  return StatusOk;
}

ZorStatus zoriSmoothingChroma_HorEdge_VC1_16s8u_P2C2R(const int16_t* pSrcUpperU, int32_t srcUpperUStep,
                                                      const int16_t* pSrcLowerU, int32_t srcLowerUStep,
                                                      const int16_t* pSrcUpperV, int32_t srcUpperVStep,
                                                      const int16_t* pSrcLowerV, int32_t srcLowerVStep, uint8_t* pDst,
                                                      int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pSrcUpperU, pSrcLowerU, pDst, pSrcUpperV, pSrcLowerV));
  ownzoriSmoothHorEdge8_VC1_16s8u_P2C2R(pSrcUpperU, srcUpperUStep, pSrcLowerU, srcLowerUStep, pSrcUpperV,
                                        srcUpperVStep, pSrcLowerV, srcLowerVStep, pDst, dstStep);
  return StatusOk;
}

// The source pointers are not const because the smoothed columns are written back into them,
// unlike for horizontal edges.
ZorStatus zoriSmoothingChroma_VerEdge_VC1_16s8u_C1R(int16_t* pSrcLeft, int32_t srcLeftStep, int16_t* pSrcRight,
                                                    int32_t srcRightStep, uint8_t* pDst, int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pSrcLeft, pSrcRight, pDst));
  // The final 0 selects rounding that alternates from row to row.
  ownzoriSmoothVerEdge8_VC1_16s8u_C1R(pSrcLeft, srcLeftStep, pSrcRight, srcRightStep, pDst, dstStep, 0);
  return StatusOk;
}

ZorStatus zoriSmoothingChroma_VerEdge_VC1_16s8u_P2C2R(int16_t* pSrcLeftU, int32_t srcLeftUStep, int16_t* pSrcRightU,
                                                      int32_t srcRightUStep, int16_t* pSrcLeftV, int32_t srcLeftVStep,
                                                      int16_t* pSrcRightV, int32_t srcRightVStep, uint8_t* pDst,
                                                      int32_t dstStep) {
  ZORVC_TRY(checkNotNull(pSrcLeftU, pSrcRightU, pDst, pSrcLeftV, pSrcRightV));
  ownzoriSmoothVerEdge8_VC1_16s8u_P2C2R(pSrcLeftU, srcLeftUStep, pSrcRightU, srcRightUStep, pSrcLeftV, srcLeftVStep,
                                        pSrcRightV, srcRightVStep, pDst, dstStep);
  return StatusOk;
}

ZorStatus zoriSmoothingLuma_HorEdge_VC1_16s8u_C1R(const int16_t* pSrcUpper, int32_t srcUpperStep,
                                                  const int16_t* pSrcLower, int32_t srcLowerStep, uint8_t* pDst,
                                                  int32_t dstStep, int32_t edgeFlags) {
  ZORVC_TRY(checkNotNull(pSrcUpper, pSrcLower, pDst));
  // Either of the two low bits turns on the left eight columns, and either of the next two the
  // right eight. With no bit set nothing is written and the call still succeeds.
  if (edgeFlags & 3) ownzoriSmoothHorEdge8_VC1_16s8u_C1R(pSrcUpper, srcUpperStep, pSrcLower, srcLowerStep, pDst, dstStep);
  if (edgeFlags & 12)
    ownzoriSmoothHorEdge8_VC1_16s8u_C1R(pSrcUpper + 8, srcUpperStep, pSrcLower + 8, srcLowerStep, pDst + 8, dstStep);
  return StatusOk;
}

ZorStatus zoriSmoothingLuma_VerEdge_VC1_16s8u_C1R(int16_t* pSrcLeft, int32_t srcLeftStep, int16_t* pSrcRight,
                                                  int32_t srcRightStep, uint8_t* pDst, int32_t dstStep,
                                                  int32_t fieldMode, int32_t edgeFlags) {
  ZORVC_TRY(checkNotNull(pSrcLeft, pSrcRight, pDst));
  if (edgeFlags == 0) return StatusOk;
  // With both sides in frame order, the flags choose the upper and lower eight rows separately.
  // The second call starts at row 8, which is even, so the alternating rounding carries on without
  // a break.
  if (fieldMode == 0) {
    if (edgeFlags & 3) ownzoriSmoothVerEdge8_VC1_16s8u_C1R(pSrcLeft, srcLeftStep, pSrcRight, srcRightStep, pDst, dstStep, 0);
    if (edgeFlags & 12)
      ownzoriSmoothVerEdge8_VC1_16s8u_C1R(reinterpret_cast<int16_t*>(bytesAt(pSrcLeft, srcLeftStep, 8)), srcLeftStep,
                                          reinterpret_cast<int16_t*>(bytesAt(pSrcRight, srcRightStep, 8)),
                                          srcRightStep, bytesAt(pDst, dstStep, 8), dstStep, 0);
    return StatusOk;
  }
  // An unknown mode leaves all buffers untouched and still returns StatusOk.
  if (fieldMode < 1 || fieldMode > 3) return StatusOk;
  // Mode 1 means only the right block is in field order, 2 only the left, and 3 both.
  const bool leftField = fieldMode >= 2, rightField = fieldMode & 1;
  const int32_t fieldDstStep = int32_t(uint32_t(dstStep) * 2u);
  // Each pass takes eight rows of one field, so the two passes cover all 16 rows. Here edgeFlags
  // only has to be non-zero; its single bits are not looked at.
  for (int bottom = 0; bottom < 2; ++bottom) {
    const FieldRows l = fieldRows(pSrcLeft, srcLeftStep, leftField, bottom);
    const FieldRows r = fieldRows(pSrcRight, srcRightStep, rightField, bottom);
    // The output is in frame order: the top field goes to the even rows and the bottom field to
    // the odd ones. Rounding is 4 for the top and 3 for the bottom, so each output row gets the
    // value that the alternating pattern of frame mode would give it.
    ownzoriSmoothVerEdge8_VC1_16s8u_C1R(l.p, l.step, r.p, r.step, bytesAt(pDst, dstStep, bottom), fieldDstStep,
                                        bottom ? 1 : 2);
  }
  return StatusOk;
}
