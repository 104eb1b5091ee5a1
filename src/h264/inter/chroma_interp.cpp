#include "h264/inter/chroma_interp.h"

#include <cstring>

#include "core/checks.h"
#include "core/memory.h"
#include "h264/inter/weight_simd.h"
#include "zorvc/h264_chroma.h"

namespace zorvc {
namespace {

using wsimd::loadN;
using wsimd::storeN;

// Bytes of row p interleaved with those of q: p0 q0 p1 q1 ... (lo for bytes
// 0..7, hi for 8..15). Loads exactly kBytes bytes of each.
template <int kBytes>
struct Interleaved {
  __m128i lo, hi;
  Interleaved(const uint8_t* p, const uint8_t* q) {
    const __m128i a = loadN<kBytes>(p), b = loadN<kBytes>(q);
    lo = _mm_unpacklo_epi8(a, b);
    hi = kBytes == 16 ? _mm_unpackhi_epi8(a, b) : lo;
  }
};

// Byte weight pairs (w0, w1) for pmaddubsw, as 16-bit words, for every
// fraction: one axis ((8 - f), f), and the two rows of the two-axis filter
// ((8 - dx)(8 - dy), dx(8 - dy)) and ((8 - dx)dy, dx dy); all 0..64.
struct ChromaWeightWords {
  uint16_t single[8];
  uint16_t top[8][8];
  uint16_t bottom[8][8];
};
constexpr uint16_t wordOf(int w0, int w1) { return uint16_t((w1 << 8) | w0); }
constexpr ChromaWeightWords makeChromaWeights() {
  ChromaWeightWords t{};
  for (int f = 0; f < 8; ++f) t.single[f] = wordOf(8 - f, f);
  for (int dx = 0; dx < 8; ++dx)
    for (int dy = 0; dy < 8; ++dy) {
      t.top[dx][dy] = wordOf((8 - dx) * (8 - dy), dx * (8 - dy));
      t.bottom[dx][dy] = wordOf((8 - dx) * dy, dx * dy);
    }
  return t;
}
constexpr ChromaWeightWords kChromaWeights = makeChromaWeights();
inline __m128i broadcastWord(uint16_t w) { return _mm_set1_epi16(int16_t(w)); }

// Two rows of at most 8 interleaved bytes in one register.
inline __m128i twoRows(__m128i r0, __m128i r1) { return _mm_unpacklo_epi64(r0, r1); }

template <int kBytes>
inline void storeTwo(uint8_t* d, int32_t ds, __m128i v16) {
  // Each row sits in one 64-bit half, so its results start 4 bytes apart.
  const __m128i b = _mm_packus_epi16(v16, v16);
  storeN<kBytes>(d, b);
  storeN<kBytes>(d + ds, _mm_srli_si128(b, 4));
}

// One kernel per (bytes per row, byte distance of horizontal neighbours,
// horizontal fraction used, vertical fraction used). The filtering members
// weight (A, B) pairs with pmaddubsw; two-axis members use the products of
// the two axes' weights (at most 64), so one multiply-add per row and no
// lane can saturate (64 * 255 + 32 < 32768). Rows narrower than 8 bytes go
// two to a register (every accepted height of those widths is even).
// Nothing outside the footprint is loaded.
template <int kBytes, int kStride, bool kH, bool kV>
void chromaKernel(const InterpolationArgs* a) {
  const uint8_t* s = a->pSrc;
  uint8_t* d = a->pDst;
  const int32_t ss = a->srcStep, ds = a->dstStep, h = a->height;
  if constexpr (!kH && !kV) {
    for (int32_t y = 0; y < h; ++y, s += ss, d += ds) storeN<kBytes>(d, loadN<kBytes>(s));
  } else {
    const int32_t dx = a->dx, dy = a->dy;
    // Pairs (A, next) where next is the right neighbour (kH) or the sample below.
    const int32_t next = kH ? kStride : ss;
    const int32_t fx = dx & 7, fy = dy & 7;
    const __m128i wT = broadcastWord(kH && kV ? kChromaWeights.top[fx][fy] : kChromaWeights.single[kH ? fx : fy]);
    const __m128i wB = broadcastWord(kChromaWeights.bottom[fx][fy]);
    constexpr int kShift = kH && kV ? 6 : 3;
    const __m128i rnd = _mm_set1_epi16(kH && kV ? 32 : 4);
    auto finish = [&](__m128i v) { return _mm_srli_epi16(_mm_add_epi16(v, rnd), kShift); };
    if constexpr (kBytes <= 4) {
      if constexpr (kH && kV) {
        Interleaved<kBytes> top(s, s + next);
        for (int32_t y = 0; y < h; y += 2, s += 2 * ss, d += 2 * ds) {
          const Interleaved<kBytes> r1(s + ss, s + ss + next), r2(s + 2 * ss, s + 2 * ss + next);
          const __m128i v = _mm_add_epi16(_mm_maddubs_epi16(twoRows(top.lo, r1.lo), wT),
                                          _mm_maddubs_epi16(twoRows(r1.lo, r2.lo), wB));
          storeTwo<kBytes>(d, ds, finish(v));
          top = r2;
        }
      } else {
        (void)wB;
        for (int32_t y = 0; y < h; y += 2, s += 2 * ss, d += 2 * ds) {
          const Interleaved<kBytes> r0(s, s + next), r1(s + ss, s + ss + next);
          storeTwo<kBytes>(d, ds, finish(_mm_maddubs_epi16(twoRows(r0.lo, r1.lo), wT)));
        }
      }
    } else {
      Interleaved<kBytes> top(s, s + next);
      for (int32_t y = 0; y < h; ++y, s += ss, d += ds) {
        __m128i lo = _mm_maddubs_epi16(top.lo, wT), hi = _mm_maddubs_epi16(top.hi, wT);
        if constexpr (kH && kV) {
          const Interleaved<kBytes> bot(s + ss, s + ss + next);
          lo = _mm_add_epi16(lo, _mm_maddubs_epi16(bot.lo, wB));
          hi = _mm_add_epi16(hi, _mm_maddubs_epi16(bot.hi, wB));
          top = bot;
        } else if (y + 1 < h) {
          top = Interleaved<kBytes>(s + ss, s + ss + next);
        }
        storeN<kBytes>(d, _mm_packus_epi16(finish(lo), finish(hi)));
      }
    }
  }
}

template <int kBytes, int kStride>
constexpr ChromaKernel kFamily[4] = {chromaKernel<kBytes, kStride, false, false>,
                                     chromaKernel<kBytes, kStride, true, false>,
                                     chromaKernel<kBytes, kStride, false, true>,
                                     chromaKernel<kBytes, kStride, true, true>};

constexpr ChromaKernel kChromaInterpolationKernelTable[16] = {
    kFamily<2, 1>[0], kFamily<2, 1>[1], kFamily<2, 1>[2], kFamily<2, 1>[3],
    kFamily<4, 1>[0], kFamily<4, 1>[1], kFamily<4, 1>[2], kFamily<4, 1>[3],
    kFamily<8, 1>[0], kFamily<8, 1>[1], kFamily<8, 1>[2], kFamily<8, 1>[3],
    kFamily<8, 1>[0], kFamily<8, 1>[1], kFamily<8, 1>[2], kFamily<8, 1>[3],
};

// Width-2 copy and vertical entries are the planar width-4 members: they
// treat every byte by itself.
constexpr ChromaKernel kChromaInterleavedKernelTable[16] = {
    kFamily<4, 1>[0],  kFamily<4, 2>[1],  kFamily<4, 1>[2],  kFamily<4, 2>[3],
    kFamily<8, 2>[0],  kFamily<8, 2>[1],  kFamily<8, 2>[2],  kFamily<8, 2>[3],
    kFamily<16, 2>[0], kFamily<16, 2>[1], kFamily<16, 2>[2], kFamily<16, 2>[3],
    kFamily<16, 2>[0], kFamily<16, 2>[1], kFamily<16, 2>[2], kFamily<16, 2>[3],
};

}  // namespace

ChromaKernel chromaPlanarKernel(int32_t index) { return kChromaInterpolationKernelTable[index & 15]; }
ChromaKernel chromaInterleavedKernel(int32_t index) { return kChromaInterleavedKernelTable[index & 15]; }

void ownzoriSplitChromaArea_8u_C2P2R(const uint8_t* s, int32_t srcStep, uint8_t* pCb, uint8_t* pCr, int32_t pitch,
                                     int32_t index, int32_t width, int32_t height) {
  const int32_t pairs = width + (index & 1);
  const int32_t rows = height + ((index >> 1) & 1);
  const __m128i even = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
  for (int32_t y = 0; y < rows; ++y, s += srcStep, pCb += pitch, pCr += pitch) {
    int32_t x = 0;
    if (pairs >= 8) {
      const __m128i v = _mm_shuffle_epi8(loadN<16>(s), even);
      storeN<8>(pCb, v);
      storeN<8>(pCr, _mm_srli_si128(v, 8));
      x = 8;
    }
    for (; x < pairs; ++x) {
      pCb[x] = s[2 * x];
      pCr[x] = s[2 * x + 1];
    }
  }
}

void ownzoriInterpolateChromaSplit_H264_8u_C2P2R(const ReferenceAreaArgs* a) {
  // Two planes of 20 rows at pitch 16, Cr right after Cb.
  alignas(64) uint8_t scratch[2 * 320];
  ownzoriSplitChromaArea_8u_C2P2R(a->pSrc, a->srcStep, scratch, scratch + 320, 16, a->kernelIndex, a->width,
                                  a->height);
  const ChromaKernel k = chromaPlanarKernel(a->kernelIndex);
  InterpolationArgs r{scratch, 16, a->pDst, a->dstStep, a->dx, a->dy, a->width, a->height};
  k(&r);
  r.pSrc = scratch + 320;
  r.pDst = a->pDst2;
  k(&r);
}

}  // namespace zorvc

