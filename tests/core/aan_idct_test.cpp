/*
 * Checks four inverse 8x8 DCT exports that turn one or two blocks of 16-bit coefficients into
 * 8-bit or 16-bit samples. callExport and callRef put the four signatures behind one Form value,
 * and Out holds a destination that reads back as ints or raw bytes. Hand-worked numbers and a
 * double-precision formula fix what the results mean, and randomized tests then require the
 * exports to equal the reference byte for byte.
 */
#include <cmath>

#include "block_arith_fixture.h"
#include "core/aan_idct.h"
#include "zorvc/core_blocks.h"

namespace {

using namespace cbt;

// The four forms behind one signature: a destination of 8 rows, read back
// as ints. Two-block forms take (u, v, countU, countV).
enum Form { C1_8u, C1_16s, P2C2_8u, P2C2_16s };
// The enumerators double as indices: c.expect[f] and worst[f] rely on the values 0 to 3 in exactly
// this order.
constexpr Form kForms[] = {C1_8u, C1_16s, P2C2_8u, P2C2_16s};
int rowBytes(Form f) { return f == C1_8u ? 8 : f == P2C2_16s ? 32 : 16; }
int elems(Form f) { return f == C1_8u || f == C1_16s ? 8 : 16; }
bool is8u(Form f) { return f == C1_8u || f == P2C2_8u; }

// Destination for one call. A step of 0 selects tightly packed rows. buf must stay declared after
// step, because its size comes from this->step, the resolved value, and not from the parameter of
// the same name. The 0x5A fill makes untouched bytes recognizable and equal in two buffers of one
// shape.
struct Out {
  explicit Out(Form f, int step = 0, size_t misalign = 0)
      : form(f), step(step ? step : rowBytes(f)), buf(spanBytes(elems(f), 8, this->step, is8u(f) ? 1 : 2), misalign) {
    std::memset(buf.data(), 0x5A, buf.size());
  }
  // x counts samples, not bytes; in the two-block forms the blocks alternate, the first at even x
  // and the second at odd x. memcpy is used because an odd step can place a 16-bit sample at an
  // odd address.
  int at(int x, int y) const {
    const uint8_t* p = buf.data() + size_t(step) * y;
    if (is8u(form)) return p[x];
    int16_t v;
    std::memcpy(&v, p + 2 * x, 2);
    return v;
  }
  std::vector<uint8_t> bytes() const { return {buf.data(), buf.data() + buf.size()}; }
  Form form;
  int step;
  zt::Guarded<uint8_t> buf;
};

ZorStatus callExport(Form f, const int16_t* u, const int16_t* v, Out& o, int cu, int cv) {
  void* d = o.buf.data();
  switch (f) {
    case C1_8u: return zoriDCT8x8Inv_AANTransposed_16s8u_C1R(u, static_cast<uint8_t*>(d), o.step, cu);
    case C1_16s: return zoriDCT8x8Inv_AANTransposed_16s_C1R(u, static_cast<int16_t*>(d), o.step, cu);
    case P2C2_8u: return zoriDCT8x8Inv_AANTransposed_16s8u_P2C2R(u, v, static_cast<uint8_t*>(d), o.step, cu, cv);
    default: return zoriDCT8x8Inv_AANTransposed_16s_P2C2R(u, v, static_cast<int16_t*>(d), o.step, cu, cv);
  }
}
void callRef(Form f, const int16_t* u, const int16_t* v, Out& o, int cu, int cv) {
  void* d = o.buf.data();
  switch (f) {
    case C1_8u: return zorvc::ref::ownzoriDCT8x8InvAAN_16s8u_C1R(u, static_cast<uint8_t*>(d), o.step, cu);
    case C1_16s: return zorvc::ref::ownzoriDCT8x8InvAAN_16s_C1R(u, static_cast<int16_t*>(d), o.step, cu);
    case P2C2_8u:
      return zorvc::ref::ownzoriDCT8x8InvAAN_16s8u_P2C2R(u, v, static_cast<uint8_t*>(d), o.step, cu, cv);
    default: return zorvc::ref::ownzoriDCT8x8InvAAN_16s_P2C2R(u, v, static_cast<int16_t*>(d), o.step, cu, cv);
  }
}
// Sample (x, y) of the first block.
int first(const Out& o, int x, int y) { return o.at(elems(o.form) == 16 ? 2 * x : x, y); }

struct Coeffs {
  int16_t c[64] = {};
};
Coeffs dcOnly(int16_t dc) {
  Coeffs b;
  b.c[0] = dc;
  return b;
}

// Each entry is a product of two one-dimensional factors scaled by 16384: [0][0] is 16384, and
// [0][1] is 16384 * 1.38704, rounded to 22725.
TEST(AanIdct, PrescaleTableIsItsFormula) {
  const auto a = [](int n) { return n == 0 ? 1.0 : std::sqrt(2.0) * std::cos(n * M_PI / 16); };
  for (int k = 0; k < 8; ++k)
    for (int m = 0; m < 8; ++m) EXPECT_EQ(zorvc::AanPrescaleTable[k][m], std::lround(16384 * a(k) * a(m)));
}

// The source row is the horizontal frequency. A lone 200 at c[8] gives 200 * 0.35355 * 0.5 *
// cos((2x + 1) * pi / 16): 34.7 at x = 0 rounds to 35, and 6.9 at x = 3 rounds to 7. The right
// half is negative, which the 8-bit form clamps to 0.
TEST(AanIdct, HorizontalFrequencyOneInSourceRowOne) {
  Coeffs b;
  b.c[8] = 200;  // source row 1, column 0
  const int expect16[8] = {35, 29, 20, 7, -7, -20, -29, -35}, expect8[8] = {35, 29, 20, 7, 0, 0, 0, 0};
  for (Form f : {C1_16s, C1_8u}) {
    Out o(f);
    ASSERT_EQ(callExport(f, b.c, b.c, o, 64, 64), StatusOk);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(o.at(x, y), (f == C1_16s ? expect16 : expect8)[x]) << x << "," << y;
  }
  // The transposed coefficient varies down the columns instead.
  Coeffs t;
  t.c[1] = 200;
  Out o(C1_16s);
  ASSERT_EQ(callExport(C1_16s, t.c, t.c, o, 64, 64), StatusOk);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(o.at(x, y), o.at(0, y));
  EXPECT_GT(o.at(0, 0), o.at(0, 7));
}

// The count picks the path, and paths differ even for a lone DC. Count 0 gives dc / 8 toward zero,
// so -12 becomes -1, and 2048 becomes 256, capped at 255 even in 16-bit output. With a positive
// count, 4 / 8 rounds up to 1 except in P2C2_8u, and 2048 << 4 wraps to -32768 in the one-block
// forms, hence -256. A negative count zeroes 16-bit output, while 8-bit output still gets dc / 8.
TEST(AanIdct, DcOnlyBlocksByPath) {
  struct Case {
    int16_t dc;
    int count;
    int expect[4];  // C1_8u, C1_16s, P2C2_8u, P2C2_16s
  } const cases[] = {
      {4, 0, {0, 0, 0, 0}},           {4, 1, {1, 1, 0, 1}},          {4, 10, {1, 1, 0, 1}},
      {-12, 0, {0, -1, 0, -1}},       {2048, 10, {0, -256, 255, 255}}, {2048, 0, {255, 255, 255, 255}},
      {1024, 64, {128, 128, 128, 128}}, {-12, -3, {0, 0, 0, 0}},      {800, -1, {100, 0, 100, 0}},
  };
  for (const Case& c : cases) {
    const Coeffs b = dcOnly(c.dc);
    for (Form f : kForms) {
      Out o(f);
      ASSERT_EQ(callExport(f, b.c, b.c, o, c.count, c.count), StatusOk);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < elems(f); ++x)
          ASSERT_EQ(o.at(x, y), c.expect[f]) << "dc " << c.dc << " count " << c.count << " form " << f;
    }
  }
}

