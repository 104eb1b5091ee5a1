// Forward transforms: against the standard's matrices written plainly, and
// every vector kernel against its plain form.
#include <vector>

#include "forward_test_helpers.h"
#include "h264/residual/forward_kernels.h"

namespace {

using namespace enc_test;
namespace z = zorvc;

// Copies to int64 so that the reference products below have room for the full sum before any
// narrowing.
template <class T>
std::vector<int64_t> widen(const T* p, int n) {
  return std::vector<int64_t>(p, p + n);
}

TEST(ForwardTransform4x4, ExportsEqualTheMatrixProduct) {
  zt::reseed(1);
  for (int iter = 0; iter < 2000; ++iter) {
    // Residuals small enough that no form saturates or wraps.
    int16_t x16[16];
    int32_t x32[16];
    // The largest row of kCf has absolute sum 2 + 1 + 1 + 2 = 6, so two passes grow a value at
    // most 36 times: 36 * 900 = 32400 still fits 16 bits.
    zt::fillRandom(x16, 16, -900, 900);
    for (int i = 0; i < 16; ++i) x32[i] = x16[i];
    int64_t y[16];
    sandwich(kCf, widen(x16, 16).data(), y, 4);
    int16_t d16[16];
    int32_t d32[16];
    ASSERT_EQ(zoriTransformResidual4x4Fwd_H264_16s_C1(x16, d16), StatusOk);
    ASSERT_EQ(zoriTransformResidual4x4Fwd_H264_32s_C1(x32, d32), StatusOk);
    for (int i = 0; i < 16; ++i) {
      ASSERT_EQ(d16[i], y[i]) << i;
      ASSERT_EQ(d32[i], y[i]) << i;
    }
  }
}

// Wrapping addition keeps the low bits right whatever overflows on the way, so the exact int64
// product, cut to the word size at the end, must equal the kernel's result for full-range input.
TEST(ForwardTransform4x4, WrappingFormsAreTheProductModuloTheWordSize) {
  zt::reseed(2);
  for (int iter = 0; iter < 2000; ++iter) {
    int16_t x16[16], d16[16];
    int32_t x32[16], d32[16], w32[16];
    zt::fillRandom(x16, 16, INT16_MIN, INT16_MAX);
    zt::fillRandom(x32, 16, INT32_MIN, INT32_MAX);
    int64_t y16[16], y32[16];
    sandwich(kCf, widen(x16, 16).data(), y16, 4);
    sandwich(kCf, widen(x32, 16).data(), y32, 4);
    z::fwd4x4Wrap16(x16, d16);
    z::fwd4x4Wrap32(x32, d32);
    // 16-bit input with 32-bit arithmetic cannot wrap, since 36 * 32768 = 1179648, so this result
    // is compared with the uncut product.
    z::fwd4x4Wrap32(x16, w32);
    for (int i = 0; i < 16; ++i) {
      // Going through unsigned keeps the low 16 bits: a product of 40000 becomes -25536.
      ASSERT_EQ(d16[i], int16_t(uint16_t(uint64_t(y16[i])))) << i;
      ASSERT_EQ(d32[i], int32_t(uint32_t(uint64_t(y32[i])))) << i;
      ASSERT_EQ(w32[i], y16[i]) << i;
    }
  }
}

TEST(ForwardTransform4x4, SaturatingFormMatchesItsPlainFormOnAnyInput) {
  zt::reseed(3);
  for (int iter = 0; iter < 5000; ++iter) {
    int16_t x[16], got[16], want[16];
    // Three ranges reach different clamps. With 2000 one pass gives at most 12000, so only the
    // second can saturate; with 8000 a pass can reach 48000, so the first can as well; the last
    // range covers all 16-bit values.
    const int64_t r = iter % 3 == 0 ? 32768 : (iter % 3 == 1 ? 8000 : 2000);
    zt::fillRandom(x, 16, -r, r - 1);
    z::fwd4x4Sat16(x, got);
    // Once a step clamps, the result depends on the order of the additions and no longer equals
    // the matrix product, so the reference is the plain form with the same saturating operations.
    z::ref::fwd4x4<z::OpSat16>(x, want);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(got[i], want[i]) << i;
  }
  // Saturation in both passes.
  int16_t x[16], d[16];
  // Four samples sum to 120000 and clamp to 32767, and the second pass clamps again. The other
  // rows of the matrix sum to zero, so equal inputs cancel there.
  for (auto& v : x) v = 30000;
  ASSERT_EQ(zoriTransformResidual4x4Fwd_H264_16s_C1(x, d), StatusOk);
  EXPECT_EQ(d[0], 32767);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(d[i], 0) << i;
}

TEST(ForwardTransform4x4, PredictionReadsExactlyFourRowsOfFour) {
  zt::reseed(4);
  for (int step : {4, 5, 16, 17, 64}) {
    for (int mis : zt::kMisalignments) {
      // The block takes the last four columns of the plane, so in the final row a read beyond the
      // fourth pixel leaves the plane.
      zt::GuardedPlane<uint8_t> plane(4 + mis, 4, step + mis);
      uint8_t* src = plane.data() + mis;
      const int s = plane.step();
      int64_t x[16];
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) x[4 * r + c] = src[r * s + c] = uint8_t(zt::randInt(0, 255));
      int64_t y[16];
      sandwich(kCf, x, y, 4);
      zt::Guarded<int16_t> d(16, misalignFor<int16_t>(mis));
      ASSERT_EQ(zoriTransformPrediction_H264_8u16s_C1(src, s, d.data()), StatusOk);
      for (int i = 0; i < 16; ++i) ASSERT_EQ(d[i], y[i]) << i;
      ASSERT_TRUE(d.guardsIntact());
    }
  }
  // Negative step: rows upward in memory.
  uint8_t buf[64];
  for (int i = 0; i < 64; ++i) buf[i] = uint8_t(i * 7);
  int16_t a[16], b[16];
  // Starts at row 3 of a 16-byte pitch and walks back through offsets 48, 32, 16 and 0, all inside
  // buf.
  ASSERT_EQ(zoriTransformPrediction_H264_8u16s_C1(buf + 48, -16, a), StatusOk);
  z::ref::fwd4x4Pred(buf + 48, -16, b);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a[i], b[i]);
  // Largest magnitude: 255 at every position.
  uint8_t full[16];
  for (auto& v : full) v = 255;
  ASSERT_EQ(zoriTransformPrediction_H264_8u16s_C1(full, 4, a), StatusOk);
  EXPECT_EQ(a[0], 16 * 255);
}

