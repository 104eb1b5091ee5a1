/*
 * Decodes hand-made MPEG-1 and MPEG-2 coefficient blocks and compares the result with the
 * dequantisation arithmetic written out in the tests. A test builds its bitstream with BitWriter
 * from the code sets, and the same code sets supply the source lists from which Tables has the
 * decoder tables built, so writer and decoder agree on the codes. After a call the tests look at
 * the coefficients, the DC predictor, the last index and the bit cursor as the case needs.
 * Pointers into the written words are taken after the last write, since writing can move the
 * buffer.
 */
#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

#include "support/test_support.h"
#include "zorvc.h"

namespace {

// Bit writer producing native-order 32-bit words, most significant bit first.
struct BitWriter {
  // Starts with one zero word, and later words are zero too, because put() sets bits by OR.
  // Growing the vector invalidates earlier pointers into it.
  std::vector<uint32_t> words{0};
  int used = 0;
  size_t bits = 0;
  void put(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      // A new word is added when a further bit arrives, not when the last one fills up, so a
      // stream of exactly 32 bits stays one word long.
      if (used == 32) words.push_back(0), used = 0;
      words.back() |= ((v >> i) & 1u) << (31 - used);
      ++used;
      ++bits;
    }
  }
};

// The code sits in the low len bits, so len is what preserves leading zeros: {0b0100, 4} is four
// bits long.
struct Code {
  uint32_t bits;
  int len;
};

// A small prefix-free run/level code set with the standard's shape: "10" end
// of block, "11s" run 0 level 1, "000001" escape, and sign-bit codes for a
// few more (run, |level|) pairs.
struct CodeSet {
  std::map<std::pair<int, int>, Code> rl;  // (run, |level|) -> code without its sign bit
  Code eob{2, 2}, esc{1, 6};
  std::vector<int32_t> source;  // run/level source list for the table builder
  CodeSet() {
    // Codes without their sign bit.
    rl[{0, 1}] = {0b11, 2};
    rl[{1, 1}] = {0b011, 3};
    rl[{0, 2}] = {0b0100, 4};
    rl[{2, 1}] = {0b0101, 4};
    rl[{0, 3}] = {0b00101, 5};
    rl[{3, 1}] = {0b00111, 5};
    rl[{4, 1}] = {0b00110, 5};
    rl[{1, 2}] = {0b000110, 6};
    rl[{5, 1}] = {0b000111, 6};
    // The source list wants its records grouped by code length, so they are collected per length
    // first and joined below.
    std::vector<std::vector<int32_t>> byLen(20);
    auto add = [&](uint32_t code, int len, int32_t run, int32_t level) {
      byLen[size_t(len)].insert(byLen[size_t(len)].end(), {int32_t(code), run, level});
    };
    // In the list, run 254 marks the end of block and run 255 the escape; real runs here go up to
    // 5.
    add(eob.bits, eob.len, 254, 0);
    add(esc.bits, esc.len, 255, 0);
    for (auto& [key, c] : rl) {
      // The sign becomes the last bit of the code, 0 for plus. Run 0, level 2 is 0100, so +2 is
      // 01000 and -2 is 01001, both of length 5.
      add(c.bits << 1, c.len + 1, key.first, key.second);
      add((c.bits << 1) | 1, c.len + 1, key.first, -key.second);
    }
    source = {0, 2, 9, 8};
    // Each length contributes its record count and then its records, even when the count is 0.
    // Length 3 holds 110 and 111, giving a 2 followed by six numbers.
    for (int len = 1; len < 20; ++len) {
      source.push_back(int32_t(byLen[size_t(len)].size() / 3));
      source.insert(source.end(), byLen[size_t(len)].begin(), byLen[size_t(len)].end());
    }
    source.push_back(-1);
  }
};

