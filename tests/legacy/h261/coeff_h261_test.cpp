/*
 * Checks the H.261 coefficient writers, decoders and reconstructors against a second coder built
 * here from the run and level table. The first tests check the table itself, because word, putCode
 * and blockBits draw on it to spell out the bits a block should give. A random test then sends
 * each block through a writer, compares bytes and cursor, and feeds the same bytes to a decoder
 * and a reconstructor, the latter checked against recon. Hand-written bit strings cover bad input
 * and range limits, and the last test fixes which argument check comes first.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../mpeg4/bits.h"
#include "core/scan_tables.h"
#include "legacy/h261/coeff_tables.h"
#include "support/test_support.h"
#include "zorvc/legacy_h263coef.h"

namespace {

using zorvc::h261::TcoefCodes;
using Bits = mt::Bits;

// ---- the code table ------------------------------------------------------------------

TEST(H261Tables, CodesArePrefixFreeAndCoverEveryWindowAboveTheGap) {
  std::vector<std::string> words = {"10", "000001"};  // end of block, escape
  for (auto& c : TcoefCodes) words.push_back(c.bits);
  EXPECT_EQ(words.size(), 65u);
  for (size_t i = 0; i < words.size(); ++i)
    for (size_t j = 0; j < words.size(); ++j)
      if (i != j) {
        // With a start of 0, rfind can match only at the beginning, so a result of 0 means
        // words[i] is a prefix.
        EXPECT_NE(words[j].rfind(words[i], 0), 0u) << words[i] << " prefixes " << words[j];
      }
  // With the sign bit, every 14-bit window from 0x20 up begins a code.
  double kraft = 0;
  // A word of n bits owns 2^-n of the 14-bit windows, and a sign bit after it changes nothing
  // because both values are valid. As no word is a prefix of another, the shares cannot overlap,
  // so the sum leaves exactly 32 of the 16384 windows without a code.
  for (auto& w : words) kraft += std::ldexp(1.0, -int(w.size()));
  EXPECT_DOUBLE_EQ(kraft, 1.0 - 0x20 / 16384.0);
  std::map<std::pair<int, int>, int> seen;
  for (auto& c : TcoefCodes) ++seen[{c.run, c.level}];
  // The table has 65 - 2 = 63 entries, so 63 distinct pairs mean no pair is listed twice. The map
  // in word needs this, since a second entry would replace the first.
  EXPECT_EQ(seen.size(), 63u);
}

TEST(H261Tables, WritersCodeExactlyTheListedPairs) {
  int coded = 0;
  for (int run = 0; run < 27; ++run)
    for (int level = 1; level < 16; ++level) {
      // By level 1 to 5, then run 0 alone, this lists 27 + 11 + 6 + 4 + 2 + 10 = 60 pairs. That is
      // three fewer than TcoefCodes, because the writers escape the three pairs singled out in
      // word.
      const bool listed = (level == 1 && run <= 26) || (level == 2 && run <= 10) || (level == 3 && run <= 5) ||
                          (level == 4 && run <= 3) || (level == 5 && run <= 1) || (run == 0 && level >= 6);
      // A length of 0 in the encode table marks a pair that has no word and must be escaped.
      EXPECT_EQ(zorvc::h261::TcoefEncodeTable.e[run][level].length != 0, listed) << run << " " << level;
      coded += listed;
    }
  EXPECT_EQ(coded, 60);
}

// ---- test-side writer ------------------------------------------------------------------

const std::string* word(int run, int level) {
  // Built once on first use. The pointers returned below aim into this static map, so they stay
  // valid between calls.
  static const auto book = [] {
    std::map<std::pair<int, int>, std::string> m;
    for (auto& c : TcoefCodes) m[{c.run, c.level}] = c.bits;
    return m;
  }();
  // The three listed pairs the writers escape.
  if ((run == 2 && level == 5) || (run == 1 && (level == 6 || level == 7))) return nullptr;
  // The level is a magnitude here; a null result tells putCode to use the escape form.
  auto it = book.find({run, level});
  return it == book.end() ? nullptr : &it->second;
}

void putCode(Bits& b, int run, int v) {
  // A table word is followed by its sign bit, 1 for negative. An escape takes 6 + 6 + 8 = 20 bits
  // and holds the level as a two's complement byte, so -2 goes out as 0xFE with no separate sign.
  if (const std::string* w = word(run, std::abs(v))) b.put(*w).put(v < 0, 1);
  else b.put("000001").put(uint32_t(run), 6).put(uint32_t(v) & 0xFF, 8);
}

// Levels by scan index; the intra DC is the byte value.
Bits blockBits(const int16_t* byScan, bool intra) {
  Bits b;
  // Index 0 is handled by the branches below, so the loop starts at 1; run counts the zeros since
  // the last coded level.
  int i = 1, run = 0;
  if (intra) {
    // A DC of 128 goes out as 0xFF, because the byte 0x80 is an error to the readers, as the
    // fixtures show.
    b.put(byScan[0] == 128 ? 0xFFu : uint32_t(byScan[0]) & 0xFF, 8);
  } else if (std::abs(byScan[0]) == 1) {
    // End of block cannot come first in a coded inter block, so a leading level of 1 or -1 can use
    // the two-bit forms "10" and "11". Later in the block "10" is end of block, and the same level
    // at run 0 takes three bits, such as "110".
    b.put(byScan[0] < 0 ? "11" : "10");
  } else if (byScan[0]) {
    putCode(b, 0, byScan[0]);
  } else {
    // The zero at index 0 already counts, so a level at index 1 has run 1.
    run = 1;
  }
  for (; i < 64; ++i) {
    if (!byScan[i]) {
      ++run;
      continue;
    }
    putCode(b, run, byScan[i]);
    run = 0;
  }
  // Zeros after the last level are never coded; end of block stands for them, and it is written
  // even when index 63 holds a level.
  b.put("10");
  return b;
}

// Expected inverse quantisation: qp * (2|L| + 1), less 1 for an even qp, with the sign put back
// and the result clamped. At qp 4, L = -2 gives -(4 * 5 - 1) = -19; at qp 31, L = 127 gives 7905,
// clamped to 2047.
int64_t recon(int64_t L, int qp) {
  if (!L) return 0;
  const int64_t m = qp * (2 * std::abs(L) + 1) - (qp % 2 == 0);
  return std::clamp<int64_t>(L < 0 ? -m : m, -2048, 2047);
}

TEST(H261Coeff, WritersMatchTheRulesAndEveryReaderReadsBack) {
  zt::reseed(30);
  for (int iter = 0; iter < 3000; ++iter) {
    const bool intra = zt::randInt(0, 1);
    const int32_t scan = int32_t(zt::randInt(-1, 2));
    // Scan -1 means the block is already held in scan order; the other values drawn here all go
    // through the zigzag table.
    const uint8_t* order = scan == -1 ? nullptr : zorvc::ZigzagScanTable;
    int16_t byScan[64] = {};
    const int density = int(zt::randInt(0, 16));
    for (int i = 0; i < 64; ++i)
      if (zt::randInt(0, 15) < density) {
        // Three draws in four stay within 3 of zero, which favours table words; the rest reach 127
        // either way and so bring in escapes. -128 is left out because its escape is an error to
        // the decoder.
        int v = int(zt::randInt(0, 3) ? zt::randInt(-3, 3) : zt::randInt(-127, 127));
        byScan[i] = int16_t(v);
      }
    // A coded inter block holds a level (end of block first would read as 1s).
    if (!intra && std::all_of(byScan, byScan + 64, [](int16_t v) { return v == 0; }))
      byScan[zt::randInt(0, 63)] = int16_t(zt::randInt(0, 1) ? 1 : -1);
    if (intra) {
      // The DC is drawn after the levels so that it replaces whatever they put at index 0, and 128
      // is forced often to exercise its special byte.
      byScan[0] = int16_t(zt::randInt(1, 254));
      if (zt::randInt(0, 3) == 0) byScan[0] = 128;
    }
    int16_t block[64];
    for (int i = 0; i < 64; ++i) block[order ? order[i] : i] = byScan[i];
    // An intra DC counts as a coefficient, and lastIndex is a scan index, not a position in the
    // block.
    int32_t count = 0, lastIndex = intra ? 0 : -1;
    for (int i = 0; i < 64; ++i)
      if (byScan[i] || (intra && i == 0)) ++count, lastIndex = i;
    const int lead = int(zt::randInt(0, 7));
    const Bits want = blockBits(byScan, intra);
    const std::vector<uint8_t> wantBytes = want.bytes(lead, 0x96);
    // The spare bytes hold 0xCC so that a write just past the expected end shows up below.
    std::vector<uint8_t> out(wantBytes.size() + 4, 0xCC);
    // The first byte starts as the same 0x96 given to bytes above, so the comparison also covers
    // the bits ahead of the starting offset.
    out[0] = 0x96;
    uint8_t* p = out.data();
    int32_t k = lead;
    ASSERT_EQ(intra ? zoriEncodeCoeffsIntra_H261_16s1u(block, &p, &k, std::max(count, 1), scan)
                    : zoriEncodeCoeffsInter_H261_16s1u(block, &p, &k, std::max(count, 1), scan),
              StatusOk);
    // The cursor moves over the lead as well as the code: a lead of 5 and 16 bits of code make 21,
    // which is byte 2, bit 5.
    const size_t total = want.s.size() + size_t(lead);
    ASSERT_EQ(p - out.data(), ptrdiff_t(total / 8));
    ASSERT_EQ(k, int32_t(total % 8));
    ASSERT_TRUE(std::equal(wantBytes.begin(), wantBytes.end(), out.begin())) << iter;
    EXPECT_EQ(out[wantBytes.size()], 0xCC);

    int16_t back[64];
    uint8_t* r = out.data();
    // No valid result is -9, so a reader that fails to set last is caught.
    int32_t kr = lead, last = -9;
    ASSERT_EQ(intra ? zoriDecodeCoeffsIntra_H261_1u16s(&r, &kr, back, &last, scan)
                    : zoriDecodeCoeffsInter_H261_1u16s(&r, &kr, back, &last, scan),
              StatusOk);
    EXPECT_EQ(std::memcmp(back, block, sizeof back), 0) << iter;
    EXPECT_EQ(last, lastIndex);
    EXPECT_EQ(r, p);
    EXPECT_EQ(kr, k);

    // The reconstructors read the same bits in zigzag order.
    const int qp = int(zt::randInt(1, 31));
    // The reconstructors take a qp where the decoders take a scan, so their output is expected in
    // zigzag positions even when scan is -1. The intra DC is scaled by 8 and does not depend on
    // qp.
    int16_t rec[64], wantRec[64];
    for (int i = 0; i < 64; ++i) {
      const int pos = zorvc::ZigzagScanTable[i];
      wantRec[pos] = intra && i == 0 ? int16_t(byScan[0] == 128 ? 1024 : 8 * byScan[0]) : int16_t(recon(byScan[i], qp));
    }
    r = out.data(), kr = lead;
    ASSERT_EQ(intra ? zoriReconstructCoeffsIntra_H261_1u16s(&r, &kr, rec, &last, qp)
                    : zoriReconstructCoeffsInter_H261_1u16s(&r, &kr, rec, &last, qp),
              StatusOk);
    EXPECT_EQ(std::memcmp(rec, wantRec, sizeof rec), 0) << iter;
    EXPECT_EQ(last, lastIndex);
    EXPECT_EQ(r, p);
  }
}

TEST(H261Coeff, Fixtures) {
  // Each row gives the bits, the expected status and last index, the nonzero outputs, and how many
  // bits the cursor has moved. With untouched set, the output must keep its old contents;
  // otherwise it must be zero outside the listed values, even after an error. The two intra runs
  // past 63 differ: the decoder leaves the cursor 8 bits on, after the DC, while the reconstructor
  // leaves it at the start.
  struct Case {
    const char* name;
    std::string bits;
    bool intra, reconstruct;
    ZorStatus status;
    int32_t last;
    std::vector<std::pair<int, int>> values;
    size_t cursorBits;
    bool untouched;
  } cases[] = {
      {"DC 0x80 decoder", "10000000", true, false, StatusBitstreamError, -1, {}, 0, true},
      {"DC 0x80 reconstructor", "10000000", true, true, StatusBitstreamError, -1, {}, 0, false},
      {"DC 0xFF only", "11111111" "10", true, false, StatusOk, 0, {{0, 128}}, 10, false},
      {"DC 0xFF reconstructed", "11111111" "10", true, true, StatusOk, 0, {{0, 1024}}, 10, false},
      {"inter 11 first", "11" "10", false, false, StatusOk, 0, {{0, -1}}, 4, false},
      {"inter 11 then 110", "11" "110" "10", false, false, StatusOk, 1, {{0, -1}, {1, 1}}, 7, false},
      {"escape level 0", "000001" "000000" "00000000", false, false, StatusBitstreamError, -1, {}, 0, false},
      {"escape level -128", "000001" "000011" "10000000", false, false, StatusBitstreamError, -1, {}, 0, false},
      {"no code", "00000000000000", false, false, StatusBitstreamError, -1, {}, 0, false},
      // DC 5, then run 63 escape: past the block; the decoder has read the DC.
      {"intra run past 63", "00000101" "000001" "111111" "00000001", true, false, StatusBitstreamError, 0, {{0, 5}}, 8,
       false},
      {"intra run past 63 reconstructed", "00000101" "000001" "111111" "00000001", true, true, StatusBitstreamError,
       0, {{0, 40}}, 0, false},
      // Reconstruction QP 4: level 1 gives 11 ("10" first), level -2 "01001".
      {"QP 4", "10" "01001" "10", false, true, StatusOk, 1, {{0, 11}, {1, -19}}, 9, false},
      {"escape 127 at QP 31", "000001" "000000" "01111111" "10", false, true, StatusOk, 0, {{0, 2047}}, 22, false},
  };
  for (const Case& c : cases) {
    Bits b;
    b.put(c.bits);
    std::vector<uint8_t> in = b.bytes(0, 0, 3);
    int16_t got[64], want[64];
    // Both arrays start with the same nonzero pattern, so a position left unwritten differs from
    // one set to zero.
    for (int i = 0; i < 64; ++i) got[i] = want[i] = int16_t(500 + i);
    if (!c.untouched) std::fill(want, want + 64, 0);
    for (auto [pos, v] : c.values) want[pos] = int16_t(v);
    // The QP comes from the case name: a name containing "31" selects 31 and any other gives 4, so
    // take care when naming new cases.
    const int qp = std::string(c.name).find("31") != std::string::npos ? 31 : 4;
    uint8_t* p = in.data();
    int32_t k = 0, last = -9;
    ZorStatus s;
    if (c.reconstruct)
      s = c.intra ? zoriReconstructCoeffsIntra_H261_1u16s(&p, &k, got, &last, qp)
                  : zoriReconstructCoeffsInter_H261_1u16s(&p, &k, got, &last, qp);
    else
      s = c.intra ? zoriDecodeCoeffsIntra_H261_1u16s(&p, &k, got, &last, 0)
                  : zoriDecodeCoeffsInter_H261_1u16s(&p, &k, got, &last, 0);
    EXPECT_EQ(s, c.status) << c.name;
    EXPECT_EQ(last, c.last) << c.name;
    EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << c.name;
    // The bit count splits into whole bytes and a remainder: the 22 bits of the escape 127 case
    // give byte 2, bit 6.
    EXPECT_EQ(p - in.data(), ptrdiff_t(c.cursorBits / 8)) << c.name;
    EXPECT_EQ(k, int32_t(c.cursorBits % 8)) << c.name;
  }
}

TEST(H261Coeff, WriterEdges) {
  int16_t block[64] = {};
  block[0] = 50;
  block[1] = 9;
  uint8_t out[8] = {0xFE, 0, 0, 0, 0, 0, 0, 0};
  uint8_t* p = out;
  int32_t k = 7;
  // Count 1: the DC and end of block only; entered at offset 7.
  ASSERT_EQ(zoriEncodeCoeffsIntra_H261_16s1u(block, &p, &k, 1, 0), StatusOk);
  // The 9 at index 1 must not be coded, as the count is used up by the DC. Seven lead bits and 8 +
  // 2 code bits make 17, hence byte 2, bit 1.
  Bits want;
  want.put(50, 8).put("10");
  const auto bytes = want.bytes(7, 0xFE);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), out));
  EXPECT_EQ(p, out + 2);
  EXPECT_EQ(k, 1);
  // Run 2 level 5 is escaped; an empty inter block is end of block alone.
  int16_t inter[64] = {};
  inter[zorvc::ZigzagScanTable[2]] = 5;
  p = out, k = 0;
  ASSERT_EQ(zoriEncodeCoeffsInter_H261_16s1u(inter, &p, &k, 1, 0), StatusOk);
  // The escape takes 20 bits and end of block 2.
  EXPECT_EQ((p - out) * 8 + k, 22);
  std::memset(inter, 0, sizeof inter);
  p = out, k = 0;
  ASSERT_EQ(zoriEncodeCoeffsInter_H261_16s1u(inter, &p, &k, 1, 0), StatusOk);
  // The escape written before left 0x04 in this byte, so 0x80 also shows that the bits after the
  // code are cleared.
  EXPECT_EQ(out[0], 0x80);
  EXPECT_EQ(k, 2);
}

TEST(H261Coeff, ChecksInOrderWriteNothing) {
  uint8_t buf[8] = {0x10, 0x80, 1, 2, 3, 4, 5, 6};
  int16_t block[64] = {3};
  int32_t last = 2;
  using Fn = ZorStatus (*)(uint8_t**, int32_t*, int16_t*, int32_t*, int32_t, int16_t*);
  auto dec = [](uint8_t** pp, int32_t* pk, int16_t* c, int32_t* l, int32_t a, int16_t*) {
    return zoriDecodeCoeffsIntra_H261_1u16s(pp, pk, c, l, a);
  };
  // The order matters: the flags below take 2 and 3 as reconstructors and 4 and 5 as encoders. The
  // shared argument a becomes the scan, the QP or the count in turn.
  const Fn fns[] = {
      dec,
      [](uint8_t** pp, int32_t* pk, int16_t* c, int32_t* l, int32_t a, int16_t*) { return zoriDecodeCoeffsInter_H261_1u16s(pp, pk, c, l, a); },
      [](uint8_t** pp, int32_t* pk, int16_t* c, int32_t* l, int32_t a, int16_t*) { return zoriReconstructCoeffsIntra_H261_1u16s(pp, pk, c, l, a); },
      [](uint8_t** pp, int32_t* pk, int16_t* c, int32_t* l, int32_t a, int16_t*) { return zoriReconstructCoeffsInter_H261_1u16s(pp, pk, c, l, a); },
      [](uint8_t** pp, int32_t* pk, int16_t* c, int32_t*, int32_t a, int16_t*) { return zoriEncodeCoeffsIntra_H261_16s1u(c, pp, pk, a, 0); },
      [](uint8_t** pp, int32_t* pk, int16_t* c, int32_t*, int32_t a, int16_t*) { return zoriEncodeCoeffsInter_H261_16s1u(c, pp, pk, a, 0); },
  };
  for (int f = 0; f < 6; ++f) {
    auto run = [&](uint8_t* bytePtr, int32_t offset, int16_t* c, int32_t* l, int32_t arg, ZorStatus want) {
      uint8_t* p = bytePtr;
      int32_t k = offset;
      zt::Snapshot snap;
      // The local cursor copies are in the snapshot too, so a failed call must not move them.
      snap.add(buf, sizeof buf).add(block, sizeof block).addValue(last).addValue(p).addValue(k);
      SCOPED_TRACE(f);
      EXPECT_STATUS_NOTHING_WRITTEN(fns[f](&p, &k, c, l, arg, nullptr), want, snap);
    };
    const bool recon = f == 2 || f == 3, encoder = f >= 4;
    // This second fault stays in place during the pointer and offset checks, so the status shows
    // they come before the QP or count check. The plain decoders get 5 as their scan and no fault
    // from it.
    const int32_t bad = recon || encoder ? 0 : 5;  // QP 0 or count 0
    run(nullptr, 8, block, &last, bad, StatusNullPointer);
    run(buf, 8, block, &last, bad, StatusBadBitOffset);
    run(buf, -1, block, &last, bad, StatusBadBitOffset);
    run(buf, 0, nullptr, &last, bad, StatusNullPointer);
    // The encoders have no last index, so there is nothing to pass as null.
    if (!encoder) run(buf, 0, block, nullptr, bad, StatusNullPointer);
    if (recon) {
      run(buf, 0, block, &last, 0, StatusBadQuantiser);
      run(buf, 0, block, &last, 32, StatusBadQuantiser);
    }
    if (encoder) {
      // The accepted count is 1 to 64; these are the values just outside.
      run(buf, 0, block, &last, 0, StatusOutOfRange);
      run(buf, 0, block, &last, 65, StatusOutOfRange);
    }
  }
}

}  // namespace
