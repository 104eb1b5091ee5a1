// Test side of the CABAC tests: the standard's arithmetic decoding engine
// and its bit-serial encoding engine (with outstanding bits), written plainly
// and independently of the library, plus a residual block parser.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cabactest {

// LPS range by pStateIdx and qCodIRangeIdx, as the standard tabulates it.
inline constexpr uint8_t kRangeTabLps[64][4] = {
    {128, 176, 208, 240}, {128, 167, 197, 227}, {128, 158, 187, 216}, {123, 150, 178, 205},
    {116, 142, 169, 195}, {111, 135, 160, 185}, {105, 128, 152, 175}, {100, 122, 144, 166},
    {95, 116, 137, 158},  {90, 110, 130, 150},  {85, 104, 123, 142},  {81, 99, 117, 135},
    {77, 94, 111, 128},   {73, 89, 105, 122},   {69, 85, 100, 116},   {66, 80, 95, 110},
    {62, 76, 90, 104},    {59, 72, 86, 99},     {56, 69, 81, 94},     {53, 65, 77, 89},
    {51, 62, 73, 85},     {48, 59, 69, 80},     {46, 56, 66, 76},     {43, 53, 63, 72},
    {41, 50, 59, 69},     {39, 48, 56, 65},     {37, 45, 54, 62},     {35, 43, 51, 59},
    {33, 41, 48, 56},     {32, 39, 46, 53},     {30, 37, 43, 50},     {29, 35, 41, 48},
    {27, 33, 39, 45},     {26, 31, 37, 43},     {24, 30, 35, 41},     {23, 28, 33, 39},
    {22, 27, 32, 37},     {21, 26, 30, 35},     {20, 24, 29, 33},     {19, 23, 27, 31},
    {18, 22, 26, 30},     {17, 21, 25, 28},     {16, 20, 23, 27},     {15, 19, 22, 25},
    {14, 18, 21, 24},     {14, 17, 20, 23},     {13, 16, 19, 22},     {12, 15, 18, 21},
    {12, 14, 17, 20},     {11, 14, 16, 19},     {11, 13, 15, 18},     {10, 12, 15, 17},
    {10, 12, 14, 16},     {9, 11, 13, 15},      {9, 11, 12, 14},      {8, 10, 12, 14},
    {8, 9, 11, 13},       {7, 9, 11, 12},       {7, 9, 10, 12},       {7, 8, 10, 11},
    {6, 8, 9, 11},        {6, 7, 9, 10},        {6, 7, 8, 9},         {2, 2, 2, 2},
};

// State transitions: (transIdxLPS, transIdxMPS) by pStateIdx.
inline constexpr uint8_t kTransIdx[64][2] = {
    {0, 1},   {0, 2},   {1, 3},   {2, 4},   {2, 5},   {4, 6},   {4, 7},   {5, 8},   {6, 9},   {7, 10},
    {8, 11},  {9, 12},  {9, 13},  {11, 14}, {11, 15}, {12, 16}, {13, 17}, {13, 18}, {15, 19}, {15, 20},
    {16, 21}, {16, 22}, {18, 23}, {18, 24}, {19, 25}, {19, 26}, {21, 27}, {21, 28}, {22, 29}, {22, 30},
    {23, 31}, {24, 32}, {24, 33}, {25, 34}, {26, 35}, {26, 36}, {27, 37}, {27, 38}, {28, 39}, {29, 40},
    {29, 41}, {30, 42}, {30, 43}, {30, 44}, {31, 45}, {32, 46}, {32, 47}, {33, 48}, {33, 49}, {33, 50},
    {34, 51}, {34, 52}, {35, 53}, {35, 54}, {35, 55}, {36, 56}, {36, 57}, {36, 58}, {37, 59}, {37, 60},
    {37, 61}, {38, 62}, {38, 62}, {63, 63},
};

// `state` indexes both tables above and so must stay within 0..63. `mps` is 0 or 1.
struct Context {
  int state = 0;
  int mps = 0;
};

