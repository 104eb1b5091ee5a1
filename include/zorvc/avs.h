/* AVS coding tools. */
#ifndef ZORVC_AVS_H
#define ZORVC_AVS_H
#include "zorvc/types.h"
#include "zorvc/h264_deblock.h"
#include "zorvc/h264_inter.h"

ZORVC_EXTERN_C_BEGIN

/* Coefficients of one 8x8 block from 2D-VLC codes at the word cursor
   (*ppBitStream, *pBitOffset): 64 values in raster order and the count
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

ZORVC_EXTERN_C_END
#endif
