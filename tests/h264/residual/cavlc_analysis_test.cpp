// CAVLC block analysis: hand cases, rebuilding the block from the syntax
// elements, the fast walk against the plain one, check order.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <vector>

#include "forward_test_helpers.h"
#include "h264/residual/cavlc_analysis.h"

namespace {

using namespace enc_test;
namespace z = zorvc;

template <class L>
struct Syntax {
  uint8_t t1 = 0xEE, signs = 0xEE, tc = 0xEE, tz = 0xEE;
  L levels[16];
  uint8_t runs[16];
  Syntax() {
    std::fill(levels, levels + 16, L(0x5A5A));
    std::fill(runs, runs + 16, uint8_t(0xA5));
  }
  z::CavlcBlockSyntax<L> out() { return {&t1, &signs, &tc, &tz, levels, runs}; }
};

constexpr int32_t kZigzag[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};

// Rebuilds the examined scan values (n of them) from the syntax elements,
// the way a decoder places them: from the highest frequency down, the
// trailing ones first, then the levels, each followed by its run.
template <class L>
std::vector<int64_t> rebuild(const Syntax<L>& s, int n) {
  std::vector<int64_t> c(static_cast<size_t>(n), 0);
  int pos = s.tz + s.tc - 1;  // scan index of the highest coefficient
  for (int i = 0; i < s.tc; ++i) {
    const int64_t v = i < s.t1 ? ((s.signs >> (s.t1 - 1 - i)) & 1 ? -1 : 1) : int64_t(s.levels[i - s.t1]);
    c[static_cast<size_t>(pos)] = v;
    if (i + 1 < s.tc) pos -= 1 + s.runs[i];
  }
  return c;
}

TEST(CavlcAnalysis, HandCase) {
  // Scan values 0, 3, -1, 0, 0, 1, 0...: TotalCoeff 3, TrailingOnes 2,
  // signs 01, level 3, runs 2 and 0, TotalZeros 3.
  int16_t src[16] = {};
  src[kZigzag[1]] = 3, src[kZigzag[2]] = -1, src[kZigzag[5]] = 1;
  Syntax<int16_t> s;
  ASSERT_EQ(zoriEncodeCoeffsCAVLC_H264_16s(src, 0, kZigzag, 15, &s.t1, &s.signs, &s.tc, &s.tz, s.levels, s.runs),
            StatusOk);
  EXPECT_EQ(s.tc, 3);
  EXPECT_EQ(s.t1, 2);
  EXPECT_EQ(s.signs, 1);
  EXPECT_EQ(s.levels[0], 3);
  EXPECT_EQ(s.levels[1], 0x5A5A);  // beyond those written
  EXPECT_EQ(s.runs[0], 2);
  EXPECT_EQ(s.runs[1], 0);
  EXPECT_EQ(s.runs[2], 0xA5);
  EXPECT_EQ(s.tz, 3);
}

TEST(CavlcAnalysis, EdgeCases) {
  struct Case {
    const char* name;
    std::vector<int> scan;  // scan values, lowest frequency first (16)
    int first, last;
    int tc, t1, signs, tz;
    std::vector<int> levels, runs;
  } cases[] = {
      {"four ones", {1, -1, 1, -1}, 0, 15, 4, 3, 0b101, 0, {1}, {0, 0, 0}},
      {"one below a level", {1, 2}, 0, 15, 2, 0, 0, 0, {2, 1}, {0}},
      {"all zero", {}, 0, 15, 0, 0, 0, 16, {}, {}},
      {"all zero in range", {}, 3, 9, 0, 0, 0, 7, {}, {}},
      {"single", {0, 0, 0, 0, 0, 0, -7}, 2, 15, 1, 0, 0, 4, {-7}, {}},
      {"one position", {0, 0, 0, 0, 5}, 4, 4, 1, 0, 0, 0, {5}, {}},
      {"range cuts", {9, 0, 1, 0, 0, 0, -1, 0, 0, 4}, 1, 6, 2, 2, 0b10, 4, {}, {3}},
      {"full block", {3, -2, 1, 1, 1, 1, -1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, 15, 16, 3, 0, 0,
       {1, 1, 1, 1, 1, 1, -1, 1, 1, 1, 1, -2, 3}, std::vector<int>(15, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t src[16] = {};
    for (size_t k = 0; k < c.scan.size(); ++k) src[kZigzag[k]] = c.scan[k];
    Syntax<int32_t> s;
    ASSERT_EQ(zoriEncodeCoeffsCAVLC_H264_32s(src, c.first, kZigzag, c.last, &s.t1, &s.signs, &s.tc, &s.tz, s.levels,
                                             s.runs),
              StatusOk);
    EXPECT_EQ(s.tc, c.tc);
    EXPECT_EQ(s.t1, c.t1);
    EXPECT_EQ(s.signs, c.signs);
    EXPECT_EQ(s.tz, c.tz);
    EXPECT_EQ(std::vector<int>(s.levels, s.levels + c.levels.size()), c.levels);
    EXPECT_EQ(s.levels[c.levels.size()], 0x5A5A);
    EXPECT_EQ(std::vector<int>(s.runs, s.runs + c.runs.size()), c.runs);
    EXPECT_EQ(s.runs[c.runs.size()], 0xA5);
  }
}

TEST(CavlcAnalysis, ChromaDcScans) {
  // 4:2:2: only raster position 1 nonzero (scan index 2): TotalZeros 2.
  int16_t c8[8] = {0, -3, 0, 0, 0, 0, 0, 0};
  Syntax<int16_t> s;
  ASSERT_EQ(zoriEncodeCoeffsCAVLCChromaDC2x4_H264_16s(c8, &s.t1, &s.signs, &s.tc, &s.tz, s.levels, s.runs), StatusOk);
  EXPECT_EQ(s.tc, 1);
  EXPECT_EQ(s.tz, 2);
  EXPECT_EQ(s.levels[0], -3);
  // The 4:2:2 scan visits raster 7, 5, 3, 6, 4, 1, 2, 0.
  const int32_t r8[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  Syntax<int32_t> t;
  ASSERT_EQ(zoriEncodeCoeffsCAVLCChromaDC2x4_H264_32s(r8, &t.t1, &t.signs, &t.tc, &t.tz, t.levels, t.runs), StatusOk);
  EXPECT_EQ(std::vector<int>(t.levels, t.levels + 8), (std::vector<int>{17, 15, 13, 16, 14, 11, 12, 10}));
  EXPECT_EQ(t.tz, 0);
  // 4:2:0: raster order; all zero gives TotalZeros 4.
  const int16_t z4[4] = {};
  ASSERT_EQ(zoriEncodeChromaDcCoeffsCAVLC_H264_16s(z4, &s.t1, &s.signs, &s.tc, &s.tz, s.levels, s.runs), StatusOk);
  EXPECT_EQ(s.tc, 0);
  EXPECT_EQ(s.tz, 4);
  const int32_t c4[4] = {-1, 0, 1, 0};
  ASSERT_EQ(zoriEncodeCoeffsCAVLCChromaDC2x2_H264_32s(c4, &t.t1, &t.signs, &t.tc, &t.tz, t.levels, t.runs), StatusOk);
  EXPECT_EQ(t.tc, 2);
  EXPECT_EQ(t.t1, 2);
  EXPECT_EQ(t.signs, 0b01);
  EXPECT_EQ(t.runs[0], 1);
  EXPECT_EQ(t.tz, 1);
}

// Random blocks of every kind: the elements rebuild the examined values
// exactly, and the fast walk equals the plain one.
template <class T, class F>
void roundTrip(int n, int first, int last, const int* order, F analyse) {
  T src[16] = {};
  for (int i = 0; i < n; ++i) {
    const int64_t kind = zt::randInt(0, 5);
    src[i] = T(kind < 2 ? 0 : (kind < 4 ? zt::randInt(-1, 1) : zt::randInt(-3000, 3000)));
  }
  Syntax<T> s, r;
  ASSERT_EQ(analyse(src, s), StatusOk);
  std::vector<int64_t> scanVals;
  for (int k = first; k <= last; ++k) scanVals.push_back(src[order[k]]);
  EXPECT_EQ(rebuild(s, last - first + 1), scanVals);
  std::vector<T> g(scanVals.begin(), scanVals.end());
  z::ref::cavlcAnalyse(g.data(), int(g.size()), r.out());
  EXPECT_EQ(std::vector<int>({s.t1, s.signs, s.tc, s.tz}), std::vector<int>({r.t1, r.signs, r.tc, r.tz}));
  EXPECT_TRUE(std::equal(s.levels, s.levels + 16, r.levels));
  EXPECT_TRUE(std::equal(s.runs, s.runs + 16, r.runs));
}

TEST(CavlcAnalysis, EveryBlockKindRebuildsExactly) {
  zt::reseed(30);
  static const int kRaster[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  static const int k422[8] = {0, 2, 1, 4, 6, 3, 5, 7};
  int zig[16];
  std::copy(kZigzag, kZigzag + 16, zig);
  for (int iter = 0; iter < 3000; ++iter) {
    const int first = int(zt::randInt(0, 15)), last = int(zt::randInt(first, 15));
    roundTrip<int16_t>(16, first, last, zig, [&](const int16_t* p, Syntax<int16_t>& s) {
      return zoriEncodeCoeffsCAVLC_H264_16s(p, uint8_t(first), kZigzag, uint8_t(last), &s.t1, &s.signs, &s.tc, &s.tz,
                                            s.levels, s.runs);
    });
    roundTrip<int32_t>(16, first, last, zig, [&](const int32_t* p, Syntax<int32_t>& s) {
      return zoriEncodeCoeffsCAVLC_H264_32s(p, first, kZigzag, last, &s.t1, &s.signs, &s.tc, &s.tz, s.levels, s.runs);
    });
    roundTrip<int16_t>(4, 0, 3, kRaster, [&](const int16_t* p, Syntax<int16_t>& s) {
      return zoriEncodeChromaDcCoeffsCAVLC_H264_16s(p, &s.t1, &s.signs, &s.tc, &s.tz, s.levels, s.runs);
    });
    roundTrip<int32_t>(4, 0, 3, kRaster, [&](const int32_t* p, Syntax<int32_t>& s) {
      return zoriEncodeCoeffsCAVLCChromaDC2x2_H264_32s(p, &s.t1, &s.signs, &s.tc, &s.tz, s.levels, s.runs);
    });
    roundTrip<int16_t>(8, 0, 7, k422, [&](const int16_t* p, Syntax<int16_t>& s) {
      return zoriEncodeCoeffsCAVLCChromaDC2x4_H264_16s(p, &s.t1, &s.signs, &s.tc, &s.tz, s.levels, s.runs);
    });
    roundTrip<int32_t>(8, 0, 7, k422, [&](const int32_t* p, Syntax<int32_t>& s) {
      return zoriEncodeCoeffsCAVLCChromaDC2x4_H264_32s(p, &s.t1, &s.signs, &s.tc, &s.tz, s.levels, s.runs);
    });
    if (HasFailure()) break;
  }
}

// The 16s 4x4 export against the plain walk over the examined values (and
// the expected count where given); entries beyond those written untouched.
void expectPlainWalk16(const int16_t* src, const int32_t* order, int first, int last, int tc = -1) {
  Syntax<int16_t> s, r;
  ASSERT_EQ(zoriEncodeCoeffsCAVLC_H264_16s(src, uint8_t(first), order, uint8_t(last), &s.t1, &s.signs, &s.tc, &s.tz,
                                           s.levels, s.runs),
            StatusOk);
  std::vector<int16_t> g;
  for (int k = first; k <= last; ++k) g.push_back(src[order[k] & 15]);
  z::ref::cavlcAnalyse(g.data(), int(g.size()), r.out());
  if (tc >= 0) {
    ASSERT_EQ(s.tc, tc);
  }
  ASSERT_EQ(std::vector<int>({s.t1, s.signs, s.tc, s.tz}), std::vector<int>({r.t1, r.signs, r.tc, r.tz}));
  ASSERT_TRUE(std::equal(s.levels, s.levels + 16, r.levels));
  ASSERT_TRUE(std::equal(s.runs, s.runs + 16, r.runs));
}

// A random block over a random examined range against the plain walk:
// values over the whole int16 range and around the byte limits; a dense
// block has no zeros (up to 16 levels and 15 runs).
void expectRandomBlock16(const int32_t* order, bool dense) {
  const int16_t extremes[] = {-32768, -32767, -256, -255, -129, -128, -2, -1, 0, 1, 2, 127, 128, 255, 256, 32767};
  int16_t src[16];
  for (int16_t& v : src) {
    const int64_t kind = zt::randInt(dense ? 1 : 0, 3);
    v = kind == 0 ? 0 : (kind == 1 ? extremes[zt::randInt(0, 15)] : int16_t(zt::randInt(-2, 2)));
  }
  const int first = int(zt::randInt(0, 15)), last = int(zt::randInt(first, 15));
  expectPlainWalk16(src, order, first, last);
}

// The zigzag table and shuffled tables against the plain walk, over the
// whole int16 range (the classification saturates to bytes: +-1 and zero
// must stay exact).
TEST(CavlcAnalysis, AnyScanTableAndValueRangeMatchThePlainWalk) {
  zt::reseed(32);
  for (int iter = 0; iter < 4000; ++iter) {
    int32_t order[16];
    std::copy(kZigzag, kZigzag + 16, order);
    if (iter & 1)
      for (int i = 15; i > 0; --i) std::swap(order[i], order[zt::randInt(0, i)]);
    // Every fourth block dense.
    ASSERT_NO_FATAL_FAILURE(expectRandomBlock16(order, iter % 4 == 3)) << iter;
  }
}

// Every count of coefficients (0..16) with every number of leading +-1
// (which decides the trailing ones and the levels' start), over random
// examined ranges and scan tables: each exact-length store of runs
// (0..15 bytes) and levels (0..16 entries) against the plain walk, with
// the entries beyond left untouched.
TEST(CavlcAnalysis, EveryCoefficientCountAndLeadingOnesMatchThePlainWalk) {
  zt::reseed(33);
  const int16_t bigValues[] = {-32768, -32767, -256, -129, -128, -2, 2, 127, 128, 255, 256, 32767};
  for (int tc = 0; tc <= 16; ++tc)
    for (int lead = 0; lead <= tc; ++lead)
      for (int rep = 0; rep < 12; ++rep) {
        // The zigzag table (a path of its own) and shuffled tables.
        int32_t order[16];
        std::copy(kZigzag, kZigzag + 16, order);
        if (rep & 1)
          for (int i = 15; i > 0; --i) std::swap(order[i], order[zt::randInt(0, i)]);
        // An examined range wide enough for tc coefficients.
        const int n = int(zt::randInt(std::max(tc, 1), 16));
        const int first = int(zt::randInt(0, 16 - n)), last = first + n - 1;
        std::vector<int> idx(static_cast<size_t>(n));
        std::iota(idx.begin(), idx.end(), first);
        for (int i = n - 1; i > 0; --i) std::swap(idx[static_cast<size_t>(i)], idx[static_cast<size_t>(zt::randInt(0, i))]);
        std::sort(idx.begin(), idx.begin() + tc, std::greater<int>());  // highest scan index first
        int16_t src[16];
        // Outside the range anything may stand; inside, zeros but for tc.
        for (int16_t& v : src) v = int16_t(zt::randInt(-3, 3));
        for (int k = first; k <= last; ++k) src[order[k]] = 0;
        for (int i = 0; i < tc; ++i) {
          int16_t v;
          if (i < lead)
            v = int16_t(zt::randInt(0, 1) ? 1 : -1);
          else if (i == lead)
            v = bigValues[zt::randInt(0, 11)];
          else
            v = int16_t(zt::randInt(0, 2) ? (zt::randInt(0, 1) ? 1 : -1) : bigValues[zt::randInt(0, 11)]);
          src[order[idx[static_cast<size_t>(i)]]] = v;
        }
        ASSERT_NO_FATAL_FAILURE(expectPlainWalk16(src, order, first, last, tc)) << tc << " " << lead;
      }
}

// Every examined range first..last (the range's lanes and 16 - first come
// from one table entry per pair), with blocks of every density, the zigzag
// table and a shuffled one, against the plain walk.
TEST(CavlcAnalysis, EveryExaminedRangeMatchesThePlainWalk) {
  zt::reseed(36);
  int32_t shuffled[16];
  std::copy(kZigzag, kZigzag + 16, shuffled);
  for (int i = 15; i > 0; --i) std::swap(shuffled[i], shuffled[zt::randInt(0, i)]);
  for (int first = 0; first < 16; ++first)
    for (int last = first; last < 16; ++last)
      for (int rep = 0; rep < 8; ++rep) {
        int16_t src[16];
        const int64_t density = zt::randInt(0, 4);  // chance of a nonzero in quarters
        for (int16_t& v : src) v = zt::randInt(1, 4) <= density ? int16_t(zt::randInt(-3, 3) | 1) : int16_t(0);
        ASSERT_NO_FATAL_FAILURE(expectPlainWalk16(src, rep & 1 ? shuffled : kZigzag, first, last))
            << first << " " << last;
      }
}

// Levels come from the block's values saturated to bytes while every
// magnitude in the block stays below 127, from its low and high bytes
// otherwise: one value at and around the byte limits at each raster
// position (inside or outside the examined range, as a trailing one's
// neighbour or a level) among small values of every density, against the
// plain walk.
TEST(CavlcAnalysis, ValuesAtTheByteLimitsMatchThePlainWalk) {
  zt::reseed(37);
  const int16_t limits[] = {-32768, -256, -129, -128, -127, -126, -125, 125, 126, 127, 128, 129, 255, 32767};
  int32_t shuffled[16];
  std::copy(kZigzag, kZigzag + 16, shuffled);
  for (int i = 15; i > 0; --i) std::swap(shuffled[i], shuffled[zt::randInt(0, i)]);
  for (const int16_t limit : limits)
    for (int p = 0; p < 16; ++p)
      for (int rep = 0; rep < 16; ++rep) {
        int16_t src[16];
        const int64_t density = zt::randInt(1, 4);  // chance of a nonzero in quarters
        for (int16_t& v : src)
          v = zt::randInt(1, 4) <= density ? int16_t(zt::randInt(0, 1) ? zt::randInt(-2, 2) : zt::randInt(-126, 126))
                                           : int16_t(0);
        src[p] = limit;
        const int first = rep < 8 ? 0 : int(zt::randInt(0, 15)), last = rep < 8 ? 15 : int(zt::randInt(first, 15));
        ASSERT_NO_FATAL_FAILURE(expectPlainWalk16(src, rep & 1 ? shuffled : kZigzag, first, last))
            << limit << " " << p << " " << rep;
      }
}

// Tables equal to zigzag modulo 16 (entries moved by multiples of 16, of
// 256 and of 65536, which a truncating narrowing would confuse with
// zigzag, up to the int32 extremes) and tables one swap or one entry away
// from it, against the plain walk.
TEST(CavlcAnalysis, TablesNearZigzagMatchThePlainWalk) {
  zt::reseed(35);
  for (int iter = 0; iter < 3000; ++iter) {
    int32_t order[16];
    std::copy(kZigzag, kZigzag + 16, order);
    const int kind = iter % 3;
    if (kind == 0) {
      for (int32_t& e : order) {
        const int64_t m = zt::randInt(0, 5);
        const int32_t step = m == 3 ? 256 : 65536;
        e = m == 0 ? e
                   : (m == 1 ? e + 16 * int32_t(zt::randInt(-4, 4))
                             : (m == 2 ? e + INT32_MIN
                                       : (m == 5 ? e + 0x7FFFFFF0 : e + step * int32_t(zt::randInt(-3, 3)))));
      }
    } else if (kind == 1) {
      const int i = int(zt::randInt(0, 15)), j = int(zt::randInt(0, 14));
      std::swap(order[i], order[j >= i ? j + 1 : j]);
    } else {
      const int i = int(zt::randInt(0, 15));
      order[i] = int32_t((order[i] + zt::randInt(1, 15)) & 15);
    }
    ASSERT_NO_FATAL_FAILURE(expectRandomBlock16(order, iter % 4 == 3)) << iter;
  }
}

TEST(CavlcAnalysis, ChecksInOrderWriteNothing) {
  int16_t s16[16] = {1};
  int32_t s32[16] = {1};
  Syntax<int16_t> a;
  Syntax<int32_t> b;
  zt::Snapshot snap;
  snap.addValue(a).addValue(b);
  // pSrc and the six outputs, then the scan order; indexes checked after.
  expectNullChecks(8, snap, [&](int k) {
    return zoriEncodeCoeffsCAVLC_H264_16s(nullAt(k, 0, s16), 20, nullAt(k, 7, kZigzag), 16, nullAt(k, 1, &a.t1),
                                          nullAt(k, 2, &a.signs), nullAt(k, 3, &a.tc), nullAt(k, 4, &a.tz),
                                          nullAt(k, 5, a.levels), nullAt(k, 6, a.runs));
  });
  expectNullChecks(8, snap, [&](int k) {
    return zoriEncodeCoeffsCAVLC_H264_32s(nullAt(k, 0, s32), -1, nullAt(k, 7, kZigzag), 16, nullAt(k, 1, &b.t1),
                                          nullAt(k, 2, &b.signs), nullAt(k, 3, &b.tc), nullAt(k, 4, &b.tz),
                                          nullAt(k, 5, b.levels), nullAt(k, 6, b.runs));
  });
  struct Range {
    int first, last;
  } bad16[] = {{0, 16}, {5, 4}, {0, 255}}, bad32[] = {{0, 16}, {5, 4}, {-1, 3}, {INT32_MIN, 0}, {0, -1}};
  for (const Range& r : bad16)
    EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeCoeffsCAVLC_H264_16s(s16, uint8_t(r.first), kZigzag, uint8_t(r.last),
                                                                 &a.t1, &a.signs, &a.tc, &a.tz, a.levels, a.runs),
                                  StatusOutOfRange, snap);
  for (const Range& r : bad32)
    EXPECT_STATUS_NOTHING_WRITTEN(zoriEncodeCoeffsCAVLC_H264_32s(s32, r.first, kZigzag, r.last, &b.t1, &b.signs,
                                                                 &b.tc, &b.tz, b.levels, b.runs),
                                  StatusOutOfRange, snap);
  using Chroma16 = ZorStatus (*)(const int16_t*, uint8_t*, uint8_t*, uint8_t*, uint8_t*, int16_t*, uint8_t*);
  using Chroma32 = ZorStatus (*)(const int32_t*, uint8_t*, uint8_t*, uint8_t*, uint8_t*, int32_t*, uint8_t*);
  for (Chroma16 f : {zoriEncodeChromaDcCoeffsCAVLC_H264_16s, zoriEncodeCoeffsCAVLCChromaDC2x4_H264_16s})
    expectNullChecks(7, snap, [&](int k) {
      return f(nullAt(k, 0, s16), nullAt(k, 1, &a.t1), nullAt(k, 2, &a.signs), nullAt(k, 3, &a.tc),
               nullAt(k, 4, &a.tz), nullAt(k, 5, a.levels), nullAt(k, 6, a.runs));
    });
  for (Chroma32 f : {zoriEncodeCoeffsCAVLCChromaDC2x2_H264_32s, zoriEncodeCoeffsCAVLCChromaDC2x4_H264_32s})
    expectNullChecks(7, snap, [&](int k) {
      return f(nullAt(k, 0, s32), nullAt(k, 1, &b.t1), nullAt(k, 2, &b.signs), nullAt(k, 3, &b.tc),
               nullAt(k, 4, &b.tz), nullAt(k, 5, b.levels), nullAt(k, 6, b.runs));
    });
}

TEST(CavlcAnalysis, ScanOrderEntriesStayInsideTheBlock) {
  // Entries beyond 15 are taken modulo 16; the read stays within pSrc.
  zt::GuardPage page(16 * sizeof(int16_t));
  int16_t* src = page.as<int16_t>();
  for (int i = 0; i < 16; ++i) src[i] = int16_t(i + 1);
  const int32_t order[16] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 1 << 20};
  Syntax<int16_t> s;
  ASSERT_EQ(zoriEncodeCoeffsCAVLC_H264_16s(src, 0, order, 15, &s.t1, &s.signs, &s.tc, &s.tz, s.levels, s.runs),
            StatusOk);
  EXPECT_EQ(s.tc, 16);
  EXPECT_EQ(s.t1, 1);         // order[15] & 15 = 0: the value 1
  EXPECT_EQ(s.levels[0], 15); // order[14] & 15 = 14
  EXPECT_EQ(s.levels[1], 14);
  // The chroma DC forms read exactly their 4 or 8 values.
  zt::GuardPage c4(4 * sizeof(int16_t)), c8(8 * sizeof(int32_t));
  for (int i = 0; i < 8; ++i) {
    if (i < 4) c4.as<int16_t>()[i] = int16_t(i);
    c8.as<int32_t>()[i] = i;
  }
  ASSERT_EQ(zoriEncodeChromaDcCoeffsCAVLC_H264_16s(c4.as<int16_t>(), &s.t1, &s.signs, &s.tc, &s.tz, s.levels, s.runs),
            StatusOk);
  EXPECT_EQ(s.tc, 3);
  Syntax<int32_t> w;
  ASSERT_EQ(zoriEncodeCoeffsCAVLCChromaDC2x4_H264_32s(c8.as<int32_t>(), &w.t1, &w.signs, &w.tc, &w.tz, w.levels,
                                                      w.runs),
            StatusOk);
  EXPECT_EQ(w.tc, 7);
}

}  // namespace

// ---- round trip through a bit writer and the CAVLC decoders ------------------

#include "cavlc_decode_writer.h"

namespace {

using cavlc_test::BitWriter;

// Writes one block from its analysed syntax elements.
template <class L>
void writeSyntax(BitWriter& w, cavlc_test::Block kind, int nC, int maxCoeff, const Syntax<L>& s) {
  using cavlc_test::Block;
  const cavlc_test::Tables& t = cavlc_test::tables();
  const int tc = s.tc, t1 = s.t1;
  if (kind == Block::Dc420)
    cavlc_test::putCode(w, t.coeffToken[3], cavlc_data::tok(tc, t1));
  else if (kind == Block::Dc422)
    cavlc_test::putCode(w, t.coeffToken[4], cavlc_data::tok(tc, t1));
  else if (nC >= 8)
    w.put(tc == 0 ? 3 : ((tc - 1) << 2) | t1, 6);
  else
    cavlc_test::putCode(w, t.coeffToken[nC < 2 ? 0 : (nC < 4 ? 1 : 2)], cavlc_data::tok(tc, t1));
  if (tc == 0) return;
  for (int i = 0; i < t1; ++i) w.putBit((s.signs >> (t1 - 1 - i)) & 1);
  int suffixLength = (tc > 10 && t1 < 3) ? 1 : 0;
  for (int i = 0; i < tc - t1; ++i) {
    const int64_t lv = s.levels[i];
    int64_t code = lv > 0 ? 2 * lv - 2 : -2 * lv - 1;
    if (i == 0 && t1 < 3) code -= 2;
    cavlc_test::putLevel(w, code, suffixLength);
    if (suffixLength == 0) suffixLength = 1;
    if ((lv < 0 ? -lv : lv) > (int64_t(3) << (suffixLength - 1)) && suffixLength < 6) ++suffixLength;
  }
  if (tc < maxCoeff) {
    const cavlc_test::CodeMap& m = kind == Block::Dc420   ? t.totalZeros420[tc]
                                   : kind == Block::Dc422 ? t.totalZeros422[tc]
                                                          : t.totalZeros4x4[tc];
    cavlc_test::putCode(w, m, s.tz);
  }
  int zerosLeft = s.tz;
  for (int i = 0; i + 1 < tc && zerosLeft > 0; ++i) {
    cavlc_test::putCode(w, t.runBefore[zerosLeft < 7 ? zerosLeft : 7], s.runs[i]);
    zerosLeft -= s.runs[i];
  }
}

// Decode tables as a caller builds them.
struct Tables {
  std::vector<int32_t*> owned;
  const int32_t *ct[3], *ct420, *ct422, *tz[16] = {}, *tz420[4] = {}, *tz422[8] = {}, *rb[16] = {};
  const int32_t* build(const int32_t* src) {
    int32_t* t = nullptr;
    EXPECT_EQ(zoriHuffmanTableInitAlloc_32s(src, &t), StatusOk);
    owned.push_back(t);
    return t;
  }
  template <size_t N>
  void buildAll(const int32_t* const (&src)[N], const int32_t** dst) {
    for (size_t i = 0; i < N; ++i) dst[i + 1] = build(src[i]);
  }
  Tables() {
    using namespace cavlc_data;
    ct[0] = build(kCoeffToken0to1), ct[1] = build(kCoeffToken2to3), ct[2] = build(kCoeffToken4to7);
    ct420 = build(kCoeffTokenChromaDc420), ct422 = build(kCoeffTokenChromaDc422);
    buildAll({kTotalZeros4x4_1, kTotalZeros4x4_2, kTotalZeros4x4_3, kTotalZeros4x4_4, kTotalZeros4x4_5,
              kTotalZeros4x4_6, kTotalZeros4x4_7, kTotalZeros4x4_8, kTotalZeros4x4_9, kTotalZeros4x4_10,
              kTotalZeros4x4_11, kTotalZeros4x4_12, kTotalZeros4x4_13, kTotalZeros4x4_14, kTotalZeros4x4_15},
             tz);
    buildAll({kTotalZerosChromaDc420_1, kTotalZerosChromaDc420_2, kTotalZerosChromaDc420_3}, tz420);
    buildAll({kTotalZerosChromaDc422_1, kTotalZerosChromaDc422_2, kTotalZerosChromaDc422_3, kTotalZerosChromaDc422_4,
              kTotalZerosChromaDc422_5, kTotalZerosChromaDc422_6, kTotalZerosChromaDc422_7},
             tz422);
    buildAll({kRunBefore_1, kRunBefore_2, kRunBefore_3, kRunBefore_4, kRunBefore_5, kRunBefore_6, kRunBefore_7},
             rb);
    for (int i = 8; i < 16; ++i) rb[i] = rb[7];
  }
  ~Tables() {
    for (int32_t* t : owned) zoriHuffmanTableFree_32s(t);
  }
};

enum class Kind { Luma, Ac, Dc420, Dc422 };

// Analyses a random block of `kind`, writes its elements, decodes them and
// returns whether the decoder gave the block back.
template <class T>
void roundTripThroughDecoder(const Tables& tb, Kind kind, int nC) {
  const int n = kind == Kind::Dc420 ? 4 : (kind == Kind::Dc422 ? 8 : 16);
  T src[16] = {};
  const int shape = int(zt::randInt(0, 3));
  for (int i = 0; i < n; ++i) {
    if (kind == Kind::Ac && i == kZigzag[0]) continue;  // not examined
    const int64_t r = zt::randInt(0, 9);
    if (r < 4 + shape) continue;
    // Levels up to 2063: what a first level (suffix length 0) can code.
    src[i] = T(r < 8 ? zt::randInt(-1, 1) : zt::randInt(-(shape == 3 ? 2063 : 40), shape == 3 ? 2063 : 40));
  }
  Syntax<T> s;
  if (kind == Kind::Luma || kind == Kind::Ac) {
    const int first = kind == Kind::Ac ? 1 : 0;
    if constexpr (sizeof(T) == 2)
      ASSERT_EQ(zoriEncodeCoeffsCAVLC_H264_16s(src, uint8_t(first), kZigzag, 15, &s.t1, &s.signs, &s.tc, &s.tz,
                                               s.levels, s.runs),
                StatusOk);
    else
      ASSERT_EQ(zoriEncodeCoeffsCAVLC_H264_32s(src, first, kZigzag, 15, &s.t1, &s.signs, &s.tc, &s.tz, s.levels,
                                               s.runs),
                StatusOk);
  } else if constexpr (sizeof(T) == 2) {
    auto f = kind == Kind::Dc420 ? zoriEncodeChromaDcCoeffsCAVLC_H264_16s : zoriEncodeCoeffsCAVLCChromaDC2x4_H264_16s;
    ASSERT_EQ(f(src, &s.t1, &s.signs, &s.tc, &s.tz, s.levels, s.runs), StatusOk);
  } else {
    auto f = kind == Kind::Dc420 ? zoriEncodeCoeffsCAVLCChromaDC2x2_H264_32s : zoriEncodeCoeffsCAVLCChromaDC2x4_H264_32s;
    ASSERT_EQ(f(src, &s.t1, &s.signs, &s.tc, &s.tz, s.levels, s.runs), StatusOk);
  }
  using cavlc_test::Block;
  const Block block = kind == Kind::Dc420 ? Block::Dc420 : (kind == Kind::Dc422 ? Block::Dc422 : Block::Luma);
  const int maxCoeff = kind == Kind::Ac ? 15 : n;
  BitWriter w;
  writeSyntax(w, block, nC, maxCoeff, s);
  const int64_t bits = w.bits();
  w.putBit(1);  // stop bit
  auto words = w.words();
  uint32_t* stream = words.data();
  int32_t offset = 31;
  int16_t numCoeff = -1;
  T out[16];
  std::fill(out, out + 16, T(0));
  T* cursor = out;
  const int32_t** ct = const_cast<const int32_t**>(tb.ct);
  const int32_t** tz = const_cast<const int32_t**>(tb.tz);
  const int32_t** rb = const_cast<const int32_t**>(tb.rb);
  ZorStatus st;
  if constexpr (sizeof(T) == 2) {
    if (kind == Kind::Dc420)
      st = zoriDecodeCAVLCChromaDcCoeffs_H264_1u16s(&stream, &offset, &numCoeff, &cursor, tb.ct420,
                                                    const_cast<const int32_t**>(tb.tz420), rb);
    else if (kind == Kind::Dc422)
      st = zoriDecodeCAVLCChroma422DcCoeffs_H264_1u16s(&stream, &offset, &numCoeff, &cursor, tb.ct422,
                                                       const_cast<const int32_t**>(tb.tz422), rb);
    else
      st = zoriDecodeCAVLCCoeffs_H264_1u16s(&stream, &offset, &numCoeff, &cursor, nC, int16_t(maxCoeff), ct, tz, rb,
                                            kZigzag);
  } else {
    if (kind == Kind::Dc420)
      st = zoriDecodeCAVLCChromaDcCoeffs_H264_1u32s(&stream, &offset, &numCoeff, &cursor, tb.ct420,
                                                    const_cast<const int32_t**>(tb.tz420), rb);
    else if (kind == Kind::Dc422)
      st = zoriDecodeCAVLCChroma422DcCoeffs_H264_1u32s(&stream, &offset, &numCoeff, &cursor, tb.ct422,
                                                       const_cast<const int32_t**>(tb.tz422), rb);
    else
      st = zoriDecodeCAVLCCoeffs_H264_1u32s(&stream, &offset, &numCoeff, &cursor, nC, int16_t(maxCoeff), ct, tz, rb,
                                            kZigzag);
  }
  ASSERT_EQ(st, StatusOk) << int(kind) << " nC " << nC << " tc " << int(s.tc) << " t1 " << int(s.t1) << " tz "
                          << int(s.tz) << " l0 " << s.levels[0];
  EXPECT_EQ(numCoeff, s.tc);
  EXPECT_EQ((stream - words.data()) * 32 + (31 - offset), bits);  // every written bit read
  for (int i = 0; i < n; ++i) ASSERT_EQ(out[i], src[i]) << i;
}

TEST(CavlcAnalysis, RoundTripThroughTheDecoderForEveryBlockClass) {
  zt::reseed(31);
  const Tables tb;
  for (int iter = 0; iter < 1500; ++iter)
    for (Kind kind : {Kind::Luma, Kind::Ac, Kind::Dc420, Kind::Dc422}) {
      const int nC = kind == Kind::Luma || kind == Kind::Ac ? int(zt::randInt(0, 9)) : -1;
      roundTripThroughDecoder<int16_t>(tb, kind, nC);
      roundTripThroughDecoder<int32_t>(tb, kind, nC);
      if (HasFailure()) return;
    }
}

}  // namespace
