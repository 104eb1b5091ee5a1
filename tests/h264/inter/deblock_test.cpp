// H.264 deblocking: every export against a line-by-line model of the edge
// filter with each form's filter-choice rules, argument checks, read areas,
// fixed answers, and the vector kernels against their plain forms.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "data/deblock_tables.h"
#include "h264/inter/deblock_kernels.h"
#include "support/test_support.h"
#include "zorvc/h264_deblock.h"

namespace {
using namespace deblock_tables;

// ---- model: one line across an edge ------------------------------------------------------
struct LineSpec {
  ptrdiff_t q0, inc;  // element offset of q0 from pSrcDst; distance between samples across the edge
  int bS, tc0, alpha, beta;
  bool strong, luma;
};

int clip3(int lo, int hi, int v) { return v < lo ? lo : (v > hi ? hi : v); }

// Returns whether the line passed the alpha and beta tests.
template <class T>
bool filterLine(T* plane, const LineSpec& l, int maxVal) {
  if (l.bS == 0) return false;
  T* q = plane + l.q0;
  auto s = [&](int i) -> T& { return q[i * l.inc]; };  // p_k = s(-1-k), q_k = s(k)
  const int p0 = s(-1), p1 = s(-2), q0 = s(0), q1 = s(1);
  const int alpha = l.alpha, beta = l.beta;
  if (!(std::abs(p0 - q0) < alpha && std::abs(p1 - p0) < beta && std::abs(q1 - q0) < beta)) return false;
  if (!l.luma) {
    if (l.strong) {
      s(-1) = T((2 * p1 + p0 + q1 + 2) >> 2);
      s(0) = T((2 * q1 + q0 + p1 + 2) >> 2);
    } else {
      const int tc = l.tc0 + 1;
      const int delta = clip3(-tc, tc, (((q0 - p0) << 2) + (p1 - q1) + 4) >> 3);
      s(-1) = T(clip3(0, maxVal, p0 + delta));
      s(0) = T(clip3(0, maxVal, q0 - delta));
    }
    return true;
  }
  const int p2 = s(-3), q2 = s(2);
  const bool ap = std::abs(p2 - p0) < beta, aq = std::abs(q2 - q0) < beta;
  if (l.strong) {
    const int p3 = s(-4), q3 = s(3);
    const bool near = std::abs(p0 - q0) < ((alpha >> 2) + 2);
    if (ap && near) {
      s(-1) = T((p2 + 2 * p1 + 2 * p0 + 2 * q0 + q1 + 4) >> 3);
      s(-2) = T((p2 + p1 + p0 + q0 + 2) >> 2);
      s(-3) = T((2 * p3 + 3 * p2 + p1 + p0 + q0 + 4) >> 3);
    } else {
      s(-1) = T((2 * p1 + p0 + q1 + 2) >> 2);
    }
    if (aq && near) {
      s(0) = T((p1 + 2 * p0 + 2 * q0 + 2 * q1 + q2 + 4) >> 3);
      s(1) = T((p0 + q0 + q1 + q2 + 2) >> 2);
      s(2) = T((2 * q3 + 3 * q2 + q1 + q0 + p0 + 4) >> 3);
    } else {
      s(0) = T((2 * q1 + q0 + p1 + 2) >> 2);
    }
    return true;
  }
  const int tc = l.tc0 + ap + aq;
  const int delta = clip3(-tc, tc, (((q0 - p0) << 2) + (p1 - q1) + 4) >> 3);
  s(-1) = T(clip3(0, maxVal, p0 + delta));
  s(0) = T(clip3(0, maxVal, q0 - delta));
  if (ap) s(-2) = T(p1 + clip3(-l.tc0, l.tc0, (p2 + ((p0 + q0 + 1) >> 1) - (p1 << 1)) >> 1));
  if (aq) s(1) = T(q1 + clip3(-l.tc0, l.tc0, (q2 + ((p0 + q0 + 1) >> 1) - (q1 << 1)) >> 1));
  return true;
}

// ---- forms: lines in filtering order, with each form's filter choice ------------------------
struct Params {
  int bitDepth = 8;
  uint8_t bs[16];
  int alpha[4], beta[4], thr[16];
};
using Lines = std::vector<LineSpec>;

bool four(const Params& P, int from, int n) {
  for (int i = from; i < from + n; ++i)
    if (P.bs[i] != 4) return false;
  return true;
}

void lumaVer8(Lines& v, ptrdiff_t s, const Params& P) {
  for (int k = 0; k < 4; ++k)
    for (int r = 0; r < 16; ++r) {
      const int g = 4 * k + r / 4;
      const bool strong = k == 0 && four(P, 2 * (r / 8), 2);
      v.push_back({r * s + 4 * k, 1, P.bs[g], P.thr[g], P.alpha[k > 0], P.beta[k > 0], strong, true});
    }
}
void lumaHor8(Lines& v, ptrdiff_t s, const Params& P) {
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 16; ++c) {
      const int g = 4 * k + c / 4;
      v.push_back({4 * k * s + c, s, P.bs[g], P.thr[g], P.alpha[k > 0], P.beta[k > 0], k == 0 && four(P, 0, 4), true});
    }
}
// MBAFF forms: one alpha and beta; `rowsPerBs` rows share a bS.
void mbaffLines(Lines& v, ptrdiff_t s, const Params& P, int rows, bool luma) {
  const int per = luma ? 2 : 1;
  for (int r = 0; r < rows; ++r)
    v.push_back({r * s, 1, P.bs[r / per], P.thr[r / per], P.alpha[0], P.beta[0], P.bs[r / per] == 4, luma});
}
void lumaMbaff(Lines& v, ptrdiff_t s, const Params& P) { mbaffLines(v, s, P, 8, true); }
void chromaMbaff(Lines& v, ptrdiff_t s, const Params& P) { mbaffLines(v, s, P, 4, false); }

// 4:2:0 chroma, 8-bit: planes = 1 (planar) or 2 (interleaved, Cb even bytes);
// rec: Cr parameters from the record layout; perHalf: the interleaved
// horizontal rule (each half of edge 0 by its own two bS).
void chroma420(Lines& v, ptrdiff_t s, const Params& P, bool vertical, int planes, bool rec, bool perHalf) {
  for (int pl = 0; pl < planes; ++pl)
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < 8; ++i) {
        const int b = P.bs[8 * k + i / 2];
        const int t = P.thr[(rec ? 8 * pl : 0) + 4 * k + i / 2];
        const int a = rec ? 2 * pl + k : k;
        const bool strong = k == 0 && (perHalf ? four(P, 2 * (i / 4), 2) : four(P, 0, 4));
        const ptrdiff_t q0 = vertical ? i * s + 4 * k * planes + pl : 4 * k * s + i * planes + pl;
        v.push_back({q0, vertical ? planes : s, b, t, P.alpha[a], P.beta[a], strong, false});
      }
}
void chromaVer8(Lines& v, ptrdiff_t s, const Params& P) { chroma420(v, s, P, true, 1, false, false); }
void chromaHor8(Lines& v, ptrdiff_t s, const Params& P) { chroma420(v, s, P, false, 1, false, false); }
void chromaVerC2(Lines& v, ptrdiff_t s, const Params& P) { chroma420(v, s, P, true, 2, false, false); }
void chromaHorC2(Lines& v, ptrdiff_t s, const Params& P) { chroma420(v, s, P, false, 2, false, true); }
void chromaVerC2I(Lines& v, ptrdiff_t s, const Params& P) { chroma420(v, s, P, true, 2, true, false); }
void chromaHorC2I(Lines& v, ptrdiff_t s, const Params& P) { chroma420(v, s, P, false, 2, true, true); }

