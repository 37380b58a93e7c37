// locate-score's options: one table for getopt_long and the usage text.
#include "score/cli/options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <system_error>

#include "score/cases/case_file.h"
#include "score/util/limits.h"
#include "score/util/thread_pool.h"

namespace locate_score {

namespace {

// getopt_long's value for each option: its short letter where it has one.
enum OptionId : int {
  kHelp = 'h',
  kJobs = 'j',
  kOutput = 'o',
  kVerbose = 'v',
  kProgram = 256,
  kTimeout,
  kMinExposed,
  kFormat,
  kVersion,
  kEach,
  kShard,
  kWatch,
  kNoShareRuns,
  kJsonSchema,
  kCasesNamed,
};

struct OptionRow {
  std::string_view name;       // the long name, without "--"
  OptionId id;
  std::string_view valueName;  // empty for an option without a value
  std::string help;            // lines for the usage text
  bool forMerge = false;       // merge takes it too
  bool forSuggest = false;     // suggest takes it too
};

// Every option, in the order the usage text lists them: the options merge
// takes in the order its refusals name them.
std::vector<OptionRow> OptionTable() {
  return {
      {"program", kProgram, "PATH",
       "run `PATH N test-case` as a process for every run\n"
       "(default: the locator library itself, in-process);\n"
       "a PATH without a slash is looked up in $PATH",
       false, true},
      {"jobs", kJobs, "N",
       "runs at a time: processes with --program, threads\nin-process (default: the CPUs it may run on)", false, true},
      {"timeout-ms", kTimeout, "MS",
       "kill a process run after MS milliseconds (default: " +
           std::to_string(kDefaultTimeout.count()) + ")",
       false, true},
      {"format", kFormat, "FORMAT", "add a report in FORMAT, one of the formats below", true},
      {"output", kOutput, "FILE",
       "write the report of the latest --format to FILE\n"
       "(before any --format: the text report); - is\nstandard output",
       true},
      {"verbose", kVerbose, "", "add the analyses to the text report", true},
      {"json-schema", kJsonSchema, "V",
       "write the json format's document in schema V: 2, a\ncase's runs as marks (the default), or 1, each run\nspelled out",
       true},
      {"min-exposed", kMinExposed, "K",
       "succeed once K of the " + std::to_string(FaultyCount) + " are exposed (default: " +
           std::to_string(FaultyCount) + ")",
       true},
      {"each", kEach, "",
       "score each FILE (a folder: each file in it, and each\nfolder in it as one) on its own and write a row a\nfile (formats " +
           EachFormatNames() + ")"},
      {"cases-named", kCasesNamed, "GLOB",
       "with --each, score in a folder only the files\nnamed as GLOB; again for more globs (default:\n"
       "*.cases, *.txt and names without a dot, not\nREADME nor LICENSE)"},
      {"shard", kShard, "K/N",
       "score only the K-th of N parts of the cases (with\n--each, of the FILEs) and write that part, for\n"
       "`locate-score merge`"},
      {"no-share-runs", kNoShareRuns, "",
       "with --program, run every case, even one whose input\nan earlier case gave (default: each distinct input\nonce, its runs given to every case with it)",
       false, true},
      {"watch", kWatch, "",
       "score again whenever a FILE is saved, on a terminal;\nEnter scores again, q quits"},
      {"help", kHelp, "", "print this help and exit", true, true},
      {"version", kVersion, "", "print the version and exit", true, true},
  };
}

constexpr std::string_view kUsageHead = R"(Usage: locate-score [OPTION]... FILE...
  or:  locate-score merge [OPTION]... PART...
  or:  locate-score suggest [OPTION]... [FILE]...
Runs each test case of the FILEs (- reads standard input) on locate-point's
reference implementation 0 and on its faulty implementations 1 to 13, and
reports which faults the cases expose and which cases are themselves wrong.

A case is one line, [NAME:] INPUT => EXPECTED, where INPUT is standard input
)";

// Around the list of escapes, which the case files' table gives.
constexpr std::string_view kEscapesBefore = "(";
constexpr std::string_view kEscapesAfter = R"( stand for bytes) and EXPECTED a position word or
nothing; blank lines and lines starting with # are skipped.

Options:
)";

