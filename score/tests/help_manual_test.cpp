// locate-score's --help against its manual page: the options each names, what
// merge and suggest take, and what --shard writes and merge reads; and the
// formats its row of --each names against those --each writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace {

using Names = std::set<std::string>;

std::string Help();
std::string Manual();
std::string HelpOptionRows(const std::string& help);
Names HelpFormats(const std::string& help);
Names HelpEachFormats(const std::string& help);
Names ManualEachFormats(const std::string& manual, const Names& formats);
std::string HelpRow(const std::string& help, std::string_view option);
std::string HelpShardRow(const std::string& help);
std::string HelpMergeClause(const std::string& help);
std::string ManualShardEntry(const std::string& manual);
std::string ManualMergeClause(const std::string& manual);
std::string HelpParagraph(const std::string& help, std::string_view start);
std::string ManualSection(const std::string& manual, std::string_view title);
std::vector<std::string> ManualEntries(const std::string& section);
std::string Plain(std::string_view troff);
Names OptionsIn(const std::string& text);
Names ListedBetween(const std::string& text, std::string_view before, std::string_view after);
std::string Clause(const std::string& text, std::string_view start);

// Every option the help lists is an option of the manual's OPTIONS, and back,
// long and short spellings alike ("--" for the end of options aside).
TEST(HelpAndManual, NameTheSameOptions) {
  Names manual;
  for (const std::string& entry : ManualEntries(ManualSection(Manual(), "OPTIONS"))) {
    const Names named = OptionsIn(Plain(entry.substr(0, entry.find('\n'))));
    manual.insert(named.begin(), named.end());
  }
  EXPECT_EQ(manual, OptionsIn(HelpOptionRows(Help())));
  EXPECT_TRUE(manual.contains("--shard")) << "the OPTIONS section was not read";
}

// The formats --each writes, as the help's line after its formats lists
// them and as the manual's section on --each names them.
TEST(HelpAndManual, NameTheSameFormatsOfEach) {
  const std::string help = Help();
  const Names listed = HelpEachFormats(help);
  EXPECT_TRUE(listed.contains("html")) << help;
  EXPECT_EQ(listed, ManualEachFormats(Manual(), HelpFormats(help)));
}

// The formats the help's row of --each names are those --each writes: each
// format of the help's list is tried with --each, and only those named are
// taken.
TEST(HelpAndManual, NameTheFormatsEachWrites) {
  const std::string help = Help();
  const std::string row = HelpRow(help, "--each ");
  const std::size_t from = row.find("(formats ");
  ASSERT_NE(std::string::npos, from) << row;
  std::istringstream words(row.substr(from + 9, row.find(')', from) - from - 9));
  Names named;
  for (std::string word; words >> word;) {
    if (word != "or") named.insert(word.substr(0, word.find(',')));
  }
  const TempDir dir;
  WriteFile(dir / "a.cases", "0 0 10 5 3 2 => INSIDE\n");
  const Names formats = HelpFormats(help);
  ASSERT_FALSE(formats.empty()) << help;
  for (const std::string& format : formats) {
    SCOPED_TRACE(format);
    const Outcome run =
        RunProcess(LOCATE_SCORE_PATH, {"--each", "--format", format, "-o", dir / format, dir / "a.cases"}, "");
    EXPECT_EQ(named.contains(format), run.err.find("--each writes") == std::string::npos) << run.err;
  }
}

// What a command other than a run takes, as the help's paragraph on it, the
// sentence of the manual's section on it and its synopsis name it.
struct CommandCase {
  std::string command;
  std::string manualSection;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.command; }

class HelpAndManualCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(HelpAndManualCommand, TakeTheSameOptions) {
  const CommandCase& c = GetParam();
  const std::string help = HelpParagraph(Help(), c.command + " ");
  const Names helpTakes = ListedBetween(help, "it takes ", ", and ");
  EXPECT_FALSE(helpTakes.empty()) << help;
  const std::string section = Plain(ManualSection(Manual(), c.manualSection));
  EXPECT_EQ(helpTakes, ListedBetween(section, "takes only ", ";")) << section;
  const std::string synopsis = Plain(ManualSection(Manual(), "SYNOPSIS"));
  EXPECT_EQ(helpTakes, OptionsIn(Clause(synopsis, "locate-score " + c.command + " [")));
}

INSTANTIATE_TEST_SUITE_P(Commands, HelpAndManualCommand,
                         testing::Values(CommandCase{"merge", "A RUN IN PARTS"},
                                         CommandCase{"suggest", "SUGGESTING CASES"}),
                         [](const auto& row) { return row.param.command; });

