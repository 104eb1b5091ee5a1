/*
 * Computes rounded 3x3 and 5x5 box means in two passes: a vertical kernel sums each column of the
 * window into a row buffer, and a horizontal kernel adds neighbouring column sums and divides.
 * Kernels come from tables indexed by sample type and channel count. The 3x3 engine sums its
 * columns afresh for each row, while the 5x5 engine sums once per stripe and then adds the
 * entering row and subtracts the leaving one. Larger 5x5 jobs are cut into row stripes for OpenMP
 * threads, each with its own slice of one shared allocation.
 */
#include "videoproc/lowpass.h"

#include <immintrin.h>
#include <omp.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/memory.h"
#include "core/mxcsr.h"
#include "zorcore/zorcore.h"

namespace zorvc {

namespace {

// The rounding-control bits of MXCSR; both bits clear means round to nearest.
constexpr uint32_t kRoundingField = 0x6000;

// Round to nearest on the calling thread while it lives (16s only).
class NearestRounding {
 public:
  // Changes the register only if another mode is active, and keeps just the rounding bits for the
  // destructor to put back.
  explicit NearestRounding(bool on) {
    if (on) {
      const uint32_t old = ownGetMxcsr();
      if (old & kRoundingField) {
        changed_ = true;
        old_ = old & kRoundingField;
        ownSetMxcsr(0, kRoundingField);
      }
    }
  }
  ~NearestRounding() {
    if (changed_) ownSetMxcsr(old_, kRoundingField);
  }

