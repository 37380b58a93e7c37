// The exit status of files scored one by one.
#include "score/scoring/each.h"

#include <algorithm>
#include <iterator>

namespace locate_score {

namespace {

// Exit statuses from the best to the worst: as in one run, an incomplete
// score outweighs a weak or wrong one; a file not scored, whose student has no
// score at all, outweighs those; a row that could not be read, which puts the
// whole batch in doubt, outweighs all.
constexpr ExitStatus kStatusOrder[] = {ExitStatus::Success,    ExitStatus::TooFewExposed, ExitStatus::WrongCase,
                                       ExitStatus::Incomplete, ExitStatus::NotScored,     ExitStatus::Error};

int Rank(ExitStatus status) {
  return static_cast<int>(std::find(std::begin(kStatusOrder), std::end(kStatusOrder), status) -
                          std::begin(kStatusOrder));
}

}  // namespace

ExitStatus NotScoredStatus(std::span<const CaseError> errors) {
  const bool unread = std::ranges::any_of(errors, [](const CaseError& error) { return error.line == 0; });
  return unread ? ExitStatus::Error : ExitStatus::NotScored;
}

ExitStatus WorstStatus(std::span<const FileResults> files) {
  if (files.empty()) return ExitStatus::TooFewExposed;
  ExitStatus worst = ExitStatus::Success;
  for (const FileResults& file : files) {
    if (Rank(file.status) > Rank(worst)) worst = file.status;
  }
  return worst;
}

}  // namespace locate_score
