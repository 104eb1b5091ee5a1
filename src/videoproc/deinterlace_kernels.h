// Row kernels of the deinterlacers. Each has its plain form in zorvc::ref.
#pragma once
#include <cstdint>

namespace zorvc {

// Rows that the blend reads for one rebuilt row (upper, centre, lower of the
// current frame; the previous and next frames' upper and lower rows; the
// compared frame's centre row).
struct BlendRowArgs {
  const uint8_t* a;
  const uint8_t* c;
  const uint8_t* b;
  const uint8_t* prevA;
  const uint8_t* prevB;
  const uint8_t* nextA;
  const uint8_t* nextB;
  const uint8_t* t;
  const uint16_t* table;
  // When set, table[i] = clamp(intercept + i * slope, 0, 256) for every i,
  // with |slope| and |intercept| below 2^22, so weights can be computed.
  bool lineWeights = false;
  int32_t slope = 0, intercept = 0;
};

// Whether the weights of table follow the line (slope, intercept) within
// the range the vector path computes in 32 bits.
bool tableFollowsLine(const uint16_t* table, int32_t slope, int32_t intercept);

// Rows that the motion-adaptive deinterlacer reads for one rebuilt row.
struct MotionRowArgs {
  const uint8_t* f[4][2];  // frame k, rows y - 1 and y + 1
  const uint8_t* cur;      // C row y
  const uint8_t* prev;     // P row y (J)
  const uint8_t* a;        // C row y - 1
  const uint8_t* b;        // C row y + 1
  int32_t threshold;
  bool stillCheck;
};

// Edge-directed estimate between rows a (above) and b (below) for byte
// positions [begin, end), neighbours n bytes apart.
void spatialRow(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t begin, int32_t end, int32_t n);
// out = median(up, c, down) unless c lies within threshold of it.
void medianThresholdRow(const uint8_t* up, const uint8_t* c, const uint8_t* down, uint8_t* out, int32_t len,
                        int32_t threshold);
void median3Row(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, int32_t len);
// ((above + below) * f + centre * c) >> 8.
void triangleRow(const uint8_t* above, const uint8_t* centre, const uint8_t* below, uint8_t* out, int32_t len,
                 int32_t c);
// Blend of one rebuilt row, byte positions [begin, end), neighbours n apart.
void blendRow(const BlendRowArgs& r, uint8_t* out, int32_t begin, int32_t end, int32_t n);
void motionRow(const MotionRowArgs& r, uint8_t* out, int32_t len);

namespace ref {
// Output of the blend at byte x for the spatial estimate sx.
uint8_t blendWith(const BlendRowArgs& r, int32_t x, int sx);
void spatialRow(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t begin, int32_t end, int32_t n);
void medianThresholdRow(const uint8_t* up, const uint8_t* c, const uint8_t* down, uint8_t* out, int32_t len,
                        int32_t threshold);
void median3Row(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, int32_t len);
void triangleRow(const uint8_t* above, const uint8_t* centre, const uint8_t* below, uint8_t* out, int32_t len,
                 int32_t c);
void blendRow(const BlendRowArgs& r, uint8_t* out, int32_t begin, int32_t end, int32_t n);
void motionRow(const MotionRowArgs& r, uint8_t* out, int32_t len);
}  // namespace ref

}  // namespace zorvc