// dct_dc_size codes: size s has code of length s + 2 (0 -> "00", 1 -> "01"...)
// built canonically; sizes 0..11.
struct DcSizeCodes {
  std::vector<Code> code;
  std::vector<int32_t> source;
  DcSizeCodes() {
    std::vector<int> lens = {2, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 10};
    uint32_t next = 0;
    int prev = 2;
    for (size_t s = 0; s < lens.size(); ++s) {
      // Appending zeros when the length grows keeps the codes prefix-free, which needs lengths
      // that never decrease. The codes run 00, 01, 100, 101, 1100, 11010 and so on.
      next <<= (lens[s] - prev);
      prev = lens[s];
      code.push_back({next++, lens[s]});
    }
    source = {0, 2, 4, 6};
    // Same layout as the run/level list, but with two numbers per record, the code and the size,
    // hence the division by 2.
    for (int len = 1; len <= 10; ++len) {
      std::vector<int32_t> recs;
      for (size_t s = 0; s < lens.size(); ++s)
        if (lens[s] == len) recs.insert(recs.end(), {int32_t(code[s].bits), int32_t(s)});
      source.push_back(int32_t(recs.size() / 2));
      source.insert(source.end(), recs.begin(), recs.end());
    }
    source.push_back(-1);
  }
};

// Owns both decoder tables and frees them in the destructor, so pass it by reference and don't
// copy it. The source lists are members and therefore complete before the constructor body hands
// them to the builders.
struct Tables {
  CodeSet set;
  DcSizeCodes dc;
  int32_t* ac = nullptr;
  int32_t* dcTable = nullptr;
  Tables() {
    EXPECT_EQ(zoriHuffmanRunLevelTableInitAlloc_32s(set.source.data(), &ac), StatusOk);
    EXPECT_EQ(zoriHuffmanTableInitAlloc_32s(dc.source.data(), &dcTable), StatusOk);
  }
  ~Tables() {
    zoriHuffmanTableFree_32s(ac);
    zoriHuffmanTableFree_32s(dcTable);
  }
};

int64_t sgn(int64_t v) { return (v > 0) - (v < 0); }

// The index counts along the scan; the position in the block is scan[index].
struct Coeff {
  int index;
  int level;
};

// Writes one block; returns the expected last index.
void writeDc(BitWriter& w, const DcSizeCodes& dc, int diff) {
  // Finds the smallest size s with |diff| below 2^s, up to 11, so differences must stay within
  // -2047..2047. Zero takes size 0 and has no further bits.
  int s = 0;
  while (s < 11 && (diff >= (1 << s) || diff <= -(1 << s))) ++s;
  if (diff == 0) s = 0;
  w.put(dc.code[size_t(s)].bits, dc.code[size_t(s)].len);
  // Negative differences are sent as diff + 2^s - 1, which makes their top bit 0. With size 3, +6
  // is 110 and -5 is 2, or 010.
  if (s) w.put(uint32_t(diff > 0 ? diff : diff + (1 << s) - 1), s);
}

// Picks one of three forms: the two-bit code for a leading +1 or -1, a code from the set with its
// sign bit, or an escape with explicit run and level.
void writeCoeff(BitWriter& w, const CodeSet& set, int run, int level, bool mpeg2, bool firstInter) {
  // The short form is 10 or 11. It is possible just at the start of a non-intra block, because
  // later on 10 means end of block.
  if (firstInter && run == 0 && std::abs(level) == 1) {
    w.put(level < 0 ? 3 : 2, 2);
    return;
  }
  auto it = set.rl.find({run, std::abs(level)});
  if (it != set.rl.end() && !(firstInter && run == 0 && std::abs(level) == 1)) {
    w.put((it->second.bits << 1) | (level < 0), it->second.len + 1);
    return;
  }
  w.put(set.esc.bits, set.esc.len);
  w.put(uint32_t(run), 6);
  if (mpeg2) {
    // The masked value is 12-bit two's complement: -5 is written as 0xFFB.
    w.put(uint32_t(level) & 0xFFF, 12);
  } else if (level >= 1 && level <= 127) {
    w.put(uint32_t(level), 8);
  } else if (level >= -127 && level <= -1) {
    w.put(uint32_t(level) & 0xFF, 8);
  } else if (level > 0) {
    // Levels from 128 up don't fit the one-byte form, so a zero byte announces a second byte: 200
    // becomes 0x00 0xC8.
    w.put(0, 8), w.put(uint32_t(level), 8);
  } else {
    // Levels from -256 to -128 follow a 0x80 byte with 256 added: -200 becomes 0x80 0x38, and -256
    // ends in 0x00.
    w.put(0x80, 8), w.put(uint32_t(level + 256), 8);
  }
}

