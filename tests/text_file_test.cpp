#include "toolpath/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/scratch_directory.h"
#include "toolpath/in_out_error.h"

namespace korvane {
namespace {

using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

TEST(TextFile, HandsTheBufferOverOnlyWhenFullAndOnClose) {
  ScratchDirectory scratch;
  TextFile file("out.txt");
  const std::string text(300, 'a');
  file.Write(text.data(), 127);
  EXPECT_EQ(ReadFile("out.txt").size(), 0u);
  file.Write(text.data(), 1);
  EXPECT_EQ(ReadFile("out.txt").size(), 128u);
  file.Write(text.data(), 200);
  EXPECT_EQ(ReadFile("out.txt").size(), 256u);
  file.Close();
  EXPECT_EQ(ReadFile("out.txt"), std::string(328, 'a'));
}

TEST(TextFile, ReplacesAndTruncatesAnExistingFile) {
  ScratchDirectory scratch;
  WriteFile("out.txt", std::string(1000, 'x'));
  TextFile file("out.txt");
  file.Write("new\r\n", 5);
  file.Close();
  EXPECT_EQ(ReadFile("out.txt"), "new\r\n");
}

// Returns whether another process could take a write lock on the file.
bool AnotherProcessCanLock(const char *name) {
  const pid_t child = fork();
  if (child == 0) {
    const int descriptor = open(name, O_WRONLY);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    _exit(fcntl(descriptor, F_SETLK, &lock) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(TextFile, RefusesOtherWritersWhileOpen) {
  ScratchDirectory scratch;
  {
    TextFile file("out.txt");
    EXPECT_FALSE(AnotherProcessCanLock("out.txt"));
    file.Close();
  }
  EXPECT_TRUE(AnotherProcessCanLock("out.txt"));
}

TEST(TextFile, MissingDirectoryIsFileNotFound) {
  ScratchDirectory scratch;
  try {
    TextFile file("no-such-directory/out.txt");
    FAIL() << "no error";
  } catch (const InOutError &error) {
    EXPECT_EQ(error.Number(), 2);
    EXPECT_STREQ(error.what(), "File not found");
  }
}

TEST(InOutError, TextsByNumber) {
  const struct {
    int Number;
    const char *Text;
  } rows[] = {{2, "File not found"},
              {3, "Invalid filename"},
              {4, "Too many open files"},
              {5, "File access denied"},
              {100, "Read beyond end of file"},
              {101, "Disk full"},
              {106, "Invalid numeric input"},
              {32, "I/O error 32"},
              {112, "I/O error 112"}};
  for (const auto &row : rows)
    EXPECT_STREQ(InOutError(row.Number).what(), row.Text);
}

TEST(InOutError, LinuxErrorsMapByMeaning) {
  EXPECT_EQ(InOutNumberFor(ENOENT), 2);
  EXPECT_EQ(InOutNumberFor(EMFILE), 4);
  EXPECT_EQ(InOutNumberFor(EACCES), 5);
  EXPECT_EQ(InOutNumberFor(EISDIR), 5);
  EXPECT_EQ(InOutNumberFor(EROFS), 5);
  EXPECT_EQ(InOutNumberFor(ENOSPC), 112);
  EXPECT_EQ(InOutNumberFor(EIO), 10000 + EIO);
}

} // namespace
} // namespace korvane
