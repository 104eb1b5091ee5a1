/*
 * Tests 8x8 residual adds, zero counting and block subtraction in two ways. Hand-worked cases pin
 * the rounding, wrapping and clamping of the exported functions, while sweeps over random blocks,
 * row steps and misalignments compare the kernels with their plain counterparts in zorvc::ref.
 * Both sides of a comparison must start from the same bytes and use the same step. Inputs that end
 * at a protected page show how far a function reads, and each test that draws random data first
 * sets its own seed.
 */
#include "block_arith_fixture.h"
#include "core/block_arith.h"
#include "core/block_arith_util.h"
#include "zorvc/core_blocks.h"

namespace {

using namespace cbt;

// The two half-sample encodings are different words, not one shifted.
TEST(HalfSampleFlags, BothEncodingsDecode) {
  using zorvc::blk::fromPositionFlags;
  using zorvc::blk::fromTypeFlags;
  // In a position word bit 0 means horizontal and bit 1 vertical, so 5 (binary 101) is horizontal
  // only. In a type word bit 2 (4) means vertical and bit 3 (8) horizontal: 7 holds the 4 and is
  // vertical, 16 holds neither, and -4 has both set.
  struct Case {
    int32_t word;
    bool h, v;
  } const position[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {5, true, false}},
          type[] = {{0, false, false}, {4, false, true}, {8, true, false}, {12, true, true}, {7, false, true},
                    {16, false, false}, {-4, true, true}};
  for (const Case& c : position) {
    EXPECT_EQ(fromPositionFlags(c.word).h, c.h) << c.word;
    EXPECT_EQ(fromPositionFlags(c.word).v, c.v) << c.word;
  }
  for (const Case& c : type) {
    EXPECT_EQ(fromTypeFlags(c.word).h, c.h) << c.word;
    EXPECT_EQ(fromTypeFlags(c.word).v, c.v) << c.word;
  }
}

// ---- residual add ----------------------------------------------------------------

TEST(BlockAdd, SumWrapsAt16BitsThenClamps) {
  // The sum is cut to int16_t before it is clamped to 0..255. 1 + 32767 = 32768 wraps to -32768
  // and gives 0, while 0 + 32767 and 255 + 32512 = 32767 still fit and give 255.
  struct Case {
    uint8_t sample;
    int16_t residual;
    uint8_t out;
  } const cases[] = {{1, 32767, 0}, {255, 32512, 255}, {0, 32767, 255}, {255, -300, 0}, {100, -40, 60},
                     {200, 100, 255}, {0, -32768, 0}, {255, -32768, 0}};
  for (const Case& c : cases) {
    uint8_t blk[64];
    int16_t res[64];
    std::fill(blk, blk + 64, c.sample);
    std::fill(res, res + 64, c.residual);
    ASSERT_EQ(zoriAdd8x8_16s8u_C1IRS(res, 16, blk, 8), StatusOk);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(blk[i], c.out) << int(c.sample) << " + " << c.residual;
  }
}

TEST(BlockAdd, ConstantAddWrapsAt16Bits) {
  // expect0 is for the one sample set to 0, expect200 for a sample holding 200. With 32767 they
  // part: 0 + 32767 clamps to 255, but 200 + 32767 = 32967 wraps to -32569 and clamps to 0.
  for (auto [value, expect0, expect200] : {std::tuple{-300, 0, 0}, {300, 255, 255}, {32767, 255, 0}, {-1, 0, 199}}) {
    uint8_t blk[8 * 10];
    std::fill(blk, blk + 80, 200);
    blk[0] = 0;
    ASSERT_EQ(zoriAddC8x8_16s8u_C1IR(int16_t(value), blk, 10), StatusOk);
    EXPECT_EQ(blk[0], expect0) << value;
    EXPECT_EQ(blk[7 * 10 + 7], expect200) << value;
    EXPECT_EQ(blk[8], 200);  // outside the block (step 10)
  }
}

// Prediction from a reference in which columns alternate 1, 2 and rows
// alternate +0, +1: the hand-worked averages of two and four samples.
TEST(BlockAdd, HalfSamplePredictionRounding) {
  uint8_t ref[9 * 9];
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) ref[9 * y + x] = uint8_t(1 + (x & 1));
  // With a zero residual the output is the prediction alone, so its rounding can be read directly
  // from out[0].
  int16_t zero[64] = {};
  uint8_t out[64];
  struct Case {
    int acc, rc, expect;
  } const cases[] = {
      {0, 0, 1}, {0, 1, 1},  // sample (0,0) itself
      {1, 0, 2}, {1, 1, 1},  // (1 + 2 + 1) >> 1, (1 + 2) >> 1
      {5, 0, 2}, {1, 2, 2},  // higher bits of either word ignored
      {2, 0, 1}, {2, 1, 1},  // vertical 1, 1
      {3, 0, 2}, {3, 1, 1},  // (1 + 2 + 1 + 2 + 2) >> 2, (... + 1) >> 2
  };
  for (const Case& c : cases) {
    ASSERT_EQ(zoriAdd8x8HP_16s8u_C1RS(zero, 16, ref, 9, out, 8, c.acc, c.rc), StatusOk);
    EXPECT_EQ(out[0], c.expect) << "acc " << c.acc << " rc " << c.rc;
  }
  // The sum is now 5, and both (5 + 2) >> 2 and (5 + 1) >> 2 give 1. The sum of 6 in the table
  // above is the one that tells the two roundings apart.
  for (int y = 0; y < 9; ++y) ref[9 * y + 1] = 1;  // columns 0 and 1 hold 1, 1
  ref[9 * 1 + 1] = 2;  // the four samples of (0,0): 1, 1, 1, 2
  for (int rc : {0, 1}) {  // 1, 1, 1, 2 rounds to 1 either way
    ASSERT_EQ(zoriAdd8x8HP_16s8u_C1RS(zero, 16, ref, 9, out, 8, 3, rc), StatusOk);
    EXPECT_EQ(out[0], 1);
  }
}

