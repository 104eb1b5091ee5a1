// 8x8 chroma intra prediction: one plane, two planes, interleaved U/V.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/checks.h"
#include "h264/residual/intra_kernels.h"
#include "zorvc/h264_residual.h"

namespace zorvc {
namespace {

// The values match the order of the two chroma kernel tables and are also used as template
// arguments below.
enum Mode : uint32_t { kDC = 0, kHorizontal = 1, kVertical = 2, kPlane = 3 };

// Per-plane prediction parameters, gathered from neighbours `stride` bytes
// apart (1, or 2 for interleaved planes).
struct Dc4 {
  int32_t q[4];  // top-left, top-right, bottom-left, bottom-right quadrants
};

// Sums each neighbour side in halves of four samples and gives one mean per 4x4 quadrant. It
// finishes reading before the caller stores a row, so the prediction can overwrite p in place.
Dc4 dcValues(const uint8_t* p, int32_t step, int32_t stride, bool top, bool left) {
  int32_t t0 = 0, t1 = 0, l0 = 0, l1 = 0;
  if (top)
    for (int x = 0; x < 4; ++x) {
      // With stride 2 the index steps over the other plane's bytes, so p selects U and p + 1
      // selects V.
      t0 += p[stride * x - ptrdiff_t(step)];
      t1 += p[stride * (x + 4) - ptrdiff_t(step)];
    }
  if (left)
    for (int y = 0; y < 4; ++y) {
      l0 += p[ptrdiff_t(step) * y - stride];
      l1 += p[ptrdiff_t(step) * (y + 4) - stride];
    }
  // The quadrants on the main diagonal average both sides; top-right uses just the top and
  // bottom-left just the left, the sides they touch. Top all 10 and left all 20 give 15, 10, 20,
  // 15.
  if (top && left) return {{(t0 + l0 + 4) >> 3, (t1 + 2) >> 2, (l1 + 2) >> 2, (t1 + l1 + 4) >> 3}};
  // With one side present its halves serve the quadrants in line with them: the top's by column
  // here, the left's by row below.
  if (top) return {{(t0 + 2) >> 2, (t1 + 2) >> 2, (t0 + 2) >> 2, (t1 + 2) >> 2}};
  if (left) return {{(l0 + 2) >> 2, (l0 + 2) >> 2, (l1 + 2) >> 2, (l1 + 2) >> 2}};
  // DC needs no neighbour, so this is a regular result and not an error.
  return {{128, 128, 128, 128}};
}

// a is the base without its rounding term 16; b and c are the slopes per sample in x and y, in
// units of 1/32.
struct PlaneParams {
  int32_t a, b, c;
};

// The i = 3 terms of both sums reach p[-1, -1], so the plane needs the corner as well as top and
// left. For a top row rising by 1 per sample the differences are 2, 4, 6, 8, h is 2 + 8 + 18 + 32
// = 60 and b is (2040 + 32) >> 6 = 32, one whole step after the final shift by 5.
PlaneParams planeParams(const uint8_t* p, int32_t step, int32_t stride) {
  auto at = [&](int x, int y) { return int32_t(p[ptrdiff_t(step) * y + ptrdiff_t(stride) * x]); };
  int32_t h = 0, v = 0;
  for (int i = 0; i < 4; ++i) {
    h += (i + 1) * (at(4 + i, -1) - at(2 - i, -1));
    v += (i + 1) * (at(-1, 4 + i) - at(-1, 2 - i));
  }
  return {16 * (at(-1, 7) + at(7, -1)), (34 * h + 32) >> 6, (34 * v + 32) >> 6};
}

// Row 0 of a plane prediction in 16-bit lanes x = 0..7, before the shift.
inline __m128i planeRow0(const PlaneParams& q) {
  // Row 0 lies three rows above the plane's origin, hence -3 * c; the 16 rounds the later shift by
  // 5. Each following row is then one addition of c.
  return _mm_add_epi16(_mm_mullo_epi16(_mm_set1_epi16(int16_t(q.b)), _mm_setr_epi16(-3, -2, -1, 0, 1, 2, 3, 4)),
                       _mm_set1_epi16(int16_t(q.a - 3 * q.c + 16)));
}

// Writes exactly 8 bytes, so what lies right of the block is left alone.
inline void store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
// Stores the upper 8 bytes, which lets planeOne pack two rows into one vector.
inline void store8High(uint8_t* p, __m128i v) {
  _mm_storeh_pi(reinterpret_cast<__m64*>(p), _mm_castsi128_ps(v));
}
inline void store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Plane prediction of one plane (stride 1). H' is a byte dot product of
// [p[-1..6, -1] | p[0..7, -1]] summed in 32-bit lanes; V' and a are formed in
// general registers from the left column's bytes (gathering them into a
// vector took a byte insert each, which cost more than the scalar sums);
// b and c by one rounded product; every row fits 16-bit lanes for 8-bit
// samples.
[[gnu::always_inline]] inline void planeOne(uint8_t* p, int32_t step) {
  const ptrdiff_t s = step;
  const uint8_t* top = p - s;
  const uint8_t* l = p - 1;
  // Two 8-byte loads, one starting at the corner and one a sample later, cover p[-1..7, -1] and
  // read nothing past p[7, -1].
  const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top - 1));
  const __m128i ht = _mm_castps_si128(_mm_loadh_pi(_mm_castsi128_ps(t), reinterpret_cast<const __m64*>(top)));
  // V' in general registers (p[-1, 3] has weight 0).
  const int32_t v = (l[4 * s] - l[2 * s]) + 2 * (l[5 * s] - l[s]) + 3 * (l[6 * s] - l[0]) + 4 * (l[7 * s] - top[-1]);
  // The first load carries weights -4..3, with 0 on p[3, -1]. Of the second just its last byte,
  // p[7, -1], counts, with weight 4, which would not have fitted into the first eight bytes.
  const __m128i wh = _mm_setr_epi8(-4, -3, -2, -1, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 4);
  // A byte pair contributes at most 5 * 255 and at least -7 * 255, so maddubs cannot saturate
  // before the words are widened to 32 bits.
  __m128i hv = _mm_madd_epi16(_mm_maddubs_epi16(ht, wh), _mm_set1_epi16(1));
  hv = _mm_add_epi32(hv, _mm_shuffle_epi32(hv, 0x4E));
  hv = _mm_add_epi32(hv, _mm_shuffle_epi32(hv, 0xB1));  // H' in every lane
  hv = _mm_insert_epi32(hv, v, 2);                       // H', H', V', H' (|H'|, |V'| <= 2550)
  // (34 x + 32) >> 6 as a rounded high product: (x * 34 * 512 + 2^14) >> 15,
  // exact for every 16-bit x; b in lane 0, c in lane 4.
  hv = _mm_mulhrs_epi16(hv, _mm_set1_epi16(34 * 512));
  // Spreads word 0 (b) and, in the next line, word 4 (c) over all eight lanes. Word 4 is the low
  // half of the 32-bit lane where V' was inserted.
  const __m128i b = _mm_shuffle_epi8(hv, _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1));
  const __m128i c = _mm_shuffle_epi8(hv, _mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9));
  // a + 16 = 16 (p[-1, 7] + p[7, -1] + 1).
  const __m128i a = _mm_set1_epi16(int16_t(16 * (l[7 * s] + top[7] + 1)));
  const __m128i c2 = _mm_add_epi16(c, c);
  // a already holds the rounding 16; subtracting c2 + c, that is 3c, gives row 0, and v1 is the
  // row after it.
  __m128i v0 = _mm_sub_epi16(_mm_add_epi16(a, _mm_mullo_epi16(b, _mm_setr_epi16(-3, -2, -1, 0, 1, 2, 3, 4))),
                             _mm_add_epi16(c2, c));
  __m128i v1 = _mm_add_epi16(v0, c);
