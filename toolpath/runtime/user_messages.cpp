// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/user_messages.h"

#include "runtime/native_paths.h"

namespace korvane {
namespace {

// The "C" locale's lower case: only A to Z change.
char LowerCaseAscii(char letter) {
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

} // namespace

std::string CutOffRunUndoneText(const std::string &path) {
  return "Egy megszakadt futás után visszaállt a régi program: " + path;
}

std::string CutOffRunUndoneLine(const std::string &path) {
  return "korvane: " + path +
         ": a run that was cut off had begun to write over it; its old program is back.\n";
}

std::string ErrorBoxText(std::string_view error) {
  std::string text(error);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
    text.push_back('.');
  return text;
}

std::string ApplicationTitle(std::string_view executablePath) {
  const std::size_t slash = executablePath.find_last_of(PathSeparators);
  std::string_view name =
      slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  std::string title(name);
  for (std::size_t i = 1; i < title.size(); ++i)
    title[i] = LowerCaseAscii(title[i]);
  return title;
}

} // namespace korvane
