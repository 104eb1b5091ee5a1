/*
 * Checks the forward quantiser from record set-up to the levels it leaves in the block. Init
 * stores the bit depth, the converted weights and their reciprocals at an aligned place in a
 * caller's buffer; the quantise calls read that record, overwrite the coefficients and report how
 * many are nonzero. Up to depth 8 the reciprocals are 16-bit fixed point, above that they are
 * floats, so the tests cover depths on both sides. Expected values come from hand-worked cases,
 * from the plain form of the kernel and from exact quotients.
 */
#include <cstring>
#include <vector>

#include "legacy/mpeg4/quant.h"
#include "spec_buffer.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

using namespace zorvc::mpeg4;

using SpecBuffer = mt::SpecBuffer<QuantSpec_MPEG4, 412>;

// Entries start at 1 because init refuses a zero weight. The values come from the shared
// generator, so callers reseed it first.
std::vector<uint8_t> randomMatrix() { return zt::randomVector<uint8_t>(64, 1, 255); }

// The record starts at the first 16-byte boundary inside the buffer: a misalignment of 4 puts it
// 12 bytes in, and 0 puts it at the start. The reported 412 bytes have to cover that padding as
// well as the record.
TEST(Quant, SizeAndRecordPlacement) {
  int32_t a = 0, b = 0;
  EXPECT_EQ(zoriQuantIntraGetSize_MPEG4(&a), StatusOk);
  EXPECT_EQ(zoriQuantInterGetSize_MPEG4(&b), StatusOk);
  EXPECT_EQ(a, 412);
  EXPECT_EQ(b, 412);
  EXPECT_EQ(zoriQuantIntraGetSize_MPEG4(nullptr), StatusNullPointer);
  zt::reseed(3);
  const std::vector<uint8_t> m = randomMatrix();
  for (size_t mis : zt::kMisalignments) {
    SpecBuffer buf(mis);
    ASSERT_EQ(zoriQuantInterInit_MPEG4(m.data(), buf.p, 8), StatusOk);
    const uint8_t* rec = reinterpret_cast<uint8_t*>(&buf.rec());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(rec) % 16, 0u);
    EXPECT_EQ(size_t(rec - buf.p), (16 - mis % 16) % 16);
    EXPECT_LE(rec + sizeof(QuantSpec_MPEG4), buf.p + 412);
    EXPECT_EQ(buf.rec().kindTag, 0x434D4155);
  }
}

TEST(Quant, InitConvertsTheMatrix) {
  zt::reseed(4);
  std::vector<uint8_t> m = randomMatrix();
  // Weights 1 and 2 are forced in because they sit at the edge of the fixed-point range. 65536 / 2
  // + 1 = 32769 fits 16 bits, whereas weight 1 would give 65537 and is stored as 65535.
  m[5] = 1;
  m[6] = 2;
  for (int depth : {4, 8, 9, 12}) {
    SpecBuffer buf(4);
    ASSERT_EQ(zoriQuantIntraInit_MPEG4(m.data(), buf.p, depth), StatusOk);
    const QuantSpec_MPEG4& r = buf.rec();
    EXPECT_EQ(r.kindTag, 0x434D4154);
    EXPECT_EQ(r.bitDepth, depth);
    EXPECT_EQ(r.matrixPresent, 1);
    for (int k = 0; k < 64; ++k) {
      const int w = m[size_t(k)];
      if (depth <= 8) {
        // Half the weight is stored up to depth 8, which serves as the rounding term of the
        // division by the weight; deeper records keep the weight itself.
        EXPECT_EQ(r.values[k], w / 2);
        EXPECT_EQ(r.reciprocals.fixed[k], w == 1 ? 65535 : 65536 / w + 1);
      } else {
        EXPECT_EQ(r.values[k], w);
        EXPECT_EQ(r.reciprocals.real[k], float(1.0 / w));
      }
    }
    SpecBuffer none;
    ASSERT_EQ(zoriQuantInterInit_MPEG4(nullptr, none.p, depth), StatusOk);
    EXPECT_EQ(none.rec().matrixPresent, 0);
  }
}

TEST(Quant, InitFailures) {
  SpecBuffer buf;
  zt::Snapshot snap;
  snap.add(buf.raw.data(), buf.raw.size());
  const std::vector<uint8_t> m(64, 16);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantIntraInit_MPEG4(m.data(), nullptr, 8), StatusNullPointer, snap);
  for (int depth : {3, 13, -1})
    EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInterInit_MPEG4(m.data(), buf.p, depth), StatusOutOfRange, snap);
  // A zero entry: tag, depth and the entries before it are written, the
  // matrix flag keeps what the buffer held.
  std::vector<uint8_t> z(64, 16);
  z[10] = 0;
  EXPECT_EQ(zoriQuantInterInit_MPEG4(z.data(), buf.p, 8), StatusBadQuantiser);
  EXPECT_EQ(buf.rec().kindTag, 0x434D4155);
  EXPECT_EQ(buf.rec().bitDepth, 8);
  EXPECT_EQ(buf.rec().values[9], 8);
  EXPECT_EQ(buf.rec().values[10], int16_t(0xCDCD));
  EXPECT_EQ(buf.rec().matrixPresent, int32_t(0xCDCDCDCD));
}

