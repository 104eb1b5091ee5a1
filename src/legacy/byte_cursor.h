// Byte-stream cursor of the legacy coefficient coders: a byte pointer and
// the count 0..7 of its bits already used, most significant bit first.
#pragma once
#include <cstdint>

#include "zorvc/types.h"

namespace zorvc {

// Checks shared by every function that takes a byte cursor, after its own
// pointer tests: the byte pointer, then the offset (unsigned, so negative
// offsets fail too).
inline ZorStatus checkByteCursor(uint8_t* const* ppStream, const int32_t* pBitOffset) {
  if (*ppStream == nullptr) return StatusNullPointer;
  if (static_cast<uint32_t>(*pBitOffset) > 7u) return StatusBadBitOffset;
  return StatusOk;
}

// Forward reader. Bytes are fetched one at a time and only when a peek needs
// them, so it never reads further than two bytes past the byte holding the
// last bit of the widest peek (24 bits at most).
class ByteReader {
 public:
  ByteReader(const uint8_t* p, int32_t k) : next_(p + 1), acc_(p[0] & (0xFFu >> k)), avail_(8 - k) {}

  // Next n bits (1..24) without consuming them.
  uint32_t peek(int n) {
    while (avail_ < n) {
      acc_ = (acc_ << 8) | *next_++;
      avail_ += 8;
    }
    return static_cast<uint32_t>(acc_ >> (avail_ - n)) & ((1u << n) - 1);
  }
  void skip(int n) { avail_ -= n; }  // after a peek of at least n bits
  uint32_t read(int n) {
    const uint32_t v = peek(n);
    skip(n);
    return v;
  }

  // Cursor of the next unread bit.
  void position(uint8_t** pp, int32_t* pk) const {
    const int32_t n = avail_;
    *pp = const_cast<uint8_t*>(next_) - (n >> 3) - ((n & 7) != 0);
    *pk = (8 - (n & 7)) & 7;
  }

 private:
  const uint8_t* next_;
  uint64_t acc_;
  int avail_;
};

// Writer: codes are gathered in an accumulator and stored as whole bytes,
// most significant first; the first byte keeps the bits already used and the
// final partial byte is zero-padded. Nothing beyond the byte holding the last
// bit is touched.
class ByteWriter {
 public:
  ByteWriter(uint8_t* p, int32_t k) : p_(p), acc_(k ? p[0] >> (8 - k) : 0), bits_(k) {}

  void put(uint32_t code, int n) {  // the low n bits of code, n <= 32
    acc_ = (acc_ << n) | (code & (n == 32 ? 0xFFFFFFFFu : (1u << n) - 1));
    bits_ += n;
    while (bits_ >= 8) {
      bits_ -= 8;
      *p_++ = uint8_t(acc_ >> bits_);
    }
  }

  // Stores the partial byte and sets the cursor after the last bit.
  void finish(uint8_t** pp, int32_t* pk) {
    if (bits_) *p_ = uint8_t(acc_ << (8 - bits_));
    *pp = p_;
    *pk = bits_;
  }

 private:
  uint8_t* p_;
  uint64_t acc_;
  int bits_;
};

}  // namespace zorvc
