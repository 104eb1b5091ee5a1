/* Library frame and Huffman/VLC decoding. */
#ifndef ZORVC_CORE_H
#define ZORVC_CORE_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* Constant description of this build, returned by zorvcGetLibVersion. */
typedef struct VersionRecord {
  int32_t major;
  int32_t minor;
  int32_t patch;
  int32_t build;
  char targetCode[4];    /* "q2" and two zero bytes */
  const char* name;      /* "zorVC AVX (q2)" */
  const char* version;   /* "major.minor.patch (rbuild)" */
  const char* buildDate; /* "Mmm dd yyyy" */
} VersionRecord;

ZORVC_API const VersionRecord* zorvcGetLibVersion(void);

/* Huffman decode tables.
   Source table (int32 words): [0] unused, [1] n levels, [2..1+n] bits per
   level, then for code length 1, 2, ...: a count c followed by c records
   ({code, value}, or {code, run, level} for the run-level builder); a
   negative count ends the list. Level bit counts must lie in 1..32.
   What a table holds, by design (the call still succeeds): a code longer
   than the sum of all level bit counts is left out; a value keeps its low
   24 bits (-2^23..2^23-1 survive), a run its low 8 bits and a level its low
   16 bits; the value 0xF0F1 and the pair run 241 / level 240 read back as
   "no code" (-74). Lists that are not prefix-free are outside the valid
   input: the table is never overrun, but such codes may be lost.
   Release the built table with zoriHuffmanTableFree_32s. */
ZORVC_API ZorStatus zoriHuffmanTableInitAlloc_32s(const int32_t* pSrcTable, int32_t** ppTable);
ZORVC_API ZorStatus zoriHuffmanRunLevelTableInitAlloc_32s(const int32_t* pSrcTable, int32_t** ppTable);
ZORVC_API ZorStatus zoriHuffmanTableFree_32s(void* pTable);
ZORVC_API ZorStatus zoriFreeHuffmanTable_DV_32u(void* pTable);

/* Decoding at a word-stream position: *ppStream points to the current
   native-order 32-bit word, *pBitOffset (31..0) to the next unread bit
   (another index gives StatusBadBitOffset after the null tests, with
   nothing read or written).
   A read may load the word after the current one: the caller provides one
   readable word past the last word of a stream. Bits that form no code give
   StatusBadVlcCode: the one-value decoder then writes 0xF0F1 to *pDst and
   leaves the cursor past the bits it looked up; the pair decoder leaves the
   cursor and its outputs unchanged. */
ZORVC_API ZorStatus zoriDecodeHuffmanOne_1u32s(uint32_t** ppStream, int32_t* pBitOffset, int32_t* pDst,
                                               const int32_t* pTable);
ZORVC_API ZorStatus zoriDecodeHuffmanPair_1u16s(uint32_t** ppStream, int32_t* pBitOffset, const int32_t* pTable,
                                                int8_t* pRun, int16_t* pLevel);

ZORVC_EXTERN_C_END
#endif