// Counts 1 to 9 must ignore everything outside the 4x4 corner. The expected bytes come from count
// 64 on a block that is zero elsewhere, so the reduced and full paths must also agree bit for bit.
TEST(AanIdct, ReducedPathReadsOnlyTheCorner) {
  zt::reseed(50);
  for (int rep = 0; rep < 50; ++rep) {
    Coeffs corner;
    for (int k = 0; k < 4; ++k)
      for (int m = 0; m < 4; ++m) corner.c[8 * k + m] = int16_t(zt::randInt(-500, 500));
    Coeffs noisy = corner;
    for (int i = 0; i < 64; ++i)
      if (i % 8 >= 4 || i / 8 >= 4) noisy.c[i] = int16_t(zt::randInt(-2000, 2000));
    for (Form f : kForms) {
      Out full(f);
      ASSERT_EQ(callExport(f, corner.c, corner.c, full, 64, 64), StatusOk);
      for (int count = 1; count <= 9; ++count) {
        Out o(f);
        ASSERT_EQ(callExport(f, noisy.c, noisy.c, o, count, count), StatusOk);
        ASSERT_EQ(o.bytes(), full.bytes()) << "form " << f << " count " << count;
      }
      Out o(f);  // with count 10 the other coefficients enter
      ASSERT_EQ(callExport(f, noisy.c, noisy.c, o, 10, 10), StatusOk);
      EXPECT_NE(o.bytes(), full.bytes());
    }
  }
  // Over-reads fault: the reduced path ends at element 27, the DC path at 0.
  for (int n : {28, 1, 64}) {
    zt::GuardPage page(2 * n);
    int16_t* src = page.as<int16_t>();
    for (int i = 0; i < n; ++i) src[i] = int16_t(i * 7 - 50);
    // Each length gets a count that needs no more than that: the corner ends at row 3, column 3,
    // and 8 * 3 + 3 = 27, so 28 elements are enough for count 5.
    const int count = n == 28 ? 5 : n == 1 ? 0 : 64;
    for (Form f : kForms) {
      Out o(f);
      EXPECT_EQ(callExport(f, src, src, o, count, count), StatusOk);
    }
  }
}