TEST(ForwardDC, LumaEqualsTheHalvedHadamardProduct) {
  zt::reseed(5);
  for (int iter = 0; iter < 2000; ++iter) {
    int16_t x16[16];
    int32_t x32[16];
    // Each output sums 16 inputs with signs, so it is at most 16 * 2047 = 32752 and neither the
    // wrapping nor the saturating 16-bit form departs from the exact result.
    zt::fillRandom(x16, 16, -2047, 2047);
    // Even iterations scale by 1000 to take the 32-bit kernel beyond the 16-bit range; sums stay
    // below 33 million.
    for (int i = 0; i < 16; ++i) x32[i] = x16[i] * (iter % 2 ? 1 : 1000);
    int64_t y16[16], y32[16];
    sandwich(kH4, widen(x16, 16).data(), y16, 4);
    sandwich(kH4, widen(x32, 16).data(), y32, 4);
    int16_t a[16], b[16];
    int32_t c[16];
    z::lumaDcWrap16(x16, a);
    z::lumaDcSatFold(x16, b);
    z::lumaDcWrap32(x32, c);
    for (int i = 0; i < 16; ++i) {
      // Integer division rounds toward zero, so negatives are handled apart: -3 gives -((3 + 1) /
      // 2) = -2, as an arithmetic right shift would.
      const int64_t f16 = y16[i] >= 0 ? y16[i] / 2 : -((-y16[i] + 1) / 2);  // floor
      const int64_t f32 = y32[i] >= 0 ? y32[i] / 2 : -((-y32[i] + 1) / 2);
      ASSERT_EQ(a[i], f16) << i;
      ASSERT_EQ(b[i], f16) << i;
      ASSERT_EQ(c[i], f32) << i;
    }
  }
}

