// CABAC encoder engine: fixtures, round trips through the test decoder,
// byte identity with the bit-serial reference encoder, stream limits,
// termination, context initialisation, check orders and the state's life.
#include <cmath>
#include <functional>

#include "cabac_test_util.h"
#include "zorcore/zorcore.h"

namespace {

using namespace cabactest;
using Buf = zt::Guarded<uint8_t>;

// Copies the bytes out, so a result taken before a call can still be compared after the call has
// changed the buffer.
std::vector<uint8_t> bytesOf(const uint8_t* p, size_t n) { return std::vector<uint8_t>(p, p + n); }

// ---- tables ----------------------------------------------------------------

TEST(CabacTables, MatchTheStandardsTablesAndProbabilityModel) {
  // The model has 63 equal ratio steps from 0.5 at state 0 down to 0.01875 at state 63, which
  // makes alpha about 0.949.
  const double alpha = std::pow(0.01875 / 0.5, 1.0 / 63);
  for (int s = 0; s < 64; ++s) {
    for (int q = 0; q < 4; ++q) {
      // Rows by bin key (every valMPS and binVal), entries by range >> 6
      // (4..7, repeated at 0..3); the shift brings the LPS range back to
      // 256..510.
      const auto& t = zorvc::cabac::kBinTables;
      for (int row : {s, s + 64, s + 128, s + 192})
        for (int e : {q, q + 4}) {
          EXPECT_EQ(t.rangeLps[row][e], kRangeTabLps[s][q]) << s << " " << q;
          // The shift must bring the LPS range back into the normal interval in one go: an entry
          // of 240 needs a shift of 1 to give 480, and an entry of 2 needs 7 to give 256.
          const int renorm = kRangeTabLps[s][q] << t.lpsShift[row][e];
          EXPECT_TRUE(renorm >= 256 && renorm <= 510) << s << " " << q;
        }
      // The table approximates the LPS probability times the mid-point of
      // each range quarter; the first quarter is capped at 128.
      // The MPS subinterval of the smallest range in each quarter keeps at
      // least 128 (the engine renormalises it by at most one bit).
      EXPECT_GE(256 + 64 * q - kRangeTabLps[s][q], 128);
      // State 63 is left out because it is kept for the terminate bin and does not follow the
      // probability model.
      if (s < 63) {
        // The factor is the middle of the range quarter: quarter 0 spans 256..319, so it is 288.
        // At state 0 the model gives 0.5 * 288 = 144 there, which the cap turns into 128, while
        // quarter 3 gives 0.5 * 480 = 240.
        const double model = 0.5 * std::pow(alpha, s) * (288 + 64 * q);
        const double capped = q == 0 && model > 128 ? 128 : model;
        EXPECT_LE(std::fabs(kRangeTabLps[s][q] - capped), 1.0) << s << " " << q;
      }
    }
    for (int mps = 0; mps < 2; ++mps)
      for (int bin = 0; bin < 2; ++bin) {
        // The expected successor comes from the plain transition table. An LPS in state 0 also
        // swaps valMPS, since the two values are equally likely there, and state 63 falls through
        // unchanged for either bin.
        Context c{s, mps};
        if (s < 63) {
          if (bin == mps) {
            c.state = kTransIdx[s][1];
          } else {
            if (s == 0) c.mps = 1 - mps;
            c.state = kTransIdx[s][0];
          }
        }
        // The key joins the context byte (state in bits 0..5, valMPS in bit 6) with the bin, so
        // that bit 6 of the key tells an LPS from an MPS. The same key must then find the
        // successor's context byte in the next table.
        const uint32_t key = zorvc::cabac::binKey(uint32_t(s | mps << 6), uint32_t(bin));
        EXPECT_EQ((key & 64) != 0, bin != mps);
        EXPECT_EQ(zorvc::cabac::kBinTables.next[key], byteFromContext(c)) << s;
      }
    // State 62 is where the MPS path stops climbing, so the plus-one rule holds for states 0..61.
    if (s < 62) {
      EXPECT_EQ(kTransIdx[s][1], s + 1);
      // After an LPS the probability moves to alpha * p + (1 - alpha).
      const double p = 0.5 * std::pow(alpha, s);
      // Solves 0.5 * alpha^x = p' for the state x, then allows one step of rounding. For state 0
      // the result is about -0.95 while the table stays at 0, which is just inside the tolerance.
      const double next = std::log((alpha * p + 1 - alpha) / 0.5) / std::log(alpha);
      EXPECT_LE(std::fabs(kTransIdx[s][0] - next), 1.0) << s;
    }
  }
}

TEST(CabacTables, ContextInitPairsFixedByTheFormat) {
  static constexpr int8_t kPairs60[10][2] = {{0, 41}, {0, 63}, {0, 63}, {0, 63}, {-9, 83},
                                             {4, 86}, {0, 97}, {-7, 72}, {13, 41}, {3, 62}};
  for (int i = 0; i < 10; ++i)
    for (int col = 0; col < 4; ++col) {
      EXPECT_EQ(zorvc::kCabacContextInit.mn[60 + i][col][0], kPairs60[i][0]);
      EXPECT_EQ(zorvc::kCabacContextInit.mn[60 + i][col][1], kPairs60[i][1]);
    }
}

// ---- context initialisation ------------------------------------------------

uint8_t expectedContext(int m, int n, int sliceQp) {
  // The QP is clamped to 0..51 before the multiplication, so the test QPs -5 and 60 must give the
  // same contexts as 0 and 51.
  const int qp = sliceQp < 0 ? 0 : (sliceQp > 51 ? 51 : sliceQp);
  // The shift has to round down for negative products. With m = -5, n = 85 and QP 26 the product
  // is -130, the shift gives -9 and pre is 76; dividing towards zero would give 77 and a different
  // state.
  int pre = ((m * qp) >> 4) + n;
  pre = pre < 1 ? 1 : (pre > 126 ? 126 : pre);
  // The clamp to 1..126 keeps the state within 0..62. Values up to 63 mean valMPS 0 with the state
  // counted down from 63; larger ones set bit 6 and count up from 64, so 76 becomes state 12 with
  // valMPS 1.
  return pre <= 63 ? uint8_t(63 - pre) : uint8_t((pre - 64) | 64);
}

TEST(CabacInit, ContextsFromTheFormulaOtherBytesKept) {
  Buf buf(64);
  for (int idc = -1; idc <= 2; ++idc) {
    for (int qp : {-5, 0, 1, 7, 22, 26, 37, 51, 60}) {
      StateMem st;
      // The fill value has bit 7 set, which no initialised context byte has, so a context that
      // Init skipped cannot be mistaken for one it wrote.
      st.fill(0xEE);
      ASSERT_EQ(zoriCABACInit_H264(st.get(), buf.data(), 0, 64, qp, idc), StatusOk);
      const auto c = contexts(st.get());
      for (int i = 0; i < 460; ++i) {
        // With idc -1 the contexts 11..59 are left as they were; with idc 0..2 it is 0..10 that
        // are left.
        const bool set = idc < 0 ? (i <= 10 || i >= 60) : i >= 11;
        const int8_t* mn = zorvc::kCabacContextInit.mn[i][idc + 1];
        // Context 276 belongs to the terminate bin and is fixed at state 63 with valMPS 0 for
        // every idc and QP, whatever the table holds for it. Column 0 of the table serves idc -1
        // and columns 1..3 serve idc 0..2.
        const uint8_t want = i == 276 ? 63 : (set ? expectedContext(mn[0], mn[1], qp) : 0xEE);
        ASSERT_EQ(c[i], want) << "idc " << idc << " qp " << qp << " ctx " << i;
      }
    }
  }
}

// Known answers for cabac_init_idc 1: the 8x8 residual contexts (402..459)
// and 179, from the standard's (m, n) pairs, read back after Init.
TEST(CabacInit, InitIdcOneKnownStates) {
  struct Row { int ctx, m, n; };
  static constexpr Row kRows[] = {
      {179, 0, 0},    {402, -5, 85},  {403, -6, 81},  {404, -10, 77}, {405, -7, 81},  {406, -17, 80},
      {407, -18, 73}, {408, -4, 74},  {409, -10, 83}, {410, -9, 71},  {411, -9, 67},  {412, -1, 61},
      {413, -8, 66},  {414, -14, 66}, {415, 0, 59},   {416, 2, 59},   {417, 17, -10}, {418, 32, -13},
      {419, 42, -9},  {420, 49, -5},  {421, 53, 0},   {422, 64, 3},   {423, 68, 10},  {424, 66, 27},
      {425, 47, 57},  {426, -5, 71},  {427, 0, 24},   {428, -1, 36},  {429, -2, 42},  {430, -2, 52},
      {431, -9, 57},  {432, -6, 63},  {433, -4, 65},  {434, -4, 67},  {435, -7, 82},  {436, -3, 81},
      {437, -3, 76},  {438, -7, 72},  {439, -6, 78},  {440, -12, 72}, {441, -14, 68}, {442, -3, 70},
      {443, -6, 76},  {444, -5, 66},  {445, -5, 62},  {446, 0, 57},   {447, -4, 61},  {448, -9, 60},
      {449, 1, 54},   {450, 2, 58},   {451, 17, -10}, {452, 32, -13}, {453, 42, -9},  {454, 49, -5},
      {455, 53, 0},   {456, 64, 3},   {457, 68, 10},  {458, 66, 27},  {459, 47, 57}};
  Buf buf(64);
  for (int qp : {0, 26, 51}) {
    StateMem st;
    ASSERT_EQ(zoriCABACInit_H264(st.get(), buf.data(), 0, 64, qp, 1), StatusOk);
    const auto c = contexts(st.get());
    for (const Row& r : kRows)
      EXPECT_EQ(c[size_t(r.ctx)], expectedContext(r.m, r.n, qp)) << "qp " << qp << " ctx " << r.ctx;
  }
  StateMem st;
  ASSERT_EQ(zoriCABACInit_H264(st.get(), buf.data(), 0, 64, 26, 1), StatusOk);
  // A literal answer that does not go through expectedContext, so an error shared by the helper
  // and the engine would still show up.
  EXPECT_EQ(contexts(st.get())[402], 64 | 12);  // pStateIdx 12, valMPS 1
}

// Context bytes that an I-slice initialisation leaves alone may hold any
// value; bins on them code as with bit 7 clear.
TEST(CabacInit, UnsetContextBytesCodeWithBitSevenClear) {
  zt::reseed(7);
  StateMem st;
  // Every byte is at least 128, so each context that Init leaves alone starts with bit 7 set.
  auto raw = zt::randomVector<uint8_t>(st.bytes(), 128, 255);
  std::memcpy(st.get(), raw.data(), raw.size());
  Buf buf(4096);
  ASSERT_EQ(zoriCABACInit_H264(st.get(), buf.data(), 0, 4096, 30, -1), StatusOk);
  auto ctx0 = contexts(st.get());
  std::vector<Bin> script;
  // 11..59 is exactly the set of contexts that Init skips for idc -1, so each regular bin here
  // starts from a random byte.
  for (int i = 0; i < 2000; ++i) script.push_back({BinKind::Regular, int(zt::randInt(11, 59)), int(zt::randInt(0, 1))});
  for (const Bin& b : script) ASSERT_EQ(encodeBin(b, st.get()), StatusOk);
  ASSERT_EQ(zoriCABACEncodeBin_H264(276, 1, st.get()), StatusOk);
  uint32_t n = 0;
  ASSERT_EQ(zoriCABACTerminateSlice_H264(&n, st.get()), StatusOk);
  // The decoder gets the initial contexts with bit 7 cleared. If the engine let that bit reach its
  // table lookup, the two sides would drift apart and a decoded bin would differ.
  for (auto& c : ctx0) c &= 0x7F;
  Decoder d(buf.data(), n, 0, ctx0.data());
  for (const Bin& b : script) ASSERT_EQ(d.decode(b), b.value);
  EXPECT_EQ(d.terminate(), 1);
}

// ---- fixtures ----------------------------------------------------------------

struct FixtureCase {
  // The first bitOffset bits of the stream belong to the header. Init fills the rest of the last
  // header byte with ones, so 13 bits ending in 0x40 become 0x47 and coding starts at bit 16.
  uint32_t bitOffset;
  std::vector<uint8_t> header;
  std::vector<uint8_t> stream;  // after end_of_slice_flag 1 and the flush
  // Ending the slice leaves a range of 2, which takes seven shifts to renormalise. The first bit
  // of a slice is dropped, so six bits are added; the flush then adds three more, the last of them
  // the stop bit, giving the nine bits of 0xFE 0x80.
  uint32_t bitsAfterInit, bitsAfterEnd;
};

TEST(CabacEngine, EndOfSliceOnlyFixtures) {
  const FixtureCase cases[] = {
      {0, {}, {0xFE, 0x80}, 0, 6},
      {3, {0xA0}, {0xBF, 0xFE, 0x80}, 8, 14},
      {32, {0x12, 0x34, 0x56, 0x78}, {0x12, 0x34, 0x56, 0x78, 0xFE, 0x80}, 32, 38},
      {13, {0x9C, 0x40}, {0x9C, 0x47, 0xFE, 0x80}, 16, 22},
  };
  for (const auto& c : cases) {
    Buf buf(16);
    // The header must be in the buffer before Init, which completes its last byte in place.
    std::copy_n(c.header.begin(), c.header.size(), buf.data());
    StateMem st;
    ASSERT_EQ(zoriCABACInit_H264(st.get(), buf.data(), c.bitOffset, 16, 26, 0), StatusOk);
    EXPECT_EQ(streamBits(st.get()), c.bitsAfterInit);
    ASSERT_EQ(zoriCABACEncodeBin_H264(276, 1, st.get()), StatusOk);
    EXPECT_EQ(streamBits(st.get()), c.bitsAfterEnd) << c.bitOffset;
    uint32_t n = 0;
    ASSERT_EQ(zoriCABACTerminateSlice_H264(&n, st.get()), StatusOk);
    EXPECT_EQ(n, c.stream.size());
    EXPECT_EQ(bytesOf(buf.data(), n), c.stream) << c.bitOffset;
    EXPECT_TRUE(buf.guardsIntact());
  }
}

// Bypass bins into an 8-byte buffer with no header: one bit goes to the
// dropped virtual word, 32 fill the first word, and the bin that completes
// it moves onto the last word, after which bins are refused.
TEST(CabacEngine, EightByteBufferTakesThirtyFourBypassBins) {
  // All four sizes hold two whole words, so the limit must fall on the same bin; the one to three
  // bytes left over give no extra room.
  for (uint32_t size : {8u, 9u, 10u, 11u}) {
    zt::GuardPage page(8, zt::GuardPage::Side::Before);
    Buf tail(8);
    // For sizes 9 to 11 the buffer still has just 8 bytes, so any use of the odd bytes would run
    // into its guard. Size 8 uses the guard page placed before the data, the side on which the
    // virtual word at offset -4 would lie.
    uint8_t* p = size == 8 ? page.data() : tail.data();
    StateMem st;
    ASSERT_EQ(zoriCABACInit_H264(st.get(), p, 0, size, 26, -1), StatusOk);
    for (int i = 0; i < 34; ++i) ASSERT_EQ(zoriCABACEncodeBinBypass_H264(uint32_t(i & 1), st.get()), StatusOk) << i;
    EXPECT_EQ(zoriCABACEncodeBinBypass_H264(0, st.get()), StatusOutputOverflow);
    EXPECT_EQ(zoriCABACEncodeBin_H264(5, 0, st.get()), StatusOutputOverflow);
    // The flush fits in the last word.
    uint32_t n = 0;
    EXPECT_EQ(zoriCABACTerminateSlice_H264(&n, st.get()), StatusOk);
    // 34 bins less the dropped one place 33 bits, and the flush adds 3. That makes 36 bits, which
    // round up to 5 bytes.
    EXPECT_EQ(n, 5u);
    EXPECT_TRUE(tail.guardsIntact());
  }
}

// ---- round trips ---------------------------------------------------------------

struct Coded {
  std::vector<uint8_t> bytes;
  // The contexts after Init seed the reference encoder and the decoder, so neither relies on its
  // own initialisation; those after the last bin are what both must arrive at.
  std::vector<uint8_t> ctxAfterInit, ctxAfter;
};

// Codes a script then end_of_slice_flag 1 and the flush, checking every
// status and the stream length after every bin against the reference.
Coded codeAndCompare(const std::vector<Bin>& script, uint32_t bitOffset, const std::vector<uint8_t>& hdr, int qp,
                     int idc) {
  // Allows four bits per bin plus 64 bytes for header and flush, so 4000 bins get 2064 bytes.
  // Callers expect StatusOk throughout, so the buffer must not reach its limit.
  const size_t size = 64 + script.size() / 2;
  Buf buf(size);
  std::copy_n(hdr.begin(), hdr.size(), buf.data());
  StateMem st;
  // The checks here are EXPECT because a fatal ASSERT cannot be used in a function that returns a
  // value. Callers therefore test HasFailure before they use the result.
  EXPECT_EQ(zoriCABACInit_H264(st.get(), buf.data(), bitOffset, uint32_t(size), qp, idc), StatusOk);
  Coded out;
  out.ctxAfterInit = contexts(st.get());
  ReferenceEncoder ref(hdr.data(), bitOffset, out.ctxAfterInit.data());
  EXPECT_EQ(streamBits(st.get()), ref.placedBits());
  for (const Bin& b : script) {
    EXPECT_EQ(encodeBin(b, st.get()), StatusOk);
    ref.encode(b);
    // Comparing the length after each bin pins a difference to the bin that caused it, where the
    // final byte comparison would just show that one exists.
    EXPECT_EQ(streamBits(st.get()), ref.placedBits());
  }
  EXPECT_EQ(zoriCABACEncodeBin_H264(276, 1, st.get()), StatusOk);
  ref.terminate(1);
  out.ctxAfter = contexts(st.get());
  uint32_t n = 0;
  EXPECT_EQ(zoriCABACTerminateSlice_H264(&n, st.get()), StatusOk);
  out.bytes = bytesOf(buf.data(), n);
  EXPECT_EQ(out.bytes, ref.bytes());
  for (int i = 0; i < 460; ++i) EXPECT_EQ(out.ctxAfter[i], byteFromContext(ref.ctx[i]));
  EXPECT_TRUE(buf.guardsIntact());
  return out;
}

TEST(CabacEngine, RandomBinsRoundTripAndMatchReference) {
  zt::reseed(1);
  // Gathers the state and valMPS pairs met by the decoder over all trials, to prove at the end
  // that the random scripts reached every adaptive one.
  bool seen[64][2] = {};
  for (int trial = 0; trial < 60; ++trial) {
    // Offsets 0..70 cover an empty header, headers that end inside a byte or on its edge, and
    // headers that reach into the third word.
    const uint32_t bitOffset = uint32_t(zt::randInt(0, 70));
    auto hdr = zt::randomVector<uint8_t>(headerBytes(bitOffset), 0, 255);
    const auto script = randomScript(size_t(zt::randInt(1, 4000)));
    const Coded c = codeAndCompare(script, bitOffset, hdr, int(zt::randInt(-5, 60)), int(zt::randInt(-1, 2)));
    ASSERT_FALSE(::testing::Test::HasFailure()) << "trial " << trial;

    const auto wantHdr = alignedHeader(hdr, bitOffset);
    ASSERT_GE(c.bytes.size(), wantHdr.size());
    EXPECT_EQ(std::vector<uint8_t>(c.bytes.begin(), c.bytes.begin() + long(wantHdr.size())), wantHdr);
    // The decoder starts right behind the aligned header, but its bit count includes the header,
    // as the length check below relies on.
    Decoder d(c.bytes.data(), c.bytes.size(), wantHdr.size(), c.ctxAfterInit.data());
    for (size_t i = 0; i < script.size(); ++i) ASSERT_EQ(d.decode(script[i]), script[i].value) << "bin " << i;
    ASSERT_EQ(d.terminate(), 1);
    // The last bit read is the stop bit; the rest of its byte is zero.
    EXPECT_FALSE(d.overran());
    EXPECT_EQ((d.bitsRead() + 7) / 8, c.bytes.size());
    const size_t stop = d.bitsRead() - 1;
    // The mask keeps the stop bit and the bits after it. For a stream of 9 bits stop is 8, the
    // mask is 0xFF and the last byte must be 0x80.
    EXPECT_EQ(c.bytes.back() & (0xFF >> (stop % 8)), 0x80 >> (stop % 8));
    for (int i = 0; i < 460; ++i) EXPECT_EQ(byteFromContext(d.ctx[i]), c.ctxAfter[i]) << i;
    for (int s = 0; s < 64; ++s) seen[s][0] |= d.seen[s][0], seen[s][1] |= d.seen[s][1];
  }
  // State 63 is not asked for, as no adaptive context enters it.
  for (int s = 0; s < 63; ++s)
    for (int mps = 0; mps < 2; ++mps) EXPECT_TRUE(seen[s][mps]) << "state " << s << " mps " << mps;
}

// One regular bin from every range (256..510), state, valMPS and bin value,
// at lows near both ends and in between: the range, the low's ten bits, the
// context byte and the number of emitted bits follow the standard's update
// and renormalisation, written plainly here.
TEST(CabacEngine, OneBinFromEveryRangeStateAndValue) {
  Buf buf(256);
  StateMem st;
  ASSERT_EQ(zoriCABACInit_H264(st.get(), buf.data(), 64, 256, 26, 0), StatusOk);
  // Past the header's last bit, so that every emitted bit counts.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(zoriCABACEncodeBinBypass_H264(uint32_t(i & 1), st.get()), StatusOk);
  // Each combination starts again from this copy, which also resets the write position. Without it
  // the roughly 457000 bins would fill the 256-byte buffer.
  const std::vector<uint8_t> start = st.copy();
  const uint32_t ctx = 77;
  for (int s = 0; s < 64; ++s)
    for (int mps = 0; mps < 2; ++mps)
      for (int bin = 0; bin < 2; ++bin)
        for (uint32_t range = 256; range <= 510; ++range)
          for (uint32_t low : {0u, 1u, 300u, 511u, 512u, 700u, 1023u}) {
            std::memcpy(st.get(), start.data(), start.size());
            CabacEncoderState* e = st.get();
            // Range and low are set directly, because coding real bins up to each pair would not
            // reach every combination. The values keep to what the engine holds between bins: a
            // range of 256..510 and a low of ten bits.
            e->range = range;
            e->low = low;
            e->contexts[ctx] = uint8_t(s | mps << 6);
            const uint32_t bitsBefore = streamBits(e);
            ASSERT_EQ(zoriCABACEncodeBin_H264(ctx, uint32_t(bin), e), StatusOk);
            // Ranges 256..319 give index 0 and 448..510 give index 3.
            const uint32_t rLps = kRangeTabLps[s][(range >> 6) & 3];
            uint32_t r = range - rLps, l = low;
            Context c{s, mps};
            // The LPS takes the upper part of the interval, so low moves up by the MPS part. With
            // state 0 and range 256 the LPS range is 128: low grows by 128, and one shift brings
            // the range back to 256.
            if (bin != mps) {
              l += r;
              r = rLps;
              if (s == 0) c.mps = 1 - mps;
              c.state = kTransIdx[s][0];
            } else {
              c.state = kTransIdx[s][1];
            }
            uint32_t n = 0;
            while (r < 256) r <<= 1, l <<= 1, ++n;
            ASSERT_EQ(e->range, r) << s << " " << mps << " " << bin << " " << range << " " << low;
            // Bits shifted out above the tenth have gone to the stream, so just the lower ten are
            // compared; the count of shifts is checked separately through the stream length.
            ASSERT_EQ(e->low, l & 1023) << s << " " << mps << " " << bin << " " << range << " " << low;
            ASSERT_EQ(e->contexts[ctx], byteFromContext(c)) << s << " " << mps << " " << bin << " " << range;
            ASSERT_EQ(streamBits(e) - bitsBefore, n) << s << " " << mps << " " << bin << " " << range;
          }
}

// The word at the word pointer holds the current word after every regular
// bin, also one that emits nothing after bypass bins have filled the
// accumulator; a bypass bin stores only the word it completes.
TEST(CabacEngine, RegularBinsStoreTheCurrentWordBypassBinsOnlyCompletedOnes) {
  zt::reseed(7);
  // Offset 0 starts in the virtual word, 5 starts inside the first real word, and 32 starts with a
  // header that fills a word exactly.
  for (uint32_t bitOffset : {0u, 5u, 32u}) {
    Buf buf(2048);
    std::fill_n(buf.data(), 2048, uint8_t(0xA5));
    StateMem st;
    ASSERT_EQ(zoriCABACInit_H264(st.get(), buf.data(), bitOffset, 2048, 26, 0), StatusOk);
    CabacEncoderState* s = st.get();
    int regularStores = 0;
    for (const Bin& b : randomScript(6000)) {
      // The pointer is saved before the bin, since a bin that completes the word moves it on and
      // the comparison has to look at the old place.
      const uint32_t* wp = s->wordPtr;
      // A negative offset means the virtual word, which lies before the buffer and must not be
      // read.
      const bool real = zorvc::cabac::wordOffset(s) >= 0;
      const uint32_t before = real ? zorvc::cabac::loadWord(reinterpret_cast<const uint8_t*>(wp)) : 0;
      ASSERT_EQ(encodeBin(b, s), StatusOk);
      if (!real) continue;
      const uint32_t at = zorvc::cabac::loadWord(reinterpret_cast<const uint8_t*>(wp));
      if (b.kind == BinKind::Bypass) {
        // If the pointer has moved, the bin completed the word and was right to store it, so the
        // bytes are compared only when it stayed.
        if (s->wordPtr == wp) {
          ASSERT_EQ(at, before);
        }
      } else if (s->wordPtr == wp) {
        ASSERT_EQ(at, s->curWord);
        // Counts the stores that changed memory. Without a minimum for this count the test could
        // pass on words that happened to be equal already.
        regularStores += at != before;
      }
    }
    EXPECT_GT(regularStores, 100);
  }
}

// Long runs of outstanding bits, resolved either way: carries run back
// through many stored bytes and across words.
TEST(CabacEngine, LongPendingRunsMatchReference) {
  zt::reseed(6);
  int longest = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const uint32_t bitOffset = uint32_t(zt::randInt(0, 40));
    const auto hdr = zt::randomVector<uint8_t>(headerBytes(bitOffset), 0, 255);
    const int qp = int(zt::randInt(0, 51)), idc = int(zt::randInt(-1, 2));
    // This small buffer serves only to obtain the contexts that Init sets for this QP and idc, so
    // the mirror can start from the same state as the real run.
    Buf tmp(64);
    StateMem st;
    ASSERT_EQ(zoriCABACInit_H264(st.get(), tmp.data(), 0, 64, qp, idc), StatusOk);
    const auto ctx0 = contexts(st.get());
    ReferenceEncoder mirror(hdr.data(), bitOffset, ctx0.data());
    std::vector<Bin> script;
    for (int seg = 0; seg < 12; ++seg) {
      for (const Bin& b : randomScript(size_t(zt::randInt(0, 30)))) {
        // The mirror has to code every bin of the script, because the next run is chosen from its
        // current low and range. A bin left out would make the run fit another interval and the
        // outstanding bits would resolve early.
        mirror.encode(b);
        script.push_back(b);
      }
      // The random bins of the next segment, or the end of the slice, decide whether the run
      // resolves with a carry or without one.
      const auto run = pendingRun(mirror, int(zt::randInt(8, 80)));
      longest = std::max(longest, mirror.outstanding());
      script.insert(script.end(), run.begin(), run.end());
    }
    codeAndCompare(script, bitOffset, hdr, qp, idc);
    ASSERT_FALSE(::testing::Test::HasFailure()) << "trial " << trial;
  }
  // Forty outstanding bits are more than a 32-bit word, so at least one run must have spanned a
  // word boundary.
  EXPECT_GE(longest, 40);
}