using namespace zorvc;

namespace {

// Heights served by the planar kernels of each width.
bool planarHeightOk(int32_t width, int32_t height) {
  switch (width) {
    case 2: return height == 2 || height == 4 || height == 8;
    case 4: return height >= 2 && (height & 1) == 0;
    case 8: return height >= 4 && (height & 3) == 0;
    default: return false;
  }
}

ZorStatus checkFractions(int32_t dx, int32_t dy) { return (uint32_t(dx) | uint32_t(dy)) > 7u ? StatusBadArgument : StatusOk; }

enum class Edge { Top, Bottom };

// Copies the rows the filter needs into a 16-byte-pitch buffer, repeating the
// picture's first (Top) or last (Bottom) row, then runs the planar kernel.
template <Edge kEdge>
ZorStatus interpolateAtEdge(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t dx,
                            int32_t dy, int32_t outsideRows, int32_t width, int32_t height) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  ZORVC_TRY(checkFractions(dx, dy));
  if (!planarHeightOk(width, height) || height > 16) return StatusBadSize;
  alignas(16) uint8_t buf[17 * 16];
  // The filter reads width + 1 columns with a horizontal fraction.
  const int32_t copyLen = width + (dx ? 1 : 0);
  const int32_t rowsNeeded = height + (dy ? 1 : 0);
  if constexpr (kEdge == Edge::Top) {
    const int32_t o = outsideRows > 0 ? outsideRows : 0;
    const uint8_t* first = offsetRows(pSrc, o, srcStep);
    const int32_t rep = o < rowsNeeded ? o : rowsNeeded;
    for (int32_t i = 0; i < rep; ++i) ownCopyBytes(first, buf + 16 * i, copyLen);
    for (int32_t i = rep; i < rowsNeeded; ++i) ownCopyBytes(offsetRows(first, i - rep, srcStep), buf + 16 * i, copyLen);
  } else {
    const int64_t last = int64_t(height) - 1 - outsideRows;
    const int32_t n = last > 0 ? int32_t(last < rowsNeeded ? last : rowsNeeded) : 0;
    for (int32_t i = 0; i < n; ++i) ownCopyBytes(offsetRows(pSrc, i, srcStep), buf + 16 * i, copyLen);
    const uint8_t* lastRow = offsetRows(pSrc, last, srcStep);
    for (int32_t i = n; i < rowsNeeded; ++i) ownCopyBytes(lastRow, buf + 16 * i, copyLen);
  }
  const InterpolationArgs args{buf, 16, pDst, dstStep, dx, dy, width, height};
  chromaPlanarKernel(chromaKernelIndex(width, dx, dy))(&args);
  return StatusOk;
}

}  // namespace

