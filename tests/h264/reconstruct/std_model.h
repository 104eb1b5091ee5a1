// Test-side model of the H.264 decoding process for 8-bit samples: intra
// prediction, scaling, inverse transforms and reconstruction, written
// plainly in exact integer arithmetic with the standard's own tables. It
// also reports whether an input stays inside the 16-bit intermediate range
// that a conforming stream keeps (tests only use inputs that do).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace model {

// ---- the standard's tables ----------------------------------------------------
inline constexpr int kNormAdjust4[6][3] = {{10, 16, 13}, {11, 18, 14}, {13, 20, 16},
                                           {14, 23, 18}, {16, 25, 20}, {18, 29, 23}};
// Rows are qP % 6; columns are the six position classes that normAdjust8 tells apart.
inline constexpr int kNormAdjust8[6][6] = {{20, 18, 32, 19, 25, 24}, {22, 19, 35, 21, 28, 26},
                                           {26, 23, 42, 24, 33, 31}, {28, 25, 45, 26, 35, 33},
                                           {32, 28, 51, 30, 40, 38}, {36, 32, 58, 34, 46, 43}};

// Column 0 serves positions with both indices even, column 1 both odd, column 2 the mixed ones.
// For m = 0, position (0, 1) gives 13.
inline int normAdjust4(int m, int i, int j) {
  if (i % 2 == 0 && j % 2 == 0) return kNormAdjust4[m][0];
  if (i % 2 == 1 && j % 2 == 1) return kNormAdjust4[m][1];
  return kNormAdjust4[m][2];
}
// The classes are tested from specific to general, and the final return takes what remains: one
// index odd and the other 2 modulo 4, such as (2, 1).
inline int normAdjust8(int m, int i, int j) {
  if (i % 4 == 0 && j % 4 == 0) return kNormAdjust8[m][0];
  if (i % 2 == 1 && j % 2 == 1) return kNormAdjust8[m][1];
  if (i % 4 == 2 && j % 4 == 2) return kNormAdjust8[m][2];
  if ((i % 4 == 0 && j % 2 == 1) || (i % 2 == 1 && j % 4 == 0)) return kNormAdjust8[m][3];
  if ((i % 4 == 0 && j % 4 == 2) || (i % 4 == 2 && j % 4 == 0)) return kNormAdjust8[m][4];
  return kNormAdjust8[m][5];
}

// LevelScale of one qP % 6 from a weight matrix (raster), as the caller
// passes it to the scaling-matrix forms.
inline std::vector<int16_t> levelScale4(int m, const std::vector<int>& w) {
  // With weights up to 64 the largest entry is 64 * 29 = 1856, well inside 16 bits.
  std::vector<int16_t> t(16);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) t[4 * i + j] = int16_t(w[4 * i + j] * normAdjust4(m, i, j));
  return t;
}
inline std::vector<int16_t> levelScale8(int m, const std::vector<int>& w) {
  // Same product for 8x8; with weights up to 64 it peaks at 64 * 58 = 3712.
  std::vector<int16_t> t(64);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) t[8 * i + j] = int16_t(w[8 * i + j] * normAdjust8(m, i, j));
  return t;
}

// Takes a 64-bit value so that prediction plus residual can be passed in without narrowing first.
inline int clip1(int64_t v, int bitDepth = 8) {
  const int64_t m = (int64_t(1) << bitDepth) - 1;
  return v < 0 ? 0 : (v > m ? int(m) : int(v));
}
// Half the sample range: the value of a missing neighbour.
inline int halfRange(int bitDepth) { return 1 << (bitDepth - 1); }

// Range keeper: every intermediate must fit the 16-bit range (or the
// range given, for the high-bit-depth forms).
struct Range {
  // Sticky: once a value falls outside, ok stays false for the lifetime of the object, so one
  // Range can judge a whole macroblock.
  bool ok = true;
  int64_t lo = -32768, hi = 32767;
  // Returns the value unchanged, never clamped, so a check can wrap any subexpression without
  // altering the result.
  int64_t operator()(int64_t v) {
    if (v < lo || v > hi) ok = false;
    return v;
  }
};

