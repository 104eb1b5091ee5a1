// Scalar dequantisation rules shared by the plain and vector kernels.
#pragma once
#include <cstdint>

namespace zorvc {

// Scaling-matrix 4x4 dequantisation of one level, exact (64-bit): from QP 24
// on (c * scale) << (qp / 6 - 4), below it (c * scale + 2^(3 - qp / 6)) >>
// (4 - qp / 6).
constexpr int64_t dequant4x4(int32_t c, int32_t scale, uint32_t qp) {
  const int64_t p = int64_t(c) * scale;
  const int per = int(qp / 6);
  if (qp >= 24) return p * (int64_t(1) << (per - 4));
  return (p + (int64_t(1) << (3 - per))) >> (4 - per);
}

}  // namespace zorvc
