#include <cstring>
#include <vector>

#include "support/test_support.h"
#include "zorvc/legacy_h263coef.h"

namespace {

// Encoder and decoder roads meet: quantise, write, reconstruct in one pass,
// and compare with the inverse quantiser applied to the quantised levels.
// The intra quantiser without advanced intra counts the INTRADC, which the
// TCOEF writer does not code: the caller passes the count less one.
TEST(H263Pipeline, QuantiseWriteReconstruct) {
  zt::reseed(50);
  for (int iter = 0; iter < 3000; ++iter) {
    const bool intra = zt::randInt(0, 1), ai = intra && zt::randInt(0, 1), mq = zt::randInt(0, 1);
    const int qp = int(zt::randInt(1, 31));
    int16_t levels[64];
    const int spread = int(zt::randInt(8, 2047));
    zt::fillRandom(levels, 64, -spread, spread);
    if (intra && !ai) levels[0] = int16_t(zt::randInt(0, 2043));
    int32_t count = 0;
    ASSERT_EQ(intra ? zoriQuantIntra_H263_16s_C1I(levels, qp, &count, ai, mq)
                    : zoriQuantInter_H263_16s_C1I(levels, qp, &count, mq),
              StatusOk);
    const int32_t tcoefCount = intra && !ai ? count - 1 : count;
    if ((!intra || ai) && count == 0) continue;  // an uncoded block

    std::vector<uint8_t> stream(64 * 5 + 8, 0);
    uint8_t* w = stream.data();
    int32_t k = int32_t(zt::randInt(0, 7));
    const int32_t k0 = k;
    if (intra && !ai) {
      ASSERT_EQ(zoriEncodeDCIntra_H263_16s1u(levels[0], &w, &k), StatusOk);
    }
    if (tcoefCount > 0) {
      ASSERT_EQ(intra ? zoriEncodeCoeffsIntra_H263_16s1u(levels, &w, &k, tcoefCount, ai, mq, 0)
                      : zoriEncodeCoeffsInter_H263_16s1u(levels, &w, &k, tcoefCount, mq, 0),
                StatusOk);
    }
    int16_t want[64];
    std::memcpy(want, levels, sizeof want);
    ASSERT_EQ(intra ? zoriQuantInvIntra_H263_16s_C1I(want, 63, qp, ai, mq)
                    : zoriQuantInvInter_H263_16s_C1I(want, 63, qp, mq),
              StatusOk);

    int16_t got[64];
    uint8_t* r = stream.data();
    int32_t kr = k0, last = -9;
    ASSERT_EQ(intra ? zoriReconstructCoeffsIntra_H263_1u16s(&r, &kr, got, &last, tcoefCount > 0, qp, ai, 0, mq)
                    : zoriReconstructCoeffsInter_H263_1u16s(&r, &kr, got, &last, qp, mq),
              StatusOk)
        << intra << ai << mq << " qp " << qp << " count " << count << " last " << last;
    if (intra && !ai && tcoefCount == 0)  // positions 1..63 are left to the caller
      for (int i = 1; i < 64; ++i) got[i] = want[i];
    ASSERT_EQ(std::memcmp(got, want, sizeof got), 0) << iter;
    EXPECT_EQ(r, w);
    EXPECT_EQ(kr, k);
  }
}

}  // namespace
