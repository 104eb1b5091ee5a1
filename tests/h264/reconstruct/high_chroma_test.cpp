// High-bit-depth and 4:2:2 chroma reconstruction against the model of the
// standard's process (bit depths 8..14, 4:2:0 and 4:2:2), against the 8-bit
// 4:2:0 forms at bit depth 8, shared and separate cursors, check order.
#include <gtest/gtest.h>

#include <array>

#include "high_scene.h"
#include "zorvc/h264_reconstruct.h"

using namespace hightest;
using mbtest::Layout;

namespace {

// The order carries meaning: forms come in threes as inter, intra, half, so f % 3 gives the kind.
// The 4:2:0 group comes first and the 8-bit group last, so single comparisons pick them out. A
// form inserted elsewhere breaks the predicates below, the depth loops and kNames together.
enum Form {
  kInter420, kIntra420, kHalf420,      // 32s16u 4:2:0
  kInter422, kIntra422, kHalf422,      // 32s16u 4:2:2
  kInter422b, kIntra422b, kHalf422b,   // 16s8u 4:2:2
  kForms
};
// Indexed by Form and used in failure messages, so it must keep the enum's order.
const char* kNames[kForms] = {"Inter420", "Intra420", "Half420", "Inter422", "Intra422", "Half422",
                              "Inter422 8-bit", "Intra422 8-bit", "Half422 8-bit"};

bool is420(Form f) { return f <= kHalf420; }
bool narrow(Form f) { return f >= kInter422b; }
bool isIntra(Form f) { return f % 3 == 1; }
bool isHalf(Form f) { return f % 3 == 2; }
// Chroma height in samples; the width is 8 in both formats. Callers derive the block count from it
// as 2 * rows / 4: 4 blocks for 4:2:0 and 8 for 4:2:2.
int rows(Form f) { return is420(f) ? 8 : 16; }

// One chroma plane's input. Bit 0 of cbp marks the DC block and bit 1 + b marks AC block b. dc and
// ac hold data for coded blocks alone, so their sizes are also the number of coefficients a call
// must consume. dcLs scales the DC block in 4:2:2 only; 4:2:0 uses ls[0] for that.
struct PlaneCase {
  int qp;
  uint32_t cbp;
  int32_t bypass, dcLs;
  std::vector<int16_t> ls;
  model::Area area;
  std::vector<int32_t> dc, ac;  // the DC block (when coded), then the coded AC blocks
};

// One complete call: form, prediction parameters and both planes. A set bit in edge or lowerLeft
// means that the neighbour is missing, so the zero defaults mean everything is available.
struct Case {
  Form f;
  int bitDepth;
  uint32_t mode = 0, edge = 0, lowerLeft = 0;
  bool shared = false;
  bool sixteen = false;  // intermediates kept to 16 bits (the 8-bit forms' range)
  PlaneCase pl[2];
};

// The model's output planes, plus whether both planes' intermediates stayed in the permitted
// range. Without conforming, the areas are no valid reference.
struct Expect {
  model::Area area[2];
  bool conforming;
};

// Both conditions are needed: a nonzero bypass at qp 1 still goes through scaling and transform,
// and so does qp 0 with bypass 0.
bool lossless(const PlaneCase& p) { return p.bypass != 0 && p.qp == 0; }

// Builds the reference result by predicting on a copy of the input area, then adding each 4x4
// residual in block order. One range tracker serves both planes, so an overflow in either marks
// the whole case as not conforming.
Expect expect(const Case& c) {
  Expect e{{c.pl[0].area, c.pl[1].area}, true};
  const int B = narrow(c.f) ? 8 : c.bitDepth;
  model::Range rg = narrow(c.f) || c.sixteen ? model::Range{} : conformingRange(B);
  // Edge bit 0 is left and bit 2 is top. The half forms split the left column and take the lower
  // half's availability from their own flag; for the others the lower half follows left.
  const bool top = !(c.edge & 4), left = !(c.edge & 1), lowerLeft = isHalf(c.f) ? !(c.lowerLeft & 1) : left;
  const int nb = 2 * rows(c.f) / 4;
  for (int i = 0; i < 2; ++i) {
    const PlaneCase& p = c.pl[i];
    if (isIntra(c.f) || isHalf(c.f)) model::predictChroma(e.area[i], int(c.mode), top, left, lowerLeft, B);
    // Stays zero when the DC block is not coded, so the loop below can pass a DC value for each
    // block without testing cbp again.
    std::array<int64_t, 8> dc{};
    if (p.cbp & 1) {
      // Lossless DC levels are used as they are, without the DC transform or scaling.
      if (lossless(p))
        for (int b = 0; b < nb; ++b) dc[size_t(b)] = p.dc[size_t(b)];
      else if (nb == 4) {
        // 4:2:0 scales DC with the first entry of the AC table at the same qp; the 4:2:2 branch
        // needs the separate dcLs, which randomCase derives for qp + 3.
        const auto d = model::chromaDc(p.dc.data(), p.qp, p.ls[0], rg);
        for (int b = 0; b < 4; ++b) dc[size_t(b)] = d[size_t(b)];
      } else {
        dc = chromaDc422(p.dc.data(), p.qp, p.dcLs, rg);
      }
    }
    // Moves only past coded blocks, because ac is packed. With cbp 0x9 (DC and block 2), block 2
    // reads ac[0..15], not ac[32..47].
    size_t at = 0;
    for (int b = 0; b < nb; ++b) {
      static constexpr int32_t kZero[16] = {};
      const int32_t* v = kZero;
      if ((p.cbp >> (1 + b)) & 1) {
        v = p.ac.data() + at;
        at += 16;
      }
      // Runs for uncoded AC blocks too, on zeros, since a block can still have a DC value from the
      // plane's DC block.
      const auto r = residual4x4(v, p.qp, p.ls.data(), dc[size_t(b)], lossless(p), rg);
      // Blocks run in rows of two: block 5 lands at x 4, y 8.
      model::addResidual(e.area[i], 4 * (b % 2), 4 * (b / 2), 4, r.data(), B);
    }
  }
  e.conforming = rg.ok;
  return e;
}

// Valid modes of a form for the edge flags.
std::vector<uint32_t> validModes(Form f, uint32_t edge) {
  // Inter forms have no mode argument; the single 0 keeps the random pick in randomCase uniform
  // over forms.
  if (!isIntra(f) && !isHalf(f)) return {0};
  // The half forms accept mode 0, and mode 2 only in 4:2:0 with the top row present.
  if (isHalf(f)) return is420(f) && !(edge & 4) ? std::vector<uint32_t>{0, 2} : std::vector<uint32_t>{0};
  std::vector<uint32_t> m = {0};
  if (!(edge & 1)) m.push_back(1);
  if (!(edge & 4)) m.push_back(2);
  // Mode 3 needs left, top and top-left together (bits 0, 2 and 4). With edge 0x10 the result is
  // {0, 1, 2}: only the corner is missing.
  if (!(edge & 0x15)) m.push_back(3);
  return m;
}

// Draws whole cases until the model reports that one conforms. Each retry passes a shrink value
// one higher to randomLevels, and that conforming case is the loop's only way out.
Case randomCase(Form f, int bitDepth, bool sixteen = false) {
  for (int shrink = 0;; ++shrink) {
    Case c;
    c.f = f;
    c.bitDepth = bitDepth;
    const int B = narrow(f) ? 8 : bitDepth, nb = 2 * rows(f) / 4;
    // The mask keeps just the left, top and top-left bits that the model and validModes look at.
    c.edge = mbtest::edgeFlagsCombination(int(zt::randInt(0, 15))) & 0x15;
    c.lowerLeft = uint32_t(zt::randInt(0, 1));
    const auto modes = validModes(f, c.edge);
    c.mode = modes[size_t(zt::randInt(0, int64_t(modes.size()) - 1))];
    // The 8-bit forms compared in sixteen mode have one cursor for both planes, so sharing is
    // forced there.
    c.shared = sixteen || zt::randInt(0, 1);
    c.sixteen = sixteen;
    // Drawn once for both planes because the 8-bit forms take one bypass byte. The limit of 0xFF
    // keeps a nonzero value nonzero after the cast to uint8_t.
    const int32_t bypass = zt::randInt(0, 3) == 0 ? int32_t(zt::randInt(1, 0xFF)) : 0;
    for (PlaneCase& p : c.pl) {
      // The upper bound follows the bit depth: 6 * 8 - 9 = 39 at depth 8, 51 at depth 10 and 75 at
      // depth 14.
      p.qp = int(zt::randInt(0, narrow(f) ? 39 : 6 * B - 9));
      // Extra weight on qp 0, without which lossless blocks, needing bypass as well, would be rare
      // at the larger qp ranges.
      if (zt::randInt(0, 5) == 0) p.qp = 0;
      // Outside sixteen mode the planes draw bypass separately, and the range reaches 0x100, whose
      // low byte is zero, so a form testing one byte alone would disagree with the model.
      p.bypass = sixteen ? bypass : (zt::randInt(0, 3) == 0 ? int32_t(zt::randInt(1, 0x100)) : 0);
      p.ls = model::levelScale4(p.qp % 6, mbtest::randomWeights(16));
      // Uses its own random weights, so a 4:2:2 form that took ls[0] in place of dcLs would
      // usually give different samples.
      p.dcLs = model::levelScale4((p.qp + 3) % 6, mbtest::randomWeights(16))[0];
      // Covers each combination of DC and AC bits: 0 to 31 for four blocks, 0 to 511 for eight.
      p.cbp = uint32_t(zt::randInt(0, (1 << (1 + nb)) - 1));
      // Sets one of bits 5 to 8 for 4:2:0 or 9 to 12 for 4:2:2. No coefficients are added for it,
      // so a form that acts on such a bit fails the consumed count.
      if (!sixteen && zt::randInt(0, 7) == 0) p.cbp |= 1u << (1 + nb + zt::randInt(0, 3));  // past the last block
      p.area = randomArea(8, rows(f), B);
      const int lim = narrow(f) || sixteen ? 4 : 0;  // 16-bit levels for the 8-bit forms
      if (p.cbp & 1) {
        p.dc.resize(size_t(nb));
        randomLevels(p.dc.data(), nb, B, shrink + 2 + lim);
      }
      for (int b = 0; b < nb; ++b)
        if ((p.cbp >> (1 + b)) & 1) {
          const size_t at = p.ac.size();
          p.ac.resize(at + 16);
          randomLevels(p.ac.data() + at, 16, B, shrink + lim);
        }
    }
    // The filter matters because equality with the model is only required while intermediates stay
    // in range.
    if (expect(c).conforming) return c;
  }
}

// Runs one form on guarded planes; coefficients in one shared buffer (U DC,
// V DC, U AC, V AC) or one per plane.
template <class S, class C>
struct Runner {
  // Uses neither S nor C, so the argument checks can call it for the 8-bit forms through a 16-bit
  // Runner. It also does not dereference pp, which lets a null array reach the function under
  // test.
  static ZorStatus call(const Case& c, const H264HighReconstructPlaneArgs* const* pp) {
    const int32_t u = c.pl[0].dcLs, v = c.pl[1].dcLs;
    switch (c.f) {
      case kInter420: return zoriReconstructChromaInter4x4_H264High_32s16u_IP2R(pp);
      case kIntra420: return zoriReconstructChromaIntra4x4_H264High_32s16u_IP2R(pp, c.mode, c.edge);
      case kHalf420: return zoriReconstructChromaIntraHalf4x4_H264High_32s16u_IP2R(pp, c.mode, c.edge, c.lowerLeft);
      case kInter422: return zoriReconstructChroma422Inter4x4_H264High_32s16u_IP2R(pp, u, v);
      case kIntra422: return zoriReconstructChroma422Intra4x4_H264High_32s16u_IP2R(pp, c.mode, c.edge, u, v);
      case kHalf422:
        return zoriReconstructChroma422IntraHalf4x4_H264High_32s16u_IP2R(pp, c.mode, c.edge, c.lowerLeft, u, v);
      case kInter422b: return zoriReconstructChroma422Inter4x4_H264High_16s8u_IP2R(pp, u, v);
      case kIntra422b: return zoriReconstructChroma422Intra4x4_H264High_16s8u_IP2R(pp, c.mode, c.edge, u, v);
      default:
        return zoriReconstructChroma422IntraHalf4x4_H264High_16s8u_IP2R(pp, c.mode, c.edge, c.lowerLeft, u, v);
    }
  }

