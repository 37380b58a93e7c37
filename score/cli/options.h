// The command line of locate-score: its options, read through getopt_long
// from one table that also writes the usage text.
#ifndef SCORE_CLI_OPTIONS_H
#define SCORE_CLI_OPTIONS_H

#include <span>
#include <string>
#include <vector>

#include "score/util/expected.h"
#include "score/workflows/plan.h"

namespace locate_score {

// What the command line asks: a score of case files, `merge` of the parts of
// a run, which takes only the options that shape the reports, or `suggest`,
// which takes only those of the runs and writes cases to add.
enum class Command { Score, Merge, Suggest };

// The command line read: the plan of the run, or a request for the help or
// the version.
struct Options {
  Plan plan;
  bool help = false;
  bool version = false;
};

// Reads `args` (the arguments after the program's name, and after "merge" or
// "suggest" for those commands) in order, so that each
// -o takes the latest --format before it: the options, or what is wrong with
// the command line. Short options bundle (-vj4), long ones may be shortened to
// a unique prefix and take "=VALUE", and every argument after "--" is a file.
// Not reentrant: getopt_long keeps its place in globals, which this starts
// afresh.
[[nodiscard]] Expected<Options> ParseOptions(std::span<const char* const> args, Command command);

// The --help text, the options and the formats listed from their tables.
[[nodiscard]] std::string UsageText();

}  // namespace locate_score

#endif  // SCORE_CLI_OPTIONS_H
