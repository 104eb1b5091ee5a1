// DV and DV100 compressed segments into coefficient blocks and block info.
#include "legacy/dv/segment_decode.h"

#include <cstring>

#include "core/memory.h"
#include "core/scan_tables.h"
#include "zorvc/legacy_dv.h"

namespace zorvc {
namespace {

// The AC codes: code bits (without the sign bit), their count, run, amplitude.
// Codes with amplitude 0 have no sign bit; the 13-bit run codes and the
// 16-bit escape are generated or decoded arithmetically.
struct SourceCode {
  uint16_t code;
  uint8_t bits;
  uint8_t run;
  uint8_t amp;
};

// For example {0x14, 5, 2, 1} is 10100 followed by a sign bit: two zeros are skipped, then comes
// amplitude 1. The end-of-block code is not listed; makeTable adds it.
constexpr SourceCode kSourceCodes[] = {
    {0x0, 2, 0, 1},     {0x2, 3, 0, 2},     {0x7, 4, 1, 1},     {0x8, 4, 0, 3},     {0x9, 4, 0, 4},
    {0x14, 5, 2, 1},    {0x15, 5, 1, 2},    {0x16, 5, 0, 5},    {0x17, 5, 0, 6},    {0x30, 6, 3, 1},
    {0x31, 6, 4, 1},    {0x32, 6, 0, 7},    {0x33, 6, 0, 8},    {0x68, 7, 5, 1},    {0x69, 7, 6, 1},
    {0x6a, 7, 2, 2},    {0x6b, 7, 1, 3},    {0x6c, 7, 1, 4},    {0x6d, 7, 0, 9},    {0x6e, 7, 0, 10},
    {0x6f, 7, 0, 11},   {0xe0, 8, 7, 1},    {0xe1, 8, 8, 1},    {0xe2, 8, 9, 1},    {0xe3, 8, 10, 1},
    {0xe4, 8, 3, 2},    {0xe5, 8, 4, 2},    {0xe6, 8, 2, 3},    {0xe7, 8, 1, 5},    {0xe8, 8, 1, 6},
    {0xe9, 8, 1, 7},    {0xea, 8, 0, 12},   {0xeb, 8, 0, 13},   {0xec, 8, 0, 14},   {0xed, 8, 0, 15},
    {0xee, 8, 0, 16},   {0xef, 8, 0, 17},   {0x1e0, 9, 11, 1},  {0x1e1, 9, 12, 1},  {0x1e2, 9, 13, 1},
    {0x1e3, 9, 14, 1},  {0x1e4, 9, 5, 2},   {0x1e5, 9, 6, 2},   {0x1e6, 9, 3, 3},   {0x1e7, 9, 4, 3},
    {0x1e8, 9, 2, 4},   {0x1e9, 9, 2, 5},   {0x1ea, 9, 1, 8},   {0x1eb, 9, 0, 18},  {0x1ec, 9, 0, 19},
    {0x1ed, 9, 0, 20},  {0x1ee, 9, 0, 21},  {0x1ef, 9, 0, 22},  {0x3e0, 10, 5, 3},  {0x3e1, 10, 3, 4},
    {0x3e2, 10, 3, 5},  {0x3e3, 10, 2, 6},  {0x3e4, 10, 1, 9},  {0x3e5, 10, 1, 10}, {0x3e6, 10, 1, 11},
    {0x7ce, 11, 0, 0},  {0x7cf, 11, 1, 0},  {0x7d0, 11, 6, 3},  {0x7d1, 11, 4, 4},  {0x7d2, 11, 3, 6},
    {0x7d3, 11, 1, 12}, {0x7d4, 11, 1, 13}, {0x7d5, 11, 1, 14}, {0xfac, 12, 2, 0},  {0xfad, 12, 3, 0},
    {0xfae, 12, 4, 0},  {0xfaf, 12, 5, 0},  {0xfb0, 12, 7, 2},  {0xfb1, 12, 8, 2},  {0xfb2, 12, 9, 2},
    {0xfb3, 12, 10, 2}, {0xfb4, 12, 7, 3},  {0xfb5, 12, 8, 3},  {0xfb6, 12, 4, 5},  {0xfb7, 12, 3, 7},
    {0xfb8, 12, 2, 7},  {0xfb9, 12, 2, 8},  {0xfba, 12, 2, 9},  {0xfbb, 12, 2, 10}, {0xfbc, 12, 2, 11},
    {0xfbd, 12, 1, 15}, {0xfbe, 12, 1, 16}, {0xfbf, 12, 1, 17},
};

constexpr uint8_t kEobLength = 4;
// As large as a block, so adding it reaches any limit up to 64 and end of block leaves the
// decoding loops by the same test as an overlong run.
constexpr uint8_t kEobAdvance = 64;

// Fills the entries of one code (length counted with its sign bit).
constexpr void place(DVAcCode* ac, uint32_t code, int length, int advance, int level) {
  const DVAcCode e{uint8_t(length), uint8_t(advance), int16_t(level)};
  // The table has two halves of 512 entries. Codes of up to 9 bits that do not begin with 1111 are
  // indexed by their first 9 bits. The others drop the leading 1111 and are indexed by the 9 bits
  // after it.
  if (length < 4 || (length <= 9 && (code >> (length - 4)) != 0xF)) {
    // Repeats the entry for all values of the bits that follow the code: 101000, length 6, fills
    // entries 320..327.
    const uint32_t first = code << (9 - length);
    for (uint32_t i = 0; i < (1u << (9 - length)); ++i) ac[first + i] = e;
  } else {
    const uint32_t first = (code << (13 - length)) & 0x1FF;
    for (uint32_t i = 0; i < (1u << (13 - length)); ++i) ac[512 + first + i] = e;
  }
}

constexpr DVDecodeTable makeTable() {
  DVDecodeTable t{};
  for (int i = 0; i < 16; ++i) t.byteReverse[i] = uint8_t(7 - (i & 7));
  for (int i = 0; i < 64; ++i) t.zigzag[i] = ZigzagScanTable[i];
  constexpr uint8_t scan248[64] = {0,  32, 1,  33, 8,  40, 2,  34, 9,  41, 16, 48, 24, 56, 17, 49,
                                   10, 42, 3,  35, 4,  36, 11, 43, 18, 50, 25, 57, 26, 58, 19, 51,
                                   12, 44, 5,  37, 6,  38, 13, 45, 20, 52, 27, 59, 28, 60, 21, 53,
                                   14, 46, 7,  39, 15, 47, 22, 54, 29, 61, 30, 62, 23, 55, 31, 63};
  // Entries come in pairs n, n + 32, so each coefficient of the sum rows 0..3 is followed by its
  // counterpart in the difference rows 4..7, as the 2x4x8 transform lays them out.
  for (int i = 0; i < 64; ++i) t.scan248[i] = scan248[i];
  for (const SourceCode& c : kSourceCodes) {
    if (c.amp == 0) {
      place(t.ac, c.code, c.bits, c.run + 1, 0);
    } else {
      // The sign becomes the last code bit, giving each code two entries. The advance is run + 1,
      // the step from the last position to the new one, and levels are stored as amplitude * 64.
      place(t.ac, uint32_t(c.code) << 1, c.bits + 1, c.run + 1, c.amp * 64);
      place(t.ac, uint32_t(c.code) << 1 | 1, c.bits + 1, c.run + 1, -c.amp * 64);
    }
  }
  place(t.ac, 0x6, kEobLength, kEobAdvance, 0);
  // Pure runs, 1111110 and a 6-bit count, fill entries 896..959. The 64 entries behind them stay
  // zero; they belong to the escape prefix, which lookup handles without the table.
  for (uint32_t f = 0; f < 64; ++f) place(t.ac, 0x7E << 6 | f, 13, int(f) + 1, 0);
  return t;
}

// A decoded code.
struct Code {
  int length, advance, level;
  bool eob;
};

// w: the next 16 bits, most significant first (zeros past the end).
inline Code lookup(uint32_t w) {
  const DVAcCode* ac = dvDecodeTable.ac;
  // 480 is 111100000 in binary, so a smaller value means that the code does not begin with 1111.
  const uint32_t w9 = w >> 7;
  if (w9 < 480 || (w >> 9) != 0x7F) {
    const DVAcCode e = w9 < 480 ? ac[w9] : ac[512 + ((w >> 3) & 0x1FF)];
    // Both fields are compared because the 13-bit run code with count 63 also advances by 64.
    return {e.length, e.advance, e.level, e.length == kEobLength && e.advance == kEobAdvance};
  }
  // The escape is seven ones, 8 amplitude bits and a sign. The largest level, 255 * 64 = 16320,
  // fits in 16 bits.
  const int amp = int((w >> 1) & 0xFF) * 64;
  return {16, 1, (w & 1) ? -amp : amp, false};
}

inline uint64_t loadBigEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// Up to 16 bits of an area from bit `pos` (take bits, pos + take within it).
inline uint32_t areaBits(const uint8_t* area, int pos, int take) {
  // With nothing to take, the last byte index below would be computed from pos - 1.
  if (take == 0) return 0;
  const int first = pos >> 3, last = (pos + take - 1) >> 3;
  uint32_t v = 0;
  for (int i = first; i <= last; ++i) v = v << 8 | area[i];
  const int width = (last - first + 1) * 8;
  // Shifts off the bits behind the field and masks those before it. For pos = 12 and take = 8,
  // bytes 1 and 2 are read, width is 16 and the shift is 16 - 4 - 8 = 4.
  return (v >> (width - (pos & 7) - take)) & ((1u << take) - 1);
}

inline const uint8_t* scanOf(const DVBlockDecodeArgs& r) {
  return r.scan == 0x40 ? dvDecodeTable.scan248 : dvDecodeTable.zigzag;
}

// Peeks the next 16 bits of the continuation's source: the block's leftover,
// then the supply from `s` on. Returns the bits left-aligned to 16 and the
// count available (<= 16).
inline uint32_t peekSupply(const DVBlockDecodeArgs& u, const DVBlockDecodeArgs* s, int& have) {
  // Only looks ahead: no record is changed, because the length of the code, and so the number of
  // bits to consume, is not known yet.
  uint32_t w = u.leftover;
  have = u.leftoverBits;
  int pos = s ? s->bitPos : 0;
  while (have < 16 && s) {
    const int take = s->totalBits - pos < 16 - have ? s->totalBits - pos : 16 - have;
    w = w << take | areaBits(s->area, pos, take);
    have += take;
    pos += take;
    if (pos == s->totalBits) {
      s = s->next;
      pos = s ? s->bitPos : 0;
    }
  }
  // Left-aligns a short supply with zeros behind it. The caller must compare the code length with
  // have before using the result.
  return w << (16 - have);
}

}  // namespace

// 1024 codes of 4 bytes plus 16 + 64 + 64 bytes of index tables.
static_assert(sizeof(DVDecodeTable) == 4240);
alignas(16) constexpr DVDecodeTable dvDecodeTable = makeTable();

void dvInitRecord(DVBlockDecodeArgs& r, const uint8_t* area, int areaBytes, int16_t* coeffs, int limit,
                  uint8_t scan) {
  r = DVBlockDecodeArgs{};
  r.area = area;
  r.coeffs = coeffs;
  r.totalBits = uint8_t(areaBytes * 8);
  // position has two meanings: the limit on entry to pass 1, and the last scan position reached
  // once that pass returns.
  r.position = uint8_t(limit);
  r.scan = scan;
}

// Decodes the DC and as many AC codes as fit in the block's own area. Returns -1 if the area ends
// inside a code, 1 if the block finished with bits to spare and 0 if it finished exactly at the
// end. The area must hold at least 8 bytes.
int ownzoriDecodeBlockPass1_DV_8u16s(DVBlockDecodeArgs& r) {
  const uint8_t* a = r.area;
  const int total = r.totalBits;
  // The whole area as one 128-bit word, loaded without leaving it.
  const int bytes = total >> 3;
  unsigned __int128 v = static_cast<unsigned __int128>(loadBigEndian64(a)) << 64;
  // The second load ends at the last byte and overlaps the first; the shift pushes the overlap
  // out. For 14 bytes it reads bytes 6..13 and shifts by 16 bits, dropping bytes 6 and 7.
  if (bytes > 8) v |= loadBigEndian64(a + bytes - 8) << (8 * (16 - bytes));
  // The top 9 bits are the signed DC, stored times 128: 1 gives 128 and 0x100 gives -32768.
  r.coeffs[0] = int16_t(uint16_t(uint32_t(v >> 119) << 7));
  const uint8_t* scan = scanOf(r);
  const int limit = r.position;
  // The codes start behind the 9 DC bits and the 3 bits that writeFixedInfo copies from the second
  // byte.
  int p = 0, pos = 12;
  for (;;) {
    const uint32_t w = uint32_t((v << pos) >> 112);
    const Code c = lookup(w);
    // The zeros shifted in behind the area can look like code bits, so a code counts only if it
    // fits in what is left. The remainder, at most 15 bits, is kept for a later pass.
    if (c.length > total - pos) {
      const int left = total - pos;
      r.leftover = left ? uint32_t(w >> (16 - left)) : 0;
      r.leftoverBits = uint8_t(left);
      r.position = uint8_t(p);
      return -1;
    }
    pos += c.length;
    // The code that reaches the limit is consumed but not stored, so position stays at the last
    // one accepted. ended tells end of block from a run that went too far.
    if (p + c.advance >= limit) {
      r.finished = 1;
      r.ended = c.eob ? 1 : 0;
      r.position = uint8_t(p);
      r.bitPos = uint8_t(pos);
      return pos < total ? 1 : 0;
    }
    p += c.advance;
    // Only coded positions are written and the decoder clears nothing, so the caller must supply
    // zeroed coefficients.
    r.coeffs[scan[p]] = int16_t(c.level);
  }
}

// Continues the unfinished blocks in list order with the bits other blocks left over. Returns -1
// when the supply runs out, with *unfinished at the block that stopped; 1 when all blocks finished
// and bits remain, with *spare at the first record that has some; 0 when both are used up. The
// limit is 64 because only full decoding gets here.
int ownzoriDecodeSpareBits_DV_8u16s(DVBlockDecodeArgs** unfinished, DVBlockDecodeArgs** spare) {
  DVBlockDecodeArgs* u = *unfinished;
  DVBlockDecodeArgs* s = *spare;
  while (u) {
    const uint8_t* scan = scanOf(*u);
    int p = u->position;
    for (;;) {
      int have;
      const uint32_t w = peekSupply(*u, s, have);
      const Code c = lookup(w);
      if (c.length > have) {
        // Supply exhausted: everything not consumed stays with this block.
        u->leftover = have ? w >> (16 - have) : 0;
        u->leftoverBits = uint8_t(have);
        u->position = uint8_t(p);
        *unfinished = u;
        *spare = nullptr;
        return -1;
      }
      int len = c.length;
      if (len <= u->leftoverBits) {
        u->leftoverBits = uint8_t(u->leftoverBits - len);
        u->leftover &= (1u << u->leftoverBits) - 1;
      } else {
        // The block's own leftover goes first and the rest comes from the supply, across several
        // records if needed. The length check above ensures that the list holds enough bits.
        len -= u->leftoverBits;
        u->leftoverBits = 0;
        u->leftover = 0;
        while (len) {
          const int room = s->totalBits - s->bitPos;
          const int take = len < room ? len : room;
          s->bitPos = uint8_t(s->bitPos + take);
          len -= take;
          if (s->bitPos == s->totalBits) s = s->next;
        }
      }
      if (p + c.advance >= 64) {
        u->finished = 1;
        u->ended = c.eob ? 1 : 0;
        u->position = uint8_t(p);
        break;
      }
      p += c.advance;
      u->coeffs[scan[p]] = int16_t(c.level);
    }
    // The next block starts reading exactly where this one stopped in the supply.
    u = u->next;
  }
  *unfinished = nullptr;
  *spare = s;
  return s ? 1 : 0;
}

namespace {

// Appends the chain starting at `chain` to the list (head, tail).
void appendChain(DVBlockDecodeArgs*& head, DVBlockDecodeArgs*& tail, DVBlockDecodeArgs* chain) {
  if (!chain) return;
  if (tail)
    tail->next = chain;
  else
    head = chain;
  // The chain may hold several records, so tail moves to its end; stopping at the first one would
  // lose the others at the next append.
  tail = chain;
  while (tail->next) tail = tail->next;
}

struct List {
  DVBlockDecodeArgs* head = nullptr;
  DVBlockDecodeArgs* tail = nullptr;
  void push(DVBlockDecodeArgs* r) {
    // Clears a stale link, since appendChain follows next until it is null.
    r->next = nullptr;
    appendChain(head, tail, r);
  }
};

// Byte offsets inside an 80-byte unit: 4 header bytes, then 4 * 14 + 2 * 10 = 76 bytes of block
// areas.
constexpr int kDvAreaStart[6] = {4, 18, 32, 46, 60, 70};
constexpr int kDvAreaBytes[6] = {14, 14, 14, 14, 10, 10};
// The same 80 bytes shared by eight blocks: 4 + 6 * 10 + 2 * 8.
constexpr int kDv100AreaStart[8] = {4, 14, 24, 34, 44, 54, 64, 72};
constexpr int kDv100AreaBytes[8] = {10, 10, 10, 10, 10, 10, 8, 8};

constexpr int kMaxBlocks = 40;

void writeFixedInfo(const uint8_t* dif, const uint8_t* area, uint32_t& info) {
  // Assigns rather than ORs, so old contents vanish before writeFinalInfo adds its bits. With
  // area[1] = 0x45 and dif[3] = 0x3A the value is 0xA0040.
  info = uint32_t(area[1] & 0x70) | uint32_t(dif[3] & 0x0F) << 16;
}

void writeFinalInfo(const DVBlockDecodeArgs& r, uint32_t& info) {
  // The position goes to bits 8 and up, and bit 0 is set only for a real end of block. Position 20
  // with ended set adds 0x1401.
  info |= uint32_t(r.position) << 8 | (r.finished ? r.ended : 0u);
}

// Pass 1 over every block, then (full) passes 2 and 3.
template <int BlocksPerMb, bool Dv100>
void decodeSegment(const uint8_t* seg, int16_t* coeffs, uint32_t* info, int limit, bool full) {
  const int* start = Dv100 ? kDv100AreaStart : kDvAreaStart;
  const int* bytes = Dv100 ? kDv100AreaBytes : kDvAreaBytes;
  DVBlockDecodeArgs rec[kMaxBlocks];
  List segUnfinished, segSpare;
  for (int mb = 0; mb < 5; ++mb) {
    const uint8_t* dif = seg + 80 * mb;
    List unfinished, spare;
    for (int b = 0; b < BlocksPerMb; ++b) {
      const int k = mb * BlocksPerMb + b;
      const uint8_t* area = dif + start[b];
      writeFixedInfo(dif, area, info[k]);
      // The scan flag is chosen per block in DV, while DV100 blocks use the zigzag order.
      const uint8_t scan = Dv100 ? 0 : uint8_t(area[1] & 0x40);
      dvInitRecord(rec[k], area, bytes[b], coeffs + 64 * k, limit, scan);
      const int res = ownzoriDecodeBlockPass1_DV_8u16s(rec[k]);
      // A block that used its area exactly joins neither list.
      if (res < 0)
        unfinished.push(&rec[k]);
      else if (res > 0)
        spare.push(&rec[k]);
    }
    if (!full) continue;
    // Pass 2 shares bits inside the macroblock and needs both lists. If one is empty, the other
    // goes to the segment lists unchanged.
    if (unfinished.head && spare.head) {
      DVBlockDecodeArgs* u = unfinished.head;
      DVBlockDecodeArgs* s = spare.head;
      const int res = ownzoriDecodeSpareBits_DV_8u16s(&u, &s);
      // A negative result means the supply ran dry, so the remaining unfinished blocks wait for
      // pass 3; a positive one leaves spare bits for other macroblocks.
      if (res < 0)
        appendChain(segUnfinished.head, segUnfinished.tail, u);
      else if (res > 0)
        appendChain(segSpare.head, segSpare.tail, s);
    } else {
      appendChain(segUnfinished.head, segUnfinished.tail, unfinished.head);
      appendChain(segSpare.head, segSpare.tail, spare.head);
    }
  }
  // Pass 3 shares bits across all five macroblocks. Blocks still incomplete afterwards keep what
  // they have, with bit 0 of their info clear.
  if (full && segUnfinished.head && segSpare.head) {
    DVBlockDecodeArgs* u = segUnfinished.head;
    DVBlockDecodeArgs* s = segSpare.head;
    ownzoriDecodeSpareBits_DV_8u16s(&u, &s);
  }
  // Must come last, because passes 2 and 3 still change position and ended.
  for (int k = 0; k < 5 * BlocksPerMb; ++k) writeFinalInfo(rec[k], info[k]);
}

ZorStatus checkSegmentArgs(const uint8_t* pSegment, const int16_t* pCoeffs, const uint32_t* pBlockInfo) {
  if (!pSegment || !pCoeffs || !pBlockInfo) return StatusNullPointer;
  return StatusOk;
}

// Widths above this give tables no DV code list needs (codes are at most 16
// bits) and sizes that do not fit the allocation request.
constexpr int32_t kMaxTableWidth = 16;

// The list holds the index width first, with codes from element 3 on: for each length a count,
// then that many triples. Triple 5, 2, -1 of length 3 at width 5 fills entries 20..23 with
// 0xFFC00203: length, second value, then the third times 64.
void fillFromList(uint32_t* part, const int32_t* list, int32_t width, int lengthBias) {
  if (width == 0) return;
  const int32_t* w = list + 3;
  const uint32_t mask = (1u << width) - 1;
  for (int32_t len = 1; len <= width; ++len) {
    const int32_t count = *w++;
    for (int32_t i = 0; i < count; ++i, w += 3) {
      // The mask keeps the index inside the part even if a listed code has more bits than its
      // length.
      const uint32_t first = (uint32_t(w[0]) << (width - len)) & mask;
      const uint32_t entry = uint32_t(len + lengthBias) | (uint32_t(w[1]) & 0xFF) << 8 |
                             (uint32_t(w[2]) * 64u & 0xFFFF) << 16;
      for (uint32_t j = 0; j < (1u << (width - len)); ++j) part[first + j] = entry;
    }
  }
}

}  // namespace
}  // namespace zorvc