  // consumed counts coefficients, not bytes, so results from 16-bit and 32-bit buffers compare
  // directly.
  struct Out {
    ZorStatus status;
    model::Area area[2];
    size_t consumed[2];
  };

  // Lays out planes and coefficients, makes the call, and reads the planes back. The access
  // description limits neighbours to those the edge flags declare present, and inter forms get
  // none.
  static Out run(const Case& c, Layout layout) {
    const int h = rows(c.f);
    const bool intra = isIntra(c.f) || isHalf(c.f);
    const bool top = intra && !(c.edge & 4), left = intra && !(c.edge & 1);
    const bool lowerLeft = isHalf(c.f) ? intra && !(c.lowerLeft & 1) : left;
    // Half forms are described as having no top-left access, whatever edge bit 4 says.
    const auto acc = chromaAccess(h, top, intra && !isHalf(c.f) && !(c.edge & 0x10), left, lowerLeft);
    // Plane width is given in bytes, hence the sample size factor; the step is divided back into
    // samples below because the records take it that way.
    mbtest::MbPlane plane(8 * int(sizeof(S)), h, 2);
    plane.configure(layout, acc);
    const int32_t step = plane.step() / int32_t(sizeof(S));
    S* o[2] = {reinterpret_cast<S*>(plane.origin(0)), reinterpret_cast<S*>(plane.origin(1))};
    const auto narrowed = [](const std::vector<int32_t>& v) { return std::vector<C>(v.begin(), v.end()); };
    std::vector<C> all[2];
    if (c.shared) {
      // This order is part of the contract for a shared cursor: both DC blocks come before any AC
      // block. The separate case keeps each plane's DC directly before its own AC.
      for (const auto* part : {&c.pl[0].dc, &c.pl[1].dc, &c.pl[0].ac, &c.pl[1].ac})
        for (int32_t x : *part) all[0].push_back(C(x));
    } else {
      for (int i = 0; i < 2; ++i) {
        all[i] = narrowed(c.pl[i].dc);
        for (int32_t x : c.pl[i].ac) all[i].push_back(C(x));
      }
    }
    mbtest::CoeffBufferOf<C> buf0(all[0]), buf1(all[1]);
    C* cur[2] = {buf0.data(), buf1.data()};
    H264HighReconstructPlaneArgs rec[2];
    for (int i = 0; i < 2; ++i) {
      mbtest::toPlane(c.pl[i].area, o[i], step, acc);
      const PlaneCase& p = c.pl[i];
      // When shared, both records point to the same cursor variable, so what U consumes moves V's
      // start. cur[1] then stays put and consumed[1] is 0.
      rec[i] = record(c.shared ? &cur[0] : &cur[i], o[i], step, p.cbp, p.qp, p.ls.data(), p.bypass,
                      i == 0 ? (narrow(c.f) ? -7 : c.bitDepth) : 99);  // V's depth (8-bit: any) unread
    }
    const H264HighReconstructPlaneArgs* pp[2] = {&rec[0], &rec[1]};
    Out out;
    out.status = call(c, pp);
    for (int i = 0; i < 2; ++i) out.area[i] = mbtest::fromPlane(c.pl[i].area, o[i], step, acc);
    out.consumed[0] = size_t(cur[0] - buf0.data());
    out.consumed[1] = size_t(cur[1] - buf1.data());
    return out;
  }
};

template <class S, class C>
void checkAgainstModel(const Case& c, int i) {
  const Expect e = expect(c);
  // The parity of i alternates the guard layout, so both tight sides are exercised over a run of
  // cases.
  const auto r = Runner<S, C>::run(c, i % 2 ? Layout::LeftTight : Layout::RightTight);
  const size_t n0 = c.pl[0].dc.size() + c.pl[0].ac.size(), n1 = c.pl[1].dc.size() + c.pl[1].ac.size();
  ASSERT_EQ(r.status, StatusOk) << kNames[c.f];
  // A shared cursor must end after both planes' coefficients; separate ones must each stop at the
  // end of their own plane.
  if (c.shared) {
    ASSERT_EQ(r.consumed[0], n0 + n1) << kNames[c.f];
  } else {
    ASSERT_EQ(r.consumed[0], n0) << kNames[c.f];
    ASSERT_EQ(r.consumed[1], n1) << kNames[c.f];
  }
  for (int p = 0; p < 2; ++p)
    ASSERT_EQ(r.area[p].v, e.area[p].v) << kNames[c.f] << " depth " << c.bitDepth << " plane " << p << " qp "
                                        << c.pl[p].qp << " cbp " << c.pl[p].cbp << " bypass " << c.pl[p].bypass
                                        << " mode " << c.mode << " edge " << c.edge << " shared " << c.shared;
}

}  // namespace

