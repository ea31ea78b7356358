// SPDX-License-Identifier: GPL-3.0-or-later
// The durable floor of any run to a file, as a careful lean C program writes
// a file: the bytes of a program already formatted are read whole into memory
// with read(2), then written in PIECE-byte write(2) calls into a new
// temporary file in the directory, which is synced, closed and renamed over
// quelm.tap, and the directory is synced. Plain C library calls and nothing
// else.
//
// It prints on standard output the nanoseconds its reading of the input took,
// of wall time and of processor time ("<wall> <cpu>\n"), so that a benchmark
// can leave the reading out and time what is left: the start of a process and
// the durable write.
//   durable_floor PIECE BYTES DIRECTORY
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static const char Name[] = "quelm.tap";

static long long Nanoseconds(clockid_t clock) {
  struct timespec now;
  clock_gettime(clock, &now);
  return (long long)now.tv_sec * 1000000000 + now.tv_nsec;
}

// Returns the whole content of the file at path in a buffer of its own, its
// length in *size; NULL when it cannot be read.
static char *ReadWhole(const char *path, size_t *size) {
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file == -1)
    return NULL;
  struct stat status;
  char *bytes = NULL;
  if (fstat(file, &status) == 0)
    bytes = malloc(status.st_size > 0 ? (size_t)status.st_size : 1);
  size_t done = 0;
  while (bytes != NULL && done < (size_t)status.st_size) {
    const ssize_t got = read(file, bytes + done, (size_t)status.st_size - done);
    if (got > 0)
      done += (size_t)got;
    else if (got == 0 || errno != EINTR)
      break;
  }
  close(file);
  if (bytes != NULL && done != (size_t)status.st_size) {
    free(bytes);
    return NULL;
  }
  *size = done;
  return bytes;
}

// Writes size bytes in calls of at most piece bytes each; returns 0 when all
// were written.
static int WriteInPieces(int file, const char *bytes, size_t size, size_t piece) {
  size_t done = 0;
  while (done < size) {
    const size_t wanted = size - done < piece ? size - done : piece;
    const ssize_t written = write(file, bytes + done, wanted);
    if (written > 0)
      done += (size_t)written;
    else if (written == 0 || errno != EINTR)
      return -1;
  }
  return 0;
}

// Makes the bytes the content of Name in the directory, whole or not at all,
// and durably; returns 0 when it did.
static int WriteDurably(int directory, const char *bytes, size_t size, size_t piece) {
  char temporary[64];
  snprintf(temporary, sizeof temporary, ".durable_floor.%ld", (long)getpid());
  const int file = openat(directory, temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file == -1)
    return -1;
  const int synced = WriteInPieces(file, bytes, size, piece) == 0 && fsync(file) == 0;
  if (close(file) != 0 || !synced || renameat(directory, temporary, directory, Name) != 0) {
    unlinkat(directory, temporary, 0);
    return -1;
  }
  return fsync(directory);
}

int main(int argc, char **argv) {
  const long piece = argc == 4 ? strtol(argv[1], NULL, 10) : 0;
  if (piece <= 0) {
    fputs("usage: durable_floor PIECE BYTES DIRECTORY\n", stderr);
    return 2;
  }
  const long long wallBefore = Nanoseconds(CLOCK_MONOTONIC);
  const long long cpuBefore = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
  size_t size = 0;
  char *bytes = ReadWhole(argv[2], &size);
  const long long wallRead = Nanoseconds(CLOCK_MONOTONIC) - wallBefore;
  const long long cpuRead = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
  const int directory = open(argv[3], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (bytes == NULL || directory == -1 || WriteDurably(directory, bytes, size, (size_t)piece) != 0)
    return 1;
  printf("%lld %lld\n", wallRead, cpuRead);
  return fflush(stdout) == 0 ? 0 : 1;
}
