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

}  // namespace zorvc

// Return the status of a check when it fails.
#define ZORVC_TRY(expr)                    \
  do {                                     \
    const ZorStatus zorvcCheck_ = (expr);  \
    if (zorvcCheck_ != StatusOk) return zorvcCheck_; \
  } while (0)