// ---- scaling and transforms --------------------------------------------------------
// 4x4 levels to d: qP >= 24 left shift, else rounded right shift; position 0
// from `dc` when given (Intra16x16 and chroma).
template <class C>
inline std::array<int64_t, 16> scale4x4(const C* c, int qP, const int16_t* ls, std::optional<int64_t> dc,
                                        Range& rg) {
  std::array<int64_t, 16> d{};
  for (int k = 0; k < 16; ++k) {
    // Widened before multiplying, so the product is exact and range is judged on the scaled result
    // alone.
    const int64_t p = int64_t(c[k]) * ls[k];
    // Each step of 6 in qP doubles the result. At qP 10 the shift is 4 - 1 = 3 with rounding 4; at
    // qP 28 the factor is 1. Multiplying by a power of two avoids left-shifting a negative value.
    d[k] = qP >= 24 ? p * (int64_t(1) << (qP / 6 - 4)) : (p + (int64_t(1) << (3 - qP / 6))) >> (4 - qP / 6);
  }
  // The given DC is already scaled, so it replaces position 0 as it is.
  if (dc) d[0] = *dc;
  // Checked after the replacement, so a scaled value that the DC displaced cannot fail the block.
  for (auto v : d) rg(v);
  return d;
}

template <class C>
inline std::array<int64_t, 64> scale8x8(const C* c, int qP, const int16_t* ls, Range& rg) {
  std::array<int64_t, 64> d{};
  for (int k = 0; k < 64; ++k) {
    const int64_t p = int64_t(c[k]) * ls[k];
    // The turning point is qP 36 here, two bits later than for 4x4. At qP 20 this is (p + 4) >> 3;
    // at qP 36 the factor is 1.
    d[k] = qP >= 36 ? p * (int64_t(1) << (qP / 6 - 6)) : (p + (int64_t(1) << (5 - qP / 6))) >> (6 - qP / 6);
    rg(d[k]);
  }
  return d;
}

// Residual of a 4x4 block from d (rows first, then columns).
inline std::array<int64_t, 16> transform4x4(const std::array<int64_t, 16>& d, Range& rg) {
  int64_t f[4][4], r[4][4];
  for (int i = 0; i < 4; ++i) {
    const int64_t* x = &d[4 * i];
    // Row pass. The halving shifts act on single inputs before the sum, so x[1] = 3 contributes 1
    // to e2; moving the shift outside would change results.
    const int64_t e0 = rg(x[0] + x[2]), e1 = rg(x[0] - x[2]), e2 = rg((x[1] >> 1) - x[3]),
                  e3 = rg(x[1] + (x[3] >> 1));
    f[i][0] = rg(e0 + e3);
    f[i][1] = rg(e1 + e2);
    f[i][2] = rg(e1 - e2);
    f[i][3] = rg(e0 - e3);
  }
  for (int j = 0; j < 4; ++j) {
    const int64_t g0 = rg(f[0][j] + f[2][j]), g1 = rg(f[0][j] - f[2][j]), g2 = rg((f[1][j] >> 1) - f[3][j]),
                  g3 = rg(f[1][j] + (f[3][j] >> 1));
    // The returned values are dropped; the calls record whether the rounding term would still fit
    // if added before the last butterfly.
    rg(g0 + 32);
    rg(g1 + 32);
    const int64_t h[4] = {rg(g0 + g3), rg(g1 + g2), rg(g1 - g2), rg(g0 - g3)};
    // Rounding happens once, after both passes: a column result of 40 gives 72 >> 6 = 1.
    for (int i = 0; i < 4; ++i) r[i][j] = (rg(h[i] + 32)) >> 6;
  }
  std::array<int64_t, 16> out{};
  for (int i = 0; i < 16; ++i) out[i] = r[i / 4][i % 4];
  return out;
}

