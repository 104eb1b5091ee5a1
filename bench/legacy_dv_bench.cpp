/*
 * Times three ways of decoding a DV video segment into coefficients and per-block info, each with
 * a light and a heavy code count. The segment is built once per run, outside the timed loop, and
 * the Form template argument picks both the stream format and the decoder. Forms 0 and 2 decode
 * the same segment for a given count, so their times compare directly.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "../tests/legacy/dv/segment_writer.h"
#include "zorvc.h"

namespace {

// A segment with `count` codes per block at most (12: most blocks fit their
// areas; 30: heavy use of the spare-bit passes).
std::vector<uint8_t> segment(const dvw::Format& f, int count) {
  // Seeding with count makes the segment repeat from run to run.
  std::mt19937_64 g{uint64_t(count)};
  std::vector<dvw::Block> blocks;
  for (int k = 0; k < 5 * f.blocksPerMb; ++k) blocks.push_back(dvw::randomBlock(g, count));
  const int quant[5] = {3, 6, 9, 12, 15};
  return dvw::write(f, blocks, quant, g).segment;
}

template <int Form>
void BM_DecodeSegment(benchmark::State& st) {
  const dvw::Format& f = Form == 1 ? dvw::kDv100 : dvw::kDv;
  const auto seg = segment(f, int(st.range(0)));
  // Room for 40 blocks of 64 coefficients, eight for each of the five macroblocks.
  std::vector<int16_t> c(64 * 40);
  std::vector<uint32_t> info(40);
  for (auto _ : st) {
    if (Form == 0) zoriHuffmanDecodeSegment_DV_8u16s(seg.data(), nullptr, nullptr, c.data(), info.data());
    if (Form == 1) zoriHuffmanDecodeSegment_DV100_8u16s(seg.data(), nullptr, nullptr, c.data(), info.data());
    if (Form == 2) zoriHuffmanDecodeSegmentOnePass_DV_8u16s(seg.data(), nullptr, nullptr, c.data(), info.data(), 64);
    benchmark::ClobberMemory();
  }
}

void BM_zoriHuffmanDecodeSegment_DV_8u16s(benchmark::State& st) { BM_DecodeSegment<0>(st); }
void BM_zoriHuffmanDecodeSegment_DV100_8u16s(benchmark::State& st) { BM_DecodeSegment<1>(st); }
void BM_zoriHuffmanDecodeSegmentOnePass_DV_8u16s(benchmark::State& st) { BM_DecodeSegment<2>(st); }

BENCHMARK(BM_zoriHuffmanDecodeSegment_DV_8u16s)->Arg(12)->Arg(30);
BENCHMARK(BM_zoriHuffmanDecodeSegment_DV100_8u16s)->Arg(12)->Arg(30);
BENCHMARK(BM_zoriHuffmanDecodeSegmentOnePass_DV_8u16s)->Arg(12)->Arg(30);

}  // namespace
