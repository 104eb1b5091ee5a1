// High-bit-depth luma reconstruction against the model of the standard's
// process at bit depths 8..14, against the 8-bit forms at bit depth 8, and
// the frame: check order, nothing written on failure, cursor rules.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "high_scene.h"
#include "zorvc/h264_reconstruct.h"

using namespace hightest;
using mbtest::Edge;
using mbtest::Layout;

namespace {

// The order carries meaning: isInter tests for values up to kInter8x8, the null-modes check takes
// those from kIntra4x4 on, and kNames is indexed by it. kForms is the count.
enum Form { kInter4x4, kInter8x8, kIntra16, kIntra4x4, kIntraHalf4x4, kIntra8x8, kIntraHalf8x8, kForms };

bool is8x8(Form f) { return f == kInter8x8 || f == kIntra8x8 || f == kIntraHalf8x8; }
bool isHalf(Form f) { return f == kIntraHalf4x4 || f == kIntraHalf8x8; }
bool isInter(Form f) { return f <= kInter8x8; }
// Gives 16 or 8 blocks for the 4x4 forms and 4 or 2 for the 8x8 ones, the smaller number being the
// half-height form.
int blocks(Form f) { return is8x8(f) ? (isHalf(f) ? 2 : 4) : (isHalf(f) ? 8 : 16); }
// The coded bit of block k.
int cbpBit(Form f, int k) { return (f == kInter4x4 || f == kIntra4x4 || f == kIntra16) ? 1 + k : k; }

// One set of inputs, used unchanged by the model, the high form and the 8-bit form. `coeffs` holds
// the coded blocks only, packed in decoding order, so clearing a bit in `cbp` shifts which values
// the later blocks read.
struct Case {
  Form f;
  int bitDepth, qp;
  uint32_t cbp = 0, edge = 0;
  int32_t bypass = 0, mode16 = 2;
  int32_t modes[16] = {};
  model::Area area;
  std::vector<int32_t> coeffs;
  std::vector<int16_t> ls;
};

// What the model predicts for a Case. `consumed` counts coefficients, not bytes, and when
// `conforming` is false the other fields are not a valid reference.
struct Expect {
  model::Area area;
  ZorStatus status = StatusOk;
  size_t consumed = 0;
  bool conforming = true;
};

// Top-left of block k (decoding order for 4x4, raster for 8x8).
void blockPos(Form f, int k, int& x, int& y) {
  if (is8x8(f)) {
    x = 8 * (k % 2), y = 8 * (k / 2);
  } else {
    // Each group of four blocks fills one 8x8 quarter. Block 6 is the third of quarter 1, so x = 8
    // + 0 and y = 0 + 4; block 13 gives x = 8 + 4 and y = 8 + 0.
    x = 8 * ((k / 4) % 2) + 4 * (k % 2);
    y = 8 * (k / 8) + 4 * ((k / 2) % 2);
  }
}

// `rg` holds the range every intermediate must keep.
Expect expect(const Case& c, model::Range rg) {
  Expect e;
  e.area = c.area;
  // Bypass alone is not enough: at a qp other than 0 the block is scaled and transformed as usual.
  const bool lossless = c.bypass != 0 && c.qp == 0;
  const int B = c.bitDepth, mbH = isHalf(c.f) ? 8 : 16;
  size_t pos = 0;
  // Hands out the next n coefficients and advances, as the real cursor does. It must be called
  // only for coded blocks and in decoding order.
  const auto take = [&](size_t n) {
    const int32_t* p = c.coeffs.data() + pos;
    pos += n;
    return p;
  };
  const Edge edge = Edge::from(c.edge);
  bool fellBack = false;
  std::array<int64_t, 16> dc{};
  // Intra16x16 predicts the whole macroblock before any residual is added, and its DC block comes
  // first in the coefficients. With bit 0 clear, `dc` stays zero and nothing is taken.
  if (c.f == kIntra16) {
    model::predict16x16(e.area, c.mode16, edge.top, edge.left, B);
    if (c.cbp & 1) {
      const int32_t* v = take(16);
      if (lossless)
        for (int i = 0; i < 16; ++i) dc[size_t(i)] = v[i];
      else
        dc = model::lumaDc(v, c.qp, c.ls[0], rg);
    }
  }
  for (int k = 0; k < blocks(c.f); ++k) {
    int x, y;
    blockPos(c.f, k, x, y);
    const bool coded = (c.cbp >> cbpBit(c.f, k)) & 1;
    // Prediction sits inside the loop because a block may predict from samples that earlier blocks
    // have just reconstructed. A fallback in one block is enough for the warning status, and the
    // loop carries on.
    if (c.f == kIntra4x4 || c.f == kIntraHalf4x4)
      fellBack |= model::predict4x4(e.area, x, y, c.modes[k], mbtest::blockNeighbours(x, y, 4, mbH, edge), B);
    if (c.f == kIntra8x8 || c.f == kIntraHalf8x8)
      model::predict8x8(e.area, x, y, c.modes[k], mbtest::blockNeighbours(x, y, 8, mbH, edge), B);
    if (is8x8(c.f)) {
      // The skip comes after prediction, so an uncoded intra block still receives its predicted
      // samples.
      if (!coded) continue;
      const int32_t* v = take(64);
      std::array<int64_t, 64> r{};
      if (lossless)
        for (int i = 0; i < 64; ++i) r[size_t(i)] = v[i];
      else
        r = model::transform8x8(model::scale8x8(v, c.qp, c.ls.data(), rg), rg);
      model::addResidual(e.area, x, y, 8, r.data(), B);
    } else if (c.f == kIntra16) {
      // An Intra16x16 block without AC levels can still have a DC, so its residual is computed
      // from zeros rather than skipped.
      static constexpr int32_t kZero[16] = {};
      const int32_t* v = coded ? take(16) : kZero;
      // The DCs are in raster order while k is in decoding order, hence the index from the
      // position: x 4, y 8 gives 4 * 2 + 1 = 9.
      const int64_t d = dc[size_t(4 * (y / 4) + x / 4)];
      const auto r = residual4x4(v, c.qp, c.ls.data(), d, lossless, rg);
      model::addResidual(e.area, x, y, 4, r.data(), B);
    } else if (coded) {
      const auto r = residual4x4(take(16), c.qp, c.ls.data(), std::nullopt, lossless, rg);
      model::addResidual(e.area, x, y, 4, r.data(), B);
    }
  }
  e.consumed = pos;
  e.conforming = rg.ok;
  if (fellBack) e.status = StatusIntraFallbackWarning;
  return e;
}

// The record comes in separately from the case so that a test can pass an altered or null one.
// Modes and edge flags are taken from `c`.
ZorStatus call(const Case& c, const H264HighReconstructPlaneArgs* a) {
  switch (c.f) {
    case kInter4x4: return zoriReconstructLumaInter4x4_H264High_32s16u_IP1R(a);
    case kInter8x8: return zoriReconstructLumaInter8x8_H264High_32s16u_IP1R(a);
    case kIntra16: return zoriReconstructLumaIntra16x16_H264High_32s16u_IP1R(a, c.mode16, int32_t(c.edge));
    case kIntra4x4: return zoriReconstructLumaIntra4x4_H264High_32s16u_IP1R(a, c.modes, int32_t(c.edge));
    case kIntraHalf4x4: return zoriReconstructLumaIntraHalf4x4_H264High_32s16u_IP1R(a, c.modes, int32_t(c.edge));
    case kIntra8x8: return zoriReconstructLumaIntra8x8_H264High_32s16u_IP1R(a, c.modes, int32_t(c.edge));
    default: return zoriReconstructLumaIntraHalf8x8_H264High_32s16u_IP1R(a, c.modes, int32_t(c.edge));
  }
}

// The 8-bit twin of each form, on the same inputs narrowed.
ZorStatus call8(const Case& c, int16_t** pp, uint8_t* p, int32_t step) {
  const int16_t* ls = c.ls.data();
  // Only the low byte survives, so a bypass of 0x100 would read as 0 here while the high form
  // still sees it set. randomCase masks the value for that reason.
  const uint8_t bp = uint8_t(c.bypass);
  switch (c.f) {
    case kInter4x4: return zoriReconstructLumaInter4x4MB_H264_16s8u_C1R(pp, p, step, c.cbp, c.qp, ls, bp);
    case kInter8x8: return zoriReconstructLumaInter8x8MB_H264_16s8u_C1R(pp, p, step, c.cbp, c.qp, ls, bp);
    case kIntra16:
      return zoriReconstructLumaIntra_16x16MB_H264_16s8u_C1R(pp, p, step, c.mode16, c.cbp, c.qp, c.edge, ls, bp);
    case kIntra4x4:
      return zoriReconstructLumaIntra4x4MB_H264_16s8u_C1R(pp, p, step, c.modes, c.cbp, c.qp, c.edge, ls, bp);
    case kIntraHalf4x4:
      return zoriReconstructLumaIntraHalf4x4MB_H264_16s8u_C1R(pp, p, step, c.modes, c.cbp, c.qp, c.edge, ls, bp);
    case kIntra8x8:
      return zoriReconstructLumaIntra8x8MB_H264_16s8u_C1R(pp, p, step, c.modes, c.cbp, c.qp, c.edge, ls, bp);
    default:
      return zoriReconstructLumaIntraHalf8x8MB_H264_16s8u_C1R(pp, p, step, c.modes, c.cbp, c.qp, c.edge, ls, bp);
  }
}

// A random conforming case; 8-bit twins need every intermediate in 16 bits.
Case randomCase(Form f, int bitDepth, bool sixteenBit = false) {
  // Each failed attempt starts over with a larger `shrink`, which is handed to randomLevels. The
  // loop has no other limit and ends only when a case is accepted.
  for (int shrink = 0;; ++shrink) {
    Case c;
    c.f = f;
    c.bitDepth = bitDepth;
    c.qp = int(zt::randInt(0, 6 * bitDepth + 3));
    // Lossless blocks need qp 0, which a uniform draw would give only once in 52 to 88 cases.
    if (zt::randInt(0, 5) == 0) c.qp = 0;
    // The range includes 0x100, whose low byte is zero, so a high form that looked at one byte
    // only would miss the bypass.
    c.bypass = zt::randInt(0, 3) == 0 ? int32_t(zt::randInt(1, 0x100)) : 0;
    if (sixteenBit) c.bypass &= 0xFF;  // the 8-bit forms read one byte
    c.edge = isInter(f) ? 0 : mbtest::edgeFlagsCombination(int(zt::randInt(0, 15)));
    c.area = randomArea(16, isHalf(f) ? 8 : 16, bitDepth);
    const int n = is8x8(f) ? 64 : 16;
    c.ls = n == 64 ? model::levelScale8(c.qp % 6, mbtest::randomWeights(64))
                   : model::levelScale4(c.qp % 6, mbtest::randomWeights(16));
    if (f == kIntra16) {
      const Edge e = Edge::from(c.edge);
      // Mode 2 works without neighbours; the others are offered only when the samples they read
      // are present, because the 16x16 form fails with an error instead of falling back.
      std::vector<int> ok = {2};
      if (e.top) ok.push_back(0);
      if (e.left) ok.push_back(1);
      if (e.top && e.left && e.topLeft) ok.push_back(3);
      c.mode16 = ok[size_t(zt::randInt(0, int64_t(ok.size()) - 1))];
    }
    for (auto& m : c.modes) m = int32_t(zt::randInt(0, 8));
    // Forms whose block bits start at 1 need one bit more: 17 for sixteen 4x4 blocks, against 8
    // for the half form and 4 for Intra8x8.
    const int bits = f == kIntra16 ? 17 : blocks(f) + (cbpBit(f, 0) == 1 ? 1 : 0);
    // Bits 20 to 22 are set at random on top. They belong to no luma block, so they must change
    // nothing.
    c.cbp = uint32_t(zt::randInt(0, (int64_t(1) << bits) - 1)) | (uint32_t(zt::randInt(0, 7)) << 20);
    // The DC block has to be appended before the AC blocks, in the order in which expect() takes
    // them.
    if (f == kIntra16 && (c.cbp & 1)) {
      c.coeffs.resize(16);
      randomLevels(c.coeffs.data(), 16, bitDepth, shrink + 3);
    }
    for (int k = 0; k < blocks(f); ++k)
      if ((c.cbp >> cbpBit(f, k)) & 1) {
        const size_t at = c.coeffs.size();
        c.coeffs.resize(at + size_t(n));
        randomLevels(c.coeffs.data() + at, n, bitDepth, shrink);
      }
    bool fits16 = true;
    for (int32_t v : c.coeffs) fits16 &= v >= -32768 && v <= 32767;
    // The 8-bit forms read int16_t levels, so a case with a wider value is thrown away; the
    // narrowing copies in the tests then lose nothing.
    if (sixteenBit && !fits16) continue;
    // The model itself decides whether the case conforms, so tests can call expect() again with
    // the same range without checking the flag.
    if (expect(c, sixteenBit ? model::Range{} : conformingRange(bitDepth)).conforming) return c;
  }
}

}  // namespace