// ---- stream limits -------------------------------------------------------------

// The stored word offset (from the stream start; -4 for the virtual word)
// that a stream length in bits implies.
int64_t wordOffsetOf(uint32_t bits) { return bits == 0 ? -4 : 4 * ((int64_t(bits) - 1) / 32); }

struct Grower {
  // Old buffers are kept until the end, so their guards and the unused tail of the first one can
  // still be checked after coding has moved on.
  std::vector<std::unique_ptr<Buf>> bufs;
  uint32_t size;
  uint8_t* data() { return bufs.back()->data(); }
  // Moves coding to a buffer 16 bytes larger, copying what was written.
  void grow(CabacEncoderState* st) {
    // Sixteen more bytes always add four whole words. SetStream needs this, as it refuses a stream
    // that has no more whole words than the present one.
    auto next = std::make_unique<Buf>(size + 16);
    // The copy must come before push_back, after which data() already means the new buffer. It
    // carries over the header and the finished words, which a later carry may still change.
    std::memcpy(next->data(), data(), size);
    size += 16;
    bufs.push_back(std::move(next));
    ASSERT_EQ(zoriCABACSetStream_H264(data(), size, st), StatusOk);
  }
  bool guardsIntact() const {
    for (const auto& b : bufs)
      if (!b->guardsIntact()) return false;
    return true;
  }
};

