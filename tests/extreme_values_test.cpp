// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/error_text.h"
#include "tests/fixed_surroundings.h"
#include "tests/recording_messages.h"
#include "tests/scratch_directory.h"
#include "runtime/decimal_separator.h"
#include "command/generate_command.h"
#include "generation/program_file.h"
#include "window/pass_colors.h"
#include "window/plane_views.h"

namespace korvane {
namespace {

using testing::FixedSeed;

// Extreme values through the whole run with the views: each ends in a
// complete file or in the exact error, and every view is left either without
// a picture or with a whole one.
TEST(ExtremeValues, EndInTheResultOrTheExactError) {
  const std::string invalid = "Invalid floating point operation";
  const struct {
    GenerationParameters Parameters;
    std::string Error;
  } rows[] = {
      {{"1E308", "2", "2", "1", "0,5", {true, true, true}}, ""},
      {{"-1E308", "2", "2", "1", "0,5", {true, true, true}}, ""},
      {{"30", "1E308", "2", "1", "0,5", {true, true, true}}, invalid},
      {{"30", "-1E308", "2", "1", "0,5", {true, true, true}}, invalid},
      {{"30", "2", "1E308", "1", "0,5", {true, true, true}}, invalid},
      {{"30", "2", "-1E308", "1", "0,5", {true, true, true}}, invalid},
      {{"30", "2", "2", "1", "1E308", {true, true, true}}, ""},
      {{"30", "2", "2", "1", "-1E308", {true, true, true}}, invalid},
      {{"30", "2", "2", "1", "-1E9", {true, true, true}}, ""},
      {{"30", "2", "2", "1", "1E17", {true, true, true}}, ""},
      {{"-2", "2,0001", "2", "1", "0,5", {true, true, true}}, ""},
      {{"30", "2", "2", "1", "1E300", {true, true, true}}, ""},
      {{"30", "2", "2", "1E-300", "0,5", {true, true, true}}, ""},
  };
  SetDecimalSeparator(',');
    for (const auto &row : rows) {
    const GenerationParameters &p = row.Parameters;
    const std::string name = p.RadiusText + " " + p.MaxDeviationText + " " + p.MaxAngleStepText +
                             " " + p.RevolutionsText + " " + p.ZFactorText;
    testing::ScratchDirectory scratch;
    testing::RecordingMessages messages;
    PlaneViews views(PassColors);
    const std::string error =
        testing::ErrorTextOf([&] { Generate(p, &views, messages, {FixedSeed}); });
    EXPECT_EQ(error, row.Error) << name;
    for (const PlaneView view : AllPlaneViews) {
      const QImage *picture = views.Picture(view);
      if (row.Error.empty()) {
        ASSERT_NE(picture, nullptr) << name;
      }
      if (picture != nullptr) {
        EXPECT_EQ(picture->size(), QSize(226, 226)) << name;
      }
    }
    if (row.Error.empty()) {
      const std::string file = testing::ReadFile(ProgramFile::FileName);
      EXPECT_EQ(file.substr(file.size() - 5), "M30\r\n") << name;
    }
  }
}

} // namespace
} // namespace korvane
