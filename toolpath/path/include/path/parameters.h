// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "path/path.h"

namespace korvane {

// The five parameter texts exactly as the fields show them, and the plane
// flags.
struct GenerationParameters {
  std::string RadiusText;
  std::string MaxDeviationText;
  std::string MaxAngleStepText;
  std::string RevolutionsText;
  std::string ZFactorText;
  PlaneFlags PlaneEnabled{};
};

// One of the five parameters, everywhere it appears: the window's caption
// (UTF-8), the window's default text, the record's text, the parsed number,
// and the caption of the program file's header line that records it
// (Windows-1250 bytes).
struct ParameterField {
  std::string_view Caption;
  const char *DefaultText;
  std::string GenerationParameters::*Text;
  double ToolpathNumbers::*Value;
  std::string_view HeaderCaption;

  // The caption without its colon, as refusals and screen readers name it.
  std::string_view Name() const { return Caption.substr(0, Caption.size() - 1); }
};

// In the order the window lists them, the texts are parsed and the header
// records them.
inline constexpr ParameterField ParameterFields[] = {
    {"Rádiusz:", "30", &GenerationParameters::RadiusText, &ToolpathNumbers::Radius,
     "(R\xE1"
     "diusz:"},
    {"Max. kitérés:", "2", &GenerationParameters::MaxDeviationText, &ToolpathNumbers::MaxDeviation,
     "(Max. kit\xE9r\xE9s:"},
    {"Max.szög növekmény:", "2", &GenerationParameters::MaxAngleStepText,
     &ToolpathNumbers::MaxAngleStep, "(Max. sz\xF6g n\xF6vekm\xE9ny:"},
    {"Körüljárások száma:", "1", &GenerationParameters::RevolutionsText,
     &ToolpathNumbers::Revolutions, "(K\xF6r\xFClj\xE1r\xE1sok sz\xE1ma:"},
    {"Z szorzó:", "0,5", &GenerationParameters::ZFactorText, &ToolpathNumbers::ZFactor,
     "(Z szorz\xF3:"},
};

// The field whose parsed number is value, found while compiling.
consteval const ParameterField &FieldOf(double ToolpathNumbers::*value) {
  for (const ParameterField &field : ParameterFields) {
    if (field.Value == value)
      return field;
  }
  throw "a number without a field";
}

// The field's default text with the decimal separator in force: "0,5" where
// the separator is a comma, "0.5" where it is a point, so that the defaults
// are always a valid run.
std::string DefaultTextOf(const ParameterField &field);

inline bool AnyPlaneEnabled(const PlaneFlags &enabled) {
  return enabled[PlaneXY] || enabled[PlaneYZ] || enabled[PlaneXZ];
}

} // namespace korvane
