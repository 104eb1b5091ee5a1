/* MPEG-4 texture coding: coefficient decoding, quantisation, inverse
   quantisation and one-pass reconstruction of 8x8 blocks. */
#ifndef ZORVC_LEGACY_MPEG4_H
#define ZORVC_LEGACY_MPEG4_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* Coefficient decoding at a byte cursor (*ppStream, *pBitOffset: bits of the
   current byte already used, 0..7, most significant first) into an int16[64]
   raster-order block; *pLastIndex receives the scan index of the last
   coefficient. Scan: 0 zigzag, 1 alternate-vertical, 2 alternate-horizontal
   (intra only), others raster. The readers fetch at most three bytes after
   the byte holding the block's last bit. On a bitstream error (-191) the
   cursor is unmoved and the levels decoded so far stay in the block.
   rvlc nonzero reads the reversible codes. */
ZORVC_API ZorStatus zoriDecodeCoeffsIntra_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                      int32_t* pLastIndex, int32_t rvlc, int32_t dcApart,
                                                      int32_t scan);
ZORVC_API ZorStatus zoriDecodeCoeffsInter_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pCoeffs,
                                                      int32_t* pLastIndex, int32_t rvlc, int32_t scan);

/* Reversible codes read backward, toward lower addresses: the cursor names
   the block's last bit (the sign bit of its final code, or the last bit of
   its escape); the levels are stored by scan index (the caller reorders),
   and the decoding stops at the final code of the preceding block, whose
   last bit the cursor names on success. The reader fetches at most three
   bytes before the byte holding the first bit of that code. On a corrupt or
   truncated stream (no preceding block) it reads on toward lower addresses
   until the codes fail, at most 64 codes: where that can happen, keep 4 zero
   bytes before the stream's first byte, which stop it. On a bitstream error
   (-191) the cursor is unmoved, the levels read so far stay at their
   positions counted from the end and *pLastIndex is the store position
   reached. */
ZORVC_API ZorStatus zoriDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset,
                                                              int16_t* pCoeffs, int32_t* pLastIndex,
                                                              int32_t dcApart);
ZORVC_API ZorStatus zoriDecodeCoeffsInterRVLCBack_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset,
                                                              int16_t* pCoeffs, int32_t* pLastIndex);

/* Quantisation in place. The setup record is built in a caller buffer of
   the queried size (412 bytes), used from its first 16-byte boundary;
   pMatrix (64 weights, raster order) may be null. bitDepth 4..12, QP
   1..2^(bitDepth-3)-1. */
ZORVC_API ZorStatus zoriQuantIntraGetSize_MPEG4(int32_t* pSize);
ZORVC_API ZorStatus zoriQuantInterGetSize_MPEG4(int32_t* pSize);
ZORVC_API ZorStatus zoriQuantIntraInit_MPEG4(const uint8_t* pMatrix, void* pSpecBuffer, int32_t bitDepth);
ZORVC_API ZorStatus zoriQuantInterInit_MPEG4(const uint8_t* pMatrix, void* pSpecBuffer, int32_t bitDepth);
ZORVC_API ZorStatus zoriQuantIntra_MPEG4_16s_C1I(int16_t* pCoeffs, const void* pSpec, int32_t QP,
                                                 int32_t* pNonzeroCount, int32_t chroma);
ZORVC_API ZorStatus zoriQuantInter_MPEG4_16s_C1I(int16_t* pCoeffs, const void* pSpec, int32_t QP,
                                                 int32_t* pNonzeroCount);

/* Inverse quantisation in place (record: 156 bytes, same placement).
   Levels are expected at raster positions 0..lastIndex (larger values
   count as 63); results saturate to -2^(bitDepth+3)..2^(bitDepth+3)-1. */
ZORVC_API ZorStatus zoriQuantInvIntraGetSize_MPEG4(int32_t* pSize);
ZORVC_API ZorStatus zoriQuantInvInterGetSize_MPEG4(int32_t* pSize);
ZORVC_API ZorStatus zoriQuantInvIntraInit_MPEG4(const uint8_t* pMatrix, void* pSpecBuffer, int32_t bitDepth);
ZORVC_API ZorStatus zoriQuantInvInterInit_MPEG4(const uint8_t* pMatrix, void* pSpecBuffer, int32_t bitDepth);
ZORVC_API ZorStatus zoriQuantInvIntra_MPEG4_16s_C1I(int16_t* pCoeffs, int32_t lastIndex, const void* pSpec,
                                                    int32_t QP, int32_t chroma);
ZORVC_API ZorStatus zoriQuantInvInter_MPEG4_16s_C1I(int16_t* pCoeffs, int32_t lastIndex, const void* pSpec,
                                                    int32_t QP);

/* Decodes an inter block's codes and dequantises them in one pass (scan 1
   alternate-vertical, others zigzag). With rvlc set the codes are decoded
   first and the record and QP checked only then: such a failure leaves the
   cursor advanced and the levels undequantised. */
ZORVC_API ZorStatus zoriReconstructCoeffsInter_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset,
                                                           int16_t* pCoeffs, int32_t* pLastIndex, int32_t rvlc,
                                                           int32_t scan, const void* pSpec, int32_t QP);

/* Coefficient encoding at a byte cursor: the nonzeroCount-th nonzero level
   from the start index (1 with dcApart) ends the block. Scan: 0 zigzag,
   1 alternate-vertical, 2 alternate-horizontal (intra only), -1 raster,
   others zigzag. nonzeroCount outside its range, or above the number of
   nonzero levels present, gives StatusOutOfRange; rvlc nonzero writes the
   reversible codes. Levels are expected in -2047..2047. A block is at most
   64 codes of at most 30 bits: a writer touches at most 241 bytes from the
   cursor's byte. */
ZORVC_API ZorStatus zoriEncodeCoeffsIntra_MPEG4_16s1u(const int16_t* pCoeffs, uint8_t** ppStream,
                                                      int32_t* pBitOffset, int32_t nonzeroCount, int32_t rvlc,
                                                      int32_t dcApart, int32_t scan);
ZORVC_API ZorStatus zoriEncodeCoeffsInter_MPEG4_16s1u(const int16_t* pCoeffs, uint8_t** ppStream,
                                                      int32_t* pBitOffset, int32_t nonzeroCount, int32_t rvlc,
                                                      int32_t scan);

/* Intra DC difference (size code, differential, marker above size 8) at a
   byte cursor. The decoder takes any nonzero chroma as chroma, the encoder
   only 1. Differences outside -4095..4095 have no code: StatusOutOfRange.
   The decoder fetches at most four bytes from the cursor's byte on. */
ZORVC_API ZorStatus zoriDecodeDCIntra_MPEG4_1u16s(uint8_t** ppStream, int32_t* pBitOffset, int16_t* pDcDiff,
                                                  int32_t chroma);
ZORVC_API ZorStatus zoriEncodeDCIntra_MPEG4_16s1u(int16_t dcDiff, uint8_t** ppStream, int32_t* pBitOffset,
                                                  int32_t chroma);

ZORVC_EXTERN_C_END
#endif
