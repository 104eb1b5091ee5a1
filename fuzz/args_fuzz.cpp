// Hostile arguments: the input picks an export from the table below and
// gives its sizes, steps, counts, modes, indices, bit depths and QPs (mostly
// in range, sometimes far outside). Every buffer is laid out from the reach
// the header states for those arguments, between guard pages, and filled
// with a pattern. After the call: a failure status must leave every buffer
// as it was; success may change only the stated output area.
//
// Input: byte 0-1 the table index, the rest the argument stream.
// ARGS_FUZZ_SEEDS=<dir>: write one seed per table entry there and exit;
// ARGS_FUZZ_TRACE set: print the export of every input.
#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "cavlc_built_tables.h"
#include "zorvc.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define ARGS_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ARGS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#endif
#endif
#ifndef ARGS_POISON
#define ARGS_POISON(p, n) ((void)(p), (void)(n))
#define ARGS_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr size_t kPage = 4096;
constexpr int64_t kMaxSpan = 1 << 22;

// ---- argument stream -----------------------------------------------------------
class In {
 public:
  In(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  uint8_t u8() {
    if (!n_) return 0;
    --n_;
    return *p_++;
  }
  uint32_t u32() { return uint32_t(u8()) | uint32_t(u8()) << 8 | uint32_t(u8()) << 16 | uint32_t(u8()) << 24; }
  bool bit() { return u8() & 1; }
  // Uniform in lo..hi (inclusive).
  int32_t in(int64_t lo, int64_t hi) {
    if (hi <= lo) return int32_t(lo);
    const uint64_t span = uint64_t(hi - lo) + 1;
    const uint64_t r = span <= 256 ? u8() : span <= 65536 ? (u8() | u8() << 8) : u32();
    return int32_t(lo + int64_t(r % span));
  }
  // A checked argument: mostly lo..hi, one time in eight a value outside.
  int32_t arg(int64_t lo, int64_t hi) {
    const uint8_t sel = u8();
    if (sel >= 32) return in(lo, hi);
    switch (sel & 7) {
      case 0: return clamp32(lo - 1);
      case 1: return clamp32(hi + 1);
      case 2: return clamp32(lo - 1 - in(0, 255));
      case 3: return clamp32(hi + 1 + in(0, 255));
      case 4: return INT32_MIN;
      case 5: return INT32_MAX;
      case 6: return -1;
      default: return int32_t(u32());
    }
  }
  // A raw 32-bit value (masked or unchecked fields).
  int32_t any() { return bit() ? int32_t(u32()) : in(-16, 16); }
  // A row step for rows of `rowBytes` bytes, in multiples of `unit` bytes:
  // mostly at least the row, sometimes negative, zero, shorter or huge.
  int32_t step(int64_t rowBytes, int unit = 1, bool negativeOk = true) {
    if (rowBytes < 1) rowBytes = 1;
    const uint8_t sel = u8();
    const int64_t pad = int64_t(in(0, 5)) * 16 + in(0, 15);
    int64_t s;
    if (sel < 160) s = rowBytes + (sel & 1 ? 0 : pad);
    else if (sel < 200) s = negativeOk ? -(rowBytes + pad) : rowBytes + pad;
    else if (sel < 215) s = 0;
    else if (sel < 235) s = in(1, rowBytes);
    else if (sel < 245) s = -in(1, rowBytes);
    else if (sel < 250) s = INT32_MAX;
    else if (sel < 253) s = INT32_MIN;
    else s = int32_t(u32());
    s -= s % unit;
    return clamp32(s);
  }
  int32_t posStep(int64_t rowBytes, int unit = 1) { return step(rowBytes, unit, false); }
  size_t left() const { return n_; }

 private:
  static int32_t clamp32(int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }
  const uint8_t* p_;
  size_t n_;
};

// ---- buffers between guard pages -----------------------------------------------
// Rows r0..r1 and columns c0..c1 (elements) relative to a plane's origin.
struct Rect {
  int64_t r0, r1, c0, c1;
  bool empty() const { return r1 < r0 || c1 < c0; }
};
inline Rect area(int64_t rows, int64_t cols) { return {0, rows - 1, 0, cols - 1}; }
inline Rect none() { return {0, -1, 0, -1}; }
inline Rect grow(Rect r, int64_t up, int64_t down, int64_t left, int64_t right) {
  return {r.r0 - up, r.r1 + down, r.c0 - left, r.c1 + right};
}

struct Buf {
  uint8_t* map;
  size_t mapLen;
  uint8_t* lo;
  size_t len;
  std::vector<uint8_t> snap, mask;
};

enum Access { kRead, kWrite, kReadWrite };

class Ctx {
 public:
  Ctx(const char* name, In in) : name_(name), in(in) { seed_ = this->in.u32() | 1; }
  ~Ctx() {
    for (Buf& b : bufs_) {
      ARGS_UNPOISON(b.map, b.mapLen);
      munmap(b.map, b.mapLen);
    }
  }

