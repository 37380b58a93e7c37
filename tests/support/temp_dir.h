// A folder of a test's own for the files it writes, and files read and
// written whole.
#ifndef TESTS_SUPPORT_TEMP_DIR_H
#define TESTS_SUPPORT_TEMP_DIR_H

#include <string>
#include <vector>

// The folder temporary files go in: $TMPDIR, or /tmp when it is unset or empty.
std::string TempRoot();

// A fresh folder under TempRoot(), removed at the end with all it holds,
// folders the test locked included. One that cannot be made throws
// std::system_error with the reason, which fails the test.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  TempDir(TempDir&&) = delete;
  TempDir& operator=(TempDir&&) = delete;
  // The path of `name` in the folder.
  [[nodiscard]] std::string operator/(const std::string& name) const;
};

// The bytes of the file at `path`; empty for one that cannot be read.
std::string ReadFile(const std::string& path);

// Makes the file at `path` hold `text`, and only that.
void WriteFile(const std::string& path, const std::string& text);

// The names in the folder `dir`, but "." and "..", sorted; none for a folder
// that cannot be listed.
std::vector<std::string> NamesIn(const std::string& dir);

#endif  // TESTS_SUPPORT_TEMP_DIR_H
