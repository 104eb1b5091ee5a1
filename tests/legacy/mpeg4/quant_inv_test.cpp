/*
 * Checks the dequantisation of 8x8 blocks against hand-worked values, against rules written out
 * here in 64-bit arithmetic, and against the plain form of the kernel. An init call turns an
 * optional weight matrix and a bit depth into a record inside a caller's buffer, and it has to run
 * before the calls that read that record. Those calls change the block in place and refuse a
 * record made for the other block type. The helpers dequant, dcScale and mismatch together give
 * the expected block. The tests with random data reseed the generator first, so their data do not
 * depend on the tests run before.
 */
#include <cstring>
#include <vector>

#include "bits.h"
#include "core/scan_tables.h"
#include "legacy/mpeg4/quant.h"
#include "spec_buffer.h"
#include "support/test_support.h"
#include "zorvc.h"

namespace {

using namespace zorvc::mpeg4;

using InvBuffer = mt::SpecBuffer<QuantInvSpec_MPEG4, 156>;

// The dequantisation rules written out: second method without a matrix,
// first method with one; saturated to the bit depth's range.
int16_t dequant(int level, int w, int qp, int depth, bool intra, bool matrix) {
  // Zero has no sign, so it must leave before the offset is added; otherwise every empty position
  // would come out nonzero.
  if (level == 0) return 0;
  // The sign moves the offset away from zero, which makes the results symmetric in the level.
  const long long s = level < 0 ? -1 : 1;
  long long v;
  // An even QP adds one less than an odd one. Level -3 at QP 5 gives -30 - 5 = -35, and level 1 at
  // QP 6 gives 12 + 5 = 17. In the matrix forms below the division truncates towards zero: intra
  // level 5 with weight 20 and QP 3 is 300 / 8 = 37, and -5 gives -37.
  if (!matrix) v = 2LL * qp * level + s * (qp % 2 ? qp : qp - 1);
  else if (intra) v = (long long)level * w * qp / 8;
  else v = (2LL * level + s) * w * qp / 16;
  // Depth 8 gives -2048..2047, depth 12 gives -32768..32767, so the result fits int16_t at the
  // depths used here.
  const long long lo = -(1LL << (depth + 3)), hi = (1LL << (depth + 3)) - 1;
  return int16_t(v < lo ? lo : v > hi ? hi : v);
}

// Makes the sum of the block odd by changing coefficient 63 alone, and only if the sum is even. An
// even value goes up by one and an odd one down, which equals flipping the lowest bit: 6 becomes 7
// and -3 becomes -4. The remainder of a negative odd number is -1, so it still counts as odd. The
// step cannot leave the saturated range, since the upper limit is odd and the lower one even.
void mismatch(int16_t* c, long long sum) {
  if (sum % 2 == 0) c[63] = int16_t(c[63] % 2 ? c[63] - 1 : c[63] + 1);
}

// Factor for the intra DC coefficient, which replaces the QP and weight rule at position 0. It is
// 8 up to QP 4 and then grows in pieces: luma at QP 10 gives 18, chroma at QP 6 gives 19 / 2 = 9,
// luma at QP 30 gives 44.
int dcScale(int qp, bool chroma) {
  if (qp <= 4) return 8;
  if (chroma) return qp <= 24 ? (qp + 13) / 2 : qp - 6;
  return qp <= 8 ? 2 * qp : qp <= 24 ? qp + 8 : 2 * qp - 16;
}

// The record must end within the 156 reported bytes at each tested misalignment of the buffer. A
// null buffer or a bad depth is refused before anything is written. A zero weight is found later:
// the tag is already in place by then, while matrixPresent still holds the buffer's CD fill, so a
// failed init leaves a partly written record.
TEST(QuantInv, SizeInitAndFailures) {
  int32_t a = 0, b = 0;
  EXPECT_EQ(zoriQuantInvIntraGetSize_MPEG4(&a), StatusOk);
  EXPECT_EQ(zoriQuantInvInterGetSize_MPEG4(&b), StatusOk);
  EXPECT_EQ(a, 156);
  EXPECT_EQ(b, 156);
  EXPECT_EQ(zoriQuantInvInterGetSize_MPEG4(nullptr), StatusNullPointer);
  zt::reseed(7);
  const std::vector<uint8_t> m = zt::randomVector<uint8_t>(64, 1, 255);
  for (size_t mis : zt::kMisalignments) {
    InvBuffer buf(mis);
    ASSERT_EQ(zoriQuantInvIntraInit_MPEG4(m.data(), buf.p, 10), StatusOk);
    EXPECT_LE(reinterpret_cast<uint8_t*>(&buf.rec() + 1), buf.p + 156);
    EXPECT_EQ(buf.rec().kindTag, 0x434D4152);
    EXPECT_EQ(buf.rec().bitDepth, 10);
    EXPECT_EQ(buf.rec().matrixPresent, 1);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(buf.rec().values[k], m[size_t(k)]);
  }
  InvBuffer buf;
  zt::Snapshot snap;
  snap.add(buf.raw.data(), buf.raw.size());
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInvInterInit_MPEG4(m.data(), nullptr, 8), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInvInterInit_MPEG4(m.data(), buf.p, 13), StatusOutOfRange, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInvInterInit_MPEG4(m.data(), buf.p, 3), StatusOutOfRange, snap);
  std::vector<uint8_t> z = m;
  z[0] = 0;
  EXPECT_EQ(zoriQuantInvInterInit_MPEG4(z.data(), buf.p, 8), StatusBadQuantiser);
  EXPECT_EQ(buf.rec().kindTag, 0x434D4153);
  EXPECT_EQ(buf.rec().matrixPresent, int32_t(0xCDCDCDCD));
}