  // A plane of T with a step in bytes: `rd` is the area read, `wr` the area
  // the call may write (both relative to the returned origin). Data are
  // values in lo..hi. Null when the area cannot be laid out (or, rarely, on
  // purpose).
  template <class T>
  T* plane(int64_t stepBytes, Rect rd, Rect wr, int64_t lo = 0, int64_t hi = -1) {
    if (in.u8() == 0x5A) return nullptr;
    const int64_t es = sizeof(T);
    Rect all = rd;
    if (!wr.empty()) {
      if (all.empty()) all = wr;
      all = {std::min(all.r0, wr.r0), std::max(all.r1, wr.r1), std::min(all.c0, wr.c0), std::max(all.c1, wr.c1)};
    }
    if (all.empty()) all = {0, 0, 0, 0};
    if (all.r1 - all.r0 > kMaxSpan || all.c1 - all.c0 > kMaxSpan) return nullptr;
    const int64_t rowA = all.r0 * stepBytes, rowB = all.r1 * stepBytes;
    const int64_t first = std::min(rowA, rowB) + all.c0 * es;
    const int64_t last = std::max(rowA, rowB) + all.c1 * es + es - 1;
    if (last - first + 1 > kMaxSpan) return nullptr;
    // An origin that far from its area would not be an address at all.
    if (first > (int64_t(1) << 40) || first < -(int64_t(1) << 40)) return nullptr;
    if (!rd.empty() && (rd.r1 - rd.r0 + 1) * (rd.c1 - rd.c0 + 1) > kMaxSpan) return nullptr;
    const size_t len = size_t(last - first + 1);
    const size_t dataLen = (len + 16 + kPage - 1) / kPage * kPage;
    Buf b;
    b.mapLen = dataLen + 2 * kPage;
    void* m = mmap(nullptr, b.mapLen, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) abort();
    b.map = static_cast<uint8_t*>(m);
    mprotect(b.map, kPage, PROT_NONE);
    mprotect(b.map + kPage + dataLen, kPage, PROT_NONE);
    uint8_t* areaBegin = b.map + kPage;
    uint8_t* areaEnd = areaBegin + dataLen;
    const bool atEnd = in.bit();
    const uintptr_t mis = uintptr_t(in.in(0, 15)) / es * es;
    uint8_t* lowest = atEnd ? areaEnd - len : areaBegin;
    const uintptr_t origin = uintptr_t(lowest) - uintptr_t(first);
    const uintptr_t delta = (origin - mis) & 15;
    lowest = atEnd ? lowest - delta : lowest + ((16 - delta) & 15);
    b.lo = lowest;
    b.len = len;
    T* org = reinterpret_cast<T*>(b.lo - first);
    std::memset(areaBegin, 0xA5, dataLen);
    for (size_t i = 0; i < len; ++i) b.lo[i] = uint8_t(next());
    if constexpr (std::is_arithmetic_v<T>) if (hi >= lo && !rd.empty()) {
      for (int64_t r = rd.r0; r <= rd.r1; ++r)
        for (int64_t c = rd.c0; c <= rd.c1; ++c) {
          const int64_t v = lo + int64_t(next() % uint64_t(hi - lo + 1));
          const T t = T(v);
          std::memcpy(b.lo + (r * stepBytes + c * es - first), &t, sizeof(T));
        }
    }
    b.mask.assign(len, 0);
    if (!wr.empty())
      for (int64_t r = wr.r0; r <= wr.r1; ++r)
        std::memset(b.mask.data() + (r * stepBytes + wr.c0 * es - first), 1, size_t((wr.c1 - wr.c0 + 1) * es));
    b.snap.assign(b.lo, b.lo + len);
    ARGS_POISON(areaBegin, size_t(b.lo - areaBegin));
    ARGS_POISON(b.lo + len, size_t(areaEnd - (b.lo + len)));
    bufs_.push_back(std::move(b));
    return org;
  }

