/*
 * Checks motion compensation, which predicts a block from one or two references, adds a 16-bit
 * residual and clamps to 0..255. Worked cases and a plain formula check the exports; the kernel
 * tables are compared with their `ref::` forms and run beside protected pages. Further tests tie
 * the layouts together: a 16-wide block must equal two 8-wide ones, and interleaved rows must
 * equal planar rows per component. Scene supplies the buffers and the expected output, which has
 * to be computed before the destination is written.
 */
#include <gtest/gtest.h>

#include "mc/mc_kernels.h"
#include "mc_test_util.h"
#include "zorvc/mc.h"

namespace {

using namespace zorvc;
using mct::Area;

using OneFn = ZorStatus (*)(const uint8_t*, int32_t, const int16_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);
using TwoFn = ZorStatus (*)(const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t, const int16_t*, int32_t,
                            uint8_t*, int32_t, int32_t);

// h: distance of the horizontal neighbour (2 in interleaved U,V rows).
struct OneRef {
  const char* name;
  // The width w counts bytes, so an interleaved row of 16 holds eight pairs. The kernels receive
  // the row count as an argument, which lets blocks of different heights share one table.
  int w, rows, h;
  OneFn fn;
  // Eight entries, indexed as 2 * sel + rounding, where sel is bits 2 and 3 of the motion type:
  // bit 0 of sel is the vertical half step and bit 1 the horizontal one. This is the reverse of
  // the position word of the half-sample copies.
  const MCKernelTable<MCBlockArgs>* simd;
  const MCKernelTable<MCBlockArgs>* ref;
};
struct TwoRef {
  const char* name;
  int w, rows, h;
  TwoFn fn;
  // Thirty-two entries, indexed as rounding + 2 * selF + 8 * selB. One rounding bit serves both
  // references.
  const MCBidirKernelTable<MCBlockBidirArgs>* simd;
  const MCBidirKernelTable<MCBlockBidirArgs>* ref;
};

// Rows with the same layout and width point to the same tables. The forms with h = 2 need two
// extra reference columns for horizontal interpolation, the others one.
const OneRef kOne[] = {
    {"16x16", 16, 16, 1, zoriMC16x16_8u_C1, &ownzoriMC16xN_8u_C1, &ref::ownzoriMC16xN_8u_C1},
    {"16x8", 16, 8, 1, zoriMC16x8_8u_C1, &ownzoriMC16xN_8u_C1, &ref::ownzoriMC16xN_8u_C1},
    {"16x8UV", 16, 8, 2, zoriMC16x8UV_8u_C1, &ownzoriMC16xNUV_8u_C1, &ref::ownzoriMC16xNUV_8u_C1},
    {"16x4", 16, 4, 2, zoriMC16x4_8u_C1, &ownzoriMC16xNUV_8u_C1, &ref::ownzoriMC16xNUV_8u_C1},
    {"8x16", 8, 16, 1, zoriMC8x16_8u_C1, &ownzoriMC8xN_8u_C1, &ref::ownzoriMC8xN_8u_C1},
    {"8x8", 8, 8, 1, zoriMC8x8_8u_C1, &ownzoriMC8xN_8u_C1, &ref::ownzoriMC8xN_8u_C1},
    {"8x4", 8, 4, 1, zoriMC8x4_8u_C1, &ownzoriMC8xN_8u_C1, &ref::ownzoriMC8xN_8u_C1},
};
const TwoRef kTwo[] = {
    {"16x16B", 16, 16, 1, zoriMC16x16B_8u_C1, &ownzoriMC16xNB_8u_C1, &ref::ownzoriMC16xNB_8u_C1},
    {"16x8B", 16, 8, 1, zoriMC16x8B_8u_C1, &ownzoriMC16xNB_8u_C1, &ref::ownzoriMC16xNB_8u_C1},
    {"16x8BUV", 16, 8, 2, zoriMC16x8BUV_8u_C1, &ownzoriMC16xNBUV_8u_C1, &ref::ownzoriMC16xNBUV_8u_C1},
    {"16x4B", 16, 4, 2, zoriMC16x4B_8u_C1, &ownzoriMC16xNBUV_8u_C1, &ref::ownzoriMC16xNBUV_8u_C1},
    {"8x16B", 8, 16, 1, zoriMC8x16B_8u_C1, &ownzoriMC8xNB_8u_C1, &ref::ownzoriMC8xNB_8u_C1},
    {"8x8B", 8, 8, 1, zoriMC8x8B_8u_C1, &ownzoriMC8xNB_8u_C1, &ref::ownzoriMC8xNB_8u_C1},
    {"8x4B", 8, 4, 1, zoriMC8x4B_8u_C1, &ownzoriMC8xNB_8u_C1, &ref::ownzoriMC8xNB_8u_C1},
};

// A block's buffers: references with their extra column(s) and row,
// residual, destination.
struct Scene {
  // Buffers in the order the constructor builds them. A residual row takes 2 * w bytes, and its
  // step is in bytes as well. The four misalignments are different odd multiples of m modulo 16: m
  // = 5 gives 5, 15, 9 and 3, so the buffers are not all aligned alike.
  Area refF, refB, res, dst;
  Scene(int w, int rows, int h, size_t m, bool extremes = false)
      : refF(w + h, rows + 1, mct::randomStep(w + h), m),
        refB(w + h, rows + 1, mct::randomStep(w + h), (m * 3) % 16),
        res(2 * w, rows, mct::randomStep(2 * w), (m * 5) % 16),
        dst(w, rows, mct::randomStep(w), (m * 7) % 16) {
    mct::stressFill(refF, extremes);
    mct::stressFill(refB, extremes);
    mct::randomResidual(res, w, rows);
  }
  // Returns the whole destination buffer as it should look after a one-reference call. Bytes
  // outside the block are taken from the current contents, so a call made after the tested
  // function would accept its stray writes as expected.
  std::vector<uint8_t> expectedOne(int w, int rows, int h, int32_t mcType, int r) {
    Area e(w, rows, dst.step());
    e.setBytes(dst.bytes());
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < w; ++x)
        e.at(y, x) =
            mct::clamp255(mct::halfSample(refF, y, x, mct::mcX(mcType), mct::mcY(mcType), h, r) + res.get16(y, x));
    return e.bytes();
  }
  std::vector<uint8_t> expectedTwo(int w, int rows, int h, int32_t tF, int32_t tB, int r) {
    Area e(w, rows, dst.step());
    e.setBytes(dst.bytes());
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < w; ++x) {
        // The rounding bit applies within each reference's own interpolation; the average of the
        // two predictions below always rounds up. The residual is added after that average, and
        // only the final sum is clamped.
        const int pf = mct::halfSample(refF, y, x, mct::mcX(tF), mct::mcY(tF), h, r);
        const int pb = mct::halfSample(refB, y, x, mct::mcX(tB), mct::mcY(tB), h, r);
        e.at(y, x) = mct::clamp255(((pf + pb + 1) >> 1) + res.get16(y, x));
      }
    return e.bytes();
  }
};

