/*
 * Writes the quantised levels of one 8x8 block to a bit stream as MPEG-4 (last, run, level)
 * events. The exported calls pick the scan, the first position and the table set, and encode
 * checks the arguments before anything is written. encodeEvents then walks the scan and passes
 * each event to putEvent or putRvlcEvent, which append their bits through one ByteWriter. The
 * stream pointer and bit offset are handed back after the last event, so the next block can
 * continue where this one stopped.
 */
#include "core/checks.h"
#include "legacy/byte_cursor.h"
#include "legacy/mpeg4/rvlc.h"
#include "legacy/mpeg4/tcoef_tables.h"
#include "legacy/scans.h"
#include "zorvc/legacy_mpeg4.h"

namespace zorvc::mpeg4 {
namespace {

struct EncodeCode {
  uint16_t code;   // with its sign position (0) appended
  uint8_t length;  // sign included; 0 when the event has no code
};

// Codes by (last, run, level), built from the code list.
struct TcoefEncodeTable {
  // Rows cover runs 0..40 and levels 0..27, so a run or level must be checked against the limits
  // before it is used as an index.
  EncodeCode code[2][41][28];
  int32_t maxRun[2];
};

// Evaluated at compile time. t{} clears the table, so events absent from the list keep length 0.
constexpr TcoefEncodeTable buildEncodeTable(const TcoefCode (&codes)[102]) {
  TcoefEncodeTable t{};
  for (const TcoefCode& c : codes) {
    // The shift leaves bit 0 free for the sign: a 3-bit code 101 is kept as 1010 with length 4,
    // and the writer only has to OR in 1 for a negative level.
    t.code[c.last][c.run][c.level] = EncodeCode{uint16_t(codeValue(c.bits) << 1), uint8_t(codeLength(c.bits) + 1)};
    if (c.run > t.maxRun[c.last]) t.maxRun[c.last] = c.run;
  }
  return t;
}

constexpr TcoefEncodeTable kIntraEncode = buildEncodeTable(IntraTcoefCodes);
constexpr TcoefEncodeTable kInterEncode = buildEncodeTable(InterTcoefCodes);

constexpr uint32_t kEscapeCode = 0b0000011;

// One event by the first rule that fits: table code, level escape, run
// escape, fixed-length escape.
void putEvent(ByteWriter& w, const TcoefEncodeTable& t, const EscapeLimitTable& lim, uint32_t last, uint32_t run,
              int32_t v) {
  const uint32_t level = uint32_t(v < 0 ? -v : v), sign = v < 0;
  auto table = [&](uint32_t r, uint32_t l) {
    const EncodeCode& c = t.code[last][r][l];
    w.put(c.code | sign, c.length);
  };
  // Runs can reach 63 while the table stops at maxRun, so this test must come before lmax is
  // indexed.
  if (run <= uint32_t(t.maxRun[last])) {
    const uint32_t lmax = lim.lmax[last][run];
    if (level <= lmax) return table(run, level);
    // Level escape: the escape code and a 0 bit, then the table code of level - lmax with the same
    // run. With lmax 5, level 7 is sent as level 2; a level above 10 would still exceed lmax after
    // the subtraction.
    if (level <= 2 * lmax) {
      w.put(kEscapeCode << 1, 8);
      return table(run, level - lmax);
    }
  }
  if (level <= lim.lmax[last][0]) {
    // rmax1 holds one more than the longest run coded at this level. With rmax1 4, rmax is 3 and
    // runs 4..7 are sent as 0..3, while run 8 would still be too long.
    const uint32_t rmax = lim.rmax1[last][level] - 1u;
    if (run >= rmax + 1 && run - (rmax + 1) <= rmax) {
      w.put((kEscapeCode << 2) | 2, 9);
      return table(run - (rmax + 1), level);
    }
  }
  // The bits after the escape code tell the forms apart: 0 for the level escape, 10 for the run
  // escape, 11 for fixed length.
  w.put((kEscapeCode << 2) | 3, 9);
  // Twenty bits: last, six bits of run, a marker 1, then the level as 12-bit two's complement,
  // which carries its own sign; -3 becomes 0xFFD. A closing marker bit follows.
  w.put((last << 19) | (run << 13) | (1u << 12) | (uint32_t(v) & 0xFFF), 20);
  w.put(1, 1);
}

// One reversible event: its table code when the table has one, else the
// 30-bit escape 00001 LAST RUN 1 LEVEL 1 0000s.
void putRvlcEvent(ByteWriter& w, const RvlcEncodeTable_MPEG4& t, uint32_t last, uint32_t run, int32_t v) {
  const uint32_t level = uint32_t(v < 0 ? -v : v), sign = v < 0;
  if (run <= uint32_t(t.maxRun[last]) && level <= t.maxLevel[last][run]) {
    // base is the place of level 1 for this run, hence the - 1.
    const RvlcEncodeTable_MPEG4::Code& c = t.codes[t.base[last][run] + level - 1];
    return w.put(uint32_t(c.code) | sign, c.length);
  }
  // Unlike the fixed-length escape of putEvent, the level field is an 11-bit magnitude and the
  // sign travels in the final bit: -3 gives field 3 and s 1.
  w.put((1u << 25) | (last << 24) | (run << 18) | (1u << 17) | ((level & 0x7FF) << 6) | (1u << 5) | sign,
        kRvlcEscapeBits);
}

// Walks the scan from `start` and hands each event (last, run, level) to
// put until the nonzeroCount-th nonzero level, which is coded with last 1.
template <class Put>
void encodeEvents(const int16_t* pCoeffs, uint8_t** ppStream, int32_t* pBitOffset, int32_t nonzeroCount,
                  int32_t start, const uint8_t* scan, Put put) {
  ByteWriter w(*ppStream, *pBitOffset);
  uint32_t run = 0;
  int32_t written = 0;
  // Levels 5, 0, 0, -1 with nonzeroCount 2 give (0, 0, 5) and (1, 2, -1). The loop ends at that
  // count, so trailing zeros cost no bits and later nonzero levels are left out.
  for (int i = start; i < 64 && written < nonzeroCount; ++i) {
    const int32_t v = pCoeffs[scan[i]];
    if (v == 0) {
      ++run;
      continue;
    }
    ++written;
    put(w, uint32_t(written == nonzeroCount), run, v);
    run = 0;
  }
  w.finish(ppStream, pBitOffset);
}

void encodeRvlc(const int16_t* pCoeffs, uint8_t** ppStream, int32_t* pBitOffset, int32_t nonzeroCount,
                int32_t start, const uint8_t* scan, bool intra) {
  const RvlcEncodeTable_MPEG4& t = intra ? IntraRvlcEncodeTable : InterRvlcEncodeTable;
  encodeEvents(pCoeffs, ppStream, pBitOffset, nonzeroCount, start, scan,
               [&](ByteWriter& w, uint32_t last, uint32_t run, int32_t v) { putRvlcEvent(w, t, last, run, v); });
}

}  // namespace

// Makes no checks of its own: pCoeffs must hold at least nonzeroCount nonzero levels from start
// on, or no event gets last 1.
void ownzoriEncodeTcoef_MPEG4_16s1u(const int16_t* pCoeffs, uint8_t** ppStream, int32_t* pBitOffset,
                                    int32_t nonzeroCount, int32_t start, const uint8_t* scan, bool intra) {
  const TcoefEncodeTable& t = intra ? kIntraEncode : kInterEncode;
  const EscapeLimitTable& lim = intra ? IntraEscapeLimits : InterEscapeLimits;
  encodeEvents(pCoeffs, ppStream, pBitOffset, nonzeroCount, start, scan,
               [&](ByteWriter& w, uint32_t last, uint32_t run, int32_t v) { putEvent(w, t, lim, last, run, v); });
}

}  // namespace zorvc::mpeg4

