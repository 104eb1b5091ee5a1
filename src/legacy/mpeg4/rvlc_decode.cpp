#include "legacy/byte_cursor.h"
#include "legacy/mpeg4/rvlc.h"

namespace zorvc {
namespace {

using mpeg4::RvlcDecodeTable;
using mpeg4::TcoefEntry;

// Reader toward lower addresses. The low bits of the accumulator are the
// bits next to be read, the next one in bit 0, so that a peek of n bits is
// the n bits before the position in stream order. Bytes are fetched one at a
// time and only when a peek needs them.
class ByteBackReader {
 public:
  ByteBackReader(const uint8_t* p, int32_t k) : entry_(p), k_(k), next_(p - 1), acc_(p[0] >> (7 - k)), avail_(k + 1) {}

  uint32_t peek(int n) {  // 1..24
    while (avail_ < n) {
      acc_ |= uint64_t(*next_--) << avail_;
      avail_ += 8;
    }
    return static_cast<uint32_t>(acc_) & ((1u << n) - 1);
  }
  void skip(int n) {  // after a peek of at least n bits
    acc_ >>= n;
    avail_ -= n;
    used_ += n;
  }
  uint32_t read(int n) {
    const uint32_t v = peek(n);
    skip(n);
    return v;
  }
  int64_t used() const { return used_; }

  // Cursor naming the bit `used` bits before the entry bit.
  void position(int64_t used, uint8_t** pp, int32_t* pk) const {
    const int64_t bit = k_ - used;  // relative to the entry byte's first bit
    *pp = const_cast<uint8_t*>(entry_) + (bit >> 3);
    *pk = int32_t(bit & 7);
  }

 private:
  const uint8_t* entry_;
  int32_t k_;
  const uint8_t* next_;
  uint64_t acc_;
  int avail_;
  int64_t used_ = 0;
};

struct Event {
  uint32_t last, run, level, negative;
};

// Entry of a table code from its first-step byte (every window that the
// kernels look up holds an entry or a group); second() gives the 7 bits of
// the second step, read only for a group. Null when no code; else `length`
// is the code's length.
template <class Second>
const TcoefEntry* findEntry(const RvlcDecodeTable& t, const TcoefEntry* entries, uint8_t f, Second second,
                            int& length) {
  if ((f & mpeg4::kRvlcGroup) == 0) {
    length = entries[f].length;
    return &entries[f];
  }
  const uint32_t g = f & 15u;
  const uint8_t off = t.second[t.groupTable[g]][second()];
  if (off == mpeg4::kRvlcNoCode) return nullptr;
  const TcoefEntry* e = &entries[t.groupBase[g] + off];
  length = 8 + e->length;
  return e;
}

}  // namespace

ZorStatus ownzoriDecodeRvlc_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                        int32_t* pLastIndex, const uint8_t* scan, const TcoefEntry* entries) {
  const RvlcDecodeTable& t = mpeg4::RvlcDecodeTable_MPEG4;
  ByteReader r(*ppStream, *pBitOffset);
  int32_t i = *pLastIndex;
  for (;;) {
    Event ev;
    const uint32_t b = r.peek(8);
    if (b < 8) break;
    if (b < 16) {  // escape 00001 LAST RUN 1 LEVEL 1 0000s
      r.skip(5);
      ev.last = r.read(1);
      ev.run = r.read(6);
      if (r.read(1) == 0) break;
      ev.level = r.read(11);
      if (ev.level == 0 || r.read(1) == 0) break;
      ev.negative = r.read(5);
      if (ev.negative > 1) break;
    } else {
      int length;
      const TcoefEntry* e = findEntry(t, entries, t.first[b], [&] { return r.peek(15) & 127; }, length);
      if (!e) break;
      r.skip(length);
      ev = Event{e->last, e->run, e->level, r.read(1)};
    }
    i += int32_t(ev.run) + 1;
    if (i >= 64) break;
    pCoeffs[scan[i]] = int16_t(ev.negative ? -int32_t(ev.level) : int32_t(ev.level));
    if (ev.last) {
      *pLastIndex = i;
      r.position(ppStream, pBitOffset);
      return StatusOk;
    }
  }
  *pLastIndex = i;
  return StatusBitstreamError;
}

ZorStatus ownzoriDecodeRvlcBack_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                            int32_t* pLastIndex, const TcoefEntry* entries) {
  const RvlcDecodeTable& t = mpeg4::RvlcBackDecodeTable_MPEG4;
  ByteBackReader r(*ppStream, *pBitOffset);
  const int32_t s = *pLastIndex;
  int32_t j = 63;
  int64_t stop = -1;  // bits used before the stop code
  for (bool first = true;; first = false) {
    const int64_t before = r.used();
    Event ev;
    const uint32_t w = r.peek(9);  // sign bit, then the 8 bits before it
    const uint32_t tail = w >> 1;
    if ((tail & 15) == 0) {  // escape, read from its closing 0000s
      if ((tail & 16) == 0) break;
      ev.negative = w & 1;
      r.skip(6);
      ev.level = r.read(11);
      if (ev.level == 0 || r.read(1) == 0) break;
      ev.run = r.read(6);
      ev.last = r.read(1);
      if (r.read(5) != 1) break;
    } else {
      int length;
      const TcoefEntry* e = findEntry(t, entries, t.first[tail], [&] { return r.peek(16) >> 9; }, length);
      if (!e) break;
      r.skip(1 + length);
      ev = Event{e->last, e->run, e->level, w & 1};
    }
    if (first ? ev.last == 0 : ev.last == 1) {
      if (!first) stop = before;  // the preceding block's final code
      break;
    }
    if (j <= s) break;
    pCoeffs[j] = int16_t(ev.negative ? -int32_t(ev.level) : int32_t(ev.level));
    j -= int32_t(ev.run) + 1;
  }
  if (stop < 0 || j < s) {
    *pLastIndex = j;
    return StatusBitstreamError;
  }
  const int32_t n = 63 - j;  // positions the block's codes cover
  for (int32_t m = 0; m < n; ++m) pCoeffs[s + 1 + m] = pCoeffs[j + 1 + m];
  for (int32_t m = s + 1 + n; m < 64; ++m) pCoeffs[m] = 0;
  *pLastIndex = s + n;
  r.position(stop, ppStream, pBitOffset);
  return StatusOk;
}

}  // namespace zorvc