extern "C" {

ZorStatus zoriInterpolateChroma_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                            int32_t dx, int32_t dy, int32_t width, int32_t height) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  ZORVC_TRY(checkFractions(dx, dy));
  if (!planarHeightOk(width, height)) return StatusBadSize;
  const InterpolationArgs args{pSrc, srcStep, pDst, dstStep, dx, dy, width, height};
  chromaPlanarKernel(chromaKernelIndex(width, dx, dy))(&args);
  return StatusOk;
}

ZorStatus zoriInterpolateChromaTop_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                               int32_t dx, int32_t dy, int32_t outsideRows, int32_t width,
                                               int32_t height) {
  return interpolateAtEdge<Edge::Top>(pSrc, srcStep, pDst, dstStep, dx, dy, outsideRows, width, height);
}

ZorStatus zoriInterpolateChromaBottom_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                  int32_t dstStep, int32_t dx, int32_t dy, int32_t outsideRows,
                                                  int32_t width, int32_t height) {
  return interpolateAtEdge<Edge::Bottom>(pSrc, srcStep, pDst, dstStep, dx, dy, outsideRows, width, height);
}

ZorStatus zoriInterpolateChroma_H264_8u_C2P2R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, uint8_t* pDst2,
                                              int32_t dstStep, int32_t dx, int32_t dy, int32_t width,
                                              int32_t height) {
  ZORVC_TRY(checkNotNull(pSrc, pDst, pDst2));
  ZORVC_TRY(checkFractions(dx, dy));
  // The split scratch holds 20 rows of the area.
  const int32_t maxRows = 20 - (dy ? 1 : 0);
  if (!planarHeightOk(width, height) || height > maxRows) return StatusBadSize;
  ReferenceAreaArgs r{};
  r.pSrc = pSrc;
  r.srcStep = srcStep;
  r.pDst = pDst;
  r.dstStep = dstStep;
  r.dx = dx;
  r.dy = dy;
  r.width = width;
  r.height = height;
  r.kernelIndex = chromaKernelIndex(width, dx, dy);
  r.pDst2 = pDst2;
  ownzoriInterpolateChromaSplit_H264_8u_C2P2R(&r);
  return StatusOk;
}

}  // extern "C"
