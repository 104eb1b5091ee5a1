// CABAC residual blocks: bin sequences worked by hand, whole random blocks of
// every category read back by the test decoder, byte identity with the
// reference encoder, check order, and refusal when the buffer fills.
#include <functional>

#include "cabac_test_util.h"

namespace {

using namespace cabactest;
using Buf = zt::Guarded<uint8_t>;

// One residual block with the arguments the encode exports take. Only entries 0 to lastIdx reach
// the encoder, and the one at lastIdx must be nonzero because the exports refuse a zero there with
// StatusBadArgument.
struct Block {
  int cat = 2;
  int shift = 0;
  bool frame = true;
  std::vector<int64_t> coeff;  // maxNumCoeff entries
  uint32_t lastIdx = 0;
};

// Calls the export whose coefficient type is T with the list held at the
// end of a guard page, so that reading past lastIdx faults.
template <class T>
ZorStatus encodeAs(const Block& b, CabacEncoderState* st) {
  zt::GuardPage page((b.lastIdx + 1) * sizeof(T));
  T* c = page.as<T>();
  // The narrowing to T loses nothing as long as 16-bit calls get values from -32768 to 32767;
  // randomLevel keeps to that range when wide is false.
  for (uint32_t i = 0; i <= b.lastIdx; ++i) c[i] = T(b.coeff[i]);
  if constexpr (sizeof(T) == 2)
    return zoriCABACEncodeResidualBlock_H264_16s(c, b.lastIdx, uint32_t(b.cat), b.shift, b.frame, st);
  else
    return zoriCABACEncodeResidualBlock_H264_32s(c, b.lastIdx, uint32_t(b.cat), b.shift, b.frame, st);
}

// Selects the export by coefficient width. A block whose values fit in 16 bits must give the same
// bins either way, which the hand-worked cases check by running both.
ZorStatus encodeBlock(const Block& b, bool wide, CabacEncoderState* st) {
  return wide ? encodeAs<int32_t>(b, st) : encodeAs<int16_t>(b, st);
}

// The lookup passes frame as true even for field blocks, so callers rely on the coefficient count
// being the same for both.
int maxNumCoeff(int cat, int shift) { return blockCtx(cat, shift, true).maxNumCoeff; }

// Pads a short list with zeros to the full size of the category and derives lastIdx from the last
// nonzero entry. For example {0, 0, 1} in category 5 becomes 64 entries with lastIdx 2. An
// all-zero list would leave lastIdx at 0, pointing at a zero that the encoder refuses.
Block makeBlock(int cat, int shift, bool frame, std::vector<int64_t> nonzero) {
  Block b;
  b.cat = cat;
  b.shift = shift;
  b.frame = frame;
  b.coeff = std::move(nonzero);
  b.coeff.resize(size_t(maxNumCoeff(cat, shift)), 0);
  for (size_t i = 0; i < b.coeff.size(); ++i)
    if (b.coeff[i]) b.lastIdx = uint32_t(i);
  return b;
}

// ---- hand-worked bin sequences ------------------------------------------------

Bin R(int ctx, int v) { return Bin{BinKind::Regular, ctx, v}; }
// Bypass bins use no adaptive context, so the 0 here is only a filler.
Bin B(int v) { return Bin{BinKind::Bypass, 0, v}; }

void append(std::vector<Bin>& s, std::initializer_list<Bin> bins) { s.insert(s.end(), bins); }
void repeat(std::vector<Bin>& s, int n, Bin b) { s.insert(s.end(), size_t(n), b); }

// A block and the bins it must produce, in coding order: the significance map with its last flags
// from index 0 upward, then the levels from the highest index down, each followed at once by its
// sign.
struct SequenceCase {
  const char* what;
  Block block;
  std::function<std::vector<Bin>()> bins;
};

TEST(CabacResidual, HandWorkedBinSequences) {
  // Luma 4x4: significance base 134, last base 195, level base 247.
  const std::vector<SequenceCase> cases = {
      {"only index 15", makeBlock(2, 0, true, std::vector<int64_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
       [] {
         std::vector<Bin> s;
         // Indices 0 to 14 each code a zero significance flag, in contexts 134 to 148. Index 15
         // gets no flag: if nothing ended the map earlier, the final coefficient must be nonzero,
         // so the decoder infers it.
         for (int i = 0; i < 15; ++i) s.push_back(R(134 + i, 0));
         append(s, {R(248, 0), B(0)});
         return s;
       }},
      {"index 0 only, -1", makeBlock(2, 0, true, {-1}), [] { return std::vector<Bin>{R(134, 1), R(195, 1), R(248, 0), B(1)}; }},
      {"level 2", makeBlock(2, 0, true, {2}), [] { return std::vector<Bin>{R(134, 1), R(195, 1), R(248, 1), R(252, 0), B(0)}; }},
      {"level 14", makeBlock(2, 0, true, {14}),
       [] {
         // The prefix codes the absolute level minus 1 as a run of ones closed by a zero. Level 14
         // gives 13 ones, one in context 248 and twelve in 252, then the zero and the sign.
         std::vector<Bin> s{R(134, 1), R(195, 1), R(248, 1)};
         repeat(s, 12, R(252, 1));
         append(s, {R(252, 0), B(0)});
         return s;
       }},
      {"level 15", makeBlock(2, 0, true, {-15}),
       [] {
         // Level minus 1 is 14, the longest prefix, so its 14 ones have no closing zero. A bypass
         // Exp-Golomb suffix codes the remainder 0 as the single bin 0, and the final 1 is the
         // minus sign.
         std::vector<Bin> s{R(134, 1), R(195, 1), R(248, 1)};
         repeat(s, 13, R(252, 1));
         append(s, {B(0), B(1)});
         return s;
       }},
      {"level 16", makeBlock(2, 0, true, {16}),
       [] {
         // Level minus 1 is 15, so the suffix carries a remainder of 1, which is 1, 0, 0 in
         // order-0 Exp-Golomb. The fourth bypass bin is the plus sign.
         std::vector<Bin> s{R(134, 1), R(195, 1), R(248, 1)};
         repeat(s, 13, R(252, 1));
         append(s, {B(1), B(0), B(0), B(0)});
         return s;
       }},
      {"second prefix context stops at base + 9", makeBlock(2, 0, true, {3, 3, 3, 3, 3, 3}),
       [] {
         std::vector<Bin> s;
         // Indices 0 to 4 are significant but not last. Index 5 then sets both flags, which ends
         // the map before index 15.
         for (int i = 0; i < 5; ++i) append(s, {R(134 + i, 1), R(195 + i, 0)});
         append(s, {R(139, 1), R(200, 1)});
         // The context of the later prefix bins moves up by one for each level above 1 already
         // coded and stops at 247 + 9 = 256, so the fifth and sixth levels share it.
         const int second[6] = {252, 253, 254, 255, 256, 256};
         // A first prefix bin uses base + 1 until a level above 1 has been coded, then base + 0
         // for the rest of the block. That is why only j = 0 takes context 248.
         for (int j = 0; j < 6; ++j) append(s, {R(j ? 247 : 248, 1), R(second[j], 1), R(second[j], 0), B(0)});
         return s;
       }},
      // Chroma DC 4:2:2: significance base 149, last base 210, level base 257.
      {"chroma DC 4:2:2 map and level contexts", makeBlock(3, 1, true, {1, 1, 1, 1, 1, 1, 1, 1}),
       [] {
         std::vector<Bin> s;
         // In chroma DC the map context is the index divided by 2 and capped at 2 for this
         // 8-coefficient format, so index 6 gives 2 and not 3. Index 7 is inferred and needs no
         // entry.
         const int inc[7] = {0, 0, 1, 1, 2, 2, 2};
         for (int i = 0; i < 7; ++i) append(s, {R(149 + inc[i], 1), R(210 + inc[i], 0)});
         // While only ones have been coded, each one moves the first-bin context up a step, from 1
         // to the cap of 4.
         const int first[8] = {1, 2, 3, 4, 4, 4, 4, 4};
         for (int j = 0; j < 8; ++j) append(s, {R(257 + first[j], 0), B(0)});
         return s;
       }},
      {"chroma DC second prefix context stops at base + 8", makeBlock(3, 1, true, {0, 0, -3, 3, 3, 3, 3, 3}),
       [] {
         std::vector<Bin> s{R(149, 0), R(149, 0)};
         const int inc[5] = {1, 1, 2, 2, 2};
         for (int i = 0; i < 5; ++i) append(s, {R(149 + inc[i], 1), R(210 + inc[i], 0)});
         // Chroma DC allows one step fewer than the other categories here: 257 + 5 up to 257 + 8 =
         // 265, which the last three levels share.
         const int second[6] = {262, 263, 264, 265, 265, 265};
         // Levels run from index 7 down to index 2, so the -3 at index 2 comes last and only j = 5
         // has a sign bin of 1.
         for (int j = 0; j < 6; ++j) append(s, {R(j ? 257 : 258, 1), R(second[j], 1), R(second[j], 0), B(j == 5)});
         return s;
       }},
      {"Intra16x16 DC, last index coded without flags", makeBlock(0, 0, true, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}),
       [] {
         std::vector<Bin> s{R(105, 1), R(166, 0)};
         for (int i = 1; i < 15; ++i) s.push_back(R(105 + i, 0));
         // The level at index 15 is coded first, so the -1 takes context 228. The 1 at index 0
         // follows in 229, since one level equal to 1 is already counted.
         append(s, {R(228, 0), B(1), R(229, 0), B(0)});
         return s;
       }},
      {"luma 8x8 frame", makeBlock(5, 0, true, {0, 0, 1}),
       [] { return std::vector<Bin>{R(402, 0), R(403, 0), R(404, 1), R(418, 1), R(427, 0), B(0)}; }},
      {"luma 8x8 field", makeBlock(5, 0, false, {0, 0, 1}),
       [] { return std::vector<Bin>{R(436, 0), R(437, 0), R(437, 1), R(452, 1), R(427, 0), B(0)}; }},
      {"chroma AC field", makeBlock(4, 0, false, {0, 2}),
       [] { return std::vector<Bin>{R(324, 0), R(325, 1), R(386, 1), R(267, 1), R(271, 0), B(0)}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool wide : {false, true}) {
      Buf buf(256);
      StateMem st;
      ASSERT_EQ(zoriCABACInit_H264(st.get(), buf.data(), 0, 256, 26, 0), StatusOk);
      // The decoder has to start from the same context states as the encoder, so they are saved
      // before any bin adapts them.
      const auto ctx0 = contexts(st.get());
      ASSERT_EQ(encodeBlock(c.block, wide, st.get()), StatusOk);
      // Context 276 is the end-of-slice bin. Its value 1 has to be coded before the slice is
      // terminated, and the decoder expects it after the block.
      ASSERT_EQ(zoriCABACEncodeBin_H264(276, 1, st.get()), StatusOk);
      uint32_t n = 0;
      ASSERT_EQ(zoriCABACTerminateSlice_H264(&n, st.get()), StatusOk);
      Decoder d(buf.data(), n, 0, ctx0.data());
      // The decoder is told the expected kind and context of each bin instead of parsing the
      // block, so a hand-worked sequence that differs from the encoded one tends to show up as a
      // wrong value here or a failed check below.
      for (const Bin& b : c.bins()) ASSERT_EQ(d.decode(b), b.value) << b.ctx;
      EXPECT_EQ(d.terminate(), 1);
      // The bits read, rounded up to whole bytes, must equal the reported size, so a missing or
      // surplus byte is caught.
      EXPECT_EQ((d.bitsRead() + 7) / 8, n);
      EXPECT_TRUE(buf.guardsIntact());
    }
  }
}

// ---- random blocks -----------------------------------------------------------

int64_t randomLevel(bool wide) {
  // Weights the draw towards small levels: 55 percent are 1, 25 percent 2 to 5, 12 percent 6 to
  // 40, 6 percent large, and 2 percent the extremes of the type. The result is never 0, which lets
  // randomBlock use it for the last coefficient. The extremes return before the sign flip, as
  // -32768 negated would be 32768 and not fit in 16 bits.
  const int64_t r = zt::randInt(0, 99);
  int64_t v;
  if (r < 55)
    v = 1;
  else if (r < 80)
    v = zt::randInt(2, 5);
  else if (r < 92)
    v = zt::randInt(6, 40);
  else if (r < 98)
    v = zt::randInt(41, wide ? (int64_t(1) << 31) - 1 : 32767);
  else
    return wide ? (zt::randInt(0, 1) ? INT32_MIN : INT32_MAX) : (zt::randInt(0, 1) ? -32768 : 32767);
  return zt::randInt(0, 1) ? -v : v;
}

Block randomBlock(bool wide) {
  Block b;
  b.cat = int(zt::randInt(0, 5));
  // A nonzero shift is accepted for chroma DC alone, where 0 means 4 coefficients and 1 means 8.
  b.shift = b.cat == 3 ? int(zt::randInt(0, 1)) : 0;
  b.frame = zt::randInt(0, 1);
  const int num = maxNumCoeff(b.cat, b.shift);
  b.coeff.assign(size_t(num), 0);
  const int64_t pick = zt::randInt(0, 9);
  // About one block in ten is forced to the full length and one in ten to index 0, so both ends of
  // the map are reached often.
  b.lastIdx = uint32_t(pick == 0 ? num - 1 : (pick == 1 ? 0 : zt::randInt(0, num - 1)));
  const int64_t density = zt::randInt(5, 95);
  // The loop stops short of lastIdx, whose entry is filled separately because it may not be zero.
  for (uint32_t i = 0; i < b.lastIdx; ++i)
    if (zt::randInt(0, 99) < density) b.coeff[i] = randomLevel(wide);
  b.coeff[b.lastIdx] = randomLevel(wide);
  return b;
}

// A slice of random blocks, each after a coded_block_flag-like regular bin,
// with a few bypass bins between them.
struct SliceScript {
  // The three vectors run in parallel: entry i of each belongs to block i.
  std::vector<Block> blocks;
  std::vector<int> flagCtx;
  std::vector<std::vector<Bin>> prelude;  // bins before each block's flag
  bool wide = false;
};

SliceScript randomSlice(size_t blocks) {
  SliceScript s;
  s.wide = zt::randInt(0, 1);
  for (size_t i = 0; i < blocks; ++i) {
    s.blocks.push_back(randomBlock(s.wide));
    s.flagCtx.push_back(int(zt::randInt(85, 104)));
    // The prelude stays empty here; the carry test fills in the one of the first block when it
    // needs a particular coder state.
    s.prelude.emplace_back();
  }
  return s;
}

// Reads the slice back; returns the bins it read.
std::vector<Bin> readBack(const SliceScript& s, const std::vector<uint8_t>& bytes, size_t start,
                          const std::vector<uint8_t>& ctx0, const std::vector<uint8_t>& ctxEnd) {
  Decoder d(bytes.data(), bytes.size(), start, ctx0.data());
  for (size_t i = 0; i < s.blocks.size(); ++i) {
    const Block& b = s.blocks[i];
    for (const Bin& p : s.prelude[i]) EXPECT_EQ(d.decode(p), p.value);
    EXPECT_EQ(d.decision(s.flagCtx[i]), 1);
    EXPECT_EQ(d.bypass(), int(i & 1));
    const auto got = decodeResidualBlock(d, b.cat, b.shift, b.frame);
    std::vector<int64_t> want = b.coeff;
    // Entries after lastIdx are never passed to the encoder, so the decoder must return them as
    // zero.
    std::fill(want.begin() + b.lastIdx + 1, want.end(), 0);
    EXPECT_EQ(got, want) << "block " << i << " cat " << b.cat;
    // After one wrong block the decoder is out of step with the stream, and later mismatches would
    // only add noise.
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_EQ(d.terminate(), 1);
  EXPECT_EQ((d.bitsRead() + 7) / 8, bytes.size());
  // The adapted contexts must agree too: a wrong final state could decode this slice correctly and
  // still spoil whatever is coded next.
  for (int i = 0; i < 460; ++i) EXPECT_EQ(byteFromContext(d.ctx[i]), ctxEnd[i]) << i;
  return d.log;
}

struct CodedSlice {
  std::vector<uint8_t> bytes, ctx0;
};

// Encodes the slice, reads it back, then feeds the bins the decoder logged to the reference
// encoder and requires identical bytes. It uses EXPECT rather than ASSERT because it returns a
// value, so callers must test HasFailure themselves.
CodedSlice codeSlice(const SliceScript& s, uint32_t bitOffset, const std::vector<uint8_t>& hdr, size_t size) {
  Buf buf(size);
  std::copy_n(hdr.begin(), hdr.size(), buf.data());
  StateMem st;
  EXPECT_EQ(zoriCABACInit_H264(st.get(), buf.data(), bitOffset, uint32_t(size), 24, -1), StatusOk);
  CodedSlice out;
  out.ctx0 = contexts(st.get());
  for (size_t i = 0; i < s.blocks.size(); ++i) {
    for (const Bin& p : s.prelude[i]) EXPECT_EQ(encodeBin(p, st.get()), StatusOk);
    EXPECT_EQ(zoriCABACEncodeBin_H264(uint32_t(s.flagCtx[i]), 1, st.get()), StatusOk);
    EXPECT_EQ(zoriCABACEncodeBinBypass_H264(uint32_t(i & 1), st.get()), StatusOk);
    EXPECT_EQ(encodeBlock(s.blocks[i], s.wide, st.get()), StatusOk);
  }
  EXPECT_EQ(zoriCABACEncodeBin_H264(276, 1, st.get()), StatusOk);
  // Taken after the end-of-slice bin but before termination, the point that readBack's final
  // comparison corresponds to.
  const auto ctxEnd = contexts(st.get());
  uint32_t n = 0;
  EXPECT_EQ(zoriCABACTerminateSlice_H264(&n, st.get()), StatusOk);
  out.bytes.assign(buf.data(), buf.data() + n);
  EXPECT_TRUE(buf.guardsIntact());
  const auto log = readBack(s, out.bytes, headerBytes(bitOffset), out.ctx0, ctxEnd);
  // The reference starts from the same header, bit offset and initial contexts, so the comparison
  // covers the header bytes as well as the slice data.
  ReferenceEncoder ref(hdr.data(), bitOffset, out.ctx0.data());
  for (const Bin& b : log) ref.encode(b);
  EXPECT_EQ(ref.bytes(), out.bytes);
  return out;
}

TEST(CabacResidual, RandomBlocksOfEveryCategoryRoundTrip) {
  zt::reseed(3);
  int perCat[6] = {};
  for (int trial = 0; trial < 40; ++trial) {
    const uint32_t bitOffset = uint32_t(zt::randInt(0, 40));
    const auto hdr = zt::randomVector<uint8_t>(headerBytes(bitOffset), 0, 255);
    const SliceScript s = randomSlice(size_t(zt::randInt(1, 60)));
    codeSlice(s, bitOffset, hdr, 64 + 400 * s.blocks.size());
    ASSERT_FALSE(::testing::Test::HasFailure()) << "trial " << trial;
    for (const auto& b : s.blocks) ++perCat[b.cat];
  }
  // Makes sure the random draw really exercised each category, so the test can't pass by leaving
  // one out.
  for (int c = 0; c < 6; ++c) EXPECT_GT(perCat[c], 20) << c;
}

// ---- checks ----------------------------------------------------------------

TEST(CabacResidual, CheckOrderNothingWritten) {
  Buf buf(64);
  StateMem st;
  ASSERT_EQ(zoriCABACInit_H264(st.get(), buf.data(), 7, 64, 26, 1), StatusOk);
  zt::GuardPage page16(16 * 2), page64(64 * 4);
  int16_t* c16 = page16.as<int16_t>();
  int32_t* c32 = page64.as<int32_t>();
  // The patterns place zeros where the last two cases need them: c16[3] is 3 % 3 = 0, and c32[2]
  // is 2 % 5 - 2 = 0.
  for (int i = 0; i < 16; ++i) c16[i] = int16_t(i % 3);
  for (int i = 0; i < 64; ++i) c32[i] = i % 5 - 2;
  zt::Snapshot snap;
  // One snapshot serves all the cases, so a write made by any refused call shows up from that case
  // on.
  snap.add(st.get(), st.bytes()).add(buf.data(), 64);
  // Many rows break several rules at once, and want names the check that must answer first. For
  // example, shift 1 with category 4 and lastIdx 99 must give StatusBadArgument for the shift, not
  // StatusOutOfRange for the index.
  struct Case {
    const char* what;
    bool wide;
    const void* coeffs;
    uint32_t lastIdx, cat;
    int32_t shift;
    uint32_t frame;
    bool nullState;
    ZorStatus want;
  };
  const Case cases[] = {
      {"null coefficients first", false, nullptr, 99, 9, 5, 9, true, StatusNullPointer},
      {"null state", true, c32, 99, 9, 5, 9, true, StatusNullPointer},
      {"category 6 before frame flag", false, c16, 99, 6, 5, 2, false, StatusOutOfRange},
      {"frame flag 2 before shift", true, c32, 99, 2, 5, 2, false, StatusOutOfRange},
      {"shift with category 2", false, c16, 0, 2, 1, 1, false, StatusBadArgument},
      {"shift 2 with chroma DC", true, c32, 0, 3, 2, 1, false, StatusBadArgument},
      {"shift -1 with chroma DC", true, c32, 0, 3, -1, 1, false, StatusBadArgument},
      {"shift before lastIdx", false, c16, 99, 4, 1, 1, false, StatusBadArgument},
      {"lastIdx 16 in a luma 4x4 block", false, c16, 16, 2, 0, 1, false, StatusOutOfRange},
      {"lastIdx 15 in an AC block", false, c16, 15, 1, 0, 1, false, StatusOutOfRange},
      {"lastIdx 4 in 4:2:0 chroma DC", true, c32, 4, 3, 0, 0, false, StatusOutOfRange},
      {"lastIdx 8 in 4:2:2 chroma DC", true, c32, 8, 3, 1, 0, false, StatusOutOfRange},
      {"lastIdx 64 in luma 8x8", true, c32, 64, 5, 0, 0, false, StatusOutOfRange},
      {"lastIdx 0xFFFFFFFF", true, c32, 0xFFFFFFFFu, 5, 0, 0, false, StatusOutOfRange},
      {"zero at lastIdx (16s)", false, c16, 3, 2, 0, 1, false, StatusBadArgument},
      {"zero at lastIdx (32s)", true, c32, 2, 5, 0, 1, false, StatusBadArgument},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CabacEncoderState* s = c.nullState ? nullptr : st.get();
    const ZorStatus got =
        c.wide ? zoriCABACEncodeResidualBlock_H264_32s(static_cast<const int32_t*>(c.coeffs), c.lastIdx, c.cat,
                                                       c.shift, c.frame, s)
               : zoriCABACEncodeResidualBlock_H264_16s(static_cast<const int16_t*>(c.coeffs), c.lastIdx, c.cat,
                                                       c.shift, c.frame, s);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(snap.changes(), std::string());
  }
}

// ---- refusal ------------------------------------------------------------------
// ---- refusal ------------------------------------------------------------------

struct RefusalCounts {
  int refusals = 0;
  int undoneCarries = 0;  // refused blocks that had carried into earlier bytes
  int multiByte = 0;      // ... into more than one of them
};

// Codes the slice into a buffer of `size` bytes, moving to a larger one
// after each refusal: a refused block leaves the state and the bytes before
// its first word as they were, and the end result is the uninterrupted run.
void codeSized(const SliceScript& s, uint32_t bitOffset, const std::vector<uint8_t>& hdr,
               const std::vector<uint8_t>& whole, uint32_t size, RefusalCounts& counts) {
  // Outgrown buffers are kept until the end so that the guards of every one can be checked after
  // the last write.
  std::vector<std::unique_ptr<Buf>> bufs;
  bufs.push_back(std::make_unique<Buf>(size));
  std::copy_n(hdr.begin(), hdr.size(), bufs.back()->data());
  uint32_t cur = size;
  StateMem st;
  ASSERT_EQ(zoriCABACInit_H264(st.get(), bufs.back()->data(), bitOffset, size, 24, -1), StatusOk);
  auto grow = [&] {
    bufs.push_back(std::make_unique<Buf>(cur + 64));
    // The whole old buffer is copied before the state is pointed at the new one, because a later
    // carry may still change bytes already written. The copy uses the old cur, so cur may grow
    // only afterwards.
    std::memcpy(bufs.back()->data(), bufs[bufs.size() - 2]->data(), cur);
    cur += 64;
    ASSERT_EQ(zoriCABACSetStream_H264(bufs.back()->data(), cur, st.get()), StatusOk);
  };
  auto retry = [&](const std::function<ZorStatus()>& f) {
    // Simply repeating the call is valid only because a refused call must leave no trace; a
    // partial effect would put a bin into the stream twice and break the final comparison.
    for (int k = 0; k < 100 && f() != StatusOk; ++k) grow();
  };
  for (size_t i = 0; i < s.blocks.size(); ++i) {
    for (const Bin& p : s.prelude[i]) retry([&] { return encodeBin(p, st.get()); });
    retry([&] { return zoriCABACEncodeBin_H264(uint32_t(s.flagCtx[i]), 1, st.get()); });
    retry([&] { return zoriCABACEncodeBinBypass_H264(uint32_t(i & 1), st.get()); });
    // State and bytes are saved right before the block, after its flag and bypass bin, since the
    // refusal has to return to exactly this point.
    const auto before = st.copy();
    const auto bufBefore = std::vector<uint8_t>(bufs.back()->data(), bufs.back()->data() + cur);
    const ZorStatus r = encodeBlock(s.blocks[i], s.wide, st.get());
    if (r == StatusOk) continue;
    ASSERT_EQ(r, StatusOutputOverflow);
    ++counts.refusals;
    EXPECT_EQ(st.copy(), before);
    const intptr_t w0 = zorvc::cabac::wordOffset(st.get());
    // The word offset is negative while the current word lies before the buffer. Clamping it to 0
    // then leaves no earlier bytes to compare.
    const size_t head = size_t(std::max<intptr_t>(w0, 0));
    EXPECT_TRUE(std::equal(bufBefore.begin(), bufBefore.begin() + long(head), bufs.back()->data()));
    // Did the block carry into the bytes before w0? Code it on a copy of
    // the state in a large scratch buffer and compare.
    StateMem scratch;
    // The scratch run starts from the saved state and bytes, so it shows what the block would have
    // written had there been room.
    std::memcpy(scratch.get(), before.data(), before.size());
    Buf big(cur + 4096);
    std::memcpy(big.data(), bufBefore.data(), cur);
    ASSERT_EQ(zoriCABACSetStream_H264(big.data(), cur + 4096, scratch.get()), StatusOk);
    ASSERT_EQ(encodeBlock(s.blocks[i], s.wide, scratch.get()), StatusOk);
    size_t changed = 0;
    // Only bytes before the first word count. A carry adds 1 to the byte just before it and moves
    // on through bytes of 0xFF: 12 FF becomes 13 00, which counts as two changed bytes.
    for (size_t j = 0; j < head; ++j) changed += bufBefore[j] != big.data()[j];
    counts.undoneCarries += changed > 0;
    counts.multiByte += changed > 1;
    // Now the block is coded for real, growing the buffer until it fits, so that the rest of the
    // slice can follow.
    retry([&] { return encodeBlock(s.blocks[i], s.wide, st.get()); });
  }
  retry([&] { return zoriCABACEncodeBin_H264(276, 1, st.get()); });
  uint32_t count = 0;
  // Termination writes the remaining bits and can be refused as well. One growth of 64 bytes has
  // to be enough for it.
  if (zoriCABACTerminateSlice_H264(&count, st.get()) != StatusOk) {
    grow();
    ASSERT_EQ(zoriCABACTerminateSlice_H264(&count, st.get()), StatusOk);
  }
  ASSERT_EQ(count, whole.size());
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), bufs.back()->data())) << "size " << size;
  for (const auto& b : bufs) EXPECT_TRUE(b->guardsIntact());
}

