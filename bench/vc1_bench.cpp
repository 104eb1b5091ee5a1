/*
 * Times VC-1 transforms, quantisers, interpolation, deblocking, smoothing, Hadamard and range
 * mapping, pairing a fast kernel or export with a plain version of the same job under a name
 * ending in _ref. Each run builds its own Data from a fixed seed, so both halves of a pair start
 * from equal input. Most loops then step an index through 0 to 15 to move to another block or
 * picture position per call. A template flag picks the implementation at compile time, so the
 * choice costs nothing inside the timed loop. Outputs are only timed here, not compared.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "vc1/deblock.h"
#include "vc1/interp.h"
#include "vc1/quant_fwd.h"
#include "vc1/quant_inv.h"
#include "vc1/range_hadamard.h"
#include "vc1/smoothing.h"
#include "vc1/transform.h"
#include "zorvc/vc1.h"

namespace {

using namespace zorvc::vc1;

// 16 blocks of coefficients and a picture, so calls do not repeat one address.
struct Data {
  // Sixteen blocks of 64 coefficients each, with an output area of the same shape, so a block and
  // its result share the offset 64 * i.
  std::vector<int16_t> coef = std::vector<int16_t>(64 * 16), out = std::vector<int16_t>(64 * 16);
  std::vector<uint8_t> pic = std::vector<uint8_t>(64 * 64), dst = std::vector<uint8_t>(64 * 64);
  Data() {
    // The constant seed makes each run see the same numbers. Coefficients fall in -256 to 255 and
    // pixels in 100 to 123, a narrow band that leaves room below and above before a filter would
    // have to clamp.
    std::mt19937 g(5);
    for (auto& v : coef) v = int16_t(int(g() % 512) - 256);
    for (auto& v : pic) v = uint8_t(100 + g() % 24);
  }
  // Valid for i from 0 to 15. Rows are 8 int16_t, which is the step of 16 bytes passed along with
  // these pointers.
  int16_t* block(int i) { return coef.data() + 64 * i; }
  // Spreads 16 positions over a 4 by 4 grid, 12 pixels apart, starting at row 8 and column 8. For
  // i = 7 the row is 8 + 3 * 12 = 44 and the column 8 + 1 * 12 = 20. The largest start is 44, so a
  // 16x16 block ends at 59 and filter taps a few pixels outside the block still land inside the
  // 64x64 picture.
  uint8_t* at(int i) { return pic.data() + (8 + (i & 3) * 12) * 64 + 8 + (i >> 2) * 12; }
};

// Source and destination are separate, so the coefficients stay as generated however many
// iterations run. The 4x4 size keeps the 16-byte step and so uses the left half of the first four
// rows of a block.
template <int W, int H>
void BM_inverseFull(benchmark::State& st) {
  Data d;
  int i = 0;
  for (auto _ : st) {
    inverseFull<W, H>(d.block(i), 16, d.out.data() + 64 * i, 16);
    i = (i + 1) & 15;
  }
}
template <int W, int H>
void BM_inverseFull_ref(benchmark::State& st) {
  Data d;
  int i = 0;
  for (auto _ : st) {
    ref::inverseFull<W, H>(d.block(i), 16, d.out.data() + 64 * i, 16);
    i = (i + 1) & 15;
  }
}
BENCHMARK(BM_inverseFull<8, 8>);
BENCHMARK(BM_inverseFull_ref<8, 8>);
BENCHMARK(BM_inverseFull<4, 4>);
BENCHMARK(BM_inverseFull_ref<4, 4>);

// The DC-only path of the exports (the peer's DC transforms add to pixels
// too), beside the DC formula sample by sample.
template <int N, bool Ref>
void inverseDc(benchmark::State& st) {
  Data d;
  int i = 0;
  // The DC gain of one pass depends on the size. With b[0] = 100 and N = 8, (1200 + 4) >> 3 = 150,
  // then (1800 + 64) >> 7 = 14. With N = 4 the same input gives 213 and then 28.
  const int k = N == 4 ? 17 : 12;
  for (auto _ : st) {
    int16_t* b = d.block(i);
    if (Ref) {
      // y is computed before the fill because the loops overwrite b[0] as well. The block is its
      // own output, so its next visit, 16 iterations later, starts from this result.
      const int32_t y = (k * ((k * b[0] + 4) >> 3) + 64) >> 7;
      for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) b[r * 8 + c] = int16_t(y);
      benchmark::DoNotOptimize(b);
    } else if (N == 8) {
      // A size of {1, 1} tells the export that only the DC coefficient counts, which selects its
      // short path.
      zoriTransform8x8Inv_VC1_16s_C1IR(b, 16, {1, 1});
    } else {
      zoriTransform4x4Inv_VC1_16s_C1IR(b, 16, {1, 1});
    }
    // Makes the compiler treat the in-place stores as observed, so they cannot be dropped or
    // merged across iterations.
    benchmark::ClobberMemory();
    i = (i + 1) & 15;
  }
}
BENCHMARK(inverseDc<8, false>)->Name("BM_zoriTransform8x8Inv_VC1_16s_C1IR");
BENCHMARK(inverseDc<8, true>)->Name("BM_zoriTransform8x8Inv_VC1_16s_C1IR_ref");
BENCHMARK(inverseDc<4, false>)->Name("BM_zoriTransform4x4Inv_VC1_16s_C1IR");
BENCHMARK(inverseDc<4, true>)->Name("BM_zoriTransform4x4Inv_VC1_16s_C1IR_ref");

// Random coefficients stand in for residuals here. The output goes to d.out, so the input does not
// change between visits.
template <bool Ref>
void forward8x8(benchmark::State& st) {
  Data d;
  int i = 0;
  for (auto _ : st) {
    if (Ref)
      ref::ownzoriTransformFwd_VC1_16s_C1R<8, 8>(d.block(i), 16, d.out.data() + 64 * i, 16);
    else
      ownzoriTransformFwd_VC1_16s_C1R<8, 8>(d.block(i), 16, d.out.data() + 64 * i, 16);
    i = (i + 1) & 15;
  }
}
void BM_transformFwd8x8(benchmark::State& st) { forward8x8<false>(st); }
void BM_transformFwd8x8_ref(benchmark::State& st) { forward8x8<true>(st); }
BENCHMARK(BM_transformFwd8x8);
BENCHMARK(BM_transformFwd8x8_ref);

template <bool Ref>
void quantInv(benchmark::State& st) {
  Data d;
  int i = 0;
  // Receives the extent of nonzero coefficients from each call. It is passed to DoNotOptimize
  // below so that the work of finding it stays in the measurement.
  NonzeroRegionSize reg;
  for (auto _ : st) {
    if (Ref)
      ref::QuantInv<8, 8, false, true>::run(d.block(i), 16, d.out.data() + 64 * i, 16, 9, &reg);
    else
      QuantInv<8, 8, false, true>::run(d.block(i), 16, d.out.data() + 64 * i, 16, 9, &reg);
    benchmark::DoNotOptimize(reg);
    i = (i + 1) & 15;
  }
}
void BM_quantInvInter8x8(benchmark::State& st) { quantInv<false>(st); }
void BM_quantInvInter8x8_ref(benchmark::State& st) { quantInv<true>(st); }
BENCHMARK(BM_quantInvInter8x8);
BENCHMARK(BM_quantInvInter8x8_ref);

// Unlike quantInv, the call gets no destination, just the block itself, and blocks are not
// refilled between visits.
template <bool Ref>
void quantFwd(benchmark::State& st) {
  Data d;
  int i = 0;
  for (auto _ : st) {
    if (Ref)
      ref::Quant<8, 8, false, true, 0>::run(d.block(i), 16, 9);
    else
      Quant<8, 8, false, true, 0>::run(d.block(i), 16, 9);
    i = (i + 1) & 15;
  }
}
void BM_quantInter8x8(benchmark::State& st) { quantFwd<false>(st); }
void BM_quantInter8x8_ref(benchmark::State& st) { quantFwd<true>(st); }
BENCHMARK(BM_quantInter8x8);
BENCHMARK(BM_quantInter8x8_ref);

// Bicubic and bilinear at a quarter position in both directions.
template <int W, int H, bool Ref>
void bicubic(benchmark::State& st) {
  Data d;
  int i = 0;
  for (auto _ : st) {
    // Built in the loop because both pointers move with i. The destination offset reaches 7 * 16 =
    // 112, which is row 1, column 48 of the 64-wide plane, so even a 16x16 block stays inside it.
    QPInterpolationArgs_VC1 a{d.at(i), 64, d.dst.data() + (i & 7) * 16, 64, 1, 3, W, H, 0};
    if (Ref)
      ref::bicubic(a, W, H);
    else
      BicubicKernelT<W, H, Bicubic::TwoD>::run(&a);
    i = (i + 1) & 15;
  }
}
void BM_bicubic2D16x16(benchmark::State& st) { bicubic<16, 16, false>(st); }
void BM_bicubic2D16x16_ref(benchmark::State& st) { bicubic<16, 16, true>(st); }
void BM_bicubic2D8x8(benchmark::State& st) { bicubic<8, 8, false>(st); }
void BM_bicubic2D8x8_ref(benchmark::State& st) { bicubic<8, 8, true>(st); }
BENCHMARK(BM_bicubic2D16x16);
BENCHMARK(BM_bicubic2D16x16_ref);
BENCHMARK(BM_bicubic2D8x8);
BENCHMARK(BM_bicubic2D8x8_ref);

template <int Bytes, int H, int Nb, bool Ref>
void bilinear(benchmark::State& st) {
  Data d;
  int i = 0;
  for (auto _ : st) {
    // The reference takes a width in pixels and a channel count, the kernel a width in bytes. For
    // the two-channel case 16 / 2 = 8 pixels, so both cover the same 16 bytes per row.
    if (Ref)
      ref::bilinear(d.at(i), 64, d.dst.data() + (i & 7) * 16, 64, Bytes / Nb, H, 1, 3, 0, Nb);
    else
      BilinearQuarter<Bytes, H, 1, 3, Nb>::run(d.at(i), 64, d.dst.data() + (i & 7) * 16, 64, 0);
    i = (i + 1) & 15;
  }
}
void BM_bilinearQuarter8x8(benchmark::State& st) { bilinear<8, 8, 1, false>(st); }
void BM_bilinearQuarter8x8_ref(benchmark::State& st) { bilinear<8, 8, 1, true>(st); }
void BM_bilinearQuarterC2_8x8(benchmark::State& st) { bilinear<16, 8, 2, false>(st); }
void BM_bilinearQuarterC2_8x8_ref(benchmark::State& st) { bilinear<16, 8, 2, true>(st); }
BENCHMARK(BM_bilinearQuarter8x8);
BENCHMARK(BM_bilinearQuarter8x8_ref);
BENCHMARK(BM_bilinearQuarterC2_8x8);
BENCHMARK(BM_bilinearQuarterC2_8x8_ref);

// The interpolation exports at (2, 2) (bicubic 8x8) and (1, 3) (bilinear 8x8).
template <bool Bicubic, bool Ref>
void interpolateExport(benchmark::State& st) {
  Data d;
  int i = 0;
  // The exports read the position and size from the argument struct at run time, whereas the
  // kernels above have them as template parameters, so these timings include the dispatch.
  const int dx = Bicubic ? 2 : 1, dy = Bicubic ? 2 : 3;
  for (auto _ : st) {
    QPInterpolationArgs_VC1 a{d.at(i), 64, d.dst.data() + (i & 7) * 16, 64, dx, dy, 8, 8, 0};
    if (Bicubic && Ref)
      ref::bicubic(a, 8, 8);
    else if (Bicubic)
      zoriInterpolateQPBicubic_VC1_8u_C1R(&a);
    else if (Ref)
      ref::bilinear(a.pSrc, 64, a.pDst, 64, 8, 8, dx, dy, 0, 1);
    else
      zoriInterpolateQPBilinear_VC1_8u_C1R(&a);
    i = (i + 1) & 15;
  }
}
BENCHMARK(interpolateExport<true, false>)->Name("BM_zoriInterpolateQPBicubic_VC1_8u_C1R");
BENCHMARK(interpolateExport<true, true>)->Name("BM_zoriInterpolateQPBicubic_VC1_8u_C1R_ref");
BENCHMARK(interpolateExport<false, false>)->Name("BM_zoriInterpolateQPBilinear_VC1_8u_C1R");
BENCHMARK(interpolateExport<false, true>)->Name("BM_zoriInterpolateQPBilinear_VC1_8u_C1R_ref");

// Deblocking a luma edge whose lines all qualify (a 4-level step).
template <bool Ver, bool Ref>
void deblock(benchmark::State& st) {
  Data d;
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) d.pic[size_t(r * 64 + c)] = uint8_t(((Ver ? c : r) % 8 < 4 ? 100 : 110) + (r + c) % 2);
  // Index 20 is the first of an upper band, since 20 % 8 = 4, and index 19 the last of a lower
  // one. The pointer therefore sits on the first sample after the edge, with a step between it and
  // the sample before.
  uint8_t* e = d.pic.data() + 20 * 64 + 20;
  for (auto _ : st) {
    // The first stride walks along the edge and the second across it. A vertical edge moves down
    // by 64 per line and filters sideways by 1, and a horizontal edge swaps the two.
    if (Ref)
      ref::deblockLines(e, Ver ? 64 : 1, Ver ? 1 : 64, 16, 5, 0);
    else if (Ver)
      zoriFilterDeblockingLuma_VerEdge_VC1_8u_C1IR(e, 5, 64, 0);
    else
      zoriFilterDeblockingLuma_HorEdge_VC1_8u_C1IR(e, 5, 64, 0);
    benchmark::ClobberMemory();
  }
}
void BM_deblockLumaHor(benchmark::State& st) { deblock<false, false>(st); }
void BM_deblockLumaHor_ref(benchmark::State& st) { deblock<false, true>(st); }
void BM_deblockLumaVer(benchmark::State& st) { deblock<true, false>(st); }
void BM_deblockLumaVer_ref(benchmark::State& st) { deblock<true, true>(st); }
BENCHMARK(BM_deblockLumaHor);
BENCHMARK(BM_deblockLumaHor_ref);
BENCHMARK(BM_deblockLumaVer);
BENCHMARK(BM_deblockLumaVer_ref);

template <bool Ver, bool Ref>
void smooth(benchmark::State& st) {
  Data d;
  // Starts 8 rows and 8 columns into the plane, which leaves room on both sides of the edge.
  uint8_t* out = d.dst.data() + 8 * 64 + 8;
  int i = 0;
  for (auto _ : st) {
    int16_t* a = d.block(i);
    // The neighbour across the edge is the next block, wrapping from 15 to 0 so that the index
    // stays inside the 16 blocks.
    int16_t* b = d.block((i + 1) & 15);
    if (Ver) {
      if (Ref)
        ref::ownzoriSmoothVerEdge8_VC1_16s8u_C1R(a, 16, b, 16, out, 64, 0);
      else
        ownzoriSmoothVerEdge8_VC1_16s8u_C1R(a, 16, b, 16, out, 64, 0);
    } else if (Ref) {
      ref::ownzoriSmoothHorEdge8_VC1_16s8u_C1R(a, 16, b, 16, out, 64);
    } else {
      ownzoriSmoothHorEdge8_VC1_16s8u_C1R(a, 16, b, 16, out, 64);
    }
    i = (i + 1) & 15;
  }
}
void BM_smoothHorEdge8(benchmark::State& st) { smooth<false, false>(st); }
void BM_smoothHorEdge8_ref(benchmark::State& st) { smooth<false, true>(st); }
void BM_smoothVerEdge8(benchmark::State& st) { smooth<true, false>(st); }
void BM_smoothVerEdge8_ref(benchmark::State& st) { smooth<true, true>(st); }
BENCHMARK(BM_smoothHorEdge8);
BENCHMARK(BM_smoothHorEdge8_ref);
BENCHMARK(BM_smoothVerEdge8);
BENCHMARK(BM_smoothVerEdge8_ref);

template <bool Ref>
void hadamard(benchmark::State& st) {
  Data d;
  int16_t out[64];
  int32_t sum;
  int i = 0;
  for (auto _ : st) {
    if (Ref) {
      // The plain version wants an 8x8 array, so the block is copied first and that copy is part
      // of its measured time. The kernel reads the block through a pointer and a step.
      int16_t x[8][8];
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) x[r][c] = d.block(i)[8 * r + c];
      ref::hadamard8x8Sum(x, out, &sum);
    } else {
      const HadamardSumArgs_VC1 a{d.block(i), 16, out, &sum};
      ownzoriHadamard8x8Sum_VC1_16s(&a);
    }
    benchmark::DoNotOptimize(sum);
    i = (i + 1) & 15;
  }
}
void BM_hadamard8x8Sum(benchmark::State& st) { hadamard<false>(st); }
void BM_hadamard8x8Sum_ref(benchmark::State& st) { hadamard<true>(st); }
BENCHMARK(BM_hadamard8x8Sum);
BENCHMARK(BM_hadamard8x8Sum_ref);

// Maps the top 16 rows of the picture, 64 bytes each, into a separate plane. The input is thus
// identical in each iteration, and no block index is needed.
template <bool Ref>
void rangeMap(benchmark::State& st) {
  Data d;
  for (auto _ : st) {
    if (Ref)
      rangeMappingRows(d.pic.data(), 64, d.dst.data(), 64, 64, 16, 3);
    else
      ownzoriRangeMapping_VC1_8u_C1R(d.pic.data(), 64, d.dst.data(), 64, 64, 16, 3);
    benchmark::ClobberMemory();
  }
}
void BM_rangeMapping64x16(benchmark::State& st) { rangeMap<false>(st); }
void BM_rangeMapping64x16_ref(benchmark::State& st) { rangeMap<true>(st); }
BENCHMARK(BM_rangeMapping64x16);
BENCHMARK(BM_rangeMapping64x16_ref);

}  // namespace
