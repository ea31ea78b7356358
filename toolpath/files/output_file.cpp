// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/output_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/in_out_error.h"

namespace korvane {
namespace {

[[noreturn]] void ThrowLastError() { throw InOutError(InOutNumberFor(errno)); }

void CloseQuietly(int &descriptor) {
  if (descriptor != -1)
    ::close(descriptor);
  descriptor = -1;
}

// A file-size limit and a pipe nobody reads would end the program with a
// signal; ignored, they make the write fail with its error instead.
void LetWritesFail() {
  static const bool ignored = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  static_cast<void>(ignored);
}

// Takes a write lock of each kind; false when another program holds one.
bool LockBothWays(int descriptor) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(descriptor, F_OFD_SETLK, &lock) == -1 && (errno == EAGAIN || errno == EACCES))
    return false;
  return !(::flock(descriptor, LOCK_EX | LOCK_NB) == -1 && errno == EWOULDBLOCK);
}

bool MarkedReadOnly(const struct stat &status) {
  return S_ISREG(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Checks a file Korvane is about to write over: not read-only, not locked by
// another program, and now locked by Korvane.
struct stat Claim(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) == -1)
    ThrowLastError();
  if (MarkedReadOnly(status))
    throw InOutError(FileAccessDenied);
  if (!LockBothWays(descriptor))
    throw InOutError(SharingViolation);
  return status;
}

constexpr std::size_t SuffixBytes = 6;

std::string RandomSuffix() {
  unsigned char bytes[SuffixBytes] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
    ThrowLastError();
  char text[2 * sizeof bytes + 1];
  for (std::size_t i = 0; i < sizeof bytes; ++i)
    std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
  return text;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Whether a name in the directory is one of this target's replacements:
// the prefix and the random suffix.
bool ReplacementName(std::string_view name, std::string_view prefix) {
  return name.size() == prefix.size() + 2 * SuffixBytes && name.substr(0, prefix.size()) == prefix &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), IsHex);
}

// A replacement is left behind when the run that wrote it was killed before
// it could remove it: a running Korvane holds its replacement locked.
bool LeftBehind(int directory, const char *name) {
  const int file = ::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file == -1)
    return false;
  struct stat status {};
  const bool left = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
                    ::flock(file, LOCK_EX | LOCK_NB) == 0;
  ::close(file);
  return left;
}

// Removes the replacements of this target that killed runs left behind.
void RemoveLeftBehind(int directory, std::string_view prefix) {
  DIR *listing = directory == -1 ? nullptr : ::fdopendir(::dup(directory));
  if (listing == nullptr)
    return;
  while (const dirent *entry = ::readdir(listing))
    if (ReplacementName(entry->d_name, prefix) && LeftBehind(directory, entry->d_name))
      ::unlinkat(directory, entry->d_name, 0);
  ::closedir(listing);
}

bool SameFile(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

OutputFile::OutputFile(const char *name) : Target(LocateTarget(name)) {
  LetWritesFail();
  try {
    if (Target.Mode == WriteMode::InPlace) {
      OpenInPlace();
      return;
    }
    if (Target.Exists)
      OpenOld();
    CreateReplacement();
  } catch (...) {
    Discard();
    throw;
  }
}

OutputFile::~OutputFile() {
  if (!Committed)
    Discard();
}

// Opened for writing only to be checked and locked: nothing is written to it.
void OutputFile::OpenOld() {
  Old = ::open(Target.Path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (Old == -1)
    ThrowLastError();
  Claim(Old);
}

void OutputFile::CreateReplacement() {
  Directory = ::open(Target.Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const std::string prefix = "." + Target.Base + ".";
  RemoveLeftBehind(Directory, prefix);
  constexpr int Tries = 100;
  for (int tried = 1; File == -1; ++tried) {
    const std::string name = Target.Directory + "/" + prefix + RandomSuffix();
    File = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC,
                  0666);
    if (File != -1)
      Replacement = name;
    else if (errno != EEXIST || tried == Tries)
      ThrowLastError();
  }
  struct stat old {};
  if (Old != -1 && (::fstat(Old, &old) == -1 || ::fchmod(File, old.st_mode & 07777) == -1))
    ThrowLastError();
  Claim(File);
}

// Devices and pipes are opened without blocking: a pipe without a reader
// fails at once instead of waiting for one.
void OutputFile::OpenInPlace() {
  File = ::open(Target.Path.c_str(),
                O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_APPEND | O_CLOEXEC, 0666);
  if (File == -1)
    ThrowLastError();
  const struct stat status = Claim(File);
  Regular = S_ISREG(status.st_mode);
  if (Regular && ::ftruncate(File, 0) == -1)
    ThrowLastError();
}

void OutputFile::CheckUntouched(std::uint64_t length) const {
  if (!Regular)
    return;
  struct stat written {};
  struct stat named {};
  const std::string &name = Replacement.empty() ? Target.Path : Replacement;
  if (::fstat(File, &written) == -1)
    ThrowLastError();
  const bool untouched = static_cast<std::uint64_t>(written.st_size) == length &&
                         ::lstat(name.c_str(), &named) == 0 && SameFile(written, named);
  if (!untouched)
    throw InOutError(SharingViolation);
}

void OutputFile::Commit() {
  if (Regular && ::fsync(File) == -1)
    ThrowLastError();
  const int file = File;
  File = -1;
  if (::close(file) == -1)
    ThrowLastError();
  if (!Replacement.empty()) {
    if (::rename(Replacement.c_str(), Target.Path.c_str()) == -1)
      ThrowLastError();
    Replacement.clear();
    // The whole new program already has the name; a directory that cannot
    // be synced only leaves the rename to the next write-back.
    if (Directory != -1)
      static_cast<void>(::fsync(Directory));
  }
  Committed = true;
  CloseQuietly(Old);
  CloseQuietly(Directory);
}

void OutputFile::Discard() {
  CloseQuietly(File);
  if (!Replacement.empty())
    ::unlink(Replacement.c_str());
  Replacement.clear();
  CloseQuietly(Old);
  CloseQuietly(Directory);
}

} // namespace korvane
