// Forward quantisation of H.264 residual blocks: the plain forms (namespace
// ref, also the test references) and the vector kernels.
#pragma once
#include <array>
#include <cstdint>

#include "core/arith.h"
#include "h264/residual/h264_tables.h"

namespace zorvc {

// Built-in 4x4 quantisation scales by QP % 6, spread over the raster
// positions.
alignas(16) inline constexpr auto kQuantScale4x4Default = [] {
  std::array<std::array<int16_t, 16>, 6> t{};
  for (int m = 0; m < 6; ++m)
    for (int p = 0; p < 16; ++p) t[m][p] = int16_t(kQuantFactor4x4[m][kPosClass4x4[p]]);
  return t;
}();
alignas(16) inline constexpr auto kQuantScale4x4Default32 = [] {
  std::array<std::array<int32_t, 16>, 6> t{};
  for (int m = 0; m < 6; ++m)
    for (int p = 0; p < 16; ++p) t[m][p] = kQuantFactor4x4[m][kPosClass4x4[p]];
  return t;
}();

// QP / 6 and QP % 6 for every QP a quantiser accepts (0..90).
inline constexpr auto kQpDiv6 = [] {
  std::array<uint8_t, 91> t{};
  for (int q = 0; q < 91; ++q) t[q] = uint8_t(q / 6);
  return t;
}();
inline constexpr auto kQpMod6 = [] {
  std::array<uint8_t, 91> t{};
  for (int q = 0; q < 91; ++q) t[q] = uint8_t(q % 6);
  return t;
}();

// Shift and rounding offset of one quantiser call.
struct QuantParams {
  uint32_t qbits;
  int32_t f;
};
// f = 2^qbits / 3 (intra) or / 6 (inter), rounded down; from a table, as
// the frames run per block.
inline constexpr auto kExactRounding = [] {
  std::array<std::array<int32_t, 32>, 2> t{};
  for (int q = 0; q < 32; ++q) {
    t[0][q] = int32_t((int64_t(1) << q) / 6);
    t[1][q] = int32_t((int64_t(1) << q) / 3);
  }
  return t;
}();
constexpr QuantParams quantExact(uint32_t qbits, bool intra) { return {qbits, kExactRounding[intra][qbits]}; }
// f = 682 or 342 times 2^(qbits - 11).
constexpr QuantParams quantScaled(uint32_t qbits, bool intra) {
  return {qbits, int32_t((intra ? 682 : 342) << (qbits - 11))};
}

// The 4x4 quantisers' shift and rounding offset as vector operands, by
// [qp][scale table given][intra]: f in four 32-bit lanes, qbits as a
// 64-bit shift count (qbits = qp / 6 + 11 with a table, + 15 without).
// The export without a table takes the 16-bit form below.
struct alignas(16) QuantVectors {
  int32_t f[4];
  int64_t qbits[2];
};
inline constexpr auto kQuantVectors4x4 = [] {
  std::array<std::array<std::array<QuantVectors, 2>, 2>, 52> t{};
  for (int tab = 0; tab < 2; ++tab)
    for (int intra = 0; intra < 2; ++intra)
      for (int qp = 0; qp < 52; ++qp) {
        const QuantParams q = quantExact(uint32_t(qp / 6 + (tab ? 11 : 15)), intra != 0);
        QuantVectors& v = t[qp][tab][intra];
        for (auto& f : v.f) f = q.f;
        v.qbits[0] = q.qbits;
      }
  return t;
}();
// The built-in 4x4 quantisation in 16-bit lanes, by QP (0..51).
// m = (a s + f) >> qbits with a = |y| <= 32768, s <= 13107 and qbits = qp / 6
// + 15 equals (a s' + f') >> q' with (s', f', q') = (s, f, qbits) for qbits >=
// 16 and (2 s, 2 f, 16) for qbits 15, so q' >= 16 at every QP, and a s' <=
// 32768 * 26214 < 2^30. With a s' = H 2^16 + L (high and low product halves)
// and f' = F 2^16 + G, 0 < G < 2^16:
//   (a s' + f') >> 16 = H + F + [L + G >= 2^16] = H + F + [L >= 2^16 - G],
// and m = that >> (q' - 16), as floor(floor(x / 2^16) / 2^k) = floor(x /
// 2^(16 + k)). H + F + 1 stays below 2^15 (checked below), so the 16-bit
// sums are exact and no level reaches the +-32767 limit.
struct alignas(128) QuantHalves4x4 {
  int16_t s[16];  // s'
  int64_t k[2];   // q' - 16, a shift count
  struct {
    int16_t t[8];   // 2^16 - G
    int16_t fh[8];  // F
  } r[2];           // inter, intra
};
inline constexpr auto kQuantHalves4x4 = [] {
  std::array<QuantHalves4x4, 52> t{};
  for (int qp = 0; qp < 52; ++qp) {
    const int qbits = qp / 6 + 15, d = qbits == 15 ? 1 : 0;
    for (int i = 0; i < 16; ++i) t[qp].s[i] = int16_t(kQuantScale4x4Default[qp % 6][i] << d);
    t[qp].k[0] = qbits + d - 16;
    for (int intra = 0; intra < 2; ++intra) {
      const int64_t f = int64_t(kExactRounding[intra][qbits]) << d;
      for (int i = 0; i < 8; ++i) {
        t[qp].r[intra].t[i] = int16_t(uint16_t(0x10000 - (f & 0xFFFF)));
        t[qp].r[intra].fh[i] = int16_t(f >> 16);
      }
    }
  }
  return t;
}();
constexpr bool quantHalves4x4Exact() {
  for (int qp = 0; qp < 52; ++qp)
    for (int intra = 0; intra < 2; ++intra) {
      const int qbits = qp / 6 + 15, d = qbits == 15 ? 1 : 0;
      const int64_t f = int64_t(kExactRounding[intra][qbits]) << d;
      if ((f & 0xFFFF) == 0) return false;
      for (int i = 0; i < 16; ++i) {
        const int64_t s = kQuantScale4x4Default[qp % 6][i];
        if ((s << d) > 0xFFFF || ((32768 * (s << d)) >> 16) + (f >> 16) + 1 >= 32768) return false;
      }
    }
  return true;
}
static_assert(quantHalves4x4Exact());

// Count of nonzero levels and the largest scan index among them (0 when
// none; scan indexes below 0 count as 0).
struct QuantResult {
  int32_t count;
  int32_t last;
};

// Entries of int16 scale tables are read as unsigned 16-bit (valid quant
// scales are below 32768); int32 entries are signed.
constexpr int64_t scaleValue(int16_t s) { return uint16_t(s); }
constexpr int64_t scaleValue(int32_t s) { return s; }

namespace ref {

// m = (|y| * s + f) >> qbits in 64 bits.
constexpr int64_t quantMagnitude(int64_t y, int64_t s, QuantParams q) {
  return ((y < 0 ? -y : y) * s + q.f) >> q.qbits;
}

// int16 levels saturated to +-32767; kLimit first limits |y| to 32767.
template <bool kLimit, class Y, class S>
constexpr int16_t quantLevel16(Y y, S s, QuantParams q) {
  int64_t a = y < 0 ? -int64_t(y) : int64_t(y);
  if (kLimit && a > 32767) a = 32767;
  const int64_t m = (a * scaleValue(s) + q.f) >> q.qbits;
  const int64_t l = y < 0 ? -m : m;
  return int16_t(l > 32767 ? 32767 : (l < -32767 ? -32767 : l));
}

// int32 levels: the low 32 bits of +-m.
template <class Y, class S>
constexpr int32_t quantLevel32(Y y, S s, QuantParams q) {
  const int64_t m = quantMagnitude(y, scaleValue(s), q);
  return int32_t(uint32_t(uint64_t(y < 0 ? -m : m)));
}

template <class L>
constexpr QuantResult countLast(const L* lv, int n, const int16_t* scanPos) {
  QuantResult r{0, 0};
  for (int i = 0; i < n; ++i)
    if (lv[i] != 0) {
      ++r.count;
      if (scanPos && scanPos[i] > r.last) r.last = scanPos[i];
    }
  return r;
}

// Quantise n values; a scale table of one entry (kBcast) serves all.
template <bool kLimit, bool kBcast, class Y, class S>
QuantResult quant16(const Y* y, int16_t* lv, int n, const S* s, QuantParams q, const int16_t* scanPos) {
  for (int i = 0; i < n; ++i) lv[i] = quantLevel16<kLimit>(y[i], s[kBcast ? 0 : i], q);
  return countLast(lv, n, scanPos);
}
template <bool kBcast, class Y, class S>
QuantResult quant32(const Y* y, int32_t* lv, int n, const S* s, QuantParams q, const int16_t* scanPos) {
  for (int i = 0; i < n; ++i) lv[i] = quantLevel32(y[i], s[kBcast ? 0 : i], q);
  return countLast(lv, n, scanPos);
}

}  // namespace ref

// Vector kernels, same results as ref::quant16 / ref::quant32 with the same
// arguments; N values (4, 8, 16 or 64). The last position is formed for
// N >= 16 only (scanPos is not read for 4 and 8; last = 0).
template <int N, bool kLimit, bool kBcast>
QuantResult quant16(const int16_t* y, int16_t* lv, const int16_t* s, QuantParams q, const int16_t* scanPos);
// The same with the shift and offset read from prepared vectors.
template <int N, bool kLimit, bool kBcast>
QuantResult quant16(const int16_t* y, int16_t* lv, const int16_t* s, const QuantVectors& q, const int16_t* scanPos);
// The built-in 4x4 quantisation of one block (qp 0..51) by the halves
// above: ref::quant16 with kQuantScale4x4Default[qp % 6] and qbits qp / 6 + 15.
QuantResult quant4x4Halves(const int16_t* y, int16_t* lv, uint32_t qp, bool intra, const int16_t* scanPos);
template <int N, bool kBcast, class Y, class S, class L>
QuantResult quantWide(const Y* y, L* lv, const S* s, QuantParams q, const int16_t* scanPos);

}  // namespace zorvc
