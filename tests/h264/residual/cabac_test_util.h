// Shared helpers of the CABAC tests: a state in caller memory, bin scripts
// and their coding through the exports.
#pragma once
#include <memory>
#include <vector>

#include "cabac_test_decoder.h"
#include "h264/residual/cabac_state.h"
#include "support/test_support.h"
#include "zorvc/h264_cabac.h"

namespace cabactest {

// A state in caller memory of the reported size.
class StateMem {
 public:
  StateMem() {
    int32_t n = 0;
    EXPECT_EQ(zoriCABACGetSize_H264(&n), StatusOk);
    mem_.assign(size_t(n) / 8 + 1, 0);
    bytes_ = size_t(n);
  }
  CabacEncoderState* get() { return reinterpret_cast<CabacEncoderState*>(mem_.data()); }
  size_t bytes() const { return bytes_; }
  std::vector<uint8_t> copy() const {
    const auto* p = reinterpret_cast<const uint8_t*>(mem_.data());
    return std::vector<uint8_t>(p, p + bytes_);
  }
  void fill(uint8_t v) { std::memset(mem_.data(), v, bytes_); }

 private:
  std::vector<uint64_t> mem_;
  size_t bytes_ = 0;
};

inline std::vector<uint8_t> contexts(const CabacEncoderState* st) {
  std::vector<uint8_t> c(460);
  EXPECT_EQ(zoriCABACGetContexts_H264(st, 0, c.data(), 460), StatusOk);
  return c;
}

inline uint32_t streamBits(const CabacEncoderState* st) {
  uint32_t b = 0;
  EXPECT_EQ(zoriCABACGetStreamSize_H264(&b, st), StatusOk);
  return b;
}

inline ZorStatus encodeBin(const Bin& b, CabacEncoderState* st) {
  switch (b.kind) {
    case BinKind::Regular: return zoriCABACEncodeBin_H264(uint32_t(b.ctx), uint32_t(b.value), st);
    case BinKind::Bypass: return zoriCABACEncodeBinBypass_H264(uint32_t(b.value), st);
    default: return zoriCABACEncodeBin_H264(kEndOfSliceCtx, uint32_t(b.value), st);
  }
}

// Regular, bypass and end_of_slice_flag 0 bins. Each script uses a few
// contexts with fixed probabilities from almost never to almost always one,
// so that contexts reach every state with both MPS values.
inline std::vector<Bin> randomScript(size_t n) {
  static constexpr double kProb[] = {0.0005, 0.003, 0.02, 0.1, 0.3, 0.5, 0.7, 0.9, 0.98, 0.997, 0.9995};
  struct Source {
    int ctx;
    double p;
  };
  std::vector<Source> src;
  for (double p : kProb) {
    int c;
    do c = int(zt::randInt(0, 459));
    while (c == kEndOfSliceCtx);
    src.push_back({c, p});
  }
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<Bin> s;
  s.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const int64_t kind = zt::randInt(0, 99);
    if (kind < 70) {
      const Source& c = src[size_t(zt::randInt(0, int64_t(src.size()) - 1))];
      s.push_back({BinKind::Regular, c.ctx, u(zt::rng()) < c.p ? 1 : 0});
    } else if (kind < 97) {
      s.push_back({BinKind::Bypass, 0, int(zt::randInt(0, 1))});
    } else {
      s.push_back({BinKind::Terminate, kEndOfSliceCtx, 0});
    }
  }
  return s;
}

// Bypass bins that keep the mirror's outstanding bits growing (as far as
// its interval allows) until there are `target` of them: the next carry
// runs back through many stored bytes.
inline std::vector<Bin> pendingRun(ReferenceEncoder& mirror, int target) {
  std::vector<Bin> s;
  for (int i = 0; i < 4 * target && mirror.outstanding() < target; ++i) {
    int pick = int(zt::randInt(0, 1));
    for (int b = 0; b < 2; ++b) {
      ReferenceEncoder trial = mirror;
      trial.bypass(b);
      if (trial.outstanding() > mirror.outstanding()) pick = b;
    }
    mirror.bypass(pick);
    s.push_back({BinKind::Bypass, 0, pick});
  }
  return s;
}

inline size_t headerBytes(uint32_t bitOffset) { return (bitOffset + 7) / 8; }

// The header bytes as the stream must hold them: bits behind the header in
// its last byte set to 1.
inline std::vector<uint8_t> alignedHeader(const std::vector<uint8_t>& hdr, uint32_t bitOffset) {
  std::vector<uint8_t> h(hdr.begin(), hdr.begin() + long(headerBytes(bitOffset)));
  if (bitOffset % 8) h.back() |= uint8_t(0xFF >> (bitOffset % 8));
  return h;
}

}  // namespace cabactest