// Bits 0 to 5 hold the state and bit 6 the MPS, so 74 (64 + 10) gives state 10 with MPS 1. Bit 7
// is ignored and comes back as 0 from byteFromContext.
inline Context contextFromByte(uint8_t b) { return Context{b & 63, (b >> 6) & 1}; }
inline uint8_t byteFromContext(const Context& c) { return uint8_t(c.state | c.mps << 6); }

enum class BinKind { Regular, Bypass, Terminate };
struct Bin {
  BinKind kind;
  int ctx;  // regular bins
  int value;
};

constexpr int kEndOfSliceCtx = 276;

// Decoding engine over a byte buffer, starting at byte `start`.
class Decoder {
 public:
  // `ctxBytes` must hold 460 packed contexts. `data` is kept by pointer, so the buffer has to
  // outlive the decoder.
  Decoder(const uint8_t* data, size_t size, size_t start, const uint8_t* ctxBytes)
      : data_(data), size_(size), pos_(start * 8) {
    for (int i = 0; i < 460; ++i) ctx[i] = contextFromByte(ctxBytes[i]);
    range_ = 510;
    offset_ = readBits(9);
  }

  int decision(int ctxIdx) {
    Context& c = ctx[ctxIdx];
    // Marks the state the bin is coded with, so it has to come before the transition below.
    seen[c.state][c.mps] = true;
    // Between bins the range lies in 256..510, so bits 6 and 7 name its quarter: 256 gives 0 and
    // 510 gives 3.
    const int q = (range_ >> 6) & 3;
    const int rLps = kRangeTabLps[c.state][q];
    range_ -= rLps;
    int bin;
    // The LPS owns the upper part of the interval. With state 0, MPS 0, range 510 and offset 300,
    // rLps is 240 and the range drops to 270; 300 is not below it, so the bin is 1, the offset
    // becomes 30 and the range 240, which renorm doubles to 480.
    if (offset_ >= range_) {
      bin = 1 - c.mps;
      offset_ -= range_;
      range_ = rLps;
      // The test needs the old state: after the transition a context coming from state 1 would
      // also show 0 and flip wrongly.
      if (c.state == 0) c.mps = 1 - c.mps;
      c.state = kTransIdx[c.state][0];
    } else {
      bin = c.mps;
      c.state = kTransIdx[c.state][1];
    }
    renorm();
    record(BinKind::Regular, ctxIdx, bin);
    return bin;
  }

  int bypass() {
    // Doubling the offset stands in for halving the range, so the range stays as it is and no
    // renorm follows. With range 300, offset 200 and a next bit of 1, the offset becomes 401,
    // giving bin 1 and offset 101.
    offset_ = (offset_ << 1) | readBit();
    int bin = 0;
    if (offset_ >= range_) {
      bin = 1;
      offset_ -= range_;
    }
    record(BinKind::Bypass, 0, bin);
    return bin;
  }

  // end_of_slice_flag. After a 1 the last bit read is the stop bit.
  int terminate() {
    range_ -= 2;
    int bin = 0;
    if (offset_ >= range_) {
      bin = 1;
    } else {
      renorm();
    }
    record(BinKind::Terminate, kEndOfSliceCtx, bin);
    return bin;
  }

  // Uses just the kind and context of `b`; its value is ignored, and the caller compares it with
  // the returned bin.
  int decode(const Bin& b) {
    switch (b.kind) {
      case BinKind::Regular: return decision(b.ctx);
      case BinKind::Bypass: return bypass();
      default: return terminate();
    }
  }

  // Position from the start of the buffer, so it includes the `start` bytes and the 9 bits read by
  // the constructor, and goes on counting past the end.
  size_t bitsRead() const { return pos_; }
  bool overran() const { return overran_; }

  Context ctx[460];
  bool seen[64][2] = {};
  std::vector<Bin> log;  // every bin decoded, in order

