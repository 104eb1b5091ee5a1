// Mosquito denoiser: state, block statistics and the block filter.
#pragma once
#include <cstdint>

#include "zorvc/videoproc.h"

namespace zorvc {

struct MosquitoBlockRecord {
  int32_t changed, flat, edges, strongGradient, neighbourCount;
};

struct DenoiseMosquitoWork {
  uint8_t* prevNeighbourhood;  // 12 x 12, step 12
  uint8_t* curNeighbourhood;
  uint8_t* activity;           // 8 x 8, step 8
  MosquitoBlockRecord* records;
  uint8_t* edgeMap;
  int32_t edgeMapStep;
  int32_t neighbourhoodStep;
};

}  // namespace zorvc

struct DenoiseMosquitoState {
  int32_t width, height, blockWidth, blockHeight;
  int32_t edgeCountThreshold, edgeGradientThreshold, strongGradientThreshold, flatGradientThreshold;
  int32_t flatRatio, flatCountThreshold, strongActivityThreshold, changedCountThreshold;
  int32_t pixelChangeThreshold, weakActivityThreshold;
  zorvc::DenoiseMosquitoWork* work;
  void* raw;
};

namespace zorvc {

// Block grid of a call: margins and the number of block columns and rows;
// false when the region is too small.
struct MosquitoGrid {
  int32_t marginX, marginY, cols, rows;
};
bool mosquitoGrid(int32_t imgWidth, int32_t imgHeight, int32_t roiX, int32_t roiY, int32_t roiWidth,
                  int32_t roiHeight, MosquitoGrid& g);

// Statistics of the 8x8 block at S[2..9][2..9] of a smoothed 12x12 buffer;
// edgeFlags[j * 8 + i] = 1 for edge samples (column i, row j).
void ownzoriMosquitoEdgeStats8x8_8u(const uint8_t* S, const DenoiseMosquitoState& st, MosquitoBlockRecord& rec,
                                    uint8_t edgeFlags[64]);

// Sample filters at position p of a 12x12 neighbourhood (step 12).
uint8_t ownzoriMosquitoCentreMean3x3_8u(const uint8_t* c);
uint8_t ownzoriMosquitoMedianOfMedians_8u(const uint8_t* c);
uint8_t ownzoriMosquitoTemporalMedian_8u(const uint8_t* c, const uint8_t* p);
uint8_t ownzoriMosquitoTemporalMeanMedian_8u(const uint8_t* c, const uint8_t* p);

// Filters one block into dst (the block's first sample); edge entries with
// their own step.
void ownzoriFilterDenoiseMosquitoBlocks_8u(const uint8_t* C, const uint8_t* P, int32_t x0, int32_t y0,
                                           int32_t roiWidth, int32_t roiHeight, const MosquitoBlockRecord& rec,
                                           const uint8_t* edges, int32_t edgeStep, int32_t strongActivity,
                                           int32_t weakActivity, uint8_t* activity, uint8_t* dst, int32_t dstStep);

}  // namespace zorvc
