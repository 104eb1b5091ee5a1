#include <algorithm>

#include "h264/inter/border.h"
#include "support/test_support.h"

namespace {

using zorvc::BasicReferenceAreaArgs;

// Random frames from 1 x 1 up, areas up to 21 x 21 anywhere around them,
// frames narrower or shorter than the area included: every buffer sample is
// the frame sample at the clamped position, nothing past the area's columns
// is written, a start wholly outside is stored back clamped, and a second
// call with the stored record gives the same buffer.
template <class Sample, int kPer, class Dispatch>
void checkReplication(Dispatch dispatch, int64_t maxValue) {
  zt::reseed(10 + sizeof(Sample) * 2 + kPer);
  for (int iter = 0; iter < 3000; ++iter) {
    const int fw = int(zt::randInt(1, 24)), fh = int(zt::randInt(1, 24));
    const int aw = int(zt::randInt(1, 21)), ah = int(zt::randInt(1, 21));
    const int ax = int(zt::randInt(-aw - 8, fw + 8)), ay = int(zt::randInt(-ah - 8, fh + 8));
    const int step = fw * kPer + int(zt::randInt(0, 3));  // elements
    zt::GuardedPlane<Sample> frame(fw * kPer, fh, step);
    for (int r = 0; r < fh; ++r) zt::fillRandom(frame.row(r), size_t(fw) * kPer, 0, maxValue);
    const int pitch = 24 * kPer;
    std::vector<Sample> buf(size_t(pitch) * 21, Sample(0x5A)), again(buf.size(), Sample(0x5A));

    BasicReferenceAreaArgs<Sample> args{};
    args.pSrc = frame.data();
    args.srcStep = step;
    args.pDst = buf.data();
    args.dstStep = pitch;
    args.kernelIndex = 77;
    args.areaX = ax;
    args.areaY = ay;
    args.areaWidth = aw;
    args.areaHeight = ah;
    args.frameWidth = fw;
    args.frameHeight = fh;
    const int32_t flags = zorvc::borderFlagsOf(ax, ay, aw, ah, fw, fh);
    ASSERT_EQ(dispatch(flags, &args), StatusOk);

    const int wantX = ax + aw <= 0 ? 1 - aw : (ax >= fw ? fw - 1 : ax);
    const int wantY = ay + ah <= 0 ? 1 - ah : (ay >= fh ? fh - 1 : ay);
    ASSERT_EQ(args.areaX, flags ? wantX : ax);
    ASSERT_EQ(args.areaY, flags ? wantY : ay);
    ASSERT_EQ(args.kernelIndex, 77);
    for (int r = 0; r < 21; ++r)
      for (int c = 0; c < pitch; ++c) {
        Sample want = Sample(0x5A);
        if (flags && r < ah && c < aw * kPer) {
          const int fr = std::clamp(ay + r, 0, fh - 1), fc = std::clamp(ax + c / kPer, 0, fw - 1);
          want = frame.row(fr)[fc * kPer + c % kPer];
        }
        ASSERT_EQ(buf[size_t(r) * pitch + c], want) << "frame " << fw << "x" << fh << " area " << ax << "," << ay
                                                    << " " << aw << "x" << ah << " at " << c << "," << r;
      }
    args.pDst = again.data();
    dispatch(flags, &args);
    ASSERT_EQ(again, buf);
  }
}

TEST(BorderReplication, Bytes) { checkReplication<uint8_t, 1>(zorvc::ownzoriReplicateBorder_8u_C1R, 255); }
TEST(BorderReplication, Words16) { checkReplication<uint16_t, 1>(zorvc::ownzoriReplicateBorder_16u_C1R, 65535); }
TEST(BorderReplication, InterleavedPairs) { checkReplication<uint8_t, 2>(zorvc::ownzoriReplicateBorder_8u_C2R, 255); }

// The top-left corner: (0, 0) fills the corner, row 0 the top rows,
// column 0 the left columns.
TEST(BorderReplication, TopLeftCornerByHand) {
  const uint8_t frame[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  uint8_t buf[4][4] = {};
  zorvc::ReferenceAreaArgs args{};
  args.pSrc = &frame[0][0];
  args.srcStep = 4;
  args.pDst = &buf[0][0];
  args.dstStep = 4;
  args.areaX = -2;
  args.areaY = -2;
  args.areaWidth = 4;
  args.areaHeight = 4;
  args.frameWidth = 4;
  args.frameHeight = 3;
  zorvc::ownzoriReplicateBorder_8u_C1R(zorvc::BorderLeft | zorvc::BorderTop, &args);
  const uint8_t want[4][4] = {{1, 1, 1, 2}, {1, 1, 1, 2}, {1, 1, 1, 2}, {5, 5, 5, 6}};
  EXPECT_EQ(std::memcmp(buf, want, sizeof buf), 0);
}

}  // namespace
