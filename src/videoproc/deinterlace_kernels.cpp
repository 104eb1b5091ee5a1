/*
 * Computes output rows for deinterlacing 8-bit video, once as plain scalar loops in ref and once
 * as SSE loops that take 16 bytes per step. The vector row kernels run over whole blocks and then
 * pass the leftover samples to their ref twin, so both forms must give identical bytes or the
 * picture would change where the blocks end. The blend builds on the edge-directed spatial
 * estimate and mixes it with a median by a motion-indexed weight table. The motion kernel instead
 * chooses between the previous frame's sample and a vertical average. No state is kept between
 * calls.
 */
#include "videoproc/deinterlace_kernels.h"

#include "videoproc/vp_simd.h"

namespace zorvc {

namespace ref {

namespace {
// Compares two diagonals and the vertical through x and averages the pair that differs least. A
// diagonal must beat the vertical strictly, and equal diagonals fall to the second one. With
// a[x-n]=100, b[x+n]=102, d2=30 and dv=40, d1=2 wins and the result is 101. Both rows must be
// readable n bytes to either side of x.
inline uint8_t spatialAt(const uint8_t* a, const uint8_t* b, int32_t x, int32_t n) {
  const int d1 = vp::absDiff(a[x - n], b[x + n]), d2 = vp::absDiff(a[x + n], b[x - n]), dv = vp::absDiff(a[x], b[x]);
  if (d1 < d2) return uint8_t(d1 < dv ? vp::avg2(a[x - n], b[x + n]) : vp::avg2(a[x], b[x]));
  return uint8_t(d2 < dv ? vp::avg2(a[x + n], b[x - n]) : vp::avg2(a[x], b[x]));
}
}  // namespace

void spatialRow(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t begin, int32_t end, int32_t n) {
  for (int32_t x = begin; x < end; ++x) out[x] = spatialAt(a, b, x, n);
}

// The comparison is strict: for up=10, c=50, down=20 the median is 20 and the distance 30, so
// threshold 31 keeps 50 while threshold 30 outputs 20.
void medianThresholdRow(const uint8_t* up, const uint8_t* c, const uint8_t* down, uint8_t* out, int32_t len,
                        int32_t threshold) {
  for (int32_t x = 0; x < len; ++x) {
    const int m = vp::median3(up[x], c[x], down[x]);
    out[x] = uint8_t(vp::absDiff(m, c[x]) < threshold ? c[x] : m);
  }
}

void median3Row(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, int32_t len) {
  for (int32_t x = 0; x < len; ++x) out[x] = uint8_t(vp::median3(a[x], b[x], c[x]));
}

void triangleRow(const uint8_t* above, const uint8_t* centre, const uint8_t* below, uint8_t* out, int32_t len,
                 int32_t c) {
  // The halving truncates, so an odd c makes the weights add up to 255 instead of 256: c=129 gives
  // f=63, and a flat area of 200 comes out as 199. The vector form has to truncate in the same
  // way.
  const int32_t f = (256 - c) >> 1;
  for (int32_t x = 0; x < len; ++x) out[x] = uint8_t(((above[x] + below[x]) * f + centre[x] * c) >> 8);
}

uint8_t blendWith(const BlendRowArgs& r, int32_t x, int sx) {
  // The table index is the larger of two motion measures: the centre sample against the compared
  // frame, and the mean change of the rows above and below against both neighbouring frames.
  // Taking the maximum lets either one alone raise the index.
  const int dT = vp::absDiff(r.c[x], r.t[x]);
  const int m = vp::avg2(vp::avg2(vp::absDiff(r.prevA[x], r.a[x]), vp::absDiff(r.nextA[x], r.a[x])),
                         vp::avg2(vp::absDiff(r.prevB[x], r.b[x]), vp::absDiff(r.nextB[x], r.b[x])));
  const int i = m > dT ? m : dT;
  const int med = vp::median3(r.a[x], r.c[x], r.b[x]);
  // The table has 512 entries: the first half weights the spatial estimate, the second half the
  // median. With weights 64 and 192, sx=140 and med=100 give (19200 + 8960) >> 8 = 110.
  return uint8_t((med * r.table[256 + i] + sx * r.table[i]) >> 8);
}

void blendRow(const BlendRowArgs& r, uint8_t* out, int32_t begin, int32_t end, int32_t n) {
  for (int32_t x = begin; x < end; ++x) out[x] = blendWith(r, x, spatialAt(r.a, r.b, x, n));
}

void motionRow(const MotionRowArgs& r, uint8_t* out, int32_t len) {
  for (int32_t x = 0; x < len; ++x) {
    const int j = r.prev[x];
    bool moving = vp::absDiff(r.cur[x], j) >= r.threshold;
    // Five of the six frame pairs are tested in each neighbouring row; f0 against f3 is left out.
    // The vector loop uses the same five, and the two sets must stay equal.
    for (int k = 0; k < 2; ++k) {
      const int f0 = r.f[0][k][x], f1 = r.f[1][k][x], f2 = r.f[2][k][x], f3 = r.f[3][k][x];
      moving = moving || vp::absDiff(f1, f0) >= r.threshold || vp::absDiff(f1, f2) >= r.threshold ||
               vp::absDiff(f1, f3) >= r.threshold || vp::absDiff(f0, f2) >= r.threshold ||
               vp::absDiff(f2, f3) >= r.threshold;
    }
    // Without stillCheck a still pixel takes the previous frame's sample directly. With it, still
    // pixels also go through the band test below, but with the wider tolerance of 30.
    if (!moving && !r.stillCheck) {
      out[x] = uint8_t(j);
      continue;
    }
    const int t = moving ? 6 : 30;
    // The previous sample is replaced only when both vertical neighbours lie beyond the band on
    // the same side. For j=100 and a moving pixel the band is 94..106: neighbours 110 and 120 give
    // 115, while 110 and 90 keep 100. The upper limit stops at 235 even when j itself is larger.
    const int lo = j - t < 0 ? 0 : j - t, hi = j + t > 235 ? 235 : j + t;
    const int a = r.a[x], b = r.b[x];
    out[x] = uint8_t(((a < lo && b < lo) || (a > hi && b > hi)) ? vp::avg2(a, b) : j);
  }
}

}  // namespace ref

namespace {
using namespace vp;

// Evaluates both diagonal candidates for all 16 bytes and picks by mask, since lanes cannot
// branch. The strict comparisons and their nesting repeat spatialAt, so ties resolve the same way.
inline __m128i spatial16(const uint8_t* a, const uint8_t* b, int32_t x, int32_t n) {
  const __m128i al = load16(a + x - n), ac = load16(a + x), ar = load16(a + x + n);
  const __m128i bl = load16(b + x - n), bc = load16(b + x), br = load16(b + x + n);
  const __m128i d1 = absDiff(al, br), d2 = absDiff(ar, bl), dv = absDiff(ac, bc);
  const __m128i vert = _mm_avg_epu8(ac, bc);
  const __m128i e1 = select(lessU8(d1, dv), _mm_avg_epu8(al, br), vert);
  const __m128i e2 = select(lessU8(d2, dv), _mm_avg_epu8(ar, bl), vert);
  return select(lessU8(d1, d2), e1, e2);
}
}  // namespace

void spatialRow(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t begin, int32_t end, int32_t n) {
  // A block reads up to x + n + 15, which is never past end - 1 + n, so the vector loop needs no
  // wider margin than the scalar one.
  int32_t x = begin;
  for (; x + 16 <= end; x += 16) store16(out + x, spatial16(a, b, x, n));
  ref::spatialRow(a, b, out, x, end, n);
}

void medianThresholdRow(const uint8_t* up, const uint8_t* c, const uint8_t* down, uint8_t* out, int32_t len,
                        int32_t threshold) {
  // |M - c| <= 255, so thresholds outside 1..255 decide every sample alike.
  if (threshold <= 0) return median3Row(up, c, down, out, len);
  int32_t x = 0;
  if (threshold <= 255) {
    // Thresholds from 128 up become negative as char, but the bit pattern is what the unsigned
    // comparison needs.
    const __m128i thr = _mm_set1_epi8(char(threshold));
    for (; x + 16 <= len; x += 16) {
      const __m128i cc = load16(c + x), m = median3(load16(up + x), cc, load16(down + x));
      store16(out + x, select(lessU8(absDiff(m, cc), thr), cc, m));
    }
  } else {
    // A difference can never reach a threshold above 255, so the centre row is copied unchanged.
    for (; x + 16 <= len; x += 16) store16(out + x, load16(c + x));
  }
  ref::medianThresholdRow(up + x, c + x, down + x, out + x, len - x, threshold);
}

void median3Row(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, int32_t len) {
  int32_t x = 0;
  for (; x + 16 <= len; x += 16) store16(out + x, median3(load16(a + x), load16(b + x), load16(c + x)));
  ref::median3Row(a + x, b + x, c + x, out + x, len - x);
}

void triangleRow(const uint8_t* above, const uint8_t* centre, const uint8_t* below, uint8_t* out, int32_t len,
                 int32_t c) {
  // The 16-bit bound holds for c in 0..256, where the largest sum is 255 * 256 = 65280. Outside
  // that range the lanes could wrap and differ from the int arithmetic of the scalar tail.
  const __m128i vf = _mm_set1_epi16(short((256 - c) >> 1)), vc = _mm_set1_epi16(short(c));
  const __m128i z = _mm_setzero_si128();
  int32_t x = 0;
  // Sums stay below 65281, so unsigned 16-bit lanes hold them.
  for (; x + 16 <= len; x += 16) {
    const __m128i u = load16(above + x), m = load16(centre + x), d = load16(below + x);
    const __m128i sl = _mm_add_epi16(_mm_unpacklo_epi8(u, z), _mm_unpacklo_epi8(d, z));
    const __m128i sh = _mm_add_epi16(_mm_unpackhi_epi8(u, z), _mm_unpackhi_epi8(d, z));
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(sl, vf), _mm_mullo_epi16(_mm_unpacklo_epi8(m, z), vc));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(sh, vf), _mm_mullo_epi16(_mm_unpackhi_epi8(m, z), vc));
    // The shift must be logical, because sums above 32767 would count as negative in an arithmetic
    // one. After it each lane is at most 255, so the pack never saturates.
    store16(out + x, _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
  }
  ref::triangleRow(above + x, centre + x, below + x, out + x, len - x, c);
}