#pragma GCC unroll 4
  // Two rows a turn, so both vectors advance by 2c; the pack clamps to 0..255. All neighbours were
  // read before the first store, which matters with a step of 8, where p[-1, y] is the same byte
  // as p[7, y - 1].
  for (int y = 0; y < 8; y += 2) {
    const __m128i r = _mm_packus_epi16(_mm_srai_epi16(v0, 5), _mm_srai_epi16(v1, 5));
    store8(p + s * y, r);
    store8High(p + s * (y + 1), r);
    v0 = _mm_add_epi16(v0, c2);
    v1 = _mm_add_epi16(v1, c2);
  }
}

// One plane (stride 1).
void predictPlane1(uint8_t* p, int32_t step, uint32_t mode, bool top, bool left) {
  // top and left matter to DC alone. Other modes read their neighbours untested, and any mode
  // above 2 takes the plane path, so callers check both first.
  switch (mode) {
    case kDC: {
      const Dc4 d = dcValues(p, step, 1, top, left);
      // Interleaving 32-bit units puts four bytes of q[0] and four of q[1] into the low half, the
      // 8 bytes that store8 writes.
      const __m128i up = _mm_unpacklo_epi32(_mm_set1_epi8(char(d.q[0])), _mm_set1_epi8(char(d.q[1])));
      const __m128i down = _mm_unpacklo_epi32(_mm_set1_epi8(char(d.q[2])), _mm_set1_epi8(char(d.q[3])));
      for (int y = 0; y < 8; ++y) store8(p + ptrdiff_t(step) * y, y < 4 ? up : down);
      return;
    }
    case kHorizontal:
      for (int y = 0; y < 8; ++y) {
        uint8_t* row = p + ptrdiff_t(step) * y;
        // The left neighbour is read just before its own row is stored, so the rows must stay in
        // this order: with a step of 8 that byte belongs to the row written before.
        store8(row, _mm_set1_epi8(char(row[-1])));
      }
      return;
    case kVertical: {
      const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p - step));
      for (int y = 0; y < 8; ++y) store8(p + ptrdiff_t(step) * y, t);
      return;
    }
    default:
      planeOne(p, step);
      return;
  }
}

