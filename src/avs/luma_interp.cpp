/*
 * Predicts 8 or 16 sample wide luma blocks at quarter-sample positions. The public entry splits
 * the motion vector into a whole and a fractional part, picks a kernel from the constant table and
 * runs it on the reference itself, or on a padded scratch copy when the area it reads crosses the
 * frame border. Kernels are instantiated per width and position: the two plain half positions have
 * byte-pair loops of their own, and the rest evaluate position() on eight columns at a time
 * through a Window. The scalar function in ref computes the same formulas one sample at a time.
 */
#include "avs/luma_interp.h"

#include <utility>

#include "avs/simd.h"
#include "core/arith.h"
#include "core/checks.h"
#include "h264/inter/border.h"
#include "h264/inter/luma_interp.h"
#include "zorvc/avs.h"

namespace zorvc {
namespace {
using namespace avs;

// Eight output columns of one output row: the reference at (column c, row
// r) relative to the block position of the first lane.
struct Window {
  const uint8_t* p;
  int32_t step;
  __m128i R(int c, int r) const { return widen8(offsetRows(p, r, step, c)); }
  // Samples give sums in -510..2550, and a second pass over such sums gives -10200..26520, so both
  // stages fit signed 16-bit lanes without rounding in between. That exactness is why Ch and Cv
  // agree.
  static __m128i tap(__m128i a, __m128i b, __m128i c, __m128i d) {  // -a + 5b + 5c - d
    return _mm_sub_epi16(_mm_mullo_epi16(_mm_add_epi16(b, c), _mm_set1_epi16(5)), _mm_add_epi16(a, d));
  }
  __m128i Hh(int c, int r) const { return tap(R(c - 1, r), R(c, r), R(c + 1, r), R(c + 2, r)); }
  __m128i Hv(int c, int r) const { return tap(R(c, r - 1), R(c, r), R(c, r + 1), R(c, r + 2)); }
  // Centre value from the horizontal halves of four rows, or from the
  // vertical halves of four columns (the same value).
  __m128i Ch(int c, int r) const { return tap(Hh(c, r - 1), Hh(c, r), Hh(c, r + 1), Hh(c, r + 2)); }
  __m128i Cv(int c, int r) const { return tap(Hv(c - 1, r), Hv(c, r), Hv(c + 1, r), Hv(c + 2, r)); }
};

// The same reads with the horizontal halves of column 0 taken from rows
// computed once per strip: hh[r] is Hh(0, r) relative to the output row.
struct CachedWindow : Window {
  const __m128i* hh;
  // These hide the base versions by static type, which works because position() is a template on
  // the window. The column argument is ignored, so only positions that ask for column 0 may use
  // this window.
  __m128i Hh(int, int r) const { return hh[r]; }
  __m128i Ch(int, int r) const { return tap(hh[r - 1], hh[r], hh[r + 1], hh[r + 2]); }
};

// Positions that read only column 0 of the horizontal halves, over rows.
constexpr bool usesHalfRows(int p) { return p == 5 || p == 6 || p == 7 || p == 10 || p == 13 || p == 14 || p == 15; }

// (wa a + wb b + wc c + wd d + round) >> shift, in 32-bit lanes.
template <int WA, int WB, int WC, int WD, int Shift>
inline __m128i weigh4(__m128i a, __m128i b, __m128i c, __m128i d) {
  // 32-bit lanes are needed because a term such as 56 * 2550 = 142800 overflows 16 bits.
  const __m128i wab = pair16(WA, WB), wcd = pair16(WC, WD), round = _mm_set1_epi32(1 << (Shift - 1));
  auto half = [&](__m128i ab, __m128i cd) {
    return _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(ab, wab), _mm_madd_epi16(cd, wcd)), round),
                          Shift);
  };
  // Unpacking low and high halves and then packing them in the same order puts the lanes back in
  // column order.
  return _mm_packs_epi32(half(_mm_unpacklo_epi16(a, b), _mm_unpacklo_epi16(c, d)),
                         half(_mm_unpackhi_epi16(a, b), _mm_unpackhi_epi16(c, d)));
}

