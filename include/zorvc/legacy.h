/* MPEG-4, H.263, H.261, MPEG-1/2 and DV coding tools. */
#ifndef ZORVC_LEGACY_H
#define ZORVC_LEGACY_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* MPEG-2 quantisation of one 8x8 block in place (raster order). Forward
   weights are reciprocals 1/W (null: the default intra matrix, or the flat
   weight 16 for non-intra blocks); the intra forms leave the DC alone.
   Inverse weights are W (null allowed for non-intra blocks: flat 16);
   reconstructions are saturated to -2048..2047 before mismatch control. */
ZORVC_API ZorStatus zoriQuantIntra_MPEG2_16s_C1I(int16_t* pCoeffs, int32_t QP, const float* pMatrix,
                                                 int32_t* pNonzeroCount);
ZORVC_API ZorStatus zoriQuant_MPEG2_16s_C1I(int16_t* pCoeffs, int32_t QP, const float* pMatrix,
                                            int32_t* pNonzeroCount);
ZORVC_API ZorStatus zoriQuantInvIntra_MPEG2_16s_C1I(int16_t* pCoeffs, int32_t QP, const int16_t* pMatrix);
ZORVC_API ZorStatus zoriQuantInv_MPEG2_16s_C1I(int16_t* pCoeffs, int32_t QP, const int16_t* pMatrix);

/* DV dequantisation of one block of 64 coefficients in place (raster order),
   as the segment decoder stores them (DC times 128, AC levels times 64). */
ZORVC_API ZorStatus zoriQuantInv_DV_16s_C1I(int16_t* pCoeffs, const int16_t* pTable);
ZORVC_API ZorStatus zoriQuantWeightBlockInv_DV_16s_C1I(int16_t* pCoeffs, const int16_t* pTableA,
                                                       const int16_t* pTableB);
ZORVC_API ZorStatus zoriQuantWeightBlockInv_DV100_16s_C1I(int16_t* pCoeffs, const int16_t* pWeights,
                                                          int32_t quantStep);

/* Field-mode (2-4-8) DCT of an 8x8 block in place: rows 0-3 hold the
   coefficients of the line-pair sums, rows 4-7 those of their differences.
   The half-size inverse writes a 4x4 block (2x2 averages) into the first 16
   values and leaves the rest. */
ZORVC_API ZorStatus zoriDCT2x4x8Frw_16s_C1I(int16_t* pSrcDst);
ZORVC_API ZorStatus zoriDCT2x4x8Inv_16s_C1I(int16_t* pSrcDst);
ZORVC_API ZorStatus zoriDCT8x4x2To4x4Inv_DV_16s_C1I(int16_t* pSrcDst);

/* MPEG-1/2 DCT block decoding with dequantisation, at a word-stream
   position, through caller-built Huffman decode tables (run/level entries:
   run 254 end of block, 255 escape; the MPEG-2 AC and first-coefficient
   tables have a 9-bit first level). pScan maps scan index to raster
   position; the block is cleared and written in raster order. A stream
   needs one readable word after the word holding its last bit. A bit index
   outside 31..0 gives StatusBadBitOffset after the null tests, with
   nothing read or written. */
ZORVC_API ZorStatus zoriReconstructDCTBlockIntra_MPEG1_32s(uint32_t** ppStream, int32_t* pBitOffset,
                                                           const int32_t* pDcSizeTable, const int32_t* pAcTable,
                                                           const int32_t* pScan, int32_t QP, const int16_t* pMatrix,
                                                           int16_t* pDcPred, int16_t* pDst, int32_t* pLastIndex);
ZORVC_API ZorStatus zoriReconstructDCTBlock_MPEG1_32s(uint32_t** ppStream, int32_t* pBitOffset,
                                                      const int32_t* pFirstTable, const int32_t* pAcTable,
                                                      const int32_t* pScan, int32_t QP, const int16_t* pMatrix,
                                                      int16_t* pDst, int32_t* pLastIndex);
/* MPEG-2: every reconstructed value (the DC too) is computed exactly and
   saturated to -2048..2047; mismatch control then runs on the saturated
   values (QP: its low 16 bits). */
ZORVC_API ZorStatus zoriReconstructDCTBlockIntra_MPEG2_32s(uint32_t** ppStream, int32_t* pBitOffset,
                                                           const int32_t* pDcSizeTable, const int32_t* pAcTable,
                                                           const int32_t* pScan, int32_t QP, const int16_t* pMatrix,
                                                           int16_t* pDcPred, int32_t dcShift, int16_t* pDst,
                                                           int32_t* pLastIndex);
ZORVC_API ZorStatus zoriReconstructDCTBlock_MPEG2_32s(uint32_t** ppStream, int32_t* pBitOffset,
                                                      const int32_t* pFirstTable, const int32_t* pAcTable,
                                                      const int32_t* pScan, int32_t QP, const int16_t* pMatrix,
                                                      int16_t* pDst, int32_t* pLastIndex);