TEST(ForwardDC, ChromaEqualsTheHadamardProduct) {
  zt::reseed(6);
  for (int iter = 0; iter < 2000; ++iter) {
    int16_t c[8];
    int32_t c32[8];
    // Eight inputs of at most 4000 sum to 32000, so the saturating, wrapping and mixed kernels
    // must all agree with the exact sums.
    zt::fillRandom(c, 8, -4000, 4000);
    for (int i = 0; i < 8; ++i) c32[i] = c[i];
    // 2x2: f = H2 * C * H2.
    const int64_t f2[4] = {c[0] + c[1] + c[2] + c[3], c[0] - c[1] + c[2] - c[3], c[0] + c[1] - c[2] - c[3],
                           c[0] - c[1] - c[2] + c[3]};
    // 2x4: out[2i + j] = sum over rows r of H4[i][r] * (c[2r] + (j ? -1 : 1) * c[2r + 1]).
    int64_t f4[8];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 2; ++j) {
        int64_t s = 0;
        for (int r = 0; r < 4; ++r) s += kH4[4 * i + r] * (c[2 * r] + (j ? -1 : 1) * c[2 * r + 1]);
        f4[2 * i + j] = s;
      }
    int16_t a[4], b[4], d[8];
    int32_t e[4], g[8];
    // The 2x2 kernels are checked against the first four values only; the 2x4 ones use all eight.
    z::chromaDc2x2Sat16(c, a);
    z::chromaDc2x2Wrap16(c, b);
    z::chromaDc2x2Wrap32(c32, e);
    z::chromaDc2x4Mixed16(c, d);
    z::chromaDc2x4Wrap32(c32, g);
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(a[i], f2[i]);
      ASSERT_EQ(b[i], f2[i]);
      ASSERT_EQ(e[i], f2[i]);
    }
    for (int i = 0; i < 8; ++i) {
      ASSERT_EQ(d[i], f4[i]) << i;
      ASSERT_EQ(g[i], f4[i]) << i;
    }
  }
}

TEST(ForwardDC, KernelsMatchTheirPlainFormsOnAnyInput) {
  zt::reseed(7);
  for (int iter = 0; iter < 5000; ++iter) {
    const int64_t r = iter % 2 ? 32768 : 12000;
    int16_t x[16], a[16], b[16];
    int32_t x32[16], c[16], d[16];
    zt::fillRandom(x, 16, -r, r - 1);
    zt::fillRandom(x32, 16, INT32_MIN, INT32_MAX);
    // Compares the shared a and b, which each line below refills first. ASSERT_EQ leaves only the
    // lambda, so the remaining kernels still run after a mismatch. n is the number of outputs, 4
    // for 2x2 and 8 for 2x4.
    auto same16 = [&](int n) {
      for (int i = 0; i < n; ++i) ASSERT_EQ(a[i], b[i]) << i;
    };
    auto same32 = [&](int n) {
      for (int i = 0; i < n; ++i) ASSERT_EQ(c[i], d[i]) << i;
    };
    z::lumaDcWrap16(x, a), z::ref::lumaDc<z::OpWrap16>(x, b), same16(16);
    z::lumaDcSatFold(x, a), z::ref::lumaDcSatFold(x, b), same16(16);
    z::lumaDcWrap32(x32, c), z::ref::lumaDc<z::OpWrap32>(x32, d), same32(16);
    z::chromaDc2x2Sat16(x, a), z::ref::chromaDc2x2<z::OpSat16, z::OpSat16>(x, b), same16(4);
    z::chromaDc2x2Wrap16(x, a), z::ref::chromaDc2x2<z::OpWrap16, z::OpWrap16>(x, b), same16(4);
    z::chromaDc2x2Wrap32(x32, c), z::ref::chromaDc2x2<z::OpWrap32, z::OpWrap32>(x32, d), same32(4);
    // The plain form takes two operation types, and here they differ: one saturating and one
    // wrapping. Their order matters when input is large enough to overflow.
    z::chromaDc2x4Mixed16(x, a), z::ref::chromaDc2x4<z::OpSat16, z::OpWrap16>(x, b), same16(8);
    z::chromaDc2x4Wrap32(x32, c), z::ref::chromaDc2x4<z::OpWrap32, z::OpWrap32>(x32, d), same32(8);
  }
}