namespace {

// What one call left behind: the samples read back, the status, the cursor's advance in
// coefficients and the coefficient buffer after any write-back.
struct Outcome {
  model::Area area;
  ZorStatus status;
  size_t consumed;
  std::vector<int32_t> coeffs;
};

// Runs the high form on a guarded 16-bit plane whose unavailable neighbours
// fault when read.
Outcome runHigh(const Case& c, Layout layout) {
  const int rows = c.area.h;
  Plane16 plane(16, rows);
  const auto acc = mbtest::lumaAccess(rows, Edge::from(c.edge), !isInter(c.f));
  plane.configure(layout, acc);
  mbtest::toPlane(c.area, plane.origin(), plane.step(), acc);
  // The call may overwrite coefficients, so it works on a copy and `c` stays valid for the model
  // and for a second form.
  mbtest::CoeffBufferOf<int32_t> buf(c.coeffs);
  int32_t* cur = buf.data();
  const auto rec = record(&cur, plane.origin(), plane.step(), c.cbp, c.qp, c.ls.data(), c.bypass, c.bitDepth);
  const ZorStatus st = call(c, &rec);
  // The record holds the address of `cur`, so the distance from the start of the buffer is what
  // the call reported as consumed.
  return {mbtest::fromPlane(c.area, plane.origin(), plane.step(), acc), st, size_t(cur - buf.data()), buf.values()};
}

const char* kNames[kForms] = {"Inter4x4", "Inter8x8", "Intra16x16", "Intra4x4", "IntraHalf4x4", "Intra8x8",
                              "IntraHalf8x8"};

}  // namespace