TEST(HighChromaReconstruct, MatchesTheStandardAtBitDepths8To14) {
  // 8-bit forms run at depth 8 alone with 300 cases each; the others get 60 at each of seven
  // depths, 420 in total.
  for (int f = 0; f < kForms; ++f)
    for (int B = 8; B <= (narrow(Form(f)) ? 8 : 14); ++B)
      for (int i = 0; i < (narrow(Form(f)) ? 300 : 60); ++i) {
        const Case c = randomCase(Form(f), B);
        if (narrow(c.f))
          checkAgainstModel<uint8_t, int16_t>(c, i);
        else
          checkAgainstModel<uint16_t, int32_t>(c, i);
      }
}

TEST(HighChromaReconstruct, AgreesWithThe8BitFormsAtDepth8) {
  for (const Form f : {kInter420, kIntra420, kHalf420})
    for (int i = 0; i < 200; ++i) {
      // The third argument limits the case to what the 8-bit interface can express: 16-bit
      // intermediates, one cursor, and one bypass value for both planes.
      const Case c = randomCase(f, 8, true);
      const auto hi = Runner<uint16_t, int32_t>::run(c, Layout::LeftTight);
      // The 8-bit form: one cursor, one coded-block word, one bypass byte.
      const bool top = !(c.edge & 4), left = !(c.edge & 1);
      const bool lowerLeft = isHalf(f) ? !(c.lowerLeft & 1) : left;
      const bool intra = f != kInter420;
      const auto acc = chromaAccess(8, intra && top, intra && !isHalf(f) && !(c.edge & 0x10), intra && left,
                                    intra && lowerLeft);
      mbtest::MbPlane plane(8, 8, 2);
      plane.configure(Layout::LeftTight, acc);
      std::vector<int16_t> all;
      for (const auto* part : {&c.pl[0].dc, &c.pl[1].dc, &c.pl[0].ac, &c.pl[1].ac})
        for (int32_t x : *part) all.push_back(int16_t(x));
      mbtest::CoeffBuffer buf(all);
      int16_t* cur = buf.data();
      uint32_t cbp = 0;
      // Packs two plane words into one: U DC at bit 17, V DC at 18, U AC at 19 to 22, V AC at 23
      // to 26. A plane cbp of 0x3 (DC and block 0) becomes 0xA0000 for U and 0x840000 for V.
      for (int p = 0; p < 2; ++p)
        cbp |= ((c.pl[p].cbp & 1) << (17 + p)) | (((c.pl[p].cbp >> 1) & 0xF) << (p ? 23 : 19));
      for (int p = 0; p < 2; ++p) mbtest::toPlane(c.pl[p].area, plane.origin(p), plane.step(), acc);
      const auto& u = c.pl[0];
      const auto& v = c.pl[1];
      const uint8_t bp = uint8_t(u.bypass);
      ZorStatus st;
      if (f == kInter420)
        st = zoriReconstructChromaInter4x4MB_H264_16s8u_P2R(&cur, plane.origin(0), plane.origin(1), plane.step(), cbp,
                                                             u.qp, v.qp, u.ls.data(), v.ls.data(), bp);
      else if (f == kIntra420)
        st = zoriReconstructChromaIntra4x4MB_H264_16s8u_P2R(&cur, plane.origin(0), plane.origin(1), plane.step(),
                                                             c.mode, cbp, u.qp, v.qp, uint8_t(c.edge), u.ls.data(),
                                                             v.ls.data(), bp);
      else
        st = zoriReconstructChromaIntraHalfs4x4MB_H264_16s8u_P2R(&cur, plane.origin(0), plane.origin(1), plane.step(),
                                                                  c.mode, cbp, u.qp, v.qp, uint8_t(c.edge),
                                                                  uint8_t(c.lowerLeft), u.ls.data(), v.ls.data(), bp);
      ASSERT_EQ(st, hi.status) << kNames[f];
      ASSERT_EQ(size_t(cur - buf.data()), hi.consumed[0]) << kNames[f];
      for (int p = 0; p < 2; ++p)
        ASSERT_EQ(mbtest::fromPlane(c.pl[p].area, plane.origin(p), plane.step(), acc).v, hi.area[p].v)
            << kNames[f] << " plane " << p << " qp " << c.pl[p].qp << " cbp " << cbp << " mode " << c.mode;
    }
}