// Samples s(0,0), s(0,h), s(1,0), s(1,h) in an otherwise zero reference.
struct Quad {
  uint8_t a, b, c, d;
};
// Assumes a reference step of 32. The horizontal neighbour goes h bytes to the right, so one set
// of cases serves both planar and interleaved functions.
void place(std::vector<uint8_t>& ref, int h, Quad q) {
  ref[0] = q.a, ref[size_t(h)] = q.b, ref[32] = q.c, ref[size_t(32 + h)] = q.d;
}

// Type 4 averages downwards, (10 + 13 + 1) / 2 = 12, type 8 averages across, and type 12 uses four
// samples. The residual cases reach the 16-bit limits: 200 + 32767 exceeds the int16_t range and
// must still end at 255, not wrap to a negative sum. The last rows show which bits are ignored:
// type 5 acts as 4, 0x10C as 12, 3 as 0, and rounding 2 as 0.
TEST(MotionCompensation, HandWorkedOneReference) {
  struct Case {
    int32_t mcType, rounding;
    Quad s;
    int16_t residual;
    int expected;
  };
  const Case cases[] = {
      {4, 0, {10, 0, 13, 0}, 0, 12},   {4, 1, {10, 0, 13, 0}, 0, 11},   {8, 0, {10, 13, 0, 0}, 0, 12},
      {8, 1, {10, 13, 0, 0}, 0, 11},   {12, 0, {1, 2, 3, 4}, 0, 3},     {12, 1, {1, 2, 3, 4}, 0, 2},
      {12, 0, {1, 2, 3, 5}, 0, 3},     {12, 1, {1, 2, 3, 5}, 0, 3},     {12, 1, {255, 255, 255, 255}, 0, 255},
      {12, 0, {0, 0, 0, 0}, 0, 0},     {0, 0, {200, 0, 0, 0}, -300, 0}, {0, 1, {200, 0, 0, 0}, 32767, 255},
      {0, 0, {0, 0, 0, 0}, -32768, 0}, {0, 0, {0, 0, 0, 0}, 255, 255},  {0, 0, {255, 0, 0, 0}, 1, 255},
      {5, 0, {10, 0, 13, 0}, 0, 12},   {0x10C, 1, {1, 2, 3, 4}, 0, 2},  {3, 1, {77, 1, 2, 3}, 0, 77},
      {4, 2, {10, 0, 13, 0}, 0, 12},   {4, 3, {10, 0, 13, 0}, 0, 11},   {4, -1, {10, 0, 13, 0}, 0, 11},
  };
  for (const OneRef& f : kOne)
    for (const Case& c : cases) {
      std::vector<uint8_t> ref(32 * 17, 0), dst(16 * 16, 0);
      std::vector<int16_t> res(16 * 16, 0);
      place(ref, f.h, c.s);
      res[0] = c.residual;
      // The residual step of 32 is in bytes, that is, 16 values per row.
      ASSERT_EQ(f.fn(ref.data(), 32, res.data(), 32, dst.data(), 16, c.mcType, c.rounding), StatusOk);
      EXPECT_EQ(dst[0], c.expected) << f.name << " mcType " << c.mcType << " rounding " << c.rounding;
    }
}

