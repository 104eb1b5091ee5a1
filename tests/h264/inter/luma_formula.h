// The H.264 luma sample interpolation written out sample by sample, over any
// reference R(column, row): six-tap half samples, the centre from unrounded
// sums, quarter samples as rounded averages of clipped values.
#pragma once
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/test_support.h"
#include "zorvc/types.h"

namespace lumatest {

// maxVal: largest sample value, (1 << bitDepth) - 1.
template <class R>
int lumaSample(const R& ref, int x, int y, int dx, int dy, int maxVal = 255) {
  auto clip1 = [maxVal](int v) { return std::clamp(v, 0, maxVal); };
  auto tapH = [&](int c, int r) {
    return ref(c - 2, r) - 5 * ref(c - 1, r) + 20 * ref(c, r) + 20 * ref(c + 1, r) - 5 * ref(c + 2, r) + ref(c + 3, r);
  };
  auto tapV = [&](int c, int r) {
    return ref(c, r - 2) - 5 * ref(c, r - 1) + 20 * ref(c, r) + 20 * ref(c, r + 1) - 5 * ref(c, r + 2) + ref(c, r + 3);
  };
  // Each value is formed only when the position needs it, so the formula
  // reads no more of the reference than the position's footprint.
  auto G = [&] { return ref(x, y); };
  auto H = [&] { return ref(x + 1, y); };
  auto M = [&] { return ref(x, y + 1); };
  auto b = [&] { return clip1((tapH(x, y) + 16) >> 5); };
  auto h = [&] { return clip1((tapV(x, y) + 16) >> 5); };
  auto s = [&] { return clip1((tapH(x, y + 1) + 16) >> 5); };
  auto m = [&] { return clip1((tapV(x + 1, y) + 16) >> 5); };
  auto j = [&] {
    const int J = tapH(x, y - 2) - 5 * tapH(x, y - 1) + 20 * tapH(x, y) + 20 * tapH(x, y + 1) - 5 * tapH(x, y + 2) +
                  tapH(x, y + 3);
    return clip1((J + 512) >> 10);
  };
  auto avg = [](int p, int q) { return (p + q + 1) >> 1; };
  switch (4 * dy + dx) {
    case 0: return G();
    case 1: return avg(G(), b());
    case 2: return b();
    case 3: return avg(H(), b());
    case 4: return avg(G(), h());
    case 5: return avg(b(), h());
    case 6: return avg(b(), j());
    case 7: return avg(b(), m());
    case 8: return h();
    case 9: return avg(h(), j());
    case 10: return j();
    case 11: return avg(j(), m());
    case 12: return avg(M(), h());
    case 13: return avg(h(), s());
    case 14: return avg(j(), s());
    default: return avg(m(), s());
  }
}

// Expected block (row-major, w x h) for a reference accessor.
template <class R>
std::vector<uint8_t> lumaBlock(const R& ref, int dx, int dy, int w, int h) {
  std::vector<uint8_t> out(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[size_t(y) * w + x] = uint8_t(lumaSample(ref, x, y, dx, dy));
  return out;
}

// Reads a block of w x h at step `step` into row-major form.
inline std::vector<uint8_t> readBlock(const uint8_t* p, int step, int w, int h) {
  std::vector<uint8_t> out(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[size_t(y) * w + x] = p[ptrdiff_t(y) * step + x];
  return out;
}

// One failing argument list of a plain-argument interpolation form: which
// pointer is null, the fractions and the size, and the status expected.
struct ArgCase {
  bool nullSrc, nullDst;
  int dx, dy, w, h;
  ZorStatus status;
};

// Runs call(src, dst, dx, dy, w, h) for each case on an 8-row-margin source
// and asserts the status and that the destination kept every byte.
template <class Call>
void expectChecks(std::initializer_list<ArgCase> cases, Call call) {
  static uint8_t src[64 * 64];
  uint8_t dst[16 * 64];
  std::memset(dst, 0x5A, sizeof dst);
  for (const ArgCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy << " w " << c.w << " h " << c.h);
    zt::Snapshot snap;
    snap.add(dst, sizeof dst);
    EXPECT_STATUS_NOTHING_WRITTEN(
        call(c.nullSrc ? nullptr : src + 8 * 64 + 8, c.nullDst ? nullptr : dst, c.dx, c.dy, c.w, c.h), c.status, snap);
  }
}

}  // namespace lumatest