// 16-bit luma: strong wherever bS is 4.
void lumaVer16(Lines& v, ptrdiff_t s, const Params& P) {
  for (int k = 0; k < 4; ++k)
    for (int r = 0; r < 16; ++r) {
      const int g = 4 * k + r / 4;
      v.push_back({r * s + 4 * k, 1, P.bs[g], P.thr[g], P.alpha[k > 0], P.beta[k > 0], P.bs[g] == 4, true});
    }
}
void lumaHor16(Lines& v, ptrdiff_t s, const Params& P) {
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 16; ++c) {
      const int g = 4 * k + c / 4;
      v.push_back({4 * k * s + c, s, P.bs[g], P.thr[g], P.alpha[k > 0], P.beta[k > 0], P.bs[g] == 4, true});
    }
}
void chromaVer16(Lines& v, ptrdiff_t s, const Params& P) {
  for (int k = 0; k < 2; ++k)
    for (int r = 0; r < 8; ++r) {
      const int b = P.bs[8 * k + r / 2];
      v.push_back({r * s + 4 * k, 1, b, P.thr[4 * k + r / 2], P.alpha[k], P.beta[k], b == 4, false});
    }
}
// Strong per column of edge 0 whose bS is 4 (never on the internal edge).
void chromaHor16(Lines& v, ptrdiff_t s, const Params& P) {
  for (int k = 0; k < 2; ++k)
    for (int c = 0; c < 8; ++c) {
      const int b = P.bs[8 * k + c / 2];
      v.push_back({4 * k * s + c, s, b, P.thr[4 * k + c / 2], P.alpha[k], P.beta[k], k == 0 && b == 4, false});
    }
}
void chroma422Ver(Lines& v, ptrdiff_t s, const Params& P) {
  for (int k = 0; k < 2; ++k)
    for (int r = 0; r < 16; ++r) {
      const int b = P.bs[8 * k + r / 4];
      v.push_back({r * s + 4 * k, 1, b, P.thr[4 * k + r / 4], P.alpha[k], P.beta[k], b == 4, false});
    }
}
// Strong per segment whose bS is 4, on every edge.
void chroma422Hor(Lines& v, ptrdiff_t s, const Params& P) {
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 8; ++c) {
      const int g = 4 * k + c / 2;
      v.push_back({4 * k * s + c, s, P.bs[g], P.thr[g], P.alpha[k > 0], P.beta[k > 0], P.bs[g] == 4, false});
    }
}

using EdgeFn = ZorStatus (*)(uint8_t*, int32_t, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*);
using MbaffFn = ZorStatus (*)(uint8_t*, int32_t, uint32_t, uint32_t, const uint8_t*, const uint8_t*);
using Rec8Fn = ZorStatus (*)(const DeblockEdgeArgs*);
using Rec16Fn = ZorStatus (*)(const DeblockEdge16uArgs*);

struct Form {
  const char* name;
  EdgeFn edge;
  MbaffFn mbaff;
  Rec8Fn rec8;
  Rec16Fn rec16;
  void (*lines)(Lines&, ptrdiff_t, const Params&);
  int rowMin, rowMax, colMin, colMax;  // samples read, relative to pSrcDst
  int nAlpha, nThr, nBs;               // values the form reads
  int colShift;                        // column -> 4-sample block (3 for interleaved bytes)
  bool chromaMbaff16 = false;          // tests its arrays before alpha and beta
  bool wide() const { return rec16 != nullptr; }
  int pointers() const { return mbaff ? 3 : (edge ? 5 : 6); }
};

// clang-format off
const Form kForms[] = {
    {"LumaVer8", zoriFilterDeblockingLuma_VerEdge_H264_8u_C1IR, nullptr, nullptr, nullptr, lumaVer8, 0, 15, -4, 15, 2, 16, 16, 2},
    {"LumaHor8", zoriFilterDeblockingLuma_HorEdge_H264_8u_C1IR, nullptr, nullptr, nullptr, lumaHor8, -4, 14, 0, 15, 2, 16, 16, 2},
    {"LumaMbaff8", nullptr, zoriFilterDeblockingLuma_VerEdge_MBAFF_H264_8u_C1IR, nullptr, nullptr, lumaMbaff, 0, 7, -4, 3, 1, 4, 4, 2},
    {"ChromaVer8", zoriFilterDeblockingChroma_VerEdge_H264_8u_C1IR, nullptr, nullptr, nullptr, chromaVer8, 0, 7, -2, 5, 2, 8, 16, 2},
    {"ChromaHor8", zoriFilterDeblockingChroma_HorEdge_H264_8u_C1IR, nullptr, nullptr, nullptr, chromaHor8, -2, 5, 0, 7, 2, 8, 16, 2},
    {"ChromaVerC2IR", zoriFilterDeblockingChroma_VerEdge_H264_8u_C2IR, nullptr, nullptr, nullptr, chromaVerC2, 0, 7, -4, 11, 2, 8, 16, 3},
    {"ChromaHorC2IR", zoriFilterDeblockingChroma_HorEdge_H264_8u_C2IR, nullptr, nullptr, nullptr, chromaHorC2, -2, 5, 0, 15, 2, 8, 16, 3},
    {"ChromaVerC2I", nullptr, nullptr, zoriFilterDeblockingChroma_VerEdge_H264_8u_C2I, nullptr, chromaVerC2I, 0, 7, -4, 11, 4, 16, 16, 3},
    {"ChromaHorC2I", nullptr, nullptr, zoriFilterDeblockingChroma_HorEdge_H264_8u_C2I, nullptr, chromaHorC2I, -2, 5, 0, 15, 4, 16, 16, 3},
    {"ChromaMbaff8", nullptr, zoriFilterDeblockingChroma_VerEdge_MBAFF_H264_8u_C1IR, nullptr, nullptr, chromaMbaff, 0, 3, -2, 1, 1, 4, 4, 2},
    {"Chroma422Ver8", nullptr, nullptr, zoriFilterDeblockingChroma422VerEdge_H264_8u_C1IR, nullptr, chroma422Ver, 0, 15, -2, 5, 2, 8, 12, 2},
    {"Chroma422Hor8", nullptr, nullptr, zoriFilterDeblockingChroma422HorEdge_H264_8u_C1IR, nullptr, chroma422Hor, -2, 13, 0, 7, 2, 16, 16, 2},
    {"LumaVer16", nullptr, nullptr, nullptr, zoriFilterDeblockingLumaVerEdge_H264_16u_C1IR, lumaVer16, 0, 15, -4, 15, 2, 16, 16, 2},
    {"LumaHor16", nullptr, nullptr, nullptr, zoriFilterDeblockingLumaHorEdge_H264_16u_C1IR, lumaHor16, -4, 15, 0, 15, 2, 16, 16, 2},
    {"LumaMbaff16", nullptr, nullptr, nullptr, zoriFilterDeblockingLumaVerEdgeMBAFF_H264_16u_C1IR, lumaMbaff, 0, 7, -4, 3, 1, 4, 4, 2},
    {"ChromaVer16", nullptr, nullptr, nullptr, zoriFilterDeblockingChromaVerEdge_H264_16u_C1IR, chromaVer16, 0, 7, -2, 5, 2, 8, 12, 2},
    {"ChromaHor16", nullptr, nullptr, nullptr, zoriFilterDeblockingChromaHorEdge_H264_16u_C1IR, chromaHor16, -2, 5, 0, 7, 2, 8, 12, 2},
    {"ChromaMbaff16", nullptr, nullptr, nullptr, zoriFilterDeblockingChromaVerEdgeMBAFF_H264_16u_C1IR, chromaMbaff, 0, 3, -2, 1, 1, 4, 4, 2, true},
    {"Chroma422Ver16", nullptr, nullptr, nullptr, zoriFilterDeblockingChroma422VerEdge_H264_16u_C1IR, chroma422Ver, 0, 15, -2, 5, 2, 8, 12, 2},
    {"Chroma422Hor16", nullptr, nullptr, nullptr, zoriFilterDeblockingChroma422HorEdge_H264_16u_C1IR, chroma422Hor, -2, 13, 0, 7, 2, 16, 16, 2},
};
// clang-format on