TEST(HighLumaReconstruct, MatchesTheStandardAtBitDepths8To14) {
  for (int B = 8; B <= 14; ++B)
    for (int f = 0; f < kForms; ++f)
      for (int i = 0; i < 60; ++i) {
        const Case c = randomCase(Form(f), B);
        const Expect e = expect(c, conformingRange(B));
        // Alternating layouts place the block against one side and then the other, so overruns on
        // both sides can be caught.
        const Outcome r = runHigh(c, i % 2 ? Layout::LeftTight : Layout::RightTight);
        ASSERT_EQ(r.status, e.status) << kNames[f] << " depth " << B << " qp " << c.qp;
        ASSERT_EQ(r.consumed, e.consumed) << kNames[f] << " depth " << B;
        ASSERT_EQ(r.area.v, e.area.v) << kNames[f] << " depth " << B << " qp " << c.qp << " cbp " << c.cbp
                                      << " bypass " << c.bypass << " edge " << c.edge;
      }
}

// Macroblocks with every neighbour present take a walk of their own (also
// when the flags carry bits that name no neighbour), and one more when no
// luma block is coded, and one more when all modes are vertical, horizontal
// or DC: every mode in every block, against the standard and, at depth 8,
// against the 8-bit form.
TEST(HighLumaReconstruct, Intra8x8InteriorMacroblocksEveryModeCodedOrNot) {
  for (int i = 0; i < 540; ++i) {
    const int B = 8 + i % 7;
    Case c = randomCase(kIntra8x8, B, B == 8);
    // 0xCA is the complement of 0x35, the flags used elsewhere for no neighbours, so both values
    // here mean that all are present.
    c.edge = i % 4 == 0 ? 0x0Au | 0xC0u : 0;
    // Two cases in three lose all four luma bits. The coefficients remain in the buffer, and
    // consumed must then be 0.
    if (i % 3 != 0) c.cbp &= ~0xFu;  // chroma bits may stay
    // Every mode in every block; every other case vertical, horizontal and
    // DC only (the walk without plain predictors), one block at the edge of
    // that set now and then.
    for (int k = 0; k < 4; ++k)
      c.modes[k] = i % 2 ? int32_t(zt::randInt(0, 2)) : int32_t((i / 2 + 3 * k) % 9);
    // i 11 puts mode 3 into block 1 and i 31 into block 3. These are odd cases, whose other modes
    // are all 0 to 2.
    if (i % 10 == 1) c.modes[i / 10 % 4] = 3;
    const Expect e = expect(c, conformingRange(B));
    // Halving i first keeps the layout independent of its parity, which already selects the kind
    // of modes.
    const Outcome r = runHigh(c, i / 2 % 2 ? Layout::LeftTight : Layout::RightTight);
    ASSERT_EQ(r.status, e.status) << "depth " << B << " cbp " << c.cbp;
    ASSERT_EQ(r.consumed, e.consumed) << "depth " << B << " cbp " << c.cbp;
    ASSERT_EQ(r.area.v, e.area.v) << "depth " << B << " cbp " << c.cbp << " edge " << c.edge << " modes "
                                  << c.modes[0] << c.modes[1] << c.modes[2] << c.modes[3];
    // Only every seventh case has depth 8. Those were drawn with the 16-bit limit, so the 8-bit
    // form can take the same levels.
    if (B != 8) continue;
    mbtest::MbPlane plane(16, c.area.h);
    const auto acc = mbtest::lumaAccess(c.area.h, Edge::from(c.edge), true);
    plane.configure(Layout::LeftTight, acc);
    mbtest::toPlane(c.area, plane.origin(), plane.step(), acc);
    std::vector<int16_t> narrow(c.coeffs.begin(), c.coeffs.end());
    mbtest::CoeffBuffer buf(narrow);
    int16_t* cur = buf.data();
    ASSERT_EQ(call8(c, &cur, plane.origin(), plane.step()), e.status);
    ASSERT_EQ(size_t(cur - buf.data()), e.consumed);
    ASSERT_EQ(mbtest::fromPlane(c.area, plane.origin(), plane.step(), acc).v, e.area.v) << "8-bit cbp " << c.cbp;
  }
}

