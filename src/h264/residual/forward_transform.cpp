// Vector forward transforms and the transform-only exports.
#include "core/simd_transpose.h"
#include <immintrin.h>

#include "core/checks.h"
#include "h264/residual/forward_kernels.h"
#include "zorvc/h264_residual_enc.h"

namespace zorvc {
namespace {

// Computes the forward 4x4 and 8x8 residual transforms and the luma and chroma DC Hadamard
// transforms in SSE registers, and exports some of them as C functions that check their pointers
// first. The arithmetic types choose saturating or wrapping lanes, and the butterfly templates
// take them as a parameter, so one butterfly serves several number formats. A butterfly works
// across registers, one transform per lane, so a 2-D kernel transposes between its row and column
// passes. Kernels load their whole source before the first store, which is what lets source and
// destination be the same block.
struct VSat16 {
  static __m128i add(__m128i a, __m128i b) { return _mm_adds_epi16(a, b); }
  static __m128i sub(__m128i a, __m128i b) { return _mm_subs_epi16(a, b); }
  template <int S>
  static __m128i sar(__m128i a) { return _mm_srai_epi16(a, S); }
};
struct VWrap16 {
  static __m128i add(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
  static __m128i sub(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
  template <int S>
  static __m128i sar(__m128i a) { return _mm_srai_epi16(a, S); }
};
// The shift keeps the sign and rounds down, as the scalar form does: -3 shifted by 1 gives -2, not
// -1.
struct VWrap32 {
  static __m128i add(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
  static __m128i sub(__m128i a, __m128i b) { return _mm_sub_epi32(a, b); }
  template <int S>
  static __m128i sar(__m128i a) { return _mm_srai_epi32(a, S); }
};

// Reads exactly 8 bytes (four 16-bit values) and zeroes the upper half. None of these three
// helpers needs an aligned pointer.
inline __m128i load64(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
inline __m128i load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void store128(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// 4x4 transpose of 16-bit values held in the low halves of four registers.
inline void transpose4x16(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
  const __m128i t0 = _mm_unpacklo_epi16(a, b), t1 = _mm_unpacklo_epi16(c, d);
  const __m128i lo = _mm_unpacklo_epi32(t0, t1), hi = _mm_unpackhi_epi32(t0, t1);
  // lo holds a0 b0 c0 d0 a1 b1 c1 d1, so column 0 is its low half and column 1 its high half. The
  // upper halves of the outputs are leftovers, and callers may use only the low four lanes.
  a = lo;
  b = _mm_unpackhi_epi64(lo, lo);
  c = hi;
  d = _mm_unpackhi_epi64(hi, hi);
}

inline void transpose4x32(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
  const __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpacklo_epi32(c, d);
  const __m128i t2 = _mm_unpackhi_epi32(a, b), t3 = _mm_unpackhi_epi32(c, d);
  a = _mm_unpacklo_epi64(t0, t1);
  b = _mm_unpackhi_epi64(t0, t1);
  c = _mm_unpacklo_epi64(t2, t3);
  d = _mm_unpackhi_epi64(t2, t3);
}

// Each lane is an independent 4-point transform whose results replace the inputs. Inputs 1, 2, 3,
// 4 give d03 = -3 and d12 = -1, hence 10, -7, 0, -1.
template <class V>
inline void core4(__m128i& a0, __m128i& a1, __m128i& a2, __m128i& a3) {
  const __m128i s03 = V::add(a0, a3), d03 = V::sub(a0, a3), s12 = V::add(a1, a2), d12 = V::sub(a1, a2);
  a0 = V::add(s03, s12);
  // The order of the additions is part of the result when V saturates. With d03 = 20000 and d12 =
  // -10000 the doubling clamps to 32767 and the sum is 22767, not 30000. Regrouping would break
  // the match with ref::fwd4.
  a1 = V::add(V::add(d03, d03), d12);
  a2 = V::sub(s03, s12);
  a3 = V::sub(V::sub(d03, d12), d12);
}

// Same lane layout as core4, with outputs in the row order of ref::hadamard4: inputs 1, 2, 3, 4
// give 10, -4, 0, -2.
template <class V>
inline void hadamard4(__m128i& a0, __m128i& a1, __m128i& a2, __m128i& a3) {
  const __m128i s01 = V::add(a0, a1), s23 = V::add(a2, a3), d01 = V::sub(a0, a1), d23 = V::sub(a2, a3);
  a0 = V::add(s01, s23);
  a1 = V::sub(s01, s23);
  a2 = V::sub(d01, d23);
  a3 = V::add(d01, d23);
}

// Rows (four 16-bit lanes each) to the transformed block.
template <class V>
inline void fwd4x4Rows16(__m128i r0, __m128i r1, __m128i r2, __m128i r3, int16_t* dst) {
  // Transposing first puts the row pass before the column pass; with saturation the two orders can
  // differ. After the second transpose register k is row k again, so the column pass leaves the
  // rows ready to store.
  transpose4x16(r0, r1, r2, r3);
  core4<V>(r0, r1, r2, r3);
  transpose4x16(r0, r1, r2, r3);
  core4<V>(r0, r1, r2, r3);
  // Only the low 8 bytes of each register are block data, so full-width stores would write past
  // the 16 results.
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), r0);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 4), r1);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 8), r2);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 12), r3);
}

