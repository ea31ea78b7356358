// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/user_messages.h"

#include <cctype>

#include "runtime/classic_locale.h"

namespace korvane {

std::string ErrorBoxText(std::string_view error) {
  std::string text(error);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
    text.push_back('.');
  return text;
}

std::string ApplicationTitle(std::string_view executablePath) {
  const std::size_t slash = executablePath.find_last_of('/');
  std::string_view name =
      slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  std::string title(name);
  for (std::size_t i = 1; i < title.size(); ++i)
    title[i] = static_cast<char>(tolower_l(static_cast<unsigned char>(title[i]), ClassicLocale()));
  return title;
}

} // namespace korvane
