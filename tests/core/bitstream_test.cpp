/*
 * Calls a list of exported decoders with bit indexes outside a 32-bit word and checks that each
 * refuses them without writing. The decoders share one set of local variables: the closures reach
 * the stream pointer, offset and outputs by reference, so the loop only has to change offset
 * before a call. The snapshot compared with afterwards is taken between that change and the call.
 */
#include <climits>
#include <functional>
#include <vector>

#include "support/test_support.h"
#include "zorvc.h"

namespace {

// Every decoder at a word-stream position refuses a bit index outside 31..0
// once its pointers pass, before it reads the stream or a table (the tables
// here are never read) and without writing anything.
TEST(WordCursor, IndexOutsideTheWordIsRefusedByEveryDecoder) {
  uint32_t words[8] = {0x12345678u, 0x9ABCDEF0u, 0, 0, 0, 0, 0, 0};
  uint32_t* stream = words;
  int32_t offset = 0;
  int32_t table[4] = {1, 0, 0, 0};
  // All 17 entries point at the same small table, because a null table pointer could be refused
  // first and hide the bit index check.
  const int32_t* tables[17] = {};
  for (auto& t : tables) t = table;
  int32_t scan[64] = {};
  int16_t matrix[64] = {};
  int16_t c16[64] = {};
  int32_t c32[64] = {};
  int16_t* p16 = c16;
  int32_t* p32 = c32;
  // Outputs start at 5 rather than 0, so a decoder that clears a result before refusing is caught
  // as a write.
  int16_t numCoeff = 5, level = 5, dcPred16 = 5;
  int32_t value = 5, count = 5, last = 5;
  int8_t run = 5;
  // fn and pos are parameters of this outer lambda and are gone when the inner one runs, so they
  // are captured by value; the rest lives in the test body and is taken by reference. pos is
  // int16_t** or int32_t**, as the decoder's coefficient type needs.
  auto cav = [&](auto fn, auto** pos) {
    return [&, fn, pos] { return fn(&stream, &offset, &numCoeff, pos, 0, 16, tables, tables, tables, scan); };
  };
  auto dc = [&](auto fn, auto** pos) {
    return [&, fn, pos] { return fn(&stream, &offset, &numCoeff, pos, table, tables, tables); };
  };
  const std::vector<std::pair<const char*, std::function<ZorStatus()>>> decoders = {
      {"HuffmanOne", [&] { return zoriDecodeHuffmanOne_1u32s(&stream, &offset, &value, table); }},
      {"HuffmanPair", [&] { return zoriDecodeHuffmanPair_1u16s(&stream, &offset, table, &run, &level); }},
      {"CAVLC 16s", cav(zoriDecodeCAVLCCoeffs_H264_1u16s, &p16)},
      {"CAVLC 32s", cav(zoriDecodeCAVLCCoeffs_H264_1u32s, &p32)},
      {"CAVLC range",
       [&] {
         return zoriDecodeCAVLCCoeffsIdxs_H264_1u16s(&stream, &offset, &numCoeff, &p16, 0, 16, tables, tables, tables,
                                                     scan, 0, 15);
       }},
      {"CAVLC DC 16s", dc(zoriDecodeCAVLCChromaDcCoeffs_H264_1u16s, &p16)},
      {"CAVLC DC 32s", dc(zoriDecodeCAVLCChromaDcCoeffs_H264_1u32s, &p32)},
      {"CAVLC 422 16s", dc(zoriDecodeCAVLCChroma422DcCoeffs_H264_1u16s, &p16)},
      {"CAVLC 422 32s", dc(zoriDecodeCAVLCChroma422DcCoeffs_H264_1u32s, &p32)},
      {"AVS intra", [&] { return zoriDecodeLumaBlockIntra_AVS_1u16s(&stream, &offset, &count, c16, 0); }},
      {"AVS inter", [&] { return zoriDecodeLumaBlockInter_AVS_1u16s(&stream, &offset, &count, c16, 0); }},
      {"AVS chroma", [&] { return zoriDecodeChromaBlock_AVS_1u16s(&stream, &offset, &count, c16, 0); }},
      {"MPEG-1 intra",
       [&] {
         return zoriReconstructDCTBlockIntra_MPEG1_32s(&stream, &offset, table, table, scan, 8, matrix, &dcPred16, c16,
                                                       &last);
       }},
      {"MPEG-1 inter",
       [&] { return zoriReconstructDCTBlock_MPEG1_32s(&stream, &offset, table, table, scan, 8, matrix, c16, &last); }},
      {"MPEG-2 intra",
       [&] {
         return zoriReconstructDCTBlockIntra_MPEG2_32s(&stream, &offset, table, table, scan, 8, matrix, &dcPred16, 0,
                                                       c16, &last);
       }},
      {"MPEG-2 inter",
       [&] { return zoriReconstructDCTBlock_MPEG2_32s(&stream, &offset, table, table, scan, 8, matrix, c16, &last); }},
  };
  // 32 and -1 are the nearest values outside 31..0; the extremes catch a check that overflows.
  for (const int32_t bad : {32, 33, -1, -32, 1000, INT_MAX, INT_MIN}) {
    for (const auto& [name, call] : decoders) {
      offset = bad;
      zt::Snapshot s;
      s.add(words, sizeof words).addValue(stream).addValue(offset).add(table, sizeof table).add(c16, sizeof c16);
      s.add(c32, sizeof c32).addValue(p16).addValue(p32).addValue(numCoeff).addValue(level).addValue(dcPred16);
      s.addValue(value).addValue(count).addValue(last).addValue(run);
      EXPECT_STATUS_NOTHING_WRITTEN(call(), StatusBadBitOffset, s);
      EXPECT_FALSE(HasFailure()) << name << " at index " << bad;
      // HasFailure stays true for the rest of the test, so going on would blame every later
      // decoder.
      if (HasFailure()) return;
    }
  }
}

}  // namespace
