/*
 * Checks the decoding of DV segments, 400 bytes holding five macroblocks whose blocks may spill
 * their codes into unused room elsewhere. The writer in dvw lays out random or chosen blocks and
 * reports how many bits of each were placed; dvw::expect turns that into the wanted coefficients
 * and info words, which must match the decoder's output exactly. Other tests prove the code table
 * sound, use hand-made bytes, follow the bit limit of the one-pass form and probe null arguments
 * and reads before the input. The last two cover the builder that turns code lists into a lookup
 * table.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "legacy/dv/segment_writer.h"
#include "support/test_support.h"
#include "zorcore/zorcore.h"
#include "zorvc.h"

namespace {

using dvw::Block;
using dvw::Format;

// Every bit string the decoder must know, with its (advance, level).
std::map<std::string, std::pair<int, int>> allCodes() {
  std::map<std::string, std::pair<int, int>> m;
  for (const auto& a : dvdata::kAcCodes)
    for (int neg = 0; neg < (a.amp ? 2 : 1); ++neg) {
      const dvw::Code c = dvw::tableCode(a, neg);
      m[c.bits] = {c.advance, c.level};
    }
  // An advance of 64 goes past the block from any position, which makes end of block just another
  // code.
  m[dvdata::kEob] = {64, 0};
  // The map holds one entry per bit string, so a string made in two ways is counted once in the
  // sum below.
  for (int f = 0; f < 64; ++f) m[dvw::runCode(f).bits] = {f + 1, 0};
  return m;
}

TEST(DvSegmentCodes, TableIsPrefixFreeCompleteAndDistinct) {
  const auto m = allCodes();
  std::set<std::pair<int, int>> pairs;
  for (const auto& a : dvdata::kAcCodes) EXPECT_TRUE(pairs.insert({a.run, a.amp}).second) << a.bits;
  EXPECT_EQ(pairs.size(), 88u);
  std::vector<std::string> codes;
  for (const auto& kv : m) codes.push_back(kv.first);
  // Only the prefix is entered: it stands for all 512 strings that can follow it, and its length
  // gives their joint share.
  codes.push_back(dvdata::kEscapePrefix);  // followed by 9 free bits
  double kraft = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    // Each code of n bits takes up 2^-n of all bit strings. With no code a prefix of another, a
    // sum of exactly 1 means that every input leads to some code. Powers of two add without
    // rounding here, so comparing for equality is sound.
    kraft += std::ldexp(1.0, -int(codes[i].size()));
    for (size_t j = 0; j < codes.size(); ++j)
      if (i != j) {
        // rfind with start 0 can match only at the beginning, so a result of 0 means a prefix.
        EXPECT_NE(codes[j].rfind(codes[i], 0), 0u) << codes[i] << " prefixes " << codes[j];
      }
  }
  EXPECT_EQ(kraft, 1.0);
}

struct Decoded {
  std::vector<int16_t> coeffs;
  std::vector<uint32_t> info;
};

// Marks coefficients the decoder did not write. It stores decoded values only and does not clear
// the rest of a block, so the marker must survive there.
constexpr int16_t kFill = 0x5A5A;

// A limit of 0 selects the decoder with all passes; another value selects the one-pass form. For a
// format with alwaysZigzag set the limit is ignored.
Decoded decode(const Format& f, const std::vector<uint8_t>& seg, int onePassLimit = 0) {
  const size_t nb = size_t(5 * f.blocksPerMb);
  zt::GuardPage page(400);
  // The copy fills the page area exactly, so that a read outside the 400 bytes is caught.
  std::memcpy(page.data(), seg.data(), 400);
  zt::Guarded<int16_t> coeffs(64 * nb);
  zt::Guarded<uint32_t> info(nb);
  coeffs.fill(kFill);
  info.fill(0xDEADBEEF);
  ZorStatus s;
  if (f.alwaysZigzag)
    s = zoriHuffmanDecodeSegment_DV100_8u16s(page.data(), nullptr, nullptr, coeffs.data(), info.data());
  else if (onePassLimit)
    s = zoriHuffmanDecodeSegmentOnePass_DV_8u16s(page.data(), nullptr, nullptr, coeffs.data(), info.data(),
                                                 onePassLimit);
  else
    s = zoriHuffmanDecodeSegment_DV_8u16s(page.data(), nullptr, nullptr, coeffs.data(), info.data());
  EXPECT_EQ(s, StatusOk);
  EXPECT_TRUE(coeffs.guardsIntact());
  EXPECT_TRUE(info.guardsIntact());
  // Results are copied out because the guarded buffers end with this function.
  return {std::vector<int16_t>(coeffs.data(), coeffs.data() + 64 * nb),
          std::vector<uint32_t>(info.data(), info.data() + nb)};
}

// Counts how often random input reached each later pass, so that a round trip which never spills
// cannot pass for a full test.
struct Coverage {
  int macroblockPass = 0, segmentPass = 0, unfinished = 0;
};

void expectRoundTrip(const Format& f, const std::vector<Block>& blocks, std::mt19937_64& g, Coverage* cov = nullptr) {
  int quant[5];
  for (int& q : quant) q = int(g() % 16);
  const dvw::Written w = dvw::write(f, blocks, quant, g);
  const dvw::Expected e = dvw::expect(f, blocks, w.placed, quant, 64, kFill);
  const Decoded d = decode(f, w.segment);
  if (cov) {
    cov->macroblockPass += w.macroblockBits > 0;
    cov->segmentPass += w.segmentBits > 0;
    // A block is unfinished when fewer bits were placed than its stream holds, so its end did not
    // fit anywhere in the segment.
    for (size_t k = 0; k < blocks.size(); ++k) cov->unfinished += w.placed[k] < int(dvw::stream(blocks[k]).size());
  }
  // The info word goes first: a wrong end position or flag explains the coefficient mismatches
  // that would follow.
  for (size_t k = 0; k < e.info.size(); ++k) {
    ASSERT_EQ(d.info[k], e.info[k]) << "block " << k;
    for (int i = 0; i < 64; ++i) ASSERT_EQ(d.coeffs[64 * k + size_t(i)], e.coeffs[64 * k + size_t(i)]) << k << ":" << i;
  }
}

TEST(DvSegment, RandomSegmentsRoundTripThroughAllPasses) {
  zt::reseed(7122);
  for (const Format* f : {&dvw::kDv, &dvw::kDv100}) {
    Coverage cov;
    for (int trial = 0; trial < 1500; ++trial) {
      // The code count grows from 0 to 29 per block. Low counts leave spare room, high ones
      // overflow into it until the segment is full.
      const int count = int(trial % 30);  // from nearly empty to overfull
      std::vector<Block> blocks;
      for (int k = 0; k < 5 * f->blocksPerMb; ++k) blocks.push_back(dvw::randomBlock(zt::rng(), count));
      expectRoundTrip(*f, blocks, zt::rng(), &cov);
    }
    EXPECT_GT(cov.macroblockPass, 100);
    EXPECT_GT(cov.segmentPass, 100);
    EXPECT_GT(cov.unfinished, 100);
  }
}

TEST(DvSegment, EveryCodeDecodes) {
  zt::reseed(3);
  std::vector<dvw::Code> codes;
  for (const auto& a : dvdata::kAcCodes)
    for (int neg = 0; neg < 2; ++neg) codes.push_back(dvw::tableCode(a, neg));
  // A run code of 63 would advance by 64 and end the block, so it is left out.
  for (int f = 0; f < 63; ++f) codes.push_back(dvw::runCode(f));
  for (int amp = 0; amp < 256; ++amp)
    for (int neg = 0; neg < 2; ++neg) codes.push_back(dvw::escape(amp, neg));
  // Each code twice in a block of its own, the second landing where the
  // first did not write.
  for (size_t i = 0; i < codes.size(); i += 30) {
    std::vector<Block> blocks(30);
    for (size_t k = 0; k < 30; ++k) {
      blocks[k].dc = int(k) * 17 - 256;
      blocks[k].mode = int(k & 1);
      // Positions start at 0 with the DC value and each code adds its advance, so two uses fit if
      // twice the advance is at most 63. A code advancing by 40 is used once.
      if (i + k < codes.size() && 2 * codes[i + k].advance <= 63)
        blocks[k].codes = {codes[i + k], codes[i + k]};
      else if (i + k < codes.size())
        blocks[k].codes = {codes[i + k]};
      blocks[k].codes.push_back(dvw::endOfBlock());
    }
    expectRoundTrip(dvw::kDv, blocks, zt::rng());
  }
}

// A hand-worked block: DC -1, 2-4-8 mode, class 2, then end of block:
// 111111111 1 10 0110 -> bytes FF E6.
TEST(DvSegment, HandWorkedHeaderAndEndOfBlock) {
  std::vector<uint8_t> seg(400, 0);
  for (int mb = 0; mb < 5; ++mb) {
    // The low four bits of a macroblock's byte 3 are its quantiser number, 9 to 13 here. The high
    // bits are set to show that they do not reach the info word.
    seg[size_t(80 * mb + 3)] = uint8_t(0xA0 | (mb + 9));
    for (int b = 0; b < 6; ++b) {
      seg[size_t(80 * mb + dvw::kDvStart[b])] = 0xFF;
      seg[size_t(80 * mb + dvw::kDvStart[b] + 1)] = 0xE6;
    }
  }
  const Decoded d = decode(dvw::kDv, seg);
  for (int k = 0; k < 30; ++k) {
    // The quantiser number appears from bit 16 on. Bits 8-15 hold the last position and are 0, as
    // no coefficient followed the DC value.
    EXPECT_EQ(d.info[size_t(k)], 0x61u | uint32_t(k / 6 + 9) << 16);
    // DC values are stored times 128.
    EXPECT_EQ(d.coeffs[size_t(64 * k)], -128);
    for (int i = 1; i < 64; ++i) EXPECT_EQ(d.coeffs[size_t(64 * k + i)], kFill);
  }
}

// Luma block of macroblock 0 overflowing, chroma block of macroblock 4 with
// spare bits, every other block filled exactly: only the segment pass can
// finish the luma block.
TEST(DvSegment, OverflowFinishedInAnotherMacroblock) {
  std::mt19937_64 g(5);
  std::vector<Block> blocks(30);
  auto fillTo = [](Block& b, int bits) {  // "00"+sign codes, then EOB, exactly `bits`
    // The header takes 12 bits and the end of block 4. What remains is filled with 3-bit codes,
    // one of them exchanged for a 4-bit or 5-bit code if a remainder is left. For 80 bits the room
    // is 64: twenty 3-bit codes and one of 4 bits.
    const int room = bits - 12 - 4;
    const int threes = room / 3 - (room % 3 ? 1 : 0);
    for (int i = 0; i < threes; ++i) b.codes.push_back(dvw::tableCode(dvdata::kAcCodes[0], i & 1));
    if (room % 3 == 1) b.codes.push_back(dvw::tableCode(dvdata::kAcCodes[1], 0));  // 010s: 4 bits
    if (room % 3 == 2) b.codes.push_back(dvw::tableCode(dvdata::kAcCodes[2], 0));  // 0111s: 5 bits
    b.codes.push_back(dvw::endOfBlock());
  };
  for (int k = 0; k < 30; ++k) {
    const int bits = 8 * dvw::kDvBytes[k % 6];
    if (k == 0) {
      // Forty codes need 12 + 120 + 4 = 136 bits, more than the block's own area holds.
      for (int i = 0; i < 40; ++i) blocks[0].codes.push_back(dvw::tableCode(dvdata::kAcCodes[0], i & 1));
      blocks[0].codes.push_back(dvw::endOfBlock());
    } else if (k == 29) {
      blocks[29].codes.push_back(dvw::endOfBlock());
    } else {
      fillTo(blocks[size_t(k)], bits);
    }
  }
  int quant[5] = {1, 2, 3, 4, 5};
  const dvw::Written w = dvw::write(dvw::kDv, blocks, quant, g);
  // The test means something only if these blocks leave no spare bit and the writer placed all of
  // block 0, so both are checked before decoding.
  for (int k = 1; k < 29; ++k) ASSERT_EQ(int(dvw::stream(blocks[size_t(k)]).size()), 8 * dvw::kDvBytes[k % 6]);
  ASSERT_EQ(w.placed[0], int(dvw::stream(blocks[0]).size()));
  const Decoded d = decode(dvw::kDv, w.segment);
  const dvw::Expected e = dvw::expect(dvw::kDv, blocks, w.placed, quant, 64, kFill);
  EXPECT_EQ(d.info, e.info);
  EXPECT_EQ(d.coeffs, e.coeffs);
  // Forty codes that advance by one end at position 40, and bit 0 says that the end of block was
  // found.
  EXPECT_EQ(d.info[0] & 0xFF01u, 40u << 8 | 1u);
}

TEST(DvSegment, LastPositionWrittenAndBeyondEndsUnfinishedFlag) {
  std::mt19937_64 g(9);
  std::vector<Block> blocks(30);
  for (int k = 0; k < 30; ++k) {
    // A run code of 61 advances by 62, and the next code by one more, to position 63.
    blocks[size_t(k)].codes = {dvw::runCode(61), dvw::tableCode(dvdata::kAcCodes[0], k & 1)};  // lands on 63
    if (k & 2) blocks[size_t(k)].codes.push_back(dvw::tableCode(dvdata::kAcCodes[0], 0));      // beyond
    else blocks[size_t(k)].codes.push_back(dvw::endOfBlock());
  }
  int quant[5] = {0, 0, 0, 0, 0};
  const dvw::Written w = dvw::write(dvw::kDv, blocks, quant, g);
  const Decoded d = decode(dvw::kDv, w.segment);
  for (int k = 0; k < 30; ++k) {
    EXPECT_EQ(d.coeffs[size_t(64 * k + 63)], (k & 1) ? -64 : 64);
    // A code that lands beyond 63 ends the block without storing anything: the last position stays
    // 63, but the finished bit remains clear.
    EXPECT_EQ(d.info[size_t(k)] & 0xFF01u, (k & 2) ? 63u << 8 : (63u << 8 | 1u));
  }
}

TEST(DvSegment, OnePassFollowsTheLimitInsideEachArea) {
  zt::reseed(11);
  // The values lie around 64 and around 256, where the treatment of the limit changes.
  const int limits[] = {1, 2, 5, 17, 40, 63, 64, 65, 200, 255, -1, 256, 0x140};
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<Block> blocks;
    for (int k = 0; k < 30; ++k) blocks.push_back(dvw::randomBlock(zt::rng(), trial % 25));
    int quant[5];
    for (int& q : quant) q = int(zt::rng()() % 16);
    const dvw::Written w = dvw::write(dvw::kDv, blocks, quant, zt::rng());
    // One pass reads no borrowed room, so a block has at most the bits of its own area even if the
    // writer placed more elsewhere.
    std::vector<int> own(30);
    for (int k = 0; k < 30; ++k)
      own[size_t(k)] = std::min<int>(int(dvw::stream(blocks[size_t(k)]).size()), 8 * dvw::kDvBytes[k % 6]);
    for (const int limit : limits) {
      // Only the low byte of the limit counts, and it is capped at 64: -1 acts as 255 and so as
      // 64, 256 acts as 0, and 0x140 acts as 64.
      const int effective = std::min(limit & 0xFF, 64);
      const dvw::Expected e = dvw::expect(dvw::kDv, blocks, own, quant, effective, kFill);
      const Decoded d = decode(dvw::kDv, w.segment, limit);
      ASSERT_EQ(d.info, e.info) << "limit " << limit;
      ASSERT_EQ(d.coeffs, e.coeffs) << "limit " << limit;
    }
  }
}

TEST(DvSegment, NullPointersInOrderNothingWritten) {
  std::vector<uint8_t> seg(400, 0x33);
  std::vector<int16_t> c(64 * 40, 7);
  std::vector<uint32_t> info(40, 9);
  zt::Snapshot snap;
  // The snapshot has to be taken before the first call, since each check compares both buffers
  // with it.
  snap.add(c.data(), c.size() * 2).add(info.data(), info.size() * 4);
  for (int form = 0; form < 3; ++form) {
    // The second and third arguments are null in the successful calls too, so the expected status
    // can only come from the other three.
    auto call = [&](const uint8_t* s, int16_t* co, uint32_t* in) {
      return form == 0   ? zoriHuffmanDecodeSegment_DV_8u16s(s, nullptr, nullptr, co, in)
             : form == 1 ? zoriHuffmanDecodeSegment_DV100_8u16s(s, nullptr, nullptr, co, in)
                         : zoriHuffmanDecodeSegmentOnePass_DV_8u16s(s, nullptr, nullptr, co, in, 64);
    };
    EXPECT_STATUS_NOTHING_WRITTEN(call(nullptr, nullptr, nullptr), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(call(seg.data(), nullptr, info.data()), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(call(seg.data(), c.data(), nullptr), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(call(nullptr, c.data(), info.data()), StatusNullPointer, snap);
  }
}

TEST(DvSegment, ReadsNothingBeforeTheSegment) {
  std::mt19937_64 g(2);
  // The guard now lies in front of the data. Random bytes are enough, as the decoded values do not
  // matter here.
  zt::GuardPage page(400, zt::GuardPage::Side::Before);
  for (size_t i = 0; i < 400; ++i) page.data()[i] = uint8_t(g());
  std::vector<int16_t> c(64 * 40);
  std::vector<uint32_t> info(40);
  EXPECT_EQ(zoriHuffmanDecodeSegment_DV_8u16s(page.data(), nullptr, nullptr, c.data(), info.data()), StatusOk);
  EXPECT_EQ(zoriHuffmanDecodeSegment_DV100_8u16s(page.data(), nullptr, nullptr, c.data(), info.data()), StatusOk);
}

// ---- table builder ----

TEST(DvHuffmanTable, BuildsEntriesFromBothLists) {
  // List 1, width 2: "1" -> run 3 level -2; "01" -> run 5 level 7.
  const int32_t list1[] = {2, 0, 0, 1, 1, 3, -2, 1, 1, 5, 7};
  // List 2, width 1: "0" -> run 300 (low byte 44) level 1.
  const int32_t list2[] = {1, 0, 0, 1, 0, 300, 1};
  uint32_t* t = nullptr;
  ASSERT_EQ(zoriInitAllocHuffmanTable_DV_32u(list1, list2, &t), StatusOk);
  // An entry packs the code length into the low byte, the run into the next and 64 times the level
  // into the upper half. Length 1, run 3 and level -2 give 0xFF800301.
  auto entry = [](uint32_t len, uint32_t run, int level) { return len | run << 8 | uint32_t(uint16_t(level * 64)) << 16; };
  // The first four entries are list 1 indexed by two bits: 00 is unused and holds 255, 01 is the
  // two-bit code, and both 10 and 11 start with the one-bit code. The two entries of list 2 follow
  // directly, its one-bit code being stored with length 5.
  const std::vector<uint32_t> want = {255, entry(2, 5, 7), entry(1, 3, -2), entry(1, 3, -2), entry(5, 44, 1), 255};
  EXPECT_EQ(std::vector<uint32_t>(t, t + 6), want);
  EXPECT_EQ(zoriFreeHuffmanTable_DV_32u(t), StatusOk);
  // Width 0: one empty entry, no codes read.
  const int32_t empty[] = {0};
  ASSERT_EQ(zoriInitAllocHuffmanTable_DV_32u(empty, empty, &t), StatusOk);
  EXPECT_EQ(t[0], 255u);
  EXPECT_EQ(t[1], 255u);
  EXPECT_EQ(zoriFreeHuffmanTable_DV_32u(t), StatusOk);
}

TEST(DvHuffmanTable, ChecksInOrderAndRefusesWideTables) {
  const int32_t ok[] = {0};
  // This address is never read through. It only shows whether a refused call has touched the
  // output pointer.
  uint32_t* sentinel = reinterpret_cast<uint32_t*>(uintptr_t(0x1234));
  uint32_t* t = sentinel;
  EXPECT_EQ(zoriInitAllocHuffmanTable_DV_32u(nullptr, nullptr, nullptr), StatusNullPointer);
  EXPECT_EQ(zoriInitAllocHuffmanTable_DV_32u(ok, nullptr, &t), StatusNullPointer);
  EXPECT_EQ(zoriInitAllocHuffmanTable_DV_32u(ok, ok, nullptr), StatusNullPointer);
  EXPECT_EQ(t, sentinel);
  for (const int32_t width : {-1, 17, 31, 1 << 30}) {
    // The array has a single element, so the width must be refused before anything after it is
    // read.
    const int32_t wide[] = {width};
    EXPECT_EQ(zoriInitAllocHuffmanTable_DV_32u(wide, ok, &t), StatusBadArgument);
    EXPECT_EQ(zoriInitAllocHuffmanTable_DV_32u(ok, wide, &t), StatusBadArgument);
    EXPECT_EQ(t, sentinel);
  }
  zorcoreTestFailAllocation(1);
  EXPECT_EQ(zoriInitAllocHuffmanTable_DV_32u(ok, ok, &t), StatusNoMemory);
  // Running out of memory does clear the output pointer, unlike the argument errors above.
  EXPECT_EQ(t, nullptr);
  // The failure setting is global, so it is switched off again for whatever runs next.
  zorcoreTestFailAllocation(0);
}

}  // namespace
