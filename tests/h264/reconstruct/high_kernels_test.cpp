// Vector forms of the high-bit-depth residual kernels against their plain
// forms on random and extreme inputs, every alignment, several steps, with
// guard bytes; and the exports' arithmetic at any bit depth stays defined.
#include <gtest/gtest.h>

#include <vector>

#include "h264/reconstruct/high_kernels.h"
#include "high_scene.h"

using namespace zorvc;

namespace {

// Draws from four equally likely bands: zero, up to 300, up to 2^21 and the whole int32_t range.
// The last makes products and sums leave 32 bits, so two forms agree only if they also overflow
// alike.
int32_t randomLevel() {
  switch (zt::randInt(0, 3)) {
    case 0: return 0;
    case 1: return int32_t(zt::randInt(-300, 300));
    case 2: return int32_t(zt::randInt(-(1 << 21), 1 << 21));
    default: return int32_t(zt::randInt(INT32_MIN, INT32_MAX));
  }
}

// k4x4Dc is the k4x4 kernel called with a DC pointer instead of null. k4x4Keep has an entry point
// of its own and takes no DC.
enum Kernel { k4x4, k4x4Dc, k4x4Keep, k8x8 };

// Runs the plain form from ref:: or the vector form with the same arguments, so a caller changes
// only `vector` and the buffers. `dc` reaches the kernel for k4x4Dc alone and is ignored for the
// other kinds.
void runKernel(Kernel k, bool vector, uint16_t* p, int32_t step, int32_t* c, const int16_t* ls, const int32_t* dc,
               ScaleShifts s, int32_t maxVal) {
  switch (k) {
    case k4x4:
    case k4x4Dc:
      (vector ? ownzoriScaleTransformAdd4x4_H264High_32s16u : ref::ownzoriScaleTransformAdd4x4_H264High_32s16u)(
          p, step, c, ls, k == k4x4Dc ? dc : nullptr, s, maxVal);
      break;
    case k4x4Keep:
      (vector ? ownzoriScaleKeepTransformAdd4x4_H264High_32s16u
              : ref::ownzoriScaleKeepTransformAdd4x4_H264High_32s16u)(p, step, c, ls, s, maxVal);
      break;
    default:
      (vector ? ownzoriScaleTransformAdd8x8_H264High_32s16u : ref::ownzoriScaleTransformAdd8x8_H264High_32s16u)(
          p, step, c, ls, s, maxVal);
  }
}

}  // namespace

TEST(HighReconKernels, VectorFormsEqualPlainForms) {
  for (const Kernel k : {k4x4, k4x4Dc, k4x4Keep, k8x8}) {
    const int n = k == k8x8 ? 8 : 4;
    for (int misalign = 0; misalign < 8; ++misalign)  // samples (2 bytes each): 0..14 bytes
      for (int i = 0; i < 250; ++i) {
        // The step is at least the block width, so rows do not overlap, and the random excess
        // leaves gap samples that both forms must keep.
        const int32_t step = n + int32_t(zt::randInt(0, 30));
        // The length ends at the last sample of the last row: n 4 and step 10 give 10 * 3 + 4 =
        // 34. A store wider than the block on the final row therefore lands in the guard bytes.
        const size_t len = size_t(step) * (n - 1) + size_t(n);
        zt::Guarded<uint16_t> a(len, size_t(2 * misalign)), b(len, size_t(2 * misalign));
        const int32_t maxVal = highDepth(int32_t(zt::randInt(1, 16))).maxVal;
        // Each sample is drawn either within the depth or from all 16 bits, so predictions already
        // above maxVal must also be clamped alike.
        for (size_t j = 0; j < len; ++j) a[j] = b[j] = uint16_t(zt::randInt(0, zt::randInt(0, 1) ? maxVal : 65535));
        const size_t cm = size_t(zt::randInt(0, 3));  // coefficient misalignment, 4-byte units
        zt::Guarded<int32_t> ca(size_t(n * n), 4 * cm), cb(size_t(n * n), 4 * cm);
        // About half of the levels end up zero: one in three here, and a quarter of the others
        // inside randomLevel.
        for (int j = 0; j < n * n; ++j) ca[size_t(j)] = cb[size_t(j)] = zt::randInt(0, 2) ? randomLevel() : 0;
        std::vector<int16_t> ls(size_t(n * n));
        for (auto& v : ls) v = int16_t(zt::randInt(0, 1) ? zt::randInt(0, 2000) : zt::randInt(-32768, 32767));
        // 87 is 6 * 14 + 3, the highest qp at depth 14. Half of the draws go on to 200 to compare
        // the forms at larger shifts as well.
        const uint32_t qp = uint32_t(zt::randInt(0, zt::randInt(0, 1) ? 87 : 200));
        const ScaleShifts s = n == 8 ? highShifts8x8(qp) : highShifts4x4(qp);
        const int32_t dc = randomLevel();
        // The kernels work in place, so each form gets its own copy of samples and coefficients,
        // filled with equal values above.
        runKernel(k, false, a.data(), step, ca.data(), ls.data(), &dc, s, maxVal);
        runKernel(k, true, b.data(), step, cb.data(), ls.data(), &dc, s, maxVal);
        for (size_t j = 0; j < len; ++j) ASSERT_EQ(a[j], b[j]) << "kernel " << k << " sample " << j << " qp " << qp;
        // Coefficients are output too, since the kernels write back into them, so a vector form
        // with correct samples but a different write-back still fails.
        for (int j = 0; j < n * n; ++j) ASSERT_EQ(ca[size_t(j)], cb[size_t(j)]) << "kernel " << k;
        ASSERT_TRUE(b.guardsIntact() && cb.guardsIntact()) << "kernel " << k;
      }
  }
}