// One-dimensional 8-point inverse transform, used for rows and then for columns. Even inputs form
// the b values with even numbers, odd inputs those with odd numbers, and the last eight lines
// combine them. Each result passes through rg.
inline void transform8(const int64_t* d, int64_t* out, Range& rg) {
  const int64_t a0 = rg(d[0] + d[4]), a4 = rg(d[0] - d[4]), a2 = rg((d[2] >> 1) - d[6]),
                a6 = rg(d[2] + (d[6] >> 1));
  const int64_t b0 = rg(a0 + a6), b2 = rg(a4 + a2), b4 = rg(a4 - a2), b6 = rg(a0 - a6);
  // Partial sums in the order 16-bit lanes form them must fit too.
  rg(rg(d[5] - d[3]) - d[7]);
  // Like its neighbours, this line matters only for its effect on rg.ok; the sums are formed again
  // below.
  rg(rg(d[1] + d[7]) - d[3]);
  rg(rg(d[7] - d[1]) + d[5]);
  rg(rg(d[5] + d[3]) + d[1]);
  const int64_t a1 = rg(-d[3] + d[5] - d[7] - (d[7] >> 1)), a3 = rg(d[1] + d[7] - d[3] - (d[3] >> 1));
  const int64_t a5 = rg(-d[1] + d[7] + d[5] + (d[5] >> 1)), a7 = rg(d[3] + d[5] + d[1] + (d[1] >> 1));
  // The odd half is finished with quarter-weight cross terms. The shifts floor negative values, so
  // the pairing and the signs must stay exactly as written.
  const int64_t b1 = rg(a1 + (a7 >> 2)), b7 = rg(a7 - (a1 >> 2)), b3 = rg(a3 + (a5 >> 2)), b5 = rg((a3 >> 2) - a5);
  // Mirrored outputs share a pair: 0 and 7 use b0 with b7, 1 and 6 use b2 with b5, 2 and 5 use b4
  // with b3, 3 and 4 use b6 with b1.
  out[0] = rg(b0 + b7);
  out[1] = rg(b2 + b5);
  out[2] = rg(b4 + b3);
  out[3] = rg(b6 + b1);
  out[4] = rg(b6 - b1);
  out[5] = rg(b4 - b3);
  out[6] = rg(b2 - b5);
  out[7] = rg(b0 - b7);
}

inline std::array<int64_t, 64> transform8x8(const std::array<int64_t, 64>& d, Range& rg) {
  int64_t g[64], col[8], o[8];
  // Rows first, without rounding; g keeps full precision for the column pass.
  for (int i = 0; i < 8; ++i) transform8(&d[8 * i], &g[8 * i], rg);
  std::array<int64_t, 64> r{};
  for (int j = 0; j < 8; ++j) {
    // transform8 reads eight consecutive values, so each column is gathered before the call and
    // scattered afterwards.
    for (int i = 0; i < 8; ++i) col[i] = g[8 * i + j];
    transform8(col, o, rg);
    for (int i = 0; i < 8; ++i) r[8 * i + j] = rg(o[i] + 32) >> 6;
  }
  return r;
}

// Intra16x16 DC: f = H c H, then scaled by LevelScale(qP % 6, 0, 0).
template <class C>
inline std::array<int64_t, 16> lumaDc(const C* c, int qP, int ls0, Range& rg) {
  // H is symmetric, so the same table serves for the left and the right multiplication.
  static constexpr int H[4][4] = {{1, 1, 1, 1}, {1, 1, -1, -1}, {1, -1, -1, 1}, {1, -1, 1, -1}};
  int64_t t[4][4], f[4][4];
  for (int i = 0; i < 4; ++i)  // pairwise partial sums must fit as well
    for (int k = 0; k < 4; k += 2) {
      // Only the range matters in this loop: sums of horizontal pairs are tested although the
      // products below are formed in another order.
      rg(int64_t(c[4 * i + k]) + c[4 * i + k + 1]);
      rg(int64_t(c[4 * i + k]) - c[4 * i + k + 1]);
    }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      int64_t s = 0;
      // First product, H times c, which combines the rows within each column.
      for (int k = 0; k < 4; ++k) s += H[i][k] * int64_t(c[4 * k + j]);
      t[i][j] = rg(s);
    }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      int64_t s = 0;
      // Second product, which combines the columns; f then holds one DC per 4x4 block in raster
      // position.
      for (int k = 0; k < 4; ++k) s += t[i][k] * H[k][j];
      f[i][j] = rg(s);
    }
  std::array<int64_t, 16> dc{};
  for (int k = 0; k < 16; ++k) {
    const int64_t p = f[k / 4][k % 4] * ls0;
    // Only the scale of position 0 is used. With c[0] = 4 alone, qP 0 and ls0 160, every f is 4
    // and every DC is (640 + 32) >> 6 = 10.
    dc[k] = rg(qP >= 36 ? p * (int64_t(1) << (qP / 6 - 6)) : (p + (int64_t(1) << (5 - qP / 6))) >> (6 - qP / 6));
  }
  return dc;
}