TEST(CabacEngine, EveryBufferSizeNearTheLimit) {
  zt::reseed(2);
  for (uint32_t bitOffset : {0u, 3u, 32u, 45u}) {
    const auto hdr = zt::randomVector<uint8_t>(headerBytes(bitOffset), 0, 255);
    const auto script = randomScript(900);
    // Coded once with ample room, this gives the bytes that every smaller size must reproduce,
    // however often its buffer was replaced.
    const Coded whole = codeAndCompare(script, bitOffset, hdr, 30, 1);
    const uint32_t n = uint32_t(whole.bytes.size());
    // Runs from sizes too small for a single word to sizes that need no growth, so the limit falls
    // on many different bins.
    for (uint32_t size = 1; size <= n + 9; ++size) {
      Grower g{{}, size};
      g.bufs.push_back(std::make_unique<Buf>(size));
      std::copy_n(hdr.begin(), std::min<size_t>(hdr.size(), size), g.data());
      StateMem st;
      const uint32_t usable = size & ~3u;
      const ZorStatus init = zoriCABACInit_H264(st.get(), g.data(), bitOffset, size, 30, 1);
      // Only whole words count for the header too. At offset 45 the header takes 6 bytes, so size
      // 7 with its 4 usable bytes is refused and size 8 is accepted.
      if (usable == 0 || headerBytes(bitOffset) > usable) {
        EXPECT_EQ(init, StatusBadSize) << size;
        continue;
      }
      ASSERT_EQ(init, StatusOk);
      int refusals = 0;
      auto code = [&](const Bin& b) {
        // The offset of the last whole word: size 10 gives 8 usable bytes and so offset 4. Bins
        // are accepted while the current word lies before it, which keeps that word free for the
        // flush.
        const int64_t limitOffset = int64_t(g.size & ~3u) - 4;
        if (wordOffsetOf(streamBits(st.get())) < limitOffset) {
          ASSERT_EQ(encodeBin(b, st.get()), StatusOk);
          return;
        }
        // A refused bin must leave both state and buffer as they were, because the caller repeats
        // the same bin after supplying a larger stream. The bypass call in between shows that both
        // kinds of bin obey the same limit.
        const auto before = st.copy();
        const auto bufBefore = bytesOf(g.data(), g.size);
        EXPECT_EQ(encodeBin(b, st.get()), StatusOutputOverflow);
        EXPECT_EQ(zoriCABACEncodeBinBypass_H264(1, st.get()), StatusOutputOverflow);
        EXPECT_EQ(st.copy(), before);
        EXPECT_EQ(bytesOf(g.data(), g.size), bufBefore);
        ++refusals;
        g.grow(st.get());
        ASSERT_EQ(encodeBin(b, st.get()), StatusOk);
      };
      for (const Bin& b : script) code(b);
      code(Bin{BinKind::Terminate, 276, 1});
      // The flush fails only when its bits spill into a word at or past the
      // last one.
      uint32_t count = 0;
      const uint32_t bits = streamBits(st.get());
      // The flush adds three bits, so its last one has index bits + 2. With 29 bits that is 31,
      // still in the first word; with 30 it is 32, which spills into the word at offset 4.
      const int64_t off = wordOffsetOf(bits), stopWord = 4 * ((int64_t(bits) + 2) / 32);
      if (stopWord > off && stopWord >= int64_t(g.size & ~3u) - 4) {
        const auto before = st.copy();
        // Only the words before the current one are compared. In the virtual word the offset is
        // -4, which is raised to 0 so that the length cannot go negative.
        const auto head = bytesOf(g.data(), size_t(std::max<int64_t>(off, 0)));
        count = 0xDEAD;
        EXPECT_EQ(zoriCABACTerminateSlice_H264(&count, st.get()), StatusNoMemory);
        EXPECT_EQ(count, 0xDEADu);
        EXPECT_EQ(st.copy(), before);
        EXPECT_EQ(bytesOf(g.data(), head.size()), head);
        ++refusals;
        // After growth the same flush is repeated on the unchanged state and must succeed.
        g.grow(st.get());
      }
      ASSERT_EQ(zoriCABACTerminateSlice_H264(&count, st.get()), StatusOk);
      EXPECT_EQ(count, n);
      EXPECT_EQ(bytesOf(g.data(), n), whole.bytes) << "size " << size << " offset " << bitOffset;
      EXPECT_TRUE(g.guardsIntact());
      // Bytes past the whole words of the first buffer are never touched.
      for (uint32_t i = usable; i < size; ++i) EXPECT_EQ(g.bufs[0]->data()[i], Buf::kPattern);
      // A first buffer shorter than the finished stream must have refused at least once, or it was
      // written past its end unnoticed.
      if (size < n) {
        EXPECT_GT(refusals, 0);
      }
    }
  }
}