// What the help and the manual say of a part where each speaks of it: both in
// the same words, and neither calls it a JSON report, which it is not.
struct PartCase {
  std::string name;
  std::string (*help)(const std::string& help);        // the help's words on it
  std::string (*manual)(const std::string& manual);    // the manual's
  std::string said;                                    // what both say
};

const PartCase kPartCases[] = {
    {"ShardWritesAPart", HelpShardRow, ManualShardEntry, "and write that part, for locate-score merge"},
    {"MergeReadsTheParts", HelpMergeClause, ManualMergeClause, "parts of one run, "},
};

void PrintTo(const PartCase& c, std::ostream* os) { *os << c.name; }

class HelpAndManualPart : public testing::TestWithParam<PartCase> {};

TEST_P(HelpAndManualPart, SayWhatAPartIs) {
  const PartCase& c = GetParam();
  const std::string help = c.help(Help());
  const std::string manual = c.manual(Manual());
  EXPECT_NE(std::string::npos, help.find(c.said)) << help;
  EXPECT_NE(std::string::npos, manual.find(c.said)) << manual;
  EXPECT_EQ(std::string::npos, help.find("JSON")) << help;
  EXPECT_EQ(std::string::npos, manual.find("JSON")) << manual;
}

INSTANTIATE_TEST_SUITE_P(Words, HelpAndManualPart, testing::ValuesIn(kPartCases),
                         [](const auto& row) { return row.param.name; });

std::string Help() {
  const Outcome help = RunProcess(LOCATE_SCORE_PATH, {"--help"}, "");
  EXPECT_EQ(0, help.status);
  return help.out;
}

std::string Manual() { return ReadFile(LOCATE_SCORE_MAN_PATH); }

// Whether a line of the help starts the row of an option.
bool StartsOptionRow(const std::string& line) { return line.starts_with("  -") || line.starts_with("      --"); }

// Where the words beside an option start on a line of its row.
std::size_t HelpColumn(const std::string& line) {
  const std::size_t text = line.find_first_not_of(' ');
  if (!StartsOptionRow(line)) return text;
  return line.find_first_not_of(' ', line.find("  ", text));
}

// The help's rows of options, each cut to its option and value: "  -j, --jobs N".
std::string HelpOptionRows(const std::string& help) {
  std::istringstream lines(help.substr(help.find("\nOptions:\n") + 10));
  std::string rows;
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    if (StartsOptionRow(line)) rows += line.substr(0, HelpColumn(line)) + '\n';
  }
  return rows;
}

// The names of the help's rows of formats.
Names HelpFormats(const std::string& help) {
  std::istringstream rows(help.substr(help.find("\nFormats:\n") + 10));
  Names formats;
  for (std::string row; std::getline(rows, row) && row.starts_with("  ");) {
    formats.insert(row.substr(2, row.find(' ', 2) - 2));
  }
  return formats;
}

// The formats of the help's line "--each writes text, json or csv.".
Names HelpEachFormats(const std::string& help) {
  const std::string lead = "\n--each writes ";
  const std::size_t at = help.find(lead);
  if (at == std::string::npos) return {};
  const std::string listed = help.substr(at + lead.size(), help.find(".\n", at) - at - lead.size());
  static const std::regex kName("[a-z-]+");
  Names names;
  for (std::sregex_iterator it(listed.begin(), listed.end(), kName), end; it != end; ++it) {
    if (it->str() != "or") names.insert(it->str());
  }
  return names;
}

// The `formats` the manual's section on --each names in bold from "The
// formats are" to the class block.
Names ManualEachFormats(const std::string& manual, const Names& formats) {
  const std::string section = ManualSection(manual, "EACH FILE ON ITS OWN");
  const std::size_t from = section.find("The formats are");
  if (from == std::string::npos) return {};
  std::istringstream lines(section.substr(from, section.find("The class block", from) - from));
  Names named;
  static const std::regex kBold(R"(^\.BR? (\S+))");
  std::smatch bold;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, bold, kBold) && formats.contains(bold[1])) named.insert(bold[1]);
  }
  return named;
}

// The words beside `option` ("--shard ") in the help, its lines joined.
std::string HelpRow(const std::string& help, std::string_view option) {
  std::istringstream lines(help);
  std::string row;
  bool in = false;
  for (std::string line; std::getline(lines, line);) {
    if (StartsOptionRow(line)) {
      in = line.find(option) != std::string::npos;
    } else if (!line.starts_with("    ")) {
      in = false;
    }
    if (!in) continue;
    if (!row.empty()) row += ' ';
    row += line.substr(HelpColumn(line));
  }
  return row;
}

// The words beside --shard in the help, the backticks around a command
// dropped.
std::string HelpShardRow(const std::string& help) {
  std::string row = HelpRow(help, "--shard ");
  std::erase(row, '`');
  return row;
}

