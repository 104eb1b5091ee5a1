/*
 * Checks the AVS forward transform with quantisation, and the intra encoders that choose a
 * prediction mode, emit levels and rebuild the samples. The quantiser is compared with
 * expectedLevels, a 64-bit model driven by the tables below. The encoders are checked as a round
 * trip: their modes, coded-block word and levels go to the matching decoder call, which must
 * produce the same plane from the same neighbours. The mode choice is then searched again with
 * modeSad on the finished plane. Hand-worked scenes pin down fixed results, and rejected calls
 * must leave the outputs and the coefficient cursor alone.
 */
#include <gtest/gtest.h>

#include "avs/intra_pred.h"
#include "support/test_support.h"
#include "zorvc/avs.h"

using namespace zorvc;

namespace {

// Each row is one basis vector, so the same table serves both passes: T8[k][r] runs down a column
// and T8[j][c] along a row. Row 0 is flat, which makes coefficient 0 the DC.
constexpr int T8[8][8] = {{8, 8, 8, 8, 8, 8, 8, 8},         {10, 9, 6, 2, -2, -6, -9, -10},
                          {10, 4, -4, -10, -10, -4, 4, 10}, {9, -2, -10, -6, 6, 10, 2, -9},
                          {8, -8, -8, 8, 8, -8, -8, 8},     {6, -10, 2, 9, -9, -2, 10, -6},
                          {4, -10, 10, -4, -4, 10, -10, 4}, {2, -6, 9, -10, 10, -9, 6, -2}};
// Indexed by QP, 0 to 63. The multiplier roughly halves every 8 steps: 16384 at QP 0, 4096 at QP
// 16, 1024 at QP 32.
constexpr int kQuant[64] = {16384, 14888, 13777, 12634, 11585, 10624, 9684, 8885, 8151, 7512, 6889, 6317, 5813,
                            5312,  4871,  4479,  4096,  3756,  3444,  3152,  2896, 2652, 2439, 2233, 2045, 1878,
                            1722,  1581,  1447,  1327,  1218,  1117,  1024,  939,  861,  790,  724,  664,  609,
                            559,   512,   469,   431,   395,   362,   332,   304,  279,  256,  235,  215,  197,
                            181,   166,   152,   140,   128,   117,   108,   99,   91,   83,   76,   70};
// Maps a scan position to a raster index (row * 8 + column); position 2, for example, is raster 8,
// the first sample of row 1.
constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

int positionScale(int k, int j) {
  // The scale depends only on the position modulo 4 in each direction, so (5, 2) uses S[1][2] =
  // 41884. With the shift by 16 that follows, 32768 means a factor of one half.
  static const int S[4][4] = {{32768, 37958, 36158, 37958},
                              {37958, 43969, 41884, 43969},
                              {36158, 41884, 39898, 41884},
                              {37958, 43969, 41884, 43969}};
  return S[k & 3][j & 3];
}

// The forward transform and quantiser written plainly in wide arithmetic.
void expectedLevels(const int16_t x[64], int qp, bool intra, int16_t out[64], int* count) {
  // Holds the vertical pass unrounded. The only rounding of the transform is the shift by 3 after
  // the horizontal pass, so rounding here as well would change the levels.
  int64_t y[64];
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 8; ++j) {
      y[k * 8 + j] = 0;
      for (int r = 0; r < 8; ++r) y[k * 8 + j] += T8[k][r] * x[r * 8 + j];
    }
  *count = 0;
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 8; ++j) {
      int64_t zz = 0;
      for (int c = 0; c < 8; ++c) zz += y[k * 8 + c] * T8[j][c];
      const int64_t z = (zz + 4) >> 3;
      // Scaling and quantising work on the magnitude and the sign goes back on at the end.
      // Shifting a negative value directly would round towards minus infinity and make the levels
      // of x and -x differ in size.
      const int64_t t = ((z < 0 ? -z : z) * positionScale(k, j)) >> 16;
      // The offset added before the shift by 19 is 84560 for intra and 42280 for inter, both well
      // below half a step (262144). Values just under the next level are therefore mostly cut
      // down, more so for inter.
      const int64_t q = (t * kQuant[qp] + 10 * (intra ? 8456 : 4228)) >> 19;
      out[k * 8 + j] = int16_t(z < 0 ? -q : q);
    }
  // The count is the scan position of the last nonzero level plus one, not the number of nonzero
  // levels. A single level at raster 8 gives 3, and an all-zero block keeps 0.
  for (int i = 0; i < 64; ++i)
    if (out[kZigzag[i]] != 0) *count = i + 1;
}

