// CAVLC block analysis exports.
#include <immintrin.h>

#include "core/checks.h"
#include "h264/residual/cavlc_analysis.h"
#include "h264/residual/h264_tables.h"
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

// Tables of the 4x4 walk, in one object so that one base register serves
// them all. Byte-shuffle controls: -128 clears a byte.
struct WalkTables {
  // Positions of the set bits of each 8-bit mask as bytes, lowest first,
  // plus 0 (low) or 8 (high); the padding bytes are don't-care.
  uint64_t low[256], high[256];
  // squeeze[c]: the c low bytes, then the high half's bytes after them.
  alignas(16) int8_t squeeze[9][16];
  // skip[lead]: bytes moved min(lead, 3) places down, past the trailing ones.
  alignas(16) int8_t skip[17][16];
  // firstReversed[lead]: the first min(lead, 3) bytes in reverse order,
  // the others cleared.
  alignas(16) int8_t firstReversed[17][16];
  // down[k]: bytes moved k places down.
  alignas(16) int8_t down[9][16];
  // tail[n]: the bytes ending at n of a prefix store of n bytes moved to
  // the bottom: by n - 8, n - 4 or n - 2 for prefixes of 8.., 4.. or 2...
  alignas(16) int8_t tail[17][16];
  // tailBelow[c] = tail[c - 1]: the runs' control from the count.
  alignas(16) int8_t tailBelow[17][16];
  // The low bytes of eight int16 values, then their high bytes.
  alignas(16) int8_t split[16];
  alignas(16) int8_t reverse[16];
  alignas(16) int8_t one[16];
  // Added to byte magnitudes (unsigned, saturating): the sign bit is set
  // for magnitudes of 1 and more, and of 2 and more.
  alignas(16) uint8_t nonzeroBias[16], bigBias[16];
  // The walk of the zigzag scan, and the zigzag scan itself.
  alignas(16) int8_t zigzagWalk[16];
  alignas(16) int8_t zigzag[16];
  alignas(16) int32_t mod16[4];
  // Bits 0-15: walk lanes 15 - last .. 15 - first of the examined scan
  // indexes; bits 16-31: 16 - first (so that first need not stay live).
  uint32_t range[16][16];
  // min(lead, 3).
  uint8_t trailingOnes[17];
};
constexpr WalkTables makeWalkTables() {
  WalkTables t{};
  for (int m = 0; m < 256; ++m) {
    int k = 0;
    for (int b = 0; b < 8; ++b)
      if ((m >> b) & 1) {
        t.low[m] |= uint64_t(b) << (8 * k);
        t.high[m] |= uint64_t(b + 8) << (8 * k++);
      }
  }
  for (int c = 0; c < 9; ++c)
    for (int i = 0; i < 16; ++i) t.squeeze[c][i] = int8_t(i < c ? i : (i - c + 8 < 16 ? i - c + 8 : -128));
  for (int l = 0; l < 17; ++l) {
    const int n = l < 3 ? l : 3;
    for (int i = 0; i < 16; ++i) {
      t.skip[l][i] = int8_t((i + n) & 15);
      t.firstReversed[l][i] = int8_t(i < n ? n - 1 - i : -128);
    }
  }
  for (int k = 0; k < 9; ++k)
    for (int i = 0; i < 16; ++i) t.down[k][i] = int8_t((i + k) & 15);
  for (int n = 0; n < 17; ++n) {
    const int s = n >= 8 ? n - 8 : (n >= 4 ? n - 4 : (n >= 2 ? n - 2 : 0));
    for (int i = 0; i < 16; ++i) t.tail[n][i] = int8_t((i + s) & 15);
    if (n < 16)
      for (int i = 0; i < 16; ++i) t.tailBelow[n + 1][i] = t.tail[n][i];
  }
  for (int i = 0; i < 8; ++i) t.split[i] = int8_t(2 * i), t.split[i + 8] = int8_t(2 * i + 1);
  for (int i = 0; i < 16; ++i) t.reverse[i] = int8_t(15 - i), t.one[i] = 1, t.nonzeroBias[i] = 127, t.bigBias[i] = 126;
  for (int i = 0; i < 16; ++i)
    t.zigzagWalk[i] = int8_t(kZigzagScan4x4[15 - i]), t.zigzag[i] = int8_t(kZigzagScan4x4[i]);
  for (int l = 0; l < 17; ++l) t.trailingOnes[l] = uint8_t(l < 3 ? l : 3);
  for (int i = 0; i < 4; ++i) t.mod16[i] = 15;
  for (int f = 0; f < 16; ++f)
    for (int l = f; l < 16; ++l)
      t.range[f][l] = (((2u << (15 - f)) - 1) & ~((1u << (15 - l)) - 1) & 0xFFFF) | uint32_t(16 - f) << 16;
  return t;
}
constexpr WalkTables kWalk = makeWalkTables();

