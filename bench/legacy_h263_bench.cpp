/*
 * Times picture kernels for H.263 and MPEG-4: edge filters, deringing, block and whole-picture
 * scaling, and warped resampling. Kernels are registered in pairs, one called directly and one
 * through namespace ref, with equal seeds and arguments, so the two times of a pair can be
 * compared. Small kernels walk over 16 positions of one plane, while picture tools work on CIF
 * planes. Buffers are filled before the timed loop starts.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "legacy/h263/block_scaling.h"
#include "legacy/h263/edge_filters.h"
#include "legacy/h263/resample.h"
#include "legacy/postproc/postproc.h"

namespace {

using namespace zorvc;
using namespace zorvc::h263;

// A plane with 16 edge positions along one row of blocks, so calls stay in L1
// without repeating one address.
constexpr int32_t kStep = 1152;
// Samples start in 100..126: a ramp of 0, 3, up to 18, plus noise of 0..8. Two samples thus differ
// by 26 at most, which gives the filters smooth content rather than pure noise.
struct Plane {
  std::vector<uint8_t> p;
  Plane() : p(kStep * 64) {
    std::mt19937 g(11);
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(100 + int(i % 7) * 3 + int(g() % 9));
  }
  // Row 16, column 16 + 64 * i, so i = 15 lands on column 976 of 1152. The rows above and columns
  // to the left leave room for filters that reach back across the edge.
  uint8_t* edge(int i) { return p.data() + 16 * kStep + 16 + 64 * i; }
};

// F is a lambda type of its own for each kernel, so the call in the loop is direct. Nothing
// restores the plane, so whatever a kernel changes is what later rounds read.
template <class F>
void edgeBench(benchmark::State& st, F f) {
  Plane p;
  int i = 0;
  for (auto _ : st) {
    f(p.edge(i));
    i = (i + 1) & 15;
  }
  benchmark::DoNotOptimize(p.p.data());
}

// The call text is pasted behind ns:: and ns::ref::, so it must begin with the kernel's name and
// both namespaces must declare it with the same parameters. Inside it, e is the current edge.
#define EDGE_BENCH(name, ns, call)                                                               \
  void BM_##name(benchmark::State& st) { edgeBench(st, [](uint8_t* e) { ns::call; }); }          \
  BENCHMARK(BM_##name);                                                                          \
  void BM_##name##_ref(benchmark::State& st) { edgeBench(st, [](uint8_t* e) { ns::ref::call; }); } \
  BENCHMARK(BM_##name##_ref);

EDGE_BENCH(H263Deblock8HorEdge, h263, ownzoriFilterDeblockingHorEdge(e, kStep, 8, 6))
EDGE_BENCH(H263Deblock8VerEdge, h263, ownzoriFilterDeblockingVerEdge(e, kStep, 8, 6))
EDGE_BENCH(H263Deblock16HorEdge, h263, ownzoriFilterDeblockingHorEdge(e, kStep, 16, -1))
EDGE_BENCH(H263Deblock16VerEdge, h263, ownzoriFilterDeblockingVerEdge(e, kStep, 16, -1))
EDGE_BENCH(H263BlockBoundaryHorEdge, h263, ownzoriFilterBlockBoundaryHorEdge(e, kStep))
EDGE_BENCH(H263BlockBoundaryVerEdge, h263, ownzoriFilterBlockBoundaryVerEdge(e, kStep))
EDGE_BENCH(Mpeg4DeblockHorEdge, postproc, ownzoriFilterDeblockingHorEdge_MPEG4(e, kStep, 8, 4, 6))
EDGE_BENCH(Mpeg4DeblockVerEdge, postproc, ownzoriFilterDeblockingVerEdge_MPEG4(e, kStep, 8, 4, 6))

uint8_t gOut[16 * 64];
int32_t gThr[6];
EDGE_BENCH(Mpeg4DeringSmooth, postproc, ownzoriDeringingSmooth8x8_MPEG4(e, kStep, gOut, 16, 8, 110))
EDGE_BENCH(Mpeg4DeringThreshold, postproc,
           ownzoriDeringingThreshold_MPEG4(e, kStep, e + 16, kStep, e + 24, kStep, gThr))

int16_t gBlock[16 * 16 * 2];
int16_t gOut16[16 * 16];
using BlockKernel = void (*)(const int16_t*, int32_t, int16_t*, int32_t);
// Steps are in bytes: 32 is a row of sixteen int16_t and 16 a row of eight. Swapping them between
// down- and upsampling follows from which side holds the 16x16 block.
void blockBench(benchmark::State& st, BlockKernel k, int32_t srcStep, int32_t dstStep) {
  for (auto _ : st) k(gBlock, srcStep, gOut16, dstStep);
  benchmark::DoNotOptimize(gOut16);
}
BENCHMARK_CAPTURE(blockBench, BM_H263Downsample16s, &ownzoriDownsampleFour16x16_16s, 32, 16);
BENCHMARK_CAPTURE(blockBench, BM_H263Downsample16s_ref, &ref::ownzoriDownsampleFour16x16_16s, 32, 16);
BENCHMARK_CAPTURE(blockBench, BM_H263Upsample16s, &ownzoriUpsampleFour8x8_16s, 16, 32);
BENCHMARK_CAPTURE(blockBench, BM_H263Upsample16s_ref, &ref::ownzoriUpsampleFour8x8_16s, 16, 32);
EDGE_BENCH(H263AddBackPredPB16x16, h263, kAddBackPredPB[3](e, kStep, 16, 16, gOut, 16))

// Whole CIF luma planes for the picture tools.
struct Cif {
  // The target has room for doubling both ways, the largest output here.
  std::vector<uint8_t> src = std::vector<uint8_t>(352 * 288), dst = std::vector<uint8_t>(704 * 576);
  Cif() {
    std::mt19937 g(5);
    for (auto& v : src) v = uint8_t(g());
  }
};
// K is a template argument, so the kernel is called directly. dw scales only the target step: 2
// gives rows of 704 bytes, 1 keeps 352 for the height-only case.
template <void (*K)(const DoublingArgs&)>
void doublingBench(benchmark::State& st, int32_t bias, int32_t fill, int dw) {
  Cif c;
  for (auto _ : st) K({c.src.data(), 352, 352, 288, c.dst.data(), 352 * dw, bias, fill});
  benchmark::DoNotOptimize(c.dst.data());
}
void BM_H263UpsampleFourCif(benchmark::State& st) { doublingBench<&ownzoriUpsampleFour_8u>(st, 7, -1, 2); }
void BM_H263UpsampleFourCif_ref(benchmark::State& st) { doublingBench<&ref::ownzoriUpsampleFour_8u>(st, 7, -1, 2); }
void BM_H263DoubleWidthCif(benchmark::State& st) { doublingBench<&ownzoriDoubleWidth_8u>(st, 2, -1, 2); }
void BM_H263DoubleWidthCif_ref(benchmark::State& st) { doublingBench<&ref::ownzoriDoubleWidth_8u>(st, 2, -1, 2); }
void BM_H263DoubleHeightCif(benchmark::State& st) { doublingBench<&ownzoriDoubleHeight_8u>(st, 2, -1, 1); }
void BM_H263DoubleHeightCif_ref(benchmark::State& st) { doublingBench<&ref::ownzoriDoubleHeight_8u>(st, 2, -1, 1); }
BENCHMARK(BM_H263UpsampleFourCif);
BENCHMARK(BM_H263UpsampleFourCif_ref);
BENCHMARK(BM_H263DoubleWidthCif);
BENCHMARK(BM_H263DoubleWidthCif_ref);
BENCHMARK(BM_H263DoubleHeightCif);
BENCHMARK(BM_H263DoubleHeightCif_ref);
void BM_H263DownsampleFourCif(benchmark::State& st) {
  Cif c;
  // 176 and 144 are the halved size, not that of the source.
  for (auto _ : st) ownzoriDownsampleFour_8u(c.src.data(), 352, 176, 144, c.dst.data(), 176, 1);
  benchmark::DoNotOptimize(c.dst.data());
}
void BM_H263DownsampleFourCif_ref(benchmark::State& st) {
  Cif c;
  for (auto _ : st) ref::ownzoriDownsampleFour_8u(c.src.data(), 352, 176, 144, c.dst.data(), 176, 1);
  benchmark::DoNotOptimize(c.dst.data());
}
BENCHMARK(BM_H263DownsampleFourCif);
BENCHMARK(BM_H263DownsampleFourCif_ref);
template <void (*K)(const ResampleArgs&)>
void resampleBench(benchmark::State& st) {
  // Chroma uses the front of full-size planes with a step of 176.
  Cif c, cb, cr;
  ResampleArgs a{{c.src.data(), cb.src.data(), cr.src.data()}, {352, 176, 176}, 352, 288,
                 {c.dst.data(), cb.dst.data(), cr.dst.data()}, {352, 176, 176}, 352, 288,
                 WarpParams_H263{3, -2, 5, 1, -4, 2, 1, 1}, 1, 0, {-1, -1, -1}};
  for (auto _ : st) K(a);
  benchmark::DoNotOptimize(c.dst.data());
}
void BM_H263ResampleCif(benchmark::State& st) { resampleBench<&ownzoriResample_8u_P3R>(st); }
void BM_H263ResampleCif_ref(benchmark::State& st) { resampleBench<&ref::ownzoriResample_8u_P3R>(st); }
BENCHMARK(BM_H263ResampleCif);
BENCHMARK(BM_H263ResampleCif_ref);

}  // namespace
