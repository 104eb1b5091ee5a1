/*
 * Times MPEG-4 quantisation, its inverse, and the reading and writing of coefficient codes. The
 * quantiser runs share Blocks, which holds random coefficients and a record prepared by the
 * matching init export. The code benchmarks use one short hand-made block, and their bit position
 * starts anew in each round. The quantiser kernels are paired with ref forms on equal data.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "legacy/mpeg4/quant.h"
#include "zorvc/legacy_mpeg4.h"

namespace {

using namespace zorvc::mpeg4;

// 16 blocks of coefficients in -2048..2047, a record per case (args: bit
// depth, matrix present).
struct Blocks {
  std::vector<int16_t> src = std::vector<int16_t>(64 * 16), work = std::vector<int16_t>(64 * 16);
  alignas(16) uint8_t spec[512];
  // The inverse flag selects both the value range (-32..31 after the division by 64) and the init
  // export. It must agree with the record type the caller reads from spec. The weights are 8..71
  // and are drawn after the coefficients, so the matrix choice leaves src unchanged.
  Blocks(int depth, bool matrix, bool inverse) {
    std::mt19937 g(11);
    for (auto& v : src) v = int16_t(int(g() % 4096) - 2048);
    if (inverse)
      for (auto& v : src) v = int16_t(v / 64);
    uint8_t m[64];
    for (auto& w : m) w = uint8_t(8 + g() % 64);
    if (inverse) zoriQuantInvInterInit_MPEG4(matrix ? m : nullptr, spec, depth);
    else zoriQuantInterInit_MPEG4(matrix ? m : nullptr, spec, depth);
  }
};

template <class K>
void quant(benchmark::State& st, K kernel) {
  Blocks b(int(st.range(0)), st.range(1) != 0, false);
  // s is read from b.spec, so b has to outlive the loop.
  const QuantSpec_MPEG4& s = *alignedRecord<QuantSpec_MPEG4>(b.spec);
  int i = 0;
  for (auto _ : st) {
    int16_t* c = b.work.data() + 64 * i;
    // Restores the input, since the kernel works in place; 128 bytes are 64 coefficients.
    std::memcpy(c, b.src.data() + 64 * i, 128);
    benchmark::DoNotOptimize(kernel(c, s, 10, false));
    i = (i + 1) & 15;
  }
}
void BM_ownzoriQuantAc_MPEG4(benchmark::State& st) { quant(st, ownzoriQuantAc_MPEG4); }
void BM_ownzoriQuantAc_MPEG4_ref(benchmark::State& st) { quant(st, ref::ownzoriQuantAc_MPEG4); }
BENCHMARK(BM_ownzoriQuantAc_MPEG4)->Args({8, 0})->Args({8, 1})->Args({12, 1});
BENCHMARK(BM_ownzoriQuantAc_MPEG4_ref)->Args({8, 0})->Args({8, 1})->Args({12, 1});

template <class K>
void quantInv(benchmark::State& st, K kernel) {
  Blocks b(int(st.range(0)), st.range(1) != 0, true);
  const QuantInvSpec_MPEG4& s = *alignedRecord<QuantInvSpec_MPEG4>(b.spec);
  int i = 0;
  for (auto _ : st) {
    int16_t* c = b.work.data() + 64 * i;
    std::memcpy(c, b.src.data() + 64 * i, 128);
    // 63 is the index of the last coefficient, so the whole block is processed.
    kernel(c, 63, s, 10, false);
    benchmark::DoNotOptimize(c[63]);
    i = (i + 1) & 15;
  }
}
void BM_ownzoriQuantInvRows_MPEG4(benchmark::State& st) { quantInv(st, ownzoriQuantInvRows_MPEG4); }
void BM_ownzoriQuantInvRows_MPEG4_ref(benchmark::State& st) { quantInv(st, ref::ownzoriQuantInvRows_MPEG4); }
BENCHMARK(BM_ownzoriQuantInvRows_MPEG4)->Args({8, 0})->Args({8, 1});
BENCHMARK(BM_ownzoriQuantInvRows_MPEG4_ref)->Args({8, 0})->Args({8, 1});

// A typical inter block: ten codes of run 0..3, level +-1..3, the last one
// with last set (codes 10s, 110s, 1110s and 0111s).
std::vector<uint8_t> interBlock() {
  // Bits are packed from the top of each byte down: the string opens with 10011011, so out[0] is
  // 0x9B. The ten codes take 38 bits, and the rest of the 32 bytes stays zero.
  const char* bits = "100" "1101" "11100" "101" "1100" "100" "11101" "101" "100" "01110";
  std::vector<uint8_t> out(32, 0);
  for (size_t i = 0; bits[i]; ++i)
    if (bits[i] == '1') out[i / 8] |= uint8_t(0x80 >> (i % 8));
  return out;
}

void BM_DecodeCoeffsInter_MPEG4(benchmark::State& st) {
  const std::vector<uint8_t> data = interBlock();
  int16_t c[64];
  for (auto _ : st) {
    // The cast only fits the uint8_t** parameter. p and k are passed by address, so they are set
    // back to the first bit before each call.
    uint8_t* p = const_cast<uint8_t*>(data.data());
    int32_t k = 0, last = 0;
    benchmark::DoNotOptimize(zoriDecodeCoeffsInter_MPEG4_1u16s(&p, &k, c, &last, 0, 0));
  }
}
BENCHMARK(BM_DecodeCoeffsInter_MPEG4);

void BM_ReconstructCoeffsInter_MPEG4(benchmark::State& st) {
  const std::vector<uint8_t> data = interBlock();
  // Built with inverse set, because decoding here also dequantises and needs the record of the
  // inverse init.
  Blocks b(8, st.range(0) != 0, true);
  int16_t c[64];
  for (auto _ : st) {
    uint8_t* p = const_cast<uint8_t*>(data.data());
    int32_t k = 0, last = 0;
    benchmark::DoNotOptimize(zoriReconstructCoeffsInter_MPEG4_1u16s(&p, &k, c, &last, 0, 0, b.spec, 10));
  }
}
BENCHMARK(BM_ReconstructCoeffsInter_MPEG4)->Arg(0)->Arg(1);

}  // namespace

namespace {

// The same typical block written back (levels +-1..3, ten events).
void BM_EncodeCoeffsInter_MPEG4(benchmark::State& st) {
  int16_t c[64] = {};
  // Raster positions, listed in zigzag order with a gap after 2. The levels become 1, -2, 3, -1,
  // 2, -3, 1, -2, 3, -1: ten non-zero values, which is the count handed to the encoder.
  const int pos[10] = {0, 1, 8, 16, 9, 2, 17, 24, 32, 25};
  for (int i = 0; i < 10; ++i) c[pos[i]] = int16_t((i % 3 + 1) * (i & 1 ? -1 : 1));
  uint8_t out[64];
  for (auto _ : st) {
    uint8_t* p = out;
    int32_t k = 0;
    benchmark::DoNotOptimize(zoriEncodeCoeffsInter_MPEG4_16s1u(c, &p, &k, 10, 0, 0));
  }
}
BENCHMARK(BM_EncodeCoeffsInter_MPEG4);

void BM_DecodeDCIntra_MPEG4(benchmark::State& st) {
  const uint8_t data[8] = {0x0B, 0x5C, 0x00, 0x00};
  int16_t d;
  for (auto _ : st) {
    uint8_t* p = const_cast<uint8_t*>(data);
    int32_t k = 0;
    benchmark::DoNotOptimize(zoriDecodeDCIntra_MPEG4_1u16s(&p, &k, &d, 0));
  }
}
BENCHMARK(BM_DecodeDCIntra_MPEG4);

}  // namespace
