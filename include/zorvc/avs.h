/* AVS coding tools. */
#ifndef ZORVC_AVS_H
#define ZORVC_AVS_H
#include "zorvc/types.h"
#include "zorvc/h264_deblock.h"
#include "zorvc/h264_inter.h"

ZORVC_EXTERN_C_BEGIN

/* Coefficients of one 8x8 block from 2D-VLC codes at the word cursor
   (*ppBitStream, *pBitOffset; an index outside 31..0 gives
   StatusBadBitOffset, nothing read or written): 64 values in raster order
   and the count
   (one more than the highest coded scan index; 63 when scanType is not 0).
   Bit 0 of scanType: 0 zigzag, 1 field scan. A code word longer than 31 bits
   gives StatusBadVlcCode with the cursor and outputs untouched. The stream
   must hold the whole block plus 8 readable bytes (16 where it may be
   corrupt). */
ZORVC_API ZorStatus zoriDecodeLumaBlockIntra_AVS_1u16s(uint32_t** ppBitStream, int32_t* pBitOffset,
    int32_t* pNumCoeff, int16_t* pDstCoeffs, int32_t scanType);
ZORVC_API ZorStatus zoriDecodeLumaBlockInter_AVS_1u16s(uint32_t** ppBitStream, int32_t* pBitOffset,
    int32_t* pNumCoeff, int16_t* pDstCoeffs, int32_t scanType);
ZORVC_API ZorStatus zoriDecodeChromaBlock_AVS_1u16s(uint32_t** ppBitStream, int32_t* pBitOffset,
    int32_t* pNumCoeff, int16_t* pDstCoeffs, int32_t scanType);

/* Coded-block word: luma bits 0..3 for the 8x8 blocks in raster order;
   chroma inter bit 0 Cb upper, 1 Cr upper, 2 Cb lower, 3 Cr lower; chroma
   intra bit 0 Cb, 1 Cr. Each coded block takes 64 coefficients at the
   cursor *ppSrcCoeffs, which is left past the last one used. pNumCoeffs[k]
   is the count of block k (1: DC only, 2..10: the top-left 4x4 corner only,
   else all 64). Luma QP 0..63, chroma 0..51 (StatusOutOfRange otherwise).
   The intra forms predict each block first (luma mode & 7, chroma mode & 3;
   MbEdgeFlags bit set = neighbour missing: 0x01 left, 0x04 top, 0x20
   top-right, 0x40 bottom-left); a mode whose neighbour is missing leaves
   the block's samples as they were, the residual is still added, and the
   call returns StatusIntraNeighbourMissing after finishing the macroblock. */
ZORVC_API ZorStatus zoriReconstructLumaInter_AVS_16s8u_C1R(int16_t** ppSrcCoeffs, uint8_t* pDst, int32_t step,
    const int32_t* pNumCoeffs, int32_t cbp, int32_t QP);
ZORVC_API ZorStatus zoriReconstructLumaIntra_AVS_16s8u_C1R(int16_t** ppSrcCoeffs, uint8_t* pDst, int32_t step,
    const int32_t* pIntraModes, const int32_t* pNumCoeffs, int32_t cbp, int32_t QP, int32_t MbEdgeFlags);
ZORVC_API ZorStatus zoriReconstructChromaInter_AVS_16s8u_C1R(int16_t** ppSrcCoeffs, uint8_t* pDstCb,
    uint8_t* pDstCr, int32_t step, const int32_t* pNumCoeffs, int32_t cbp, int32_t QP);
ZORVC_API ZorStatus zoriReconstructChromaIntra_AVS_16s8u_C1R(int16_t** ppSrcCoeffs, uint8_t* pDstCb,
    uint8_t* pDstCr, int32_t step, int32_t chromaMode, const int32_t* pNumCoeffs, int32_t cbp, int32_t QP,
    int32_t MbEdgeFlags);