// A negative count marks a block as absent: its samples become 0, and the other block must come
// out as if both were present. The coefficient at c[9] keeps the present block from being flat.
TEST(AanIdct, AbsentBlocksInTheSixteenBitForms) {
  Coeffs b = dcOnly(1024);
  b.c[9] = 300;
  Out c1(C1_16s);
  ASSERT_EQ(callExport(C1_16s, b.c, nullptr, c1, -1, 0), StatusOk);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(c1.at(x, y), 0);
  Out alone(P2C2_16s), both(P2C2_16s), none(P2C2_16s), firstOnly(P2C2_16s);
  ASSERT_EQ(callExport(P2C2_16s, b.c, b.c, both, 64, 64), StatusOk);
  ASSERT_EQ(callExport(P2C2_16s, b.c, b.c, alone, -1, 64), StatusOk);
  ASSERT_EQ(callExport(P2C2_16s, b.c, b.c, firstOnly, 64, -5), StatusOk);
  ASSERT_EQ(callExport(P2C2_16s, b.c, b.c, none, -1, -1), StatusOk);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(alone.at(2 * x, y), 0);
      EXPECT_EQ(alone.at(2 * x + 1, y), both.at(2 * x + 1, y));
      EXPECT_EQ(firstOnly.at(2 * x, y), both.at(2 * x, y));
      EXPECT_EQ(firstOnly.at(2 * x + 1, y), 0);
      EXPECT_EQ(none.at(2 * x, y), 0);
      EXPECT_EQ(none.at(2 * x + 1, y), 0);
    }
  // The 8-bit two-block form fills a block with a negative count from its DC.
  Out o8(P2C2_8u);
  const Coeffs v = dcOnly(-805);
  ASSERT_EQ(callExport(P2C2_8u, b.c, v.c, o8, 64, -1), StatusOk);
  for (int y = 0; y < 8; ++y) EXPECT_EQ(o8.at(2 * y + 1, y), 0);
  const Coeffs v2 = dcOnly(805);
  ASSERT_EQ(callExport(P2C2_8u, b.c, v2.c, o8, 64, -1), StatusOk);
  for (int y = 0; y < 8; ++y) EXPECT_EQ(o8.at(2 * y + 1, y), 100);  // 805 / 8 toward zero
}

// Loose check on small inputs: within a few steps of the double-precision
// inverse (the arithmetic is bit-exact to its fixed-point definition, not
// accuracy-certified).
TEST(AanIdct, CloseToTheExactTransformOnSmallInputs) {
  zt::reseed(51);
  // Orthonormal basis: for k = 0 it is 0.35355 at every n, so a lone DC yields dc * 0.125, the
  // same dc / 8 as above.
  const auto basis = [](int k, int n) {
    return (k == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * n + 1) * k * M_PI / 16);
  };
  double worst[4] = {};
  for (int rep = 0; rep < 300; ++rep) {
    Coeffs b;
    for (int i = 0; i < 64; ++i) b.c[i] = zt::randInt(0, 2) ? 0 : int16_t(zt::randInt(-60, 60));
    for (Form f : {C1_16s, P2C2_16s}) {
      Out o(f);
      ASSERT_EQ(callExport(f, b.c, b.c, o, 64, 64), StatusOk);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          double s = 0;
          for (int k = 0; k < 8; ++k)  // k horizontal, m vertical frequency
            for (int m = 0; m < 8; ++m) s += b.c[8 * k + m] * basis(k, x) * basis(m, y);
          worst[f] = std::max(worst[f], std::fabs(first(o, x, y) - s));
        }
    }
  }
  EXPECT_LE(worst[C1_16s], 2.5);
  EXPECT_LE(worst[P2C2_16s], 4.0);
}