template <class V>
void fwd4x4Of16(const int16_t* src, int16_t* dst) {
  fwd4x4Rows16<V>(load64(src), load64(src + 4), load64(src + 8), load64(src + 12), dst);
}

inline void fwd4x4Rows32(__m128i r0, __m128i r1, __m128i r2, __m128i r3, int32_t* dst) {
  transpose4x32(r0, r1, r2, r3);
  core4<VWrap32>(r0, r1, r2, r3);
  transpose4x32(r0, r1, r2, r3);
  core4<VWrap32>(r0, r1, r2, r3);
  store128(dst, r0);
  store128(dst + 4, r1);
  store128(dst + 8, r2);
  store128(dst + 12, r3);
}

// Low 16 bits of four 32-bit lanes in each of a, b.
inline __m128i low16(__m128i a, __m128i b) {
  // The pack clamps to 0..65535, so the upper bits are cleared first and it becomes a plain
  // truncation. Without the mask, -1 would be packed as 0; with it, 0xFFFF comes through and reads
  // back as -1.
  const __m128i m = _mm_set1_epi32(0xFFFF);
  return _mm_packus_epi32(_mm_and_si128(a, m), _mm_and_si128(b, m));
}


// One 8-point pass over eight registers (lane by lane).
template <class V>
[[gnu::always_inline]] inline void core8(__m128i& x0, __m128i& x1, __m128i& x2, __m128i& x3, __m128i& x4, __m128i& x5,
                                         __m128i& x6, __m128i& x7) {
  // The sums of mirrored inputs feed the even outputs and the differences feed the odd ones. Eight
  // inputs of 1 give a0 = a1 = 4, so output 0 is 8 and the rest are 0.
  const __m128i s07 = V::add(x0, x7), s16 = V::add(x1, x6), s25 = V::add(x2, x5), s34 = V::add(x3, x4);
  const __m128i d07 = V::sub(x0, x7), d16 = V::sub(x1, x6), d25 = V::sub(x2, x5), d34 = V::sub(x3, x4);
  const __m128i a0 = V::add(s07, s34), a1 = V::add(s16, s25), a2 = V::sub(s07, s34), a3 = V::sub(s16, s25);
  // a4 to a7 take one difference at one and a half times its value, as d + (d >> 1). The grouping
  // follows ref::fwd8 term by term, because saturating steps may not be reordered.
  const __m128i a4 = V::add(V::add(d16, d25), V::add(d07, V::template sar<1>(d07)));
  const __m128i a5 = V::sub(V::sub(d07, d34), V::add(d25, V::template sar<1>(d25)));
  const __m128i a6 = V::sub(V::add(d07, d34), V::add(d16, V::template sar<1>(d16)));
  const __m128i a7 = V::add(V::sub(d16, d25), V::add(d34, V::template sar<1>(d34)));
  x0 = V::add(a0, a1);
  x1 = V::add(a4, V::template sar<2>(a7));
  x2 = V::add(a2, V::template sar<1>(a3));
  x3 = V::add(a5, V::template sar<2>(a6));
  x4 = V::sub(a0, a1);
  x5 = V::sub(a6, V::template sar<2>(a5));
  x6 = V::sub(V::template sar<1>(a2), a3);
  x7 = V::sub(V::template sar<2>(a4), a7);
}

template <class V>
inline void core8(__m128i* x) {
  core8<V>(x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]);
}

}  // namespace

