// A file written whole beside the one it replaces, then renamed over it, so
// that a failed or stopped write leaves the old file as it was.
#ifndef SCORE_UTIL_TEMPORARY_FILE_H
#define SCORE_UTIL_TEMPORARY_FILE_H

#include <string>

#include "score/util/descriptor.h"
#include "score/util/expected.h"

namespace locate_score {

// A new, empty ".NAME.XXXXXX" in the folder of its target NAME, removed when
// it goes unless committed.
class TemporaryFile {
 public:
  // Makes the file beside `target`, which need not exist; the errno of
  // mkostemp when it cannot.
  [[nodiscard]] static Expected<TemporaryFile, int> Beside(const std::string& target);

  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&& other) noexcept;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  [[nodiscard]] const Descriptor& File() const { return file_; }
  // Where it is; empty once committed.
  [[nodiscard]] const std::string& Path() const { return path_; }

  // Closes the file, with the errno of a write-back that failed.
  [[nodiscard]] Expected<void, int> Close();

  // Closes the file if still open and renames it over the target; on a
  // failure it is still removed when it goes.
  [[nodiscard]] Expected<void, int> Commit();

 private:
  TemporaryFile(Descriptor file, std::string path, std::string target);
  void Remove();

  Descriptor file_;
  std::string path_;
  std::string target_;
};

}  // namespace locate_score

#endif  // SCORE_UTIL_TEMPORARY_FILE_H
