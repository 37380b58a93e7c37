// Every example in the documents (README.md, the user's guide, bench/README.md,
// CONTRIBUTING.md) and the manual pages, run as a reader would run it: what a
// "$ " line prints must be the output shown under it, and a shell block shown
// without output must end with a score (status 0, 2 or 3), not with an error.
//
// A session's "$ cat FILE" shows a file the examples use: it is written before
// any example of that document runs. A reader's build/ and PATH are stood in
// for by links to the programs just built; the steps of a line that set up,
// build or test the project (tools/setup, cmake, ctest) are what this test runs
// under, and only what follows them on the line is run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace {

// One example: a command and what it is shown to print, or, for a shell block
// without output, only the command.
struct Example {
  std::string name;       // the document and line, as "README_md_95" or "docs_locate_score_md_40"
  std::string command;
  std::string shown;      // every line ending in a line end
  bool outputShown = true;
  std::map<std::string, std::string> files;  // every "$ cat FILE" of the document
};

void PrintTo(const Example& example, std::ostream* os) { *os << example.name; }

std::vector<Example> ExamplesIn(const std::string& document, const std::string& path);

class Documentation : public testing::TestWithParam<Example> {};

// A fresh folder with build/, bin/, examples/ and bench/ as a reader has
// them, the node packages that read the CSV table, and the document's files;
// removed with all in it.
struct Session {
  TempDir dir;
  std::string path = dir.path;
  explicit Session(const std::map<std::string, std::string>& files) {
    for (const char* folder : {"/build", "/build/score", "/bin"}) mkdir((path + folder).c_str(), 0700);
    symlink(LOCATE_POINT_PATH, (path + "/build/locate-point").c_str());
    symlink(LOCATE_SCORE_PATH, (path + "/build/score/locate-score").c_str());
    symlink(LOCATE_POINT_PATH, (path + "/bin/locate-point").c_str());
    symlink(LOCATE_SCORE_PATH, (path + "/bin/locate-score").c_str());
    symlink(EXAMPLES_DIR, (path + "/examples").c_str());
    symlink(BENCH_DIR, (path + "/bench").c_str());
    symlink(TABLE_NODE_MODULES, (path + "/node_modules").c_str());
    for (const auto& [name, text] : files) WriteFile(dir / name, text);
  }
};

// What locate-score built without the report viewer says to --format html.
const std::string kNoViewer =
    "locate-score: --format html needs the report viewer, which this locate-score was built without "
    "(run npm ci in score/viewer/ and build again)\n"
    "Try 'locate-score --help' for more information.\n";

TEST_P(Documentation, ExampleRunsAsShown) {
  const Example& example = GetParam();
  const Session session(example.files);
  const Outcome outcome =
      RunProcess("/bin/sh", {"-c", "cd \"$SESSION\" && exec 2>&1 && " + example.command}, "",
                 {.environment = {"SESSION=" + session.path, "PATH=" + session.path + "/bin:/usr/bin:/bin",
                                  "GITHUB_STEP_SUMMARY=summary.md"}});
  // An HTML page cannot be made by a build without the viewer, and is no fault
  // of the document's; any other outcome of the example is judged.
  if (example.command.find("--format html") != std::string::npos && outcome.status == 1 &&
      outcome.out == kNoViewer) {
    GTEST_SKIP() << "locate-score was built without the report viewer";
  }
  // A reader of the CSV table that this machine lacks is no fault of the document's.
  for (const char* missing : {"No module named 'pandas'", "Cannot find package '@duckdb/node-api'"}) {
    if (outcome.out.find(missing) != std::string::npos) GTEST_SKIP() << missing;
  }
  if (!example.outputShown) {
    EXPECT_TRUE(outcome.status == 0 || outcome.status == 2 || outcome.status == 3)
        << "exit status " << outcome.status << ": " << outcome.out;
    return;
  }
  // A word with no line end is shown on a line of its own.
  std::string printed = outcome.out;
  if (!printed.empty() && !printed.ends_with('\n')) printed += '\n';
  EXPECT_EQ(example.shown, printed);
}