TEST(BlockAdd, KernelsMatchReference) {
  zt::reseed(20);
  for (int m : zt::kMisalignments)
    for (int rep = 0; rep < 8; ++rep) {
      const bool extreme = rep == 0;
      // Steps are in bytes: 16 for a row of eight int16_t residuals, 9 for a reference row with
      // its extra column, 8 for an output row.
      const int ss = pickStep(16), rs = pickStep(9), ds = pickStep(8);
      Block<int16_t> res(8, 8, ss, m);
      res.randomize(extreme ? -32768 : -600, extreme ? 32767 : 600);
      Block<uint8_t> ref(9, 9, rs, (m * 5) & 15);
      ref.randomize(0, 255);
      // Puts 255 on one diagonal and 0 on the other, so full-scale samples meet the extreme
      // residuals. Both writes hit the centre (4,4), where the later 0 stays.
      if (extreme)
        for (int i = 0; i < 9; ++i) ref.set(i, i, 255), ref.set(8 - i, i, 0);
      for (int k = 0; k < 8; ++k) {
        // Both outputs get the same step and misalignment because bytes() takes in the gaps
        // between rows. A kernel that writes into a gap then shows up as a difference, provided
        // both blocks started out equal.
        Block<uint8_t> d(8, 8, ds, (m * 3) & 15), dRef(8, 8, ds, (m * 3) & 15);
        zorvc::ownzoriAddHalfSample8x8_16s8u_C1RS[k](res.data(), ss, ref.data(), rs, d.data(), ds);
        zorvc::ref::ownzoriAddHalfSample8x8_16s8u_C1RS[k](res.data(), ss, ref.data(), rs, dRef.data(), ds);
        ASSERT_EQ(d.bytes(), dRef.bytes()) << "kernel " << k;
        ASSERT_TRUE(d.guardsIntact());
      }
      Block<uint8_t> ip(8, 8, ds, m);
      ip.randomize(0, 255);
      Block<uint8_t> ipRef(8, 8, ds, m);
      // The in-place add reads its destination, so the second block needs a full copy, gaps
      // included, before either side runs.
      ipRef.setBytes(ip.bytes());
      zorvc::ownzoriAdd8x8_16s8u_C1IRS(res.data(), ss, ip.data(), ds);
      zorvc::ref::ownzoriAdd8x8_16s8u_C1IRS(res.data(), ss, ipRef.data(), ds);
      ASSERT_EQ(ip.bytes(), ipRef.bytes());
      const int16_t value = int16_t(extreme ? (m & 1 ? 32767 : -32768) : zt::randInt(-400, 400));
      // Runs on the result of the add above; the assertion before it has shown that both blocks
      // are still equal.
      zorvc::ownzoriAddC8x8_16s8u_C1IR(value, ip.data(), ds);
      zorvc::ref::ownzoriAddC8x8_16s8u_C1IR(value, ipRef.data(), ds);
      ASSERT_EQ(ip.bytes(), ipRef.bytes()) << value;
      ASSERT_TRUE(ip.guardsIntact());
    }
}

