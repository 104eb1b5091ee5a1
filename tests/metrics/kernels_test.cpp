// Every vector kernel against its plain form: random samples biased to the
// extremes, steps of any sign (and zero), misalignments 0..15, and reads
// confined to the stated area (planes that end at a protected page).
#include <gtest/gtest.h>

#include <algorithm>

#include "metrics/blocks.h"
#include "metrics/edges.h"
#include "metrics/sad.h"
#include "metrics/sad_xn.h"
#include "metrics/satd.h"
#include "metrics/sub_sad.h"
#include "metrics/sums_diff.h"
#include "metrics/variance.h"
#include "metrics_test_util.h"
#include "zorvc/metrics.h"

namespace {

using namespace zorvc;
using mt::Plane;

// Six rounds of the 16 misalignments. Multiplying the trial number by an odd factor such as 7 also
// visits all 16, in another order, so source and reference are mostly misaligned differently.
constexpr int kTrials = 96;

// Columns and rows read beyond the block at table entry e.
constexpr int extraCols(int e) { return e >= 2 ? 1 : 0; }
// Bit 0 of the entry means half a sample down and bit 1 half a sample across. Entry 3 of a 16x16
// block thus reads 17 x 17 reference samples, and entry 0 only the block itself.
constexpr int extraRows(int e) { return e == 1 || e == 3 ? 1 : 0; }

// Fills the w x h samples row by row. Values stay within 0 to 255 for 16-bit planes too, as these
// runs are about where a kernel reads, not about extreme values.
template <class T>
void fillRandom(zt::GuardedPlane<T>& p, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.row(y)[x] = T(zt::randInt(0, 255));
}

// Runs the four entries of a vector table and of its plain counterpart on the same planes. The
// first loop varies steps and misalignments; the second uses planes without slack, where a read
// past the stated area faults instead of going unnoticed.
template <class T, class K>
void checkTable(const MetricKernelTable<K>& simd, const MetricKernelTable<K>& plain, int w, int h, const char* name) {
  for (int e = 0; e < 4; ++e)
    for (int t = 0; t < kTrials; ++t) {
      const int rw = w + extraCols(e), rh = h + extraRows(e);
      // Steps are in bytes, so the smallest row length is the width times the sample size. The
      // source never needs the extra column or row; only the reference is interpolated.
      Plane<T> s(w, h, mt::randomStep(w * int(sizeof(T))), t % 16);
      Plane<T> r(rw, rh, mt::randomStep(rw * int(sizeof(T))), (t * 7) % 16);
      // A guarded single element shows a kernel that stores more than one 32-bit result.
      zt::Guarded<int32_t> out{1}, want{1};
      simd[e](s.p, s.step, r.p, r.step, out.data());
      plain[e](s.p, s.step, r.p, r.step, want.data());
      ASSERT_EQ(out[0], want[0]) << name << " entry " << e << " steps " << s.step << "," << r.step;
      ASSERT_TRUE(out.guardsIntact()) << name;
    }
  // Exact read areas: the last byte of the reference touches a protected page.
  for (int e = 0; e < 4; ++e) {
    const int rw = w + extraCols(e), rh = h + extraRows(e);
    // The row length equals the width, so no padding hides an over-read at the end of the last
    // row. The extra column and row exist only for the entries that need them.
    zt::GuardedPlane<T> s(w, h, w), r(rw, rh, rw);
    fillRandom(s, w, h);
    fillRandom(r, rw, rh);
    int32_t out = 0, want = 0;
    simd[e](s.data(), s.stepBytes(), r.data(), r.stepBytes(), &out);
    plain[e](s.data(), s.stepBytes(), r.data(), r.stepBytes(), &want);
    EXPECT_EQ(out, want) << name << " entry " << e;
  }
}

TEST(MetricKernels, HalfSampleTables) {
  // Every test starts from its own seed, so its inputs do not depend on which tests ran before it.
  zt::reseed(1);
  checkTable<uint8_t>(ownzoriSAD16x16_8u32s, ref::ownzoriSAD16x16_8u32s, 16, 16, "SAD16x16");
  checkTable<uint8_t>(ownzoriSAD16x8_8u32s_C1R, ref::ownzoriSAD16x8_8u32s_C1R, 16, 8, "SAD16x8");
  checkTable<uint8_t>(ownzoriSAD8x8_8u32s_C1R, ref::ownzoriSAD8x8_8u32s_C1R, 8, 8, "SAD8x8");
  checkTable<uint16_t>(ownzoriSAD16x16_16u32s_C1R, ref::ownzoriSAD16x16_16u32s_C1R, 16, 16, "SAD16x16 16u");
  checkTable<uint16_t>(ownzoriSAD8x8_16u32s_C1R, ref::ownzoriSAD8x8_16u32s_C1R, 8, 8, "SAD8x8 16u");
  checkTable<uint16_t>(ownzoriSAD4x4_16u32s_C1R, ref::ownzoriSAD4x4_16u32s_C1R, 4, 4, "SAD4x4 16u");
  checkTable<uint8_t>(ownzoriSSD4x4_8u32s_C1R, ref::ownzoriSSD4x4_8u32s_C1R, 4, 4, "SSD4x4");
  checkTable<uint8_t>(ownzoriSSD8x8_8u32s_C1R, ref::ownzoriSSD8x8_8u32s_C1R, 8, 8, "SSD8x8");
  checkTable<uint8_t>(ownzoriSqrDiff16x16_8u32s, ref::ownzoriSqrDiff16x16_8u32s, 16, 16, "SqrDiff16x16");
}

// The exports inline their members instead of calling through the table:
// every position code against the plain member it selects, with the same
// random steps, misalignments and exact read areas.
using MetricExport = ZorStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t*, int32_t);

