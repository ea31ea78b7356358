// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "files/file_handle.h"

namespace korvane {

// A copy of a file's bytes, kept in a hidden temporary file that the
// system removes when it is closed (in the user's temporary directory; in
// memory where that cannot hold it), so that a file written in place can
// be given its old content back. Every failure throws InOutError.
class SavedContent {
public:
  // Copies everything the file holds, read from its start.
  explicit SavedContent(FileHandle file);
  ~SavedContent();
  SavedContent(const SavedContent &) = delete;
  SavedContent &operator=(const SavedContent &) = delete;

  // How many bytes it holds.
  std::uint64_t Length() const { return SavedLength; }

  // Makes the file hold exactly the saved bytes again and flushes it.
  void RestoreInto(FileHandle file) const;

  // Writes the saved bytes to a new file of their own in the temporary
  // directory, named after the file's last part, for the user to take back;
  // its full name in UTF-8, or "" when they could not be kept.
  std::string Keep(const std::wstring &filePath) const noexcept;

private:
  void WriteSavedBytes(FileHandle to) const;

  FileHandle Copy = nullptr;
  std::string InMemory;
  std::uint64_t SavedLength = 0;
};

} // namespace korvane