  // One-row arrays.
  template <class T>
  T* array(int64_t n, Access a, int64_t lo = 0, int64_t hi = -1) {
    if (n < 1) n = 1;
    return plane<T>(0, a == kWrite ? none() : area(1, n), a == kRead ? none() : area(1, n), lo, hi);
  }
  template <class T>
  T* input(int64_t n, int64_t lo = 0, int64_t hi = -1) { return array<T>(n, kRead, lo, hi); }
  template <class T>
  T* output(int64_t n) { return array<T>(n, kWrite); }
  template <class T>
  T* inout(int64_t n, int64_t lo = 0, int64_t hi = -1) { return array<T>(n, kReadWrite, lo, hi); }
  // Planes of w x h samples: read, written, read and written.
  template <class T>
  T* src(int64_t step, int64_t h, int64_t w, int64_t lo = 0, int64_t hi = -1) {
    return plane<T>(step, area(h, w), none(), lo, hi);
  }
  template <class T>
  T* dst(int64_t step, int64_t h, int64_t w) { return plane<T>(step, none(), area(h, w)); }
  template <class T>
  T* io(int64_t step, int64_t h, int64_t w, int64_t lo = 0, int64_t hi = -1) {
    return plane<T>(step, area(h, w), area(h, w), lo, hi);
  }

  // An input array holding the given values (tables the caller must get right).
  template <class T>
  T* table(const T* v, size_t n, bool writable = false) {
    T* p = plane<T>(0, area(1, int64_t(n)), writable ? area(1, int64_t(n)) : none());
    if (!p) return nullptr;
    std::memcpy(p, v, n * sizeof(T));
    bufs_.back().snap.assign(bufs_.back().lo, bufs_.back().lo + bufs_.back().len);
    return p;
  }
  // A scan-position table: a permutation of 0..n-1 drawn from the input.
  template <class T>
  T* permutation(int n) {
    std::vector<T> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = T(i);
    for (int i = n - 1; i > 0; --i) std::swap(v[size_t(i)], v[size_t(in.in(0, i))]);
    return table(v.data(), v.size());
  }

  // Takes the snapshots again: what set-up calls wrote is the starting state.
  void settle() {
    for (Buf& b : bufs_) b.snap.assign(b.lo, b.lo + b.len);
  }

  // Checks the buffers after the call. Statuses in `partial` may leave
  // output written (the export states so).
  void done(ZorStatus s, std::initializer_list<ZorStatus> partial = {}) {
    bool failed = s < 0;
    for (ZorStatus p : partial)
      if (s == p) failed = false;
    for (size_t k = 0; k < bufs_.size(); ++k) {
      const Buf& b = bufs_[k];
      for (size_t i = 0; i < b.len; ++i)
        if (b.lo[i] != b.snap[i] && (failed || !b.mask[i])) {
          fprintf(stderr, "%s: status %d, buffer %zu byte %zu of %zu changed outside the stated area\n", name_, s,
                  k, i, b.len);
          abort();
        }
    }
  }

