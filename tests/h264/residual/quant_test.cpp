// Quantisers and transform-quantisers: against the quantisation formula
// written plainly, hand cases, the vector kernels against their plain
// forms, level limits, check order.
#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
#include <vector>

#include "forward_test_helpers.h"
#include "h264/residual/quant_kernels.h"

namespace {

using namespace enc_test;
namespace z = zorvc;

// Quantisation factors by QP % 6 and position class (0: row and column
// even, 1: both odd, 2: otherwise).
constexpr int64_t kMF[6][3] = {{13107, 5243, 8066}, {11916, 4660, 7490}, {10082, 4194, 6554},
                               {9362, 3647, 5825},  {8192, 3355, 5243},  {7282, 2893, 4559}};
// Only qp % 6 enters the factor; the halving for each further 6 QP is carried by qbits. mf(28, 0)
// takes row 4 and class 0, which is 8192, the same as mf(4, 0).
int64_t mf(int qp, int pos) {
  const int r = pos / 4, c = pos % 4;
  return kMF[qp % 6][(r % 2 == 0 && c % 2 == 0) ? 0 : ((r % 2 && c % 2) ? 1 : 2)];
}
// The rounding offset as a truncated third (intra) or sixth (inter) of one level step. For qbits
// 19 it is 174762 or 87381.
int64_t fExact(int qbits, bool intra) { return (int64_t(1) << qbits) / (intra ? 3 : 6); }
// The same fractions in 2048ths, scaled up to qbits. They differ slightly from fExact: at qbits 12
// the offsets are 1364 and 684 against 1365 and 682. Forms have to be paired with the right one to
// match exactly. qbits must be at least 11 or the shift count goes negative.
int64_t fScaled(int qbits, bool intra) { return (intra ? 682 : 342) * (int64_t(1) << (qbits - 11)); }

// +-((|y| * s + f) >> qbits).
int64_t quantise(int64_t y, int64_t s, int qbits, int64_t f) {
  // The magnitude is quantised and the sign put back, so y and -y give mirrored levels; shifting a
  // negative product directly would round the other way. In 64 bits the magnitude of -32768 is
  // simply 32768.
  const int64_t m = ((y < 0 ? -y : y) * s + f) >> qbits;
  return y < 0 ? -m : m;
}
// The limits are symmetric, so -32768 is not a possible 16-bit level even for the most negative
// input.
int64_t sat32767(int64_t v) { return std::clamp<int64_t>(v, -32767, 32767); }
// The 32-bit forms keep the low half of the 64-bit level instead of saturating, so 2^32 + 5
// becomes 5.
int64_t low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// Draws from the shared generator, so a permutation is repeatable only after the test has called
// reseed, and adding a draw before it changes all later data of that test.
std::vector<int16_t> randomScan(int n) {
  std::vector<int16_t> s(static_cast<size_t>(n));
  std::iota(s.begin(), s.end(), int16_t(0));
  std::shuffle(s.begin(), s.end(), zt::rng());
  return s;
}

struct CountLast {
  int32_t count = 0, last = 0;
};
// The last position is the largest scan entry among nonzero levels, not the index of the last one.
// It starts from 0, so negative entries count as 0, and an all-zero block gives 0 too. A null scan
// leaves it at 0. The count stays positive here; the tests apply the sign that each export uses.
CountLast countLast(const std::vector<int64_t>& lv, const int16_t* scan) {
  CountLast r;
  for (size_t i = 0; i < lv.size(); ++i)
    if (lv[i] != 0) {
      ++r.count;
      if (scan) r.last = std::max<int32_t>(r.last, scan[i]);
    }
  return r;
}

// Random values, about a third of them zero, within +-range.
std::vector<int64_t> sparse(int n, int64_t range) {
  std::vector<int64_t> v(static_cast<size_t>(n));
  for (auto& x : v) x = zt::randInt(0, 2) == 0 ? 0 : zt::randInt(-range, range);
  return v;
}

// Narrows element by element without a range check, so the ranges chosen by the tests have to fit
// T.
template <class T>
std::vector<T> as(const std::vector<int64_t>& v) {
  return std::vector<T>(v.begin(), v.end());
}

// ---- 4x4 quantisers and transform-quantisers ----------------------------------

struct Form4x4 {
  const char* name;
  // The highest QP the form accepts; the formula test runs up to and including it.
  uint32_t maxQp;
  bool transform;   // input is a residual
  bool table32;     // the table is int32
  // Set when the form has no built-in scales to fall back on. The tests then skip the pass with a
  // null table, and the adapter may dereference its table pointer.
  bool tableNeeded;
  // In these forms a nonzero level at position 0 turns the count negative: five levels including
  // that one give -5.
  bool negate;      // count negated on level 0
  bool wide;        // int32 levels (low 32 bits), else saturated int16
  // Chosen so that the input fits the element type. For the 16-bit transform form, 255 also keeps
  // transformed values small: the largest gain is 6 * 6 = 36, giving 9180.
  int64_t range;    // input magnitude
  // Runs the export on int64 data.
  ZorStatus (*run)(const std::vector<int64_t>& in, std::vector<int64_t>& lv, uint32_t qp, int intra,
                   const std::vector<int64_t>* table, const int16_t* scan, int32_t* count, int32_t* last);
};

// Decides on the caller's pointer and not on the vector, because data() of an empty vector is not
// guaranteed to be null, and null is what selects the built-in scales.
template <class T>
const T* tableOf(const std::vector<T>& t, const std::vector<int64_t>* src) {
  return src ? t.data() : nullptr;
}

// The exports order their arguments differently and use different element types. Each lambda
// narrows the int64 data, makes the call and widens the levels again, so one loop can test them
// all. They capture nothing, which is what lets them convert to plain function pointers.
const Form4x4 kForms4x4[] = {
    {"Quantize16s", 51, false, false, false, false, false, 32767,
     [](const std::vector<int64_t>& in, std::vector<int64_t>& lv, uint32_t qp, int intra,
        const std::vector<int64_t>* table, const int16_t* scan, int32_t* count, int32_t* last) {
       auto s = as<int16_t>(in), t = table ? as<int16_t>(*table) : std::vector<int16_t>();
       std::vector<int16_t> d(16);
       const ZorStatus st = zoriQuantizeResidual4x4Fwd_H264_16s_C1(s.data(), d.data(), count, last, tableOf(t, table),
                                                                   scan, qp, intra);
       lv.assign(d.begin(), d.end());
       return st;
     }},
    {"Quantize16s32s", 51, false, true, true, false, false, 32767,
     [](const std::vector<int64_t>& in, std::vector<int64_t>& lv, uint32_t qp, int intra,
        const std::vector<int64_t>* table, const int16_t* scan, int32_t* count, int32_t* last) {
       auto s = as<int16_t>(in);
       // No null test: this form is marked as needing a table, so the loop always passes one.
       auto t = as<int32_t>(*table);
       std::vector<int16_t> d(16);
       const ZorStatus st =
           zoriQuantizeResidual4x4Fwd_H264_16s32s_C1(s.data(), d.data(), count, last, t.data(), scan, qp, intra);
       lv.assign(d.begin(), d.end());
       return st;
     }},
    {"Quantize32s", 87, false, true, false, false, true, 1 << 24,
     [](const std::vector<int64_t>& in, std::vector<int64_t>& lv, uint32_t qp, int intra,
        const std::vector<int64_t>* table, const int16_t* scan, int32_t* count, int32_t* last) {
       auto s = as<int32_t>(in), t = table ? as<int32_t>(*table) : std::vector<int32_t>();
       std::vector<int32_t> d(16);
       const ZorStatus st = zoriQuantizeResidual4x4Fwd_H264_32s_C1(s.data(), d.data(), count, last, tableOf(t, table),
                                                                   scan, qp, intra);
       lv.assign(d.begin(), d.end());
       return st;
     }},
    {"TransformQuant16s", 51, true, false, false, true, false, 255,
     [](const std::vector<int64_t>& in, std::vector<int64_t>& lv, uint32_t qp, int intra,
        const std::vector<int64_t>* table, const int16_t* scan, int32_t* count, int32_t* last) {
       auto s = as<int16_t>(in), t = table ? as<int16_t>(*table) : std::vector<int16_t>();
       std::vector<int16_t> d(16);
       const ZorStatus st = zoriTransformQuantFwd4x4_H264_16s_C1(s.data(), d.data(), qp, count, intra, scan, last,
                                                                 tableOf(t, table));
       lv.assign(d.begin(), d.end());
       return st;
     }},
    {"TransformQuant16s32s", 87, true, false, false, true, true, 32767,
     [](const std::vector<int64_t>& in, std::vector<int64_t>& lv, uint32_t qp, int intra,
        const std::vector<int64_t>* table, const int16_t* scan, int32_t* count, int32_t* last) {
       // The levels are 32 bits wide here but the table stays 16 bits, which is why table32 and
       // wide are separate flags.
       auto s = as<int16_t>(in), t = table ? as<int16_t>(*table) : std::vector<int16_t>();
       std::vector<int32_t> d(16);
       const ZorStatus st = zoriTransformQuantFwd4x4_H264_16s32s_C1(s.data(), d.data(), qp, count, intra, scan, last,
                                                                    tableOf(t, table));
       lv.assign(d.begin(), d.end());
       return st;
     }},
};

// The expected levels are computed in 64 bits from the formula alone, then limited as the form
// requires. Count and last position are derived from those expected levels, so an error in either
// is seen apart from an error in the levels.
TEST(Quant4x4, EveryFormFollowsTheFormulaAtEveryQp) {
  zt::reseed(20);
  for (const Form4x4& form : kForms4x4) {
    SCOPED_TRACE(form.name);
    for (uint32_t qp = 0; qp <= form.maxQp; ++qp)
      for (int intra = 0; intra < 2; ++intra)
        for (int withTable = form.tableNeeded; withTable < 2; ++withTable)
          for (int iter = 0; iter < 12; ++iter) {
            const auto in = sparse(16, form.range);
            std::vector<int64_t> table(16);
            for (int i = 0; i < 16; ++i)  // a weight's quant scale, or wider for int32 tables
              table[size_t(i)] = form.table32 && iter % 2 ? zt::randInt(1, 1 << 20)
                                                          : mf(int(qp), i) / zt::randInt(1, 255);
            // Transformed values: the core transform as a matrix product.
            std::vector<int64_t> y = in;
            if (form.transform) sandwich(kCf, in.data(), y.data(), 4);
            // Table entries are already divided by a weight whose flat value is 16, hence 4 bits
            // less to shift: 13107 at 15 bits corresponds to 13107 / 16 = 819 at 11.
            const int qbits = int(qp / 6) + (withTable ? 11 : 15);
            std::vector<int64_t> want(16);
            for (int i = 0; i < 16; ++i) {
              const int64_t l = quantise(y[size_t(i)], withTable ? table[size_t(i)] : mf(int(qp), i), qbits,
                                         fExact(qbits, intra));
              want[size_t(i)] = form.wide ? low32(l) : sat32767(l);
            }
            const auto scan = randomScan(16);
            const CountLast cl = countLast(want, scan.data());
            std::vector<int64_t> got;
            // Values that no 16-entry block can produce, so a count or last position left
            // unwritten shows up.
            int32_t count = 99, last = 99;
            // Intra passes use flags 1 to 12, not just 1, so the form has to treat any of these
            // nonzero values alike.
            ASSERT_EQ(form.run(in, got, qp, intra ? 1 + iter : 0, withTable ? &table : nullptr, scan.data(), &count,
                               &last),
                      StatusOk);
            ASSERT_EQ(got, want) << "qp " << qp << " intra " << intra << " table " << withTable;
            // The sign depends on the level at position 0, not on the transformed value there; the
            // newer luma DC forms differ in this.
            EXPECT_EQ(count, form.negate && want[0] != 0 ? -cl.count : cl.count);
            EXPECT_EQ(last, cl.last);
          }
  }
}

TEST(Quant4x4, HandCases) {
  const int16_t scan[16] = {5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // QP 28 gives qbits 4 + 15 = 19 and factor 8192. The sums are 409600 + 174762 = 584362, above
  // 2^19 = 524288, so the level is 1, and 409600 + 87381 = 496981, below it, so the level is 0.
  struct Case {
    int16_t y;
    int intra;
    int16_t level;
  } cases[] = {{50, 1, 1}, {50, 0, 0}, {-50, 1, -1}};  // (50 * 8192 + 174762 or 87381) >> 19
  for (const Case& c : cases) {
    int16_t src[16] = {c.y}, dst[16];
    int32_t count = 7, last = 7;
    ASSERT_EQ(zoriQuantizeResidual4x4Fwd_H264_16s_C1(src, dst, &count, &last, nullptr, scan, 28, c.intra), StatusOk);
    EXPECT_EQ(dst[0], c.level);
    EXPECT_EQ(count, c.level ? 1 : 0);
    // scan[0] is 5, so the last position has to come from the scan table and not from the index,
    // which is 0.
    EXPECT_EQ(last, c.level ? 5 : 0);
  }
  // A level at position 0 and three others: count -4.
  int16_t res[16] = {}, lv[16];
  // The DC value is the plain sum 170, which gives level 68 at QP 0, so the negative count is
  // certain to apply.
  res[0] = 100, res[1] = 40, res[4] = 30;
  int64_t y[16], x[16];
  std::copy(res, res + 16, x);
  sandwich(kCf, x, y, 4);
  int32_t count = 0, last = 0;
  ASSERT_EQ(zoriTransformQuantFwd4x4_H264_16s_C1(res, lv, 0, &count, 1, scan, &last, nullptr), StatusOk);
  // Counted from the levels just written, so the check ties the returned count to the output
  // whatever the other levels turn out to be.
  int nz = 0;
  for (int i = 0; i < 16; ++i) nz += lv[i] != 0;
  ASSERT_NE(lv[0], 0);
  EXPECT_EQ(count, -nz);
  // The all-zero block.
  int16_t zero[16] = {};
  // Both start nonzero, so the form has to write the zeros itself even when there is nothing to
  // code.
  count = last = 5;
  ASSERT_EQ(zoriTransformQuantFwd4x4_H264_16s_C1(zero, lv, 51, &count, 0, scan, &last, nullptr), StatusOk);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(last, 0);
  for (int16_t l : lv) EXPECT_EQ(l, 0);
}

TEST(Quant4x4, ThirtyTwoBitFormsComputeInSixtyFourBits) {
  // |y| * s + f above 2^31: the 64-bit formula holds.
  int32_t src[16] = {}, dst[16];
  // QP 87 gives qbits 14 + 15 = 29 and row 3 of the factors. Position 0 becomes 2^30 * 9362 >> 29
  // = 18724 and position 5 becomes -3647; the offset of a third changes neither.
  src[0] = 1 << 30;
  src[5] = -(1 << 29);
  const int16_t scan[16] = {0, 1, 5, 6, 2, 4, 7, 12, 3, 8, 11, 13, 9, 10, 14, 15};
  int32_t count, last;
  ASSERT_EQ(zoriQuantizeResidual4x4Fwd_H264_32s_C1(src, dst, &count, &last, nullptr, scan, 87, 1), StatusOk);
  EXPECT_EQ(dst[0], quantise(1 << 30, mf(87, 0), 29, fExact(29, true)));
  EXPECT_EQ(dst[5], quantise(-(1 << 29), mf(87, 5), 29, fExact(29, true)));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(last, 4);  // scan[5]
  // A residual of 32767 everywhere transforms to 16 * 32767 at DC.
  int16_t res[16];
  // A constant residual has only a DC value, so one level remains and the count is -1. That level
  // is 209705, too large for int16, which shows that it is neither saturated nor cut to 16 bits.
  for (auto& r : res) r = 32767;
  ASSERT_EQ(zoriTransformQuantFwd4x4_H264_16s32s_C1(res, dst, 0, &count, 1, scan, &last, nullptr), StatusOk);
  EXPECT_EQ(dst[0], quantise(16 * 32767, 13107, 15, fExact(15, true)));
  EXPECT_EQ(count, -1);
}

// ---- DC forms -------------------------------------------------------------------

int64_t floorHalf(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Covers both uses of the export: with the transform, where the DC values are the input, and
// without it, where the second array already holds the transformed values and the first only
// receives levels. Luma DC has no intra flag and uses intra rounding throughout.
TEST(QuantDC, LumaFollowsTheFormula) {
  zt::reseed(21);
  for (int wide = 0; wide < 2; ++wide)
    for (uint32_t qp = 0; qp <= (wide ? 87u : 51u); ++qp)
      for (int withTable = 0; withTable < 2; ++withTable)
        for (int transform = 0; transform < 2; ++transform)
          for (int iter = 0; iter < 8; ++iter) {
            // The transform sums 16 values, and 16 * 2047 = 32752 still fits int16, so the plain
            // matrix product needs no saturation to agree with the 16-bit form.
            const auto dc = sparse(16, 2047);
            std::vector<int64_t> t = transform ? std::vector<int64_t>(16) : sparse(16, 30000);
            if (transform) {
              sandwich(kH4, dc.data(), t.data(), 4);
              // Halving rounds towards minus infinity, as an arithmetic shift does: -3 becomes -2,
              // where integer division would give -1.
              for (auto& v : t) v = floorHalf(v);
            }
            // One scale serves all sixteen levels. The different value after it makes the levels
            // come out wrong if a form picks its scale by position.
            const int16_t table[16] = {int16_t(zt::randInt(1, 13107)), 99};
            // One bit more than for ordinary 4x4 coefficients, 12 and 16 instead of 11 and 15.
            const int qbits = int(qp / 6) + (withTable ? 12 : 16);
            // The rounding changes with the table: 682/2048 of a step with one, an exact third
            // without. Using one offset for both would be off by one level near the boundaries.
            const int64_t f = withTable ? fScaled(qbits, true) : fExact(qbits, true);
            const int64_t s = withTable ? table[0] : mf(int(qp), 0);
            std::vector<int64_t> want(16);
            for (int i = 0; i < 16; ++i) {
              const int64_t l = quantise(t[size_t(i)], s, qbits, f);
              want[size_t(i)] = wide ? low32(l) : sat32767(l);
            }
            const auto scan = randomScan(16);
            const CountLast cl = countLast(want, scan.data());
            std::vector<int64_t> got(16), gotT(16);
            int32_t count = 99, last = 99;
            const int16_t* tab = withTable ? table : nullptr;
            if (wide) {
              auto a = as<int32_t>(dc), b = as<int32_t>(t);
              ASSERT_EQ(zoriTransformQuantFwdLumaDC4x4_H264_32s_C1I(a.data(), b.data(), qp, &count, transform,
                                                                    scan.data(), &last, tab),
                        StatusOk);
              got.assign(a.begin(), a.end()), gotT.assign(b.begin(), b.end());
            } else {
              auto a = as<int16_t>(dc), b = as<int16_t>(t);
              ASSERT_EQ(zoriTransformQuantFwdLumaDC4x4_H264_16s_C1I(a.data(), b.data(), qp, &count, transform,
                                                                    scan.data(), &last, tab),
                        StatusOk);
              got.assign(a.begin(), a.end()), gotT.assign(b.begin(), b.end());
            }
            // Without the transform this also checks that quantising leaves the transformed values
            // as they were, since the levels go to the other array.
            ASSERT_EQ(gotT, t);
            ASSERT_EQ(got, want) << "qp " << qp;
            EXPECT_EQ(count, t[0] != 0 ? -cl.count : cl.count);  // flag: the transformed DC
            EXPECT_EQ(last, cl.last);
          }
}

TEST(QuantDC, LumaFlagAndSaturation) {
  const int16_t scan[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};
  // A transformed DC that quantises to 0 still flags the count.
  int16_t dc[16] = {}, t[16] = {};
  // 1 * 13107 + 21845 = 34952 is below 2^16, so position 0 quantises to 0, while 30000 becomes
  // 6000. The single level sits at index 3, where the scan holds 8.
  t[0] = 1, t[3] = 30000;
  int32_t count, last;
  ASSERT_EQ(zoriTransformQuantFwdLumaDC4x4_H264_16s_C1I(dc, t, 0, &count, 0, scan, &last, nullptr), StatusOk);
  EXPECT_EQ(dc[0], 0);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(last, 8);
  // Levels beyond 32767 saturate (tiny weights at QP 0).
  const int16_t table[1] = {32767};
  // With this table qbits is 12, so the level would be about 262128 before the limit. Position 3
  // is cleared to leave two levels for the count.
  t[0] = 32767, t[1] = -32768, t[3] = 0;
  ASSERT_EQ(zoriTransformQuantFwdLumaDC4x4_H264_16s_C1I(dc, t, 0, &count, 0, scan, &last, table), StatusOk);
  EXPECT_EQ(dc[0], 32767);
  EXPECT_EQ(dc[1], -32767);
  EXPECT_EQ(count, -2);
}

// Runs 2x2 (n = 4) and 2x4 (n = 8) blocks through one formula. The 2x4 form differs in three ways:
// a four-point transform down the columns, a QP raised by 3, and the 2048ths rounding whether or
// not a table is given.
TEST(QuantDC, ChromaFollowsTheFormula) {
  zt::reseed(22);
  for (int n : {4, 8})
    for (int wide = 0; wide < 2; ++wide)
      for (uint32_t qp = 0; qp <= (wide ? 75u : 39u); ++qp)
        for (int withTable = 0; withTable < 2; ++withTable)
          for (int intra = 0; intra < 2; ++intra)
            for (int transform = 0; transform < 2; ++transform)
              for (int iter = 0; iter < 4; ++iter) {
                // Eight values of at most 4000 sum to 32000, so the transformed values fit int16
                // for both block sizes.
                const auto c = sparse(n, 4000);
                std::vector<int64_t> t = transform ? std::vector<int64_t>(static_cast<size_t>(n)) : sparse(n, 30000);
                if (transform) {
                  for (int i = 0; i < n / 2; ++i)  // rows of H (2 or 4 points) times the columns
                    for (int j = 0; j < 2; ++j) {
                      int64_t s = 0;
                      for (int r = 0; r < n / 2; ++r) {
                        // The sign of one matrix entry. For two rows it is negative only where
                        // both indices are 1; for four rows it comes from the 4x4 Hadamard matrix.
                        // The second factor, across the two columns, is the same for both sizes
                        // and stands in the next line.
                        const int64_t h = n == 4 ? (i && r ? -1 : 1) : kH4[4 * i + r];
                        s += h * (c[size_t(2 * r)] + (j ? -1 : 1) * c[size_t(2 * r + 1)]);
                      }
                      t[size_t(2 * i + j)] = s;
                    }
                }
                const int16_t table[1] = {int16_t(zt::randInt(1, 13107))};
                // The raise by 3 affects both the factor and the shift. QP 39 becomes 42, which is
                // row 0 with 7 extra bits, and this is why qbits and the factor are taken from q
                // and not from qp.
                const uint32_t q = n == 8 ? qp + 3 : qp;
                const int qbits = int(q / 6) + (withTable ? 12 : 16);
                // This choice hangs on the block size alone, unlike luma DC, where it hangs on the
                // table.
                const int64_t f = n == 8 ? fScaled(qbits, intra) : fExact(qbits, intra);
                const int64_t s = withTable ? table[0] : mf(int(q), 0);
                std::vector<int64_t> want(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) {
                  const int64_t l = quantise(t[size_t(i)], s, qbits, f);
                  want[size_t(i)] = wide ? low32(l) : sat32767(l);
                }
                // Chroma DC forms return no last position, so there is no scan to pass.
                const CountLast cl = countLast(want, nullptr);
                std::vector<int64_t> got, gotT;
                int32_t count = 99;
                const int16_t* tab = withTable ? table : nullptr;
                // The arrays are taken by value, so the in-place export works on copies and the
                // results leave through got and gotT. A failed ASSERT leaves only the lambda; both
                // vectors then stay empty and the comparison after it ends the test.
                auto run = [&](auto a, auto b, auto fn) {
                  ASSERT_EQ(fn(a.data(), b.data(), qp, &count, intra, transform, tab), StatusOk);
                  got.assign(a.begin(), a.end()), gotT.assign(b.begin(), b.end());
                };
                if (wide)
                  run(as<int32_t>(c), as<int32_t>(t),
                      n == 4 ? zoriTransformQuantFwdChromaDC2x2_H264_32s_C1I : zoriTransformQuantFwdChromaDC2x4_H264_32s_C1I);
                else
                  run(as<int16_t>(c), as<int16_t>(t),
                      n == 4 ? zoriTransformQuantFwdChromaDC2x2_H264_16s_C1I : zoriTransformQuantFwdChromaDC2x4_H264_16s_C1I);
                ASSERT_EQ(gotT, t);
                ASSERT_EQ(got, want) << n << " qp " << qp;
                // Here the level at position 0 sets the sign, so a DC value that quantises to 0
                // leaves the count positive.
                EXPECT_EQ(count, want[0] != 0 ? -cl.count : cl.count);
              }
}

TEST(QuantDC, Chroma422RoundingAtTheQpEnds) {
  // No table, QP 0: qbits 16, f = 682 * 32 or 342 * 32; QP 39: qbits 23.
  struct Case {
    uint32_t qp;
    int intra;
    int16_t t;
  } cases[] = {{0, 1, 100}, {0, 0, 100}, {39, 1, 20000}, {39, 0, 20000}};
  for (const Case& c : cases) {
    // The second entry mirrors the first, so the expected level for it is the exact negative.
    int16_t dc[8] = {}, t[8] = {c.t, int16_t(-c.t)};
    int32_t count;
    ASSERT_EQ(zoriTransformQuantFwdChromaDC2x4_H264_16s_C1I(dc, t, c.qp, &count, c.intra, 0, nullptr), StatusOk);
    const int qbits = c.qp == 0 ? 16 : 23;
    const int64_t s = c.qp == 0 ? 9362 : 13107;  // MF of (qp + 3) % 6 at DC
    // For QP 0, intra: 100 * 9362 + 682 * 32 = 958024, and >> 16 gives 14. For QP 39, intra: 20000
    // * 13107 + 682 * 4096 = 264933472, and >> 23 gives 31.
    const int64_t want = (c.t * s + (c.intra ? 682 : 342) * (int64_t(1) << (qbits - 11))) >> qbits;
    EXPECT_EQ(dc[0], want);
    EXPECT_EQ(dc[1], -want);
  }
}

// ---- older forms ----------------------------------------------------------------

TEST(QuantOlder, FollowTheFormulaWithByteCounts) {
  zt::reseed(23);
  for (uint32_t qp = 0; qp <= 51; ++qp)
    for (int intra = 0; intra < 2; ++intra)
      for (int iter = 0; iter < 6; ++iter) {
        const auto scan = randomScan(16);
        // Residual form.
        const auto res = sparse(16, qp < 12 ? 30 : 255);
        int64_t y[16];
        sandwich(kCf, res.data(), y, 4);
        const int qbits = int(qp / 6) + 15;
        std::vector<int64_t> want(16);
        for (int i = 0; i < 16; ++i) want[size_t(i)] = quantise(y[i], mf(int(qp), i), qbits, fExact(qbits, intra));
        // Blocks with a level beyond 2063 are left out here, because these forms answer them with
        // an error status and partly written data; LevelLimit covers that case.
        bool over = false;
        for (auto l : want) over |= l > 2063 || l < -2063;
        if (!over) {
          auto a = as<int16_t>(res);
          int8_t count = 99, last = 99;
          // The intra flag is a byte and 0x80 sets only its top bit, so a form that tested the low
          // bit alone would round as inter.
          ASSERT_EQ(zoriTransformQuantResidual_H264_16s_C1I(a.data(), qp, &count, uint8_t(intra ? 0x80 : 0),
                                                            scan.data(), &last),
                    StatusOk);
          ASSERT_EQ(std::vector<int64_t>(a.begin(), a.end()), want) << qp;
          const CountLast cl = countLast(want, scan.data());
          EXPECT_EQ(count, want[0] ? -cl.count : cl.count);
          EXPECT_EQ(last, cl.last);
        }
        // Luma DC form: saturating transform with the halving folded in.
        const auto dc = sparse(16, 2047);
        int64_t t[16];
        sandwich(kH4, dc.data(), t, 4);
        // Also used for the chroma form further down, since both DC forms shift one bit more than
        // the residual form.
        const int qb = int(qp / 6) + 16;
        std::vector<int64_t> wantDc(16);
        for (int i = 0; i < 16; ++i) wantDc[size_t(i)] = quantise(floorHalf(t[i]), mf(int(qp), 0), qb, fExact(qb, true));
        // This skip does occur: DC values near 2047 can add up to 32752, halved to 16376, which at
        // QP 0 gives level 3275.
        over = false;
        for (auto l : wantDc) over |= l > 2063 || l < -2063;
        if (!over) {
          auto a = as<int16_t>(dc);
          int16_t tb[16];
          int8_t count = 99, last = 99;
          ASSERT_EQ(zoriTransformQuantLumaDC_H264_16s_C1I(a.data(), tb, qp, &count, 1, scan.data(), &last), StatusOk);
          ASSERT_EQ(std::vector<int64_t>(a.begin(), a.end()), wantDc) << qp;
          const CountLast cl = countLast(wantDc, scan.data());
          // This older luma DC form takes the sign from the level. The newer one takes it from the
          // transformed value, so the two can disagree when DC quantises to 0.
          EXPECT_EQ(count, wantDc[0] ? -cl.count : cl.count);
          EXPECT_EQ(last, cl.last);
        }
        // Chroma DC accepts QP only up to 39, so the remaining QPs end here.
        if (qp > 39) continue;
        // Chroma form.
        const auto c = sparse(4, 1000);
        // The 2x2 transform written out in raster order: the sum, the difference across columns,
        // the difference across rows, and the diagonal difference.
        const int64_t f2[4] = {c[0] + c[1] + c[2] + c[3], c[0] - c[1] + c[2] - c[3], c[0] + c[1] - c[2] - c[3],
                               c[0] - c[1] - c[2] + c[3]};
        int16_t a[4] = {int16_t(c[0]), int16_t(c[1]), int16_t(c[2]), int16_t(c[3])}, tb[4];
        int8_t count = 99;
        const ZorStatus st = zoriTransformQuantChromaDC_H264_16s_C1I(a, tb, qp, &count, uint8_t(intra), 1);
        bool big = false;
        int nz = 0;
        for (int i = 0; i < 4; ++i) {
          const int64_t l = quantise(f2[i], mf(int(qp), 0), qb, fExact(qb, intra));
          EXPECT_EQ(a[i], l);
          // The transformed values have to be delivered in the second array unquantised, next to
          // the levels written in place.
          EXPECT_EQ(tb[i], f2[i]);
          big |= l > 2063 || l < -2063;
          nz += l != 0;
        }
        EXPECT_EQ(st, big ? StatusLevelOverflow : StatusOk);
        EXPECT_EQ(count, a[0] ? -nz : nz);
      }
}

// Transformed values that give exactly `level` at position 0 of the older
// chroma form (QP 0, intra).
int16_t valueForLevel(int level) {
  // Returns the smallest such value. One step of v adds about 0.2 of a level, so no level up to
  // 6553 is jumped over: level 2063 is first reached at v = 10314 and level 5 at v = 24. A larger
  // level is not found and yields 0.
  for (int v = 0; v < 32768; ++v)
    if (quantise(v, 13107, 16, fExact(16, true)) == level) return int16_t(v);
  return 0;
}

// The forms stop differently. Chroma finishes all four levels and the count before it reports the
// overflow. The residual and luma DC forms work row by row, and a row with a level that is too
// large leaves itself and the later rows unquantised, with count and last position untouched.
TEST(QuantOlder, LevelLimit) {
  // Chroma: everything written, then -13.
  for (int level : {2063, 2064}) {
    // The sevens are only placeholders to be overwritten, because the transform is off and the
    // input is t.
    int16_t dc[4] = {7, 7, 7, 7}, t[4] = {valueForLevel(level), 0, 0, int16_t(-valueForLevel(5))};
    int8_t count = 0;
    EXPECT_EQ(zoriTransformQuantChromaDC_H264_16s_C1I(dc, t, 0, &count, 1, 0),
              level > 2063 ? StatusLevelOverflow : StatusOk);
    EXPECT_EQ(dc[0], level);
    EXPECT_EQ(dc[3], -5);
    EXPECT_EQ(count, -2);
  }
  // Residual: a second-row level of 3000 stops the work there.
  const int16_t scan[16] = {0, 1, 5, 6, 2, 4, 7, 12, 3, 8, 11, 13, 9, 10, 14, 15};
  // Rows of 300 * (2, 1, -1, -2) plus 10 transform to 160 at DC and 12000 at
  // position 4 (the rows of the transform matrix are orthogonal).
  int16_t res[16];
  int64_t x[16], y[16];
  // Each row of the residual is constant: 610, 310, -290 and -590. With no change across columns,
  // only column 0 of the transform can be nonzero.
  for (int i = 0; i < 16; ++i) x[i] = res[i] = int16_t(300 * kCf[4 + i / 4] + 10);
  sandwich(kCf, x, y, 4);
  int16_t a[16];
  std::copy(res, res + 16, a);
  int8_t count = 55, last = 66;
  // These two guard the test data itself: (160 * 13107 + 10922) >> 15 = 64 has to pass and 12000 *
  // 8066 has to give about 2954, or the case would no longer stop in row 1.
  ASSERT_EQ(quantise(y[0], mf(0, 0), 15, fExact(15, true)), 64);      // row 0 fine
  ASSERT_GT(quantise(y[4], mf(0, 4), 15, fExact(15, true)), 2063);    // row 1 over
  EXPECT_EQ(zoriTransformQuantResidual_H264_16s_C1I(a, 0, &count, 1, scan, &last), StatusLevelOverflow);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], quantise(y[i], mf(0, i), 15, fExact(15, true))) << i;
  for (int i = 4; i < 16; ++i) EXPECT_EQ(a[i], y[i]) << i;  // transformed, not quantised
  // 55 and 66 were set before the call. The early return has to leave them alone, so a caller
  // can't use the count after an overflow.
  EXPECT_EQ(count, 55);
  EXPECT_EQ(last, 66);
  // Luma DC: the caller's DC values stay in the rows from the stopping one.
  int16_t dc[16], tb[16] = {};
  // Distinct values per position, so the rows that were not replaced by levels can be recognised
  // exactly.
  for (int i = 0; i < 16; ++i) dc[i] = int16_t(100 + i);
  // Position 0 gives level 200 and position 9 gives 6400. Rows 0 and 1 are therefore written, row
  // 1 as zeros, and the work stops at row 2, before index 8.
  tb[0] = 1000, tb[9] = 32000;  // level over 2063 in row 2
  ASSERT_EQ(zoriTransformQuantLumaDC_H264_16s_C1I(dc, tb, 0, &count, 0, scan, &last), StatusLevelOverflow);
  EXPECT_EQ(dc[0], quantise(1000, 13107, 16, fExact(16, true)));
  for (int i = 1; i < 8; ++i) EXPECT_EQ(dc[i], 0) << i;
  for (int i = 8; i < 16; ++i) EXPECT_EQ(dc[i], 100 + i) << i;
  // Still 55 from the residual case, since neither failing call may write it.
  EXPECT_EQ(count, 55);
}

// ---- 8x8 ------------------------------------------------------------------------

TEST(Quant8x8, FollowsTheFormula) {
  zt::reseed(24);
  for (int wide = 0; wide < 2; ++wide)
    for (uint32_t qpPer = 0; qpPer <= (wide ? 14u : 8u); ++qpPer)
      for (int intra = 0; intra < 2; ++intra)
        for (int iter = 0; iter < 20; ++iter) {
          auto in = sparse(64, wide ? (1 << 22) : 32767);
          // The 16-bit 8x8 form limits the magnitude to 32767, where the 4x4 forms use the full
          // 32768. The position moves with iter so that different lanes meet the value.
          if (!wide) in[size_t(iter)] = -32768;  // limited to 32767 before the product
          std::vector<int16_t> table(64);
          for (auto& s : table) s = int16_t(zt::randInt(1, 20972));
          // 8x8 tables use 12 bits at qpPer 0, against 11 for the 4x4 tables. The argument is
          // already QP / 6, so the caller chooses the table for QP % 6.
          const int qbits = int(qpPer) + 12;
          std::vector<int64_t> want(64);
          for (int i = 0; i < 64; ++i) {
            // Only the 16-bit form limits its input; the 32-bit form takes the value as it is.
            const int64_t y = wide ? in[size_t(i)] : std::max<int64_t>(in[size_t(i)], -32767);
            const int64_t l = quantise(y, table[size_t(i)], qbits, fScaled(qbits, intra));
            want[size_t(i)] = wide ? low32(l) : sat32767(l);
          }
          const auto scan = randomScan(64);
          const CountLast cl = countLast(want, scan.data());
          std::vector<int64_t> got;
          int32_t count = 99, last = 99;
          if (wide) {
            auto s = as<int32_t>(in);
            std::vector<int32_t> d(64);
            ASSERT_EQ(zoriQuantLuma8x8_H264_32s_C1(s.data(), d.data(), qpPer, intra, scan.data(), table.data(), &count,
                                                   &last),
                      StatusOk);
            got.assign(d.begin(), d.end());
          } else {
            auto s = as<int16_t>(in);
            std::vector<int16_t> d(64);
            ASSERT_EQ(zoriQuantLuma8x8_H264_16s_C1(s.data(), d.data(), qpPer, intra, scan.data(), table.data(), &count,
                                                   &last),
                      StatusOk);
            got.assign(d.begin(), d.end());
          }
          ASSERT_EQ(got, want) << "qpPer " << qpPer;
          EXPECT_EQ(count, want[0] ? -cl.count : cl.count);
          EXPECT_EQ(last, cl.last);
        }
}

// Every magnitude 0..32768 (as +-a in alternate lanes, and -32768) through
// a quantiser of n levels whose scale at position i is sc(i), against the
// formula: covers each carry and rounding boundary of the product's 16-bit
// halves and the saturation. run(in, out, count, last) calls the export.
template <class Scale, class Run>
void sweepMagnitudes(int n, Scale sc, int qbits, int64_t f, bool limit, Run run) {
  const auto scan = randomScan(n);
  // Steps by a whole block, so each magnitude falls in one lane. The last block starts at 32768
  // and min holds all its lanes there.
  for (int32_t base = 0; base <= 32768; base += n) {
    std::vector<int64_t> in(static_cast<size_t>(n)), want(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const int64_t a = std::min(base + i, 32768);
      // Odd lanes are negative and even ones positive. 32768 exists in int16 only as a negative
      // number, so it is negated in any lane.
      in[size_t(i)] = (i & 1) || a == 32768 ? -a : a;
      const int64_t y = limit ? std::max<int64_t>(in[size_t(i)], -32767) : in[size_t(i)];
      want[size_t(i)] = sat32767(quantise(y, sc(i), qbits, f));
    }
    const auto src = as<int16_t>(in);
    std::vector<int16_t> d(static_cast<size_t>(n));
    int32_t count = 99, last = 99;
    ASSERT_EQ(run(src.data(), d.data(), scan.data(), &count, &last), StatusOk);
    ASSERT_EQ(std::vector<int64_t>(d.begin(), d.end()), want) << "scale " << sc(0) << " base " << base;
    const CountLast cl = countLast(want, scan.data());
    // Compared without the sign because the sweep serves two conventions: the 8x8 export negates
    // the count for a level at position 0, the 4x4 quantiser does not.
    ASSERT_EQ(std::abs(count), cl.count);
    ASSERT_EQ(last, cl.last);
  }
}

std::vector<int64_t> limitScales() {
  // Groups around the points where the arithmetic changes: the byte boundary, the sign bit of a
  // 16-bit table entry at 32767 and 32768, and the top of the unsigned range. The random scales
  // added below depend on the seed, so reseed comes before the call.
  std::vector<int64_t> sc = {1, 2, 3, 255, 256, 4096, 20972, 32767, 32768, 40000, 65534, 65535};
  for (int i = 0; i < 4; ++i) sc.push_back(zt::randInt(1, 65535));
  return sc;
}

TEST(Quant8x8, EveryMagnitudeAgainstScalesAtTheirLimits) {
  zt::reseed(25);
  const auto scales = limitScales();
  for (uint32_t qpPer = 0; qpPer <= 8; ++qpPer)
    for (int intra = 0; intra < 2; ++intra)
      for (const int64_t sc : scales) {
        SCOPED_TRACE(::testing::Message() << "qpPer " << qpPer << " intra " << intra);
        // Tables are int16 but their entries count as unsigned: 40000 is stored as -25536 and
        // still has to multiply as 40000.
        const std::vector<int16_t> table(64, int16_t(uint16_t(sc)));
        const int qbits = int(qpPer) + 12;
        sweepMagnitudes(64, [&](int) { return sc; }, qbits, fScaled(qbits, intra), true,
                        [&](const int16_t* y, int16_t* d, const int16_t* scan, int32_t* count, int32_t* last) {
                          return zoriQuantLuma8x8_H264_16s_C1(y, d, qpPer, intra, scan, table.data(), count, last);
                        });
      }
}

// Scan tables for the 8x8 count and last position: a permutation and
// arbitrary entries, including the int16 ends (negative ones count as 0).
std::vector<std::vector<int16_t>> scanTables8x8() {
  // The table of -1 makes the last position 0 however many levels are nonzero, which separates the
  // last position from the count.
  std::vector<std::vector<int16_t>> t = {randomScan(64), as<int16_t>(sparse(64, 32767)), std::vector<int16_t>(64, -1)};
  std::vector<int16_t> ends(64);
  // Indices 0 to 3 get -32768, 32767, 32766 and -3. A form that compares scan entries as unsigned,
  // or in fewer than 16 bits, would report a wrong last position.
  for (int i = 0; i < 64; ++i) ends[size_t(i)] = int16_t(i % 4 == 0 ? -32768 : (i % 4 == 1 ? 32767 : (i % 4 == 2 ? 32766 : -i)));
  t.push_back(ends);
  return t;
}

// The 16-bit export at every qpPer, intra and inter, against the plain form
// on any input: levels over the whole int16 range with runs of zeros, of
// -32768 and of magnitudes that quantise to 0, 1 or 127..128 (the count's
// byte packing), scales over the whole unsigned 16-bit range, any scan
// table, every misalignment; nothing written beyond the block.
TEST(Quant8x8, MatchesThePlainFormOnAnyInput) {
  zt::reseed(30);
  const auto scans = scanTables8x8();
  for (int it = 0; it < 9 * 2 * 300; ++it) {
    // qpPer moves fastest and the intra flag changes after nine iterations, so 18 iterations cover
    // each pair once and the loop does this 300 times.
    const uint32_t qpPer = uint32_t(it % 9);
    const int intra = (it / 9) % 2;
    const z::QuantParams q = z::quantScaled(qpPer + 12, intra != 0);
    // The offsets advance at different rates, so the four buffers are not misaligned by the same
    // amount throughout.
    zt::Guarded<int16_t> y(64, misalignFor<int16_t>(it % 16)), s(64, misalignFor<int16_t>((it / 16) % 16)),
        lv(64, misalignFor<int16_t>((it * 7) % 16)), sp(64, misalignFor<int16_t>((it * 3) % 16));
    const int shape = it % 5;
    // Shape 4 adds negative entries, which stand for scales of 32768 and above. Shape 3 keeps
    // scales at 64 or below, where most products vanish.
    zt::fillRandom(s.data(), 64, shape == 4 ? INT16_MIN : 0, shape == 3 ? 64 : INT16_MAX);
    for (int i = 0; i < 64; ++i) {
      int64_t v = zt::randInt(INT16_MIN, INT16_MAX);
      if (shape == 1) v = zt::randInt(-300, 300);
      if (shape == 2) {
        // Magnitudes whose level is 0, 1, 127 or 128 (or as near as the scale allows).
        const int64_t sc = uint16_t(s[size_t(i)]);
        const int64_t target = std::array<int64_t, 4>{0, 1, 127, 128}[size_t(zt::randInt(0, 3))];
        // The division rounds up to the smallest magnitude whose bare product reaches the target,
        // then moves it by up to one. With qbits 12 and scale 4096, target 127 gives 126 to 128. A
        // scale of 0 cannot reach any level, so the value is 0.
        v = sc ? std::min<int64_t>(32767, ((target << q.qbits) + sc - 1) / sc + zt::randInt(-1, 1)) : 0;
        if (v < 0) v = 0;
        if (zt::randInt(0, 1)) v = -v;
      }
      y[size_t(i)] = int16_t(v);
    }
    if (it % 4 != 0)  // else dense: every level nonzero at the larger scales
      for (int i = it % 7; i < 64; i += 2 + it % 9) y[size_t(i)] = i % 3 ? 0 : INT16_MIN;
    if (it % 23 == 0) y.fill(0);
    // The table stays for 18 iterations, a full round of qpPer and flag, so each table meets each
    // pair.
    const auto& scan = scans[size_t(it / 18) % scans.size()];
    std::copy(scan.begin(), scan.end(), sp.data());
    int16_t want[64];
    const z::QuantResult w = z::ref::quant16<true, false>(y.data(), want, 64, s.data(), q, sp.data());
    int32_t count = 99, last = 99;
    ASSERT_EQ(zoriQuantLuma8x8_H264_16s_C1(y.data(), lv.data(), qpPer, intra, sp.data(), s.data(), &count, &last),
              StatusOk);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(lv[size_t(i)], want[i]) << "qpPer " << qpPer << " position " << i;
    // The plain form returns a positive count, and the export adds the sign for a level at
    // position 0.
    ASSERT_EQ(count, want[0] ? -w.count : w.count) << "qpPer " << qpPer;
    ASSERT_EQ(last, w.last) << "qpPer " << qpPer;
    ASSERT_TRUE(lv.guardsIntact());
  }
}

// The intra flag is any nonzero value: each selects the intra rounding at
// every qpPer (the rounding rows are chosen from the flag without a branch).
TEST(Quant8x8, AnyNonzeroFlagRoundsAsIntra) {
  zt::reseed(31);
  const auto scan = randomScan(64);
  for (uint32_t qpPer = 0; qpPer <= 8; ++qpPer)
    for (const int32_t flag : {0, 1, 2, -1, 255, 65536, INT32_MAX, INT32_MIN}) {
      // The flag is reduced to a bool for the plain form. Among the values tried, 65536 has its
      // low 16 bits clear and INT32_MIN has only the top bit set, so a test of part of the flag
      // would be caught.
      const z::QuantParams q = z::quantScaled(qpPer + 12, flag != 0);
      int16_t y[64], s[64], got[64], want[64];
      zt::fillRandom(y, 64, INT16_MIN, INT16_MAX);
      zt::fillRandom(s, 64, 0, INT16_MAX);
      const z::QuantResult w = z::ref::quant16<true, false>(y, want, 64, s, q, scan.data());
      int32_t count = 99, last = 99;
      ASSERT_EQ(zoriQuantLuma8x8_H264_16s_C1(y, got, qpPer, flag, scan.data(), s, &count, &last), StatusOk);
      for (int i = 0; i < 64; ++i) ASSERT_EQ(got[i], want[i]) << "qpPer " << qpPer << " flag " << flag << " position " << i;
      ASSERT_EQ(count, want[0] ? -w.count : w.count) << "qpPer " << qpPer << " flag " << flag;
      ASSERT_EQ(last, w.last) << "qpPer " << qpPer << " flag " << flag;
    }
}

TEST(Quant4x4, EveryMagnitudeAgainstScalesAtTheirLimits) {
  zt::reseed(26);
  const auto scales = limitScales();
  for (uint32_t qp = 0; qp <= 51; ++qp)
    for (int intra = 0; intra < 2; ++intra) {
      SCOPED_TRACE(::testing::Message() << "qp " << qp << " intra " << intra);
      // With a table the result depends on the QP through qbits alone: one QP per qbits.
      for (const int64_t sc : qp % 6 == (qp / 6) % 6 ? scales : std::vector<int64_t>{}) {
        const std::vector<int16_t> table(16, int16_t(uint16_t(sc)));
        const int qbits = int(qp / 6) + 11;
        // No limit on the input here: the 4x4 form multiplies the full 32768, unlike the 8x8 one.
        sweepMagnitudes(16, [&](int) { return sc; }, qbits, fExact(qbits, intra), false,
                        [&](const int16_t* y, int16_t* d, const int16_t* scan, int32_t* count, int32_t* last) {
                          return zoriQuantizeResidual4x4Fwd_H264_16s_C1(y, d, count, last, table.data(), scan, qp,
                                                                        intra);
                        });
      }
      const int qbits = int(qp / 6) + 15;  // the built-in scales
      sweepMagnitudes(16, [&](int i) { return mf(int(qp), i); }, qbits, fExact(qbits, intra), false,
                      [&](const int16_t* y, int16_t* d, const int16_t* scan, int32_t* count, int32_t* last) {
                        return zoriQuantizeResidual4x4Fwd_H264_16s_C1(y, d, count, last, nullptr, scan, qp, intra);
                      });
    }
}

// Scan tables for the count and last position: zigzag, a permutation, and
// arbitrary entries (negative ones count as 0).
std::vector<std::vector<int16_t>> scanTables4x4() {
  std::vector<std::vector<int16_t>> t = {{0, 1, 5, 6, 2, 4, 7, 12, 3, 8, 11, 13, 9, 10, 14, 15}, randomScan(16)};
  t.push_back(as<int16_t>(sparse(16, 32767)));
  t.push_back(std::vector<int16_t>(16, -1));
  // Mixes the int16 ends, small values of both signs and a repeated 32767, so no simple order of
  // positions predicts the result.
  t.push_back({-32768, 32767, -5, 0, 1, -32768, 32766, 3, -1, 2, 32767, -2, 7, 0, -7, 15});
  return t;
}

// The built-in scales: every magnitude 0..32768 of either sign in every
// position, at every QP, intra and inter, against the formula (the 16-bit
// path's product halves, carry and shift at every value they take).
TEST(Quant4x4, BuiltInScalesEveryValueInEveryPosition) {
  zt::reseed(28);
  const auto scans = scanTables4x4();
  for (uint32_t qp = 0; qp <= 51; ++qp)
    for (int intra = 0; intra < 2; ++intra) {
      SCOPED_TRACE(::testing::Message() << "qp " << qp << " intra " << intra);
      const int qbits = int(qp / 6) + 15;
      const int64_t f = fExact(qbits, intra);
      // Two passes for each base: the sign pattern depends on i + pass, so the second pass gives
      // each lane the same magnitude with the other sign.
      for (int32_t pass = 0; pass < 2 * 32769; ++pass) {
        const int32_t base = pass >> 1;
        int16_t src[16], dst[16];
        std::vector<int64_t> want(16);
        for (int i = 0; i < 16; ++i) {
          // Lanes sit 2053 apart modulo 32769, so one block spans the range while each lane still
          // walks through all magnitudes as base runs from 0 to 32768.
          const int32_t a = (base + 2053 * i) % 32769;  // every lane meets every magnitude
          const int32_t v = ((i + pass) & 1) || a == 32768 ? -a : a;
          src[i] = int16_t(v);
          want[size_t(i)] = sat32767(quantise(v, mf(int(qp), i), qbits, f));
        }
        const auto& scan = scans[size_t(pass) % scans.size()];
        int32_t count = 99, last = 99;
        ASSERT_EQ(zoriQuantizeResidual4x4Fwd_H264_16s_C1(src, dst, &count, &last, nullptr, scan.data(), qp,
                                                         intra ? 1 + pass % 5 : 0),
                  StatusOk);
        for (int i = 0; i < 16; ++i) ASSERT_EQ(dst[i], want[size_t(i)]) << "position " << i << " value " << src[i];
        const CountLast cl = countLast(want, scan.data());
        // This quantiser returns the count without a sign, even when position 0 holds a level.
        ASSERT_EQ(count, cl.count);
        ASSERT_EQ(last, cl.last);
      }
    }
}

// ---- kernels against their plain forms -------------------------------------------

template <int N, bool kLimit, bool kBcast>
void check16(int iters) {
  for (int it = 0; it < iters; ++it) {
    zt::Guarded<int16_t> y(N, misalignFor<int16_t>(it % 16)), s(N, misalignFor<int16_t>((it / 16) % 16)),
        lv(N, misalignFor<int16_t>((it * 7) % 16));
    zt::fillRandom(y.data(), N, INT16_MIN, INT16_MAX);
    for (int i = 0; i < N; i += 3) y[size_t(i)] = 0;
    // One iteration in four also uses negative entries, which cover the upper half of the unsigned
    // 16-bit scales.
    zt::fillRandom(s.data(), N, it % 4 ? 0 : INT16_MIN, INT16_MAX);
    const uint32_t qbits = uint32_t(zt::randInt(11, 24));
    // The offset is any value below one level step, not just a third or a sixth, so the kernel
    // can't rely on the two roundings the exports use. At 24 bits it still fits int32.
    const z::QuantParams q{qbits, int32_t(zt::randInt(0, (int64_t(1) << qbits) - 1))};
    const auto scan = as<int16_t>(sparse(N, 32767));
    int16_t want[64];
    // The 4 and 8 value sizes belong to chroma DC, which has no scan, so the kernel has to accept
    // null there.
    const int16_t* sp = N >= 16 ? scan.data() : nullptr;
    const z::QuantResult r = z::quant16<N, kLimit, kBcast>(y.data(), lv.data(), s.data(), q, sp);
    const z::QuantResult w = z::ref::quant16<kLimit, kBcast>(y.data(), want, N, s.data(), q, sp);
    for (int i = 0; i < N; ++i) ASSERT_EQ(lv[size_t(i)], want[i]) << i;
    ASSERT_EQ(r.count, w.count);
    ASSERT_EQ(r.last, w.last);
    ASSERT_TRUE(lv.guardsIntact());
  }
}

template <int N, bool kBcast, class Y, class S, class L>
void checkWide(int iters) {
  for (int it = 0; it < iters; ++it) {
    zt::Guarded<Y> y(N, misalignFor<Y>(it % 16));
    zt::Guarded<S> s(N, misalignFor<S>((it / 16) % 16));
    zt::Guarded<L> lv(N, misalignFor<L>((it * 7) % 16));
    // Limits follow from the element sizes, so one body covers the 16-bit and 32-bit
    // instantiations. The largest product, 2^31 * 2^31 = 2^62, leaves room for the offset in
    // int64.
    constexpr int64_t ylo = sizeof(Y) == 2 ? INT16_MIN : INT32_MIN, yhi = sizeof(Y) == 2 ? INT16_MAX : INT32_MAX;
    constexpr int64_t slo = sizeof(S) == 2 ? INT16_MIN : INT32_MIN, shi = sizeof(S) == 2 ? INT16_MAX : INT32_MAX;
    // Even iterations stay within 4000 so that small levels and zeros are common; with full-range
    // input alone nearly every level would be large.
    zt::fillRandom(y.data(), N, it % 2 ? ylo : -4000, it % 2 ? yhi : 4000);
    for (int i = 0; i < N; i += 3) y[size_t(i)] = 0;
    zt::fillRandom(s.data(), N, it % 4 ? 0 : slo, it % 3 ? 20000 : shi);
    const uint32_t qbits = uint32_t(zt::randInt(11, 30));
    const z::QuantParams q{qbits, int32_t(zt::randInt(0, (int64_t(1) << qbits) - 1))};
    const auto scan = as<int16_t>(sparse(N, 32767));
    L want[64];
    const int16_t* sp = N >= 16 ? scan.data() : nullptr;
    const z::QuantResult r = z::quantWide<N, kBcast>(y.data(), lv.data(), s.data(), q, sp);
    z::QuantResult w;
    // The level type picks the plain form: 16-bit levels are compared with the saturating one,
    // 32-bit levels with the one for wide levels. The limit is off because the wide kernel has no
    // such parameter.
    if constexpr (sizeof(L) == 2)
      w = z::ref::quant16<false, kBcast>(y.data(), want, N, s.data(), q, sp);
    else
      w = z::ref::quant32<kBcast>(y.data(), want, N, s.data(), q, sp);
    for (int i = 0; i < N; ++i) ASSERT_EQ(lv[size_t(i)], want[i]) << i;
    ASSERT_EQ(r.count, w.count);
    ASSERT_EQ(r.last, w.last);
    ASSERT_TRUE(lv.guardsIntact());
  }
}

TEST(QuantKernels, PreparedVectorsGiveTheSameLevelsAsTheirParameters) {
  zt::reseed(27);
  for (int qp = 0; qp < 52; ++qp)
    for (int tab = 0; tab < 2; ++tab)
      for (int intra = 0; intra < 2; ++intra) {
        // The prepared table is indexed by QP, table use and rounding. This builds the parameters
        // that its entry has to stand for, 15 bits with the built-in scales and 11 with a table.
        const z::QuantParams q = z::quantExact(uint32_t(qp / 6 + (tab ? 11 : 15)), intra != 0);
        ASSERT_EQ(z::kQuantVectors4x4[size_t(qp)][size_t(tab)][size_t(intra)].qbits[1], 0);
        for (int it = 0; it < 20; ++it) {
          zt::Guarded<int16_t> y(16, misalignFor<int16_t>(it % 16)), lv(16, misalignFor<int16_t>((it * 5) % 16));
          zt::fillRandom(y.data(), 16, it % 2 ? INT16_MIN : -3000, it % 2 ? INT16_MAX : 3000);
          y[size_t(it % 16)] = INT16_MIN;
          for (int i = 0; i < 16; i += 3) y[size_t(i)] = 0;
          // The built-in scales are copied first, and with tab set they are replaced by random
          // ones. The prepared vectors hold no scales, so both cases pass them separately.
          std::vector<int16_t> s(z::kQuantScale4x4Default[size_t(qp % 6)].begin(),
                                 z::kQuantScale4x4Default[size_t(qp % 6)].end());
          if (tab) zt::fillRandom(s.data(), 16, 0, it % 3 ? 4000 : INT16_MAX);
          const auto scan = as<int16_t>(sparse(16, 32767));
          int16_t want[16];
          const z::QuantResult r = z::quant16<16, false, false>(
              y.data(), lv.data(), s.data(), z::kQuantVectors4x4[size_t(qp)][size_t(tab)][size_t(intra)], scan.data());
          const z::QuantResult w = z::ref::quant16<false, false>(y.data(), want, 16, s.data(), q, scan.data());
          for (int i = 0; i < 16; ++i) ASSERT_EQ(lv[size_t(i)], want[i]) << i;
          ASSERT_EQ(r.count, w.count);
          ASSERT_EQ(r.last, w.last);
          ASSERT_TRUE(lv.guardsIntact());
        }
      }
}

TEST(QuantKernels, HalvesMatchThePlainFormOnAnyInput) {
  zt::reseed(29);
  const auto scans = scanTables4x4();
  for (int it = 0; it < 4000; ++it) {
    const uint32_t qp = uint32_t(it % 52);
    // The rounding changes after all 52 QPs have run, so 104 iterations cover each pair of QP and
    // rounding.
    const bool intra = (it / 52) % 2 != 0;
    zt::Guarded<int16_t> y(16, misalignFor<int16_t>(it % 16)), lv(16, misalignFor<int16_t>((it * 7) % 16));
    zt::Guarded<int16_t> sp(16, misalignFor<int16_t>((it * 3) % 16));
    zt::fillRandom(y.data(), 16, it % 3 ? INT16_MIN : -300, it % 3 ? INT16_MAX : 300);
    // Even positions become -32768 and odd ones 0. The former is the one value whose magnitude
    // does not fit int16, so it is placed often.
    for (int i = it % 4; i < 16; i += 3 + it % 5) y[size_t(i)] = i % 2 ? 0 : INT16_MIN;
    const auto& scan = scans[size_t(it) % scans.size()];
    // Copied into a guarded, misaligned buffer, because the scan pointer is also something callers
    // may pass at any alignment.
    std::copy(scan.begin(), scan.end(), sp.data());
    int16_t want[16];
    const z::QuantResult r = z::quant4x4Halves(y.data(), lv.data(), qp, intra, sp.data());
    const z::QuantResult w = z::ref::quant16<false, false>(y.data(), want, 16, z::kQuantScale4x4Default[qp % 6].data(),
                                                           z::quantExact(qp / 6 + 15, intra), sp.data());
    for (int i = 0; i < 16; ++i) ASSERT_EQ(lv[size_t(i)], want[i]) << i;
    ASSERT_EQ(r.count, w.count);
    ASSERT_EQ(r.last, w.last);
    ASSERT_TRUE(lv.guardsIntact());
  }
}

TEST(QuantKernels, MatchTheirPlainFormsOnAnyInput) {
  zt::reseed(25);
  // The sizes match the exports: 16 with one scale per position for 4x4 blocks, a single scale for
  // DC blocks of 16, 4 and 8, and 64 with the input limit for 8x8.
  check16<16, false, false>(3000);
  check16<16, false, true>(3000);
  check16<4, false, true>(1000);
  check16<8, false, true>(1000);
  check16<64, true, false>(1000);
  // The type arguments are input, scale and level. This line is the 16-bit quantiser with an int32
  // table; the next has all three at 32 bits, and the rest take int16 scales with 32-bit data.
  checkWide<16, false, int16_t, int32_t, int16_t>(3000);
  checkWide<16, false, int32_t, int32_t, int32_t>(3000);
  checkWide<16, false, int32_t, int16_t, int32_t>(3000);
  checkWide<16, true, int32_t, int16_t, int32_t>(1000);
  checkWide<4, true, int32_t, int16_t, int32_t>(1000);
  checkWide<8, true, int32_t, int16_t, int32_t>(1000);
  checkWide<64, false, int32_t, int16_t, int32_t>(1000);
}

// ---- checks ----------------------------------------------------------------------

TEST(QuantChecks, NullPointersAndRangesWriteNothing) {
  int16_t a16[64] = {3, 4}, b16[64] = {5}, t16[64] = {1}, scan[64] = {};
  int32_t a32[64] = {3}, b32[64] = {5}, t32[64] = {1}, n = 11, l = 12;
  // The four counters hold different values, so a write to any of them changes the snapshot.
  int8_t n8 = 13, l8 = 14;
  zt::Snapshot snap;
  snap.add(a16, sizeof a16).add(b16, sizeof b16).add(a32, sizeof a32).add(b32, sizeof b32);
  snap.addValue(n).addValue(l).addValue(n8).addValue(l8);
  // Each export with a QP (or qpPer) argument: call(null index, qp).
  struct Case {
    const char* name;
    // The number of arguments that are refused when null. An optional table is not among them, so
    // the forms that need one count a pointer more.
    int pointers;
    uint32_t maxQp;
    ZorStatus badQp;
    // The first argument says which pointer to replace by null, with -1 for none, and the second
    // is the QP. The lambdas work on the arrays above by reference, so their contents carry over
    // from one case to the next.
    std::function<ZorStatus(int, uint32_t)> call;
  };
  const Case cases[] = {
      {"Quantize16s", 5, 51, StatusOutOfRange,
       [&](int k, uint32_t qp) {
         return zoriQuantizeResidual4x4Fwd_H264_16s_C1(nullAt(k, 0, a16), nullAt(k, 1, b16), nullAt(k, 2, &n),
                                                       nullAt(k, 3, &l), t16, nullAt(k, 4, scan), qp, 1);
       }},
      {"Quantize16s32s", 6, 51, StatusOutOfRange,
       [&](int k, uint32_t qp) {
         // The table takes index 5 although it precedes the scan in the argument list; the index
         // only numbers the pointers to test and need not follow their order.
         return zoriQuantizeResidual4x4Fwd_H264_16s32s_C1(nullAt(k, 0, a16), nullAt(k, 1, b16), nullAt(k, 2, &n),
                                                          nullAt(k, 3, &l), nullAt(k, 5, t32), nullAt(k, 4, scan), qp,
                                                          1);
       }},
      {"Quantize32s", 5, 87, StatusOutOfRange,
       [&](int k, uint32_t qp) {
         return zoriQuantizeResidual4x4Fwd_H264_32s_C1(nullAt(k, 0, a32), nullAt(k, 1, b32), nullAt(k, 2, &n),
                                                       nullAt(k, 3, &l), nullptr, nullAt(k, 4, scan), qp, 0);
       }},
      {"TransformQuant16s", 5, 51, StatusOutOfRange,
       [&](int k, uint32_t qp) {
         return zoriTransformQuantFwd4x4_H264_16s_C1(nullAt(k, 0, a16), nullAt(k, 1, b16), qp, nullAt(k, 2, &n), 1,
                                                     nullAt(k, 3, scan), nullAt(k, 4, &l), nullptr);
       }},
      {"TransformQuant16s32s", 5, 87, StatusOutOfRange,
       [&](int k, uint32_t qp) {
         return zoriTransformQuantFwd4x4_H264_16s32s_C1(nullAt(k, 0, a16), nullAt(k, 1, b32), qp, nullAt(k, 2, &n), 1,
                                                        nullAt(k, 3, scan), nullAt(k, 4, &l), t16);
       }},
      {"LumaDC16s", 5, 51, StatusOutOfRange,
       [&](int k, uint32_t qp) {
         return zoriTransformQuantFwdLumaDC4x4_H264_16s_C1I(nullAt(k, 0, a16), nullAt(k, 1, b16), qp,
                                                            nullAt(k, 2, &n), 1, nullAt(k, 3, scan), nullAt(k, 4, &l),
                                                            nullptr);
       }},
      {"LumaDC32s", 5, 87, StatusOutOfRange,
       [&](int k, uint32_t qp) {
         return zoriTransformQuantFwdLumaDC4x4_H264_32s_C1I(nullAt(k, 0, a32), nullAt(k, 1, b32), qp,
                                                            nullAt(k, 2, &n), 1, nullAt(k, 3, scan), nullAt(k, 4, &l),
                                                            t16);
       }},
      {"Chroma2x2_16s", 3, 39, StatusOutOfRange,
       [&](int k, uint32_t qp) {
         return zoriTransformQuantFwdChromaDC2x2_H264_16s_C1I(nullAt(k, 0, a16), nullAt(k, 1, b16), qp,
                                                              nullAt(k, 2, &n), 1, 1, nullptr);
       }},
      {"Chroma2x2_32s", 3, 75, StatusOutOfRange,
       [&](int k, uint32_t qp) {
         return zoriTransformQuantFwdChromaDC2x2_H264_32s_C1I(nullAt(k, 0, a32), nullAt(k, 1, b32), qp,
                                                              nullAt(k, 2, &n), 1, 1, nullptr);
       }},
      {"Chroma2x4_16s", 3, 39, StatusOutOfRange,
       [&](int k, uint32_t qp) {
         return zoriTransformQuantFwdChromaDC2x4_H264_16s_C1I(nullAt(k, 0, a16), nullAt(k, 1, b16), qp,
                                                              nullAt(k, 2, &n), 0, 1, t16);
       }},
      {"Chroma2x4_32s", 3, 75, StatusOutOfRange,
       [&](int k, uint32_t qp) {
         return zoriTransformQuantFwdChromaDC2x4_H264_32s_C1I(nullAt(k, 0, a32), nullAt(k, 1, b32), qp,
                                                              nullAt(k, 2, &n), 0, 1, t16);
       }},
      {"OlderResidual", 4, 51, StatusOutOfRange,
       [&](int k, uint32_t qp) {
         return zoriTransformQuantResidual_H264_16s_C1I(nullAt(k, 0, a16), qp, nullAt(k, 1, &n8), 1,
                                                        nullAt(k, 2, scan), nullAt(k, 3, &l8));
       }},
      {"OlderLumaDC", 5, 51, StatusOutOfRange,
       [&](int k, uint32_t qp) {
         return zoriTransformQuantLumaDC_H264_16s_C1I(nullAt(k, 0, a16), nullAt(k, 1, b16), qp, nullAt(k, 2, &n8), 1,
                                                      nullAt(k, 3, scan), nullAt(k, 4, &l8));
       }},
      {"OlderChroma", 3, 39, StatusOutOfRange,
       [&](int k, uint32_t qp) {
         return zoriTransformQuantChromaDC_H264_16s_C1I(nullAt(k, 0, a16), nullAt(k, 1, b16), qp, nullAt(k, 2, &n8), 1,
                                                        1);
       }},
      {"Quant8x8_16s", 6, 8, StatusBadQuantiser,
       [&](int k, uint32_t qp) {
         // The argument is QP / 6 here, so the limit is 8 = 51 / 6, and a bad one is reported with
         // its own status.
         return zoriQuantLuma8x8_H264_16s_C1(nullAt(k, 0, a16), nullAt(k, 1, b16), qp, 1, nullAt(k, 2, scan),
                                             nullAt(k, 3, t16), nullAt(k, 4, &n), nullAt(k, 5, &l));
       }},
      {"Quant8x8_32s", 6, 14, StatusBadQuantiser,
       [&](int k, uint32_t qp) {
         return zoriQuantLuma8x8_H264_32s_C1(nullAt(k, 0, a32), nullAt(k, 1, b32), qp, 1, nullAt(k, 2, scan),
                                             nullAt(k, 3, t16), nullAt(k, 4, &n), nullAt(k, 5, &l));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Pointers first, also with a bad QP.
    expectNullChecks(c.pointers, snap, [&](int k) { return c.call(k, c.maxQp + 1); });
    // One past the bound catches an off-by-one in the limit, and 0xFFFFFFFF catches a signed
    // comparison, which would see -1.
    EXPECT_STATUS_NOTHING_WRITTEN(c.call(-1, c.maxQp + 1), c.badQp, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(c.call(-1, 0xFFFFFFFFu), c.badQp, snap);
    // The bound itself is accepted (it writes).
    EXPECT_EQ(c.call(-1, c.maxQp), StatusOk);
    // The accepted call has just changed its outputs, which for the in-place forms are also
    // inputs. Refilling gives the next case small values again, which keeps its levels under the
    // limit of the older forms.
    std::fill(a16, a16 + 64, int16_t(3)), std::fill(b16, b16 + 64, int16_t(5));
    std::fill(a32, a32 + 64, 3), std::fill(b32, b32 + 64, 5);
    a16[1] = 4, b16[1] = 0, a32[1] = 0, b32[1] = 0;
    a16[0] = 3, b16[0] = 5;
    // The old snapshot describes the contents before the accepted call, including the counters, so
    // it has to be taken anew or the next case would fail at once.
    snap = zt::Snapshot();
    snap.add(a16, sizeof a16).add(b16, sizeof b16).add(a32, sizeof a32).add(b32, sizeof b32);
    snap.addValue(n).addValue(l).addValue(n8).addValue(l8);
  }
}

}  // namespace

namespace {

// The DC forms read exactly their blocks and entry 0 of a scale table:
// each input ends at a protected page.
TEST(QuantDC, ReadsExactlyTheBlockAndOneScale) {
  // Sized to the exact blocks: 4 values for 2x2, 8 for 2x4, 16 for luma, and a single scale. A
  // vector load that reaches past the end of one of them faults instead of passing unnoticed.
  zt::GuardPage s2(4 * sizeof(int16_t)), t2(4 * sizeof(int16_t)), s4(8 * sizeof(int16_t)), t4(8 * sizeof(int16_t));
  zt::GuardPage w2(4 * sizeof(int32_t)), w4(8 * sizeof(int32_t)), u2(4 * sizeof(int32_t)), u4(8 * sizeof(int32_t));
  zt::GuardPage scale(sizeof(int16_t)), luma(16 * sizeof(int16_t)), lumaT(16 * sizeof(int16_t));
  *scale.as<int16_t>() = 4000;
  for (int i = 0; i < 8; ++i) {
    if (i < 4) s2.as<int16_t>()[i] = int16_t(10 * i + 5), w2.as<int32_t>()[i] = 10 * i + 5;
    s4.as<int16_t>()[i] = int16_t(7 * i - 20), w4.as<int32_t>()[i] = 7 * i - 20;
  }
  for (int i = 0; i < 16; ++i) luma.as<int16_t>()[i] = int16_t(i * 9);
  const int16_t scan[16] = {0, 1, 5, 6, 2, 4, 7, 12, 3, 8, 11, 13, 9, 10, 14, 15};
  int32_t n, l;
  int8_t n8;
  const int16_t* tab = scale.as<int16_t>();
  // Works in place, so s2 holds levels afterwards. The input 5, 15, 25, 35 transforms to 80, -20,
  // -40, 0, and with scale 4000 and qbits 13 it becomes 39, -10, -19, 0.
  EXPECT_EQ(zoriTransformQuantFwdChromaDC2x2_H264_16s_C1I(s2.as<int16_t>(), t2.as<int16_t>(), 10, &n, 1, 1, tab),
            StatusOk);
  EXPECT_EQ(zoriTransformQuantFwdChromaDC2x4_H264_16s_C1I(s4.as<int16_t>(), t4.as<int16_t>(), 10, &n, 1, 1, tab),
            StatusOk);
  EXPECT_EQ(zoriTransformQuantFwdChromaDC2x2_H264_32s_C1I(w2.as<int32_t>(), u2.as<int32_t>(), 10, &n, 1, 1, tab),
            StatusOk);
  EXPECT_EQ(zoriTransformQuantFwdChromaDC2x4_H264_32s_C1I(w4.as<int32_t>(), u4.as<int32_t>(), 10, &n, 1, 1, tab),
            StatusOk);
  // The older form has no table argument. It takes the levels left in s2 by the first call as its
  // input; they are small enough to stay within the level limit, so the status is still StatusOk.
  EXPECT_EQ(zoriTransformQuantChromaDC_H264_16s_C1I(s2.as<int16_t>(), t2.as<int16_t>(), 10, &n8, 1, 1), StatusOk);
  EXPECT_EQ(zoriTransformQuantFwdLumaDC4x4_H264_16s_C1I(luma.as<int16_t>(), lumaT.as<int16_t>(), 10, &n, 1, scan, &l,
                                                        tab),
            StatusOk);
}

}  // namespace
