// Sub-block SADs, frame/field SAD, subtract-with-SAD and SAD over N
// positions: hand-worked values.
#include <gtest/gtest.h>

#include "metrics/sub_sad.h"
#include "metrics_test_util.h"
#include "zorvc/metrics.h"

namespace {

using mt::Block;
using mt::flat;

// With 255 against 0, a quarter sums 64 * 255 = 16320 and a 4x4 sub-block 16 * 255 = 4080. The
// last argument is 99, -99 or 0 here, and the expected sums do not depend on it.
TEST(SubBlocks, FlatAndSinglePoint) {
  auto s = flat<uint8_t>(16, 16, 255), r = flat<uint8_t>(16, 16, 0);
  uint16_t q[4], b[16];
  ASSERT_EQ(zoriSAD16x16Blocks8x8_8u16u(s.p(), 16, r.p(), 16, q, 99), StatusOk);
  ASSERT_EQ(zoriSAD16x16Blocks4x4_8u16u(s.p(), 16, r.p(), 16, b, -99), StatusOk);
  for (uint16_t v : q) EXPECT_EQ(v, 64 * 255);
  for (uint16_t v : b) EXPECT_EQ(v, 4080);
  // One sample differs, at (13, 2): sub-block 3, quarter 1.
  auto same = flat<uint8_t>(16, 16, 255);
  // Samples lie row by row, so (13, 2) is index 45. It falls in 4x4 column 13 / 4 = 3 of sub-block
  // row 0, and in the right-hand upper quarter; the difference is 255 - 250 = 5.
  same.v[2 * 16 + 13] = 250;
  ASSERT_EQ(zoriSAD16x16Blocks8x8_8u16u(s.p(), 16, same.p(), 16, q, 0), StatusOk);
  ASSERT_EQ(zoriSAD16x16Blocks4x4_8u16u(s.p(), 16, same.p(), 16, b, 0), StatusOk);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(q[k], k == 1 ? 5 : 0);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(b[k], k == 3 ? 5 : 0);
}

// As a signed 16-bit value 40000 reads as -25536, so its distance from 0 is 25536 and not 40000.
// Steps are in bytes: 16 samples make 32.
TEST(SubBlocks, SixteenBitSamplesReadSigned) {
  auto s = flat<uint16_t>(16, 16, 40000), z = flat<uint16_t>(16, 16, 0), t = flat<uint16_t>(16, 16, 30000);
  uint32_t q[4], b[16];
  ASSERT_EQ(zoriSAD16x16Blocks8x8_16u32u_C1R(s.p(), 32, z.p(), 32, q, 0), StatusOk);
  ASSERT_EQ(zoriSAD16x16Blocks4x4_16u32u_C1R(s.p(), 32, z.p(), 32, b, 0), StatusOk);
  for (uint32_t v : q) EXPECT_EQ(v, 64u * (65536 - 40000));
  for (uint32_t v : b) EXPECT_EQ(v, 16u * (65536 - 40000));
  ASSERT_EQ(zoriSAD16x16Blocks4x4_16u32u_C1R(s.p(), 32, t.p(), 32, b, 0), StatusOk);
  // The distance from -25536 to 30000 is 55536, more than a signed 16-bit difference can hold, so
  // the kernel has to widen before it subtracts.
  for (uint32_t v : b) EXPECT_EQ(v, 16u * ((65536 - 40000) + 30000));
}

// Frame pairs are neighbouring rows inside each 8-row half, 7 + 7 = 14 pairs of 16 samples, or 224
// differences. Field pairs are rows two apart, again within a half-sized set: the halves pattern
// shows that 6/8 and 7/9 do count, giving 2 * 16 * 255 = 8160.
TEST(FrameField, HalvesAndAlternatingRows) {
  int32_t fr = -1, fi = -1;
  Block<uint8_t> halves(16, 16, [](int, int y) { return y < 8 ? 0 : 255; });
  ASSERT_EQ(zoriFrameFieldSAD16x16_8u32s_C1R(halves.p(), 16, &fr, &fi), StatusOk);
  EXPECT_EQ(fr, 0);     // rows 7 and 8 are not a pair
  EXPECT_EQ(fi, 8160);  // pairs 6/8 and 7/9
  Block<uint8_t> alt(16, 16, [](int, int y) { return y & 1 ? 255 : 0; });
  ASSERT_EQ(zoriFrameFieldSAD16x16_8u32s_C1R(alt.p(), 16, &fr, &fi), StatusOk);
  // 224 differences of 255; rows two apart are equal, so the field sum is 0.
  EXPECT_EQ(fr, 57120);
  EXPECT_EQ(fi, 0);
  Block<int16_t> alt16(16, 16, [](int, int y) { return y & 1 ? 1000 : 0; });
  ASSERT_EQ(zoriFrameFieldSAD16x16_16s32s_C1R(alt16.p(), 32, &fr, &fi), StatusOk);
  // The 16-bit form keeps the sum modulo 65536: 224000 becomes 27392.
  EXPECT_EQ(fr, (224 * 1000) % 65536);
  EXPECT_EQ(fi, 0);
  // 16-bit differences wrap: 32767 - (-32768) reads as -1, magnitude 1;
  // -32768 - 0 has magnitude 32768.
  Block<int16_t> wrap(16, 16, [](int, int y) { return y & 1 ? -32768 : 32767; });
  ASSERT_EQ(zoriFrameFieldSAD16x16_16s32s_C1R(wrap.p(), 32, &fr, &fi), StatusOk);
  EXPECT_EQ(fr, 224);
  Block<int16_t> big(16, 16, [](int, int y) { return y & 1 ? -32768 : 0; });
  ASSERT_EQ(zoriFrameFieldSAD16x16_16s32s_C1R(big.p(), 32, &fr, &fi), StatusOk);
  // 224 * 32768 is exactly 112 * 65536, so the expected value is 0.
  EXPECT_EQ(fr, (224 * 32768) % 65536);
}

TEST(SubSad, DifferencesAndSad) {
  auto s = flat<uint8_t>(8, 8, 0), r = flat<uint8_t>(8, 8, 255);
  zt::Guarded<int16_t> diff{64};
  int32_t sad = -1;
  ASSERT_EQ(zoriSubSAD8x8_8u16s_C1R(s.p(), 8, r.p(), 8, diff.data(), 16, &sad), StatusOk);
  EXPECT_EQ(sad, 64 * 255);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(diff[i], -255);
  EXPECT_TRUE(diff.guardsIntact());
  // A wider difference step leaves the gaps alone; the internal kernel gives
  // the same block and SAD.
  Block<uint8_t> a(8, 8, [](int x, int y) { return 3 * x + 20 * y; });
  Block<uint8_t> b(8, 8, [](int x, int y) { return 100 + x - 7 * y; });
  // The difference step of 24 bytes is 12 samples, so columns 8 to 11 of each row must still hold
  // 7777.
  std::vector<int16_t> wide(8 * 12, 7777), viaKernel(8 * 12, 7777);
  ASSERT_EQ(zoriSubSAD8x8_8u16s_C1R(a.p(), 8, b.p(), 8, wide.data(), 24, &sad), StatusOk);
  // The internal kernel returns the SAD, while the export writes it through its last pointer.
  EXPECT_EQ(zorvc::ownzoriSubSAD8x8_8u16s(a.p(), 8, b.p(), 8, viaKernel.data(), 24), sad);
  EXPECT_EQ(wide, viaKernel);
  int32_t want = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      const int d = 3 * x + 20 * y - (100 + x - 7 * y);
      EXPECT_EQ(wide[12 * y + x], x < 8 ? d : 7777);
      if (x < 8) want += std::abs(d);
    }
  EXPECT_EQ(sad, want);
}