// For types 12 and 4 the predictions are 3 and 12, their average (3 + 12 + 1) / 2 = 8, and
// residual -3 gives 5. With rounding set they drop to 2 and 11, the average is 14 / 2 = 7 and the
// result 4. Two full-sample values 10 and 13 give 12 under either rounding, since the bit does not
// reach the final average.
TEST(MotionCompensation, HandWorkedTwoReferences) {
  struct Case {
    int32_t mcTypeF, mcTypeB, rounding;
    Quad f, b;
    int16_t residual;
    int expected;
  };
  const Case cases[] = {
      {0, 0, 0, {10, 0, 0, 0}, {13, 0, 0, 0}, 0, 12},        {0, 0, 1, {10, 0, 0, 0}, {13, 0, 0, 0}, 0, 12},
      {0, 0, 1, {10, 0, 0, 0}, {13, 0, 0, 0}, -3, 9},        {12, 4, 0, {1, 2, 3, 4}, {10, 0, 13, 0}, -3, 5},
      {12, 4, 1, {1, 2, 3, 4}, {10, 0, 13, 0}, -3, 4},       {0, 0, 0, {200, 0, 0, 0}, {200, 0, 0, 0}, -300, 0},
      {0, 0, 0, {200, 0, 0, 0}, {200, 0, 0, 0}, 32767, 255}, {0, 0, 0, {200, 0, 0, 0}, {200, 0, 0, 0}, -32768, 0},
      {0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 255, 255},       {4, 0, 1, {10, 0, 13, 0}, {20, 0, 0, 0}, 0, 16},
      {5, 0x10C, 3, {10, 0, 13, 0}, {1, 2, 3, 4}, 0, 7},
  };
  for (const TwoRef& f : kTwo)
    for (const Case& c : cases) {
      std::vector<uint8_t> rf(32 * 17, 0), rb(32 * 17, 0), dst(16 * 16, 0);
      std::vector<int16_t> res(16 * 16, 0);
      place(rf, f.h, c.f);
      place(rb, f.h, c.b);
      res[0] = c.residual;
      ASSERT_EQ(f.fn(rf.data(), 32, c.mcTypeF, rb.data(), 32, c.mcTypeB, res.data(), 32, dst.data(), 16, c.rounding),
                StatusOk);
      EXPECT_EQ(dst[0], c.expected) << f.name << " types " << c.mcTypeF << "," << c.mcTypeB << " r " << c.rounding;
    }
}