// (64 r + c + 64) >> 7
inline __m128i diagonal(__m128i r, __m128i c) {
  const __m128i zero = _mm_setzero_si128();
  return weigh4<64, 1, 0, 0, 7>(r, c, zero, zero);
}

// P numbers the position, DX quarters across and DY quarters down. One tap pass has a gain of 8
// and two have 64, so each branch's shift removes the gain times its weights: for P == 1 it is 8 +
// 56 + 7 * 8 + 8 = 128, hence 7, and for P == 6 it is 64 + 56 * 8 + 7 * 64 + 8 * 8 = 1024, hence
// 10. A flat area of 100 at P == 1 gives (12800 + 64) >> 7 = 100. Results may lie outside 0..255;
// the callers clip them with an unsigned pack.
template <int DX, int DY, class Win>
inline __m128i position(const Win& w) {
  constexpr int P = DX + 4 * DY;
  if constexpr (P == 2) return _mm_srai_epi16(_mm_add_epi16(w.Hh(0, 0), _mm_set1_epi16(4)), 3);
  if constexpr (P == 8) return _mm_srai_epi16(_mm_add_epi16(w.Hv(0, 0), _mm_set1_epi16(4)), 3);
  if constexpr (P == 10) return _mm_srai_epi16(_mm_add_epi16(w.Ch(0, 0), _mm_set1_epi16(32)), 6);
  if constexpr (P == 1) return weigh4<1, 56, 7, 8, 7>(w.Hh(-1, 0), w.R(0, 0), w.Hh(0, 0), w.R(1, 0));
  if constexpr (P == 3) return weigh4<8, 7, 56, 1, 7>(w.R(0, 0), w.Hh(0, 0), w.R(1, 0), w.Hh(1, 0));
  if constexpr (P == 4) return weigh4<1, 56, 7, 8, 7>(w.Hv(0, -1), w.R(0, 0), w.Hv(0, 0), w.R(0, 1));
  if constexpr (P == 12) return weigh4<8, 7, 56, 1, 7>(w.R(0, 0), w.Hv(0, 0), w.R(0, 1), w.Hv(0, 1));
  if constexpr (P == 6) return weigh4<1, 56, 7, 8, 10>(w.Ch(0, -1), w.Hh(0, 0), w.Ch(0, 0), w.Hh(0, 1));
  if constexpr (P == 14) return weigh4<8, 7, 56, 1, 10>(w.Hh(0, 0), w.Ch(0, 0), w.Hh(0, 1), w.Ch(0, 1));
  if constexpr (P == 9) return weigh4<1, 56, 7, 8, 10>(w.Cv(-1, 0), w.Hv(0, 0), w.Cv(0, 0), w.Hv(1, 0));
  if constexpr (P == 11) return weigh4<8, 7, 56, 1, 10>(w.Hv(0, 0), w.Cv(0, 0), w.Hv(1, 0), w.Cv(1, 0));
  if constexpr (P == 5) return diagonal(w.R(0, 0), w.Ch(0, 0));
  if constexpr (P == 7) return diagonal(w.R(1, 0), w.Ch(0, 0));
  if constexpr (P == 13) return diagonal(w.R(0, 1), w.Ch(0, 0));
  if constexpr (P == 15) return diagonal(w.R(1, 1), w.Ch(0, 0));
}

template <int W>
inline __m128i loadRow(const uint8_t* p) {
  if constexpr (W == 16) return load16(p);
  return load8(p);
}

