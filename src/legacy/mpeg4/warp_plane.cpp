/*
 * Produces one predicted plane by finding, for each destination sample, a position in the sprite
 * and sampling there with the edges repeated. The entry point at the end picks the chroma or luma
 * sprite rectangle and branches on the record's point count to a copy, a translation, an affine
 * walk or a perspective walk. It works out the start position and steps, and the helpers only
 * advance and sample. Positions reach the sampler in sixteenths relative to the sprite's top-left,
 * so each path subtracts the sprite origin first. The record must have been set up for the same
 * point count, since each path reads only its own model's fields.
 */
#include <immintrin.h>

#include "core/arith.h"
#include "core/memory.h"
#include "legacy/mpeg4/warp_kernels.h"
#include "zorvc/mc.h"

namespace zorvc::mpeg4 {
namespace {

// Nearest integer, halves away from zero, with the processor's truncating
// conversion (NaN or out of range gives INT32_MIN).
inline int32_t roundQuotient(double q) {
  // The bias is slightly over a half because the quotient comes from a rounded reciprocal: a
  // result a hair below 2.5 still becomes 3.
  const double biased = q >= 0 ? q + 0.5000000001 : q - 0.5000000001;
  return _mm_cvttsd_si32(_mm_set_sd(biased));
}

// Origin and size of the sprite rectangle for the plane at hand. The origin is subtracted from
// positions, and the size sets the clamping limits.
struct Geometry {
  int32_t sx, sy, w, h;
};

void clampedCopy(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, const WarpRect& rect,
                 const Geometry& g, bool blockCopies, int block) {
  // 64-bit, so that neither the difference nor the sums with the rectangle size can overflow.
  const int64_t x0 = int64_t(rect.x) - g.sx, y0 = int64_t(rect.y) - g.sy;
  if (blockCopies && x0 >= 0 && y0 >= 0 && x0 + rect.width <= g.w && y0 + rect.height <= g.h) {
    const uint8_t* s = pSrc + ptrdiff_t(y0) * srcStep + x0;
    if (rect.width == block && rect.height == block) {
      if (block == 16)
        zoriCopy16x16_8u_C1R(s, srcStep, pDst, dstStep);
      else
        zoriCopy8x8_8u_C1R(s, srcStep, pDst, dstStep);
    } else {
      ownzoriCopy_8u_C1R(s, srcStep, pDst, dstStep, rect.width, rect.height);
    }
    return;
  }
  for (int32_t j = 0; j < rect.height; ++j) {
    // Rows and columns outside the sprite repeat its border: with g.w = 352, column -2 reads
    // column 0 and column 355 reads column 351.
    const uint8_t* s = pSrc + ptrdiff_t(clamp3<int64_t>(y0 + j, 0, g.h - 1)) * srcStep;
    uint8_t* d = pDst + ptrdiff_t(j) * dstStep;
    for (int32_t i = 0; i < rect.width; ++i) d[i] = s[clamp3<int64_t>(x0 + i, 0, g.w - 1)];
  }
}

// Translation: (u0, v0) is the position of the rectangle's top-left.
void translate(const WarpSpec_MPEG4& s, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
               const WarpRect& rect, const Geometry& g, int32_t u0, int32_t v0, bool blockCopies, int block) {
  // The arithmetic shift and the mask split negative positions consistently: -3 becomes sample -1
  // with fraction 13.
  const int32_t ix = u0 >> 4, iy = v0 >> 4, fx = u0 & 15, fy = v0 & 15;
  // The block copies handle only whole and half samples, so fractions must be 0 or 8. The limit of
  // g.w - 1 leaves room for the extra column, and likewise row, that interpolation reads.
  if (blockCopies && rect.width == block && rect.height == block && (fx & 7) == 0 && (fy & 7) == 0 && ix >= 0 &&
      iy >= 0 && int64_t(ix) + block <= int64_t(g.w) - 1 && int64_t(iy) + block <= int64_t(g.h) - 1) {
    const uint8_t* p = pSrc + ptrdiff_t(iy) * srcStep + ix;
    // Bit 0 marks a horizontal half sample and bit 1 a vertical one, so fx = 8 and fy = 8 give 3.
    const int32_t acc = (fx >> 3) + (fy >> 2);
    if (block == 16)
      zoriCopy16x16HP_8u_C1R(p, srcStep, pDst, dstStep, acc, s.roundingFlag);
    else
      zoriCopy8x8HP_8u_C1R(p, srcStep, pDst, dstStep, acc, s.roundingFlag);
    return;
  }
  for (int32_t j = 0; j < rect.height; ++j) {
    uint8_t* d = pDst + ptrdiff_t(j) * dstStep;
    for (int32_t i = 0; i < rect.width; ++i)
      d[i] = uint8_t(spriteSample(pSrc, srcStep, g.w, g.h, addw32(u0, mulw32(16, i)), addw32(v0, mulw32(16, j)),
                                  s.roundingAddend));
  }
}

// Positions stepped per sample and per row in 32-bit wrapping arithmetic,
// reduced by `down` and cleared to the accuracy grid.
void affine(const WarpSpec_MPEG4& s, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
            const WarpRect& rect, const Geometry& g, int32_t U0, int32_t V0, int32_t stepX, int32_t stepY,
            int32_t stepXV, int32_t stepYV, int down) {
  // At accuracy 0 this clears the low three bits and leaves half-sample positions; at accuracy 3
  // it keeps all sixteenths.
  const int32_t grid = ~(shlw32(1, unsigned(3 - s.accuracy)) - 1);
  int32_t Ur = U0, Vr = V0;
  for (int32_t j = 0; j < rect.height; ++j) {
    uint8_t* d = pDst + ptrdiff_t(j) * dstStep;
    int32_t U = Ur, V = Vr;
    for (int32_t i = 0; i < rect.width; ++i) {
      // The start value already includes half a grid unit, so shifting down and masking rounds to
      // the nearest grid position.
      d[i] = uint8_t(spriteSample(pSrc, srcStep, g.w, g.h, sar32(U, unsigned(down)) & grid, sar32(V, unsigned(down)) & grid,
                                  s.roundingAddend));
      // Wrapping additions are exact modulo 2^32, so stepping gives the same position as
      // multiplying out, without drift.
      U = addw32(U, stepX);
      V = addw32(V, stepXV);
    }
    Ur = addw32(Ur, stepY);
    Vr = addw32(Vr, stepYV);
  }
}

// Two numerators and their common denominator. All three are linear in the sample position, so a
// walk needs only additions and one reciprocal per sample.
struct Perspective {
  double nu, nv, dn;                // at the rectangle's top-left
  double xu, xv, xd, yu, yv, yd;    // per sample, per row
};

void perspective(const WarpSpec_MPEG4& s, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                 const WarpRect& rect, const Geometry& g, const Perspective& p, int32_t originU, int32_t originV) {
  // Converts accuracy units to sixteenths: 8 at accuracy 0, 1 at accuracy 3.
  const int32_t up = shlw32(1, unsigned(3 - s.accuracy));
  double ru = p.nu, rv = p.nv, rd = p.dn;
  for (int32_t j = 0; j < rect.height; ++j) {
    uint8_t* d = pDst + ptrdiff_t(j) * dstStep;
    double nu = ru, nv = rv, dn = rd;
    for (int32_t i = 0; i < rect.width; ++i) {
      // A zero denominator gives an infinity or NaN, which roundQuotient turns into INT32_MIN; the
      // sampler then clamps the position that results.
      const double t = 1.0 / dn;
      const int32_t ku = roundQuotient(t * nu), kv = roundQuotient(t * nv);
      d[i] = uint8_t(spriteSample(pSrc, srcStep, g.w, g.h, subw32(mulw32(ku, up), originU),
                                  subw32(mulw32(kv, up), originV), s.roundingAddend));
      nu += p.xu;
      nv += p.xv;
      dn += p.xd;
    }
    // Each row restarts from its own running sums. Replacing the sums with products would round
    // differently and could shift positions that lie near a half.
    ru += p.yu;
    rv += p.yv;
    rd += p.yd;
  }
}

}  // namespace

void ownzoriWarpPlane_MPEG4_8u(const WarpSpec_MPEG4& s, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                               int32_t dstStep, const WarpRect& rect, bool chroma, bool blockCopies) {
  const WarpRect& sr = chroma ? s.chromaSpriteRect : s.spriteRect;
  const Geometry g{sr.x, sr.y, sr.width, sr.height};
  const int block = chroma ? 8 : 16;
  const int32_t X0 = s.vopOrigin[0], Y0 = s.vopOrigin[1];
  const int32_t x = rect.x, y = rect.y, a = s.accuracy;
  switch (s.pointCount) {
    case 0:
      clampedCopy(pSrc, srcStep, pDst, dstStep, rect, g, blockCopies, block);
      return;
    case 1:
      // The offsets hold absolute positions, so the rectangle's origin is subtracted here to avoid
      // counting it twice.
      if (chroma)
        translate(s, pSrc, srcStep, pDst, dstStep, rect, g, addw32(mulw32(16, subw32(subw32(x, g.sx), X0 / 2)), s.chromaOffset[0]),
                  addw32(mulw32(16, subw32(subw32(y, g.sy), Y0 / 2)), s.chromaOffset[1]), blockCopies, block);
      else
        translate(s, pSrc, srcStep, pDst, dstStep, rect, g, addw32(mulw32(16, subw32(subw32(x, g.sx), X0)), s.point0[0]),
                  addw32(mulw32(16, subw32(subw32(y, g.sy), Y0)), s.point0[1]), blockCopies, block);
      return;
    case 2:
    case 3: {
      // Undoes the m + 3 - a of the set-up to get back the exponent of the step denominator.
      const int m = s.shift - 3 + a;
      const int32_t dIx = s.stepXU, dJx = s.stepXV, dIy = s.stepYU, dJy = s.stepYV;
      if (chroma) {
        // Twice the luma position of a chroma sample's centre, relative to the rectangle: with X0
        // = 0, x = 3 lies at luma 6.5 and gives 13.
        const int32_t Xc = addw32(subw32(mulw32(4, x), mulw32(2, X0)), 1);
        const int32_t Yc = addw32(subw32(mulw32(4, y), mulw32(2, Y0)), 1);
        const int32_t base = mulw32(4, s.halfStep);
        auto start = [&](int32_t dX, int32_t dY, int32_t p0, int32_t c) {
          int32_t v = addw32(mulw32(Xc, dX), mulw32(Yc, dY));
          // Taking off 16 at doubled scale removes the half-sample centre offset. The final shift
          // by m + 2 then halves luma to chroma as well as undoing the doubling.
          v = addw32(v, shlw32(subw32(mulw32(2, p0), 16), unsigned(m)));
          v = addw32(v, base);
          return subw32(v, shlw32(mulw32(16, c), unsigned(m + 2)));
        };
        affine(s, pSrc, srcStep, pDst, dstStep, rect, g, start(dIx, dIy, s.point0[0], g.sx),
               start(dJx, dJy, s.point0[1], g.sy), mulw32(4, dIx), mulw32(4, dIy), mulw32(4, dJx), mulw32(4, dJy),
               m + 2);
      } else {
        auto start = [&](int32_t dX, int32_t dY, int32_t p0, int32_t c) {
          int32_t v = shlw32(subw32(p0, mulw32(16, c)), unsigned(m));
          v = addw32(v, mulw32(dX, subw32(x, X0)));
          v = addw32(v, mulw32(dY, subw32(y, Y0)));
          return addw32(v, s.halfStep);
        };
        affine(s, pSrc, srcStep, pDst, dstStep, rect, g, start(dIx, dIy, s.point0[0], g.sx),
               start(dJx, dJy, s.point0[1], g.sy), dIx, dIy, dJx, dJy, m);
      }
      return;
    }
    case 4: {
      const double* q = s.perspective;
      const double pa = q[0], pb = q[1], pc = q[2], pd = q[3], pe = q[4], pf = q[5], pg = q[6], ph = q[7],
                   pDWH = q[9];
      Perspective p;
      if (chroma) {
        const double Xc = 4.0 * x - 2.0 * X0 + 1, Yc = 4.0 * y - 2.0 * Y0 + 1;
        const double sc = double(shlw32(2, unsigned(a)));
        const double den = pg * Xc + ph * Yc + 2 * pDWH;
        // The term sc * den removes the same half-sample offset inside the numerator, and the
        // fourfold denominator halves the position for chroma.
        p = {2 * pa * Xc + 2 * pb * Yc + 4 * pc - sc * den,
             2 * pd * Xc + 2 * pe * Yc + 4 * pf - sc * den,
             4 * (pg * Xc + ph * Yc) + 8 * pDWH,
             8 * pa - 4 * sc * pg,
             8 * pd - 4 * sc * pg,
             16 * pg,
             8 * pb - 4 * sc * ph,
             8 * pe - 4 * sc * ph,
             16 * ph};
      } else {
        const double xr = double(x) - double(X0), yr = double(y) - double(Y0);
        p = {(pa * xr + pb * yr) + pc, (pd * xr + pe * yr) + pf, (pg * xr + ph * yr) + pDWH, pa, pd, pg, pb, pe, ph};
      }
      perspective(s, pSrc, srcStep, pDst, dstStep, rect, g, p, mulw32(16, g.sx), mulw32(16, g.sy));
      return;
    }
    default:
      return;
  }
}

}  // namespace zorvc::mpeg4
