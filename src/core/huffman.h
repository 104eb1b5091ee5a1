// Walk of a Huffman decode table: entries are leaves (value << 8 | give-back),
// links (index << 8 | 0x80) or empty (value 0xF0F1).
#pragma once
#include <cstdint>

#include "core/bitstream.h"

namespace zorvc {

constexpr int32_t kHuffmanEmptyValue = 0xF0F1;
constexpr int32_t kHuffmanEmptyEntry = 0x00F0F101;

// Follows links to a leaf; the cursor is left past every bit looked up
// (nothing given back). Returns the leaf entry.
inline int32_t huffmanLookup(const int32_t* table, WordCursor& c) {
  int32_t t = 0;
  for (;;) {
    int bits = table[t];
    uint32_t v = readBits(c, bits);
    int32_t entry = table[t + 1 + int32_t(v)];
    if (entry & 0x80) {
      t = entry >> 8;
      continue;
    }
    return entry;
  }
}

inline int32_t huffmanValue(int32_t entry) { return entry >> 8; }
inline int huffmanGiveBack(int32_t entry) { return entry & 0x7F; }

// Decodes one code: the value, with the give-back applied; on an empty entry
// returns false and leaves the cursor past the bits looked up.
inline bool huffmanDecode(const int32_t* table, WordCursor& c, int32_t* value) {
  int32_t entry = huffmanLookup(table, c);
  int32_t v = huffmanValue(entry);
  *value = v;
  if (v == kHuffmanEmptyValue) return false;
  giveBackBits(c, huffmanGiveBack(entry));
  return true;
}

}  // namespace zorvc