void fwd4x4Sat16(const int16_t* src, int16_t* dst) { fwd4x4Of16<VSat16>(src, dst); }
void fwd4x4Wrap16(const int16_t* src, int16_t* dst) { fwd4x4Of16<VWrap16>(src, dst); }

void fwd4x4Wrap32(const int32_t* src, int32_t* dst) {
  fwd4x4Rows32(load128(src), load128(src + 4), load128(src + 8), load128(src + 12), dst);
}

// Widening before the first pass rules out overflow: the two passes scale a value by at most 6 * 6
// = 36, and 36 * 32768 is far inside 32 bits.
void fwd4x4Wrap32(const int16_t* src, int32_t* dst) {
  fwd4x4Rows32(_mm_cvtepi16_epi32(load64(src)), _mm_cvtepi16_epi32(load64(src + 4)),
               _mm_cvtepi16_epi32(load64(src + 8)), _mm_cvtepi16_epi32(load64(src + 12)), dst);
}

// step is the distance between rows in bytes and may be negative; it is widened before the
// multiplication so that the offset cannot overflow 32 bits. Samples reach at most 255 * 36 = 9180
// in magnitude, so the 16-bit wrapping form is exact here.
void fwd4x4Pred(const uint8_t* src, int32_t step, int16_t* dst) {
  auto row = [&](int r) {
    int32_t w;
    // Copies just the four samples of the row, with no alignment need and no read beyond them.
    __builtin_memcpy(&w, src + intptr_t(r) * step, 4);
    // Zero extension keeps samples unsigned: 200 stays 200 instead of turning into -56.
    return _mm_cvtepu8_epi16(_mm_cvtsi32_si128(w));
  };
  fwd4x4Rows16<VWrap16>(row(0), row(1), row(2), row(3), dst);
}

void lumaDcWrap16(const int16_t* src, int16_t* dst) {
  __m128i r0 = load64(src), r1 = load64(src + 4), r2 = load64(src + 8), r3 = load64(src + 12);
  hadamard4<VWrap16>(r0, r1, r2, r3);  // columns
  transpose4x16(r0, r1, r2, r3);
  // The row pass needs 32 bits so that the halving sees the carry. Four values of 20000 add up to
  // 80000 and halve to 40000; in 16 bits the sum would already have wrapped to 14464.
  r0 = _mm_cvtepi16_epi32(r0);
  r1 = _mm_cvtepi16_epi32(r1);
  r2 = _mm_cvtepi16_epi32(r2);
  r3 = _mm_cvtepi16_epi32(r3);
  hadamard4<VWrap32>(r0, r1, r2, r3);  // rows
  transpose4x32(r0, r1, r2, r3);
  // Keeps the low bits without clamping, so a halved sum of 40000 is stored as -25536, as in
  // ref::lumaDc.
  store128(dst, low16(_mm_srai_epi32(r0, 1), _mm_srai_epi32(r1, 1)));
  store128(dst + 8, low16(_mm_srai_epi32(r2, 1), _mm_srai_epi32(r3, 1)));
}

// Columns first, then rows, as in the 16-bit form, but here the sums wrap at 32 bits before the
// halving.
void lumaDcWrap32(const int32_t* src, int32_t* dst) {
  __m128i r0 = load128(src), r1 = load128(src + 4), r2 = load128(src + 8), r3 = load128(src + 12);
  hadamard4<VWrap32>(r0, r1, r2, r3);
  transpose4x32(r0, r1, r2, r3);
  hadamard4<VWrap32>(r0, r1, r2, r3);
  transpose4x32(r0, r1, r2, r3);
  store128(dst, _mm_srai_epi32(r0, 1));
  store128(dst + 4, _mm_srai_epi32(r1, 1));
  store128(dst + 8, _mm_srai_epi32(r2, 1));
  store128(dst + 12, _mm_srai_epi32(r3, 1));
}