TEST(BlockAdd, HalfSampleReadsExactlyItsReferenceArea) {
  zt::reseed(21);
  Block<int16_t> res(8, 8, 16);
  res.randomize(-300, 300);
  Block<uint8_t> src(9, 9, 9);
  src.randomize(0, 255);
  for (int acc = 0; acc < 4; ++acc) {
    // The ninth column is supplied only for horizontal interpolation (bit 0) and the ninth row
    // only for vertical (bit 1). With acc 1 the input is 9 x 8, so reading a ninth row would run
    // into the protected page.
    const int w = (acc & 1) ? 9 : 8, h = (acc & 2) ? 9 : 8;
    PageEndBlock<uint8_t> ref(w, h, 11);
    ref.copyFrom(src, w, h);
    PageEndBlock<int16_t> resEnd(8, 8, 16);
    resEnd.copyFrom(res, 8, 8);
    uint8_t out[64], expect[64];
    ASSERT_EQ(zoriAdd8x8HP_16s8u_C1RS(resEnd.data(), 16, ref.data(), 11, out, 8, acc, 1), StatusOk);
    // The kernel table is indexed by acc * 2 + rc, and rc is 1 in the call above. The reference
    // side reads from the full 9 x 9 source, so it has no page limit to respect.
    zorvc::ref::ownzoriAddHalfSample8x8_16s8u_C1RS[acc * 2 + 1](res.data(), 16, src.data(), 9, expect, 8);
    EXPECT_TRUE(std::equal(out, out + 64, expect)) << acc;
  }
}

// ---- zero count --------------------------------------------------------------------

TEST(CountZeros, CountsAndChecks) {
  zt::reseed(22);
  int16_t blk[64] = {};
  int32_t n = -1;
  ASSERT_EQ(zoriCountZeros8x8_16s_C1(blk, &n), StatusOk);
  EXPECT_EQ(n, 64);
  // Three non-zero values at the first, last and an inner place leave 64 - 3 = 61 zeros. -32768
  // has a zero low byte and 1 a zero high byte, so a test of one byte alone would miscount.
  blk[0] = -32768;
  blk[63] = 1;
  blk[17] = 32767;
  ASSERT_EQ(zoriCountZeros8x8_16s_C1(blk, &n), StatusOk);
  EXPECT_EQ(n, 61);
  for (int rep = 0; rep < 200; ++rep) {
    // The misalignment is an even number of bytes, 0 to 14, which keeps each int16_t on its
    // natural boundary.
    zt::Guarded<int16_t> g(64, size_t(zt::randInt(0, 7)) * 2);
    // About two elements in three are forced to zero; random 16-bit values alone would hardly ever
    // contain one.
    for (int i = 0; i < 64; ++i) g[i] = zt::randInt(0, 2) ? 0 : int16_t(zt::randInt(-32768, 32767));
    EXPECT_EQ(zorvc::ownzoriCountZeros8x8_16s_C1(g.data()), zorvc::ref::ownzoriCountZeros8x8_16s_C1(g.data()));
  }
  n = 7;
  zt::Snapshot snap;
  snap.addValue(n);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriCountZeros8x8_16s_C1(nullptr, &n), StatusNullPointer, snap);
  EXPECT_EQ(zoriCountZeros8x8_16s_C1(nullptr, nullptr), StatusNullPointer);
  EXPECT_EQ(zoriCountZeros8x8_16s_C1(blk, nullptr), StatusNullPointer);
}

