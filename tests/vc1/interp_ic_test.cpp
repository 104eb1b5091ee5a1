#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/test_support.h"
#include "vc1/interp.h"
#include "zorvc/vc1.h"

namespace {

using namespace zorvc::vc1;

// A frame of W x H samples (nb bytes each) and two tables.
struct Frame {
  int w, h, nb, step;
  std::vector<uint8_t> px, lutTop, lutBottom;
  Frame(int w_, int h_, int nb_) : w(w_), h(h_), nb(nb_), step(w_ * nb_ + 5), px(size_t(step * h_)), lutTop(256), lutBottom(256) {
    zt::fillRandom(px.data(), px.size(), 0, 255);
    zt::fillRandom(lutTop.data(), 256, 0, 255);
    zt::fillRandom(lutBottom.data(), 256, 0, 255);
  }
};

// The padded, compensated reference as the standard describes it: columns
// repeat the edge sample of their row (each channel its own); rows outside
// repeat the nearest row, or with field-wise padding the nearest row of the
// same field; in field access the field's rows, padded with the frame's
// first and last rows. Each value goes through the table of its frame row's
// field (null table: unchanged).
int padded(const Frame& f, const ICInterpolationArgs_VC1& a, int64_t row, int64_t byte) {
  const bool useTop = a.pLutTop != nullptr, useBottom = a.pLutBottom != nullptr;
  int64_t frameRow;
  if (!a.fieldReference) {
    if (!a.interlacedPadding || (row >= 0 && row < f.h)) {
      frameRow = std::clamp<int64_t>(row, 0, f.h - 1);
    } else {
      const int64_t parity = row & 1;  // nearest frame row of that parity
      frameRow = row < 0 ? parity : ((f.h - 1) & 1) == parity ? f.h - 1 : f.h - 2;
    }
  } else {
    const int64_t fieldRows = f.h / 2, first = a.bottomField ? 1 : 0;
    if (a.interlacedPadding && row < 0)
      frameRow = 0;
    else if (a.interlacedPadding && row >= fieldRows)
      frameRow = f.h - 1;
    else
      frameRow = first + 2 * std::clamp<int64_t>(row, 0, fieldRows - 1);
  }
  const int k = int(byte & (f.nb - 1));
  const int64_t b = std::clamp<int64_t>(byte, k, int64_t(f.w - 1) * f.nb + k);
  const uint8_t v = f.px[size_t(frameRow * f.step + b)];
  // In field access the field's own rows take the field's table.
  // the padding rows take the top table (first row) and the bottom one (last).
  bool bottomTable = frameRow & 1;
  if (a.fieldReference) {
    const bool padRow = a.interlacedPadding && (row < 0 || row >= f.h / 2);
    bottomTable = padRow ? row >= 0 : a.bottomField != 0;
  }
  if (bottomTable) return useBottom ? a.pLutBottom[v] : v;
  return useTop ? a.pLutTop[v] : v;
}

enum Kind { kBicubic, kBilinear, kBilinearC2 };
ZorStatus callIc(Kind k, const ICInterpolationArgs_VC1* a) {
  return k == kBicubic ? zoriInterpolateICBicubicBlock_VC1_8u_C1R(a)
                       : k == kBilinear ? zoriInterpolateICBilinearBlock_VC1_8u_C1R(a)
                                        : zoriInterpolateICBilinearBlock_VC1_8u_C2R(a);
}

// Expected block: the plain interpolation over the padded reference.
std::vector<uint8_t> expected(Kind kind, const Frame& f, const ICInterpolationArgs_VC1& a) {
  const int nb = f.nb, areaStep = 24 * nb;
  std::vector<uint8_t> area(size_t(areaStep * 22)), out(size_t(16 * 16 * 2), 0);
  const int64_t x0 = kind == kBilinearC2 ? a.x : a.x;
  for (int i = -1; i <= a.height + 1; ++i)
    for (int j = -nb; j < (a.width + 2) * nb; ++j)
      area[size_t((i + 1) * areaStep + nb + j)] = uint8_t(padded(f, a, a.y + i, x0 + j));
  const uint8_t* o = area.data() + areaStep + nb;
  if (kind == kBicubic) {
    QPInterpolationArgs_VC1 q{o, areaStep, out.data(), 16 * nb, a.dx, a.dy, a.width, a.height, a.roundControl};
    ref::bicubic(q, a.width, a.height);
  } else {
    ref::bilinear(o, areaStep, out.data(), 16 * nb, a.width, a.height, a.dx & 3, a.dy & 3, a.roundControl & 1, nb);
  }
  return out;
}

TEST(Vc1IntensityCompensation, MatchesPaddedCompensatedReference) {
  zt::reseed(40);
  struct Size {
    Kind kind;
    int w, h;
  };
  const Size sizes[] = {{kBicubic, 8, 8}, {kBicubic, 16, 16}, {kBicubic, 16, 8}, {kBilinear, 4, 4},
                        {kBilinear, 8, 8}, {kBilinear, 16, 16}, {kBilinearC2, 4, 4}, {kBilinearC2, 8, 8}};
  for (const Size& s : sizes)
    for (int iter = 0; iter < 300; ++iter) {
      const int nb = s.kind == kBilinearC2 ? 2 : 1;
      Frame f(int(zt::randInt(1, 40)), 2 * int(zt::randInt(1, 14)) + int(zt::randInt(0, 1)), nb);
      ICInterpolationArgs_VC1 a{};
      a.fieldReference = int(zt::randInt(0, 1));
      a.interlacedPadding = int(zt::randInt(0, 1));
      if (a.fieldReference && f.h < 2) f = Frame(f.w, 2, nb);
      if (!a.fieldReference && a.interlacedPadding && f.h < 2) f = Frame(f.w, 2, nb);
      a.bottomField = a.fieldReference ? int(zt::randInt(0, 1)) : 0;
      a.pRef = f.px.data() + (a.bottomField ? f.step : 0);
      a.refStep = f.step;
      a.refWidth = f.w;
      a.refHeight = f.h;
      const int tables = int(zt::randInt(0, 3));
      a.pLutTop = (tables & 1) ? f.lutTop.data() : nullptr;
      a.pLutBottom = (tables & 2) ? f.lutBottom.data() : nullptr;
      a.width = s.w, a.height = s.h;
      a.x = int(zt::randInt(-20, f.w + 4)) * nb;
      a.y = int(zt::randInt(-20, f.h + 4));
      a.dx = int(zt::randInt(0, 3)), a.dy = int(zt::randInt(0, 3)), a.roundControl = int(zt::randInt(0, 1));
      zt::Guarded<uint8_t> dst{size_t(16 * 16 * nb)};
      a.pDst = dst.data();
      a.dstStep = 16 * nb;
      ASSERT_EQ(callIc(s.kind, &a), StatusOk);
      const auto want = expected(s.kind, f, a);
      for (int r = 0; r < s.h; ++r)
        for (int c = 0; c < s.w * nb; ++c)
          ASSERT_EQ(dst[size_t(r * 16 * nb + c)], want[size_t(r * 16 * nb + c)])
              << s.kind << " " << s.w << "x" << s.h << " frame " << f.w << "x" << f.h << " x " << a.x << " y " << a.y
              << " field " << a.fieldReference << " pad " << a.interlacedPadding << " bottom " << a.bottomField
              << " tables " << tables;
      EXPECT_TRUE(dst.guardsIntact());
    }
}

TEST(Vc1IntensityCompensation, HandWorkedRows) {
  // refHeight 16, field-wise padding, y 9, height 8: rows 16, 17, 18 repeat
  // frame rows 14, 15, 14. Columns are constant, each row holds its number.
  std::vector<uint8_t> px(size_t(20 * 16));
  for (int r = 0; r < 16; ++r) std::fill(px.begin() + r * 20, px.begin() + r * 20 + 20, uint8_t(r));
  uint8_t dst[16 * 16] = {};
  ICInterpolationArgs_VC1 a{px.data(), 20, dst, 16, nullptr, nullptr, 20, 16, 8, 8, 4, 9, 0, 0, 1, 0, 0, 0};
  ASSERT_EQ(zoriInterpolateICBilinearBlock_VC1_8u_C1R(&a), StatusOk);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(dst[r * 16], r + 9 < 16 ? r + 9 : (r + 9) % 2 ? 15 : 14) << r;
  // Without field-wise padding the last row repeats.
  a.interlacedPadding = 0;
  ASSERT_EQ(zoriInterpolateICBilinearBlock_VC1_8u_C1R(&a), StatusOk);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(dst[r * 16], std::min(r + 9, 15)) << r;
}

TEST(Vc1IntensityCompensation, InsideBlockReadsReferenceDirectly) {
  zt::reseed(41);
  Frame f(40, 40, 1);
  for (int x : {1, 21}) {
    uint8_t a1[256], a2[256];
    ICInterpolationArgs_VC1 a{f.px.data(), f.step, a1, 16, nullptr, nullptr, 40, 40, 16, 16, x, 1, 1, 2, 0, 0, 1, 0};
    QPInterpolationArgs_VC1 q{f.px.data() + f.step + x, f.step, a2, 16, 1, 2, 16, 16, 1};
    ASSERT_EQ(zoriInterpolateICBicubicBlock_VC1_8u_C1R(&a), StatusOk);
    ASSERT_EQ(zoriInterpolateQPBicubic_VC1_8u_C1R(&q), StatusOk);
    EXPECT_EQ(0, std::memcmp(a1, a2, sizeof a1));
  }
}

TEST(Vc1IntensityCompensation, ChecksNothingWritten) {
  std::vector<uint8_t> px(400, 1);
  uint8_t dst[512] = {};
  zt::Snapshot snap;
  snap.add(dst, sizeof dst);
  for (Kind k : {kBicubic, kBilinear, kBilinearC2}) {
    EXPECT_STATUS_NOTHING_WRITTEN(callIc(k, nullptr), StatusNullPointer, snap);
    ICInterpolationArgs_VC1 a{nullptr, 20, dst, 16, nullptr, nullptr, 20, 20, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_STATUS_NOTHING_WRITTEN(callIc(k, &a), StatusNullPointer, snap);
    a.pRef = px.data(), a.pDst = nullptr;
    EXPECT_STATUS_NOTHING_WRITTEN(callIc(k, &a), StatusNullPointer, snap);
    a.pDst = dst;
    // Blocks larger than the local area, and references with nothing to repeat.
    for (int w : {0, 17, -4, 100}) {
      a.width = w;
      EXPECT_STATUS_NOTHING_WRITTEN(callIc(k, &a), StatusBadSize, snap);
    }
    a.width = 8, a.height = 17;
    EXPECT_STATUS_NOTHING_WRITTEN(callIc(k, &a), StatusBadSize, snap);
    a.height = 8, a.refWidth = 0;
    EXPECT_STATUS_NOTHING_WRITTEN(callIc(k, &a), StatusBadSize, snap);
    a.refWidth = 20, a.refHeight = 1, a.interlacedPadding = 1;
    EXPECT_STATUS_NOTHING_WRITTEN(callIc(k, &a), StatusBadSize, snap);
    a.refHeight = 1, a.interlacedPadding = 0, a.fieldReference = 1;
    EXPECT_STATUS_NOTHING_WRITTEN(callIc(k, &a), StatusBadSize, snap);
  }
  ICInterpolationArgs_VC1 c2{px.data(), 40, dst, 32, nullptr, nullptr, 10, 10, 9, 8, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_STATUS_NOTHING_WRITTEN(callIc(kBilinearC2, &c2), StatusBadSize, snap);
}

}  // namespace
