// Where reports go: told apart from the case files and from each other by
// device and inode, checked before any case runs and written after all have
// run, through a temporary file renamed into place, so that a run that fails
// or is stopped leaves an earlier report as it was.
#ifndef SCORE_WORKFLOWS_REPORT_FILES_H
#define SCORE_WORKFLOWS_REPORT_FILES_H

#include <sys/types.h>

#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "score/util/descriptor.h"
#include "score/util/expected.h"

namespace locate_score {

// One report's destination: standard output, a file written through a
// temporary file, or a FIFO or device written directly.
class ReportFile {
 public:
  explicit ReportFile(std::optional<std::string> path);  // nothing: standard output

  // Checks, before any case runs, that the report can be written: its folder
  // takes a new file and an existing file may be written. A FIFO or a device
  // is opened now, once (a FIFO waits here for its reader). A path that is
  // standard output itself is taken as standard output. Nothing, or "cannot
  // write PATH: REASON".
  [[nodiscard]] Expected<void> Prepare();

  // The path given; nothing for standard output.
  [[nodiscard]] const std::optional<std::string>& path() const { return path_; }

  // Whether the report goes to standard output, given as such or by a path.
  [[nodiscard]] bool OnStandardOutput() const { return !path_ || standardOutput_; }

  // Writes what `write` puts on its stream: to `standardOutput`, straight
  // into a FIFO or device, or into a temporary file beside the file, renamed
  // over it once whole. A failure, `write` throwing included, leaves the file
  // as it was and no temporary file; so does a termination signal, which
  // then ends the process. Nothing, or "cannot write PATH: REASON", the
  // reason of a throw its what().
  [[nodiscard]] Expected<void> Write(std::ostream& standardOutput,
                                     const std::function<void(std::ostream&)>& write);

 private:
  Expected<void> WriteDirectly(const std::function<void(std::ostream&)>& write);
  Expected<void> WriteAndRename(const std::function<void(std::ostream&)>& write);
  [[nodiscard]] std::string Shown() const;  // the path as a message names it, escaped
  [[nodiscard]] Unexpected<std::string> Failure(int error) const;

  std::optional<std::string> path_;
  bool standardOutput_ = false;
  Descriptor direct_;   // the open FIFO or device
  std::string target_;  // the file the temporary file is renamed to
  mode_t mode_ = 0;     // the file's permissions, kept from an existing file
};

// Nothing when the reports `reports` each have a file of their own, apart
// from the files read, `inputs` ("-": standard input), each a `kind` ("case
// file", "part"); else the clash: a report over a file read, or two reports
// to one file, however each is spelled. A character device is never written over, but only /dev/null and
// /dev/zero, which keep nothing, take more than one report: a terminal, also
// when it is standard output, takes one.
[[nodiscard]] Expected<void> CheckReportsApart(std::span<const ReportFile> reports,
                                               std::span<const std::string> inputs, std::string_view kind);

}  // namespace locate_score

#endif  // SCORE_WORKFLOWS_REPORT_FILES_H
