/*
 * Checks rounded averaging of 8x8 and 16x16 byte blocks, both into a separate destination and in
 * place. The reference functions are first held to hand-worked pairs; the kernels are then
 * compared with them over varied steps, alignments and page-end sources. Status codes are tested
 * through the exports, since the kernels and references return void.
 */
#include "block_arith_fixture.h"
#include "core/average.h"
#include "zorvc/core_blocks.h"

namespace {

using namespace cbt;

using InPlace = void (*)(const uint8_t*, int32_t, uint8_t*, int32_t);
using TwoSrc = void (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, uint8_t*, int32_t);

struct AvgCase {
  int n;
  InPlace ip, ipRef;
  TwoSrc two, twoRef;
};
// The order within a row is kernel, then reference, for each form. Both have the same type, so
// swapping them would still compile.
const AvgCase kCases[] = {
    {16, zorvc::ownzoriAverage16x16_8u_C1IR, zorvc::ref::ownzoriAverage16x16_8u_C1IR,
     zorvc::ownzoriAverage16x16_8u_C1R, zorvc::ref::ownzoriAverage16x16_8u_C1R},
    {8, zorvc::ownzoriAverage8x8_8u_C1IR, zorvc::ref::ownzoriAverage8x8_8u_C1IR, zorvc::ownzoriAverage8x8_8u_C1R,
     zorvc::ref::ownzoriAverage8x8_8u_C1R},
};

// A sum that is odd rounds up: 10 and 13 give 24 >> 1 = 12, and 0 and 255 give 256 >> 1 = 128,
// which needs a ninth bit before the shift.
TEST(Average, ReferenceRoundsHalfUp) {
  // (a + b + 1) >> 1 on a few hand pairs, both forms.
  const int pairs[][3] = {{0, 1, 1}, {254, 255, 255}, {0, 0, 0}, {255, 255, 255}, {0, 255, 128}, {10, 13, 12}};
  for (const AvgCase& c : kCases)
    for (auto& p : pairs) {
      Block<uint8_t> a(c.n, c.n, c.n), b(c.n, c.n, c.n), d(c.n, c.n, c.n);
      a.fill(uint8_t(p[0]));
      b.fill(uint8_t(p[1]));
      c.twoRef(a.data(), c.n, b.data(), c.n, d.data(), c.n);
      EXPECT_EQ(d.get(c.n - 1, c.n - 1), p[2]);
      c.ipRef(a.data(), c.n, b.data(), c.n);
      EXPECT_EQ(b.get(0, 0), p[2]);
    }
}

TEST(Average, KernelsMatchReferenceOverStepsAndAlignments) {
  zt::reseed(1);
  for (const AvgCase& c : kCases)
    for (int m : zt::kMisalignments)
      for (int rep = 0; rep < 4; ++rep) {
        const int s1 = pickStep(c.n), s2 = pickStep(c.n), sd = pickStep(c.n);
        // The multipliers give the buffers different offsets from one m, kept within 0 to 15: m =
        // 1 yields 1, 7 and, for the destination, 3.
        Block<uint8_t> a(c.n, c.n, s1, m), b(c.n, c.n, s2, (m * 7) & 15);
        a.randomize(0, 255);
        b.randomize(0, 255);
        if (rep == 0) {  // extremes
          // Row 0 pairs 0 with 255, overriding the diagonal at (0, 0); the rest of the diagonal
          // pairs 255 with 255, whose average must stay 255.
          for (int i = 0; i < c.n; ++i) a.set(i, i, 255), b.set(i, i, 255), a.set(i, 0, 0), b.set(i, 0, 255);
        }
        Block<uint8_t> d(c.n, c.n, sd, (m * 3) & 15), dRef(c.n, c.n, sd, (m * 3) & 15);
        c.two(a.data(), s1, b.data(), s2, d.data(), sd);
        c.twoRef(a.data(), s1, b.data(), s2, dRef.data(), sd);
        EXPECT_EQ(d.bytes(), dRef.bytes());
        EXPECT_TRUE(d.guardsIntact());

        Block<uint8_t> ip(c.n, c.n, sd, m), ipRef(c.n, c.n, sd, m);
        ip.randomize(0, 255);
        // The destination is also an input here, so both runs must start from identical bytes.
        ipRef.setBytes(ip.bytes());
        c.ip(a.data(), s1, ip.data(), sd);
        c.ipRef(a.data(), s1, ipRef.data(), sd);
        EXPECT_EQ(ip.bytes(), ipRef.bytes());
        EXPECT_TRUE(ip.guardsIntact());
      }
}

TEST(Average, ReadsOnlyTheBlock) {
  zt::reseed(2);
  for (const AvgCase& c : kCases) {
    const int step = c.n + 5;
    PageEndBlock<uint8_t> a(c.n, c.n, step), b(c.n, c.n, step);
    Block<uint8_t> d(c.n, c.n, c.n), dRef(c.n, c.n, c.n);
    for (int y = 0; y < c.n; ++y)
      for (int x = 0; x < c.n; ++x) a.set(x, y, uint8_t(x * 9 + y)), b.set(x, y, uint8_t(y * 17 + x));
    c.two(a.data(), step, b.data(), step, d.data(), c.n);
    c.twoRef(a.data(), step, b.data(), step, dRef.data(), c.n);
    EXPECT_EQ(d.bytes(), dRef.bytes());
    // No result is compared; the call is here for its reads of the source. d already holds the
    // averages from above.
    c.ip(a.data(), step, d.data(), c.n);
  }
}

TEST(Average, ExportsCheckPointersInOrder) {
  uint8_t a[256] = {}, b[256] = {}, d[256];
  // The 7 marks untouched bytes for the snapshot and later serves as the second input of the
  // in-place average.
  std::memset(d, 7, sizeof d);
  zt::Snapshot snap;
  snap.add(d, sizeof d);
  // In-place forms test the destination first.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriAverage16x16_8u_C1IR(nullptr, 16, d, 16), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriAverage8x8_8u_C1IR(nullptr, 8, d, 8), StatusNullPointer, snap);
  EXPECT_EQ(zoriAverage16x16_8u_C1IR(nullptr, 16, nullptr, 16), StatusNullPointer);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriAverage16x16_8u_C1R(nullptr, 16, b, 16, d, 16), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriAverage16x16_8u_C1R(a, 16, nullptr, 16, d, 16), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriAverage8x8_8u_C1R(nullptr, 8, b, 8, d, 8), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriAverage8x8_8u_C1R(a, 8, nullptr, 8, d, 8), StatusNullPointer, snap);
  EXPECT_EQ(zoriAverage8x8_8u_C1R(a, 8, b, 8, nullptr, 8), StatusNullPointer);

  EXPECT_EQ(zoriAverage8x8_8u_C1IR(a, 8, d, 8), StatusOk);
  EXPECT_EQ(d[0], 4);   // (0 + 7 + 1) >> 1
  EXPECT_EQ(d[63], 4);
  EXPECT_EQ(d[64], 7);  // beyond the 8x8 block
  EXPECT_EQ(zoriAverage16x16_8u_C1R(a, 16, b, 16, d, 16), StatusOk);
  // Both sources are zero and this byte was still 7, so a 0 shows that the last sample of the
  // 16x16 block was written.
  EXPECT_EQ(d[255], 0);
  EXPECT_EQ(zoriAverage16x16_8u_C1IR(a, 16, d, 16), StatusOk);
  EXPECT_EQ(zoriAverage8x8_8u_C1R(a, 8, b, 8, d, 8), StatusOk);
}

}  // namespace
