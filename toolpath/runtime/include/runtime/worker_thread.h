// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <thread>

namespace korvane {

// Starts a thread for a part of a run: it works in the caller's
// floating-point environment and takes no asynchronous signal, so that
// signals keep reaching the thread that handles them. Throws
// std::system_error where no thread can be started.
std::thread StartWorkerThread(std::function<void()> work);

} // namespace korvane
