/*
 * Compares row fills and copies byte by byte with expectations computed in scalar loops. Lengths
 * sweep upward from zero or one so that short rows and odd remainders are covered, and bytes past
 * the intended range are checked too, through guarded buffers or spare elements at the end of the
 * destination.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "videoproc/row_routines.h"
#include "vp_test_util.h"

namespace {

using namespace zorvc;

template <int P>
void checkPatternFill() {
  uint8_t pixel[P];
  zt::fillRandom(pixel, P, 0, 255);
  // All 80 bytes must repeat with period P. 48 is a multiple of every size tested here, so the
  // phase starts again at that offset: for P = 3, pattern[48] equals pixel[0].
  uint8_t pattern[48 + 16 + 16];
  for (size_t i = 0; i < sizeof pattern; ++i) pattern[i] = pixel[i % P];
  for (int n = 0; n <= 60; ++n)
    for (int mis : {0, 1, 5, 15})
      for (int streaming = 0; streaming < 2; ++streaming) {
        zt::Guarded<uint8_t> row{size_t(n * P), size_t(mis)};
        row.fill(0);
        ownFillRowPattern<P>(pattern, row.data(), n * P, streaming);
        ASSERT_TRUE(row.guardsIntact()) << P << " " << n;
        for (int i = 0; i < n * P; ++i) ASSERT_EQ(row[size_t(i)], pixel[i % P]) << P << " n " << n << " i " << i;
      }
}

TEST(RowRoutines, PatternFillsEveryPixelSize) {
  zt::reseed(91);
  checkPatternFill<2>();
  checkPatternFill<3>();
  checkPatternFill<4>();
  checkPatternFill<6>();
  checkPatternFill<8>();
  checkPatternFill<12>();
  checkPatternFill<16>();
}

TEST(RowRoutines, MaskedAndChannelCopies) {
  zt::reseed(92);
  for (int n = 0; n <= 45; ++n) {
    const auto src = zt::randomVector<uint8_t>(size_t(4 * n + 16), 0, 255);
    const auto mask = zt::randomVector<uint8_t>(size_t(n + 16), 0, 2);
    const auto orig = zt::randomVector<uint8_t>(size_t(4 * n + 16), 0, 255);
    const uint8_t pattern[3] = {9, 8, 7};
    for (int p : {1, 3}) {
      std::vector<uint8_t> a = orig, b = orig;
      if (p == 1) ownFillRowMasked<1>(pattern, a.data(), n, mask.data()), ownCopyRowMasked<1>(src.data(), b.data(), n, mask.data());
      else ownFillRowMasked<3>(pattern, a.data(), n, mask.data()), ownCopyRowMasked<3>(src.data(), b.data(), n, mask.data());
      for (int i = 0; i < n * p; ++i) {
        // One mask byte decides for a whole pixel, and any nonzero value selects it. With p = 3, i
        // = 5 looks at mask[1] and expects pattern[2], which is 7.
        ASSERT_EQ(a[size_t(i)], mask[size_t(i / p)] ? pattern[i % p] : orig[size_t(i)]);
        ASSERT_EQ(b[size_t(i)], mask[size_t(i / p)] ? src[size_t(i)] : orig[size_t(i)]);
      }
      for (size_t i = size_t(n * p); i < a.size(); ++i) ASSERT_TRUE(a[i] == orig[i] && b[i] == orig[i]);
    }
    std::vector<uint8_t> k = orig, s = orig, g(size_t(n) + 4, 0);
    ownCopyRowKeepAlpha8(src.data(), k.data(), 4 * n);
    ownSpreadPlaneToChannel(src.data(), s.data(), n);
    ownGatherChannelToPlane(src.data(), g.data(), n);
    // In k the fourth byte of each pixel must survive; in s only the first byte changes, so s[8]
    // must be src[2].
    for (int i = 0; i < 4 * n; ++i) {
      ASSERT_EQ(k[size_t(i)], i % 4 == 3 ? orig[size_t(i)] : src[size_t(i)]);
      ASSERT_EQ(s[size_t(i)], i % 4 == 0 ? src[size_t(i / 4)] : orig[size_t(i)]);
    }
    for (int i = 0; i < n; ++i) ASSERT_EQ(g[size_t(i)], src[size_t(4 * i)]);
    // The eight extra elements of d16 must stay unchanged, and the size test in the loop below
    // keeps it from reading past s16.
    std::vector<uint16_t> s16(size_t(4 * n)), d16(size_t(4 * n) + 8), o16;
    for (auto& v : s16) v = uint16_t(zt::randInt(0, 65535));
    for (auto& v : d16) v = uint16_t(zt::randInt(0, 65535));
    o16 = d16;
    ownCopyRowKeepAlpha16(s16.data(), d16.data(), 4 * n);
    for (size_t i = 0; i < d16.size(); ++i) ASSERT_EQ(d16[i], (i < s16.size() && i % 4 != 3) ? s16[i] : o16[i]);
  }
  for (int len = 1; len <= 140; ++len)
    for (int streaming = 0; streaming < 2; ++streaming) {
      const auto src = zt::randomVector<uint8_t>(size_t(len), 0, 255);
      zt::Guarded<uint8_t> dst{size_t(len), size_t(len % 16)};
      ownCopyRowBytes(src.data(), dst.data(), len, streaming);
      ASSERT_TRUE(dst.guardsIntact());
      ASSERT_EQ(std::memcmp(dst.data(), src.data(), size_t(len)), 0);
    }
}

}  // namespace