namespace {

// A valid call of any form on plain buffers, for the argument checks.
struct Frame {
  std::vector<uint16_t> plane16 = std::vector<uint16_t>(size_t(10) * 18 * 2, 300);
  std::vector<uint8_t> plane8 = std::vector<uint8_t>(size_t(10) * 18 * 2, 100);
  std::vector<int32_t> c32 = std::vector<int32_t>(300, 3);
  std::vector<int16_t> c16 = std::vector<int16_t>(300, 3);
  std::vector<int16_t> ls = std::vector<int16_t>(16, 16);
  // Must be declared after the vectors, as members initialise in declaration order. These pointers
  // and pp refer into this object, so a copied Frame would still point at the original's data.
  int32_t* cur32[2] = {c32.data(), c32.data() + 150};
  int16_t* cur16[2] = {c16.data(), c16.data() + 150};
  H264HighReconstructPlaneArgs rec[2];
  const H264HighReconstructPlaneArgs* pp[2] = {&rec[0], &rec[1]};
  explicit Frame(Form f) {
    for (int i = 0; i < 2; ++i) {
      void* cur = narrow(f) ? static_cast<void*>(&cur16[i]) : static_cast<void*>(&cur32[i]);
      void* p = narrow(f) ? static_cast<void*>(plane8.data() + 10 * 18 * i + 11)
                          : static_cast<void*>(plane16.data() + 10 * 18 * i + 11);
      // The baseline is valid for all forms: everything coded, qp 20, no bypass, depth 10. Each
      // table row then spoils it in a chosen way.
      rec[i] = record(cur, p, 10, 0x1FF, 20, ls.data(), 0, 10);
    }
  }
  // Includes the cursors as well as samples and coefficients, so a call that advances a cursor
  // before refusing its arguments is noticed.
  zt::Snapshot snapshot() {
    zt::Snapshot s;
    s.add(plane16.data(), plane16.size() * 2).add(plane8.data(), plane8.size()).add(c32.data(), c32.size() * 4);
    s.add(c16.data(), c16.size() * 2).add(cur32, sizeof cur32).add(cur16, sizeof cur16);
    return s;
  }
};

}  // namespace