// The interleaved forms average each byte with the byte two places right.
TEST(MotionCompensation, InterleavedHorizontalNeighbour) {
  std::vector<uint8_t> ref(32 * 17, 0), dst(16 * 16, 0);
  std::vector<int16_t> res(16 * 16, 0);
  // Even bytes run 10, 20, 30 and odd bytes 50, 60, 70, so mixing the components is easy to see:
  // the right neighbour two bytes away gives (10 + 20 + 1) / 2 = 15, while the adjacent byte would
  // give 30. Eighteen bytes are filled because output byte 15 reads byte 17.
  for (int x = 0; x < 18; x += 2) ref[size_t(x)] = uint8_t(10 + 5 * x), ref[size_t(x + 1)] = uint8_t(50 + 5 * x);
  for (OneFn f : {zoriMC16x8UV_8u_C1, zoriMC16x4_8u_C1}) {
    ASSERT_EQ(f(ref.data(), 32, res.data(), 32, dst.data(), 16, 8, 0), StatusOk);
    EXPECT_EQ(dst[0], 15);
    EXPECT_EQ(dst[1], 55);
    EXPECT_EQ(dst[15], (ref[15] + ref[17] + 1) / 2);
  }
}

TEST(MotionCompensation, ExportsMatchFormula) {
  zt::reseed(11);
  for (const OneRef& f : kOne)
    for (int trial = 0; trial < 32; ++trial) {
      // The eight pairs of position and rounding come round four times in 32 trials, each time
      // with other alignments.
      const int sel = trial % 4, r = (trial / 4) % 2;
      Scene s(f.w, f.rows, f.h, size_t(trial % 16), trial % 3 == 0);
      // Computed with the plain type 4 * sel, whereas the call below gets a type and rounding with
      // stray bits. Equal results show that the extra bits have no influence.
      const auto expected = s.expectedOne(f.w, f.rows, f.h, 4 * sel, r);
      ASSERT_EQ(f.fn(s.refF.origin(), s.refF.step(), s.res.as<int16_t>(), s.res.step(), s.dst.origin(), s.dst.step(),
                     mct::strayMcType(sel), mct::strayRounding(r)),
                StatusOk);
      EXPECT_EQ(s.dst.bytes(), expected) << f.name << " sel " << sel << " r " << r;
      EXPECT_TRUE(s.dst.guardsIntact());
    }
  for (const TwoRef& f : kTwo)
    for (int trial = 0; trial < 64; ++trial) {
      // Treats the trial number as mixed digits: forward type, backward type, then rounding. The
      // 32 combinations are each met twice in 64 trials.
      const int selF = trial % 4, selB = (trial / 4) % 4, r = (trial / 16) % 2;
      Scene s(f.w, f.rows, f.h, size_t(trial % 16), trial % 3 == 0);
      const auto expected = s.expectedTwo(f.w, f.rows, f.h, 4 * selF, 4 * selB, r);
      ASSERT_EQ(f.fn(s.refF.origin(), s.refF.step(), mct::strayMcType(selF), s.refB.origin(), s.refB.step(),
                     mct::strayMcType(selB), s.res.as<int16_t>(), s.res.step(), s.dst.origin(), s.dst.step(),
                     mct::strayRounding(r)),
                StatusOk);
      EXPECT_EQ(s.dst.bytes(), expected) << f.name << " sel " << selF << "," << selB << " r " << r;
      EXPECT_TRUE(s.dst.guardsIntact());
    }
}

// The 16x16 export runs routines of its own: every entry at every
// misalignment, steps of either sign, residuals at the clamp edges.
TEST(MotionCompensation, SixteenBySixteenExportEveryEntryAndAlignment) {
  zt::reseed(15);
  static const int16_t kEdge[] = {-32768, -256, -255, -1, 0, 1, 254, 255, 256, 32767};
  for (int e = 0; e < 8; ++e)
    for (int m : zt::kMisalignments) {
      const int sel = e >> 1, r = e & 1;
      Scene s(16, 16, 1, size_t(m), m % 2 == 1);
      // A quarter of the odd-and-even misalignment pattern replaces the random residual with
      // values around the clamp limits. With prediction 255, residual -255 just reaches 0 and -256
      // must be clamped; with prediction 0, 255 just fits and 256 must be clamped.
      if (m % 4 == 3)
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 16; ++x) s.res.set16(y, x, kEdge[zt::randInt(0, 9)]);
      const auto expected = s.expectedOne(16, 16, 1, 4 * sel, r);
      ASSERT_EQ(zoriMC16x16_8u_C1(s.refF.origin(), s.refF.step(), s.res.as<int16_t>(), s.res.step(), s.dst.origin(),
                                  s.dst.step(), mct::strayMcType(sel), mct::strayRounding(r)),
                StatusOk);
      ASSERT_EQ(s.dst.bytes(), expected) << "sel " << sel << " r " << r << " misalign " << m;
      ASSERT_TRUE(s.dst.guardsIntact());
    }
}