// Checks an export against the plain table entry its position code should select. Exports with one
// entry must give the full-sample result for all codes; the others use bits 2 and 3 only.
template <class Run>
void checkExport(Run run, const MetricKernelTable<MetricKernel>& plain, int w, int h, int entries, const char* name) {
  for (int32_t code = -1; code < 16; ++code)
    for (int t = 0; t < kTrials / 4; ++t) {
      // Codes 4 to 7 select entry 1, for example, and -1 has both bits set and selects entry 3.
      // The stray low bits must make no difference.
      const int e = entries == 1 ? 0 : (code >> 2) & 3;
      const int rw = w + extraCols(e), rh = h + extraRows(e);
      Plane<uint8_t> s(w, h, mt::randomStep(w), t % 16), r(rw, rh, mt::randomStep(rw), (t * 7) % 16);
      // The starting values differ, so an export that returns StatusOk without writing cannot
      // match by chance.
      int32_t out = -1, want = -2;
      ASSERT_EQ(run(s.p, s.step, r.p, r.step, &out, code), StatusOk) << name;
      plain[e](s.p, s.step, r.p, r.step, &want);
      ASSERT_EQ(out, want) << name << " code " << code << " steps " << s.step << "," << r.step;
    }
  for (int e = 0; e < entries; ++e) {
    const int rw = w + extraCols(e), rh = h + extraRows(e);
    zt::GuardedPlane<uint8_t> s(w, h, w), r(rw, rh, rw);
    fillRandom(s, w, h);
    fillRandom(r, rw, rh);
    int32_t out = -1, want = -2;
    // The exact read areas need just one code per entry, the one without stray bits.
    ASSERT_EQ(run(s.data(), s.stepBytes(), r.data(), r.stepBytes(), &out, 4 * e), StatusOk) << name;
    plain[e](s.data(), s.stepBytes(), r.data(), r.stepBytes(), &want);
    EXPECT_EQ(out, want) << name << " entry " << e;
  }
}

// Plain full table for the sizes whose exports ignore the position code; only its entry 0 is used
// below.
template <int W, int H>
constexpr auto kFullSad = metricTable<ref::Sad8u, W, H>();

TEST(MetricKernels, ExportsRunTheirMembers) {
  zt::reseed(11);
  // entries is 4 where the position code selects a half-sample member, and 1 where it must be
  // ignored.
  const struct {
    const char* name;
    MetricExport f;
    const MetricKernelTable<MetricKernel>& plain;
    int w, h, entries;
  } cases[] = {
      {"SAD16x16", zoriSAD16x16_8u32s, ref::ownzoriSAD16x16_8u32s, 16, 16, 4},
      {"SAD16x8", zoriSAD16x8_8u32s_C1R, ref::ownzoriSAD16x8_8u32s_C1R, 16, 8, 4},
      {"SAD8x8", zoriSAD8x8_8u32s_C1R, ref::ownzoriSAD8x8_8u32s_C1R, 8, 8, 4},
      {"SSD4x4", zoriSSD4x4_8u32s_C1R, ref::ownzoriSSD4x4_8u32s_C1R, 4, 4, 4},
      {"SSD8x8", zoriSSD8x8_8u32s_C1R, ref::ownzoriSSD8x8_8u32s_C1R, 8, 8, 4},
      {"SAD4x4", zoriSAD4x4_8u32s, kFullSad<4, 4>, 4, 4, 1},
      {"SAD4x8", zoriSAD4x8_8u32s_C1R, kFullSad<4, 8>, 4, 8, 1},
      {"SAD8x16", zoriSAD8x16_8u32s_C1R, kFullSad<8, 16>, 8, 16, 1},
      {"SAD8x4", zoriSAD8x4_8u32s_C1R, kFullSad<8, 4>, 8, 4, 1},
  };
  for (const auto& c : cases) checkExport(c.f, c.plain, c.w, c.h, c.entries, c.name);
  // Codes 0, 4, 8 and 12 only: the others write nothing.
  auto sqrDiff = [](const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, int32_t* out, int32_t code) {
    // This export takes the code before the result and refuses unknown codes, so the code is first
    // reduced to 0, 4, 8 or 12: 7 becomes 4, and -1 becomes 12. Without that, the StatusOk that
    // checkExport demands would fail.
    return zoriSqrDiff16x16_8u32s(s, ss, r, rs, 4 * ((code >> 2) & 3), out);
  };
  checkExport(sqrDiff, ref::ownzoriSqrDiff16x16_8u32s, 16, 16, 4, "SqrDiff16x16");
}

