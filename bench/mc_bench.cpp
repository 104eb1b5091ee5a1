/*
 * Times half-sample copying, averaging and motion compensation with one or two references. Kernel
 * tables are measured entry by entry, each beside the table of the same name in namespace ref; the
 * entry number is the benchmark argument. A second group goes through the public exports, so their
 * own overhead counts too. Planes supplies the references, residuals and output blocks, and a
 * counter of 16 positions moves the loops through them.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "mc/half_sample.h"
#include "mc/mc_kernels.h"
#include "zorvc/mc.h"

namespace {

using namespace zorvc;

// A reference plane wide enough for 16 scattered block positions, so the
// calls stay in L1 but do not repeat one address.
struct Planes {
  static constexpr int32_t kStep = 1152;
  std::vector<uint8_t> refF, refB, dst;
  std::vector<int16_t> res, resV;
  Planes() : refF(kStep * 40), refB(kStep * 40), dst(16 * 16 * 16), res(16 * 16 * 16), resV(16 * 16 * 16) {
    std::mt19937 g(7);
    for (auto& v : refF) v = uint8_t(g());
    for (auto& v : refB) v = uint8_t(g());
    for (auto& v : res) v = int16_t(int(g() % 512) - 256);
    for (auto& v : resV) v = int16_t(int(g() % 512) - 256);
  }
  // Rows 0, 8, 16 or 24 from the low two bits of i, columns 3, 70, 137 or 204 from the next two.
  // So i = 6 is row 16, column 70, and source loads are unaligned.
  const uint8_t* ref(const std::vector<uint8_t>& p, int i) const {
    return p.data() + (i & 3) * 8 * kStep + (i >> 2) * 67 + 3;
  }
  uint8_t* out(int i) { return dst.data() + 256 * i; }
  // 256 values per position, a 16x16 block. Callers pass its step in bytes: 32 for rows of sixteen
  // int16_t.
  const int16_t* residual(int i) const { return res.data() + 256 * i; }
  const int16_t* residualV(int i) const { return resV.data() + 256 * i; }
};

void halfSample(benchmark::State& st, const HalfSampleKernelTable& t) {
  Planes p;
  // The entry is looked up once before the loop, so the time covers the kernel call and not the
  // table access.
  const HalfSampleKernel k = t[int(st.range(0))];
  int i = 0;
  for (auto _ : st) {
    k(p.ref(p.refF, i), Planes::kStep, p.out(i), 16);
    i = (i + 1) & 15;
  }
  benchmark::DoNotOptimize(p.dst.data());
}
// Rec is named by the caller and Table is deduced. The position is chosen through the table index,
// so the record's last two fields, position and rounding, stay 0 for all entries. Building the
// record is timed alike for both members of a pair.
template <class Rec, class Table>
void mcOne(benchmark::State& st, const Table& t, int32_t rows) {
  Planes p;
  const auto k = t[int(st.range(0))];
  int i = 0;
  for (auto _ : st) {
    const Rec a{p.ref(p.refF, i), Planes::kStep, p.residual(i), 32, p.out(i), 16, 0, 0};
    k(rows, &a);
    i = (i + 1) & 15;
  }
  benchmark::DoNotOptimize(p.dst.data());
}
void mcTwo(benchmark::State& st, const MCBidirKernelTable<MCBlockBidirArgs>& t, int32_t rows) {
  Planes p;
  const auto k = t[int(st.range(0))];
  int i = 0;
  for (auto _ : st) {
    const MCBlockBidirArgs a{
        p.ref(p.refF, i), Planes::kStep, 0, p.ref(p.refB, i), Planes::kStep, 0, p.residual(i), 32, p.out(i), 16, 0};
    k(rows, &a);
    i = (i + 1) & 15;
  }
  benchmark::DoNotOptimize(p.dst.data());
}
// U and V residuals come from separate arrays with rows of eight int16_t, hence the step of 16
// bytes. Both go to one output with rows of 16 bytes, eight rows high.
void mcChromaTwo(benchmark::State& st, const MCBidirKernelTable<MCChromaBidirArgs>& t) {
  Planes p;
  const auto k = t[int(st.range(0))];
  int i = 0;
  for (auto _ : st) {
    const MCChromaBidirArgs a{p.ref(p.refF, i),
                              Planes::kStep,
                              0,
                              p.ref(p.refB, i),
                              Planes::kStep,
                              0,
                              p.residual(i),
                              p.residualV(i),
                              16,
                              p.out(i),
                              16,
                              1};
    k(8, &a);
    i = (i + 1) & 15;
  }
  benchmark::DoNotOptimize(p.dst.data());
}

// Half-sample entries: copy, horizontal, four-point with both roundings.
void hsEntries(benchmark::internal::Benchmark* b) {
  for (int e : {0, 2, 3, 4, 6, 7}) b->Arg(e);
}
// Two-reference entries: full/full, vertical/vertical, horizontal/horizontal
// and four-point/four-point with both roundings.
void bidirEntries(benchmark::internal::Benchmark* b) {
  // The numbers fit 2 * (4 * forward + backward) + rounding, with positions counted full 0,
  // vertical 1, horizontal 2, four-point 3. Vertical on both sides is 2 * 5 = 10, or 11 with the
  // other rounding; four-point on both is 30 and 31.
  for (int e : {0, 10, 11, 20, 30, 31}) b->Arg(e);
}
void oneEntries(benchmark::internal::Benchmark* b) {
  for (int e : {0, 2, 4, 6, 7}) b->Arg(e);
}

// The table must exist under the same name in zorvc and zorvc::ref. Trailing arguments, such as a
// row count, go on to fn after the table; the ## drops the comma when there are none.
#define BENCH_PAIR(name, fn, args, ...)                                                   \
  void BM_##name(benchmark::State& st) { fn(st, zorvc::name, ##__VA_ARGS__); }            \
  BENCHMARK(BM_##name)->Apply(args);                                                      \
  void BM_##name##_ref(benchmark::State& st) { fn(st, zorvc::ref::name, ##__VA_ARGS__); } \
  BENCHMARK(BM_##name##_ref)->Apply(args);

BENCH_PAIR(ownzoriCopyHalfSample16x16_8u_C1R, halfSample, hsEntries)
BENCH_PAIR(ownzoriCopyHalfSample8x8_8u_C1R, halfSample, hsEntries)
BENCH_PAIR(ownzoriInterpolateAverage16x16_8u_C1IR, halfSample, hsEntries)
BENCH_PAIR(ownzoriInterpolateAverage8x4_8u_C1IR, halfSample, hsEntries)
BENCH_PAIR(ownzoriMC16xN_8u_C1, mcOne<MCBlockArgs>, oneEntries, 16)
BENCH_PAIR(ownzoriMC8xN_8u_C1, mcOne<MCBlockArgs>, oneEntries, 8)
BENCH_PAIR(ownzoriMC16xNB_8u_C1, mcTwo, bidirEntries, 16)
BENCH_PAIR(ownzoriMC16xNBUV_8u_C1, mcTwo, bidirEntries, 8)
BENCH_PAIR(ownzoriMC8xNB_8u_C1, mcTwo, bidirEntries, 8)
BENCH_PAIR(ownzoriMC8xNB_16s8u_P2C2R, mcChromaTwo, bidirEntries)

// The half-sample copy and interpolate-average exports as a user calls them
// (rounding 0), beside the plain member of the same entry; the position
// appended to the name.
using CopyExport = ZorStatus (*)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);
// Registers one pair per position. The lambdas run long after this function has returned, so they
// capture f, acc and k by value; capturing by reference would leave them dangling.
void registerCopy(const std::string& name, CopyExport f, const HalfSampleKernelTable& plain) {
  // Position 1 is horizontal and 2 vertical here, the reverse of the motion compensation codes
  // above.
  static const char* const kSuffix[] = {"", "_horz", "_vert", "_quad"};  // by acc
  for (int acc = 0; acc < 4; ++acc) {
    const std::string n = "BM_" + name + kSuffix[acc];
    benchmark::RegisterBenchmark(n.c_str(), [f, acc](benchmark::State& st) {
      Planes p;
      int i = 0;
      for (auto _ : st) {
        f(p.ref(p.refF, i), Planes::kStep, p.out(i), 16, acc, 0);
        i = (i + 1) & 15;
      }
      benchmark::DoNotOptimize(p.dst.data());
    });
    const HalfSampleKernel k = plain[halfSampleEntry(acc, 0)];
    benchmark::RegisterBenchmark((n + "_ref").c_str(), [k](benchmark::State& st) {
      Planes p;
      int i = 0;
      for (auto _ : st) {
        k(p.ref(p.refF, i), Planes::kStep, p.out(i), 16);
        i = (i + 1) & 15;
      }
      benchmark::DoNotOptimize(p.dst.data());
    });
  }
}
// The 16x16 one-reference motion compensation export, four-point position
// (rounding 0), beside the plain routine of the same entry.
void BM_zoriMC16x16_8u_C1(benchmark::State& st) {
  Planes p;
  int i = 0;
  for (auto _ : st) {
    zoriMC16x16_8u_C1(p.ref(p.refF, i), Planes::kStep, p.residual(i), 32, p.out(i), 16, 12, 0);
    i = (i + 1) & 15;
  }
  benchmark::DoNotOptimize(p.dst.data());
}
BENCHMARK(BM_zoriMC16x16_8u_C1);
void BM_zoriMC16x16_8u_C1_ref(benchmark::State& st) {
  Planes p;
  // mcEntry turns the same code and rounding the export gets into a table index, which keeps the
  // pair on one case.
  const auto k = ref::ownzoriMC16xN_8u_C1[mcEntry(12, 0)];
  int i = 0;
  for (auto _ : st) {
    const MCBlockArgs a{p.ref(p.refF, i), Planes::kStep, p.residual(i), 32, p.out(i), 16, 12, 0};
    k(16, &a);
    i = (i + 1) & 15;
  }
  benchmark::DoNotOptimize(p.dst.data());
}
BENCHMARK(BM_zoriMC16x16_8u_C1_ref);

// The initialiser exists for its side effect: registration happens during static initialisation,
// before the benchmark run starts. It also reads the ref tables at that moment, so they must hold
// their pointers by then. The constant itself is just a place to hang the lambda on.
const bool kExportsRegistered = [] {
  registerCopy("zoriCopy16x16HP_8u_C1R", zoriCopy16x16HP_8u_C1R, ref::ownzoriCopyHalfSample16x16_8u_C1R);
  registerCopy("zoriCopy8x8HP_8u_C1R", zoriCopy8x8HP_8u_C1R, ref::ownzoriCopyHalfSample8x8_8u_C1R);
  registerCopy("zoriInterpolateAverage16x16_8u_C1IR", zoriInterpolateAverage16x16_8u_C1IR,
               ref::ownzoriInterpolateAverage16x16_8u_C1IR);
  registerCopy("zoriInterpolateAverage8x8_8u_C1IR", zoriInterpolateAverage8x8_8u_C1IR,
               ref::ownzoriInterpolateAverage8x8_8u_C1IR);
  return true;
}();

}  // namespace
