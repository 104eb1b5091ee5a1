// Block tools and 8x8 transforms: each kernel beside its plain reference.
// Sample kernels cycle through 16 positions of planes with a 1152-byte step
// (sources unaligned, destinations 16-byte aligned); transforms cycle
// through 128 coefficient blocks.
#include <benchmark/benchmark.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/aan_idct.h"
#include "core/average.h"
#include "core/block_arith.h"
#include "core/dct8x8.h"
#include "core/diff.h"
#include "core/scan.h"
#include "zorvc/core_blocks.h"

namespace {

using namespace zorvc;

// All planes share this step and row count. The number is passed to the kernels as the step for
// 8-bit and 16-bit data alike.
constexpr int kStep = 1152, kRows = 64;

// Owns all inputs and outputs of the paired benchmarks. Everything is drawn from one generator in
// a fixed order, so adding or moving a fill changes the data of those after it.
struct Planes {
  std::vector<uint8_t> a, b, out8;
  std::vector<uint16_t> w1, w2;
  std::vector<int16_t> res, out16, out16b;
  std::vector<int> pos, dpos;  // unaligned sources, 16-byte aligned destinations
  std::vector<int16_t> coef;  // 128 blocks
  Planes() {
    std::mt19937 g(7);
    // Resizes v to n elements and fills it with values in lo..hi, ends included. The draw is an
    // int that narrows on assignment, so the range has to fit the element type.
    auto fill = [&](auto& v, size_t n, int lo, int hi) {
      v.resize(n);
      std::uniform_int_distribution<int> d(lo, hi);
      for (auto& x : v) x = decltype(+x)(d(g));
    };
    fill(a, size_t(kStep) * kRows, 0, 255);
    fill(b, size_t(kStep) * kRows, 0, 255);
    fill(out8, size_t(kStep) * kRows, 0, 255);
    // The 16-bit sources hold 10-bit samples, 0 to 1023.
    fill(w1, size_t(kStep) * kRows, 0, 1023);
    fill(w2, size_t(kStep) * kRows, 0, 1023);
    fill(res, size_t(kStep) * kRows, -80, 80);
    out16.resize(size_t(kStep) * kRows);
    out16b.resize(size_t(kStep) * kRows);
    // Keeps blocks inside the planes: the furthest start is row 40, column 1000, so a 16x16 block
    // ends by row 55 and column 1015, with spare samples for interpolation, against 64 rows of
    // 1152.
    std::uniform_int_distribution<int> px(0, 1000), py(0, 40);
    for (int i = 0; i < 16; ++i) pos.push_back(py(g) * kStep + px(g));
    // Clears the low four bits of the column, so 1000 becomes 992. The step, 1152 = 72 * 16, is a
    // multiple of 16 too, so all rows of a block have the alignment of the vector's storage.
    for (int i = 0; i < 16; ++i) dpos.push_back(py(g) * kStep + (px(g) & ~15));
    // Decoded-like blocks: DC and a few low-frequency values, the rest zero.
    coef.assign(128 * 64, 0);
    // The eight further values land at indices 0 to 20, that is in the first three rows of a
    // block. Draws may coincide, and index 0 may overwrite the DC value, so a block has at most 9
    // non-zero coefficients.
    std::uniform_int_distribution<int> lf(0, 20), mag(-120, 120), dc(-300, 900);
    for (int blk = 0; blk < 128; ++blk) {
      coef[64 * blk] = int16_t(dc(g));
      for (int k = 0; k < 8; ++k) coef[64 * blk + lf(g)] = int16_t(mag(g));
    }
  }
};

// Registers BM_<name> and BM_<name>_ref; `run(which, i)` does one call at
// position or block i, `which` a compile-time 0 (the kernel) or 1 (its
// plain reference). An iteration makes one call at each of the `period`
// positions; the per_call counter gives the time of one call (in seconds, SI-prefixed).
template <int W, class F>
void reg(const std::string& name, F run, int period) {
  // The lambda runs long after reg has returned, so it captures run and period by value.
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) {
    for (auto _ : st) {
      // The integral_constant carries the choice in its type, so the callee resolves kernel or
      // reference at compile time and no branch is timed.
      for (int i = 0; i < period; ++i) run(std::integral_constant<int, W>{}, i);
      benchmark::ClobberMemory();
    }
    // The rate is calls per second, and kInvert turns it into seconds per call: 1000 iterations of
    // 16 calls in 1.6 ms give 100 ns.
    st.counters["per_call"] = benchmark::Counter(double(st.iterations()) * period,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  });
}
// Registers the kernel and its reference with the same callable and period. The default of 16 is
// the number of prepared positions; cases that walk the coefficient blocks pass 128 and must
// reduce the index with i % 16 where they use a position.
template <class F>
void pair(const std::string& name, F run, int period = 16) {
  reg<0>("BM_" + name, run, period);
  reg<1>("BM_" + name + "_ref", run, period);
}

