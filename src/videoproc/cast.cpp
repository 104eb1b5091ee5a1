// CAST denoiser: per-block still/moving decision, temporal blend of still
// blocks, similarity-masked spatial mean of moving blocks.
#include <immintrin.h>

#include <cstddef>
#include <cstring>

#include "core/checks.h"
#include "core/memory.h"
#include "videoproc/cast.h"
#include "videoproc/vp_simd.h"
#include "zorvc/videoproc.h"

namespace zorvc {

namespace {

// Denoises 8-bit pictures block by block. A block that differs little from the previous frame
// counts as still and is blended with it, while a moving one gets a 3 x 3 mean over similar
// neighbours. An optional block map carries the blend strengths from one frame to the next.
// castPlane and castPacked lay out the blocks, sending interior 4 x 4 ones to vector routines and
// the rest to castBlock; both forms hold the same arithmetic and must be changed together.
// Neighbours are read from the source after other blocks have been written, so filtering in place
// would feed filtered samples back in.
constexpr DenoiseCastArgs kCastDefaults = {16, 0, 8, 4, 4, 128, 16, 12, 6, 192};

// prev is null when there is no previous frame, and otherwise shares srcStep with cur. map is read
// at the same byte offsets as the samples, so a packed row needs one map byte per sample byte.
struct Planes {
  const uint8_t* cur;
  const uint8_t* prev;
  int32_t srcStep;
  const uint8_t* map;
  int32_t mapStep;
  uint8_t* dst;
  int32_t dstStep;
  int32_t height;
};

// One block of one channel: samples at byte offsets o0, o0 + d, ... of the
// block's rows; the channel occupies bytes lo..hi (step d) of a row.
struct Block {
  // present is the number of the block's fullWidth columns that lie inside the picture. It can be
  // 0 for the right luma block of a packed group.
  int32_t o0, d, present, fullWidth;
  int32_t fallback;  // byte whose result stands for an empty block's samples
  int32_t lo, hi;
  // rows is likewise the part of fullRows inside the picture.
  int32_t y0, rows, fullRows;
  uint8_t similarity;
};

inline const uint8_t* row(const uint8_t* p, int32_t step, int32_t y) { return p + ptrdiff_t(step) * y; }

// Counts changed samples as if the block had its full size, so that one movingCount suits cut-off
// blocks too. Missing columns repeat the verdict of the row's last sample: with 2 of 4 columns
// present, the second sample counts three times.
int32_t changeCount(const Planes& pl, const Block& b, uint8_t threshold) {
  int32_t count = 0, lastRow = 0;
  for (int32_t r = 0; r < b.rows; ++r) {
    const uint8_t* c = row(pl.cur, pl.srcStep, b.y0 + r);
    const uint8_t* p = row(pl.prev, pl.srcStep, b.y0 + r);
    int32_t n = 0, last = 0;
    for (int32_t k = 0; k < b.present; ++k) {
      const int32_t o = b.o0 + k * b.d;
      last = vp::absDiff(c[o], p[o]) > threshold ? 1 : 0;
      n += last;
    }
    // An empty block has no sample of its own, so the fallback byte decides for the full width.
    if (b.present == 0) last = vp::absDiff(c[b.fallback], p[b.fallback]) > threshold ? 1 : 0;
    n += (b.fullWidth - b.present) * last;
    count += n;
    lastRow = n;
  }
  // Missing rows repeat the last row's count: with 2 of 4 rows present, the second row counts
  // three times.
  return count + (b.fullRows - b.rows) * lastRow;
}

void temporalBlend(const Planes& pl, const Block& b, int32_t s) {
  for (int32_t r = 0; r < b.rows; ++r) {
    const uint8_t* c = row(pl.cur, pl.srcStep, b.y0 + r);
    const uint8_t* p = row(pl.prev, pl.srcStep, b.y0 + r);
    uint8_t* d = pl.dst + ptrdiff_t(pl.dstStep) * (b.y0 + r);
    for (int32_t k = 0; k < b.present; ++k) {
      const int32_t o = b.o0 + k * b.d;
      // s is the previous frame's share in 1/256 units and 128 rounds. With c = 100, p = 110 and s
      // = 128 the sum is 1280 + 25600 + 128 = 27008, which gives 105.
      d[o] = uint8_t(((p[o] - c[o]) * s + c[o] * 256 + 128) >> 8);
    }
  }
}

void spatialFilter(const Planes& pl, const Block& b, const DenoiseCastArgs& a) {
  for (int32_t r = 0; r < b.rows; ++r) {
    const int32_t y = b.y0 + r;
    // Rows beyond the top or bottom are replaced by the border row, which then counts more than
    // once in the mean.
    const uint8_t* rows[3] = {row(pl.cur, pl.srcStep, y > 0 ? y - 1 : 0), row(pl.cur, pl.srcStep, y),
                              row(pl.cur, pl.srcStep, y + 1 < pl.height ? y + 1 : pl.height - 1)};
    const uint8_t* wm = row(pl.map, pl.mapStep, y);
    uint8_t* d = pl.dst + ptrdiff_t(pl.dstStep) * y;
    for (int32_t k = 0; k < b.present; ++k) {
      const int32_t o = b.o0 + k * b.d;
      // Columns are clamped to the channel's own first and last byte, so a neighbour never comes
      // from another channel.
      const int32_t cols[3] = {o - b.d < b.lo ? b.lo : o - b.d, o, o + b.d > b.hi ? b.hi : o + b.d};
      const int c = rows[1][o];
      int32_t n = 0, s = 0;
      for (const uint8_t* rr : rows)
        for (int32_t col : cols) {
          const int v = rr[col];
          // The test is strict. The centre passes whenever similarity is at least 1, so n is 0
          // only for a similarity of 0, and the sample is then copied.
          if (vp::absDiff(v, c) < b.similarity) ++n, s += v;
        }
      if (n == 0) {
        d[o] = uint8_t(c);
        continue;
      }
      // The mean is rounded to nearest. With similarity 16, five samples of 100, three of 110 and
      // one of 200 around a centre of 100 give n = 8, s = 830 and avg = 834 / 8 = 104.
      const int32_t avg = (s + n / 2) / n;
      // w is the centre sample's share; the mean gets the remaining 256 - w.
      const int32_t w = wm[o] > a.mapThreshold ? a.weightAboveMap : a.weightOtherwise;
      d[o] = uint8_t((c * w + avg * (256 - w) + 128) >> 8);
    }
  }
}

// Updates the block's map entry (when there is one) and returns the still
// block's temporal strength.
int32_t strength(uint8_t* entry, bool moving, const DenoiseCastArgs& a) {
  if (entry == nullptr) return a.initialStrength;
  const int32_t v = *entry;
  // A still block climbs by 4 a frame, from 128 through 196 to the ceiling of 200. Motion halves
  // an entry of 128 or more, such as 200 to 100. An entry below 128 becomes 128 in both cases.
  if (moving) *entry = uint8_t(v >= 128 ? v / 2 : 128);
  else *entry = uint8_t(v < 128 ? 128 : (v < 196 ? v + 4 : 200));
  return *entry;
}

// Decision, map update and filter of one block; entry may be null.
void castBlock(const Planes& pl, const Block& b, const DenoiseCastArgs& a, uint8_t* entry) {
  // Without a previous frame there is nothing to compare, so the block is filtered spatially and
  // its entry is left alone.
  if (pl.prev == nullptr) return spatialFilter(pl, b, a);
  const bool moving = changeCount(pl, b, a.changeThreshold) > a.movingCount;
  // The map is updated for moving blocks as well, so this call has to come before the return
  // below.
  const int32_t s = strength(entry, moving, a);
  if (moving) return spatialFilter(pl, b, a);
  // Strength 0 writes nothing and the destination keeps its bytes; both vector routines do the
  // same. It arises only without a map entry, since a still update yields at least 128.
  if (s != 0) temporalBlend(pl, b, s);
}

// ---- default 4x4 blocks away from the plane's edges ----

inline __m128i gather4x4(const uint8_t* p, int32_t step) {
  // Row k of the block becomes bytes 4k to 4k + 3 of the register; memcpy allows any alignment.
  int32_t r[4];
  for (int k = 0; k < 4; ++k) std::memcpy(&r[k], p + ptrdiff_t(k) * step, 4);
  return _mm_setr_epi32(r[0], r[1], r[2], r[3]);
}
inline void scatter4x4(uint8_t* p, int32_t step, __m128i v) {
  for (int k = 0; k < 4; ++k) {
    // The register moves down by four bytes each turn, so the lowest lane holds row k.
    const int32_t r = _mm_extract_epi32(v, 0);
    std::memcpy(p + ptrdiff_t(k) * step, &r, 4);
    v = _mm_srli_si128(v, 4);
  }
}

// Vector form of castBlock for one block. Neighbours are loaded without clamping, so the caller
// has to ensure a row above and below and a column on each side.
void castBlock4x4(const Planes& pl, int32_t x0, int32_t y0, const DenoiseCastArgs& a, uint8_t* entry) {
  const uint8_t* cur = pl.cur + ptrdiff_t(pl.srcStep) * y0 + x0;
  uint8_t* dst = pl.dst + ptrdiff_t(pl.dstStep) * y0 + x0;
  const __m128i c = gather4x4(cur, pl.srcStep);
  // These defaults stand when there is no previous frame and lead straight to the spatial part.
  bool moving = true;
  int32_t s = a.initialStrength;
  __m128i p = c;
  if (pl.prev != nullptr) {
    p = gather4x4(pl.prev + ptrdiff_t(pl.srcStep) * y0 + x0, pl.srcStep);
    // With the threshold on the left, the mask marks differences strictly above it, as changeCount
    // does, and each marked sample adds one bit to the population count.
    const __m128i changed = vp::lessU8(_mm_set1_epi8(char(a.changeThreshold)), vp::absDiff(c, p));
    moving = _mm_popcnt_u32(uint32_t(_mm_movemask_epi8(changed))) > a.movingCount;
    s = strength(entry, moving, a);
  }
  const __m128i z = _mm_setzero_si128();
  if (!moving) {
    if (s == 0) return;
    // c (256 - S) + p S + 128 stays below 65536.
    const __m128i ws = _mm_set1_epi16(short(s)), wc = _mm_set1_epi16(short(256 - s)), h = _mm_set1_epi16(128);
    const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, z), wc),
                                                   _mm_mullo_epi16(_mm_unpacklo_epi8(p, z), ws)), h);
    const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, z), wc),
                                                   _mm_mullo_epi16(_mm_unpackhi_epi8(p, z), ws)), h);
    // The shift must be the logical one: lanes reach 255 * 256 + 128 = 65408, which a signed
    // 16-bit shift would take as negative.
    scatter4x4(dst, pl.dstStep, _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
    return;
  }
  // Similarity-masked sums of the nine neighbours, sixteen samples at once.
  const __m128i sim = _mm_set1_epi8(char(a.lumaSimilarity)), one = _mm_set1_epi8(1);
  // Nine neighbours at most are added, so counts fit a byte and sums stop at 9 * 255 = 2295, well
  // within 16 bits.
  __m128i n = z, slo = z, shi = z;
  for (int32_t v = -1; v <= 1; ++v)
    for (int32_t u = -1; u <= 1; ++u) {
      const __m128i q = gather4x4(cur + ptrdiff_t(v) * pl.srcStep + u, pl.srcStep);
      const __m128i ok = vp::lessU8(vp::absDiff(q, c), sim);
      const __m128i qm = _mm_and_si128(q, ok);
      n = _mm_add_epi8(n, _mm_and_si128(ok, one));
      slo = _mm_add_epi16(slo, _mm_unpacklo_epi8(qm, z));
      shi = _mm_add_epi16(shi, _mm_unpackhi_epi8(qm, z));
    }
  alignas(16) uint8_t cn[16], nn[16];
  alignas(16) uint16_t sums[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(cn), c);
  _mm_store_si128(reinterpret_cast<__m128i*>(nn), n);
  _mm_store_si128(reinterpret_cast<__m128i*>(sums), slo);
  _mm_store_si128(reinterpret_cast<__m128i*>(sums + 8), shi);
  // The divisor differs from sample to sample, so this part runs one at a time. k goes row by row:
  // 6 is row 1, column 2.
  for (int k = 0; k < 16; ++k) {
    const int32_t r = k >> 2, col = k & 3;
    uint8_t* d = dst + ptrdiff_t(pl.dstStep) * r + col;
    if (nn[k] == 0) {
      *d = cn[k];
      continue;
    }
    const int32_t avg = (sums[k] + nn[k] / 2) / nn[k];
    const int32_t w = pl.map[ptrdiff_t(pl.mapStep) * (y0 + r) + x0 + col] > a.mapThreshold ? a.weightAboveMap
                                                                                          : a.weightOtherwise;
    *d = uint8_t((cn[k] * w + avg * (256 - w) + 128) >> 8);
  }
}

