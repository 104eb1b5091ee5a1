// H.264 residual decoding kernels beside their plain forms, and CAVLC
// blocks per second on a mixed-level stream.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "../tests/h264/residual/cavlc_decode_writer.h"
#include "h264/residual/dequant_kernels.h"
#include "h264/residual/intra_kernels.h"
#include "zorvc/core.h"
#include "zorvc/h264_residual.h"

namespace {

// Times the H.264 decoder's residual kernels, which dequantise, transform and add to a picture,
// its intra predictors, and CAVLC block decoding. For the kernels, a shared template prepares the
// inputs, runs 128 calls as one iteration and lets perCall turn the batch into a time per call;
// thin wrappers and macros register the vector kernel, its plain twin from zorvc::ref and, for
// some, the public export. Random input comes from one generator shared by all benchmarks, so
// twins get the same kind of data, not the same values. The CAVLC benchmark first writes its own
// stream and reports blocks per second.
constexpr int kBlocks = 128;  // distinct inputs per batch

// The state lives on across benchmarks, and Google Benchmark may call a benchmark function several
// times while it looks for an iteration count. What a benchmark draws therefore depends on what
// ran before it, and changes when a filter leaves some out.
std::mt19937& gen() {
  static std::mt19937 g(1234);
  return g;
}

// Sparse decoded-like levels: mostly small, a few zero blocks.
template <class T>
std::vector<T> levels(int n, int magnitude) {
  std::vector<T> v(size_t(n) * kBlocks);
  for (auto& x : v) {
    const unsigned r = gen()();
    // One draw does two jobs: the low two bits let about a quarter of the levels be nonzero, and
    // the bits from 8 up give the value. With magnitude 6, the remainder by 13 is 0 to 12, moved
    // to -6 to 6.
    x = (r % 4 == 0) ? T(int(r >> 8) % (2 * magnitude + 1) - magnitude) : T(0);
  }
  // The first level of each block is drawn again from -20 to 20, whatever the magnitude, so it is
  // seldom zero.
  for (int b = 0; b < kBlocks; ++b) v[size_t(b) * n] = T(int(gen()() % 41) - 20);
  return v;
}

std::vector<uint8_t> picture(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t((i * 7 + (gen()() & 15)) & 255);
  return v;
}

// Call this after the timed loop, when iterations() is final. The rate is calls per second and
// kInvert turns it into seconds per call: 1000 iterations are 128000 calls, and 0.64 ms for them
// gives 5e-9, shown as 5n.
void perCall(benchmark::State& state) {
  state.counters["ns_per_call"] =
      benchmark::Counter(double(state.iterations()) * kBlocks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Row distance in bytes, also for the 16-bit pictures, whose rows therefore hold 576 samples.
constexpr int kStep = 1152;

// What a benchmark calls: the vector kernel, its plain form, or the export.
enum Form { kVector, kPlain, kExport };

// The form is a template constant, so the compiler can fold the choice made inside the loop. Both
// picture pointers are the same block, so a pass works on the picture left by the one before;
// neither picture nor levels are reset.
template <int kForm>
void DequantAdd4x4(benchmark::State& state) {
  auto c = levels<int16_t>(16, 6);
  auto pic = picture(size_t(kStep) * 16 * 2);
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) {
      // Blocks lie 32 to a row, edge to edge: block 37 sits at row 4, column 20. The batch covers
      // 128 columns and 16 rows.
      uint8_t* p = pic.data() + (b / 32) * 4 * kStep + (b % 32) * 4;
      int16_t* k = c.data() + 16 * b;
      if (kForm == kPlain) zorvc::ref::ownzoriDequantTransformAdd4x4_H264_16s8u(p, k, nullptr, p, kStep, kStep, 26, 1);
      else if (kForm == kVector) zorvc::ownzoriDequantTransformAdd4x4_H264_16s8u(p, k, nullptr, p, kStep, kStep, 26, 1);
      else zoriDequantTransformResidualAndAdd_H264_16s_C1I(p, k, nullptr, p, kStep, kStep, 26, 1);
    }
    benchmark::ClobberMemory();
  }
  perCall(state);
}
void BM_ownzoriDequantTransformAdd4x4_H264_16s8u(benchmark::State& s) { DequantAdd4x4<kVector>(s); }
void BM_ownzoriDequantTransformAdd4x4_H264_16s8u_ref(benchmark::State& s) { DequantAdd4x4<kPlain>(s); }
void BM_zoriDequantTransformResidualAndAdd_H264_16s_C1I(benchmark::State& s) { DequantAdd4x4<kExport>(s); }
BENCHMARK(BM_ownzoriDequantTransformAdd4x4_H264_16s8u);
BENCHMARK(BM_ownzoriDequantTransformAdd4x4_H264_16s8u_ref);
BENCHMARK(BM_zoriDequantTransformResidualAndAdd_H264_16s_C1I);

template <int kForm>
void AddPred4x4(benchmark::State& state) {
  auto c = levels<int16_t>(16, 6);
  auto pic = picture(size_t(kStep) * 16 * 2);
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) {
      uint8_t* p = pic.data() + (b / 32) * 4 * kStep + (b % 32) * 4;
      int16_t* k = c.data() + 16 * b;
      if (kForm == kPlain) zorvc::ref::ownzoriTransformQuantInvAddPred4x4_H264_16s8u(p, kStep, k, nullptr, p, kStep, 26, 1, nullptr);
      else if (kForm == kVector) zorvc::ownzoriTransformQuantInvAddPred4x4_H264_16s8u(p, kStep, k, nullptr, p, kStep, 26, 1, nullptr);
      else zoriTransformQuantInvAddPred4x4_H264_16s_C1IR(p, kStep, k, nullptr, p, kStep, 26, 1, nullptr);
    }
    benchmark::ClobberMemory();
  }
  perCall(state);
}
void BM_ownzoriTransformQuantInvAddPred4x4_H264_16s8u(benchmark::State& s) { AddPred4x4<kVector>(s); }
void BM_ownzoriTransformQuantInvAddPred4x4_H264_16s8u_ref(benchmark::State& s) { AddPred4x4<kPlain>(s); }
void BM_zoriTransformQuantInvAddPred4x4_H264_16s_C1IR(benchmark::State& s) { AddPred4x4<kExport>(s); }
BENCHMARK(BM_ownzoriTransformQuantInvAddPred4x4_H264_16s8u);
BENCHMARK(BM_ownzoriTransformQuantInvAddPred4x4_H264_16s8u_ref);
BENCHMARK(BM_zoriTransformQuantInvAddPred4x4_H264_16s_C1IR);