inline __m128i loadTable(const void* c) { return _mm_load_si128(static_cast<const __m128i*>(c)); }

// An index the compiler may not fold a table's offset into (one add more).
inline size_t hideIndex(size_t i) {
  asm("" : "+r"(i));
  return i;
}

// A pointer whose loads the compiler may not reuse from earlier ones.
template <class P>
inline P* hidePointer(P* p) {
  asm("" : "+r"(p));
  return p;
}

// Row i of a table of 16-byte rows. The scaled index is hidden from the
// compiler, which would otherwise fold the row offset into it (one add more).
inline __m128i loadRow(const int8_t (*rows)[16], size_t i) {
  size_t off = i * 16;
  asm("" : "+r"(off));
  return loadTable(reinterpret_cast<const char*>(rows) + off);
}

// i * 16, hidden the same way, for an index that selects rows of several
// tables (one scaled copy for all of them); rowAt(rows, off) is that row,
// off - 16 * k the row k places above it.
inline size_t rowOffset(size_t i) {
  size_t off = i * 16;
  asm("" : "+r"(off));
  return off;
}
inline __m128i rowAt(const int8_t (*rows)[16], size_t off) {
  return loadTable(reinterpret_cast<const char*>(rows) + off);
}

// Stores the low n = Scale * m - Bias bytes of v (n = 0..16), nothing
// beyond: two overlapping pieces of the largest size that fits, the upper
// one by tailCtl = tail[n]. The tests are on m, so that n need not be formed.
template <size_t Scale, size_t Bias>
[[gnu::always_inline]] inline void storePrefix(void* dst, __m128i v, size_t m, __m128i tailCtl) {
  // n < k exactly when m < below(k).
  constexpr auto below = [](size_t k) { return (k + Bias + Scale - 1) / Scale; };
  auto* p = static_cast<uint8_t*>(dst);
  const size_t n = Scale * m - Bias;
  const __m128i t = _mm_shuffle_epi8(v, tailCtl);
  if (m < below(4)) [[likely]] {
    if (m >= below(2)) {
      const uint16_t lo = uint16_t(_mm_cvtsi128_si32(v)), hi = uint16_t(_mm_cvtsi128_si32(t));
      __builtin_memcpy(p, &lo, 2);
      __builtin_memcpy(p + n - 2, &hi, 2);
    } else if (m >= below(1)) {
      *p = uint8_t(_mm_cvtsi128_si32(v));
    }
  } else if (m < below(8)) {
    const uint32_t lo = uint32_t(_mm_cvtsi128_si32(v)), hi = uint32_t(_mm_cvtsi128_si32(t));
    __builtin_memcpy(p, &lo, 4);
    __builtin_memcpy(p + n - 4, &hi, 4);
  } else {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + n - 8), t);
  }
}

// Raster positions of a scan table as bytes in scan order (entries taken
// modulo 16).
inline __m128i bytesOfScan(const WalkTables& T, const int32_t* order) {
  const __m128i f = loadTable(T.mod16);
  auto q = [&](int k) { return _mm_and_si128(load128(order + k), f); };
  return _mm_packs_epi16(_mm_packs_epi32(q(0), q(4)), _mm_packs_epi32(q(8), q(12)));
}