TEST(ForwardTransform8x8, EqualsTheMatrixProductWhereShiftsAreExact) {
  zt::reseed(8);
  for (int iter = 0; iter < 1000; ++iter) {
    // Multiples of 64: every halving and quartering of both passes is exact.
    int16_t x[64];
    int64_t xl[64];
    for (int i = 0; i < 64; ++i) xl[i] = x[i] = int16_t(64 * zt::randInt(-8, 8));
    int64_t y[64];
    // kT8 holds the matrix times 8 and is applied on both sides, so y is 64 times the transform. A
    // block filled with 64 gives y[0] = 262144, and dividing by 64 leaves 4096, the plain sum of
    // the samples.
    sandwich(kT8, xl, y, 8);
    int16_t a[64], b[64];
    int32_t c[64];
    ASSERT_EQ(zoriTransformFwdLuma8x8_H264_16s_C1(x, a), StatusOk);
    ASSERT_EQ(zoriTransformFwdLuma8x8_H264_16s32s_C1(x, c), StatusOk);
    // The in-place form overwrites its input, so it works on a copy.
    std::copy(x, x + 64, b);
    ASSERT_EQ(zoriTransformLuma8x8Fwd_H264_16s_C1I(b), StatusOk);
    for (int i = 0; i < 64; ++i) {
      ASSERT_EQ(y[i] % 64, 0);
      ASSERT_EQ(a[i], y[i] / 64) << i;
      ASSERT_EQ(b[i], y[i] / 64) << i;
      ASSERT_EQ(c[i], y[i] / 64) << i;
    }
  }
}

TEST(ForwardTransform8x8, KernelsMatchTheirPlainFormsOnAnyInput) {
  zt::reseed(9);
  for (int iter = 0; iter < 5000; ++iter) {
    const int64_t r = iter % 3 == 0 ? 32768 : (iter % 3 == 1 ? 4000 : 300);
    int16_t x[64], a[64], b[64];
    int32_t c[64], d[64];
    zt::fillRandom(x, 64, -r, r - 1);
    z::fwd8x8Sat16(x, a);
    // The shifts drop bits for general input, so the matrix product no longer applies and the
    // plain form is the reference.
    z::ref::fwd8x8<z::OpSat16>(x, b);
    z::fwd8x8Wrap32(x, c);
    z::ref::fwd8x8<z::OpWrap32>(x, d);
    for (int i = 0; i < 64; ++i) {
      ASSERT_EQ(a[i], b[i]) << i;
      ASSERT_EQ(c[i], d[i]) << i;
    }
    // The exports inline their own copy of the kernel.
    int16_t e[64];
    ASSERT_EQ(zoriTransformFwdLuma8x8_H264_16s_C1(x, e), StatusOk);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(e[i], b[i]) << i;
    // Runs last because it replaces x; b was computed from x beforehand.
    ASSERT_EQ(zoriTransformLuma8x8Fwd_H264_16s_C1I(x), StatusOk);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(x[i], b[i]) << i;
  }
}

TEST(ForwardTransform8x8, EdgeBlocks) {
  struct Case {
    int16_t fill;   // every position, or only position 0 when single
    bool single;
  } cases[] = {{0, false}, {1, true}, {32767, false}, {-32768, false}};
  for (const Case& k : cases) {
    int16_t x[64] = {};
    if (k.single)
      x[0] = k.fill;
    else
      for (auto& v : x) v = k.fill;
    int16_t a[64], b[64];
    int32_t c[64];
    ASSERT_EQ(zoriTransformFwdLuma8x8_H264_16s_C1(x, a), StatusOk);
    std::copy(x, x + 64, b);
    ASSERT_EQ(zoriTransformLuma8x8Fwd_H264_16s_C1I(b), StatusOk);
    ASSERT_EQ(zoriTransformFwdLuma8x8_H264_16s32s_C1(x, c), StatusOk);
    for (int i = 0; i < 64; ++i) {
      const int row = i / 8, col = i % 8;
      const int want = k.single ? (row < 6 && col < 6 ? 1 : 0) : (i == 0 ? k.fill : 0);
      EXPECT_EQ(a[i], want) << k.fill << " " << i;
      EXPECT_EQ(b[i], want) << k.fill << " " << i;
      // The 32-bit form does not clamp to 16 bits: a block of 32767 sums to 64 * 32767 = 2097088,
      // so want holds there only for the small cases.
      if (k.single || k.fill == 0) {
        EXPECT_EQ(c[i], want) << i;
      }
    }
  }
}

