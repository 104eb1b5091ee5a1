// Exp-Golomb decoding: the code's definition, long codes, bounds, checks.
#include <vector>

#include "cavlc_decode_writer.h"
#include "support/test_support.h"
#include "zorvc/h264_residual.h"

namespace {

using cavlc_test::BitWriter;

// ue(v) code of v: n zeros, then v + 1 in n + 1 bits.
void putUe(BitWriter& w, uint64_t v) {
  // n ends as floor(log2(v + 1)). For v = 6, v + 1 is 111 in binary, so n = 2 and the code is 00
  // then 111, five bits.
  int n = 0;
  while ((v + 1) >> (n + 1)) ++n;
  w.put(0, n);
  w.put(v + 1, n + 1);
}

struct Out {
  ZorStatus status;
  int64_t value;
  int64_t consumed;
};

// Decodes one code from copies of the pointer and bit offset, so callers can decode the same words
// again in another mode. index counts down from 31, the top bit of a word.
Out decode(bool wide, std::vector<uint32_t>& words, int32_t index, int32_t isSigned) {
  uint32_t* p = words.data();
  int32_t off = index;
  // Non-zero fill values: where a test expects 0, the decoder must have stored that 0 itself.
  int16_t v16 = 0x5A5A;
  int32_t v32 = 0x5A5A5A5A;
  const ZorStatus st = wide ? zoriDecodeExpGolombOne_H264_1u32s(&p, &off, &v32, isSigned)
                            : zoriDecodeExpGolombOne_H264_1u16s(&p, &off, &v16, isSigned);
  // Whole words passed plus the drop in the bit offset. Starting at 31, a 35-bit code moves p by
  // one word and leaves off at 28: 32 + 3 = 35.
  return {st, wide ? v32 : v16, (p - words.data()) * 32 + (index - off)};
}

TEST(ExpGolomb, HandCodes) {
  struct Case {
    const char* bits;
    int64_t ue, se;
    int consumed;
  };
  const Case cases[] = {{"1", 0, 0, 1}, {"010", 1, 1, 3}, {"011", 2, -1, 3}, {"00100", 3, 2, 5}, {"00111", 6, -3, 5}};
  for (const Case& c : cases)
    for (bool wide : {false, true}) {
      BitWriter w;
      for (const char* b = c.bits; *b; ++b) w.putBit(*b == '1');
      auto words = w.words();
      EXPECT_EQ(decode(wide, words, 31, 0).value, c.ue) << c.bits;
      const Out s = decode(wide, words, 31, 1);
      EXPECT_EQ(s.value, c.se) << c.bits;
      EXPECT_EQ(s.consumed, c.consumed);
    }
}

TEST(ExpGolomb, RandomCodesAtEveryOffset) {
  zt::reseed(3);
  for (int iter = 0; iter < 4000; ++iter) {
    const int n = int(zt::randInt(0, 31));
    // With n leading zeros, v spans 2^n - 1 to 2^(n+1) - 2; n = 2 gives 3 to 6.
    const uint64_t v = (uint64_t(1) << n) - 1 + uint64_t(zt::randInt(0, (int64_t(1) << n) - 1));
    const int lead = int(zt::randInt(0, 31));
    BitWriter w;
    // Random bits ahead of the code make it start at bit 31 - lead, so longer codes also cross
    // word boundaries.
    w.put(uint64_t(zt::randInt(0, 0x7FFFFFFF)), lead);
    putUe(w, v);
    w.put(uint64_t(zt::randInt(0, 0xFFFF)), 16);
    auto all = w.words();
    for (bool wide : {false, true}) {
      const Out u = decode(wide, all, 31 - lead, 0);
      const Out s = decode(wide, all, 31 - lead, 1);
      ASSERT_EQ(u.status, StatusOk);
      EXPECT_EQ(u.consumed - 0, 2 * n + 1 + 0) << n;
      // Signed mapping: odd v gives (v + 1) / 2 and even v gives -v / 2, so 1, 2, 3, 4 become 1,
      // -1, 2, -2.
      const int64_t se = (v & 1) ? int64_t((v + 1) / 2) : -int64_t(v / 2);
      if (wide) {
        // At n = 31, v can reach 2^32 - 2, which the 32-bit result holds as -2.
        EXPECT_EQ(u.value, int32_t(uint32_t(v)));
        EXPECT_EQ(s.value, int32_t(se));
      } else if (n <= 16) {
        EXPECT_EQ(u.value, int16_t(uint16_t(v)));
        EXPECT_EQ(s.value, int16_t(se));
      } else {
        // From n = 17 the 16-bit form yields 0, yet the status and the consumed length checked
        // above stay those of a normal code.
        EXPECT_EQ(u.value, 0);
      }
    }
  }
}

TEST(ExpGolomb, LongCodesAndZeroRuns) {
  // 16-bit form, n = 17: 0 and the cursor after the 35 bits.
  {
    BitWriter w;
    putUe(w, (uint64_t(1) << 17) + 5);
    auto words = w.words();
    const Out o = decode(false, words, 31, 0);
    EXPECT_EQ(o.value, 0);
    EXPECT_EQ(o.consumed, 35);
  }
  // 32-bit form: 40 zeros, a one and 40 bits: 0, 81 bits.
  {
    BitWriter w;
    w.put(0, 40);
    w.putBit(1);
    w.put(0xABCDEF1234ull, 40);
    auto words = w.words();
    const Out o = decode(true, words, 31, 0);
    EXPECT_EQ(o.status, StatusOk);
    EXPECT_EQ(o.value, 0);
    EXPECT_EQ(o.consumed, 81);
  }
  // A run of 64 zeros is still a code; 65 is a stream error, cursor kept.
  for (int run : {64, 65}) {
    for (bool wide : {false, true}) {
      BitWriter w;
      w.put(0, run);
      w.putBit(1);
      // The run of 64 is followed by a one and 64 more bits, 129 in total, which reach into a
      // fifth word.
      auto words = w.words(5);
      const Out o = decode(wide, words, 31, 0);
      EXPECT_EQ(o.status, run == 64 ? StatusOk : StatusBadVlcCode) << run;
      EXPECT_EQ(o.consumed, run == 64 ? 129 : 0) << run;
    }
  }
  // isSigned 256: unsigned in the 16-bit form, signed in the 32-bit form.
  BitWriter w;
  putUe(w, 2);
  auto words = w.words();
  // 256 is non-zero as a whole but has a zero low byte, and that separates the two forms. The code
  // for 2 reads as 2 unsigned and -1 signed.
  EXPECT_EQ(decode(false, words, 31, 256).value, 2);
  EXPECT_EQ(decode(true, words, 31, 256).value, -1);
}

TEST(ExpGolomb, ChecksInOrderAndNothingWritten) {
  // The stream starts with 010, a valid code for 1, so the only reason to fail is the argument
  // under test.
  std::vector<uint32_t> words = {0x40000000u, 0, 0};
  uint32_t* p = words.data();
  uint32_t* nullStream = nullptr;
  int32_t off = 31;
  int16_t v16 = 7;
  int32_t v32 = 7;
  zt::Snapshot s;
  s.addValue(p).addValue(off).addValue(v16).addValue(v32);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeExpGolombOne_H264_1u16s(nullptr, nullptr, nullptr, 0), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeExpGolombOne_H264_1u32s(&p, nullptr, &v32, 0), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeExpGolombOne_H264_1u32s(&p, &off, nullptr, 0), StatusNullPointer, s);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeExpGolombOne_H264_1u16s(&nullStream, &off, &v16, 0), StatusNullPointer, s);
  // Bit offsets run from 0 to 31, so these are the nearest values outside on either side.
  for (int32_t bad : {32, -1}) {
    int32_t o = bad;
    zt::Snapshot t;
    t.addValue(p).addValue(o).addValue(v16).addValue(v32);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeExpGolombOne_H264_1u16s(&p, &o, &v16, 0), StatusBadArgument, t);
    EXPECT_STATUS_NOTHING_WRITTEN(zoriDecodeExpGolombOne_H264_1u32s(&p, &o, &v32, 0), StatusBadArgument, t);
  }
}

}  // namespace
