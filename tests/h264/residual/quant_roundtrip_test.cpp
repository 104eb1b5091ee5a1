// Round trips: residual -> forward transform and quantisation -> the
// decoder's dequantisation and inverse transform gives the residual back
// within the error the quantiser step allows.
#include <algorithm>
#include <cmath>

#include "forward_test_helpers.h"

namespace {

// Quantiser step at QP (0.625 at QP 0, doubling every 6).
double qstep(int qp) {
  static const double base[6] = {0.625, 0.6875, 0.8125, 0.875, 1.0, 1.125};
  return base[qp % 6] * double(1 << (qp / 6));
}

// Each coefficient comes back within 5/6 of its step (the dead zone of inter
// rounding; intra keeps 2/3), and the transforms are orthonormal up to their
// scale approximations, so a block's error e has ||e||_2 <= sqrt(n) * 5/6 *
// step: that bounds every sample and, over the block, the RMS error by 5/6 of
// a step. The slack covers the integer rounding of the transforms and the
// scale approximations; the RMS bound is what catches a wrong scale.
struct ErrorBound {
  double sample, rms;
};
ErrorBound allowed(int qp, double weightScale, int n) {
  const double e = 5.0 / 6.0 * qstep(qp) * weightScale;
  return {std::sqrt(double(n)) * e * 1.1 + 2, e * 1.1 + 1};
}

template <class T>
void expectWithin(const T* dst, const int16_t* res, int n, int mid, int maxValue, ErrorBound b, int qp) {
  double sq = 0;
  for (int i = 0; i < n; ++i) {
    const int d = std::abs(int(dst[i]) - std::clamp(mid + res[i], 0, maxValue));
    ASSERT_LE(d, b.sample) << "qp " << qp << " at " << i;
    sq += double(d) * d;
  }
  ASSERT_LE(std::sqrt(sq / n), b.rms) << "qp " << qp;
}

const int16_t kScan4x4[16] = {0, 1, 5, 6, 2, 4, 7, 12, 3, 8, 11, 13, 9, 10, 14, 15};

void randomWeights(uint8_t* w, int n, bool matrix) {
  for (int i = 0; i < n; ++i) w[i] = uint8_t(matrix ? zt::randInt(8, 40) : 16);
}

TEST(QuantRoundTrip, Residual4x4) {
  zt::reseed(40);
  for (int qp = 0; qp <= 51; ++qp)
    for (int matrix = 0; matrix < 2; ++matrix) {
      uint8_t weights[16];
      randomWeights(weights, 16, matrix);
      int16_t levelScale[16], quantScale[16];
      ASSERT_EQ(zoriGenScaleLevel4x4_H264_8u16s_C1(weights, levelScale, quantScale, uint32_t(qp % 6)), StatusOk);
      const ErrorBound bound = allowed(qp, *std::max_element(weights, weights + 16) / 16.0, 16);
      for (int iter = 0; iter < 100; ++iter) {
        int16_t res[16], lv[16];
        zt::fillRandom(res, 16, -128, 127);
        int32_t count, last;
        ASSERT_EQ(zoriTransformQuantFwd4x4_H264_16s_C1(res, lv, uint32_t(qp), &count, iter & 1, kScan4x4, &last,
                                                       matrix ? quantScale : nullptr),
                  StatusOk);
        int16_t blk[16];
        std::copy(lv, lv + 16, blk);
        uint8_t pred[16], dst[16];
        std::fill(pred, pred + 16, uint8_t(128));
        ASSERT_EQ(zoriTransformQuantInvAddPred4x4_H264_16s_C1IR(pred, 4, lv, nullptr, dst, 4, uint32_t(qp), 1,
                                                                matrix ? levelScale : nullptr),
                  StatusOk);
        expectWithin(dst, res, 16, 128, 255, bound, qp);
        if (!matrix) {  // the flat in-place decoder form gives the same residual
          ASSERT_EQ(zoriDequantTransformResidual_H264_16s_C1I(blk, 8, nullptr, 1, uint32_t(qp)), StatusOk);
          for (int i = 0; i < 16; ++i) ASSERT_EQ(std::clamp(128 + blk[i], 0, 255), dst[i]) << qp;
        }
      }
    }
}

TEST(QuantRoundTrip, Residual4x4HighBitDepth) {
  zt::reseed(41);
  const int bitDepth = 10, mid = 512;
  for (int qp = 0; qp <= 63; ++qp)
    for (int iter = 0; iter < 60; ++iter) {
      int16_t res[16];
      int32_t lv[16], count, last;
      zt::fillRandom(res, 16, -500, 500);
      ASSERT_EQ(zoriTransformQuantFwd4x4_H264_16s32s_C1(res, lv, uint32_t(qp), &count, iter & 1, kScan4x4, &last,
                                                        nullptr),
                StatusOk);
      uint16_t pred[16], dst[16];
      std::fill(pred, pred + 16, uint16_t(mid));
      ASSERT_EQ(zoriTransformQuantInvAddPred4x4_H264_32s_C1IR(pred, 8, lv, nullptr, dst, 8, uint32_t(qp), 1,
                                                              uint32_t(bitDepth), nullptr),
                StatusOk);
      expectWithin(dst, res, 16, mid, 1023, allowed(qp, 1, 16), qp);
    }
}

TEST(QuantRoundTrip, Residual8x8) {
  zt::reseed(42);
  for (int qp = 0; qp <= 51; ++qp)
    for (int matrix = 0; matrix < 2; ++matrix) {
      uint8_t weights[64];
      randomWeights(weights, 64, matrix);
      int16_t levelScale[64], quantScale[64];
      ASSERT_EQ(zoriGenScaleLevel8x8_H264_8u16s_D2(weights, 8, levelScale, quantScale, uint32_t(qp % 6)), StatusOk);
      const ErrorBound bound = allowed(qp, *std::max_element(weights, weights + 64) / 16.0, 64);
      int16_t scan[64];
      for (int i = 0; i < 64; ++i) scan[i] = int16_t(i);
      for (int iter = 0; iter < 40; ++iter) {
        int16_t res[64], t[64], lv[64];
        zt::fillRandom(res, 64, -128, 127);
        int32_t count, last;
        ASSERT_EQ(zoriTransformFwdLuma8x8_H264_16s_C1(res, t), StatusOk);
        ASSERT_EQ(zoriQuantLuma8x8_H264_16s_C1(t, lv, uint32_t(qp / 6), iter & 1, scan, quantScale, &count, &last),
                  StatusOk);
        ASSERT_EQ(zoriQuantLuma8x8Inv_H264_16s_C1I(lv, uint32_t(qp / 6), levelScale), StatusOk);
        uint8_t pred[64], dst[64];
        std::fill(pred, pred + 64, uint8_t(128));
        ASSERT_EQ(zoriTransformLuma8x8InvAddPred_H264_16s8u_C1R(pred, 8, lv, dst, 8), StatusOk);
        expectWithin(dst, res, 64, 128, 255, bound, qp);
      }
    }
}

}  // namespace