// 4:2:0 chroma DC: f = A c A, dcC = ((f * LevelScale(qP % 6, 0, 0)) << (qP / 6)) >> 5.
template <class C>
inline std::array<int64_t, 4> chromaDc(const C* c, int qP, int ls0, Range& rg) {
  // Tests the vertical pair sums and differences, which are partial results of the four totals
  // below.
  for (int k = 0; k < 2; ++k) rg(int64_t(c[k]) + c[k + 2]), rg(int64_t(c[k]) - c[k + 2]);
  const int64_t f[4] = {rg(int64_t(c[0]) + c[1] + c[2] + c[3]), rg(int64_t(c[0]) - c[1] + c[2] - c[3]),
                        rg(int64_t(c[0]) + c[1] - c[2] - c[3]), rg(int64_t(c[0]) - c[1] - c[2] + c[3])};
  std::array<int64_t, 4> d{};
  // The final shift has no rounding term, so it floors. For f = 1, ls0 = 160 and qP 6 the result
  // is (160 * 2) >> 5 = 10.
  for (int k = 0; k < 4; ++k) d[k] = rg(((f[k] * ls0) * (int64_t(1) << (qP / 6))) >> 5);
  return d;
}

// ---- samples -------------------------------------------------------------------------
// A block area with its neighbours: x = -1 .. w + 8, y = -1 .. h - 1.
struct Area {
  int w = 16, h = 16;
  std::vector<int> v;
  Area() : Area(16, 16) {}
  // Ten extra columns hold one sample to the left and nine to the right; the extra row is the one
  // above. All samples start at 0.
  Area(int w_, int h_) : w(w_), h(h_), v(size_t(w_ + 10) * (h_ + 1), 0) {}
  // (-1, -1) is element 0, and for width 16 the row stride is 26, so (0, 0) is element 27. There
  // is no bounds check: x = w + 9 would land on column -1 of the next row.
  int& operator()(int x, int y) { return v[size_t(y + 1) * (w + 10) + (x + 1)]; }
  int operator()(int x, int y) const { return v[size_t(y + 1) * (w + 10) + (x + 1)]; }
};

// Neighbours of one block at (bx, by) of an Area, half the range where missing.
struct Neighbours {
  // True means present, the opposite sense of the edge flag bits.
  bool top, left, topLeft, topRight;
};

// Expects the prediction to be in the area already, and replaces it with the clipped sum.
inline void addResidual(Area& a, int bx, int by, int n, const int64_t* r, int bitDepth = 8) {
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) a(bx + x, by + y) = clip1(a(bx + x, by + y) + r[n * y + x], bitDepth);
}