// Calls a form with its arrays built from P; pointer number `nullAt` of the
// form's check order (0 = the first tested) is passed as null.
ZorStatus invoke(const Form& f, void* plane, int32_t step, const Params& P, int nullAt = -1) {
  uint8_t a8[4], b8[4], t8[16];
  uint16_t a16[4], b16[4], t16[16];
  for (int i = 0; i < 4; ++i) {
    a8[i] = uint8_t(P.alpha[i]), b8[i] = uint8_t(P.beta[i]);
    a16[i] = uint16_t(P.alpha[i]), b16[i] = uint16_t(P.beta[i]);
  }
  for (int i = 0; i < 16; ++i) t8[i] = uint8_t(P.thr[i]), t16[i] = uint16_t(P.thr[i]);
  auto nul = [&](int i, auto* p) { return i == nullAt ? nullptr : p; };
  if (f.edge)
    return f.edge(nul(0, static_cast<uint8_t*>(plane)), step, nul(1, a8), nul(2, b8), nul(3, t8), nul(4, P.bs));
  if (f.mbaff)
    return f.mbaff(nul(0, static_cast<uint8_t*>(plane)), step, uint32_t(P.alpha[0]), uint32_t(P.beta[0]), nul(1, t8),
                   nul(2, P.bs));
  if (f.rec8) {
    const DeblockEdgeArgs r = {
        nul(1, static_cast<uint8_t*>(plane)), step, nul(2, a8), nul(3, b8), nul(4, t8), nul(5, P.bs)};
    return f.rec8(nul(0, &r));
  }
  DeblockEdge16uArgs r;
  if (f.chromaMbaff16)
    r = {nul(1, static_cast<uint16_t*>(plane)), step, nul(4, a16), nul(5, b16), nul(2, t16), nul(3, P.bs), P.bitDepth};
  else
    r = {nul(1, static_cast<uint16_t*>(plane)), step, nul(2, a16), nul(3, b16), nul(4, t16), nul(5, P.bs), P.bitDepth};
  return f.rec16(nul(0, &r));
}

// ---- parameters and samples -----------------------------------------------------------------
// alpha, beta and tc0 from the tables at indexA / indexB, scaled to the bit
// depth; bS patterns mix random values with the uniform ones of real edges.
Params randomParams(const Form& f, int rung = -1) {
  Params P;
  P.bitDepth = f.wide() ? int(zt::randInt(8, 14)) : 8;
  const int scale = 1 << (P.bitDepth - 8);
  const int mode = int(zt::randInt(0, 5));
  for (int i = 0; i < 16; ++i) {
    switch (mode) {
      case 0:
        P.bs[i] = 4;
        break;
      case 1:
        P.bs[i] = uint8_t(i < 4 ? 4 : zt::randInt(0, 3));
        break;
      case 2:
        P.bs[i] = uint8_t(zt::randInt(0, 1) * 4);
        break;
      default:
        P.bs[i] = uint8_t(zt::randInt(0, 4));
        break;
    }
  }
  for (int i = 0; i < 4; ++i) {
    // A rung of the ladder 0..51 fixes indexA up to a small spread per edge.
    const int indexA = rung < 0 ? int(zt::randInt(0, 51)) : clip3(0, 51, rung % 52 + int(zt::randInt(-2, 2)));
    const int indexB = clip3(0, 51, indexA + int(zt::randInt(-6, 6)));
    P.alpha[i] = kAlpha[indexA] * scale;
    P.beta[i] = kBeta[indexB] * scale;
    for (int j = 0; j < 4; ++j) {
      const int b = P.bs[(4 * i + j) % 16];
      P.thr[(4 * i + j) % 16] = kTc0[indexA][b == 0 ? 0 : (b > 3 ? 2 : b - 1)] * scale;
    }
  }
  for (int i = f.nBs; i < 16; ++i) P.bs[i] = uint8_t(zt::randInt(0, 255));  // never read
  // 4:2:0 chroma reads bytes 0..3 and 8..11 of the luma bS array only.
  const bool chroma420 = std::strncmp(f.name, "Chroma", 6) == 0 && !std::strstr(f.name, "422") && f.nBs != 4;
  if (chroma420)
    for (int i : {4, 5, 6, 7, 12, 13, 14, 15}) P.bs[i] = uint8_t(zt::randInt(0, 255));
  return P;
}

// A plane of blocky texture: 4x4 blocks offset by up to twice alpha, noise
// of about beta, some planes near the ends of the range.
template <class T>
void fillTexture(T* plane, ptrdiff_t step, const Form& f, const Params& P, bool pureNoise) {
  const int maxVal = (1 << P.bitDepth) - 1;
  const int scale = 1 << (P.bitDepth - 8);
  const int alpha = std::max(P.alpha[0], P.alpha[1]) + 1, beta = std::max(P.beta[0], P.beta[1]) + 1;
  const int where = int(zt::randInt(0, 3));
  const int base = where == 0 ? 4 * scale : (where == 1 ? maxVal - 4 * scale : int(zt::randInt(0, maxVal)));
  int offs[8][8];
  for (auto& row : offs)
    for (int& o : row) o = zt::randInt(0, 4) == 0 ? 0 : int(zt::randInt(-2 * alpha, 2 * alpha));
  for (int r = f.rowMin; r <= f.rowMax; ++r)
    for (int c = f.colMin; c <= f.colMax; ++c) {
      int v = pureNoise ? int(zt::randInt(0, maxVal))
                        : base + offs[(r + 4) >> 2][(c + 8) >> f.colShift] + int(zt::randInt(-beta / 2, beta / 2));
      plane[r * step + c] = T(clip3(0, maxVal, v));
    }
}

// A guarded buffer holding the read area of a form with row step `step`
// (negative allowed) and a start misaligned by `mis` bytes.
template <class T>
struct Area {
  Area(const Form& f, int step, int mis)
      : rows(f.rowMax - f.rowMin + 1),
        absStep(std::abs(step)),
        buf(size_t(rows - 1) * absStep + (f.colMax - f.colMin + 1), size_t(mis)) {
    const int topRow = step > 0 ? f.rowMin : f.rowMax;
    origin = buf.data() - ptrdiff_t(topRow) * step - f.colMin;
  }
  int rows, absStep;
  zt::Guarded<T> buf;
  T* origin;
};

// The export on one copy, the model on another: the whole buffers agree.
// Counts the lines with bS > 0 that the model filtered and left alone.
template <class T>
void checkAgainstModel(const Form& f, const Params& P, int step, int mis, bool pureNoise, int (&count)[2]) {
  Area<T> got(f, step, mis), want(f, step, mis);
  fillTexture(got.origin, step, f, P, pureNoise);
  std::memcpy(want.buf.data(), got.buf.data(), got.buf.bytes());
  ASSERT_EQ(invoke(f, got.origin, step, P), StatusOk);
  Lines lines;
  f.lines(lines, step, P);
  const int maxVal = (1 << P.bitDepth) - 1;
  // The MBAFF early exits (alpha 0, all bS 0) agree with filtering.
  for (const LineSpec& l : lines)
    if (l.bS) ++count[filterLine(want.origin, l, maxVal)];
  ASSERT_TRUE(got.buf.guardsIntact()) << f.name;
  ASSERT_EQ(std::memcmp(got.buf.data(), want.buf.data(), got.buf.bytes()), 0)
      << f.name << " step " << step << " misalign " << mis << " bitDepth " << P.bitDepth;
}

template <class T>
void sweepForm(const Form& f) {
  const int width = f.colMax - f.colMin + 1;
  const int steps[] = {width, width + 3, 64, -(width + 5)};
  int count[2] = {0, 0};
  for (int trial = 0; trial < 416; ++trial) {
    const Params P = randomParams(f, trial);
    const int step = steps[trial % 4];
    // Every misalignment that keeps the samples' own alignment.
    checkAgainstModel<T>(f, P, step, int((trial % 16) & ~(sizeof(T) - 1)), trial % 7 == 0, count);
    if (::testing::Test::HasFatalFailure()) return;
  }
  // The data exercises both filtered and unfiltered lines.
  EXPECT_GT(count[1], count[0] / 4) << f.name;
  EXPECT_GT(count[0], count[1] / 4) << f.name;
}

class DeblockForms : public ::testing::TestWithParam<int> {};

