// Eighth-sample chroma interpolation of 16-bit samples: vector kernels in
// 32-bit lanes, their plain forms, and the plain, picture-edge and block
// exports.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "core/arith.h"
#include "core/checks.h"
#include "h264/inter/border.h"
#include "h264/inter/chroma_interp.h"
#include "h264/inter/inter16_kernels.h"
#include "h264/inter/inter16_simd.h"

namespace zorvc {
namespace {

using simd16::load;
using simd16::signedLanes;
using simd16::store;
using simd16::weightPair;

// Samples p[i] and q[i] of N columns as signed pairs (lo: columns 0..3,
// hi: 4..7).
struct Pairs {
  __m128i lo, hi;
};
template <int N>
inline Pairs pairsOf(const uint16_t* p, const uint16_t* q) {
  const __m128i a = signedLanes(load<N>(p)), b = signedLanes(load<N>(q));
  return {_mm_unpacklo_epi16(a, b), N == 8 ? _mm_unpackhi_epi16(a, b) : a};
}

// N columns (8, 4 or 2) of h rows in 32-bit lanes, exact for every sample
// value. Every member weights its samples by the products of both axes'
// weights, which sum to 64 (a one-axis weight w counts as 8 w): ((8 - dx) A
// + dx B + 4) >> 3 equals (8 (8 - dx) A + 8 dx B + 32) >> 6. Each (sample,
// sample) pair is one pmaddwd; the sum lacks 64 * 32768 from the signed
// lanes.
template <int N, bool kH, bool kV>
void columns32(const uint16_t* s, ptrdiff_t ss, uint16_t* d, ptrdiff_t ds, int32_t dx, int32_t dy, int32_t h) {
  if (!kH) dx = 0;
  if (!kV) dy = 0;
  // Top pair: (A, B) with a horizontal fraction, else (A, C); bottom pair (C, D).
  const __m128i wTop = kH ? weightPair((8 - dx) * (8 - dy), dx * (8 - dy)) : weightPair(8 * (8 - dy), 8 * dy);
  const __m128i wBottom = weightPair((8 - dx) * dy, dx * dy);
  const ptrdiff_t next = kH ? 1 : ss;
  const __m128i rnd = _mm_set1_epi32(32 + 64 * 32768);
  auto finish = [&](__m128i lo, __m128i hi) {
    return _mm_packus_epi32(_mm_srai_epi32(_mm_add_epi32(lo, rnd), 6), _mm_srai_epi32(_mm_add_epi32(hi, rnd), 6));
  };
  if constexpr (kH && kV) {
    Pairs top = pairsOf<N>(s, s + 1);
    for (int32_t y = 0; y < h; ++y, s += ss, d += ds) {
      const Pairs bottom = pairsOf<N>(s + ss, s + ss + 1);
      const __m128i lo = _mm_add_epi32(_mm_madd_epi16(top.lo, wTop), _mm_madd_epi16(bottom.lo, wBottom));
      const __m128i hi =
          N == 8 ? _mm_add_epi32(_mm_madd_epi16(top.hi, wTop), _mm_madd_epi16(bottom.hi, wBottom)) : lo;
      store<N>(d, finish(lo, hi));
      top = bottom;
    }
  } else {
    for (int32_t y = 0; y < h; ++y, s += ss, d += ds) {
      const Pairs p = pairsOf<N>(s, s + next);
      const __m128i lo = _mm_madd_epi16(p.lo, wTop);
      store<N>(d, finish(lo, N == 8 ? _mm_madd_epi16(p.hi, wTop) : lo));
    }
  }
}

// The same columns in 16-bit lanes while the samples allow: the two-axis sum
// (at most 64 * 1023 + 32) fits an unsigned lane for samples of 10 bits, a
// one-axis sum (8 * 8191 + 4) for 13 bits. The rows are tested as they are
// loaded; from the first one holding a larger sample on, the rest of the
// columns go through the 32-bit lanes. Both give the same values.
template <int N, bool kH, bool kV>
[[gnu::always_inline]] inline void columns16(const uint16_t* s, ptrdiff_t ss, uint16_t* d, ptrdiff_t ds, int32_t dx,
                                             int32_t dy, int32_t h) {
  const __m128i wide = _mm_set1_epi16(int16_t(kH && kV ? 0xFC00 : 0xE000));
  auto fits = [&](__m128i a, __m128i b) { return _mm_testz_si128(_mm_or_si128(a, b), wide); };
  // (8 - f) p + f q, f in lanes.
  auto blend = [](__m128i p, __m128i q, __m128i f) {
    return _mm_add_epi16(_mm_mullo_epi16(p, _mm_sub_epi16(_mm_set1_epi16(8), f)), _mm_mullo_epi16(q, f));
  };
  if constexpr (kH && kV) {
    const __m128i wb = _mm_set1_epi16(int16_t(dx)), wd = _mm_set1_epi16(int16_t(dy));
    const __m128i rnd = _mm_set1_epi16(32);
    // Horizontal sums of a row, at most 8 * 1023.
    auto across = [&](__m128i a, __m128i b) { return blend(a, b, wb); };
    __m128i a = load<N>(s), b = load<N>(s + 1);
    if (!fits(a, b)) return columns32<N, kH, kV>(s, ss, d, ds, dx, dy, h);
    __m128i top = across(a, b);
    auto out = [&](__m128i t, __m128i u) { return _mm_srli_epi16(_mm_add_epi16(blend(t, u, wd), rnd), 6); };
    // Two rows per test, then a last odd row.
    int32_t y = 0;
#pragma GCC unroll 4
    for (; y + 2 <= h; y += 2, s += 2 * ss, d += 2 * ds) {
      const __m128i a1 = load<N>(s + ss), b1 = load<N>(s + ss + 1);
      const __m128i a2 = load<N>(s + 2 * ss), b2 = load<N>(s + 2 * ss + 1);
      if (!fits(_mm_or_si128(a1, a2), _mm_or_si128(b1, b2))) return columns32<N, kH, kV>(s, ss, d, ds, dx, dy, h - y);
      const __m128i r1 = across(a1, b1), r2 = across(a2, b2);
      store<N>(d, out(top, r1));
      store<N>(d + ds, out(r1, r2));
      top = r2;
    }
    if (y < h) {
      a = load<N>(s + ss);
      b = load<N>(s + ss + 1);
      if (!fits(a, b)) return columns32<N, kH, kV>(s, ss, d, ds, dx, dy, 1);
      store<N>(d, out(top, across(a, b)));
    }
  } else {
    const int32_t f = kH ? dx : dy;
    const __m128i wb = _mm_set1_epi16(int16_t(f));
    const __m128i rnd = _mm_set1_epi16(4);
    const ptrdiff_t next = kH ? 1 : ss;
#pragma GCC unroll 8
    for (int32_t y = 0; y < h; ++y, s += ss, d += ds) {
      const __m128i a = load<N>(s), b = load<N>(s + next);
      if (!fits(a, b)) return columns32<N, kH, kV>(s, ss, d, ds, dx, dy, h - y);
      store<N>(d, _mm_srli_epi16(_mm_add_epi16(blend(a, b, wb), rnd), 3));
    }
  }
}

// A two-axis block of H rows of 8 columns. The horizontal sums of all H + 1
// rows are formed first and kept in registers while the loaded samples are
// OR-ed together; one test of the whole footprint then decides between the
// 16-bit lanes and the 32-bit ones, before anything is stored.
template <int H>
[[gnu::always_inline]] inline void twoAxisBlock8(const uint16_t* s, ptrdiff_t ss, uint16_t* d, ptrdiff_t ds,
                                                 int32_t dx, int32_t dy) {
  const __m128i eight = _mm_set1_epi16(8);
  const __m128i wb = _mm_set1_epi16(int16_t(dx)), wa = _mm_sub_epi16(eight, wb);
  __m128i t[H + 1], any = _mm_setzero_si128();
#pragma GCC unroll 17
  for (int y = 0; y <= H; ++y) {
    const __m128i a = load<8>(s + y * ss), b = load<8>(s + y * ss + 1);
    any = _mm_or_si128(any, _mm_or_si128(a, b));
    asm("" : "+x"(any));  // reduced row by row: the samples need not be kept
    // (8 - dx) a + dx b, at most 8 * 1023 while the samples fit 10 bits.
    t[y] = _mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb));
  }
  if (!_mm_testz_si128(any, _mm_set1_epi16(int16_t(0xFC00)))) return columns32<8, true, true>(s, ss, d, ds, dx, dy, H);
  const __m128i wd = _mm_set1_epi16(int16_t(dy)), wc = _mm_sub_epi16(eight, wd), rnd = _mm_set1_epi16(32);
  // (8 - dy) t + dy u + 32, at most 64 * 1023 + 32: exact in unsigned lanes.
#pragma GCC unroll 16
  for (int y = 0; y < H; ++y)
    store<8>(d + y * ds,
             _mm_srli_epi16(
                 _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(t[y], wc), rnd), _mm_mullo_epi16(t[y + 1], wd)), 6));
}

