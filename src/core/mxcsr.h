// Vector control and status register of the calling thread.
#pragma once
#include <cstdint>

namespace zorvc {

uint32_t ownGetMxcsr();
// Writes (old & ~mask) | (value & mask) and returns old. Only the defined
// low 16 bits can be changed: setting reserved bits would fault.
uint32_t ownSetMxcsr(uint32_t value, uint32_t mask);

}  // namespace zorvc