// Interleaved U/V: 16 bytes per row.
void predictInterleaved(uint8_t* p, int32_t step, uint32_t mode, bool top, bool left) {
  switch (mode) {
    case kDC: {
      const Dc4 u = dcValues(p, step, 2, top, left), v = dcValues(p + 1, step, 2, top, left);
      // The low byte of each 16-bit unit is U and the high byte V, as in memory: U = 100 and V =
      // 50 give 0x3264.
      auto pair = [](int32_t a, int32_t b) { return _mm_set1_epi16(int16_t(a | (b << 8))); };
      // Four U/V pairs for the left quadrant, then four for the right one.
      const __m128i up = _mm_unpacklo_epi64(pair(u.q[0], v.q[0]), pair(u.q[1], v.q[1]));
      const __m128i down = _mm_unpacklo_epi64(pair(u.q[2], v.q[2]), pair(u.q[3], v.q[3]));
      for (int y = 0; y < 8; ++y) store16(p + ptrdiff_t(step) * y, y < 4 ? up : down);
      return;
    }
    case kHorizontal:
      for (int y = 0; y < 8; ++y) {
        uint8_t* row = p + ptrdiff_t(step) * y;
        // row[-2] is the U neighbour and row[-1] the V neighbour; the pair is repeated as a unit.
        store16(row, _mm_set1_epi16(int16_t(row[-2] | (row[-1] << 8))));
      }
      return;
    case kVertical: {
      // The row above is interleaved in the same way, so it can be copied unchanged.
      const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - step));
      for (int y = 0; y < 8; ++y) store16(p + ptrdiff_t(step) * y, t);
      return;
    }
    default: {
      // Both parameter sets are complete before the first store, because the loop overwrites the
      // block in place.
      const PlaneParams qu = planeParams(p, step, 2), qv = planeParams(p + 1, step, 2);
      const __m128i cu = _mm_set1_epi16(int16_t(qu.c)), cv = _mm_set1_epi16(int16_t(qv.c));
      __m128i u = planeRow0(qu), v = planeRow0(qv);
#pragma GCC unroll 8
      for (int y = 0; y < 8; ++y) {
        // Each plane is clamped to bytes in the low half by the pack, then the unpack weaves the
        // two into U/V order.
        const __m128i su = _mm_packus_epi16(_mm_srai_epi16(u, 5), _mm_setzero_si128());
        const __m128i sv = _mm_packus_epi16(_mm_srai_epi16(v, 5), _mm_setzero_si128());
        store16(p + ptrdiff_t(step) * y, _mm_unpacklo_epi8(su, sv));
        u = _mm_add_epi16(u, cu);
        v = _mm_add_epi16(v, cv);
      }
      return;
    }
  }
}