// Vertical half position: rows taken once as bytes and interleaved with
// their neighbours, so (-1, 5) times rows (r-1, r) plus (5, -1) times rows
// (r+1, r+2) is two byte-pair multiply-adds; output rows go in pairs, each
// handing its second row pair on as the next one's first. The sums lie in
// -510..2550, and (s + 4) >> 3 is one rounded multiply by 2^12.
template <int W>
void verticalHalf(const InterpolationArgs* a) {
  const int32_t step = a->srcStep;
  const uint8_t* src = a->pSrc;
  uint8_t* dst = a->pDst;
  // Bytes are little-endian, so 0x05FF is the pair (-1, 5) and 0xFF05 the pair (5, -1). The
  // multiply-add takes samples as its unsigned operand and these as its signed one, so the operand
  // order matters. As an example of the rounding, a sum of 20 gives (20 * 4096 + 16384) >> 15 = 3,
  // the same as (20 + 4) >> 3.
  const __m128i wA = pair16(0x05FF, 0x05FF), wB = pair16(int16_t(0xFF05), int16_t(0xFF05)), k = _mm_set1_epi16(1 << 12);
  struct Pairs {
    __m128i lo, hi;
  };
  // For width 8 the low interleave already holds all eight columns, so hi is only a filler that
  // out() does not read.
  auto pairs = [](__m128i x, __m128i y) { return Pairs{_mm_unpacklo_epi8(x, y), W == 16 ? _mm_unpackhi_epi8(x, y) : x}; };
  auto out = [&](const Pairs& p, const Pairs& q, uint8_t* to) {
    const __m128i lo = _mm_mulhrs_epi16(_mm_add_epi16(_mm_maddubs_epi16(p.lo, wA), _mm_maddubs_epi16(q.lo, wB)), k);
    if constexpr (W == 16) {
      const __m128i hi = _mm_mulhrs_epi16(_mm_add_epi16(_mm_maddubs_epi16(p.hi, wA), _mm_maddubs_epi16(q.hi, wB)), k);
      store16(to, _mm_packus_epi16(lo, hi));
    } else {
      store8(to, _mm_packus_epi16(lo, lo));
    }
  };
  __m128i r0 = loadRow<W>(offsetRows(src, -1, step)), r1 = loadRow<W>(src), r2 = loadRow<W>(offsetRows(src, 1, step));
  // even holds rows (-1, 0) for the first output row, odd rows (0, 1) for the second.
  Pairs even = pairs(r0, r1), odd = pairs(r1, r2);
  int32_t left = a->height;
  for (; left >= 2; left -= 2) {
    const __m128i r3 = loadRow<W>(offsetRows(src, 2, step)), r4 = loadRow<W>(offsetRows(src, 3, step));
    const Pairs nextEven = pairs(r2, r3), nextOdd = pairs(r3, r4);
    out(even, nextEven, dst);
    out(odd, nextOdd, offsetRows(dst, 1, a->dstStep));
    even = nextEven;
    odd = nextOdd;
    // After src moves down two rows, r4 is the row just below the new src, which is what r2 must
    // be on entry to the next turn.
    r2 = r4;
    src = offsetRows(src, 2, step);
    dst = offsetRows(dst, 2, a->dstStep);
  }
  // An odd last row needs just one more source row, so no row past its filter is read.
  if (left) out(even, pairs(r2, loadRow<W>(offsetRows(src, 2, step))), dst);
}

