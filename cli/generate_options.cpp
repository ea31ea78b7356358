// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/generate_options.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <vector>

#include "cli/error_hints.h"
#include "cli/json_text.h"
#include "generation/program_file.h"
#include "numbers/parse_number.h"
#include "runtime/decimal_separator.h"
#include "runtime/separator_source.h"

namespace korvane {
namespace {

constexpr const char *UsageHint = "Try 'korvane generate --help'.";

// What an option sets.
enum class Setting {
  Text,
  Planes,
  Seed,
  Output,
  Quiet,
  Json,
  DecimalPoint,
  Dialect,
  Feed,
  Direction,
  Help,
  Version
};

// One option: its long name, its one-letter name ('\0': none), what it sets
// (for a text, which of the five fields) and whether a value follows it.
struct Option {
  std::string_view Name;
  char Letter;
  Setting Sets;
  std::size_t Field = 0;

  bool TakesValue() const {
    return Sets == Setting::Text || Sets == Setting::Planes || Sets == Setting::Seed ||
           Sets == Setting::Output || Sets == Setting::Dialect || Sets == Setting::Feed ||
           Sets == Setting::Direction;
  }
};

// The five texts' options come first, in the order of ParameterFields.
constexpr Option Options[] = {
    {"radius", '\0', Setting::Text, 0},     {"deviation", '\0', Setting::Text, 1},
    {"angle-step", '\0', Setting::Text, 2}, {"revolutions", '\0', Setting::Text, 3},
    {"z-factor", '\0', Setting::Text, 4},   {"planes", '\0', Setting::Planes},
    {"seed", '\0', Setting::Seed},          {"output", '\0', Setting::Output},
    {"quiet", 'q', Setting::Quiet},         {"json", '\0', Setting::Json},
    {"decimal-point", '\0', Setting::DecimalPoint},
    {"dialect", '\0', Setting::Dialect},    {"feed", '\0', Setting::Feed},
    {"direction", '\0', Setting::Direction},
    {"help", 'h', Setting::Help},           {"version", 'v', Setting::Version},
};
static_assert(Options[std::size(ParameterFields) - 1].Field == std::size(ParameterFields) - 1);

const Option *OptionNamed(std::string_view name) {
  const auto *found = std::find_if(std::begin(Options), std::end(Options),
                                   [&](const Option &option) { return option.Name == name; });
  return found == std::end(Options) ? nullptr : found;
}

// The long name an unknown one was most likely meant to be, or empty.
std::string NearestOption(std::string_view written) {
  std::string_view names[std::size(Options)];
  std::transform(std::begin(Options), std::end(Options), names,
                 [](const Option &option) { return option.Name; });
  return NearestOptionName(written, names, std::size(names));
}

const Option *OptionLettered(char letter) {
  const auto *found = std::find_if(std::begin(Options), std::end(Options),
                                   [&](const Option &option) { return option.Letter == letter; });
  return found == std::end(Options) ? nullptr : found;
}

// The field's default text with this separator: "0,5" becomes "0.5" under
// a point.
std::string DefaultTextWith(const ParameterField &field, char separator) {
  std::string text = field.DefaultText;
  std::replace(text.begin(), text.end(), ',', separator);
  return text;
}

// The window's default texts, with this separator.
GenerationParameters Defaults(char separator) {
  GenerationParameters defaults;
  for (const ParameterField &field : ParameterFields)
    defaults.*field.Text = DefaultTextWith(field, separator);
  defaults.PlaneEnabled = {true, true, true};
  return defaults;
}

// The dialects by the names --dialect takes.
struct DialectName {
  std::string_view Name;
  korvane::Dialect Dialect;
};
constexpr DialectName DialectNames[] = {{"linuxcnc", Dialect::LinuxCnc},
                                        {"grbl", Dialect::Grbl},
                                        {"fanuc", Dialect::Fanuc},
                                        {"ascii", Dialect::Ascii}};

// The feeds --feed takes, in millimetres a minute: written in the general
// form, they need no exponent.
constexpr double SmallestFeed = 0.001;
constexpr double LargestFeed = 1000000;

std::string HelpText(char separator) {
  const GenerationParameters defaults = Defaults(separator);
  return "Usage: korvane generate [options]\n"
         "Writes one G-code program, as the window's \"G kód készítés\" does, without a window.\n"
         "Numbers are read with the decimal separator of " +
         std::string(SeparatorSource) +
         ";\n"
         "the default Z factor is written with it, as in the window. Most controllers\n"
         "need a decimal point: add --decimal-point or a --dialect. The summary tells\n"
         "the seed, the length of the feed moves, their time at the feed and the reach\n"
         "of every axis; korvane stats FILE tells more.\n"
         "\n"
         "Options:\n"
         "  --radius <TEXT>       The radius (\"Rádiusz\"). Default: " +
         defaults.RadiusText +
         ".\n"
         "  --deviation <TEXT>    The maximum deviation (\"Max. kitérés\"). Default: " +
         defaults.MaxDeviationText +
         ".\n"
         "  --angle-step <TEXT>   The maximum angle step in degrees (\"Max.szög\n"
         "                        növekmény\"). Default: " +
         defaults.MaxAngleStepText +
         ".\n"
         "  --revolutions <TEXT>  The number of revolutions (\"Körüljárások száma\").\n"
         "                        Default: " +
         defaults.RevolutionsText +
         ".\n"
         "  --z-factor <TEXT>     The Z factor (\"Z szorzó\"). Default: " +
         defaults.ZFactorText +
         ".\n"
         "  --planes <LIST>       The planes to run, comma-separated from xy, yz, xz;\n"
         "                        empty for none. Default: all.\n"
         "  --seed <N>            Run with N (0 ... 4294967295) in place of the clock's\n"
         "                        milliseconds since midnight.\n"
         "  --output <FILE>       Where the program goes; - for standard output. Default:\n"
         "                        quelm.tap.\n"
         "  --decimal-point       Read and write every number with a decimal point,\n"
         "                        whatever the locale (most controllers need one).\n"
         "  --dialect <NAME>      Write the program for this controller, as it takes it:\n"
         "                        linuxcnc or grbl (decimal points, ASCII comments,\n"
         "                        G21 G17 G90 G94 before the first move), fanuc (the\n"
         "                        same between % lines, with the program number O0001\n"
         "                        and comments in capitals), ascii (the window's file\n"
         "                        with plain letters for the header's accented ones).\n"
         "                        Default: the window's file.\n"
         "  --feed <N>            The feed of every pass in mm/min (0" +
         std::string(1, separator) +
         "001 ... 1000000).\n"
         "                        Default: 800.\n"
         "  --direction <WAY>     ccw or cw: cw runs every pass the other way round, its\n"
         "                        angle going negatively, with the same random draws.\n"
         "                        Default: ccw.\n"
         "  -q, --quiet           No progress and no summary.\n"
         "  --json                Tell the outcome as one JSON object on standard output\n"
         "                        (on standard error when the program goes to standard\n"
         "                        output), what the program will do under \"statistics\"\n"
         "                        (as korvane stats --json FILE tells it).\n"
         "  -h, --help            Show these options and exit.\n"
         "  -v, --version         Show the version and exit.\n";
}

const char *const PlaneNames[PlaneCount] = {"xy", "yz", "xz"};

// Ticks the planes the list names; returns the first item that names none,
// if any.
std::optional<std::string> ReadPlanes(const std::string &list, PlaneFlags &enabled) {
  enabled = {};
  if (list.empty())
    return std::nullopt;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(list.find(',', start), list.size());
    const std::string_view name(list.data() + start, end - start);
    const auto *found = std::find(std::begin(PlaneNames), std::end(PlaneNames), name);
    if (found == std::end(PlaneNames))
      return std::string(name);
    enabled[found - std::begin(PlaneNames)] = true;
    if (end == list.size())
      return std::nullopt;
    start = end + 1;
  }
}

// Decimal digits only, leading zeros allowed, up to 4294967295.
std::optional<std::uint32_t> SeedFrom(const std::string &text) {
  if (text.empty())
    return std::nullopt;
  std::uint64_t value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9')
      return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    if (value > 0xFFFFFFFFull)
      return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// What the arguments asked for, before the values are checked: the first
// mistake in how they were written, if any.
struct Reading {
  GenerateRequest Request;
  std::array<std::optional<std::string>, std::size(ParameterFields)> Texts;
  std::optional<std::string> Planes;
  std::optional<std::string> Seed;
  std::optional<std::string> Dialect;
  std::optional<std::string> Feed;
  std::optional<std::string> Direction;
  std::vector<std::string> Positional;
  bool Help = false;
  bool Version = false;
  std::string Mistake;
  // A line on what was likely meant, after the mistake.
  std::string Hint;

  void Note(const std::string &mistake, const std::string &hint = "") {
    if (!Mistake.empty())
      return;
    Mistake = mistake;
    Hint = hint;
  }

  void Set(const Option &option, const std::string &value) {
    switch (option.Sets) {
    case Setting::Text:
      Texts[option.Field] = value;
      return;
    case Setting::Planes:
      Planes = value;
      return;
    case Setting::Seed:
      Seed = value;
      return;
    case Setting::Output:
      Request.Output = value;
      return;
    case Setting::Quiet:
      Request.Quiet = true;
      return;
    case Setting::Json:
      Request.Json = true;
      return;
    case Setting::DecimalPoint:
      Request.DecimalPoint = true;
      return;
    case Setting::Dialect:
      Dialect = value;
      return;
    case Setting::Feed:
      Feed = value;
      return;
    case Setting::Direction:
      Direction = value;
      return;
    case Setting::Help:
      Help = true;
      return;
    case Setting::Version:
      Version = true;
      return;
    }
  }
};

// "--name", "--name=value" or "--name value"; returns the place of the last
// argument it took.
std::size_t ReadLongOption(const std::vector<std::string> &arguments, std::size_t at,
                           Reading &reading) {
  const std::string &argument = arguments[at];
  const std::size_t equals = argument.find('=');
  const std::string written = argument.substr(0, equals);
  const Option *option = OptionNamed(std::string_view(written).substr(2));
  if (option == nullptr) {
    const std::string nearest = NearestOption(std::string_view(written).substr(2));
    reading.Note("unknown option '" + written + "'",
                 nearest.empty() ? "" : "did you mean '--" + nearest + "'?");
    return at;
  }
  if (!option->TakesValue()) {
    if (equals != std::string::npos)
      reading.Note("unexpected value after '" + written + "'");
    else
      reading.Set(*option, "");
    return at;
  }
  if (equals != std::string::npos) {
    reading.Set(*option, argument.substr(equals + 1));
    return at;
  }
  if (at + 1 == arguments.size()) {
    reading.Note("missing value after '" + written + "'");
    return at;
  }
  reading.Set(*option, arguments[at + 1]);
  return at + 1;
}

// "-q", or several letters at once ("-qh").
void ReadLetters(const std::string &argument, Reading &reading) {
  for (const char letter : argument.substr(1)) {
    const Option *option = OptionLettered(letter);
    if (option == nullptr)
      reading.Note("unknown option '-" + std::string(1, letter) + "'");
    else
      reading.Set(*option, "");
  }
}

Reading Read(const std::vector<std::string> &arguments) {
  Reading reading;
  reading.Request.Output = ProgramFile::FileName;
  bool optionsEnded = false;
  for (std::size_t at = 1; at < arguments.size(); ++at) {
    const std::string &argument = arguments[at];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-')
      reading.Positional.push_back(argument);
    else if (argument == "--")
      optionsEnded = true;
    else if (argument[1] == '-')
      at = ReadLongOption(arguments, at, reading);
    else
      ReadLetters(argument, reading);
  }
  return reading;
}

// The separator the texts and the feed are read with.
char SeparatorOf(const Reading &reading) {
  return reading.Request.DecimalPoint ? '.' : DecimalSeparator();
}

// The texts given, the window's defaults for the others.
GenerationParameters TextsOf(const Reading &reading) {
  GenerationParameters parameters = Defaults(SeparatorOf(reading));
  for (std::size_t i = 0; i < std::size(ParameterFields); ++i)
    if (reading.Texts[i])
      parameters.*ParameterFields[i].Text = *reading.Texts[i];
  return parameters;
}

std::optional<Dialect> DialectFrom(const std::string &name) {
  const auto *found = std::find_if(std::begin(DialectNames), std::end(DialectNames),
                                   [&](const DialectName &entry) { return entry.Name == name; });
  return found == std::end(DialectNames) ? std::nullopt : std::optional(found->Dialect);
}

std::optional<double> FeedFrom(const std::string &text, char separator) {
  try {
    const double feed = ParseNumber(text, separator);
    if (feed >= SmallestFeed && feed <= LargestFeed)
      return feed;
  } catch (const UserError &) {
  }
  return std::nullopt;
}

std::optional<Rotation> RotationFrom(const std::string &way) {
  if (way == "ccw")
    return Rotation::CounterClockwise;
  if (way == "cw")
    return Rotation::Clockwise;
  return std::nullopt;
}

// The first mistake in the values, once the arguments were read well.
std::string ValueMistake(Reading &reading) {
  if (!reading.Positional.empty())
    return "unexpected argument '" + reading.Positional.front() + "'";
  reading.Request.Parameters = TextsOf(reading);
  if (reading.Planes) {
    const std::optional<std::string> wrong =
        ReadPlanes(*reading.Planes, reading.Request.Parameters.PlaneEnabled);
    if (wrong)
      return "--planes: '" + *wrong + "' is not one of xy, yz and xz";
  }
  if (reading.Seed) {
    reading.Request.Seed = SeedFrom(*reading.Seed);
    if (!reading.Request.Seed)
      return "the seed must be a whole number from 0 to 4294967295";
  }
  if (reading.Dialect) {
    const std::optional<Dialect> dialect = DialectFrom(*reading.Dialect);
    if (!dialect)
      return "--dialect: '" + *reading.Dialect + "' is not one of linuxcnc, grbl, fanuc and ascii";
    reading.Request.Form.Dialect = *dialect;
  }
  if (reading.Feed) {
    const std::optional<double> feed = FeedFrom(*reading.Feed, SeparatorOf(reading));
    if (!feed)
      return "--feed: '" + *reading.Feed + "' is not a number from 0" +
             std::string(1, SeparatorOf(reading)) + "001 to 1000000";
    reading.Request.Form.Feed = *feed;
  }
  if (reading.Direction) {
    const std::optional<Rotation> rotation = RotationFrom(*reading.Direction);
    if (!rotation)
      return "--direction: '" + *reading.Direction + "' is not one of ccw and cw";
    reading.Request.Rotation = *rotation;
  }
  return "";
}

ParsedOptions Answer(const std::string &text) {
  ParsedOptions parsed;
  parsed.Answer = text;
  return parsed;
}

ParsedOptions UsageMistake(const std::string &what, const GenerateRequest &request,
                           const std::string &hint = "") {
  ParsedOptions parsed;
  parsed.Answer =
      "korvane: " + what + "\n" + (hint.empty() ? "" : "  " + hint + "\n") + UsageHint + "\n";
  parsed.ExitCode = 2;
  if (request.Json)
    parsed.JsonAnswer = JsonError(what);
  parsed.ProgramToStandardOutput = request.Output == StandardOutputName;
  return parsed;
}

} // namespace

const char *VersionAnswer() { return "korvane " KORVANE_VERSION "\n"; }

const char *OptionNameOf(std::size_t fieldIndex) { return Options[fieldIndex].Name.data(); }

ParsedOptions ParseGenerateOptions(const std::vector<std::string> &arguments) {
  Reading reading = Read(arguments);
  if (!reading.Mistake.empty())
    return UsageMistake(reading.Mistake, reading.Request, reading.Hint);
  if (reading.Help)
    return Answer(HelpText(SeparatorOf(reading)));
  if (reading.Version)
    return Answer(VersionAnswer());
  const std::string mistake = ValueMistake(reading);
  if (!mistake.empty())
    return UsageMistake(mistake, reading.Request);
  ParsedOptions parsed;
  parsed.Request = reading.Request;
  return parsed;
}

} // namespace korvane