// The full-sample 16x16 squared differences take a 16-bit form while every
// difference is below 64: references within +-k of the source (clamped to
// the byte range), one sample exactly k away, for k around that bound and at
// the range's ends, on any row or below four rows that are within the
// bound; random non-zero steps (rows that alias would break the
// bound) and misalignments; the export, its table entry and the 16-bit form
// itself against the plain sum.
TEST(MetricKernels, SqrDiffAroundTheSmallDifferenceBound) {
  zt::reseed(23);
  // 63 is the last difference the 16-bit form may take and 64 the first it must refuse. The values
  // near 128 and 255 would show a difference that was mistaken for a signed byte.
  for (int k : {0, 1, 2, 31, 32, 62, 63, 64, 65, 127, 128, 129, 254, 255})
    for (int t = 0; t < kTrials; ++t) {
      Plane<uint8_t> s(16, 16, mt::randomStep(16, false), t % 16), r(16, 16, mt::randomStep(16, false), (t * 7) % 16);
      // Odd trials keep the first four rows below the bound (the early test
      // passes) and put the sample k away below them.
      const bool lateOnly = t % 2 == 1;
      for (int y = 0; y < 16; ++y) {
        // With k = 200 in an odd trial, rows 0 to 3 differ by at most 63, while later rows may
        // differ by up to 200.
        const int kk = lateOnly && y < 4 ? std::min(k, 63) : k;
        // Clamping can only bring the reference closer to the source, because the source is itself
        // within 0 to 255. No difference therefore exceeds kk.
        for (int x = 0; x < 16; ++x)
          r.set(x, y, uint8_t(std::clamp<int64_t>(s.get(x, y) + mt::sample(-kk, kk), 0, 255)));
      }
      // In odd trials the deciding sample lies in rows 4 to 15, so that a test of the first four
      // rows alone cannot see it.
      const int x0 = int(zt::randInt(0, 15)), y0 = int(zt::randInt(lateOnly ? 4 : 0, 15));
      const bool low = zt::randInt(0, 1) == 0;
      // Putting the source at an end of the range leaves room for any k: 0 against k, or 255
      // against 255 - k. Both signs of the difference get tested.
      s.set(x0, y0, uint8_t(low ? 0 : 255));
      r.set(x0, y0, uint8_t(low ? k : 255 - k));
      // Three different starting values, so a result that was never written cannot equal another.
      int32_t out = -1, viaTable = -2, want = -3;
      ASSERT_EQ(zoriSqrDiff16x16_8u32s(s.p, s.step, r.p, r.step, 0, &out), StatusOk);
      ownzoriSqrDiff16x16_8u32s[0](s.p, s.step, r.p, r.step, &viaTable);
      ref::ownzoriSqrDiff16x16_8u32s[0](s.p, s.step, r.p, r.step, &want);
      ASSERT_EQ(out, want) << "k " << k << " steps " << s.step << "," << r.step;
      ASSERT_EQ(viaTable, want) << "k " << k;
      metrics::RowGroups4 sg(s.p, s.step), rg(r.p, r.step);
      __m128i total;
      const bool small = metrics::ssdSmall16<16>(sg, rg, total);
      // One sample is exactly k away and none is further, so the small form must apply for k up to
      // 63 and decline from 64 on, even when only a late row breaks the bound.
      ASSERT_EQ(small, k < 64) << "k " << k;
      if (small) {
        // The total is read only after the small form has accepted the block.
        ASSERT_EQ(_mm_cvtsi128_si32(total), want) << "k " << k;
      }
    }
}