// ---- state after termination ----------------------------------------------

TEST(CabacEngine, TerminatedState) {
  Buf buf(32);
  StateMem st;
  ASSERT_EQ(zoriCABACInit_H264(st.get(), buf.data(), 0, 32, 20, 2), StatusOk);
  ASSERT_EQ(zoriCABACEncodeBin_H264(40, 1, st.get()), StatusOk);
  ASSERT_EQ(zoriCABACEncodeBin_H264(276, 1, st.get()), StatusOk);
  const auto ctx = contexts(st.get());
  uint32_t n = 0;
  ASSERT_EQ(zoriCABACTerminateSlice_H264(&n, st.get()), StatusOk);
  EXPECT_EQ(contexts(st.get()), ctx);

  zt::Snapshot snap;
  snap.add(st.get(), st.bytes()).add(buf.data(), 32);
  n = 77;
  // The count is part of the snapshot, so the repeated termination must not overwrite it while
  // reporting its error.
  snap.addValue(n);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriCABACEncodeBin_H264(40, 1, st.get()), StatusOutputOverflow, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriCABACEncodeBinBypass_H264(1, st.get()), StatusOutputOverflow, snap);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriCABACTerminateSlice_H264(&n, st.get()), StatusNoMemory, snap);
  Buf other(64);
  // The new stream is larger than the old one, so it would be accepted for a running slice; here
  // the refusal comes from the state having been terminated.
  EXPECT_STATUS_NOTHING_WRITTEN(zoriCABACSetStream_H264(other.data(), 64, st.get()), StatusBadSize, snap);

  // The same memory starts the next slice.
  ASSERT_EQ(zoriCABACInit_H264(st.get(), buf.data(), 0, 32, 20, 2), StatusOk);
  ASSERT_EQ(zoriCABACEncodeBin_H264(276, 1, st.get()), StatusOk);
  ASSERT_EQ(zoriCABACTerminateSlice_H264(&n, st.get()), StatusOk);
  // The same two bytes as in the fixture with no header, although QP and idc differ: the terminate
  // bin uses no adaptive context.
  EXPECT_EQ(bytesOf(buf.data(), n), (std::vector<uint8_t>{0xFE, 0x80}));
  EXPECT_TRUE(buf.guardsIntact() && other.guardsIntact());
}

