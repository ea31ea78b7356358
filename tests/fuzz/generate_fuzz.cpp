// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "command/generate_command.h"
#include "generation/program_file.h"
#include "numbers/parse_number.h"
#include "runtime/decimal_separator.h"
#include "runtime/floating_point_error.h"
#include "tests/fixed_surroundings.h"

// The whole command without views, in a scratch directory: the first byte
// picks the separator and the planes, the rest holds the five texts, one a
// line. Every input ends in a complete file, the missing-data message, or an
// error of the known kinds; never a crash, a hang or an unfinished file
// without a reported error.
namespace {

using namespace korvane;

constexpr double MostPoints = 50000;
constexpr std::uint64_t OneMegabyte = 1'000'000;

class CountingMessages : public UserMessages {
public:
  void ShowInformation(const std::string &text) override {
    if (text != MissingDataText)
      std::abort();
    ++Shown;
  }
  void ShowError(const std::string &) override { std::abort(); }
  int Shown = 0;
};

GenerationParameters FromInput(const std::uint8_t *data, std::size_t size) {
  GenerationParameters parameters;
  parameters.PlaneEnabled = {(data[0] & 2) != 0, (data[0] & 4) != 0, (data[0] & 8) != 0};
  std::string *texts[] = {&parameters.RadiusText, &parameters.MaxDeviationText,
                          &parameters.MaxAngleStepText, &parameters.RevolutionsText,
                          &parameters.ZFactorText};
  std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
  for (std::string *text : texts) {
    const std::size_t end = rest.find('\n');
    *text = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return parameters;
}

// Keeps each input short: a run whose passes would take more than about
// MostPoints points on average gets no revolutions.
void CapRevolutions(GenerationParameters &parameters) {
  try {
    const double revolutions = ParseNumber(parameters.RevolutionsText);
    const double step = ParseNumber(parameters.MaxAngleStepText);
    const double averageStep = std::fmax(std::fabs(step) / 2 - 0.0001, 0.00005);
    if (!(std::fabs(revolutions) * 360 / averageStep <= MostPoints))
      parameters.RevolutionsText = "0";
  } catch (const std::exception &) {
  }
}

bool KnownFloatingPointText(std::string_view text) {
  return text == "Floating point overflow" || text == "Floating point division by zero" ||
         text == "Invalid floating point operation";
}

bool KnownParameterText(std::string_view text) {
  return (text.starts_with("A fájl legalább ") && text.ends_with(" hely szabad.")) ||
         (text.starts_with("A ") && text.ends_with(" között legyen."));
}

bool EndsComplete() {
  std::FILE *file = std::fopen(ProgramFile::FileName, "rb");
  if (file == nullptr)
    return false;
  char tail[5] = {};
  const bool complete = std::fseek(file, -5, SEEK_END) == 0 && std::fread(tail, 1, 5, file) == 5 &&
                        std::string_view(tail, 5) == "M30\r\n";
  std::fclose(file);
  return complete;
}

std::uint64_t OneMegabyteFree(const char *) { return OneMegabyte; }

// Makes a scratch directory the current one for an input, and goes back to
// where libFuzzer keeps its corpus afterwards.
class InScratchDirectory {
public:
  InScratchDirectory() : Previous(std::filesystem::current_path()) {
    static const std::filesystem::path scratch = [] {
      char directory[] = "/tmp/korvane-generate-fuzz-XXXXXX";
      if (mkdtemp(directory) == nullptr)
        std::abort();
      return std::filesystem::path(directory);
    }();
    std::filesystem::current_path(scratch);
  }
  ~InScratchDirectory() { std::filesystem::current_path(Previous); }

private:
  std::filesystem::path Previous;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0)
    return 0;
  SetDecimalSeparator((data[0] & 1) != 0 ? ',' : '.');
  GenerationParameters parameters = FromInput(data, size);
  CapRevolutions(parameters);
  const InScratchDirectory scratch;
  std::filesystem::remove(ProgramFile::FileName);
  CountingMessages messages;
  try {
    Generate(parameters, nullptr, messages, {korvane::testing::FixedSeed, OneMegabyteFree});
  } catch (const UserError &error) {
    // A text that is no number, also as its field's error.
    if (error.Kind() == ErrorKind::NotANumber)
      return 0;
    if (error.Kind() == ErrorKind::FloatingPoint) {
      if (!KnownFloatingPointText(error.what()))
        std::abort();
      return 0;
    }
    const bool refused =
        error.Kind() == ErrorKind::StepOutOfRange || error.Kind() == ErrorKind::NoRoomForFile;
    if (!refused || !KnownParameterText(error.what()) ||
        std::filesystem::exists(ProgramFile::FileName))
      std::abort();
    return 0;
  }
  if (messages.Shown == 1 ? std::filesystem::exists(ProgramFile::FileName) : !EndsComplete())
    std::abort();
  return 0;
}