// Default 4x4 blocks of a packed 4:2:2 group of 16 bytes away from the
// frame's edges (neighbours 4 bytes left and right, rows above and below
// exist): the group's four blocks at once.
void castGroup4x4(const Planes& pl, int32_t start, int32_t y0, const DenoiseCastArgs& a, uint8_t* entries) {
  // Lanes of luma left, Cb, luma right, Cr (the map's entry order).
  static constexpr uint32_t kLaneBits[4] = {0x0055, 0x2222, 0x5500, 0x8888};
  const uint8_t* cur = pl.cur + ptrdiff_t(pl.srcStep) * y0 + start;
  uint8_t* dst = pl.dst + ptrdiff_t(pl.dstStep) * y0 + start;
  __m128i c[4], p[4];
  for (int k = 0; k < 4; ++k) c[k] = vp::load16(cur + ptrdiff_t(k) * pl.srcStep), p[k] = c[k];
  // With no previous frame all four blocks keep this value and are filtered spatially.
  bool moving[4] = {true, true, true, true};
  int32_t strengthOf[4] = {0, 0, 0, 0};
  if (pl.prev != nullptr) {
    const uint8_t* prev = pl.prev + ptrdiff_t(pl.srcStep) * y0 + start;
    const __m128i thr = _mm_set1_epi8(char(a.changeThreshold));
    int32_t count[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
      p[k] = vp::load16(prev + ptrdiff_t(k) * pl.srcStep);
      const uint32_t bits = uint32_t(_mm_movemask_epi8(vp::lessU8(thr, vp::absDiff(c[k], p[k]))));
      // Each mask picks one block's samples out of the row: 0x2222 is bytes 1, 5, 9 and 13, the Cb
      // samples. After four rows a count covers the block's 16 samples.
      for (int b = 0; b < 4; ++b) count[b] += _mm_popcnt_u32(bits & kLaneBits[b]);
    }
    for (int b = 0; b < 4; ++b) {
      moving[b] = count[b] > a.movingCount;
      strengthOf[b] = strength(entries != nullptr ? entries + b : nullptr, moving[b], a);
    }
  }
  // Moving lanes take the spatial result and blend lanes the temporal one. A still lane of
  // strength 0 joins neither set and is not written.
  uint32_t movingBits = 0, blendBits = 0;
  alignas(16) uint16_t sLane[16];
  for (int b = 0; b < 4; ++b) {
    if (moving[b]) movingBits |= kLaneBits[b];
    else if (strengthOf[b] != 0) blendBits |= kLaneBits[b];
  }
  for (int x = 0; x < 16; ++x) {
    // Odd bytes are chroma, with bit 1 telling Cr from Cb; even bytes are luma, split at byte 8.
    // Byte 5 gives 1 and byte 10 gives 2, the same numbering as kLaneBits.
    const int b = (x & 1) ? ((x & 2) ? 3 : 1) : (x < 8 ? 0 : 2);
    sLane[x] = uint16_t(strengthOf[b]);
  }
  auto laneMask = [](uint32_t bits) {
    alignas(16) uint8_t m[16];
    // The byte blend selects by the top bit of each mask byte, so each flag bit is widened to a
    // whole byte.
    for (int x = 0; x < 16; ++x) m[x] = (bits >> x) & 1 ? 0xFF : 0;
    return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
  };
  const __m128i movingMask = laneMask(movingBits), blendMask = laneMask(blendBits);
  const __m128i writeMask = _mm_or_si128(movingMask, blendMask);
  const __m128i s0 = _mm_load_si128(reinterpret_cast<const __m128i*>(sLane));
  const __m128i s1 = _mm_load_si128(reinterpret_cast<const __m128i*>(sLane + 8));
  const __m128i full = _mm_set1_epi16(256), half = _mm_set1_epi16(128), z = _mm_setzero_si128();
  // x86 is little-endian, so the low byte of each 16-bit lane is an even byte, which is luma.
  const __m128i lumaLanes = _mm_set1_epi16(0x00FF);
  const __m128i sim = _mm_blendv_epi8(_mm_set1_epi8(char(a.chromaSimilarity)), _mm_set1_epi8(char(a.lumaSimilarity)),
                                      lumaLanes);
  for (int k = 0; k < 4; ++k) {
    // c (256 - S) + p S + 128 stays below 65536.
    const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c[k], z), _mm_sub_epi16(full, s0)),
                                                   _mm_mullo_epi16(_mm_unpacklo_epi8(p[k], z), s0)), half);
    const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c[k], z), _mm_sub_epi16(full, s1)),
                                                   _mm_mullo_epi16(_mm_unpackhi_epi8(p[k], z), s1)), half);
    __m128i out = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
    // The temporal result is formed for the whole row either way; the costlier spatial one is
    // needed only if at least one block moves.
    if (movingBits != 0) {
      // Neighbours of the same channel: 2 bytes apart for luma, 4 for chroma.
      __m128i n = z, slo = z, shi = z;
      for (int v = -1; v <= 1; ++v) {
        // k + v runs from -1 to 4, one row beyond the group on both sides.
        const uint8_t* row = cur + ptrdiff_t(k + v) * pl.srcStep;
        for (int u = -1; u <= 1; ++u) {
          const __m128i q = _mm_blendv_epi8(vp::load16(row + 4 * u), vp::load16(row + 2 * u), lumaLanes);
          const __m128i ok = vp::lessU8(vp::absDiff(q, c[k]), sim);
          const __m128i qm = _mm_and_si128(q, ok);
          // A match is 0xFF, or -1 as a signed byte, so subtracting it adds one to the count.
          n = _mm_sub_epi8(n, ok);
          slo = _mm_add_epi16(slo, _mm_unpacklo_epi8(qm, z));
          shi = _mm_add_epi16(shi, _mm_unpackhi_epi8(qm, z));
        }
      }
      alignas(16) uint8_t cn[16], nn[16], sp[16];
      alignas(16) uint16_t sums[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(cn), c[k]);
      _mm_store_si128(reinterpret_cast<__m128i*>(nn), n);
      _mm_store_si128(reinterpret_cast<__m128i*>(sums), slo);
      _mm_store_si128(reinterpret_cast<__m128i*>(sums + 8), shi);
      const uint8_t* wm = pl.map + ptrdiff_t(pl.mapStep) * (y0 + k) + start;
      for (int x = 0; x < 16; ++x) {
        if (nn[x] == 0) {
          sp[x] = cn[x];
          continue;
        }
        const int32_t avg = (sums[x] + nn[x] / 2) / nn[x];
        const int32_t w = wm[x] > a.mapThreshold ? a.weightAboveMap : a.weightOtherwise;
        sp[x] = uint8_t((cn[x] * w + avg * (256 - w) + 128) >> 8);
      }
      out = _mm_blendv_epi8(out, _mm_load_si128(reinterpret_cast<const __m128i*>(sp)), movingMask);
    }
    uint8_t* d = dst + ptrdiff_t(k) * pl.dstStep;
    // The destination is read back first so that lanes outside writeMask are stored unchanged.
    vp::store16(d, _mm_blendv_epi8(vp::load16(d), out, writeMask));
  }
}

