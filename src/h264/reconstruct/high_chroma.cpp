// High-bit-depth chroma macroblocks (4:2:0 and 4:2:2, 16-bit samples) and
// the 8-bit 4:2:2 forms, through the U and V plane records.
#include <type_traits>

#include "h264/reconstruct/high_forms.h"
#include "h264/reconstruct/high_frame.h"
#include "h264/reconstruct/high_kernels.h"
#include "h264/reconstruct/intra_predict.h"
#include "h264/reconstruct/recon_walkers.h"

using namespace zorvc;

namespace {

// 16-bit samples, 32-bit coefficients and arithmetic, over kernel set K.
template <class K>
struct Wide {
  using S = uint16_t;
  using C = int32_t;
  // Upper sample bound, taken from the first record's bit depth and used for both planes.
  int32_t maxVal;

  static int32_t dc422(int32_t f, int32_t ls, const ScaleShifts& s) { return highScale(f, ls, s); }
  // Wide keeps the full 32-bit transform sum; this exists so chromaDc can be written once for both
  // sample widths.
  static int32_t reduce(int32_t f) { return f; }
  void addDc(S* p, int32_t step, int32_t r) const { highAddConst(p, step, 4, 4, r, maxVal); }
  S add(S pred, int32_t r) const { return highAdd(pred, r, maxVal); }
  // The block is added as it stands, so the caller must already have put the DC value in c[0].
  void lossless(S* p, int32_t step, const C* c) const { highAddBlock(p, step, 4, c, maxVal); }
  // The DC goes by address because the kernel takes an optional one: it replaces position 0 after
  // scaling, and the residual then overwrites the 16 levels in c.
  void transformAdd(S* p, int32_t step, C* c, const int16_t* ls, int32_t dc, const ScaleShifts& s) const {
    K::add4x4(p, step, c, ls, &dc, s, maxVal);
  }
};

// 8-bit samples and 16-bit coefficients: sums wrap at 16 bits, residuals
// are limited to +-256 before the clamp to 0..255.
template <class K>
struct Narrow {
  using S = uint8_t;
  using C = int16_t;

  static int32_t dc422(int32_t f, int32_t ls, const ScaleShifts& s) { return wrap16(highScale(f, ls, s)); }
  // The transform sum wraps to 16 bits before it is multiplied, which changes the result for large
  // sums: 40000 goes into the scaling as -25536.
  static int32_t reduce(int32_t f) { return wrap16(f); }
  static S add(S pred, int32_t r) { return narrowAdd(pred, r); }
  void addDc(S* p, int32_t step, int32_t r) const {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) p[ptrdiff_t(y) * step + x] = add(p[ptrdiff_t(y) * step + x], r);
  }
  void lossless(S* p, int32_t step, const C* c) const {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) p[ptrdiff_t(y) * step + x] = add(p[ptrdiff_t(y) * step + x], c[4 * y + x]);
  }
  // Narrowing dc loses nothing here, since chromaDc fills it from 16-bit coefficients or with
  // zeros.
  void transformAdd(S* p, int32_t step, C* c, const int16_t* ls, int32_t dc, const ScaleShifts& s) const {
    K::add4x4Narrow(p, step, c, ls, int16_t(dc), s);
  }
};

template <class F>
using Plane = HighPlane<typename F::S, typename F::C>;

// 4:2:0 DC scaling: no rounding term.
int32_t dc420(int32_t f, int32_t ls0, uint32_t qp) { return shlw32(mulw32(f, ls0), (qp / 6) & 31) >> 5; }