TEST(AanIdct, KernelsMatchReference) {
  zt::reseed(52);
  for (int rep = 0; rep < 4000; ++rep) {
    // Forms change fastest, then input kinds, so 16 consecutive reps cover every pair; rep 6 is
    // P2C2_8u with kind 1.
    const Form f = kForms[rep % 4];
    const int kind = (rep / 4) % 4;
    zt::Guarded<int16_t> u(64, size_t(zt::randInt(0, 7)) * 2), v(64, size_t(zt::randInt(0, 7)) * 2);
    for (zt::Guarded<int16_t>* b : {&u, &v})
      for (int i = 0; i < 64; ++i) {
        int16_t x;
        if (kind == 0) x = int16_t(zt::randInt(-2048, 2047));
        else if (kind == 1) x = int16_t(zt::randInt(-32768, 32767));
        else if (kind == 2) x = zt::randInt(0, 1) ? -32768 : 32767;
        else x = zt::randInt(0, 4) ? 0 : int16_t(zt::randInt(-600, 600));
        (*b)[i] = x;
      }
    // The values sit on both sides of each path change: below 0, at 0, 1 to 9, and 10 upward. cu
    // and cv are drawn separately so that the two blocks of one call can take different paths.
    const int counts[] = {-2, -1, 0, 1, 5, 9, 10, 11, 64, 1000};
    const int cu = counts[zt::randInt(0, 9)], cv = counts[zt::randInt(0, 9)];
    const int step = pickStep(rowBytes(f));
    const size_t m = size_t(rep % 16);
    Out o(f, step, m), oRef(f, step, m);
    ASSERT_EQ(callExport(f, u.data(), v.data(), o, cu, cv), StatusOk);
    callRef(f, u.data(), v.data(), oRef, cu, cv);
    // Both buffers began as 0x5A, so comparing them whole also exposes a stray write between rows
    // by either side alone.
    ASSERT_EQ(o.bytes(), oRef.bytes()) << "form " << f << " kind " << kind << " counts " << cu << " " << cv;
    ASSERT_TRUE(o.buf.guardsIntact());
  }
}

// Inputs whose prescaled values reach both ends of their range (the shifted
// input at -32768 or 32767 and nearby), in random sign patterns: the first
// pass adds pairs of them with plain sums.
TEST(AanIdct, PrescaleExtremesMatchReference) {
  zt::reseed(58);
  // After the one-block (<< 4) and two-block (<< 3) prescale shifts these
  // give 16-bit values at or next to the extremes.
  const int16_t ends[] = {-2048, 2047, 2048, -2047, 4096, -4096, 4095, -4095, 32767, -32768, 6143, -6144};
  for (int rep = 0; rep < 2000; ++rep) {
    const Form f = kForms[rep % 4];
    zt::Guarded<int16_t> u(64), v(64);
    for (zt::Guarded<int16_t>* b : {&u, &v}) {
      const int pick = zt::randInt(0, 11);
      for (int i = 0; i < 64; ++i) {
        // Using -1 - x flips the sign within int16_t: -32768 becomes 32767, where plain negation
        // would give 32768.
        const int16_t x = zt::randInt(0, 3) ? ends[pick] : ends[zt::randInt(0, 11)];
        (*b)[i] = zt::randInt(0, 1) ? x : int16_t(-1 - x);
      }
    }
    const int cu = zt::randInt(0, 1) ? 64 : 9, cv = zt::randInt(0, 1) ? 64 : 9;
    Out o(f), oRef(f);
    ASSERT_EQ(callExport(f, u.data(), v.data(), o, cu, cv), StatusOk);
    callRef(f, u.data(), v.data(), oRef, cu, cv);
    ASSERT_EQ(o.bytes(), oRef.bytes()) << "form " << f << " counts " << cu << " " << cv;
  }
}

