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

// Positions of the set bits of each 8-bit mask as bytes, lowest first,
// zero padded.
struct BitPositions {
  uint64_t v[256];
};
constexpr BitPositions makeBitPositions() {
  BitPositions t{};
  for (int m = 0; m < 256; ++m) {
    int k = 0;
    for (int b = 0; b < 8; ++b)
      if ((m >> b) & 1) t.v[m] |= uint64_t(b) << (8 * k++);
  }
  return t;
}
constexpr BitPositions kBitPositions = makeBitPositions();

// Byte-shuffle controls: up[s] moves the bytes s places up and clears the
// s below; down[s] moves them s places down (the top s are don't-care).
struct ByteShifts {
  alignas(16) int8_t up[9][16];
  alignas(16) int8_t down[4][16];
  alignas(16) int8_t firstReversed[4][16];  // the lowest s bytes in reverse order, the others cleared
};
constexpr ByteShifts makeByteShifts() {
  ByteShifts t{};
  for (int s = 0; s < 9; ++s)
    for (int i = 0; i < 16; ++i) t.up[s][i] = int8_t(i < s ? -128 : i - s);
  for (int s = 0; s < 4; ++s)
    for (int i = 0; i < 16; ++i) {
      t.down[s][i] = int8_t((i + s) & 15);
      t.firstReversed[s][i] = int8_t(i < s ? s - 1 - i : -128);
    }
  return t;
}
constexpr ByteShifts kByteShifts = makeByteShifts();

// Walk lanes 15 - last .. 15 - first of the examined scan indexes.
struct RangeMasks {
  uint16_t v[16][16];
};
constexpr RangeMasks makeRangeMasks() {
  RangeMasks t{};
  for (int f = 0; f < 16; ++f)
    for (int l = f; l < 16; ++l) t.v[f][l] = uint16_t(((2u << (15 - f)) - 1) & ~((1u << (15 - l)) - 1));
  return t;
}
constexpr RangeMasks kRangeMasks = makeRangeMasks();

inline __m128i loadShift(const int8_t* c) { return _mm_load_si128(reinterpret_cast<const __m128i*>(c)); }

// Stores the low n bytes of v (n = 0..16), nothing beyond.
[[gnu::always_inline]] inline void storePrefix(void* dst, __m128i v, uint32_t n) {
  auto* p = static_cast<uint8_t*>(dst);
  if (n & 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    return;
  }
  if (n & 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    v = _mm_srli_si128(v, 8);
    p += 8;
  }
  uint32_t w = uint32_t(_mm_cvtsi128_si32(v));
  if (n & 4) {
    __builtin_memcpy(p, &w, 4);
    w = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(v, 4)));
    p += 4;
  }
  if (n & 2) {
    __builtin_memcpy(p, &w, 2);
    w >>= 16;
    p += 2;
  }
  if (n & 1) *p = uint8_t(w);
}

// Eight int16 values of the raster block a:b, lane k from raster position
// r[k] (bytes 0..15, duplicated in both bytes of each word).
inline __m128i gatherWords(__m128i a, __m128i b, __m128i r2) {
  const __m128i low = _mm_and_si128(r2, _mm_set1_epi8(7));
  const __m128i c = _mm_add_epi8(_mm_add_epi8(low, low), _mm_set1_epi16(0x0100));
  return _mm_blendv_epi8(_mm_shuffle_epi8(a, c), _mm_shuffle_epi8(b, c), _mm_cmpgt_epi8(r2, _mm_set1_epi8(7)));
}