// Compares the two implementations directly, without the model, for status, consumed count and
// samples. Each runs on its own plane and coefficient copy, since both work in place.
TEST(HighLumaReconstruct, AgreesWithThe8BitFormsAtDepth8) {
  for (int f = 0; f < kForms; ++f)
    for (int i = 0; i < 150; ++i) {
      const Case c = randomCase(Form(f), 8, true);
      const Outcome hi = runHigh(c, Layout::LeftTight);
      const int rows = c.area.h;
      mbtest::MbPlane plane(16, rows);
      const auto acc = mbtest::lumaAccess(rows, Edge::from(c.edge), !isInter(c.f));
      plane.configure(Layout::LeftTight, acc);
      mbtest::toPlane(c.area, plane.origin(), plane.step(), acc);
      std::vector<int16_t> narrow(c.coeffs.begin(), c.coeffs.end());
      mbtest::CoeffBuffer buf(narrow);
      int16_t* cur = buf.data();
      const ZorStatus st = call8(c, &cur, plane.origin(), plane.step());
      ASSERT_EQ(hi.status, st) << kNames[f];
      ASSERT_EQ(hi.consumed, size_t(cur - buf.data())) << kNames[f];
      ASSERT_EQ(hi.area.v, mbtest::fromPlane(c.area, plane.origin(), plane.step(), acc).v)
          << kNames[f] << " qp " << c.qp << " cbp " << c.cbp << " bypass " << c.bypass;
    }
}

