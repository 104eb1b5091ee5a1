/*
 * Times video processing routines, from single-row deinterlacing and low-pass filters to
 * whole-plane denoising, 4:2:0 conversion, masked smoothing and downscaling. Row filters share the
 * Rows input and run through rowBench, while the plane benchmarks allocate their own buffers
 * before the loop, so setup is not timed. A name ending in _ref marks the slower side of a pair,
 * but what that means varies: a function in ref, a general path chosen by a flag, or, for the
 * resizer, the rotated case. Byte counts are set after each loop so that results also appear as
 * throughput.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "videoproc/adaptive.h"
#include "videoproc/cast.h"
#include "videoproc/convert.h"
#include "videoproc/deinterlace_kernels.h"
#include "videoproc/lowpass.h"
#include "videoproc/smooth.h"
#include "zorvc/videoproc.h"

namespace {

using namespace zorvc;

// Row buffers, strides and throughput figures below derive from this width.
constexpr int32_t kRow = 720;  // one row of a standard-definition picture

// Eight neighbouring rows of pixels from 96 to 159, plus a 512-entry weight table. The fixed seed
// gives each instance the same contents, so both sides of a pair see equal data.
struct Rows {
  std::vector<uint8_t> data;
  std::vector<uint16_t> table;
  Rows() : data(size_t(kRow + 32) * 8), table(512) {
    std::mt19937 g(5);
    for (auto& v : data) v = uint8_t(g() % 64 + 96);
    // The second half holds the complement of the first, so each pair of weights adds up to 256. A
    // weight of 100 at i is matched by 156 at 256 + i. The comma keeps the order: the first entry
    // must be stored before the second reads it.
    for (int i = 0; i < 256; ++i) table[size_t(i)] = uint16_t(g() % 257), table[size_t(256 + i)] = uint16_t(256 - table[size_t(i)]);
  }
  // Rows are 752 bytes apart and start 8 bytes in, which leaves 8 bytes before and 24 after the
  // 720 pixels for filters that read past either end. k runs from 0 to 7.
  const uint8_t* r(int k) const { return data.data() + size_t(kRow + 32) * k + 8; }
};

// Taking the callable as a template parameter lets the compiler inline it, so the harness adds
// little to a short row. The pointer passed to DoNotOptimize and the memory clobber together keep
// the stores to out alive.
template <class F>
void rowBench(benchmark::State& st, F f) {
  Rows rows;
  std::vector<uint8_t> out(kRow + 16);
  for (auto _ : st) {
    f(rows, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Counts a full row per iteration, also for filters that are given a slightly shorter range.
  st.SetBytesProcessed(int64_t(st.iterations()) * kRow);
}

// The result holds bare pointers into r, so it must not outlive that object. Some rows serve
// twice, for example row 1 is both f[1][0] and cur.
MotionRowArgs motionArgs(const Rows& r) {
  MotionRowArgs m{};
  for (int k = 0; k < 4; ++k) m.f[k][0] = r.r(k), m.f[k][1] = r.r(k + 4);
  m.cur = r.r(1), m.prev = r.r(2), m.a = r.r(5), m.b = r.r(6), m.threshold = 8, m.stillCheck = true;
  return m;
}
// Members not listed, such as slope, intercept and lineWeights, keep their defaults, so this form
// blends by table lookup. The pointers are borrowed from r.
BlendRowArgs blendArgs(const Rows& r) {
  return BlendRowArgs{r.r(0), r.r(1), r.r(2), r.r(3), r.r(4), r.r(5), r.r(6), r.r(7), r.table.data()};
}

// Defines and registers a pair of benchmarks from one argument list. The arguments are pasted into
// a lambda and may use its parameters r (the input rows) and o (the output row). The function must
// exist in both zorvc and zorvc::ref and accept the same arguments.
#define VP_ROW_BENCH(fn, ...)                                                                      \
  void BM_##fn(benchmark::State& st) {                                                             \
    rowBench(st, [](const Rows& r, uint8_t* o) { zorvc::fn(__VA_ARGS__); });                       \
  }                                                                                                \
  BENCHMARK(BM_##fn);                                                                              \
  void BM_##fn##_ref(benchmark::State& st) {                                                       \
    rowBench(st, [](const Rows& r, uint8_t* o) { zorvc::ref::fn(__VA_ARGS__); });                  \
  }                                                                                                \
  BENCHMARK(BM_##fn##_ref);

VP_ROW_BENCH(spatialRow, r.r(0), r.r(1), o, 1, kRow - 1, 1)
VP_ROW_BENCH(medianThresholdRow, r.r(0), r.r(1), r.r(2), o, kRow, 9)
VP_ROW_BENCH(median3Row, r.r(0), r.r(1), r.r(2), o, kRow)
VP_ROW_BENCH(triangleRow, r.r(0), r.r(1), r.r(2), o, kRow, 128)
VP_ROW_BENCH(blendRow, blendArgs(r), o, 1, kRow - 1, 1)
VP_ROW_BENCH(motionRow, motionArgs(r), o, kRow)

// Weights on the state's line (thresholds 10, 40; values 0, 1), computed.
void blendLineBench(benchmark::State& st, bool vector) {
  // A second Rows beside the one inside rowBench, because the argument struct is built once
  // outside the lambda and needs rows that live through the whole run.
  Rows rows;
  std::vector<uint16_t> line(512);
  // The clamp flattens both ends of the ramp: i = 9 gives -4 and becomes 0, i = 10 gives 5, i = 37
  // gives 248, and i = 38 gives 257 and becomes 256. The complement for i = 10 is 251.
  for (int i = 0; i < 256; ++i) line[size_t(i)] = uint16_t(std::clamp(-85 + 9 * i, 0, 256)), line[size_t(256 + i)] = uint16_t(256 - line[size_t(i)]);
  BlendRowArgs a = blendArgs(rows);
  // Slope and intercept repeat the numbers the table was built from. Change them together, or the
  // table and the line would describe different weights.
  a.table = line.data(), a.slope = 9, a.intercept = -85, a.lineWeights = true;
  rowBench(st, [&](const Rows&, uint8_t* o) {
    if (vector) zorvc::blendRow(a, o, 1, kRow - 1, 1);
    else zorvc::ref::blendRow(a, o, 1, kRow - 1, 1);
  });
}
void BM_blendRowLine(benchmark::State& st) { blendLineBench(st, true); }
void BM_blendRowLine_ref(benchmark::State& st) { blendLineBench(st, false); }
BENCHMARK(BM_blendRowLine);
BENCHMARK(BM_blendRowLine_ref);
VP_ROW_BENCH(ownzoriEdgeMaskRoberts_8u_C1R, r.r(0), o, 1, kRow, kRow + 32, 6)

void BM_lowpass3x3Row(benchmark::State& st) {
  rowBench(st, [](const Rows& r, uint8_t* o) {
    // The vertical pass comes first and fills 722 columns, because the horizontal pass needs one
    // neighbour on each side to produce 720 pixels. The intermediate is 16 bits wide to hold
    // values above a byte.
    uint16_t buf[kRow + 2];
    lowpassVert3x3_8u(r.r(0), buf, kRow + 2, kRow + 32);
    lowpassHorz3x3_8u_C1(buf, o, kRow);
  });
}
BENCHMARK(BM_lowpass3x3Row);
void BM_lowpass3x3Row_ref(benchmark::State& st) {
  rowBench(st, [](const Rows& r, uint8_t* o) {
    uint16_t buf[kRow + 2];
    ref::lowpassVert3x3_8u(r.r(0), buf, kRow + 2, kRow + 32);
    ref::lowpassHorz3x3_8u_C1(buf, o, kRow);
  });
}
BENCHMARK(BM_lowpass3x3Row_ref);

// The adaptive denoiser's 3x3 path against its general path, on 8 rows.
void adaptiveBench(benchmark::State& st, bool vector) {
  Rows rows;
  // Reciprocals in 16-bit fixed point, so that dividing by a count becomes a multiplication. Entry
  // 3 is 21845 and entry 27 is 2427. The last index, 27, equals the samples in three 3x3 windows.
  // Entry 0 is set by hand because the formula would divide by zero.
  std::vector<uint16_t> table(28);
  table[0] = 1;
  for (int k = 1; k < 28; ++k) table[size_t(k)] = uint16_t(65535.0 / k + 0.5);
  std::vector<uint8_t> out(size_t(kRow + 32) * 8);
  // The three source pointers are the same plane shifted by 0, 1 and 2 pixels, which gives similar
  // but unequal pictures without more buffers. The filtered region starts at (1, 1) and is 718 by
  // 6, leaving a one-pixel border for the 3x3 window.
  const AdaptiveArgs a{rows.r(0), rows.r(0) + 1, rows.r(0) + 2, kRow + 32, out.data(), kRow + 32, kRow, 8, 1, 1,
                       kRow - 2, 6, 1, 1, 6, 3, table.data()};
  for (auto _ : st) {
    if (vector) ownzoriFilterDenoiseAdaptive3x3_8u_C1R(a);
    else adaptiveGeneral(a);
    benchmark::ClobberMemory();
  }
  // Only the inner 718 by 6 region is counted.
  st.SetBytesProcessed(int64_t(st.iterations()) * (kRow - 2) * 6);
}
void BM_ownzoriFilterDenoiseAdaptive3x3_8u_C1R(benchmark::State& st) { adaptiveBench(st, true); }
void BM_ownzoriFilterDenoiseAdaptive3x3_8u_C1R_ref(benchmark::State& st) { adaptiveBench(st, false); }
BENCHMARK(BM_ownzoriFilterDenoiseAdaptive3x3_8u_C1R);
BENCHMARK(BM_ownzoriFilterDenoiseAdaptive3x3_8u_C1R_ref);

}  // namespace

namespace {

// 4:2:2 packed to 4:2:0 planes, unrotated and turned a quarter: vector rows
// against the plain per-pixel rule.
void convertBench(benchmark::State& st, int32_t rotation, bool vector) {
  const int32_t w = 720, h = 16;
  // The planes are sized w by w so that one allocation fits both orientations: 720 by 16
  // unrotated, and 16 by 720 after a quarter turn.
  std::vector<uint8_t> src(size_t(2 * w) * h, 77), y(size_t(w) * w), cb(size_t(w) * w / 2), cr(size_t(w) * w / 2);
  uint8_t* dst[3] = {y.data(), cb.data(), cr.data()};
  // A quarter turn swaps width and height, so the luma step drops from 720 to 16 and the chroma
  // steps from 360 to 8.
  int32_t steps[3] = {rotation == 0 ? w : h, rotation == 0 ? w / 2 : h / 2, rotation == 0 ? w / 2 : h / 2};
  for (auto _ : st) {
    if (vector) to420Packed(src.data(), 2 * w, w, h, dst, steps, rotation);
    else ref::to420Packed(src.data(), 2 * w, w, h, dst, steps, rotation);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * w * h);
}
void BM_to420Packed(benchmark::State& st) { convertBench(st, 0, true); }
void BM_to420Packed_ref(benchmark::State& st) { convertBench(st, 0, false); }
void BM_to420PackedQuarter(benchmark::State& st) { convertBench(st, 1, true); }
void BM_to420PackedQuarter_ref(benchmark::State& st) { convertBench(st, 1, false); }
BENCHMARK(BM_to420Packed);
BENCHMARK(BM_to420Packed_ref);
BENCHMARK(BM_to420PackedQuarter);
BENCHMARK(BM_to420PackedQuarter_ref);

}  // namespace

namespace {

// A CAST plane with default 4x4 blocks: vector path against the general one.
void castBench(benchmark::State& st, bool specialised, bool still) {
  const int32_t w = 720, h = 64;
  std::vector<uint8_t> cur(size_t(w) * h), prev(size_t(w) * h), map(size_t(w) * h, 0), dst(size_t(w) * h), bm(4096, 150);
  std::mt19937 g(3);
  // A still picture repeats cur exactly. A moving one differs by 40 at each pixel, giving 140 to
  // 159, which cannot wrap around a byte.
  for (size_t i = 0; i < cur.size(); ++i) cur[i] = uint8_t(100 + g() % 20), prev[i] = uint8_t(cur[i] + (still ? 0 : 40));
  DenoiseCastArgs a;
  zoriFilterDenoiseCASTInit(&a);
  for (auto _ : st) {
    // Both sides of the pair call this same function, and the last argument decides whether the
    // specialised path may be used. The map and bm buffers are not reset between iterations, so
    // anything a call leaves there is what the next one finds.
    castPlane(cur.data(), prev.data(), w, map.data(), w, w, h, dst.data(), w, bm.data(), &a, specialised);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * w * h);
}
void BM_castStill4x4(benchmark::State& st) { castBench(st, true, true); }
void BM_castStill4x4_ref(benchmark::State& st) { castBench(st, false, true); }
void BM_castMoving4x4(benchmark::State& st) { castBench(st, true, false); }
void BM_castMoving4x4_ref(benchmark::State& st) { castBench(st, false, false); }
// The packed 4:2:2 form on the same bytes (360 pixels per row).
void castPackedBench(benchmark::State& st, bool specialised, bool still) {
  // 360 pixels at 2 bytes each give the same 720 bytes per row as the planar benchmark, so the two
  // throughput figures can be compared directly.
  const int32_t w = 360, h = 64;
  std::vector<uint8_t> cur(size_t(2 * w) * h), prev(size_t(2 * w) * h), map(size_t(2 * w) * h, 0), dst(size_t(2 * w) * h),
      bm(4096, 150);
  std::mt19937 g(3);
  for (size_t i = 0; i < cur.size(); ++i) cur[i] = uint8_t(100 + g() % 20), prev[i] = uint8_t(cur[i] + (still ? 0 : 40));
  DenoiseCastArgs a;
  zoriFilterDenoiseCASTInit(&a);
  for (auto _ : st) {
    castPacked(cur.data(), prev.data(), 2 * w, map.data(), 2 * w, w, h, dst.data(), 2 * w, bm.data(), &a, specialised);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * 2 * w * h);
}
void BM_castPackedStill4x4(benchmark::State& st) { castPackedBench(st, true, true); }
void BM_castPackedStill4x4_ref(benchmark::State& st) { castPackedBench(st, false, true); }
void BM_castPackedMoving4x4(benchmark::State& st) { castPackedBench(st, true, false); }
void BM_castPackedMoving4x4_ref(benchmark::State& st) { castPackedBench(st, false, false); }
BENCHMARK(BM_castPackedStill4x4);
BENCHMARK(BM_castPackedStill4x4_ref);
BENCHMARK(BM_castPackedMoving4x4);
BENCHMARK(BM_castPackedMoving4x4_ref);
BENCHMARK(BM_castStill4x4);
BENCHMARK(BM_castStill4x4_ref);
BENCHMARK(BM_castMoving4x4);
BENCHMARK(BM_castMoving4x4_ref);

}  // namespace

namespace {

// Masked 3x3 mean over a 720 x 8 region with a mask of about half edges.
void maskedBench(benchmark::State& st, bool vector) {
  // ms is the length of a mask row. It is used only to size the buffer, as the calls below pass no
  // separate step for the mask.
  const int32_t w = 720, h = 8, ms = w + 3;
  std::vector<uint8_t> src(size_t(w + 8) * (h + 4), 90), dst(size_t(w + 8) * (h + 4)), mask(size_t(ms) * (h + 3));
  std::mt19937 g(9);
  for (auto& v : mask) v = g() % 2 ? 0 : 255;
  for (auto& v : src) v = uint8_t(g());
  // Starts two rows down and two columns in, so the 3x3 window around the first pixel stays inside
  // the buffer. The extra rows and columns at the far side do the same for the last.
  const uint8_t* s = src.data() + 2 * (w + 8) + 2;
  for (auto _ : st) {
    if (vector) ownzoriSmoothMasked3x3_8u_C1R(s, mask.data(), dst.data() + 2, w, h, w + 8, w + 8, 0);
    else ref::ownzoriSmoothMasked3x3_8u_C1R(s, mask.data(), dst.data() + 2, w, h, w + 8, w + 8, 0);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * w * h);
}
void BM_ownzoriSmoothMasked3x3_8u_C1R(benchmark::State& st) { maskedBench(st, true); }
void BM_ownzoriSmoothMasked3x3_8u_C1R_ref(benchmark::State& st) { maskedBench(st, false); }
BENCHMARK(BM_ownzoriSmoothMasked3x3_8u_C1R);
BENCHMARK(BM_ownzoriSmoothMasked3x3_8u_C1R_ref);

}  // namespace

namespace {

// Downscaling by 2 with box averages: unrotated (vector rows) and turned
// a quarter (plain rule).
void resizeBench(benchmark::State& st, int32_t rotation, int32_t scale = 2) {
  const int32_t w = 720, h = 16;
  std::vector<uint8_t> src(size_t(2 * w) * h);
  std::mt19937 g(11);
  for (auto& v : src) v = uint8_t(g());
  std::vector<uint16_t> dst(size_t(w) * w / 4);
  for (auto _ : st) {
    // The destination step depends on the rotation. At scale 2 an unrotated row of 360 uint16_t
    // values fills w = 720 bytes exactly, and a turned row of 8 values fills h = 16 bytes. At
    // scale 4 half of each row is used.
    zoriResizeCCRotate_8u_C2R(src.data(), 2 * w, w, h, dst.data(), rotation == 0 ? w : h, scale, 2, 0, rotation);
    benchmark::ClobberMemory();
  }
  // Counts source pixels, not output, so scale 2 and scale 4 are measured against the same amount
  // of input.
  st.SetBytesProcessed(int64_t(st.iterations()) * w * h);
}
void BM_zoriResizeCCRotate_8u_C2R(benchmark::State& st) { resizeBench(st, 0); }
// Here _ref means the same export with a quarter turn, so the pair differs in the order memory is
// walked as well as in the use of vector code.
void BM_zoriResizeCCRotate_8u_C2R_ref(benchmark::State& st) { resizeBench(st, 1); }
BENCHMARK(BM_zoriResizeCCRotate_8u_C2R);
BENCHMARK(BM_zoriResizeCCRotate_8u_C2R_ref);
void BM_zoriResizeCCRotate_8u_C2R_scale4(benchmark::State& st) { resizeBench(st, 0, 4); }
void BM_zoriResizeCCRotate_8u_C2R_scale4_ref(benchmark::State& st) { resizeBench(st, 1, 4); }
BENCHMARK(BM_zoriResizeCCRotate_8u_C2R_scale4);
BENCHMARK(BM_zoriResizeCCRotate_8u_C2R_scale4_ref);

}  // namespace