// Several calls carry more than one bad argument, and the status shows which check comes first:
// null pointers, then the record's type, then QP. The QP limit follows the depth in the record: at
// depth 8 it refuses 32, at depth 9 it takes 63 and refuses 64.
TEST(QuantInv, ChecksInOrderWriteNothing) {
  InvBuffer intra, inter;
  ASSERT_EQ(zoriQuantInvIntraInit_MPEG4(nullptr, intra.p, 8), StatusOk);
  ASSERT_EQ(zoriQuantInvInterInit_MPEG4(nullptr, inter.p, 9), StatusOk);
  int16_t c[64];
  for (int k = 0; k < 64; ++k) c[k] = int16_t(k - 30);
  zt::Snapshot snap;
  snap.add(c, sizeof c);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInvIntra_MPEG4_16s_C1I(nullptr, 63, intra.p, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInvIntra_MPEG4_16s_C1I(c, 63, nullptr, 0, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInvIntra_MPEG4_16s_C1I(c, 63, inter.p, 0, 0), StatusRecordMismatch, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInvInter_MPEG4_16s_C1I(c, 63, intra.p, 0), StatusRecordMismatch, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInvIntra_MPEG4_16s_C1I(c, 63, intra.p, 32, 0), StatusBadQuantiser, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInvInter_MPEG4_16s_C1I(c, 63, inter.p, 64), StatusBadQuantiser, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriQuantInvInter_MPEG4_16s_C1I(c, 63, inter.p, 0), StatusBadQuantiser, snap);
  EXPECT_EQ(zoriQuantInvInter_MPEG4_16s_C1I(c, 63, inter.p, 63), StatusOk);
}

// One block given by its nonzero entries; positions not listed are zero, both in the input and in
// the expected output. A weight of 0 means that no matrix is passed, any other weight fills all 64
// entries. The last field is the lastIndex argument.
struct Case {
  const char* what;
  bool intra, chroma;
  int weight, qp;
  std::vector<std::pair<int, int>> in, want;  // raster position, value
  int last;
};

TEST(QuantInv, HandWorkedBlocks) {
  // With a matrix the parity step also applies. In the third case -6 and 6 sum to 0, which is
  // even, so position 63 becomes 1. With DC 8 * 18 = 144 at QP 10 it becomes 1 too, but without a
  // matrix it stays 0. Whole rows are processed: lastIndex 5 still turns position 7 into 2 * 2 + 1
  // = 5, while position 8 in the next row keeps its 1. An index of 1000 acts like 63, and -1 with
  // a matrix still sets position 63, because an empty sum is even.
  const Case cases[] = {
      {"second method QP 5", false, false, 0, 5, {{3, -3}}, {{3, -35}}, 63},
      {"second method QP 6", false, false, 0, 6, {{3, 1}}, {{3, 17}}, 63},
      {"inter weight 16 QP 2", false, false, 16, 2, {{3, -1}, {62, 1}}, {{3, -6}, {62, 6}, {63, 1}}, 63},
      {"intra weight 20 QP 3", true, false, 20, 3, {{0, 1}, {3, 5}, {9, -5}}, {{0, 8}, {3, 37}, {9, -37}, {63, 1}}, 63},
      {"saturation high", false, false, 0, 31, {{1, 100}}, {{1, 2047}}, 63},
      {"saturation low", false, false, 0, 31, {{1, -100}}, {{1, -2048}}, 63},
      {"mismatch: 6 elsewhere", false, false, 16, 2, {{5, 1}}, {{5, 6}, {63, 1}}, 63},
      {"mismatch: 6 at 63", false, false, 16, 2, {{63, 1}}, {{63, 7}}, 63},
      {"mismatch: -3 at 63", false, false, 16, 1, {{63, -1}, {0, 2}}, {{63, -4}, {0, 5}}, 63},
      {"intra last 0, matrix", true, false, 16, 10, {{0, 8}}, {{0, 144}, {63, 1}}, 0},
      {"intra last 0, no matrix", true, false, 0, 10, {{0, 8}}, {{0, 144}}, 0},
      {"intra DC chroma clamps", true, true, 0, 3, {{0, 300}}, {{0, 2047}}, 0},
      {"rows through lastIndex only", false, false, 0, 2, {{7, 1}, {8, 1}}, {{7, 5}, {8, 1}}, 5},
      {"lastIndex beyond the block", false, false, 0, 2, {{63, 1}}, {{63, 5}}, 1000},
      {"lastIndex -1 with a matrix", false, false, 16, 2, {}, {{63, 1}}, -1},
  };
  for (const Case& c : cases) {
    InvBuffer buf;
    const std::vector<uint8_t> m(64, uint8_t(c.weight));
    const uint8_t* pm = c.weight ? m.data() : nullptr;
    ASSERT_EQ(c.intra ? zoriQuantInvIntraInit_MPEG4(pm, buf.p, 8) : zoriQuantInvInterInit_MPEG4(pm, buf.p, 8), StatusOk);
    zt::Guarded<int16_t> block{64};
    block.fill(0);
    for (auto [pos, v] : c.in) block[size_t(pos)] = int16_t(v);
    ASSERT_EQ(c.intra ? zoriQuantInvIntra_MPEG4_16s_C1I(block.data(), c.last, buf.p, c.qp, c.chroma)
                      : zoriQuantInvInter_MPEG4_16s_C1I(block.data(), c.last, buf.p, c.qp),
              StatusOk);
    int16_t want[64] = {};
    for (auto [pos, v] : c.want) want[pos] = int16_t(v);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(block[size_t(k)], want[k]) << c.what << " at " << k;
    EXPECT_TRUE(block.guardsIntact()) << c.what;
  }
}

// Whole blocks against the rules written out, every bit depth and QP range.
TEST(QuantInv, BlocksFollowTheRules) {
  zt::reseed(8);
  for (int trial = 0; trial < 2000; ++trial) {
    const int depth = int(zt::randInt(4, 12)), qp = int(zt::randInt(1, maxQp(depth)));
    const bool intra = zt::randInt(0, 1), matrix = zt::randInt(0, 1), chroma = zt::randInt(0, 1);
    const std::vector<uint8_t> m = zt::randomVector<uint8_t>(64, 1, 255);
    InvBuffer buf;
    ASSERT_EQ(intra ? zoriQuantInvIntraInit_MPEG4(matrix ? m.data() : nullptr, buf.p, depth)
                    : zoriQuantInvInterInit_MPEG4(matrix ? m.data() : nullptr, buf.p, depth),
              StatusOk);
    int16_t c[64] = {};
    const int last = int(zt::randInt(-1, 63));
    // Coefficients past last stay zero, as the call under test is told. That lets the expected
    // block be worked out over all 64 positions without regard to rows.
    for (int k = 0; k <= last; ++k)
      if (zt::randInt(0, 2) == 0) c[k] = int16_t(zt::randInt(-2047, 2047));
    int16_t want[64];
    long long sum = 0;
    for (int k = 0; k < 64; ++k) {
      want[k] = dequant(c[k], m[size_t(k)], qp, depth, intra, matrix);
      sum += want[k];
    }
    if (intra) {
      // The loop above used the AC rule for position 0 as well. The DC product replaces it,
      // saturated to the same range, and the sum is corrected by the difference so that the parity
      // below is that of the final values.
      const long long dc = (long long)c[0] * dcScale(qp, chroma);
      want[0] = int16_t(std::min(std::max(dc, -(1LL << (depth + 3))), (1LL << (depth + 3)) - 1));
      sum += want[0] - dequant(c[0], m[0], qp, depth, intra, matrix);
      // With nothing after the DC the sum is the DC itself: an odd one leaves position 63 at 0, an
      // even one, zero included, sets it to 1.
      if (matrix && last <= 0) want[63] = want[0] % 2 ? 0 : 1;
      else if (matrix) mismatch(want, sum);
    } else if (matrix) {
      mismatch(want, sum);
    }
    ASSERT_EQ(intra ? zoriQuantInvIntra_MPEG4_16s_C1I(c, last, buf.p, qp, chroma)
                    : zoriQuantInvInter_MPEG4_16s_C1I(c, last, buf.p, qp),
              StatusOk);
    for (int k = 0; k < 64; ++k) ASSERT_EQ(c[k], want[k]) << trial << " at " << k;
  }
}

// The vector kernel against its plain form on any int16 data, every last
// index, both methods and every 2-byte alignment.
TEST(QuantInv, KernelMatchesReference) {
  zt::reseed(9);
  for (int trial = 0; trial < 4000; ++trial) {
    const int depth = int(zt::randInt(4, 12)), qp = int(zt::randInt(1, maxQp(depth)));
    const bool intra = zt::randInt(0, 1), matrix = zt::randInt(0, 1);
    const std::vector<uint8_t> m = zt::randomVector<uint8_t>(64, 1, 255);
    InvBuffer buf;
    // The inter init builds the record for both methods here, since the kernels take intra as an
    // argument of their own.
    ASSERT_EQ(zoriQuantInvInterInit_MPEG4(matrix ? m.data() : nullptr, buf.p, depth), StatusOk);
    zt::Guarded<int16_t> a{64, size_t(2 * zt::randInt(0, 7))};
    zt::fillRandom(a.data(), 64, -32768, 32767);
    std::vector<int16_t> b(a.data(), a.data() + 64);
    const int last = int(zt::randInt(-1, 63));
    ownzoriQuantInvRows_MPEG4(a.data(), last, buf.rec(), qp, intra);
    ref::ownzoriQuantInvRows_MPEG4(b.data(), last, buf.rec(), qp, intra);
    ASSERT_TRUE(a.guardsIntact());
    // All 64 positions are compared, so the two forms must also agree on what they leave in the
    // rows after last.
    for (int k = 0; k < 64; ++k) ASSERT_EQ(a[size_t(k)], b[size_t(k)]) << trial << " at " << k;
  }
}

// One-pass reconstruction equals decoding and then dequantising at lastIndex
// 63, for random inter blocks in every scan.
TEST(ReconstructInter, EqualsDecodeThenDequantise) {
  // Builds each stream event by event and feeds the same bytes to both routes, through separate
  // pointers and bit offsets. Status, last index and final stream position must agree before the
  // coefficients are compared.
  zt::reseed(10);
  const mt::CodeBook book = mt::book(InterTcoefCodes);
  for (int trial = 0; trial < 1500; ++trial) {
    const int depth = int(zt::randInt(4, 12)), qp = int(zt::randInt(1, maxQp(depth)));
    const bool matrix = zt::randInt(0, 1);
    const int scan = int(zt::randInt(-1, 3));
    const std::vector<uint8_t> m = zt::randomVector<uint8_t>(64, 1, 255);
    InvBuffer buf;
    ASSERT_EQ(zoriQuantInvInterInit_MPEG4(matrix ? m.data() : nullptr, buf.p, depth), StatusOk);
    mt::Bits bits;
    int i = -1;
    for (int e = 0; i < 63; ++e) {
      // i is the scan position of the latest coefficient. The cap of 62 - i keeps the next one
      // inside the block: from i = 60 the run is at most 2, which lands on 63, and there the event
      // is forced to be the last.
      const int run = int(zt::randInt(0, std::min(62 - i, 4)));
      const int level = int(zt::randInt(1, zt::randInt(0, 3) ? 8 : 2047)) * (zt::randInt(0, 1) ? -1 : 1);
      i += run + 1;
      const bool last = i == 63 || zt::randInt(0, 5) == 0;
      mt::putEvent(bits, book, last, run, level);
      if (last) break;
    }
    if (zt::randInt(0, 9) == 0) bits.put("000000000000");  // a broken block
    std::vector<uint8_t> data = bits.bytes(0, 0, 4);
    uint8_t* p1 = data.data();
    uint8_t* p2 = data.data();
    int32_t k1 = 0, k2 = 0, last1 = 0, last2 = 0;
    int16_t a[64], b[64];
    const ZorStatus s1 = zoriReconstructCoeffsInter_MPEG4_1u16s(&p1, &k1, a, &last1, 0, scan, buf.p, qp);
    // The one-pass call is given scans from -1 to 3, the decoder only 0 or 1. The comparison thus
    // requires each value other than 1 to act like scan 0.
    const ZorStatus s2 = zoriDecodeCoeffsInter_MPEG4_1u16s(&p2, &k2, b, &last2, 0, scan == 1 ? 1 : 0);
    ASSERT_EQ(s1, s2) << trial;
    ASSERT_EQ(last1, last2);
    ASSERT_EQ(p1, p2);
    ASSERT_EQ(k1, k2);
    if (s2 == StatusOk) {
      ASSERT_EQ(zoriQuantInvInter_MPEG4_16s_C1I(b, 63, buf.p, qp), StatusOk);
    } else {
      for (auto& v : b) v = dequant(v, m[size_t(&v - b)], qp, depth, false, matrix);
    }
    for (int k = 0; k < 64; ++k) ASSERT_EQ(a[k], b[k]) << trial << " at " << k;
  }
}

// Each failing call keeps the later arguments bad as well, which fixes the order: the stream,
// offset, output and index pointers and the stream address, then the bit offset, then a null
// record, its type, and QP last. Coefficients, stream pointer, valid offset and last index must
// stay as they were.
TEST(ReconstructInter, ChecksInOrderWriteNothing) {
  InvBuffer inter, intra;
  ASSERT_EQ(zoriQuantInvInterInit_MPEG4(nullptr, inter.p, 8), StatusOk);
  ASSERT_EQ(zoriQuantInvIntraInit_MPEG4(nullptr, intra.p, 8), StatusOk);
  // The first byte is 0111 0000. Its leading five bits hold the whole block, a single level of 1
  // at position 0, so at the end k is 5 and p has not moved.
  uint8_t data[8] = {0x70};
  uint8_t* p = data;
  uint8_t* none = nullptr;
  int32_t k = 0, bad = 8, last = 5;
  int16_t c[64];
  for (auto& v : c) v = 9;
  zt::Snapshot snap;
  snap.add(c, sizeof c).addValue(p).addValue(k).addValue(last);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructCoeffsInter_MPEG4_1u16s(nullptr, &bad, c, &last, 0, 0, nullptr, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructCoeffsInter_MPEG4_1u16s(&p, nullptr, c, &last, 0, 0, nullptr, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructCoeffsInter_MPEG4_1u16s(&p, &bad, nullptr, &last, 0, 0, nullptr, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructCoeffsInter_MPEG4_1u16s(&p, &bad, c, nullptr, 0, 0, nullptr, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructCoeffsInter_MPEG4_1u16s(&none, &bad, c, &last, 0, 0, nullptr, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructCoeffsInter_MPEG4_1u16s(&p, &bad, c, &last, 0, 0, nullptr, 0), StatusBadBitOffset, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructCoeffsInter_MPEG4_1u16s(&p, &k, c, &last, 0, 0, nullptr, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructCoeffsInter_MPEG4_1u16s(&p, &k, c, &last, 0, 0, intra.p, 0), StatusRecordMismatch, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructCoeffsInter_MPEG4_1u16s(&p, &k, c, &last, 0, 0, inter.p, 32), StatusBadQuantiser, snap);
  EXPECT_EQ(zoriReconstructCoeffsInter_MPEG4_1u16s(&p, &k, c, &last, 0, 0, inter.p, 3), StatusOk);
  EXPECT_EQ(c[0], 9);  // 2 * 3 * 1 + 3
  EXPECT_EQ(p, data);
  EXPECT_EQ(k, 5);
}

}  // namespace