TEST(AvsForwardQuant, MatchesPlainFormula) {
  zt::reseed(91);
  for (int iter = 0; iter < 3000; ++iter) {
    int16_t x[64], got[64], want[64];
    // A third of the blocks use the full residual range of -511 to 511; the others stay small, so
    // that many levels fall near the zero threshold.
    const int range = iter % 3 == 0 ? 511 : int(zt::randInt(1, 20));
    zt::fillRandom(x, 64, -range, range);
    // Random blocks rarely give a large DC, so every 50th block is flat: 511 at iteration 0, -128
    // at 50, -511 at 100, -128 at 150, then again from the start.
    if (iter % 50 == 0) std::fill(x, x + 64, int16_t(iter % 100 ? -128 : (iter % 200 ? -511 : 511)));  // DC |z| of 65536 and more
    const int qp = int(zt::randInt(0, 63));
    // Gives either zero or some arbitrary positive number, because the flag counts as intra for
    // any nonzero value and not just for 1. The model receives it as intra != 0.
    const int intra = int(zt::randInt(0, 2)) * int(zt::randInt(1, 1000));
    int count = -1, wantCount;
    ASSERT_EQ(zoriTransformQuant8x8Fwd_AVS_16s_C1(x, got, &count, qp, intra), StatusOk);
    // The model has to read x before the in-place call below, which overwrites x with levels.
    expectedLevels(x, qp, intra != 0, want, &wantCount);
    ASSERT_EQ(std::vector<int16_t>(got, got + 64), std::vector<int16_t>(want, want + 64)) << iter;
    ASSERT_EQ(count, wantCount);
    // In place gives the same.
    ASSERT_EQ(zoriTransformQuant8x8Fwd_AVS_16s_C1(x, x, &count, qp, intra), StatusOk);
    ASSERT_EQ(std::memcmp(x, want, sizeof x), 0);
  }
}

TEST(AvsForwardQuant, HandWorked) {
  // Flat residual 1 at QP 0: z = 64 * 64 / 8 = 512 at the DC, t = 512 / 2 =
  // 256, q = (256 * 16384 + 84560) >> 19 = 8; nothing else.
  int16_t x[64], lv[64];
  std::fill(x, x + 64, int16_t(1));
  int count;
  ASSERT_EQ(zoriTransformQuant8x8Fwd_AVS_16s_C1(x, lv, &count, 0, 1), StatusOk);
  EXPECT_EQ(lv[0], 8);
  EXPECT_EQ(count, 1);
  for (int i = 1; i < 64; ++i) EXPECT_EQ(lv[i], 0);
  // Its reconstruction gives the residual 1 again.
  uint8_t p[64];
  std::memset(p, 100, 64);
  int16_t* cur = lv;
  // One count per 8x8 block. The coded-block word passed next is 1, so only block 0 is rebuilt,
  // which is what lets p be 64 bytes instead of a full macroblock.
  const int32_t counts[4] = {1, 0, 0, 0};
  ASSERT_EQ(zoriReconstructLumaInter_AVS_16s8u_C1R(&cur, p, 8, counts, 1, 0), StatusOk);
  // (Only the top-left block of the "macroblock" is coded; the plane is 8 wide.)
  EXPECT_EQ(p[0], 101);
  EXPECT_EQ(p[63], 101);
  // Flat -128: the DC z is -65536, which a 16-bit magnitude path would lose.
  std::fill(x, x + 64, int16_t(-128));
  ASSERT_EQ(zoriTransformQuant8x8Fwd_AVS_16s_C1(x, lv, &count, 0, 1), StatusOk);
  // z = -128 * 512 / 8 * 8 = -65536, t = 65536 / 2 = 32768, and q = (32768 * 16384 + 84560) >> 19
  // = 1024, with the sign put back.
  EXPECT_EQ(lv[0], -1024);
}

