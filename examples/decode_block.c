/* Decode one MPEG-2 non-intra block through a caller-built code table. */
#include <stdio.h>
#include <zorvc.h>

int main(void) {
  /* Run-level code source: one 9-bit table level, then per code length a
     count and {code, run, level} records; -1 ends. Run 254 is end of block,
     255 escape; the last bit of "11s" and "011s" is the sign. */
  static const int32_t codes[] = {0, 1, 9,
                                  0,                           /* length 1 */
                                  1, 2, 254, 0,                /* 2: "10" end of block */
                                  2, 6, 0, 1, 7, 0, -1,        /* 3: "110" +1, "111" -1 */
                                  2, 6, 1, 1, 7, 1, -1,        /* 4: "0110", "0111": run 1 */
                                  0, 1, 1, 255, 0,             /* 5, 6: "000001" escape */
                                  -1};
  /* "10" (a first coefficient is "1s"), "0111", "10": level 1, one zero,
     level -1, end of block; then the readable word the reader may load. */
  uint32_t stream[2] = {0x9E000000u, 0};
  uint32_t* pos = stream;
  int32_t bit = 31, last = -1, scan[64];
  int16_t block[64];
  int32_t* table = NULL;
  ZorStatus st;
  for (int i = 0; i < 64; ++i) scan[i] = i; /* the caller's scan order */

  st = zoriHuffmanRunLevelTableInitAlloc_32s(codes, &table);
  if (st != StatusOk) return 1;
  /* One table for the first and the later coefficients; quantiser scale 2,
     flat weights (null matrix): each value is (2 * level + sign) * 2 / 2. */
  st = zoriReconstructDCTBlock_MPEG2_32s(&pos, &bit, table, table, scan, 2, NULL, block, &last);
  zoriHuffmanTableFree_32s(table);
  if (st != StatusOk) {
    fprintf(stderr, "decoding failed: %d\n", (int)st);
    return 1;
  }
  /* prints "last 2: 3 0 -3, bits used 8" */
  printf("last %d: %d %d %d, bits used %d\n", (int)last, block[0], block[1], block[2],
         (int)((pos - stream) * 32 + 31 - bit));
  return 0;
}
