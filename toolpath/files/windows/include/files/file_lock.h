// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "files/file_handle.h"

namespace korvane {

// Windows locks a file by the sharing its handles allow. Opens an existing
// regular file so that, while the handle is open, other programs may read
// it but not write it: for reading (and for renaming and removing by others,
// which a replacement needs), or for writing in place (no renaming). A file
// another program has open for writing is refused with I/O error 32
// (ERROR_SHARING_VIOLATION); so is, for replacing, one that another
// program holds open without sharing its removal, which would refuse the
// replacement at the end. Every other failure throws its InOutError.
FileHandle OpenShutToWriters(const std::wstring &path, bool writeInPlace);

} // namespace korvane