// Calls the table entries directly, without the export's choice of entry. Both forms start from
// the same destination bytes, so the comparison covers the bytes between rows too.
TEST(MotionCompensation, RoutinesMatchPlainForm) {
  zt::reseed(12);
  for (const OneRef& f : kOne)
    for (int e = 0; e < 8; ++e)
      for (int m : zt::kMisalignments) {
        Scene s(f.w, f.rows, f.h, size_t(m), m % 2 == 1);
        Area other(f.w, f.rows, s.dst.step());
        other.setBytes(s.dst.bytes());
        MCBlockArgs a{
            s.refF.origin(), s.refF.step(), s.res.as<int16_t>(), s.res.step(), s.dst.origin(), s.dst.step(), 0, 0};
        (*f.simd)[e](f.rows, &a);
        // Just the destination changes between the two calls, so both see the same references and
        // residual. This relies on the first routine leaving the other fields of the structure as
        // they were.
        a.pDst = other.origin();
        (*f.ref)[e](f.rows, &a);
        ASSERT_EQ(s.dst.bytes(), other.bytes()) << f.name << " entry " << e << " misalign " << m;
        ASSERT_TRUE(s.dst.guardsIntact());
      }
  // The same comparison for two references, where the 32 entries cover each pair of forward and
  // backward positions under both roundings.
  for (const TwoRef& f : kTwo)
    for (int e = 0; e < 32; ++e)
      for (int m : zt::kMisalignments) {
        Scene s(f.w, f.rows, f.h, size_t(m), m % 2 == 1);
        Area other(f.w, f.rows, s.dst.step());
        other.setBytes(s.dst.bytes());
        MCBlockBidirArgs a{
            s.refF.origin(), s.refF.step(), 0, s.refB.origin(), s.refB.step(), 0, s.res.as<int16_t>(), s.res.step(),
            s.dst.origin(),  s.dst.step(),  0};
        (*f.simd)[e](f.rows, &a);
        a.pDst = other.origin();
        (*f.ref)[e](f.rows, &a);
        ASSERT_EQ(s.dst.bytes(), other.bytes()) << f.name << " entry " << e << " misalign " << m;
        ASSERT_TRUE(s.dst.guardsIntact());
      }
}

// References and residual end (or start) at a protected page.
TEST(MotionCompensation, ReadsExactlyItsAreas) {
  zt::reseed(13);
  for (const TwoRef& f : kTwo)
    for (int e = 0; e < 32; ++e)
      for (auto side : {zt::GuardPage::Side::After, zt::GuardPage::Side::Before})
        for (int32_t sign : {1, -1}) {
          // Splits the table index back into its positions. Entry 13 has rounding 1, selF = 2 and
          // selB = 1, so the forward reference is interpolated across and the backward one down.
          const int selF = (e >> 1) & 3, selB = e >> 3;
          // The references run in opposite directions. A backward step of w + 2 still holds the
          // widest row, the interleaved one with its two extra columns, and the residual rows
          // follow one another without a gap.
          const int32_t stepF = sign * (f.w + 5), stepB = -sign * (f.w + 2), resStep = sign * 2 * f.w;
          // Gives each reference exactly the columns and rows its position needs. For entry 13 of
          // 16x8BUV the forward area is 18x8 and the backward area 16x9, so reading a neighbour
          // that the position does not use runs off the area.
          mct::PagedArea rf(f.w + (selF >> 1) * f.h, f.rows + (selF & 1), stepF, side);
          mct::PagedArea rb(f.w + (selB >> 1) * f.h, f.rows + (selB & 1), stepB, side);
          mct::PagedArea res(2 * f.w, f.rows, resStep, side);
          Area a(f.w, f.rows, f.w), b(f.w, f.rows, f.w);
          MCBlockBidirArgs args{
              rf.origin(), stepF,    0, rb.origin(), stepB, 0, reinterpret_cast<const int16_t*>(res.origin()), resStep,
              a.origin(),  a.step(), 0};
          (*f.simd)[e](f.rows, &args);
          args.pDst = b.origin();
          (*f.ref)[e](f.rows, &args);
          ASSERT_EQ(a.bytes(), b.bytes()) << f.name << " entry " << e;
          // Below 8 the backward position is 0, and the index has the same meaning in a
          // one-reference table, so the forward area already has the right size for it.
          if (e < 8) {  // the one-reference routines of the same width and layout
            // Finds the first row that uses the wanted table, not the row of the same height. That
            // is enough because the call passes f.rows, but the name printed on failure may be of
            // another height: 16x8B finds "16x16".
            const OneRef& g = *std::find_if(std::begin(kOne), std::end(kOne), [&](const OneRef& o) {
              return o.simd == (f.h == 2    ? &ownzoriMC16xNUV_8u_C1
                                : f.w == 16 ? &ownzoriMC16xN_8u_C1
                                            : &ownzoriMC8xN_8u_C1);
            });
            MCBlockArgs one{rf.origin(), stepF, args.pResidual, resStep, a.origin(), a.step(), 0, 0};
            (*g.simd)[e](f.rows, &one);
            one.pDst = b.origin();
            (*g.ref)[e](f.rows, &one);
            ASSERT_EQ(a.bytes(), b.bytes()) << g.name << " entry " << e;
          }
        }
}