// Returns the reference for 1 and the kernel for 0. Both parameters share the type F, so this
// works only when the two signatures match; where they differ, the callables below branch with if
// constexpr instead.
template <class Wh, class F>
constexpr F pick(Wh, F simd, F ref) {
  if constexpr (Wh::value) return ref;
  else return simd;
}

// Pointers taken ahead, so that a call costs one load per argument.
struct Pointers {
  const uint8_t* a[16];
  const uint8_t* b[16];
  uint8_t* o8[16];
  int16_t* o16[16];
  int16_t* o16b[16];
  const int16_t* res[16];
  const uint16_t* w1[16];
  const uint16_t* w2[16];
  const int16_t* coef[128];
  explicit Pointers(Planes& p) {
    for (int i = 0; i < 16; ++i) {
      a[i] = p.a.data() + p.pos[i];
      // Takes the positions in reverse order, so a call reads its two sources at different
      // offsets: call 0 pairs pos[0] in one plane with pos[15] in the other.
      b[i] = p.b.data() + p.pos[15 - i];
      o8[i] = p.out8.data() + p.dpos[i];
      // Halving the offset makes up for the 2-byte elements: the byte offset is again dpos[i], a
      // multiple of 16, so the 16-bit outputs keep the alignment of the 8-bit ones.
      o16[i] = p.out16.data() + p.dpos[i] / 2;
      o16b[i] = p.out16b.data() + p.dpos[i] / 2;
      // Used as an element offset without halving. The largest, 40 * 1152 + 1000 = 47080, is well
      // inside the 73728 elements of the plane.
      res[i] = p.res.data() + p.pos[i];
      w1[i] = p.w1.data() + p.pos[i] / 2;
      w2[i] = p.w2.data() + p.pos[15 - i] / 2;
    }
    for (int i = 0; i < 128; ++i) coef[i] = p.coef.data() + 64 * i;
  }
};
// Order matters here: gPtr is built from the vectors of gPlanes, and initialisation within a file
// follows the order of definition. The vectors must not be resized afterwards, or the stored
// pointers would dangle.
Planes gPlanes;
const Pointers gPtr(gPlanes);

const uint8_t* A(int i) { return gPtr.a[i]; }
const uint8_t* B(int i) { return gPtr.b[i]; }
uint8_t* O8(int i) { return gPtr.o8[i]; }
int16_t* O16(int i) { return gPtr.o16[i]; }
int16_t* O16b(int i) { return gPtr.o16b[i]; }
const int16_t* Res(int i) { return gPtr.res[i]; }
const uint16_t* W1(int i) { return gPtr.w1[i]; }
const uint16_t* W2(int i) { return gPtr.w2[i]; }
const int16_t* Coef(int i) { return gPtr.coef[i]; }
// Packs the transform outputs as consecutive blocks of 64 values. Block 127 ends at element 8192,
// far inside out16.
int16_t* Out16Block(int i) { return gPlanes.out16.data() + 64 * i; }