void lumaDcSatFold(const int16_t* src, int16_t* dst) {
  __m128i r0 = load64(src), r1 = load64(src + 4), r2 = load64(src + 8), r3 = load64(src + 12);
  hadamard4<VSat16>(r0, r1, r2, r3);
  transpose4x16(r0, r1, r2, r3);
  // Row pass: p, q = (s01, s23) for outputs 0, 1 and (d01, d23) for 3, 2,
  // one register each as [s | d].
  const __m128i p = _mm_unpacklo_epi64(_mm_adds_epi16(r0, r1), _mm_subs_epi16(r0, r1));
  const __m128i q = _mm_unpacklo_epi64(_mm_adds_epi16(r2, r3), _mm_subs_epi16(r2, r3));
  // Splitting q into its low bit and its floored half gives floor((p + q) / 2) without forming p +
  // q. For p = 5, q = -3, q1 is 1 and qh is -2, so sum is (6 >> 1) - 2 = 1 and diff is (4 >> 1) +
  // 2 = 4. For p = q = 30000 the result is 30000, where a saturated p + q would have given 16383.
  const __m128i q1 = _mm_and_si128(q, _mm_set1_epi16(1)), qh = _mm_srai_epi16(q, 1);
  const __m128i sum = _mm_adds_epi16(_mm_srai_epi16(_mm_adds_epi16(p, q1), 1), qh);   // [out0 | out3]
  const __m128i diff = _mm_subs_epi16(_mm_srai_epi16(_mm_subs_epi16(p, q1), 1), qh);  // [out1 | out2]
  // The s pair yields outputs 0 and 1, but the d pair yields them swapped: its difference is
  // output 2 and its sum output 3. Each register then holds one output column over the four rows,
  // so a transpose is still due.
  __m128i o0 = sum, o1 = diff, o2 = _mm_unpackhi_epi64(diff, diff), o3 = _mm_unpackhi_epi64(sum, sum);
  transpose4x16(o0, o1, o2, o3);
  store128(dst, _mm_unpacklo_epi64(o0, o1));
  store128(dst + 8, _mm_unpacklo_epi64(o2, o3));
}

namespace {

// 2x2: pair values of (c0, c1) and (c2, c3), then their sums and differences.
template <class V>
inline __m128i chroma2x2x16(__m128i c) {
  // a becomes c0 c2 and b becomes c1 c3, so one add and one subtract form both pairs. Inputs 1, 2,
  // 3, 4 give u = 3, -1, 7, -1 and the results 10, -2, -4, 0.
  const __m128i a = _mm_shufflelo_epi16(c, _MM_SHUFFLE(2, 0, 2, 0)), b = _mm_shufflelo_epi16(c, _MM_SHUFFLE(3, 1, 3, 1));
  const __m128i u = _mm_unpacklo_epi16(V::add(a, b), V::sub(a, b));  // p01 m01 p23 m23
  // Moves p23 m23 under p01 m01, so that a single add gives outputs 0 and 1 and a single subtract
  // gives outputs 2 and 3.
  const __m128i h = _mm_srli_si128(u, 4);
  return _mm_unpacklo_epi32(V::add(u, h), V::sub(u, h));
}

// 4-point Hadamard over the four groups of (kLanes / 4) lanes of x, in
// wrapping arithmetic; e and o pick the even and odd groups.
inline __m128i hadamardLanes16(__m128i x) {
  const __m128i e = _mm_shuffle_epi8(x, _mm_setr_epi8(0, 1, 4, 5, 0, 1, 4, 5, 8, 9, 12, 13, 8, 9, 12, 13));
  const __m128i o = _mm_shuffle_epi8(x, _mm_setr_epi8(2, 3, 6, 7, 2, 3, 6, 7, 10, 11, 14, 15, 10, 11, 14, 15));
  // The mask takes lanes 2, 3, 6 and 7 from the differences and the others from the sums.
  const __m128i sd = _mm_blend_epi16(_mm_add_epi16(e, o), _mm_sub_epi16(e, o), 0xCC);  // s01 s23 d01 d23
  const __m128i first = _mm_shuffle_epi8(sd, _mm_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13));
  const __m128i second = _mm_shuffle_epi8(sd, _mm_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15));
  // The signs +, -, -, + turn one addition into s01 + s23, s01 - s23, d01 - d23, d01 + d23.
  // Negating -32768 leaves it unchanged, which is still right modulo 65536; a saturating addition
  // could not use this shortcut.
  return _mm_add_epi16(first, _mm_sign_epi16(second, _mm_setr_epi16(1, -1, -1, 1, 1, -1, -1, 1)));
}

