// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/in_out_error.h"

#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <string>

namespace korvane {
namespace {

// Each error number with the errno values that map to it.
struct InOutMeaning {
  InOutNumber Number;
  std::array<int, 5> Errnos;
};

constexpr InOutMeaning Meanings[] = {
    {FileNotFound, {ENOENT, ENXIO}}, // ENXIO: a pipe nobody reads
    {InvalidFilename, {ENOTDIR, ENAMETOOLONG}},
    {TooManyOpenFiles, {EMFILE, ENFILE}},
    {FileAccessDenied, {EACCES, EPERM, EISDIR, EROFS, ETXTBSY}},
    {NoSpaceLeft, {ENOSPC, EDQUOT}},
    // A name that was walked and is not followed any further (O_NOFOLLOW)
    // turned into a link since: another program changed it.
    {SharingViolation, {ELOOP}},
    {FileTooLarge, {EFBIG}},
};

// The C locale's words, the same whatever language the user reads: the
// line is meant to be searched for and quoted.
locale_t PlainLocale() {
  static const locale_t plain = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return plain;
}

} // namespace

std::string SystemErrorText(int errnoValue) { return strerror_l(errnoValue, PlainLocale()); }

int InOutNumberFor(int errnoValue) {
  for (const InOutMeaning &meaning : Meanings) {
    for (const int mapped : meaning.Errnos) {
      if (mapped != 0 && mapped == errnoValue)
        return meaning.Number;
    }
  }
  return UnmappedBase + errnoValue;
}

} // namespace korvane