template <int kForm>
void AddPred4x4_32s(benchmark::State& state) {
  auto c = levels<int32_t>(16, 6);
  std::vector<uint16_t> pic(size_t(kStep) * 16);
  for (auto& x : pic) x = uint16_t(gen()() & 1023);
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) {
      // p counts 16-bit samples while the kernel is given a step in bytes, hence kStep / 2 here
      // and kStep in the call. Block 33 is at 4 * 576 + 4 = 2308 samples, which is byte 4616.
      uint16_t* p = pic.data() + (b / 32) * 4 * (kStep / 2) + (b % 32) * 4;
      int32_t* k = c.data() + 16 * b;
      if (kForm == kPlain) zorvc::ref::ownzoriTransformQuantInvAddPred4x4_H264_32s16u(p, kStep, k, nullptr, p, kStep, 30, 1, 10, nullptr);
      else if (kForm == kVector) zorvc::ownzoriTransformQuantInvAddPred4x4_H264_32s16u(p, kStep, k, nullptr, p, kStep, 30, 1, 10, nullptr);
      else zoriTransformQuantInvAddPred4x4_H264_32s_C1IR(p, kStep, k, nullptr, p, kStep, 30, 1, 10, nullptr);
    }
    benchmark::ClobberMemory();
  }
  perCall(state);
}
void BM_ownzoriTransformQuantInvAddPred4x4_H264_32s16u(benchmark::State& s) { AddPred4x4_32s<kVector>(s); }
void BM_ownzoriTransformQuantInvAddPred4x4_H264_32s16u_ref(benchmark::State& s) { AddPred4x4_32s<kPlain>(s); }
void BM_zoriTransformQuantInvAddPred4x4_H264_32s_C1IR(benchmark::State& s) { AddPred4x4_32s<kExport>(s); }
BENCHMARK(BM_ownzoriTransformQuantInvAddPred4x4_H264_32s16u);
BENCHMARK(BM_ownzoriTransformQuantInvAddPred4x4_H264_32s16u_ref);
BENCHMARK(BM_zoriTransformQuantInvAddPred4x4_H264_32s_C1IR);

