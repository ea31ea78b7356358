// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/output_file.h"

namespace korvane {

// The output files being written now, for AbandonUnfinishedFiles: each
// registers itself once it is open and is forgotten once it has taken its
// name or been abandoned.
void RegisterUnfinished(OutputFile *file);
void ForgetUnfinished(OutputFile *file);

} // namespace korvane
