// CAVLC block analysis exports.
#include <immintrin.h>

#include "core/checks.h"
#include "h264/residual/cavlc_analysis.h"
#include "zorvc/h264_residual_enc.h"

namespace zorvc {
namespace {

// Raster positions of the 4:2:2 chroma DC scan.
constexpr int kChroma422Scan[8] = {0, 2, 1, 4, 6, 3, 5, 7};

template <class T>
[[gnu::always_inline]] inline ZorStatus checkOutputs(const CavlcBlockSyntax<T>& o) {
  return checkNotNull(o.pTrailingOnes, o.pTrailingOneSigns, o.pTotalCoeff, o.pTotalZeros, o.pLevels, o.pRuns);
}

inline __m128i load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// The 4x4 zigzag scan (raster position by scan index) is the table nearly
// every caller passes. Entries are compared after saturation to bytes, which
// keeps 0..15 exact and maps every other value outside 0..15.
inline bool isZigzag(const int32_t* order) {
  const __m128i b = _mm_packs_epi16(_mm_packs_epi32(load128(order), load128(order + 4)),
                                    _mm_packs_epi32(load128(order + 8), load128(order + 12)));
  const __m128i d = _mm_xor_si128(b, _mm_setr_epi8(0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15));
  return _mm_testz_si128(d, d);
}

// Byte-shuffle control that moves the listed 16-bit lanes (-1: zero) into
// lanes 0..7.
constexpr uint64_t lanePair(int lane, int at) {
  return (lane < 0 ? uint64_t(0x8080) : uint64_t((2 * lane) | ((2 * lane + 1) << 8))) << (16 * at);
}
inline __m128i laneControl(int l0, int l1, int l2, int l3, int l4, int l5, int l6, int l7) {
  return _mm_set_epi64x(int64_t(lanePair(l4, 0) | lanePair(l5, 1) | lanePair(l6, 2) | lanePair(l7, 3)),
                        int64_t(lanePair(l0, 0) | lanePair(l1, 1) | lanePair(l2, 2) | lanePair(l3, 3)));
}

// Nonzero mask of c0:c1 (bit j for lane j); the lanes are stored to r.
inline uint32_t storeNonzero(__m128i c0, __m128i c1, int16_t* r) {
  _mm_store_si128(reinterpret_cast<__m128i*>(r), c0);
  _mm_store_si128(reinterpret_cast<__m128i*>(r + 8), c1);
  const __m128i z = _mm_setzero_si128();
  return ~uint32_t(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(c0, z), _mm_cmpeq_epi16(c1, z)))) & 0xFFFF;
}

// The zigzag gather as fixed shuffles: lanes 0..7 read raster 15 14 11 7 10
// 13 12 9, lanes 8..15 read 6 3 2 5 8 4 1 0.
inline uint32_t nonzeroZigzag16(const int16_t* src, int16_t* r) {
  const __m128i a = load128(src), b = load128(src + 8);
  const __m128i c0 = _mm_blend_epi16(_mm_shuffle_epi8(b, laneControl(7, 6, 3, -1, 2, 5, 4, 1)),
                                     _mm_shuffle_epi8(a, laneControl(-1, -1, -1, 7, -1, -1, -1, -1)), 0x08);
  const __m128i c1 = _mm_blend_epi16(_mm_shuffle_epi8(a, laneControl(6, 3, 2, 5, -1, 4, 1, 0)),
                                     _mm_shuffle_epi8(b, laneControl(-1, -1, -1, -1, 0, -1, -1, -1)), 0x10);
  return storeNonzero(c0, c1, r);
}

// Nonzero mask of a block in reverse scan order (bit j for scan index
// 15 - j; entries taken modulo 16), by byte shuffles of its two halves.
inline uint32_t nonzeroScan16(const int16_t* src, const int32_t* order, int16_t* r) {
  const __m128i a = load128(src), b = load128(src + 8);
  const __m128i fifteen = _mm_set1_epi32(15), seven = _mm_set1_epi16(7);
  // Entries 15..0: each group of four reversed by the dword shuffle.
  auto entries = [&](int k) { return _mm_shuffle_epi32(_mm_and_si128(load128(order + k), fifteen), 0x1B); };
  const __m128i w0 = _mm_packs_epi32(entries(12), entries(8)), w1 = _mm_packs_epi32(entries(4), entries(0));
  auto pick = [&](__m128i w) {
    // Bytes 2p and 2p + 1 of the half that holds position p.
    const __m128i p2 = _mm_slli_epi16(_mm_and_si128(w, seven), 1);
    const __m128i ctl = _mm_or_si128(_mm_or_si128(p2, _mm_slli_epi16(p2, 8)), _mm_set1_epi16(0x0100));
    return _mm_blendv_epi8(_mm_shuffle_epi8(a, ctl), _mm_shuffle_epi8(b, ctl), _mm_cmpgt_epi16(w, seven));
  };
  return storeNonzero(pick(w0), pick(w1), r);
}

