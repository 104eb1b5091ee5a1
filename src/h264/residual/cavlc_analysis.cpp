// CAVLC block analysis exports.
#include <immintrin.h>

#include "core/checks.h"
#include "h264/residual/cavlc_analysis.h"
#include "zorvc/h264_residual_enc.h"

namespace zorvc {
namespace {

// Bit k set when c[k] is nonzero, k < n.
inline uint32_t nonzeroMask(const int16_t* c, int n) {
  const __m128i z = _mm_setzero_si128();
  const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)), z);
  const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8)), z);
  return ~uint32_t(_mm_movemask_epi8(_mm_packs_epi16(a, b))) & ((1u << n) - 1);
}
inline uint32_t nonzeroMask(const int32_t* c, int n) {
  const __m128i z = _mm_setzero_si128();
  auto eq = [&](int i) { return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i)), z); };
  const __m128i a = _mm_packs_epi32(eq(0), eq(4)), b = _mm_packs_epi32(eq(8), eq(12));
  return ~uint32_t(_mm_movemask_epi8(_mm_packs_epi16(a, b))) & ((1u << n) - 1);
}

// Scan-order copy of up to 16 values, padded to 16 for the vector mask.
template <class T>
struct Gathered {
  alignas(16) T c[16] = {};
};

// Raster positions of the 4:2:2 chroma DC scan.
constexpr int kChroma422Scan[8] = {0, 2, 1, 4, 6, 3, 5, 7};

template <class T>
ZorStatus checkOutputs(const CavlcBlockSyntax<T>& o) {
  return checkNotNull(o.pTrailingOnes, o.pTrailingOneSigns, o.pTotalCoeff, o.pTotalZeros, o.pLevels, o.pRuns);
}

template <class T>
ZorStatus analyseScanned(const T* pSrc, int32_t firstIdx, const int32_t* pScanOrder, int32_t lastIdx,
                         const CavlcBlockSyntax<T>& out) {
  ZORVC_TRY(checkNotNull(pSrc));
  ZORVC_TRY(checkOutputs(out));
  ZORVC_TRY(checkNotNull(pScanOrder));
  if (lastIdx > 15 || lastIdx < firstIdx || firstIdx < 0) return StatusOutOfRange;
  Gathered<T> g;
  const int n = lastIdx - firstIdx + 1;
  for (int k = 0; k < n; ++k) g.c[k] = pSrc[pScanOrder[firstIdx + k] & 15];
  cavlcAnalyse(g.c, n, out);
  return StatusOk;
}

template <class T>
ZorStatus analyseChroma(const T* pSrc, const CavlcBlockSyntax<T>& out, int n, const int* order) {
  ZORVC_TRY(checkNotNull(pSrc));
  ZORVC_TRY(checkOutputs(out));
  Gathered<T> g;
  for (int k = 0; k < n; ++k) g.c[k] = pSrc[order ? order[k] : k];
  cavlcAnalyse(g.c, n, out);
  return StatusOk;
}

}  // namespace

template <class T>
void cavlcAnalyse(const T* c, int n, const CavlcBlockSyntax<T>& out) {
  uint32_t nz = nonzeroMask(c, n);
  if (nz == 0) {
    *out.pTrailingOnes = 0;
    *out.pTrailingOneSigns = 0;
    *out.pTotalCoeff = 0;
    *out.pTotalZeros = uint8_t(n);
    return;
  }
  const int top = 31 - __builtin_clz(nz);
  int prev = top, t1 = 0, signs = 0, nLevels = 0, nRuns = 0;
  nz &= ~(1u << top);
  // Trailing ones: at most three +-1 from the top, before any other value.
  {
    int k = top;
    for (;;) {
      const T v = c[k];
      if ((v != 1 && v != -1) || t1 == 3) break;
      ++t1;
      signs = (signs << 1) | (v < 0);
      if (!nz) {
        k = -1;
        break;
      }
      k = 31 - __builtin_clz(nz);
      nz &= ~(1u << k);
      out.pRuns[nRuns++] = uint8_t(prev - k - 1);
      prev = k;
    }
    if (k >= 0) {
      out.pLevels[nLevels++] = c[k];
      while (nz) {
        k = 31 - __builtin_clz(nz);
        nz &= ~(1u << k);
        out.pRuns[nRuns++] = uint8_t(prev - k - 1);
        out.pLevels[nLevels++] = c[k];
        prev = k;
      }
    }
  }
  const int tc = t1 + nLevels;
  *out.pTrailingOnes = uint8_t(t1);
  *out.pTrailingOneSigns = uint8_t(signs);
  *out.pTotalCoeff = uint8_t(tc);
  // Zeros below the top coefficient: examined positions below it minus the
  // other coefficients.
  *out.pTotalZeros = uint8_t(top - (tc - 1));
}

template void cavlcAnalyse(const int16_t*, int, const CavlcBlockSyntax<int16_t>&);
template void cavlcAnalyse(const int32_t*, int, const CavlcBlockSyntax<int32_t>&);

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
