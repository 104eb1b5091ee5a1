// Loop-filter kernels over the edges of a macroblock or chroma block.
#pragma once
#include "zorvc/h264_deblock.h"

namespace zorvc {

void ownzoriDeblockLumaVerEdges_AVS_8u_C1IR(const DeblockEdgeArgs* args);
void ownzoriDeblockLumaHorEdges_AVS_8u_C1IR(const DeblockEdgeArgs* args);
void ownzoriDeblockChromaVerEdge_AVS_8u_C1IR(const DeblockEdgeArgs* args);
void ownzoriDeblockChromaHorEdge_AVS_8u_C1IR(const DeblockEdgeArgs* args);

namespace ref {
void deblockLumaVerEdges(const DeblockEdgeArgs* args);
void deblockLumaHorEdges(const DeblockEdgeArgs* args);
void deblockChromaVerEdge(const DeblockEdgeArgs* args);
void deblockChromaHorEdge(const DeblockEdgeArgs* args);
}  // namespace ref

}  // namespace zorvc
