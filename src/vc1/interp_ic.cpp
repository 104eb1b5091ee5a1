// Interpolation from an intensity-compensated, edge-padded reference: a
// small local copy of the area the filter reads, then the plain dispatch.
#include <algorithm>
#include <cstddef>

#include "core/checks.h"
#include "vc1/interp.h"
#include "zorvc/vc1.h"

namespace zorvc::vc1 {

namespace {

// A 16-sample block needs one sample before it and two after it in each direction, so 1 + 16 + 2 =
// 19.
constexpr int kArea = 19;  // block rows and columns -1..16+2

enum class Finish { Bicubic, BilinearC1, BilinearC2 };

struct SourceRow {
  const uint8_t* row;
  const uint8_t* lut;
};

// The reference row (and its field's table) that block row i repeats.
SourceRow sourceRow(const ICInterpolationArgs_VC1& a, int64_t yy, int64_t rows) {
  const ptrdiff_t step = a.refStep;
  const bool bottom = a.bottomField != 0;
  if (!a.fieldReference) {
    int64_t r = yy;
    if (a.interlacedPadding) {
      // Each field repeats its own edge row.
      if (yy < 0) r = yy & 1;
      // Stepping back keeps the parity of yy: with 16 rows, row 16 reads row 14 and row 17 reads
      // row 15.
      if (yy > rows - 1) r = rows - 2 + ((yy - rows) & 1);
    } else {
      r = std::clamp<int64_t>(yy, 0, rows - 1);
    }
    // The table follows the parity of the row finally read, not that of the requested yy.
    return {a.pRef + r * step, (r & 1) ? a.pLutBottom : a.pLutTop};
  }
  const uint8_t* fieldLut = bottom ? a.pLutBottom : a.pLutTop;
  const uint8_t* frameTop = a.pRef - (bottom ? step : 0);
  // Here padding comes from the whole frame, so either field repeats frame row 0 above and the
  // last frame row below, each with that row's own table.
  if (a.interlacedPadding && yy < 0) return {frameTop, a.pLutTop};
  if (a.interlacedPadding && yy > rows - 1) return {frameTop + ptrdiff_t(a.refHeight - 1) * step, a.pLutBottom};
  return {a.pRef + std::clamp<int64_t>(yy, 0, rows - 1) * 2 * step, fieldLut};
}

template <Finish F>
ZorStatus icBlock(const ICInterpolationArgs_VC1* pArgs) {
  ZORVC_TRY(checkNotNull(pArgs));
  ZORVC_TRY(checkNotNull(pArgs->pRef, pArgs->pDst));
  const ICInterpolationArgs_VC1& a = *pArgs;
  constexpr int nb = F == Finish::BilinearC2 ? 2 : 1;
  constexpr int maxBlock = 16 / nb;
  const int64_t rows = a.fieldReference ? (a.refHeight >> 1) : a.refHeight;
  // The local area holds at most the largest block; the reference needs a
  // sample to repeat (two rows for field-wise padding of a frame).
  if (a.width < 1 || a.width > maxBlock || a.height < 1 || a.height > maxBlock) return StatusBadSize;
  if (a.refWidth < 1 || rows < 1 || (a.interlacedPadding && !a.fieldReference && rows < 2)) return StatusBadSize;
  const ptrdiff_t rowStep = a.fieldReference ? 2 * ptrdiff_t(a.refStep) : a.refStep;

  QPInterpolationArgs_VC1 q{nullptr, 0, a.pDst, a.dstStep, a.dx, a.dy, a.width, a.height, a.roundControl};
  if constexpr (F == Finish::BilinearC2) q.dx &= 3, q.dy &= 3, q.roundControl &= 1;
  const int64_t x = a.x, y = a.y;
  // The filter may read the reference directly only if no table applies and rows y - 1 to y +
  // height + 1 exist. Since x counts bytes, its limits scale by nb: with refWidth 64, width 8 and
  // nb 2, x may reach 108, and the last pair read starts at 108 + 18 = 126.
  const bool inside = !a.pLutTop && !a.pLutBottom && y >= 1 && y <= rows - a.height - 2 &&
                      x >= nb && x <= nb * (int64_t(a.refWidth) - a.width - 2);
  alignas(16) uint8_t area[kArea * kArea * nb] = {};
  if (inside) {
    q.pSrc = a.pRef + y * rowStep + x;
    q.srcStep = int32_t(rowStep);
  } else {
    const int64_t lastByte = int64_t(a.refWidth) * nb - nb;
    for (int i = -1; i <= a.height + 1; ++i) {
      const SourceRow s = sourceRow(a, y + i, rows);
      uint8_t* out = area + (i + 1) * kArea * nb;
      for (int j = -1; j <= a.width + 1; ++j)
        for (int k = 0; k < nb; ++k) {
          // Clamping between k and lastByte + k keeps each channel on its own bytes. For 64 pairs,
          // lastByte is 126, so channel 1 stays within 1 to 127.
          const int64_t b = std::clamp<int64_t>(x + int64_t(nb) * j + k, k, lastByte + k);
          const uint8_t v = s.row[b];
          out[(j + 1) * nb + k] = s.lut ? s.lut[v] : v;
        }
    }
    // The first block sample lies one row and one sample into the area, which leaves the filter
    // its row and column at -1.
    q.pSrc = area + kArea * nb + nb;
    q.srcStep = kArea * nb;
  }
  if constexpr (F == Finish::Bicubic) return bicubicBlock(q);
  if constexpr (F == Finish::BilinearC1) return bilinearBlockC1(q);
  return bilinearBlockC2(q);
}

}  // namespace
}  // namespace zorvc::vc1

using zorvc::vc1::Finish;
using zorvc::vc1::icBlock;

ZorStatus zoriInterpolateICBicubicBlock_VC1_8u_C1R(const ICInterpolationArgs_VC1* pArgs) {
  return icBlock<Finish::Bicubic>(pArgs);
}
ZorStatus zoriInterpolateICBilinearBlock_VC1_8u_C1R(const ICInterpolationArgs_VC1* pArgs) {
  return icBlock<Finish::BilinearC1>(pArgs);
}
ZorStatus zoriInterpolateICBilinearBlock_VC1_8u_C2R(const ICInterpolationArgs_VC1* pArgs) {
  return icBlock<Finish::BilinearC2>(pArgs);
}