TEST_P(DeblockForms, MatchLineModel) {
  const Form& f = kForms[GetParam()];
  zt::reseed(100 + GetParam());
  if (f.wide())
    sweepForm<uint16_t>(f);
  else
    sweepForm<uint8_t>(f);
}

// Each pointer null in turn: -8 and no sample written, also when the MBAFF
// early exits (alpha 0, bS all 0) would otherwise apply.
TEST_P(DeblockForms, NullPointersFirst) {
  const Form& f = kForms[GetParam()];
  zt::reseed(200 + GetParam());
  for (int earlyExit = 0; earlyExit < 2; ++earlyExit)
    for (int i = 0; i < f.pointers(); ++i) {
      Params P = randomParams(f);
      if (earlyExit) P.alpha[0] = 0;
      std::vector<uint16_t> plane(64 * 24, 0x5A5A);
      void* origin = plane.data() + 64 * 4 + 8;
      zt::Snapshot snap;
      snap.add(plane.data(), plane.size() * 2);
      EXPECT_STATUS_NOTHING_WRITTEN(invoke(f, origin, 32, P, i), StatusNullPointer, snap);
    }
}

// All bS 0 (and, for MBAFF forms, alpha 0): OK without touching the plane,
// here a pointer to an inaccessible page.
TEST_P(DeblockForms, NothingToFilterReadsNothing) {
  const Form& f = kForms[GetParam()];
  zt::reseed(300 + GetParam());
  zt::GuardPage page(64);
  void* forbidden = page.data() + page.size();  // first byte of the protected page
  Params P = randomParams(f);
  for (uint8_t& b : P.bs) b = 0;
  EXPECT_EQ(invoke(f, forbidden, 64, P), StatusOk);
  if (f.nBs == 4 && f.nAlpha == 1) {
    P = randomParams(f);
    P.bs[0] = 2;
    P.alpha[0] = 0;
    EXPECT_EQ(invoke(f, forbidden, 64, P), StatusOk);
  }
}

// The read area ends right before a protected page (and starts right after
// one): no read outside it.
TEST_P(DeblockForms, ReadsStayInArea) {
  const Form& f = kForms[GetParam()];
  zt::reseed(400 + GetParam());
  const int es = f.wide() ? 2 : 1;
  const int width = f.colMax - f.colMin + 1, rows = f.rowMax - f.rowMin + 1;
  for (int trial = 0; trial < 40; ++trial) {
    const int step = width + int(zt::randInt(0, 3));
    const size_t bytes = size_t((rows - 1) * step + width) * es;
    for (auto side : {zt::GuardPage::Side::After, zt::GuardPage::Side::Before}) {
      zt::GuardPage page(bytes, side);
      Params P = randomParams(f);
      for (int i = 0; i < 16; ++i) P.bs[i] = uint8_t(zt::randInt(1, 4));
      if (trial & 1)
        for (uint8_t& b : P.bs) b = 4;
      uint8_t* origin = page.data() + (ptrdiff_t(-f.rowMin) * step - f.colMin) * es;
      if (f.wide())
        fillTexture(reinterpret_cast<uint16_t*>(origin), step, f, P, false);
      else
        fillTexture(origin, step, f, P, false);
      EXPECT_EQ(invoke(f, origin, step, P), StatusOk);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Deblock, DeblockForms, ::testing::Range(0, int(std::size(kForms))),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(kForms[i.param].name); });

const Form& form(const char* name) {
  for (const Form& f : kForms)
    if (std::strcmp(f.name, name) == 0) return f;
  std::abort();
}

// A macroblock edge whose bS are all 0, the internal edges filtered: nothing
// is read left of column 0 (row 0 starts a page) or above row 0.
class DeblockZeroEdge16 : public ::testing::TestWithParam<const char*> {};

TEST_P(DeblockZeroEdge16, ZeroMacroblockEdgeReadsNoNeighbour) {
  const Form& f = form(GetParam());
  zt::reseed(450 + uint64_t(&f - kForms));
  const bool vertical = f.rowMin == 0;
  const int es = 2, width = f.colMax + 1, rows = f.rowMax + 1;
  for (int trial = 0; trial < 20; ++trial) {
    const int step = width + 4 + int(zt::randInt(0, 3));
    zt::GuardPage page(size_t((rows - 1) * step + width) * es, zt::GuardPage::Side::Before);
    Params P = randomParams(f);
    for (int i = 0; i < 16; ++i) P.bs[i] = uint8_t(i < 4 ? 0 : zt::randInt(1, 4));
    uint16_t* origin = reinterpret_cast<uint16_t*>(page.data());
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < width; ++c) origin[r * step + c] = uint16_t(zt::randInt(0, (1 << P.bitDepth) - 1));
    EXPECT_EQ(invoke(f, origin, step, P), StatusOk) << (vertical ? "vertical" : "horizontal");
  }
}

