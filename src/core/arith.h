// Integer helpers with defined results where the arithmetic of a kernel
// wraps, saturates or shifts negative values.
#pragma once
#include <cstdint>

namespace zorvc {

// Low 16 bits as a signed value (two's-complement wrap).
constexpr int16_t wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

// Saturate to -32768..32767.
constexpr int16_t sat16(int64_t v) {
  return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

// Saturate to 0..65535.
constexpr uint16_t satu16(int64_t v) { return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v)); }

// Saturate to int32 range.
constexpr int32_t sat32(int64_t v) {
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

// Clamp to 0..255.
constexpr uint8_t clipU8(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Clamp to lo..hi.
template <class T>
constexpr T clamp3(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Clamp to 0..(2^bitDepth - 1).
constexpr int32_t clipPixel(int32_t v, int32_t maxVal) { return v < 0 ? 0 : (v > maxVal ? maxVal : v); }

// High 16 bits of a signed 16x16 product (arithmetic shift).
constexpr int16_t mulhi16(int16_t a, int16_t b) { return static_cast<int16_t>((int32_t(a) * int32_t(b)) >> 16); }

// Wrapping 32-bit arithmetic, computed in unsigned.
constexpr int32_t addw32(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) + uint32_t(b)); }
constexpr int32_t subw32(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) - uint32_t(b)); }
constexpr int32_t mulw32(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) * uint32_t(b)); }
constexpr int32_t negw32(int32_t a) { return static_cast<int32_t>(0u - uint32_t(a)); }

// Left shift of a possibly negative value, wrapping at 32 bits.
constexpr int32_t shlw32(int32_t v, unsigned s) { return static_cast<int32_t>(uint32_t(v) << (s & 31)); }

// Arithmetic right shift (defined for negative values in C++20).
constexpr int32_t sar32(int32_t v, unsigned s) { return v >> (s & 31); }

// Rounded right shift: (v + 2^(s-1)) >> s, s >= 1.
constexpr int32_t roundShift(int32_t v, unsigned s) { return s ? ((v + (1 << (s - 1))) >> s) : v; }

}  // namespace zorvc
