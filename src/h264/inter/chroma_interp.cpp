/*
 * Bilinear H.264 chroma interpolation at eighth-sample fractions, for planar and interleaved
 * pictures. Kernels are template instances held in two 16-entry tables, whose index encodes the
 * width and which axes have a fraction. Interleaved input with planar output is first split into
 * two scratch planes, each then run through the same planar kernel. The edge exports build the
 * block's rows in a small buffer, repeating the picture's outermost row, before filtering. The
 * plain planar export has an inline path for 8x8 blocks with both fractions and hands everything
 * else to a checked general routine.
 */
#include "h264/inter/chroma_interp.h"

#include <array>
#include <cstring>

#include "core/checks.h"
#include "core/memory.h"
#include "h264/inter/weight_simd.h"
#include "zorvc/h264_chroma.h"

namespace zorvc {
namespace {

using wsimd::loadN;
using wsimd::storeN;

// The kernels of the tables: the record's block through chroma8::h264Rows.
template <int kBytes, int kStride, bool kH, bool kV>
void chromaKernel(const InterpolationArgs* a) {
  chroma8::h264Rows<kBytes, kStride, kH, kV>(a->pSrc, a->srcStep, a->pDst, a->dstStep, a->dx, a->dy, a->height);
}

// The order makes bit 0 of the index mean a horizontal fraction and bit 1 a vertical one. kBytes
// is the row length in bytes; kStride is 1 for a plane and 2 for interleaved pairs, whose
// horizontal neighbour lies two bytes on.
template <int kBytes, int kStride>
constexpr ChromaKernel kFamily[4] = {chromaKernel<kBytes, kStride, false, false>,
                                     chromaKernel<kBytes, kStride, true, false>,
                                     chromaKernel<kBytes, kStride, false, true>,
                                     chromaKernel<kBytes, kStride, true, true>};

// Groups of four serve widths 2, 4 and 8, and the last group repeats width 8 so that each of the
// 16 indices has a kernel. Index 6, for example, is width 4 with a vertical fraction alone.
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

// The mask keeps the lookup inside the table for any index value.
ChromaKernel chromaPlanarKernel(int32_t index) { return kChromaInterpolationKernelTable[index & 15]; }
ChromaKernel chromaInterleavedKernel(int32_t index) { return kChromaInterleavedKernelTable[index & 15]; }

void ownzoriSplitChromaArea_8u_C2P2R(const uint8_t* s, int32_t srcStep, uint8_t* pCb, uint8_t* pCr, int32_t pitch,
                                     int32_t index, int32_t width, int32_t height) {
  // The index alone tells whether an extra column or row is needed, so it must match the fractions
  // the kernel will use.
  const int32_t pairs = width + (index & 1);
  const int32_t rows = height + ((index >> 1) & 1);
  // Gathers the even bytes (Cb) in the low half and the odd bytes (Cr) in the high half.
  const __m128i even = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
  for (int32_t y = 0; y < rows; ++y, s += srcStep, pCb += pitch, pCr += pitch) {
    int32_t x = 0;
    if (pairs >= 8) {
      const __m128i v = _mm_shuffle_epi8(loadN<16>(s), even);
      storeN<8>(pCb, v);
      storeN<8>(pCr, _mm_srli_si128(v, 8));
      x = 8;
    }
    // Finishes what the vector step left: the ninth pair of a width-8 block with a horizontal
    // fraction, or whole rows of narrower blocks. Going pair by pair avoids reading past the area.
    for (; x < pairs; ++x) {
      pCb[x] = s[2 * x];
      pCr[x] = s[2 * x + 1];
    }
  }
}

void ownzoriInterpolateChromaSplit_H264_8u_C2P2R(const ReferenceAreaArgs* a) {
  // Two planes of 20 rows at pitch 16, Cr right after Cb.
  alignas(64) uint8_t scratch[2 * 320];
  // Rows including the extra one must not exceed 20, or the Cb plane would run into Cr and Cr past
  // the scratch. Callers enforce this: the block form stops at height 16, the export at its
  // maxRows.
  ownzoriSplitChromaArea_8u_C2P2R(a->pSrc, a->srcStep, scratch, scratch + 320, 16, a->kernelIndex, a->width,
                                  a->height);
  const ChromaKernel k = chromaPlanarKernel(a->kernelIndex);
  InterpolationArgs r{scratch, 16, a->pDst, a->dstStep, a->dx, a->dy, a->width, a->height};
  k(&r);
  // Step, fractions and size are common to both planes, so switching to Cr changes just the two
  // pointers.
  r.pSrc = scratch + 320;
  r.pDst = a->pDst2;
  k(&r);
}

}  // namespace zorvc

using namespace zorvc;

namespace {

// Heights served by the planar kernels of each width.
inline bool planarHeightOk(int32_t width, int32_t height) {
  // Widths 8 and 4 have no upper limit here; callers that filter through a fixed buffer must add
  // their own.
  if (width == 8) return height >= 4 && (height & 3) == 0;
  if (width == 4) return height >= 2 && (height & 1) == 0;
  return width == 2 && (height == 2 || height == 4 || height == 8);
}

// The planar member for the fractions, called directly.
template <int kBytes>
void planarRows(const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t dx,
                                              int32_t dy, int32_t h) {
  // Turns the run-time fractions into template arguments, so an axis without a fraction uses a
  // member built without that filter.
  if (dx != 0) {
    if (dy != 0)
      chroma8::h264Rows<kBytes, 1, true, true>(s, ss, d, ds, dx, dy, h);
    else
      chroma8::h264Rows<kBytes, 1, true, false>(s, ss, d, ds, dx, dy, h);
  } else if (dy != 0) {
    chroma8::h264Rows<kBytes, 1, false, true>(s, ss, d, ds, dx, dy, h);
  } else {
    chroma8::h264Rows<kBytes, 1, false, false>(s, ss, d, ds, dx, dy, h);
  }
}

inline ZorStatus checkFractions(int32_t dx, int32_t dy) {
  // ORing as unsigned tests both values at once: a negative value or one above 7 sets a bit higher
  // than bit 2, while 5 | 2 = 7 still passes.
  return (uint32_t(dx) | uint32_t(dy)) > 7u ? StatusBadArgument : StatusOk;
}

// The checks in order, then any block; apart from the common block so that
// the export's path for it saves no registers.
[[gnu::noinline]] ZorStatus interpolateChroma8u(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                                int32_t dx, int32_t dy, int32_t width, int32_t height) {
  // The order decides which status is returned when several arguments are bad: null pointers
  // first, then fractions, then size.
  if (pSrc == nullptr || pDst == nullptr) return StatusNullPointer;
  if ((uint32_t(dx) | uint32_t(dy)) > 7u) return StatusBadArgument;
  if (!planarHeightOk(width, height)) return StatusBadSize;
  if (width == 8)
    planarRows<8>(pSrc, srcStep, pDst, dstStep, dx, dy, height);
  else if (width == 4)
    planarRows<4>(pSrc, srcStep, pDst, dstStep, dx, dy, height);
  else
    planarRows<2>(pSrc, srcStep, pDst, dstStep, dx, dy, height);
  return StatusOk;
}

enum class Edge { Top, Bottom };

// Copies the rows the filter needs into a 16-byte-pitch buffer, repeating the
// picture's first (Top) or last (Bottom) row, then runs the planar kernel.
template <Edge kEdge>
ZorStatus interpolateAtEdge(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, int32_t dx,
                            int32_t dy, int32_t outsideRows, int32_t width, int32_t height) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  ZORVC_TRY(checkFractions(dx, dy));
  if (!planarHeightOk(width, height) || height > 16) return StatusBadSize;
  // 16 rows plus one for a vertical fraction, which is why height is capped at 16 above; copyLen
  // is at most 9.
  alignas(16) uint8_t buf[17 * 16];
  // The filter reads width + 1 columns with a horizontal fraction.
  const int32_t copyLen = width + (dx ? 1 : 0);
  const int32_t rowsNeeded = height + (dy ? 1 : 0);
  if constexpr (kEdge == Edge::Top) {
    // pSrc addresses the block's first row even when that row lies above the picture, so the first
    // real row is o rows further down. A negative outsideRows counts as zero.
    const int32_t o = outsideRows > 0 ? outsideRows : 0;
    const uint8_t* first = offsetRows(pSrc, o, srcStep);
    // With height 4, a vertical fraction and outsideRows 2, five rows are needed: buffer rows 0
    // and 1 repeat the first picture row, and rows 2..4 hold that row and the two after it.
    const int32_t rep = o < rowsNeeded ? o : rowsNeeded;
    for (int32_t i = 0; i < rep; ++i) ownCopyBytes(first, buf + 16 * i, copyLen);
    for (int32_t i = rep; i < rowsNeeded; ++i) ownCopyBytes(offsetRows(first, i - rep, srcStep), buf + 16 * i, copyLen);
  } else {
    // Index, counted from pSrc, of the last row inside the picture. It is negative when the
    // picture ends above the block, and 64-bit so that an extreme outsideRows cannot overflow the
    // subtraction.
    const int64_t last = int64_t(height) - 1 - outsideRows;
    // Counts the rows before the last picture row. With height 4, a vertical fraction and
    // outsideRows 2, last is 1 and n is 1: row 0 is copied and buffer rows 1..4 all repeat row 1.
    // Even with outsideRows 0 the filter's extra fifth row is a repeat, so nothing below the
    // picture is read.
    const int32_t n = last > 0 ? int32_t(last < rowsNeeded ? last : rowsNeeded) : 0;
    for (int32_t i = 0; i < n; ++i) ownCopyBytes(offsetRows(pSrc, i, srcStep), buf + 16 * i, copyLen);
    const uint8_t* lastRow = offsetRows(pSrc, last, srcStep);
    for (int32_t i = n; i < rowsNeeded; ++i) ownCopyBytes(lastRow, buf + 16 * i, copyLen);
  }
  const InterpolationArgs args{buf, 16, pDst, dstStep, dx, dy, width, height};
  // The buffer now holds each row and column the filter reads, so the ordinary planar kernel needs
  // no edge handling.
  chromaPlanarKernel(chromaKernelIndex(width, dx, dy))(&args);
  return StatusOk;
}

// Two-axis weight words of fractions (dx, dy), indexed [dx][dy]: the byte
// pairs (A, B) of the top row and (C, D) of the row below, read in one load
// each instead of being multiplied out and broadcast on every call.
struct ChromaPairWeights {
  // Aligned because the export reads both words with aligned loads.
  alignas(16) uint8_t top[16];
  alignas(16) uint8_t bottom[16];
};
constexpr auto kChromaPairWeights = [] {
  std::array<std::array<ChromaPairWeights, 8>, 8> t{};
  for (int dx = 0; dx < 8; ++dx)
    for (int dy = 0; dy < 8; ++dy)
      for (int i = 0; i < 16; i += 2) {
        // The four weights add up to 64 for every pair of fractions. For dx = 3 and dy = 2 they
        // are 30, 18, 10 and 6, so a flat area keeps its value after rounding and the shift by 6.
        t[dx][dy].top[i] = uint8_t((8 - dx) * (8 - dy));
        t[dx][dy].top[i + 1] = uint8_t(dx * (8 - dy));
        t[dx][dy].bottom[i] = uint8_t((8 - dx) * dy);
        t[dx][dy].bottom[i + 1] = uint8_t(dx * dy);
      }
  return t;
}();

}  // namespace