// get(j): the value j places below the highest scan index.
template <class T, class Get>
[[gnu::always_inline]] inline void analyseMask(Get get, uint32_t nz, int bottom, int n, const CavlcBlockSyntax<T>& out) {
  if (nz == 0) {
    *out.pTrailingOnes = 0;
    *out.pTrailingOneSigns = 0;
    *out.pTotalCoeff = 0;
    *out.pTotalZeros = uint8_t(n);
    return;
  }
  // Local copies: the byte stores below could otherwise alias them.
  T* const levels = out.pLevels;
  uint8_t* const runs = out.pRuns;
  const int tc = __builtin_popcount(nz);
  const int topJ = __builtin_ctz(nz);
  int prev = topJ, t1 = 0, signs = 0, nLevels = 0, nRuns = 0;
  nz &= nz - 1;
  // Trailing ones: at most three +-1 from the top, before any other value.
  int j = topJ;
  for (;;) {
    const T v = get(j);
    if ((v != 1 && v != -1) || t1 == 3) break;
    ++t1;
    signs = (signs << 1) | (v < 0);
    if (!nz) {
      j = -1;
      break;
    }
    j = __builtin_ctz(nz);
    nz &= nz - 1;
    runs[nRuns++] = uint8_t(j - prev - 1);
    prev = j;
  }
  if (j >= 0) {
    levels[nLevels++] = get(j);
    while (nz) {
      j = __builtin_ctz(nz);
      nz &= nz - 1;
      runs[nRuns++] = uint8_t(j - prev - 1);
      levels[nLevels++] = get(j);
      prev = j;
    }
  }
  *out.pTrailingOnes = uint8_t(t1);
  *out.pTrailingOneSigns = uint8_t(signs);
  *out.pTotalCoeff = uint8_t(tc);
  // Zeros below the top coefficient: examined positions below it minus the
  // other coefficients.
  *out.pTotalZeros = uint8_t(bottom - topJ - (tc - 1));
}

template <class T>
ZorStatus analyseScanned(const T* pSrc, int32_t firstIdx, const int32_t* pScanOrder, int32_t lastIdx,
                         const CavlcBlockSyntax<T>& out) {
  ZORVC_TRY(checkNotNull(pSrc));
  ZORVC_TRY(checkOutputs(out));
  ZORVC_TRY(checkNotNull(pScanOrder));
  if (lastIdx > 15 || lastIdx < firstIdx || firstIdx < 0) return StatusOutOfRange;
  // Scan indexes first..last are bits 15 - last .. 15 - first.
  const uint32_t range = ((2u << (15 - firstIdx)) - 1) & ~((1u << (15 - lastIdx)) - 1);
  if constexpr (sizeof(T) == 2) {
    alignas(16) int16_t r[16];
    const uint32_t nz = isZigzag(pScanOrder) ? nonzeroZigzag16(pSrc, r) : nonzeroScan16(pSrc, pScanOrder, r);
    analyseMask<T>([&r](int j) { return r[j]; }, nz & range, 15 - firstIdx, lastIdx - firstIdx + 1, out);
  } else {
    auto get = [pSrc, pScanOrder](int j) { return pSrc[pScanOrder[15 - j] & 15]; };
    uint32_t nz = 0;
    for (int j = 0; j < 16; ++j) nz |= uint32_t(get(j) != 0) << j;
    analyseMask<T>(get, nz & range, 15 - firstIdx, lastIdx - firstIdx + 1, out);
  }
  return StatusOk;
}