// Horizontal half position in the same byte-pair form: columns (c-1, c)
// and (c+1, c+2) interleaved from four overlapping loads.
template <int W>
void horizontalHalf(const InterpolationArgs* a) {
  const uint8_t* src = a->pSrc;
  uint8_t* dst = a->pDst;
  const __m128i wA = pair16(0x05FF, 0x05FF), wB = pair16(int16_t(0xFF05), int16_t(0xFF05)), k = _mm_set1_epi16(1 << 12);
  auto half = [&](__m128i p, __m128i q) {
    return _mm_mulhrs_epi16(_mm_add_epi16(_mm_maddubs_epi16(p, wA), _mm_maddubs_epi16(q, wB)), k);
  };
  for (int32_t left = a->height; left > 0; --left) {
    // Together the loads cover columns -1..W + 1, the exact span of the four taps.
    const __m128i m1 = loadRow<W>(src - 1), c0 = loadRow<W>(src), p1 = loadRow<W>(src + 1), p2 = loadRow<W>(src + 2);
    const __m128i lo = half(_mm_unpacklo_epi8(m1, c0), _mm_unpacklo_epi8(p1, p2));
    if constexpr (W == 16)
      store16(dst, _mm_packus_epi16(lo, half(_mm_unpackhi_epi8(m1, c0), _mm_unpackhi_epi8(p1, p2))));
    else
      store8(dst, _mm_packus_epi16(lo, lo));
    src = offsetRows(src, 1, a->srcStep);
    dst = offsetRows(dst, 1, a->dstStep);
  }
}

// W and P are compile-time constants, so each instantiation keeps a single path.
template <int W, int P>
void interpolate(const InterpolationArgs* a) {
  const uint8_t* src = a->pSrc;
  uint8_t* dst = a->pDst;
  if constexpr (P == 8) {
    verticalHalf<W>(a);
    return;
  }
  if constexpr (P == 2) {
    horizontalHalf<W>(a);
    return;
  }
  // Neighbouring output rows share most of their horizontal sums, so these are computed once for a
  // strip of up to 16 rows, eight columns at a time.
  if constexpr (usesHalfRows(P)) {
    constexpr int kStrip = 16;
    // Positions 6 and 14 apply the vertical taps one row higher or lower, so a strip needs two
    // rows of sums before it and three after it.
    alignas(64) __m128i hh[kStrip + 5];
    for (int32_t left = a->height; left > 0; left -= kStrip) {
      const int rows = left < kStrip ? left : kStrip;
      for (int u = 0; u < W; u += 8) {
        const Window w{src + u, a->srcStep};
        // Entry r + 2 holds row r, which keeps the index at zero or above; the last one used is
        // rows + 4, or 20 for a full strip.
        for (int r = -2; r < rows + 3; ++r) hh[r + 2] = w.Hh(0, r);
        for (int v = 0; v < rows; ++v) {
          // Biasing the pointer by v + 2 makes hh[0] the sums of output row v, so negative row
          // offsets down to -2 stay inside the array.
          const CachedWindow cw{{offsetRows(src, v, a->srcStep, u), a->srcStep}, hh + v + 2};
          const __m128i out = position<P & 3, P / 4>(cw);
          store8(offsetRows(dst, v, a->dstStep, u), _mm_packus_epi16(out, out));
        }
      }
      src = offsetRows(src, rows, a->srcStep);
      dst = offsetRows(dst, rows, a->dstStep);
    }
    return;
  }
  // Positions 1, 3, 4, 9, 11 and 12 come here: they need sums from neighbouring columns or
  // vertical sums only, which the row cache does not hold.
  for (int32_t left = a->height; left > 0; --left) {
    for (int u = 0; u < W; u += 8) {
      const __m128i v = position<P & 3, P / 4>(Window{src + u, a->srcStep});
      store8(dst + u, _mm_packus_epi16(v, v));
    }
    src = offsetRows(src, 1, a->srcStep);
    dst = offsetRows(dst, 1, a->dstStep);
  }
}

// Position 0 has no fraction, so it needs no filter and uses the plain copy of its width.
template <int W, int P>
constexpr LumaKernel kernelOf() {
  if constexpr (P == 0)
    return W == 8 ? ownzoriCopy8xN_8u_C1R : ownzoriCopy16xN_8u_C1R;
  else
    return interpolate<W, P>;
}