std::vector<Example> AllExamples() {
  // Each document by the name its tests take, then where it is.
  const std::pair<std::string, std::string> documents[] = {
      {"README.md", README_PATH},
      {"docs/locate-score.md", LOCATE_SCORE_GUIDE_PATH},
      {"bench/README.md", BENCH_README_PATH},
      {"CONTRIBUTING.md", CONTRIBUTING_PATH},
      {"locate-point.1", LOCATE_POINT_MAN_PATH},
      {"locate-score.1", LOCATE_SCORE_MAN_PATH},
  };
  std::vector<Example> all;
  for (const auto& [name, path] : documents) {
    for (Example& example : ExamplesIn(name, path)) all.push_back(std::move(example));
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Examples, Documentation, testing::ValuesIn(AllExamples()),
                         [](const auto& row) { return row.param.name; });

// The text of a manual page's line as it is shown: roff's escapes undone.
std::string Unroff(std::string line) {
  const std::pair<std::string, std::string> escapes[] = {
      {"\\-", "-"}, {"\\(dq", "\""}, {"\\(aq", "'"}, {"\\[pc]", "\u00B7"}, {"\\&", ""}, {"\\e", "\\"},
  };
  std::string shown;
  for (std::size_t i = 0; i < line.size();) {
    bool replaced = false;
    for (const auto& [escape, text] : escapes) {
      if (line.compare(i, escape.size(), escape) == 0) {
        shown += text;
        i += escape.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) shown += line[i++];
  }
  return shown;
}

// The blocks of a document, each a list of numbered lines: fenced code in
// Markdown, .nf to .fi in roff (requests dropped, escapes undone). Only a
// shell block (```sh, or any block in roff) is run without a session's "$ ".
struct Line {
  int number;
  std::string text;
};
struct Block {
  std::vector<Line> lines;
  bool shell = true;
};

std::vector<Block> BlocksIn(const std::string& path) {
  const bool roff = !path.ends_with(".md");
  std::istringstream text(ReadFile(path));
  std::vector<Block> blocks;
  bool inBlock = false;
  int number = 0;
  for (std::string line; std::getline(text, line);) {
    ++number;
    const bool opens = roff ? line == ".nf" : line.starts_with("```") && !inBlock;
    const bool closes = roff ? line == ".fi" : line.starts_with("```") && inBlock;
    if (opens || closes) {
      inBlock = opens;
      if (opens) blocks.push_back({{}, roff || line == "```sh"});
      continue;
    }
    if (!inBlock || (roff && line.starts_with('.'))) continue;
    blocks.back().lines.push_back({number, roff ? Unroff(line) : line});
  }
  return blocks;
}

std::string NameOf(const std::string& document, int line) {
  std::string name = document + "_" + std::to_string(line);
  for (char& c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
  }
  return name;
}

// What a shell line leaves to run once its leading steps that set up, build or
// test the project, which this test runs under, are taken off: "cmake -B build
// && build/locate-point" leaves "build/locate-point", the test line nothing.
std::string AfterBuildSteps(std::string line) {
  const auto isStep = [](const std::string& text) {
    return text == "tools/setup" || text.starts_with("tools/setup ") || text.starts_with("cmake ") ||
           text.starts_with("ctest ");
  };
  while (isStep(line)) {
    const std::size_t next = line.find(" && ");
    if (next == std::string::npos) return "";
    line.erase(0, next + 4);
  }
  return line;
}

std::vector<Example> ExamplesIn(const std::string& document, const std::string& path) {
  std::vector<Example> examples;
  std::map<std::string, std::string> files;
  for (const Block& block : BlocksIn(path)) {
    const bool session = !block.lines.empty() && block.lines.front().text.starts_with("$ ");
    if (!session && !block.shell) continue;
    for (const Line& line : block.lines) {
      if (session && line.text.starts_with("$ ")) {
        examples.push_back({NameOf(document, line.number), line.text.substr(2), "", true, {}});
      } else if (session) {
        examples.back().shown += line.text + "\n";
      } else if (const std::string command = AfterBuildSteps(line.text);
                 !command.empty() && !command.starts_with('#')) {
        examples.push_back({NameOf(document, line.number), command, "", false, {}});
      }
    }
  }
  for (const Example& example : examples) {
    if (example.command.starts_with("cat ") && example.outputShown) {
      files[example.command.substr(4)] = example.shown;
    }
  }
  for (Example& example : examples) example.files = files;
  return examples;
}

}  // namespace
