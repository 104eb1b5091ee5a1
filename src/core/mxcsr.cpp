/*
 * Masked read-modify-write of MXCSR; writing the returned value back under the same mask restores
 * it.
 */
#include "core/mxcsr.h"

#include <immintrin.h>

namespace zorvc {

uint32_t ownGetMxcsr() { return _mm_getcsr(); }

uint32_t ownSetMxcsr(uint32_t value, uint32_t mask) {
  uint32_t old = _mm_getcsr();
  mask &= 0xFFFFu;
  _mm_setcsr((old & ~mask) | (value & mask));
  return old;
}

}  // namespace zorvc
