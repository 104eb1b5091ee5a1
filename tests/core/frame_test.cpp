/*
 * Pins the parts of the public interface that callers may have compiled in: the version record and
 * the numeric status values. The version tests read the single record returned by
 * zorvcGetLibVersion and compare its text fields with its numbers and with the build macros. The
 * status test compares each listed enumerator with a literal, so renumbering one by accident fails
 * here.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "support/test_support.h"
#include "zorvc.h"
#include "zorvc_build_info.h"

namespace {

TEST(Version, SameConstantRecordEveryCall) {
  const VersionRecord* a = zorvcGetLibVersion();
  const VersionRecord* b = zorvcGetLibVersion();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a->name, "zorVC AVX (q2)");
  // All four bytes are compared, including the two zeros after the text.
  const char code[4] = {'q', '2', 0, 0};
  EXPECT_EQ(std::memcmp(a->targetCode, code, 4), 0);
}

TEST(Version, StringSpellsTheFourNumbers) {
  const VersionRecord* v = zorvcGetLibVersion();
  char expect[64];
  // Numbers 1, 2, 3 and 4 would have to read "1.2.3 (r4)".
  std::snprintf(expect, sizeof expect, "%d.%d.%d (r%d)", v->major, v->minor, v->patch, v->build);
  EXPECT_STREQ(v->version, expect);
  EXPECT_EQ(v->major, ZORVC_VERSION_MAJOR);
  EXPECT_EQ(v->minor, ZORVC_VERSION_MINOR);
  EXPECT_EQ(v->patch, ZORVC_VERSION_PATCH);
  EXPECT_EQ(v->build, ZORVC_VERSION_BUILD);
}

TEST(Version, BuildDateHasElevenCharacters) {
  const std::string d = zorvcGetLibVersion()->buildDate;
  // Stops the test on a wrong length, since the checks below index up to position 10.
  ASSERT_EQ(d.size(), 11u);
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  bool month = false;
  for (const char* m : months) month |= d.compare(0, 3, m) == 0;
  EXPECT_TRUE(month) << d;
  EXPECT_EQ(d[3], ' ');
  EXPECT_EQ(d[6], ' ');
  // A day below 10 may be padded with a space, as __DATE__ does.
  EXPECT_TRUE(d[4] == ' ' || (d[4] >= '0' && d[4] <= '3')) << d;
  for (int i = 7; i < 11; ++i) EXPECT_TRUE(d[i] >= '0' && d[i] <= '9') << d;
}

TEST(Status, ValuesAreTheInterfaceNumbers) {
  const std::pair<int, int> table[] = {
      {StatusOk, 0},
      {StatusRegionTooSmall, -2},
      {StatusAllocFailure, -4},
      {StatusBadArgument, -5},
      {StatusBadSize, -6},
      {StatusNullPointer, -8},
      {StatusNoMemory, -9},
      {StatusDivisorZero, -10},
      {StatusOutOfRange, -11},
      {StatusLevelOverflow, -13},
      {StatusBadStep, -14},
      {StatusRecordMismatch, -17},
      {StatusBadConversionMode, -22},
      {StatusBadScaleFactor, -23},
      {StatusBadVlcCode, -74},
      {StatusIntraNeighbourMissing, -117},
      {StatusBitstreamError, -191},
      {StatusBadQuantiser, -192},
      {StatusBadBitOffset, -193},
      {StatusOutputOverflow, -223},
      {StatusUnknownModeWarning, 1},
      {StatusMisalignedWarning, 2},
      {StatusIntraFallbackWarning, 11},
      {StatusOddSizeWarning, 35},
  };
  for (auto [got, want] : table) EXPECT_EQ(got, want);
  // The size matters too, because functions return this type across the library boundary.
  EXPECT_EQ(sizeof(ZorStatus), 4u);
}

}  // namespace
