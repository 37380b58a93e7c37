// The plan of a run: what to score, how to run it and which reports to
// write, as the command line gave it.
#ifndef SCORE_WORKFLOWS_PLAN_H
#define SCORE_WORKFLOWS_PLAN_H

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "score/cases/each_files.h"
#include "score/reports/report_formats.h"
#include "score/run/child.h"
#include "score/scoring/results.h"
#include "score/scoring/scoring.h"
#include "score/scoring/verdicts.h"
#include "score/util/expected.h"

namespace locate_score {

// One report to write: its format, and its file or standard output; with
// --shard, the part of the run in its own form whatever the format.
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

struct Plan {
  std::optional<std::string> program;
  std::string programPath;  // --program as found, on the PATH for a bare name
  std::string programDigest;  // of the program's file as the run began, for a part's header
  unsigned jobs = 1;
  std::chrono::milliseconds timeout = kDefaultTimeout;
  int minExposed = FaultyCount;
  std::vector<std::string> files;
  std::vector<ReportRequest> reports;  // at least one once the command line is read
  bool verbose = false;
  JsonSchema jsonSchema = JsonSchema::Compact;  // of the json format's document
  bool each = false;           // score each file on its own, a row a file
  CaseNames caseNames;         // which files found in a folder --each scores
  std::optional<Shard> shard;  // score only this part and write it for merge
  bool watch = false;          // score again whenever a file is saved
  bool shareRuns = true;       // with a program, a run of an input serves every case with it
  bool probes = false;         // run the probes whatever the reports show, as suggest needs
};

// Makes every report one the run writes: with --shard the part of the run,
// which is no report (a --format is refused: merge writes the reports), with
// `each` (--each, or parts of an --each run) a format with a row a file, else
// a format of one run; -v, whose analyses a row has not, is refused with
// `each`. Nothing, or what is wrong.
[[nodiscard]] Expected<void> FitReports(Plan& plan, bool each);

// What the plan's reports show of the analyses and the map of regions: what
// some report shows; nothing for a --shard part, whose merge makes them anew;
// the analyses and the regions for --each, whose rows count the smallest set
// and whose class figures count the regions.
[[nodiscard]] ResultsShown ShownByReports(const Plan& plan);

// Whether the run makes the runs of the probes beside those of the cases:
// always in-process, where they cost next to nothing; with --program only
// for a report that shows the map of regions, for a --shard part, whose
// merge may write any, or when the plan asks for them.
[[nodiscard]] bool RunsProbes(const Plan& plan);

// Says on `err` what is wrong with the command line, and how to read about
// it; returns the exit status of a usage error.
ExitStatus UsageError(std::ostream& err, const std::string& what);

}  // namespace locate_score

#endif  // SCORE_WORKFLOWS_PLAN_H