ZorStatus castChecks(const uint8_t* pCur, const uint8_t* pWeightMap, const uint8_t* pDst, int32_t width,
                     int32_t height) {
  // The previous frame is not checked, because a null one is a valid input that selects spatial
  // filtering.
  ZORVC_TRY(checkNotNull(pCur, pWeightMap, pDst));
  if (width < 1 || height < 1) return StatusBadSize;
  return StatusOk;
}

}  // namespace

// With specialised false each block goes through castBlock. pBlockMap is optional and holds one
// byte per block, row by row, cols * bands in all.
ZorStatus castPlane(const uint8_t* pCur, const uint8_t* pPrev, int32_t srcStep, const uint8_t* pWeightMap,
                    int32_t weightMapStep, int32_t width, int32_t height, uint8_t* pDst, int32_t dstStep,
                    uint8_t* pBlockMap, const DenoiseCastArgs* pArgs, bool specialised) {
  ZORVC_TRY(castChecks(pCur, pWeightMap, pDst, width, height));
  const DenoiseCastArgs a = pArgs != nullptr ? *pArgs : kCastDefaults;
  // Empty blocks would divide by zero.
  if (a.blockWidth == 0 || a.blockHeight == 0) return StatusBadArgument;
  const int32_t bw = a.blockWidth, bh = a.blockHeight;
  // Both counts round up: width 10 with blocks of 4 gives 3 columns, the last one 2 samples wide.
  const int32_t cols = (width + bw - 1) / bw, bands = (height + bh - 1) / bh;
  // Without a previous frame the map is set to the starting strength, and entry stays null below
  // so that nothing changes it again in this call.
  if (pPrev == nullptr && pBlockMap != nullptr) ownFillBytes(a.initialStrength, pBlockMap, cols * bands);
  const Planes pl{pCur, pPrev, srcStep, pWeightMap, weightMapStep, pDst, dstStep, height};
  const bool fast = specialised && bw == 4 && bh == 4;
  for (int32_t by = 0; by < bands; ++by)
    for (int32_t bx = 0; bx < cols; ++bx) {
      uint8_t* entry = pBlockMap != nullptr && pPrev != nullptr ? pBlockMap + by * cols + bx : nullptr;
      const int32_t x0 = bx * 4, y0 = by * 4;
      // The strict comparisons leave a further column and row after the block. For width 16, x0 =
      // 4 and 8 qualify, while 0 and 12 go to castBlock.
      if (fast && x0 > 0 && x0 + 4 < width && y0 > 0 && y0 + 4 < height) {
        castBlock4x4(pl, x0, y0, a, entry);
        continue;
      }
      Block b;
      b.o0 = bx * bw, b.d = 1, b.fullWidth = bw, b.lo = 0, b.hi = width - 1;
      b.present = (b.o0 + bw < width ? bw : width - b.o0);
      // cols is rounded up from width, so present is at least 1 here and the fallback byte is not
      // consulted.
      b.fallback = 0;
      b.y0 = by * bh, b.fullRows = bh, b.rows = b.y0 + bh < height ? bh : height - b.y0;
      b.similarity = a.lumaSimilarity;
      castBlock(pl, b, a, entry);
    }
  return StatusOk;
}

