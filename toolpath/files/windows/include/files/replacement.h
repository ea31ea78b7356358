// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "files/file_handle.h"
#include "files/file_identity.h"

namespace korvane {

// A new file in the target's directory that takes the target's name only
// once it is whole: hidden and marked temporary under a short name of its
// own (see ReplacementName), created new so it cannot take another file's
// place, and shut to every other writer. Destroyed uncommitted, it is
// removed. Every failure throws InOutError.
//
// One whose bytes are only copied into a file written in place never takes
// a name: the system removes it as it is closed, also when the run is
// killed.
enum class ReplacementUse { TakesTheName, CopiedFrom };

class Replacement {
public:
  // Creates it in the directory (a path that ends in a separator), after
  // removing what killed runs left there.
  explicit Replacement(const std::wstring &directory,
                       ReplacementUse use = ReplacementUse::TakesTheName);
  ~Replacement();
  Replacement(const Replacement &) = delete;
  Replacement &operator=(const Replacement &) = delete;

  FileHandle Handle() const { return File; }

  // Whether it is still the file its name leads to.
  bool StillNamed() const;

  // Gives it the attributes it will have under the name, no longer hidden
  // or temporary: the old file's (hidden, system, archive, not indexed), or
  // a new file's when there is none; then sends its bytes to the disk.
  void Sync(const FileStatus *old);
  // After Sync: closes it and puts it at `target`, whole: over the file
  // there, which the caller holds open (`heldAtTarget`), with ReplaceFileW,
  // which gives it that file's attributes, ACLs and streams; or, where
  // nothing stands (`heldAtTarget` null), with MoveFileExW written through.
  void Commit(const std::wstring &target, FileHandle *heldAtTarget);

private:
  void Close();
  void Discard() noexcept;

  std::wstring Path;
  FileHandle File = nullptr;
  ReplacementUse Use;
};

} // namespace korvane
