/*
 * Measures the throughput of the byte copy, the byte fill, the copy of a 1920x1080 plane and the
 * Huffman decoder. The copies and the fill each have a _ref twin that does the same work with
 * memcpy or memset, so the two rates can be compared directly. Buffers are built before the timed
 * loop, and ClobberMemory inside it keeps the writes from being removed. Results are reported as
 * bytes or codes per second.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/memory.h"
#include "zorvc.h"

namespace {

// Returns n + 64 bytes, so the vector is longer than the size under test. The fixed seed makes
// runs repeatable.
std::vector<uint8_t> bytes(size_t n) {
  std::vector<uint8_t> v(n + 64);
  std::mt19937 g(1);
  for (auto& b : v) b = uint8_t(g());
  return v;
}

// From 64 bytes to 8 MiB, so that the results cover small calls as well as buffers larger than
// many caches. The largest size, 8388608, still fits the int32_t length the benchmarks cast it to.
void sizes(benchmark::internal::Benchmark* b) {
  for (int64_t n : {64, 512, 4096, 32768, 262144, 2 << 20, 8 << 20}) b->Arg(n);
}

void BM_ownCopyBytes(benchmark::State& st) {
  const int32_t n = int32_t(st.range(0));
  auto s = bytes(size_t(n)), d = bytes(size_t(n));
  for (auto _ : st) {
    zorvc::ownCopyBytes(s.data(), d.data(), n);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * n);
}
BENCHMARK(BM_ownCopyBytes)->Apply(sizes);

void BM_ownCopyBytes_ref(benchmark::State& st) {
  const int32_t n = int32_t(st.range(0));
  auto s = bytes(size_t(n)), d = bytes(size_t(n));
  for (auto _ : st) {
    // memcpy takes the destination first, while ownCopyBytes above takes the source first.
    std::memcpy(d.data(), s.data(), size_t(n));
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * n);
}
BENCHMARK(BM_ownCopyBytes_ref)->Apply(sizes);

void BM_ownFillBytes(benchmark::State& st) {
  const int32_t n = int32_t(st.range(0));
  auto d = bytes(size_t(n));
  for (auto _ : st) {
    zorvc::ownFillBytes(0x11, d.data(), n);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * n);
}
BENCHMARK(BM_ownFillBytes)->Apply(sizes);

void BM_ownFillBytes_ref(benchmark::State& st) {
  const int32_t n = int32_t(st.range(0));
  auto d = bytes(size_t(n));
  for (auto _ : st) {
    std::memset(d.data(), 0x11, size_t(n));
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * n);
}
BENCHMARK(BM_ownFillBytes_ref)->Apply(sizes);

// The step is 64 bytes more than the width, so the rows are not contiguous and a plane cannot be
// copied as one run.
constexpr int kW = 1920, kH = 1080, kStep = 1984;

void BM_ownzoriCopy_8u_C1R(benchmark::State& st) {
  auto s = bytes(size_t(kStep) * kH), d = bytes(size_t(kStep) * kH);
  for (auto _ : st) {
    zorvc::ownzoriCopy_8u_C1R(s.data(), kStep, d.data(), kStep, kW, kH);
    benchmark::ClobberMemory();
  }
  // Counts the 1920 * 1080 = 2073600 bytes of the picture, without the row padding, which is not
  // copied.
  st.SetBytesProcessed(int64_t(st.iterations()) * kW * kH);
}
BENCHMARK(BM_ownzoriCopy_8u_C1R);

void BM_ownzoriCopy_8u_C1R_ref(benchmark::State& st) {
  auto s = bytes(size_t(kStep) * kH), d = bytes(size_t(kStep) * kH);
  for (auto _ : st) {
    for (int y = 0; y < kH; ++y) std::memcpy(d.data() + y * kStep, s.data() + y * kStep, kW);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * kW * kH);
}
BENCHMARK(BM_ownzoriCopy_8u_C1R_ref);

// Codes per second through a two-level table of a 64-symbol canonical code
// with lengths 2..12.
void BM_zoriDecodeHuffmanOne_1u32s(benchmark::State& st) {
  std::vector<int32_t> src = {0, 2, 6, 6};
  const int counts[13] = {0, 0, 2, 2, 4, 6, 8, 8, 8, 8, 8, 6, 4};
  std::vector<std::pair<uint32_t, int>> codes;
  uint32_t next = 0;
  int prev = 2;
  for (int len = 1; len <= 12; ++len) {
    src.push_back(counts[len]);
    if (counts[len]) next <<= (len - prev), prev = len;
    for (int i = 0; i < counts[len]; ++i) {
      src.push_back(int32_t(next));
      src.push_back(int32_t(codes.size()));
      codes.push_back({next++, len});
    }
  }
  src.push_back(-1);
  int32_t* table = nullptr;
  zoriHuffmanTableInitAlloc_32s(src.data(), &table);
  std::vector<uint32_t> words(4096 + 2, 0);
  std::mt19937 g(2);
  size_t bit = 0, n = 0;
  // Packs codes most significant bit first: stream bit 0 goes to bit 31 of word 0, bit 33 to bit
  // 30 of word 1. Stopping 12 bits before the end leaves room for the longest code, and n counts
  // the codes written.
  while (bit + 12 < 4096 * 32) {
    auto [c, len] = codes[g() % codes.size()];
    for (int i = len - 1; i >= 0; --i, ++bit)
      words[bit / 32] |= ((c >> i) & 1u) << (31 - bit % 32);
    ++n;
  }
  for (auto _ : st) {
    // Each pass rewinds to the first word and to bit offset 31, where the packing loop put the
    // first bit. The decoder advances both through their pointers.
    uint32_t* p = words.data();
    int32_t off = 31, v = 0;
    for (size_t i = 0; i < n; ++i) zoriDecodeHuffmanOne_1u32s(&p, &off, &v, table);
    benchmark::DoNotOptimize(v);
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(n));
  zoriHuffmanTableFree_32s(table);
}
BENCHMARK(BM_zoriDecodeHuffmanOne_1u32s);

}  // namespace
