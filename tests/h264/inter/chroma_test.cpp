/*
 * Tests the H.264 chroma interpolation calls by comparing their output with one scalar formula,
 * chromaSample. That formula reads its reference through a Sampler callback, so each test
 * describes only where samples come from: a plain block, a picture with a repeated edge row, one
 * component of interleaved pairs, or a frame with clamped coordinates. Reference blocks often end
 * at a protected page, which turns a read beyond the footprint into a fault. Expected buffers and
 * snapshots also cover bytes around the block and calls that must be refused, where the order of
 * the checks decides the status.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "support/test_support.h"
#include "zorvc.h"

namespace {

// The H.264 chroma sample interpolation: bilinear eighth-sample weights.
using Sampler = std::function<int(int x, int y)>;
// Samples with weight 0 are not read: they may lie outside the footprint.
int chromaSample(const Sampler& ref, int x, int y, int dx, int dy) {
  const int a = ref(x, y), b = dx ? ref(x + 1, y) : 0, c = dy ? ref(x, y + 1) : 0,
            d = dx && dy ? ref(x + 1, y + 1) : 0;
  // The four weights sum to 64, so 32 is half a unit and the shift divides by the total. With dx =
  // 4, dy = 0, a = 0 and b = 1 the sum is 32 + 32 = 64, giving 1.
  return ((8 - dx) * (8 - dy) * a + dx * (8 - dy) * b + (8 - dx) * dy * c + dx * dy * d + 32) >> 6;
}

// Block sizes the plain calls accept. Widths 4 and 8 have no upper height limit here; the
// interleaved test adds its own on top.
bool planarAccepted(int w, int h) {
  if (w == 2) return h == 2 || h == 4 || h == 8;
  if (w == 4) return h >= 2 && h % 2 == 0;
  if (w == 8) return h >= 4 && h % 4 == 0;
  return false;
}

// A reference block whose footprint ends exactly at a protected page.
struct RefBlock {
  zt::GuardPage page;
  // Signed distance in bytes from one block row to the next; negative when the block is stored
  // bottom row first.
  int step;
  // Address of block row 0, which is the last stored row when step is negative.
  uint8_t* origin;
  // The last stored row gets no padding, so the allocation ends with its final sample: 9 columns,
  // 9 rows and a step of 12 take 12 * 8 + 9 = 105 bytes. Callers must pass a step of at least cols
  // in magnitude, or rows would overlap.
  RefBlock(int cols, int rows, int step_, bool upwards)
      : page(size_t(std::abs(step_)) * (rows - 1) + cols), step(upwards ? -std::abs(step_) : std::abs(step_)) {
    zt::fillRandom(page.data(), page.size(), 0, 255);
    origin = upwards ? page.data() + size_t(std::abs(step_)) * (rows - 1) : page.data();
  }
  // The row offset is computed as a signed value because step may be negative.
  int at(int x, int y) const { return origin[ptrdiff_t(y) * step + x]; }
};

TEST(H264Chroma, PlainFormMatchesTheFormulaWithinItsFootprint) {
  zt::reseed(21);
  for (int w : {2, 4, 8})
    for (int h = 2; h <= 24; h += 2) {
      if (!planarAccepted(w, h)) continue;
      for (int dx = 0; dx < 8; ++dx)
        for (int dy = 0; dy < 8; ++dy) {
          // The extra column or row belongs to the footprint only when its fraction is non-zero.
          // Without it, a call that reads the neighbour anyway would run past the allocation.
          const int cols = w + (dx ? 1 : 0), rows = h + (dy ? 1 : 0);
          const bool up = zt::randInt(0, 1);
          RefBlock src(cols, rows, cols + int(zt::randInt(0, 7)), up);
          zt::Guarded<uint8_t> dst{size_t(16 * h)};
          // Starts from the destination's present contents, so the comparison also shows that the
          // bytes between column w and the step of 16 stay as they were.
          std::vector<uint8_t> want(dst.data(), dst.data() + dst.size());
          Sampler s = [&](int x, int y) { return src.at(x, y); };
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) want[size_t(16 * y + x)] = uint8_t(chromaSample(s, x, y, dx, dy));
          ASSERT_EQ(zoriInterpolateChroma_H264_8u_C1R(src.origin, src.step, dst.data(), 16, dx, dy, w, h), StatusOk);
          ASSERT_EQ(std::memcmp(dst.data(), want.data(), want.size()), 0) << w << "x" << h << " " << dx << "," << dy;
          ASSERT_TRUE(dst.guardsIntact());
        }
    }
}

// The common 8x8 block takes its weights from a table: every fraction pair,
// steps of either sign, every destination alignment.
TEST(H264Chroma, EightByEightEveryFractionStrideAndAlignment) {
  zt::reseed(22);
  for (int dx = 0; dx < 8; ++dx)
    for (int dy = 0; dy < 8; ++dy)
      for (int m = 0; m < 16; m += 3) {
        const int cols = 8 + (dx ? 1 : 0), rows = 8 + (dy ? 1 : 0);
        RefBlock src(cols, rows, cols + int(zt::randInt(0, 40)), zt::randInt(0, 1) == 1);
        // The magnitude is at least 8, so destination rows never overlap, whichever sign is drawn.
        const int dstStep = (8 + int(zt::randInt(0, 24))) * (zt::randInt(0, 1) ? -1 : 1);
        zt::Guarded<uint8_t> buf{size_t(7 * std::abs(dstStep) + 8 + m)};
        // For a negative step row 0 is the highest in memory. With dstStep = -10 and m = 3 the
        // buffer has 81 bytes, d starts at 73 and row 7 ends up at 3.
        uint8_t* d = buf.data() + m + (dstStep < 0 ? 7 * -dstStep : 0);
        std::vector<uint8_t> want(buf.data(), buf.data() + buf.size());
        Sampler s = [&](int x, int y) { return src.at(x, y); };
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x)
            want[size_t(d - buf.data() + ptrdiff_t(y) * dstStep + x)] = uint8_t(chromaSample(s, x, y, dx, dy));
        ASSERT_EQ(zoriInterpolateChroma_H264_8u_C1R(src.origin, src.step, d, dstStep, dx, dy, 8, 8), StatusOk);
        ASSERT_EQ(std::memcmp(buf.data(), want.data(), want.size()), 0) << dx << "," << dy << " m " << m;
        ASSERT_TRUE(buf.guardsIntact());
      }
}

// The largest sums (64 * 255 + 32) round exactly at every fraction and size.
TEST(H264Chroma, UniformReferenceStaysUniform) {
  // Every weighted sum is 64 * v, and (64 * v + 32) >> 6 is v again, so any result other than v
  // shows a wrong weight or a lost high bit.
  for (int v : {0, 1, 254, 255}) {
    // Twenty rows of 32 cover the largest footprint used here, 9 columns by 17 rows.
    std::vector<uint8_t> src(32 * 20, uint8_t(v));
    for (int w : {2, 4, 8})
      for (int h : {2, 4, 8, 16}) {
        if (!planarAccepted(w, h)) continue;
        for (int dx = 0; dx < 8; ++dx)
          for (int dy = 0; dy < 8; ++dy) {
            uint8_t dst[16 * 16];
            ASSERT_EQ(zoriInterpolateChroma_H264_8u_C1R(src.data(), 32, dst, 16, dx, dy, w, h), StatusOk);
            for (int y = 0; y < h; ++y)
              for (int x = 0; x < w; ++x) ASSERT_EQ(dst[16 * y + x], v) << w << "x" << h << " " << dx << "," << dy;
          }
      }
  }
}

// The 8x8 two-axis block takes a shortcut past the checks: at the edges of
// its conditions each call still gets the status of the checks in order,
// writes nothing when refused and the formula otherwise.
TEST(H264Chroma, EightByEightShortcutKeepsTheChecks) {
  // Nine rows are needed because an 8-row block with a vertical fraction reads one more.
  uint8_t src[16 * 9];
  for (int i = 0; i < int(sizeof src); ++i) src[i] = uint8_t(i * 37);
  Sampler at = [&](int x, int y) { return int(src[16 * y + x]); };
  // The 4-sample sizes stay beside the 8x8 case to show that both paths give the same statuses.
  for (int w : {4, 8})
    for (int h : {4, 8})
      for (int dx : {INT32_MIN, -1, 0, 1, 7, 8, INT32_MAX})
        for (int dy : {INT32_MIN, -1, 0, 1, 7, 8, INT32_MAX})
          for (int nulls = 0; nulls < 3; ++nulls) {
            uint8_t dst[8 * 8] = {};
            const uint8_t* s = nulls == 1 ? nullptr : src;
            uint8_t* d = nulls == 2 ? nullptr : dst;
            // Mirrors the order of the checks: a null pointer is reported even when a fraction is
            // out of range as well.
            const ZorStatus want = nulls != 0 ? StatusNullPointer
                                   : (dx < 0 || dx > 7 || dy < 0 || dy > 7) ? StatusBadArgument
                                                                            : StatusOk;
            if (want != StatusOk) {
              zt::Snapshot snap;
              snap.add(dst, sizeof dst);
              EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChroma_H264_8u_C1R(s, 16, d, 8, dx, dy, w, h), want, snap);
              continue;
            }
            ASSERT_EQ(zoriInterpolateChroma_H264_8u_C1R(s, 16, d, 8, dx, dy, w, h), StatusOk);
            for (int y = 0; y < h; ++y)
              for (int x = 0; x < w; ++x)
                ASSERT_EQ(dst[8 * y + x], chromaSample(at, x, y, dx, dy)) << w << "x" << h << " " << dx << "," << dy;
          }
}

TEST(H264Chroma, KnownAnswersAndChecks) {
  uint8_t src[48] = {0, 1};
  uint8_t dst[16];
  ASSERT_EQ(zoriInterpolateChroma_H264_8u_C1R(src, 16, dst, 8, 4, 0, 2, 2), StatusOk);
  EXPECT_EQ(dst[0], 1);  // (4*0 + 4*1 + 4) >> 3: halves round up
  // Only the corner sample is set, with weight 7 * 7 = 49: (49 * 64 + 32) >> 6 = 49.
  uint8_t s2[48] = {64};
  ASSERT_EQ(zoriInterpolateChroma_H264_8u_C1R(s2, 16, dst, 8, 1, 1, 2, 2), StatusOk);
  EXPECT_EQ(dst[0], 49);
  zt::Snapshot snap;
  snap.add(dst, sizeof dst);
  // Each pair breaks only the size rule, since pointers and fractions are valid in these calls.
  const std::pair<int, int> bad[] = {{2, 6}, {2, 16}, {8, 2}, {6, 4}, {0, 4}, {4, 0}, {4, 3}, {8, 6}, {4, -2}};
  for (auto [w, h] : bad)
    EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChroma_H264_8u_C1R(src, 16, dst, 8, 0, 0, w, h), StatusBadSize, snap);
  // Both the fraction -1 and the size 6x4 are wrong; the status shows that fractions are tested
  // before sizes.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChroma_H264_8u_C1R(src, 16, dst, 8, -1, 0, 6, 4), StatusBadArgument,
                                snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChroma_H264_8u_C1R(src, 16, dst, 8, 0, 8, 2, 2), StatusBadArgument,
                                snap);
  // Pointer, fraction and size are all wrong here, and the pointer is reported.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChroma_H264_8u_C1R(nullptr, 16, dst, 8, 9, 0, 6, 4),
                                StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaTop_H264_8u_C1R(src, 16, nullptr, 8, 0, 0, 0, 2, 2),
                                StatusNullPointer, snap);
  // The height 20 is a multiple of 4, as width 8 asks, yet this form refuses it: it has an upper
  // limit that the plain size rule lacks.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaTop_H264_8u_C1R(src, 16, dst, 8, 0, 0, 0, 8, 20),
                                StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaBottom_H264_8u_C1R(src, 16, dst, 8, 9, 0, 0, 8, 4),
                                StatusBadArgument, snap);
}

// Top and Bottom equal the plain formula on a picture whose first (last)
// row repeats above (below) it; rows outside the picture are never read.
TEST(H264Chroma, TopAndBottomRepeatThePictureEdgeRow) {
  zt::reseed(22);
  for (int edge = 0; edge < 2; ++edge)
    for (int w : {2, 4, 8})
      for (int h = 2; h <= 16; h += 2) {
        if (!planarAccepted(w, h)) continue;
        for (int trial = 0; trial < 6; ++trial) {
          // The second factor makes dx zero at least half the time, so the case without a
          // horizontal fraction is drawn often.
          const int dx = int(zt::randInt(0, 7)) * int(zt::randInt(0, 1)), dy = int(zt::randInt(0, 7));
          // Number of block rows beyond the picture edge; zero or negative values keep the block's
          // own rows inside, and values above h push all of them out.
          const int o = int(zt::randInt(-3, h + 2));
          const int rowsNeeded = h + (dy ? 1 : 0), cols = w + (dx ? 1 : 0);
          const int pictureRows = rowsNeeded + 3;  // taller than the filter's rows: one edge per call
          const int step = cols + int(zt::randInt(0, 5));
          // Top: the picture starts at a protected page; Bottom: it ends at one.
          zt::GuardPage page(size_t(step) * (pictureRows - 1) + cols,
                             edge == 0 ? zt::GuardPage::Side::Before : zt::GuardPage::Side::After);
          zt::fillRandom(page.data(), page.size(), 0, 255);
          // Clamping the row is what repeats the edge row; the column needs no clamp because the
          // page holds all cols samples of each row.
          auto pic = [&](int x, int r) { return int(page.data()[size_t(std::clamp(r, 0, pictureRows - 1)) * step + x]); };
          // Block row 0 lies at picture row base.
          const int base = edge == 0 ? -o : pictureRows - h + o;
          Sampler s = [&](int x, int y) { return pic(x, base + y); };
          uint8_t dst[16 * 16], want[16 * 16];
          // The same fill goes into both buffers, so the full comparison also catches writes
          // outside the w by h block.
          std::memset(dst, 0xEE, sizeof dst);
          std::memcpy(want, dst, sizeof dst);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) want[16 * y + x] = uint8_t(chromaSample(s, x, y, dx, dy));
          // Row 0 of the block may lie outside the allocation, where ordinary pointer arithmetic
          // is undefined. The address is therefore formed on integers, and a negative base wraps
          // to the right result.
          const uint8_t* pSrc = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(page.data()) +
                                                                 uintptr_t(intptr_t(base) * step));
          // Rows that would lie outside the picture on the other side are not
          // this call's concern; skip such draws.
          if (edge == 0 && base + rowsNeeded > pictureRows) continue;
          if (edge == 1 && base < 0) continue;
          const ZorStatus st = edge == 0 ? zoriInterpolateChromaTop_H264_8u_C1R(pSrc, step, dst, 16, dx, dy, o, w, h)
                                         : zoriInterpolateChromaBottom_H264_8u_C1R(pSrc, step, dst, 16, dx, dy, o, w, h);
          ASSERT_EQ(st, StatusOk);
          ASSERT_EQ(std::memcmp(dst, want, sizeof dst), 0)
              << (edge ? "bottom " : "top ") << w << "x" << h << " o=" << o << " " << dx << "," << dy;
        }
      }
}

TEST(H264Chroma, InterleavedIntoTwoPlanes) {
  zt::reseed(23);
  for (int w : {2, 4, 8})
    for (int h = 2; h <= 22; h += 2)
      for (int dx : {0, 3, 7})
        for (int dy : {0, 1, 4}) {
          // The limit is on rows read, 20 in all: a vertical fraction needs h + 1 rows, so 8x20 is
          // accepted with dy = 0 and refused with dy = 1.
          const bool accepted = planarAccepted(w, h) && h <= (dy ? 19 : 20);
          const int cols = w + (dx ? 1 : 0), rows = h + (dy ? 1 : 0);
          // Each position holds two bytes, one per component, so both the row width and the extra
          // column count double.
          RefBlock src(2 * cols, rows, 2 * cols + int(zt::randInt(0, 6)), false);
          uint8_t cb[16 * 24], cr[16 * 24];
          std::memset(cb, 0, sizeof cb);
          std::memset(cr, 0, sizeof cr);
          const ZorStatus st = zoriInterpolateChroma_H264_8u_C2P2R(src.origin, src.step, cb, cr, 16, dx, dy, w, h);
          // The status is checked for refused sizes too, before the samples are skipped.
          ASSERT_EQ(st, accepted ? StatusOk : StatusBadSize) << w << "x" << h << " dy " << dy;
          if (!accepted) continue;
          for (int c = 0; c < 2; ++c) {
            // Component c of position x is byte 2 * x + c, so the horizontal neighbour is two
            // bytes away.
            Sampler s = [&](int x, int y) { return src.at(2 * x + c, y); };
            const uint8_t* out = c ? cr : cb;
            for (int y = 0; y < h; ++y)
              for (int x = 0; x < w; ++x)
                ASSERT_EQ(out[16 * y + x], chromaSample(s, x, y, dx, dy)) << c << " " << x << "," << y;
          }
        }
}

// Block forms: the formula on coordinates clamped to the frame.
struct Frame {
  std::vector<uint8_t> buf;
  // step and per count bytes: per is the number of components at each position, and step leaves 3
  // bytes of padding after each row.
  int w, h, step, per;
  Frame(int w_, int h_, int per_) : w(w_), h(h_), step(w_ * per_ + 3), per(per_) {
    buf.resize(size_t(step) * h);
    // The padding gets random bytes as well, so a read that runs into it instead of clamping is
    // likely to show up as a mismatch.
    zt::fillRandom(buf.data(), buf.size(), 0, 255);
  }
  // The position is clamped before the component is added, so a clamped read stays in its own
  // component: with w = 5, per = 2, x = 9 and c = 1 it takes byte 4 * 2 + 1 = 9 of the row.
  int clamped(int x, int y, int c) const {
    return buf[size_t(std::clamp(y, 0, h - 1)) * step + size_t(std::clamp(x, 0, w - 1)) * per + c];
  }
};

// Block sizes accepted by form, numbered as in the test below. The interleaved output form has
// rules of its own: 2x6 passes only there, while 4x6 passes only in the two planar output forms.
bool blockAccepted(int form, int w, int h) {
  if (h < 2 || h > 16) return false;
  if (form == 2) {
    if (w == 2) return h % 2 == 0;
    if (w == 4) return h == 2 || h % 4 == 0;
    if (w == 8) return h % 4 == 0;
    return false;
  }
  if (w == 2) return h == 2 || h == 4 || h == 8;
  if (w == 4) return h % 2 == 0;
  if (w == 8) return h % 4 == 0;
  return false;
}

TEST(H264ChromaBlock, AllFormsClampTheReferenceToTheFrame) {
  zt::reseed(24);
  for (int form = 0; form < 3; ++form)  // P2R, C2P2R, C2C2R
    for (int trial = 0; trial < 1500; ++trial) {
      const int w = std::array<int, 3>{2, 4, 8}[size_t(zt::randInt(0, 2))];
      const int h = int(zt::randInt(1, 9)) * 2;
      const int fw = int(zt::randInt(1, 24)), fh = int(zt::randInt(1, 24));
      const int per = form == 0 ? 1 : 2;
      // Frame b is the second plane of the planar source form; the interleaved forms find both
      // components in a.
      Frame a(fw, fh, per), b(fw, fh, 1);
      MotionBlockArgs m{};
      // The upper bound stays at 0 when the block is larger than the frame, which keeps the random
      // range valid.
      m.blockX = int(zt::randInt(0, std::max(0, fw - w)));
      m.blockY = int(zt::randInt(0, std::max(0, fh - h)));
      // Vectors count eighths of a sample, so 900 moves the block by more than 112 samples, far
      // beyond a frame of at most 24, and every read is clamped.
      const bool far = trial % 10 == 0;
      m.mvX = int(far ? zt::randInt(-900, 900) : zt::randInt(-40, 40));
      m.mvY = int(far ? zt::randInt(-900, 900) : zt::randInt(-40, 40));
      if (trial % 7 == 0) m.mvX = m.mvY = 0;
      // A zero vector reads the block where it lies: keep it inside the frame.
      if (m.mvX == 0 && m.mvY == 0 && (w > fw || h > fh)) m.mvX = 1;
      m.pSrc = a.buf.data();
      m.pSrc2 = b.buf.data();
      m.srcStep = a.step;
      m.frameWidth = fw;
      m.frameHeight = fh;
      m.blockWidth = w;
      m.blockHeight = h;
      uint8_t d1[32 * 16], d2[32 * 16];
      std::memset(d1, 0xCC, sizeof d1);
      std::memset(d2, 0xCC, sizeof d2);
      m.pDst = d1;
      // The interleaved output form must succeed without a second destination.
      m.pDst2 = form == 2 ? nullptr : d2;
      m.dstStep = 32;
      ZorStatus st = form == 0 ? zoriInterpolateChromaBlock_H264_8u_P2R(&m)
                     : form == 1 ? zoriInterpolateChromaBlock_H264_8u_C2P2R(&m)
                                 : zoriInterpolateChromaBlock_H264_8u_C2C2R(&m);
      if (!blockAccepted(form, w, h)) {
        ASSERT_EQ(st, StatusBadSize);
        continue;
      }
      ASSERT_EQ(st, StatusOk);
      // The low three bits are the fraction and the shift rounds down, which also holds for
      // negative vectors: -3 gives fraction 5 and whole part -1, and -1 + 5/8 is -3/8.
      const int fx = m.mvX & 7, fy = m.mvY & 7, ix = m.blockX + (m.mvX >> 3), iy = m.blockY + (m.mvY >> 3);
      for (int c = 0; c < 2; ++c) {
        Sampler s = [&](int x, int y) {
          return form == 0 ? (c ? b : a).clamped(ix + x, iy + y, 0) : a.clamped(ix + x, iy + y, c);
        };
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const int want = chromaSample(s, x, y, fx, fy);
            // Interleaved output keeps both components in d1, two bytes per position; the other
            // forms write one plane each.
            const int got = form == 2 ? d1[32 * y + 2 * x + c] : (c ? d2 : d1)[32 * y + x];
            ASSERT_EQ(got, want) << "form " << form << " " << w << "x" << h << " frame " << fw << "x" << fh << " mv "
                                 << m.mvX << "," << m.mvY << " comp " << c;
          }
      }
      // Nothing beside the block is written.
      for (int y = 0; y < 16; ++y)
        for (int x = (form == 2 ? 2 * w : w); x < 32; ++x) ASSERT_EQ(d1[32 * y + x], 0xCC);
    }
}

TEST(H264ChromaBlock, ChecksInOrder) {
  uint8_t f[64] = {}, d[64] = {};
  zt::Snapshot snap;
  snap.add(d, sizeof d);
  // A valid record; the cases below copy it and spoil single fields, so the status can be tied to
  // them.
  MotionBlockArgs m{f, f, 8, d, d, 8, 8, 8, 4, 4, 0, 0, 3, 3};
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaBlock_H264_8u_P2R(nullptr), StatusNullPointer, snap);
  MotionBlockArgs n = m;
  n.pSrc2 = nullptr;
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaBlock_H264_8u_P2R(&n), StatusNullPointer, snap);
  n = m;
  n.pDst2 = nullptr;
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaBlock_H264_8u_C2P2R(&n), StatusNullPointer, snap);
  n.pSrc2 = nullptr;  // neither is read by the interleaved-to-interleaved form
  n.blockHeight = 6;
  // Both second pointers are null at this point, so a size status rather than a null one shows
  // that this form ignores them.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaBlock_H264_8u_C2C2R(&n), StatusBadSize, snap);
  n.blockHeight = 20;  // pointers are tested before sizes
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaBlock_H264_8u_P2R(&n), StatusNullPointer, snap);
  n = m;
  n.blockHeight = 20;
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaBlock_H264_8u_P2R(&n), StatusBadSize, snap);
  n = m;
  // The vector copied from m is not zero, so the frame size matters and a width of 0 is refused.
  n.frameWidth = 0;
  EXPECT_STATUS_NOTHING_WRITTEN(zoriInterpolateChromaBlock_H264_8u_C2C2R(&n), StatusBadSize, snap);
  n.mvX = n.mvY = 0;  // a zero vector does not need the frame
  EXPECT_EQ(zoriInterpolateChromaBlock_H264_8u_C2C2R(&n), StatusOk);
}

}  // namespace
