// Chroma 4:2:0 exports (two-plane and interleaved) against the model on
// random conforming inputs, with guarded planes and coefficients; check
// order, the split-left qp rule and hand-worked cases.
#include <gtest/gtest.h>

#include "scene.h"
#include "zorvc.h"

namespace {

using namespace mbtest;

// kInter adds the residual to what the plane already holds, kIntra predicts from the neighbours
// first, and kSplit does so with separate availability for the upper and lower half of the left
// edge.
enum Kind { kInter, kIntra, kSplit };

struct Form {
  const char* name;
  // c2r means one interleaved plane instead of two. scaled means the export takes level-scale
  // tables, a qp for each plane and the bypass flag.
  bool c2r, scaled;
  Kind kind;
  bool alias;  // the second name of a split-left two-plane function
};

constexpr Form kForms[] = {
    {"InterMB_P2R", false, false, kInter, false},   {"InterMB_C2R", true, false, kInter, false},
    {"Inter4x4MB_P2R", false, true, kInter, false}, {"Inter4x4MB_C2R", true, true, kInter, false},
    {"IntraMB_P2R", false, false, kIntra, false},   {"IntraMB_C2R", true, false, kIntra, false},
    {"Intra4x4MB_P2R", false, true, kIntra, false}, {"Intra4x4MB_C2R", true, true, kIntra, false},
    {"HalfsMB_P2R", false, false, kSplit, false},   {"HalvesMB_P2R", false, false, kSplit, true},
    {"HalvesMB_C2R", true, false, kSplit, false},   {"Halfs4x4MB_P2R", false, true, kSplit, false},
    {"Halves4x4MB_P2R", false, true, kSplit, true},
};

struct Call {
  // Points at the caller's coefficient cursor, which the exports advance past what they consume.
  int16_t** pp;
  uint8_t *u, *v;  // v unused for C2R (u is the interleaved plane)
  int32_t step;
  uint32_t mode, cbp;
  // The unscaled exports take one qp for both planes; call() passes qpU and drops qpV.
  int32_t qpU, qpV;
  uint32_t edge, lowerLeft;
  const int16_t *lsU, *lsV;
  int32_t bypass;
};

// Maps one uniform argument set to the signature of each export, so the tests can loop over
// kForms. Arguments that a signature lacks are dropped silently.
ZorStatus call(const Form& f, const Call& a) {
  // The two-plane exports take these flags as bytes while the interleaved ones take 32 bits. Bits
  // above the low eight are therefore lost for P2R, and a bypass of 256 would become 0.
  const uint8_t e8 = uint8_t(a.edge), ll8 = uint8_t(a.lowerLeft), b8 = uint8_t(a.bypass);
  switch (f.kind) {
    case kInter:
      if (!f.scaled)
        return f.c2r ? zoriReconstructChromaInterMB_H264_16s8u_C2R(a.pp, a.u, a.step, a.cbp, a.qpU)
                     : zoriReconstructChromaInterMB_H264_16s8u_P2R(a.pp, a.u, a.v, a.step, a.cbp, a.qpU);
      return f.c2r ? zoriReconstructChromaInter4x4MB_H264_16s8u_C2R(a.pp, a.u, a.step, a.cbp, a.qpU, a.qpV, a.lsU,
                                                                    a.lsV, a.bypass)
                   : zoriReconstructChromaInter4x4MB_H264_16s8u_P2R(a.pp, a.u, a.v, a.step, a.cbp, a.qpU, a.qpV,
                                                                    a.lsU, a.lsV, b8);
    case kIntra:
      if (!f.scaled)
        return f.c2r ? zoriReconstructChromaIntraMB_H264_16s8u_C2R(a.pp, a.u, a.step, a.mode, a.cbp, a.qpU, a.edge)
                     : zoriReconstructChromaIntraMB_H264_16s8u_P2R(a.pp, a.u, a.v, a.step, a.mode, a.cbp, a.qpU, e8);
      return f.c2r ? zoriReconstructChromaIntra4x4MB_H264_16s8u_C2R(a.pp, a.u, a.step, a.mode, a.cbp, a.qpU, a.qpV,
                                                                    a.edge, a.lsU, a.lsV, a.bypass)
                   : zoriReconstructChromaIntra4x4MB_H264_16s8u_P2R(a.pp, a.u, a.v, a.step, a.mode, a.cbp, a.qpU,
                                                                    a.qpV, e8, a.lsU, a.lsV, b8);
    // Handles kSplit. The interleaved case is tested first because kForms has no scaled
    // interleaved split form.
    default:
      if (f.c2r)
        return zoriReconstructChromaIntraHalvesMB_H264_16s8u_C2R(a.pp, a.u, a.step, a.mode, a.cbp, a.qpU, a.edge,
                                                                 a.lowerLeft);
      if (!f.scaled)
        return f.alias ? zoriReconstructChromaIntraHalvesMB_H264_16s8u_P2R(a.pp, a.u, a.v, a.step, a.mode, a.cbp,
                                                                           a.qpU, e8, ll8)
                       : zoriReconstructChromaIntraHalfsMB_H264_16s8u_P2R(a.pp, a.u, a.v, a.step, a.mode, a.cbp,
                                                                          a.qpU, e8, ll8);
      return f.alias ? zoriReconstructChromaIntraHalves4x4MB_H264_16s8u_P2R(a.pp, a.u, a.v, a.step, a.mode, a.cbp,
                                                                            a.qpU, a.qpV, e8, ll8, a.lsU, a.lsV, b8)
                     : zoriReconstructChromaIntraHalfs4x4MB_H264_16s8u_P2R(a.pp, a.u, a.v, a.step, a.mode, a.cbp,
                                                                           a.qpU, a.qpV, e8, ll8, a.lsU, a.lsV, b8);
  }
}

// Carries the input of one call and, once expect() has run, the expected planes, coefficients,
// status and cursor advance.
struct Case {
  const Form* f;
  uint32_t mode = 0, cbp = 0, edge = 0, lowerLeft = 0;
  int32_t qp[2] = {0, 0};
  int32_t bypass = 0;
  std::vector<int16_t> ls[2];
  std::vector<int16_t> coeffs;
  model::Area area[2], out[2];
  std::vector<int16_t> coeffsAfter;
  ZorStatus status = StatusOk;
  // Counted in int16_t levels, not bytes, to match the pointer difference in runCase().
  size_t consumed = 0;
};

bool needsMissing(uint32_t mode, Edge e) {
  return (mode == 1 && !e.left) || (mode == 2 && !e.top) || (mode == 3 && !(e.left && e.top && e.topLeft));
}

// Expected planes, coefficients, status; false when not conforming.
bool expect(Case& c) {
  // Passed through the model's transforms to record whether values stay in range. Its final state
  // is the return value, which randomCase() uses to reject input.
  model::Range rg;
  const Form& f = *c.f;
  const Edge e = Edge::from(c.edge);
  // Bit 0 set means the lower half of the left edge is missing.
  const bool lowerLeft = !(c.lowerLeft & 1);
  // Results start as copies of the input, so an early return describes a call that changed neither
  // planes nor coefficients and left the cursor in place.
  c.out[0] = c.area[0];
  c.out[1] = c.area[1];
  c.coeffsAfter = c.coeffs;
  c.status = StatusOk;
  c.consumed = 0;
  if (f.kind == kIntra) {
    // The comma expression stores the status and returns true, because a refused call is still a
    // valid case to test.
    if (needsMissing(c.mode, e)) return c.status = StatusIntraNeighbourMissing, true;
    // A whole macroblock has one left flag, passed for the upper and the lower half. The split
    // branch below gives the halves their own flags.
    for (auto& o : c.out) model::predictChroma(o, int(c.mode), e.top, e.left, e.left);
  } else if (f.kind == kSplit) {
    if (!(c.mode == 0 || (c.mode == 2 && e.top))) return c.status = StatusIntraNeighbourMissing, true;
    for (auto& o : c.out) model::predictChroma(o, int(c.mode), e.top, e.left, lowerLeft);
    if (c.qp[0] > 39) return c.status = StatusOutOfRange, true;  // the prediction stays
  }
  // The mask covers bits 17 to 26: two DC flags, then four block flags for each plane. If none is
  // set the prediction stands and nothing is consumed.
  if (!(c.cbp & 0x7FE0000)) return true;
  // Walks the levels in stream order: 4 DC values of U, 4 of V, then 16 for each coded U block and
  // each coded V block. With everything coded that is 8 + 128 = 136.
  size_t pos = 0;
  std::array<int64_t, 4> dc[2] = {};
  bool lossless[2];
  for (int p = 0; p < 2; ++p) {
    // Decided for each plane by its own qp, so one plane can be lossless while the other is
    // transformed.
    lossless[p] = f.scaled && c.bypass && c.qp[p] == 0;
    if (!((c.cbp >> (17 + p)) & 1)) continue;
    int16_t* k = &c.coeffsAfter[pos];
    if (lossless[p]) {
      for (int i = 0; i < 4; ++i) dc[p][size_t(i)] = k[i];
    } else {
      dc[p] = model::chromaDc(k, c.qp[p], c.ls[p][0], rg);
      // The two-plane exports leave the transformed DC values in the coefficient buffer, while the
      // interleaved ones leave the buffer as it was. The same split applies to the 4x4 residuals
      // below.
      if (!f.c2r)
        for (int i = 0; i < 4; ++i) k[i] = int16_t(dc[p][size_t(i)]);
    }
    pos += 4;
  }
  for (int p = 0; p < 2; ++p)
    for (int b = 0; b < 4; ++b) {
      const int x = 4 * (b % 2), y = 4 * (b / 2);
      // Blocks of U use bits 19 to 22 and blocks of V bits 23 to 26.
      const bool coded = (c.cbp >> ((p ? 23 : 19) + b)) & 1;
      const int64_t d = dc[p][size_t(b)];
      // A block without its own levels can still have a DC value, so it goes through the transform
      // with zeros in place of stored levels.
      int16_t zero[16] = {};
      int16_t* k = coded ? &c.coeffsAfter[pos] : zero;
      int64_t r[16];
      if (lossless[p]) {
        if (!coded) {
          // Without a transform the DC value is the residual of one sample, so the rest of the
          // block keeps its prediction.
          c.out[p](x, y) = model::clip1(c.out[p](x, y) + d);
          continue;
        }
        for (int i = 0; i < 16; ++i) r[i] = k[i];
        r[0] = d;
      } else {
        const auto rr = model::transform4x4(model::scale4x4(k, c.qp[p], c.ls[p].data(), d, rg), rg);
        for (int i = 0; i < 16; ++i) r[i] = rr[size_t(i)];
        if (coded && !f.c2r)
          for (int i = 0; i < 16; ++i) k[i] = int16_t(rr[size_t(i)]);
      }
      model::addResidual(c.out[p], x, y, 4, r);
      if (coded) pos += 16;
    }
  c.consumed = pos;
  return rg.ok;
}

Case randomCase(const Form& f, int i) {
  // Draws whole new cases until expect() finds one in range, passing a larger shrink to
  // randomLevels() each time. The loop ends at shrink 13 whatever the answer.
  for (int shrink = 0;; ++shrink) {
    Case c;
    c.f = &f;
    for (auto& a : c.area) a = randomArea(8, 8);
    c.edge = edgeFlagsCombination(i % 16);  // every combination in turn
    // Changes every 16 cases, so 64 consecutive cases cover each edge combination with each of the
    // four values.
    c.lowerLeft = uint32_t((i / 16) % 4);
    c.mode = uint32_t(zt::randInt(0, 3));
    // The flat split exports accept a qp up to 51 and refuse 40..51 only after predicting, so
    // those values belong among the ordinary cases.
    const int32_t maxQp = (f.kind == kSplit && !f.scaled) ? 51 : 39;
    c.qp[0] = int32_t(zt::randInt(0, maxQp));
    c.qp[1] = f.scaled ? int32_t(zt::randInt(0, 39)) : c.qp[0];
    if (f.scaled && zt::randInt(0, 2) == 0) {
      // Limited to 1..255 for two-plane forms, so that the narrowing to a byte in call() cannot
      // turn the flag into 0.
      c.bypass = f.c2r ? int32_t(zt::randInt(1, 1 << 20)) : int32_t(zt::randInt(1, 255));
      // One plane is made lossless at random, and half of the time both are. This must come before
      // the level scales are built, as they depend on qp % 6.
      c.qp[zt::randInt(0, 1)] = 0;
      if (zt::randInt(0, 1)) c.qp[0] = c.qp[1] = 0;
    }
    for (int p = 0; p < 2; ++p)
      c.ls[p] = model::levelScale4(c.qp[p] % 6, f.scaled ? randomWeights(16) : std::vector<int>(16, 16));
    // Patterns 0 to 2 force everything coded, nothing coded and DC alone; 3 and 4 keep random
    // flags. Bits outside the mask stay random except in pattern 0, and must have no effect.
    const int pattern = int(zt::randInt(0, 4));
    uint32_t cbp = uint32_t(zt::randInt(0, 0x7FFFFFFF));
    if (pattern == 0) cbp = 0x7FE0000;
    if (pattern == 1) cbp &= ~0x7FE0000u;
    if (pattern == 2) cbp = (cbp & ~0x7FE0000u) | (cbp & 0x60000);  // DC only
    c.cbp = cbp;
    // Levels are appended in the order in which expect() reads them, DC of both planes first;
    // changing one side alone would shift every later block.
    for (int p = 0; p < 2; ++p) {
      const bool lossless = f.scaled && c.bypass && c.qp[p] == 0;
      if ((cbp >> (17 + p)) & 1) {
        int16_t d[4];
        for (auto& v : d) v = int16_t(lossless ? zt::randInt(-300, 300) : 0);
        if (!lossless) randomLevels(d, 4, shrink);
        c.coeffs.insert(c.coeffs.end(), d, d + 4);
      }
    }
    for (int p = 0; p < 2; ++p)
      for (int b = 0; b < 4; ++b)
        if ((cbp >> ((p ? 23 : 19) + b)) & 1) {
          const bool lossless = f.scaled && c.bypass && c.qp[p] == 0;
          int16_t k[16];
          if (lossless)
            for (auto& v : k) v = int16_t(zt::randInt(-255, 255));
          else
            randomLevels(k, 16, shrink);
          c.coeffs.insert(c.coeffs.end(), k, k + 16);
        }
    if (!(cbp & 0x7FE0000)) c.coeffs.clear();
    if (expect(c) || shrink > 12) return c;
  }
}

// Row access of the chroma area of one plane.
std::vector<RowAccess> chromaAccess(const Case& c) {
  const bool nb = c.f->kind != kInter;
  const Edge e = Edge::from(c.edge);
  // Entry 0 is the row above the block and entries 1 to 8 are its own rows.
  std::vector<RowAccess> a(9);
  a[0] = {nb && e.topLeft, nb && e.top, false};
  for (int y = 0; y < 8; ++y) {
    // In split forms rows 4 to 7 take their left availability from lowerLeft instead of the edge
    // flags.
    const bool left = c.f->kind == kSplit && y >= 4 ? !(c.lowerLeft & 1) : e.left;
    a[size_t(y + 1)] = {nb && left, true, false};
  }
  return a;
}

void runCase(Case& c, Layout layout) {
  const Form& f = *c.f;
  const std::vector<RowAccess> acc = chromaAccess(c);
  MbPlane plane(f.c2r ? 16 : 8, 8, f.c2r ? 1 : 2);
  plane.configure(layout, acc);
  // For interleaved planes V starts one byte after U and both advance by a lane of 2. The model
  // can then treat either layout as two 8x8 areas.
  uint8_t* o[2] = {plane.origin(0), f.c2r ? plane.origin(0) + 1 : plane.origin(1)};
  const int lane = f.c2r ? 2 : 1;
  for (int p = 0; p < 2; ++p) toPlane(c.area[p], o[p], plane.step(), acc, lane, 0);
  CoeffBuffer buf(c.coeffs);
  int16_t* cursor = buf.data();
  const Call a{&cursor, plane.origin(0), o[1], plane.step(), c.mode, c.cbp, c.qp[0], c.qp[1],
               c.edge, c.lowerLeft, c.ls[0].data(), c.ls[1].data(), c.bypass};
  const ZorStatus st = call(f, a);
  ASSERT_EQ(st, c.status) << f.name << " mode " << c.mode << " edge " << c.edge;
  for (int p = 0; p < 2; ++p) {
    const model::Area got = fromPlane(c.area[p], o[p], plane.step(), acc, lane, 0);
    EXPECT_EQ(got.v, c.out[p].v) << f.name << " plane " << p << " qp " << c.qp[p] << " cbp " << std::hex << c.cbp
                                 << " edge " << c.edge << " mode " << c.mode << " bypass " << c.bypass;
  }
  // On refused calls consumed is 0, so this also checks that the cursor did not move.
  EXPECT_EQ(cursor - buf.data(), ptrdiff_t(c.consumed)) << f.name;
  EXPECT_EQ(buf.values(), c.coeffsAfter) << f.name;
}

TEST(ChromaReconstruct, MatchesTheStandardOnRandomConformingMacroblocks) {
  int i = 0;
  for (const Form& f : kForms) {
    // Seeding by the index in kForms gives each form its own repeatable sequence, however many
    // numbers the forms before it drew.
    zt::reseed(200 + uint64_t(&f - kForms));
    for (int n = 0; n < 300; ++n, ++i) {
      Case c = randomCase(f, n);
      // The layout flips every 64 cases, which is one full cycle of the edge and lowerLeft
      // combinations.
      runCase(c, (n / 64) % 2 ? Layout::LeftTight : Layout::RightTight);
      if (HasFailure()) return;
    }
  }
}

TEST(ChromaReconstruct, ChecksInOrderAndWritesNothing) {
  std::vector<uint8_t> u(32 * 9 + 64, 60), v(32 * 9 + 64, 70);
  std::vector<int16_t> coeffs(160, 3);
  const std::vector<int16_t> ls(16, 16);
  struct Row {
    const char* what;
    std::function<bool(const Form&)> applies;
    // Gets the cursor by reference as well, so a row can make *ppCoeff null while ppCoeff itself
    // stays valid.
    std::function<void(Call&, int16_t*&)> change;
    ZorStatus status;
  };
  const auto all = [](const Form&) { return true; };
  const auto scaled = [](const Form& f) { return f.scaled; };
  // These forms are left out of the qp 40 row because they refuse 40..51 only after writing the
  // prediction; their upfront limit is tested with 52.
  const auto flatSplit = [](const Form& f) { return f.kind == kSplit && !f.scaled; };
  const auto notFlatSplit = [](const Form& f) { return !(f.kind == kSplit && !f.scaled); };
  const auto flatC2R = [](const Form& f) { return f.c2r && !f.scaled; };
  const auto intra = [](const Form& f) { return f.kind == kIntra; };
  const auto split = [](const Form& f) { return f.kind == kSplit; };
  const std::vector<Row> rows = {
      {"ppCoeff", all, [](Call& a, int16_t*&) { a.pp = nullptr; }, StatusNullPointer},
      {"*ppCoeff", all, [](Call&, int16_t*& c) { c = nullptr; }, StatusNullPointer},
      {"plane U/UV", all, [](Call& a, int16_t*&) { a.u = nullptr; }, StatusNullPointer},
      {"plane V", [](const Form& f) { return !f.c2r; }, [](Call& a, int16_t*&) { a.v = nullptr; },
       StatusNullPointer},
      {"pLevelScaleU", scaled, [](Call& a, int16_t*&) { a.lsU = nullptr; }, StatusNullPointer},
      {"pLevelScaleV beats qp", scaled, [](Call& a, int16_t*&) { a.lsV = nullptr, a.qpU = 99; }, StatusNullPointer},
      {"qp 40", notFlatSplit, [](Call& a, int16_t*&) { a.qpU = 40; }, StatusOutOfRange},
      {"qp -1", all, [](Call& a, int16_t*&) { a.qpU = -1; }, StatusOutOfRange},
      {"qpV 40", scaled, [](Call& a, int16_t*&) { a.qpV = 40; }, StatusOutOfRange},
      {"qp 52", flatSplit, [](Call& a, int16_t*&) { a.qpU = 52; }, StatusOutOfRange},
      {"step 0", flatC2R, [](Call& a, int16_t*&) { a.step = 0; }, StatusBadStep},
      {"qp beats step", flatC2R, [](Call& a, int16_t*&) { a.step = 0, a.qpU = 60; }, StatusOutOfRange},
      {"mode 4", intra, [](Call& a, int16_t*&) { a.mode = 4; }, StatusOutOfRange},
      {"step beats mode", [](const Form& f) { return f.c2r && !f.scaled && f.kind == kIntra; },
       [](Call& a, int16_t*&) { a.step = 0, a.mode = 4; }, StatusBadStep},
      {"*ppCoeff with cbp 0", all, [](Call& a, int16_t*& c) { c = nullptr, a.cbp = 0; }, StatusNullPointer},
      {"mode -1", intra, [](Call& a, int16_t*&) { a.mode = ~0u; }, StatusOutOfRange},
      {"mode 1 left missing", intra, [](Call& a, int16_t*&) { a.mode = 1, a.edge = 0x01; },
       StatusIntraNeighbourMissing},
      {"mode 2 top missing", intra, [](Call& a, int16_t*&) { a.mode = 2, a.edge = 0x04; },
       StatusIntraNeighbourMissing},
      {"mode 3 top-left missing", intra, [](Call& a, int16_t*&) { a.mode = 3, a.edge = 0x10; },
       StatusIntraNeighbourMissing},
      {"split mode 1", split, [](Call& a, int16_t*&) { a.mode = 1; }, StatusIntraNeighbourMissing},
      {"split mode 3", split, [](Call& a, int16_t*&) { a.mode = 3; }, StatusIntraNeighbourMissing},
      {"split mode 7", split, [](Call& a, int16_t*&) { a.mode = 7; }, StatusIntraNeighbourMissing},
      {"split mode 2 top missing", split, [](Call& a, int16_t*&) { a.mode = 2, a.edge = 0x04; },
       StatusIntraNeighbourMissing},
  };
  for (const Form& f : kForms)
    for (const Row& r : rows) {
      if (!r.applies(f)) continue;
      int16_t* cursor = coeffs.data();
      // A valid starting call: step 32, mode 0, everything coded, qp 10 and no neighbour missing.
      // The offset of 32 + 2 leaves room for the row above and the left column.
      Call a{&cursor, u.data() + 32 + 2, v.data() + 32 + 2, 32, 0, 0x7FE0000, 10, 10, 0, 0, ls.data(), ls.data(), 0};
      r.change(a, cursor);
      // Taken after the change, since some rows set the cursor to null and it must then still be
      // null afterwards.
      int16_t* entry = cursor;
      zt::Snapshot snap;
      snap.add(u.data(), u.size()).add(v.data(), v.size()).add(coeffs.data(), coeffs.size() * 2);
      EXPECT_STATUS_NOTHING_WRITTEN(call(f, a), r.status, snap);
      EXPECT_EQ(cursor, entry);
      if (HasFailure()) {
        ADD_FAILURE() << f.name << ": " << r.what;
        return;
      }
    }
}

// Hand-worked values.
TEST(ChromaReconstruct, HandWorkedDcBlocks) {
  struct Row {
    int32_t qp;
    int16_t c0;
    int add;
  };
  // d = (dcFactor * c0) >> 1 for every block; residual (d + 32) >> 6.
  for (const Row& r : {Row{0, 16, 1}, Row{6, 16, 3}, Row{0, -1, 0}}) {
    // At qp 0 the level 16 gives d = 80 and (80 + 32) >> 6 = 1. At qp 6 the scale doubles, so d =
    // 160 and the sum 192 >> 6 = 3. The level -1 gives d = -5, which rounds to 0.
    std::vector<uint8_t> u(8 * 8, 100), v(8 * 8, 50);
    int16_t k[4] = {r.c0, 0, 0, 0};
    int16_t* cur = k;
    // 0x20000 is bit 17, the DC of U. The V plane must therefore keep its value of 50 and the
    // cursor must move by 4.
    EXPECT_EQ(zoriReconstructChromaInterMB_H264_16s8u_P2R(&cur, u.data(), v.data(), 8, 0x20000, r.qp), StatusOk);
    EXPECT_EQ(cur, k + 4);
    for (uint8_t s : u) EXPECT_EQ(s, 100 + r.add);
    for (uint8_t s : v) EXPECT_EQ(s, 50);
  }
  // Lossless U, DC only: only the top-left sample of each block changes (200 + 100 -> 255).
  std::vector<uint8_t> uv(16 * 8, 200);
  // The four values belong to blocks 0 to 3. The last, -5, goes to the block at U sample (4, 4),
  // which is byte 8 of row 4 when interleaved: 200 - 5 = 195.
  int16_t k[4] = {100, 0, 0, -5};
  int16_t* cur = k;
  const std::vector<int16_t> ls(16, 16);
  // Bypass is on and the U qp is 0, which makes U lossless. The V qp is 10, but V has no coded
  // levels and so stays at 200.
  EXPECT_EQ(zoriReconstructChromaInter4x4MB_H264_16s8u_C2R(&cur, uv.data(), 16, 0x20000, 0, 10, ls.data(),
                                                           ls.data(), 1),
            StatusOk);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      int want = 200;
      if (x == 0 && y == 0) want = 255;
      if (x == 8 && y == 4) want = 195;
      EXPECT_EQ(uv[size_t(16 * y + x)], want) << x << "," << y;
    }
}

// Flat split-left with qp 40..51: the prediction is written, the cursor
// stays, -11.
TEST(ChromaReconstruct, SplitLeftFlatQpAbove39WritesThePrediction) {
  std::vector<uint8_t> u(9 * 9, 0), v(9 * 9, 0);
  // Row 0 is the top neighbour for vertical prediction. The block starts at index 10, row 1 and
  // column 1 of a 9x9 buffer.
  for (int x = 0; x < 9; ++x) u[size_t(x)] = 40, v[size_t(x)] = 80;
  // Four entries are enough although the flags announce 136 levels, because the call must stop
  // before it consumes coefficients.
  int16_t k[4] = {};
  int16_t* cur = k;
  EXPECT_EQ(zoriReconstructChromaIntraHalfsMB_H264_16s8u_P2R(&cur, u.data() + 10, v.data() + 10, 9, 2, 0x7FE0000,
                                                             45, 0x01, 1),
            StatusOutOfRange);
  EXPECT_EQ(cur, k);
  // Index 80 is the bottom-right sample of the block, so the prediction has reached the last row.
  EXPECT_EQ(u[10 + 9 * 7 + 7], 40);
  EXPECT_EQ(v[10 + 9 * 7 + 7], 80);
}

}  // namespace