// Filtering members on a block of any even width up to 16.
template <bool kH, bool kV>
[[gnu::always_inline]] inline void filterBlock(const uint16_t* src, ptrdiff_t ss, uint16_t* dst, ptrdiff_t ds,
                                               int32_t dx, int32_t dy, int32_t width, int32_t h) {
  if (width == 8) return columns16<8, kH, kV>(src, ss, dst, ds, dx, dy, h);
  if (width == 4) return columns16<4, kH, kV>(src, ss, dst, ds, dx, dy, h);
  simd16::forChunks<2>(width, [&]<int N>(int32_t x) { columns16<N, kH, kV>(src + x, ss, dst + x, ds, dx, dy, h); });
}

template <bool kH, bool kV>
void filterKernel(const ReferenceArea16uArgs* a) {
  filterBlock<kH, kV>(a->pSrc, a->srcStep, a->pDst, a->dstStep, a->dx, a->dy, a->width, a->height);
}

// Plain forms: the shared chroma formula.
template <int kIndex>
void plainKernel(const ReferenceArea16uArgs* a) {
  ref::interpolateChroma<uint16_t>(a->pSrc, a->srcStep, a->pDst, a->dstStep, (kIndex & 1) ? a->dx : 0,
                                   (kIndex & 2) ? a->dy : 0, a->width, a->height, 1);
}

}  // namespace

