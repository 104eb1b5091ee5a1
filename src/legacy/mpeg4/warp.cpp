// Sprite warping and global motion: record set-up, warps, global vectors
// and the brightness change.
#include <cstdint>

#include "core/arith.h"
#include "core/checks.h"
#include "legacy/mpeg4/quant.h"
#include "legacy/mpeg4/warp_kernels.h"
#include "zorvc/legacy_mpeg4mc.h"

using namespace zorvc;
using namespace zorvc::mpeg4;

namespace {

// Nearest integer, halves away from zero (d > 0). 128-bit, so that no
// displacement or rectangle can overflow the virtual-point numerators.
using Wide = __int128;
// Half the divisor is added or taken off before a division that truncates, so both signs round
// alike: 7 / 2 gives 4 and -7 / 2 gives -4.
int64_t roundDiv(Wide n, Wide d) { return int64_t((n >= 0 ? n + (d >> 1) : n - (d >> 1)) / d); }

// Wrapping 64-bit product: exact wherever the perspective terms fit.
int64_t mulw64(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }
int64_t subw64(int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); }

// Smallest power of two at least v (v >= 1) and its exponent.
void pow2AtLeast(int32_t v, int64_t& p, int32_t& e) {
  // A size that already is a power of two is kept; 176 gives p = 256 and e = 8, and 1 gives p = 1
  // and e = 0.
  e = 0;
  while ((int64_t(1) << e) < v) ++e;
  p = int64_t(1) << e;
}

// Halves a luma translation in sixteenths on the accuracy grid. A static sprite rounds the half
// up, the others keep the odd bit instead: with a = 0, i0 = 24 makes p = 3, which returns 16 for a
// static sprite and 8 otherwise.
int32_t chromaTranslation(int32_t i0, int32_t a, bool staticSprite) {
  const int32_t p = i0 >> (3 - a);
  const int32_t q = staticSprite ? (p + 1) >> 1 : (p >> 1) | (p & 1);
  return shlw32(q, unsigned(3 - a));
}

// Each step divided by 2^m is the move in sixteenths per sample. Shifting by m + 3 - a therefore
// yields accuracy units, and halfStep is half of one such unit at the same scale.
void setAffine(WarpSpec_MPEG4& s, int32_t dIx, int32_t dJx, int32_t dIy, int32_t dJy, int32_t m, int32_t a) {
  s.shift = m + 3 - a;
  s.halfStep = s.shift > 0 ? shlw32(1, unsigned(s.shift - 1)) : 0;  // no rounding without a shift
  s.denominator = shlw32(1, unsigned(m));
  // The column offsets 0..15 add up to 1920 over a 16x16 block; in accuracy units that is 1920 <<
  // (a + 1), the same as 120 << (a + 5).
  s.offsetSum = 120 << (a + 5);
  s.stepXU = dIx, s.stepXV = dJx, s.stepYU = dIy, s.stepYV = dJy;
  for (int k = 0; k < 4; ++k) {
    s.rowStepU[k] = dIy, s.rowStepV[k] = dJy;
    s.groupStepU[k] = mulw32(4, dIx), s.groupStepV[k] = mulw32(4, dJx);
    s.laneOffsetU[k] = mulw32(k, dIx), s.laneOffsetV[k] = mulw32(k, dJx);
  }
}

