// Tests of what a part of an --each run holds in memory: its own rows' cases,
// not the others'.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "score/tests/score_run.h"

namespace locate_score {
namespace {

// The most memory a run below may take for its data, in KiB: twice what a
// part holding one row of twelve takes, half what one holding all twelve did.
constexpr int kDataLimit = 200 * 1024;

// A class of twelve files of 150,000 cases each, under a limit on memory: a
// part holding one row fits, but the whole run, which holds every row's
// cases, does not, so a part that held them all would not either. One arena
// and small stacks keep what the threads take out of the count.
TEST(EachPart, HoldsOnlyItsOwnRowsCases) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory is counted too";
  const TempDir dir;
  std::string cases;
  for (int i = 0; i < 150'000; ++i) cases += "0 0 10 5 3 2 => INSIDE\n";
  const std::string folder = dir / "class";
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  for (const char* file : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}) {
    WriteFile(folder + "/" + file, cases);
  }
  const struct {
    const char* name;
    std::vector<std::string> args;  // after --each, before the class folder
    bool fits;
  } runs[] = {
      {"a part of one row", {"--shard", "1/12", "-o", dir / "part"}, true},
      {"the whole run", {"--format", "csv", "-o", dir / "rows.csv"}, false},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    std::vector<std::string> args = {
        "-c", "ulimit -s 256 && ulimit -d " + std::to_string(kDataLimit) + R"( && exec "$0" "$@")",
        LOCATE_SCORE_PATH, "--each"};
    args.insert(args.end(), run.args.begin(), run.args.end());
    args.push_back(folder);
    const Outcome outcome = RunProcess("/bin/sh", args, "", {.environment = {"MALLOC_ARENA_MAX=1"}});
    if (run.fits) {
      EXPECT_EQ("", outcome.err);
      EXPECT_EQ(0, outcome.status);
    } else {
      EXPECT_NE(0, outcome.status) << "the limit leaves room for every case";
    }
  }
}

}  // namespace
}  // namespace locate_score