// The order matters: the tests take values from 2 up as MPEG-2 and even values as intra.
enum Form { Mpeg1Intra, Mpeg1Inter, Mpeg2Intra, Mpeg2Inter };

TEST(Mpeg12Reconstruct, RandomBlocksDecodeToTheDequantisedValues) {
  Tables t;
  zt::reseed(51);
  for (int trial = 0; trial < 2000; ++trial) {
    const Form form = Form(trial % 4);
    const bool mpeg2 = form >= Mpeg2Intra, intra = form == Mpeg1Intra || form == Mpeg2Intra;
    std::vector<int32_t> scan(64);
    std::iota(scan.begin(), scan.end(), 0);
    // Scans map index 0 to the DC position, as every scan of the standards does.
    std::shuffle(scan.begin() + 1, scan.end(), zt::rng());
    std::vector<int16_t> W(64);
    for (auto& x : W) x = int16_t(zt::randInt(2, 255));
    const bool flat = form == Mpeg2Inter && zt::randInt(0, 2) == 0;
    const int32_t qp = int32_t(mpeg2 ? zt::randInt(1, 112) : zt::randInt(1, 31));
    const int32_t dcShift = int32_t(zt::randInt(0, 3));
    // Coefficients at increasing scan indices; levels small enough that the
    // reconstruction stays in range.
    std::vector<Coeff> coeffs;
    // An intra block starts counting at the DC, so its first coefficient has index 1 or more. A
    // non-intra block may begin at index 0.
    int idx = intra ? 0 : int(zt::randInt(0, 5)) - 1;
    const int n = int(zt::randInt(intra ? 0 : 1, 12));
    for (int k = 0; k < n; ++k) {
      idx += int(zt::randInt(1, 6));
      if (k == 0 && !intra) idx = std::max(0, idx);
      if (idx > 63) break;
      // MPEG-1 escapes carry levels up to 255 in magnitude (-256 too).
      int level = int(zt::randInt(1, k % 3 == 0 ? 255 : 3)) * (zt::randInt(0, 1) ? 1 : -1);
      // -256 is the lowest level that the two-byte MPEG-1 escape can carry.
      if (!mpeg2 && k % 5 == 4) level = -256;
      if (mpeg2) {
        // Keep the reconstruction within -2048..2047, where it is exact.
        const int64_t wp = flat ? 16 : W[size_t(scan[size_t(idx)])];
        // Solves (2L + 1) * wp * qp / 32 <= 2047 for L. With weight 16 and QP 10: (409 - 1) / 2 =
        // 204, which reconstructs to 2045. The bound is at least 1, so large products can still
        // overshoot, as 3 * 255 * 112 / 32 = 2677 does; the clamps in the expected values take
        // care of that.
        const int64_t bound = std::max<int64_t>(1, (2047 * 32 / (wp * qp) - 1) / 2);
        level = int(std::clamp<int64_t>(level, -bound, bound));
      }
      coeffs.push_back({idx, level});
    }
    // A non-intra block needs a coefficient: an end of block in first place would read as level
    // +1.
    if (!intra && coeffs.empty()) coeffs.push_back({0, 1});
    BitWriter w;
    // Leading random bits make the block start at varying bit positions, beyond the first word
    // too.
    const int pre = int(zt::randInt(0, 40));
    for (int i = 0; i < pre; ++i) w.put(uint32_t(zt::randInt(0, 1)), 1);
    const int diff = intra ? int(zt::randInt(-2000, 2000)) : 0;
    if (intra) writeDc(w, t.dc, diff);
    // Index 0 is already taken by the DC in intra blocks. In non-intra blocks -1 makes the first
    // run equal to the index: 3 - (-1) - 1 = 3.
    int prev = intra ? 0 : -1;
    for (size_t k = 0; k < coeffs.size(); ++k) {
      const int run = coeffs[k].index - prev - 1;
      writeCoeff(w, t.set, !intra && k == 0 ? coeffs[k].index : run, coeffs[k].level, mpeg2, !intra && k == 0);
      prev = coeffs[k].index;
    }
    w.put(t.set.eob.bits, t.set.eob.len);
    // Taken before the padding, because the cursor must stop right behind the end of block. The
    // zero words leave room for a reader that looks ahead.
    const size_t endBits = w.bits;
    w.put(0, 32);
    w.put(0, 32);

    // Expected block.
    std::vector<int64_t> want(64, 0);
    // The MPEG-2 start value shrinks as the shift grows, so that the scaled DC begins at 1024 for
    // every shift: 128 << 3 at shift 0, 128 at shift 3.
    int16_t pred = int16_t(mpeg2 ? 128 << (3 - dcShift) : 1024), predWant = pred;
    if (intra) {
      predWant = int16_t(mpeg2 ? pred + diff : pred + 8 * diff);
      // The MPEG-2 clamp applies to the output and not to the predictor. With shift 3, a predictor
      // of 328 gives 2624, stored as 2047, and stays 328.
      want[0] = mpeg2 ? std::clamp<int64_t>(int64_t(predWant) * (1 << dcShift), -2048, 2047) : predWant;
    }
    for (auto& c : coeffs) {
      const int p = scan[size_t(c.index)];
      const int64_t L = c.level, Wp = flat ? 16 : W[size_t(p)];
      int64_t v;
      if (!mpeg2) {
        v = intra ? (L * Wp * 2 * qp) / 16 : ((2 * L + sgn(L)) * Wp * qp) / 16;
        // MPEG-1 makes each even value odd by one step toward zero, 30 to 29 and -30 to -29. This
        // comes before the clamp, so -2048 remains a possible result.
        if (v % 2 == 0) v -= sgn(v);
        v = std::clamp<int64_t>(v, -2048, 2047);
      } else if (intra) {
        v = std::clamp<int64_t>((2 * L * qp * Wp) / 32, -2048, 2047);
      } else {
        // Flat weighting is the same as weight 16, since tt * 16 / 32 is tt / 2.
        const int64_t tt = (2 * L + sgn(L)) * qp;
        v = std::clamp<int64_t>(flat ? tt / 2 : (tt * Wp) / 32, -2048, 2047);
      }
      want[size_t(p)] = v;
    }
    if (mpeg2) {
      // The sum runs over the clamped values of the whole block, DC included, so it must wait
      // until every coefficient is in place.
      int64_t sum = 0;
      for (int64_t v : want) sum += v;
      if (sum % 2 == 0) want[63] += (want[63] % 2 == 0) ? 1 : -1;
    }
    // An intra block without coefficients reports 0. An MPEG-2 non-intra block whose single
    // coefficient is at index 0 reports 1 instead of 0.
    const int lastWant = coeffs.empty() ? 0 : (!intra && mpeg2 && coeffs.back().index == 0 ? 1 : coeffs.back().index);

    // The cursor is a word pointer and a bit number that counts down from 31. With 40 leading bits
    // it is word 1, bit 23.
    uint32_t* p = w.words.data() + pre / 32;
    int32_t bit = 31 - pre % 32;
    // The fill pattern exposes any position that the decoder fails to write, zeros included.
    std::vector<int16_t> out(64, 0x5555);
    int32_t last = -7;
    ZorStatus st;
    switch (form) {
      case Mpeg1Intra:
        st = zoriReconstructDCTBlockIntra_MPEG1_32s(&p, &bit, t.dcTable, t.ac, scan.data(), qp, W.data(), &pred,
                                                    out.data(), &last);
        break;
      case Mpeg1Inter:
        st = zoriReconstructDCTBlock_MPEG1_32s(&p, &bit, t.ac, t.ac, scan.data(), qp, W.data(), out.data(), &last);
        break;
      case Mpeg2Intra:
        st = zoriReconstructDCTBlockIntra_MPEG2_32s(&p, &bit, t.dcTable, t.ac, scan.data(), qp, W.data(), &pred,
                                                    dcShift, out.data(), &last);
        break;
      default:
        st = zoriReconstructDCTBlock_MPEG2_32s(&p, &bit, t.ac, t.ac, scan.data(), qp, flat ? nullptr : W.data(),
                                               out.data(), &last);
        break;
    }
    ASSERT_EQ(st, StatusOk) << "form " << form << " trial " << trial;
    for (int k = 0; k < 64; ++k) ASSERT_EQ(out[size_t(k)], want[size_t(k)]) << "form " << form << " pos " << k;
    EXPECT_EQ(last, lastWant);
    if (intra) {
      EXPECT_EQ(pred, predWant);
    }
    // Turns the cursor back into a bit count from the start of the buffer, the reverse of the
    // setup above.
    EXPECT_EQ(size_t(p - w.words.data()) * 32 + size_t(31 - bit), endBits) << "form " << form;
  }
}