// Fits the projective map that takes the rectangle's corners to the four warped corners, held in
// units of 1 / 2^(a + 1) sample. The offsets du and dv are in half samples and build on each
// other, so the last corner sums all four.
void setPerspective(WarpSpec_MPEG4& s, const int32_t* du, const int32_t* dv, int32_t a, const WarpRect& vop) {
  const int64_t X0 = vop.x, Y0 = vop.y, W = vop.width, H = vop.height, k = int64_t(1) << a;
  const int64_t A0x = (2 * X0 + du[0]) * k, A0y = (2 * Y0 + dv[0]) * k;
  const int64_t A1x = (2 * (X0 + W) + du[0] + du[1]) * k, A1y = (2 * Y0 + dv[0] + dv[1]) * k;
  const int64_t A2x = (2 * X0 + du[0] + du[2]) * k, A2y = (2 * (Y0 + H) + dv[0] + dv[2]) * k;
  const int64_t A3x = (2 * (X0 + W) + du[0] + du[1] + du[2] + du[3]) * k;
  const int64_t A3y = (2 * (Y0 + H) + dv[0] + dv[1] + dv[2] + dv[3]) * k;
  // Both sums are zero when the warped corners form a parallelogram; pg and ph then vanish and the
  // denominator is constant.
  const int64_t Sx = A0x - A1x - A2x + A3x, Sy = A0y - A1y - A2y + A3y;
  // 64-bit, equal to the 32-bit set-up wherever that does not overflow.
  const int64_t pg = mulw64(subw64(mulw64(Sx, A2y - A3y), mulw64(A2x - A3x, Sy)), H);
  const int64_t ph = mulw64(subw64(mulw64(A1x - A3x, Sy), mulw64(Sx, A1y - A3y)), W);
  const int64_t pD = subw64(mulw64(A1x - A3x, A2y - A3y), mulw64(A2x - A3x, A1y - A3y));
  const double g = double(pg), h = double(ph), D = double(pD), dW = double(W), dH = double(H);
  double* p = s.perspective;
  // The brackets fix the order of the double operations. Regrouping them can change the last bits,
  // and with them a rounded sample position.
  p[0] = g * double(A1x) + (D * double(A1x - A0x)) * dH;
  p[1] = h * double(A2x) + (D * double(A2x - A0x)) * dW;
  p[2] = ((D * double(A0x)) * dW) * dH;
  p[3] = g * double(A1y) + (D * double(A1y - A0y)) * dH;
  p[4] = h * double(A2y) + (D * double(A2y - A0y)) * dW;
  p[5] = ((D * double(A0y)) * dW) * dH;
  p[6] = g;
  p[7] = h;
  p[8] = D;
  // The denominator at the rectangle's top-left. There p[2] / p[9] reduces to A0x, the first
  // warped corner.
  p[9] = (D * dW) * dH;
}

// Reads go through the same helper as the set-up, so both find the record at the same place in the
// caller's buffer.
const WarpSpec_MPEG4* warpRecord(const void* pSpec) { return alignedRecord<WarpSpec_MPEG4>(pSpec); }

}  // namespace

ZORVC_API ZorStatus zoriWarpGetSize_MPEG4(int32_t* pSize) {
  ZORVC_TRY(checkNotNull(pSize));
  *pSize = kWarpSpecBufferSize;
  return StatusOk;
}

