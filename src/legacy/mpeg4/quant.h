// MPEG-4 quantiser and inverse-quantiser setup records and their kernels.
#pragma once
#include <cstdint>

#include "core/checks.h"
#include "zorvc/types.h"

namespace zorvc::mpeg4 {

inline constexpr int32_t kTagQuantInvIntra = 0x434D4152;
inline constexpr int32_t kTagQuantInvInter = 0x434D4153;
inline constexpr int32_t kTagQuantIntra = 0x434D4154;
inline constexpr int32_t kTagQuantInter = 0x434D4155;

struct QuantSpec_MPEG4 {
  int16_t values[64];  // W >> 1 for bit depths up to 8, else W
  union {
    uint16_t fixed[64];  // 65536 / W + 1, 65535 for W = 1
    float real[64];      // 1 / W
  } reciprocals;
  int32_t bitDepth;
  int32_t matrixPresent;
  int32_t kindTag;
};
static_assert(sizeof(QuantSpec_MPEG4) == 396);

struct QuantInvSpec_MPEG4 {
  int16_t values[64];  // W
  int32_t bitDepth;
  int32_t matrixPresent;
  int32_t kindTag;
};
static_assert(sizeof(QuantInvSpec_MPEG4) == 140);

// Setup records sit at the first 16-byte boundary of the caller's buffer.
template <class T>
inline T* alignedRecord(void* buffer) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(buffer);
  return reinterpret_cast<T*>(static_cast<uint8_t*>(buffer) + ((16 - (a & 15)) & 15));
}
template <class T>
inline const T* alignedRecord(const void* buffer) {
  return alignedRecord<T>(const_cast<void*>(buffer));
}

// Size query: the record and room for its alignment.
template <class R>
ZorStatus specSize(int32_t* pSize) {
  ZORVC_TRY(checkNotNull(pSize));
  *pSize = int32_t(sizeof(R)) + 16;
  return StatusOk;
}

// Initialisation: tag and bit depth first, then the matrix entries through
// put(record, position, weight), stopping at a zero entry.
template <class R, class Put>
ZorStatus initSpec(const uint8_t* pMatrix, void* pSpecBuffer, int32_t bitDepth, int32_t tag, Put put) {
  ZORVC_TRY(checkNotNull(pSpecBuffer));
  if (bitDepth < 4 || bitDepth > 12) return StatusOutOfRange;
  R* s = alignedRecord<R>(pSpecBuffer);
  s->kindTag = tag;
  s->bitDepth = bitDepth;
  if (!pMatrix) {
    s->matrixPresent = 0;
    return StatusOk;
  }
  for (int k = 0; k < 64; ++k) {
    if (pMatrix[k] == 0) return StatusBadQuantiser;
    put(*s, k, int32_t(pMatrix[k]));
  }
  s->matrixPresent = 1;
  return StatusOk;
}

constexpr int32_t maxQp(int32_t bitDepth) { return (1 << (bitDepth - 3)) - 1; }

// Intra DC scaler by QP, luma or chroma.
constexpr int32_t dcScaler(int32_t qp, bool chroma) {
  if (qp <= 4) return 8;
  if (chroma) return qp <= 24 ? (qp + 13) >> 1 : qp - 6;
  return qp <= 8 ? 2 * qp : qp <= 24 ? qp + 8 : 2 * qp - 16;
}

// 65536 / (2 QP) + 1 for QP 1..31.
constexpr int32_t quantReciprocal(int32_t qp) { return 65536 / (2 * qp) + 1; }

// Quantiser kernels: levels in place over the 64 positions (intra: the DC
// position takes part as 0), the count of nonzero levels returned.
int32_t ownzoriQuantAc_MPEG4(int16_t* c, const QuantSpec_MPEG4& s, int32_t qp, bool intra);
namespace ref {
int32_t ownzoriQuantAc_MPEG4(int16_t* c, const QuantSpec_MPEG4& s, int32_t qp, bool intra);
}

// Inverse-quantiser kernels: dequantise in place, rows 0 through the row of
// `last` (first method above QP 128: exactly positions first..last), with
// weights when the record holds a matrix. `intra` selects the AC rule.
void ownzoriQuantInvRows_MPEG4(int16_t* c, int32_t last, const QuantInvSpec_MPEG4& s, int32_t qp, bool intra);
namespace ref {
void ownzoriQuantInvRows_MPEG4(int16_t* c, int32_t last, const QuantInvSpec_MPEG4& s, int32_t qp, bool intra);
}

// One level by the rule of the record (first method when it holds a matrix,
// weight of raster position pos), saturated to the bit depth's range.
int32_t dequantLevel(int32_t level, int32_t pos, const QuantInvSpec_MPEG4& s, int32_t qp, bool intra);

// Mismatch control: makes the sum odd through coefficient 63.
inline void mismatchControl(int16_t* c, int32_t sum) {
  if ((sum & 1) == 0) c[63] = int16_t((c[63] & 1) ? c[63] - 1 : c[63] + 1);
}

}  // namespace zorvc::mpeg4
