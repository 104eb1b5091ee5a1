// Bit position in a stream of native-order 32-bit words, read from the most
// significant bit of each word. The index (31..0) names the next unread bit.
#pragma once
#include <cstdint>

#include "zorvc/types.h"

namespace zorvc {

struct WordCursor {
  const uint32_t* word;
  int32_t index;
};

// n bits (1..32) at the cursor, without moving it. Loads the next word only
// when the bits reach into it.
inline uint32_t peekBits(const WordCursor& c, int n) {
  uint64_t w = uint64_t(c.word[0]) << 32;
  if (n > c.index + 1) w |= c.word[1];
  return uint32_t((w << (31 - c.index)) >> (64 - n));
}

inline void skipBits(WordCursor& c, int n) {
  c.index -= n;
  if (c.index < 0) {
    c.index += 32;
    ++c.word;
  }
}

inline uint32_t readBits(WordCursor& c, int n) {
  uint32_t v = peekBits(c, n);
  skipBits(c, n);
  return v;
}

// Give back g bits (0..32).
inline void giveBackBits(WordCursor& c, int g) {
  c.index += g;
  if (c.index > 31) {
    c.index -= 32;
    --c.word;
  }
}

// Leading zero bits at the cursor, counting at most maxRun (1..64); the
// cursor does not move.
inline int countLeadingZeros(const WordCursor& c, int maxRun) {
  WordCursor t = c;
  int run = 0;
  while (run < maxRun) {
    int take = t.index + 1;  // bits left in the current word
    uint32_t bits = t.word[0] << (31 - t.index);
    if (bits != 0) {
      int lz = __builtin_clz(bits);
      if (lz < take) return run + lz < maxRun ? run + lz : maxRun;
    }
    run += take;
    t.index = 31;
    ++t.word;
  }
  return maxRun;
}

// The decoders take the index from the caller; one outside 31..0 is refused
// before anything is read (shifts by it are undefined, and give-backs from
// it would walk the word pointer back before the stream).
constexpr ZorStatus checkBitIndex(const int32_t* pBitOffset) {
  return uint32_t(*pBitOffset) > 31 ? StatusBadBitOffset : StatusOk;
}

inline WordCursor loadCursor(uint32_t* const* ppStream, const int32_t* pBitOffset) {
  return WordCursor{*ppStream, *pBitOffset};
}

inline void storeCursor(const WordCursor& c, uint32_t** ppStream, int32_t* pBitOffset) {
  *ppStream = const_cast<uint32_t*>(c.word);
  *pBitOffset = c.index;
}

}  // namespace zorvc
