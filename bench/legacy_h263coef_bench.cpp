/*
 * Times H.263 quantisation and its inverse, the H.261 8x8 filter, and the decoding of a
 * coefficient block, the first three beside their ref forms. Inputs come from fixed seeds, so both
 * members of a pair see equal data. The decoder's input is written once by the library's own
 * encoder before timing starts.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "legacy/h261/filter_h261.h"
#include "legacy/h263/quant.h"
#include "zorvc/legacy_h263coef.h"

namespace {

using namespace zorvc::h263;

// 16 blocks of DCT coefficients in -2048..2047 (levels in -64..63 for the
// inverse forms).
struct Blocks {
  std::vector<int16_t> src = std::vector<int16_t>(64 * 16), work = std::vector<int16_t>(64 * 16);
  explicit Blocks(bool inverse) {
    std::mt19937 g(5);
    for (auto& v : src) v = int16_t(int(g() % 4096) - 2048);
    if (inverse)
      for (auto& v : src) v = int16_t(v / 32);
  }
};

// The kernels work in place, so the block is copied afresh (64 int16_t, 128 bytes) before each
// call; otherwise later rounds would work on their own output. The copy is part of the time
// measured for both members of a pair.
template <class K>
void runBlocks(benchmark::State& st, bool inverse, K kernel) {
  Blocks b(inverse);
  int i = 0;
  for (auto _ : st) {
    int16_t* c = b.work.data() + 64 * i;
    std::memcpy(c, b.src.data() + 64 * i, 128);
    kernel(c);
    benchmark::DoNotOptimize(c);
    i = (i + 1) & 15;
  }
}

void BM_ownzoriQuant_H263_16s(benchmark::State& st) {
  runBlocks(st, false, [](int16_t* c) { benchmark::DoNotOptimize(ownzoriQuant_H263_16s<QuantForm::Inter>(c, 10, 65535)); });
}
void BM_ownzoriQuant_H263_16s_ref(benchmark::State& st) {
  runBlocks(st, false, [](int16_t* c) { benchmark::DoNotOptimize(ref::quant<QuantForm::Inter>(c, 10, 65535)); });
}
// With quantiser 10, H.263 rebuilds a level of size n as 20 * n + 9, so level 3 gives 69.
constexpr InvQuantParams kInv{20, 9, -2048, 2047};
void BM_ownzoriQuantInv_H263_16s(benchmark::State& st) {
  runBlocks(st, true, [](int16_t* c) { ownzoriQuantInv_H263_16s(c, 63, kInv); });
}
void BM_ownzoriQuantInv_H263_16s_ref(benchmark::State& st) {
  runBlocks(st, true, [](int16_t* c) { ref::quantInv(c, 63, kInv); });
}
BENCHMARK(BM_ownzoriQuant_H263_16s);
BENCHMARK(BM_ownzoriQuant_H263_16s_ref);
BENCHMARK(BM_ownzoriQuantInv_H263_16s);
BENCHMARK(BM_ownzoriQuantInv_H263_16s_ref);

template <class K>
void runFilter(benchmark::State& st, K kernel) {
  std::vector<uint8_t> src(64 * 16), dst(64 * 16);
  std::mt19937 g(6);
  for (auto& v : src) v = uint8_t(g());
  for (auto _ : st) {
    kernel(src.data(), 64, dst.data(), 64);
    benchmark::DoNotOptimize(dst.data());
  }
}
void BM_ownzoriFilter8x8_H261_8u(benchmark::State& st) { runFilter(st, zorvc::h261::ownzoriFilter8x8_H261_8u); }
void BM_ownzoriFilter8x8_H261_8u_ref(benchmark::State& st) { runFilter(st, zorvc::h261::ref::filter8x8); }
BENCHMARK(BM_ownzoriFilter8x8_H261_8u);
BENCHMARK(BM_ownzoriFilter8x8_H261_8u_ref);

// Decoding a written block of about 20 levels.
void BM_zoriReconstructCoeffsInter_H263_1u16s(benchmark::State& st) {
  std::mt19937 g(7);
  int16_t block[64] = {};
  for (int i = 0; i < 64; i += 3) block[i] = int16_t(int(g() % 9) - 4);
  // Keeps the first coefficient non-zero whatever the generator gives, so n is at least 1. Of the
  // 22 filled places about one in nine draws zero.
  block[0] = 1;
  int n = 0;
  for (int16_t v : block) n += v != 0;
  std::vector<uint8_t> buf(512, 0);
  uint8_t* w = buf.data();
  int32_t k = 0;
  zoriEncodeCoeffsInter_H263_16s1u(block, &w, &k, n, 0, 0);
  int16_t out[64];
  for (auto _ : st) {
    // The decoder gets p and off by address, so both restart at the first bit in each round.
    uint8_t* p = buf.data();
    int32_t off = 0, last;
    benchmark::DoNotOptimize(zoriReconstructCoeffsInter_H263_1u16s(&p, &off, out, &last, 10, 0));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_zoriReconstructCoeffsInter_H263_1u16s);

}  // namespace
