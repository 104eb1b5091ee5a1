#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "h264/inter/chroma_interp.h"
#include "h264/inter/weight_kernels.h"
#include "zorvc.h"

namespace {

std::vector<uint8_t> plane(size_t n) {
  std::vector<uint8_t> v(n);
  std::mt19937 g(7);
  for (auto& b : v) b = uint8_t(g());
  return v;
}

template <int W>
void BM_InterpolateChroma(benchmark::State& st) {
  auto src = plane(64 * 32), dst = plane(64 * 32);
  for (auto _ : st) {
    zoriInterpolateChroma_H264_8u_C1R(src.data() + 64, 64, dst.data(), 64, 3, 5, W, W);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_InterpolateChroma<8>)->Name("BM_InterpolateChroma_8x8");
BENCHMARK(BM_InterpolateChroma<4>)->Name("BM_InterpolateChroma_4x4");

template <int W>
void BM_InterpolateChroma_ref(benchmark::State& st) {
  auto src = plane(64 * 32), dst = plane(64 * 32);
  for (auto _ : st) {
    zorvc::ref::interpolateChroma<uint8_t>(src.data() + 64, 64, dst.data(), 64, 3, 5, W, W, 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_InterpolateChroma_ref<8>)->Name("BM_InterpolateChroma_8x8_ref");
BENCHMARK(BM_InterpolateChroma_ref<4>)->Name("BM_InterpolateChroma_4x4_ref");

void BM_UniDirWeightBlock_16x16(benchmark::State& st) {
  auto p = plane(64 * 16);
  for (auto _ : st) {
    zoriUniDirWeightBlock_H264_8u_C1R(p.data(), 64, 5, 33, -2, 16, 16);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UniDirWeightBlock_16x16);

void BM_UniDirWeightBlock_16x16_ref(benchmark::State& st) {
  auto p = plane(64 * 16);
  for (auto _ : st) {
    zorvc::ref::uniWeight(p.data(), 64, 5, 33, -2, 16, 16);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UniDirWeightBlock_16x16_ref);

void BM_BiDirWeightBlock_16x16(benchmark::State& st) {
  auto a = plane(64 * 16), b = plane(64 * 16), d = plane(64 * 16);
  for (auto _ : st) {
    zoriBiDirWeightBlock_H264_8u_P2P1R(a.data(), b.data(), d.data(), 64, 64, 5, 40, 3, 24, -1, 16, 16);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BiDirWeightBlock_16x16);

void BM_BiDirWeightBlock_16x16_ref(benchmark::State& st) {
  auto a = plane(64 * 16), b = plane(64 * 16), d = plane(64 * 16);
  const zorvc::BiWeightParams p{5, 40, 24, 1};
  for (auto _ : st) {
    zorvc::ref::biWeight(a.data(), b.data(), d.data(), 64, 64, 64, p, 16, 16);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BiDirWeightBlock_16x16_ref);

}  // namespace
namespace {
void BM_ChromaKernelOnly_8x8(benchmark::State& st) {
  auto src = plane(64 * 32), dst = plane(64 * 32);
  const zorvc::InterpolationArgs a{src.data() + 64, 64, dst.data(), 64, 3, 5, 8, 8};
  auto k = zorvc::chromaPlanarKernel(zorvc::chromaKernelIndex(8, 3, 5));
  for (auto _ : st) {
    k(&a);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ChromaKernelOnly_8x8);
}
namespace {
void BM_ChromaKernelStackArgs_8x8(benchmark::State& st) {
  auto src = plane(64 * 32), dst = plane(64 * 32);
  auto k = zorvc::chromaPlanarKernel(zorvc::chromaKernelIndex(8, 3, 5));
  benchmark::DoNotOptimize(k);
  for (auto _ : st) {
    const zorvc::InterpolationArgs a{src.data() + 64, 64, dst.data(), 64, 3, 5, 8, 8};
    k(&a);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ChromaKernelStackArgs_8x8);
void BM_ChromaExport_diffbuf_8x8(benchmark::State& st) {
  std::vector<uint8_t> src(64*64, 9), dst(64*64, 1);
  for (auto _ : st) {
    zoriInterpolateChroma_H264_8u_C1R(src.data() + 64, 64, dst.data() + 1024, 64, 3, 5, 8, 8);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ChromaExport_diffbuf_8x8);
}