template <int kForm>
void Transform8x8(benchmark::State& state) {
  // 128 blocks of 64 levels and a 512 x 16 picture stay in L1.
  constexpr int kStep8 = 512;
  auto c = levels<int16_t>(64, 200);
  auto pic = picture(size_t(kStep8) * 16);
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) {
      // 64 blocks of 8 columns fill the 512-byte row exactly, so block 64 starts the second band,
      // at row 8.
      uint8_t* p = pic.data() + (b / 64) * 8 * kStep8 + (b % 64) * 8;
      const int16_t* k = c.data() + 64 * b;
      if (kForm == kPlain) zorvc::ref::ownzoriTransformLuma8x8InvAddPred_H264_16s8u(p, kStep8, k, p, kStep8);
      else if (kForm == kVector) zorvc::ownzoriTransformLuma8x8InvAddPred_H264_16s8u(p, kStep8, k, p, kStep8);
      else zoriTransformLuma8x8InvAddPred_H264_16s8u_C1R(p, kStep8, k, p, kStep8);
    }
    benchmark::ClobberMemory();
  }
  perCall(state);
}
void BM_ownzoriTransformLuma8x8InvAddPred_H264_16s8u(benchmark::State& s) { Transform8x8<kVector>(s); }
void BM_ownzoriTransformLuma8x8InvAddPred_H264_16s8u_ref(benchmark::State& s) { Transform8x8<kPlain>(s); }
void BM_zoriTransformLuma8x8InvAddPred_H264_16s8u_C1R(benchmark::State& s) { Transform8x8<kExport>(s); }
BENCHMARK(BM_ownzoriTransformLuma8x8InvAddPred_H264_16s8u);
BENCHMARK(BM_ownzoriTransformLuma8x8InvAddPred_H264_16s8u_ref);
BENCHMARK(BM_zoriTransformLuma8x8InvAddPred_H264_16s8u_C1R);

template <int kForm>
void Transform8x8_32s(benchmark::State& state) {
  auto c = levels<int32_t>(64, 200);
  std::vector<uint16_t> pic(size_t(kStep) * 16);
  for (auto& x : pic) x = uint16_t(gen()() & 1023);
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) {
      uint16_t* p = pic.data() + (b / 64) * 8 * (kStep / 2) + (b % 64) * 8;
      int32_t* k = c.data() + 64 * b;
      // The kernels take the largest sample and the export takes the bit depth; (1 << 10) - 1 =
      // 1023 makes both the same limit.
      if (kForm == kPlain) zorvc::ref::ownzoriTransformInvAddPredLuma8x8_H264_32s16u(p, kStep, k, p, kStep, 1023);
      else if (kForm == kVector) zorvc::ownzoriTransformInvAddPredLuma8x8_H264_32s16u(p, kStep, k, p, kStep, 1023);
      else zoriTransformInvAddPredLuma8x8_H264_32s16u_C1R(p, kStep, k, p, kStep, 10);
    }
    benchmark::ClobberMemory();
  }
  perCall(state);
}
void BM_ownzoriTransformInvAddPredLuma8x8_H264_32s16u(benchmark::State& s) { Transform8x8_32s<kVector>(s); }
void BM_ownzoriTransformInvAddPredLuma8x8_H264_32s16u_ref(benchmark::State& s) { Transform8x8_32s<kPlain>(s); }
void BM_zoriTransformInvAddPredLuma8x8_H264_32s16u_C1R(benchmark::State& s) { Transform8x8_32s<kExport>(s); }
BENCHMARK(BM_ownzoriTransformInvAddPredLuma8x8_H264_32s16u);
BENCHMARK(BM_ownzoriTransformInvAddPredLuma8x8_H264_32s16u_ref);
BENCHMARK(BM_zoriTransformInvAddPredLuma8x8_H264_32s16u_C1R);