extern "C" {

ZorStatus zoriInterpolateChroma_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                            int32_t dx, int32_t dy, int32_t width, int32_t height) {
  // The common block, inline and unrolled: one test that every check passes.
  if (pSrc != nullptr && pDst != nullptr && width == 8 && height == 8 && uint32_t(dx) - 1u < 7u &&
      uint32_t(dy) - 1u < 7u) {
    // Both fractions are 1..7 here: subtracting 1 as unsigned wraps 0 to the largest value, and
    // negatives stay large, so either fails the test. The table index is therefore in range.
    const ChromaPairWeights& w = kChromaPairWeights[uint32_t(dx)][uint32_t(dy)];
    // Adding 32 before the shift by 6 rounds the weighted sum, whose weights total 64, to nearest.
    chroma8::filterRowsBy<8, 1, true, true, 6>(pSrc, srcStep, pDst, dstStep, 8,
                                               _mm_load_si128(reinterpret_cast<const __m128i*>(w.top)),
                                               _mm_load_si128(reinterpret_cast<const __m128i*>(w.bottom)), 32);
    return StatusOk;
  }
  // Reached by other sizes, by a zero fraction and by bad arguments alike, so the full checks are
  // made there.
  return interpolateChroma8u(pSrc, srcStep, pDst, dstStep, dx, dy, width, height);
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