inline __m128i hadamardLanes32(__m128i x) {
  // The same scheme for a single group of four lanes.
  const __m128i e = _mm_shuffle_epi32(x, _MM_SHUFFLE(2, 0, 2, 0)), o = _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 1, 3, 1));
  const __m128i sd = _mm_unpacklo_epi64(_mm_add_epi32(e, o), _mm_sub_epi32(e, o));  // s01 s23 d01 d23
  const __m128i first = _mm_shuffle_epi32(sd, _MM_SHUFFLE(2, 2, 0, 0));
  const __m128i second = _mm_shuffle_epi32(sd, _MM_SHUFFLE(3, 3, 1, 1));
  return _mm_add_epi32(first, _mm_sign_epi32(second, _mm_setr_epi32(1, -1, -1, 1)));
}

}  // namespace

void chromaDc2x2Sat16(const int16_t* src, int16_t* dst) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), chroma2x2x16<VSat16>(load64(src)));
}

void chromaDc2x2Wrap16(const int16_t* src, int16_t* dst) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), chroma2x2x16<VWrap16>(load64(src)));
}

void chromaDc2x2Wrap32(const int32_t* src, int32_t* dst) {
  const __m128i c = load128(src);
  const __m128i a = _mm_shuffle_epi32(c, _MM_SHUFFLE(2, 0, 2, 0)), b = _mm_shuffle_epi32(c, _MM_SHUFFLE(3, 1, 3, 1));
  const __m128i u = _mm_unpacklo_epi32(_mm_add_epi32(a, b), _mm_sub_epi32(a, b));  // p01 m01 p23 m23
  // h carries p23 m23 in its low half, so only the low halves of the sum and difference below
  // matter.
  const __m128i h = _mm_unpackhi_epi64(u, u);
  store128(dst, _mm_unpacklo_epi64(_mm_add_epi32(u, h), _mm_sub_epi32(u, h)));
}

void chromaDc2x4Mixed16(const int16_t* src, int16_t* dst) {
  const __m128i c = load128(src);
  // The block is two wide and four tall: e collects the left column c0 c2 c4 c6 and o the right
  // one, each twice, so the row sums and row differences fit one register.
  const __m128i e = _mm_shuffle_epi8(c, _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 0, 1, 4, 5, 8, 9, 12, 13));
  const __m128i o = _mm_shuffle_epi8(c, _mm_setr_epi8(2, 3, 6, 7, 10, 11, 14, 15, 2, 3, 6, 7, 10, 11, 14, 15));
  // Pairs clamp but the Hadamard wraps: 20000 + 20000 becomes 32767, and adding a next row sum of
  // 1 then gives -32768.
  const __m128i h = hadamardLanes16(_mm_unpacklo_epi64(_mm_adds_epi16(e, o), _mm_subs_epi16(e, o)));  // [P | M]
  // Interleaves the halves so that each output row is a sum result followed by its difference
  // result.
  store128(dst, _mm_unpacklo_epi16(h, _mm_unpackhi_epi64(h, h)));
}