 private:
  uint32_t next() {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return seed_;
  }
  const char* name_;
  std::vector<Buf> bufs_;
  uint32_t seed_;

 public:
  In in;
};

// A position word's extra column and row: half-sample bits (bit 0
// horizontal, bit 1 vertical) or mcType bits (8 horizontal, 4 vertical).
inline int accX(int32_t acc) { return acc & 1; }
inline int accY(int32_t acc) { return (acc >> 1) & 1; }
inline int mcX(int32_t mc) { return (mc >> 3) & 1; }
inline int mcY(int32_t mc) { return (mc >> 2) & 1; }

// The region as the destination's write area when it lies inside the image.
inline Rect regionIn(int64_t iw, int64_t ih, int64_t x, int64_t y, int64_t w, int64_t h) {
  if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > iw || y + h > ih) return none();
  return {y, y + h - 1, x, x + w - 1};
}

// The standard CAVLC tables, and a small run-level table, built once.
struct CavlcTables : CavlcBuiltTables {
  const int32_t* runLevel;
  CavlcTables() {
    // Codes 1 (run 0, level 1), 01 (run 1, level -1), 001 (end of block 254).
    static const int32_t kRunLevel[] = {0, 1, 8, 1, 1, 0, 1, 1, 1, 1, -1, 1, 1, 254, 0, -1};
    int32_t* t = nullptr;
    if (zoriHuffmanRunLevelTableInitAlloc_32s(kRunLevel, &t) != StatusOk) abort();
    runLevel = t;
  }
};
// MPEG-1/2 code tables built once: "10" end of block, "000001" escape and
// sign-bit codes of up to 7 bits for a few (run, |level|) pairs (first level
// 9 bits); DC sizes 0..11 with a complete code of lengths 2..9.
struct Mpeg12Tables {
  std::vector<int32_t> dcPairs;  // {code, length} per size, for the writers
  const int32_t *ac, *dc, *enc;
  Mpeg12Tables() {
    struct C { uint32_t bits; int len, run, level; };
    const C base[] = {{0b11, 2, 0, 1},    {0b011, 3, 1, 1},   {0b0100, 4, 0, 2},  {0b0101, 4, 2, 1}, {0b00101, 5, 0, 3},
                      {0b00111, 5, 3, 1}, {0b00110, 5, 4, 1}, {0b000110, 6, 1, 2}, {0b000111, 6, 5, 1}};
    std::vector<std::vector<int32_t>> rl(10), dcs(10);
    rl[2] = {0b10, 254, 0};
    rl[6] = {0b000001, 255, 0};
    for (const C& k : base) {
      rl[size_t(k.len + 1)].insert(rl[size_t(k.len + 1)].end(), {int32_t(k.bits << 1), k.run, k.level});
      rl[size_t(k.len + 1)].insert(rl[size_t(k.len + 1)].end(), {int32_t(k.bits << 1 | 1), k.run, -k.level});
    }
    const int lens[12] = {2, 2, 3, 3, 3, 4, 5, 6, 7, 8, 9, 9};
    uint32_t next = 0;
    for (int s = 0, prev = 2; s < 12; ++s) {
      next <<= lens[s] - prev;
      prev = lens[s];
      dcPairs.insert(dcPairs.end(), {int32_t(next), lens[s]});
      dcs[size_t(lens[s])].insert(dcs[size_t(lens[s])].end(), {int32_t(next), s});
      ++next;
    }
    auto list = [](std::vector<int32_t> head, const std::vector<std::vector<int32_t>>& byLen, size_t rec) {
      for (size_t len = 1; len < byLen.size(); ++len) {
        head.push_back(int32_t(byLen[len].size() / rec));
        head.insert(head.end(), byLen[len].begin(), byLen[len].end());
      }
      head.push_back(-1);
      return head;
    };
    const std::vector<int32_t> rlList = list({0, 2, 9, 8}, rl, 3), dcList = list({0, 2, 4, 6}, dcs, 2);
    int32_t *a = nullptr, *d = nullptr, *e = nullptr;
    if (zoriHuffmanRunLevelTableInitAlloc_32s(rlList.data(), &a) != StatusOk ||
        zoriHuffmanTableInitAlloc_32s(dcList.data(), &d) != StatusOk || zoriCreateRLEncodeTable(rlList.data(), &e) != StatusOk)
      abort();
    ac = a, dc = d, enc = e;
  }
};

