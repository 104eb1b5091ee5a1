/*
 * Each random block runs through the whole chain, with the quantiser and dequantiser records built
 * from the same matrix at depth 8. The levels left in c by the in-place quantiser stay as the
 * reference: the writer takes them and the reader must return them in a second array. For inter
 * blocks that array is then dequantised in place and compared with a second pass over the same
 * stream.
 */
#include <vector>

#include "spec_buffer.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

// Quantise, write, read back and dequantise random blocks: the nonzero count
// of the quantisers is what the writers take, the reader returns the levels,
// and the one-pass reconstruction equals dequantising them.
TEST(Pipeline, QuantiseWriteReadDequantise) {
  zt::reseed(13);
  for (int trial = 0; trial < 1000; ++trial) {
    const bool intra = trial & 1, matrix = trial & 2;
    const int scan = int(zt::randInt(0, 1));
    const int qp = int(zt::randInt(1, 31));
    const std::vector<uint8_t> m = zt::randomVector<uint8_t>(64, 8, 80);
    mt::SpecBuffer<zorvc::mpeg4::QuantSpec_MPEG4, 412> q;
    mt::SpecBuffer<zorvc::mpeg4::QuantInvSpec_MPEG4, 156> iq;
    const uint8_t* pm = matrix ? m.data() : nullptr;
    ASSERT_EQ(intra ? zoriQuantIntraInit_MPEG4(pm, q.p, 8) : zoriQuantInterInit_MPEG4(pm, q.p, 8), StatusOk);
    ASSERT_EQ(intra ? zoriQuantInvIntraInit_MPEG4(pm, iq.p, 8) : zoriQuantInvInterInit_MPEG4(pm, iq.p, 8), StatusOk);
    int16_t c[64];
    // Dividing by 1 + k shrinks the amplitude with the position: -2048..2047 at k = 0, but only
    // -32..31 at k = 63.
    for (int k = 0; k < 64; ++k) c[k] = int16_t(zt::randInt(-2048, 2047) / (1 + k));
    int32_t n = 0;
    ASSERT_EQ(intra ? zoriQuantIntra_MPEG4_16s_C1I(c, q.p, qp, &n, 0) : zoriQuantInter_MPEG4_16s_C1I(c, q.p, qp, &n),
              StatusOk);
    int expectN = 0;
    for (int16_t v : c) expectN += v != 0;
    ASSERT_EQ(n, expectN);
    if (n == 0) continue;
    std::vector<uint8_t> stream(300, 0);
    uint8_t* w = stream.data();
    int32_t kw = 0;
    ASSERT_EQ(intra ? zoriEncodeCoeffsIntra_MPEG4_16s1u(c, &w, &kw, n, 0, 0, scan)
                    : zoriEncodeCoeffsInter_MPEG4_16s1u(c, &w, &kw, n, 0, scan),
              StatusOk);
    uint8_t* r = stream.data();
    int32_t kr = 0, last = 0;
    int16_t back[64];
    ASSERT_EQ(intra ? zoriDecodeCoeffsIntra_MPEG4_1u16s(&r, &kr, back, &last, 0, 0, scan)
                    : zoriDecodeCoeffsInter_MPEG4_1u16s(&r, &kr, back, &last, 0, scan),
              StatusOk);
    // Pointer and bit offset must both match: the reader has to stop on exactly the bit where the
    // writer stopped.
    ASSERT_EQ(r, w);
    ASSERT_EQ(kr, kw);
    for (int k = 0; k < 64; ++k) ASSERT_EQ(back[k], c[k]) << trial << " at " << k;
    if (intra) continue;
    ASSERT_EQ(zoriQuantInvInter_MPEG4_16s_C1I(back, 63, iq.p, qp), StatusOk);
    // The first read moved r and kr to the end of the block, so both are set back before the
    // second.
    r = stream.data();
    kr = 0;
    int16_t once[64];
    ASSERT_EQ(zoriReconstructCoeffsInter_MPEG4_1u16s(&r, &kr, once, &last, 0, scan, iq.p, qp), StatusOk);
    for (int k = 0; k < 64; ++k) ASSERT_EQ(once[k], back[k]) << trial << " at " << k;
  }
}

}  // namespace