// Intra4x4 prediction (the nine modes) of the block at (bx, by); missing
// samples read as half the range (the top-right as p[3, -1] when only it is
// missing). Returns true when the mode needed a missing neighbour.
inline bool predict4x4(Area& a, int bx, int by, int mode, Neighbours n, int bitDepth = 8) {
  const int half = halfRange(bitDepth);
  int P[13];  // P[0] = p[-1,-1], P[1..8] = p[0..7,-1]
  int L[4];
  const auto top = [&](int x) { return P[1 + x]; };
  const auto lf = [&](int y) { return y < 0 ? P[0] : L[y]; };
  P[0] = n.topLeft ? a(bx - 1, by - 1) : half;
  for (int x = 0; x < 4; ++x) P[1 + x] = n.top ? a(bx + x, by - 1) : half;
  // Reads P[4], the last sample directly above the block, so it has to follow the loop that fills
  // the top.
  for (int x = 4; x < 8; ++x) P[1 + x] = n.topRight ? a(bx + x, by - 1) : (n.top ? P[4] : half);
  for (int y = 0; y < 4; ++y) L[y] = n.left ? a(bx - 1, by + y) : half;
  // Joins the left column, corner and top row into one path, so the diagonal modes can step across
  // the corner: at(-1, -1) is the corner, and x is ignored when y is 0 or more.
  const auto at = [&](int x, int y) { return y < 0 ? (x < 0 ? P[0] : top(x)) : lf(y); };
  bool missing = false;
  int pred[4][4];
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      int v = 0;
      switch (mode) {
        case 0: v = top(x); break;
        case 1: v = lf(y); break;
        case 2: {
          int st = 0, sl = 0;
          for (int i = 0; i < 4; ++i) st += top(i), sl += lf(i);
          // Averages whichever sides are present: eight samples with rounding 4, four with
          // rounding 2, or the half range when there are none.
          v = n.top && n.left ? (st + sl + 4) >> 3 : n.top ? (st + 2) >> 2 : n.left ? (sl + 2) >> 2 : half;
          break;
        }
        case 3:
          // At (3, 3) the regular formula would need a ninth top sample, so the eighth is counted
          // three times.
          v = (x == 3 && y == 3) ? (top(6) + 3 * top(7) + 2) >> 2
                                 : (top(x + y) + 2 * top(x + y + 1) + top(x + y + 2) + 2) >> 2;
          break;
        case 4:
          if (x > y)
            v = (at(x - y - 2, -1) + 2 * at(x - y - 1, -1) + at(x - y, -1) + 2) >> 2;
          else if (x < y)
            v = (at(-1, y - x - 2) + 2 * at(-1, y - x - 1) + at(-1, y - x) + 2) >> 2;
          else
            v = (at(0, -1) + 2 * at(-1, -1) + at(-1, 0) + 2) >> 2;
          break;
        case 5: {
          // z selects the filter: even values average two samples, odd ones weight three, and -1
          // is centred on the corner. Smaller values occur only in column 0, so the left-column
          // formula there needs no x.
          const int z = 2 * x - y;
          if (z >= 0 && z % 2 == 0)
            v = (at(x - (y >> 1) - 1, -1) + at(x - (y >> 1), -1) + 1) >> 1;
          else if (z >= 0)
            v = (at(x - (y >> 1) - 2, -1) + 2 * at(x - (y >> 1) - 1, -1) + at(x - (y >> 1), -1) + 2) >> 2;
          else if (z == -1)
            v = (at(-1, 0) + 2 * at(-1, -1) + at(0, -1) + 2) >> 2;
          else
            v = (at(-1, y - 1) + 2 * at(-1, y - 2) + at(-1, y - 3) + 2) >> 2;
          break;
        }
        case 6: {
          // Mode 5 with rows and columns swapped; z below -1 occurs only in row 0 and reads the
          // top row.
          const int z = 2 * y - x;
          if (z >= 0 && z % 2 == 0)
            v = (at(-1, y - (x >> 1) - 1) + at(-1, y - (x >> 1)) + 1) >> 1;
          else if (z >= 0)
            v = (at(-1, y - (x >> 1) - 2) + 2 * at(-1, y - (x >> 1) - 1) + at(-1, y - (x >> 1)) + 2) >> 2;
          else if (z == -1)
            v = (at(-1, 0) + 2 * at(-1, -1) + at(0, -1) + 2) >> 2;
          else
            v = (at(x - 1, -1) + 2 * at(x - 2, -1) + at(x - 3, -1) + 2) >> 2;
          break;
        }
        case 7:
          // The start moves right by one sample for each two rows; even rows average two samples
          // and odd rows weight three.
          v = y % 2 == 0 ? (top(x + (y >> 1)) + top(x + (y >> 1) + 1) + 1) >> 1
                         : (top(x + (y >> 1)) + 2 * top(x + (y >> 1) + 1) + top(x + (y >> 1) + 2) + 2) >> 2;
          break;
        default: {
          // Runs down the left column and past its end: z = 5 weights the last sample three times,
          // and beyond that the last sample is repeated. At (1, 1), z = 3 uses left samples 1, 2
          // and 3.
          const int z = x + 2 * y;
          if (z > 5)
            v = lf(3);
          else if (z == 5)
            v = (lf(2) + 3 * lf(3) + 2) >> 2;
          else if (z % 2 == 0)
            v = (lf(y + (x >> 1)) + lf(y + (x >> 1) + 1) + 1) >> 1;
          else
            v = (lf(y + (x >> 1)) + 2 * lf(y + (x >> 1) + 1) + lf(y + (x >> 1) + 2) + 2) >> 2;
        }
      }
      pred[y][x] = v;
    }
  // Lists the neighbours each mode depends on. DC adapts to what is there, and an absent top-right
  // never counts, because it has a substitute.
  switch (mode) {
    case 0: case 3: case 7: missing = !n.top; break;
    case 1: case 8: missing = !n.left; break;
    case 4: case 5: case 6: missing = !n.top || !n.left || !n.topLeft; break;
    default: break;
  }
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) a(bx + x, by + y) = pred[y][x];
  return missing;
}