INSTANTIATE_TEST_SUITE_P(Deblock, DeblockZeroEdge16,
                         ::testing::Values("ChromaVer16", "ChromaHor16", "LumaHor16", "LumaVer16", "Chroma422Ver16",
                                           "Chroma422Hor16"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// ---- passed-over edges read nothing of the neighbour -----------------------------------------
// Every row has a slot of two pages, column `split` at the start of the
// second: the columns before it, those from it, or the whole row can be
// protected row by row, so a read there faults.
class SlotPlane {
 public:
  SlotPlane(int rowMin, int rowMax, int split) : page_(size_t(sysconf(_SC_PAGESIZE))), rowMin_(rowMin), split_(split) {
    len_ = size_t(rowMax - rowMin + 1) * 2 * page_;
    void* m = mmap(nullptr, len_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) std::abort();
    map_ = static_cast<uint8_t*>(m);
  }
  ~SlotPlane() { munmap(map_, len_); }
  SlotPlane(const SlotPlane&) = delete;
  SlotPlane& operator=(const SlotPlane&) = delete;
  int step() const { return int(2 * page_); }
  uint8_t* origin() { return map_ + size_t(-rowMin_) * 2 * page_ + page_ - split_; }
  // Columns before `split` (first), from it (second), of row r.
  void protect(int r, bool first, bool second) {
    uint8_t* slot = origin() + ptrdiff_t(r) * step() + split_ - page_;
    if (first) mprotect(slot, page_, PROT_NONE);
    if (second) mprotect(slot + page_, page_, PROT_NONE);
  }

 private:
  size_t page_, len_;
  int rowMin_, split_;
  uint8_t* map_;
};

// Edge 0's halves (bS bytes 0, 1 and 2, 3) each 0, normal (some bS not 0,
// not both 4) or strong (both 4), the internal edges off or filtered: the
// neighbour's samples of a segment passed over (16-bit luma vertical), of a
// half edge passed over (8-bit luma vertical, interleaved chroma horizontal)
// or of an edge passed over (the others) have no memory; the results match
// the line model.
const char* const kPassedOverForms[] = {
    "LumaVer8",      "LumaHor8",      "ChromaVer8",    "ChromaHor8",     "ChromaVerC2IR",  "ChromaHorC2IR",
    "ChromaVerC2I",  "ChromaHorC2I",  "Chroma422Ver8", "Chroma422Hor8",  "LumaVer16",      "LumaHor16",
    "ChromaVer16",   "ChromaHor16",   "Chroma422Ver16", "Chroma422Hor16"};
class DeblockPassedOver : public ::testing::TestWithParam<const char*> {};

template <class T>
void zeroEdgeReadsNoNeighbour(const char* name) {
  const Form& f = form(name);
  const bool vertical = f.rowMin == 0, luma = std::strncmp(name, "Luma", 4) == 0;
  const bool halvesAbove = std::strstr(name, "HorC2") != nullptr;  // bytes 0..7 and 8..15 each by itself
  const bool perSegment = std::strcmp(name, "LumaVer16") == 0;    // rows 4j..4j+3 by bS byte j
  const bool innerAll = luma || std::strstr(name, "422Hor") != nullptr;  // bytes 4..15 internal edges
  const int split = halvesAbove ? 8 : 0;
  constexpr int es = int(sizeof(T));
  for (int kind = 0; kind < 18; ++kind) {
    const int half[2] = {kind % 3, kind / 3 % 3};  // 0: all 0, 1: normal, 2: strong
    const bool inner = kind >= 9;
    for (int trial = 0; trial < 4; ++trial) {
      Params P = randomParams(f);
      for (int h = 0; h < 2; ++h) {
        uint8_t* b = P.bs + 2 * h;
        b[0] = b[1] = uint8_t(half[h] == 2 ? 4 : 0);
        if (half[h] == 1)
          while ((b[0] | b[1]) == 0 || (b[0] == 4 && b[1] == 4))
            b[0] = uint8_t(zt::randInt(0, 4)), b[1] = uint8_t(zt::randInt(0, 4));
      }
      for (int i = 4; i < 16; ++i)
        if (innerAll || (i >= 8 && i < 12)) P.bs[i] = uint8_t(inner ? zt::randInt(1, 4) : 0);
      // Rows with no left neighbour (vertical); columns before / from
      // `split` with none above (horizontal).
      const bool edge0Off = half[0] == 0 && half[1] == 0;
      bool noLeft[16] = {};
      for (int r = 0; r <= f.rowMax; ++r)
        noLeft[r] = vertical && (perSegment ? P.bs[r / 4] == 0 : (luma ? half[r / 8] == 0 : edge0Off));
      const bool noAbove[2] = {!vertical && (halvesAbove ? half[0] == 0 : edge0Off),
                               !vertical && (halvesAbove ? half[1] == 0 : edge0Off)};

      const int rstep = 64;
      std::vector<T> ref(size_t(f.rowMax - f.rowMin + 1) * rstep);
      T* want = ref.data() - ptrdiff_t(f.rowMin) * rstep - f.colMin;
      fillTexture(want, rstep, f, P, trial == 3);
      SlotPlane plane(f.rowMin, f.rowMax, split * es);
      T* got = reinterpret_cast<T*>(plane.origin());
      const int s = plane.step() / es;
      auto readable = [&](int r, int c) { return !(r < 0 ? noAbove[c >= split] : (c < 0 && noLeft[r])); };
      for (int r = f.rowMin; r <= f.rowMax; ++r)
        for (int c = f.colMin; c <= f.colMax; ++c)
          if (readable(r, c)) got[r * s + c] = want[r * rstep + c];
      for (int r = f.rowMin; r <= f.rowMax; ++r) plane.protect(r, r < 0 ? noAbove[0] : noLeft[r], r < 0 && noAbove[1]);
      ASSERT_EQ(invoke(f, got, s, P), StatusOk) << name;
      Lines lines;
      f.lines(lines, rstep, P);
      for (const LineSpec& l : lines) filterLine(want, l, (1 << P.bitDepth) - 1);
      for (int r = f.rowMin; r <= f.rowMax; ++r)
        for (int c = f.colMin; c <= f.colMax; ++c) {
          if (!readable(r, c)) continue;
          ASSERT_EQ(got[r * s + c], want[r * rstep + c]) << name << " halves " << half[0] << half[1] << " inner "
                                                         << inner << " row " << r << " col " << c;
        }
    }
  }
}

TEST_P(DeblockPassedOver, ZeroEdgeReadsNoNeighbour) {
  zt::reseed(470);
  if (form(GetParam()).wide())
    zeroEdgeReadsNoNeighbour<uint16_t>(GetParam());
  else
    zeroEdgeReadsNoNeighbour<uint8_t>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Deblock, DeblockPassedOver, ::testing::ValuesIn(kPassedOverForms),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// ---- fixed answers ----------------------------------------------------------------------------
// The 10-bit line p3..q3 = 1020, 1020, 1020, 1020, 1023, 1002, 1010, 1010,
// alpha 40, beta 22, tc0 4, bS 1: delta 4, p0 clamped at bit depth 10.
TEST(DeblockFixed, SixteenBitNormalLineClamps) {
  for (int depth : {10, 12}) {
    // Rows of columns -4..15 (the read area); the line sits at columns -4..3.
    uint16_t plane[16 * 20];
    for (int r = 0; r < 16; ++r) {
      const uint16_t line[8] = {1020, 1020, 1020, 1020, 1023, 1002, 1010, 1010};
      for (int c = 0; c < 20; ++c) plane[r * 20 + c] = 1010;
      std::memcpy(plane + r * 20, line, sizeof line);
    }
    const uint16_t alpha[2] = {40, 40}, beta[2] = {22, 22};
    uint16_t tc[16];
    uint8_t bs[16] = {};
    for (uint16_t& t : tc) t = 4;
    bs[0] = bs[1] = bs[2] = bs[3] = 1;
    const DeblockEdge16uArgs a = {plane + 4, 20, alpha, beta, tc, bs, depth};
    ASSERT_EQ(zoriFilterDeblockingLumaVerEdge_H264_16u_C1IR(&a), StatusOk);
    const uint16_t want10[8] = {1020, 1020, 1021, 1023, 1019, 1006, 1010, 1010};
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 8; ++c) {
        const int want = (depth == 12 && c == 3) ? 1024 : want10[c];
        ASSERT_EQ(plane[r * 20 + c], want) << "depth " << depth << " row " << r << " col " << c;
      }
  }
}

// A hand-worked 8-bit strong line: p3..q3 = 60, 62, 64, 66, 74, 76, 78, 80,
// alpha 40, beta 10 (|p0 - q0| = 8 < 40/4 + 2): every p2..q2 changes.
TEST(DeblockFixed, EightBitStrongLine) {
  uint8_t plane[16 * 24];
  for (int r = 0; r < 16; ++r) {
    const uint8_t line[8] = {60, 62, 64, 66, 74, 76, 78, 80};
    std::memset(plane + r * 24, 0, 24);
    std::memcpy(plane + r * 24, line, 8);
  }
  const uint8_t alpha[2] = {40, 0}, beta[2] = {10, 0}, tc[16] = {};
  uint8_t bs[16] = {4, 4, 4, 4};
  ASSERT_EQ(zoriFilterDeblockingLuma_VerEdge_H264_8u_C1IR(plane + 4, 24, alpha, beta, tc, bs), StatusOk);
  // p0 = (62 + 128 + 132 + 148 + 76 + 4) >> 3 = 68, p1 = (62+64+66+74+2) >> 2 = 67,
  // p2 = (120 + 186 + 64 + 66 + 74 + 4) >> 3 = 64; mirrored q0 = 72, q1 = 74, q2 = 76.
  const uint8_t want[8] = {60, 64, 67, 68, 72, 74, 76, 80};
  for (int r = 0; r < 16; ++r) ASSERT_EQ(std::memcmp(plane + r * 24, want, 8), 0) << "row " << r;
}

// bS 4, 0, 0, 0 on the top edge of the 16-bit chroma and of the 4:2:2
// forms: columns 0 and 1 strong, columns 2..7 untouched.
TEST(DeblockFixed, FirstBsFourFiltersOnlyItsSegment) {
  for (const char* name : {"ChromaHor16", "Chroma422Hor16"}) {
    const Form& f = form(name);
    uint16_t plane[16 * 8];
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 8; ++c) plane[r * 8 + c] = uint16_t(r < 2 ? 100 : 104);
    Params P;
    P.bitDepth = 8;
    std::memset(P.bs, 0, 16);
    P.bs[0] = 4;
    for (int i = 0; i < 4; ++i) P.alpha[i] = 20, P.beta[i] = 6;
    for (int& t : P.thr) t = 2;
    ASSERT_EQ(invoke(f, plane + 2 * 8, 8, P), StatusOk);
    for (int c = 0; c < 8; ++c) {
      // p1, p0, q0, q1 = 100, 100, 104, 104: p0' = (200 + 100 + 104 + 2) >> 2 = 101, q0' = 103.
      EXPECT_EQ(plane[1 * 8 + c], c < 2 ? 101 : 100) << name << " col " << c;
      EXPECT_EQ(plane[2 * 8 + c], c < 2 ? 103 : 104) << name << " col " << c;
    }
  }
}

// ---- 16-bit forms at bit depth 8 == the 8-bit forms where the rules agree ----------------
// (no bS 4 on internal edges; edge 0 uniform in 4 or free of it)
TEST(DeblockDepth8, SixteenBitMatchesEightBit) {
  zt::reseed(500);
  const std::pair<const char*, const char*> pairs[] = {
      {"LumaVer16", "LumaVer8"},           {"LumaHor16", "LumaHor8"},          {"LumaMbaff16", "LumaMbaff8"},
      {"ChromaVer16", "ChromaVer8"},       {"ChromaHor16", "ChromaHor8"},      {"ChromaMbaff16", "ChromaMbaff8"},
      {"Chroma422Ver16", "Chroma422Ver8"}, {"Chroma422Hor16", "Chroma422Hor8"}};
  for (const auto& [n16, n8] : pairs) {
    const Form &f16 = form(n16), &f8 = form(n8);
    for (int trial = 0; trial < 200; ++trial) {
      Params P = randomParams(f8);
      const bool edge0Strong = trial & 1;
      for (int i = 0; i < 16; ++i) P.bs[i] = uint8_t(zt::randInt(0, 3));
      if (edge0Strong) P.bs[0] = P.bs[1] = P.bs[2] = P.bs[3] = 4;
      if (f8.nBs == 4 || std::strstr(n8, "422")) {  // rules coincide for any bS there
        for (uint8_t& b : P.bs) b = uint8_t(zt::randInt(0, 4));
      }
      const int step = 40;
      Area<uint8_t> a8(f8, step, trial % 16);
      Area<uint16_t> a16(f16, step, 0);
      fillTexture(a8.origin, step, f8, P, trial % 5 == 0);
      for (int r = f8.rowMin; r <= f8.rowMax; ++r)
        for (int c = f8.colMin; c <= f8.colMax; ++c) a16.origin[r * step + c] = a8.origin[r * step + c];
      ASSERT_EQ(invoke(f8, a8.origin, step, P), StatusOk);
      ASSERT_EQ(invoke(f16, a16.origin, step, P), StatusOk);
      for (int r = f8.rowMin; r <= f8.rowMax; ++r)
        for (int c = f8.colMin; c <= f8.colMax; ++c)
          ASSERT_EQ(a16.origin[r * step + c], a8.origin[r * step + c]) << n16 << " row " << r << " col " << c;
    }
  }
}

// ---- vector kernels against their plain forms ---------------------------------------------------
template <class Run>
void compareKernels(const Form& f, Run run) {
  for (int trial = 0; trial < 600; ++trial) {
    Params P = randomParams(f);
    if (trial % 3 == 0)
      for (int i = 0; i < 16; ++i) P.thr[i] = int(zt::randInt(0, trial % 2 ? 25 : (trial % 4 == 0 ? 255 : 120)));
    if (trial % 5 == 0)
      for (int i = 0; i < 4; ++i) P.alpha[i] = int(zt::randInt(0, 255)), P.beta[i] = int(zt::randInt(0, 255));
    if (trial % 6 == 5) std::memset(P.bs + 4, 0, 12);  // the first edge alone
    const int width = f.colMax - f.colMin + 1;
    const int steps[] = {width, 32, 48 + trial % 16, -(width + trial % 16)};
    const int step = steps[trial % 4];
    Area<uint8_t> vec(f, step, trial % 16), plain(f, step, trial % 16);
    fillTexture(vec.origin, step, f, P, trial % 4 == 1);
    std::memcpy(plain.buf.data(), vec.buf.data(), vec.buf.bytes());
    uint8_t a[4], b[4], t[16];
    for (int i = 0; i < 4; ++i) a[i] = uint8_t(P.alpha[i]), b[i] = uint8_t(P.beta[i]);
    for (int i = 0; i < 16; ++i) t[i] = uint8_t(P.thr[i]);
    run(true, vec.origin, step, a, b, t, P.bs);
    run(false, plain.origin, step, a, b, t, P.bs);
    ASSERT_TRUE(vec.buf.guardsIntact()) << f.name;
    ASSERT_EQ(std::memcmp(vec.buf.data(), plain.buf.data(), vec.buf.bytes()), 0)
        << f.name << " trial " << trial << " step " << step;
  }
}

template <auto Vec, auto Plain>
auto edgePair() {
  return [](bool v, uint8_t* p, int32_t s, const uint8_t* a, const uint8_t* b, const uint8_t* t, const uint8_t* bs) {
    (v ? Vec : Plain)(p, s, a, b, t, bs);
  };
}
template <auto Vec, auto Plain>
auto mbaffPair() {
  return [](bool v, uint8_t* p, int32_t s, const uint8_t* a, const uint8_t* b, const uint8_t* t, const uint8_t* bs) {
    (v ? Vec : Plain)(p, s, a[0], b[0], t, bs);
  };
}
template <auto Vec, auto Plain>
auto recordPair() {
  return [](bool v, uint8_t* p, int32_t s, const uint8_t* a, const uint8_t* b, const uint8_t* t, const uint8_t* bs) {
    const DeblockEdgeArgs r = {p, s, a, b, t, bs};
    (v ? Vec : Plain)(r);
  };
}

TEST(DeblockKernels, VectorMatchesPlain) {
  zt::reseed(600);
  using namespace zorvc;
  compareKernels(form("LumaVer8"), edgePair<ownzoriFilterDeblockingLumaVerEdge_H264_8u_C1IR, ref::lumaVerEdge8u>());
  compareKernels(form("LumaHor8"), edgePair<ownzoriFilterDeblockingLumaHorEdge_H264_8u_C1IR, ref::lumaHorEdge8u>());
  compareKernels(form("LumaMbaff8"),
                 mbaffPair<ownzoriFilterDeblockingLumaVerEdgeMBAFF_H264_8u_C1IR, ref::lumaVerEdgeMBAFF8u>());
  compareKernels(form("ChromaMbaff8"),
                 mbaffPair<ownzoriFilterDeblockingChromaVerEdgeMBAFF_H264_8u_C1IR, ref::chromaVerEdgeMBAFF8u>());
  compareKernels(form("ChromaVer8"),
                 edgePair<ownzoriFilterDeblockingChromaVerEdge_H264_8u_C1IR, ref::chromaVerEdge8u>());
  compareKernels(form("ChromaHor8"),
                 edgePair<ownzoriFilterDeblockingChromaHorEdge_H264_8u_C1IR, ref::chromaHorEdge8u>());
  compareKernels(form("ChromaVerC2IR"),
                 edgePair<ownzoriFilterDeblockingChromaVerEdge_H264_8u_C2IR, ref::chromaVerEdgeC2>());
  compareKernels(form("ChromaHorC2IR"),
                 edgePair<ownzoriFilterDeblockingChromaHorEdge_H264_8u_C2IR, ref::chromaHorEdgeC2>());
  compareKernels(form("ChromaVerC2I"),
                 recordPair<ownzoriFilterDeblockingChromaVerEdge_H264_8u_C2I, ref::chromaVerEdgeC2Rec>());
  compareKernels(form("ChromaHorC2I"),
                 recordPair<ownzoriFilterDeblockingChromaHorEdge_H264_8u_C2I, ref::chromaHorEdgeC2Rec>());
  compareKernels(form("Chroma422Ver8"),
                 recordPair<ownzoriFilterDeblockingChroma422VerEdge_H264_8u_C1IR, ref::chroma422VerEdge8u>());
  compareKernels(form("Chroma422Hor8"),
                 recordPair<ownzoriFilterDeblockingChroma422HorEdge_H264_8u_C1IR, ref::chroma422HorEdge8u>());
}

// Vertical luma edges with the normal filter on every line (no half of edge
// 0 with both bS 4), which the kernel filters four edges side by side: every
// mix of edge-0 halves on / passed over, internal edges with bS 1..4, tc0 at
// 0, at the byte step's limit 61 and just beyond (62, 63, 255) or from the
// table, alpha / beta from the tables or at random, textures whose small
// steps make consecutive edges hand on a filtered q1 as the next edge's p2;
// steps of either sign and every misalignment, through the export and the
// kernel.
TEST(DeblockKernels, VerticalNormalEdgesMatchPlain) {
  zt::reseed(703);
  using namespace zorvc;
  const Form& f = form("LumaVer8");
  int changed = 0;
  for (int trial = 0; trial < 2400; ++trial) {
    Params P = randomParams(f);
    const int halves = trial % 4;  // bit h: half h of edge 0 on
    for (int i = 0; i < 16; ++i) P.bs[i] = uint8_t(zt::randInt(i < 4 ? 0 : 1, 4));
    for (int h = 0; h < 2; ++h) {
      uint8_t* b = P.bs + 2 * h;
      if (!(halves >> h & 1)) {
        b[0] = b[1] = 0;
        continue;
      }
      while ((b[0] | b[1]) == 0 || (b[0] == 4 && b[1] == 4))
        b[0] = uint8_t(zt::randInt(0, 4)), b[1] = uint8_t(zt::randInt(0, 4));
    }
    const int thrKind = trial / 4 % 6;
    for (int i = 0; i < 16; ++i) {
      const int limits[] = {0, 61, 62, 63, 255};
      if (thrKind < 5 && zt::randInt(0, 1)) P.thr[i] = limits[thrKind];
    }
    if (trial % 7 == 0)
      for (int i = 0; i < 4; ++i) P.alpha[i] = int(zt::randInt(0, 255)), P.beta[i] = int(zt::randInt(0, 255));
    const int width = f.colMax - f.colMin + 1;
    const int steps[] = {width, 32 + trial % 16, 64, -(width + trial % 16)};
    const int step = steps[trial / 24 % 4], mis = trial % 16;
    Area<uint8_t> vec(f, step, mis), viaExport(f, step, mis), plain(f, step, mis);
    fillTexture(vec.origin, step, f, P, trial % 11 == 0);
    if (trial % 3 == 1)  // gentle ramps: most lines pass and q1 / p2 chains form
      for (int r = 0; r < 16; ++r)
        for (int c = f.colMin; c <= f.colMax; ++c)
          vec.origin[r * step + c] = uint8_t(clip3(0, 255, 128 + (c * P.beta[1]) / 3 + int(zt::randInt(-2, 2))));
    std::memcpy(plain.buf.data(), vec.buf.data(), vec.buf.bytes());
    std::memcpy(viaExport.buf.data(), vec.buf.data(), vec.buf.bytes());
    const std::vector<uint8_t> before(vec.buf.data(), vec.buf.data() + vec.buf.bytes());
    uint8_t a[4], b[4], t[16];
    for (int i = 0; i < 4; ++i) a[i] = uint8_t(P.alpha[i]), b[i] = uint8_t(P.beta[i]);
    for (int i = 0; i < 16; ++i) t[i] = uint8_t(P.thr[i]);
    ownzoriFilterDeblockingLumaVerEdge_H264_8u_C1IR(vec.origin, step, a, b, t, P.bs);
    ASSERT_EQ(zoriFilterDeblockingLuma_VerEdge_H264_8u_C1IR(viaExport.origin, step, a, b, t, P.bs), StatusOk);
    ref::lumaVerEdge8u(plain.origin, step, a, b, t, P.bs);
    ASSERT_TRUE(vec.buf.guardsIntact() && viaExport.buf.guardsIntact());
    ASSERT_EQ(std::memcmp(vec.buf.data(), plain.buf.data(), vec.buf.bytes()), 0)
        << "trial " << trial << " step " << step << " halves " << halves;
    ASSERT_EQ(std::memcmp(viaExport.buf.data(), plain.buf.data(), vec.buf.bytes()), 0) << "trial " << trial;
    if (std::memcmp(plain.buf.data(), before.data(), before.size()) != 0) ++changed;
  }
  EXPECT_GT(changed, 1200);  // the filter changes samples in most trials
}

// The planar 8-bit chroma exports hold their kernels inline (a copy of their
// own): the same comparison through the exports, wide thresholds included.
template <auto Export, auto Plain>
auto exportPair() {
  return [](bool v, uint8_t* p, int32_t s, const uint8_t* a, const uint8_t* b, const uint8_t* t, const uint8_t* bs) {
    if (v)
      ASSERT_EQ(Export(p, s, a, b, t, bs), StatusOk);
    else
      Plain(p, s, a, b, t, bs);
  };
}

TEST(DeblockKernels, ChromaExportsMatchPlain) {
  zt::reseed(601);
  using namespace zorvc;
  compareKernels(form("ChromaVer8"),
                 exportPair<zoriFilterDeblockingChroma_VerEdge_H264_8u_C1IR, ref::chromaVerEdge8u>());
  compareKernels(form("ChromaHor8"),
                 exportPair<zoriFilterDeblockingChroma_HorEdge_H264_8u_C1IR, ref::chromaHorEdge8u>());
}

// 16-bit vector kernels at every bit depth 0..16 (the 16-bit lanes serve
// up to 14, the plain form the rest), thresholds over the whole 16-bit range
// and at the table values, one edge alone, sample-aligned misalignments and
// both signs of step.
TEST(DeblockKernels, SixteenBitVectorMatchesPlain) {
  zt::reseed(700);
  using namespace zorvc;
  const std::pair<const char*, std::pair<void (*)(const DeblockEdge16uArgs&), void (*)(const DeblockEdge16uArgs&)>>
      kernels[] = {{"LumaVer16", {ownzoriFilterDeblockingLumaVerEdge_H264_16u_C1IR, ref::lumaVerEdge16u}},
                   {"LumaHor16", {ownzoriFilterDeblockingLumaHorEdge_H264_16u_C1IR, ref::lumaHorEdge16u}},
                   {"ChromaVer16", {ownzoriFilterDeblockingChromaVerEdge_H264_16u_C1IR, ref::chromaVerEdge16u}},
                   {"ChromaHor16", {ownzoriFilterDeblockingChromaHorEdge_H264_16u_C1IR, ref::chromaHorEdge16u}}};
  for (const auto& [name, fns] : kernels) {
    const Form& f = form(name);
    int depthSeen[17] = {};
    for (int trial = 0; trial < 1200; ++trial) {
      Params P = randomParams(f);
      if (trial % 6 == 5) std::memset(P.bs + 4, 0, 12);
      if (trial % 6 == 4) std::memset(P.bs, 0, 4);  // the internal edges alone
      if (trial % 9 == 2) P.bitDepth = int(zt::randInt(15, 16));
      if (trial % 7 == 3)
        for (int i = 0; i < 16; ++i) {
          P.thr[i] = int(zt::randInt(0, 65535));
          if (i < 4) P.alpha[i] = int(zt::randInt(0, 65535)), P.beta[i] = int(zt::randInt(0, 65535));
        }
      const int width = f.colMax - f.colMin + 1;
      const int steps[] = {width, 24, 40 + trial % 8, -(width + trial % 8)};
      const int step = steps[trial % 4], mis = 2 * (trial % 8);
      Area<uint16_t> vec(f, step, mis), plain(f, step, mis);
      fillTexture(vec.origin, step, f, P, trial % 4 == 1);
      if (trial % 11 == 7) {  // depths below 8: the same texture with fewer bits
        const int depth = int(zt::randInt(0, 7)), drop = P.bitDepth - depth;
        for (int r = f.rowMin; r <= f.rowMax; ++r)
          for (int c = f.colMin; c <= f.colMax; ++c)
            vec.origin[r * step + c] = uint16_t(vec.origin[r * step + c] >> drop);
        P.bitDepth = depth;
      }
      ++depthSeen[P.bitDepth];
      std::memcpy(plain.buf.data(), vec.buf.data(), vec.buf.bytes());
      uint16_t a[4], b[4], t[16];
      for (int i = 0; i < 4; ++i) a[i] = uint16_t(P.alpha[i]), b[i] = uint16_t(P.beta[i]);
      for (int i = 0; i < 16; ++i) t[i] = uint16_t(P.thr[i]);
      fns.first({vec.origin, step, a, b, t, P.bs, P.bitDepth});
      fns.second({plain.origin, step, a, b, t, P.bs, P.bitDepth});
      ASSERT_TRUE(vec.buf.guardsIntact()) << name;
      ASSERT_EQ(std::memcmp(vec.buf.data(), plain.buf.data(), vec.buf.bytes()), 0)
          << name << " trial " << trial << " step " << step << " bitDepth " << P.bitDepth;
    }
    for (int depth = 0; depth <= 16; ++depth) EXPECT_GT(depthSeen[depth], 0) << name << " bitDepth " << depth;
  }
}

// The strong macroblock edge alone (bS 4 on edge 0, internal edges 0), which
// the 8-bit luma exports take inline without reading a threshold: against
// the plain forms with thresholds at random and at the limits, alpha and
// beta that pass every line or at random, samples at 0 / 255, random,
// and textures the strong filter changes; steps of either sign, misalignments.
TEST(DeblockKernels, EightBitStrongEdgeAloneMatchesPlain) {
  zt::reseed(702);
  using namespace zorvc;
  using Edge8 = ZorStatus (*)(uint8_t*, int32_t, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*);
  using Plain8 = void (*)(uint8_t*, int32_t, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*);
  const std::pair<const char*, std::pair<Edge8, Plain8>> kernels[] = {
      {"LumaVer8", {zoriFilterDeblockingLuma_VerEdge_H264_8u_C1IR, ref::lumaVerEdge8u}},
      {"LumaHor8", {zoriFilterDeblockingLuma_HorEdge_H264_8u_C1IR, ref::lumaHorEdge8u}}};
  for (const auto& [name, fns] : kernels) {
    const Form& f = form(name);
    for (int trial = 0; trial < 600; ++trial) {
      const int kind = trial % 5;
      Params P = randomParams(f);
      std::memset(P.bs, 0, 16);
      std::memset(P.bs, 4, 4);
      uint8_t a[4], b[4], t[16];
      for (int i = 0; i < 4; ++i) {
        a[i] = uint8_t(trial % 3 == 0 ? 255 : zt::randInt(0, 255));
        b[i] = uint8_t(trial % 3 == 0 ? 255 : zt::randInt(0, 255));
        P.alpha[i] = a[i], P.beta[i] = b[i];
      }
      for (uint8_t& v : t) v = uint8_t(trial % 7 == 0 ? 255 : (trial % 7 == 1 ? 0 : zt::randInt(0, 255)));
      const int width = f.colMax - f.colMin + 1;
      const int steps[] = {width, 32, 48 + trial % 16, -(width + trial % 16)};
      const int step = steps[trial % 4], mis = trial % 16;
      Area<uint8_t> vec(f, step, mis), plain(f, step, mis);
      if (kind >= 3) {
        fillTexture(vec.origin, step, f, P, kind == 4);
      } else {
        for (int r = f.rowMin; r <= f.rowMax; ++r)
          for (int c = f.colMin; c <= f.colMax; ++c)
            vec.origin[r * step + c] =
                uint8_t(kind == 0 ? 255 : kind == 1 ? int(zt::randInt(0, 1)) * 255 : int(zt::randInt(0, 255)));
      }
      std::memcpy(plain.buf.data(), vec.buf.data(), vec.buf.bytes());
      ASSERT_EQ(fns.first(vec.origin, step, a, b, t, P.bs), StatusOk);
      fns.second(plain.origin, step, a, b, t, P.bs);
      ASSERT_TRUE(vec.buf.guardsIntact()) << name;
      ASSERT_EQ(std::memcmp(vec.buf.data(), plain.buf.data(), vec.buf.bytes()), 0)
          << name << " trial " << trial << " step " << step;
    }
  }
}

// The strong macroblock edge alone (bS 4 on edge 0, internal edges 0), which
// the 16-bit luma forms take inline at depths up to 13: every depth 0..16
// (13 and 14 on either side of the direct sums), samples at 0, at the
// maximum and random, thresholds that pass every line or at random, and a
// beta that some lines' p2 / q2 pass and others fail (the 3-tap p0 / q0).
TEST(DeblockKernels, SixteenBitStrongEdgeAloneMatchesPlain) {
  zt::reseed(701);
  using namespace zorvc;
  const std::pair<const char*, std::pair<void (*)(const DeblockEdge16uArgs&), void (*)(const DeblockEdge16uArgs&)>>
      kernels[] = {{"LumaVer16", {ownzoriFilterDeblockingLumaVerEdge_H264_16u_C1IR, ref::lumaVerEdge16u}},
                   {"LumaHor16", {ownzoriFilterDeblockingLumaHorEdge_H264_16u_C1IR, ref::lumaHorEdge16u}}};
  for (const auto& [name, fns] : kernels) {
    const Form& f = form(name);
    for (int trial = 0; trial < 17 * 30; ++trial) {
      const int depth = trial % 17, maxVal = int((1u << depth) - 1u), kind = trial / 17 % 5;
      uint8_t bs[16] = {4, 4, 4, 4};
      uint16_t a[4], b[4], t[16];
      for (int i = 0; i < 4; ++i)
        a[i] = uint16_t(kind == 3 ? zt::randInt(0, 65535) : 65535),
        b[i] = uint16_t(kind == 3 ? zt::randInt(0, 65535) : kind == 4 ? zt::randInt(0, maxVal / 2 + 1) : 65535);
      for (uint16_t& v : t) v = uint16_t(zt::randInt(0, 65535));
      const int width = f.colMax - f.colMin + 1;
      const int steps[] = {width, 40 + trial % 8, -(width + trial % 8)};
      const int step = steps[trial % 3], mis = 2 * (trial % 8);
      Area<uint16_t> vec(f, step, mis), plain(f, step, mis);
      for (int r = f.rowMin; r <= f.rowMax; ++r)
        for (int c = f.colMin; c <= f.colMax; ++c) {
          // kind 4: p1..q1 near the maximum, p3, p2, q2, q3 anywhere.
          const bool near = f.colMin < 0 ? c >= -2 && c <= 1 : r >= -2 && r <= 1;
          const int v = kind == 0   ? maxVal
                        : kind == 1 ? int(zt::randInt(0, 1)) * maxVal
                        : kind == 4 && near ? int(zt::randInt(maxVal - maxVal / 8, maxVal))
                                            : int(zt::randInt(0, maxVal));
          vec.origin[r * step + c] = uint16_t(v);
        }
      std::memcpy(plain.buf.data(), vec.buf.data(), vec.buf.bytes());
      fns.first({vec.origin, step, a, b, t, bs, depth});
      fns.second({plain.origin, step, a, b, t, bs, depth});
      ASSERT_TRUE(vec.buf.guardsIntact()) << name;
      ASSERT_EQ(std::memcmp(vec.buf.data(), plain.buf.data(), vec.buf.bytes()), 0)
          << name << " trial " << trial << " step " << step << " bitDepth " << depth;
    }
  }
}

// The tables typed in above: lengths, ranges and monotony that the
// standard's tables have.
TEST(DeblockTables, Shape) {
  for (int i = 1; i < 52; ++i) {
    EXPECT_GE(kAlpha[i], kAlpha[i - 1]);
    EXPECT_GE(kBeta[i], kBeta[i - 1]);
    for (int b = 0; b < 3; ++b) EXPECT_GE(kTc0[i][b], kTc0[i - 1][b]);
    for (int b = 1; b < 3; ++b) EXPECT_GE(kTc0[i][b], kTc0[i][b - 1]);
  }
  EXPECT_EQ(kAlpha[15], 0);
  EXPECT_EQ(kAlpha[16], 4);
  EXPECT_EQ(kAlpha[51], 255);
  EXPECT_EQ(kBeta[51], 18);
  EXPECT_EQ(kTc0[51][2], 25);
  EXPECT_EQ(kTc0[16][2], 0);
  EXPECT_EQ(kTc0[17][2], 1);
}

}  // namespace