constexpr AvsLumaKernelTable makeTable() {
  AvsLumaKernelTable t{};
  [&]<int... P>(std::integer_sequence<int, P...>) {
    ((t.entry[P] = kernelOf<8, P>()), ...);
    ((t.entry[16 + P] = kernelOf<16, P>()), ...);
  }(std::make_integer_sequence<int, 16>{});
  return t;
}

}  // namespace

// constinit makes the compiler build the table, so it is usable during the start-up of other
// static objects.
constinit const AvsLumaKernelTable LumaKernelTable_AVS = makeTable();

// Works in int throughout and reads each tap afresh, so it is slow but has no lane limits to
// consider. A change to a weight or rounding in position() has to be made here as well for the two
// to agree. The default case is position 15.
void ref::interpolateLumaAvs(const InterpolationArgs* a, int32_t width, int32_t dx, int32_t dy) {
  auto R = [&](int x, int y) -> int { return offsetRows(a->pSrc, y, a->srcStep, x)[0]; };
  auto Hh = [&](int x, int y) { return -R(x - 1, y) + 5 * R(x, y) + 5 * R(x + 1, y) - R(x + 2, y); };
  auto Hv = [&](int x, int y) { return -R(x, y - 1) + 5 * R(x, y) + 5 * R(x, y + 1) - R(x, y + 2); };
  auto C = [&](int x, int y) { return -Hh(x, y - 1) + 5 * Hh(x, y) + 5 * Hh(x, y + 1) - Hh(x, y + 2); };
  for (int y = 0; y < a->height; ++y)
    for (int x = 0; x < width; ++x) {
      int v = 0;
      switch (dx + 4 * dy) {
        case 0: v = R(x, y); break;
        case 2: v = (Hh(x, y) + 4) >> 3; break;
        case 8: v = (Hv(x, y) + 4) >> 3; break;
        case 10: v = (C(x, y) + 32) >> 6; break;
        case 1: v = (Hh(x - 1, y) + 56 * R(x, y) + 7 * Hh(x, y) + 8 * R(x + 1, y) + 64) >> 7; break;
        case 3: v = (8 * R(x, y) + 7 * Hh(x, y) + 56 * R(x + 1, y) + Hh(x + 1, y) + 64) >> 7; break;
        case 4: v = (Hv(x, y - 1) + 56 * R(x, y) + 7 * Hv(x, y) + 8 * R(x, y + 1) + 64) >> 7; break;
        case 12: v = (8 * R(x, y) + 7 * Hv(x, y) + 56 * R(x, y + 1) + Hv(x, y + 1) + 64) >> 7; break;
        case 6: v = (C(x, y - 1) + 56 * Hh(x, y) + 7 * C(x, y) + 8 * Hh(x, y + 1) + 512) >> 10; break;
        case 14: v = (8 * Hh(x, y) + 7 * C(x, y) + 56 * Hh(x, y + 1) + C(x, y + 1) + 512) >> 10; break;
        case 9: v = (C(x - 1, y) + 56 * Hv(x, y) + 7 * C(x, y) + 8 * Hv(x + 1, y) + 512) >> 10; break;
        case 11: v = (8 * Hv(x, y) + 7 * C(x, y) + 56 * Hv(x + 1, y) + C(x + 1, y) + 512) >> 10; break;
        case 5: v = (64 * R(x, y) + C(x, y) + 64) >> 7; break;
        case 7: v = (64 * R(x + 1, y) + C(x, y) + 64) >> 7; break;
        case 13: v = (64 * R(x, y + 1) + C(x, y) + 64) >> 7; break;
        default: v = (64 * R(x + 1, y + 1) + C(x, y) + 64) >> 7; break;
      }
      offsetRows(a->pDst, y, a->dstStep)[x] = clipU8(v);
    }
}

}  // namespace zorvc