// ---- check orders ------------------------------------------------------------

struct CheckCase {
  const char* what;
  // The call is stored rather than made, so that runChecks can run it under the snapshot and
  // compare memory right after it.
  std::function<ZorStatus()> call;
  ZorStatus want;
};

void runChecks(const std::vector<CheckCase>& cases, zt::Snapshot& snap) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_STATUS_NOTHING_WRITTEN(c.call(), c.want, snap);
  }
}

TEST(CabacChecks, InitAndSetStream) {
  Buf buf(64), big(128);
  StateMem st;
  st.fill(0x5A);
  zt::Snapshot snap;
  snap.add(st.get(), st.bytes()).add(buf.data(), 64).add(big.data(), 128);
  // A made-up address that is never followed. As part of the snapshot it shows that a failed
  // InitAlloc leaves the caller's pointer alone.
  CabacEncoderState* out = reinterpret_cast<CabacEncoderState*>(uintptr_t(0x1234));
  snap.addValue(out);
  zorcoreTestReset();
  auto init = [&](CabacEncoderState* s, uint8_t* p, uint32_t off, uint32_t size, int32_t idc) {
    // The arguments are captured by value, since the lambda runs after this call has returned.
    return [=] { return zoriCABACInit_H264(s, p, off, size, 26, idc); };
  };
  auto alloc = [&](CabacEncoderState** pp, uint8_t* p, uint32_t off, uint32_t size, int32_t idc) {
    return [=] { return zoriCABACInitAlloc_H264(pp, p, off, size, 26, idc); };
  };
  uint8_t* b = buf.data();
  // Most cases break several rules at once, and the status shows which is tested first: null
  // pointers, then idc, then size, then alignment. Size 63 has 60 usable bytes, so a header of 481
  // bits, which needs 61, is refused. The header of 0xFFFFFFFF bits would look tiny if rounding up
  // to bytes wrapped in 32 bits.
  runChecks(
      {
          {"init null state", init(nullptr, nullptr, 0, 0, 9), StatusNullPointer},
          {"init null stream", init(st.get(), nullptr, 0, 0, 9), StatusNullPointer},
          {"init idc -2 before size", init(st.get(), b, 0, 0, -2), StatusOutOfRange},
          {"init idc 3", init(st.get(), b, 0, 64, 3), StatusOutOfRange},
          {"init size 0 before alignment", init(st.get(), b + 1, 0, 0, 0), StatusBadSize},
          {"init size 3", init(st.get(), b, 0, 3, 0), StatusBadSize},
          {"init header past the words", init(st.get(), b, 8 * 60 + 1, 63, 0), StatusBadSize},
          {"init huge header", init(st.get(), b, 0xFFFFFFFFu, 64, 0), StatusBadSize},
          {"init misaligned", init(st.get(), b + 2, 0, 60, 0), StatusMisalignedWarning},
          {"alloc null out", alloc(nullptr, nullptr, 0, 0, 9), StatusNullPointer},
          {"alloc null stream", alloc(&out, nullptr, 0, 0, 9), StatusNullPointer},
          {"alloc idc", alloc(&out, b, 0, 0, -2), StatusOutOfRange},
          {"alloc size", alloc(&out, b + 1, 0, 2, 0), StatusBadSize},
          {"alloc header", alloc(&out, b, 8 * 64 + 1, 64, 0), StatusBadSize},
          {"alloc misaligned", alloc(&out, b + 3, 0, 60, 0), StatusMisalignedWarning},
          {"free null", [] { return zoriCABACFree_H264(nullptr); }, StatusNullPointer},
          {"free caller memory", [&] { return zoriCABACFree_H264(st.get()); }, StatusRecordMismatch},
      },
      snap);
  // Each bad argument must be found before memory is requested, so that no error path has anything
  // to release.
  EXPECT_EQ(zorcoreTestCounters().mallocCalls, 0);
  zorcoreTestFailAllocation(1);
  EXPECT_STATUS_NOTHING_WRITTEN(zoriCABACInitAlloc_H264(&out, b, 0, 64, 26, 0), StatusAllocFailure, snap);
  zorcoreTestFailAllocation(0);
  EXPECT_EQ(zorcoreTestCounters().liveBlocks, 0);

  // A header that fills the used words exactly is accepted.
  ASSERT_EQ(zoriCABACInit_H264(st.get(), b, 8 * 60, 63, 26, 0), StatusOk);
  ASSERT_EQ(zoriCABACInit_H264(st.get(), b, 0, 64, 26, 0), StatusOk);
  ASSERT_EQ(zoriCABACEncodeBin_H264(3, 1, st.get()), StatusOk);
  // A new snapshot is needed because the calls above have changed the state and the buffer.
  zt::Snapshot snap2;
  snap2.add(st.get(), st.bytes()).add(buf.data(), 64).add(big.data(), 128);
  auto set = [&](uint8_t* p, uint32_t size, CabacEncoderState* s) {
    return [=] { return zoriCABACSetStream_H264(p, size, s); };
  };
  uint8_t* g = big.data();
  // Capacity is compared in whole words: size 67 still gives 64 bytes and counts as no larger than
  // the present stream, while 68 adds a word and is accepted at the end.
  runChecks(
      {
          {"set null state", set(nullptr, 0, nullptr), StatusNullPointer},
          {"set null stream", set(nullptr, 0, st.get()), StatusNullPointer},
          {"set size 0 before alignment", set(g + 1, 0, st.get()), StatusBadSize},
          {"set size 3", set(g, 3, st.get()), StatusBadSize},
          {"set misaligned", set(g + 1, 100, st.get()), StatusMisalignedWarning},
          {"set same capacity", set(g, 64, st.get()), StatusBadSize},
          {"set same capacity, odd size", set(g, 67, st.get()), StatusBadSize},
          {"set smaller", set(g, 32, st.get()), StatusBadSize},
      },
      snap2);
  EXPECT_EQ(zoriCABACSetStream_H264(g, 68, st.get()), StatusOk);
}

