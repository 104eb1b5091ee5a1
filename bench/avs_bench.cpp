// AVS kernels beside their plain forms. Deblocking filters in place, so each
// iteration first restores its 32-row plane (the same copy in both forms).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "avs/deblock.h"
#include "avs/forward_quant.h"
#include "avs/luma_interp.h"
#include "avs/reconstruct.h"
#include "avs/weight.h"

namespace {

using namespace zorvc;

// Uniform bytes in lo..hi, both ends included. The seed is fixed, so the kernel and the plain form
// of a benchmark start from identical data. The draw is made in int and then narrowed, because the
// standard distribution does not accept uint8_t as its type.
std::vector<uint8_t> randomBytes(size_t n, int lo, int hi, unsigned seed = 7) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(std::uniform_int_distribution<int>(lo, hi)(rng));
  return v;
}

// Inverse transform and add: levels of a typical coded block.
template <bool Simd, int Kind>
void invTransform(benchmark::State& st) {
  // Seeding inside the function gives the same levels, -20 to 20, to all six instantiations.
  std::mt19937 rng(3);
  int16_t lv[64] = {};
  for (int i = 0; i < 64; ++i) lv[i] = int16_t(std::uniform_int_distribution<int>(-20, 20)(rng));
  std::vector<uint8_t> plane = randomBytes(8 * 64, 0, 255);
  const DequantEntry d = DequantTable_AVS[28];
  // Kind indexes both arrays, so their orders must agree: 0 is the DC form, 1 the corner form, 2
  // the full 8x8 form. The registrations below rely on this numbering.
  constexpr AddInvTransformKernel simd[3] = {ownzoriAddInvTransformDC8x8_AVS_16s8u_C1R,
                                             ownzoriAddInvTransformCorner8x8_AVS_16s8u_C1R,
                                             ownzoriAddInvTransform8x8_AVS_16s8u_C1R};
  constexpr AddInvTransformKernel plain[3] = {ref::addInvTransformDC8x8, ref::addInvTransformCorner8x8,
                                              ref::addInvTransform8x8};
  const AddInvTransformKernel k = Simd ? simd[Kind] : plain[Kind];
  for (auto _ : st) {
    // The plane holds 8 rows of 64 bytes and is set up once, so a call works on what the previous
    // iteration left there. Both forms take the same levels, scale and shift.
    k(plane.data(), 64, lv, d.scale, d.shift);
    // Lets the pointer escape, so that the ClobberMemory after it has to treat the plane as
    // observed and the kernel's writes cannot be optimised away.
    benchmark::DoNotOptimize(plane.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(invTransform<true, 2>)->Name("BM_ownzoriAddInvTransform8x8_AVS_16s8u_C1R");
BENCHMARK(invTransform<false, 2>)->Name("BM_ownzoriAddInvTransform8x8_AVS_16s8u_C1R_ref");
BENCHMARK(invTransform<true, 1>)->Name("BM_ownzoriAddInvTransformCorner8x8_AVS_16s8u_C1R");
BENCHMARK(invTransform<false, 1>)->Name("BM_ownzoriAddInvTransformCorner8x8_AVS_16s8u_C1R_ref");
BENCHMARK(invTransform<true, 0>)->Name("BM_ownzoriAddInvTransformDC8x8_AVS_16s8u_C1R");
BENCHMARK(invTransform<false, 0>)->Name("BM_ownzoriAddInvTransformDC8x8_AVS_16s8u_C1R_ref");

// Interpolation of a 16x16 (or 8x8) block at position (DX, DY).
template <bool Simd, int W, int DX, int DY>
void interp(benchmark::State& st) {
  std::vector<uint8_t> src = randomBytes(64 * 40, 0, 255), dst(16 * 16);
  // The source starts at row 4, column 4 (byte 260) of a 64x40 plane. That leaves 4 samples to the
  // left and 4 rows above for filter taps, and 20 rows below a 16-row block. The destination is
  // packed with a step of 16.
  InterpolationArgs a{src.data() + 4 * 64 + 4, 64, dst.data(), 16, DX, DY, W, W};
  for (auto _ : st) {
    // The table has 16 entries per block size, indexed by DX + 4 * DY, with the 16x16 kernels in
    // the second half. W & 16 selects the half: block 16 at (2, 1) is entry 2 + 4 + 16 = 22, block
    // 8 at the same position is entry 6. The plain form takes the size and position as arguments
    // instead.
    if (Simd)
      LumaKernelTable_AVS.entry[DX + 4 * DY + (W & 16)](&a);
    else
      ref::interpolateLumaAvs(&a, W, DX, DY);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}
// Adjacent string literals join, so (16, 2, 1) is reported as ".../16/21": block width, then DX
// and DY without a separator.
#define AVS_INTERP_BENCH(W, DX, DY)                                                                 \
  BENCHMARK(interp<true, W, DX, DY>)->Name("BM_ownzoriInterpolateLuma_AVS_8u_C1R/" #W "/" #DX #DY); \
  BENCHMARK(interp<false, W, DX, DY>)->Name("BM_ownzoriInterpolateLuma_AVS_8u_C1R_ref/" #W "/" #DX #DY)
AVS_INTERP_BENCH(16, 2, 0);
AVS_INTERP_BENCH(16, 1, 0);
AVS_INTERP_BENCH(16, 0, 3);
AVS_INTERP_BENCH(16, 2, 2);
AVS_INTERP_BENCH(16, 2, 1);
AVS_INTERP_BENCH(16, 1, 2);
AVS_INTERP_BENCH(16, 1, 1);
AVS_INTERP_BENCH(8, 2, 1);

// Deblocking: mild steps across every edge so that most positions filter.
template <bool Simd, int Which>
void deblock(benchmark::State& st) {
  constexpr int kStep = 64;
  std::vector<uint8_t> plane(kStep * 32);
  std::mt19937 rng(5);
  // An 8x8 checkerboard of 100 and 112 with noise of -2 to 2. The step across an edge is then 8 to
  // 16, below the alpha of 30, and neighbours within a square differ by at most 4, below the beta
  // of 8.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < kStep; ++x)
      plane[y * kStep + x] = uint8_t(100 + ((x / 8 + y / 8) & 1) * 12 + std::uniform_int_distribution<int>(-2, 2)(rng));
  const std::vector<uint8_t> original = plane;
  const uint8_t alpha[2] = {30, 30}, beta[2] = {8, 8}, c[2] = {4, 4};
  // The four strengths mix 1 and 2. For the vertical chroma kernel (Which 2) the first is raised
  // to 2.
  const uint8_t bs[4] = {Which == 2 ? uint8_t(2) : uint8_t(1), 1, 2, 1};
  using Kernel = void (*)(const DeblockEdgeArgs*);
  // Which indexes both this array and the plain one, so the two must keep the same order.
  static constexpr Kernel simd[4] = {ownzoriDeblockLumaVerEdges_AVS_8u_C1IR, ownzoriDeblockLumaHorEdges_AVS_8u_C1IR,
                              ownzoriDeblockChromaVerEdge_AVS_8u_C1IR, ownzoriDeblockChromaHorEdge_AVS_8u_C1IR};
  static constexpr Kernel plain[4] = {ref::deblockLumaVerEdges, ref::deblockLumaHorEdges, ref::deblockChromaVerEdge,
                               ref::deblockChromaHorEdge};
  // Which == -1 leaves k null, and the loop then times the memcpy alone. The if constexpr is
  // needed so that the arrays are never indexed with -1, which would not compile as a constant
  // expression.
  Kernel k = nullptr;
  if constexpr (Which >= 0) k = Simd ? simd[Which] : plain[Which];
  // The block starts at row 8, column 8, so there are 8 samples to the left and 8 rows above for
  // the filters to read and change.
  DeblockEdgeArgs a{plane.data() + 8 * kStep + 8, kStep, alpha, beta, c, bs};
  for (auto _ : st) {
    // Without this copy the second iteration would filter an already smoothed plane, and fewer
    // positions might pass the thresholds.
    std::memcpy(plane.data(), original.data(), plane.size());
    if (k) k(&a);
    benchmark::DoNotOptimize(plane.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(deblock<true, -1>)->Name("BM_avs_deblock_restore_only");  // subtract from the deblocking times
BENCHMARK(deblock<true, 0>)->Name("BM_ownzoriDeblockLumaVerEdges_AVS_8u_C1IR");
BENCHMARK(deblock<false, 0>)->Name("BM_ownzoriDeblockLumaVerEdges_AVS_8u_C1IR_ref");
BENCHMARK(deblock<true, 1>)->Name("BM_ownzoriDeblockLumaHorEdges_AVS_8u_C1IR");
BENCHMARK(deblock<false, 1>)->Name("BM_ownzoriDeblockLumaHorEdges_AVS_8u_C1IR_ref");
BENCHMARK(deblock<true, 2>)->Name("BM_ownzoriDeblockChromaVerEdge_AVS_8u_C1IR");
BENCHMARK(deblock<false, 2>)->Name("BM_ownzoriDeblockChromaVerEdge_AVS_8u_C1IR_ref");
BENCHMARK(deblock<true, 3>)->Name("BM_ownzoriDeblockChromaHorEdge_AVS_8u_C1IR");
BENCHMARK(deblock<false, 3>)->Name("BM_ownzoriDeblockChromaHorEdge_AVS_8u_C1IR_ref");

template <bool Simd, int W>
void weight(benchmark::State& st) {
  std::vector<uint8_t> src = randomBytes(16 * 16, 0, 255), dst(16 * 16);
  for (auto _ : st) {
    // The kernels have their width in their name, so W goes only to the plain form. Both widths
    // run 16 rows with a step of 16; for W == 8 the right half of the rows is outside the block.
    if (Simd)
      (W == 8 ? ownzoriWeightPrediction8xN_AVS_8u_C1R : ownzoriWeightPrediction16xN_AVS_8u_C1R)(
          src.data(), 16, dst.data(), 16, 16, 45, -7);
    else
      ref::weightPrediction(src.data(), 16, dst.data(), 16, W, 16, 45, -7);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(weight<true, 16>)->Name("BM_ownzoriWeightPrediction16xN_AVS_8u_C1R");
BENCHMARK(weight<false, 16>)->Name("BM_ownzoriWeightPrediction16xN_AVS_8u_C1R_ref");
BENCHMARK(weight<true, 8>)->Name("BM_ownzoriWeightPrediction8xN_AVS_8u_C1R");
BENCHMARK(weight<false, 8>)->Name("BM_ownzoriWeightPrediction8xN_AVS_8u_C1R_ref");

}  // namespace

namespace {
template <bool Simd>
void forwardQuant(benchmark::State& st) {
  std::mt19937 rng(9);
  int16_t x[64], out[64];
  for (auto& v : x) v = int16_t(std::uniform_int_distribution<int>(-40, 40)(rng));
  int32_t count;
  // Input and output are separate arrays, so nothing has to be restored between iterations. The
  // conditional picks a function pointer, which requires both forms to have the same signature.
  for (auto _ : st) {
    (Simd ? zorvc::ownzoriTransformQuant8x8Fwd_AVS_16s_C1 : zorvc::ref::transformQuant8x8Fwd)(x, out, &count, 28, 1);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(forwardQuant<true>)->Name("BM_ownzoriTransformQuant8x8Fwd_AVS_16s_C1");
BENCHMARK(forwardQuant<false>)->Name("BM_ownzoriTransformQuant8x8Fwd_AVS_16s_C1_ref");
}  // namespace