// What the help says merge reads, up to what it takes.
std::string HelpMergeClause(const std::string& help) { return Clause(HelpParagraph(help, "merge "), "merge reads"); }

// The manual's entry of --shard among the options.
std::string ManualShardEntry(const std::string& manual) {
  for (const std::string& entry : ManualEntries(ManualSection(manual, "OPTIONS"))) {
    if (OptionsIn(Plain(entry.substr(0, entry.find('\n')))).contains("--shard")) return Plain(entry);
  }
  return "";
}

// What the manual says merge reads, in its section on a run in parts.
std::string ManualMergeClause(const std::string& manual) {
  return Clause(Plain(ManualSection(manual, "A RUN IN PARTS")), "locate-score merge reads");
}

// The help's paragraph that starts with `start`, its lines joined.
std::string HelpParagraph(const std::string& help, std::string_view start) {
  const std::size_t at = help.find("\n\n" + std::string(start));
  if (at == std::string::npos) return "";
  std::string paragraph = help.substr(at + 2, help.find("\n\n", at + 2) - at - 2);
  std::replace(paragraph.begin(), paragraph.end(), '\n', ' ');
  return paragraph;
}

// The lines of the manual's section `title`, up to the next section.
std::string ManualSection(const std::string& manual, std::string_view title) {
  const std::string heading = "\n.SH " + std::string(title) + '\n';
  const std::size_t at = manual.find(heading);
  if (at == std::string::npos) return "";
  const std::size_t start = at + heading.size();
  return manual.substr(start, manual.find("\n.SH ", start) - start + 1);
}

// The entries of a section, each the lines after a .TP: its tag line first.
std::vector<std::string> ManualEntries(const std::string& section) {
  std::vector<std::string> entries;
  std::istringstream lines(section);
  bool in = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == ".TP") {
      entries.emplace_back();
      in = true;
    } else if (line.starts_with(".SS") || line == ".PP") {
      in = false;
    } else if (in) {
      entries.back() += line + '\n';
    }
  }
  return entries;
}

// Troff lines as a reader sees them, on one line: the words of .B and .I
// with blanks between, those of .BR and the like run together, the other
// requests dropped, the escapes of fonts and dashes undone.
std::string Plain(std::string_view troff) {
  std::string plain;
  std::istringstream lines{std::string(troff)};
  for (std::string line; std::getline(lines, line);) {
    std::string text = line;
    if (line.starts_with('.')) {
      const std::string request = line.substr(1, line.find(' ') - 1);
      const bool fonts = request.size() == 2 && request.find_first_not_of("BIR") == std::string::npos;
      if (request != "B" && request != "I" && !fonts) continue;
      text.clear();
      static const std::regex kWord(R"re("([^"]*)"|(\S+))re");
      const std::string words = line.substr(line.find(' ') == std::string::npos ? line.size() : line.find(' '));
      for (std::sregex_iterator it(words.begin(), words.end(), kWord), end; it != end; ++it) {
        if (!text.empty() && !fonts) text += ' ';
        text += (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
      }
    }
    if (!plain.empty() && !text.empty()) plain += ' ';
    plain += text;
  }
  plain = std::regex_replace(plain, std::regex(R"(\\f[BIRP])"), "");
  plain = std::regex_replace(plain, std::regex(R"(\\&)"), "");
  plain = std::regex_replace(plain, std::regex(R"(\\-)"), "-");
  return std::regex_replace(plain, std::regex(R"(\\e)"), "\\");
}

// The options `text` names: "-j", "--min-exposed".
Names OptionsIn(const std::string& text) {
  static const std::regex kOption(R"((?:^|[\s\[,])(--?[a-z][a-z-]*))");
  Names names;
  for (std::sregex_iterator it(text.begin(), text.end(), kOption), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

// The options listed after the first `before` in `text`, up to `after`:
// "--format, -o, -v and --min-exposed".
Names ListedBetween(const std::string& text, std::string_view before, std::string_view after) {
  const std::size_t start = text.find(before);
  if (start == std::string::npos) return {};
  const std::size_t from = start + before.size();
  return OptionsIn(text.substr(from, text.find(after, from) - from));
}

// The clause of `text` that starts with `start`, up to its ';' or the end of
// its sentence or of its line of the synopsis.
std::string Clause(const std::string& text, std::string_view start) {
  const std::size_t at = text.find(start);
  if (at == std::string::npos) return "";
  const std::size_t end = text.find_first_of(";.", at + start.size());
  const std::size_t synopsisEnd = text.find(" locate-score ", at + start.size());
  return text.substr(at, std::min(end, synopsisEnd) - at);
}

}  // namespace
