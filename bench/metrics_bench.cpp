/*
 * Times block metrics: SAD, squared differences, SATD, variance, edge counts and sums of
 * differences. Kernels come first, either as tables measured per entry or one by one through a
 * macro that pairs them with a ref form. The exports follow, registered from a static initialiser
 * and also paired. Both groups go through loop, which owns the Planes data and hands the body a
 * position from 0 to 15. Results go to outs or through DoNotOptimize, so the work cannot be
 * dropped as unused.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "metrics/blocks.h"
#include "metrics/edges.h"
#include "metrics/sad.h"
#include "metrics/sad_xn.h"
#include "metrics/satd.h"
#include "metrics/sub_sad.h"
#include "metrics/sums_diff.h"
#include "metrics/variance.h"
#include "zorvc/metrics.h"

namespace {

using namespace zorvc;

// Planes of 64-byte rows with 16 block positions (4 rows apart, at
// varying misalignment), small enough to stay in L1.
struct Planes {
  // 84 rows of 64 bytes make 5376 bytes per plane, so the planes read by one kernel fit in a usual
  // L1 cache together. The last position starts at row 60, which leaves 24 rows for the block.
  static constexpr int32_t kStep = 64;
  std::vector<uint8_t> src, ref, near;  // near: the source +-6, as a reconstruction after coding
  std::vector<int16_t> diff;
  std::vector<int32_t> outs;  // results land here, 16 apart, away from the rows
  Planes() : src(kStep * 84), ref(kStep * 84), near(kStep * 84), diff(256 * 16), outs(256) {
    std::mt19937 g(11);
    for (auto& v : src) v = uint8_t(g());
    // Reference samples stay in 96..159 while the source covers 0..255, so differences are large
    // here. The near plane is the opposite case.
    for (auto& v : ref) v = uint8_t(g() % 64 + 96);
    // The noise is -6..6. The clamp keeps sums at the ends of the range from wrapping: source 2
    // with noise -6 gives 0 and not 252.
    for (size_t i = 0; i < src.size(); ++i) near[i] = uint8_t(std::clamp(int(src[i]) + int(g() % 13) - 6, 0, 255));
  }
  // Takes the offset from s(i), so a source block and its near copy always cover the same samples.
  // A change to s carries over by itself.
  const uint8_t* n(int i) const { return near.data() + (s(i) - src.data()); }
  // Positions are 4 rows apart, at columns 0, 5, 10 or 15 by the low two bits of i. For i = 6 that
  // is row 24, column 10. The reference uses columns 1, 8, 15 or 22, so the two blocks sit at
  // different alignments.
  const uint8_t* s(int i) const { return src.data() + i * 4 * kStep + (i & 3) * 5; }
  const uint8_t* r(int i) const { return ref.data() + i * 4 * kStep + (i & 3) * 7 + 1; }
  // The same byte position seen as another sample type. The step stays 64 because the kernels
  // count it in bytes, so a row holds 32 samples of 16 bits. A 16-sample block from column 22 ends
  // at byte 54, still inside its row.
  template <class T>
  const T* s(int i) const { return reinterpret_cast<const T*>(s(i)); }
  template <class T>
  const T* r(int i) const { return reinterpret_cast<const T*>(r(i)); }
};

// Calls f(planes, i) over 16 block positions.
template <class F>
void loop(benchmark::State& st, F f) {
  // Built once per benchmark run from a fixed seed, before timing starts, so a kernel and its ref
  // form read identical data.
  Planes p;
  int i = 0;
  for (auto _ : st) {
    f(p, i);
    i = (i + 1) & 15;
  }
  benchmark::DoNotOptimize(p.outs.data());
}

template <class Table>
void table8(benchmark::State& st, const Table& t) {
  // Fetched before the loop to keep the table access out of the time.
  const auto k = t[int(st.range(0))];
  loop(st, [&](Planes& p, int i) { k(p.s(i), Planes::kStep, p.r(i), Planes::kStep, &p.outs[16 * i]); });
}
template <class Table>
void table16(benchmark::State& st, const Table& t) {
  const auto k = t[int(st.range(0))];
  loop(st, [&](Planes& p, int i) {
    k(p.s<uint16_t>(i), Planes::kStep, p.r<uint16_t>(i), Planes::kStep, &p.outs[16 * i]);
  });
}
void entries(benchmark::internal::Benchmark* b) {
  // Four entries, one per sample position: full, vertical, horizontal and four-point in the order
  // the exports below use.
  for (int e = 0; e < 4; ++e) b->Arg(e);
}

// The name is used three ways: in the benchmark's name, looked up directly through the using
// directive, and looked up in ref. Both tables therefore need the same name and an entry for each
// of 0..3.
#define BENCH_TABLE(name, fn)                                                       \
  void BM_##name(benchmark::State& st) { fn(st, name); }                            \
  void BM_##name##_ref(benchmark::State& st) { fn(st, ref::name); }                 \
  BENCHMARK(BM_##name)->Apply(entries);                                             \
  BENCHMARK(BM_##name##_ref)->Apply(entries);

BENCH_TABLE(ownzoriSAD16x16_8u32s, table8)
BENCH_TABLE(ownzoriSAD8x8_8u32s_C1R, table8)
BENCH_TABLE(ownzoriSAD16x16_16u32s_C1R, table16)
BENCH_TABLE(ownzoriSSD8x8_8u32s_C1R, table8)
BENCH_TABLE(ownzoriSqrDiff16x16_8u32s, table8)

// A kernel and its plain form with one call shape.
#define BENCH_PAIR(name, simd, plain, ...)                                    \
  void BM_##name(benchmark::State& st) {                                      \
    auto k = simd;                                                            \
    loop(st, [&](Planes& p, int i) { __VA_ARGS__; });                                \
  }                                                                           \
  void BM_##name##_ref(benchmark::State& st) {                                \
    auto k = plain;                                                           \
    loop(st, [&](Planes& p, int i) { __VA_ARGS__; });                                \
  }                                                                           \
  BENCHMARK(BM_##name);                                                       \
  BENCHMARK(BM_##name##_ref);

constexpr int32_t S = Planes::kStep;

// The body is the macro's variadic part because commas inside braces, as in the declaration of a
// and b, would otherwise split it into several arguments. It is expanded into both functions and
// relies on the names k, p and i set up there. The simd and plain arguments get no such help, so a
// template with two arguments has to be wrapped in parentheses.
BENCH_PAIR(ownzoriSAD8x8_8u32s_C2R, ownzoriSAD8x8_8u32s_C2R[3], ref::ownzoriSAD8x8_8u32s_C2R[3], {
  int32_t a, b;
  k(p.s(i), S, p.r(i), S, &a, &b);
  benchmark::DoNotOptimize(a + b);
})
BENCH_PAIR(ownzoriSqrDiff16x16B_8u32s, ownzoriSqrDiff16x16B_8u32s[4 * 3 + 2],
           [](const uint8_t* s, int32_t ss, const uint8_t* f, int32_t fs, const uint8_t* b, int32_t bs) {
             // The table index is 4 * forward + backward, here 4 * 3 + 2 = 14. The plain routine
             // takes export codes instead, which are four times the position: 12 for 3 and 8 for
             // 2. The two must be changed together.
             return ref::sqrDiff16x16B(s, ss, f, fs, 12, b, bs, 8);
           },
           benchmark::DoNotOptimize(k(p.s(i), S, p.r(i), S, p.r(i) + S, S)))
BENCH_PAIR(ownzoriSAD4x4_8u32s, ownzoriSAD4x4_8u32s,
           [](const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs) { return ref::sadFull(s, ss, r, rs, 4, 4); },
           benchmark::DoNotOptimize(k(p.s(i), S, p.r(i), S)))
BENCH_PAIR(SAD16x16Blocks4x4_8u16u, metrics::sadBlocks4x4_8u,
           [](const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, uint16_t* o) { ref::sadBlocks(s, ss, r, rs, o, 4); },
           { uint16_t o[16]; k(p.s(i), S, p.r(i), S, o); benchmark::DoNotOptimize(o[3]); })
BENCH_PAIR(SAD16x16Blocks8x8_16u32u, metrics::sadBlocks_16u<8>,
           [](const uint16_t* s, int32_t ss, const uint16_t* r, int32_t rs, uint32_t* o) { ref::sadBlocks(s, ss, r, rs, o, 8); },
           { uint32_t o[16]; k(p.s<uint16_t>(i), S, p.r<uint16_t>(i), S, o); benchmark::DoNotOptimize(o[3]); })
BENCH_PAIR(FrameFieldSAD16x16_8u32s, metrics::frameField8u, ref::frameField<uint8_t>,
           { int32_t a, b; k(p.s(i), S, &a, &b); benchmark::DoNotOptimize(a + b); })
BENCH_PAIR(FrameFieldSAD16x16_16s32s, metrics::frameField16s, ref::frameField<int16_t>,
           { int32_t a, b; k(p.s<int16_t>(i), S, &a, &b); benchmark::DoNotOptimize(a + b); })
BENCH_PAIR(ownzoriSubSAD8x8_8u16s, ownzoriSubSAD8x8_8u16s, ref::ownzoriSubSAD8x8_8u16s,
           benchmark::DoNotOptimize(k(p.s(i), S, p.r(i), S, p.diff.data() + 64 * i, 16)))

// 64 positions.
#define BENCH_XN(W)                                                                                  \
  BENCH_PAIR(ownzoriSAD##W##x##W##xN_8u16u_C1R, ownzoriSAD##W##x##W##xN_8u16u_C1R, ref::sadXN<W>, { \
    alignas(16) uint16_t o[64];                                                                      \
    const SADxNArgs a{p.s(i), S, p.r(i), S, o, 64, nullptr};                                         \
    k(&a);                                                                                           \
    benchmark::DoNotOptimize(o[5]);                                                                  \
  })
BENCH_XN(16)
BENCH_XN(8)
BENCH_XN(4)
BENCH_XN(2)

#define BENCH_SATD(W, H)                                                                             \
  BENCH_PAIR(SATD##W##x##H##_8u32s, (metrics::satd<W, H>),                                           \
             [](const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs) { return ref::satd(s, ss, r, rs, W, H); }, \
             benchmark::DoNotOptimize(k(p.s(i), S, p.r(i), S)))
BENCH_SATD(4, 4)
BENCH_SATD(8, 8)
BENCH_SATD(16, 16)
BENCH_PAIR(SAT8x8D_8u32s, metrics::sat8x8d8u, ref::sat8x8d<uint8_t>, benchmark::DoNotOptimize(k(p.s(i), S, p.r(i), S)))
BENCH_PAIR(SAT8x8D_16u32s, metrics::sat8x8d16u, ref::sat8x8d<uint16_t>,
           benchmark::DoNotOptimize(k(p.s<uint16_t>(i), S, p.r<uint16_t>(i), S)))

BENCH_PAIR(SumsDiff16x16Blocks4x4_8u16s, (metrics::sumsDiff8u<16, true>),
           [](const uint8_t* s, int32_t ss, const uint8_t* q, int32_t qs, int16_t* o, int16_t* d) {
             // The plain form works on a difference source made by diffAt and takes the block
             // count, so this adapter gives it the kernel's parameter list. Without it the shared
             // body could not call both.
             ref::sumsDiff(ref::diffAt(s, ss, q, qs), 16, o, d);
           },
           { int16_t o[16]; k(p.s(i), S, p.r(i), S, o, p.diff.data()); benchmark::DoNotOptimize(o[3]); })
BENCH_PAIR(SumsDiff16x16Blocks4x4_16u32s, metrics::sumsDiff16u<16>,
           [](const uint16_t* s, int32_t ss, const uint16_t* q, int32_t qs, int32_t* o, int16_t* d) {
             // As for the 8-bit case, with sums widened to int32_t for 16-bit samples.
             ref::sumsDiff(ref::diffAt(s, ss, q, qs), 16, o, d);
           },
           { int32_t o[16]; k(p.s<uint16_t>(i), S, p.r<uint16_t>(i), S, o, p.diff.data()); benchmark::DoNotOptimize(o[3]); })

BENCH_PAIR(VarSum8x8_8u32s, metrics::varSum8x8_8u, ref::varSum8x8_8u,
           { int32_t a, b; k(p.s(i), S, &a, &b); benchmark::DoNotOptimize(a + b); })
BENCH_PAIR(VarSum8x8_16s32s, metrics::varSum8x8_16s, ref::varSum8x8_16s,
           { int32_t a, b; k(p.s<int16_t>(i), S, &a, &b); benchmark::DoNotOptimize(a + b); })
BENCH_PAIR(Variance16x16_8u32s, metrics::variance16x16, ref::variance16x16,
           { int32_t a; k(p.s(i), S, &a); benchmark::DoNotOptimize(a); })
BENCH_PAIR(MeanAbsDev16x16_8u32s, metrics::meanAbsDev<16>,
           [](const uint8_t* s, int32_t ss, int32_t* o) { ref::meanAbsDev(s, ss, 16, o); },
           { int32_t a; k(p.s(i), S, &a); benchmark::DoNotOptimize(a); })
BENCH_PAIR(VarMeanDiff16x16_8u32s, kVarMeanDiff<16>[3],
           [](const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, const int32_t* sum, int32_t* v, int32_t* m) {
             // Quad matches entry 3 of the kernel table, so both forms interpolate at the same
             // position. The source sums come in as fixed inputs, which keeps the work of
             // computing them out of the time.
             ref::varMeanDiff(s, ss, r, rs, sum, v, m, 16, mc::Pos::Quad);
           },
           {
             const int32_t sums[4] = {8000, 8000, 8000, 8000};
             int32_t v[4], m[4];
             k(p.s(i), S, p.r(i), S, sums, v, m);
             benchmark::DoNotOptimize(v[1] + m[2]);
           })
BENCH_PAIR(EdgesDetect16x16_8u, metrics::edgeCount8u, ref::edgeCount<uint8_t>,
           benchmark::DoNotOptimize(k(p.s(i), S, 40)))
BENCH_PAIR(EdgesDetect16x16_16u, metrics::edgeCount16u, ref::edgeCount<uint16_t>,
           benchmark::DoNotOptimize(k(p.s<uint16_t>(i), S, 4000)))

// The exports as a user calls them (checks and dispatch included), each
// beside the plain member it runs; named by the export, with the position
// appended where the export takes one ("_vert", "_horz", "_quad").
using MetricExport = ZorStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t*, int32_t);
using SatdExport = ZorStatus (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t*);
// Gives sizes without a named ref table a table of their own, so registerMetric can treat them
// like the others. Its callers pass one position and so use entry 0 alone.
template <int W, int H>
constexpr auto kPlainFullSad = metricTable<ref::Sad8u, W, H>();
// This export takes the position code before the output pointer, unlike the others. The wrapper
// swaps the two so that it fits MetricExport.
ZorStatus sqrDiff16x16(const uint8_t* s, int32_t ss, const uint8_t* r, int32_t rs, int32_t* out, int32_t code) {
  return zoriSqrDiff16x16_8u32s(s, ss, r, rs, code, out);
}

// Registers an export and its plain kernel for the first positions entries of the table. The count
// may not exceed 4, the size of the suffix list, and an export measured only at full positions
// gets 1.
void registerMetric(const std::string& name, MetricExport f, const MetricKernelTable<MetricKernel>& plain,
                    int positions) {
  static const char* const kSuffix[] = {"", "_vert", "_horz", "_quad"};
  for (int e = 0; e < positions; ++e) {
    const std::string n = "BM_" + name + kSuffix[e];
    benchmark::RegisterBenchmark(n.c_str(), [f, e](benchmark::State& st) {
      // The export gets the position as a code of 4 * e, so e = 3 becomes 12, while the plain side
      // uses e as a table index. The lambda holds f and e by value because it runs after this
      // function has returned.
      loop(st, [&](Planes& p, int i) { f(p.s(i), Planes::kStep, p.r(i), Planes::kStep, &p.outs[16 * i], 4 * e); });
    });
    // Copied out of the table now, so the benchmark does not depend on the reference to plain
    // later.
    const MetricKernel k = plain[e];
    benchmark::RegisterBenchmark((n + "_ref").c_str(), [k](benchmark::State& st) {
      loop(st, [&](Planes& p, int i) { k(p.s(i), Planes::kStep, p.r(i), Planes::kStep, &p.outs[16 * i]); });
    });
  }
}
// The export writes its result through a pointer and the plain form returns it. Storing the
// returned value in the same slot of outs gives both sides one store to the same place.
template <class Plain>
void registerSatd(const std::string& name, SatdExport f, Plain plain) {
  benchmark::RegisterBenchmark(("BM_" + name).c_str(), [f](benchmark::State& st) {
    loop(st, [&](Planes& p, int i) { f(p.s(i), Planes::kStep, p.r(i), Planes::kStep, &p.outs[16 * i]); });
  });
  benchmark::RegisterBenchmark(("BM_" + name + "_ref").c_str(), [plain](benchmark::State& st) {
    loop(st, [&](Planes& p, int i) { p.outs[16 * i] = plain(p.s(i), Planes::kStep, p.r(i), Planes::kStep); });
  });
}

// Runs during static initialisation so that the benchmarks are known before the run starts; the
// returned value has no other use. The ref tables are read here as well and must be filled by
// then.
const bool kExportsRegistered = [] {
  registerMetric("zoriSAD16x16_8u32s", zoriSAD16x16_8u32s, ref::ownzoriSAD16x16_8u32s, 4);
  registerMetric("zoriSAD16x8_8u32s_C1R", zoriSAD16x8_8u32s_C1R, ref::ownzoriSAD16x8_8u32s_C1R, 4);
  registerMetric("zoriSAD8x8_8u32s_C1R", zoriSAD8x8_8u32s_C1R, ref::ownzoriSAD8x8_8u32s_C1R, 4);
  // From here the sizes without interpolated positions are registered, hence the count of 1 and
  // the unsuffixed name.
  registerMetric("zoriSAD4x4_8u32s", zoriSAD4x4_8u32s, kPlainFullSad<4, 4>, 1);
  registerMetric("zoriSAD8x16_8u32s_C1R", zoriSAD8x16_8u32s_C1R, kPlainFullSad<8, 16>, 1);
  registerMetric("zoriSAD8x4_8u32s_C1R", zoriSAD8x4_8u32s_C1R, kPlainFullSad<8, 4>, 1);
  registerMetric("zoriSqrDiff16x16_8u32s", sqrDiff16x16, ref::ownzoriSqrDiff16x16_8u32s, 4);
  // The pack takes the four arguments registerSatd passes (source, step, reference, step) and the
  // block width and height are added behind them. The sizes must match those in the export's name,
  // as nothing else ties the two together.
  registerSatd("zoriSATD4x4_8u32s_C1R", zoriSATD4x4_8u32s_C1R, [](auto... a) { return ref::satd(a..., 4, 4); });
  registerSatd("zoriSATD4x8_8u32s_C1R", zoriSATD4x8_8u32s_C1R, [](auto... a) { return ref::satd(a..., 4, 8); });
  registerSatd("zoriSATD8x8_8u32s_C1R", zoriSATD8x8_8u32s_C1R, [](auto... a) { return ref::satd(a..., 8, 8); });
  registerSatd("zoriSATD16x16_8u32s_C1R", zoriSATD16x16_8u32s_C1R, [](auto... a) { return ref::satd(a..., 16, 16); });
  registerSatd("zoriSATD8x4_8u32s_C1R", zoriSATD8x4_8u32s_C1R, [](auto... a) { return ref::satd(a..., 8, 4); });
  registerSatd("zoriSAT8x8D_8u32s_C1R", zoriSAT8x8D_8u32s_C1R, [](auto... a) { return ref::sat8x8d(a...); });
  // Against a close reconstruction (every difference below 64).
  benchmark::RegisterBenchmark("BM_zoriSqrDiff16x16_8u32s_near", [](benchmark::State& st) {
    // Uses n(i) in place of r(i), so differences stay within 6 either way. Comparing this with the
    // plain run above shows whether the time depends on the size of the differences.
    loop(st, [](Planes& p, int i) { zoriSqrDiff16x16_8u32s(p.s(i), Planes::kStep, p.n(i), Planes::kStep, 0, &p.outs[16 * i]); });
  });
  benchmark::RegisterBenchmark("BM_zoriSqrDiff16x16_8u32s_near_ref", [](benchmark::State& st) {
    loop(st, [](Planes& p, int i) {
      // Entry 0 is the full-sample position, matching the code 0 given to the export.
      ref::ownzoriSqrDiff16x16_8u32s[0](p.s(i), Planes::kStep, p.n(i), Planes::kStep, &p.outs[16 * i]);
    });
  });
  benchmark::RegisterBenchmark("BM_zoriVariance16x16_8u32s", [](benchmark::State& st) {
    loop(st, [](Planes& p, int i) { zoriVariance16x16_8u32s(p.s(i), Planes::kStep, &p.outs[16 * i]); });
  });
  benchmark::RegisterBenchmark("BM_zoriVariance16x16_8u32s_ref", [](benchmark::State& st) {
    loop(st, [](Planes& p, int i) { ref::variance16x16(p.s(i), Planes::kStep, &p.outs[16 * i]); });
  });
  // Eight positions, one pass.
  benchmark::RegisterBenchmark("BM_zoriSAD16x16xN_8u16u_C1R", [](benchmark::State& st) {
    loop(st, [](Planes& p, int i) {
      // One result for each of the eight positions, aligned to 16 bytes so that they fill a single
      // 128-bit vector.
      alignas(16) uint16_t o[8];
      zoriSAD16x16xN_8u16u_C1R(p.s(i), Planes::kStep, p.r(i), Planes::kStep, o, 8);
      benchmark::DoNotOptimize(o[5]);
    });
  });
  benchmark::RegisterBenchmark("BM_zoriSAD16x16xN_8u16u_C1R_ref", [](benchmark::State& st) {
    loop(st, [](Planes& p, int i) {
      alignas(16) uint16_t o[8];
      // Wraps the export's arguments in the record the kernels take, with the same count of 8, so
      // both sides compute equal results.
      const SADxNArgs a{p.s(i), Planes::kStep, p.r(i), Planes::kStep, o, 8, nullptr};
      ref::sadXN<16>(&a);
      benchmark::DoNotOptimize(o[5]);
    });
  });
  return true;
}();

}  // namespace