// The 4x4 analysis in vector registers. Lane j of the walk is the scan
// index 15 - j; walk[j] (bytes) is its raster position. Values are
// classified after saturation to bytes, which keeps zero, +1 and -1 exact
// and the sign of every value. The nonzero lanes are compacted into a list
// of walk positions from which the runs, the trailing-one signs and the
// raster positions of the levels follow by shuffles; levels and runs are
// stored to their exact lengths. Every load comes before the first store.
[[gnu::always_inline]] inline void analyseWalk16(const int16_t* src, __m128i walk, uint32_t range, int bottom, int n,
                                                 const CavlcBlockSyntax<int16_t>& out) {
  const __m128i a = load128(src), b = load128(src + 8);
  const __m128i v8 = _mm_shuffle_epi8(_mm_packs_epi16(a, b), walk);
  const uint32_t nz = ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v8, _mm_setzero_si128()))) & range;
  if (nz == 0) {
    *out.pTrailingOnes = 0;
    *out.pTrailingOneSigns = 0;
    *out.pTotalCoeff = 0;
    *out.pTotalZeros = uint8_t(n);
    return;
  }
  const uint32_t ones = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_abs_epi8(v8), _mm_set1_epi8(1))));
  // Trailing ones: the +-1 lanes above the first other value, at most three.
  const uint32_t big = nz & ~ones;
  const int lead = __builtin_popcount(nz & (big - 1) & ~big);
  const int t1 = lead < 3 ? lead : 3;
  const int tc = __builtin_popcount(nz);
  *out.pTotalCoeff = uint8_t(tc);
  *out.pTotalZeros = uint8_t(bottom - __builtin_ctz(nz) - (tc - 1));
  *out.pTrailingOnes = uint8_t(t1);
  const uint32_t m0 = nz & 0xFF;
  const __m128i hi = _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kBitPositions.v[nz >> 8])),
                                  _mm_set1_epi8(8));
  const __m128i pos =
      _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kBitPositions.v[m0])),
                   _mm_shuffle_epi8(hi, loadShift(kByteShifts.up[__builtin_popcount(m0)])));
  const __m128i raster = _mm_shuffle_epi8(walk, _mm_shuffle_epi8(pos, loadShift(kByteShifts.down[t1])));
  // The trailing ones' signs, the first found in the highest bit.
  const __m128i ones1 = _mm_shuffle_epi8(_mm_shuffle_epi8(v8, pos), loadShift(kByteShifts.firstReversed[t1]));
  *out.pTrailingOneSigns = uint8_t(_mm_movemask_epi8(ones1));
  // run_before of each coefficient: the gap to the next one down.
  storePrefix(out.pRuns, _mm_sub_epi8(_mm_sub_epi8(_mm_srli_si128(pos, 1), pos), _mm_set1_epi8(1)), uint32_t(tc - 1));
  uint32_t bytes = uint32_t(2 * (tc - t1));
  int16_t* levels = out.pLevels;
  __m128i lv = gatherWords(a, b, _mm_unpacklo_epi8(raster, raster));
  if (bytes > 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(levels), lv);
    levels += 8;
    bytes -= 16;
    lv = gatherWords(a, b, _mm_unpackhi_epi8(raster, raster));
  }
  storePrefix(levels, lv, bytes);
}

// Walk positions of a scan table: byte j holds the raster position of scan
// index 15 - j (entries taken modulo 16).
inline __m128i walkOfScan(const int32_t* order) {
  const __m128i f = _mm_set1_epi32(15);
  auto q = [&](int k) { return _mm_and_si128(load128(order + k), f); };
  const __m128i b = _mm_packs_epi16(_mm_packs_epi32(q(0), q(4)), _mm_packs_epi32(q(8), q(12)));
  return _mm_shuffle_epi8(b, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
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
  if constexpr (sizeof(T) == 2) {
    analyseWalk16(pSrc, walkOfScan(pScanOrder), kRangeMasks.v[firstIdx][lastIdx], 15 - firstIdx, lastIdx - firstIdx + 1, out);
  } else {
    auto get = [pSrc, pScanOrder](int j) { return pSrc[pScanOrder[15 - j] & 15]; };
    uint32_t nz = 0;
    for (int j = 0; j < 16; ++j) nz |= uint32_t(get(j) != 0) << j;
    // Scan indexes first..last are bits 15 - last .. 15 - first.
    const uint32_t range = ((2u << (15 - firstIdx)) - 1) & ~((1u << (15 - lastIdx)) - 1);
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