// The lambda runs during static initialisation, so the benchmarks are registered before main
// starts to run them. The int exists only to trigger that.
const int registered = [] {
  pair("ownzoriAverage16x16_8u_C1IR", [](auto w, int i) {
    pick(w, ownzoriAverage16x16_8u_C1IR, ref::ownzoriAverage16x16_8u_C1IR)(A(i), kStep, O8(i), kStep);
  });
  pair("ownzoriAverage8x8_8u_C1IR", [](auto w, int i) {
    pick(w, ownzoriAverage8x8_8u_C1IR, ref::ownzoriAverage8x8_8u_C1IR)(A(i), kStep, O8(i), kStep);
  });
  pair("ownzoriAverage16x16_8u_C1R", [](auto w, int i) {
    pick(w, ownzoriAverage16x16_8u_C1R, ref::ownzoriAverage16x16_8u_C1R)(A(i), kStep, B(i), kStep, O8(i), kStep);
  });
  pair("ownzoriAverage8x8_8u_C1R", [](auto w, int i) {
    pick(w, ownzoriAverage8x8_8u_C1R, ref::ownzoriAverage8x8_8u_C1R)(A(i), kStep, B(i), kStep, O8(i), kStep);
  });

  // The inverse scan is given count - 1, so its cases are named 63 and 9. The last argument of
  // both scans cycles through 0, 1 and 2 with the block index.
  for (int count : {64, 10}) {
    pair("ownzoriScanFwd_16s/" + std::to_string(count), [count](auto w, int i) {
      pick(w, ownzoriScanFwd_16s, ref::ownzoriScanFwd_16s)(Coef(i), O16(i % 16), count, i % 3);
    }, 128);
    pair("ownzoriScanInv_16s/" + std::to_string(count - 1), [count](auto w, int i) {
      pick(w, ownzoriScanInv_16s, ref::ownzoriScanInv_16s)(Coef(i), O16(i % 16), count - 1, i % 3);
    }, 128);
  }

  pair("ownzoriAdd8x8_16s8u_C1IRS", [](auto w, int i) {
    pick(w, ownzoriAdd8x8_16s8u_C1IRS, ref::ownzoriAdd8x8_16s8u_C1IRS)(Res(i), kStep, O8(i), kStep);
  });
  for (int k : {2, 7})
    pair("ownzoriAddHalfSample8x8_16s8u_C1RS/" + std::to_string(k), [k](auto w, int i) {
      (decltype(w)::value ? ref::ownzoriAddHalfSample8x8_16s8u_C1RS : ownzoriAddHalfSample8x8_16s8u_C1RS)[k](
          Res(i), kStep, A(i), kStep, O8(i), kStep);
    });
  // The added constant runs from -8 to 7 over the 16 positions, so both signs are covered.
  pair("ownzoriAddC8x8_16s8u_C1IR", [](auto w, int i) {
    pick(w, ownzoriAddC8x8_16s8u_C1IR, ref::ownzoriAddC8x8_16s8u_C1IR)(int16_t(i - 8), O8(i), kStep);
  });
  pair("ownzoriCountZeros8x8_16s_C1", [](auto w, int i) {
    // The count is the only result, as no memory is written; without DoNotOptimize the call could
    // be dropped.
    benchmark::DoNotOptimize(pick(w, ownzoriCountZeros8x8_16s_C1, ref::ownzoriCountZeros8x8_16s_C1)(Coef(i)));
  }, 128);
  pair("ownzoriSub16x16_8u16s_C1R", [](auto w, int i) {
    pick(w, ownzoriSub16x16_8u16s_C1R, ref::ownzoriSub16x16_8u16s_C1R)(A(i), kStep, B(i), kStep, O16(i), kStep);
  });
  pair("ownzoriSub8x8_8u16s_C1R", [](auto w, int i) {
    pick(w, ownzoriSub8x8_8u16s_C1R, ref::ownzoriSub8x8_8u16s_C1R)(A(i), kStep, B(i), kStep, O16(i), kStep);
  });
  pair("ownzoriSub4x4_8u16s_C1R", [](auto w, int i) {
    pick(w, ownzoriSub4x4_8u16s_C1R, ref::ownzoriSub4x4_8u16s_C1R)(A(i), kStep, B(i), kStep, O16(i), kStep);
  });
  pair("ownzoriSub8x8_16u16s_C1R", [](auto w, int i) {
    pick(w, ownzoriSub8x8_16u16s_C1R, ref::ownzoriSub8x8_16u16s_C1R)(W1(i), kStep, W2(i), kStep, O16(i), kStep);
  });
  pair("ownzoriSub4x4_16u16s_C1R", [](auto w, int i) {
    pick(w, ownzoriSub4x4_16u16s_C1R, ref::ownzoriSub4x4_16u16s_C1R)(W1(i), kStep, W2(i), kStep, O16(i), kStep);
  });

  // Prediction-error blocks at the four-sample position (the costliest).
  struct C1 {
    const char* name;
    const std::array<GetDiffKernel, 16>* table;
    int w, h;
  };
  static const C1 c1[] = {{"ownzoriGetDiff16x16_8u16s_C1", &GetDiff16x16KernelTable, 16, 16},
                          {"ownzoriGetDiff8_8u16s_C1/8x8", &GetDiff8x8KernelTable, 8, 8}};
  // The callable copies c and withPred, since it is called after these loops have ended.
  for (const C1& c : c1)
    for (bool withPred : {false, true})
      pair(std::string(c.name) + (withPred ? "/pred" : ""), [c, withPred](auto w, int i) {
        // The argument orders differ: the reference takes A before B, the table kernels take B
        // before A. Swapping one side would make the two forms compute different things. Entry 12
        // goes with the {true, true} flags, and adding withPred gives 13 for the form that also
        // writes the prediction; the reference signals that case by a non-null pointer.
        if constexpr (decltype(w)::value)
          ref::getDiffC1(c.w, c.h, {true, true}, A(i), kStep, B(i), kStep, O16(i), kStep,
                         withPred ? O16b(i) : nullptr, kStep, 0);
        else
          (*c.table)[12 + withPred](B(i), kStep, A(i), kStep, O16(i), kStep, O16b(i), kStep, 0);
      });
  // Entry 3 is the counterpart of the reference's {true, true} flags. Both forms write two
  // outputs, O16 and O16b.
  pair("ownzoriGetDiff8_8u16s_C2P2/8x8", [](auto w, int i) {
    if constexpr (decltype(w)::value)
      ref::getDiffC2P2(8, {true, true}, A(i), kStep, B(i), kStep, O16(i), kStep, O16b(i), kStep, 0);
    else
      GetDiff8x8C2KernelTable[3](B(i), kStep, A(i), kStep, O16(i), kStep, O16b(i), kStep, 0);
  });
  pair("ownzoriGetDiff4x4_8u16s_C1", [](auto w, int i) {
    if constexpr (decltype(w)::value)
      ref::getDiffC1(4, 4, {false, false}, A(i), kStep, B(i), kStep, O16(i), kStep, nullptr, 0, 0);
    else
      ownzoriGetDiff4x4_8u16s_C1(A(i), kStep, B(i), kStep, O16(i), kStep);
  });
  // Entry 3 | 8 = 11 pairs with the reference's two flag sets, {true, true} and {true, false}. The
  // kernel takes both predictors first and the source A(i) last, while the reference starts with
  // the source. The second predictor is read from the same plane as the source, at the mirrored
  // position.
  pair("ownzoriGetDiffBidir16_8u16s_C1/16x16", [](auto w, int i) {
    if constexpr (decltype(w)::value)
      ref::getDiffBidir(16, 16, 1, {true, true}, {true, false}, A(i), kStep, B(i), kStep, A(15 - i), kStep, O16(i),
                        kStep, nullptr, 0, 0);
    else GetDiff16x16BKernelTable[3 | 8](B(i), kStep, A(15 - i), kStep, A(i), kStep, O16(i), kStep, 0);
  });
  pair("ownzoriGetDiffBidir8_8u16s_C1/8x8", [](auto w, int i) {
    if constexpr (decltype(w)::value)
      ref::getDiffBidir(8, 8, 1, {true, true}, {true, false}, A(i), kStep, B(i), kStep, A(15 - i), kStep, O16(i),
                        kStep, nullptr, 0, 0);
    else GetDiff8x8BKernelTable[3 | 8](B(i), kStep, A(15 - i), kStep, A(i), kStep, O16(i), kStep, 0);
  });
  // The reference sees the interleaved pair as 16 samples by 8 rows with 2 channels; the kernel
  // has that shape built in.
  pair("ownzoriGetDiffBidir8_8u16s_C2P2/8x8", [](auto w, int i) {
    if constexpr (decltype(w)::value)
      ref::getDiffBidir(16, 8, 2, {true, true}, {true, false}, A(i), kStep, B(i), kStep, A(15 - i), kStep, O16(i),
                        kStep, O16b(i), kStep, 0);
    else
      GetDiff8x8BC2KernelTable[3 | 8](B(i), kStep, A(15 - i), kStep, A(i), kStep, O16(i), kStep, O16b(i), kStep, 0);
  });

  // Transforms.
  pair("ownzoriDCT8x8FwdCore_8u16s", [](auto w, int i) {
    pick(w, ownzoriDCT8x8FwdCore_8u16s, ref::ownzoriDCT8x8FwdCore_8u16s)(A(i % 16), kStep,
                                                                       Out16Block(i));
  }, 128);
  pair("ownzoriDCT8x8InvCore_16s8u", [](auto w, int i) {
    pick(w, ownzoriDCT8x8InvCore_16s8u, ref::ownzoriDCT8x8InvCore_16s8u)(Coef(i), O8(i % 16), kStep);
  }, 128);
  // The two-channel forms (two blocks a call).
  pair("ownzoriDCT8x8Fwd_8u16s_C2P2", [](auto w, int i) {
    // Because 127 is odd, i and 127 - i are never equal, so the two outputs of a call cannot be
    // the same block.
    pick(w, ownzoriDCT8x8Fwd_8u16s_C2P2, ref::ownzoriDCT8x8Fwd_8u16s_C2P2)(A(i % 16), kStep, Out16Block(i),
                                                                         Out16Block(127 - i));
  }, 128);
  pair("ownzoriDCT8x8InvOrSet_16s8u_P2C2", [](auto w, int i) {
    pick(w, ownzoriDCT8x8InvOrSet_16s8u_P2C2, ref::ownzoriDCT8x8InvOrSet_16s8u_P2C2)(Coef(i), Coef(127 - i),
                                                                                   O8(i % 16), kStep, 0);
  }, 128);

  // The count is passed unchanged to both forms, and the two-channel forms receive it once per
  // block, so both blocks run with the same value.
  for (int count : {64, 5}) {
    const std::string c = "/" + std::to_string(count);
    pair("ownzoriDCT8x8InvAAN_16s8u_C1R" + c, [count](auto w, int i) {
      pick(w, ownzoriDCT8x8InvAAN_16s8u_C1R, ref::ownzoriDCT8x8InvAAN_16s8u_C1R)(Coef(i), O8(i % 16), kStep, count);
    }, 128);
    pair("ownzoriDCT8x8InvAAN_16s_C1R" + c, [count](auto w, int i) {
      pick(w, ownzoriDCT8x8InvAAN_16s_C1R, ref::ownzoriDCT8x8InvAAN_16s_C1R)(Coef(i), O16(i % 16), kStep, count);
    }, 128);
    pair("ownzoriDCT8x8InvAAN_16s8u_P2C2R" + c, [count](auto w, int i) {
      pick(w, ownzoriDCT8x8InvAAN_16s8u_P2C2R, ref::ownzoriDCT8x8InvAAN_16s8u_P2C2R)(Coef(i), Coef(127 - i),
                                                                                     O8(i % 16), kStep, count, count);
    }, 128);
    pair("ownzoriDCT8x8InvAAN_16s_P2C2R" + c, [count](auto w, int i) {
      pick(w, ownzoriDCT8x8InvAAN_16s_P2C2R, ref::ownzoriDCT8x8InvAAN_16s_P2C2R)(Coef(i), Coef(127 - i),
                                                                                 O16(i % 16), kStep, count, count);
    }, 128);
  }
  // The export as a user calls it (checks included).
  reg<0>("BM_zoriDCT8x8Inv_AANTransposed_16s8u_C1R", [](auto, int i) {
    zoriDCT8x8Inv_AANTransposed_16s8u_C1R(Coef(i), O8(i % 16), kStep, 64);
  }, 128);
  return 0;
}();

}  // namespace

namespace {

// The subtraction exports as a user calls them (checks included).
template <class F>
void subExport(benchmark::State& st, F sub) {
  // Eight rows of 16 bytes for the sources. The output has 8 int16_t values per row, which is also
  // 16 bytes, so one step serves all three buffers. A 4x4 call uses just the top left corner.
  alignas(16) uint8_t a[16 * 8], b[16 * 8];
  alignas(16) int16_t d[8 * 8];
  std::mt19937 g(3);
  for (int i = 0; i < 16 * 8; ++i) a[i] = uint8_t(g()), b[i] = uint8_t(g());
  for (auto _ : st) {
    sub(a, 16, b, 16, d, 16);
    benchmark::ClobberMemory();
  }
}
// The export is passed as a function pointer; both sizes share the signature and therefore the
// same setup and data.
void BM_zoriSub8x8_8u16s_C1R(benchmark::State& st) { subExport(st, zoriSub8x8_8u16s_C1R); }
BENCHMARK(BM_zoriSub8x8_8u16s_C1R);
void BM_zoriSub4x4_8u16s_C1R(benchmark::State& st) { subExport(st, zoriSub4x4_8u16s_C1R); }
BENCHMARK(BM_zoriSub4x4_8u16s_C1R);

}  // namespace
