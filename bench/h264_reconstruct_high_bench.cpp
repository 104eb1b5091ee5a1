// One macroblock per call for every high-bit-depth reconstruction form
// beside the same form over the plain kernels, and the 32-bit lane kernels
// beside their plain forms. Inputs: 10-bit samples unless named (the 4x4
// inter form also at 8-bit inputs, to set beside the 8-bit form).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "h264/reconstruct/high_forms.h"
#include "h264/reconstruct/high_kernels.h"
#include "zorvc.h"

namespace zorvc {
namespace {

// Times one macroblock of H.264 reconstruction per call, and the block kernels under it, each over
// vector and over plain kernels. HighData and ByteData own the samples, coefficients and argument
// structs; runHigh and runByte build one, then in the timed loop put the coefficient cursors back
// and call a lambda that a macro made from an expression. The kernel set K is a template
// parameter, so both twins run the same form on equal input. BM_highKernel skips the forms and
// calls a single kernel on one block. Both structs hold pointers into themselves, so they are
// built in place and passed by reference.
struct HighData {
  std::vector<uint16_t> plane;
  std::vector<int32_t> coeffs;
  std::vector<int16_t> ls;
  std::vector<int32_t> modes;
  int32_t step = 64;
  // rec keeps the addresses of these cursors, not their values, so a form can move them as it
  // reads. A copied HighData would still point into the original.
  int32_t* cur[2] = {};
  H264HighReconstructPlaneArgs rec[2];
  const H264HighReconstructPlaneArgs* pp[2] = {&rec[0], &rec[1]};
  HighData(int bitDepth, int32_t qp, uint32_t cbp)
      : plane(size_t(64) * 40, 0), coeffs(2048, 0), ls(64, 16), modes(16, 2) {
    std::mt19937 g(7);
    const int range = 1 << (bitDepth - 1);
    // The samples start in the middle half of the range: at 10 bits range is 512, so they run from
    // 256 to 767, with headroom at both ends for the residual.
    for (auto& s : plane) s = uint16_t(range / 2 + int(g() % uint32_t(range)));
    for (auto& c : coeffs) c = int32_t(g() % 21) - 10;
    for (int i = 0; i < 2; ++i) {
      cur[i] = coeffs.data() + 1024 * i;
      // Plane 0 starts at row 2, column 16 and plane 1 at column 40 of the same row, so both have
      // neighbours above and to the left inside the buffer.
      rec[i] = {&cur[i], plane.data() + 2 * step + 16 + 24 * i, step, cbp, qp, ls.data(), 0, bitDepth};
    }
  }
  // Puts both cursors back to the start of their 1024-value halves; without it, a form that
  // advances its cursor would in time run past coeffs. Samples and coefficient values are not
  // restored, so later calls see what earlier ones left.
  void rewind() {
    cur[0] = coeffs.data();
    cur[1] = coeffs.data() + 1024;
  }
};

// Setup stays outside the timed loop, while rewind is inside it at the same small cost for both
// twins. DoNotOptimize keeps the form's return value in use.
template <class F>
void runHigh(benchmark::State& st, int bitDepth, int32_t qp, uint32_t cbp, F f) {
  HighData d(bitDepth, qp, cbp);
  for (auto _ : st) {
    d.rewind();
    benchmark::DoNotOptimize(f(d));
    benchmark::ClobberMemory();
  }
}

// A form over the vector kernels (BM_name) and over the plain ones (BM_name_ref).
#define ZORVC_BENCH_HIGH(name, depth, qp, cbp, expr)                                    \
  template <class K>                                                                    \
  void BM_##name##_impl(benchmark::State& st) {                                         \
    runHigh(st, depth, qp, cbp, [](HighData& d) { return (expr); });                    \
  }                                                                                     \
  void BM_##name(benchmark::State& st) { BM_##name##_impl<HighVectorKernels>(st); }     \
  void BM_##name##_ref(benchmark::State& st) { BM_##name##_impl<HighPlainKernels>(st); } \
  BENCHMARK(BM_##name);                                                                 \
  BENCHMARK(BM_##name##_ref);

// The mask follows the number of blocks: 0x1FFFE sets sixteen bits, 1 to 16, for the 4x4 form, 0xF
// sets four for the 8x8 form, and the half forms set 0xFF and 0x3. QP 40 at 10 bits corresponds to
// 28 at 8 bits, because H.264 widens the QP range by 6 per extra bit. The chroma expressions need
// their own parentheses, since the comma in <HighChromaForm::Wide420, K> would otherwise split the
// macro argument.
ZORVC_BENCH_HIGH(ReconstructLumaInter4x4High, 10, 40, 0x1FFFE, lumaInter4x4High<K>(&d.rec[0]))
ZORVC_BENCH_HIGH(ReconstructLumaInter4x4High_depth8, 8, 28, 0x1FFFE, lumaInter4x4High<K>(&d.rec[0]))
ZORVC_BENCH_HIGH(ReconstructLumaInter8x8High, 10, 40, 0xF, lumaInter8x8High<K>(&d.rec[0]))
ZORVC_BENCH_HIGH(ReconstructLumaIntra16x16High, 10, 40, 0x1FFFF, lumaIntra16x16High<K>(&d.rec[0], 3, 0))
ZORVC_BENCH_HIGH(ReconstructLumaIntra4x4High, 10, 40, 0x1FFFE,
                 lumaIntra4x4High<K>(&d.rec[0], d.modes.data(), 0, false))
ZORVC_BENCH_HIGH(ReconstructLumaIntraHalf4x4High, 10, 40, 0xFF,
                 lumaIntra4x4High<K>(&d.rec[0], d.modes.data(), 0, true))
ZORVC_BENCH_HIGH(ReconstructLumaIntra8x8High, 10, 40, 0xF, lumaIntra8x8High<K>(&d.rec[0], d.modes.data(), 0, 4))
ZORVC_BENCH_HIGH(ReconstructLumaIntraHalf8x8High, 10, 40, 0x3,
                 lumaIntra8x8High<K>(&d.rec[0], d.modes.data(), 0, 2))
ZORVC_BENCH_HIGH(ReconstructChromaInter4x4High, 10, 40, 0x1F,
                 (chromaInterHigh<HighChromaForm::Wide420, K>(d.pp, 0, 0)))
ZORVC_BENCH_HIGH(ReconstructChromaIntra4x4High, 10, 40, 0x1F,
                 (chromaIntraHigh<HighChromaForm::Wide420, K>(d.pp, 3, 0, 0, 0)))
ZORVC_BENCH_HIGH(ReconstructChromaIntraHalf4x4High, 10, 40, 0x1F,
                 (chromaIntraHalfHigh<HighChromaForm::Wide420, K>(d.pp, 0, 0, 0, 0, 0)))
ZORVC_BENCH_HIGH(ReconstructChroma422Inter4x4High, 10, 40, 0x1FF,
                 (chromaInterHigh<HighChromaForm::Wide422, K>(d.pp, 16, 16)))
ZORVC_BENCH_HIGH(ReconstructChroma422Intra4x4High, 10, 40, 0x1FF,
                 (chromaIntraHigh<HighChromaForm::Wide422, K>(d.pp, 3, 0, 16, 16)))
ZORVC_BENCH_HIGH(ReconstructChroma422IntraHalf4x4High, 10, 40, 0x1FF,
                 (chromaIntraHalfHigh<HighChromaForm::Wide422, K>(d.pp, 0, 0, 0, 16, 16)))

// The 8-bit 4:2:2 forms.
struct ByteData {
  std::vector<uint8_t> plane = std::vector<uint8_t>(size_t(64) * 40, 100);
  std::vector<int16_t> coeffs = std::vector<int16_t>(2048, 3);
  std::vector<int16_t> ls = std::vector<int16_t>(16, 16);
  int16_t* cur[2] = {};
  H264HighReconstructPlaneArgs rec[2];
  const H264HighReconstructPlaneArgs* pp[2] = {&rec[0], &rec[1]};
  ByteData() {
    // The argument struct accepts uint8_t and int16_t data here and uint16_t and int32_t data in
    // HighData, so it does not tell the widths apart. The form has to match: ByteData goes with
    // the Narrow422 forms.
    for (int i = 0; i < 2; ++i) rec[i] = {&cur[i], plane.data() + 128 + 16 + 24 * i, 64, 0x1FF, 30, ls.data(), 0, 8};
  }
};

template <class F>
void runByte(benchmark::State& st, F f) {
  ByteData d;
  for (auto _ : st) {
    d.cur[0] = d.coeffs.data(), d.cur[1] = d.coeffs.data() + 1024;
    benchmark::DoNotOptimize(f(d));
    benchmark::ClobberMemory();
  }
}

#define ZORVC_BENCH_BYTE(name, expr)                                                    \
  template <class K>                                                                    \
  void BM_##name##_impl(benchmark::State& st) {                                         \
    runByte(st, [](ByteData& d) { return (expr); });                                    \
  }                                                                                     \
  void BM_##name(benchmark::State& st) { BM_##name##_impl<HighVectorKernels>(st); }     \
  void BM_##name##_ref(benchmark::State& st) { BM_##name##_impl<HighPlainKernels>(st); } \
  BENCHMARK(BM_##name);                                                                 \
  BENCHMARK(BM_##name##_ref);

ZORVC_BENCH_BYTE(ReconstructChroma422Inter4x4High_16s8u, (chromaInterHigh<HighChromaForm::Narrow422, K>(d.pp, 16, 16)))
ZORVC_BENCH_BYTE(ReconstructChroma422Intra4x4High_16s8u,
                 (chromaIntraHigh<HighChromaForm::Narrow422, K>(d.pp, 3, 0, 16, 16)))
ZORVC_BENCH_BYTE(ReconstructChroma422IntraHalf4x4High_16s8u,
                 (chromaIntraHalfHigh<HighChromaForm::Narrow422, K>(d.pp, 0, 0, 0, 16, 16)))

// The kernels alone, one block per call.
template <class K, int kKernel>
void BM_highKernel(benchmark::State& st) {
  std::vector<uint16_t> p(size_t(64) * 8, 500);
  std::vector<int32_t> c(64), src(64);
  std::mt19937 g(3);
  for (auto& v : src) v = int32_t(g() % 41) - 20;
  const std::vector<int16_t> ls(64, 16);
  const ScaleShifts s = highShifts4x4(40);
  const int32_t dc = 100;
  for (auto _ : st) {
    // A kernel gets the block through a writable pointer, so it is refilled to give every call the
    // same values. The copy of 64 coefficients is timed with each kernel.
    std::copy(src.begin(), src.end(), c.begin());
    // kKernel is a constant, so only one branch can run, but these are ordinary ifs: all four
    // calls must compile for both kernel sets. 1023 is the largest 10-bit sample.
    if (kKernel == 0) K::add4x4(p.data(), 64, c.data(), ls.data(), &dc, s, 1023);
    if (kKernel == 1) K::keep4x4(p.data(), 64, c.data(), ls.data(), s, 1023);
    if (kKernel == 2) K::add8x8(p.data(), 64, c.data(), ls.data(), highShifts8x8(40), 1023);
    if (kKernel == 3) {
      int16_t c16[16];
      for (int i = 0; i < 16; ++i) c16[i] = int16_t(c[size_t(i)]);
      // The 16-bit buffer is reused as bytes, so a row of 64 samples becomes a step of 128. This
      // kernel takes the DC by value, where add4x4 takes a pointer.
      K::add4x4Narrow(reinterpret_cast<uint8_t*>(p.data()), 128, c16, ls.data(), 100, s);
    }
    benchmark::ClobberMemory();
  }
}
void BM_ownzoriScaleTransformAdd4x4_H264High_32s16u(benchmark::State& st) { BM_highKernel<HighVectorKernels, 0>(st); }
void BM_ownzoriScaleTransformAdd4x4_H264High_32s16u_ref(benchmark::State& st) {
  BM_highKernel<HighPlainKernels, 0>(st);
}
void BM_ownzoriScaleKeepTransformAdd4x4_H264High_32s16u(benchmark::State& st) {
  BM_highKernel<HighVectorKernels, 1>(st);
}
void BM_ownzoriScaleKeepTransformAdd4x4_H264High_32s16u_ref(benchmark::State& st) {
  BM_highKernel<HighPlainKernels, 1>(st);
}
void BM_ownzoriScaleTransformAdd8x8_H264High_32s16u(benchmark::State& st) { BM_highKernel<HighVectorKernels, 2>(st); }
void BM_ownzoriScaleTransformAdd8x8_H264High_32s16u_ref(benchmark::State& st) {
  BM_highKernel<HighPlainKernels, 2>(st);
}
void BM_ownzoriScaleTransformAdd4x4_H264High_16s8u(benchmark::State& st) { BM_highKernel<HighVectorKernels, 3>(st); }
void BM_ownzoriScaleTransformAdd4x4_H264High_16s8u_ref(benchmark::State& st) {
  BM_highKernel<HighPlainKernels, 3>(st);
}
BENCHMARK(BM_ownzoriScaleTransformAdd4x4_H264High_16s8u);
BENCHMARK(BM_ownzoriScaleTransformAdd4x4_H264High_16s8u_ref);
BENCHMARK(BM_ownzoriScaleTransformAdd4x4_H264High_32s16u);
BENCHMARK(BM_ownzoriScaleTransformAdd4x4_H264High_32s16u_ref);
BENCHMARK(BM_ownzoriScaleKeepTransformAdd4x4_H264High_32s16u);
BENCHMARK(BM_ownzoriScaleKeepTransformAdd4x4_H264High_32s16u_ref);
BENCHMARK(BM_ownzoriScaleTransformAdd8x8_H264High_32s16u);
BENCHMARK(BM_ownzoriScaleTransformAdd8x8_H264High_32s16u_ref);

// The export (all four blocks DC-predicted, nothing coded, as a decoder's
// prediction-only call).
void BM_zoriReconstructLumaIntra8x8_H264High_32s16u_IP1R(benchmark::State& st) {
  // Differs from BM_ReconstructLumaIntra8x8High in its mask, 0 against 0xF, as well as in its
  // entry point, so the gap between the two is not the cost of the export alone.
  runHigh(st, 10, 40, 0, [](HighData& d) { return zoriReconstructLumaIntra8x8_H264High_32s16u_IP1R(&d.rec[0], d.modes.data(), 0); });
}
BENCHMARK(BM_zoriReconstructLumaIntra8x8_H264High_32s16u_IP1R);

}  // namespace
}  // namespace zorvc