// What a mode needs, by MbEdgeFlags: true when it can predict.
constexpr bool chromaNeighboursPresent(uint32_t mode, uint32_t edge) {
  switch (mode) {
    case kHorizontal: return !(edge & kEdgeLeftMissing);
    case kVertical: return !(edge & kEdgeTopMissing);
    // The corner is needed because both gradients use p[-1, -1]. The top-right flag is not
    // consulted by any mode.
    case kPlane: return !(edge & (kEdgeLeftMissing | kEdgeTopMissing | kEdgeTopLeftMissing));
    // DC adapts to whatever is present, down to the constant 128.
    default: return true;
  }
}

template <uint32_t M>
int32_t predictP2(uint8_t* pU, uint8_t* pV, int32_t step, uint32_t edge) {
  // Tested before either plane is touched, so a result of 1 means that both are unchanged.
  if (!chromaNeighboursPresent(M, edge)) return 1;
  // MbEdgeFlags mark what is missing while the predictors take what is present, hence the
  // negation.
  const bool top = !(edge & kEdgeTopMissing), left = !(edge & kEdgeLeftMissing);
  predictPlane1(pU, step, M, top, left);
  predictPlane1(pV, step, M, top, left);
  return 0;
}

// As predictP2, but U and V are written together from one pointer, 16 bytes a row.
template <uint32_t M>
int32_t predictC2(uint8_t* pUV, int32_t step, uint32_t edge) {
  if (!chromaNeighboursPresent(M, edge)) return 1;
  predictInterleaved(pUV, step, M, !(edge & kEdgeTopMissing), !(edge & kEdgeLeftMissing));
  return 0;
}

}  // namespace

// Makes no neighbour check: the caller must have ruled out horizontal, vertical and plane where
// their neighbours are missing.
void predictChroma8x8Plane1(uint8_t* p, int32_t step, uint32_t mode, bool top, bool left) {
  predictPlane1(p, step, mode, top, left);
}

// The kernels below differ just in the mode given as template argument; they return 0 after
// predicting and 1 when a needed neighbour is missing.
int32_t ownzoriPredictIntraChromaDC8x8_H264_8u_P2R(uint8_t* pU, uint8_t* pV, int32_t step, uint32_t edge) {
  return predictP2<kDC>(pU, pV, step, edge);
}
int32_t ownzoriPredictIntraChromaHorizontal8x8_H264_8u_P2R(uint8_t* pU, uint8_t* pV, int32_t step, uint32_t edge) {
  return predictP2<kHorizontal>(pU, pV, step, edge);
}
int32_t ownzoriPredictIntraChromaVertical8x8_H264_8u_P2R(uint8_t* pU, uint8_t* pV, int32_t step, uint32_t edge) {
  return predictP2<kVertical>(pU, pV, step, edge);
}
int32_t ownzoriPredictIntraChromaPlane8x8_H264_8u_P2R(uint8_t* pU, uint8_t* pV, int32_t step, uint32_t edge) {
  return predictP2<kPlane>(pU, pV, step, edge);
}
int32_t ownzoriPredictIntraChromaDC8x8_H264_8u_C2R(uint8_t* pUV, int32_t step, uint32_t edge) {
  return predictC2<kDC>(pUV, step, edge);
}
int32_t ownzoriPredictIntraChromaHorizontal8x8_H264_8u_C2R(uint8_t* pUV, int32_t step, uint32_t edge) {
  return predictC2<kHorizontal>(pUV, step, edge);
}
int32_t ownzoriPredictIntraChromaVertical8x8_H264_8u_C2R(uint8_t* pUV, int32_t step, uint32_t edge) {
  return predictC2<kVertical>(pUV, step, edge);
}
int32_t ownzoriPredictIntraChromaPlane8x8_H264_8u_C2R(uint8_t* pUV, int32_t step, uint32_t edge) {
  return predictC2<kPlane>(pUV, step, edge);
}