// DC block of one plane (rows of 2 values, `rows` of them), read and the
// cursor advanced through *ppCoeff so that a cursor shared by both planes
// stays right; transformed and scaled in place unless lossless.
template <class F>
void chromaDc(const F&, Plane<F>& pl, int rows, int32_t dcLevelScale, int32_t* dc) {
  // Zeros come first because chromaAc reads an entry for each block even when no DC block was
  // coded.
  for (int i = 0; i < 2 * rows; ++i) dc[i] = 0;
  // With bit 0 clear no DC levels are present in the stream, so the cursor must stay where it is.
  if (!cbpBit(pl.cbp, 0)) return;
  typename F::C* c = *pl.ppCoeff;
  *pl.ppCoeff = c + 2 * rows;
  // Lossless levels are already residual values, so they skip both transform and scaling.
  if (!pl.lossless) {
    int32_t f[8];
    if (rows == 2) {
      // A 2x2 Hadamard transform. Levels 10, 2, 4, 0 give f = 16, 12, 8, 4.
      const int32_t c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3];
      f[0] = addw32(addw32(c0, c1), addw32(c2, c3));
      f[1] = addw32(subw32(c0, c1), subw32(c2, c3));
      f[2] = subw32(addw32(c0, c1), addw32(c2, c3));
      f[3] = subw32(subw32(c0, c1), subw32(c2, c3));
      // For example f = 16 with a level scale of 160 at qp 12 gives 2560, shifted left by 2 to
      // 10240, then right by 5 to 320.
      for (int i = 0; i < 4; ++i) c[i] = typename F::C(dc420(f[i], pl.levelScale[0], pl.qp));
    } else {
      // 4:2:2 DC is scaled at qp + 3, so its level scale comes in as dcLevelScale instead of being
      // read from pl.levelScale, which serves the AC levels at qp.
      const ScaleShifts s = highShifts8x8(pl.qp + 3);
      // k = 0 handles the sums of each row pair and k = 1 the differences. All of f is finished
      // before c is overwritten, because both passes read the original levels.
      for (int k = 0; k < 2; ++k) {
        int32_t v[4];
        for (int r = 0; r < 4; ++r) v[r] = k == 0 ? addw32(c[2 * r], c[2 * r + 1]) : subw32(c[2 * r], c[2 * r + 1]);
        // The four lines from here are a 4-point Hadamard transform down the column, with sign
        // patterns ++++, ++--, +--+ and +-+-. For v = 8, 4, 2, 1 they give 15, 9, 3, 5.
        f[k] = addw32(addw32(v[0], v[1]), addw32(v[2], v[3]));
        f[2 + k] = subw32(addw32(v[0], v[1]), addw32(v[2], v[3]));
        f[4 + k] = addw32(subw32(v[0], v[1]), subw32(v[3], v[2]));
        f[6 + k] = subw32(subw32(v[0], v[1]), subw32(v[3], v[2]));
      }
      for (int i = 0; i < 8; ++i) c[i] = typename F::C(F::dc422(F::reduce(f[i]), dcLevelScale, s));
    }
  }
  // Reading back from c gives chromaAc the values as truncated to the coefficient type, and serves
  // the lossless case with the raw levels.
  for (int i = 0; i < 2 * rows; ++i) dc[i] = c[i];
}

// AC blocks of one plane, raster order, two per row.
template <class F>
void chromaAc(const F& fl, Plane<F>& pl, int rows, const int32_t* dc) {
  const ScaleShifts s = highShifts4x4(pl.qp);
  for (int b = 0; b < 2 * rows; ++b) {
    // Block b sits at x = 4 * (b % 2), y = 4 * (b / 2): block 5 of a 4:2:2 plane starts at column
    // 4, row 8.
    typename F::S* blk = pl.p + blockOffset(4 * (b % 2), 4 * (b / 2), pl.step);
    // Bit 0 belongs to the DC block, so AC block b uses bit 1 + b: bits 1..4 in 4:2:0 and 1..8 in
    // 4:2:2.
    if (cbpBit(pl.cbp, 1 + b)) {
      // A coded block takes 16 positions from the stream, position 0 included, although its DC
      // value comes from dc[b].
      typename F::C* c = *pl.ppCoeff;
      *pl.ppCoeff = c + 16;
      if (pl.lossless) {
        c[0] = typename F::C(dc[b]);
        fl.lossless(blk, pl.step, c);
      } else {
        // dc[b] is already scaled, so it is passed apart from the levels and must not go through
        // the level scale again.
        fl.transformAdd(blk, pl.step, c, pl.levelScale, dc[b], s);
      }
    } else if (dc[b] != 0) {
      // Without a transform the DC value is the residual of the top-left sample alone. Otherwise
      // it spreads evenly over the block: dc 320 adds (320 + 32) >> 6 = 5 to all 16 samples.
      if (pl.lossless)
        blk[0] = fl.add(blk[0], dc[b]);
      else
        fl.addDc(blk, pl.step, highDcResidual(dc[b]));
    }
  }
}

