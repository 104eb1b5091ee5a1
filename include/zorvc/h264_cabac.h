/* H.264 CABAC encoder. */
#ifndef ZORVC_H264_CABAC_H
#define ZORVC_H264_CABAC_H
#include "zorvc/types.h"

ZORVC_EXTERN_C_BEGIN

/* Encoder state of one slice. Caller memory of the size that
   zoriCABACGetSize_H264 reports (8-byte aligned), set up by
   zoriCABACInit_H264; or a state from zoriCABACInitAlloc_H264, released with
   zoriCABACFree_H264 (which refuses any other state with
   StatusRecordMismatch).

   The stream buffer must be 4-byte aligned; only whole 4-byte words of it
   are used (streamSize rounded down to a multiple of 4, at least 4). The
   slice header takes its first bitOffset bits; CABAC data follows from byte
   ceil(bitOffset / 8). Nothing is ever written before the buffer or past
   its used size. */
typedef struct CabacEncoderState CabacEncoderState;

ZORVC_API ZorStatus zoriCABACGetSize_H264(int32_t* pSize);
/* cabacInitIdc: -1 for I slices, 0..2 for P and B slices. */
ZORVC_API ZorStatus zoriCABACInit_H264(CabacEncoderState* pState, uint8_t* pStream, uint32_t bitOffset,
                                       uint32_t streamSize, int32_t sliceQp, int32_t cabacInitIdc);
ZORVC_API ZorStatus zoriCABACInitAlloc_H264(CabacEncoderState** ppState, uint8_t* pStream, uint32_t bitOffset,
                                            uint32_t streamSize, int32_t sliceQp, int32_t cabacInitIdc);
ZORVC_API ZorStatus zoriCABACFree_H264(CabacEncoderState* pState);
/* Moves coding to a buffer with more whole words. Copy the old buffer's
   bytes into the new one first (later carries may still change them);
   nothing is copied here. StatusBadSize for a terminated state. */
ZORVC_API ZorStatus zoriCABACSetStream_H264(uint8_t* pStream, uint32_t streamSize, CabacEncoderState* pState);
/* A regular bin on context ctxIdx (0..459); end_of_slice_flag is ctxIdx 276.
   StatusOutputOverflow when the buffer is full: nothing changes. */
ZORVC_API ZorStatus zoriCABACEncodeBin_H264(uint32_t ctxIdx, uint32_t binVal, CabacEncoderState* pState);
ZORVC_API ZorStatus zoriCABACEncodeBinBypass_H264(uint32_t binVal, CabacEncoderState* pState);
/* Context bytes: pStateIdx in bits 0-5, valMPS in bit 6. */
ZORVC_API ZorStatus zoriCABACGetContexts_H264(const CabacEncoderState* pState, uint32_t firstCtxIdx, uint8_t* pDst,
                                              uint32_t count);
/* Bits placed in the stream so far, header included. */
ZORVC_API ZorStatus zoriCABACGetStreamSize_H264(uint32_t* pBitCount, const CabacEncoderState* pState);
/* Flushes after end_of_slice_flag 1: *pByteCount is the slice length in
   bytes, header and stop bit included. StatusNoMemory when the last bits
   need a word beyond the buffer (state unchanged: re-base and repeat), and
   for a state that is already terminated. */
ZORVC_API ZorStatus zoriCABACTerminateSlice_H264(uint32_t* pByteCount, CabacEncoderState* pState);

/* One residual block (significance map, levels, signs) in coding order.
   ctxBlockCat 0..5; lastIdx: index of the last nonzero coefficient, below
   the category's coefficient count; chromaDcShift 0 (4:2:0) or 1 (4:2:2) for
   ctxBlockCat 3, else 0; frameCoded 1 frame, 0 field macroblock. On
   StatusOutputOverflow the state and the bytes before the block are as
   before the call. */
ZORVC_API ZorStatus zoriCABACEncodeResidualBlock_H264_16s(const int16_t* pCoeffs, uint32_t lastIdx,
                                                          uint32_t ctxBlockCat, int32_t chromaDcShift,
                                                          uint32_t frameCoded, CabacEncoderState* pState);
ZORVC_API ZorStatus zoriCABACEncodeResidualBlock_H264_32s(const int32_t* pCoeffs, uint32_t lastIdx,
                                                          uint32_t ctxBlockCat, int32_t chromaDcShift,
                                                          uint32_t frameCoded, CabacEncoderState* pState);

ZORVC_EXTERN_C_END
#endif