TEST(MetricKernels, InterleavedSad) {
  zt::reseed(2);
  for (int e = 0; e < 4; ++e)
    for (int t = 0; t < kTrials; ++t) {
      // Two components alternate in a row, so eight samples take 16 bytes and one more column
      // takes two. Entry 3 reads 18 x 9 bytes of the reference.
      const int rw = 16 + 2 * extraCols(e), rh = 8 + extraRows(e);
      // The steps are limited to what the export lets through, since it answers StatusBadStep for
      // zero or negative ones.
      Plane<uint8_t> s(16, 8, mt::randomStep(16, false, false), t % 16);
      Plane<uint8_t> r(rw, rh, mt::randomStep(rw, false, false), (t * 5) % 16);
      int32_t a1 = 0, a2 = 0, b1 = 0, b2 = 0;
      ownzoriSAD8x8_8u32s_C2R[e](s.p, s.step, r.p, r.step, &a1, &a2);
      ref::ownzoriSAD8x8_8u32s_C2R[e](s.p, s.step, r.p, r.step, &b1, &b2);
      ASSERT_EQ(a1, b1) << e;
      ASSERT_EQ(a2, b2) << e;
    }
}

TEST(MetricKernels, FullSampleSadSizes) {
  zt::reseed(3);
  for (int t = 0; t < kTrials; ++t) {
    // This size has no table; its kernel returns the sum instead of storing it.
    Plane<uint8_t> s(4, 4, mt::randomStep(4), t % 16), r(4, 4, mt::randomStep(4), (t * 3) % 16);
    EXPECT_EQ(ownzoriSAD4x4_8u32s(s.p, s.step, r.p, r.step), ref::sadFull(s.p, s.step, r.p, r.step, 4, 4));
  }
}

TEST(MetricKernels, TwoReferenceSqrDiff) {
  zt::reseed(4);
  for (int f = 0; f < 4; ++f)
    for (int b = 0; b < 4; ++b)
      for (int t = 0; t < kTrials / 4; ++t) {
        Plane<uint8_t> s(16, 16, mt::randomStep(16), t % 16);
        // Each reference has its own half-sample position and its own area. A row length of 17 is
        // enough for either, whether or not the extra column is read.
        Plane<uint8_t> rf(16 + extraCols(f), 16 + extraRows(f), mt::randomStep(17), (t * 3) % 16);
        Plane<uint8_t> rb(16 + extraCols(b), 16 + extraRows(b), mt::randomStep(17), (t * 5) % 16);
        // The forward position gives the upper two bits of the table index and the backward one
        // the lower two: f = 2 and b = 1 use entry 9. The plain form takes the two position codes
        // instead.
        const int32_t got = ownzoriSqrDiff16x16B_8u32s[4 * f + b](s.p, s.step, rf.p, rf.step, rb.p, rb.step);
        ASSERT_EQ(got, ref::sqrDiff16x16B(s.p, s.step, rf.p, rf.step, 4 * f, rb.p, rb.step, 4 * b)) << f << b;
      }
}

TEST(MetricKernels, SubBlocksFrameFieldSubSad) {
  zt::reseed(5);
  for (int t = 0; t < kTrials; ++t) {
    const int m = t % 16, n = (t * 7) % 16;
    Plane<uint8_t> s(16, 16, mt::randomStep(16), m), r(16, 16, mt::randomStep(16), n);
    uint16_t a[16], b[16];
    metrics::sadBlocks4x4_8u(s.p, s.step, r.p, r.step, a);
    ref::sadBlocks(s.p, s.step, r.p, r.step, b, 4);
    ASSERT_EQ(std::vector<uint16_t>(a, a + 16), std::vector<uint16_t>(b, b + 16));
    metrics::sadBlocks8x8_8u(s.p, s.step, r.p, r.step, a);
    ref::sadBlocks(s.p, s.step, r.p, r.step, b, 8);
    // With 8x8 sub-blocks only four sums are written; the rest of the arrays still holds the 4x4
    // results.
    ASSERT_EQ(std::vector<uint16_t>(a, a + 4), std::vector<uint16_t>(b, b + 4));

    Plane<uint16_t> s16(16, 16, mt::randomStep(32), m), r16(16, 16, mt::randomStep(32), n);
    uint32_t c[16], d[16];
    metrics::sadBlocks_16u<4>(s16.p, s16.step, r16.p, r16.step, c);
    ref::sadBlocks(s16.p, s16.step, r16.p, r16.step, d, 4);
    ASSERT_EQ(std::vector<uint32_t>(c, c + 16), std::vector<uint32_t>(d, d + 16));
    metrics::sadBlocks_16u<8>(s16.p, s16.step, r16.p, r16.step, c);
    ref::sadBlocks(s16.p, s16.step, r16.p, r16.step, d, 8);
    ASSERT_EQ(std::vector<uint32_t>(c, c + 4), std::vector<uint32_t>(d, d + 4));

    int32_t f1, f2, g1, g2;
    metrics::frameField8u(s.p, s.step, &f1, &f2);
    ref::frameField(s.p, s.step, &g1, &g2);
    ASSERT_EQ(f1, g1);
    ASSERT_EQ(f2, g2);
    // The full signed range makes neighbouring rows differ by more than 16 bits can hold, so the
    // wrapping of differences is compared as well.
    Plane<int16_t> q(16, 16, mt::randomStep(32), m, -32768, 32767);
    metrics::frameField16s(q.p, q.step, &f1, &f2);
    ref::frameField(q.p, q.step, &g1, &g2);
    ASSERT_EQ(f1, g1);
    ASSERT_EQ(f2, g2);

    // Both outputs share one non-zero step and one misalignment. Their buffers then have the same
    // layout, and no row overwrites another.
    const int32_t diffStep = mt::randomStep(16, false, true);
    Plane<int16_t> o1(8, 8, diffStep, n, 0, 0), o2(8, 8, diffStep, n, 0, 0);
    const int32_t sad = ownzoriSubSAD8x8_8u16s(s.p, s.step, r.p, r.step, o1.p, o1.step);
    ASSERT_EQ(sad, ref::ownzoriSubSAD8x8_8u16s(s.p, s.step, r.p, r.step, o2.p, o2.step));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(o1.get(x, y), o2.get(x, y));
    auto nonzero = [](const std::vector<uint8_t>& v) { return std::count_if(v.begin(), v.end(), [](uint8_t b) { return b != 0; }); };
    // The planes start as zeros and the 8x8 blocks are already known to be equal, so a stray
    // non-zero byte beside the rows would change one of the counts.
    ASSERT_EQ(nonzero(o1.buf), nonzero(o2.buf));  // nothing beside the 8 rows
  }
}

