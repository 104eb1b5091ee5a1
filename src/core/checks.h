// Argument checks shared by the exported frames.
#pragma once
#include "zorvc/types.h"

namespace zorvc {

// StatusNullPointer when any of the pointers is null, else StatusOk. The
// pointers are tested in argument order, so the first null decides.
template <class... P>
constexpr ZorStatus checkNotNull(const P*... ptrs) {
  return ((ptrs == nullptr) || ...) ? StatusNullPointer : StatusOk;
}

// Whether any pointer is null, one branch each, for frames with pointers
// passed on the stack: tests merged into one branch take registers of their
// own (and with them register saves), and stack-passed pointers are then
// loaded and held in registers instead of being compared in memory.
template <class P, class... R>
[[gnu::always_inline]] inline bool anyNull(const P* p, const R*... r) {
  if (p == nullptr) return true;
  asm volatile("");
  if constexpr (sizeof...(R) > 0)
    return anyNull(r...);
  else
    return false;
}

}  // namespace zorvc

// Return the status of a check when it fails.
#define ZORVC_TRY(expr)                    \
  do {                                     \
    const ZorStatus zorvcCheck_ = (expr);  \
    if (zorvcCheck_ != StatusOk) return zorvcCheck_; \
  } while (0)