// The 8-bit kernel takes its DC by value and has no maxVal argument. Samples are single bytes, so
// 16 misalignments cover each position within a 16-byte vector.
TEST(HighReconKernels, NarrowVectorFormEqualsPlainForm) {
  for (int misalign = 0; misalign < 16; ++misalign)
    for (int i = 0; i < 400; ++i) {
      const int32_t step = 4 + int32_t(zt::randInt(0, 40));
      const size_t len = size_t(step) * 3 + 4;
      zt::Guarded<uint8_t> a(len, size_t(misalign)), b(len, size_t(misalign));
      for (size_t j = 0; j < len; ++j) a[j] = b[j] = uint8_t(zt::randInt(0, 255));
      const size_t cm = size_t(zt::randInt(0, 7));  // 2-byte units
      zt::Guarded<int16_t> ca(16, 2 * cm), cb(16, 2 * cm);
      for (int j = 0; j < 16; ++j)
        ca[size_t(j)] = cb[size_t(j)] = int16_t(zt::randInt(0, 1) ? zt::randInt(-40, 40) : zt::randInt(-32768, 32767));
      std::vector<int16_t> ls(16);
      for (auto& v : ls) v = int16_t(zt::randInt(0, 1) ? zt::randInt(0, 2000) : zt::randInt(-32768, 32767));
      const ScaleShifts s = highShifts4x4(uint32_t(zt::randInt(0, 51)));
      const int16_t dc = int16_t(zt::randInt(-32768, 32767));
      ref::ownzoriScaleTransformAdd4x4_H264High_16s8u(a.data(), step, ca.data(), ls.data(), dc, s);
      ownzoriScaleTransformAdd4x4_H264High_16s8u(b.data(), step, cb.data(), ls.data(), dc, s);
      for (size_t j = 0; j < len; ++j) ASSERT_EQ(a[j], b[j]) << "sample " << j;
      for (int j = 0; j < 16; ++j) ASSERT_EQ(ca[size_t(j)], cb[size_t(j)]);
      ASSERT_TRUE(b.guardsIntact() && cb.guardsIntact());
    }
}

// The plain kernels against the standard's formulas on conforming blocks:
// scaled levels, residual rows then columns, clamped sums.
TEST(HighReconKernels, PlainFormsFollowTheStandard) {
  for (int i = 0; i < 2000; ++i) {
    const int B = int(zt::randInt(8, 14)), n = zt::randInt(0, 1) ? 8 : 4;
    // The upper end is the highest luma qp for the depth: 51 at 8 bits and 87 at 14.
    const int qp = int(zt::randInt(0, 6 * B + 3));
    std::vector<int32_t> c(size_t(n * n));
    hightest::randomLevels(c.data(), n * n, B, int(zt::randInt(0, 4)));
    const auto ls = n == 8 ? model::levelScale8(qp % 6, mbtest::randomWeights(64))
                           : model::levelScale4(qp % 6, mbtest::randomWeights(16));
    // The model clears rg.ok once an intermediate leaves the range conforming streams keep. It has
    // to run before the kernel, which overwrites `c` with the residual.
    model::Range rg = hightest::conformingRange(B);
    std::array<int64_t, 64> r{};
    if (n == 8) {
      r = model::transform8x8(model::scale8x8(c.data(), qp, ls.data(), rg), rg);
    } else {
      const auto r4 = model::transform4x4(model::scale4x4(c.data(), qp, ls.data(), std::nullopt, rg), rg);
      std::copy(r4.begin(), r4.end(), r.begin());
    }
    // A block outside that range is dropped before the kernel runs, so 2000 is the number of
    // attempts, not of comparisons.
    if (!rg.ok) continue;
    std::vector<uint16_t> p(size_t(n * n));
    for (auto& v : p) v = uint16_t(zt::randInt(0, (1 << B) - 1));
    // The kernel adds into `p` in place, so the prediction is copied first for the clamped sum
    // below.
    const std::vector<uint16_t> pred = p;
    const int32_t maxVal = (1 << B) - 1;
    if (n == 8)
      ref::ownzoriScaleTransformAdd8x8_H264High_32s16u(p.data(), 8, c.data(), ls.data(), highShifts8x8(uint32_t(qp)),
                                                       maxVal);
    else
      ref::ownzoriScaleTransformAdd4x4_H264High_32s16u(p.data(), 4, c.data(), ls.data(), nullptr,
                                                       highShifts4x4(uint32_t(qp)), maxVal);
    for (int j = 0; j < n * n; ++j) {
      ASSERT_EQ(c[size_t(j)], r[size_t(j)]) << "residual written back, n " << n;
      ASSERT_EQ(p[size_t(j)], model::clip1(pred[size_t(j)] + r[size_t(j)], B)) << "n " << n;
    }
  }
}