// ---- SAD over N positions ------------------------------------------------------------
using XN = ZorStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, uint16_t*, int32_t);
using XNI = ZorStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, uint16_t*, int32_t, int32_t*);
// One square block size with its export, and the variant that also reports the index of the
// smallest SAD.
struct XNSize {
  int w;
  XN f;
  XNI fi;  // null for 2x2
};
const XNSize kXN[] = {{2, zoriSAD2x2xN_8u16u_C1R, nullptr},
                      {4, zoriSAD4x4xN_8u16u_C1R, zoriSAD4x4xNI_8u16u_C1R},
                      {8, zoriSAD8x8xN_8u16u_C1R, zoriSAD8x8xNI_8u16u_C1R},
                      {16, zoriSAD16x16xN_8u16u_C1R, zoriSAD16x16xNI_8u16u_C1R}};

// Only whole groups of eight positions are processed: 15 is treated as 8, and counts below 8,
// negative ones included, give StatusBadSize with the output untouched. The largest sum, 16 * 16 *
// 255 = 65280, still fits the 16-bit output.
TEST(SadXN, CountsAndUntouchedTail) {
  for (const XNSize& z : kXN) {
    auto s = flat<uint8_t>(z.w, z.w, 0), r = flat<uint8_t>(32 + z.w, z.w, 255);
    for (int32_t n : {7, 8, 15, 16, 0, -1, -8, INT32_MIN}) {
      std::vector<uint16_t> out(24, 0xBEEF);
      const ZorStatus st = z.f(s.p(), s.step(), r.p(), r.step(), out.data(), n);
      const int p = n >= 8 ? n & ~7 : 0;
      EXPECT_EQ(st, p ? StatusOk : StatusBadSize) << z.w << " N " << n;
      for (int k = 0; k < 24; ++k) EXPECT_EQ(out[k], k < p ? z.w * z.w * 255 : 0xBEEF) << z.w << " N " << n << " " << k;
    }
  }
}

