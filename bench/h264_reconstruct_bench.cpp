// One macroblock per call for the reconstruction forms, with typical
// coded-block patterns (all coded, half coded, DC only), and the vector
// residual kernels beside their plain forms.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "h264/reconstruct/recon_kernels.h"
#include "h264/reconstruct/recon_layout.h"
#include "zorvc.h"

namespace {

// The values double as benchmark arguments: patterns registers them and run casts st.range(0) back
// to Pattern.
enum Pattern { kAll, kHalf, kDc };

// Holds the buffers one benchmark works on. The generator has a fixed seed, so two objects built
// for the same pattern start out identical, which lets a kernel and its plain form begin from the
// same pixels and coefficients.
struct Data {
  std::vector<uint8_t> plane;
  std::vector<int16_t> coeffs;
  // 64 entries, enough for an 8x8 scaling table, and all equal to 16. The 4x4 and 8x8 forms share
  // it, and the chroma forms pass it twice, once for each component.
  std::vector<int16_t> ls;
  // One entry for each 4x4 luma block of a macroblock. The value 2 is DC prediction in H.264 for
  // 4x4 and 8x8 intra blocks.
  std::vector<int32_t> modes;
  int32_t step = 64;
  // The macroblock starts at row 2, column 16, so that intra prediction finds samples above and to
  // the left inside the plane. Its 16 rows end at row 17 of 24. The chroma benchmarks with two
  // planes place the second one 8 rows further down, at rows 10 to 17.
  uint8_t* mb() { return plane.data() + 2 * step + 16; }
  explicit Data(Pattern p) : plane(64 * 24, 0), coeffs(1024, 0), ls(64, 16), modes(16, 2) {
    std::mt19937 g(7);
    // Samples lie in 64..191, away from both ends of the 8-bit range, so small residuals do not
    // saturate at the start.
    for (auto& s : plane) s = uint8_t(64 + g() % 128);
    // Coefficients lie in -10..10. For kDc only indexes that are multiples of 16 get a random
    // value, which is the first coefficient of each 4x4 block: index 16 is drawn, 17 to 31 are
    // zero.
    for (size_t i = 0; i < coeffs.size(); ++i)
      coeffs[i] = (p == kDc && i % 16 != 0) ? 0 : int16_t(int(g() % 21) - 10);
  }
};

// Luma bits 1..16: all, every other pair, all (DC-only coefficients).
uint32_t lumaCbp(Pattern p) { return p == kHalf ? 0x0CCCCu << 1 : 0x1FFFEu; }
// Bits 17 and 18 are set in every pattern and are the only ones for kDc. Bits 19 to 22 and 23 to
// 26 are the two groups of four AC blocks. kAll sets 17 to 26; kHalf adds 20 and 22 from the first
// group and 23 and 25 from the second, so half the AC blocks of each component are coded.
uint32_t chromaCbp(Pattern p) { return p == kAll ? 0x7FE0000u : p == kHalf ? 0x0560000u | (0x5u << 23) : 0x60000u; }

// Runs f(d, &c) in the timed loop on one Data object built beforehand. f gets the address of a
// coefficient pointer, which it may move forward, and returns a value that is kept alive. The
// plane is not refilled between iterations, so a pass starts from the pixels the previous one
// left.
template <class F>
void run(benchmark::State& st, F f) {
  Data d(Pattern(st.range(0)));
  for (auto _ : st) {
    // Rewound for every pass, because the reconstruction forms advance the pointer past the
    // coefficients they use. Without this the reads would move on through the buffer and run off
    // its end.
    int16_t* c = d.coeffs.data();
    benchmark::DoNotOptimize(f(d, &c));
    benchmark::ClobberMemory();
  }
}

void patterns(benchmark::internal::Benchmark* b) {
  b->ArgName("pattern(all,half,dc)")->Arg(kAll)->Arg(kHalf)->Arg(kDc);
}

// Defines and registers BM_<name> for the three patterns. expr is pasted into a lambda, so it can
// use d for the buffers, c for the coefficient pointer's address and st for the pattern, and it
// must yield a value for run to keep. Its commas have to sit inside the call's parentheses, or the
// preprocessor would split it into further arguments.
#define ZORVC_BENCH_MB(name, expr)                                                        \
  void BM_##name(benchmark::State& st) {                                                 \
    run(st, [&](Data& d, int16_t** c) { return (expr); });                                \
  }                                                                                       \
  BENCHMARK(BM_##name)->Apply(patterns);

// The coded-block argument changes with the form. Whole-macroblock 4x4 forms take lumaCbp as it
// is, with blocks from bit 1. The 16x16 intra forms also set bit 0, and for kDc pass that bit
// alone. Half-macroblock forms shift right by one, so blocks start at bit 0: 0x1FFFE becomes
// 0xFFFF. The 8x8 forms use one bit per 8x8 block, 0xF or 0x5, and 0x3 or 0x1 for half a
// macroblock. P2R calls pass two plane pointers, C2R calls a single one.
ZORVC_BENCH_MB(ReconstructLumaInterMB, zoriReconstructLumaInterMB_H264_16s8u_C1R(c, d.mb(), d.step,
                                                                                 lumaCbp(Pattern(st.range(0))), 28))
ZORVC_BENCH_MB(ReconstructLumaInter4x4MB,
               zoriReconstructLumaInter4x4MB_H264_16s8u_C1R(c, d.mb(), d.step, lumaCbp(Pattern(st.range(0))), 28,
                                                            d.ls.data(), 0))
ZORVC_BENCH_MB(zoriReconstructLumaInter8x8MB_H264_16s8u_C1R,
               zoriReconstructLumaInter8x8MB_H264_16s8u_C1R(c, d.mb(), d.step, st.range(0) == kHalf ? 0x5u : 0xFu,
                                                            28, d.ls.data(), 0))
ZORVC_BENCH_MB(ReconstructLumaIntra16x16MB,
               zoriReconstructLumaIntra16x16MB_H264_16s8u_C1R(c, d.mb(), d.step, 2,
                                                              st.range(0) == kDc ? 1u : lumaCbp(Pattern(st.range(0))) | 1,
                                                              28, 0))
ZORVC_BENCH_MB(ReconstructLumaIntraMB, zoriReconstructLumaIntraMB_H264_16s8u_C1R(
                                           c, d.mb(), d.step, d.modes.data(), lumaCbp(Pattern(st.range(0))), 28, 0))
ZORVC_BENCH_MB(ReconstructLumaIntra8x8MB,
               zoriReconstructLumaIntra8x8MB_H264_16s8u_C1R(c, d.mb(), d.step, d.modes.data(),
                                                            st.range(0) == kHalf ? 0x5u : 0xFu, 28, 0, d.ls.data(), 0))
ZORVC_BENCH_MB(ReconstructChromaInterMB_P2R,
               zoriReconstructChromaInterMB_H264_16s8u_P2R(c, d.mb(), d.mb() + 8 * d.step, d.step,
                                                           chromaCbp(Pattern(st.range(0))), 28))
ZORVC_BENCH_MB(ReconstructChromaInterMB_C2R, zoriReconstructChromaInterMB_H264_16s8u_C2R(
                                                 c, d.mb(), d.step, chromaCbp(Pattern(st.range(0))), 28))
ZORVC_BENCH_MB(ReconstructChromaInter4x4MB_C2R,
               zoriReconstructChromaInter4x4MB_H264_16s8u_C2R(c, d.mb(), d.step, chromaCbp(Pattern(st.range(0))), 28,
                                                              28, d.ls.data(), d.ls.data(), 0))
ZORVC_BENCH_MB(ReconstructChromaIntraMB_P2R,
               zoriReconstructChromaIntraMB_H264_16s8u_P2R(c, d.mb(), d.mb() + 8 * d.step, d.step, 0,
                                                           chromaCbp(Pattern(st.range(0))), 28, 0))
ZORVC_BENCH_MB(ReconstructChromaIntraMB_C2R, zoriReconstructChromaIntraMB_H264_16s8u_C2R(
                                                 c, d.mb(), d.step, 0, chromaCbp(Pattern(st.range(0))), 28, 0))

ZORVC_BENCH_MB(ReconstructLumaIntra4x4MB,
               zoriReconstructLumaIntra4x4MB_H264_16s8u_C1R(c, d.mb(), d.step, d.modes.data(),
                                                            lumaCbp(Pattern(st.range(0))), 28, 0, d.ls.data(), 0))
ZORVC_BENCH_MB(ReconstructLumaIntraHalfMB,
               zoriReconstructLumaIntraHalfMB_H264_16s8u_C1R(c, d.mb(), d.step, d.modes.data(),
                                                             lumaCbp(Pattern(st.range(0))) >> 1, 28, 0))
ZORVC_BENCH_MB(ReconstructLumaIntraHalf4x4MB,
               zoriReconstructLumaIntraHalf4x4MB_H264_16s8u_C1R(c, d.mb(), d.step, d.modes.data(),
                                                                lumaCbp(Pattern(st.range(0))) >> 1, 28, 0,
                                                                d.ls.data(), 0))
ZORVC_BENCH_MB(ReconstructLumaIntra_16x16MB,
               zoriReconstructLumaIntra_16x16MB_H264_16s8u_C1R(c, d.mb(), d.step, 2,
                                                               st.range(0) == kDc ? 1u
                                                                                  : lumaCbp(Pattern(st.range(0))) | 1,
                                                               28, 0, d.ls.data(), 0))
ZORVC_BENCH_MB(ReconstructLumaIntraHalf8x8MB,
               zoriReconstructLumaIntraHalf8x8MB_H264_16s8u_C1R(c, d.mb(), d.step, d.modes.data(),
                                                                st.range(0) == kHalf ? 0x1u : 0x3u, 28, 0,
                                                                d.ls.data(), 0))
ZORVC_BENCH_MB(ReconstructChromaInter4x4MB_P2R,
               zoriReconstructChromaInter4x4MB_H264_16s8u_P2R(c, d.mb(), d.mb() + 8 * d.step, d.step,
                                                              chromaCbp(Pattern(st.range(0))), 28, 28, d.ls.data(),
                                                              d.ls.data(), 0))
ZORVC_BENCH_MB(ReconstructChromaIntra4x4MB_P2R,
               zoriReconstructChromaIntra4x4MB_H264_16s8u_P2R(c, d.mb(), d.mb() + 8 * d.step, d.step, 0,
                                                              chromaCbp(Pattern(st.range(0))), 28, 28, 0, d.ls.data(),
                                                              d.ls.data(), 0))
ZORVC_BENCH_MB(ReconstructChromaIntra4x4MB_C2R,
               zoriReconstructChromaIntra4x4MB_H264_16s8u_C2R(c, d.mb(), d.step, 0, chromaCbp(Pattern(st.range(0))),
                                                              28, 28, 0, d.ls.data(), d.ls.data(), 0))
ZORVC_BENCH_MB(ReconstructChromaIntraHalfsMB_P2R,
               zoriReconstructChromaIntraHalfsMB_H264_16s8u_P2R(c, d.mb(), d.mb() + 8 * d.step, d.step, 0,
                                                                chromaCbp(Pattern(st.range(0))), 28, 0, 1))
ZORVC_BENCH_MB(ReconstructChromaIntraHalvesMB_C2R,
               zoriReconstructChromaIntraHalvesMB_H264_16s8u_C2R(c, d.mb(), d.step, 0, chromaCbp(Pattern(st.range(0))),
                                                                 28, 0, 1))
ZORVC_BENCH_MB(ReconstructChromaIntraHalfs4x4MB_P2R,
               zoriReconstructChromaIntraHalfs4x4MB_H264_16s8u_P2R(c, d.mb(), d.mb() + 8 * d.step, d.step, 0,
                                                                   chromaCbp(Pattern(st.range(0))), 28, 28, 0, 1,
                                                                   d.ls.data(), d.ls.data(), 0))

// The luma inter macroblock walked with the plain kernels: the reference of
// the form.
void BM_ReconstructLumaInterMB_ref(benchmark::State& st) {
  run(st, [&](Data& d, int16_t** c) {
    const uint32_t cbp = lumaCbp(Pattern(st.range(0)));
    // Local read position; the caller's pointer is updated once, after the walk, as the forms
    // themselves do.
    int16_t* k = *c;
    // Blocks are taken in pairs because in H.264 block order an even block and the next one are
    // horizontal neighbours, which lets one 8x4 call cover both.
    for (int b = 0; b < 16; b += 2) {
      const zorvc::Block4x4Layout& l = zorvc::Block4x4LayoutTable[b];
      uint8_t* p = d.mb() + zorvc::blockOffset(l.x, l.y, d.step);
      // Block b has its flag at bit b + 1. For kHalf the mask is 0x19998, so b = 0 finds bits 1
      // and 2 clear and skips the pair, while b = 2 finds bits 3 and 4 set.
      const bool left = zorvc::cbpBit(cbp, 1 + b), right = zorvc::cbpBit(cbp, 2 + b);
      if (left && right) {
        zorvc::ref::ownzoriDequantTransformAddLuma8x4_H264_16s8u(p, d.step, p, d.step, k, 28);
        // Two blocks of 16 coefficients. Uncoded blocks take no space in the buffer, so k moves
        // only for coded ones: kAll uses 8 * 32 = 256 coefficients and kHalf 4 * 32 = 128.
        k += 32;
      } else if (left || right) {
        // A lone coded block goes through the 4x4 kernel, 4 pixels further right if it is the
        // second of the pair. Its coefficients are next in the buffer either way.
        uint8_t* q = right ? p + 4 : p;
        zorvc::ref::ownzoriDequantTransformAddLuma4x4_H264_16s8u(q, d.step, q, d.step, k, 28);
        k += 16;
      }
    }
    *c = k;
    // Gives run a value to keep, in the place of the status the exported forms return.
    return 0;
  });
}
BENCHMARK(BM_ReconstructLumaInterMB_ref)->Apply(patterns);

// ---- kernels beside their plain forms ------------------------------------------------

#define ZORVC_BENCH_KERNEL(name, call)                                               \
  void BM_##name(benchmark::State& st) {                                            \
    Data d(kAll);                                                                    \
    for (auto _ : st) {                                                              \
      namespace K = zorvc;                                                           \
      call;                                                                          \
      benchmark::ClobberMemory();                                                    \
    }                                                                                \
  }                                                                                  \
  BENCHMARK(BM_##name);                                                              \
  void BM_##name##_ref(benchmark::State& st) {                                       \
    Data d(kAll);                                                                    \
    for (auto _ : st) {                                                              \
      namespace K = zorvc::ref;                                                      \
      call;                                                                          \
      benchmark::ClobberMemory();                                                    \
    }                                                                                \
  }                                                                                  \
  BENCHMARK(BM_##name##_ref);

// Each use compiles the same call twice, with K naming zorvc and then zorvc::ref, so a kernel
// needs matching signatures in both namespaces. Both versions start from their own Data(kAll) and
// therefore from equal contents. Source and destination are the same block where a kernel takes
// both, so results build up in the plane from one iteration to the next. Coefficient pointers are
// passed by value here and need no rewinding. The AC form takes two coefficient pointers, one 64
// entries into the buffer and one at its start.
ZORVC_BENCH_KERNEL(ownzoriDequantTransformAddLuma4x4_H264_16s8u,
                   K::ownzoriDequantTransformAddLuma4x4_H264_16s8u(d.mb(), d.step, d.mb(), d.step, d.coeffs.data(), 28))
ZORVC_BENCH_KERNEL(ownzoriDequantTransformAddLuma8x4_H264_16s8u,
                   K::ownzoriDequantTransformAddLuma8x4_H264_16s8u(d.mb(), d.step, d.mb(), d.step, d.coeffs.data(), 28))
ZORVC_BENCH_KERNEL(ownzoriDequantTransformAddAC8x4_H264_16s8u,
                   K::ownzoriDequantTransformAddAC8x4_H264_16s8u(d.mb(), d.step, d.mb(), d.step, d.coeffs.data() + 64,
                                                              d.coeffs.data(), 28))
ZORVC_BENCH_KERNEL(ownzoriAddDC8x4_H264_16s8u,
                   K::ownzoriAddDC8x4_H264_16s8u(d.mb(), d.step, d.mb(), d.step, d.coeffs.data()))
ZORVC_BENCH_KERNEL(ownzoriScaleTransformAdd4x4_H264_16s8u,
                   K::ownzoriScaleTransformAdd4x4_H264_16s8u(d.mb(), d.coeffs.data(), d.ls.data(), nullptr, d.mb(),
                                                          d.step, d.step, 0, 0, 0, 1))
ZORVC_BENCH_KERNEL(ownzoriScaleTransformAdd8x8_H264_16s8u,
                   K::ownzoriScaleTransformAdd8x8_H264_16s8u(d.mb(), d.coeffs.data(), d.ls.data(), d.step, 2, 2, 0))
ZORVC_BENCH_KERNEL(ownzoriDequantTransformAddUV4x4_H264_16s8u_C2R,
                   K::ownzoriDequantTransformAddUV4x4_H264_16s8u_C2R(d.coeffs.data(), d.coeffs.data() + 16, d.mb(),
                                                                  d.step, 1, 40, 1, -40, 28))
ZORVC_BENCH_KERNEL(ownzoriAddDCUV4x4_H264_16s8u_C2R, K::ownzoriAddDCUV4x4_H264_16s8u_C2R(d.mb(), d.step, 40, -40))

}  // namespace