ZorStatus zoriInterpolateLumaBlock_AVS_8u_P1R(const MotionBlockArgs* pArgs) {
  using namespace zorvc;
  ZORVC_TRY(checkNotNull(pArgs));
  ZORVC_TRY(checkNotNull(pArgs->pSrc, pArgs->pDst));
  const int32_t bw = pArgs->blockWidth, bh = pArgs->blockHeight;
  // bw & 16 selects the table half below, which works only because the width is exactly 8 or 16.
  if ((bw != 8 && bw != 16) || (bh != 8 && bh != 16)) return StatusBadSize;
  InterpolationArgs k{};
  k.pDst = pArgs->pDst;
  k.dstStep = pArgs->dstStep;
  k.width = bw;
  k.height = bh;
  // A zero vector reads the block in place without the border test, so blockX and blockY must
  // already address samples of the reference.
  if (pArgs->mvX == 0 && pArgs->mvY == 0) {
    k.pSrc = offsetRows(pArgs->pSrc, pArgs->blockY, pArgs->srcStep, pArgs->blockX);
    k.srcStep = pArgs->srcStep;
    LumaKernelTable_AVS.entry[bw & 16](&k);
    return StatusOk;
  }
  // Vectors are in quarter samples. The mask and the arithmetic shift agree for negative values:
  // -5 gives fraction 3 and whole part -2, and -2 + 3/4 = -1.25.
  const int32_t dx = pArgs->mvX & 3, dy = pArgs->mvY & 3;
  // 64-bit sums keep a large vector added to the block position from overflowing.
  const int64_t ix = int64_t(pArgs->blockX) + (pArgs->mvX >> 2), iy = int64_t(pArgs->blockY) + (pArgs->mvY >> 2);
  // A fraction in a direction costs two extra samples before the block and three after it; a
  // whole-sample direction costs none.
  const int32_t areaW = dx ? bw + 5 : bw, areaH = dy ? bh + 5 : bh;
  const int64_t areaX = dx ? ix - 2 : ix, areaY = dy ? iy - 2 : iy;
  const LumaKernel kernel = LumaKernelTable_AVS.entry[dx + 4 * dy + (bw & 16)];
  const int32_t flags = borderFlagsOf(areaX, areaY, areaW, areaH, pArgs->frameWidth, pArgs->frameHeight);
  if (flags == 0) {
    k.pSrc = offsetRows(pArgs->pSrc, iy, pArgs->srcStep, ix);
    k.srcStep = pArgs->srcStep;
    kernel(&k);
    return StatusOk;
  }
  // The largest area is 21 x 21, and its width rounds up to a pitch of 32; narrower areas, up to
  // 16, use a pitch of 16.
  alignas(32) uint8_t scratch[21 * 32];
  const int32_t pitch = (areaW + 15) & ~15;
  ReferenceAreaArgs area{};
  area.pSrc = pArgs->pSrc;
  area.srcStep = pArgs->srcStep;
  area.pDst = scratch;
  area.dstStep = pitch;
  area.width = bw;
  area.height = bh;
  area.kernelIndex = dx + 4 * dy + (bw & 16);
  // A start beyond the frame reads the same clamped samples as one just
  // outside it; keeping it there keeps the record's words in range.
  area.areaX = int32_t(clamp3<int64_t>(areaX, -areaW, pArgs->frameWidth));
  // For a 21-row area a start of -500 becomes -21, so it covers rows -21..-1 and still lies wholly
  // above the frame.
  area.areaY = int32_t(clamp3<int64_t>(areaY, -areaH, pArgs->frameHeight));
  area.areaWidth = areaW;
  area.areaHeight = areaH;
  area.frameWidth = pArgs->frameWidth;
  area.frameHeight = pArgs->frameHeight;
  ownzoriReplicateBorder_8u_C1R(flags, &area);
  // Steps over the margin of two rows or columns, so the kernel finds the block at pSrc and its
  // earlier taps still inside scratch.
  k.pSrc = scratch + (dy ? 2 * pitch : 0) + (dx ? 2 : 0);
  k.srcStep = pitch;
  kernel(&k);
  return StatusOk;
}
