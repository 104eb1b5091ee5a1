/*
 * Checks a block-based denoiser for single planes and for packed 4:2:2 rows. A block that hardly
 * changed since the previous frame is blended with that frame; a moving one is smoothed with
 * similar neighbours in the current frame. A map holds one strength per block and carries over
 * from frame to frame, so the tests compare it along with the picture. One model handles a single
 * channel through strided views, and the packed test runs it three times, for luma, Cb and Cr.
 * Further tests set the vector path against the general one and check hand-worked values and
 * argument errors.
 */
#include <gtest/gtest.h>

#include <functional>

#include "videoproc/cast.h"
#include "vp_test_util.h"
#include "zorvc/videoproc.h"

namespace {

using vpt::ad;

// A single-channel view: sample x of row y at base[y * step + x * pitch].
struct View {
  // The view does not own the samples. In packed rows luma has a pitch of 2, and Cb and Cr have 4.
  const uint8_t* base;
  int step, pitch;
  int at(int x, int y) const { return base[ptrdiff_t(y) * step + x * pitch]; }
};
struct OutView {
  uint8_t* base;
  int step, pitch;
  uint8_t& at(int x, int y) const { return base[ptrdiff_t(y) * step + x * pitch]; }
};

// The denoiser on one channel of W x H samples, written from its definition:
// a cut block counts as if its last column and row were repeated (an empty
// block at the row's end repeats the row's last sample).
void castModel(View cur, const View* prev, View wmap, OutView dst, int W, int H, const DenoiseCastArgs& a, int sim,
               const std::function<uint8_t*(int, int)>& entry, int blockCols = 0) {
  const int bw = a.blockWidth, bh = a.blockHeight;
  // The packed test passes its own count, since a group holds two luma blocks and the second may
  // lie wholly past the row's end. Such a block has no samples to write, but its map entry is
  // still updated.
  if (blockCols == 0) blockCols = (W + bw - 1) / bw;
  for (int by = 0; by * bh < H; ++by)
    for (int bx = 0; bx < blockCols; ++bx) {
      const int x0 = bx * bw, y0 = by * bh, xe = std::min(x0 + bw, W), ye = std::min(y0 + bh, H);
      // Without a previous frame all blocks count as moving, and the model leaves the map alone.
      bool moving = true;
      int s = a.initialStrength;
      if (prev != nullptr) {
        int count = 0;
        for (int v = 0; v < bh; ++v)
          for (int u = 0; u < bw; ++u) {
            // The count runs over the full block size, so samples at a cut edge count repeatedly.
            // With W = 5 and 4 x 4 blocks, the second block has one real column, and a change in
            // it counts four times.
            const int x = std::min(x0 + u, xe - 1), y = std::min(y0 + v, ye - 1);
            count += ad(cur.at(x, y), prev->at(x, y)) > a.changeThreshold;
          }
        moving = count > a.movingCount;
        if (uint8_t* e = entry(bx, by)) {
          // A moving block halves its strength, or lands on 128 when it was below that; a still
          // one starts at 128 and climbs by 4 up to 200. An entry of 255 thus becomes 127 or 200.
          const int old = *e;
          *e = uint8_t(moving ? (old >= 128 ? old / 2 : 128) : (old < 128 ? 128 : std::min(old + 4, 200)));
          // The blend below uses the updated strength, not the one the map came in with.
          s = *e;
        }
      }
      for (int y = y0; y < ye; ++y)
        for (int x = x0; x < xe; ++x) {
          const int c = cur.at(x, y);
          if (!moving) {
            // Strength 0 leaves dst unwritten. A still block with a map entry has at least 128, so
            // this needs a missing map and an initial strength of 0.
            if (s != 0) dst.at(x, y) = uint8_t((c * (256 - s) + prev->at(x, y) * s + 128) >> 8);
            continue;
          }
          int n = 0, sum = 0;
          for (int v = -1; v <= 1; ++v)
            for (int u = -1; u <= 1; ++u) {
              // The neighbourhood is clamped to the plane, not to the block, so smoothing reaches
              // across block borders.
              const int q = cur.at(std::clamp(x + u, 0, W - 1), std::clamp(y + v, 0, H - 1));
              // The comparison is strict: with a similarity of 0 not even the sample itself
              // qualifies, n stays 0 and the sample is copied.
              if (ad(q, c) < sim) ++n, sum += q;
            }
          if (n == 0) {
            dst.at(x, y) = uint8_t(c);
            continue;
          }
          const int w = wmap.at(x, y) > a.mapThreshold ? a.weightAboveMap : a.weightOtherwise;
          // Both the mean and the blend are rounded. With c = 100, a mean of 110 and w = 128 the
          // sum is 12800 + 14080 + 128 = 27008, which gives 105.
          dst.at(x, y) = uint8_t((c * w + (sum + n / 2) / n * (256 - w) + 128) >> 8);
        }
    }
}

DenoiseCastArgs defaults() {
  DenoiseCastArgs a;
  EXPECT_EQ(zoriFilterDenoiseCASTInit(&a), StatusOk);
  return a;
}

DenoiseCastArgs randomArgs(int bw, int bh) {
  DenoiseCastArgs a = defaults();
  // The ranges are kept low so that random frames produce both still and moving blocks.
  a.changeThreshold = uint8_t(zt::randInt(0, 20));
  a.movingCount = uint8_t(zt::randInt(0, 3));
  a.mapThreshold = uint8_t(zt::randInt(0, 255));
  a.blockWidth = uint8_t(bw), a.blockHeight = uint8_t(bh);
  a.weightAboveMap = uint8_t(zt::randInt(0, 255));
  a.weightOtherwise = uint8_t(zt::randInt(0, 255));
  a.lumaSimilarity = uint8_t(zt::randInt(0, 30));
  a.chromaSimilarity = uint8_t(zt::randInt(0, 30));
  // Zero gets extra draws because it selects the branch that leaves dst unwritten.
  a.initialStrength = uint8_t(zt::randInt(0, 3) == 0 ? 0 : zt::randInt(0, 255));
  return a;
}

TEST(Cast, PlaneAgainstDefinition) {
  zt::reseed(41);
  const int blocks[][2] = {{4, 4}, {3, 2}, {1, 1}, {5, 7}};
  for (auto& bs : blocks)
    for (int W : {1, 3, 4, 10, 17, 41})
      for (int H : {1, 4, 9, 22})
        for (int withMap = 0; withMap < 2; ++withMap) {
          const DenoiseCastArgs a = randomArgs(bs[0], bs[1]);
          // Both counts round up, so a cut block has its own map entry: W = 10 with 4-wide blocks
          // gives 3 columns.
          const int cols = (W + bs[0] - 1) / bs[0], bands = (H + bs[1] - 1) / bs[1];
          std::vector<uint8_t> map(size_t(cols * bands)), mapWant;
          zt::fillRandom(map.data(), map.size(), 0, 255);
          vpt::Plane f0(W, H, 2, 1, 100, 130), wm(W, H, 0, 3);
          // Three frames: the first without a previous one.
          const uint8_t* prevOrigin = nullptr;
          // The three frames are complete before a pointer into them is taken; growing the vector
          // later could leave prevOrigin dangling.
          std::vector<vpt::Plane> frames;
          for (int k = 0; k < 3; ++k) {
            vpt::Plane f = f0;
            for (auto& v : f.buf) v = uint8_t(std::clamp<int>(v + int(zt::randInt(-25, 25)), 0, 255));
            frames.push_back(f);
          }
          mapWant = map;
          for (int k = 0; k < 3; ++k) {
            vpt::Plane& cur = frames[size_t(k)];
            vpt::Plane dst(W, H, 2), want = dst;
            const View vc{cur.origin(), cur.step, 1}, vw{wm.origin(), wm.step, 1};
            View vp{prevOrigin, cur.step, 1};
            // The map starts with random bytes, and a first frame must replace them all with the
            // initial strength. The model does not do this, so it is done here.
            if (k == 0 && withMap) std::fill(mapWant.begin(), mapWant.end(), a.initialStrength);
            castModel(vc, prevOrigin ? &vp : nullptr, vw, OutView{want.origin(), want.step, 1}, W, H, a,
                      a.lumaSimilarity, [&](int bx, int by) -> uint8_t* {
                        return withMap ? &mapWant[size_t(by * cols + bx)] : nullptr;
                      });
            ASSERT_EQ(zoriFilterDenoiseCAST_8u_C1R(cur.origin(), prevOrigin, cur.step, wm.origin(), wm.step, W, H,
                                                   dst.origin(), dst.step, withMap ? map.data() : nullptr, &a),
                      StatusOk);
            ASSERT_EQ(dst.buf, want.buf) << "block " << bs[0] << "x" << bs[1] << " " << W << "x" << H << " frame " << k;
            // Checked after each frame, because the next one starts from these entries.
            ASSERT_EQ(map, mapWant);
            prevOrigin = cur.origin();
          }
        }
}

TEST(Cast, PackedAgainstDefinition) {
  zt::reseed(42);
  const int blocks[][2] = {{4, 4}, {2, 3}, {6, 1}};
  for (auto& bs : blocks)
    for (int W : {2, 4, 6, 10, 18})
      for (int H : {1, 5, 9}) {
        const DenoiseCastArgs a = randomArgs(bs[0], bs[1]);
        // A group spans 4 x bw bytes: two luma blocks, one Cb and one Cr. With W = 10 and bw = 4
        // the 20 bytes need 2 groups, so there are 4 luma blocks, and the last, starting at sample
        // 12, is empty.
        const int bw = a.blockWidth, groups = (2 * W + 4 * bw - 1) / (4 * bw), bands = (H + bs[1] - 1) / bs[1];
        // 77 is below 128, so an updated entry becomes 128 whether its block moved or not, and one
        // that was missed would still read 77.
        std::vector<uint8_t> map(size_t(4 * groups * bands), 77), mapWant = map;
        vpt::Plane prev(2 * W, H, 4, 1, 100, 130), cur = prev, wm(2 * W, H, 0, 2);
        for (auto& v : cur.buf) v = uint8_t(std::clamp<int>(v + int(zt::randInt(-25, 25)), 0, 255));
        vpt::Plane dst(2 * W, H, 4), want = dst;
        View vp{prev.origin(), prev.step, 2};
        // Luma, then Cb and Cr, each as its own channel.
        castModel(View{cur.origin(), cur.step, 2}, &vp, View{wm.origin(), wm.step, 2},
                  OutView{want.origin(), want.step, 2}, W, H, a, a.lumaSimilarity, [&](int bx, int by) {
                    // Within a group's four entries luma uses 0 and 2, Cb 1 and Cr 3. Luma block 3
                    // of the first band is in group 1, at 4 + 2 = 6.
                    return &mapWant[size_t(4 * (by * groups + bx / 2) + (bx & 1) * 2)];
                  }, 2 * groups);
        for (int c = 0; c < 2; ++c) {
          // Cb starts at byte 1 and Cr at byte 3, with W / 2 samples per row each. A chroma block
          // has bw samples of its own channel, so it covers the same bytes as two luma blocks.
          View vpc{prev.origin() + 1 + 2 * c, prev.step, 4};
          castModel(View{cur.origin() + 1 + 2 * c, cur.step, 4}, &vpc, View{wm.origin() + 1 + 2 * c, wm.step, 4},
                    OutView{want.origin() + 1 + 2 * c, want.step, 4}, W / 2, H, a, a.chromaSimilarity,
                    [&](int bx, int by) { return &mapWant[size_t(4 * (by * groups + bx) + 1 + 2 * c)]; });
        }
        ASSERT_EQ(zoriFilterDenoiseCASTYUV422_8u_C2R(cur.origin(), prev.origin(), cur.step, wm.origin(), wm.step, W,
                                                     H, dst.origin(), dst.step, map.data(), &a),
                  StatusOk);
        ASSERT_EQ(dst.buf, want.buf) << bs[0] << "x" << bs[1] << " " << W << "x" << H;
        ASSERT_EQ(map, mapWant);
      }
}

TEST(Cast, VectorBlocksEqualGeneralPath) {
  zt::reseed(43);
  // Widths 5, 9 and 37 leave a single column after the last full 4-wide block, while 16 divides
  // evenly.
  for (int W : {5, 9, 16, 37})
    for (int H : {5, 9, 23})
      for (int mis : {0, 3, 13})
        for (int frame = 0; frame < 2; ++frame) {
          DenoiseCastArgs a = randomArgs(4, 4);
          vpt::Plane prev(W, H, 0, mis, 100, 140), cur = prev, wm(W, H, 0, 1);
          for (auto& v : cur.buf) v = uint8_t(std::clamp<int>(v + int(zt::randInt(-20, 20)), 0, 255));
          std::vector<uint8_t> m1(size_t(((W + 3) / 4) * ((H + 3) / 4)));
          zt::fillRandom(m1.data(), m1.size(), 0, 255);
          // Both runs need the same starting map, since each updates its own in place.
          std::vector<uint8_t> m2 = m1;
          vpt::Plane d1(W, H, 1), d2 = d1;
          const uint8_t* p = frame ? prev.origin() : nullptr;
          ASSERT_EQ(zorvc::castPlane(cur.origin(), p, cur.step, wm.origin(), wm.step, W, H, d1.origin(), d1.step,
                                     m1.data(), &a, true),
                    StatusOk);
          ASSERT_EQ(zorvc::castPlane(cur.origin(), p, cur.step, wm.origin(), wm.step, W, H, d2.origin(), d2.step,
                                     m2.data(), &a, false),
                    StatusOk);
          ASSERT_EQ(d1.buf, d2.buf) << W << "x" << H;
          ASSERT_EQ(m1, m2);
        }
}

TEST(Cast, PackedVectorGroupsEqualGeneralPath) {
  zt::reseed(44);
  // Widths 10, 18 and 26 end with 4 bytes of an unfinished 16-byte group; 40 fills its 5 groups
  // exactly.
  for (int W : {10, 18, 26, 40})
    for (int H : {5, 9, 23})
      for (int mis : {0, 5})
        for (int frame = 0; frame < 2; ++frame) {
          DenoiseCastArgs a = randomArgs(4, 4);
          vpt::Plane prev(2 * W, H, 0, mis, 100, 140), cur = prev, wm(2 * W, H, 0, 3);
          for (auto& v : cur.buf) v = uint8_t(std::clamp<int>(v + int(zt::randInt(-20, 20)), 0, 255));
          const int groups = (2 * W + 15) / 16;
          std::vector<uint8_t> m1(size_t(4 * groups * ((H + 3) / 4)));
          zt::fillRandom(m1.data(), m1.size(), 0, 255);
          std::vector<uint8_t> m2 = m1;
          vpt::Plane d1(2 * W, H, 1), d2 = d1;
          const uint8_t* p = frame ? prev.origin() : nullptr;
          ASSERT_EQ(zorvc::castPacked(cur.origin(), p, cur.step, wm.origin(), wm.step, W, H, d1.origin(), d1.step,
                                      m1.data(), &a, true),
                    StatusOk);
          ASSERT_EQ(zorvc::castPacked(cur.origin(), p, cur.step, wm.origin(), wm.step, W, H, d2.origin(), d2.step,
                                      m2.data(), &a, false),
                    StatusOk);
          ASSERT_EQ(d1.buf, d2.buf) << W << "x" << H;
          ASSERT_EQ(m1, m2);
        }
}

TEST(Cast, HandWorkedDecisions) {
  EXPECT_EQ((std::vector<int>{defaults().changeThreshold, defaults().movingCount, defaults().mapThreshold,
                              defaults().blockWidth, defaults().blockHeight, defaults().weightAboveMap,
                              defaults().weightOtherwise, defaults().lumaSimilarity, defaults().chromaSimilarity,
                              defaults().initialStrength}),
            (std::vector<int>{16, 0, 8, 4, 4, 128, 16, 12, 6, 192}));
  // One 4x4 block; the still block's entry update, and a difference of 16
  // (still) against 17 (moving).
  struct Case {
    int diff, entry, entryAfter;
  };
  for (const Case& c : {Case{16, 120, 128}, Case{16, 196, 200}, Case{16, 255, 200}, Case{16, 150, 154},
                        Case{17, 255, 127}, Case{17, 100, 128}}) {
    uint8_t cur[16], prev[16], wm[16] = {}, dst[16] = {};
    for (int i = 0; i < 16; ++i) cur[i] = 100, prev[i] = 100;
    // A single differing sample decides the block. The default threshold is 16 and the default
    // moving count 0, so a difference of 16 does not count, while one of 17 makes the block
    // moving.
    prev[5] = uint8_t(100 + c.diff);
    uint8_t entry = uint8_t(c.entry);
    // Null arguments select the defaults checked above.
    ASSERT_EQ(zoriFilterDenoiseCAST_8u_C1R(cur, prev, 4, wm, 4, 4, 4, dst, 4, &entry, nullptr), StatusOk);
    EXPECT_EQ(entry, c.entryAfter) << c.diff << " " << c.entry;
    // With the entry at 128 this is (12800 + 14848 + 128) >> 8 = 108.
    if (c.diff == 16) EXPECT_EQ(dst[5], (100 * (256 - c.entryAfter) + 116 * c.entryAfter + 128) >> 8);
    else EXPECT_EQ(dst[5], 100);  // flat neighbourhood: the mean is the sample
  }
  // First frame with a 6 x 5 block map: every entry becomes the strength.
  std::vector<uint8_t> cur(24 * 20, 50), dst(24 * 20), wm(24 * 20), map(30, 3);
  ASSERT_EQ(zoriFilterDenoiseCAST_8u_C1R(cur.data(), nullptr, 24, wm.data(), 24, 24, 20, dst.data(), 24, map.data(),
                                         nullptr),
            StatusOk);
  EXPECT_EQ(map, std::vector<uint8_t>(30, 192));
  // Without a previous frame the blocks are smoothed, which leaves a flat picture as it is.
  EXPECT_EQ(dst, cur);
}

TEST(Cast, ChecksInOrder) {
  uint8_t buf[64] = {}, dst[64] = {}, map[16] = {};
  zt::Snapshot snap;
  snap.add(dst, sizeof dst).add(map, sizeof map);
  DenoiseCastArgs zeroW = defaults(), zeroH = defaults(), odd = defaults();
  // A block width of 3 is fine for a plane, as PlaneAgainstDefinition uses it, but the packed form
  // refuses it.
  zeroW.blockWidth = 0, zeroH.blockHeight = 0, odd.blockWidth = 3;
  EXPECT_EQ(zoriFilterDenoiseCASTInit(nullptr), StatusNullPointer);
  for (auto fn : {zoriFilterDenoiseCAST_8u_C1R, zoriFilterDenoiseCASTYUV422_8u_C2R}) {
    EXPECT_STATUS_NOTHING_WRITTEN(fn(nullptr, buf, 8, buf, 8, 4, 4, dst, 8, map, nullptr), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(fn(buf, buf, 8, nullptr, 8, 4, 4, dst, 8, map, nullptr), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(fn(buf, buf, 8, buf, 8, 4, 4, nullptr, 8, map, nullptr), StatusNullPointer, snap);
    // The previous frame may be null, so the zero size is what gets reported.
    EXPECT_STATUS_NOTHING_WRITTEN(fn(buf, nullptr, 8, buf, 8, 0, 4, dst, 8, map, nullptr), StatusBadSize, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(fn(buf, nullptr, 8, buf, 8, 4, 0, dst, 8, map, nullptr), StatusBadSize, snap);
    // A block size of 0 has to be refused up front, because the number of blocks comes from
    // dividing by it.
    EXPECT_STATUS_NOTHING_WRITTEN(fn(buf, nullptr, 8, buf, 8, 4, 4, dst, 8, map, &zeroW), StatusBadArgument, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(fn(buf, nullptr, 8, buf, 8, 4, 4, dst, 8, map, &zeroH), StatusBadArgument, snap);
  }
  // Packed rows share one Cb and Cr pair between two luma samples, so an odd width is refused.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterDenoiseCASTYUV422_8u_C2R(buf, buf, 8, buf, 8, 5, 4, dst, 8, map, nullptr),
                                StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriFilterDenoiseCASTYUV422_8u_C2R(buf, buf, 8, buf, 8, 4, 4, dst, 8, map, &odd),
                                StatusBadArgument, snap);
}

}  // namespace