TEST(MetricKernels, SadOverPositions) {
  zt::reseed(6);
  // The two arrays must list the sizes in the same order, because index i also gives the width 2
  // << i.
  const SADxNKernel simd[] = {ownzoriSAD2x2xN_8u16u_C1R, ownzoriSAD4x4xN_8u16u_C1R, ownzoriSAD8x8xN_8u16u_C1R,
                              ownzoriSAD16x16xN_8u16u_C1R};
  const SADxNKernel plain[] = {ref::sadXN<2>, ref::sadXN<4>, ref::sadXN<8>, ref::sadXN<16>};
  for (int i = 0; i < 4; ++i) {
    const int w = 2 << i;
    for (int t = 0; t < kTrials; ++t) {
      const int32_t n = int32_t(zt::randInt(8, 90));
      // Only whole groups of eight positions are read. For n = 13 and w = 4 that is 8 positions,
      // and the last block ends at byte 8 + 3 = 11.
      const int rowBytes = (n & ~7) + w - 1;
      Plane<uint8_t> s(w, w, mt::randomStep(w), t % 16), r(rowBytes, w, mt::randomStep(rowBytes), (t * 3) % 16);
      zt::Guarded<uint16_t> a{size_t(n)}, b{size_t(n)};
      const SADxNArgs ka{s.p, s.step, r.p, r.step, a.data(), n, nullptr};
      const SADxNArgs kb{s.p, s.step, r.p, r.step, b.data(), n, nullptr};
      simd[i](&ka);
      plain[i](&kb);
      // The comparison runs over all n entries and not just the processed ones, so a kernel that
      // writes into the tail after the last group of eight differs from the plain form.
      for (int k = 0; k < n; ++k) ASSERT_EQ(a[k], b[k]) << "W " << w << " N " << n << " k " << k;
      ASSERT_TRUE(a.guardsIntact());
      // The search covers the processed positions only; the tail holds no sums.
      ASSERT_EQ(ownzoriIndexOfMin_16u(a.data(), n & ~7), ref::indexOfMin(b.data(), n & ~7));
    }
    // The reference rows end at a protected page, in every misalignment.
    for (int mis : zt::kMisalignments) {
      const int32_t n = 8 * int32_t(zt::randInt(1, 6));
      const int rowBytes = n + w - 1;
      const int32_t step = rowBytes + mis;  // moves row 0 through every misalignment
      // The area ends at the page, so its size fixes the address of row 0. The size is w * (n + w
      // - 1) + mis * (w - 1). Here n * w is a multiple of 16 and w - 1 is odd, so the 16 values of
      // mis reach all 16 alignments, whatever n was drawn.
      const size_t area = size_t(step) * (w - 1) + size_t(rowBytes);
      zt::GuardPage page(area);
      uint8_t* base = page.data();
      for (size_t k = 0; k < area; ++k) base[k] = uint8_t(zt::randInt(0, 255));
      Plane<uint8_t> s(w, w, w, mis);
      // The outputs need no tail here, because n is already a multiple of eight.
      std::vector<uint16_t> a(n), b(n);
      const SADxNArgs ka{s.p, s.step, base, step, a.data(), n, nullptr};
      const SADxNArgs kb{s.p, s.step, base, step, b.data(), n, nullptr};
      simd[i](&ka);
      plain[i](&kb);
      ASSERT_EQ(a, b) << "W " << w;
    }
  }
}