TEST(CabacResidual, RefusedBlocksAtEveryBufferSize) {
  zt::reseed(4);
  RefusalCounts counts;
  for (int trial = 0; trial < 12; ++trial) {
    const uint32_t bitOffset = trial % 3 == 0 ? 0 : uint32_t(zt::randInt(1, 40));
    const auto hdr = zt::randomVector<uint8_t>(headerBytes(bitOffset), 0, 255);
    const SliceScript s = randomSlice(12);
    const CodedSlice whole = codeSlice(s, bitOffset, hdr, 64 + 400 * s.blocks.size());
    // The smallest size is the header rounded up to a multiple of 4, and at least 4. Six header
    // bytes give 8, and none gives 4.
    const uint32_t first = uint32_t(std::max<size_t>(4, (headerBytes(bitOffset) + 3) & ~size_t(3)));
    for (uint32_t size = first; size <= whole.bytes.size() + 8; size += 4)
      codeSized(s, bitOffset, hdr, whole.bytes, size, counts);
    ASSERT_FALSE(::testing::Test::HasFailure()) << "trial " << trial;
  }
  // Guards against a run in which nearly every block fitted and the refusal path was hardly
  // tested.
  EXPECT_GT(counts.refusals, 100);
}

// Blocks that carry back past their first word, refused at the sizes just
// after it, so that the carry must be taken back.
TEST(CabacResidual, RefusalTakesBackACarryIntoEarlierBytes) {
  zt::reseed(5);
  RefusalCounts counts;
  const std::vector<uint8_t> hdr{0x55};
  // Stops once there are 20 undone carries and 5 that crossed several bytes, or after 2000 trials,
  // because such blocks turn up by chance.
  for (int trial = 0; trial < 2000 && (counts.undoneCarries < 20 || counts.multiByte < 5); ++trial) {
    // Odd trials look for natural carries in 40 blocks; even trials build one block behind a long
    // run of outstanding bits.
    SliceScript s = randomSlice(trial % 2 ? 40 : 1);
    if (s.blocks.size() == 1) {
      // A long run of outstanding bits just before the block.
      Buf tmp(64);
      StateMem init;
      ASSERT_EQ(zoriCABACInit_H264(init.get(), tmp.data(), 8, 64, 24, -1), StatusOk);
      const auto ctx0 = contexts(init.get());
      // The mirror takes the same bins from the same starting state as the real encoder, so
      // pendingRun can work from the coder state reached after the random prelude.
      ReferenceEncoder mirror(hdr.data(), 8, ctx0.data());
      for (const Bin& b : randomScript(size_t(zt::randInt(0, 200)))) {
        mirror.encode(b);
        s.prelude[0].push_back(b);
      }
      const auto run = pendingRun(mirror, int(zt::randInt(8, 40)));
      // The run goes last in the prelude so that its bits are still undecided when the block
      // begins; only the flag and one bypass bin come between.
      s.prelude[0].insert(s.prelude[0].end(), run.begin(), run.end());
    }
    // Find blocks whose coding changed bytes before their first word.
    Buf buf(64 + 400 * s.blocks.size());
    StateMem st;
    ASSERT_EQ(zoriCABACInit_H264(st.get(), buf.data(), 8, uint32_t(buf.size()), 24, -1), StatusOk);
    std::vector<intptr_t> crossing;
    for (size_t i = 0; i < s.blocks.size(); ++i) {
      for (const Bin& p : s.prelude[i]) ASSERT_EQ(encodeBin(p, st.get()), StatusOk);
      ASSERT_EQ(zoriCABACEncodeBin_H264(uint32_t(s.flagCtx[i]), 1, st.get()), StatusOk);
      ASSERT_EQ(zoriCABACEncodeBinBypass_H264(uint32_t(i & 1), st.get()), StatusOk);
      const intptr_t w0 = zorvc::cabac::wordOffset(st.get());
      // A carry passes through the byte just before the first word before it can reach any earlier
      // one, so watching that single byte is enough.
      const uint8_t lastByte = w0 > 0 ? buf.data()[w0 - 1] : 0;
      ASSERT_EQ(encodeBlock(s.blocks[i], s.wide, st.get()), StatusOk);
      if (w0 > 0 && buf.data()[w0 - 1] != lastByte) crossing.push_back(w0);
    }
    if (crossing.empty()) continue;
    const CodedSlice whole = codeSlice(s, 8, hdr, buf.size());
    // Tries six sizes from 4 to 24 bytes past the block's first word, where the block is likely to
    // run out of room after its carry has already happened.
    for (intptr_t w0 : crossing)
      for (uint32_t size = uint32_t(w0) + 4; size <= uint32_t(w0) + 24; size += 4)
        codeSized(s, 8, hdr, whole.bytes, size, counts);
    ASSERT_FALSE(::testing::Test::HasFailure()) << "trial " << trial;
  }
  // Without these two checks the test would pass even if no refused block had ever carried.
  EXPECT_GT(counts.undoneCarries, 0) << counts.refusals;
  EXPECT_GT(counts.multiByte, 0) << counts.undoneCarries;
}

// With no header the first block starts in the virtual word before the
// buffer: refusing it reads and writes nothing there.
TEST(CabacResidual, RefusalRightAfterInitWithoutHeader) {
  // The guard sits in front of the 8 bytes, so any access before the start of the buffer faults.
  zt::GuardPage page(8, zt::GuardPage::Side::Before);
  StateMem st;
  ASSERT_EQ(zoriCABACInit_H264(st.get(), page.data(), 0, 8, 26, 0), StatusOk);
  const auto before = st.copy();
  // The 64 sign bins alone cost one bit each and would fill all 8 bytes, so with the map and
  // prefixes added the block cannot fit.
  Block b = makeBlock(5, 0, true, std::vector<int64_t>(64, 9));
  EXPECT_EQ(encodeBlock(b, false, st.get()), StatusOutputOverflow);
  EXPECT_EQ(st.copy(), before);
}

}  // namespace
