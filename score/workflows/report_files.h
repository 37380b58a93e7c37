// Where reports go: told apart from the case files and from each other by
// device and inode, checked before any case runs and written after all have
// run, each through a temporary file, all renamed into place once all are
// whole, so that a run that fails or is stopped leaves earlier reports as
// they were.
#ifndef SCORE_WORKFLOWS_REPORT_FILES_H
#define SCORE_WORKFLOWS_REPORT_FILES_H

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "score/util/descriptor.h"
#include "score/util/expected.h"
#include "score/util/temporary_file.h"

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

  // Writes every report, then puts every one in place.
  friend std::vector<std::string> WriteReportFiles(
      std::span<ReportFile> files, std::ostream& standardOutput,
      const std::function<void(std::size_t report, std::ostream& out)>& write);

 private:
  Expected<void> Stage(std::ostream& standardOutput, const std::function<void(std::ostream&)>& write);
  Expected<void> WriteDirectly(const std::function<void(std::ostream&)>& write);
  Expected<void> WriteTemporary(const std::function<void(std::ostream&)>& write);
  Expected<void> Commit();
  [[nodiscard]] bool ThroughTemporary() const { return !OnStandardOutput() && !target_.empty(); }
  [[nodiscard]] std::string Shown() const;  // the path as a message names it, escaped
  [[nodiscard]] Unexpected<std::string> Failure(int error) const;

  std::optional<std::string> path_;
  bool standardOutput_ = false;
  Descriptor direct_;   // the open FIFO or device
  std::string target_;  // the file the temporary file is renamed to
  mode_t mode_ = 0;     // the file's permissions, kept from an existing file
  std::optional<TemporaryFile> staged_;  // written whole, waiting to be renamed over the file
};

// Writes the i-th report of `files` as `write(i, stream)` puts it: first
// those on standard output or straight into a FIFO or device, then each file
// through a temporary file beside it. The temporary files are renamed into
// place only once every report is whole, so that a failure, a writer that
// throws included, leaves every file as it was and no temporary file; so
// does a termination signal, which then ends the process. The failures,
// each "cannot write PATH: REASON" (a throw's reason its what()), as met;
// none when every report was written.
[[nodiscard]] std::vector<std::string> WriteReportFiles(
    std::span<ReportFile> files, std::ostream& standardOutput,
    const std::function<void(std::size_t report, std::ostream& out)>& write);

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
