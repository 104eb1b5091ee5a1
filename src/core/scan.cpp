/*
 * Permutes 64 int16 coefficients between raster and scan order with byte shuffles planned at
 * compile time from the scan tables. The exports check pointers and ranges, turn the selector into
 * a kind 0..2 and call a kernel instantiated for that kind. The forward kernel permutes and then
 * drops non-zero values past a small count; the inverse kernel treats everything past lastIndex as
 * zero and places short inputs one by one. The ref versions reach the same results with scalar
 * loops.
 */
#include "core/scan.h"

#include <immintrin.h>

#include <array>
#include <utility>

#include "core/checks.h"
#include "core/scan_tables.h"
#include "zorvc/core_blocks.h"

namespace zorvc {
namespace {

// A gather permutation dst[k] = src[g[k]] of 64 int16 as byte shuffles: one
// entry per (output vector, source vector) pair that moves anything.
struct ShuffleStep {
  // A shuffle index byte with its top bit set yields zero, so pieces from several sources can be
  // merged by OR. The alignment is required by the aligned load in permute.
  alignas(16) uint8_t mask[16];
  uint8_t out, src;
};
struct ShufflePlan {
  // Eight outputs times eight sources bound the plan at 64 steps; just the first n are filled.
  std::array<ShuffleStep, 64> steps{};
  int n = 0;
};

constexpr ShufflePlan makePlan(const std::array<uint8_t, 64>& g) {
  ShufflePlan p;
  for (int o = 0; o < 8; ++o)
    for (int s = 0; s < 8; ++s) {
      ShuffleStep st{};
      bool used = false;
      for (int l = 0; l < 8; ++l) {
        const int from = g[8 * o + l];
        const bool here = from / 8 == s;
        // Lane l takes both bytes of its source lane, or zero when another source vector holds it.
        // In zigzag g[8] is 17, so lane 0 of output vector 1 takes bytes 2 and 3 of source vector
        // 2.
        st.mask[2 * l] = here ? uint8_t(2 * (from % 8)) : 0x80;
        st.mask[2 * l + 1] = here ? uint8_t(2 * (from % 8) + 1) : 0x80;
        used |= here;
      }
      if (used) {
        st.out = uint8_t(o);
        st.src = uint8_t(s);
        p.steps[p.n++] = st;
      }
    }
  return p;
}

constexpr std::array<uint8_t, 64> forwardGather(const uint8_t* t) {
  std::array<uint8_t, 64> g{};
  for (int k = 0; k < 64; ++k) g[k] = t[k];
  return g;
}
constexpr std::array<uint8_t, 64> inverseGather(const uint8_t* t) {
  std::array<uint8_t, 64> g{};
  // Relies on t being a permutation of 0..63, so that each raster slot is filled once. Zigzag has
  // t[2] = 8, hence g[8] = 2: raster index 8 reads scan position 2.
  for (int k = 0; k < 64; ++k) g[t[k]] = uint8_t(k);
  return g;
}

template <int Kind, bool Inverse>
inline constexpr ShufflePlan kPlan =
    makePlan(Inverse ? inverseGather(ScanTables[Kind]) : forwardGather(ScanTables[Kind]));

template <int Kind, bool Inverse>
[[gnu::always_inline]] inline void permute(const __m128i s[8], __m128i o[8]) {
  constexpr const ShufflePlan& p = kPlan<Kind, Inverse>;
  // The steps below OR into the outputs, so these must start at zero.
  for (int i = 0; i < 8; ++i) o[i] = _mm_setzero_si128();
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((o[p.steps[I].out] = _mm_or_si128(
          o[p.steps[I].out],
          _mm_shuffle_epi8(s[p.steps[I].src], _mm_load_si128(reinterpret_cast<const __m128i*>(p.steps[I].mask))))),
     ...);
  }(std::make_index_sequence<size_t(p.n)>());
}

inline void storeBlock(int16_t* dst, const __m128i o[8]) {
  for (int i = 0; i < 8; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8 * i), o[i]);
}

template <int Kind>
void scanFwd(const int16_t* src, int16_t* dst, int32_t count) {
  __m128i s[8], o[8];
  for (int i = 0; i < 8; ++i) s[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 8 * i));
  permute<Kind, false>(s, o);
  if (count < 20) {
    // Keep scan positions up to the count-th non-zero value.
    const __m128i z = _mm_setzero_si128();
    // Bit k is set when scan position k is non-zero. The saturating pack keeps compare results at
    // 0 or -1, so each pair of vectors gives 16 bits in lane order.
    uint64_t nz = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(o[2 * i], z), _mm_cmpeq_epi16(o[2 * i + 1], z));
      nz |= uint64_t(uint16_t(~_mm_movemask_epi8(zeros))) << (16 * i);
    }
    if (__builtin_popcountll(nz) > count) {
      // Dropping the lowest set bit count - 1 times leaves the count-th non-zero value lowest.
      // With non-zeros at 0, 3, 5 and 9 and count 2, bit 3 is left, limit becomes 4 and positions
      // 0..3 survive. This needs count to be at least 1.
      for (int i = 1; i < count; ++i) nz &= nz - 1;
      const __m128i limit = _mm_set1_epi16(int16_t(__builtin_ctzll(nz) + 1));
      __m128i idx = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
      for (int i = 0; i < 8; ++i) {
        o[i] = _mm_and_si128(o[i], _mm_cmpgt_epi16(limit, idx));
        idx = _mm_add_epi16(idx, _mm_set1_epi16(8));
      }
    }
  }
  storeBlock(dst, o);
}