 private:
  bool changed_ = false;
  uint32_t old_ = 0;
};

template <class T>
inline T loadAt(const void* p, ptrdiff_t byteOffset, int32_t i) {
  // Copied bytewise because steps are in bytes, so a 16s or 32f sample need not be aligned for its
  // type.
  T v;
  std::memcpy(&v, static_cast<const uint8_t*>(p) + byteOffset + ptrdiff_t(i) * ptrdiff_t(sizeof(T)), sizeof(T));
  return v;
}

// Sample type traits: buffer element type and the sample's entry into a sum.
template <int Type>
struct Lp;
template <>
struct Lp<kLowpass8u> {
  using Sample = uint8_t;
  using Sum = uint16_t;
  static Sum in(Sample v) { return v; }
  // 7281 is 65536 / 9 rounded down, so 5 rather than 4 is added to make up for it. A sum of 13
  // gives 18 x 7281 = 131058, just below 2 x 65536, hence 1; a sum of 14 gives 2. The largest sum,
  // 2295, gives 255.
  static uint8_t out3(uint32_t s) {
    const uint32_t q = ((s + 5) * 7281u) >> 16;
    return uint8_t(q > 255 ? 255 : q);
  }
  // The same scheme for 25 samples, with 10485 / 2^18 just below 1 / 25: a sum of 12 gives 0 and
  // 13 gives 1.
  static uint8_t out5(uint32_t s) { return uint8_t((((s + 13) * 10485u) >> 16) >> 2); }
};
template <>
struct Lp<kLowpass16s> {
  using Sample = int16_t;
  using Sum = uint32_t;  // biased by 32768 per sample
  // Flipping the top bit adds 32768, so sums and the multiply-shift division work on non-negative
  // numbers. The bias passes through the mean unchanged and unbias removes it: nine samples of -1
  // enter as 32767 each, average to 32767 and come out as -1.
  static Sum in(Sample v) { return uint32_t(uint16_t(v) ^ 0x8000u); }
  static int16_t unbias(uint32_t q) { return int16_t(uint16_t(q ^ 0x8000u)); }
  static int16_t out3(uint32_t b) { return unbias(uint32_t((uint64_t(b + 5) * 0x1C71C71Cull) >> 32)); }
  static int16_t out5(uint32_t b) { return unbias(uint32_t((uint64_t(b + 13) * 0x0A3D70A3ull) >> 32)); }
  // The four-channel form converts in the current rounding mode.
  static int16_t out5Float(uint32_t b) {
    // 819200 is 25 x 32768, the bias of a full window. The remaining sum is small enough to be
    // exact in a float, so rounding starts at the multiplication.
    const float f = float(int32_t(b) - 819200) * 0.04f;
    // This conversion follows MXCSR, which is why the 5x5 engine holds a NearestRounding on every
    // thread that runs kernels.
    const int32_t v = _mm_cvtss_si32(_mm_set_ss(f));
    return int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
  }
};
template <>
struct Lp<kLowpass32f> {
  using Sample = float;
  using Sum = float;
  static Sum in(Sample v) { return v; }
  static float out3(float s) { return s * 0.11111111f; }
  static float out5(float s) { return s * 0.04f; }
};

// Adds Rows samples down each column, starting at the window's top row. For 8u a 16-bit sum is
// enough: five rows reach 1275, and the full 5x5 window 6375.
template <int Type, int Rows>
void vertSum(const void* pTop, void* pBuf, int32_t count, int32_t srcStep) {
  using L = Lp<Type>;
  auto* buf = static_cast<typename L::Sum*>(pBuf);
  for (int32_t i = 0; i < count; ++i) {
    typename L::Sum s = 0;
    for (int r = 0; r < Rows; ++r) s += L::in(loadAt<typename L::Sample>(pTop, ptrdiff_t(r) * srcStep, i));
    buf[i] = s;
  }
}

// Middle row weighted twice (table variant the engine does not select).
template <int Type>
void vertSum121(const void* pTop, void* pBuf, int32_t count, int32_t srcStep) {
  using L = Lp<Type>;
  auto* buf = static_cast<typename L::Sum*>(pBuf);
  for (int32_t i = 0; i < count; ++i)
    buf[i] = typename L::Sum(L::in(loadAt<typename L::Sample>(pTop, 0, i)) +
                             2 * L::in(loadAt<typename L::Sample>(pTop, srcStep, i)) +
                             L::in(loadAt<typename L::Sample>(pTop, 2 * ptrdiff_t(srcStep), i)));
}

// Moves the column sums down one row without summing again. pTop is the top row of the window the
// buffer holds now: that row leaves and the row five below it enters. The buffer must therefore
// hold exactly the sums of rows 0 to 4 from pTop. Integer sums stay exact, but float sums round at
// each update and so depend on the row where summing began.
template <int Type>
void update5(const void* pTop, void* pBuf, int32_t count, int32_t srcStep) {
  using L = Lp<Type>;
  auto* buf = static_cast<typename L::Sum*>(pBuf);
  for (int32_t i = 0; i < count; ++i)
    buf[i] = typename L::Sum(buf[i] + L::in(loadAt<typename L::Sample>(pTop, 5 * ptrdiff_t(srcStep), i)) -
                             L::in(loadAt<typename L::Sample>(pTop, 0, i)));
}

// Turns column sums into one destination row. Window members lie Channels elements apart, so
// interleaved channels don't mix, and the last element reads (Taps - 1) x Channels elements past
// count, which the vertical pass must have filled.
template <int Type, int Taps, int Channels, bool FloatDivide = false>
void horzSum(const void* pBuf, void* pDstRow, int32_t count) {
  using L = Lp<Type>;
  const auto* buf = static_cast<const typename L::Sum*>(pBuf);
  auto* dst = static_cast<uint8_t*>(pDstRow);
  for (int32_t i = 0; i < count; ++i) {
    if (Channels == 4 && (i & 3) == 3) continue;  // the fourth channel is kept
    typename L::Sum s = 0;
    for (int m = 0; m < Taps; ++m) s += buf[i + m * Channels];
    typename L::Sample v;
    if constexpr (FloatDivide) v = L::out5Float(s);
    else if constexpr (Taps == 3) v = L::out3(s);
    else v = L::out5(s);
    std::memcpy(dst + ptrdiff_t(i) * ptrdiff_t(sizeof(v)), &v, sizeof(v));
  }
}

// Indexed by 2 x type, so the engine takes the even entries, the unweighted sums.
constexpr LowpassVertKernel kVert3x3[8] = {lowpassVert3x3_8u,        vertSum121<kLowpass8u>,
                                           vertSum<kLowpass16s, 3>,  vertSum121<kLowpass16s>,
                                           vertSum<kLowpass32f, 3>,  vertSum121<kLowpass32f>,
                                           lowpassVert3x3_8u,        lowpassVert3x3_8u};
// Index 4 x type + channels; index 0 is never reached.
constexpr LowpassHorzKernel kHorz3x3[13] = {
    lowpassHorz3x3_8u_C1,        lowpassHorz3x3_8u_C1,         lowpassHorz3x3_8u_C1,
    horzSum<kLowpass8u, 3, 3>,   horzSum<kLowpass8u, 3, 4>,    horzSum<kLowpass16s, 3, 1>,
    horzSum<kLowpass16s, 3, 1>,  horzSum<kLowpass16s, 3, 3>,   horzSum<kLowpass16s, 3, 4>,
    horzSum<kLowpass32f, 3, 1>,  horzSum<kLowpass32f, 3, 1>,   horzSum<kLowpass32f, 3, 3>,
    horzSum<kLowpass32f, 3, 4>};
// First sums (by type), horizontal passes (3 + 4 x type + channels - 1),
// running updates (15 + type).
struct Kernels5x5 {
  LowpassVertKernel first[3];
  // 16s with three channels is 4 + 3 - 1 = 6. The slots for two channels only repeat the
  // one-channel kernel to keep the index regular.
  LowpassHorzKernel horz[12];
  LowpassVertKernel update[3];
};
constexpr Kernels5x5 kKernels5x5 = {
    {vertSum<kLowpass8u, 5>, vertSum<kLowpass16s, 5>, vertSum<kLowpass32f, 5>},
    {horzSum<kLowpass8u, 5, 1>, horzSum<kLowpass8u, 5, 1>, horzSum<kLowpass8u, 5, 3>, horzSum<kLowpass8u, 5, 4>,
     horzSum<kLowpass16s, 5, 1>, horzSum<kLowpass16s, 5, 1>, horzSum<kLowpass16s, 5, 3>,
     horzSum<kLowpass16s, 5, 4, true>, horzSum<kLowpass32f, 5, 1>, horzSum<kLowpass32f, 5, 1>,
     horzSum<kLowpass32f, 5, 3>, horzSum<kLowpass32f, 5, 4>},
    {update5<kLowpass8u>, update5<kLowpass16s>, update5<kLowpass32f>}};

int32_t sampleBytes(int32_t type) { return type == kLowpass8u ? 1 : (type == kLowpass16s ? 2 : 4); }

// Store fence after the rows (the kernels issue no 64-bit vector code).
void ownFinishSimd() { _mm_sfence(); }

// Settings shared read-only by all stripes; the row buffer is passed separately because each
// thread needs its own.
struct Stripe5x5 {
  LowpassVertKernel first, update;
  LowpassHorzKernel horz;
  const uint8_t* src;
  int32_t srcStep;
  uint8_t* dst;
  int32_t dstStep;
  // Both counts are in elements; vertCount includes the two margin pixels on each side.
  int32_t pixelBytes, vertCount, horzCount;
};

// Rows [y0, y0 + rows) with one row buffer.
void filterRows5x5(const Stripe5x5& s, void* buf, int32_t y0, int32_t rows) {
  // With more threads than rows, all but the last stripe are empty. Without this return the final
  // horizontal pass would still write row y0 - 1.
  if (rows <= 0) return;
  // The window's corner, two rows up and two pixels left of the stripe's first pixel.
  const uint8_t* top = s.src + ptrdiff_t(y0 - 2) * s.srcStep - 2 * s.pixelBytes;
  s.first(top, buf, s.vertCount, s.srcStep);
  // The last row is done after the loop because another update would read row y0 + rows + 2, which
  // for the bottom stripe lies beyond the two-row margin.
  for (int32_t y = 0; y < rows - 1; ++y) {
    s.horz(buf, s.dst + ptrdiff_t(y0 + y) * s.dstStep, s.horzCount);
    // Source rows are read again when they leave the window, so the destination must not overlap
    // the source.
    s.update(top + ptrdiff_t(y) * s.srcStep, buf, s.vertCount, s.srcStep);
  }
  s.horz(buf, s.dst + ptrdiff_t(y0 + rows - 1) * s.dstStep, s.horzCount);
  ownFinishSimd();
}

}  // namespace

namespace ref {

void lowpassVert3x3_8u(const void* pTopRow, void* pBuf, int32_t count, int32_t srcStep) {
  vertSum<kLowpass8u, 3>(pTopRow, pBuf, count, srcStep);
}
void lowpassHorz3x3_8u_C1(const void* pBuf, void* pDstRow, int32_t count) {
  horzSum<kLowpass8u, 3, 1>(pBuf, pDstRow, count);
}

}  // namespace ref

// Widens 16 bytes at a time to 16 bits and adds the three rows. The plain form finishes the tail,
// or the whole row when count is below 16.
void lowpassVert3x3_8u(const void* pTopRow, void* pBuf, int32_t count, int32_t srcStep) {
  const auto* s = static_cast<const uint8_t*>(pTopRow);
  auto* buf = static_cast<uint16_t*>(pBuf);
  const __m128i z = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + srcStep + i));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * ptrdiff_t(srcStep) + i));
    const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z)),
                                     _mm_unpacklo_epi8(c, z));
    const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z)),
                                     _mm_unpackhi_epi8(c, z));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(buf + i), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(buf + i + 8), hi);
  }
  ref::lowpassVert3x3_8u(s + i, buf + i, count - i, srcStep);
}