constexpr std::string_view kReportsParagraph = R"(
Each --format adds a report of the same run; a --format with no -o after it
(before the next --format) goes to standard output, and only one report may.
)";

// The paragraphs of merge and suggest, around the options each takes.
constexpr std::string_view kMergeBefore =
    "merge reads all the parts of one run, written with --shard, in any order, and writes any report of "
    "the whole run as the single run would; it takes ";
constexpr std::string_view kMergeAfter = ", and refuses the options of the runs.";
constexpr std::string_view kSuggestBefore =
    "suggest scores the FILEs (none: an empty suite), runs probe inputs of every region of the input "
    "space, and writes on standard output a case file of the fewest cases that, added to the FILEs, "
    "expose every implementation some probe exposes; it takes ";
constexpr std::string_view kSuggestAfter = ", and says on standard error what stays unexposed.";

constexpr std::string_view kExitStatusParagraph = R"(
Exit status: 0 no case wrong and at least K exposed; 2 fewer exposed, or no
case at all; 3 a case is wrong; 4 a run could not be made, even when tried
again, so the score is incomplete (wins over 2 and 3); 1 a usage or case-file
error, or a program that cannot run at all. With --each, the worst row's, and
5 when a file has a malformed line (wins over 2, 3 and 4; a file or folder
that cannot be read is 1). suggest: 0 when the cases are written, 4 when a
run could not be made, 1 as above.
)";

// The column where an option's help starts in the usage text, and the
// width its paragraphs are filled to.
constexpr std::size_t kHelpColumn = 23;
constexpr std::size_t kTextWidth = 77;

bool HasShortName(OptionId id) { return id < kProgram; }
const OptionRow* FindRow(const std::vector<OptionRow>& table, int id);
std::string OptionsWith(const std::vector<OptionRow>& table, bool OptionRow::*takes);
std::string OptionLines(const std::vector<OptionRow>& table);
std::string FormatLines();
std::string Filled(std::string_view text);
Expected<void> CheckTaken(const std::vector<OptionRow>& table, int id, Command command);
std::string Spelling(const OptionRow& row);
std::size_t EditDistance(std::string_view a, std::string_view b);
Expected<void> Apply(Options& options, OptionId id, std::string_view value);
Expected<void> AddOutput(Options& options, std::string_view path);
Expected<void> SetShard(Plan& plan, std::string_view value);
Expected<void> SetJsonSchema(Plan& plan, std::string_view value);
Expected<void> AddCaseNames(Options& options, std::string_view pattern);
Expected<void> SetProgram(Options& options, std::string_view path);
Expected<void> CheckReports(Options& options);
std::string Refused(const std::vector<OptionRow>& table, std::string_view arg, int option);
std::string NeedsValue(const std::vector<OptionRow>& table, std::string_view arg, int option);
std::optional<long long> ParseNumber(std::string_view text, long long low, long long high);
std::optional<Shard> ParseShard(std::string_view text);

}  // namespace