TEST(HighChromaReconstruct, ChecksInOrderAndWritesNothing) {
  // Some rows break two arguments at once; the expected status then shows which check comes first.
  // A zero step with qp -1 must report StatusBadStep.
  struct Mutation {
    const char* what;
    std::function<bool(Form)> applies;
    ZorStatus status;
    std::function<void(Frame&, Case&)> apply;
  };
  const auto all = [](Form) { return true; };
  const auto withStep = [](Form f) { return is420(f) || narrow(f); };
  const auto wide = [](Form f) { return !narrow(f); };
  const auto full = [](Form f) { return isIntra(f); };
  // Clears both widths, so one row serves forms with 16-bit and 32-bit coefficients.
  const auto nullCursorValue = [](Frame& fr, int i) {
    fr.cur32[i] = nullptr;
    fr.cur16[i] = nullptr;
  };
  // Pointer rows with nothing coded show that null is refused even when no coefficient would be
  // read. The qp rows pin the limit to U's depth: V qp 52 exceeds 51 at depth 10 although V's own
  // record says 14. The last row is the one success: an inter call without residual must leave
  // samples and cursors as they were.
  const std::vector<Mutation> table = {
      {"null array", all, StatusNullPointer, [](Frame& fr, Case&) { fr.pp[0] = nullptr; }},
      {"null U record", all, StatusNullPointer, [](Frame& fr, Case&) { fr.pp[0] = nullptr; }},
      {"null V record", all, StatusNullPointer, [](Frame& fr, Case&) { fr.pp[1] = nullptr; }},
      {"null V cursor", all, StatusNullPointer, [](Frame& fr, Case&) { fr.rec[1].ppCoeff = nullptr; }},
      {"null U plane", all, StatusNullPointer, [](Frame& fr, Case&) { fr.rec[0].pSrcDst = nullptr; }},
      {"null V cursor value, nothing coded", all, StatusNullPointer,
       [&](Frame& fr, Case&) { nullCursorValue(fr, 1), fr.rec[1].cbp = 0; }},
      {"null V table, nothing coded", all, StatusNullPointer,
       [](Frame& fr, Case&) { fr.rec[1].pLevelScale = nullptr, fr.rec[0].cbp = fr.rec[1].cbp = 0; }},
      {"V step 0 before qp -1", withStep, StatusBadStep,
       [](Frame& fr, Case&) { fr.rec[1].step = 0, fr.rec[0].qp = -1; }},
      {"U qp -1", all, StatusOutOfRange, [](Frame& fr, Case&) { fr.rec[0].qp = -1; }},
      {"V qp 52 by U's depth 10", wide, StatusOutOfRange,
       [](Frame& fr, Case&) { fr.rec[1].qp = 52, fr.rec[1].bitDepth = 14; }},
      {"U qp 40 at depth 8", wide, StatusOutOfRange,
       [](Frame& fr, Case&) { fr.rec[0].qp = 40, fr.rec[0].bitDepth = 8; }},
      {"V qp 40, 8-bit", [](Form f) { return narrow(f); }, StatusOutOfRange,
       [](Frame& fr, Case&) { fr.rec[1].qp = 40; }},
      {"qp before mode", [](Form f) { return f != kInter420 && f != kInter422 && f != kInter422b; },
       StatusOutOfRange, [](Frame& fr, Case& c) { fr.rec[0].qp = -1, c.mode = 7; }},
      {"mode 4", full, StatusOutOfRange, [](Frame&, Case& c) { c.mode = 4; }},
      {"plane without top-left", full, StatusIntraNeighbourMissing,
       [](Frame&, Case& c) { c.mode = 3, c.edge = 0x10; }},
      {"vertical without top", full, StatusIntraNeighbourMissing, [](Frame&, Case& c) { c.mode = 2, c.edge = 4; }},
      {"horizontal without left", full, StatusIntraNeighbourMissing,
       [](Frame&, Case& c) { c.mode = 1, c.edge = 1; }},
      {"split-left mode 1", [](Form f) { return isHalf(f); }, StatusIntraNeighbourMissing,
       [](Frame&, Case& c) { c.mode = 1; }},
      {"split-left 4:2:2 mode 2", [](Form f) { return isHalf(f) && !is420(f); }, StatusIntraNeighbourMissing,
       [](Frame&, Case& c) { c.mode = 2; }},
      {"split-left 4:2:0 vertical without top", [](Form f) { return f == kHalf420; }, StatusIntraNeighbourMissing,
       [](Frame&, Case& c) { c.mode = 2, c.edge = 4; }},
      {"nothing coded", [](Form f) { return f % 3 == 0; }, StatusOk,
       [](Frame& fr, Case&) { fr.rec[0].cbp = fr.rec[1].cbp = 0; }},
  };
  for (int f = 0; f < kForms; ++f)
    for (const Mutation& m : table) {
      if (!m.applies(Form(f))) continue;
      // A fresh frame for each row keeps one mutation from leaking into the next.
      Frame fr{Form(f)};
      Case c;
      c.f = Form(f);
      // With the default mode 0 and edge 0 the call is valid, so the status comes from the row's
      // mutation alone.
      c.pl[0].dcLs = c.pl[1].dcLs = 16;
      // Selected by its label: the array itself is a local argument that apply cannot replace.
      // Renaming the row would silently turn it into a second null U record case.
      const bool nullArray = std::string(m.what) == "null array";
      m.apply(fr, c);
      // Taken after the mutation, so that the row's own edits do not count as changes made by the
      // call.
      zt::Snapshot snap = fr.snapshot();
      const ZorStatus st = Runner<uint16_t, int32_t>::call(c, nullArray ? nullptr : fr.pp);
      EXPECT_EQ(st, m.status) << kNames[f] << ": " << m.what;
      EXPECT_TRUE(snap.unchanged()) << kNames[f] << ": " << m.what << " " << snap.changes();
    }
}