// shiftDown[r]: elements 7 - r .. 7 of a vector to lanes 0 .. r, zeros above.
constexpr std::array<std::array<uint8_t, 16>, 8> makeShiftDown() {
  std::array<std::array<uint8_t, 16>, 8> t{};
  for (int r = 0; r < 8; ++r)
    for (int l = 0; l < 8; ++l) {
      const bool keep = l <= r;
      // For r = 2, lanes 5, 6 and 7 move to 0, 1 and 2, so lane 0 gets bytes 10 and 11.
      t[r][2 * l] = keep ? uint8_t(2 * (7 - r + l)) : 0x80;
      t[r][2 * l + 1] = keep ? uint8_t(2 * (7 - r + l) + 1) : 0x80;
    }
  return t;
}
alignas(16) constexpr std::array<std::array<uint8_t, 16>, 8> kShiftDown = makeShiftDown();

template <int Kind>
void scanInv(const int16_t* src, int16_t* dst, int32_t lastIndex) {
  if (lastIndex < 7) {  // a handful of values: clear and place them
    const __m128i z = _mm_setzero_si128();
    // dst is cleared before src is read, so the two must not overlap.
    for (int i = 0; i < 8; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8 * i), z);
    const uint8_t* t = ScanTables[Kind];
    dst[0] = src[0];
    for (int k = 1; k <= lastIndex; ++k) dst[t[k]] = src[k];
    return;
  }
  // Source vectors up to the one holding lastIndex; that one is loaded so
  // that it ends at lastIndex and shifted down, so nothing beyond is read.
  const int full = (lastIndex + 1) / 8, rest = (lastIndex + 1) % 8;
  // lastIndex is at least 7 here, so the load cannot start before src. For lastIndex 10, full is 1
  // and rest is 3: elements 3..10 are loaded and row 2 of the table moves values 8, 9 and 10 to
  // lanes 0..2. With rest 0 the tail goes unused.
  const __m128i tail = _mm_shuffle_epi8(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + lastIndex - 7)),
      _mm_load_si128(reinterpret_cast<const __m128i*>(kShiftDown[(rest + 7) & 7].data())));
  __m128i s[8], o[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) {
    if (i < full) s[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 8 * i));
    else s[i] = (i == full && rest) ? tail : _mm_setzero_si128();
  }
  permute<Kind, true>(s, o);
  storeBlock(dst, o);
}

using FwdKernel = void (*)(const int16_t*, int16_t*, int32_t);
constexpr FwdKernel kFwd[3] = {scanFwd<0>, scanFwd<1>, scanFwd<2>};
constexpr FwdKernel kInv[3] = {scanInv<0>, scanInv<1>, scanInv<2>};

}  // namespace

void ownzoriScanFwd_16s(const int16_t* pSrc, int16_t* pDst, int32_t count, int kind) {
  // kind is used as an index unchecked and must be 0..2, which scanKindOfSelector guarantees.
  kFwd[kind](pSrc, pDst, count);
}
void ownzoriScanInv_16s(const int16_t* pSrc, int16_t* pDst, int32_t lastIndex, int kind) {
  kInv[kind](pSrc, pDst, lastIndex);
}

namespace ref {
void ownzoriScanFwd_16s(const int16_t* pSrc, int16_t* pDst, int32_t count, int kind) {
  const uint8_t* t = ScanTables[kind];
  if (count >= 20) {
    for (int k = 0; k < 64; ++k) pDst[k] = pSrc[t[k]];
    return;
  }
  for (int k = 0; k < 64; ++k) pDst[k] = 0;
  int found = 0;
  for (int k = 0; k < 64 && found < count; ++k)
    if (pSrc[t[k]] != 0) {
      pDst[k] = pSrc[t[k]];
      ++found;
    }
}
void ownzoriScanInv_16s(const int16_t* pSrc, int16_t* pDst, int32_t lastIndex, int kind) {
  const uint8_t* t = ScanTables[kind];
  for (int k = 0; k < 64; ++k) pDst[k] = 0;
  pDst[0] = pSrc[0];
  for (int k = 1; k <= lastIndex; ++k) pDst[t[k]] = pSrc[k];
}
}  // namespace ref

}  // namespace zorvc

using namespace zorvc;

ZorStatus zoriScanFwd_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t count, int32_t scan) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  if (count < 1 || count > 64) return StatusOutOfRange;
  ownzoriScanFwd_16s(pSrc, pDst, count, scanKindOfSelector(scan));
  return StatusOk;
}

ZorStatus zoriScanInv_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t lastIndex, int32_t scan) {
  ZORVC_TRY(checkNotNull(pSrc, pDst));
  // The unsigned cast turns negative values into large ones, so one test covers both ends.
  if (uint32_t(lastIndex) > 63u) return StatusOutOfRange;
  ownzoriScanInv_16s(pSrc, pDst, lastIndex, scanKindOfSelector(scan));
  return StatusOk;
}
