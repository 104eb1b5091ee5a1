// Exports of every area run on many threads at once, each thread on its own
// buffers, with decode tables, setup records and other read-only objects
// shared by all threads; every thread's results must equal those of a
// single-threaded run. In the ThreadSanitizer tree this also checks that no
// two threads touch the same memory without ordering.
#include <algorithm>
#include <array>
#include <barrier>
#include <random>
#include <thread>
#include <vector>

#include "core/memory.h"
#include "h264/residual/cavlc_decode_writer.h"
#include "support/test_support.h"
#include "videoproc/lowpass.h"
#include "zorvc.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// The OpenMP runtime is not instrumented: its own accesses are not judged,
// its synchronisation is described to TSan by the linked OpenMP tool.
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }
#endif
#endif

namespace {

using Bytes = std::vector<uint8_t>;

// What one area's run gives: its outputs, statuses and cursor positions as
// bytes, and the number of calls that failed where success was due.
struct Out {
  Bytes bytes;
  int failures = 0;
};

// Per-call random source (the test support RNG is one shared generator).
struct Rng {
  std::mt19937 g;
  explicit Rng(uint32_t seed) : g(seed) {}
  int32_t range(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(g); }
  template <class T>
  std::vector<T> vec(size_t n, int32_t lo, int32_t hi) {
    std::vector<T> v(n);
    for (T& x : v) x = T(range(lo, hi));
    return v;
  }
};

template <class T>
void put(Out& out, const T* p, size_t n) {
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  out.bytes.insert(out.bytes.end(), b, b + n * sizeof(T));
}
template <class T>
void put(Out& out, const std::vector<T>& v) {
  put(out, v.data(), v.size());
}
template <class T>
void putValue(Out& out, T v) {
  put(out, &v, 1);
}
// A call that must succeed on these inputs.
void check(Out& out, ZorStatus st) {
  putValue(out, st);
  out.failures += st != StatusOk;
}

// A canonical prefix-code source table for the table builders: `lengths[i]`
// is the code length of record i, `records` the values after each code.
std::vector<int32_t> canonicalSource(const std::vector<int>& lengths, const std::vector<std::vector<int32_t>>& records,
                                     int32_t levelBits) {
  const int maxLen = *std::max_element(lengths.begin(), lengths.end());
  std::vector<int32_t> s = {0, 1, levelBits};
  uint32_t code = 0;
  for (int len = 1; len <= maxLen; ++len) {
    std::vector<int32_t> group;
    for (size_t i = 0; i < lengths.size(); ++i) {
      if (lengths[i] != len) continue;
      group.push_back(int32_t(code++));
      group.insert(group.end(), records[i].begin(), records[i].end());
    }
    s.push_back(int32_t(group.size() / (records[0].size() + 1)));
    s.insert(s.end(), group.begin(), group.end());
    code <<= 1;
  }
  s.push_back(-1);
  return s;
}

// Read-only objects built once and used by every thread.
struct Shared {
  std::vector<int32_t*> owned;
  int32_t* huffman;  // values 0..5
  std::array<const int32_t*, 3> coeffToken;
  std::array<const int32_t*, 16> totalZeros{}, runBefore{};
  std::array<int32_t, 16> scan4x4;
  int32_t* mpeg2Encode;  // run-level codes
  int32_t* mpeg2Decode;
  std::vector<int32_t> scan8x8 = std::vector<int32_t>(64);
  alignas(64) uint8_t quantInvSpec[512];
  alignas(64) uint8_t warpSpec[512];

  int32_t* table(const int32_t* src) {
    int32_t* t = nullptr;
    EXPECT_EQ(zoriHuffmanTableInitAlloc_32s(src, &t), StatusOk);
    owned.push_back(t);
    return t;
  }