template <class T>
ZorStatus analyseChroma(const T* pSrc, const CavlcBlockSyntax<T>& out, int n, const int* order) {
  ZORVC_TRY(checkNotNull(pSrc));
  ZORVC_TRY(checkOutputs(out));
  T c[8];
  uint32_t nz = 0;
  for (int j = 0; j < n; ++j) {
    c[j] = pSrc[order ? order[n - 1 - j] : n - 1 - j];
    nz |= uint32_t(c[j] != 0) << j;
  }
  cavlcAnalyse(c, nz, n - 1, n, out);
  return StatusOk;
}

}  // namespace

template <class T>
void cavlcAnalyse(const T* r, uint32_t nz, int bottom, int n, const CavlcBlockSyntax<T>& out) {
  analyseMask<T>([r](int j) { return r[j]; }, nz, bottom, n, out);
}

template void cavlcAnalyse(const int16_t*, uint32_t, int, int, const CavlcBlockSyntax<int16_t>&);
template void cavlcAnalyse(const int32_t*, uint32_t, int, int, const CavlcBlockSyntax<int32_t>&);

}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZorStatus zoriEncodeCoeffsCAVLC_H264_16s(const int16_t* pSrc, uint8_t firstIdx, const int32_t* pScanOrder,
                                         uint8_t lastIdx, uint8_t* pTrailingOnes, uint8_t* pTrailingOneSigns,
                                         uint8_t* pTotalCoeff, uint8_t* pTotalZeros, int16_t* pLevels,
                                         uint8_t* pRuns) {
  return analyseScanned<int16_t>(pSrc, firstIdx, pScanOrder, lastIdx,
                                 {pTrailingOnes, pTrailingOneSigns, pTotalCoeff, pTotalZeros, pLevels, pRuns});
}

ZorStatus zoriEncodeCoeffsCAVLC_H264_32s(const int32_t* pSrc, int32_t firstIdx, const int32_t* pScanOrder,
                                         int32_t lastIdx, uint8_t* pTrailingOnes, uint8_t* pTrailingOneSigns,
                                         uint8_t* pTotalCoeff, uint8_t* pTotalZeros, int32_t* pLevels,
                                         uint8_t* pRuns) {
  return analyseScanned<int32_t>(pSrc, firstIdx, pScanOrder, lastIdx,
                                 {pTrailingOnes, pTrailingOneSigns, pTotalCoeff, pTotalZeros, pLevels, pRuns});
}

ZorStatus zoriEncodeChromaDcCoeffsCAVLC_H264_16s(const int16_t* pSrc, uint8_t* pTrailingOnes,
                                                 uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                 uint8_t* pTotalZeros, int16_t* pLevels, uint8_t* pRuns) {
  return analyseChroma<int16_t>(pSrc, {pTrailingOnes, pTrailingOneSigns, pTotalCoeff, pTotalZeros, pLevels, pRuns},
                                4, nullptr);
}

ZorStatus zoriEncodeCoeffsCAVLCChromaDC2x2_H264_32s(const int32_t* pSrc, uint8_t* pTrailingOnes,
                                                    uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                    uint8_t* pTotalZeros, int32_t* pLevels, uint8_t* pRuns) {
  return analyseChroma<int32_t>(pSrc, {pTrailingOnes, pTrailingOneSigns, pTotalCoeff, pTotalZeros, pLevels, pRuns},
                                4, nullptr);
}

ZorStatus zoriEncodeCoeffsCAVLCChromaDC2x4_H264_16s(const int16_t* pSrc, uint8_t* pTrailingOnes,
                                                    uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                    uint8_t* pTotalZeros, int16_t* pLevels, uint8_t* pRuns) {
  return analyseChroma<int16_t>(pSrc, {pTrailingOnes, pTrailingOneSigns, pTotalCoeff, pTotalZeros, pLevels, pRuns},
                                8, kChroma422Scan);
}

ZorStatus zoriEncodeCoeffsCAVLCChromaDC2x4_H264_32s(const int32_t* pSrc, uint8_t* pTrailingOnes,
                                                    uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                    uint8_t* pTotalZeros, int32_t* pLevels, uint8_t* pRuns) {
  return analyseChroma<int32_t>(pSrc, {pTrailingOnes, pTrailingOneSigns, pTotalCoeff, pTotalZeros, pLevels, pRuns},
                                8, kChroma422Scan);
}

}  // extern "C"
