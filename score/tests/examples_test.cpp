// The shipped example case files score what they are meant to.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "score/cases/case_file.h"
#include "score/run/in_process_pool.h"
#include "score/scoring/scoring.h"

namespace locate_score {

namespace {

// Scores the shipped example case files in-process and checks which faulty implementations they
// expose. ScoreExample reads one file and runs its cases; Exposed turns the resulting flags into a
// list the tests can compare.
struct Scored {
  CaseFile file;
  Score score;
};

Scored ScoreExample(const std::string& name) {
  std::istringstream noInput;
  const std::vector<std::string> paths = {std::string(EXAMPLES_DIR) + "/" + name};
  // The score starts empty because it is computed from the cases this read puts into the same
  // struct.
  Scored scored{ReadCaseFiles(paths, noInput), {}};
  scored.score = ScoreRuns(scored.file.cases, RunInProcess(scored.file.cases));
  return scored;
}

// The implementations that `exposes`, a std::array<bool> or an ImplSet, holds.
template <typename Set>
std::vector<int> Exposed(const Set& exposes) {
  std::vector<int> impls;
  for (int impl = 1; impl < ImplCount; ++impl) {
    if (exposes[ImplIndex(impl)]) impls.push_back(impl);
  }
  return impls;
}

TEST(Examples, AllThirteenExposesEveryImplementation) {
  const Scored scored = ScoreExample("all-thirteen.cases");
  ASSERT_TRUE(scored.file.errors.empty());
  EXPECT_EQ(0U, scored.score.wrongCount);
  EXPECT_EQ(13, scored.score.exposedCount);
}

// Inside points catch only the switched-off inside test (10) and outside
// points only the switched-off outside test (9): 2 of 13.
TEST(Examples, CarelessExposesOnlyInsideAndOutside) {
  const Scored scored = ScoreExample("careless.cases");
  ASSERT_TRUE(scored.file.errors.empty());
  ASSERT_FALSE(scored.file.cases.empty());
  EXPECT_EQ(0U, scored.score.wrongCount);
  EXPECT_EQ((std::vector<int>{9, 10}), Exposed(scored.score.exposed));
  for (std::size_t i = 0; i < scored.file.cases.size(); ++i) {
    const TestCase& c = scored.file.cases[i];
    SCOPED_TRACE(c.Input());
    EXPECT_EQ(std::vector<int>{c.Expected() == "INSIDE" ? 10 : 9},
              Exposed(scored.score.cases[i].exposes));
  }
}

}  // namespace

}  // namespace locate_score