 private:
  int readBit() {
    if (pos_ >= size_ * 8) {
      overran_ = true;
      ++pos_;
      return 0;
    }
    // Most significant bit first: position 10 is byte 1, shifted right by 5.
    const int b = (data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1;
    ++pos_;
    return b;
  }
  int readBits(int n) {
    int v = 0;
    while (n--) v = (v << 1) | readBit();
    return v;
  }
  // Brings the range back to at least 256, reading one bit per doubling. An LPS range of 6 takes
  // six steps and ends at 384.
  void renorm() {
    while (range_ < 256) {
      range_ <<= 1;
      offset_ = (offset_ << 1) | readBit();
    }
  }
  void record(BinKind k, int c, int v) { log.push_back(Bin{k, c, v}); }

  const uint8_t* data_;
  size_t size_;
  size_t pos_;
  int range_ = 0, offset_ = 0;
  bool overran_ = false;
};

// Bit-serial encoding engine writing after a header of `headerBits` bits.
class ReferenceEncoder {
 public:
  ReferenceEncoder(const uint8_t* header, uint32_t headerBits, const uint8_t* ctxBytes) {
    for (uint32_t i = 0; i < headerBits; ++i) writeBit((header[i >> 3] >> (7 - (i & 7))) & 1);
    while (bits_.size() % 8) writeBit(1);  // cabac_alignment_one_bit
    // The header is padded to whole bytes by now; placedBits uses this as its lower bound.
    headerBytes_ = bits_.size() / 8;
    for (int i = 0; i < 460; ++i) ctx[i] = contextFromByte(ctxBytes[i]);
  }

  // Splits the interval and moves the context exactly as Decoder::decision does; any difference
  // would make the two drift apart. `low_` is the bottom of the interval, so an LPS moves it up
  // past the MPS part.
  void decision(int ctxIdx, int bin) {
    Context& c = ctx[ctxIdx];
    const int rLps = kRangeTabLps[c.state][(range_ >> 6) & 3];
    range_ -= rLps;
    if (bin != c.mps) {
      low_ += range_;
      range_ = rLps;
      if (c.state == 0) c.mps = 1 - c.mps;
      c.state = kTransIdx[c.state][0];
    } else {
      c.state = kTransIdx[c.state][1];
    }
    renorm();
  }

  void bypass(int bin) {
    // Doubles `low_` before the choice, so the limits are 1024 and 512, twice those in renorm.
    // With low 300, range 400 and bin 1 it reaches 1000, which is still undecided: low becomes 488
    // and one more bit is outstanding.
    low_ <<= 1;
    if (bin) low_ += range_;
    if (low_ >= 1024) {
      putBit(1);
      low_ -= 1024;
    } else if (low_ < 512) {
      putBit(0);
    } else {
      low_ -= 512;
      ++outstanding_;
    }
  }

  void terminate(int bin) {
    range_ -= 2;
    if (bin) {
      low_ += range_;
      range_ = 2;
      // A range of 2 takes seven doublings to reach 256, which pushes out the bits that tell the
      // terminating interval apart.
      renorm();
      // Goes through putBit to settle the outstanding bits; the bits after it can then be written
      // directly.
      putBit((low_ >> 9) & 1);
      writeBit((low_ >> 8) & 1);
      writeBit(1);  // ((low >> 7) & 3) | 1: its low bit is the stop bit
      while (bits_.size() % 8) writeBit(0);
    } else {
      renorm();
    }
  }

  void encode(const Bin& b) {
    switch (b.kind) {
      case BinKind::Regular: decision(b.ctx, b.value); break;
      case BinKind::Bypass: bypass(b.value); break;
      default: terminate(b.value);
    }
  }

  // Bits placed so far: header bytes, written bits and outstanding ones,
  // without the dropped first bit.
  uint32_t placedBits() const {
    // Each doubling step adds one bit, stored or outstanding, and the first one is dropped. Before
    // the first step this would be one less than the header, hence the clamp below.
    const int64_t n = int64_t(bits_.size()) + outstanding_ - (firstBit_ ? 1 : 0);
    return uint32_t(n < int64_t(headerBytes_ * 8) ? headerBytes_ * 8 : n);
  }

