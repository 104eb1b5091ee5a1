/* DV segment decoding. */
#ifndef ZORVC_LEGACY_DV_H
#define ZORVC_LEGACY_DV_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* Decode one compressed segment (five 80-byte blocks, 400 bytes; nothing
   outside them is read) into 64 coefficients per block in raster order (DC
   times 128, AC levels times 64) and one info word per block: bit 0 ended by
   the end-of-block code, bits 4-5 class, bit 6 DCT mode, bits 8-15 final
   scan position, bits 16-19 quantisation number. DV: 30 blocks; DV100: 40,
   always in zigzag order. Only the positions decoded are written: clear the
   coefficients first. The table pointers are not read and may be null. The
   one-pass form decodes each block inside its own area, up to
   positionLimit & 0xFF scan positions (values above 64 act as 64). */
ZORVC_API ZorStatus zoriHuffmanDecodeSegment_DV_8u16s(const uint8_t* pSegment, const uint32_t* pTable1,
                                                      const uint32_t* pTable2, int16_t* pCoeffs,
                                                      uint32_t* pBlockInfo);
ZORVC_API ZorStatus zoriHuffmanDecodeSegment_DV100_8u16s(const uint8_t* pSegment, const uint32_t* pTable1,
                                                         const uint32_t* pTable2, int16_t* pCoeffs,
                                                         uint32_t* pBlockInfo);
ZORVC_API ZorStatus zoriHuffmanDecodeSegmentOnePass_DV_8u16s(const uint8_t* pSegment, const uint32_t* pTable1,
                                                             const uint32_t* pTable2, int16_t* pCoeffs,
                                                             uint32_t* pBlockInfo, int32_t positionLimit);

/* Build a lookup table from two code lists (word 0 the index width, 0..16;
   from word 3, for each code length 1..width: a count and that many
   {code, run, level} triples). Entries {length (255 none; list 2: length
   plus 4), run, level times 64}. A width outside 0..16 gives
   StatusBadArgument with nothing written. Release the table with
   zoriFreeHuffmanTable_DV_32u. */
ZORVC_API ZorStatus zoriInitAllocHuffmanTable_DV_32u(const int32_t* pCodeList1, const int32_t* pCodeList2,
                                                     uint32_t** ppTable);

ZORVC_EXTERN_C_END

#endif
