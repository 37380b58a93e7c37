// The command line of locate-score: its options, read through getopt_long
// from one table that also writes the usage text.
#ifndef SCORE_CLI_OPTIONS_H
#define SCORE_CLI_OPTIONS_H

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "score/run/child.h"
#include "score/reports/report_formats.h"
#include "score/scoring/scoring.h"

namespace locate_score {

// One report to write: its format, and its file or standard output.
struct ReportRequest {
  const ReportFormat* format = kReportFormats;  // the text report
  std::optional<std::string> path;              // nothing: standard output
  bool outputGiven = false;
  bool formatGiven = false;
};

// The K-th of N parts of a run, 1 <= K <= N.
struct Shard {
  unsigned part = 1;
  unsigned count = 1;
};

struct Options {
  std::optional<std::string> program;
  std::string programPath;  // --program as found, on the PATH for a bare name
  unsigned jobs = 1;
  std::chrono::milliseconds timeout = kDefaultTimeout;
  int minExposed = FaultyCount;
  std::vector<std::string> files;
  std::vector<ReportRequest> reports;  // at least one once parsed
  bool verbose = false;
  bool each = false;           // score each file on its own, a row a file
  std::optional<Shard> shard;  // score only this part and write its JSON
  bool watch = false;          // score again whenever a file is saved
  bool help = false;
  bool version = false;
};

// The options, or what is wrong with the command line.
using ParsedOptions = std::variant<Options, std::string>;

// Reads `args` (the arguments after the program's name) in order, so that each
// -o takes the latest --format before it. Short options bundle (-vj4), long
// ones may be shortened to a unique prefix and take "=VALUE", and every
// argument after "--" is a file. Not reentrant: getopt_long keeps its place
// in globals, which this starts afresh.
[[nodiscard]] ParsedOptions ParseOptions(std::span<const char* const> args);

// Makes every report one the run writes: with --shard the part's JSON (a
// --format other than json is refused), with `each` (--each, or parts of an
// --each run) a format with a row a file, else a format of one run. What is
// wrong, or nothing.
[[nodiscard]] std::optional<std::string> FitReports(Options& options, bool each);

// The --help text, the options and the formats listed from their tables.
[[nodiscard]] std::string UsageText();

}  // namespace locate_score

#endif  // SCORE_CLI_OPTIONS_H