// A QP of 0 is passed along with null pointers and wrong records, so the status shows that QP is
// checked last. The largest QP depends on the depth in the record: 32 is refused at depth 8, while
// depth 12 takes 511 and refuses 512.
TEST(Quant, ChecksInOrderWriteNothing) {
  SpecBuffer intra, inter, deep;
  ASSERT_EQ(zoriQuantIntraInit_MPEG4(nullptr, intra.p, 8), StatusOk);
  ASSERT_EQ(zoriQuantInterInit_MPEG4(nullptr, inter.p, 8), StatusOk);
  ASSERT_EQ(zoriQuantInterInit_MPEG4(nullptr, deep.p, 12), StatusOk);
  int16_t c[64];
  for (int k = 0; k < 64; ++k) c[k] = int16_t(k * 7 - 200);
  int32_t n = -5;
  zt::Snapshot snap;
  // The count is watched too: a refused call must leave n at -5.
  snap.add(c, sizeof c).addValue(n);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantIntra_MPEG4_16s_C1I(nullptr, intra.p, 5, &n, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantIntra_MPEG4_16s_C1I(c, nullptr, 5, &n, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantIntra_MPEG4_16s_C1I(c, intra.p, 0, nullptr, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantIntra_MPEG4_16s_C1I(c, inter.p, 0, &n, 0), StatusRecordMismatch, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInter_MPEG4_16s_C1I(c, intra.p, 0, &n), StatusRecordMismatch, snap);
  for (int qp : {0, -1, 32})
    EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInter_MPEG4_16s_C1I(c, inter.p, qp, &n), StatusBadQuantiser, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInter_MPEG4_16s_C1I(c, deep.p, 512, &n), StatusBadQuantiser, snap);
  EXPECT_EQ(zoriQuantInter_MPEG4_16s_C1I(c, deep.p, 511, &n), StatusOk);
}

// One coefficient, its position and the level expected there. The count is not listed, since it
// has to be 1 for a nonzero level and 0 otherwise.
struct Case {
  const char* what;
  bool intra, chroma;
  int weight;  // 0: no matrix
  int depth, qp, pos;
  int16_t in, want;
};

// Hand-worked levels: one coefficient in an otherwise zero block.
TEST(Quant, HandWorkedLevels) {
  // Without a matrix, inter first takes QP / 2 off the magnitude: (25 - 5) / 20 = 1, but 19 / 20 =
  // 0. Intra does not, so 20 / 20 = 1. DC is rounded to nearest by its own scale: at QP 3 that is
  // 8, so 4 gives (4 + 4) / 8 = 1 and 3 gives 0; luma at QP 30 uses 44, so 32767 gives 32789 / 44
  // = 745. Weight 1 shows the capped reciprocal: 16 * 65535 >> 16 is 15, which ends as level 0
  // although 16 / 16 is 1.
  const Case cases[] = {
      {"inter 25 at QP 10", false, false, 0, 8, 10, 5, 25, 1},
      {"inter 24 at QP 10", false, false, 0, 8, 10, 5, 24, 0},
      {"inter -45 at QP 10", false, false, 0, 8, 10, 5, -45, -2},
      {"intra 20 at QP 10", true, false, 0, 8, 10, 5, 20, 1},
      {"intra 19 at QP 10", true, false, 0, 8, 10, 5, 19, 0},
      {"QP 1, -3", false, false, 0, 8, 1, 5, -3, -1},
      {"QP 1, 3", true, false, 0, 8, 1, 5, 3, 1},
      {"weight 1 at QP 8", false, false, 1, 8, 8, 5, 1, 0},
      {"weight 16 at QP 8", false, false, 16, 8, 8, 5, 100, 6},     // 1600/16/16: (1608*4097>>16)*4097>>16
      {"DC QP 3, 4", true, false, 0, 8, 3, 0, 4, 1},
      {"DC QP 3, 3", true, false, 0, 8, 3, 0, 3, 0},
      {"DC QP 3, -4", true, false, 0, 8, 3, 0, -4, -1},
      {"DC QP 3, -12", true, false, 0, 8, 3, 0, -12, -2},
      {"DC chroma QP 6, 5", true, true, 0, 8, 6, 0, 5, 1},
      {"DC chroma QP 6, 4", true, true, 0, 8, 6, 0, 4, 0},
      {"DC luma QP 30, 32767", true, false, 0, 8, 30, 0, 32767, 745},
      {"DC luma QP 30, 21", true, false, 0, 8, 30, 0, 21, 0},
      {"DC luma QP 30, 22", true, false, 0, 8, 30, 0, 22, 1},
      {"DC at 12 bits clamps", true, false, 16, 12, 2, 0, -32768, -2047},
      {"12-bit inter, no matrix", false, false, 0, 12, 100, 5, 1000, 4},  // (1000-50)*0.005 = 4.75
      {"12-bit intra, no matrix", true, false, 0, 12, 100, 5, -1000, -5},
      {"12-bit intra matrix", true, false, 32, 12, 4, 5, 10, 1},          // 10*2/32 + 0.501
      {"12-bit inter matrix clamps", false, false, 1, 12, 1, 5, 30000, 2047},
  };
  for (const Case& c : cases) {
    SpecBuffer buf;
    const std::vector<uint8_t> m(64, uint8_t(c.weight));
    const uint8_t* pm = c.weight ? m.data() : nullptr;
    ASSERT_EQ(c.intra ? zoriQuantIntraInit_MPEG4(pm, buf.p, c.depth) : zoriQuantInterInit_MPEG4(pm, buf.p, c.depth),
              StatusOk);
    int16_t block[64] = {};
    block[c.pos] = c.in;
    // Starting from -1 proves that the count is written even when it is 0.
    int32_t n = -1;
    ASSERT_EQ(c.intra ? zoriQuantIntra_MPEG4_16s_C1I(block, buf.p, c.qp, &n, c.chroma)
                      : zoriQuantInter_MPEG4_16s_C1I(block, buf.p, c.qp, &n),
              StatusOk);
    EXPECT_EQ(block[c.pos], c.want) << c.what;
    EXPECT_EQ(n, c.want != 0) << c.what;
  }
}

// The vector kernel against its plain form on every path, random data over
// the whole int16 range and in the normal range, at every 2-byte alignment.
TEST(Quant, KernelMatchesReference) {
  zt::reseed(5);
  for (int depth = 4; depth <= 12; ++depth) {
    for (int matrix = 0; matrix < 2; ++matrix) {
      for (int intra = 0; intra < 2; ++intra) {
        SpecBuffer buf;
        const std::vector<uint8_t> m = randomMatrix();
        // The inter init serves both settings of intra, which the kernels receive as an argument.
        ASSERT_EQ(zoriQuantInterInit_MPEG4(matrix ? m.data() : nullptr, buf.p, depth), StatusOk);
        // Each QP up to 40 is tried, then every 17th: 57, 74 and so on. At depth 8, where the
        // limit is 31, none is left out.
        for (int qp = 1; qp <= maxQp(depth); qp += (qp < 40 ? 1 : 17)) {
          for (size_t mis = 0; mis < 16; mis += 2) {
            zt::Guarded<int16_t> a{64, mis};
            const bool wide = zt::randInt(0, 1);
            zt::fillRandom(a.data(), 64, wide ? -32768 : -2048, wide ? 32767 : 2047);
            std::vector<int16_t> b(a.data(), a.data() + 64);
            const int32_t na = ownzoriQuantAc_MPEG4(a.data(), buf.rec(), qp, intra);
            const int32_t nb = ref::ownzoriQuantAc_MPEG4(b.data(), buf.rec(), qp, intra);
            ASSERT_TRUE(a.guardsIntact());
            ASSERT_EQ(na, nb) << depth << " " << qp;
            for (int k = 0; k < 64; ++k)
              ASSERT_EQ(a[size_t(k)], b[size_t(k)]) << "depth " << depth << " qp " << qp << " matrix " << matrix
                                                    << " intra " << intra << " at " << k;
          }
        }
      }
    }
  }
}

// Plain forms of the rules for bit depths up to 8, inputs in -2048..2047:
// the fixed-point results stay within one of the exact quotients.
TEST(Quant, ReferenceNearExactQuotients) {
  // Only intra without a matrix is compared, because its rule is a plain division by 2 * QP with
  // no offset. Position 0 follows that rule too, as this kernel does not treat the DC apart.
  zt::reseed(6);
  SpecBuffer buf;
  ASSERT_EQ(zoriQuantIntraInit_MPEG4(nullptr, buf.p, 8), StatusOk);
  for (int qp = 2; qp <= 31; ++qp) {
    std::vector<int16_t> c = zt::randomVector<int16_t>(64, -2048, 2047);
    std::vector<int16_t> q = c;
    ref::ownzoriQuantAc_MPEG4(q.data(), buf.rec(), qp, true);
    for (int k = 0; k < 64; ++k) {
      // Dividing the magnitude and then restoring the sign truncates towards zero: 45 at QP 10
      // gives 2 and -45 gives -2, so levels 1 to 3 or -3 to -1 pass.
      const int exact = (c[size_t(k)] < 0 ? -1 : 1) * (std::abs(c[size_t(k)]) / (2 * qp));
      EXPECT_LE(std::abs(q[size_t(k)] - exact), 1) << qp << " " << c[size_t(k)];
    }
  }
}

}  // namespace