// Residual of both planes: U DC, V DC, U AC, V AC.
template <class F>
void chromaResidual(const F& fl, const H264HighReconstructPlaneArgs* const* pp, int rows, int32_t dcLsU,
                    int32_t dcLsV) {
  // The unpacked records are copies, but ppCoeff still points at the caller's cursor, so advances
  // made below remain visible after the call.
  Plane<F> u = unpackPlane<typename F::S, typename F::C>(*pp[0]);
  Plane<F> v = unpackPlane<typename F::S, typename F::C>(*pp[1]);
  // Eight entries suit the four rows of 4:2:2; 4:2:0 uses the first four.
  int32_t dcU[8], dcV[8];
  // Both DC blocks must be consumed before any AC block. When the two records share one cursor,
  // another order would read the wrong levels.
  chromaDc(fl, u, rows, dcLsU, dcU);
  chromaDc(fl, v, rows, dcLsV, dcV);
  chromaAc(fl, u, rows, dcU);
  chromaAc(fl, v, rows, dcV);
}

// Step P: the array, both records, then each record's pointers.
template <class C>
ZorStatus checkChromaPointers(const H264HighReconstructPlaneArgs* const* pp) {
  // Short-circuit order matters: the array is tested before its entries are read.
  if (pp == nullptr || pp[0] == nullptr || pp[1] == nullptr) return StatusNullPointer;
  // C must be the form's coefficient type, because the check reads the cursor value through a
  // pointer to it.
  ZORVC_TRY(checkPlanePointers<C>(*pp[0]));
  return checkPlanePointers<C>(*pp[1]);
}

ZorStatus checkChromaSteps(const H264HighReconstructPlaneArgs* const* pp) {
  return pp[0]->step < 1 || pp[1]->step < 1 ? StatusBadStep : StatusOk;
}

// Both planes are held to the first record's bit depth; the second record's is not read. At 10
// bits the highest qp is 6 * 10 - 9 = 51.
ZorStatus checkWideQp(const H264HighReconstructPlaneArgs* const* pp) {
  ZORVC_TRY(checkHighQp(pp[0]->qp, pp[0]->bitDepth, -9));
  return checkHighQp(pp[1]->qp, pp[0]->bitDepth, -9);
}

// The limit 39 is what 6 * 8 - 9 gives for 8-bit samples, so the record's bitDepth plays no part.
ZorStatus checkNarrowQp(const H264HighReconstructPlaneArgs* const* pp) {
  ZORVC_TRY(checkQp(pp[0]->qp, 39));
  return checkQp(pp[1]->qp, 39);
}

using Form = HighChromaForm;

// Pointer tests come first because the later tests dereference the records. The first failing
// status is returned, before any sample or level is changed.
template <Form kForm>
ZorStatus checkChroma(const H264HighReconstructPlaneArgs* const* pp) {
  if constexpr (kForm == Form::Narrow422) {
    ZORVC_TRY(checkChromaPointers<int16_t>(pp));
    ZORVC_TRY(checkChromaSteps(pp));
    return checkNarrowQp(pp);
  } else {
    ZORVC_TRY(checkChromaPointers<int32_t>(pp));
    if (kForm == Form::Wide420) ZORVC_TRY(checkChromaSteps(pp));
    return checkWideQp(pp);
  }
}

// Residual of an export whose checks have passed.
template <Form kForm, class K>
ZorStatus chromaInter(const H264HighReconstructPlaneArgs* const* pp, int32_t dcLsU, int32_t dcLsV) {
  // With nothing coded in either plane, the prediction already in the sample buffers is the final
  // result and the cursors do not move.
  if (pp[0]->cbp == 0 && pp[1]->cbp == 0) return StatusOk;
  if constexpr (kForm == Form::Narrow422)
    chromaResidual(Narrow<K>{}, pp, 4, dcLsU, dcLsV);
  else
    chromaResidual(Wide<K>{highDepth(pp[0]->bitDepth).maxVal}, pp, kForm == Form::Wide420 ? 2 : 4, dcLsU, dcLsV);
  return StatusOk;
}


