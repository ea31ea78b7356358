// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/program_file.h"
#include "generation/toolpath_generator.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "tests/scratch_directory.h"
#include "tests/scripted_random.h"
#include "runtime/decimal_separator.h"

namespace korvane {
namespace {

using testing::ReadFile;
using testing::ScratchDirectory;
using testing::ScriptedRandom;

// Checks the program text byte for byte, from RunPasses with scripted draws through ProgramFile to
// the file read back. Accented letters are single bytes and lines end in CR LF. The literal is
// split after \xE1 because a hex escape would take in the following d. These lines hold radius 30,
// deviation 2 and step 2, so tests that use them must pass those numbers.
const std::string Header = "(R\xE1"
                           "diusz:30)\r\n"
                           "(Max. kit\xE9r\xE9s:2)\r\n"
                           "(Max. sz\xF6g n\xF6vekm\xE9ny:2)\r\n";

class ProgramFileTest : public ::testing::Test {
protected:
  // The separator outlives a test, and one test below changes it, so each test starts by setting
  // the comma again.
  void SetUp() override { SetDecimalSeparator(','); }

  // Each point takes three draws: direction in hundredths of a degree, then step in degrees and
  // deviation, both in ten-thousandths.
  std::string Write(const ToolpathNumbers &numbers, const PlaneFlags &enabled,
                    std::vector<std::uint32_t> draws) {
    ProgramFile file;
    file.Open(numbers);
    ScriptedRandom random(std::move(draws));
    PathSink *sinks[] = {&file};
    korvane::RunPasses(numbers, CheckStepBounds(numbers, enabled), enabled, sinks, random);
    // Must come before the read, so that the program is complete.
    file.Finish();
    return ReadFile(ProgramFile::FileName);
  }

  // Each test gets its own fixture and so its own directory, which lasts until the test ends.
  ScratchDirectory Scratch;
};

TEST_F(ProgramFileTest, WorkedExampleFileByteForByte) {
  const std::string expected = Header + "(K\xF6r\xFClj\xE1r\xE1sok sz\xE1ma:0,004)\r\n"
                                        "(Z szorz\xF3:0,5)\r\n"
                                        "G90 G0 X0 Y0 Z0\r\n"
                                        "G1 F800\r\n"
                                        "X29,990 Y0,785 Z0,600\r\n"
                                        "G0 X0 Y0 Z0\r\n"
                                        "G1 F800\r\n"
                                        "X1,200 Y0,785 Z14,995\r\n"
                                        "G0 X0 Y0 Z0\r\n"
                                        "G1 F800\r\n"
                                        "X29,990 Y1,200 Z0,393\r\n"
                                        "G0 X0 Y0 Z0\r\n"
                                        "M30\r\n";
  // A step of 1.5 degrees already passes 0.004 * 360 = 1.44, so each pass writes one point. The
  // deviation 1.2 goes to the axis outside the plane, and the factor 0.5 applies to Z last: 1.2
  // gives 0,600, 29.990 gives 14,995 and 0.785 gives 0,393.
  EXPECT_EQ(Write({30, 2, 2, 0.004, 0.5}, {true, true, true},
                  {9000, 15000, 12000, 9000, 15000, 12000, 9000, 15000, 12000}),
            expected);
}

TEST_F(ProgramFileTest, NoRevolutionsGiveThirteenLines) {
  const std::string expected = Header + "(K\xF6r\xFClj\xE1r\xE1sok sz\xE1ma:0)\r\n"
                                        "(Z szorz\xF3:1)\r\n"
                                        "G90 G0 X0 Y0 Z0\r\n"
                                        "G1 F800\r\nG0 X0 Y0 Z0\r\n"
                                        "G1 F800\r\nG0 X0 Y0 Z0\r\n"
                                        "G1 F800\r\nG0 X0 Y0 Z0\r\n"
                                        "M30\r\n";
  // Five header lines, the G90 line, two lines for each of three passes and M30 make 13; no draw
  // is supplied.
  EXPECT_EQ(Write({30, 2, 2, 0, 1}, {true, true, true}, {}), expected);
}

TEST_F(ProgramFileTest, DisabledPassesLeaveNoLine) {
  // Direction 270 pushes the point below the plane: a negative coordinate.
  const std::string file = Write({30, 2, 2, 0.004, 1}, {false, false, true}, {27000, 15000, 12000});
  const std::string tail = "G90 G0 X0 Y0 Z0\r\n"
                           "G1 F800\r\n"
                           "X29,990 Y-1,200 Z0,785\r\n"
                           "G0 X0 Y0 Z0\r\n"
                           "M30\r\n";
  EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
  // Five header lines and the five above: the disabled passes leave not even their G1 F800.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 10);
}

TEST_F(ProgramFileTest, PointSeparatorWritesPoints) {
  SetDecimalSeparator('.');
  const std::string file =
      Write({30, 2, 2, 0.004, 0.5}, {true, false, false}, {9000, 15000, 12000});
  // Header values and coordinates must both follow the separator.
  EXPECT_NE(file.find("(Z szorz\xF3:0.5)\r\n"), std::string::npos);
  EXPECT_NE(file.find("\r\nX29.990 Y0.785 Z0.600\r\n"), std::string::npos);
}

} // namespace
} // namespace korvane