TEST(HighLumaReconstruct, ChecksInOrderAndWritesNothing) {
  // One way to spoil a valid call. `apply` gets references to everything the call receives, so it
  // can replace a pointer itself as well as a field in the record.
  struct Mutation {
    const char* what;
    ZorStatus status;
    std::function<void(H264HighReconstructPlaneArgs&, int32_t**&, const H264HighReconstructPlaneArgs*&,
                       const int32_t*&, int32_t&)>
        apply;
  };
  using R = H264HighReconstructPlaneArgs;
  // The qp entries sit one above the limit: 6 * 10 + 3 = 63 at depth 10 and 51 at depth 8. Where
  // two arguments are bad, the expected status shows which check comes first.
  const std::vector<Mutation> table = {
      {"null record", StatusNullPointer, [](R&, int32_t**&, const R*& a, const int32_t*&, int32_t&) { a = nullptr; }},
      {"null cursor", StatusNullPointer, [](R& r, int32_t**&, const R*&, const int32_t*&, int32_t&) { r.ppCoeff = nullptr; }},
      {"null plane", StatusNullPointer, [](R& r, int32_t**&, const R*&, const int32_t*&, int32_t&) { r.pSrcDst = nullptr; }},
      {"null cursor value", StatusNullPointer,
       [](R&, int32_t**& pp, const R*&, const int32_t*&, int32_t&) { *pp = nullptr; }},
      {"null table, nothing coded", StatusNullPointer,
       [](R& r, int32_t**&, const R*&, const int32_t*&, int32_t&) { r.pLevelScale = nullptr, r.cbp = 0; }},
      {"step 0 before qp -1", StatusBadStep,
       [](R& r, int32_t**&, const R*&, const int32_t*&, int32_t&) { r.step = 0, r.qp = -1; }},
      {"qp -1", StatusOutOfRange, [](R& r, int32_t**&, const R*&, const int32_t*&, int32_t&) { r.qp = -1; }},
      {"qp 64 at depth 10", StatusOutOfRange, [](R& r, int32_t**&, const R*&, const int32_t*&, int32_t&) { r.qp = 64; }},
      {"qp 52 at depth 8", StatusOutOfRange,
       [](R& r, int32_t**&, const R*&, const int32_t*&, int32_t&) { r.qp = 52, r.bitDepth = 8; }},
  };
  for (int f = 0; f < kForms; ++f) {
    const Form form = Form(f);
    std::vector<Mutation> forForm = table;
    if (form >= kIntra4x4)
      forForm.push_back({"null modes", StatusNullPointer,
                         [](R&, int32_t**&, const R*&, const int32_t*& m, int32_t&) { m = nullptr; }});
    if (form == kIntra16) {
      forForm.push_back({"mode 4", StatusOutOfRange, [](R&, int32_t**&, const R*&, const int32_t*&, int32_t& m) { m = 4; }});
      forForm.push_back({"mode -1", StatusOutOfRange, [](R&, int32_t**&, const R*&, const int32_t*&, int32_t& m) { m = -1; }});
    }
    for (const Mutation& m : forForm) {
      Case c = randomCase(form, 10);
      // Every block is coded with nonzero levels, so a form that started work before finishing its
      // checks would change the plane, the coefficients or the cursor.
      c.cbp |= 0x1FFFF;
      c.coeffs.assign(17 * 64, 7);
      std::vector<uint16_t> plane(size_t(24) * 20, 0x155);
      std::vector<int32_t> coeffs = c.coeffs;
      int32_t* cur = coeffs.data();
      int32_t** pp = &cur;
      // The origin is one row down and four samples in, which leaves a border on each side that
      // the snapshot also covers.
      uint16_t* origin = plane.data() + 24 + 4;
      R rec = record(pp, origin, 24, c.cbp, 20, c.ls.data(), 0, 10);
      const R* pRec = &rec;
      const int32_t* modes = c.modes;
      int32_t mode16 = 2;
      m.apply(rec, pp, pRec, modes, mode16);
      // Taken after the mutation, because one entry sets the cursor value itself to null and that
      // null must be kept.
      int32_t* curBefore = cur;
      zt::Snapshot snap;
      snap.add(plane.data(), plane.size() * 2).add(coeffs.data(), coeffs.size() * 4);
      ZorStatus st;
      // The intra forms are called directly, since call() would take the modes from `c` and miss
      // the mutated `modes` and `mode16`. The inter forms use neither.
      switch (form) {
        case kIntra16: st = zoriReconstructLumaIntra16x16_H264High_32s16u_IP1R(pRec, mode16, 0); break;
        case kIntra4x4: st = zoriReconstructLumaIntra4x4_H264High_32s16u_IP1R(pRec, modes, 0); break;
        case kIntraHalf4x4: st = zoriReconstructLumaIntraHalf4x4_H264High_32s16u_IP1R(pRec, modes, 0); break;
        case kIntra8x8: st = zoriReconstructLumaIntra8x8_H264High_32s16u_IP1R(pRec, modes, 0); break;
        case kIntraHalf8x8: st = zoriReconstructLumaIntraHalf8x8_H264High_32s16u_IP1R(pRec, modes, 0); break;
        default: st = call(c, pRec);
      }
      EXPECT_EQ(st, m.status) << kNames[f] << ": " << m.what;
      EXPECT_EQ(cur, curBefore) << kNames[f] << ": " << m.what;
      EXPECT_TRUE(snap.unchanged()) << kNames[f] << ": " << m.what << " " << snap.changes();
    }
  }
}