// Full chroma prediction of one 8-wide plane of `height` rows (8 or 16):
// mode 0 DC, 1 horizontal, 2 vertical, 3 plane; neighbours already tested.
template <class S>
void predictChroma(S* p, int32_t step, int height, uint32_t mode, bool top, bool left, const HighDepth& dep) {
  // Coordinates of -1 reach the row above and the column to the left, so p must point inside a
  // larger picture buffer whenever those neighbours are used.
  const auto at = [&](int x, int y) { return int32_t(p[ptrdiff_t(y) * step + x]); };
  const auto put = [&](int x, int y, int32_t v) { p[ptrdiff_t(y) * step + x] = S(v); };
  if (mode == 0) {
    for (int yO = 0; yO < height; yO += 4)
      for (int xO = 0; xO < 8; xO += 4) {
        // Sums are taken per 4x4 block, but from the edges of the whole plane: a block at yO = 8
        // still reads row -1, not the block above it.
        int32_t st = 0, sl = 0;
        for (int i = 0; i < 4; ++i) {
          if (top) st += at(xO + i, -1);
          if (left) sl += at(-1, yO + i);
        }
        // The block position is passed because the choice between top and left sums depends on it.
        // dep.half is the mid-grey value, 512 at 10 bits.
        const int32_t v = chromaDcValue(xO, yO, st, sl, top, left, dep.half);
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 4; ++x) put(xO + x, yO + y, v);
      }
  } else if (mode == 1) {
    for (int y = 0; y < height; ++y) {
      const int32_t v = at(-1, y);
      for (int x = 0; x < 8; ++x) put(x, y, v);
    }
  } else if (mode == 2) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 8; ++x) put(x, y, at(x, -1));
  } else {
    // For 16 rows this moves the vertical centre from row 3 to row 7 and lengthens the gradient
    // sum from 4 to 8 terms.
    const int yCF = height == 16 ? 4 : 0;
    int32_t h = 0, v = 0;
    // The last term, x = 3, reads at(-1, -1), which is why plane mode also needs the top-left
    // neighbour. The vertical sum ends on the same corner.
    for (int x = 0; x < 4; ++x) h += (x + 1) * (at(4 + x, -1) - at(2 - x, -1));
    for (int y = 0; y < 4 + yCF; ++y) v += (y + 1) * (at(-1, 4 + yCF + y) - at(-1, 2 + yCF - y));
    const int32_t a = 16 * (at(-1, height - 1) + at(7, -1));
    // The slopes are in 1/32 sample units. A top row rising by 2 per sample gives h = 120 and b =
    // 4112 >> 6 = 64, or 2 per column. The factor 5 does the same for 16 rows, where that slope
    // gives v = 816 and again 64.
    const int32_t b = (34 * h + 32) >> 6, c = ((yCF ? 5 : 34) * v + 32) >> 6;
    // The plane can overshoot the sample range away from its centre, so each value is clipped
    // before it is stored.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 8; ++x) put(x, y, clipPixel((a + b * (x - 3) + c * (y - 3 - yCF) + 16) >> 5, dep.maxVal));
  }
}

// Mode test of the full intra exports: -117 for a missing neighbour the mode
// needs, -11 for a mode above 3.
constexpr ZorStatus chromaModeStatus(uint32_t mode, uint32_t edge) {
  // Mode 0 adapts to whatever neighbours exist, so it passes with any edge flags.
  switch (mode) {
    case 0: return StatusOk;
    case 1: return edge & kEdgeLeftMissing ? StatusIntraNeighbourMissing : StatusOk;
    case 2: return edge & kEdgeTopMissing ? StatusIntraNeighbourMissing : StatusOk;
    case 3:
      return edge & (kEdgeLeftMissing | kEdgeTopMissing | kEdgeTopLeftMissing) ? StatusIntraNeighbourMissing
                                                                                : StatusOk;
    default: return StatusOutOfRange;
  }
}

// Must agree with the sample type of the Wide or Narrow set picked in chromaInter, since
// prediction and residual work on the same buffer.
template <Form kForm>
using SampleOf = std::conditional_t<kForm == Form::Narrow422, uint8_t, uint16_t>;

template <Form kForm>
HighDepth depthOf(const H264HighReconstructPlaneArgs* const* pp) {
  // The 8-bit form always uses range 0..255 and half 128, whatever bitDepth the record holds.
  return kForm == Form::Narrow422 ? highDepth(8) : highDepth(pp[0]->bitDepth);
}

}  // namespace