// Checks both table halves, because the vector path derives the second weight as 256 - w instead
// of reading it. The limits keep intercept + 255 * slope below 2^30 in magnitude. With slope 8 and
// intercept -64, index 20 must hold 96 and entry 276 must hold 160.
bool tableFollowsLine(const uint16_t* table, int32_t slope, int32_t intercept) {
  constexpr int32_t kLimit = 1 << 22;
  if (slope <= -kLimit || slope >= kLimit || intercept <= -kLimit || intercept >= kLimit) return false;
  for (int32_t i = 0; i < 256; ++i) {
    int32_t w = intercept + i * slope;
    w = w < 0 ? 0 : (w > 256 ? 256 : w);
    if (table[i] != w || table[256 + i] != 256 - w) return false;
  }
  return true;
}

void blendRow(const BlendRowArgs& r, uint8_t* out, int32_t begin, int32_t end, int32_t n) {
  alignas(16) uint8_t idx[16];
  alignas(16) uint16_t w[16], wm[16];
  const __m128i z = _mm_setzero_si128();
  int32_t x = begin;
  for (; x + 16 <= end; x += 16) {
    const __m128i a = load16(r.a + x), c = load16(r.c + x), b = load16(r.b + x);
    const __m128i dT = absDiff(c, load16(r.t + x));
    const __m128i m = _mm_avg_epu8(_mm_avg_epu8(absDiff(load16(r.prevA + x), a), absDiff(load16(r.nextA + x), a)),
                                   _mm_avg_epu8(absDiff(load16(r.prevB + x), b), absDiff(load16(r.nextB + x), b)));
    const __m128i mi = _mm_max_epu8(m, dT);
    __m128i w0, w1, v0, v1;
    // Computing the weights avoids sixteen separate lookups per block. The table must still be
    // valid in this mode, since the scalar tail reads it regardless of lineWeights.
    if (r.lineWeights) {
      // clamp(intercept + i * slope, 0, 256) in 32-bit lanes.
      const __m128i vs = _mm_set1_epi32(r.slope), vi = _mm_set1_epi32(r.intercept);
      const __m128i lo = _mm_setzero_si128(), hi = _mm_set1_epi32(256);
      auto weight = [&](__m128i i8) {
        const __m128i i32 = _mm_cvtepu8_epi32(i8);
        return _mm_min_epi32(_mm_max_epi32(_mm_add_epi32(vi, _mm_mullo_epi32(i32, vs)), lo), hi);
      };
      // The widening conversion takes only the lowest four bytes, so the index vector is shifted
      // down by 4, 8 and 12 to reach the others.
      const __m128i q[4] = {weight(mi), weight(_mm_srli_si128(mi, 4)), weight(_mm_srli_si128(mi, 8)),
                            weight(_mm_srli_si128(mi, 12))};
      const __m128i full = _mm_set1_epi16(256);
      w0 = _mm_packus_epi32(q[0], q[1]), w1 = _mm_packus_epi32(q[2], q[3]);
      v0 = _mm_sub_epi16(full, w0), v1 = _mm_sub_epi16(full, w1);
    } else {
      // Arbitrary tables are read one index at a time through aligned buffers, which the aligned
      // load and store require. The 16-bit sums below then rely on each pair of table weights
      // adding up to at most 256.
      _mm_store_si128(reinterpret_cast<__m128i*>(idx), mi);
      for (int k = 0; k < 16; ++k) w[k] = r.table[idx[k]], wm[k] = r.table[256 + idx[k]];
      w0 = _mm_load_si128(reinterpret_cast<const __m128i*>(w));
      w1 = _mm_load_si128(reinterpret_cast<const __m128i*>(w + 8));
      v0 = _mm_load_si128(reinterpret_cast<const __m128i*>(wm));
      v1 = _mm_load_si128(reinterpret_cast<const __m128i*>(wm + 8));
    }
    const __m128i med = median3(a, c, b), sx = spatial16(r.a, r.b, x, n);
    // M * (256 - w) + X * w <= 255 * 256: unsigned 16-bit lanes.
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(med, z), v0),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(sx, z), w0));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(med, z), v1),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(sx, z), w1));
    store16(out + x, _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
  }
  ref::blendRow(r, out, x, end, n);
}