constexpr ChromaInterpolation16uKernelTable kChromaInterpolation16uKernels = {
    {ownzoriCopy_16u_C1R, filterKernel<true, false>, filterKernel<false, true>, filterKernel<true, true>}};
namespace ref {
constexpr ChromaInterpolation16uKernelTable kChromaInterpolation16uKernels = {
    {plainKernel<0>, plainKernel<1>, plainKernel<2>, plainKernel<3>}};
}  // namespace ref

namespace {

constexpr int32_t chromaIndex(int32_t dx, int32_t dy) { return (dy != 0 ? 2 : 0) | (dx != 0 ? 1 : 0); }

inline ZorStatus checkChroma(const ChromaInterpolation16uArgs* a) {
  if (a == nullptr) return StatusNullPointer;
  ZORVC_TRY(checkNotNull(a->pSrc, a->pDst));
  // A fixed bound, whatever the width.
  if (a->srcStep < 8 || a->dstStep < 8) return StatusBadStep;
  if (uint32_t(a->dx) > 7 || uint32_t(a->dy) > 7) return StatusBadArgument;
  const int32_t h = a->height, w = a->width;
  if (!(h == 2 || h == 4 || h == 8 || h == 16) || !(w == 2 || w == 4 || w == 8)) return StatusBadSize;
  return StatusOk;
}

// Top and Bottom: area rows 0 .. height (the last only with a vertical
// fraction) in a 32-element-pitch buffer, then the kernel on it.
template <PictureEdge kEdge>
ZorStatus interpolateChromaEdge(const ChromaInterpolation16uArgs* pArgs, int32_t outsideRows) {
  ZORVC_TRY(checkChroma(pArgs));
  const ChromaInterpolation16uArgs& a = *pArgs;
  constexpr int32_t kPitch = 32;
  alignas(64) uint16_t buf[17 * kPitch];
  copyAreaRows<kEdge>(a.pSrc, a.srcStep, a.height, outsideRows, 0, a.height + (a.dy ? 1 : 0), 0,
                      a.width + (a.dx ? 1 : 0), buf, kPitch);
  const ReferenceArea16uArgs k = kernelRecordOf(a, buf, kPitch);
  kChromaInterpolation16uKernels.entry[chromaIndex(a.dx, a.dy)](&k);
  return StatusOk;
}

// Both planes of a block area: Cb from pSrc into pDst, Cr from pSrc2 into
// pDst2.
void interpolatePlanes(ReferenceArea16uArgs a) {
  const Kernel16u k = kChromaInterpolation16uKernels.entry[a.kernelIndex];
  k(&a);
  a.pSrc = a.pSrc2;
  a.pDst = a.pDst2;
  k(&a);
}

}  // namespace

int32_t ownzoriInterpolateChromaReplicated_H264_16u_P2R(int32_t borderFlags, ReferenceArea16uArgs* args) {
  alignas(64) uint16_t buf[17 * 16];
  const int32_t pitch = (args->areaWidth + 15) & ~15;
  const Kernel16u k = kChromaInterpolation16uKernels.entry[args->kernelIndex];
  for (int plane = 0; plane < 2; ++plane) {
    ReferenceArea16uArgs r = *args;
    r.pSrc = plane ? args->pSrc2 : args->pSrc;
    r.pDst = buf;
    r.dstStep = pitch;
    ownzoriReplicateBorder_16u_C1R(borderFlags, &r);
    r.pSrc = buf;
    r.srcStep = pitch;
    r.pDst = plane ? args->pDst2 : args->pDst;
    r.dstStep = args->dstStep;
    k(&r);
  }
  return StatusOk;
}