TEST(MetricKernels, Satd) {
  zt::reseed(7);
  using Export = ZorStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t*);
  // Pairs a kernel, which returns its result, with the export that stores it, so that both are
  // checked against the same plain value.
  struct Size {
    int w, h;
    int32_t (*k)(const uint8_t*, int32_t, const uint8_t*, int32_t);
    Export f;
  };
  const Size sizes[] = {{4, 4, metrics::satd<4, 4>, zoriSATD4x4_8u32s_C1R},
                        {4, 8, metrics::satd<4, 8>, zoriSATD4x8_8u32s_C1R},
                        {8, 4, metrics::satd<8, 4>, zoriSATD8x4_8u32s_C1R},
                        {8, 8, metrics::satd<8, 8>, zoriSATD8x8_8u32s_C1R},
                        {8, 16, metrics::satd<8, 16>, zoriSATD8x16_8u32s_C1R},
                        {16, 8, metrics::satd<16, 8>, zoriSATD16x8_8u32s_C1R},
                        {16, 16, metrics::satd<16, 16>, zoriSATD16x16_8u32s_C1R}};
  for (const Size& z : sizes)
    for (int t = 0; t < kTrials; ++t) {
      Plane<uint8_t> s(z.w, z.h, mt::randomStep(z.w), t % 16), r(z.w, z.h, mt::randomStep(z.w), (t * 3) % 16);
      const int32_t want = ref::satd(s.p, s.step, r.p, r.step, z.w, z.h);
      ASSERT_EQ(z.k(s.p, s.step, r.p, r.step), want) << z.w << "x" << z.h;
      int32_t out = -1;
      ASSERT_EQ(z.f(s.p, s.step, r.p, r.step, &out), StatusOk);
      ASSERT_EQ(out, want) << "export " << z.w << "x" << z.h;
    }
  // Samples 0 and 255 only: the largest coefficients and 16-bit lane sums.
  for (const Size& z : sizes)
    for (int t = 0; t < kTrials; ++t) {
      Plane<uint8_t> s(z.w, z.h, mt::randomStep(z.w), t % 16), r(z.w, z.h, mt::randomStep(z.w), (t * 5) % 16);
      for (int y = 0; y < z.h; ++y)
        for (int x = 0; x < z.w; ++x) {
          // The low bit of the random sample decides between 0 and 255.
          s.set(x, y, s.get(x, y) & 1 ? 255 : 0);
          // Every third trial makes the reference the exact opposite of the source, so that every
          // difference is +255 or -255. In the other trials zero differences are mixed in.
          r.set(x, y, t % 3 == 0 ? uint8_t(255 - s.get(x, y)) : r.get(x, y) & 1 ? 255 : 0);
        }
      ASSERT_EQ(z.k(s.p, s.step, r.p, r.step), ref::satd(s.p, s.step, r.p, r.step, z.w, z.h)) << z.w << "x" << z.h;
    }
  for (int t = 0; t < kTrials; ++t) {
    Plane<uint8_t> s(8, 8, mt::randomStep(8), t % 16), r(8, 8, mt::randomStep(8), (t * 3) % 16);
    const int32_t want = ref::sat8x8d(s.p, s.step, r.p, r.step);
    ASSERT_EQ(metrics::sat8x8d8u(s.p, s.step, r.p, r.step), want);
    int32_t out = -1;
    ASSERT_EQ(zoriSAT8x8D_8u32s_C1R(s.p, s.step, r.p, r.step, &out), StatusOk);
    ASSERT_EQ(out, want);
    // Eight 16-bit samples take 16 bytes, hence the doubled step.
    Plane<uint16_t> a(8, 8, mt::randomStep(16), t % 16), b(8, 8, mt::randomStep(16), (t * 3) % 16);
    ASSERT_EQ(metrics::sat8x8d16u(a.p, a.step, b.p, b.step), ref::sat8x8d(a.p, a.step, b.p, b.step));
  }
  // Reads stay inside 4- and 8-wide blocks.
  zt::GuardedPlane<uint8_t> s(4, 8, 4), r(4, 8, 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) s.row(y)[x] = uint8_t(x * y), r.row(y)[x] = uint8_t(x + y);
  // The rows are packed without gaps, so loading eight bytes for the last row of four would run
  // into the protected page.
  const int32_t got = metrics::satd<4, 8>(s.data(), 4, r.data(), 4);
  EXPECT_EQ(got, ref::satd(s.data(), 4, r.data(), 4, 4, 8));
}