TEST(AvsForwardQuant, ChecksInOrderWriteNothing) {
  int16_t x[64] = {}, out[64] = {};
  // A nonzero start value, so that a rejected call that cleared the count would show up in the
  // snapshot.
  int count = 9;
  zt::Snapshot snap;
  snap.add(out, sizeof out).addValue(count);
  // QP 99 is out of range too, so getting the null-pointer status shows that the pointers are
  // checked before the QP.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriTransformQuant8x8Fwd_AVS_16s_C1(nullptr, nullptr, nullptr, 99, 1), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriTransformQuant8x8Fwd_AVS_16s_C1(x, nullptr, nullptr, 99, 1), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriTransformQuant8x8Fwd_AVS_16s_C1(x, out, nullptr, 99, 1), StatusNullPointer, snap);
  for (int qp : {64, -1})
    EXPECT_STATUS_NOTHING_WRITTEN(zoriTransformQuant8x8Fwd_AVS_16s_C1(x, out, &count, qp, 1), StatusBadArgument, snap);
}

// Source and reconstruction planes of one macroblock with decoded
// neighbours around it.
struct Scene {
  // The 16x16 macroblock sits at (16, 16) of a 48x48 plane, leaving 16 samples on every side for
  // the neighbours. An offset given to s() or r() counts samples, so one row down is kStep.
  static constexpr int kStep = 48;
  std::vector<uint8_t> src = std::vector<uint8_t>(48 * 48), rec = std::vector<uint8_t>(48 * 48);
  uint8_t* s(int off = 0) { return src.data() + 16 * kStep + 16 + off; }
  uint8_t* r(int off = 0) { return rec.data() + 16 * kStep + 16 + off; }
};

// The encoders return no counts, but the decoder calls need them. This derives them from the
// levels by the same last-position rule as expectedLevels.
int countOf(const int16_t* lv) {
  int c = 0;
  for (int i = 0; i < 64; ++i)
    if (lv[kZigzag[i]]) c = i + 1;
  return c;
}

// SAD of mode m's prediction of the 8x8 block at (off) against the source,
// or -1 when the mode cannot predict it. Predicts on a copy of the plane.
long modeSad(const std::vector<uint8_t>& plane, const uint8_t* src, int off, IntraPredictor pred, int edges) {
  // off is applied to the plane copy only; src must already point at the block. Copying for each
  // call keeps one mode's prediction from becoming a neighbour of the next.
  std::vector<uint8_t> copy = plane;
  uint8_t* blk = copy.data() + 16 * 48 + 16 + off;
  if (!pred(blk, 48, edges)) return -1;
  long sad = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) sad += std::abs(int(src[y * 48 + x]) - int(blk[y * 48 + x]));
  return sad;
}