namespace {

// The checks in order, then any block; out of line so that the export's
// path for the common one keeps the registers.
[[gnu::noinline]] ZorStatus interpolateChroma16u(const ChromaInterpolation16uArgs* pArgs) {
  ZORVC_TRY(checkChroma(pArgs));
  const ChromaInterpolation16uArgs& a = *pArgs;
  if (a.dx != 0 && a.dy != 0) {
    filterBlock<true, true>(a.pSrc, a.srcStep, a.pDst, a.dstStep, a.dx, a.dy, a.width, a.height);
  } else if (a.dx != 0) {
    filterBlock<true, false>(a.pSrc, a.srcStep, a.pDst, a.dstStep, a.dx, 0, a.width, a.height);
  } else if (a.dy != 0) {
    filterBlock<false, true>(a.pSrc, a.srcStep, a.pDst, a.dstStep, 0, a.dy, a.width, a.height);
  } else {
    const ReferenceArea16uArgs k = kernelRecordOf(a, a.pSrc, a.srcStep);
    ownzoriCopy_16u_C1R(&k);
  }
  return StatusOk;
}

}  // namespace

}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZorStatus zoriInterpolateChroma_H264_16u_C1R(const ChromaInterpolation16uArgs* pArgs) {
  // The common block, inline and unrolled: one test that every check passes.
  if (pArgs != nullptr) {
    const ChromaInterpolation16uArgs& a = *pArgs;
    if (a.pSrc != nullptr && a.pDst != nullptr && a.srcStep >= 8 && a.dstStep >= 8 && uint32_t(a.dx) - 1u < 7u &&
        uint32_t(a.dy) - 1u < 7u && ((a.width ^ 8) | (a.height ^ 8)) == 0) {
      twoAxisBlock8<8>(a.pSrc, a.srcStep, a.pDst, a.dstStep, a.dx, a.dy);
      return StatusOk;
    }
  }
  return interpolateChroma16u(pArgs);
}

ZorStatus zoriInterpolateChromaTop_H264_16u_C1R(const ChromaInterpolation16uArgs* pArgs, int32_t outsideRows) {
  return interpolateChromaEdge<PictureEdge::Top>(pArgs, outsideRows);
}

ZorStatus zoriInterpolateChromaBottom_H264_16u_C1R(const ChromaInterpolation16uArgs* pArgs, int32_t outsideRows) {
  return interpolateChromaEdge<PictureEdge::Bottom>(pArgs, outsideRows);
}

ZorStatus zoriInterpolateChromaBlock_H264_16u_P2R(const MotionBlock16uArgs* pArgs) {
  if (pArgs == nullptr) return StatusNullPointer;
  const MotionBlock16uArgs& m = *pArgs;
  ZORVC_TRY(checkNotNull(m.pSrc, m.pSrc2, m.pDst, m.pDst2));
  // Sizes below 1 would predict nothing and hand the replication an empty
  // area: refused like the other faults of size.
  if ((m.blockHeight & 1) != 0 || (m.blockWidth & ~14) != 0 || m.blockHeight > 16 || m.blockWidth < 1 ||
      m.blockHeight < 1)
    return StatusBadSize;
  ReferenceArea16uArgs a{};
  a.srcStep = m.srcStep;
  a.pDst = m.pDst;
  a.pDst2 = m.pDst2;
  a.dstStep = m.dstStep;
  a.width = m.blockWidth;
  a.height = m.blockHeight;
  a.bitDepth = m.bitDepth;
  if (m.mvX == 0 && m.mvY == 0) {
    // Read where the block lies; the frame is not consulted.
    a.pSrc = offsetRows(m.pSrc, m.blockY, m.srcStep, m.blockX);
    a.pSrc2 = offsetRows(m.pSrc2, m.blockY, m.srcStep, m.blockX);
    interpolatePlanes(a);
    return StatusOk;
  }
  // Replication needs at least one frame sample.
  if (m.frameWidth < 1 || m.frameHeight < 1) return StatusBadSize;
  const BlockArea b =
      blockAreaOf(m.blockX, m.blockY, m.mvX, m.mvY, m.blockWidth, m.blockHeight, m.frameWidth, m.frameHeight, 3, 0, 1);
  a.dx = b.fx;
  a.dy = b.fy;
  a.kernelIndex = chromaIndex(b.fx, b.fy);
  if (b.flags == 0) {
    a.pSrc = offsetRows(m.pSrc, b.y, m.srcStep, b.x);
    a.pSrc2 = offsetRows(m.pSrc2, b.y, m.srcStep, b.x);
    interpolatePlanes(a);
    return StatusOk;
  }
  setReferenceArea(a, b, m.pSrc, m.frameWidth, m.frameHeight);
  a.pSrc2 = m.pSrc2;
  return ownzoriInterpolateChromaReplicated_H264_16u_P2R(b.flags, &a);
}

}  // extern "C"