// Fills the record for the model that pointCount picks: 0 copy, 1 translation, 2 or 3 affine, 4
// perspective. Each stage returns once its model is complete, so fields of the later stages keep
// whatever the buffer held and must not be read for that count.
ZORVC_API ZorStatus zoriWarpInit_MPEG4(void* pSpecBuffer, const int32_t* du, const int32_t* dv, int32_t pointCount,
                                       int32_t spriteType, int32_t accuracy, int32_t rounding, int32_t quarterPel,
                                       int32_t fcode, const WarpRect* pSpriteRect, const WarpRect* pVopRect) {
  ZORVC_TRY(checkNotNull(pSpecBuffer));
  // The unsigned cast turns negative counts into huge ones, so one comparison rejects both -1 and
  // 5.
  if (uint32_t(pointCount) > 4) return StatusOutOfRange;
  if (pointCount == 4 && spriteType != 1) return StatusOutOfRange;
  if (uint32_t(accuracy) > 3) return StatusOutOfRange;
  if (fcode < 1 || fcode > 7) return StatusOutOfRange;
  ZORVC_TRY(checkNotNull(pSpriteRect, pVopRect));
  const WarpRect sprite = *pSpriteRect, vop = *pVopRect;
  // Sizes of at least 1 are needed below, where width and height are divisors and the power-of-two
  // search starts from 1.
  if (sprite.width < 1 || sprite.height < 1 || vop.width < 1 || vop.height < 1) return StatusBadSize;
  // Tested before anything is written, so that no tagged but half-built
  // record is left behind.
  if (pointCount > 0) ZORVC_TRY(checkNotNull(du, dv));

  WarpSpec_MPEG4& s = *alignedRecord<WarpSpec_MPEG4>(pSpecBuffer);
  const int32_t a = accuracy;
  s.kindTag = kTagWarp;
  s.pointCount = pointCount;
  s.accuracy = a;
  s.spriteType = spriteType;
  // The vector range doubles with each fcode: 1 gives -32..31 and 7 gives -2048..2047, which still
  // fits the 16-bit vector fields.
  s.mvMin = -(16 << fcode);
  s.mvMax = (16 << fcode) - 1;
  s.spriteRect = sprite;
  // The chroma size rounds up, so a width of 177 gives 89. The sum is 64-bit because adding 1 to
  // the largest int32_t would overflow.
  s.chromaSpriteRect = {sprite.x / 2, sprite.y / 2, int32_t((int64_t(sprite.width) + 1) >> 1),
                        int32_t((int64_t(sprite.height) + 1) >> 1)};
  s.vopOrigin[0] = vop.x;
  s.vopOrigin[1] = vop.y;
  if (pointCount == 0) return StatusOk;

  const bool staticSprite = spriteType == 1;
  s.roundingFlag = !staticSprite && rounding != 0 ? 1 : 0;
  s.quarterPel = quarterPel != 0 ? 1 : 0;
  // The sampler works in 1/256 units, so 128 rounds halves up. With the flag set at a = 0 the
  // addend is 120, and the mean of 10 and 11 becomes 10 instead of 11.
  s.roundingAddend = 128 - (s.roundingFlag << (3 - a));
  if (pointCount == 4) {
    setPerspective(s, du, dv, a, vop);
    return StatusOk;
  }

  const int64_t X0 = vop.x, Y0 = vop.y, W = vop.width, H = vop.height;
  // Point positions are absolute and in sixteenths, hence 16 per sample and 8 per half-sample unit
  // of du and dv.
  const int64_t I0 = 16 * X0 + 8 * int64_t(du[0]), J0 = 16 * Y0 + 8 * int64_t(dv[0]);
  s.point0[0] = int32_t(I0), s.point0[1] = int32_t(J0);
  s.chromaOffset[0] = chromaTranslation(int32_t(I0), a, staticSprite);
  s.chromaOffset[1] = chromaTranslation(int32_t(J0), a, staticSprite);
  if (pointCount == 1) return StatusOk;

  const int64_t I1 = 16 * (X0 + W) + 8 * (int64_t(du[0]) + du[1]), J1 = 16 * Y0 + 8 * (int64_t(dv[0]) + dv[1]);
  s.point1[0] = int32_t(I1), s.point1[1] = int32_t(J1);
  int64_t Wp;
  int32_t alpha;
  pow2AtLeast(vop.width, Wp, alpha);
  s.widthPow2 = int32_t(Wp), s.widthLog2 = alpha;
  // Moves the right-hand point from W out to the power of two Wp, so that the warp can shift
  // instead of divide. The displacement is extended linearly: with W = 176, Wp = 256, none at the
  // left and 88 at the right, it becomes 256 * 88 / 176 = 128.
  const int64_t I1v = 16 * (X0 + Wp) + roundDiv(Wide(W - Wp) * (I0 - 16 * X0) + Wide(Wp) * (I1 - 16 * (X0 + W)), W);
  const int64_t J1v = 16 * Y0 + roundDiv(Wide(W - Wp) * (J0 - 16 * Y0) + Wide(Wp) * (J1 - 16 * Y0), W);
  s.virtualPoint1[0] = int32_t(I1v), s.virtualPoint1[1] = int32_t(J1v);
  if (pointCount == 2) {
    const int32_t dx = int32_t(I1v - I0), dy = int32_t(J1v - J0);
    // Two points allow only rotation, zoom and translation, so the vertical step is the horizontal
    // one turned by 90 degrees.
    setAffine(s, dx, dy, negw32(dy), dx, alpha, a);
    return StatusOk;
  }

  const int64_t I2 = 16 * X0 + 8 * (int64_t(du[0]) + du[2]), J2 = 16 * (Y0 + H) + 8 * (int64_t(dv[0]) + dv[2]);
  s.point2[0] = int32_t(I2), s.point2[1] = int32_t(J2);
  int64_t Hp;
  int32_t beta;
  pow2AtLeast(vop.height, Hp, beta);
  s.heightPow2 = int32_t(Hp), s.heightLog2 = beta;
  const int64_t I2v = 16 * X0 + roundDiv(Wide(H - Hp) * (I0 - 16 * X0) + Wide(Hp) * (I2 - 16 * X0), H);
  const int64_t J2v = 16 * (Y0 + Hp) + roundDiv(Wide(H - Hp) * (J0 - 16 * Y0) + Wide(Hp) * (J2 - 16 * (Y0 + H)), H);
  s.virtualPoint2[0] = int32_t(I2v), s.virtualPoint2[1] = int32_t(J2v);
  // Both axes must share one denominator, so the steps of the shorter one are scaled up. For
  // 352x240, alpha = 9 and beta = 8, and the vertical steps are doubled.
  const int32_t m = alpha > beta ? alpha : beta;
  const unsigned sx = unsigned(m - alpha), sy = unsigned(m - beta);
  setAffine(s, shlw32(int32_t(I1v - I0), sx), shlw32(int32_t(J1v - J0), sx), shlw32(int32_t(I2v - I0), sy),
            shlw32(int32_t(J2v - J0), sy), m, a);
  return StatusOk;
}