TEST(HighChromaReconstruct, HandWorkedBlocks) {
  {  // 4:2:0, qp 0, LS 160, U DC {16, 0, 0, 0}: every d = 80, every U sample + 1.
    // The lone DC level spreads to all four blocks: 16 * 160 >> 5 = 80. Each sample then gains (80
    // + 32) >> 6 = 1, taking 300 to 301. bypass is 0, so qp 0 does not make this lossless.
    Frame fr{kInter420};
    fr.ls[0] = 160;
    fr.c32[0] = 16, fr.c32[1] = fr.c32[2] = fr.c32[3] = 0;
    fr.rec[0].cbp = 1, fr.rec[1].cbp = 0, fr.rec[0].qp = 0;
    EXPECT_EQ(zoriReconstructChromaInter4x4_H264High_32s16u_IP2R(fr.pp), StatusOk);
    // The scaled DC values are written back over the input levels in the coefficient buffer.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fr.c32[size_t(i)], 80);
    const uint16_t* u = static_cast<uint16_t*>(fr.rec[0].pSrcDst);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(u[10 * y + x], 301);
    // Only the four DC levels are consumed; V has nothing coded and U has no AC blocks.
    EXPECT_EQ(fr.cur32[0], fr.c32.data() + 4);
  }
  {  // Lossless DC-only block: only its top-left sample, 1000 + 100 gives 1023 at depth 10.
    Frame fr{kInter422};
    uint16_t* u = static_cast<uint16_t*>(fr.rec[0].pSrcDst);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) u[10 * y + x] = 1000;
    for (int i = 0; i < 8; ++i) fr.c32[size_t(i)] = i == 5 ? 100 : 0;  // block 5: x 4, y 8
    // A bypass of 0x100 has a zero low byte, so this case also requires the field to be tested at
    // full width.
    fr.rec[0].cbp = 1, fr.rec[1].cbp = 0, fr.rec[0].qp = 0, fr.rec[0].bypass = 0x100;
    EXPECT_EQ(zoriReconstructChroma422Inter4x4_H264High_32s16u_IP2R(fr.pp, 16, 16), StatusOk);
    // 1000 + 100 = 1100 is clipped to the 10-bit maximum. The neighbours checked next stay at 1000
    // because a lossless DC is not spread over its block.
    EXPECT_EQ(u[10 * 8 + 4], 1023);
    EXPECT_EQ(u[10 * 8 + 5], 1000);
    EXPECT_EQ(u[10 * 9 + 4], 1000);
    EXPECT_EQ(fr.c32[5], 100);  // a lossless DC block stays
  }
  {  // 8-bit 4:2:2 lossless: 10 + 300 gives 255, 250 - 300 gives 0.
    Frame fr{kInter422b};
    uint8_t* v = static_cast<uint8_t*>(fr.rec[1].pSrcDst);
    v[0] = 10, v[1] = 10, v[2] = 250;
    std::fill(fr.c16.begin() + 150, fr.c16.end(), 0);
    // The 77 must be discarded: V's DC block is not coded, so position 0 becomes 0 and v[0] keeps
    // its value of 10.
    fr.c16[150] = 77;  // V's AC block 0: position 0 takes the DC (0 here)
    // Positions 1 and 2 belong to the next two samples of the top row: 310 clips to 255 and -50
    // clips to 0.
    fr.c16[151] = 300, fr.c16[152] = -300;
    fr.rec[0].cbp = 0, fr.rec[1].cbp = 0x2, fr.rec[1].qp = 0, fr.rec[1].bypass = 1;
    EXPECT_EQ(zoriReconstructChroma422Inter4x4_H264High_16s8u_IP2R(fr.pp, 16, 16), StatusOk);
    EXPECT_EQ(v[0], 10);
    EXPECT_EQ(v[1], 255);
    EXPECT_EQ(v[2], 0);
    // V's coefficients start at 150 and one AC block takes 16, so the cursor ends at 166.
    EXPECT_EQ(fr.cur16[1], fr.c16.data() + 166);
    EXPECT_EQ(fr.c16[150], 0);
  }
}
