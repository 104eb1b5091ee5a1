// Luma macroblock exports against the model of the standard's decoding
// process on random conforming inputs, with guard pages around the plane
// and the coefficients; then argument checks, order and hand-worked cases.
#include <gtest/gtest.h>

#include "scene.h"
#include "zorvc.h"

namespace {

using namespace mbtest;

// The order carries meaning: isInter compares against kInter8x8, so the inter forms must stay
// first, and kFormNames is indexed by these values. kForms is the count that bounds the loops over
// forms.
enum Form {
  kInter,
  kInter4x4,
  kInter8x8,
  kIntra,
  kIntra4x4,
  kIntraHalf,
  kIntraHalf4x4,
  kIntra16,
  kIntra_16,
  kIntra8x8,
  kIntraHalf8x8,
  kForms
};
constexpr const char* kFormNames[kForms] = {"Inter",     "Inter4x4",      "Inter8x8", "Intra",    "Intra4x4",
                                            "IntraHalf", "IntraHalf4x4",  "Intra16",  "Intra_16", "Intra8x8",
                                            "IntraHalf8x8"};

// Half forms cover 16x8 samples: rows is 8, and their cbp bits start at bit 0.
bool isHalf(Form f) { return f == kIntraHalf || f == kIntraHalf4x4 || f == kIntraHalf8x8; }
// These forms take a level scale table and a bypass byte. The other four have neither parameter,
// so the model feeds itself a table built from flat weights of 16.
bool isScaled(Form f) { return f == kInter4x4 || f == kInter8x8 || f == kIntra4x4 || f == kIntraHalf4x4 ||
                               f == kIntra_16 || f == kIntra8x8 || f == kIntraHalf8x8; }
bool is8x8(Form f) { return f == kInter8x8 || f == kIntra8x8 || f == kIntraHalf8x8; }
bool isIntra16(Form f) { return f == kIntra16 || f == kIntra_16; }
// Holds only while the three inter forms are the first enumerators.
bool isInter(Form f) { return f <= kInter8x8; }

// One macroblock call: inputs, and what the model expects.
struct Case {
  Form form;
  int rows = 16;
  // In edge a set bit marks a neighbour as missing. In cbp, block k is bit k for half and 8x8
  // forms and bit k + 1 for the rest, where bit 0 is the Intra16x16 DC block.
  uint32_t edge = 0, cbp = 0;
  int32_t qp = 0, mode16 = 0;
  // Any nonzero value requests bypass, but the model treats the macroblock as lossless only when
  // qp is 0 as well.
  uint8_t bypass = 0;
  // One prediction mode per block, in decoding order.
  std::vector<int32_t> modes;
  // coeffs is packed: it holds just the coded blocks in decoding order, with the Intra16x16 DC
  // block in front, and uncoded blocks take no room.
  std::vector<int16_t> coeffs, levelScale;
  model::Area area;
  // expected
  model::Area out;
  // The expected buffer after the call, which differs from coeffs where a form overwrites its
  // levels in place.
  std::vector<int16_t> coeffsAfter;
  ZorStatus status = StatusOk;
  // How many coefficient values the cursor must have advanced; stays 0 when the call is refused.
  size_t consumed = 0;
};

// Pointers and step come as separate arguments so that the argument checks can pass null or bad
// values, while the scalar inputs are taken from the case.
ZorStatus call(const Case& c, int16_t** pp, uint8_t* p, int32_t step, const int32_t* m, const int16_t* ls) {
  switch (c.form) {
    case kInter: return zoriReconstructLumaInterMB_H264_16s8u_C1R(pp, p, step, c.cbp, c.qp);
    case kInter4x4: return zoriReconstructLumaInter4x4MB_H264_16s8u_C1R(pp, p, step, c.cbp, c.qp, ls, c.bypass);
    case kInter8x8: return zoriReconstructLumaInter8x8MB_H264_16s8u_C1R(pp, p, step, c.cbp, c.qp, ls, c.bypass);
    case kIntra: return zoriReconstructLumaIntraMB_H264_16s8u_C1R(pp, p, step, m, c.cbp, c.qp, c.edge);
    case kIntra4x4:
      return zoriReconstructLumaIntra4x4MB_H264_16s8u_C1R(pp, p, step, m, c.cbp, c.qp, c.edge, ls, c.bypass);
    case kIntraHalf: return zoriReconstructLumaIntraHalfMB_H264_16s8u_C1R(pp, p, step, m, c.cbp, c.qp, c.edge);
    case kIntraHalf4x4:
      return zoriReconstructLumaIntraHalf4x4MB_H264_16s8u_C1R(pp, p, step, m, c.cbp, c.qp, c.edge, ls, c.bypass);
    case kIntra16: return zoriReconstructLumaIntra16x16MB_H264_16s8u_C1R(pp, p, step, c.mode16, c.cbp, c.qp, c.edge);
    case kIntra_16:
      return zoriReconstructLumaIntra_16x16MB_H264_16s8u_C1R(pp, p, step, c.mode16, c.cbp, c.qp, c.edge, ls,
                                                            c.bypass);
    case kIntra8x8:
      return zoriReconstructLumaIntra8x8MB_H264_16s8u_C1R(pp, p, step, m, c.cbp, c.qp, c.edge, ls, c.bypass);
    default:
      return zoriReconstructLumaIntraHalf8x8MB_H264_16s8u_C1R(pp, p, step, m, c.cbp, c.qp, c.edge, ls, c.bypass);
  }
}

// Block positions in decoding order.
void blockPos(int n, int k, int& x, int& y) {
  if (n == 8) {
    x = 8 * (k % 2), y = 8 * (k / 2);
  } else {
    // Blocks run in z-order inside each 8x8 quadrant, and the quadrants follow the same order. For
    // k = 6: x = 8 * 1 + 4 * 0 = 8 and y = 0 + 4 * 1 = 4.
    x = 8 * ((k / 4) % 2) + 4 * (k % 2), y = 8 * (k / 8) + 4 * ((k / 2) % 2);
  }
}

// The model's reconstruction of the case; false when an intermediate value
// leaves the range a conforming stream keeps.
bool expect(Case& c) {
  model::Range rg;
  // Bypass with a nonzero qp still goes through scaling and transform.
  const bool lossless = isScaled(c.form) && c.bypass && c.qp == 0;
  const int n = is8x8(c.form) ? 8 : 4;
  const int nBlocks = (c.rows / n) * (16 / n);
  const int firstBit = (isHalf(c.form) || is8x8(c.form)) ? 0 : 1;
  const Edge e = Edge::from(c.edge);
  // Work happens on a copy that includes the neighbours, so later blocks predict from samples
  // already reconstructed here.
  c.out = c.area;
  c.coeffsAfter = c.coeffs;
  c.status = StatusOk;
  size_t pos = 0;
  // Adds one block's residual to the prediction in c.out and moves pos past the levels it used.
  // With coded false, zero levels stand in and pos stays, which is how an Intra16x16 block with
  // nothing but a DC is handled.
  const auto residual = [&](int bx, int by, std::optional<int64_t> dc, bool coded, bool writeBack) {
    if (n == 8) {
      // The 8x8 path returns without storing anything back, so the expected coefficients of 8x8
      // forms equal the input.
      const int16_t* k = &c.coeffsAfter[pos];
      int64_t r[64];
      if (lossless) {
        for (int i = 0; i < 64; ++i) r[i] = k[i];
      } else {
        const auto rr = model::transform8x8(model::scale8x8(k, c.qp, c.levelScale.data(), rg), rg);
        for (int i = 0; i < 64; ++i) r[i] = rr[i];
      }
      model::addResidual(c.out, bx, by, 8, r);
      pos += 64;
      return;
    }
    int16_t zero[16] = {};
    int16_t* k = coded ? &c.coeffsAfter[pos] : zero;
    int64_t r[16];
    if (lossless) {
      for (int i = 0; i < 16; ++i) r[i] = k[i];
      // The DC replaces the block's own first value, which is ignored even when the block is
      // coded.
      if (dc) r[0] = *dc;
    } else {
      const auto rr = model::transform4x4(model::scale4x4(k, c.qp, c.levelScale.data(), dc, rg), rg);
      for (int i = 0; i < 16; ++i) r[i] = rr[i];
      // The scaled 4x4 forms leave the residual in the coefficient buffer. The narrowing keeps the
      // value as long as rg has found no value out of range.
      if (coded && writeBack)
        for (int i = 0; i < 16; ++i) k[i] = int16_t(rr[i]);
    }
    model::addResidual(c.out, bx, by, 4, r);
    if (coded) pos += 16;
  };
  const bool scaledWriteBack = isScaled(c.form) && !lossless;
  if (isInter(c.form)) {
    for (int k = 0; k < nBlocks; ++k) {
      // An uncoded block is skipped entirely; pos must not move, because the buffer has no entry
      // for it.
      if (!((c.cbp >> (firstBit + k)) & 1)) continue;
      int x, y;
      blockPos(n, k, x, y);
      residual(x, y, std::nullopt, true, scaledWriteBack);
    }
  } else if (isIntra16(c.form)) {
    const int m = c.mode16;
    // Vertical needs the top, horizontal the left, and plane both plus the corner; DC works with
    // none. The early return leaves samples, coefficients and consumed at their input state, and
    // true keeps randomCase from drawing again.
    if ((m == 0 && !e.top) || (m == 1 && !e.left) || (m == 3 && !(e.top && e.left && e.topLeft))) {
      c.status = StatusIntraNeighbourMissing;
      return true;
    }
    model::predict16x16(c.out, m, e.top, e.left);
    // The mask covers the DC bit and the 16 block bits above it. Higher bits may be set at random
    // and must have no effect.
    if (c.cbp & 0x1FFFF) {
      std::array<int64_t, 16> dc{};
      if (c.cbp & 1) {
        int16_t* k = &c.coeffsAfter[pos];
        if (lossless) {
          for (int i = 0; i < 16; ++i) dc[i] = k[i];
        } else {
          dc = model::lumaDc(k, c.qp, c.levelScale[0], rg);
          // The scaled DC values are written back for both Intra16x16 forms, unlike the block
          // residuals, which only the scaled form stores.
          for (int i = 0; i < 16; ++i) k[i] = int16_t(dc[i]);
        }
        pos += 16;
      }
      for (int k = 0; k < 16; ++k) {
        int x, y;
        blockPos(4, k, x, y);
        const bool coded = (c.cbp >> (1 + k)) & 1;
        // dc is laid out by position, not by decoding order: block k = 2 sits at (0, 4) and takes
        // dc[4].
        const int64_t d = dc[size_t((y / 4) * 4 + x / 4)];
        // Without a transform the DC does not spread over the block, so it changes just the
        // top-left sample.
        if (lossless && !coded) {
          c.out(x, y) = model::clip1(c.out(x, y) + d);
          continue;
        }
        residual(x, y, d, coded, scaledWriteBack);
      }
    }
  } else {
    bool fellBack = false;
    for (int k = 0; k < nBlocks; ++k) {
      int x, y;
      blockPos(n, k, x, y);
      const model::Neighbours nb = blockNeighbours(x, y, n, c.rows, e);
      // The flag is sticky: one block that needed a missing neighbour turns the status of the
      // whole macroblock into a warning. The 8x8 model reports nothing of the kind.
      if (n == 4)
        fellBack |= model::predict4x4(c.out, x, y, c.modes[size_t(k)], nb);
      else
        model::predict8x8(c.out, x, y, c.modes[size_t(k)], nb);
      // The residual must be added before the next iteration, since the next block predicts from
      // these finished samples.
      if ((c.cbp >> (firstBit + k)) & 1) residual(x, y, std::nullopt, true, scaledWriteBack);
    }
    if (fellBack) c.status = StatusIntraFallbackWarning;
  }
  c.consumed = pos;
  return rg.ok;
}

// Random conforming case of a form.
Case randomCase(Form f, int i) {
  // Each failed attempt draws a completely new case with smaller levels. The edge combination
  // survives because it depends on i alone.
  for (int shrink = 0;; ++shrink) {
    Case c;
    c.form = f;
    c.rows = isHalf(f) ? 8 : 16;
    c.area = randomArea(16, c.rows);
    c.edge = edgeFlagsCombination(i % 16);  // every combination in turn
    if (zt::randInt(0, 3) == 0) c.edge |= uint32_t(zt::randInt(0, 0xFF)) << 8;  // only the low byte counts
    c.qp = int32_t(zt::randInt(0, 51));
    c.bypass = uint8_t(zt::randInt(0, 3) == 0 ? zt::randInt(1, 255) : 0);
    // Raises the share of lossless cases, which would otherwise need qp 0 to come up by chance.
    if (c.bypass && zt::randInt(0, 1)) c.qp = 0;
    const int n = is8x8(f) ? 8 : 4;
    const int nBlocks = (c.rows / n) * (16 / n);
    const int firstBit = (isHalf(f) || is8x8(f)) ? 0 : 1;
    const int pattern = int(zt::randInt(0, 3));  // none, all, random, random with the DC
    uint32_t cbp = uint32_t(zt::randInt(0, 0x7FFFFFFF));
    if (pattern == 1) cbp = ~0u;
    // Clears the bits this form reads, and bit 0, but leaves the higher ones random. For 16 blocks
    // starting at bit 1 the cleared mask is 0x1FFFF.
    if (pattern == 0) cbp &= ~((((1u << nBlocks) - 1) << firstBit) | 1u);
    c.cbp = cbp;
    const std::vector<int> w = randomWeights(n * n);
    // Must follow the last change of qp, because the table belongs to qp % 6.
    c.levelScale = n == 8 ? model::levelScale8(c.qp % 6, w) : model::levelScale4(c.qp % 6, isScaled(f) ? w
                                                                                  : std::vector<int>(16, 16));
    c.modes.resize(size_t(nBlocks));
    for (auto& m : c.modes) m = int32_t(zt::randInt(0, 8));
    // The neighbours this mode needs may be missing; expect then sets the matching error status.
    c.mode16 = int32_t(zt::randInt(0, 3));
    const bool lossless = isScaled(f) && c.bypass && c.qp == 0;
    // Appends one coded block. Lossless values are sample differences, so -255 to 255 covers the
    // full 8-bit span; other blocks get levels limited by shrink.
    const auto addBlock = [&](int len) {
      std::vector<int16_t> b(static_cast<size_t>(len));
      if (lossless)
        for (auto& v : b) v = int16_t(zt::randInt(-255, 255));
      else
        randomLevels(b.data(), len, shrink);
      c.coeffs.insert(c.coeffs.end(), b.begin(), b.end());
    };
    // The DC block goes first and the others follow in decoding order, matching the way expect
    // advances pos.
    if (isIntra16(f) && (c.cbp & 0x1FFFF) && (c.cbp & 1)) addBlock(16);
    if (!(isIntra16(f) && !(c.cbp & 0x1FFFF)))
      for (int k = 0; k < nBlocks; ++k)
        if ((c.cbp >> (firstBit + k)) & 1) addBlock(n * n);
    if (isInter(f) && !(c.cbp & (f == kInter8x8 ? 0xFu : 0x1FFFEu))) c.coeffs.clear();
    // expect also fills in the expected results, so it has to run on the case that is returned.
    // The cap ends the loop at shrink 13, when the largest magnitude is 30000 >> 13 = 3.
    if (expect(c) || shrink > 12) return c;
  }
}

void runCase(Case& c, Layout layout) {
  const Edge e = Edge::from(c.edge & 0xFF);
  // Inter forms get no neighbour access at all, so reading outside the macroblock body on a fenced
  // side faults.
  const std::vector<RowAccess> acc = lumaAccess(c.rows, e, !isInter(c.form));
  MbPlane plane(16, c.rows);
  // Must come before origin(), which depends on the layout, and before toPlane, which writes to
  // pages opened here.
  plane.configure(layout, acc);
  toPlane(c.area, plane.origin(), plane.step(), acc);
  CoeffBuffer buf(c.coeffs);
  int16_t* cursor = buf.data();
  const ZorStatus st = call(c, &cursor, plane.origin(), plane.step(), c.modes.data(), c.levelScale.data());
  ASSERT_EQ(st, c.status) << kFormNames[c.form];
  // Starts from the input area and replaces just the accessible samples. Closed neighbours
  // therefore compare equal to c.out, which kept them too.
  const model::Area got = fromPlane(c.area, plane.origin(), plane.step(), acc);
  if (c.status == StatusIntraNeighbourMissing) {
    EXPECT_EQ(got.v, c.area.v) << kFormNames[c.form];
    EXPECT_EQ(cursor, buf.data());
    return;
  }
  EXPECT_EQ(got.v, c.out.v) << kFormNames[c.form] << " qp " << c.qp << " cbp " << std::hex << c.cbp << " edge "
                            << c.edge;
  EXPECT_EQ(cursor - buf.data(), ptrdiff_t(c.consumed)) << kFormNames[c.form];
  EXPECT_EQ(buf.values(), c.coeffsAfter) << kFormNames[c.form];
}

TEST(LumaReconstruct, MatchesTheStandardOnRandomConformingMacroblocks) {
  for (int f = 0; f < kForms; ++f) {
    // Seeding per form keeps a form's cases the same when forms before it draw more or fewer
    // numbers.
    zt::reseed(100 + f);
    for (int i = 0; i < 300; ++i) {
      Case c = randomCase(Form(f), i);
      // Cases 0 to 63 use RightTight, 64 to 127 LeftTight, and so on. A run of 64 holds each of
      // the 16 edge combinations four times, so all of them meet both layouts.
      runCase(c, (i / 64) % 2 ? Layout::LeftTight : Layout::RightTight);
      if (HasFatalFailure()) return;
    }
  }
}

// ---- checks ------------------------------------------------------------------------

struct Args {
  int16_t* coeff;
  int16_t** pp;
  uint8_t* plane;
  int32_t step = 32, qp = 10;
  const int32_t* modes;
  const int16_t* ls;
  // All blocks coded, unless a row clears it.
  uint32_t cbp = ~0u;
};

// Each failing argument set returns its status with nothing written.
TEST(LumaReconstruct, ChecksInOrderAndWritesNothing) {
  std::vector<uint8_t> planeBuf(32 * 17 + 64, 77);
  std::vector<int16_t> coeffs(512, 5);
  const std::vector<int32_t> modes(16, 2);
  const std::vector<int16_t> ls(64, 16);
  struct Row {
    const char* what;
    int form;
    std::function<void(Args&)> change;
    ZorStatus status;
  };
  std::vector<Row> rows;
  for (int f = 0; f < kForms; ++f) {
    const bool hasModes = !isInter(Form(f)) && !isIntra16(Form(f));
    rows.push_back({"ppCoeff", f, [](Args& a) { a.pp = nullptr; }, StatusNullPointer});
    rows.push_back({"pSrcDst", f, [](Args& a) { a.plane = nullptr; }, StatusNullPointer});
    rows.push_back({"*ppCoeff", f, [](Args& a) { a.coeff = nullptr; }, StatusNullPointer});
    // A null coefficient pointer is refused even when no block would read from it.
    rows.push_back({"*ppCoeff with cbp 0", f, [](Args& a) { a.coeff = nullptr, a.cbp = 0; }, StatusNullPointer});
    rows.push_back({"qp 52", f, [](Args& a) { a.qp = 52; }, StatusOutOfRange});
    rows.push_back({"qp -1", f, [](Args& a) { a.qp = -1; }, StatusOutOfRange});
    rows.push_back({"null beats qp", f, [](Args& a) { a.qp = 99, a.coeff = nullptr; }, StatusNullPointer});
    if (isScaled(Form(f))) {
      rows.push_back({"pLevelScale", f, [](Args& a) { a.ls = nullptr; }, StatusNullPointer});
      rows.push_back({"pLevelScale beats qp", f, [](Args& a) { a.ls = nullptr, a.qp = 60; }, StatusNullPointer});
    }
    if (hasModes) rows.push_back({"pModes", f, [](Args& a) { a.modes = nullptr; }, StatusNullPointer});
  }
  rows.push_back({"step 0", kIntraHalf, [](Args& a) { a.step = 0; }, StatusBadStep});
  rows.push_back({"step beats qp", kIntraHalf, [](Args& a) { a.step = -16, a.qp = 52; }, StatusBadStep});
  rows.push_back({"null beats step", kIntraHalf, [](Args& a) { a.step = 0, a.plane = nullptr; }, StatusNullPointer});
  for (int f : {kIntra16, kIntra_16}) {
    rows.push_back({"mode 4", f, [](Args&) {}, StatusOutOfRange});
    rows.push_back({"qp beats mode", f, [](Args& a) { a.qp = 52; }, StatusOutOfRange});
  }
  for (const Row& r : rows) {
    Args a{coeffs.data(), nullptr, planeBuf.data() + 32, 32, 10, modes.data(), ls.data()};
    // Set before the change runs, so a row can null either pp itself or the pointer it refers to.
    a.pp = &a.coeff;
    r.change(a);
    Case c;
    c.form = Form(r.form);
    c.cbp = a.cbp;
    c.qp = a.qp;
    // The label is functional here: rows whose text contains lower-case "mode" run with the
    // invalid mode 4. "pModes" does not match because of its capital M.
    c.mode16 = std::string(r.what).find("mode") != std::string::npos ? 4 : 0;
    int16_t* entry = a.coeff;
    zt::Snapshot snap;
    snap.add(planeBuf.data(), planeBuf.size()).add(coeffs.data(), coeffs.size() * 2);
    EXPECT_STATUS_NOTHING_WRITTEN(call(c, a.pp, a.plane, a.step, a.modes, a.ls), r.status, snap);
    if (a.pp) {
      EXPECT_EQ(*a.pp, entry) << kFormNames[r.form] << ": " << r.what;
    }
    if (HasFailure()) {
      ADD_FAILURE() << kFormNames[r.form] << ": " << r.what;
      return;
    }
  }
}

// A mode above 8 stops at its block: earlier blocks stay written, the cursor
// keeps its entry value, later blocks are untouched.
TEST(LumaReconstruct, ModeAboveEightStopsAtItsBlock) {
  zt::reseed(7);
  for (int f : {kIntra, kIntra4x4, kIntraHalf, kIntraHalf4x4, kIntra8x8, kIntraHalf8x8}) {
    Case c = randomCase(Form(f), int(zt::randInt(0, 15)));
    // Picks the last or the second to last block as the bad one.
    const int bad = int(c.modes.size()) - 1 - int(zt::randInt(0, 1));
    const int n = is8x8(Form(f)) ? 8 : 4;
    {  // blocks before `bad` as the model reconstructs them
      Case full = c;
      // Valid modes from the bad block on let the model run to the end; its samples there are not
      // compared.
      for (size_t k = size_t(bad); k < full.modes.size(); ++k) full.modes[k] = 0;
      expect(full);
      c.out = full.out;
    }
    c.modes[size_t(bad)] = 9 + int32_t(zt::randInt(0, 1000));
    const Edge e = Edge::from(c.edge & 0xFF);
    const std::vector<RowAccess> acc = lumaAccess(c.rows, e, true);
    MbPlane plane(16, c.rows);
    plane.configure(Layout::LeftTight, acc);
    toPlane(c.area, plane.origin(), plane.step(), acc);
    CoeffBuffer buf(c.coeffs);
    int16_t* cursor = buf.data();
    EXPECT_EQ(call(c, &cursor, plane.origin(), plane.step(), c.modes.data(), c.levelScale.data()), StatusOutOfRange)
        << kFormNames[f];
    EXPECT_EQ(cursor, buf.data());
    const model::Area got = fromPlane(c.area, plane.origin(), plane.step(), acc);
    for (int k = 0; k < int(c.modes.size()); ++k) {
      int x, y;
      blockPos(n, k, x, y);
      for (int yy = 0; yy < n; ++yy)
        for (int xx = 0; xx < n; ++xx)
          EXPECT_EQ(got(x + xx, y + yy), k < bad ? c.out(x + xx, y + yy) : c.area(x + xx, y + yy))
              << kFormNames[f] << " block " << k;
    }
  }
}

// ---- hand-worked cases -------------------------------------------------------------

TEST(LumaReconstruct, HandWorkedInterBlocks) {
  // qp 0, block 1 only: coefficient 0 = 4 gives d = 40, residual (40 + 32) >> 6 = 1 on block 1 (x 4..7).
  std::vector<uint8_t> p(16 * 16, 100);
  std::vector<int16_t> k(16, 0);
  // With flat weights the scale at position 0 is 16 * 10 = 160, so 4 * 160 = 640 and (640 + 8) >>
  // 4 gives the 40 above.
  k[0] = 4;
  int16_t* cur = k.data();
  EXPECT_EQ(zoriReconstructLumaInterMB_H264_16s8u_C1R(&cur, p.data(), 16, 0x4, 0), StatusOk);
  EXPECT_EQ(cur, k.data() + 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(p[size_t(16 * y + x)], (x >= 4 && x < 8 && y < 4) ? 101 : 100);
  // cbp with only bit 0 touches nothing.
  cur = k.data();
  EXPECT_EQ(zoriReconstructLumaInterMB_H264_16s8u_C1R(&cur, p.data(), 16, 0x1, 0), StatusOk);
  EXPECT_EQ(cur, k.data());
  // Clamping: prediction 250 plus +10 gives 255; 3 minus 10 gives 0 (lossless).
  std::vector<uint8_t> q(16 * 16, 250);
  std::vector<int16_t> l(16, 10);
  // The first eight values, rows 0 and 1, stay +10; rows 2 and 3 become -10 and meet the samples
  // set to 3.
  for (int i = 8; i < 16; ++i) l[size_t(i)] = -10;
  for (int y = 2; y < 4; ++y)
    for (int x = 0; x < 4; ++x) q[size_t(16 * y + x)] = 3;
  const std::vector<int16_t> ls(16, 16);
  cur = l.data();
  EXPECT_EQ(zoriReconstructLumaInter4x4MB_H264_16s8u_C1R(&cur, q.data(), 16, 0x2, 0, ls.data(), 1), StatusOk);
  EXPECT_EQ(q[0], 255);
  EXPECT_EQ(q[2 * 16], 0);
}

TEST(LumaReconstruct, HandWorkedIntra16x16) {
  // Mode 2 with top and left missing predicts 128; cbp 0 leaves the cursor.
  std::vector<uint8_t> p(17 * 17, 9);
  std::vector<int16_t> k(16, 0);
  int16_t* cur = k.data();
  // Origin at row 1, column 1, so a top row and left column of 9s exist in memory. Using them
  // despite the edge flags would give 9 instead of 128.
  uint8_t* o = p.data() + 17 + 1;
  EXPECT_EQ(zoriReconstructLumaIntra16x16MB_H264_16s8u_C1R(&cur, o, 17, 2, 0, 20, 0x15), StatusOk);
  EXPECT_EQ(cur, k.data());
  EXPECT_EQ(o[0], 128);
  EXPECT_EQ(o[15 * 17 + 15], 128);
  // Lossless with the DC block only: each block's top-left sample gets its DC.
  for (int i = 0; i < 16; ++i) k[size_t(i)] = int16_t(i);
  cur = k.data();
  const std::vector<int16_t> ls(16, 16);
  // Edge 0x15 marks left, top and top-left as missing. The sample at (4, 8) belongs to raster
  // block 2 * 4 + 1 = 9 and becomes 137.
  EXPECT_EQ(zoriReconstructLumaIntra_16x16MB_H264_16s8u_C1R(&cur, o, 17, 2, 0x1, 0, 0x15, ls.data(), 1), StatusOk);
  EXPECT_EQ(cur, k.data() + 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(o[17 * y + x], (x % 4 == 0 && y % 4 == 0) ? 128 + (y / 4) * 4 + x / 4 : 128);
}

}  // namespace