// One or two coefficients of a zigzag walk, one at a time: lane j's raster
// position from the constant walk. The counts are stored by the caller.
[[gnu::always_inline]] inline void analyseFew(const WalkTables& T, const int16_t* src, uint32_t nz,
                                              const CavlcBlockSyntax<int16_t>& out) {
  int16_t* const levels = out.pLevels;
  const uint32_t j0 = uint32_t(__builtin_ctz(nz)), rest = nz & (nz - 1);
  const int v0 = src[T.zigzagWalk[j0]];
  const bool one0 = unsigned(v0 + 1) <= 2u;
  if (rest == 0) {
    *out.pTrailingOnes = uint8_t(one0);
    *out.pTrailingOneSigns = uint8_t(one0 & (v0 < 0));
    if (!one0) *levels = int16_t(v0);
    return;
  }
  // The run stored as soon as known, then the trailing ones by
  // cases (fewer values held at once than the branch-free form).
  const uint32_t j1 = uint32_t(__builtin_ctz(rest));
  *out.pRuns = uint8_t(j1 - j0 - 1);
  const int v1 = src[T.zigzagWalk[j1]];
  if (!one0) {
    *out.pTrailingOnes = 0;
    *out.pTrailingOneSigns = 0;
    levels[0] = int16_t(v0);
    levels[1] = int16_t(v1);
  } else if (unsigned(v1 + 1) > 2u) {
    *out.pTrailingOnes = 1;
    *out.pTrailingOneSigns = uint8_t(uint32_t(v0) >> 31);
    levels[0] = int16_t(v1);
  } else {
    *out.pTrailingOnes = 2;
    *out.pTrailingOneSigns = uint8_t((uint32_t(v0) >> 31) * 2 + (uint32_t(v1) >> 31));
  }
}

// Stores the w levels, nothing beyond: widen(ctl) gives eight entries of
// the list of nonzero values, highest frequency first, from those the byte
// control ctl selects (skip[lead]: from the first level on; down[k]: from
// entry k on). lead16 and tc16 are the rows of lead and tc.
template <class Widen>
[[gnu::always_inline]] inline void storeLevels(const WalkTables& T, int16_t* levels, size_t w, size_t tc16,
                                               size_t lead16, Widen widen) {
  const __m128i lv = widen(rowAt(T.skip, lead16));
  if (w < 8) [[likely]] {
    storePrefix<2, 0>(levels, lv, w, loadRow(T.tail, 2 * w));
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(levels), lv);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(levels + w - 8), widen(rowAt(T.down, tc16 - 8 * 16)));
  }
}

