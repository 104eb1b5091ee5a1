// Border of a reference plane filled by repeating its edge samples.
#include <cstring>

#include "core/checks.h"
#include "h264/inter/inter_records.h"
#include "zorvc/h264_inter.h"

using namespace zorvc;

namespace {

// Rows of one parity (rowStep 1 frame, 2 field) starting at plane row
// `first`: `below` rows after the last, `sides` rows with side runs, `above`
// rows before the first at the full extended width.
void expandRows(uint8_t* plane, int32_t width, int32_t step, int32_t border, int32_t first, int32_t last,
                int32_t rowStep, int32_t below, int32_t sides, int32_t above) {
  const uint8_t* lastRow = offsetRows(plane, last, step);
  for (int32_t k = 1; k <= below; ++k) std::memcpy(offsetRows(plane, last + int64_t(k) * rowStep, step), lastRow, size_t(width));
  for (int32_t k = 0; k < sides; ++k) {
    uint8_t* row = offsetRows(plane, first + int64_t(k) * rowStep, step);
    std::memset(row - border, row[0], size_t(border));
    std::memset(row + width, row[width - 1], size_t(border));
  }
  const uint8_t* firstRow = offsetRows(plane, first, step, -border);
  for (int32_t k = 1; k <= above; ++k)
    std::memcpy(offsetRows(plane, first - int64_t(k) * rowStep, step, -border), firstRow, size_t(width) + 2 * size_t(border));
}

}  // namespace

ZORVC_API ZorStatus zoriExpandPlane_H264_8u_C1R(uint8_t* pSrcDst, int32_t width, int32_t height, int32_t step,
                                                int32_t border, int32_t mode) {
  ZORVC_TRY(checkNotNull(pSrcDst));
  if ((height & 1) != 0 || height < 2 || width < 1 || border < 0) return StatusBadSize;
  if (border == 0) return StatusOk;
  const int32_t b = border;
  switch (mode) {
    case 0:
      expandRows(pSrcDst, width, step, b, 0, height - 1, 1, b, height + b, b);
      return StatusOk;
    case 1:  // top field: even rows
      expandRows(pSrcDst, width, step, b, 0, height - 2, 2, (b + 1) >> 1, (height + b + 1) >> 1, b >> 1);
      return StatusOk;
    case 2:  // bottom field: odd rows
      expandRows(pSrcDst, width, step, b, 1, height - 1, 2, b >> 1, (height + b) >> 1, (b + 1) >> 1);
      return StatusOk;
    default:
      return StatusBadArgument;
  }
}
