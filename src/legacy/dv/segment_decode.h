// DV segment decoding: built-in code table, per-block working record and the
// two kernels (first pass of one block; continuation in spare bits).
#pragma once
#include <cstdint>

namespace zorvc {

struct DVAcCode {
  uint8_t length;   // bits, sign included
  uint8_t advance;  // scan positions moved
  int16_t level;    // signed level times 64
};

// Layout of the built-in decode table (4,240 bytes).
struct DVDecodeTable {
  uint8_t byteReverse[16];
  uint8_t zigzag[64];
  uint8_t scan248[64];
  DVAcCode ac[1024];
};

extern const DVDecodeTable dvDecodeTable;

// Working record of one block during one decoding call.
struct DVBlockDecodeArgs {
  const uint8_t* area;      // first byte of the block's area
  int16_t* coeffs;          // the block's 64 coefficients
  DVBlockDecodeArgs* next;  // link while in a list
  uint32_t leftover;        // unfinished: bits not yet consumed, right-aligned
  uint8_t totalBits;        // area length in bits
  uint8_t bitPos;           // finished: first spare bit of the area
  uint8_t leftoverBits;     // unfinished: count of leftover bits (0..15)
  uint8_t position;         // limit on entry; then the position reached
  uint8_t scan;             // 0x40: 2-4-8 scan, 0: zigzag
  uint8_t ended;            // 1: ended by the end-of-block code
  uint8_t finished;
};

// Prepares a record for pass 1.
void dvInitRecord(DVBlockDecodeArgs& r, const uint8_t* area, int areaBytes, int16_t* coeffs, int limit,
                  uint8_t scan);

// 1 finished with spare bits, 0 finished with none, -1 unfinished.
int ownzoriDecodeBlockPass1_DV_8u16s(DVBlockDecodeArgs& r);

// Continues the unfinished list in the bits of the spare list; both heads
// are updated (-1: head of unfinished is the block that ran dry; 1: head of
// spare is the first block with bits left; 0: supply used up exactly).
int ownzoriDecodeSpareBits_DV_8u16s(DVBlockDecodeArgs** unfinished, DVBlockDecodeArgs** spare);

}  // namespace zorvc