/* Loop filter in place. pSrcDst: top-left sample of the 16x16 macroblock
   (luma) or 8x8 block (chroma). pAlpha, pBeta, pThresholds: entry 0 for
   the outer edge (column or row 0), entry 1 for the inner edge (8; luma
   only). pBS: four strengths, one per 8x8 luma block in raster order, for
   that block's left (vertical) or top (horizontal) edge: 0 none, 2 strong
   when both halves of an edge are 2, otherwise normal (values 1..127).
   Chroma vertical reads bytes 0 (rows 0..3) and 2 (rows 4..7), chroma
   horizontal bytes 0 (columns 0..3) and 1 (columns 4..7). Three samples on
   each side of a filtered edge are read, two written. */
ZORVC_API ZorStatus zoriFilterDeblockingLuma_VerEdge_AVS_8u_C1IR(const DeblockEdgeArgs* pArgs);
ZORVC_API ZorStatus zoriFilterDeblockingLuma_HorEdge_AVS_8u_C1IR(const DeblockEdgeArgs* pArgs);
ZORVC_API ZorStatus zoriFilterDeblockingChroma_VerEdge_AVS_8u_C1IR(const DeblockEdgeArgs* pArgs);
ZORVC_API ZorStatus zoriFilterDeblockingChroma_HorEdge_AVS_8u_C1IR(const DeblockEdgeArgs* pArgs);

/* Weighted prediction: each sample becomes clamp(((s * scale + 16) >> 5) +
   offset) to 0..255; width 8 with height a positive multiple of 8, or
   width 16 with height a positive multiple of 4 (StatusBadSize otherwise).
   Exact for scale -256..255 and offset -32768..32767; beyond that, scale
   counts by its low 9 bits and offset by its low 16 bits, both signed.
   pDst may equal pSrc with equal steps. */
ZORVC_API ZorStatus zoriWeightPrediction_AVS_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
    int32_t dstStep, int32_t scale, int32_t offset, int32_t width, int32_t height);

/* Quarter-sample luma prediction of an 8x8, 8x16, 16x8 or 16x16 block
   (StatusBadSize otherwise) at (blockX, blockY) + (mvX, mvY) / 4 of the
   reference frame at pSrc; samples outside the frame repeat the nearest
   frame sample. A zero vector copies the co-located block without a frame
   test, so the block must lie inside the frame; the frame must also be at
   least as wide and high as the filter's area (the block plus 5 samples
   along an axis with a fraction, so 21 x 21 serves every call). Only the
   frame and the block are touched. pSrc2 and pDst2 are not
   read; the record is not written. */
ZORVC_API ZorStatus zoriInterpolateLumaBlock_AVS_8u_P1R(const MotionBlockArgs* pArgs);

/* Forward 8x8 transform and quantisation of 64 residuals (-511..511) into
   levels (pDst may equal pSrc); pNumCoeff receives 1 + the zigzag index of
   the last non-zero level (0 when none). isIntra non-zero selects the intra
   rounding. QP above 63 (or negative): StatusBadArgument. */
ZORVC_API ZorStatus zoriTransformQuant8x8Fwd_AVS_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t* pNumCoeff,
    int32_t QP, int32_t isIntra);
/* Intra coding of a macroblock: per 8x8 luma block (or for both chroma
   blocks together) the available mode with the smallest SAD (ties keep the
   lower mode), its prediction and reconstruction in the reconstruction
   plane (which must hold the decoded neighbours), the levels of coded
   blocks at the cursor (64 each; the cursor moves past them), the modes and
   the coded-block word. The buffer at the cursor also serves as scratch: it
   must hold 256 values (luma) or 128 (chroma). QP 0..63 luma, 0..51 chroma
   (StatusOutOfRange otherwise). */
ZORVC_API ZorStatus zoriDisassembleLumaIntra_AVS_16s8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pRecon,
    int32_t reconStep, int16_t** ppDstCoeffs, int32_t* pIntraModes, int32_t* pCbp, int32_t QP, int32_t MbEdgeFlags);
ZORVC_API ZorStatus zoriDisassembleChroma420Intra_AVS_16s8u_C1R(const uint8_t* const pSrc[2], int32_t srcStep,
    uint8_t* const pRecon[2], int32_t reconStep, int16_t** ppDstCoeffs, int32_t* pChromaMode, int32_t* pCbp,
    int32_t QP, int32_t MbEdgeFlags);

ZORVC_EXTERN_C_END
#endif
