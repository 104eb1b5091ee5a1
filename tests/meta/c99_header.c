/*
 * Uses the public header from plain C and reports whether a version record exists.
 */
#include "zorvc.h"

int zorvc_c99_header_check(void);
int zorvc_c99_header_check(void) {
  const VersionRecord* v = zorvcGetLibVersion();
  ZorStatus s = StatusOk;
  return v ? (int)s : 1;
}
