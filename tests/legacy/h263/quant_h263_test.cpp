/*
 * Holds the H.263 quantiser and its inverse to rules written out in plain integer arithmetic.
 * expectQuant() and plainRecon() give the expected block for random input to the exported calls,
 * while the vector kernels are compared with their ref:: forms at different alignments. A block is
 * 64 int16_t changed in place, so the input is copied before a call. Inter, plain intra and
 * advanced intra follow different rules; plain intra treats entry 0 as a separate DC, and modified
 * quantisation lifts the limit of 127 on levels.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "coeff_bits.h"
#include "core/scan_tables.h"
#include "legacy/h263/quant.h"
#include "support/test_support.h"
#include "zorvc/legacy_h263coef.h"

namespace {

using namespace zorvc::h263;

// ---- the quantiser rules written plainly -----------------------------------------

int64_t recip(int qp) { return 65536 / (2 * qp) + 1; }

struct QuantOpts {
  bool intra, advancedIntra, modQuant;
};

// Expected levels and count for one block.
int32_t expectQuant(int16_t* c, int qp, QuantOpts o) {
  int32_t count = 0;
  for (int i = 0; i < 64; ++i) {
    const int64_t v = c[i], a = std::abs(v);
    int64_t m;
    bool limited;
    if (!o.intra) {
      // Inter takes qp / 2 off the magnitude, then divides by 2 * qp with a multiply and a shift.
      // The + 1 in recip() keeps exact multiples from falling short: for qp 3, 6 * 10923 >> 16 is
      // 1, while 6 * 10922 >> 16 would be 0.
      m = (std::max<int64_t>(a - qp / 2, 0) * recip(qp)) >> 16;
      // From qp 8 on, a magnitude up to 2047 gives at most 2047 / 16 = 127 anyway, so the limit is
      // applied only below that.
      limited = qp < 8 && !o.modQuant;
    } else if (!o.advancedIntra) {
      m = (a * recip(qp)) >> 16;
      limited = qp < 8 && !o.modQuant;
    } else {
      // Advanced intra adds 3 * qp / 4 to the magnitude, capped at 32767, and its limit of 127
      // applies at every qp unless modQuant is set.
      m = (std::min<int64_t>(a + 3 * qp / 4, 32767) * recip(qp)) >> 16;
      limited = !o.modQuant;
    }
    if (limited) m = std::min<int64_t>(m, 127);
    c[i] = int16_t(v < 0 ? -m : m);
    count += m != 0;
  }
  if (o.intra && !o.advancedIntra) {
    // The DC counts as one whether it is zero or not, so its own contribution is taken out before
    // the fixed 1 is added.
    count -= c[0] != 0;
    ++count;
    return count;  // DC set by the caller of this helper
  }
  return count;
}

int64_t plainRecon(int64_t L, int qp) {
  // Zero stays zero. Otherwise the offset of qp, or qp - 1 when qp is even, makes the magnitude
  // odd: qp 2 and level 1 give 4 + 1 = 5.
  if (!L) return 0;
  const int64_t m = 2 * qp * std::abs(L) + ((qp & 1) ? qp : qp - 1);
  return L < 0 ? -m : m;
}
int16_t sat(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }

TEST(H263Quant, ExportsFollowTheRules) {
  zt::reseed(10);
  for (int iter = 0; iter < 4000; ++iter) {
    const QuantOpts o{zt::randInt(0, 1) == 1, zt::randInt(0, 1) == 1, zt::randInt(0, 1) == 1};
    const int qp = int(zt::randInt(1, 31));
    const int range = zt::randInt(0, 3) ? 2048 : 32768;
    int16_t c[64], want[64];
    zt::fillRandom(c, 64, -range, range - 1);
    if (zt::randInt(0, 1)) c[0] = int16_t(zt::randInt(0, 2047));
    std::memcpy(want, c, sizeof c);
    int32_t wantCount = expectQuant(want, qp, o);
    if (o.intra && !o.advancedIntra) {
      // The DC is divided by 8 with rounding and kept off 0 and 255, which have no DC code of
      // their own: 0x00 is refused and 0xFF means 128. An input of 2036 gives 2040 >> 3 = 255 and
      // so 254. It is taken from c before the call overwrites it.
      int v = (c[0] + 4) >> 3;
      want[0] = int16_t(v == 0 ? 1 : v == 255 ? 254 : v);
    }
    int32_t count = -1;
    ASSERT_EQ(o.intra ? zoriQuantIntra_H263_16s_C1I(c, qp, &count, o.advancedIntra, o.modQuant)
                      : zoriQuantInter_H263_16s_C1I(c, qp, &count, o.modQuant),
              StatusOk);
    ASSERT_EQ(std::memcmp(c, want, sizeof c), 0) << iter;
    ASSERT_EQ(count, wantCount);
  }
}

TEST(H263Quant, InverseExportsFollowTheRules) {
  zt::reseed(11);
  for (int iter = 0; iter < 4000; ++iter) {
    const bool intra = zt::randInt(0, 1), ai = zt::randInt(0, 1), mq = zt::randInt(0, 1);
    const int qp = int(zt::randInt(1, 31));
    const int32_t lastIndex = int32_t(zt::randInt(0, 70));
    const int range = zt::randInt(0, 3) ? 128 : (mq ? 1024 : 32768);
    int16_t c[64], want[64];
    zt::fillRandom(c, 64, -range, range - 1);
    std::memcpy(want, c, sizeof c);
    // Work goes by whole rows of eight, and an index above 63 counts as 63: lastIndex 9 covers
    // entries 0 to 15.
    const int end = (std::min(lastIndex, 63) / 8 + 1) * 8;
    for (int i = 0; i < end; ++i) {
      // Advanced intra is tested first because it has no offset and ignores mq; of the other two
      // forms, only the one without mq is held to -2048..2047.
      if (intra && ai) want[i] = sat(2 * qp * int64_t(c[i]));
      else if (mq) want[i] = sat(plainRecon(c[i], qp));
      else want[i] = int16_t(std::clamp<int64_t>(plainRecon(c[i], qp), -2048, 2047));
    }
    if (intra && !ai) {
      // lastIndex 0 means only the DC is present, so the row computed above is put back before the
      // DC is scaled by 8, a factor that does not depend on qp.
      if (lastIndex == 0) std::memcpy(want, c, sizeof c);
      want[0] = sat(8 * int64_t(c[0]));
    }
    ASSERT_EQ(intra ? zoriQuantInvIntra_H263_16s_C1I(c, lastIndex, qp, ai, mq)
                    : zoriQuantInvInter_H263_16s_C1I(c, lastIndex, qp, mq),
              StatusOk);
    ASSERT_EQ(std::memcmp(c, want, sizeof c), 0) << iter;
  }
}

// ---- vector kernels against their plain forms --------------------------------------

TEST(H263Quant, KernelsMatchPlainFormsAtEveryAlignment) {
  zt::reseed(12);
  // int16 blocks sit on 2-byte boundaries: the even misalignments.
  for (int misalign = 0; misalign < 16; misalign += 2)
    for (int qp = 1; qp <= 31; ++qp)
      for (int rep = 0; rep < 6; ++rep) {
        zt::Guarded<int16_t> a{64, size_t(misalign)}, b{64, size_t(misalign)};
        const int range = rep < 3 ? 2048 : 32768;
        zt::fillRandom(a.data(), 64, -range, range - 1);
        // -32768 has no positive counterpart in 16 bits, which makes it the hard case for a kernel
        // that takes magnitudes.
        if (rep == 5) a[int(zt::randInt(0, 63))] = -32768;
        std::memcpy(b.data(), a.data(), 128);
        // 65535 is above any level these rules can produce, so the even reps run without a limit.
        const int32_t limit = rep & 1 ? 127 : 65535;
        const int form = rep % 3;
        int32_t n1, n2;
        if (form == 0) n1 = ownzoriQuant_H263_16s<QuantForm::Inter>(a.data(), qp, limit), n2 = ref::quant<QuantForm::Inter>(b.data(), qp, limit);
        else if (form == 1) n1 = ownzoriQuant_H263_16s<QuantForm::IntraAc>(a.data(), qp, limit), n2 = ref::quant<QuantForm::IntraAc>(b.data(), qp, limit);
        else n1 = ownzoriQuant_H263_16s<QuantForm::AdvancedIntra>(a.data(), qp, limit), n2 = ref::quant<QuantForm::AdvancedIntra>(b.data(), qp, limit);
        ASSERT_EQ(n1, n2);
        ASSERT_EQ(std::memcmp(a.data(), b.data(), 128), 0) << qp << " " << rep;
        ASSERT_TRUE(a.guardsIntact());

        zt::fillRandom(a.data(), 64, -range, range - 1);
        std::memcpy(b.data(), a.data(), 128);
        const int32_t lastIndex = int32_t(zt::randInt(0, 63));
        // Each set holds scale, offset and the two clamp bounds, and they mirror the plain,
        // modified and advanced intra rules in that order.
        const InvQuantParams ps[] = {{2 * qp, reconOffset(qp), -2048, 2047},
                                     {2 * qp, reconOffset(qp), -32768, 32767},
                                     {2 * qp, 0, -32768, 32767}};
        const InvQuantParams& p = ps[rep % 3];
        ownzoriQuantInv_H263_16s(a.data(), lastIndex, p);
        ref::quantInv(b.data(), lastIndex, p);
        ASSERT_EQ(std::memcmp(a.data(), b.data(), 128), 0);
        ASSERT_TRUE(a.guardsIntact());
      }
}

// ---- worked values ------------------------------------------------------------------

TEST(H263Quant, WorkedValues) {
  struct Case {
    bool intra, ai, mq;
    // At qp 4, 10 becomes (10 - 2) / 8 = 1, while 9 falls short with 7 / 8 = 0. At qp 2, 2047
    // gives 511, cut to 127 unless mq is set.
    int qp, pos, in, out;
  } cases[] = {
      {false, false, false, 4, 5, 10, 1},   {false, false, false, 4, 5, -9, 0},
      {false, false, false, 2, 5, 2047, 127}, {false, false, true, 2, 5, 2047, 511},
      {true, false, false, 5, 0, 0, 1},     {true, false, false, 5, 0, 2036, 254},
      {true, false, false, 5, 0, 1020, 128}, {false, false, false, 1, 3, -3, -1},
  };
  for (auto& c : cases) {
    int16_t b[64] = {};
    b[c.pos] = int16_t(c.in);
    int32_t n = -1;
    if (c.intra) zoriQuantIntra_H263_16s_C1I(b, c.qp, &n, c.ai, c.mq);
    else zoriQuantInter_H263_16s_C1I(b, c.qp, &n, c.mq);
    EXPECT_EQ(b[c.pos], c.out) << c.in;
    if (c.intra && !c.ai) {
      EXPECT_EQ(n, 1);
    }
  }
  struct Inv {
    bool intra, ai, mq;
    int qp, level, out;
  } inv[] = {{false, false, false, 1, 1, 3}, {false, false, false, 2, 1, 5}, {false, false, false, 31, -100, -2048},
             {false, false, true, 31, -100, -6231}, {true, true, false, 31, -100, -6200}};
  for (auto& c : inv) {
    int16_t b[64] = {};
    b[3] = int16_t(c.level);
    if (c.intra) zoriQuantInvIntra_H263_16s_C1I(b, 3, c.qp, c.ai, c.mq);
    else zoriQuantInvInter_H263_16s_C1I(b, 3, c.qp, c.mq);
    EXPECT_EQ(b[3], c.out);
  }
  int16_t b[64];
  for (auto& v : b) v = 1;
  EXPECT_EQ(zoriQuantInvInter_H263_16s_C1I(b, 9, 1, 0), StatusOk);
  // lastIndex 9 reaches the second row of eight, so entry 15 becomes 2 * 1 + 1 = 3 and entry 16 is
  // out of range.
  EXPECT_EQ(b[15], 3);
  EXPECT_EQ(b[16], 1);
  EXPECT_EQ(zoriQuantInvIntra_H263_16s_C1I(b, 0, 1, 0, 0), StatusOk);
  // The DC was 3 after the call before and becomes 8 * 3 = 24; entry 1 keeps its 3 because
  // lastIndex is 0.
  EXPECT_EQ(b[0], 24);
  EXPECT_EQ(b[1], 3);
  b[0] = 128;
  EXPECT_EQ(zoriQuantInvIntra_H263_16s_C1I(b, 0, 7, 0, 0), StatusOk);
  EXPECT_EQ(b[0], 1024);
}

TEST(H263Quant, ChecksInOrderWriteNothing) {
  int16_t b[64];
  for (int i = 0; i < 64; ++i) b[i] = int16_t(i * 3);
  int32_t n = 7;
  zt::Snapshot snap;
  snap.add(b, sizeof b).addValue(n);
  // The inverse intra call also has lastIndex -1, so its result shows that the quantiser is
  // checked ahead of the index.
  for (int qp : {0, 32}) {
    EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantIntra_H263_16s_C1I(b, qp, &n, 0, 0), StatusBadQuantiser, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInter_H263_16s_C1I(b, qp, &n, 0), StatusBadQuantiser, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInvIntra_H263_16s_C1I(b, -1, qp, 0, 0), StatusBadQuantiser, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInvInter_H263_16s_C1I(b, 3, qp, 0), StatusBadQuantiser, snap);
  }
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInvIntra_H263_16s_C1I(b, -1, 5, 0, 0), StatusOutOfRange, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInvInter_H263_16s_C1I(b, -1, 5, 0), StatusOutOfRange, snap);
  // A missing count pointer is refused before QP.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantIntra_H263_16s_C1I(b, 0, nullptr, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInter_H263_16s_C1I(b, 5, nullptr, 0), StatusNullPointer, snap);
  EXPECT_EQ(zoriQuantIntra_H263_16s_C1I(nullptr, 0, &n, 0, 0), StatusNullPointer);
  EXPECT_EQ(zoriQuantInter_H263_16s_C1I(nullptr, 0, &n, 0), StatusNullPointer);
  EXPECT_EQ(zoriQuantInvIntra_H263_16s_C1I(nullptr, -1, 0, 0, 0), StatusNullPointer);
  EXPECT_EQ(zoriQuantInvInter_H263_16s_C1I(nullptr, -1, 0, 0), StatusNullPointer);
  // lastIndex past the block stands for 63.
  zt::Guarded<int16_t> g{64};
  g.fill(1);
  EXPECT_EQ(zoriQuantInvInter_H263_16s_C1I(g.data(), 1000, 1, 0), StatusOk);
  EXPECT_EQ(g[63], 3);
  EXPECT_TRUE(g.guardsIntact());
}

}  // namespace
