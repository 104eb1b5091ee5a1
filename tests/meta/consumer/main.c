/*
 * Small C program that links the installed library; its exit code names the failing step: 1
 * version name, 2 table building, 3 decoding.
 */
#include <stdio.h>
#include <string.h>

#include <zorvc.h>

int main(void) {
  const VersionRecord* v = zorvcGetLibVersion();
  /* one code, "1" -> 7, in a single 1-bit level */
  int32_t src[] = {0, 1, 1, 1, 1, 7, -1};
  int32_t* table = NULL;
  /* Decoding starts at bit 31, the only one set. */
  uint32_t words[2] = {0x80000000u, 0};
  uint32_t* p = words;
  int32_t bit = 31, value = 0;
  if (!v || strcmp(v->name, "zorVC AVX (q2)") != 0) return 1;
  if (zoriHuffmanTableInitAlloc_32s(src, &table) != StatusOk) return 2;
  if (zoriDecodeHuffmanOne_1u32s(&p, &bit, &value, table) != StatusOk || value != 7) return 3;
  zoriHuffmanTableFree_32s(table);
  printf("%s %s\n", v->name, v->version);
  return 0;
}