ZorStatus castPacked(const uint8_t* pCur, const uint8_t* pPrev, int32_t srcStep, const uint8_t* pWeightMap,
                     int32_t weightMapStep, int32_t width, int32_t height, uint8_t* pDst, int32_t dstStep,
                     uint8_t* pBlockMap, const DenoiseCastArgs* pArgs, bool specialised) {
  ZORVC_TRY(castChecks(pCur, pWeightMap, pDst, width, height));
  // The layout stores pixels in pairs that share one Cb and one Cr, so width must be even; the
  // bound keeps 2 * width within int32.
  if ((width & 1) != 0 || width > INT32_MAX / 2) return StatusBadSize;
  const DenoiseCastArgs a = pArgs != nullptr ? *pArgs : kCastDefaults;
  // Empty blocks would divide by zero; an odd block width splits pixel pairs.
  if (a.blockWidth == 0 || a.blockHeight == 0 || (a.blockWidth & 1) != 0) return StatusBadArgument;
  // A group spans 2 * bw pixels in 4 * bw bytes: two luma blocks side by side, one Cb and one Cr
  // block, each bw samples wide.
  const int32_t bw = a.blockWidth, bh = a.blockHeight, rowBytes = 2 * width, groupBytes = 4 * bw;
  const int32_t groups = (rowBytes + groupBytes - 1) / groupBytes, bands = (height + bh - 1) / bh;
  // The packed map has four entries for each group.
  if (pPrev == nullptr && pBlockMap != nullptr) ownFillBytes(a.initialStrength, pBlockMap, 4 * groups * bands);
  const Planes pl{pCur, pPrev, srcStep, pWeightMap, weightMapStep, pDst, dstStep, height};
  const bool fast = specialised && bw == 4 && bh == 4;
  for (int32_t by = 0; by < bands; ++by)
    for (int32_t g = 0; g < groups; ++g) {
      const int32_t start = g * groupBytes;
      // Chroma neighbours lie 4 bytes away, so the 16-byte group needs 4 more bytes on each side:
      // start - 4 up to start + 20.
      if (fast && start >= 4 && start + 20 <= rowBytes && by * 4 > 0 && by * 4 + 4 < height) {
        castGroup4x4(pl, start, by * 4, a, pBlockMap != nullptr && pPrev != nullptr ? pBlockMap + 4 * (by * groups + g)
                                                                                   : nullptr);
        continue;
      }
      const int32_t len = start + groupBytes <= rowBytes ? groupBytes : rowBytes - start;
      const int32_t pairs = len / 4;  // whole pixel pairs in this group
      Block b;
      b.fullWidth = bw;
      b.y0 = by * bh, b.fullRows = bh, b.rows = b.y0 + bh < height ? bh : height - b.y0;
      uint8_t* entries = pBlockMap != nullptr && pPrev != nullptr ? pBlockMap + 4 * (by * groups + g) : nullptr;
      // Luma left, luma right, Cb, Cr; map entries 0, 2, 1, 3.
      const int32_t lumaLeft = pairs * 2 < bw ? pairs * 2 : bw;
      struct ChannelBlock {
        int32_t o0, d, present, lo, hi, entry;
        uint8_t sim;
      };
      // lo and hi are the channel's first and last bytes in the row: with 20-byte rows Cb runs
      // from 1 to 17 and Cr from 3 to 19.
      const ChannelBlock blocks[4] = {
          {start, 2, lumaLeft, 0, rowBytes - 2, 0, a.lumaSimilarity},
          {start + 2 * bw, 2, pairs * 2 - lumaLeft, 0, rowBytes - 2, 2, a.lumaSimilarity},
          {start + 1, 4, pairs, 1, rowBytes - 3, 1, a.chromaSimilarity},
          {start + 3, 4, pairs, 3, rowBytes - 1, 3, a.chromaSimilarity},
      };
      for (const ChannelBlock& s : blocks) {
        b.o0 = s.o0, b.d = s.d, b.present = s.present, b.lo = s.lo, b.hi = s.hi, b.similarity = s.sim;
        // This is the last sample of the left luma block, which decides for an empty right one. A
        // group has at least one pair, so the byte lies inside it.
        b.fallback = start + 2 * (lumaLeft - 1);
        castBlock(pl, b, a, entries != nullptr ? entries + s.entry : nullptr);
      }
    }
  return StatusOk;
}

}  // namespace zorvc

