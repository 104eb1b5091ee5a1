#include "h264/inter/border.h"

#include <cstring>
#include <utility>

#include "core/arith.h"

namespace zorvc {
namespace {

// One handler per flag value; a column is kPer samples. The handlers with
// both bits of an axis (a frame narrower or shorter than the area) treat
// both sides of it, so nothing outside the frame is read.
template <class Sample, int kPer, int32_t Flags>
void replicateCase(BasicReferenceAreaArgs<Sample>* a) {
  if constexpr (Flags != 0) {
    constexpr bool kLeft = Flags & BorderLeft, kRight = Flags & BorderRight;
    constexpr bool kTop = Flags & BorderTop, kBottom = Flags & BorderBottom;
    const int64_t aw = a->areaWidth, ah = a->areaHeight, fw = a->frameWidth, fh = a->frameHeight;
    int64_t ax = a->areaX, ay = a->areaY;
    if (kLeft && ax + aw <= 0) ax = 1 - aw;
    if (kRight && ax >= fw) ax = fw - 1;
    if (kTop && ay + ah <= 0) ay = 1 - ah;
    if (kBottom && ay >= fh) ay = fh - 1;
    a->areaX = static_cast<int32_t>(ax);
    a->areaY = static_cast<int32_t>(ay);

    // Columns: L copies of column 0, n from the frame, R copies of the last.
    const int64_t left = kLeft ? -ax : 0, first = ax + left;
    const int64_t n = (kRight ? fw : ax + aw) - first, right = aw - left - n;
    const size_t rowBytes = size_t(aw) * kPer * sizeof(Sample);
    auto repeat = [](Sample* d, const Sample* column, int64_t count) {
      if constexpr (sizeof(Sample) == 1 && kPer == 1) {
        std::memset(d, column[0], size_t(count));
      } else {
        for (int64_t i = 0; i < count; ++i)
          for (int k = 0; k < kPer; ++k) d[i * kPer + k] = column[k];
      }
    };
    const Sample* frameRow = nullptr;
    for (int64_t r = 0; r < ah; ++r) {
      Sample* d = offsetRows(a->pDst, r, a->dstStep);
      const Sample* src = offsetRows(a->pSrc, clamp3<int64_t>(ay + r, 0, fh - 1), a->srcStep);
      if (src == frameRow) {  // a repeated edge row: copy the buffer row above
        std::memcpy(d, offsetRows(a->pDst, r - 1, a->dstStep), rowBytes);
        continue;
      }
      frameRow = src;
      if (left > 0) repeat(d, src, left);
      std::memcpy(d + left * kPer, src + first * kPer, size_t(n) * kPer * sizeof(Sample));
      if (right > 0) repeat(d + (left + n) * kPer, src + (fw - 1) * kPer, right);
    }
  }
}

template <class Sample, int kPer>
struct HandlerTable {
  using Handler = void (*)(BasicReferenceAreaArgs<Sample>*);
  Handler entry[16];
};

template <class Sample, int kPer, int32_t... F>
constexpr HandlerTable<Sample, kPer> makeHandlers(std::integer_sequence<int32_t, F...>) {
  return {{replicateCase<Sample, kPer, F>...}};
}

template <class Sample, int kPer>
constexpr HandlerTable<Sample, kPer> kHandlers = makeHandlers<Sample, kPer>(std::make_integer_sequence<int32_t, 16>());

}  // namespace

int32_t ownzoriReplicateBorder_8u_C1R(int32_t borderFlags, ReferenceAreaArgs* args) {
  kHandlers<uint8_t, 1>.entry[borderFlags & 15](args);
  return StatusOk;
}

int32_t ownzoriReplicateBorder_16u_C1R(int32_t borderFlags, ReferenceArea16uArgs* args) {
  kHandlers<uint16_t, 1>.entry[borderFlags & 15](args);
  return StatusOk;
}

int32_t ownzoriReplicateBorder_8u_C2R(int32_t borderFlags, ReferenceAreaArgs* args) {
  kHandlers<uint8_t, 2>.entry[borderFlags & 15](args);
  return StatusOk;
}

}  // namespace zorvc