namespace {

// Dequantisation factor of the DC position at QP % 6.
constexpr int kNormDc[6] = {10, 11, 13, 14, 16, 18};

// DC blocks: the decoder's inverse DC transform and dequantisation give
// back four times the DC values (the gain of the forward 4x4 transform
// pair at DC), within the quantiser step: each of the n levels is off by
// at most 2/3, and a level is worth normDc * 2^(QP / 6) * 16 / (4 n) there.
TEST(QuantRoundTrip, LumaAndChromaDc) {
  zt::reseed(43);
  for (int qp = 0; qp <= 51; ++qp)
    for (int iter = 0; iter < 100; ++iter) {
      const double unit = kNormDc[qp % 6] * double(1 << (qp / 6));
      int16_t dc[16], t[16], scan[16];
      for (int i = 0; i < 16; ++i) scan[i] = int16_t(i);
      zt::fillRandom(dc, 16, -2000, 2000);
      int16_t orig[16];
      std::copy(dc, dc + 16, orig);
      int32_t count, last;
      ASSERT_EQ(zoriTransformQuantFwdLumaDC4x4_H264_16s_C1I(dc, t, uint32_t(qp), &count, 1, scan, &last, nullptr),
                StatusOk);
      ASSERT_EQ(zoriTransformQuantInvLumaDC4x4_H264_16s_C1I(dc, uint32_t(qp), nullptr), StatusOk);
      for (int i = 0; i < 16; ++i) ASSERT_LE(std::abs(dc[i] - 4 * orig[i]), 16 * (2.0 / 3) * unit / 4 + 2) << qp;
      if (qp > 39) continue;
      int16_t c[4], ct[4];
      zt::fillRandom(c, 4, -2000, 2000);
      std::copy(c, c + 4, orig);
      ASSERT_EQ(zoriTransformQuantFwdChromaDC2x2_H264_16s_C1I(c, ct, uint32_t(qp), &count, iter & 1, 1, nullptr),
                StatusOk);
      ASSERT_EQ(zoriTransformQuantInvChromaDC2x2_H264_16s_C1I(c, uint32_t(qp), nullptr), StatusOk);
      for (int i = 0; i < 4; ++i) ASSERT_LE(std::abs(c[i] - 4 * orig[i]), 4 * (5.0 / 6) * unit * 16 / 32 + 2) << qp;
    }
}

}  // namespace
