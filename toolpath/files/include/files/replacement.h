// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>

namespace korvane {

// A new file in the target's directory that takes the target's name only
// once it is whole: unnamed (O_TMPFILE) where the file system allows, so
// that a killed run leaves nothing; elsewhere under a short hidden name (see
// ReplacementName), created for its owner alone and locked from the start.
// Destroyed uncommitted, it leaves the directory as it was; what killed runs
// of this user left in the directory goes when it is made. Every failure
// throws InOutError.
class Replacement {
public:
  // Creates it in the directory and locks it.
  explicit Replacement(int directory);
  ~Replacement();
  Replacement(const Replacement &) = delete;
  Replacement &operator=(const Replacement &) = delete;

  int Descriptor() const { return File; }

  // Gives it the old file's group, ACLs and extended attributes, and makes
  // sure that the old file's owner can be given at the commit; false, with
  // nothing written, when one of them may not be given. `old` stays open
  // until the commit.
  bool TakeAttributesOf(int old, const struct stat &oldStatus);

  // Whether it is still the file its hidden name leads to (always true while
  // it has no name).
  bool StillNamed() const;

  // Sends its bytes to the disk.
  void Sync();
  // After Sync: gives it the old file's owner, the mode (the old file's
  // without setuid and setgid, or a new file's) and puts it at `base` in place of what was claimed
  // there (null: nothing), syncs the directory and closes it. A name nothing
  // held is taken only while nothing holds it; a claimed file is exchanged
  // with it and then removed, and one that turns out not to be the claimed
  // file, or no longer writable, is exchanged back. False, with the name as
  // it was, when the name did not hold what was claimed: claim it again.
  // File systems without exchanges get a plain rename.
  bool Commit(const std::string &base, const struct stat *old, const struct stat *claimed);

private:
  void CreateUnnamed();
  void CreateNamed();
  bool CopyAttributes(int old);
  void GiveOwner();
  void GiveMode(const struct stat *old);
  bool TryLinkAs(const std::string &name);
  bool TakeFreeName(const std::string &base);
  bool TakeClaimedName(const std::string &base, const struct stat &claimed);
  void RenameOver(const std::string &base);
  void Discard();

  int Directory;
  int File = -1;
  std::string Name;
  std::optional<struct stat> OwnerAtCommit;
  int AttributesFrom = -1;
};

} // namespace korvane