Expected<Options> ParseOptions(std::span<const char* const> args, Command command) {
  const std::vector<OptionRow> table = OptionTable();
  // "-": files come back in their place among the options; ":": a missing
  // value is told apart from an unknown option.
  std::string shortOptions = "-:";
  std::vector<option> longOptions;
  for (const OptionRow& row : table) {
    const int hasValue = row.valueName.empty() ? no_argument : required_argument;
    longOptions.push_back({row.name.data(), hasValue, nullptr, row.id});
    if (!HasShortName(row.id)) continue;
    shortOptions += static_cast<char>(row.id);
    if (hasValue == required_argument) shortOptions += ':';
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  std::vector<std::string> words = {"locate-score"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  Options options;
  options.plan.jobs = static_cast<unsigned>(UsableCpus());  // counted in an unsigned by the system
  opterr = 0;  // the messages are this program's own
  optind = 0;  // 0, not 1: glibc starts afresh
  for (int id = 0; (id = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(),
                                     nullptr)) != -1;) {
    const std::string_view arg = argv[static_cast<std::size_t>(optind - 1)];
    if (id == 1) {
      options.plan.files.emplace_back(optarg);
      continue;
    }
    if (id == '?') return Error(Refused(table, arg, optopt));
    if (id == ':') return Error(NeedsValue(table, arg, optopt));
    TRY(CheckTaken(table, id, command));
    TRY(Apply(options, static_cast<OptionId>(id), optarg != nullptr ? optarg : ""));
  }
  for (auto i = static_cast<std::size_t>(optind); i < words.size(); ++i) {
    options.plan.files.push_back(words[i]);
  }
  TRY(CheckReports(options));
  return options;
}

std::string UsageText() {
  const std::vector<OptionRow> table = OptionTable();
  std::string usage(kUsageHead);
  usage.append(kEscapesBefore).append(EscapeList()).append(kEscapesAfter);
  usage += OptionLines(table) + FormatLines() + std::string(kReportsParagraph) + '\n';
  usage += Filled(std::string(kMergeBefore) + OptionsWith(table, &OptionRow::forMerge) + std::string(kMergeAfter));
  usage += '\n' + Filled(std::string(kSuggestBefore) + OptionsWith(table, &OptionRow::forSuggest) +
                         std::string(kSuggestAfter));
  return usage + std::string(kExitStatusParagraph);
}

namespace {

// The row of the option getopt_long gives as `id`, or null for none.
const OptionRow* FindRow(const std::vector<OptionRow>& table, int id) {
  const auto row = std::ranges::find(table, id, [](const OptionRow& r) { return static_cast<int>(r.id); });
  return row == table.end() ? nullptr : &*row;
}

// The options of the rows that `takes`, help and version aside (every command
// takes them), as a sentence names them: "--format, -o, -v and --min-exposed".
std::string OptionsWith(const std::vector<OptionRow>& table, bool OptionRow::*takes) {
  std::vector<std::string> names;
  for (const OptionRow& row : table) {
    if (row.*takes && row.id != kHelp && row.id != kVersion) names.push_back(Spelling(row));
  }
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  return list;
}

// Nothing when `command` takes the option of `id`; else the refusal, which
// names what it takes.
Expected<void> CheckTaken(const std::vector<OptionRow>& table, int id, Command command) {
  const OptionRow* row = FindRow(table, id);
  if (row == nullptr) return {};
  if (command == Command::Merge && !row->forMerge) {
    return Error("merge takes " + OptionsWith(table, &OptionRow::forMerge) + ", not " + Spelling(*row) +
                 "; the parts hold the rest");
  }
  if (command == Command::Suggest && !row->forSuggest) {
    return Error("suggest takes " + OptionsWith(table, &OptionRow::forSuggest) + ", not " + Spelling(*row) +
                 "; it writes cases, not a report");
  }
  return {};
}

// `text` in lines of at most kTextWidth columns, broken between words, each
// line ended.
std::string Filled(std::string_view text) {
  std::string filled;
  std::size_t lineStart = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    if (filled.size() > lineStart && filled.size() - lineStart + 1 + word.size() > kTextWidth) {
      filled += '\n';
      lineStart = filled.size();
    } else if (filled.size() > lineStart) {
      filled += ' ';
    }
    filled += word;
    start = end + 1;
  }
  return filled + '\n';
}

// The options, each with its help beside it.
std::string OptionLines(const std::vector<OptionRow>& table) {
  std::string usage;
  for (const OptionRow& row : table) {
    std::string left = HasShortName(row.id) ? std::string("  -") + static_cast<char>(row.id) + ", "
                                            : std::string(6, ' ');
    left.append("--").append(row.name);
    if (!row.valueName.empty()) left.append(" ").append(row.valueName);
    left.resize(std::max(kHelpColumn, left.size() + 2), ' ');
    for (std::size_t start = 0; start < row.help.size();) {
      const std::size_t end = std::min(row.help.find('\n', start), row.help.size());
      usage += left + row.help.substr(start, end - start) + '\n';
      left = std::string(kHelpColumn, ' ');
      start = end + 1;
    }
  }
  return usage;
}

// The formats, each with what it is for, then those --each writes.
std::string FormatLines() {
  std::size_t nameWidth = 0;
  for (const ReportFormat& format : kReportFormats) nameWidth = std::max(nameWidth, format.name.size());
  std::string usage = "\nFormats:\n";
  for (const ReportFormat& format : kReportFormats) {
    std::string name(format.name);
    name.resize(nameWidth + 2, ' ');
    usage += "  " + name + std::string(format.purpose) + '\n';
  }
  return usage + "--each writes " + EachFormatNames() + ".\n";
}

// Takes one option and its value; nothing, or what is wrong with the value.
Expected<void> Apply(Options& options, OptionId id, std::string_view value) {
  switch (id) {
    case kHelp: options.help = true; return {};
    case kVersion: options.version = true; return {};
    case kVerbose: options.plan.verbose = true; return {};
    case kEach: options.plan.each = true; return {};
    case kCasesNamed: return AddCaseNames(options, value);
    case kWatch: options.plan.watch = true; return {};
    case kNoShareRuns: options.plan.shareRuns = false; return {};
    case kShard: return SetShard(options.plan, value);
    case kProgram: return SetProgram(options, value);
    case kFormat: {
      const ReportFormat* format = FindFormat(value);
      if (format == nullptr) return Error("--format takes " + FormatNames() + ", not " + Quoted(value));
      if (format->needsViewer && !HasReportViewer()) {
        return Error(
            "--format html needs the report viewer, which this locate-score was built without "
            "(run npm ci in score/viewer/ and build again)");
      }
      options.plan.reports.push_back({format, std::nullopt, false, true});
      return {};
    }
    case kOutput: return AddOutput(options, value);
    case kJobs: {
      const auto jobs = ParseNumber(value, 1, kMaxJobs);
      if (!jobs) {
        return Error("-j takes a number of jobs from 1 to " + std::to_string(kMaxJobs) + ", not " + Quoted(value));
      }
      options.plan.jobs = static_cast<unsigned>(*jobs);
      return {};
    }
    case kTimeout: {
      const auto ms = ParseNumber(value, 1, kMaxTimeoutMs);
      if (!ms) {
        return Error("--timeout-ms takes milliseconds from 1 to " + std::to_string(kMaxTimeoutMs) + ", not " +
                     Quoted(value));
      }
      options.plan.timeout = std::chrono::milliseconds(*ms);
      return {};
    }
    case kJsonSchema: return SetJsonSchema(options.plan, value);
    case kMinExposed: {
      const auto k = ParseNumber(value, 0, FaultyCount);
      if (!k) {
        return Error("--min-exposed takes a number from 0 to " + std::to_string(FaultyCount) + ", not " +
                     Quoted(value));
      }
      options.plan.minExposed = static_cast<int>(*k);
      return {};
    }
  }
  return {};  // not reached: every option is taken above
}

// Takes the program of --program, which must be named.
Expected<void> SetProgram(Options& options, std::string_view path) {
  if (path.empty()) return Error("option '--program' needs a path");
  options.plan.program = std::string(path);
  return {};
}

// Adds a pattern of the names of case files in a folder.
Expected<void> AddCaseNames(Options& options, std::string_view pattern) {
  if (pattern.empty()) return Error("option '--cases-named' needs a pattern");
  options.plan.caseNames.patterns.emplace_back(pattern);
  return {};
}

// Gives the latest report its file; an -o before any --format is the text
// report's.
Expected<void> AddOutput(Options& options, std::string_view path) {
  if (path.empty()) return Error("option '-o' needs a file name");
  if (options.plan.reports.empty()) options.plan.reports.push_back({});
  ReportRequest& report = options.plan.reports.back();
  if (report.outputGiven) {
    return Error("two -o for one report (" + Quoted(report.path.value_or("-")) + " and " + Quoted(path) +
                 "): give a --format before each -o");
  }
  report.outputGiven = true;
  if (path != "-") report.path = std::string(path);
  return {};
}

// The part of --shard K/N.
Expected<void> SetShard(Plan& plan, std::string_view value) {
  plan.shard = ParseShard(value);
  if (!plan.shard) {
    return Error("--shard takes K/N, part K of N from 1 to " + std::to_string(kMaxParts) + ", not " + Quoted(value));
  }
  return {};
}

// The schema of --json-schema: 1 or 2, nothing else.
Expected<void> SetJsonSchema(Plan& plan, std::string_view value) {
  if (value != "1" && value != "2") return Error("--json-schema takes 1 or 2, not " + Quoted(value));
  plan.jsonSchema = value == "1" ? JsonSchema::Full : JsonSchema::Compact;
  return {};
}

// With no --format, the text report on standard output; at most one report
// there. Files named twice are told apart later, by what they are: /dev/null
// takes any number.
Expected<void> CheckReports(Options& options) {
  if (options.plan.reports.empty()) options.plan.reports.push_back({});
  const auto onStandardOutput = std::count_if(options.plan.reports.begin(), options.plan.reports.end(),
                                              [](const ReportRequest& r) { return !r.path; });
  if (onStandardOutput > 1) {
    return Error("only one report can go to standard output: give -o FILE after all other --format");
  }
  return {};
}

// What getopt_long refused: a short `option` it does not know, a long option
// in `arg` given a value it does not take (`option` is then its id), or a long
// option that is unknown or ambiguous (`option` 0).
std::string Refused(const std::vector<OptionRow>& table, std::string_view arg, int option) {
  const OptionRow* row = FindRow(table, option);
  if (row != nullptr && arg.starts_with("--")) return "option '--" + std::string(row->name) + "' takes no value";
  if (option != 0) return "unknown option " + Quoted("-" + std::string(1, static_cast<char>(option)));
  const std::string_view name = arg.substr(2, arg.find('=') - 2);
  std::string matches;
  for (const OptionRow& candidate : table) {
    if (candidate.name.starts_with(name)) matches += (matches.empty() ? "--" : ", --") + std::string(candidate.name);
  }
  if (!name.empty() && matches.find(',') != std::string::npos) return "option " + Quoted(arg) + " is ambiguous (" + matches + ")";
  // The nearest name, when a slip or two of the keys away: "--formt" is
  // "--format" mistyped, "--fast" no option's.
  const OptionRow* nearest = nullptr;
  std::size_t distance = 3;
  for (const OptionRow& candidate : table) {
    const std::size_t d = EditDistance(name, candidate.name);
    if (d < distance && 2 * d <= name.size()) {
      nearest = &candidate;
      distance = d;
    }
  }
  const std::string suggestion = nearest != nullptr ? " (did you mean --" + std::string(nearest->name) + "?)" : "";
  return "unknown option " + Quoted(arg) + suggestion;
}

// The option as the usage text names it first: -j, --timeout-ms.
std::string Spelling(const OptionRow& row) {
  return HasShortName(row.id) ? std::string("-") + static_cast<char>(row.id) : "--" + std::string(row.name);
}

// The fewest insertions, deletions, substitutions and swaps of two neighbours
// that turn `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // rows[i % 3][j]: the distance of a's first i bytes to b's first j.
  std::vector<std::vector<std::size_t>> rows(3, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t j = 0; j <= b.size(); ++j) rows[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::vector<std::size_t>& row = rows[i % 3];
    const std::vector<std::size_t>& up = rows[(i - 1) % 3];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitution = up[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({up[j] + 1, row[j - 1] + 1, substitution});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], rows[(i - 2) % 3][j - 2] + 1);
      }
    }
  }
  return rows[a.size() % 3][b.size()];
}

// The option `arg` names, long as typed or short, in the message that its
// value is missing.
std::string NeedsValue(const std::vector<OptionRow>& table, std::string_view arg, int option) {
  const OptionRow* row = FindRow(table, option);
  const bool typedLong = arg.starts_with("--") || !HasShortName(row->id);
  const std::string name = typedLong ? "--" + std::string(row->name)
                                     : std::string("-") + static_cast<char>(row->id);
  return "option '" + name + "' needs a value";
}

// A whole decimal number from `low` to `high`, or nothing.
std::optional<long long> ParseNumber(std::string_view text, long long low, long long high) {
  long long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number < low || number > high) {
    return std::nullopt;
  }
  return number;
}

// "K/N" with 1 <= K <= N <= kMaxParts, or nothing.
std::optional<Shard> ParseShard(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto count = ParseNumber(text.substr(slash + 1), 1, kMaxParts);
  const auto part = count ? ParseNumber(text.substr(0, slash), 1, *count) : std::nullopt;
  if (!part) return std::nullopt;
  return Shard{static_cast<unsigned>(*part), static_cast<unsigned>(*count)};
}

}  // namespace

}  // namespace locate_score
