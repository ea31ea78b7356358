// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvane {

// The form of a rollback journal, the same on every system: this header,
// the file's path (UTF-8 on Linux, UTF-16 on Windows), the new program's
// first bytes (at most KeptNewBytes) and the old bytes. Device and Inode
// name the file (Windows: its volume's serial number and its file index).
// The checksum is the hash of the header (with Checksum 0), the path, the
// kept new bytes and the old bytes, in that order.
struct JournalHeader {
  std::uint64_t Magic, Checksum, Device, Inode, OldLength, NewLength, PathLength, KeptNew;
};

constexpr std::uint64_t JournalMagic = 0x324c4e524a564b4fULL; // "OKVJRNL2"
// How much of the new program's start the journal keeps, to know its file
// again by what a cut-off run can have left in it.
constexpr std::size_t KeptNewBytes = 16 << 10;
constexpr std::uint64_t JournalHashStart = 0xcbf29ce484222325ULL;

// A 64-bit hash (FNV-1a's constants), a word at a time, going on from `sum`.
std::uint64_t JournalHash(std::uint64_t sum, const char *bytes, std::size_t length);

// The header's bytes followed by the path's.
std::string JournalStart(const JournalHeader &header, const std::string &path);

// Whether a journal of `size` bytes can hold what its header says.
bool HeaderFits(const JournalHeader &header, std::uint64_t size);

// Whether a file of `length` bytes that begins with `start` (its first
// KeptNewBytes, or all of it) holds what a run cut off while it copied its
// new program over the old one (or a start cut off while it put the old one
// back) can have left: a length between the two programs', and at every
// place of its start the new program's byte or the old one's. A file that
// another program wrote since holds other bytes.
bool WhatACutOffRunLeft(std::uint64_t length, const std::string &start,
                        const JournalHeader &header, const std::string &newStart,
                        const std::string &oldStart);

} // namespace korvane