// The 4x4 analysis in vector registers. Lane j of the walk is the scan
// index 15 - j; walk[j] (bytes) is its raster position. Values are
// classified after saturation to bytes, which keeps zero, +1 and -1 exact
// and the sign of every value; from the bytes' magnitudes, the nonzero
// lanes and those of magnitude 2 or more (which end the trailing ones) by
// one saturating add each. The nonzero lanes are compacted into a list of
// walk positions; the runs follow from it. When no magnitude reaches 127
// the saturated bytes are the values, and the levels are those bytes
// compacted and widened; otherwise the low and high bytes of the compacted
// values come from the block split into bytes. The trailing ones are
// skipped by one shuffle. Levels and runs are stored to their exact
// lengths. The block and the scan table are read before the first store.
// With the zigzag walk, one or two coefficients take the scalar path.
// v8: the values in walk order saturated to bytes; mag: their magnitudes
// (-128 stays 0x80, above 1 as unsigned).
template <bool Zigzag>
[[gnu::always_inline]] inline void analyseWalk16(const WalkTables& T, const int16_t* src, __m128i a, __m128i b,
                                                 __m128i walk, __m128i v8, __m128i mag, uint32_t range,
                                                 const CavlcBlockSyntax<int16_t>& out) {
  const uint32_t zerosBase = range >> 16;  // 16 - first
  uint32_t nz = uint32_t(_mm_movemask_epi8(_mm_adds_epu8(mag, loadTable(T.nonzeroBias)))) & range;
  if (nz == 0) {
    *out.pTrailingOnes = 0;
    *out.pTrailingOneSigns = 0;
    *out.pTotalCoeff = 0;
    *out.pTotalZeros = uint8_t(__builtin_popcount(range & 0xFFFF));
    return;
  }
  // Kept as it is: the compiler would otherwise form nz ^ big below from
  // the unmasked masks and hold one of them in a register more.
  asm("" : "+r"(nz));
  const size_t tc = unsigned(__builtin_popcount(nz));
  *out.pTotalCoeff = uint8_t(tc);
  *out.pTotalZeros = uint8_t(zerosBase - uint32_t(__builtin_ctz(nz)) - tc);
  if constexpr (Zigzag) {
    if (tc <= 2) {
      analyseFew(T, src, nz, out);
      return;
    }
  }
  // Trailing ones: the +-1 lanes below the first examined lane of
  // magnitude 2 or more (all of them when there is none).
  const uint32_t big = uint32_t(_mm_movemask_epi8(_mm_adds_epu8(mag, loadTable(T.bigBias)))) & range;
  const size_t lead = unsigned(__builtin_popcount((nz ^ big) & (big - 1)));
  const uint32_t t1 = T.trailingOnes[lead];
  *out.pTrailingOnes = uint8_t(t1);
  const size_t m0 = nz & 0xFF;
  const __m128i both =
      _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&T.low[m0]))),
                                    reinterpret_cast<const double*>(&T.high[hideIndex(nz >> 8)])));
  const __m128i pos = _mm_shuffle_epi8(both, loadRow(T.squeeze, unsigned(__builtin_popcount(uint32_t(m0)))));
  const size_t w = tc - t1;
  // run_before of each coefficient: the gap to the next one down.
  const __m128i runs = _mm_sub_epi8(_mm_sub_epi8(_mm_srli_si128(pos, 1), pos), loadTable(T.one));
  // Magnitudes of 127 and 128 may have been saturated.
  const bool bytesExact = _mm_movemask_epi8(_mm_add_epi8(mag, loadTable(T.one))) == 0;
  // The nonzero bytes, highest frequency first: their signs are the values'.
  const __m128i bytes = _mm_shuffle_epi8(v8, pos);
  // The trailing ones' signs, the first found highest.
  const size_t lead16 = rowOffset(lead), tc16 = rowOffset(tc);
  *out.pTrailingOneSigns = uint8_t(_mm_movemask_epi8(_mm_shuffle_epi8(bytes, rowAt(T.firstReversed, lead16))));
  storePrefix<1, 1>(out.pRuns, runs, tc, rowAt(T.tailBelow, tc16));
  if (bytesExact) [[likely]] {
    storeLevels(T, out.pLevels, w, tc16, lead16,
                [&](__m128i ctl) { return _mm_cvtepi8_epi16(_mm_shuffle_epi8(bytes, ctl)); });
  } else {
    // Low and high bytes of the nonzero values, highest frequency first.
    // (The zigzag walk read again here: kept from the start it takes a
    // register and a load on every call.)
    const __m128i raster = _mm_shuffle_epi8(Zigzag ? loadTable(hidePointer(&T)->zigzagWalk) : walk, pos);
    const __m128i sa = _mm_shuffle_epi8(a, loadTable(T.split)), sb = _mm_shuffle_epi8(b, loadTable(T.split));
    const __m128i lowB = _mm_shuffle_epi8(_mm_unpacklo_epi64(sa, sb), raster);
    const __m128i highB = _mm_shuffle_epi8(_mm_unpackhi_epi64(sa, sb), raster);
    // (Rows read through a pointer of their own: the fast path's rows then
    // fold into its shuffles.)
    storeLevels(*hidePointer(&T), out.pLevels, w, tc16, lead16, [&](__m128i ctl) {
      return _mm_unpacklo_epi8(_mm_shuffle_epi8(lowB, ctl), _mm_shuffle_epi8(highB, ctl));
    });
  }
}

// The zigzag walk is a constant: with it the classification of the block
// need not wait for the scan table, which is only compared (v8 and mag,
// the block in the zigzag walk, are formed by the caller before the table
// is known). The compare
// takes the entries saturated to bytes, not modulo 16: only 0..15 stay
// themselves, so it passes exactly for the zigzag table, four instructions
// fewer; a table equal to it modulo 16 takes the general path, which gives
// the same results.
[[gnu::always_inline]] inline void analyseBlock16(const WalkTables& T, const int16_t* src, __m128i a, __m128i b,
                                                  const int32_t* order, __m128i saturated, __m128i v8, __m128i mag,
                                                  uint32_t range, const CavlcBlockSyntax<int16_t>& out) {
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(saturated, loadTable(T.zigzag))) == 0xFFFF) [[likely]]
    analyseWalk16<true>(T, src, a, b, loadTable(T.zigzagWalk), v8, mag, range, out);
  else {
    // Read again (not kept from the compare: the loads fold into it).
    const __m128i walk = _mm_shuffle_epi8(bytesOfScan(T, hidePointer(order)), loadTable(T.reverse));
    const __m128i w8 = _mm_shuffle_epi8(_mm_packs_epi16(a, b), walk);
    analyseWalk16<false>(T, src, a, b, walk, w8, _mm_abs_epi8(w8), range, out);
  }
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
[[gnu::always_inline]] inline ZorStatus checkScanned(const T* pSrc, int32_t firstIdx, const int32_t* pScanOrder,
                                                     int32_t lastIdx, const CavlcBlockSyntax<T>& out) {
  ZORVC_TRY(checkNotNull(pSrc));
  ZORVC_TRY(checkOutputs(out));
  ZORVC_TRY(checkNotNull(pScanOrder));
  if (lastIdx > 15 || lastIdx < firstIdx || firstIdx < 0) return StatusOutOfRange;
  return StatusOk;
}

