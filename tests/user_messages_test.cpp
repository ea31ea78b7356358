// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/user_messages.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(ErrorBoxText, AppendsFullStopUnlessTextEndsInOneOrLower) {
  const struct {
    const char *Error;
    const char *Shown;
  } rows[] = {
      {"Floating point overflow", "Floating point overflow."},
      {"'0,5' is not a valid floating point value", "'0,5' is not a valid floating point value."},
      {"Disk full.", "Disk full."},
      {"Hiányzó adatok!", "Hiányzó adatok!"},
      {"I/O error 32", "I/O error 32."},
      {"ends in a space ", "ends in a space "},
      {"ends in a comma,", "ends in a comma,"},
      {"ends in a slash/", "ends in a slash/."},
      {"", ""},
  };
  for (const auto &row : rows)
    EXPECT_EQ(ErrorBoxText(row.Error), row.Shown);
}

TEST(ApplicationTitle, IsFileNameToFirstDotWithTailLowered) {
  const struct {
    const char *Path;
    const char *Title;
  } rows[] = {
      {"/usr/bin/korvane", "korvane"},
      {"/opt/KORVANE.bin", "Korvane"},
      {"Korvane.Tool.exe", "Korvane"},
      {"/home/u/build.d/MyApp", "Myapp"},
      {"plain", "plain"},
  };
  for (const auto &row : rows)
    EXPECT_EQ(ApplicationTitle(row.Path), row.Title);
}

} // namespace
} // namespace korvane