// Escape levels whose reconstruction leaves -2048..2047 saturate before
// mismatch control (QP 16, flat weights 16, one coefficient at scan index 1
// for intra blocks after a DC of 1024, at index 0 for non-intra blocks).
TEST(Mpeg12Reconstruct, Mpeg2SaturatesBeforeMismatchControl) {
  Tables t;
  std::vector<int32_t> scan(64);
  std::iota(scan.begin(), scan.end(), 0);
  std::vector<int16_t> W(64, 16);
  struct Case { bool intra; int level; int16_t value; int16_t at63; };
  // Intra sums 1024 + value: 3071 is odd, so position 63 stays 0; unsaturated
  // 2048 would have made the sum even and flipped it.
  static constexpr Case kCases[] = {
      {true, 128, 2047, 0},   {true, 300, 2047, 0},   {true, 2047, 2047, 0},  {true, -2048, -2048, 1},
      {true, 64, 1024, 1},    {false, 2047, 2047, 0}, {false, -2048, -2048, 1}, {false, 1000, 2047, 0},
  };
  for (const Case& c : kCases) {
    // Non-intra cases run twice, as a null matrix must act like the all-16 weights; intra cases
    // run with explicit weights alone.
    for (bool nullMatrix : {false, true}) {
      if (c.intra && nullMatrix) continue;
      BitWriter w;
      if (c.intra) writeDc(w, t.dc, 0);
      writeCoeff(w, t.set, 0, c.level, true, !c.intra);
      w.put(t.set.eob.bits, t.set.eob.len);
      w.put(0, 32);
      w.put(0, 32);
      uint32_t* p = w.words.data();
      int32_t bit = 31, last = -7;
      // With DC shift 3 and a difference of 0, this predictor yields the DC of 1024.
      int16_t pred = 128;
      std::vector<int16_t> out(64, 0x5555);
      const ZorStatus st =
          c.intra ? zoriReconstructDCTBlockIntra_MPEG2_32s(&p, &bit, t.dcTable, t.ac, scan.data(), 16, W.data(), &pred,
                                                           3, out.data(), &last)
                  : zoriReconstructDCTBlock_MPEG2_32s(&p, &bit, t.ac, t.ac, scan.data(), 16,
                                                      nullMatrix ? nullptr : W.data(), out.data(), &last);
      ASSERT_EQ(st, StatusOk) << c.level;
      const int pos = c.intra ? 1 : 0;
      EXPECT_EQ(out[size_t(pos)], c.value) << "level " << c.level << " intra " << c.intra;
      EXPECT_EQ(out[63], c.at63) << "level " << c.level << " intra " << c.intra;
      if (c.intra) {
        EXPECT_EQ(out[0], 1024);
      }
    }
  }
}