  // Leaves out outstanding bits, since their values are not known yet; terminate(1) settles them
  // and fills the last byte.
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out((bits_.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits_.size(); ++i) out[i >> 3] |= uint8_t(bits_[i] << (7 - (i & 7)));
    return out;
  }

  // Bits whose value waits for a later carry decision.
  int outstanding() const { return outstanding_; }

  Context ctx[460];

 private:
  void renorm() {
    while (range_ < 256) {
      if (low_ < 256) {
        putBit(0);
      } else if (low_ >= 512) {
        low_ -= 512;
        putBit(1);
      } else {
        // The interval straddles the midpoint, so the bit depends on a later carry. It is counted
        // here and written by putBit as the inverse of the next decided bit.
        low_ -= 256;
        ++outstanding_;
      }
      range_ <<= 1;
      low_ <<= 1;
    }
  }
  void putBit(int b) {
    // The first bit is the top of a ten-bit `low_` and can only be 0, because the interval starts
    // as 0..510. The decoder starts with nine bits, so writing it would shift the stream by one.
    if (firstBit_)
      firstBit_ = false;
    else
      writeBit(b);
    // With three bits outstanding, a 1 is written as 1000 and a 0 as 0111.
    for (; outstanding_ > 0; --outstanding_) writeBit(1 - b);
  }
  void writeBit(int b) { bits_.push_back(uint8_t(b)); }