// A 16-wide block is two 8-wide blocks side by side.
TEST(MotionCompensation, SixteenWideIsTwoEightWide) {
  zt::reseed(14);
  // Each pair holds the 16-wide function and the 8-wide one of equal height; the index also
  // selects the row count below, so the order matters.
  const std::pair<OneFn, OneFn> one[] = {{zoriMC16x16_8u_C1, zoriMC8x16_8u_C1}, {zoriMC16x8_8u_C1, zoriMC8x8_8u_C1}};
  const std::pair<TwoFn, TwoFn> two[] = {{zoriMC16x16B_8u_C1, zoriMC8x16B_8u_C1},
                                         {zoriMC16x8B_8u_C1, zoriMC8x8B_8u_C1}};
  for (int i = 0; i < 2; ++i)
    for (int trial = 0; trial < 32; ++trial) {
      const int rows = i == 0 ? 16 : 8;
      const int32_t tF = 4 * (trial % 4), tB = 4 * ((trial / 4) % 4), r = (trial / 16) % 2;
      Scene s(16, rows, 1, size_t(trial % 16));
      // Starts as a copy of the untouched destination, so the bytes around the block match and the
      // full buffers can be compared.
      Area halves(16, rows, s.dst.step());
      halves.setBytes(s.dst.bytes());
      const int16_t* res = s.res.as<int16_t>();
      one[i].first(s.refF.origin(), s.refF.step(), res, s.res.step(), s.dst.origin(), s.dst.step(), tF, r);
      // The second half starts 8 samples further on in each buffer. For the residual pointer that
      // is 8 values, or 16 bytes. The left half's horizontal neighbour at its last column is the
      // first sample of the right half, and the right half uses the scene's extra column.
      for (int x : {0, 8})
        one[i].second(s.refF.origin() + x, s.refF.step(), res + x, s.res.step(), halves.origin() + x, halves.step(), tF,
                      r);
      EXPECT_EQ(s.dst.bytes(), halves.bytes()) << "one reference, type " << tF;
      // Both buffers still hold the one-reference result at this point; the two-reference calls
      // replace the block in each.
      two[i].first(s.refF.origin(), s.refF.step(), tF, s.refB.origin(), s.refB.step(), tB, res, s.res.step(),
                   s.dst.origin(), s.dst.step(), r);
      for (int x : {0, 8})
        two[i].second(s.refF.origin() + x, s.refF.step(), tF, s.refB.origin() + x, s.refB.step(), tB, res + x,
                      s.res.step(), halves.origin() + x, halves.step(), r);
      EXPECT_EQ(s.dst.bytes(), halves.bytes()) << "two references, types " << tF << "," << tB;
    }
}

