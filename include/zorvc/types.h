/* Shared types of the zorvc interface: status values, export macro. */
#ifndef ZORVC_TYPES_H
#define ZORVC_TYPES_H
#include <stdint.h>

#if defined(__GNUC__) || defined(__clang__)
#define ZORVC_API __attribute__((visibility("default")))
#else
#define ZORVC_API
#endif

#ifdef __cplusplus
#define ZORVC_EXTERN_C_BEGIN extern "C" {
#define ZORVC_EXTERN_C_END }
#else
#define ZORVC_EXTERN_C_BEGIN
#define ZORVC_EXTERN_C_END
#endif

/* Result of every exported function but the version query: 0 success,
   negative error (nothing written unless stated), positive warning. */
typedef int32_t ZorStatus;

enum {
  StatusOk = 0,
  StatusRegionTooSmall = -2,
  StatusAllocFailure = -4,
  StatusBadArgument = -5,
  StatusBadSize = -6,
  StatusNullPointer = -8,
  StatusNoMemory = -9,
  StatusDivisorZero = -10,
  StatusOutOfRange = -11,
  StatusLevelOverflow = -13,
  StatusBadStep = -14,
  StatusRecordMismatch = -17,
  StatusBadConversionMode = -22,
  StatusBadScaleFactor = -23,
  StatusBadVlcCode = -74,
  StatusIntraNeighbourMissing = -117,
  StatusBitstreamError = -191,
  StatusBadQuantiser = -192,
  StatusBadBitOffset = -193,
  StatusOutputOverflow = -223,
  StatusUnknownModeWarning = 1,
  StatusMisalignedWarning = 2,
  StatusIntraFallbackWarning = 11,
  StatusOddSizeWarning = 35
};

#endif
