// CAVLC block analysis: the syntax elements of one block of levels.
#pragma once
#include <cstdint>

namespace zorvc {

// Output pointers of one analysis, in interface order.
template <class L>
struct CavlcBlockSyntax {
  uint8_t* pTrailingOnes;
  uint8_t* pTrailingOneSigns;
  uint8_t* pTotalCoeff;
  uint8_t* pTotalZeros;
  L* pLevels;
  uint8_t* pRuns;
};

// Analyses n scan values held in reverse order (r[j] is the value j places
// below the highest scan index; r[bottom] the lowest examined one) from the
// highest frequency down; nz has bit j set for each nonzero r[j] examined.
template <class T>
void cavlcAnalyse(const T* r, uint32_t nz, int bottom, int n, const CavlcBlockSyntax<T>& out);

namespace ref {

// The plain walk, one coefficient at a time.
template <class T>
void cavlcAnalyse(const T* c, int n, const CavlcBlockSyntax<T>& out) {
  int t1 = 0, signs = 0, tc = 0, nLevels = 0, nRuns = 0, sumRuns = 0, zeros = 0;
  bool ones = true;
  for (int k = n - 1; k >= 0; --k) {
    const T v = c[k];
    if (v == 0) {
      ++zeros;
      continue;
    }
    if (ones && (v == 1 || v == -1)) {
      ++t1;
      signs = (signs << 1) | (v < 0);
      ones = t1 < 3;
    } else {
      out.pLevels[nLevels++] = v;
      ones = false;
    }
    if (tc > 0) {
      out.pRuns[nRuns++] = uint8_t(zeros);
      sumRuns += zeros;
    }
    ++tc;
    zeros = 0;
  }
  *out.pTrailingOnes = uint8_t(t1);
  *out.pTrailingOneSigns = uint8_t(signs);
  *out.pTotalCoeff = uint8_t(tc);
  *out.pTotalZeros = uint8_t(sumRuns + zeros);
}

}  // namespace ref
}  // namespace zorvc
