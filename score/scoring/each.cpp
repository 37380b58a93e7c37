// The exit status of files scored one by one.
#include "score/scoring/each.h"

#include <algorithm>
#include <iterator>

namespace locate_score {

namespace {

// Exit statuses from the best to the worst: as in one run, an incomplete
// score outweighs a weak or wrong one, and a file that could not be scored
// outweighs all.
constexpr ExitStatus kStatusOrder[] = {ExitStatus::Success, ExitStatus::TooFewExposed, ExitStatus::WrongCase,
                                       ExitStatus::Incomplete, ExitStatus::Error};

int Rank(ExitStatus status) {
  return static_cast<int>(std::find(std::begin(kStatusOrder), std::end(kStatusOrder), status) -
                          std::begin(kStatusOrder));
}

}  // namespace

ExitStatus WorstStatus(std::span<const FileResults> files) {
  ExitStatus worst = ExitStatus::Success;
  for (const FileResults& file : files) {
    if (Rank(file.status) > Rank(worst)) worst = file.status;
  }
  return worst;
}

}  // namespace locate_score
