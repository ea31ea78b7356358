// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/generate_options.h"

#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <iterator>
#include <vector>

#include "generation/program_file.h"
#include "runtime/separator_source.h"

namespace korvane {
namespace {

constexpr const char *UsageHint = "Try 'korvane generate --help' for the options.";

// The option of each of the five texts, in the order of ParameterFields.
struct TextOption {
  const char *Name;
  const char *Help;
};

constexpr TextOption TextOptions[] = {
    {"radius", "The radius (\"Rádiusz\")."},
    {"deviation", "The maximum deviation (\"Max. kitérés\")."},
    {"angle-step", "The maximum angle step in degrees (\"Max.szög növekmény\")."},
    {"revolutions", "The number of revolutions (\"Körüljárások száma\")."},
    {"z-factor", "The Z factor (\"Z szorzó\")."},
};
static_assert(std::size(TextOptions) == std::size(ParameterFields));

// The window's default texts, with the decimal separator in force.
GenerationParameters Defaults() {
  GenerationParameters defaults;
  for (const ParameterField &field : ParameterFields)
    defaults.*field.Text = DefaultTextOf(field);
  defaults.PlaneEnabled = {true, true, true};
  return defaults;
}

const char *const PlaneNames[PlaneCount] = {"xy", "yz", "xz"};

// Arguments reach the parser one byte to one character (Latin-1), so that
// every byte comes back out of it unchanged.
QString FromBytes(const std::string &bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytes(const QString &text) { return text.toLatin1().toStdString(); }

ParsedOptions UsageMistake(const QString &what) {
  return {std::nullopt, "korvane: " + ToBytes(what) + "\n" + UsageHint + "\n", 2};
}

std::optional<PlaneFlags> PlanesFrom(const QString &list) {
  PlaneFlags enabled{};
  if (list.isEmpty())
    return enabled;
  for (const QString &name : list.split(',')) {
    const auto *found = std::find(std::begin(PlaneNames), std::end(PlaneNames), name);
    if (found == std::end(PlaneNames))
      return std::nullopt;
    enabled[found - std::begin(PlaneNames)] = true;
  }
  return enabled;
}

std::optional<std::uint32_t> SeedFrom(const QString &text) {
  bool ok = false;
  const qulonglong value = text.toULongLong(&ok);
  const bool digitsOnly = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
    return c >= '0' && c <= '9';
  });
  if (!ok || !digitsOnly || value > 0xFFFFFFFFull)
    return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::string HelpText(const QCommandLineParser &parser) {
  const QString help = parser.helpText();
  return "Usage: korvane generate [options]" + help.mid(help.indexOf('\n')).toStdString();
}

QStringList ArgumentList(const std::vector<std::string> &arguments) {
  QStringList list;
  for (const std::string &argument : arguments)
    list.append(FromBytes(argument));
  return list;
}

} // namespace

ParsedOptions ParseGenerateOptions(const std::vector<std::string> &arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Writes one G-code program, as the window's \"G kód készítés\" does, without "
                     "a window.\nNumbers are read with the decimal separator of ") +
      SeparatorSource +
      ";\nthe default Z factor is written with it, as in the window.");
  const GenerationParameters defaults = Defaults();
  std::vector<QCommandLineOption> texts;
  for (std::size_t i = 0; i < std::size(TextOptions); ++i)
    texts.emplace_back(TextOptions[i].Name,
                       QString::fromUtf8(TextOptions[i].Help) + " Default: " +
                           QString::fromStdString(defaults.*ParameterFields[i].Text) + ".",
                       "TEXT");
  const QCommandLineOption planes(
      "planes", "The planes to run, comma-separated from xy, yz, xz; empty for none. Default: all.",
      "LIST");
  const QCommandLineOption seed(
      "seed", "Run with N (0 ... 4294967295) in place of the clock's milliseconds since midnight.",
      "N");
  const QCommandLineOption output(
      "output", "Where the program goes; - for standard output. Default: quelm.tap.", "FILE");
  const QCommandLineOption quiet({"q", "quiet"}, "No progress and no summary.");
  const QCommandLineOption json(
      "json", "Tell the outcome as one JSON object on standard output (on standard error when "
              "the program goes to standard output).");
  const QCommandLineOption help({"h", "help"}, "Show these options and exit.");
  const QCommandLineOption version({"v", "version"}, "Show the version and exit.");
  for (const QCommandLineOption &option : texts)
    parser.addOption(option);
  parser.addOptions({planes, seed, output, quiet, json, help, version});

  if (!parser.parse(ArgumentList(arguments)))
    return UsageMistake(parser.errorText());
  if (parser.isSet(help))
    return {std::nullopt, HelpText(parser), 0};
  if (parser.isSet(version))
    return {std::nullopt, "korvane " KORVANE_VERSION "\n", 0};
  if (!parser.positionalArguments().isEmpty())
    return UsageMistake("unexpected argument '" + parser.positionalArguments().first() + "'");

  GenerateRequest request;
  request.Parameters = defaults;
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (parser.isSet(texts[i]))
      request.Parameters.*ParameterFields[i].Text = ToBytes(parser.value(texts[i]));
  if (parser.isSet(planes)) {
    const std::optional<PlaneFlags> enabled = PlanesFrom(parser.value(planes));
    if (!enabled)
      return UsageMistake("planes must be a comma-separated list of xy, yz and xz");
    request.Parameters.PlaneEnabled = *enabled;
  }
  if (parser.isSet(seed)) {
    request.Seed = SeedFrom(parser.value(seed));
    if (!request.Seed)
      return UsageMistake("the seed must be a whole number from 0 to 4294967295");
  }
  request.Output = parser.isSet(output) ? ToBytes(parser.value(output)) : ProgramFile::FileName;
  request.Quiet = parser.isSet(quiet);
  request.Json = parser.isSet(json);
  return {request, "", 0};
}

} // namespace korvane