  Shared() {
    const std::vector<int32_t> hs =
        canonicalSource({1, 2, 3, 4, 5, 5}, {{0}, {1}, {2}, {3}, {4}, {5}}, 5);
    huffman = table(hs.data());
    CavlcDecodeTables cavlc;
    cavlc.buildAll([this](const int32_t* src) -> const int32_t* { return table(src); });
    std::copy(std::begin(cavlc.ct), std::end(cavlc.ct), coeffToken.begin());
    std::copy(std::begin(cavlc.tz), std::end(cavlc.tz), totalZeros.begin());
    std::copy(std::begin(cavlc.rb), std::end(cavlc.rb), runBefore.begin());
    for (int i = 0; i < 16; ++i) scan4x4[size_t(i)] = i;

    // MPEG-1/2 run-level set: end of block, escape, runs 0..3 with levels
    // +-1..2 (sign in the last bit).
    std::vector<int> lens = {2, 6};
    std::vector<std::vector<int32_t>> recs = {{254, 0}, {255, 0}};
    for (int run = 0; run < 4; ++run)
      for (int level = 1; level <= 2; ++level)
        for (int sign : {1, -1}) {
          lens.push_back(3 + run + level);
          recs.push_back({run, sign * level});
        }
    const std::vector<int32_t> rl = canonicalSource(lens, recs, 9);
    EXPECT_EQ(zoriCreateRLEncodeTable(rl.data(), &mpeg2Encode), StatusOk);
    EXPECT_EQ(zoriHuffmanRunLevelTableInitAlloc_32s(rl.data(), &mpeg2Decode), StatusOk);
    owned.push_back(mpeg2Encode);
    owned.push_back(mpeg2Decode);
    for (int i = 0; i < 64; ++i) scan8x8[size_t(i)] = (i * 29) % 64;  // a permutation

    std::vector<uint8_t> matrix(64);
    for (int i = 0; i < 64; ++i) matrix[size_t(i)] = uint8_t(8 + i);
    EXPECT_EQ(zoriQuantInvIntraInit_MPEG4(matrix.data(), quantInvSpec, 8), StatusOk);
    const int32_t du[4] = {3, -2, 1, 0}, dv[4] = {-1, 2, 0, 1};
    const WarpRect sprite{0, 0, 64, 48}, vop{0, 0, 48, 32};
    EXPECT_EQ(zoriWarpInit_MPEG4(warpSpec, du, dv, 3, 2, 3, 0, 0, 1, &sprite, &vop), StatusOk);
  }
  ~Shared() {
    for (int32_t* t : owned) zoriHuffmanTableFree_32s(t);
  }
};

const Shared& shared() {
  static const Shared s;
  return s;
}

// ---- one function per area: inputs from the seed, outputs as bytes ----------

Out core(uint32_t seed) {
  Rng r(seed);
  Out out;
  // Huffman values through the shared table.
  std::vector<uint32_t> words = r.vec<uint32_t>(64, INT32_MIN, INT32_MAX);
  words.resize(words.size() + 2, 0);
  uint32_t* p = words.data();
  int32_t bit = 31;
  for (int i = 0; i < 300; ++i) {
    int32_t v = -1;
    check(out, zoriDecodeHuffmanOne_1u32s(&p, &bit, &v, shared().huffman));
    putValue(out, v);
  }
  // Inverse DCT, and a streaming copy large enough for its look-ahead reads.
  const std::vector<int16_t> c = r.vec<int16_t>(64, -256, 255);
  std::vector<uint8_t> d(64);
  check(out, zoriDCT8x8Inv_AANTransposed_16s8u_C1R(c.data(), d.data(), 8, 64));
  put(out, d);
  const std::vector<uint8_t> src = r.vec<uint8_t>(0x48000, 0, 255);
  std::vector<uint8_t> dst(src.size());
  zorvc::ownzoriCopyRowsStreaming_8u_C1R(src.data(), 0x24000, dst.data(), 0x24000, 0x24000, 2);
  putValue(out, uint8_t(dst == src));
  return out;
}

Out h264Residual(uint32_t seed) {
  Rng r(seed);
  Out out;
  const Shared& s = shared();
  // A few 4x4 blocks written by the test writer, decoded with the shared tables.
  cavlc_test::BitWriter w;
  std::vector<int> nCs;
  for (int b = 0; b < 6; ++b) {
    std::vector<int32_t> levels(16, 0);
    for (int32_t& l : levels)
      if (r.range(0, 2) == 0) l = r.range(-40, 40);
    const int nC = r.range(0, 7);
    nCs.push_back(nC);
    cavlc_test::writeBlock(w, cavlc_test::Block::Luma, levels.data(), 16, nC, 16);
  }
  std::vector<uint32_t> words = w.words(4);
  uint32_t* p = words.data();
  int32_t bit = 31;
  std::vector<int16_t> coeffs(16 * 6, 0x5555);
  int16_t* cursor = coeffs.data();
  // The export takes the table lists as non-const arrays: local copies.
  std::array<const int32_t*, 3> ct = s.coeffToken;
  std::array<const int32_t*, 16> tz = s.totalZeros, rb = s.runBefore;
  for (int nC : nCs) {
    int16_t n = -1;
    check(out, zoriDecodeCAVLCCoeffs_H264_1u16s(&p, &bit, &n, &cursor, nC, 16, ct.data(), tz.data(), rb.data(),
                                                s.scan4x4.data()));
    putValue(out, n);
  }
  put(out, coeffs);
  putValue(out, int32_t(p - words.data()) * 32 + bit);
  // Dequantise, transform and add to a prediction.
  const std::vector<uint8_t> pred = r.vec<uint8_t>(16, 0, 255);
  std::vector<int16_t> block = r.vec<int16_t>(16, -30, 30);
  std::vector<uint8_t> rec(16);
  check(out, zoriTransformQuantInvAddPred4x4_H264_16s_C1IR(pred.data(), 4, block.data(), nullptr, rec.data(), 4,
                                                              uint32_t(r.range(0, 51)), 1, nullptr));
  put(out, rec);
  return out;
}

Out h264Cabac(uint32_t seed) {
  Rng r(seed);
  Out out;
  int32_t size = 0;
  check(out, zoriCABACGetSize_H264(&size));
  std::vector<uint64_t> mem(size_t(size) / 8 + 1);
  auto* st = reinterpret_cast<CabacEncoderState*>(mem.data());
  std::vector<uint32_t> stream(256, 0);
  auto* bytes = reinterpret_cast<uint8_t*>(stream.data());
  check(out, zoriCABACInit_H264(st, bytes, 8, 1024, r.range(0, 51), r.range(-1, 2)));
  for (int b = 0; b < 8; ++b) {
    std::vector<int16_t> c = r.vec<int16_t>(16, -20, 20);
    const uint32_t last = uint32_t(r.range(0, 14));
    c[last] = int16_t(r.range(1, 9));
    check(out, zoriCABACEncodeResidualBlock_H264_16s(c.data(), last, 2, 0, 1, st));
  }
  check(out, zoriCABACEncodeBin_H264(276, 1, st));
  uint32_t n = 0;
  check(out, zoriCABACTerminateSlice_H264(&n, st));
  putValue(out, n);
  put(out, bytes, std::min<size_t>(n, 1024));
  return out;
}

Out h264Reconstruct(uint32_t seed) {
  Rng r(seed);
  Out out;
  std::vector<uint8_t> plane = r.vec<uint8_t>(24 * 20, 0, 255);
  std::vector<int16_t> coeffs = r.vec<int16_t>(256, -12, 12);
  int16_t* cursor = coeffs.data();
  check(out, zoriReconstructLumaInterMB_H264_16s8u_C1R(&cursor, plane.data() + 2 * 24 + 4, 24,
                                                          uint32_t(r.range(0, 0xFFFF)), r.range(0, 51)));
  put(out, plane);
  putValue(out, int32_t(cursor - coeffs.data()));
  return out;
}

Out h264InterDeblock(uint32_t seed) {
  Rng r(seed);
  Out out;
  const std::vector<uint8_t> ref = r.vec<uint8_t>(32 * 32, 0, 255);
  std::vector<uint8_t> pred(16 * 16);
  check(out, zoriInterpolateLuma_H264_8u_C1R(ref.data() + 8 * 32 + 8, 32, pred.data(), 16, r.range(0, 3),
                                                r.range(0, 3), 16, 16));
  put(out, pred);
  std::vector<uint8_t> mb = r.vec<uint8_t>(24 * 16, 100, 140);
  const uint8_t alpha[2] = {uint8_t(r.range(10, 60)), uint8_t(r.range(10, 60))};
  const uint8_t beta[2] = {uint8_t(r.range(2, 18)), uint8_t(r.range(2, 18))};
  const std::vector<uint8_t> tc = r.vec<uint8_t>(16, 0, 6), bs = r.vec<uint8_t>(16, 0, 4);
  check(out, zoriFilterDeblockingLuma_VerEdge_H264_8u_C1IR(mb.data() + 8, 24, alpha, beta, tc.data(), bs.data()));
  put(out, mb);
  return out;
}

Out mc(uint32_t seed) {
  Rng r(seed);
  Out out;
  const std::vector<uint8_t> ref = r.vec<uint8_t>(17 * 32, 0, 255);
  const std::vector<int16_t> res = r.vec<int16_t>(256, -60, 60);
  std::vector<uint8_t> dst(256);
  check(out, zoriMC16x16_8u_C1(ref.data(), 32, res.data(), 32, dst.data(), 16, 4 * r.range(0, 3), r.range(0, 1)));
  put(out, dst);
  return out;
}

Out metrics(uint32_t seed) {
  Rng r(seed);
  Out out;
  const std::vector<uint8_t> a = r.vec<uint8_t>(17 * 32, 0, 255), b = r.vec<uint8_t>(17 * 32, 0, 255);
  int32_t sad = -1, satd = -1;
  check(out, zoriSAD16x16_8u32s(a.data(), 32, b.data(), 32, &sad, 4 * r.range(0, 3)));
  check(out, zoriSATD8x8_8u32s_C1R(a.data(), 32, b.data(), 32, &satd));
  putValue(out, sad);
  putValue(out, satd);
  return out;
}

Out legacy(uint32_t seed) {
  Rng r(seed);
  Out out;
  const Shared& s = shared();
  // MPEG-2: written with the shared encode table, read back with the decode table.
  std::vector<int16_t> c(64, 0);
  int nonzero = 0;
  for (int k = 0; k < 64; ++k)
    if (r.range(0, 4) == 0) {
      c[size_t(s.scan8x8[size_t(k)])] = int16_t(r.range(1, k % 3 ? 2 : 300) * (r.range(0, 1) ? 1 : -1));
      ++nonzero;
    }
  std::vector<uint32_t> words(128, 0);
  uint32_t* p = words.data();
  int32_t freeBits = 32;
  check(out, zoriPutNonIntraBlock(&p, &freeBits, c.data(), s.mpeg2Encode, s.scan8x8.data(), 2, 2, nonzero));
  std::vector<int16_t> block(64);
  uint32_t* q = words.data();
  int32_t bit = 31, last = -1;
  check(out, zoriReconstructDCTBlock_MPEG2_32s(&q, &bit, s.mpeg2Decode, s.mpeg2Decode, s.scan8x8.data(),
                                                   r.range(1, 31), nullptr, block.data(), &last));
  put(out, block);
  putValue(out, last);
  // MPEG-4 and H.263 coefficients: encoded, then decoded, on byte cursors.
  std::vector<int16_t> levels(64, 0);
  int count = 0;
  for (int16_t& l : levels)
    if (r.range(0, 3) == 0) {
      l = int16_t(r.range(1, 20) * (r.range(0, 1) ? 1 : -1));
      ++count;
    }
  for (int codec = 0; codec < 2; ++codec) {
    std::vector<uint8_t> bytes(1024, 0);
    uint8_t* w = bytes.data();
    int32_t off = 0;
    const int32_t scan = r.range(0, 1);
    putValue(out, codec == 0 ? zoriEncodeCoeffsInter_MPEG4_16s1u(levels.data(), &w, &off, count, 0, scan)
                             : zoriEncodeCoeffsInter_H263_16s1u(levels.data(), &w, &off, count, 0, scan));
    uint8_t* rd = bytes.data();
    off = 0;
    std::vector<int16_t> dec(64);
    putValue(out, codec == 0 ? zoriDecodeCoeffsInter_MPEG4_1u16s(&rd, &off, dec.data(), &last, 0, scan)
                             : zoriDecodeCoeffsInter_H263_1u16s(&rd, &off, dec.data(), &last, 0, scan));
    put(out, dec);
    putValue(out, int32_t(rd - bytes.data()) * 8 + off);
  }
  // DV: one segment of arbitrary bytes (only its 400 bytes are read).
  const std::vector<uint8_t> segment = r.vec<uint8_t>(400, 0, 255);
  std::vector<int16_t> dv(30 * 64, 0);
  std::vector<uint32_t> info(30, 0);
  putValue(out, zoriHuffmanDecodeSegment_DV_8u16s(segment.data(), nullptr, nullptr, dv.data(), info.data()));
  put(out, dv);
  put(out, info);
  // MPEG-4 inverse quantisation and sprite warping with the shared records.
  std::vector<int16_t> iq = r.vec<int16_t>(64, -100, 100);
  check(out, zoriQuantInvIntra_MPEG4_16s_C1I(iq.data(), 63, s.quantInvSpec, r.range(1, 31), r.range(0, 1)));
  put(out, iq);
  const std::vector<uint8_t> sprite = r.vec<uint8_t>(64 * 48, 0, 255);
  std::vector<uint8_t> warped(16 * 16);
  const WarpRect rect{16 * r.range(0, 2), 16 * r.range(0, 1), 16, 16};
  check(out, zoriWarpLuma_MPEG4_8u_C1R(sprite.data(), 64, warped.data(), 16, &rect, s.warpSpec));
  put(out, warped);
  return out;
}

Out vc1(uint32_t seed) {
  Rng r(seed);
  Out out;
  const std::vector<int16_t> c = r.vec<int16_t>(64, -300, 300);
  std::vector<int16_t> d(64);
  check(out, zoriTransform8x8Inv_VC1_16s_C1R(c.data(), 16, d.data(), 16, NonzeroRegionSize{8, 8}));
  put(out, d);
  std::vector<uint8_t> plane = r.vec<uint8_t>(16 * 16, 100, 140);
  check(out, zoriFilterDeblockingLuma_VerEdge_VC1_8u_C1IR(plane.data() + 8, r.range(1, 31), 16, 0));
  put(out, plane);
  return out;
}

Out avs(uint32_t seed) {
  Rng r(seed);
  Out out;
  const std::vector<uint8_t> src = r.vec<uint8_t>(16 * 16, 0, 255);
  std::vector<uint8_t> dst(16 * 16);
  check(out, zoriWeightPrediction_AVS_8u_C1R(src.data(), 16, dst.data(), 16, r.range(-256, 255),
                                                r.range(-300, 300), 16, 16));
  put(out, dst);
  // Arbitrary bits: the decoder's outcome, error or not, must not depend on threads.
  std::vector<uint32_t> words = r.vec<uint32_t>(16, INT32_MIN, INT32_MAX);
  words.resize(words.size() + 4, 0);
  uint32_t* p = words.data();
  int32_t bit = 31, n = -1;
  std::vector<int16_t> coeffs(64, 0);
  putValue(out, zoriDecodeLumaBlockInter_AVS_1u16s(&p, &bit, &n, coeffs.data(), 0));
  putValue(out, n);
  put(out, coeffs);
  return out;
}

Out videoproc(uint32_t seed) {
  Rng r(seed);
  Out out;
  const std::vector<uint8_t> src = r.vec<uint8_t>(40 * 40, 0, 255);
  std::vector<uint8_t> dst(40 * 40, 0), work(2 * 35 * 35);
  check(out, zoriFilterDenoiseSmooth_8u_C1R(src.data(), 40, dst.data(), 40, 40, 40, 4, 4, 32, 32,
                                               r.range(0, 40), work.data()));
  put(out, dst);
  std::vector<uint8_t> field(32 * 16);
  check(out, zoriDeinterlaceEdgeDetect_8u_C1R(src.data() + 40, 40, field.data(), 32, 32, 16, r.range(0, 1), 1));
  put(out, field);
  return out;
}

// The 5x5 box low-pass engine's OpenMP region (three channels take it).
Out lowpass(uint32_t seed) {
  Rng r(seed);
  Out out;
  constexpr int kW = 40, kH = 24, kStep = (kW + 4) * 3;
  const std::vector<uint8_t> src = r.vec<uint8_t>(size_t(kStep) * (kH + 4), 0, 255);
  std::vector<uint8_t> dst(size_t(kW) * 3 * kH);
  check(out, zorvc::lowpass5x5Threads(src.data() + 2 * kStep + 6, kStep, dst.data(), kW * 3, kW, kH,
                                         zorvc::kLowpass8u, 3, 4));
  put(out, dst);
  return out;
}

struct Area {
  const char* name;
  Out (*run)(uint32_t seed);
};
const Area kAreas[] = {{"core", core},
                       {"h264 residual", h264Residual},
                       {"h264 cabac", h264Cabac},
                       {"h264 reconstruct", h264Reconstruct},
                       {"h264 inter/deblock", h264InterDeblock},
                       {"mc", mc},
                       {"metrics", metrics},
                       {"legacy", legacy},
                       {"vc1", vc1},
                       {"avs", avs},
                       {"videoproc", videoproc}};
constexpr int kThreads = 8;
constexpr int kRounds = 8;

uint32_t seedOf(int thread, int round, size_t area) {
  return uint32_t(1000003u * uint32_t(thread) + 7919u * uint32_t(round) + uint32_t(area) + 17u);
}

// Runs areas[] for every thread and round, first on one thread, then on
// kThreads threads at once; the results must be the same.
void runOnThreads(const Area* areas, size_t count) {
  shared();  // built before any thread starts, then only read
  using Results = std::vector<std::vector<Out>>;  // [thread][round * count + area]
  Results want(kThreads), got(kThreads);
  for (int t = 0; t < kThreads; ++t)
    for (int round = 0; round < kRounds; ++round)
      for (size_t a = 0; a < count; ++a) {
        want[size_t(t)].push_back(areas[a].run(seedOf(t, round, a)));
        // A failing call would compare equal between the runs: none may fail.
        EXPECT_EQ(want[size_t(t)].back().failures, 0) << areas[a].name << ", seed " << seedOf(t, round, a);
      }

  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    got[size_t(t)].resize(kRounds * count);
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      // Each thread walks the areas from a different start, so that different
      // areas and the same area overlap in time.
      for (int round = 0; round < kRounds; ++round)
        for (size_t i = 0; i < count; ++i) {
          const size_t a = (i + size_t(t) + size_t(round)) % count;
          got[size_t(t)][size_t(round) * count + a] = areas[a].run(seedOf(t, round, a));
        }
    });
  }
  for (std::thread& th : threads) th.join();

  for (int t = 0; t < kThreads; ++t)
    for (int round = 0; round < kRounds; ++round)
      for (size_t a = 0; a < count; ++a) {
        const size_t i = size_t(round) * count + a;
        EXPECT_EQ(got[size_t(t)][i].bytes, want[size_t(t)][i].bytes)
            << areas[a].name << ", thread " << t << ", round " << round;
      }
}

TEST(Concurrency, EveryAreaOnEightThreadsMatchesOneThread) { runOnThreads(kAreas, std::size(kAreas)); }

// Apart from the other areas: the OpenMP runtime's shared worker pool orders
// the threads that enter parallel regions, which would hide races elsewhere.
TEST(Concurrency, LowpassEngineFromEightThreadsMatchesOneThread) {
  const Area engine[] = {{"lowpass engine", lowpass}};
  runOnThreads(engine, 1);
}

}  // namespace