// ---- subtraction -----------------------------------------------------------------

TEST(BlockSub, DifferencesWrapForWideSamples) {
  uint16_t a[16], b[16];
  int16_t d[16];
  std::fill(a, a + 16, 0);
  std::fill(b, b + 16, 65535);
  // 0 - 65535 = -65535 does not fit int16_t and wraps to 1; with the operands swapped, 65535 wraps
  // to -1. Steps are in bytes, so 8 is a packed row of four 16-bit samples.
  ASSERT_EQ(zoriSub4x4_16u16s_C1R(a, 8, b, 8, d, 8), StatusOk);
  for (int16_t v : d) EXPECT_EQ(v, 1);
  ASSERT_EQ(zoriSub4x4_16u16s_C1R(b, 8, a, 8, d, 8), StatusOk);
  for (int16_t v : d) EXPECT_EQ(v, -1);
  uint8_t x[16], y[16];
  std::fill(x, x + 16, 0);
  std::fill(y, y + 16, 255);
  // Byte samples differ by at most 255 either way, so here nothing wraps.
  ASSERT_EQ(zoriSub4x4_8u16s_C1R(x, 4, y, 4, d, 8), StatusOk);
  for (int16_t v : d) EXPECT_EQ(v, -255);
}

// Every pair of 8-bit samples in every position of the 4x4 and 8x8 forms,
// against a - b written out.
TEST(BlockSub, EveryBytePairInEveryPosition) {
  using Fn = ZorStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int16_t*, int32_t);
  for (const auto& [fn, w] : {std::pair<Fn, int>{zoriSub4x4_8u16s_C1R, 4}, {zoriSub8x8_8u16s_C1R, 8}}) {
    SCOPED_TRACE(w);
    // Three different steps expose a kernel that mixes them up. dStep must stay even because it is
    // halved to index int16_t elements: for w = 4 it is 14 bytes, or 7 elements.
    const int n = w * w, aStep = w + 3, bStep = w + 5, dStep = 2 * w + 6;
    std::vector<uint8_t> a(size_t(aStep) * w), b(size_t(bStep) * w);
    std::vector<int16_t> d(size_t(dStep / 2) * w);
    for (int c = 0; c < 65536; ++c) {
      for (int i = 0; i < n; ++i) {
        // For a fixed i, adding a constant modulo 65536 only shifts the sequence, so each pair
        // comes up once. 4097 is 0x1001, which moves both bytes between neighbours: with c = 0,
        // position 1 holds a = 16 and b = 1 and expects 15.
        const int q = (c + i * 4097) & 0xFFFF;  // every pair in each position as c runs
        a[size_t(i / w) * aStep + i % w] = uint8_t(q >> 8);
        b[size_t(i / w) * bStep + i % w] = uint8_t(q & 0xFF);
      }
      ASSERT_EQ(fn(a.data(), aStep, b.data(), bStep, d.data(), dStep), StatusOk);
      for (int i = 0; i < n; ++i) {
        const int q = (c + i * 4097) & 0xFFFF;
        ASSERT_EQ(d[size_t(i / w) * (dStep / 2) + i % w], (q >> 8) - (q & 0xFF)) << "c " << c << " i " << i;
      }
    }
  }
}

