// Coefficient codes of H.261: the run/level words (sign bit excluded), the
// 14-bit decode lookup and the pairs the writers code from the table.
#pragma once
#include <cstdint>

#include "legacy/mpeg4/tcoef_tables.h"

namespace zorvc::h261 {

struct RunLevelCode {
  uint8_t run, level;
  const char* bits;
};

inline constexpr RunLevelCode TcoefCodes[63] = {
    {0, 1, "11"},           {0, 2, "0100"},         {0, 3, "00101"},        {0, 4, "0000110"},
    {0, 5, "00100110"},     {0, 6, "00100001"},     {0, 7, "0000001010"},   {0, 8, "000000011101"},
    {0, 9, "000000011000"}, {0, 10, "000000010011"}, {0, 11, "000000010000"}, {0, 12, "0000000011010"},
    {0, 13, "0000000011001"}, {0, 14, "0000000011000"}, {0, 15, "0000000010111"}, {1, 1, "011"},
    {1, 2, "000110"},       {1, 3, "00100101"},     {1, 4, "0000001100"},   {1, 5, "000000011011"},
    {1, 6, "0000000010110"}, {1, 7, "0000000010101"}, {2, 1, "0101"},       {2, 2, "0000100"},
    {2, 3, "0000001011"},   {2, 4, "000000010100"}, {2, 5, "0000000010100"}, {3, 1, "00111"},
    {3, 2, "00100100"},     {3, 3, "000000011100"}, {3, 4, "0000000010011"}, {4, 1, "00110"},
    {4, 2, "0000001111"},   {4, 3, "000000010010"}, {5, 1, "000111"},       {5, 2, "0000001001"},
    {5, 3, "0000000010010"}, {6, 1, "000101"},      {6, 2, "000000011110"}, {7, 1, "000100"},
    {7, 2, "000000010101"}, {8, 1, "0000111"},      {8, 2, "000000010001"}, {9, 1, "0000101"},
    {9, 2, "0000000010001"}, {10, 1, "00100111"},   {10, 2, "0000000010000"}, {11, 1, "00100011"},
    {12, 1, "00100010"},    {13, 1, "00100000"},    {14, 1, "0000001110"},  {15, 1, "0000001101"},
    {16, 1, "0000001000"},  {17, 1, "000000011111"}, {18, 1, "000000011010"}, {19, 1, "000000011001"},
    {20, 1, "000000010111"}, {21, 1, "000000010110"}, {22, 1, "0000000011111"}, {23, 1, "0000000011110"},
    {24, 1, "0000000011101"}, {25, 1, "0000000011100"}, {26, 1, "0000000011011"},
};
inline constexpr uint8_t kEndOfBlockRun1 = 127;

// Entry: run + 1 (127: end of block), |level|, length with the sign bit
// (end of block: 2, no sign); length 0 marks no code.
struct Entry {
  uint8_t run1, level, length;
};

// By the next 14 bits v: v >= 0xA00 at v >> 9, 0x200..0x9FF at v >> 6,
// 0x20..0xFF at v >> 1; 0x100..0x1FF is the escape, below 0x20 no code.
struct DecodeTable {
  Entry high[32];
  Entry mid[40];
  Entry low[128];

  constexpr const Entry& lookup(uint32_t v) const {
    return v >= 0xA00 ? high[v >> 9] : v >= 0x200 ? mid[v >> 6] : low[v >> 1];
  }
};

constexpr DecodeTable buildDecodeTable() {
  DecodeTable t{};
  auto fill = [&t](uint32_t value, int len, Entry e) {
    for (uint32_t v = value << (14 - len); v < (value + 1) << (14 - len); ++v) {
      if (v >= 0xA00) t.high[v >> 9] = e;
      else if (v >= 0x200) t.mid[v >> 6] = e;
      else if (v >= 0x20 && v < 0x100) t.low[v >> 1] = e;
    }
  };
  for (const RunLevelCode& c : TcoefCodes) {
    const int len = mpeg4::codeLength(c.bits) + 1;
    fill(mpeg4::codeValue(c.bits), len - 1, Entry{uint8_t(c.run + 1), c.level, uint8_t(len)});
  }
  fill(0b10, 2, Entry{kEndOfBlockRun1, 0, 2});
  return t;
}

inline constexpr DecodeTable TcoefDecodeTable = buildDecodeTable();

// Writers' codes by (run, |level|): the word with a zero sign bit and its
// length with that bit; length 0 where the pair is escaped. The table pairs
// are level 1 runs 0..26, level 2 runs 0..10, level 3 runs 0..5, level 4
// runs 0..3, level 5 runs 0..1 and run 0 levels 6..15.
struct EncodeEntry {
  uint16_t code;
  uint8_t length;
};
struct EncodeTable {
  EncodeEntry e[27][16];
};

constexpr bool codedFromTable(int run, int level) {
  constexpr int maxRun[6] = {0, 26, 10, 5, 3, 1};
  return level >= 1 && level <= 15 && (level <= 5 ? run <= maxRun[level] : run == 0);
}

constexpr EncodeTable buildEncodeTable() {
  EncodeTable t{};
  for (const RunLevelCode& c : TcoefCodes) {
    if (codedFromTable(c.run, c.level))
      t.e[c.run][c.level] = {uint16_t(mpeg4::codeValue(c.bits) << 1), uint8_t(mpeg4::codeLength(c.bits) + 1)};
  }
  return t;
}

inline constexpr EncodeTable TcoefEncodeTable = buildEncodeTable();

}  // namespace zorvc::h261
