/*
 * Checks 16-bit H.264 luma and chroma interpolation against values computed sample by sample from
 * the formulas. A Plane or Frame can be called with a column and row, so one object feeds both the
 * expected-value helpers and, through its pointer and step, the code under test. Kernels are
 * picked from tables and given records built by kernelArgs; exported functions take their own
 * argument records, and runGuarded watches for writes outside the block. Later tests compare
 * picture-edge forms with a padded picture, motion blocks with a clamped frame, depth-8 results
 * with the 8-bit functions, and refused calls with their expected status. Tests that draw random
 * data reseed the shared generator first, so the order of draws decides their data.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "h264/inter/inter16_kernels.h"
#include "h264/inter/luma_plain.h"
#include "luma_formula.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

using Value = std::function<int(int, int)>;

// The H.264 chroma sample interpolation: bilinear eighth-sample weights.
// Samples with weight 0 are not read.
template <class R>
int chromaSample(const R& ref, int x, int y, int dx, int dy) {
  // A neighbour is fetched only when its fraction is non-zero. The guard-page test depends on
  // this, because there the column or row past the block may lie on a protected page.
  const int a = ref(x, y), b = dx ? ref(x + 1, y) : 0, c = dy ? ref(x, y + 1) : 0,
            d = dx && dy ? ref(x + 1, y + 1) : 0;
  // The four weights add up to 64, so adding 32 before the shift by 6 rounds to nearest, with
  // halves going up. The result cannot exceed the largest input, which is why no clamp or bit
  // depth is needed.
  return ((8 - dx) * (8 - dy) * a + dx * (8 - dy) * b + (8 - dx) * dy * c + dx * dy * d + 32) >> 6;
}

// Depth 10 gives 1023 and depth 16 gives 65535. The value serves both as the largest random sample
// and as the clamp limit of the luma formula.
int maxOf(int bitDepth) { return (1 << bitDepth) - 1; }

// Random samples of a bit depth, or patterns of extremes that drive the
// six-tap sums to their limits.
Value pattern(int kind, int maxVal) {
  // Kind 0 draws a new number on each call, so its data depends on the order in which the caller
  // visits the samples. The other kinds depend on the coordinates alone.
  switch (kind) {
    case 0: return [=](int, int) { return int(zt::randInt(0, maxVal)); };
    // Coordinates start below zero, and the mask with 1 still gives a clean 0 or 1 for a negative
    // sum, where a remainder could give -1.
    case 1: return [=](int c, int r) { return ((c + r) & 1) ? maxVal : 0; };
    // Division truncates toward zero, so columns -1, 0 and 1 all share c / 2 = 0 and form a run of
    // three. Elsewhere the runs are two wide.
    case 2: return [=](int c, int r) { return ((c / 2 + r) & 1) ? maxVal : 0; };
    default:
      return [=](int c, int r) {
        // The ones stand where the six-tap weights 1, -5, 20, 20, -5, 1 are positive. A row lined
        // up with this pattern gives the largest sum, 42 times maxVal, and its inverse gives the
        // smallest, -10 times maxVal.
        static constexpr int kHigh[6] = {1, 0, 1, 1, 0, 1};
        // Adding the modulus before the second remainder keeps the index in 0 to 5 for negative
        // columns: column -8 gives -2, then 4. Each row with remainder 2 modulo 3 is inverted, so
        // the column filter meets mixed signs as well.
        const int v = kHigh[((c % 6) + 6) % 6] ^ (((r % 3) + 3) % 3 == 2);
        return v ? maxVal : 0;
      };
  }
}

// Reference samples around a block: columns -8 .. w + 8, rows top .. bottom
// (-3 - extra .. h + 4 + extra), the origin `offset` elements after a
// 64-byte boundary, any step sign.
struct Plane {
  std::vector<uint16_t> mem;
  int step, top, bottom;
  // Kept as an index, not a pointer, so that a copied Plane refers to its own vector. The edge
  // test copies a Plane and then overwrites part of the copy.
  ptrdiff_t originIndex;
  Plane(int w, int h, int step_, int offset, const Value& value, int extra = 0)
      : step(step_), top(-3 - extra), bottom(h + 4 + extra) {
    // With extra = 0 this is h + 8 rows, more than the h + 5 that a six-tap column filter touches.
    const int rows = bottom - top + 1, absStep = std::abs(step);
    mem.resize(size_t(absStep) * rows + 128);
    // With a negative step the top row is the one highest in memory, so it starts after the other
    // rows - 1 rows. With a positive step it comes first.
    const ptrdiff_t firstRow = step > 0 ? 0 : ptrdiff_t(absStep) * (rows - 1);
    // Elements to skip to reach the next 64-byte boundary. An address 16 bytes past one gives 48
    // bytes, or 24 elements; the outer mask turns 64 into 0 when the address is already on a
    // boundary.
    const ptrdiff_t base = ((64 - (reinterpret_cast<uintptr_t>(mem.data()) & 63)) & 63) / 2;
    // The 32 extra elements are 64 bytes, which leaves room for column -8 without disturbing the
    // boundary. Column 0 of the row lowest in memory thus lies `offset` elements past a 64-byte
    // boundary. Subtracting top * step, where top is negative, then moves from the top row to row
    // 0.
    originIndex = base + firstRow - top * ptrdiff_t(step) + 32 + offset;
    // Samples are filled row by row from the top, left to right. Random value functions draw in
    // this order, so changing it changes the test data.
    for (int r = top; r <= bottom; ++r)
      for (int c = -8; c <= w + 8; ++c) at(c, r) = uint16_t(value(c, r));
  }
  // The index is summed as a signed value and cast last, because r, c and the step may each be
  // negative.
  uint16_t& at(int c, int r) { return mem[size_t(originIndex + ptrdiff_t(r) * step + c)]; }
  uint16_t* origin() { return mem.data() + originIndex; }
  int operator()(int c, int r) const { return mem[size_t(originIndex + ptrdiff_t(r) * step + c)]; }
};

// Packs the block into w * h contiguous samples, row by row. This is the layout of the expected
// vectors, so a whole block can be compared with ==.
std::vector<uint16_t> readBlock(const uint16_t* p, int step, int w, int h) {
  std::vector<uint16_t> out(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[size_t(y) * w + x] = p[ptrdiff_t(y) * step + x];
  return out;
}

// `ref` is anything callable with a column and row relative to the block's origin. dx and dy are
// quarter-sample fractions, and maxVal is the clamp limit, which some tests set below the largest
// sample on purpose.
template <class R>
std::vector<uint16_t> lumaExpected(const R& ref, int dx, int dy, int w, int h, int maxVal) {
  std::vector<uint16_t> out(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[size_t(y) * w + x] = uint16_t(lumatest::lumaSample(ref, x, y, dx, dy, maxVal));
  return out;
}
// Here dx and dy are eighth-sample fractions from 0 to 7. There is no maximum to pass, since a
// weighted mean stays within the range of its inputs.
template <class R>
std::vector<uint16_t> chromaExpected(const R& ref, int dx, int dy, int w, int h) {
  std::vector<uint16_t> out(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[size_t(y) * w + x] = uint16_t(chromaSample(ref, x, y, dx, dy));
  return out;
}

// Builds a kernel's record from the values an exported function would receive. No checks are made
// here, so tests can pass -1 in fields whose value must not influence the kernel.
zorvc::ReferenceArea16uArgs kernelArgs(const uint16_t* src, int srcStep, uint16_t* dst, int dstStep, int dx, int dy,
                                       int w, int h, int bitDepth) {
  return zorvc::kernelRecordOf(Interpolation16uArgs{src, srcStep, dst, dstStep, dx, dy, w, h, bitDepth}, src, srcStep);
}

// Runs a kernel into a guarded destination with a gap after each row and
// returns the block; the gap and guards must keep their pattern.
template <class Run>
std::vector<uint16_t> runGuarded(int w, int h, int misalign, Run run) {
  // Three spare elements per row expose a store that runs past the row's end. The step also meets
  // the luma exports' minimum of w, but for chroma widths 2 and 4 it falls short of the exports'
  // minimum of 8.
  const int dstStep = w + 3;
  zt::Guarded<uint16_t> dst{size_t(dstStep) * h, size_t(misalign)};
  // The callback fills the destination through the given pointer and step. An ASSERT failing
  // inside it only leaves the callback, so the gap and guard checks below still run.
  run(dst.data(), dstStep);
  // This relies on the guarded buffer holding 0xA5A5 in each element before the run, so any other
  // value in the gap is a stray write.
  for (int y = 0; y < h; ++y)
    for (int x = w; x < dstStep; ++x) EXPECT_EQ(dst[size_t(y) * dstStep + x], 0xA5A5) << "gap written";
  EXPECT_TRUE(dst.guardsIntact());
  return readBlock(dst.data(), dstStep, w, h);
}

// Both luma tables use the same layout, entry[dx + 4 * dy], and take the same record, so one loop
// can hold the vector and the plain kernels to the formula.
const std::pair<const char*, const zorvc::LumaInterpolation16uKernelTable*> kLumaTables[] = {
    {"vector", &zorvc::kLumaInterpolation16uKernels}, {"plain", &zorvc::ref::kLumaInterpolation16uKernels}};
// The chroma tables have four entries: bit 0 of the index is set when dx is non-zero, bit 1 when
// dy is.
const std::pair<const char*, const zorvc::ChromaInterpolation16uKernelTable*> kChromaTables[] = {
    {"vector", &zorvc::kChromaInterpolation16uKernels}, {"plain", &zorvc::ref::kChromaInterpolation16uKernels}};

TEST(Luma16u, KernelsMatchTheFormulaAtEveryDepthPositionAndSize) {
  zt::reseed(101);
  for (int depth = 8; depth <= 14; ++depth)
    for (int kind = 0; kind < 4; ++kind)
      for (int w : {4, 8, 12, 16})
        for (int h : {4, 8, 12, 16}) {
          // Random planes use a step that depends on the width, negative for heights 4 and 12, so
          // upward rows are covered too. The extreme patterns use 48, enough for the 33 columns
          // that a 16-wide plane fills.
          const int step = kind == 0 ? (h % 8 ? -(w + 21) : w + 23) : 48;
          Plane ref(w, h, step, int(zt::randInt(0, 7)), pattern(kind, maxOf(depth)));
          for (int p = 0; p < 16; ++p) {
            // The position packs dx in the low two bits and dy above them: p = 6 is dx 2, dy 1,
            // and p = 10 is the centre, dx 2, dy 2.
            const int dx = p & 3, dy = p >> 2;
            const auto want = lumaExpected(ref, dx, dy, w, h, maxOf(depth));
            for (const auto& form : kLumaTables) {
              const auto [name, table] = form;
              // A structured binding cannot be captured by a lambda before C++20, so the table
              // pointer is copied to an ordinary variable.
              const auto* kernels = table;
              const auto got = runGuarded(w, h, 2 * size_t(zt::randInt(0, 7)), [&](uint16_t* d, int ds) {
                // The table entry already fixes the position. With -1 in both fraction fields, a
                // kernel that took its position from the record would not match the formula.
                const auto a = kernelArgs(ref.origin(), ref.step, d, ds, -1, -1, w, h, depth);
                kernels->entry[p](&a);
              });
              ASSERT_EQ(got, want) << name << " depth " << depth << " kind " << kind << " p " << p << " " << w << "x"
                                   << h;
            }
          }
        }
}

TEST(Luma16u, PlainExportMatchesTheFormula) {
  zt::reseed(102);
  for (int depth : {9, 12, 14})
    for (int w : {4, 8, 16})
      for (int h : {4, 8, 16}) {
        // Leaves out 4x16 and 16x4, the two sizes in these loops that the export refuses with
        // StatusBadSize.
        if (w + h == 20) continue;
        // w + 17 is the smallest step at which rows do not overlap, since each row fills columns
        // -8 to w + 8.
        Plane ref(w, h, w + 17, 3, pattern(0, maxOf(depth)));
        for (int p = 0; p < 16; ++p) {
          const auto got = runGuarded(w, h, 0, [&](uint16_t* d, int ds) {
            const Interpolation16uArgs a{ref.origin(), ref.step, d, ds, p & 3, p >> 2, w, h, depth};
            ASSERT_EQ(zoriInterpolateLuma_H264_16u_C1R(&a), StatusOk);
          });
          ASSERT_EQ(got, lumaExpected(ref, p & 3, p >> 2, w, h, maxOf(depth))) << p << " " << w << "x" << h;
        }
      }
}

// Reads stay in the footprint: its last (first) element touches a
// protected page.
// The half-sample positions run in 16-bit lanes while the samples read have
// at most 10 bits (the six-tap sums then stay within one lane) and in
// 32-bit lanes from the first row with a larger sample on: the result is the
// formula wherever that sample lies, at any depth's clamp, and with 10-bit
// extremes before it.
TEST(Luma16u, NarrowLanesHandOverToWideOnesAtAnyRow) {
  // Samples of at most 1023 give six-tap sums from -10230 to 42966, a span of 53196 that fits the
  // 65536 values of a 16-bit lane. With 11 bits the span is 52 * 2047 = 106444, which does not.
  zt::reseed(108);
  for (int w : {4, 8, 12, 16})
    for (int h : {4, 8, 16})
      for (int trial = 0; trial < 6; ++trial) {
        // The depth sets only the clamp here. Samples may be far above it, so the lane choice has
        // to follow the samples and not the depth in the record.
        const int depth = int(zt::randInt(8, 16));
        // A column filter reads rows -2 to h + 2, so a draw of h + 3 puts the wide sample just
        // below the footprint and the block itself stays narrow.
        const int firstWide = int(zt::randInt(-2, h + 3)), wideCol = int(zt::randInt(-2, w + 2));
        const bool none = trial == 0;
        // The lambda holds references to the loop's locals. That works because the Plane
        // constructor calls it at once and keeps only the samples.
        Value v = [&](int c, int r) {
          if (!none && r == firstWide && c == wideCol) return 1024 + int(zt::randInt(0, 64000));
          if (!none && r > firstWide) return int(zt::randInt(0, 65535));
          const int k = int(zt::randInt(0, 3));
          return k == 0 ? 1023 : k == 1 ? 0 : int(zt::randInt(0, 1023));
        };
        Plane ref(w, h, w + 23, int(zt::randInt(0, 7)), v);
        // Positions 1 to 3 filter along rows, 4, 8 and 12 along columns, and 10 in both
        // directions.
        for (int p : {1, 2, 3, 4, 8, 10, 12}) {
          const int dx = p & 3, dy = p >> 2;
          const auto want = lumaExpected(ref, dx, dy, w, h, maxOf(depth));
          const auto viaKernel = runGuarded(w, h, 2 * size_t(zt::randInt(0, 7)), [&](uint16_t* d, int ds) {
            const auto a = kernelArgs(ref.origin(), ref.step, d, ds, -1, -1, w, h, depth);
            zorvc::kLumaInterpolation16uKernels.entry[p](&a);
          });
          ASSERT_EQ(viaKernel, want) << "p " << p << " " << w << "x" << h << " row " << firstWide;
          // The kernels serve these sizes but the export does not: width 12, and the pairs 4x16
          // and 16x4.
          if (w == 12 || w + h == 20) continue;
          const auto viaExport = runGuarded(w, h, 2 * size_t(zt::randInt(0, 7)), [&](uint16_t* d, int ds) {
            const Interpolation16uArgs a{ref.origin(), ref.step, d, ds, dx, dy, w, h, depth};
            ASSERT_EQ(zoriInterpolateLuma_H264_16u_C1R(&a), StatusOk);
          });
          ASSERT_EQ(viaExport, want) << "p " << p << " " << w << "x" << h << " row " << firstWide;
        }
      }
}

// The 16-wide centre runs in 16-bit lanes when every sample of its
// footprint (columns -2..18, rows -2..h+2) has at most 10 bits: one sample
// of 1024 or more anywhere in it, among 10-bit extremes, sends the whole
// block to the 32-bit lanes, and the result is the formula either way.
TEST(Luma16u, CentreWideBlockTestsItsWholeFootprint) {
  zt::reseed(109);
  // The footprint has h + 5 rows and 21 columns, and the wide sample visits each place once. For h
  // = 4 that makes 9 * 21 = 189 blocks.
  for (int h : {4, 8, 16})
    for (int r = -2; r <= h + 2; ++r)
      for (int c = -2; c <= 18; ++c) {
        // The depth starts at 11 because the wide sample is drawn from 1024 up to the depth's
        // maximum; at depth 10 that range would be empty.
        const int depth = int(zt::randInt(11, 16)), wide = int(zt::randInt(1024, maxOf(depth)));
        // On half of the places, in a checkerboard, the sample is exactly 1024, the smallest value
        // that must switch lanes. A test that is off by one would be caught there.
        const int big = (r + c) & 1 ? 1024 : wide;
        Plane ref(16, h, 16 + 23, int(zt::randInt(0, 7)), [&](int x, int y) {
          if (x == c && y == r) return big;
          // A non-zero draw gives 0 or 1023 and a zero draw gives any 10-bit value, so the sums
          // often come near the limits of the narrow lanes.
          return int(zt::randInt(0, 2)) ? 1023 * int(zt::randInt(0, 1)) : int(zt::randInt(0, 1023));
        });
        const auto want = lumaExpected(ref, 2, 2, 16, h, maxOf(depth));
        const auto viaKernel = runGuarded(16, h, 2 * size_t(zt::randInt(0, 7)), [&](uint16_t* d, int ds) {
          const auto a = kernelArgs(ref.origin(), ref.step, d, ds, -1, -1, 16, h, depth);
          // Entry 10 is dx 2 plus 4 times dy 2, the centre position.
          zorvc::kLumaInterpolation16uKernels.entry[10](&a);
        });
        ASSERT_EQ(viaKernel, want) << "16x" << h << " row " << r << " col " << c;
        if (h == 4) continue;  // not an export size
        const auto viaExport = runGuarded(16, h, 2 * size_t(zt::randInt(0, 7)), [&](uint16_t* d, int ds) {
          const Interpolation16uArgs a{ref.origin(), ref.step, d, ds, 2, 2, 16, h, depth};
          ASSERT_EQ(zoriInterpolateLuma_H264_16u_C1R(&a), StatusOk);
        });
        ASSERT_EQ(viaExport, want) << "16x" << h << " row " << r << " col " << c;
      }
}

TEST(Luma16u, KernelsReadOnlyTheFootprint) {
  zt::reseed(103);
  for (int w : {4, 8, 12, 16})
    for (int p = 0; p < 16; ++p) {
      const int dx = p & 3, dy = p >> 2, h = 8;
      // A fractional axis needs two samples before the block and three after it, hence 2 and 5.
      // For w = 16 and p = 10 the area is 21 x 13; for p = 0 it is just the 16 x 8 block.
      const int left = dx ? 2 : 0, cols = w + (dx ? 5 : 0), top = dy ? 2 : 0, rows = h + (dy ? 5 : 0);
      // One side catches reads past the last element and the other reads before the first, so both
      // runs are needed.
      for (auto side : {zt::GuardPage::Side::After, zt::GuardPage::Side::Before}) {
        // Rows follow each other without a gap, so the area's size is exactly the footprint. An
        // overrun in a middle row lands in the next row; only the area's outer ends touch the
        // protected page.
        zt::GuardPage page(size_t(cols) * rows * 2, side);
        uint16_t* base = page.as<uint16_t>();
        zt::fillRandom(base, size_t(cols) * rows, 0, 1023);
        const uint16_t* origin = base + top * cols + left;
        // The formula reads the same memory as the kernel, so it too has to keep off the protected
        // page.
        auto ref = [&](int c, int r) { return int(origin[r * cols + c]); };
        uint16_t dst[16 * 8];
        const auto a = kernelArgs(origin, cols, dst, w, 0, 0, w, h, 10);
        zorvc::kLumaInterpolation16uKernels.entry[p](&a);
        ASSERT_EQ(readBlock(dst, w, w, h), lumaExpected(ref, dx, dy, w, h, 1023)) << "w " << w << " p " << p;
      }
    }
}

// A block of identical rows whose six columns -2 .. 3 are given.
uint16_t halfSampleOfRow(const int (&row)[6], int dx, int bitDepth) {
  // Nine rows are the 4 of the block plus 2 above and 3 below.
  std::vector<uint16_t> src(32 * 9);
  // Columns 2 to 7 hold the six given values and the clamp repeats the end values outside them.
  // The block starts at column 4, so its columns -2 to 3 are exactly row[0] to row[5].
  for (int r = 0; r < 9; ++r)
    for (int x = 0; x < 32; ++x) src[size_t(r) * 32 + x] = uint16_t(row[std::clamp(x - 2, 0, 5)]);
  uint16_t dst[16];
  const Interpolation16uArgs a{src.data() + 2 * 32 + 4, 32, dst, 4, dx, 0, 4, 4, bitDepth};
  EXPECT_EQ(zoriInterpolateLuma_H264_16u_C1R(&a), StatusOk);
  // Only the first output sees the six values in place. The window of the next output has already
  // moved one column to the right.
  return dst[0];
}

TEST(Luma16u, HandWorkedClampsAndAverages) {
  const int low[6] = {0, 1023, 0, 0, 1023, 0}, high[6] = {1023, 0, 1023, 1023, 0, 1023};
  // The sum is -5 * 1023 * 2 = -10230, which is negative after rounding and clamps to 0.
  EXPECT_EQ(halfSampleOfRow(low, 2, 10), 0);
  // The sum is 42 * 1023 = 42966, and (42966 + 16) >> 5 is 1343 before the clamp.
  EXPECT_EQ(halfSampleOfRow(high, 2, 10), 1023);  // not 1343
  const int low8[6] = {0, 255, 0, 0, 255, 0}, high8[6] = {255, 0, 255, 255, 0, 255};
  EXPECT_EQ(halfSampleOfRow(low8, 2, 8), 0);
  EXPECT_EQ(halfSampleOfRow(high8, 2, 8), 255);
  // Position a averages G with the clamped b: 1023 and 1023; 1000 and 1001.
  EXPECT_EQ(halfSampleOfRow(high, 1, 10), 1023);
  // The half sample is -8 * 1001 + 20 * 2002 = 32032, and (32032 + 16) >> 5 gives 1001. The
  // quarter sample averages it with the 1000 at the block's origin: (1000 + 1001 + 1) >> 1 = 1001,
  // so a half rounds up.
  const int near[6] = {1001, 1001, 1000, 1002, 1001, 1001};
  EXPECT_EQ(halfSampleOfRow(near, 2, 10), 1001);
  EXPECT_EQ(halfSampleOfRow(near, 1, 10), 1001);
  // The centre comes from the unrounded sums at any depth of 6 or more.
  const int32_t sums[6] = {2673, 1140, 3111, -299, 3904, 5213};
  // The weighted sum is 2673 - 5700 + 62220 - 5980 - 19520 + 5213 = 38906, and (38906 + 512) >> 10
  // is 38. Depth 6 allows up to 63, so the clamp never acts; depth 5 would cut the result to 31.
  for (int depth : {6, 10, 16}) EXPECT_EQ(zorvc::ref::centre<uint16_t>(sums, maxOf(depth)), 38);
}

TEST(Chroma16u, KernelsMatchTheFormulaAtEveryFractionAndSize) {
  zt::reseed(104);
  // The loops cover even widths up to 16, more than the exports take, because the kernels are
  // called directly.
  for (int w = 2; w <= 16; w += 2)
    for (int h = 2; h <= 16; h += 2) {
      const int depth = 8 + (w + h / 2) % 9;  // 8 .. 16
      Plane ref(w, h, zt::randInt(0, 1) ? w + 19 : -(w + 19), int(zt::randInt(0, 7)),
                pattern(h == 16 ? 1 : 0, maxOf(depth)));
      for (int dx = 0; dx < 8; ++dx)
        for (int dy = 0; dy < 8; ++dy) {
          const auto want = chromaExpected(ref, dx, dy, w, h);
          for (const auto& form : kChromaTables) {
            const auto [name, table] = form;
            const auto* kernels = table;
            const auto got = runGuarded(w, h, 2 * size_t(zt::randInt(0, 7)), [&](uint16_t* d, int ds) {
              // The chroma formula has no clamp, so the depth is passed as -1 to show that the
              // kernels do not depend on it.
              const auto a = kernelArgs(ref.origin(), ref.step, d, ds, dx, dy, w, h, -1);
              // The index depends only on which fractions are non-zero: dx 3, dy 0 uses entry 1,
              // dx 0, dy 5 entry 2, and both non-zero entry 3.
              kernels->entry[(dy ? 2 : 0) + (dx ? 1 : 0)](&a);
            });
            ASSERT_EQ(got, want) << name << " " << w << "x" << h << " " << dx << "," << dy;
          }
        }
    }
}

// Samples up to 10 bits (two axes) or 13 bits (one axis) are filtered in
// 16-bit lanes, larger ones in 32-bit lanes, decided row by row: the result
// is the formula wherever the first larger sample appears, and at the
// bounds of both ranges.
TEST(Chroma16u, NarrowLanesHandOverToWideOnesAtAnyRow) {
  zt::reseed(107);
  // The limits are the largest samples that fit unsigned 16-bit sums. With two axes the weights
  // total 64, and 64 * 1023 + 32 = 65504. With one axis they reduce to a total of 8, and 8 * 8191
  // + 4 = 65532. One more in either sample gives a product of 65536.
  for (int limit : {1023, 8191})
    for (int w = 2; w <= 16; w += 2)
      for (int h : {2, 4, 5, 8, 16}) {  // the kernels serve odd heights too
        const int firstWide = int(zt::randInt(0, h + 1));  // h + 1: none
        const int wideCol = int(zt::randInt(0, w));
        Value v = [&](int c, int r) {
          // The first large sample is only one above the limit, and the rows after it use the full
          // 16-bit range. The rows before it must not be affected by what follows.
          if (r == firstWide && c == wideCol) return limit + 1;
          if (r > firstWide) return int(zt::randInt(0, 65535));
          return zt::randInt(0, 3) == 0 ? limit : int(zt::randInt(0, limit));
        };
        Plane ref(w, h, w + 21, int(zt::randInt(0, 7)), v);
        for (int dx = 0; dx < 8; ++dx)
          for (int dy = 0; dy < 8; ++dy) {
            const auto want = chromaExpected(ref, dx, dy, w, h);
            const auto viaKernel = runGuarded(w, h, 2 * size_t(zt::randInt(0, 7)), [&](uint16_t* d, int ds) {
              const auto a = kernelArgs(ref.origin(), ref.step, d, ds, dx, dy, w, h, -1);
              zorvc::kChromaInterpolation16uKernels.entry[(dy ? 2 : 0) + (dx ? 1 : 0)](&a);
            });
            ASSERT_EQ(viaKernel, want) << limit << " " << w << "x" << h << " " << dx << "," << dy << " row "
                                       << firstWide;
            if ((w != 2 && w != 4 && w != 8) || h == 5) continue;
            // The export wants steps of 8 or more.
            zt::Guarded<uint16_t> dst{size_t(w + 8) * h, 2 * size_t(zt::randInt(0, 7))};
            const ChromaInterpolation16uArgs a{ref.origin(), ref.step, dst.data(), w + 8, dx, dy, w, h};
            ASSERT_EQ(zoriInterpolateChroma_H264_16u_C1R(&a), StatusOk);
            ASSERT_TRUE(dst.guardsIntact());
            const auto viaExport = readBlock(dst.data(), w + 8, w, h);
            ASSERT_EQ(viaExport, want) << limit << " " << w << "x" << h << " " << dx << "," << dy << " row "
                                       << firstWide;
          }
      }
}

// The export's 8x8 two-axis block tests its whole 9 x 9 footprint once:
// one sample above 10 bits anywhere in it, the rest up to 1023, gives the
// formula; so do footprints at the largest and smallest values that fit.
TEST(Chroma16u, EightByEightBlockSeesEverySampleOfItsFootprint) {
  zt::reseed(108);
  // The lambda returns nothing so that ASSERT can be used in it. A failure leaves this call only,
  // and the loops go on to the next case.
  auto check = [](Plane& ref, int dx, int dy, const char* what) {
    zt::Guarded<uint16_t> dst{size_t(16) * 8, 2 * size_t(zt::randInt(0, 7))};
    const ChromaInterpolation16uArgs a{ref.origin(), ref.step, dst.data(), 16, dx, dy, 8, 8};
    ASSERT_EQ(zoriInterpolateChroma_H264_16u_C1R(&a), StatusOk);
    ASSERT_TRUE(dst.guardsIntact());
    ASSERT_EQ(readBlock(dst.data(), 16, 8, 8), chromaExpected(ref, dx, dy, 8, 8)) << what << " " << dx << "," << dy;
  };
  for (int r = 0; r <= 8; ++r)
    for (int c = 0; c <= 8; ++c) {
      // Either exactly 1024, the smallest value above 10 bits, or anything from there up to 65535.
      const int wide = zt::randInt(0, 1) ? 1024 : int(zt::randInt(1024, 65535));
      Value v = [&](int x, int y) {
        if (x == c && y == r) return wide;
        return zt::randInt(0, 2) == 0 ? 1023 : int(zt::randInt(0, 1023));
      };
      // A step below 25 lets neighbouring rows share memory, but only at columns 9 and beyond:
      // with step 17, column 9 of one row is column -8 of the next. The footprint's columns 0 to 8
      // therefore keep their values.
      Plane ref(8, 8, 17 + int(zt::randInt(0, 15)), int(zt::randInt(0, 7)), v);
      // Both fractions are at least 1, so each of the 81 footprint samples is read with a non-zero
      // weight by some output.
      check(ref, int(zt::randInt(1, 7)), int(zt::randInt(1, 7)), "one wide sample");
    }
  // With 1023 throughout, the sum is 64 * 1023 + 32 = 65504, just inside 16 bits, and the result
  // is 1023 again. The 65535 around it would show if a neighbour were mixed in.
  for (int fill : {0, 1023}) {
    // Samples beside the footprint may be anything.
    Value v = [&](int x, int y) { return x >= 0 && x <= 8 && y >= 0 && y <= 8 ? fill : 65535; };
    Plane ref(8, 8, 31, 3, v);
    for (int dx = 1; dx < 8; ++dx)
      for (int dy = 1; dy < 8; ++dy) check(ref, dx, dy, "uniform");
  }
}

// The same block's shortcut past the checks: at the edges of its conditions
// (pointers, steps of 7 and 8, fractions 0, 1, 7 and 8, sizes beside 8x8)
// each call gets the status of the checks in order, writes nothing when
// refused and the formula otherwise.
TEST(Chroma16u, EightByEightShortcutKeepsTheChecks) {
  zt::reseed(109);
  Plane ref(8, 8, 24, 1, [](int, int) { return int(zt::randInt(0, 1023)); });
  for (int w : {4, 8})
    for (int h : {4, 8})
      for (int dx : {INT32_MIN, -1, 0, 1, 7, 8, INT32_MAX})
        for (int dy : {INT32_MIN, -1, 0, 1, 7, 8, INT32_MAX})
          for (int bad = 0; bad < 5; ++bad) {  // 1, 2: a null pointer; 3, 4: a step of 7
            // The 64 elements are exactly eight rows at step 8, the smallest step the export
            // accepts.
            uint16_t dst[8 * 8] = {};
            // A null pointer or short step is often combined with a fraction out of range. The
            // status returned then shows which check came first.
            const ChromaInterpolation16uArgs a{bad == 1 ? nullptr : ref.origin(), bad == 3 ? 7 : ref.step,
                                               bad == 2 ? nullptr : dst,         bad == 4 ? 7 : 8,
                                               dx,                               dy,
                                               w,                                h};
            // Pointers come before steps and steps before fractions. No size status is expected,
            // since the four sizes in the loops are all served.
            const ZorStatus want = (bad == 1 || bad == 2)                      ? StatusNullPointer
                                   : bad >= 3                                   ? StatusBadStep
                                   : (dx < 0 || dx > 7 || dy < 0 || dy > 7) ? StatusBadArgument
                                                                            : StatusOk;
            if (want != StatusOk) {
              zt::Snapshot snap;
              snap.add(dst, sizeof dst);
              EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChroma_H264_16u_C1R(&a), want, snap);
              continue;
            }
            ASSERT_EQ(zoriInterpolateChroma_H264_16u_C1R(&a), StatusOk);
            ASSERT_EQ(readBlock(dst, 8, w, h), chromaExpected(ref, dx, dy, w, h)) << w << "x" << h << " " << dx << ","
                                                                                 << dy;
          }
  EXPECT_EQ(zoriInterpolateChroma_H264_16u_C1R(nullptr), StatusNullPointer);
}

TEST(Chroma16u, KernelsReadOnlyTheFootprint) {
  zt::reseed(105);
  for (int w = 2; w <= 14; w += 2)
    for (int k = 1; k < 4; ++k) {
      // Bit 0 of k turns on the horizontal fraction and bit 1 the vertical one, matching the
      // kernel table's index.
      const int dx = (k & 1) ? 3 : 0, dy = (k & 2) ? 5 : 0, h = 4;
      // A two-tap filter needs one more column or row only along a fractional axis. With dy = 0
      // the area ends at the block's last row, so even a read with weight 0 below it would touch
      // the protected page.
      const int cols = w + (dx ? 1 : 0), rows = h + (dy ? 1 : 0);
      for (auto side : {zt::GuardPage::Side::After, zt::GuardPage::Side::Before}) {
        zt::GuardPage page(size_t(cols) * rows * 2, side);
        uint16_t* base = page.as<uint16_t>();
        zt::fillRandom(base, size_t(cols) * rows, 0, 65535);
        auto ref = [&](int c, int r) { return int(base[r * cols + c]); };
        uint16_t dst[16 * 4];
        const auto a = kernelArgs(base, cols, dst, w, dx, dy, w, h, 0);
        zorvc::kChromaInterpolation16uKernels.entry[k](&a);
        ASSERT_EQ(readBlock(dst, w, w, h), chromaExpected(ref, dx, dy, w, h)) << "w " << w << " k " << k;
      }
    }
}

TEST(Chroma16u, HandWorkedValues) {
  auto one = [](uint16_t a, uint16_t b, uint16_t c, uint16_t d, int dx, int dy) {
    // The step is 8, so c and d, at indices 8 and 9, lie directly under a and b. Only dst[0] is
    // returned, and it depends on just these four values.
    uint16_t src[3 * 8] = {a, b, 0, 0, 0, 0, 0, 0, c, d};  // a 2 x 2 block reads 3 rows
    uint16_t dst[2 * 8] = {};
    const ChromaInterpolation16uArgs args{src, 8, dst, 8, dx, dy, 2, 2};
    EXPECT_EQ(zoriInterpolateChroma_H264_16u_C1R(&args), StatusOk);
    return dst[0];
  };
  // The exact mean is 1000.5: (32 * 1000 + 32 * 1001 + 32) >> 6 = 64064 >> 6 = 1001.
  EXPECT_EQ(one(1000, 1001, 0, 0, 4, 0), 1001);
  // The four weights are 16 each: (16 * 3069 + 32) >> 6 = 49136 >> 6 = 767, from an exact mean of
  // 767.25.
  EXPECT_EQ(one(1023, 1023, 1023, 0, 4, 4), 767);
}

// Picture-edge forms equal the plain form on a picture whose edge row is
// repeated beyond it.
TEST(Edge16u, TopAndBottomEqualThePlainFormOnAPaddedPicture) {
  zt::reseed(106);
  for (int bottom = 0; bottom < 2; ++bottom)
    for (int o : {-10, -2, 0, 1, 3, 7, 20, 40})
      for (int luma = 0; luma < 2; ++luma) {
        const int w = luma ? 16 : 8, h = luma ? (o & 1 ? 8 : 16) : 8;
        if (luma && w + h == 20) continue;
        // Picture rows: block rows from `first` to `last`.
        const int first = bottom ? -40 : o, last = bottom ? h - 1 - o : 60;
        // Gives the picture row that stands in for row r. At the top with o = 3, rows 0 to 2 take
        // row 3; at the bottom with h = 16 and o = 3, the last row is 12, and rows 13 to 15 take
        // it. A negative o puts the edge outside the block. std::clamp needs first <= last, which
        // holds here: the tightest bottom case is -40 and -33.
        auto rowOf = [&](int r) { return std::clamp(r, first, last); };
        Plane pic(w, h, 48, 1, [](int, int) { return int(zt::randInt(0, 4095)); }, 40);
        // The edge form reads picture rows only; the padded copy holds the
        // repeated edge rows.
        Plane padded(w, h, 48, 1, [&](int c, int r) { return pic(c, rowOf(r)); }, 40);
        for (int p = 0; p < (luma ? 16 : 64); ++p) {
          // Luma has 4 x 4 quarter positions and chroma 8 x 8 eighth positions, with dx in the low
          // bits.
          const int dx = luma ? p & 3 : p & 7, dy = luma ? p >> 2 : p >> 3;
          std::vector<uint16_t> want, got;
          want = runGuarded(w, h, 0, [&](uint16_t* d, int ds) {
            if (luma) {
              const Interpolation16uArgs a{padded.origin(), padded.step, d, ds, dx, dy, w, h, 12};
              ASSERT_EQ(zoriInterpolateLuma_H264_16u_C1R(&a), StatusOk);
            } else {
              const ChromaInterpolation16uArgs a{padded.origin(), padded.step, d, ds, dx, dy, w, h};
              ASSERT_EQ(zoriInterpolateChroma_H264_16u_C1R(&a), StatusOk);
            }
          });
          // Rows outside the picture hold garbage the edge form must not use.
          Plane garbled = pic;
          // Rows beyond the edge get one fixed 12-bit value, 0xEAD or 3757, in place of their
          // random samples. An edge form that read them would differ from the result on the padded
          // picture.
          for (int r = garbled.top; r <= garbled.bottom; ++r)
            if (r != rowOf(r))
              for (int c = -8; c <= w + 8; ++c) garbled.at(c, r) = 0xDEAD & 4095;
          got = runGuarded(w, h, 0, [&](uint16_t* d, int ds) {
            ZorStatus st;
            if (luma) {
              const Interpolation16uArgs a{garbled.origin(), garbled.step, d, ds, dx, dy, w, h, 12};
              st = bottom ? zoriInterpolateLumaBottom_H264_16u_C1R(&a, o) : zoriInterpolateLumaTop_H264_16u_C1R(&a, o);
            } else {
              const ChromaInterpolation16uArgs a{garbled.origin(), garbled.step, d, ds, dx, dy, w, h};
              st = bottom ? zoriInterpolateChromaBottom_H264_16u_C1R(&a, o)
                          : zoriInterpolateChromaTop_H264_16u_C1R(&a, o);
            }
            ASSERT_EQ(st, StatusOk);
          });
          ASSERT_EQ(got, want) << (bottom ? "bottom" : "top") << " o " << o << " luma " << luma << " p " << p;
        }
      }
}

// A frame; samples outside it are those of the nearest frame sample.
struct Frame {
  int w, h, step;
  std::vector<uint16_t> mem;
  // `step` is declared before `mem`, so it is already set when the buffer's size is computed from
  // it.
  Frame(int w_, int h_, int maxVal) : w(w_), h(h_), step(w_ + 3), mem(size_t(step) * h_) {
    zt::fillRandom(mem.data(), mem.size(), 0, maxVal);
  }
  // Both coordinates are clamped, so any position has a value, and the three spare elements per
  // row are never returned.
  int operator()(int c, int r) const { return mem[size_t(std::clamp(r, 0, h - 1)) * step + std::clamp(c, 0, w - 1)]; }
};

// Rounds toward minus infinity, to pair with the masked fraction. For -5 in quarters it gives -2,
// and -5 & 3 is 3, so -2 * 4 + 3 is -5 again. Plain division would give -1 and break that
// identity.
int floorDiv(int v, int d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }

TEST(Block16u, LumaAndChromaBlocksMatchTheFormulaOnTheClampedFrame) {
  zt::reseed(107);
  for (int trial = 0; trial < 600; ++trial) {
    const bool luma = trial % 2 == 0;
    const int fw = int(zt::randInt(1, 40)), fh = int(zt::randInt(1, 40)), depth = int(zt::randInt(8, 14));
    Frame cb(fw, fh, maxOf(depth)), cr(fw, fh, maxOf(depth));
    const int bw = luma ? 4 * int(zt::randInt(1, 4)) : 2 * int(zt::randInt(1, 7));
    const int bh = luma ? 4 * int(zt::randInt(1, 4)) : 2 * int(zt::randInt(1, 8));
    const int bx = int(zt::randInt(-30, fw + 10)), by = int(zt::randInt(-30, fh + 10));
    int mvx = int(zt::randInt(-120, 120)), mvy = int(zt::randInt(-120, 120));
    // In quarters this is 2^28 samples away. Each coordinate then clamps to a frame edge, while
    // the sums in the test still fit an int.
    if (trial % 13 == 0) mvx = 1 << 30, mvy = -(1 << 30);  // far outside the frame
    if (mvx == 0 && mvy == 0) mvx = 1;  // zero vectors are not clamped (below)
    // The same vector counts quarter samples for luma and eighth samples for chroma. The unit
    // splits it into whole samples and a fraction.
    const int unit = luma ? 4 : 8;
    const int ix = bx + floorDiv(mvx, unit), iy = by + floorDiv(mvy, unit);
    const int dx = mvx & (unit - 1), dy = mvy & (unit - 1);
    // Moves the block's origin to (ix, iy), so the formula helpers can use coordinates relative to
    // the block while Frame does the clamping.
    auto plane = [&](const Frame& f) {
      return [&f, ix, iy](int c, int r) { return f(ix + c, iy + r); };
    };
    // Both destinations start as 7, which later shows that samples outside the block, and the
    // second plane of a luma call, were left alone.
    std::vector<uint16_t> d1(16 * 16, 7), d2(16 * 16, 7);
    MotionBlock16uArgs m{cb.mem.data(), cr.mem.data(), cb.step, d1.data(), d2.data(), 16, fw, fh, bw, bh, bx, by,
                         mvx, mvy, depth};
    zt::Snapshot rec;
    rec.addValue(m);
    ASSERT_EQ(luma ? zoriInterpolateLumaBlock_H264_16u_P1R(&m) : zoriInterpolateChromaBlock_H264_16u_P2R(&m), StatusOk);
    ASSERT_TRUE(rec.unchanged());  // the caller's record is never written
    const auto want1 = luma ? lumaExpected(plane(cb), dx, dy, bw, bh, maxOf(depth)) : chromaExpected(plane(cb), dx, dy, bw, bh);
    ASSERT_EQ(readBlock(d1.data(), 16, bw, bh), want1) << "trial " << trial;
    if (!luma) {
      ASSERT_EQ(readBlock(d2.data(), 16, bw, bh), chromaExpected(plane(cr), dx, dy, bw, bh));
    } else {
      ASSERT_TRUE(std::all_of(d2.begin(), d2.end(), [](uint16_t v) { return v == 7; }));
    }
    for (size_t i = 0; i < d1.size(); ++i) {
      if (int(i % 16) >= bw || int(i / 16) >= bh) {
        ASSERT_EQ(d1[i], 7);
      }
    }
  }
}

// A zero vector copies the block where it lies, even outside the frame.
TEST(Block16u, ZeroVectorCopiesWithoutAFrameTest) {
  std::vector<uint16_t> src(64 * 32);
  // The largest value is 2047 * 7 = 14329, so nothing wraps and the samples are all different. A
  // copy from the wrong place cannot match.
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint16_t(i * 7);
  uint16_t d1[16 * 4], d2[16 * 4];
  // The frame size is 0x0, which a non-zero vector would have refused. The second plane starts one
  // sample after the first, so its block begins at column 21 where the first begins at 20.
  const MotionBlock16uArgs m{src.data(), src.data() + 1, 64, d1, d2, 16, 0, 0, 12, 4, 20, 10, 0, 0, 10};
  ASSERT_EQ(zoriInterpolateLumaBlock_H264_16u_P1R(&m), StatusOk);
  EXPECT_EQ(readBlock(d1, 16, 12, 4), readBlock(src.data() + 10 * 64 + 20, 64, 12, 4));
  ASSERT_EQ(zoriInterpolateChromaBlock_H264_16u_P2R(&m), StatusOk);
  EXPECT_EQ(readBlock(d2, 16, 12, 4), readBlock(src.data() + 10 * 64 + 21, 64, 12, 4));
}

// ---- every 16-bit form equals its 8-bit twin at bit depth 8 ----

TEST(Twin16u, InterpolationEqualsThe8BitFormsAtDepth8) {
  zt::reseed(108);
  constexpr int kStep = 48;
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<uint8_t> src8(kStep * 40);
    zt::fillRandom(src8.data(), src8.size(), 0, 255);
    std::vector<uint16_t> src16(src8.begin(), src8.end());
    // The origin is row 12, column 8 of a buffer with 40 rows, so the filters' reads left of and
    // above the block stay inside it.
    const int org = 12 * kStep + 8;  // edge forms read rows -9 .. 18
    uint8_t d8[16 * 16] = {}, e8[16 * 16] = {};
    uint16_t d16[16 * 16] = {}, e16[16 * 16] = {};
    // Both planes are compared after each step. The forms with a single destination do not receive
    // e8 or e16, so those must still agree from before.
    auto same = [&](int w, int h, const char* what) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          ASSERT_EQ(d16[16 * y + x], d8[16 * y + x]) << what << " trial " << trial;
          ASSERT_EQ(e16[16 * y + x], e8[16 * y + x]) << what << " (second plane) trial " << trial;
        }
    };
    const int o = int(zt::randInt(-6, 10));
    {  // luma plain, top, bottom
      // Widths are 4, 8 and 16. A width of 16 gets height 8 or 16 and the others 4 or 8, which
      // avoids the refused 4x16 and 16x4.
      const int w = 4 << zt::randInt(0, 2), h = w == 16 ? 8 << zt::randInt(0, 1) : 4 << zt::randInt(0, 1);
      const int dx = int(zt::randInt(0, 3)), dy = int(zt::randInt(0, 3));
      const Interpolation16uArgs a{src16.data() + org, kStep, d16, 16, dx, dy, w, h, 8};
      const int form = trial % 3;
      // The trial number picks the plain, top or bottom form, so each gets 100 of the 300 trials.
      ZorStatus s16 = form == 0   ? zoriInterpolateLuma_H264_16u_C1R(&a)
                      : form == 1 ? zoriInterpolateLumaTop_H264_16u_C1R(&a, o)
                                  : zoriInterpolateLumaBottom_H264_16u_C1R(&a, o);
      ZorStatus s8 = form == 0 ? zoriInterpolateLuma_H264_8u_C1R(src8.data() + org, kStep, d8, 16, dx, dy, w, h)
                     : form == 1
                         ? zoriInterpolateLumaTop_H264_8u_C1R(src8.data() + org, kStep, d8, 16, dx, dy, o, w, h)
                         : zoriInterpolateLumaBottom_H264_8u_C1R(src8.data() + org, kStep, d8, 16, dx, dy, o, w, h);
      ASSERT_EQ(s16, StatusOk);
      ASSERT_EQ(s8, StatusOk);
      same(w, h, "luma");
    }
    {  // chroma plain, top, bottom
      // Width 2 gets heights 2, 4 or 8; widths 4 and 8 get their own height or twice that.
      const int w = 2 << zt::randInt(0, 2), h = w == 2 ? 2 << zt::randInt(0, 2) : w << zt::randInt(0, 1);
      const int dx = int(zt::randInt(0, 7)), dy = int(zt::randInt(0, 7));
      const ChromaInterpolation16uArgs a{src16.data() + org, kStep, d16, 16, dx, dy, w, h};
      const int form = trial % 3;
      ZorStatus s16 = form == 0   ? zoriInterpolateChroma_H264_16u_C1R(&a)
                      : form == 1 ? zoriInterpolateChromaTop_H264_16u_C1R(&a, o)
                                  : zoriInterpolateChromaBottom_H264_16u_C1R(&a, o);
      ZorStatus s8 = form == 0 ? zoriInterpolateChroma_H264_8u_C1R(src8.data() + org, kStep, d8, 16, dx, dy, w, h)
                     : form == 1
                         ? zoriInterpolateChromaTop_H264_8u_C1R(src8.data() + org, kStep, d8, 16, dx, dy, o, w, h)
                         : zoriInterpolateChromaBottom_H264_8u_C1R(src8.data() + org, kStep, d8, 16, dx, dy, o, w, h);
      ASSERT_EQ(s16, StatusOk);
      ASSERT_EQ(s8, StatusOk);
      same(w, h, "chroma");
    }
    {  // block forms
      // The frame is at most 40 wide, so the second plane, which starts 3 samples later, still
      // fits its rows within the step of 48.
      const int fw = int(zt::randInt(1, 40)), fh = int(zt::randInt(1, 39));
      int bx = int(zt::randInt(-8, fw)), by = int(zt::randInt(-8, fh));
      const int mvx = int(zt::randInt(-40, 40)), mvy = int(zt::randInt(-40, 40));
      if (mvx == 0 && mvy == 0) bx = by = 0;  // copied where it lies: keep it in memory
      const int lw = 4 << zt::randInt(0, 2), lh = 4 * int(zt::randInt(1, 4));
      MotionBlock16uArgs m{src16.data(), src16.data() + 3, kStep, d16, e16, 16, fw, fh, lw, lh, bx, by, mvx, mvy, 8};
      MotionBlockArgs m8{src8.data(), src8.data() + 3, kStep, d8, e8, 16, fw, fh, lw, lh, bx, by, mvx, mvy};
      ASSERT_EQ(zoriInterpolateLumaBlock_H264_16u_P1R(&m), StatusOk);
      ASSERT_EQ(zoriInterpolateLumaBlock_H264_8u_P1R(&m8), StatusOk);
      same(lw, lh, "luma block");
      const int cw = 2 << zt::randInt(0, 2), ch = cw == 2 ? 2 << zt::randInt(0, 2) : cw << zt::randInt(0, 1);
      // The records are reused with only the block size changed. The same vector is now read in
      // eighths of a sample, and both destination planes are written.
      m.blockWidth = m8.blockWidth = cw;
      m.blockHeight = m8.blockHeight = ch;
      ASSERT_EQ(zoriInterpolateChromaBlock_H264_16u_P2R(&m), StatusOk);
      ASSERT_EQ(zoriInterpolateChromaBlock_H264_8u_P2R(&m8), StatusOk);
      same(cw, ch, "chroma block");
    }
  }
}

// ---- checks: order, statuses, nothing written ----

TEST(Checks16u, InterpolationFormsCheckInOrderAndWriteNothing) {
  static uint16_t src[64 * 64];
  uint16_t dst[16 * 64];
  // The source is all zeros, so filling the destination with another value makes any unwanted
  // store visible.
  std::fill(std::begin(dst), std::end(dst), 0x5A5A);
  zt::Snapshot snap;
  snap.add(dst, sizeof dst);
  const uint16_t* s = src + 8 * 64 + 8;
  struct Case {
    Interpolation16uArgs a;
    ZorStatus status;
  };
  // Several rows break more than one rule, and the expected status is that of the earliest check:
  // pointers, then steps, then fractions, then size.
  const Case luma[] = {
      {{nullptr, 64, dst, 16, 0, 0, 4, 4, 10}, StatusNullPointer},
      {{s, 64, nullptr, 16, 0, 0, 4, 4, 10}, StatusNullPointer},
      {{s, 4, dst, 16, 9, 9, 5, 4, 10}, StatusBadStep},  // the step check comes first
      {{s, -64, dst, 16, 0, 0, 4, 4, 10}, StatusBadStep},
      {{s, 64, dst, 3, 0, 0, 4, 4, 10}, StatusBadStep},
      {{s, 64, dst, 16, -1, 0, 4, 4, 10}, StatusBadArgument},
      {{s, 64, dst, 16, 0, 4, 4, 4, 10}, StatusBadArgument},
      {{s, 64, dst, 16, 0, 0, 4, 16, 10}, StatusBadSize},
      {{s, 64, dst, 16, 0, 0, 16, 4, 10}, StatusBadSize},
      {{s, 64, dst, 16, 0, 0, 4, 12, 10}, StatusBadSize},
      {{s, 64, dst, 16, 0, 0, 12, 4, 10}, StatusBadSize},
      {{s, 64, dst, 16, 0, 0, 0, 0, 10}, StatusBadSize},
  };
  // The edge forms must give the same status as the plain form for the same record, here with an
  // edge offset of 2.
  for (const Case& c : luma) {
    EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateLuma_H264_16u_C1R(&c.a), c.status, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateLumaTop_H264_16u_C1R(&c.a, 2), c.status, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateLumaBottom_H264_16u_C1R(&c.a, 2), c.status, snap);
  }
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateLuma_H264_16u_C1R(nullptr), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateLumaTop_H264_16u_C1R(nullptr, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateLumaBottom_H264_16u_C1R(nullptr, 0), StatusNullPointer, snap);
  const Interpolation16uArgs step4{s, 4, dst, 4, 0, 0, 4, 4, 10};  // a step of 4 serves width 4
  EXPECT_EQ(zoriInterpolateLuma_H264_16u_C1R(&step4), StatusOk);
  // The accepted call above has written to dst, so a new snapshot is needed before the next checks
  // that nothing is written.
  snap = zt::Snapshot();
  snap.add(dst, sizeof dst);

  struct ChromaCase {
    ChromaInterpolation16uArgs a;
    ZorStatus status;
  };
  const ChromaCase chroma[] = {
      {{nullptr, 64, dst, 16, 0, 0, 2, 2}, StatusNullPointer},
      {{s, 64, nullptr, 16, 0, 0, 2, 2}, StatusNullPointer},
      {{s, 7, dst, 16, 9, 0, 2, 2}, StatusBadStep},  // a fixed bound, even for width 2
      {{s, 64, dst, 7, 0, 0, 4, 2}, StatusBadStep},
      {{s, 64, dst, 16, 8, 0, 2, 2}, StatusBadArgument},
      {{s, 64, dst, 16, 0, -1, 2, 2}, StatusBadArgument},
      {{s, 64, dst, 16, 0, 0, 2, 6}, StatusBadSize},
      {{s, 64, dst, 16, 0, 0, 16, 2}, StatusBadSize},
      {{s, 64, dst, 16, 0, 0, 6, 2}, StatusBadSize},
      {{s, 64, dst, 16, 0, 0, 0, 0}, StatusBadSize},
  };
  for (const ChromaCase& c : chroma) {
    EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChroma_H264_16u_C1R(&c.a), c.status, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaTop_H264_16u_C1R(&c.a, 1), c.status, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaBottom_H264_16u_C1R(&c.a, 1), c.status, snap);
  }
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChroma_H264_16u_C1R(nullptr), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaTop_H264_16u_C1R(nullptr, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaBottom_H264_16u_C1R(nullptr, 0), StatusNullPointer, snap);
}

TEST(Checks16u, BlockFormsRefuseUnservedSizesIncludingZeroAndNegative) {
  static uint16_t src[64 * 64];
  uint16_t d1[16 * 32], d2[16 * 32];
  zt::Snapshot snap;
  snap.add(d1, sizeof d1).add(d2, sizeof d2);
  // The vector (5, 6) is not zero, so these records go through interpolation and the frame check
  // and not the plain copy.
  auto rec = [&](int w, int h) {
    return MotionBlock16uArgs{src, src + 1, 64, d1, d2, 16, 64, 64, w, h, 8, 8, 5, 6, 10};
  };
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateLumaBlock_H264_16u_P1R(nullptr), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaBlock_H264_16u_P2R(nullptr), StatusNullPointer, snap);
  // Each round clears one of the four pointers. The chroma form needs all four, while the luma
  // form is tried only with its own source or destination missing.
  for (int k = 0; k < 4; ++k) {
    MotionBlock16uArgs m = rec(4, 4);
    if (k == 0) m.pSrc = nullptr;
    if (k == 1) m.pSrc2 = nullptr;
    if (k == 2) m.pDst = nullptr;
    if (k == 3) m.pDst2 = nullptr;
    SCOPED_TRACE(k);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaBlock_H264_16u_P2R(&m), StatusNullPointer, snap);
    // The luma form reads neither pSrc2 nor pDst2.
    if (k == 0 || k == 2)
      EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateLumaBlock_H264_16u_P1R(&m), StatusNullPointer, snap);
  }
  // Luma blocks need both sides to be multiples of 4 from 4 to 16. Zero and negative sizes must be
  // refused as well, though they too are multiples of 4.
  for (auto [w, h] : {std::pair{20, 4}, {4, 20}, {6, 4}, {4, 6}, {0, 4}, {4, 0}, {4, -4}, {-4, 4}, {0, 0}}) {
    const MotionBlock16uArgs m = rec(w, h);
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateLumaBlock_H264_16u_P1R(&m), StatusBadSize, snap);
  }
  // Chroma blocks take even widths from 2 to 14 and even heights from 2 to 16. Width 16 is refused
  // here, although the chroma kernels themselves handle it.
  for (auto [w, h] : {std::pair{2, 18}, {2, 3}, {16, 2}, {1, 2}, {0, 2}, {2, 0}, {2, -2}, {-2, 2}}) {
    const MotionBlock16uArgs m = rec(w, h);
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaBlock_H264_16u_P2R(&m), StatusBadSize, snap);
  }
  // A non-zero vector needs a frame of at least one sample.
  MotionBlock16uArgs tiny = rec(4, 4);
  // Only the width is cleared. One empty dimension is enough for a refusal, because there is no
  // sample left to clamp to.
  tiny.frameWidth = 0;
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateLumaBlock_H264_16u_P1R(&tiny), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaBlock_H264_16u_P2R(&tiny), StatusBadSize, snap);
  // Served: luma 12 wide or high, 4x16; chroma 6 high, 14 wide.
  for (auto [w, h] : {std::pair{12, 4}, {4, 12}, {4, 16}, {16, 4}}) {
    const MotionBlock16uArgs m = rec(w, h);
    EXPECT_EQ(zoriInterpolateLumaBlock_H264_16u_P1R(&m), StatusOk);
  }
  // These include 14x16, the largest chroma block served, and 2x6 and 6x2, which the plain chroma
  // export refuses.
  for (auto [w, h] : {std::pair{2, 6}, {14, 16}, {6, 2}}) {
    const MotionBlock16uArgs m = rec(w, h);
    EXPECT_EQ(zoriInterpolateChromaBlock_H264_16u_P2R(&m), StatusOk);
  }
}

}  // namespace