// A step below the row width overlaps rows: each row is still computed in
// full and written in order, so what is left is the last write of each byte.
TEST(AanIdct, StepsBelowTheRowWidth) {
  zt::reseed(53);
  for (Form f : kForms)
    for (int step = 1; step < rowBytes(f); step += (step < 4 ? 1 : 5)) {
      Coeffs u, v;
      for (int i = 0; i < 64; ++i) u.c[i] = int16_t(zt::randInt(-300, 300)), v.c[i] = int16_t(zt::randInt(-300, 300));
      Out wide(f);
      callRef(f, u.c, v.c, wide, 64, 64);
      Out o(f, step);
      ASSERT_EQ(callExport(f, u.c, v.c, o, 64, 64), StatusOk);
      std::vector<uint8_t> expect(o.buf.size(), 0x5A);
      // Copying from the top row down models the overlap: with 8-byte rows and step 4, row 1
      // starts at byte 4, so only bytes 0 to 3 of row 0 survive.
      for (int y = 0; y < 8; ++y)
        std::memcpy(expect.data() + size_t(step) * y, wide.buf.data() + size_t(wide.step) * y, rowBytes(f));
      EXPECT_EQ(o.bytes(), expect) << "form " << f << " step " << step;
      EXPECT_TRUE(o.buf.guardsIntact());
    }
}

TEST(AanIdct, ChecksInOrderAndNothingWritten) {
  Coeffs b = dcOnly(64);
  for (Form f : kForms) {
    Out o(f);
    zt::Snapshot snap;
    snap.add(o.buf.data(), o.buf.size());
    const bool two = elems(f) == 16;
    Out s0(f, 1);
    EXPECT_STATUS_NOTHING_WRITTEN(callExport(f, nullptr, b.c, o, 64, 64), StatusNullPointer, snap);
    if (two) {
      // A negative count does not excuse a null source: the pointer is refused although its own
      // block is absent.
      EXPECT_STATUS_NOTHING_WRITTEN(callExport(f, b.c, nullptr, o, 64, -1), StatusNullPointer, snap);
      EXPECT_STATUS_NOTHING_WRITTEN(callExport(f, nullptr, b.c, o, -1, 64), StatusNullPointer, snap);
    }
    const int16_t* src = b.c;
    // These calls bypass callExport because Out cannot supply a null destination or a step of 0.
    // The null cases pass step 0 as well, so the pointer status has to win.
    switch (f) {
      case C1_8u:
        EXPECT_EQ(zoriDCT8x8Inv_AANTransposed_16s8u_C1R(src, nullptr, 0, 64), StatusNullPointer);
        EXPECT_STATUS_NOTHING_WRITTEN(zoriDCT8x8Inv_AANTransposed_16s8u_C1R(src, o.buf.data(), 0, 64), StatusBadStep,
                                      snap);
        break;
      case C1_16s:
        EXPECT_EQ(zoriDCT8x8Inv_AANTransposed_16s_C1R(src, nullptr, 0, 64), StatusNullPointer);
        EXPECT_STATUS_NOTHING_WRITTEN(
            zoriDCT8x8Inv_AANTransposed_16s_C1R(src, reinterpret_cast<int16_t*>(o.buf.data()), -1, 64), StatusBadStep,
            snap);
        break;
      case P2C2_8u:
        EXPECT_EQ(zoriDCT8x8Inv_AANTransposed_16s8u_P2C2R(src, src, nullptr, 0, 64, 64), StatusNullPointer);
        EXPECT_STATUS_NOTHING_WRITTEN(zoriDCT8x8Inv_AANTransposed_16s8u_P2C2R(src, src, o.buf.data(), 0, 64, 64),
                                      StatusBadStep, snap);
        break;
      case P2C2_16s:
        EXPECT_EQ(zoriDCT8x8Inv_AANTransposed_16s_P2C2R(src, src, nullptr, 0, -1, -1), StatusNullPointer);
        EXPECT_STATUS_NOTHING_WRITTEN(zoriDCT8x8Inv_AANTransposed_16s_P2C2R(
                                          src, src, reinterpret_cast<int16_t*>(o.buf.data()), -32, -1, -1),
                                      StatusBadStep, snap);
        break;
    }
    EXPECT_EQ(callExport(f, src, src, s0, 64, 64), StatusOk);  // a step of 1 is accepted
  }
}

}  // namespace