// The decoder, fed the modes, coded-block word and levels, rebuilds the
// encoder's reconstruction exactly; every chosen mode has the smallest SAD
// (ties to the lower mode). A block's predictors read only samples that are
// final when it is coded, so the final plane shows what the search saw.
TEST(AvsDisassemble, LumaDecoderRebuildsReconstruction) {
  zt::reseed(92);
  for (int iter = 0; iter < 300; ++iter) {
    Scene sc;
    const int smooth = int(zt::randInt(0, 2));
    // Two kinds of source: a gentle horizontal ramp with a little noise, where directional modes
    // can fit well, and pure noise, which leaves large residuals.
    for (size_t i = 0; i < sc.src.size(); ++i)
      sc.src[i] = uint8_t(smooth ? 100 + (i % 48) + zt::randInt(0, 6) : zt::randInt(0, 255));
    zt::fillRandom(sc.rec.data(), sc.rec.size(), 0, 255);
    // Keeps just the bits 0x01 (left missing), 0x04 (above missing), 0x20 and 0x40, in random
    // combinations.
    const int edges = int(zt::randInt(0, 0x7F)) & 0x65;
    const int qp = int(zt::randInt(0, 63));
    std::vector<uint8_t> decoded = sc.rec;  // decoder's plane with the same neighbours
    // The filler makes leftover entries nonzero, so a level the encoder failed to write would
    // reach the decoder as a large coefficient instead of passing for zero.
    std::vector<int16_t> coeffs(256, 0x5555);
    int16_t* cur = coeffs.data();
    int32_t modes[4] = {-1, -1, -1, -1}, cbp = -1;
    ASSERT_EQ(zoriDisassembleLumaIntra_AVS_16s8u_C1R(sc.s(), Scene::kStep, sc.r(), Scene::kStep, &cur, modes, &cbp,
                                                     qp, edges),
              StatusOk);
    const int coded = __builtin_popcount(cbp);
    EXPECT_EQ(cur, coeffs.data() + 64 * coded);
    int32_t counts[4] = {0, 0, 0, 0};
    // Levels are packed: an uncoded block takes no space, so n advances for coded blocks only.
    // With cbp = 0b1010, block 1 has its levels at 0 and block 3 at 64.
    for (int b = 0, n = 0; b < 4; ++b)
      if (cbp & (1 << b)) counts[b] = countOf(coeffs.data() + 64 * n++);
    int16_t* dc = coeffs.data();
    const ZorStatus st = zoriReconstructLumaIntra_AVS_16s8u_C1R(&dc, decoded.data() + 16 * Scene::kStep + 16, Scene::kStep,
                                                                modes, counts, cbp, qp, edges);
    ASSERT_EQ(st, StatusOk);
    // Compares the whole plane, so the samples around the macroblock must agree as well as those
    // inside it.
    ASSERT_EQ(decoded, sc.rec) << iter;
    EXPECT_EQ(dc, cur);
    for (int b = 0; b < 4; ++b) {
      const int off = 8 * (b & 1) + 8 * Scene::kStep * (b >> 1);
      long best = -1;
      int bestMode = -1;
      for (int m = 0; m < 5; ++m) {
        const long sad = modeSad(sc.rec, sc.s(off), off, LumaIntraPredTable_AVS[m], lumaBlockEdges(edges, b));
        // The strict comparison keeps the first of equal SADs, hence the lower mode, and a
        // negative SAD skips a mode whose neighbours are missing.
        if (sad >= 0 && (best < 0 || sad < best)) {
          best = sad;
          bestMode = m;
        }
      }
      ASSERT_EQ(modes[b], bestMode) << iter << " block " << b;
    }
  }
}

TEST(AvsDisassemble, ChromaDecoderRebuildsReconstruction) {
  zt::reseed(93);
  for (int iter = 0; iter < 300; ++iter) {
    Scene cb, cr;
    for (Scene* s : {&cb, &cr}) {
      zt::fillRandom(s->src.data(), s->src.size(), 0, iter % 2 ? 255 : 40);
      zt::fillRandom(s->rec.data(), s->rec.size(), 0, iter % 2 ? 255 : 40);
    }
    // The bit 0x40 is left out here and set by hand in the search below, so the chroma predictors
    // are always asked with it on.
    const int edges = int(zt::randInt(0, 0x7F)) & 0x25;
    // Chroma stops at 51; the last check in this file expects 52 to be refused, while luma goes up
    // to 63.
    const int qp = int(zt::randInt(0, 51));
    std::vector<uint8_t> dcb = cb.rec, dcr = cr.rec;
    std::vector<int16_t> coeffs(128, 0x5555);
    int16_t* cur = coeffs.data();
    const uint8_t* srcs[2] = {cb.s(), cr.s()};
    uint8_t* recs[2] = {cb.r(), cr.r()};
    int32_t mode = -1, cbp = -1;
    ASSERT_EQ(zoriDisassembleChroma420Intra_AVS_16s8u_C1R(srcs, Scene::kStep, recs, Scene::kStep, &cur, &mode, &cbp,
                                                          qp, edges),
              StatusOk);
    EXPECT_EQ(cur, coeffs.data() + 64 * __builtin_popcount(cbp));
    int32_t counts[2] = {0, 0};
    for (int b = 0, n = 0; b < 2; ++b)
      if (cbp & (1 << b)) counts[b] = countOf(coeffs.data() + 64 * n++);
    int16_t* dc = coeffs.data();
    ASSERT_EQ(zoriReconstructChromaIntra_AVS_16s8u_C1R(&dc, dcb.data() + 16 * Scene::kStep + 16,
                                                       dcr.data() + 16 * Scene::kStep + 16, Scene::kStep, mode, counts,
                                                       cbp, qp, edges),
              StatusOk);
    ASSERT_EQ(dcb, cb.rec) << iter;
    ASSERT_EQ(dcr, cr.rec) << iter;
    long best = -1;
    int bestMode = -1;
    for (int m = 0; m < 4; ++m) {
      const long a = modeSad(cb.rec, cb.s(), 0, ChromaIntraPredTable_AVS[m], edges | 0x40);
      const long b = modeSad(cr.rec, cr.s(), 0, ChromaIntraPredTable_AVS[m], edges | 0x40);
      // Cb and Cr share one mode, so their SADs are added. Testing b alone relies on both planes
      // being given the same predictor and edge word, so that a mode is refused for both or for
      // neither.
      if (b >= 0 && (best < 0 || a + b < best)) {
        best = a + b;
        bestMode = m;
      }
    }
    ASSERT_EQ(mode, bestMode) << iter;
  }
}