// Interleaved forms are the 8-wide planar forms run on each component.
TEST(MotionCompensation, InterleavedIsPlanarPerComponent) {
  zt::reseed(15);
  const std::pair<OneFn, OneFn> one[] = {{zoriMC16x8UV_8u_C1, zoriMC8x8_8u_C1}, {zoriMC16x4_8u_C1, zoriMC8x4_8u_C1}};
  const std::pair<TwoFn, TwoFn> two[] = {{zoriMC16x8BUV_8u_C1, zoriMC8x8B_8u_C1},
                                         {zoriMC16x4B_8u_C1, zoriMC8x4B_8u_C1}};
  for (int i = 0; i < 2; ++i)
    for (int trial = 0; trial < 32; ++trial) {
      const int rows = i == 0 ? 8 : 4;
      const int32_t tF = 4 * (trial % 4), tB = 4 * ((trial / 4) % 4), r = (trial / 16) % 2;
      Scene s(16, rows, 2, size_t(trial % 16));
      // Runs the one-reference form first and then the two-reference form on the same scene. Each
      // pass is checked in full before the next overwrites the destination.
      for (int twoRefs = 0; twoRefs < 2; ++twoRefs) {
        if (twoRefs)
          two[i].first(s.refF.origin(), s.refF.step(), tF, s.refB.origin(), s.refB.step(), tB, s.res.as<int16_t>(),
                       s.res.step(), s.dst.origin(), s.dst.step(), r);
        else
          one[i].first(s.refF.origin(), s.refF.step(), s.res.as<int16_t>(), s.res.step(), s.dst.origin(), s.dst.step(),
                       tF, r);
        for (int c = 0; c < 2; ++c) {
          // Planar copies of one component: 9 columns and up to 9 rows hold the 8x8 block with its
          // extra neighbours. The last column comes from byte 2 * 8 + c of the interleaved row,
          // which is within its 18 bytes.
          std::vector<uint8_t> pf(9 * 9), pb(9 * 9), dst(8 * 8, 0);
          std::vector<int16_t> res(8 * 8);
          for (int y = 0; y <= rows; ++y)
            for (int x = 0; x < 9; ++x)
              pf[size_t(9 * y + x)] = uint8_t(s.refF.at(y, 2 * x + c)),
                                pb[size_t(9 * y + x)] = uint8_t(s.refB.at(y, 2 * x + c));
          // The residual is interleaved like the samples, so value 2 * x + c belongs to component
          // c. Packed to 8 values a row, it is passed with a step of 16 bytes.
          for (int y = 0; y < rows; ++y)
            for (int x = 0; x < 8; ++x) res[size_t(8 * y + x)] = s.res.get16(y, 2 * x + c);
          if (twoRefs)
            two[i].second(pf.data(), 9, tF, pb.data(), 9, tB, res.data(), 16, dst.data(), 8, r);
          else
            one[i].second(pf.data(), 9, res.data(), 16, dst.data(), 8, tF, r);
          // Puts sample x of the planar result against byte 2 * x + c of the interleaved one; an
          // exchange of the two components would fail here.
          for (int y = 0; y < rows; ++y)
            for (int x = 0; x < 8; ++x)
              ASSERT_EQ(s.dst.at(y, 2 * x + c), dst[size_t(8 * y + x)])
                  << "refs " << twoRefs + 1 << " component " << c << " at " << y << "," << x;
        }
      }
    }
}

// Nulls one pointer per call and leaves the others valid, so each check is tested by itself. The
// destination snapshot must be unchanged after every call.
TEST(MotionCompensation, NullPointers) {
  std::vector<uint8_t> r1(32 * 17, 1), r2(32 * 17, 2), dst(16 * 16, 9);
  std::vector<int16_t> res(16 * 16, 3);
  zt::Snapshot snap;
  snap.add(dst.data(), dst.size());
  for (const OneRef& f : kOne) {
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(nullptr, 32, res.data(), 32, dst.data(), 16, 12, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(r1.data(), 32, nullptr, 32, dst.data(), 16, 12, 0), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(f.fn(r1.data(), 32, res.data(), 32, nullptr, 16, 12, 0), StatusNullPointer, snap);
  }
  for (const TwoRef& f : kTwo) {
    const uint8_t* refs[] = {r1.data(), r2.data()};
    // Selects the pointer to null in argument order: forward reference, backward reference,
    // residual, destination.
    for (int k = 0; k < 4; ++k) {
      EXPECT_STATUS_NOTHING_WRITTEN(f.fn(k == 0 ? nullptr : refs[0], 32, 12, k == 1 ? nullptr : refs[1], 32, 4,
                                         k == 2 ? nullptr : res.data(), 32, k == 3 ? nullptr : dst.data(), 16, 1),
                                    StatusNullPointer, snap);
    }
  }
}

}  // namespace