TEST(CabacChecks, BinsContextsLengthAndTermination) {
  Buf buf(64);
  StateMem st;
  ASSERT_EQ(zoriCABACInit_H264(st.get(), buf.data(), 5, 64, 26, -1), StatusOk);
  ASSERT_EQ(zoriCABACEncodeBin_H264(70, 1, st.get()), StatusOk);
  // One byte longer than the 460 contexts, so a copy that runs one too far lands in memory the
  // test can inspect.
  std::vector<uint8_t> dst(461, 0xC3);
  uint32_t out = 0xABCD;
  zt::Snapshot snap;
  snap.add(st.get(), st.bytes()).add(buf.data(), 64).add(dst.data(), dst.size()).addValue(out);
  uint8_t* d = dst.data();
  auto ctx = [&](const CabacEncoderState* s, uint32_t first, uint8_t* p, uint32_t count) {
    return [=] { return zoriCABACGetContexts_H264(s, first, p, count); };
  };
  // Start and count must be checked without letting their sum wrap: 0xFFFFFFFF + 1 would become 0
  // and look valid. An empty request at 460 is accepted and writes nothing, while one at 461 is
  // refused even though it asks for nothing.
  runChecks(
      {
          {"bin null state first", [] { return zoriCABACEncodeBin_H264(460, 2, nullptr); }, StatusNullPointer},
          {"bin value 2", [&] { return zoriCABACEncodeBin_H264(0, 2, st.get()); }, StatusOutOfRange},
          {"bin ctx 460", [&] { return zoriCABACEncodeBin_H264(460, 0, st.get()); }, StatusOutOfRange},
          {"bypass null", [] { return zoriCABACEncodeBinBypass_H264(2, nullptr); }, StatusNullPointer},
          {"bypass value 2", [&] { return zoriCABACEncodeBinBypass_H264(2, st.get()); }, StatusOutOfRange},
          {"contexts null state", ctx(nullptr, 0, nullptr, 1), StatusNullPointer},
          {"contexts null dst", ctx(st.get(), 0, nullptr, 1), StatusNullPointer},
          {"contexts 400 + 61", ctx(st.get(), 400, d, 61), StatusOutOfRange},
          {"contexts 461 + 0", ctx(st.get(), 461, d, 0), StatusOutOfRange},
          {"contexts wrapping sum", ctx(st.get(), 0xFFFFFFFFu, d, 1), StatusOutOfRange},
          {"contexts wrapping count", ctx(st.get(), 1, d, 0xFFFFFFFFu), StatusOutOfRange},
          {"contexts 460 + 0", ctx(st.get(), 460, d, 0), StatusOk},
          {"length null out", [&] { return zoriCABACGetStreamSize_H264(nullptr, nullptr); }, StatusNullPointer},
          {"length null state", [&] { return zoriCABACGetStreamSize_H264(&out, nullptr); }, StatusNullPointer},
          {"terminate null state", [&] { return zoriCABACTerminateSlice_H264(nullptr, nullptr); }, StatusNullPointer},
          {"terminate null out", [&] { return zoriCABACTerminateSlice_H264(nullptr, st.get()); }, StatusNullPointer},
          {"size null", [] { return zoriCABACGetSize_H264(nullptr); }, StatusNullPointer},
      },
      snap);
  ASSERT_EQ(zoriCABACGetContexts_H264(st.get(), 400, d, 60), StatusOk);
  const auto all = contexts(st.get());
  EXPECT_EQ(bytesOf(d, 60), std::vector<uint8_t>(all.begin() + 400, all.end()));
  // The 60 contexts from 400 to 459 fill bytes 0..59, so the byte after them must keep its fill
  // value.
  EXPECT_EQ(dst[60], 0xC3);
}

