/*
 * Checks a deinterlacer that keeps the rows of one field and rebuilds the others by mixing a
 * temporal and a spatial estimate. The mix comes from a weight table in a state object, built from
 * two thresholds and two values, so the first tests check that table and the later ones use it. A
 * model written from the formula predicts the output of both the one-channel and the two-channel
 * form. The rest covers the state's two kinds of memory, the caller's or the library's own, and
 * the statuses for bad arguments.
 */
#include <gtest/gtest.h>

#include "vp_test_util.h"
#include "zorcore/zorcore.h"
#include "zorvc/videoproc.h"

namespace {

using vpt::ad;
using vpt::avg;
using vpt::med3;
using vpt::Plane;

// st points into buf, so the two must stay together: moving a Built keeps the vector's memory and
// the pointer valid, but a copy's st would still point into the original's buffer.
struct Built {
  std::vector<uint8_t> buf;
  DeinterlaceBlendState* st = nullptr;
};
// Init may reorder and rewrite the arrays it is given, so they are locals here. The 3 x 3 size is
// the smallest accepted, and the state is used for larger frames as well.
Built build(int t0, int t1, double v0, double v1) {
  Built b;
  int32_t size = 0;
  EXPECT_EQ(zoriDeinterlaceBlendGetSize_8u_C1(&size), StatusOk);
  b.buf.assign(size_t(size), 0);
  int32_t t[2] = {t0, t1};
  double v[2] = {v0, v1};
  EXPECT_EQ(zoriDeinterlaceBlendInit_8u_C1(3, 3, t, v, &b.st, b.buf.data()), StatusOk);
  return b;
}

TEST(BlendState, WorkedLines) {
  struct Case {
    int t0, t1;
    double v0, v1;
    int slope, intercept, upper, lower;
  };
  // First row: the slope is 256 / 30 = 8.53, rounded to 9, and the intercept -2560 / 30 = -85.3,
  // rounded to -85. Index 9 gives -4 and index 10 gives 5, so lower is 10, where the line stops
  // being negative. Index 37 gives 248 and index 38 gives 257, so upper is 37, the last index
  // below full weight. The second row swaps both pairs and must give the same line.
  const Case cases[] = {
      {10, 40, 0.0, 1.0, 9, -85, 37, 10},
      {40, 10, 1.0, 0.0, 9, -85, 37, 10},
      {0, 1, 0.0, 2.0, 512, 0, 0, 0},
      // A line steeper than the intercept's range: the intercept becomes
      // 256 - 32767 and the slope (256 x 127 + 32511) / 200.
      {10, 200, -127.0, 127.0, 325, -32511, 100, 101},
      // A line that never rises above 0: all weights 0.
      {10, 250, -127.0, -126.0, 0, 0, 255, 256},
  };
  for (const Case& c : cases) {
    Built b = build(c.t0, c.t1, c.v0, c.v1);
    EXPECT_EQ(b.st->slope, c.slope);
    EXPECT_EQ(b.st->intercept, c.intercept);
    EXPECT_EQ(b.st->upper, c.upper);
    EXPECT_EQ(b.st->lower, c.lower);
    // Marker 1 means the caller owns the memory; the allocating form sets 2, and Free refuses a
    // state marked 1.
    EXPECT_EQ(b.st->marker, 1);
    // The second half of the table holds the complements. Each pair adds up to 256, which keeps
    // the blend within a byte after the shift by 8.
    for (int i = 0; i < 256; ++i) {
      const int w = std::clamp(c.intercept + i * c.slope, 0, 256);
      ASSERT_EQ(b.st->pTable[i], w);
      ASSERT_EQ(b.st->pTable[256 + i], 256 - w);
    }
  }
}

TEST(BlendState, ArraysRewrittenAndStepTables) {
  // The thresholds are in descending order and both values lie outside the 16-bit range. Init has
  // to write back sorted thresholds, with each value moved along with its threshold and clamped.
  int32_t t[2] = {40, 10};
  double v[2] = {50000.0, -40000.0};
  std::vector<uint8_t> buf(2048);
  DeinterlaceBlendState* st = nullptr;
  ASSERT_EQ(zoriDeinterlaceBlendInit_8u_C2(3, 3, t, v, &st, buf.data()), StatusOk);
  EXPECT_EQ(st, reinterpret_cast<DeinterlaceBlendState*>(buf.data()));
  EXPECT_EQ(t[0], 10);
  EXPECT_EQ(t[1], 40);
  EXPECT_EQ(v[0], -32768.0);
  EXPECT_EQ(v[1], 32767.0);
  // Equal thresholds leave no distance to divide by, so the table becomes a step from 0 to 256.
  // Threshold 0 puts all 256 entries at full weight, and 300 lies beyond the table, so they stay
  // 0.
  for (int thr : {5, 0, 300}) {
    Built b = build(thr, thr, 0.0, 1.0);
    EXPECT_EQ(b.st->upper, thr - 1);
    EXPECT_EQ(b.st->lower, thr);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(b.st->pTable[i], i >= thr ? 256 : 0);
  }
}

// The blend written from its definition; n is the byte distance of a
// horizontal neighbour (1 or 2), bytes the row length.
void blendModel(Plane& prev, Plane& cur, Plane& next, Plane& dst, int bytes, int h, bool sameField, int field,
                bool copy, const uint16_t* table, int n) {
  for (int y = 0; y < h; ++y) {
    // Rows whose parity equals field are kept. Without copy they are not written at all, and dst
    // must hold its old bytes there.
    const bool kept = (y & 1) == field;
    for (int x = 0; x < bytes; ++x) {
      if (kept) {
        if (copy) dst.at(x, y) = cur.at(x, y);
      } else if (y == 0 || y == h - 1) {
        dst.at(x, y) = cur.at(x, y);
      } else {
        const int a = cur.at(x, y - 1), c = cur.at(x, y), b = cur.at(x, y + 1);
        // The sample's own row is compared with one frame: the previous one when sameField is set,
        // otherwise the next.
        const int dT = ad(c, sameField ? prev.at(x, y) : next.at(x, y));
        const int m = avg(avg(ad(prev.at(x, y - 1), a), ad(next.at(x, y - 1), a)),
                          avg(ad(prev.at(x, y + 1), b), ad(next.at(x, y + 1), b)));
        // The larger of the two measures picks the weight, so a change seen in either the sample
        // itself or the rows around it is enough to favour the spatial estimate.
        const int i = std::max(m, dT);
        int X;
        // The diagonals need n bytes on both sides. At the row's ends the estimate is the row
        // above for field 0 and the row below for field 1.
        if (x < n || x >= bytes - n) {
          X = field == 0 ? a : b;
        } else {
          const uint8_t* ra = &cur.at(0, y - 1);
          const uint8_t* rb = &cur.at(0, y + 1);
          const int d1 = ad(ra[x - n], rb[x + n]), d2 = ad(ra[x + n], rb[x - n]), dv = ad(a, b);
          // Both comparisons are strict: equal diagonals go to the second one, and a diagonal that
          // merely equals the vertical difference loses to the vertical average.
          if (d1 < d2) X = d1 < dv ? avg(ra[x - n], rb[x + n]) : avg(a, b);
          else X = d2 < dv ? avg(ra[x + n], rb[x - n]) : avg(a, b);
        }
        // With thresholds 10 and 40 and i = 20 the weight is -85 + 180 = 95. A med3 value of 50
        // and X = 60 then give (50 x 161 + 60 x 95) >> 8 = 53, truncated rather than rounded.
        dst.at(x, y) = uint8_t((med3(a, c, b) * table[256 + i] + X * table[i]) >> 8);
      }
    }
  }
}

TEST(Blend, BothFormsAgainstDefinition) {
  zt::reseed(11);
  // {0, 0} always takes X and {300, 300} always takes the med3 value; the others mix both.
  const int states[][2] = {{10, 40}, {0, 0}, {300, 300}, {3, 9}, {0, 1}};
  for (auto& s : states)
    for (int w : {3, 4, 19, 40})
      for (int h : {3, 4, 5, 8})
        for (int sel = 0; sel < 8; ++sel) {
          Built st = build(s[0], s[1], 0.0, 1.0);
          // The three bits of sel are cf, field and copy: sel 5 means cf 1, field 0, copy 1.
          const int cf = sel & 1, field = (sel >> 1) & 1, copy = sel >> 2;
          for (int ch = 1; ch <= 2; ++ch) {
            const int bytes = w * ch;
            Plane prev(bytes, h, 4, 0, 0, 60), cur(bytes, h, 4, 3, 0, 60), next(bytes, h, 4, 7, 0, 60);
            Plane dst(bytes, h), want = dst;
            blendModel(prev, cur, next, want, bytes, h, cf == field, field, copy, st.st->pTable, ch);
            if (ch == 1) {
              // One step for the three frames: use cur's geometry for all.
              Plane p2 = cur, n2 = cur;
              zt::fillRandom(p2.buf.data(), p2.buf.size(), 0, 60);
              zt::fillRandom(n2.buf.data(), n2.buf.size(), 0, 60);
              // The first model run has already written to want, so it is reset to dst before the
              // second.
              want = dst;
              blendModel(p2, cur, n2, want, bytes, h, cf == field, field, copy, st.st->pTable, 1);
              const FrameTripleArgs fr{p2.origin(), cur.origin(), n2.origin()};
              ASSERT_EQ(zoriDeinterlaceBlend_8u_C1(&fr, cur.step, dst.origin(), dst.step, w, h, cf, field, copy, st.st),
                        StatusOk);
            } else {
              ASSERT_EQ(zoriDeinterlaceBlend_8u_C2(prev.origin(), prev.step, cur.origin(), cur.step, next.origin(),
                                                   next.step, dst.origin(), dst.step, w, h, cf, field, copy, st.st),
                        StatusOk);
            }
            ASSERT_EQ(dst.buf, want.buf) << "state " << s[0] << "," << s[1] << " w" << w << " h" << h << " sel "
                                         << sel << " ch" << ch;
          }
        }
}

TEST(Blend, AllocLifecycleAndFailures) {
  int32_t t[2] = {10, 40};
  double v[2] = {0.0, 1.0};
  zorcoreTestReset();
  DeinterlaceBlendState* st = nullptr;
  ASSERT_EQ(zoriDeinterlaceBlendInitAlloc_8u_C1(3, 3, t, v, &st), StatusOk);
  EXPECT_EQ(st->marker, 2);
  EXPECT_EQ(st->slope, 9);
  EXPECT_EQ(zoriDeinterlaceBlendFree_8u_C2(st), StatusOk);
  EXPECT_EQ(zorcoreTestCounters().liveBlocks, 0);
  // Whichever of the two allocations fails, nothing may stay allocated and st must be null. It
  // starts non-null so that the clearing is visible.
  for (int nth = 1; nth <= 2; ++nth) {
    st = reinterpret_cast<DeinterlaceBlendState*>(&t);
    zorcoreTestFailAllocation(nth);
    EXPECT_EQ(zoriDeinterlaceBlendInitAlloc_8u_C2(3, 3, t, v, &st), StatusNoMemory);
    EXPECT_EQ(st, nullptr);
    EXPECT_EQ(zorcoreTestCounters().liveBlocks, 0) << nth;
    zorcoreTestFailAllocation(0);
  }
  Built b = build(10, 40, 0.0, 1.0);
  EXPECT_EQ(zoriDeinterlaceBlendFree_8u_C1(b.st), StatusRecordMismatch);
  EXPECT_EQ(zoriDeinterlaceBlendFree_8u_C1(nullptr), StatusNullPointer);
}

TEST(Blend, ChecksInOrderNothingWritten) {
  int32_t t[2] = {40, 10};
  double v[2] = {1.0, 0.0};
  std::vector<uint8_t> buf(2048, 0x5A);
  DeinterlaceBlendState* st = nullptr;
  zt::Snapshot snap;
  // The thresholds are reversed on purpose: an Init that sorted them before finishing its checks
  // would change the snapshot.
  snap.add(t, sizeof t).add(v, sizeof v).add(buf.data(), buf.size()).addValue(st);
  int32_t* np = nullptr;
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceBlendGetSize_8u_C1(np), StatusNullPointer, snap);
  for (auto init : {zoriDeinterlaceBlendInit_8u_C1, zoriDeinterlaceBlendInit_8u_C2}) {
    EXPECT_STATUS_NOTHING_WRITTEN(init(0, 0, nullptr, nullptr, nullptr, nullptr), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(init(0, 0, nullptr, nullptr, &st, nullptr), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(init(0, 0, nullptr, v, &st, buf.data()), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(init(0, 0, t, nullptr, &st, buf.data()), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(init(2, 0, t, v, &st, buf.data()), StatusBadSize, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(init(3, 2, t, v, &st, buf.data()), StatusBadSize, snap);
  }
  for (auto ia : {zoriDeinterlaceBlendInitAlloc_8u_C1, zoriDeinterlaceBlendInitAlloc_8u_C2}) {
    EXPECT_STATUS_NOTHING_WRITTEN(ia(0, 0, t, v, nullptr), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(ia(0, 0, nullptr, v, &st), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(ia(0, 0, t, nullptr, &st), StatusNullPointer, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(ia(2, 3, t, v, &st), StatusBadSize, snap);
    EXPECT_STATUS_NOTHING_WRITTEN(ia(3, 2, t, v, &st), StatusBadSize, snap);
  }
  Built good = build(10, 40, 0.0, 1.0);
  // A copy of the struct alone; good still owns the buffer, and the missing table must be noticed
  // even though the state pointer is valid.
  DeinterlaceBlendState noTable = *good.st;
  noTable.pTable = nullptr;
  uint8_t frame[64] = {}, dst[64] = {};
  zt::Snapshot ds;
  ds.add(dst, sizeof dst);
  const FrameTripleArgs fr{frame, frame, frame};
  // Several arguments are wrong at once here and below. The 0 x 0 size would be refused too, so
  // StatusNullPointer shows that pointers are tested before sizes.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceBlend_8u_C1(nullptr, 8, nullptr, 8, 0, 0, 0, 0, 0, nullptr), StatusNullPointer, ds);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceBlend_8u_C1(&fr, 8, nullptr, 8, 0, 0, 0, 0, 0, nullptr), StatusNullPointer, ds);
  for (int k = 0; k < 3; ++k) {
    FrameTripleArgs bad = fr;
    (k == 0 ? bad.pPrev : k == 1 ? bad.pCur : bad.pNext) = nullptr;
    EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceBlend_8u_C1(&bad, 8, dst, 8, 0, 0, 0, 0, 0, nullptr), StatusNullPointer, ds);
  }
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceBlend_8u_C1(&fr, 8, dst, 8, 0, 0, 0, 0, 0, nullptr), StatusNullPointer, ds);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceBlend_8u_C1(&fr, 8, dst, 8, 0, 0, 0, 0, 0, &noTable), StatusNullPointer, ds);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceBlend_8u_C1(&fr, 8, dst, 8, 2, 3, 0, 0, 0, good.st), StatusBadSize, ds);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceBlend_8u_C1(&fr, 8, dst, 8, 3, 2, 0, 0, 0, good.st), StatusBadSize, ds);
  // The two-channel form tests the state first, then dst, prev, cur, next.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceBlend_8u_C2(frame, 8, frame, 8, frame, 8, dst, 8, 3, 3, 0, 0, 0, nullptr), StatusNullPointer, ds);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceBlend_8u_C2(frame, 8, frame, 8, frame, 8, dst, 8, 3, 3, 0, 0, 0, &noTable), StatusNullPointer, ds);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceBlend_8u_C2(frame, 8, frame, 8, frame, 8, nullptr, 8, 0, 0, 0, 0, 0, good.st), StatusNullPointer, ds);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceBlend_8u_C2(nullptr, 8, frame, 8, frame, 8, dst, 8, 0, 0, 0, 0, 0, good.st), StatusNullPointer, ds);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceBlend_8u_C2(frame, 8, nullptr, 8, frame, 8, dst, 8, 0, 0, 0, 0, 0, good.st), StatusNullPointer, ds);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceBlend_8u_C2(frame, 8, frame, 8, nullptr, 8, dst, 8, 0, 0, 0, 0, 0, good.st), StatusNullPointer, ds);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceBlend_8u_C2(frame, 8, frame, 8, frame, 8, dst, 8, 2, 3, 0, 0, 0, good.st), StatusBadSize, ds);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriDeinterlaceBlend_8u_C2(frame, 8, frame, 8, frame, 8, dst, 8, 3, 2, 0, 0, 0, good.st), StatusBadSize, ds);
}

}  // namespace
