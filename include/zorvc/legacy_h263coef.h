/* H.263 and H.261 texture coding of 8x8 blocks: coefficient codes at a byte
   cursor, quantisation, inverse quantisation, one-pass reconstruction and
   the H.261 loop filter. */
#ifndef ZORVC_LEGACY_H263COEF_H
#define ZORVC_LEGACY_H263COEF_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* H.263 coefficient coding at a byte cursor (*ppStream, *pBitOffset: bits of
   the current byte already used, 0..7, most significant first); blocks are
   int16[64] in raster order. Scan: 0 zigzag, 1 alternate-vertical,
   2 alternate-horizontal, others raster. The readers fetch at most four
   bytes past the byte holding the block's last bit; on a bitstream error
   (-191) the cursor is unmoved and *pLastIndex names the last coefficient
   stored. The intra functions without advancedIntra leave entry 0 to the
   INTRADC. The writers refuse (StatusOutOfRange, nothing written) a
   nonzeroCount above the number of nonzero levels they would code; a block
   is at most 64 codes of at most 33 bits (22 without modifiedQuant), so a
   writer touches at most 265 bytes from the cursor's byte. */
ZORVC_API ZorStatus zoriDecodeDCIntra_H263_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pDC);
ZORVC_API ZorStatus zoriEncodeDCIntra_H263_16s1u(int16_t dc, uint8_t** ppStream, int32_t* pBitOffset);
ZORVC_API ZorStatus zoriDecodeCoeffsIntra_H263_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                     int32_t* pLastIndex, int32_t advancedIntra,
                                                     int32_t modifiedQuant, int32_t scan);
ZORVC_API ZorStatus zoriDecodeCoeffsInter_H263_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                     int32_t* pLastIndex, int32_t modifiedQuant, int32_t scan);
ZORVC_API ZorStatus zoriEncodeCoeffsIntra_H263_16s1u(const int16_t* pCoeffs, uint8_t** ppStream,
                                                     int32_t* pBitOffset, int32_t nonzeroCount,
                                                     int32_t advancedIntra, int32_t modifiedQuant, int32_t scan);
ZORVC_API ZorStatus zoriEncodeCoeffsInter_H263_16s1u(const int16_t* pCoeffs, uint8_t** ppStream,
                                                     int32_t* pBitOffset, int32_t nonzeroCount,
                                                     int32_t modifiedQuant, int32_t scan);

/* H.263 quantisation in place, QP 1..31; *pNonzeroCount receives the
   number of nonzero levels (intra without advancedIntra: those at positions
   1..63 plus one for the DC, which becomes the INTRADC value). */
ZORVC_API ZorStatus zoriQuantIntra_H263_16s_C1I(int16_t* pSrcDst, int32_t QP, int32_t* pNonzeroCount,
                                                int32_t advancedIntra, int32_t modifiedQuant);
ZORVC_API ZorStatus zoriQuantInter_H263_16s_C1I(int16_t* pSrcDst, int32_t QP, int32_t* pNonzeroCount,
                                                int32_t modifiedQuant);

/* Inverse quantisation in place of the groups of eight raster positions
   from 0 through the one holding lastIndex (values above 63 stand for 63).
   Results that do not fit int16 saturate. */
ZORVC_API ZorStatus zoriQuantInvIntra_H263_16s_C1I(int16_t* pSrcDst, int32_t lastIndex, int32_t QP,
                                                   int32_t advancedIntra, int32_t modifiedQuant);
ZORVC_API ZorStatus zoriQuantInvInter_H263_16s_C1I(int16_t* pSrcDst, int32_t lastIndex, int32_t QP,
                                                   int32_t modifiedQuant);

/* One-pass decoding and inverse quantisation of a block's codes (intra:
   INTRADC first unless advancedIntra; coded 0: INTRADC only, positions
   1..63 left as they are). Same read-ahead and error state as the readers;
   the intra form without advancedIntra stores the DC also after a TCOEF
   error, with the cursor after the INTRADC. */
ZORVC_API ZorStatus zoriReconstructCoeffsIntra_H263_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                          int32_t* pLastIndex, int32_t coded, int32_t QP,
                                                          int32_t advancedIntra, int32_t scan,
                                                          int32_t modifiedQuant);
ZORVC_API ZorStatus zoriReconstructCoeffsInter_H263_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                          int32_t* pLastIndex, int32_t QP, int32_t modifiedQuant);

/* H.261 coefficient codes at a byte cursor (scan -1 raster, others zigzag;
   the reconstructors use zigzag and dequantise with QP 1..31, clamped to
   -2048..2047). The intra forms start with the 8-bit INTRADC; the inter
   forms read a first coefficient 1s as +-1 at position 0. The readers fetch
   at most three bytes past the byte holding the end-of-block code. The
   writers code the DC (intra) and the nonzero levels up to nonzeroCount
   (1..64, the intra DC counted), then end of block: at most 64 codes of at
   most 20 bits and the 2-bit end of block, 162 bytes from the cursor's
   byte. */
ZORVC_API ZorStatus zoriDecodeCoeffsIntra_H261_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                     int32_t* pLastIndex, int32_t scan);
ZORVC_API ZorStatus zoriDecodeCoeffsInter_H261_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                     int32_t* pLastIndex, int32_t scan);
ZORVC_API ZorStatus zoriReconstructCoeffsIntra_H261_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                          int32_t* pLastIndex, int32_t QP);
ZORVC_API ZorStatus zoriReconstructCoeffsInter_H261_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                          int32_t* pLastIndex, int32_t QP);
ZORVC_API ZorStatus zoriEncodeCoeffsIntra_H261_16s1u(const int16_t* pCoeffs, uint8_t** ppStream, int32_t* pBitOffset,
                                                     int32_t nonzeroCount, int32_t scan);
ZORVC_API ZorStatus zoriEncodeCoeffsInter_H261_16s1u(const int16_t* pCoeffs, uint8_t** ppStream, int32_t* pBitOffset,
                                                     int32_t nonzeroCount, int32_t scan);

/* H.261 loop filter of an 8x8 block; pSrc may equal pDst. */
ZORVC_API ZorStatus zoriFilter8x8_H261_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep);

ZORVC_EXTERN_C_END
#endif
