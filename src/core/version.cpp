/*
 * Serves one constant record with static storage, so the returned pointer stays valid and needs no
 * freeing.
 */
#include "zorvc/core.h"
#include "zorvc_build_info.h"

namespace {

constexpr VersionRecord kVersion = {
    ZORVC_VERSION_MAJOR, ZORVC_VERSION_MINOR, ZORVC_VERSION_PATCH, ZORVC_VERSION_BUILD, {'q', '2', 0, 0},
    "zorVC AVX (q2)",    ZORVC_VERSION_STRING, __DATE__,
};

}  // namespace

extern "C" const VersionRecord* zorvcGetLibVersion(void) { return &kVersion; }