namespace ref {

// The scalar form for either stride, sharing dcValues and planeParams with the vector code and
// computing each sample separately.
void predictChroma8x8(uint8_t* p, int32_t step, int32_t stride, uint32_t mode, bool top, bool left) {
  auto at = [&](int x, int y) -> uint8_t& { return p[ptrdiff_t(step) * y + ptrdiff_t(stride) * x]; };
  // The result is collected here and copied back at the end, so no sample is computed from one
  // already overwritten.
  uint8_t out[8][8];
  if (mode == kDC) {
    const Dc4 d = dcValues(p, step, stride, top, left);
    // The quadrant index is 2 for the lower half plus 1 for the right half: x = 5, y = 2 uses q[1]
    // and x = 1, y = 6 uses q[2].
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) out[y][x] = uint8_t(d.q[(y >= 4) * 2 + (x >= 4)]);
  } else if (mode == kHorizontal) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) out[y][x] = at(-1, y);
  } else if (mode == kVertical) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) out[y][x] = at(x, -1);
  } else {
    const PlaneParams q = planeParams(p, step, stride);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // The origin is at x = 3, y = 3. The vector code gets the same value by adding c per row,
        // with the pack as its clamp.
        const int32_t s = (q.a + q.b * (x - 3) + q.c * (y - 3) + 16) >> 5;
        out[y][x] = uint8_t(s < 0 ? 0 : (s > 255 ? 255 : s));
      }
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) at(x, y) = out[y][x];
}

}  // namespace ref
}  // namespace zorvc

using namespace zorvc;

// Predicts one plane. Unlike the P2 and C2 kernels it takes IntraAvailFlags, where a set bit means
// available.
extern "C" ZORVC_API ZorStatus zoriPredictIntraChroma8x8_H264_8u_C1IR(uint8_t* pSrcDst, int32_t step, uint32_t mode,
                                                                      IntraAvailFlags availFlags) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  // Rows are 8 bytes wide, so a smaller step would make them overlap; negative steps are refused
  // too.
  if (step < 8) return StatusBadStep;
  // IntraAvailFlags each mode needs: DC none, horizontal left, vertical top, plane all three.
  static constexpr uint32_t kNeeds[4] = {0, kAvailLeft, kAvailTop, kAvailTop | kAvailLeft | kAvailTopLeft};
  // The plane mode first, its needs as an immediate (the statuses and their
  // order are those of the general path below).
  if (mode == kPlane) {
    // All needed bits must be set, so one absent neighbour is enough to refuse the mode.
    if ((availFlags & kNeeds[kPlane]) != kNeeds[kPlane]) return StatusIntraNeighbourMissing;
    planeOne(pSrcDst, step);
    return StatusOk;
  }
  // Must come before kNeeds[mode] is read, since that array has four entries.
  if (mode > 3) return StatusOutOfRange;
  if ((availFlags & kNeeds[mode]) != kNeeds[mode]) return StatusIntraNeighbourMissing;
  // DC passes the test above with any flags, so these two tell it which sides it may read.
  predictPlane1(pSrcDst, step, mode, availFlags & kAvailTop, availFlags & kAvailLeft);
  return StatusOk;
}