// pSrc is the sprite plane's top-left and pDst the rectangle's own top-left, while pDstRect gives
// its position in the coordinates of the set-up rectangles.
ZORVC_API ZorStatus zoriWarpLuma_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                              const WarpRect* pDstRect, const void* pSpec) {
  ZORVC_TRY(checkNotNull(pSpec, pSrc, pDst));
  const WarpSpec_MPEG4& s = *warpRecord(pSpec);
  if (s.kindTag != kTagWarp) return StatusRecordMismatch;
  ZORVC_TRY(checkNotNull(pDstRect));
  ownzoriWarpPlane_MPEG4_8u(s, pSrc, srcStep, pDst, dstStep, *pDstRect, false, true);
  return StatusOk;
}

// All four plane pointers are checked before either plane is written. The rectangle is in chroma
// samples and serves both planes.
ZORVC_API ZorStatus zoriWarpChroma_MPEG4_8u_P2R(const uint8_t* pSrcCb, int32_t srcStepCb, const uint8_t* pSrcCr,
                                                int32_t srcStepCr, uint8_t* pDstCb, int32_t dstStepCb,
                                                uint8_t* pDstCr, int32_t dstStepCr, const WarpRect* pDstRect,
                                                const void* pSpec) {
  ZORVC_TRY(checkNotNull(pSpec, pSrcCb, pDstCb, pSrcCr, pDstCr));
  const WarpSpec_MPEG4& s = *warpRecord(pSpec);
  if (s.kindTag != kTagWarp) return StatusRecordMismatch;
  ZORVC_TRY(checkNotNull(pDstRect));
  ownzoriWarpPlane_MPEG4_8u(s, pSrcCb, srcStepCb, pDstCb, dstStepCb, *pDstRect, true, true);
  ownzoriWarpPlane_MPEG4_8u(s, pSrcCr, srcStepCr, pDstCr, dstStepCr, *pDstRect, true, true);
  return StatusOk;
}