namespace {

// One form on a plain plane filled with `pred`; returns the status.
struct Hand {
  std::vector<uint16_t> plane = std::vector<uint16_t>(size_t(16) * 17, 0);
  std::vector<int32_t> coeffs = std::vector<int32_t>(256, 0);
  // 16 is neutral at qp 0 for 4x4 blocks: (c * 16 + 8) >> 4 = c.
  std::vector<int16_t> ls = std::vector<int16_t>(64, 16);
  int32_t* cur = nullptr;
  uint16_t* p() { return plane.data() + 16; }  // row -1 above
  uint16_t at(int x, int y) { return p()[16 * y + x]; }
  // Rewinds the cursor and keeps its address in the record, so the Hand must outlive the record
  // and not move. The plane and coefficients are left as earlier calls made them.
  H264HighReconstructPlaneArgs rec(uint32_t cbp, int32_t qp, int32_t bypass, int32_t depth) {
    cur = coeffs.data();
    return record(&cur, p(), 16, cbp, qp, ls.data(), bypass, depth);
  }
  size_t consumed() const { return size_t(cur - coeffs.data()); }
};

}  // namespace

TEST(HighLumaReconstruct, HandWorkedBlocks) {
  {  // Only bit 0: nothing consumed, nothing written.
    Hand h;
    // Inter4x4 blocks start at bit 1, so 0x1 codes none of them.
    const auto r = h.rec(0x1, 20, 0, 10);
    const auto before = h.plane;
    EXPECT_EQ(zoriReconstructLumaInter4x4_H264High_32s16u_IP1R(&r), StatusOk);
    EXPECT_EQ(h.consumed(), 0u);
    EXPECT_EQ(h.plane, before);
  }
  {  // Lossless clamps at depth 10: 1020 + 10 and 1020 + 5000 give 1023, 3 - 10 gives 0.
    Hand h;
    std::fill(h.plane.begin(), h.plane.end(), 1020);
    for (int x = 0; x < 4; ++x) h.p()[16 * 2 + x] = 3;
    h.coeffs[0] = 10, h.coeffs[1] = 5000, h.coeffs[8] = -10;
    // Bypass 0x100 with qp 0 also shows that the whole value is tested, not its low byte.
    const auto r = h.rec(0x2, 0, 0x100, 10);
    EXPECT_EQ(zoriReconstructLumaInter4x4_H264High_32s16u_IP1R(&r), StatusOk);
    EXPECT_EQ(h.at(0, 0), 1023);
    EXPECT_EQ(h.at(1, 0), 1023);
    EXPECT_EQ(h.at(0, 2), 0);
    EXPECT_EQ(h.at(1, 2), 3);
    EXPECT_EQ(h.coeffs[1], 5000);  // a lossless block's values stay
  }
  {  // A transformed block leaves its residual: DC 31 adds 0, -33 adds -1 (qp 24, LS 1: d = c).
    Hand h;
    std::fill(h.plane.begin(), h.plane.end(), 500);
    h.ls[0] = 1;
    // The residuals are (31 + 32) >> 6 = 0 and (-33 + 32) >> 6 = -1; the shift rounds down, so the
    // small negative sum does not become 0.
    h.coeffs[0] = 31, h.coeffs[16] = -33;
    const auto r = h.rec(0x6, 24, 0, 10);  // blocks 0 and 1
    EXPECT_EQ(zoriReconstructLumaInter4x4_H264High_32s16u_IP1R(&r), StatusOk);
    EXPECT_EQ(h.consumed(), 32u);
    EXPECT_EQ(h.at(3, 3), 500);
    EXPECT_EQ(h.at(4, 0), 499);
    EXPECT_EQ(h.at(7, 3), 499);
    EXPECT_EQ(h.at(8, 0), 500);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(h.coeffs[size_t(i)], 0);
      EXPECT_EQ(h.coeffs[size_t(16 + i)], -1);
    }
  }
  {  // Inter8x8 with blocks 0 and 3: 128 values, the second 64 at the bottom right.
    Hand h;
    h.ls.assign(64, 1);
    h.coeffs[64] = 64 * 3;  // qp 36, LS 1: d = c; residual (192 + 32) >> 6 = 3
    // 0x19 sets bits 0, 3 and 4. Bit 4 names no 8x8 luma block, and block 0 is all zeros yet still
    // uses up its 64 values.
    const auto r = h.rec(0x19, 36, 0, 10);
    EXPECT_EQ(zoriReconstructLumaInter8x8_H264High_32s16u_IP1R(&r), StatusOk);
    EXPECT_EQ(h.consumed(), 128u);
    EXPECT_EQ(h.at(8, 8), 3);
    EXPECT_EQ(h.at(15, 15), 3);
    EXPECT_EQ(h.at(7, 7), 0);
  }
  {  // Intra4x4 keeps the scaled values: c = 3, LS = 16 gives 24 at qp 23, 48 at qp 24.
    // The two qps lie on either side of a shift change: at 23 the result is (3 * 16 + 1) >> 1 =
    // 24, at 24 it is 48 with no shift.
    for (const auto& [qp, d] : {std::pair{23, 24}, std::pair{24, 48}}) {
      Hand h;
      h.coeffs[0] = 3;
      const int32_t modes[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
      const auto r = h.rec(0x2, qp, 0, 10);
      EXPECT_EQ(zoriReconstructLumaIntra4x4_H264High_32s16u_IP1R(&r, modes, 0x35), StatusOk);
      EXPECT_EQ(h.coeffs[0], d) << qp;
    }
  }
  {  // A level of 40000 is used whole by both Intra4x4 forms (no 16-bit saturation).
    for (int half = 0; half < 2; ++half) {
      Hand h;
      h.coeffs[0] = 40000;
      std::vector<int32_t> m(16, 2);
      // Block 0 is bit 0 in the half form but bit 1 in the full one, so the two masks code the
      // same block.
      const auto r = h.rec(half ? 0x1 : 0x2, 0, 0, 12);
      const ZorStatus st = half ? zoriReconstructLumaIntraHalf4x4_H264High_32s16u_IP1R(&r, m.data(), 0x35)
                                : zoriReconstructLumaIntra4x4_H264High_32s16u_IP1R(&r, m.data(), 0x35);
      EXPECT_EQ(st, StatusOk);
      // DC 2048 (no neighbours); d = (40000 * 16 + 8) >> 4 = 40000; residual (40000 + 32) >> 6 = 625.
      EXPECT_EQ(h.at(0, 0), 2048 + 625) << half;
      EXPECT_EQ(h.at(3, 3), 2048 + 625) << half;
      EXPECT_EQ(h.coeffs[5], half ? 625 : 0);  // the half form keeps the residual
    }
  }
  {  // Intra16x16: DC block {1, 0, ...} at qp 36, LS 160: DCs 160, samples + 3.
    Hand h;
    std::fill(h.plane.begin(), h.plane.end(), 100);
    h.ls[0] = 160;
    // A lone 1 in the DC block spreads to all 16 DCs as 1 * 160, and each block then adds (160 +
    // 32) >> 6 = 3 to the 100 copied from the row above.
    h.coeffs[0] = 1;
    const auto r = h.rec(0x1, 36, 0, 10);
    EXPECT_EQ(zoriReconstructLumaIntra16x16_H264High_32s16u_IP1R(&r, 0, 0), StatusOk);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(h.coeffs[size_t(i)], 160);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(h.at(x, y), 103);
    EXPECT_EQ(h.consumed(), 16u);
  }
  {  // Intra16x16 lossless, DC 5 without AC: only each block's top-left sample rises.
    Hand h;
    std::fill(h.plane.begin(), h.plane.end(), 100);
    h.coeffs[3] = 5;  // raster DC 3: block at x 12, y 0
    const auto r = h.rec(0x1, 0, 1, 10);
    EXPECT_EQ(zoriReconstructLumaIntra16x16_H264High_32s16u_IP1R(&r, 0, 0), StatusOk);
    EXPECT_EQ(h.at(12, 0), 105);
    EXPECT_EQ(h.at(13, 0), 100);
    EXPECT_EQ(h.at(12, 1), 100);
    EXPECT_EQ(h.at(0, 0), 100);
  }
  {  // Intra16x16 DC mode without neighbours at depth 10 fills 512.
    Hand h;
    const auto r = h.rec(0, 30, 0, 10);
    EXPECT_EQ(zoriReconstructLumaIntra16x16_H264High_32s16u_IP1R(&r, 2, 0x05), StatusOk);
    EXPECT_EQ(h.at(5, 9), 512);
    const auto r3 = h.rec(0, 30, 0, 10);
    const auto before = h.plane;
    // Mode 3 needs the top, left and top-left samples, so one missing flag is enough to fail. The
    // plane must keep the 512s of the previous call.
    EXPECT_EQ(zoriReconstructLumaIntra16x16_H264High_32s16u_IP1R(&r3, 3, 0x10), StatusIntraNeighbourMissing);
    EXPECT_EQ(h.plane, before);
  }
}

