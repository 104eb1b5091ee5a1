// In-loop deblocking kernels.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zorvc::vc1 {

// One line P1..P8 (p[0]..p[7]); whether it qualifies, and the filtered P4, P5.
bool lineQualifies(const int* p, int16_t pquant);
void filterLine(int* p);

using DeblockVerKernel = void (*)(uint8_t* pSrcDst, int32_t pquant, int32_t step, int32_t maskArg);

// Plain edge filters: `lines` lines starting at p, line l at p + l * along,
// samples across the edge `across` apart (P5 at p, P4 at p - across); stop
// bit k leaves segment k alone.
namespace ref {
void deblockLines(uint8_t* p, ptrdiff_t along, ptrdiff_t across, int lines, int32_t pquant, uint32_t stopBits);
}  // namespace ref

}  // namespace zorvc::vc1
