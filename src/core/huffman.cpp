/*
 * Builds multi-level Huffman decode tables from a source list and decodes single codes with them.
 * Building goes over the list once to count the words needed and again to write leaves and links
 * into one block of that size. The record types supply the record width and leaf layout, so one
 * builder serves both plain values and run/level pairs. Decoding walks from the first word of the
 * table, then gives back the bits read beyond the end of the code.
 */
#include "core/huffman.h"

#include <cstdint>

#include "core/checks.h"
#include "core/memory.h"
#include "zorvc/core.h"

namespace zorvc {
namespace {

// Link entries carry the sub-table index in bits 8-31 and are read back with
// an arithmetic shift, so every index must stay below 2^23.
constexpr int64_t kMaxTableWords = int64_t(1) << 23;

struct CodeRec {
  uint32_t code;
  int32_t length;
};

// Shifting a 64-bit value by 64 or more is undefined in C++, so both helpers handle the wide cases
// apart.
constexpr uint64_t shr64(uint64_t v, int64_t s) { return s >= 64 ? 0 : (s <= 0 ? v : v >> s); }
constexpr uint64_t lowMask(int64_t w) { return w >= 64 ? ~uint64_t(0) : ((uint64_t(1) << w) - 1); }

// The give-back count is at most 31, so bit 7 of a leaf stays clear, which is how lookup tells it
// from a link. Value 0xF0F1 is reserved, since it reads back as an empty entry.
struct ValueRecord {
  static constexpr int kWords = 2;
  static uint32_t leaf(const int32_t* rec, int g) { return (uint32_t(rec[1]) << 8) | uint32_t(g); }
};

// Run 3, level 5 and give-back 1 pack to 0x00050301; the pair decoder takes the fields apart at
// the same bit positions.
struct RunLevelRecord {
  static constexpr int kWords = 3;
  static uint32_t leaf(const int32_t* rec, int g) {
    return (uint32_t(rec[2]) << 16) | ((uint32_t(rec[1]) & 0xFF) << 8) | uint32_t(g);
  }
};

// Walks the source list: calls f(record, length) for every code in list
// order.
template <int kWords, class F>
void forEachCode(const int32_t* levelEnd, F&& f) {
  const int32_t* p = levelEnd;
  for (int32_t length = 1;; ++length) {
    int32_t count = *p++;
    if (count < 0) return;
    for (int32_t i = 0; i < count; ++i, p += kWords) f(p, length);
  }
}

// The source holds the level count in word 1, then the bits of each level, then for lengths 1, 2,
// 3 and so on a count followed by that many records. A negative count ends the list. The output
// pointer is written only on success.
template <class Rec>
ZorStatus buildTable(const int32_t* src, int32_t** ppTable) {
  const int32_t levels = src[1];
  if (levels < 1) return StatusNoMemory;
  const int32_t* bits = src + 2;
  int64_t totalBits = 0;
  for (int32_t j = 0; j < levels; ++j) {
    if (bits[j] < 1 || bits[j] > 32) return StatusNoMemory;
    totalBits += bits[j];
  }
  const int32_t* list = bits + levels;

  int64_t codes = 0;
  forEachCode<Rec::kWords>(list, [&](const int32_t*, int32_t) { ++codes; });
  const int64_t listBytes = codes * int64_t(sizeof(CodeRec));
  if (listBytes > INT32_MAX) return StatusNoMemory;
  // A list without codes asks for zero bytes, gets null and so also ends in StatusNoMemory.
  auto* seen = static_cast<CodeRec*>(ownMalloc(int32_t(listBytes)));
  if (!seen) return StatusNoMemory;

  // Sizing pass: one sub-table per distinct prefix that continues past a
  // level. Codes longer than all levels together are left out.
  int64_t size = (int64_t(1) << bits[0]) + 1;
  int64_t nSeen = 0;
  bool tooBig = size > kMaxTableWords;
  forEachCode<Rec::kWords>(list, [&](const int32_t* rec, int32_t k) {
    if (tooBig || k > totalBits) return;
    const uint64_t code = uint32_t(rec[0]);
    int64_t cum = 0;
    for (int32_t j = 0; j < levels; ++j) {
      cum += bits[j];
      if (cum >= k) break;
      // With levels of 3 and 2 bits, code 11110 has prefix 111 and needs a sub-table of 4 + 1
      // words beside the root's 8 + 1, 14 in all. An earlier longer code with the same prefix has
      // already paid for it.
      const uint64_t prefix = shr64(code, k - cum);
      bool reused = false;
      for (int64_t e = 0; e < nSeen && !reused; ++e)
        reused = seen[e].length > cum && shr64(seen[e].code, seen[e].length - cum) == prefix;
      if (!reused) {
        size += (int64_t(1) << bits[j + 1]) + 1;
        if (size > kMaxTableWords) {
          tooBig = true;
          return;
        }
      }
    }
    seen[nSeen++] = CodeRec{uint32_t(code), k};
  });
  ownFree(seen);
  if (tooBig) return StatusNoMemory;

  // At most 2^23 words are left here, so the byte count fits in int32_t.
  auto* table = static_cast<int32_t*>(ownMalloc(int32_t(size * 4)));
  if (!table) return StatusNoMemory;
  for (int64_t i = 0; i < size; ++i) table[i] = kHuffmanEmptyEntry;
  table[0] = bits[0];
  int64_t next = (int64_t(1) << bits[0]) + 1;

  // Filling pass. A sub-table is only made while it fits the sized table,
  // so lists outside the valid input cannot overrun it.
  forEachCode<Rec::kWords>(list, [&](const int32_t* rec, int32_t k) {
    if (k > totalBits) return;
    const uint64_t code = uint32_t(rec[0]);
    int64_t base = 0;  // index of the current table's bit-count word
    int64_t cum = 0;
    for (int32_t j = 0; j < levels; ++j) {
      const int32_t w = bits[j];
      cum += w;
      if (cum < k) {
        // In the same example the prefix 111 selects word 8. It becomes the link 0x980 to word 9,
        // where the new sub-table starts with its bit count.
        const int64_t at = base + 1 + int64_t(shr64(code, k - cum) & lowMask(w));
        const int32_t entry = table[at];
        if ((entry & 0xFF) == 0x80) {
          base = entry >> 8;
          continue;
        }
        const int64_t sub = (int64_t(1) << bits[j + 1]) + 1;
        if (next + sub > size) return;
        table[at] = int32_t((uint32_t(next) << 8) | 0x80u);
        table[next] = bits[j + 1];
        base = next;
        next += sub;
        continue;
      }
      // A code shorter than the bits looked up fills each slot it is a prefix of. Code 10 in a
      // 3-bit table has g = 1 and first = 4, so slots 4 and 5 get the same leaf.
      const int64_t g = cum - k;
      const int64_t first = int64_t((code & lowMask(w - g)) << g);
      const int32_t leaf = int32_t(Rec::leaf(rec, int(g)));
      for (int64_t i = 0; i < (int64_t(1) << g); ++i) table[base + 1 + first + i] = leaf;
      return;
    }
  });
  *ppTable = table;
  return StatusOk;
}

}  // namespace
}  // namespace zorvc