// Source 0..: SAD at k against a ramp reference r(x, y) = x is
// sum_y sum_x |s(x, y) - (x + k)|; with s = 0 it is W * sum_x (x + k).
TEST(SadXN, RampAndIndex) {
  for (const XNSize& z : kXN) {
    const int n = 40;
    auto s = flat<uint8_t>(z.w, z.w, 0);
    Block<uint8_t> r(n + z.w, z.w, [](int x, int) { return x; });
    std::vector<uint16_t> out(n);
    ASSERT_EQ(z.f(s.p(), s.step(), r.p(), r.step(), out.data(), n), StatusOk);
    // For W = 4 and k = 2 each row sums 2 + 3 + 4 + 5 = 14, so four rows give 56, the same as 4 *
    // (4 * 2 + 6).
    for (int k = 0; k < n; ++k) EXPECT_EQ(out[k], z.w * (z.w * k + z.w * (z.w - 1) / 2)) << z.w << " " << k;
    if (!z.fi) continue;
    int32_t idx = -1;
    ASSERT_EQ(z.fi(s.p(), s.step(), r.p(), r.step(), out.data(), n, &idx), StatusOk);
    EXPECT_EQ(idx, 0);
    // Equal minima at 3 and 11, nothing smaller: the lower one.
    Block<uint8_t> dips(n + z.w, z.w, [&](int x, int) { return (x >= 3 && x < 3 + z.w) || (x >= 11 && x < 11 + z.w) ? 0 : 9; });
    // For W = 4 the two zero runs are apart. For 8 and 16 they join into one, so positions 3 to 11
    // are all 0; the lowest must win either way. Positions 3 and 11 also lie in different groups
    // of eight.
    ASSERT_EQ(z.fi(s.p(), s.step(), dips.p(), dips.step(), out.data(), n, &idx), StatusOk);
    EXPECT_EQ(idx, 3);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[11], 0);
    auto level = flat<uint8_t>(n + z.w, z.w, 50);
    // On a flat reference all positions tie, and the first is reported.
    ASSERT_EQ(z.fi(s.p(), s.step(), level.p(), level.step(), out.data(), n, &idx), StatusOk);
    EXPECT_EQ(idx, 0);
  }
}

TEST(SadXN, NegativeStepsWalkUpward) {
  for (const XNSize& z : kXN) {
    const int n = 16, rw = n + z.w;
    Block<uint8_t> s(z.w, z.w, [](int x, int y) { return 7 * x + 31 * y; });
    Block<uint8_t> r(rw, z.w, [](int x, int y) { return (x * x + 5 * y) & 255; });
    // The same rows stored bottom-up.
    Block<uint8_t> sUp(z.w, z.w, [&](int x, int y) { return s.v[size_t(z.w - 1 - y) * z.w + x]; });
    Block<uint8_t> rUp(rw, z.w, [&](int x, int y) { return r.v[size_t(z.w - 1 - y) * rw + x]; });
    std::vector<uint16_t> a(n), b(n);
    ASSERT_EQ(z.f(s.p(), s.step(), r.p(), r.step(), a.data(), n), StatusOk);
    // Passing the last stored row with a negated step makes row 0 of the upright picture the first
    // one read, so both calls see the same rows in the same order.
    ASSERT_EQ(z.f(sUp.p() + (z.w - 1) * z.w, -z.w, rUp.p() + (z.w - 1) * rw, -rw, b.data(), n), StatusOk);
    EXPECT_EQ(a, b) << z.w;
  }
}

// The index is the exact position even past 65535 positions.
TEST(SadXN, IndexBeyondSixteenBits) {
  // A 16-bit position counter would wrap and report 5 instead of 65541. The count is a multiple of
  // eight, so no position is dropped, and n + 3 columns are just what 4-wide blocks at n positions
  // read.
  const int n = 65536 + 64, at = 65536 + 5;
  auto s = flat<uint8_t>(4, 4, 0);
  Block<uint8_t> r(n + 3, 4, [&](int x, int) { return x >= at && x < at + 4 ? 0 : 1; });
  std::vector<uint16_t> out(n);
  int32_t idx = -1;
  ASSERT_EQ(zoriSAD4x4xNI_8u16u_C1R(s.p(), s.step(), r.p(), r.step(), out.data(), n, &idx), StatusOk);
  EXPECT_EQ(idx, at);
}

}  // namespace