using namespace zorvc;

// The two table arguments are ignored in favour of the built-in dvDecodeTable. Reads 5 * 80 bytes
// and serves 30 blocks, so pCoeffs needs 1920 values and pBlockInfo 30.
ZORVC_API ZorStatus zoriHuffmanDecodeSegment_DV_8u16s(const uint8_t* pSegment, const uint32_t* pTable1,
                                                      const uint32_t* pTable2, int16_t* pCoeffs,
                                                      uint32_t* pBlockInfo) {
  (void)pTable1;
  (void)pTable2;
  if (ZorStatus s = checkSegmentArgs(pSegment, pCoeffs, pBlockInfo)) return s;
  decodeSegment<6, false>(pSegment, pCoeffs, pBlockInfo, 64, true);
  return StatusOk;
}

// As the DV call, but with 40 blocks: 2560 coefficients and 40 info words.
ZORVC_API ZorStatus zoriHuffmanDecodeSegment_DV100_8u16s(const uint8_t* pSegment, const uint32_t* pTable1,
                                                         const uint32_t* pTable2, int16_t* pCoeffs,
                                                         uint32_t* pBlockInfo) {
  (void)pTable1;
  (void)pTable2;
  if (ZorStatus s = checkSegmentArgs(pSegment, pCoeffs, pBlockInfo)) return s;
  decodeSegment<8, true>(pSegment, pCoeffs, pBlockInfo, 64, true);
  return StatusOk;
}