// Intra8x8 with the reference filter; missing samples read as half the
// range (the top-right as p[7, -1] when the top is there).
inline void predict8x8(Area& a, int bx, int by, int mode, Neighbours n, int bitDepth = 8) {
  const int half = halfRange(bitDepth);
  int p[16], tl, l[8];
  for (int x = 0; x < 8; ++x) p[x] = n.top ? a(bx + x, by - 1) : half;
  // Needs p[7] from the loop above when the top is there but the top-right is not.
  for (int x = 8; x < 16; ++x) p[x] = n.topRight ? a(bx + x, by - 1) : (n.top ? p[7] : half);
  tl = n.topLeft ? a(bx - 1, by - 1) : half;
  for (int y = 0; y < 8; ++y) l[y] = n.left ? a(bx - 1, by + y) : half;
  // Filtering: the top row only when all 16 samples are there (the top-right
  // counts once substituted), the left column when all 8 are.
  int fp[16], ftl = tl, fl[8];
  // Unfiltered copies are the default, so a side that is missing keeps its half-range value.
  for (int x = 0; x < 16; ++x) fp[x] = p[x];
  for (int y = 0; y < 8; ++y) fl[y] = l[y];
  // The filter reads from p and writes to fp, so no filtered sample feeds the next one. At the
  // ends, where a neighbour lacks, the end sample takes its weight and counts three times.
  if (n.top) {
    fp[0] = n.topLeft ? (tl + 2 * p[0] + p[1] + 2) >> 2 : (3 * p[0] + p[1] + 2) >> 2;
    for (int x = 1; x < 15; ++x) fp[x] = (p[x - 1] + 2 * p[x] + p[x + 1] + 2) >> 2;
    fp[15] = (p[14] + 3 * p[15] + 2) >> 2;
  }
  // The corner is smoothed with the sides that exist: a missing side's weight goes to the corner
  // itself. With neither side, or without a corner, ftl stays as it was.
  if (n.topLeft) {
    if (!n.top && n.left)
      ftl = (3 * tl + l[0] + 2) >> 2;
    else if (n.top && !n.left)
      ftl = (3 * tl + p[0] + 2) >> 2;
    else if (n.top && n.left)
      ftl = (p[0] + 2 * tl + l[0] + 2) >> 2;
  }
  if (n.left) {
    fl[0] = n.topLeft ? (tl + 2 * l[0] + l[1] + 2) >> 2 : (3 * l[0] + l[1] + 2) >> 2;
    for (int y = 1; y < 7; ++y) fl[y] = (l[y - 1] + 2 * l[y] + l[y + 1] + 2) >> 2;
    fl[7] = (l[6] + 3 * l[7] + 2) >> 2;
  }
  // Same corner-crossing path as in predict4x4, but over the filtered samples.
  const auto at = [&](int x, int y) { return y < 0 ? (x < 0 ? ftl : fp[x]) : fl[y]; };
  int pred[8][8];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      int v = 0;
      switch (mode) {
        case 0: v = fp[x]; break;
        case 1: v = fl[y]; break;
        case 2: {
          int st = 0, sl = 0;
          for (int i = 0; i < 8; ++i) st += fp[i], sl += fl[i];
          // Uses the filtered samples, sixteen with rounding 8 or eight with rounding 4.
          v = n.top && n.left ? (st + sl + 8) >> 4 : n.top ? (st + 4) >> 3 : n.left ? (sl + 4) >> 3 : half;
          break;
        }
        case 3:
          // The regular formula would reach fp[16] at (7, 7), one past the array, hence the
          // special case.
          v = (x == 7 && y == 7) ? (fp[14] + 3 * fp[15] + 2) >> 2
                                 : (fp[x + y] + 2 * fp[x + y + 1] + fp[x + y + 2] + 2) >> 2;
          break;
        case 4:
          if (x > y)
            v = (at(x - y - 2, -1) + 2 * at(x - y - 1, -1) + at(x - y, -1) + 2) >> 2;
          else if (x < y)
            v = (at(-1, y - x - 2) + 2 * at(-1, y - x - 1) + at(-1, y - x) + 2) >> 2;
          else
            v = (at(0, -1) + 2 * at(-1, -1) + at(-1, 0) + 2) >> 2;
          break;
        case 5: {
          // Here z below -1 also occurs right of column 0, so the left index includes 2 * x: at
          // (1, 5), z = -3 reads left samples 2, 1 and 0.
          const int z = 2 * x - y;
          if (z >= 0 && z % 2 == 0)
            v = (at(x - (y >> 1) - 1, -1) + at(x - (y >> 1), -1) + 1) >> 1;
          else if (z >= 0)
            v = (at(x - (y >> 1) - 2, -1) + 2 * at(x - (y >> 1) - 1, -1) + at(x - (y >> 1), -1) + 2) >> 2;
          else if (z == -1)
            v = (at(-1, 0) + 2 * at(-1, -1) + at(0, -1) + 2) >> 2;
          else
            v = (at(-1, y - 2 * x - 1) + 2 * at(-1, y - 2 * x - 2) + at(-1, y - 2 * x - 3) + 2) >> 2;
          break;
        }
        case 6: {
          // The mirror of mode 5, with 2 * y in the top-row index for the same reason.
          const int z = 2 * y - x;
          if (z >= 0 && z % 2 == 0)
            v = (at(-1, y - (x >> 1) - 1) + at(-1, y - (x >> 1)) + 1) >> 1;
          else if (z >= 0)
            v = (at(-1, y - (x >> 1) - 2) + 2 * at(-1, y - (x >> 1) - 1) + at(-1, y - (x >> 1)) + 2) >> 2;
          else if (z == -1)
            v = (at(-1, 0) + 2 * at(-1, -1) + at(0, -1) + 2) >> 2;
          else
            v = (at(x - 2 * y - 1, -1) + 2 * at(x - 2 * y - 2, -1) + at(x - 2 * y - 3, -1) + 2) >> 2;
          break;
        }
        case 7:
          v = y % 2 == 0 ? (fp[x + (y >> 1)] + fp[x + (y >> 1) + 1] + 1) >> 1
                         : (fp[x + (y >> 1)] + 2 * fp[x + (y >> 1) + 1] + fp[x + (y >> 1) + 2] + 2) >> 2;
          break;
        default: {
          // The end of the left column is reached at z = 13, which weights the last sample three
          // times; larger values repeat it.
          const int z = x + 2 * y;
          if (z > 13)
            v = fl[7];
          else if (z == 13)
            v = (fl[6] + 3 * fl[7] + 2) >> 2;
          else if (z % 2 == 0)
            v = (fl[y + (x >> 1)] + fl[y + (x >> 1) + 1] + 1) >> 1;
          else
            v = (fl[y + (x >> 1)] + 2 * fl[y + (x >> 1) + 1] + fl[y + (x >> 1) + 2] + 2) >> 2;
        }
      }
      pred[y][x] = v;
    }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) a(bx + x, by + y) = pred[y][x];
}