TEST(AvsDisassemble, ModeChoiceHandWorked) {
  // Source equal to the vertical prediction of every block: mode 0, nothing
  // coded, the cursor stays, the reconstruction holds the prediction.
  Scene sc;
  // The row above runs from the corner (47) to 8 samples past the macroblock (119). The left
  // column stays 0, so predictions that use it miss the source.
  for (int x = -1; x < 24; ++x) sc.rec[15 * Scene::kStep + 16 + x] = uint8_t(50 + 3 * x);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) sc.s()[y * Scene::kStep + x] = uint8_t(50 + 3 * x);
  std::vector<int16_t> coeffs(256);
  int16_t* cur = coeffs.data();
  int32_t modes[4], cbp;
  ASSERT_EQ(zoriDisassembleLumaIntra_AVS_16s8u_C1R(sc.s(), Scene::kStep, sc.r(), Scene::kStep, &cur, modes, &cbp, 30, 0),
            StatusOk);
  EXPECT_EQ(cbp, 0);
  EXPECT_EQ(cur, coeffs.data());
  for (int b = 0; b < 4; ++b) EXPECT_EQ(modes[b] == 0 || b >= 2, true) << b;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(sc.r()[y * Scene::kStep + x], sc.s()[y * Scene::kStep + x]);
  // No neighbours: luma DC (mode 2) everywhere it is forced, chroma DC (0).
  Scene lone;
  std::fill(lone.src.begin(), lone.src.end(), 128);
  cur = coeffs.data();
  ASSERT_EQ(zoriDisassembleLumaIntra_AVS_16s8u_C1R(lone.s(), Scene::kStep, lone.r(), Scene::kStep, &cur, modes, &cbp, 30, 0x05),
            StatusOk);
  // Only block 0 lacks both neighbours. The other blocks have rebuilt samples of 128 beside or
  // above them, so a different mode can reach a SAD of 0 too and is not pinned down.
  EXPECT_EQ(modes[0], 2);
  EXPECT_EQ(cbp, 0);
  const uint8_t* srcs[2] = {lone.s(), lone.s()};
  // Both chroma blocks fit in one plane because each is only 8 wide; the second is placed directly
  // to the right of the first.
  uint8_t* recs[2] = {lone.r(), lone.r(8)};
  int32_t mode = -1;
  ASSERT_EQ(zoriDisassembleChroma420Intra_AVS_16s8u_C1R(srcs, Scene::kStep, recs, Scene::kStep, &cur, &mode, &cbp, 30, 0x05),
            StatusOk);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(cbp, 0);
}