TEST(Mpeg12Reconstruct, RunsPastTheBlockFail) {
  Tables t;
  std::vector<int32_t> scan(64);
  std::iota(scan.begin(), scan.end(), 0);
  std::vector<int16_t> W(64, 16);
  for (int form = 0; form < 4; ++form) {
    const bool mpeg2 = form >= 2, intra = form % 2 == 0;
    BitWriter w;
    if (intra) writeDc(w, t.dc, 3);
    // Neither this pair nor the next is in the code set, so both go out as escapes. The first is
    // still inside the block, at index 41 for intra and 40 for non-intra; the second runs past 63
    // in both.
    writeCoeff(w, t.set, intra ? 40 : 40, 5, mpeg2, !intra);
    writeCoeff(w, t.set, 30, 2, mpeg2, false);  // index 71
    // MPEG-1 stops directly behind the offending code, so its position is noted before the end of
    // block is written.
    const size_t errorBits = w.bits;
    w.put(t.set.eob.bits, t.set.eob.len);
    w.put(0, 32);
    w.put(0, 32);
    uint32_t* p = w.words.data();
    int32_t bit = 31, last = -7;
    int16_t pred = 0;
    std::vector<int16_t> out(64, 1);
    ZorStatus st = form == 0   ? zoriReconstructDCTBlockIntra_MPEG1_32s(&p, &bit, t.dcTable, t.ac, scan.data(), 2,
                                                                        W.data(), &pred, out.data(), &last)
                   : form == 1 ? zoriReconstructDCTBlock_MPEG1_32s(&p, &bit, t.ac, t.ac, scan.data(), 2, W.data(),
                                                                   out.data(), &last)
                   : form == 2 ? zoriReconstructDCTBlockIntra_MPEG2_32s(&p, &bit, t.dcTable, t.ac, scan.data(), 2,
                                                                        W.data(), &pred, 3, out.data(), &last)
                               : zoriReconstructDCTBlock_MPEG2_32s(&p, &bit, t.ac, t.ac, scan.data(), 2, W.data(),
                                                                   out.data(), &last);
    EXPECT_EQ(st, mpeg2 ? StatusBitstreamError : StatusBadVlcCode) << form;
    EXPECT_EQ(last, -7);
    const size_t at = size_t(p - w.words.data()) * 32 + size_t(31 - bit);
    EXPECT_EQ(at, mpeg2 ? 0u : errorBits) << form;  // MPEG-2 leaves the cursor where it was
    if (intra) {
      // The difference of 3 is added to a predictor of 0, times 8 for MPEG-1. As MPEG-2 rewinds
      // the cursor but keeps this update, a caller that decodes the block again must restore the
      // predictor first.
      EXPECT_EQ(pred, mpeg2 ? 3 : 24);  // the predictor is updated before the AC codes
    }
  }
}