// ---- allocation and release -----------------------------------------------------

TEST(CabacState, AllocatedStatesAreMarkedAndReleased) {
  Buf buf(64);
  // Clears the counters, so the exact counts below cover just this test's allocation and release.
  zorcoreTestReset();
  CabacEncoderState* st = nullptr;
  ASSERT_EQ(zoriCABACInitAlloc_H264(&st, buf.data(), 11, 64, 26, 1), StatusOk);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(zorcoreTestCounters().mallocCalls, 1);
  // Reinitialising keeps the mark; the state codes like one in caller memory.
  ASSERT_EQ(zoriCABACInit_H264(st, buf.data(), 0, 64, 26, 1), StatusOk);
  StateMem mine;
  Buf buf2(64);
  ASSERT_EQ(zoriCABACInit_H264(mine.get(), buf2.data(), 0, 64, 26, 1), StatusOk);
  for (auto* s : {st, mine.get()}) {
    ASSERT_EQ(zoriCABACEncodeBin_H264(100, 0, s), StatusOk);
    ASSERT_EQ(zoriCABACEncodeBinBypass_H264(1, s), StatusOk);
  }
  EXPECT_EQ(contexts(st), contexts(mine.get()));
  EXPECT_EQ(zoriCABACFree_H264(mine.get()), StatusRecordMismatch);
  // A copy of an allocated state at another address is not the allocation.
  std::memcpy(mine.get(), st, mine.bytes());
  EXPECT_EQ(zoriCABACFree_H264(mine.get()), StatusRecordMismatch);
  EXPECT_EQ(zoriCABACFree_H264(st), StatusOk);
  // The two refused calls must not have released anything, so exactly one release is counted.
  EXPECT_EQ(zorcoreTestCounters().freeCalls, 1);
  EXPECT_EQ(zorcoreTestCounters().liveBlocks, 0);
}

}  // namespace