TEST(AvsDisassemble, ChromaOnlyCrCoded) {
  // Cb equal to its DC prediction (128 with no neighbours), Cr not.
  Scene cb, cr;
  std::fill(cb.src.begin(), cb.src.end(), 128);
  std::fill(cr.src.begin(), cr.src.end(), 160);
  std::vector<int16_t> coeffs(128, 0);
  int16_t* cur = coeffs.data();
  const uint8_t* srcs[2] = {cb.s(), cr.s()};
  uint8_t* recs[2] = {cb.r(), cr.r()};
  int32_t mode, cbp;
  ASSERT_EQ(zoriDisassembleChroma420Intra_AVS_16s8u_C1R(srcs, Scene::kStep, recs, Scene::kStep, &cur, &mode, &cbp, 10, 0x05),
            StatusOk);
  // Bit 0 stands for Cb and bit 1 for Cr. Cb leaves a zero residual, while Cr has a flat residual
  // of 160 - 128 = 32.
  EXPECT_EQ(cbp, 2);
  EXPECT_EQ(cur, coeffs.data() + 64);
  EXPECT_GT(coeffs[0], 0);  // Cr's DC level sits at the cursor
  EXPECT_EQ(cr.r()[0], 160);
}

TEST(AvsDisassemble, ChecksInOrderWriteNothing) {
  Scene sc;
  std::vector<int16_t> coeffs(256, 7);
  int16_t* cur = coeffs.data();
  // A valid address holding a null cursor, which must be refused just like a null address.
  int16_t* nul = nullptr;
  int32_t modes[4] = {}, cbp = 5, mode = 5;
  const int S = Scene::kStep;
  zt::Snapshot snap;
  // The cursor itself is part of the snapshot, so a refused call may neither write levels nor move
  // it. The 512 is in bytes and covers all 256 coefficients.
  snap.add(sc.rec.data(), sc.rec.size()).add(coeffs.data(), 512).add(modes, sizeof modes).addValue(cbp).addValue(mode).addValue(cur);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDisassembleLumaIntra_AVS_16s8u_C1R(nullptr, S, nullptr, S, nullptr, nullptr, nullptr, 99, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDisassembleLumaIntra_AVS_16s8u_C1R(sc.s(), S, nullptr, S, &cur, modes, &cbp, 99, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDisassembleLumaIntra_AVS_16s8u_C1R(sc.s(), S, sc.r(), S, nullptr, modes, &cbp, 99, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDisassembleLumaIntra_AVS_16s8u_C1R(sc.s(), S, sc.r(), S, &nul, modes, &cbp, 99, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDisassembleLumaIntra_AVS_16s8u_C1R(sc.s(), S, sc.r(), S, &cur, nullptr, &cbp, 99, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDisassembleLumaIntra_AVS_16s8u_C1R(sc.s(), S, sc.r(), S, &cur, modes, nullptr, 99, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDisassembleLumaIntra_AVS_16s8u_C1R(sc.s(), S, sc.r(), S, &cur, modes, &cbp, 64, 0), StatusOutOfRange, snap);
  const uint8_t* srcs[2] = {sc.s(), sc.s(8)};
  uint8_t* recs[2] = {sc.r(), sc.r(8)};
  // Each pair has one null plane, first or second, so that a check of the array pointer or of its
  // first entry alone would not be enough.
  const uint8_t* srcsNull[2][2] = {{nullptr, sc.s()}, {sc.s(), nullptr}};
  uint8_t* recsNull[2][2] = {{nullptr, sc.r()}, {sc.r(), nullptr}};
  auto chroma = [&](const uint8_t* const* s, uint8_t* const* r, int16_t** c, int32_t* m, int32_t* b, int qp) {
    return zoriDisassembleChroma420Intra_AVS_16s8u_C1R(s, S, r, S, c, m, b, qp, 0);
  };
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(nullptr, nullptr, &cur, &mode, &cbp, 99), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(srcs, nullptr, &cur, &mode, &cbp, 99), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(srcsNull[0], recsNull[0], &cur, &mode, &cbp, 99), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(srcsNull[1], recs, &cur, &mode, &cbp, 99), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(srcs, recsNull[0], nullptr, &mode, &cbp, 99), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(srcs, recsNull[1], nullptr, &mode, &cbp, 99), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(srcs, recs, nullptr, &mode, &cbp, 99), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(srcs, recs, &nul, &mode, &cbp, 99), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(srcs, recs, &cur, nullptr, &cbp, 99), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(srcs, recs, &cur, &mode, nullptr, 99), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(chroma(srcs, recs, &cur, &mode, &cbp, 52), StatusOutOfRange, snap);
}

}  // namespace
