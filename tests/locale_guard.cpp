// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/locale_guard.h"

#include <clocale>
#include <cstdlib>

#include "runtime/decimal_separator.h"

namespace korvane::testing {
namespace {

std::optional<std::string> Variable(const char *name) {
  const char *value = std::getenv(name);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

void Restore(const char *name, const std::optional<std::string> &value) {
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

} // namespace

LocaleGuard::LocaleGuard()
    : All(Variable("LC_ALL")), Numeric(Variable("LC_NUMERIC")), Language(Variable("LANG")),
      ProcessLocale(std::setlocale(LC_ALL, nullptr)), Separator(DecimalSeparator()) {}

LocaleGuard::~LocaleGuard() {
  Restore("LC_ALL", All);
  Restore("LC_NUMERIC", Numeric);
  Restore("LANG", Language);
  std::setlocale(LC_ALL, ProcessLocale.c_str());
  SetDecimalSeparator(Separator);
}

bool LocaleGuard::UseProcessLocale(const char *name) {
  setenv("LC_ALL", name, 1);
  return std::setlocale(LC_ALL, "") != nullptr;
}

} // namespace korvane::testing
