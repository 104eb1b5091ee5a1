// H.264 deblocking kernels beside their plain forms. 64 macroblocks side by
// side per batch, timed by hand, inputs restored between batches (untimed). Data: per
// 4-sample part a step across each edge (55% below alpha, 25% a real edge of
// alpha..3 alpha, 20% flat) with noise of about beta / 2; alpha 25, beta 8;
// tc0 from {-, 0, 1, 1, 2} per segment, '-' being bS 0. The counter
// ns_per_edge divides by the edges filtered per call: 16 lines of luma or 8 of
// chroma, except the MBAFF forms (per call: 8 luma rows or 4 chroma rows).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "h264/inter/deblock_kernels.h"
#include "zorvc/h264_deblock.h"

namespace {

// 64 blocks of 16 samples plus the 16-sample left margin take 1040 of the 1152 columns. The 24
// rows are 4 above the blocks, 16 of block and 4 below.
constexpr int kBlocks = 64, kStride = 1152, kRows = 24, kAlpha = 25, kBeta = 8;

// Selects which segments get a non-zero bS: all 16, or just the first 4, which belong to the first
// edge. FirstEdgeBs4 also raises the strength from 2 to 4.
enum class Use { AllEdges, FirstEdge, FirstEdgeBs4 };

// One set of inputs for 64 blocks: the samples, a pristine copy of them, and thresholds and
// strengths at 16 entries per block. The generator has a fixed seed, so a kernel and its plain
// form with equal arguments filter identical data.
struct Batch {
  std::vector<uint8_t> plane, original;
  uint8_t alpha[4] = {kAlpha, kAlpha, kAlpha, kAlpha}, beta[4] = {kBeta, kBeta, kBeta, kBeta};
  std::vector<uint8_t> thr, bs;  // 16 per block
  int blockWidth;

  Batch(int width, Use use, bool vertical)
      : plane(size_t(kStride) * kRows), thr(16 * kBlocks), bs(16 * kBlocks), blockWidth(width) {
    std::mt19937 rng(1234);
    auto rr = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Draws one step between neighbouring 4x4 blocks. r in 0..54 gives -24 to 24, which stays
    // below alpha; 55..79 gives a magnitude of 25 to 75 with random sign; 80..99 gives no step.
    auto edgeStep = [&] {
      const int r = rr(0, 99);
      if (r < 55) return rr(-(kAlpha - 1), kAlpha - 1);
      if (r < 80) return (rr(0, 1) ? 1 : -1) * rr(kAlpha, 3 * kAlpha);
      return 0;
    };
    // Blocky texture: a random walk over 4x4 blocks across the filtered
    // edges (down the rows for horizontal edges, along them for vertical).
    const int bw = kStride / 4, bh = kRows / 4;
    // One level per 4x4 block, 288 across and 6 down.
    std::vector<int> level(size_t(bw) * bh);
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x) {
        // The walk follows the filtering direction, from the left neighbour for vertical edges and
        // from above for horizontal ones, starting at 128. Each edge crossed therefore has exactly
        // one drawn step. The loops run in ascending order, so the neighbour is already set.
        const int prev = vertical ? (x ? level[y * bw + x - 1] : 128) : (y ? level[(y - 1) * bw + x] : 128);
        level[y * bw + x] = prev + edgeStep();
      }
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kStride; ++x) {
        // The walk is unbounded, so the level is folded into 0..175. The second % is needed
        // because C++ keeps the sign: -10 % 176 is -10, and adding 176 gives 166. With the base of
        // 40 and noise of -4 to 4 the sample lies in 36..219. Where the walk crosses a multiple of
        // 176, the fold turns a small step into a large jump.
        const int v = 40 + (level[(y / 4) * bw + x / 4] % 176 + 176) % 176 + rr(-kBeta / 2, kBeta / 2);
        plane[size_t(y) * kStride + x] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
      }
    original = plane;
    // -1 marks a segment that is not filtered. The value 1 is listed twice, so it is drawn 40% of
    // the time.
    static constexpr int kTc[5] = {-1, 0, 1, 1, 2};
    for (int b = 0; b < kBlocks; ++b)
      for (int i = 0; i < 16; ++i) {
        const int t = kTc[rr(0, 4)];
        // Thresholds are filled for unused segments as well; it is the zero bS that switches those
        // off.
        const bool used = use == Use::AllEdges || i < 4;
        thr[16 * b + i] = uint8_t(t < 0 ? 0 : t);
        // A negative draw yields threshold 0 and bS 0 in all modes, so even the bS-4 runs leave
        // about a fifth of their segments unfiltered. Other used segments get 4 in that mode and 2
        // otherwise.
        bs[16 * b + i] = uint8_t(!used || t < 0 ? 0 : (use == Use::FirstEdgeBs4 ? 4 : 2));
      }
  }
  // 16-byte aligned rows when the plane is, as the peers measure them.
  uint8_t* block(int b) { return plane.data() + 4 * kStride + 16 + b * blockWidth; }
  // Copies the samples alone, as the thresholds and strengths are inputs that stay as they were
  // built. The size never changes, so pointers from block() remain valid.
  void restore() { std::memcpy(plane.data(), original.data(), plane.size()); }
};

