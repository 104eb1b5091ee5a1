/*
 * Times MPEG-4 quarter-sample interpolation and the blending of overlapped predictions. The
 * kernels run beside ref forms over the same arguments, and the copy exports are also timed
 * through their public entry points. Interpolation walks over 16 source positions with a separate
 * output block for each, while blending repeats one set of predictions.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "legacy/mpeg4/obmc_kernels.h"
#include "legacy/mpeg4/qpel_kernels.h"
#include "zorvc/legacy_mpeg4mc.h"

namespace {

using namespace zorvc;

struct Reference {
  static constexpr int32_t kStep = 1152;
  std::vector<uint8_t> ref = std::vector<uint8_t>(kStep * 40), dst = std::vector<uint8_t>(16 * 256);
  Reference() {
    std::mt19937 g(9);
    for (auto& v : ref) v = uint8_t(g());
  }
  // The low two bits of i choose row 0, 8, 16 or 24, the next two choose column 3, 70, 137 or 204.
  // For example i = 5 is row 8, column 70. None of these columns is a multiple of 8, so loads are
  // unaligned.
  const uint8_t* at(int i) const { return ref.data() + (i & 3) * 8 * kStep + (i >> 2) * 67 + 3; }
  uint8_t* out(int i) { return dst.data() + 256 * i; }
};

// range(0): position code, range(1): block 16 (16x16), 8 (16x8) or 0 (8x8).
void quarterPel(benchmark::State& st, bool plain) {
  Reference p;
  const int acc = int(st.range(0)), shape = int(st.range(1));
  // Shape 0 stands for 8x8; otherwise the block is 16 wide and shape is its height. The ref
  // routine takes both sizes as arguments, the other kernels are split by width.
  const int w = shape == 0 ? 8 : 16, n = shape == 0 ? 8 : shape;
  int i = 0;
  for (auto _ : st) {
    if (plain)
      ref::ownzoriInterpolateQuarterPel_MPEG4_8u_C1R(p.at(i), Reference::kStep, p.out(i), 16, acc, 0, w, n);
    else if (shape == 0)
      ownzoriInterpolateQuarterPel8x8_MPEG4_8u_C1R(p.at(i), Reference::kStep, p.out(i), 16, acc, 0);
    else
      ownzoriInterpolateQuarterPel16xN_MPEG4_8u_C1R(p.at(i), Reference::kStep, p.out(i), 16, acc, 0, n);
    benchmark::ClobberMemory();
    i = (i + 1) & 15;
  }
}
void BM_ownzoriInterpolateQuarterPel_MPEG4_8u_C1R(benchmark::State& st) { quarterPel(st, false); }
void BM_ownzoriInterpolateQuarterPel_MPEG4_8u_C1R_ref(benchmark::State& st) { quarterPel(st, true); }
// Shared by both registrations so that the pair covers the same 4 * 3 = 12 cases.
#define QPEL_ARGS ArgsProduct({{2, 8, 10, 5}, {16, 8, 0}})
BENCHMARK(BM_ownzoriInterpolateQuarterPel_MPEG4_8u_C1R)->QPEL_ARGS;
BENCHMARK(BM_ownzoriInterpolateQuarterPel_MPEG4_8u_C1R_ref)->QPEL_ARGS;

// The exports as a caller sees them; range(0): position code.
template <int W>
void copyQuarterPelExport(benchmark::State& st) {
  Reference p;
  const int acc = int(st.range(0));
  int i = 0;
  for (auto _ : st) {
    // W is fixed at compile time, so the loop holds just the one export call.
    if constexpr (W == 16)
      benchmark::DoNotOptimize(zoriCopy16x16QP_MPEG4_8u_C1R(p.at(i), Reference::kStep, p.out(i), 16, acc, 0));
    else
      benchmark::DoNotOptimize(zoriCopy8x8QP_MPEG4_8u_C1R(p.at(i), Reference::kStep, p.out(i), 16, acc, 0));
    benchmark::ClobberMemory();
    i = (i + 1) & 15;
  }
}
BENCHMARK(copyQuarterPelExport<16>)->Name("BM_zoriCopy16x16QP_MPEG4_8u_C1R")->Arg(2)->Arg(10)->Arg(5);
BENCHMARK(copyQuarterPelExport<8>)->Name("BM_zoriCopy8x8QP_MPEG4_8u_C1R")->Arg(10);

void blend(benchmark::State& st, bool plain) {
  // Room for three 16x16 predictions and one 16x16 result.
  std::vector<uint8_t> pred(3 * 256), dst(256);
  std::mt19937 g(5);
  for (auto& v : pred) v = uint8_t(g());
  const int w = int(st.range(0));
  for (auto _ : st) {
    if (plain)
      ref::ownzoriBlendOBMC_MPEG4_8u(pred.data(), dst.data(), 16, w);
    else if (w == 16)
      ownzoriBlendOBMC16x16_MPEG4_8u(pred.data(), dst.data(), 16);
    else
      ownzoriBlendOBMC8x8_MPEG4_8u(pred.data(), dst.data(), 16);
    benchmark::ClobberMemory();
  }
}
void BM_ownzoriBlendOBMC_MPEG4_8u(benchmark::State& st) { blend(st, false); }
void BM_ownzoriBlendOBMC_MPEG4_8u_ref(benchmark::State& st) { blend(st, true); }
BENCHMARK(BM_ownzoriBlendOBMC_MPEG4_8u)->Arg(16)->Arg(8);
BENCHMARK(BM_ownzoriBlendOBMC_MPEG4_8u_ref)->Arg(16)->Arg(8);

}  // namespace
