// Inputs and model results of the high-bit-depth reconstruction tests: the
// plain model of the standard's process (std_model.h) run at a bit depth,
// 32-bit levels, and 16-bit planes in guarded pages.
#pragma once
#include <optional>
#include <vector>

#include "scene.h"
#include "std_model.h"
#include "support/test_support.h"
#include "zorvc/h264_reconstruct_high.h"

namespace hightest {

// The standard keeps levels and transform intermediates inside
// -2^(7 + bitDepth) .. 2^(7 + bitDepth) - 1.
inline model::Range conformingRange(int bitDepth) {
  model::Range rg;
  rg.lo = -(int64_t(1) << (7 + bitDepth));
  rg.hi = -rg.lo - 1;
  return rg;
}

// Random levels of one block, from tiny to the conforming limit, smaller
// with every `shrink`.
inline void randomLevels(int32_t* c, int n, int bitDepth, int shrink) {
  const int64_t kMax[] = {1, 3, 10, 40, 200, 2000, int64_t(1) << (bitDepth + 3), int64_t(1) << (bitDepth + 7)};
  const int64_t mag = std::max<int64_t>(1, kMax[zt::randInt(0, 7)] >> shrink);
  const int count = int(zt::randInt(1, n));
  for (int i = 0; i < n; ++i) c[i] = 0;
  for (int i = 0; i < count; ++i) c[zt::randInt(0, n - 1)] = int32_t(zt::randInt(-mag, mag));
}

inline model::Area randomArea(int w, int h, int bitDepth) {
  model::Area a(w, h);
  for (auto& v : a.v) v = int(zt::randInt(0, (1 << bitDepth) - 1));
  return a;
}

// A 16-bit plane of `w` samples by `rows` rows (and the row above), only
// the neighbours that `access` opens readable.
class Plane16 {
 public:
  Plane16(int w, int rows, int lanes = 1) : mb_(2 * w, rows, lanes) {}
  void configure(mbtest::Layout layout, const std::vector<mbtest::RowAccess>& access) {
    mb_.configure(layout, access);
  }
  uint16_t* origin(int l = 0) { return reinterpret_cast<uint16_t*>(mb_.origin(l)); }
  int32_t step() const { return mb_.step() / 2; }

 private:
  mbtest::MbPlane mb_;
};

// Row access of a chroma area: row above by top (and top-left), the left
// column per half.
inline std::vector<mbtest::RowAccess> chromaAccess(int rows, bool top, bool topLeft, bool leftUpper,
                                                   bool leftLower) {
  std::vector<mbtest::RowAccess> a(size_t(rows) + 1);
  a[0] = {topLeft, top, false};
  for (int y = 1; y <= rows; ++y) a[size_t(y)] = {y <= rows / 2 ? leftUpper : leftLower, true, false};
  return a;
}

// 4:2:2 chroma DC: f = A c B over the 4-row, 2-column array, then scaled
// with the level scale of QPdc = qP + 3.
template <class C>
inline std::array<int64_t, 8> chromaDc422(const C* c, int qP, int ls, model::Range& rg) {
  static constexpr int A[4][4] = {{1, 1, 1, 1}, {1, 1, -1, -1}, {1, -1, -1, 1}, {1, -1, 1, -1}};
  std::array<int64_t, 8> d{};
  const int qdc = qP + 3;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 2; ++j) {
      int64_t f = 0;
      for (int k = 0; k < 4; ++k) f += A[i][k] * (int64_t(c[2 * k]) + (j ? -1 : 1) * int64_t(c[2 * k + 1]));
      rg(f);
      const int64_t p = f * ls;
      d[2 * i + j] = rg(qdc >= 36 ? p * (int64_t(1) << (qdc / 6 - 6))
                                  : (p + (int64_t(1) << (5 - qdc / 6))) >> (6 - qdc / 6));
    }
  return d;
}

// The residual of one 4x4 block by the standard (lossless: the levels),
// position 0 from `dc` when given.
template <class C>
inline std::array<int64_t, 16> residual4x4(const C* c, int qP, const int16_t* ls, std::optional<int64_t> dc,
                                           bool lossless, model::Range& rg) {
  if (lossless) {
    std::array<int64_t, 16> r{};
    for (int i = 0; i < 16; ++i) r[size_t(i)] = c[i];
    if (dc) r[0] = *dc;
    return r;
  }
  return model::transform4x4(model::scale4x4(c, qP, ls, dc, rg), rg);
}

inline H264HighReconstructPlaneArgs record(void* ppCoeff, void* p, int32_t step, uint32_t cbp, int32_t qp,
                                           const int16_t* ls, int32_t bypass, int32_t bitDepth) {
  return {ppCoeff, p, step, cbp, qp, ls, bypass, bitDepth};
}

}  // namespace hightest