TEST(HighLumaReconstruct, ModeAboveEightStopsAtItsBlock) {
  for (const Form f : {kIntra4x4, kIntraHalf4x4, kIntra8x8, kIntraHalf8x8}) {
    Case c = randomCase(f, 12);
    // At least one block comes before the bad one, so there is reconstructed output to compare.
    const int stop = int(zt::randInt(1, blocks(f) - 1));
    Case upTo = c;  // the model of the blocks before the bad one
    // Keeps the bits up to the last good block. For Intra4x4 with stop 3 that is bit 3, and (2 <<
    // 3) - 1 = 0xF leaves blocks 0 to 2; their coefficients come first, so the model reads the
    // same ones.
    upTo.cbp &= (2u << cbpBit(f, stop - 1)) - 1;
    upTo.cbp &= ~((~0u) << (cbpBit(f, 0) + stop));
    // The model must not see the bad mode, and mode 2 can be predicted whatever neighbours exist.
    // Blocks from `stop` on are not compared with the model.
    for (int k = stop; k < blocks(f); ++k) upTo.modes[k] = 2;
    c.modes[stop] = zt::randInt(0, 1) ? 9 : -1;
    const Outcome r = runHigh(c, Layout::LeftTight);
    EXPECT_EQ(r.status, StatusOutOfRange) << kNames[f];
    // Earlier blocks are already written when the bad mode is met, yet the caller's cursor must
    // not have moved.
    EXPECT_EQ(r.consumed, 0u) << kNames[f];
    const Expect e = expect(upTo, conformingRange(12));
    int x, y;
    blockPos(f, stop, x, y);
    for (int k = 0; k < stop; ++k) {
      int bx, by;
      blockPos(f, k, bx, by);
      const int n = is8x8(f) ? 8 : 4;
      for (int yy = 0; yy < n; ++yy)
        for (int xx = 0; xx < n; ++xx) ASSERT_EQ(r.area(bx + xx, by + yy), e.area(bx + xx, by + yy)) << kNames[f];
    }
    const int n = is8x8(f) ? 8 : 4;
    // The block with the bad mode must still hold its input samples, so the mode is checked before
    // its prediction is written.
    for (int yy = 0; yy < n; ++yy)
      for (int xx = 0; xx < n; ++xx) ASSERT_EQ(r.area(x + xx, y + yy), c.area(x + xx, y + yy)) << kNames[f];
  }
}
