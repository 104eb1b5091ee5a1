/*
 * Times the 16-bit luma, chroma and weighting kernels of H.264 inter prediction. The runners fill
 * their sources with repeatable random samples and prepare the arguments before the loop, so the
 * timed part is the repeated call on the same buffers. luma16 and chroma16 take a kernel table,
 * and that argument alone separates a kernel's benchmark from that of its plain form; the
 * weighting benchmarks use a template flag instead. The export benchmarks call the public
 * functions on 10-bit data and give the plain kernel the same block through kernelRecordOf.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "h264/inter/chroma_interp.h"
#include "h264/inter/inter16_kernels.h"
#include "h264/inter/luma_interp.h"
#include "h264/inter/weight_kernels.h"

// 16-bit kernels beside their plain forms and, on 8-bit data at bit depth
// 8, beside their 8-bit twins (the *_8u benches take the same arguments).
namespace {

// Returns n samples in 0..maxVal; maxVal 1023 gives g() % 1024. The generator restarts from seed 1
// on each call, so calls with the same n and maxVal yield the same numbers, for uint8_t and
// uint16_t alike when maxVal is 255. That keeps the compared forms on equal data.
template <class T>
std::vector<T> randomSamples(size_t n, int maxVal) {
  std::vector<T> v(n);
  std::mt19937 g(1);
  for (auto& x : v) x = T(g() % (maxVal + 1));
  return v;
}

// Luma: args width, height, position 4 * dy + dx.
void luma16(benchmark::State& st, const zorvc::LumaInterpolation16uKernelTable& table) {
  const int w = int(st.range(0)), h = int(st.range(1)), p = int(st.range(2));
  auto src = randomSamples<uint16_t>(64 * 40, 255);
  std::vector<uint16_t> dst(64 * 32);
  // Value initialisation zeroes the members not set below. dx and dy stay zero because the
  // fractional position is expressed by the choice of table entry.
  zorvc::ReferenceArea16uArgs a{};
  // The block starts at row 4, column 8, since the six-tap luma filter reads 2 samples before and
  // 3 after the block in each filtered direction. A 16x16 block then reads down to row 4 + 15 + 3
  // = 22, inside the 40 rows.
  a.pSrc = src.data() + 4 * 64 + 8;
  a.srcStep = 64;
  a.pDst = dst.data();
  a.dstStep = 64;
  a.width = w;
  a.height = h;
  a.bitDepth = 8;
  const zorvc::Kernel16u k = table.entry[p];
  for (auto _ : st) {
    k(&a);
    // Makes the compiler treat the stores into dst as observed, so they cannot be dropped or moved
    // out of the loop.
    benchmark::ClobberMemory();
  }
}
// With p = 4 * dy + dx, 0 is the full-sample copy, 2 and 8 are the horizontal and vertical half
// positions, 10 is the half position in both directions, and 5, 6 and 9 involve quarter positions;
// 6 is dx 2, dy 1.
void lumaCases(benchmark::internal::Benchmark* b) {
  for (int p : {0, 2, 8, 10, 5, 6, 9}) b->Args({16, 16, p});
  for (int p : {2, 10}) b->Args({8, 8, p});
  b->Args({4, 4, 10});
}
void BM_ownzoriInterpolateLuma_H264_16u_C1R(benchmark::State& st) { luma16(st, zorvc::kLumaInterpolation16uKernels); }
void BM_ownzoriInterpolateLuma_H264_16u_C1R_ref(benchmark::State& st) {
  luma16(st, zorvc::ref::kLumaInterpolation16uKernels);
}
void BM_ownzoriInterpolateLuma_H264_16u_C1R_8u(benchmark::State& st) {
  const int w = int(st.range(0)), h = int(st.range(1)), p = int(st.range(2));
  auto src = randomSamples<uint8_t>(64 * 40, 255);
  std::vector<uint8_t> dst(64 * 32);
  const zorvc::InterpolationArgs a{src.data() + 4 * 64 + 8, 64, dst.data(), 64, p & 3, p >> 2, w, h};
  // Unlike the 16-bit table, which is indexed by position alone, this one also depends on the
  // block width, so the index comes from lumaKernelIndex.
  const zorvc::LumaKernel k = zorvc::kLumaInterpolationKernels.entry[zorvc::lumaKernelIndex(w, p & 3, p >> 2)];
  for (auto _ : st) {
    k(&a);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ownzoriInterpolateLuma_H264_16u_C1R)->Apply(lumaCases);
BENCHMARK(BM_ownzoriInterpolateLuma_H264_16u_C1R_ref)->Apply(lumaCases);
BENCHMARK(BM_ownzoriInterpolateLuma_H264_16u_C1R_8u)->Apply(lumaCases);

// The plain export on 16x16 blocks of 10-bit samples at position P (4 dy +
// dx), beside the plain kernel.
template <int P, bool kPlain>
void BM_luma16Export(benchmark::State& st) {
  auto src = randomSamples<uint16_t>(64 * 40, 1023);
  std::vector<uint16_t> dst(64 * 32);
  const Interpolation16uArgs a{src.data() + 4 * 64 + 8, 64, dst.data(), 64, P & 3, P >> 2, 16, 16, 10};
  // Derived from the export's own arguments, so both forms work on the same block. It is built
  // ahead of the loop and adds nothing to the plain kernel's time.
  const zorvc::ReferenceArea16uArgs k = zorvc::kernelRecordOf(a, a.pSrc, a.srcStep);
  for (auto _ : st) {
    if constexpr (kPlain)
      zorvc::ref::kLumaInterpolation16uKernels.entry[P](&k);
    else
      zoriInterpolateLuma_H264_16u_C1R(&a);
    benchmark::ClobberMemory();
  }
}
// The digits after mc are dx and dy: P = 2 is mc20, P = 8 is mc02 and P = 10 is mc22.
BENCHMARK(BM_luma16Export<2, false>)->Name("BM_zoriInterpolateLuma_H264_16u_C1R_mc20");
BENCHMARK(BM_luma16Export<2, true>)->Name("BM_zoriInterpolateLuma_H264_16u_C1R_mc20_ref");
BENCHMARK(BM_luma16Export<8, false>)->Name("BM_zoriInterpolateLuma_H264_16u_C1R_mc02");
BENCHMARK(BM_luma16Export<8, true>)->Name("BM_zoriInterpolateLuma_H264_16u_C1R_mc02_ref");
BENCHMARK(BM_luma16Export<10, false>)->Name("BM_zoriInterpolateLuma_H264_16u_C1R_mc22");
BENCHMARK(BM_luma16Export<10, true>)->Name("BM_zoriInterpolateLuma_H264_16u_C1R_mc22_ref");

// Chroma: args width, height, dx, dy.
void chroma16(benchmark::State& st, const zorvc::ChromaInterpolation16uKernelTable& table) {
  const int w = int(st.range(0)), h = int(st.range(1)), dx = int(st.range(2)), dy = int(st.range(3));
  auto src = randomSamples<uint16_t>(32 * 20, 255);
  std::vector<uint16_t> dst(32 * 16);
  zorvc::ReferenceArea16uArgs a{};
  // Row 1 is enough here: bilinear chroma reads at most one extra row and column, after the block.
  // An 8x8 block ends its reads at row 1 + 8 = 9 of 20.
  a.pSrc = src.data() + 32;
  a.srcStep = 32;
  a.pDst = dst.data();
  a.dstStep = 32;
  a.dx = dx;
  a.dy = dy;
  a.width = w;
  a.height = h;
  // Bit 1 of the index says dy is non-zero and bit 0 says dx is, so (3, 5) selects entry 3 and (3,
  // 0) selects entry 1.
  const zorvc::Kernel16u k = table.entry[(dy ? 2 : 0) + (dx ? 1 : 0)];
  for (auto _ : st) {
    k(&a);
    benchmark::ClobberMemory();
  }
}
void chromaCases(benchmark::internal::Benchmark* b) {
  b->Args({8, 8, 3, 5});
  b->Args({8, 8, 3, 0});
  b->Args({4, 4, 3, 5});
  b->Args({2, 2, 3, 5});
}
void BM_ownzoriInterpolateChroma_H264_16u_C1R(benchmark::State& st) {
  chroma16(st, zorvc::kChromaInterpolation16uKernels);
}
void BM_ownzoriInterpolateChroma_H264_16u_C1R_ref(benchmark::State& st) {
  chroma16(st, zorvc::ref::kChromaInterpolation16uKernels);
}
void BM_ownzoriInterpolateChroma_H264_16u_C1R_8u(benchmark::State& st) {
  const int w = int(st.range(0)), h = int(st.range(1)), dx = int(st.range(2)), dy = int(st.range(3));
  auto src = randomSamples<uint8_t>(32 * 20, 255);
  std::vector<uint8_t> dst(32 * 16);
  const zorvc::InterpolationArgs a{src.data() + 32, 32, dst.data(), 32, dx, dy, w, h};
  const zorvc::ChromaKernel k = zorvc::chromaPlanarKernel(zorvc::chromaKernelIndex(w, dx, dy));
  for (auto _ : st) {
    k(&a);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ownzoriInterpolateChroma_H264_16u_C1R)->Apply(chromaCases);
BENCHMARK(BM_ownzoriInterpolateChroma_H264_16u_C1R_ref)->Apply(chromaCases);
BENCHMARK(BM_ownzoriInterpolateChroma_H264_16u_C1R_8u)->Apply(chromaCases);

// The export on an 8x8 block of 10-bit samples, beside the plain kernel.
template <bool kPlain>
void BM_chroma16Export(benchmark::State& st) {
  auto src = randomSamples<uint16_t>(32 * 20, 1023);
  std::vector<uint16_t> dst(32 * 16);
  const ChromaInterpolation16uArgs a{src.data() + 32, 32, dst.data(), 32, 3, 5, 8, 8};
  const zorvc::ReferenceArea16uArgs k = zorvc::kernelRecordOf(a, a.pSrc, a.srcStep);
  for (auto _ : st) {
    // Entry 3 is the form for two non-zero fractions and has to agree with the 3 and 5 in the
    // argument record. The choice is made at compile time, so no branch is timed.
    if constexpr (kPlain)
      zorvc::ref::kChromaInterpolation16uKernels.entry[3](&k);
    else
      zoriInterpolateChroma_H264_16u_C1R(&a);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_chroma16Export<false>)->Name("BM_zoriInterpolateChroma_H264_16u_C1R");
BENCHMARK(BM_chroma16Export<true>)->Name("BM_zoriInterpolateChroma_H264_16u_C1R_ref");

// Weighting of one 16x16 (arg: side) block, stream-range weights.
struct Blocks16 {
  // a and b hold equal samples because randomSamples reseeds on each call.
  std::vector<uint16_t> a = randomSamples<uint16_t>(16 * 16, 255), b = randomSamples<uint16_t>(16 * 16, 255),
                        d = std::vector<uint16_t>(16 * 16);
  // The record borrows the vectors' storage, so the Blocks16 object must outlive it. side may be
  // at most 16, the row length of the buffers.
  BidirBlock16uArgs args(int side) { return {a.data(), 16, b.data(), 16, d.data(), 16, side, side, 8}; }
};
struct Blocks8 {
  std::vector<uint8_t> a = randomSamples<uint8_t>(16 * 16, 255), b = randomSamples<uint8_t>(16 * 16, 255),
                       d = std::vector<uint8_t>(16 * 16);
};
// Weights, rounding term, shift, offset and upper limit. Two samples of 100 give (-2000 + 5100 +
// 32) >> 6 = 48, and adding the offset 3 gives 51.
const zorvc::Weight16uParams kBi{-20, 51, 1 << 5, 6, 3, 255};  // logWD 5
// The second weight is 0 as there is one source. A sample of 100 gives (4500 + 16) >> 5 = 141,
// then 141 - 7 = 134.
const zorvc::Weight16uParams kUni{45, 0, 1 << 4, 5, -7, 255};  // logWD 5

template <bool kRef>
void BM_Bidir(benchmark::State& st) {
  Blocks16 b;
  const BidirBlock16uArgs a = b.args(int(st.range(0)));
  for (auto _ : st) {
    kRef ? zorvc::ref::bidir16u(&a) : zorvc::ownzoriBidir_H264_16u(&a);
    benchmark::ClobberMemory();
  }
}
template <bool kRef>
void BM_BidirWeight(benchmark::State& st) {
  Blocks16 b;
  const BidirBlock16uArgs a = b.args(int(st.range(0)));
  for (auto _ : st) {
    kRef ? zorvc::ref::bidirWeight16u(&a, kBi) : zorvc::ownzoriBidirWeight_H264_16u(&a, kBi);
    benchmark::ClobberMemory();
  }
}
// Weighting is done in place on d, so each pass reads what the last one wrote. d starts at zero,
// and (0 + 16) >> 5 - 7 clips back to 0, which keeps the input the same for every iteration.
template <bool kRef>
void BM_UnidirWeight(benchmark::State& st) {
  Blocks16 b;
  const int side = int(st.range(0));
  for (auto _ : st) {
    kRef ? zorvc::ref::unidirWeight16u(b.d.data(), 16, kUni, side, side)
         : zorvc::ownzoriUnidirWeight_H264_16u(b.d.data(), 16, kUni, side, side);
    benchmark::ClobberMemory();
  }
}
void BM_Bidir_8u(benchmark::State& st) {
  Blocks8 b;
  const int side = int(st.range(0));
  const zorvc::AverageBlockArgs a{b.a.data(), b.b.data(), b.d.data(), side, side, 16, 16, 16};
  const zorvc::AverageBlockKernel k = zorvc::averageBlockKernel(side, side);
  for (auto _ : st) {
    k(&a);
    benchmark::ClobberMemory();
  }
}
void BM_BidirWeight_8u(benchmark::State& st) {
  Blocks8 b;
  const int side = int(st.range(0));
  // The same weighting as kBi, but passed as logWD 5, from which the rounding term 32 and the
  // shift 6 follow. Change both together.
  const zorvc::BiWeightParams p{5, -20, 51, 3};
  const zorvc::BiWeightKernel k = zorvc::biWeightKernel(side, side);
  for (auto _ : st) {
    k(b.a.data(), b.b.data(), b.d.data(), 16, 16, 16, p, side, side);
    benchmark::ClobberMemory();
  }
}
void BM_UnidirWeight_8u(benchmark::State& st) {
  Blocks8 b;
  const int side = int(st.range(0));
  for (auto _ : st) {
    // logWD 5, weight 45 and offset -7 repeat kUni and must stay in step with it for a fair
    // comparison.
    zorvc::ownzoriUniDirWeightBlock_H264_8u_C1R(b.d.data(), 16, 5, 45, -7, side, side);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Bidir<false>)->Name("BM_ownzoriBidir_H264_16u")->Arg(16)->Arg(8)->Arg(4);
BENCHMARK(BM_Bidir<true>)->Name("BM_ownzoriBidir_H264_16u_ref")->Arg(16)->Arg(8)->Arg(4);
BENCHMARK(BM_Bidir_8u)->Name("BM_ownzoriBidir_H264_16u_8u")->Arg(16)->Arg(8)->Arg(4);
BENCHMARK(BM_BidirWeight<false>)->Name("BM_ownzoriBidirWeight_H264_16u")->Arg(16)->Arg(8)->Arg(4);
BENCHMARK(BM_BidirWeight<true>)->Name("BM_ownzoriBidirWeight_H264_16u_ref")->Arg(16)->Arg(8)->Arg(4);
BENCHMARK(BM_BidirWeight_8u)->Name("BM_ownzoriBidirWeight_H264_16u_8u")->Arg(16)->Arg(8)->Arg(4);
BENCHMARK(BM_UnidirWeight<false>)->Name("BM_ownzoriUnidirWeight_H264_16u")->Arg(16)->Arg(8)->Arg(4);
BENCHMARK(BM_UnidirWeight<true>)->Name("BM_ownzoriUnidirWeight_H264_16u_ref")->Arg(16)->Arg(8)->Arg(4);
BENCHMARK(BM_UnidirWeight_8u)->Name("BM_ownzoriUnidirWeight_H264_16u_8u")->Arg(16)->Arg(8)->Arg(4);

}  // namespace
