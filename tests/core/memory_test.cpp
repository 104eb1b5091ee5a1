/*
 * Tests the memory helpers: allocation through the core, checked copy, fill and zero functions,
 * two-dimensional row copies, and access to the SSE control register. The data tests compare
 * results with a byte loop or the source and then check the guards around the destination, over
 * lengths, steps and misalignments chosen near the switching points. The functions that choose a
 * copy or fill path are also called directly with made-up sizes, so each decision can be checked
 * without depending on the machine's cache. Some tests alter shared state, namely the core's test
 * settings or the control register, and put it back at the end.
 */
#include <immintrin.h>

#include <cstring>
#include <vector>

#include "core/memory.h"
#include "core/mxcsr.h"
#include "support/test_support.h"
#include "zorcore/zorcore.h"

using namespace zorvc;

namespace {

TEST(Alloc, RequestsBelowOneNeverReachTheCore) {
  zorcoreTestReset();
  EXPECT_EQ(ownMalloc(0), nullptr);
  EXPECT_EQ(ownMalloc(-5), nullptr);
  EXPECT_EQ(ownMallocWords16(-1), nullptr);
  EXPECT_EQ(ownMallocWords16(0), nullptr);
  // 0x40000000 words of 2 bytes are 0x80000000 bytes, one more than a signed 32-bit size can hold,
  // so the request must be refused before the multiplication result is used.
  EXPECT_EQ(ownMallocWords16(0x40000000), nullptr);
  EXPECT_EQ(zorcoreTestCounters().mallocCalls, 0);
  void* p = ownMallocWords16(3);
  ASSERT_NE(p, nullptr);
  // Even a 6-byte request comes back aligned to 64 bytes.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) & 63, 0u);
  std::memset(p, 1, 6);
  ownFree(p);
  ownFree(nullptr);
  EXPECT_EQ(zorcoreTestCounters().liveBlocks, 0);
  // A valid size must also give null when the core itself cannot allocate.
  zorcoreTestFailAll(1);
  EXPECT_EQ(ownMalloc(16), nullptr);
  zorcoreTestReset();
}

TEST(Alloc, AlignPtrRoundsUp) {
  // 13 rises to the next multiple of 4, while 16 already is one and must not move on to 20.
  EXPECT_EQ(zorAlignPtr(reinterpret_cast<void*>(13), 4), reinterpret_cast<void*>(16));
  EXPECT_EQ(zorAlignPtr(reinterpret_cast<void*>(16), 4), reinterpret_cast<void*>(16));
  int32_t size = 0;
  EXPECT_EQ(zorGetMaxCacheSizeB(&size), 0);
  EXPECT_GT(size, 0);
  EXPECT_GE(ownGetNumThreads(), 1);
}

TEST(CheckedUtilities, CheckOrderAndNothingWritten) {
  uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8}, b[8] = {};
  zt::Snapshot snap;
  snap.add(b, 8);
  // Both pointers are null and the length is 0, yet the status names the pointer: pointers are
  // checked before sizes.
  EXPECT_STATUS_NOTHING_WRITTEN(ownCopyBytes(nullptr, nullptr, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownCopyBytes(a, nullptr, 0), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownCopyBytes(a, b, 0), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownCopyWords16(nullptr, b, 1), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownCopyWords16(a, b, 0), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownFillBytes(1, nullptr, -1), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownFillBytes(1, b, 0), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownZeroBytes(nullptr, 4), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownZeroBytes(b, -1), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownzoriCopy_8u_C1R(nullptr, 1, b, 1, 1, 1), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownzoriCopy_8u_C1R(a, 1, nullptr, 1, 1, 1), StatusNullPointer, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownzoriCopy_8u_C1R(a, 1, b, 1, 0, 1), StatusBadSize, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(ownzoriCopy_8u_C1R(a, 1, b, 1, 1, 0), StatusBadSize, snap);
  EXPECT_EQ(ownCopyWords16(a, b, 1), StatusOk);
  EXPECT_EQ(b[0], 1);
  // One 16-bit word is two bytes, so b[1] is written and b[2] keeps its 0.
  EXPECT_EQ(b[1], 2);
  EXPECT_EQ(b[2], 0);
}

// Lengths around every threshold and block size, at every alignment.
const int32_t kLengths[] = {1,  2,  3,  7,  15, 16,  17,  31,  32,   33,   63,    64,    65,   127,
                            128, 255, 256, 257, 1000, 4095, 32767, 32768, 32769, 100003, 0x200000, 0x200001};

TEST(CopyFill, ExactBytesAtEveryAlignment) {
  zt::reseed(2);
  for (int32_t len : kLengths) {
    for (int mis : {0, 1, 3, 8, 15, 31, 33, 63}) {
      // Long buffers run only at misalignments 0, 1 and 33, which keeps the test time down.
      if (len > 40000 && mis % 8 != 1 && mis != 0) continue;
      auto src = zt::randomVector<uint8_t>(size_t(len), 0, 255);
      zt::Guarded<uint8_t> dst{size_t(len), size_t(mis)};
      ASSERT_EQ(ownCopyBytes(src.data(), dst.data(), len), StatusOk);
      EXPECT_EQ(std::memcmp(dst.data(), src.data(), size_t(len)), 0) << len << " " << mis;
      EXPECT_TRUE(dst.guardsIntact()) << len << " " << mis;

      ASSERT_EQ(ownFillBytes(0x5A, dst.data(), len), StatusOk);
      bool ok = true;
      for (int32_t i = 0; i < len; ++i) ok &= dst[size_t(i)] == 0x5A;
      EXPECT_TRUE(ok) << len << " " << mis;
      EXPECT_TRUE(dst.guardsIntact()) << len << " " << mis;

      // Zeroing runs over the 0x5A bytes of the fill, so a skipped byte cannot look right by
      // chance.
      ASSERT_EQ(ownZeroBytes(dst.data(), len), StatusOk);
      ok = true;
      for (int32_t i = 0; i < len; ++i) ok &= dst[size_t(i)] == 0;
      EXPECT_TRUE(ok) << len << " " << mis;
      EXPECT_TRUE(dst.guardsIntact()) << len << " " << mis;
    }
  }
}

TEST(CopyFill, KernelsGiveTheSameBytesWhicheverIsChosen) {
  zt::reseed(3);
  for (int32_t len : {1, 63, 64, 255, 256, 5000, 32768, 70001}) {
    for (int mis : {0, 5, 16, 40}) {
      auto src = zt::randomVector<uint8_t>(size_t(len), 0, 255);
      zt::Guarded<uint8_t> d1{size_t(len), size_t(mis)}, d2{size_t(len), size_t(mis)};
      // Both kernels are called directly at lengths short and long, where ownCopyBytes would make
      // the choice itself.
      ownCopyBytesUnrolled(src.data(), d1.data(), len);
      ownCopyBytesMovs(src.data(), d2.data(), len);
      EXPECT_EQ(std::memcmp(d1.data(), src.data(), size_t(len)), 0);
      EXPECT_EQ(std::memcmp(d2.data(), src.data(), size_t(len)), 0);
      EXPECT_TRUE(d1.guardsIntact() && d2.guardsIntact());
    }
  }
}

TEST(CopyFill, StreamingFillWhenTheAreaExceedsTheCache) {
  // Streaming needs a length above 0x200000 and also above the cache size: equal to the cache is
  // not enough. A second argument of -1 or a cache size of 0 also leads to the unrolled path.
  EXPECT_EQ(chooseFillPath(0x200000, 0, 1000), FillPath::Unrolled);
  EXPECT_EQ(chooseFillPath(0x200001, 0, 0x200000), FillPath::Streaming);
  EXPECT_EQ(chooseFillPath(0x200001, 0, 0x200001), FillPath::Unrolled);
  EXPECT_EQ(chooseFillPath(0x200001, -1, 16), FillPath::Unrolled);
  EXPECT_EQ(chooseFillPath(0x200001, 0, 0), FillPath::Unrolled);
  // A cache of 1 MiB makes both lengths below exceed it, so the public functions take the
  // streaming path on any machine.
  zorcoreTestSetCacheSize(1, 0, 0x100000);
  for (int32_t len : {0x200001, 0x200000 + 77}) {
    for (int mis : {0, 1, 17, 63}) {
      zt::Guarded<uint8_t> dst{size_t(len), size_t(mis)};
      ASSERT_EQ(ownFillBytes(0x3C, dst.data(), len), StatusOk);
      bool ok = true;
      for (int32_t i = 0; i < len; ++i) ok &= dst[size_t(i)] == 0x3C;
      EXPECT_TRUE(ok);
      ASSERT_EQ(ownZeroBytes(dst.data(), len), StatusOk);
      for (int32_t i = 0; i < len; ++i) ok &= dst[size_t(i)] == 0;
      EXPECT_TRUE(ok);
      EXPECT_TRUE(dst.guardsIntact());
    }
  }
  // Puts the cache setting back to zeros so that later tests do not inherit the small cache.
  zorcoreTestSetCacheSize(0, 0, 0);
}

TEST(CopyFill, FillUsesOnlyTheLowEightBits) {
  uint8_t b[4] = {};
  ASSERT_EQ(ownFillBytes(uint8_t(0x1FF), b, 4), StatusOk);
  EXPECT_EQ(b[3], 0xFF);
}

// Row offsets are computed in 64 bits, and bytes between the rows are never touched.
void refCopy2D(const uint8_t* s, int32_t ss, uint8_t* d, int32_t ds, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) d[int64_t(y) * ds + x] = s[int64_t(y) * ss + x];
}

TEST(Copy2D, RowsLikeAByteLoopForEveryShapeAndStep) {
  zt::reseed(4);
  struct Case {
    int32_t w, h, srcPad, dstPad;
  };
  // The 1024x1024 case is exactly 0x100000 bytes, the area from which streaming is considered, and
  // 1030x1020 lies just above it.
  const Case cases[] = {{1, 1, 0, 0},   {3, 5, 2, 1},     {4, 4, 0, 0},    {33, 7, 5, 9},   {63, 3, 1, 0},
                        {64, 2, 0, 3},  {65, 9, 7, 0},    {200, 5, 0, 0},  {1920, 4, 64, 0}, {1024, 1024, 0, 0},
                        {1030, 1020, 2, 6}};
  for (const auto& c : cases) {
    for (int mis : {0, 1, 7}) {
      const int32_t ss = c.w + c.srcPad, ds = c.w + c.dstPad;
      auto src = zt::randomVector<uint8_t>(size_t(ss) * c.h, 0, 255);
      zt::Guarded<uint8_t> dst(size_t(ds) * c.h, size_t(mis));
      // The expected buffer starts as a copy of the destination, so the padding between rows must
      // survive the copy unchanged.
      std::vector<uint8_t> want(dst.data(), dst.data() + dst.size());
      refCopy2D(src.data(), ss, want.data(), ds, c.w, c.h);
      ASSERT_EQ(ownzoriCopy_8u_C1R(src.data(), ss, dst.data(), ds, c.w, c.h), StatusOk);
      EXPECT_EQ(std::memcmp(dst.data(), want.data(), want.size()), 0) << c.w << "x" << c.h;
      EXPECT_TRUE(dst.guardsIntact());
      // The streaming kernel writes the same bytes.
      zt::Guarded<uint8_t> dst2(size_t(ds) * c.h, size_t(mis));
      std::vector<uint8_t> want2(dst2.data(), dst2.data() + dst2.size());
      refCopy2D(src.data(), ss, want2.data(), ds, c.w, c.h);
      ownzoriCopyRowsStreaming_8u_C1R(src.data(), ss, dst2.data(), ds, c.w, c.h);
      EXPECT_EQ(std::memcmp(dst2.data(), want2.data(), want2.size()), 0) << c.w << "x" << c.h;
      EXPECT_TRUE(dst2.guardsIntact());
    }
  }
}

TEST(Copy2D, NegativeStepsWalkUpwards) {
  const int32_t w = 70, h = 6;
  auto src = zt::randomVector<uint8_t>(size_t(w) * h, 0, 255);
  std::vector<uint8_t> dst(size_t(w) * h, 0), want(size_t(w) * h, 0);
  // With negative steps both pointers start at the last row, and the copy walks back to the first
  // one.
  const uint8_t* sLast = src.data() + (h - 1) * w;
  uint8_t* dLast = dst.data() + (h - 1) * w;
  ASSERT_EQ(ownzoriCopy_8u_C1R(sLast, -w, dLast, -w, w, h), StatusOk);
  EXPECT_EQ(dst, src);
}

TEST(Copy2D, AliasingRowsCopiedBackwardsGiveTheSameBytes) {
  // Both pointers 16-aligned, low 12 bits of src - dst = -0x40.
  std::vector<uint8_t> buf(3 * 8192 + 64);
  // Rounds up to a 64-byte boundary; the outer mask turns an offset of 64 into 0 when the buffer
  // is already aligned.
  uint8_t* base = buf.data() + ((64 - (reinterpret_cast<uintptr_t>(buf.data()) & 63)) & 63);
  uint8_t* s = base;
  // The destination is 8256 bytes on, so the 300-byte rows do not overlap; only the low address
  // bits are close together.
  uint8_t* d = base + 8192 + 0x40;
  for (int i = 0; i < 300; ++i) s[i] = uint8_t(i * 7 + 1);
  ASSERT_EQ(ownzoriCopy_8u_C1R(s, 300, d, 300, 300, 1), StatusOk);
  EXPECT_EQ(std::memcmp(s, d, 300), 0);
}

TEST(Copy2D, PathChoiceAndCacheDescriptors) {
  // A width under 64 is decided first, whatever the area. Wider rows stream from 0x100000 bytes
  // on, provided the cache size is known and not too large: twice the area still streams, two
  // bytes more does not.
  EXPECT_EQ(chooseRowCopyPath(63, 10'000'000, 1 << 20), RowCopyPath::Short);
  EXPECT_EQ(chooseRowCopyPath(64, 0xFFFFF, 1 << 20), RowCopyPath::Ordinary);
  EXPECT_EQ(chooseRowCopyPath(64, 0x100000, 0), RowCopyPath::Ordinary);
  EXPECT_EQ(chooseRowCopyPath(64, 0x100000, 0x200000), RowCopyPath::Streaming);
  EXPECT_EQ(chooseRowCopyPath(64, 0x100000, 0x200002), RowCopyPath::Ordinary);

  // The low byte of the first register must be 1, and the bytes above it are descriptors; here
  // 0x4D stands for 16 MiB. With the flag false or a count of 2 the answer is 0.
  const uint32_t l16[4] = {0x00004D01u, 0, 0, 0};
  EXPECT_EQ(cacheSizeFromLeaf2(true, l16), 16 << 20);
  EXPECT_EQ(cacheSizeFromLeaf2(false, l16), 0);
  const uint32_t count2[4] = {0x00004D02u, 0, 0, 0};
  EXPECT_EQ(cacheSizeFromLeaf2(true, count2), 0);
  // Register with bit 31 set holds no descriptors.
  const uint32_t skipped[4] = {0x00000001u, 0x80EC0000u, 0, 0x00000043u};
  EXPECT_EQ(cacheSizeFromLeaf2(true, skipped), 512 << 10);
  // Table order decides: 0xEC (24 MiB) before 0x43 (512 KiB).
  const uint32_t both[4] = {0x00430001u, 0, 0x00EC0000u, 0};
  EXPECT_EQ(cacheSizeFromLeaf2(true, both), 24 << 20);
  // The count byte itself is not a descriptor.
  const uint32_t onlyCount[4] = {0x00000001u, 0, 0, 0};
  EXPECT_EQ(cacheSizeFromLeaf2(true, onlyCount), 0);
  const uint32_t l3mb[4] = {0x48000001u, 0, 0, 0};
  EXPECT_EQ(cacheSizeFromLeaf2(true, l3mb), 3 << 20);
}

TEST(Mxcsr, SetChangesOnlyTheMaskedBitsAndReturnsTheOldValue) {
  // The register belongs to the thread and affects later floating-point work, so it is saved here
  // and restored at the end; the checks between do not return early.
  const uint32_t saved = _mm_getcsr();
  _mm_setcsr((saved & ~0x6000u) | 0x6000u);  // round toward zero
  const uint32_t before = ownGetMxcsr();
  EXPECT_EQ(before & 0x6000u, 0x6000u);
  EXPECT_EQ(ownSetMxcsr(0, 0x6000), before);
  EXPECT_EQ(ownGetMxcsr(), before & ~0x6000u);
  // With a mask of 0 the new value has no effect, but the current one is still returned.
  EXPECT_EQ(ownSetMxcsr(0x1234, 0), before & ~0x6000u);
  EXPECT_EQ(ownGetMxcsr(), before & ~0x6000u);
  // The whole old value is passed, yet only the two rounding bits are taken from it.
  EXPECT_EQ(ownSetMxcsr(before, 0x6000), before & ~0x6000u);
  EXPECT_EQ(ownGetMxcsr(), before);
  _mm_setcsr(saved);
}

}  // namespace