constexpr int32_t kCavlcScan[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};

// Rows of the H.264 picture-edge interpolations: the filter's rows and the
// picture's first (Top) or last (Bottom) row, whichever reach further.
inline Rect edgeReach(bool top, bool luma, int64_t outside, int64_t w, int64_t h, int32_t dx, int32_t dy) {
  const int64_t r0 = dy && luma ? -2 : 0, r1 = dy ? (luma ? h + 2 : h) : h - 1;
  const int64_t edge = top ? outside : h - 1 - outside;
  return {std::min(r0, edge), std::max(r1, edge), dx && luma ? -2 : 0, dx ? (luma ? w + 2 : w) : w - 1};
}

struct Entry {
  const char* name;
  void (*run)(Ctx&);
};

#define E(fn, ...) {#fn, [](Ctx& c) { __VA_ARGS__ }},

// ---- families --------------------------------------------------------------------
// Two 8-bit W x H blocks in, a result array out (SAD-like).
template <int W, int H, class T, class R, int NR, class F>
void metricPair(Ctx& c, F f, bool mc, int unit = 1) {
  const int32_t mcType = mc ? c.in.any() : 0;
  const int32_t s1 = c.in.step(W * sizeof(T), unit), s2 = c.in.step(W * sizeof(T) + sizeof(T), unit);
  const T* a = c.src<T>(s1, H, W);
  const T* b = c.plane<T>(s2, grow(area(H, W), 0, mc ? mcY(mcType) : 0, 0, mc ? mcX(mcType) : 0), none());
  R* r = c.output<R>(NR);
  c.done(f(a, s1, b, s2, r, mcType));
}

}  // namespace

static const Entry kEntries[] = {
#include "args_core.inc"
#include "args_mc.inc"
#include "args_metrics.inc"
#include "args_h264res.inc"
#include "args_vc1.inc"
#include "args_h264inter.inc"
#include "args_legacy.inc"
#include "args_avs.inc"
#include "args_recon.inc"
#include "args_videoproc.inc"
#include "args_h264inter16.inc"
#include "args_tables.inc"
#include "args_rvlc.inc"
#include "args_more.inc"
};
static constexpr size_t kEntryCount = sizeof(kEntries) / sizeof(kEntries[0]);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = getenv("ARGS_FUZZ_SEEDS")) {
    for (size_t i = 0; i < kEntryCount; ++i) {
      std::string path = std::string(dir) + "/" + kEntries[i].name;
      FILE* f = fopen(path.c_str(), "wb");
      if (!f) abort();
      uint8_t seed[64];
      seed[0] = uint8_t(i);
      seed[1] = uint8_t(i >> 8);
      // Arguments that read as "in range, first choice" for most draws.
      for (size_t k = 2; k < sizeof seed; ++k) seed[k] = uint8_t(0x40 + k * 7);
      fwrite(seed, 1, sizeof seed, f);
      fclose(f);
    }
    printf("%zu entries\n", kEntryCount);
    exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t index = (size_t(data[0]) | size_t(data[1]) << 8) % kEntryCount;
  static const bool trace = getenv("ARGS_FUZZ_TRACE") != nullptr;
  if (trace) fprintf(stderr, "%s\n", kEntries[index].name);
  Ctx c(kEntries[index].name, In(data + 2, size - 2));
  kEntries[index].run(c);
  return 0;
}