// Shared loop of the 8-bit benchmarks. call(d, b) must filter block b of the batch once.
// edgesPerCall does not affect the work done; it only scales the reported counter, so it has to
// match what the kernel filters with the chosen Use.
template <class Call>
void run(benchmark::State& st, bool vertical, int width, Use use, int edgesPerCall, Call call) {
  Batch d(width, use, vertical);
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int b = 0; b < kBlocks; ++b) call(d, b);
    // Forces the filtered samples to count as written before the clock is read, so the work cannot
    // drift out of the timed span.
    benchmark::ClobberMemory();
    // Takes effect only for benchmarks registered with UseManualTime, which is why the macros
    // below all add it. The restore must stay after this line to remain untimed.
    st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    d.restore();
  }
  // The value is the number of edges per iteration times 1e-9, so inverting the rate gives
  // nanoseconds. With 4 edges per call, 64 * 4 = 256 edges give 2.56e-7; an iteration of 1.28 us
  // is then reported as 5 ns per edge.
  st.counters["ns_per_edge"] =
      benchmark::Counter(double(kBlocks) * edgesPerCall * 1e-9,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// For kernels that take separate arguments, with alpha and beta as arrays. The kernel is a
// template argument, so the lambda captures nothing and the call target is known at compile time.
template <auto Kernel, bool Vertical>
void edgeBench(benchmark::State& st, int width, Use use, int edges) {
  run(st, Vertical, width, use, edges, [](Batch& d, int b) {
    Kernel(d.block(b), kStride, d.alpha, d.beta, d.thr.data() + 16 * b, d.bs.data() + 16 * b);
  });
}

// Same as edgeBench, except that these kernels take alpha and beta as single values.
template <auto Kernel, bool Vertical>
void mbaffBench(benchmark::State& st, int width, Use use, int edges) {
  run(st, Vertical, width, use, edges, [](Batch& d, int b) {
    Kernel(d.block(b), kStride, d.alpha[0], d.beta[0], d.thr.data() + 16 * b, d.bs.data() + 16 * b);
  });
}

// For kernels that take their arguments as one record by reference. Building the record is part of
// the timed call.
template <auto Kernel, bool Vertical>
void recordBench(benchmark::State& st, int width, Use use, int edges) {
  run(st, Vertical, width, use, edges, [](Batch& d, int b) {
    const DeblockEdgeArgs a = {d.block(b), kStride, d.alpha, d.beta, d.thr.data() + 16 * b, d.bs.data() + 16 * b};
    Kernel(a);
  });
}

// The same data at bit depth 10 (samples and thresholds times 4).
template <auto Kernel, bool Vertical>
void bench16(benchmark::State& st, Use use, int edges) {
  // Serves only as the generator here: its 8-bit samples, thresholds and strengths are the source
  // of the 16-bit buffers. The width is fixed at 16, so chroma kernels also find their blocks 16
  // samples apart.
  Batch d(16, use, Vertical);
  std::vector<uint16_t> plane(d.plane.size()), original(d.plane.size());
  // Shifting by 2 maps 255 to 1020, inside the 10-bit range. Steps, noise and thresholds grow by
  // the same factor of 4, so the filter decisions stay comparable with the 8-bit runs. The
  // strengths are not scaled, as they do not depend on bit depth.
  for (size_t i = 0; i < plane.size(); ++i) original[i] = uint16_t(d.original[i] << 2);
  plane = original;
  std::vector<uint16_t> thr(d.thr.size());
  for (size_t i = 0; i < thr.size(); ++i) thr[i] = uint16_t(d.thr[i] << 2);
  // 25 and 8 become 100 and 32.
  const uint16_t alpha[2] = {kAlpha << 2, kAlpha << 2}, beta[2] = {kBeta << 2, kBeta << 2};
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int b = 0; b < kBlocks; ++b) {
      // The sample offset repeats Batch::block() for a width of 16, because that method points
      // into the 8-bit plane. The two have to be changed together.
      const DeblockEdge16uArgs a = {plane.data() + 4 * kStride + 16 + 16 * b,
                                    kStride,
                                    alpha,
                                    beta,
                                    thr.data() + 16 * b,
                                    d.bs.data() + 16 * b,
                                    10};
      Kernel(a);
    }
    benchmark::ClobberMemory();
    st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    // Restores the samples after the time has been taken. Both vectors have the same size, so this
    // copies into the existing storage without allocating.
    plane = original;
  }
  st.counters["ns_per_edge"] = benchmark::Counter(
      double(kBlocks) * edges * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

using namespace zorvc;

// Defines and registers a kernel and its plain form, both over all edges with 4 edges per call.
// The arguments from name to vertical are the only differences, so the two always run on the same
// data.
#define BENCH16(name, kernel, plain, vertical)                                                   \
  void BM_##name(benchmark::State& st) { bench16<kernel, vertical>(st, Use::AllEdges, 4); }      \
  void BM_##name##_ref(benchmark::State& st) { bench16<plain, vertical>(st, Use::AllEdges, 4); } \
  BENCHMARK(BM_##name)->UseManualTime();                                                         \
  BENCHMARK(BM_##name##_ref)->UseManualTime();

// The last argument is the direction: false for horizontal edges, true for vertical ones. It
// decides which way the random walk of the samples runs, so it must agree with the kernel.
BENCH16(ownzoriFilterDeblockingLumaHorEdge_H264_16u_C1IR, ownzoriFilterDeblockingLumaHorEdge_H264_16u_C1IR,
        ref::lumaHorEdge16u, false)
BENCH16(ownzoriFilterDeblockingLumaVerEdge_H264_16u_C1IR, ownzoriFilterDeblockingLumaVerEdge_H264_16u_C1IR,
        ref::lumaVerEdge16u, true)

// The exported 16-bit functions (checks included) beside the plain kernels.
template <ZorStatus (*Export)(const DeblockEdge16uArgs*)>
void viaExport(const DeblockEdge16uArgs& a) {
  // Adapts an export, which takes a pointer and returns a status, to the by-reference call made in
  // bench16. The status is dropped. As Export is a template argument, the wrapper adds no indirect
  // call.
  Export(&a);
}

// Registers four benchmarks: the export and its plain form with the given use and edges, then both
// again as _Bs4Edge. The second pair ignores use and edges and fixes them at FirstEdgeBs4 and 1,
// since just the first edge has a non-zero bS there.
#define EXPORT16(name, plain, vertical, use, edges)                                                                \
  void BM_##name(benchmark::State& st) { bench16<viaExport<name>, vertical>(st, use, edges); }                     \
  void BM_##name##_ref(benchmark::State& st) { bench16<plain, vertical>(st, use, edges); }                         \
  BENCHMARK(BM_##name)->UseManualTime();                                                                           \
  BENCHMARK(BM_##name##_ref)->UseManualTime();                                                                     \
  void BM_##name##_Bs4Edge(benchmark::State& st) { bench16<viaExport<name>, vertical>(st, Use::FirstEdgeBs4, 1); } \
  void BM_##name##_Bs4Edge_ref(benchmark::State& st) { bench16<plain, vertical>(st, Use::FirstEdgeBs4, 1); }       \
  BENCHMARK(BM_##name##_Bs4Edge)->UseManualTime();                                                                 \
  BENCHMARK(BM_##name##_Bs4Edge_ref)->UseManualTime();

// Luma counts 4 edges per call and chroma 2, which makes the reported time one of a full edge in
// both cases: 64 * 2 = 128 chroma edges per iteration against 256 for luma.
EXPORT16(zoriFilterDeblockingLumaHorEdge_H264_16u_C1IR, ref::lumaHorEdge16u, false, Use::AllEdges, 4)
EXPORT16(zoriFilterDeblockingLumaVerEdge_H264_16u_C1IR, ref::lumaVerEdge16u, true, Use::AllEdges, 4)
EXPORT16(zoriFilterDeblockingChromaHorEdge_H264_16u_C1IR, ref::chromaHorEdge16u, false, Use::AllEdges, 2)
EXPORT16(zoriFilterDeblockingChromaVerEdge_H264_16u_C1IR, ref::chromaVerEdge16u, true, Use::AllEdges, 2)

#define EDGE_BENCH(name, kernel, plain, vertical, width, use, edges)                                \
  void BM_##name(benchmark::State& st) { edgeBench<kernel, vertical>(st, width, use, edges); }      \
  void BM_##name##_ref(benchmark::State& st) { edgeBench<plain, vertical>(st, width, use, edges); } \
  BENCHMARK(BM_##name)->UseManualTime();                                                            \
  BENCHMARK(BM_##name##_ref)->UseManualTime();

EDGE_BENCH(ownzoriFilterDeblockingLumaHorEdge_H264_8u_C1IR, ownzoriFilterDeblockingLumaHorEdge_H264_8u_C1IR,
           ref::lumaHorEdge8u, false, 16, Use::AllEdges, 4)
EDGE_BENCH(ownzoriFilterDeblockingLumaHorEdge_H264_8u_C1IR_OneEdge, ownzoriFilterDeblockingLumaHorEdge_H264_8u_C1IR,
           ref::lumaHorEdge8u, false, 16, Use::FirstEdge, 1)
EDGE_BENCH(ownzoriFilterDeblockingLumaHorEdge_H264_8u_C1IR_Bs4Edge, ownzoriFilterDeblockingLumaHorEdge_H264_8u_C1IR,
           ref::lumaHorEdge8u, false, 16, Use::FirstEdgeBs4, 1)
EDGE_BENCH(ownzoriFilterDeblockingLumaVerEdge_H264_8u_C1IR, ownzoriFilterDeblockingLumaVerEdge_H264_8u_C1IR,
           ref::lumaVerEdge8u, true, 16, Use::AllEdges, 4)
EDGE_BENCH(ownzoriFilterDeblockingLumaVerEdge_H264_8u_C1IR_OneEdge, ownzoriFilterDeblockingLumaVerEdge_H264_8u_C1IR,
           ref::lumaVerEdge8u, true, 16, Use::FirstEdge, 1)
EDGE_BENCH(ownzoriFilterDeblockingChromaHorEdge_H264_8u_C1IR, ownzoriFilterDeblockingChromaHorEdge_H264_8u_C1IR,
           ref::chromaHorEdge8u, false, 8, Use::AllEdges, 2)
EDGE_BENCH(ownzoriFilterDeblockingChromaHorEdge_H264_8u_C1IR_OneEdge, ownzoriFilterDeblockingChromaHorEdge_H264_8u_C1IR,
           ref::chromaHorEdge8u, false, 8, Use::FirstEdge, 1)
EDGE_BENCH(ownzoriFilterDeblockingChromaVerEdge_H264_8u_C1IR, ownzoriFilterDeblockingChromaVerEdge_H264_8u_C1IR,
           ref::chromaVerEdge8u, true, 8, Use::AllEdges, 2)
EDGE_BENCH(ownzoriFilterDeblockingChromaHorEdge_H264_8u_C2IR, ownzoriFilterDeblockingChromaHorEdge_H264_8u_C2IR,
           ref::chromaHorEdgeC2, false, 16, Use::AllEdges, 4)
EDGE_BENCH(ownzoriFilterDeblockingChromaVerEdge_H264_8u_C2IR, ownzoriFilterDeblockingChromaVerEdge_H264_8u_C2IR,
           ref::chromaVerEdgeC2, true, 16, Use::AllEdges, 4)

// The exported 8-bit luma functions, all edges and a bS-4 left or top edge.
EDGE_BENCH(zoriFilterDeblockingLuma_VerEdge_H264_8u_C1IR, zoriFilterDeblockingLuma_VerEdge_H264_8u_C1IR,
           ref::lumaVerEdge8u, true, 16, Use::AllEdges, 4)
EDGE_BENCH(zoriFilterDeblockingLuma_VerEdge_H264_8u_C1IR_Bs4Edge, zoriFilterDeblockingLuma_VerEdge_H264_8u_C1IR,
           ref::lumaVerEdge8u, true, 16, Use::FirstEdgeBs4, 1)
EDGE_BENCH(zoriFilterDeblockingLuma_HorEdge_H264_8u_C1IR, zoriFilterDeblockingLuma_HorEdge_H264_8u_C1IR,
           ref::lumaHorEdge8u, false, 16, Use::AllEdges, 4)
EDGE_BENCH(zoriFilterDeblockingLuma_HorEdge_H264_8u_C1IR_Bs4Edge, zoriFilterDeblockingLuma_HorEdge_H264_8u_C1IR,
           ref::lumaHorEdge8u, false, 16, Use::FirstEdgeBs4, 1)

// The exported 8-bit planar chroma functions, which hold their kernels.
EDGE_BENCH(zoriFilterDeblockingChroma_HorEdge_H264_8u_C1IR, zoriFilterDeblockingChroma_HorEdge_H264_8u_C1IR,
           ref::chromaHorEdge8u, false, 8, Use::AllEdges, 2)
EDGE_BENCH(zoriFilterDeblockingChroma_VerEdge_H264_8u_C1IR, zoriFilterDeblockingChroma_VerEdge_H264_8u_C1IR,
           ref::chromaVerEdge8u, true, 8, Use::AllEdges, 2)

// One MBAFF call filters 8 luma rows (half an edge) or 4 chroma rows.
#define MBAFF_BENCH(name, kernel, plain, edges)                                                          \
  void BM_##name(benchmark::State& st) { mbaffBench<kernel, true>(st, 16, Use::FirstEdge, edges); }      \
  void BM_##name##_ref(benchmark::State& st) { mbaffBench<plain, true>(st, 16, Use::FirstEdge, edges); } \
  BENCHMARK(BM_##name)->UseManualTime();                                                                 \
  BENCHMARK(BM_##name##_ref)->UseManualTime();

MBAFF_BENCH(ownzoriFilterDeblockingLumaVerEdgeMBAFF_H264_8u_C1IR, ownzoriFilterDeblockingLumaVerEdgeMBAFF_H264_8u_C1IR,
            ref::lumaVerEdgeMBAFF8u, 1)
MBAFF_BENCH(ownzoriFilterDeblockingChromaVerEdgeMBAFF_H264_8u_C1IR,
            ownzoriFilterDeblockingChromaVerEdgeMBAFF_H264_8u_C1IR, ref::chromaVerEdgeMBAFF8u, 1)

#define RECORD_BENCH(name, kernel, plain, vertical, width, use, edges)                                \
  void BM_##name(benchmark::State& st) { recordBench<kernel, vertical>(st, width, use, edges); }      \
  void BM_##name##_ref(benchmark::State& st) { recordBench<plain, vertical>(st, width, use, edges); } \
  BENCHMARK(BM_##name)->UseManualTime();                                                              \
  BENCHMARK(BM_##name##_ref)->UseManualTime();

RECORD_BENCH(ownzoriFilterDeblockingChroma422HorEdge_H264_8u_C1IR, ownzoriFilterDeblockingChroma422HorEdge_H264_8u_C1IR,
             ref::chroma422HorEdge8u, false, 8, Use::AllEdges, 4)
RECORD_BENCH(ownzoriFilterDeblockingChroma422VerEdge_H264_8u_C1IR, ownzoriFilterDeblockingChroma422VerEdge_H264_8u_C1IR,
             ref::chroma422VerEdge8u, true, 8, Use::AllEdges, 4)

}  // namespace