TEST(MetricKernels, SumsOfDifferences) {
  zt::reseed(8);
  for (int t = 0; t < kTrials; ++t) {
    const int m = t % 16, n = (t * 5) % 16;
    // The width is also the height: 16 gives sixteen 4x4 sub-blocks and 8 gives four.
    for (int w : {16, 8}) {
      Plane<uint8_t> s(w, w, mt::randomStep(w), m), p(w, w, mt::randomStep(w), n);
      int16_t sums[16], wantSums[16], diff[256], wantDiff[256];
      if (w == 16) metrics::sumsDiff8u<16, true>(s.p, s.step, p.p, p.step, sums, diff);
      else metrics::sumsDiff8u<8, true>(s.p, s.step, p.p, p.step, sums, diff);
      ref::sumsDiff(ref::diffAt(s.p, s.step, p.p, p.step), w, wantSums, wantDiff);
      // Each sub-block has 16 differences, so 16 * nb of them are compared: 256 for width 16 and
      // 64 for width 8.
      const int nb = (w / 4) * (w / 4);
      ASSERT_EQ(std::vector<int16_t>(sums, sums + nb), std::vector<int16_t>(wantSums, wantSums + nb));
      ASSERT_EQ(std::vector<int16_t>(diff, diff + 16 * nb), std::vector<int16_t>(wantDiff, wantDiff + 16 * nb));
      int16_t only[16];
      // The false form leaves out the differences and takes a null buffer; the sums must be the
      // same as before.
      if (w == 16) metrics::sumsDiff8u<16, false>(s.p, s.step, p.p, p.step, only, nullptr);
      else metrics::sumsDiff8u<8, false>(s.p, s.step, p.p, p.step, only, nullptr);
      ASSERT_EQ(std::vector<int16_t>(only, only + nb), std::vector<int16_t>(wantSums, wantSums + nb));

      // Clearing the lowest bit keeps the 16-bit samples on even addresses. The row still fits: 33
      // becomes 32, and -33 becomes -34, which is longer.
      Plane<uint16_t> a(w, w, mt::randomStep(2 * w) & ~1, m & ~1), b(w, w, mt::randomStep(2 * w) & ~1, n & ~1);
      // Sixteen 16-bit differences can add up to more than 16 bits hold, so these sums are 32-bit
      // while the differences stay 16-bit.
      int32_t s32[16], w32[16];
      if (w == 16) metrics::sumsDiff16u<16>(a.p, a.step, b.p, b.step, s32, diff);
      else metrics::sumsDiff16u<8>(a.p, a.step, b.p, b.step, s32, diff);
      ref::sumsDiff(ref::diffAt(a.p, a.step, b.p, b.step), w, w32, wantDiff);
      ASSERT_EQ(std::vector<int32_t>(s32, s32 + nb), std::vector<int32_t>(w32, w32 + nb));
      ASSERT_EQ(std::vector<int16_t>(diff, diff + 16 * nb), std::vector<int16_t>(wantDiff, wantDiff + 16 * nb));
    }
    // The source interleaves two components, 8 + 8 samples per row, while each component has a
    // separate reference plane.
    Plane<uint8_t> s(16, 8, mt::randomStep(16), m), p1(8, 8, mt::randomStep(8), n), p2(8, 8, mt::randomStep(8), m);
    Plane<uint8_t> c1(8, 8, 8, 0), c2(8, 8, 8, 0);  // the two components, split out
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) c1.set(x, y, s.get(2 * x, y)), c2.set(x, y, s.get(2 * x + 1, y));
    int16_t sa[4], sb[4], da[64], db[64], wa[4], wb[4], xa[64], xb[64];
    metrics::sumsDiffC2<true>(s.p, s.step, p1.p, p1.step, p2.p, p2.step, sa, da, sb, db);
    // The plain form knows no interleaving, so it runs once on each split-out component, and the
    // two results are compared with those of the single kernel call.
    ref::sumsDiff(ref::diffAt(c1.p, c1.step, p1.p, p1.step), 8, wa, xa);
    ref::sumsDiff(ref::diffAt(c2.p, c2.step, p2.p, p2.step), 8, wb, xb);
    ASSERT_EQ(std::vector<int16_t>(sa, sa + 4), std::vector<int16_t>(wa, wa + 4));
    ASSERT_EQ(std::vector<int16_t>(sb, sb + 4), std::vector<int16_t>(wb, wb + 4));
    ASSERT_EQ(std::vector<int16_t>(da, da + 64), std::vector<int16_t>(xa, xa + 64));
    ASSERT_EQ(std::vector<int16_t>(db, db + 64), std::vector<int16_t>(xb, xb + 64));
  }
}