  std::vector<uint8_t> bits_;
  size_t headerBytes_ = 0;
  int low_ = 0, range_ = 510, outstanding_ = 0;
  bool firstBit_ = true;
};

// ---- residual blocks --------------------------------------------------------

// Context index increments of the 8x8 map flags by coefficient index:
// {significance frame, significance field, last}.
inline constexpr uint8_t kInc8x8[63][3] = {
    {0, 0, 0},   {1, 1, 1},   {2, 1, 1},   {3, 2, 1},   {4, 2, 1},   {5, 3, 1},   {5, 3, 1},   {4, 4, 1},
    {4, 5, 1},   {3, 6, 1},   {3, 7, 1},   {4, 7, 1},   {4, 7, 1},   {4, 8, 1},   {5, 4, 1},   {5, 5, 1},
    {4, 6, 2},   {4, 9, 2},   {4, 10, 2},  {4, 10, 2},  {3, 8, 2},   {3, 11, 2},  {6, 12, 2},  {7, 11, 2},
    {7, 9, 2},   {7, 9, 2},   {8, 10, 2},  {9, 10, 2},  {10, 8, 2},  {9, 11, 2},  {8, 12, 2},  {7, 11, 2},
    {7, 9, 3},   {6, 9, 3},   {11, 10, 3}, {12, 10, 3}, {13, 8, 3},  {11, 11, 3}, {6, 12, 3},  {7, 11, 3},
    {8, 9, 4},   {9, 9, 4},   {14, 10, 4}, {10, 10, 4}, {9, 8, 4},   {8, 13, 4},  {6, 13, 4},  {11, 9, 4},
    {12, 9, 5},  {13, 10, 5}, {11, 10, 5}, {6, 8, 5},   {9, 13, 6},  {14, 13, 6}, {10, 9, 6},  {9, 9, 6},
    {11, 10, 7}, {12, 10, 7}, {13, 14, 7}, {11, 14, 7}, {14, 14, 8}, {10, 14, 8}, {12, 14, 8},
};

struct BlockCtx {
  int maxNumCoeff;
  int sig, last, abs;  // ctxIdxOffset + ctxBlockCatOffset
};

// Context bases of one block category from the offsets of the syntax
// elements and of the block categories.
inline BlockCtx blockCtx(int cat, int chromaDcShift, bool frame) {
  // `cat` must be 0..5. Category 5 has bases of its own below, so its entries here are unused.
  static constexpr int kCatOffsetMap[6] = {0, 15, 29, 44, 47, 0};
  static constexpr int kCatOffsetAbs[6] = {0, 10, 20, 30, 39, 0};
  static constexpr int kMaxNum[6] = {16, 15, 16, 4, 15, 64};
  BlockCtx b;
  b.maxNumCoeff = cat == 3 ? 4 * (1 << chromaDcShift) : kMaxNum[cat];
  if (cat < 5) {
    // For category 2 in a frame this gives sig 134, last 195 and abs 247.
    b.sig = (frame ? 105 : 277) + kCatOffsetMap[cat];
    b.last = (frame ? 166 : 338) + kCatOffsetMap[cat];
    b.abs = 227 + kCatOffsetAbs[cat];
  } else {
    b.sig = frame ? 402 : 436;
    b.last = frame ? 417 : 451;
    b.abs = 426;
  }
  return b;
}

// residual_block_cabac after coded_block_flag: the block's coefficient list.
inline std::vector<int64_t> decodeResidualBlock(Decoder& d, int cat, int chromaDcShift, bool frame) {
  const BlockCtx b = blockCtx(cat, chromaDcShift, frame);
  const int numC8x8 = 1 << chromaDcShift;
  std::vector<int64_t> coeff(b.maxNumCoeff, 0);
  std::vector<bool> significant(b.maxNumCoeff, false);
  int numCoeff = b.maxNumCoeff;
  for (int i = 0; i < numCoeff - 1; ++i) {
    int sigInc = i, lastInc = i;
    // Chroma DC shares contexts between positions: with eight coefficients, indexes 0 and 1 use 0,
    // 2 and 3 use 1, and the rest use 2.
    if (cat == 3) sigInc = lastInc = i / numC8x8 < 2 ? i / numC8x8 : 2;
    if (cat == 5) {
      sigInc = kInc8x8[i][frame ? 0 : 1];
      lastInc = kInc8x8[i][2];
    }
    significant[i] = d.decision(b.sig + sigInc);
    // The last flag is in the stream only after a significant coefficient, so the short circuit
    // keeps the bins in step.
    if (significant[i] && d.decision(b.last + lastInc)) {
      numCoeff = i + 1;
      break;
    }
  }
  // If no last flag was 1, the final position has no flag of its own and must be nonzero.
  significant[numCoeff - 1] = true;
  int numEq1 = 0, numGt1 = 0;
  // Levels are coded from the highest frequency down, and the counts of levels already decoded
  // choose the next contexts.
  for (int i = numCoeff - 1; i >= 0; --i) {
    if (!significant[i]) continue;
    // Prefix: truncated unary, at most 14 ones.
    int prefix = 0;
    while (prefix < 14) {
      // The first bin uses 0 once a magnitude above 1 has occurred, otherwise 1 plus the ones so
      // far, up to 4: after two ones it is 3. Later bins use 5 plus the count of larger
      // magnitudes, capped at 4, or at 3 for chroma DC.
      const int inc = prefix == 0 ? (numGt1 != 0 ? 0 : (1 + numEq1 < 4 ? 1 + numEq1 : 4))
                                  : 5 + (numGt1 < 4 - (cat == 3) ? numGt1 : 4 - (cat == 3));
      if (!d.decision(b.abs + inc)) break;
      ++prefix;
    }
    int64_t absMinus1 = prefix;
    if (prefix == 14) {  // Exp-Golomb suffix of order 0
      int64_t suffix = 0;
      int k = 0;
      // Each 1 adds a power of two and widens the remainder by a bit. Bypass bins 1, 0, 1 give 1 +
      // 1 = 2, so absMinus1 is 16 and the magnitude 17.
      while (d.bypass()) {
        suffix += int64_t(1) << k;
        ++k;
        // Bounds the loop and keeps the shifts within 64 bits. Levels decoded so far are returned,
        // with the others left at 0.
        if (k > 40) return coeff;  // corrupt stream
      }
      while (k--) suffix += int64_t(d.bypass()) << k;
      absMinus1 += suffix;
    }
    if (absMinus1 == 0)
      ++numEq1;
    else
      ++numGt1;
    coeff[i] = d.bypass() ? -(absMinus1 + 1) : absMinus1 + 1;
  }
  return coeff;
}

}  // namespace cabactest
