// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/error_hints.h"

#include <algorithm>
#include <sys/stat.h>
#include <vector>

#include "files/in_out_error.h"
#include "numbers/parse_number.h"
#include "path/value_error.h"
#include "runtime/floating_point_error.h"
#include "runtime/decimal_separator.h"

namespace korvane {
namespace {

// The separator a number is not read with here.
char OtherSeparator() { return DecimalSeparator() == ',' ? '.' : ','; }

std::string SeparatorHint(const std::string &text) {
  std::string mended = text;
  std::replace(mended.begin(), mended.end(), OtherSeparator(), DecimalSeparator());
  if (DecimalPointKept())
    return "numbers are read here with a decimal point (by --decimal-point): write " + mended;
  if (DecimalSeparator() == ',')
    return "numbers are read here with a decimal comma (by the locale): write " + mended +
           ", or add --decimal-point";
  return "numbers are read here with a decimal point (by the locale): write " + mended;
}

std::string ValueHint(const ValueError &failure, const GenerateRequest &request) {
  const std::string &text =
      request.Parameters.*ParameterFields[failure.FieldIndex()].Text;
  if (failure.Kind() == ErrorKind::NotANumber && text.find(OtherSeparator()) != std::string::npos)
    return SeparatorHint(text);
  return "";
}

bool IsDirectory(const std::string &name) {
  struct stat status {};
  return stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool Says(const UserError &failure, int number) {
  return std::string_view(failure.what()) == InOutError(number).what();
}

std::string FileHint(const UserError &failure, const GenerateRequest &request) {
  if (Says(failure, FileAccessDenied) && IsDirectory(request.Output))
    return "it is a directory: name a file, e.g. --output " + request.Output + "/quelm.tap";
  if (Says(failure, NoSpaceLeft) || Says(failure, DiskFull))
    return "the disk is full (or its quota for this user is used up)";
  if (Says(failure, NameNotResolved))
    return "the name leads through more than 40 symbolic links, or round a loop of them";
  return "";
}

// Only a zero sum divides by zero before the views are drawn.
bool RadiusAndDeviationCancel(const GenerateRequest &request) {
  try {
    return ParseNumber(request.Parameters.RadiusText) +
               ParseNumber(request.Parameters.MaxDeviationText) ==
           0;
  } catch (const UserError &) {
    return false;
  }
}

std::string FloatingPointHint(const UserError &failure, const GenerateRequest &request) {
  const auto *fault = dynamic_cast<const FloatingPointError *>(&failure);
  if (fault != nullptr && fault->Fault() == FloatingPointFault::DivisionByZero &&
      RadiusAndDeviationCancel(request))
    return "the radius plus the deviation is zero, so the views have no scale";
  return "";
}

// Letters to change, add or drop (a swap of two neighbours counts as one)
// to make one word the other.
std::size_t EditDistance(std::string_view from, std::string_view to) {
  std::vector<std::vector<std::size_t>> cost(from.size() + 1,
                                             std::vector<std::size_t>(to.size() + 1));
  for (std::size_t i = 0; i <= from.size(); ++i)
    cost[i][0] = i;
  for (std::size_t j = 0; j <= to.size(); ++j)
    cost[0][j] = j;
  for (std::size_t i = 1; i <= from.size(); ++i) {
    for (std::size_t j = 1; j <= to.size(); ++j) {
      cost[i][j] = std::min({cost[i - 1][j] + 1, cost[i][j - 1] + 1,
                             cost[i - 1][j - 1] + (from[i - 1] == to[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1])
        cost[i][j] = std::min(cost[i][j], cost[i - 2][j - 2] + 1);
    }
  }
  return cost[from.size()][to.size()];
}

} // namespace

std::string HintFor(const UserError &failure, const GenerateRequest &request) {
  if (const auto *value = dynamic_cast<const ValueError *>(&failure))
    return ValueHint(*value, request);
  if (failure.Kind() == ErrorKind::InOut)
    return FileHint(failure, request);
  return FloatingPointHint(failure, request);
}

std::string MissingDataHint(const GenerateRequest &request) {
  for (std::size_t field = 0; field < std::size(ParameterFields); ++field) {
    if ((request.Parameters.*ParameterFields[field].Text).empty())
      return std::string("missing data: --") + OptionNameOf(field) + " is empty";
  }
  return "missing data: no plane is chosen (--planes takes xy, yz and xz)";
}

// Two letters off at most, and never more than a third of the name, so
// that a short word is not taken for any option.
std::string NearestOptionName(std::string_view written, const std::string_view *names,
                              std::size_t count) {
  std::string nearest;
  std::size_t best = 3;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t distance = EditDistance(written, names[i]);
    if (distance < best && distance * 3 <= names[i].size()) {
      best = distance;
      nearest = names[i];
    }
  }
  return nearest;
}

} // namespace korvane
