// H.264 encoder residual tools: each vector kernel beside its plain form,
// and the exports compared with peer kernels.
#include <benchmark/benchmark.h>

#include <random>

#include "h264/residual/cavlc_analysis.h"
#include "h264/residual/forward_kernels.h"
#include "h264/residual/quant_kernels.h"
#include "zorvc.h"

namespace {

namespace z = zorvc;

// Times the encoder's residual tools: forward transforms, quantisers and the CAVLC analysis of a
// block. BENCH_PAIR expands to one benchmark for a vector kernel and one for its plain form, with
// the same buffers and seed, so the two start from equal input; the later functions mostly time
// public exports one by one. Random inputs are made before the timed loop by fill, which draws
// uniformly from lo to hi, both included, with a fixed seed. ClobberMemory ends each iteration so
// that stored results count as used.
template <class T>
void fill(T* p, int n, int lo, int hi, unsigned seed = 1) {
  std::mt19937 g(seed);
  std::uniform_int_distribution<int> d(lo, hi);
  for (int i = 0; i < n; ++i) p[i] = T(d(g));
}

// Quantisable coefficients: mostly small, as after a 4x4 transform.
template <class T>
void coefficients(T* p, int n) {
  fill(p, n, -600, 600, 2);
}

// Maps raster position to scan index, the inverse of kZigzag: position 4 has index 2, and
// kZigzag[2] is 4. The two are not interchangeable.
const int16_t kScan4x4[16] = {0, 1, 5, 6, 2, 4, 7, 12, 3, 8, 11, 13, 9, 10, 14, 15};
const int32_t kZigzag[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};

// The identity order, which the 8x8 quantiser pairs also pass as their scale table, with values 0
// to 63. It is filled again on every call, and where the call stands inside a timed expression
// that work is part of the loop, for both twins.
int16_t* scan8x8() {
  static int16_t s[64];
  for (int i = 0; i < 64; ++i) s[i] = int16_t(i);
  return s;
}

// simd and plain are pasted into the loop and must use the names a16, b16, a32 and b32; the void
// casts quiet warnings about those an expression leaves out. The inputs span -255 to 255, the
// range of differences between 8-bit samples. DoNotOptimize on the inputs keeps the compiler from
// treating them as known and moving the call out of the loop.
#define BENCH_PAIR(name, simd, plain)                  \
  void BM_##name(benchmark::State& st) {               \
    alignas(16) int16_t a16[64], b16[64];              \
    alignas(16) int32_t a32[64], b32[64];              \
    fill(a16, 64, -255, 255);                          \
    fill(a32, 64, -255, 255);                          \
    (void)a16, (void)b16, (void)a32, (void)b32;        \
    for (auto _ : st) {                                \
      benchmark::DoNotOptimize(a16), benchmark::DoNotOptimize(a32); \
      simd;                                            \
      benchmark::DoNotOptimize(b16), benchmark::DoNotOptimize(b32); \
      benchmark::ClobberMemory();                      \
    }                                                  \
  }                                                    \
  BENCHMARK(BM_##name);                                \
  void BM_##name##_ref(benchmark::State& st) {         \
    alignas(16) int16_t a16[64], b16[64];              \
    alignas(16) int32_t a32[64], b32[64];              \
    fill(a16, 64, -255, 255);                          \
    fill(a32, 64, -255, 255);                          \
    (void)a16, (void)b16, (void)a32, (void)b32;        \
    for (auto _ : st) {                                \
      benchmark::DoNotOptimize(a16), benchmark::DoNotOptimize(a32); \
      plain;                                           \
      benchmark::DoNotOptimize(b16), benchmark::DoNotOptimize(b32); \
      benchmark::ClobberMemory();                      \
    }                                                  \
  }                                                    \
  BENCHMARK(BM_##name##_ref);

// Plain forms with two template arguments are wrapped in parentheses, or the comma between them
// would split the macro argument.
BENCH_PAIR(fwd4x4Sat16, z::fwd4x4Sat16(a16, b16), z::ref::fwd4x4<z::OpSat16>(a16, b16))
BENCH_PAIR(fwd4x4Wrap16, z::fwd4x4Wrap16(a16, b16), z::ref::fwd4x4<z::OpWrap16>(a16, b16))
BENCH_PAIR(fwd4x4Wrap32, z::fwd4x4Wrap32(a32, b32), z::ref::fwd4x4<z::OpWrap32>(a32, b32))
BENCH_PAIR(lumaDcWrap16, z::lumaDcWrap16(a16, b16), z::ref::lumaDc<z::OpWrap16>(a16, b16))
BENCH_PAIR(lumaDcWrap32, z::lumaDcWrap32(a32, b32), z::ref::lumaDc<z::OpWrap32>(a32, b32))
BENCH_PAIR(lumaDcSatFold, z::lumaDcSatFold(a16, b16), z::ref::lumaDcSatFold(a16, b16))
BENCH_PAIR(chromaDc2x2Sat16, z::chromaDc2x2Sat16(a16, b16), (z::ref::chromaDc2x2<z::OpSat16, z::OpSat16>(a16, b16)))
BENCH_PAIR(chromaDc2x4Mixed16, z::chromaDc2x4Mixed16(a16, b16),
           (z::ref::chromaDc2x4<z::OpSat16, z::OpWrap16>(a16, b16)))
BENCH_PAIR(chromaDc2x4Wrap32, z::chromaDc2x4Wrap32(a32, b32),
           (z::ref::chromaDc2x4<z::OpWrap32, z::OpWrap32>(a32, b32)))
BENCH_PAIR(fwd8x8Sat16, z::fwd8x8Sat16(a16, b16), z::ref::fwd8x8<z::OpSat16>(a16, b16))
BENCH_PAIR(fwd8x8Wrap32, z::fwd8x8Wrap32(a16, b32), z::ref::fwd8x8<z::OpWrap32>(a16, b32))

const z::QuantParams kQ{17, (1 << 17) / 3};
// kQ holds 17 and 131072 / 3 = 43690, a third of 1 << 17. The vector kernels take the block size
// as a template argument and the plain ones as a run-time value. DoNotOptimize keeps the returned
// value in use, as the macro does only for the buffers.
BENCH_PAIR(quant16_4x4, benchmark::DoNotOptimize(z::quant16<16, false, false>(a16, b16, z::kQuantScale4x4Default[2].data(), kQ, kScan4x4)),
           benchmark::DoNotOptimize((z::ref::quant16<false, false>(a16, b16, 16, z::kQuantScale4x4Default[2].data(), kQ, kScan4x4))))
BENCH_PAIR(quant16_8x8, benchmark::DoNotOptimize(z::quant16<64, true, false>(a16, b16, scan8x8(), kQ, scan8x8())),
           benchmark::DoNotOptimize((z::ref::quant16<true, false>(a16, b16, 64, scan8x8(), kQ, scan8x8()))))
BENCH_PAIR(quantWide_4x4, benchmark::DoNotOptimize((z::quantWide<16, false>(a32, b32, z::kQuantScale4x4Default32[2].data(), kQ, kScan4x4))),
           benchmark::DoNotOptimize((z::ref::quant32<false>(a32, b32, 16, z::kQuantScale4x4Default32[2].data(), kQ, kScan4x4))))
BENCH_PAIR(quantWide_8x8, benchmark::DoNotOptimize((z::quantWide<64, false>(a32, b32, scan8x8(), kQ, scan8x8()))),
           benchmark::DoNotOptimize((z::ref::quant32<false>(a32, b32, 64, scan8x8(), kQ, scan8x8()))))

// ---- the exports set beside peer kernels ----

void BM_zoriTransformPrediction_H264_8u16s_C1(benchmark::State& st) {
  alignas(16) uint8_t pix[64];
  alignas(16) int16_t d[16];
  fill(pix, 64, 0, 255);
  for (auto _ : st) {
    // A step of 16 over 64 bytes gives exactly four rows, of which a 4x4 block needs the first
    // four columns.
    zoriTransformPrediction_H264_8u16s_C1(pix, 16, d);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_zoriTransformPrediction_H264_8u16s_C1);

// A forward transform export on N residual values.
template <int N, class F>
void forwardExport(benchmark::State& st, F transform, int range = 255) {
  alignas(16) int16_t s[N], d[N];
  fill(s, N, -range, range);
  for (auto _ : st) {
    transform(s, d);
    benchmark::ClobberMemory();
  }
}
void BM_zoriTransformResidual4x4Fwd_H264_16s_C1(benchmark::State& st) {
  forwardExport<16>(st, zoriTransformResidual4x4Fwd_H264_16s_C1);
}
BENCHMARK(BM_zoriTransformResidual4x4Fwd_H264_16s_C1);
void BM_zoriTransformFwdLuma8x8_H264_16s_C1(benchmark::State& st) {
  forwardExport<64>(st, zoriTransformFwdLuma8x8_H264_16s_C1);
}
BENCHMARK(BM_zoriTransformFwdLuma8x8_H264_16s_C1);
// Values beyond the differences of 8-bit blocks.
void BM_zoriTransformFwdLuma8x8_H264_16s_C1_wide(benchmark::State& st) {
  forwardExport<64>(st, zoriTransformFwdLuma8x8_H264_16s_C1, 4000);
}
BENCHMARK(BM_zoriTransformFwdLuma8x8_H264_16s_C1_wide);

void BM_lumaDcTransform(benchmark::State& st) {
  alignas(16) int16_t s[16], d[16];
  // Sixteen 8-bit differences sum to at most 16 * 255 = 4080, so 4000 is close to the largest DC
  // value a 4x4 block can bring here.
  fill(s, 16, -4000, 4000);
  for (auto _ : st) {
    z::lumaDcWrap16(s, d);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_lumaDcTransform);

void BM_zoriQuantizeResidual4x4Fwd_H264_16s_C1(benchmark::State& st) {
  alignas(16) int16_t s[16], d[16];
  coefficients(s, 16);
  int32_t n, l;
  for (auto _ : st) {
    zoriQuantizeResidual4x4Fwd_H264_16s_C1(s, d, &n, &l, nullptr, kScan4x4, 26, 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_zoriQuantizeResidual4x4Fwd_H264_16s_C1);

void BM_zoriQuantLuma8x8_H264_16s_C1(benchmark::State& st) {
  alignas(16) int16_t s[64], d[64], t[64];
  coefficients(s, 64);
  fill(t, 64, 8000, 20000);
  int32_t n, l;
  for (auto _ : st) {
    zoriQuantLuma8x8_H264_16s_C1(s, d, 4, 1, scan8x8(), t, &n, &l);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_zoriQuantLuma8x8_H264_16s_C1);

// A typical quantised block: a few levels at low frequencies.
void BM_zoriEncodeCoeffsCAVLC_H264_16s(benchmark::State& st) {
  // In zigzag order this reads 7, -3, 2, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 1, 0. That is seven
  // nonzero levels with eight zeros before the last one. The final four levels are all 1 or -1,
  // but CAVLC counts at most three as trailing ones.
  alignas(16) int16_t s[16] = {7, -3, 0, 1, 2, 0, 0, -1, 1, 0, 0, 0, 0, 0, 1, 0};
  uint8_t t1, sg, tc, tz, runs[16];
  int16_t lv[16];
  for (auto _ : st) {
    zoriEncodeCoeffsCAVLC_H264_16s(s, 0, kZigzag, 15, &t1, &sg, &tc, &tz, lv, runs);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_zoriEncodeCoeffsCAVLC_H264_16s);

void BM_cavlcAnalyse_ref(benchmark::State& st) {
  alignas(16) int16_t s[16] = {7, -3, 0, 1, 2, 0, 0, -1, 1, 0, 0, 0, 0, 0, 1, 0};
  uint8_t t1, sg, tc, tz, runs[16];
  int16_t lv[16];
  for (auto _ : st) {
    int16_t g[16];
    // The plain analysis takes values already in scan order, so the gather is done inside the
    // timed loop, to match the export, which is given kZigzag. For k = 2 it reads s[4], which is
    // 2.
    for (int k = 0; k < 16; ++k) g[k] = s[kZigzag[k]];
    z::ref::cavlcAnalyse(g, 16, z::CavlcBlockSyntax<int16_t>{&t1, &sg, &tc, &tz, lv, runs});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_cavlcAnalyse_ref);

}  // namespace

namespace {

// The frame and the gather alone: a block without coefficients.
void BM_zoriEncodeCoeffsCAVLC_H264_16s_empty(benchmark::State& st) {
  alignas(16) int16_t s[16] = {};
  uint8_t t1, sg, tc, tz, runs[16];
  int16_t lv[16];
  for (auto _ : st) {
    // The arguments match those of BM_zoriEncodeCoeffsCAVLC_H264_16s, so the difference in time is
    // what that block's seven nonzero levels cost.
    zoriEncodeCoeffsCAVLC_H264_16s(s, 0, kZigzag, 15, &t1, &sg, &tc, &tz, lv, runs);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_zoriEncodeCoeffsCAVLC_H264_16s_empty);

}  // namespace