void chromaDc2x4Wrap32(const int32_t* src, int32_t* dst) {
  // The float shuffle is used only because it picks lanes from two registers at once; the casts
  // reinterpret bits and convert nothing.
  const __m128 x0 = _mm_castsi128_ps(load128(src)), x1 = _mm_castsi128_ps(load128(src + 4));
  const __m128i e = _mm_castps_si128(_mm_shuffle_ps(x0, x1, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i o = _mm_castps_si128(_mm_shuffle_ps(x0, x1, _MM_SHUFFLE(3, 1, 3, 1)));
  const __m128i p = hadamardLanes32(_mm_add_epi32(e, o)), m = hadamardLanes32(_mm_sub_epi32(e, o));
  store128(dst, _mm_unpacklo_epi32(p, m));
  store128(dst + 4, _mm_unpackhi_epi32(p, m));
}

namespace {

// Named registers rather than an array: no stack frame in the exports.
[[gnu::always_inline]] inline void fwd8x8Sat16Inline(const int16_t* src, int16_t* dst) {
  // All 64 values are in registers before the first store, which the in-place export depends on.
  __m128i r0 = load128(src), r1 = load128(src + 8), r2 = load128(src + 16), r3 = load128(src + 24);
  __m128i r4 = load128(src + 32), r5 = load128(src + 40), r6 = load128(src + 48), r7 = load128(src + 56);
  transpose8x8Epi16(r0, r1, r2, r3, r4, r5, r6, r7);
  core8<VSat16>(r0, r1, r2, r3, r4, r5, r6, r7);
  transpose8x8Epi16(r0, r1, r2, r3, r4, r5, r6, r7);
  core8<VSat16>(r0, r1, r2, r3, r4, r5, r6, r7);
  store128(dst, r0), store128(dst + 8, r1), store128(dst + 16, r2), store128(dst + 24, r3);
  store128(dst + 32, r4), store128(dst + 40, r5), store128(dst + 48, r6), store128(dst + 56, r7);
}

}  // namespace

void fwd8x8Sat16(const int16_t* src, int16_t* dst) { fwd8x8Sat16Inline(src, dst); }

void fwd8x8Wrap32(const int16_t* src, int32_t* dst) {
  __m128i r[8];
  for (int i = 0; i < 8; ++i) r[i] = load128(src + 8 * i);
  // Transposing while the data is still 16-bit takes one pass over eight registers; after widening
  // the block fills sixteen.
  transpose8x8Epi16(r);  // r[k]: column k over rows 0..7
  __m128i lo[8], hi[8];
  for (int k = 0; k < 8; ++k) {
    lo[k] = _mm_cvtepi16_epi32(r[k]);
    // The widening reads only the low four lanes, so the upper four are moved down first.
    hi[k] = _mm_cvtepi16_epi32(_mm_unpackhi_epi64(r[k], r[k]));
  }
  core8<VWrap32>(lo);  // rows 0..3
  core8<VWrap32>(hi);  // rows 4..7
  // Back to rows: x[r] lanes 0..3 = columns 0..3, y[r] = columns 4..7.
  __m128i x[8], y[8];
  // s[k] holds coefficient k for four rows. Transposing s[0..3] gives the left half of those rows
  // and s[4..7] the right half; h = 1 handles rows 4 to 7.
  for (int h = 0; h < 2; ++h) {
    __m128i* s = h ? hi : lo;
    __m128i a = s[0], b = s[1], c = s[2], d = s[3];
    transpose4x32(a, b, c, d);
    x[4 * h] = a, x[4 * h + 1] = b, x[4 * h + 2] = c, x[4 * h + 3] = d;
    a = s[4], b = s[5], c = s[6], d = s[7];
    transpose4x32(a, b, c, d);
    y[4 * h] = a, y[4 * h + 1] = b, y[4 * h + 2] = c, y[4 * h + 3] = d;
  }
  // Register r is now row r, so this pass runs down the columns, four at a time.
  core8<VWrap32>(x);
  core8<VWrap32>(y);
  for (int i = 0; i < 8; ++i) {
    // Each output row is eight 32-bit values, split between x[i] and y[i].
    store128(dst + 8 * i, x[i]);
    store128(dst + 8 * i + 4, y[i]);
  }
}

}  // namespace zorvc

using namespace zorvc;

extern "C" {

// The check has to come before the kernel, which reads and writes through both pointers
// unconditionally.
ZorStatus zoriTransformResidual4x4Fwd_H264_16s_C1(const int16_t* pSrc, int16_t* pDst) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  fwd4x4Sat16(pSrc, pDst);
  return StatusOk;
}

// Unlike the 16-bit export above, results wrap instead of clamping.
ZorStatus zoriTransformResidual4x4Fwd_H264_32s_C1(const int32_t* pSrc, int32_t* pDst) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  fwd4x4Wrap32(pSrc, pDst);
  return StatusOk;
}

ZorStatus zoriTransformPrediction_H264_8u16s_C1(const uint8_t* pSrc, int32_t step, int16_t* pDst) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  fwd4x4Pred(pSrc, step, pDst);
  return StatusOk;
}

// Output is 64 values of 32 bits, so pDst needs 256 bytes, twice the size of the source.
ZorStatus zoriTransformFwdLuma8x8_H264_16s32s_C1(const int16_t* pSrc, int32_t* pDst) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  fwd8x8Wrap32(pSrc, pDst);
  return StatusOk;
}

ZorStatus zoriTransformFwdLuma8x8_H264_16s_C1(const int16_t* pSrc, int16_t* pDst) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  fwd8x8Sat16Inline(pSrc, pDst);
  return StatusOk;
}

// Source and destination are the same block here, so the 64 inputs are overwritten with the
// coefficients.
ZorStatus zoriTransformLuma8x8Fwd_H264_16s_C1I(int16_t* pSrcDst) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  fwd8x8Sat16Inline(pSrcDst, pSrcDst);
  return StatusOk;
}

}  // extern "C"