// Any bit depth, however wrong, keeps every export's arithmetic defined (the
// sanitizer tree checks it); only the checks' results are specified.
TEST(HighReconKernels, AnyBitDepthIsSafe) {
  for (const int32_t depth : {INT32_MIN, -40, 0, 1, 7, 15, 16, 17, 30, 31, 32, 1000, INT32_MAX}) {
    // One extra row lies above the origin, so reads of the row above stay inside the vector.
    std::vector<uint16_t> plane(size_t(17) * 16, 40000);
    std::vector<int32_t> coeffs(17 * 64);
    for (auto& v : coeffs) v = randomLevel();
    const std::vector<int16_t> ls(64, 32767);
    int32_t* cur = coeffs.data();
    // Computed in 64 bits because 6 * depth overflows int32_t at both ends of the list. Depth 0
    // allows qp up to 3, while depth -40 gives -237, so even qp 0 is refused.
    const int64_t bound = int64_t(6) * depth + 3;
    const int32_t qp = bound < 0 ? 0 : int32_t(std::min<int64_t>(bound, INT32_MAX));
    const auto rec = hightest::record(&cur, plane.data() + 16, 16, 0x1FFFF, qp, ls.data(), 0, depth);
    const int32_t modes[16] = {3, 4, 5, 6, 7, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 2};
    const ZorStatus expectQp = bound < 0 ? StatusOutOfRange : StatusOk;
    EXPECT_EQ(zoriReconstructLumaInter4x4_H264High_32s16u_IP1R(&rec), expectQp) << depth;
    // A successful call moves the cursor past what it read, so it is rewound before the next one.
    cur = coeffs.data();
    EXPECT_EQ(zoriReconstructLumaInter8x8_H264High_32s16u_IP1R(&rec), expectQp) << depth;
    cur = coeffs.data();
    zoriReconstructLumaIntra16x16_H264High_32s16u_IP1R(&rec, 2, 0x35);
    cur = coeffs.data();
    zoriReconstructLumaIntra4x4_H264High_32s16u_IP1R(&rec, modes, 0x35);
    cur = coeffs.data();
    zoriReconstructLumaIntra8x8_H264High_32s16u_IP1R(&rec, modes, 0x35);
    // The chroma limit is 12 lower than the luma one. Depth 1 gives 9 for luma but -3 for chroma,
    // so the same depth passes the luma check and fails here.
    const int64_t cbound = int64_t(6) * depth - 9;
    const int32_t cqp = cbound < 0 ? 0 : int32_t(std::min<int64_t>(cbound, INT32_MAX));
    cur = coeffs.data();
    // Both copies keep the pointer to the one cursor `cur`, so the two chroma planes read their
    // coefficients from a single run.
    H264HighReconstructPlaneArgs u = rec, v = rec;
    u.qp = v.qp = cqp;
    u.cbp = v.cbp = 0x1FF;
    // The second block takes columns 8..15 from row 0 and the first takes columns 0..7 from row 1,
    // so they do not overlap and 16 rows of either fit in the 17.
    v.pSrcDst = plane.data() + 8;
    const H264HighReconstructPlaneArgs* pp[2] = {&u, &v};
    const ZorStatus expectC = cbound < 0 ? StatusOutOfRange : StatusOk;
    EXPECT_EQ(zoriReconstructChroma422Intra4x4_H264High_32s16u_IP2R(pp, 0, 0x15, 32767, -32768), expectC) << depth;
    cur = coeffs.data();
    EXPECT_EQ(zoriReconstructChromaIntra4x4_H264High_32s16u_IP2R(pp, 0, 0x15), expectC) << depth;
  }
}