TEST(Mpeg12Reconstruct, KnownAnswersAndChecks) {
  Tables t;
  std::vector<int32_t> scan(64);
  std::iota(scan.begin(), scan.end(), 0);
  std::vector<int16_t> W(64, 16), W5(64, 5);
  // dct_dc_size 3: bits 010 -> -5, 110 -> +6.
  for (auto [bits, d] : {std::pair{0b010u, -5}, {0b110u, 6}}) {
    BitWriter w;
    w.put(t.dc.code[3].bits, t.dc.code[3].len);
    w.put(bits, 3);
    w.put(t.set.eob.bits, t.set.eob.len);
    w.put(0, 32);
    uint32_t* p = w.words.data();
    int32_t bit = 31, last = 9;
    int16_t pred = 1024;
    std::vector<int16_t> out(64);
    ASSERT_EQ(zoriReconstructDCTBlockIntra_MPEG1_32s(&p, &bit, t.dcTable, t.ac, scan.data(), 1, W.data(), &pred,
                                                     out.data(), &last),
              StatusOk);
    // The decoded differences count in steps of 8: 1024 - 40 = 984 and 1024 + 48 = 1072.
    EXPECT_EQ(pred, 1024 + 8 * d);
    EXPECT_EQ(last, 0);
  }
  // MPEG-1 intra level 1, W 16, QP 1: 2 is even and becomes 1; non-intra
  // level 1, W 5, QP 1: 15 / 16 = 0 stays 0.
  {
    BitWriter w;
    writeDc(w, t.dc, 0);
    writeCoeff(w, t.set, 0, 1, false, false);
    w.put(t.set.eob.bits, t.set.eob.len);
    w.put(0, 32);
    uint32_t* p = w.words.data();
    int32_t bit = 31, last = 0;
    int16_t pred = 1024;
    std::vector<int16_t> out(64);
    ASSERT_EQ(zoriReconstructDCTBlockIntra_MPEG1_32s(&p, &bit, t.dcTable, t.ac, scan.data(), 1, W.data(), &pred,
                                                     out.data(), &last),
              StatusOk);
    EXPECT_EQ(out[1], 1);
    // This stream is 1010: the first 10 is read as level +1, the second as end of block.
    BitWriter v;
    v.put(2, 2);  // first code "1s": +1
    v.put(t.set.eob.bits, t.set.eob.len);
    v.put(0, 32);
    p = v.words.data();
    bit = 31;
    ASSERT_EQ(zoriReconstructDCTBlock_MPEG1_32s(&p, &bit, t.ac, t.ac, scan.data(), 1, W5.data(), out.data(), &last),
              StatusOk);
    EXPECT_EQ(out[0], 0);
    // MPEG-2 non-intra with one coefficient at index 0: last index 1.
    p = v.words.data();
    // Each call moves the cursor, so it is set back to decode the same four bits with the MPEG-2
    // form.
    bit = 31;
    ASSERT_EQ(zoriReconstructDCTBlock_MPEG2_32s(&p, &bit, t.ac, t.ac, scan.data(), 1, nullptr, out.data(), &last),
              StatusOk);
    EXPECT_EQ(last, 1);
  }
  // Null checks, in order, with nothing written.
  uint32_t words[4] = {};
  uint32_t* p = words;
  uint32_t* nullWord = nullptr;
  int32_t bit = 31, last = 5;
  int16_t pred = 7;
  std::vector<int16_t> out(64, 3);
  zt::Snapshot snap;
  // Covers every variable the calls could write; 128 is the size of the 64 coefficients in bytes.
  snap.addValue(p).addValue(bit).addValue(last).addValue(pred).add(out.data(), 128);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructDCTBlockIntra_MPEG1_32s(&nullWord, &bit, t.dcTable, t.ac, scan.data(),
                                                                       1, W.data(), &pred, out.data(), &last),
                                StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructDCTBlockIntra_MPEG1_32s(&p, &bit, t.dcTable, t.ac, nullptr, 1,
                                                                       W.data(), &pred, out.data(), &last),
                                StatusNullPointer, snap);
  // The MPEG-1 non-intra form requires a weight matrix, while the MPEG-2 one accepted null above.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructDCTBlock_MPEG1_32s(&p, &bit, t.ac, t.ac, scan.data(), 1, nullptr,
                                                                  out.data(), &last),
                                StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructDCTBlockIntra_MPEG2_32s(&p, nullptr, t.dcTable, t.ac, scan.data(), 1,
                                                                       W.data(), &pred, 3, out.data(), &last),
                                StatusNullPointer, snap);
  // The null matrix is allowed here, so the error comes from the missing last index.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriReconstructDCTBlock_MPEG2_32s(&p, &bit, t.ac, t.ac, scan.data(), 1, nullptr,
                                                                  out.data(), nullptr),
                                StatusNullPointer, snap);
}

}  // namespace