ZORVC_API ZorStatus zoriCalcGlobalMV_MPEG4(int32_t x, int32_t y, MotionVector16s* pMV, const void* pSpec) {
  ZORVC_TRY(checkNotNull(pSpec, pMV));
  const WarpSpec_MPEG4& s = *warpRecord(pSpec);
  if (s.kindTag != kTagWarp) return StatusRecordMismatch;
  int32_t vx = 0, vy = 0;
  switch (s.pointCount) {
    case 0:
      *pMV = {0, 0};
      return StatusOk;
    case 1:
      // Sixteenths become half samples, or quarter samples with quarterPel: 24 gives 3 or 6.
      vx = wrap16(s.point0[0] >> (3 - s.quarterPel));
      vy = wrap16(s.point0[1] >> (3 - s.quarterPel));
      break;
    case 2:
    case 3: {
      const int32_t a = s.accuracy;
      // Sum of the warped positions over the block, less the samples' own.
      auto sum = [&](int32_t dX, int32_t dY, int32_t p0, int32_t c) {
        // Terms that are the same for all 256 samples are summed up front; the loops add only the
        // part that varies with the sample.
        int32_t t = subw32(mulw32(256, subw32(p0 >> (3 - a), shlw32(c, unsigned(a + 1)))), s.offsetSum);
        for (int32_t j = 0; j < 16; ++j)
          for (int32_t i = 0; i < 16; ++i) {
            const int32_t w = addw32(addw32(mulw32(dX, addw32(x, i)), mulw32(dY, addw32(y, j))), s.halfStep);
            t = addw32(t, sar32(w, unsigned(s.shift)));
          }
        return t;
      };
      // Takes off 8 bits for the 256 samples, and the accuracy bits beyond half or quarter
      // samples.
      const int k = a + 8 - s.quarterPel;
      // Rounds halves away from zero: with k = 8, 128 gives 1, -128 gives -1 and -127 gives 0.
      auto average = [k](int32_t v) { return addw32(v < 0 ? subw32(v, 1) : v, 1 << (k - 1)) >> k; };
      vx = average(sum(s.stepXU, s.stepYU, s.point0[0], x));
      vy = average(sum(s.stepXV, s.stepYV, s.point0[1], y));
      break;
    }
    default:
      break;  // four points hold no affine terms: (0, 0)
  }
  pMV->x = int16_t(clamp3(vx, s.mvMin, s.mvMax));
  pMV->y = int16_t(clamp3(vy, s.mvMin, s.mvMax));
  return StatusOk;
}

ZORVC_API ZorStatus zoriChangeSpriteBrightness_MPEG4_8u_C1IR(uint8_t* pSrcDst, int32_t step, int32_t width,
                                                             int32_t height, int32_t brightnessChange) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  if (brightnessChange < -112 || brightnessChange > 1648) return StatusOutOfRange;
  // The factor would be 1024, which returns each sample unchanged.
  if (brightnessChange == 0) return StatusOk;
  const int32_t c = brightnessChange;
  // The change is a percentage turned into a factor with 10 fraction bits: 50 gives 1536 and -50
  // gives 512. Below -100 the factor is negative, so the result relies on the clip to bytes.
  const int32_t f = 1024 + (c >= 0 ? (1024 * c + 50) / 100 : (1024 * c - 50) / 100);
  for (int32_t j = 0; j < height; ++j) {
    uint8_t* row = pSrcDst + ptrdiff_t(j) * step;
    // With a factor of 1536, a sample of 100 becomes (153600 + 520) >> 10 = 150.
    for (int32_t i = 0; i < width; ++i) row[i] = clipU8((row[i] * f + 520) >> 10);
  }
  return StatusOk;
}