ZORVC_API ZorStatus zoriHuffmanDecodeSegmentOnePass_DV_8u16s(const uint8_t* pSegment, const uint32_t* pTable1,
                                                             const uint32_t* pTable2, int16_t* pCoeffs,
                                                             uint32_t* pBlockInfo, int32_t positionLimit) {
  (void)pTable1;
  (void)pTable2;
  if (ZorStatus s = checkSegmentArgs(pSegment, pCoeffs, pBlockInfo)) return s;
  // Blocks have 64 positions: larger limits act as 64.
  const int limit = (positionLimit & 0xFF) < 64 ? (positionLimit & 0xFF) : 64;
  // Runs pass 1 alone, so blocks that outgrow their area stay incomplete. With a limit of 10, only
  // scan positions 0..9 can be written.
  decodeSegment<6, false>(pSegment, pCoeffs, pBlockInfo, limit, false);
  return StatusOk;
}

ZORVC_API ZorStatus zoriInitAllocHuffmanTable_DV_32u(const int32_t* pCodeList1, const int32_t* pCodeList2,
                                                     uint32_t** ppTable) {
  if (!pCodeList1 || !pCodeList2 || !ppTable) return StatusNullPointer;
  const int32_t n = pCodeList1[0], m = pCodeList2[0];
  if (n < 0 || n > kMaxTableWidth || m < 0 || m > kMaxTableWidth) return StatusBadArgument;
  const int32_t entries = (1 << n) + (1 << m);
  uint32_t* t = static_cast<uint32_t*>(ownMalloc(entries * 4));
  *ppTable = t;
  if (!t) return StatusNoMemory;
  // 255 marks entries without a code; real lengths reach at most 16 + 4 = 20.
  for (int32_t i = 0; i < entries; ++i) t[i] = 255;
  fillFromList(t, pCodeList1, n, 0);
  // The second part follows the first directly, and its stored lengths are 4 larger than the
  // listed ones.
  fillFromList(t + (1 << n), pCodeList2, m, 4);
  // The table now belongs to the caller; no pointer to it is kept here.
  return StatusOk;
}
