/* zorvc: video-coding building blocks. */
#ifndef ZORVC_H
#define ZORVC_H
#include "zorvc/types.h"
#include "zorvc/core.h"
#include "zorvc/core_blocks.h"
#include "zorvc/h264_residual.h"
#include "zorvc/h264_residual_enc.h"
#include "zorvc/h264_cabac.h"
#include "zorvc/h264_reconstruct.h"
#include "zorvc/h264_reconstruct_high.h"
#include "zorvc/h264_inter.h"
#include "zorvc/h264_weight.h"
#include "zorvc/h264_chroma.h"
#include "zorvc/h264_inter16.h"
#include "zorvc/h264_deblock.h"
#include "zorvc/mc.h"
#include "zorvc/metrics.h"
#include "zorvc/legacy.h"
#include "zorvc/vc1.h"
#include "zorvc/avs.h"
#include "zorvc/videoproc.h"
#include "zorvc/legacy_dv.h"
#endif