template <class S>
using SubFn = void (*)(const S*, int32_t, const S*, int32_t, int16_t*, int32_t);

// Compares one subtraction kernel with its reference, then runs it on inputs that end at a
// protected page. A failed ASSERT leaves only this function, so a caller goes on to its next size.
// S sets the sample range and the smallest input step; the output is int16_t for both sample
// types.
template <class S>
void sweepSub(SubFn<S> kernel, SubFn<S> refKernel, int w, int h) {
  const int64_t hi = sizeof(S) == 1 ? 255 : 65535;
  for (int m : zt::kMisalignments)
    for (int rep = 0; rep < 4; ++rep) {
      const int s1 = pickStep(w * int(sizeof(S))), s2 = pickStep(w * int(sizeof(S))), sd = pickStep(2 * w);
      Block<S> a(w, h, s1, m), b(w, h, s2, (m * 7) & 15);
      a.randomize(0, hi);
      b.randomize(0, hi);
      // Pins the largest differences of both signs to the first and last element: 255 and -255 for
      // bytes, and for 16-bit samples 65535 and -65535, which wrap to -1 and 1.
      if (rep == 0) a.set(0, 0, S(hi)), b.set(0, 0, 0), a.set(w - 1, h - 1, 0), b.set(w - 1, h - 1, S(hi));
      Block<int16_t> d(w, h, sd, (m * 3) & 15), dRef(w, h, sd, (m * 3) & 15);
      kernel(a.data(), s1, b.data(), s2, d.data(), sd);
      refKernel(a.data(), s1, b.data(), s2, dRef.data(), sd);
      ASSERT_EQ(d.bytes(), dRef.bytes()) << w << "x" << h << " m " << m;
      ASSERT_TRUE(d.guardsIntact());
    }
  // Inputs ending at a protected page: exactly w x h elements are read.
  PageEndBlock<S> pa(w, h, w * int(sizeof(S)) + 3), pb(w, h, w * int(sizeof(S)));
  Block<int16_t> d(w, h, 2 * w);
  // The output is not compared; the call only has to finish without touching the protected page.
  // One input has a gap between rows and the other is packed.
  kernel(pa.data(), w * int(sizeof(S)) + 3, pb.data(), w * int(sizeof(S)), d.data(), 2 * w);
}

TEST(BlockSub, KernelsMatchReference) {
  zt::reseed(23);
  sweepSub<uint8_t>(zorvc::ownzoriSub16x16_8u16s_C1R, zorvc::ref::ownzoriSub16x16_8u16s_C1R, 16, 16);
  sweepSub<uint8_t>(zorvc::ownzoriSub8x8_8u16s_C1R, zorvc::ref::ownzoriSub8x8_8u16s_C1R, 8, 8);
  sweepSub<uint8_t>(zorvc::ownzoriSub4x4_8u16s_C1R, zorvc::ref::ownzoriSub4x4_8u16s_C1R, 4, 4);
  sweepSub<uint16_t>(zorvc::ownzoriSub8x8_16u16s_C1R, zorvc::ref::ownzoriSub8x8_16u16s_C1R, 8, 8);
  sweepSub<uint16_t>(zorvc::ownzoriSub4x4_16u16s_C1R, zorvc::ref::ownzoriSub4x4_16u16s_C1R, 4, 4);
}

// The exports hold the kernels' bodies inline: the same sweep through them.
template <class S, ZorStatus (*F)(const S*, int32_t, const S*, int32_t, int16_t*, int32_t)>
void viaExport(const S* a, int32_t as, const S* b, int32_t bs, int16_t* d, int32_t ds) {
  // Drops the status so that an export fits SubFn, whose functions return void. F is a template
  // argument because a plain function pointer has no room to carry the export along.
  ASSERT_EQ(F(a, as, b, bs, d, ds), StatusOk);
}