TEST(MetricKernels, VarianceAndMeans) {
  zt::reseed(9);
  for (int t = 0; t < kTrials; ++t) {
    const int m = t % 16, n = (t * 3) % 16;
    Plane<uint8_t> s8(8, 8, mt::randomStep(8), m), s16(16, 16, mt::randomStep(16), m);
    int32_t v1, v2, u1, u2;
    metrics::varSum8x8_8u(s8.p, s8.step, &v1, &u1);
    ref::varSum8x8_8u(s8.p, s8.step, &v2, &u2);
    ASSERT_EQ(v1, v2);
    ASSERT_EQ(u1, u2);
    // The first half of the trials uses the full range, where 64 squares can reach 2^36 and leave
    // 32 bits, so both forms must treat the overflow alike. The second half stays within 600,
    // where the squares add up to at most 23040000.
    Plane<int16_t> q(8, 8, mt::randomStep(16), m, t < kTrials / 2 ? -32768 : -600, t < kTrials / 2 ? 32767 : 600);
    metrics::varSum8x8_16s(q.p, q.step, &v1, &u1);
    ref::varSum8x8_16s(q.p, q.step, &v2, &u2);
    ASSERT_EQ(v1, v2);
    ASSERT_EQ(u1, u2);
    metrics::variance16x16(s16.p, s16.step, &v1);
    ref::variance16x16(s16.p, s16.step, &v2);
    ASSERT_EQ(v1, v2);
    metrics::meanAbsDev<16>(s16.p, s16.step, &v1);
    ref::meanAbsDev(s16.p, s16.step, 16, &v2);
    ASSERT_EQ(v1, v2);
    metrics::meanAbsDev<8>(s8.p, s8.step, &v1);
    ref::meanAbsDev(s8.p, s8.step, 8, &v2);
    ASSERT_EQ(v1, v2);
    for (int h : {16, 8})
      for (int e = 0; e < 4; ++e) {
        Plane<uint8_t> s(16, h, mt::randomStep(16), m);
        Plane<uint8_t> r(16 + extraCols(e), h + extraRows(e), mt::randomStep(17), n);
        int32_t sums[4], va[4], ma[4], vb[4], mb[4];
        // Two draws out of three give a sum that an 8x8 block can really have, 0 to 16320. The
        // rest may be any 32-bit value, so that both forms must also agree on sums that fit no
        // real block.
        for (auto& x : sums) x = int32_t(zt::randInt(0, 2)) ? int32_t(zt::randInt(0, 64 * 255)) : int32_t(zt::randInt(INT32_MIN, INT32_MAX));
        (h == 16 ? kVarMeanDiff<16> : kVarMeanDiff<8>)[e](s.p, s.step, r.p, r.step, sums, va, ma);
        ref::varMeanDiff(s.p, s.step, r.p, r.step, sums, vb, mb, h, mc::posOfSelector(e));
        // One variance and one mean for each 8x8 block: four for 16x16 and two for 16x8. The
        // remaining array entries are not set and must not be compared.
        const int k = h / 4;
        ASSERT_EQ(std::vector<int32_t>(va, va + k), std::vector<int32_t>(vb, vb + k)) << h << " " << e;
        ASSERT_EQ(std::vector<int32_t>(ma, ma + k), std::vector<int32_t>(mb, mb + k)) << h << " " << e;
      }
  }
}

TEST(MetricKernels, Edges) {
  zt::reseed(10);
  for (int t = 0; t < kTrials * 2; ++t) {
    // A narrow spread keeps the samples close together and a wide one far apart, so the count
    // varies between trials. The base is drawn last and limited to 255 - spread: a spread of 200
    // allows bases 0 to 55, and no sample leaves the byte range.
    const int spread = int(zt::randInt(0, 255));
    const int base = int(zt::randInt(0, 255 - spread));
    Plane<uint8_t> s(16, 16, mt::randomStep(16), t % 16, base, base + spread);
    const uint8_t th = uint8_t(zt::randInt(0, 255));
    ASSERT_EQ(metrics::edgeCount8u(s.p, s.step, th), ref::edgeCount(s.p, s.step, th));
    const int spread16 = int(zt::randInt(0, 65535));
    const int base16 = int(zt::randInt(0, 65535 - spread16));
    Plane<uint16_t> a(16, 16, mt::randomStep(32), t % 16, base16, base16 + spread16);
    // The threshold uses the full unsigned range, so values above 32767, which a signed comparison
    // would misread, come up as well.
    const uint16_t th16 = uint16_t(zt::randInt(0, 65535));
    ASSERT_EQ(metrics::edgeCount16u(a.p, a.step, th16), ref::edgeCount(a.p, a.step, th16));
  }
}

}  // namespace
