/*
 * Times 8-bit luma interpolation through the kernel table, through the plain table and through the
 * exported function. runLuma serves both tables and looks the kernel up before its loop, so only
 * the kernel call is timed. The export benchmark runs the same cases on an identically seeded
 * plane, which makes its extra time over the table kernel the cost of the work done around it.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "h264/inter/luma_interp.h"
#include "zorvc.h"

namespace {

// One block per call, source and destination hot in cache; args: width,
// height, position 4 * dy + dx.
void runLuma(benchmark::State& st, const zorvc::LumaInterpolationKernelTable& table) {
  const int w = int(st.range(0)), h = int(st.range(1)), p = int(st.range(2));
  std::vector<uint8_t> src(64 * 40), dst(64 * 32);
  std::mt19937 g(1);
  for (auto& b : src) b = uint8_t(g());
  // Row 4, column 8 leaves room for the filter's reads of 2 samples before and 3 after the block.
  // Position 9 splits into dx = 9 & 3 = 1 and dy = 9 >> 2 = 2.
  const zorvc::InterpolationArgs args{src.data() + 4 * 64 + 8, 64, dst.data(), 64, p & 3, p >> 2, w, h};
  const zorvc::LumaKernel kernel = table.entry[zorvc::lumaKernelIndex(w, p & 3, p >> 2)];
  for (auto _ : st) {
    kernel(&args);
    benchmark::ClobberMemory();
  }
}

void cases(benchmark::internal::Benchmark* b) {
  for (int p : {2, 8, 10, 5, 6, 9}) b->Args({16, 16, p});
  for (int p : {2, 8, 10, 5}) b->Args({8, 8, p});
  b->Args({4, 4, 10});
  b->Args({16, 16, 0});
}

void BM_ownzoriInterpolateLuma_H264_8u_C1R(benchmark::State& st) { runLuma(st, zorvc::kLumaInterpolationKernels); }
BENCHMARK(BM_ownzoriInterpolateLuma_H264_8u_C1R)->Apply(cases);

void BM_ownzoriInterpolateLuma_H264_8u_C1R_ref(benchmark::State& st) {
  runLuma(st, zorvc::ref::kLumaInterpolationKernels);
}
BENCHMARK(BM_ownzoriInterpolateLuma_H264_8u_C1R_ref)->Apply(cases);

// The export a caller uses: checks, then the kernel with plain arguments.
void BM_zoriInterpolateLuma_H264_8u_C1R(benchmark::State& st) {
  const int w = int(st.range(0)), h = int(st.range(1)), p = int(st.range(2));
  std::vector<uint8_t> src(64 * 40), dst(64 * 32);
  std::mt19937 g(1);
  for (auto& b : src) b = uint8_t(g());
  for (auto _ : st) {
    // The returned value is consumed so that the compiler has to keep the call's result.
    benchmark::DoNotOptimize(zoriInterpolateLuma_H264_8u_C1R(src.data() + 4 * 64 + 8, 64, dst.data(), 64, p & 3,
                                                             p >> 2, w, h));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_zoriInterpolateLuma_H264_8u_C1R)->Apply(cases);

}  // namespace
