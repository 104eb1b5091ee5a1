// CABAC encoder: ns per regular bin, per bypass bin and per residual block.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "zorvc.h"

namespace {

constexpr int kBinsPerIteration = 1024;
constexpr uint32_t kStreamBytes = 1 << 20;

// A slice in a 1 MiB buffer, started again when it is nearly full (rarely:
// the restart is a small share of the time measured).
class Slice {
 public:
  Slice() : stream_(kStreamBytes) {
    int32_t n = 0;
    zoriCABACGetSize_H264(&n);
    mem_.resize(size_t(n) / 8 + 1);
    restart();
  }
  CabacEncoderState* get() { return reinterpret_cast<CabacEncoderState*>(mem_.data()); }
  void restartWhenFull() {
    uint32_t bits = 0;
    zoriCABACGetStreamSize_H264(&bits, get());
    if (bits > (kStreamBytes - 65536) * 8) restart();
  }

 private:
  void restart() { zoriCABACInit_H264(get(), stream_.data(), 0, kStreamBytes, 26, 0); }
  std::vector<uint8_t> stream_;
  std::vector<uint64_t> mem_;
};

void perBin(benchmark::State& st, int64_t perIteration) {
  st.counters["ns_per_bin"] =
      benchmark::Counter(double(perIteration), benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}

// 32 contexts, each coding a one with a fixed probability from 0.03 to 0.5.
void BM_zoriCABACEncodeBin_H264(benchmark::State& st) {
  std::mt19937 g(1);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<uint32_t> ctx(kBinsPerIteration), bin(kBinsPerIteration);
  for (int i = 0; i < kBinsPerIteration; ++i) {
    const int c = int(g() % 32);
    ctx[size_t(i)] = uint32_t(105 + c);
    bin[size_t(i)] = u(g) < 0.03 + 0.47 * c / 31 ? 1 : 0;
  }
  Slice s;
  for (auto _ : st) {
    for (int i = 0; i < kBinsPerIteration; ++i) zoriCABACEncodeBin_H264(ctx[size_t(i)], bin[size_t(i)], s.get());
    s.restartWhenFull();
  }
  perBin(st, kBinsPerIteration);
}
BENCHMARK(BM_zoriCABACEncodeBin_H264);

void BM_CABACEncodeBinBypass(benchmark::State& st) {
  std::mt19937 g(2);
  std::vector<uint32_t> bin(kBinsPerIteration);
  for (auto& b : bin) b = g() & 1;
  Slice s;
  for (auto _ : st) {
    for (int i = 0; i < kBinsPerIteration; ++i) zoriCABACEncodeBinBypass_H264(bin[size_t(i)], s.get());
    s.restartWhenFull();
  }
  perBin(st, kBinsPerIteration);
}
BENCHMARK(BM_CABACEncodeBinBypass);

// Luma 4x4 blocks quantised at a medium QP: a few small levels, mostly at
// the low frequencies. Arg: 0 for the 16s form, 1 for the 32s form.
void BM_CABACEncodeResidualBlock(benchmark::State& st) {
  constexpr int kBlocks = 64;
  std::mt19937 g(3);
  std::vector<int16_t> c16(kBlocks * 16, 0);
  std::vector<int32_t> c32(kBlocks * 16, 0);
  std::vector<uint32_t> last(kBlocks, 0);
  for (int b = 0; b < kBlocks; ++b) {
    for (int i = 0; i < 16; ++i) {
      if (g() % 16 < uint32_t(12 - (i * 3) / 4)) continue;
      const int v = int(g() % 7 == 0 ? 2 + g() % 20 : 1 + g() % 2);
      c16[size_t(b * 16 + i)] = int16_t(g() & 1 ? -v : v);
      last[size_t(b)] = uint32_t(i);
    }
    if (c16[size_t(b * 16) + last[size_t(b)]] == 0) c16[size_t(b * 16)] = 1;
  }
  for (size_t i = 0; i < c16.size(); ++i) c32[i] = c16[i];
  const bool wide = st.range(0) != 0;
  Slice s;
  for (auto _ : st) {
    for (int b = 0; b < kBlocks; ++b) {
      if (wide)
        zoriCABACEncodeResidualBlock_H264_32s(&c32[size_t(b * 16)], last[size_t(b)], 2, 0, 1, s.get());
      else
        zoriCABACEncodeResidualBlock_H264_16s(&c16[size_t(b * 16)], last[size_t(b)], 2, 0, 1, s.get());
    }
    s.restartWhenFull();
  }
  st.counters["ns_per_block"] = benchmark::Counter(
      kBlocks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CABACEncodeResidualBlock)->Arg(0)->Arg(1);

}  // namespace