/* MPEG-1/2 block writing. The run/level encode table is built from a code
   list of {code, run, level} records (run 255 escape, 254 end of block) and
   released with zoriHuffmanTableFree_32s. The writers OR codes into the
   current word at *ppStream (free bits *pFreeBits, 1..32; the free bits and
   every later word must be zero). pDcSizeCodes holds {code, length} per DC
   size. A block takes B bits at most: the DC size code and its size bits,
   max(24, longest run/level code) per coefficient (24 is the escape) and
   eobLength; from a word with f free bits it touches at most
   ceil((32 - f + B) / 32) words from *ppStream. */
ZORVC_API ZorStatus zoriCreateRLEncodeTable(const int32_t* pSrcTable, int32_t** ppTable);
ZORVC_API ZorStatus zoriPutIntraBlock(uint32_t** ppStream, int32_t* pFreeBits, const int16_t* pCoeffs,
                                      int32_t* pDcPred, const int32_t* pDcSizeCodes, const int32_t* pRunLevelTable,
                                      const int32_t* pScan, int32_t eobLength, int32_t eobCode, int32_t acCount);
ZORVC_API ZorStatus zoriPutNonIntraBlock(uint32_t** ppStream, int32_t* pFreeBits, const int16_t* pCoeffs,
                                         const int32_t* pRunLevelTable, const int32_t* pScan, int32_t eobLength,
                                         int32_t eobCode, int32_t nonzeroCount);

/* DV macroblocks (six int16[64] blocks Y0, Y1, Y2, Y3, Cr, Cb; half-size
   forms read 4x4 values per block) to packed 4:2:2 (Y Cb Y Cr), v + 128
   clamped. The five-macroblock forms take five source and five destination
   pointers sharing dstStep; the DV100 form takes the 40-block array and ten
   destinations. Output per macroblock, pixels of two bytes (rows dstStep
   apart): 4:1:1 5MB 32x8, EdgeDV 16x16; 4:2:0 16x16; 4:2:2 16x8; DV100 two
   16x8 halves; 16x4x5MB 16x4; 8x8MB 8x8; 8x8x5MB 8x8; 8x4x5MB 8x4. The
   4:1:1 five-macroblock forms stop with StatusOk at a null source entry,
   the 4:2:2 ones with StatusNullPointer at a null entry, after writing the
   macroblocks before it. */
ZORVC_API ZorStatus zoriYCrCb411ToYCbCr422_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst,
                                                             int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb411ToYCbCr422_EdgeDV_16s8u_P3C2R(const int16_t* pSrcMB, uint8_t* pDst, int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb420ToYCbCr422_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst,
                                                             int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb422ToYCbCr422_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst,
                                                             int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb422ToYCbCr422_10HalvesMB16x8_DV100_16s8u_P3C2R(const int16_t* pSrc,
                                                                            uint8_t* const* ppDst, int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb411ToYCbCr422_16x4x5MB_DV_16s8u_P3C2R(const int16_t* const* ppSrcMB,
                                                                   uint8_t* const* ppDst, int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb411ToYCbCr422_8x8MB_DV_16s8u_P3C2R(const int16_t* pSrcMB, uint8_t* pDst,
                                                                int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb420ToYCbCr422_8x8x5MB_DV_16s8u_P3C2R(const int16_t* const* ppSrcMB,
                                                                  uint8_t* const* ppDst, int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb422ToYCbCr422_8x4x5MB_DV_16s8u_P3C2R(const int16_t* const* ppSrcMB,
                                                                  uint8_t* const* ppDst, int32_t dstStep);

/* DV macroblocks at 1/2, 1/4 and 1/8 size in packed 4:2:2: averages with a
   floor rule (4:1:1, 4:2:0) or truncation (4:2:2); the 1/8 forms take element
   0 of each block. Output per macroblock (pixels): 4:1:1 5MB 16x4, 8x2, 4x1,
   EdgeDV 8x8, 4x4, 2x2; 4:2:0 8x8, 4x4, 2x2; 4:2:2 8x4, 4x2, 2x1. The forms
   without dstStep write one row per macroblock. */
ZORVC_API ZorStatus zoriYCrCb411ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst, int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb411ToYCbCr422_ZoomOut2_EdgeDV_16s8u_P3C2R(const int16_t* pSrcMB, uint8_t* pDst, int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb411ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst, int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb411ToYCbCr422_ZoomOut4_EdgeDV_16s8u_P3C2R(const int16_t* pSrcMB, uint8_t* pDst, int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb411ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst);
ZORVC_API ZorStatus zoriYCrCb411ToYCbCr422_ZoomOut8_EdgeDV_16s8u_P3C2R(const int16_t* pSrcMB, uint8_t* pDst, int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb420ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst, int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb420ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst, int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb420ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst, int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb422ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst, int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb422ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst, int32_t dstStep);
ZORVC_API ZorStatus zoriYCrCb422ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(const int16_t* const* ppSrcMB, uint8_t* const* ppDst);

ZORVC_EXTERN_C_END
#endif