void motionRow(const MotionRowArgs& r, uint8_t* out, int32_t len) {
  int32_t x = 0;
  // Every difference is at most 255: thresholds outside 1..255 make every
  // pixel moving (<= 0) or still (> 255).
  const int32_t thr = r.threshold <= 0 ? 0 : (r.threshold > 255 ? 256 : r.threshold);
  // 256 does not fit in a byte, so the thresholds 0 and 256 are settled by constant masks below
  // and this vector matters only for 1..255.
  const __m128i vthr = _mm_set1_epi8(char(thr == 256 ? 0 : thr));
  const __m128i t6 = _mm_set1_epi8(6), t30 = _mm_set1_epi8(30), cap = _mm_set1_epi8(char(235));
  const __m128i ones = _mm_set1_epi8(char(0xFF));
  for (; x + 16 <= len; x += 16) {
    const __m128i j = load16(r.prev + x);
    // Keeping the largest difference lets one comparison stand for all eleven: some difference
    // reaches the threshold exactly when the maximum does.
    __m128i mx = absDiff(load16(r.cur + x), j);
    for (int k = 0; k < 2; ++k) {
      const __m128i f0 = load16(r.f[0][k] + x), f1 = load16(r.f[1][k] + x);
      const __m128i f2 = load16(r.f[2][k] + x), f3 = load16(r.f[3][k] + x);
      mx = _mm_max_epu8(mx, _mm_max_epu8(_mm_max_epu8(absDiff(f1, f0), absDiff(f1, f2)),
                                         _mm_max_epu8(_mm_max_epu8(absDiff(f1, f3), absDiff(f0, f2)), absDiff(f2, f3))));
    }
    __m128i moving;
    if (thr == 0) moving = ones;
    else if (thr == 256) moving = _mm_setzero_si128();
    else moving = _mm_xor_si128(lessU8(mx, vthr), ones);
    const __m128i t = select(moving, t6, t30);
    // Saturating arithmetic supplies the clamps of the scalar code: j=20 with t=30 gives lo=0, and
    // j=250 with t=30 saturates at 255 before the cap brings it to 235.
    const __m128i lo = _mm_subs_epu8(j, t), hi = _mm_min_epu8(_mm_adds_epu8(j, t), cap);
    const __m128i a = load16(r.a + x), b = load16(r.b + x);
    const __m128i below = _mm_and_si128(lessU8(a, lo), lessU8(b, lo));
    const __m128i above = _mm_and_si128(lessU8(hi, a), lessU8(hi, b));
    __m128i use = _mm_or_si128(below, above);
    // Clearing the mask for still pixels makes the final select return j, which matches the early
    // exit of the scalar loop.
    if (!r.stillCheck) use = _mm_and_si128(use, moving);
    store16(out + x, select(use, _mm_avg_epu8(a, b), j));
  }
  // The arguments are const, so a copy carries the twelve row pointers advanced by x, along with
  // the unclamped threshold and the stillCheck flag.
  MotionRowArgs tail = r;
  for (auto& fr : tail.f)
    for (auto& p : fr) p += x;
  tail.cur += x, tail.prev += x, tail.a += x, tail.b += x;
  ref::motionRow(tail, out + x, len - x);
}

}  // namespace zorvc