using namespace zorvc;

extern "C" {

ZorStatus zoriHuffmanTableInitAlloc_32s(const int32_t* pSrcTable, int32_t** ppTable) {
  ZORVC_TRY(checkNotNull(pSrcTable, ppTable));
  return buildTable<ValueRecord>(pSrcTable, ppTable);
}

ZorStatus zoriHuffmanRunLevelTableInitAlloc_32s(const int32_t* pSrcTable, int32_t** ppTable) {
  ZORVC_TRY(checkNotNull(pSrcTable, ppTable));
  return buildTable<RunLevelRecord>(pSrcTable, ppTable);
}

ZorStatus zoriHuffmanTableFree_32s(void* pTable) {
  ZORVC_TRY(checkNotNull(pTable));
  ownFree(pTable);
  return StatusOk;
}

ZorStatus zoriFreeHuffmanTable_DV_32u(void* pTable) { return zoriHuffmanTableFree_32s(pTable); }

ZorStatus zoriDecodeHuffmanOne_1u32s(uint32_t** ppStream, int32_t* pBitOffset, int32_t* pDst, const int32_t* pTable) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset, pTable));
  // The stream pointer is read only after ppStream itself has passed the null check.
  ZORVC_TRY(checkNotNull(*ppStream, pDst));
  ZORVC_TRY(checkBitIndex(pBitOffset));
  WordCursor c = loadCursor(ppStream, pBitOffset);
  const int32_t entry = huffmanLookup(pTable, c);
  const int32_t value = huffmanValue(entry);
  // On an empty entry the bits looked up stay consumed, and both the new position and the reserved
  // value are still stored before the error is returned.
  if (value != kHuffmanEmptyValue) giveBackBits(c, huffmanGiveBack(entry));
  storeCursor(c, ppStream, pBitOffset);
  *pDst = value;
  return value == kHuffmanEmptyValue ? StatusBadVlcCode : StatusOk;
}

ZorStatus zoriDecodeHuffmanPair_1u16s(uint32_t** ppStream, int32_t* pBitOffset, const int32_t* pTable, int8_t* pRun,
                                      int16_t* pLevel) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset, pTable, pRun, pLevel));
  ZORVC_TRY(checkNotNull(*ppStream));
  ZORVC_TRY(checkBitIndex(pBitOffset));
  WordCursor c = loadCursor(ppStream, pBitOffset);
  const int32_t entry = huffmanLookup(pTable, c);
  // Unlike the single-value decoder, this returns before anything is stored, so the caller's
  // position and outputs keep their old contents.
  if (huffmanValue(entry) == kHuffmanEmptyValue) return StatusBadVlcCode;
  giveBackBits(c, huffmanGiveBack(entry));
  storeCursor(c, ppStream, pBitOffset);
  *pRun = int8_t(uint32_t(entry) >> 8 & 0xFF);
  *pLevel = int16_t(uint32_t(entry) >> 16);
  return StatusOk;
}

}  // extern "C"