using namespace zorvc;

namespace {

int32_t nonzerosFrom(const int16_t* c, int32_t start, const uint8_t* scan) {
  int32_t n = 0;
  for (int i = start; i < 64; ++i) n += c[scan[i]] != 0;
  return n;
}

ZorStatus encode(const int16_t* pCoeffs, uint8_t** ppStream, int32_t* pBitOffset, int32_t nonzeroCount,
                 int32_t rvlc, int32_t start, const uint8_t* scan, bool intra) {
  ZORVC_TRY(checkNotNull(ppStream, pBitOffset, pCoeffs));
  ZORVC_TRY(checkByteCursor(ppStream, pBitOffset));
  // An empty block is refused, as it has no event to carry last 1. With start 1 the upper limit is
  // 63.
  if (nonzeroCount < 1 || nonzeroCount > 64 - start) return StatusOutOfRange;
  // A block with fewer nonzero levels could not end with a last code.
  if (nonzerosFrom(pCoeffs, start, scan) < nonzeroCount) return StatusOutOfRange;
  if (rvlc) mpeg4::encodeRvlc(pCoeffs, ppStream, pBitOffset, nonzeroCount, start, scan, intra);
  else mpeg4::ownzoriEncodeTcoef_MPEG4_16s1u(pCoeffs, ppStream, pBitOffset, nonzeroCount, start, scan, intra);
  return StatusOk;
}

}  // namespace

ZORVC_API ZorStatus zoriEncodeCoeffsIntra_MPEG4_16s1u(const int16_t* pCoeffs, uint8_t** ppStream,
                                                      int32_t* pBitOffset, int32_t nonzeroCount, int32_t rvlc,
                                                      int32_t dcApart, int32_t scan) {
  // With dcApart the walk begins at scan position 1, so nonzeroCount must not include the
  // coefficient at position 0, which is neither counted nor written here.
  return encode(pCoeffs, ppStream, pBitOffset, nonzeroCount, rvlc, dcApart ? 1 : 0,
                selectScan(scan, true, true, ScanFallback::Zigzag), true);
}

ZORVC_API ZorStatus zoriEncodeCoeffsInter_MPEG4_16s1u(const int16_t* pCoeffs, uint8_t** ppStream,
                                                      int32_t* pBitOffset, int32_t nonzeroCount, int32_t rvlc,
                                                      int32_t scan) {
  return encode(pCoeffs, ppStream, pBitOffset, nonzeroCount, rvlc, 0,
                selectScan(scan, false, true, ScanFallback::Zigzag), false);
}