// In-place block kernels without a picture: f(block).
template <class T, int N, class F>
void blockBench(benchmark::State& state, int magnitude, F f) {
  // f overwrites its block, so magnitude describes the input of the first pass only; after that f
  // is given its own output.
  auto c = levels<T>(N, magnitude);
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) f(c.data() + N * b);
    benchmark::ClobberMemory();
  }
  perCall(state);
}

// The same weight at all 64 positions. Being at namespace scope, it can be used in the macro's
// lambdas, which capture nothing.
const int16_t kScale8x8[64] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                               16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                               16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};

// call is pasted after zorvc:: and again after zorvc::ref::, so it must be an unqualified call
// that is valid in both namespaces, and it must refer to the block as p. The macro ends without a
// semicolon, which each use supplies.
#define ZORVC_BLOCK_BENCH(name, T, N, mag, call)                                                   \
  void BM_##name(benchmark::State& s) { blockBench<T, N>(s, mag, [](T* p) { zorvc::call; }); }      \
  void BM_##name##_ref(benchmark::State& s) { blockBench<T, N>(s, mag, [](T* p) { zorvc::ref::call; }); } \
  BENCHMARK(BM_##name);                                                                             \
  BENCHMARK(BM_##name##_ref)

ZORVC_BLOCK_BENCH(ownzoriTransformDequantLumaDC_H264_16s, int16_t, 16, 100, ownzoriTransformDequantLumaDC_H264_16s(p, 28));
// The export lives outside both namespaces, so it cannot go through the macro and gets its own
// function.
void BM_zoriTransformDequantLumaDC_H264_16s_C1I(benchmark::State& s) {
  blockBench<int16_t, 16>(s, 100, [](int16_t* p) { zoriTransformDequantLumaDC_H264_16s_C1I(p, 28); });
}
BENCHMARK(BM_zoriTransformDequantLumaDC_H264_16s_C1I);
ZORVC_BLOCK_BENCH(ownzoriTransformQuantInvLumaDC4x4_H264_16s, int16_t, 16, 100,
                  ownzoriTransformQuantInvLumaDC4x4_H264_16s(p, 28, nullptr));
ZORVC_BLOCK_BENCH(ownzoriTransformQuantInvLumaDC4x4_H264_32s, int32_t, 16, 100,
                  ownzoriTransformQuantInvLumaDC4x4_H264_32s(p, 28, nullptr));
ZORVC_BLOCK_BENCH(ownzoriTransformQuantInvChromaDC2x2_H264_16s, int16_t, 4, 100,
                  ownzoriTransformQuantInvChromaDC2x2_H264_16s(p, 28, nullptr));
ZORVC_BLOCK_BENCH(ownzoriTransformQuantInvChromaDC2x4_H264_16s, int16_t, 8, 100,
                  ownzoriTransformQuantInvChromaDC2x4_H264_16s(p, 28, nullptr));
ZORVC_BLOCK_BENCH(ownzoriTransformQuantInvChromaDC2x4_H264_32s, int32_t, 8, 100,
                  ownzoriTransformQuantInvChromaDC2x4_H264_32s(p, 28, nullptr));
ZORVC_BLOCK_BENCH(ownzoriTransformResidual4x4Inv_H264_16s, int16_t, 16, 500, ownzoriTransformResidual4x4Inv_H264_16s(p, p));
ZORVC_BLOCK_BENCH(ownzoriTransformResidual4x4Inv_H264_32s, int32_t, 16, 500, ownzoriTransformResidual4x4Inv_H264_32s(p, p));
ZORVC_BLOCK_BENCH(ownzoriQuantLuma8x8Inv_H264_16s, int16_t, 64, 20, ownzoriQuantLuma8x8Inv_H264_16s(p, 4, kScale8x8));
ZORVC_BLOCK_BENCH(ownzoriQuantInvLuma8x8_H264_32s, int32_t, 64, 20, ownzoriQuantInvLuma8x8_H264_32s(p, 4, kScale8x8));

// Intra predictors on 16 L1-resident macroblock buffers of 32-byte rows,
// the block 16-byte aligned at column 16 with its left column and top row,
// cycled 8 times per batch.
constexpr int kIntraStep = 32;
// The unnamed int is the block size stated at each use; nothing is computed from it. All sizes
// share the same 18-row buffers: a 16x16 block takes rows 1 to 16 and columns 16 to 31, with row 0
// above it and column 15 to its left.
template <class F>
void intraBench(benchmark::State& state, int, F f) {
  auto pic = picture(size_t(kIntraStep) * 18 * 16);
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) f(pic.data() + kIntraStep * 18 * (b % 16) + kIntraStep + 16);
    benchmark::ClobberMemory();
  }
  perCall(state);
}