// Intra16x16 (0 vertical, 1 horizontal, 2 DC, 3 plane); the caller gives
// only modes whose neighbours exist.
inline void predict16x16(Area& a, int mode, bool top, bool left, int bitDepth = 8) {
  const int half = halfRange(bitDepth);
  int pred[16][16];
  int st = 0, sl = 0;
  for (int i = 0; i < 16; ++i) {
    // Missing sides are left out of the sums, so the DC case below must divide by the number of
    // samples actually added.
    if (top) st += a(i, -1);
    if (left) sl += a(-1, i);
  }
  int H = 0, V = 0;
  if (mode == 3)
    for (int k = 0; k < 8; ++k) {
      // At k = 7 the second index is -1, so both gradients read the corner sample; plane mode
      // therefore needs it besides top and left.
      H += (k + 1) * (a(8 + k, -1) - a(6 - k, -1));
      V += (k + 1) * (a(-1, 8 + k) - a(-1, 6 - k));
    }
  // Computed for each mode but used by plane alone. With all neighbours at 100 both slopes are 0,
  // A is 3200, and each sample is (3200 + 16) >> 5 = 100.
  const int A = 16 * (a(-1, 15) + a(15, -1)), b = (5 * H + 32) >> 6, c = (5 * V + 32) >> 6;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      switch (mode) {
        case 0: pred[y][x] = a(x, -1); break;
        case 1: pred[y][x] = a(-1, y); break;
        case 2:
          pred[y][x] = top && left ? (st + sl + 16) >> 5 : top ? (st + 8) >> 4 : left ? (sl + 8) >> 4 : half;
          break;
        // The one mode that extrapolates, so the one that can leave the sample range and needs
        // clipping.
        default: pred[y][x] = clip1((A + b * (x - 7) + c * (y - 7) + 16) >> 5, bitDepth);
      }
    }
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) a(x, y) = pred[y][x];
}