TEST(BlockSub, ExportsMatchReference) {
  zt::reseed(24);
  sweepSub<uint8_t>(viaExport<uint8_t, zoriSub16x16_8u16s_C1R>, zorvc::ref::ownzoriSub16x16_8u16s_C1R, 16, 16);
  sweepSub<uint8_t>(viaExport<uint8_t, zoriSub8x8_8u16s_C1R>, zorvc::ref::ownzoriSub8x8_8u16s_C1R, 8, 8);
  sweepSub<uint8_t>(viaExport<uint8_t, zoriSub4x4_8u16s_C1R>, zorvc::ref::ownzoriSub4x4_8u16s_C1R, 4, 4);
  sweepSub<uint16_t>(viaExport<uint16_t, zoriSub8x8_16u16s_C1R>, zorvc::ref::ownzoriSub8x8_16u16s_C1R, 8, 8);
  sweepSub<uint16_t>(viaExport<uint16_t, zoriSub4x4_16u16s_C1R>, zorvc::ref::ownzoriSub4x4_16u16s_C1R, 4, 4);
}

// ---- argument checks ---------------------------------------------------------------

TEST(BlockArith, ExportsCheckPointersInArgumentOrder) {
  uint8_t u8[512] = {};
  uint16_t u16[256] = {};
  int16_t s16[256] = {};
  int16_t out[256];
  uint8_t out8[256];
  std::fill(out, out + 256, 3);
  std::fill(out8, out8 + 256, 3);
  zt::Snapshot snap;
  // Null calls that still have an output buffer are checked against this snapshot, so the one call
  // that succeeds has to come after them.
  snap.add(out, sizeof out).add(out8, sizeof out8);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriAdd8x8HP_16s8u_C1RS(nullptr, 16, nullptr, 9, nullptr, 8, 0, 0),
                                StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriAdd8x8HP_16s8u_C1RS(s16, 16, nullptr, 9, out8, 8, 3, 0), StatusNullPointer,
                                snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriAdd8x8HP_16s8u_C1RS(nullptr, 16, u8, 9, out8, 8, 3, 0), StatusNullPointer,
                                snap);
  EXPECT_EQ(zoriAdd8x8HP_16s8u_C1RS(s16, 16, u8, 9, nullptr, 8, 3, 0), StatusNullPointer);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriAdd8x8_16s8u_C1IRS(nullptr, 16, out8, 8), StatusNullPointer, snap);
  EXPECT_EQ(zoriAdd8x8_16s8u_C1IRS(s16, 16, nullptr, 8), StatusNullPointer);
  EXPECT_EQ(zoriAddC8x8_16s8u_C1IR(5, nullptr, 8), StatusNullPointer);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSub16x16_8u16s_C1R(nullptr, 16, u8, 16, out, 32), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSub8x8_8u16s_C1R(u8, 8, nullptr, 8, out, 16), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSub4x4_8u16s_C1R(nullptr, 4, u8, 4, out, 8), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSub8x8_16u16s_C1R(u16, 16, nullptr, 16, out, 16), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriSub4x4_16u16s_C1R(nullptr, 8, u16, 8, out, 8), StatusNullPointer, snap);
  EXPECT_EQ(zoriSub4x4_16u16s_C1R(u16, 8, u16, 8, nullptr, 8), StatusNullPointer);
  EXPECT_EQ(zoriSub16x16_8u16s_C1R(u8, 16, u8, 16, nullptr, 32), StatusNullPointer);
  // Both inputs are the same zero buffer, so the differences are 0. A step of 16 bytes packs eight
  // elements to a row, which makes out[63] the last one written and out[64] the first that must
  // keep its 3.
  EXPECT_EQ(zoriSub8x8_16u16s_C1R(u16, 16, u16, 16, out, 16), StatusOk);
  EXPECT_EQ(out[63], 0);
  EXPECT_EQ(out[64], 3);
}

}  // namespace
