// H.263 quantisation and inverse quantisation of one 8x8 block in place:
// vector kernels and their plain forms.
#pragma once
#include <cstdint>

#include "core/arith.h"

namespace zorvc::h263 {

// Forward forms: the magnitude a is reduced by half the quantiser (inter),
// taken as it is (intra AC) or raised by three quarters of it (advanced
// intra) before the reciprocal division by 2 QP.
enum class QuantForm { Inter, IntraAc, AdvancedIntra };

// R(QP) = floor(65536 / (2 QP)) + 1.
constexpr uint32_t quantReciprocal(int32_t qp) { return 65536u / uint32_t(2 * qp) + 1u; }
// Odd QP: QP, even: QP - 1.
constexpr int32_t reconOffset(int32_t qp) { return (qp & 1) ? qp : qp - 1; }

// Inverse form: sign(L) (mul |L| + offset) saturated to int16 and clamped to
// lo..hi; 0 stays 0.
struct InvQuantParams {
  int32_t mul, offset, lo, hi;
};

constexpr int16_t dequantLevel(int32_t level, const InvQuantParams& p) {
  if (level == 0) return 0;
  const int32_t mag = (level < 0 ? -level : level) * p.mul + p.offset;
  return clamp3<int16_t>(sat16(level < 0 ? -int64_t(mag) : int64_t(mag)), int16_t(p.lo), int16_t(p.hi));
}

// Count of nonzero levels written (all 64 positions).
template <QuantForm F>
int32_t ownzoriQuant_H263_16s(int16_t* c, int32_t qp, int32_t limit);
// Groups of eight from position 0 to the group holding lastIndex (0..63).
void ownzoriQuantInv_H263_16s(int16_t* c, int32_t lastIndex, const InvQuantParams& p);

namespace ref {
template <QuantForm F>
int32_t quant(int16_t* c, int32_t qp, int32_t limit);
void quantInv(int16_t* c, int32_t lastIndex, const InvQuantParams& p);
}  // namespace ref

}  // namespace zorvc::h263