// Same arithmetic as out3: the high half of the 16-bit product is the shift by 16, and sum + 5 is
// at most 2300, so nothing wraps. The tail goes to the plain form, which must give identical
// values.
void lowpassHorz3x3_8u_C1(const void* pBuf, void* pDstRow, int32_t count) {
  const auto* buf = static_cast<const uint16_t*>(pBuf);
  auto* dst = static_cast<uint8_t*>(pDstRow);
  const __m128i five = _mm_set1_epi16(5), mul = _mm_set1_epi16(7281);
  int32_t i = 0;
  auto mean8 = [&](int32_t k) {
    // The loads reach at most element count + 1, the last one the vertical pass writes.
    const __m128i s = _mm_add_epi16(
        _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + k)),
                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + k + 1))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + k + 2)));
    return _mm_mulhi_epu16(_mm_add_epi16(s, five), mul);
  };
  for (; i + 16 <= count; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(mean8(i), mean8(i + 8)));
  ref::lowpassHorz3x3_8u_C1(buf + i, dst + i, count - i);
}

ZorStatus ownzoriFilterLowpass3x3(const void* pSrc, int32_t srcStep, void* pDst, int32_t dstStep, int32_t width,
                                  int32_t height, int32_t dataType, int32_t channels) {
  // Both arguments index the tables directly: dataType must be 0 to 2 and channels 1, 3 or 4.
  const LowpassVertKernel vert = kVert3x3[2 * dataType];
  const LowpassHorzKernel horz = kHorz3x3[4 * dataType + channels];
  const int32_t elemBytes = dataType == kLowpass8u ? 2 : 4;
  // Rounded up to whole groups of 16 pixels, with room for the margin. Width 100 with 3 channels
  // gives 115 | 15 = 127, plus 6 is 133, cut to 128, times 3 is 384 elements, where (100 + 2) x 3
  // = 306 are used.
  const int64_t elems = int64_t((((width + 15) | 15) + 2 * channels) & ~15) * channels;
  if (elems * elemBytes > INT32_MAX) return StatusNoMemory;
  void* buf = ownMalloc(int32_t(elems * elemBytes));
  if (buf == nullptr) return StatusNoMemory;
  {
    const NearestRounding guard(dataType == kLowpass16s);
    const int32_t pixelBytes = sampleBytes(dataType) * channels;
    const auto* src = static_cast<const uint8_t*>(pSrc);
    auto* dst = static_cast<uint8_t*>(pDst);
    for (int32_t y = 0; y < height; ++y) {
      // Starts one row up and one pixel left, so buffer element 0 belongs to the left margin.
      vert(src + ptrdiff_t(y - 1) * srcStep - pixelBytes, buf, (width + 2) * channels, srcStep);
      horz(buf, dst + ptrdiff_t(y) * dstStep, width * channels);
    }
  }
  ownFree(buf);
  ownFinishSimd();
  return StatusOk;
}