template <Form kForm, class K>
ZorStatus zorvc::chromaInterHigh(const H264HighReconstructPlaneArgs* const* pp, int32_t dcLsU, int32_t dcLsV) {
  // The inter form does no prediction: pSrcDst must already hold the motion-compensated samples,
  // and the residual is added in place.
  ZORVC_TRY(checkChroma<kForm>(pp));
  return chromaInter<kForm, K>(pp, dcLsU, dcLsV);
}

template <Form kForm, class K>
ZorStatus zorvc::chromaIntraHigh(const H264HighReconstructPlaneArgs* const* pp, uint32_t mode, uint32_t edge,
                                 int32_t dcLsU, int32_t dcLsV) {
  ZORVC_TRY(checkChroma<kForm>(pp));
  // Tested before predictChroma writes anything, so a refused mode leaves both planes unchanged
  // and no missing neighbour is read.
  ZORVC_TRY(chromaModeStatus(mode, edge));
  const HighDepth dep = depthOf<kForm>(pp);
  // Must match the rows given to chromaResidual: 8 samples for 2 block rows, 16 for 4.
  const int height = kForm == Form::Wide420 ? 8 : 16;
  const bool top = !(edge & kEdgeTopMissing), left = !(edge & kEdgeLeftMissing);
  // Both planes are fully predicted before any residual is added, because chromaInter adds to the
  // samples found in the buffer.
  for (int i = 0; i < 2; ++i)
    predictChroma(static_cast<SampleOf<kForm>*>(pp[i]->pSrcDst), pp[i]->step, height, mode, top, left, dep);
  return chromaInter<kForm, K>(pp, dcLsU, dcLsV);
}

template <Form kForm, class K>
ZorStatus zorvc::chromaIntraHalfHigh(const H264HighReconstructPlaneArgs* const* pp, uint32_t mode, uint32_t edge,
                                     uint32_t lowerLeft, int32_t dcLsU, int32_t dcLsV) {
  ZORVC_TRY(checkChroma<kForm>(pp));
  // The 4:2:2 forms accept only DC here. A refused mode reports a missing neighbour even when its
  // number is above 3, unlike chromaIntraHigh.
  const bool ok = kForm == Form::Wide420 ? splitLeftModeOk(mode, edge) : mode == 0;
  if (!ok) return StatusIntraNeighbourMissing;
  const HighDepth dep = depthOf<kForm>(pp);
  const int height = kForm == Form::Wide420 ? 8 : 16;
  // The flags mark missing neighbours while the parameters say what is present, hence the
  // negations. Bit 0 of lowerLeft covers the lower half of the left edge separately from edge.
  for (int i = 0; i < 2; ++i)
    predictChromaSplitLeft(static_cast<SampleOf<kForm>*>(pp[i]->pSrcDst), pp[i]->step, 1, height, mode,
                           !(edge & kEdgeTopMissing), !(edge & kEdgeLeftMissing), !(lowerLeft & 1), dep.half);
  return chromaInter<kForm, K>(pp, dcLsU, dcLsV);
}

namespace zorvc {
// The template bodies live in this source file, so other files can link only to the combinations
// instantiated here. A new form or kernel set needs its own line below.
#define ZORVC_HIGH_CHROMA_INSTANCES(F, K)                                                                   \
  template ZorStatus chromaInterHigh<F, K>(const H264HighReconstructPlaneArgs* const*, int32_t, int32_t);    \
  template ZorStatus chromaIntraHigh<F, K>(const H264HighReconstructPlaneArgs* const*, uint32_t, uint32_t,   \
                                           int32_t, int32_t);                                               \
  template ZorStatus chromaIntraHalfHigh<F, K>(const H264HighReconstructPlaneArgs* const*, uint32_t, uint32_t, \
                                               uint32_t, int32_t, int32_t);
ZORVC_HIGH_CHROMA_INSTANCES(HighChromaForm::Wide420, HighVectorKernels)
ZORVC_HIGH_CHROMA_INSTANCES(HighChromaForm::Wide422, HighVectorKernels)
ZORVC_HIGH_CHROMA_INSTANCES(HighChromaForm::Narrow422, HighVectorKernels)
ZORVC_HIGH_CHROMA_INSTANCES(HighChromaForm::Wide420, HighPlainKernels)
ZORVC_HIGH_CHROMA_INSTANCES(HighChromaForm::Wide422, HighPlainKernels)
ZORVC_HIGH_CHROMA_INSTANCES(HighChromaForm::Narrow422, HighPlainKernels)
#undef ZORVC_HIGH_CHROMA_INSTANCES
}  // namespace zorvc