// The 16s export: the checks, then the 4x4 kernel inline.
[[gnu::always_inline]] inline ZorStatus analyse16(const int16_t* pSrc, uint8_t firstIdx, const int32_t* pScanOrder,
                                                   uint8_t lastIdx, uint8_t* pTrailingOnes,
                                                   uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                   uint8_t* pTotalZeros, int16_t* pLevels, uint8_t* pRuns) {
  // The block and the scan table are read, and the block's bytes in the
  // zigzag walk formed, as soon as their pointers have passed (reading
  // writes nothing), so that the analysis need not wait for the other
  // tests; the empty statements keep that work in place.
  if (anyNull(pSrc)) return StatusNullPointer;
  __m128i a = load128(pSrc), b = load128(pSrc + 8);
  asm volatile("" : "+x"(a), "+x"(b));
  if (anyNull(pScanOrder)) return StatusNullPointer;
  auto q = [&](int k) { return load128(pScanOrder + k); };
  __m128i saturated = _mm_packs_epi16(_mm_packs_epi32(q(0), q(4)), _mm_packs_epi32(q(8), q(12)));
  __m128i v8 = _mm_shuffle_epi8(_mm_packs_epi16(a, b), loadTable(kWalk.zigzagWalk));
  __m128i mag = _mm_abs_epi8(v8);
  asm volatile("" : "+x"(saturated), "+x"(v8), "+x"(mag));
  if (anyNull(pTrailingOnes, pTrailingOneSigns, pTotalCoeff, pTotalZeros, pLevels, pRuns)) return StatusNullPointer;
  if (lastIdx > 15 || lastIdx < firstIdx) return StatusOutOfRange;
  // One base register for every table.
  const WalkTables* tables = &kWalk;
  asm("" : "+r"(tables));
  analyseBlock16(*tables, pSrc, a, b, pScanOrder, saturated, v8, mag, tables->range[firstIdx][lastIdx],
                 {pTrailingOnes, pTrailingOneSigns, pTotalCoeff, pTotalZeros, pLevels, pRuns});
  return StatusOk;
}

ZorStatus analyseScanned32(const int32_t* pSrc, int32_t firstIdx, const int32_t* pScanOrder, int32_t lastIdx,
                           const CavlcBlockSyntax<int32_t>& out) {
  ZORVC_TRY(checkScanned(pSrc, firstIdx, pScanOrder, lastIdx, out));
  auto get = [pSrc, pScanOrder](int j) { return pSrc[pScanOrder[15 - j] & 15]; };
  uint32_t nz = 0;
  for (int j = 0; j < 16; ++j) nz |= uint32_t(get(j) != 0) << j;
  // Scan indexes first..last are bits 15 - last .. 15 - first.
  const uint32_t range = ((2u << (15 - firstIdx)) - 1) & ~((1u << (15 - lastIdx)) - 1);
  analyseMask<int32_t>(get, nz & range, 15 - firstIdx, lastIdx - firstIdx + 1, out);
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
  return analyse16(pSrc, firstIdx, pScanOrder, lastIdx, pTrailingOnes, pTrailingOneSigns, pTotalCoeff, pTotalZeros,
                   pLevels, pRuns);
}

ZorStatus zoriEncodeCoeffsCAVLC_H264_32s(const int32_t* pSrc, int32_t firstIdx, const int32_t* pScanOrder,
                                         int32_t lastIdx, uint8_t* pTrailingOnes, uint8_t* pTrailingOneSigns,
                                         uint8_t* pTotalCoeff, uint8_t* pTotalZeros, int32_t* pLevels,
                                         uint8_t* pRuns) {
  return analyseScanned32(pSrc, firstIdx, pScanOrder, lastIdx,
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