using namespace zorvc;

extern "C" {

// The filters use the same values when pArgs is null, so this call is needed only by callers who
// want to change some of them.
ZORVC_API ZorStatus zoriFilterDenoiseCASTInit(DenoiseCastArgs* pArgs) {
  ZORVC_TRY(checkNotNull(pArgs));
  *pArgs = kCastDefaults;
  return StatusOk;
}

// A null pPrev starts a sequence: blocks are filtered spatially and the map, if given, gets its
// starting strength. Later calls should pass the same map, since each one updates it.
ZORVC_API ZorStatus zoriFilterDenoiseCAST_8u_C1R(const uint8_t* pCur, const uint8_t* pPrev, int32_t srcStep,
                                                 const uint8_t* pWeightMap, int32_t weightMapStep, int32_t width,
                                                 int32_t height, uint8_t* pDst, int32_t dstStep,
                                                 uint8_t* pBlockMap, const DenoiseCastArgs* pArgs) {
  return castPlane(pCur, pPrev, srcStep, pWeightMap, weightMapStep, width, height, pDst, dstStep, pBlockMap, pArgs,
                   true);
}

// width counts pixels, so rows of the source, the weight map and the destination each span 2 *
// width bytes.
ZORVC_API ZorStatus zoriFilterDenoiseCASTYUV422_8u_C2R(const uint8_t* pCur, const uint8_t* pPrev, int32_t srcStep,
                                                       const uint8_t* pWeightMap, int32_t weightMapStep,
                                                       int32_t width, int32_t height, uint8_t* pDst,
                                                       int32_t dstStep, uint8_t* pBlockMap,
                                                       const DenoiseCastArgs* pArgs) {
  return castPacked(pCur, pPrev, srcStep, pWeightMap, weightMapStep, width, height, pDst, dstStep, pBlockMap, pArgs,
                    true);
}

}  // extern "C"