// Chroma DC of the 4x4 block at (xO, yO), the left column's availability
// given per half (the split-left forms; otherwise both equal).
inline int chromaDcBlock(const Area& a, int xO, int yO, bool top, bool leftUpper, bool leftLower, int bitDepth = 8) {
  // The upper or lower flag is chosen by the block's half of the plane height, so one column of
  // blocks can mix present and missing left neighbours.
  const bool left = yO < a.h / 2 ? leftUpper : leftLower;
  const int half = halfRange(bitDepth);
  int st = 0, sl = 0;
  for (int i = 0; i < 4; ++i) {
    if (top) st += a(xO + i, -1);
    if (left) sl += a(-1, yO + i);
  }
  // The corner block, and blocks away from both edges, average both sides when they can.
  if ((xO == 0 && yO == 0) || (xO > 0 && yO > 0)) {
    if (top && left) return (st + sl + 4) >> 3;
    if (left) return (sl + 2) >> 2;
    if (top) return (st + 2) >> 2;
    return half;
  }
  // Blocks along the top edge prefer the samples above and fall back to the left; the remaining
  // ones, along the left edge, do the reverse.
  if (xO > 0) {  // yO == 0
    if (top) return (st + 2) >> 2;
    if (left) return (sl + 2) >> 2;
    return half;
  }
  if (left) return (sl + 2) >> 2;
  if (top) return (st + 2) >> 2;
  return half;
}

// Chroma (0 DC, 1 horizontal, 2 vertical, 3 plane) of one plane: 8x8 for
// 4:2:0, 8 wide and 16 tall (an area of height 16) for 4:2:2.
inline void predictChroma(Area& a, int mode, bool top, bool leftUpper, bool leftLower, int bitDepth = 8) {
  // yCF is the vertical correction for the tall 4:2:2 plane: it lengthens the vertical gradient
  // and moves its centre down by 4 rows.
  const int h = a.h, yCF = h == 16 ? 4 : 0;
  int pred[16][8];
  int H = 0, V = 0;
  if (mode == 3) {
    // The last term of each gradient reads the corner: 2 - 3 = -1 across, and 2 + yCF - (3 + yCF)
    // = -1 down.
    for (int k = 0; k < 4; ++k) H += (k + 1) * (a(4 + k, -1) - a(2 - k, -1));
    for (int k = 0; k < 4 + yCF; ++k) V += (k + 1) * (a(-1, 4 + yCF + k) - a(-1, 2 + yCF - k));
  }
  // The slope factor depends on the length of the side: 34 for 8 samples, 5 for 16. Across is
  // always 8 wide, so only the vertical factor varies.
  const int A = 16 * (a(-1, h - 1) + a(7, -1)), b = (34 * H + 32) >> 6, c = ((yCF ? 5 : 34) * V + 32) >> 6;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 8; ++x) {
      switch (mode) {
        // The masks give the origin of the 4x4 block that holds the sample: (6, 9) maps to (4, 8).
        case 0: pred[y][x] = chromaDcBlock(a, x & 4, y & ~3, top, leftUpper, leftLower, bitDepth); break;
        case 1: pred[y][x] = a(-1, y); break;
        case 2: pred[y][x] = a(x, -1); break;
        default: pred[y][x] = clip1((A + b * (x - 3) + c * (y - 3 - yCF) + 16) >> 5, bitDepth);
      }
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 8; ++x) a(x, y) = pred[y][x];
}

// Neighbours of Intra4x4 block k of a 16x16 area (or a 16x8 half) from the
// macroblock neighbours (true = present).
struct MbNeighbours {
  bool left, top, topLeft, topRight;
};

}  // namespace model