ZorStatus lowpass5x5Threads(const void* pSrc, int32_t srcStep, void* pDst, int32_t dstStep, int32_t width,
                            int32_t height, int32_t dataType, int32_t channels, int32_t threads) {
  Stripe5x5 s;
  s.first = kKernels5x5.first[dataType];
  s.horz = kKernels5x5.horz[4 * dataType + channels - 1];
  s.update = kKernels5x5.update[dataType];
  s.src = static_cast<const uint8_t*>(pSrc);
  s.srcStep = srcStep;
  s.dst = static_cast<uint8_t*>(pDst);
  s.dstStep = dstStep;
  s.pixelBytes = sampleBytes(dataType) * channels;
  s.vertCount = (width + 4) * channels;
  s.horzCount = width * channels;
  const bool is16s = dataType == kLowpass16s;
  const NearestRounding guard(is16s);
  // 32f and one-channel 8u run on one thread, as does 16s with up to three channels below 400
  // rows. For 32f this also keeps the running sum starting at row 0, whatever the thread count.
  const bool serial = threads <= 1 || dataType == kLowpass32f || (dataType == kLowpass8u && channels == 1) ||
                      (is16s && channels <= 3 && height < 400);
  const int32_t elemBytes = dataType == kLowpass8u ? 2 : 4;
  const int64_t elems = int64_t((((width + 15) & ~15) + 4 * channels + 15) & ~15) * channels;
  const int64_t bufBytes = elems * elemBytes;
  const int32_t k = serial ? 1 : threads;
  // Computed in 64 bits so that many threads or a wide region are refused here instead of wrapping
  // in the cast.
  if (bufBytes * k > INT32_MAX) return StatusNoMemory;
  auto* block = static_cast<uint8_t*>(ownMalloc(int32_t(bufBytes * k)));
  if (block == nullptr) return StatusNoMemory;
  if (serial) {
    filterRows5x5(s, block, 0, height);
  } else {
    // Never more threads than row buffers.
    const int32_t again = ownGetNumThreads();
    // The library's count may differ from the threads argument that sized the block, so it is held
    // between 1 and k.
    const int32_t n = again < k ? (again < 1 ? 1 : again) : k;
    int32_t nT = 1, q = 0, r = 0;
#pragma omp parallel num_threads(n) shared(nT, q, r)
    {
      // Worker threads convert in their own rounding mode unless set here.
      const NearestRounding workerGuard(is16s);
#pragma omp single nowait
      {
        // The team may be smaller than requested, so the split uses its real size. The single has
        // no wait of its own; the barrier after it keeps other threads from reading nT, q and r
        // too early.
        nT = omp_get_num_threads();
        q = height / nT;
        r = height % nT;
      }
#pragma omp barrier
      const int32_t t = omp_get_thread_num();
      // The last thread also takes the remainder: 10 rows on 4 threads give stripes of 2, 2, 2 and
      // 4 rows.
      const int32_t rows = q + (t == nT - 1 ? r : 0);
      filterRows5x5(s, block + size_t(bufBytes) * size_t(t), t * q, rows);
    }
  }
  ownFree(block);
  return StatusOk;
}

ZorStatus ownzoriFilterLowpass5x5(const void* pSrc, int32_t srcStep, void* pDst, int32_t dstStep, int32_t width,
                                  int32_t height, int32_t dataType, int32_t channels) {
  return lowpass5x5Threads(pSrc, srcStep, pDst, dstStep, width, height, dataType, channels, ownGetNumThreads());
}

// Arguments are checked in a fixed order, so a null pointer is reported before a bad size, step or
// mask code. Zero and negative steps are refused here.
ZorStatus ownzoriFilterLowpass_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                      int32_t width, int32_t height, int32_t maskCode) {
  if (pSrc == nullptr || pDst == nullptr) return StatusNullPointer;
  if (width <= 0 || height <= 0) return StatusBadSize;
  if (srcStep <= 0 || dstStep <= 0) return StatusBadStep;
  if (maskCode == 33) return ownzoriFilterLowpass3x3(pSrc, srcStep, pDst, dstStep, width, height, kLowpass8u, 1);
  if (maskCode == 55) return ownzoriFilterLowpass5x5(pSrc, srcStep, pDst, dstStep, width, height, kLowpass8u, 1);
  return StatusBadMaskCode;
}

}  // namespace zorvc