ZORVC_API ZorStatus zoriReconstructChromaInter4x4_H264High_32s16u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs) {
  // The zeros are unused, since 4:2:0 scales its DC with levelScale[0] of each plane's own table.
  return chromaInterHigh<Form::Wide420, HighVectorKernels>(ppPlaneArgs, 0, 0);
}

ZORVC_API ZorStatus zoriReconstructChromaIntra4x4_H264High_32s16u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs, uint32_t mode, uint32_t edgeFlags) {
  return chromaIntraHigh<Form::Wide420, HighVectorKernels>(ppPlaneArgs, mode, edgeFlags, 0, 0);
}

ZORVC_API ZorStatus zoriReconstructChromaIntraHalf4x4_H264High_32s16u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs, uint32_t mode, uint32_t edgeFlags,
    uint32_t lowerLeftFlags) {
  return chromaIntraHalfHigh<Form::Wide420, HighVectorKernels>(ppPlaneArgs, mode, edgeFlags, lowerLeftFlags, 0, 0);
}

// U and V carry separate DC level scales because their qp values may differ. Each should belong to
// that plane's qp + 3, the value chromaDc takes its shifts from.
ZORVC_API ZorStatus zoriReconstructChroma422Inter4x4_H264High_32s16u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs, int32_t dcLevelScaleU, int32_t dcLevelScaleV) {
  return chromaInterHigh<Form::Wide422, HighVectorKernels>(ppPlaneArgs, dcLevelScaleU, dcLevelScaleV);
}

ZORVC_API ZorStatus zoriReconstructChroma422Intra4x4_H264High_32s16u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs, uint32_t mode, uint32_t edgeFlags,
    int32_t dcLevelScaleU, int32_t dcLevelScaleV) {
  return chromaIntraHigh<Form::Wide422, HighVectorKernels>(ppPlaneArgs, mode, edgeFlags, dcLevelScaleU, dcLevelScaleV);
}

ZORVC_API ZorStatus zoriReconstructChroma422IntraHalf4x4_H264High_32s16u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs, uint32_t mode, uint32_t edgeFlags,
    uint32_t lowerLeftFlags, int32_t dcLevelScaleU, int32_t dcLevelScaleV) {
  return chromaIntraHalfHigh<Form::Wide422, HighVectorKernels>(ppPlaneArgs, mode, edgeFlags, lowerLeftFlags, dcLevelScaleU,
                                        dcLevelScaleV);
}

// Here ppCoeff must lead to 16-bit levels and pSrcDst to 8-bit samples; the untyped record cannot
// reveal a mismatch.
ZORVC_API ZorStatus zoriReconstructChroma422Inter4x4_H264High_16s8u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs, int32_t dcLevelScaleU, int32_t dcLevelScaleV) {
  return chromaInterHigh<Form::Narrow422, HighVectorKernels>(ppPlaneArgs, dcLevelScaleU, dcLevelScaleV);
}

ZORVC_API ZorStatus zoriReconstructChroma422Intra4x4_H264High_16s8u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs, uint32_t mode, uint32_t edgeFlags,
    int32_t dcLevelScaleU, int32_t dcLevelScaleV) {
  return chromaIntraHigh<Form::Narrow422, HighVectorKernels>(ppPlaneArgs, mode, edgeFlags, dcLevelScaleU, dcLevelScaleV);
}

ZORVC_API ZorStatus zoriReconstructChroma422IntraHalf4x4_H264High_16s8u_IP2R(
    const H264HighReconstructPlaneArgs* const* ppPlaneArgs, uint32_t mode, uint32_t edgeFlags,
    uint32_t lowerLeftFlags, int32_t dcLevelScaleU, int32_t dcLevelScaleV) {
  return chromaIntraHalfHigh<Form::Narrow422, HighVectorKernels>(ppPlaneArgs, mode, edgeFlags, lowerLeftFlags, dcLevelScaleU,
                                          dcLevelScaleV);
}
