// A 64-bit window over a word stream for the residual decoders. It holds
// 33..64 unread bits after every refill and loads at most the word after
// the one that holds the next unread bit.
#pragma once
#include <cstdint>

namespace zorvc {

class BitWindow {
 public:
  BitWindow(const uint32_t* word, int32_t index)
      : next_(word + 1), bits_(uint64_t(word[0]) << (63 - index)), avail_(index + 1) {
    refill();
  }

  // Keeps at least 33 bits in the window.
  void refill() {
    if (avail_ <= 32) {
      bits_ |= uint64_t(*next_++) << (32 - avail_);
      avail_ += 32;
    }
  }

  // n = 0..32 bits; the window must hold them.
  uint32_t peek(int n) const { return n ? uint32_t(bits_ >> (64 - n)) : 0; }
  void skip(int n) {
    bits_ = n < 64 ? bits_ << n : 0;
    avail_ -= n;
  }
  // n = 0..32; refills first.
  uint32_t read(int n) {
    refill();
    uint32_t v = peek(n);
    skip(n);
    return v;
  }
  uint32_t readBit() { return read(1); }
  int avail() const { return avail_; }
  uint64_t bits() const { return bits_; }

  // Leading zeros of the unread bits, at most `limit` (<= 64); stops early at
  // the first one bit. Consumes nothing.
  int leadingZeros(int limit) {
    refill();
    if (bits_ != 0) {
      int lz = __builtin_clzll(bits_);
      if (lz < avail_) return lz < limit ? lz : limit;
    }
    // The window holds only zeros: count on word by word.
    int run = avail_;
    const uint32_t* p = next_;
    while (run < limit) {
      uint32_t w = *p++;
      if (w) return run + __builtin_clz(w) < limit ? run + __builtin_clz(w) : limit;
      run += 32;
    }
    return limit;
  }

  // Skips n bits (any count), reloading as needed.
  void skipLong(int64_t n) {
    while (n > 32) {
      read(32);
      n -= 32;
    }
    read(int(n));
  }

  // Word pointer and bit index of the next unread bit.
  const uint32_t* word() const { return next_ - (avail_ + 31) / 32; }
  int32_t index() const { return (avail_ + 31) % 32; }

 private:
  const uint32_t* next_;
  uint64_t bits_;
  int avail_;
};

}  // namespace zorvc