#define ZORVC_INTRA_BENCH(name, size, call)                                                \
  void BM_##name(benchmark::State& s) { intraBench(s, size, [](uint8_t* p) { zorvc::call; }); } \
  void BM_##name##_ref(benchmark::State& s) { intraBench(s, size, [](uint8_t* p) { zorvc::ref::call; }); } \
  BENCHMARK(BM_##name);                                                                    \
  BENCHMARK(BM_##name##_ref)

ZORVC_INTRA_BENCH(ownzoriPredictIntraVertical16x16_H264_8u_C1IR, 16, ownzoriPredictIntraVertical16x16_H264_8u_C1IR(p, kIntraStep));
ZORVC_INTRA_BENCH(ownzoriPredictIntraHorizontal16x16_H264_8u_C1IR, 16,
                  ownzoriPredictIntraHorizontal16x16_H264_8u_C1IR(p, kIntraStep));
ZORVC_INTRA_BENCH(ownzoriPredictIntraDC16x16_H264_8u_C1IR, 16, ownzoriPredictIntraDC16x16_H264_8u_C1IR(p, kIntraStep, 0, 0));
ZORVC_INTRA_BENCH(ownzoriPredictIntraPlane16x16_H264_8u_C1IR, 16, ownzoriPredictIntraPlane16x16_H264_8u_C1IR(p, kIntraStep));

void BM_zoriPredictIntra_16x16_H264_8u_C1IR(benchmark::State& s) {  // DC, all neighbours
  intraBench(s, 16, [](uint8_t* p) { zoriPredictIntra_16x16_H264_8u_C1IR(p, kIntraStep, 2, 0x23); });
}
BENCHMARK(BM_zoriPredictIntra_16x16_H264_8u_C1IR);
void BM_zoriPredictIntra_16x16_H264_8u_C1IR_Plane(benchmark::State& s) {
  intraBench(s, 16, [](uint8_t* p) { zoriPredictIntra_16x16_H264_8u_C1IR(p, kIntraStep, 3, 0x23); });
}
BENCHMARK(BM_zoriPredictIntra_16x16_H264_8u_C1IR_Plane);
void BM_zoriPredictIntraChroma8x8_H264_8u_C1IR(benchmark::State& s) {  // plane
  intraBench(s, 8, [](uint8_t* p) { zoriPredictIntraChroma8x8_H264_8u_C1IR(p, kIntraStep, 3, 0x23); });
}
BENCHMARK(BM_zoriPredictIntraChroma8x8_H264_8u_C1IR);

// Chroma: one 8x8 plane of the two-plane kernels (the plain form takes one
// plane), and the interleaved kernel per U/V pair.
void BM_ownzoriPredictIntraChromaPlane8x8_H264_8u_P2R(benchmark::State& s) {
  intraBench(s, 8, [](uint8_t* p) { zorvc::predictChroma8x8Plane1(p, kIntraStep, 3, true, true); });
}
void BM_ownzoriPredictIntraChromaPlane8x8_H264_8u_P2R_ref(benchmark::State& s) {
  intraBench(s, 8, [](uint8_t* p) { zorvc::ref::predictChroma8x8(p, kIntraStep, 1, 3, true, true); });
}
// Chroma modes are numbered differently from the 16x16 ones: DC is 0 here and 2 there, while plane
// is 3 in both.
void BM_ownzoriPredictIntraChromaDC8x8_H264_8u_P2R(benchmark::State& s) {
  intraBench(s, 8, [](uint8_t* p) { zorvc::predictChroma8x8Plane1(p, kIntraStep, 0, true, true); });
}
void BM_ownzoriPredictIntraChromaDC8x8_H264_8u_P2R_ref(benchmark::State& s) {
  intraBench(s, 8, [](uint8_t* p) { zorvc::ref::predictChroma8x8(p, kIntraStep, 1, 0, true, true); });
}
void BM_ownzoriPredictIntraChromaPlane8x8_H264_8u_C2R(benchmark::State& s) {
  intraBench(s, 16, [](uint8_t* p) { zorvc::ownzoriPredictIntraChromaPlane8x8_H264_8u_C2R(p, kIntraStep, 0); });
}
// The vector kernel predicts U and V in one call, so the plain side runs twice, at p and p + 1,
// with a distance of 2 between samples. The time per call thus covers two 8x8 planes, against one
// for the P2R pairs.
void BM_ownzoriPredictIntraChromaPlane8x8_H264_8u_C2R_ref(benchmark::State& s) {
  intraBench(s, 16, [](uint8_t* p) {
    zorvc::ref::predictChroma8x8(p, kIntraStep, 2, 3, true, true);
    zorvc::ref::predictChroma8x8(p + 1, kIntraStep, 2, 3, true, true);
  });
}
BENCHMARK(BM_ownzoriPredictIntraChromaPlane8x8_H264_8u_P2R);
BENCHMARK(BM_ownzoriPredictIntraChromaPlane8x8_H264_8u_P2R_ref);
BENCHMARK(BM_ownzoriPredictIntraChromaDC8x8_H264_8u_P2R);
BENCHMARK(BM_ownzoriPredictIntraChromaDC8x8_H264_8u_P2R_ref);
BENCHMARK(BM_ownzoriPredictIntraChromaPlane8x8_H264_8u_C2R);
BENCHMARK(BM_ownzoriPredictIntraChromaPlane8x8_H264_8u_C2R_ref);

// CAVLC: a stream of 4x4 blocks with mixed levels (trailing ones, small
// levels, escapes), decoded block by block.
void BM_DecodeCAVLCCoeffs_H264_1u16s(benchmark::State& state) {
  using namespace cavlc_data;
  cavlc_test::BitWriter w;
  constexpr int kCount = 4096;
  std::vector<int> nCs(kCount);
  for (int b = 0; b < kCount; ++b) {
    int32_t lv[16] = {};
    const int tc = int(gen()() % 12);
    for (int i = 0; i < tc; ++i) {
      const unsigned r = gen()();
      // Out of eight draws, about five give magnitude 1, two give 1 to 8 and one gives 1 to 3000.
      // The same low bits choose the index, so the largest values land only at 7 and 15. With r =
      // 0x127 the remainder is 7, 18 % 3000 + 1 gives 19, the index is 7 and bit 8 makes it
      // positive. An index can repeat, so tc is an upper bound on the nonzero levels.
      const int mag = r % 8 < 5 ? 1 : (r % 8 < 7 ? int(r >> 4) % 8 + 1 : int(r >> 4) % 3000 + 1);
      lv[r % 16] = (r & 0x100) ? mag : -mag;
    }
    // The decoder must be given the same value to pick its coefficient token code, so it is kept
    // for each block. Values 0 to 7 use the three token tables; for 8 and 9 H.264 has a
    // fixed-length code.
    nCs[b] = int(gen()() % 10);
    cavlc_test::writeBlock(w, cavlc_test::Block::Luma, lv, 16, nCs[b], 16);
  }
  auto words = w.words();
  // The order matters: 3 token tables, 15 for total zeros and 7 for runs make 25, and the index
  // arithmetic below relies on it.
  const int32_t* srcs[] = {kCoeffToken0to1, kCoeffToken2to3, kCoeffToken4to7, kTotalZeros4x4_1, kTotalZeros4x4_2,
                           kTotalZeros4x4_3, kTotalZeros4x4_4, kTotalZeros4x4_5, kTotalZeros4x4_6, kTotalZeros4x4_7,
                           kTotalZeros4x4_8, kTotalZeros4x4_9, kTotalZeros4x4_10, kTotalZeros4x4_11, kTotalZeros4x4_12,
                           kTotalZeros4x4_13, kTotalZeros4x4_14, kTotalZeros4x4_15, kRunBefore_1, kRunBefore_2,
                           kRunBefore_3, kRunBefore_4, kRunBefore_5, kRunBefore_6, kRunBefore_7};
  std::vector<int32_t*> t(25);
  for (int i = 0; i < 25; ++i) zoriHuffmanTableInitAlloc_32s(srcs[i], &t[i]);
  const int32_t* ct[3] = {t[0], t[1], t[2]};
  const int32_t* tz[16] = {nullptr};
  // tz[1] is t[3] and tz[15] is t[17]. Entry 0 stays null, because CAVLC sends no total zeros for
  // an empty block.
  for (int i = 1; i < 16; ++i) tz[i] = t[2 + i];
  const int32_t* rb[16] = {nullptr};
  // With seven or more zeros left the last table is shared: rb[7] to rb[15] are all t[24].
  for (int i = 1; i < 16; ++i) rb[i] = t[17 + (i < 7 ? i : 7)];
  // Scan index to raster position: index 2 is position 4, the start of the second row.
  static const int32_t kZigzag[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};
  std::vector<int16_t> coeffs(16 * kCount);
  for (auto _ : state) {
    // Each iteration decodes the whole stream again. p, off and c are passed by address and carry
    // the position from block to block, so they are reset together; off begins at 31, the top bit
    // of the first word.
    uint32_t* p = words.data();
    int32_t off = 31;
    int16_t* c = coeffs.data();
    int16_t n;
    // Blocks are read in the order they were written, each with its own nCs entry. Nothing marks
    // where a block ends, so one wrong length would shift all that follow.
    for (int b = 0; b < kCount; ++b)
      zoriDecodeCAVLCCoeffs_H264_1u16s(&p, &off, &n, &c, nCs[b], 16, ct, tz, rb, kZigzag);
    benchmark::DoNotOptimize(c);
  }
  state.counters["blocks_per_s"] = benchmark::Counter(double(state.iterations()) * kCount, benchmark::Counter::kIsRate);
  // Frees through t, where each table appears once; going through rb would free t[24] repeatedly.
  for (int32_t* x : t) zoriHuffmanTableFree_32s(x);
}
BENCHMARK(BM_DecodeCAVLCCoeffs_H264_1u16s);

}  // namespace