TEST(ForwardTransform, AlignmentsAndGuards) {
  zt::reseed(10);
  for (int mis : zt::kMisalignments) {
    // Source and destination get different offsets, so a kernel cannot rely on both being aligned
    // alike. For mis = 3 they are 2 and 12 bytes after rounding to the element size.
    zt::Guarded<int16_t> s16(64, misalignFor<int16_t>(mis)), d16(64, misalignFor<int16_t>(15 - mis));
    // d32 has 64 elements because it takes the 8x8 output too, while s32 feeds only the 4x4
    // transform.
    zt::Guarded<int32_t> s32(16, misalignFor<int32_t>(mis)), d32(64, misalignFor<int32_t>(mis));
    zt::fillRandom(s16.data(), 64, -2000, 2000);
    zt::fillRandom(s32.data(), 16, -2000, 2000);
    int16_t w16[64];
    int32_t w32[64];
    ASSERT_EQ(zoriTransformResidual4x4Fwd_H264_16s_C1(s16.data(), d16.data()), StatusOk);
    z::ref::fwd4x4<z::OpSat16>(s16.data(), w16);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(d16[i], w16[i]);
    ASSERT_EQ(zoriTransformResidual4x4Fwd_H264_32s_C1(s32.data(), d32.data()), StatusOk);
    z::ref::fwd4x4<z::OpWrap32>(s32.data(), w32);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(d32[i], w32[i]);
    ASSERT_EQ(zoriTransformFwdLuma8x8_H264_16s_C1(s16.data(), d16.data()), StatusOk);
    z::ref::fwd8x8<z::OpSat16>(s16.data(), w16);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(d16[i], w16[i]);
    ASSERT_EQ(zoriTransformFwdLuma8x8_H264_16s32s_C1(s16.data(), d32.data()), StatusOk);
    z::ref::fwd8x8<z::OpWrap32>(s16.data(), w32);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(d32[i], w32[i]);
    // Differences of 8-bit blocks (the path without saturating steps).
    zt::fillRandom(s16.data(), 64, -255, 255);
    ASSERT_EQ(zoriTransformFwdLuma8x8_H264_16s_C1(s16.data(), d16.data()), StatusOk);
    z::ref::fwd8x8<z::OpSat16>(s16.data(), w16);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(d16[i], w16[i]);
    EXPECT_TRUE(s16.guardsIntact() && d16.guardsIntact() && s32.guardsIntact() && d32.guardsIntact());
  }
}

TEST(ForwardTransform, NullPointersWriteNothing) {
  int16_t s16[64] = {1}, d16[64] = {};
  int32_t s32[16] = {1}, d32[64] = {};
  uint8_t pix[16] = {1};
  zt::Snapshot snap;
  snap.add(s16, sizeof s16).add(d16, sizeof d16).add(d32, sizeof d32);
  // k = 0 makes the source null and k = 1 the destination, with the other pointer valid, so each
  // check is reached on its own.
  expectNullChecks(2, snap, [&](int k) {
    return zoriTransformResidual4x4Fwd_H264_16s_C1(nullAt(k, 0, s16), nullAt(k, 1, d16));
  });
  expectNullChecks(2, snap, [&](int k) {
    return zoriTransformResidual4x4Fwd_H264_32s_C1(nullAt(k, 0, s32), nullAt(k, 1, d32));
  });
  expectNullChecks(2, snap, [&](int k) {
    // The step of 4 is valid, which leaves the null pointer as the only error.
    return zoriTransformPrediction_H264_8u16s_C1(nullAt(k, 0, pix), 4, nullAt(k, 1, d16));
  });
  expectNullChecks(2, snap, [&](int k) {
    return zoriTransformFwdLuma8x8_H264_16s32s_C1(nullAt(k, 0, s16), nullAt(k, 1, d32));
  });
  expectNullChecks(2, snap, [&](int k) {
    return zoriTransformFwdLuma8x8_H264_16s_C1(nullAt(k, 0, s16), nullAt(k, 1, d16));
  });
  // One pointer serves as both source and destination, so there is a single case and k is not
  // needed.
  expectNullChecks(1, snap, [&](int) { return zoriTransformLuma8x8Fwd_H264_16s_C1I(nullptr); });
}

}  // namespace
